/*
 * Lets the user choose one item from a list that drops down in the window's overlay layer, and
 * keeps the text widths that size the box and the list. Layout and paint both get the widest item
 * from one cache, which item edits update in place, so mostly new texts need measuring. Paint
 * stores list_width, from which dropdown_rect() builds the list's rectangle; drawing, hit testing
 * and scrolling all start from that rectangle and so agree on where the rows lie. A user's choice
 * goes to the value callback, which may destroy the element, so the selecting functions return
 * whether it survived.
 */
#include "src/widgets/combo_box.h"

#include <windows.h>
#include <dwrite.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "src/core/element/text_measurer.h"
#include "src/core/layout/popup_placement.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/expander_glyph.h"

namespace mui {

namespace {

constexpr uint32_t kListShadow = 0x331A2438;

// Zero, negative, infinite and NaN scales all become 1, so the result can be divided by and
// rounded to an int.
float usable(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

// One line of text, leading and vertically centred, cut with an ellipsis
// when it does not fit the rectangle.
void draw_text_with_ellipsis(RenderContext& ctx, std::wstring_view text, const Rect& cell, uint32_t argb,
                             float font_size, const std::wstring& family) {
  const Rect rect = RenderContext::text_box(cell);
  if (text.empty() || rect.w <= 0 || rect.h <= 0 || ctx.render_target() == nullptr || ctx.text_factory() == nullptr) {
    return;
  }
  // The format is a reference held by this function: it is released at the end, after the layout
  // made from it.
  IDWriteTextFormat* format = ctx.text_format(font_size, family, false, false);
  if (format == nullptr) return;
  text = ctx.shown_single_line(text, static_cast<float>(rect.w), font_size);
  if (IDWriteTextLayout* layout =
          ctx.make_layout(text, format, static_cast<float>(rect.w), static_cast<float>(rect.h))) {
    layout->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
    layout->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    IDWriteInlineObject* ellipsis = nullptr;
    // If the sign cannot be created, the text is still drawn, only without trimming. The layout
    // keeps its own reference to the sign, so this one is released right after SetTrimming.
    if (SUCCEEDED(ctx.text_factory()->CreateEllipsisTrimmingSign(format, &ellipsis))) {
      const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
      layout->SetTrimming(&trimming, ellipsis);
      ellipsis->Release();
    }
    ctx.draw_text_layout(layout, static_cast<float>(rect.x), static_cast<float>(rect.y), argb);
    layout->Release();
  }
  format->Release();
}

}  // namespace

ComboBox::ComboBox(std::vector<std::wstring> initial_items, int selected) : items(std::move(initial_items)) {
  // The count comes from the member, since the parameter has been moved from. The flags must match
  // the items before the selection is settled, because that looks for an enabled item.
  fit_enabled_flags(items.size());
  selected_index = settle_select_list(*this, items.size(), selected);
}

std::wstring_view ComboBox::type_name() const { return L"ComboBox"; }

float widest_text_width(const std::vector<std::wstring>& texts, const std::function<float(const std::wstring&)>& measure) {
  constexpr std::size_t kBatchTexts = 256;
  constexpr std::size_t kBatchUnits = 16384;
  float widest = 0.0f;
  std::wstring batch;
  std::size_t in_batch = 0;
  for (const std::wstring& text : texts) {
    // The limits are checked before a text is added, and only for a batch that holds something, so
    // a text longer than kBatchUnits still gets a batch of its own. With 10000 units in the batch,
    // a text of 6383 still fits, while one of 6384 starts the next batch.
    if (in_batch > 0 && (in_batch == kBatchTexts || batch.size() + text.size() >= kBatchUnits)) {
      widest = std::max(widest, measure(batch));
      batch.clear();
      in_batch = 0;
    }
    if (in_batch > 0) batch += L'\n';
    batch += text;
    ++in_batch;
  }
  // Measures the last, partly filled batch. Without texts there is none, and the result stays 0.
  if (in_batch > 0) widest = std::max(widest, measure(batch));
  return widest;
}

// ---- widths of the items ------------------------------------------------------------------

void ItemWidths::prepare(std::size_t count, std::size_t capacity) {
  // Room is made here, where an exception may still leave the function: insert() is noexcept, so a
  // failed allocation there would end the program.
  reserve_for_growth(widths_, capacity);
  if (widths_.size() != count) forget(count);
  // Assumes a replaced text until insert() or erase() clears the flag; text_replaced() reads what
  // is left after the edit.
  prepared_without_change_ = true;
}

// `index` may equal the current size, which appends. The width is filled in by the next widest().
void ItemWidths::insert(std::size_t index) noexcept {
  widths_.insert(widths_.begin() + static_cast<std::ptrdiff_t>(index), kUnmeasured);
  ++unmeasured_;
  prepared_without_change_ = false;
}

void ItemWidths::erase(std::size_t index) noexcept {
  // Cleared before the range check, so that even a removal with no stored width does not pass for
  // a replaced text.
  prepared_without_change_ = false;
  if (index >= widths_.size()) return;
  const float width = widths_[index];
  // Texts measured whole have only a joint maximum and no widths of their own, so removing any of
  // them puts that maximum in doubt.
  if (width == kWholeText) {
    whole_stale_ = true;
  } else if (width == kUnmeasured) {
    --unmeasured_;
  } else if (width >= widest_summed_) {
    // Only losing a widest entry matters. Of 40, 90 and 60, removing 60 leaves the maximum at 90;
    // removing 90 marks it stale, and the next widest() finds 60.
    summed_stale_ = true;
  }
  widths_.erase(widths_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ItemWidths::clear() noexcept {
  // Swapping with an empty vector gives the memory back, which vector::clear() would not do.
  std::vector<float>().swap(widths_);
  unmeasured_ = 0;
  widest_summed_ = 0.0f;
  widest_whole_ = 0.0f;
  summed_stale_ = false;
  whole_stale_ = false;
  prepared_without_change_ = false;
}

// Leaves prepared_without_change_ alone: that flag describes the last edit, not the stored widths.
void ItemWidths::forget(std::size_t count) {
  widths_.assign(count, kUnmeasured);
  unmeasured_ = count;
  widest_summed_ = 0.0f;
  widest_whole_ = 0.0f;
  summed_stale_ = false;
  whole_stale_ = false;
}

// Works in three steps whose order matters: texts of a stale whole group go back to unmeasured, a
// stale summed maximum is rebuilt from the stored widths, and then whatever is unmeasured is
// measured and merged into the two maxima. With nothing stale or unmeasured it costs one
// comparison of the maxima.
float ItemWidths::widest(const std::vector<std::wstring>& items, const std::function<float(std::size_t)>& simple,
                         const std::function<float(const std::vector<std::wstring>&)>& whole) {
  if (widths_.size() != items.size()) forget(items.size());
  if (whole_stale_) {
    // The texts measured whole were measured together: all of them again.
    for (float& width : widths_) {
      if (width == kWholeText) {
        width = kUnmeasured;
        ++unmeasured_;
      }
    }
    widest_whole_ = 0.0f;
    whole_stale_ = false;
  }
  if (summed_stale_) {
    widest_summed_ = 0.0f;
    // Both markers are negative, so starting from 0 passes over them: -1, 40, -2, 90 gives 90.
    for (const float width : widths_) widest_summed_ = std::max(widest_summed_, width);
    summed_stale_ = false;
  }
  if (unmeasured_ > 0) {
    std::vector<std::wstring> measured_whole;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
      if (widths_[i] != kUnmeasured) continue;
      if (LineWidths::sums_advances(items[i])) {
        // Raised to at least 0, so that a measured width can never be mistaken for one of the
        // negative markers.
        widths_[i] = std::max(0.0f, simple(i));
        widest_summed_ = std::max(widest_summed_, widths_[i]);
      } else {
        widths_[i] = kWholeText;
        measured_whole.push_back(items[i]);
      }
    }
    unmeasured_ = 0;
    // Merged with the old maximum, because texts measured whole earlier are still in the list and
    // are not measured again here.
    if (!measured_whole.empty()) widest_whole_ = std::max(widest_whole_, whole(measured_whole));
  }
  return std::max(widest_summed_, widest_whole_);
}

template <class Measure>
float ComboBox::widest(const Theme& theme, float scale, Measure&& measure) {
  // Both caches hold widths for one font at one scale, so a change of either empties both.
  if (measured_scale_ != scale || measured_font_size_ != theme.font_size || measured_family_ != theme.font_family) {
    line_widths_.clear();
    widths_.forget(items.size());
    measured_family_ = theme.font_family;
    measured_font_size_ = theme.font_size;
    measured_scale_ = scale;
  }
  // The items were changed without their widths being told. The font is the same, so line_widths_
  // stays usable. The revisions start at 1 and 0, which makes the first call come through here
  // too.
  if (measured_revision_ != items_revision_) {
    widths_.forget(items.size());
    measured_revision_ = items_revision_;
  }
  const std::function<float(const std::wstring&)> line = measure;
  // Items whose width is a sum go one by one through line_widths_; the others are measured
  // together in batches.
  return widths_.widest(
      items, [&](std::size_t index) { return line_widths_.width(items[index], line); },
      [&](const std::vector<std::wstring>& texts) { return widest_text_width(texts, line); });
}

// ---- layout and geometry ------------------------------------------------------------------

void ComboBox::measure(ITextMeasurer& measurer, const Theme& theme, float scale) {
  Element::measure(measurer, theme, scale);
  const float s = usable(scale);
  const float widest_width = widest(theme, usable(scale), [&](const std::wstring& item) {
    // The huge width limit keeps a long item from being wrapped, which would make it look
    // narrower.
    float w = 0.0f, h = 0.0f;
    measurer.measure_text(item, theme.font_size, theme.font_family, 1000000.0f, &w, &h);
    return w;
  });
  // The widest item is in physical pixels, while this width is logical. 150 pixels at scale 1.5
  // give 100, and with the 46 for padding and glyph the box asks for 146.
  int width = static_cast<int>(widest_width / s + 0.5f) + 46;
  width = std::max(width, min_w);
  // Applied after the minimum, so the maximum wins when they conflict: min_w 200 with max_w 150
  // gives 150. A max_w below 1 means no limit.
  if (max_w >= 1) width = std::min(width, max_w);
  measured_w = width;
  measured_h = requested.h >= 1 ? requested.h : item_height;
  if (auto_width) requested.w = width;
}

// The fraction is cut off, not rounded: at scale 1.1, 39.6 becomes 39. Every user of row positions
// must take the height from here, or rows and hits drift apart.
int ComboBox::row_height() const { return static_cast<int>(kComboRowHeight * window_scale()); }

Rect ComboBox::dropdown_rect() const {
  const float s = window_scale();
  const int width = std::max(list_width, bounds.w);
  const int row = row_height();
  // Computed in 64 bits and capped below, since a very long list times the row height can exceed
  // an int. An empty list still gets the height of one row.
  const int64_t height = int64_t{std::max<int>(1, static_cast<int>(items.size()))} * row;
  const Rect client = window != nullptr ? client_rect(window->handle) : Rect{};
  const PopupPlacement p = place_popup(bounds, width, static_cast<int>(std::min<int64_t>(height, INT32_MAX)), client,
                                       static_cast<int>(4.0f * s), static_cast<int>(6.0f * s), PopupAlignStart);
  Rect list{p.x, p.y, p.width, p.height};
  // A list cut to the room it got shows whole rows only; above the box it
  // keeps its gap to the box.
  if (p.height_limited && row > 0 && list.h > row) {
    // With 200 pixels of room and rows of 36, five rows remain, 180 pixels high. A list above the
    // box moves down by the 20 left over, so its bottom edge stays where it was.
    const int whole = list.h / row * row;
    if (p.above) list.y += list.h - whole;
    list.h = whole;
  }
  return list;
}

int ComboBox::rows_shown(const Rect& list) const {
  const int row = row_height();
  return row > 0 ? std::max(1, list.h / row) : 1;
}

int ComboBox::first_visible_row() const {
  const int count = static_cast<int>(items.size());
  // first_row may be out of date after items were removed or the room changed, so it is clamped
  // whenever it is read. With 20 items and 8 shown, the last possible first row is 12, and a
  // stored 15 reads as 12.
  const int last_first = std::max(0, count - rows_shown(dropdown_rect()));
  return std::clamp(first_row, 0, last_first);
}

void ComboBox::scroll_into_view(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const int shown = rows_shown(dropdown_rect());
  int first = first_visible_row();
  if (index < first) first = index;
  // Moves just far enough to make `index` the last row in view: with 8 rows shown from row 0,
  // index 10 gives 3, which shows rows 3 to 10.
  if (index >= first + shown) first = index - shown + 1;
  if (first == first_row) return;
  first_row = first;
  // The row under the pointer moved away from it.
  highlighted = -1;
}

void ComboBox::list_opened() {
  // The selection in the middle of the rows in view, as far as the ends of
  // the list allow.
  first_row = selected_index >= 0 ? selected_index - rows_shown(dropdown_rect()) / 2 : 0;
  // The value above can lie outside the list: selection 2 with 8 rows shown gives -2, which is
  // stored as 0 here.
  first_row = first_visible_row();
}

int ComboBox::item_at(int x, int y) const {
  const Rect list = dropdown_rect();
  const int row = row_height();
  if (!list.contains(x, y) || row <= 0) return -1;
  // With first visible row 5, rows of 36 and a point 80 below the top, the result is 5 + 2 = 7.
  // The check against the item count also turns the blank row of an empty list into -1.
  const int64_t index = int64_t{first_visible_row()} + (y - list.y) / row;
  return index >= 0 && index < static_cast<int64_t>(items.size()) ? static_cast<int>(index) : -1;
}

Rect ComboBox::popup_rect() const { return open ? union_rect(bounds, dropdown_rect()) : Rect{}; }

Element* ComboBox::overlay_hit_test(int x, int y) {
  // The box counts as part of the overlay, so a click on it while the list is open reaches
  // on_mouse_up(), which finds no row there and closes the list.
  return bounds.contains(x, y) || dropdown_rect().contains(x, y) ? this : nullptr;
}

// ---- painting -----------------------------------------------------------------------------------

void ComboBox::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const float widest_width = widest(theme, usable(s), [&](const std::wstring& item) {
    return ctx.measure_text(theme.font_size, item, theme.font_family, false);
  });
  // In physical pixels, unlike measure(): the padding is scaled and the text width is taken as it
  // is. At scale 1.5 a widest item of 100 gives 69 + 100 = 169.
  const int want = static_cast<int>(46.0f * s + widest_width + 0.5f);
  int client_w = 0;
  if (window != nullptr) client_w = client_rect(window->handle).w;
  const int limit = std::max(client_w >= 1 ? client_w - static_cast<int>(12.0f * s) : want, 1);
  // The limit holds back a wide list but never makes it narrower than the box. At scale 1, a box
  // of 120, a wish of 400 and a client area of 300 give a list of 288.
  list_width = std::max(bounds.w, std::min(want, limit));

  ctx.fill_rounded_rect(bounds, theme.panel_bg, 6.0f);
  ctx.stroke_rounded_rect(bounds, open ? theme.accent : theme.border_strong, 1.2f, 6.0f);

  const float sp = usable(s);
  const int pad = std::max(1, static_cast<int>(std::lround(6.0f * sp)));
  // Limited to the space left of the padding, so that in a very narrow box the glyph's cell does
  // not reach past the left edge. At scale 1 a box 200 wide has the glyph at 176 to 194 and the
  // text from 12 to 176.
  const int glyph_w = std::min(std::max(1, static_cast<int>(std::lround(18.0f * sp))), std::max(0, bounds.w - pad));
  const Rect glyph{bounds.x + bounds.w - pad - glyph_w, bounds.y, glyph_w, bounds.h};
  const int text_x = bounds.x + static_cast<int>(12.0f * s);
  const Rect text_cell{text_x, bounds.y, std::max(0, glyph.x - text_x), bounds.h};
  // Without a valid selection the element's own text is shown instead of an item.
  const std::wstring& shown =
      selected_index >= 0 && static_cast<std::size_t>(selected_index) < items.size() ? items[selected_index] : text;
  draw_text_with_ellipsis(ctx, shown, text_cell, theme.text_primary, theme.font_size, theme.font_family);
  draw_expander_glyph(ctx, glyph, true, theme.accent, theme.font_size, theme.font_family);
}

void ComboBox::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open) return;
  const float s = ctx.scale();
  const Rect list = dropdown_rect();
  const float r = theme.radius;
  ctx.draw_shadow(list, kListShadow, 12.0f, 0.0f, 3.0f, r);
  ctx.fill_rounded_rect(list, theme.panel_bg, r);
  ctx.stroke_rounded_rect(list, theme.border, 1.0f, r);
  const int count = static_cast<int>(items.size());
  const int row_h = row_height();
  // Returns only after the panel is drawn, so an empty list still appears as one blank row.
  if (row_h <= 0 || count == 0) return;
  // is_enabled() is asked for each row below, so the flags must cover the items first.
  fit_enabled_flags(items.size());
  const int text_pad = static_cast<int>(12.0f * s);
  const int first = first_visible_row();
  const int shown = rows_shown(list);
  // Only the rows in view are drawn: a list of tens of thousands of items
  // costs what its visible rows cost.
  const int end = static_cast<int>(std::min<int64_t>(int64_t{first} + shown, count));
  ctx.push_clip(list);
  // Takes the clip off when the function returns, so the thumb is drawn inside the clip as well.
  const pop_clip_scope unclip(ctx);
  for (int i = first; i < end; ++i) {
    const Rect row{list.x, list.y + (i - first) * row_h, list.w, row_h};
    if (i == selected_index) {
      ctx.fill_rounded_rect(row, theme.accent, 0.0f);
    } else if (i == highlighted) {
      ctx.fill_rounded_rect(row, theme.hover_bg, 0.0f);
    }
    uint32_t color = theme.text_primary;
    // Disabled comes first: a selected item that is disabled keeps the accent background but gets
    // the disabled text colour.
    if (!enabled || !is_enabled(i)) {
      color = theme.text_disabled;
    } else if (i == selected_index) {
      color = theme.text_inverted;
    } else if (i == highlighted && theme.high_contrast) {
      color = theme.text_inverted;
    }
    ctx.draw_text(items[static_cast<std::size_t>(i)], Rect{list.x + text_pad, row.y, list.w - 2 * text_pad, row_h},
                  color, theme.font_size, theme.font_family, kAlignLeading, kAlignCentre, false, false);
  }
  if (shown < count) {
    // Where the shown rows lie in the whole list: a thin thumb at the right edge.
    const int bar_w = std::max(2, static_cast<int>(4.0f * s));
    const int inset = std::max(1, static_cast<int>(2.0f * s));
    const int track = list.h - 2 * inset;
    // With a track of 356 and 10 of 100 rows shown, the thumb is 35 high; at first row 45 of at
    // most 90 it lies 160 down, and at 90 it ends exactly at the track's end. The minimum height
    // keeps it visible in long lists, and the products are taken in 64 bits against overflow.
    const int thumb_h = std::max(bar_w * 2, static_cast<int>(int64_t{track} * shown / count));
    const int thumb_y = static_cast<int>(int64_t{track - thumb_h} * first / std::max(1, count - shown));
    ctx.fill_rounded_rect(Rect{list.x + list.w - inset - bar_w, list.y + inset + thumb_y, bar_w, thumb_h},
                          theme.border_strong, bar_w / 2.0f);
  }
}

// ---- opening and closing ---------------------------------------------------------------------

bool ComboBox::open_list() {
  // `open` follows the overlay stack's answer, so a refusal leaves the list closed and its scroll
  // position untouched.
  open = window != nullptr && open_overlay(*window, this, nullptr);
  if (open) list_opened();
  return open;
}

void ComboBox::close_list() {
  open = false;
  highlighted = -1;
  if (window != nullptr) close_overlays_above(*window, this);
}

// Resets the state only. Unlike close_list(), it does not call back into the overlay stack.
void ComboBox::close_overlay() {
  open = false;
  highlighted = -1;
}

// ---- input ------------------------------------------------------------------------------------------

bool ComboBox::can_focus() const { return enabled; }

bool ComboBox::select_and_reveal(int index) {
  // Must be taken before the selection, because the callback can destroy this element; `open` and
  // selected_index may be read only if it is still alive.
  const auto alive = weak_lifetime();
  if (!select_by_user(index) || !lifetime_alive(alive)) return false;
  if (open) scroll_into_view(selected_index);
  return true;
}

bool ComboBox::select_by_user(int index) {
  // Nothing to select counts as success, so a search that found no item can pass its negative
  // result straight in.
  if (index < 0 || index == selected_index) return true;
  selected_index = index;
  // The new index is already stored, so a callback that reads the selection sees it. After a false
  // result no member may be touched.
  if (on_value && !fire_int_callback(index)) return false;
  invalidate_self();
  return true;
}

void ComboBox::on_mouse_up(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) {
    pressed = false;
    return;
  }
  if (open) {
    const int index = item_at(x, y);
    fit_enabled_flags(items.size());
    // A click on a disabled row does nothing and leaves the list open; a click beside the rows
    // closes it without a change.
    if (index >= 0 && !is_enabled(index)) {
      pressed = false;
      return;
    }
    // Decided before the list closes, while the row under the pointer and the old selection are
    // both at hand.
    const bool changed = index >= 0 && index != selected_index;
    close_list();
    pressed = false;
    if (changed) {
      selected_index = index;
      if (on_value && !fire_int_callback(index)) return;
      invalidate_self();
    }
    invalidate();
    return;
  }
  if (bounds.contains(x, y)) {
    open_list();
    invalidate();
  }
  pressed = false;
}

void ComboBox::on_mouse_move(int x, int y) {
  if (!open) return;
  const int index = item_at(x, y);
  // Disabled rows count as no row, so they never light up. Comparing with the old highlight saves
  // a repaint for moves within one row.
  const int under = index >= 0 && is_enabled(index) ? index : -1;
  if (under == highlighted) return;
  highlighted = under;
  invalidate();
}

void ComboBox::on_mouse_wheel(int delta) {
  if (!enabled || items.empty() || delta == 0) return;
  fit_enabled_flags(items.size());
  const int count = static_cast<int>(items.size());
  // A negative delta goes down the list, a positive one up. Without a selection the search starts
  // at the first item going down and at the last going up.
  const int target = delta < 0 ? next_enabled(selected_index >= 0 ? selected_index + 1 : 0, 1, true)
                                : next_enabled(selected_index >= 0 ? selected_index - 1 : count - 1, -1, true);
  select_and_reveal(target);
}

void ComboBox::on_key_down(int key, int) {
  if (!enabled || items.empty()) return;
  fit_enabled_flags(items.size());
  const int count = static_cast<int>(items.size());
  switch (key) {
    case VK_RETURN:
    case VK_SPACE:
      // Closing needs no separate confirmation, because the arrow keys select at once and do not
      // merely highlight.
      highlighted = -1;
      if (open) {
        close_list();
      } else {
        open_list();
      }
      invalidate();
      return;
    case VK_ESCAPE:
      if (!open) return;
      close_list();
      invalidate();
      return;
    case VK_UP:
      select_and_reveal(next_enabled(selected_index >= 0 ? selected_index - 1 : count - 1, -1, true));
      return;
    case VK_DOWN:
      select_and_reveal(next_enabled(selected_index >= 0 ? selected_index + 1 : 0, 1, true));
      return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
      // Paging through the open list: a page less one row, so that the row
      // left behind stays in sight; at the ends, the nearest enabled item.
      if (!open) return;
      // With 8 rows shown a page is 7. In a list showing a single row it is still 1, so paging
      // always aims at another row.
      const int page = std::max(1, rows_shown(dropdown_rect()) - 1);
      const int from = selected_index >= 0 ? selected_index : 0;
      int target = -1;
      if (key == VK_HOME) {
        target = next_enabled(0, 1, false);
      } else if (key == VK_END) {
        target = next_enabled(count - 1, -1, false);
      } else {
        const int direction = key == VK_NEXT ? 1 : -1;
        const int aim = std::clamp(from + direction * page, 0, count - 1);
        target = next_enabled(aim, direction, false);
        // Nothing enabled from the aim onward, so look back the other way: in 10 items with the
        // last disabled, Page Down aimed at 9 ends on 8.
        if (target < 0) target = next_enabled(aim, -direction, false);
      }
      if (target < 0) return;
      select_and_reveal(target);
      invalidate();
      return;
    }
    default:
      return;
  }
}

// ---- item list --------------------------------------------------------------------------------------

ItemEditContext ComboBox::item_edit_context() {
  // The pointers lead to the live members, so the context must not outlive the element. Passing
  // widths_ along is what lets each item edit update the stored widths.
  return ItemEditContext{this, &items, this, &widths_, selected_index, ItemSelectionRule::FirstEnabled};
}

void ComboBox::settle_items(int selection) {
  // Added, inserted and removed items reached the widths on their way; an
  // item whose text was replaced did not say which one it was.
  if (widths_.text_replaced()) items_changed();
  selected_index = selection;
  // Rows may have moved or gone, so an open list and its highlight do not survive an edit.
  close_list();
  if (window == nullptr) return;
  // With auto_width, an edit can change the width measure() requests for the box, not only what is
  // drawn in it.
  if (auto_width) {
    window->request_repaint();
  } else {
    window->invalidate();
  }
}

void ComboBox::item_enabled_changed(int index, bool enabled_now, int selection) {
  selected_index = selection;
  // A highlight stands only on enabled rows, so it goes when its row is disabled under a resting
  // pointer.
  if (!enabled_now && index == highlighted) highlighted = -1;
  invalidate();
}

}  // namespace mui
