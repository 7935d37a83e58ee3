// The data grid through KIV.dll as a script calls it: creation texts, row ids,
// column weights, hit-test codes, 64-bit results, sorting by header clicks,
// selection and checks by real input, editing by keys and double click with
// the deferred cell-edited event, column resize and auto-fit, scroll-bar
// thumb drag, the Delete key, row drag, and virtual pages asked of the script.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/real_pointer.h"

namespace {

using namespace harness;

std::vector<std::string> g_events;

void pump() {
  for (int i = 0; i < 200 && call("_UI_PumpOnce", {}) != 0; ++i) {
  }
}

void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

// A plain window (no title bar) with one grid at (0, 0) of 400 x 300.
class GridWindow {
 public:
  GridWindow(const wchar_t* columns, const wchar_t* rows) {
    g_events.clear();
    handle_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(call(
        "_UI_WindowCreateEx", {arg_ptr(L"grid"), arg_int(-1), arg_int(-1), arg_int(420), arg_int(320),
                               arg_int(0x0080 | 0x0010 | 0x1000)})));
    grid_ = static_cast<int>(call("_UI_DataView", {w(), arg_int(0), arg_ptr(columns), arg_ptr(rows), arg_int(1),
                                                   arg_int(0), arg_int(0), arg_int(400), arg_int(300)}));
    call("_UI_WindowShow", {w()});
    pump();
    scale_ = static_cast<float>(call("_UI_GetDpiScale", {w()}));
  }
  ~GridWindow() {
    if (IsWindow(handle_)) call("_UI_WindowClose", {w()});
    pump();
    hold_keys({});
  }
  bool ready() const { return handle_ != nullptr && grid_ > 0; }
  Arg w() const { return arg_ptr(handle_); }
  int id() const { return grid_; }
  double g(const char* name, std::vector<Arg> rest = {}) const {
    std::vector<Arg> args{w(), arg_int(grid_)};
    args.insert(args.end(), rest.begin(), rest.end());
    return call(name, args);
  }
  std::wstring cell(int row, int column) const {
    wchar_t buffer[256] = {};
    g("_UI_DataViewGetCell", {arg_int(row), arg_int(column), arg_ptr(buffer), arg_int(256)});
    return buffer;
  }
  // Centre of a cell in physical client pixels, from the grid's own rectangle.
  POINT cell_point(int row, int column) const {
    int x = 0, y = 0, cw = 0, ch = 0;
    EXPECT_EQ(g("_UI_DataViewGetCellRect", {arg_int(row), arg_int(column), arg_ptr(&x), arg_ptr(&y), arg_ptr(&cw),
                                            arg_ptr(&ch)}),
              1);
    return POINT{static_cast<LONG>((x + cw / 2) * scale_), static_cast<LONG>((y + ch / 2) * scale_)};
  }
  // A header point above a column: row 0's cell moved up by half a header.
  POINT header_point(int column) const {
    POINT p = cell_point(0, column);
    p.y = static_cast<LONG>(18 * scale_);
    return p;
  }
  // The real pointer is put at the point first (real_pointer.h says why).
  void post(UINT message, WPARAM wparam, POINT p) const {
    ASSERT_TRUE(post_pointer(handle_, message, wparam, p.x, p.y));
  }
  void click(POINT p, std::initializer_list<int> held = {}) const {
    hold_keys(held);
    post(WM_LBUTTONDOWN, MK_LBUTTON, p);
    post(WM_LBUTTONUP, 0, p);
    pump();
    hold_keys({});
  }
  void double_click(POINT p) const {
    post(WM_LBUTTONDOWN, MK_LBUTTON, p);
    post(WM_LBUTTONUP, 0, p);
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
    post(WM_LBUTTONUP, 0, p);
    pump();
  }
  // A logical grid point in physical client pixels.
  POINT at(int x, int y) const {
    return POINT{static_cast<LONG>(x * scale_), static_cast<LONG>(y * scale_)};
  }
  // A press, moves with the button held, and a release; pumped after each.
  void drag(POINT from, std::initializer_list<POINT> moves, POINT to) const {
    post(WM_LBUTTONDOWN, MK_LBUTTON, from);
    pump();
    for (POINT p : moves) {
      post(WM_MOUSEMOVE, MK_LBUTTON, p);
      pump();
    }
    post(WM_MOUSEMOVE, MK_LBUTTON, to);
    post(WM_LBUTTONUP, 0, to);
    pump();
  }
  int width(int column) const { return static_cast<int>(g("_UI_DataViewGetColumnWidth", {arg_int(column)})); }
  std::wstring column_text(int column) const {
    std::wstring all;
    const int n = static_cast<int>(g("_UI_DataViewGetRowCount"));
    for (int r = 0; r < n; ++r) all += cell(r, column);
    return all;
  }
  void key(int vk) const {
    ASSERT_TRUE(PostMessageW(handle_, WM_KEYDOWN, static_cast<WPARAM>(vk), 1));
    pump();
  }
  void type(const wchar_t* text) const {
    for (const wchar_t* c = text; *c != L'\0'; ++c) ASSERT_TRUE(PostMessageW(handle_, WM_CHAR, *c, 1));
    pump();
  }
  HWND handle() const { return handle_; }

 private:
  HWND handle_ = nullptr;
  int grid_ = 0;
  float scale_ = 1.0f;
};

TEST(DataViewExports, CreationTexts) {
  GridWindow host(L"A", L"");
  ASSERT_TRUE(host.ready());
  struct Case {
    const char* what;
    const wchar_t* columns;
    const wchar_t* rows;
    bool made;
    int code;
    int column_count;
  };
  const Case cases[] = {
      {"no titles, two cells", L"", L"x\ty", true, 0, 2},
      {"TAB and bar separate titles", L"Name\tAge|City", L"", true, 0, 3},
      {"row wider than the titles", L"A|B", L"1\t2\t3", false, 7, 0},
      {"NULL rows", L"A", nullptr, false, 4, 0},
      {"only CR LF pairs give no rows", L"A", L"\r\n\r\n", true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int grid = static_cast<int>(call("_UI_DataView", {host.w(), arg_int(0), arg_ptr(c.columns), arg_ptr(c.rows),
                                                            arg_int(1), arg_int(0), arg_int(0), arg_int(100),
                                                            arg_int(100)}));
    EXPECT_EQ(grid > 0, c.made);
    EXPECT_EQ(last_error(), c.code);
    if (grid > 0) {
      EXPECT_EQ(call("_UI_DataViewGetColumnCount", {host.w(), arg_int(grid)}), c.column_count);
      EXPECT_EQ(call("_UI_DataViewGetRowCount", {host.w(), arg_int(grid)}), c.rows[0] == L'x' ? 1 : 0);
    }
  }
}

TEST(DataViewExports, RowIdsWeightsAndHitTests) {
  GridWindow t(L"A|B|C", L"1\ta\tx\n2\tb\ty\n3\tc\tz");
  ASSERT_TRUE(t.ready());
  // 64-bit ids come back whole (edx:eax on 32-bit Windows).
  for (int r = 0; r < 3; ++r) EXPECT_EQ(t.g("_UI_DataViewGetRowId", {arg_int(r)}), r + 1);
  EXPECT_EQ(t.g("_UI_DataViewDeleteRow", {arg_int(2)}), 1);
  EXPECT_EQ(t.g("_UI_DataViewAppendRow", {arg_ptr(L"4\td\tw")}), 2);
  EXPECT_EQ(t.g("_UI_DataViewGetRowId", {arg_int(2)}), 4);
  EXPECT_EQ(t.g("_UI_DataViewFindRowById", {arg_int64(4)}), 2);
  EXPECT_EQ(t.g("_UI_DataViewGetRowId", {arg_int(3)}), 0);
  EXPECT_EQ(last_error(), 7);

  // "2, 1, 120px": the fixed column keeps 120, the rest share 2:1 of the width.
  EXPECT_EQ(t.g("_UI_DataViewSetColumnWeights", {arg_ptr(L" 2 , 1 ,120px ")}), 1);
  const int widths[3] = {static_cast<int>(t.g("_UI_DataViewGetColumnWidth", {arg_int(0)})),
                         static_cast<int>(t.g("_UI_DataViewGetColumnWidth", {arg_int(1)})),
                         static_cast<int>(t.g("_UI_DataViewGetColumnWidth", {arg_int(2)}))};
  EXPECT_EQ(widths[2], 120);
  EXPECT_EQ(widths[0] + widths[1], 400 - 120);
  EXPECT_NEAR(widths[0], 2 * widths[1], 2);
  // An empty piece leaves two entries: every column takes an equal share.
  t.g("_UI_DataViewSetColumnWeights", {arg_ptr(L"2,,1")});
  EXPECT_EQ(t.g("_UI_DataViewGetColumnWidth", {arg_int(1)}), t.g("_UI_DataViewGetColumnWidth", {arg_int(0)}));
  EXPECT_EQ(t.g("_UI_DataViewGetColumnWidth", {arg_int(2)}), 400 - 2 * t.g("_UI_DataViewGetColumnWidth", {arg_int(0)}));

  t.g("_UI_DataViewSetCheckable", {arg_int(1)});
  struct Hit {
    int x, y, code, row, column;
  };
  const Hit hits[] = {{-1, 5, 0, -1, -1}, {10, 10, 2, -1, -1}, {100, 10, 1, -1, 0},
                      {10, 36 + 40, 4, 1, -1}, {100, 36 + 40, 3, 1, 0}, {100, 36 + 32 * 3 + 5, 0, -1, -1}};
  for (const Hit& h : hits) {
    int row = 99, column = 99;
    EXPECT_EQ(t.g("_UI_DataViewHitTest", {arg_int(h.x), arg_int(h.y), arg_ptr(&row), arg_ptr(&column)}), h.code)
        << h.x << "," << h.y;
    EXPECT_EQ(row, h.row);
    EXPECT_EQ(column, h.column);
  }
}

int g_sort_nested_result = -2;
int g_sort_nested_code = -2;
void __stdcall on_sort(HWND window, int id, int column, int direction) {
  g_events.push_back("sort " + std::to_string(column) + " " + std::to_string(direction));
  g_sort_nested_result = static_cast<int>(call("_UI_DataViewSort", {arg_ptr(window), arg_int(id), arg_int(column),
                                                                    arg_int(direction)}));
  g_sort_nested_code = last_error();
}

TEST(DataViewInput, HeaderClicksSortAndNestedSortIsRefused) {
  GridWindow t(L"N|T", L"10\tb\n9\ta\n\tc");
  ASSERT_TRUE(t.ready());
  t.g("_UI_DataViewEnableSort");
  t.click(t.header_point(0));
  EXPECT_EQ(t.g("_UI_DataViewGetSortDirection"), 1);
  EXPECT_EQ(t.cell(0, 0) + L"," + t.cell(1, 0) + L"," + t.cell(2, 0), L",9,10");
  t.click(t.header_point(0));
  EXPECT_EQ(t.cell(0, 0), L"10");
  t.click(t.header_point(0));
  EXPECT_EQ(t.g("_UI_DataViewGetSortColumn"), -1);
  EXPECT_EQ(t.cell(0, 0) + L"," + t.cell(1, 0) + L"," + t.cell(2, 0), L"10,9,");
  // Text column by the locale order.
  t.click(t.header_point(1));
  EXPECT_EQ(t.cell(0, 1) + t.cell(1, 1) + t.cell(2, 1), L"abc");

  // A sort callback that sorts again is refused with code 8, called once.
  t.g("_UI_DataViewOnSort", {arg_ptr(reinterpret_cast<const void*>(&on_sort))});
  EXPECT_EQ(t.g("_UI_DataViewSort", {arg_int(0), arg_int(2)}), 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"sort 0 2"}));
  EXPECT_EQ(g_sort_nested_result, 0);
  EXPECT_EQ(g_sort_nested_code, 8);
}

void __stdcall on_check(HWND, int, int row, int checked) {
  g_events.push_back("check " + std::to_string(row) + " " + std::to_string(checked));
}
void __stdcall on_cell_click(HWND, int, int row, int column) {
  g_events.push_back("cell " + std::to_string(row) + " " + std::to_string(column));
}

TEST(DataViewInput, SelectionAndChecks) {
  GridWindow t(L"A|B", L"a\t1\nb\t2\nc\t3\nd\t4");
  ASSERT_TRUE(t.ready());
  t.g("_UI_DataViewSetMultiSelect", {arg_int(1)});
  t.g("_UI_DataViewOnCheck", {arg_ptr(reinterpret_cast<const void*>(&on_check))});
  t.g("_UI_DataViewOnCellClick", {arg_ptr(reinterpret_cast<const void*>(&on_cell_click))});
  t.click(t.cell_point(1, 1));
  t.click(t.cell_point(3, 0), {VK_SHIFT});
  EXPECT_EQ(t.g("_UI_DataViewGetSelectedCount"), 3);
  t.click(t.cell_point(2, 0), {VK_CONTROL});
  EXPECT_EQ(t.g("_UI_DataViewIsSelected", {arg_int(2)}), 0);
  EXPECT_EQ(t.g("_UI_DataViewGetSelectedCount"), 2);
  EXPECT_EQ(g_events, (std::vector<std::string>{"cell 1 1", "cell 3 0", "cell 2 0"}));

  // A check box click: the check event first, the selection set unchanged.
  g_events.clear();
  t.g("_UI_DataViewSetCheckable", {arg_int(1)});
  POINT box = t.cell_point(0, 0);
  box.x = 18;
  t.click(box);
  EXPECT_EQ(g_events, (std::vector<std::string>{"check 0 1"}));
  EXPECT_EQ(t.g("_UI_DataViewIsChecked", {arg_int(0)}), 1);
  EXPECT_EQ(t.g("_UI_DataViewGetSelectedCount"), 2);
  EXPECT_EQ(t.g("_UI_DataViewGetSelected"), 0);
  // Ctrl+A selects every row; the header box then checks them all.
  hold_keys({VK_CONTROL});
  t.key('A');
  hold_keys({});
  EXPECT_EQ(t.g("_UI_DataViewIsAllSelected"), 1);
  g_events.clear();
  t.click(POINT{18, 18});
  EXPECT_EQ(g_events, (std::vector<std::string>{"check -1 1"}));
  EXPECT_EQ(t.g("_UI_DataViewGetCheckedCount"), 4);
}

void __stdcall on_cell_edited(HWND, int, int row, int column, const wchar_t* text) {
  std::wstring wide(text);
  g_events.push_back("edited " + std::to_string(row) + " " + std::to_string(column) + " " +
                     std::string(wide.begin(), wide.end()));
}

TEST(DataViewInput, EditingByDoubleClickAndKeys) {
  GridWindow t(L"A|B", L"a\t1\nb\t2");
  ASSERT_TRUE(t.ready());
  t.g("_UI_DataViewSetEditable", {arg_int(1)});
  t.g("_UI_DataViewOnCellEdited", {arg_ptr(reinterpret_cast<const void*>(&on_cell_edited))});
  t.double_click(t.cell_point(1, 1));
  int row = -2, column = -2;
  EXPECT_EQ(t.g("_UI_DataViewGetEditCell", {arg_ptr(&row), arg_ptr(&column)}), 1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  t.type(L"5");
  t.key(VK_RETURN);
  EXPECT_EQ(t.cell(1, 1), L"25");
  EXPECT_EQ(g_events, (std::vector<std::string>{"edited 1 1 25"}));
  // Escape drops the edit without an event.
  g_events.clear();
  EXPECT_EQ(t.g("_UI_DataViewBeginEdit", {arg_int(0), arg_int(0)}), 1);
  t.type(L"zz");
  t.key(VK_ESCAPE);
  pump();
  EXPECT_EQ(t.cell(0, 0), L"a");
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(t.g("_UI_DataViewCommitEdit"), 0);
  EXPECT_EQ(last_error(), 8);

  // A drop-down column opens on a single click, even when not editable; Down
  // from no choice takes the first item, Down three times wraps around.
  t.g("_UI_DataViewSetEditable", {arg_int(0)});
  t.g("_UI_DataViewSetColumnCombo", {arg_int(0), arg_ptr(L"x|y|z")});
  g_events.clear();
  t.click(t.cell_point(1, 0));
  EXPECT_EQ(t.g("_UI_DataViewGetEditCell", {arg_ptr(&row), arg_ptr(&column)}), 1);
  EXPECT_EQ(column, 0);
  for (int i = 0; i < 4; ++i) t.key(VK_DOWN);
  t.key(VK_RETURN);
  EXPECT_EQ(t.cell(1, 0), L"x");
  EXPECT_EQ(g_events, (std::vector<std::string>{"edited 1 0 x"}));
  EXPECT_EQ(t.g("_UI_DataViewBeginEdit", {arg_int(0), arg_int(1)}), 0);
  EXPECT_EQ(last_error(), 4);
}

// The drop-down editor's list is the combo box's list: rows 36 high, 4 below
// the cell. A click on a row commits the item drawn there (a click on the box
// keeps the choice); the keys the editor leaves to the combo box page
// through a list longer than the window.
TEST(DataViewInput, DropDownListClicksAndPaging) {
  GridWindow t(L"A|B", L"a\tb\nc\td\ne\tf");
  ASSERT_TRUE(t.ready());
  t.g("_UI_DataViewOnCellEdited", {arg_ptr(reinterpret_cast<const void*>(&on_cell_edited))});
  t.g("_UI_DataViewSetColumnCombo", {arg_int(1), arg_ptr(L"x|y|z")});
  struct Case {
    const char* what;
    int row;
    int list_row;  // -1: the click goes to the box
    const char* event;
  };
  const Case cases[] = {
      {"third item", 0, 2, "edited 0 1 z"},
      {"first item", 1, 0, "edited 1 1 x"},
      {"the box keeps the cell's text", 2, -1, "edited 2 1 f"},
      {"the box keeps the chosen item", 0, -1, "edited 0 1 z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_events.clear();
    const POINT cell = t.cell_point(c.row, 1);
    t.click(cell);
    int row = -1, column = -1;
    ASSERT_EQ(t.g("_UI_DataViewGetEditCell", {arg_ptr(&row), arg_ptr(&column)}), 1);
    ASSERT_EQ(row, c.row);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(t.g("_UI_DataViewGetCellRect", {arg_int(c.row), arg_int(1), arg_ptr(&x), arg_ptr(&y), arg_ptr(&w),
                                              arg_ptr(&h)}),
              1);
    const POINT target = c.list_row < 0 ? cell : t.at(x + 20, y + h + 4 + c.list_row * 36 + 18);
    t.click(target);
    pump();
    EXPECT_EQ(t.g("_UI_DataViewGetEditCell", {arg_ptr(&row), arg_ptr(&column)}), 0) << "the click committed";
    EXPECT_EQ(row, -1);
    EXPECT_EQ(g_events, (std::vector<std::string>{c.event}));
  }

  // Fifty choices: End goes to the last, Home to the first, Page Down further
  // than one row, Up wraps from the first to the last.
  std::wstring choices;
  for (int i = 0; i < 50; ++i) choices += (i != 0 ? L"|c" : L"c") + std::to_wstring(i);
  t.g("_UI_DataViewSetColumnCombo", {arg_int(1), arg_ptr(choices.c_str())});
  struct Keys {
    std::vector<int> keys;
    const char* event;
  };
  const Keys key_cases[] = {
      {{VK_END}, "edited 2 1 c49"},
      {{VK_END, VK_UP}, "edited 2 1 c48"},
      {{VK_HOME}, "edited 2 1 c0"},
      {{VK_HOME, VK_UP}, "edited 2 1 c49"},
  };
  for (const Keys& k : key_cases) {
    SCOPED_TRACE(k.event);
    g_events.clear();
    t.click(t.cell_point(2, 1));
    for (const int vk : k.keys) t.key(vk);
    t.key(VK_RETURN);
    pump();
    EXPECT_EQ(g_events, (std::vector<std::string>{k.event}));
  }
  g_events.clear();
  t.click(t.cell_point(2, 1));
  t.key(VK_HOME);
  t.key(VK_NEXT);
  t.key(VK_RETURN);
  pump();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_NE(g_events[0], "edited 2 1 c0");
  EXPECT_NE(g_events[0], "edited 2 1 c1") << "a page is more than one row";
}

void __stdcall on_reorder(HWND, int, int from, int to) {
  g_events.push_back("reorder " + std::to_string(from) + " " + std::to_string(to));
}

TEST(DataViewInput, ColumnDividerResizeAndAutoFit) {
  GridWindow t(L"A|B|C", L"a\tb\tc\nd\te\tf");
  ASSERT_TRUE(t.ready());
  t.g("_UI_DataViewEnableSort");
  struct Case {
    const char* what;
    bool enabled;
    int dx;  // the divider is dragged this far
    int w0, w1;  // expected widths; 0 means unchanged, -1 the next column keeps its minimum
  };
  const Case cases[] = {
      {"right by 40", true, 40, 1, 0},
      {"far left stops at the minimum width", true, -1000, 36, 0},
      {"far right leaves the next column its minimum", true, 1000, -1, 36},
      {"without resize the press sorts and nothing moves", false, 40, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.g("_UI_DataViewSetColumnWeights", {arg_ptr(L"1,1,1")});
    t.g("_UI_DataViewSort", {arg_int(0), arg_int(0)});
    t.g("_UI_DataViewEnableColumnResize", {arg_int(c.enabled ? 1 : 0)});
    pump();
    const int w0 = t.width(0), w1 = t.width(1), w2 = t.width(2);
    const int target = std::clamp(w0 + c.dx, 1, 398);
    t.drag(t.at(w0, 18), {t.at((w0 + target) / 2, 18)}, t.at(target, 18));
    const int want0 = c.w0 == 0 ? w0 : c.w0 == 1 ? w0 + c.dx : c.w0 == -1 ? w0 + w1 - 36 : c.w0;
    const int want1 = c.w1 == 0 ? w0 + w1 - want0 : c.w1;
    EXPECT_EQ(t.width(0), want0);
    EXPECT_EQ(t.width(1), want1);
    EXPECT_EQ(t.width(2), w2);
    EXPECT_EQ(t.g("_UI_DataViewGetSortColumn"), c.enabled ? -1 : 1);
  }

  // A double click on a divider fits the column to its header and cells.
  t.g("_UI_DataViewSort", {arg_int(0), arg_int(0)});
  t.g("_UI_DataViewEnableColumnResize", {arg_int(1)});
  struct Fit {
    const wchar_t* text;
    int least, most;
  };
  const Fit fits[] = {{L"a", 36, 36}, {L"Twenty characters ab", 100, 200}};
  for (const Fit& f : fits) {
    t.g("_UI_DataViewSetColumnWeights", {arg_ptr(L"1,1,1")});
    t.g("_UI_DataViewSetCell", {arg_int(1), arg_int(0), arg_ptr(f.text)});
    pump();
    const int pair = t.width(0) + t.width(1), w2 = t.width(2);
    t.double_click(t.at(t.width(0), 18));
    UpdateWindow(t.handle());
    pump();
    EXPECT_GE(t.width(0), f.least) << f.least;
    EXPECT_LE(t.width(0), f.most) << f.least;
    EXPECT_EQ(t.width(0) + t.width(1), pair);
    EXPECT_EQ(t.width(2), w2);
  }
}

TEST(DataViewInput, ScrollBarThumbDrag) {
  std::wstring rows;
  for (int r = 0; r < 100; ++r) rows += L"r" + std::to_wstring(r) + L"\n";
  GridWindow t(L"A", rows.c_str());
  ASSERT_TRUE(t.ready());
  // 100 rows of 32 under a 36 header in 300: the track is 264, the thumb its
  // 30 minimum, so 234 pixels of track move 2936 pixels of rows.
  struct Step {
    const char* what;
    UINT message;
    WPARAM keys;
    int y;
    int top;
  };
  const Step steps[] = {
      {"a press on the thumb keeps the place", WM_LBUTTONDOWN, MK_LBUTTON, 51, 0},
      {"half the free track is half the rows", WM_MOUSEMOVE, MK_LBUTTON, 51 + 117, 45},
      {"past the end stops at the last page", WM_MOUSEMOVE, MK_LBUTTON, 51 + 1000, 91},
      {"back above the start is the top", WM_MOUSEMOVE, MK_LBUTTON, 10, 0},
      {"release", WM_LBUTTONUP, 0, 10, 0},
      {"moves after the release do not scroll", WM_MOUSEMOVE, 0, 200, 0},
      {"a press on the track below the thumb jumps there", WM_LBUTTONDOWN, MK_LBUTTON, 290, 91},
      {"release at the end", WM_LBUTTONUP, 0, 290, 91},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    t.post(s.message, s.keys, t.at(395, s.y));
    pump();
    EXPECT_EQ(t.g("_UI_DataViewGetTopRow"), s.top);
  }
  // At the end the last row sits on the grid's bottom edge.
  int x = 0, y = 0, w = 0, h = 0;
  t.g("_UI_DataViewGetCellRect", {arg_int(99), arg_int(0), arg_ptr(&x), arg_ptr(&y), arg_ptr(&w), arg_ptr(&h)});
  EXPECT_EQ(y + h, 300);
}

TEST(DataViewInput, DeleteKeyRemovesSelectedRows) {
  GridWindow t(L"A", L"a\nb\nc\nd");
  ASSERT_TRUE(t.ready());
  t.g("_UI_DataViewSetMultiSelect", {arg_int(1)});
  t.g("_UI_DataViewSetCheckable", {arg_int(1)});
  t.g("_UI_DataViewSetChecked", {arg_int(3), arg_int(1)});
  t.click(t.cell_point(1, 0));
  t.click(t.cell_point(2, 0), {VK_SHIFT});
  t.key(VK_DELETE);
  EXPECT_EQ(t.column_text(0), L"abcd") << "the key is off until enabled";

  t.g("_UI_DataViewEnableDeleteKey", {arg_int(1)});
  t.g("_UI_DataViewSetEditable", {arg_int(1)});
  EXPECT_EQ(t.g("_UI_DataViewBeginEdit", {arg_int(0), arg_int(0)}), 1);
  t.key(VK_DELETE);
  EXPECT_EQ(t.column_text(0), L"abcd") << "an open editor takes the key";
  t.key(VK_ESCAPE);
  t.click(t.cell_point(1, 0));
  t.click(t.cell_point(2, 0), {VK_SHIFT});
  t.key(VK_DELETE);
  EXPECT_EQ(t.column_text(0), L"ad");
  EXPECT_EQ(t.g("_UI_DataViewGetRowId", {arg_int(1)}), 4);
  EXPECT_EQ(t.g("_UI_DataViewIsChecked", {arg_int(1)}), 1);
  EXPECT_EQ(t.g("_UI_DataViewGetSelectedCount"), 0);
  t.key(VK_DELETE);
  EXPECT_EQ(t.column_text(0), L"ad") << "nothing selected, nothing deleted";
}

TEST(DataViewInput, RowDrag) {
  GridWindow t(L"A", L"");
  ASSERT_TRUE(t.ready());
  t.g("_UI_DataViewSetReorderable", {arg_int(1)});
  t.g("_UI_DataViewOnReorder", {arg_ptr(reinterpret_cast<const void*>(&on_reorder))});
  // Rows are 32 high under a 36 header: a drop goes to the gap nearest the pointer.
  struct Case {
    const char* what;
    int from, to_y;
    bool sorted;
    const wchar_t* order;
    const char* event;
  };
  const Case cases[] = {
      {"down onto row 2's middle lands below it", 0, 36 + 2 * 32 + 16, false, L"bcad", "reorder 0 2"},
      {"up to row 0's top edge lands first", 3, 36 + 4, false, L"dabc", "reorder 3 0"},
      {"below the last row lands last", 0, 36 + 4 * 32 + 20, false, L"bcda", "reorder 0 3"},
      {"a move within the threshold is a click", 1, 36 + 32 + 16 + 3, false, L"abcd", nullptr},
      {"dropped beside itself stays", 1, 36 + 32 + 26, false, L"abcd", nullptr},
      {"a sorted grid does not drag", 0, 36 + 2 * 32 + 16, true, L"abcd", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.g("_UI_DataViewSetRows", {arg_ptr(L"a\nb\nc\nd")});
    t.g("_UI_DataViewSort", {arg_int(0), arg_int(c.sorted ? 1 : 0)});
    const double id = t.g("_UI_DataViewGetRowId", {arg_int(c.from)});
    g_events.clear();
    const POINT from = t.cell_point(c.from, 0);
    const POINT to = {from.x, t.at(0, c.to_y).y};
    t.drag(from, {POINT{from.x, (from.y + to.y) / 2}}, to);
    EXPECT_EQ(t.column_text(0), c.order);
    if (c.event == nullptr) {
      EXPECT_TRUE(g_events.empty());
      continue;
    }
    EXPECT_EQ(g_events, std::vector<std::string>{c.event});
    const int moved = c.event[10] - '0';
    EXPECT_EQ(t.g("_UI_DataViewGetRowId", {arg_int(moved)}), id);
    EXPECT_EQ(t.g("_UI_DataViewGetSelected"), moved);
  }
}

struct Request {
  uint64_t token;
  int first, count;
  uint64_t revision;
};
std::vector<Request> g_requests;

void __stdcall on_range(HWND window, int id, uint64_t token, int first, int count, uint64_t revision) {
  g_requests.push_back({token, first, count, revision});
  for (int r = first; r < first + count; ++r) {
    call("_UI_DataViewSupplyRow", {arg_ptr(window), arg_int(id), arg_int64(static_cast<int64_t>(token)), arg_int(r),
                                   arg_int64(5000000000LL + r), arg_uint(0)});
    const std::wstring text = L"r" + std::to_wstring(r);
    call("_UI_DataViewSupplyCell", {arg_ptr(window), arg_int(id), arg_int64(static_cast<int64_t>(token)), arg_int(r),
                                    arg_int(0), arg_ptr(text.c_str()), arg_uint(0), arg_uint(0)});
  }
  call("_UI_DataViewCommitRange", {arg_ptr(window), arg_int(id), arg_int64(static_cast<int64_t>(token))});
}

TEST(DataViewVirtual, RangeRequestsTokensAndRevisions) {
  GridWindow t(L"A|B", L"");
  ASSERT_TRUE(t.ready());
  g_requests.clear();
  t.g("_UI_DataViewOnRangeRequest", {arg_ptr(reinterpret_cast<const void*>(&on_range))});
  EXPECT_EQ(t.g("_UI_DataViewVirtual", {arg_int(1000), arg_int(2)}), 1);
  EXPECT_EQ(t.g("_UI_DataViewAppendRow", {arg_ptr(L"x")}), -1);
  EXPECT_EQ(last_error(), 4);
  InvalidateRect(t.handle(), nullptr, FALSE);
  UpdateWindow(t.handle());
  pump();
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].first, 0);
  EXPECT_NE(g_requests[0].token, 0u);
  EXPECT_EQ(g_requests[0].revision, 1u);
  EXPECT_EQ(t.cell(3, 0), L"r3");
  EXPECT_EQ(t.g("_UI_DataViewGetRowId", {arg_int(3)}), 5000000003.0);

  // Two requests before the message arrives: one message, the later page.
  g_requests.clear();
  t.g("_UI_DataViewScrollToRow", {arg_int(500)});
  UpdateWindow(t.handle());
  t.g("_UI_DataViewScrollToRow", {arg_int(999)});
  UpdateWindow(t.handle());
  pump();
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].first + g_requests[0].count, 1000);
  EXPECT_EQ(t.cell(999, 0), L"r999");

  // A new revision drops the page: the cell is gone until it is asked again.
  t.g("_UI_DataViewSetRevision", {arg_int64(7)});
  EXPECT_EQ(t.cell(999, 0), L"");
  EXPECT_EQ(last_error(), 8);
  g_requests.clear();
  UpdateWindow(t.handle());
  pump();
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].revision, 7u);
  // A late commit of a finished request is refused.
  EXPECT_EQ(t.g("_UI_DataViewCommitRange", {arg_int64(static_cast<int64_t>(g_requests[0].token))}), 0);
  EXPECT_EQ(last_error(), 8);
}

// A virtual grid that a whole frame leaves out (below the window) still asks
// the script for the rows it shows, as when it is painted: a script filling
// the grid from its request sees the request before the user scrolls.
TEST(DataViewVirtual, AGridOutOfTheWindowStillAsksForItsRows) {
  GridWindow t(L"A|B", L"");
  ASSERT_TRUE(t.ready());
  ASSERT_EQ(t.g("_UI_SetBounds", {arg_int(0), arg_int(700), arg_int(400), arg_int(300)}), 1);
  g_requests.clear();
  t.g("_UI_DataViewOnRangeRequest", {arg_ptr(reinterpret_cast<const void*>(&on_range))});
  ASSERT_EQ(t.g("_UI_DataViewVirtual", {arg_int(1000), arg_int(2)}), 1);
  InvalidateRect(t.handle(), nullptr, FALSE);
  UpdateWindow(t.handle());
  pump();
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].first, 0);
  EXPECT_EQ(t.cell(3, 0), L"r3");
}

}  // namespace
