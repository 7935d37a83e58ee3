// The grid's text sort through KIV.dll, set beside a stable sort of the same
// cells by the system's locale comparison: the grid orders by kept keys, and
// must give exactly the order that comparison gives, in both directions,
// under the user's locale and under a locale set on the window afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/harness/caller.h"

namespace {

using namespace harness;

void pump_all() {
  for (int i = 0; i < 200 && call("_UI_PumpOnce", {}) != 0; ++i) {
  }
}

// Cells that the locale comparison orders unlike their UTF-16 units: letter
// case, accents, word-sort punctuation, digits, an ignorable character,
// symbols, other scripts, equal texts and the empty cell.
const std::vector<std::wstring> kCells = {
    L"peach",  L"P\u00E9ch\u00E9", L"p\u00EAche", L"P\u00EAche", L"co-op",  L"coop",   L"co'op",  L"Coop",
    L"",       L"apple",           L"Apple",      L"\u00C5ngstr\u00F6m",   L"zebra",  L"\u00E4pple", L"10",
    L"9",      L"item 2",          L"item 10",    L"\u00ADsoft",           L"soft",   L"_under", L"#hash",
    L"\u65E5\u672C", L"\u4E2D\u6587", L"\u0416\u0443\u043A", L"\u03B1\u03B2", L"apple",  L"z\u0301",
    L"\u00DF", L"ss",              L"\uFF21",     L"A",
};

// Row i is cell i with i in the second column, so that the order reads back.
std::wstring rows_text() {
  std::wstring text;
  for (std::size_t i = 0; i < kCells.size(); ++i) text += kCells[i] + L"\t" + std::to_wstring(i) + L"\n";
  return text;
}

std::vector<int> locale_order(const wchar_t* locale, bool descending) {
  std::vector<int> order(kCells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const std::wstring& x = kCells[static_cast<std::size_t>(a)];
    const std::wstring& y = kCells[static_cast<std::size_t>(b)];
    const int r = CompareStringEx(locale, 0, x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                  static_cast<int>(y.size()), nullptr, nullptr, 0);
    const int c = r == 0 ? x.compare(y) : r - 2;
    return descending ? c > 0 : c < 0;
  });
  return order;
}

TEST(DataViewSortOrder, KeptKeysGiveTheLocaleComparisonsOrder) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(
      call("_UI_WindowCreateEx", {arg_ptr(L"sort"), arg_int(-1), arg_int(-1), arg_int(420), arg_int(320),
                                  arg_int(0x0080 | 0x0010 | 0x1000)})));
  ASSERT_NE(window, nullptr);
  const std::wstring rows = rows_text();
  const int grid = static_cast<int>(call("_UI_DataView", {arg_ptr(window), arg_int(0), arg_ptr(L"T|I"),
                                                          arg_ptr(rows.c_str()), arg_int(1), arg_int(0), arg_int(0),
                                                          arg_int(400), arg_int(300)}));
  ASSERT_GT(grid, 0);
  auto order_shown = [&] {
    std::vector<int> order;
    for (std::size_t r = 0; r < kCells.size(); ++r) {
      wchar_t buffer[16] = {};
      call("_UI_DataViewGetCell", {arg_ptr(window), arg_int(grid), arg_int(static_cast<int>(r)), arg_int(1),
                                   arg_ptr(buffer), arg_int(16)});
      order.push_back(std::stoi(buffer));
    }
    return order;
  };
  wchar_t user_locale[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(GetUserDefaultLocaleName(user_locale, LOCALE_NAME_MAX_LENGTH), 0);
  struct Case {
    const wchar_t* window_locale;  // null: the user's
    int direction;
  };
  // The same keys serve both directions; the locale set on the window makes
  // them again.
  const Case cases[] = {{nullptr, 1}, {nullptr, 2}, {L"sv-SE", 1}, {L"sv-SE", 2}, {L"de-DE", 2}, {nullptr, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(call("_UI_WindowSetLocale", {arg_ptr(window), arg_ptr(c.window_locale != nullptr ? c.window_locale : L"")}),
              1);
    ASSERT_EQ(call("_UI_DataViewSort", {arg_ptr(window), arg_int(grid), arg_int(0), arg_int(c.direction)}), 1);
    const wchar_t* locale = c.window_locale != nullptr ? c.window_locale : user_locale;
    EXPECT_EQ(order_shown(), locale_order(locale, c.direction == 2))
        << (c.window_locale != nullptr ? "window locale" : "user locale") << " direction " << c.direction;
  }
  // Back to the order of the rows text.
  ASSERT_EQ(call("_UI_DataViewSort", {arg_ptr(window), arg_int(grid), arg_int(0), arg_int(0)}), 1);
  std::vector<int> unsorted(kCells.size());
  for (std::size_t i = 0; i < unsorted.size(); ++i) unsorted[i] = static_cast<int>(i);
  EXPECT_EQ(order_shown(), unsorted);
  call("_UI_WindowClose", {arg_ptr(window)});
  pump_all();
}

}  // namespace
