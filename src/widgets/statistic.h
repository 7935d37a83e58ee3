#pragma once
// A caption above a large value with an optional unit after it.
#include <string>

#include "src/core/element/element.h"

namespace mui {

class Statistic final : public Element {
 public:
  Statistic(std::wstring title_text, std::wstring value_text, std::wstring suffix_text);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;

  // The value line: the value, then one space and the suffix when there is one.
  std::wstring value_line() const;

  std::wstring title;
  std::wstring value;
  std::wstring suffix;
};

}  // namespace mui
