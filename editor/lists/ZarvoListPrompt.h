#pragma once

#include <juce_core/juce_core.h>

// A confirmation or the rename entry of the lists, as the user sees it. The lists fill one in,
// hand it to their runAlert, and read the answer and (for the rename entry) the name back.
struct ZarvoListPrompt
{
    juce::String title, message;
    juce::String confirmText;     // the first button ("Yes" or "OK"); the second is "Cancel"
    bool asksForName = false;     // the rename entry: one text editor holding `name`
    juce::String name;            // in: the current name; out: the text when confirmed

    static ZarvoListPrompt confirmation (const juce::String& title, const juce::String& message, const juce::String& confirmText)
    {
        return { title, message, confirmText, false, {} };
    }

    static ZarvoListPrompt nameEntry (const juce::String& currentName) { return { "Rename", {}, "OK", true, currentName }; }
};
