// Filling a combo box with N items and drawing its open list, beside a system
// LISTBOX filled with LB_ADDSTRING and drawn, in the same process and run.
//
// For each N (1,000 to 65,535): the combo box is created empty, filled one
// item at a time through the implementation of _UI_ComboAddItem (the window
// and element lookups included, as a script's call makes them), opened, and
// its window drawn; the list box is created, filled with LB_ADDSTRING (its
// drawing turned off meanwhile, as list boxes are filled) and drawn. A
// further line fills the combo box in one creator call from a list text.
// Figures are milliseconds of wall time and of the UI thread's CPU time for
// the filling and the drawing, from the median of a few runs, and the CPU
// cost per item: a per-item cost that stays flat from 1,000 to 65,535 items
// is linear growth.
//
//   bench_combo_bench.exe [rounds] [largest item count]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "src/core/window/window.h"
#include "src/wiring/runtime_wiring.h"

int KivImpl_UI_Combo(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_ComboAddItem(HWND, int, const wchar_t*);
int KivImpl_UI_ComboGetItemCount(HWND, int);
int KivImpl_UI_ComboOpen(HWND, int);
int KivImpl_UI_Destroy(HWND, int);

namespace {

constexpr int kSizes[] = {1000, 4096, 16384, 65535};
constexpr int kWindowW = 420;
constexpr int kWindowH = 640;

// One run: the filling and the drawing, timed apart.
struct Phases {
  bench::Times fill;
  bench::Times draw;
  double total_wall() const { return fill.wall_ms + draw.wall_ms; }
  double total_cpu() const { return fill.thread_ms + draw.thread_ms; }
};

// Times the steps of one run: mark() ends the step before it.
class Stopwatch {
 public:
  bench::Times mark() {
    const bench::Times step = bench::since(start_);
    start_ = bench::now();
    return step;
  }

 private:
  bench::Times start_ = bench::now();
};

// The run of median total wall time among `rounds` runs of `run`.
template <class Run>
Phases median_run(int rounds, Run&& run) {
  std::vector<Phases> runs;
  for (int r = 0; r < rounds; ++r) {
    bench::drain();
    runs.push_back(run());
  }
  std::sort(runs.begin(), runs.end(), [](const Phases& a, const Phases& b) { return a.total_wall() < b.total_wall(); });
  return runs[runs.size() / 2];
}

void redraw(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CALLBACK host_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(handle, message, wparam, lparam);
}

HWND make_host() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"KivComboBenchHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"List box", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                              kWindowW + 10, 0, kWindowW, kWindowH, nullptr, nullptr, wc.hInstance, nullptr);
  return host;
}

void print(const char* what, int n, const Phases& p) {
  std::printf("%-34s %6d %9.1f %9.1f %9.1f %9.1f %8.2f\n", what, n, p.fill.wall_ms, p.fill.thread_ms, p.draw.wall_ms,
              p.draw.thread_ms, p.total_cpu() * 1000.0 / n);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int largest = argc > 2 ? std::atoi(argv[2]) : 65535;
  mui::wire_runtime();
  auto window = std::make_unique<mui::Window>();
  if (!window->create(L"Combo box", 0, 0, kWindowW, kWindowH, 0x0200 | 0x0010 | 0x0040)) {
    bench::check(false, "window creation failed");
    return bench::exit_code();
  }
  window->show();
  HWND kiv = window->handle;
  HWND host = make_host();
  bench::drain();
  if (window->dpi_scale != 1.0f) std::printf("note: DPI scale %.2f\n", window->dpi_scale);

  std::vector<std::wstring> texts;
  for (int i = 0; i < kSizes[std::size(kSizes) - 1]; ++i) texts.push_back(L"Item number " + std::to_wstring(i));

  std::printf("%-34s %6s %9s %9s %9s %9s %8s\n", "milliseconds, median run", "items", "fill", "fill cpu",
              "draw", "draw cpu", "cpu us/item");
  for (const int n : kSizes) {
    if (n > largest) break;
    // Fills a new combo box by `fill`, which answers its id, then opens and draws it.
    const auto combo_run = [&](auto fill) {
      return median_run(rounds, [&] {
        Phases p;
        Stopwatch watch;
        const int id = fill();
        p.fill = watch.mark();
        const int opened = KivImpl_UI_ComboOpen(kiv, id);
        redraw(kiv);
        p.draw = watch.mark();
        const int items = KivImpl_UI_ComboGetItemCount(kiv, id);
        bench::check(id > 0 && items == n && opened == 1, "the combo box (id %d) holds its %d items (%d) and opened",
                     id, n, items);
        KivImpl_UI_Destroy(kiv, id);
        redraw(kiv);
        return p;
      });
    };
    const Phases combo = combo_run([&] {
      const int id = KivImpl_UI_Combo(kiv, 0, L"", 0, 10, 10, 200, 40);
      for (int i = 0; i < n; ++i) KivImpl_UI_ComboAddItem(kiv, id, texts[static_cast<std::size_t>(i)].c_str());
      return id;
    });
    std::wstring list;
    for (int i = 0; i < n; ++i) {
      if (i != 0) list += L'|';
      list += texts[static_cast<std::size_t>(i)];
    }
    const Phases creator = combo_run([&] { return KivImpl_UI_Combo(kiv, 0, list.c_str(), 0, 10, 10, 200, 40); });
    // Filled with its drawing turned off, as list boxes are filled: with it
    // on, the emulated list box repaints on every string.
    const Phases listbox = median_run(rounds, [&] {
      Phases p;
      Stopwatch watch;
      HWND box = CreateWindowExW(0, L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10,
                                 10, 200, kWindowH - 20, host, nullptr, GetModuleHandleW(nullptr), nullptr);
      SendMessageW(box, WM_SETREDRAW, FALSE, 0);
      for (int i = 0; i < n; ++i) {
        SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[static_cast<std::size_t>(i)].c_str()));
      }
      SendMessageW(box, WM_SETREDRAW, TRUE, 0);
      p.fill = watch.mark();
      const int items = static_cast<int>(SendMessageW(box, LB_GETCOUNT, 0, 0));
      bench::check(items == n, "the list box holds its %d items (%d)", n, items);
      redraw(host);
      p.draw = watch.mark();
      DestroyWindow(box);
      redraw(host);
      return p;
    });
    print("combo: AddItem x n, open, draw", n, combo);
    print("combo: creator, open, draw", n, creator);
    print("LISTBOX: LB_ADDSTRING x n, draw", n, listbox);
    if (bench::ratios_hold())
      std::printf("ratio combo (AddItem) / list box at %d items: cpu %.2f, wall %.2f\n\n", n,
                listbox.total_cpu() > 0 ? combo.total_cpu() / listbox.total_cpu() : 0.0,
                listbox.total_wall() > 0 ? combo.total_wall() / listbox.total_wall() : 0.0);
    std::fflush(stdout);
  }
  DestroyWindow(host);
  window->destroy();
  return bench::exit_code();
}
