#include "src/widgets/expander_glyph.h"

#include <algorithm>

#include "src/core/render/render_context.h"

namespace mui {

void draw_expander_glyph(RenderContext& ctx, const Rect& rect, bool expanded, uint32_t argb, float size,
                         const std::wstring& family) {
  ctx.draw_text(expanded ? L"\u25BC" : L"\u25B6", rect, argb, std::max(size - 1.0f, 8.0f), family, kAlignCentre,
                kAlignCentre, false, false);
}

}  // namespace mui
