/*
 * Draws the pairs as rows of a fixed height, the first text as title and the second as
 * description, and derives the automatic height from the same row height. Rows outside the visible
 * span are skipped.
 */
#include "src/widgets/timeline.h"

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/paint_units.h"
#include "src/widgets/text_pair_list.h"

namespace mui {

Timeline::~Timeline() { pairs.clear(); }

std::wstring_view Timeline::type_name() const { return L"Timeline"; }

int32_t Timeline::content_height() const { return static_cast<int32_t>(pairs.count()) * 58 + 8; }

void Timeline::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const float F = theme.font_size;
  const Rect& r = bounds;
  const int32_t row_h = scaled(58.0f, s);
  const int32_t rail_w = scaled(26.0f, s);
  const float cx = static_cast<float>(r.x + rail_w / 2);
  const int32_t text_x = r.x + rail_w + scaled(6.0f, s);
  const int32_t text_w = r.w - scaled(6.0f, s) - rail_w;
  const std::size_t n = pairs.count();
  const VisibleRows view = visible_rows(ctx, *this);
  for (std::size_t i = 0; i < n; ++i) {
    // Computed in 64 bits so that a far row cannot overflow before it is compared with the span.
    // When nothing shows, the span's top is INT64_MAX and every row is skipped.
    const int64_t row_top = int64_t{r.y} + static_cast<int64_t>(i) * row_h;
    if (row_top + row_h < view.top) continue;
    if (row_top > view.bottom) break;  // the rest cannot show
    const auto top = static_cast<int32_t>(row_top);
    const float cy = static_cast<float>(top + scaled(12.0f, s));
    // The rail runs from below this dot to the centre of the next one, which is painted later and
    // covers the line's end. The last item has no rail.
    if (i + 1 < n) ctx.draw_line(cx, cy + scaled(5.0f, s), cx, cy + row_h, theme.divider, 1.5f);
    ctx.fill_circle(cx, cy, 5.0f, theme.accent);
    ctx.draw_text(pairs.first()[i], Rect{text_x, top, text_w, scaled(24.0f, s)}, theme.text_primary, F,
                  theme.font_family, kAlignLeading, kAlignCentre, true, false);
    const std::wstring& description = pairs.second()[i];
    if (!description.empty()) {
      ctx.draw_text(description, Rect{text_x, top + scaled(22.0f, s), text_w, scaled(22.0f, s)}, theme.text_secondary,
                    F - 1.0f, theme.font_family, kAlignLeading, kAlignCentre, false, false);
    }
  }
}

}  // namespace mui
