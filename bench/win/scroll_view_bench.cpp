// Frame cost of a scroll view that holds many more children than it shows:
// 2,000 buttons in a column, scrolled to the middle, of which 16 can show
// (15 rows of the view, one more after a half-row scroll), beside its floor in
// the same process: the same view holding only those 16 buttons, with spacers
// in place of the others so that the content height, the scroll position and
// the pixels are the same. Both are made through KIV.dll's exports as a script
// makes them. Figures per frame, each the median of alternating rounds (each
// window in front while it draws): a whole frame through the system's paint
// path (invalidate, then update), and a scroll step (half a row down or back
// up, which invalidates the whole window) to its frame. CPU time of the UI
// thread and of the whole process, and wall time.
//
//   bench_scroll_view_bench.exe [rounds] [frames per round]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"

namespace {

using bench::drain;
using bench::print;
using bench::Times;

constexpr int kFlagsNoTitleBarFixed = 0x0010 | 0x1000 | 0x0200;  // light theme
constexpr int kWindowW = 400;
constexpr int kWindowH = 600;
constexpr int kButtons = 2000;
constexpr int kButtonH = 32;
constexpr int kRow = kButtonH + 8;  // the scroll view's column puts 8 pixels between children
constexpr int kFirstShown = kButtons / 2;
constexpr int kOffset = kFirstShown * kRow;  // the first shown button at the view's top
constexpr int kStep = kRow / 2;              // a scroll step: half a row
// Rows that show at the offset or one step below it.
constexpr int kShown = (kWindowH + kStep + kRow - 1) / kRow;

struct Kiv {
  HWND(__stdcall* window_create)(const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* window_show)(HWND) = nullptr;
  int(__stdcall* window_close)(HWND) = nullptr;
  int(__stdcall* begin_update)(HWND) = nullptr;
  int(__stdcall* end_update)(HWND) = nullptr;
  int(__stdcall* scroll_view)(HWND, int, int, int, int, int) = nullptr;
  int(__stdcall* scroll_content)(HWND, int) = nullptr;
  int(__stdcall* scroll_set)(HWND, int, int) = nullptr;
  int(__stdcall* scroll_get)(HWND, int) = nullptr;
  int(__stdcall* scroll_range)(HWND, int) = nullptr;
  int(__stdcall* button)(HWND, int, const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* panel)(HWND, int, int, int, int, int) = nullptr;

  // Finds every export; the program ends when KIV.dll does not load or lacks one.
  Kiv() {
    using dll_bench::find;
    const bool found = find(window_create, "_UI_WindowCreateEx") && find(window_show, "_UI_WindowShow") &&
                       find(window_close, "_UI_WindowClose") && find(begin_update, "_UI_BeginUpdate") &&
                       find(end_update, "_UI_EndUpdate") && find(scroll_view, "_UI_ScrollView") &&
                       find(scroll_content, "_UI_ScrollGetContent") && find(scroll_set, "_UI_ScrollSetPosition") &&
                       find(scroll_get, "_UI_ScrollGetPosition") && find(scroll_range, "_UI_ScrollGetRange") &&
                       find(button, "_UI_Button") && find(panel, "_UI_Panel");
    if (!bench::check(found, "every export was found")) std::exit(bench::exit_code());
  }
};

struct View {
  HWND window = nullptr;
  int id = 0;
};

// A window filled by a scroll view of the 2,000 buttons' column, scrolled to
// the middle; with `only_shown`, the buttons that cannot show are left out and
// spacers keep their place.
View make_view(Kiv& kiv, bool only_shown) {
  View v;
  v.window = kiv.window_create(only_shown ? L"the buttons that show" : L"2,000 buttons", 0, 0, kWindowW, kWindowH,
                               kFlagsNoTitleBarFixed);
  if (!bench::check(v.window != nullptr, "window creation")) std::exit(bench::exit_code());
  kiv.begin_update(v.window);
  v.id = kiv.scroll_view(v.window, 0, 0, 0, kWindowW, kWindowH);
  const int content = kiv.scroll_content(v.window, v.id);
  bool made = v.id != 0 && content != 0;
  const int last_shown = kFirstShown + kShown - 1;
  if (only_shown) made = made && kiv.panel(v.window, content, 0, 0, kWindowW, kFirstShown * kRow - 8) != 0;
  for (int i = 0; i < kButtons; ++i) {
    if (only_shown && (i < kFirstShown || i > last_shown)) continue;
    const std::wstring text = L"Button " + std::to_wstring(i);
    made = made && kiv.button(v.window, content, text.c_str(), i % 2, 0, 0, kWindowW - 24, kButtonH) != 0;
  }
  if (only_shown) {
    made = made && kiv.panel(v.window, content, 0, 0, kWindowW, (kButtons - 1 - last_shown) * kRow - 8) != 0;
  }
  kiv.end_update(v.window);
  if (!bench::check(made, "the scroll view of %s was made", only_shown ? "the shown buttons" : "2,000 buttons")) {
    std::exit(bench::exit_code());
  }
  kiv.scroll_set(v.window, v.id, kOffset);
  bench::check(kiv.scroll_get(v.window, v.id) == kOffset, "the view was scrolled to %d", kOffset);
  kiv.window_show(v.window);
  UpdateWindow(v.window);
  drain();
  return v;
}

void to_front(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  drain();
}

void redraw(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
  UpdateWindow(window);
}

void ratio(const char* what, const Times& many, const Times& shown) {
  std::printf("%-50s %9.2f %9.2f %9.2f\n", what, many.thread_ms / shown.thread_ms, many.process_ms / shown.process_ms,
              many.wall_ms / shown.wall_ms);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int per_round = argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;
  Kiv kiv;
  const View many = make_view(kiv, false);
  const View shown = make_view(kiv, true);
  // Same content height, so the same scroll position and bar.
  bench::check(kiv.scroll_range(many.window, many.id) == kiv.scroll_range(shown.window, shown.id),
               "both views scroll over the same range (%d, %d)", kiv.scroll_range(many.window, many.id),
               kiv.scroll_range(shown.window, shown.id));

  std::printf("%-50s %9s %9s %9s\n", "per frame, ms", "thread", "process", "wall");
  Times many_frame, shown_frame;
  std::tie(many_frame, shown_frame) = bench::alternating_rounds(
      rounds, per_round, &Times::thread_ms, [&] { to_front(many.window); }, [&](int) { redraw(many.window); },
      [&] { to_front(shown.window); }, [&](int) { redraw(shown.window); });
  print("2,000 buttons, 16 can show: whole frame", many_frame, rounds * per_round);
  print("floor: the 16 buttons alone: whole frame", shown_frame, rounds * per_round);

  // Half a row down or back up: the view lays its content out again and the
  // whole window is repainted.
  const auto scroll = [&](const View& v, int i) {
    kiv.scroll_set(v.window, v.id, kOffset + (i % 2 == 0 ? kStep : 0));
    UpdateWindow(v.window);
  };
  Times many_scroll, shown_scroll;
  std::tie(many_scroll, shown_scroll) = bench::alternating_rounds(
      rounds, per_round, &Times::thread_ms, [&] { to_front(many.window); }, [&](int i) { scroll(many, i); },
      [&] { to_front(shown.window); }, [&](int i) { scroll(shown, i); });
  print("2,000 buttons: scroll step to its frame", many_scroll, rounds * per_round);
  print("floor: the 16 buttons: scroll step to its frame", shown_scroll, rounds * per_round);

  if (bench::ratios_hold()) {
    std::printf("\n%-50s %9s %9s %9s   (2,000 buttons / floor)\n", "ratio", "thread", "process", "wall");
    ratio("whole frame", many_frame, shown_frame);
    ratio("scroll step to its frame", many_scroll, shown_scroll);
  }
  kiv.window_close(many.window);
  kiv.window_close(shown.window);
  drain();
  return bench::exit_code();
}
