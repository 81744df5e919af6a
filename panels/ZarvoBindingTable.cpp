/*
 * Keeps a list of rows, each pairing a slider or a combo box with its binding, and looks rows up
 * by either control pointer. edit reads the moved control and writes its converted value to the
 * device, announcing the owner's part. Both refresh methods read stored numbers and push them into
 * the controls without notification. A control bound a second time replaces its earlier binding
 * instead of adding a row.
 */
#include "ZarvoBindingTable.h"

ZarvoBindingTable::ZarvoBindingTable (Zarvo& d, DataPart a) : device (d), announce (a) {}

void ZarvoBindingTable::bindRow (const Row& row)
{
    // A row is keyed by whichever of its two pointers is set, so binding the same control again
    // overwrites its row in place instead of adding a duplicate.
    const juce::Component* control = row.slider != nullptr ? (juce::Component*) row.slider : row.box;
    if (auto* existing = find (control))
        *existing = row;
    else
        rows.push_back (row);
}

void ZarvoBindingTable::bind (juce::Slider& slider, const ZarvoBinding& binding) { bindRow ({ &slider, nullptr, binding }); }

void ZarvoBindingTable::bind (juce::ComboBox& box, const ZarvoBinding& binding) { bindRow ({ nullptr, &box, binding }); }

ZarvoBindingTable::Row* ZarvoBindingTable::find (const juce::Component* control)
{
    for (auto& row : rows)
        if (control != nullptr && (control == row.slider || control == row.box))
            return &row;
    return nullptr;
}

const ZarvoBinding* ZarvoBindingTable::bindingOf (const juce::Component* control) const
{
    for (auto& row : rows)
        if (control != nullptr && (control == row.slider || control == row.box))
            return &row.binding;
    return nullptr;
}

ZarvoBindingTable::Edit ZarvoBindingTable::edit (juce::Component* control)
{
    const auto* row = find (control);
    if (row == nullptr)
        return {};

    double value;
    if (row->slider != nullptr)
        value = row->slider->getValue();
    else if (row->box->getSelectedId() != 0)
        value = row->box->getSelectedId();
    else
        return { true, false };   // only a cleared box has id 0, and that is no choice to store

    // The control's number is converted by toStored before the write; a failed write still reports
    // the control as bound, but not written.
    if (! row->binding.write (device, row->binding.toStored (value), announce))
        return { true, false };
    return { true, true };
}

void ZarvoBindingTable::showChoice (juce::ComboBox& box, const ZarvoBinding& binding, int stored)
{
    const int id = (int) binding.toValue (stored);
    // The stored number is converted by toValue; an id below 1, or one the box does not list,
    // leaves the box with no selection.
    box.setSelectedId (id >= 1 && box.indexOfItemId (id) >= 0 ? id : 0, juce::dontSendNotification);
}

void ZarvoBindingTable::show (const Row& row, int stored)
{
    if (row.box != nullptr)
        showChoice (*row.box, row.binding, stored);
    else
        row.slider->setValue (row.binding.toValue (stored), juce::dontSendNotification);   // limited to its range
}

bool ZarvoBindingTable::refresh()
{
    const int pattern = device.resolvePatternIndex (-1);
    // Without a current pattern nothing is read or shown.
    if (pattern < 0)
        return false;
    // One read of the record collects each row's optional value in row order, so stored[i] belongs
    // to rows[i]; a row whose field loads nothing keeps what it shows.
    const auto stored = device.readRecord (pattern, [this] (const PatternRecord& r) {
        std::vector<std::optional<int>> values;
        for (auto& row : rows)
            values.push_back (row.binding.load (r));
        return values;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        if (stored[i])
            show (rows[i], *stored[i]);
    return true;
}

bool ZarvoBindingTable::refresh (juce::Component& control)
{
    const auto* row = find (&control);
    if (row == nullptr)
        return false;
    const auto stored = row->binding.read (device);
    if (! stored)
        return false;
    show (*row, *stored);
    return true;
}
