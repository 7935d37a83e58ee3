#pragma once
// A wrapped text whose height follows the width its parent lays it out at:
// every line shows, however narrow the column it stands in, and the elements
// below it move down. Its texts, colours and visibility are set through the
// element exports, as a label's are.
#include <cstdint>
#include <string>

#include "src/core/element/element.h"

namespace mui {
class Window;
}

namespace kiv::designer {

class WrappingText : public mui::Element {
 public:
  WrappingText();

  std::wstring_view type_name() const override;
  // Measures the text wrapped at the width of the last layout and asks for
  // that height.
  void measure(mui::ITextMeasurer& measurer, const mui::Theme& theme, float scale) override;
  // A width other than the one the text was measured at (a first layout, a
  // narrower or wider column) asks the window for another layout, which
  // measures it again at that width before the next frame is drawn.
  void layout(float scale) override;
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override;

 private:
  // The physical width the text was last measured at; -1 before any.
  int32_t measuredAt_ = -1;
  // The last measurement and what it was of: a layout that changes nothing
  // here (most do) measures nothing again.
  struct Measured {
    std::wstring text;
    std::wstring family;
    float size = 0.0f;
    float box = 0.0f;
    float scale = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  } measured_;
};

// A WrappingText made the last child of the window's element with the id and
// registered with the window: its id, 0 when there is no such element.
int addWrappingText(mui::Window& window, int parentId);

}  // namespace kiv::designer
