#pragma once
// A modal message dialog drawn in the window's overlay layer: a scrim over
// the client area, a centred panel with a bold title, a scrollable wrapped
// body and up to eight buttons. It lives from its creation until a button is
// chosen or the script closes it; the choice reaches the element's value
// callback with the button's index. While open it takes the keyboard through
// the overlay stack without ever holding the window's focus.
#include <cstdint>
#include <string>
#include <vector>

#include "src/core/base/text_limits.h"
#include "src/core/element/element.h"
#include "src/core/element/item_list.h"

namespace mui {

// One enabled flag per button (ItemEnableModel).
class Dialog : public Element, public ItemEnableModel {
 public:
  Dialog(std::wstring title, std::wstring body, std::vector<std::wstring> buttons, bool builtin_pair);

  std::wstring_view type_name() const override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  // The root's laid-out rectangle: a press anywhere in the client area lands here.
  Rect popup_rect() const override;
  void close_overlay() override;
  bool captures_keyboard() const override { return true; }
  // The dialog never takes the window's focus: keys reach it through the
  // overlay stack, so Tab keeps moving among its buttons after a click.
  bool focus_on_press(int x, int y) override;
  void on_mouse_leave() override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_mouse_wheel(int delta) override;
  void on_key_down(int key, int modifiers) override;

  // Closes the dialog with the button as its answer (nothing for an index
  // out of range or a disabled button): off the overlay stack, the value
  // callback, then the element leaves the window.
  void choose_button(int index);

  // ---- changes made by the exports (arguments already checked) ---------------
  void replace_buttons(std::vector<std::wstring> texts);
  void replace_button_text(int index, std::wstring text);
  void set_button_enabled(int index, bool enabled);
  void set_body(std::wstring text);
  int button_count() const { return static_cast<int>(buttons.size()); }

  std::wstring title;
  std::wstring body;
  std::vector<std::wstring> buttons;
  std::vector<Rect> button_rects;  // written by every paint
  int hovered_button = -1;
  int focused_button = -1;
  int default_button = -1;
  int cancel_button = -1;
  Rect body_view;            // written by every paint
  int body_scroll = 0;       // physical pixels
  int body_content_height = 0;  // written by every paint

 private:
  // Next (+1) or previous (-1) enabled button after `from`, wrapping; -1 when none.
  int step_enabled(int from, int direction) const;
  void focus_button(int index);
};

}  // namespace mui
