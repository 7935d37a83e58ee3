#include "designer/canvas/left_out_placeholder.h"

#include <algorithm>
#include <cmath>

#include "designer/canvas/preview_builder.h"
#include "designer/language/translation.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace kiv::designer {
namespace {

// The warning colour at a lower opacity (0-255).
uint32_t withAlpha(uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

constexpr uint32_t kTintAlpha = 0x1C;
constexpr uint32_t kHatchAlpha = 0x66;
constexpr uint32_t kNoteBackAlpha = 0xE6;
constexpr float kHatchStep = 9.0f;
constexpr float kNoteSize = 11.0f;
constexpr float kNotePad = 4.0f;

}  // namespace

std::wstring_view LeftOutPlaceholder::type_name() const { return L"LeftOutPlaceholder"; }

std::wstring LeftOutPlaceholder::note() const {
  return L"\u26A0 " + previewNodeWords(nodeType, nodeName, nodeUid) + L"\n" + trW(L"有库不接受的值，已略去");
}

void LeftOutPlaceholder::paint(mui::RenderContext& ctx, const mui::Theme& theme) {
  const mui::Rect box = bounds;
  if (box.w <= 0 || box.h <= 0) return;
  const float s = ctx.scale() > 0.0f ? ctx.scale() : 1.0f;
  ctx.fill_rounded_rect(box, withAlpha(theme.warning, kTintAlpha), 0.0f);

  // Diagonal hatching, clipped to the box: lines rising to the right, one
  // step apart along the box's top edge and beyond it by the box's height.
  ctx.push_clip(box);
  const float step = kHatchStep * s;
  const float left = static_cast<float>(box.x), top = static_cast<float>(box.y);
  const float bottom = top + static_cast<float>(box.h);
  const float span = static_cast<float>(box.w + box.h);
  for (float offset = step / 2.0f; offset < span; offset += step)
    ctx.draw_line(left + offset - static_cast<float>(box.h), bottom, left + offset, top,
                  withAlpha(theme.warning, kHatchAlpha), 1.0f);

  // The note on a backing of the panel colour, so that it reads over the hatching.
  const int pad = static_cast<int>(std::lround(kNotePad * s));
  const int textWidth = box.w - 2 * pad;
  if (textWidth > 0) {
    const std::wstring text = note();
    const float height = ctx.measure_wrapped_text(kNoteSize, static_cast<float>(textWidth), text, theme.font_family);
    const int noteHeight = std::min(box.h, static_cast<int>(std::ceil(height)) + 2 * pad);
    ctx.fill_rounded_rect(mui::Rect{box.x, box.y, box.w, noteHeight}, withAlpha(theme.panel_bg, kNoteBackAlpha), 0.0f);
    ctx.draw_text(text, mui::Rect{box.x + pad, box.y + pad, textWidth, std::max(0, noteHeight - 2 * pad)},
                  theme.text_primary, kNoteSize, theme.font_family, mui::kAlignLeading, mui::kAlignLeading, false, true);
  }
  ctx.pop_clip();
  ctx.stroke_rounded_rect(box, theme.warning, 1.5f, 0.0f);
}

}  // namespace kiv::designer
