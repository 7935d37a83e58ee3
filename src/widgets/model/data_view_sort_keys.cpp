#include "src/widgets/model/data_view_sort_keys.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace mui {

bool parse_grid_number(std::wstring_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k) {
    const wchar_t c = text[k];
    // Names such as "inf" and "nan" are not numbers here.
    if (c == L'i' || c == L'I' || c == L'n' || c == L'N') return false;
  }
  // wcstod needs a terminated text; short cells avoid the heap.
  wchar_t small[64];
  std::wstring large;
  const wchar_t* start = nullptr;
  const std::size_t length = text.size() - i;
  if (length < sizeof small / sizeof small[0]) {
    std::wmemcpy(small, text.data() + i, length);
    small[length] = L'\0';
    start = small;
  } else {
    large.assign(text.substr(i));
    start = large.c_str();
  }
  errno = 0;
  wchar_t* end = nullptr;
  const double v = std::wcstod(start, &end);
  if (end == start || *end != L'\0' || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

void DataViewSortKeys::clear() {
  column_ = -1;
  numeric_ = false;
  order_name_.clear();
  numbers_.clear();
  numbers_.shrink_to_fit();
  bytes_.clear();
  bytes_.shrink_to_fit();
  ends_.clear();
  ends_.shrink_to_fit();
}

void DataViewSortKeys::set_numbers(int column, std::vector<double> values) {
  clear();
  column_ = column;
  numeric_ = true;
  numbers_ = std::move(values);
}

void DataViewSortKeys::begin_bytes(int column, std::wstring order_name, std::size_t slots) {
  clear();
  column_ = column;
  order_name_ = std::move(order_name);
  ends_.reserve(slots);
  bytes_.reserve(slots * 16);
}

bool DataViewSortKeys::covers(int column, std::wstring_view order_name) const {
  return column_ >= 0 && column_ == column && (numeric_ || order_name_ == order_name);
}

namespace {

// Sorting pairs of key and slot keeps the comparison on contiguous memory.
struct NumberEntry {
  double key;
  uint32_t slot;
};

// The first eight key bytes, big-endian, decide most comparisons without
// touching the flat buffer; shorter keys are padded with zero bytes.
struct BytesEntry {
  uint64_t prefix;
  uint32_t begin;
  uint32_t end;
  uint32_t slot;
};

// Unsigned byte order, a key that is a prefix of another first.
int compare_bytes(const unsigned char* a, std::size_t na, const unsigned char* b, std::size_t nb) {
  const int c = std::memcmp(a, b, std::min(na, nb));
  if (c != 0) return c;
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

}  // namespace

std::vector<uint32_t> DataViewSortKeys::sorted_slots(bool descending) const {
  const std::size_t n = slots();
  std::vector<uint32_t> out(n);
  if (numeric_) {
    std::vector<NumberEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i) entries[i] = NumberEntry{numbers_[i], static_cast<uint32_t>(i)};
    if (descending)
      std::stable_sort(entries.begin(), entries.end(), [](const NumberEntry& a, const NumberEntry& b) { return b.key < a.key; });
    else
      std::stable_sort(entries.begin(), entries.end(), [](const NumberEntry& a, const NumberEntry& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < n; ++i) out[i] = entries[i].slot;
    return out;
  }
  std::vector<BytesEntry> entries(n);
  uint32_t begin = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t end = ends_[i];
    uint64_t prefix = 0;
    for (uint32_t k = 0; k < 8; ++k) prefix = (prefix << 8) | (begin + k < end ? bytes_[begin + k] : 0u);
    entries[i] = BytesEntry{prefix, begin, end, static_cast<uint32_t>(i)};
    begin = end;
  }
  const unsigned char* data = bytes_.data();
  // -1, 0, 1 for a against b; the bytes after the prefix only on a tie.
  auto compare = [data](const BytesEntry& a, const BytesEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    const uint32_t na = a.end - a.begin, nb = b.end - b.begin;
    if (na <= 8 || nb <= 8) return na < nb ? -1 : (na > nb ? 1 : 0);
    return compare_bytes(data + a.begin + 8, na - 8, data + b.begin + 8, nb - 8);
  };
  if (descending)
    std::stable_sort(entries.begin(), entries.end(), [&](const BytesEntry& a, const BytesEntry& b) { return compare(a, b) > 0; });
  else
    std::stable_sort(entries.begin(), entries.end(), [&](const BytesEntry& a, const BytesEntry& b) { return compare(a, b) < 0; });
  for (std::size_t i = 0; i < n; ++i) out[i] = entries[i].slot;
  return out;
}

}  // namespace mui
