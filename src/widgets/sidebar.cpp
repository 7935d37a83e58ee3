/*
 * Lays out entries as fixed-height rows, and selects and reports one on a left press or a key.
 * Painting and entry_at derive rows from the same constants rather than a stored table, so a
 * change to the row geometry must be made in both. Item edits arrive through settle_items and
 * item_enabled_changed, which store the selection handed to them and report nothing, while choose
 * is the path for user changes and fires the callback.
 */
#include "src/widgets/sidebar.h"

#include <algorithm>
#include <utility>

#include "src/core/base/frame_rules.h"
#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/widgets/list_keys.h"

namespace mui {

namespace {

bool any_glyph(const std::vector<std::wstring>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const std::wstring& entry) { return entry.find(L'\t') != std::wstring::npos; });
}

}  // namespace

Sidebar::Sidebar(std::vector<std::wstring> initial_entries) : entries(std::move(initial_entries)) {
  fit_enabled_flags(entries.size());
  rebuild_entries();
}

std::wstring_view Sidebar::type_name() const { return L"Sidebar"; }

std::wstring_view Sidebar::glyph_of(std::wstring_view entry) {
  const std::size_t tab = entry.find(L'\t');
  return tab == std::wstring_view::npos ? std::wstring_view{} : entry.substr(0, tab);
}

std::wstring_view Sidebar::label_of(std::wstring_view entry) {
  const std::size_t tab = entry.find(L'\t');
  return tab == std::wstring_view::npos ? entry : entry.substr(tab + 1);
}

int Sidebar::auto_height_value() const {
  // Kept within the bounds an element may ask for, so that a long list can
  // still be created.
  const int64_t height = static_cast<int64_t>(entries.size()) * kSidebarRowHeight + 2 * kSidebarPad;
  // Five entries give 5 * 40 + 16 = 216. The sum is made in 64 bits and capped before it is
  // narrowed to int.
  return static_cast<int>(std::min<int64_t>(height, kMaxCoordinate));
}

void Sidebar::rebuild_entries() {
  has_glyphs = any_glyph(entries);
  // The flags are fitted to the new entry count before the selection and hover are settled against
  // them.
  fit_enabled_flags(entries.size());
  selected_index = settle_select_list(*this, entries.size(), selected_index);
  if (hovered_index >= static_cast<int>(entries.size()) || (hovered_index >= 0 && !is_enabled(hovered_index))) {
    hovered_index = -1;
  }
}

ItemEditContext Sidebar::item_edit_context() {
  return ItemEditContext{this, &entries, this, nullptr, selected_index, ItemSelectionRule::FirstEnabled};
}

void Sidebar::settle_items(int selection) {
  selected_index = selection;
  // After an edit the old index may stand for another entry, so the hover is dropped until the
  // next mouse move.
  hovered_index = -1;
  has_glyphs = any_glyph(entries);
  if (window == nullptr) return;
  if (auto_height) {
    // The height follows the number of entries, so the window has to lay out again; with a fixed
    // height, redrawing is enough.
    requested.h = auto_height_value();
    window->request_repaint();
  } else {
    window->invalidate();
  }
}

void Sidebar::item_enabled_changed(int index, bool enabled_now, int selection) {
  selected_index = selection;
  if (!enabled_now && index == hovered_index) hovered_index = -1;
  invalidate();
}

bool Sidebar::can_focus() const { return enabled; }

int Sidebar::entry_at(int x, int y) const {
  const float s = window_scale();
  if (x < bounds.x || x >= bounds.x + bounds.w) return -1;
  // At scale 1.5 the pad is 12 and a row 60, so a point 130 below the top gives 118 / 60 = entry
  // 1. Both sizes are truncated to int as in paint, which keeps the hit rows on the drawn rows.
  const int v = y - bounds.y - static_cast<int>(kSidebarPad * s);
  const int row = static_cast<int>(kSidebarRowHeight * s);
  // A point in the top pad must be refused before the division, since -5 / 40 truncates to 0 and
  // would hit the first entry.
  if (v < 0 || row <= 0) return -1;
  const int index = v / row;
  return index < static_cast<int>(entries.size()) ? index : -1;
}

bool Sidebar::choose(int index) {
  selected_index = index;
  // The new index is stored before the callback runs, so the script reads the current selection.
  // After a false result no member may be used.
  if (on_value && !fire_int_callback(index)) return false;
  invalidate();
  return true;
}

void Sidebar::set_hover(int index) {
  if (index == hovered_index) return;
  hovered_index = index;
  if (window != nullptr) window->invalidate_rect(bounds);
}

void Sidebar::on_mouse_leave() {
  Element::on_mouse_leave();
  set_hover(-1);
}

void Sidebar::on_mouse_down(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  const int index = entry_at(x, y);
  // Pressing the entry that is already selected reports nothing.
  if (index >= 0 && is_enabled(index) && index != selected_index) choose(index);
}

void Sidebar::on_mouse_move(int x, int y) {
  const int index = entry_at(x, y);
  // A disabled entry counts as no entry, so it gets no highlight.
  set_hover(index >= 0 && is_enabled(index) ? index : -1);
}

void Sidebar::on_key_down(int key, int) {
  if (!enabled || entries.empty()) return;
  fit_enabled_flags(entries.size());
  const int target = list_key_target(*this, key, selected_index);
  if (target >= 0 && target != selected_index) choose(target);
}

void Sidebar::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  ctx.fill_rounded_rect(bounds, theme.elevated_bg, theme.radius);
  if (entries.empty()) return;
  fit_enabled_flags(entries.size());
  const int r = static_cast<int>(kSidebarRowHeight * s);
  const int p = static_cast<int>(kSidebarPad * s);
  const int inset = static_cast<int>(6.0f * s);
  const int text_pad = static_cast<int>(12.0f * s);
  // One entry with a glyph reserves the column for all rows, which keeps the labels aligned.
  const int column = has_glyphs ? static_cast<int>(26.0f * s) : 0;
  const int two = static_cast<int>(2.0f * s);
  const int bottom = bounds.y + bounds.h;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int index = static_cast<int>(i);
    const int ty = bounds.y + p + index * r;
    // Rows starting below the panel are skipped; a row that merely crosses the bottom edge is
    // still drawn.
    if (ty > bottom) break;
    // The drawn row is 2 logical pixels shorter than its pitch, which leaves a gap between
    // highlights. entry_at uses the full pitch, so the gap belongs to the row above it.
    const Rect row{bounds.x + inset, ty, bounds.w - 2 * inset, r - two};
    if (index == selected_index) {
      ctx.fill_rounded_rect(row, theme.selected_bg, 6.0f);
      // The accent bar leaves 8 logical pixels above and below it within the row pitch: at scale 1
      // it is 3 wide and 40 - 16 = 24 high.
      ctx.fill_rounded_rect(Rect{bounds.x + two, ty + static_cast<int>(8.0f * s), static_cast<int>(3.0f * s),
                                 r - static_cast<int>(16.0f * s)},
                            theme.accent, 1.5f);
    } else if (index == hovered_index) {
      ctx.fill_rounded_rect(row, theme.hover_bg, 6.0f);
    }
    uint32_t color = theme.text_disabled;
    if (enabled && is_enabled(index)) {
      // Disabled text takes precedence over the selection colour. High contrast uses the inverted
      // text colour on the selected row instead of the accent.
      color = index == selected_index ? (theme.high_contrast ? theme.text_inverted : theme.accent) : theme.text_primary;
    }
    int tx = bounds.x + inset + text_pad;
    if (column > 0) {
      const std::wstring_view glyph = glyph_of(entries[i]);
      if (!glyph.empty()) {
        ctx.draw_text(glyph, Rect{tx, ty, column, r - two}, color, theme.font_size + 2.0f, kIconFontFamily,
                      kAlignLeading, kAlignCentre, false, false);
      }
      tx += column;
    }
    // The label gets what is left up to the right padding: at scale 1, with x 0, width 200 and a
    // glyph column, tx is 44 and the width 200 - 6 - 12 - 44 = 138.
    ctx.draw_text(label_of(entries[i]), Rect{tx, ty, bounds.x + bounds.w - inset - text_pad - tx, r - two}, color,
                  theme.font_size, theme.font_family, kAlignLeading, kAlignCentre, false, false);
  }
}

}  // namespace mui
