#pragma once
// A bar of equal segments, one of which is chosen.
#include <string>
#include <vector>

#include "src/widgets/single_select.h"

namespace mui {

class Segmented final : public SingleSelectBase {
 public:
  explicit Segmented(std::vector<std::wstring> segments);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  int index_at(int x, int y) override;

  std::vector<int> segment_lefts;   // rebuilt by every paint
  std::vector<int> segment_widths;

 protected:
  bool forget_item_geometry() override;
};

}  // namespace mui
