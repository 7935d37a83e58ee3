// Text areas through KIV.dll: lines, appending, Enter, vertical caret motion,
// scrolling and the layout-dependent exports before and after the first frame,
// and long texts whose lines away from the view start with estimated extents.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/win/textedit/editor_fixture.h"

namespace edit_test {
namespace {

std::wstring numbered_lines(int count) {
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += L'\n';
    text += L"line " + std::to_wstring(i);
  }
  return text;
}

TEST(TextArea, Lines) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"a\nb\n", "_UI_TextArea", 10, 10, 300, 200);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineCount", h, id), 3);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineStart", h, id, 2), 4);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineLength", h, id, 2), 0);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineStart", h, id, 3), -1);
  EXPECT_EQ(last_error(), kOutOfRange);
  wchar_t buffer[8] = {L'x'};
  EXPECT_EQ(call<int>("_UI_TextAreaGetLine", h, id, 2, buffer, 8), 0);
  EXPECT_EQ(last_error(), 0);
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(call<int>("_UI_TextAreaGetLine", h, id, 1, buffer, 8), 1);
  EXPECT_STREQ(buffer, L"b");
  EXPECT_EQ(call<int>("_UI_TextAreaGetLine", h, id, 3, buffer, 8), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineFromPosition", h, id, 4), 2);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineFromPosition", h, id, 5), -1);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_TextAreaSetLineColor", h, id, 3, 0xFFFF0000u), 0);
  EXPECT_EQ(last_error(), kOutOfRange);

  // Lines follow edits of any kind.
  ASSERT_EQ(call<int>("_UI_EditReplaceRange", h, id, 1, 2, L"\n\nx"), 1);
  EXPECT_EQ(w.text(id), L"a\n\nxb\n");
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineCount", h, id), 4);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineStart", h, id, 2), 3);
  EXPECT_EQ(call<int>("_UI_EditUndo", h, id), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineCount", h, id), 3);
}

TEST(TextArea, Append) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"a\n", "_UI_TextArea", 10, 10, 300, 200);
  ASSERT_EQ(call<int>("_UI_EditInsertText", h, id, L"q"), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaAppend", h, id, L"x", 0u, 0), 1);
  EXPECT_EQ(w.text(id), L"a\nqx");
  EXPECT_EQ(call<int>("_UI_EditCanUndo", h, id), 0) << "appending empties the history";
  EXPECT_EQ(call<int>("_UI_TextAreaAppend", h, id, L"y\r\nz", 0xFF00FF00u, 1), 1);
  EXPECT_EQ(w.text(id), L"a\nqxy\nz\n");
  EXPECT_EQ(call<int>("_UI_TextAreaAppend", h, id, static_cast<const wchar_t*>(nullptr), 0u, 0), 3);
  EXPECT_EQ(call<int>("_UI_EditIsModified", h, id), 1);

  ASSERT_EQ(call<int>("_UI_EditSetMaxLength", h, id, 12), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaAppend", h, id, L"toolong", 0u, 0), -1);
  EXPECT_EQ(last_error(), kLimit);
  EXPECT_EQ(w.text(id), L"a\nqxy\nz\n");
}

TEST(TextArea, EnterAndVerticalMotion) {
  EditorWindow w;
  const HWND h = w.handle();
  const int id = w.editor(L"abcdef\nab\nabcdef", "_UI_TextArea", 10, 10, 300, 200);
  w.focus(id);
  w.select(id, 5, 5);
  w.key(VK_DOWN);
  EXPECT_EQ(w.selection(id), (Selection{9, 9})) << "a short line takes the caret to its end";
  w.key(VK_DOWN);
  EXPECT_EQ(w.selection(id), (Selection{15, 15})) << "the column is kept across the short line";
  w.key(VK_UP, false, true);
  EXPECT_EQ(w.selection(id), (Selection{9, 15}));
  w.select(id, 2, 2);
  w.key(VK_UP);
  EXPECT_EQ(w.selection(id), (Selection{2, 2})) << "Up on the first line stays on it";
  w.key(VK_END);
  EXPECT_EQ(w.selection(id), (Selection{6, 6}));
  w.select(id, 8, 8);
  w.key(VK_HOME);
  EXPECT_EQ(w.selection(id), (Selection{7, 7}));

  w.key(VK_RETURN);
  EXPECT_EQ(w.text(id), L"abcdef\n\nab\nabcdef");
  ASSERT_EQ(call<int>("_UI_TextAreaSetEnterSubmits", h, id, 1), 1);
  w.key(VK_RETURN);
  EXPECT_EQ(w.text(id), L"abcdef\n\nab\nabcdef") << "Enter submits: nothing inserted";
  w.key(VK_RETURN, false, true);
  EXPECT_EQ(w.text(id), L"abcdef\n\n\nab\nabcdef") << "Shift+Enter still breaks the line";
  w.key('Z', true);
  EXPECT_EQ(w.text(id), L"abcdef\n\nab\nabcdef");
}

TEST(TextArea, LayoutExportsBeforeTheFirstFrame) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"text", "_UI_TextArea", 10, 10, 300, 200);
  int x = 0, y = 0;
  EXPECT_EQ(call<int>("_UI_TextAreaSetScrollPosition", h, id, -1, 0), 0);
  EXPECT_EQ(last_error(), kOutOfRange) << "the range is checked before the layout";
  EXPECT_EQ(call<int>("_UI_TextAreaSetScrollPosition", h, id, 0, 0), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), -1);
  EXPECT_EQ(last_error(), kInvalidState);
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &x, &y), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  EXPECT_EQ(call<int>("_UI_TextAreaScrollToLine", h, id, 5), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  for (const char* name : {"_UI_TextAreaScrollToCaret", "_UI_TextAreaScrollToBottom"}) {
    EXPECT_EQ(call<int>(name, h, id), 0) << name;
    EXPECT_EQ(last_error(), kInvalidState) << name;
  }
  EXPECT_EQ(call<int>("_UI_TextAreaScrollLines", h, id, 1), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  EXPECT_EQ(call<int>("_UI_TextAreaSetWordWrap", h, id, 0), 1) << "not layout-dependent";
  EXPECT_EQ(call<int>("_UI_TextAreaSetLineHeight", h, id, 7), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_TextAreaSetLineHeight", h, id, 256), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaSetLineHeight", h, id, 8), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineHeight", h, id), 8);
}

TEST(TextArea, Scrolling) {
  EditorWindow w;
  const HWND h = w.handle();
  const int id = w.editor(numbered_lines(200).c_str(), "_UI_TextArea", 10, 10, 300, 200);
  pump();
  EXPECT_EQ(call<int>("_UI_TextAreaScrollToLine", h, id, 50), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), 50);
  int x = -1, y = -1;
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &x, &y), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 50 * 22);
  EXPECT_EQ(call<int>("_UI_TextAreaScrollLines", h, id, INT_MAX), 1);
  const int bottom_line = call<int>("_UI_TextAreaGetFirstVisibleLine", h, id);
  EXPECT_GT(bottom_line, 180);
  ASSERT_EQ(call<int>("_UI_TextAreaScrollToLine", h, id, 0), 1);
  ASSERT_EQ(call<int>("_UI_TextAreaScrollToBottom", h, id), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), bottom_line);
  EXPECT_EQ(call<int>("_UI_TextAreaScrollLines", h, id, INT_MIN), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), 0);

  // Word wrap keeps the horizontal scroll at 0; without it a long line scrolls.
  ASSERT_EQ(call<int>("_UI_SetText", h, id, (std::wstring(400, L'w') + L"\nshort").c_str()), 1);
  ASSERT_EQ(call<int>("_UI_TextAreaSetScrollPosition", h, id, 100, 0), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &x, &y), 1);
  EXPECT_EQ(x, 0);
  ASSERT_EQ(call<int>("_UI_TextAreaSetWordWrap", h, id, 0), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetWordWrap", h, id), 0);
  ASSERT_EQ(call<int>("_UI_TextAreaSetScrollPosition", h, id, 100, 0), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &x, &y), 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineCount", h, id), 2);

  // A focused text area brings its caret back into view at the next paint.
  w.focus(id);
  w.select(id, 0, 0);
  ASSERT_EQ(call<int>("_UI_TextAreaSetScrollPosition", h, id, 300, 0), 1);
  InvalidateRect(h, nullptr, FALSE);
  pump();
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &x, &y), 1);
  EXPECT_EQ(x, 0);
}

TEST(TextArea, TypingKeepsTheCaretInView) {
  EditorWindow w;
  const HWND h = w.handle();
  const int id = w.editor(L"", "_UI_TextArea", 10, 10, 300, 120);
  w.focus(id);
  for (int i = 0; i < 20; ++i) {
    w.type(L"row");
    w.key(VK_RETURN);
  }
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineCount", h, id), 21);
  EXPECT_GT(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), 10);
  w.key(VK_HOME, true);
  EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), 0);
}

// A tab is one character that takes the room up to the next tab stop, 4 font
// sizes apart (56 logical pixels at the 14-pixel font): the caret steps over
// it in one move, and a press inside its room lands before or after it by the
// half it hits, in the text area and in the single-line editor alike.
TEST(TextArea, TabsAreOneCharacterThatReachesTheNextStop) {
  EditorWindow w;
  const HWND h = w.handle();
  constexpr int kStop = 56;
  struct Editor {
    const char* creator;
    int top;
    int height;
    int row_middle;  // the y of the middle of the first row
  };
  for (const Editor& e : {Editor{"_UI_TextArea", 10, 100, 31}, Editor{"_UI_Input", 140, 36, 158}}) {
    SCOPED_TRACE(e.creator);
    const int id = w.editor(L"a\tb\t\tc", e.creator, 10, e.top, 400, e.height);
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(call<int>("_UI_EditGetPadding", h, id, &left, &top, &right, &bottom), 1);
    const int origin = 10 + left;
    w.focus(id);
    struct Move {
      int from;
      int key;
      int to;
    };
    for (const Move& m : {Move{1, VK_RIGHT, 2}, Move{2, VK_LEFT, 1}, Move{3, VK_RIGHT, 4}, Move{5, VK_LEFT, 4}}) {
      w.select(id, m.from, m.from);
      w.key(m.key);
      EXPECT_EQ(w.selection(id), (Selection{m.to, m.to})) << "from " << m.from;
    }
    struct Press {
      int x;   // from the text's left edge
      int pos;
    };
    // "a" ends before x 10; the first tab reaches 56, the second 112, the third 168.
    for (const Press& p : {Press{20, 1}, Press{kStop - 6, 2}, Press{2 * kStop + 10, 4}, Press{3 * kStop - 6, 5}}) {
      const POINT at = w.client(origin + p.x, e.row_middle);
      w.mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
      w.mouse(WM_LBUTTONUP, at);
      EXPECT_EQ(w.selection(id), (Selection{p.pos, p.pos})) << "press at " << p.x;
    }
  }
}


// ---- long texts: lines laid out near the view, the others estimated first ----------------

// Words of `letters` w's: wide words, that wrapping breaks between more often
// than a line's summed width divided by the view's width suggests.
std::wstring wide_words(int words, int letters) {
  std::wstring line;
  for (int i = 0; i < words; ++i) {
    if (i > 0) line += L' ';
    line.append(static_cast<std::size_t>(letters), L'w');
  }
  return line;
}

// Short lines and lines of wide words in turn, four kinds in a cycle of 100
// lines (the words of the second kind grow from 10 to 34 letters).
std::wstring mixed_lines(int count) {
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += L'\n';
    switch (i % 4) {
      case 0: text += L"line " + std::to_wstring(i); break;
      case 1: text += wide_words(6, 10 + i / 4 % 25); break;
      case 2: text += wide_words(5, 23); break;
      default: text += wide_words(9, 11); break;
    }
  }
  return text;
}

struct ScrollRange {
  int x = 0;
  int y = 0;
};

// The largest scroll positions, as the text area clamps a far one.
ScrollRange scroll_range(HWND h, int id) {
  EXPECT_EQ(call<int>("_UI_TextAreaSetScrollPosition", h, id, 1 << 28, 1 << 28), 1);
  ScrollRange range;
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &range.x, &range.y), 1);
  return range;
}

int scroll_y(HWND h, int id) {
  int x = 0, y = 0;
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &x, &y), 1);
  return y;
}

// Pumps until `done` holds, for at most a minute: lines away from the view
// are laid out while the window is idle.
bool pump_until(const std::function<bool()>& done) {
  const ULONGLONG until = GetTickCount64() + 60000;
  while (!done()) {
    if (GetTickCount64() > until) return false;
    pump();
    Sleep(5);
  }
  return true;
}

TEST(TextArea, LongTextsLandWhereTheirLaidOutLinesPutThem) {
  constexpr int kRow = 22;
  constexpr int kCycle = 200;  // lines in the probe: few enough to be laid out whole
  constexpr int kLines = 4000;
  for (const bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "word wrap" : "no wrap");
    EditorWindow w(true, 700, 300);
    const HWND h = w.handle();
    // The probe has the same size, so the same view, as the long text area.
    const int probe = w.editor(numbered_lines(kCycle).c_str(), "_UI_TextArea", 10, 10, 300, 200);
    const int area = w.editor(mixed_lines(kLines).c_str(), "_UI_TextArea", 330, 10, 300, 200);
    ASSERT_EQ(call<int>("_UI_TextAreaSetWordWrap", h, probe, wrap ? 1 : 0), 1);
    ASSERT_EQ(call<int>("_UI_TextAreaSetWordWrap", h, area, wrap ? 1 : 0), 1);
    pump();
    // The view's height: of short lines, one row each, with word wrap; of the
    // mixed lines (one row each, and a horizontal bar) without it.
    if (!wrap) w.set_text(probe, mixed_lines(kCycle));
    const int view_h = kCycle * kRow - scroll_range(h, probe).y;
    w.set_text(probe, mixed_lines(kCycle));
    pump();
    const ScrollRange cycle = scroll_range(h, probe);
    const int cycle_rows = (cycle.y + view_h) / kRow;
    if (wrap) {
      EXPECT_GT(cycle_rows, kCycle) << "the wide words wrap";
    } else {
      EXPECT_GT(cycle.x, 0) << "the wide lines scroll";
    }
    // Where the lines put line `line` once all of them are laid out.
    const int rows_before_target = (kLines / 2 / kCycle) * cycle_rows + 1;
    const int target = kLines / 2 + 1;  // a line of wide words
    const int expected_range_y = (kLines / kCycle) * cycle_rows * kRow - view_h;

    ASSERT_EQ(call<int>("_UI_TextAreaScrollToLine", h, area, target), 1);
    pump();
    EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, area), target) << "at once, on estimates";
    EXPECT_TRUE(pump_until([&] { return scroll_y(h, area) == rows_before_target * kRow; }));
    EXPECT_EQ(scroll_y(h, area), rows_before_target * kRow) << "the lines above the view were laid out";
    EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, area), target) << "the view stayed on its line";

    EXPECT_TRUE(pump_until([&] { return scroll_range(h, area).y == expected_range_y; }));
    const ScrollRange range = scroll_range(h, area);
    EXPECT_EQ(range.y, expected_range_y) << "the scroll range is the sum of the laid-out rows";
    EXPECT_EQ(range.x, cycle.x) << "and the widest laid-out line";
  }
}

// Handles what is queued and answers the update rectangle of every frame the
// window drew meanwhile.
std::vector<RECT> pump_frames(HWND h) {
  std::vector<RECT> frames;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_PAINT && msg.hwnd == h) {
      RECT updated{};
      GetUpdateRect(h, &updated, FALSE);
      frames.push_back(updated);
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return frames;
}

// Pumps, with the frames drawn meanwhile, until a pump that began `quiet_ms`
// after the last frame drew none (or a minute passed): what fell due while
// this process was held off the processor is drawn by the next pump, so the
// wait ends when the window has nothing left to draw, however the process
// was scheduled. `last_frame` gets the clock just after the last frame.
std::vector<RECT> pump_frames_until_quiet(HWND h, ULONGLONG quiet_ms, ULONGLONG* last_frame = nullptr) {
  std::vector<RECT> frames;
  const ULONGLONG start = GetTickCount64();
  ULONGLONG quiet_since = start;
  for (;;) {
    const ULONGLONG before = GetTickCount64();
    const std::vector<RECT> drawn = pump_frames(h);
    if (!drawn.empty()) {
      frames.insert(frames.end(), drawn.begin(), drawn.end());
      quiet_since = GetTickCount64();
      if (last_frame != nullptr) *last_frame = quiet_since;
    } else if (before - quiet_since >= quiet_ms || before - start >= 60000) {
      return frames;
    }
    Sleep(5);
  }
}

TEST(TextArea, ALargeLoadIsOneFrameAndLinesLaidOutWhenIdleRedrawOnlyBarsThatChanged) {
  constexpr int kLines = 20000;
  constexpr int kX = 10, kW = 600;
  // The text ends at the bar: the box less its right padding, the bar and its gap.
  constexpr int kTextRight = kX + kW - 10 - 8 - 3;
  struct Case {
    const char* name;
    std::wstring text;
    bool rows_change;  // lines of wide words wrap into more rows than estimated
  };
  const Case cases[] = {{"short lines", numbered_lines(kLines), false}, {"wide words", mixed_lines(kLines), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorWindow w(true, 700, 400);
    const HWND h = w.handle();
    const int id = w.editor(L"", "_UI_TextArea", kX, 10, kW, 300);
    // A window shown under the pointer fades its hover in for half a second,
    // a frame per tick however long frames take on a loaded machine: the
    // window has settled once half a second has passed with no frame.
    pump_frames_until_quiet(h, 500);

    w.set_text(id, c.text);
    const ULONGLONG start = GetTickCount64();
    std::vector<RECT> load = pump_frames(h);
    // Until the lines are laid out (no frame for a second), frames come only
    // for the bars, and only when what they show changed. On a loaded machine
    // the first of them can come before the queue was ever empty after the
    // load: a frame after the first that reaches no further left than the bar
    // is one of them.
    std::vector<RECT> idle;
    for (std::size_t i = 1; i < load.size();) {
      if (load[i].left >= kTextRight) {
        idle.push_back(load[i]);
        load.erase(load.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    std::string drawn;
    for (const RECT& r : load) {
      drawn += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + ")";
    }
    EXPECT_EQ(load.size(), 1u) << "the load is drawn in one frame; frames drawn:" << drawn;
    ULONGLONG last = GetTickCount64();
    const std::vector<RECT> frames = pump_frames_until_quiet(h, 1000, &last);
    idle.insert(idle.end(), frames.begin(), frames.end());
    for (const RECT& r : idle) EXPECT_GE(r.left, kTextRight) << "only the bar, not the text";
    if (c.rows_change) {
      EXPECT_GE(idle.size(), 1u) << "the bar shows the laid-out rows";
      // At most four times a second while the lines are laid out, and once at the end.
      EXPECT_LE(idle.size(), (last - start) / 250 + 2);
    } else {
      EXPECT_EQ(idle.size(), 0u) << "estimates that were right change nothing on the screen";
    }
  }
}

TEST(TextArea, EndOfALongTextShowsItsLastLineAtTheBottom) {
  constexpr int kLines = 20000;
  for (const bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "word wrap" : "no wrap");
    EditorWindow w;
    const HWND h = w.handle();
    const int id = w.editor(L"", "_UI_TextArea", 10, 10, 300, 200);
    ASSERT_EQ(call<int>("_UI_TextAreaSetWordWrap", h, id, wrap ? 1 : 0), 1);
    w.set_text(id, mixed_lines(kLines));
    w.focus(id);
    w.key(VK_HOME, true);
    EXPECT_EQ(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), 0);
    w.key(VK_END, true);
    const int length = call<int>("_UI_GetText", h, id, static_cast<wchar_t*>(nullptr), 0);
    EXPECT_EQ(w.selection(id), (Selection{length, length}));
    const int end_y = scroll_y(h, id);
    const int first = call<int>("_UI_TextAreaGetFirstVisibleLine", h, id);
    EXPECT_GT(first, kLines - 10);
    EXPECT_LT(first, kLines);
    ASSERT_EQ(call<int>("_UI_TextAreaScrollToBottom", h, id), 1);
    EXPECT_EQ(scroll_y(h, id), end_y) << "the view ends with the last line";
    // Typing at the end keeps it there while the lines above are laid out
    // (their rows move the bottom and the view with it).
    for (int i = 0; i < 5; ++i) {
      w.type(L"x");
      Sleep(30);
      pump();
      const int typed_y = scroll_y(h, id);
      ASSERT_EQ(call<int>("_UI_TextAreaScrollToBottom", h, id), 1);
      EXPECT_EQ(scroll_y(h, id), typed_y) << "after character " << i;
      EXPECT_GT(call<int>("_UI_TextAreaGetFirstVisibleLine", h, id), kLines - 10);
    }
  }
}

// ---- input that reaches lines not laid out yet ----------------------------------------------

// What input leaves behind in a text area: the selection, the line at the top
// of the view and how far into that line the view starts, the horizontal scroll.
struct ViewState {
  Selection selection;
  int first_line = -1;
  int into_first_line = -1;
  int scroll_x = -1;
  friend bool operator==(const ViewState&, const ViewState&) = default;
};
std::ostream& operator<<(std::ostream& out, const ViewState& v) {
  return out << "selection " << v.selection << ", first line " << v.first_line << " from " << v.into_first_line
             << ", scroll x " << v.scroll_x;
}

// Read through exports; scrolls the view to its first line on the way.
ViewState view_state(EditorWindow& w, int id) {
  const HWND h = w.handle();
  ViewState v;
  v.selection = w.selection(id);
  v.first_line = call<int>("_UI_TextAreaGetFirstVisibleLine", h, id);
  int y = 0;
  EXPECT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &v.scroll_x, &y), 1);
  EXPECT_EQ(call<int>("_UI_TextAreaScrollToLine", h, id, v.first_line), 1);
  v.into_first_line = y - scroll_y(h, id);
  return v;
}

// The vertical scroll range of mixed_lines(lines) (a multiple of 200) with
// word wrap once all its lines are laid out, found in text area `id` from
// texts few enough to be laid out whole.
int laid_out_range_y(EditorWindow& w, int id, int lines) {
  constexpr int kRow = 22;
  constexpr int kCycle = 200;
  const HWND h = w.handle();
  w.set_text(id, numbered_lines(kCycle));  // one row each
  const int view_h = kCycle * kRow - scroll_range(h, id).y;
  w.set_text(id, mixed_lines(kCycle));
  const int cycle_h = scroll_range(h, id).y + view_h;
  return lines / kCycle * cycle_h - view_h;
}

TEST(TextArea, InputReachingLinesNotLaidOutLandsWhereLaidOutLinesPutIt) {
  constexpr int kLines = 2000;
  constexpr int kX = 10, kY = 10, kW = 300, kH = 200;
  // A view far down, drawn, while the lines above it are laid out when idle.
  constexpr int kFarLine = 1500;
  using Input = std::function<void(EditorWindow&)>;
  // Key presses (key, times) with Ctrl held or not, none handled yet.
  auto keys = [](bool ctrl, std::vector<std::pair<int, int>> presses) {
    return [ctrl, presses](EditorWindow& w) {
      if (ctrl) {
        hold_keys({VK_CONTROL});
      } else {
        hold_keys({});
      }
      for (const auto& [key, times] : presses) {
        for (int i = 0; i < times; ++i) PostMessageW(w.handle(), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
      }
    };
  };
  auto drag = [](int x, int y, int to_x, int to_y) {
    return [=](EditorWindow& w) {
      hold_keys({});
      w.post_mouse(WM_MOUSEMOVE, w.client(kX + x, kY + y));
      w.post_mouse(WM_LBUTTONDOWN, w.client(kX + x, kY + y), MK_LBUTTON);
      w.post_mouse(WM_MOUSEMOVE, w.client(kX + to_x, kY + to_y), MK_LBUTTON);
      w.post_mouse(WM_LBUTTONUP, w.client(kX + to_x, kY + to_y));
    };
  };
  struct Case {
    const char* name;
    Input input;
    bool focused;   // before the input (a focused text area keeps its caret in view)
    int view_line;  // the line the view shows first before the input
  };
  const Case cases[] = {
      // First, while the reference has not been focused yet. With word wrap
      // no line is wider than the view: the wheel scrolls vertically.
      {"Shift+wheel",
       [](EditorWindow& w) {
         hold_keys({VK_SHIFT});
         w.post_mouse(WM_MOUSEMOVE, w.client(kX + kW / 2, kY + kH / 2));
         for (int i = 0; i < 3; ++i) {
           w.post_mouse(WM_MOUSEWHEEL, w.client(kX + kW / 2, kY + kH / 2),
                        MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(-WHEEL_DELTA))));
         }
       },
       false, 0},
      {"Down x15", keys(false, {{VK_DOWN, 15}}), true, 0},
      {"Down x15, Up x4", keys(false, {{VK_DOWN, 15}, {VK_UP, 4}}), true, 0},
      {"Page Down x3", keys(false, {{VK_NEXT, 3}}), true, 0},
      {"Page Down x3, Page Up", keys(false, {{VK_NEXT, 3}, {VK_PRIOR, 1}}), true, 0},
      {"Ctrl+End", keys(true, {{VK_END, 1}}), true, 0},
      {"a click at the bottom of the view", drag(150, kH - 14, 150, kH - 14), true, 0},
      {"a drag far below the view", drag(150, 30, 150, kH + 150), true, 0},
      {"a click in a view far down", drag(150, kH / 2, 150, kH / 2), true, kFarLine},
  };

  // The same text, every line laid out: where the input should land.
  EditorWindow laid_out;
  const int reference = laid_out.editor(L"", "_UI_TextArea", kX, kY, kW, kH);
  const int range_y = laid_out_range_y(laid_out, reference, kLines);
  laid_out.set_text(reference, mixed_lines(kLines));
  ASSERT_TRUE(pump_until([&] { return scroll_range(laid_out.handle(), reference).y == range_y; }));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The caret starts at the start of the view's first line: a focused text
    // area keeps its caret in view.
    const int start = call<int>("_UI_TextAreaGetLineStart", laid_out.handle(), reference, c.view_line);
    laid_out.select(reference, start, start);
    if (c.focused) laid_out.focus(reference);
    ASSERT_EQ(call<int>("_UI_TextAreaScrollToLine", laid_out.handle(), reference, c.view_line), 1);
    pump();
    c.input(laid_out);
    pump();
    hold_keys({});
    const ViewState expected = view_state(laid_out, reference);
    EXPECT_TRUE(expected.selection != (Selection{start, start}) || expected.first_line != c.view_line)
        << "the input moves the caret or the view: " << expected;

    // The text loaded just before the input: no line laid out but those the
    // caret and the input reach, or those of a view drawn far down.
    EditorWindow w;
    const int id = w.editor(L"", "_UI_TextArea", kX, kY, kW, kH);
    if (c.focused) w.focus(id);
    w.set_text(id, mixed_lines(kLines));
    w.select(id, start, start);
    if (c.view_line > 0) {
      ASSERT_EQ(call<int>("_UI_TextAreaScrollToLine", w.handle(), id, c.view_line), 1);
      pump();
      // Lines above the view are laid out meanwhile: they move it by the rows
      // they gain, and the next frame comes only when the bars need one.
      Sleep(50);
      pump();
    }
    c.input(w);
    pump();
    hold_keys({});
    EXPECT_EQ(view_state(w, id), expected);
  }
}

// Three notches of the wheel (Shift held or not) over a text area at (10, 10).
void wheel_down(EditorWindow& w, bool shift) {
  const POINT at = w.client(60, 60);
  w.mouse(WM_MOUSEMOVE, at);
  if (shift) hold_keys({VK_SHIFT});
  for (int i = 0; i < 3; ++i) {
    w.mouse(WM_MOUSEWHEEL, at, MAKEWPARAM(shift ? MK_SHIFT : 0, static_cast<WORD>(static_cast<short>(-WHEEL_DELTA))));
  }
  hold_keys({});
}

// A focused text area the user scrolled away from its caret keeps that view
// on keys that neither move the caret nor change the text; keys that do
// bring the caret's line back into view.
TEST(TextArea, KeysThatLeaveCaretAndTextKeepTheUsersScroll) {
  EditorWindow w;
  const HWND h = w.handle();
  const int id = w.editor(L"", "_UI_TextArea", 10, 10, 300, 200);
  w.focus(id);
  struct Case {
    const char* name;
    std::vector<Step> keys;
    bool keeps;
  };
  const Case cases[] = {
      {"Shift", {SK(VK_SHIFT)}, true},
      {"Ctrl", {CK(VK_CONTROL)}, true},
      {"Ctrl, then Shift", {CK(VK_CONTROL), CSK(VK_SHIFT)}, true},
      {"Ctrl+C", {CK(VK_CONTROL), CK('C')}, true},
      {"Ctrl+Insert", {CK(VK_CONTROL), CK(VK_INSERT)}, true},
      {"Escape", {K(VK_ESCAPE)}, true},
      {"F5", {K(VK_F5)}, true},
      {"Up", {K(VK_UP)}, false},
      {"Left", {K(VK_LEFT)}, false},
      {"Shift+Right", {SK(VK_SHIFT), SK(VK_RIGHT)}, false},
      {"Home", {K(VK_HOME)}, false},
      {"End", {K(VK_END)}, false},
      {"Page Down", {K(VK_NEXT)}, false},
      {"Ctrl+End", {CK(VK_CONTROL), CK(VK_END)}, false},
      {"Ctrl+A", {CK(VK_CONTROL), CK('A')}, false},
      {"typing a letter", {K('X')}, false},
      {"Backspace", {K(VK_BACK)}, false},
      {"Delete", {K(VK_DELETE)}, false},
      {"Ctrl+V", {CK(VK_CONTROL), CK('V')}, false},
      {"Ctrl+X", {CK(VK_CONTROL), CK('X')}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(set_clipboard_text(L"pasted"));
    w.set_text(id, numbered_lines(200));
    // The caret at line 3, the view at the top; "line" selected.
    const int start = call<int>("_UI_TextAreaGetLineStart", h, id, 3);
    w.select(id, start, start + 4);
    ASSERT_EQ(call<int>("_UI_TextAreaScrollToLine", h, id, 0), 1);
    pump();
    wheel_down(w, false);
    const int scrolled = scroll_y(h, id);
    const int first = call<int>("_UI_TextAreaGetFirstVisibleLine", h, id);
    ASSERT_GT(first, 3) << "the wheel took the caret's line out of view";

    w.run(c.keys);
    const Selection after = w.selection(id);
    const int caret_line = call<int>("_UI_TextAreaGetLineFromPosition", h, id, after.end);
    const int shown = call<int>("_UI_TextAreaGetFirstVisibleLine", h, id);
    if (c.keeps) {
      EXPECT_EQ(scroll_y(h, id), scrolled);
      EXPECT_EQ(after, (Selection{start, start + 4})) << "the key moved the caret";
    } else {
      EXPECT_NE(scroll_y(h, id), scrolled);
      EXPECT_TRUE(caret_line >= shown && caret_line < shown + 200 / 22)
          << "caret on line " << caret_line << ", first line shown " << shown;
    }
  }
  EXPECT_EQ(clipboard_text(), L"line") << "Ctrl+X copied the selection";
}

// Shift and the wheel scroll a long unwrapped line sideways, and a wrapped
// text area (no line wider than its view) further down: the vertical view
// the user scrolled to stays, the caret's line out of view.
TEST(TextArea, ShiftWheelKeepsTheUsersVerticalScroll) {
  EditorWindow w;
  const HWND h = w.handle();
  std::wstring text;
  for (int i = 0; i < 200; ++i) text += L"line " + std::to_wstring(i) + L" " + std::wstring(80, L'w') + L"\n";
  const int id = w.editor(text.c_str(), "_UI_TextArea", 10, 10, 300, 200);
  w.focus(id);
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "unwrapped");
    ASSERT_EQ(call<int>("_UI_TextAreaSetWordWrap", h, id, wrap ? 1 : 0), 1);
    w.select(id, 0, 0);
    ASSERT_EQ(call<int>("_UI_TextAreaSetScrollPosition", h, id, 0, 0), 1);
    pump();
    wheel_down(w, false);
    int x = -1, y = -1;
    ASSERT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &x, &y), 1);
    ASSERT_EQ(x, 0);
    ASSERT_GT(y, 0);
    // The user presses Shift, then turns the wheel.
    w.key(VK_SHIFT, false, true);
    wheel_down(w, true);
    int shift_x = -1, shift_y = -1;
    ASSERT_EQ(call<int>("_UI_TextAreaGetScrollPosition", h, id, &shift_x, &shift_y), 1);
    if (wrap) {
      EXPECT_EQ(shift_x, 0);
      EXPECT_GT(shift_y, y);
    } else {
      EXPECT_GT(shift_x, 0);
      EXPECT_EQ(shift_y, y);
    }
    EXPECT_EQ(w.selection(id), (Selection{0, 0}));
  }
}

}  // namespace
}  // namespace edit_test
