// The data grid through KIV.dll as a script drives it: virtual grids of 1,000
// and 1,000,000 rows whose pages the script supplies in the range-request
// callback, frames drawn at the top and after scrolling to the end (with the
// count of rows the script was asked for), and 100,000 stored rows sorted by
// a numeric and by a text column. Beside them in the same run: a library
// window with nothing in it, the same visible cells drawn by bare Direct2D and
// DirectWrite calls in the same font on a swap chain of the same kind (the
// floor of a frame; the grid is compared with it in alternating rounds, each
// window in front while it draws), the system's list view in virtual
// mode with 1,000,000 rows, and std::stable_sort over the same rows, both
// with the same comparison as it was made before keys were kept (values parsed
// and texts compared on every sort) and over keys made in the first sort and
// kept (the floor of a sort: the values, or the system's sort-key bytes). The
// first sort of rows just set and the re-sorts after it are timed apart; each
// way of sorting starts every sort from the same order as the grid, in the
// same direction.
//
//   bench_data_view_bench.exe [frames per window]
#include <windows.h>
#include <commctrl.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <dxgi1_2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "bench/win/bare_direct2d.h"
#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"
#include "src/core/render/font_families.h"
#include "src/core/theme/theme.h"

namespace {

using bench::check;
using bench::drain;
using bench::measure;
using bench::print;
using bench::Times;

constexpr int kWindowW = 640;
constexpr int kWindowH = 480;

using RangeFunction = void(__stdcall*)(HWND, int, uint64_t, int, int, uint64_t);

struct Kiv {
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
  int(__stdcall* row_count)(HWND, int) = nullptr;
  int(__stdcall* cell)(HWND, int, int, int, wchar_t*, int) = nullptr;

  // Finds every export; KIV.dll is loaded on the first (the program ends when
  // it does not load).
  bool load() {
    using dll_bench::find;
    return find(window_create, "_UI_WindowCreateEx") && find(window_show, "_UI_WindowShow") &&
           find(window_close, "_UI_WindowClose") && find(grid, "_UI_DataView") &&
           find(set_virtual, "_UI_DataViewVirtual") && find(on_range, "_UI_DataViewOnRangeRequest") &&
           find(supply_row, "_UI_DataViewSupplyRow") && find(supply_cell, "_UI_DataViewSupplyCell") &&
           find(commit, "_UI_DataViewCommitRange") && find(scroll_to, "_UI_DataViewScrollToRow") &&
           find(set_rows, "_UI_DataViewSetRows") && find(sort, "_UI_DataViewSort") &&
           find(row_count, "_UI_DataViewGetRowCount") && find(cell, "_UI_DataViewGetCell");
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

// A shown library window holding a virtual grid of `rows` rows whose pages
// supply() makes; its id in `grid`.
HWND show_virtual_grid(int rows, int& grid) {
  HWND window = g_kiv.window_create(L"KIV grid", 0, 0, kWindowW, kWindowH, 0x0010 | 0x1000);
  grid = g_kiv.grid(window, 0, L"A|B|C", L"", 1, 0, 0, kWindowW, kWindowH);
  const bool made = window != nullptr && grid > 0 && g_kiv.on_range(window, grid, &supply) == 1 &&
                    g_kiv.set_virtual(window, grid, rows, 3) == 1 && g_kiv.window_show(window) == 1;
  check(made, "a shown window with a virtual grid of %d rows was made (grid id %d)", rows, grid);
  return window;
}

VirtualFigures virtual_grid(int rows, int frames) {
  VirtualFigures f;
  int grid = 0;
  g_rows_supplied = 0;
  HWND window = show_virtual_grid(rows, grid);
  drain();
  f.top = measure(frames, [&](int) { frame(window); });
  check(g_rows_supplied > 0, "the grid of %d rows asked the script for the rows at its top", rows);
  g_rows_supplied = 0;
  check(g_kiv.scroll_to(window, grid, rows - 1) == 1, "the grid of %d rows scrolled to its end", rows);
  frame(window);
  f.supplied_for_end = g_rows_supplied;
  check(f.supplied_for_end > 0, "the grid of %d rows asked the script for the rows at its end", rows);
  f.end = measure(frames, [&](int) { frame(window); });
  g_kiv.window_close(window);
  drain();
  return f;
}

// ---- the floor of a frame: the grid's visible cells by bare calls ----------------------------

using bench::release;

// The grid's cells by bare calls on the floor's surface, with one text format
// per weight and one brush made up front.
struct BareGrid {
  bench::BareSurface surface;
  ID2D1DeviceContext* context = nullptr;  // the surface's
  IDWriteFactory* text_factory = nullptr;
  IDWriteTextFormat* format = nullptr;
  IDWriteTextFormat* bold = nullptr;
  ID2D1SolidColorBrush* brush = nullptr;
  int rows = 0;
  bool ready = false;

  IDWriteTextFormat* make_format(DWRITE_FONT_WEIGHT weight) {
    IDWriteTextFormat* f = nullptr;
    // The family the library draws with: the theme's, or the installed
    // family it falls back to when that one is missing.
    const std::wstring family = mui::resolve_font_family(text_factory, mui::ui_font_family());
    if (FAILED(text_factory->CreateTextFormat(family.c_str(), nullptr, weight, DWRITE_FONT_STYLE_NORMAL,
                                              DWRITE_FONT_STRETCH_NORMAL, 14.0f, L"", &f)))
      return nullptr;
    f->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    f->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    IDWriteInlineObject* ellipsis = nullptr;
    if (SUCCEEDED(text_factory->CreateEllipsisTrimmingSign(f, &ellipsis))) {
      DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
      f->SetTrimming(&trimming, ellipsis);
      ellipsis->Release();
    }
    return f;
  }

  bool start(HWND hwnd) {
    if (!surface.create(hwnd, kWindowW, kWindowH)) return false;
    context = surface.context();
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(&text_factory))))
      return false;
    format = make_format(DWRITE_FONT_WEIGHT_NORMAL);
    bold = make_format(DWRITE_FONT_WEIGHT_BOLD);
    ready = format != nullptr && bold != nullptr &&
            SUCCEEDED(context->CreateSolidColorBrush(D2D1::ColorF(0x202020), &brush));
    return ready;
  }

  ~BareGrid() {
    release(brush);
    release(bold);
    release(format);
    release(text_factory);
  }

  void fill(const D2D1_RECT_F& r, UINT32 rgb) {
    brush->SetColor(D2D1::ColorF(rgb));
    context->FillRectangle(r, brush);
  }
  void line(float x1, float y1, float x2, float y2, UINT32 rgb) {
    brush->SetColor(D2D1::ColorF(rgb));
    context->DrawLine(D2D1::Point2F(x1, y1), D2D1::Point2F(x2, y2), brush, 1.0f);
  }
  void text(const wchar_t* t, IDWriteTextFormat* f, const D2D1_RECT_F& r, UINT32 rgb) {
    brush->SetColor(D2D1::ColorF(rgb));
    context->DrawText(t, static_cast<UINT32>(std::wcslen(t)), f, r, brush, D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT,
                      DWRITE_MEASURING_MODE_NATURAL);
  }

  // What the grid shows at the top of 1,000,000 rows: its panel, the header
  // with three titles and its line, each visible row's three cells and its
  // divider, the column dividers and the scroll bar with its thumb.
  void draw() {
    if (!ready) return;
    const float w = kWindowW, h = kWindowH, header = 36, row = 32, pad = 10, bar = 10;
    const float column = (w - bar) / 3;
    context->BeginDraw();
    context->Clear(D2D1::ColorF(0xF3F3F3));
    brush->SetColor(D2D1::ColorF(0xFFFFFF));
    context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(0, 0, w, h), 6, 6), brush);
    brush->SetColor(D2D1::ColorF(0xD0D0D0));
    context->DrawRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(0.5f, 0.5f, w - 0.5f, h - 0.5f), 6, 6), brush, 1.0f);
    fill(D2D1::RectF(0, 0, w, header), 0xF8F8F8);
    line(0, header, w, header, 0xD0D0D0);
    static const wchar_t* const kTitles[] = {L"A", L"B", L"C"};
    for (int c = 0; c < 3; ++c)
      text(kTitles[c], bold, D2D1::RectF(c * column + pad, 0, (c + 1) * column - pad, header), 0x202020);
    context->PushAxisAlignedClip(D2D1::RectF(0, header, w - bar, h), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    const int visible = static_cast<int>((h - header) / row) + 1;
    wchar_t cell[32];
    for (int r = 0; r < visible && r < rows; ++r) {
      const float y = header + r * row;
      for (int c = 0; c < 3; ++c) {
        std::swprintf(cell, 32, L"row %d cell %d", r, c);
        text(cell, format, D2D1::RectF(c * column + pad, y, (c + 1) * column - pad, y + row), 0x202020);
      }
      line(0, y + row, w, y + row, 0xE8E8E8);
    }
    context->PopAxisAlignedClip();
    for (int c = 1; c < 3; ++c) line(c * column, 6, c * column, h - 6, 0xE8E8E8);
    fill(D2D1::RectF(w - bar, header, w, h), 0xF8F8F8);
    brush->SetColor(D2D1::ColorF(0xB0B0B0));
    context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(w - bar + 2, header + 2, w - 2, header + 32), 3, 3), brush);
    context->EndDraw();
    surface.present();
  }
};

// A shown bare window of the grid's size that `bare` draws, `rows` rows.
HWND show_bare_grid(BareGrid& bare, int rows) {
  HWND window = bench::make_bare_window<BareGrid>(L"GridBenchBare", kWindowW, kWindowH);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  bare.rows = rows;
  check(window != nullptr && bare.start(window), "the bare drawing started");
  bench::set_drawer(window, &bare);
  return window;
}

void close_bare_grid(HWND window) {
  bench::set_drawer<BareGrid>(window, nullptr);
  DestroyWindow(window);
}

Times bare_frames(int rows, int frames) {
  BareGrid bare;
  HWND window = show_bare_grid(bare, rows);
  drain();
  const Times t = measure(frames, [&](int) { frame(window); });
  close_bare_grid(window);
  drain();
  return t;
}

// The virtual grid of `rows` rows at the top and the bare drawing of the same
// cells in alternating rounds, each window in front while it draws: the
// median round of each by wall time.
std::pair<Times, Times> grid_beside_bare(int rows, int frames) {
  int grid = 0;
  HWND window = show_virtual_grid(rows, grid);
  BareGrid bare;
  HWND bare_window = show_bare_grid(bare, rows);
  drain();
  auto to_front = [](HWND w) {
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    drain();
  };
  constexpr int kRounds = 7;
  const auto medians = bench::alternating_rounds(
      kRounds, std::max(1, frames / kRounds), &Times::wall_ms, [&] { to_front(window); },
      [&](int) { frame(window); }, [&] { to_front(bare_window); }, [&](int) { frame(bare_window); });
  close_bare_grid(bare_window);
  g_kiv.window_close(window);
  drain();
  return medians;
}

// A library window of the same size with nothing in it: what every frame
// costs before any element draws.
Times empty_window_frames(int frames) {
  HWND window = g_kiv.window_create(L"KIV empty", 0, 0, kWindowW, kWindowH, 0x0010 | 0x1000);
  check(window != nullptr && g_kiv.window_show(window) == 1, "the empty library window was made and shown");
  drain();
  const Times t = measure(frames, [&](int) { frame(window); });
  g_kiv.window_close(window);
  drain();
  return t;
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
  check(init != nullptr && init(&icc), "the common controls started");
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
  const int items = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  check(list != nullptr && items == rows, "the list view holds its %d rows (%d)", rows, items);
  drain();
  const Times t = measure(frames, [&](int) {
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    UpdateWindow(list);
  });
  DestroyWindow(host);
  drain();
  return t;
}

// ---- sorting 100,000 stored rows ------------------------------------------------------------
//
// Every way of sorting here does the same sequence of sorts as the grid: a
// first sort, ascending, of rows just set (in their unsorted order, with no
// keys yet), then re-sorts, each the other direction, each starting from the
// order the one before left. Keys are made in the first sort and kept for
// the re-sorts, as the grid keeps them. A stable sort from an order sorted by
// the same column gives the same order as one from the unsorted order: rows
// with equal keys are still in their unsorted order there.

constexpr int kSortRows = 100000;
constexpr int kSortRuns = 5;

// 100,000 rows of a number and a word, as the text the grid takes and as the
// cells of the sorted column.
struct SortRows {
  std::wstring text;
  std::vector<std::wstring> cells;
};

SortRows make_sort_rows(int column) {
  SortRows rows;
  unsigned seed = 12345;
  for (int r = 0; r < kSortRows; ++r) {
    seed = seed * 1103515245u + 12345u;
    const unsigned v = (seed >> 8) % 1000000;
    const std::wstring number = std::to_wstring(v % 50000) + L"." + std::to_wstring(v % 97);
    std::wstring word;
    for (int k = 0; k < 6; ++k) word += static_cast<wchar_t>(L'a' + (v >> (k * 3)) % 26);
    rows.text += number + L"\t" + word + L"\n";
    rows.cells.push_back(column == 0 ? number : word);
  }
  return rows;
}

std::wstring user_locale() {
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  return locale;
}

// The grid through the exports: rows set again to start afresh.
struct GridSorter {
  const SortRows& rows;
  int column;
  HWND window = nullptr;
  int grid = 0;

  GridSorter(const SortRows& r, int c) : rows(r), column(c) {
    window = g_kiv.window_create(L"KIV sort", 0, 0, kWindowW, kWindowH, 0x0010 | 0x1000);
    grid = g_kiv.grid(window, 0, L"N|T", L"", 1, 0, 0, kWindowW, kWindowH);
    check(window != nullptr && grid > 0, "the grid to sort was made (id %d)", grid);
  }
  ~GridSorter() {
    g_kiv.window_close(window);
    drain();
  }
  void reset() {
    const bool set = g_kiv.set_rows(window, grid, rows.text.c_str()) == 1;
    const int count = g_kiv.row_count(window, grid);
    check(set && count == kSortRows, "the grid took its %d rows (%d)", kSortRows, count);
  }
  void first() { resort(false); }
  void resort(bool descending) { g_kiv.sort(window, grid, column, descending ? 2 : 1); }
  // The sorted column's cell in row `row` of the present order.
  std::wstring cell_at(int row) const {
    wchar_t text[64] = {};
    g_kiv.cell(window, grid, row, column, text, 64);
    return text;
  }
};

// Row numbers in the present order, ordered by `less` stably in either
// direction.
template <class Less>
void stable_order(std::vector<int>& present, bool descending, Less&& less) {
  if (descending)
    std::stable_sort(present.begin(), present.end(), [&](int a, int b) { return less(b, a); });
  else
    std::stable_sort(present.begin(), present.end(), less);
}

std::vector<int> unsorted_order(std::size_t n) {
  std::vector<int> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<int>(k);
  return order;
}

// Whether the cells, read in the present order through `cell_at(row)`, stand
// in the order of the last sort: by value for the numeric column, by the
// user's locale for the text column.
template <class CellAt>
bool in_sorted_order(int column, bool descending, std::size_t n, CellAt&& cell_at) {
  const std::wstring locale = user_locale();
  std::wstring before = cell_at(0);
  for (std::size_t k = 1; k < n; ++k) {
    std::wstring after = cell_at(static_cast<int>(k));
    const std::wstring& low = descending ? after : before;
    const std::wstring& high = descending ? before : after;
    const bool out_of_order =
        column == 0 ? std::wcstod(high.c_str(), nullptr) < std::wcstod(low.c_str(), nullptr)
                    : CompareStringEx(locale.c_str(), 0, high.c_str(), static_cast<int>(high.size()), low.c_str(),
                                      static_cast<int>(low.size()), nullptr, nullptr, 0) == CSTR_LESS_THAN;
    if (out_of_order) return false;
    before = std::move(after);
  }
  return true;
}

// As the grid sorted before it kept keys: numbers parsed, or texts compared
// by the system, on every sort.
struct ComparingSorter {
  const SortRows& rows;
  int column;
  std::wstring locale = user_locale();
  std::vector<int> present;

  void reset() { present = {}; }
  void first() {
    present = unsorted_order(rows.cells.size());
    resort(false);
  }
  void resort(bool descending) {
    const auto& cells = rows.cells;
    if (column == 0) {
      std::vector<double> values(cells.size());
      for (std::size_t k = 0; k < cells.size(); ++k) values[k] = std::wcstod(cells[k].c_str(), nullptr);
      stable_order(present, descending, [&](int a, int b) { return values[a] < values[b]; });
    } else {
      stable_order(present, descending, [&](int a, int b) {
        return CompareStringEx(locale.c_str(), 0, cells[a].c_str(), static_cast<int>(cells[a].size()),
                               cells[b].c_str(), static_cast<int>(cells[b].size()), nullptr, nullptr, 0) ==
               CSTR_LESS_THAN;
      });
    }
  }
  std::wstring cell_at(int row) const { return rows.cells[static_cast<std::size_t>(present[static_cast<std::size_t>(row)])]; }
};

// The floor: the grid's kind of keys made once in the first sort and kept,
// then only ordered: pairs of value and row, or row numbers by the system's
// sort-key bytes.
struct FloorSorter {
  const SortRows& rows;
  int column;
  std::wstring locale = user_locale();
  std::vector<std::pair<double, int>> numbers;  // in the present order
  std::vector<std::string> keys;                // by row
  std::vector<int> present;

  void reset() {
    numbers = {};
    keys = {};
    present = {};
  }
  void first() {
    const auto& cells = rows.cells;
    if (column == 0) {
      numbers.resize(cells.size());
      for (std::size_t k = 0; k < cells.size(); ++k)
        numbers[k] = {std::wcstod(cells[k].c_str(), nullptr), static_cast<int>(k)};
    } else {
      keys.resize(cells.size());
      char key[256];
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const int n = LCMapStringEx(locale.c_str(), LCMAP_SORTKEY, cells[k].c_str(), static_cast<int>(cells[k].size()),
                                    reinterpret_cast<LPWSTR>(key), sizeof key, nullptr, nullptr, 0);
        // Without the zero byte every key ends with, as the grid keeps them.
        keys[k].assign(key, static_cast<std::size_t>(std::max(n - 1, 0)));
      }
      present = unsorted_order(cells.size());
    }
    resort(false);
  }
  void resort(bool descending) {
    if (column == 0) {
      if (descending)
        std::stable_sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
      else
        std::stable_sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
      // Bytes compared unsigned, a key that is a prefix of another first.
      stable_order(present, descending, [&](int a, int b) { return keys[a] < keys[b]; });
    }
  }
  std::wstring cell_at(int row) const {
    const std::size_t k = static_cast<std::size_t>(row);
    return rows.cells[static_cast<std::size_t>(column == 0 ? numbers[k].second : present[k])];
  }
};

struct SortTimes {
  Times first;   // from the unsorted order, ascending, keys made
  Times resort;  // the other direction from the order the last sort left, keys kept
};

// Times the sorts of `sorter` (`who` in a failed check), each phase checked
// by the order it left.
template <class Sorter>
SortTimes time_sorts(const char* who, Sorter& sorter) {
  SortTimes t;
  const auto check_order = [&](const char* phase, bool descending) {
    check(in_sorted_order(sorter.column, descending, kSortRows, [&](int row) { return sorter.cell_at(row); }),
          "%s left column %d in %s order after its %s", who, sorter.column, descending ? "descending" : "ascending",
          phase);
  };
  t.first = bench::measure_prepared(kSortRuns, [&] { sorter.reset(); }, [&] { sorter.first(); });
  check_order("first sorts", false);
  bool descending = false;  // the last first sort was ascending
  t.resort = measure(kSortRuns, [&](int) {
    descending = !descending;
    sorter.resort(descending);
  });
  check_order("re-sorts", descending);
  return t;
}

struct SortFigures {
  SortTimes grid;
  SortTimes comparing;
  SortTimes floor;
};

SortFigures sort_stored(int column) {
  const SortRows rows = make_sort_rows(column);
  SortFigures f;
  {
    GridSorter grid{rows, column};
    f.grid = time_sorts("the grid", grid);
  }
  ComparingSorter comparing{rows, column};
  f.comparing = time_sorts("std::stable_sort comparing on every sort", comparing);
  FloorSorter floor{rows, column};
  f.floor = time_sorts("std::stable_sort over kept keys", floor);
  return f;
}

void print_sorts(const char* what, const Times& grid, const Times& comparing, const Times& floor, const char* keys,
                 const char* aim) {
  print(what, grid, kSortRuns);
  print("  std::stable_sort, comparison made on every sort", comparing, kSortRuns);
  print(keys, floor, kSortRuns);
  if (!bench::ratios_hold()) return;
  std::printf("  ratio grid / comparison on every sort (wall): %.3f\n", grid.wall_ms / comparing.wall_ms);
  std::printf("  ratio grid / floor (wall): %.3f (aim %s)\n", grid.wall_ms / floor.wall_ms, aim);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  if (!g_kiv.load()) {
    bench::check(false, "KIV.dll could not be loaded");
    return bench::exit_code();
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
  if (bench::ratios_hold())
    std::printf("frame ratio 1,000,000 / 1,000 rows (wall, top): %.3f\n", million.top.wall_ms / thousand.top.wall_ms);
  const Times empty = empty_window_frames(frames);
  print("library window without elements, frame", empty, frames);
  const Times bare = bare_frames(1000000, frames);
  print("bare Direct2D and DirectWrite, same cells, frame", bare, frames);
  const auto [grid_median, bare_median] = grid_beside_bare(1000000, frames);
  const int per_round = std::max(1, frames / 7) * 7;
  print("virtual grid 1,000,000 rows, top (median of 7 rounds)", grid_median, per_round);
  print("bare drawing, same cells (median of 7 rounds)", bare_median, per_round);
  if (bench::ratios_hold()) {
    std::printf("frame ratio grid / bare drawing at 1,000,000 rows (wall, medians): %.3f (aim 1.1 or less)\n",
                grid_median.wall_ms / bare_median.wall_ms);
    // What the grid adds to a frame, apart from what every library frame costs.
    std::printf("frame ratio (grid - window without elements) / bare drawing (wall): %.3f\n",
                (million.top.wall_ms - empty.wall_ms) / bare.wall_ms);
  }
  const Times list = list_view(1000000, frames);
  print("system list view, virtual, 1,000,000 rows, frame", list, frames);
  if (bench::ratios_hold())
    std::printf("frame ratio grid / list view at 1,000,000 rows (wall): %.3f\n", million.top.wall_ms / list.wall_ms);
  std::printf("sorts of 100,000 stored rows: the first from the rows' unsorted order, ascending, keys made;\n"
              "re-sorts each the other direction from the order the last sort left, keys kept\n");
  for (int column : {0, 1}) {
    const SortFigures f = sort_stored(column);
    const char* aim = column == 0 ? "1.2 or less" : "1.0 or less";
    print_sorts(column == 0 ? "sort, numeric column, first sort (grid)" : "sort, text column, first sort (grid)",
                f.grid.first, f.comparing.first, f.floor.first, "  std::stable_sort, keys made in the sort (floor)",
                aim);
    print_sorts(column == 0 ? "sort, numeric column, re-sorts (grid)" : "sort, text column, re-sorts (grid)",
                f.grid.resort, f.comparing.resort, f.floor.resort, "  std::stable_sort, keys kept (floor)", aim);
  }
  return bench::exit_code();
}
