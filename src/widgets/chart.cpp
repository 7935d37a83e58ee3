/*
 * Draws a series of values as a pie with a legend, or as a line, area or bar plot with axes and a
 * tooltip. Values are first reduced to samples for the current plot width, and a line or area with
 * more points than pixels is further turned into kept outlines. Both caches are rebuilt during
 * paint, when the size differs or recompute_chart has marked them stale. Pointer moves only update
 * the hovered index, which the next paint shows as a highlight and a tooltip, so the hit test and
 * the plot must use the same margins.
 */
#include "src/widgets/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/paint_units.h"

namespace mui {

Chart::Chart(int32_t chart_kind, ChartData data)
    : kind(chart_kind), values(std::move(data.values)), labels(std::move(data.labels)) {
  recompute_chart();
}

Chart::~Chart() {
  samples.clear();
  labels.clear();
  values.clear();
}

std::wstring_view Chart::type_name() const { return L"Chart"; }

// Has to run after any change to values or kind, because paint compares just sizes and would
// otherwise go on using samples and outlines of the old data. The hovered index is dropped too, as
// it may lie beyond the new series. The maximum starts at 0, so an empty or all-zero series gives
// 0.
void Chart::recompute_chart() {
  max_value = 0.0;
  for (double v : values) max_value = std::max(max_value, v);
  hover = -1;
  sample_width = -1;
  samples.clear();
  shapes_w_ = -1;
  line_bands_.clear();
  area_shape_.reset();
}

void Chart::replace_data(ChartData data) {
  // After the swaps the old vectors belong to the parameter and are released with it.
  values.swap(data.values);
  labels.swap(data.labels);
  recompute_chart();
}

void Chart::on_mouse_leave() {
  Element::on_mouse_leave();
  if (hover != -1) {
    hover = -1;
    invalidate_self();
  }
}

void Chart::on_mouse_move(int x, int y) {
  // A pie has no hovered point, hence no tooltip.
  if (kind == ChartPie) return;
  if (!bounds.contains(x, y)) {
    if (hover != -1) {
      hover = -1;
      invalidate_self();
    }
    return;
  }
  const float s = window_scale();
  // These margins repeat those of paint_plot: at scale 1 a chart 300 wide has a plot of 300 - 12 -
  // 40 = 248 pixels that starts 40 from its left edge. Change them in both places, or the pointer
  // will pick the wrong point.
  const int32_t left = scaled(40.0f, s);
  const int32_t pw = bounds.w - scaled(12.0f, s) - left;
  if (values.empty() || pw <= 0) {
    hover = -1;
    return;
  }
  const int32_t index =
      chart_point_at(int64_t{x} - (int64_t{bounds.x} + left), static_cast<int64_t>(values.size()), pw);
  // Repaints when the pointer reaches another point, not on each move.
  if (index != hover) {
    hover = index;
    invalidate_self();
  }
}

void Chart::paint(RenderContext& ctx, const Theme& theme) {
  // An empty series draws nothing, not even the axes.
  if (values.empty()) return;
  if (kind == ChartPie) {
    paint_pie(ctx, theme);
  } else {
    paint_plot(ctx, theme);
  }
}

void Chart::paint_pie(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  const double m = max_value;
  // The maximum is a divisor below, so a series of zeros has no pie.
  if (m <= 0.0) return;
  double share_sum = 0.0, sum = 0.0;
  for (double v : values) {
    // Values are scaled by the maximum first, so that large numbers add up as shares of at most 1.
    // For 1, 1, 2 the shares are 0.5, 0.5 and 1, their sum is 2, and the sweeps come to 90, 90 and
    // 180 degrees.
    share_sum += v / m;
    sum += v;
  }
  if (share_sum <= 0.0) return;
  // The pie takes at most the left half of the width and leaves the rest to the legend.
  const int32_t d = std::min(r.w / 2, r.h);
  const int32_t margin = scaled(8.0f, s);
  if (d <= 2 * margin) return;
  const float cx = static_cast<float>(r.x + d / 2);
  const float cy = static_cast<float>(r.y + r.h / 2);
  const float radius = logical_of(ctx, static_cast<float>(d / 2 - margin));
  double angle = -90.0;
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double sweep = values[i] / m * 360.0 / share_sum;
    ctx.fill_pie_slice(cx, cy, radius, static_cast<float>(angle), static_cast<float>(sweep), kChartPalette[i % 8]);
    angle += sweep;
  }

  const int32_t x0 = r.x + d + scaled(24.0f, s);
  const int32_t row_h = std::max(scaled(26.0f, s), 1);
  // The legend lists the leading points that fit and leaves out the others. At scale 1 a height of
  // 100 holds 100 / 26 = 3 rows, and the block of 78 starts 11 below the top to be centred.
  const int64_t rows = std::min<int64_t>(static_cast<int64_t>(n), std::max(r.h / row_h, 0));
  const int32_t top = r.y + static_cast<int32_t>((r.h - rows * row_h) / 2);
  const int32_t swatch = scaled(14.0f, s);
  for (int64_t i = 0; i < rows; ++i) {
    const int32_t row_y = top + static_cast<int32_t>(i) * row_h;
    ctx.fill_rounded_rect(Rect{x0, row_y + scaled(5.0f, s), swatch, swatch}, kChartPalette[i % 8], 3.0f);
    wchar_t percent[32];
    std::swprintf(percent, 32, L"  %.0f%%", values[static_cast<std::size_t>(i)] / sum * 100.0);
    const int32_t text_x = x0 + scaled(22.0f, s);
    // Relies on there being a label for every value; the index is not checked here.
    ctx.draw_text(labels[static_cast<std::size_t>(i)] + percent, Rect{text_x, row_y, r.x + r.w - text_x, row_h},
                  theme.text_primary, theme.font_size - 1.0f, theme.font_family, kAlignLeading, kAlignCentre, false,
                  false);
  }
}

// Drawing order matters: grid lines first, then the series, then the two axes over its edges, and
// the tooltip on top of everything.
void Chart::paint_plot(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const float F = theme.font_size;
  const std::wstring& family = theme.font_family;
  const Rect& r = bounds;
  const int32_t axis_w = scaled(40.0f, s);
  const int32_t left = r.x + axis_w;
  const int32_t top = r.y + scaled(10.0f, s);
  const int32_t pw = r.w - scaled(12.0f, s) - axis_w;
  const int32_t ph = r.h - scaled(10.0f, s) - scaled(26.0f, s);
  if (pw < 1 || ph < 1) return;
  const int32_t bottom = top + ph;
  double a = nice_ceiling(max_value);
  // The axis limit divides every height below, so it must not be 0.
  if (a <= 0.0) a = 1.0;
  // Maps 0 to the bottom and the axis limit to the top, in whole pixels. With a plot 200 high and
  // a limit of 100, the value 25 lies 50 above the bottom.
  const auto height_of = [&](double v) { return static_cast<float>(bottom - static_cast<int64_t>(ph * v / a)); };

  for (int k = 0; k <= 5; ++k) {
    const double v = k * a / 5.0;
    const float line_y = height_of(v);
    ctx.draw_line(static_cast<float>(left), line_y, static_cast<float>(left + pw), line_y, theme.divider, 0.8f);
    const Rect label{r.x, static_cast<int32_t>(line_y) - scaled(8.0f, s), axis_w - scaled(6.0f, s), scaled(16.0f, s)};
    ctx.draw_text(format_chart_number(v), label, theme.text_secondary, F - 2.0f, family, kAlignTrailing, kAlignCentre,
                  false, false);
  }

  // Samples depend on the width alone. Heights are applied while drawing, so a change of height
  // needs no new samples here.
  if (sample_width != pw) {
    sample_width = pw;
    build_samples(values, kind, pw, samples);
  }
  const int64_t n = static_cast<int64_t>(values.size());
  const auto xpos = [&](int64_t i) { return static_cast<float>(chart_point_x(i, n, left, pw)); };
  const int32_t spacing = std::max(scaled(48.0f, s), 1);
  const int64_t step = chart_label_step(n, pw, spacing);
  const auto draw_label = [&](int64_t i) {
    // Draws the label of each step-th point and of the last one; other indexes, missing labels and
    // empty ones are skipped, so callers may pass any point of the series.
    if (i >= static_cast<int64_t>(labels.size()) || (i % step != 0 && i != n - 1)) return;
    const std::wstring& label = labels[static_cast<std::size_t>(i)];
    if (label.empty()) return;
    const Rect box{static_cast<int32_t>(xpos(i)) - spacing / 2, bottom + scaled(3.0f, s), spacing, scaled(20.0f, s)};
    ctx.draw_text(label, box, theme.text_secondary, F - 2.0f, family, kAlignCentre, kAlignCentre, false, false);
  };

  if (kind == ChartBar) {
    // Each sample gets an equal slot, and its bar fills 72% of it, centred. For a plot 240 wide
    // with 6 samples the slot is 40, the bar 28 and the offset 6, so the third bar starts at 2 *
    // 40 + 6 = 86.
    const double slot = static_cast<double>(pw) / static_cast<double>(std::max<std::size_t>(samples.size(), 1));
    const int32_t bar_w = std::max(static_cast<int32_t>(std::floor(slot * 0.72)), 1);
    const double offset = (slot - bar_w) * 0.5;
    for (std::size_t j = 0; j < samples.size(); ++j) {
      const ChartSample& sample = samples[j];
      const int32_t bar_x = left + static_cast<int32_t>(std::floor(static_cast<double>(j) * slot + offset));
      const int32_t bar_h = static_cast<int32_t>(ph * sample.value / a);
      // One bar can stand for a range of points, so it lights up when the hovered point is
      // anywhere in that range.
      const bool lit = hover >= sample.first && hover <= sample.last;
      ctx.fill_rounded_rect(Rect{bar_x, bottom - bar_h, bar_w, bar_h}, lit ? theme.accent_hover : theme.accent,
                            bar_w >= 4 ? 3.0f : 0.0f);
      draw_label(sample.index);
    }
  } else if (n > pw && samples.size() >= 2) {
    // Far more points than pixels: the samples zig-zag between each column's
    // minimum and maximum, and the pixels a stroke of them would cover are
    // filled as one band per column instead, from outlines kept until the
    // data or the plot's size change.
    if (shapes_w_ != pw || shapes_h_ != ph || line_bands_.empty() || !ctx.holds_shape(line_bands_.front()) ||
        (kind == ChartArea && !ctx.holds_shape(area_shape_))) {
      // Also needed at an unchanged size when the context reports that it no longer holds the
      // outlines.
      keep_dense_shapes(ctx, pw, ph, a);
    }
    // The outlines are relative to the plot's corner, so a chart that has merely moved reuses them
    // with a new offset.
    const float dx = static_cast<float>(left);
    const float dy = static_cast<float>(top);
    // Keeps the accent's RGB and sets its alpha to 0x33, 51 of 255 or 20%. The area goes first so
    // that the line lies over it.
    if (kind == ChartArea) ctx.fill_shape(area_shape_, dx, dy, (theme.accent & 0x00FFFFFFu) | 0x33000000u);
    for (const KeptShape& band : line_bands_) ctx.fill_shape(band, dx, dy, theme.accent);
    for (int64_t i = 0; i < n; i += step) draw_label(i);
    // The loop misses the last point unless it falls on a step: with 1000 points and a step of 150
    // it ends at 900, and 999 is added here.
    if ((n - 1) % step != 0) draw_label(n - 1);
  } else {
    if (kind == ChartArea && samples.size() >= 2) {
      std::vector<float> points;
      points.reserve(samples.size() * 2 + 4);
      // The polygon starts on the baseline under the first sample and returns to it under the
      // last, which accounts for the four extra floats.
      points.insert(points.end(), {xpos(samples.front().index), static_cast<float>(bottom)});
      for (const ChartSample& sample : samples)
        points.insert(points.end(), {xpos(sample.index), height_of(sample.value)});
      points.insert(points.end(), {xpos(samples.back().index), static_cast<float>(bottom)});
      ctx.fill_polygon(points.data(), static_cast<int>(points.size() / 2), (theme.accent & 0x00FFFFFFu) | 0x33000000u);
    }
    if (samples.size() >= 2) {
      std::vector<float> line;
      line.reserve(samples.size() * 2);
      for (const ChartSample& sample : samples) line.insert(line.end(), {xpos(sample.index), height_of(sample.value)});
      ctx.stroke_polyline(line.data(), static_cast<int>(samples.size()), theme.accent, 2.0f);
    }
    // Markers need about 8 logical units per point: at scale 1 a plot 400 wide shows them for up
    // to 50 points.
    if (n > std::max<int64_t>(pw / std::max(scaled(8.0f, s), 1), 1)) {
      // Too dense for markers: the labels alone, thinned.
      for (int64_t i = 0; i < n; i += step) draw_label(i);
      if ((n - 1) % step != 0) draw_label(n - 1);
    } else {
      for (const ChartSample& sample : samples) {
        ctx.fill_circle(xpos(sample.index), height_of(sample.value), sample.index == hover ? 5.0f : 3.5f, theme.accent);
        draw_label(sample.index);
      }
    }
  }

  ctx.draw_line(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left), static_cast<float>(bottom),
                theme.border_strong, 1.0f);
  ctx.draw_line(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(left + pw),
                static_cast<float>(bottom), theme.border_strong, 1.0f);

  if (hover < 0 || hover >= n) return;
  const float point_x = xpos(hover);
  const float point_y = height_of(values[static_cast<std::size_t>(hover)]);
  const std::wstring tip = format_chart_number(values[static_cast<std::size_t>(hover)]);
  const float tw = ctx.measure_text(F - 1.0f, tip, family, false);
  const int32_t box_w = static_cast<int32_t>(tw) + scaled(16.0f, s);
  const int32_t box_h = scaled(24.0f, s);
  int32_t box_x = static_cast<int32_t>(point_x) - box_w / 2;
  // The box is centred on the point, then pushed inside the chart. The right edge is tested last,
  // so it wins when the box is wider than the chart.
  if (box_x < r.x) box_x = r.x;
  if (int64_t{box_x} + box_w > int64_t{r.x} + r.w) box_x = r.x + r.w - box_w;
  int32_t box_y = static_cast<int32_t>(point_y) - scaled(8.0f, s) - box_h;
  // Goes below the point when there is no room above. With the chart's top at 0 and a point at 20,
  // the box would start at 20 - 8 - 24 = -12, so it starts at 28 instead.
  if (box_y < r.y) box_y = static_cast<int32_t>(point_y) + scaled(8.0f, s);
  const Rect box{box_x, box_y, box_w, box_h};
  ctx.fill_rounded_rect(box, theme.text_primary, 4.0f);
  ctx.draw_text(tip, box, theme.panel_bg, F - 1.0f, family, kAlignCentre, kAlignCentre, false, false);
}

// Needs at least two samples, which the caller has checked. The size is recorded so that the next
// paint can tell whether the outlines still fit.
void Chart::keep_dense_shapes(RenderContext& ctx, int32_t plot_w, int32_t plot_h, double axis_max) {
  shapes_w_ = plot_w;
  shapes_h_ = plot_h;
  const int64_t n = static_cast<int64_t>(values.size());
  std::vector<float> line;
  line.reserve(samples.size() * 2);
  for (const ChartSample& sample : samples) {
    // The same mapping as in paint_plot, with the left edge at 0 and the bottom at plot_h; the two
    // must stay alike, or labels and tooltips would drift away from the line.
    line.insert(line.end(), {static_cast<float>(chart_point_x(sample.index, n, 0, plot_w)),
                             static_cast<float>(plot_h - static_cast<int64_t>(plot_h * sample.value / axis_max))});
  }
  if (kind == ChartArea) {
    std::vector<float> area;
    area.reserve(line.size() + 4);
    area.insert(area.end(), {line.front(), static_cast<float>(plot_h)});
    area.insert(area.end(), line.begin(), line.end());
    // The second last float is the x of the last point, where the outline drops back to the
    // baseline.
    area.insert(area.end(), {line[line.size() - 2], static_cast<float>(plot_h)});
    ctx.keep_polygon(area_shape_, area.data(), static_cast<int>(area.size() / 2));
  } else {
    area_shape_.reset();
  }
  // Each piece ends where a point column ends, and the next one starts again
  // at the last point of the one before: the pixel column between them is
  // covered by the two pieces together, and a step between them is not lost.
  constexpr float kBandColumns = 64.0f;
  line_bands_.clear();
  std::vector<float> band;
  const std::size_t count = line.size() / 2;
  for (std::size_t start = 0; start < count;) {
    const float limit = line[2 * start] + kBandColumns;
    // Taking at least two points per piece guarantees progress: the next start, end - 1, is always
    // beyond the current one, even if neighbouring points are 64 or more columns apart.
    std::size_t end = std::min(start + 2, count);
    while (end < count && line[2 * end] < limit) ++end;
    chart_band_outline(line.data() + 2 * start, end - start, band);
    ctx.keep_polygon(line_bands_.emplace_back(), band.data(), static_cast<int>(band.size() / 2));
    if (end >= count) break;
    start = end - 1;
  }
}

}  // namespace mui
