#pragma once
// A paragraph of prose for the editors' tests and timings: words of varying
// lengths in an order that does not repeat, one space apart, no line break,
// the same at every call.
#include <cstdint>
#include <string>

namespace prose {

inline std::wstring paragraph(int length) {
  static const wchar_t* const kWords[] = {
      L"the",   L"paragraph", L"of",      L"ordinary", L"words",   L"wraps", L"as",    L"one",   L"layout",
      L"would", L"put",       L"them",    L"on",       L"its",     L"rows",  L"without", L"a",   L"short",
      L"row",   L"in",        L"between", L"pieces",   L"editing", L"here",  L"and",   L"there", L"keeps",
      L"every", L"word",      L"where",   L"it",       L"fits"};
  std::wstring text;
  uint32_t seed = 12345;
  while (static_cast<int>(text.size()) < length) {
    seed = seed * 1103515245u + 12345u;
    text += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    text += L' ';
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace prose
