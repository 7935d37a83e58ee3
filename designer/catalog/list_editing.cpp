#include "designer/catalog/list_editing.h"

#include <utility>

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
    const int32_t limit = settled.empty() ? 0 : settled.back().depth + 1;
    settled.push_back({row.depth < 0 ? 0 : (row.depth > limit ? limit : row.depth), row.text.substr(start)});
  }
  return formatTreeText(settled);
}

DataViewRowsModel dataViewModelFromText(const std::string& columnsText, const std::string& rowsText) {
  DataViewRowsModel model;
  if (!columnsText.empty()) model.columns = splitPipe(columnsText);
  if (model.columns.empty()) model.columns.emplace_back();
  for (std::vector<std::string>& row : parseTsvRows(rowsText)) {
    row.resize(model.columns.size());
    model.rows.push_back(std::move(row));
  }
  return model;
}

bool applyDataViewRowOp(DataViewRowsModel& model, std::size_t i, ListRowOp op) {
  return moveOrRemove(model.rows, i, op);
}

void addDataViewRow(DataViewRowsModel& model) { model.rows.emplace_back(model.columns.size()); }

}  // namespace kiv::designer
