#pragma once
// A bordered panel with a bold title line and a body text that also holds
// child elements; with children, the body is not drawn.
#include <string>

#include "src/core/element/element.h"

namespace mui {

// Top padding that leaves room for the title line, and the plain one.
inline constexpr int32_t kCardTitledTopPadding = 48;
inline constexpr int32_t kCardPadding = 16;

class Card final : public Element {
 public:
  Card(std::wstring title_text, std::wstring body_text);

  std::wstring_view type_name() const override;
  // Children start below the title: a titled card's top padding is at least 48.
  void layout(float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;

  // Stores the title; raises the top padding to 48 for a title, and brings a
  // padding of exactly 48 back to 16 when the title goes (a padding the script
  // set to another value stays).
  void set_title(std::wstring new_title);

  std::wstring title;
  std::wstring body;
};

}  // namespace mui
