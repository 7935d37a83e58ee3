/*
 * Arranges single-choice options in a column or a row, paints them and finds the option at a
 * point. A column needs only the fixed row height, so its hits are computed directly. A row
 * depends on measured text, so painting records each option's right edge and index_at searches
 * those edges. Changing the direction or the items discards the edges, and the next horizontal
 * paint rebuilds them.
 */
#include "src/widgets/radio_group.h"

#include <algorithm>
#include <utility>

#include "src/core/base/frame_rules.h"
#include "src/core/element/tween.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace mui {

RadioGroup::RadioGroup(std::vector<std::wstring> options, bool horizontal_options)
    : SingleSelectBase(std::move(options)), horizontal(horizontal_options) {}

std::wstring_view RadioGroup::type_name() const { return L"RadioGroup"; }

// A row has a fixed height whatever it holds. A column counts at least one option, so an empty
// group keeps a height, and it multiplies in 64 bits so that the cap applies before anything can
// overflow.
int RadioGroup::auto_height_value() const {
  if (horizontal) return kRadioRowHeight;
  // Kept within the bounds an element may ask for, so that a long list can
  // still be created.
  return static_cast<int>(std::min<int64_t>(int64_t{kRadioRowHeight} * std::max(item_count(), 1), kMaxCoordinate));
}

void RadioGroup::set_horizontal(bool on) {
  horizontal = on;
  right_edges.clear();
  text_widths.reset();
  // A height that was set explicitly is left alone.
  if (auto_height) requested.h = auto_height_value();
}

// Returns true when the requested height was computed again. That happens only for a column with
// automatic height, because a row's height does not depend on its items.
bool RadioGroup::forget_item_geometry() {
  right_edges.clear();
  text_widths.clear();
  if (horizontal || !auto_height) return false;
  requested.h = auto_height_value();
  return true;
}

int RadioGroup::index_at(int x, int y) {
  if (horizontal) {
    // No edges are recorded until a horizontal paint has run, so nothing can be hit before that.
    if (right_edges.empty()) return -1;
    for (std::size_t i = 0; i < right_edges.size(); ++i) {
      // The first edge at or beyond x wins, so the space between two options belongs to the later
      // one. With edges 80 and 180, x 80 gives option 0 and x 81 gives option 1; anything past 180
      // falls to the last option.
      if (right_edges[i] >= x) return static_cast<int>(i);
    }
    return static_cast<int>(right_edges.size()) - 1;
  }
  // Truncated the same way as the row height in paint; otherwise hits would drift from the painted
  // rows further down the list.
  const int row = static_cast<int>(window_scale() * kRadioRowHeight);
  const int count = item_count();
  if (row <= 0 || count <= 0) return -1;
  // With rows 30 pixels high, an offset of 70 gives row 2. Points above or below the list go to
  // the first or last option.
  return std::clamp((y - bounds.y) / row, 0, count - 1);
}

void RadioGroup::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const int d = static_cast<int>(18.0f * s);
  const int g = static_cast<int>(8.0f * s);
  const int count = item_count();
  fit_enabled_flags(items.size());

  auto draw_option = [&](int i, int cx, int cy, const Rect& text_rect) {
    // Disabling the group greys out its options, whatever their own flags say.
    const bool active = enabled && is_enabled(i);
    uint32_t ring = theme.text_disabled;
    uint32_t text_color = theme.text_disabled;
    if (active) {
      // Selection takes precedence over hover, so a selected option looks the same under the
      // pointer.
      ring = i == selected_index ? theme.accent
             : i == hovered_index ? lerp_color(theme.border_strong, theme.accent, 0.6f)
                                  : theme.border_strong;
      text_color = theme.text_primary;
    }
    const float fx = static_cast<float>(cx);
    const float fy = static_cast<float>(cy);
    // These radii are logical and scaled by the context: 9 matches the 18 behind d, and the disc
    // of radius 7 on top leaves a ring 2 wide.
    ctx.fill_circle(fx, fy, 9.0f, ring);
    ctx.fill_circle(fx, fy, 7.0f, theme.panel_bg);
    if (i == selected_index) ctx.fill_circle(fx, fy, 4.5f, theme.accent);
    ctx.draw_text(items[static_cast<std::size_t>(i)], text_rect, text_color, theme.font_size, theme.font_family,
                  kAlignLeading, kAlignCentre, false, false);
  };

  if (!horizontal) {
    const int r = static_cast<int>(kRadioRowHeight * s);
    for (int i = 0; i < count; ++i) {
      const int top = bounds.y + i * r;
      draw_option(i, bounds.x + d / 2, top + r / 2, Rect{bounds.x + d + g, top, bounds.w - d - g, r});
    }
    return;
  }

  const std::vector<int>& widths = text_widths.get(items, theme, s, [&](std::size_t i) {
    return static_cast<int>(ctx.measure_text(theme.font_size, items[i], theme.font_family, false));
  });
  right_edges.clear();
  right_edges.reserve(items.size());
  // Widens the text box beyond the truncated text width. It is not added to the cursor, so it does
  // not shift edges or later options.
  const int pad = static_cast<int>(4.0f * s);
  const int spacing = static_cast<int>(22.0f * s);
  int cursor = bounds.x;
  for (int i = 0; i < count; ++i) {
    const int width = widths[static_cast<std::size_t>(i)];
    draw_option(i, cursor + d / 2, bounds.y + bounds.h / 2, Rect{cursor + d + g, bounds.y, width + pad, bounds.h});
    // At scale 1 a text 50 wide starting from 0 puts the edge at 18 + 8 + 50 = 76, and the next
    // option starts at 98.
    cursor += d + g + width;
    right_edges.push_back(cursor);
    cursor += spacing;
  }
}

}  // namespace mui
