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

float usable(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

// One line of text, leading and vertically centred, cut with an ellipsis
// when it does not fit the rectangle.
void draw_text_with_ellipsis(RenderContext& ctx, std::wstring_view text, const Rect& rect, uint32_t argb,
                             float font_size, const std::wstring& family) {
  if (text.empty() || rect.w <= 0 || rect.h <= 0 || ctx.render_target() == nullptr || ctx.text_factory() == nullptr) {
    return;
  }
  IDWriteTextFormat* format = ctx.text_format(font_size, family, false, false);
  if (format == nullptr) return;
  text = ctx.shown_single_line(text, static_cast<float>(rect.w), font_size);
  IDWriteTextLayout* layout = nullptr;
  if (SUCCEEDED(ctx.text_factory()->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format,
                                                     static_cast<float>(rect.w), static_cast<float>(rect.h),
                                                     &layout))) {
    layout->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
    layout->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    IDWriteInlineObject* ellipsis = nullptr;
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
  fit_enabled_flags(items.size());
  selected_index = settle_select_list(*this, items.size(), selected);
}

std::wstring_view ComboBox::type_name() const { return L"ComboBox"; }

bool ComboBox::WidestItem::matches(uint64_t items_revision, const Theme& theme, float s) const {
  return valid && revision == items_revision && font_size == theme.font_size && scale == s &&
         font_family == theme.font_family;
}

void ComboBox::WidestItem::store(uint64_t items_revision, const Theme& theme, float s, float measured) {
  valid = false;
  font_family = theme.font_family;
  revision = items_revision;
  font_size = theme.font_size;
  scale = s;
  width = measured;
  valid = true;
}

float widest_text_width(const std::vector<std::wstring>& texts, const std::function<float(const std::wstring&)>& measure) {
  constexpr std::size_t kBatchTexts = 256;
  constexpr std::size_t kBatchUnits = 16384;
  float widest = 0.0f;
  std::wstring batch;
  std::size_t in_batch = 0;
  for (const std::wstring& text : texts) {
    if (in_batch > 0 && (in_batch == kBatchTexts || batch.size() + text.size() >= kBatchUnits)) {
      widest = std::max(widest, measure(batch));
      batch.clear();
      in_batch = 0;
    }
    if (in_batch > 0) batch += L'\n';
    batch += text;
    ++in_batch;
  }
  if (in_batch > 0) widest = std::max(widest, measure(batch));
  return widest;
}

template <class Measure>
float ComboBox::widest(WidestItem& cache, const Theme& theme, float scale, Measure&& measure) {
  if (cache.matches(items_revision_, theme, scale)) return cache.width;
  const float width = widest_text_width(items, measure);
  cache.store(items_revision_, theme, scale, width);
  return width;
}

// ---- layout and geometry ------------------------------------------------------------------

void ComboBox::measure(ITextMeasurer& measurer, const Theme& theme, float scale) {
  Element::measure(measurer, theme, scale);
  const float s = usable(scale);
  const float widest_width = widest(widest_, theme, usable(scale), [&](const std::wstring& item) {
    float w = 0.0f, h = 0.0f;
    measurer.measure_text(item, theme.font_size, theme.font_family, 1000000.0f, &w, &h);
    return w;
  });
  int width = static_cast<int>(widest_width / s + 0.5f) + 46;
  width = std::max(width, min_w);
  if (max_w >= 1) width = std::min(width, max_w);
  measured_w = width;
  measured_h = requested.h >= 1 ? requested.h : item_height;
  if (auto_width) requested.w = width;
}

Rect ComboBox::dropdown_rect() const {
  const float s = window_scale();
  const int width = std::max(list_width, bounds.w);
  const int64_t height = int64_t{std::max<int>(1, static_cast<int>(items.size()))} * static_cast<int>(kComboRowHeight * s);
  const Rect client = window != nullptr ? client_rect(window->handle) : Rect{};
  const PopupPlacement p = place_popup(bounds, width, static_cast<int>(std::min<int64_t>(height, INT32_MAX)), client,
                                       static_cast<int>(4.0f * s), static_cast<int>(6.0f * s), PopupAlignStart);
  return Rect{p.x, p.y, p.width, p.height};
}

int ComboBox::item_at(int x, int y) const {
  const Rect list = dropdown_rect();
  const int count = std::max(1, static_cast<int>(items.size()));
  const int row = list.h / count;
  if (!list.contains(x, y) || row <= 0) return -1;
  const int index = (y - list.y) / row;
  return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
}

Rect ComboBox::popup_rect() const { return open ? union_rect(bounds, dropdown_rect()) : Rect{}; }

Element* ComboBox::overlay_hit_test(int x, int y) {
  return bounds.contains(x, y) || dropdown_rect().contains(x, y) ? this : nullptr;
}

// ---- painting -----------------------------------------------------------------------------------

void ComboBox::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const float widest_width = widest(widest_, theme, usable(s), [&](const std::wstring& item) {
    return ctx.measure_text(theme.font_size, item, theme.font_family, false);
  });
  const int want = static_cast<int>(46.0f * s + widest_width + 0.5f);
  int client_w = 0;
  if (window != nullptr) client_w = client_rect(window->handle).w;
  const int limit = std::max(client_w >= 1 ? client_w - static_cast<int>(12.0f * s) : want, 1);
  list_width = std::max(bounds.w, std::min(want, limit));

  ctx.fill_rounded_rect(bounds, theme.panel_bg, 6.0f);
  ctx.stroke_rounded_rect(bounds, open ? theme.accent : theme.border_strong, 1.2f, 6.0f);

  const float sp = usable(s);
  const int pad = std::max(1, static_cast<int>(std::lround(6.0f * sp)));
  const int glyph_w = std::min(std::max(1, static_cast<int>(std::lround(18.0f * sp))), std::max(0, bounds.w - pad));
  const Rect glyph{bounds.x + bounds.w - pad - glyph_w, bounds.y, glyph_w, bounds.h};
  const int text_x = bounds.x + static_cast<int>(12.0f * s);
  const Rect text_cell{text_x, bounds.y, std::max(0, glyph.x - text_x), bounds.h};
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
  const int row_h = list.h / std::max(1, count);
  // Rows squeezed below one pixel show nothing.
  if (row_h <= 0) return;
  fit_enabled_flags(items.size());
  const int text_pad = static_cast<int>(12.0f * s);
  for (int i = 0; i < count; ++i) {
    const Rect row{list.x, list.y + i * row_h, list.w, row_h};
    if (i == selected_index) {
      ctx.fill_rounded_rect(row, theme.accent, 0.0f);
    } else if (i == highlighted) {
      ctx.fill_rounded_rect(row, theme.hover_bg, 0.0f);
    }
    uint32_t color = theme.text_primary;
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
}

// ---- opening and closing ---------------------------------------------------------------------

bool ComboBox::open_list() {
  open = window != nullptr && open_overlay(*window, this, nullptr);
  return open;
}

void ComboBox::close_list() {
  open = false;
  highlighted = -1;
  if (window != nullptr) close_overlays_above(*window, this);
}

void ComboBox::close_overlay() {
  open = false;
  highlighted = -1;
}

// ---- input ------------------------------------------------------------------------------------------

bool ComboBox::can_focus() const { return enabled; }

bool ComboBox::select_by_user(int index) {
  if (index < 0 || index == selected_index) return true;
  selected_index = index;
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
    if (index >= 0 && !is_enabled(index)) {
      pressed = false;
      return;
    }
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
  const int under = index >= 0 && is_enabled(index) ? index : -1;
  if (under == highlighted) return;
  highlighted = under;
  invalidate();
}

void ComboBox::on_mouse_wheel(int delta) {
  if (!enabled || items.empty() || delta == 0) return;
  fit_enabled_flags(items.size());
  const int count = static_cast<int>(items.size());
  const int target = delta < 0 ? next_enabled(selected_index >= 0 ? selected_index + 1 : 0, 1, true)
                                : next_enabled(selected_index >= 0 ? selected_index - 1 : count - 1, -1, true);
  select_by_user(target);
}

void ComboBox::on_key_down(int key, int) {
  if (!enabled || items.empty()) return;
  fit_enabled_flags(items.size());
  const int count = static_cast<int>(items.size());
  switch (key) {
    case VK_RETURN:
    case VK_SPACE:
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
      select_by_user(next_enabled(selected_index >= 0 ? selected_index - 1 : count - 1, -1, true));
      return;
    case VK_DOWN:
      select_by_user(next_enabled(selected_index >= 0 ? selected_index + 1 : 0, 1, true));
      return;
    default:
      return;
  }
}

// ---- item list --------------------------------------------------------------------------------------

ItemEditContext ComboBox::item_edit_context() {
  return ItemEditContext{this, &items, this, nullptr, selected_index, ItemSelectionRule::FirstEnabled};
}

void ComboBox::settle_items(int selection) {
  items_changed();
  selected_index = selection;
  close_list();
  if (window == nullptr) return;
  if (auto_width) {
    window->request_repaint();
  } else {
    window->invalidate();
  }
}

void ComboBox::item_enabled_changed(int index, bool enabled_now, int selection) {
  selected_index = selection;
  if (!enabled_now && index == highlighted) highlighted = -1;
  invalidate();
}

}  // namespace mui
