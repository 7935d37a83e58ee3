// The grid's sort keys and its creation texts: numbers recognised as the sort
// needs them, key order and stability in both directions, re-sorts read off
// the last order, keys kept between sorts and made again after an edit or
// under another collation, checks and selection following their rows in every
// mode, the sort without keys, and the creation texts cut once with the first
// fault named.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/widgets/data_view_model.h"
#include "src/widgets/model/data_view_sort_keys.h"

namespace {

using mui::DataViewModel;
using mui::DataViewSortKeys;
using mui::LastErrorCode;

std::vector<std::wstring> column(const DataViewModel& grid, int c) {
  std::vector<std::wstring> out;
  for (int r = 0; r < grid.row_count(); ++r) out.push_back(grid.cell_text(r, c));
  return out;
}

TEST(DataViewSortKeys, NumbersAreWholeFiniteLiterals) {
  struct Case {
    const wchar_t* text;
    bool number;
    double value;
  };
  const Case cases[] = {
      {L"12", true, 12},         {L"  -3.5", true, -3.5},  {L"+1e3", true, 1000},   {L"0x1p4", true, 16},
      {L".5", true, 0.5},        {L"12 ", false, 0},       {L"1,5", false, 0},      {L"inf", false, 0},
      {L"-Infinity", false, 0},  {L"nan", false, 0},       {L"1e999", false, 0},    {L"   ", false, 0},
      {L"abc", false, 0},        {L"1.2.3", false, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(mui::parse_grid_number(c.text, value), c.number) << std::wstring(c.text).size();
    if (c.number) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
  // A literal longer than the short buffer is read whole.
  const std::wstring long_literal = std::wstring(80, L'0') + L"7";
  double value = 0;
  EXPECT_TRUE(mui::parse_grid_number(long_literal, value));
  EXPECT_DOUBLE_EQ(value, 7);
}

void set_byte_keys(DataViewSortKeys& sorter, const std::vector<std::vector<unsigned char>>& keys) {
  sorter.begin_bytes(0, L"x", keys.size());
  for (const auto& key : keys) {
    sorter.bytes().insert(sorter.bytes().end(), key.begin(), key.end());
    sorter.end_key();
  }
}

std::vector<uint32_t> byte_order(const std::vector<std::vector<unsigned char>>& keys, bool descending) {
  DataViewSortKeys sorter;
  set_byte_keys(sorter, keys);
  return sorter.sorted_slots(descending);
}

TEST(DataViewSortKeys, ByteKeysOrderAndStability) {
  using Key = std::vector<unsigned char>;
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<uint32_t> ascending;
    std::vector<uint32_t> descending;
  };
  const Case cases[] = {
      {"a prefix sorts first, also inside the first eight bytes",
       {{1, 2, 3}, {1, 2}, {1, 2, 0}, {}},
       {3, 1, 2, 0},
       {0, 2, 1, 3}},
      {"bytes past the eighth decide a tie of the first eight",
       {{9, 9, 9, 9, 9, 9, 9, 9, 5}, {9, 9, 9, 9, 9, 9, 9, 9, 4, 7}, {9, 9, 9, 9, 9, 9, 9, 9}},
       {2, 1, 0},
       {0, 1, 2}},
      {"equal keys keep their slot order in both directions",
       {{7}, {3, 200}, {7}, {3, 200}, {7}},
       {1, 3, 0, 2, 4},
       {0, 2, 4, 1, 3}},
      {"bytes are unsigned",
       {{0x80}, {0x7F}, {0xFF, 0}},
       {1, 0, 2},
       {2, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byte_order(c.keys, false), c.ascending) << c.name;
    EXPECT_EQ(byte_order(c.keys, true), c.descending) << c.name;
  }
  DataViewSortKeys numbers;
  numbers.set_numbers(0, {2.5, -1, 2.5, 0, -0.0});
  EXPECT_EQ(numbers.sorted_slots(false), (std::vector<uint32_t>{1, 3, 4, 0, 2}));
  EXPECT_EQ(numbers.sorted_slots(true), (std::vector<uint32_t>{0, 2, 3, 4, 1}));
}

TEST(DataViewSortKeys, ManyKeysInTheOrderOfAStableComparisonSort) {
  // Enough keys for the digit sort, with repeats, signs, zeros of both signs
  // and byte keys sharing long prefixes.
  unsigned seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  std::vector<double> numbers;
  std::vector<std::vector<unsigned char>> keys;
  for (int i = 0; i < 5000; ++i) {
    const unsigned v = next();
    numbers.push_back(v % 7 == 0 ? (v % 2 ? -0.0 : 0.0) : (static_cast<double>(v % 300) - 150.0) * (v % 3 ? 1e-3 : 1e5));
    std::vector<unsigned char> key(v % 13, 0x41);  // a shared run of 0..12 bytes
    for (unsigned k = 0; k < next() % 4; ++k) key.push_back(static_cast<unsigned char>(next() % 3 + 0x7F));
    keys.push_back(key);
  }
  for (bool descending : {false, true}) {
    std::vector<uint32_t> expected(numbers.size());
    for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      return descending ? numbers[b] < numbers[a] : numbers[a] < numbers[b];
    });
    DataViewSortKeys sorter;
    sorter.set_numbers(0, numbers);
    EXPECT_EQ(sorter.sorted_slots(descending), expected) << descending;
    for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    EXPECT_EQ(byte_order(keys, descending), expected) << descending;
  }
}

TEST(DataViewSortKeys, ReSortsOfTheLastOrderGiveTheSortedOrder) {
  // Long runs of equal keys, as a re-sort turned around must keep each run
  // in slot order; byte keys also of different lengths.
  std::vector<double> numbers;
  std::vector<std::vector<unsigned char>> keys;
  for (uint32_t i = 0; i < 3000; ++i) {
    numbers.push_back(static_cast<double>((i * 7919u) % 13) - 6.0);
    keys.push_back(std::vector<unsigned char>(i % 3, static_cast<unsigned char>((i * 31u) % 4)));
  }
  auto make = [&](bool numeric, DataViewSortKeys& sorter) {
    if (numeric) sorter.set_numbers(0, numbers);
    else set_byte_keys(sorter, keys);
  };
  for (bool numeric : {true, false}) {
    DataViewSortKeys fresh;
    make(numeric, fresh);
    DataViewSortKeys sorter;
    make(numeric, sorter);
    // The slots in the rows' present order, as the grid passes them: first
    // the unsorted order, then whatever the last sort gave.
    std::vector<uint32_t> present(numbers.size());
    for (uint32_t i = 0; i < present.size(); ++i) present[i] = i;
    const std::vector<uint32_t> unsorted = present;
    std::vector<uint32_t> out;
    for (bool descending : {false, true, true, false, false, true, false}) {
      sorter.sort_slots(descending, out, &present);
      ASSERT_EQ(out, fresh.sorted_slots(descending)) << numeric << descending;
      present = out;
    }
    // Rows back in their unsorted order are sorted, not read off the last order.
    sorter.sort_slots(true, out, &unsorted);
    EXPECT_EQ(out, fresh.sorted_slots(true)) << numeric;
    // Keys made again forget the last order, even when the rows are still in it.
    for (double& v : numbers) v = -v;
    for (auto& key : keys) key.insert(key.begin(), static_cast<unsigned char>(key.size()));
    make(numeric, sorter);
    DataViewSortKeys remade;
    make(numeric, remade);
    std::vector<uint32_t> after;
    sorter.sort_slots(true, after, &out);  // `out` is the last order
    EXPECT_EQ(after, remade.sorted_slots(true)) << numeric;
  }
}

// A grid that counts the keys it is asked for, under a collation name the
// test sets, and can refuse to make them.
class KeyCountingGrid : public DataViewModel {
 public:
  KeyCountingGrid(const wchar_t* cols, const wchar_t* rows_text) : DataViewModel(cols, rows_text, true) {}
  std::wstring prepare_text_compare() override { return order_name; }
  bool text_sort_key(std::wstring_view text, std::vector<unsigned char>& key) const override {
    ++keys_made;
    if (refuse_keys) return false;
    return DataViewModel::text_sort_key(text, key);
  }
  int compare_text(std::wstring_view a, std::wstring_view b) const override {
    ++comparisons;
    return DataViewModel::compare_text(a, b);
  }
  void sort(int c, int direction) {
    sort_column = c;
    sort_direction = direction;
    apply_sort();
  }
  std::wstring order_name = L"first";
  bool refuse_keys = false;
  mutable int keys_made = 0;
  mutable int comparisons = 0;
};

TEST(DataViewModel, SortKeysKeptUntilAnEditOrAnotherCollation) {
  KeyCountingGrid grid(L"T|N", L"pear\t3\napple\t10\nfig\t2\napple\t1");
  grid.sort(0, 1);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"apple", L"apple", L"fig", L"pear"}));
  EXPECT_EQ(column(grid, 1), (std::vector<std::wstring>{L"10", L"1", L"2", L"3"}));  // ties keep their order
  EXPECT_EQ(grid.keys_made, 4);
  // Other directions, a restore and a numeric column make no text keys again.
  grid.sort(0, 2);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"pear", L"fig", L"apple", L"apple"}));
  EXPECT_EQ(column(grid, 1), (std::vector<std::wstring>{L"3", L"2", L"10", L"1"}));
  grid.sort(1, 1);
  EXPECT_EQ(column(grid, 1), (std::vector<std::wstring>{L"1", L"2", L"3", L"10"}));
  grid.sort(0, 0);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"pear", L"apple", L"fig", L"apple"}));
  grid.sort(0, 1);
  EXPECT_EQ(column(grid, 1), (std::vector<std::wstring>{L"10", L"1", L"2", L"3"}));
  EXPECT_EQ(grid.keys_made, 4);
  EXPECT_EQ(grid.comparisons, 0);
  // An edit forgets the sort and the keys: the next sort sees the new text.
  ASSERT_TRUE(grid.set_cell_text(0, 0, L"zucchini"));  // was "apple" (id 2)
  grid.sort(0, 1);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"apple", L"fig", L"pear", L"zucchini"}));
  EXPECT_EQ(grid.keys_made, 8);
  // A row moved while unsorted moves the slots: keys are made for the new order.
  grid.sort(0, 0);
  ASSERT_EQ(grid.move_row(3, 0), 0);
  grid.sort(1, 2);
  EXPECT_EQ(column(grid, 1), (std::vector<std::wstring>{L"10", L"3", L"2", L"1"}));
  grid.sort(0, 1);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"apple", L"fig", L"pear", L"zucchini"}));
  EXPECT_EQ(grid.keys_made, 12);
  // Another collation name makes the text keys again.
  grid.order_name = L"second";
  grid.sort(0, 2);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"zucchini", L"pear", L"fig", L"apple"}));
  EXPECT_EQ(grid.keys_made, 16);
}

TEST(DataViewModel, SortWithoutKeysComparesTexts) {
  // The same rows sorted with keys and, when the platform makes none, with
  // the comparison itself give the same order in both directions.
  const wchar_t* rows = L"b\t1\na\t2\nB\t3\n\t4\na\t5\nab\t6";
  for (int direction : {1, 2}) {
    KeyCountingGrid keyed(L"T|I", rows);
    KeyCountingGrid compared(L"T|I", rows);
    compared.refuse_keys = true;
    keyed.sort(0, direction);
    compared.sort(0, direction);
    EXPECT_EQ(column(compared, 1), column(keyed, 1)) << direction;
    EXPECT_GT(compared.comparisons, 0);
    EXPECT_EQ(keyed.comparisons, 0);
    compared.sort(0, 0);
    EXPECT_EQ(column(compared, 1), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6"}));
  }
}

TEST(DataViewModel, MarksFollowTheirRowsThroughSortsInEveryMode) {
  // Column 0 sorts with ties, column 1 names each row.
  const wchar_t* rows = L"3\tr0\n1\tr1\n2\tr2\n1\tr3\n3\tr4\n2\tr5\n1\tr6\n3\tr7\n2\tr8\n1\tr9";
  struct Case {
    const char* name;
    std::function<void(DataViewModel&)> mark;
  };
  const Case cases[] = {
      {"checks and selection as marked rows",
       [](DataViewModel& g) {
         g.set_checked(2, true);
         g.set_checked(9, true);
         g.select_single(4);
         g.toggle_selected(7);
         g.current = 7;
       }},
      {"all checked and all selected but some",
       [](DataViewModel& g) {
         g.set_all_checked(true);
         g.set_checked(3, false);
         g.select_all();
         g.toggle_selected(6);
         g.current = 5;
       }},
      {"a range kept as bounds, one row toggled in it",
       [](DataViewModel& g) {
         g.range_mode = true;
         g.range_first = 2;
         g.range_last = 8;
         g.toggle_selected(4);
         g.current = 8;
       }},
      {"every row selected one by one",
       [](DataViewModel& g) {
         for (int r = 0; r < g.row_count(); ++r) g.toggle_selected(r);
         g.current = 0;
       }},
      {"single selection", [](DataViewModel& g) {
         g.multi_select = false;
         g.set_checked(1, true);
         g.current = 6;
       }},
  };
  auto marked = [](const DataViewModel& g, bool checks) {
    std::set<std::wstring> names;
    for (int r = 0; r < g.row_count(); ++r)
      if (checks ? g.is_checked(r) : g.is_selected(r)) names.insert(g.cell_text(r, 1));
    return names;
  };
  for (const Case& c : cases) {
    DataViewModel grid(L"K|Name", rows, true);
    grid.checkable = true;
    grid.multi_select = true;
    c.mark(grid);
    const std::set<std::wstring> checked = marked(grid, true);
    const std::set<std::wstring> selected = marked(grid, false);
    const std::wstring current = grid.cell_text(grid.current, 1);
    // A first sort, re-sorts either way and of the same way, another column, the unsorted order.
    const std::pair<int, int> sorts[] = {{0, 1}, {0, 2}, {0, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 0}};
    for (const auto& [sort_column, direction] : sorts) {
      grid.sort_column = sort_column;
      grid.sort_direction = direction;
      grid.apply_sort();
      EXPECT_EQ(marked(grid, true), checked) << c.name << " " << sort_column << direction;
      EXPECT_EQ(marked(grid, false), selected) << c.name << " " << sort_column << direction;
      ASSERT_GE(grid.current, 0) << c.name;
      EXPECT_EQ(grid.cell_text(grid.current, 1), current) << c.name << " " << sort_column << direction;
      EXPECT_EQ(grid.anchor_row, grid.current) << c.name;
    }
    EXPECT_EQ(column(grid, 1), column(DataViewModel(L"K|Name", rows, true), 1)) << c.name;
  }
  // Rows selected one by one until all are come back as the whole selection.
  DataViewModel every(L"K", L"b\na", true);
  every.multi_select = true;
  every.toggle_selected(0);
  every.toggle_selected(1);
  every.sort_column = 0;
  every.sort_direction = 1;
  every.apply_sort();
  EXPECT_TRUE(every.select_all_mode);
  EXPECT_TRUE(every.selection.empty());
}

TEST(DataViewModel, RowsChangedBehindASortGoBackById) {
  // Rows handed in directly while sorted: the restore finds the listed rows
  // by id and puts the others after them, as before keys were kept.
  DataViewModel grid(L"A", L"c\na\nb", true);
  grid.sort_column = 0;
  grid.sort_direction = 1;
  grid.apply_sort();
  ASSERT_EQ(column(grid, 0), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  grid.rows.push_back({L"0"});
  grid.row_ids.push_back(99);
  grid.sort_direction = 0;
  grid.apply_sort();
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"c", L"a", L"b", L"0"}));
}

TEST(DataViewCreation, TextsCutOnceWithTheFirstFault) {
  const std::wstring long_cell(mui::kDataViewCellLimit + 1, L'x');
  const std::wstring too_many_cells = std::wstring(mui::kDataViewMaxColumns, L'\t');  // 257 cells
  struct Case {
    const char* name;
    std::wstring columns;
    std::wstring rows;
    LastErrorCode code;
    std::size_t titles;
    std::size_t rows_kept;
  };
  const Case cases[] = {
      {"titles at bar and TAB, empty lines skipped", L"a|b\tc", L"1\r\n\n2\t3\r\n", LastErrorCode::Success, 3, 2},
      {"no titles take any width", L"", L"1\t2\t3", LastErrorCode::Success, 0, 1},
      {"more cells than titles", L"a", L"1\t2", LastErrorCode::OutOfRange, 1, 0},
      {"a cell over the limit", L"", L"x\t" + long_cell, LastErrorCode::OutOfMemory, 0, 0},
      {"a title over the limit", long_cell, L"", LastErrorCode::OutOfMemory, 1, 0},
      {"too many cells in a row", L"", too_many_cells, LastErrorCode::OutOfMemory, 0, 0},
      {"too many titles", too_many_cells, L"", LastErrorCode::OutOfMemory, 257, 0},
      {"a long cell before a wide row names memory", L"a", L"1\t" + long_cell, LastErrorCode::OutOfMemory, 1, 0},
      {"a wide row before a long cell names the range", L"a", L"1\t2\n" + long_cell, LastErrorCode::OutOfRange, 1, 0},
  };
  for (const Case& c : cases) {
    mui::DataViewTable table;
    EXPECT_EQ(mui::parse_creation_texts(c.columns, c.rows, table), c.code) << c.name;
    EXPECT_EQ(table.columns.size(), c.titles) << c.name;
    EXPECT_EQ(table.rows.size(), c.rows_kept) << c.name;
  }
  // More rows than the limit: named, and cut whole when asked to go on.
  std::wstring many;
  for (int i = 0; i <= mui::kDataViewMaxRows; ++i) many += L"r\n";
  mui::DataViewTable table;
  EXPECT_EQ(mui::parse_creation_texts(L"", many, table), LastErrorCode::OutOfMemory);
  EXPECT_EQ(table.rows.size(), static_cast<std::size_t>(mui::kDataViewMaxRows));
  EXPECT_EQ(mui::parse_creation_texts(L"", many, table, false), LastErrorCode::OutOfMemory);
  EXPECT_EQ(table.rows.size(), static_cast<std::size_t>(mui::kDataViewMaxRows) + 1);
  // A grid built from a cut table pads titles and rows to the widest row.
  DataViewModel grid(nullptr, nullptr, true);
  ASSERT_EQ(mui::parse_creation_texts(L"", L"a\nb\tc", table), LastErrorCode::Success);
  grid.adopt_creation_table(std::move(table));
  EXPECT_EQ(grid.columns, (std::vector<std::wstring>{L"", L""}));
  EXPECT_EQ(grid.rows, (std::vector<std::vector<std::wstring>>{{L"a", L""}, {L"b", L"c"}}));
  EXPECT_EQ(grid.row_ids, (std::vector<int64_t>{1, 2}));
}

}  // namespace
