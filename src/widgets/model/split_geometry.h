#pragma once
// Where a split pane puts its two panes, its divider and the divider's
// collapse handle, and the ratio a dragged divider gives. Physical pixels,
// from logical settings and the DPI scale.
#include <cstdint>

#include "src/core/element/rect.h"

namespace mui {

// Fold states and collapse-handle settings.
inline constexpr int32_t kSplitNoneFolded = 0;
inline constexpr int32_t kSplitFirstFolded = 1;
inline constexpr int32_t kSplitSecondFolded = 2;

struct SplitSettings {
  bool vertical = false;   // stacked: first on top
  float ratio = 0.5f;      // share of the available length given to the first pane
  int32_t collapsed = 0;   // 0 none, 1 first folded, 2 second folded
  int32_t handle = 0;      // 0 no handle, 1 folds the first pane, 2 the second
  int32_t thickness = 6;   // divider, logical
  int32_t first_min = 40;  // logical
  int32_t second_min = 40;
};

struct SplitGeometry {
  Rect first;
  Rect divider;
  Rect second;
  Rect handle;  // zero without a handle
};

// The divider's thickness in logical pixels: raised to 14 while a collapse
// handle is set, so the handle fits.
int32_t split_divider_thickness(const SplitSettings& s);

// The panes, divider and handle of a split pane laid out in `area`. The first
// minimum applies first and the second minimum wins over it; a folded pane
// gets no length.
SplitGeometry split_layout(const Rect& area, const SplitSettings& s, float scale);

// The collapse handle centred in the divider: 28 x 14 logical pixels, the long
// side along the divider.
Rect split_handle_rect(const Rect& divider, bool vertical, float scale);

// The ratio for a divider dragged to `pointer` (x, or y when stacked) in `area`.
float split_ratio_at(const Rect& area, const SplitSettings& s, float scale, int pointer);

}  // namespace mui
