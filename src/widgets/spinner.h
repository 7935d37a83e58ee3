#pragma once
// A ring of eight dots turning once a second, with an optional caption below
// it (the element's text). It animates for as long as it is painted.
#include <string>

#include "src/core/element/element.h"

namespace mui {

class Spinner final : public Element {
 public:
  explicit Spinner(std::wstring caption);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
};

}  // namespace mui
