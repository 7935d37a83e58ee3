#pragma once
// A horizontal or vertical separator line.
#include <cstdint>

#include "src/core/element/element.h"

namespace mui {

inline constexpr int32_t kDividerMaxLength = 1000000;

class Divider final : public Element {
 public:
  explicit Divider(bool vertical);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;

  bool vertical = false;
  int32_t thickness = 0;  // logical; 0 = the element's full height (or width)
  int32_t inset = 0;      // logical pixels left free at both ends
};

}  // namespace mui
