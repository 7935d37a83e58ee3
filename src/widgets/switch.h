#pragma once
// A pill-shaped track with a round knob and a label: on or off.
#include <string>

#include "src/widgets/binary_toggle.h"

namespace mui {

class Switch final : public BinaryToggleBase {
 public:
  Switch(std::wstring label, bool checked);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
};

}  // namespace mui
