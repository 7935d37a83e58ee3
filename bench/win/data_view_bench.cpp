// The data grid through KIV.dll as a script drives it: virtual grids of 1,000
// and 1,000,000 rows whose pages the script supplies in the range-request
// callback, frames drawn at the top and after scrolling to the end (with the
// count of rows the script was asked for), and 100,000 stored rows sorted by
// a numeric and by a text column beside std::stable_sort with the same
// comparison. Beside them in the same run, the system's list view in virtual
// mode with 1,000,000 rows.
//
//   bench_data_view_bench.exe [frames per window]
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
using bench::print;
using bench::Times;

constexpr int kWindowW = 640;
constexpr int kWindowH = 480;

using RangeFunction = void(__stdcall*)(HWND, int, uint64_t, int, int, uint64_t);

struct Kiv {
  HMODULE module = nullptr;
  HWND(__stdcall* window_create)(const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* window_show)(HWND) = nullptr;
  int(__stdcall* window_close)(HWND) = nullptr;
  int(__stdcall* grid)(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int, int) = nullptr;
  int(__stdcall* set_virtual)(HWND, int, int, int) = nullptr;
  int(__stdcall* on_range)(HWND, int, RangeFunction) = nullptr;
  int(__stdcall* supply_row)(HWND, int, uint64_t, int, int64_t, uint32_t) = nullptr;
  int(__stdcall* supply_cell)(HWND, int, uint64_t, int, int, const wchar_t*, uint32_t, uint32_t) = nullptr;
  int(__stdcall* commit)(HWND, int, uint64_t) = nullptr;
  int(__stdcall* scroll_to)(HWND, int, int) = nullptr;
  int(__stdcall* set_rows)(HWND, int, const wchar_t*) = nullptr;
  int(__stdcall* sort)(HWND, int, int, int) = nullptr;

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
           find(window_close, "_UI_WindowClose") && find(grid, "_UI_DataView") &&
           find(set_virtual, "_UI_DataViewVirtual") && find(on_range, "_UI_DataViewOnRangeRequest") &&
           find(supply_row, "_UI_DataViewSupplyRow") && find(supply_cell, "_UI_DataViewSupplyCell") &&
           find(commit, "_UI_DataViewCommitRange") && find(scroll_to, "_UI_DataViewScrollToRow") &&
           find(set_rows, "_UI_DataViewSetRows") && find(sort, "_UI_DataViewSort");
  }
};

Kiv g_kiv;
int64_t g_rows_supplied = 0;

// The script's side of a page: an id, and three cells per row.
void __stdcall supply(HWND window, int id, uint64_t token, int first, int count, uint64_t) {
  wchar_t text[32];
  for (int r = first; r < first + count; ++r) {
    g_kiv.supply_row(window, id, token, r, int64_t{r} + 1, 0);
    for (int c = 0; c < 3; ++c) {
      std::swprintf(text, 32, L"row %d cell %d", r, c);
      g_kiv.supply_cell(window, id, token, r, c, text, 0, 0);
    }
  }
  g_rows_supplied += count;
  g_kiv.commit(window, id, token);
}

void frame(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
  UpdateWindow(window);
  drain();  // delivers a page request the frame posted
}

struct VirtualFigures {
  Times top;
  Times end;
  int64_t supplied_for_end = 0;
};

VirtualFigures virtual_grid(int rows, int frames) {
  VirtualFigures f;
  HWND window = g_kiv.window_create(L"KIV grid", 0, 0, kWindowW, kWindowH, 0x0010 | 0x1000);
  const int grid = g_kiv.grid(window, 0, L"A|B|C", L"", 1, 0, 0, kWindowW, kWindowH);
  g_kiv.on_range(window, grid, &supply);
  g_kiv.set_virtual(window, grid, rows, 3);
  g_kiv.window_show(window);
  drain();
  f.top = measure(frames, [&](int) { frame(window); });
  g_rows_supplied = 0;
  g_kiv.scroll_to(window, grid, rows - 1);
  frame(window);
  f.supplied_for_end = g_rows_supplied;
  f.end = measure(frames, [&](int) { frame(window); });
  g_kiv.window_close(window);
  drain();
  return f;
}

// The system's list view in virtual mode, texts made on request.
LRESULT CALLBACK list_host_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    if (header->code == LVN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lparam);
      if ((info->item.mask & LVIF_TEXT) != 0)
        std::swprintf(info->item.pszText, info->item.cchTextMax, L"row %d cell %d", info->item.iItem, info->item.iSubItem);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

Times list_view(int rows, int frames) {
  // The common controls are loaded by name: the program does not link them.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
  using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = reinterpret_cast<Init>(GetProcAddress(LoadLibraryW(L"comctl32.dll"), "InitCommonControlsEx"));
  if (init == nullptr || !init(&icc)) std::fprintf(stderr, "the common controls did not start\n");
  WNDCLASSW wc{};
  wc.lpfnWndProc = list_host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"GridBenchHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowW(L"GridBenchHost", L"list", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWindowW, kWindowH,
                            nullptr, nullptr, wc.hInstance, nullptr);
  HWND list = CreateWindowW(WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, kWindowW,
                            kWindowH, host, nullptr, wc.hInstance, nullptr);
  for (int c = 0; c < 3; ++c) {
    wchar_t title[2] = {static_cast<wchar_t>(L'A' + c), 0};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = kWindowW / 3;
    column.pszText = title;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
  drain();
  const Times t = measure(frames, [&](int) {
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    UpdateWindow(list);
  });
  DestroyWindow(host);
  drain();
  return t;
}

struct SortFigures {
  Times grid;
  Times reference;
};

// 100,000 stored rows; column 0 holds numbers, column 1 words.
SortFigures sort_stored(int column) {
  std::wstring text;
  std::vector<std::wstring> cells;
  unsigned seed = 12345;
  for (int r = 0; r < 100000; ++r) {
    seed = seed * 1103515245u + 12345u;
    const unsigned v = (seed >> 8) % 1000000;
    const std::wstring number = std::to_wstring(v % 50000) + L"." + std::to_wstring(v % 97);
    std::wstring word;
    for (int k = 0; k < 6; ++k) word += static_cast<wchar_t>(L'a' + (v >> (k * 3)) % 26);
    text += number + L"\t" + word + L"\n";
    cells.push_back(column == 0 ? number : word);
  }
  SortFigures f;
  HWND window = g_kiv.window_create(L"KIV sort", 0, 0, kWindowW, kWindowH, 0x0010 | 0x1000);
  const int grid = g_kiv.grid(window, 0, L"N|T", L"", 1, 0, 0, kWindowW, kWindowH);
  g_kiv.set_rows(window, grid, text.c_str());
  f.grid = measure(3, [&](int i) { g_kiv.sort(window, grid, column, 1 + (i % 2)); });
  g_kiv.window_close(window);
  drain();
  // The same comparison over the same cells: values parsed once, or the
  // locale comparison of the system.
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  f.reference = measure(3, [&](int i) {
    std::vector<int> order(cells.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    const bool descending = (i % 2) == 1;
    if (column == 0) {
      std::vector<double> values(cells.size());
      for (std::size_t k = 0; k < cells.size(); ++k) values[k] = std::wcstod(cells[k].c_str(), nullptr);
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? values[b] < values[a] : values[a] < values[b];
      });
    } else {
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = CompareStringEx(locale, 0, cells[a].c_str(), static_cast<int>(cells[a].size()),
                                      cells[b].c_str(), static_cast<int>(cells[b].size()), nullptr, nullptr, 0) - 2;
        return descending ? c > 0 : c < 0;
      });
    }
  });
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  if (!g_kiv.load()) {
    std::fprintf(stderr, "KIV.dll could not be loaded\n");
    return 1;
  }
  std::printf("%-50s %9s %9s %9s\n", "ms", "thread", "process", "wall");
  const VirtualFigures thousand = virtual_grid(1000, frames);
  const VirtualFigures million = virtual_grid(1000000, frames);
  print("virtual grid 1,000 rows, frame at the top", thousand.top, frames);
  print("virtual grid 1,000,000 rows, frame at the top", million.top, frames);
  print("virtual grid 1,000 rows, frame at the end", thousand.end, frames);
  print("virtual grid 1,000,000 rows, frame at the end", million.end, frames);
  std::printf("rows asked of the script to show the end: %lld of 1,000 and %lld of 1,000,000\n",
              static_cast<long long>(thousand.supplied_for_end), static_cast<long long>(million.supplied_for_end));
  std::printf("frame ratio 1,000,000 / 1,000 rows (wall, top): %.3f\n", million.top.wall_ms / thousand.top.wall_ms);
  const Times list = list_view(1000000, frames);
  print("system list view, virtual, 1,000,000 rows, frame", list, frames);
  std::printf("frame ratio grid / list view at 1,000,000 rows (wall): %.3f\n", million.top.wall_ms / list.wall_ms);
  for (int column : {0, 1}) {
    const SortFigures f = sort_stored(column);
    print(column == 0 ? "sort 100,000 rows, numeric column (grid)" : "sort 100,000 rows, text column (grid)", f.grid, 3);
    print(column == 0 ? "  std::stable_sort, same comparison" : "  std::stable_sort, same comparison", f.reference, 3);
    std::printf("  ratio grid / std::stable_sort (wall): %.3f\n", f.grid.wall_ms / f.reference.wall_ms);
  }
  return 0;
}
