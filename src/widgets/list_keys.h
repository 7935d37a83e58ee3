#pragma once
// The keys that move a single selection through a list (radio group,
// segmented control, tabs, sidebar).
#include <windows.h>

#include "src/core/element/item_list.h"

namespace mui {

// The item a key moves the selection to, over flags already brought to the
// item count: End the last enabled item and Home the first (no wrap); Left
// and Up the previous enabled item, Right and Down the next, both round the
// ends, starting from the last or the first item when nothing is selected.
// -1 for any other key or when no item is enabled.
inline int list_key_target(const ItemEnableModel& flags, int key, int selected) {
  const int count = static_cast<int>(flags.enabled_flags.size());
  switch (key) {
    case VK_END: return flags.next_enabled(count - 1, -1, false);
    case VK_HOME: return flags.next_enabled(0, 1, false);
    case VK_LEFT:
    case VK_UP: return flags.next_enabled(selected >= 0 ? selected - 1 : count - 1, -1, true);
    case VK_RIGHT:
    case VK_DOWN: return flags.next_enabled(selected >= 0 ? selected + 1 : 0, 1, true);
    default: return -1;
  }
}

}  // namespace mui
