// The edit menu through KIV.dll: its items in the window's language, a right
// press on the editor opening it, each choice acting on the editor and giving
// it the focus, and a second menu replacing the first.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/textedit/editor_fixture.h"

namespace edit_test {
namespace {

std::wstring menu_item(HWND window, int menu, int index) {
  wchar_t buffer[32] = {};
  call<int>("_UI_ContextMenuGetItemText", window, menu, index, buffer, 32);
  return buffer;
}

// Opens the editor's menu with a right press at logical (x, y) and picks the
// item `index` with the keys (the open menu takes the keyboard).
void choose(EditorWindow& w, int x, int y, int index) {
  const POINT at = w.client(x, y);
  w.mouse(WM_RBUTTONDOWN, at, MK_RBUTTON);
  w.mouse(WM_RBUTTONUP, at);
  std::vector<Step> keys;
  for (int i = 0; i <= index; ++i) keys.push_back(K(VK_DOWN));
  keys.push_back(K(VK_RETURN));
  w.run(keys);
}

TEST(EditMenu, ItemsFollowTheWindowLanguage) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int input = w.editor(L"text");
  ASSERT_EQ(call<int>("_UI_WindowSetLocale", h, L"en-US"), 1);
  const int english = call<int>("_UI_EnableEditMenu", h, input);
  ASSERT_GT(english, 0);
  EXPECT_EQ(call<int>("_UI_ContextMenuGetItemCount", h, english), 4);
  EXPECT_EQ(menu_item(h, english, 0), L"Cut");
  EXPECT_EQ(menu_item(h, english, 3), L"Select all");

  ASSERT_EQ(call<int>("_UI_WindowSetLocale", h, L"zh-CN"), 1);
  const int chinese = call<int>("_UI_EnableEditMenu", h, input);
  ASSERT_GT(chinese, 0);
  EXPECT_NE(chinese, english);
  EXPECT_EQ(menu_item(h, chinese, 0), L"剪切");
  EXPECT_EQ(menu_item(h, chinese, 1), L"复制");
  EXPECT_EQ(menu_item(h, chinese, 2), L"粘贴");
  EXPECT_EQ(menu_item(h, chinese, 3), L"全选");
  EXPECT_EQ(call<int>("_UI_ContextMenuGetItemCount", h, english), -1) << "the first menu is gone";
  EXPECT_EQ(last_error(), 2);

  const int panel = call<int>("_UI_Panel", h, 0, 0, 0, 10, 10);
  EXPECT_EQ(call<int>("_UI_EnableEditMenu", h, panel), 0);
  EXPECT_EQ(last_error(), kWrongType);
}

TEST(EditMenu, ChoicesActOnTheEditor) {
  EditorWindow w;
  const HWND h = w.handle();
  const int input = w.editor(L"hello world", "_UI_Input", 10, 10, 300, 36);
  const int other = w.editor(L"", "_UI_Input", 10, 60, 300, 36);
  ASSERT_GT(call<int>("_UI_EnableEditMenu", h, input), 0);

  w.select(input, 0, 5);
  choose(w, 100, 28, 0);  // Cut
  EXPECT_EQ(w.text(input), L" world");
  EXPECT_EQ(clipboard_text(), L"hello");
  choose(w, 100, 28, 2);  // Paste, at the caret
  EXPECT_EQ(w.text(input), L"hello world");
  choose(w, 100, 28, 3);  // Select all
  EXPECT_EQ(w.selection(input), (Selection{0, 11}));
  choose(w, 100, 28, 1);  // Copy
  EXPECT_EQ(clipboard_text(), L"hello world");
  w.type(L"x");
  EXPECT_EQ(w.text(input), L"x") << "the editor has the focus after a choice";
  w.key('Z', true);
  w.key('Z', true);
  EXPECT_EQ(w.text(input), L" world") << "the paste and the typing are separate undo steps";

  // Paste on a read-only editor changes nothing, and still focuses it.
  w.focus(other);
  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", h, input, 1), 1);
  choose(w, 100, 28, 2);
  EXPECT_EQ(w.text(input), L" world");
  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", h, input, 0), 1);
  w.key(VK_END);
  w.type(L"!");
  EXPECT_EQ(w.text(input), L" world!");
  EXPECT_EQ(w.text(other), L"");
}

}  // namespace
}  // namespace edit_test
