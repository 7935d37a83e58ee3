#pragma once
// The one way the library and the designer load a system DLL at run time, and
// the module the library's own window classes belong to.
//
// A plain LoadLibraryW searches the folder of the program first; inside a
// script host that is the script's folder, so a DLL planted there under a
// system DLL's name would be loaded and run. Every system DLL is therefore
// loaded from the system folder only.
#include <windows.h>

namespace mui {

// The system DLL `name` (a bare file name such as L"shcore.dll") from the
// system folder; null when it is missing there. A caller that is done with
// the module frees it with FreeLibrary.
HMODULE load_system_library(const wchar_t* name);

// The module this code is linked into: the library DLL, or the program that
// links the library statically. Window classes are registered under it.
HINSTANCE library_module();

}  // namespace mui
