#pragma once
// The glyph that shows whether a branch is open ("▼") or closed ("▶"), shared
// by the widgets that fold their content (tree rows, accordion headers) and
// the combo box's arrow.
#include <cstdint>
#include <string>

#include "src/core/element/rect.h"

namespace mui {

class RenderContext;

// Draws "▼" when `expanded`, else "▶", centred both ways in `rect` (physical
// pixels), at max(size - 1, 8) logical points, regular, one line; under a
// shrinking transform, at no fewer device pixels than a small minimum.
void draw_expander_glyph(RenderContext& ctx, const Rect& rect, bool expanded, uint32_t argb, float size,
                         const std::wstring& family);

}  // namespace mui
