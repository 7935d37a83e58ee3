// Keystrokes through the window: caret and selection by grapheme cluster and
// by word, Shift ranges, deletions, character input with filters and the
// maximum length, and the undo steps typing makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/textedit/editor_fixture.h"

namespace edit_test {
namespace {

// One row of the table: the text and selection to start from, the steps, and what they must leave.
// Offsets count UTF-16 units, not characters.
struct KeyCase {
  const char* name;
  std::wstring text;
  int anchor;  // -1: none
  int caret;
  std::vector<Step> steps;
  std::wstring expected_text;
  // The start is the lower offset whichever way the range was made: Shift+Home from 2 expects (0,
  // 2), not (2, 0).
  Selection expected;
};

// Lets the tables chain typed characters and keys. A bare braced list cannot be an operand of +,
// so the keys are written as an explicit vector there.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Keystrokes, MoveSelectAndDelete) {
  // Two units that form one cluster, so after "a" it spans offsets 1 to 3 and one Left goes from 3
  // to 1.
  const std::wstring e_acute = L"e\u0301";
  const std::wstring emoji = L"\U0001F600";
  // Two surrogate pairs and a joiner make 2 + 1 + 2 = 5 units in one cluster. The flag below is
  // two pairs, 4 units.
  const std::wstring family = L"\U0001F468\u200D\U0001F469";
  const std::wstring flag = L"\U0001F1E8\U0001F1F3";
  // Word motion stops at the start of a word: in "foo  bar" Ctrl+Right goes from 0 to 5, past both
  // spaces, and Ctrl+Left goes from 8 to 5 and from 5 to 0. In "a.b" the point is a stop of its
  // own, so two presses reach 2. With a selection, Ctrl+Backspace removes just that range: units 2
  // to 8 of "hello world" leave "herld".
  const KeyCase cases[] = {
      {"Left over e + combining acute", L"a" + e_acute, -1, 3, {K(VK_LEFT)}, L"a" + e_acute, {1, 1}},
      {"Right over e + combining acute", e_acute + L"b", -1, 0, {K(VK_RIGHT)}, e_acute + L"b", {2, 2}},
      {"Backspace deletes the whole cluster", L"a" + e_acute, -1, 3, {K(VK_BACK)}, L"a", {1, 1}},
      {"Delete deletes the whole cluster", e_acute + L"b", -1, 0, {K(VK_DELETE)}, L"b", {0, 0}},
      {"Right over an emoji", emoji + L"x", -1, 0, {K(VK_RIGHT)}, emoji + L"x", {2, 2}},
      {"Left over an emoji", L"x" + emoji, -1, 3, {K(VK_LEFT)}, L"x" + emoji, {1, 1}},
      {"Right over a joined emoji", family + L"x", -1, 0, {K(VK_RIGHT)}, family + L"x", {5, 5}},
      {"Right over a flag", flag + L"a", -1, 0, {K(VK_RIGHT)}, flag + L"a", {4, 4}},
      {"Backspace over an emoji", L"x" + emoji, -1, 3, {K(VK_BACK)}, L"x", {1, 1}},
      {"Ctrl+Left twice over two spaces", L"foo  bar", -1, 8, {CK(VK_LEFT)}, L"foo  bar", {5, 5}},
      {"Ctrl+Left to the start", L"foo  bar", -1, 5, {CK(VK_LEFT)}, L"foo  bar", {0, 0}},
      {"Ctrl+Right lands after the spaces", L"foo  bar", -1, 0, {CK(VK_RIGHT)}, L"foo  bar", {5, 5}},
      {"Ctrl+Right over punctuation", L"a.b", -1, 0, {CK(VK_RIGHT), CK(VK_RIGHT)}, L"a.b", {2, 2}},
      {"Ctrl+Right, CJK one by one", L"中文abc", -1, 0, {CK(VK_RIGHT)}, L"中文abc", {1, 1}},
      {"Ctrl+Right, CJK second", L"中文abc", -1, 1, {CK(VK_RIGHT)}, L"中文abc", {2, 2}},
      {"Ctrl+Right, after CJK", L"中文abc", -1, 2, {CK(VK_RIGHT)}, L"中文abc", {5, 5}},
      {"Ctrl+Left, CJK one by one", L"中文abc", -1, 2, {CK(VK_LEFT)}, L"中文abc", {1, 1}},
      {"Shift+Right three times", L"abcdef", -1, 0, {SK(VK_RIGHT), SK(VK_RIGHT), SK(VK_RIGHT)}, L"abcdef", {0, 3}},
      {"Left after a Shift range moves from the caret", L"abcdef", -1, 0,
       {SK(VK_RIGHT), SK(VK_RIGHT), SK(VK_RIGHT), K(VK_LEFT)}, L"abcdef", {2, 2}},
      {"Shift+End", L"abc", -1, 1, {SK(VK_END)}, L"abc", {1, 3}},
      {"Shift+Home", L"abc", -1, 2, {SK(VK_HOME)}, L"abc", {0, 2}},
      {"Ctrl+Shift+Left selects a word", L"foo bar", -1, 7, {CSK(VK_LEFT)}, L"foo bar", {4, 7}},
      {"Ctrl+A", L"abc", -1, 1, {CK('A')}, L"abc", {0, 3}},
      {"Ctrl+Backspace deletes a word and inserts nothing", L"foo bar", -1, 7, {CK(VK_BACK)}, L"foo ", {4, 4}},
      {"Ctrl+Backspace at 0 changes nothing", L"foo", -1, 0, {CK(VK_BACK)}, L"foo", {0, 0}},
      {"Ctrl+Backspace on a selection", L"hello world", 2, 8, {CK(VK_BACK)}, L"herld", {2, 2}},
      {"Ctrl+Delete deletes the word and its spaces", L"foo  bar", -1, 0, {CK(VK_DELETE)}, L"bar", {0, 0}},
      {"Delete at the end changes nothing", L"abc", -1, 3, {K(VK_DELETE)}, L"abc", {3, 3}},
      {"Typing replaces the selection", L"abc", 0, 3, chars(L"x"), L"x", {1, 1}},
      {"Backspace deletes the selection", L"abcd", 1, 3, {K(VK_BACK)}, L"ad", {1, 1}},
      {"Surrogate halves in two messages", L"", -1, 0, chars(L"\xD83D\xDE00"), emoji, {2, 2}},
      {"A lone low surrogate inserts nothing", L"a", -1, 1, chars(L"\xDE00"), L"a", {1, 1}},
      {"Control characters are ignored", L"a", -1, 1, chars(L"\x01\x1B\x7F"), L"a", {1, 1}},
  };
  EditorWindow w;
  const int id = w.editor(L"");
  w.focus(id);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One editor serves all the cases. The text goes in before the selection because the offsets
    // belong to the new text, and setting both removes what the last case left.
    w.set_text(id, c.text);
    if (c.anchor >= 0) {
      w.select(id, c.anchor, c.caret);
    } else {
      w.select(id, c.caret, c.caret);
    }
    w.run(c.steps);
    EXPECT_EQ(w.text(id), c.expected_text);
    EXPECT_EQ(w.selection(id), c.expected);
  }
}

struct FilterCase {
  const char* name;
  // As the cases use it, 0 filters nothing, 1 takes digits, 2 a number, 3 letters, and 4 letters
  // and digits.
  int mode;
  const wchar_t* allowed;
  // Counted in clusters; 0 means no limit.
  int max_length;
  std::wstring text;
  std::wstring typed;
  std::wstring expected;
};

TEST(Keystrokes, FiltersAndMaximumLength) {
  // Input is judged one character at a time, so a refused one does not stop those after it: "1..2"
  // loses its second point and still takes the 2. With a limit of 2, the accent joins the "e" and
  // adds no cluster, "f" is the second cluster and "g" is refused, which leaves three units.
  const FilterCase cases[] = {
      {"digits take digits", 1, L"", 0, L"12", L"5a", L"125"},
      {"number typed unit by unit", 2, L"", 0, L"", L"-1.5", L"-1.5"},
      {"number: a sign only at the start", 2, L"", 0, L"1", L"-", L"1"},
      {"number: one point", 2, L"", 0, L"1.2", L".", L"1.2"},
      {"letters with a combining mark", 3, L"", 0, L"", L"a\u0301", L"a\u0301"},
      {"letters refuse a lone mark", 3, L"", 0, L"", L"\u0301", L""},
      {"letters refuse digits", 3, L"", 0, L"ab", L"1", L"ab"},
      {"letters take a supplementary ideograph", 3, L"", 0, L"", L"\xD840\xDC00", L"\xD840\xDC00"},
      {"letters and digits", 4, L"", 0, L"", L"a1b2-", L"a1b2"},
      {"allowed set over the mode", 1, L"abc", 0, L"", L"a1d", L"a"},
      {"allowed set keeps the number syntax", 2, L"0123456789.", 0, L"", L"1..2", L"1.2"},
      {"text that breaks the filter takes nothing", 1, L"", 0, L"x", L"1", L"x"},
      {"maximum length in clusters", 0, L"", 3, L"ab", L"cd", L"abc"},
      {"a combining mark joins a cluster under the limit", 0, L"", 2, L"", L"e\u0301fg", L"e\u0301f"},
  };
  EditorWindow w;
  const int id = w.editor(L"");
  w.focus(id);
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is lifted before the text is set, so the last case's limit cannot touch it. The
    // last case's filter is still on at that moment: "x" goes in while only digits and the point
    // are allowed, and is expected to stay, so the filter does not hold back text set by a script.
    ASSERT_EQ(call<int>("_UI_EditSetMaxLength", w.handle(), id, 0), 1);
    w.set_text(id, c.text);
    ASSERT_EQ(call<int>("_UI_EditSetFilter", w.handle(), id, c.mode), 1);
    ASSERT_EQ(call<int>("_UI_EditSetAllowedChars", w.handle(), id, c.allowed), 1);
    ASSERT_EQ(call<int>("_UI_EditSetMaxLength", w.handle(), id, c.max_length), 1);
    w.type(c.typed);
    EXPECT_EQ(w.text(id), c.expected);
  }
}

TEST(Keystrokes, ControlBackspaceLeavesNoDeleteCharacter) {
  // The loop translates Ctrl+Backspace into character 127 after the key has
  // deleted the word; that character must not land in the text.
  EditorWindow w;
  const int id = w.editor(L"one two");
  w.focus(id);
  // The fixture pumps the loop while Ctrl is still held, so the translated character is handled
  // within this call, before the text is read.
  w.key(VK_BACK, true);
  EXPECT_EQ(w.text(id), L"one ");
  EXPECT_EQ(w.text(id).find(L'\x7F'), std::wstring::npos);
}

struct UndoCase {
  const char* name;
  std::vector<Step> steps;
  // A repeated empty string at the end checks that one more Ctrl+Z, with no step left, changes
  // nothing.
  std::vector<std::wstring> after_each_undo;  // Ctrl+Z after the steps, one by one
};

TEST(Keystrokes, TypingMergesIntoUndoSteps) {
  // In the last case Shift+Left selects the "b", "x" replaces it and "y" follows, giving "axy".
  // The undos go through "ax" and "ab" to the empty text, so the replacement merges neither with
  // the typing before it nor with the typing after it. In the backspace case, Home and End close
  // the typing step, so one undo brings back all three deleted letters.
  const UndoCase cases[] = {
      {"typing is one step", chars(L"abc"), {L"", L""}},
      {"a motion starts a new step", chars(L"ab") + std::vector<Step>{K(VK_LEFT)} + chars(L"c"), {L"ab", L""}},
      {"backspaces merge", chars(L"abcd") + std::vector<Step>{K(VK_HOME), K(VK_END), K(VK_BACK), K(VK_BACK), K(VK_BACK)},
       {L"abcd", L""}},
      {"typing then backspace are two steps", chars(L"ab") + std::vector<Step>{K(VK_BACK)}, {L"ab", L""}},
      {"typing over a selection is a step of its own",
       chars(L"ab") + std::vector<Step>{SK(VK_LEFT)} + chars(L"xy"), {L"ax", L"ab", L""}},
  };
  EditorWindow w;
  const int id = w.editor(L"");
  w.focus(id);
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.name);
    w.set_text(id, L"");
    w.run(c.steps);
    for (const std::wstring& expected : c.after_each_undo) {
      w.key('Z', true);
      EXPECT_EQ(w.text(id), expected);
    }
  }
}

TEST(Keystrokes, RedoAndTheModifiedFlag) {
  EditorWindow w;
  const int id = w.editor(L"");
  w.focus(id);
  EXPECT_EQ(call<int>("_UI_EditIsModified", w.handle(), id), 0);
  w.type(L"abc");
  EXPECT_EQ(call<int>("_UI_EditIsModified", w.handle(), id), 1);
  w.key('Z', true);
  EXPECT_EQ(w.text(id), L"");
  EXPECT_EQ(call<int>("_UI_EditIsModified", w.handle(), id), 0) << "undo restores the flag of its snapshot";
  w.key('Y', true);
  EXPECT_EQ(w.text(id), L"abc");
  w.key('Z', true);
  w.key('Z', true, true);  // Ctrl+Shift+Z redoes too
  EXPECT_EQ(w.text(id), L"abc");
  // Leaves a redo step waiting, so that the typing after it has something to clear.
  w.key('Z', true);
  w.type(L"x");
  EXPECT_EQ(call<int>("_UI_EditCanRedo", w.handle(), id), 0) << "typing after an undo clears the redo steps";
}

// The callbacks are plain functions with no argument for a test's own data, so what they saw is
// kept in globals. A test has to reset the count before relying on it.
int g_changes = 0;
std::wstring g_last_change;
void __stdcall on_change(HWND, int, const wchar_t* text) {
  ++g_changes;
  g_last_change = text;
}

// Removes the editor while its own change is still being handled. The count goes up first, so the
// test can tell that the callback ran.
void __stdcall destroy_on_change(HWND window, int id, const wchar_t*) {
  ++g_changes;
  call<int>("_UI_Destroy", window, id);
}

TEST(Keystrokes, ChangeCallback) {
  EditorWindow w;
  const int id = w.editor(L"ab");
  w.focus(id);
  ASSERT_EQ(call<int>("_UI_OnChange", w.handle(), id, &on_change), 1);
  g_changes = 0;
  w.type(L"c");
  EXPECT_EQ(g_changes, 1);
  EXPECT_EQ(g_last_change, L"abc");
  w.key(VK_DELETE);  // at the end: nothing changes, nothing fires
  // At offset 0 there is no word to the left, so Ctrl+Backspace has nothing to delete and the
  // count stays at 1.
  w.key(VK_HOME);
  w.key(VK_BACK, true);
  EXPECT_EQ(g_changes, 1);
  w.key(VK_END);
  w.key(VK_BACK);
  EXPECT_EQ(g_changes, 2);
  EXPECT_EQ(g_last_change, L"ab");

  // A callback that destroys its editor ends the handling; the window lives on.
  ASSERT_EQ(call<int>("_UI_OnChange", w.handle(), id, &destroy_on_change), 1);
  // The count goes from 2 to 3, not 4, so the second registration replaced the first callback
  // instead of adding to it.
  w.type(L"z");
  EXPECT_EQ(g_changes, 3);
  // The id no longer names an element, so the length call answers -1 and sets the error, while the
  // window it belonged to stays open.
  EXPECT_EQ(call<int>("_UI_EditGetTextLength", w.handle(), id), -1);
  EXPECT_EQ(last_error(), 2);
  EXPECT_TRUE(IsWindow(w.handle()));
}

TEST(Keystrokes, ReadOnlyAndDisabledEditorsRefuseEdits) {
  EditorWindow w;
  const int id = w.editor(L"abc");
  w.focus(id);
  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", w.handle(), id, 1), 1);
  w.type(L"x");
  w.key(VK_BACK);
  w.key(VK_DELETE);
  // Moves the caret in front of the text, so that Ctrl+Delete has a word ahead of it to refuse.
  w.key(VK_HOME);
  w.key(VK_DELETE, true);
  EXPECT_EQ(w.text(id), L"abc");
  w.key(VK_RIGHT, false, true);
  EXPECT_EQ(w.selection(id), (Selection{0, 1})) << "motion still works";
  // Read-only is switched off before the editor is disabled, so the refusal below can come only
  // from the disabled state. Unit 0 is still selected, so an accepted "x" would show as "xbc".
  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", w.handle(), id, 0), 1);
  ASSERT_EQ(call<int>("_UI_SetEnabled", w.handle(), id, 0), 1);
  w.type(L"x");
  EXPECT_EQ(w.text(id), L"abc");
}

}  // namespace
}  // namespace edit_test
