/*
 * Lays out, paints and hit-tests a path of crumbs on one line. Paint does the measuring: it fills
 * crumb_widths and crumb_lefts, and the mouse handlers look up those stored positions through
 * crumb_at, so before the first paint no crumb can be hit. The last crumb is the current place: it
 * is drawn in the primary text colour, and it neither hovers nor reports a click. An edit of the
 * items drops the stored positions until the next paint.
 */
#include "src/widgets/breadcrumb.h"

#include <utility>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

constexpr wchar_t kSeparatorGlyph[] = L"\uE76C";

}  // namespace

Breadcrumb::Breadcrumb(std::vector<std::wstring> initial_crumbs) : crumbs(std::move(initial_crumbs)) {
  fit_enabled_flags(crumbs.size());
}

std::wstring_view Breadcrumb::type_name() const { return L"Breadcrumb"; }

ItemEditContext Breadcrumb::item_edit_context() {
  return ItemEditContext{this, &crumbs, this, nullptr, -1, ItemSelectionRule::None};
}

void Breadcrumb::settle_items(int) {
  // The old index and positions belong to the former crumbs; with them cleared, crumb_at answers
  // -1 until paint has measured the new ones.
  hovered_index = -1;
  crumb_lefts.clear();
  crumb_widths.clear();
  invalidate();
}

void Breadcrumb::item_enabled_changed(int, bool, int) { invalidate(); }

int Breadcrumb::crumb_at(int x) const {
  const std::vector<int>& widths = crumb_widths.widths;
  // Both lengths are checked because the two lists are filled separately.
  for (std::size_t i = 0; i < crumb_lefts.size() && i < widths.size(); ++i) {
    // Half-open ranges: the separators and the gaps round them belong to no crumb. Only x is
    // tested, so callers check the bounds for y.
    if (x >= crumb_lefts[i] && x < crumb_lefts[i] + widths[i]) return static_cast<int>(i);
  }
  return -1;
}

void Breadcrumb::on_mouse_leave() {
  Element::on_mouse_leave();
  if (hovered_index == -1) return;
  hovered_index = -1;
  if (window != nullptr) window->invalidate_rect(bounds);
}

void Breadcrumb::on_mouse_up(int x, int y, MouseButton button) {
  if (pressed && button == MouseButton::Left && bounds.contains(x, y)) {
    const int index = crumb_at(x);
    const int last = static_cast<int>(crumbs.size()) - 1;
    // A callback that destroyed the element returns false, and then pressed must not be written.
    if (index >= 0 && index < last && is_enabled(index) && on_value && !fire_int_callback(index)) return;
  }
  pressed = false;
}

void Breadcrumb::on_mouse_move(int x, int y) {
  int under = -1;
  if (bounds.contains(x, y)) {
    const int index = crumb_at(x);
    if (index >= 0 && index < static_cast<int>(crumbs.size()) - 1 && is_enabled(index)) under = index;
  }
  // Repaints only when the hovered crumb changes, not at each mouse move.
  if (under == hovered_index) return;
  hovered_index = under;
  if (window != nullptr) window->invalidate_rect(bounds);
}

void Breadcrumb::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const int gap = static_cast<int>(8.0f * s);
  const int separator = static_cast<int>(12.0f * s);
  const int pill_x = static_cast<int>(6.0f * s);
  const int pill_y = static_cast<int>(3.0f * s);
  const int extra = static_cast<int>(2.0f * s) + 1;
  const std::size_t count = crumbs.size();
  fit_enabled_flags(count);
  const std::vector<int>& widths = crumb_widths.get(crumbs, theme, s, [&](std::size_t i) {
    // The last crumb is measured with the same flag it is drawn with below, so its width fits its
    // text.
    const bool last = i + 1 == count;
    // The cast drops the fraction of the measured width; extra makes up for it and adds some room,
    // 3 pixels at scale 1.
    return static_cast<int>(ctx.measure_text(theme.font_size, crumbs[i], theme.font_family, last)) + extra;
  });
  crumb_lefts.clear();
  crumb_lefts.reserve(count);
  int cursor = bounds.x;
  for (std::size_t i = 0; i < count; ++i) {
    const int index = static_cast<int>(i);
    const bool last = i + 1 == count;
    const int width = widths[i];
    // Stored in screen order while painting, so the mouse sees exactly the positions drawn.
    crumb_lefts.push_back(cursor);
    uint32_t color = theme.text_disabled;
    if (last) {
      color = theme.text_primary;
    } else if (enabled && is_enabled(index)) {
      if (index == hovered_index) {
        const Rect pill{cursor - pill_x, bounds.y + pill_y, width + 2 * pill_x, bounds.h - 2 * pill_y};
        // Keeps the accent's colour and replaces its alpha by 0x26, 38 of 255 or about 15 percent,
        // so the pill is a faint tint under the text.
        ctx.fill_rounded_rect(pill, (theme.accent & 0x00FFFFFFu) | 0x26000000u, pill.h * 0.5f / s);
        color = theme.accent_hover;
      } else {
        color = theme.accent;
      }
    }
    ctx.draw_text(crumbs[i], Rect{cursor, bounds.y, width, bounds.h}, color, theme.font_size, theme.font_family,
                  kAlignLeading, kAlignCentre, last, false);
    cursor += width;
    if (!last) {
      ctx.draw_text(kSeparatorGlyph, Rect{cursor + gap, bounds.y, separator, bounds.h}, theme.text_secondary,
                    theme.font_size - 3.0f, kIconFontFamily, kAlignCentre, kAlignCentre, false, false);
      // At scale 1 a crumb 40 pixels wide is followed by 8 + 12 + 8 = 28, so the next one starts
      // 68 further right.
      cursor += separator + 2 * gap;
    }
  }
}

}  // namespace mui
