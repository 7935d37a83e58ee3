/*
 * Checks the theme, version and log exports through call(), comparing each result with the
 * last-error code left behind. The theme tests write colours and modes on a window and read tokens
 * back through color_of. The log test shares one process-wide log and level, so the order of its
 * enable, level and write calls decides what reaches the file, which it reads back only after
 * closing the log.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/sweep.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

int call_int(const char* name, std::vector<Arg> args) { return static_cast<int>(call(name, args)); }

uint32_t color_of(HWND window, const wchar_t* token) {
  uint32_t value = 0;
  // A failed read is recorded but does not stop the caller, which then goes on with the value as
  // it stands, 0 unless the export wrote to it.
  EXPECT_EQ(call_int("_UI_ThemeGetColor", {arg_ptr(window), arg_ptr(token), arg_ptr(&value)}), 1) << token;
  return value;
}

TEST(ThemeExports, AccentDerivesHoverAndPressed) {
  ScopedWindow window;
  struct Case {
    uint32_t accent, hover, pressed;
  };
  // Hover is 90% and pressed 80% of each colour channel, rounded down, with alpha kept. For
  // 0xFF3871E0 the red 0x38 is 56: 50.4 gives 50 (0x32) and 44.8 gives 44 (0x2C). White at alpha
  // 0x80 keeps the 0x80 while 255 becomes 229 (0xE5) and 204 (0xCC).
  const Case cases[] = {{0xFF3871E0, 0xFF3265C9, 0xFF2C5AB3}, {0x80FFFFFF, 0x80E5E5E5, 0x80CCCCCC}, {0x00000000, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(call_int("_UI_ThemeSetAccent", {arg_ptr(window.get()), arg_uint(c.accent)}), 1);
    EXPECT_EQ(color_of(window.get(), L"accent"), c.accent);
    EXPECT_EQ(color_of(window.get(), L"accent_hover"), c.hover);
    EXPECT_EQ(color_of(window.get(), L"accent_pressed"), c.pressed);
  }
}

TEST(ThemeExports, TokensAreExactAndModesAreChecked) {
  ScopedWindow window(0x0200);  // light regardless of the system
  const Arg w = arg_ptr(window.get());
  uint32_t value = 0;
  struct TokenCase {
    const wchar_t* name;
    int result, code;
  };
  const std::wstring long_name(5000, L'a');
  const TokenCase tokens[] = {{L"accent", 1, 0}, {L"Accent", 0, 4}, {L" accent", 0, 4}, {L"", 0, 4},
                              {nullptr, 0, 4},   {long_name.c_str(), 0, 4}, {L"window_border", 1, 0}};
  for (const TokenCase& c : tokens) {
    SCOPED_TRACE(testing::Message() << (c.name ? std::wstring(c.name).substr(0, 20) : L"(null)"));
    EXPECT_EQ(call_int("_UI_ThemeSetColor", {w, arg_ptr(c.name), arg_uint(0x11223344)}), c.result);
    EXPECT_EQ(last_error(), c.code);
    EXPECT_EQ(call_int("_UI_ThemeGetColor", {w, arg_ptr(c.name), arg_ptr(&value)}), c.result);
    EXPECT_EQ(last_error(), c.code);
  }
  EXPECT_EQ(color_of(window.get(), L"accent"), 0x11223344u);
  // 0xFF3265C9 is the hover colour of the theme's own accent 0xFF3871E0. Setting the token writes
  // one slot, while _UI_ThemeSetAccent recomputes hover and pressed too.
  EXPECT_EQ(color_of(window.get(), L"accent_hover"), 0xFF3265C9u) << "no other slot is derived";

  // A window created with the light flag reports 0 here, not 1, whereas the dark flag reports 2 in
  // the next test.
  EXPECT_EQ(call_int("_UI_ThemeGetMode", {w}), 0);
  for (int mode : {3, -1, INT32_MIN}) {
    EXPECT_EQ(call_int("_UI_ThemeSetMode", {w, arg_int(mode)}), 0);
    EXPECT_EQ(last_error(), 7);
  }
  struct ModeCase {
    int mode;
    uint32_t window_bg;
  };
  // Dark comes first, so both steps change the background; the accent 0x11223344 set above must be
  // gone after the first one.
  for (const ModeCase& c : {ModeCase{2, 0xFF202020}, ModeCase{1, 0xFFF2F2F7}}) {
    EXPECT_EQ(call_int("_UI_ThemeSetMode", {w, arg_int(c.mode)}), 1);
    EXPECT_EQ(call_int("_UI_ThemeGetMode", {w}), c.mode);
    EXPECT_EQ(color_of(window.get(), L"window_bg"), c.window_bg);
    EXPECT_EQ(color_of(window.get(), L"accent"), 0xFF3871E0u) << "a mode change replaces the whole theme";
  }
}

TEST(ThemeExports, DarkFlagGivesDarkThemeAndModeTwo) {
  ScopedWindow window(0x0100);
  EXPECT_EQ(call_int("_UI_ThemeGetMode", {arg_ptr(window.get())}), 2);
  EXPECT_EQ(color_of(window.get(), L"window_bg"), 0xFF202020u);
}

TEST(Diagnostics, VersionCopiesOutLikeEveryText) {
  struct Case {
    bool buffer;
    int capacity;
    int result, code;
    const wchar_t* text;
  };
  // The text has 14 units, so 15 hold it with its terminator. A shorter buffer gets what fits,
  // terminated: capacity 10 takes 9 units. The result is still the full 14, with code 6. NULL with
  // capacity 0 asks for the length; NULL with another capacity is an error.
  const Case cases[] = {
      {false, 0, 14, 0, nullptr}, {false, 5, 0, 4, nullptr},        {true, 0, 0, 4, L"####"},
      {true, -3, 0, 4, L"####"},  {true, 1, 14, 6, L""},            {true, 10, 14, 6, L"KIV 0.9.0"},
      {true, 14, 14, 6, L"KIV 0.9.0 Bet"}, {true, 15, 14, 0, L"KIV 0.9.0 Beta"}, {true, 64, 14, 0, L"KIV 0.9.0 Beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "capacity " << c.capacity);
    // The remaining units are zero, so an untouched buffer reads as "####".
    wchar_t buffer[64] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(call_int("_UI_GetVersion", {arg_ptr(c.buffer ? buffer : nullptr), arg_int(c.capacity)}), c.result);
    EXPECT_EQ(last_error(), c.code);
    EXPECT_EQ(last_error(), c.code) << "reading the code does not clear it";
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer, c.text);
    }
  }
}

std::wstring temp_path(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

std::string read_file(const std::wstring& path) {
  // Binary mode keeps the \r\n line ends and the byte order mark for the comparison.
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogExports, WritesUtf8LinesAtTheLevel) {
  const std::wstring path = temp_path(L"kiv_harness_log.txt");
  ASSERT_EQ(call_int("_UI_EnableLog", {arg_ptr(path.c_str())}), 1);
  EXPECT_EQ(last_error(), 0);
  ASSERT_EQ(call_int("_UI_SetLogLevel", {arg_int(2)}), 1);
  prime_last_error();
  // The percent signs must reach the file as they are: the text is not a format string.
  call("_UI_Log", {arg_ptr(L"hello \u7A97\u53E3 %s %n")});
  EXPECT_EQ(last_error(), 7) << "_UI_Log sets nothing";
  call("_UI_Log", {arg_ptr(nullptr)});
  ASSERT_EQ(call_int("_UI_SetLogLevel", {arg_int(1)}), 1);
  call("_UI_Log", {arg_ptr(L"below the level")});
  for (int level : {5, -1, INT32_MAX}) {
    EXPECT_EQ(call_int("_UI_SetLogLevel", {arg_int(level)}), 0);
    EXPECT_EQ(last_error(), 7);
  }
  ASSERT_EQ(call_int("_UI_SetLogLevel", {arg_int(2)}), 1);
  EXPECT_EQ(call_int("_UI_EnableLog", {arg_ptr(nullptr)}), 1) << "NULL only closes";
  call("_UI_Log", {arg_ptr(L"after closing")});

  const std::string text = read_file(path);
  // regex_match needs the whole file to match, so a line written below the level or after closing
  // fails the test. The last line is the NULL text, logged as an empty one.
  const std::regex expected(
      "\xEF\xBB\xBF=== KIV log started ===\r\n"
      "\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d I\\] \\[script\\] hello \xE7\xAA\x97\xE5\x8F\xA3 %s %n\r\n"
      "\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d I\\] \\[script\\] \r\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;

  // A second enable truncates; a path that cannot be opened fails with 10 and leaves the log closed.
  ASSERT_EQ(call_int("_UI_EnableLog", {arg_ptr(path.c_str())}), 1);
  EXPECT_EQ(call_int("_UI_EnableLog", {arg_ptr(L"Z:\\no\\such\\folder\\kiv.log")}), 0);
  EXPECT_EQ(last_error(), 10);
  call("_UI_Log", {arg_ptr(L"not written anywhere")});
  EXPECT_EQ(read_file(path), "\xEF\xBB\xBF=== KIV log started ===\r\n");
  // The level is set before the log opens and outlives it: the script line is dropped, but the
  // header is still written.
  ASSERT_EQ(call_int("_UI_SetLogLevel", {arg_int(0)}), 1);
  EXPECT_EQ(call_int("_UI_EnableLog", {arg_ptr(path.c_str())}), 1);
  call("_UI_Log", {arg_ptr(L"level 0 writes nothing")});
  EXPECT_EQ(call_int("_UI_EnableLog", {arg_ptr(L"")}), 1);
  EXPECT_EQ(read_file(path), "\xEF\xBB\xBF=== KIV log started ===\r\n");
  call("_UI_SetLogLevel", {arg_int(2)});
  DeleteFileW(path.c_str());
}

}  // namespace
