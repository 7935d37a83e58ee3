#pragma once
// What the timing programs under Wine share: KIV.dll called by export name as
// a script calls it (or its exports kept as typed pointers), a high-resolution
// clock and the median of rounds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/win/bench_timing.h"

namespace dll_bench {

// KIV.dll, loaded on first use; the program ends with the failed-check exit
// code when it does not load.
inline HMODULE library() {
  static HMODULE module = [] {
    HMODULE loaded = LoadLibraryW(L"KIV.dll");
    if (loaded == nullptr) {
      bench::check(false, "KIV.dll did not load");
      ExitProcess(static_cast<UINT>(bench::exit_code()));
    }
    return loaded;
  }();
  return module;
}

template <class Result = int, class... Args>
Result call(const char* name, Args... args) {
  FARPROC address = GetProcAddress(library(), name);
  if (address == nullptr) {
    bench::check(false, "KIV.dll does not export %s", name);
    ExitProcess(static_cast<UINT>(bench::exit_code()));
  }
  return reinterpret_cast<Result(__stdcall*)(Args...)>(address)(args...);
}

// Sets `slot` to the export `name`, found by name as a script's DllCall finds
// it; false, with a line on stderr, when KIV.dll does not export it.
template <class Function>
bool find(Function& slot, const char* name) {
  slot = reinterpret_cast<Function>(GetProcAddress(library(), name));
  if (slot == nullptr) std::fprintf(stderr, "KIV.dll does not export %s\n", name);
  return slot != nullptr;
}

inline double now_seconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

// The median of the values; 0 when there are none.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace dll_bench
