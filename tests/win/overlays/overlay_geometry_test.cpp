// Where the overlays go and how big they are: the drawer's panel at other
// scales and under the title bar, texts measured in the font they are drawn
// with, and a drawer that the overlay stack refuses.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "src/core/base/last_error.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/render_context.h"
#include "src/core/window/overlays.h"
#include "src/widgets/dialog.h"
#include "src/widgets/drawer.h"
#include "src/widgets/menu.h"
#include "src/widgets/popover.h"
#include "tests/win/overlays/overlay_test_support.h"

namespace {

using namespace overlay_test;

TEST(DrawerGeometry, PanelSizeScaleAndTitleBar) {
  Session plain(kPlainLight, 400, 300);
  ASSERT_TRUE(plain.window);
  const int left = _UI_Drawer(plain.handle(), L"L", mui::DrawerLeft, 300);
  auto* drawer = plain.element<mui::Drawer>(left);
  drawer->progress.value = 1.0f;
  plain.window->dpi_scale = 1.5f;
  EXPECT_EQ(drawer->panel_rect(), (mui::Rect{0, 0, 400, 300})) << "450 cut to the client's 400";
  plain.window->dpi_scale = 1.0f;
  EXPECT_EQ(drawer->panel_rect(), (mui::Rect{0, 0, 300, 300}));
  drawer->progress.value = 0.5f;
  EXPECT_EQ(drawer->panel_rect(), (mui::Rect{-150, 0, 300, 300}));
  drawer->side = mui::DrawerBottom;
  drawer->size = 100;
  EXPECT_EQ(drawer->panel_rect(), (mui::Rect{0, 250, 400, 100}));

  // With the window's own title bar, a top drawer slides down from under it.
  Session titled(mui::kWindowLight | mui::kWindowFixedSize, 400, 300);
  ASSERT_TRUE(titled.window);
  const int top = _UI_Drawer(titled.handle(), L"T", mui::DrawerTop, 120);
  auto* from_top = titled.element<mui::Drawer>(top);
  const int bar = titled.window->title_bar_height;
  from_top->progress.value = 1.0f;
  EXPECT_EQ(from_top->panel_rect(), (mui::Rect{0, bar, 400, 120}));
  from_top->progress.value = 0.0f;
  EXPECT_EQ(from_top->panel_rect(), (mui::Rect{0, bar - 120, 400, 120}));
}

// An overlay whose closing opens another one: the stack refuses whatever
// asked it to close this one.
class Meddler : public mui::Element {
 public:
  void close_overlay() override { window->overlays.push_back(window->root.get()); }
};

TEST(DrawerGeometry, OpeningThatTheStackRefusesFailsWithItsCode) {
  Session s;
  ASSERT_TRUE(s.window);
  auto* meddler = s.window->root->add_child<Meddler>();
  s.window->register_element(meddler);
  ASSERT_TRUE(mui::open_overlay(*s.window, meddler, nullptr));
  const int id = _UI_Drawer(s.handle(), L"D", mui::DrawerLeft, 100);
  EXPECT_EQ(_UI_DrawerOpen(s.handle(), id), 0);
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::InvalidState);
  EXPECT_FALSE(s.element<mui::Drawer>(id)->shown);
  s.window->overlays.clear();
}

// A family that is installed under every test set-up and measures unlike the
// one a window starts with.
constexpr wchar_t kWideFamily[] = L"DejaVu Sans Mono";

TEST(OverlayMeasure, TheDialogBodyIsMeasuredInTheFamilyItIsDrawnIn) {
  Session s;
  ASSERT_TRUE(s.window);
  const std::wstring body =
      L"A body long enough to wrap over several lines, so that the family it is measured in decides how many.";
  const int id = _UI_Dialog(s.handle(), L"Title", body.c_str(), L"OK");
  auto* dialog = s.element<mui::Dialog>(id);
  const std::wstring start_family = s.window->theme.font_family;
  s.window->theme.font_family = kWideFamily;
  s.draw();
  std::unique_ptr<mui::RenderContext> ctx = mui::make_measuring_context(*s.window);
  const float width = static_cast<float>(dialog->body_view.w);
  const int drawn = static_cast<int>(ctx->measure_wrapped_text(14.0f, width, body, kWideFamily) + 0.5f);
  const int other = static_cast<int>(ctx->measure_wrapped_text(14.0f, width, body, start_family) + 0.5f);
  if (drawn == other) GTEST_SKIP() << "the two families measure alike here";
  EXPECT_EQ(dialog->body_content_height, drawn);
  EXPECT_EQ(dialog->body_view.h, drawn) << "the whole body is in view";
}

TEST(OverlayMeasure, NotificationTitlesAreMeasuredBold) {
  Session s;
  ASSERT_TRUE(s.window);
  // A family with a bold face of its own (a synthesised bold keeps the widths).
  s.window->theme.font_family = L"DejaVu Sans";
  std::unique_ptr<mui::RenderContext> ctx = mui::make_measuring_context(*s.window);
  const mui::Theme& t = s.window->theme;
  const float text_w = static_cast<float>(320 - 14 - 18);
  const auto height = [&](const std::wstring& text, bool bold) {
    return static_cast<int>(ctx->measure_wrapped_text(t.font_size + 1.0f, text_w, text, t.font_family, bold) + 0.5f);
  };
  // A title just long enough that the bold face needs one line more.
  std::wstring title = L"Wrapped";
  while (height(title, true) == height(title, false) && title.size() < 2000) title += L" word";
  if (height(title, true) == height(title, false)) GTEST_SKIP() << "no bold face measures wider here";

  _UI_Notify(s.handle(), title.c_str(), L"", 0, 60000);
  s.draw();
  const int card = std::max(48, 2 * 13 + height(title, true));
  const mui::Rect stack = s.window->notifications.last_stack;
  EXPECT_EQ(stack.h, 2 * 4 + card + 10);
  mui::Rect bounds;
  ASSERT_TRUE(mui::notification_layer().bounds(*s.window, &bounds));
  EXPECT_EQ(bounds, stack) << "the area other layers ask for is the one drawn";
}

TEST(PopupGeometry, PopoverAndMenuSizesBeforeAndAfterTheFirstPaint) {
  Session s(kPlainLight, 400, 300);
  ASSERT_TRUE(s.window);
  // A trigger at the right edge: the panel is pushed inside, 6 from the edge.
  const int pop = _UI_Popover(s.handle(), 0, L"?", L"Short", 360, 10, 36, 30);
  auto* popover = s.element<mui::Popover>(pop);
  s.window->relayout();
  _UI_PopoverOpen(s.handle(), pop);
  EXPECT_EQ(popover->panel_rect(), (mui::Rect{400 - 6 - 260, 10 + 30 + 12, 260, 80})) << "80 high until measured";
  s.draw();
  EXPECT_EQ(popover->panel_rect().h, 2 * 14 + 22) << "one line once measured";

  const int menu_id = _UI_Menu(s.handle(), 0, L"M", L"An item of some length|x", 10, 10, 60, 30);
  auto* menu = s.element<mui::Menu>(menu_id);
  s.window->relayout();
  EXPECT_EQ(menu->dropdown_rect().w, 180) << "180 wide before the first paint";
  s.draw();
  EXPECT_GT(menu->list_width, 60);
  EXPECT_EQ(menu->dropdown_rect().w, menu->list_width) << "as wide as its widest item needs after it";

  // Items wider than the window: the list is the client width less 12, but
  // never narrower than the button.
  const std::wstring wide(200, L'W');
  const int wide_id = _UI_Menu(s.handle(), 0, L"W", wide.c_str(), 10, 50, 390, 30);
  auto* wide_menu = s.element<mui::Menu>(wide_id);
  s.window->relayout();
  s.draw();
  EXPECT_EQ(wide_menu->list_width, 390);
  _UI_Menu(s.handle(), 0, L"W", wide.c_str(), 10, 90, 50, 30);
  auto* narrow_button = s.element<mui::Menu>(wide_id + 1);
  s.window->relayout();
  s.draw();
  EXPECT_EQ(narrow_button->list_width, 400 - 12);
}

}  // namespace
