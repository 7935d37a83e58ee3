// Split pane exports: creation, panes, direction, ratio, minimum sizes, the
// fold state and the collapse handle. Lengths are logical pixels.
#include <cmath>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/widget_exports.h"
#include "src/widgets/split_pane.h"

namespace {

using mui::LastErrorCode;
using mui::SplitPane;

// Creates split panes and exposes their two inner panes, direction, ratio, minimum sizes, fold
// state and collapse handle by window handle and element id. Creation registers both inner panes
// along with the split, so each has an id that _UI_SplitGetPane can return. Setters check their
// input before writing a field, and those that write layout fields directly then ask for a new
// layout. This constant is the largest minimum size a caller may set for either pane.
constexpr int kMaxMinimumSize = 1000000;

// Callers return their failure value on null and add no error code of their own.
SplitPane* find_split(HWND window, int id) { return mui::find_element_as<SplitPane>(window, id); }

}  // namespace

KIV_EXPORT(int, 0, _UI_SplitPane, (HWND window, int parent_id, int vertical, int x, int y, int w, int h),
           (window, parent_id, vertical, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  const int id = mui::add_widget<SplitPane>(*target, parent_id, x, y, w, h, vertical != 0);
  if (id == 0) return 0;
  // The cast relies on the id having just been issued for a SplitPane by add_widget.
  auto* split = static_cast<SplitPane*>(target->element_by_id(id));
  if (target->register_element(split->first) == 0 || target->register_element(split->second) == 0) {
    // If either pane cannot be registered, the whole split is taken out again, so no split stays
    // in the window with a pane that lacks an id.
    mui::detach_element(target, split);
    return mui::fail_with(LastErrorCode::OutOfMemory, 0);
  }
  return id;
}

KIV_EXPORT(int, 0, _UI_SplitGetPane, (HWND window, int id, int index), (window, id, index)) {
  SplitPane* split = find_split(window, id);
  if (split == nullptr) return 0;
  // The cast turns a negative index into a huge number (-1 becomes 4294967295), so one comparison
  // leaves just 0 and 1.
  if (static_cast<unsigned>(index) > 1u) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  mui::Element* pane = index == 0 ? split->first : split->second;
  if (pane == nullptr) return mui::fail_with(LastErrorCode::NoElement, 0);
  return pane->id;
}

KIV_EXPORT(int, 0, _UI_SplitSetVertical, (HWND window, int id, int vertical), (window, id, vertical)) {
  SplitPane* split = find_split(window, id);
  if (split == nullptr) return 0;
  // The drag ends before the axis changes, so a drag begun along the old direction does not carry
  // on along the new one.
  split->end_drag();
  split->vertical = vertical != 0;
  split->relayout_window();
  return 1;
}

KIV_EXPORT(int, 0, _UI_SplitGetVertical, (HWND window, int id), (window, id)) {
  SplitPane* split = find_split(window, id);
  // 0 stands both for a split that is not vertical and for one that was not found.
  return split != nullptr && split->vertical ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_SplitSetRatio, (HWND window, int id, double ratio), (window, id, ratio)) {
  SplitPane* split = find_split(window, id);
  if (split == nullptr) return 0;
  // NaN has to be stopped here: both comparisons in the clamp below are false for it, so it would
  // pass through. Infinities are refused as well, while finite values are clamped, 1.7 to 1.0 and
  // -0.2 to 0.0.
  if (!std::isfinite(ratio)) return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  const float clamped = static_cast<float>(ratio < 0.0 ? 0.0 : ratio > 1.0 ? 1.0 : ratio);
  split->ratio = clamped;
  // The default follows the new ratio, so both fields agree after this call.
  split->default_ratio = clamped;
  split->relayout_window();
  return 1;
}

KIV_EXPORT(double, -1.0, _UI_SplitGetRatio, (HWND window, int id), (window, id)) {
  SplitPane* split = find_split(window, id);
  // Ratios set here lie between 0 and 1, so -1.0 cannot be mistaken for one of them.
  return split != nullptr ? static_cast<double>(split->ratio) : -1.0;
}

KIV_EXPORT(int, 0, _UI_SplitSetMinSizes, (HWND window, int id, int first, int second), (window, id, first, second)) {
  SplitPane* split = find_split(window, id);
  if (split == nullptr) return 0;
  // Both sizes are checked before either is stored. The limits are inclusive, so 0 and 1000000
  // pass.
  if (first < 0 || first > kMaxMinimumSize || second < 0 || second > kMaxMinimumSize) {
    return mui::fail_with(LastErrorCode::OutOfRange, 0);
  }
  split->first_min = first;
  split->second_min = second;
  split->relayout_window();
  return 1;
}

KIV_EXPORT(int, 0, _UI_SplitGetMinSizes, (HWND window, int id, int* first, int* second), (window, id, first, second)) {
  SplitPane* split = find_split(window, id);
  if (split == nullptr) return 0;
  if (first == nullptr || second == nullptr) return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  *first = split->first_min;
  *second = split->second_min;
  return 1;
}

KIV_EXPORT(int, 0, _UI_SplitSetCollapsed, (HWND window, int id, int state), (window, id, state)) {
  SplitPane* split = find_split(window, id);
  if (split == nullptr) return 0;
  if (static_cast<unsigned>(state) > 2u) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  // The state goes through the widget's own method instead of a plain field write, and no layout
  // request follows here.
  split->set_collapsed(state);
  return 1;
}

KIV_EXPORT(int, -1, _UI_SplitGetCollapsed, (HWND window, int id), (window, id)) {
  SplitPane* split = find_split(window, id);
  return split != nullptr ? split->collapsed : -1;
}

KIV_EXPORT(int, 0, _UI_SplitSetCollapseHandle, (HWND window, int id, int pane), (window, id, pane)) {
  SplitPane* split = find_split(window, id);
  if (split == nullptr) return 0;
  if (static_cast<unsigned>(pane) > 2u) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  split->collapse_handle = pane;
  // Hover and press belong to the handle as it was; clearing them keeps a moved or removed handle
  // from carrying them over.
  split->handle_hovered = false;
  split->handle_pressed = false;
  split->relayout_window();
  return 1;
}

KIV_EXPORT(int, -1, _UI_SplitGetCollapseHandle, (HWND window, int id), (window, id)) {
  SplitPane* split = find_split(window, id);
  return split != nullptr ? split->collapse_handle : -1;
}
