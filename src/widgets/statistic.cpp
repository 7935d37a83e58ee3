/*
 * Draws a title in a band at the top of the element and the value with its suffix in the space
 * below, composing the value line afresh from the public strings at each paint.
 */
#include "src/widgets/statistic.h"

#include <algorithm>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {
namespace {

// Fixed sizes: they do not follow the theme's font size.
constexpr float kTitleSize = 13.0f;
constexpr float kValueSize = 22.0f;

}  // namespace

Statistic::Statistic(std::wstring title_text, std::wstring value_text, std::wstring suffix_text)
    : title(std::move(title_text)), value(std::move(value_text)), suffix(std::move(suffix_text)) {
  accepts_children = false;
}

std::wstring_view Statistic::type_name() const { return L"Statistic"; }

std::wstring Statistic::value_line() const { return suffix.empty() ? value : value + L" " + suffix; }

void Statistic::paint(RenderContext& ctx, const Theme& theme) {
  const Rect& r = bounds;
  // The title takes its band first and the value gets the rest: at scale 1 a height of 60 splits
  // into 22 and 38, a height of 15 into 15 and 0.
  const int band = std::min(scaled(22.0f, ctx.scale()), r.h);
  ctx.draw_text(title, Rect{r.x, r.y, r.w, band}, theme.text_secondary, kTitleSize, theme.font_family, kAlignLeading,
                kAlignCentre, false, false);
  ctx.draw_text(value_line(), Rect{r.x, r.y + band, r.w, std::max(0, r.h - band)}, theme.text_primary, kValueSize,
                theme.font_family, kAlignLeading, kAlignCentre, true, false);
}

}  // namespace mui
