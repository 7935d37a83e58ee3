#pragma once
// What the menu and the context menu share: an item list with enabled flags
// (the shared item lists), shown as a drop-down panel of rows with one
// highlighted row, sized by its widest item, and closed by every item edit.
#include <string>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/item_list.h"

namespace mui {

class ItemPopup : public Element, public ItemEnableModel, public ItemListWidget {
 public:
  explicit ItemPopup(std::vector<std::wstring> items);

  ItemEditContext item_edit_context() override;
  // After an edit: closed, nothing highlighted, off the overlay stack, repainted.
  void settle_items(int selection) override;
  void item_enabled_changed(int index, bool enabled, int selection) override;

  std::vector<std::wstring> items;
  bool open = false;
  int highlighted = -1;
  int list_width = 0;  // physical pixels, written by the paints

 protected:
  // The width the widest item wants, int(48 s + widest + 0.5), at most the
  // client width less 12 s (and at least 1).
  int wanted_list_width(RenderContext& ctx, const Theme& theme);
  // The panel and its rows. A row's text is disabled when its item is, or
  // when `element_enabled` is false.
  void paint_list(RenderContext& ctx, const Theme& theme, const Rect& list, bool element_enabled);
  // The item under the point in the list, -1 for none; enabled items only
  // for the second.
  int row_at(const Rect& list, int x, int y) const;
  int enabled_row_at(const Rect& list, int x, int y) const;
  // Up and Down move the highlight among the enabled items, wrapping (from
  // the last or the first when nothing is highlighted). False for other keys.
  bool move_highlight(int key);
  // Takes this popup and whatever is above it off the overlay stack, without
  // its own close_overlay.
  void leave_stack();

 private:
  TextWidthCache item_widths_;
};

}  // namespace mui
