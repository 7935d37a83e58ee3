#pragma once
// The data grid element: the model's table painted with the window's theme,
// its keyboard and mouse read with the live state of Ctrl and Shift, its page
// requests posted to the window, its events deferred through the window's
// queue, and an in-place text editor drawn over the edited cell.
#include <memory>
#include <string>
#include <string_view>

#include "src/widgets/combo_box.h"
#include "src/widgets/data_view_model.h"
#include "src/widgets/input.h"

namespace mui {

class DataView;

// The grid's in-place text editor: Enter commits, Escape cancels, losing the
// focus commits. Owned by the grid, never in the element tree.
class CellEditor final : public Input {
 public:
  CellEditor() : Input(L"", L"") {}
  void on_key_down(int key, int modifiers) override;
  void on_blur() override;
  std::function<void()> on_commit;
  std::function<void()> on_cancel;
};

// The grid's drop-down editor: a combo box over the cell with its list open.
// Up and Down (and the wheel) move the choice with wrap-around, Enter and a
// click on an item commit, Escape cancels, losing the focus commits; the box,
// the list, its scrolling and the pointer's highlight are the combo box's.
class ComboCellEditor final : public ComboBox {
 public:
  ComboCellEditor() : ComboBox({}, -1) {}
  ~ComboCellEditor() override = default;
  void on_key_down(int key, int modifiers) override;
  void on_mouse_wheel(int delta) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_blur() override;
  // Moves the choice by `step` rows with wrap-around (from no choice: Up the
  // last item, Down the first) and keeps it in view.
  void move_choice(int step);

  std::function<void()> on_commit;
  std::function<void()> on_cancel;
};

class DataView final : public DataViewModel {
 public:
  DataView(const wchar_t* column_text, const wchar_t* rows_text, bool header_visible);
  ~DataView() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // A virtual grid asks the script for the rows it shows, as its paint does,
  // also in a whole frame that cannot show it.
  void prepare_unpainted(RenderContext& ctx) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  Rect popup_rect() const override;
  Element* overlay_hit_test(int x, int y) override;
  void close_overlay() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_double_click(int x, int y, MouseButton button) override;
  void on_key_down(int key, int modifiers) override;
  void for_each_owned(const std::function<void(Element*)>& visit) override;
  void for_each_owned_raw(void (*visit)(Element*, void*), void* context) override;

  void draw_check_box(RenderContext& ctx, const Theme& theme, const Rect& box, int state);

  std::unique_ptr<CellEditor> cell_editor;
  std::unique_ptr<ComboCellEditor> combo_editor;

 protected:
  int compare_text(std::wstring_view a, std::wstring_view b) const override;
  std::wstring prepare_text_compare() override;
  bool text_sort_key(std::wstring_view text, std::vector<unsigned char>& key) const override;
  bool text_contains(std::wstring_view cell, std::wstring_view text, bool match_case) const override;
  bool text_equals(std::wstring_view a, std::wstring_view b, bool match_case) const override;
  bool post_range_request() override;
  void defer_select(int row, int column) override;
  void defer_row_double_click(int row) override;
  void defer_cell_edited(int row, int column, const std::wstring& text) override;
  bool open_editor(int row, int column, const std::wstring& text, bool combo) override;
  std::wstring close_editor(bool commit) override;
  void relayout_window() override;
  void repaint_now() override;

 private:
  void auto_fit_column(int column, const std::vector<std::wstring>& texts, RenderContext& ctx, const Theme& theme);
  void leave_overlay();

  std::wstring compare_locale_;  // the locale of the sort in progress
};

}  // namespace mui
