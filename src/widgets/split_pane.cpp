/*
 * Runs a two-pane container whose divider can be dragged, double-clicked or clicked on its handle.
 * The mouse methods change only ratio, collapsed and the hover and press flags; layout then turns
 * these into rectangles through split_layout, and paint and hit testing read the stored
 * divider_rect and handle_rect. A change of ratio or fold must therefore be followed by
 * relayout_window, while a change of look needs just a repaint. A press starts either a handle
 * click or a drag, and the release ends it.
 */
#include "src/widgets/split_pane.h"

#include <algorithm>
#include <cmath>

#include "src/core/element/tween.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "src/widgets/paint_units.h"

namespace mui {

namespace {

constexpr int32_t kPaneGap = 8;

// The pane is a child of the owner, so first and second are plain pointers into its children.
// Clipping keeps content inside a pane that has been dragged smaller than what it holds.
Element* make_pane(SplitPane& owner) {
  Element* pane = owner.add_child<Element>();
  pane->layout_kind = LayoutColumn;
  pane->gap = kPaneGap;
  pane->clips_children = true;
  pane->internal_part = true;
  return pane;
}

// Walks up the parents from the element. The ancestor itself counts as held, and a null element,
// as when nothing has the focus, gives false.
bool holds(const Element* ancestor, const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (e == ancestor) return true;
  }
  return false;
}

// One chevron of two strokes through the apex.
void draw_chevron(RenderContext& ctx, float x1, float y1, float ax, float ay, float x2, float y2, uint32_t color) {
  constexpr float kStroke = 1.35f;
  ctx.draw_line(x1, y1, ax, ay, color, kStroke);
  ctx.draw_line(ax, ay, x2, y2, color, kStroke);
}

}  // namespace

SplitPane::SplitPane(bool stacked) : vertical(stacked) {
  accepts_children = false;
  first = make_pane(*this);
  second = make_pane(*this);
}

std::wstring_view SplitPane::type_name() const { return L"SplitPane"; }

// Both split_layout and split_ratio_at are fed from this one snapshot, so a drag is worked out
// from the same sizes and minimums as the layout.
SplitSettings SplitPane::settings() const {
  SplitSettings s;
  s.vertical = vertical;
  s.ratio = ratio;
  s.collapsed = collapsed;
  s.handle = collapse_handle;
  s.thickness = divider_thickness;
  s.first_min = first_min;
  s.second_min = second_min;
  return s;
}

// Folding uses hidden_by_container and leaves the pane's own visible flag alone, so a pane hidden
// through visible stays hidden after unfolding.
void SplitPane::apply_fold_flags() {
  if (first != nullptr) first->hidden_by_container = collapsed == kSplitFirstFolded;
  if (second != nullptr) second->hidden_by_container = collapsed == kSplitSecondFolded;
}

void SplitPane::relayout_window() {
  if (window == nullptr) return;
  window->relayout();
  window->invalidate();
}

void SplitPane::layout(float scale) {
  // A drag or double click writes collapsed directly, without touching the flags, so they are
  // brought up to date here before the panes are placed.
  apply_fold_flags();
  if (first == nullptr || second == nullptr) return;
  const SplitGeometry g = split_layout(bounds, settings(), scale);
  first->bounds = g.first;
  second->bounds = g.second;
  divider_rect = g.divider;
  handle_rect = g.handle;
  for (Element* pane : {first, second}) {
    // Both panes get bounds, but a pane that is not shown skips laying out its content.
    if (pane->visible && !pane->hidden_by_container) pane->layout(scale);
  }
}

void SplitPane::set_collapsed(int32_t state) {
  // A state other than the two folds is stored as kSplitNoneFolded, so later comparisons meet just
  // the three known values.
  collapsed = state == kSplitFirstFolded || state == kSplitSecondFolded ? state : kSplitNoneFolded;
  apply_fold_flags();
  Element* folded = collapsed == kSplitFirstFolded ? first : collapsed == kSplitSecondFolded ? second : nullptr;
  // Keyboard input must not stay with an element that is folded out of sight, so the focus is
  // cleared when it is the folded pane or anything inside it.
  if (folded != nullptr && window != nullptr && holds(folded, window->focused)) set_focus(*window, nullptr);
  relayout_window();
}

CursorKind SplitPane::cursor_at(int x, int y) {
  // The handle sits on the divider, so it has to be tested first or its area would show the resize
  // cursor.
  if (in_handle(x, y)) return CursorKind::Hand;
  if (divider_rect.contains(x, y)) return vertical ? CursorKind::SizeNs : CursorKind::SizeWe;
  return CursorKind::Default;
}

void SplitPane::on_mouse_leave() {
  Element::on_mouse_leave();
  if (divider_hovered || handle_hovered) {
    divider_hovered = false;
    handle_hovered = false;
    invalidate_self();
  }
}

void SplitPane::on_mouse_down(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  // The handle is tested before the divider, so pressing it never starts a drag or unfolds a pane.
  // Elsewhere on the divider the press unfolds at once, but the ratio stays until the mouse moves.
  if (in_handle(x, y)) {
    handle_pressed = true;
    invalidate_self();
  } else if (divider_rect.contains(x, y)) {
    dragging = true;
    collapsed = kSplitNoneFolded;  // a drag shows both panes again
    relayout_window();
  }
}

void SplitPane::on_mouse_move(int x, int y) {
  // While the handle is held only its own hover is followed, to show whether a release now would
  // count as a click; the divider's hover waits until the press is over.
  if (handle_pressed) {
    const bool over = in_handle(x, y);
    if (over != handle_hovered) {
      handle_hovered = over;
      invalidate_self();
    }
    return;
  }
  if (dragging) {
    // Stacked panes split along y, side-by-side panes along x, so only that coordinate matters.
    ratio = split_ratio_at(bounds, settings(), window_scale(), vertical ? y : x);
    relayout_window();
    return;
  }
  const bool over_handle = in_handle(x, y);
  // The two hover flags exclude each other here: over the handle, the divider does not count as
  // hovered.
  const bool over_divider = !over_handle && divider_rect.contains(x, y);
  if (over_handle != handle_hovered || over_divider != divider_hovered) {
    handle_hovered = over_handle;
    divider_hovered = over_divider;
    invalidate_self();
  }
}

void SplitPane::on_mouse_up(int x, int y, MouseButton button) {
  if (handle_pressed) {
    handle_pressed = false;
    // A press is a click only if the left button is released on the handle; moving off it first
    // cancels the fold.
    if (button == MouseButton::Left && in_handle(x, y)) {
      // The handle's number doubles as the fold state it toggles: with handle 2, one click folds
      // the second pane and the next shows both again.
      set_collapsed(collapsed == collapse_handle ? kSplitNoneFolded : collapse_handle);
    } else {
      invalidate_self();
    }
    return;
  }
  if (dragging) {
    // The minimum sizes are the layout's: a ratio dragged below one stays stored.
    dragging = false;
    invalidate();
  }
}

void SplitPane::on_double_click(int x, int y, MouseButton button) {
  if (button != MouseButton::Left || in_handle(x, y) || !divider_rect.contains(x, y)) return;
  ratio = default_ratio;
  collapsed = kSplitNoneFolded;
  relayout_window();
}

void SplitPane::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& d = divider_rect;
  if (d.w <= 0 || d.h <= 0) return;
  const uint32_t line = dragging ? theme.accent : divider_hovered ? theme.border_strong : theme.border;
  const float cx = d.x + d.w / 2.0f;
  const float cy = d.y + d.h / 2.0f;

  // Without a handle the whole divider is filled and marked by three dots, at offsets -1, 0 and 1
  // times the spacing along its length.
  if (collapse_handle == 0) {
    ctx.fill_rounded_rect(d, line, 0.0f);
    const uint32_t dots = dragging || divider_hovered ? theme.accent : theme.border_strong;
    // The spacing is in physical pixels like the centre, but the radius goes back through
    // logical_of because the context scales radii itself.
    const float spacing = static_cast<float>(scaled(5.0f, s));
    int32_t radius = scaled(1.5f, s);
    if (radius < 2) radius = 1;
    for (int i = -1; i <= 1; ++i) {
      const float along = spacing * static_cast<float>(i);
      ctx.fill_circle(vertical ? cx + along : cx, vertical ? cy : cy + along,
                      logical_of(ctx, static_cast<float>(radius)), dots);
    }
    return;
  }

  // A thin line along the divider, then the handle.
  const float width = logical_of(ctx, static_cast<float>(std::max(1L, std::lround(s))));
  if (vertical) {
    ctx.draw_line(static_cast<float>(d.x), cy, static_cast<float>(d.x + d.w), cy, line, width);
  } else {
    ctx.draw_line(cx, static_cast<float>(d.y), cx, static_cast<float>(d.y + d.h), line, width);
  }

  uint32_t fill = theme.panel_bg, chevron = theme.text_secondary, outline = theme.border_strong;
  if (handle_pressed) {
    fill = theme.accent_pressed;
    chevron = theme.text_inverted;
    outline = theme.accent;
  } else if (handle_hovered) {
    // hover_bg composited on panel_bg.
    fill = lerp_color(theme.panel_bg, theme.hover_bg | 0xFF000000u, static_cast<float>(theme.hover_bg >> 24) / 255.0f);
    chevron = theme.accent;
    outline = theme.accent;
  }
  const Rect& h = handle_rect;
  ctx.fill_rounded_rect(h, fill, 3.0f);
  ctx.stroke_rounded_rect(h, outline, 1.0f, 3.0f);

  long arm = std::lround(3.0f * s);
  if (arm < 3) arm = 2;
  long apex = std::lround(2.0f * s);
  if (apex < 2) apex = 1;
  const float o = static_cast<float>(arm), m = static_cast<float>(apex);
  const float hx = h.x + h.w / 2.0f, hy = h.y + h.h / 2.0f;
  // The chevron points the way the pane will move: with handle 1 it points left or up while the
  // first pane is open, and right or down once it is folded.
  int direction = 0;
  if (collapse_handle == 1) direction = collapsed == kSplitFirstFolded ? 1 : -1;
  if (collapse_handle == 2) direction = collapsed == kSplitSecondFolded ? -1 : 1;
  if (vertical) {
    if (direction < 0) {
      draw_chevron(ctx, hx - o, hy + o, hx, hy - m, hx + o, hy + o, chevron);
    } else {
      draw_chevron(ctx, hx - o, hy - o, hx, hy + m, hx + o, hy - o, chevron);
    }
  } else if (direction < 0) {
    draw_chevron(ctx, hx + o, hy - o, hx - m, hy, hx + o, hy + o, chevron);
  } else {
    draw_chevron(ctx, hx - o, hy - o, hx + m, hy, hx - o, hy + o, chevron);
  }
}

}  // namespace mui
