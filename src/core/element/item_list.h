#pragma once
// Item lists: the short texts that many widgets show (radio options, segments,
// tab titles, sidebar entries, crumbs, combo-box choices, menu and context-menu
// entries, steps, suggestions), written once for all of them:
//
// - the list text a creator receives ("a|b|c"), its limits and its codes
//   (validate_item_list; split_items in src/core/text/text_utils.h splits it);
// - ItemEnableModel, the enabled flag of each item;
// - the ten item operations every list widget offers through its exports
//   (count, text, set text, add, insert, remove, clear, find, enable, query),
//   and the edit transaction behind them;
// - the text-width cache of painters that lay their items out side by side.
//
// The edit transaction. An operation checks its arguments first, then makes
// every allocation it will need (the new text, room for one more entry in
// every list that travels with the items), and only then changes the lists,
// with steps that cannot fail. A refusal or an allocation failure therefore
// leaves the widget exactly as it was, and no list is ever seen half-edited.
// The edit is made in place rather than on copies of the whole list, so that
// appending 65,535 items one by one costs linear time. Last of all the widget
// settles: its selection is brought back to a valid item, and whatever it
// derived from the old items (hover, cached widths, hit-test geometry, an open
// drop-down) is dropped.
//
// How a widget plugs in
// ---------------------
// 1. Derive from mui::Element, from ItemEnableModel when its items can be
//    disabled, and from ItemListWidget.
// 2. item_edit_context(): the widget's item vector, its flags (or null), the
//    one list that travels with the items (an ItemColumnOf member over, say,
//    Tabs' page slots or Steps' statuses; or null), the current selection and
//    the rule by which the selection follows edits.
// 3. settle_items(selection): store the selection handed in (already settled
//    by the rule), drop what was derived from the old items, repaint (or mark
//    the layout pending when the widget sizes itself from its items).
// 4. item_enabled_changed(index, enabled, selection): after a flag changed
//    (the selection is already moved off a disabled item for FirstEnabled).
// 5. Optional: before_item_removed / before_items_cleared (Tabs take their
//    pages out of the window there; script code may run, the operation checks
//    afterwards that the widget and the item are still there) and
//    prepare_item_edit (reserve storage derived from the items).
// 6. Exports: one line per export in src/api/<family>.cpp calling
//    kiv::api::ItemExports<Widget> (src/api/item_exports.h); a widget with
//    exports of its own (a context menu) calls the functions below directly.
//
// Everything here runs on the UI thread, inside the export frame that looked
// the element up; every function sets the last error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mui {

class Element;
struct Theme;

// ---- limits -------------------------------------------------------------------------

inline constexpr std::size_t kMaxItemCount = 65535;
inline constexpr std::size_t kMaxItemTextLength = 32768;
inline constexpr std::size_t kMaxItemListLength = 16777216;  // one list text, and all items of a widget together

// True when a creator may split the list text; else false with code 4 (NULL)
// or 9 (more than 16,777,216 units, a piece over 32,768 units, or more than
// 65,535 pieces, where a "|" at the very end counts as one more empty piece).
// An empty text passes. On success the last error is left as it was.
bool validate_item_list(const wchar_t* text);

// ---- enabled flags ---------------------------------------------------------------------

// One flag per item, 1 = enabled. The vector follows the item list: every
// reader and writer first brings it to the item count (new entries 1), so a
// new item is enabled. An index outside the vector counts as disabled.
class ItemEnableModel {
 public:
  std::vector<uint8_t> enabled_flags;

  // Brings the flags to `count` entries, new ones 1 (may allocate).
  void fit_enabled_flags(std::size_t count);
  bool is_enabled(int index) const;
  // The first enabled index from `start` (itself included), stepping by
  // `direction` (-1 or +1); with `wrap` the search runs round the ends, else a
  // start outside the flags or leaving them gives -1. -1 when none.
  int next_enabled(int start, int direction, bool wrap) const;

 protected:
  ~ItemEnableModel() = default;
};

// The selection of a select list after an edit: -1 with no item; otherwise
// `selection` clamped to 0..count-1 (a negative one becomes 0) and moved
// forward, round the end, to the first enabled item; -1 when none is enabled.
// The flags must already hold `count` entries.
int settle_select_list(const ItemEnableModel& flags, std::size_t count, int selection);

// The selection of a select list after item `index` was enabled or disabled:
// disabling the selected item moves the selection to the next enabled item
// after it, round the end (-1 when none); enabling an item while nothing is
// selected selects it; otherwise the selection stays.
int selection_after_enable(const ItemEnableModel& flags, int selection, int index, bool enabled);

// ---- what a widget hands to the operations -------------------------------------------------

// Makes room for `capacity` entries, at least doubling the room it grows, so
// that appending item after item stays linear.
template <class T>
void reserve_for_growth(std::vector<T>& values, std::size_t capacity) {
  if (values.capacity() < capacity) values.reserve(std::max(capacity, 2 * values.capacity()));
}

// A list of one value per item that moves with the items (Tabs' page slots,
// Steps' statuses): a new item gets the fill value, a removed item takes its
// value along. prepare() makes the allocations; the others cannot fail after it.
class ItemColumn {
 public:
  // Brings the list to `count` entries (fill value for new ones, surplus
  // dropped) with room for `capacity`.
  virtual void prepare(std::size_t count, std::size_t capacity) = 0;
  virtual void insert(std::size_t index) noexcept = 0;
  virtual void erase(std::size_t index) noexcept = 0;
  virtual void clear() noexcept = 0;

 protected:
  ~ItemColumn() = default;
};

template <class T>
class ItemColumnOf final : public ItemColumn {
 public:
  ItemColumnOf(std::vector<T>& values, T fill) : values_(values), fill_(fill) {}
  void prepare(std::size_t count, std::size_t capacity) override {
    reserve_for_growth(values_, capacity);
    values_.resize(count, fill_);
  }
  void insert(std::size_t index) noexcept override { values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(index), fill_); }
  void erase(std::size_t index) noexcept override { values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index)); }
  void clear() noexcept override { std::vector<T>().swap(values_); }

 private:
  std::vector<T>& values_;
  T fill_;
};

// How a widget's selection follows its items.
enum class ItemSelectionRule : uint8_t {
  None,          // no selection: Breadcrumb, Menu, ContextMenu, AutoComplete
  FirstEnabled,  // select lists: RadioGroup, Segmented, Tabs, Sidebar, ComboBox
  Clamped,       // kept in range only, -1 without items: Steps' current step
};

struct ItemEditContext {
  Element* widget = nullptr;
  std::vector<std::wstring>* items = nullptr;
  ItemEnableModel* enabled = nullptr;  // null: the items have no flags
  ItemColumn* column = nullptr;        // null: nothing else travels with the items
  int selection = -1;                  // the current selection (-1 none)
  ItemSelectionRule selection_rule = ItemSelectionRule::None;
};

class ItemListWidget {
 public:
  virtual ItemEditContext item_edit_context() = 0;
  // During the allocation step of an edit that leaves `new_count` items; may throw.
  virtual void prepare_item_edit(std::size_t new_count);
  // Before anything of item `index` changes; false refuses with the code set.
  virtual bool before_item_removed(int index);
  virtual void before_items_cleared();
  // After every successful edit; `selection` is settled by the rule.
  virtual void settle_items(int selection) = 0;
  // After SetItemEnabled stored the flag; `selection` is the new selection
  // (FirstEnabled), or the context's selection for the other rules.
  virtual void item_enabled_changed(int index, bool enabled, int selection) = 0;

 protected:
  ~ItemListWidget() = default;

 private:
  friend struct ItemListTotals;
  // The summed length of all item texts, kept by the operations so that the
  // 16,777,216-unit limit costs no scan per edit; valid while the item count
  // still equals text_total_count_.
  std::size_t text_total_ = 0;
  std::size_t text_total_count_ = SIZE_MAX;
};

// ---- the ten operations ------------------------------------------------------------------

int item_count(ItemListWidget& widget);
// The stored text of item `index`, or null with code 7.
const std::wstring* item_text(ItemListWidget& widget, int index);
bool set_item_text(ItemListWidget& widget, int index, const wchar_t* text);
// The index of the new (last) item; -1 on failure.
int add_item(ItemListWidget& widget, const wchar_t* text);
bool insert_item(ItemListWidget& widget, int index, const wchar_t* text);
bool remove_item(ItemListWidget& widget, int index);
// Removes the last item; code 7 when there is none.
bool pop_item(ItemListWidget& widget);
bool clear_items(ItemListWidget& widget);
// The first item at or after `start` equal to `text` (case_sensitive: the
// same code units; otherwise ordinal equality ignoring case); -1 with code 0
// when none, -1 with 4 for NULL, 7 for a start outside 0..count.
int find_item(ItemListWidget& widget, const wchar_t* text, int start, bool case_sensitive);
bool set_item_enabled(ItemListWidget& widget, int index, bool enabled);
// 1 enabled, 0 disabled or failure (code 7 for a bad index).
int item_enabled(ItemListWidget& widget, int index);

// Checks a text about to be stored in the widget: NULL 4; over 32,768 units
// 9; all items together over 16,777,216 units once `replaced_length` units
// leave (0 when adding) and the text comes in: 9. On success `out` holds the
// copy.
bool validate_item_text(ItemListWidget& widget, const wchar_t* text, std::size_t replaced_length, std::wstring& out);

// Ordinal equality ignoring case (the system's upper-case table on Windows).
bool item_text_equal_ignore_case(std::wstring_view a, std::wstring_view b);

// ---- text-width cache ------------------------------------------------------------------

// DPI scale x 64 + 0.5, truncated: scales that differ by less than that share widths.
int text_width_scale_key(float scale);

// What the cached widths were measured from.
struct TextWidthKey {
  std::vector<std::wstring> item_texts;
  std::wstring font_family;
  float font_size = -1.0f;
  int scale_key = -1;

  bool matches(const std::vector<std::wstring>& items, const Theme& theme, float scale) const;
  void store(float scale, const std::vector<std::wstring>& items, const Theme& theme);
  void reset();
};

// Item widths kept between paints: measured again only when the items, the
// theme's font or the DPI scale changed, or when an edit emptied them.
struct TextWidthCache {
  std::vector<int> widths;
  TextWidthKey key;

  // `measure(index)` answers the width of item `index` in physical pixels.
  template <class Measure>
  const std::vector<int>& get(const std::vector<std::wstring>& items, const Theme& theme, float scale,
                              Measure&& measure) {
    if (!widths.empty() && key.matches(items, theme, scale)) return widths;
    widths.clear();
    key.reset();
    widths.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) widths.push_back(measure(i));
    key.store(scale, items, theme);
    return widths;
  }
  // Settling an edit: the next paint measures again.
  void clear() noexcept { widths.clear(); }
  void reset() noexcept {
    widths.clear();
    key.reset();
  }
};

}  // namespace mui
