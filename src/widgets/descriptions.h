#pragma once
// A card with an optional bold title and rows of label and value separated by
// thin lines. It takes no input.
#include <string>

#include "src/widgets/text_pair_list.h"

namespace mui {

class Descriptions : public TextPairList {
 public:
  Descriptions(std::wstring card_title, TextPairs items, bool automatic_height)
      : TextPairList(std::move(items), automatic_height), title(std::move(card_title)) {}
  ~Descriptions() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // 38 logical pixels per row and 50 more, 34 of them for the title.
  int32_t content_height() const override;

  std::wstring title;  // empty: no title
};

}  // namespace mui
