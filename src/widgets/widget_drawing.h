#pragma once
// Drawing steps that several widgets share: lengths scaled to whole physical
// pixels, a label drawn through the element's cached text layout, the ring of
// eight turning dots of the spinner and the loading button, and the rule that
// keeps an animated element's frames coming.
#include <cstdint>
#include <string>

#include "src/core/element/rect.h"

namespace mui {

class Element;
class RenderContext;

// A logical length at scale s, truncated to whole physical pixels.
inline int scaled(float logical, float s) { return static_cast<int>(logical * s); }

// Draws `text` in `rect` through the element's text layout cache (made on
// first use); an empty text draws nothing.
void draw_cached_text(RenderContext& ctx, Element& element, const std::wstring& text, const Rect& rect, uint32_t argb,
                      float font_size, const std::wstring& family, int align_h, int align_v, bool bold, bool wrap);

// Eight dots on a circle of `ring_radius` physical pixels around (cx, cy),
// turning once a second clockwise: dot i at angle i x 45 degrees + the phase,
// in `argb` with its alpha replaced by (i x 0.82 / 7 + 0.18) x 255, so the
// brightest dot leads. `dot_radius` is logical.
void draw_turning_dots(RenderContext& ctx, int cx, int cy, float ring_radius, float dot_radius, uint32_t argb);

// Asks the element's window for the next animation frames over its laid-out
// rectangle, keyed by the element and its lifetime serial. Called from the
// paint of every frame that animates; an element that stops painting drops
// out of the animation by itself.
void keep_element_animating(Element& element);

}  // namespace mui
