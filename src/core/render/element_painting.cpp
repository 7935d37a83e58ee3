#include "src/core/render/element_painting.h"

#include <algorithm>
#include <cstdint>

#include "src/core/base/scope_exit.h"
#include "src/core/element/element.h"
#include "src/core/element/element_painter.h"
#include "src/core/element/panel.h"
#include "src/core/element/tween.h"
#include "src/core/layout/units.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"

namespace mui {
namespace {

constexpr uint32_t kFrostDark = 0x99202020;
constexpr uint32_t kFrostLight = 0xB3FFFFFF;
constexpr float kPressShrink = 0.06f;

bool pointer_inside(const Element& e) {
  return e.window != nullptr && e.bounds.contains(e.window->last_mouse_x, e.window->last_mouse_y);
}

// A physical length as the logical radius the context scales back to it.
float physical_radius(RenderContext& ctx, float pixels) { return pixels / ctx.scale(); }

// The window's title bar when `e` is the root of a window that has one.
const Element* title_bar_of_root(const Element& e) {
  const Window* w = e.window;
  if (w == nullptr || w->root.get() != &e || w->title_bar == nullptr || w->title_bar->parent != &e) return nullptr;
  return w->title_bar;
}

// Paints the children in list order. Below a window's title bar they are
// kept below it: nothing a child laid out there draws (a shadow, a glyph, a
// child of its own placed above it) covers the title or the caption buttons.
// A child placed in the bar's strip on purpose draws there as placed, as it
// also takes the presses there.
void paint_children(Element& e, RenderContext& ctx, const Theme& t, const Rect* dirty) {
  const Element* bar = title_bar_of_root(e);
  if (bar == nullptr) {
    for (auto& child : e.children) child->paint_tree(ctx, t, dirty);
    return;
  }
  const int64_t top = int64_t{bar->bounds.y} + bar->bounds.h;
  const int64_t bottom = std::max(top, int64_t{e.bounds.y} + e.bounds.h);
  const Rect below{e.bounds.x, saturate_int(top), e.bounds.w, saturate_int(bottom - top)};
  bool kept_below = false;
  ScopeExit pop([&] {
    if (kept_below) ctx.pop_clip();
  });
  for (auto& child : e.children) {
    const bool keep_below = child.get() != bar && child->bounds.y >= top;
    if (keep_below != kept_below) {
      if (keep_below) {
        ctx.push_clip(below);
      } else {
        ctx.pop_clip();
      }
      kept_below = keep_below;
    }
    child->paint_tree(ctx, t, dirty);
  }
}

class ElementPainterImpl final : public ElementPainter {
 public:
  void paint_tree(Element& e, RenderContext& ctx, const Theme& theme, const Rect* dirty) override {
    if (!e.visible || e.hidden_by_container) return;
    if (!near_dirty_rect(e, dirty)) return;
    const Theme& t = e.theme_override != nullptr ? *e.theme_override : theme;

    const bool layered = e.opacity < 1.0f && ctx.render_target() != nullptr;
    if (layered) ctx.push_opacity_layer(e.bounds, e.opacity);
    const bool shrunk = e.press_scale && e.press_progress > 0.0f;
    if (shrunk) {
      const float f = 1.0f - kPressShrink * e.press_progress;
      const D2D1_POINT_2F centre = D2D1::Point2F(e.bounds.x + e.bounds.w / 2.0f, e.bounds.y + e.bounds.h / 2.0f);
      const D2D1_MATRIX_3X2_F s = ctx.current_transform();
      // Scaling about the centre first, then whatever transform was in force.
      const D2D1::Matrix3x2F saved(s._11, s._12, s._21, s._22, s._31, s._32);
      ctx.push_transform(D2D1::Matrix3x2F::Scale(f, f, centre) * saved);
    }

    {
      painted_box_scope own_face(ctx, &e.bounds);
      e.paint(ctx, t);
    }

    if (e.scrollable || e.clips_children) {
      ctx.push_clip(e.bounds);
      // The children show only inside this element: of a partial frame's
      // rectangle, only the part over it concerns them, and none where the
      // rectangle merely passes by (its margin reaches a neighbour column).
      Rect inside{};
      const bool over = dirty == nullptr || intersect(*dirty, e.bounds, inside);
      if (over) paint_children(e, ctx, t, dirty != nullptr ? &inside : nullptr);
      ctx.pop_clip();
      if (e.scrollable) {
        const auto bar = scrollbar_geometry(e, ctx.scale());
        if (bar && (pointer_inside(e) || e.scrollbar_dragging)) {
          const float radius = physical_radius(ctx, bar->bar_width / 2.0f);
          ctx.fill_rounded_rect(Rect{bar->track_x, e.bounds.y, bar->bar_width, e.bounds.h}, t.hover_bg, radius);
          ctx.fill_rounded_rect(Rect{bar->track_x, bar->thumb_y, bar->bar_width, bar->thumb_height}, t.border_strong,
                                radius);
        }
      }
    } else {
      paint_children(e, ctx, t, dirty);
    }

    // An open overlay on the window's stack is painted above the whole tree
    // by the frame; painted here as well, its shadow and text would be drawn
    // twice wherever a frame reaches the element, and a partial frame that
    // does not would give other pixels than a whole one.
    if (e.window == nullptr || !is_overlay_open(*e.window, &e)) e.paint_overlay(ctx, t);

    if (e.focused && e.can_focus() && !e.draws_own_focus() && e.window != nullptr && e.window->focus_visible) {
      const int d = static_cast<int>(2.0f * ctx.scale());
      const Rect ring{e.bounds.x - d, e.bounds.y - d, e.bounds.w + 2 * d, e.bounds.h + 2 * d};
      ctx.stroke_rounded_rect(ring, t.accent, 2.0f, t.radius + 2.0f);
    }

    if (shrunk) ctx.pop_transform();
    if (layered) ctx.pop_layer();
  }

  void paint_background(Element& e, RenderContext& ctx, const Theme& theme) override {
    const float radius =
        e.circle ? physical_radius(ctx, std::min(e.bounds.w, e.bounds.h) * 0.5f) : theme.radius;
    if (e.frosted && e.window != nullptr) {
      if (ID2D1Bitmap1* backdrop = window_frame_bitmap(*e.window)) {
        uint32_t tint = e.frosted_tint;
        if (tint == 0) {
          const uint32_t bg = theme.window_bg;
          const uint32_t sum = ((bg >> 16) & 0xFF) + ((bg >> 8) & 0xFF) + (bg & 0xFF);
          tint = sum < 384 ? kFrostDark : kFrostLight;
        }
        ctx.fill_frosted(e.bounds, backdrop, tint, radius, e.frosted_blur);
        return;
      }
    }
    if (e.gradient) {
      ctx.fill_gradient(e.bounds, e.gradient_from, e.gradient_to, e.gradient_angle, radius);
      return;
    }
    uint32_t fill = e.background;
    if (e.selected && e.item_selected_color != 0) {
      fill = e.item_selected_color;
    } else if (e.item_hover_color != 0 && e.hover_progress > 0.0f) {
      fill = lerp_color(e.background, e.item_hover_color, e.hover_progress);
    }
    if (fill != 0) ctx.fill_rounded_rect(e.bounds, fill, radius);
  }

  void paint_panel(Panel& panel, RenderContext& ctx, const Theme& theme) override {
    const uint32_t fill = panel.background != 0 ? panel.background : (panel.elevated ? theme.elevated_bg : 0u);
    if (fill != 0) ctx.fill_rounded_rect(panel.bounds, fill, theme.radius);
    if (panel.bordered) ctx.stroke_rounded_rect(panel.bounds, theme.border, 1.0f, theme.radius);
  }
};

ElementPainterImpl g_painter;

}  // namespace

void install_element_painter() {
  if (element_painter() != &g_painter) set_element_painter(&g_painter);
}

}  // namespace mui
