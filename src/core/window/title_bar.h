#pragma once
// The caption a library window draws itself: the title at the left and the
// caption buttons at the right (theme toggle, minimise, maximise/restore,
// close). It answers which button lies under a point and turns clicks on them
// into system commands; the rest of the bar is dragged by the system (the
// window procedure answers the non-client hit test with the caption there).
#include "src/core/element/element.h"

namespace mui {

class Window;

// Parts of the bar.
inline constexpr int kTitleBarNone = 0;
inline constexpr int kTitleBarMinimize = 1;
inline constexpr int kTitleBarMaximize = 2;
inline constexpr int kTitleBarClose = 3;
inline constexpr int kTitleBarThemeToggle = 4;

// The caption buttons a title bar shows, from the left: the theme toggle,
// minimise and maximise (as a pair), and close, which is always there.
struct CaptionButtons {
  int count = 0;
  int parts[4] = {};

  bool has(int part) const {
    for (int i = 0; i < count; ++i) {
      if (parts[i] == part) return true;
    }
    return false;
  }
};
CaptionButtons caption_buttons(bool theme_toggle, bool min_max);
// The caption buttons of a window created with these flags: "no min/max"
// drops the pair, "no theme button" and the backdrops (Mica, Acrylic) drop
// the theme toggle. The designer draws its design windows' captions by the
// same rule.
CaptionButtons caption_buttons_for_flags(int flags);

// Where a title bar's parts lie in its rectangle. The caption buttons are
// each 4/3 of the bar's height wide and right-aligned; in a bar too narrow
// for all of them the ones that do not fit wholly are left out from the left
// (the theme toggle first, close last), so no button reaches past the bar's
// left edge. The title takes the room they leave after an inset of 16 pixels
// at the left: a width of 0 when none is left.
struct TitleBarLayout {
  int button_width = 0;
  // Left edge of the first shown button.
  int buttons_x = 0;
  // The shown buttons, from the left.
  CaptionButtons buttons;
  Rect title;
};
TitleBarLayout title_bar_layout(const Rect& bar, const CaptionButtons& wanted);

// Draws a title bar's title in its rectangle, cut to it: a title wider than
// its room never runs over the caption buttons, and a rectangle without
// room shows nothing.
void paint_title_bar_title(RenderContext& ctx, const Theme& theme, std::wstring_view title, const Rect& rect);

// Draws a caption part's glyph (the sun or, on a dark palette, the moon
// for the theme toggle) centred on (cx, cy) in `ink`, sized for the
// context's scale.
void paint_caption_glyph(RenderContext& ctx, const Theme& theme, int part, float cx, float cy, uint32_t ink);

// The title is the element's text (the window keeps it in step with its own).
class TitleBar : public Element {
 public:
  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_leave() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;

  // The part under a client point (physical pixels): 0 to 4.
  int button_at(int x, int y) const;
  // Draws one caption button in the rectangle.
  void paint_button(RenderContext& ctx, const Theme& theme, int x, int y, int w, int h, int part);

  int hovered_part = kTitleBarNone;
  bool show_min_max = true;
  bool show_theme_toggle = true;
};

// Makes the window's title bar (title = the window title, buttons per its
// flags), appends it to the root's children and returns it.
Element* make_title_bar(Window& window);

// Takes the "no min/max" and "no theme button" bits of `flags` into the
// window's flags and shows the caption buttons they give on its title bar
// (if it has one), in place; the window's other flags stay as it was made.
void set_caption_button_flags(Window& window, int flags);

// The part of a title bar element under a client point; 0 for anything else.
int title_bar_button_at(Element& title_bar, int x, int y);

}  // namespace mui
