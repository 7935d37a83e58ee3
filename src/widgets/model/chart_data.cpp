/*
 * Turns chart texts into checked values and labels, and turns values into what a plot needs.
 * parse_chart_data measures and counts both texts before it allocates, then converts piece by
 * piece. For drawing, build_samples thins a long series to the plot's width and chart_band_outline
 * turns pixel points into a closed shape. chart_point_x and chart_point_at are inverse mappings
 * with the same end points, so a hovered pixel leads back to the point drawn there. The functions
 * share no state.
 */
#include "src/widgets/model/chart_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "src/core/base/frame_rules.h"
#include "src/core/text/text_utils.h"

namespace mui {

namespace {

// Number of pieces of a text ("|" + 1; none for NULL or empty), or false when
// the text is longer than the chart accepts.
bool count_pieces(const wchar_t* text, std::size_t* length, std::size_t* pieces) {
  *length = 0;
  *pieces = 0;
  if (text == nullptr || text[0] == L'\0') return true;
  *length = bounded_length(text, kChartTextLimit);
  // Over the limit the measured length is not the real one, so the text is refused before its
  // separators are counted.
  if (*length > kChartTextLimit) return false;
  *pieces = 1 + static_cast<std::size_t>(std::count(text, text + *length, L'|'));
  return true;
}

}  // namespace

std::size_t chart_point_limit(int32_t kind) { return kind == ChartPie ? kPieChartLimit : kChartLimit; }

// Checks run in a fixed order, so a text with several faults reports the first: kind, then size of
// values, size of labels, no values, too many labels, and last the numbers themselves.
LastErrorCode parse_chart_data(int32_t kind, const wchar_t* values, const wchar_t* labels, ChartData& out) {
  if (kind < 0 || kind > kChartKindLast) return LastErrorCode::OutOfRange;
  const std::size_t limit = chart_point_limit(kind);
  std::size_t values_length = 0, value_count = 0, labels_length = 0, label_count = 0;
  if (!count_pieces(values, &values_length, &value_count) || value_count > limit) return LastErrorCode::OutOfMemory;
  if (!count_pieces(labels, &labels_length, &label_count) || label_count > limit) return LastErrorCode::OutOfMemory;
  if (value_count == 0) return LastErrorCode::InvalidArgument;
  if (label_count > value_count) return LastErrorCode::OutOfRange;

  // Filled locally and moved out at the end, so a failure leaves the caller's data as it was.
  ChartData data;
  data.values.reserve(value_count);
  const std::wstring_view all(values, values_length);
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = all.find(L'|', start);
    const std::wstring_view piece =
        all.substr(start, bar == std::wstring_view::npos ? std::wstring_view::npos : bar - start);
    double v = 0.0;
    if (!parse_double_c_locale(piece, &v)) return LastErrorCode::InvalidArgument;
    if (v < 0.0) return LastErrorCode::OutOfRange;
    data.values.push_back(v);
    if (bar == std::wstring_view::npos) break;
    start = bar + 1;
  }
  if (kind == ChartPie && std::none_of(data.values.begin(), data.values.end(), [](double v) { return v > 0.0; })) {
    return LastErrorCode::OutOfRange;
  }
  if (labels_length > 0) data.labels = split_on_char(std::wstring_view(labels, labels_length), L'|');
  // Surplus labels were refused above, so this only pads: three values with the labels "a|b" get
  // an empty third one.
  data.labels.resize(data.values.size());
  out = std::move(data);
  return LastErrorCode::Success;
}

// Unlike parse_chart_data, this accepts an empty list for every kind.
bool chart_data_suits_kind(int32_t kind, const std::vector<double>& values) {
  if (kind != ChartPie) return values.size() <= kChartLimit;
  if (values.size() > kPieChartLimit) return false;
  return values.empty() || std::any_of(values.begin(), values.end(), [](double v) { return v > 0.0; });
}

double nice_ceiling(double v) {
  // Written as a negated comparison so that NaN is caught too.
  if (!(v > 0.0) || !std::isfinite(v)) return 1.0;
  const double p = std::pow(10.0, std::floor(std::log10(v)));
  const double d = v / p;
  // For 37 the power is 10 and d is 3.7, which rounds to 5 and gives 50; for 0.07 d is about 7,
  // which gives 0.1.
  const double rounded = d <= 1.0 ? 1.0 : d <= 2.0 ? 2.0 : d <= 5.0 ? 5.0 : 10.0;
  const double result = rounded * p;
  // Near the largest double the rounded value can overflow: 1.7e308 would become 2e308, so v
  // itself is returned.
  return std::isfinite(result) ? result : v;
}

void build_samples(const std::vector<double>& values, int32_t kind, int32_t width, std::vector<ChartSample>& out) {
  out.clear();
  const int64_t n = static_cast<int64_t>(values.size());
  if (n == 0 || width <= 0) return;
  const int64_t buckets = std::min<int64_t>(std::max(width, 1), n);
  if (n <= buckets) {
    out.reserve(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      const auto at = static_cast<int32_t>(i);
      out.push_back({at, at, at, values[static_cast<std::size_t>(i)]});
    }
    return;
  }
  out.reserve(static_cast<std::size_t>(kind == ChartBar ? buckets : 2 * buckets));
  const double* v = values.data();
  for (int64_t b = 0; b < buckets; ++b) {
    // Ten values in four buckets split at 0, 2, 5, 7 and 10. There are more values than buckets
    // here, so none is empty. The product needs 64 bits: 100000 points can push it towards 1e10.
    const int64_t lo = b * n / buckets;
    const int64_t hi = (b + 1) * n / buckets;
    int64_t low_at = lo, high_at = lo;
    for (int64_t i = lo + 1; i < hi; ++i) {
      // Strict comparisons keep the first of equal values; in a flat bucket both indices stay at
      // lo and a line gets one sample instead of two.
      if (v[i] < v[low_at]) low_at = i;
      if (v[i] > v[high_at]) high_at = i;
    }
    if (kind == ChartBar) {
      out.push_back(
          {static_cast<int32_t>(high_at), static_cast<int32_t>(lo), static_cast<int32_t>(hi - 1), v[high_at]});
      continue;
    }
    const int64_t first = std::min(low_at, high_at);
    const int64_t second = std::max(low_at, high_at);
    // Index order keeps the line running left to right. Each of these samples covers only its own
    // point, while a bar's sample covers its whole bucket.
    out.push_back({static_cast<int32_t>(first), static_cast<int32_t>(first), static_cast<int32_t>(first), v[first]});
    if (second != first) {
      out.push_back(
          {static_cast<int32_t>(second), static_cast<int32_t>(second), static_cast<int32_t>(second), v[second]});
    }
  }
}

void chart_band_outline(const float* points, std::size_t count, std::vector<float>& out) {
  out.clear();
  if (points == nullptr || count == 0) return;
  const int64_t first = std::llround(points[0]);
  const int64_t last = std::max(first, static_cast<int64_t>(std::llround(points[2 * (count - 1)])));
  const std::size_t columns = static_cast<std::size_t>(last - first + 1);
  // The infinities let the first add to a column set both ends. Every column receives at least one
  // add, as the loop below fills the gaps between points.
  std::vector<float> lo(columns, std::numeric_limits<float>::infinity());
  std::vector<float> hi(columns, -std::numeric_limits<float>::infinity());
  const auto add = [&](int64_t x, float y) {
    const std::size_t c = static_cast<std::size_t>(x - first);
    lo[c] = std::min(lo[c], y);
    hi[c] = std::max(hi[c], y);
  };
  int64_t previous_x = first;
  float previous_y = points[1];
  for (std::size_t k = 0; k < count; ++k) {
    // Clamping keeps x from stepping back or passing the last column, so add never indexes outside
    // lo and hi.
    const int64_t x = std::clamp<int64_t>(std::llround(points[2 * k]), previous_x, last);
    const float y = points[2 * k + 1];
    // Interpolates the columns a step skips: from (0, 0) to (4, 8) columns 1, 2 and 3 get 2, 4 and
    // 6. Without a gap the loop does not run, so the division never sees zero.
    for (int64_t between = previous_x + 1; between < x; ++between) {
      add(between, previous_y + (y - previous_y) * static_cast<float>(between - previous_x) /
                                    static_cast<float>(x - previous_x));
    }
    add(x, y);
    previous_x = x;
    previous_y = y;
  }
  // Pixel column first - 1 + j is touched by the point columns j - 1 and j.
  const std::size_t pixels = columns + 1;
  std::vector<float> top(pixels), bottom(pixels);
  for (std::size_t j = 0; j < pixels; ++j) {
    // The outermost pixels touch just one point column, so the index is held at the edge. A single
    // point at (5, 10) yields two pixels, x 4 to 6, from 9 to 11.
    const std::size_t left = j == 0 ? 0 : j - 1;
    const std::size_t right = std::min(j, columns - 1);
    top[j] = std::min(lo[left], lo[right]) - 1.0f;
    bottom[j] = std::max(hi[left], hi[right]) + 1.0f;
  }
  out.reserve(pixels * 8);
  for (std::size_t j = 0; j < pixels; ++j) {
    const float x = static_cast<float>(first - 1 + static_cast<int64_t>(j));
    out.insert(out.end(), {x, top[j], x + 1.0f, top[j]});
  }
  // Walks back with the right corner first, so the outline continues from the end of the top edge
  // without crossing itself. The test before the decrement suits an unsigned index.
  for (std::size_t j = pixels; j-- > 0;) {
    const float x = static_cast<float>(first - 1 + static_cast<int64_t>(j));
    out.insert(out.end(), {x + 1.0f, bottom[j], x, bottom[j]});
  }
}

int32_t chart_point_x(int64_t i, int64_t n, int32_t left, int32_t width) {
  if (n <= 1) return static_cast<int32_t>(int64_t{left} + width / 2);
  // The first point lands on left and the last on left + width - 1: with five points, left 10 and
  // width 101, point 1 is at 10 + 25 = 35.
  const double x = static_cast<double>(int64_t{width} - 1) * static_cast<double>(i) / static_cast<double>(n - 1);
  return static_cast<int32_t>(int64_t{left} + std::llround(x));
}

int32_t chart_point_at(int64_t rel, int64_t n, int32_t width) {
  if (n <= 0 || width <= 0 || rel < 0 || rel >= width) return -1;
  // Handled apart because a width of 1 would divide by zero below.
  if (n == 1 || width == 1) return 0;
  const int64_t index =
      std::llround(static_cast<double>(n - 1) * static_cast<double>(rel) / static_cast<double>(int64_t{width} - 1));
  return index >= 0 && index < n ? static_cast<int32_t>(index) : -1;
}

int64_t chart_label_step(int64_t n, int32_t width, int32_t spacing) {
  // Width 300 at spacing 70 has 4 slots, so ten labels get step 3, rounded up. A zero spacing
  // counts as 1, and a plot narrower than the spacing still has one slot.
  const int64_t slots = std::max<int64_t>(width / std::max(spacing, 1), 1);
  return std::max<int64_t>((n + slots - 1) / slots, 1);
}

std::wstring format_chart_number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace mui
