#pragma once
// A colour field: a swatch of the current colour and its "#RRGGBB" text, and
// a popup offering a palette of 1 to 64 colours in rows of eight. Clicking a
// swatch takes its colour, closes the popup and reports the colour (ARGB)
// through the value callback.
#include <cstdint>
#include <vector>

#include "src/widgets/picker_field.h"

namespace mui {

inline constexpr int kMaxPaletteColors = 64;

// The built-in palette: 40 colours, five rows of eight.
const std::vector<uint32_t>& builtin_palette();

class ColorPicker : public PickerField {
 public:
  explicit ColorPicker(uint32_t color);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  Rect popup_area() const override;
  void clear_hover() override { hovered = -1; }
  bool has_hover() const override { return hovered != -1; }

  // Stores the colour (alpha included), rewrites the text, repaints. No callback.
  void set_color(uint32_t argb);

  uint32_t color = 0;
  std::vector<uint32_t> palette;
  int hovered = -1;  // palette index under the pointer

 private:
  Rect cell(const Rect& popup, int index) const;
  int cell_at(const Rect& popup, int x, int y) const;
};

}  // namespace mui
