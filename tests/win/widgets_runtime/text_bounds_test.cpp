// Text stays inside the element that draws it, and nothing laid out below a
// window's title bar covers the bar: elements given a font far larger than
// their box, in a window with its title bar, drawn light and dark into
// gallery_png/ (look at them).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/core/element/panel.h"
#include "src/widgets/button.h"
#include "src/widgets/card.h"
#include "src/widgets/checkbox.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/data_view.h"
#include "src/widgets/heading.h"
#include "src/widgets/input.h"
#include "src/widgets/link.h"
#include "src/widgets/radio_group.h"
#include "src/widgets/scroll_view.h"
#include "src/widgets/split_pane.h"
#include "src/widgets/switch.h"
#include "src/widgets/tabs.h"
#include "src/widgets/tag.h"
#include "src/widgets/text.h"
#include "src/widgets/toggle_button.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::Image;
using render_test::near_color;
using render_test::TestWindow;

constexpr int kLight = 0x0200;
constexpr int kDark = 0x0100;
constexpr float kHugeFont = 400.0f;

// The first pixel of `r` where the two images differ, described; empty
// when they agree. `skip` answers which pixels not to compare.
std::string first_difference(const Image& a, const Image& b, mui::Rect r,
                             const std::function<bool(int, int)>& skip = nullptr) {
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, a.height); ++y) {
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, a.width); ++x) {
      if ((skip && skip(x, y)) || near_color(a.at(x, y), b.at(x, y), 8)) continue;
      return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + render_test::hex(a.at(x, y)) + " against " +
             render_test::hex(b.at(x, y));
    }
  }
  return {};
}

struct Placed {
  const char* name;
  mui::Element* element;
  int below = 0;  // pixels under the box where the element draws on purpose
  // A part of the box whose text belongs to another part (an empty cell, a
  // tab's page under its titles): it stays as with the ordinary font.
  std::function<mui::Rect()> other_part;
  // Where the element draws: its box and what it draws under it.
  mui::Rect reach() const {
    const mui::Rect& b = element->bounds;
    return {b.x, b.y, b.w, b.h + below};
  }
};

// One of each element that draws a label, a caption, a title or cells, in a
// window with its title bar; the first row lies just below the bar.
std::vector<Placed> build(TestWindow& w) {
  using render_test::add;
  std::vector<Placed> placed;
  placed.push_back({"text", add<mui::Text>(w, {40, 44, 40, 30}, L"Wg")});
  placed.push_back({"heading", add<mui::Heading>(w, {200, 44, 140, 34}, L"Heading", 2)});
  placed.push_back({"button", add<mui::Button>(w, {400, 44, 120, 32}, L"Button", mui::kButtonPrimary)});
  placed.push_back({"link", add<mui::Link>(w, {580, 48, 100, 24}, L"A link", L"https://example.com")});
  placed.push_back({"tag", add<mui::Tag>(w, {760, 48, 90, 24}, L"tag", 1, true)});
  placed.push_back({"check box label", add<mui::Checkbox>(w, {40, 180, 130, 24}, L"Check me", true)});
  placed.push_back({"switch label", add<mui::Switch>(w, {220, 180, 130, 24}, L"Switch", true)});
  placed.push_back({"toggle button", add<mui::ToggleButton>(w, {400, 178, 110, 30}, L"Toggle", true)});
  placed.push_back(
      {"radio items", add<mui::RadioGroup>(w, {580, 170, 130, 60}, std::vector<std::wstring>{L"One", L"Two"}, false)});
  placed.push_back(
      {"combo box", add<mui::ComboBox>(w, {760, 176, 150, 32}, std::vector<std::wstring>{L"Chosen", L"Other"}, 0)});
  auto* tabs = add<mui::Tabs>(w, {40, 320, 260, 120}, std::vector<std::wstring>{L"First", L"Second"});
  placed.push_back({"tab titles", tabs, 0, [tabs] {
                      const int e = tabs->header_extent(1.0f);
                      return mui::Rect{tabs->bounds.x, tabs->bounds.y + e, tabs->bounds.w, tabs->bounds.h - e};
                    }});
  auto* grid = add<mui::DataView>(w, {360, 320, 300, 120}, L"Name|City", L"Ada\t\nGrace\tNew York\n小明\t北京", true);
  placed.push_back({"grid cells", grid, 0, [grid] { return grid->cell_rect(0, 1); }});
  placed.push_back({"card", add<mui::Card>(w, {720, 320, 200, 140}, L"Title", L"The body of the card")});
  // A field's error line lies under its box.
  auto* input = add<mui::Input>(w, {40, 470, 180, 30}, L"placeholder", L"Typed text");
  input->error_shown = true;
  input->error_text = L"An error under the field";
  placed.push_back({"field and its error line", input, 22});
  return placed;
}

// Each element with a font of 400 pixels draws nothing outside its box, and
// a cell's or a tab title's text nothing outside its cell or title: every
// pixel outside the boxes (the title bar's strip among them) and in the
// parts whose text is another's is the pixel of the same window with the
// ordinary font. With the ordinary font each element draws all it draws when
// painted without any clip.
TEST(TextBounds, TextStaysInsideItsElementAndOffTheTitleBar) {
  for (const int flags : {kLight, kDark}) {
    SCOPED_TRACE(flags == kLight ? "light" : "dark");
    TestWindow w(flags, 960, 560, L"Text bounds");
    ASSERT_TRUE(w.window);
    w->dpi_scale = 1.0f;
    const std::vector<Placed> placed = build(w);
    w->relayout();
    const Image normal = w.frame();
    ASSERT_FALSE(normal.empty());
    std::vector<mui::Rect> boxes;
    for (const Placed& p : placed) boxes.push_back(p.reach());

    // The ordinary font: the frame draws what each element paints unclipped.
    render_test::Canvas canvas(normal.width, normal.height);
    ASSERT_TRUE(canvas.ready());
    const mui::Theme& theme = w->theme;
    const Image bare = canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
      ctx.fill_rounded_rect({0, 0, normal.width, normal.height}, theme.window_bg, 0.0f);
      for (const Placed& p : placed) p.element->paint(ctx, theme);
    });
    for (const Placed& p : placed) {
      SCOPED_TRACE(p.name);
      const mui::Rect b = p.reach();
      EXPECT_EQ(first_difference(normal, bare, {b.x - 4, b.y - 4, b.w + 8, b.h + 8}), "") << "ordinary text drawn whole";
    }

    mui::Theme huge = theme;
    huge.font_size = kHugeFont;
    for (const Placed& p : placed) {
      p.element->font_size = kHugeFont;
      p.element->theme_override = &huge;
    }
    w->relayout();
    const Image large = w.frame();
    ASSERT_FALSE(large.empty());
    const std::wstring name = flags == kLight ? L"text_bounds_light" : L"text_bounds_dark";
    render_test::save_png(normal, name, L"gallery_png");
    render_test::save_png(large, name + L"_large_font", L"gallery_png");
    for (size_t i = 0; i < placed.size(); ++i) ASSERT_EQ(placed[i].reach(), boxes[i]) << placed[i].name;

    const auto inside_a_box = [&](int x, int y) {
      for (const mui::Rect& b : boxes) {
        if (b.contains(x, y)) return true;
      }
      return false;
    };
    for (const Placed& p : placed) {
      if (p.other_part) {
        EXPECT_EQ(first_difference(large, normal, p.other_part()), "") << p.name << ": another part";
      }
    }
    const int strip = w->title_bar_height;
    EXPECT_EQ(first_difference(large, normal, {0, 0, large.width, strip}), "") << "the title bar's strip";
    EXPECT_EQ(first_difference(large, normal, {0, strip, large.width, large.height - strip}, inside_a_box), "")
        << "beside the elements";
  }
}

// One of each kind that draws a text, and a panel holding a text, in a
// scroll view's column; a spacer as tall as the view lets the last of them
// scroll past the view's top edge.
void fill_scrolled_column(TestWindow& w, mui::ScrollView& view) {
  using render_test::add_to;
  w->register_element(view.content);
  mui::Element& column = *view.content;
  add_to<mui::Text>(w, column, {0, 0, 160, 24}, L"A text label");
  add_to<mui::Button>(w, column, {0, 0, 150, 32}, L"Button", mui::kButtonPrimary);
  add_to<mui::Input>(w, column, {0, 0, 160, 30}, L"placeholder", L"Typed text");
  add_to<mui::Heading>(w, column, {0, 0, 160, 34}, L"Heading", 2);
  add_to<mui::Link>(w, column, {0, 0, 120, 24}, L"A link", L"https://example.com");
  auto* tabs = add_to<mui::Tabs>(w, column, {0, 0, 170, 90}, std::vector<std::wstring>{L"One", L"Two"});
  tabs->selected_index = 0;
  add_to<mui::Text>(w, *tabs->get_page(0), {0, 0, 140, 24}, L"On the page");
  auto* panel = add_to<mui::Panel>(w, column, {0, 0, 170, 40});
  panel->bordered = true;
  add_to<mui::Text>(w, *panel, {8, 8, 140, 24}, L"In a panel");
  add_to<mui::Panel>(w, column, {0, 0, 10, view.requested.h});
}

// Scroll views in a split pane's pane and on a tab's page, under the title
// bar and beside labels of their own, scrolled so that each element lies
// partly or wholly (just) past their top or bottom edge, where it is still
// painted: nothing an element of the scrolled column draws shows outside
// the view. Every pixel there is that of the same frame with the column
// hidden.
TEST(TextBounds, NothingOfAScrolledColumnShowsOutsideItsView) {
  using render_test::add;
  using render_test::add_to;
  for (const int flags : {kLight, kDark}) {
    SCOPED_TRACE(flags == kLight ? "light" : "dark");
    TestWindow w(flags, 480, 330, L"Scrolled");
    ASSERT_TRUE(w.window);
    w->dpi_scale = 1.0f;
    auto* split = add<mui::SplitPane>(w, {10, 40, 250, 280}, false);
    w->register_element(split->first);
    w->register_element(split->second);
    add_to<mui::Text>(w, *split->first, {0, 0, 90, 24}, L"Left pane");
    add_to<mui::Text>(w, *split->second, {0, 0, 110, 24}, L"Above the view");
    auto* in_pane = add_to<mui::ScrollView>(w, *split->second, {0, 0, 118, 200});
    fill_scrolled_column(w, *in_pane);
    auto* tabs = add<mui::Tabs>(w, {270, 40, 200, 280}, std::vector<std::wstring>{L"Page", L"Other"});
    tabs->selected_index = 0;
    add_to<mui::Text>(w, *tabs->get_page(0), {0, 0, 150, 24}, L"Above the view");
    auto* on_page = add_to<mui::ScrollView>(w, *tabs->get_page(0), {0, 0, 180, 170});
    fill_scrolled_column(w, *on_page);
    w->relayout();

    for (mui::ScrollView* view : {in_pane, on_page}) {
      SCOPED_TRACE(view == in_pane ? "in a split pane" : "on a tab's page");
      const mui::Rect v = view->bounds;
      ASSERT_GT(v.h, 100);
      struct Offset {
        int offset;
        const char* where;
      };
      std::vector<Offset> offsets;
      const auto& column = view->content->children;
      for (std::size_t i = 0; i + 1 < column.size(); ++i) {
        const mui::Rect& r = column[i]->bounds;
        const int top = r.y - view->content->bounds.y;  // in the column
        offsets.push_back({top + r.h / 2, "partly above the top edge"});
        offsets.push_back({top + r.h + 1, "just above the top edge"});
        offsets.push_back({top + r.h + 6, "above the top edge"});
        offsets.push_back({top + r.h / 2 - v.h, "partly below the bottom edge"});
        offsets.push_back({top - v.h + 1, "just below the bottom edge"});
        offsets.push_back({top - v.h + 6, "below the bottom edge"});
      }
      const auto inside_the_view = [&](int x, int y) { return v.contains(x, y); };
      bool saved = false;
      for (const Offset& o : offsets) {
        if (o.offset < 0) continue;
        SCOPED_TRACE(testing::Message() << o.where << ", offset " << o.offset);
        view->scroll_offset = o.offset;
        w->relayout();
        ASSERT_EQ(view->scroll_offset, o.offset);
        const Image shown = w.frame();
        view->content->visible = false;
        const Image hidden = w.frame();
        view->content->visible = true;
        ASSERT_FALSE(shown.empty());
        ASSERT_FALSE(hidden.empty());
        if (!saved && view == in_pane && &o == &offsets[1]) {
          render_test::save_png(shown, flags == kLight ? L"scrolled_column_light" : L"scrolled_column_dark",
                                L"gallery_png");
          saved = true;
        }
        EXPECT_EQ(first_difference(shown, hidden, {0, 0, shown.width, shown.height}, inside_the_view), "");
      }
      view->scroll_offset = 0;
    }
  }
}

// Below a window's title bar nothing covers the bar, not even a child placed
// above its parent; an element placed in the bar's strip shows there.
TEST(TextBounds, OnlyWhatIsPlacedInTheTitleBarsStripShowsThere) {
  constexpr uint32_t kRed = 0xFFD03030;
  constexpr uint32_t kBlue = 0xFF3050D0;
  constexpr uint32_t kGreen = 0xFF30A050;
  TestWindow w(kLight, 480, 320, L"Strip");
  ASSERT_TRUE(w.window);
  w->dpi_scale = 1.0f;
  mui::Panel* below = w.panel({100, 80, 200, 100}, kRed);
  auto* above_its_parent = below->add_child<mui::Panel>();
  above_its_parent->requested = {0, -70, 60, 30};
  above_its_parent->background = kBlue;
  w->register_element(above_its_parent);
  mui::Panel* in_the_strip = w.panel({220, 6, 40, 20}, kGreen);
  w->relayout();
  const int strip = w->title_bar_height;
  ASSERT_LT(above_its_parent->bounds.y + above_its_parent->bounds.h / 2, strip) << "the child reaches into the strip";
  const Image image = w.frame();
  ASSERT_FALSE(image.empty());
  render_test::save_png(image, L"title_strip", L"gallery_png");
  const mui::Rect& c = above_its_parent->bounds;
  EXPECT_TRUE(near_color(image.at(c.x + c.w / 2, strip - 2), w->theme.window_bg, 3))
      << "the child in the strip: " << render_test::hex(image.at(c.x + c.w / 2, strip - 2));
  EXPECT_TRUE(near_color(image.at(c.x + c.w / 2, c.y + c.h - 2), kBlue, 3)) << "the child below the strip";
  const mui::Rect& g = in_the_strip->bounds;
  EXPECT_TRUE(near_color(image.at(g.x + g.w / 2, g.y + g.h / 2), kGreen, 3)) << "placed in the strip";
}

}  // namespace
