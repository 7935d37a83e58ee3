#pragma once

#include <string>

namespace mui {

// Text measurement used by layout. The window's render context implements it
// over the platform text engine; tests substitute their own.
class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;

  // Sets *width and *height to the size of `text` in physical pixels at
  // `font_size` (logical points, scaled by the implementation). Text wider
  // than `max_width` wraps: the width is then max_width and the height that of
  // the wrapped text. Both outputs are 0 for an empty text.
  virtual void measure_text(const std::wstring& text, float font_size, const std::wstring& font_family,
                            float max_width, float* width, float* height) = 0;
};

}  // namespace mui
