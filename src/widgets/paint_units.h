#pragma once
// Length conversions shared by the widgets' painting. A widget computes its
// geometry in physical pixels (logical lengths times the DPI scale, truncated:
// `scaled`); the render context takes radii and stroke widths in logical
// pixels and scales them itself, so a physical radius is handed over divided
// by the scale.
#include "src/core/render/render_context.h"
#include "src/widgets/overlay_support.h"

namespace mui {

// A physical length as the logical one the context scales back to it.
inline float logical_of(const RenderContext& ctx, float physical) {
  return ctx.scale() > 0.0f ? physical / ctx.scale() : physical;
}

}  // namespace mui
