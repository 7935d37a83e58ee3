#pragma once
// A window's in-window notifications: the records of the cards it shows and
// what the last frame drew of them. The notification widget
// (src/widgets/notifications) owns the behaviour; the record lives in the
// window so that it goes with it.
#include <cstdint>
#include <string>
#include <vector>

#include "src/core/element/rect.h"

namespace mui {

inline constexpr int kMaxNotifications = 8;

struct NotificationRecord {
  int64_t id = 0;  // 1 or more, unique among the window's current notifications
  std::wstring title;
  std::wstring body;
  int variant = 0;         // 0 information, 1 success, 2 warning, 3 danger
  uint64_t shown_at = 0;   // ui_time_ms() at creation or at the last update
  int duration_ms = 3000;  // 1 .. 60,000
};

struct WindowNotifications {
  std::vector<NotificationRecord> records;  // oldest first
  int64_t next_id = 0;
  Rect last_stack;           // physical pixels covered by the stack the last frame drew
  bool stack_drawn = false;  // the last frame drew a stack
};

}  // namespace mui
