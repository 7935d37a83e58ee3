#pragma once
// List texts for the tests of the item-list widgets.
#include <cstddef>
#include <string>

namespace test_support {

// A list text of `count` copies of `item`, separated by "|".
inline std::wstring repeated_list(std::size_t count, const std::wstring& item) {
  std::wstring text;
  text.reserve(count * (item.size() + 1));
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) text += L'|';
    text += item;
  }
  return text;
}

}  // namespace test_support
