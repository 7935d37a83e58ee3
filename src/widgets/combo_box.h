#pragma once
// A drop-down selector: a bordered box showing the selected item and a "▼"
// glyph; a click opens the list of all items below (or above) it in the
// window's overlay layer. A choice made by the user (a click in the list,
// the arrow keys, the wheel) is reported through the value callback.
//
// The data grid's combo cell editor derives from this class and reuses its
// measure, paint, list and mouse-move operations.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/item_list.h"
#include "src/core/render/line_widths.h"

namespace mui {

inline constexpr int kComboRowHeight = 36;      // logical height of one row, and of the box when it sizes itself
inline constexpr int kDefaultComboHeight = 40;  // of a box created with a height below 1

// One width per item, travelling with the items through the item operations:
// an added or inserted item arrives unmeasured, a removed one takes its
// width along. It keeps the widest of them.
class ItemWidths final : public ItemColumn {
 public:
  static constexpr float kUnmeasured = -1.0f;
  static constexpr float kWholeText = -2.0f;  // measured with the other texts measured whole

  void prepare(std::size_t count, std::size_t capacity) override;
  void insert(std::size_t index) noexcept override;
  void erase(std::size_t index) noexcept override;
  void clear() noexcept override;

  // Every item unmeasured (the items were replaced, or the font changed).
  void forget(std::size_t count);
  // Brings the widest up to date: `simple(index)` measures one item whose
  // width is summed, `whole(texts)` answers the widest of texts measured whole.
  float widest(const std::vector<std::wstring>& items, const std::function<float(std::size_t)>& simple,
               const std::function<float(const std::vector<std::wstring>&)>& whole);

  // True when the last edit prepared for neither inserted nor removed an
  // item: it replaced the text of an item, and the widths cannot tell which.
  bool text_replaced() const noexcept { return prepared_without_change_; }

 private:
  std::vector<float> widths_;
  std::size_t unmeasured_ = 0;
  float widest_summed_ = 0.0f;  // of the summed widths
  float widest_whole_ = 0.0f;   // of the texts measured whole
  bool summed_stale_ = false;   // the widest summed item was removed
  bool whole_stale_ = false;    // a text measured whole was removed
  bool prepared_without_change_ = false;
};

class ComboBox : public Element, public ItemEnableModel, public ItemListWidget {
 public:
  // The selection: the first enabled item at or after `selected` clamped
  // into the items (-1 without items).
  ComboBox(std::vector<std::wstring> initial_items, int selected);

  std::wstring_view type_name() const override;
  void measure(ITextMeasurer& measurer, const Theme& theme, float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  Rect popup_rect() const override;
  Element* overlay_hit_test(int x, int y) override;
  void close_overlay() override;
  bool can_focus() const override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_mouse_wheel(int delta) override;
  void on_key_down(int key, int modifiers) override;

  ItemEditContext item_edit_context() override;
  void settle_items(int selection) override;
  void item_enabled_changed(int index, bool enabled, int selection) override;

  // The list's rectangle, placed next to the box inside the client area. A
  // list taller than the room it gets is cut to whole rows and scrolls.
  Rect dropdown_rect() const;
  // The height of one list row, physical pixels.
  int row_height() const;
  // The row of the open list under a point, -1 none.
  int item_at(int x, int y) const;
  // The first row shown at the top of the open list (0 unless it scrolls).
  int first_visible_row() const;
  // Scrolls the open list as little as needed to show row `index` whole.
  void scroll_into_view(int index);
  // The list just opened: it scrolls to show the selected item in its middle.
  void list_opened();
  // Opens the list through the window's overlay stack; false when the stack refused.
  bool open_list();
  // Closes the list and the overlays above it.
  void close_list();
  // A choice of the user: a new selection is reported through the value
  // callback and repainted. False when the callback destroyed the element.
  bool select_by_user(int index);
  // To be called by code that replaces the items outside the item operations:
  // the cached widest width is measured again.
  void items_changed() noexcept { ++items_revision_; }

  bool auto_width = false;
  int list_width = 0;  // physical width of the list from the last paint
  std::vector<std::wstring> items;
  int selected_index = -1;  // -1 only while there are no items
  bool open = false;
  int highlighted = -1;  // row under the pointer in the open list
  int item_height = kComboRowHeight;
  int first_row = 0;  // scroll position of the open list, in rows

 private:
  // How many whole rows the list shows, at least 1.
  int rows_shown(const Rect& list) const;
  // Selects by user input and then keeps the selection in view; false when
  // the callback destroyed the element.
  bool select_and_reveal(int index);

  // The widest item in physical pixels for the theme's font at a scale. The
  // box's width and the list's width follow it at every layout and paint, so
  // it is kept up to date as the items change instead of being measured
  // again: a new item is measured alone, and only the removal of the widest
  // one looks through the stored widths again.
  template <class Measure>
  float widest(const Theme& theme, float scale, Measure&& measure);

  uint64_t items_revision_ = 1;
  uint64_t measured_revision_ = 0;
  // Layout and paint measure alike (one line, trailing spaces included), so
  // they share the widths.
  ItemWidths widths_;
  LineWidths line_widths_;
  std::wstring measured_family_;
  float measured_font_size_ = 0.0f;
  float measured_scale_ = 0.0f;
};

// The width of the widest text as `measure` measures one line. The texts are
// measured in batches, one text per line of a batch: a text is as wide as its
// widest line and every line is laid out on its own, and one measurement per
// batch costs far less than one per text.
float widest_text_width(const std::vector<std::wstring>& texts, const std::function<float(const std::wstring&)>& measure);

}  // namespace mui
