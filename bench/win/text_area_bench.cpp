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
// shown and left to settle on both sides. Long line: one character typed at
// the end of a single line of 1,048,576 characters, in a text area (wrapped,
// as it starts, and unwrapped) beside a multi-line EDIT control (wrapped, and
// scrolling sideways), and in an input beside a single-line EDIT control.
// Figures are wall-clock milliseconds.
//
//   bench_text_area_bench.exe [keystrokes] [line]   ("line": the long line only)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"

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

// ---- one long line -------------------------------------------------------------------------

constexpr int kLongLine = 1048576;
// The EDIT control lays the whole line out again at every keystroke (seconds
// each under Wine): the long line takes a twentieth of the keystrokes and
// one to warm up.
constexpr int kLongLineWarming = 1;
int long_line_keystrokes(int keystrokes) { return std::max(3, keystrokes / 20); }

std::wstring make_long_line() {
  const std::wstring words = L"The quick brown fox jumps over the lazy dog again. ";
  std::wstring text;
  text.reserve(kLongLine + words.size());
  while (static_cast<int>(text.size()) < kLongLine) text += words;
  text.resize(kLongLine);
  return text;
}

enum class LongLineEditor { Input, WrappedArea, UnwrappedArea };

Result library_long_line(LongLineEditor kind, int keystrokes) {
  Result result;
  const HWND window = library_window();
  const std::wstring text = make_long_line();
  const double start = now_ms();
  const bool input = kind == LongLineEditor::Input;
  const int id = call<int>(input ? "_UI_Input" : "_UI_TextArea", window, 0, L"", text.c_str(), kAreaX, kAreaY, kAreaW,
                           input ? 36 : kAreaH);
  if (kind == LongLineEditor::UnwrappedArea) call<int>("_UI_TextAreaSetWordWrap", window, id, 0);
  call<int>("_UI_SetFocus", window, id);
  call<int>("_UI_EditSetSelection", window, id, kLongLine, kLongLine);
  drain();
  result.load_ms = now_ms() - start;
  check(id > 0, "the library editor holds the long line (id %d)", id);
  time_keystrokes(keystrokes, [&] {
    PostMessageW(window, WM_CHAR, L'x', 1);
    drain();
  }, result, kLongLineWarming);
  const int typed = call<int>("_UI_EditGetTextLength", window, id) - kLongLine;
  check(typed == kLongLineWarming + keystrokes, "every keystroke reached the library editor (%d of %d)", typed,
        kLongLineWarming + keystrokes);
  std::fprintf(stderr, "library, long line %d: keystroke %.3f ms, load %.1f ms\n", static_cast<int>(kind),
               result.keystroke_ms, result.load_ms);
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

  explicit EditWindow(DWORD style = WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, int height = kAreaH) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = host_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KivTextBenchHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"KivTextBenchHost", L"EDIT", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWindowW,
                           kWindowH, nullptr, nullptr, wc.hInstance, nullptr);
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | style, kAreaX, kAreaY, kAreaW, height, host, nullptr,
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

Result edit_long_line(LongLineEditor kind, int keystrokes) {
  Result result;
  DWORD style = WS_BORDER | ES_AUTOHSCROLL;
  if (kind == LongLineEditor::WrappedArea) style = WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
  if (kind == LongLineEditor::UnwrappedArea) style = WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOHSCROLL;
  EditWindow w(style, kind == LongLineEditor::Input ? 36 : kAreaH);
  const std::wstring text = make_long_line();
  const double start = now_ms();
  SetWindowTextW(w.edit, text.c_str());
  SendMessageW(w.edit, EM_SETSEL, kLongLine, kLongLine);
  SendMessageW(w.edit, EM_SCROLLCARET, 0, 0);
  UpdateWindow(w.host);
  drain();
  result.load_ms = now_ms() - start;
  check(GetWindowTextLengthW(w.edit) == kLongLine, "the EDIT control holds the long line (%d)",
        GetWindowTextLengthW(w.edit));
  time_keystrokes(keystrokes, [&] {
    PostMessageW(w.edit, WM_CHAR, L'x', 1);
    drain();
  }, result, kLongLineWarming);
  const int typed = GetWindowTextLengthW(w.edit) - kLongLine;
  check(typed == kLongLineWarming + keystrokes, "every keystroke reached the EDIT control (%d of %d)", typed,
        kLongLineWarming + keystrokes);
  std::fprintf(stderr, "EDIT, long line %d: keystroke %.3f ms, load %.1f ms\n", static_cast<int>(kind),
               result.keystroke_ms, result.load_ms);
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

}  // namespace

int main(int argc, char** argv) {
  const int keystrokes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  dll_bench::library();  // ends the program when KIV.dll does not load
  const bool line_only = argc > 2 && std::string(argv[2]) == "line";
  const int line_keystrokes = long_line_keystrokes(keystrokes);
  // The wrapping EDIT control goes last: it is by far the slowest.
  const Result line_area_library = library_long_line(LongLineEditor::WrappedArea, line_keystrokes);
  const Result line_unwrapped_library = library_long_line(LongLineEditor::UnwrappedArea, line_keystrokes);
  const Result line_input_library = library_long_line(LongLineEditor::Input, line_keystrokes);
  const Result line_input_edit = edit_long_line(LongLineEditor::Input, line_keystrokes);
  const Result line_unwrapped_edit = edit_long_line(LongLineEditor::UnwrappedArea, line_keystrokes);
  const Result line_area_edit = edit_long_line(LongLineEditor::WrappedArea, line_keystrokes);
  const char* const fine = "%-34s %10.3f %10.3f";
  const char* const coarse = "%-34s %10.1f %10.1f";
  if (!line_only) {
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
  std::printf("one line of 1,048,576 characters, wall ms (median of %d keystrokes)\n", line_keystrokes);
  std::printf("%-34s %10s %10s %8s\n", "", "KIV", "EDIT", "ratio");
  print_row("keystroke at its end, text area", fine, line_area_library.keystroke_ms, line_area_edit.keystroke_ms);
  print_row("  the same, unwrapped", fine, line_unwrapped_library.keystroke_ms, line_unwrapped_edit.keystroke_ms);
  print_row("keystroke at its end, input", fine, line_input_library.keystroke_ms, line_input_edit.keystroke_ms);
  print_row("load and first frame, text area", coarse, line_area_library.load_ms, line_area_edit.load_ms);
  print_row("  the same, unwrapped", coarse, line_unwrapped_library.load_ms, line_unwrapped_edit.load_ms);
  print_row("load and first frame, input", coarse, line_input_library.load_ms, line_input_edit.load_ms);
  return bench::exit_code();
}
