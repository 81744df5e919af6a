#pragma once

#include "DeviceTestSupport.h"
#include "ZarvoEmulatorListEdits.h"
#include "ZarvoListSupport.h"
#include "ZarvoParsers.h"

#include <deque>
#include <functional>

// What a confirmation or the rename entry showed.
struct AlertSeen
{
    juce::String title, message;
    juce::StringArray buttons;     // in order
    bool hasNameEditor = false;
    juce::String initialName;
};

// How a test answers: the button, and what the user does to the name first (rename entry).
struct AlertAnswer
{
    int result = ZarvoListSupport::confirmed;
    std::function<void (juce::TextEditor&)> edit;
};

// Stands in for the modal alert window (which needs a display): records each prompt and
// answers it from the script. The rename entry is typed into a text editor restricted as the
// window's own.
struct AlertScript
{
    int run (ZarvoListPrompt& prompt)
    {
        shown.push_back ({ prompt.title, prompt.message, { prompt.confirmText, "Cancel" }, prompt.asksForName,
                           prompt.asksForName ? prompt.name : juce::String() });
        if (answers.empty())
        {
            ADD_FAILURE() << "unexpected alert: " << prompt.title << " / " << prompt.message;
            return ZarvoListSupport::cancelled;
        }
        auto answer = answers.front();
        answers.pop_front();
        if (prompt.asksForName)
        {
            juce::TextEditor editor;
            editor.setText (prompt.name, false);
            ZarvoListSupport::restrictNameEditor (editor);
            editor.moveCaretToEnd();
            if (answer.edit)
                answer.edit (editor);
            if (answer.result == ZarvoListSupport::confirmed)
                prompt.name = editor.getText();
        }
        return answer.result;
    }

    void answer (int result, std::function<void (juce::TextEditor&)> edit = {}) { answers.push_back ({ result, std::move (edit) }); }

    std::deque<AlertAnswer> answers;
    std::vector<AlertSeen> shown;
};

// A list whose alerts the test answers.
template <class List>
class Scripted : public List
{
public:
    using List::List;
    ~Scripted() override { this->stopListening(); }
    AlertScript script;

protected:
    int runAlert (ZarvoListPrompt& prompt) override { return script.run (prompt); }
};

namespace ListTest
{
inline std::vector<uint8_t> bytes (const void* p, size_t n) { return std::vector<uint8_t> ((const uint8_t*) p, (const uint8_t*) p + n); }

// The rename command as the device takes it: the pattern, then the name bytes zero-padded to 16.
inline SysexBody renameBody (int pattern, const std::string& nameBytes)
{
    auto body = ZarvoSysex::command (ZarvoSysex::renamePattern, { (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) });
    body.insert (body.end(), nameBytes.begin(), nameBytes.end());
    body.resize (body.size() + 16 - nameBytes.size(), 0);
    return body;
}

inline juce::TextButton* findButton (juce::Component& list, const juce::String& text)
{
    for (auto* child : list.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}

inline bool shown (juce::Component& list, const juce::String& text)
{
    auto* b = findButton (list, text);
    return b != nullptr && b->isVisible();
}

// A left click on a row where the user would make it: the row's own component gets the mouse
// down and up, and the list box selects and reports it as it does for a real click.
inline void clickRow (juce::ListBox& list, int row)
{
    list.scrollToEnsureRowIsOnscreen (row);
    const auto where = juce::Point<int> (60, list.getRowPosition (row, true).getCentreY());
    auto* target = list.getComponentAt (where);
    ASSERT_NE (target, nullptr);
    ASSERT_NE (target, &list);
    ASSERT_EQ (dynamic_cast<juce::Button*> (target), nullptr) << "a button covers the row";
    const auto local = target->getLocalPoint (&list, where).toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), local,
                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                              juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                              juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, target, target, now, local,
                              now, 1, false);
    target->mouseDown (e);
    target->mouseUp (e);
}

// Moves the selection with the arrow keys, as the list box's keyboard handling does.
inline void moveSelectionBy (juce::ListBox& list, int rows)
{
    const auto key = juce::KeyPress (rows < 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey);
    for (int i = 0; i < std::abs (rows); ++i)
        list.keyPressed (key);
}

// Presses a row button as a click would reach the list (the button must be showing).
template <class List>
void press (List& list, const juce::String& text)
{
    auto* button = findButton (list, text);
    ASSERT_NE (button, nullptr) << text;
    ASSERT_TRUE (button->isVisible()) << text << " is hidden";
    list.buttonClicked (button);
}

// The top of the row's buttons as the row sits in the list now.
inline int rowTop (juce::ListBox& list, int row) { return row * ZarvoListSupport::listRowHeight - list.getViewport()->getViewPositionY(); }

inline bool isList (const SysexBody& body, uint8_t first, uint8_t last)
{
    return body.size() > 4 && body[0] == manufacturerId && body[3] == 0x63 && body[4] >= first && body[4] <= last;
}

// The list commands (05-0A) the device received.
inline std::vector<SysexBody> listCommandsReceived (const ZarvoEmulator& device)
{
    std::vector<SysexBody> out;
    for (auto& m : device.received())
    {
        const auto body = ZarvoMessage::bodyOf (m);
        if (isList (body, ZarvoSysex::copyInstrument, ZarvoSysex::renamePattern))
            out.push_back (body);
    }
    return out;
}

// A row painted alone, as the list box paints it.
inline juce::Image paintRow (juce::ListBoxModel& model, int row, bool selected, int width = 351)
{
    juce::Image image (juce::Image::ARGB, width, ZarvoListSupport::listRowHeight, true);
    juce::Graphics g (image);
    model.paintListBoxItem (row, g, width, ZarvoListSupport::listRowHeight, selected);
    return image;
}

inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline juce::Image crop (const juce::Image& image, juce::Rectangle<int> area) { return image.getClippedImage (area).createCopy(); }

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace ListTest

// A device object connected to a fresh emulated device, for the lists' end-to-end tests.
class ConnectedListTest : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        makeDevice();
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    }

    PatternRecord devicePattern (int p)
    {
        return device->withMemory ([p] (ZarvoEmulatorMemory& m) { return m.patterns[(size_t) p]; });
    }
    std::vector<uint8_t> deviceNameBytes (int p)
    {
        return device->withMemory ([p] (ZarvoEmulatorMemory& m) { return ListTest::bytes (m.patternName ((size_t) p), 16); });
    }
    std::string deviceName (int p)
    {
        const auto raw = deviceNameBytes (p);
        return decodeDeviceName (raw.data(), raw.size());
    }
    ZarvoEmulatorMemory deviceMemory()
    {
        return device->withMemory ([] (ZarvoEmulatorMemory& m) { return m; });
    }
    PatternRecord storePattern (int p) { return zarvo->patternRecord (p); }
    static bool same (const PatternRecord& a, const PatternRecord& b) { return std::memcmp (&a, &b, sizeof (PatternRecord)) == 0; }
    static bool sameData (const PatternRecord& a, const PatternRecord& b)
    {
        return std::memcmp (&a.data, &b.data, sizeof (_DATA_PATTERN_BODY)) == 0;
    }
};
