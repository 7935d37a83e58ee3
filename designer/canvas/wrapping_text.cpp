/*
 * Lets a text's height follow its width over two passes: measure wraps at the width of the last
 * layout, and layout asks for another pass when the width has changed since. The passes settle
 * once the width stays the same. Bounds and the wrapping box are in physical pixels, while the
 * measured and requested sizes are logical.
 */
#include "designer/canvas/wrapping_text.h"

#include <algorithm>
#include <cmath>

#include "src/core/element/text_measurer.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/widgets/widget_drawing.h"

namespace kiv::designer {
namespace {

float usableScale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

int scaledPadding(int logical, float scale) { return static_cast<int>(std::lround(static_cast<float>(logical) * scale)); }

}  // namespace

WrappingText::WrappingText() {
  accepts_children = false;
  wrap = true;
}

std::wstring_view WrappingText::type_name() const { return L"WrappingText"; }

void WrappingText::measure(mui::ITextMeasurer& measurer, const mui::Theme& theme, float scale) {
  if (text.empty()) {
    Element::measure(measurer, theme, scale);
    return;
  }
  const float s = usableScale(scale);
  measuredAt_ = bounds.w;
  // Horizontal padding is scaled because it is taken off the physical width; vertical padding
  // stays logical because it is added to the logical height.
  const int horizontal = scaledPadding(padding[mui::EdgeLeft] + padding[mui::EdgeRight], s);
  const int vertical = padding[mui::EdgeTop] + padding[mui::EdgeBottom];
  // Before its first layout the width is not known: one line until then.
  const float box = bounds.w > 0 ? static_cast<float>(std::max(bounds.w - horizontal, 1)) : 1000000.0f;
  const float size = font_size > 0.0f ? font_size : theme.font_size;
  const std::wstring& family = font_family.empty() ? theme.font_family : font_family;
  Measured& m = measured_;
  if (m.text != text || m.family != family || m.size != size || m.box != box || m.scale != s) {
    // The text is not empty here, so a cleared key cannot match, and a failed measurement is
    // repeated next time.
    m.text.clear();  // stays unmatched if copying the keys throws
    measurer.measure_text(text, size, family, box, &m.width, &m.height);
    m.family = family;
    m.size = size;
    m.box = box;
    m.scale = s;
    m.text = text;
  }
  const float w = m.width, h = m.height;
  // At scale 1.5 with 16 of side padding, horizontal is 24; a measured width of 290 gives
  // ceil(193.3) + 16 = 210. Rounding up keeps the text from being given less room than it needs.
  measured_w = static_cast<int32_t>(std::ceil(w / s)) + static_cast<int32_t>(std::lround(horizontal / s));
  // One logical pixel more keeps the last line's antialiased descenders inside.
  measured_h = static_cast<int32_t>(std::ceil(h / s)) + vertical + 1;
  requested.h = measured_h;
}

void WrappingText::layout(float scale) {
  Element::layout(scale);
  // An empty text is left out because measure does not update measuredAt_ for it, so the widths
  // could go on differing and ask for repaints without end.
  if (!text.empty() && bounds.w != measuredAt_ && window != nullptr) window->request_repaint();
}

void WrappingText::paint(mui::RenderContext& ctx, const mui::Theme& theme) {
  const float s = ctx.scale();
  // The disabled colour wins over a colour set on the element, and a foreground of 0 means none
  // was set.
  const uint32_t colour = !enabled ? theme.text_disabled : foreground != 0 ? foreground : theme.text_primary;
  const float size = font_size > 0.0f ? font_size : theme.font_size;
  const std::wstring& family = font_family.empty() ? theme.font_family : font_family;
  const int left = scaledPadding(padding[mui::EdgeLeft], s);
  const int top = scaledPadding(padding[mui::EdgeTop], s);
  const int right = scaledPadding(padding[mui::EdgeRight], s);
  const int bottom = scaledPadding(padding[mui::EdgeBottom], s);
  const mui::Rect box{bounds.x + left, bounds.y + top, bounds.w - left - right, bounds.h - top - bottom};
  mui::draw_cached_text(ctx, *this, text, box, colour, size, family, mui::kAlignLeading, mui::kAlignLeading, false,
                        true);
}

int addWrappingText(mui::Window& window, int parentId) {
  mui::Element* parent = window.element_by_id(parentId);
  if (parent == nullptr) return 0;
  return window.register_element(parent->add_child<WrappingText>());
}

}  // namespace kiv::designer
