/*
 * Checks how a padded list is divided into rows and how a point is mapped back to a row index.
 * Both directions must agree on the row edges, or a click would pick a different row from the one
 * drawn there.
 */
#include "src/core/layout/item_rows.h"

#include <gtest/gtest.h>

namespace mui {
namespace {

TEST(ItemRows, RowsShareTheInnerHeightEvenly) {
  const Rect menu{10, 20, 100, 8 + 3 * 38};  // three rows of 38 inside a padding of 4
  // Height 14 less twice the padding of 2 leaves 10. Row 2 starts at 2 + 10 * 2 / 3 = 8 and gets
  // the last 4 pixels; row 0 gets 3.
  const Rect uneven{0, 0, 50, 10 + 2 * 2};   // ten pixels for three rows
  const struct {
    const char* what;
    Rect list;
    int index, count, padding;
    Rect want;
  } cases[] = {
      {"first row", menu, 0, 3, 4, {14, 24, 92, 38}},
      {"last row", menu, 2, 3, 4, {14, 100, 92, 38}},
      {"index -1", menu, -1, 3, 4, {}},
      {"index = count", menu, 3, 3, 4, {}},
      {"the remainder goes to the later rows", uneven, 0, 3, 2, {2, 2, 46, 3}},
      {"the remainder goes to the later rows", uneven, 2, 3, 2, {2, 8, 46, 4}},
      {"padding eats the list", Rect{0, 0, 50, 8}, 0, 1, 4, {}},
      {"a list narrower than its padding", Rect{0, 0, 6, 40}, 0, 1, 4, {4, 4, 0, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(item_row_rect(c.list, c.index, c.count, c.padding), c.want);
  }
}

// Rows start at y = 24, 62 and 100, and the last ends before 138. Side padding still hits: x = 10
// and x = 109 count, although the row rectangles span 14 to 106.
TEST(ItemRows, TheRowUnderAPoint) {
  const Rect menu{10, 20, 100, 8 + 3 * 38};
  const struct {
    int x, y, count;
    int want;
  } cases[] = {
      {50, 24, 3, 0},  {50, 61, 3, 0},  {50, 62, 3, 1},   {50, 137, 3, 2},
      {50, 138, 3, -1},  // the bottom padding
      {50, 23, 3, -1},   // the top padding
      {9, 70, 3, -1},    {110, 70, 3, -1}, {109, 70, 3, 1}, {10, 70, 3, 1},
      {50, 50, 0, -1},   // no rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(item_row_at(menu, c.x, c.y, c.count, 4), c.want);
  }
}

}  // namespace
}  // namespace mui
