#pragma once
// The designer's whole life: start-up, the library's message loop, and the
// teardown after the last window is gone.
#include <string>

#include "designer/app/shell_state.h"

namespace kiv::designer {

// The design path of a command line: its one argument when that ends in
// ".kivd" (any case) and is longer than the bare extension; else empty.
std::wstring parseCommandLine(const wchar_t* commandLine);

// Builds the starter design, the main window and its shell in the state,
// runs the first preview, installs the main window's subclass and opens the
// design path when one is given. False when no main window could be made.
bool startDesigner(ShellState& shell, const std::wstring& designPath);
// Releases what the state shares with the library before it is destroyed.
void teardownDesigner(ShellState& shell);

// The process: language packs, DPI awareness, start-up, loop, teardown.
// Returns the exit code.
int runDesigner();

}  // namespace kiv::designer
