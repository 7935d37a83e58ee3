/*
 * Draws and drives a header band that folds a column of children away. Clicks and keys meet in
 * toggle_by_user, which goes through set_expanded and then reports, while code that calls
 * set_expanded directly reports nothing. The expanded flag steers the rest: set_expanded derives
 * the requested height from it, layout the children's visibility, paint the panel and the chevron,
 * and hit_test whether children can be reached. Hover, click and hit testing share in_header as
 * their one test for the band.
 */
#include "src/widgets/accordion.h"

#include <windows.h>

#include "src/core/element/tween.h"
#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/widgets/widget_drawing.h"

namespace mui {
namespace {

constexpr wchar_t kChevronDown[] = L"\xE70D";
constexpr wchar_t kChevronRight[] = L"\xE76C";

}  // namespace

Accordion::Accordion(std::wstring title_text, bool is_expanded, int32_t height)
    : title(std::move(title_text)), expanded(is_expanded), expanded_height(height) {
  layout_kind = LayoutColumn;
  gap = 8;
  // The first child starts 6 logical pixels below the header.
  padding = {12, kAccordionHeaderHeight + 6, 12, 12};
}

std::wstring_view Accordion::type_name() const { return L"Accordion"; }

void Accordion::layout(float scale) {
  // Set again at every layout, so that a child added since the last set_expanded also follows the
  // flag.
  for (auto& child : children) child->visible = expanded;
  Element::layout(scale);
}

void Accordion::set_expanded(bool on) {
  expanded = on;
  requested.h = on ? expanded_height : kAccordionHeaderHeight;
  // Shown before the relayout measures them, not only when it lays them out.
  for (auto& child : children) child->visible = on;
  if (window != nullptr) {
    window->relayout();
    window->invalidate();
  }
}

bool Accordion::in_header(int x, int y) const {
  // The sum is taken in 64 bits so that a bounds.y near the int limit cannot overflow. At scale
  // 1.5 the 46-pixel band is 69 pixels high, so offsets 0 to 68 from bounds.y lie in it.
  return bounds.contains(x, y) && int64_t{y} < int64_t{bounds.y} + scaled(kAccordionHeaderHeight, window_scale());
}

void Accordion::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const int header = scaled(kAccordionHeaderHeight, s);
  if (expanded) {
    ctx.fill_rounded_rect(bounds, theme.panel_bg, 8.0f);
    ctx.stroke_rounded_rect(bounds, theme.border, 1.0f, 8.0f);
  }
  const Rect band{bounds.x, bounds.y, bounds.w, header};
  ctx.fill_rounded_rect(band, header_hovered ? lerp_color(theme.elevated_bg, theme.hover_bg, 0.6f) : theme.elevated_bg,
                        8.0f);

  static const std::wstring icon_family(kIconFontFamily);
  const int inset = scaled(16.0f, s);
  const int chevron = scaled(26.0f, s);
  ctx.draw_text(expanded ? kChevronDown : kChevronRight, Rect{bounds.x + inset, bounds.y, scaled(20.0f, s), header},
                theme.text_secondary, theme.font_size - 2.0f, icon_family, kAlignCentre, kAlignCentre, false, false);
  // At scale 1 the title starts 16 + 26 = 42 pixels from the left edge and its box is 58 narrower
  // than the element, which leaves 16 free on the right.
  ctx.draw_text(title, Rect{bounds.x + inset + chevron, bounds.y, bounds.w - 2 * inset - chevron, header},
                theme.text_primary, theme.font_size + 1.0f, theme.font_family, kAlignLeading, kAlignCentre, true,
                false);

  // The ring goes round the header alone, even while expanded, and lies 2 logical pixels outside
  // it.
  if (focused && window != nullptr && window->focus_visible) {
    const int g = scaled(2.0f, s);
    ctx.stroke_rounded_rect(Rect{bounds.x - g, bounds.y - g, bounds.w + 2 * g, header + 2 * g}, theme.accent, 2.0f,
                            theme.radius + 2.0f);
  }
}

bool Accordion::can_focus() const { return enabled; }
bool Accordion::draws_own_focus() const { return true; }

Element* Accordion::hit_test(int x, int y) {
  if (!visible || hidden_by_container || !bounds.contains(x, y)) return nullptr;
  // Collapsed, the whole rectangle answers as the accordion; expanded, the header wins over a
  // child that reaches into it.
  if (!expanded || in_header(x, y)) return this;
  // Backwards, so that the later child wins where two overlap.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->visible) continue;
    if (Element* hit = (*it)->hit_test(x, y)) return hit;
  }
  return this;
}

void Accordion::on_mouse_move(int x, int y) {
  const bool over = in_header(x, y);
  if (over == header_hovered) return;
  header_hovered = over;
  invalidate_self();
}

void Accordion::on_mouse_leave() {
  Element::on_mouse_leave();
  header_hovered = false;
}

void Accordion::on_mouse_up(int x, int y, MouseButton button) {
  // Cleared first, because the callback that ends toggle_by_user may destroy the element.
  pressed = false;
  if (button != MouseButton::Left || !enabled || !in_header(x, y)) return;
  toggle_by_user();
}

void Accordion::on_key_down(int key, int) {
  if (enabled && (key == VK_RETURN || key == VK_SPACE)) toggle_by_user();
}

void Accordion::toggle_by_user() {
  set_expanded(!expanded);
  // Comes last for the same reason: nothing here touches the element afterwards, and the callback
  // already finds the new state in place.
  fire_int_callback(expanded ? 1 : 0);
}

}  // namespace mui
