#pragma once

#include "ZarvoBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// A panel's (or the main window's) plain controls, each bound to one field of the current
// pattern. A slider move writes its value, a combo box change its item id, each as one edit of
// the device's copy, whose upload announces the owner's part; a box without a selection writes
// nothing. A refresh sets every control from its field without notification, so it never writes:
// a box whose stored number names no item shows none, a slider shows the number limited to its
// range.
//
// Message thread only.
class ZarvoBindingTable
{
public:
    ZarvoBindingTable (Zarvo& device, DataPart announce);

    // Binds a control, or binds it anew (a field that moves with a tab, a style or an effect).
    void bind (juce::Slider& slider, const ZarvoBinding& binding);
    void bind (juce::ComboBox& box, const ZarvoBinding& binding);

    const ZarvoBinding* bindingOf (const juce::Component* control) const;

    struct Edit
    {
        bool bound = false;     // the control is one of the table's
        bool written = false;   // and the record holds its value
    };
    // The control was moved by the user: write it.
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
    };

    Row* find (const juce::Component* control);
    void bindRow (const Row& row);
    static void show (const Row& row, int stored);

    Zarvo& device;
    const DataPart announce;
    std::vector<Row> rows;
};
