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
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/item_list.h"

namespace mui {

inline constexpr int kComboRowHeight = 36;      // logical height of one row, and of the box when it sizes itself
inline constexpr int kDefaultComboHeight = 40;  // of a box created with a height below 1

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

  // The list's rectangle, placed next to the box inside the client area.
  Rect dropdown_rect() const;
  // The row of the open list under a point, -1 none.
  int item_at(int x, int y) const;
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

 private:
  // The widest item, in physical pixels, measured once per change of the
  // items, the font or the scale: the box's width and the list's width
  // follow it at every layout and paint, and measuring tens of thousands of
  // items per frame is not affordable.
  struct WidestItem {
    bool valid = false;
    uint64_t revision = 0;
    float font_size = 0.0f;
    std::wstring font_family;
    float scale = 0.0f;
    float width = 0.0f;

    bool matches(uint64_t items_revision, const Theme& theme, float s) const;
    void store(uint64_t items_revision, const Theme& theme, float s, float measured);
  };
  template <class Measure>
  float widest(WidestItem& cache, const Theme& theme, float scale, Measure&& measure);

  uint64_t items_revision_ = 1;
  // Layout and paint measure alike (one line, trailing spaces included), so
  // they share the result.
  WidestItem widest_;
};

// The width of the widest text as `measure` measures one line. The texts are
// measured in batches, one text per line of a batch: a text is as wide as its
// widest line and every line is laid out on its own, and one measurement per
// batch costs far less than one per text.
float widest_text_width(const std::vector<std::wstring>& texts, const std::function<float(const std::wstring&)>& measure);

}  // namespace mui
