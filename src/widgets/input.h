#pragma once
// The single-line text box and its masked variant. Both are text editors with
// the base's single-line painting; the password input shows one bullet per
// grapheme cluster, refuses copy and cut, and turns the input method off
// while it has the focus.
#include "src/widgets/text_edit_base.h"

namespace mui {

class Input : public TextEditBase {
 public:
  Input(const wchar_t* placeholder, const wchar_t* text) : TextEditBase(placeholder, text, false) {}
  std::wstring_view type_name() const override { return L"Input"; }
};

class PasswordInput : public TextEditBase {
 public:
  PasswordInput(const wchar_t* placeholder, const wchar_t* text) : TextEditBase(placeholder, text, false) {
    password = true;
  }
  std::wstring_view type_name() const override { return L"PasswordInput"; }
};

}  // namespace mui
