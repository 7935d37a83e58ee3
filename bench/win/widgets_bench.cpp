// Creation and first frame of 1,000 and 10,000 widgets of the buttons, toggles
// and display family, made through KIV.dll's exports as a script makes them,
// beside the same number of system BUTTON and STATIC child controls made and
// first painted in the same process. Each figure is the median of several
// rounds, each round a new window; a warm-up window on each side first pays
// the one-time costs (graphics devices, window classes, fonts).
//
//   bench_widgets_bench.exe [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"

namespace {

using bench::drain;
using bench::now;
using bench::since;
using bench::Times;

constexpr int kFlagsNoTitleBarFixed = 0x0010 | 0x1000 | 0x0200;  // light theme

// A grid of n cells that fits the virtual screen: 1,000 cells of 36 x 24,
// 10,000 of 12 x 12 (logical and physical pixels alike at scale 1).
struct Grid {
  int columns, rows, cell_w, cell_h;
  int width() const { return columns * cell_w + 8; }
  int height() const { return rows * cell_h + 8; }
  // Makes cell i of n through `make(i, x, y, w, h)` (non-zero for success) for
  // every cell, and answers the time it took; a failure ends the program.
  template <class Make>
  Times fill(int n, Make&& make) const {
    const Times start = now();
    for (int i = 0; i < n; ++i) {
      if (!make(i, 4 + (i % columns) * cell_w, 4 + (i / columns) * cell_h, cell_w - 2, cell_h - 2)) {
        bench::check(false, "creation %d", i);
        std::exit(bench::exit_code());
      }
    }
    return since(start);
  }
};
Grid grid_for(int n) { return n <= 1000 ? Grid{40, 25, 36, 24} : Grid{125, 80, 12, 12}; }

// ---- the library, through the exports ------------------------------------------------

struct Kiv {
  HWND(__stdcall* window_create)(const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* window_show)(HWND) = nullptr;
  int(__stdcall* window_close)(HWND) = nullptr;
  int(__stdcall* pump)() = nullptr;
  int(__stdcall* button)(HWND, int, const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* checkbox)(HWND, int, const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* toggle)(HWND, int, const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* text)(HWND, int, const wchar_t*, int, int, int, int) = nullptr;
  int(__stdcall* heading)(HWND, int, const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* link)(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) = nullptr;
  int(__stdcall* progress)(HWND, int, int, int, int, int, int) = nullptr;
  int(__stdcall* tag)(HWND, int, const wchar_t*, int, int, int, int, int, int) = nullptr;
  int(__stdcall* badge)(HWND, int, const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* rate)(HWND, int, int, int, int, int, int, int) = nullptr;

  // Finds every export; the program ends when KIV.dll does not load or lacks one.
  Kiv() {
    using dll_bench::find;
    const bool found = find(window_create, "_UI_WindowCreateEx") &&
                       find(window_show, "_UI_WindowShow") &&
                       find(window_close, "_UI_WindowClose") &&
                       find(pump, "_UI_PumpOnce") &&
                       find(button, "_UI_Button") &&
                       find(checkbox, "_UI_Checkbox") &&
                       find(toggle, "_UI_Switch") &&
                       find(text, "_UI_Text") &&
                       find(heading, "_UI_Heading") &&
                       find(link, "_UI_Link") &&
                       find(progress, "_UI_Progress") &&
                       find(tag, "_UI_Tag") &&
                       find(badge, "_UI_Badge") &&
                       find(rate, "_UI_Rate");
    if (!bench::check(found, "every widget export was found")) std::exit(bench::exit_code());
  }

  void settle() {
    for (int i = 0; i < 10000 && pump() > 0; ++i) {
    }
  }
};

// The label of cell i ("OK 12", "Item 12").
std::wstring label(const wchar_t* stem, int i) { return stem + std::to_wstring(i); }

// Ten kinds in turn, half of them clickable.
int create_widget(Kiv& kiv, HWND window, int i, int x, int y, int w, int h) {
  switch (i % 10) {
    case 0: return kiv.button(window, 0, label(L"OK ", i).c_str(), 1, x, y, w, h);
    case 1: return kiv.checkbox(window, 0, label(L"Opt ", i).c_str(), i & 1, x, y, w, h);
    case 2: return kiv.toggle(window, 0, label(L"On ", i).c_str(), 1, x, y, w, h);
    case 3: return kiv.text(window, 0, label(L"Item ", i).c_str(), x, y, w, h);
    case 4: return kiv.heading(window, 0, label(L"H ", i).c_str(), 4, x, y, w, h);
    case 5: return kiv.link(window, 0, label(L"Link ", i).c_str(), L"https://example.com", x, y, w, h);
    case 6: return kiv.progress(window, 0, i % 100, x, y, w, h);
    case 7: return kiv.tag(window, 0, label(L"T", i).c_str(), i % 5, 0, x, y, w, h);
    case 8: return kiv.badge(window, 0, label(L"", i % 100).c_str(), 0, x, y, w, h);
    default: return kiv.rate(window, 0, 3, 5, x, y, w, h);
  }
}

struct Round {
  Times create;
  Times first_frame;
};

Round library_round(Kiv& kiv, int n) {
  const Grid g = grid_for(n);
  HWND window = kiv.window_create(L"widgets", 0, 0, g.width(), g.height(), kFlagsNoTitleBarFixed);
  if (window == nullptr) {
    bench::check(false, "window creation failed");
    std::exit(bench::exit_code());
  }
  drain();
  Round r;
  r.create = g.fill(n, [&](int i, int x, int y, int w, int h) { return create_widget(kiv, window, i, x, y, w, h) != 0; });
  // The first frame: shown, laid out and drawn by the paint message.
  const Times shown = now();
  const int showed = kiv.window_show(window);
  UpdateWindow(window);
  r.first_frame = since(shown);
  bench::check(showed == 1, "the library window of %d widgets was shown", n);
  kiv.window_close(window);
  kiv.settle();
  return r;
}

// ---- system controls ---------------------------------------------------------------

// A plain window class for hosting the controls, registered once.
const wchar_t* control_host_class() {
  static const wchar_t* const name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"KivWidgetBenchHost";
    RegisterClassW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

// The same ten kinds as BUTTON (push button, check box, push-like check box)
// and STATIC controls.
HWND create_control(HWND host, int i, int x, int y, int w, int h, HFONT font) {
  const wchar_t* cls = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE | SS_LEFT;
  std::wstring text = label(L"Item ", i);
  switch (i % 10) {
    case 0: cls = L"BUTTON", style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, text = label(L"OK ", i); break;
    case 1: cls = L"BUTTON", style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, text = label(L"Opt ", i); break;
    case 2: cls = L"BUTTON", style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, text = label(L"On ", i); break;
    default: break;
  }
  HWND child = CreateWindowExW(0, cls, text.c_str(), style, x, y, w, h, host, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

Round controls_round(int n) {
  const Grid g = grid_for(n);
  HWND host = CreateWindowExW(0, control_host_class(), L"controls", WS_POPUP | WS_CLIPCHILDREN, 0, 0, g.width(), g.height(),
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  drain();
  Round r;
  r.create = g.fill(n, [&](int i, int x, int y, int w, int h) { return create_control(host, i, x, y, w, h, font) != nullptr; });
  const Times shown = now();
  ShowWindow(host, SW_SHOWNOACTIVATE);
  RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  r.first_frame = since(shown);
  bench::check(host != nullptr && IsWindowVisible(host), "the window of %d controls was made and shown", n);
  DestroyWindow(host);
  drain();
  return r;
}

// ---- report ------------------------------------------------------------------------

Times median(std::vector<Times> v, double Times::*field) {
  std::sort(v.begin(), v.end(), [field](const Times& a, const Times& b) { return a.*field < b.*field; });
  return v[v.size() / 2];
}

struct Summary {
  double create_wall, create_thread, frame_wall, frame_thread;
};

Summary summarize(const std::vector<Round>& rounds) {
  std::vector<Times> create, frame;
  for (const Round& r : rounds) {
    create.push_back(r.create);
    frame.push_back(r.first_frame);
  }
  return Summary{median(create, &Times::wall_ms).wall_ms, median(create, &Times::thread_ms).thread_ms,
                 median(frame, &Times::wall_ms).wall_ms, median(frame, &Times::thread_ms).thread_ms};
}

void print(const char* what, int n, const Summary& s) {
  std::printf("%-24s %6d   create %9.2f ms wall %9.2f ms thread   first frame %9.2f ms wall %9.2f ms thread\n", what, n,
              s.create_wall, s.create_thread, s.frame_wall, s.frame_thread);
}

double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Kiv kiv;
  // Warm-up: devices, classes, fonts and the code paths of both sides.
  library_round(kiv, 1000);
  controls_round(1000);

  std::printf("medians of %d rounds\n", rounds);
  for (const int n : {1000, 10000}) {
    std::vector<Round> lib, sys;
    for (int i = 0; i < rounds; ++i) {
      lib.push_back(library_round(kiv, n));
      sys.push_back(controls_round(n));
    }
    const Summary l = summarize(lib);
    const Summary c = summarize(sys);
    print("library widgets", n, l);
    print("BUTTON/STATIC controls", n, c);
    if (!bench::ratios_hold()) continue;
    std::printf("  controls / library, creation: %.1fx wall, %.1fx thread;  library / controls, first frame: %.2f wall, "
                "%.2f thread\n",
                ratio(c.create_wall, l.create_wall), ratio(c.create_thread, l.create_thread),
                ratio(l.frame_wall, c.frame_wall), ratio(l.frame_thread, c.frame_thread));
  }
  return bench::exit_code();
}
