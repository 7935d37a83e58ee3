/*
 * Keeps a window's overlay stack consistent while closing an overlay runs code that may change the
 * stack or destroy the window, and works out where the tooltip goes. The closing functions pop an
 * entry before calling into it, so its handler sees a stack without it, and they hold a weak
 * lifetime of the window to test before touching it again. A close that succeeds and empties the
 * stack also drops the overlay animation flag that the timers read. The tooltip half computes a
 * client rectangle from the target's current bounds, and invalidates it around a change of target.
 */
#include "src/core/window/overlays.h"

#include <algorithm>
#include <memory>

#include "src/core/base/last_error.h"
#include "src/core/element/element.h"
#include "src/core/element/text_measurer.h"
#include "src/core/layout/popup_placement.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/theme/theme.h"
#include "src/core/window/registry.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

// The walk starts at `of` itself, so an element counts as its own ancestor; a null `of` gives
// false.
bool is_self_or_ancestor(const Element* candidate, const Element* of) {
  for (const Element* e = of; e != nullptr; e = e->parent) {
    if (e == candidate) return true;
  }
  return false;
}

// With the flag left set on an empty stack, the next animation tick would repaint the whole client
// area for nothing.
void clear_animating_if_empty(Window& window) {
  if (window.overlays.empty()) window.timing.overlays_animating = false;
}

}  // namespace

bool is_overlay_open(const Window& window, const Element* overlay) {
  return overlay != nullptr && std::find(window.overlays.begin(), window.overlays.end(), overlay) != window.overlays.end();
}

bool open_overlay(Window& window, Element* overlay, Element* anchor) {
  auto& stack = window.overlays;
  if (overlay != nullptr && !stack.empty() && stack.back() == overlay) return true;
  const auto window_alive = window.weak_lifetime();
  std::weak_ptr<Element::LifetimeState> overlay_alive;
  if (overlay != nullptr) overlay_alive = overlay->weak_lifetime();

  // Number of entries, counted from the bottom, that stay open. With the stack [A, B, C], a null
  // overlay gives 2 and closes C; reopening B finds index 1, gives 2 and also closes C.
  std::size_t keep = 0;
  if (overlay == nullptr) {
    keep = stack.empty() ? 0 : stack.size() - 1;
  } else if (const auto at = std::find(stack.begin(), stack.end(), overlay); at != stack.end()) {
    keep = static_cast<std::size_t>(at - stack.begin()) + 1;
  } else {
    // Searched from the top down. With [dialog, menu] and an anchor inside the dialog but not the
    // menu, i = 1 fails and i = 0 matches, so keep is 1 and the menu closes. Without a match keep
    // stays 0 and the whole stack closes.
    const Element* c = anchor != nullptr ? anchor : overlay;
    for (std::size_t i = stack.size(); i-- > 0;) {
      if (is_self_or_ancestor(stack[i], c) || is_self_or_ancestor(stack[i], overlay)) {
        keep = i + 1;
        break;
      }
    }
  }

  while (stack.size() > keep) {
    const std::size_t expected = stack.size() - 1;
    Element* top = stack.back();
    stack.pop_back();
    // Taken before the call, because the handler may delete the overlay it closes.
    const auto top_alive = top->weak_lifetime();
    top->close_overlay();
    if (window_alive.expired()) {
      set_last_error(LastErrorCode::NoWindow);
      return false;
    }
    // The handler must leave the stack exactly as long as the pop did, and a surviving overlay
    // must still belong to this window. Otherwise `keep` no longer describes the stack and the
    // loop stops.
    if (stack.size() != expected || (!top_alive.expired() && top->window != &window)) {
      set_last_error(LastErrorCode::InvalidState);
      return false;
    }
  }

  if (overlay == nullptr || is_overlay_open(window, overlay)) {
    clear_animating_if_empty(window);
    return true;
  }
  // The handlers above may have deleted the overlay or moved it elsewhere, so its lifetime is
  // tested before its window is read.
  if (!overlay_alive.expired() && overlay->window == &window) {
    stack.push_back(overlay);
    return true;
  }
  set_last_error(LastErrorCode::NoElement);
  return false;
}

void close_overlays_above(Window& window, Element* overlay) {
  auto& stack = window.overlays;
  if (!is_overlay_open(window, overlay)) return;
  const auto window_alive = window.weak_lifetime();
  // The stack is read afresh on each turn, so a handler that closes further overlays itself does
  // no harm here.
  while (!stack.empty() && stack.back() != overlay) {
    Element* top = stack.back();
    stack.pop_back();
    if (top->window == &window) top->close_overlay();
    if (window_alive.expired()) return;
  }
  // Looked up again, since a handler may have taken this entry off already.
  const auto at = std::find(stack.begin(), stack.end(), overlay);
  if (at != stack.end()) stack.erase(at);
  clear_animating_if_empty(window);
}

bool dismiss_top_overlay(Window& window, bool& consumed) {
  auto& stack = window.overlays;
  consumed = false;
  const auto window_alive = window.weak_lifetime();
  const HWND handle = window.handle;
  if (!stack.empty()) {
    Element* top = stack.back();
    // Asked before the dismissal, after which the overlay may no longer exist.
    consumed = top->consumes_outside_click();
    stack.pop_back();
    top->dismiss_overlay();
    if (!window_alive.expired()) clear_animating_if_empty(window);
  }
  // A live object is not enough: its handle must still be registered to it, as a destroyed window
  // can wait on the retired list.
  return !window_alive.expired() && handle != nullptr && lookup_window(handle) == &window;
}

Element* overlay_hit(Window& window, int x, int y) {
  for (std::size_t i = window.overlays.size(); i-- > 0;) {
    if (Element* hit = window.overlays[i]->overlay_hit_test(x, y)) return hit;
  }
  return nullptr;
}

Rect client_rect(HWND handle) {
  RECT rc{};
  if (handle == nullptr || !GetClientRect(handle, &rc)) return Rect{};
  return Rect{0, 0, std::max<LONG>(rc.right, 0), std::max<LONG>(rc.bottom, 0)};
}

Rect tooltip_rect(Window& window, ITextMeasurer& measurer, const Theme& theme) {
  Element* target = window.tooltip_target;
  if (target == nullptr || target->tooltip.empty()) return Rect{};
  const float s = window.dpi_scale > 0.0f ? window.dpi_scale : 1.0f;
  float text_w = 0.0f, text_h = 0.0f;
  measurer.measure_text(target->tooltip, theme.font_size, theme.font_family, 1000000.0f, &text_w, &text_h);
  const int pad_x = static_cast<int>(10.0f * s);
  const int pad_y = static_cast<int>(6.0f * s);
  // At scale 1.5 a text of 100.4 by 20.2 gives 100 + 2 * 15 + 6 = 136 wide and 20 + 2 * 9 = 38
  // high. The extra 4 scaled pixels also take up the fraction of the text width cut off by the
  // cast.
  const int width = static_cast<int>(text_w) + 2 * pad_x + static_cast<int>(4.0f * s);
  const int height = static_cast<int>(text_h + 0.5f) + 2 * pad_y;
  const Rect bounds = client_rect(window.handle);
  const int gap = static_cast<int>(6.0f * s);
  const int margin = static_cast<int>(4.0f * s);
  PopupPlacement p;
  Rect webviews;
  const auto collect = service_hooks().collect_webview_rect;
  if (collect && window.root && collect(*window.root, &webviews)) {
    p = place_popup_avoiding(target->bounds, width, height, bounds, gap, margin, PopupAlignCenter, webviews);
  } else {
    p = place_popup(target->bounds, width, height, bounds, gap, margin, PopupAlignCenter);
  }
  return Rect{p.x, p.y, p.width, p.height};
}

void set_tooltip_target(Window& window, Element* target) {
  if (target != nullptr && target->tooltip.empty()) target = nullptr;
  if (window.tooltip_target == target) return;
  std::unique_ptr<ITextMeasurer> measurer;
  if (window_hooks().make_measurer != nullptr) measurer = window_hooks().make_measurer(window);
  // Reads the window's target at the time of the call, so the same lambda serves the old and the
  // new tooltip. It dereferences the old target, which must therefore be replaced before that
  // element is freed.
  const auto invalidate_tooltip = [&] {
    if (window.tooltip_target == nullptr) return;
    if (!measurer) {
      window.invalidate();  // where the tooltip lies cannot be measured
      return;
    }
    const Rect area = tooltip_rect(window, *measurer, window.theme);
    if (area.w > 0 && area.h > 0) window.invalidate_rect(area);
  };
  invalidate_tooltip();
  window.tooltip_target = target;
  invalidate_tooltip();
}

}  // namespace mui
