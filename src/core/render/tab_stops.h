#pragma once
// Tabs that advance to the next tab stop. Some text engines shape a TAB as a
// zero-width space and ignore the format's incremental tab stop; there every
// tab of a layout is replaced by an empty inline object as wide as the gap to
// its next stop, so that drawing, hit tests and measures all see the same
// advance. Where the engine places tabs itself the layout is left alone.
#include <dwrite.h>

#include <string_view>

namespace mui {

// The layout was made for `text` (tabs are found by their units there). Call
// it once the layout's width, wrapping and spacing are set: the gaps depend on
// where each tab falls on its row. `row_x` is where the layout's first row
// starts on its line (a piece of a longer line laid out on its own); stops
// are counted from the line's start.
void place_tabs_on_stops(IDWriteTextLayout* layout, std::wstring_view text, float row_x = 0.0f);

}  // namespace mui
