// The list editors' working copies: opening from the stored text, the row
// buttons and saving back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "designer/catalog/list_editing.h"

namespace kiv::designer {
namespace {

using Rows = std::vector<TreeLine>;

TEST(TreeRowEditing, OpensOperatesAndSaves) {
  struct Case {
    const char* what;
    Rows rows;
    std::size_t row;
    ListRowOp op;
    bool changed;
    Rows expected;
  };
  const Rows ab = {{0, "A"}, {1, "B"}};
  const Case cases[] = {
      {"indent of the first row does nothing", ab, 0, ListRowOp::Indent, false, ab},
      {"outdent of B", ab, 1, ListRowOp::Outdent, true, {{0, "A"}, {0, "B"}}},
      {"outdent at level 0", ab, 0, ListRowOp::Outdent, false, ab},
      {"indent at most one below the row above", {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}}, 3, ListRowOp::Indent,
       false, {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}}},
      {"indent under a level-2 row", {{0, "A"}, {1, "B"}, {2, "C"}, {0, "D"}}, 3, ListRowOp::Indent, true,
       {{0, "A"}, {1, "B"}, {2, "C"}, {1, "D"}}},
      {"up swaps only the row", {{0, "A"}, {1, "B"}, {1, "C"}}, 1, ListRowOp::Up, true,
       {{1, "B"}, {0, "A"}, {1, "C"}}},
      {"up on row 0", ab, 0, ListRowOp::Up, false, ab},
      {"down on the last row", ab, 1, ListRowOp::Down, false, ab},
      {"down", ab, 0, ListRowOp::Down, true, {{1, "B"}, {0, "A"}}},
      {"remove keeps the levels below", {{0, "A"}, {1, "B"}, {2, "C"}}, 1, ListRowOp::Remove, true,
       {{0, "A"}, {2, "C"}}},
      {"a row that does not exist", ab, 2, ListRowOp::Remove, false, ab},
  };
  for (const Case& c : cases) {
    Rows rows = c.rows;
    EXPECT_EQ(applyTreeRowOp(rows, c.row, c.op), c.changed) << c.what;
    EXPECT_EQ(rows, c.expected) << c.what;
  }
  EXPECT_EQ(parseTreeText("A\n  B"), ab);
  EXPECT_EQ(formatTreeText({{0, "A"}, {1, "B"}, {2, "K"}}), "A\n  B\n    K");
  // An emptied row is written as spaces only and skipped by the next opening.
  EXPECT_EQ(formatTreeText({{0, "A"}, {2, ""}, {0, "C"}}), "A\n    \nC");
  EXPECT_EQ(parseTreeText("A\n    \nC"), (Rows{{0, "A"}, {0, "C"}}));
}

// What the editor saves is an outline the design accepts, whatever the row
// buttons and the typing left: each row at most one level below the one above.
TEST(TreeRowEditing, SavesAnOutlineWithoutDepthJumps) {
  const struct {
    const char* what;
    Rows rows;
    const char* saved;
  } cases[] = {
      {"as edited", {{0, "A"}, {1, "B"}, {2, "C"}, {0, "D"}}, "A\n  B\n    C\nD"},
      {"a removal above a deeper row", {{0, "A"}, {2, "C"}}, "A\n  C"},
      {"a deep row moved to the top", {{2, "C"}, {0, "A"}, {1, "B"}}, "C\nA\n  B"},
      {"the rows below an outdented one", {{0, "A"}, {0, "B"}, {2, "C"}, {3, "D"}}, "A\nB\n  C\n    D"},
      {"a blank row between", {{0, "A"}, {0, "  "}, {1, "B"}}, "A\n  B"},
      {"blanks leading a text", {{0, "A"}, {0, "  B"}, {1, "\tC"}}, "A\nB\n  C"},
      {"nothing but blanks", {{0, ""}, {1, " "}}, ""},
  };
  for (const auto& c : cases) {
    const std::string saved = formatEditedTree(c.rows);
    EXPECT_EQ(saved, c.saved) << c.what;
    int32_t previous = -1;
    for (const TreeLine& line : parseTreeText(saved)) {
      EXPECT_LE(line.depth, previous + 1) << c.what;
      previous = line.depth;
    }
  }
}

// An outline opened and saved untouched is kept as it is stored; an edited one
// is written in the editor's form.
TEST(TreeRowEditing, KeepsAnUntouchedOutlineAsStored) {
  const std::string longNode(40000, 'k');  // past what a tree node takes, as an old file may hold
  const struct {
    const char* what;
    std::string stored;
    const char* edited;  // with a last row "Z" added
  } cases[] = {
      {"levels", "A\n  B", "A\n  B\nZ"},
      {"blank lines, CRs and a TAB indent", "A\r\n\r\n\tB\n   \nC\r\n", "A\n  B\nC\nZ"},
      {"an odd blank before a level", "A\n   B", "A\n  B\nZ"},
      {"a node past the text limit", "A\n  " + longNode, nullptr},
      {"no nodes", "", "Z"},
  };
  for (const auto& c : cases) {
    Rows rows = parseTreeText(c.stored);
    EXPECT_EQ(treeTextToSave(rows, c.stored), std::nullopt) << c.what;
    rows.push_back({0, "Z"});
    const std::string expected = c.edited != nullptr ? std::string(c.edited) : c.stored + "\nZ";
    EXPECT_EQ(treeTextToSave(rows, c.stored), expected) << c.what;
  }
}

using Cells = std::vector<std::string>;

std::string cellsText(std::size_t count, const char* prefix) {
  std::string text;
  for (std::size_t i = 1; i <= count; ++i) text += (i > 1 ? "\t" : "") + std::string(prefix) + std::to_string(i);
  return text;
}

std::string titlesText(std::size_t count) {
  std::string text;
  for (std::size_t i = 1; i <= count; ++i) text += (i > 1 ? "|" : "") + ("c" + std::to_string(i));
  return text;
}

// Opening reads every cell: the columns are the grid's (titles cut at "|" and
// TAB, or with none as many as the widest row), cells past what the grid
// takes stay in their row, and the rows saved untouched are the stored text.
TEST(DataViewRowEditing, OpensEveryCellAndKeepsUntouchedRowsAsStored) {
  const struct {
    const char* what;
    std::string columns;
    std::string rows;
    std::size_t columnCount;
    std::size_t cellLimit;
    std::vector<std::size_t> beyond;  // per row
    const char* edited;               // the first cell of the last row made "E"; nullptr: only the sizes are checked
  } cases[] = {
      {"more cells than columns", "名称|数量", "苹果\t3\t红\n梨\t5", 2, 2, {1, 0}, "苹果\t3\t红\nE\t5"},
      {"fewer cells than columns", "A|B|C", "x\ny\tz", 3, 3, {0, 0}, "x\t\t\nE\tz\t"},
      {"titles cut at TAB", "名称\t数量", "苹果\t3", 2, 2, {0}, "E\t3"},
      {"no titles", "", "a\tb\tc\nd", 3, 3, {0, 0}, "a\tb\tc\nE\t\t"},
      {"no titles, a row past the grid's 256 columns", "", cellsText(300, "v"), 256, 256, {44}, nullptr},
      {"300 titles", titlesText(300), cellsText(300, "v") + "\nshort", 300, 256, {44, 0}, nullptr},
      {"blank lines and CRs", "A|B", "a\tb\r\n\r\nc\td\r\n", 2, 2, {0, 0}, "a\tb\nE\td"},
      {"empty cells past the columns", "A", "a\t\t", 1, 1, {2}, "E\t\t"},
      {"no rows", "A|B|C", "", 3, 3, {}, nullptr},
  };
  for (const auto& c : cases) {
    DataViewRowsModel model = dataViewModelFromText(c.columns, c.rows);
    EXPECT_EQ(model.columns.size(), c.columnCount) << c.what;
    EXPECT_EQ(model.cellLimit, c.cellLimit) << c.what;
    ASSERT_EQ(model.rows.size(), c.beyond.size()) << c.what;
    std::size_t total = 0;
    for (std::size_t i = 0; i < model.rows.size(); ++i) {
      EXPECT_EQ(model.rows[i].size(), c.cellLimit + c.beyond[i]) << c.what << ", row " << i;
      EXPECT_EQ(cellsBeyondColumns(model, i), c.beyond[i]) << c.what << ", row " << i;
      total += c.beyond[i];
    }
    EXPECT_EQ(cellsBeyondColumns(model), total) << c.what;
    EXPECT_EQ(model.cellsBeyondWhenOpened, total) << c.what;
    EXPECT_EQ(dataViewRowsToSave(model, c.rows), std::nullopt) << c.what;
    if (model.rows.empty()) continue;
    model.rows.back()[0] = "E";
    const std::optional<std::string> saved = dataViewRowsToSave(model, c.rows);
    ASSERT_TRUE(saved.has_value()) << c.what;
    if (c.edited != nullptr) {
      EXPECT_EQ(*saved, c.edited) << c.what;
    }
    const std::vector<Cells> reread = parseTsvRows(*saved);
    ASSERT_EQ(reread.size(), model.rows.size()) << c.what;
    for (std::size_t i = 0; i < reread.size(); ++i) EXPECT_EQ(reread[i], model.rows[i]) << c.what << ", row " << i;
  }
}

// Cells past the columns go only as the user deletes them, one at a time or
// all at once; the row buttons and a new row keep to the columns.
TEST(DataViewRowEditing, CellsPastTheColumnsGoOnlyWhenDeleted) {
  DataViewRowsModel model = dataViewModelFromText("名称|数量", "苹果\t3\t红\t大\n梨\t5");
  EXPECT_FALSE(deleteCellBeyondColumns(model, 0, 1)) << "a cell under a column is emptied, not deleted";
  EXPECT_FALSE(deleteCellBeyondColumns(model, 1, 2)) << "a cell the row does not have";
  EXPECT_FALSE(deleteCellBeyondColumns(model, 2, 2)) << "a row that does not exist";
  EXPECT_TRUE(deleteCellBeyondColumns(model, 0, 2));
  EXPECT_EQ(model.rows[0], (Cells{"苹果", "3", "大"})) << "the cells after it move up";
  EXPECT_EQ(cellsBeyondColumns(model), 1u);
  EXPECT_EQ(model.cellsBeyondWhenOpened, 2u);
  EXPECT_TRUE(applyDataViewRowOp(model, 1, ListRowOp::Up));
  EXPECT_FALSE(applyDataViewRowOp(model, 1, ListRowOp::Indent));
  addDataViewRow(model);
  EXPECT_EQ(dataViewRowsToSave(model, "苹果\t3\t红\t大\n梨\t5"), "梨\t5\n苹果\t3\t大\n\t");
  EXPECT_EQ(cutRowsToColumns(model), 1u);
  EXPECT_EQ(cutRowsToColumns(model), 0u);
  EXPECT_EQ(formatTsvRows(model.rows), "梨\t5\n苹果\t3\n\t");

  DataViewRowsModel wide = dataViewModelFromText(titlesText(300), cellsText(300, "v") + "\n" + cellsText(260, "w"));
  EXPECT_EQ(cutRowsToColumns(wide), 48u);
  EXPECT_EQ(formatTsvRows(wide.rows), cellsText(256, "v") + "\n" + cellsText(256, "w"));
  addDataViewRow(wide);
  EXPECT_EQ(wide.rows.back().size(), 256u) << "a new row has the cells the grid takes";
}

// A row of one empty cell writes an empty line, which reading skips: the
// editor leaves such rows out of what it saves, counts them, and makes no
// change when nothing else changed, so that what it saves reads back whole.
TEST(DataViewRowEditing, RowsOfOneEmptyCellAreLeftOutAndCounted) {
  const struct {
    const char* what;
    std::string columns;
    std::string stored;
    std::function<void(DataViewRowsModel&)> edit;
    std::size_t notKept;
    std::optional<std::string> saved;
  } cases[] = {
      {"one column, a row added", "A", "a", [](DataViewRowsModel& m) { addDataViewRow(m); }, 1, std::nullopt},
      {"one column, no rows, a row added", "A", "", [](DataViewRowsModel& m) { addDataViewRow(m); }, 1,
       std::nullopt},
      {"one column, a row added and another edited", "A", "a\nb",
       [](DataViewRowsModel& m) {
         addDataViewRow(m);
         m.rows[0][0] = "E";
       },
       1, "E\nb"},
      {"one column, a middle row emptied", "A", "a\nb\nc", [](DataViewRowsModel& m) { m.rows[1][0].clear(); }, 1,
       "a\nc"},
      {"no titles, one cell a row", "", "a", [](DataViewRowsModel& m) { addDataViewRow(m); }, 1, std::nullopt},
      {"two columns: an empty row is kept", "A|B", "a\tb", [](DataViewRowsModel& m) { addDataViewRow(m); }, 0,
       "a\tb\n\t"},
      {"one column, an empty cell before one past the columns", "A", "a", [](DataViewRowsModel& m) {
         m.rows[0] = {"", "x"};
       },
       0, "\tx"},
  };
  for (const auto& c : cases) {
    DataViewRowsModel model = dataViewModelFromText(c.columns, c.stored);
    c.edit(model);
    EXPECT_EQ(rowsNotKept(model), c.notKept) << c.what;
    const std::optional<std::string> saved = dataViewRowsToSave(model, c.stored);
    EXPECT_EQ(saved, c.saved) << c.what;
    // What is saved reads back as the rows the editor kept.
    std::vector<Cells> kept;
    for (const Cells& row : model.rows)
      if (!rowIsNotKept(row)) kept.push_back(row);
    DataViewRowsModel reread = dataViewModelFromText(c.columns, saved.value_or(c.stored));
    EXPECT_EQ(reread.rows, kept) << c.what;
  }
}

}  // namespace
}  // namespace kiv::designer
