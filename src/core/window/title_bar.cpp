/*
 * Draws a window's own caption and turns clicks on its buttons into window messages or a theme
 * switch. Painting and hit testing both take the button positions from title_bar_layout, so a
 * point maps to the button drawn under it. Mouse moves and presses record the part under the
 * pointer in hovered_part; a left press also sets pressed, and the release acts on the recorded
 * part if the point lies on it. Which buttons show follows from the window's flags, at creation
 * and again in set_caption_button_flags.
 */
#include "src/core/window/title_bar.h"

#include <algorithm>
#include <cstdint>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"

namespace mui {
namespace {

constexpr float kTitleFontSize = 15.0f;
constexpr int kTitleInset = 16;
constexpr float kGlyphStroke = 1.2f;
constexpr float kRayStroke = 1.1f;

}  // namespace

CaptionButtons caption_buttons(bool theme_toggle, bool min_max) {
  CaptionButtons buttons;
  if (theme_toggle) buttons.parts[buttons.count++] = kTitleBarThemeToggle;
  if (min_max) {
    buttons.parts[buttons.count++] = kTitleBarMinimize;
    buttons.parts[buttons.count++] = kTitleBarMaximize;
  }
  buttons.parts[buttons.count++] = kTitleBarClose;
  return buttons;
}

CaptionButtons caption_buttons_for_flags(int flags) {
  return caption_buttons((flags & (kWindowNoThemeButton | kWindowMica | kWindowAcrylic)) == 0,
                         (flags & kWindowNoMinMaxButtons) == 0);
}

TitleBarLayout title_bar_layout(const Rect& bar, const CaptionButtons& wanted) {
  TitleBarLayout layout;
  // Computed in 64 bits, since four times the height may not fit an int. A bar 40 high gives
  // buttons 160 / 3 = 53 wide.
  const int64_t bw = (4 * int64_t{bar.h}) / 3;
  const int64_t room = std::max(0, bar.w);
  // Counts whole buttons: with a width of 53, a bar 150 wide holds 150 / 53 = 2 of 4. A bar
  // without height has no button width and gets no buttons, which also avoids a division by zero.
  const int64_t fitting = bw > 0 ? std::min<int64_t>(wanted.count, room / bw) : 0;
  layout.button_width = static_cast<int>(std::min<int64_t>(bw, INT32_MAX));
  const int dropped = wanted.count - static_cast<int>(fitting);
  // The parts run from the left, so skipping the first 4 - 2 = 2 of them keeps maximise and close
  // in that example.
  for (int i = dropped; i < wanted.count; ++i) layout.buttons.parts[layout.buttons.count++] = wanted.parts[i];
  // Every length fits in the bar's width from here on.
  const int buttons_width = static_cast<int>(fitting * bw);
  // With the bar at x = 0 the two buttons start at 150 - 106 = 44, and the title below gets 150 -
  // 16 - 106 = 28 pixels.
  layout.buttons_x = static_cast<int>(int64_t{bar.x} + room - buttons_width);
  layout.title = Rect{static_cast<int>(std::min<int64_t>(int64_t{bar.x} + kTitleInset, INT32_MAX)), bar.y,
                      static_cast<int>(std::max<int64_t>(0, room - kTitleInset - buttons_width)), bar.h};
  return layout;
}

void paint_title_bar_title(RenderContext& ctx, const Theme& theme, std::wstring_view title, const Rect& rect) {
  // The text is drawn through a box that does not cut it: a title longer
  // than its room would run on over the caption buttons.
  if (title.empty() || rect.w <= 0 || rect.h <= 0) return;
  ctx.push_clip(rect);
  pop_clip_scope clipped(ctx);
  ctx.draw_text(title, rect, theme.titlebar_fg, kTitleFontSize, theme.font_family, kAlignLeading, kAlignCentre, false,
                false);
}

std::wstring_view TitleBar::type_name() const { return L"TitleBar"; }

int TitleBar::button_at(int x, int y) const {
  if (!bounds.contains(x, y)) return kTitleBarNone;
  const TitleBarLayout layout = title_bar_layout(bounds, caption_buttons(show_theme_toggle, show_min_max));
  // A shown button implies a width above 0, so the count test also guards the division below.
  if (layout.buttons.count == 0 || x < layout.buttons_x) return kTitleBarNone;
  // With buttons from x = 44 and 53 wide, x = 100 gives 56 / 53 = slot 1. The upper limit keeps
  // the index among the shown parts.
  const int64_t slot = std::min<int64_t>((int64_t{x} - layout.buttons_x) / layout.button_width,
                                         layout.buttons.count - 1);
  return layout.buttons.parts[slot];
}

void TitleBar::paint(RenderContext& ctx, const Theme& theme) {
  const TitleBarLayout layout = title_bar_layout(bounds, caption_buttons(show_theme_toggle, show_min_max));
  paint_title_bar_title(ctx, theme, text, layout.title);
  const int bw = layout.button_width;
  for (int slot = 0; slot < layout.buttons.count; ++slot) {
    paint_button(ctx, theme, layout.buttons_x + slot * bw, bounds.y, bw, bounds.h, layout.buttons.parts[slot]);
  }
}

void paint_caption_glyph(RenderContext& ctx, const Theme& theme, int part, float cx, float cy, uint32_t ink) {
  const float s = ctx.scale();
  // Half the glyph's size in whole pixels, rounded: 5 at scale 1 and 8 at scale 1.5.
  const int g = static_cast<int>(5.0f * s + 0.5f);
  switch (part) {
    case kTitleBarThemeToggle:
      // Bits 16 to 23 of the window background decide: 128 or more counts as a light palette and
      // gets the sun, less gets the crescent.
      if (((theme.window_bg >> 16) & 0xFF) >= 128) {
        // Sun: a disc and eight rays.
        ctx.fill_circle(cx, cy, 3.0f, ink);
        static constexpr float kDirections[8][2] = {{1, 0},           {0.707f, 0.707f}, {0, 1},  {-0.707f, 0.707f},
                                                    {-1, 0},          {-0.707f, -0.707f}, {0, -1}, {0.707f, -0.707f}};
        // Ray ends are offsets in whole physical pixels, cut towards zero: at scale 1.5 an axis
        // ray runs from 7 to 11 and a diagonal one from 4 to 7 on both axes.
        const int inner = static_cast<int>(5.0f * s);
        const int outer = static_cast<int>(7.5f * s);
        for (const auto& d : kDirections) {
          ctx.draw_line(cx + static_cast<int>(d[0] * inner), cy + static_cast<int>(d[1] * inner),
                        cx + static_cast<int>(d[0] * outer), cy + static_cast<int>(d[1] * outer), ink, kRayStroke);
        }
      } else {
        ctx.fill_crescent(cx, cy, 5.5f, 3.0f, -1.5f, 5.0f, ink);
      }
      break;
    case kTitleBarMinimize:
      ctx.draw_line(cx - g, cy, cx + g, cy, ink, kGlyphStroke);
      break;
    case kTitleBarMaximize:
      ctx.stroke_rounded_rect(Rect{static_cast<int>(cx) - g, static_cast<int>(cy) - g, 2 * g, 2 * g}, ink, kGlyphStroke,
                              0.0f);
      break;
    case kTitleBarClose:
      ctx.draw_line(cx - g, cy - g, cx + g, cy + g, ink, kGlyphStroke);
      ctx.draw_line(cx - g, cy + g, cx + g, cy - g, ink, kGlyphStroke);
      break;
    default:
      break;
  }
}

// The highlight is filled before the glyph, which would otherwise be covered. Close has its own
// highlight colour and therefore switches the glyph to the inverted text colour.
void TitleBar::paint_button(RenderContext& ctx, const Theme& theme, int x, int y, int w, int h, int part) {
  const bool hot = hovered_part == part;
  const Rect area{x, y, w, h};
  uint32_t fg = theme.titlebar_fg;
  if (hot) {
    if (part == kTitleBarClose) {
      ctx.fill_rounded_rect(area, theme.close_hover, 0.0f);
      fg = theme.text_inverted;
    } else {
      ctx.fill_rounded_rect(area, theme.hover_bg, 0.0f);
    }
  }
  paint_caption_glyph(ctx, theme, part, x + w / 2.0f, y + h / 2.0f, fg);
}

void TitleBar::on_mouse_move(int x, int y) {
  const int part = button_at(x, y);
  // Moves within one button change nothing visible, so they request no repaint.
  if (part != hovered_part) {
    hovered_part = part;
    invalidate();
  }
}

void TitleBar::on_mouse_leave() {
  hovered_part = kTitleBarNone;
  hovered = false;
  invalidate_self();
  invalidate();
}

void TitleBar::on_mouse_down(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  const int part = button_at(x, y);
  if (part == kTitleBarNone) return;
  pressed = true;
  // Recorded here too, so that a press with no mouse move before it still gives the release a part
  // to act on.
  hovered_part = part;
}

void TitleBar::on_mouse_up(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  // Read before pressed is cleared below. The point is tested afresh, so a release beside the
  // recorded button does nothing.
  const bool act = pressed && hovered_part != kTitleBarNone && button_at(x, y) == hovered_part;
  pressed = false;
  if (!act || window == nullptr || window->handle == nullptr) return;
  HWND handle = window->handle;
  switch (hovered_part) {
    case kTitleBarMinimize:
      // Posted rather than sent, here and for the other system buttons, so that the window is not
      // minimised, resized or closed while this handler is still running.
      PostMessageW(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case kTitleBarMaximize:
      PostMessageW(handle, WM_SYSCOMMAND, IsZoomed(handle) ? SC_RESTORE : SC_MAXIMIZE, 0);
      break;
    case kTitleBarClose:
      PostMessageW(handle, WM_CLOSE, 0, 0);
      break;
    case kTitleBarThemeToggle: {
      // Fixes the window's mode: later system light/dark switches leave it alone.
      InitialTheme next = toggled_theme(window->theme);
      window->assign_theme(next.theme, next.mode);
      InvalidateRect(handle, nullptr, FALSE);
      // Sends the paint message at once instead of waiting for the message queue to run empty, so
      // the new palette shows immediately.
      UpdateWindow(handle);
      break;
    }
    default:
      break;
  }
}

namespace {

void show_buttons_for_flags(TitleBar& bar, int flags) {
  const CaptionButtons buttons = caption_buttons_for_flags(flags);
  // Minimise stands for the pair in the next line: caption_buttons adds minimise and maximise
  // together or not at all.
  bar.show_theme_toggle = buttons.has(kTitleBarThemeToggle);
  bar.show_min_max = buttons.has(kTitleBarMinimize);
}

}  // namespace

Element* make_title_bar(Window& window) {
  if (!window.root) return nullptr;
  auto* bar = window.root->add_child<TitleBar>();
  bar->text = window.title;
  show_buttons_for_flags(*bar, window.flags);
  bar->requested = Rect{0, 0, 0, window.title_bar_height};
  return bar;
}

void set_caption_button_flags(Window& window, int flags) {
  constexpr int kButtonFlags = kWindowNoMinMaxButtons | kWindowNoThemeButton;
  window.flags = (window.flags & ~kButtonFlags) | (flags & kButtonFlags);
  // The type name is checked because the static_cast below is valid for a TitleBar alone;
  // title_bar itself is a plain Element pointer.
  if (window.title_bar == nullptr || window.title_bar->type_name() != L"TitleBar") return;
  auto& bar = static_cast<TitleBar&>(*window.title_bar);
  show_buttons_for_flags(bar, window.flags);
  // The buttons may have shifted under a resting pointer, so the recorded part no longer holds;
  // the next mouse move sets it again.
  bar.hovered_part = kTitleBarNone;
  bar.invalidate_self();
}

int title_bar_button_at(Element& title_bar, int x, int y) {
  if (title_bar.type_name() != L"TitleBar") return kTitleBarNone;
  return static_cast<TitleBar&>(title_bar).button_at(x, y);
}

}  // namespace mui
