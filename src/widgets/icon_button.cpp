/*
 * Turns an icon name into the label of a text-variant Button and stores the tooltip beside it.
 */
#include "src/widgets/icon_button.h"

#include "src/core/icons/icon_glyphs.h"

namespace mui {

IconButton::IconButton(std::wstring_view icon_name, std::wstring tooltip_text) : Button(icon_glyph(icon_name), kButtonText) {
  tooltip = std::move(tooltip_text);
}

std::wstring_view IconButton::type_name() const { return L"IconButton"; }

}  // namespace mui
