// Buttons, icon buttons and toggle buttons through KIV.dll: what each export
// refuses with which code, and what the getters give back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/harness/export_cases.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// Runs one ordered table of calls against a button, an icon button and a panel. Each row ends with
// the expected return value and error code, 0 meaning no error. Setter rows change what later
// getter rows read, so the order of the rows matters.
TEST(ButtonExports, CreationVariantsAndLoading) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto button_args = [&](int parent, const wchar_t* text, int variant) {
    return join({w, arg_int(parent), arg_ptr(text), arg_int(variant)}, bounds_args(10, 10, 100, 30));
  };
  const int plain = call_id("_UI_Button", button_args(0, L"OK", 0));
  const int icon = call_id("_UI_IconButton", join({w, arg_int(0), arg_ptr(L"home"), arg_ptr(L"Home")}, bounds_args(0, 0, 32, 32)));
  // The panel is both a parent that accepts children and a non-button for the rows that expect
  // code 5. It also takes the id icon + 1, on which the expected ids in the table rest.
  const int panel = call_id("_UI_Panel", join({w, arg_int(0)}, bounds_args(0, 0, 50, 50)));
  ASSERT_GT(plain, 0);
  ASSERT_GT(icon, plain);
  // The limit lies between these two: 32,768 units are accepted and 32,769 give code 9. The rows
  // are built from c_str() pointers, so both strings have to live until the table has run.
  const std::wstring too_long(32769, L'a');
  const std::wstring longest(32768, L'a');
  // Refused creations use up no id, so the two that succeed get icon + 2 and icon + 3. Parent 999
  // with a NULL text gives 4, not the unknown-id code 2, because the text is checked first.
  // Variants run from 0 to 6, which leaves -1 free for a failed variant getter. A failed loading
  // getter returns 0, the same as not loading, so the code has to tell them apart.
  expect_cases({
      {"variant -1", "_UI_Button", button_args(0, L"x", -1), 0, 7},
      {"variant 7", "_UI_Button", button_args(0, L"x", 7), 0, 7},
      {"NULL text", "_UI_Button", button_args(0, nullptr, 0), 0, 4},
      {"text of 32,769 units", "_UI_Button", button_args(0, too_long.c_str(), 0), 0, 9},
      {"the text is checked before the parent", "_UI_Button", button_args(999, nullptr, 0), 0, 4},
      {"a button is no container", "_UI_Button", button_args(plain, L"x", 0), 0, 5},
      {"width -1", "_UI_Button", join({w, arg_int(0), arg_ptr(L"x"), arg_int(0)}, bounds_args(0, 0, -1, 30)), 0, 7},
      {"text of 32,768 units in a panel", "_UI_Button", button_args(panel, longest.c_str(), 6), icon + 2, 0},
      {"an empty label", "_UI_Button", button_args(0, L"", 1), icon + 3, 0},
      {"variant 6", "_UI_ButtonSetVariant", {w, arg_int(plain), arg_int(6)}, 1, 0},
      {"variant read back", "_UI_ButtonGetVariant", {w, arg_int(plain)}, 6, 0},
      {"variant 7 refused", "_UI_ButtonSetVariant", {w, arg_int(plain), arg_int(7)}, 0, 7},
      {"variant kept", "_UI_ButtonGetVariant", {w, arg_int(plain)}, 6, 0},
      {"variant of an icon button", "_UI_ButtonSetVariant", {w, arg_int(icon), arg_int(1)}, 0, 5},
      {"variant of an icon button read", "_UI_ButtonGetVariant", {w, arg_int(icon)}, -1, 5},
      {"variant of a panel", "_UI_ButtonGetVariant", {w, arg_int(panel)}, -1, 5},
      {"loading an icon button", "_UI_ButtonSetLoading", {w, arg_int(icon), arg_int(5)}, 1, 0},
      {"icon button loading read back", "_UI_ButtonGetLoading", {w, arg_int(icon)}, 1, 0},
      {"plain button not loading", "_UI_ButtonGetLoading", {w, arg_int(plain)}, 0, 0},
      {"loading of a panel", "_UI_ButtonGetLoading", {w, arg_int(panel)}, 0, 5},
      {"loading of a panel set", "_UI_ButtonSetLoading", {w, arg_int(panel), arg_int(1)}, 0, 5},
  });
}

// An icon name is looked up when it is set, and the getter gives back the resulting glyph string.
// The table turns custom from an unknown name into search, and a check after it depends on that.
TEST(ButtonExports, IconButtonsKeepTheGlyphNotTheName) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto icon_args = [&](const wchar_t* icon, const wchar_t* tip) {
    return join({w, arg_int(0), arg_ptr(icon), arg_ptr(tip)}, bounds_args(0, 0, 32, 32));
  };
  const std::wstring too_long(32769, L'a');
  const int home = call_id("_UI_IconButton", icon_args(L"home", L"Home"));
  const int custom = call_id("_UI_IconButton", icon_args(L"no such icon", L""));
  ASSERT_GT(home, 0);
  ASSERT_GT(custom, home);
  // A NULL buffer with size 0 asks for the length alone: 1 for the home glyph, with no terminator
  // counted. The refused NULL icon comes after the search row and must leave that glyph in place.
  expect_cases({
      {"NULL icon", "_UI_IconButton", icon_args(nullptr, L"x"), 0, 4},
      {"NULL tooltip", "_UI_IconButton", icon_args(L"home", nullptr), 0, 4},
      {"tooltip too long", "_UI_IconButton", icon_args(L"home", too_long.c_str()), 0, 9},
      {"new icon", "_UI_IconButtonSetIcon", {w, arg_int(custom), arg_ptr(L"search")}, 1, 0},
      {"NULL new icon", "_UI_IconButtonSetIcon", {w, arg_int(custom), arg_ptr(nullptr)}, 0, 4},
      {"length of the glyph string", "_UI_IconButtonGetIcon", {w, arg_int(home), arg_ptr(nullptr), arg_int(0)}, 1, 0},
  });
  const std::wstring glyph = copied_text("_UI_IconButtonGetIcon", window.get(), home);
  ASSERT_EQ(glyph.size(), 1u);
  EXPECT_EQ(static_cast<unsigned>(glyph[0]), 0xE80Fu) << "the home glyph of the icon font";
  EXPECT_EQ(copied_text("_UI_TooltipGetText", window.get(), home), L"Home");
  // The unknown name had 12 units and search has 6, so a length of 1 shows that the setter looks
  // names up just as creation does.
  EXPECT_EQ(copied_text("_UI_IconButtonGetIcon", window.get(), custom).size(), 1u) << "search has a glyph too";
  const int plain = call_id("_UI_IconButton", icon_args(L"plain words", L""));
  EXPECT_EQ(copied_text("_UI_IconButtonGetIcon", window.get(), plain), L"plain words") << "an unknown name stays";
  const int button = call_id("_UI_Button", join({w, arg_int(0), arg_ptr(L"x"), arg_int(0)}, bounds_args(0, 0, 9, 9)));
  expect_cases({{"icon of a plain button", "_UI_IconButtonGetIcon", {w, arg_int(button), arg_ptr(nullptr), arg_int(0)}, 0, 5}});
}

TEST(ButtonExports, ToggleButtonsCheckedStateAndLabel) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto toggle_args = [&](const wchar_t* text, int checked) {
    return join({w, arg_int(0), arg_ptr(text), arg_int(checked)}, bounds_args(0, 0, 100, 30));
  };
  const std::wstring very_long(40000, L'a');
  // A toggle button takes a NULL text where a plain button gives code 4. The checked value 9 reads
  // back as 1.
  const int toggle = call_id("_UI_ToggleButton", toggle_args(nullptr, 9));
  ASSERT_GT(toggle, 0);
  // Takes the id toggle + 1, so the toggle button with the long label is expected at toggle + 2.
  const int button = call_id("_UI_Button", join({w, arg_int(0), arg_ptr(L"x"), arg_int(0)}, bounds_args(0, 0, 9, 9)));
  expect_cases({
      {"created checked", "_UI_ToggleButtonGetChecked", {w, arg_int(toggle)}, 1, 0},
      {"NULL text: an empty label", "_UI_GetText", {w, arg_int(toggle), arg_ptr(nullptr), arg_int(0)}, 0, 0},
      {"the label is not length-checked", "_UI_ToggleButton", toggle_args(very_long.c_str(), 0), toggle + 2, 0},
      {"unchecked", "_UI_ToggleButtonSetChecked", {w, arg_int(toggle), arg_int(0)}, 1, 0},
      {"reads unchecked", "_UI_ToggleButtonGetChecked", {w, arg_int(toggle)}, 0, 0},
      {"a toggle button is not a button", "_UI_ButtonSetLoading", {w, arg_int(toggle), arg_int(1)}, 0, 5},
      {"checked state of a button", "_UI_ToggleButtonGetChecked", {w, arg_int(button)}, 0, 5},
      {"checked state of a button set", "_UI_ToggleButtonSetChecked", {w, arg_int(button), arg_int(1)}, 0, 5},
  });
}

}  // namespace
