/*
 * Paints a panel with an optional title and body, and keeps the top padding in step with the title
 * so that children do not cover it. The constructor and set_title adjust the padding when the
 * title changes, and layout enforces the minimum again before the base class runs.
 */
#include "src/widgets/card.h"

#include <algorithm>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {

Card::Card(std::wstring title_text, std::wstring body_text) : title(std::move(title_text)), body(std::move(body_text)) {
  // Tests the member, because title_text has already been moved from.
  padding = {kCardPadding, title.empty() ? kCardPadding : kCardTitledTopPadding, kCardPadding, kCardPadding};
}

std::wstring_view Card::type_name() const { return L"Card"; }

void Card::layout(float scale) {
  if (!title.empty() && padding[EdgeTop] < kCardTitledTopPadding) padding[EdgeTop] = kCardTitledTopPadding;
  Element::layout(scale);
}

void Card::set_title(std::wstring new_title) {
  // Must be worked out before the title is replaced, since it depends on the old one.
  const bool had_title_padding = !title.empty() && padding[EdgeTop] == kCardTitledTopPadding;
  title = std::move(new_title);
  if (!title.empty()) {
    padding[EdgeTop] = std::max(padding[EdgeTop], kCardTitledTopPadding);
  } else if (had_title_padding) {
    padding[EdgeTop] = kCardPadding;
  }
}

void Card::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  ctx.fill_rounded_rect(bounds, theme.panel_bg, theme.radius);
  ctx.stroke_rounded_rect(bounds, theme.border, 1.0f, theme.radius);

  const int p = scaled(16.0f, s);
  const int line = scaled(24.0f, s);
  const int inner_w = std::max(0, bounds.w - 2 * p);
  if (!title.empty()) {
    ctx.draw_text(title, Rect{bounds.x + p, bounds.y + p, inner_w, line}, theme.text_primary, 16.0f,
                  theme.font_family, kAlignLeading, kAlignCentre, true, false);
  }
  if (body.empty() || !children.empty()) return;
  int top = bounds.y + p;
  // With a title the body starts 16 + 24 + 8 = 48 logical units down, the same distance as the
  // titled padding.
  if (!title.empty()) top += scaled(8.0f, s) + line;
  const Rect box{bounds.x + p, top, inner_w, std::max(0, bounds.y + bounds.h - top - p)};
  ctx.push_clip(box);
  pop_clip_scope clip(ctx);
  ctx.draw_text(body, box, theme.text_secondary, theme.font_size, theme.font_family, kAlignLeading, kAlignTop, false,
                false);
}

}  // namespace mui
