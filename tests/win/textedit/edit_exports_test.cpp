// The edit family through KIV.dll: creators, text and selection access,
// programmatic edits, undo limits and settings, with the codes the exports
// leave beyond the frame.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/textedit/editor_fixture.h"

namespace edit_test {
namespace {

TEST(EditExports, Creators) {
  EditorWindow w(false);
  const HWND h = w.handle();
  // The first string is the hint and the second the initial text. Null is refused for either of
  // them, while an empty string is accepted for both.
  EXPECT_EQ(call<int>("_UI_Input", h, 0, static_cast<const wchar_t*>(nullptr), L"", 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_GT(call<int>("_UI_Input", h, 0, L"", L"", 0, 0, 100, 30), 0);
  EXPECT_EQ(call<int>("_UI_Input", h, 0, L"", static_cast<const wchar_t*>(nullptr), 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  const std::wstring long_hint(32769, L'a');
  EXPECT_EQ(call<int>("_UI_PasswordInput", h, 0, long_hint.c_str(), L"", 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kLimit);
  EXPECT_EQ(call<int>("_UI_Input", h, 0, L"", L"", 0, 0, -1, 30), 0);
  EXPECT_EQ(last_error(), kOutOfRange);

  // The same initial text goes through both creators. CR LF counts as one break and a lone CR as
  // another, which gives two spaces in the input and two LFs in the text area.
  const int single = call<int>("_UI_Input", h, 0, L"", L"a\r\nb\rc", 0, 0, 100, 30);
  const int multi = call<int>("_UI_TextArea", h, 0, L"", L"a\r\nb\rc", 0, 0, 100, 30);
  EXPECT_EQ(w.text(single), L"a b c");
  EXPECT_EQ(w.text(multi), L"a\nb\nc");

  // A panel has a valid id but is no editor, so the edit calls answer -1 with kWrongType. A
  // single-line input gets the same answer from a call meant for text areas.
  const int button_like = call<int>("_UI_Panel", h, 0, 0, 0, 10, 10);
  EXPECT_EQ(call<int>("_UI_EditGetTextLength", h, button_like), -1);
  EXPECT_EQ(last_error(), kWrongType);
  EXPECT_EQ(call<int>("_UI_TextAreaGetLineCount", h, single), -1);
  EXPECT_EQ(last_error(), kWrongType);
}

TEST(EditExports, TextAndSelection) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"0123456789");
  // The buffer starts with an "x" so that an empty string afterwards proves the call wrote the
  // terminator itself.
  wchar_t buffer[16] = {L'x'};
  // An empty range at the very end of the ten characters is valid. It returns 0 just as the
  // refused range 0 to 11 does, so only the error code tells the two apart.
  EXPECT_EQ(call<int>("_UI_EditGetTextRange", h, id, 10, 10, buffer, 16), 0);
  EXPECT_EQ(last_error(), 0);
  EXPECT_STREQ(buffer, L"");
  buffer[0] = L'x';
  EXPECT_EQ(call<int>("_UI_EditGetTextRange", h, id, 0, 11, buffer, 16), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_STREQ(buffer, L"");
  // The range holds "234", which needs four units with its NUL. A buffer of three receives "23"
  // and the NUL, while the return value is still the full length, 3.
  EXPECT_EQ(call<int>("_UI_EditGetTextRange", h, id, 2, 5, buffer, 3), 3);
  EXPECT_EQ(last_error(), kTruncated);
  EXPECT_STREQ(buffer, L"23");

  // An end of -1 stands for the end of the text, here 10.
  EXPECT_EQ(call<int>("_UI_EditSetSelection", h, id, 5, -1), 1);
  EXPECT_EQ(w.selection(id), (Selection{5, 10}));
  // The start and the end are range-checked separately, and a refused call leaves the selection at
  // 5 to 10, as the "56789" read below shows.
  EXPECT_EQ(call<int>("_UI_EditSetSelection", h, id, 11, 0), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_EditSetSelection", h, id, 0, 11), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_EditGetSelectedText", h, id, buffer, 16), 5);
  EXPECT_STREQ(buffer, L"56789");
  // Deselecting collapses the selection to 10, its end, rather than to its start at 5.
  EXPECT_EQ(call<int>("_UI_EditDeselect", h, id), 1);
  EXPECT_EQ(w.selection(id), (Selection{10, 10}));
  EXPECT_EQ(call<int>("_UI_EditGetSelectedText", h, id, buffer, 16), 0);
  EXPECT_EQ(call<int>("_UI_EditSelectAll", h, id), 1);
  EXPECT_EQ(w.selection(id), (Selection{0, 10}));
}

TEST(EditExports, FindText) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"xxabc abc");
  // The last argument chooses case-sensitive matching: with 0 "ABC" matches the "abc" at index 2,
  // with 1 it matches nothing.
  EXPECT_EQ(call<int>("_UI_EditFindText", h, id, L"ABC", 0, 0), 2);
  EXPECT_EQ(call<int>("_UI_EditFindText", h, id, L"ABC", 0, 1), -1);
  EXPECT_EQ(last_error(), 0);
  // Starting at 3 skips the match at index 2 and finds the one at 6.
  EXPECT_EQ(call<int>("_UI_EditFindText", h, id, L"abc", 3, 1), 6);
  // Index 9 equals the text length and is still a valid start: the answer is a plain "not found"
  // with code 0. Index 10, in the list below, is an error.
  EXPECT_EQ(call<int>("_UI_EditFindText", h, id, L"abc", 9, 1), -1);
  EXPECT_EQ(last_error(), 0);
  for (const auto& bad : {std::make_pair(static_cast<const wchar_t*>(nullptr), 0), std::make_pair(L"", 0),
                          std::make_pair(L"a", -1), std::make_pair(L"a", 10)}) {
    EXPECT_EQ(call<int>("_UI_EditFindText", h, id, bad.first, bad.second, 0), -1);
    EXPECT_EQ(last_error(), kInvalidArgument);
  }
}

// The callback is a plain function pointer with no room for captured state, so it counts in a
// global that the test must reset before use.
int g_changes = 0;
void __stdcall count_change(HWND, int, const wchar_t*) { ++g_changes; }

TEST(EditExports, ProgrammaticEdits) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"hello");
  int& changes = g_changes;
  changes = 0;
  ASSERT_EQ(call<int>("_UI_OnChange", h, id, &count_change), 1);
  // Inserting replaces whatever is selected, so "hello" becomes "bye" instead of gaining three
  // letters.
  w.select(id, 0, 5);
  EXPECT_EQ(call<int>("_UI_EditInsertText", h, id, L"bye"), 1);
  EXPECT_EQ(w.text(id), L"bye");
  EXPECT_EQ(call<int>("_UI_EditReplaceRange", h, id, 0, 1, L"B"), 1);
  EXPECT_EQ(w.selection(id), (Selection{1, 1})) << "the caret goes after the replacement";
  // The empty selection at 3 sits at the end of "Bye", so replacing it simply adds the "!".
  w.select(id, 3, 3);
  EXPECT_EQ(call<int>("_UI_EditReplaceSelection", h, id, L"!"), 1);
  EXPECT_EQ(w.text(id), L"Bye!");
  EXPECT_EQ(changes, 0) << "programmatic edits fire no change callback";
  // A reversed range (3 to 2) and an end past the four characters (5) both give kInvalidArgument,
  // whereas reading a range past the end gives kOutOfRange.
  EXPECT_EQ(call<int>("_UI_EditReplaceRange", h, id, 3, 2, L"x"), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_EditReplaceRange", h, id, 0, 5, L"x"), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);

  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", h, id, 1), 1);
  EXPECT_EQ(call<int>("_UI_EditInsertText", h, id, L"x"), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // There are steps to undo here, so the refusal comes from the read-only state. It uses up no
  // step: once read-only is lifted, the same call takes back the "!".
  EXPECT_EQ(call<int>("_UI_EditUndo", h, id), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", h, id, 0), 1);

  EXPECT_EQ(call<int>("_UI_EditUndo", h, id), 1);
  EXPECT_EQ(w.text(id), L"Bye");
  EXPECT_EQ(call<int>("_UI_EditRedo", h, id), 1);
  EXPECT_EQ(w.text(id), L"Bye!");
  EXPECT_EQ(changes, 0) << "script undo and redo fire nothing";
  EXPECT_EQ(call<int>("_UI_EditRedo", h, id), 0);
  EXPECT_EQ(last_error(), kInvalidState);

  ASSERT_EQ(call<int>("_UI_SetText", h, id, L"fresh"), 1);
  EXPECT_EQ(call<int>("_UI_EditCanUndo", h, id), 0) << "setting the text clears the history";
  EXPECT_EQ(call<int>("_UI_EditIsModified", h, id), 0);
}

TEST(EditExports, UndoLimitsAndMemoryBudget) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"");
  // Five inserts against a limit of three drop the steps for "a" and "b". Three undos then remove
  // "e", "d" and "c", which leaves "ab" with nothing more to undo.
  ASSERT_EQ(call<int>("_UI_EditSetUndoLimit", h, id, 3), 1);
  EXPECT_EQ(call<int>("_UI_EditGetUndoLimit", h, id), 3);
  for (const wchar_t* piece : {L"a", L"b", L"c", L"d", L"e"}) {
    ASSERT_EQ(call<int>("_UI_EditInsertText", h, id, piece), 1);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call<int>("_UI_EditUndo", h, id), 1);
  EXPECT_EQ(w.text(id), L"ab");
  EXPECT_EQ(call<int>("_UI_EditUndo", h, id), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  EXPECT_EQ(call<int>("_UI_EditSetUndoLimit", h, id, 10001), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  // The three undone steps are still waiting to be redone at this point, so an empty redo stack
  // afterwards is the work of the new limit.
  ASSERT_EQ(call<int>("_UI_EditSetUndoLimit", h, id, 0), 1);
  EXPECT_EQ(call<int>("_UI_EditCanRedo", h, id), 0) << "limit 0 empties both stacks";
  // With limit 0 the edit itself still succeeds; it just leaves no step behind.
  EXPECT_EQ(call<int>("_UI_EditInsertText", h, id, L"x"), 1);
  EXPECT_EQ(call<int>("_UI_EditCanUndo", h, id), 0);
  // A limit well above the two edits below makes sure that the memory budget, not the step count,
  // drops the older one.
  ASSERT_EQ(call<int>("_UI_EditSetUndoLimit", h, id, 200), 1);

  // Two snapshots of three million units exceed the 4 MiB budget: the older goes.
  const std::wstring big(3000000, L'q');
  ASSERT_EQ(call<int>("_UI_SetText", h, id, big.c_str()), 1);
  // The first unit goes from "q" to "r" to "s". One undo brings back "r", and the step that would
  // restore "q" is gone.
  ASSERT_EQ(call<int>("_UI_EditReplaceRange", h, id, 0, 1, L"r"), 1);
  ASSERT_EQ(call<int>("_UI_EditReplaceRange", h, id, 0, 1, L"s"), 1);
  EXPECT_EQ(call<int>("_UI_EditUndo", h, id), 1);
  EXPECT_EQ(call<int>("_UI_EditUndo", h, id), 0);
  wchar_t first[2] = {};
  call<int>("_UI_EditGetTextRange", h, id, 0, 1, first, 2);
  EXPECT_STREQ(first, L"r");
}

TEST(EditExports, Settings) {
  EditorWindow w(false);
  const HWND h = w.handle();
  const int id = w.editor(L"e\u0301abc");  // four clusters
  // The maximum counts clusters, not UTF-16 units: "e" and U+0301 are one, so this text of five
  // units is refused a limit of 3 but accepts 4.
  EXPECT_EQ(call<int>("_UI_EditSetMaxLength", h, id, 3), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_EditSetMaxLength", h, id, -1), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_EditSetMaxLength", h, id, 4), 1);
  EXPECT_EQ(call<int>("_UI_EditGetMaxLength", h, id), 4);
  // Setting a text that is too long fails as a whole; it is not cut to fit the way a paste is.
  EXPECT_EQ(call<int>("_UI_SetText", h, id, L"abcde"), 0) << "setting a text over the maximum length";
  EXPECT_EQ(last_error(), kInvalidArgument);

  EXPECT_EQ(call<int>("_UI_EditSetFilter", h, id, 5), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_EditSetFilter", h, id, 4), 1);
  EXPECT_EQ(call<int>("_UI_EditGetFilter", h, id), 4);

  // One bad side refuses all four, so the values read back are still the earlier 10 and 5, not 1
  // and 2.
  EXPECT_EQ(call<int>("_UI_EditSetPadding", h, id, 1, 2, 3, 4097), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  int pad[4] = {};
  EXPECT_EQ(call<int>("_UI_EditGetPadding", h, id, &pad[0], &pad[1], &pad[2], &pad[3]), 1);
  EXPECT_EQ(pad[0], 10) << "a refused padding changes nothing";
  EXPECT_EQ(pad[1], 5);
  EXPECT_EQ(call<int>("_UI_EditSetPadding", h, id, 1, 2, 3, 4), 1);
  // A null output pointer is skipped and the remaining sides are still filled in.
  EXPECT_EQ(call<int>("_UI_EditGetPadding", h, id, &pad[0], static_cast<int*>(nullptr), &pad[2], &pad[3]), 1);
  EXPECT_EQ(pad[0], 1);
  EXPECT_EQ(pad[3], 4);

  wchar_t buffer[8] = {};
  EXPECT_EQ(call<int>("_UI_EditSetPlaceholder", h, id, L"hint"), 1);
  EXPECT_EQ(call<int>("_UI_EditGetPlaceholder", h, id, buffer, 8), 4);
  EXPECT_STREQ(buffer, L"hint");
  EXPECT_EQ(call<int>("_UI_EditSetAllowedChars", h, id, L"xyz"), 1);
  EXPECT_EQ(call<int>("_UI_EditGetAllowedChars", h, id, buffer, 8), 3);
  EXPECT_STREQ(buffer, L"xyz");
  // Null is a valid argument here and clears the list, unlike the null strings the creators
  // refuse.
  EXPECT_EQ(call<int>("_UI_EditSetAllowedChars", h, id, static_cast<const wchar_t*>(nullptr)), 1);
  EXPECT_EQ(call<int>("_UI_EditGetAllowedChars", h, id, buffer, 8), 0);
  // Non-zero flags are normalised: 7 is accepted and reads back as 1.
  EXPECT_EQ(call<int>("_UI_EditSetReadOnly", h, id, 7), 1);
  EXPECT_EQ(call<int>("_UI_EditGetReadOnly", h, id), 1);
  EXPECT_EQ(call<int>("_UI_EditSetModified", h, id, 1), 1);
  EXPECT_EQ(call<int>("_UI_EditIsModified", h, id), 1);
}

TEST(EditExports, SelectAllOnFocusAndTheErrorState) {
  EditorWindow w;
  const HWND h = w.handle();
  const int first = w.editor(L"abc", "_UI_Input", 10, 10, 200, 36);
  const int second = w.editor(L"def", "_UI_Input", 10, 60, 200, 36);
  ASSERT_EQ(call<int>("_UI_EditSetSelectAllOnFocus", h, second, 1), 1);
  // The other input takes focus first, so that the next call is a real change of focus onto the
  // one with the setting.
  w.focus(first);
  w.focus(second);
  EXPECT_EQ(w.selection(second), (Selection{0, 3}));
  ASSERT_EQ(call<int>("_UI_EditSetError", h, second, L"wrong"), 1);
  // All of "def" is selected by the focus change, so the typed "x" replaces it; without the
  // setting's effect some of the old text would remain.
  w.type(L"x");
  EXPECT_EQ(w.text(second), L"x") << "typing replaces the selection and clears the error";
}

}  // namespace
}  // namespace edit_test
