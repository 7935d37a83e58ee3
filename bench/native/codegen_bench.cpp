// Generating the AutoIt script of the largest design the .kivd format holds,
// beside writing the same design as its .kivd text (validation and JSON
// serialization), the designer's other whole-document output; importing
// that script beside reading the .kivd text; and the validation every edit
// of a design passes.

#include <benchmark/benchmark.h>

#include "bench/native/largest_design.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "designer/document/validation/document_validation.h"

namespace {

using namespace kiv::designer;

// Argument 0: the design with the most widgets; 1: the one with the most text.
const Document& design(const benchmark::State& state) {
  return state.range(0) == 0 ? kiv::bench::largestDesign() : kiv::bench::largestTextDesign();
}

// The same for import, whose input is at most 16 MiB: the widget design's
// script, and the text design whose script fits.
const Document& importable(const benchmark::State& state) {
  return state.range(0) == 0 ? kiv::bench::largestDesign() : kiv::bench::largestImportableTextDesign();
}

void BM_GenerateLargestScript(benchmark::State& state) {
  const Document& doc = design(state);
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
BENCHMARK(BM_GenerateLargestScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteLargestKivd(benchmark::State& state) {
  const Document& doc = design(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string message;
    std::string text = writeDocumentJson(doc, &message);
    if (text.empty()) state.SkipWithError(message.c_str());
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["kivd_bytes"] = static_cast<double>(bytes);
  int nodes = 0;
  for (const DesignSurface& s : doc.surfaces) nodes += static_cast<int>(s.tree->children.size());
  state.counters["widgets"] = nodes;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteLargestKivd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The validation of saving, which the command stack also runs on the design
// after every edit before it records the step (so once per keystroke in an
// inspector field), over designs of 1,000 and 10,000 catalog widgets of every
// type spread over 128 windows. Goal: a 1,000-widget design well below a
// 16.7 ms frame (under 2 ms).
void BM_ValidateEditedDesign(benchmark::State& state) {
  const Document doc = kiv::bench::buildDesign(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string message;
    if (!validateDocumentForGenerate(doc, &message)) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(message);
  }
  state.counters["widgets"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ValidateEditedDesign)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Importing the largest script the importer reads, beside reading the same
// design's .kivd text (parsing and validation), the other way a whole design
// comes in.
void BM_ImportLargestScript(benchmark::State& state) {
  const std::string script = CodeGenerator::generate(importable(state), "KIV.au3", {});
  for (auto _ : state) {
    Document doc;
    std::string messages;
    if (!importCode(script, doc, ImportMode::Strict, &messages)) state.SkipWithError(messages.c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.counters["script_bytes"] = static_cast<double>(script.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_ImportLargestScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadLargestKivd(benchmark::State& state) {
  std::string message;
  const std::string text = writeDocumentJson(importable(state), &message);
  for (auto _ : state) {
    Document doc;
    if (!readDocumentJson(text, doc, &message)) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.counters["kivd_bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLargestKivd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
