#pragma once
// Seams through which the window host reaches services that live elsewhere in
// the library: background tasks, image loading, media events, UI Automation,
// the text editors, in-window notifications and web views. Every slot is filled
// by wire_runtime (src/wiring); a slot that is still empty means the
// service is not built in, and the host does without.
#include <windows.h>

#include <cstdint>
#include <string>

#include "src/core/base/last_error.h"
#include "src/core/element/rect.h"

namespace mui {

class Element;
class Window;

// One queued media event: the window and element it was meant for (with their
// lifetime serials) and the arguments of Element::on_media_event.
struct MediaEvent {
  uint64_t window_serial = 0;
  int element_id = 0;  // 0 = the root
  uint64_t element_serial = 0;
  int kind = 0;
  uint64_t session = 0;
  int a = 0;
  int b = 0;
};

struct ServiceHooks {
  // ---- background tasks ------------------------------------------------------
  // Cancels every task and joins the task workers (shutdown, before any window
  // is destroyed). Afterwards no task posts to a window.
  void (*cancel_all_tasks)() = nullptr;
  // Cancels and erases every task that reports to the window (its final teardown).
  void (*cancel_window_tasks)(HWND window) = nullptr;
  // WM_KIV_ASYNC_PROGRESS: clears the task's progress-pending flag and calls its
  // progress callback on this (UI) thread; unknown ids are ignored.
  void (*deliver_task_progress)(int task_id) = nullptr;
  // WM_KIV_ASYNC_DONE: calls the task's done callback, then erases the task.
  void (*deliver_task_done)(int task_id) = nullptr;

  // ---- images ------------------------------------------------------------------
  void (*stop_image_decoder)() = nullptr;          // decoder threads stopped, cache dropped
  void (*stop_network_image_workers)() = nullptr;  // requests cancelled, workers joined

  // ---- graphics -------------------------------------------------------------------
  // Releases the graphics devices (moving the device generation on, so that
  // every window rebuilds its device objects later) and the process-wide
  // factories, uninitialising COM when the library initialised it (shutdown).
  void (*release_graphics)() = nullptr;

  // ---- media events (the caller never holds the media lock) -------------------
  // Drops every queued event of the window (serial 0: of every serial).
  void (*drop_media_events)(HWND window, uint64_t window_serial) = nullptr;
  // Clears the bucket's posted flag before a drain.
  void (*begin_media_drain)(HWND window, uint64_t window_serial) = nullptr;
  // Takes the bucket's oldest event; false when it is empty.
  bool (*pop_media_event)(HWND window, uint64_t window_serial, MediaEvent* event) = nullptr;
  // After a drain: events left and no message outstanding -> post again (and
  // empty the bucket when that post fails).
  void (*end_media_drain)(HWND window, uint64_t window_serial) = nullptr;

  // ---- UI Automation -----------------------------------------------------------
  // WM_GETOBJECT for the root object: the provider's answer, 0 to fall back
  // to the default handling.
  LRESULT (*answer_get_object)(Window& window, WPARAM wparam, LPARAM lparam) = nullptr;
  // WM_KIV_UIA_CALL: runs the filed call; 1 when the token was registered.
  LRESULT (*run_uia_call)(Window* window, LPARAM token) = nullptr;
  // Raises the focus-changed event for the element (null: the window itself)
  // when clients listen.
  void (*raise_focus_changed)(Window& window, Element* focused) = nullptr;

  // ---- text editors ------------------------------------------------------------
  // _UI_SetText on an element whose class keeps its text its own way (number
  // input, date and time pickers, text editors). Answers false when the
  // element's class is not one of them; otherwise true with `code` set to the
  // outcome (Success, or InvalidArgument when the text is refused).
  bool (*set_text_by_class)(Element& element, const std::wstring& text, LastErrorCode* code) = nullptr;
  // The edit menu's choice on a text editor: 0 cut, 1 copy, 2 paste, 3 select
  // all. Answers false when the element is not a text editor.
  bool (*apply_edit_choice)(Element& editor, int choice) = nullptr;
  // Resets the editor's edit-kind state (after the edit menu gave it focus).
  void (*reset_edit_kind)(Element& editor) = nullptr;
  // Shows a text in an editor as its whole text, without the change callback
  // or an undo step, the caret at its end and no selection (a web view's
  // bound address bar following the page). False when the element is not a
  // text editor.
  bool (*show_editor_text)(Element& editor, const std::wstring& text) = nullptr;

  // ---- widgets -----------------------------------------------------------------------
  // After _UI_SetBounds stored the requested rectangle: widgets that size
  // themselves (combo box width, radio group and sidebar height) switch their
  // automatic size on or off and may fix the requested height.
  void (*adjust_set_bounds)(Element& element) = nullptr;

  // ---- in-window notifications -------------------------------------------------
  // True while the window shows notifications (the animation timer then runs).
  bool (*notifications_showing)(const Window& window) = nullptr;
  // Removes the notifications whose time is over; true when any was removed,
  // with the rectangle the stack last occupied.
  bool (*expire_notifications)(Window& window, uint64_t now_ms, Rect* last_stack) = nullptr;

  // ---- title bar ------------------------------------------------------------------
  // The caption button under a client point (non-zero), or 0.
  int (*title_bar_button_at)(Element& title_bar, int x, int y) = nullptr;

  // ---- web views ------------------------------------------------------------------
  // Union of the rectangles of shown web views in the tree; false when none.
  bool (*collect_webview_rect)(Element& root, Rect* out) = nullptr;
};

ServiceHooks& service_hooks();

}  // namespace mui
