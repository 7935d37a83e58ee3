// Single-line layout and painting of the text editors: the display text (the
// text itself or one bullet per grapheme cluster), horizontal scrolling that
// keeps the caret in view, caret and hit-test queries against the line's
// layout (in bounded pieces, so that a line of any length draws), the selection, the box with its focus and error states, and the
// caret position handed to the input method.
#include <dwrite.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/core/render/line_pieces.h"
#include "src/core/render/render_context.h"
#include "src/core/text/grapheme.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/widgets/text_edit_base.h"

namespace mui {

namespace {

constexpr wchar_t kMaskCharacter = 0x2022;
constexpr uint32_t kFocusShadow = 0x33000000;

// Saturates instead of wrapping, for pixel positions in very long lines.
int clamp_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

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
    // Each entry already is a cluster boundary, so the trailing flag plays no part for masked
    // text.
    return display_boundaries[static_cast<std::size_t>(pos)];
  }
  pos = std::clamp(pos, 0, length());
  if (is_grapheme_boundary(text, pos)) return pos;
  // A position inside a cluster moves to the side that was hit, so the caret cannot land within
  // it.
  return trailing ? next_grapheme_boundary(text, pos) : prev_grapheme_boundary(text, pos);
}

// On false the three outputs keep their values; paint_caret relies on that for its fallback. The
// text origin already contains the scroll offset, so the results are window positions.
bool TextEditBase::caret_rect(int pos, int* x, int* y, int* h) {
  if (!pieces_ || !pieces_->ready()) return false;
  LinePieces::Hit hit;
  if (!pieces_->caret(text_to_display(pos), &hit)) return false;
  *x = clamp_int(std::llround(hit.x) + text_origin_x);
  *y = clamp_int(std::llround(hit.y) + text_origin_y);
  *h = static_cast<int>(std::ceil(hit.height));
  return true;
}

int TextEditBase::hit_position(int x) {
  // Without a layout, or without a hit below, the answer is the present caret, so a click then
  // leaves it where it is.
  if (!pieces_ || !pieces_->ready()) return caret;
  // Widened to 64 bits before subtracting, as the origin of a far scrolled line can be near the
  // limits of an int.
  const double local_x = static_cast<double>(int64_t{x} - text_origin_x);
  const double local_y = static_cast<double>(int64_t{bounds.y} + bounds.h / 2 - text_origin_y);
  LinePieces::Hit hit;
  if (!pieces_->hit(local_x, local_y, &hit)) return caret;
  // A hit on the trailing half counts past the character: position 4 with length 2 gives 6.
  return display_to_text(hit.position + (hit.trailing ? hit.length : 0), hit.trailing);
}

// ---- layout ------------------------------------------------------------------------------------

void TextEditBase::measure(ITextMeasurer& measurer, const Theme& theme, float scale) {
  if (text.size() <= kMeasuredWholeUnits) {
    Element::measure(measurer, theme, scale);
    return;
  }
  // The element measures its own text field: the head stands in for the
  // whole text while it does, and the whole text is back whatever happens.
  struct Restore {
    std::wstring& field;
    std::wstring whole;
    ~Restore() { field.swap(whole); }
  } restore{text, {}};
  // Swapping moves the long text out without copying it.
  restore.whole.swap(text);
  const int head = shown_prefix_length(restore.whole, static_cast<int>(kMeasuredWholeUnits), static_cast<int>(kMeasuredWholeUnits));
  // Written to the field directly and not through assign_text, so a derived editor does not take
  // the short head for an edit.
  text.assign(restore.whole, 0, static_cast<std::size_t>(head));
  Element::measure(measurer, theme, scale);
}

Rect TextEditBase::padded_content(float scale) const {
  // Each padding is scaled and cut to whole pixels by itself: 10 at a scale of 1.25 gives 12.
  const int left = static_cast<int>(static_cast<float>(padding_left) * scale);
  const int top = static_cast<int>(static_cast<float>(padding_top) * scale);
  const int right = static_cast<int>(static_cast<float>(padding_right) * scale);
  const int bottom = static_cast<int>(static_cast<float>(padding_bottom) * scale);
  Rect r;
  r.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.x} + left, INT32_MIN, INT32_MAX));
  r.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.y} + top, INT32_MIN, INT32_MAX));
  // Never negative: a box 15 wide with paddings of 10 and 10 gets a width of 0.
  r.w = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.w} - left - right, 0, INT32_MAX));
  r.h = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bounds.h} - top - bottom, 0, INT32_MAX));
  return r;
}

void TextEditBase::update_layout(float layout_font_size, RenderContext& ctx, const Rect& content,
                                 const std::wstring& family) {
  // Caret and anchor may be stale after a change of the text; they have to be valid before the
  // scroll is worked out from the caret.
  clamp_caret_and_anchor();
  if (password) {
    const std::vector<int> boundaries = grapheme_boundaries(text);
    display_boundaries.assign(boundaries.begin(), boundaries.end());
    // One bullet per cluster, which is one less than the number of boundaries. Text and boundaries
    // are rebuilt together because the position mapping needs them to match.
    display_text.assign(display_boundaries.size() - 1, kMaskCharacter);
  } else {
    // An empty list is what tells the mapping functions that display and text positions are the
    // same.
    display_boundaries.clear();
    // Room to grow: typing into a long text must not copy it into a new
    // block at every character.
    if (display_text.capacity() < text.size()) display_text.reserve(text.size() + text.size() / 8);
    display_text = text;
  }
  text_origin_y = content.y;
  laid_out_content_ = content;
  IDWriteTextFormat* format = ctx.text_format(layout_font_size, family, false, false);
  // Without a format there is no layout; the caret, hit and selection code test for that and fall
  // back or draw nothing.
  if (format == nullptr) {
    pieces_.reset();
    text_origin_x = content.x;
    scroll_x = 0;
    return;
  }
  if (!pieces_) pieces_ = std::make_unique<LinePieces>();
  PieceFormat piece_format;
  piece_format.factory = ctx.text_factory();
  piece_format.format = format;
  piece_format.height = static_cast<float>(std::max(1, content.h));
  piece_format.centre_vertically = true;
  piece_format.carried_symbols = true;
  pieces_->set_format(piece_format);
  format->Release();  // the pieces keep their own reference
  pieces_->update(display_text);
  const int margin = static_cast<int>(4.0f * ctx.scale());
  // Pieces away from what shows keep estimated widths: laying out those in
  // view may move the caret, so the scroll follows it again until what shows
  // is laid out.
  for (int pass = 0; pass < 4; ++pass) {
    int64_t cx = 0;
    LinePieces::Hit hit;
    if (pieces_->caret(text_to_display(caret), &hit)) cx = std::llround(hit.x);
    int64_t scroll = scroll_x;
    // Scrolls only as far as the caret needs. With a content width of 200 and a margin of 4, a
    // caret at 250 moves the scroll from 0 to 54, which shows it at 196; going back to 20 then
    // moves the scroll to 16.
    if (cx - scroll < margin) scroll = std::max<int64_t>(0, cx - margin);
    if (cx - scroll > content.w - margin) scroll = std::max<int64_t>(0, cx + margin - content.w);
    const int64_t text_width = static_cast<int64_t>(std::ceil(pieces_->width()));
    // Pulls the line back when it has become shorter, so that no needless gap stays at the right;
    // a text that fits ends at scroll 0.
    scroll = std::min(scroll, std::max<int64_t>(0, text_width + margin - content.w));
    scroll_x = clamp_int(scroll);
    if (!pieces_->lay_out_between(static_cast<double>(scroll), static_cast<double>(scroll) + content.w)) break;
  }
  // Set after the last pass, because caret, hit test, selection and drawing all take the final
  // scroll from it.
  text_origin_x = clamp_int(int64_t{content.x} - scroll_x);
}

void TextEditBase::draw_selection(RenderContext& ctx, const Theme& theme, int start, int end) {
  if (!pieces_ || !pieces_->ready()) return;
  const int ds = text_to_display(start);
  const int de = text_to_display(end);
  // Both ends can map to the same display position, for instance inside one masked cluster; then
  // there is nothing to fill.
  if (de <= ds) return;
  const Rect& shown = laid_out_content_;
  for (const LinePieces::Span& m : pieces_->range(ds, de - ds, text_origin_x, text_origin_y, shown.x,
                                                  static_cast<double>(shown.x) + shown.w)) {
    // Cut to the content box first: a selection may run millions of pixels
    // beyond it, past what an int (or a float to the pixel) holds.
    const double from = std::max(m.left, static_cast<double>(shown.x) - 1.0);
    const double to = std::min(m.left + m.width, static_cast<double>(shown.x) + shown.w + 1.0);
    if (to <= from) continue;
    // Rounded outwards so that partly covered pixels are filled: 10.3 to 20.2 becomes left 10 and
    // width 11.
    const int left = static_cast<int>(std::floor(from));
    const int top = static_cast<int>(std::floor(m.top));
    const int w = std::max(1, static_cast<int>(std::ceil(to)) - left);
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
  // A masked editor writes a position of -1 and a height of 0 in place of its real caret, and
  // leaves the font height as it was.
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
  // A colour of 0 counts as not set and gives way to the theme's.
  const uint32_t fill = background != 0 ? background : theme.panel_bg;
  // The error colour wins over the focus colour, so an invalid editor stays marked while it is
  // being typed in.
  const uint32_t edge = error ? theme.danger : (focused ? theme.accent : theme.border);
  // The shadow goes first so that the box is painted over it.
  if (focused) ctx.draw_shadow(bounds, kFocusShadow, 6.0f, 0.0f, 2.0f, theme.radius);
  ctx.fill_rounded_rect(bounds, fill, theme.radius);
  ctx.stroke_rounded_rect(bounds, edge, focused || error ? 1.4f : 1.0f, theme.radius);
}

void TextEditBase::paint_error_text(RenderContext& ctx, const Theme& theme) {
  if (!error_shown || error_text.empty()) return;
  const float s = ctx.scale();
  // A strip just below the box: at a scale of 1.5 it starts 3 pixels under the edge and is 27
  // high.
  const Rect area{bounds.x + static_cast<int>(2.0f * s), bounds.y + bounds.h + static_cast<int>(2.0f * s), bounds.w,
                  static_cast<int>(18.0f * s)};
  painted_box_scope under_the_box(ctx, &area);  // the line lies outside the box on purpose
  ctx.draw_text(error_text, area, theme.danger, theme.font_size - 2.0f, theme.font_family, kAlignLeading, kAlignTop, false,
                false);
}

void TextEditBase::paint_caret(RenderContext& ctx, const Theme& theme, const Rect& content, float layout_font_size) {
  if (!focused) return;
  const float s = ctx.scale();
  // The content box is the fallback: if caret_rect fails, the caret is drawn at its left edge over
  // its full height.
  int x = content.x, y = content.y, h = content.h;
  caret_rect(caret, &x, &y, &h);
  const int b = static_cast<int>(2.0f * s);
  // The half pixel puts a line one pixel wide on a single pixel column instead of blurring it over
  // two.
  const float line_x = static_cast<float>(x) + 0.5f;
  // The line is shortened at both ends but keeps at least one pixel: with b at 2 and h at 1 it
  // runs from y + 2 to y + 3.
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
  // Has to come before everything below: the selection, the text and the caret read the pieces,
  // the origin and the display text it sets.
  update_layout(layout_font_size, ctx, content, family);
  if (focused && has_selection()) {
    int start = 0, end = 0;
    selection_range(&start, &end);
    draw_selection(ctx, theme, start, end);
  }
  // The placeholder shows only for an empty text, with or without the focus. When it is not
  // allowed or is empty itself, the line is drawn even if it holds nothing.
  if (!placeholder_allowed || !display_text.empty() || placeholder.empty()) {
    // Null here when update_layout got no text format.
    if (pieces_) {
      pieces_->draw(ctx, text_origin_x, text_origin_y, foreground != 0 ? foreground : theme.text_primary, content);
    }
  } else {
    ctx.draw_text(placeholder, content, theme.text_disabled, layout_font_size, family, kAlignLeading, kAlignCentre,
                  false, false);
  }
  paint_caret(ctx, theme, content, layout_font_size);
}

void TextEditBase::paint(RenderContext& ctx, const Theme& theme) {
  clamp_caret_and_anchor();
  // The order is back to front. The error text comes last and outside paint_single_line, whose
  // clip to the content box would cut it off.
  paint_box(ctx, theme, true);
  paint_single_line(ctx, theme, padded_content(ctx.scale()), true);
  paint_error_text(ctx, theme);
}

}  // namespace mui
