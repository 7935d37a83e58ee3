// Generating the AutoIt script of the largest design the .kivd format holds,
// beside writing the same design as its .kivd text (validation and JSON
// serialization), the designer's other whole-document output.

#include <benchmark/benchmark.h>

#include "bench/native/largest_design.h"
#include "designer/codegen/code_generator.h"

namespace {

using namespace kiv::designer;

void BM_GenerateLargestScript(benchmark::State& state) {
  const Document& doc = kiv::bench::largestDesign();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
    if (script.rfind("#include", 0) != 0) state.SkipWithError(script.c_str());
    bytes = script.size();
    benchmark::DoNotOptimize(script);
  }
  state.counters["script_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_GenerateLargestScript)->Unit(benchmark::kMillisecond);

void BM_WriteLargestKivd(benchmark::State& state) {
  const Document& doc = kiv::bench::largestDesign();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string message;
    std::string text = writeDocumentJson(doc, &message);
    if (text.empty()) state.SkipWithError(message.c_str());
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["kivd_bytes"] = static_cast<double>(bytes);
  state.counters["widgets"] = 0;
  int nodes = 0;
  for (const DesignSurface& s : doc.surfaces) nodes += static_cast<int>(s.tree->children.size());
  state.counters["widgets"] = nodes;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteLargestKivd)->Unit(benchmark::kMillisecond);

}  // namespace
