/*
 * Checks that parseFieldNumber skips leading blanks, reads an optional sign and digits up to the
 * first other character, gives 0 without digits, and clamps to the int32_t range instead of
 * overflowing.
 */
#include "designer/app/field_numbers.h"

#include <gtest/gtest.h>

namespace kiv::designer {
namespace {

TEST(FieldNumbers, ReadsTheLeadingDecimalNumber) {
  const struct {
    const wchar_t* text;
    int32_t value;
  } cases[] = {
      {L"120", 120},        {L"", 0},           {L"abc", 0},
      {L"  -15px", -15},    {L"+7", 7},         {L"12.9", 12},
      {L"-", 0},            {L"99999999999999999999", 2147483647},
      {L"-2147483648", -2147483647 - 1},        {L"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(parseFieldNumber(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
}

}  // namespace
}  // namespace kiv::designer
