#pragma once
// A tab strip with one content page per tab. The header strip at the top
// shows the titles side by side; below it the page of the selected tab fills
// the rest of the element and the other pages are hidden. A page is an
// element of its own, made on the first request for it; scripts put content
// on it by using its id as a parent.
#include <string>
#include <vector>

#include "src/core/element/item_list.h"
#include "src/widgets/single_select.h"

namespace mui {

// The content area of one tab: a column, clipped to itself. Removed from the
// window with its tab; scripts cannot destroy it on its own.
class TabPage final : public Element {
 public:
  TabPage();
  std::wstring_view type_name() const override;
};

inline constexpr int kDefaultTabsHeaderHeight = 40;
inline constexpr int kMaxTabsHeaderHeight = 4096;

class Tabs final : public SingleSelectBase {
 public:
  explicit Tabs(std::vector<std::wstring> titles);

  std::wstring_view type_name() const override;
  void layout(float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  int index_at(int x, int y) override;
  void on_selection_changed(int old_index, int new_index) override;

  ItemEditContext item_edit_context() override;
  bool before_item_removed(int index) override;
  void before_items_cleared() override;

  // The page of a tab, made and registered on the first request; null
  // without a window, for an index outside the tabs, or when the page cannot
  // be made or registered.
  TabPage* get_page(int index);
  // Shows the selected tab's page and hides the others; a hidden page that
  // held the keyboard focus hands it to the tabs element. Lays out again.
  void sync_pages();
  // Height of the header strip in physical pixels at `scale`, within the element.
  int header_extent(float scale) const;

  std::vector<TabPage*> pages;  // one slot per tab; the pages are children of this element
  int header_height = kDefaultTabsHeaderHeight;
  std::vector<int> header_lefts;  // rebuilt by every paint
  TextWidthCache header_widths;

 protected:
  bool forget_item_geometry() override;

 private:
  ItemColumnOf<TabPage*> page_column_{pages, nullptr};
};

}  // namespace mui
