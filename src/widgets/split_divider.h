#pragma once
// The collapse grip of a divider between two panes: its box and its look (a
// rounded box with a chevron pointing where the pane folds), shared by the
// split pane and by the designer's column grips.
#include <cstdint>

#include "src/core/element/rect.h"

namespace mui {

class RenderContext;
struct Theme;

// The grip centred in `divider`: 14 x 28 logical pixels at `scale` (each side
// at least 1), the long side along the divider, never larger than the divider.
// `horizontal` is a divider between stacked panes.
Rect split_divider_rect(const Rect& divider, bool horizontal, float scale);

// Fills and outlines the grip (radius 3) and draws its chevron; `direction`
// below 0 points left (up for a horizontal divider), otherwise right (down).
void paint_split_divider(RenderContext& ctx, const Theme& theme, const Rect& grip, bool horizontal, int direction,
                         bool hovered, bool pressed);

}  // namespace mui
