#pragma once
// The sort keys of one column of the data grid's stored rows, made once and
// kept between sorts: a number per row when the column is numeric, else the
// collation bytes of each cell in one flat buffer. Slot i belongs to the row
// at position i of the order the rows had before the first sort, so that a
// sort only orders slots and never looks at a cell text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mui {

// A whole text that is one finite floating-point literal in the "C" locale:
// optional leading white space, then the literal and nothing after it;
// infinity and not-a-number names do not count.
bool parse_grid_number(std::wstring_view text, double& value);

// A key of 64 bits and the slot it belongs to, as the sort orders them.
struct SortEntry {
  uint64_t key;
  uint32_t slot;
};

class DataViewSortKeys {
 public:
  // Numbers for every slot: `numbers[i]` is the value of slot i, 0 for an
  // empty cell.
  void set_numbers(int column, std::vector<double> values);
  // Collation bytes, one key appended per slot in slot order; `order_name`
  // names the collation the bytes were made under.
  void begin_bytes(int column, std::wstring order_name, std::size_t slots);
  std::vector<unsigned char>& bytes() { return bytes_; }
  void end_key() { ends_.push_back(static_cast<uint32_t>(bytes_.size())); }
  void clear();

  // Keys are made for `column`; text keys also under `order_name`.
  bool covers(int column, std::wstring_view order_name) const;
  bool empty() const { return column_ < 0; }
  bool numeric() const { return numeric_; }
  std::size_t slots() const { return numeric_ ? numbers_.size() : ends_.size(); }

  // The slots 0..slots()-1 in ascending or descending key order; slots with
  // equal keys keep their own order in both directions.
  std::vector<uint32_t> sorted_slots(bool descending) const;
  // The same into `out`, reusing the work arrays of earlier sorts. `present`,
  // when given, lists the slots in the rows' present order: when that is the
  // order the last sort gave (a re-sort of the rows it left), the order is
  // that one again, or that one turned around, without a sort.
  void sort_slots(bool descending, std::vector<uint32_t>& out, const std::vector<uint32_t>* present = nullptr) const;

 private:
  // The order the last sort gave, for the next one: kept and reversed by runs
  // of equal keys, since equal keys stay in slot order either way round.
  void remember_order(bool descending, const std::vector<uint32_t>& order) const;
  void turn_last_order_around() const;
  bool same_key(uint32_t a, uint32_t b) const;

  int column_ = -1;
  bool numeric_ = false;
  std::wstring order_name_;
  std::vector<double> numbers_;
  std::vector<unsigned char> bytes_;
  std::vector<uint32_t> ends_;  // end of slot i's bytes; slot i starts at ends_[i - 1] (0 for slot 0)
  // Work arrays of the sort, kept for the next one.
  mutable std::vector<SortEntry> entries_;
  mutable std::vector<SortEntry> spare_;
  mutable std::vector<uint32_t> counts_;
  // The last order, whether it was descending, and for each position whether
  // its key equals the one before it.
  mutable std::vector<uint32_t> last_order_;
  mutable std::vector<uint8_t> last_same_;
  mutable bool last_descending_ = false;
};

}  // namespace mui
