// Texts far longer than their boxes, handed to the exports as a script hands
// them: labels on one line, wrapped and sizing themselves, a dialog's message,
// a notification's body and a grid cell whose column is fitted to it. Each is
// drawn with glyphs where its box shows the text, and measuring them gives
// sizes that grow with the text; the process lives through all of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "src/core/loop/message_loop.h"
#include "src/widgets/data_view.h"
#include "src/widgets/dialog.h"
#include "tests/support/harness/real_pointer.h"
#include "tests/win/render/render_support.h"

// The exports of the runtime linked into this program.
extern "C" {
int __stdcall _UI_Text(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_SetText(HWND, int, const wchar_t*);
int __stdcall _UI_SetWrap(HWND, int, int);
int __stdcall _UI_SetAutoSize(HWND, int, int);
int __stdcall _UI_Dialog(HWND, const wchar_t*, const wchar_t*, const wchar_t*);
int64_t __stdcall _UI_Notify(HWND, const wchar_t*, const wchar_t*, int, int);
int __stdcall _UI_DataView(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_DataViewSetCell(HWND, int, int, int, const wchar_t*);
int __stdcall _UI_DataViewEnableColumnResize(HWND, int, int);
int __stdcall _UI_MeasureText(HWND, const wchar_t*, double, int, int*, int*);
}

namespace {

using render_test::Image;

constexpr int kFlags = mui::kWindowLight | mui::kWindowNoTitleBar | mui::kWindowFixedSize;
constexpr std::size_t kExportTextLimit = 32768;  // a dialog's message, a notification's body

// Words and spaces without a line break, `units` long.
std::wstring words(std::size_t units) {
  static const std::wstring kWords = L"Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
  std::wstring text;
  text.reserve(units + kWords.size());
  while (text.size() < units) text += kWords;
  text.resize(units);
  return text;
}

void pump() {
  for (int i = 0; i < 20 && mui::pump_once() != 0; ++i) {
  }
}

struct Built {
  mui::Rect shown;      // where the text shows, in window pixels
  uint32_t background;  // what lies under it
};

TEST(LongTexts, DrawWhereTheirBoxesShowThem) {
  const struct Case {
    const char* name;
    std::size_t limit;  // the most the export takes
    std::function<Built(render_test::TestWindow&, const std::wstring&)> build;
  } cases[] = {
      {"label on one line", SIZE_MAX,
       [](render_test::TestWindow& w, const std::wstring& text) {
         const int id = _UI_Text(w->handle, 0, L"", 20, 20, 400, 24);
         EXPECT_EQ(_UI_SetText(w->handle, id, text.c_str()), 1);
         return Built{{20, 20, 400, 24}, w->theme.window_bg};
       }},
      {"wrapped label", SIZE_MAX,
       [](render_test::TestWindow& w, const std::wstring& text) {
         const int id = _UI_Text(w->handle, 0, L"", 20, 20, 400, 300);
         EXPECT_EQ(_UI_SetText(w->handle, id, text.c_str()), 1);
         EXPECT_EQ(_UI_SetWrap(w->handle, id, 1), 1);
         return Built{{20, 20, 400, 300}, w->theme.window_bg};
       }},
      {"label sized to its one line", SIZE_MAX,
       [](render_test::TestWindow& w, const std::wstring& text) {
         const int id = _UI_Text(w->handle, 0, L"", 20, 20, 100, 24);
         EXPECT_EQ(_UI_SetText(w->handle, id, text.c_str()), 1);
         EXPECT_EQ(_UI_SetAutoSize(w->handle, id, 0), 1);
         return Built{{20, 20, 600, 24}, w->theme.window_bg};
       }},
      {"label sized to its wrapped text", SIZE_MAX,
       [](render_test::TestWindow& w, const std::wstring& text) {
         const int id = _UI_Text(w->handle, 0, L"", 20, 20, 100, 24);
         EXPECT_EQ(_UI_SetText(w->handle, id, text.c_str()), 1);
         EXPECT_EQ(_UI_SetAutoSize(w->handle, id, 400), 1);
         return Built{{20, 20, 400, 400}, w->theme.window_bg};
       }},
      {"dialog message", kExportTextLimit,
       [](render_test::TestWindow& w, const std::wstring& text) {
         const int id = _UI_Dialog(w->handle, L"Notice", text.c_str(), L"OK");
         EXPECT_GT(id, 0);
         w.frame();  // lays the dialog out
         const auto* dialog = dynamic_cast<const mui::Dialog*>(w->element_by_id(id));
         EXPECT_NE(dialog, nullptr);
         return Built{dialog != nullptr ? dialog->body_view : mui::Rect{}, w->theme.panel_bg};
       }},
      {"notification body", kExportTextLimit,
       [](render_test::TestWindow& w, const std::wstring& text) {
         EXPECT_NE(_UI_Notify(w->handle, L"Notice", text.c_str(), 0, 60000), 0);
         // The card stands 16 pixels in from the top right, 320 wide, its
         // body 18 in from its left below the title.
         RECT client{};
         GetClientRect(w->handle, &client);
         return Built{{client.right - 318, 64, 280, 200}, w->theme.elevated_bg};
       }},
      {"grid cell fitted to its column", SIZE_MAX,
       [](render_test::TestWindow& w, const std::wstring& text) {
         const int id = _UI_DataView(w->handle, 0, L"Note|City", L"short\tLondon", 1, 20, 20, 600, 200);
         EXPECT_EQ(_UI_DataViewSetCell(w->handle, id, 0, 0, text.c_str()), 1);
         EXPECT_EQ(_UI_DataViewEnableColumnResize(w->handle, id, 1), 1);
         auto* grid = dynamic_cast<mui::DataView*>(w->element_by_id(id));
         EXPECT_NE(grid, nullptr);
         if (grid == nullptr) return Built{};
         w.frame();
         // A double click on the divider after the note fits the column to its texts.
         const mui::Rect note = grid->cell_rect(0, 0);
         const LPARAM at = MAKELPARAM(note.x + note.w, grid->bounds.y + 4);
         harness::post_pointer(w->handle, WM_LBUTTONDOWN, MK_LBUTTON, at);
         harness::post_pointer(w->handle, WM_LBUTTONUP, 0, at);
         harness::post_pointer(w->handle, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
         harness::post_pointer(w->handle, WM_LBUTTONUP, 0, at);
         pump();
         w.frame();
         const mui::Rect fitted = grid->cell_rect(0, 0);
         EXPECT_GT(fitted.w, note.w) << "the column grew to its long text";
         return Built{{fitted.x, fitted.y + 2, 560, fitted.h - 4},
                      render_test::over(w->theme.panel_bg, w->theme.window_bg)};
       }},
  };
  for (const std::size_t length : {std::size_t{3000}, std::size_t{100000}}) {
    for (const Case& c : cases) {
      const std::size_t units = std::min(length, c.limit);
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(units) + " units");
      render_test::TestWindow window(kFlags, 680, 480, L"Long texts");
      ASSERT_TRUE(window.window);
      window->show();
      pump();
      const Built built = c.build(window, words(units));
      pump();
      const Image image = window.frame();
      ASSERT_FALSE(image.empty());
      std::wstring name = L"long_text_";
      for (const char* p = c.name; *p != '\0'; ++p) name += *p == ' ' ? L'_' : static_cast<wchar_t>(*p);
      render_test::save_png(image, name + L"_" + std::to_wstring(units));
      ASSERT_GT(built.shown.w, 0);
      ASSERT_GT(built.shown.h, 0);
      const mui::Rect inside{built.shown.x, built.shown.y, std::min(built.shown.w, image.width - built.shown.x),
                             std::min(built.shown.h, image.height - built.shown.y)};
      EXPECT_TRUE(render_test::drawn_in(image, inside, built.background, 60)) << "glyphs where the text shows";
    }
  }
}

// Measuring a long text gives what its pieces add up to: the width of one
// line grows with the text and a wrapped height with its lines.
TEST(LongTexts, MeasureAsTheirPiecesAddUp) {
  render_test::TestWindow window(kFlags, 400, 300, L"Long texts");
  ASSERT_TRUE(window.window);
  int unit_w = 0, unit_h = 0;
  const std::wstring unit = words(1000);
  ASSERT_EQ(_UI_MeasureText(window->handle, unit.c_str(), 0.0, 0, &unit_w, &unit_h), 1);
  ASSERT_GT(unit_w, 1000);
  ASSERT_GT(unit_h, 0);
  int wrapped_unit_h = 0, ignored = 0;
  ASSERT_EQ(_UI_MeasureText(window->handle, unit.c_str(), 0.0, 300, &ignored, &wrapped_unit_h), 1);
  // Texts wider than 10,000 pixels, measured in one layout and in pieces.
  for (const std::size_t units : {std::size_t{1800}, std::size_t{3000}, std::size_t{100000}}) {
    SCOPED_TRACE(std::to_string(units) + " units");
    const std::wstring text = words(units);
    const double thousands = static_cast<double>(units) / 1000.0;
    int w = 0, h = 0;
    ASSERT_EQ(_UI_MeasureText(window->handle, text.c_str(), 0.0, 0, &w, &h), 1);
    const double expected_w = unit_w * thousands;
    EXPECT_NEAR(w, expected_w, expected_w * 0.01) << "one line as wide as its thousands";
    EXPECT_EQ(h, unit_h) << "and one line high";
    ASSERT_EQ(_UI_MeasureText(window->handle, text.c_str(), 0.0, 300, &w, &h), 1);
    EXPECT_EQ(w, 300);
    const double expected_h = wrapped_unit_h * thousands;
    EXPECT_NEAR(h, expected_h, expected_h * 0.03) << "wrapped, as high as its lines";
  }
}

}  // namespace
