#pragma once
// A vertical navigation list: a rounded panel with one row per entry, each an
// optional icon glyph and a label. An entry is written as glyph, TAB, label;
// the text before the first TAB is drawn in the icon font. A press or an
// arrow key selects an entry at once and reports it through the value
// callback.
#include <string>
#include <string_view>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/item_list.h"

namespace mui {

inline constexpr int kSidebarRowHeight = 40;
inline constexpr int kSidebarPad = 8;
inline constexpr int kDefaultSidebarWidth = 200;

class Sidebar final : public Element, public ItemEnableModel, public ItemListWidget {
 public:
  explicit Sidebar(std::vector<std::wstring> initial_entries);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override;
  void on_mouse_leave() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  ItemEditContext item_edit_context() override;
  void settle_items(int selection) override;
  void item_enabled_changed(int index, bool enabled, int selection) override;

  // Derives the glyph column and settles the selection and hover after the
  // entries were replaced.
  void rebuild_entries();
  // The entry under a point of the element, -1 none (the bottom edge is not looked at).
  int entry_at(int x, int y) const;
  // count x 40 + 16: the height the sidebar asks for while it sizes itself.
  int auto_height_value() const;

  // The text of an entry before its first TAB (empty without one), and after it.
  static std::wstring_view glyph_of(std::wstring_view entry);
  static std::wstring_view label_of(std::wstring_view entry);

  std::vector<std::wstring> entries;  // stored as given, TAB included
  bool has_glyphs = false;            // any entry holds a TAB: the icon column is reserved
  bool auto_height = false;
  int selected_index = 0;
  int hovered_index = -1;

 private:
  // A change of the user: select, report, repaint. False when the callback
  // destroyed the element.
  bool choose(int index);
  void set_hover(int index);
};

}  // namespace mui
