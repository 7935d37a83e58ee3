// The item operations of every list widget through KIV.dll, one table of
// cases run against every export prefix: how a creator splits its list text,
// the limits on items and texts, edits and their refusals, enabled flags,
// finding, and how the selection settles after each edit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/win/lists/list_support.h"

namespace {

using lists::kListKinds;
using lists::ListKind;
using lists::op;
using Items = std::vector<std::wstring>;

// Runs one table of list texts through the creator of each kind in turn. The limits on item count,
// item length and total length are each tested at the largest accepted value and one step beyond
// it, with the other two limits kept out of reach so that a refusal has a single cause.
TEST(ItemLists, EveryCreatorSplitsAndLimitsItsListTextAlike) {
  // With separators this text has 65,535 + 65,534 = 131,069 units, far below the limit on the
  // total, so the number of items alone decides.
  const std::wstring full = lists::repeated_list(65535, L"i");
  // 512 pieces of 32,767 units and 511 separators: 16,777,215 units.
  const std::wstring nearly_full = lists::repeated_list(512, std::wstring(32767, L'x'));
  struct Case {
    const char* what;
    const wchar_t* text;
    int code;                 // of the creator
    // -1 marks a refused text: the creator must then return id 0, and there is no element to count
    // or destroy.
    int count;                // items made
    // An empty vector skips the comparison, which suits the refused rows, the empty list and the
    // lists too large to spell out. The lone separator expects one empty string, so its vector is
    // not empty and is compared.
    Items items;              // checked when not empty
  };
  const std::wstring max_item(32768, L'm');
  // The short second item shows that one overlong piece refuses the whole text: no list is made
  // from the pieces that would fit.
  const std::wstring long_item = std::wstring(32769, L'm') + L"|a";
  // 16,777,215 + 1 = 16,777,216 units, exactly the limit. The added separator counts towards the
  // length but makes no item, so 512 items are expected.
  const std::wstring at_limit = nearly_full + L"|";
  // One unit over the limit. Its 513 pieces are all short enough and far fewer than 65,535, so the
  // total length is the sole reason for code 9.
  const std::wstring over_limit = nearly_full + L"|y";
  // Although a final separator adds no item, this text is expected to fail with code 9: its 65,535
  // separators delimit 65,536 pieces, the last of them empty.
  const std::wstring full_and_separator = full + L"|";
  // The rows hold bare pointers into the strings above, so those strings must outlive the table
  // and stay unmodified.
  const Case cases[] = {
      {"two items", L"a|b", 0, 2, {L"a", L"b"}},
      {"a final separator adds nothing", L"a|", 0, 1, {L"a"}},
      {"a lone separator is one empty item", L"|", 0, 1, {L""}},
      {"empty pieces between separators stay", L"a||b", 0, 3, {L"a", L"", L"b"}},
      {"a leading separator gives an empty first item", L"|a", 0, 2, {L"", L"a"}},
      {"an empty text gives none", L"", 0, 0, {}},
      {"a glyph, a TAB and a label are one item", L"\uE80F\tHome|b", 0, 2, {L"\uE80F\tHome", L"b"}},
      {"NULL", nullptr, 4, -1, {}},
      {"65,535 items", full.c_str(), 0, 65535, {}},
      {"65,535 items and a final separator", full_and_separator.c_str(), 9, -1, {}},
      {"an item of 32,768 units", max_item.c_str(), 0, 1, {max_item}},
      {"an item of 32,769 units", long_item.c_str(), 9, -1, {}},
      {"16,777,216 units", at_limit.c_str(), 0, 512, {}},
      {"16,777,217 units", over_limit.c_str(), 9, -1, {}},
  };
  lists::ScriptWindow window;
  ASSERT_NE(window.handle, nullptr);
  for (const ListKind& kind : kListKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << kind.prefix << ": " << c.what);
      const int id = kind.create(window.handle, c.text, 0);
      // Read before the next operation, because a call such as GetItemCount leaves a code of its
      // own.
      EXPECT_EQ(script::last_error(), c.code);
      if (c.count < 0) {
        EXPECT_EQ(id, 0);
        continue;
      }
      ASSERT_GT(id, 0);
      EXPECT_EQ(op(kind, "GetItemCount", window.handle, id), c.count);
      if (!c.items.empty()) {
        EXPECT_EQ(lists::items_of(kind, window.handle, id), c.items);
      }
      // The window is shared by all cases, so each list goes before the next is made; otherwise
      // the lists of 65,535 items would pile up in it.
      script::call<int>("_UI_Destroy", window.handle, id);
    }
  }
}

// One step of an edit: the call, its result, its code, and the items after it.
struct Step {
  const char* what;
  // Takes the kind as a parameter so that one row serves all prefixes; the call builds the export
  // from the kind and the operation's name.
  std::function<int(const ListKind&, HWND, int)> call;
  // In EditsAndTheirRefusals this is what the call returns. In TheSelectionSettlesAfterEveryEdit
  // it is the selected index once the step is done, and the call's own return value is checked
  // separately.
  int result;
  // The selection test reads 0 here as "do not check", whereas the edit test compares 0 like any
  // other code.
  int code;
  // Compared by the edit test alone; the selection test leaves it empty.
  Items after;
};

// The operation's name comes from the kind, not from a literal. The result is the index of the new
// item, so appending to three items gives 3, and a refusal gives -1.
int add(const ListKind& k, HWND w, int id, const wchar_t* text) { return op(k, k.add, w, id, text); }

// Each step gets a fresh list a, b, c, so rows can be added or reordered freely. Items are
// compared after refusals too, which proves that a refused edit changed nothing.
TEST(ItemLists, EditsAndTheirRefusals) {
  const std::wstring max_item(32768, L'm');
  const std::wstring too_long(32769, L'm');
  // Room for three characters and the terminator. The lambdas capture it by reference, so it has
  // to live as long as the table.
  wchar_t small[4];
  const Step steps[] = {
      {"append", [](auto& k, HWND w, int id) { return add(k, w, id, L"d"); }, 3, 0, {L"a", L"b", L"c", L"d"}},
      {"append an empty item", [](auto& k, HWND w, int id) { return add(k, w, id, L""); }, 3, 0, {L"a", L"b", L"c", L""}},
      {"append 32,768 units", [&](auto& k, HWND w, int id) { return add(k, w, id, max_item.c_str()); }, 3, 0,
       {L"a", L"b", L"c", max_item}},
      {"append 32,769 units", [&](auto& k, HWND w, int id) { return add(k, w, id, too_long.c_str()); }, -1, 9,
       {L"a", L"b", L"c"}},
      {"append NULL", [](auto& k, HWND w, int id) { return add(k, w, id, nullptr); }, -1, 4, {L"a", L"b", L"c"}},
      {"insert first", [](auto& k, HWND w, int id) { return op(k, "InsertItem", w, id, 0, L"x"); }, 1, 0,
       {L"x", L"a", L"b", L"c"}},
      {"insert at the count appends", [](auto& k, HWND w, int id) { return op(k, "InsertItem", w, id, 3, L"x"); }, 1, 0,
       {L"a", L"b", L"c", L"x"}},
      {"insert past the count", [](auto& k, HWND w, int id) { return op(k, "InsertItem", w, id, 4, L"x"); }, 0, 7,
       {L"a", L"b", L"c"}},
      {"insert at -1", [](auto& k, HWND w, int id) { return op(k, "InsertItem", w, id, -1, L"x"); }, 0, 7,
       {L"a", L"b", L"c"}},
      {"insert NULL", [](auto& k, HWND w, int id) { return op(k, "InsertItem", w, id, 1, nullptr); }, 0, 4,
       {L"a", L"b", L"c"}},
      {"set text", [](auto& k, HWND w, int id) { return op(k, "SetItemText", w, id, 1, L"B"); }, 1, 0,
       {L"a", L"B", L"c"}},
      {"set text past the end", [](auto& k, HWND w, int id) { return op(k, "SetItemText", w, id, 3, L"B"); }, 0, 7,
       {L"a", L"b", L"c"}},
      {"set text too long", [&](auto& k, HWND w, int id) { return op(k, "SetItemText", w, id, 0, too_long.c_str()); },
       0, 9, {L"a", L"b", L"c"}},
      {"remove", [](auto& k, HWND w, int id) { return op(k, "RemoveItem", w, id, 1); }, 1, 0, {L"a", L"c"}},
      {"remove past the end", [](auto& k, HWND w, int id) { return op(k, "RemoveItem", w, id, 3); }, 0, 7,
       {L"a", L"b", L"c"}},
      {"remove -1", [](auto& k, HWND w, int id) { return op(k, "RemoveItem", w, id, -1); }, 0, 7, {L"a", L"b", L"c"}},
      {"clear", [](auto& k, HWND w, int id) { return op(k, "Clear", w, id); }, 1, 0, {}},
      {"text of a bad index writes an empty string",
       [&](auto& k, HWND w, int id) {
         // A marker that the call must overwrite. If the buffer were left alone, the step would
         // return 99 instead of the expected 0.
         small[0] = L'z';
         const int length = op(k, "GetItemText", w, id, 5, small, 4);
         return small[0] == L'\0' ? length : 99;
       },
       0, 7, {L"a", L"b", L"c"}},
      {"text cut to the buffer",
       [&](auto& k, HWND w, int id) {
         op(k, "SetItemText", w, id, 0, L"abcdef");
         // The two sixes in this row differ in meaning: the result is the full length of "abcdef",
         // not the part that fits in four units, and the code reports the cut.
         return op(k, "GetItemText", w, id, 0, small, 4);
       },
       6, 6, {L"abcdef", L"b", L"c"}},
      {"count", [](auto& k, HWND w, int id) { return op(k, "GetItemCount", w, id); }, 3, 0, {L"a", L"b", L"c"}},
  };
  lists::ScriptWindow window;
  for (const ListKind& kind : kListKinds) {
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << kind.prefix << ": " << step.what);
      const int id = kind.create(window.handle, L"a|b|c", 0);
      ASSERT_GT(id, 0);
      EXPECT_EQ(step.call(kind, window.handle, id), step.result);
      // Checked before items_of, whose own calls would replace the code.
      EXPECT_EQ(script::last_error(), step.code);
      EXPECT_EQ(lists::items_of(kind, window.handle, id), step.after);
      script::call<int>("_UI_Destroy", window.handle, id);
    }
  }
}

TEST(ItemLists, FullListsAndTheTotalLength) {
  const std::wstring full = lists::repeated_list(65535, L"i");
  // 511 * 32,768 = 16,744,448 units in the items, which leaves room for exactly one more item of
  // the largest size. The 510 separators keep the creator's text below its limit as well.
  const std::wstring heavy_list = lists::repeated_list(511, std::wstring(32768, L'x'));
  lists::ScriptWindow window;
  for (const ListKind& kind : kListKinds) {
    SCOPED_TRACE(kind.prefix);
    const int crowded = kind.create(window.handle, full.c_str(), 0);
    ASSERT_GT(crowded, 0);
    EXPECT_EQ(add(kind, window.handle, crowded, L"x"), -1);
    EXPECT_EQ(script::last_error(), 9);
    EXPECT_EQ(op(kind, "InsertItem", window.handle, crowded, 0, L"x"), 0);
    EXPECT_EQ(script::last_error(), 9);
    // Both refusals apply here, a full list and an index beyond the count of 65,535, so the code
    // shows which check comes first.
    EXPECT_EQ(op(kind, "InsertItem", window.handle, crowded, 65536, L"x"), 0);
    EXPECT_EQ(script::last_error(), 7) << "the index is checked first";
    ASSERT_EQ(op(kind, "RemoveItem", window.handle, crowded, 0), 1);
    // The removal left 65,534 items, so the new one takes index 65534 and the list is full again.
    EXPECT_EQ(add(kind, window.handle, crowded, L"x"), 65534);
    script::call<int>("_UI_Destroy", window.handle, crowded);

    // All items together hold at most 16,777,216 units.
    const int heavy = kind.create(window.handle, heavy_list.c_str(), 0);
    ASSERT_GT(heavy, 0);
    // Brings the items to 512 * 32,768 = 16,777,216 units, exactly the limit. Separators cannot
    // count here as they do in a creator's text, or this append would be refused.
    EXPECT_EQ(add(kind, window.handle, heavy, std::wstring(32768, L'y').c_str()), 511);
    EXPECT_EQ(add(kind, window.handle, heavy, L"z"), -1);
    EXPECT_EQ(script::last_error(), 9);
    EXPECT_EQ(op(kind, "SetItemText", window.handle, heavy, 0, std::wstring(32768, L'w').c_str()), 1)
        << "a replaced item's units do not count";
    // One unit shorter than before, which frees just the unit that the following append of "z"
    // needs.
    EXPECT_EQ(op(kind, "SetItemText", window.handle, heavy, 0, std::wstring(32767, L'w').c_str()), 1);
    EXPECT_EQ(add(kind, window.handle, heavy, L"z"), 512);
    // With no buffer and size 0 the call still answers the item's length, so a caller can ask for
    // the size first.
    EXPECT_EQ(op(kind, "GetItemText", window.handle, heavy, 1, static_cast<wchar_t*>(nullptr), 0), 32768);
    script::call<int>("_UI_Destroy", window.handle, heavy);
  }
}

// Finding compares whole items, so "ab" does not match "abc". One list serves all rows because
// finding changes nothing.
TEST(ItemLists, FindItem) {
  struct Case {
    const wchar_t* text;
    // The search includes this index. The count itself, 3, is accepted and finds nothing with code
    // 0; 4 and -1 are refused with code 7.
    int start;
    int case_sensitive;
    // -1 stands both for "not found" and for a refusal; the code, 0 or not, tells them apart.
    int result;
    int code;
  };
  const Case cases[] = {
      {L"ABC", 0, 0, 0, 0},  {L"ABC", 0, 1, 1, 0},  {L"abc", 1, 0, 1, 0},   {L"abc", 2, 0, -1, 0},
      {L"b", 0, 1, 2, 0},    {L"abc", 3, 0, -1, 0}, {L"abc", 4, 0, -1, 7},  {L"abc", -1, 0, -1, 7},
      {nullptr, 0, 0, -1, 4}, {L"ab", 0, 0, -1, 0},
  };
  lists::ScriptWindow window;
  for (const ListKind& kind : kListKinds) {
    const int id = kind.create(window.handle, L"abc|ABC|b", 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << kind.prefix << ": from " << c.start << " case " << c.case_sensitive);
      EXPECT_EQ(op(kind, "FindItem", window.handle, id, c.text, c.start, c.case_sensitive), c.result);
      EXPECT_EQ(script::last_error(), c.code);
    }
  }
}

TEST(ItemLists, EnabledFlagsAndTheClassCheck) {
  lists::ScriptWindow window;
  const int other = lists::create_breadcrumb(window.handle, L"p|q", 0);
  // The Combo kind would accept this element as its own, so that kind is tested with the
  // breadcrumb instead.
  const int stranger = lists::create_combo(window.handle, L"p|q", 0);
  for (const ListKind& kind : kListKinds) {
    SCOPED_TRACE(kind.prefix);
    const int id = kind.create(window.handle, L"a|b|c", 0);
    EXPECT_EQ(op(kind, "GetItemEnabled", window.handle, id, 1), 1) << "new items are enabled";
    EXPECT_EQ(op(kind, "SetItemEnabled", window.handle, id, 1, 0), 1);
    EXPECT_EQ(script::last_error(), 0);
    EXPECT_EQ(op(kind, "GetItemEnabled", window.handle, id, 1), 0);
    EXPECT_EQ(op(kind, "SetItemEnabled", window.handle, id, 3, 1), 0);
    EXPECT_EQ(script::last_error(), 7);
    // 0 is also the answer for a disabled item, so the code is what reveals the bad index.
    EXPECT_EQ(op(kind, "GetItemEnabled", window.handle, id, -1), 0);
    EXPECT_EQ(script::last_error(), 7);
    // Flags move with their items.
    ASSERT_EQ(op(kind, "InsertItem", window.handle, id, 0, L"x"), 1);
    // The insertion at 0 moved the disabled "b" from index 1 to 2; the removal below brings it
    // back to 1.
    EXPECT_EQ(op(kind, "GetItemEnabled", window.handle, id, 2), 0);
    EXPECT_EQ(op(kind, "GetItemEnabled", window.handle, id, 0), 1);
    ASSERT_EQ(op(kind, "RemoveItem", window.handle, id, 0), 1);
    EXPECT_EQ(op(kind, "GetItemEnabled", window.handle, id, 1), 0);

    // Another widget's element: code 5, also before a NULL text is looked at.
    const int wrong = kind.prefix == std::string("Combo") ? other : stranger;
    EXPECT_EQ(op(kind, "GetItemCount", window.handle, wrong), -1);
    EXPECT_EQ(script::last_error(), 5);
    // A text check made first would give code 4, so 5 proves the order of the checks.
    EXPECT_EQ(op(kind, "FindItem", window.handle, wrong, static_cast<const wchar_t*>(nullptr), 0, 0), -1);
    EXPECT_EQ(script::last_error(), 5);
    // An id that belongs to no element gives code 2, unlike an existing element of another class,
    // which gives 5.
    EXPECT_EQ(op(kind, "GetItemCount", window.handle, 9999), -1);
    EXPECT_EQ(script::last_error(), 2);
  }
}

// The rule behind the rows: the selection follows its item when others move. If that item is
// removed or disabled, the search for an enabled one starts at the same index and wraps round.
// With "d" disabled too, removing "c" leaves a, b, d, where 2 is disabled, so 0 is selected.
TEST(ItemLists, TheSelectionSettlesAfterEveryEdit) {
  // Items a b c d with c (2) selected and b (1) disabled before each step.
  const Step steps[] = {
      {"insert before the selection keeps the item", [](auto& k, HWND w, int id) { op(k, "InsertItem", w, id, 0, L"x"); return 0; }, 3, 0, {}},
      {"insert at the selection keeps the item", [](auto& k, HWND w, int id) { op(k, "InsertItem", w, id, 2, L"x"); return 0; }, 3, 0, {}},
      {"insert after the selection", [](auto& k, HWND w, int id) { op(k, "InsertItem", w, id, 3, L"x"); return 0; }, 2, 0, {}},
      {"remove before the selection", [](auto& k, HWND w, int id) { op(k, "RemoveItem", w, id, 0); return 0; }, 1, 0, {}},
      {"remove the selection: the item taking its index", [](auto& k, HWND w, int id) { op(k, "RemoveItem", w, id, 2); return 0; }, 2, 0, {}},
      {"remove the selection, its successor disabled",
       [](auto& k, HWND w, int id) { op(k, "SetItemEnabled", w, id, 3, 0); op(k, "RemoveItem", w, id, 2); return 0; }, 0, 0, {}},
      {"remove the selected last item", [](auto& k, HWND w, int id) {
         // Index 3 no longer exists after the removal, and the new last item, "c" at 2, is
         // selected.
         op(k, "SetSelected", w, id, 3); op(k, "RemoveItem", w, id, 3); return 0; }, 2, 0, {}},
      {"move the selection down: remove and insert", [](auto& k, HWND w, int id) {
         // Removing "c" passes the selection to "d", so the moved item must be selected again at
         // 3. The insertion at 0 then shifts it to 4.
         op(k, "RemoveItem", w, id, 2); op(k, "InsertItem", w, id, 3, L"c"); op(k, "SetSelected", w, id, 3);
         op(k, "InsertItem", w, id, 0, L"y"); return 0; }, 4, 0, {}},
      {"set text keeps it", [](auto& k, HWND w, int id) { op(k, "SetItemText", w, id, 2, L"C"); return 0; }, 2, 0, {}},
      {"disable the selection: the next enabled one", [](auto& k, HWND w, int id) { op(k, "SetItemEnabled", w, id, 2, 0); return 0; }, 3, 0, {}},
      {"disable the selection at the end: round to the start", [](auto& k, HWND w, int id) {
         op(k, "SetSelected", w, id, 3); op(k, "SetItemEnabled", w, id, 3, 0); return 0; }, 0, 0, {}},
      {"disable every item", [](auto& k, HWND w, int id) {
         // "b" is already disabled by the setup, so these three indices leave no enabled item.
         for (int i : {0, 2, 3}) op(k, "SetItemEnabled", w, id, i, 0);
         return 0; }, -1, 0, {}},
      {"enable one while none is selected", [](auto& k, HWND w, int id) {
         for (int i : {0, 2, 3}) op(k, "SetItemEnabled", w, id, i, 0);
         // The enabled item becomes the selection without a call to SetSelected.
         op(k, "SetItemEnabled", w, id, 1, 1); return 0; }, 1, 0, {}},
      {"append to a list without enabled items", [](auto& k, HWND w, int id) {
         for (int i : {0, 2, 3}) op(k, "SetItemEnabled", w, id, i, 0);
         op(k, "AddItem", w, id, L"e"); return 0; }, 4, 0, {}},
      {"clear", [](auto& k, HWND w, int id) { op(k, "Clear", w, id); return 0; }, -1, 0, {}},
      {"append to an empty list", [](auto& k, HWND w, int id) { op(k, "Clear", w, id); op(k, "AddItem", w, id, L"n"); return 0; }, 0, 0, {}},
      {"selecting a disabled item is refused", [](auto& k, HWND w, int id) { return op(k, "SetSelected", w, id, 1); }, 2, 8, {}},
      {"selecting past the end is refused", [](auto& k, HWND w, int id) { return op(k, "SetSelected", w, id, 4); }, 2, 7, {}},
  };
  lists::ScriptWindow window;
  for (const ListKind& kind : kListKinds) {
    if (!kind.has_selection) continue;
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << kind.prefix << ": " << step.what);
      const int id = kind.create(window.handle, L"a|b|c|d", 2);
      // Selected explicitly, so the starting point does not depend on how a creator treats its
      // last argument; the test of the creators handles Sidebar apart.
      ASSERT_EQ(op(kind, "SetSelected", window.handle, id, 2), 1);
      ASSERT_EQ(op(kind, "SetItemEnabled", window.handle, id, 1, 0), 1);
      const int result = step.call(kind, window.handle, id);
      // Steps with code 0 return a plain 0 after their edits, so their return value says nothing.
      // The refused steps pass on the operation's result, which must be 0.
      if (step.code != 0) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(script::last_error(), step.code);
      }
      EXPECT_EQ(op(kind, "GetSelected", window.handle, id), step.result);
      script::call<int>("_UI_Destroy", window.handle, id);
    }
  }
}

// An index below the list becomes 0 and one beyond it the last item, so 99 gives 2 in a list of
// three.
TEST(ItemLists, CreatorsClampTheirSelection) {
  struct Case {
    int asked;
    int selected;
  };
  lists::ScriptWindow window;
  for (const ListKind& kind : kListKinds) {
    if (!kind.has_selection || kind.prefix == std::string("Sidebar")) continue;
    for (const Case c : {Case{-5, 0}, Case{-1, 0}, Case{1, 1}, Case{99, 2}}) {
      SCOPED_TRACE(testing::Message() << kind.prefix << " asked " << c.asked);
      const int id = kind.create(window.handle, L"a|b|c", c.asked);
      EXPECT_EQ(op(kind, "GetSelected", window.handle, id), c.selected);
    }
    // An empty list has no index to clamp to, so none is selected.
    EXPECT_EQ(op(kind, "GetSelected", window.handle, kind.create(window.handle, L"", 3)), -1);
  }
  const int sidebar = lists::create_sidebar(window.handle, L"a|b", 0);
  EXPECT_EQ(script::call<int>("_UI_SidebarGetSelected", window.handle, sidebar), 0);
}

}  // namespace
