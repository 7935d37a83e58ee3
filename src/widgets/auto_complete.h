#pragma once
// mui::AutoComplete: a single-line input with a list of suggestion items.
// While the user types, the items that contain the typed text (ignoring case)
// are offered in a drop-down under the input, at most six at a time; the
// arrow keys and Enter or the mouse choose one, and its text replaces the
// input's. The drop-down is an overlay of the window. Everything else is the
// text-editing base's.
#include <cstdint>
#include <string>
#include <vector>

#include "src/core/element/item_list.h"
#include "src/widgets/text_edit_base.h"

namespace mui {

inline constexpr int kMaxVisibleSuggestions = 6;

// Each UTF-16 unit lower-cased on its own.
std::wstring lowercase_copy(const std::wstring& text);

class AutoComplete : public TextEditBase, public ItemEnableModel, public ItemListWidget {
 public:
  // `items_text` is cut at every "|", empty pieces kept.
  AutoComplete(const wchar_t* placeholder, const wchar_t* items_text);
  ~AutoComplete() override;

  // ---- element operations --------------------------------------------------------
  std::wstring_view type_name() const override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  Rect popup_rect() const override;
  Element* overlay_hit_test(int x, int y) override;
  void close_overlay() override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;
  void on_char(wchar_t ch) override;

  // ---- suggestions -----------------------------------------------------------------
  // Recomputes `matches` from the text (no drop-down change).
  void open_popup();
  // Shows the drop-down when there are matches and text, else hides it.
  void sync_popup();
  int visible_count() const;
  bool is_selectable(int i) const;
  int next_enabled_suggestion(int start, int step, bool wrap) const;
  void choose_suggestion(int i);
  Rect dropdown_rect() const;
  // The visible suggestion row under a point, or -1.
  int row_at(int x, int y) const;
  // Closes the drop-down and takes the input off the overlay stack.
  void close_dropdown();

  // ---- the item list (the shared item operations edit it) --------------------------
  ItemEditContext item_edit_context() override;
  // Room for the matches and for the drop-down on the overlay stack.
  void prepare_item_edit(std::size_t new_count) override;
  // The suggestions are recomputed against the new items and the drop-down
  // opens or closes accordingly.
  void settle_items(int selection) override;
  // Disabling the highlighted suggestion moves the highlight on.
  void item_enabled_changed(int index, bool enabled, int selection) override;

  // ---- fields (the record, in order) -------------------------------------------------
  std::vector<std::wstring> items;
  std::vector<int32_t> matches;
  bool open = false;
  int32_t highlight = -1;

 private:
  // Recomputes and re-syncs after the base handled an input; false when the
  // element did not survive.
  template <class Handle>
  void handle_then_refresh(Handle&& handle);
};

}  // namespace mui
