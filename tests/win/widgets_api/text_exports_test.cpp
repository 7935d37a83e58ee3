// Texts, headings, links, icons and cards through KIV.dll.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/harness/export_cases.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// Creates a text, a heading and an icon, checks refusals in a table, then follows the icon's
// string through the two setters that reach it.
TEST(TextExports, TextsHeadingsAndIcons) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  // Takes the leading arguments by value so that they can be moved into join, which adds the same
  // bounds for every widget in this test.
  const auto with_bounds = [&](std::vector<Arg> head) { return join(std::move(head), bounds_args(0, 0, 200, 30)); };
  const std::wstring too_long(32769, L'a');
  const std::wstring longest(32768, L'a');
  const int text = call_id("_UI_Text", with_bounds({w, arg_int(0), arg_ptr(L"Hello")}));
  const int heading = call_id("_UI_Heading", with_bounds({w, arg_int(0), arg_ptr(L"Title"), arg_int(3)}));
  const int icon = call_id("_UI_Icon", with_bounds({w, arg_int(0), arg_ptr(L"home")}));
  ASSERT_GT(text, 0);
  ASSERT_GT(heading, text);
  ASSERT_GT(icon, heading);
  // The text of 32,768 units gets icon + 1, since the refused creations before it use up no id. A
  // heading checks its level first: 9 with a NULL text gives 7, but 2 with a NULL text gives 4.
  // Level 0 is refused, so the getter can return 0 on failure. The refused level 7 leaves 6 in
  // place.
  expect_cases({
      {"text NULL", "_UI_Text", with_bounds({w, arg_int(0), arg_ptr(nullptr)}), 0, 4},
      {"text too long", "_UI_Text", with_bounds({w, arg_int(0), arg_ptr(too_long.c_str())}), 0, 9},
      {"text of 32,768 units", "_UI_Text", with_bounds({w, arg_int(0), arg_ptr(longest.c_str())}), icon + 1, 0},
      {"a text is no container", "_UI_Text", with_bounds({w, arg_int(text), arg_ptr(L"x")}), 0, 5},
      {"heading level 9 with a NULL text: the level is reported", "_UI_Heading",
       with_bounds({w, arg_int(0), arg_ptr(nullptr), arg_int(9)}), 0, 7},
      {"heading level 2 with a NULL text", "_UI_Heading", with_bounds({w, arg_int(0), arg_ptr(nullptr), arg_int(2)}), 0, 4},
      {"heading level 0", "_UI_Heading", with_bounds({w, arg_int(0), arg_ptr(L"x"), arg_int(0)}), 0, 7},
      {"level read back", "_UI_HeadingGetLevel", {w, arg_int(heading)}, 3, 0},
      {"level 6", "_UI_HeadingSetLevel", {w, arg_int(heading), arg_int(6)}, 1, 0},
      {"level 7", "_UI_HeadingSetLevel", {w, arg_int(heading), arg_int(7)}, 0, 7},
      {"level kept", "_UI_HeadingGetLevel", {w, arg_int(heading)}, 6, 0},
      {"level of a text", "_UI_HeadingGetLevel", {w, arg_int(text)}, 0, 5},
      {"icon NULL", "_UI_Icon", with_bounds({w, arg_int(0), arg_ptr(nullptr)}), 0, 4},
      {"icon of a text", "_UI_IconSetIcon", {w, arg_int(text), arg_ptr(L"home")}, 0, 5},
      {"icon NULL name", "_UI_IconSetIcon", {w, arg_int(icon), arg_ptr(nullptr)}, 0, 4},
  });
  const std::wstring glyph = copied_text("_UI_IconGetIcon", window.get(), icon);
  ASSERT_EQ(glyph.size(), 1u) << "the glyph string, not \"home\"";
  // 0xE000 is where Unicode's private use area begins, far above the h (0x68) that a name left as
  // it was would start with.
  EXPECT_GE(glyph[0], 0xE000);
  ASSERT_EQ(call("_UI_IconSetIcon", {w, arg_int(icon), arg_ptr(L"unknown")}), 1);
  EXPECT_EQ(copied_text("_UI_IconGetIcon", window.get(), icon), L"unknown");
  // _UI_SetText reaches a heading's label and an icon's glyph string directly.
  ASSERT_EQ(call("_UI_SetText", {w, arg_int(icon), arg_ptr(L"home")}), 1);
  // Through the icon export the name home became a single glyph. Through _UI_SetText it stays four
  // letters, because no lookup takes place.
  EXPECT_EQ(copied_text("_UI_IconGetIcon", window.get(), icon), L"home");
  ASSERT_EQ(call("_UI_SetText", {w, arg_int(heading), arg_ptr(L"New title")}), 1);
  EXPECT_EQ(copied_text("_UI_GetText", window.get(), heading), L"New title");
}

// The table replaces the address given at creation. The check after it reads the new one, which
// also has to survive a refused NULL.
TEST(TextExports, LinksStoreAnyAddress) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto link_args = [&](const wchar_t* text, const wchar_t* href) {
    return join({w, arg_int(0), arg_ptr(text), arg_ptr(href)}, bounds_args(0, 0, 120, 24));
  };
  const std::wstring too_long(32769, L'a');
  const int link = call_id("_UI_Link", link_args(L"Docs", L"https://example.com/docs"));
  ASSERT_GT(link, 0);
  // The length 19 is that of the address set earlier in the table, not the 24 units of the one
  // from creation. The last row asks id 0, the root, which is no link and so gives 5.
  expect_cases({
      {"NULL text", "_UI_Link", link_args(nullptr, L"https://a"), 0, 4},
      {"NULL address", "_UI_Link", link_args(L"x", nullptr), 0, 4},
      {"address too long", "_UI_Link", link_args(L"x", too_long.c_str()), 0, 9},
      {"an address that would never be opened is stored", "_UI_LinkSetHref",
       {w, arg_int(link), arg_ptr(L"javascript:alert(1)")}, 1, 0},
      {"NULL address set", "_UI_LinkSetHref", {w, arg_int(link), arg_ptr(nullptr)}, 0, 4},
      {"address length", "_UI_LinkGetHref", {w, arg_int(link), arg_ptr(nullptr), arg_int(0)}, 19, 0},
      {"address of a text", "_UI_LinkGetHref", {w, arg_int(0), arg_ptr(nullptr), arg_int(0)}, 0, 5},
  });
  EXPECT_EQ(copied_text("_UI_LinkGetHref", window.get(), link), L"javascript:alert(1)");
}

TEST(TextExports, CardsTitlesBodiesAndTopPadding) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto card_args = [&](int parent, const wchar_t* title, const wchar_t* body) {
    return join({w, arg_int(parent), arg_ptr(title), arg_ptr(body)}, bounds_args(0, 0, 300, 200));
  };
  const int card = call_id("_UI_Card", card_args(0, L"Account", L"Details"));
  const int text = call_id("_UI_Text", join({w, arg_int(card), arg_ptr(L"child")}, bounds_args(0, 0, 50, 20)));
  ASSERT_GT(card, 0);
  ASSERT_GT(text, card) << "a card holds children";
  // Creation checks the parent before the texts, so 999 with two NULLs gives 2. The body setter
  // checks the class before the argument, so the text child gives 5. The body set by the last row
  // is what the checks below read.
  expect_cases({
      {"the parent before the texts", "_UI_Card", card_args(999, nullptr, nullptr), 0, 2},
      {"NULL title", "_UI_Card", card_args(0, nullptr, L""), 0, 4},
      {"NULL body", "_UI_Card", card_args(0, L"", nullptr), 0, 4},
      {"body of a text", "_UI_CardSetBody", {w, arg_int(text), arg_ptr(nullptr)}, 0, 5},
      {"NULL body set", "_UI_CardSetBody", {w, arg_int(card), arg_ptr(nullptr)}, 0, 4},
      {"new body", "_UI_CardSetBody", {w, arg_int(card), arg_ptr(L"More")}, 1, 0},
  });
  EXPECT_EQ(copied_text("_UI_CardGetTitle", window.get(), card), L"Account");
  EXPECT_EQ(copied_text("_UI_CardGetBody", window.get(), card), L"More");

  // An empty title is a valid value and replaces the old one, while NULL is refused.
  ASSERT_EQ(call("_UI_CardSetTitle", {w, arg_int(card), arg_ptr(L"")}), 1);
  EXPECT_EQ(copied_text("_UI_CardGetTitle", window.get(), card), L"");
  EXPECT_EQ(call("_UI_CardSetTitle", {w, arg_int(card), arg_ptr(nullptr)}), 0);
  // Read directly after the refused call, because a successful call leaves the code at 0, as the
  // last row of the table expects after its refusals.
  EXPECT_EQ(last_error(), 4);
}

}  // namespace
