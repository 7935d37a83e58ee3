/*
 * Looks up a glyph string by name and draws it centred, at size 18 unless the element sets its
 * own.
 */
#include "src/widgets/icon.h"

#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace mui {
namespace {

constexpr float kIconSize = 18.0f;

}  // namespace

Icon::Icon(std::wstring_view name) {
  text = icon_glyph(name);
  accepts_children = false;
}

std::wstring_view Icon::type_name() const { return L"Icon"; }

void Icon::paint(RenderContext& ctx, const Theme& theme) {
  static const std::wstring icon_family(kIconFontFamily);
  const uint32_t colour = foreground != 0 ? foreground : theme.text_primary;
  const float size = font_size > 0.0f ? font_size : kIconSize;
  // U+E000 to U+F8FF is Unicode's private use area; text that starts elsewhere is drawn in the
  // theme font.
  const bool glyph = !text.empty() && text[0] >= 0xE000 && text[0] <= 0xF8FF;
  ctx.draw_text(text, bounds, colour, size, glyph ? icon_family : theme.font_family, kAlignCentre, kAlignCentre, false,
                false);
}

}  // namespace mui
