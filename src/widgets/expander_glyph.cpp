#include "src/widgets/expander_glyph.h"

#include <algorithm>

#include "src/core/render/render_context.h"

namespace mui {

void draw_expander_glyph(RenderContext& ctx, const Rect& box, float font_size, uint32_t argb,
                         const std::wstring& font_family, bool expanded) {
  ctx.draw_text(expanded ? L"\u25BC" : L"\u25B6", box, argb, std::max(font_size - 1.0f, 8.0f), font_family,
                kAlignCentre, kAlignCentre, false, false);
}

}  // namespace mui
