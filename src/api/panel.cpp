// Generic containers: panel, row, column and grid, and the panel's and grid's
// own settings.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/element/panel.h"

namespace {

// Creates panels, rows, columns and grids, and changes the settings of panels and grids. Rows,
// columns and grids are plain elements told apart by layout_kind, so find_grid tests that field,
// while panels have a class of their own and are found by type. Each creator finds the window,
// resolves the parent, adds the child, sets its fields if it has any, and ends in add_element,
// whose result is the export's answer. A changed panel flag repaints only the panel; a changed
// column count lays out the whole window again.
constexpr int kMaxGridColumns = 65535;
constexpr int kDefaultLineGap = 8;

// Creates a plain element laid out as a row or column; one made directly
// under the root also fills the window and scrolls.
int create_line(HWND window, int parent_id, int kind, int x, int y, int w, int h) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  mui::Element* line = parent->add_child<mui::Element>();
  line->layout_kind = kind;
  // Rows and columns get this gap; _UI_Grid sets none and leaves the element's own value in place.
  line->gap = kDefaultLineGap;
  // The test is on the id the caller passed, where 0 stands for the root. A row or column nested
  // in another element keeps the defaults for both flags.
  if (parent_id == 0) {
    line->scrollable = true;
    line->fills_window = true;
  }
  return mui::add_element(target, line, x, y, w, h);
}

// The element when it is laid out as a grid (code 5 otherwise).
mui::Element* find_grid(HWND window, int id) {
  mui::Element* element = mui::find_element(window, id);
  if (element == nullptr) return nullptr;
  // A row's id is found but still ends here, because a row and a grid share the same class and
  // only layout_kind differs.
  if (element->layout_kind != mui::LayoutGrid) {
    mui::set_last_error(mui::LastErrorCode::WrongType);
    return nullptr;
  }
  return element;
}

void relayout_and_repaint(mui::Window& window) {
  // Layout comes first, so that the paint asked for next shows the new positions.
  window.relayout();
  window.invalidate();
}

}  // namespace

KIV_EXPORT(int, 0, _UI_Panel, (HWND window, int parent_id, int x, int y, int w, int h),
           (window, parent_id, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  return mui::add_element(target, parent->add_child<mui::Panel>(), x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_Row, (HWND window, int parent_id, int x, int y, int w, int h),
           (window, parent_id, x, y, w, h)) {
  return create_line(window, parent_id, mui::LayoutRow, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_Column, (HWND window, int parent_id, int x, int y, int w, int h),
           (window, parent_id, x, y, w, h)) {
  return create_line(window, parent_id, mui::LayoutColumn, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_Grid, (HWND window, int parent_id, int columns, int x, int y, int w, int h),
           (window, parent_id, columns, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Checked before the parent is resolved and a child added, so a refused call leaves the element
  // tree as it was. 1 and 65535 pass; 0 and 65536 do not.
  if (columns < 1 || columns > kMaxGridColumns) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  mui::Element* grid = parent->add_child<mui::Element>();
  grid->layout_kind = mui::LayoutGrid;
  grid->grid_columns = columns;
  return mui::add_element(target, grid, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_PanelSetElevated, (HWND window, int id, int on), (window, id, on)) {
  mui::Panel* panel = mui::find_element_as<mui::Panel>(window, id);
  if (panel == nullptr) return 0;
  // Any nonzero number switches the flag on, so after a call with 5 the getter answers 1.
  panel->elevated = on != 0;
  panel->invalidate_self();
  return 1;
}

KIV_EXPORT(int, 0, _UI_PanelGetElevated, (HWND window, int id), (window, id)) {
  mui::Panel* panel = mui::find_element_as<mui::Panel>(window, id);
  // 0 stands both for a panel that isn't elevated and for an id that isn't a panel.
  return panel != nullptr && panel->elevated ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_PanelSetBordered, (HWND window, int id, int on), (window, id, on)) {
  mui::Panel* panel = mui::find_element_as<mui::Panel>(window, id);
  if (panel == nullptr) return 0;
  panel->bordered = on != 0;
  panel->invalidate_self();
  return 1;
}

KIV_EXPORT(int, 0, _UI_PanelGetBordered, (HWND window, int id), (window, id)) {
  mui::Panel* panel = mui::find_element_as<mui::Panel>(window, id);
  return panel != nullptr && panel->bordered ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_GridSetCols, (HWND window, int id, int columns), (window, id, columns)) {
  mui::Element* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (columns < 1 || columns > kMaxGridColumns) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  // Setting the count the grid already has skips the layout of the whole window and still answers
  // 1.
  if (grid->grid_columns != columns) {
    grid->grid_columns = columns;
    relayout_and_repaint(*grid->window);
  }
  return 1;
}

KIV_EXPORT(int, 0, _UI_GridGetCols, (HWND window, int id), (window, id)) {
  mui::Element* grid = find_grid(window, id);
  // Creation and _UI_GridSetCols both demand at least 1 column, so 0 is free to mean that no grid
  // was found.
  return grid != nullptr ? grid->grid_columns : 0;
}
