// Every widget of the buttons, toggles and display family in its states,
// drawn light and dark into gallery_png/ (look at them), with the key pixels
// of each checked in both themes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/widgets/accordion.h"
#include "src/widgets/badge.h"
#include "src/widgets/button.h"
#include "src/widgets/card.h"
#include "src/widgets/checkbox.h"
#include "src/widgets/divider.h"
#include "src/widgets/heading.h"
#include "src/widgets/icon.h"
#include "src/widgets/icon_button.h"
#include "src/widgets/input.h"
#include "src/widgets/link.h"
#include "src/widgets/progress.h"
#include "src/widgets/rating.h"
#include "src/widgets/scroll_view.h"
#include "src/widgets/spinner.h"
#include "src/widgets/statistic.h"
#include "src/widgets/switch.h"
#include "src/widgets/tag.h"
#include "src/widgets/text.h"
#include "src/widgets/toggle_button.h"
#include "tests/support/gallery.h"

namespace {

using gallery::Gallery;
using gallery::Image;
using render_test::hex;
using render_test::near_color;

constexpr uint32_t kBadgeRed = 0xFFE11D48;

// The widgets whose pixels the test checks, placed by the gallery.
struct Placed {
  mui::Button* primary = nullptr;
  mui::Button* default_button = nullptr;
  mui::Button* disabled_primary = nullptr;
  mui::Checkbox* checked = nullptr;
  mui::Checkbox* unchecked = nullptr;
  mui::Checkbox* indeterminate = nullptr;
  mui::Switch* switch_off = nullptr;
  mui::Switch* switch_on = nullptr;
  mui::Progress* progress = nullptr;
  mui::Progress* full = nullptr;
  mui::Badge* badge = nullptr;
  mui::Badge* dot = nullptr;
  mui::Text* disabled_text = nullptr;
  mui::Divider* swallowed = nullptr;
  // Widgets whose picture turns with the clock (spinners, a loading button,
  // an indeterminate bar): two frames differ there.
  std::vector<const mui::Element*> turning;
};

void set_hover(mui::Element* e) {
  e->hover_progress = 1.0f;
  e->hovered = true;
}

void set_pressed(mui::Element* e) {
  e->pressed = true;
  e->press_progress = 1.0f;
}

Placed build(Gallery& g) {
  Placed p;
  const wchar_t* names[] = {L"Default", L"Primary", L"Success", L"Warning", L"Danger", L"Ghost", L"Text"};
  for (int v = 0; v <= mui::kButtonVariantLast; ++v) {
    auto* b = g.add<mui::Button>({10 + v * 100, 10, 90, 32}, names[v], v);
    if (v == mui::kButtonPrimary) p.primary = b;
    if (v == mui::kButtonDefault) p.default_button = b;
  }
  // Row 2: states.
  set_hover(g.add<mui::Button>({10, 52, 90, 32}, L"Hover", mui::kButtonPrimary));
  set_pressed(g.add<mui::Button>({110, 52, 90, 32}, L"Pressed", mui::kButtonPrimary));
  p.disabled_primary = g.add<mui::Button>({210, 52, 90, 32}, L"Disabled", mui::kButtonPrimary);
  p.disabled_primary->enabled = false;
  auto* loading = g.add<mui::Button>({310, 52, 90, 32}, L"Loading", mui::kButtonPrimary);
  loading->loading = true;
  p.turning.push_back(loading);
  auto* focused = g.add<mui::Button>({410, 52, 90, 32}, L"Focused", mui::kButtonDefault);
  g.window().focused = focused;
  focused->focused = true;
  g.window().focus_visible = true;
  g.add<mui::IconButton>({510, 52, 32, 32}, L"home", L"Home");
  set_hover(g.add<mui::IconButton>({550, 52, 32, 32}, L"search", L"Search"));
  g.add<mui::Button>({590, 48, 40, 40}, L"+", mui::kButtonPrimary)->circle = true;
  auto* tinted = g.add<mui::Button>({640, 52, 110, 32}, L"Own colours", mui::kButtonPrimary);
  tinted->background = 0xFF7E22CE;
  tinted->foreground = 0xFFFDE68A;

  // Row 3: toggle buttons and check boxes.
  g.add<mui::ToggleButton>({10, 96, 90, 30}, L"Off", false);
  g.add<mui::ToggleButton>({110, 96, 90, 30}, L"On", true);
  set_hover(g.add<mui::ToggleButton>({210, 96, 90, 30}, L"On hover", true));
  p.unchecked = g.add<mui::Checkbox>({320, 99, 110, 24}, L"Unchecked", false);
  p.checked = g.add<mui::Checkbox>({440, 99, 110, 24}, L"Checked", true);
  p.indeterminate = g.add<mui::Checkbox>({560, 99, 110, 24}, L"Partly", false);
  p.indeterminate->set_state(mui::kCheckboxIndeterminate);
  set_hover(g.add<mui::Checkbox>({680, 99, 110, 24}, L"Hover", false));
  g.add<mui::Checkbox>({800, 99, 110, 24}, L"Disabled", true)->enabled = false;

  // Row 4: switches.
  p.switch_off = g.add<mui::Switch>({10, 136, 120, 24}, L"Off", false);
  p.switch_on = g.add<mui::Switch>({140, 136, 120, 24}, L"On", true);
  set_hover(g.add<mui::Switch>({270, 136, 120, 24}, L"Hover", true));
  g.add<mui::Switch>({400, 136, 60, 24}, L"", false);

  // Row 5: texts and headings.
  g.add<mui::Text>({10, 172, 200, 24}, L"Plain text that is too long for its box");
  auto* wrapped = g.add<mui::Text>({220, 172, 160, 48}, L"Wrapped text runs onto a second line");
  wrapped->wrap = true;
  p.disabled_text = g.add<mui::Text>({390, 168, 60, 52}, L"\x2588");
  p.disabled_text->enabled = false;
  p.disabled_text->foreground = 0xFFFF0000;
  p.disabled_text->font_size = 40.0f;
  auto* selected = g.add<mui::Text>({460, 172, 120, 24}, L"Selected item");
  selected->selected = true;
  selected->item_selected_color = 0x333871E0;
  g.add<mui::Heading>({590, 164, 160, 36}, L"Heading 1", 1);
  g.add<mui::Heading>({760, 168, 150, 30}, L"Heading 3", 3);

  // Row 6: links and icons.
  g.add<mui::Link>({10, 226, 120, 24}, L"A link", L"https://example.com");
  set_hover(g.add<mui::Link>({140, 226, 140, 24}, L"A hovered link", L"https://example.com"));
  const wchar_t* icons[] = {L"home", L"search", L"settings", L"unknown"};
  for (int i = 0; i < 4; ++i) g.add<mui::Icon>({300 + i * 32, 226, 28, 28}, icons[i]);

  // Row 7: cards and accordions.
  g.add<mui::Card>({10, 262, 220, 120}, L"Card title", L"The body of a card without children.");
  auto* holder = g.add<mui::Card>({240, 262, 220, 120}, L"With children", L"This body is not drawn");
  g.add_to<mui::Button>(*holder, {0, 0, 100, 30}, L"Child", mui::kButtonPrimary);
  auto* open = g.add<mui::Accordion>({470, 262, 220, 150}, L"Expanded section", true, 150);
  g.add_to<mui::Text>(*open, {0, 0, 180, 24}, L"Inside the section");
  auto* shut = g.add<mui::Accordion>({700, 262, 220, 150}, L"Collapsed section", false, 150);
  shut->requested.h = mui::kAccordionHeaderHeight;
  set_hover(shut);
  shut->header_hovered = true;
  g.add_to<mui::Text>(*shut, {0, 0, 180, 24}, L"Hidden");

  // Row 8: progress bars.
  g.add<mui::Progress>({10, 426, 200, 8}, 0);
  p.progress = g.add<mui::Progress>({220, 426, 200, 8}, 40);
  p.full = g.add<mui::Progress>({430, 426, 200, 8}, 100);
  auto* text_bar = g.add<mui::Progress>({640, 420, 200, 20}, 65);
  text_bar->show_text = true;
  auto* indeterminate = g.add<mui::Progress>({850, 426, 100, 8}, 0);
  indeterminate->indeterminate = true;
  p.turning.push_back(indeterminate);

  // Row 9: tags and badges.
  const wchar_t* tag_names[] = {L"default", L"primary", L"success", L"warning", L"danger"};
  for (int v = 0; v <= mui::kTagVariantLast; ++v) g.add<mui::Tag>({10 + v * 90, 452, 80, 24}, tag_names[v], v, false);
  g.add<mui::Tag>({460, 452, 100, 24}, L"closable", 1, true)->close_hover = true;
  p.badge = g.add<mui::Badge>({580, 454, 28, 20}, L"9", false, true, true);
  g.add<mui::Badge>({620, 454, 40, 20}, L"99+", false, false, false);
  p.dot = g.add<mui::Badge>({670, 457, 14, 14}, L"", true, true, true);

  // Row 10: rating, statistic, spinners, dividers.
  g.add<mui::Rating>({10, 490, 120, 24}, 3, 5);
  g.add<mui::Rating>({140, 490, 120, 24}, 1, 5)->hover = 4;
  g.add<mui::Statistic>({280, 486, 160, 60}, L"Active users", L"1,024", L"people");
  p.turning.push_back(g.add<mui::Spinner>({450, 486, 80, 70}, L"Loading"));
  p.turning.push_back(g.add<mui::Spinner>({540, 486, 40, 20}, L"No room"));
  g.add<mui::Divider>({600, 500, 150, 1}, false);
  auto* thick = g.add<mui::Divider>({600, 520, 150, 9}, false);
  thick->thickness = 3;
  thick->inset = 20;
  g.add<mui::Divider>({770, 486, 1, 60}, true);
  p.swallowed = g.add<mui::Divider>({800, 500, 100, 6}, false);
  p.swallowed->inset = 50;
  p.swallowed->foreground = 0xFFFF0000;
  return p;
}

// The pixel at (x, y) is the colour, within a tolerance.
void expect_pixel(const Image& image, int x, int y, uint32_t colour, const char* what, int tolerance = 3) {
  EXPECT_TRUE(near_color(image.at(x, y), colour, tolerance))
      << what << " at (" << x << ", " << y << "): " << hex(image.at(x, y)) << ", expected " << hex(colour);
}

TEST(WidgetGallery, EveryWidgetInItsStatesLightAndDark) {
  Gallery g(960, 560);
  ASSERT_TRUE(g.ready());
  const Placed p = build(g);
  const Gallery::Shots shots = g.shoot(L"standard_widgets");
  ASSERT_FALSE(shots.light.empty());
  ASSERT_FALSE(shots.dark.empty());

  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const Image& image = dark ? shots.dark : shots.light;
    const mui::Theme& t = dark ? shots.dark_theme : shots.light_theme;
    const auto left_of = [](const mui::Element* e, int dx) { return e->bounds.x + dx; };
    const auto middle_y = [](const mui::Element* e) { return e->bounds.y + e->bounds.h / 2; };

    // Buttons: the accent fill of a primary button, the panel fill of a
    // default one, elevated_bg for a disabled primary.
    expect_pixel(image, left_of(p.primary, 8), middle_y(p.primary), t.accent, "primary button fill");
    expect_pixel(image, left_of(p.default_button, 8), middle_y(p.default_button), t.panel_bg, "default button fill");
    expect_pixel(image, left_of(p.disabled_primary, 8), middle_y(p.disabled_primary), t.elevated_bg,
                 "disabled button fill");

    // Check boxes: the box of a checked one is accent with the mark in
    // text_inverted; an unchecked one is panel_bg inside.
    const int by = p.checked->bounds.y + (p.checked->bounds.h - 16) / 2;
    const int bx = p.checked->bounds.x;
    expect_pixel(image, bx + 3, by + 13, t.accent, "checked box fill");
    expect_pixel(image, bx + 5, by + 9, t.text_inverted, "check mark", 60);
    expect_pixel(image, p.unchecked->bounds.x + 8, by + 8, t.panel_bg, "unchecked box inside");
    expect_pixel(image, p.indeterminate->bounds.x + 8, by + 8, t.text_inverted, "indeterminate dash", 60);

    // Switches: the knob sits left when off and right when on.
    for (const mui::Switch* s : {p.switch_off, p.switch_on}) {
      const int cy = s->bounds.y + (s->bounds.h - 20) / 2 + 10;
      const int knob_x = s->checked ? s->bounds.x + 36 - 10 : s->bounds.x + 10;
      const int far_x = s->checked ? s->bounds.x + 6 : s->bounds.x + 36 - 6;
      const uint32_t track = s->checked ? t.accent : t.border_strong;
      expect_pixel(image, knob_x, cy, t.text_inverted, s->checked ? "knob of a switch that is on" : "knob of one that is off");
      expect_pixel(image, far_x, cy, track, "track away from the knob");
    }

    // Progress: 40 % of a 200-pixel bar is 80 pixels of accent, then track;
    // a full bar is success.
    const int py = middle_y(p.progress);
    expect_pixel(image, p.progress->bounds.x + 70, py, t.accent, "filled part at 70");
    expect_pixel(image, p.progress->bounds.x + 78, py, t.accent, "filled part at 78");
    expect_pixel(image, p.progress->bounds.x + 84, py, t.border, "track after 80");
    expect_pixel(image, p.full->bounds.x + 150, middle_y(p.full), t.success, "a full bar");

    // Badges keep their own red in both themes.
    expect_pixel(image, p.badge->bounds.x + 4, middle_y(p.badge), kBadgeRed, "badge pill");
    expect_pixel(image, p.dot->bounds.x + 5, middle_y(p.dot), kBadgeRed, "badge dot");

    // A disabled text is text_disabled even with a foreground colour set.
    const mui::Rect& block = p.disabled_text->bounds;
    expect_pixel(image, block.x + 8, block.y + block.h / 2, t.text_disabled, "disabled text", 8);

    // A divider inset by half its length or more draws nothing.
    expect_pixel(image, p.swallowed->bounds.x + 50, middle_y(p.swallowed), t.window_bg, "swallowed divider");
  }
}

// ---- whole frames with and without the skip of what cannot show -----------

// The first pixel where two frames differ, outside the `ignored` rectangles,
// described for a failure message; empty when they agree.
std::string first_difference(const Image& a, const Image& b, const std::vector<mui::Rect>& ignored) {
  if (a.width != b.width || a.height != b.height) return "the frames differ in size";
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      bool skipped = false;
      for (const mui::Rect& r : ignored) skipped = skipped || r.contains(x, y);
      if (skipped) continue;
      return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + hex(a.at(x, y)) + " against " +
             hex(b.at(x, y));
    }
  }
  return {};
}

// Whole frames of the gallery's window in both themes, skipping what cannot
// show (as every whole frame does) and painting every element: the same
// pixels. `ignored` holds what turns with the clock; `name` names the PNGs.
void expect_same_whole_frames(Gallery& g, const std::vector<mui::Rect>& ignored, const std::wstring& name) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    g.window().render.cull_whole_frames = false;
    const Image everything = g.draw(dark);
    g.window().render.cull_whole_frames = true;
    const Image culled = g.draw(dark);
    ASSERT_FALSE(culled.empty());
    if (!name.empty()) render_test::save_png(culled, name + (dark ? L"_dark" : L"_light"), L"gallery_png");
    EXPECT_EQ(first_difference(culled, everything, ignored), "");
  }
}

// The gallery whole, and in windows that cut it off on the right and at the
// bottom, with elements across the edge and past it.
TEST(WidgetGallery, WholeFramesSkipOnlyWhatCannotShow) {
  struct Case {
    const wchar_t* name;
    int width, height;
  };
  const Case cases[] = {{L"culled_gallery_whole", 960, 560}, {L"culled_gallery_cut", 615, 290}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Gallery g(c.width, c.height);
    ASSERT_TRUE(g.ready());
    const Placed p = build(g);
    g.draw(false);  // lays the gallery out
    std::vector<mui::Rect> ignored;
    for (const mui::Element* e : p.turning) ignored.push_back(e->bounds);
    expect_same_whole_frames(g, ignored, c.name);
  }
}

// A scroll view of mixed widgets, scrolled inner views among them, scrolled
// so that each kind of widget lies just past the view's top edge and just
// past its bottom edge, where focus rings, an input's focus shadow and its
// error text below it still reach into the view.
TEST(WidgetGallery, WholeFramesOfAScrolledViewSkipOnlyWhatCannotShow) {
  Gallery g(360, 300);
  ASSERT_TRUE(g.ready());
  auto* view = g.add<mui::ScrollView>({20, 20, 280, 240});
  g.window().register_element(view->content);
  g.window().focus_visible = true;
  mui::Element& column = *view->content;
  for (int i = 0; i < 24; ++i) {
    const std::wstring label = L"Row " + std::to_wstring(i);
    switch (i % 6) {
      case 0: {
        const int variant = i % 12 == 0 ? mui::kButtonPrimary : mui::kButtonDefault;
        g.add_to<mui::Button>(column, {0, 0, 200, 30}, label.c_str(), variant)->focused = true;
        break;
      }
      case 1: {
        auto* input = g.add_to<mui::Input>(column, {0, 0, 220, 30}, L"placeholder", label.c_str());
        input->focused = true;
        input->error_shown = true;
        input->error_text = L"An error below the box";
        break;
      }
      case 2:
        g.add_to<mui::Checkbox>(column, {0, 0, 200, 24}, label.c_str(), i % 4 == 0)->focused = true;
        break;
      case 3:
        g.add_to<mui::Card>(column, {0, 0, 240, 60}, label, L"A card in the column");
        break;
      case 4: {
        auto* inner = g.add_to<mui::ScrollView>(column, {0, 0, 240, 70});
        g.window().register_element(inner->content);
        for (int j = 0; j < 6; ++j) {
          const std::wstring name = label + L"." + std::to_wstring(j);
          g.add_to<mui::Switch>(*inner->content, {0, 0, 200, 24}, name.c_str(), j % 2 == 0);
        }
        inner->scroll_offset = 30;
        break;
      }
      default:
        g.add_to<mui::Tag>(column, {0, 0, 120, 24}, label.c_str(), i % 5, true);
        break;
    }
  }
  g.draw(false);
  ASSERT_EQ(view->content->bounds.y, view->bounds.y);
  struct Offset {
    int offset;
    int child;
    const char* where;
  };
  std::vector<Offset> offsets;
  for (int i = 6; i < 12; ++i) {  // one of each kind, far enough down to go past the bottom
    const mui::Rect& r = column.children[static_cast<size_t>(i)]->bounds;
    const int top = r.y - view->bounds.y;  // in the content
    for (const int gap : {1, 6}) {
      offsets.push_back({top + r.h + gap, i, "above the top edge"});
      offsets.push_back({top - view->bounds.h - gap, i, "below the bottom edge"});
    }
  }
  int compared = 0;
  for (const Offset& o : offsets) {
    SCOPED_TRACE(testing::Message() << "row " << o.child << " " << o.where << ", offset " << o.offset);
    view->scroll_offset = o.offset;
    g.window().relayout();
    ASSERT_EQ(view->scroll_offset, o.offset);
    // The input's error text reaching down into the view.
    const bool shown = &o == &offsets[4];
    expect_same_whole_frames(g, {}, shown ? L"culled_scroll_view" : L"");
    ++compared;
  }
  EXPECT_GT(compared, static_cast<int>(offsets.size()) / 2);
}

}  // namespace
