/*
 * Runs edits and queries on a widget's list of texts and keeps enabled flags, an optional side
 * column and the selection in step with it. The operations fetch an ItemEditContext first; its
 * pointers lead to the live lists, while its selection is a copy from before the edit. Adding,
 * inserting, replacing and removing then go through prepare(), the change in place,
 * ItemListTotals::update() and settle(), in that order, so allocations are over before a text
 * moves. The hooks that run before removing or clearing can change the widget, so the context is
 * fetched again after them. The rest checks list texts, searches the flags and compares the key of
 * cached text widths.
 */
#include "src/core/element/item_list.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "src/core/base/frame_rules.h"
#include "src/core/base/last_error.h"
#include "src/core/element/element.h"
#include "src/core/theme/theme.h"

namespace mui {

// ---- list text -------------------------------------------------------------------------

bool validate_item_list(const wchar_t* text) {
  if (text == nullptr) {
    set_last_error(LastErrorCode::InvalidArgument);
    return false;
  }
  // Starts at 1 because n separators cut a text into n + 1 pieces: "a|b" counts 2, and an empty
  // text counts 1.
  std::size_t pieces = 1;
  std::size_t piece_length = 0;
  std::size_t length = 0;
  for (; text[length] != L'\0'; ++length) {
    // Tested only on a unit that is not the terminator, so a text of exactly 16,777,216 units
    // passes and one more unit is refused without scanning further.
    if (length >= kMaxItemListLength) {
      set_last_error(LastErrorCode::OutOfMemory);
      return false;
    }
    // A separator counts towards the whole length but not towards a piece. A piece of 32,768 units
    // passes; its next unit makes the pre-incremented count 32,769 and refuses the text.
    if (text[length] == L'|') {
      ++pieces;
      piece_length = 0;
    } else if (++piece_length > kMaxItemTextLength) {
      set_last_error(LastErrorCode::OutOfMemory);
      return false;
    }
  }
  // A "|" at the very end counts as one more (empty) piece here, although
  // splitting drops it: "a|...|a|" with 65,535 "a" is refused.
  if (pieces > kMaxItemCount) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  return true;
}

// ---- enabled flags ---------------------------------------------------------------------

void ItemEnableModel::fit_enabled_flags(std::size_t count) { enabled_flags.resize(count, 1); }

bool ItemEnableModel::is_enabled(int index) const {
  // The size test covers flags that lag behind the item list: an item without a flag yet reads as
  // disabled here, which is why item_enabled() fits the flags before asking.
  return index >= 0 && static_cast<std::size_t>(index) < enabled_flags.size() &&
         enabled_flags[static_cast<std::size_t>(index)] != 0;
}

int ItemEnableModel::next_enabled(int start, int direction, bool wrap) const {
  // 64-bit positions let `at` step to -1 or n and be tested there, and let any int start be
  // reduced without overflow.
  const int64_t n = static_cast<int64_t>(enabled_flags.size());
  if (n <= 0 || (direction != -1 && direction != 1)) return -1;
  int64_t at = start;
  if (wrap) {
    // The remainder keeps the sign of the start, so a negative one is shifted up. With 3 flags,
    // start 3 becomes 0 and start -1 becomes 2.
    at %= n;
    if (at < 0) at += n;
  } else if (at < 0 || at >= n) {
    return -1;
  }
  // At most n steps, so a wrapping search looks at each flag once and ends even when all are 0.
  // Flags {0,1,0} from 2 going forward: 2 is disabled, the position wraps to 0, also disabled,
  // then 1 is returned.
  for (int64_t step = 0; step < n; ++step) {
    if (enabled_flags[static_cast<std::size_t>(at)] != 0) return static_cast<int>(at);
    at += direction;
    if (at < 0 || at >= n) {
      if (!wrap) return -1;
      at = at < 0 ? n - 1 : 0;
    }
  }
  return -1;
}

int settle_select_list(const ItemEnableModel& flags, std::size_t count, int selection) {
  if (count == 0 || flags.enabled_flags.empty()) return -1;
  // The smaller of the two counts bounds the start, so the search begins on an existing flag even
  // if the flags are shorter than the items.
  const int last = static_cast<int>(std::min(count, flags.enabled_flags.size())) - 1;
  return flags.next_enabled(std::clamp(selection, 0, last), 1, true);
}

int selection_after_enable(const ItemEnableModel& flags, int selection, int index, bool enabled) {
  // The search starts after the disabled item and may come full circle to it, so its flag must
  // already be 0; otherwise it could be returned as its own replacement.
  if (!enabled && index == selection) return flags.next_enabled(index + 1, 1, true);
  if (enabled && selection == -1) return index;
  return selection;
}

// ---- the hooks' defaults -------------------------------------------------------------------

void ItemListWidget::prepare_item_edit(std::size_t) {}
bool ItemListWidget::before_item_removed(int) { return true; }
void ItemListWidget::before_items_cleared() {}

// ---- the operations ------------------------------------------------------------------------

// Keeps ItemListWidget's summed text length.
struct ItemListTotals {
  static std::size_t total(ItemListWidget& widget, const std::vector<std::wstring>& items) {
    // The item count is the only sign that the sum is current; the initial SIZE_MAX forces a first
    // scan. A change that keeps the count, such as replacing a text, would leave a stale sum
    // unnoticed unless update() is called.
    if (widget.text_total_count_ != items.size()) {
      std::size_t sum = 0;
      for (const std::wstring& item : items) sum += item.size();
      widget.text_total_ = sum;
      widget.text_total_count_ = items.size();
    }
    return widget.text_total_;
  }
  // After an edit from `count_before` items: the total grows by `added` and
  // shrinks by `removed` when it was known, else it stays unknown.
  static void update(ItemListWidget& widget, std::size_t count_before, std::size_t count_after, std::size_t added,
                     std::size_t removed) noexcept {
    if (widget.text_total_count_ != count_before) return;
    widget.text_total_ = widget.text_total_ + added - removed;
    widget.text_total_count_ = count_after;
  }
  static void reset(ItemListWidget& widget) noexcept {
    widget.text_total_ = 0;
    widget.text_total_count_ = 0;
  }
};

namespace {

bool fail(LastErrorCode code) {
  set_last_error(code);
  return false;
}

bool index_in(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// The allocation step: flags and the travelling list brought to the current
// count with room for `new_count`, and the widget's own storage.
void prepare(ItemListWidget& widget, const ItemEditContext& ctx, std::size_t new_count) {
  const std::size_t count = ctx.items->size();
  // When removing, the current count is the larger number, so the lists keep room for what they
  // hold until the erase.
  const std::size_t capacity = std::max(count, new_count);
  reserve_for_growth(*ctx.items, capacity);
  if (ctx.enabled != nullptr) {
    // Reserving before fitting lets the resize and the later insert use the same storage. Fitting
    // matters for removal too: with 3 items and no flags yet, erasing flag 1 would otherwise reach
    // outside the vector.
    reserve_for_growth(ctx.enabled->enabled_flags, capacity);
    ctx.enabled->fit_enabled_flags(count);
  }
  if (ctx.column != nullptr) ctx.column->prepare(count, capacity);
  widget.prepare_item_edit(new_count);
}

// The selection handed to settle_items: settled by the widget's rule.
int settled_selection(const ItemEditContext& ctx, int selection) {
  const std::size_t count = ctx.items->size();
  switch (ctx.selection_rule) {
    case ItemSelectionRule::FirstEnabled:
      // Without flags all items count as selectable, so clamping is enough: selection 7 with 5
      // items becomes 4.
      return ctx.enabled != nullptr ? settle_select_list(*ctx.enabled, count, selection)
                                    : (count == 0 ? -1 : std::clamp(selection, 0, static_cast<int>(count) - 1));
    case ItemSelectionRule::Clamped:
      return count == 0 ? -1 : std::clamp(selection, 0, static_cast<int>(count) - 1);
    case ItemSelectionRule::None:
    default:
      return -1;
  }
}

void settle(ItemListWidget& widget, const ItemEditContext& ctx, int selection) {
  widget.settle_items(settled_selection(ctx, selection));
  // Set after settle_items(), so a code left behind by the widget's own settling does not show up
  // as the result of a successful edit.
  set_last_error(LastErrorCode::Success);
}

}  // namespace

bool validate_item_text(ItemListWidget& widget, const wchar_t* text, std::size_t replaced_length, std::wstring& out) {
  if (text == nullptr) return fail(LastErrorCode::InvalidArgument);
  const std::size_t length = bounded_length(text, kMaxItemTextLength);
  if (length > kMaxItemTextLength) return fail(LastErrorCode::OutOfMemory);
  const ItemEditContext ctx = widget.item_edit_context();
  const std::size_t total = ItemListTotals::total(widget, *ctx.items);
  // min() keeps the unsigned subtraction from wrapping below zero. With a total of 16,777,210 and
  // 10 units leaving, a new text of 16 units lands exactly on the limit and passes; 17 units are
  // refused.
  if (total - std::min(total, replaced_length) + length > kMaxItemListLength) return fail(LastErrorCode::OutOfMemory);
  out.assign(text, length);
  return true;
}

int item_count(ItemListWidget& widget) {
  set_last_error(LastErrorCode::Success);
  return static_cast<int>(widget.item_edit_context().items->size());
}

const std::wstring* item_text(ItemListWidget& widget, int index) {
  const ItemEditContext ctx = widget.item_edit_context();
  if (!index_in(index, ctx.items->size())) {
    set_last_error(LastErrorCode::OutOfRange);
    return nullptr;
  }
  set_last_error(LastErrorCode::Success);
  // Points into the widget's own vector, so a later edit of the list can invalidate it; copy the
  // text if it has to outlive one.
  return &(*ctx.items)[static_cast<std::size_t>(index)];
}

bool set_item_text(ItemListWidget& widget, int index, const wchar_t* text) {
  const ItemEditContext ctx = widget.item_edit_context();
  if (!index_in(index, ctx.items->size())) return fail(LastErrorCode::OutOfRange);
  const std::size_t at = static_cast<std::size_t>(index);
  std::wstring replacement;
  // Copies the text before any list is touched, so `text` may even point into the stored item
  // being replaced.
  if (!validate_item_text(widget, text, (*ctx.items)[at].size(), replacement)) return false;
  const std::size_t count = ctx.items->size();
  prepare(widget, ctx, count);
  std::wstring& slot = (*ctx.items)[at];
  // Both lengths are read before the swap, because afterwards `replacement` holds the old text.
  // The swap itself allocates nothing.
  const std::size_t removed = slot.size();
  const std::size_t added = replacement.size();
  slot.swap(replacement);
  ItemListTotals::update(widget, count, count, added, removed);
  settle(widget, ctx, ctx.selection);
  return true;
}

int add_item(ItemListWidget& widget, const wchar_t* text) {
  const ItemEditContext ctx = widget.item_edit_context();
  const std::size_t count = ctx.items->size();
  if (count >= kMaxItemCount) {
    set_last_error(LastErrorCode::OutOfMemory);
    return -1;
  }
  std::wstring item;
  if (!validate_item_text(widget, text, 0, item)) return -1;
  prepare(widget, ctx, count + 1);
  const std::size_t added = item.size();
  ctx.items->push_back(std::move(item));
  if (ctx.enabled != nullptr) ctx.enabled->enabled_flags.push_back(1);
  if (ctx.column != nullptr) ctx.column->insert(count);
  ItemListTotals::update(widget, count, count + 1, added, 0);
  // With nothing selected the search starts at 0. Under FirstEnabled, flags {0,0} with selection
  // -1 become {0,0,1} after the add, and the new item 2 gets selected.
  settle(widget, ctx, std::max(ctx.selection, 0));
  return static_cast<int>(count);
}

bool insert_item(ItemListWidget& widget, int index, const wchar_t* text) {
  const ItemEditContext ctx = widget.item_edit_context();
  const std::size_t count = ctx.items->size();
  // An index equal to the count is allowed and appends.
  if (index < 0 || static_cast<std::size_t>(index) > count) return fail(LastErrorCode::OutOfRange);
  if (count >= kMaxItemCount) return fail(LastErrorCode::OutOfMemory);
  std::wstring item;
  if (!validate_item_text(widget, text, 0, item)) return false;
  prepare(widget, ctx, count + 1);
  const std::size_t at = static_cast<std::size_t>(index);
  const std::size_t added = item.size();
  ctx.items->insert(ctx.items->begin() + index, std::move(item));
  if (ctx.enabled != nullptr) ctx.enabled->enabled_flags.insert(ctx.enabled->enabled_flags.begin() + index, 1);
  if (ctx.column != nullptr) ctx.column->insert(at);
  ItemListTotals::update(widget, count, count + 1, added, 0);
  int selection = ctx.selection;
  // Keeps the same item selected when it shifts. With selection 2, inserting at 1 or 2 gives 3,
  // while inserting at 3 leaves 2.
  if (selection >= 0 && selection >= index) ++selection;
  settle(widget, ctx, std::max(selection, 0));
  return true;
}

bool remove_item(ItemListWidget& widget, int index) {
  ItemEditContext ctx = widget.item_edit_context();
  if (!index_in(index, ctx.items->size())) return fail(LastErrorCode::OutOfRange);
  // Taken before the hook runs, since afterwards `widget` itself may no longer be usable to ask.
  const std::weak_ptr<Element::LifetimeState> alive = ctx.widget->weak_lifetime();
  const std::size_t count_before = ctx.items->size();
  if (!widget.before_item_removed(index)) return false;
  // The hook may have run script code (element observers): the widget or its
  // items may be gone or changed.
  if (alive.expired()) return fail(LastErrorCode::NoElement);
  ctx = widget.item_edit_context();
  // An equal count also keeps `index`, checked before the hook, within the range of the list
  // fetched anew.
  if (ctx.items->size() != count_before) return fail(LastErrorCode::InvalidState);
  prepare(widget, ctx, count_before - 1);
  const std::size_t at = static_cast<std::size_t>(index);
  const std::size_t removed = (*ctx.items)[at].size();
  ctx.items->erase(ctx.items->begin() + index);
  if (ctx.enabled != nullptr) ctx.enabled->enabled_flags.erase(ctx.enabled->enabled_flags.begin() + index);
  if (ctx.column != nullptr) ctx.column->erase(at);
  ItemListTotals::update(widget, count_before, count_before - 1, 0, removed);
  int selection = ctx.selection;
  // Only a selection behind the removed item moves: 2 becomes 1 when item 0 goes. Removing the
  // selected item leaves the number alone, so it now names the following item, or is clamped to
  // the new last one.
  if (selection > index) --selection;
  settle(widget, ctx, selection);
  return true;
}

bool pop_item(ItemListWidget& widget) {
  const int count = item_count(widget);
  if (count == 0) return fail(LastErrorCode::OutOfRange);
  return remove_item(widget, count - 1);
}

bool clear_items(ItemListWidget& widget) {
  ItemEditContext ctx = widget.item_edit_context();
  const std::weak_ptr<Element::LifetimeState> alive = ctx.widget->weak_lifetime();
  widget.before_items_cleared();
  if (alive.expired()) return fail(LastErrorCode::NoElement);
  ctx = widget.item_edit_context();
  // Swapping with an empty vector releases the storage, which clear() would keep, and needs no
  // allocation, so there is no prepare() step here.
  std::vector<std::wstring>().swap(*ctx.items);
  if (ctx.enabled != nullptr) std::vector<uint8_t>().swap(ctx.enabled->enabled_flags);
  if (ctx.column != nullptr) ctx.column->clear();
  // A sum of 0 for 0 items is a known total, so the next add needs no scan.
  ItemListTotals::reset(widget);
  settle(widget, ctx, -1);
  return true;
}

int find_item(ItemListWidget& widget, const wchar_t* text, int start, bool case_sensitive) {
  if (text == nullptr) {
    set_last_error(LastErrorCode::InvalidArgument);
    return -1;
  }
  const ItemEditContext ctx = widget.item_edit_context();
  const std::vector<std::wstring>& items = *ctx.items;
  // A start equal to the count is valid and simply finds nothing, so searching on from the last
  // hit plus one needs no special case.
  if (start < 0 || static_cast<std::size_t>(start) > items.size()) {
    set_last_error(LastErrorCode::OutOfRange);
    return -1;
  }
  set_last_error(LastErrorCode::Success);
  // No item is longer than the limit, so a longer text matches none and is
  // never read past it.
  const std::size_t length = bounded_length(text, kMaxItemTextLength);
  if (length > kMaxItemTextLength) return -1;
  const std::wstring_view sought(text, length);
  for (std::size_t i = static_cast<std::size_t>(start); i < items.size(); ++i) {
    // Unequal lengths rule out a match in both modes, which spares the text comparison for most
    // differing items.
    if (items[i].size() != length) continue;
    if (case_sensitive ? std::wstring_view(items[i]) == sought : item_text_equal_ignore_case(items[i], sought)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool set_item_enabled(ItemListWidget& widget, int index, bool enabled) {
  const ItemEditContext ctx = widget.item_edit_context();
  if (ctx.enabled == nullptr) return fail(LastErrorCode::WrongType);
  if (!index_in(index, ctx.items->size())) return fail(LastErrorCode::OutOfRange);
  // The flags may be shorter than the items until something fits them; the write below relies on
  // the entry existing.
  ctx.enabled->fit_enabled_flags(ctx.items->size());
  ctx.enabled->enabled_flags[static_cast<std::size_t>(index)] = enabled ? 1 : 0;
  const int selection = ctx.selection_rule == ItemSelectionRule::FirstEnabled
                            ? selection_after_enable(*ctx.enabled, ctx.selection, index, enabled)
                            : ctx.selection;
  widget.item_enabled_changed(index, enabled, selection);
  set_last_error(LastErrorCode::Success);
  return true;
}

int item_enabled(ItemListWidget& widget, int index) {
  const ItemEditContext ctx = widget.item_edit_context();
  if (ctx.enabled == nullptr) {
    set_last_error(LastErrorCode::WrongType);
    return 0;
  }
  if (!index_in(index, ctx.items->size())) {
    set_last_error(LastErrorCode::OutOfRange);
    return 0;
  }
  ctx.enabled->fit_enabled_flags(ctx.items->size());
  set_last_error(LastErrorCode::Success);
  return ctx.enabled->is_enabled(index) ? 1 : 0;
}

// ---- text-width cache ------------------------------------------------------------------

int text_width_scale_key(float scale) { return static_cast<int>(scale * 64.0f + 0.5f); }

bool TextWidthKey::matches(const std::vector<std::wstring>& items, const Theme& theme, float scale) const {
  // The cheap comparisons come first, since comparing the texts may walk the whole list. Scales
  // 1.25 and 1.255 both give key 80 and so share widths.
  return scale_key == text_width_scale_key(scale) && font_size == theme.font_size &&
         font_family == theme.font_family && item_texts == items;
}

void TextWidthKey::store(float scale, const std::vector<std::wstring>& items, const Theme& theme) {
  // A full copy, because items are edited in place and a reference would always match itself.
  item_texts = items;
  font_family = theme.font_family;
  font_size = theme.font_size;
  // Written last: after a reset(), as in TextWidthCache::get(), a copy that throws above leaves
  // the key at -1 and the cache unmatched.
  scale_key = text_width_scale_key(scale);
}

void TextWidthKey::reset() {
  item_texts.clear();
  font_family.clear();
  font_size = -1.0f;
  // No scale of zero or more yields -1, so a reset key matches none of them, even for an empty
  // item list.
  scale_key = -1;
}

}  // namespace mui
