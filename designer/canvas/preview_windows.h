#pragma once
// The preview windows: the active design window shown as a real top-level
// library window that takes input, where media load and click actions run
// (open a child window, show a message dialog, show a notification). The
// preview window follows every committed canvas rebuild until it is closed;
// child windows opened by click actions are not refreshed.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "designer/canvas/build_failure_line.h"
#include "designer/canvas/preview_builder.h"
#include "designer/canvas/preview_map.h"
#include "designer/document/document.h"

namespace kiv::designer {

struct PreviewWindowsContext {
  Document* document = nullptr;
  std::function<void(const std::wstring& text)> setStatus;
  BuildFailureLine failure;      // the report of a preview window that could not be built
  DesignCheckHook checkDesign;   // empty: the read-only validation
  HWND previewWindow = nullptr;  // 0 while no preview window is open
  int previewFlags = -1;         // creation flags of the open preview window
  bool refreshPending = false;   // a refresh waits for the main window's next frame
  PreviewUidMap previewMap;
  // Surface id -> its child preview; entries stay after the window closes
  // and a stale handle is recognised by the registry.
  std::map<std::string, HWND> childPreviews;
  // Told of every preview window made, the main one's and the child windows'.
  std::function<void(HWND)> windowOpened;
};

// Creation flags a preview window of the design window gets.
int windowFlagsSummary(const DesignNode* root);

// Timer of the main window that runs a scheduled preview refresh. The system
// hands out WM_TIMER only once nothing else is queued and no window is left to
// paint, so the refresh runs after the main window has drawn the edit.
inline constexpr UINT_PTR kPreviewRefreshTimerId = 54706;

void openPreviewWindow(PreviewWindowsContext& context);
// Closes the preview window and every child preview still open. They have
// no owner, so nothing else closes them with the main window, and the program
// runs until no window is left.
void closePreviewWindows(PreviewWindowsContext& context);
void refreshPreviewWindow(PreviewWindowsContext& context);
// Asks for refreshPreviewWindow once `owner` (the main window) has drawn what
// changed. A new preview window takes far longer to make than the edit that
// asks for it: the canvas and the inspector show the edit first, the preview
// follows. Nothing when no preview window is open.
void schedulePreviewRefresh(PreviewWindowsContext& context, HWND owner);
// The timer's handler: the scheduled refresh, after any paint `owner` still owes.
void runScheduledPreviewRefresh(PreviewWindowsContext& context, HWND owner);
// The open-window click action: shows the surface's child preview (building
// it when none is open), modal over the owner when the window is modal.
bool previewChildWindow(PreviewWindowsContext& context, const std::string& surfaceId, HWND owner);
// Binds the click actions of the window node's tree to their elements.
void bindPreviewClicks(PreviewWindowsContext& context, HWND window, const DesignNode* windowNode,
                       const PreviewUidMap& map);
// Starts the media views marked to play on their own.
bool playPreviewMedia(HWND window, const DesignNode* windowNode, const PreviewUidMap& map, std::string* message);
bool previewMedia(PreviewWindowsContext& context, HWND window, const DesignNode* windowNode, const PreviewUidMap& map);

}  // namespace kiv::designer
