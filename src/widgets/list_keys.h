#pragma once
// The keys that move a single selection through a list (radio group,
// segmented control, tabs, sidebar).
#include "src/core/element/item_list.h"

namespace mui {

inline constexpr int kKeyEnd = 0x23;
inline constexpr int kKeyHome = 0x24;
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyUp = 0x26;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyDown = 0x28;

// The item a key moves the selection to, over flags already brought to the
// item count: End the last enabled item and Home the first (no wrap); Left
// and Up the previous enabled item, Right and Down the next, both round the
// ends, starting from the last or the first item when nothing is selected.
// -1 for any other key or when no item is enabled.
inline int list_key_target(const ItemEnableModel& flags, int key, int selected) {
  const int count = static_cast<int>(flags.enabled_flags.size());
  switch (key) {
    case kKeyEnd: return flags.next_enabled(count - 1, -1, false);
    case kKeyHome: return flags.next_enabled(0, 1, false);
    case kKeyLeft:
    case kKeyUp: return flags.next_enabled(selected >= 0 ? selected - 1 : count - 1, -1, true);
    case kKeyRight:
    case kKeyDown: return flags.next_enabled(selected >= 0 ? selected + 1 : 0, 1, true);
    default: return -1;
  }
}

}  // namespace mui
