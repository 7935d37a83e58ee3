// The pagination's model and the entries of its strip.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "src/widgets/model/page_model.h"

namespace {

// The entries as a script reader sees them: < previous, > next, ~ ellipsis.
std::string show(const std::vector<int32_t>& entries) {
  std::string out;
  for (int32_t e : entries) {
    if (!out.empty()) out += ' ';
    // Page numbers and the three markers share one int32_t list, so the markers are tested first
    // and whatever remains prints as a number.
    out += e == mui::kPagePrevious   ? "<"
           : e == mui::kPageNext     ? ">"
           : e == mui::kPageEllipsis ? "~"
                                     : std::to_string(e);
  }
  return out;
}

TEST(PageModel, PageCountIsTheCeilingAndThePageIsClamped) {
  struct Case {
    int32_t total, size, page;
    int32_t want_size, want_count, want_page;
  };
  // The page count rounds up and is at least 1: 95 items by 10 give 10 pages, 101 give 11, and 0
  // or -5 items still give one. A size below 1 becomes 10. In the last row a 32-bit total + size -
  // 1 would overflow.
  const Case cases[] = {
      {0, 10, 1, 10, 1, 1},
      {95, 10, 12, 10, 10, 10},
      {100, 10, 3, 10, 10, 3},
      {101, 10, 11, 10, 11, 11},
      {5, 0, 1, 10, 1, 1},
      {5, -3, 0, 10, 1, 1},
      {-5, 10, 2, 10, 1, 1},
      {INT_MAX, 1, INT_MAX, 1, INT_MAX, INT_MAX},
      {INT_MAX, INT_MAX, 2, INT_MAX, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << "/" << c.size << " page " << c.page);
    const mui::PageModel m = mui::make_page_model(c.total, c.size, c.page);
    EXPECT_EQ(m.page_size, c.want_size);
    EXPECT_EQ(m.page_count, c.want_count);
    EXPECT_EQ(m.page, c.want_page);
  }
  const mui::PageModel m = mui::make_page_model(95, 10, 1);
  EXPECT_EQ(mui::clamp_page(m, 0), 1);
  EXPECT_EQ(mui::clamp_page(m, 11), 10);
  // Narrowed to 32 bits this value would wrap to INT_MIN and clamp to 1, so getting 10 shows that
  // the clamp sees the whole 64-bit page.
  EXPECT_EQ(mui::clamp_page(m, int64_t{INT_MAX} + 1), 10);
}

TEST(PageModel, EntriesShowFirstLastAndTheCurrentNeighbourhood) {
  struct Case {
    int32_t count, page, cells;
    const char* want;
  };
  // The cell count includes both arrows. With 10 cells, the arrows, pages 1 and 20 and two
  // ellipses leave 4 for the middle, so page 10 gets 8 to 11. With 9 cells page 5 still fits the
  // unbroken run from 1, and page 6 is the first to need an ellipsis on both sides.
  const Case cases[] = {
      {20, 1, 9, "< 1 2 3 4 5 ~ 20 >"},
      {20, 5, 9, "< 1 2 3 4 5 ~ 20 >"},
      {20, 6, 9, "< 1 ~ 5 6 7 ~ 20 >"},
      {20, 10, 9, "< 1 ~ 9 10 11 ~ 20 >"},
      {20, 16, 9, "< 1 ~ 16 17 18 19 20 >"},
      {20, 20, 9, "< 1 ~ 16 17 18 19 20 >"},
      {100, 50, 9, "< 1 ~ 49 50 51 ~ 100 >"},
      {7, 4, 9, "< 1 2 3 4 5 6 7 >"},
      {1, 1, 1, "< 1 >"},
      {20, 10, 1, "< 1 ~ 10 ~ 20 >"},          // never fewer than 5 between
      {20, 10, 10, "< 1 ~ 8 9 10 11 ~ 20 >"},  // an even middle puts the page right of centre
      {20, 14, 10, "< 1 ~ 12 13 14 15 ~ 20 >"},
      {20, 15, 10, "< 1 ~ 15 16 17 18 19 20 >"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(mui::page_entries(c.count, c.page, c.cells)), c.want)
        << c.count << " pages, page " << c.page << ", " << c.cells << " cells";
  }
}

}  // namespace
