// Loading and saving a design document of 32,768 nodes, the most a document
// may hold, beside RapidJSON parsing and pretty-writing the same bytes with
// its own document object as the floor.
//
// The nodes carry no catalog properties, so the text form is measured on its
// own: a complete widget node is about a kilobyte even without indentation,
// and 32,768 of them would not fit the 16 MiB file limit. For the same reason
// saving ends, after the whole text has been built, in the refusal of a text
// above 16 MiB; the work measured is the complete serialization.

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <string>

#include "designer/document/document_json.h"

namespace {

using kiv::designer::Document;

constexpr int kNodes = 32768;

std::string nodeText(const std::string& type, int uid, const std::string& props, const std::string& children) {
    return R"({"type":")" + type + R"(","name":"n)" + std::to_string(uid) + R"(","uid":)" + std::to_string(uid) +
           R"(,"props":{)" + props +
           R"(},"layout":{"x":10,"y":20,"w":120,"h":32,"dir":0,"pad":[0,0,0,0],"mar":[4,4,4,4],"gap":0,"grow":1,)"
           R"("align":0,"justify":0,"aspectW":0,"aspectH":0,"dragHandle":0,"fontSize":14,"fontFamily":0,)"
           R"("fgColor":-16777216,"bgColor":0,"disabled":0,"wrapText":0,"elevated":0,"slot":-1},)"
           R"("events":{"click":"OnClick)" + std::to_string(uid) + R"("},"children":[)" + children + "]}";
}

// A Window holding 32,767 widgets, each with a text, an integer, a double
// and a colour property, written without indentation.
const std::string& documentText() {
    static const std::string text = [] {
        std::string children;
        const std::string props =
            R"("a":{"t":"s","v":"按钮 text"},"b":{"t":"i","v":42},"c":{"t":"d","v":0.75},"d":{"t":"c","v":4278190335})";
        for (int uid = 2; uid <= kNodes; ++uid) {
            if (uid > 2) children += ',';
            children += nodeText("Button", uid, props, "");
        }
        const std::string root = nodeText(
            "Window", 1, R"("h":{"t":"i","v":600},"title":{"t":"s","v":"T"},"w":{"t":"i","v":800})", children);
        return R"({"schemaVersion":6,"nextUid":)" + std::to_string(kNodes + 1) + R"(,"root":)" + root +
               R"(,"surfaces":[{"id":"main","title":"T","w":800,"h":600,"isMain":true}],"activeSurfaceId":"main"})";
    }();
    return text;
}

void BM_DocumentLoad(benchmark::State& state) {
    const std::string& text = documentText();
    for (auto _ : state) {
        Document doc;
        std::string message;
        if (!kiv::designer::decodeDocumentJson(text, doc, &message)) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DocumentLoad)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParseFloor(benchmark::State& state) {
    const std::string& text = documentText();
    for (auto _ : state) {
        rapidjson::Document json;
        json.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
        if (json.HasParseError()) state.SkipWithError("parse error");
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonParseFloor)->Unit(benchmark::kMillisecond);

void BM_DocumentSave(benchmark::State& state) {
    Document doc;
    std::string message;
    if (!kiv::designer::decodeDocumentJson(documentText(), doc, &message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    for (auto _ : state) {
        std::string text = kiv::designer::encodeDocumentJson(doc, &message);
        if (message != "The serialized design document exceeds the maximum file size.") state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond);

void BM_RapidJsonPrettyWriteFloor(benchmark::State& state) {
    rapidjson::Document json;
    json.Parse<rapidjson::kParseFullPrecisionFlag>(documentText().data(), documentText().size());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
        json.Accept(writer);
        benchmark::DoNotOptimize(out.GetString());
        state.counters["bytes"] = static_cast<double>(out.GetSize());
    }
}
BENCHMARK(BM_RapidJsonPrettyWriteFloor)->Unit(benchmark::kMillisecond);

}  // namespace
