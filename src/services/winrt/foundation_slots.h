#pragma once
/* Method slots of the runtime's foundation interfaces that the library calls
 * through their tables (slots 0 to 5 belong to IUnknown and IInspectable).
 * Plain C as well as C++: the toolchain declares these interfaces only for C,
 * and the interface checks compare these numbers with those declarations. */
#ifdef __cplusplus
namespace mui::winrt {
#endif

enum FoundationSlot {
  /* IVectorView<T> */
  kVectorViewGetAt = 6,
  kVectorViewGetSize = 7,
  /* IAsyncOperation<T> */
  kAsyncOperationPutCompleted = 6,
  kAsyncOperationGetResults = 8,
  /* IAsyncInfo */
  kAsyncInfoGetErrorCode = 8,
  kAsyncInfoCancel = 9,
  /* IClosable */
  kClosableClose = 6
};

#ifdef __cplusplus
}  // namespace mui::winrt
#endif
