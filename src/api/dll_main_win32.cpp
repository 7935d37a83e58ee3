// Entry point of KIV.dll. It must not load or free libraries: it runs under the
// loader lock, where that can deadlock the host process.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
