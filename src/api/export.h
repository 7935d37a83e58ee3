#pragma once
// The one boundary between a script's DllCall and the library.
//
// Every export is written as
//
//   KIV_EXPORT(int, 0, _UI_Name, (HWND window, int id), (window, id)) {
//     ...implementation body of KivImpl_UI_Name...
//   }
//
// which declares the implementation `KivImpl_UI_Name`, defines the stdcall export
// `_UI_Name` that runs it through `guarded`, and opens the implementation's body.
// `guarded` turns an allocation failure into code 9 and any other exception into
// code 10 and returns the export's failure value: nothing ever escapes into the
// script host. The export table (KIV.def) is generated from the KIV_EXPORT lines.
#include <windows.h>

#include <new>

#include "src/core/base/last_error.h"

namespace kiv::api {

template <class Result, class Body>
Result guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    mui::set_last_error(mui::LastErrorCode::OutOfMemory);
  } catch (...) {
    mui::set_last_error(mui::LastErrorCode::Failed);
  }
  return failure;
}

template <class Body>
void guarded_void(Body&& body) noexcept {
  try {
    body();
  } catch (const std::bad_alloc&) {
    mui::set_last_error(mui::LastErrorCode::OutOfMemory);
  } catch (...) {
    mui::set_last_error(mui::LastErrorCode::Failed);
  }
}

}  // namespace kiv::api

#define KIV_EXPORT(ret, failure, name, params, args)                                  \
  ret KivImpl##name params;                                                           \
  extern "C" ret __stdcall name params {                                              \
    return ::kiv::api::guarded<ret>(failure, [&]() -> ret { return KivImpl##name args; }); \
  }                                                                                   \
  ret KivImpl##name params

#define KIV_EXPORT_VOID(name, params, args)                                          \
  void KivImpl##name params;                                                          \
  extern "C" void __stdcall name params {                                             \
    ::kiv::api::guarded_void([&]() { KivImpl##name args; });                          \
  }                                                                                   \
  void KivImpl##name params
