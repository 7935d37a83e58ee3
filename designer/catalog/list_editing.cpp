/*
 * Turns the stored text of a tree outline or of a grid's rows into editable rows, applies one row
 * operation at a time, and turns the rows back into text. On the tree side, moves and removals may
 * leave gaps between levels, which are settled only when the text is formatted. On the grid side,
 * rows are padded to cellLimit, and longer ones keep their extra cells until these are deleted.
 * Both save functions bring the edited and the stored rows to the same form before comparing them.
 * Callers must tell nullopt (no change) from an empty text (no row left to write).
 */
#include "designer/catalog/list_editing.h"

#include <algorithm>
#include <utility>

#include "src/widgets/model/data_view_types.h"

namespace kiv::designer {
namespace {

// The order operations shared by both editors.
template <typename Row>
bool moveOrRemove(std::vector<Row>& rows, std::size_t i, ListRowOp op) {
  if (i >= rows.size()) return false;
  switch (op) {
    case ListRowOp::Up:
      if (i == 0) return false;
      std::swap(rows[i], rows[i - 1]);
      return true;
    case ListRowOp::Down:
      if (i + 1 >= rows.size()) return false;
      std::swap(rows[i], rows[i + 1]);
      return true;
    case ListRowOp::Remove:
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    // Outdent and Indent end here for grid rows, which have no level; applyTreeRowOp handles both
    // before it calls this.
    default:
      return false;
  }
}

}  // namespace

bool applyTreeRowOp(std::vector<TreeLine>& rows, std::size_t i, ListRowOp op) {
  if (i >= rows.size()) return false;
  int32_t& level = rows[i].depth;
  if (op == ListRowOp::Outdent) {
    if (level <= 0) return false;
    --level;
    return true;
  }
  if (op == ListRowOp::Indent) {
    // With the row above at depth 2 the limit is 3: a row at 2 may go to 3, while one at 3 or
    // deeper is refused, not pulled back.
    const int32_t limit = i == 0 ? 0 : rows[i - 1].depth + 1;
    if (level >= limit) return false;
    ++level;
    return true;
  }
  return moveOrRemove(rows, i, op);
}

std::string formatEditedTree(const std::vector<TreeLine>& rows) {
  std::vector<TreeLine> settled;
  settled.reserve(rows.size());
  for (const TreeLine& row : rows) {
    const std::size_t start = row.text.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    // The limit comes from the last settled row, not the raw one above, so a correction carries on
    // downwards: depths 0, 3, 4 become 0, 1, 2.
    const int32_t limit = settled.empty() ? 0 : settled.back().depth + 1;
    settled.push_back({row.depth < 0 ? 0 : (row.depth > limit ? limit : row.depth), row.text.substr(start)});
  }
  return formatTreeText(settled);
}

std::optional<std::string> treeTextToSave(const std::vector<TreeLine>& rows, const std::string& stored) {
  std::string edited = formatEditedTree(rows);
  if (edited == formatEditedTree(parseTreeText(stored))) return std::nullopt;
  return edited;
}

DataViewRowsModel dataViewModelFromText(const std::string& columnsText, const std::string& rowsText) {
  constexpr std::size_t kMostColumns = static_cast<std::size_t>(mui::kDataViewMaxColumns);
  DataViewRowsModel model;
  model.columns = splitColumnTitles(columnsText);
  model.rows = parseTsvRows(rowsText);
  if (model.columns.empty()) {
    std::size_t widest = 1;
    for (const std::vector<std::string>& row : model.rows) widest = std::max(widest, row.size());
    model.columns.resize(std::min(widest, kMostColumns));
  }
  model.cellLimit = std::min(model.columns.size(), kMostColumns);
  for (std::vector<std::string>& row : model.rows)
    if (row.size() < model.cellLimit) row.resize(model.cellLimit);
  model.cellsBeyondWhenOpened = cellsBeyondColumns(model);
  return model;
}

bool applyDataViewRowOp(DataViewRowsModel& model, std::size_t i, ListRowOp op) {
  return moveOrRemove(model.rows, i, op);
}

void addDataViewRow(DataViewRowsModel& model) { model.rows.emplace_back(model.cellLimit); }

std::size_t cellsBeyondColumns(const DataViewRowsModel& model, std::size_t row) {
  // The early return also keeps the unsigned subtraction below from wrapping; 6 cells with a
  // cellLimit of 4 give 2.
  if (row >= model.rows.size() || model.rows[row].size() <= model.cellLimit) return 0;
  return model.rows[row].size() - model.cellLimit;
}

std::size_t cellsBeyondColumns(const DataViewRowsModel& model) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < model.rows.size(); ++i) count += cellsBeyondColumns(model, i);
  return count;
}

bool deleteCellBeyondColumns(DataViewRowsModel& model, std::size_t row, std::size_t cell) {
  if (row >= model.rows.size() || cell < model.cellLimit || cell >= model.rows[row].size()) return false;
  model.rows[row].erase(model.rows[row].begin() + static_cast<std::ptrdiff_t>(cell));
  return true;
}

std::size_t cutRowsToColumns(DataViewRowsModel& model) {
  // Must be counted before the cut, since afterwards the count is 0.
  const std::size_t cut = cellsBeyondColumns(model);
  for (std::vector<std::string>& row : model.rows)
    if (row.size() > model.cellLimit) row.resize(model.cellLimit);
  return cut;
}

bool rowIsNotKept(const std::vector<std::string>& row) { return row.size() <= 1 && (row.empty() || row[0].empty()); }

std::size_t rowsNotKept(const DataViewRowsModel& model) {
  return static_cast<std::size_t>(std::count_if(model.rows.begin(), model.rows.end(), rowIsNotKept));
}

std::optional<std::string> dataViewRowsToSave(const DataViewRowsModel& model, const std::string& storedRows) {
  std::vector<std::vector<std::string>> kept;
  kept.reserve(model.rows.size());
  for (const std::vector<std::string>& row : model.rows)
    if (!rowIsNotKept(row)) kept.push_back(row);
  std::vector<std::vector<std::string>> stored = parseTsvRows(storedRows);
  // The model's rows were padded on opening, so the stored ones need the same: with a cellLimit of
  // 2, the line "a" is {"a", ""} on both sides and does not pass for an edit.
  for (std::vector<std::string>& row : stored)
    if (row.size() < model.cellLimit) row.resize(model.cellLimit);
  if (stored == kept) return std::nullopt;
  return formatTsvRows(kept);
}

}  // namespace kiv::designer
