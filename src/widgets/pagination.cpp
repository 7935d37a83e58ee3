/*
 * Lays out a strip of page cells while painting and turns clicks and keys into page changes.
 * Painting fills entries and cells in step, so one index serves both, and the mouse handlers look
 * up that last layout. Before the first paint, or after new totals have emptied both lists, no
 * cell can be hit. Clicks and keys both change the page through go_to_page, which clamps, stores
 * and then reports.
 */
#include "src/widgets/pagination.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/paint_units.h"

namespace mui {

Pagination::Pagination(int32_t total, int32_t page_size, int32_t page) {
  model = make_page_model(total, page_size, page);
}

Pagination::~Pagination() {
  entries.clear();
  cells.clear();
}

std::wstring_view Pagination::type_name() const { return L"Pagination"; }

void Pagination::set_model(int32_t total, int32_t page_size) {
  model = make_page_model(total, page_size, model.page);
  cells.clear();
  entries.clear();
  // The hover index points into the list just emptied, so it has to be dropped with it.
  hover = -1;
}

bool Pagination::go_to_page(int64_t requested) {
  // The request is 64-bit so that the callers' page - 1 and page + 1 cannot overflow before they
  // are clamped.
  const int32_t next = clamp_page(model, requested);
  // A request that clamps to the current page succeeds without a callback or a repaint.
  if (next == model.page) return true;
  model.page = next;
  // The page is stored first, so a handler that reads the model sees the new one. After false the
  // element may be gone, and no member may be touched.
  if (!fire_int_callback(next)) return false;
  invalidate();
  return true;
}

int Pagination::cell_at(int x) const {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The right edge is exclusive: a cell at x 10 with width 30 takes 10 to 39. Points in the gaps
    // between cells match nothing. The sum is 64-bit so that it cannot overflow.
    if (x >= cells[i].x && int64_t{x} < int64_t{cells[i].x} + cells[i].w) return static_cast<int>(i);
  }
  return -1;
}

void Pagination::on_key_down(int key, int) {
  if (!enabled) return;
  switch (key) {
    case VK_PRIOR:
    case VK_LEFT:
    case VK_UP:
      go_to_page(int64_t{model.page} - 1);
      break;
    case VK_NEXT:
    case VK_RIGHT:
    case VK_DOWN:
      go_to_page(int64_t{model.page} + 1);
      break;
    case VK_END:
      go_to_page(model.page_count);
      break;
    case VK_HOME:
      go_to_page(1);
      break;
    default:
      break;
  }
}

void Pagination::on_mouse_up(int x, int y, MouseButton button) {
  // The bounds test covers y as well, which cell_at does not look at. The press is then cleared
  // whether or not this release counts as a click.
  const bool click = pressed && button == MouseButton::Left && bounds.contains(x, y);
  pressed = false;
  if (!click) return;
  const int index = cell_at(x);
  if (index < 0) return;
  const int32_t entry = entries[static_cast<std::size_t>(index)];
  if (entry == kPagePrevious) {
    go_to_page(int64_t{model.page} - 1);
  } else if (entry == kPageNext) {
    go_to_page(int64_t{model.page} + 1);
  } else if (entry > 0) {
    go_to_page(entry);
  }
}

void Pagination::on_mouse_move(int x, int y) {
  int next = -1;
  if (bounds.contains(x, y)) {
    next = cell_at(x);
    // An ellipsis leads to no page, so it counts as no hovered cell and gets no highlight.
    if (next >= 0 && entries[static_cast<std::size_t>(next)] == kPageEllipsis) next = -1;
  }
  if (next != hover) {
    hover = next;
    invalidate_self();
  }
}

void Pagination::on_mouse_leave() {
  Element::on_mouse_leave();
  if (hover != -1) {
    hover = -1;
    invalidate_self();
  }
}

void Pagination::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const float F = theme.font_size;
  const Rect& r = bounds;
  const int32_t gap = std::max(static_cast<int32_t>(std::lround(4.0f * s)), 1);
  const float count_width = ctx.measure_text(F, std::to_wstring(model.page_count), theme.font_family, false);
  const int32_t tw = static_cast<int32_t>(std::ceil(count_width));
  // A cell must hold the page count as text. At scale 1 with a text width of 20 this is max(32, 16
  // + 20) + 4 = 40, so a strip 400 wide is given room for 10 entries.
  const int32_t cell_estimate =
      std::max(static_cast<int32_t>(std::lround(32.0f * s)), static_cast<int32_t>(std::lround(16.0f * s)) + tw) + gap;
  const int32_t fit = cell_estimate < 1 ? 1 : std::max(r.w / cell_estimate, 1);
  entries = page_entries(model.page_count, model.page, fit);
  // The entries share the width equally and the remainder stays unused at the right: 405 over 10
  // entries gives 40 each. The max avoids dividing by zero when there are no entries.
  const int32_t cw = r.w / std::max(static_cast<int32_t>(entries.size()), 1);
  cells.clear();
  for (std::size_t k = 0; k < entries.size(); ++k) {
    cells.push_back(Rect{r.x + static_cast<int32_t>(k) * cw + gap / 2, r.y, cw - gap, r.h});
  }
  // The new layout may have fewer cells than the one the pointer was last matched against.
  if (hover >= static_cast<int32_t>(cells.size())) hover = -1;

  for (std::size_t k = 0; k < entries.size(); ++k) {
    const int32_t entry = entries[k];
    const Rect& cell = cells[k];
    if (entry == kPageEllipsis) {
      ctx.draw_text(L"\u2026", cell, theme.text_secondary, F, theme.font_family, kAlignCentre, kAlignCentre, false,
                    false);
      continue;
    }
    uint32_t color = theme.text_primary;
    // The current page takes the accent fill before hover is considered, so hovering over it
    // changes nothing.
    if (entry == model.page) {
      ctx.fill_rounded_rect(cell, theme.accent, 6.0f);
      color = theme.text_inverted;
    } else {
      if (static_cast<int32_t>(k) == hover) ctx.fill_rounded_rect(cell, theme.hover_bg, 6.0f);
      ctx.stroke_rounded_rect(cell, theme.border, 1.0f, 6.0f);
    }
    if (entry == kPagePrevious || entry == kPageNext) {
      ctx.draw_text(entry == kPagePrevious ? L"\uE76B" : L"\uE76C", cell, color, F - 2.0f, kIconFontFamily,
                    kAlignCentre, kAlignCentre, false, false);
    } else {
      ctx.draw_text(std::to_wstring(entry), cell, color, F, theme.font_family, kAlignCentre, kAlignCentre, false,
                    false);
    }
  }
}

}  // namespace mui
