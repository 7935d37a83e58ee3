// The item-list mechanism on a stand-in widget: list-text limits, the enabled
// flags' searches, selection settling, the list that travels with the items,
// and edits whose hook runs foreign code. The exports of every list widget are
// tested through the DLL; this covers what they cannot reach.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/core/element/element.h"
#include "src/core/element/item_list.h"
#include "src/core/theme/theme.h"
#include "tests/support/list_text.h"

namespace {

using mui::ItemSelectionRule;
using mui::LastErrorCode;

// Plays element, enabled-flag model and list widget at once, so the mui item functions can edit it
// directly. An edit reaches items, enabled_flags and statuses through the context and hands the
// new selection back through settle_items or item_enabled_changed. Tests set the public fields by
// hand to build a starting state and read them afterwards.
class FakeList final : public mui::Element, public mui::ItemEnableModel, public mui::ItemListWidget {
 public:
  explicit FakeList(std::vector<std::wstring> initial, ItemSelectionRule rule = ItemSelectionRule::FirstEnabled)
      : items(std::move(initial)), rule(rule) {}

  // Passes the lists by address, so an edit changes the fake's own vectors in place. Those
  // addresses die with the widget, which matters when a hook deletes it.
  mui::ItemEditContext item_edit_context() override {
    return {this, &items, this, &column, selection, rule};
  }
  // Without a hook each removal is allowed. A hook that returns false stops the removal, and it
  // may also change or delete this widget before it returns.
  bool before_item_removed(int index) override { return on_remove ? on_remove(index) : true; }
  void before_items_cleared() override {
    if (on_clear) on_clear();
  }
  // Counting the calls lets a test tell "settled to the same index" from "not settled at all",
  // which the selection alone would not show.
  void settle_items(int settled) override {
    selection = settled;
    ++settles;
  }
  // Takes over the settled selection but leaves settles alone, so that counter covers settle_items
  // calls and not flag changes.
  void item_enabled_changed(int, bool, int settled) override { selection = settled; }

  std::vector<std::wstring> items;
  std::vector<int> statuses;
  // Ties statuses to the item list: the column moves its entries with the items, and an item
  // without a status of its own gets -1.
  mui::ItemColumnOf<int> column{statuses, -1};
  // -1 means that nothing is selected.
  int selection = -1;
  ItemSelectionRule rule;
  int settles = 0;
  std::function<bool(int)> on_remove;
  std::function<void()> on_clear;
};

using test_support::repeated_list;

TEST(ItemListText, LimitsOfACreatorsListText) {
  // 65,535 letters joined by 65,534 separators. One more separator opens an empty 65,536th piece,
  // and that piece alone takes the text over the item limit.
  const std::wstring full = repeated_list(65535, L"a");
  struct Case {
    const char* what;
    std::wstring text;
    bool null;
    bool ok;
    LastErrorCode code;
  };
  // Both limits are probed from each side: 32,768 units for one piece and 16,777,216 for the whole
  // text, separators included. In the rows that succeed, code is the value planted before the
  // call.
  const Case cases[] = {
      {"NULL", L"", true, false, LastErrorCode::InvalidArgument},
      {"empty", L"", false, true, LastErrorCode::Failed},
      {"65,535 items", full, false, true, LastErrorCode::Failed},
      {"65,535 items and a final separator", full + L"|", false, false, LastErrorCode::OutOfMemory},
      {"a piece of 32,768 units", std::wstring(32768, L'x') + L"|b", false, true, LastErrorCode::Failed},
      {"a piece of 32,769 units", L"b|" + std::wstring(32769, L'x'), false, false, LastErrorCode::OutOfMemory},
      // 512 pieces of 32,767 units and 511 separators make 16,777,215 units.
      {"16,777,216 units", repeated_list(512, std::wstring(32767, L'x')) + L"|", false, true, LastErrorCode::Failed},
      {"16,777,217 units", repeated_list(512, std::wstring(32767, L'x')) + L"|y", false, false,
       LastErrorCode::OutOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mui::set_last_error(LastErrorCode::Failed);  // success leaves it alone
    // A wstring cannot stand for a null pointer, hence the separate flag in the case.
    EXPECT_EQ(mui::validate_item_list(c.null ? nullptr : c.text.c_str()), c.ok);
    EXPECT_EQ(mui::last_error(), c.code);
  }
}

TEST(ItemEnableModel, NextEnabledWithAndWithoutWrap) {
  // The list has no items, because the search goes by enabled_flags alone.
  FakeList list({});
  list.enabled_flags = {0, 1, 0, 1, 0};
  struct Case {
    int start, direction;
    bool wrap;
    int want;
  };
  // The start itself is looked at first: from 1 going forward the answer is 1. With wrap, a start
  // outside the list is brought into it: -6 becomes 4 of 5, which is disabled, so going back gives
  // 3. Without wrap such a start finds nothing, even for -1 going forward. Directions other than 1
  // and -1 find nothing either.
  const Case cases[] = {
      {0, 1, false, 1},  {1, 1, false, 1},   {4, 1, false, -1}, {4, 1, true, 1},  {2, -1, false, 1},
      {0, -1, false, -1}, {0, -1, true, 3},  {-1, 1, true, 1},  {9, 1, true, 1},  {5, 1, false, -1},
      {-1, 1, false, -1}, {1, 0, true, -1},  {1, 2, true, -1},  {-6, -1, true, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.next_enabled(c.start, c.direction, c.wrap), c.want)
        << c.start << " " << c.direction << " " << c.wrap;
  }
  // With no enabled flag a wrapping search has to end after one round instead of circling.
  list.enabled_flags = {0, 0};
  EXPECT_EQ(list.next_enabled(0, 1, true), -1);
  // An empty model has no length to wrap around, and the answer is still -1.
  list.enabled_flags.clear();
  EXPECT_EQ(list.next_enabled(0, 1, true), -1);
}

TEST(ItemOperations, SelectionFollowsEditsOfASelectList) {
  // Each step gets a fresh list, so steps do not build on each other. The edit returns whether its
  // calls succeeded, and selection is the index expected afterwards. Inserting at the index of c
  // pushes c from 2 to 3 and the selection goes with it. Disabling c moves on to d at 3; with d
  // removed first, the search passes the end and lands on a at 0.
  struct Step {
    const char* what;
    std::function<bool(FakeList&)> edit;
    int selection;
  };
  // Items a b c d, c selected, b disabled.
  const Step steps[] = {
      {"insert before the selection", [](FakeList& l) { return mui::insert_item(l, 0, L"x"); }, 3},
      {"insert at the selection", [](FakeList& l) { return mui::insert_item(l, 2, L"x"); }, 3},
      {"insert after the selection", [](FakeList& l) { return mui::insert_item(l, 3, L"x"); }, 2},
      {"remove before the selection", [](FakeList& l) { return mui::remove_item(l, 0); }, 1},
      {"remove the selection: the next item takes its index", [](FakeList& l) { return mui::remove_item(l, 2); }, 2},
      {"remove the last item while selected",
       [](FakeList& l) { return mui::set_item_enabled(l, 3, true) && mui::remove_item(l, 3) && l.selection == 2; }, 2},
      {"disable the selection: forward", [](FakeList& l) { return mui::set_item_enabled(l, 2, false); }, 3},
      {"disable the selection at the end: round to the front",
       [](FakeList& l) { return mui::remove_item(l, 3) && mui::set_item_enabled(l, 2, false); }, 0},
      {"append keeps the selection", [](FakeList& l) { return mui::add_item(l, L"x") == 4; }, 2},
      {"set text keeps the selection", [](FakeList& l) { return mui::set_item_text(l, 2, L"y"); }, 2},
      {"clear", [](FakeList& l) { return mui::clear_items(l); }, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    FakeList list({L"a", L"b", L"c", L"d"});
    list.enabled_flags = {1, 0, 1, 1};
    list.selection = 2;
    // A planted failure code shows that a successful edit writes Success itself, unlike
    // validate_item_list, which leaves the code alone.
    mui::set_last_error(LastErrorCode::Failed);
    EXPECT_TRUE(step.edit(list));
    EXPECT_EQ(mui::last_error(), LastErrorCode::Success);
    EXPECT_EQ(list.selection, step.selection);
    // Flags and items have to stay the same length, since they are matched by index.
    EXPECT_EQ(list.enabled_flags.size(), list.items.size());
  }

  // Under FirstEnabled a list without enabled items has no selection, and the first item to become
  // enabled, by being added or switched on, is selected at once.
  FakeList all_disabled({L"a", L"b"});
  all_disabled.enabled_flags = {0, 0};
  ASSERT_EQ(mui::add_item(all_disabled, L"c"), 2);
  EXPECT_EQ(all_disabled.selection, 2) << "the new, enabled item is the only one to select";
  ASSERT_TRUE(mui::set_item_enabled(all_disabled, 2, false));
  EXPECT_EQ(all_disabled.selection, -1);
  ASSERT_TRUE(mui::set_item_enabled(all_disabled, 0, true));
  EXPECT_EQ(all_disabled.selection, 0);
}

TEST(ItemOperations, OtherSelectionRules) {
  // A clamped selection is kept within the list by index: removing item 2 of three leaves 1 as the
  // last valid index. Inserting in front then shifts it to 2, as for a select list.
  FakeList steps({L"a", L"b", L"c"}, ItemSelectionRule::Clamped);
  steps.enabled_flags = {0, 0, 0};  // flags mean nothing to a clamped selection
  steps.selection = 2;
  ASSERT_TRUE(mui::remove_item(steps, 2));
  EXPECT_EQ(steps.selection, 1);
  ASSERT_TRUE(mui::insert_item(steps, 0, L"z"));
  EXPECT_EQ(steps.selection, 2);
  ASSERT_TRUE(mui::clear_items(steps));
  EXPECT_EQ(steps.selection, -1);

  // With the rule None even a new, enabled item is not selected.
  FakeList crumbs({L"a", L"b"}, ItemSelectionRule::None);
  ASSERT_EQ(mui::add_item(crumbs, L"c"), 2);
  EXPECT_EQ(crumbs.selection, -1);
}

TEST(ItemOperations, TheTravellingListMovesWithItsItems) {
  FakeList list({L"a", L"b", L"c"});
  // The missing third entry is filled in as -1 before the insert, giving 10, 11, -1. The new
  // item's -1 then goes in at index 1, which makes 10, -1, 11, -1.
  list.statuses = {10, 11};  // shorter than the items: brought to the count first
  ASSERT_TRUE(mui::insert_item(list, 1, L"x"));
  EXPECT_EQ(list.statuses, (std::vector<int>{10, -1, 11, -1}));
  ASSERT_TRUE(mui::remove_item(list, 0));
  EXPECT_EQ(list.statuses, (std::vector<int>{-1, 11, -1}));
  ASSERT_EQ(mui::add_item(list, L"y"), 3);
  EXPECT_EQ(list.statuses, (std::vector<int>{-1, 11, -1, -1}));
}

TEST(ItemOperations, RefusalsLeaveTheListAsItWas) {
  // One list serves all the cases, so a refusal that left a trace would also show up in the cases
  // after it.
  FakeList list({L"a", L"b"});
  list.enabled_flags = {1, 0};
  list.selection = 0;
  // One unit above the 32,768 allowed for a single item.
  const std::wstring too_long(32769, L'x');
  struct Case {
    const char* what;
    std::function<bool(FakeList&)> edit;
    LastErrorCode code;
  };
  const Case cases[] = {
      {"set text, index past the end", [](FakeList& l) { return mui::set_item_text(l, 2, L"x"); }, LastErrorCode::OutOfRange},
      {"set text, NULL", [](FakeList& l) { return mui::set_item_text(l, 0, nullptr); }, LastErrorCode::InvalidArgument},
      {"set text, too long", [&](FakeList& l) { return mui::set_item_text(l, 0, too_long.c_str()); },
       LastErrorCode::OutOfMemory},
      {"add, NULL", [](FakeList& l) { return mui::add_item(l, nullptr) >= 0; }, LastErrorCode::InvalidArgument},
      {"insert past the end", [](FakeList& l) { return mui::insert_item(l, 3, L"x"); }, LastErrorCode::OutOfRange},
      {"insert at -1", [](FakeList& l) { return mui::insert_item(l, -1, L"x"); }, LastErrorCode::OutOfRange},
      {"remove past the end", [](FakeList& l) { return mui::remove_item(l, 2); }, LastErrorCode::OutOfRange},
      {"enable past the end", [](FakeList& l) { return mui::set_item_enabled(l, 2, true); }, LastErrorCode::OutOfRange},
      {"hook refuses", [](FakeList& l) {
         // The hook reports its own reason. The caller has to receive that code, so remove_item
         // must not replace it with another one. The hook stays installed on the shared list,
         // which does no harm in the last case.
         l.on_remove = [](int) {
           mui::set_last_error(LastErrorCode::NoElement);
           return false;
         };
         return mui::remove_item(l, 0);
       }, LastErrorCode::NoElement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.edit(list));
    EXPECT_EQ(mui::last_error(), c.code);
    EXPECT_EQ(list.items, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(list.enabled_flags, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(list.selection, 0);
    // A refused edit must not settle the selection, not even to the index it already has.
    EXPECT_EQ(list.settles, 0);
  }
}

TEST(ItemOperations, AllItemsTogetherStayWithinTheLimit) {
  // 511 items of 32,768 units and one of 32,767: one unit below the limit.
  std::vector<std::wstring> items(511, std::wstring(32768, L'x'));
  // 511 times 32,768 plus 32,767 makes 16,777,215 units, so exactly one more fits.
  items.emplace_back(32767, L'y');
  FakeList list(std::move(items));
  // Two units would make 16,777,217. The refusal adds nothing, which is why the single unit still
  // fits in the next call.
  EXPECT_EQ(mui::add_item(list, L"zz"), -1);
  EXPECT_EQ(mui::last_error(), LastErrorCode::OutOfMemory);
  EXPECT_EQ(mui::add_item(list, L"z"), 512);
  EXPECT_FALSE(mui::insert_item(list, 0, L"z"));
  EXPECT_EQ(mui::last_error(), LastErrorCode::OutOfMemory);
  // Replacing an item counts without the text it replaces.
  EXPECT_TRUE(mui::set_item_text(list, 512, L"w"));
  // The list is exactly full here: swapping one unit for one fits, swapping one for two exceeds
  // the limit by one.
  EXPECT_FALSE(mui::set_item_text(list, 512, L"ww"));
  // Frees 32,768 units, which the next append uses up again to the last one. It gets index 512
  // because 512 items remain.
  EXPECT_TRUE(mui::remove_item(list, 0));
  EXPECT_EQ(mui::add_item(list, std::wstring(32768, L'v').c_str()), 512) << "the removed item's units are free again";
  EXPECT_TRUE(mui::clear_items(list));
  EXPECT_EQ(mui::add_item(list, std::wstring(32768, L'v').c_str()), 0);
}

TEST(ItemOperations, AFullListTakesNoMoreItems) {
  FakeList list(std::vector<std::wstring>(65535, L"i"));
  EXPECT_EQ(mui::add_item(list, L"x"), -1);
  EXPECT_EQ(mui::last_error(), LastErrorCode::OutOfMemory);
  // 65,535 would be a valid place to insert, right behind the last item, but 65,536 is not. Both
  // the index and the size are wrong here, so the code shows which check comes first.
  EXPECT_FALSE(mui::insert_item(list, 65536, L"x"));
  EXPECT_EQ(mui::last_error(), LastErrorCode::OutOfRange) << "the index is checked before the size";
  EXPECT_FALSE(mui::insert_item(list, 0, L"x"));
  EXPECT_EQ(mui::last_error(), LastErrorCode::OutOfMemory);
  // Taking one item off a full list makes room for exactly one, which gets the last index again.
  EXPECT_TRUE(mui::pop_item(list));
  EXPECT_EQ(mui::add_item(list, L"x"), 65534);
}

TEST(ItemOperations, AppendingGrowsEveryListGeometrically) {
  // Room made for exactly one more item per append would copy the whole list
  // on every append: 65,535 appends would take quadratic time.
  FakeList list({});
  int moves = 0;
  const void* before[3] = {};
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(mui::add_item(list, L"x"), i);
    // A vector that reallocates changes its data pointer, so comparing addresses between appends
    // counts the moves without looking at capacities.
    const void* now[3] = {list.items.data(), list.enabled_flags.data(), list.statuses.data()};
    for (int k = 0; k < 3; ++k) {
      if (now[k] != before[k]) ++moves;
      before[k] = now[k];
    }
  }
  // Doubling from 1 to 16,384 takes 15 allocations per list, within the 16 granted to each.
  // Growing by one item at a time would take thousands.
  EXPECT_LT(moves, 3 * 16) << "each list moves about log2(10,000) times";
}

TEST(ItemOperations, AHookThatRunsForeignCodeIsCheckedAfterwards) {
  // The hook removes the widget itself: the operation stops without touching it.
  auto doomed = std::make_unique<FakeList>(std::vector<std::wstring>{L"a", L"b"});
  // The reference for the call has to come from a plain pointer, as doomed is empty once the hook
  // has run. After the call raw dangles and must not be used.
  FakeList* raw = doomed.get();
  // Returning true permits the removal, so nothing but remove_item's own check that the widget
  // still exists can stop it.
  raw->on_remove = [&doomed](int) {
    doomed.reset();
    return true;
  };
  EXPECT_FALSE(mui::remove_item(*raw, 0));
  EXPECT_EQ(mui::last_error(), LastErrorCode::NoElement);

  // The hook empties the list: the index it was asked for is gone.
  FakeList list({L"a", L"b"});
  // clear_items returns true, so the removal is permitted, but index 1 no longer exists. The
  // widget itself is still alive, hence InvalidState and not NoElement.
  list.on_remove = [&list](int) { return mui::clear_items(list); };
  EXPECT_FALSE(mui::remove_item(list, 1));
  EXPECT_EQ(mui::last_error(), LastErrorCode::InvalidState);
  EXPECT_TRUE(list.items.empty());

  auto cleared = std::make_unique<FakeList>(std::vector<std::wstring>{L"a"});
  FakeList* cleared_raw = cleared.get();
  // This hook returns nothing and so cannot refuse. Deleting the widget is what makes clear_items
  // fail.
  cleared_raw->on_clear = [&cleared] { cleared.reset(); };
  EXPECT_FALSE(mui::clear_items(*cleared_raw));
  EXPECT_EQ(mui::last_error(), LastErrorCode::NoElement);
}

TEST(ItemOperations, FindComparesWholeStoredTexts) {
  // The third item keeps its leading character and tab as part of the text, so "Home" alone does
  // not match it.
  FakeList list({L"abc", L"ABC", L"\uE80F\tHome", L"abcd"});
  struct Case {
    const wchar_t* text;
    int start;
    bool case_sensitive;
    int want;
    LastErrorCode code;
  };
  // Finding nothing is a success with -1; error codes are for bad arguments. A start equal to the
  // item count, here 4, is valid and searches nothing, while 5 is out of range. "abc" does not
  // match "abcd", as the whole text has to be equal.
  const Case cases[] = {
      {L"ABC", 0, false, 0, LastErrorCode::Success},    {L"ABC", 0, true, 1, LastErrorCode::Success},
      {L"abc", 1, false, 1, LastErrorCode::Success},    {L"Home", 0, false, -1, LastErrorCode::Success},
      {L"\uE80F\tHOME", 0, false, 2, LastErrorCode::Success},
      {L"abc", 4, false, -1, LastErrorCode::Success},   {L"abc", 5, false, -1, LastErrorCode::OutOfRange},
      {L"abc", -1, false, -1, LastErrorCode::OutOfRange}, {nullptr, 0, false, -1, LastErrorCode::InvalidArgument},
      {L"", 0, false, -1, LastErrorCode::Success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? "text" : "NULL") << " from " << c.start);
    EXPECT_EQ(mui::find_item(list, c.text, c.start, c.case_sensitive), c.want);
    EXPECT_EQ(mui::last_error(), c.code);
  }
  // Longer than an item may be, yet a search does not refuse it: it simply matches nothing.
  const std::wstring huge(40000, L'a');
  EXPECT_EQ(mui::find_item(list, huge.c_str(), 0, true), -1);
  EXPECT_EQ(mui::last_error(), LastErrorCode::Success);
}

TEST(TextWidthCache, MeasuresAgainOnlyWhenItsKeyChanges) {
  mui::Theme theme = mui::make_light_theme_accented();
  std::vector<std::wstring> items{L"one", L"three"};
  mui::TextWidthCache cache;
  float scale = 1.0f;
  int measured = 0;
  // Stands in for real text measurement at 10 per character and counts its calls, so a cache hit
  // shows as an unchanged count.
  auto measure = [&](std::size_t i) {
    ++measured;
    return static_cast<int>(items[i].size()) * 10;
  };
  EXPECT_EQ(cache.get(items, theme, 1.0f, measure), (std::vector<int>{30, 50}));
  cache.get(items, theme, 1.005f, measure);  // same scale key
  EXPECT_EQ(measured, 2);
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes add up, as each one alters the shared scale, theme, items or cache and none is
  // undone. "two" is as long as "one", so that row passes only if the cache compares the texts and
  // not their lengths.
  const Change changes[] = {
      {"scale", [&] { scale = 1.5f; }},
      {"font size", [&] { theme.font_size = 15.0f; }},
      {"font family", [&] { theme.font_family = L"Other"; }},
      {"an item", [&] { items[0] = L"two"; }},
      {"an edit emptied the widths", [&] { cache.clear(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Fills the cache for the current state first, so the count taken next leaves out whatever the
    // previous change caused.
    cache.get(items, theme, scale, measure);
    const int before = measured;
    change.apply();
    cache.get(items, theme, scale, measure);
    // Both items are measured again even when only one of them changed, since the cache is renewed
    // as a whole.
    EXPECT_EQ(measured, before + 2);
  }
}

}  // namespace
