/*
 * Draws a card of label and value rows and reports the height it needs. The pairs come from the
 * TextPairList base and the title from this class; an empty title takes its strip out of both the
 * height and the drawing. content_height and paint use the same logical sizes, so a change to a
 * row or title size must be made in both.
 */
#include "src/widgets/descriptions.h"

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/paint_units.h"
#include "src/widgets/text_pair_list.h"

namespace mui {

Descriptions::~Descriptions() {
  title.clear();
  pairs.clear();
}

std::wstring_view Descriptions::type_name() const { return L"Descriptions"; }

int32_t Descriptions::content_height() const {
  // The 50 is 6 above, 34 for the title and 10 left below the last row. Three rows need 3 * 38 +
  // 50 = 164, or 130 without a title.
  return static_cast<int32_t>(pairs.count()) * 38 + 50 - (title.empty() ? 34 : 0);
}

void Descriptions::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const float F = theme.font_size;
  const Rect& r = bounds;
  ctx.fill_rounded_rect(r, theme.panel_bg, theme.radius);
  ctx.stroke_rounded_rect(r, theme.border, 1.0f, theme.radius);
  const int32_t pad = scaled(14.0f, s);
  const int32_t top0 = r.y + scaled(6.0f, s);
  const int32_t title_h = scaled(34.0f, s);
  const float left = static_cast<float>(r.x + pad);
  const float right = static_cast<float>(r.x + r.w - pad);
  int32_t rows_top = top0;
  if (!title.empty()) {
    ctx.draw_text(title, Rect{r.x + pad, top0, r.w - 2 * pad, title_h}, theme.text_primary, F + 2.0f, theme.font_family,
                  kAlignLeading, kAlignCentre, true, false);
    const float line_y = static_cast<float>(top0 + title_h);
    ctx.draw_line(left, line_y, right, line_y, theme.divider, 1.0f);
    rows_top = top0 + title_h;
  }
  const int32_t row_h = scaled(38.0f, s);
  const int32_t label_w = scaled(96.0f, s);
  const std::size_t n = pairs.count();
  const VisibleRows view = visible_rows(ctx, *this);
  for (std::size_t i = 0; i < n; ++i) {
    // Worked out in 64 bits, since a long list times the row height can pass the int32_t range;
    // the value is narrowed only after the view checks.
    const int64_t row_y = int64_t{rows_top} + static_cast<int64_t>(i) * row_h;
    if (row_y + row_h < view.top) continue;
    if (row_y > view.bottom) break;  // the rest cannot show
    const auto y = static_cast<int32_t>(row_y);
    if (i > 0) ctx.draw_line(left, static_cast<float>(y), right, static_cast<float>(y), theme.divider, 0.8f);
    ctx.draw_text(pairs.first()[i], Rect{r.x + pad, y, label_w, row_h}, theme.text_secondary, F, theme.font_family,
                  kAlignLeading, kAlignCentre, false, false);
    ctx.draw_text(pairs.second()[i], Rect{r.x + pad + label_w, y, r.w - 2 * pad - label_w, row_h}, theme.text_primary,
                  F, theme.font_family, kAlignLeading, kAlignCentre, false, false);
  }
}

}  // namespace mui
