#pragma once
// Where the web view reaches the browser runtime: the two entry points of the
// runtime's loader library, looked up at run time so that the library loads
// and runs on systems without the runtime (web views then show their failure
// text). Tests put a stand-in runtime behind the same seam.
#include "src/services/webview/webview2_api.h"

namespace mui {

struct WebRuntimeEntryPoints {
  webview2::CreateEnvironmentWithOptionsFunction create_environment = nullptr;
  webview2::GetAvailableBrowserVersionStringFunction browser_version = nullptr;
};

// The loader's entry points, or empty ones when its library cannot be found.
// The library is looked for beside the module holding this code, then in the
// program's folder, the folders added to the process's search path and the
// system folder (never the current folder or PATH). A library that is not
// found is looked for again at the next call; one that is found stays loaded.
// Any thread.
WebRuntimeEntryPoints web_runtime();

// Replaces what web_runtime() answers; null restores the loader. Tests only
// use it, before any web view starts.
void set_web_runtime(const WebRuntimeEntryPoints* stand_in);

// True when the runtime reports a browser version it would use (the version
// text is freed at once). Any thread; touches no last error.
bool web_runtime_installed();

}  // namespace mui
