// Colour picker exports: creation with a colour, the colour, the palette
// (replaced whole, or the built-in one again), opening and closing the popup.
#include <cstdint>
#include <vector>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/overlay_exports.h"
#include "src/api/picker_exports.h"
#include "src/widgets/color_picker.h"

namespace {

using mui::ColorPicker;
using mui::LastErrorCode;

// Creates a colour picker and gives access to its colour, palette and popup. Both ways of changing
// the palette end in replace_palette, which also resets the hovered index, as an index from a
// longer list could lie past the end of a shorter one. Opening goes through open_picker, while
// closing and the open test use the OverlayExports template.
void replace_palette(ColorPicker& picker, std::vector<uint32_t> palette) {
  picker.palette = std::move(palette);
  picker.hovered = -1;
  picker.invalidate();
}

}  // namespace

KIV_EXPORT(int, 0, _UI_ColorPicker, (HWND window, int parent_id, uint32_t color, int x, int y, int w, int h),
           (window, parent_id, color, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  return mui::add_widget<ColorPicker>(*target, parent_id, x, y, w, h, color);
}

KIV_EXPORT(int, 0, _UI_ColorPickerSetColor, (HWND window, int id, uint32_t color), (window, id, color)) {
  ColorPicker* picker = mui::find_element_as<ColorPicker>(window, id);
  if (picker == nullptr) return 0;
  picker->set_color(color);
  return 1;
}

KIV_EXPORT(uint32_t, 0, _UI_ColorPickerGetColor, (HWND window, int id), (window, id)) {
  ColorPicker* picker = mui::find_element_as<ColorPicker>(window, id);
  // 0 is returned when no picker is found, and it can also be a stored colour, so the result alone
  // does not tell the two apart.
  return picker != nullptr ? picker->color : 0;
}

KIV_EXPORT(int, 0, _UI_ColorPickerSetPalette, (HWND window, int id, const uint32_t* colors, int count),
           (window, id, colors, count)) {
  ColorPicker* picker = mui::find_element_as<ColorPicker>(window, id);
  if (picker == nullptr) return 0;
  // The pointer and count are checked before anything is read. A list that is too long is refused
  // as a whole, not cut; exactly kMaxPaletteColors entries are accepted.
  if (colors == nullptr || count <= 0 || count > mui::kMaxPaletteColors) {
    return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  }
  // Copies the entries, so the caller's array is not needed after the call; it must hold at least
  // count values.
  replace_palette(*picker, std::vector<uint32_t>(colors, colors + count));
  return 1;
}

KIV_EXPORT(int, 0, _UI_ColorPickerResetPalette, (HWND window, int id), (window, id)) {
  ColorPicker* picker = mui::find_element_as<ColorPicker>(window, id);
  if (picker == nullptr) return 0;
  replace_palette(*picker, mui::builtin_palette());
  return 1;
}

KIV_EXPORT(int, -1, _UI_ColorPickerGetPaletteCount, (HWND window, int id), (window, id)) {
  ColorPicker* picker = mui::find_element_as<ColorPicker>(window, id);
  // -1 means no picker was found, as opposed to the size of a palette.
  return picker != nullptr ? static_cast<int>(picker->palette.size()) : -1;
}

KIV_EXPORT(uint32_t, 0, _UI_ColorPickerGetPaletteColor, (HWND window, int id, int index), (window, id, index)) {
  ColorPicker* picker = mui::find_element_as<ColorPicker>(window, id);
  if (picker == nullptr) return 0;
  // The size is cast to int so that the comparison stays signed; with 8 colours, 0 to 7 pass.
  if (index < 0 || index >= static_cast<int>(picker->palette.size())) {
    return mui::fail_with<uint32_t>(LastErrorCode::OutOfRange, 0);
  }
  return picker->palette[static_cast<size_t>(index)];
}

KIV_EXPORT(int, 0, _UI_ColorPickerOpen, (HWND window, int id), (window, id)) {
  return mui::open_picker<ColorPicker>(window, id);
}

KIV_EXPORT(int, 0, _UI_ColorPickerClose, (HWND window, int id), (window, id)) {
  return kiv::api::OverlayExports<ColorPicker>::close(window, id);
}

KIV_EXPORT(int, 0, _UI_ColorPickerGetOpen, (HWND window, int id), (window, id)) {
  return kiv::api::OverlayExports<ColorPicker>::is_open(window, id);
}
