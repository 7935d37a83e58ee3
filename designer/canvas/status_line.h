#pragma once
// The main window's status line, as the shell and the canvas both speak to
// it: how a text is handed to it and what it says when nothing else is to be
// said.
#include <functional>
#include <string>

namespace kiv::designer {

// Puts a text on the status line; the setter words it in the UI's language.
using StatusSetter = std::function<void(const std::wstring& text)>;

// What the status line says when nothing else is to be said: at start, and
// once a failure or refusal it showed no longer holds (a blank line reads as
// a fault of its own).
inline constexpr const wchar_t* kReadyStatus = L"准备就绪";

}  // namespace kiv::designer
