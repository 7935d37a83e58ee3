// The tree view through KIV.dll as a script drives it: nodes added through
// _UI_TreeAdd inside an update bracket, every node expanded, and frames drawn
// through the window's paint path; for 1,000 and 1,000,000 nodes (three
// levels: r roots, r - 1 children each, r grandchildren each, r^3 nodes in
// all), so that the frame at a million nodes can be set beside the frame at a
// thousand. Beside it, in the same run, the system's tree control filled with
// TVM_INSERTITEM and the library's tree filled with the same 100,000 items
// (100 roots of 999 children each). Frames are timed whole: wall time (the
// median) and CPU time of this thread, which paints.
//
//   bench_tree_bench.exe [frames per window]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"

namespace {

using bench::check;
using bench::drain;
using bench::measure;
using bench::now;
using bench::print;
using bench::since;
using bench::Times;
using dll_bench::median;

// Builds trees of known size, times how long filling, expanding and painting them take, and prints
// the figures side by side. The two library trees stay open together so that their frames can be
// painted alternately, first at the top and then after scrolling; both are closed before the
// 100,000-item comparison with the system control. Every paint is forced synchronously on the
// calling thread, which is why a pair of clock reads around it covers the frame. Pending messages
// are drained between stages so that leftover work does not fall into the next timed span.
constexpr int kWindowW = 480;
constexpr int kWindowH = 640;

// The exports the program calls, found by name as a script's DllCall finds them.
struct Kiv {
  // Lookup by name checks no types, so each signature and the __stdcall convention must match the
  // export exactly. Trees and columns are int ids valid with their window; node ids are int64_t.
  HWND(__stdcall* window_create)(const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* window_show)(HWND) = nullptr;
  int(__stdcall* window_close)(HWND) = nullptr;
  int(__stdcall* column)(HWND, int, int, int, int, int) = nullptr;
  int(__stdcall* tree)(HWND, int, int, int, int, int) = nullptr;
  int(__stdcall* begin_update)(HWND, int) = nullptr;
  int(__stdcall* end_update)(HWND, int) = nullptr;
  int64_t(__stdcall* add)(HWND, int, int64_t, const wchar_t*) = nullptr;
  int(__stdcall* expand_all)(HWND, int, int64_t, int) = nullptr;
  int(__stdcall* scroll_to)(HWND, int, int64_t) = nullptr;
  int(__stdcall* visible_count)(HWND, int) = nullptr;

  // Finds every export; KIV.dll is loaded on the first (the program ends when
  // it does not load).
  bool load() {
    using dll_bench::find;
    // The chain stops at the first export that is not found, leaving the later pointers null, so
    // nothing may be called through this struct unless load() returned true.
    return find(window_create, "_UI_WindowCreateEx") && find(window_show, "_UI_WindowShow") &&
           find(window_close, "_UI_WindowClose") && find(column, "_UI_Column") && find(tree, "_UI_Tree") &&
           find(begin_update, "_UI_TreeBeginUpdate") && find(end_update, "_UI_TreeEndUpdate") &&
           find(add, "_UI_TreeAdd") && find(expand_all, "_UI_TreeExpandAll") &&
           find(scroll_to, "_UI_TreeScrollToNode") && find(visible_count, "_UI_TreeGetVisibleCount");
  }
};

// label(L"Folder", 3) gives "Folder 3". Callers pass c_str() of the temporary, which lives until
// the end of the full call expression.
std::wstring label(const wchar_t* kind, int64_t n) { return std::wstring(kind) + L" " + std::to_wstring(n); }

// A library window with one tree in a scrolling column, and what it cost.
struct LibraryTree {
  // Held as a plain handle with no destructor: main closes the window through window_close once
  // its frames have been timed.
  HWND window = nullptr;
  int tree = 0;
  int64_t nodes = 0;
  Times add;
  Times expand;
  Times first_frame;
};

// Fills a library tree at `x`: `roots` roots with `children` children each
// and `grandchildren` under every child; then collapses and expands all.
LibraryTree library_tree(Kiv& kiv, int x, int roots, int children, int grandchildren) {
  // The order matters: the window is shown and its messages drained before the first clock read,
  // so creation and showing stay out of the add figure.
  LibraryTree t;
  t.window = kiv.window_create(L"KIV tree", x, 0, kWindowW, kWindowH, 0x0200 | 0x1000);
  const int column = kiv.column(t.window, 0, 0, 0, 0, 0);
  t.tree = kiv.tree(t.window, column, 0, 0, kWindowW - 40, 0);
  // One test covers all the setup steps. It ends the program, because every later figure would be
  // meaningless without a window and a tree.
  if (t.window == nullptr || t.tree <= 0 || kiv.window_show(t.window) == 0) {
    bench::check(false, "the library window could not be made or shown (is there a display?)");
    std::exit(bench::exit_code());
  }
  drain();

  Times start = now();
  kiv.begin_update(t.window, t.tree);
  for (int r = 0; r < roots; ++r) {
    // A parent of -1 adds a root; the id returned is then the parent for the next level. Building
    // the label strings is part of the measured time.
    const int64_t root = kiv.add(t.window, t.tree, -1, label(L"Folder", r).c_str());
    for (int c = 0; c < children; ++c) {
      const int64_t child = kiv.add(t.window, t.tree, root, label(L"Group", c).c_str());
      for (int g = 0; g < grandchildren; ++g) kiv.add(t.window, t.tree, child, label(L"Item", g).c_str());
    }
  }
  kiv.end_update(t.window, t.tree);
  t.add = since(start);
  // The sum is widened to 64 bits before multiplying. With 100, 99 and 100 it is 100 + 9,900 +
  // 990,000 = 1,000,000; with 10, 9 and 10 it is 10 + 90 + 900 = 1,000.
  t.nodes = roots + int64_t{roots} * children + int64_t{roots} * children * grandchildren;

  // Collapsing first, outside the timed span, gives the expansion a known starting state. Here -1
  // addresses the whole tree rather than one node.
  kiv.expand_all(t.window, t.tree, -1, 0);
  start = now();
  kiv.expand_all(t.window, t.tree, -1, 1);
  t.expand = since(start);
  const int visible = kiv.visible_count(t.window, t.tree);
  check(visible == t.nodes, "every one of the %lld nodes is visible after expanding all (%d)",
        static_cast<long long>(t.nodes), visible);
  // RedrawWindow only marks the whole client area invalid; UpdateWindow then sends WM_PAINT
  // directly instead of waiting for the message loop, so the paint ends before the clock is read
  // again.
  start = now();
  RedrawWindow(t.window, nullptr, nullptr, RDW_INVALIDATE);
  UpdateWindow(t.window);
  t.first_frame = since(start);
  return t;
}

// Per-frame figures of one window over many whole frames.
struct FrameFigures {
  // Every wall sample is kept for the median, while CPU time is only summed for a mean. One slow
  // frame therefore barely moves the wall figure but does raise the thread figure.
  std::vector<double> wall;
  double thread_ms = 0;       // CPU of this thread, summed
  int frames = 0;

  double wall_median() const { return median(wall); }
  // Answers 0 when no frame was recorded, which avoids dividing by zero.
  double thread_per_frame() const { return frames > 0 ? thread_ms / frames : 0.0; }
};

void frame_once(HWND window, FrameFigures& figures) {
  const Times start = now();
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
  UpdateWindow(window);
  const Times spent = since(start);
  figures.wall.push_back(spent.wall_ms);
  figures.thread_ms += spent.thread_ms;
  ++figures.frames;
}

// Whole frames of the windows in turn, so that both see the same conditions.
std::vector<FrameFigures> alternate_frames(const std::vector<HWND>& windows, int rounds) {
  // Results keep the order of the windows passed in: figures[i] belongs to windows[i].
  std::vector<FrameFigures> figures(windows.size());
  for (int warm = 0; warm < 5; ++warm) {
    for (std::size_t i = 0; i < windows.size(); ++i) frame_once(windows[i], figures[i]);
  }
  // Discards the five warm-up frames of each window, which were recorded into the same figures, so
  // that only the measured rounds count.
  figures.assign(windows.size(), FrameFigures{});
  drain();
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < windows.size(); ++i) frame_once(windows[i], figures[i]);
  }
  return figures;
}

void print_build(const char* name, const LibraryTree& t) {
  std::printf("%s, %lld nodes\n", name, static_cast<long long>(t.nodes));
  print("  add through the exports (bracketed)", t.add, 1);
  print("  expand all", t.expand, 1);
  print("  first frame after expanding", t.first_frame, 1);
}

void print_frames(const char* what, const FrameFigures& f) {
  std::printf("  %-48s median wall %7.3f  thread CPU %7.3f   (%d frames)\n", what, f.wall_median(),
              f.thread_per_frame(), f.frames);
}

// ---- the system's tree control -------------------------------------------------------

LRESULT CALLBACK host_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(handle, message, wparam, lparam);
}

struct ControlFigures {
  Times insert;
  Times expand;
  Times frame;
};

ControlFigures control_tree(int roots, int children, int n_frames) {
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  // The initialiser is looked up at run time, and the module is never freed, so the control's
  // window class stays available while the tree exists.
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  auto init = comctl != nullptr ? reinterpret_cast<InitFunction>(GetProcAddress(comctl, "InitCommonControlsEx")) : nullptr;
  // Registers the tree view class, which has to happen before the tree window is created below.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
  check(init != nullptr && init(&icc), "the common controls started");

  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"KivTreeBenchHost";
  RegisterClassW(&wc);
  // The tree fills the host completely, and WS_CLIPCHILDREN keeps the host from painting under it.
  // Topmost placement keeps ordinary windows from covering it.
  HWND host = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Tree control", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                              kWindowW, kWindowH, nullptr, nullptr, wc.hInstance, nullptr);
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                                         TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                              0, 0, kWindowW, kWindowH, host, nullptr, wc.hInstance, nullptr);
  SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ShowWindow(host, SW_SHOWNOACTIVATE);
  UpdateWindow(host);
  drain();

  ControlFigures f;
  std::vector<HTREEITEM> parents;
  Times start = now();
  // Redraw is switched off for the inserts, the counterpart of the library's update bracket. Both
  // switches lie inside the timed span, as the bracket calls do.
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  for (int r = 0; r < roots; ++r) {
    std::wstring text = label(L"Folder", r);
    // One structure serves a root and all its children: only the parent and text change. It is
    // declared inside the loop so that the next root starts again from TVI_ROOT.
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = text.data();
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // TVM_EXPAND works on one item at a time, so the root handles are kept for the expansion loop.
    parents.push_back(root);
    for (int c = 0; c < children; ++c) {
      std::wstring child_text = label(L"Item", c);
      insert.hParent = root;
      insert.item.pszText = child_text.data();
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
  }
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  f.insert = since(start);
  start = now();
  for (HTREEITEM parent : parents) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  f.expand = since(start);
  const int items = static_cast<int>(SendMessageW(tree, TVM_GETCOUNT, 0, 0));
  // For 100 roots of 999 children this expects 100 + 99,900 = 100,000 items.
  check(items == roots + roots * children, "the tree control holds its %d items (%d)", roots + roots * children, items);
  f.frame = measure(n_frames, [&](int) {
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    UpdateWindow(tree);
  });
  // Destroying the host also destroys the child tree and its items; this comes after the last
  // measurement.
  DestroyWindow(host);
  drain();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and the lower bound turns that, or a negative
  // count, into 1. At least one frame is thus always measured, so the medians have a sample.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  Kiv kiv;
  if (!kiv.load()) {
    bench::check(false, "KIV.dll could not be loaded");
    return bench::exit_code();
  }
  std::printf("%-50s %9s %9s %9s\n", "ms", "thread", "process", "wall");
  const LibraryTree thousand = library_tree(kiv, 0, 10, 9, 10);
  print_build("library tree", thousand);
  // Placed at x = 480 + 20 = 500, beside the first window instead of over it, since both are
  // painted in turn.
  const LibraryTree million = library_tree(kiv, kWindowW + 20, 100, 99, 100);
  print_build("library tree", million);

  std::printf("whole frames, the two windows in turn (ms per frame)\n");
  std::vector<FrameFigures> top = alternate_frames({thousand.window, million.window}, rounds);
  print_frames("1,000 nodes, at the top", top[0]);
  print_frames("1,000,000 nodes, at the top", top[1]);
  // Half the node count is passed as a node id, 500 here and 500,000 below, so "middle" relies on
  // ids following the order of adding.
  kiv.scroll_to(thousand.window, thousand.tree, thousand.nodes / 2);
  kiv.scroll_to(million.window, million.tree, million.nodes / 2);
  drain();
  std::vector<FrameFigures> middle = alternate_frames({thousand.window, million.window}, rounds);
  print_frames("1,000 nodes, scrolled to the middle", middle[0]);
  print_frames("1,000,000 nodes, scrolled to the middle", middle[1]);
  // Large tree over small tree: a value near 1 means the cost of a frame does not grow with the
  // node count.
  if (bench::ratios_hold()) {
    std::printf("ratio 1,000,000 / 1,000 nodes: at the top wall %.2f thread %.2f; in the middle wall %.2f thread %.2f\n",
                top[1].wall_median() / top[0].wall_median(), top[1].thread_per_frame() / top[0].thread_per_frame(),
                middle[1].wall_median() / middle[0].wall_median(),
                middle[1].thread_per_frame() / middle[0].thread_per_frame());
  }
  kiv.window_close(thousand.window);
  kiv.window_close(million.window);
  drain();

  // With no grandchildren the innermost loop never runs, leaving 100 + 100 * 999 = 100,000 nodes
  // on two levels, the same shape as the system control gets.
  const LibraryTree flat = library_tree(kiv, 0, 100, 999, 0);
  print_build("library tree, 100 roots of 999", flat);
  const FrameFigures flat_frames = alternate_frames({flat.window}, rounds)[0];
  print_frames("100,000 nodes", flat_frames);
  kiv.window_close(flat.window);
  drain();
  const ControlFigures control = control_tree(100, 999, rounds);
  std::printf("system tree control, 100 roots of 999 (TVM_INSERTITEM), 100000 items\n");
  print("  insert (redraw off)", control.insert, 1);
  print("  expand every root", control.expand, 1);
  print("  frame", control.frame, rounds);
  if (bench::ratios_hold()) {
    // Library time over control time, so a value below 1 means the library was faster.
    std::printf("ratio library / control at 100,000 (wall): add %.2f, expand %.2f, frame (median) %.2f\n",
                flat.add.wall_ms / control.insert.wall_ms, flat.expand.wall_ms / control.expand.wall_ms,
                flat_frames.wall_median() / control.frame.wall_ms);
  }
  return bench::exit_code();
}
