#pragma once
// A navigation path: a row of crumbs with a separator glyph between
// neighbours. The last crumb is the current location, bold and not
// clickable; every other enabled crumb is a link whose click reports its
// index through the value callback. The path changes only through the exports.
#include <string>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/item_list.h"

namespace mui {

inline constexpr int kDefaultBreadcrumbHeight = 28;

class Breadcrumb final : public Element, public ItemEnableModel, public ItemListWidget {
 public:
  explicit Breadcrumb(std::vector<std::wstring> initial_crumbs);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_leave() override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;

  ItemEditContext item_edit_context() override;
  void settle_items(int selection) override;
  void item_enabled_changed(int index, bool enabled, int selection) override;

  // The crumb whose text box (from the last paint) holds x, -1 none.
  int crumb_at(int x) const;

  std::vector<std::wstring> crumbs;  // first crumb first; the last is the current location
  std::vector<int> crumb_lefts;      // rebuilt by every paint
  TextWidthCache crumb_widths;
  int hovered_index = -1;            // an enabled crumb under the pointer, never the last
};

}  // namespace mui
