#pragma once
// A button that shows one icon glyph (in the text variant) and carries a
// tooltip. Its label is the glyph string the icon lookup gives for a name.
#include <string>

#include "src/widgets/button.h"

namespace mui {

class IconButton final : public Button {
 public:
  // The label becomes the glyph string of the icon lookup for `icon_name`.
  IconButton(std::wstring_view icon_name, std::wstring tooltip_text);

  std::wstring_view type_name() const override;
};

}  // namespace mui
