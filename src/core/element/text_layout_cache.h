#pragma once

#include <string>

struct IDWriteTextLayout;

namespace mui {

// The cached text layout of an element's label, with the inputs it was built
// from. The render context fills it and rebuilds the layout when any input
// changes; the element owns it. The layout object is released through
// `release_layout`, which the code that created it sets, so that the element
// needs no knowledge of the text engine.
struct TextLayoutCache {
  IDWriteTextLayout* layout = nullptr;
  void (*release_layout)(IDWriteTextLayout*) = nullptr;
  std::wstring text;
  std::wstring font_family;
  float font_size = 0.0f;
  float scale = 0.0f;
  bool bold = false;
  bool wrap = false;
  int box_w = -1;
  int box_h = -1;
  int align_h = -1;
  int align_v = -1;

  TextLayoutCache() = default;
  TextLayoutCache(const TextLayoutCache&) = delete;
  TextLayoutCache& operator=(const TextLayoutCache&) = delete;
  ~TextLayoutCache() { reset_layout(); }

  // Releases the layout object (the keys stay).
  void reset_layout() {
    if (layout && release_layout) release_layout(layout);
    layout = nullptr;
  }
};

}  // namespace mui
