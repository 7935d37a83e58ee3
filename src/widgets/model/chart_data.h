#pragma once
// The chart's data rules, free of drawing: the two "|"-separated texts a
// script hands over (values in the "C" number syntax, labels), what each kind
// accepts, the round axis maximum, the per-pixel minimum and maximum sampling
// of long series, and the point positions that painting and hovering share.
#include <cstdint>
#include <string>
#include <vector>

#include "src/core/base/last_error.h"

namespace mui {

enum ChartKind : int32_t { ChartLine = 0, ChartBar = 1, ChartPie = 2, ChartArea = 3 };
inline constexpr int32_t kChartKindLast = ChartArea;
inline constexpr std::size_t kPieChartLimit = 32;
inline constexpr std::size_t kChartLimit = 100000;
// Longest values or labels text: a bounded scan stops one unit past it.
inline constexpr std::size_t kChartTextLimit = 4194304;
inline constexpr std::size_t kChartLabelLimit = 32768;

// Points a chart of the kind may hold.
std::size_t chart_point_limit(int32_t kind);

// The points as drawn: `index` is the point whose position and label stand
// for the sample, first..last the points it covers.
struct ChartSample {
  int32_t index = 0;
  int32_t first = 0;
  int32_t last = 0;
  double value = 0.0;
};

struct ChartData {
  std::vector<double> values;
  std::vector<std::wstring> labels;  // as many as values (padded with empty labels)
};

// Parses the creator's and the data setter's texts for a chart of `kind`.
// Success, or the code: 7 kind above 3, more labels than values, a negative
// value or a pie without a positive value; 9 more points than the kind holds
// or a text too long; 4 no values or a piece that is not a whole finite number.
LastErrorCode parse_chart_data(int32_t kind, const wchar_t* values, const wchar_t* labels, ChartData& out);

// Whether values already held suit the kind: a pie holds at most 32 points
// and, when not empty, at least one above 0.
bool chart_data_suits_kind(int32_t kind, const std::vector<double>& values);

// The axis maximum: 1, 2 or 5 times the power of ten at or above v (1 for a
// value that is not positive and finite).
double nice_ceiling(double v);

// Samples of the values for a plot `width` pixels wide: every point when they
// fit, else per pixel bucket its first largest value (bars) or its first
// smallest and first largest values in index order (lines and areas).
void build_samples(const std::vector<double>& values, int32_t kind, int32_t width, std::vector<ChartSample>& out);

// What a line 2 pixels wide through `count` points (x, y pairs on whole
// pixels, x never decreasing) covers, as one closed outline in (x, y) pairs:
// a point at x draws into the pixel columns x - 1 and x, so each pixel column
// reaches from the highest to the lowest point of the two point columns that
// touch it, one pixel beyond at either end; a column that a longer step
// passes over takes the step's height there. The top edge runs left to
// right, then the bottom edge back. Empty for no points.
void chart_band_outline(const float* points, std::size_t count, std::vector<float>& out);

// x of point i of n on a plot from `left`, `width` pixels wide.
int32_t chart_point_x(int64_t i, int64_t n, int32_t left, int32_t width);

// The point nearest to `rel` pixels right of the plot's left edge, or -1
// outside the plot.
int32_t chart_point_at(int64_t rel, int64_t n, int32_t width);

// Draw every label_step-th label (and the last one) so that labels keep the
// given spacing on a plot `width` pixels wide.
int64_t chart_label_step(int64_t n, int32_t width, int32_t spacing);

// "%g" of a value: the axis and tooltip number format.
std::wstring format_chart_number(double v);

}  // namespace mui
