// Window creation with each flag, showing, the window manager's attributes
// (through a setter that records them and can refuse), the border the frame
// draws when the system refuses its colour, and DPI changes.
#include <map>
#include <vector>

#include "src/api/frame.h"
#include "src/core/window/system_theme_win32.h"
#include "src/core/window/title_bar.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::hex;
using render_test::Image;
using render_test::TestWindow;

constexpr DWORD kCloak = 13;
constexpr DWORD kDarkMode = 20;
constexpr DWORD kCornerPreference = 33;
constexpr DWORD kBorderColor = 34;
constexpr DWORD kSystemBackdrop = 38;

struct AttributeCall {
  HWND window;
  DWORD attribute;
  DWORD value;
  bool frame_drawn;  // the window had drawn a frame when the call came
};

// What the recording setter saw, and what it refuses.
std::vector<AttributeCall> g_calls;
std::vector<DWORD> g_refused;
mui::Window* g_watched = nullptr;

HRESULT recording_setter(HWND window, DWORD attribute, const void* value, DWORD size) {
  const DWORD v = size == sizeof(DWORD) ? *static_cast<const DWORD*>(value) : 0;
  const bool drawn = g_watched != nullptr && mui::window_frame_bitmap(*g_watched) != nullptr;
  g_calls.push_back({window, attribute, v, drawn});
  for (DWORD refused : g_refused) {
    if (refused == attribute) return E_NOTIMPL;
  }
  return S_OK;
}

// Installs the recording setter for one test; `refused` attributes fail.
struct AttributeScope {
  explicit AttributeScope(std::vector<DWORD> refused = {}) {
    g_calls.clear();
    g_refused = std::move(refused);
    mui::set_window_attribute_setter(&recording_setter);
  }
  ~AttributeScope() {
    mui::set_window_attribute_setter(nullptr);
    g_calls.clear();
    g_refused.clear();
    g_watched = nullptr;
  }
  // Values given to one attribute, in order.
  static std::vector<DWORD> values(DWORD attribute) {
    std::vector<DWORD> out;
    for (const AttributeCall& c : g_calls)
      if (c.attribute == attribute) out.push_back(c.value);
    return out;
  }
};

using Values = std::vector<DWORD>;

TEST(WindowFlags, EachFlagShapesTheWindow) {
  struct Case {
    const char* name;
    int flags;
    Values corner;     // corner preference values set
    Values dark_mode;  // dark title bar values set, in order
    bool title_bar;
    bool min_max;
    bool theme_toggle;
    bool tool_window;
    bool topmost;
    bool sizing_frame;
    int theme_mode;
  };
  const Case cases[] = {
      {"none", 0, {2}, {1, 0}, true, true, true, false, false, true, mui::kThemeModeSystem},
      {"square corners", 0x0002, {1}, {1, 0}, true, true, true, false, false, true, mui::kThemeModeSystem},
      {"mica", 0x0004, {2}, {1, 0}, true, true, false, false, false, true, mui::kThemeModeSystem},
      {"acrylic", 0x0008, {2}, {1, 0}, true, true, false, false, false, true, mui::kThemeModeSystem},
      {"no title bar", 0x0010, {2}, {1, 0}, false, false, false, false, false, true, mui::kThemeModeSystem},
      {"tool window", 0x0020, {2}, {1, 0}, true, true, true, true, false, true, mui::kThemeModeSystem},
      {"topmost", 0x0040, {2}, {1, 0}, true, true, true, false, true, true, mui::kThemeModeSystem},
      {"centred", 0x0080, {2}, {1, 0}, true, true, true, false, false, true, mui::kThemeModeSystem},
      {"dark", 0x0100, {2}, {0, 1}, true, true, true, false, false, true, mui::kThemeModeDark},
      {"light", 0x0200, {2}, {1, 0}, true, true, true, false, false, true, mui::kThemeModeSystem},
      {"no minimise and maximise", 0x0400, {2}, {1, 0}, true, false, true, false, false, true,
       mui::kThemeModeSystem},
      {"no theme button", 0x0800, {2}, {1, 0}, true, true, false, false, false, true, mui::kThemeModeSystem},
      {"fixed size", 0x1000, {2}, {1, 0}, true, true, true, false, false, false, mui::kThemeModeSystem},
      {"all that go together", 0x1EF6, {1}, {1, 0}, false, false, false, true, true, false,
       mui::kThemeModeSystem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributeScope attributes;
    TestWindow w(c.flags, 320, 200);
    ASSERT_TRUE(w.window);
    HWND handle = w->handle;
    EXPECT_EQ(w->flags, c.flags);
    EXPECT_FALSE(IsWindowVisible(handle)) << "created hidden";

    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    const LONG_PTR ex_style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    EXPECT_EQ(style & 0x820B0000, 0x820B0000);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, c.sizing_frame);
    EXPECT_EQ((ex_style & WS_EX_TOOLWINDOW) != 0, c.tool_window);
    EXPECT_EQ((ex_style & WS_EX_TOPMOST) != 0, c.topmost);
    EXPECT_NE(ex_style & WS_EX_ACCEPTFILES, 0);
    EXPECT_NE(ex_style & WS_EX_NOREDIRECTIONBITMAP, 0);

    EXPECT_EQ(w->has_title_bar != 0, c.title_bar);
    auto* bar = static_cast<mui::TitleBar*>(w->title_bar);
    ASSERT_EQ(bar != nullptr, c.title_bar);
    if (bar != nullptr) {
      EXPECT_EQ(bar->show_min_max, c.min_max);
      EXPECT_EQ(bar->show_theme_toggle, c.theme_toggle);
      EXPECT_EQ(bar->bounds.h, static_cast<int>(36 * w->dpi_scale));
    }

    EXPECT_EQ(w->theme_mode, c.theme_mode);
    const bool dark = (c.flags & 0x0100) != 0;
    EXPECT_EQ(mui::theme_is_dark(w->theme), dark);
    EXPECT_EQ(AttributeScope::values(kDarkMode), c.dark_mode);
    EXPECT_EQ(AttributeScope::values(kCornerPreference), c.corner);
    EXPECT_EQ(AttributeScope::values(kBorderColor), Values{mui::border_color_attribute_value(w->theme.window_border)});
    EXPECT_EQ(w->border_color_applied, 1);
    // A backdrop is applied only where the system has one; without a request
    // nothing is asked for.
    const bool wants_backdrop = (c.flags & 0x000C) != 0;
    if (!wants_backdrop) {
      EXPECT_EQ(w->backdrop_supported, 0);
    }
    EXPECT_EQ(AttributeScope::values(kSystemBackdrop),
              w->backdrop_supported ? Values{(c.flags & 0x0004) ? 2u : 3u} : Values{});
  }
}

// The hit test's answer at the edges and corners: every window can be sized
// by its user unless it was made fixed-size or is maximised, whatever its
// other flags. Points are taken 1 pixel inside the client area, on the
// middle of each edge and at each corner.
TEST(WindowFlags, EveryWindowButAFixedOrMaximisedOneHasResizeZones) {
  struct Case {
    const char* name;
    int flags;
    bool maximise;
    bool resizable;
  };
  const Case cases[] = {
      {"none", 0, false, true},
      {"square corners", 0x0002, false, true},
      {"mica", 0x0004, false, true},
      {"acrylic", 0x0008, false, true},
      {"no title bar", 0x0010, false, true},
      {"tool window", 0x0020, false, true},
      {"topmost", 0x0040, false, true},
      {"centred", 0x0080, false, true},
      {"dark", 0x0100, false, true},
      {"light", 0x0200, false, true},
      {"no minimise and maximise", 0x0400, false, true},
      {"no theme button", 0x0800, false, true},
      {"centred without a theme button (a designed child window)", 0x0880, false, true},
      {"dark, topmost, no title bar", 0x0150, false, true},
      {"everything but fixed size", 0x0EF6, false, true},
      {"fixed size", 0x1000, false, false},
      {"fixed size, centred, no theme button", 0x1880, false, false},
      {"fixed size with everything", 0x1EF6, false, false},
      {"maximised", 0, true, false},
      {"maximised, centred", 0x0080, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w(c.flags, 320, 200);
    ASSERT_TRUE(w.window);
    if (c.maximise) {
      ShowWindow(w->handle, SW_MAXIMIZE);
      ASSERT_TRUE(w->maximized);
    }
    const RECT client = w->client_rect();
    const int right = client.right - client.left - 2;
    const int bottom = client.bottom - client.top - 2;
    const int mid_x = (client.right - client.left) / 2;
    const int mid_y = (client.bottom - client.top) / 2;
    const struct {
      const char* where;
      int x, y;
      LRESULT zone;
    } points[] = {
        {"top left", 1, 1, HTTOPLEFT},        {"top", mid_x, 1, HTTOP},
        {"top right", right, 1, HTTOPRIGHT},  {"left", 1, mid_y, HTLEFT},
        {"right", right, mid_y, HTRIGHT},     {"bottom left", 1, bottom, HTBOTTOMLEFT},
        {"bottom", mid_x, bottom, HTBOTTOM},  {"bottom right", right, bottom, HTBOTTOMRIGHT},
    };
    for (const auto& p : points) {
      SCOPED_TRACE(p.where);
      POINT screen{p.x, p.y};
      ASSERT_TRUE(ClientToScreen(w->handle, &screen));
      const LRESULT hit = mui::non_client_hit_test(*w, screen.x, screen.y);
      if (c.resizable) {
        EXPECT_EQ(hit, p.zone);
      } else {
        EXPECT_TRUE(hit < HTLEFT || hit > HTBOTTOMRIGHT) << "a sizing zone: " << hit;
      }
      // The window procedure gives the same answer.
      EXPECT_EQ(SendMessageW(w->handle, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), hit);
    }
    // Inside the zones the title bar still moves the window.
    if ((c.flags & 0x0010) == 0) {
      POINT caption{40, 12};
      ASSERT_TRUE(ClientToScreen(w->handle, &caption));
      EXPECT_EQ(mui::non_client_hit_test(*w, caption.x, caption.y), HTCAPTION);
    }
  }
}

TEST(WindowFlags, ShowingUncloaksOnlyAfterTheFirstFrame) {
  AttributeScope attributes;
  TestWindow w;
  ASSERT_TRUE(w.window);
  g_watched = w.window.get();
  mui::release_render_target(*w);  // so that the frame show() draws is seen
  g_calls.clear();
  w->show();
  EXPECT_TRUE(IsWindowVisible(w->handle));
  std::vector<AttributeCall> cloaking;
  for (const AttributeCall& c : g_calls)
    if (c.attribute == kCloak) cloaking.push_back(c);
  ASSERT_EQ(cloaking.size(), 2u);
  EXPECT_EQ(cloaking[0].value, 1u);
  EXPECT_FALSE(cloaking[0].frame_drawn);
  EXPECT_EQ(cloaking[1].value, 0u);
  EXPECT_TRUE(cloaking[1].frame_drawn) << "uncloaked before the first frame was drawn";
  w->hide();
  EXPECT_FALSE(IsWindowVisible(w->handle));

  // Where the system cannot cloak, the window is shown all the same and not uncloaked.
  g_refused = {kCloak};
  g_calls.clear();
  w->show();
  EXPECT_TRUE(IsWindowVisible(w->handle));
  EXPECT_EQ(AttributeScope::values(kCloak), Values{1});
}

TEST(WindowFlags, RefusedBorderColourIsDrawnByTheFrame) {
  struct Case {
    const char* name;
    std::vector<DWORD> refused;
    bool drawn;
  };
  const Case cases[] = {{"accepted", {}, false}, {"refused", {kBorderColor}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributeScope attributes(c.refused);
    TestWindow w;
    ASSERT_TRUE(w.window);
    EXPECT_EQ(w->border_color_applied, c.drawn ? 0 : 1);
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    const uint32_t edge = c.drawn ? w->theme.window_border : w->theme.window_bg;
    EXPECT_EQ(hex(image.at(0, 200)), hex(edge));
    EXPECT_EQ(hex(image.at(image.width - 1, 200)), hex(edge));
    EXPECT_EQ(hex(image.at(200, image.height - 1)), hex(edge));
    EXPECT_EQ(hex(image.at(1, 200)), hex(w->theme.window_bg));

    // The theme button sets the colour again and remembers the answer.
    auto* bar = static_cast<mui::TitleBar*>(w->title_bar);
    const int toggle_x = 300, y = 10;
    bar->on_mouse_down(toggle_x, y, mui::MouseButton::Left);
    bar->on_mouse_up(toggle_x, y, mui::MouseButton::Left);
    EXPECT_EQ(w->border_color_applied, c.drawn ? 0 : 1);
    const Image dark = w.frame();
    EXPECT_EQ(hex(dark.at(0, 200)), hex(c.drawn ? w->theme.window_border : w->theme.window_bg));
    if (c.drawn) {
      // Maximised windows draw no border.
      ShowWindow(w->handle, SW_MAXIMIZE);
      const Image maximised = w.frame();
      EXPECT_EQ(hex(maximised.at(0, 200)), hex(w->theme.window_bg));
      ShowWindow(w->handle, SW_HIDE);
    }
  }
}

// Counts the layout passes that reach it.
class MeasureCounter : public mui::Element {
 public:
  void measure(mui::ITextMeasurer& measurer, const mui::Theme& theme, float scale) override {
    ++passes;
    Element::measure(measurer, theme, scale);
  }
  int passes = 0;
};

bool has_update_region(HWND window) {
  RECT r{};
  return GetUpdateRect(window, &r, FALSE) != FALSE;
}

TEST(WindowUpdates, AnInvalidationAfterAPaintIsNeverLost) {
  // Invalidations before a paint collapse into one; each paint starts afresh.
  TestWindow w;
  ASSERT_TRUE(w.window);
  w->show();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    UpdateWindow(w->handle);
    ASSERT_FALSE(has_update_region(w->handle));
    if (round == 1) {
      w->invalidate_rect(mui::Rect{10, 10, 20, 20});
    } else {
      w->invalidate();
      w->invalidate();
    }
    EXPECT_TRUE(has_update_region(w->handle));
  }
}

TEST(WindowUpdates, AConfinementMarksOnlyItsElementAndLosesNothingAfterIt) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  mui::Panel* area = w.panel({40, 60, 100, 50}, 0xFF3060C0);
  w->show();
  w->relayout();
  UpdateWindow(w->handle);
  ASSERT_FALSE(has_update_region(w->handle));
  const int margin = static_cast<int>(24.0f * w->dpi_scale);
  const RECT grown{area->bounds.x - margin, area->bounds.y - margin, area->bounds.x + area->bounds.w + margin,
                   area->bounds.y + area->bounds.h + margin};
  RECT client{};
  GetClientRect(w->handle, &client);
  RECT dirty{};
  {
    const mui::RepaintConfinement confined(w.window.get(), area);
    ASSERT_TRUE(w->begin_update());
    ASSERT_TRUE(w->end_update());
    w->invalidate();
    w->request_repaint();  // what a setter asks for
    ASSERT_TRUE(GetUpdateRect(w->handle, &dirty, FALSE));
    EXPECT_TRUE(EqualRect(&dirty, &grown)) << dirty.left << "," << dirty.top << "," << dirty.right << "," << dirty.bottom;
    {
      const mui::RepaintConfinement none(w.window.get(), nullptr);  // changes nothing: the outer one holds
      w->invalidate();
      ASSERT_TRUE(GetUpdateRect(w->handle, &dirty, FALSE));
      EXPECT_TRUE(EqualRect(&dirty, &grown));
    }
  }
  // A change after the confinement repaints the whole window: the requests
  // made inside do not stand for it.
  w->request_repaint();
  ASSERT_TRUE(GetUpdateRect(w->handle, &dirty, FALSE));
  EXPECT_TRUE(EqualRect(&dirty, &client));

  // A whole-window mark made before a confinement stays whole.
  UpdateWindow(w->handle);
  w->invalidate();
  {
    const mui::RepaintConfinement confined(w.window.get(), area);
    w->invalidate();
  }
  ASSERT_TRUE(GetUpdateRect(w->handle, &dirty, FALSE));
  EXPECT_TRUE(EqualRect(&dirty, &client));
}

TEST(WindowUpdates, ABracketDefersLayoutToItsEnd) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  auto* counter = w->root->add_child<MeasureCounter>();
  w->show();  // hidden windows keep no update region
  UpdateWindow(w->handle);  // paints what is pending, through the window's own paint handling
  const int before = counter->passes;

  ASSERT_TRUE(w->begin_update());
  ASSERT_TRUE(w->begin_update());
  std::vector<mui::Panel*> panels;
  for (int i = 0; i < 100; ++i) {
    auto* panel = w->root->add_child<mui::Panel>();
    ASSERT_NE(mui::add_element(w.window.get(), panel, 10 + i, 60, 20, 20), 0);
    panels.push_back(panel);
  }
  w->relayout();           // a setter's relayout only marks the layout pending
  mui::render_frame(*w, nullptr);  // and so does a frame drawn meanwhile
  EXPECT_EQ(counter->passes, before);
  EXPECT_FALSE(has_update_region(w->handle)) << "nothing invalidated inside the bracket";
  EXPECT_EQ(panels.back()->bounds.w, 0);

  ASSERT_TRUE(w->end_update());
  EXPECT_EQ(counter->passes, before) << "still one level open";
  ASSERT_TRUE(w->end_update());
  EXPECT_EQ(counter->passes, before + 1) << "one layout at the end";
  EXPECT_TRUE(has_update_region(w->handle));
  EXPECT_EQ(panels.back()->bounds, (mui::Rect{109, 60, 20, 20}));
  EXPECT_FALSE(w->end_update());
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::InvalidState);
}

TEST(WindowDpi, DpiChangeLaysTheWindowOutAtTheNewScale) {
  TestWindow w(0x0200, 480, 320);
  ASSERT_TRUE(w.window);
  ASSERT_EQ(w->dpi_scale, 1.0f) << "the test display runs at 96 DPI";
  mui::Panel* panel = w.panel({20, 60, 100, 50}, 0xFF3060C0);
  w->relayout();
  w.frame();
  ASSERT_FALSE(w->render.caches.text_formats.empty());

  RECT outer{};
  GetWindowRect(w->handle, &outer);
  struct Case {
    int dpi;
    float scale;
  };
  for (const Case& c : {Case{144, 1.5f}, Case{96, 1.0f}}) {
    SCOPED_TRACE(c.dpi);
    const int width = static_cast<int>(480 * c.scale);
    const int height = static_cast<int>(320 * c.scale);
    RECT suggested{outer.left, outer.top, outer.left + width, outer.top + height};
    SendMessageW(w->handle, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(w->dpi, c.dpi);
    EXPECT_EQ(w->dpi_scale, c.scale);
    const RECT client = w->client_rect();
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);

    const Image image = w.frame();
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    render_test::save_png(image, c.dpi == 144 ? L"dpi_144" : L"dpi_96");
    const uint32_t bg = w->theme.window_bg;
    const int bar = static_cast<int>(36 * c.scale);
    const int button = 4 * bar / 3;
    EXPECT_EQ(w->title_bar->bounds, (mui::Rect{0, 0, width, bar}));
    EXPECT_EQ(panel->bounds, (mui::Rect{static_cast<int>(20 * c.scale), static_cast<int>(60 * c.scale),
                                        static_cast<int>(100 * c.scale), static_cast<int>(50 * c.scale)}));
    // The panel's pixels sit on its scaled rectangle.
    const mui::Rect p = panel->bounds;
    EXPECT_EQ(hex(image.at(p.x + p.w / 2, p.y + p.h / 2)), hex(0xFF3060C0u));
    EXPECT_EQ(hex(image.at(p.x + 4, p.y + p.h / 2)), hex(0xFF3060C0u));
    EXPECT_EQ(hex(image.at(p.x - 1, p.y + p.h / 2)), hex(bg));
    EXPECT_EQ(hex(image.at(p.x + p.w, p.y + p.h / 2)), hex(bg));
    // The close glyph (lines of 1.2 px x scale through the button's centre)
    // sits in the last button; the button left of it ends where the scale says.
    EXPECT_EQ(mui::title_bar_button_at(*w->title_bar, width - button, bar / 2), mui::kTitleBarClose);
    EXPECT_EQ(mui::title_bar_button_at(*w->title_bar, width - button - 1, bar / 2), mui::kTitleBarMaximize);
    const uint32_t centre = image.at(width - button / 2, bar / 2);
    EXPECT_NE(hex(centre), hex(bg)) << "the close glyph's crossing";
    EXPECT_EQ(hex(image.at(width - button / 2, bar + 2)), hex(bg)) << "below the bar";
    // The title's text format of the old scale was dropped, one for this scale made.
    auto title_format = [&](float scale) {
      const mui::TextFormatKey key{w->theme.font_family, static_cast<int32_t>(15 * scale * 16 + 0.5f), false, false};
      return w->render.caches.text_formats.count(key);
    };
    EXPECT_EQ(title_format(c.scale), 1u);
    EXPECT_EQ(title_format(c.scale == 1.0f ? 1.5f : 1.0f), 0u);
  }
}

}  // namespace
