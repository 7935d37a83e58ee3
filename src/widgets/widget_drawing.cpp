/*
 * Draws what several widgets have in common and keeps animated ones repainting. No animation state
 * is stored: the dots take their position from ui_time_ms at each paint, so a widget that paints
 * them must also call keep_element_animating, or the ring stands still until something else
 * repaints it.
 */
#include "src/widgets/widget_drawing.h"

#include <windows.h>

#include <cmath>
#include <memory>

#include "src/core/base/ui_clock.h"
#include "src/core/element/element.h"
#include "src/core/render/render_context.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"

namespace mui {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

void draw_cached_text(RenderContext& ctx, Element& element, const std::wstring& text, const Rect& rect, uint32_t argb,
                      float font_size, const std::wstring& family, int align_h, int align_v, bool bold, bool wrap) {
  if (text.empty()) return;
  if (!element.text_layout_cache) element.text_layout_cache = std::make_unique<TextLayoutCache>();
  IDWriteTextLayout* layout =
      ctx.text_layout(*element.text_layout_cache, text, rect, font_size, family, align_h, align_v, bold, wrap);
  if (layout != nullptr) ctx.draw_text_layout(layout, static_cast<float>(rect.x), static_cast<float>(rect.y), argb);
}

void draw_turning_dots(RenderContext& ctx, int cx, int cy, float ring_radius, float dot_radius, uint32_t argb) {
  // The time within the current second becomes the turn: 250 ms gives 0.25, a quarter circle.
  const double phase = static_cast<double>(ui_time_ms() % 1000) / 1000.0 * kTwoPi;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * kTwoPi / 8.0 + phase;
    // Dot 0 gets 0.18 x 255, cut to 45; the mask below drops the caller's alpha.
    const auto alpha = static_cast<uint32_t>((i / 7.0 * 0.82 + 0.18) * 255.0);
    const int x = cx + static_cast<int>(std::cos(angle) * ring_radius);
    const int y = cy + static_cast<int>(std::sin(angle) * ring_radius);
    ctx.fill_circle(static_cast<float>(x), static_cast<float>(y), dot_radius, (argb & 0x00FFFFFFu) | (alpha << 24));
  }
}

void keep_element_animating(Element& element) {
  if (element.window == nullptr) return;
  const uint64_t serial = element.lifetime_serial();
  // keep_animating takes ints, so the 64-bit serial travels as its low and high halves.
  keep_animating(*element.window, &element, static_cast<int>(static_cast<uint32_t>(serial)),
                 static_cast<int>(static_cast<uint32_t>(serial >> 32)), element.bounds);
}

}  // namespace mui
