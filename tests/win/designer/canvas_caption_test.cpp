// The design window's simulated caption on the canvas beside the caption of
// the Preview window opened from the same design, over the window settings
// the runtime's title bar follows: which caption buttons the Preview window
// has where (its title bar answers), and the pixels the canvas draws there.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "designer/app/gesture_handlers.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/preview_windows.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/text_conversion.h"
#include "src/api/frame.h"
#include "src/core/window/title_bar.h"
#include "src/core/window/window.h"
#include "tests/support/harness/real_pointer.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

namespace kiv::designer {
namespace {

using designer_test::SavingDialogs;
using render_test::Image;

// Pixels of two same-sized areas of two frames that differ clearly (by more
// than a third of the range on some channel): what edge smoothing cannot
// explain.
int clearDifferences(const Image& a, mui::Rect ra, const Image& b, mui::Rect rb) {
  int count = 0;
  for (int dy = 0; dy < ra.h; ++dy) {
    for (int dx = 0; dx < ra.w; ++dx) {
      const uint32_t pa = a.at(ra.x + dx, ra.y + dy);
      const uint32_t pb = b.at(rb.x + dx, rb.y + dy);
      for (int shift : {0, 8, 16}) {
        if (std::abs(render_test::channel(pa, shift) - render_test::channel(pb, shift)) > 85) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

// Pixels of the area that are closer to the caption's ink than to its
// background.
int inkIn(const Image& image, mui::Rect r, uint32_t background, uint32_t ink) {
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      int toInk = 0, toBackground = 0;
      for (int shift : {0, 8, 16}) {
        const int c = render_test::channel(image.at(x, y), shift);
        toInk += std::abs(c - render_test::channel(ink, shift));
        toBackground += std::abs(c - render_test::channel(background, shift));
      }
      if (toInk < toBackground) ++count;
    }
  }
  return count;
}

const char* partName(int part) {
  switch (part) {
    case mui::kTitleBarThemeToggle:
      return "theme";
    case mui::kTitleBarMinimize:
      return "minimise";
    case mui::kTitleBarMaximize:
      return "maximise";
    case mui::kTitleBarClose:
      return "close";
    default:
      return "none";
  }
}

class CanvasCaption : public designer_test::RunningDesigner<SavingDialogs> {
 protected:
  void SetUp() override {
    RunningDesigner::SetUp();
    if (HasFatalFailure()) return;
    // 100 %: the canvas draws the caption at the size the window does.
    for (int step = 0; step < 3; ++step) cycleZoom(shell_);
    ASSERT_FLOAT_EQ(shell_.canvas->zoom, 1.0f);
  }
  void TearDown() override {
    if (shell_.previewWindows.previewWindow != nullptr) DestroyWindow(shell_.previewWindows.previewWindow);
    RunningDesigner::TearDown();
  }
  void set(const char* key, PropValue value) {
    ASSERT_TRUE(shell_.commands.push(
        shell_.document, std::make_unique<SetPropCmd>(shell_.document.activeTree()->uid, key, std::move(value)), false));
  }
  // Rebuilds the canvas with nothing selected and opens the Preview window of
  // the design, with the display's pointer away from both windows so that no
  // caption button is hot; the Preview window, null when it did not open.
  mui::Window* showDesignAndPreview() {
    if (!rebuildCanvas(shell_.rebuild)) {
      ADD_FAILURE() << toUtf8(status());
      return nullptr;
    }
    shell_.canvas->clearSelection();
    openPreviewWindow(shell_.previewWindows);
    mui::Window* preview = mui::find_window(shell_.previewWindows.previewWindow);
    if (preview == nullptr) ADD_FAILURE() << toUtf8(status());
    harness::park_real_pointer();
    pump();
    return preview;
  }
};

TEST_F(CanvasCaption, TheCanvasShowsTheButtonsThePreviewWindowHas) {
  constexpr int kTheme = mui::kTitleBarThemeToggle, kMin = mui::kTitleBarMinimize, kMax = mui::kTitleBarMaximize,
                kClose = mui::kTitleBarClose;
  struct Row {
    const char* name;
    bool noThemeBtn, noMinMax, mica, noTitlebar;
    int theme;  // 1 dark, 2 light
    const char* title;
    std::vector<int> parts;  // the caption buttons from the left
  };
  const Row rows[] = {
      {"every button", false, false, false, false, 2, "登录", {kTheme, kMin, kMax, kClose}},
      {"no theme button", true, false, false, false, 2, "设置", {kMin, kMax, kClose}},
      {"no minimise and maximise", false, true, false, false, 2, "关于", {kTheme, kClose}},
      {"close only", true, true, false, false, 2, "提示", {kClose}},
      {"mica has no theme button", false, false, true, false, 2, "登录", {kMin, kMax, kClose}},
      {"dark: the moon", false, false, false, false, 1, "登录", {kTheme, kMin, kMax, kClose}},
      {"dark, no theme button", true, false, false, false, 1, "设置", {kMin, kMax, kClose}},
      {"no title bar", false, false, false, true, 2, "登录", {}},
  };
  // A child window starts with its theme button off.
  addChildWindow(shell_);
  ASSERT_FALSE(shell_.document.surfaces.back().isMain);
  EXPECT_TRUE(shell_.document.activeTree()->props.getBool("noThemeBtn", false));

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    set("noThemeBtn", PropValue(row.noThemeBtn));
    set("noMinMax", PropValue(row.noMinMax));
    set("mica", PropValue(row.mica));
    set("noTitlebar", PropValue(row.noTitlebar));
    set("theme", PropValue(int64_t{row.theme}));
    set("title", PropValue(std::string(row.title)));
    mui::Window* preview = showDesignAndPreview();
    ASSERT_NE(preview, nullptr);

    const std::wstring name = L"designer_caption_" + std::to_wstring(&row - rows);
    const Image canvasFrame = snapshot((name + L"_canvas").c_str());
    const Image previewFrame = snapshotOf(*preview, (name + L"_preview").c_str());
    ASSERT_FALSE(canvasFrame.empty());
    ASSERT_FALSE(previewFrame.empty());

    const mui::Theme& theme = shell_.canvas->designTheme;
    const mui::Rect c = shell_.canvas->bounds;
    const int h = static_cast<int>(36 * shell_.window->dpi_scale);
    const int w = h * 4 / 3;
    if (row.noTitlebar) {
      EXPECT_EQ(preview->title_bar, nullptr);
      // No caption on the canvas: none of the four button places holds ink.
      const mui::Rect strip{c.x + c.w - 4 * w + 3, c.y + 3, 4 * w - 6, h - 6};
      EXPECT_EQ(inkIn(canvasFrame, strip, theme.panel_bg, theme.titlebar_fg), 0);
      continue;
    }
    ASSERT_NE(preview->title_bar, nullptr);
    const mui::Rect t = preview->title_bar->bounds;
    ASSERT_EQ(t.h, h);

    // Four button places from the right; the ones the window has no button
    // for are empty on both.
    const int count = static_cast<int>(row.parts.size());
    for (int slot = 0; slot < 4; ++slot) {
      const int want = slot < count ? row.parts[count - 1 - slot] : mui::kTitleBarNone;
      SCOPED_TRACE(std::string("place ") + std::to_string(slot) + " from the right: " + partName(want));
      const int at = t.x + t.w - (slot + 1) * w;
      EXPECT_EQ(mui::title_bar_button_at(*preview->title_bar, at + w / 2, t.y + h / 2), want);
      const mui::Rect inPreview{at + 3, t.y + 3, w - 6, h - 6};
      const mui::Rect onCanvas{c.x + c.w - (slot + 1) * w + 3, c.y + 3, w - 6, h - 6};
      const int ink = inkIn(previewFrame, inPreview, theme.titlebar_bg, theme.titlebar_fg);
      if (want == mui::kTitleBarNone) {
        EXPECT_EQ(ink, 0);
      } else {
        EXPECT_GE(ink, 8);
      }
      EXPECT_LE(clearDifferences(canvasFrame, onCanvas, previewFrame, inPreview), 3)
          << "ink on the canvas " << inkIn(canvasFrame, onCanvas, theme.titlebar_bg, theme.titlebar_fg)
          << ", in the window " << ink;
    }
    // The title: the Preview window adds " — 预览" after it, so the first
    // character is compared.
    const int glyph = static_cast<int>(15 * shell_.window->dpi_scale);
    const mui::Rect titleInPreview{t.x + 16, t.y + 3, glyph, h - 6};
    const mui::Rect titleOnCanvas{c.x + 16, c.y + 3, glyph, h - 6};
    EXPECT_GE(inkIn(previewFrame, titleInPreview, theme.titlebar_bg, theme.titlebar_fg), 10);
    EXPECT_LE(clearDifferences(canvasFrame, titleOnCanvas, previewFrame, titleInPreview), 3);
  }
}

// Pixels of two frames' same area that are not exactly equal.
int changedPixels(const Image& a, const Image& b, mui::Rect r) {
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) count += a.at(x, y) != b.at(x, y) ? 1 : 0;
  }
  return count;
}

// A design window narrower than its caption buttons, light and dark: the
// canvas and the Preview window show the buttons that fit wholly, nothing of
// the caption lies left of the window's frame, and the title shows only in
// the room the buttons leave.
TEST_F(CanvasCaption, ANarrowWindowKeepsItsCaptionInside) {
  struct Row {
    int width;
    int theme;  // 1 dark, 2 light
    int shown;  // of the four buttons, those that fit
  };
  const int parts[] = {mui::kTitleBarThemeToggle, mui::kTitleBarMinimize, mui::kTitleBarMaximize,
                       mui::kTitleBarClose};
  const std::string longTitle = "A window title far longer than its bar";
  for (const Row& row : {Row{150, 2, 3}, Row{150, 1, 3}, Row{120, 2, 2}, Row{120, 1, 2}}) {
    SCOPED_TRACE(std::to_string(row.width) + (row.theme == 1 ? " dark" : " light"));
    set("w", PropValue(int64_t{row.width}));
    set("theme", PropValue(int64_t{row.theme}));
    set("noTitlebar", PropValue(false));
    set("title", PropValue(longTitle));
    mui::Window* preview = showDesignAndPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->title_bar, nullptr);
    const std::wstring name =
        L"designer_caption_narrow_" + std::to_wstring(row.width) + (row.theme == 1 ? L"_dark" : L"_light");
    const Image canvasFrame = snapshot((name + L"_canvas").c_str());
    const Image previewFrame = snapshotOf(*preview, (name + L"_preview").c_str());
    // The same design without a title, and without a title bar.
    set("title", PropValue(std::string()));
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
    const Image untitled = snapshot((name + L"_untitled").c_str());
    set("noTitlebar", PropValue(true));
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
    const Image bare = snapshot((name + L"_bare").c_str());
    for (const Image* frame : {&canvasFrame, &previewFrame, &untitled, &bare}) ASSERT_FALSE(frame->empty());

    const mui::Rect c = shell_.canvas->bounds;
    const int h = static_cast<int>(36 * shell_.window->dpi_scale);
    const int w = h * 4 / 3;
    const mui::Theme& theme = shell_.canvas->designTheme;
    ASSERT_EQ(c.w, static_cast<int>(std::lround(row.width * shell_.window->dpi_scale)));
    ASSERT_GE(c.w, row.shown * w);
    ASSERT_LT(c.w, (row.shown + 1) * w);
    const int room = std::max(0, c.w - 16 - row.shown * w);

    // Canvas: left of the frame, the caption leaves no trace; in the bar the
    // titled caption is the untitled one outside the title's room.
    EXPECT_EQ(changedPixels(canvasFrame, bare, mui::Rect{c.x - 16, c.y, 16, h}), 0) << "drawn left of the window";
    EXPECT_EQ(changedPixels(canvasFrame, untitled, mui::Rect{c.x, c.y, 16, h}), 0);
    EXPECT_EQ(changedPixels(canvasFrame, untitled, mui::Rect{c.x + 16 + room, c.y, c.w - 16 - room, h}), 0)
        << "the title outside its room";
    if (room > 0) {
      EXPECT_GT(changedPixels(canvasFrame, untitled, mui::Rect{c.x + 16, c.y, room, h}), 0);
    }

    // Preview window: the same buttons, answered where they are drawn, and
    // no title ink beside its room.
    const mui::Rect t = preview->title_bar->bounds;
    ASSERT_EQ(t.w, c.w);
    ASSERT_EQ(t.h, h);
    for (int slot = 0; slot < 4; ++slot) {
      const int want = slot < row.shown ? parts[3 - slot] : mui::kTitleBarNone;
      SCOPED_TRACE(std::string("place ") + std::to_string(slot) + " from the right: " + partName(want));
      const int at = t.x + t.w - (slot + 1) * w;
      if (at + w / 2 >= t.x) {
        EXPECT_EQ(mui::title_bar_button_at(*preview->title_bar, at + w / 2, t.y + h / 2), want);
      }
      if (want == mui::kTitleBarNone) continue;
      const mui::Rect inPreview{at + 3, t.y + 3, w - 6, h - 6};
      const mui::Rect onCanvas{c.x + c.w - (slot + 1) * w + 3, c.y + 3, w - 6, h - 6};
      EXPECT_GE(inkIn(previewFrame, inPreview, theme.titlebar_bg, theme.titlebar_fg), 8);
      EXPECT_LE(clearDifferences(canvasFrame, onCanvas, previewFrame, inPreview), 3);
    }
    const int buttonsX = t.x + t.w - row.shown * w;
    const int titleEnd = t.x + 16 + room;
    EXPECT_EQ(inkIn(previewFrame, mui::Rect{t.x, t.y, 16, h}, theme.titlebar_bg, theme.titlebar_fg), 0);
    EXPECT_EQ(inkIn(previewFrame, mui::Rect{titleEnd, t.y, buttonsX - titleEnd, h}, theme.titlebar_bg,
                    theme.titlebar_fg),
              0);
    set("noTitlebar", PropValue(false));
  }
}

}  // namespace
}  // namespace kiv::designer
