/*
 * Turns the active design tree into a live top-level window and keeps it in step with edits. A
 * build goes into a hidden container that is shown only once it is complete, so a failed build
 * leaves the earlier preview standing. The id-to-uid map from the build then leads click binding
 * and media start from design nodes to their elements. PreviewWindowsContext carries the open
 * handle, its creation flags and the pending refresh between calls; click and close handlers keep
 * its address, so it must outlive the preview windows.
 */
#include "designer/canvas/preview_windows.h"

#include <algorithm>
#include <new>
#include <vector>

#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_builder.h"
#include "designer/canvas/window_locale.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/base/last_error.h"
#include "src/core/window/registry.h"
#include "src/core/window/title_bar.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

constexpr int kNotificationMs = 5000;

std::wstring statusPrefix() { return trW(L"预览窗口构建失败") + labelColon(); }

// A preview window that could not be built: the reason stands on the status
// line until a preview window builds again.
void reportFailure(PreviewWindowsContext& context, const std::wstring& text) {
  context.failure.report(context.setStatus, text);
}

// Only an integer-tagged value counts: a property stored with another tag gives the fallback, as a
// missing property or a null node does.
int intProp(const DesignNode* node, const char* key, int fallback) {
  if (node == nullptr) return fallback;
  const PropValue* value = node->props.find(key);
  return value && value->tag == PropValue::kInt ? static_cast<int>(value->intValue) : fallback;
}

// Centres on the primary screen: a 480-wide window on a 1920-wide screen gets x = 720. A window
// larger than the screen would get a negative origin, so the clamp to 0 keeps its top left corner
// in view.
void centreOnScreen(int width, int height, int& x, int& y) {
  x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

// Sets the opacity and ends the fade-in along with the visible flag, so a finished container
// appears complete at once instead of fading in.
void showAtOnce(mui::Element& element) {
  element.visible = true;
  element.opacity = 1.0f;
  element.fading_in = false;
}

// A hidden container that clips its children and never takes a hit itself.
int makeCandidate(HWND window) {
  const int id = KivImpl_UI_Panel(window, 0, 0, 0, 0, 0);
  if (id == 0) return 0;
  // A container that cannot be hidden is destroyed again, since it would show the build half done;
  // the caller sees the same 0 as for a failed creation.
  if (!KivImpl_UI_SetVisible(window, id, 0)) {
    KivImpl_UI_Destroy(window, id);
    return 0;
  }
  if (mui::Element* panel = mui::find_element(window, id)) {
    panel->clips_children = true;
    panel->enabled = false;
  }
  return id;
}

// The click binding of one node and its subtree within one bind pass.
struct ClickBinder {
  // The address of this context goes into the open-window handlers, which run long after the
  // binder itself is gone.
  PreviewWindowsContext& context;
  HWND window;
  std::map<uint64_t, int> elements;  // node uid -> element id

  // Gives null when the node has no element or the window is gone; bind then skips the node itself
  // but still goes on to its children.
  mui::Element* elementOf(const DesignNode& node) const {
    const auto found = elements.find(node.uid);
    if (found == elements.end()) return nullptr;
    mui::Window* target = mui::lookup_window(window);
    return target ? target->element_by_id(found->second) : nullptr;
  }

  void bind(const DesignNode* node) {
    // A left-out node (and its subtree) has only a placeholder, which does nothing.
    if (node == nullptr || !libraryLimitFaults(*node).empty()) return;
    const PropValue* action = node->props.find("clickAction");
    // A missing or non-integer action counts as 0, and a kind outside 1 to 3 leaves on_click as it
    // was.
    const int64_t kind = action && action->tag == PropValue::kInt ? action->intValue : 0;
    mui::Element* element = elementOf(*node);
    // The handlers below copy the handle and the texts instead of keeping the node, because the
    // design can be edited while the preview stays open.
    const HWND owner = window;
    if (element != nullptr) {
      if (kind == 1) {
        const std::string target = node->props.getString("opensWindow", "");
        if (!target.empty()) {
          PreviewWindowsContext* shared = &context;
          element->on_click = [shared, target, owner](int) { previewChildWindow(*shared, target, owner); };
        }
      } else if (kind == 2) {
        const std::string title = node->props.getString("msgTitle", tr("提示"));
        const std::string body = node->props.getString("msgBody", "");
        const std::string buttons = node->props.getString("msgButtons", tr("确定"));
        element->on_click = [owner, title, body, buttons](int) {
          KivImpl_UI_Dialog(owner, fromUtf8(title).c_str(), fromUtf8(body).c_str(), fromUtf8(buttons).c_str());
        };
      } else if (kind == 3) {
        const std::string title = node->props.getString("notifyTitle", tr("通知"));
        const std::string body = node->props.getString("notifyBody", "");
        element->on_click = [owner, title, body](int) {
          KivImpl_UI_Notify(owner, fromUtf8(title).c_str(), fromUtf8(body).c_str(), 0, kNotificationMs);
        };
      }
    }
    for (const auto& child : node->children) bind(child.get());
  }
};

}  // namespace

// Two properties, resizable and rounded, are on by default and set a bit when turned off; the
// other switches set theirs when turned on. A fixed-size topmost window gives 0x80 | 0x1000 | 0x40
// = 0x10C0. refreshPreviewWindow compares this value with the one the open window was made with,
// so a window property that is not reflected here never causes the window to be replaced.
int windowFlagsSummary(const DesignNode* root) {
  int flags = 0x80;
  if (root == nullptr) return flags;
  const PropertyMap& p = root->props;
  if (!p.getBool("resizable", true)) flags |= 0x1000;
  if (!p.getBool("rounded", true)) flags |= 0x2;
  if (p.getBool("mica", false)) flags |= 0x4;
  if (p.getBool("noTitlebar", false)) flags |= 0x10;
  if (p.getBool("topmost", false)) flags |= 0x40;
  if (p.getBool("noMinMax", false)) flags |= 0x400;
  if (p.getBool("noThemeBtn", false)) flags |= 0x800;
  // At most one of the two theme bits is set; a value other than 1 or 2 sets neither.
  const int64_t theme = p.getInt("theme", 0);
  if (theme == 1) flags |= 0x100;
  if (theme == 2) flags |= 0x200;
  return flags;
}

void bindPreviewClicks(PreviewWindowsContext& context, HWND window, const DesignNode* windowNode,
                       const PreviewUidMap& map) {
  ClickBinder binder{context, window, {}};
  // The map runs from element id to node uid, while binding walks nodes and needs the reverse. If
  // two elements carry the same uid, emplace keeps the first one met.
  for (const auto& [id, uid] : map) binder.elements.emplace(uid, id);
  binder.bind(windowNode);
}

// Walks the tree with an explicit stack and stops at the first media view that cannot start,
// leaving those not yet reached unstarted. Children are popped from the back, so the last child's
// subtree comes first. An exception during the walk becomes a false result with a message.
bool playPreviewMedia(HWND window, const DesignNode* windowNode, const PreviewUidMap& map, std::string* message) {
  if (message) message->clear();
  // Keeps a message that is already there: after a failed play call, previewReportFailure is given
  // the message to fill, and the empty text passed here then only serves to return false.
  const auto fail = [&](std::string text) {
    if (message && message->empty()) *message = std::move(text);
    return false;
  };
  try {
    if (window == nullptr || windowNode == nullptr) return fail(tr("找不到这个窗口"));
    std::map<uint64_t, int> elements;
    try {
      for (const auto& [id, uid] : map) elements.emplace(uid, id);
    } catch (const std::bad_alloc&) {
      return fail(tr("内存不足"));
    }
    std::vector<const DesignNode*> stack{windowNode};
    while (!stack.empty()) {
      const DesignNode* node = stack.back();
      stack.pop_back();
      // A left-out node (and its subtree) has nothing to play.
      if (node == nullptr || !libraryLimitFaults(*node).empty()) continue;
      if (node->type == "MediaView" && node->props.getBool("autoPlay", false) &&
          !node->props.getString("source", "").empty()) {
        const auto found = elements.find(node->uid);
        if (found == elements.end()) return fail(tr("找不到要播放的媒体控件"));
        if (!KivImpl_UI_MediaViewPlay(window, found->second)) {
          previewReportFailure(message, *node, "_UI_MediaViewPlay", -1);
          return fail(std::string());
        }
        if (mui::Element* element = mui::find_element(window, found->second)) element->invalidate_self();
      }
      for (const auto& child : node->children) {
        if (child) stack.push_back(child.get());
      }
    }
  } catch (...) {
    return fail(tr("播放时出现意外错误"));
  }
  return true;
}

// A media failure ends as a text on the status line; the callers in this file keep the window and
// its content regardless.
bool previewMedia(PreviewWindowsContext& context, HWND window, const DesignNode* windowNode, const PreviewUidMap& map) {
  std::string message;
  const bool ok = playPreviewMedia(window, windowNode, map, &message);
  if (!ok && context.setStatus) context.setStatus(trW(L"媒体预览播放失败") + labelColon() + fromUtf8(message));
  return ok;
}

namespace {

// The preview window's title: the design window's, marked as a preview.
std::wstring previewTitle(const DesignNode* root) {
  std::wstring title = root ? fromUtf8(root->props.getString("title", tr("预览"))) : trW(L"预览");
  return title + L" " + trW(L"— 预览");
}

// Shows the design window in a new preview window, which replaces the open
// one. With `place` (screen rectangle, physical pixels) the new window stands
// there at that size; otherwise it takes the design's size, centred.
void openPreviewWindowAt(PreviewWindowsContext& context, const RECT* place) {
  if (context.document == nullptr) return;
  const Document& document = *context.document;
  std::string message;
  // Checked before a window is made, so a design that does not pass leaves the open preview window
  // as it was.
  if (!designPassesCheck(context.checkDesign, document, &message)) {
    reportFailure(context, statusPrefix() + fromUtf8(message));
    return;
  }
  // Until the new window is ready, context.previewWindow goes on naming this one, so the early
  // returns below leave the old preview in use.
  const HWND oldWindow = context.previewWindow;
  const DesignNode* root = document.activeTree();
  const int width = intProp(root, "w", 480);
  const int height = intProp(root, "h", 360);
  const std::wstring title = previewTitle(root);
  const int flags = windowFlagsSummary(root);
  int x = 0, y = 0;
  centreOnScreen(width, height, x, y);

  const HWND created = KivImpl_UI_WindowCreateEx(title.c_str(), x, y, width, height, flags);
  if (created == nullptr) return;
  applyWindowLocale(created);
  if (context.windowOpened) context.windowOpened(created);
  mui::Window* window = mui::find_window(created);
  const int container = window ? makeCandidate(created) : 0;
  if (container == 0) {
    if (mui::is_live_window(created)) SendMessageW(created, WM_CLOSE, 0, 0);
    reportFailure(context, statusPrefix() + trW(L"无法创建候选预览容器"));
    return;
  }
  PreviewUidMap map;
  bool built = false;
  try {
    built = rebuildPreview(created, container, document, map, &message, true);
  } catch (...) {
    message = tr("构建时出现意外错误");
  }
  // Looked up by id after the build; null covers both a failed build and a container that no
  // longer exists.
  mui::Element* panel = built ? window->element_by_id(container) : nullptr;
  if (panel == nullptr) {
    KivImpl_UI_WindowClose(created);
    reportFailure(context, statusPrefix() + fromUtf8(message));
    return;
  }
  // The window was made centred at the design's size; it is moved to the wanted place before
  // show() is called, without changing its stacking order or activating it.
  if (place != nullptr) {
    SetWindowPos(created, nullptr, place->left, place->top, place->right - place->left, place->bottom - place->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  showAtOnce(*panel);
  bindPreviewClicks(context, created, root, map);
  window->relayout();
  InvalidateRect(created, nullptr, FALSE);
  // The handle, the flags and the map must describe the same window, so they are replaced together
  // and only after a successful build.
  context.previewWindow = created;
  context.previewFlags = flags;
  context.previewMap = std::move(map);
  PreviewWindowsContext* shared = &context;
  // The comparison matters once the window has been replaced: closing an old window must not clear
  // the handle of the new one.
  window->on_close = [shared](HWND closing) {
    if (shared->previewWindow == closing) shared->previewWindow = nullptr;
  };
  window->show();
  const bool ok = previewMedia(context, created, root, context.previewMap);
  // The old window goes only after the new one has been shown, so the user is not left without a
  // preview during the change.
  if (oldWindow != nullptr && oldWindow != created) DestroyWindow(oldWindow);
  context.failure.built(context.setStatus);
  // When media failed, previewMedia has already written its own message, so the opening text is
  // left out.
  if (ok) {
    std::wstring status = trW(L"已打开预览窗口（随编辑实时刷新）");
    if (root && root->props.getBool("noTitlebar", false)) status += trW(L"；无标题栏，按 Alt+F4 关闭");
    context.setStatus(status);
  }
}

}  // namespace

void openPreviewWindow(PreviewWindowsContext& context) { openPreviewWindowAt(context, nullptr); }

void closePreviewWindows(PreviewWindowsContext& context) {
  // The handles are copied out and the map is cleared first, because SendMessageW runs a window's
  // close handling before it returns, and the loop must not walk a map that could change
  // meanwhile. Entries of windows closed earlier are still among them and are skipped by the
  // registry check.
  std::vector<HWND> open;
  for (const auto& [surface, window] : context.childPreviews) open.push_back(window);
  open.push_back(context.previewWindow);
  context.childPreviews.clear();
  for (HWND window : open) {
    if (mui::is_live_window(window)) SendMessageW(window, WM_CLOSE, 0, 0);
  }
  context.previewWindow = nullptr;
  // A timer message that still arrives then finds nothing to do in runScheduledPreviewRefresh.
  context.refreshPending = false;
}

void schedulePreviewRefresh(PreviewWindowsContext& context, HWND owner) {
  if (context.previewWindow == nullptr) return;
  // Setting a timer with the same window and id replaces the running one, so several edits in
  // quick succession lead to a single refresh.
  if (owner == nullptr || SetTimer(owner, kPreviewRefreshTimerId, USER_TIMER_MINIMUM, nullptr) == 0) {
    refreshPreviewWindow(context);  // no timer to wait for: refresh at once rather than never
    return;
  }
  context.refreshPending = true;
}

void runScheduledPreviewRefresh(PreviewWindowsContext& context, HWND owner) {
  // A Windows timer repeats until it is killed, and one request must lead to one refresh.
  if (owner != nullptr) KillTimer(owner, kPreviewRefreshTimerId);
  if (!context.refreshPending) return;
  // Cleared before the refresh, so a request made while it runs stays pending for its own timer.
  context.refreshPending = false;
  if (owner != nullptr) UpdateWindow(owner);
  refreshPreviewWindow(context);
}

// Flags decide the path: a change in the caption buttons alone is applied in place, any other
// change replaces the window, and otherwise only the content is swapped. For a swap the candidate
// is built beside the old content, which is retired at the end; a failed build or a refused swap
// destroys the candidate and leaves the old content and its map in use.
void refreshPreviewWindow(PreviewWindowsContext& context) {
  if (context.previewWindow == nullptr || context.document == nullptr) return;
  const Document& document = *context.document;
  std::string message;
  if (!designPassesCheck(context.checkDesign, document, &message)) {
    reportFailure(context, statusPrefix() + fromUtf8(message));
    return;
  }
  const DesignNode* root = document.activeTree();
  const int flags = windowFlagsSummary(root);
  constexpr int kButtonFlags = mui::kWindowNoMinMaxButtons | mui::kWindowNoThemeButton;
  mui::Window* open = mui::find_window(context.previewWindow);
  // The XOR gives the bits that differ, and nothing may remain once the button bits are masked
  // out, so a button change combined with another one still takes the new-window path. After the
  // change in place the stored flags match and the content refresh goes on.
  if (flags != context.previewFlags && ((flags ^ context.previewFlags) & ~kButtonFlags) == 0 && open != nullptr) {
    // The caption buttons change in place.
    mui::set_caption_button_flags(*open, flags);
    context.previewFlags = flags;
  }
  if (flags != context.previewFlags) {
    // A window is made with its frame and its other settings: a new one
    // replaces it, where the user left the old one and at the size they gave it.
    RECT place{};
    // A minimised window's rectangle is not the place the user gave it, so the replacement is then
    // centred at the design's size.
    const bool placed = !IsIconic(context.previewWindow) && GetWindowRect(context.previewWindow, &place) &&
                        place.right > place.left && place.bottom > place.top;
    openPreviewWindowAt(context, placed ? &place : nullptr);
    return;
  }
  const HWND handle = context.previewWindow;
  mui::Window* window = mui::find_window(handle);
  if (window == nullptr || !window->root) return;
  const std::wstring title = previewTitle(root);
  if (window->title != title) KivImpl_UI_WindowSetTitle(handle, title.c_str());
  // Collected before the candidate is made, so the list holds the old content alone. The title bar
  // is also a child of the root and must survive the swap.
  std::vector<mui::Element*> oldContent;
  for (const auto& child : window->root->children) {
    if (child && child.get() != window->title_bar) oldContent.push_back(child.get());
  }
  const int candidate = makeCandidate(handle);
  if (candidate == 0) {
    reportFailure(context, statusPrefix() + trW(L"无法创建候选预览容器"));
    return;
  }
  try {
    PreviewUidMap map;
    if (!rebuildPreview(handle, candidate, document, map, &message, true)) {
      KivImpl_UI_Destroy(handle, candidate);
      reportFailure(context, statusPrefix() + fromUtf8(message));
      return;
    }
    // Bound while the candidate is still hidden, so its elements already have their actions when
    // they appear.
    bindPreviewClicks(context, handle, root, map);
    mui::Element* panel = window->element_by_id(candidate);
    if (panel == nullptr) {
      KivImpl_UI_Destroy(handle, candidate);
      reportFailure(context, statusPrefix() + trW(L"无法显示候选预览"));
      return;
    }
    showAtOnce(*panel);
    // With no old content there is nothing to retire, which counts as success. The map is replaced
    // only after the swap, since until then the stored one describes the elements on screen.
    if (oldContent.empty() || window->retire_roots(oldContent)) {
      context.failure.built(context.setStatus);
      context.previewMap = std::move(map);
      window->relayout();
      InvalidateRect(handle, nullptr, FALSE);
      previewMedia(context, handle, root, context.previewMap);
    } else {
      KivImpl_UI_Destroy(handle, candidate);
      reportFailure(context, statusPrefix() + trW(L"无法提交候选预览"));
    }
  } catch (const std::bad_alloc&) {
    KivImpl_UI_Destroy(handle, candidate);
    reportFailure(context, statusPrefix() + trW(L"提交候选预览时资源不足"));
  } catch (...) {
    KivImpl_UI_Destroy(handle, candidate);
    reportFailure(context, statusPrefix() + trW(L"构建时出现意外错误"));
  }
}

bool previewChildWindow(PreviewWindowsContext& context, const std::string& surfaceId, HWND owner) {
  if (context.document == nullptr) return false;
  const int index = context.document->findSurfaceIndex(surfaceId);
  const DesignNode* root = index >= 0 ? context.document->surfaces[static_cast<std::size_t>(index)].tree.get() : nullptr;
  if (root == nullptr) return false;
  // A modal window needs an owner; without one it opens as an ordinary window.
  const bool modal = root->props.getBool("modal", false) && owner != nullptr;

  // A child that is still open is shown as it stands, without a rebuild. An entry whose window is
  // gone falls through, and its handle is overwritten below.
  const auto open = context.childPreviews.find(surfaceId);
  if (open != context.childPreviews.end() && mui::is_live_window(open->second)) {
    if (modal) return KivImpl_UI_WindowShowModal(open->second, owner) != 0;
    if (mui::Window* window = mui::find_window(open->second)) window->show();
    return true;
  }

  // Too small a size takes the default, not the minimum: a width of 100 becomes 400, while 120
  // stays 120.
  int width = intProp(root, "w", 400);
  if (width < 120) width = 400;
  int height = intProp(root, "h", 300);
  if (height < 80) height = 300;
  int x = 0, y = 0;
  centreOnScreen(width, height, x, y);
  const std::wstring title = fromUtf8(root->props.getString("title", tr("子窗口"))) + L" " + trW(L"— 预览");
  const HWND created = KivImpl_UI_WindowCreateEx(title.c_str(), x, y, width, height, windowFlagsSummary(root));
  if (created == nullptr) return false;
  // Entered before the build, so closePreviewWindows can already find the window; a failed build
  // takes the entry out again.
  context.childPreviews[surfaceId] = created;
  applyWindowLocale(created);
  if (context.windowOpened) context.windowOpened(created);

  PreviewUidMap map;
  std::string message;
  bool built = false;
  try {
    built = previewBuildWindow(created, root, map, &message);
  } catch (...) {
    // A message written before the exception is kept, as it can say more than this general one.
    if (message.empty()) message = tr("构建时出现意外错误");
  }
  if (!built) {
    reportFailure(context, trW(L"子窗口预览构建失败") + labelColon() + fromUtf8(message));
    if (mui::is_live_window(created)) SendMessageW(created, WM_CLOSE, 0, 0);
    context.childPreviews.erase(surfaceId);
    return false;
  }
  bindPreviewClicks(context, created, root, map);
  if (modal) {
    KivImpl_UI_WindowShowModal(created, owner);
  } else if (mui::Window* window = mui::find_window(created)) {
    window->show();
  }
  previewMedia(context, created, root, map);
  return true;
}

}  // namespace kiv::designer
