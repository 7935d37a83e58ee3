#pragma once
// One frameless top-level window of the library: the system window, its root
// element and element tree, theme, DPI scale, locale and text overrides, and
// the bookkeeping that the window procedure, the renderer, timers, overlays and
// events keep per window. Everything here runs on the UI thread.
#include <windows.h>
#include <imm.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/rect.h"
#include "src/core/render/window_render_state.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/theme/theme.h"
#include "src/core/window/notification_state.h"
#include "src/core/window/timers.h"

namespace mui {

class Window;

// ---- creation flags ------------------------------------------------------------
inline constexpr int kWindowFlagReserved = 0x0001;       // refused
inline constexpr int kWindowSquareCorners = 0x0002;      // corner preference "do not round"
inline constexpr int kWindowMica = 0x0004;               // Mica backdrop where supported
inline constexpr int kWindowAcrylic = 0x0008;            // Acrylic backdrop where supported
inline constexpr int kWindowNoTitleBar = 0x0010;         // no title bar element
inline constexpr int kWindowToolWindow = 0x0020;         // WS_EX_TOOLWINDOW
inline constexpr int kWindowTopmost = 0x0040;            // WS_EX_TOPMOST
inline constexpr int kWindowCenter = 0x0080;             // centre on the work area (also for flags 0)
inline constexpr int kWindowDark = 0x0100;               // dark theme
inline constexpr int kWindowLight = 0x0200;              // light theme regardless of the system
inline constexpr int kWindowNoMinMaxButtons = 0x0400;    // title bar without minimise / maximise
inline constexpr int kWindowNoThemeButton = 0x0800;      // title bar without the theme button
inline constexpr int kWindowFixedSize = 0x1000;          // no sizing frame
inline constexpr int kWindowFlagsAccepted = 0x1FFE;

// The window class every library window belongs to.
inline constexpr wchar_t kWindowClassName[] = L"KIVWindow";

// Default height of the title bar, device-independent pixels.
inline constexpr int kDefaultTitleBarHeight = 36;

// One key binding of a window: modifiers (Shift 1, Ctrl 2, Alt 4) and a
// virtual key; the callback gets (virtual key, modifiers).
struct HotkeyRecord {
  int modifiers = 0;
  int key = 0;
  std::function<void(int key, int modifiers)> callback;
};

// Entry points of the renderer and the window procedure, installed by
// wire_runtime (src/wiring), so that window creation, teardown and
// layout reach them without a link-time dependency.
// Every hook may be missing; the window then does without (no title bar, no
// frame, a measurer that measures nothing, the class's fallback procedure).
struct WindowHooks {
  // The class window procedure (registered with "KIVWindow").
  WNDPROC window_proc = nullptr;
  // Makes sure the hidden task window exists (after every window creation).
  void (*ensure_task_window)() = nullptr;
  // Creates the process-wide graphics factories if they do not exist yet.
  void (*ensure_graphics_factories)() = nullptr;
  // Builds the title bar element (text = window.title, buttons per
  // window.flags), appends it to the root's children and returns it.
  Element* (*make_title_bar)(Window& window) = nullptr;
  // A measuring context for the window's scale, used by relayout.
  std::unique_ptr<ITextMeasurer> (*make_measurer)(Window& window) = nullptr;
  // Draws one frame at once; `dirty` null = the whole client area.
  void (*render_frame)(Window& window, const RECT* dirty) = nullptr;
  // Presents the last frame again without drawing; false when there is none
  // that still shows the window.
  bool (*present_last_frame)(Window& window) = nullptr;
  // Releases the window's graphics resources (device context, swap chain,
  // composition objects) and render caches.
  void (*release_graphics)(Window& window) = nullptr;
  // Drops the render resources that depend on the DPI.
  void (*drop_dpi_resources)(Window& window) = nullptr;
  // Resizes the drawing surfaces to the current client size.
  void (*resize_surfaces)(Window& window) = nullptr;
  // An element leaves the window (retired or orphaned): forget it in every
  // per-window table that is not a field of this record (animation sets,
  // scheduled repaints, deferred events).
  void (*forget_element)(Window& window, Element* element) = nullptr;
  // Re-evaluates whether the 16 ms animation timer must run.
  void (*update_animation_timer)(Window& window) = nullptr;
  // Teardown of the per-window state kept by the loop: timers killed and
  // cleared, deferred events, notifications and animation bookkeeping dropped.
  void (*release_window_state)(Window& window) = nullptr;
};
WindowHooks& window_hooks();

// Unregisters the "KIVWindow" class when it is registered (shutdown). Success
// or a class that no longer exists forgets it; any other failure is logged at
// level 1 and answers false.
bool unregister_window_class();

// Installs the process-wide element services (DPI scale, invalidation and
// relayout through the owning window). Idempotent; window creation calls it.
void install_window_services();

class Window {
 public:
  // Liveness token; deferred work and other threads keep a weak reference or
  // the serial. Released at the final teardown.
  struct LifetimeState {
    uint64_t serial = 0;
    // A WM_KIV_IMAGES_READY is posted and no whole frame has run since: the
    // loaders' further wake-ups post nothing, since that frame sees every
    // result that has arrived. A stream of results would otherwise keep the
    // queue from emptying, and so the frame from coming, for as long as the
    // loaders are busy. Set by the loaders' threads, cleared by whole frames.
    std::atomic<bool> images_wake_posted{false};
  };

  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // ---- life cycle ------------------------------------------------------------
  // Creates the system window (hidden) on this record. Arguments are checked by
  // the caller. Sets last error 3 (UI thread held elsewhere) or 10 (class
  // registration or creation failed) and answers false on failure.
  bool create(const wchar_t* title, int x, int y, int w, int h, int flags);
  // Shows the window, cloaked until its first frame is drawn.
  void show();
  // Hides the window and ends a modal state, activating the owner.
  void hide();
  // Shows the window modally over `owner` (any window): disables the owner and
  // returns at once. Sets 0, 4, 8, 9 or 10.
  bool begin_modal(HWND owner);
  // Ends the modal state (nothing when not modal); the owner is enabled again
  // when no other modal window holds it.
  void end_modal(bool activate_owner);
  // The record's part of the final teardown message (WM_NCDESTROY), after the
  // window procedure has dropped what it keeps elsewhere (media events,
  // background tasks, animation tables): ends a modal state without
  // activation, clears focus (restoring a detached input-method context),
  // pointer targets, overlays and the id map, orphans the tree, releases the
  // lifetime token and the graphics resources, clears the handle and
  // unregisters it, runs and clears the window observer (failures ignored),
  // queues the record for deferred freeing and posts the last-window message
  // when no window remains.
  void finish_teardown();
  // Teardown of the record: the system window (if any) is destroyed, then every
  // resource released. Freeing the record afterwards is the caller's (the
  // record is not queued for deferred freeing by the teardown message it
  // causes). Safe to call more than once; the destructor calls it.
  void destroy();
  // Moves the window to the centre of the work area of its nearest monitor
  // (size, z-order and activation unchanged). False when the system refused.
  bool center_on_work_area();

  // ---- DPI and theme -----------------------------------------------------------
  void on_dpi_changed(int new_dpi, const RECT* suggested);
  // Picks the theme again after a system change (high contrast, light/dark).
  void refresh_theme();
  // Assigns a whole theme and mode, then colours the caption (dark when the
  // theme is), sets the border colour (remembering whether it was accepted)
  // and invalidates the window.
  void assign_theme(const Theme& new_theme, int mode);

  // ---- layout and repaint --------------------------------------------------------
  // Measures and lays the tree out for the current client size (deferred
  // inside an update bracket).
  void relayout();
  // Marks the layout pending and, outside an update bracket, invalidates the
  // whole client area (once until the next layout runs).
  void request_repaint();
  // Whole client area; nothing without a handle.
  void invalidate();
  // One physical rectangle grown by int(24 x scale) on every side; an empty
  // rectangle invalidates the whole client area.
  void invalidate_rect(const Rect& rect);
  // Update brackets. begin_update: code 9 at 2,147,483,647 levels. end_update:
  // code 8 without an open level; at 0 a pending layout runs and the window is
  // invalidated. Both set 0 on success.
  bool begin_update();
  bool end_update();
  // Client rectangle in physical pixels (empty without a handle).
  RECT client_rect() const;

  // ---- elements --------------------------------------------------------------------
  // Id 0: the root. Other ids: the registered element, else null with code 2.
  // Sets 0 when found.
  Element* find_element(int id);
  // The same without touching the last error.
  Element* element_by_id(int id) const;
  // Gives the element the next id and records it; 0 when the id cannot be
  // recorded (the counter stops at 2,147,483,647).
  int register_element(Element* element);
  // The element if its token still has an owner, it belongs to this window and
  // (ids other than 0) the id map still maps its id to it; else null.
  Element* resolve_element(Element* element, const std::weak_ptr<Element::LifetimeState>& token) const;
  // Removes subtrees: every root must have a parent and belong to this window.
  // Their elements leave the id map, focus, hover, overlays and the other
  // tables; the tops move to the retired-element list (freed at dispatch depth
  // 0); the element observer is told each id, parents first.
  bool retire_roots(const std::vector<Element*>& roots);
  bool detach_element(Element* element);
  void detach_children(Element* element);
  // Final teardown of the tree: tokens released, context-menu links and owner
  // cleared for the element, its children and owned elements.
  void orphan_tree(Element* element);
  // Destroys the retired elements.
  void free_retired_elements();
  // Associates the window's input-method context again when it was detached
  // for a focused element that turns the input method off.
  void restore_ime_context();

  // ---- lifetime ----------------------------------------------------------------------
  uint64_t serial() const { return lifetime ? lifetime->serial : 0; }
  std::weak_ptr<LifetimeState> weak_lifetime() const { return lifetime; }

  // ---- fields (the record, in order) -------------------------------------------------
  HWND handle = nullptr;
  Window* next_retired = nullptr;  // link of the registry's retired-window list
  uint8_t queued = 0;              // on the retired-window list
  std::wstring title;
  HICON small_icon = nullptr;
  HICON big_icon = nullptr;
  std::unique_ptr<Element> root;  // id 0, owner = this window
  Theme theme;
  int theme_mode = kThemeModeSystem;  // 0 follow the system, 1 light, 2 dark
  LocaleRecord locale;                // locale name and built-in text overrides
  uint8_t backdrop_supported = 0;
  float dpi_scale = 1.0f;  // physical pixels per device-independent pixel
  uint8_t border_color_applied = 0;
  int dpi = 96;
  int flags = 0;  // creation flags
  uint8_t maximized = 0;
  uint8_t closing = 0;
  HWND modal_owner = nullptr;
  HWND previous_owner = nullptr;
  uint64_t modal_owner_serial = 0;  // 0 for an owner that is not a library window
  uint8_t modal = 0;
  uint8_t busy = 0;
  std::unordered_map<int, Element*> id_map;
  int next_element_id = 1;
  int update_depth = 0;
  uint8_t layout_pending = 0;
  // request_repaint invalidated the whole client area and no layout has run
  // since: later requests before the next frame need no invalidation of their
  // own (one system call each, which creating many elements would pay).
  uint8_t repaint_requested = 0;
  // The whole client area is already marked for repainting and no WM_PAINT has
  // come since: more invalidation would change nothing, and an edit loop that
  // invalidates per call (65,535 appended items) should not pay a system call
  // each time.
  uint8_t whole_area_invalid = 0;
  // Inside a RepaintConfinement: the one rectangle whole-area invalidations
  // mark instead (empty outside one), and whether it is marked already with
  // no WM_PAINT since.
  Rect repaint_area{};
  uint8_t repaint_area_invalid = 0;
  // A paint began or a frame drew the whole client area: nothing is marked.
  void painted() {
    whole_area_invalid = 0;
    repaint_area_invalid = 0;
  }
  Element* title_bar = nullptr;  // child of the root, not in the id map
  int title_bar_height = kDefaultTitleBarHeight;
  uint8_t has_title_bar = 1;

  // Keyboard focus and pointer targets.
  Element* focused = nullptr;
  uint64_t focus_change_count = 0;
  bool focus_visible = false;
  Element* hovered = nullptr;
  Element* pressed = nullptr;
  bool pressed_ticks = false;
  int last_mouse_x = -1;
  int last_mouse_y = -1;
  bool tracking_leave = false;

  std::vector<Element*> overlays;  // open overlays, top last
  std::vector<HotkeyRecord> hotkeys;
  std::vector<std::unique_ptr<Element>> retired_elements;
  Element* tooltip_target = nullptr;

  // Input method.
  int ime_caret_x = -1;
  int ime_caret_y = -1;
  int ime_caret_height = 0;
  int ime_font_height = 0;
  bool ime_composing = false;
  HIMC saved_ime_context = nullptr;
  bool ime_suppressed = false;

  uint8_t aspect_pass = 0;
  uint8_t perf_hud = 0;        // performance overlay shown
  double last_paint_ms = 0.0;  // duration of the last paint
  uint8_t animation_timer_armed = 0;

  // Script callbacks of the window (closures holding the script's pointer).
  std::function<void(HWND)> on_close;
  std::function<void(HWND, int width, int height)> on_resize;
  std::function<int(HWND, int)> on_before_close;  // 0 keeps the window
  std::function<void(HWND)> window_observer;      // at the final teardown
  std::function<void(HWND, int id)> element_observer;  // for every retired element
  // Keyboard focus moved from one element to another (ids; 0 for none or an
  // element without one), after both were told.
  std::function<void(HWND, int lost_id, int gained_id)> focus_observer;
  std::function<int(HWND)> idle_callback;
  uint8_t idle_active = 0;
  uint32_t idle_generation = 0;

  // Per-window state of the renderer, the timers, the deferred events, the
  // overlays' animation and the notifications: each owner adds its own member
  // below (one struct of its own header).
  WindowTimers timing;  // script timers, animation bookkeeping, deferred element events
  WindowRenderState render;  // drawing objects and render caches
  WindowNotifications notifications;  // in-window notification cards

  std::shared_ptr<LifetimeState> lifetime;
  bool torn_down = false;  // destroy() has run
};

// For a change its caller knows stays inside one element's rectangle (a
// preview built again inside its canvas, a notice inside a scrolling panel):
// while it lives, every whole-area invalidation of the window, however it
// comes (an element created, a text set, an update bracket closed), marks only
// that element's rectangle, so the next frame draws that part and not the
// whole window. The element must keep its own bounds through the change and
// hold what it draws inside them. Confinements nest; the innermost holds.
class RepaintConfinement {
 public:
  // No window or no element, or one with no area: nothing is confined.
  RepaintConfinement(Window* window, const Element* area);
  ~RepaintConfinement();
  RepaintConfinement(const RepaintConfinement&) = delete;
  RepaintConfinement& operator=(const RepaintConfinement&) = delete;

 private:
  Window* window_ = nullptr;
  Rect kept_area_{};
  uint8_t kept_invalid_ = 0;
};

}  // namespace mui
