#pragma once
// A bold one-line title in six levels of size.
#include <string>

#include "src/core/element/element.h"

namespace mui {

inline constexpr int32_t kHeadingLevelFirst = 1;
inline constexpr int32_t kHeadingLevelLast = 6;

class Heading final : public Element {
 public:
  Heading(std::wstring label, int32_t level);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;

  // Font size of a level 1..6 in logical pixels (28, 22, 18, 16, 14, 13).
  static float level_size(int32_t level);

  int32_t level = kHeadingLevelFirst;
};

}  // namespace mui
