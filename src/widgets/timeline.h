#pragma once
// A vertical timeline: a dot per item on a connecting rail, a bold title and,
// when there is one, a description beneath it. It takes no input.
#include "src/widgets/text_pair_list.h"

namespace mui {

class Timeline : public TextPairList {
 public:
  using TextPairList::TextPairList;
  ~Timeline() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // 58 logical pixels per item and 8 more.
  int32_t content_height() const override;
};

}  // namespace mui
