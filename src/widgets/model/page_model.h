#pragma once
// The pagination's model (items, page size, page count, current page) and the
// entries its strip shows: previous, page numbers with ellipses when there are
// more pages than cells, next.
#include <cstdint>
#include <vector>

namespace mui {

// Entries of the strip besides page numbers (which are > 0).
inline constexpr int32_t kPageEllipsis = 0;
inline constexpr int32_t kPagePrevious = -1;
inline constexpr int32_t kPageNext = -2;

struct PageModel {
  int32_t total = 0;       // items paged through, >= 0
  int32_t page_size = 10;  // items per page, >= 1
  int32_t page_count = 1;  // ceil(total / page_size), at least 1
  int32_t page = 1;        // 1..page_count
};

// total below 0 counts as 0, a page size below 1 as 10; the page is kept
// (1 when below 1) and clamped to the page count.
PageModel make_page_model(int32_t total, int32_t page_size, int32_t page);

// The page a request lands on: at least 1, at most the page count.
int32_t clamp_page(const PageModel& model, int64_t page);

// Previous, then min(page count, W) entries with W = max(cells - 2, 5), then
// next. When the pages do not fit, the first and last page stay and ellipses
// stand for the pages left out around the current one.
std::vector<int32_t> page_entries(int32_t page_count, int32_t page, int32_t cells);

}  // namespace mui
