#pragma once
// The data grid's limits, metrics, key codes and hit codes, the pages of
// virtual rows, and the text formats of rows and column titles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/base/last_error.h"

namespace mui {

// ---- limits ----------------------------------------------------------------------
inline constexpr int kDataViewMaxColumns = 256;
inline constexpr std::size_t kDataViewCellLimit = 524288;       // UTF-16 units per cell or title
inline constexpr int kDataViewMaxRows = 100000;                 // stored rows
inline constexpr std::size_t kDataViewTextLimit = 67108864;     // UTF-16 units of a rows text
inline constexpr int kDataViewMaxVirtualRows = 1000000;
inline constexpr int kDataViewPageMaxRows = 4096;
inline constexpr int64_t kDataViewPageMaxCells = 262144;
inline constexpr int64_t kDataViewPageMaxBytes = 16777216;
inline constexpr int kDataViewPageMargin = 8;                   // rows asked for above and below the view
inline constexpr int kDataViewRangeSelectThreshold = 200000;    // larger Shift ranges are kept as bounds

// Metrics in logical pixels.
inline constexpr int kDataViewCheckColumn = 36;
inline constexpr int kDataViewCheckBox = 16;
inline constexpr int kDataViewPad = 10;
inline constexpr int kDataViewScrollBar = 10;
inline constexpr int kDataViewMinThumb = 30;
inline constexpr int kDataViewDividerGrab = 4;
inline constexpr int kDataViewMinColumn = 36;
inline constexpr int kDataViewDragThreshold = 5;
inline constexpr int kDataViewDragBand = 18;

// Virtual-key codes the grid answers (the platform's values).
inline constexpr int kGridKeyEnter = 0x0D;
inline constexpr int kGridKeyEscape = 0x1B;
inline constexpr int kGridKeySpace = 0x20;
inline constexpr int kGridKeyPageUp = 0x21;
inline constexpr int kGridKeyPageDown = 0x22;
inline constexpr int kGridKeyEnd = 0x23;
inline constexpr int kGridKeyHome = 0x24;
inline constexpr int kGridKeyUp = 0x26;
inline constexpr int kGridKeyDown = 0x28;
inline constexpr int kGridKeyDelete = 0x2E;
inline constexpr int kGridKeyA = 0x41;

// What a point of the grid is over.
enum CellHit : int { kHitNothing = 0, kHitHeader = 1, kHitHeaderCheck = 2, kHitCell = 3, kHitRowCheck = 4,
                     kHitScrollBar = 5 };

// Outcome of supplying and committing a page of virtual rows.
enum class RangeStatus : int { Done = 0, BadArgument = 1, OutsidePage = 2, NoPage = 3, TooLong = 4 };

struct RangePageCell {
  std::wstring text;
  uint32_t text_colour = 0;
  uint32_t background = 0;
};

struct RangePageRow {
  int64_t id = 0;  // 0 until the script supplies the row
  uint32_t colour = 0;
  std::vector<RangePageCell> cells;
};

// One page of virtual rows asked of the script.
struct RangePage {
  uint64_t token = 0;  // never 0
  uint64_t revision = 0;
  int first = 0;
  int count = 0;
  int64_t text_bytes = 0;  // 2 x UTF-16 units of all cell texts
  std::vector<RangePageRow> rows;
};

struct CellStyle {
  uint32_t text_colour = 0;
  uint32_t background = 0;
};

// scaled_metric: max(logical, 1) x scale rounded half away from zero, at
// least 1, INT_MAX when it does not fit.
int scaled_metric(int logical, float scale);
// Cut at every `separator`; empty pieces kept, an empty text is one piece.
std::vector<std::wstring> split_at(std::wstring_view text, wchar_t separator);
// One row: one trailing CR dropped, cut at every TAB (empty cells kept).
std::vector<std::wstring> split_row_text(std::wstring_view text);
// Header titles: cut at every "|" and TAB; an empty text is one empty title.
std::vector<std::wstring> split_column_text(std::wstring_view text);

// The creation texts cut once: the column titles and the non-empty rows, each
// row's cells as given (neither padded nor cut to the column count).
struct DataViewTable {
  std::vector<std::wstring> columns;
  std::vector<std::vector<std::wstring>> rows;
};

// Cuts the creation texts: titles at "|" and TAB (an empty text gives no
// titles), rows at LF with one CR before it dropped and empty lines skipped,
// cells at TAB. Stops at the first fault met and names it: OutOfMemory for a
// text, title or cell over its length limit, more rows or more cells in a row
// than the limits allow, OutOfRange for a row with more cells than there are
// titles. Success with the whole table otherwise. With `stop_at_fault` false
// the whole table is cut in any case (the fault is still named).
LastErrorCode parse_creation_texts(std::wstring_view column_text, std::wstring_view rows_text, DataViewTable& out,
                                   bool stop_at_fault = true);

}  // namespace mui
