/*
 * Compares two strings ordinally without case through CompareStringOrdinal, after settling unequal
 * lengths and two empty strings without a system call.
 */
#include <windows.h>

#include "src/core/element/item_list.h"

namespace mui {

bool item_text_equal_ignore_case(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace mui
