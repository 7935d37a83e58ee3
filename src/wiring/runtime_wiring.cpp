/*
 * Fills the function-pointer tables through which core code calls services and widgets, and
 * reports slots left empty. wire_runtime runs the installers, and unwired_hooks then walks kSlots,
 * which has a row for each slot of WindowHooks, ServiceHooks and NotificationLayer. The two share
 * no state but the tables themselves, so unwired_hooks tells something about the wiring only after
 * wire_runtime has returned.
 */
#include "src/wiring/runtime_wiring.h"

#include <iterator>
#include <mutex>

#include "src/core/loop/service_hooks.h"
#include "src/core/loop/task_window.h"
#include "src/core/platform/system_clock_win32.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/window/system_theme_win32.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "src/services/images/image_services.h"
#include "src/services/media/media_events.h"
#include "src/services/tasks/async_engine.h"
#include "src/services/uia/uia_provider.h"
#include "src/widgets/notifications.h"
#include "src/widgets/picker_hooks.h"
#include "src/widgets/self_sizing.h"
#include "src/widgets/text_edit_base.h"

namespace mui {

// May be called repeatedly and from several threads: the installers run once, and a caller
// arriving meanwhile waits until they are done. If one throws, the flag stays unset and the next
// call runs the whole list again.
void wire_runtime() {
  static std::once_flag wired;
  std::call_once(wired, [] {
    install_system_clock();
    install_system_sources();
    install_window_services();
    install_window_procedure();
    install_task_window_hook();
    install_render_hooks();
    install_notifications();
    install_text_editors();
    install_background_tasks();
    install_image_services();
    install_self_sizing_widgets();
    install_picker_hooks();
    install_media_services();
    install_ui_automation();
  });
}

namespace {

// One row per slot of the two hook tables; the size checks below make a slot
// that is added without a row fail to build.
struct HookSlot {
  const char* name;
  // Reads the slot at the time of the call, so the table can be constexpr while the hooks are
  // filled at run time.
  bool (*filled)();
};

// Builds both halves of a row from the same two words: WindowHooks and window_proc give the name
// "WindowHooks.window_proc" and a captureless lambda that tests
// WindowHooks_instance().window_proc.
#define KIV_HOOK_SLOT(table, slot) {#table "." #slot, [] { return table##_instance().slot != nullptr; }}

// The macro pastes _instance onto the type name, so each table needs an accessor spelled this way.
WindowHooks& WindowHooks_instance() { return window_hooks(); }
ServiceHooks& ServiceHooks_instance() { return service_hooks(); }
NotificationLayer& NotificationLayer_instance() { return notification_layer(); }

// A new slot needs a row in its table's group. The checks below compare counts and not names, so
// each row must name a different slot.
constexpr HookSlot kSlots[] = {
    KIV_HOOK_SLOT(WindowHooks, window_proc),
    KIV_HOOK_SLOT(WindowHooks, ensure_task_window),
    KIV_HOOK_SLOT(WindowHooks, ensure_graphics_factories),
    KIV_HOOK_SLOT(WindowHooks, make_title_bar),
    KIV_HOOK_SLOT(WindowHooks, make_measurer),
    KIV_HOOK_SLOT(WindowHooks, render_frame),
    KIV_HOOK_SLOT(WindowHooks, present_last_frame),
    KIV_HOOK_SLOT(WindowHooks, release_graphics),
    KIV_HOOK_SLOT(WindowHooks, drop_dpi_resources),
    KIV_HOOK_SLOT(WindowHooks, resize_surfaces),
    KIV_HOOK_SLOT(WindowHooks, forget_element),
    KIV_HOOK_SLOT(WindowHooks, update_animation_timer),
    KIV_HOOK_SLOT(WindowHooks, release_window_state),
    // First service slot: kWindowHookCount rows above.
    KIV_HOOK_SLOT(ServiceHooks, cancel_all_tasks),
    KIV_HOOK_SLOT(ServiceHooks, cancel_window_tasks),
    KIV_HOOK_SLOT(ServiceHooks, deliver_task_progress),
    KIV_HOOK_SLOT(ServiceHooks, deliver_task_done),
    KIV_HOOK_SLOT(ServiceHooks, stop_image_decoder),
    KIV_HOOK_SLOT(ServiceHooks, stop_network_image_workers),
    KIV_HOOK_SLOT(ServiceHooks, release_graphics),
    KIV_HOOK_SLOT(ServiceHooks, drop_media_events),
    KIV_HOOK_SLOT(ServiceHooks, begin_media_drain),
    KIV_HOOK_SLOT(ServiceHooks, pop_media_event),
    KIV_HOOK_SLOT(ServiceHooks, end_media_drain),
    KIV_HOOK_SLOT(ServiceHooks, answer_get_object),
    KIV_HOOK_SLOT(ServiceHooks, run_uia_call),
    KIV_HOOK_SLOT(ServiceHooks, raise_focus_changed),
    KIV_HOOK_SLOT(ServiceHooks, set_text_by_class),
    KIV_HOOK_SLOT(ServiceHooks, apply_edit_choice),
    KIV_HOOK_SLOT(ServiceHooks, reset_edit_kind),
    KIV_HOOK_SLOT(ServiceHooks, show_editor_text),
    KIV_HOOK_SLOT(ServiceHooks, adjust_set_bounds),
    KIV_HOOK_SLOT(ServiceHooks, notifications_showing),
    KIV_HOOK_SLOT(ServiceHooks, expire_notifications),
    KIV_HOOK_SLOT(ServiceHooks, title_bar_button_at),
    KIV_HOOK_SLOT(ServiceHooks, collect_webview_rect),
    // Last: kNotificationLayerCount rows.
    KIV_HOOK_SLOT(NotificationLayer, paint),
    KIV_HOOK_SLOT(NotificationLayer, bounds),
};
#undef KIV_HOOK_SLOT

// Kept by hand: a new WindowHooks slot needs this number raised along with its row, and
// kNotificationLayerCount works the same way.
constexpr std::size_t kWindowHookCount = 13;
constexpr std::size_t kNotificationLayerCount = 2;
// Every slot is one function pointer.
static_assert(sizeof(WindowHooks) == kWindowHookCount * sizeof(void (*)()),
              "a WindowHooks slot has no row in kSlots");
// The service count is what remains of the rows: 38 - 13 - 2 = 23 slots. A row missing or left
// over in the other groups shifts this number too.
static_assert(sizeof(ServiceHooks) ==
                  (std::size(kSlots) - kWindowHookCount - kNotificationLayerCount) * sizeof(void (*)()),
              "a ServiceHooks slot has no row in kSlots");
static_assert(sizeof(NotificationLayer) == kNotificationLayerCount * sizeof(void (*)()),
              "a NotificationLayer slot has no row in kSlots");

}  // namespace

// Returns the names of the null slots in table order; an empty vector means that every slot is
// filled.
std::vector<std::string> unwired_hooks() {
  std::vector<std::string> empty;
  for (const HookSlot& slot : kSlots) {
    if (!slot.filled()) empty.emplace_back(slot.name);
  }
  return empty;
}

}  // namespace mui
