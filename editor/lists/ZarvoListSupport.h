#pragma once

#include "ZarvoListPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <string>

// What the pattern list and the instrument list share: row metrics and colours, the look of
// their row buttons, and their confirmations. Message thread only.
namespace ZarvoListSupport
{
constexpr int listRowHeight = 19;

const juce::Colour selectedRowColour { 0xfffab064 };
const juce::Colour pasteRowColour { 0xfffd1a20 };
const juce::Colour markColour { 0xff66696d };
const juce::Colour selectedTextColour { 0xff1a1a1a };
const juce::Colour textColour { 0xff99adc0 };
const juce::Colour buttonColour { 0xff262626 };

// Left-aligned, vertically centred.
constexpr int textJustification = juce::Justification::centredLeft;
static_assert (textJustification == 33);

// What an alert returns: the first button ("Yes" or "OK") or "Cancel" (also Escape).
constexpr int confirmed = 1;
constexpr int cancelled = 0;

// The name of the rename entry's text editor.
inline const char* const nameEditorName = "Name";

// The characters a pattern name may be typed with (82 of them).
const juce::String& allowedNameCharacters();

// number with leading zeros to the given width (5, 3 -> "005").
juce::String paddedNumber (int number, int digits);

// A device name (UTF-8) as a String.
juce::String displayName (const std::string& name);

// A row button: text, colours, listened to by and child of owner; shown or hidden.
void setUpRowButton (juce::TextButton& button, const juce::String& text, juce::Component& owner,
                     juce::Button::Listener& listener, bool shown);

// Limits a name editor to what the device can store: at most 16 of the allowed characters.
void restrictNameEditor (juce::TextEditor& editor);

// The prompt as a framework alert window without icon, not attached to a component: the
// confirm button returns `confirmed` and answers Return, "Cancel" returns `cancelled` and
// answers Escape; the rename entry holds the restricted text editor `nameEditorName`. Needs a
// display.
std::unique_ptr<juce::AlertWindow> makeAlertWindow (const ZarvoListPrompt& prompt);

// Shows the prompt modally on the message thread and returns the button it was closed with;
// a confirmed rename entry leaves its text in prompt.name.
int runModally (ZarvoListPrompt& prompt);
} // namespace ZarvoListSupport
