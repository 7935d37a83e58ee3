#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(DllLoad, LoadsAndResolvesByUndecoratedName) {
  HMODULE dll = LoadLibraryW(L"KIV.dll");
  ASSERT_NE(dll, nullptr);
  using GetLastErrorFn = int(__stdcall*)();
  auto get_last_error = reinterpret_cast<GetLastErrorFn>(GetProcAddress(dll, "_UI_GetLastError"));
  ASSERT_NE(get_last_error, nullptr);
  EXPECT_EQ(get_last_error(), 0);
}

}  // namespace
