// Cost of one relayout (measure, then layout) of a panel holding N children,
// for each layout kind. Growth should be linear in N.
#include <benchmark/benchmark.h>

#include <memory>

#include "src/core/element/element.h"
#include "src/core/theme/theme.h"

namespace {

class FixedMeasurer : public mui::ITextMeasurer {
 public:
  // Width is 8 per character and height is fixed, so "Label" gives 40 by 20; the font arguments
  // are ignored, which keeps real text shaping out of the timings.
  void measure_text(const std::wstring& text, float, const std::wstring&, float, float* w, float* h) override {
    *w = static_cast<float>(text.size()) * 8.0f;
    *h = 20.0f;
  }
};

std::unique_ptr<mui::Element> make_panel(int kind, int count) {
  auto root = std::make_unique<mui::Element>();
  root->layout_kind = kind;
  root->bounds = {0, 0, 1920, 1080};
  root->gap = 4;
  root->grid_columns = 12;
  root->scrollable = kind == mui::LayoutColumn;
  for (int i = 0; i < count; ++i) {
    mui::Element* c = root->add_child();
    // Widths cycle from 40 to 46, so neighbouring children differ in size.
    c->requested = {i % 500, i % 300, 40 + i % 7, 24};
    c->margin = {1, 2, 1, 2};
    // Weights alternate between 1 and 2: i = 0 gives 1, i = 3 gives 2, i = 6 gives 1.
    if (i % 3 == 0) c->grow = 1 + i % 2;  // every third child shares the free space
    if (i % 5 == 0) c->text = L"Label";  // measured once, then from the cache
  }
  return root;
}

void relayout(benchmark::State& state, int kind) {
  const int count = static_cast<int>(state.range(0));
  // Built once outside the timed loop, so every iteration lays out the same tree again and
  // construction is not counted.
  auto root = make_panel(kind, count);
  FixedMeasurer measurer;
  mui::Theme theme;
  for (auto _ : state) {
    root->measure(measurer, theme, 1.5f);
    root->layout(1.5f);
    // Needs at least one child, since back() on an empty list is undefined; the smallest
    // registered size is 1000.
    benchmark::DoNotOptimize(root->children.back()->bounds);
  }
  // Supplies the N that the oN fit requested by KIV_LAYOUT_SIZES is computed against.
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_RowLayout(benchmark::State& s) { relayout(s, mui::LayoutRow); }
void BM_ColumnLayout(benchmark::State& s) { relayout(s, mui::LayoutColumn); }
void BM_GridLayout(benchmark::State& s) { relayout(s, mui::LayoutGrid); }
void BM_FreeLayout(benchmark::State& s) { relayout(s, mui::LayoutFree); }

#define KIV_LAYOUT_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_RowLayout) KIV_LAYOUT_SIZES;
BENCHMARK(BM_ColumnLayout) KIV_LAYOUT_SIZES;
BENCHMARK(BM_GridLayout) KIV_LAYOUT_SIZES;
BENCHMARK(BM_FreeLayout) KIV_LAYOUT_SIZES;

}  // namespace
