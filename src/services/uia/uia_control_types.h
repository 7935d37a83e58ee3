#pragma once
// What UI Automation clients learn of each element kind: its control type,
// whether it counts as content, and the control pattern the kind offers. One
// row per kind, keyed by the element's type name; a kind without a row is a
// content Group without a pattern.
#include <cstdint>
#include <string_view>

namespace mui {

class Element;

enum class UiaPattern : uint8_t { None, Invoke, Value, Toggle, RangeValue };

struct UiaKindRow {
  std::wstring_view type_name;
  int control_type;
  bool content;
  UiaPattern pattern;
};

inline constexpr int kUiaControlTypeGroup = 50026;
inline constexpr int kUiaControlTypeWindow = 50032;

// The row of a type name; null for a kind without one.
const UiaKindRow* uia_kind_row(std::wstring_view type_name);
// The control type of the element's kind (Group without a row).
int uia_control_type(const Element& element);
// False for the layout containers that hold no content of their own.
bool uia_is_content(const Element& element);
// The pattern the element's kind offers (None without a row).
UiaPattern uia_kind_pattern(const Element& element);

}  // namespace mui
