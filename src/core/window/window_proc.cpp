/*
 * Turns the Win32 messages of a window into calls on its elements. window_proc opens a dispatch
 * scope and catches exceptions, and window_proc_impl looks the window up by its handle and passes
 * each message to a small handler or a routing function. Pointer routes find their target through
 * element_at and share the window's pressed, hovered and focused elements. Element and script
 * handlers may remove an element or destroy the window while they run, so routes take a weak
 * lifetime token before a call and check it before going on. install_window_procedure puts the
 * procedure and the timer functions into the window hooks.
 */
#include "src/core/window/window_proc.h"

#include <windowsx.h>
#include <imm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>

#include "src/core/base/scope_exit.h"
#include "src/core/layout/units.h"
#include "src/core/log/log.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/window/messages.h"
#include "src/core/window/overlays.h"
#include "src/core/window/registry.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

// The lParam with which UI Automation asks for a window's root provider in WM_GETOBJECT; other
// object ids go to the system's default handling.
constexpr LPARAM kUiaRootObjectId = -25;
// Bounds the work of one message, so that a flood of media events cannot keep the thread from
// input and painting.
constexpr int kMaxMediaEventsPerMessage = 64;

// A scale of zero, below zero, infinite or NaN counts as 1.0 (NaN fails the comparison with zero),
// so callers can multiply by the result and cast it to int.
float usable_scale(const Window& window) {
  return window.dpi_scale > 0.0f && std::isfinite(window.dpi_scale) ? window.dpi_scale : 1.0f;
}

// While busy, only the band of the title bar (top of the client area down to
// its height) takes pointer input; a window without a title bar has none.
bool pointer_input_allowed(const Window& window, int y) {
  if (!window.busy) return true;
  if (!window.has_title_bar) return false;
  // The stored height is unscaled while y is in pixels: a height of 32 at scale 1.5 gives a band
  // of 48, so y from 0 to 47 passes and 48 does not.
  const int band = static_cast<int>(static_cast<float>(window.title_bar_height) * usable_scale(window));
  return y >= 0 && y < band;
}

// Hit tests and wheel input need current bounds. While update_depth is above zero the layout stays
// pending, and callers work with the bounds of the last one.
void run_pending_layout(Window& window) {
  if (window.layout_pending && window.update_depth == 0) window.relayout();
}

void invalidate_area(Window& window, const Rect& rect) {
  // An empty rectangle would repaint everything; nothing moved there.
  if (rect.w > 0 && rect.h > 0) window.invalidate_rect(rect);
}

bool alive(const std::weak_ptr<Window::LifetimeState>& token) { return !token.expired(); }

// Presses `element` (routed through the overlays): it takes the release, and
// focus when it asks for it on press.
void press_overlay_element(Window& window, Element* element, int x, int y, MouseButton button) {
  // Recorded before the handler runs, so that a release arriving while it is still running finds
  // the element that took the press.
  window.pressed = element;
  element->pressed = true;
  const auto token = element->weak_lifetime();
  element->on_mouse_down(x, y, button);
  if (!token.expired() && element->focus_on_press(x, y)) {
    window.focus_visible = false;
    set_focus(window, element);
  }
  window.invalidate();
  // Only the address is compared, since the element itself is gone. If the handler made another
  // element the pressed one, that press stays.
  if (token.expired() && window.pressed == element) window.pressed = nullptr;
}

// ---- input method ----------------------------------------------------------------

std::mutex g_message_font_lock;
// This flag and the font below are read and written only under g_message_font_lock.
bool g_message_font_valid = false;
LOGFONTW g_message_font{};

// Only marks the cached font as stale; the next message_font call asks the system again.
void forget_message_font() {
  std::lock_guard<std::mutex> hold(g_message_font_lock);
  g_message_font_valid = false;
}

// Returns a copy made under the lock, so the caller can change height and weight without touching
// the cached font.
LOGFONTW message_font() {
  std::lock_guard<std::mutex> hold(g_message_font_lock);
  if (!g_message_font_valid) {
    NONCLIENTMETRICSW metrics{};
    // The system reads the structure's version from cbSize and refuses the call when it is not
    // set.
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      g_message_font = metrics.lfMessageFont;
    } else {
      // Cleared first so the name stays terminated: wcsncpy writes at most LF_FACESIZE - 1
      // characters and leaves the last one zero.
      g_message_font = LOGFONTW{};
      wcsncpy(g_message_font.lfFaceName, L"Segoe UI", LF_FACESIZE - 1);
    }
    // Set after a failed query too, so the fallback font is kept until the metrics change instead
    // of asking again for each composition.
    g_message_font_valid = true;
  }
  return g_message_font;
}

// Puts the composition text at the caret and the candidate list under it, in client coordinates.
// The caller checks first that ime_caret_x is not negative, as -1 means that no caret position is
// known.
void place_composition_window(Window& window) {
  HIMC context = ImmGetContext(window.handle);
  if (context == nullptr) return;
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = POINT{window.ime_caret_x, window.ime_caret_y};
  ImmSetCompositionWindow(context, &composition);
  LOGFONTW font = message_font();
  // A negative lfHeight asks for a character height rather than a cell height. A font height of 20
  // gives -20; with a font height of 0 and a caret height of 24 the result is -24.
  font.lfHeight = -(window.ime_font_height >= 1 ? window.ime_font_height : window.ime_caret_height);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  ImmSetCompositionFontW(context, &font);
  CANDIDATEFORM candidate{};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_CANDIDATEPOS;
  // The list starts at the caret's lower edge, so it does not cover the text being composed: a
  // caret at y 100 with height 20 puts it at y 120.
  candidate.ptCurrentPos = POINT{window.ime_caret_x, window.ime_caret_y + window.ime_caret_height};
  ImmSetCandidateWindow(context, &candidate);
  // A context from ImmGetContext has to be given back; the early return above had none to release.
  ImmReleaseContext(window.handle, context);
}

// WM_IME_STARTCOMPOSITION and WM_IME_SETCONTEXT are left out because window_proc_impl has cases of
// their own for them, leading to the same handler.
bool is_ime_message(UINT message) {
  switch (message) {
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_NOTIFY:
    case WM_IME_CHAR:
    case WM_IME_REQUEST:
    case WM_IME_KEYDOWN:
    case WM_IME_KEYUP:
      return true;
    default:
      return false;
  }
}

// ---- cursors ----------------------------------------------------------------------------

LPCWSTR cursor_resource(CursorKind kind) {
  switch (kind) {
    case CursorKind::SizeNwse: return IDC_SIZENWSE;
    case CursorKind::SizeNesw: return IDC_SIZENESW;
    case CursorKind::SizeWe: return IDC_SIZEWE;
    case CursorKind::SizeNs: return IDC_SIZENS;
    case CursorKind::SizeAll: return IDC_SIZEALL;
    case CursorKind::Hand: return IDC_HAND;
    case CursorKind::IBeam: return IDC_IBEAM;
    // Taken by kinds without a case of their own. on_set_cursor leaves CursorKind::Default to the
    // system before it gets here.
    default: return IDC_ARROW;
  }
}

// ---- messages ---------------------------------------------------------------------------

void fill_min_max_info(HWND handle, MINMAXINFO* info) {
  // Works from the handle alone, since the system also asks during creation, before the window is
  // registered. If a query fails, the system's own values stay in place.
  HMONITOR monitor = MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (info == nullptr || monitor == nullptr || !GetMonitorInfoW(monitor, &mi)) return;
  const LONG work_w = mi.rcWork.right - mi.rcWork.left;
  const LONG work_h = mi.rcWork.bottom - mi.rcWork.top;
  // The position is relative to the monitor, not to the desktop: with rcMonitor.left 1920 and
  // rcWork.left 1980 the x is 60. This keeps a maximised window, which has no system frame, off
  // the taskbar.
  info->ptMaxPosition = POINT{mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top};
  info->ptMaxSize = POINT{work_w, work_h};
  // The same limit applies to sizing by hand, so the window cannot be dragged larger than the work
  // area.
  info->ptMaxTrackSize = POINT{work_w, work_h};
}

// Either hook may be unset. Callers that have no window record pass a serial of 0.
void drop_window_services(HWND handle, uint64_t serial) {
  const ServiceHooks& hooks = service_hooks();
  if (hooks.drop_media_events) hooks.drop_media_events(handle, serial);
  if (hooks.cancel_window_tasks) hooks.cancel_window_tasks(handle);
}

void drain_media_events(HWND handle, Window* window) {
  const ServiceHooks& hooks = service_hooks();
  const uint64_t serial = window != nullptr ? window->serial() : 0;
  // Without a registered window nobody can receive the events, so they are dropped instead of
  // waiting for a later window.
  if (window == nullptr || serial == 0) {
    if (hooks.drop_media_events) hooks.drop_media_events(handle, 0);
    return;
  }
  if (!hooks.pop_media_event) return;
  if (hooks.begin_media_drain) hooks.begin_media_drain(handle, serial);
  // The drain ends (posting again for what is left) however it ends, even
  // when an element's handler throws: the bucket's posted flag is down.
  ScopeExit end_drain([&] {
    if (hooks.end_media_drain) hooks.end_media_drain(handle, serial);
  });
  // Takes at most kMaxMediaEventsPerMessage events; what is left is handed to end_media_drain when
  // the scope ends.
  for (int taken = 0; taken < kMaxMediaEventsPerMessage; ++taken) {
    MediaEvent event;
    if (!hooks.pop_media_event(handle, serial, &event)) break;
    // An earlier event's handler may have destroyed the window, so the pointer is only compared
    // with the registry here and not read until it is known to match.
    if (lookup_window(handle) != window) {
      // The drain belonged to a window that is gone, so it is not ended in its name; the remaining
      // events are dropped.
      end_drain.dismiss();
      if (hooks.drop_media_events) hooks.drop_media_events(handle, 0);
      return;
    }
    // Window handles, and even addresses, can be used again. The serial tells an event for this
    // window from one for a predecessor.
    if (event.window_serial != window->serial()) continue;
    Element* element = window->element_by_id(event.element_id);
    if (element == nullptr) {
      set_last_error(LastErrorCode::NoElement);
      continue;
    }
    set_last_error(LastErrorCode::Success);
    // The id may by now belong to another element; the serials then differ and the event is
    // skipped.
    if (element->lifetime_serial() == event.element_serial) {
      element->on_media_event(event.kind, event.session, event.a, event.b);
    }
  }
}

void on_close_request(Window& window) {
  // A second close that arrives while the callbacks below are running, for example from a message
  // box they show, is ignored.
  if (window.closing) return;
  window.closing = 1;
  const HWND handle = window.handle;
  const auto token = window.weak_lifetime();
  // A close kept (or a callback that throws) lowers the flag again, or the
  // window could never be closed after.
  ScopeExit reopen([&] {
    if (alive(token)) window.closing = 0;
  });
  if (window.on_before_close) {
    // Called through a copy, as the callback may replace the slot while it runs.
    auto ask = window.on_before_close;
    const int answer = ask(handle, 0);
    // An answer of 0 keeps the window open, and the scope guard lowers the closing flag again.
    if (!alive(token) || answer == 0) return;
  }
  if (window.on_close) {
    auto tell = window.on_close;
    tell(handle);
    if (!alive(token)) return;
  }
  // Nothing can refuse the close from here on, so the closing flag stays up until the window is
  // gone.
  reopen.dismiss();
  window.end_modal(true);
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY through this same procedure before it returns,
  // so the window must not be used after it. The handle is a copy taken at the start.
  DestroyWindow(handle);
}

void on_final_teardown(HWND handle, Window* window) {
  // The system window had no record, for instance when it is torn down before being registered.
  // What is tied to the handle is still cleaned up.
  if (window == nullptr) {
    drop_window_services(handle, 0);
    unregister_window(handle);
    post_last_window_check();
    return;
  }
  // Services and timers are released first, while the serial and the window's state can still be
  // read; finish_teardown comes last and the window is not touched after it.
  drop_window_services(handle, window->serial());
  release_window_timers(*window);
  window->finish_teardown();
}

void on_size(Window& window, WPARAM kind, LPARAM size) {
  // Set before the early return, so a minimised window does not count as maximised either.
  window.maximized = kind == SIZE_MAXIMIZED ? 1 : 0;
  // A minimised window has no useful client size; surfaces and layout keep the last one.
  if (kind == SIZE_MINIMIZED) return;
  const HWND handle = window.handle;
  // Surfaces come first, then the layout, then the callback, so the callback sees elements already
  // placed for the new size.
  if (window_hooks().resize_surfaces) window_hooks().resize_surfaces(window);
  window.relayout();
  if (window.on_resize) {
    const auto token = window.weak_lifetime();
    const float s = usable_scale(window);
    auto tell = window.on_resize;
    tell(handle, to_logical(LOWORD(size), s), to_logical(HIWORD(size), s));
    if (!alive(token)) return;
  }
  // Read again instead of taken from the message, because the callback may have resized the
  // window. Drawing at once, without waiting for WM_PAINT, keeps the content in step while an edge
  // is dragged.
  const RECT client = window.client_rect();
  if (client.right > client.left && client.bottom > client.top && window_hooks().render_frame) {
    window_hooks().render_frame(window, &client);
  }
}

LRESULT on_set_cursor(Window& window, HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  // Outside the client area the system picks the cursor, which gives the sizing arrows at the
  // edges.
  if (LOWORD(lparam) == HTCLIENT) {
    POINT p{};
    // WM_SETCURSOR carries no position, so the pointer is asked for and turned into client
    // coordinates.
    if (GetCursorPos(&p) && ScreenToClient(handle, &p)) {
      if (Element* element = element_at(window, p.x, p.y)) {
        const CursorKind kind = element->cursor_at(p.x, p.y);
        if (kind != CursorKind::Default) {
          SetCursor(LoadCursorW(nullptr, cursor_resource(kind)));
          // TRUE ends the processing; going on to DefWindowProcW would set the class cursor over
          // this one.
          return TRUE;
        }
      }
    }
  }
  return DefWindowProcW(handle, message, wparam, lparam);
}

void on_capture_lost(Window& window) {
  Element* element = window.pressed;
  // An ordinary release clears the pressed element before it gives up the capture, so it ends
  // here. The rest runs when the capture goes while a press is still open.
  if (element == nullptr) return;
  // Cleared before the handler is called, so a nested loss of capture cannot deliver the release
  // twice.
  window.pressed = nullptr;
  const Rect area = element->bounds;
  const auto token = element->weak_lifetime();
  // The position (-1, -1) lies outside the client area, which lets the element tell this from a
  // release over itself.
  element->on_mouse_up(-1, -1, MouseButton::Left);
  if (window.resolve_element(element, token) != nullptr) element->pressed = false;
  window.pressed_ticks = false;
  invalidate_area(window, area);
}

void on_mouse_leave(Window& window) {
  // The system ends its tracking when it sends WM_MOUSELEAVE; with the flag down, the next mouse
  // move asks for it again.
  window.tracking_leave = false;
  window.last_mouse_x = -1;
  window.last_mouse_y = -1;
  set_tooltip_target(window, nullptr);
  Element* element = window.hovered;
  if (element == nullptr) return;
  // The hover, the area and the animation entry are dealt with before the handler, after which the
  // element may no longer exist.
  window.hovered = nullptr;
  const Rect area = element->bounds;
  add_animating_element(window, element);
  element->on_mouse_leave();
  invalidate_area(window, area);
}

void on_wheel(Window& window, WPARAM wparam) {
  if (window.busy) return;
  run_pending_layout(window);
  // The high word is signed: one notch towards the user arrives as 0xFF88 and has to become -120,
  // not 65416.
  const int raw = static_cast<short>(HIWORD(wparam));
  int delta = static_cast<int>(static_cast<float>(raw) * usable_scale(window));
  // Small steps of fine wheels would be lost in the cast: a raw 1 at scale 0.5 gives 0 and is
  // raised to 1, a raw -1 to -1.
  if (delta == 0 && raw != 0) delta = raw > 0 ? 1 : -1;
  // Goes to the hovered element, not to a hit test, since WM_MOUSEWHEEL reports its position in
  // screen coordinates.
  if (window.hovered != nullptr) window.hovered->on_mouse_wheel(delta);
}

void on_char(Window& window, WPARAM wparam) {
  if (window.busy) return;
  if (!window.overlays.empty()) {
    Element* top = window.overlays.back();
    // An overlay that captures the keyboard without having the focus swallows characters, so
    // typing does not reach the element behind it.
    if (top != window.focused && top->captures_keyboard()) return;
  }
  // One UTF-16 unit per message; a character outside the basic plane arrives as two calls.
  if (window.focused != nullptr) window.focused->on_char(static_cast<wchar_t>(wparam));
}

void on_double_click(Window& window, int x, int y) {
  if (!pointer_input_allowed(window, y)) return;
  const auto token = window.weak_lifetime();
  // The system sends a double click in place of the second button press, so it is first routed as
  // a press; otherwise every other quick click would be missed.
  route_mouse_down(window, x, y, MouseButton::Left);
  // With an overlay open, perhaps opened by this very press, the element behind it gets no double
  // click.
  if (!alive(token) || !window.overlays.empty()) return;
  // Looked up again, as the press handler may have changed the tree.
  if (Element* element = element_at(window, x, y)) element->on_double_click(x, y, MouseButton::Left);
}

LRESULT handle_ime_message(Window& window, HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_IME_STARTCOMPOSITION) {
    if (window.ime_suppressed) {
      // Forced, because update_ime otherwise returns at once when suppression is already on. The
      // message is then swallowed, so no composition window opens.
      update_ime(window, true);
      return 0;
    }
    if (window.ime_caret_x >= 0) place_composition_window(window);
    return DefWindowProcW(handle, message, wparam, lparam);
  }
  if (message == WM_IME_SETCONTEXT) {
    if (!window.ime_suppressed) return DefWindowProcW(handle, message, wparam, lparam);
    // An lParam of 0 clears the flags that ask for the input method's windows, so the system
    // handles the activation without showing them.
    const LRESULT result = DefWindowProcW(handle, message, wparam, 0);
    update_ime(window, true);
    return result;
  }
  if (!window.ime_suppressed) return DefWindowProcW(handle, message, wparam, lparam);
  update_ime(window, true);
  return 0;
}

LRESULT handle_private_message(HWND handle, Window* window, UINT message, WPARAM wparam, LPARAM lparam) {
  const ServiceHooks& hooks = service_hooks();
  switch (message) {
    case WM_KIV_IMAGES_READY:
      if (window != nullptr) {
        // Elements sized by their images can only be placed once those are loaded, so a layout
        // goes before the repaint.
        window->relayout();
        InvalidateRect(handle, nullptr, FALSE);
      }
      return 0;
    case WM_KIV_ASYNC_PROGRESS:
      if (hooks.deliver_task_progress) hooks.deliver_task_progress(static_cast<int>(wparam));
      return 0;
    case WM_KIV_ASYNC_DONE:
      if (hooks.deliver_task_done) hooks.deliver_task_done(static_cast<int>(wparam));
      return 0;
    case WM_KIV_UIA_CALL:
      // The result goes back to the sender of the message; without the hook it is 0.
      return hooks.run_uia_call ? hooks.run_uia_call(window, lparam) : 0;
    case WM_KIV_DATAVIEW_RANGE:
      if (window != nullptr) {
        // wParam carries an element id, not a pointer: if the element has gone since the message
        // was posted, the lookup finds nothing and the request lapses.
        if (Element* element = window->element_by_id(static_cast<int>(wparam))) element->on_posted_request();
      }
      return 0;
    case WM_KIV_MEDIA_EVENTS:
      drain_media_events(handle, window);
      return 0;
    case WM_KIV_HOTKEY:
      if (window != nullptr) dispatch_hotkey(*window, static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;
    case WM_KIV_DEFERRED_EVENTS:
      if (window != nullptr) run_deferred(*window);
      return 0;
    default:
      return DefWindowProcW(handle, message, wparam, lparam);
  }
}

// The frame of a window shown a moment ago, on screen again: a pending paint
// will present one anyway; otherwise the last frame is presented as it
// stands, or, where there is none that still shows the window, drawn anew.
void present_shown_frame(Window& w) {
  if (!IsWindowVisible(w.handle) || GetUpdateRect(w.handle, nullptr, FALSE)) return;
  if (window_hooks().present_last_frame == nullptr || !window_hooks().present_last_frame(w)) w.invalidate();
}

LRESULT window_proc_impl(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* window = lookup_window(handle);
  // WM_KIV_DEFERRED_EVENTS is the upper end of the private range. A new private message needs a
  // number no higher than that, or the range test has to move with it. The window may be null
  // here.
  if (message >= WM_APP && message <= WM_KIV_DEFERRED_EVENTS) {
    return handle_private_message(handle, window, message, wparam, lparam);
  }

  // Messages that behave the same with or without a window record (several
  // arrive while the system creates the window, before it is registered).
  switch (message) {
    case WM_ERASEBKGND:
      // Claims that the background is already erased, which avoids a flash before the frame is
      // drawn.
      return 1;
    case WM_NCCALCSIZE:
      if (wparam) return 0;  // the whole window is client area
      return DefWindowProcW(handle, message, wparam, lparam);
    case WM_NCACTIVATE:
      return DefWindowProcW(handle, message, wparam, -1);  // the system draws no frame
    case WM_GETMINMAXINFO:
      fill_min_max_info(handle, reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_NCDESTROY:
      on_final_teardown(handle, window);
      return 0;
    case WM_SETTINGCHANGE:
      // Comes before the window check because the cached font is shared by all windows.
      if (wparam == SPI_SETNONCLIENTMETRICS) forget_message_font();
      if (window != nullptr) {
        // lParam may name the changed area as a string, or be null, hence the test before the
        // comparison.
        const auto* area = reinterpret_cast<const wchar_t*>(lparam);
        if ((area != nullptr && std::wcscmp(area, L"ImmersiveColorSet") == 0) || wparam == SPI_SETHIGHCONTRAST) {
          window->refresh_theme();
        }
      }
      return 0;
    default:
      break;
  }

  if (window == nullptr) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        // The pair marks the area as painted; without it the system would keep sending WM_PAINT.
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
      }
      case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
      case WM_NCHITTEST:
        return HTCLIENT;
      case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
      // These need window state, so without a record they are answered with 0 and go no further.
      case WM_DESTROY:
      case WM_SIZE:
      case WM_KEYDOWN:
      case WM_CHAR:
      case WM_TIMER:
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MOUSEWHEEL:
      case WM_CAPTURECHANGED:
      case WM_MOUSELEAVE:
      case WM_DPICHANGED:
      case WM_THEMECHANGED:
        return 0;
      default:
        return DefWindowProcW(handle, message, wparam, lparam);
    }
  }

  Window& w = *window;
  // Signed extraction matters: with the mouse captured, or on a monitor left of the primary one,
  // coordinates can be negative. They mean something for pointer messages only, and are screen
  // coordinates in WM_NCHITTEST.
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_DESTROY:
      stop_window_timers(w);
      // The swap chain and the drawing objects go now, while the window and
      // its device contexts are still whole: under Wine, releasing them at the
      // final teardown let Direct3D switch its OpenGL context to a drawable
      // that was already going away, which faulted on a loaded machine.
      // Nothing draws between here and the final teardown, which releases
      // them again should a frame have made them anew.
      if (window_hooks().release_graphics != nullptr) window_hooks().release_graphics(w);
      return 0;
    case WM_SIZE:
      on_size(w, wparam, lparam);
      return 0;
    case WM_WINDOWPOSCHANGED:
      // A frame presented while the window is being shown can be lost: where
      // the system maps the window on screen only once the thread next waits
      // for messages (Wine's X11 driver), the pixels go to a window not yet on
      // screen, and nothing asks for them again. So the frame is presented
      // once more when the loop is next idle, by then on screen.
      if (reinterpret_cast<const WINDOWPOS*>(lparam)->flags & SWP_SHOWWINDOW) {
        SetTimer(handle, kShownTimerId, USER_TIMER_MINIMUM, nullptr);
      }
      return DefWindowProcW(handle, message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      w.painted();  // BeginPaint validates: what is invalidated from here on needs a new paint
      BeginPaint(handle, &paint);
      ScopeExit end_paint([&] { EndPaint(handle, &paint); });  // a paint that throws still gives the DC back
      if (window_hooks().render_frame) window_hooks().render_frame(w, &paint.rcPaint);
      return 0;
    }
    case WM_CLOSE:
      on_close_request(w);
      return 0;
    case WM_SETCURSOR:
      return on_set_cursor(w, handle, message, wparam, lparam);
    case WM_GETOBJECT:
      if (lparam == kUiaRootObjectId && service_hooks().answer_get_object) {
        // An answer of 0 means that no provider was returned, and the system's default handling
        // takes over.
        if (const LRESULT answer = service_hooks().answer_get_object(w, wparam, lparam)) return answer;
      }
      return DefWindowProcW(handle, message, wparam, lparam);
    case WM_INPUTLANGCHANGE: {
      // The system handles the change of input language first; the forced update then applies the
      // window's input method state on top of it.
      const LRESULT result = DefWindowProcW(handle, message, wparam, lparam);
      update_ime(w, true);
      return result;
    }
    case WM_NCHITTEST:
      return non_client_hit_test(w, x, y);
    case WM_KEYDOWN: {
      const int key = static_cast<int>(wparam);
      const int modifiers = current_modifier_mask();
      // Hotkeys are asked first, ahead of overlays, Tab and the focused element; a key that
      // matches one goes no further.
      if (!dispatch_hotkey(w, key, modifiers)) route_key_down(w, key, modifiers);
      return 0;
    }
    case WM_CHAR:
      on_char(w, wparam);
      return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_SETCONTEXT:
      return handle_ime_message(w, handle, message, wparam, lparam);
    case WM_TIMER:
      if (wparam == kAnimationTimerId) {
        on_animation_tick(w);
      } else if (wparam == kUserTimerId) {
        run_due_timers(w);
      } else if (wparam == kShownTimerId) {
        // SetTimer repeats until it is killed, and the frame is to be presented only once.
        KillTimer(handle, kShownTimerId);
        present_shown_frame(w);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (!w.tracking_leave) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = handle;
        // The flag goes up only if the request worked, so a failed one is tried again at the next
        // move.
        if (TrackMouseEvent(&track)) w.tracking_leave = true;
      }
      route_mouse_move(w, x, y);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(handle);
      // With the capture the release arrives here even when the pointer has left the window by
      // then.
      SetCapture(handle);
      route_mouse_down(w, x, y, MouseButton::Left);
      return 0;
    case WM_LBUTTONUP:
      route_mouse_up(w, x, y, MouseButton::Left);
      // After the routing, since losing the capture sends WM_CAPTURECHANGED. If the routing
      // refused the release because the window is busy, on_capture_lost ends the open press
      // through that message.
      ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      SetFocus(handle);
      SetCapture(handle);
      on_double_click(w, x, y);
      return 0;
    case WM_RBUTTONDOWN:
      route_mouse_down(w, x, y, MouseButton::Right);
      return 0;
    case WM_RBUTTONUP:
      route_mouse_up(w, x, y, MouseButton::Right);
      return 0;
    case WM_MOUSEWHEEL:
      on_wheel(w, wparam);
      return 0;
    case WM_CAPTURECHANGED:
      on_capture_lost(w);
      return 0;
    case WM_MOUSELEAVE:
      on_mouse_leave(w);
      return 0;
    case WM_DPICHANGED:
      // lParam points to the rectangle that the system suggests for the new DPI. The high and low
      // words of wParam hold the same value.
      w.on_dpi_changed(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_THEMECHANGED:
      w.refresh_theme();
      return 0;
    default:
      if (is_ime_message(message)) return handle_ime_message(w, handle, message, wparam, lparam);
      return DefWindowProcW(handle, message, wparam, lparam);
  }
}

}  // namespace

// The hooks let other window code reach these functions without calling them by name; they have to
// be filled before such code relies on them.
void install_window_procedure() {
  WindowHooks& hooks = window_hooks();
  hooks.window_proc = window_proc;
  hooks.forget_element = forget_timed_element;
  hooks.update_animation_timer = update_animation_timer;
  hooks.release_window_state = release_window_timers;
}

namespace {

}  // namespace

LRESULT CALLBACK window_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages also arrive outside the library's loop: sent by an export the
  // script called (WM_CLOSE, WM_SIZE) or dispatched by a modal loop of the
  // system. Their callbacks are callbacks all the same, so nothing they
  // retire is freed, and no shutdown runs, while this frame is on the stack.
  DispatchScope scope;
  // Exceptions stop here, because they must not unwind through the system code that called the
  // procedure.
  try {
    return window_proc_impl(handle, message, wparam, lparam);
  } catch (const std::bad_alloc&) {
    log_printf(kLogLevelError, L"KIV window procedure ran out of memory (msg=0x%04X)", message);
    OutputDebugStringW(L"[KIV] window procedure caught std::bad_alloc\n");
  } catch (const std::exception& e) {
    log_printf(kLogLevelError, L"KIV window procedure caught exception (msg=0x%04X): %hs", message, e.what());
    OutputDebugStringW(L"[KIV] window procedure caught std::exception\n");
  } catch (...) {
    log_printf(kLogLevelError, L"KIV window procedure caught unknown exception (msg=0x%04X)", message);
    OutputDebugStringW(L"[KIV] window procedure caught unknown exception\n");
  }
  // The system's own handling of a close destroys the window: a close whose
  // callback failed has no consent, and the window stays.
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(handle, message, wparam, lparam);
}

int current_modifier_mask() {
  int mask = 0;
  // GetKeyState gives the key state as of the message being handled, not of this instant, and its
  // high bit means that the key is down. With Shift and Ctrl held, the mask has both bits.
  if (GetKeyState(VK_SHIFT) & 0x8000) mask |= ModifierShift;
  if (GetKeyState(VK_CONTROL) & 0x8000) mask |= ModifierCtrl;
  if (GetKeyState(VK_MENU) & 0x8000) mask |= ModifierAlt;
  return mask;
}

Element* element_at(Window& window, int x, int y) {
  run_pending_layout(window);
  if (!window.root) return nullptr;
  // The overlay opened last lies on top and is asked first. The test comes before the decrement,
  // so the unsigned index stops at 0 instead of wrapping round.
  for (std::size_t i = window.overlays.size(); i-- > 0;) {
    if (Element* hit = window.overlays[i]->overlay_hit_test(x, y)) return hit;
  }
  // A button of the title bar wins over tree elements at the same point; the rest of the bar is
  // left to the ordinary hit test.
  if (window.title_bar != nullptr && service_hooks().title_bar_button_at &&
      service_hooks().title_bar_button_at(*window.title_bar, x, y) != 0) {
    return window.title_bar;
  }
  return window.root->hit_test(x, y);
}

void route_mouse_move(Window& window, int x, int y) {
  // While busy, moves below the title bar are dropped before anything is recorded, so hover and
  // last position stay as they were.
  if (!pointer_input_allowed(window, y)) return;
  window.last_mouse_x = x;
  window.last_mouse_y = y;
  if (window.pressed != nullptr) {
    // No hover changes while a button is held: the pressed element follows the pointer.
    window.pressed->on_mouse_move(x, y);
    return;
  }
  const auto window_token = window.weak_lifetime();
  Element* under = element_at(window, x, y);
  if (under != window.hovered) {
    Element* old = window.hovered;
    Rect old_area;
    if (old != nullptr) {
      old_area = old->bounds;
      // Entered before the leave handler runs, as the handler may remove the element.
      add_animating_element(window, old);
      old->on_mouse_leave();
      if (!alive(window_token)) return;
      under = element_at(window, x, y);  // the leave handler may have changed the tree
    }
    // Nothing counts as hovered while the enter handler runs; the element takes the place only if
    // it is still there afterwards.
    window.hovered = nullptr;
    if (under != nullptr) {
      const auto token = under->weak_lifetime();
      under->on_mouse_enter();
      if (!alive(window_token)) return;
      if (window.resolve_element(under, token) != nullptr) {
        window.hovered = under;
        add_animating_element(window, under);
      }
    }
    Element* now = window.hovered;
    set_tooltip_target(window, now);
    invalidate_area(window, old_area);
    if (now != nullptr) invalidate_area(window, now->bounds);
  }
  // Covers both an unchanged hover and a new one. An element removed by its own enter handler
  // never became the hovered one, so the comparison keeps it from being called.
  if (under != nullptr && under == window.hovered) under->on_mouse_move(x, y);
}

void route_mouse_down(Window& window, int x, int y, MouseButton button) {
  if (!pointer_input_allowed(window, y)) return;
  const auto window_token = window.weak_lifetime();

  if (button == MouseButton::Right) {
    Element* target = element_at(window, x, y);
    // A right press outside the top overlay dismisses it first. If the dismissal does not consume
    // the press, the target is looked up afresh, since the first lookup may have found something
    // that is now gone.
    if (!window.overlays.empty() && window.overlays.back()->overlay_hit_test(x, y) == nullptr) {
      bool consumed = false;
      if (!dismiss_top_overlay(window, consumed)) return;
      window.invalidate();
      if (consumed) return;
      target = window.overlays.empty() ? window.root->hit_test(x, y) : overlay_hit(window, x, y);
    }
    // Climbs from the target to the nearest ancestor with a context menu; menus further up are not
    // considered.
    for (Element* owner = target; owner != nullptr; owner = owner->parent) {
      if (owner->context_menu == nullptr) continue;
      const auto owner_token = owner->weak_lifetime();
      owner->prepare_context_menu(x, y);
      if (!alive(window_token) || owner_token.expired()) return;
      // Read again after prepare_context_menu, which may have replaced or removed the menu.
      Element* menu = owner->context_menu;
      if (menu != nullptr && open_overlay(window, menu, owner)) {
        menu->show_at(x, y);
        window.invalidate();
      }
      return;
    }
    return;
  }

  if (!window.overlays.empty()) {
    // Only the top overlay is asked at first. A press outside dismisses it; unless that consumes
    // the press, it goes on to the overlays that remain, is dropped if it misses those, and
    // reaches the tree only when none are left.
    Element* hit = window.overlays.back()->overlay_hit_test(x, y);
    if (hit == nullptr) {
      bool consumed = false;
      if (!dismiss_top_overlay(window, consumed)) return;
      window.invalidate();
      if (consumed) return;
      if (!window.overlays.empty()) {
        hit = overlay_hit(window, x, y);
        if (hit == nullptr) return;
      }
    }
    if (hit != nullptr) {
      press_overlay_element(window, hit, x, y, button);
      return;
    }
  }

  Element* element = element_at(window, x, y);
  if (element == nullptr) return;
  // Area and press_scale are copied before the handler, as the element may not outlive it.
  const Rect area = element->bounds;
  const bool shrinks = element->press_scale;
  window.pressed = element;
  element->pressed = true;
  const auto token = element->weak_lifetime();
  element->on_mouse_down(x, y, button);
  if (window.resolve_element(element, token) != nullptr) {
    if (element->focus_on_press(x, y)) {
      window.focus_visible = false;
      set_focus(window, element);
    }
    if (shrinks) add_animating_element(window, element);
    invalidate_area(window, area);
  } else if (window.pressed == element) {
    window.pressed = nullptr;
  }
}

void route_mouse_up(Window& window, int x, int y, MouseButton button) {
  if (!pointer_input_allowed(window, y)) return;
  Element* element = window.pressed;
  if (element == nullptr) return;  // a release goes only to the element that took the press
  const Rect area = element->bounds;
  const bool shrinks = element->press_scale;
  const auto token = element->weak_lifetime();
  // The press ends even when the release's handler (a click callback) throws:
  // the element would otherwise look pressed and keep the window's press.
  ScopeExit release_on_throw([&] {
    if (window.resolve_element(element, token) != nullptr) element->pressed = false;
    if (window.pressed == element) window.pressed = nullptr;
  });
  element->on_mouse_up(x, y, button);
  release_on_throw.dismiss();
  // Asked after the handler: a click callback may have removed the element, whose fields are then
  // left alone while its old area is still repainted.
  const bool registered = window.resolve_element(element, token) != nullptr;
  if (registered) element->pressed = false;
  if (window.pressed == element) window.pressed = nullptr;
  if (shrinks && registered) add_animating_element(window, element);
  invalidate_area(window, area);
}

void route_key_down(Window& window, int key, int modifiers) {
  if (window.busy) return;
  if (!window.overlays.empty()) {
    Element* top = window.overlays.back();
    if (top != window.focused && top->captures_keyboard()) {
      // An overlay that captures the keyboard gets the key even without the focus, and neither Tab
      // nor the focused element sees it.
      top->on_key_down(key, modifiers);
      return;
    }
  }
  // Tab is used up only if the focus really moved; otherwise it goes on to the focused element as
  // an ordinary key.
  if (key == VK_TAB && move_focus(window, (modifiers & ModifierShift) != 0)) return;
  Element* element = window.focused;
  if (element == nullptr) return;
  const auto token = element->weak_lifetime();
  element->on_key_down(key, modifiers);
  // The script callback follows the element's own handling, and only if that left the element in
  // place and still focused.
  if (window.resolve_element(element, token) != nullptr && window.focused == element && element->on_key) {
    auto call = element->on_key;  // the script may replace the slot while it runs
    call(element->id, key, modifiers);
  }
}

void collect_focusable(Element* element, std::vector<Element*>& out) {
  // An element that is not shown hides its whole subtree, so none of its children can be reached
  // with Tab.
  if (element == nullptr || !element->visible || element->hidden_by_container) return;
  // A parent goes in before its children and siblings keep their order, which makes this list the
  // Tab order.
  if (element->can_focus()) out.push_back(element);
  for (const auto& child : element->children) collect_focusable(child.get(), out);
}

bool move_focus(Window& window, bool backwards) {
  std::vector<Element*> order;
  collect_focusable(window.root.get(), order);
  if (order.empty()) return false;
  const std::size_t n = order.size();
  const auto at = std::find(order.begin(), order.end(), window.focused);
  // Used when the focused element is not in the list, or there is none: forwards starts at the
  // first entry, backwards at the last.
  std::size_t index = backwards ? n - 1 : 0;
  if (at != order.end()) {
    const std::size_t i = static_cast<std::size_t>(at - order.begin());
    // Wraps at both ends. With 4 entries, going back from 0 gives (0 + 3) % 4 = 3, and going on
    // from 3 gives 0. Adding n first keeps the unsigned sum from dropping below zero.
    index = backwards ? (i + n - 1) % n : (i + 1) % n;
  }
  Element* target = order[index];
  if (target == window.focused) return false;  // the only focusable element keeps the key

  // Focus moved by the keyboard is shown; the press routes set this to false.
  window.focus_visible = true;
  const auto token = target->weak_lifetime();
  set_focus(window, target);
  if (window.resolve_element(target, token) != nullptr && window.focused == target) {
    // Bring it into view in the nearest scrolling ancestor.
    for (Element* ancestor = target->parent; ancestor != nullptr; ancestor = ancestor->parent) {
      if (!ancestor->scrollable) continue;
      const Rect content = ancestor->content_rect();
      // Keeps a margin of 8 units, 12 pixels at scale 1.5, between the target and the edge of the
      // visible content.
      const int64_t m = static_cast<int64_t>(8.0f * usable_scale(window));
      const int64_t top = target->bounds.y;
      // Added in 64 bits, so a large position plus height cannot overflow.
      const int64_t bottom = int64_t{target->bounds.y} + target->bounds.h;
      const int64_t content_top = content.y;
      const int64_t content_bottom = int64_t{content.y} + content.h;
      int64_t offset = ancestor->scroll_offset;
      if (top < content_top + m) {
        // Scrolls back by just what is missing: top 90 with content from 100 and a margin of 8
        // changes the offset by 90 - 108 = -18.
        offset += top - (content_top + m);
      } else if (bottom > content_bottom - m) {
        // The same at the lower edge: bottom 520 with content to 500 and a margin of 8 adds 28.
        offset += bottom + m - content_bottom;
      }
      offset = std::max<int64_t>(offset, 0);
      if (offset != ancestor->scroll_offset) {
        ancestor->scroll_offset = saturate_int(offset);
        window.relayout();
      }
      // Only the nearest scrolling ancestor is adjusted.
      break;
    }
  }
  window.invalidate();
  return true;
}

void set_focus(Window& window, Element* element) {
  if (element == window.focused) return;
  // Numbers this change so that a nested one can be noticed. If the count is 5 here and the blur
  // handler sets the focus itself, it becomes 6, and this outer call gives up in favour of the
  // later one.
  const uint64_t change = ++window.focus_change_count;
  const auto window_token = window.weak_lifetime();
  std::weak_ptr<Element::LifetimeState> token;
  if (element != nullptr) token = element->weak_lifetime();

  Element* old = window.focused;
  const int lost_id = old != nullptr ? old->id : 0;
  Rect old_area;
  if (old != nullptr) {
    old_area = old->bounds;
    old->on_blur();
  }
  if (window.focus_change_count != change || !alive(window_token)) return;  // the blur handler moved focus

  // The blur handler may have removed the new element; the focus is then empty instead of pointing
  // at it.
  window.focused = element != nullptr && !token.expired() ? element : nullptr;
  // The caret position belonged to the old element. It is reset before on_focus, so a position set
  // there is not wiped out.
  window.ime_caret_x = -1;
  update_ime(window, false);
  if (Element* now = window.focused) {
    now->on_focus();
    if (window.focus_change_count != change || !alive(window_token)) return;
    if (token.expired() && window.focused == now) window.focused = nullptr;
  }
  invalidate_area(window, old_area);
  if (window.focused != nullptr) invalidate_area(window, window.focused->bounds);
  // Told only once the focus has settled; changes overtaken by a nested one return before this
  // point.
  if (service_hooks().raise_focus_changed) service_hooks().raise_focus_changed(window, window.focused);
  if (window.focus_observer) {
    auto observer = window.focus_observer;  // the observer may replace or clear the slot while it runs
    // Receives element ids, with 0 standing for no element on either side.
    observer(window.handle, lost_id, window.focused != nullptr ? window.focused->id : 0);
  }
}

void update_ime(Window& window, bool force) {
  const HWND handle = window.handle;
  if (handle == nullptr) return;
  Element* focused = window.focused;
  // When wants_ime() answers true, the system's input context is taken off the window and stays
  // off until the focus goes to an element that answers false, or to none; restore_ime_context is
  // then called.
  if (focused != nullptr && focused->wants_ime()) {
    if (!force && window.ime_suppressed) return;
    window.ime_caret_x = -1;
    window.ime_caret_y = -1;
    window.ime_caret_height = 0;
    if (HIMC context = ImmGetContext(handle)) {
      // Cancels an unfinished composition, so its text does not carry over to another element.
      ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
      // Saved only while not suppressed; later on, the context found here would no longer be the
      // window's original one.
      if (!window.ime_suppressed) window.saved_ime_context = context;
      ImmReleaseContext(handle, context);
    }
    // If the call fails, the older function detaches the context and returns the previous one,
    // which is kept when none has been saved yet.
    if (!ImmAssociateContextEx(handle, nullptr, 0)) {
      HIMC previous = ImmAssociateContext(handle, nullptr);
      if (window.saved_ime_context == nullptr) window.saved_ime_context = previous;
    }
    window.ime_suppressed = true;
    return;
  }
  window.restore_ime_context();
}

LRESULT non_client_hit_test(Window& window, int screen_x, int screen_y) {
  // WM_NCHITTEST gives screen coordinates, while bounds and zones are relative to the client area.
  POINT p{screen_x, screen_y};
  ScreenToClient(window.handle, &p);
  const int x = p.x;
  const int y = p.y;
  const RECT client = window.client_rect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const int b = to_physical(6, usable_scale(window));

  // Every window has resize zones at its edges and corners unless it was made
  // fixed-size (which also leaves out the sizing frame) or is maximised; its
  // other flags (theme, corners, title bar, buttons, placement) do not change that.
  if ((window.flags & kWindowFixedSize) == 0 && !window.maximized) {
    // Corners are tested before edges, as they overlap. With b 6 in a window of 800 by 600, (3, 3)
    // is the top left corner, (3, 300) the left edge, (3, 597) the bottom left corner and (400, 3)
    // the top edge.
    if (y < b && x < b) return HTTOPLEFT;
    if (y < b && x >= width - b) return HTTOPRIGHT;
    if (y < height - b) {
      if (x < b) return HTLEFT;
      if (x >= width - b) return HTRIGHT;
    } else {
      if (x < b) return HTBOTTOMLEFT;
      if (x >= width - b) return HTBOTTOMRIGHT;
    }
    if (y < b) return HTTOP;
    if (y >= height - b) return HTBOTTOM;
  }

  if (!window.root) return HTCLIENT;
  if (window.has_title_bar) {
    Element* bar = window.title_bar;
    if (bar != nullptr && y < bar->bounds.y + bar->bounds.h) {
      const auto button_at = service_hooks().title_bar_button_at;
      // Buttons have to count as client area, or the system would start moving the window instead
      // of sending the click.
      if (!button_at || button_at(*bar, x, y) == 0) {
        Element* hit = window.root->hit_test(x, y);
        // The bar drags the window only where no other element lies on it; elements placed over
        // the bar stay clickable.
        if (hit == nullptr || hit == bar) return HTCAPTION;
      }
    }
    return HTCLIENT;
  }
  Element* hit = window.root->hit_test(x, y);
  // Without a title bar, an element marked as drag_handle moves the window in its place.
  return hit != nullptr && hit->drag_handle ? HTCAPTION : HTCLIENT;
}

void set_hotkey(Window& window, int modifiers, int key, std::function<void(int, int)> callback) {
  auto& list = window.hotkeys;
  // A pair of modifiers and key occurs at most once in the list: setting it again replaces the
  // callback, and an empty callback removes the entry or, for an unknown pair, does nothing.
  const auto found = std::find_if(list.begin(), list.end(), [&](const HotkeyRecord& record) {
    return record.modifiers == modifiers && record.key == key;
  });
  if (found != list.end()) {
    if (callback) {
      found->callback = std::move(callback);
    } else {
      list.erase(found);
    }
    return;
  }
  if (callback) list.push_back(HotkeyRecord{modifiers, key, std::move(callback)});
}

bool dispatch_hotkey(Window& window, int key, int modifiers) {
  for (const HotkeyRecord& record : window.hotkeys) {
    // Modifiers must match exactly, so a hotkey for Ctrl+S does not fire on Ctrl+Shift+S.
    if (record.key != key || record.modifiers != modifiers || !record.callback) continue;
    auto call = record.callback;  // the script may rebind while it runs
    call(key, modifiers);
    // Returns without another look at the list, as the callback may have changed it and made the
    // loop's reference invalid.
    return true;
  }
  return false;
}

}  // namespace mui
