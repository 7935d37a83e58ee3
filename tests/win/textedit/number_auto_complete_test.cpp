// Number inputs (parsing, formatting, committing, spin buttons and their
// repeat) and auto-complete inputs (suggestions, keys, mouse and the item
// exports) through KIV.dll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/win/textedit/editor_fixture.h"

namespace edit_test {
namespace {

// Drives number inputs and auto-complete inputs through exports called by name and through
// simulated keys and mouse messages, then checks the text, value, drop-down state and last error
// that result. The callbacks append what they receive to the vectors here, which outlive any
// single test, so a test has to clear what it counts before the action it measures. number_input
// and auto_complete create the control, pump the queue and return its id; number_input also
// empties the value and text records before it registers its callbacks, so nothing from creation
// is counted.
std::vector<double> g_values;
std::vector<ULONGLONG> g_value_times;  // the clock at each value callback
std::vector<std::wstring> g_texts;
std::vector<int> g_keys;
// Value and clock are pushed together, so entry k of both vectors belongs to the same callback.
// Clear them together wherever the times are read, or the indices drift apart.
void __stdcall record_value(HWND, int, double v) {
  g_values.push_back(v);
  g_value_times.push_back(GetTickCount64());
}
// The text goes into a std::wstring, so the record keeps its own copy and does not depend on the
// pointer once the callback has returned.
void __stdcall record_text(HWND, int, const wchar_t* text) { g_texts.push_back(text); }
void __stdcall record_key(HWND, int, int key, int) { g_keys.push_back(key); }

// Only y can be chosen: spin_press relies on the fixed x of 10, width of 200 and height of 36. The
// checks are EXPECT because gtest's ASSERT macros need a function that returns void.
int number_input(EditorWindow& w, double value, double min, double max, double step, int y = 10) {
  const int id = call<int>("_UI_NumberInput", w.handle(), 0, value, min, max, step, 10, y, 200, 36);
  EXPECT_GT(id, 0);
  pump();
  g_values.clear();
  g_value_times.clear();
  g_texts.clear();
  EXPECT_EQ(call<int>("_UI_OnNumberChange", w.handle(), id, &record_value), 1);
  EXPECT_EQ(call<int>("_UI_OnChange", w.handle(), id, &record_text), 1);
  return id;
}

double value_of(EditorWindow& w, int id) { return call<double>("_UI_NumberInputGetValue", w.handle(), id); }

// A press on the upper (up) or lower half of the spin buttons of the number
// input at logical (10, y, 200, 36).
void spin_press(EditorWindow& w, int y, bool up) {
  // The input spans x 10 to 210, so x 200 is 10 in from its right edge. With a height of 36, y + 9
  // and y + 27 are the middles of the upper and lower halves.
  w.mouse(WM_LBUTTONDOWN, w.client(200, y + (up ? 9 : 27)), MK_LBUTTON);
}
void spin_release(EditorWindow& w, int y) { w.mouse(WM_LBUTTONUP, w.client(200, y + 9)); }

TEST(NumberInput, CreationRangeAndStep) {
  EditorWindow w(false);
  const HWND h = w.handle();
  EXPECT_EQ(call<int>("_UI_NumberInput", h, 0, 5.0, 10.0, 1.0, 1.0, 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_NumberInput", h, 0, 5.0, 0.0, 10.0, 0.0, 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // NaN compares false with everything, so a test such as value < min or value > max would let it
  // through; it has to be refused on its own.
  EXPECT_EQ(call<int>("_UI_NumberInput", h, 0, std::nan(""), 0.0, 10.0, 1.0, 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // A start value outside a valid range is not an error: 50 is clamped to 10, unlike the swapped
  // bounds above, which make creation return 0.
  const int id = number_input(w, 50, 0, 10, 1);
  EXPECT_EQ(w.text(id), L"10");

  ASSERT_EQ(call<int>("_UI_NumberInputSetValue", h, id, 8.0), 1);
  // Narrowing the range pulls the current value along, 8 to 5, and rewrites the shown text to
  // match.
  ASSERT_EQ(call<int>("_UI_NumberInputSetRange", h, id, 0.0, 5.0), 1);
  EXPECT_EQ(value_of(w, id), 5.0);
  EXPECT_EQ(w.text(id), L"5");
  EXPECT_TRUE(g_values.empty() && g_texts.empty()) << "setters fire no callback";
  double min = -1, max = -1;
  // One null pointer fails the whole call, and min keeps its preset -1: both pointers have to be
  // good before either is written.
  EXPECT_EQ(call<int>("_UI_NumberInputGetRange", h, id, &min, static_cast<double*>(nullptr)), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(min, -1) << "nothing written";
  EXPECT_EQ(call<int>("_UI_NumberInputGetRange", h, id, &min, &max), 1);
  EXPECT_EQ(max, 5.0);
  EXPECT_EQ(call<int>("_UI_NumberInputSetRange", h, id, 2.0, 1.0), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_NumberInputSetStep", h, id, -1.0), 0);
  EXPECT_EQ(call<int>("_UI_NumberInputSetStep", h, id, 0.25), 1);
  EXPECT_EQ(call<double>("_UI_NumberInputGetStep", h, id), 0.25);
  EXPECT_EQ(call<int>("_UI_NumberInputSetValue", h, id, std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);

  // The range is widened because 7.5, set further down, lies outside the 0 to 5 left from above.
  ASSERT_EQ(call<int>("_UI_NumberInputSetRange", h, id, -1e9, 1e9), 1);
  ASSERT_EQ(call<int>("_UI_NumberInputSetValue", h, id, 0.00001), 1);
  EXPECT_EQ(w.text(id), L"1e-05");
  ASSERT_EQ(call<int>("_UI_NumberInputSetValue", h, id, 1.0 / 3.0), 1);
  // Fifteen significant digits are shown. That is too few to give back the exact double of 1/3, so
  // the text cannot stand in for the stored value.
  EXPECT_EQ(w.text(id), L"0.333333333333333");
  EXPECT_EQ(call<int>("_UI_SetText", h, id, L"7.5"), 1);
  EXPECT_EQ(value_of(w, id), 7.5);
  EXPECT_EQ(call<int>("_UI_SetText", h, id, L"abc"), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // The plain input is created inside the argument list, so the id names a real control and the
  // refusal is about its type.
  EXPECT_EQ(call<int>("_UI_OnNumberChange", h, call<int>("_UI_Input", h, 0, L"", L"", 0, 0, 10, 10), &record_value), 0);
  EXPECT_EQ(last_error(), kWrongType);
}

TEST(NumberInput, TypingAndCommitting) {
  EditorWindow w;
  const int id = number_input(w, 1, 0, 100, 1);
  w.focus(id);
  // Ctrl+A selects the initial "1", so the typed digits replace it. After the first digit the
  // value is still 1 and nothing fires; the second makes it 12, which leaves exactly one record.
  w.key('A', true);
  w.type(L"12");
  EXPECT_EQ(g_values, (std::vector<double>{12.0})) << "the value follows a valid typed number at once";
  w.key(VK_RETURN);
  EXPECT_EQ(g_values.size(), 1u) << "Enter fires nothing more";

  w.key('A', true);
  w.type(L"150");
  // Cleared after the typing, so the records hold only what Enter fires. The text may stand above
  // the maximum while it is typed; Enter is what turns 150 into 100.
  g_values.clear();
  g_texts.clear();
  w.key(VK_RETURN);
  EXPECT_EQ(w.text(id), L"100");
  EXPECT_EQ(g_texts, (std::vector<std::wstring>{L"100"}));
  EXPECT_EQ(g_values, (std::vector<double>{100.0}));

  w.type(L"x+");
  EXPECT_EQ(w.text(id), L"100") << "letters and a late sign are refused";

  // An emptied input shows the last value again when it loses the focus.
  const int other = w.editor(L"", "_UI_Input", 10, 100, 200, 36);
  w.key('A', true);
  w.key(VK_BACK);
  EXPECT_EQ(w.text(id), L"");
  w.focus(other);
  EXPECT_EQ(w.text(id), L"100");

  // A value in exponent notation does not parse: typing is refused until the
  // exponent is gone, and Enter keeps the value.
  ASSERT_EQ(call<int>("_UI_NumberInputSetValue", w.handle(), id, 0.00001), 1);
  // The focus is still on the other input after the previous step, so it has to come back before
  // any key reaches this one.
  w.focus(id);
  w.type(L"5");
  EXPECT_EQ(w.text(id), L"1e-05");
  w.key(VK_RETURN);
  EXPECT_EQ(value_of(w, id), 0.00001);
}

TEST(NumberInput, SpinButtons) {
  EditorWindow w;
  const int other = w.editor(L"", "_UI_Input", 10, 100, 200, 36);
  const int id = number_input(w, 9, 0, 10, 3);
  w.focus(other);
  spin_press(w, 10, true);
  spin_release(w, 10);
  // 9 + 3 would be 12; the step is cut to the maximum instead of being refused.
  EXPECT_EQ(value_of(w, id), 10.0) << "clamped at the maximum";
  EXPECT_EQ(g_values, (std::vector<double>{10.0}));
  spin_press(w, 10, true);
  spin_release(w, 10);
  EXPECT_EQ(g_values.size(), 1u) << "at the bound nothing changes";
  w.type(L"z");
  EXPECT_EQ(w.text(other), L"z") << "a spin press leaves the focus where it was";

  // Holding the button: one step at once, the next after 400 ms, then every
  // 60 ms; one undo takes back the whole press. How far one pump gets while
  // the button is held depends on how this process is scheduled, so the steps
  // are timed by the callbacks themselves: the library reads the clock (the
  // same GetTickCount64) for the press only after the press's callback, and
  // for each repeat before that repeat's callback, so repeat k is called back
  // at least 400 + 60 * (k - 1) ms after the press was.
  ASSERT_EQ(call<int>("_UI_NumberInputSetRange", w.handle(), id, 0.0, 1000.0), 1);
  // With steps of 1 from 0, the press gives 1 and repeat k gives k + 1, so the value alone shows a
  // skipped or doubled step.
  ASSERT_EQ(call<int>("_UI_NumberInputSetStep", w.handle(), id, 1.0), 1);
  ASSERT_EQ(call<int>("_UI_NumberInputSetValue", w.handle(), id, 0.0), 1);
  g_values.clear();
  g_value_times.clear();
  spin_press(w, 10, true);
  ASSERT_FALSE(g_values.empty()) << "the press steps";
  // Looks at the first record instead of the count, since repeats may already have been handled by
  // the time the press returns.
  EXPECT_EQ(g_values.front(), 1.0) << "one step at once";
  // Held until three repeats came; the guard only ends a repeat that never comes.
  const ULONGLONG guard = GetTickCount64() + 30000;
  // Four records are the press and three repeats.
  while (g_values.size() < 4 && GetTickCount64() < guard) {
    pump();
    // With no handles this waits at most 5 ms and wakes early when a message arrives, so the loop
    // neither spins nor delays the timer messages.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  EXPECT_GE(g_values.size(), 4u) << "holding the button repeats";
  for (std::size_t k = 1; k < g_values.size(); ++k) {
    EXPECT_EQ(g_values[k], static_cast<double>(k + 1)) << "one step per repeat, repeat " << k;
    // Repeat 1 may not come before 400 ms and repeat 3 not before 520 ms. Only lower bounds are
    // checked, as a busy machine can make any repeat late.
    EXPECT_GE(g_value_times[k] - g_value_times[0], 400u + 60u * (k - 1)) << "repeat " << k << " came too early";
  }
  spin_release(w, 10);
  // Counted after the release, so a repeat that came just before it is included and not mistaken
  // for one that followed.
  const std::size_t steps = g_values.size();
  const double held = value_of(w, id);
  EXPECT_EQ(held, g_values.back());
  // A repeat still running would step 60 ms after the last one: the pumping
  // goes on until the clock shows more than that since the release.
  const ULONGLONG released = GetTickCount64();
  do {
    pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (GetTickCount64() - released < 200);
  pump();
  EXPECT_EQ(g_values.size(), steps) << "the release stops the repeat";
  EXPECT_EQ(value_of(w, id), held);
  EXPECT_EQ(call<int>("_UI_EditUndo", w.handle(), id), 1);
  EXPECT_EQ(w.text(id), L"0");
  EXPECT_EQ(value_of(w, id), 0.0);

  spin_press(w, 10, false);
  spin_release(w, 10);
  EXPECT_EQ(value_of(w, id), 0.0) << "down at the minimum";
}

// ---- auto-complete ------------------------------------------------------------------------------

int auto_complete(EditorWindow& w, const wchar_t* items) {
  // The items arrive as one text split at each bar: "red|green|blue" makes three.
  const int id = call<int>("_UI_AutoComplete", w.handle(), 0, items, L"", 10, 10, 200, 36);
  EXPECT_GT(id, 0);
  pump();
  return id;
}

// Any return other than 1 counts as closed, so a failed call reads as closed too.
bool is_open(EditorWindow& w, int id) { return call<int>("_UI_AutoCompleteGetOpen", w.handle(), id) == 1; }

// One row of the table: `typed` goes into an emptied input, `keys` follow, and `chosen` is the
// text expected afterwards, which is the typed text itself when nothing was picked.
struct ChoiceCase {
  const char* name;
  std::wstring typed;
  std::vector<Step> keys;
  std::wstring chosen;
};

TEST(AutoComplete, SuggestionsFollowTypingAndKeys) {
  // "ap" occurs in all three items, also inside "pineapple" and "grape", so the fourth Down wraps
  // to "apple". "APP" matches only the first two, and its second Down lands on "pineapple".
  const ChoiceCase cases[] = {
      {"substring in list order", L"ap", {K(VK_DOWN), K(VK_RETURN)}, L"apple"},
      {"case is ignored", L"APP", {K(VK_DOWN), K(VK_DOWN), K(VK_RETURN)}, L"pineapple"},
      {"Down wraps", L"ap", {K(VK_DOWN), K(VK_DOWN), K(VK_DOWN), K(VK_DOWN), K(VK_RETURN)}, L"apple"},
      {"Up starts at the last", L"p", {K(VK_UP), K(VK_RETURN)}, L"grape"},
      {"Enter without a highlight keeps the text", L"gr", {K(VK_RETURN)}, L"gr"},
      {"Escape closes and stays closed", L"gr", {K(VK_ESCAPE)}, L"gr"},
  };
  EditorWindow w;
  const int id = auto_complete(w, L"apple|pineapple|grape");
  w.focus(id);
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one input, so each starts from an empty text; otherwise the typing would add
    // to the last choice.
    w.set_text(id, L"");
    w.type(c.typed);
    EXPECT_TRUE(is_open(w, id));
    w.run(c.keys);
    EXPECT_EQ(w.text(id), c.chosen);
    EXPECT_FALSE(is_open(w, id));
  }
  w.set_text(id, L"");
  w.type(L"a");
  EXPECT_TRUE(is_open(w, id));
  w.key(VK_BACK);
  EXPECT_FALSE(is_open(w, id)) << "an empty text closes the drop-down";
  w.type(L"zz");
  EXPECT_FALSE(is_open(w, id)) << "no match, no drop-down";
  // Carriage return and line feed arriving as characters must not enter the single-line text.
  w.type(L"\r\n");
  EXPECT_EQ(w.text(id), L"zz");
}

TEST(AutoComplete, SixVisibleAndDisabledSkipped) {
  EditorWindow w;
  const int id = auto_complete(w, L"a1|a2|a3|a4|a5|a6|a7|a8");
  w.focus(id);
  w.type(L"a");
  // All eight items match, but Up without a highlight starts at the last visible row, a6, not at
  // a8.
  w.run({K(VK_UP), K(VK_RETURN)});
  EXPECT_EQ(w.text(id), L"a6") << "only six suggestions are visible";
  w.set_text(id, L"");
  ASSERT_EQ(call<int>("_UI_AutoCompleteSetItemEnabled", w.handle(), id, 0, 0), 1);
  EXPECT_EQ(call<int>("_UI_AutoCompleteGetItemEnabled", w.handle(), id, 0), 0);
  w.type(L"a");
  w.run({K(VK_DOWN), K(VK_RETURN)});
  EXPECT_EQ(w.text(id), L"a2") << "a disabled suggestion is skipped";
}

TEST(AutoComplete, ChoiceIsOneUndoStepAndIgnoresTheMaximumLength) {
  EditorWindow w;
  const int id = auto_complete(w, L"a very long suggestion");
  w.focus(id);
  // The limit of 3 leaves room to type "lo", while the suggestion has 22 characters: the limit
  // binds typing, not a choice.
  ASSERT_EQ(call<int>("_UI_EditSetMaxLength", w.handle(), id, 3), 1);
  g_keys.clear();
  ASSERT_EQ(call<int>("_UI_OnKey", w.handle(), id, &record_key), 1);
  w.type(L"lo");
  w.run({K(VK_DOWN), K(VK_RETURN)});
  EXPECT_EQ(w.text(id), L"a very long suggestion");
  // Counts only Enter, because other keys may be recorded as well.
  EXPECT_EQ(std::count(g_keys.begin(), g_keys.end(), VK_RETURN), 1) << "the key callback sees Enter once";
  w.key('Z', true);
  EXPECT_EQ(w.text(id), L"lo");
}

TEST(AutoComplete, MouseChoosesWithTheLeftButtonOnly) {
  EditorWindow w;
  const int id = auto_complete(w, L"red|green|blue");
  w.focus(id);
  // Each of the three items contains "e", so the second row is "green".
  w.type(L"e");
  ASSERT_TRUE(is_open(w, id));
  // Rows of 32 below the input (10 + 36), after a gap of 4 and a top inset of 4.
  const POINT second = w.client(60, 54 + 32 + 16);
  // The point's y is 54 + 32 + 16 = 102, the middle of the second row.
  w.mouse(WM_MOUSEMOVE, second);
  w.mouse(WM_RBUTTONDOWN, second, MK_RBUTTON);
  w.mouse(WM_RBUTTONUP, second);
  EXPECT_EQ(w.text(id), L"e") << "a right-button release chooses nothing";
  // The right click may or may not close the drop-down; both are accepted. Backspace and a new "e"
  // bring back the same text and reopen it.
  if (!is_open(w, id)) w.type(L"\b" L"e");
  ASSERT_TRUE(is_open(w, id));
  w.mouse(WM_LBUTTONDOWN, second, MK_LBUTTON);
  w.mouse(WM_LBUTTONUP, second);
  EXPECT_EQ(w.text(id), L"green");
  EXPECT_FALSE(is_open(w, id));
}

TEST(AutoComplete, ReadOnlyInputIsNotChangedByAChoice) {
  EditorWindow w;
  const int id = auto_complete(w, L"alpha|beta");
  w.focus(id);
  w.type(L"al");
  // Made read-only after the typing, so the text already matches "alpha". Opening still succeeds;
  // it is the choice that must leave the text alone.
  ASSERT_EQ(call<int>("_UI_EditSetReadOnly", w.handle(), id, 1), 1);
  ASSERT_EQ(call<int>("_UI_AutoCompleteOpen", w.handle(), id), 1);
  w.run({K(VK_DOWN), K(VK_RETURN)});
  EXPECT_EQ(w.text(id), L"al");
}

TEST(AutoComplete, ItemExports) {
  EditorWindow w;
  const HWND h = w.handle();
  EXPECT_EQ(call<int>("_UI_AutoComplete", h, 0, static_cast<const wchar_t*>(nullptr), L"", 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  const int empty = call<int>("_UI_AutoComplete", h, 0, L"", L"", 0, 0, 100, 30);
  EXPECT_EQ(call<int>("_UI_AutoCompleteGetItemCount", h, empty), 1) << "an empty text is one empty item";

  const int id = auto_complete(w, L"Apple|pear");
  EXPECT_EQ(call<int>("_UI_AutoCompleteOpen", h, id), 1) << "an empty text offers every item";
  EXPECT_TRUE(is_open(w, id));
  w.focus(id);
  // Opening by export highlights an item, so Enter alone chooses. After typing there is no
  // highlight, and Down or Up has to come first.
  w.key(VK_RETURN);
  EXPECT_EQ(w.text(id), L"Apple") << "the first enabled item is highlighted";
  ASSERT_EQ(call<int>("_UI_AutoCompleteClose", h, id), 1);
  EXPECT_FALSE(is_open(w, id));

  w.set_text(id, L"zzz");
  EXPECT_EQ(call<int>("_UI_AutoCompleteOpen", h, id), 0);
  EXPECT_EQ(last_error(), kInvalidState);
  // The return is the new item's zero-based index: 2, after "Apple" and "pear".
  EXPECT_EQ(call<int>("_UI_AutoCompleteAddItem", h, id, L"zzzz"), 2);
  EXPECT_TRUE(is_open(w, id)) << "a new matching item opens the drop-down";
  EXPECT_EQ(call<int>("_UI_AutoCompleteClear", h, id), 1);
  EXPECT_FALSE(is_open(w, id));
  EXPECT_EQ(call<int>("_UI_AutoCompleteGetItemCount", h, id), 0);

  ASSERT_EQ(call<int>("_UI_AutoCompleteInsertItem", h, id, 0, L"one"), 1);
  ASSERT_EQ(call<int>("_UI_AutoCompleteInsertItem", h, id, 1, L"Two"), 1);
  // Inserting at 1 pushes "Two" to index 2. An index equal to the count appends, so with three
  // items 3 would be the last valid one and 4 is refused.
  ASSERT_EQ(call<int>("_UI_AutoCompleteInsertItem", h, id, 1, L"mid"), 1);
  EXPECT_EQ(call<int>("_UI_AutoCompleteInsertItem", h, id, 4, L"x"), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_AutoCompleteFindItem", h, id, L"two", 0, 0), 2);
  // With a last argument of 1 case counts, so "two" no longer finds "Two". A miss and a bad index
  // both return -1; only the last error tells them apart.
  EXPECT_EQ(call<int>("_UI_AutoCompleteFindItem", h, id, L"two", 0, 1), -1);
  EXPECT_EQ(last_error(), 0);
  // The search may start at 3, the item count: it finds nothing and is no error. Starting at 4 is
  // out of range.
  EXPECT_EQ(call<int>("_UI_AutoCompleteFindItem", h, id, L"one", 3, 0), -1);
  EXPECT_EQ(last_error(), 0);
  EXPECT_EQ(call<int>("_UI_AutoCompleteFindItem", h, id, L"one", 4, 0), -1);
  EXPECT_EQ(last_error(), kOutOfRange);
  ASSERT_EQ(call<int>("_UI_AutoCompleteSetItemText", h, id, 1, L"middle"), 1);
  // The list was "one", "middle", "Two"; removing the first moves "middle" to index 0.
  ASSERT_EQ(call<int>("_UI_AutoCompleteRemoveItem", h, id, 0), 1);
  wchar_t buffer[16] = {L'x'};
  EXPECT_EQ(call<int>("_UI_AutoCompleteGetItemText", h, id, 0, buffer, 16), 6);
  EXPECT_STREQ(buffer, L"middle");
  EXPECT_EQ(call<int>("_UI_AutoCompleteGetItemText", h, id, 2, buffer, 16), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  // The failed call empties the buffer, which still held "middle" from the call before.
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(call<int>("_UI_AutoCompleteSetItemText", h, id, 0, std::wstring(32769, L'a').c_str()), 0);
  EXPECT_EQ(last_error(), kLimit);

  // A full list: inserting at -1 is still an index error first.
  const int full = call<int>("_UI_AutoComplete", h, 0, std::wstring(65534, L'|').c_str(), L"", 0, 0, 100, 30);
  ASSERT_GT(full, 0);
  // 65534 bars separate 65535 empty items, the most a list takes; one more bar below would make
  // 65536, and creation fails.
  EXPECT_EQ(call<int>("_UI_AutoCompleteGetItemCount", h, full), 65535);
  EXPECT_EQ(call<int>("_UI_AutoCompleteInsertItem", h, full, -1, L"x"), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  // Failure is -1 here because 0 is a valid index, whereas inserting answers 1 or 0.
  EXPECT_EQ(call<int>("_UI_AutoCompleteAddItem", h, full, L"x"), -1);
  EXPECT_EQ(last_error(), kLimit);
  EXPECT_EQ(call<int>("_UI_AutoComplete", h, 0, std::wstring(65535, L'|').c_str(), L"", 0, 0, 100, 30), 0);
  EXPECT_EQ(last_error(), kLimit);

  ASSERT_EQ(call<int>("_UI_SetEnabled", h, id, 0), 1);
  EXPECT_EQ(call<int>("_UI_AutoCompleteOpen", h, id), 0);
  EXPECT_EQ(last_error(), kInvalidState);
}

TEST(AutoComplete, DisablingTheHighlightMovesIt) {
  EditorWindow w;
  const HWND h = w.handle();
  const int id = auto_complete(w, L"ab|abc|abcd");
  w.focus(id);
  ASSERT_EQ(call<int>("_UI_AutoCompleteOpen", h, id), 1);  // highlight on "ab"
  // Disabling the highlighted item hands the highlight to the next enabled one, so Enter picks
  // "abc" and does not leave the text empty.
  ASSERT_EQ(call<int>("_UI_AutoCompleteSetItemEnabled", h, id, 0, 0), 1);
  w.key(VK_RETURN);
  EXPECT_EQ(w.text(id), L"abc");
}

}  // namespace
}  // namespace edit_test
