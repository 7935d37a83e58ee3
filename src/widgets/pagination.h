#pragma once
// A page navigator: a previous button, page buttons with ellipses when there
// are more pages than fit, and a next button. Clicks and keys change the
// current page, which is reported (1-based) through the value callback.
#include <cstdint>
#include <vector>

#include "src/core/element/element.h"
#include "src/widgets/model/page_model.h"

namespace mui {

class Pagination : public Element {
 public:
  Pagination(int32_t total, int32_t page_size, int32_t page);
  ~Pagination() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override { return enabled; }
  void on_mouse_leave() override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  // New totals keep the current page where it still exists; the strip is
  // rebuilt by the next paint.
  void set_model(int32_t total, int32_t page_size);
  // Moves to a page (clamped) and reports it when it changed; false when the
  // element did not survive its callback.
  bool go_to_page(int64_t page);

  PageModel model;
  std::vector<Rect> cells;       // hit rectangles of the last paint
  std::vector<int32_t> entries;  // what each cell shows: page, ellipsis, previous, next
  int32_t hover = -1;            // index of the hovered cell

 private:
  int cell_at(int x) const;
};

}  // namespace mui
