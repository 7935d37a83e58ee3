// The library's Windows Runtime helpers: ids of parameterised interfaces as
// the runtime's type system derives them, and what a system without the
// runtime's media classes answers.
#include <windows.h>

#include <gtest/gtest.h>

#include "src/services/media/media_backend.h"
#include "src/services/winrt/windows_runtime.h"

namespace {

TEST(WindowsRuntime, ParameterizedIdsFollowTheTypeSystem) {
  // The iterable of strings.
  const GUID iid = mui::winrt::parameterized_iid("pinterface({faa585ea-6214-4217-afda-7f46de5869b3};string)");
  EXPECT_EQ(mui::winrt::guid_text(iid), "{e2fcc7c1-3bfc-5a0b-b2b0-72e769d1cb7e}");
}

TEST(WindowsRuntime, AMissingPlayerClassIsAFailureNotACrash) {
  // Wine has no media player class: activation fails with an HRESULT.
  const HRESULT init = mui::winrt::initialize_single_threaded();
  std::shared_ptr<mui::MediaPlayerPort> player;
  const HRESULT hr = mui::windows_runtime_media_backend().create_player(&player);
  if (FAILED(hr)) {
    EXPECT_EQ(player, nullptr);
  } else {
    ASSERT_NE(player, nullptr);
    player->close();
  }
  if (SUCCEEDED(init)) mui::winrt::uninitialize();
}

}  // namespace
