#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace zarvo::layout
{

// Where the background picture puts a control's caption.
enum class CaptionSide
{
    none,
    above,  // centred over the control
    left    // right-aligned, ending just left of the control
};

enum class EntryKind
{
    control,   // a widget drawn over a framed place in the background
    panel,     // an instrument panel: draws its own frame and captions
    picture,   // a caption picture component
    viewport,
    scrolled,  // content of a viewport: only its size counts, the viewport places it
    overlay
};

// One child at a fixed place, in the coordinates of its parent (the 1149 x 700 content).
struct LayoutEntry
{
    std::string_view id;  // the member's name in the component that owns it
    int x, y, w, h;
    std::string_view caption;  // drawn into the background picture, not by the component
    CaptionSide side;
    std::string_view group;  // entries of one group share a backdrop in the picture
    EntryKind kind;

    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
};

// A caption or mark of the background that belongs to no single control.
struct LayoutMark
{
    std::string_view id;
    int x, y, w, h;
    std::string_view text;
};

// A titled frame drawn around every entry of one group.
struct LayoutSection
{
    std::string_view id;  // the group it frames
    std::string_view title;
};

// Compile-time lookup by member name: an unknown name fails to compile when the result
// is used as a constant expression, so a renamed member cannot silently lose its place.
template <typename Entry, std::size_t N>
constexpr const Entry& find (const Entry (&table)[N], std::string_view id)
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].id == id)
            return table[i];

    throw std::out_of_range ("no layout entry of that name");
}

} // namespace zarvo::layout
