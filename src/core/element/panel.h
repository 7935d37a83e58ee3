#pragma once

#include "src/core/element/element.h"

namespace mui {

// The plain container scripts create: lays its children out freely unless its
// layout fields say otherwise, with an optional elevated fill and border.
class Panel : public Element {
 public:
  std::wstring_view type_name() const override;
  // Fill in the element's background, else elevated_bg when elevated; a
  // 1-pixel border when bordered. Replaces the element's background painting.
  void paint(RenderContext& ctx, const Theme& theme) override;

  bool elevated = false;
  bool bordered = false;
};

}  // namespace mui
