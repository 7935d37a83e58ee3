// Native builds (tests under the sanitizers): the C library's upper-case
// mapping stands in for the system table Windows compares with.
#include <cwctype>

#include "src/core/element/item_list.h"

namespace mui {

bool item_text_equal_ignore_case(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && std::towupper(static_cast<std::wint_t>(a[i])) != std::towupper(static_cast<std::wint_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace mui
