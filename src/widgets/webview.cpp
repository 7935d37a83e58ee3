// The web view's host part: the element itself, the start of the browser
// environment at the first paint, painting, the tabs' bounds and visibility
// under the window's composition tree, mouse forwarding and destruction.
#include "src/widgets/webview.h"

#include <dcomp.h>

#include <cmath>
#include <utility>

#include "src/core/base/log_format.h"
#include "src/core/log/log.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/render_context.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/text/text_utils.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/services/webview/web_runtime.h"
#include "src/widgets/webview_handlers.h"

namespace mui {

using webview_detail::guarded_handler;

namespace {

// The loader library could not be found: the runtime is not there.
const HRESULT kRuntimeMissing = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

template <class T>
void release(T*& p) {
  if (p != nullptr) std::exchange(p, nullptr)->Release();
}

bool valid_url(const std::wstring& url) { return is_valid_url_text(url.c_str(), url.size()); }

// The page draws only inside `clip`, given relative to the visual's offset.
void clip_visual(IDCompositionVisual& visual, const RECT& clip) {
  visual.SetClip(D2D_RECT_F{static_cast<float>(clip.left), static_cast<float>(clip.top),
                            static_cast<float>(clip.right), static_cast<float>(clip.bottom)});
}

}  // namespace

WebView::Tab::~Tab() {
  release(webview);
  release(visual);
  release(composition);
  release(controller);
}

WebView::WebView(const wchar_t* initial_url) : m_initial_url(initial_url != nullptr ? initial_url : L"") {}

WebView::~WebView() {
  // First: every handler the runtime still holds now does nothing.
  *m_alive = false;
  for (auto& tab : m_tabs) {
    unwire_tab_events(*tab);
    if (tab->visual != nullptr && m_host_root != nullptr) m_host_root->RemoveVisual(tab->visual);
    if (tab->controller != nullptr) tab->controller->Close();
  }
  commit_composition();
  m_tabs.clear();
  release(m_environment);
  release(m_host_root);
  release(m_host_device);
  delete_profile_folder(m_profile_dir);
  m_profile_dir.clear();
  // Requests go without their callbacks.
  m_requests.clear();
  m_tab_events.clear();
  m_pending_tabs.clear();
  m_on_tab_added = nullptr;
  m_on_tab_title = nullptr;
  m_on_tab_closed = nullptr;
  m_on_tab_loading = nullptr;
  m_on_pick = nullptr;
}

std::wstring_view WebView::type_name() const { return L"WebView"; }

// ---- the environment ---------------------------------------------------------------------

void WebView::start_init() {
  if (m_environment != nullptr || m_init_started || m_init_failed || window == nullptr) return;
  m_init_started = true;
  const std::wstring url = valid_url(m_initial_url) ? m_initial_url : std::wstring(L"about:blank");
  const int id = allocate_tab_id();
  if (id == 0) {
    m_init_started = false;
    m_init_failed = true;
    return;
  }
  m_pending_tabs.push_back(PendingTab{url, true, id});

  // Every pending tab (those asked for before the first paint too) fails with `hr`.
  auto fail_pending = [this](HRESULT hr) {
    m_init_started = false;
    m_init_failed = true;
    std::vector<PendingTab> pending = std::move(m_pending_tabs);
    m_pending_tabs.clear();
    for (const PendingTab& tab : pending) add_failed_tab(tab.url, tab.activate, tab.id, hr);
    invalidate();
  };

  std::wstring folder;
  if (!make_profile_folder(&folder)) {
    log_printf(kLogLevelError, L"WebView could not create an isolated profile directory");
    fail_pending(web_result::kNoProfileFolder);
    return;
  }
  m_profile_dir = std::move(folder);

  const WebRuntimeEntryPoints runtime = web_runtime();
  HRESULT hr = kRuntimeMissing;
  if (runtime.create_environment != nullptr) {
    auto handler = guarded_handler<webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        *this, [this](HRESULT result, webview2::ICoreWebView2Environment* environment) {
          on_environment_created(result, environment);
        });
    hr = runtime.create_environment(nullptr, m_profile_dir.c_str(), nullptr, handler.get());
  }
  if (FAILED(hr)) fail_pending(hr);
}

void WebView::on_environment_created(HRESULT hr, webview2::ICoreWebView2Environment* environment) {
  m_init_started = false;
  if (SUCCEEDED(hr) && environment != nullptr) {
    environment->AddRef();
    release(m_environment);
    m_environment = environment;
    if (m_pending_tabs.empty()) {
      const int id = allocate_tab_id();
      if (id == 0) {
        m_init_failed = true;
        return;
      }
      m_pending_tabs.push_back(PendingTab{L"about:blank", true, id});
    }
    std::vector<PendingTab> pending = std::move(m_pending_tabs);
    m_pending_tabs.clear();
    m_pending_spawns += static_cast<int>(pending.size());
    for (const PendingTab& tab : pending) spawn_tab_with_env(tab.url, tab.activate, tab.id);
    return;
  }
  m_init_failed = true;
  std::vector<PendingTab> pending = std::move(m_pending_tabs);
  m_pending_tabs.clear();
  for (const PendingTab& tab : pending) add_failed_tab(tab.url, tab.activate, tab.id, FAILED(hr) ? hr : E_FAIL);
  invalidate();
}

// ---- painting ------------------------------------------------------------------------------

void WebView::paint(RenderContext& ctx, const Theme& theme) {
  start_init();
  Tab* tab = current_tab();
  if (tab == nullptr || tab->controller == nullptr) {
    if (!m_tabs.empty()) sync_tab_bounds();
    // No browser to show: before the first tab, or the current tab's browser
    // could not be made (the runtime is missing, say).
    ctx.fill_rounded_rect(bounds, theme.panel_bg, theme.radius);
    ctx.stroke_rounded_rect(bounds, theme.border, 1.0f, theme.radius);
    const bool failed = m_init_failed || tab != nullptr;
    const std::wstring text = window != nullptr
                                  ? get_builtin_string(window->locale, failed ? BuiltinString::WebViewUnavailable
                                                                              : BuiltinString::WebPageLoading)
                                  : std::wstring();
    ctx.draw_text(text, bounds, theme.text_secondary, theme.font_size, theme.font_family, kAlignCentre, kAlignCentre,
                  false, true);
    return;
  }
  sync_tab_bounds();
  if (window != nullptr) {
    const bool covered = rect_under_overlay(*window, bounds, ctx, theme);
    if (covered != m_covered) {
      m_covered = covered;
      update_tab_visibility();
    }
  }
  // Under an overlay the page is hidden and a plain panel stands in for it;
  // otherwise the page shows through.
  if (m_covered) ctx.fill_rounded_rect(bounds, theme.panel_bg, theme.radius);
}

void WebView::prepare_unpainted(RenderContext&) {
  start_init();
  sync_tab_bounds();
}

// ---- bounds, visibility and the composition tree ------------------------------------------------

void WebView::sync_tab_bounds() {
  if (m_tabs.empty() || window == nullptr) return;
  follow_window_composition();
  const RECT rect{bounds.x, bounds.y, static_cast<LONG>(int64_t{bounds.x} + bounds.w),
                  static_cast<LONG>(int64_t{bounds.y} + bounds.h)};
  // The page is a visual over everything the window draws, so what a scroll
  // view or another clipping ancestor cuts from the element must be cut from
  // the page too. Only the clip changes while the page keeps its full size,
  // so it neither reflows nor shifts as it is scrolled.
  const RECT clip = shown_clip();
  const bool moved = !EqualRect(&rect, &m_applied_bounds);
  if (moved || !EqualRect(&clip, &m_applied_clip)) {
    for (auto& tab : m_tabs) {
      if (tab->controller == nullptr) continue;
      if (moved) {
        apply_tab_bounds(*tab);
        tab->controller->NotifyParentWindowPositionChanged();
      } else if (tab->visual != nullptr) {
        clip_visual(*tab->visual, clip);
      }
    }
    commit_composition();
    m_applied_bounds = rect;
    m_applied_clip = clip;
  }
  // With the last of the box scrolled out the browser is hidden; it shows
  // again with the first of it back.
  if (IsRectEmpty(&clip) == m_in_view) update_tab_visibility();
}

RECT WebView::shown_clip() const {
  Rect part{};
  if (!shown_part(*this, part)) return RECT{0, 0, 0, 0};
  const int64_t left = int64_t{part.x} - bounds.x;
  const int64_t top = int64_t{part.y} - bounds.y;
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + part.w),
              static_cast<LONG>(top + part.h)};
}

bool WebView::page_shows() {
  const RECT clip = shown_clip();
  m_in_view = !IsRectEmpty(&clip);
  return m_shown && !m_covered && m_in_view;
}

void WebView::apply_tab_bounds(Tab& tab) {
  if (tab.controller == nullptr || window == nullptr) return;
  if (tab.visual != nullptr) {
    tab.visual->SetOffsetX(static_cast<float>(bounds.x));
    tab.visual->SetOffsetY(static_cast<float>(bounds.y));
    clip_visual(*tab.visual, shown_clip());
  }
  ComRef<webview2::ICoreWebView2Controller3> raw_pixels;
  if (SUCCEEDED(tab.controller->QueryInterface(webview2::kIidController3, reinterpret_cast<void**>(raw_pixels.put()))) &&
      raw_pixels) {
    raw_pixels->put_BoundsMode(webview2::kBoundsRawPixels);
    raw_pixels->put_RasterizationScale(static_cast<double>(window_scale()));
  }
  // The offset lives in the visual.
  tab.controller->put_Bounds(RECT{0, 0, bounds.w, bounds.h});
}

void WebView::update_tab_visibility() {
  const bool shows = page_shows();
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    Tab& tab = *m_tabs[i];
    if (tab.controller == nullptr) continue;
    const bool show = static_cast<int>(i) == m_current && shows;
    tab.controller->put_IsVisible(show ? TRUE : FALSE);
  }
  commit_composition();
}

void WebView::on_visibility_changed(bool shown) {
  if (shown == m_shown) return;
  m_shown = shown;
  update_tab_visibility();
}

void WebView::commit_composition() {
  if (m_host_device != nullptr) {
    m_host_device->Commit();
  } else if (window != nullptr) {
    if (IDCompositionDevice* device = window_composition_device(*window)) device->Commit();
  }
}

void WebView::hang_visual(Tab& tab) {
  if (window == nullptr || tab.composition == nullptr || tab.visual != nullptr) return;
  IDCompositionDevice* device = window_composition_device(*window);
  IDCompositionVisual* root = window_root_visual(*window);
  if (device == nullptr || root == nullptr) return;
  if (m_host_root == nullptr) {
    device->AddRef();
    root->AddRef();
    m_host_device = device;
    m_host_root = root;
  }
  IDCompositionVisual* visual = nullptr;
  if (FAILED(m_host_device->CreateVisual(&visual)) || visual == nullptr) return;
  m_host_root->AddVisual(visual, TRUE, nullptr);
  tab.composition->put_RootVisualTarget(visual);
  tab.visual = visual;
}

void WebView::follow_window_composition() {
  if (m_host_root == nullptr || window == nullptr) return;
  IDCompositionVisual* root = window_root_visual(*window);
  if (root == m_host_root) return;
  // The window made its drawing objects anew (a lost device, say): the old
  // root visual shows nothing any more, so every page moves to the new one.
  for (auto& tab : m_tabs) {
    if (tab->visual == nullptr) continue;
    m_host_root->RemoveVisual(tab->visual);
    release(tab->visual);
  }
  m_host_device->Commit();
  release(m_host_root);
  release(m_host_device);
  for (auto& tab : m_tabs) hang_visual(*tab);
  m_applied_bounds = RECT{0, 0, 0, 0};
  update_tab_visibility();
}

// ---- mouse ----------------------------------------------------------------------------------

void WebView::send_mouse_input(int kind, int x, int y, int data) {
  Tab* tab = current_tab();
  if (tab == nullptr || tab->composition == nullptr) return;
  int keys = webview2::kKeysNone;
  if (GetKeyState(VK_LBUTTON) < 0) keys |= webview2::kKeyLeftButton;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= webview2::kKeyRightButton;
  if (GetKeyState(VK_SHIFT) < 0) keys |= webview2::kKeyShift;
  if (GetKeyState(VK_CONTROL) < 0) keys |= webview2::kKeyControl;
  if (GetKeyState(VK_MBUTTON) < 0) keys |= webview2::kKeyMiddleButton;
  const POINT point{static_cast<LONG>(int64_t{x} - bounds.x), static_cast<LONG>(int64_t{y} - bounds.y)};
  tab->composition->SendMouseInput(static_cast<webview2::MouseEventKind>(kind),
                                   static_cast<webview2::MouseVirtualKeys>(keys), static_cast<UINT32>(data), point);
}

void WebView::on_mouse_down(int x, int y, MouseButton button) {
  if (Tab* tab = current_tab(); tab != nullptr && tab->controller != nullptr) {
    tab->controller->MoveFocus(webview2::kFocusProgrammatic);
  }
  const int kind = button == MouseButton::Left    ? webview2::kLeftButtonDown
                   : button == MouseButton::Right ? webview2::kRightButtonDown
                                                  : webview2::kMiddleButtonDown;
  send_mouse_input(kind, x, y, 0);
}

void WebView::on_mouse_up(int x, int y, MouseButton button) {
  const int kind = button == MouseButton::Left    ? webview2::kLeftButtonUp
                   : button == MouseButton::Right ? webview2::kRightButtonUp
                                                  : webview2::kMiddleButtonUp;
  send_mouse_input(kind, x, y, 0);
}

void WebView::on_mouse_move(int x, int y) { send_mouse_input(webview2::kMouseMove, x, y, 0); }

void WebView::on_mouse_wheel(int delta) {
  // The window scaled the wheel by the DPI; the browser takes it unscaled,
  // and a small turn must not vanish.
  int data = delta;
  const float scale = window != nullptr ? window->dpi_scale : 0.0f;
  if (scale > 0.0f && std::isfinite(scale)) {
    data = static_cast<int>(static_cast<double>(delta) / static_cast<double>(scale));
    if (data == 0 && delta != 0) data = delta > 0 ? 1 : -1;
  }
  const int x = window != nullptr ? window->last_mouse_x : bounds.x;
  const int y = window != nullptr ? window->last_mouse_y : bounds.y;
  send_mouse_input(webview2::kMouseWheel, x, y, data);
}

void WebView::on_mouse_leave() {
  if (Tab* tab = current_tab(); tab != nullptr && tab->composition != nullptr) {
    tab->composition->SendMouseInput(webview2::kMouseLeave, webview2::kKeysNone, 0, POINT{0, 0});
  }
  hovered = false;
  invalidate_self();
}

}  // namespace mui
