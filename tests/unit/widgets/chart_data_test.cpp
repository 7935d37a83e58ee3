// The chart's data texts, axis maximum, sampling and point positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "src/widgets/model/chart_data.h"

namespace {

using mui::ChartSample;
using mui::LastErrorCode;

// Kinds 0 to 3 are accepted. A malformed or overflowing number is InvalidArgument, while a
// well-formed one that breaks a rule, such as a negative, is OutOfRange. Kind 2 also needs a sum
// above zero.
TEST(ChartData, ParsesValuesAndLabelsOrGivesTheFirstFailingCode) {
  struct Case {
    int kind;
    const wchar_t* values;
    const wchar_t* labels;
    LastErrorCode code;
  };
  const Case cases[] = {
      {2, L"0|0", nullptr, LastErrorCode::OutOfRange},        {0, L"1|x", nullptr, LastErrorCode::InvalidArgument},
      {0, L"1|-2", nullptr, LastErrorCode::OutOfRange},       {0, L"1|2", L"a|b|c", LastErrorCode::OutOfRange},
      {0, L"", nullptr, LastErrorCode::InvalidArgument},      {0, nullptr, nullptr, LastErrorCode::InvalidArgument},
      {0, L"1||2", nullptr, LastErrorCode::InvalidArgument},  // an empty piece is no number
      {0, L" 1|2", nullptr, LastErrorCode::Success},          {0, L"1 |2", nullptr, LastErrorCode::InvalidArgument},
      {0, L"1e400", nullptr, LastErrorCode::InvalidArgument}, {0, L"inf", nullptr, LastErrorCode::InvalidArgument},
      {0, L"x|-1", nullptr, LastErrorCode::InvalidArgument},  // the first failing piece decides
      {0, L"-1|x", nullptr, LastErrorCode::OutOfRange},       {4, L"1", nullptr, LastErrorCode::OutOfRange},
      {-1, L"1", nullptr, LastErrorCode::OutOfRange},         {2, L"0|5", nullptr, LastErrorCode::Success},
      {1, L"2.5|1e3|0", L"", LastErrorCode::Success},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so nothing an earlier parse stored can affect the next.
    mui::ChartData data;
    EXPECT_EQ(mui::parse_chart_data(c.kind, c.values, c.labels, data), c.code)
        << "kind " << c.kind << " values " << (c.values ? c.values : L"(null)");
  }
  mui::ChartData data;
  ASSERT_EQ(mui::parse_chart_data(0, L"10|2.5|1e3", L"a|", data), LastErrorCode::Success);
  EXPECT_EQ(data.values, (std::vector<double>{10, 2.5, 1000}));
  // Labels are padded with empty strings up to the number of values: "a|" splits into two pieces
  // and the third is added.
  EXPECT_EQ(data.labels, (std::vector<std::wstring>{L"a", L"", L""}));
}

// Kind 2 takes up to 32 values and kind 0 up to 100000. Each limit is tried at its last accepted
// count and at one more.
TEST(ChartData, CountLimitsDependOnTheKind) {
  auto values_text = [](int n) {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += i ? L"|1" : L"1";
    return text;
  };
  mui::ChartData data;
  EXPECT_EQ(mui::parse_chart_data(2, values_text(32).c_str(), nullptr, data), LastErrorCode::Success);
  EXPECT_EQ(mui::parse_chart_data(2, values_text(33).c_str(), nullptr, data), LastErrorCode::OutOfMemory);
  EXPECT_EQ(mui::parse_chart_data(0, values_text(100000).c_str(), nullptr, data), LastErrorCode::Success);
  EXPECT_EQ(mui::parse_chart_data(0, values_text(100001).c_str(), nullptr, data), LastErrorCode::OutOfMemory);
  EXPECT_EQ(mui::parse_chart_data(2, L"1", values_text(33).c_str(), data), LastErrorCode::OutOfMemory)
      << "labels are counted against the limit before they are compared with the values";
  // A single piece without separators cannot exceed a count limit, so OutOfMemory here has to come
  // from the length of the text.
  const std::wstring too_long(mui::kChartTextLimit + 1, L'1');
  EXPECT_EQ(mui::parse_chart_data(0, too_long.c_str(), nullptr, data), LastErrorCode::OutOfMemory);

  // These checks apply to values that are already numbers. An empty set suits kind 2 although its
  // sum is zero, but 40 values exceed its limit of 32.
  EXPECT_TRUE(mui::chart_data_suits_kind(2, {0, 5}));
  EXPECT_FALSE(mui::chart_data_suits_kind(2, {0, 0}));
  EXPECT_TRUE(mui::chart_data_suits_kind(2, {}));
  EXPECT_FALSE(mui::chart_data_suits_kind(2, std::vector<double>(40, 1.0)));
  EXPECT_TRUE(mui::chart_data_suits_kind(0, {0, 0}));
}

TEST(ChartData, NiceCeilingIsOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double v, want;
  };
  // 21 is 2.1 times ten, so it goes up to 5 times ten, while an exact 20 stays. Zero, negative,
  // infinite and NaN input all give 1, which keeps the axis maximum positive and finite. For
  // 1.7e308 the next step, 2e308, does not fit in a double, so the value itself comes back.
  const Case cases[] = {
      {30, 50},
      {20, 20},
      {21, 50},
      {100, 100},
      {101, 200},
      {0.03, 0.05},
      {7, 10},
      {0, 1},
      {-5, 1},
      {1e6, 1e6},
      {1, 1},
      {std::numeric_limits<double>::infinity(), 1},
      {std::numeric_limits<double>::quiet_NaN(), 1},
      {1.7e308, 1.7e308},
  };
  // The comparison allows a few units of rounding, since 0.05 built from a power of ten need not
  // be bit-identical to the literal.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(mui::nice_ceiling(c.v), c.want) << c.v;
}

TEST(ChartData, AxisNumbersUseTheShortestNotation) {
  EXPECT_EQ(mui::format_chart_number(0), L"0");
  EXPECT_EQ(mui::format_chart_number(20), L"20");
  EXPECT_EQ(mui::format_chart_number(2.5), L"2.5");
  EXPECT_EQ(mui::format_chart_number(1e6), L"1e+06");
}

std::vector<int> indices(const std::vector<ChartSample>& samples) {
  std::vector<int> out;
  for (const ChartSample& s : samples) out.push_back(s.index);
  return out;
}

// The arguments after the values are the kind and the number of buckets. The output vector is
// reused throughout, so each call must replace what the previous one left.
TEST(ChartData, SamplingKeepsEachBucketsMinimumAndMaximum) {
  std::vector<ChartSample> samples;
  mui::build_samples({5, 1, 9, 3}, 0, 10, samples);
  EXPECT_EQ(indices(samples), (std::vector<int>{0, 1, 2, 3})) << "points that fit are all kept";

  //                  bucket 0        bucket 1        bucket 2
  const std::vector<double> v = {3, 9, 1, 4, 4, 4, 8, 0, 8};
  // Bucket 0 has its maximum at index 1 and its minimum at 2. Bucket 2 holds 8, 0, 8: the first 8
  // wins the tie, so index 8 is left out.
  mui::build_samples(v, 0, 3, samples);
  EXPECT_EQ(indices(samples), (std::vector<int>{1, 2, 3, 6, 7}))
      << "lines: min and max in index order, one for a flat bucket";
  mui::build_samples(v, 3, 3, samples);
  EXPECT_EQ(indices(samples), (std::vector<int>{1, 2, 3, 6, 7})) << "areas sample as lines";
  mui::build_samples(v, 1, 3, samples);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(indices(samples), (std::vector<int>{1, 3, 6})) << "bars: the first largest";
  // A bar stands for its whole bucket: first and last give the inclusive index range, while index
  // and value belong to the largest point.
  EXPECT_EQ(samples[2].first, 6);
  EXPECT_EQ(samples[2].last, 8);
  EXPECT_EQ(samples[2].value, 8);

  // With no buckets the three bar samples from the previous call must be cleared, not kept.
  mui::build_samples(v, 0, 0, samples);
  EXPECT_TRUE(samples.empty());
  std::vector<double> many(10000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = std::sin(static_cast<double>(i) * 0.01) + 1.0;
  mui::build_samples(many, 0, 300, samples);
  // Two samples at most for each of the 300 buckets.
  EXPECT_LE(samples.size(), 600u);
  // Strictly rising indices show that no point is emitted twice and that minimum and maximum are
  // put in index order.
  for (std::size_t i = 1; i < samples.size(); ++i) ASSERT_LT(samples[i - 1].index, samples[i].index);
}

// The band outline as (pixel column, top, bottom) rows: the top edge's pairs
// of points run left to right, the bottom edge's come back.
struct BandColumn {
  float x, top, bottom;
};

// Each column takes four corners, or eight floats: four in the top edge and four in the bottom
// edge. As the bottom edge runs backwards, column j is read from the end. With two columns and 16
// floats, column 0 has its top at offset 0 and its bottom at offset 12.
std::vector<BandColumn> band_columns(const std::vector<float>& points) {
  std::vector<float> outline;
  mui::chart_band_outline(points.data(), points.size() / 2, outline);
  std::vector<BandColumn> columns;
  const std::size_t corners = outline.size() / 2;
  for (std::size_t j = 0; j < corners / 4; ++j) {
    const float* top = &outline[4 * j];                    // (x, top), (x + 1, top)
    const float* bottom = &outline[outline.size() - 4 * (j + 1)];  // (x + 1, bottom), (x, bottom)
    // Both edges must span exactly one pixel and share their x values, otherwise the top and
    // bottom of different columns would be paired.
    EXPECT_EQ(top[2], top[0] + 1.0f);
    EXPECT_EQ(top[1], top[3]);
    EXPECT_EQ(bottom[0], top[2]);
    EXPECT_EQ(bottom[2], top[0]);
    EXPECT_EQ(bottom[1], bottom[3]);
    columns.push_back({top[0], top[1], bottom[1]});
  }
  return columns;
}

TEST(ChartData, TheBandCoversWhatATwoPixelLineThroughThePointsCovers) {
  struct Case {
    const char* name;
    std::vector<float> points;
    std::vector<BandColumn> columns;
  };
  // A point at x touches columns x - 1 and x, and the covered heights are widened by one pixel up
  // and down. From (0, 0) to (3, 30) the line climbs 10 per column, so column 1 runs from 10 to 20
  // and is drawn from 9 to 21. Points that share a column merge into their lowest and highest,
  // whatever their order.
  const Case cases[] = {
      {"no points", {}, {}},
      {"one point draws into the column left of it and its own", {5, 10}, {{4, 9, 11}, {5, 9, 11}}},
      {"a column's lowest and highest, joined to the next column",
       {0, 10, 0, 20, 1, 5},
       {{-1, 9, 21}, {0, 4, 21}, {1, 4, 6}}},
      {"a step over columns takes its height there",
       {0, 0, 3, 30},
       {{-1, -1, 1}, {0, -1, 11}, {1, 9, 21}, {2, 19, 31}, {3, 29, 31}}},
      {"points in index order, not height order", {2, 50, 2, 40, 2, 60}, {{1, 39, 61}, {2, 39, 61}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BandColumn> got = band_columns(c.points);
    // Equal sizes have to be certain before the loop indexes both vectors.
    ASSERT_EQ(got.size(), c.columns.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.columns[i].x) << "column " << i;
      EXPECT_EQ(got[i].top, c.columns[i].top) << "column " << i;
      EXPECT_EQ(got[i].bottom, c.columns[i].bottom) << "column " << i;
    }
  }
}

// Points spread over width - 1 pixels, so the last one lands on the last pixel: 40 + 2 * 200 / 2 =
// 240. A single point has no spacing to divide by and goes to the middle, 40 + 200 / 2 = 140.
TEST(ChartData, PointPositionsAndTheHoveredPointAgree) {
  EXPECT_EQ(mui::chart_point_x(0, 1, 40, 200), 140);
  EXPECT_EQ(mui::chart_point_x(0, 3, 40, 201), 40);
  EXPECT_EQ(mui::chart_point_x(1, 3, 40, 201), 140);
  EXPECT_EQ(mui::chart_point_x(2, 3, 40, 201), 240);
  EXPECT_EQ(mui::chart_point_x(1, 4, 0, 100), 33);
  struct Case {
    int64_t rel, n;
    int32_t width;
    int32_t want;
  };
  // Three points in 201 pixels sit at 0, 100 and 200. Position 50 is midway and goes to the
  // right-hand point, 49 to the left. Positions outside 0 to 200, or an empty chart, give -1. A
  // width of one pixel leaves no spacing and still has to give point 0.
  const Case cases[] = {
      {-1, 3, 201, -1}, {201, 3, 201, -1}, {0, 3, 201, 0}, {49, 3, 201, 0}, {50, 3, 201, 1},
      {200, 3, 201, 2}, {7, 1, 201, 0},    {0, 5, 1, 0},   {3, 0, 201, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(mui::chart_point_at(c.rel, c.n, c.width), c.want) << c.rel << " of " << c.n;
  // 300 / 48 leaves six whole slots, and 10000 / 6 is rounded up, because 1666 would yield a
  // seventh label.
  EXPECT_EQ(mui::chart_label_step(10000, 300, 48), 1667) << "six label slots";
  EXPECT_EQ(mui::chart_label_step(3, 300, 48), 1);
}

}  // namespace
