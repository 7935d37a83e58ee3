#pragma once
// The glyph that shows whether a branch is open ("▼") or closed ("▶"), shared
// by the widgets that fold their content (tree rows, accordion headers).
#include <cstdint>
#include <string>

#include "src/core/element/rect.h"

namespace mui {

class RenderContext;

// Draws the glyph centred in `box` (physical pixels) at max(font_size - 1, 8)
// logical points, regular weight, one line.
void draw_expander_glyph(RenderContext& ctx, const Rect& box, float font_size, uint32_t argb,
                         const std::wstring& font_family, bool expanded);

}  // namespace mui
