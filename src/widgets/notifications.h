#pragma once
// In-window notifications: timed cards of four kinds stacked in the window's
// top-right corner below its title bar. They are not elements: the window
// holds their records (notification_state.h), the frame draws them above the
// tree, the overlays and the tooltip, and they take no input. UI thread only.
#include <cstdint>
#include <string>

#include "src/core/window/notification_state.h"

namespace mui {

class RenderContext;
class Window;
struct Theme;

// Adds a card (texts and numbers already checked) and answers its id: the
// window's counter, skipping ids still shown. Beyond eight cards the oldest
// go. Repaints and runs the animation tick that expires cards.
int64_t add_notification(Window& window, std::wstring title, std::wstring body, int variant, int duration_ms);
// The shown card with the id, or null.
NotificationRecord* find_notification(Window& window, int64_t id);
// Replaces a card's texts, kind and time, restarting its display time.
void update_notification(Window& window, NotificationRecord& record, std::wstring title, std::wstring body,
                         int variant, int duration_ms);
// Removes one card; false when no card has the id.
bool close_notification(Window& window, int64_t id);
// Removes every card; answers how many there were.
int close_all_notifications(Window& window);

// Removes the cards whose time is over at `now_ms`; true when any went, with
// the area the stack last covered (grown for its shadow) in `last_stack`.
bool expire_notifications(Window& window, uint64_t now_ms, Rect* last_stack);
// Draws the stack and remembers the area it covers.
void paint_notifications(Window& window, RenderContext& ctx, const Theme& theme);
// The area the stack covers, measured as it would be drawn; false when none is shown.
bool notification_bounds(const Window& window, Rect* out);

// Installs the notification layer and its service hooks (called by wire_runtime).
void install_notifications();

}  // namespace mui
