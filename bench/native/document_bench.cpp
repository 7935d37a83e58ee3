// Loading and saving a design document beside RapidJSON parsing and
// pretty-writing the same bytes with its own document object as the floor.
//
// The nodes carry no catalog properties, so the text form is measured on its
// own. Loading reads 32,768 nodes, the most a document may hold, written
// without indentation. Saving writes a document whose pretty-printed text
// stays within the 16 MiB file limit (a larger one is refused as soon as the
// text reaches the limit, which measures nothing). BM_LoadSaveRatio times
// both conversions and both floors in the same run and prints the ratios.
//
// A keystroke in a Tabs container's titles goes through the run of title
// edits it belongs to (TitleRun): the rows time one after "a|a|…" was pasted
// over as many empty titles, at 4,096 and 16,384 titles, and one in a single
// title of the same length; BM_TitleKeystrokeRatio prints the ratios. The
// rows for titles that wait beside titles made before they began to wait
// (which they may not take) time, at 16,384 and 65,535 titles (the most a
// list holds), the delete that makes them wait and a keystroke after it, for
// "a|…" with "b|…" pasted after it and the "a" titles deleted, and for equal
// texts ("a|…|x" with "a|…" pasted after it and the first "a" titles
// deleted); BM_TitleWaitingRatio prints their growth and their ratio to a
// keystroke in one title of the same length.

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <chrono>
#include <string>
#include <vector>

#include "designer/document/commands/title_run.h"
#include "designer/document/document_json.h"

namespace {

using kiv::designer::Document;
using kiv::designer::TitleRun;

constexpr int kNodes = 32768;
// The most nodes whose pretty-printed text stays below 16 MiB.
constexpr int kSavedNodes = 8960;

std::string nodeText(const std::string& type, int uid, const std::string& props, const std::string& children) {
    return R"({"type":")" + type + R"(","name":"n)" + std::to_string(uid) + R"(","uid":)" + std::to_string(uid) +
           R"(,"props":{)" + props +
           R"(},"layout":{"x":10,"y":20,"w":120,"h":32,"dir":0,"pad":[0,0,0,0],"mar":[4,4,4,4],"gap":0,"grow":1,)"
           R"("align":0,"justify":0,"aspectW":0,"aspectH":0,"dragHandle":0,"fontSize":14,"fontFamily":0,)"
           R"("fgColor":-16777216,"bgColor":0,"disabled":0,"wrapText":0,"elevated":0,"slot":-1},)"
           R"("events":{"click":"OnClick)" + std::to_string(uid) + R"("},"children":[)" + children + "]}";
}

// A Window holding nodes - 1 widgets, each with a text, an integer, a double
// and a colour property, written without indentation.
std::string makeDocumentText(int nodes) {
    std::string children;
    const std::string props =
        R"("a":{"t":"s","v":"按钮 text"},"b":{"t":"i","v":42},"c":{"t":"d","v":0.75},"d":{"t":"c","v":4278190335})";
    for (int uid = 2; uid <= nodes; ++uid) {
        if (uid > 2) children += ',';
        children += nodeText("Button", uid, props, "");
    }
    const std::string root = nodeText(
        "Window", 1, R"("h":{"t":"i","v":600},"title":{"t":"s","v":"T"},"w":{"t":"i","v":800})", children);
    return R"({"schemaVersion":6,"nextUid":)" + std::to_string(nodes + 1) + R"(,"root":)" + root +
           R"(,"surfaces":[{"id":"main","title":"T","w":800,"h":600,"isMain":true}],"activeSurfaceId":"main"})";
}

const std::string& documentText() {
    static const std::string text = makeDocumentText(kNodes);
    return text;
}

const std::string& savedDocumentText() {
    static const std::string text = makeDocumentText(kSavedNodes);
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
    if (!kiv::designer::decodeDocumentJson(savedDocumentText(), doc, &message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    for (auto _ : state) {
        std::string text = kiv::designer::encodeDocumentJson(doc, &message);
        if (text.empty()) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(text);
        state.counters["bytes"] = static_cast<double>(text.size());
    }
}
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond);

void BM_RapidJsonPrettyWriteFloor(benchmark::State& state) {
    rapidjson::Document json;
    json.Parse<rapidjson::kParseFullPrecisionFlag>(savedDocumentText().data(), savedDocumentText().size());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
        json.Accept(writer);
        benchmark::DoNotOptimize(out.GetString());
        state.counters["bytes"] = static_cast<double>(out.GetSize());
    }
}
BENCHMARK(BM_RapidJsonPrettyWriteFloor)->Unit(benchmark::kMillisecond);

// Each iteration loads and saves, then parses and writes with RapidJSON, the
// same texts; the counters are the ratios of the summed times (1.0 = as fast
// as the floor).
void BM_LoadSaveRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& loadText = documentText();
    Document saved;
    std::string message;
    if (!kiv::designer::decodeDocumentJson(savedDocumentText(), saved, &message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    rapidjson::Document savedJson;
    savedJson.Parse<rapidjson::kParseFullPrecisionFlag>(savedDocumentText().data(), savedDocumentText().size());
    double load = 0, parse = 0, save = 0, write = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            Document doc;
            if (!kiv::designer::decodeDocumentJson(loadText, doc, &message)) state.SkipWithError(message.c_str());
            benchmark::DoNotOptimize(doc);
        }
        auto t1 = Clock::now();
        {
            rapidjson::Document json;
            json.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag>(loadText.data(),
                                                                                                   loadText.size());
            benchmark::DoNotOptimize(json);
        }
        auto t2 = Clock::now();
        {
            std::string text = kiv::designer::encodeDocumentJson(saved, &message);
            benchmark::DoNotOptimize(text);
        }
        auto t3 = Clock::now();
        {
            rapidjson::StringBuffer out;
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
            savedJson.Accept(writer);
            benchmark::DoNotOptimize(out.GetString());
        }
        auto t4 = Clock::now();
        load += std::chrono::duration<double>(t1 - t0).count();
        parse += std::chrono::duration<double>(t2 - t1).count();
        save += std::chrono::duration<double>(t3 - t2).count();
        write += std::chrono::duration<double>(t4 - t3).count();
    }
    state.counters["load/parse"] = load / parse;
    state.counters["save/write"] = save / write;
    state.counters["both/floor"] = (load + save) / (parse + write);
}
BENCHMARK(BM_LoadSaveRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// `titles` empty titles, and the same count of titles "a".
std::string emptyTitles(int titles) { return std::string(static_cast<std::size_t>(titles - 1), '|'); }
std::string letterTitles(int titles, char letter = 'a') {
    std::string text;
    for (int i = 0; i < titles; ++i) {
        if (i) text += '|';
        text += letter;
    }
    return text;
}

// A run whose text is `text`, and the two texts a keystroke at `at` goes
// between: a letter typed there, and taken away again by Backspace.
struct Keystrokes {
    TitleRun run;
    std::string without, with;
    Keystrokes(const std::string& start, const std::string& text, std::size_t at)
        : Keystrokes({start, text}, at) {}
    // A run through `texts`, from the first to the last.
    Keystrokes(const std::vector<std::string>& texts, std::size_t at)
        : run(texts.front()), without(texts.back()), with(std::string(texts.back()).insert(at, 1, 'b')) {
        for (std::size_t i = 1; i < texts.size(); ++i)
            if (texts[i] != texts[i - 1]) run.edit(texts[i]);
    }
    // One keystroke: the letter typed on even calls, taken away on odd ones.
    void press(int64_t count) { run.edit(count % 2 == 0 ? with : without); }
};

// After "a|a|…" was pasted over as many empty titles, a letter typed at the
// end of the middle title.
Keystrokes afterPaste(int titles) {
    return Keystrokes(emptyTitles(titles), letterTitles(titles), static_cast<std::size_t>(titles / 2) * 2 + 1);
}
// A single title as long as the text of afterPaste, typed in the middle.
Keystrokes oneTitle(int titles) {
    const std::string text(static_cast<std::size_t>(titles) * 2 - 1, 'a');
    return Keystrokes(text, text, static_cast<std::size_t>(titles));
}

void BM_TitlePasteOverEmpty(benchmark::State& state) {
    const auto titles = static_cast<int>(state.range(0));
    const std::string empty = emptyTitles(titles), letters = letterTitles(titles);
    for (auto _ : state) {
        TitleRun run(empty);
        run.edit(letters);
        benchmark::DoNotOptimize(run.places().data());
    }
}
BENCHMARK(BM_TitlePasteOverEmpty)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_TitleKeystrokeAfterPaste(benchmark::State& state) {
    Keystrokes keys = afterPaste(static_cast<int>(state.range(0)));
    int64_t count = 0;
    for (auto _ : state) {
        keys.press(count++);
        benchmark::DoNotOptimize(keys.run.places().data());
    }
}
BENCHMARK(BM_TitleKeystrokeAfterPaste)->Arg(4096)->Arg(16384)->Unit(benchmark::kMicrosecond);

void BM_TitleKeystrokeInOneTitle(benchmark::State& state) {
    Keystrokes keys = oneTitle(static_cast<int>(state.range(0)));
    int64_t count = 0;
    for (auto _ : state) {
        keys.press(count++);
        benchmark::DoNotOptimize(keys.run.places().data());
    }
}
BENCHMARK(BM_TitleKeystrokeInOneTitle)->Arg(16384)->Arg(65535)->Unit(benchmark::kMicrosecond);

// Each iteration presses a key in each of the three runs; the counters are
// the ratios of the summed times: 16,384 titles against 4,096, and 16,384
// titles against one title of the same length.
void BM_TitleKeystrokeRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Keystrokes small = afterPaste(4096), large = afterPaste(16384), single = oneTitle(16384);
    double smallTime = 0, largeTime = 0, singleTime = 0;
    int64_t count = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        small.press(count);
        const auto t1 = Clock::now();
        large.press(count);
        const auto t2 = Clock::now();
        single.press(count);
        const auto t3 = Clock::now();
        ++count;
        smallTime += std::chrono::duration<double>(t1 - t0).count();
        largeTime += std::chrono::duration<double>(t2 - t1).count();
        singleTime += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["16384/4096"] = largeTime / smallTime;
    state.counters["titles/one title"] = largeTime / singleTime;
}
BENCHMARK(BM_TitleKeystrokeRatio)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Titles that wait beside titles made before they began to wait: the texts
// of the run, up to the delete that makes `titles` titles wait.
std::vector<std::string> waitingBesideMade(int titles) {
    const std::string start = letterTitles(titles), made = letterTitles(titles, 'b');
    return {start, start + "|" + made, made};
}
std::vector<std::string> waitingBesideEqual(int titles) {
    const std::string start = letterTitles(titles) + "|x";
    return {start, start + "|" + letterTitles(titles), "x|" + letterTitles(titles)};
}
// A letter typed after the first letter of the text the delete left.
Keystrokes afterWaiting(const std::vector<std::string>& texts) { return Keystrokes(texts, 1); }

template <std::vector<std::string> (*Shape)(int)>
void BM_TitleDeleteThatWaits(benchmark::State& state) {
    const std::vector<std::string> texts = Shape(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TitleRun run(texts[0]);
        run.edit(texts[1]);
        state.ResumeTiming();
        run.edit(texts[2]);
        benchmark::DoNotOptimize(run.places().data());
    }
}
BENCHMARK(BM_TitleDeleteThatWaits<waitingBesideMade>)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleDeleteThatWaits<waitingBesideEqual>)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond);

template <std::vector<std::string> (*Shape)(int)>
void BM_TitleKeystrokeWhileWaiting(benchmark::State& state) {
    Keystrokes keys = afterWaiting(Shape(static_cast<int>(state.range(0))));
    int64_t count = 0;
    for (auto _ : state) {
        keys.press(count++);
        benchmark::DoNotOptimize(keys.run.places().data());
    }
}
BENCHMARK(BM_TitleKeystrokeWhileWaiting<waitingBesideMade>)->Arg(16384)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TitleKeystrokeWhileWaiting<waitingBesideEqual>)->Arg(16384)->Arg(65535)->Unit(benchmark::kMicrosecond);

// Each iteration presses a key in each run; the counters are the ratios of
// the summed times: 65,535 titles against 16,384 for each shape, and each
// shape at 65,535 against one title of the same length.
void BM_TitleWaitingRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Keystrokes runs[] = {afterWaiting(waitingBesideMade(16384)), afterWaiting(waitingBesideMade(65535)),
                         afterWaiting(waitingBesideEqual(16384)), afterWaiting(waitingBesideEqual(65535)),
                         oneTitle(65535)};
    double times[5] = {};
    int64_t count = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < 5; ++i) {
            const auto before = Clock::now();
            runs[i].press(count);
            times[i] += std::chrono::duration<double>(Clock::now() - before).count();
        }
        ++count;
    }
    state.counters["made 65535/16384"] = times[1] / times[0];
    state.counters["equal 65535/16384"] = times[3] / times[2];
    state.counters["made/one title"] = times[1] / times[4];
    state.counters["equal/one title"] = times[3] / times[4];
}
BENCHMARK(BM_TitleWaitingRatio)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
