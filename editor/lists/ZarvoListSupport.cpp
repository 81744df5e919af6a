/*
 * Holds the helpers both lists share: the allowed name characters, number and name formatting, the
 * row buttons' look, and prompts shown as framework alert windows whose button results are
 * confirmed and cancelled.
 */
#include "ZarvoListSupport.h"

#include "ZarvoColourIds.h"
#include "ZarvoListCommands.h"

namespace ZarvoListSupport
{
const juce::String& allowedNameCharacters()
{
    // In the order the device's own name entry offers them.
    static const juce::String allowed (" !#&'()+,-0123456789;=@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`"
                                       "abcdefghijklmnopqrstuvwxyz{}");
    // Returns the same static string on each call; restrictNameEditor hands it to the editor.
    return allowed;
}

juce::String paddedNumber (int number, int digits)
{
    // paddedLeft only lengthens: 5 with 3 digits gives "005", while 384 with 2 digits stays "384".
    return juce::String (number).paddedLeft ('0', digits);
}

juce::String displayName (const std::string& name)
{
    return juce::String::fromUTF8 (name.data(), (int) name.size());
}

void setUpRowButton (juce::TextButton& button, const juce::String& text, juce::Component& owner,
                     juce::Button::Listener& listener, bool shown)
{
    button.setButtonText (text);
    button.setColour (ZarvoColourIds::textButtonBackground, buttonColour);
    button.setColour (ZarvoColourIds::textButtonTextOff, buttonColour);
    button.addListener (&listener);
    owner.addChildComponent (button);
    // Added as a child first and then shown or hidden, so PASTE and CANCEL can start out
    // invisible.
    button.setVisible (shown);
}

void restrictNameEditor (juce::TextEditor& editor)
{
    editor.setInputRestrictions ((int) maxPatternNameBytes, allowedNameCharacters());
}

std::unique_ptr<juce::AlertWindow> makeAlertWindow (const ZarvoListPrompt& prompt)
{
    auto window = std::make_unique<juce::AlertWindow> (prompt.title, prompt.message, juce::MessageBoxIconType::NoIcon, nullptr);
    if (prompt.asksForName)
    {
        window->addTextEditor (nameEditorName, prompt.name);
        if (auto* editor = window->getTextEditor (nameEditorName))
            restrictNameEditor (*editor);
    }
    window->addButton (prompt.confirmText, confirmed, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", cancelled, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

int runModally (ZarvoListPrompt& prompt)
{
    auto window = makeAlertWindow (prompt);
    const int result = window->runModalLoop();
    // The editor is read only on confirm, so a cancelled rename leaves prompt.name as it was.
    if (prompt.asksForName && result == confirmed)
        prompt.name = window->getTextEditorContents (nameEditorName);
    return result;
}
} // namespace ZarvoListSupport
