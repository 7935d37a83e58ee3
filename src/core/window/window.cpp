/*
 * Creates the native window behind a Window record, keeps its layout and repaint state, shows it
 * modally and tears it down. create makes the handle, then settles scale, theme and title bar
 * before the first layout; later changes mark layout or areas as pending, and an update block
 * holds layout back until its outermost end. Drawing, text measuring and the title bar are reached
 * through window_hooks(), whose entries may be null. Elements leave through retire_roots, which
 * parks them in a list until they can be freed. Teardown, from the system's message or from
 * destroy, clears the handle and expires the lifetime tokens, so that outside references stop
 * resolving.
 */
#include "src/core/window/window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <unordered_set>
#include <utility>

#include "src/core/base/last_error.h"
#include "src/core/base/scope_exit.h"
#include "src/core/element/window_services.h"
#include "src/core/layout/layout.h"
#include "src/core/layout/units.h"
#include "src/core/log/log.h"
#include "src/core/platform/system_library.h"
#include "src/core/loop/startup.h"
#include "src/core/theme/system_theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/registry.h"
#include "src/core/window/system_theme_win32.h"

namespace mui {
namespace {

// Window-manager attributes set at creation and showing.
constexpr DWORD kAttributeCloak = 13;
constexpr DWORD kAttributeCornerPreference = 33;
constexpr DWORD kAttributeSystemBackdrop = 38;
constexpr DWORD kCornerDoNotRound = 1;
constexpr DWORD kCornerRound = 2;
constexpr DWORD kBackdropMica = 2;
constexpr DWORD kBackdropAcrylic = 3;

// Bounds the walk along the owners in begin_modal, so that it ends whatever the chain looks like.
constexpr int kOwnerChainLimit = 128;

// Starts at 1, which leaves serial 0 free to mean an owner that is not a window of this library.
std::atomic<uint64_t> g_next_window_serial{1};

// The registered "KIVWindow" class (atom 0 = not registered) and its module.
ATOM g_window_class = 0;
HINSTANCE g_window_class_instance = nullptr;

// Owners disabled by modal windows, keyed by (owner handle, owner serial).
struct ModalOwnerRecord {
  // Modal windows now holding the owner disabled; the last one to end removes the record.
  int count = 0;
  // State before the first modal window came: an owner that was disabled already stays disabled
  // afterwards.
  bool was_enabled = false;
  std::weak_ptr<Window::LifetimeState> owner_token;  // none for a foreign owner
};
// The serial belongs to the key because the system may give a destroyed window's handle value to a
// new one.
std::map<std::pair<HWND, uint64_t>, ModalOwnerRecord> g_modal_owners;

// Layout without a renderer: every text measures as empty.
class NoTextMeasurer final : public ITextMeasurer {
 public:
  void measure_text(const std::wstring&, float, const std::wstring&, float, float* width, float* height) override {
    *width = 0.0f;
    *height = 0.0f;
  }
};

// Passes the elements' requests on to their window. It holds no state, so a single instance serves
// any number of windows.
class WindowServicesImpl final : public WindowServices {
 public:
  float dpi_scale(const Window& window) override { return window.dpi_scale; }
  void invalidate(Window& window) override { window.invalidate(); }
  void invalidate_rect(Window& window, const Rect& rect) override { window.invalidate_rect(rect); }
  void relayout(Window& window) override { window.relayout(); }
};
WindowServicesImpl g_window_services;

// Stand-in class procedure until the window procedure is installed: a frameless
// client area and the record's part of the final teardown, nothing else.
LRESULT CALLBACK fallback_window_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCALCSIZE:
      // Returning 0 with wparam set leaves the proposed rectangle unchanged, so the client area
      // covers the whole window.
      if (wparam) return 0;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      if (Window* window = lookup_window(handle)) window->painted();
      PAINTSTRUCT paint;
      // Nothing is drawn, but the pair validates the update region; without it the system would
      // keep sending WM_PAINT.
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_NCDESTROY: {
      Window* window = lookup_window(handle);
      if (window != nullptr) {
        window->finish_teardown();
      } else {
        // finish_teardown does these two steps for a window with a record; a handle without one
        // needs them here.
        unregister_window(handle);
        post_last_window_check();
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(handle, message, wparam, lparam);
}

bool ensure_window_class(HINSTANCE instance) {
  if (g_window_class != 0) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  // The procedure is fixed at registration: a hook installed later takes effect only once
  // unregister_window_class has succeeded and the class is registered again.
  wc.lpfnWndProc = window_hooks().window_proc != nullptr ? window_hooks().window_proc : fallback_window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClassName;
  const ATOM atom = RegisterClassExW(&wc);
  if (atom == 0) return false;
  g_window_class = atom;
  g_window_class_instance = instance;
  return true;
}

// The functions are looked up at run time because older Windows versions lack them. Where they are
// missing the thread counts as aware, and create asks for the monitor's DPI.
bool thread_is_dpi_aware() {
  using GetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using GetAwarenessFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return true;
  const auto get_context = reinterpret_cast<GetContextFn>(GetProcAddress(user32, "GetThreadDpiAwarenessContext"));
  const auto get_awareness =
      reinterpret_cast<GetAwarenessFn>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext"));
  if (get_context == nullptr || get_awareness == nullptr) return true;
  const DPI_AWARENESS awareness = get_awareness(get_context());
  return awareness != DPI_AWARENESS_UNAWARE && awareness != DPI_AWARENESS_INVALID;
}

// Effective DPI of the monitor nearest to a point; 96 when it cannot be read.
int monitor_dpi_at(POINT point) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  constexpr int kEffectiveDpi = 0;
  HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
  HMODULE shcore = GetModuleHandleW(L"shcore.dll");
  HMODULE loaded = nullptr;
  // Loaded for this call alone when the process does not have it yet; loaded remembers that, so
  // that a module found already present is not released below.
  if (shcore == nullptr) shcore = loaded = load_system_library(L"shcore.dll");
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  if (shcore != nullptr) {
    const auto get_dpi = reinterpret_cast<GetDpiForMonitorFn>(GetProcAddress(shcore, "GetDpiForMonitor"));
    // A DPI of 0 marks failure, whether the function is missing or refuses, and becomes 96 on
    // return.
    if (get_dpi == nullptr || FAILED(get_dpi(monitor, kEffectiveDpi, &dpi_x, &dpi_y))) dpi_x = 0;
  }
  if (loaded != nullptr) FreeLibrary(loaded);
  return dpi_x == 0 ? 96 : static_cast<int>(dpi_x);
}

// Backdrops need build 22621 or later; decided once per process.
bool backdrop_supported_by_system() {
  static const bool supported = [] {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    // RtlGetVersion reports the running system's version whatever compatibility the program's
    // manifest declares.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return false;
    const auto get_version = reinterpret_cast<RtlGetVersionFn>(GetProcAddress(ntdll, "RtlGetVersion"));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (get_version == nullptr || get_version(&info) != 0) return false;
    return info.dwMajorVersion > 10 || (info.dwMajorVersion == 10 && info.dwBuildNumber > 22620);
  }();
  return supported;
}

// For a top-level window this index sets the owner, not a parent, despite its name.
void set_owner(HWND window, HWND owner) { SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner)); }

// Every element of the subtrees, each before its descendants, each once; with
// the elements they own outside their children and their context menus that
// belong to `window`.
std::vector<Element*> collect_subtrees(const std::vector<Element*>& roots, Window* window,
                                       std::unordered_set<Element*>& seen) {
  std::vector<Element*> order;
  // The stack is filled in reverse, here and for the links of an element below, so that elements
  // come off it in their original order.
  std::vector<Element*> pending(roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    Element* element = pending.back();
    pending.pop_back();
    // An element can be reached twice, for instance as the context menu of two others. The set
    // keeps it once and also ends a cycle.
    if (element == nullptr || !seen.insert(element).second) continue;
    order.push_back(element);
    std::vector<Element*> next;
    for (const auto& child : element->children) next.push_back(child.get());
    element->for_each_owned([&next](Element* owned) { next.push_back(owned); });
    if (element->context_menu != nullptr && element->context_menu->window == window) {
      next.push_back(element->context_menu);
    }
    pending.insert(pending.end(), next.rbegin(), next.rend());
  }
  return order;
}

}  // namespace

WindowHooks& window_hooks() {
  // Initialised at compile time, so hooks can be set from other static initialisers whatever order
  // those run in.
  static constinit WindowHooks hooks;
  return hooks;
}

void install_window_services() { set_window_services(&g_window_services); }

bool unregister_window_class() {
  if (g_window_class == 0) return true;
  // A class that is already gone counts as success. The call fails while a window of the class
  // exists; the atom is then kept, so that ensure_window_class does not register it twice.
  if (UnregisterClassW(kWindowClassName, g_window_class_instance) || GetLastError() == ERROR_CLASS_DOES_NOT_EXIST) {
    g_window_class = 0;
    g_window_class_instance = nullptr;
    return true;
  }
  log_printf(kLogLevelError, L"UnregisterClassW(KIVWindow) failed: %lu", GetLastError());
  return false;
}

// Theme, root and serial exist before create is called, so the record can be used without a
// handle. The serial stays the same for the record's life.
Window::Window() {
  lifetime = std::make_shared<LifetimeState>();
  lifetime->serial = g_next_window_serial.fetch_add(1);
  theme_copy_assign(theme, make_light_theme_accented());
  root = std::make_unique<Element>();
  root->window = this;
}

Window::~Window() { destroy(); }

// ---- creation -------------------------------------------------------------------

bool Window::create(const wchar_t* new_title, int x, int y, int w, int h, int new_flags) {
  if (!claim_ui_thread()) {
    set_last_error(LastErrorCode::WrongThread);
    return false;
  }
  // Before the first window exists, so that it is made DPI aware already.
  apply_pending_dpi_awareness();
  flags = new_flags;
  title = new_title != nullptr ? new_title : L"";

  const HINSTANCE instance = library_module();
  if (window_hooks().ensure_graphics_factories != nullptr) window_hooks().ensure_graphics_factories();
  if (!ensure_window_class(instance)) {
    set_last_error(LastErrorCode::Failed);
    return false;
  }
  has_title_bar = (flags & kWindowNoTitleBar) ? 0 : 1;

  // The scale the window starts with; corrected below from the real client area.
  dpi = thread_is_dpi_aware() ? monitor_dpi_at(POINT{x == -1 ? 0 : x, y == -1 ? 0 : y}) : 96;
  dpi_scale = static_cast<float>(dpi) / 96.0f;
  const int physical_w = to_physical(w, dpi_scale);
  const int physical_h = to_physical(h, dpi_scale);

  DWORD ex_style = WS_EX_ACCEPTFILES | WS_EX_NOREDIRECTIONBITMAP;
  if (flags & kWindowToolWindow) ex_style |= WS_EX_TOOLWINDOW;
  if (flags & kWindowTopmost) ex_style |= WS_EX_TOPMOST;
  DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if (!(flags & kWindowFixedSize)) style |= WS_THICKFRAME;

  const bool wants_backdrop = (flags & (kWindowMica | kWindowAcrylic)) != 0;
  backdrop_supported = wants_backdrop && backdrop_supported_by_system() ? 1 : 0;

  const int left = (x == -1 && y == -1) ? CW_USEDEFAULT : x;
  const int top = (x == -1 && y == -1) ? CW_USEDEFAULT : y;
  // Messages sent during creation arrive before register_window below, so the record goes along as
  // the creation parameter, where a window procedure can pick it up.
  HWND created = CreateWindowExW(ex_style, kWindowClassName, title.c_str(), style, left, top, physical_w, physical_h,
                                 nullptr, nullptr, instance, this);
  if (created == nullptr) {
    set_last_error(LastErrorCode::Failed);
    return false;
  }
  handle = created;
  register_window(handle, this);
  // Makes the system calculate the frame again now that the record is registered, before the
  // client area is measured.
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  RECT client = client_rect();
  const int client_w = client.right - client.left;
  if (client_w > 0 && w > 0) {
    // The real client area decides: 1,200 pixels for a requested width of 800 give a scale of 1.5
    // and 144 DPI. A result below 0.5 is taken as unusable and replaced by 1.
    dpi_scale = static_cast<float>(client_w) / static_cast<float>(w);
    if (dpi_scale < 0.5f) dpi_scale = 1.0f;
    dpi = static_cast<int>(dpi_scale * 96.0f + 0.5f);
  }

  const SystemThemeSource& system = system_theme_source();
  const bool force_dark = (flags & kWindowDark) != 0;
  const bool force_light = (flags & kWindowLight) != 0;
  // Dark wins when both flags are set. This value drives the window manager's frame only; the
  // palette comes from initial_theme, which gets the same flags.
  const bool dark = force_dark || (!force_light && system.prefers_dark());
  InitialTheme initial = initial_theme(force_dark, force_light, system);
  theme_copy_assign(theme, std::move(initial.theme));
  theme_mode = initial.mode;

  // Setting the opposite value first makes the second call a real change whatever the attribute
  // was before.
  set_dark_title_bar(handle, !dark);
  set_dark_title_bar(handle, dark);
  set_window_dword_attribute(handle, kAttributeCornerPreference,
                             (flags & kWindowSquareCorners) ? kCornerDoNotRound : kCornerRound);
  border_color_applied = set_window_border_color(handle, theme.window_border) ? 1 : 0;
  if (backdrop_supported) {
    set_window_dword_attribute(handle, kAttributeSystemBackdrop,
                               (flags & kWindowMica) ? kBackdropMica : kBackdropAcrylic);
  }

  // A window created with no flags at all is centred too, which overrides the position passed in.
  if ((flags & kWindowCenter) || flags == 0) center_on_work_area();

  if (has_title_bar && window_hooks().make_title_bar != nullptr) {
    title_bar = window_hooks().make_title_bar(*this);
    if (title_bar != nullptr) title_bar->requested = Rect{0, 0, 0, title_bar_height};
  }

  client = client_rect();
  root->bounds = Rect{0, 0, client.right - client.left, client.bottom - client.top};
  // Comes last, because layout reads the scale, the theme, the title bar and the root's bounds
  // settled above.
  relayout();
  return true;
}

bool Window::center_on_work_area() {
  if (handle == nullptr) return false;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  RECT outer{};
  if (!GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &info) || !GetWindowRect(handle, &outer)) {
    return false;
  }
  const RECT& work = info.rcWork;
  // A window 800 wide in a work area from 0 to 1920 starts at 1120 / 2 = 560. One 2,000 wide
  // starts at -40 and sticks out equally on both sides.
  const int left = work.left + ((work.right - work.left) - (outer.right - outer.left)) / 2;
  const int top = work.top + ((work.bottom - work.top) - (outer.bottom - outer.top)) / 2;
  return SetWindowPos(handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

void Window::show() {
  if (handle == nullptr) return;
  // Cloaked until the first frame is drawn, so the window is never seen empty.
  const bool cloaked = set_window_dword_attribute(handle, kAttributeCloak, TRUE);
  ShowWindow(handle, SW_SHOW);
  const RECT client = client_rect();
  if (client.right > client.left && client.bottom > client.top) {
    relayout();
    if (window_hooks().render_frame != nullptr) {
      window_hooks().render_frame(*this, nullptr);
      // That frame drew the whole client area that showing invalidated; only
      // what it could not draw (no drawing objects yet) is painted again below.
      if (render.device_context != nullptr && ValidateRect(handle, nullptr)) painted();
    }
  }
  if (cloaked) set_window_dword_attribute(handle, kAttributeCloak, FALSE);
  // Sends WM_PAINT at once for whatever is still invalid; if the frame above was validated there
  // is nothing left to send.
  UpdateWindow(handle);
}

void Window::hide() {
  if (handle != nullptr) ShowWindow(handle, SW_HIDE);
  // Hiding ends the modal state as well, since the owner would otherwise stay disabled with no
  // visible window to release it.
  end_modal(true);
}

// ---- modal showing ----------------------------------------------------------------

bool Window::begin_modal(HWND owner) {
  if (handle == nullptr || owner == nullptr || !IsWindow(owner) || owner == handle) {
    set_last_error(LastErrorCode::InvalidArgument);
    return false;
  }
  // Walks up from the proposed owner: if this window already owns it, directly or through others,
  // the two would end up owning each other.
  HWND link = owner;
  for (int step = 0; step < kOwnerChainLimit; ++step) {
    link = GetWindow(link, GW_OWNER);
    if (link == nullptr) break;
    if (link == handle) {
      set_last_error(LastErrorCode::InvalidArgument);
      return false;
    }
  }
  Window* owner_window = lookup_window(owner);
  const uint64_t owner_serial = owner_window != nullptr ? owner_window->serial() : 0;
  std::weak_ptr<LifetimeState> owner_token;
  if (owner_window != nullptr) owner_token = owner_window->weak_lifetime();

  // A repeated call with the same owner shows the window again but leaves the count alone, so a
  // single end_modal still releases the owner. Another owner is refused until the first showing
  // has ended.
  if (modal) {
    if (modal_owner != owner || modal_owner_serial != owner_serial) {
      set_last_error(LastErrorCode::InvalidState);
      return false;
    }
    EnableWindow(owner, FALSE);
    show();
    SetForegroundWindow(handle);
    set_last_error(LastErrorCode::Success);
    return true;
  }

  HWND old_owner = GetWindow(handle, GW_OWNER);
  // The call returns the previous owner, which is 0 for a window that had none. Clearing the error
  // code first tells that case from a failure.
  SetLastError(0);
  if (SetWindowLongPtrW(handle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner)) == 0 && GetLastError() != 0) {
    set_last_error(LastErrorCode::Failed);
    return false;
  }
  try {
    // The first modal window on an owner adds the record and reads the enabled state, which must
    // happen before the owner is disabled below. A second finds count 1, makes it 2 and leaves
    // was_enabled alone.
    auto [entry, added] = g_modal_owners.try_emplace(std::make_pair(owner, owner_serial));
    if (added) {
      entry->second.was_enabled = IsWindowEnabled(owner) != FALSE;
      entry->second.owner_token = owner_token;
    }
    ++entry->second.count;
  } catch (const std::bad_alloc&) {
    // The owner link is the one thing changed so far, so putting it back undoes the whole attempt.
    set_owner(handle, old_owner);
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  } catch (...) {
    set_owner(handle, old_owner);
    set_last_error(LastErrorCode::Failed);
    return false;
  }
  // Set before the calls below, which send messages: an end_modal reached from one of them finds
  // the complete state.
  modal_owner = owner;
  previous_owner = old_owner;
  modal_owner_serial = owner_serial;
  modal = 1;
  EnableWindow(owner, FALSE);
  show();
  SetForegroundWindow(handle);
  set_last_error(LastErrorCode::Success);
  return true;
}

void Window::end_modal(bool activate_owner) {
  if (!modal) return;
  // The members are emptied before any window call, so an end_modal reached again through a
  // message returns at once and the count drops by one only.
  const HWND owner = std::exchange(modal_owner, nullptr);
  const HWND old_owner = std::exchange(previous_owner, nullptr);
  const uint64_t owner_serial = std::exchange(modal_owner_serial, 0);
  modal = 0;
  if (handle != nullptr && IsWindow(handle)) set_owner(handle, IsWindow(old_owner) ? old_owner : nullptr);

  const auto found = g_modal_owners.find(std::make_pair(owner, owner_serial));
  if (found == g_modal_owners.end()) return;
  if (found->second.count > 1) {
    --found->second.count;  // another modal window still holds the owner
    return;
  }
  // Enable only the window that was disabled: a handle may have been reused.
  bool same_owner = false;
  // A library window must still have its lifetime and be registered under this handle with the
  // same serial. For a foreign owner, existence is the only test there is.
  if (owner_serial > 0) {
    Window* current = lookup_window(owner);
    same_owner = !found->second.owner_token.expired() && current != nullptr && current->serial() == owner_serial;
  } else {
    same_owner = IsWindow(owner) != FALSE;
  }
  // Copied because the record is erased next. It goes before the owner is enabled, so a modal
  // showing started from the resulting messages begins with a fresh record.
  const bool was_enabled = found->second.was_enabled;
  g_modal_owners.erase(found);
  if (same_owner && was_enabled) {
    EnableWindow(owner, TRUE);
    if (activate_owner) {
      SetActiveWindow(owner);
      SetForegroundWindow(owner);
    }
  }
}

// ---- DPI and theme ------------------------------------------------------------------

void Window::on_dpi_changed(int new_dpi, const RECT* suggested) {
  dpi = new_dpi;
  // A DPI of 0 gives scale 1, so that layout has a usable factor; 144 gives 1.5.
  dpi_scale = new_dpi == 0 ? 1.0f : static_cast<float>(new_dpi) / 96.0f;
  // Runs before SetWindowPos, whose size messages can already lay out or draw at the new scale.
  if (window_hooks().drop_dpi_resources != nullptr) window_hooks().drop_dpi_resources(*this);
  if (handle != nullptr && suggested != nullptr) {
    SetWindowPos(handle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (window_hooks().resize_surfaces != nullptr) window_hooks().resize_surfaces(*this);
  relayout();
  invalidate();
}

// The stored mode is passed through unchanged, so a refresh renews the palette without altering
// how it is chosen.
void Window::refresh_theme() { assign_theme(refreshed_theme(theme_mode, system_theme_source()), theme_mode); }

void Window::assign_theme(const Theme& new_theme, int mode) {
  theme_mode = mode;
  theme_copy_assign(theme, new_theme);
  border_color_applied = apply_theme_to_window_frame(handle, theme) ? 1 : 0;
}

// ---- layout and repaint ----------------------------------------------------------------

RECT Window::client_rect() const {
  RECT rect{};
  // A missing handle or failed call gives an empty rectangle, which relayout takes as nothing to
  // lay out.
  if (handle == nullptr || !GetClientRect(handle, &rect)) rect = RECT{};
  return rect;
}

void Window::relayout() {
  if (!root) return;
  // Inside an update block the request is only noted; end_update then runs one layout for any
  // number of requests.
  if (update_depth >= 1) {
    layout_pending = 1;
    return;
  }
  const RECT client = client_rect();
  const int client_w = client.right - client.left;
  const int client_h = client.bottom - client.top;
  // A minimised window has an empty client area; it keeps the bounds of its last layout.
  if (client_w <= 0 || client_h <= 0) return;
  layout_pending = 0;
  repaint_requested = 0;
  root->bounds = Rect{0, 0, client_w, client_h};
  if (title_bar != nullptr) title_bar->requested = Rect{0, 0, 0, title_bar_height};

  // The scale divides below, so zero, negative and non-finite values are replaced by 1. At 1.5 a
  // client width of 1,200 pixels is 800 logical.
  const float scale = dpi_scale > 0.0f && std::isfinite(dpi_scale) ? dpi_scale : 1.0f;
  const int logical_w = static_cast<int>(static_cast<float>(client_w) / scale);
  const int logical_h = static_cast<int>(static_cast<float>(client_h) / scale);
  for (const auto& child : root->children) {
    Element* element = child.get();
    if (element == title_bar || !element->fills_window) continue;
    // Pushes the element below the title bar but leaves one that starts lower in place. With a
    // logical height of 600 and a bar of 32, an element at y = 0 moves to 32 and gets a height of
    // 568.
    if (title_bar != nullptr) element->requested.y = std::max(element->requested.y, title_bar_height);
    if (logical_w - element->requested.x > 0) element->requested.w = logical_w - element->requested.x;
    if (logical_h - element->requested.y > 0) element->requested.h = logical_h - element->requested.y;
  }

  std::unique_ptr<ITextMeasurer> measurer;
  if (window_hooks().make_measurer != nullptr) measurer = window_hooks().make_measurer(*this);
  // Layout needs a measurer even before drawing is set up; with this one text takes no room until
  // a later layout.
  if (!measurer) measurer = std::make_unique<NoTextMeasurer>();
  root->measure(*measurer, theme, dpi_scale);
  root->layout(dpi_scale);
  if (aspect_pass) {
    // The namespace is needed because the member of the same name hides the function. Measure and
    // layout then run again to take in what the pass changed.
    mui::aspect_pass(*root, dpi_scale);
    root->measure(*measurer, theme, dpi_scale);
    root->layout(dpi_scale);
  }
}

void Window::request_repaint() {
  // Read before layout_pending is set: both flags together mean that a repaint of the whole window
  // has been asked for since the last layout, so another request adds nothing. relayout clears
  // both.
  const bool already_requested = layout_pending && repaint_requested;
  layout_pending = 1;
  if (update_depth != 0 || already_requested) return;
  invalidate();
  // A confined request marked only part of the window: a later one from
  // outside the confinement must still mark the whole.
  if (repaint_area.w <= 0 || repaint_area.h <= 0) repaint_requested = 1;
}

namespace {

// The rectangle grown by int(24 x scale) on every side: room for shadows and
// focus rings drawn outside an element's rectangle.
RECT grown_by_margin(const Rect& rect, float dpi_scale) {
  // At scale 1.5 the margin is 36: x = 100 with width 50 becomes 64 to 186. The sums are made in
  // 64 bits and saturated, so extreme rectangles do not wrap round.
  const int64_t margin = static_cast<int64_t>(24.0f * dpi_scale);
  return RECT{saturate_int(int64_t{rect.x} - margin), saturate_int(int64_t{rect.y} - margin),
              saturate_int(int64_t{rect.x} + rect.w + margin), saturate_int(int64_t{rect.y} + rect.h + margin)};
}

}  // namespace

void Window::invalidate() {
  // Once the whole client area is marked, further marking adds nothing. The flag is set only when
  // InvalidateRect succeeds, so a failed attempt is repeated by the next request.
  if (handle == nullptr || whole_area_invalid) return;
  // Within a RepaintConfinement only the confined area is marked, and its own flag spares repeated
  // calls in the same way.
  if (repaint_area.w > 0 && repaint_area.h > 0) {
    if (repaint_area_invalid) return;
    const RECT area = grown_by_margin(repaint_area, dpi_scale);
    if (InvalidateRect(handle, &area, FALSE)) repaint_area_invalid = 1;
    return;
  }
  if (InvalidateRect(handle, nullptr, FALSE)) whole_area_invalid = 1;
}

void Window::invalidate_rect(const Rect& rect) {
  if (handle == nullptr || whole_area_invalid) return;
  // An empty rectangle does not say what to draw, so the request widens to the whole window, or to
  // the confined area if there is one.
  if (rect.w <= 0 || rect.h <= 0) {
    invalidate();
    return;
  }
  const RECT grown = grown_by_margin(rect, dpi_scale);
  // No flag is set, because just a part is marked and later requests for other parts must still
  // reach the system.
  InvalidateRect(handle, &grown, FALSE);
}

// While the object lives, invalidate marks the element's area instead of the window. The previous
// area and flag are kept, so confinements nest if they end in reverse order. The bounds are
// copied, so a later move of the element does not shift the area.
RepaintConfinement::RepaintConfinement(Window* window, const Element* area) {
  if (window == nullptr || area == nullptr || area->window != window || area->bounds.w <= 0 || area->bounds.h <= 0)
    return;
  window_ = window;
  kept_area_ = window->repaint_area;
  kept_invalid_ = window->repaint_area_invalid;
  window->repaint_area = area->bounds;
  window->repaint_area_invalid = 0;
}

RepaintConfinement::~RepaintConfinement() {
  if (window_ == nullptr) return;
  window_->repaint_area = kept_area_;
  // The outer area may be marked no longer (a paint ran inside): marking it
  // again at most draws it once more.
  window_->repaint_area_invalid = window_->repaint_area_invalid != 0 && kept_invalid_ != 0 ? 1 : 0;
}

bool Window::begin_update() {
  // Refuses the call instead of overflowing the depth; a refused begin must not be matched by an
  // end_update.
  if (update_depth == INT32_MAX) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  ++update_depth;
  set_last_error(LastErrorCode::Success);
  return true;
}

bool Window::end_update() {
  if (update_depth <= 0) {
    set_last_error(LastErrorCode::InvalidState);
    return false;
  }
  // Only the outermost end acts: after two begins, the first end takes the depth from 2 to 1 and
  // changes nothing else.
  if (--update_depth == 0) {
    if (layout_pending) {
      layout_pending = 0;
      relayout();
    }
    // Requested even without a pending layout, since request_repaint does not invalidate while the
    // depth is above 0.
    invalidate();
  }
  set_last_error(LastErrorCode::Success);
  return true;
}

// ---- elements --------------------------------------------------------------------------

Element* Window::find_element(int id) {
  // Unlike element_by_id this reports through the last error, so internal lookups that must leave
  // the error alone use the other one.
  Element* element = element_by_id(id);
  set_last_error(element != nullptr ? LastErrorCode::Success : LastErrorCode::NoElement);
  return element;
}

Element* Window::element_by_id(int id) const {
  // Id 0 names the root, which is not entered in the map.
  if (id == 0) return root.get();
  const auto found = id_map.find(id);
  return found == id_map.end() ? nullptr : found->second;
}

int Window::register_element(Element* element) {
  const int id = next_element_id;
  // An id already in the map is refused with 0 and the element stays unchanged. The counter stops
  // at INT32_MAX: that id can be given once, and the next registration finds it taken.
  if (element == nullptr || !id_map.emplace(id, element).second) return 0;
  element->id = id;
  element->window = this;
  if (next_element_id != INT32_MAX) ++next_element_id;
  return id;
}

Element* Window::resolve_element(Element* element, const std::weak_ptr<Element::LifetimeState>& token) const {
  // The token must be tested before the pointer is read, since an expired one can mean that the
  // element's memory is gone.
  if (element == nullptr || token.expired() || element->window != this) return nullptr;
  // An element with an id must also be the one that the id maps to; id 0 skips this test.
  if (element->id != 0 && element_by_id(element->id) != element) return nullptr;
  return element;
}

bool Window::retire_roots(const std::vector<Element*>& roots) {
  // One unsuitable element refuses the whole call before anything has changed. The window's root
  // has no parent and so cannot be retired.
  for (Element* top : roots) {
    if (top == nullptr || top->parent == nullptr || top->window != this) return false;
  }
  std::unordered_set<Element*> collected;
  const std::vector<Element*> order = collect_subtrees(roots, this, collected);

  // The elements to unlink from a parent that stays. If both A and its child B are passed, only A
  // gets here, and B moves along inside it.
  std::vector<Element*> tops;
  for (Element* element : order) {
    // Elements owned outside the tree (no parent) stay with their owner, which frees them.
    if (element->parent == nullptr || collected.count(element->parent) != 0) continue;
    const auto& siblings = element->parent->children;
    // An element that its parent does not list could not be released further down, so the call is
    // refused while the tree is still intact.
    const bool linked = std::any_of(siblings.begin(), siblings.end(),
                                    [element](const std::unique_ptr<Element>& child) { return child.get() == element; });
    if (!linked) return false;
    tops.push_back(element);
  }

  // A copy, so that the observer can replace or clear element_observer while it runs.
  std::function<void(HWND, int)> observer = element_observer;
  std::vector<int> observed_ids;
  if (observer) {
    for (Element* element : order) {
      if (element->id > 0) observed_ids.push_back(element->id);
    }
  }

  // Context menus being removed are unlinked from the elements that stay.
  std::vector<Element*> menu_holders;
  if (root) {
    std::vector<Element*> pending{root.get()};
    while (!pending.empty()) {
      Element* element = pending.back();
      pending.pop_back();
      // Removed subtrees are skipped, as the loop further down clears their menu links anyway.
      if (collected.count(element) != 0) continue;
      if (element->context_menu != nullptr && collected.count(element->context_menu) != 0) {
        menu_holders.push_back(element);
      }
      for (const auto& child : element->children) pending.push_back(child.get());
    }
  }
  // Everything above may run out of memory and leaves the tree as it was;
  // nothing below allocates, so the elements are retired all together or not
  // at all (a retired element that could not be kept would be freed while a
  // callback of it may still be running).
  retired_elements.reserve(retired_elements.size() + tops.size());

  // Expires the weak tokens before anything else is touched, so that resolve_element refuses these
  // elements from here on.
  for (Element* element : order) element->lifetime.reset();
  for (Element* element : menu_holders) element->context_menu = nullptr;

  bool focus_removed = false;
  for (Element* element : order) {
    if (focused == element) {
      focused = nullptr;
      ++focus_change_count;
      focus_removed = true;
    }
    if (hovered == element) hovered = nullptr;
    if (pressed == element) {
      pressed = nullptr;
      pressed_ticks = false;
    }
    if (tooltip_target == element) set_tooltip_target(*this, nullptr);
    overlays.erase(std::remove(overlays.begin(), overlays.end(), element), overlays.end());
    if (title_bar == element) title_bar = nullptr;
    // The hook still sees the element with its window and its map entry; both are dropped after
    // it.
    if (window_hooks().forget_element != nullptr) window_hooks().forget_element(*this, element);
    const auto mapped = id_map.find(element->id);
    // Erased only if the id maps to this very element, so an entry held by another one survives.
    if (element->id != 0 && mapped != id_map.end() && mapped->second == element) id_map.erase(mapped);
    element->context_menu = nullptr;
    element->window = nullptr;
  }
  if (focus_removed) {
    // Repeated here because restore_ime_context returns before its own reset when input was not
    // suppressed.
    ime_caret_x = -1;
    ime_caret_y = -1;
    ime_caret_height = 0;
    restore_ime_context();
  }

  for (Element* top : tops) {
    // Ownership passes from the parent to the retired list, where the element lives on until
    // free_retired_elements runs.
    std::unique_ptr<Element> owned = top->parent->release_child(top);
    if (owned) retired_elements.push_back(std::move(owned));
  }

  // The observer is a script callback reached from an export as well as from
  // messages: the removed elements and this window must outlive it.
  DispatchScope scope;
  // Runs after the tree is consistent again and gets ids rather than pointers, so an observer may
  // itself change the tree.
  for (int id : observed_ids) {
    try {
      observer(handle, id);
    } catch (...) {
      // One failing observer call must not keep the others from running.
    }
  }
  return true;
}

bool Window::detach_element(Element* element) { return retire_roots({element}); }

void Window::detach_children(Element* element) {
  if (element == nullptr || element->window != this || element->children.empty()) return;
  std::vector<Element*> children;
  for (const auto& child : element->children) children.push_back(child.get());
  // Passed in one call, so that the children go together or not at all.
  retire_roots(children);
}

// Cuts a tree off from its window without freeing it: tokens expire and window pointers become
// null. Context menus are unlinked but not followed, so a menu held elsewhere keeps its own state.
// The set stops elements that are reached twice.
void Window::orphan_tree(Element* element) {
  std::vector<Element*> pending{element};
  std::unordered_set<Element*> seen;
  while (!pending.empty()) {
    Element* current = pending.back();
    pending.pop_back();
    if (current == nullptr || !seen.insert(current).second) continue;
    current->lifetime.reset();
    current->context_menu = nullptr;
    current->window = nullptr;
    for (const auto& child : current->children) pending.push_back(child.get());
    current->for_each_owned_raw([](Element* owned, void* list) { static_cast<std::vector<Element*>*>(list)->push_back(owned); },
                                &pending);
  }
}

void Window::free_retired_elements() {
  // Moved into a local first, so that anything retired by an element's destructor goes into the
  // member, not into the list being destroyed.
  std::vector<std::unique_ptr<Element>> retired = std::move(retired_elements);
  retired_elements.clear();
  retired.clear();
}

void Window::restore_ime_context() {
  // Makes the call repeatable: once the context is restored, a second call does nothing.
  if (!ime_suppressed) return;
  ime_caret_x = -1;
  ime_caret_y = -1;
  ime_caret_height = 0;
  if (handle != nullptr) {
    if (saved_ime_context != nullptr) {
      if (!ImmAssociateContextEx(handle, saved_ime_context, 0)) ImmAssociateContext(handle, saved_ime_context);
    } else {
      // With no context saved, the system's default one is associated again.
      ImmAssociateContextEx(handle, nullptr, IACE_DEFAULT);
    }
  }
  saved_ime_context = nullptr;
  ime_suppressed = false;
}

// ---- teardown --------------------------------------------------------------------------

void Window::finish_teardown() {
  // Kept because the member is cleared before the registry and the observer are given the handle.
  const HWND old_handle = handle;
  // Must run while handle is still set, since it restores the window's previous owner. The modal
  // owner is enabled again but not activated.
  end_modal(false);
  if (focused != nullptr) {
    focused = nullptr;
    ++focus_change_count;
  }
  restore_ime_context();
  hovered = nullptr;
  pressed = nullptr;
  pressed_ticks = false;
  tooltip_target = nullptr;
  title_bar = nullptr;
  overlays.clear();
  id_map.clear();
  if (root) orphan_tree(root.get());
  lifetime.reset();
  handle = nullptr;
  if (window_hooks().release_graphics != nullptr) window_hooks().release_graphics(*this);
  unregister_window(old_handle);
  // Moved out of the record, so it runs at most once, after the handle has left the registry.
  std::function<void(HWND)> observer = std::move(window_observer);
  window_observer = nullptr;
  if (observer) {
    try {
      observer(old_handle);
    } catch (...) {
      // Teardown goes on whatever the observer did.
    }
  }
  queue_retired_window(this);
  post_last_window_check();
}

void Window::destroy() {
  if (torn_down) return;
  // Set before any other step, so that a second call, such as the destructor's after an explicit
  // destroy, returns at once.
  torn_down = true;
  if (window_hooks().release_window_state != nullptr) window_hooks().release_window_state(*this);
  if (handle != nullptr && IsWindow(handle)) {
    // The final teardown message runs now; the caller frees this record, so it
    // must not also be queued for deferred freeing.
    const uint8_t was_queued = std::exchange(queued, uint8_t{1});
    ScopeExit restore_queued([&] { queued = was_queued; });
    DestroyWindow(handle);
  } else {
    end_modal(false);
  }
  // DestroyWindow may already have run finish_teardown, which did part of what follows. The steps
  // are repeated for a record whose window was gone or never made, and they accept finding nothing
  // left to do.
  lifetime.reset();
  if (small_icon != nullptr) DestroyIcon(std::exchange(small_icon, nullptr));
  if (big_icon != nullptr) DestroyIcon(std::exchange(big_icon, nullptr));
  if (window_hooks().release_graphics != nullptr) window_hooks().release_graphics(*this);
  id_map.clear();
  // A handle still set here was not cleared by finish_teardown, so its registry entry is removed
  // now.
  if (handle != nullptr) unregister_window(std::exchange(handle, nullptr));

  idle_callback = nullptr;
  element_observer = nullptr;
  window_observer = nullptr;
  focus_observer = nullptr;
  on_before_close = nullptr;
  on_resize = nullptr;
  on_close = nullptr;
  free_retired_elements();
  hotkeys.clear();
  overlays.clear();
  focused = hovered = pressed = tooltip_target = nullptr;
  title_bar = nullptr;
  locale = LocaleRecord{};
  theme.font_family.clear();
  if (root) {
    // Orphaned before being freed, so that element destructors find no window to call back into.
    orphan_tree(root.get());
    root.reset();
  }
}

}  // namespace mui
