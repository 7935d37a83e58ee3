// The tree view through KIV.dll as a script drives it: nodes added through
// _UI_TreeAdd inside an update bracket, every node expanded, and frames drawn
// through the window's paint path; for 1,000 and 1,000,000 nodes (three
// levels: r roots, r - 1 children each, r grandchildren each, r^3 nodes in
// all), so that the frame at a million nodes can be set beside the frame at a
// thousand. Beside it, in the same run, the system's tree control filled with
// TVM_INSERTITEM and the library's tree filled with the same 100,000 items
// (100 roots of 999 children each).
//
//   bench_tree_bench.exe [frames]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"

namespace {

using bench::drain;
using bench::measure;
using bench::now;
using bench::print;
using bench::since;
using bench::Times;

constexpr int kWindowW = 480;
constexpr int kWindowH = 640;

// The exports the program calls, found by name as a script's DllCall finds them.
struct Kiv {
  HMODULE module = nullptr;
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

  template <class F>
  bool find(F& slot, const char* name) {
    slot = reinterpret_cast<F>(GetProcAddress(module, name));
    if (slot == nullptr) std::fprintf(stderr, "KIV.dll does not export %s\n", name);
    return slot != nullptr;
  }
  bool load() {
    module = LoadLibraryW(L"KIV.dll");
    if (module == nullptr) return false;
    return find(window_create, "_UI_WindowCreateEx") && find(window_show, "_UI_WindowShow") &&
           find(window_close, "_UI_WindowClose") && find(column, "_UI_Column") && find(tree, "_UI_Tree") &&
           find(begin_update, "_UI_TreeBeginUpdate") && find(end_update, "_UI_TreeEndUpdate") &&
           find(add, "_UI_TreeAdd") && find(expand_all, "_UI_TreeExpandAll") &&
           find(scroll_to, "_UI_TreeScrollToNode") && find(visible_count, "_UI_TreeGetVisibleCount");
  }
};

// Whole frames drawn through the system's paint path.
Times frames(HWND window, int n) {
  return measure(n, [&](int) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    UpdateWindow(window);
  });
}

std::wstring label(const wchar_t* kind, int64_t n) { return std::wstring(kind) + L" " + std::to_wstring(n); }

// What one library tree cost.
struct TreeFigures {
  int64_t nodes = 0;
  Times add;
  Times expand;
  Times first_frame;
  Times frame;          // at the top
  Times scrolled_frame;  // scrolled to the middle
};

// Fills a library tree: `roots` roots with `children` children each and
// `grandchildren` under every child.
TreeFigures library_tree(Kiv& kiv, int roots, int children, int grandchildren, int n_frames) {
  TreeFigures f;
  HWND window = kiv.window_create(L"KIV tree", 0, 0, kWindowW, kWindowH, 0x0200 | 0x0040 | 0x1000);
  const int column = kiv.column(window, 0, 0, 0, 0, 0);
  const int tree = kiv.tree(window, column, 0, 0, kWindowW - 40, 0);
  kiv.window_show(window);
  drain();

  Times start = now();
  kiv.begin_update(window, tree);
  for (int r = 0; r < roots; ++r) {
    const int64_t root = kiv.add(window, tree, -1, label(L"Folder", r).c_str());
    for (int c = 0; c < children; ++c) {
      const int64_t child = kiv.add(window, tree, root, label(L"Group", c).c_str());
      for (int g = 0; g < grandchildren; ++g) kiv.add(window, tree, child, label(L"Item", g).c_str());
    }
  }
  kiv.end_update(window, tree);
  f.add = since(start);
  f.nodes = roots + int64_t{roots} * children + int64_t{roots} * children * grandchildren;

  kiv.expand_all(window, tree, -1, 0);
  start = now();
  kiv.expand_all(window, tree, -1, 1);
  f.expand = since(start);
  if (kiv.visible_count(window, tree) != f.nodes) std::fprintf(stderr, "not every node is visible\n");

  start = now();
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
  UpdateWindow(window);
  f.first_frame = since(start);
  f.frame = frames(window, n_frames);
  kiv.scroll_to(window, tree, f.nodes / 2);
  drain();
  f.scrolled_frame = frames(window, n_frames);
  kiv.window_close(window);
  drain();
  return f;
}

void print_tree(const char* name, const TreeFigures& f, int n_frames) {
  std::printf("%s, %lld nodes\n", name, static_cast<long long>(f.nodes));
  print("  add through the exports (bracketed)", f.add, 1);
  print("  expand all", f.expand, 1);
  print("  first frame after expanding", f.first_frame, 1);
  print("  frame at the top", f.frame, n_frames);
  print("  frame scrolled to the middle", f.scrolled_frame, n_frames);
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
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  auto init = comctl != nullptr ? reinterpret_cast<InitFunction>(GetProcAddress(comctl, "InitCommonControlsEx")) : nullptr;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
  if (init == nullptr || !init(&icc)) std::fprintf(stderr, "the common controls did not start\n");

  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"KivTreeBenchHost";
  RegisterClassW(&wc);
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
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  for (int r = 0; r < roots; ++r) {
    std::wstring text = label(L"Folder", r);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = text.data();
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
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
  f.frame = measure(n_frames, [&](int) {
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    UpdateWindow(tree);
  });
  DestroyWindow(host);
  drain();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int n_frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  Kiv kiv;
  if (!kiv.load()) {
    std::fprintf(stderr, "KIV.dll could not be loaded\n");
    return 1;
  }
  std::printf("%-50s %9s %9s %9s\n", "ms", "thread", "process", "wall");
  const TreeFigures thousand = library_tree(kiv, 10, 9, 10, n_frames);
  print_tree("library tree", thousand, n_frames);
  const TreeFigures million = library_tree(kiv, 100, 99, 100, n_frames);
  print_tree("library tree", million, n_frames);
  std::printf("ratio frame 1,000,000 / 1,000 nodes (thread CPU): top %.2f, scrolled %.2f\n",
              million.frame.thread_ms / thousand.frame.thread_ms,
              million.scrolled_frame.thread_ms / thousand.scrolled_frame.thread_ms);

  const TreeFigures flat = library_tree(kiv, 100, 999, 0, n_frames);
  print_tree("library tree, 100 roots of 999", flat, n_frames);
  const ControlFigures control = control_tree(100, 999, n_frames);
  std::printf("system tree control, 100 roots of 999 (TVM_INSERTITEM), 100000 items\n");
  print("  insert (redraw off)", control.insert, 1);
  print("  expand every root", control.expand, 1);
  print("  frame", control.frame, n_frames);
  std::printf("ratio library / control at 100,000 (wall): add %.2f, expand %.2f, frame %.2f\n",
              flat.add.wall_ms / control.insert.wall_ms, flat.expand.wall_ms / control.expand.wall_ms,
              flat.frame.wall_ms / control.frame.wall_ms);
  return 0;
}
