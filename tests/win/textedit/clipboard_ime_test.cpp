// Text through the real clipboard and the input method: copies write CR LF,
// pastes take CR LF and LF, a password input refuses copy and cut, blocks
// that are not well-formed text are refused, and the input-method messages a
// window receives reach the focused editor.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/textedit/editor_fixture.h"

#include <imm.h>

namespace edit_test {
namespace {

// Both editors share one clipboard round trip, so the same CR LF block is pasted once into a
// single-line input and once into a text area. Inside the text area a break is a single LF; the CR
// exists only on the clipboard.
TEST(Clipboard, CopyWritesCrLfAndPasteNormalisesLineBreaks) {
  EditorWindow w;
  const int area = w.editor(L"a\nb", "_UI_TextArea", 10, 10, 300, 120);
  const int input = w.editor(L"", "_UI_Input", 10, 150, 300, 36);
  ASSERT_EQ(call<int>("_UI_EditSelectAll", w.handle(), area), 1);
  ASSERT_EQ(call<int>("_UI_EditCopy", w.handle(), area), 1);
  EXPECT_EQ(clipboard_text(), L"a\r\nb");

  // In a single-line input the CR LF pair becomes one space, not two, so "a\r\nb" arrives as "a
  // b".
  ASSERT_EQ(call<int>("_UI_EditPaste", w.handle(), input), 1);
  EXPECT_EQ(w.text(input), L"a b");
  ASSERT_EQ(call<int>("_UI_SetText", w.handle(), area, L""), 1);
  ASSERT_EQ(call<int>("_UI_EditPaste", w.handle(), area), 1);
  EXPECT_EQ(w.text(area), L"a\nb");

  // A lone LF and a lone CR each count as one break: "x\ny\rz" becomes three lines.
  ASSERT_TRUE(set_clipboard_text(L"x\ny\rz"));
  ASSERT_EQ(call<int>("_UI_SetText", w.handle(), area, L""), 1);
  ASSERT_EQ(call<int>("_UI_EditPaste", w.handle(), area), 1);
  EXPECT_EQ(w.text(area), L"x\ny\nz");
}

TEST(Clipboard, KeysCopyCutAndPaste) {
  EditorWindow w;
  const int id = w.editor(L"hello world");
  w.focus(id);
  w.select(id, 0, 5);
  w.key('C', true);
  EXPECT_EQ(clipboard_text(), L"hello");
  // Selection ends are exclusive: 6 to 11 is "world", and the cut leaves "hello " with its
  // trailing space and the caret at the end, where the two pastes below add to it.
  w.select(id, 6, 11);
  w.key('X', true);
  EXPECT_EQ(clipboard_text(), L"world");
  EXPECT_EQ(w.text(id), L"hello ");
  // Two pastes in a row show that neighbouring pastes are not merged: a single Ctrl+Z takes back
  // one "world" and keeps the other.
  w.key('V', true);
  w.key('V', true);
  EXPECT_EQ(w.text(id), L"hello worldworld");
  w.key('Z', true);
  EXPECT_EQ(w.text(id), L"hello world") << "each paste is one undo step";

  // A read-only editor copies on Ctrl+X and takes no paste.
  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", w.handle(), id, 1), 1);
  // The clipboard still holds "world" here, so reading "hello" afterwards proves that Ctrl+X
  // really copied.
  w.select(id, 0, 5);
  w.key('X', true);
  EXPECT_EQ(clipboard_text(), L"hello");
  w.key('V', true);
  EXPECT_EQ(w.text(id), L"hello world");
  // The clipboard holds text at this point, so the 0 comes from the read-only state and not from
  // an empty clipboard.
  EXPECT_EQ(call<int>("_UI_EditCanPaste", w.handle(), id), 0);
}

TEST(Clipboard, PasswordInputRefusesCopyAndCutButTakesPaste) {
  EditorWindow w;
  const int id = w.editor(L"secret", "_UI_PasswordInput");
  w.focus(id);
  // A known text goes onto the clipboard first, so that a copy or cut that wrongly succeeded would
  // show up as "secret" in its place.
  ASSERT_TRUE(set_clipboard_text(L"before"));
  ASSERT_EQ(call<int>("_UI_EditSelectAll", w.handle(), id), 1);
  EXPECT_EQ(call<int>("_UI_EditCopy", w.handle(), id), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  EXPECT_EQ(call<int>("_UI_EditCut", w.handle(), id), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  // The key path is checked as well as the exports. The whole text is still selected, which is why
  // the later Ctrl+V replaces "secret" instead of adding to it.
  w.key('C', true);
  w.key('X', true);
  EXPECT_EQ(clipboard_text(), L"before");
  EXPECT_EQ(w.text(id), L"secret");
  w.key('V', true);
  EXPECT_EQ(w.text(id), L"before");
  wchar_t buffer[16] = {};
  ASSERT_EQ(call<int>("_UI_EditSelectAll", w.handle(), id), 1);
  EXPECT_EQ(call<int>("_UI_EditGetSelectedText", w.handle(), id, buffer, 16), 6) << "scripts read the real text";
  EXPECT_STREQ(buffer, L"before");
}

TEST(Clipboard, PasteFiltersTruncatesAndRefusesBadBlocks) {
  EditorWindow w;
  const int id = w.editor(L"12");
  ASSERT_EQ(call<int>("_UI_EditSetFilter", w.handle(), id, 1), 1);
  // Filter 1 drops the unwanted characters one by one: "a1b2" shrinks to "12", which joins the
  // existing "12" to make "1212".
  ASSERT_TRUE(set_clipboard_text(L"a1b2"));
  ASSERT_EQ(call<int>("_UI_EditPaste", w.handle(), id), 1);
  EXPECT_EQ(w.text(id), L"1212");

  ASSERT_EQ(call<int>("_UI_EditSetFilter", w.handle(), id, 2), 1);
  ASSERT_EQ(call<int>("_UI_SetText", w.handle(), id, L""), 1);
  ASSERT_TRUE(set_clipboard_text(L"1.2.3"));
  EXPECT_EQ(call<int>("_UI_EditPaste", w.handle(), id), 0) << "the number syntax refuses the whole paste";
  EXPECT_EQ(last_error(), kInvalidState);

  // Filter 0 lets letters in again, so only the maximum length limits the pastes that follow.
  ASSERT_EQ(call<int>("_UI_EditSetFilter", w.handle(), id, 0), 1);
  ASSERT_EQ(call<int>("_UI_SetText", w.handle(), id, L"abc"), 1);
  ASSERT_EQ(call<int>("_UI_EditSetMaxLength", w.handle(), id, 3), 1);
  ASSERT_TRUE(set_clipboard_text(L"xyz"));
  // A full editor still answers 1, unlike the filter refusal above, which answers 0 with an error
  // code.
  EXPECT_EQ(call<int>("_UI_EditPaste", w.handle(), id), 1) << "at the maximum length a paste inserts nothing";
  EXPECT_EQ(w.text(id), L"abc");
  // Selecting "b" frees one place: 3 - (3 - 1) = 1, so only the "x" of "xyz" goes in.
  w.select(id, 1, 2);
  EXPECT_EQ(call<int>("_UI_EditPaste", w.handle(), id), 1);
  EXPECT_EQ(w.text(id), L"axc") << "the paste is cut to the room the selection leaves";
  // With the maximum lifted, an unchanged text below can't be put down to a lack of room.
  ASSERT_EQ(call<int>("_UI_EditSetMaxLength", w.handle(), id, 0), 1);

  // Malformed blocks, as far as the system clipboard hands them over unchanged.
  const wchar_t no_nul[] = {L'a', L'b'};
  ASSERT_TRUE(set_clipboard_bytes(no_nul, sizeof no_nul));
  // The expectation depends on what the clipboard really holds, so the block is read back before a
  // case is chosen.
  if (!clipboard_block_has_nul()) {
    EXPECT_EQ(call<int>("_UI_EditPaste", w.handle(), id), 0) << "a block without a terminating NUL";
    EXPECT_EQ(w.text(id), L"axc");
  } else {
    // Some clipboards terminate the text themselves (the last unit becomes NUL).
    EXPECT_EQ(call<int>("_UI_EditPaste", w.handle(), id), 1);
    // The paste may have altered the text, and the odd-size check below compares against "axc".
    w.set_text(id, L"axc");
  }
  // Three bytes make one and a half UTF-16 units, so the block can't be a whole number of
  // characters.
  const char odd[] = {'a', 0, 0};
  ASSERT_TRUE(set_clipboard_bytes(odd, sizeof odd));
  if (clipboard_block_size() == sizeof odd) {
    EXPECT_EQ(call<int>("_UI_EditPaste", w.handle(), id), 0) << "a block of an odd size";
    EXPECT_EQ(w.text(id), L"axc");
  } else {
    ADD_FAILURE() << "the clipboard changed the block to " << clipboard_block_size() << " bytes";
  }
}

TEST(InputMethod, CompositionWindowFollowsTheCaret) {
  EditorWindow w;
  const int id = w.editor(L"abc", "_UI_Input", 40, 60, 300, 36);
  w.focus(id);
  HIMC context = ImmGetContext(w.handle());
  ASSERT_NE(context, nullptr) << "the window has an input-method context";
  ImmReleaseContext(w.handle(), context);

  // Starting a composition gives the window its chance to place the composition window; the
  // position is read back while the composition is open, and the composition is then ended so that
  // the next call starts afresh. If the query fails, the form stays zeroed and the EXPECT reports
  // it.
  auto composition_point = [&] {
    SendMessageW(w.handle(), WM_IME_STARTCOMPOSITION, 0, 0);
    COMPOSITIONFORM form{};
    HIMC himc = ImmGetContext(w.handle());
    EXPECT_TRUE(himc != nullptr && ImmGetCompositionWindow(himc, &form));
    if (himc != nullptr) ImmReleaseContext(w.handle(), himc);
    SendMessageW(w.handle(), WM_IME_ENDCOMPOSITION, 0, 0);
    return form.ptCurrentPos;
  };
  const POINT at_end = composition_point();
  const POINT box = w.client(40, 60);
  // The opposite corner of the input: 40 + 300 = 340 and 60 + 36 = 96.
  const POINT box_end = w.client(340, 96);
  EXPECT_GT(at_end.x, box.x);
  EXPECT_LT(at_end.x, box_end.x);
  EXPECT_GE(at_end.y, box.y);
  EXPECT_LT(at_end.y, box_end.y);
  w.key(VK_HOME);
  const POINT at_start = composition_point();
  EXPECT_LT(at_start.x, at_end.x) << "the composition window moved with the caret";
  EXPECT_EQ(at_start.y, at_end.y);

  // A character the input method commits arrives as WM_IME_CHAR.
  SendMessageW(w.handle(), WM_IME_CHAR, 0x4E2D, 1);
  w.key(VK_END);
  // Home had put the caret before "a", so the committed character U+4E2D lands in front of "abc";
  // End only moved the caret.
  EXPECT_EQ(w.text(id), L"中abc");
}

// Both inputs live in one window and the context is fetched by window handle, so it has to change
// as focus moves between them.
TEST(InputMethod, PasswordInputTurnsTheInputMethodOff) {
  EditorWindow w;
  const int plain = w.editor(L"", "_UI_Input", 10, 10, 200, 36);
  const int secret = w.editor(L"", "_UI_PasswordInput", 10, 60, 200, 36);
  w.focus(plain);
  HIMC before = ImmGetContext(w.handle());
  ASSERT_NE(before, nullptr);
  ImmReleaseContext(w.handle(), before);

  w.focus(secret);
  HIMC during = ImmGetContext(w.handle());
  EXPECT_EQ(during, nullptr) << "no input-method context while the password input has focus";
  if (during != nullptr) ImmReleaseContext(w.handle(), during);

  w.focus(plain);
  HIMC after = ImmGetContext(w.handle());
  // The handle kept from before is only compared, not used, which shows that the window gets its
  // old context back rather than a new one.
  EXPECT_EQ(after, before) << "the same context comes back";
  if (after != nullptr) ImmReleaseContext(w.handle(), after);
}

}  // namespace
}  // namespace edit_test
