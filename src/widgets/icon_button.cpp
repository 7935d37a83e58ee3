#include "src/widgets/icon_button.h"

namespace mui {

IconButton::IconButton(std::wstring glyph, std::wstring tooltip_text) : Button(std::move(glyph), kButtonText) {
  tooltip = std::move(tooltip_text);
}

std::wstring_view IconButton::type_name() const { return L"IconButton"; }

}  // namespace mui
