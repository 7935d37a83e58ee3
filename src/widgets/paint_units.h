#pragma once
// Length conversions shared by the widgets' painting. A widget computes its
// geometry in physical pixels (logical lengths times the DPI scale, truncated);
// the render context takes radii and stroke widths in logical pixels and
// scales them itself, so a physical radius is handed over divided by the scale.
#include <cstdint>

#include "src/core/render/render_context.h"

namespace mui {

// The logical length k in physical pixels at scale s, truncated.
inline int32_t scaled(float k, float s) { return static_cast<int32_t>(k * s); }

// A physical length as the logical one the context scales back to it.
inline float logical_of(const RenderContext& ctx, float physical) {
  return ctx.scale() > 0.0f ? physical / ctx.scale() : physical;
}

}  // namespace mui
