/*
 * Shows a menu of items at a point in the window's overlay layer and reports the index of the
 * chosen one through the value callback. attach_context_menu() ties a hidden menu to its owner;
 * show_context_menu() puts it on the overlay stack, and show_at() then records the anchor and
 * opens it. Each overlay paint works out the list width, and list_rect() turns width, anchor and
 * item count into the rectangle used for both drawing and hit testing.
 */
#include "src/widgets/context_menu.h"

#include <algorithm>
#include <utility>

#include "src/core/base/last_error.h"
#include "src/core/layout/popup_placement.h"
#include "src/core/log/log.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/element_attach.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

ContextMenu::ContextMenu(std::vector<std::wstring> item_texts) : ItemPopup(std::move(item_texts)) {}

std::wstring_view ContextMenu::type_name() const { return L"ContextMenu"; }

// ---- geometry ------------------------------------------------------------------

Rect ContextMenu::list_rect() const {
  const float s = window_scale();
  // At scale 1, five items give 8 + 5 * 36 = 188.
  const int height = scaled(8, s) + static_cast<int>(items.size()) * scaled(36, s);
  // list_width is 0 until the first paint, so a menu that was never drawn is placed with a
  // stand-by width of 180.
  const int width = list_width > 0 ? list_width : scaled(180, s);
  const Rect area = window != nullptr ? client_rect(window->handle) : Rect{};
  // The anchor is a point, passed as a rectangle without size and with no gap.
  const PopupPlacement p =
      place_popup(Rect{anchor_x, anchor_y, 0, 0}, width, height, area, 0, scaled(6, s), PopupAlignStart);
  return Rect{p.x, p.y, p.width, p.height};
}

Rect ContextMenu::popup_rect() const { return open ? list_rect() : Rect{}; }

Element* ContextMenu::overlay_hit_test(int x, int y) { return list_rect().contains(x, y) ? this : nullptr; }

bool ContextMenu::focus_on_press(int, int) { return false; }

// ---- painting --------------------------------------------------------------------

void ContextMenu::paint(RenderContext&, const Theme&) {}

void ContextMenu::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open) return;
  // Must come before list_rect() below, which reads it; otherwise the menu would be drawn with the
  // width of the previous paint.
  list_width = std::max(scaled(112, ctx.scale()), wanted_list_width(ctx, theme));
  // The menu's own enabled flag is not consulted: only the items'.
  paint_list(ctx, theme, list_rect(), true);
}

// ---- showing and choosing --------------------------------------------------------------

void ContextMenu::show_at(int x, int y) {
  anchor_x = x;
  anchor_y = y;
  open = true;
  // Forgets the row highlighted when the menu was last open.
  highlighted = -1;
  const Rect r = list_rect();
  log_printf(kLogLevelDebug, L"ContextMenu show id=%d anchor=(%d,%d) rect=(%d,%d,%d,%d)", id, x, y, r.x, r.y, r.w,
             r.h);
}

void ContextMenu::close_overlay() {
  open = false;
  highlighted = -1;
}

// A negative index closes the menu without reporting. The callback comes last, when the menu is
// closed and off the stack: it may destroy the menu, and nothing here touches a member after it.
void ContextMenu::choose(int index) {
  open = false;
  pressed = false;
  leave_stack();
  invalidate();
  if (index >= 0 && on_value) fire_int_callback(index);
}

// ---- input -----------------------------------------------------------------------

void ContextMenu::on_mouse_up(int x, int y, MouseButton button) {
  if (button == MouseButton::Left && open) {
    const int i = row_at(list_rect(), x, y);
    // A disabled row keeps the menu open; a release on no row at all goes to choose() with -1 and
    // just closes it.
    if (i < 0 || is_enabled(i)) {
      log_printf(kLogLevelDebug, L"ContextMenu mouse-up id=%d point=(%d,%d) item=%d", id, x, y, i);
      choose(i);
      return;
    }
  }
  pressed = false;
}

void ContextMenu::on_mouse_move(int x, int y) {
  if (!open) return;
  const int under = enabled_row_at(list_rect(), x, y);
  if (under == highlighted) return;
  highlighted = under;
  invalidate();
}

void ContextMenu::on_key_down(int key, int) {
  if (!open) return;
  switch (key) {
    case 0x0D:  // Enter
    case 0x20:  // Space
      if (is_enabled(highlighted)) {
        // Copied first, because the highlight is reset before choose() runs.
        const int chosen = highlighted;
        highlighted = -1;
        choose(chosen);
      }
      return;
    case 0x1B:  // Escape
      // Closes without reporting a choice, then shares the repaint at the end.
      open = false;
      highlighted = -1;
      leave_stack();
      break;
    case 0x23:  // End
      highlighted = next_enabled(static_cast<int>(items.size()) - 1, -1, false);
      break;
    case 0x24:  // Home
      highlighted = next_enabled(0, 1, false);
      break;
    default:
      // A key that does not move the highlight changes nothing, so it skips the repaint.
      if (!move_highlight(key)) return;
      break;
  }
  invalidate();
}

// ---- attaching and opening -------------------------------------------------------------

ContextMenu* attach_context_menu(Window& window, Element& owner, std::vector<std::wstring> items) {
  // The menu becomes a child of the window's root, not of its owner, and stays invisible with an
  // empty rectangle: it is drawn only through paint_overlay().
  ContextMenu* menu = window.root->add_child<ContextMenu>(std::move(items));
  menu->visible = false;
  if (add_element(&window, menu, 0, 0, 0, 0) == 0) return nullptr;
  Element* previous = owner.context_menu;
  // The new menu is already in place when the old one is detached, so a failure here can take the
  // new one out again and leave the owner with the menu it had. Only a previous menu that still
  // belongs to this window's tree needs detaching.
  if (previous != nullptr && previous->window == &window && previous->parent != nullptr &&
      !window.detach_element(previous)) {
    window.detach_element(menu);
    set_last_error(LastErrorCode::Failed);
    return nullptr;
  }
  owner.context_menu = menu;
  set_last_error(LastErrorCode::Success);
  return menu;
}

bool show_context_menu(ContextMenu& menu, int x, int y) {
  if (menu.items.empty()) {
    set_last_error(LastErrorCode::InvalidState);
    return false;
  }
  // The menu opens only once the overlay stack has accepted it; a refusal returns before show_at()
  // sets the anchor.
  if (menu.window == nullptr || !open_overlay(*menu.window, &menu, nullptr)) return false;
  menu.show_at(x, y);
  menu.window->invalidate();
  return true;
}

}  // namespace mui
