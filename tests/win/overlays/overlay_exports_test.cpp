// The rules of the overlay families through KIV.dll, as a script calls them:
// which arguments each export refuses with which code, what the getters give
// back, and the limits (eight dialog buttons, eight notification cards).
// Rows run in order and may build on the rows before them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/export_rows.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// A text read back through a copy-out export whose arguments end in (buffer, capacity).
std::wstring text_of(const char* name, std::vector<Arg> args) {
  // The array starts as "?", so an export that writes nothing yields "?" and cannot pass for one
  // that wrote an empty text.
  wchar_t buffer[256] = {L'?'};
  // args is the function's own copy, so appending the buffer and its capacity leaves the caller's
  // list alone.
  args.push_back(arg_ptr(buffer));
  // The capacity includes the terminator: at most 255 characters come back, and a longer text is
  // cut. The menu label check relies on this.
  args.push_back(arg_int(256));
  call(name, args);
  return buffer;
}

// A plain window without title bar, so that its client area starts at the top.
constexpr int kPlain = 0x0080 | 0x0010 | 0x1000;

TEST(DialogExports, CreationRulesAndTheBuiltInPair) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  // One character more than 32,768, so the rows that use it test the length rule alone.
  const std::wstring long_text(32769, L'a');
  // The first item is short and valid, so the refusal must come from checking the second item, not
  // just the start of the list.
  const std::wstring long_item = L"a|" + std::wstring(32769, L'b');
  // Each row gives a label, the export, its arguments, the expected result and the expected last
  // error. Missing or empty texts give 4, too many or too long ones 9. One "|" at the end of a
  // list is dropped, so a lone "|" still leaves one empty button and is refused like the gap in
  // "a||c".
  expect_rows({
      {"NULL title", "_UI_Dialog", {w, arg_ptr(nullptr), arg_ptr(L"b"), arg_ptr(L"OK")}, 0, 4},
      {"NULL body", "_UI_Dialog", {w, arg_ptr(L"t"), arg_ptr(nullptr), arg_ptr(L"OK")}, 0, 4},
      {"title of 32,769 characters", "_UI_Dialog", {w, arg_ptr(long_text.c_str()), arg_ptr(L"b"), arg_ptr(L"OK")}, 0, 9},
      {"nine buttons", "_UI_Dialog", {w, arg_ptr(L"t"), arg_ptr(L"b"), arg_ptr(L"1|2|3|4|5|6|7|8|9")}, 0, 9},
      {"an empty middle button", "_UI_Dialog", {w, arg_ptr(L"t"), arg_ptr(L"b"), arg_ptr(L"a||c")}, 0, 4},
      {"a lone separator", "_UI_Dialog", {w, arg_ptr(L"t"), arg_ptr(L"b"), arg_ptr(L"|")}, 0, 4},
      {"a button of 32,769 characters", "_UI_Dialog", {w, arg_ptr(L"t"), arg_ptr(L"b"), arg_ptr(long_item.c_str())}, 0, 9},
  });
  EXPECT_EQ(call_int("_UI_NotifyGetCount", {w}), 0) << "the window is still usable";

  // NULL and empty lists give the window's Cancel and OK, OK the default,
  // Cancel the answer to Escape.
  for (const wchar_t* list : {static_cast<const wchar_t*>(nullptr), L""}) {
    // The second pass creates its dialog while the first is still open. That works because a new
    // dialog replaces the window's current one.
    const int id = call_int("_UI_Dialog", {w, arg_ptr(L"Title"), arg_ptr(L"Body"), arg_ptr(list)});
    ASSERT_GT(id, 0);
    const Arg d = arg_int(id);
    EXPECT_EQ(call_int("_UI_DialogGetButtonCount", {w, d}), 2);
    EXPECT_EQ(text_of("_UI_DialogGetButtonText", {w, d, arg_int(0)}), L"Cancel");
    EXPECT_EQ(text_of("_UI_DialogGetButtonText", {w, d, arg_int(1)}), L"OK");
    // Indexes count from 0 in list order, so 1 is OK, the last of the two.
    EXPECT_EQ(call_int("_UI_DialogGetDefaultButton", {w, d}), 1);
    EXPECT_EQ(call_int("_UI_DialogGetCancelButton", {w, d}), 0);
    EXPECT_EQ(call_int("_UI_DialogGetOpen", {w, d}), 1);
  }

  // A list that ends in "|" gives one button per text before it; a list of
  // its own has no cancel button.
  const int own = call_int("_UI_Dialog", {w, arg_ptr(L"T"), arg_ptr(L"B"), arg_ptr(L"Yes|No|")});
  ASSERT_GT(own, 0);
  EXPECT_EQ(call_int("_UI_DialogGetButtonCount", {w, arg_int(own)}), 2);
  // Here -1 is an answer, not a failure. Other getters return -1 for a wrong element too, so only
  // the last error of 0 on the next line tells the two apart.
  EXPECT_EQ(call_int("_UI_DialogGetCancelButton", {w, arg_int(own)}), -1);
  EXPECT_EQ(last_error(), 0);
  EXPECT_EQ(text_of("_UI_DialogGetTitle", {w, arg_int(own)}), L"T");
  EXPECT_EQ(text_of("_UI_DialogGetBody", {w, arg_int(own)}), L"B");
}

TEST(DialogExports, ButtonsTextsAndTheirRules) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  // The panel is a living element of the wrong kind. Passing its id must give 5, while an id that
  // no longer exists or was never given out gives 2.
  const int panel = call_int("_UI_Panel", {w, arg_int(0), arg_int(0), arg_int(0), arg_int(10), arg_int(10)});
  const int id = call_int("_UI_Dialog", {w, arg_ptr(L"T"), arg_ptr(L"B"), arg_ptr(L"A|B|C")});
  // Ids grow with each element, so this also catches a failed creation, which returns 0.
  ASSERT_GT(id, panel);
  const Arg d = arg_int(id);
  const std::wstring long_text(32769, L'x');
  const std::wstring eight = L"1|2|3|4|5|6|7|8";
  // The rows change one dialog step by step. "A|B|C" starts with default 2. Disabling button 2
  // leaves it the default, yet choosing it again is refused with 8. The default then moves to 1
  // and the cancel button to 0. Setting eight new buttons drops both choices: the default becomes
  // 7, the last index, and cancel becomes -1. Index errors give 7, and -1 is valid only for the
  // cancel button.
  expect_rows({
      {"a panel is no dialog", "_UI_DialogGetButtonCount", {w, arg_int(panel)}, -1, 5},
      {"focus and default start on the last button", "_UI_DialogGetDefaultButton", {w, d}, 2, 0},
      {"button text at index 3", "_UI_DialogSetButtonText", {w, d, arg_int(3), arg_ptr(L"x")}, 0, 7},
      {"empty button text", "_UI_DialogSetButtonText", {w, d, arg_int(0), arg_ptr(L"")}, 0, 4},
      {"NULL button text", "_UI_DialogSetButtonText", {w, d, arg_int(0), arg_ptr(nullptr)}, 0, 4},
      {"button text of 32,769", "_UI_DialogSetButtonText", {w, d, arg_int(0), arg_ptr(long_text.c_str())}, 0, 9},
      {"button text", "_UI_DialogSetButtonText", {w, d, arg_int(0), arg_ptr(L"Alpha")}, 1, 0},
      {"enabled flag at -1", "_UI_DialogSetButtonEnabled", {w, d, arg_int(-1), arg_int(0)}, 0, 7},
      {"disable the focused last button", "_UI_DialogSetButtonEnabled", {w, d, arg_int(2), arg_int(0)}, 1, 0},
      {"read back", "_UI_DialogGetButtonEnabled", {w, d, arg_int(2)}, 0, 0},
      {"any non-zero enables", "_UI_DialogGetButtonEnabled", {w, d, arg_int(1)}, 1, 0},
      {"the default stays on a disabled button", "_UI_DialogGetDefaultButton", {w, d}, 2, 0},
      {"a disabled default", "_UI_DialogSetDefaultButton", {w, d, arg_int(2)}, 0, 8},
      {"default out of range", "_UI_DialogSetDefaultButton", {w, d, arg_int(3)}, 0, 7},
      {"default 1", "_UI_DialogSetDefaultButton", {w, d, arg_int(1)}, 1, 0},
      {"cancel -1 means none", "_UI_DialogSetCancelButton", {w, d, arg_int(-1)}, 1, 0},
      {"cancel -2", "_UI_DialogSetCancelButton", {w, d, arg_int(-2)}, 0, 7},
      {"a disabled cancel", "_UI_DialogSetCancelButton", {w, d, arg_int(2)}, 0, 8},
      {"cancel 0", "_UI_DialogSetCancelButton", {w, d, arg_int(0)}, 1, 0},
      {"cancel read back", "_UI_DialogGetCancelButton", {w, d}, 0, 0},
      {"nine buttons", "_UI_DialogSetButtons", {w, d, arg_ptr(L"1|2|3|4|5|6|7|8|9")}, 0, 9},
      {"eight buttons", "_UI_DialogSetButtons", {w, d, arg_ptr(eight.c_str())}, 1, 0},
      {"count", "_UI_DialogGetButtonCount", {w, d}, 8, 0},
      {"new buttons have no cancel", "_UI_DialogGetCancelButton", {w, d}, -1, 0},
      {"and the default on the last", "_UI_DialogGetDefaultButton", {w, d}, 7, 0},
      {"NULL body", "_UI_DialogSetBody", {w, d, arg_ptr(nullptr)}, 0, 4},
      {"body", "_UI_DialogSetBody", {w, d, arg_ptr(L"new body")}, 1, 0},
      {"title of 32,769", "_UI_DialogSetTitle", {w, d, arg_ptr(long_text.c_str())}, 0, 9},
  });
  // A bad index writes an empty text into a usable buffer.
  wchar_t buffer[8] = L"junk";
  // The first 8 is the index, one past the last of the eight buttons; the second is the buffer's
  // capacity.
  EXPECT_EQ(call_int("_UI_DialogGetButtonText", {w, d, arg_int(8), arg_ptr(buffer), arg_int(8)}), 0);
  EXPECT_EQ(last_error(), 7);
  // The buffer held "junk" before, so an empty text proves that the failing call wrote the
  // terminator itself.
  EXPECT_STREQ(buffer, L"");
  // The body set in the rows is still there after the refused title that followed it.
  EXPECT_EQ(text_of("_UI_DialogGetBody", {w, d}), L"new body");
}

TEST(DialogExports, ASecondDialogAndClosingRemoveTheFirst) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  // An empty body is accepted; only NULL is refused.
  const int first = call_int("_UI_Dialog", {w, arg_ptr(L"1"), arg_ptr(L""), arg_ptr(L"OK")});
  const int second = call_int("_UI_Dialog", {w, arg_ptr(L"2"), arg_ptr(L""), arg_ptr(L"OK")});
  ASSERT_GT(second, first);
  // A dialog that was replaced or closed loses its id, so asking whether it is open gives 0 with
  // error 2, not a plain "closed". Notification cards differ: a closed card gives 0 without an
  // error.
  expect_rows({
      {"the first is gone", "_UI_DialogGetOpen", {w, arg_int(first)}, 0, 2},
      {"the second is open", "_UI_DialogGetOpen", {w, arg_int(second)}, 1, 0},
      {"close it", "_UI_DialogClose", {w, arg_int(second)}, 1, 0},
      {"and its id is gone", "_UI_DialogGetOpen", {w, arg_int(second)}, 0, 2},
      {"closing twice", "_UI_DialogClose", {w, arg_int(second)}, 0, 2},
  });
}

TEST(PopoverExports, CreationTextsAndOpening) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  const int panel = call_int("_UI_Panel", {w, arg_int(0), arg_int(0), arg_int(0), arg_int(10), arg_int(10)});
  // The last two numbers are a width of 0 and a height of -5, which ask for the default size; the
  // two before them are the position.
  const int id = call_int("_UI_Popover", {w, arg_int(0), arg_ptr(L"More"), arg_ptr(L"Line 1\nLine 2"), arg_int(10),
                                          arg_int(10), arg_int(0), arg_int(-5)});
  ASSERT_GT(id, panel);
  const Arg p = arg_int(id);
  const std::wstring long_text(32769, L'x');
  int x = 0, y = 0, width = 0, height = 0;
  // The four values come back through pointers. They start at 0, so a call that writes nothing
  // fails the comparisons below.
  call("_UI_GetBounds", {w, p, arg_ptr(&x), arg_ptr(&y), arg_ptr(&width), arg_ptr(&height)});
  EXPECT_EQ(width, 120) << "a width of 0 or less becomes 120";
  EXPECT_EQ(height, 36) << "a height of 0 or less becomes 36";
  // Error 2 stands for a parent id that does not exist, 5 for one that exists but cannot hold
  // elements. Closing is repeatable and returns 1 both times. Disabling blocks opening with 8 but
  // not editing: the label and content rows after it still succeed.
  expect_rows({
      {"NULL label", "_UI_Popover", {w, arg_int(0), arg_ptr(nullptr), arg_ptr(L""), arg_int(0), arg_int(0), arg_int(1), arg_int(1)}, 0, 4},
      {"content of 32,769", "_UI_Popover", {w, arg_int(0), arg_ptr(L""), arg_ptr(long_text.c_str()), arg_int(0), arg_int(0), arg_int(1), arg_int(1)}, 0, 9},
      {"parent never given out", "_UI_Popover", {w, arg_int(999), arg_ptr(L""), arg_ptr(L""), arg_int(0), arg_int(0), arg_int(1), arg_int(1)}, 0, 2},
      {"a popover is no container", "_UI_Popover", {w, p, arg_ptr(L""), arg_ptr(L""), arg_int(0), arg_int(0), arg_int(1), arg_int(1)}, 0, 5},
      {"closed at first", "_UI_PopoverGetOpen", {w, p}, 0, 0},
      {"open", "_UI_PopoverOpen", {w, p}, 1, 0},
      {"is open", "_UI_PopoverGetOpen", {w, p}, 1, 0},
      {"close", "_UI_PopoverClose", {w, p}, 1, 0},
      {"is closed", "_UI_PopoverGetOpen", {w, p}, 0, 0},
      {"closing a closed popover", "_UI_PopoverClose", {w, p}, 1, 0},
      {"disable it", "_UI_SetEnabled", {w, p, arg_int(0)}, 1, 0},
      {"a disabled popover does not open", "_UI_PopoverOpen", {w, p}, 0, 8},
      {"label", "_UI_PopoverSetLabel", {w, p, arg_ptr(L"Less")}, 1, 0},
      {"content", "_UI_PopoverSetContent", {w, p, arg_ptr(L"new")}, 1, 0},
      {"content of a panel", "_UI_PopoverSetContent", {w, arg_int(panel), arg_ptr(L"new")}, 0, 5},
  });
  // Both texts were changed while the popover was disabled. The content also shows that the
  // refused call on the panel had no effect here.
  EXPECT_EQ(text_of("_UI_PopoverGetLabel", {w, p}), L"Less");
  EXPECT_EQ(text_of("_UI_PopoverGetContent", {w, p}), L"new");
}

// Sides run from 0 to 3 and sizes from 1 to 32,768. The rows try the values just outside these
// ranges, and the later calls use both ends of the size range.
TEST(DrawerExports, CreationSettingsAndOpening) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  const std::wstring long_text(32769, L'x');
  expect_rows({
      {"side 4", "_UI_Drawer", {w, arg_ptr(L"D"), arg_int(4), arg_int(100)}, 0, 7},
      {"side -1", "_UI_Drawer", {w, arg_ptr(L"D"), arg_int(-1), arg_int(100)}, 0, 7},
      {"size 0", "_UI_Drawer", {w, arg_ptr(L"D"), arg_int(0), arg_int(0)}, 0, 7},
      {"size 32,769", "_UI_Drawer", {w, arg_ptr(L"D"), arg_int(0), arg_int(32769)}, 0, 7},
      {"NULL title", "_UI_Drawer", {w, arg_ptr(nullptr), arg_int(0), arg_int(100)}, 0, 4},
      {"title of 32,769", "_UI_Drawer", {w, arg_ptr(long_text.c_str()), arg_int(0), arg_int(100)}, 0, 9},
  });
  // The largest size is far beyond the 480 by 360 window. The getter must still return 32,768, so
  // the stored value is not cut to the window.
  const int id = call_int("_UI_Drawer", {w, arg_ptr(L"Settings"), arg_int(1), arg_int(32768)});
  ASSERT_GT(id, 0);
  const Arg d = arg_int(id);
  // The drawer's id is passed as the parent. The same call form with a popover or a menu as parent
  // is refused with 5.
  const int child = call_int("_UI_Panel", {w, d, arg_int(0), arg_int(0), arg_int(50), arg_int(30)});
  EXPECT_GT(child, id) << "a drawer holds the script's elements";
  // The side goes from 1 to 3 and the size from 32,768 to 1; out-of-range values give 7. The open
  // state is read in the row right after each open or close and must already show the new state.
  // The panel inside the drawer serves as the element of the wrong kind.
  expect_rows({
      {"side read back", "_UI_DrawerGetSide", {w, d}, 1, 0},
      {"size read back", "_UI_DrawerGetSize", {w, d}, 32768, 0},
      {"side 3", "_UI_DrawerSetSide", {w, d, arg_int(3)}, 1, 0},
      {"side 5", "_UI_DrawerSetSide", {w, d, arg_int(5)}, 0, 7},
      {"size 1", "_UI_DrawerSetSize", {w, d, arg_int(1)}, 1, 0},
      {"size -3", "_UI_DrawerSetSize", {w, d, arg_int(-3)}, 0, 7},
      {"closed at first", "_UI_DrawerGetOpen", {w, d}, 0, 0},
      {"closing a closed drawer changes nothing", "_UI_DrawerClose", {w, d}, 1, 0},
      {"open", "_UI_DrawerOpen", {w, d}, 1, 0},
      {"opening counts as open", "_UI_DrawerGetOpen", {w, d}, 1, 0},
      {"close", "_UI_DrawerClose", {w, d}, 1, 0},
      {"closing counts as closed", "_UI_DrawerGetOpen", {w, d}, 0, 0},
      {"a panel is no drawer", "_UI_DrawerOpen", {w, arg_int(child)}, 0, 5},
      {"title", "_UI_DrawerSetTitle", {w, d, arg_ptr(L"Options")}, 1, 0},
  });
  EXPECT_EQ(text_of("_UI_DrawerGetTitle", {w, d}), L"Options");
}

// Cards are not elements: they have their own ids, which start at 1 in this window and are not
// reused. An unknown card therefore gives 7 where an unknown element gives 2.
TEST(NotifyExports, IdsLimitsAndCodes) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  const std::wstring long_text(32769, L'x');
  // Builds the arguments of one card. A null text is passed on as NULL, which is accepted as long
  // as the other text is not empty.
  const auto notify = [&](const wchar_t* title, const wchar_t* body, int variant, int duration) {
    return std::vector<Arg>{w, arg_ptr(title), arg_ptr(body), arg_int(variant), arg_int(duration)};
  };
  // Card ids are passed as 64-bit numbers, unlike element ids, so every call that takes a card id
  // must use arg_int64.
  const auto with_id = [&](long long id) { return std::vector<Arg>{w, arg_int64(id)}; };
  // The checks run in a fixed order: empty texts (4), then ranges (7), then length (9). A title
  // that is too long gives 7 with variant 9 but 9 with variant 0. Updating card 1 after it was
  // closed gives 4 with empty texts and 7 with good ones, so the texts are checked before the card
  // is looked up. Ids 1 and 2 are given out, 1 is closed, and the next card is 3, which leaves two
  // cards, 2 and 3.
  expect_rows({
      {"both texts NULL", "_UI_Notify", notify(nullptr, nullptr, 0, 100), 0, 4},
      {"both texts empty", "_UI_Notify", notify(L"", L"", 0, 100), 0, 4},
      {"variant 4", "_UI_Notify", notify(L"t", L"", 4, 100), 0, 7},
      {"duration 0", "_UI_Notify", notify(L"t", L"", 0, 0), 0, 7},
      {"duration 60,001", "_UI_Notify", notify(L"t", L"", 0, 60001), 0, 7},
      {"the range is checked before the length", "_UI_Notify", notify(long_text.c_str(), L"", 9, 100), 0, 7},
      {"title of 32,769", "_UI_Notify", notify(long_text.c_str(), L"", 0, 100), 0, 9},
      {"the first card is 1", "_UI_Notify", notify(L"Saved", nullptr, 1, 60000), 1, 0},
      {"a NULL title counts as empty", "_UI_Notify", notify(nullptr, L"body", 3, 60000), 2, 0},
      {"count", "_UI_NotifyGetCount", {w}, 2, 0},
      {"variant", "_UI_NotifyGetVariant", with_id(2), 3, 0},
      {"duration", "_UI_NotifyGetDuration", with_id(1), 60000, 0},
      {"variant of a card not shown", "_UI_NotifyGetVariant", with_id(9), -1, 7},
      {"open", "_UI_NotifyGetOpen", with_id(1), 1, 0},
      {"id 0", "_UI_NotifyGetOpen", with_id(0), 0, 7},
      {"id never shown", "_UI_NotifyGetOpen", with_id(77), 0, 0},
      {"close 1", "_UI_NotifyClose", with_id(1), 1, 0},
      {"a closed id is not open, without an error", "_UI_NotifyGetOpen", with_id(1), 0, 0},
      {"close it again", "_UI_NotifyClose", with_id(1), 0, 7},
      {"close id -1", "_UI_NotifyClose", with_id(-1), 0, 7},
      {"ids are not given again", "_UI_Notify", notify(L"t", L"", 0, 60000), 3, 0},
      {"update of a card not shown", "_UI_NotifyUpdate", {w, arg_int64(1), arg_ptr(L"t"), arg_ptr(L""), arg_int(0), arg_int(100)}, 0, 7},
      {"update checks the texts first", "_UI_NotifyUpdate", {w, arg_int64(1), arg_ptr(L""), arg_ptr(L""), arg_int(0), arg_int(100)}, 0, 4},
      {"update", "_UI_NotifyUpdate", {w, arg_int64(2), arg_ptr(L"New"), arg_ptr(L"text"), arg_int(2), arg_int(5000)}, 1, 0},
      {"updated variant", "_UI_NotifyGetVariant", with_id(2), 2, 0},
      {"updated duration", "_UI_NotifyGetDuration", with_id(2), 5000, 0},
      {"nothing added by the updates", "_UI_NotifyGetCount", {w}, 2, 0},
  });
  // Card 2 was created with a NULL title and the body "body"; the update replaced both texts and
  // kept its id.
  EXPECT_EQ(text_of("_UI_NotifyGetTitle", {w, arg_int64(2)}), L"New");
  EXPECT_EQ(text_of("_UI_NotifyGetBody", {w, arg_int64(2)}), L"text");
  wchar_t buffer[8] = L"junk";
  // No card has id 40, and as with the dialog getter the buffer must come back empty.
  EXPECT_EQ(call_int("_UI_NotifyGetTitle", {w, arg_int64(40), arg_ptr(buffer), arg_int(8)}), 0);
  EXPECT_EQ(last_error(), 7);
  EXPECT_STREQ(buffer, L"");

  // Eight cards at most: a ninth removes the oldest.
  for (int i = 0; i < 7; ++i) call("_UI_Notify", notify(L"more", L"", 0, 60000));
  // Cards 2 and 3 were left. Seven more take ids 4 to 10, which makes nine, so card 2 is removed
  // and 3 to 10 remain. The updated card counts as the oldest by its id, not by its last change.
  EXPECT_EQ(call_int("_UI_NotifyGetCount", {w}), 8);
  EXPECT_EQ(call_int("_UI_NotifyGetOpen", {w, arg_int64(2)}), 0) << "the oldest went";
  EXPECT_EQ(call_int("_UI_NotifyGetOpen", {w, arg_int64(3)}), 1);
  // The id after 10 is 11. This card is again one too many, so card 3 goes next.
  EXPECT_EQ(call("_UI_Notify", notify(L"ninth", L"", 0, 60000)), 11.0);
  EXPECT_EQ(call_int("_UI_NotifyGetOpen", {w, arg_int64(3)}), 0);
  // The result is the number of cards closed, so a second call on the empty window gives 0.
  EXPECT_EQ(call_int("_UI_NotifyCloseAll", {w}), 8);
  EXPECT_EQ(call_int("_UI_NotifyGetCount", {w}), 0);
  EXPECT_EQ(call_int("_UI_NotifyCloseAll", {w}), 0);
}

TEST(MenuExports, CreationOpeningAndItems) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  const std::wstring long_text(32769, L'x');
  // Only the parent, the label and the items vary; position and size stay valid, so a refusal
  // comes from one of these three.
  const auto menu_args = [&](int parent, const wchar_t* label, const wchar_t* items) {
    return std::vector<Arg>{w, arg_int(parent), arg_ptr(label), arg_ptr(items), arg_int(10), arg_int(10), arg_int(90), arg_int(30)};
  };
  // The list has four items. The third carries a glyph and a tab before its text, and both belong
  // to the item: the find row passes the whole string to get index 2.
  const int id = call_int("_UI_Menu", menu_args(0, L"File", L"New|Open|\xE74E\tSave|Quit"));
  ASSERT_GT(id, 0);
  const Arg m = arg_int(id);
  const int empty = call_int("_UI_Menu", menu_args(0, L"Empty", L""));
  ASSERT_GT(empty, id) << "an empty list is allowed";
  // The four items make index 4 the result of adding "Exit". Inserting at 5, the count, appends
  // "Last" and makes six, so 7 is out of range. Removing 5 leaves five: a search from 5 finds
  // nothing without an error, while one from 6 gives 7. Adding an item closes the open list, so
  // the script must open it again. The last row passes 0, the root, as the element that is no
  // menu.
  expect_rows({
      {"NULL label", "_UI_Menu", menu_args(0, nullptr, L"a"), 0, 4},
      {"label of 32,769", "_UI_Menu", menu_args(0, long_text.c_str(), L"a"), 0, 9},
      {"NULL items", "_UI_Menu", menu_args(0, L"x", nullptr), 0, 4},
      {"an item of 32,769", "_UI_Menu", menu_args(0, L"x", long_text.c_str()), 0, 9},
      {"a menu holds no elements", "_UI_Menu", menu_args(id, L"x", L"a"), 0, 5},
      {"count", "_UI_MenuGetItemCount", {w, m}, 4, 0},
      {"an empty menu does not open", "_UI_MenuOpen", {w, arg_int(empty)}, 0, 8},
      {"open", "_UI_MenuOpen", {w, m}, 1, 0},
      {"is open", "_UI_MenuGetOpen", {w, m}, 1, 0},
      {"an edit closes the list", "_UI_MenuAddItem", {w, m, arg_ptr(L"Exit")}, 4, 0},
      {"closed by the edit", "_UI_MenuGetOpen", {w, m}, 0, 0},
      {"insert at the end", "_UI_MenuInsertItem", {w, m, arg_int(5), arg_ptr(L"Last")}, 1, 0},
      {"insert past the end", "_UI_MenuInsertItem", {w, m, arg_int(7), arg_ptr(L"x")}, 0, 7},
      {"remove", "_UI_MenuRemoveItem", {w, m, arg_int(5)}, 1, 0},
      {"remove -1", "_UI_MenuRemoveItem", {w, m, arg_int(-1)}, 0, 7},
      {"find ignoring case", "_UI_MenuFindItem", {w, m, arg_ptr(L"OPEN"), arg_int(0), arg_int(0)}, 1, 0},
      {"find matching case", "_UI_MenuFindItem", {w, m, arg_ptr(L"OPEN"), arg_int(0), arg_int(1)}, -1, 0},
      {"find with its glyph", "_UI_MenuFindItem", {w, m, arg_ptr(L"\xE74E\tSave"), arg_int(0), arg_int(1)}, 2, 0},
      {"find from the count", "_UI_MenuFindItem", {w, m, arg_ptr(L"New"), arg_int(5), arg_int(0)}, -1, 0},
      {"find past the count", "_UI_MenuFindItem", {w, m, arg_ptr(L"New"), arg_int(6), arg_int(0)}, -1, 7},
      {"disable 0", "_UI_MenuSetItemEnabled", {w, m, arg_int(0), arg_int(0)}, 1, 0},
      {"disabled", "_UI_MenuGetItemEnabled", {w, m, arg_int(0)}, 0, 0},
      {"enable 9", "_UI_MenuSetItemEnabled", {w, m, arg_int(9), arg_int(1)}, 0, 7},
      {"set text", "_UI_MenuSetItemText", {w, m, arg_int(3), arg_ptr(L"Quit\x2026")}, 1, 0},
      {"label", "_UI_MenuSetLabel", {w, m, arg_ptr(long_text.c_str())}, 1, 0},
      {"disable the element", "_UI_SetEnabled", {w, m, arg_int(0)}, 1, 0},
      {"a disabled menu does not open", "_UI_MenuOpen", {w, m}, 0, 8},
      {"closing a closed menu", "_UI_MenuClose", {w, m}, 1, 0},
      {"clear", "_UI_MenuClear", {w, m}, 1, 0},
      {"nothing left", "_UI_MenuGetItemCount", {w, m}, 0, 0},
      {"a panel is no menu", "_UI_MenuGetItemCount", {w, arg_int(0)}, -1, 5},
  });
  // The stored label is 32,769 characters long; 255 is what fits in the buffer of text_of beside
  // the terminator.
  EXPECT_EQ(text_of("_UI_MenuGetLabel", {w, m}).size(), 255u) << "a label has no length limit";
  wchar_t buffer[8] = L"junk";
  // The menu was cleared in the rows above, so even index 0 is out of range.
  EXPECT_EQ(call_int("_UI_MenuGetItemText", {w, m, arg_int(0), arg_ptr(buffer), arg_int(8)}), 0);
  EXPECT_EQ(last_error(), 7);
  EXPECT_STREQ(buffer, L"");
}

TEST(ContextMenuExports, AttachingShowingAndItems) {
  ScopedWindow window(kPlain, -1, -1, 480, 360);
  const Arg w = arg_ptr(window.get());
  const int owner = call_int("_UI_Panel", {w, arg_int(0), arg_int(0), arg_int(0), arg_int(200), arg_int(100)});
  const int first = call_int("_UI_ContextMenu", {w, arg_int(owner), arg_ptr(L"Cut|Copy|Paste")});
  ASSERT_GT(first, owner);
  // An owner has one context menu. Attaching a second replaces the first, whose id then answers
  // with error 2 in the first row below.
  const int id = call_int("_UI_ContextMenu", {w, arg_int(owner), arg_ptr(L"Cut|Copy|Paste")});
  ASSERT_GT(id, first);
  const Arg c = arg_int(id);
  std::wstring too_many;
  // This gives 65,536 items of one letter, joined by 65,535 separators. Each item is short, so
  // only the number of items can be the reason for the refusal.
  for (int i = 0; i < 65536; ++i) too_many += i == 0 ? L"a" : L"|a";
  // A refused list must not cost the owner its menu: the rows below go on using id on the same
  // panel.
  EXPECT_EQ(call_int("_UI_ContextMenu", {w, arg_int(owner), arg_ptr(too_many.c_str())}), 0);
  EXPECT_EQ(last_error(), 9) << "65,536 items";
  // The root's menu exists beside the panel's, since the limit of one menu counts per owner.
  const int empty = call_int("_UI_ContextMenu", {w, arg_int(0), arg_ptr(L"")});
  ASSERT_GT(empty, id) << "the root can own a menu, and an empty list is allowed";
  // Coordinates may lie outside the window, as -5 shows; only values beyond 1,000,000 either way
  // give 7. The items go from Cut, Copy, Paste to Undo, Cut, Copy, Paste and an empty one: "Select
  // all" is added at 3, emptied, then pushed to 4 by the insert at 0. So "copy" is found at 2,
  // Paste is disabled at 3, and 5 is the count. After removing 4, that index no longer exists.
  expect_rows({
      {"the owner's first menu is gone", "_UI_ContextMenuGetItemCount", {w, arg_int(first)}, -1, 2},
      {"NULL items", "_UI_ContextMenu", {w, arg_int(owner), arg_ptr(nullptr)}, 0, 4},
      {"owner never given out", "_UI_ContextMenu", {w, arg_int(999), arg_ptr(L"a")}, 0, 2},
      {"an empty menu is not shown", "_UI_ContextMenuShowAt", {w, arg_int(empty), arg_int(0), arg_int(0)}, 0, 8},
      {"x past 1,000,000", "_UI_ContextMenuShowAt", {w, c, arg_int(1000001), arg_int(0)}, 0, 7},
      {"y below -1,000,000", "_UI_ContextMenuShowAt", {w, c, arg_int(0), arg_int(-1000001)}, 0, 7},
      {"closed at first", "_UI_ContextMenuGetOpen", {w, c}, 0, 0},
      {"show", "_UI_ContextMenuShowAt", {w, c, arg_int(100), arg_int(50)}, 1, 0},
      {"shown", "_UI_ContextMenuGetOpen", {w, c}, 1, 0},
      {"close", "_UI_ContextMenuClose", {w, c}, 1, 0},
      {"closed", "_UI_ContextMenuGetOpen", {w, c}, 0, 0},
      {"show again", "_UI_ContextMenuShowAt", {w, c, arg_int(-5), arg_int(-5)}, 1, 0},
      {"an edit closes it", "_UI_ContextMenuAddItem", {w, c, arg_ptr(L"Select all")}, 3, 0},
      {"closed by the edit", "_UI_ContextMenuGetOpen", {w, c}, 0, 0},
      {"an empty item text is allowed", "_UI_ContextMenuSetItemText", {w, c, arg_int(3), arg_ptr(L"")}, 1, 0},
      {"item text at 4", "_UI_ContextMenuSetItemText", {w, c, arg_int(4), arg_ptr(L"x")}, 0, 7},
      {"insert at -1", "_UI_ContextMenuInsertItem", {w, c, arg_int(-1), arg_ptr(L"x")}, 0, 7},
      {"insert first", "_UI_ContextMenuInsertItem", {w, c, arg_int(0), arg_ptr(L"Undo")}, 1, 0},
      {"find ignoring case", "_UI_ContextMenuFindItem", {w, c, arg_ptr(L"copy"), arg_int(0), arg_int(0)}, 2, 0},
      {"find matching case", "_UI_ContextMenuFindItem", {w, c, arg_ptr(L"copy"), arg_int(0), arg_int(1)}, -1, 0},
      {"find from the count", "_UI_ContextMenuFindItem", {w, c, arg_ptr(L"Cut"), arg_int(5), arg_int(0)}, -1, 0},
      {"find NULL", "_UI_ContextMenuFindItem", {w, c, arg_ptr(nullptr), arg_int(0), arg_int(0)}, -1, 4},
      {"disable Paste", "_UI_ContextMenuSetItemEnabled", {w, c, arg_int(3), arg_int(0)}, 1, 0},
      {"Paste disabled", "_UI_ContextMenuGetItemEnabled", {w, c, arg_int(3)}, 0, 0},
      {"the new first item is enabled", "_UI_ContextMenuGetItemEnabled", {w, c, arg_int(0)}, 1, 0},
      {"remove 4", "_UI_ContextMenuRemoveItem", {w, c, arg_int(4)}, 1, 0},
      {"remove 4 again", "_UI_ContextMenuRemoveItem", {w, c, arg_int(4)}, 0, 7},
      {"a panel is no context menu", "_UI_ContextMenuShowAt", {w, arg_int(owner), arg_int(0), arg_int(0)}, 0, 5},
      {"clear", "_UI_ContextMenuClear", {w, c}, 1, 0},
      {"cleared", "_UI_ContextMenuGetItemCount", {w, c}, 0, 0},
  });
  // Removing the owner takes its menu along.
  const int other = call_int("_UI_ContextMenu", {w, arg_int(owner), arg_ptr(L"a")});
  ASSERT_GT(other, 0);
  // Only the owner is destroyed. The menu's id must then be unknown, with -1 and error 2, just as
  // after a replacement.
  EXPECT_EQ(call_int("_UI_Destroy", {w, arg_int(owner)}), 1);
  EXPECT_EQ(call_int("_UI_ContextMenuGetItemCount", {w, arg_int(other)}), -1);
  EXPECT_EQ(last_error(), 2);
}

}  // namespace
