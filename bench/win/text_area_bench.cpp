// Typing into a large text area and appending to one, beside the system's
// multi-line EDIT control doing the same in the same process.
//
// Keystroke: one character typed in the middle of a text of about 1 MiB in
// 20,000 lines (and, to show the cost does not grow with the text, of 1,000
// lines): the character message is posted and the queue handled until it is
// empty, so the figure holds the insertion, the new layout of the touched
// line and the partial frame that shows it. The library is driven through
// KIV.dll as a script drives it; the EDIT control through its messages.
// Append: 10,000 lines appended one call at a time to an empty editor, then
// one frame. Load: a text of 20,000 lines set, the caret placed in its middle,
// until the first frame is drawn and the queue is empty, in a window that was
// shown and left to settle on both sides.
// Long lines: one line of 1,048,576 characters of words, of 1,048,576 of mixed
// text (CJK, a surrogate pair, a combining mark, a tab, repeated) and of
// 16,777,216 of words, set with the caret at its end until the first frame is
// drawn, in a text area (wrapped, as it starts; unwrapped too for the first)
// and in an input, beside the multi-line EDIT control (wrapped, or scrolling
// sideways) and the single-line one; and one character typed at the end of
// the first. Each EDIT control given a long line runs in a process of its own
// (this program started again), stopped after a time cap: the wrapping one
// takes minutes on such a line, and shows as "not shown after N s".
// Paragraph: characters typed at the start, in the middle and at the end of a
// wrapped paragraph of 5,000 characters of words, in a text area 460 pixels
// wide beside a wrapping EDIT control of the same size. The two take turns,
// in rounds of a fifth of the keystrokes each (a new window each round, the
// first of the two alternating), and each figure is the median of all its
// keystrokes: a change in the machine's load meanwhile weighs on both alike.
// Figures are wall-clock milliseconds.
//
//   bench_text_area_bench.exe [keystrokes] [lines|line|paragraph] [cap seconds]
//   ("lines": the texts of many lines only; "line": the long lines only;
//   "paragraph": the paragraph only; the cap is 60 s unless given)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"
#include "tests/support/prose.h"

namespace {

using bench::check;
using bench::drain;
using dll_bench::call;

constexpr int kWindowW = 900;
constexpr int kWindowH = 700;
constexpr int kAreaX = 20;
constexpr int kAreaY = 20;
constexpr int kAreaW = 860;
constexpr int kAreaH = 660;
constexpr int kAppendedLines = 10000;

double now_ms() { return bench::now().wall_ms; }

// Handles messages for `ms` milliseconds and then what is still queued: a
// window just shown under the pointer fades its hover in over the next half
// second, and that must end before a load is timed, or the load pays for the
// window's frames as well as its own.
void settle(int ms) {
  const double until = now_ms() + ms;
  while (now_ms() < until) {
    drain();
    Sleep(5);
  }
  drain();
}

constexpr int kSettleMs = 800;

// `lines` lines of about 52 units each, joined by `separator`.
std::wstring make_text(int lines, const wchar_t* separator) {
  std::wstring text;
  text.reserve(static_cast<std::size_t>(lines) * 54);
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += separator;
    wchar_t line[64];
    std::swprintf(line, 64, L"%05d The quick brown fox jumps over the lazy dog again.", i);
    text += line;
  }
  return text;
}

struct Result {
  double load_ms = 0;        // setting the text and drawing it once
  double keystroke_ms = 0;   // median of the keystrokes
  double keystroke_avg = 0;  // mean of the keystrokes
  std::vector<double> keystroke_times;  // each keystroke, sorted
  bool shown = true;         // false: stopped at the time cap before its first frame
};

constexpr int kWarmingKeystrokes = 5;

template <class Keystroke>
void time_keystrokes(int count, Keystroke&& keystroke, Result& result, int warming = kWarmingKeystrokes) {
  for (int i = 0; i < warming; ++i) keystroke();  // warm up (and start the merged undo step)
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(count));
  double total = 0;
  for (int i = 0; i < count; ++i) {
    const double start = now_ms();
    keystroke();
    const double elapsed = now_ms() - start;
    times.push_back(elapsed);
    total += elapsed;
  }
  std::sort(times.begin(), times.end());
  result.keystroke_ms = times[times.size() / 2];
  result.keystroke_avg = total / count;
  result.keystroke_times = std::move(times);
}

// The median keystroke of several rounds' together.
double median_keystroke(const std::vector<Result>& rounds) {
  std::vector<double> all;
  for (const Result& round : rounds) all.insert(all.end(), round.keystroke_times.begin(), round.keystroke_times.end());
  if (all.empty()) return 0;
  std::sort(all.begin(), all.end());
  return all[all.size() / 2];
}

// ---- the library --------------------------------------------------------------------

HWND library_window() {
  HWND window = call<HWND>("_UI_WindowCreateEx", L"KIV text area", 0, 0, kWindowW, kWindowH, 0x0010 | 0x1000);
  check(window != nullptr && call<int>("_UI_WindowShow", window) == 1, "the library window was made and shown");
  settle(kSettleMs);
  return window;
}

Result library_keystrokes(int lines, int keystrokes) {
  Result result;
  const HWND window = library_window();
  const std::wstring text = make_text(lines, L"\n");
  double start = now_ms();
  const int id = call<int>("_UI_TextArea", window, 0, L"", text.c_str(), kAreaX, kAreaY, kAreaW, kAreaH);
  call<int>("_UI_SetFocus", window, id);
  const int middle = call<int>("_UI_TextAreaGetLineStart", window, id, lines / 2) + 10;
  call<int>("_UI_EditSetSelection", window, id, middle, middle);
  drain();
  result.load_ms = now_ms() - start;
  const int loaded = call<int>("_UI_TextAreaGetLineCount", window, id);
  check(id > 0 && loaded == lines, "the library text area holds its %d lines (id %d, %d lines)", lines, id, loaded);
  time_keystrokes(keystrokes, [&] {
    PostMessageW(window, WM_CHAR, L'x', 1);
    drain();
  }, result);
  const int typed = call<int>("_UI_EditGetTextLength", window, id) - static_cast<int>(text.size());
  check(typed == kWarmingKeystrokes + keystrokes, "every keystroke reached the library text area (%d of %d)", typed,
        kWarmingKeystrokes + keystrokes);
  call<int>("_UI_WindowClose", window);
  drain();
  return result;
}

double library_append() {
  const HWND window = library_window();
  const int id = call<int>("_UI_TextArea", window, 0, L"", L"", kAreaX, kAreaY, kAreaW, kAreaH);
  check(id > 0, "the library text area was made (id %d)", id);
  drain();
  const double start = now_ms();
  for (int i = 0; i < kAppendedLines; ++i) {
    wchar_t line[64];
    std::swprintf(line, 64, L"%05d The quick brown fox jumps over the lazy dog again.", i);
    call<int>("_UI_TextAreaAppend", window, id, line, 0u, 1);
  }
  drain();
  const double elapsed = now_ms() - start;
  // Each appended line ends with its line feed: the lines and the empty one after them.
  const int appended = call<int>("_UI_TextAreaGetLineCount", window, id);
  check(appended == kAppendedLines + 1, "the library text area holds the %d appended lines and the empty last one (%d)",
        kAppendedLines, appended);
  call<int>("_UI_WindowClose", window);
  drain();
  return elapsed;
}

// ---- long lines ----------------------------------------------------------------------------

constexpr int kLongLine = 1048576;
constexpr int kHugeLine = 16 * kLongLine;
// The EDIT control lays the whole line out again at every keystroke (seconds
// each under Wine): the long line takes a twentieth of the keystrokes and
// one to warm up.
constexpr int kLongLineWarming = 1;
int long_line_keystrokes(int keystrokes) { return std::max(3, keystrokes / 20); }

enum class LongText { Words, Mixed, HugeWords };
enum class LongLineEditor { Input, WrappedArea, UnwrappedArea };

const char* long_text_name(LongText text) {
  return text == LongText::Words ? "1 MiB of words" : text == LongText::Mixed ? "1 MiB mixed" : "16 MiB of words";
}
const char* editor_name(LongLineEditor kind) {
  return kind == LongLineEditor::Input ? "input" : kind == LongLineEditor::WrappedArea ? "text area" : "unwrapped";
}

std::wstring make_long_text(LongText kind) {
  // CJK, a surrogate pair (an emoji), a combining mark after e, a tab.
  const std::wstring mixed = L"\u4E2D\u6587\u5B57\u7B26\u548C\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 "
                             L"text \U0001F600 e\u0301\t";
  const std::wstring& unit = kind == LongText::Mixed ? mixed : std::wstring(L"The quick brown fox jumps over the lazy dog again. ");
  const int length = kind == LongText::HugeWords ? kHugeLine : kLongLine;
  std::wstring text;
  text.reserve(static_cast<std::size_t>(length) + unit.size());
  while (static_cast<int>(text.size()) < length) text += unit;
  text.resize(static_cast<std::size_t>(length));
  if ((text.back() & 0xFC00) == 0xD800) text.back() = L'x';  // no half of a pair at the end
  return text;
}

// A character typed: the library's and the EDIT control's.
int typed_units(HWND window, int id) { return call<int>("_UI_EditGetTextLength", window, id); }

Result library_long_line(LongLineEditor kind, LongText what, int keystrokes) {
  Result result;
  const HWND window = library_window();
  const std::wstring text = make_long_text(what);
  const int length = static_cast<int>(text.size());
  const double start = now_ms();
  const bool input = kind == LongLineEditor::Input;
  const int id = call<int>(input ? "_UI_Input" : "_UI_TextArea", window, 0, L"", text.c_str(), kAreaX, kAreaY, kAreaW,
                           input ? 36 : kAreaH);
  if (kind == LongLineEditor::UnwrappedArea) call<int>("_UI_TextAreaSetWordWrap", window, id, 0);
  call<int>("_UI_SetFocus", window, id);
  call<int>("_UI_EditSetSelection", window, id, length, length);
  drain();
  result.load_ms = now_ms() - start;
  check(id > 0 && typed_units(window, id) == length, "the library %s holds %s (id %d)", editor_name(kind),
        long_text_name(what), id);
  if (keystrokes > 0) {
    time_keystrokes(keystrokes, [&] {
      PostMessageW(window, WM_CHAR, L'x', 1);
      drain();
    }, result, kLongLineWarming);
    const int typed = typed_units(window, id) - length;
    check(typed == kLongLineWarming + keystrokes, "every keystroke reached the library editor (%d of %d)", typed,
          kLongLineWarming + keystrokes);
  }
  std::fprintf(stderr, "library, %s, %s: keystroke %.3f ms, load %.1f ms\n", long_text_name(what), editor_name(kind),
               result.keystroke_ms, result.load_ms);
  call<int>("_UI_WindowClose", window);
  drain();
  return result;
}

// ---- a wrapped paragraph ---------------------------------------------------------------------

constexpr int kParagraph = 5000;
constexpr int kParagraphW = 460;
constexpr int kParagraphH = 300;
enum class Place { Start, Middle, End };

const char* place_name(Place place) {
  return place == Place::Start ? "start" : place == Place::Middle ? "middle" : "end";
}

std::wstring make_paragraph() { return prose::paragraph(kParagraph); }

int paragraph_position(Place place) {
  return place == Place::Start ? 0 : place == Place::Middle ? kParagraph / 2 : kParagraph;
}

// The characters typed: words and spaces, as a person types them.
wchar_t typed_character(int i) {
  static const wchar_t kTyped[] = L"the quick brown fox ";
  return kTyped[i % (sizeof kTyped / sizeof kTyped[0] - 1)];
}

Result library_paragraph(Place place, int keystrokes) {
  Result result;
  const HWND window = library_window();
  const std::wstring text = make_paragraph();
  const int id = call<int>("_UI_TextArea", window, 0, L"", text.c_str(), kAreaX, kAreaY, kParagraphW, kParagraphH);
  call<int>("_UI_SetFocus", window, id);
  const int at = paragraph_position(place);
  call<int>("_UI_EditSetSelection", window, id, at, at);
  drain();
  int typed = 0;
  time_keystrokes(keystrokes, [&] {
    PostMessageW(window, WM_CHAR, typed_character(typed++), 1);
    drain();
  }, result);
  const int grown = typed_units(window, id) - kParagraph;
  check(grown == typed, "every keystroke reached the library text area (%d of %d)", grown, typed);
  call<int>("_UI_WindowClose", window);
  drain();
  return result;
}

// ---- the EDIT control ------------------------------------------------------------------

LRESULT CALLBACK host_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(handle, message, wparam, lparam);
}

struct EditWindow {
  HWND host = nullptr;
  HWND edit = nullptr;

  explicit EditWindow(DWORD style = WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, int height = kAreaH,
                      int width = kAreaW) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = host_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KivTextBenchHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"KivTextBenchHost", L"EDIT", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWindowW,
                           kWindowH, nullptr, nullptr, wc.hInstance, nullptr);
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | style, kAreaX, kAreaY, width, height, host, nullptr,
                           wc.hInstance, nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);  // the default limits of both kinds of control are far below 1 MiB
    SetFocus(edit);
    settle(kSettleMs);
  }
  ~EditWindow() {
    DestroyWindow(host);
    drain();
  }
};

// In the process started for it: the EDIT control given the long line, its
// figures written to `result_path` ("load keystroke"), nothing when it is
// stopped first.
int edit_long_line_here(LongLineEditor kind, LongText what, int keystrokes, const wchar_t* result_path) {
  Result result;
  DWORD style = WS_BORDER | ES_AUTOHSCROLL;
  if (kind == LongLineEditor::WrappedArea) style = WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
  if (kind == LongLineEditor::UnwrappedArea) style = WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOHSCROLL;
  EditWindow w(style, kind == LongLineEditor::Input ? 36 : kAreaH);
  const std::wstring text = make_long_text(what);
  const int length = static_cast<int>(text.size());
  const double start = now_ms();
  SetWindowTextW(w.edit, text.c_str());
  SendMessageW(w.edit, EM_SETSEL, length, length);
  SendMessageW(w.edit, EM_SCROLLCARET, 0, 0);
  UpdateWindow(w.host);
  drain();
  result.load_ms = now_ms() - start;
  check(GetWindowTextLengthW(w.edit) == length, "the EDIT control holds the long line (%d)", GetWindowTextLengthW(w.edit));
  if (keystrokes > 0) {
    time_keystrokes(keystrokes, [&] {
      PostMessageW(w.edit, WM_CHAR, L'x', 1);
      drain();
    }, result, kLongLineWarming);
    const int typed = GetWindowTextLengthW(w.edit) - length;
    check(typed == kLongLineWarming + keystrokes, "every keystroke reached the EDIT control (%d of %d)", typed,
          kLongLineWarming + keystrokes);
  }
  if (FILE* out = _wfopen(result_path, L"w")) {
    std::fprintf(out, "%.3f %.3f %d\n", result.load_ms, result.keystroke_ms, bench::exit_code());
    std::fclose(out);
  }
  return bench::exit_code();
}

// The EDIT control given the long line, in a process of its own stopped
// after `cap_s` seconds.
Result edit_long_line(LongLineEditor kind, LongText what, int keystrokes, int cap_s) {
  Result result;
  wchar_t program[MAX_PATH] = {};
  wchar_t folder[MAX_PATH] = {};
  wchar_t result_path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"kiv", 0, result_path);
  wchar_t command[3 * MAX_PATH];
  std::swprintf(command, 3 * MAX_PATH, L"\"%ls\" edit %d %d %d \"%ls\"", program, static_cast<int>(kind),
                static_cast<int>(what), keystrokes, result_path);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!check(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) != 0,
             "the EDIT control's process started")) {
    return result;
  }
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(cap_s) * 1000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
    result.shown = false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (result.shown) {
    int failed = 1;
    FILE* in = _wfopen(result_path, L"r");
    const bool read = in != nullptr && std::fscanf(in, "%lf %lf %d", &result.load_ms, &result.keystroke_ms, &failed) == 3;
    if (in != nullptr) std::fclose(in);
    check(read && failed == 0, "the EDIT control's process gave its figures (%s, %s)", long_text_name(what),
          editor_name(kind));
    std::fprintf(stderr, "EDIT, %s, %s: keystroke %.3f ms, load %.1f ms\n", long_text_name(what), editor_name(kind),
                 result.keystroke_ms, result.load_ms);
  } else {
    std::fprintf(stderr, "EDIT, %s, %s: not shown after %d s\n", long_text_name(what), editor_name(kind), cap_s);
  }
  DeleteFileW(result_path);
  return result;
}

Result edit_keystrokes(int lines, int keystrokes) {
  Result result;
  EditWindow w;
  const std::wstring text = make_text(lines, L"\r\n");
  const double start = now_ms();
  SetWindowTextW(w.edit, text.c_str());
  const int middle = static_cast<int>(SendMessageW(w.edit, EM_LINEINDEX, lines / 2, 0)) + 10;
  SendMessageW(w.edit, EM_SETSEL, middle, middle);
  SendMessageW(w.edit, EM_SCROLLCARET, 0, 0);
  UpdateWindow(w.host);
  drain();
  result.load_ms = now_ms() - start;
  const int loaded = static_cast<int>(SendMessageW(w.edit, EM_GETLINECOUNT, 0, 0));
  check(loaded == lines, "the EDIT control holds its %d lines (%d)", lines, loaded);
  time_keystrokes(keystrokes, [&] {
    PostMessageW(w.edit, WM_CHAR, L'x', 1);
    drain();
  }, result);
  const int typed = GetWindowTextLengthW(w.edit) - static_cast<int>(text.size());
  check(typed == kWarmingKeystrokes + keystrokes, "every keystroke reached the EDIT control (%d of %d)", typed,
        kWarmingKeystrokes + keystrokes);
  return result;
}

Result edit_paragraph(Place place, int keystrokes) {
  Result result;
  EditWindow w(WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, kParagraphH, kParagraphW);
  const std::wstring text = make_paragraph();
  SetWindowTextW(w.edit, text.c_str());
  const int at = paragraph_position(place);
  SendMessageW(w.edit, EM_SETSEL, at, at);
  SendMessageW(w.edit, EM_SCROLLCARET, 0, 0);
  UpdateWindow(w.host);
  drain();
  int typed = 0;
  time_keystrokes(keystrokes, [&] {
    PostMessageW(w.edit, WM_CHAR, typed_character(typed++), 1);
    drain();
  }, result);
  const int grown = GetWindowTextLengthW(w.edit) - kParagraph;
  check(grown == typed, "every keystroke reached the EDIT control (%d of %d)", grown, typed);
  return result;
}

double edit_append() {
  EditWindow w;
  const double start = now_ms();
  for (int i = 0; i < kAppendedLines; ++i) {
    wchar_t line[64];
    std::swprintf(line, 64, L"%05d The quick brown fox jumps over the lazy dog again.\r\n", i);
    const int end = GetWindowTextLengthW(w.edit);
    SendMessageW(w.edit, EM_SETSEL, end, end);
    SendMessageW(w.edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line));
  }
  drain();
  const double elapsed = now_ms() - start;
  const int appended = static_cast<int>(SendMessageW(w.edit, EM_GETLINECOUNT, 0, 0));
  check(appended == kAppendedLines + 1, "the EDIT control holds the %d appended lines and the empty last one (%d)",
        kAppendedLines, appended);
  return elapsed;
}

// A row of the two figures and, when the run's checks held, their ratio.
void print_row(const char* what, const char* format, double library, double edit) {
  std::printf(format, what, library, edit);
  if (bench::ratios_hold() && edit > 0) std::printf(" %8.2f", library / edit);
  std::printf("\n");
}

// The same for a load the EDIT control may not have finished within the cap.
void print_load_row(const char* what, const Result& library, const Result& edit, int cap_s) {
  if (edit.shown) {
    print_row(what, "%-34s %10.1f %10.1f", library.load_ms, edit.load_ms);
  } else {
    std::printf("%-34s %10.1f   not shown after %d s\n", what, library.load_ms, cap_s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "edit") {
    // Started by edit_long_line: one EDIT control given a long line.
    wchar_t path[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[5], -1, path, MAX_PATH);
    return edit_long_line_here(static_cast<LongLineEditor>(std::atoi(argv[2])), static_cast<LongText>(std::atoi(argv[3])),
                               std::atoi(argv[4]), path);
  }
  const int keystrokes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  const std::string only = argc > 2 ? argv[2] : "";
  const int cap_s = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;
  dll_bench::library();  // ends the program when KIV.dll does not load
  const char* const fine = "%-34s %10.3f %10.3f";
  const char* const coarse = "%-34s %10.1f %10.1f";
  if (only.empty() || only == "lines") {
    const Result small_library = library_keystrokes(1000, keystrokes);
    const Result small_edit = edit_keystrokes(1000, keystrokes);
    const Result big_library = library_keystrokes(20000, keystrokes);
    const Result big_edit = edit_keystrokes(20000, keystrokes);
    const double append_library = library_append();
    const double append_edit = edit_append();
    std::printf("text area beside the EDIT control, wall ms (median of %d keystrokes)\n", keystrokes);
    std::printf("%-34s %10s %10s %8s\n", "", "KIV", "EDIT", "ratio");
    print_row("keystroke, 1,000 lines (52 KiB)", fine, small_library.keystroke_ms, small_edit.keystroke_ms);
    print_row("keystroke, 20,000 lines (1 MiB)", fine, big_library.keystroke_ms, big_edit.keystroke_ms);
    std::printf("%-34s %10.3f %10.3f\n", "keystroke mean, 20,000 lines", big_library.keystroke_avg,
                big_edit.keystroke_avg);
    print_row("load 20,000 lines and first frame", coarse, big_library.load_ms, big_edit.load_ms);
    print_row("append 10,000 lines, one per call", coarse, append_library, append_edit);
  }
  if (only.empty() || only == "paragraph") {
    constexpr int kRounds = 5;
    const int per_round = std::max(2, keystrokes / kRounds);
    std::vector<Result> library[3], edit[3];
    for (const Place place : {Place::Start, Place::Middle, Place::End}) {
      const int at = static_cast<int>(place);
      for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) library[at].push_back(library_paragraph(place, per_round));
        edit[at].push_back(edit_paragraph(place, per_round));
        if (round % 2 == 1) library[at].push_back(library_paragraph(place, per_round));
      }
    }
    std::printf("wrapped paragraph of 5,000 characters, %d px wide, wall ms (median of %d keystrokes in %d turns)\n",
                kParagraphW, per_round * kRounds, kRounds);
    std::printf("%-34s %10s %10s %8s\n", "", "KIV", "EDIT", "ratio");
    for (const Place place : {Place::Start, Place::Middle, Place::End}) {
      const std::string what = std::string("keystroke at its ") + place_name(place);
      print_row(what.c_str(), fine, median_keystroke(library[static_cast<int>(place)]),
                median_keystroke(edit[static_cast<int>(place)]));
    }
  }
  if (only.empty() || only == "line") {
    const int line_keystrokes = long_line_keystrokes(keystrokes);
    struct Row {
      LongText text;
      LongLineEditor kind;
      int keystrokes;
      const char* name;
      Result library, edit;
    };
    Row rows[] = {
        {LongText::Words, LongLineEditor::WrappedArea, line_keystrokes, "1 MiB of words, text area", {}, {}},
        {LongText::Words, LongLineEditor::UnwrappedArea, line_keystrokes, "  the same, unwrapped", {}, {}},
        {LongText::Words, LongLineEditor::Input, line_keystrokes, "1 MiB of words, input", {}, {}},
        {LongText::Mixed, LongLineEditor::WrappedArea, 0, "1 MiB mixed, text area", {}, {}},
        {LongText::Mixed, LongLineEditor::Input, 0, "1 MiB mixed, input", {}, {}},
        {LongText::HugeWords, LongLineEditor::WrappedArea, 0, "16 MiB of words, text area", {}, {}},
        {LongText::HugeWords, LongLineEditor::Input, 0, "16 MiB of words, input", {}, {}},
    };
    for (Row& row : rows) row.library = library_long_line(row.kind, row.text, row.keystrokes);
    for (Row& row : rows) row.edit = edit_long_line(row.kind, row.text, row.keystrokes, cap_s);
    std::printf("one line, load and first frame with the caret at its end, wall ms (EDIT stopped after %d s)\n", cap_s);
    std::printf("%-34s %10s %10s %8s\n", "", "KIV", "EDIT", "ratio");
    for (const Row& row : rows) print_load_row(row.name, row.library, row.edit, cap_s);
    std::printf("one line of 1,048,576 characters of words, keystroke at its end, wall ms (median of %d)\n",
                line_keystrokes);
    std::printf("%-34s %10s %10s %8s\n", "", "KIV", "EDIT", "ratio");
    for (const Row& row : rows) {
      if (row.keystrokes == 0) continue;
      if (row.edit.shown) {
        print_row(row.name, fine, row.library.keystroke_ms, row.edit.keystroke_ms);
      } else {
        std::printf("%-34s %10.3f   not shown after %d s\n", row.name, row.library.keystroke_ms, cap_s);
      }
    }
  }
  return bench::exit_code();
}
