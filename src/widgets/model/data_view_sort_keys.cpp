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
  entries_ = {};
  spare_ = {};
  counts_ = {};
  last_order_ = {};
  last_same_ = {};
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

using Entry = SortEntry;

// Orders entries [first, last) by key, equal keys in their given order:
// least significant digit first, 16 bits at a time, skipping a digit that
// every key shares; short ranges by a comparison sort.
void sort_by_key(Entry* first, Entry* last, std::vector<Entry>& spare, std::vector<uint32_t>& counts) {
  const std::size_t n = static_cast<std::size_t>(last - first);
  if (n < 2) return;
  if (n <= 32) {  // the common run of equal leading bytes: no buffer at all
    for (Entry* e = first + 1; e != last; ++e) {
      const Entry moving = *e;
      Entry* at = e;
      while (at != first && moving.key < (at - 1)->key) {
        *at = *(at - 1);
        --at;
      }
      *at = moving;
    }
    return;
  }
  if (n < 1024) {  // the digit counts would cost more than they save
    std::stable_sort(first, last, [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return;
  }
  if (spare.size() < n) spare.resize(n);
  counts.resize(65536);
  Entry* from = first;
  Entry* to = spare.data();
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0u);
    for (std::size_t i = 0; i < n; ++i) ++counts[(from[i].key >> shift) & 0xFFFF];
    if (counts[(from[0].key >> shift) & 0xFFFF] == n) continue;
    uint32_t sum = 0;
    for (uint32_t& c : counts) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (std::size_t i = 0; i < n; ++i) to[counts[(from[i].key >> shift) & 0xFFFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + n, first);
}

// A finite double as 64 bits in the same order (0 and -0 alike).
uint64_t ordered_bits(double v) {
  if (v == 0.0) v = 0.0;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// Orders byte keys seven bytes at a time. The 64-bit digit of a key at
// `offset` is its next seven bytes (zero bytes past its end) and then how
// many bytes remain, counted up to 8: a key that ends inside the seven bytes
// sorts before a longer key with the same bytes, and only keys with more
// than seven bytes left and equal digits go on to the next seven.
class ByteKeySorter {
 public:
  ByteKeySorter(const std::vector<unsigned char>& bytes, const std::vector<uint32_t>& ends, uint64_t flip,
                std::vector<Entry>& spare, std::vector<uint32_t>& counts)
      : bytes_(bytes), ends_(ends), flip_(flip), spare_(spare), counts_(counts) {}

  void sort(Entry* first, Entry* last) {
    // Ranges still to order, with their offset; a list rather than recursion,
    // since equal keys of long cells would nest a level per seven bytes.
    struct Range {
      Entry* first;
      Entry* last;
      uint32_t offset;
    };
    std::vector<Range> pending{{first, last, 0}};
    while (!pending.empty()) {
      const Range range = pending.back();
      pending.pop_back();
      for (Entry* e = range.first; e != range.last; ++e) e->key = digit(e->slot, range.offset) ^ flip_;
      sort_by_key(range.first, range.last, spare_, counts_);
      for (Entry* run = range.first; run != range.last;) {
        Entry* end = run + 1;
        while (end != range.last && end->key == run->key) ++end;
        if (end - run > 1 && ((run->key ^ flip_) & 0xFF) == 8) pending.push_back({run, end, range.offset + 7});
        run = end;
      }
    }
  }

 private:
  uint64_t digit(uint32_t slot, uint32_t offset) const {
    const uint32_t begin = (slot == 0 ? 0u : ends_[slot - 1]) + offset;
    const uint32_t end = ends_[slot];
    uint64_t d = 0;
    for (uint32_t k = 0; k < 7; ++k) d = (d << 8) | (begin + k < end ? bytes_[begin + k] : 0u);
    const uint32_t remaining = end > begin ? end - begin : 0;
    return (d << 8) | std::min<uint32_t>(remaining, 8);
  }

  const std::vector<unsigned char>& bytes_;
  const std::vector<uint32_t>& ends_;
  uint64_t flip_;
  std::vector<Entry>& spare_;
  std::vector<uint32_t>& counts_;
};

}  // namespace

bool DataViewSortKeys::same_key(uint32_t a, uint32_t b) const {
  if (numeric_) return numbers_[a] == numbers_[b];  // 0 and -0 alike, as the digit sort has them
  const uint32_t a_begin = a == 0 ? 0u : ends_[a - 1];
  const uint32_t b_begin = b == 0 ? 0u : ends_[b - 1];
  const uint32_t length = ends_[a] - a_begin;
  return length == ends_[b] - b_begin &&
         (length == 0 || std::memcmp(bytes_.data() + a_begin, bytes_.data() + b_begin, length) == 0);
}

void DataViewSortKeys::remember_order(bool descending, const std::vector<uint32_t>& order) const {
  const std::size_t n = order.size();
  last_order_ = order;
  last_descending_ = descending;
  last_same_.resize(n);
  for (std::size_t i = 0; i < n; ++i) last_same_[i] = i > 0 && same_key(order[i - 1], order[i]);
}

// The runs of equal keys in the opposite order, each run keeping its own
// order: the whole order reversed, then each run reversed back. Position k
// of the reversed order continues a run when position n - k did.
void DataViewSortKeys::turn_last_order_around() const {
  const std::size_t n = last_order_.size();
  std::reverse(last_order_.begin(), last_order_.end());
  if (n > 1) std::reverse(last_same_.begin() + 1, last_same_.end());
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && last_same_[end] != 0) ++end;
    std::reverse(last_order_.begin() + static_cast<std::ptrdiff_t>(begin),
                 last_order_.begin() + static_cast<std::ptrdiff_t>(end));
    begin = end;
  }
  last_descending_ = !last_descending_;
}

void DataViewSortKeys::sort_slots(bool descending, std::vector<uint32_t>& out,
                                  const std::vector<uint32_t>* present) const {
  const std::size_t n = slots();
  if (present != nullptr && last_order_.size() == n && *present == last_order_) {
    if (descending != last_descending_) turn_last_order_around();
    out = last_order_;
    return;
  }
  // Descending is ascending over the complemented keys; every step keeps
  // equal keys in slot order, so that holds in both directions.
  const uint64_t flip = descending ? ~uint64_t{0} : 0;
  // The work arrays stay with the keys: a sort of many rows then touches no
  // fresh memory, whose first use costs more than the sort itself.
  entries_.resize(n);
  for (std::size_t i = 0; i < n; ++i) entries_[i].slot = static_cast<uint32_t>(i);
  if (numeric_) {
    for (std::size_t i = 0; i < n; ++i) entries_[i].key = ordered_bits(numbers_[i]) ^ flip;
    sort_by_key(entries_.data(), entries_.data() + n, spare_, counts_);
  } else {
    ByteKeySorter(bytes_, ends_, flip, spare_, counts_).sort(entries_.data(), entries_.data() + n);
  }
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = entries_[i].slot;
  remember_order(descending, out);
}

std::vector<uint32_t> DataViewSortKeys::sorted_slots(bool descending) const {
  std::vector<uint32_t> out;
  sort_slots(descending, out);
  return out;
}

}  // namespace mui
