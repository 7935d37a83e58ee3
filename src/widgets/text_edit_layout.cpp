// Single-line layout and painting of the text editors: the display text (the
// text itself or one bullet per grapheme cluster), horizontal scrolling that
// keeps the caret in view, caret and hit-test queries against the cached text
// layout, the selection, the box with its focus and error states, and the
// caret position handed to the input method.
#include <dwrite.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/core/render/render_context.h"
#include "src/core/render/text_hit_test.h"
#include "src/core/text/grapheme.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/widgets/text_edit_base.h"

namespace mui {

namespace {

constexpr wchar_t kMaskCharacter = 0x2022;
constexpr float kLayoutBoxWidth = 1000000.0f;
constexpr uint32_t kFocusShadow = 0x33000000;

IDWriteTextLayout* cached_layout(const Element& element) {
  return element.text_layout_cache ? element.text_layout_cache->layout : nullptr;
}

}  // namespace

// ---- positions ------------------------------------------------------------------------------

int TextEditBase::text_to_display(int pos) const {
  pos = std::clamp(pos, 0, length());
  if (!password || display_boundaries.empty()) return pos;
  const auto after = std::upper_bound(display_boundaries.begin(), display_boundaries.end(), pos);
  return std::max(0, static_cast<int>(after - display_boundaries.begin()) - 1);
}

int TextEditBase::display_to_text(int pos, bool trailing) const {
  if (password && !display_boundaries.empty()) {
    const int count = static_cast<int>(display_boundaries.size());
    pos = std::clamp(pos, 0, count - 1);
    return display_boundaries[static_cast<std::size_t>(pos)];
  }
  pos = std::clamp(pos, 0, length());
  if (is_grapheme_boundary(text, pos)) return pos;
  return trailing ? next_grapheme_boundary(text, pos) : prev_grapheme_boundary(text, pos);
}

bool TextEditBase::caret_rect(int pos, int* x, int* y, int* h) {
  IDWriteTextLayout* layout = cached_layout(*this);
  if (layout == nullptr) return false;
  const int index = text_to_display(pos);
  FLOAT px = 0.0f, py = 0.0f;
  DWRITE_HIT_TEST_METRICS metrics{};
  bool found = hit_test_text_position(layout, static_cast<UINT32>(index), FALSE, &px, &py, &metrics);
  if (!found && index >= static_cast<int>(display_text.size()) && !display_text.empty()) {
    found = hit_test_text_position(layout, static_cast<UINT32>(display_text.size() - 1), TRUE, &px, &py, &metrics);
  }
  if (!found) return false;
  *x = static_cast<int>(std::lround(px)) + text_origin_x;
  *y = static_cast<int>(std::lround(py)) + text_origin_y;
  *h = static_cast<int>(std::ceil(metrics.height));
  return true;
}

int TextEditBase::hit_position(int x) {
  IDWriteTextLayout* layout = cached_layout(*this);
  if (layout == nullptr) return caret;
  BOOL trailing = FALSE, inside = FALSE;
  DWRITE_HIT_TEST_METRICS metrics{};
  const float local_x = static_cast<float>(int64_t{x} - text_origin_x);
  const float local_y = static_cast<float>(int64_t{bounds.y} + bounds.h / 2 - text_origin_y);
  if (!hit_test_point(layout, local_x, local_y, &trailing, &inside, &metrics)) return caret;
  const int pos = static_cast<int>(metrics.textPosition) + (trailing ? static_cast<int>(metrics.length) : 0);
  return display_to_text(pos, trailing != FALSE);
}

// ---- layout ------------------------------------------------------------------------------------

Rect TextEditBase::padded_content(float scale) const {
  const int left = static_cast<int>(static_cast<float>(padding_left) * scale);
  const int top = static_cast<int>(static_cast<float>(padding_top) * scale);
  const int right = static_cast<int>(static_cast<float>(padding_right) * scale);
  const int bottom = static_cast<int>(static_cast<float>(padding_bottom) * scale);
  Rect r;
  r.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.x} + left, INT32_MIN, INT32_MAX));
  r.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.y} + top, INT32_MIN, INT32_MAX));
  r.w = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.w} - left - right, 0, INT32_MAX));
  r.h = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.h} - top - bottom, 0, INT32_MAX));
  return r;
}

void TextEditBase::update_layout(float layout_font_size, RenderContext& ctx, const Rect& content,
                                 const std::wstring& family) {
  clamp_caret_and_anchor();
  if (password) {
    const std::vector<int> boundaries = grapheme_boundaries(text);
    display_boundaries.assign(boundaries.begin(), boundaries.end());
    display_text.assign(display_boundaries.size() - 1, kMaskCharacter);
  } else {
    display_boundaries.clear();
    display_text = text;
  }
  if (!text_layout_cache) text_layout_cache = std::make_unique<TextLayoutCache>();
  const Rect box{0, 0, static_cast<int32_t>(kLayoutBoxWidth), std::max(1, content.h)};
  IDWriteTextLayout* layout = ctx.text_layout(*text_layout_cache, display_text, box, layout_font_size, family,
                                              kAlignLeading, kAlignCentre, false, false, true);
  text_origin_y = content.y;
  if (layout == nullptr) {
    text_origin_x = content.x;
    scroll_x = 0;
    return;
  }
  const int margin = static_cast<int>(4.0f * ctx.scale());
  FLOAT px = 0.0f, py = 0.0f;
  DWRITE_HIT_TEST_METRICS metrics{};
  int cx = 0;
  if (hit_test_text_position(layout, static_cast<UINT32>(text_to_display(caret)), FALSE, &px, &py, &metrics)) {
    cx = static_cast<int>(std::lround(px));
  }
  if (cx - scroll_x < margin) scroll_x = std::max(0, cx - margin);
  if (cx - scroll_x > content.w - margin) scroll_x = std::max(0, cx + margin - content.w);
  DWRITE_TEXT_METRICS text_metrics{};
  int text_width = 0;
  if (SUCCEEDED(layout->GetMetrics(&text_metrics))) {
    text_width = static_cast<int>(std::ceil(text_metrics.widthIncludingTrailingWhitespace));
  }
  scroll_x = std::min(scroll_x, std::max(0, text_width + margin - content.w));
  text_origin_x = content.x - scroll_x;
}

void TextEditBase::draw_selection(RenderContext& ctx, const Theme& theme, int start, int end) {
  IDWriteTextLayout* layout = cached_layout(*this);
  if (layout == nullptr) return;
  const int ds = text_to_display(start);
  const int de = text_to_display(end);
  if (de <= ds) return;
  const std::vector<DWRITE_HIT_TEST_METRICS> ranges =
      hit_test_text_range(layout, static_cast<UINT32>(ds), static_cast<UINT32>(de - ds),
                          static_cast<FLOAT>(text_origin_x), static_cast<FLOAT>(text_origin_y));
  for (const DWRITE_HIT_TEST_METRICS& m : ranges) {
    const int left = static_cast<int>(std::floor(m.left));
    const int top = static_cast<int>(std::floor(m.top));
    const int w = std::max(1, static_cast<int>(std::ceil(m.left + m.width)) - left);
    const int h = std::max(1, static_cast<int>(std::ceil(m.top + m.height)) - top);
    ctx.fill_rounded_rect(Rect{left, top, w, h}, theme.selected_bg, 0.0f);
  }
}

// ---- painting -----------------------------------------------------------------------------------

float TextEditBase::text_font_size(const Theme& theme) const { return font_size > 0.0f ? font_size : theme.font_size; }

const std::wstring& TextEditBase::text_font_family(const Theme& theme) const {
  return font_family.empty() ? theme.font_family : font_family;
}

void TextEditBase::record_ime_caret(int x, int y, int h, float scale, float layout_font_size) {
  if (window == nullptr) return;
  if (password) {
    window->ime_caret_x = -1;
    window->ime_caret_y = -1;
    window->ime_caret_height = 0;
    return;
  }
  window->ime_caret_x = x;
  window->ime_caret_y = y;
  window->ime_caret_height = std::max(1, h);
  window->ime_font_height = static_cast<int>(layout_font_size * scale);
}

void TextEditBase::paint_box(RenderContext& ctx, const Theme& theme, bool with_error) {
  const bool error = with_error && error_shown;
  const uint32_t fill = background != 0 ? background : theme.panel_bg;
  const uint32_t edge = error ? theme.danger : (focused ? theme.accent : theme.border);
  if (focused) ctx.draw_shadow(bounds, kFocusShadow, 6.0f, 0.0f, 2.0f, theme.radius);
  ctx.fill_rounded_rect(bounds, fill, theme.radius);
  ctx.stroke_rounded_rect(bounds, edge, focused || error ? 1.4f : 1.0f, theme.radius);
}

void TextEditBase::paint_error_text(RenderContext& ctx, const Theme& theme) {
  if (!error_shown || error_text.empty()) return;
  const float s = ctx.scale();
  const Rect area{bounds.x + static_cast<int>(2.0f * s), bounds.y + bounds.h + static_cast<int>(2.0f * s), bounds.w,
                  static_cast<int>(18.0f * s)};
  ctx.draw_text(error_text, area, theme.danger, theme.font_size - 2.0f, theme.font_family, kAlignLeading, kAlignTop, false,
                false);
}

void TextEditBase::paint_caret(RenderContext& ctx, const Theme& theme, const Rect& content, float layout_font_size) {
  if (!focused) return;
  const float s = ctx.scale();
  int x = content.x, y = content.y, h = content.h;
  caret_rect(caret, &x, &y, &h);
  const int b = static_cast<int>(2.0f * s);
  const float line_x = static_cast<float>(x) + 0.5f;
  ctx.draw_line(line_x, static_cast<float>(y + b), line_x, static_cast<float>(y + std::max(b + 1, h - b)),
                theme.text_primary, 1.0f);
  record_ime_caret(x, y + b, h - 2 * b, s, layout_font_size);
}

void TextEditBase::paint_single_line(RenderContext& ctx, const Theme& theme, const Rect& content,
                                     bool placeholder_allowed) {
  const float layout_font_size = text_font_size(theme);
  const std::wstring& family = text_font_family(theme);
  ctx.push_clip(content);
  pop_clip_scope pop(ctx);
  update_layout(layout_font_size, ctx, content, family);
  if (focused && has_selection()) {
    int start = 0, end = 0;
    selection_range(&start, &end);
    draw_selection(ctx, theme, start, end);
  }
  if (!placeholder_allowed || !display_text.empty() || placeholder.empty()) {
    ctx.draw_text_layout(cached_layout(*this), static_cast<float>(text_origin_x), static_cast<float>(text_origin_y),
                         foreground != 0 ? foreground : theme.text_primary);
  } else {
    ctx.draw_text(placeholder, content, theme.text_disabled, layout_font_size, family, kAlignLeading, kAlignCentre,
                  false, false);
  }
  paint_caret(ctx, theme, content, layout_font_size);
}

void TextEditBase::paint(RenderContext& ctx, const Theme& theme) {
  clamp_caret_and_anchor();
  paint_box(ctx, theme, true);
  paint_single_line(ctx, theme, padded_content(ctx.scale()), true);
  paint_error_text(ctx, theme);
}

}  // namespace mui
