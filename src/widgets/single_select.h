#pragma once
// The base of the widgets that show a list of items of which one is chosen:
// radio group, segmented control and tabs. It owns the items, their enabled
// flags, the selected and the hovered index, and gives all three the same
// mouse and keyboard behaviour: a click or an arrow key selects an item,
// disabled items are skipped, and a change made by the user is reported
// through the element's value callback. Changes made by the script (setting
// the selection, editing items) report nothing.
#include <string>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/item_list.h"

namespace mui {

class SingleSelectBase : public Element, public ItemEnableModel, public ItemListWidget {
 public:
  explicit SingleSelectBase(std::vector<std::wstring> initial_items);

  // ---- operations added to the element's -------------------------------------------
  virtual int item_count() const;                                   // 44
  virtual int index_at(int x, int y);                               // 45: item under a point, -1 none
  virtual void on_selection_changed(int old_index, int new_index);  // 46

  // Clamps the index into range and moves it forward (round the end) to an
  // enabled item; -1 only without an enabled item. A hover on an item that is
  // gone or disabled is dropped. Calls on_selection_changed when it changed;
  // no script callback.
  void set_selected(int index);
  // A choice of the user: an enabled item in range becomes the selection and,
  // when that changed, the value callback fires. False when the callback
  // destroyed the element (nothing of it may be touched then).
  bool select_by_user(int index);

  // ---- element overrides -----------------------------------------------------------------
  bool can_focus() const override;
  void on_mouse_leave() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  // ---- item list -------------------------------------------------------------------------
  ItemEditContext item_edit_context() override;
  void settle_items(int selection) override;
  void item_enabled_changed(int index, bool enabled, int selection) override;

  // ---- fields --------------------------------------------------------------------------------
  int selected_index = -1;
  int hovered_index = -1;  // an enabled item under the pointer
  std::vector<std::wstring> items;

 protected:
  // The widget's own part of settling an edit: drop the geometry derived from
  // the old items. True when the element's size follows its items and the
  // window must lay out again.
  virtual bool forget_item_geometry() = 0;

 private:
  void set_hover(int index);
};

}  // namespace mui
