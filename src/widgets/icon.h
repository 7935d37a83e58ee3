#pragma once
// One glyph of the icon font, named by a short word ("home", "search").
#include <string>

#include "src/core/element/element.h"

namespace mui {

class Icon final : public Element {
 public:
  // The text becomes the glyph string of the icon lookup for `name`.
  explicit Icon(std::wstring_view name);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
};

}  // namespace mui
