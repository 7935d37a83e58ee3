// Time until the pictures in view have loaded when a scroll view's column
// holds 200 pictures, each from its own small file, of which four show,
// beside its floor in the same process: the same window holding only those
// four. Both are made through KIV.dll's exports as a script makes them; the
// clock runs from the window's show until the four report load state 2, asked
// after each message the thread handles (one _UI_PumpOnce handles all that
// keeps arriving, which while the column loads is one frame after another, so
// it would time the whole column). Every window gives its pictures a
// box width of its own, so that each decodes afresh. The rounds alternate,
// each figure is the median of its rounds, and each window is closed only
// once all its pictures have loaded (untimed), so the next starts with an
// idle decoder. Wall time: the decodes run on the decoder's threads.
//
//   bench_image_column_bench.exe [rounds]
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"
#include "tests/support/picture_files.h"

namespace {

using bench::check;
using bench::drain;

constexpr int kFlagsNoTitleBarFixed = 0x0010 | 0x1000 | 0x0200;  // light theme
constexpr int kPictures = 200;
constexpr int kShown = 4;           // 70 high with the column's gap of 8: four in a view 300 high
constexpr int kPictureH = 70;
constexpr int kLoaded = 2;
constexpr double kWaitCapMs = 30000;

struct Kiv {
  HWND(__stdcall* window_create)(const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* window_show)(HWND) = nullptr;
  int(__stdcall* window_close)(HWND) = nullptr;
  int(__stdcall* begin_update)(HWND) = nullptr;
  int(__stdcall* end_update)(HWND) = nullptr;
  int(__stdcall* scroll_view)(HWND, int, int, int, int, int) = nullptr;
  int(__stdcall* scroll_content)(HWND, int) = nullptr;
  int(__stdcall* image)(HWND, int, const wchar_t*, int, int, int, int) = nullptr;
  int(__stdcall* load_state)(HWND, int) = nullptr;

  // Finds every export; the program ends when KIV.dll does not load or lacks one.
  Kiv() {
    using dll_bench::find;
    const bool found = find(window_create, "_UI_WindowCreateEx") && find(window_show, "_UI_WindowShow") &&
                       find(window_close, "_UI_WindowClose") && find(begin_update, "_UI_BeginUpdate") &&
                       find(end_update, "_UI_EndUpdate") && find(scroll_view, "_UI_ScrollView") &&
                       find(scroll_content, "_UI_ScrollGetContent") && find(image, "_UI_Image") &&
                       find(load_state, "_UI_ImageGetLoadState");
    if (!check(found, "every export was found")) std::exit(bench::exit_code());
  }
};

std::vector<std::wstring> write_pictures() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::vector<std::wstring> files;
  for (int i = 0; i < kPictures; ++i) {
    files.push_back(std::wstring(temp) + L"kiv-bench-column-" + std::to_wstring(i) + L".png");
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(i * 0x010305);
    if (!check(picture_files::write_picture(files.back(), 8, 8, colour, colour, GUID_ContainerFormatPng),
               "picture %d was written", i)) {
      std::exit(bench::exit_code());
    }
  }
  return files;
}

// Handles the thread's messages one at a time until `done` holds; false when
// the cap ran out.
template <class Done>
bool pump_until(Done done) {
  const double end = bench::wall_clock_ms() + kWaitCapMs;
  while (!done()) {
    if (bench::wall_clock_ms() > end) return false;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
  }
  return true;
}

// Milliseconds from the show of a window holding the first `count` pictures
// until the four in view have loaded.
double time_to_shown(Kiv& kiv, const std::vector<std::wstring>& files, int count, int box_width) {
  HWND window = kiv.window_create(L"pictures", 0, 0, 420, 320, kFlagsNoTitleBarFixed);
  if (!check(window != nullptr, "window creation")) std::exit(bench::exit_code());
  kiv.begin_update(window);
  const int view = kiv.scroll_view(window, 0, 10, 10, 400, 300);
  const int content = kiv.scroll_content(window, view);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(kiv.image(window, content, files[i].c_str(), 0, 0, box_width, kPictureH));
  kiv.end_update(window);
  check(view != 0 && content != 0 && std::count(ids.begin(), ids.end(), 0) == 0, "the column of %d was made", count);
  drain();

  const auto loaded = [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      if (kiv.load_state(window, ids[i]) != kLoaded) return false;
    }
    return true;
  };
  const double start = bench::wall_clock_ms();
  kiv.window_show(window);
  const bool shown = pump_until([&] { return loaded(0, kShown); });
  const double spent = bench::wall_clock_ms() - start;
  check(shown, "the %d pictures in view of %d loaded", kShown, count);
  check(pump_until([&] { return loaded(0, count); }), "all %d pictures loaded", count);
  kiv.window_close(window);
  drain();
  return spent;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  Kiv kiv;
  const std::vector<std::wstring> files = write_pictures();
  std::vector<double> many, floor;
  int box_width = 60;
  time_to_shown(kiv, files, kShown, box_width++);  // warms the imaging component and the drawing device
  for (int round = 0; round < rounds; ++round) {
    many.push_back(time_to_shown(kiv, files, kPictures, box_width++));
    floor.push_back(time_to_shown(kiv, files, kShown, box_width++));
  }
  const double many_ms = dll_bench::median(many);
  const double floor_ms = dll_bench::median(floor);
  std::printf("%-60s %9s\n", "until the pictures in view have loaded, ms", "wall");
  std::printf("%-60s %9.2f   (%d rounds)\n", "200 pictures, 4 in view", many_ms, rounds);
  std::printf("%-60s %9.2f   (%d rounds)\n", "floor: the 4 pictures alone", floor_ms, rounds);
  if (bench::ratios_hold() && floor_ms > 0) {
    std::printf("%-60s %9.2f   (200 pictures / floor)\n", "ratio", many_ms / floor_ms);
  }
  return bench::exit_code();
}
