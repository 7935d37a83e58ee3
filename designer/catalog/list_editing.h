#pragma once
// Working copies of the two list editors (the outline of a Tree's "nodes"
// and the TAB-separated "rows" of a DataView) and the row operations of their
// buttons. Texts stay UTF-8 here; the editor windows convert at their inputs.
// The outline is read and written with parseTreeText/formatTreeText and the
// rows with formatTsvRows.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "designer/catalog/list_formats.h"

namespace kiv::designer {

// The buttons of one list row.
enum class ListRowOp { Outdent, Indent, Up, Down, Remove };

// Applies a row button to row i. Outdent stops at level 0; Indent goes at most
// one level below the row above (row 0 stays at level 0); Up and Down swap
// with the neighbour; only the row itself moves, the rows below keep their
// levels. False when i is out of range or the operation changes nothing.
bool applyTreeRowOp(std::vector<TreeLine>& rows, std::size_t i, ListRowOp op);

// The outline text the tree editor saves from its rows, one a design accepts:
// rows whose text is blank are left out, blanks that lead a text (which the
// text form would read as levels) are dropped, and a row more than one level
// below the row above it (left so by an outdent, a move or a removal above it)
// comes up to one level below that row; the first row is at level 0.
std::string formatEditedTree(const std::vector<TreeLine>& rows);

// The outline the tree editor writes for its rows, or nothing when they read
// as the stored outline does: an editor opened and saved untouched keeps the
// stored text as it is, its blank lines, CRs and TAB indents included.
std::optional<std::string> treeTextToSave(const std::vector<TreeLine>& rows, const std::string& stored);

struct DataViewRowsModel {
  // The titles; with none, as many unnamed columns as the widest row has
  // cells (the grid shows that many), at least one and at most the grid's
  // column limit.
  std::vector<std::string> columns;
  // The cells of a row the grid takes: one per column, at most its limit.
  std::size_t cellLimit = 1;
  // Each row at least cellLimit cells (a shorter one padded with empty
  // cells). Cells past cellLimit, which a design saved before the limits
  // were known may hold, stay until the user deletes them: the editor never
  // adds one, so what it saves holds no more of them than the design did.
  std::vector<std::vector<std::string>> rows;
  // Cells past cellLimit when the rows were read.
  std::size_t cellsBeyondWhenOpened = 0;
};

DataViewRowsModel dataViewModelFromText(const std::string& columnsText, const std::string& rowsText);
// Up, Down and Remove of row i (the other operations do nothing).
bool applyDataViewRowOp(DataViewRowsModel& model, std::size_t i, ListRowOp op);
void addDataViewRow(DataViewRowsModel& model);
// The cells past cellLimit in row i (0 for a row that does not exist), and in
// every row.
std::size_t cellsBeyondColumns(const DataViewRowsModel& model, std::size_t row);
std::size_t cellsBeyondColumns(const DataViewRowsModel& model);
// Deletes cell j of row i when it lies past cellLimit (the cells after it move
// up one place); false for any other cell.
bool deleteCellBeyondColumns(DataViewRowsModel& model, std::size_t row, std::size_t cell);
// Cuts every row to cellLimit cells; the number of cells deleted.
std::size_t cutRowsToColumns(DataViewRowsModel& model);
// Whether the row is one empty cell: its line in the rows text is empty, and
// reading the text skips empty lines, so such a row is not kept. A row of
// two or more empty cells is kept (its line holds the TABs between them).
bool rowIsNotKept(const std::vector<std::string>& row);
// How many of the rows are not kept.
std::size_t rowsNotKept(const DataViewRowsModel& model);
// The rows text the editor writes, the rows not kept left out, or nothing when
// what it writes reads as the stored text does (padded to the model's
// cellLimit): see treeTextToSave.
std::optional<std::string> dataViewRowsToSave(const DataViewRowsModel& model, const std::string& storedRows);

}  // namespace kiv::designer
