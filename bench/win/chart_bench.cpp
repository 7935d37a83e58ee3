// Frame cost of a line chart of 1,000, 100,000 and 1,000,000 points in a
// library window. Long series are drawn from per-pixel minimum and maximum
// samples that are kept between frames, so a steady frame should cost about
// the same at every length; the first frame after a data change also scans
// the whole series once to build its samples. The 1,000-point chart is the
// peer every other length is compared with, in the same run. The series are
// handed to the element directly: the export family accepts at most 100,000
// points per chart.
//
// Lengths are measured in alternating rounds (so that a busy machine slows all
// alike) and compared by their median round; figures are per frame: CPU time
// of the UI thread and of the process, and wall time.
//
//   bench_chart_bench.exe [rounds] [frames per round]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/win/bench_timing.h"
#include "src/core/window/window.h"
#include "src/wiring/runtime_wiring.h"
#include "src/widgets/chart.h"

namespace {

using bench::drain;
using bench::measure;
using bench::Times;

Times median(std::vector<Times> rounds) {
  const auto pick = [&](double Times::*field) {
    std::vector<double> v;
    for (const Times& t : rounds) v.push_back(t.*field);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return Times{pick(&Times::thread_ms), pick(&Times::process_ms), pick(&Times::wall_ms)};
}

// A wave over the whole plot; with `noise`, every point also jumps by up to
// 16 (of 100), so that every pixel column's minimum and maximum lie far apart
// and the drawn envelope is a band instead of a line.
mui::ChartData series(int n, bool noise) {
  mui::ChartData data;
  data.values.reserve(static_cast<std::size_t>(n));
  uint32_t state = 12345;
  for (int i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / n;
    double v = 50.0 + 30.0 * std::sin(t * 40.0);
    if (noise) v += static_cast<double>(state >> 24) / 16.0 - 8.0;
    data.values.push_back(v);
  }
  data.labels.resize(data.values.size());
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

  mui::wire_runtime();
  auto window = std::make_unique<mui::Window>();
  if (!window->create(L"Chart", 0, 0, 900, 600, 0x0200 | 0x0040 | 0x0010)) {
    bench::check(false, "window creation failed");
    return bench::exit_code();
  }
  auto* chart = window->root->add_child<mui::Chart>(mui::ChartLine, mui::ChartData{});
  chart->requested = mui::Rect{20, 20, 860, 560};
  window->register_element(chart);
  window->show();
  drain();
  if (window->dpi_scale != 1.0f) std::printf("note: DPI scale %.2f\n", window->dpi_scale);

  HWND handle = window->handle;
  const auto redraw = [&](int) {
    RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE);
    UpdateWindow(handle);
  };
  // The floor: the same window and chart without data (a frame that draws nothing).
  std::vector<Times> floor_rounds;
  std::vector<double> empty;
  std::vector<std::wstring> no_labels;

  const int lengths[] = {1000, 100000, 1000000};
  std::printf("line chart in a 900 x 600 window; per frame, ms: thread, process, wall (median of %d rounds of %d)\n",
              rounds, frames);
  for (bool noisy : {false, true}) {
    std::vector<mui::ChartData> data;
    for (int n : lengths) data.push_back(series(n, noisy));
    std::vector<std::vector<Times>> steady(3), rebuilt(3);
    std::size_t samples[3] = {};
    for (int r = 0; r < rounds; ++r) {
      if (!noisy) {
        chart->values.swap(empty);
        chart->labels.swap(no_labels);
        chart->recompute_chart();
        floor_rounds.push_back(measure(frames, redraw));
        chart->values.swap(empty);
        chart->labels.swap(no_labels);
      }
      for (std::size_t k = 0; k < 3; ++k) {
        chart->values.swap(data[k].values);
        chart->labels.swap(data[k].labels);
        chart->recompute_chart();
        steady[k].push_back(measure(frames, redraw));
        samples[k] = chart->samples.size();
        bench::check(samples[k] > 0, "the chart of %d points drew from its samples", lengths[k]);
        // Each frame after a data change builds the samples from the whole series.
        rebuilt[k].push_back(measure(frames, [&](int i) {
          chart->recompute_chart();
          redraw(i);
        }));
        chart->values.swap(data[k].values);
        chart->labels.swap(data[k].labels);
      }
    }
    if (!noisy) {
      const Times f = median(floor_rounds);
      std::printf("no data (floor)                         %8.3f %8.3f %8.3f\n", f.thread_ms, f.process_ms, f.wall_ms);
    }
    std::printf("%s series, plot %d pixels wide:\n", noisy ? "noisy" : "smooth", chart->sample_width);
    const Times base_steady = median(steady[0]);
    const Times base_rebuilt = median(rebuilt[0]);
    for (std::size_t k = 0; k < 3; ++k) {
      const Times a = median(steady[k]);
      const Times b = median(rebuilt[k]);
      std::printf("%9d points, %5zu samples, steady  %8.3f %8.3f %8.3f", lengths[k], samples[k], a.thread_ms,
                  a.process_ms, a.wall_ms);
      if (bench::ratios_hold()) std::printf("   x%.2f of 1,000 (wall)", a.wall_ms / base_steady.wall_ms);
      std::printf("\n%9d points, %5zu samples, rebuilt %8.3f %8.3f %8.3f", lengths[k], samples[k], b.thread_ms,
                  b.process_ms, b.wall_ms);
      if (bench::ratios_hold()) std::printf("   x%.2f of 1,000 (wall)", b.wall_ms / base_rebuilt.wall_ms);
      std::printf("\n");
    }
  }
  window->destroy();
  return bench::exit_code();
}
