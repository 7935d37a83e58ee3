/*
 * Draws a clickable label and opens its address after the click callback has run. The mouse and
 * the keyboard take the same path: copy the address and a lifetime token, run the callback, then
 * open the copy if the token still holds. The order matters because the callback may change the
 * link or destroy it, so no member is read after it.
 */
#include "src/widgets/link.h"

#include <windows.h>

#include "src/core/render/render_context.h"
#include "src/core/text/text_utils.h"
#include "src/core/theme/theme.h"
#include "src/services/shell/address_opener.h"
#include "src/widgets/widget_drawing.h"

namespace mui {
namespace {

// Opens a copy of the address taken before the callback ran, only when the
// element survived it.
void open_if_alive(const std::weak_ptr<Element::LifetimeState>& token, const std::wstring& address) {
  if (!token.expired() && Link::is_openable(address)) address_opener().open(address);
}

}  // namespace

Link::Link(std::wstring label, std::wstring address) : href(std::move(address)) {
  text = std::move(label);
  accepts_children = false;
}

std::wstring_view Link::type_name() const { return L"Link"; }

bool Link::is_openable(const std::wstring& address) { return is_openable_link_address(address); }

void Link::paint(RenderContext& ctx, const Theme& theme) {
  const uint32_t colour = hovered ? theme.accent_hover : theme.accent;
  // A font size of zero or less means the theme's size.
  const float size = font_size > 0.0f ? font_size : theme.font_size;
  ctx.draw_text(text, bounds, colour, size, theme.font_family, kAlignLeading, kAlignCentre, false, false);
  if (!hovered) return;
  const float width = ctx.measure_text(size, text, theme.font_family, false);
  const float y = static_cast<float>(bounds.y + bounds.h - scaled(3.0f, ctx.scale()));
  const float x = static_cast<float>(bounds.x);
  // The underline's length is cut to whole pixels: a text 57.8 wide gets a line of 57.
  ctx.draw_line(x, y, x + static_cast<float>(static_cast<int>(width)), y, colour, 1.0f);
}

bool Link::can_focus() const { return enabled; }

void Link::on_mouse_up(int x, int y, MouseButton button) {
  // Decided before the base class handles the release, since that call runs the callback.
  const bool activates = enabled && pressed && button == MouseButton::Left && bounds.contains(x, y);
  const std::wstring address = activates ? href : std::wstring();
  const auto token = weak_lifetime();
  Element::on_mouse_up(x, y, button);
  if (activates) open_if_alive(token, address);
}

void Link::on_key_down(int key, int) {
  if (!enabled || (key != VK_RETURN && key != VK_SPACE)) return;
  const std::wstring address = href;
  const auto token = weak_lifetime();
  fire_callback();
  open_if_alive(token, address);
}

}  // namespace mui
