#pragma once

#include "ZarvoBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// Where the edits of a bound control go: the owner's part, at once or through the shared slider
// throttle.
class ZarvoPartSender
{
public:
    virtual ~ZarvoPartSender() = default;
    // Sends the owner's part now: lists and buttons.
    virtual void sendPart() = 0;
    // The slider send: now when the shared throttle allows it, else not now; true when it sent.
    virtual bool sendThrottled() = 0;
};

// A panel's (or the main window's) plain controls, each bound to one field of the current
// pattern. A slider move writes its value and sends through the sender's throttle; a combo box
// change writes its item id and sends at once; a box without a selection writes nothing. A refresh sets every control from its field
// without notification, so it never writes or sends: a box whose stored number names no item
// shows none, a slider shows the number limited to its range.
//
// Message thread only.
class ZarvoBindingTable
{
public:
    ZarvoBindingTable (Zarvo& device, ZarvoPartSender& sender);

    // Binds a control, or binds it anew (a field that moves with a tab, a style or an effect).
    // With onlyWhenChanged, a value the field already holds is neither written nor sent.
    void bind (juce::Slider& slider, const ZarvoBinding& binding, bool onlyWhenChanged = false);
    void bind (juce::ComboBox& box, const ZarvoBinding& binding, bool onlyWhenChanged = false);

    const ZarvoBinding* bindingOf (const juce::Component* control) const;

    struct Edit
    {
        bool bound = false;     // the control is one of the table's
        bool written = false;   // and its value went into the record (and was sent)
    };
    // The control was moved by the user: write and send.
    Edit edit (juce::Component* control);

    // Sets every control (or one) from its field without notification; false, changing nothing,
    // without a current record.
    bool refresh();
    bool refresh (juce::Component& control);

    // Shows a stored number in a box: the item with id stored + 1 (the box's bias), or none.
    static void showChoice (juce::ComboBox& box, const ZarvoBinding& binding, int stored);

private:
    struct Row
    {
        juce::Slider* slider;
        juce::ComboBox* box;
        ZarvoBinding binding;
        bool onlyWhenChanged;
    };

    Row* find (const juce::Component* control);
    void bindRow (const Row& row);
    static void show (const Row& row, int stored);

    Zarvo& device;
    ZarvoPartSender& sender;
    std::vector<Row> rows;
};
