// Pagination, steps, timeline and description list through KIV.dll: models,
// statuses and item texts, and the pagination's keys and clicks.
#include <string>

#include "tests/win/data_widgets/widget_script.h"

namespace {

using namespace widgets_test;

// Creates the list-like widgets, changes their items or model, and compares counts, texts, indices
// and requested heights with values worked out by hand. Timelines and descriptions created with a
// height of 0 derive it from their items, which requested_height reads back. Pagination is also
// driven by keys and clicks, whose changes reach a callback and are collected in events(), so that
// list is cleared before a new sequence. Indices count from 0 but pages from 1, and later checks
// depend on earlier edits.
int requested_height(HWND w, int id) {
  // The height starts at -1, so a call that writes nothing cannot pass for a real height.
  int x = 0, y = 0, width = 0, height = -1;
  call<int>("_UI_GetBounds", w, id, &x, &y, &width, &height);
  return height;
}

// The page count is the total divided by the size, rounded up, with at least one page: 0 items
// give 1 page, 95 in tens give 10, and 100 in tens also give 10. A page past the end is clamped,
// so 12 becomes 10, but page 0 is refused at creation.
TEST(Pagination, ModelsArePagedAndClamped) {
  ScriptWindow w;
  struct Case {
    int total, size, page;
    int code, count, want_page;
  };
  const Case cases[] = {
      {0, 10, 1, 0, 1, 1},          {95, 10, 12, 0, 10, 10},
      {100, 10, 3, 0, 10, 3},       {-1, 10, 1, kOutOfRange, 0, 0},
      {5, 0, 1, kOutOfRange, 0, 0}, {5, 10, 0, kOutOfRange, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << "/" << c.size << " page " << c.page);
    const int id = call<int>("_UI_Pagination", w.handle, 0, c.total, c.size, c.page, 0, 0, 300, 32);
    EXPECT_EQ(last_error(), c.code);
    // A refused creation gives no element to query.
    if (c.code != 0) continue;
    EXPECT_EQ(call<int>("_UI_PaginationGetPageCount", w.handle, id), c.count);
    EXPECT_EQ(call<int>("_UI_PaginationGetPage", w.handle, id), c.want_page);
  }
  const int p = call<int>("_UI_Pagination", w.handle, 0, 95, 10, 7, 0, 0, 300, 32);
  // 200 items in twenties make 10 pages, so page 7 is kept. The next model has 30 / 10 = 3 pages
  // and pulls the page down to 3.
  EXPECT_EQ(call<int>("_UI_PaginationSetModel", w.handle, p, 200, 20), 1);
  EXPECT_EQ(call<int>("_UI_PaginationGetPage", w.handle, p), 7) << "page 7 still exists";
  EXPECT_EQ(call<int>("_UI_PaginationSetModel", w.handle, p, 30, 10), 1);
  EXPECT_EQ(call<int>("_UI_PaginationGetPage", w.handle, p), 3);
  EXPECT_EQ(call<int>("_UI_PaginationGetTotal", w.handle, p), 30);
  EXPECT_EQ(call<int>("_UI_PaginationGetPageSize", w.handle, p), 10);
  EXPECT_EQ(call<int>("_UI_PaginationSetModel", w.handle, p, 30, 0), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  // Unlike creation, the setter clamps at both ends: 0 becomes page 1 and 99 becomes page 3.
  EXPECT_EQ(call<int>("_UI_PaginationSetPage", w.handle, p, 0), 1);
  EXPECT_EQ(call<int>("_UI_PaginationGetPage", w.handle, p), 1);
  EXPECT_EQ(call<int>("_UI_PaginationSetPage", w.handle, p, 99), 1);
  EXPECT_EQ(call<int>("_UI_PaginationGetPage", w.handle, p), 3);
  const int panel = call<int>("_UI_Panel", w.handle, 0, 0, 0, 10, 10);
  // -1 marks the wrong type.
  EXPECT_EQ(call<int>("_UI_PaginationGetPageCount", w.handle, panel), -1);
  EXPECT_EQ(last_error(), kWrongType);
}

TEST(Pagination, KeysAndClicksChangeThePageOnce) {
  ScriptWindow w;
  // Five pages in 350 pixels: seven cells of 50 from x = 20 (previous, 1..5, next).
  const int p = call<int>("_UI_Pagination", w.handle, 0, 50, 10, 1, 20, 20, 350, 32);
  call<int>("_UI_OnValue", w.handle, p, &record_value);
  // Clicks are matched against cell rectangles, which do not exist until the control has been
  // painted.
  script::settle();  // the first paint lays the cells out
  ASSERT_EQ(call<int>("_UI_SetFocus", w.handle, p), 1);
  // Each row names a key and the events it must cause, starting on page 1. Keys that would leave
  // the range 1..5, such as Page Down on page 5, cause no event; the list ends on page 1 again,
  // where the clicks begin.
  w.expect_keys({
      {VK_PRIOR, {}},
      {VK_END, {"value 5"}},
      {VK_NEXT, {}},
      {VK_RIGHT, {}},
      {VK_HOME, {"value 1"}},
      {VK_DOWN, {"value 2"}},
      {VK_UP, {"value 1"}},
      {VK_LEFT, {}},
  });
  events().clear();
  w.click(45, 36);   // previous on page 1
  // (195 - 20) / 50 is 3.5, so the click falls in cell 3; cell 0 is the previous button, which
  // makes cell 3 page 3.
  w.click(195, 36);  // page 3
  w.click(45, 36);   // previous
  w.click(345, 36);  // next
  w.click(195, 36);  // page 3 again: no change
  // Five clicks give three events, because the first and the last leave the page as it was.
  EXPECT_EQ(events(), (std::vector<std::string>{"value 3", "value 2", "value 3"}));

  // Twenty pages in 200 pixels: "< 1 … 10 … 20 >", seven cells of 28.
  const int q = call<int>("_UI_Pagination", w.handle, 0, 200, 10, 10, 20, 80, 200, 32);
  call<int>("_UI_OnValue", w.handle, q, &record_value);
  script::settle();
  events().clear();
  // Cells count from 0, so the ellipsis after page 1 is cell 2 and page 20 is cell 5; adding 14
  // aims at the middle of a cell 28 wide.
  w.click(20 + 2 * 28 + 14, 96);  // the ellipsis
  EXPECT_TRUE(events().empty());
  w.click(20 + 5 * 28 + 14, 96);  // the last page
  EXPECT_EQ(events(), std::vector<std::string>{"value 20"});
}

// Joins the effective statuses into one digit per step, so a whole row can be compared at once: 2
// for a step before the current one, 1 for the current, 0 for a later one, unless a status was set
// by hand.
std::string statuses(HWND w, int steps) {
  std::string out;
  const int n = call<int>("_UI_StepsGetItemCount", w, steps);
  for (int i = 0; i < n; ++i) out += std::to_string(call<int>("_UI_StepsGetEffectiveItemStatus", w, steps, i));
  return out;
}

TEST(Steps, StatusesFollowTheCurrentStepUnlessSet) {
  ScriptWindow w;
  const int s = call<int>("_UI_Steps", w.handle, 0, L"One|Two|Three", 1, 0, 0, 300, 60);
  ASSERT_GT(s, 0);
  // The current index is 1, the middle step, so the steps read 2, 1, 0.
  EXPECT_EQ(statuses(w.handle, s), "210");
  EXPECT_EQ(call<int>("_UI_StepsSetItemStatus", w.handle, s, 2, 3), 1);
  EXPECT_EQ(statuses(w.handle, s), "213");
  EXPECT_EQ(call<int>("_UI_StepsGetItemStatus", w.handle, s, 2), 3);
  // -1 means that no status was set and the step follows the current one. Passing -1 to the setter
  // returns a step to that state.
  EXPECT_EQ(call<int>("_UI_StepsGetItemStatus", w.handle, s, 0), -1);
  EXPECT_EQ(call<int>("_UI_StepsSetItemStatus", w.handle, s, 2, -1), 1);
  EXPECT_EQ(statuses(w.handle, s), "210");
  // 4 and -2 lie just outside the accepted range of -1..3.
  for (int bad : {4, -2}) {
    EXPECT_EQ(call<int>("_UI_StepsSetItemStatus", w.handle, s, 0, bad), 0);
    EXPECT_EQ(last_error(), kOutOfRange);
  }
  // -1 already means automatic here, so a bad index gives -2. The effective status is never
  // automatic, so its getter can use -1 for the failure.
  EXPECT_EQ(call<int>("_UI_StepsGetItemStatus", w.handle, s, 3), -2);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_StepsGetEffectiveItemStatus", w.handle, s, -1), -1);
  EXPECT_EQ(last_error(), kOutOfRange);

  // The current step moves with insertions and removals like a selection.
  EXPECT_EQ(call<int>("_UI_StepsInsertItem", w.handle, s, 0, L"Zero"), 1);
  // An insertion before the current step moves the index from 1 to 2, so that Two stays current;
  // removing the new step brings it back to 1.
  EXPECT_EQ(call<int>("_UI_StepsGetCurrent", w.handle, s), 2);
  EXPECT_EQ(statuses(w.handle, s), "2210") << "the new step is automatic";
  EXPECT_EQ(call<int>("_UI_StepsRemoveItem", w.handle, s, 0), 1);
  EXPECT_EQ(call<int>("_UI_StepsGetCurrent", w.handle, s), 1);
  EXPECT_EQ(call<int>("_UI_StepsFindItem", w.handle, s, L"three", 0, 0), 2);
  // The last argument decides the match: with 0 the search ignores case and finds Three, with 1 it
  // does not.
  EXPECT_EQ(call<int>("_UI_StepsFindItem", w.handle, s, L"three", 0, 1), -1);
  EXPECT_EQ(call<int>("_UI_StepsClear", w.handle, s), 1);
  // Without steps there is no current one, which reads as -1. The first step added becomes current
  // by itself.
  EXPECT_EQ(call<int>("_UI_StepsGetCurrent", w.handle, s), -1);
  EXPECT_EQ(call<int>("_UI_StepsAddItem", w.handle, s, L"Again"), 0);
  EXPECT_EQ(call<int>("_UI_StepsGetCurrent", w.handle, s), 0);

  // Creation clamps a current index of 10 to the last step, 2.
  const int clamped = call<int>("_UI_Steps", w.handle, 0, L"a|b|c", 10, 0, 0, 300, 60);
  EXPECT_EQ(call<int>("_UI_StepsGetCurrent", w.handle, clamped), 2);
  const int empty = call<int>("_UI_Steps", w.handle, 0, L"", 0, 0, 0, 300, 60);
  EXPECT_EQ(call<int>("_UI_StepsGetCurrent", w.handle, empty), -1);
  // The setter has no step to clamp to here, so even index 0 is refused.
  EXPECT_EQ(call<int>("_UI_StepsSetCurrent", w.handle, empty, 0), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_Steps", w.handle, 0, nullptr, 0, 0, 0, 300, 60), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
}

TEST(Timeline, ItemsSplitAtTheFirstTabAndTheHeightFollowsThem) {
  ScriptWindow w;
  const int t = call<int>("_UI_Timeline", w.handle, 0, L"Start\tday one\tmorning|Middle|", 0, 0, 300, 0);
  ASSERT_GT(t, 0);
  EXPECT_EQ(call<int>("_UI_TimelineGetItemCount", w.handle, t), 3) << "a final | adds an empty item";
  wchar_t buffer[64] = {};
  call<int>("_UI_TimelineGetItemDescription", w.handle, t, 0, buffer, 64);
  // The first tab ends the title; the second stays part of the description.
  EXPECT_EQ(std::wstring(buffer), L"day one\tmorning");
  call<int>("_UI_TimelineGetItemDescription", w.handle, t, 1, buffer, 64);
  EXPECT_EQ(std::wstring(buffer), L"");
  EXPECT_EQ(requested_height(w.handle, t), 182) << "3 x 58 + 8";
  EXPECT_EQ(call<int>("_UI_TimelineAddItem", w.handle, t, L"End", L""), 3);
  // The derived height grows with the added item: 4 x 58 + 8 = 240.
  EXPECT_EQ(requested_height(w.handle, t), 240);
  EXPECT_EQ(call<int>("_UI_TimelineGetItemTitle", w.handle, t, 4, buffer, 64), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(buffer[0], L'\0');

  EXPECT_EQ(call<int>("_UI_TimelineFindItem", w.handle, t, L"MIDDLE", 0, 0), 1);
  EXPECT_EQ(call<int>("_UI_TimelineFindItem", w.handle, t, L"MIDDLE", 0, 1), -1);
  // The search starts at index 4, one past End at index 3. Starting at the count is a valid search
  // without a result; starting at 5 is an error, though both return -1.
  EXPECT_EQ(call<int>("_UI_TimelineFindItem", w.handle, t, L"End", 4, 0), -1);
  EXPECT_EQ(last_error(), 0) << "a start at the count finds nothing";
  EXPECT_EQ(call<int>("_UI_TimelineFindItem", w.handle, t, L"End", 5, 0), -1);
  EXPECT_EQ(last_error(), kOutOfRange);

  // Each text alone is below the limit; together they have 40,000 units, so title and description
  // are counted as one.
  const std::wstring half(20000, L'x');
  EXPECT_EQ(call<int>("_UI_TimelineSetItem", w.handle, t, 0, half.c_str(), half.c_str()), 0);
  EXPECT_EQ(last_error(), kLimit) << "a pair over 32,768 units together";
  EXPECT_EQ(call<int>("_UI_TimelineRemoveItem", w.handle, t, 0), 1);
  EXPECT_EQ(call<int>("_UI_TimelineClear", w.handle, t), 1);
  // Without items the fixed 8 remains.
  EXPECT_EQ(requested_height(w.handle, t), 8);

  const int fixed = call<int>("_UI_Timeline", w.handle, 0, L"a|b", 0, 0, 300, 50);
  call<int>("_UI_TimelineAddItem", w.handle, fixed, L"c", L"");
  EXPECT_EQ(requested_height(w.handle, fixed), 50) << "an explicit height stays";

  // 65,534 separators make 65,535 items, the most a timeline holds. The derived height of
  // 3,801,038 is stored in full, and one more item is refused with -1, since 0 is a valid index.
  const int full = call<int>("_UI_Timeline", w.handle, 0, std::wstring(65534, L'|').c_str(), 0, 0, 300, 0);
  ASSERT_GT(full, 0) << "65,535 items, and a height past the bounds limit";
  EXPECT_EQ(requested_height(w.handle, full), 65535 * 58 + 8);
  EXPECT_EQ(call<int>("_UI_TimelineAddItem", w.handle, full, L"one more", L""), -1);
  EXPECT_EQ(last_error(), kLimit);
}

TEST(Descriptions, RowsSplitAtTabOrEqualsAndTheTitleCountsInTheHeight) {
  ScriptWindow w;
  const int d = call<int>("_UI_Descriptions", w.handle, 0, L"", L"Name=Ann|a=b\tc", 0, 0, 300, 0);
  ASSERT_GT(d, 0);
  wchar_t label[16] = {}, value[16] = {};
  call<int>("_UI_DescriptionsGetItemLabel", w.handle, d, 0, label, 16);
  call<int>("_UI_DescriptionsGetItemValue", w.handle, d, 0, value, 16);
  EXPECT_EQ(std::wstring(label) + L"|" + value, L"Name|Ann");
  call<int>("_UI_DescriptionsGetItemLabel", w.handle, d, 1, label, 16);
  call<int>("_UI_DescriptionsGetItemValue", w.handle, d, 1, value, 16);
  EXPECT_EQ(std::wstring(label) + L"|" + value, L"a=b|c") << "the TAB wins over the equals sign";
  // An untitled list is 34 lower. Setting a title adds that back without touching the rows: 92 +
  // 34 = 126.
  EXPECT_EQ(requested_height(w.handle, d), 92) << "2 x 38 + 50 - 34";
  EXPECT_EQ(call<int>("_UI_DescriptionsSetTitle", w.handle, d, L"Person"), 1);
  EXPECT_EQ(requested_height(w.handle, d), 126);
  EXPECT_EQ(w.text_of("_UI_DescriptionsGetTitle", d), L"Person");
  EXPECT_EQ(call<int>("_UI_DescriptionsSetTitle", w.handle, d, nullptr), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // The new row goes to the front, so Name moves from index 0 to 1, where the search then finds
  // it.
  EXPECT_EQ(call<int>("_UI_DescriptionsInsertItem", w.handle, d, 0, L"Id", L"7"), 1);
  EXPECT_EQ(call<int>("_UI_DescriptionsFindItem", w.handle, d, L"name", 0, 0), 1);
  // Three rows have indices 0..2. Setting index 3 is refused and does not append.
  EXPECT_EQ(call<int>("_UI_DescriptionsSetItem", w.handle, d, 3, L"x", L"y"), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_Descriptions", w.handle, 0, nullptr, L"a", 0, 0, 300, 0), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  const int panel = call<int>("_UI_Panel", w.handle, 0, 0, 0, 10, 10);
  EXPECT_EQ(call<int>("_UI_DescriptionsGetItemCount", w.handle, panel), -1);
  EXPECT_EQ(last_error(), kWrongType);
}

}  // namespace
