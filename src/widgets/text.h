#pragma once
// A label for plain or wrapped text, with the element's optional background,
// hover and selection fills.
#include <string>

#include "src/core/element/element.h"

namespace mui {

class Text final : public Element {
 public:
  explicit Text(std::wstring label);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
};

}  // namespace mui
