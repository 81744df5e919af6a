// The lists' confirmations and rename entry, the real alert windows, answered as a user would.
#include "AlertDriver.h"
#include "ListTestSupport.h"
#include "ZarvoPatternListComponent.h"

using namespace ListTest;

namespace
{
// The pattern list as the window opens it: its alerts are the real ones.
class RealPatternList : public ZarvoPatternListComponent
{
public:
    using ZarvoPatternListComponent::ZarvoPatternListComponent;
    ~RealPatternList() override { stopListening(); }
};

class ListPrompt : public ConnectedListTest
{
protected:
    std::unique_ptr<RealPatternList> open (int row)
    {
        auto list = std::make_unique<RealPatternList> (*zarvo);
        list->setSize (351, 648);
        list->setVisible (true);
        clickRow (*list, row);
        EXPECT_TRUE (pumpUntil ([&] { return zarvo->currentPattern == row && ! zarvo->isBusy(); }));
        return list;
    }

    std::vector<SysexBody> commands() const { return listCommandsReceived (*device); }
};
} // namespace

TEST_F (ListPrompt, TheRenameEntryShowsTheNameAndSendsWhatWasTypedOnlyOnOK)
{
    auto list = open (9);
    const juce::String before (deviceName (9));
    struct Seen
    {
        juce::String title, initial;
        juce::StringArray buttons;
    };
    // As the user types over the name once the window is up (select all, then the keys; the
    // characters the device cannot store are refused as they are typed), then answers.
    const auto typeAndAnswer = [] (Seen& seen, const juce::String& button) {
        return [&seen, button] (juce::AlertWindow& a) {
            seen = { a.getName(), a.getTextEditorContents (ZarvoListSupport::nameEditorName), buttonTexts (a) };
            auto* editor = a.getTextEditor (ZarvoListSupport::nameEditorName);
            ASSERT_NE (editor, nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            editor->selectAll();
            editor->insertTextAtCaret ("night? drive");
            click (a, button);
        };
    };

    Seen cancelled;
    {
        WhenAlertOpens typing (typeAndAnswer (cancelled, "Cancel"));
        press (*list, "RENAME");
        ASSERT_TRUE (typing.seen);
    }
    EXPECT_EQ (cancelled.initial, before);
    pumpFor (50);
    EXPECT_TRUE (commands().empty()) << "Cancel renames nothing";

    Seen seen;
    WhenAlertOpens typing (typeAndAnswer (seen, "OK"));
    press (*list, "RENAME");
    ASSERT_TRUE (typing.seen);
    EXPECT_EQ (seen.title, "Rename");
    EXPECT_EQ (seen.initial, before);
    EXPECT_EQ (seen.buttons, juce::StringArray ("OK", "Cancel"));
    ASSERT_TRUE (pumpUntil ([&] { return ! commands().empty(); }));
    EXPECT_EQ (commands().back(), renameBody (9, "night drive"));
}

TEST_F (ListPrompt, AConfirmationSendsOnlyWhenConfirmed)
{
    auto list = open (11);
    juce::String title, description;
    juce::StringArray buttons;
    {
        WhenAlertOpens escape ([&] (juce::AlertWindow& a) {
            title = a.getName();
            description = a.getDescription();
            buttons = buttonTexts (a);
            static_cast<juce::Component&> (a).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        });
        press (*list, "ERASE");
        ASSERT_TRUE (escape.seen);
    }
    EXPECT_EQ (buttons, juce::StringArray ("Yes", "Cancel"));
    EXPECT_EQ (title, "Erase Pattern");
    // The framework describes an alert as its title and its message.
    EXPECT_EQ (description, "Erase Pattern. Are you sure you want to erase 012 " + juce::String (deviceName (11)));
    pumpFor (50);
    EXPECT_TRUE (commands().empty());

    WhenAlertOpens yes ([] (juce::AlertWindow& a) { static_cast<juce::Component&> (a).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); });
    press (*list, "ERASE");
    ASSERT_TRUE (yes.seen);
    ASSERT_TRUE (pumpUntil ([&] { return ! commands().empty(); }));
    EXPECT_EQ (commands().back(), ZarvoSysex::command (0x09, { 0x0B, 0x00, 0x00, 0x00 }));
}
