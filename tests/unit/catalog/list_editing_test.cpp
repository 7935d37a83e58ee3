// The list editors' working copies: opening from the stored text, the row
// buttons and saving back.
#include <gtest/gtest.h>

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

TEST(DataViewRowEditing, KeepsEveryRowToTheColumnCount) {
  DataViewRowsModel model = dataViewModelFromText("Name|Age|City", "Ann\t30\tRome\tExtra\nBob");
  EXPECT_EQ(model.columns, (std::vector<std::string>{"Name", "Age", "City"}));
  ASSERT_EQ(model.rows.size(), 2u);
  EXPECT_EQ(model.rows[0], (std::vector<std::string>{"Ann", "30", "Rome"}));
  EXPECT_EQ(model.rows[1], (std::vector<std::string>{"Bob", "", ""}));
  EXPECT_TRUE(applyDataViewRowOp(model, 1, ListRowOp::Up));
  EXPECT_FALSE(applyDataViewRowOp(model, 1, ListRowOp::Indent));
  EXPECT_EQ(formatTsvRows(model.rows), "Bob\t\t\nAnn\t30\tRome");

  DataViewRowsModel empty = dataViewModelFromText("A|B|C", "");
  EXPECT_TRUE(empty.rows.empty());
  addDataViewRow(empty);
  EXPECT_EQ(formatTsvRows(empty.rows), "\t\t");

  const DataViewRowsModel unnamed = dataViewModelFromText("", "x\ty");
  EXPECT_EQ(unnamed.columns, (std::vector<std::string>{""}));
  EXPECT_EQ(unnamed.rows, (std::vector<std::vector<std::string>>{{"x"}}));
}

}  // namespace
}  // namespace kiv::designer
