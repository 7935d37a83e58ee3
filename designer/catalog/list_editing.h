#pragma once
// Working copies of the two list editors (the outline of a Tree's "nodes"
// and the TAB-separated "rows" of a DataView) and the row operations of their
// buttons. Texts stay UTF-8 here; the editor windows convert at their inputs.
// The outline is read and written with parseTreeText/formatTreeText and the
// rows with formatTsvRows.

#include <cstddef>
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

struct DataViewRowsModel {
  std::vector<std::string> columns;             // at least one name
  std::vector<std::vector<std::string>> rows;   // each exactly columns.size() cells
};

// Columns from the "|" list (an empty list becomes one unnamed column); each
// row padded with empty cells or cut to the column count.
DataViewRowsModel dataViewModelFromText(const std::string& columnsText, const std::string& rowsText);
// Up, Down and Remove of row i (the other operations do nothing).
bool applyDataViewRowOp(DataViewRowsModel& model, std::size_t i, ListRowOp op);
void addDataViewRow(DataViewRowsModel& model);

}  // namespace kiv::designer
