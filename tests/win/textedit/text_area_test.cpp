// Text areas through KIV.dll: lines, appending, Enter, vertical caret motion,
// scrolling and the layout-dependent exports before and after the first frame.
#include <gtest/gtest.h>

#include <climits>
#include <string>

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

}  // namespace
}  // namespace edit_test
