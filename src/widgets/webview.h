#pragma once
// The web view: an element that shows pages of the browser runtime in tabs.
// Each tab's browser draws into a composition visual hung under the window's
// root visual and moved onto the element, so the element paints only a
// placeholder (before the first tab, or when the runtime failed) and a plain
// panel while a window overlay covers it. Mouse input routed to the element
// goes on to the current tab; the browser takes keys directly once it has
// focus and hands back the window's hotkeys.
//
// Everything runs on the UI thread. The runtime calls the handlers given to
// it on that thread too, always after the call that registered them has
// returned; each handler does nothing once the element is gone. Script
// callbacks are never called from a runtime handler, only from a deferred
// step of the window.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/core/element/element.h"
#include "src/services/webview/webview2_api.h"
#include "src/widgets/webview_model.h"

struct IDCompositionDevice;
struct IDCompositionVisual;

namespace mui {

class WebView : public Element {
 public:
  // The script's callback of the whole family: (window, element id, a, b).
  using ScriptFunction = void(__stdcall*)(HWND, int element_id, int a, int b);
  // A bound tab or pick callback, given the tab id.
  using TabCallable = std::function<void(int tab_id)>;

  inline static constexpr std::size_t kMaxTabs = 64;
  inline static constexpr std::size_t kMaxRequests = 256;

  // One browser of the web view; owned by m_tabs. A failed tab has no
  // browser objects and keeps the failure in `error`.
  struct Tab {
    Tab() = default;
    Tab(const Tab&) = delete;
    Tab& operator=(const Tab&) = delete;
    // Releases the webview, visual, composition controller and controller, in that order.
    ~Tab();

    int id = 0;
    webview2::ICoreWebView2Controller* controller = nullptr;
    webview2::ICoreWebView2CompositionController* composition = nullptr;
    IDCompositionVisual* visual = nullptr;
    webview2::ICoreWebView2* webview = nullptr;
    webview2::EventToken source_token;
    webview2::EventToken new_window_token;
    webview2::EventToken title_token;
    webview2::EventToken accelerator_token;
    webview2::EventToken starting_token;
    webview2::EventToken completed_token;
    webview2::EventToken message_token;
    std::wstring title;
    std::wstring url;
    bool loading = false;
    bool locator_ready = false;
    bool failed = false;
    HRESULT error = S_OK;
    uint64_t navigation = 0;
  };

  // A tab asked for before the environment exists.
  struct PendingTab {
    std::wstring url;
    bool activate = true;
    int id = 0;
  };

  // One script, DevTools or locator call and its result, held until released.
  struct EvalRequest {
    using ResultFormat = EvalResultFormat;
    int id = 0;
    int status = 0;  // 0 pending, 1 done, 2 failed
    HRESULT error = S_OK;
    std::wstring result;
    std::size_t result_bytes = 0;
    ScriptFunction callback = nullptr;
    ResultFormat format = ResultFormat::RawJson;
    int tab_id = 0;
    uint64_t navigation = 0;
  };

  explicit WebView(const wchar_t* initial_url);
  ~WebView() override;

  // ---- element operations ----------------------------------------------------------
  std::wstring_view type_name() const override;
  void on_visibility_changed(bool shown) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // What its paint starts besides drawing, for a whole frame that cannot show
  // it: the browser is made, and the page's visual follows the element's box.
  void prepare_unpainted(RenderContext& ctx) override;
  void on_mouse_leave() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_mouse_wheel(int delta) override;
  void complete_request(int request_id) override;
  void flush_deferred_events() override;
  bool can_focus() const override { return enabled; }

  // ---- host ------------------------------------------------------------------------------
  // Starts the environment on the first paint (once; nothing after a failure).
  void start_init();
  void on_environment_created(HRESULT hr, webview2::ICoreWebView2Environment* environment);
  // Pushes the laid-out rectangle and the part of it that shows to the tabs
  // when either changed, and hides or shows the page as it leaves or comes
  // back into view.
  void sync_tab_bounds();
  // Places the tab's page on the element's box, clipped to the part of the
  // box that shows.
  void apply_tab_bounds(Tab& tab);
  // Shows the current tab's browser exactly when the element is shown, some
  // of it is inside every clipping ancestor and the window, and it is not
  // covered by an overlay; hides every other one.
  void update_tab_visibility();
  void send_mouse_input(int kind, int x, int y, int data);

  // ---- tabs ------------------------------------------------------------------------------
  // The next tab id, or 0 with code 9 at 64 tabs (pending and spawning ones
  // counted) or when the ids are used up.
  int allocate_tab_id();
  // Opens a tab (NULL: "about:blank"); its id, or 0 with code 4 (address), 8
  // (environment failed) or 9 (limit). The tab arrives later.
  int open_tab(const wchar_t* url);
  void spawn_tab_with_env(const std::wstring& url, bool activate, int tab_id);
  void on_composition_controller_created(const std::wstring& url, bool activate, int tab_id, HRESULT hr,
                                         webview2::ICoreWebView2CompositionController* composition);
  void add_failed_tab(const std::wstring& url, bool activate, int tab_id, HRESULT hr);
  void switch_to_index(int index);
  void close_tab(int tab_id);
  // Writes the current tab's address into the bound address bar.
  void sync_address_bar();

  Tab* find_tab(int tab_id);
  int tab_index(int tab_id) const;
  Tab* current_tab();

  // Commands on the current tab; false when there is no tab, no browser, or
  // the browser refused.
  bool navigate(const wchar_t* url);
  bool reload();
  bool go_back();
  bool go_forward();
  bool set_zoom(double zoom);
  double get_zoom();

  // ---- tab events and hotkeys ------------------------------------------------------------------------
  void wire_tab_events(Tab& tab);
  void unwire_tab_events(Tab& tab);
  void on_source_changed(int tab_id);
  void on_new_window_requested(webview2::ICoreWebView2NewWindowRequestedEventArgs* args);
  void on_title_changed(int tab_id);
  void on_navigation_starting(int tab_id, webview2::ICoreWebView2NavigationStartingEventArgs* args);
  void on_navigation_completed(int tab_id);
  void on_accelerator_key(webview2::ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  void enqueue_tab_event(uint8_t kind, int tab_id);
  void post_tab_event_wake();

  // ---- element picker -------------------------------------------------------------------------------
  bool start_pick();
  void stop_pick();
  void on_pick_script_done(int tab_id, uint64_t navigation, HRESULT hr, const wchar_t* result_json);
  void on_web_message(int tab_id, webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
  void queue_pick_callback(int tab_id, std::wstring payload);
  void fire_pick_callback(int tab_id, const std::wstring& payload);
  // Ends the pick state without a page call (the pick's tab navigated or closed).
  void clear_pick_state();

  // ---- script requests ---------------------------------------------------------------------------------
  int create_request(ScriptFunction callback, EvalResultFormat format, int tab_id, uint64_t navigation);
  int submit_script_async(const wchar_t* script, ScriptFunction callback, EvalResultFormat format);
  int call_cdp_async(const wchar_t* method, const wchar_t* parameters, ScriptFunction callback);
  void on_script_completed(int request_id, HRESULT hr, const wchar_t* result_json);
  void complete_eval_request(int request_id, HRESULT hr, const wchar_t* result);
  void fail_tab_requests(int tab_id, HRESULT hr);
  // False with code 7 for an unknown id.
  bool release_request(int request_id);
  // The request, or null for an unknown id.
  EvalRequest* find_request(int request_id);
  // A locator operation as a request (argument checks: code 4).
  int locator_async(unsigned op, const wchar_t* mode, const wchar_t* selector, int index, const wchar_t* value,
                    ScriptFunction callback);
  void on_locator_script_added(int tab_id, HRESULT hr);

  // ---- profile folders -------------------------------------------------------------------------------
  static bool make_profile_folder(std::wstring* out);
  static void cleanup_stale_profiles(const std::wstring& program_folder);
  static void delete_profile_folder(const std::wstring& path);

  // ---- fields ------------------------------------------------------------------------------------------
  std::wstring m_initial_url;
  int m_address_bar_id = 0;
  TabCallable m_on_tab_added;
  TabCallable m_on_tab_title;
  TabCallable m_on_tab_closed;
  TabCallable m_on_tab_loading;
  TabCallable m_on_pick;
  webview2::ICoreWebView2Environment* m_environment = nullptr;
  std::vector<std::unique_ptr<Tab>> m_tabs;
  int m_current = -1;
  int64_t m_next_tab_id = 1;
  int m_pending_spawns = 0;
  bool m_init_started = false;
  bool m_init_failed = false;
  std::wstring m_profile_dir;
  bool m_covered = false;
  bool m_shown = true;
  RECT m_applied_bounds{0, 0, 0, 0};
  // The part of the box that showed when last pushed, relative to the box
  // (empty when none of it showed), and whether any of it showed when the
  // page's visibility was last decided.
  RECT m_applied_clip{0, 0, 0, 0};
  bool m_in_view = true;
  std::vector<PendingTab> m_pending_tabs;
  std::deque<TabEvent> m_tab_events;
  bool m_wake_pending = false;
  std::wstring m_pick_result;
  bool m_picking = false;
  std::wstring m_pick_nonce;
  std::wstring m_pick_url;
  int m_pick_tab = 0;
  uint64_t m_pick_navigation = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::unordered_map<int, std::shared_ptr<EvalRequest>> m_requests;
  int m_next_request_id = 1;
  bool m_warned_192 = false;
  bool m_warned_224 = false;
  bool m_limit_logged = false;
  std::size_t m_retained_bytes = 0;

 private:
  // The composition device and root visual the tabs' visuals hang under,
  // held so that the visuals can be taken down even after the element has
  // left its window (and the window its drawing objects).
  IDCompositionDevice* m_host_device = nullptr;
  IDCompositionVisual* m_host_root = nullptr;

  // The window's composition objects changed (its drawing objects were made
  // anew): the tabs' visuals move to the new root visual.
  void follow_window_composition();
  void hang_visual(Tab& tab);
  void commit_composition();
  // The part of the box inside every scrolling or clipping ancestor and the
  // window's client area, relative to the box; empty when none is.
  RECT shown_clip() const;
  // Whether the current page may show now (the element shown, in view and
  // not covered); notes whether it is in view.
  bool page_shows();
  // Tab events and picks travel as deferred element events of the window.
  bool post_step(std::function<void(WebView&)> step);
  // Runs a script in the current tab's page as a request.
  int start_request(int request_id, const std::function<HRESULT(Tab&, int request_id)>& call);
};

}  // namespace mui
