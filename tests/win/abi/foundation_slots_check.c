/* The library calls the runtime's foundation interfaces through slot numbers
 * of its own (src/services/winrt/foundation_slots.h). The toolchain declares
 * these interfaces for C only; this file fails to compile when a number
 * differs from the toolchain's table layout. The parameterised interfaces
 * share one layout whatever their type argument, so the toolchain's boolean
 * and string instances stand for them. */
#include <windows.h>
#include <asyncinfo.h>
#include <windows.foundation.h>
#include <windows.foundation.collections.h>

#include <stddef.h>

#include "src/services/winrt/foundation_slots.h"

#define KIV_SLOT(table, method) (offsetof(table, method) / sizeof(void*))

_Static_assert(KIV_SLOT(__FIVectorView_1_HSTRINGVtbl, GetAt) == kVectorViewGetAt, "IVectorView GetAt");
_Static_assert(KIV_SLOT(__FIVectorView_1_HSTRINGVtbl, get_Size) == kVectorViewGetSize, "IVectorView get_Size");
_Static_assert(KIV_SLOT(__FIAsyncOperation_1_booleanVtbl, put_Completed) == kAsyncOperationPutCompleted,
               "IAsyncOperation put_Completed");
_Static_assert(KIV_SLOT(__FIAsyncOperation_1_booleanVtbl, GetResults) == kAsyncOperationGetResults,
               "IAsyncOperation GetResults");
_Static_assert(KIV_SLOT(IAsyncInfoVtbl, get_ErrorCode) == kAsyncInfoGetErrorCode, "IAsyncInfo get_ErrorCode");
_Static_assert(KIV_SLOT(IAsyncInfoVtbl, Cancel) == kAsyncInfoCancel, "IAsyncInfo Cancel");
_Static_assert(KIV_SLOT(__x_ABI_CWindows_CFoundation_CIClosableVtbl, Close) == kClosableClose, "IClosable Close");
