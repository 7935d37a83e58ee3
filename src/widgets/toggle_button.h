#pragma once
// A push button with a checked state that flips on every click; it reports
// each toggle through the value callback only, never as a click.
#include <string>

#include "src/widgets/binary_toggle.h"

namespace mui {

class ToggleButton final : public BinaryToggleBase {
 public:
  ToggleButton(std::wstring label, bool checked);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
};

}  // namespace mui
