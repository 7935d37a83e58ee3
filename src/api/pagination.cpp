// Pagination exports: creation with a model (items, page size, page), the
// page and the model.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/widget_exports.h"
#include "src/widgets/pagination.h"

namespace {

using mui::LastErrorCode;
using mui::Pagination;

// Lets a script create a pagination widget and read or change its model. Creation checks the
// numbers and then adds the widget; the other exports look the widget up through find_pagination
// and work on its model. Both setters end in a repaint of the widget's rectangle. The total, page
// size and page count getters answer -1 for a widget that isn't found, since 0 is a valid total.
Pagination* find_pagination(HWND window, int id) { return mui::find_element_as<Pagination>(window, id); }

}  // namespace

KIV_EXPORT(int, 0, _UI_Pagination,
           (HWND window, int parent_id, int total, int page_size, int page, int x, int y, int w, int h),
           (window, parent_id, total, page_size, page, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // A total of 0 is accepted, so an empty list can be shown, but a page size or page of 0 is
  // refused. The page has no upper check here: total 95, page size 10, page 99 passes and goes on
  // to the widget.
  if (total < 0 || page_size < 1 || page < 1) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  return mui::add_widget<Pagination>(*target, parent_id, x, y, w, h, total, page_size, page);
}

KIV_EXPORT(int, 0, _UI_PaginationSetPage, (HWND window, int id, int page), (window, id, page)) {
  Pagination* pagination = find_pagination(window, id);
  if (pagination == nullptr) return 0;
  // Unlike creation, a page outside the range is not refused: clamp_page fits it to the current
  // model and the call answers 1.
  pagination->model.page = mui::clamp_page(pagination->model, page);
  mui::repaint_rect(*pagination);
  return 1;
}

KIV_EXPORT(int, 0, _UI_PaginationGetPage, (HWND window, int id), (window, id)) {
  Pagination* pagination = find_pagination(window, id);
  return pagination != nullptr ? pagination->model.page : 0;
}

KIV_EXPORT(int, 0, _UI_PaginationSetModel, (HWND window, int id, int total, int page_size),
           (window, id, total, page_size)) {
  Pagination* pagination = find_pagination(window, id);
  if (pagination == nullptr) return 0;
  if (total < 0 || page_size < 1) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  // The model also holds page and page_count, so the change goes through set_model and not through
  // two field writes here.
  pagination->set_model(total, page_size);
  mui::repaint_rect(*pagination);
  return 1;
}

KIV_EXPORT(int, -1, _UI_PaginationGetTotal, (HWND window, int id), (window, id)) {
  Pagination* pagination = find_pagination(window, id);
  return pagination != nullptr ? pagination->model.total : -1;
}

KIV_EXPORT(int, -1, _UI_PaginationGetPageSize, (HWND window, int id), (window, id)) {
  Pagination* pagination = find_pagination(window, id);
  return pagination != nullptr ? pagination->model.page_size : -1;
}

KIV_EXPORT(int, -1, _UI_PaginationGetPageCount, (HWND window, int id), (window, id)) {
  Pagination* pagination = find_pagination(window, id);
  return pagination != nullptr ? pagination->model.page_count : -1;
}
