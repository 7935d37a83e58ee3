/*
 * Normalises pagination figures and lays out the strip's entries. make_page_model brings raw input
 * into range, clamp_page fits a requested page to that result, and page_entries works from plain
 * numbers, returning page numbers mixed with the non-positive marker constants.
 */
#include "src/widgets/model/page_model.h"

#include <algorithm>

namespace mui {

PageModel make_page_model(int32_t total, int32_t page_size, int32_t page) {
  PageModel m;
  m.total = std::max(total, 0);
  m.page_size = page_size <= 0 ? 10 : page_size;
  // 64 bits, because total + page_size - 1 can pass the int32 range; 95 items at 10 a page give
  // 104 / 10 = 10.
  const int64_t count = (int64_t{m.total} + m.page_size - 1) / m.page_size;
  m.page_count = static_cast<int32_t>(std::max<int64_t>(count, 1));
  m.page = page <= 0 ? 1 : std::min(page, m.page_count);
  return m;
}

int32_t clamp_page(const PageModel& model, int64_t page) {
  return static_cast<int32_t>(std::clamp<int64_t>(page, 1, std::max(model.page_count, 1)));
}

std::vector<int32_t> page_entries(int32_t page_count, int32_t page, int32_t cells) {
  std::vector<int32_t> out;
  out.push_back(kPagePrevious);
  const int64_t w = std::max<int64_t>(int64_t{cells} - 2, 5);
  const int64_t n = page_count;
  const int64_t p = page;
  auto pages = [&](int64_t from, int64_t to) {
    for (int64_t i = from; i <= to; ++i) out.push_back(static_cast<int32_t>(i));
  };
  if (n <= w) {
    pages(1, n);
  } else if (p <= w - 2) {
    pages(1, w - 2);
    out.push_back(kPageEllipsis);
    out.push_back(static_cast<int32_t>(n));
  } else if (p >= n - w + 3) {
    out.push_back(1);
    out.push_back(kPageEllipsis);
    pages(n - w + 3, n);
  } else {
    out.push_back(1);
    out.push_back(kPageEllipsis);
    // With w = 7, 20 pages and page 10, first is 9: the strip shows 1, ellipsis, 9 to 11,
    // ellipsis, 20, again seven entries.
    const int64_t first = p - (w - 4) / 2;
    pages(first, first + w - 5);
    out.push_back(kPageEllipsis);
    out.push_back(static_cast<int32_t>(n));
  }
  out.push_back(kPageNext);
  return out;
}

}  // namespace mui
