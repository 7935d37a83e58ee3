// KivDesigner's entry point. The designer runs on the library's own runtime,
// linked in: its windows are ordinary library windows on this thread.
#include <windows.h>

#include "designer/app/designer_startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return kiv::designer::runDesigner(); }
