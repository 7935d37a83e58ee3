/*
 * Carries a palette press from the button to the canvas through one shared PaletteDragState. The
 * press fills the record, a move past the threshold turns it into a drag, and the release either
 * drops the widget or runs the button's click. During a drag the canvas fills in the target for
 * the pointer, and DragLayer draws the caption from the same record.
 */
#include "designer/canvas/palette_drag.h"

#include "designer/canvas/design_canvas.h"
#include "designer/document/geometry/gesture_geometry.h"

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace kiv::designer {

void PaletteDragState::requestRepaint() {
  if (invalidate) {
    invalidate();
  } else if (mui::Element* element = canvas.get()) {
    element->invalidate();
  }
}

// The type, caption, pointer and target keep their old values; active being false is what makes
// the button's moves and DragLayer ignore them.
void PaletteDragState::reset() {
  active = false;
  dragging = false;
  valid = false;
  canvas.reset();
  invalidate = nullptr;
  drop = nullptr;
}

std::wstring_view PaletteButton::type_name() const { return L"PaletteButton"; }

void PaletteButton::paint(mui::RenderContext& ctx, const mui::Theme& theme) {
  const float s = ctx.scale() > 0.0f ? ctx.scale() : 1.0f;
  uint32_t background = theme.panel_bg;
  uint32_t foreground = known ? theme.text_primary : theme.text_disabled;
  if (pressed) {
    background = theme.accent_pressed;
    foreground = theme.text_inverted;
  } else if (hovered) {
    background = theme.hover_bg;
  }
  ctx.fill_rounded_rect(bounds, background, 6.0f);
  ctx.stroke_rounded_rect(bounds, theme.border, 1.0f, 6.0f);
  if (!icon.empty()) {
    ctx.draw_text(icon, mui::Rect{bounds.x + static_cast<int>(8 * s), bounds.y, static_cast<int>(16 * s), bounds.h},
                  foreground, 13.0f, L"Segoe MDL2 Assets", mui::kAlignLeading, mui::kAlignCentre, false, false);
  }
  const int textX = static_cast<int>(25 * s);
  ctx.draw_text(caption, mui::Rect{bounds.x + textX, bounds.y, bounds.w - static_cast<int>(4 * s) - textX, bounds.h},
                foreground, 12.0f, L"Segoe UI", mui::kAlignLeading, mui::kAlignCentre, false, false);
}

void PaletteButton::on_mouse_down(int x, int y, mui::MouseButton) {
  pressX = x;
  pressY = y;
  dragging = false;
  if (dragState != nullptr) {
    dragState->active = true;
    dragState->dragging = false;
    dragState->type = type;
    dragState->caption = caption;
    // Clears the previous drag's verdict, so an old target cannot be dropped on.
    dragState->valid = false;
  }
  invalidate_self();
}

void PaletteButton::on_mouse_move(int x, int y) {
  if (dragState == nullptr || !dragState->active) return;
  if (!dragging) {
    // Tested only until the drag starts: returning close to the press point does not cancel it.
    if (!beyondThreshold(x - pressX, y - pressY, kPaletteDragThreshold)) return;
    dragging = true;
    dragState->dragging = true;
  }
  dragState->pointerX = x;
  dragState->pointerY = y;
  if (auto* canvas = dynamic_cast<DesignCanvas*>(dragState->canvas.get())) canvas->paletteDropTarget(x, y, *dragState);
  dragState->requestRepaint();
}

void PaletteButton::on_mouse_up(int x, int y, mui::MouseButton) {
  const bool wasDragging = dragging;
  dragging = false;
  if (dragState != nullptr && dragState->active) {
    if (wasDragging) {
      // Resolves the target again at the release point, since the last move may have been
      // elsewhere.
      if (auto* canvas = dynamic_cast<DesignCanvas*>(dragState->canvas.get())) {
        canvas->paletteDropTarget(x, y, *dragState);
      }
      if (dragState->valid && dragState->drop) {
        dragState->drop(dragState->type, dragState->targetUid, dragState->dropX, dragState->dropY);
      }
      dragState->active = dragState->dragging = dragState->valid = false;
      dragState->requestRepaint();
    } else {
      dragState->active = dragState->dragging = dragState->valid = false;
      dragState->requestRepaint();
      // The click may rebuild the palette and with it this button: nothing
      // of it is touched afterwards.
      if (click) {
        // Runs a local copy, because the member would be destroyed along with the button while
        // still executing.
        auto run = click;
        run();
        return;
      }
    }
  }
  invalidate_self();
}

std::wstring_view DragLayer::type_name() const { return L"DragLayer"; }

mui::Element* DragLayer::hit_test(int, int) { return nullptr; }

void DragLayer::paint(mui::RenderContext& ctx, const mui::Theme& theme) {
  if (dragState == nullptr || !dragState->active || !dragState->dragging) return;
  // Centred on the pointer and ending 16 above it: a pointer at (200, 100) gives x 125 to 275 and
  // y 46 to 84.
  const mui::Rect box{dragState->pointerX - 75, dragState->pointerY - 54, 150, 38};
  ctx.fill_rounded_rect(box, 0xF7FFFFFF, 8.0f);
  ctx.stroke_rounded_rect(box, theme.accent, 2.0f, 8.0f);
  ctx.draw_text(L"\uFF0B " + dragState->caption, box, theme.accent, 14.0f, L"Segoe UI", mui::kAlignCentre,
                mui::kAlignCentre, false, false);
}

}  // namespace kiv::designer
