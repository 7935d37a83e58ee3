#pragma once
// A column or a row of radio buttons, one of which is chosen.
#include <string>
#include <vector>

#include "src/core/element/item_list.h"
#include "src/widgets/single_select.h"

namespace mui {

// Height of one option of a vertical group, and of a horizontal group, in
// logical pixels.
inline constexpr int kRadioRowHeight = 32;

class RadioGroup final : public SingleSelectBase {
 public:
  RadioGroup(std::vector<std::wstring> options, bool horizontal_options);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  int index_at(int x, int y) override;

  // The height the group asks for while it sizes itself: one row when
  // horizontal, else one row per option (at least one).
  int auto_height_value() const;
  // Arranges the options in a row or a column; the geometry is measured again.
  void set_horizontal(bool on);

  bool horizontal = false;
  bool auto_height = false;
  std::vector<int> right_edges;  // horizontal: right end of each option's text, physical x
  TextWidthCache text_widths;    // horizontal: measured width of each option's text

 protected:
  bool forget_item_geometry() override;
};

}  // namespace mui
