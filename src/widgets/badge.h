#pragma once
// A small red pill with a short white text (a count, say) or, in dot form, a
// small red dot. It takes no input. A size left to the badge at creation
// follows its form.
#include <string>

#include "src/core/element/element.h"

namespace mui {

class Badge final : public Element {
 public:
  Badge(std::wstring value_text, bool dot, bool auto_width, bool auto_height);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;

  // Default sizes (logical): a dot is 14 x 14, a text pill 28 x 20.
  static int32_t default_width(bool dot) { return dot ? 14 : 28; }
  static int32_t default_height(bool dot) { return dot ? 14 : 20; }

  // Switches the form; an automatic size follows it.
  void set_dot(bool on);

  std::wstring value;
  bool dot = false;
  bool auto_width = false;
  bool auto_height = false;
};

}  // namespace mui
