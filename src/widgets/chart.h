#pragma once
// One series of non-negative numbers drawn as a line, bar, pie (with a legend)
// or area chart, with a value axis of round limits, thinned labels and
// markers, a per-pixel minimum and maximum of series longer than the plot is
// wide, and a tooltip with the value of the point under the pointer. It fires
// no events.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/render/kept_shape.h"
#include "src/widgets/model/chart_data.h"

namespace mui {

// Colours of pie slices and legend swatches, by point index mod 8.
inline constexpr uint32_t kChartPalette[8] = {0xFF2196F3, 0xFF4CAF50, 0xFFFFB300, 0xFFE53935,
                                              0xFF9C27B0, 0xFF00BCD4, 0xFFFF7043, 0xFF8BC34A};

class Chart : public Element {
 public:
  Chart(int32_t kind, ChartData data);
  ~Chart() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_leave() override;
  void on_mouse_move(int x, int y) override;

  // After every change of kind or data: the maximum again, no hovered point,
  // the samples to be rebuilt.
  void recompute_chart();
  // Replaces values and labels (as many labels as values) and recomputes.
  void replace_data(ChartData data);

  int32_t kind = ChartLine;
  std::vector<double> values;
  std::vector<std::wstring> labels;
  int32_t hover = -1;
  double max_value = 0.0;
  int32_t sample_width = -1;  // plot width the samples were built for; -1 to rebuild
  std::vector<ChartSample> samples;

 private:
  void paint_pie(RenderContext& ctx, const Theme& theme);
  void paint_plot(RenderContext& ctx, const Theme& theme);
  // The outlines of a series denser than its plot, relative to the plot's
  // top left corner, built for a plot of plot_w x plot_h.
  void keep_dense_shapes(RenderContext& ctx, int32_t plot_w, int32_t plot_h, double axis_max);

  // A series with more points than its plot has pixels is drawn from kept
  // outlines: its line as per-pixel bands, in pieces of at most 64 columns
  // (building one outline costs more than in proportion to its length), and,
  // for an area chart, its area.
  std::deque<KeptShape> line_bands_;
  KeptShape area_shape_;
  int32_t shapes_w_ = -1;  // plot size the shapes were built for; -1 to rebuild
  int32_t shapes_h_ = -1;
};

}  // namespace mui
