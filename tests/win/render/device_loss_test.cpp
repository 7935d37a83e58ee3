// The presenter seam: what frames hand to the presenter, the one path of the
// process, and injected failures: lost devices are released once per
// generation, every window rebuilds at its next frame and draws again.
#include <cwchar>

#include "src/core/loop/startup.h"
#include "src/core/platform/system_library.h"
#include "src/core/render/frame_presenter.h"
#include "tests/support/manual_clock.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::hex;
using render_test::Image;
using render_test::TestWindow;

// What the next presenter call answers instead of the real one (S_OK: pass through).
HRESULT g_fail_next_present = S_OK;
// Read and cleared by faulty_factory before it makes anything, so one injected failure refuses one
// presenter and the next attempt goes through.
HRESULT g_fail_next_create = S_OK;
// What the last present was told: the whole frame, or one dirty rectangle.
bool g_presented_whole = false;
// Written only when a present names a rectangle. After a whole frame it still holds the older
// value, so read it only while g_presented_whole is false.
RECT g_presented_dirty{};

// Forwards to the real presenter it owns and steps in only at present, where it notes the argument
// and can answer with an injected failure.
class FaultyPresenter final : public mui::FramePresenter {
 public:
  explicit FaultyPresenter(std::unique_ptr<mui::FramePresenter> real) : real_(std::move(real)) {}
  HRESULT back_buffer(IDXGISurface** surface) override { return real_->back_buffer(surface); }
  HRESULT resize(UINT width, UINT height) override { return real_->resize(width, height); }
  HRESULT present(const RECT* dirty) override {
    // Noted before any failure is injected, so a present that fails still tells what it was asked
    // to show.
    g_presented_whole = dirty == nullptr;
    if (dirty != nullptr) g_presented_dirty = *dirty;
    const HRESULT injected = g_fail_next_present;
    // Cleared before use: one injection fails one present, and the retry or the next window's
    // frame reaches the real presenter.
    g_fail_next_present = S_OK;
    return FAILED(injected) ? injected : real_->present(dirty);
  }
  bool uses_composition() const override { return real_->uses_composition(); }
  bool keeps_back_buffer() const override { return real_->keeps_back_buffer(); }

 private:
  std::unique_ptr<mui::FramePresenter> real_;
};

// Installed in place of the default factory. It either refuses with the injected result or wraps
// what create_frame_presenter made; on failure *out is left untouched.
HRESULT faulty_factory(const mui::PresenterRequest& request, std::unique_ptr<mui::FramePresenter>* out) {
  const HRESULT injected = g_fail_next_create;
  g_fail_next_create = S_OK;
  if (FAILED(injected)) return injected;
  std::unique_ptr<mui::FramePresenter> real;
  const HRESULT hr = mui::create_frame_presenter(request, &real);
  if (SUCCEEDED(hr)) *out = std::make_unique<FaultyPresenter>(std::move(real));
  return hr;
}

// Declare it ahead of the windows in a test: locals are destroyed in reverse order, so the windows
// go first and the default factory returns after them.
struct FactoryScope {
  FactoryScope() { mui::set_presenter_factory(&faulty_factory); }
  ~FactoryScope() {
    mui::set_presenter_factory(nullptr);
    // An injection that no frame consumed would otherwise fail a frame of a later test.
    g_fail_next_present = g_fail_next_create = S_OK;
  }
};

constexpr wchar_t kAnchorClass[] = L"KIVSwapChainAnchor";

// EnumThreadWindows callback; `found` carries the address of the caller's int counter. It returns
// TRUE even on a match, because FALSE would end the enumeration and hide a second anchor.
BOOL CALLBACK count_anchor(HWND window, LPARAM found) {
  wchar_t name[64] = L"";
  if (GetClassNameW(window, name, 64) > 0 && std::wcscmp(name, kAnchorClass) == 0) ++*reinterpret_cast<int*>(found);
  return TRUE;
}

// This thread's windows of the anchor's class (other test programs may have
// their own on the same desktop).
int anchor_windows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), count_anchor, reinterpret_cast<LPARAM>(&count));
  return count;
}

bool retry_scheduled(mui::Window& w) {
  // Looks up the same key that schedule_render_retry files its entry under; count() does not
  // insert one, as operator[] would.
  return w.timing.scheduled.count(mui::RepaintKey{w.lifetime.get(), 2, 0}) != 0;
}

// Each case draws a good frame, fails the next one once, checks what was dropped, then draws again
// without any injection. Losing the device raises the generation by one; other failures drop only
// this window's render target.
TEST(DeviceLoss, FailuresReleaseWhatTheyMustAndTheNextFrameRebuilds) {
  FactoryScope seam;
  struct Case {
    const char* name;
    HRESULT present_result;
    HRESULT create_result;
    bool releases_devices;
  };
  // The casts are needed because these codes have the top bit set and do not fit a signed HRESULT,
  // which brace initialisation would reject as narrowing.
  const Case cases[] = {
      {"device removed at present", static_cast<HRESULT>(0x887A0005), S_OK, true},
      {"device reset at present", static_cast<HRESULT>(0x887A0007), S_OK, true},
      {"target to recreate at present", static_cast<HRESULT>(0x8899000C), S_OK, true},
      {"other present failure", E_FAIL, S_OK, false},
      {"presenter refused", S_OK, E_OUTOFMEMORY, false},
      {"device hung while making the presenter", S_OK, static_cast<HRESULT>(0x887A0006), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ASSERT_TRUE(w.window);
    w.panel({40, 60, 80, 40}, 0xFF3060C0);
    w->relayout();
    ASSERT_FALSE(w.frame().empty());
    // Read after the first good frame, so that a difference later comes from the injected failure
    // alone.
    const uint64_t generation = mui::device_generation();
    if (FAILED(c.create_result)) mui::release_render_target(*w);  // the next frame makes a presenter
    g_fail_next_present = c.present_result;
    g_fail_next_create = c.create_result;

    mui::render_frame(*w, nullptr);
    // The window's own target is dropped in every case, even when the shared devices stay.
    EXPECT_EQ(w->render.device_context, nullptr);
    EXPECT_EQ(w->render.device_generation, 0u);
    EXPECT_EQ(mui::device_generation(), generation + (c.releases_devices ? 1 : 0));
    EXPECT_EQ(mui::d3d_device() == nullptr, c.releases_devices);
    // One failed frame counts as one retry, whether or not the devices were released.
    EXPECT_EQ(w->render.retry_count, 1);
    EXPECT_TRUE(retry_scheduled(*w));

    const Image again = w.frame();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(w->render.device_generation, mui::device_generation());
    EXPECT_EQ(w->render.retry_count, 0);
    EXPECT_FALSE(retry_scheduled(*w));
    // With the panel at 40,60 and 80 by 40 in size, 80,80 is its centre; 300,200 lies outside it
    // and shows the window background.
    EXPECT_EQ(hex(again.at(80, 80)), hex(0xFF3060C0u));
    EXPECT_EQ(hex(again.at(300, 200)), hex(w->theme.window_bg));
  }
}

TEST(DeviceLoss, TheSecondWindowRebuildsWithoutReleasingTheNewDevices) {
  FactoryScope seam;
  TestWindow first;
  TestWindow second;
  ASSERT_TRUE(first.window && second.window);
  first.frame();
  second.frame();
  const uint64_t generation = mui::device_generation();
  ASSERT_EQ(first->render.device_generation, generation);
  ASSERT_EQ(second->render.device_generation, generation);

  g_fail_next_present = static_cast<HRESULT>(0x887A0005);
  // Only the first window sees the failure; the second still holds a target of the old generation
  // and finds that out at its next frame.
  mui::render_frame(*first, nullptr);
  EXPECT_EQ(mui::device_generation(), generation + 1);

  const Image image = second.frame();
  ASSERT_FALSE(image.empty());
  ID3D11Device* rebuilt = mui::d3d_device();
  EXPECT_NE(rebuilt, nullptr);
  // Still one step: replacing the stale target of the second window must not count as another
  // device loss.
  EXPECT_EQ(mui::device_generation(), generation + 1);
  EXPECT_EQ(second->render.device_generation, generation + 1);

  first.frame();
  // The same pointer shows that the first window joined the device the second one made, instead of
  // replacing it.
  EXPECT_EQ(mui::d3d_device(), rebuilt);
  EXPECT_EQ(first->render.device_generation, generation + 1);
}

TEST(DeviceLoss, ShutdownReleasesDevicesAndFactoriesAndTheNextWindowMakesThemAgain) {
  {
    TestWindow w;
    ASSERT_TRUE(w.window);
    ASSERT_FALSE(w.frame().empty());
  }
  // The window is closed by now, yet the device is still there: it belongs to the process and goes
  // only at shutdown.
  ASSERT_NE(mui::d3d_device(), nullptr);
  const uint64_t generation = mui::device_generation();
  // Under Wine the closed window's swap chain was released with the drawing
  // context moved to the device's hidden anchor; elsewhere there is none.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports wine_get_version and the one of Windows does not, so the lookup tells
  // them apart at run time.
  const bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  EXPECT_EQ(anchor_windows(), wine ? 1 : 0);

  ASSERT_TRUE(mui::shutdown_library());
  EXPECT_EQ(anchor_windows(), 0) << "the anchor goes with the devices";
  WNDCLASSEXW anchor_class{};
  anchor_class.cbSize = sizeof(anchor_class);
  EXPECT_FALSE(GetClassInfoExW(mui::library_module(), kAnchorClass, &anchor_class)) << "and so does its class";
  EXPECT_EQ(mui::d2d_device(), nullptr);
  EXPECT_EQ(mui::d3d_device(), nullptr);
  EXPECT_EQ(mui::d2d_factory(), nullptr);
  EXPECT_EQ(mui::dwrite_factory(), nullptr);
  EXPECT_EQ(mui::wic_factory(), nullptr);
  // The count goes on across a shutdown instead of starting anew, so a target made before cannot
  // match the devices made after it.
  EXPECT_EQ(mui::device_generation(), generation + 1) << "device objects made before are stale";

  TestWindow again;
  ASSERT_TRUE(again.window);
  again.panel({40, 60, 80, 40}, 0xFF3060C0);
  again->relayout();
  const Image image = again.frame();
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(hex(image.at(80, 80)), hex(0xFF3060C0u));
  EXPECT_NE(mui::wic_factory(), nullptr);
  EXPECT_EQ(again->render.device_generation, mui::device_generation());
}

TEST(DeviceLoss, RetriesBackOffAndStopAfterEight) {
  test_support::ManualClock clock;
  TestWindow w;
  ASSERT_TRUE(w.window);
  // The delay doubles from 16 ms and is capped at one second: the seventh would be 1024 and
  // becomes 1000, as does the eighth.
  const uint64_t expected_delays[] = {16, 32, 64, 128, 256, 512, 1000, 1000};
  const mui::RepaintKey key{w->lifetime.get(), 2, 0};
  for (uint64_t delay : expected_delays) {
    mui::schedule_render_retry(*w);
    // Checked first, since operator[] on the next line would insert an empty entry for a missing
    // key.
    ASSERT_TRUE(w->timing.scheduled.count(key));
    EXPECT_EQ(w->timing.scheduled[key].time_ms, clock.now_ms() + delay);
    // A single millisecond keeps every entry from coming due, yet shows that each delay counts
    // from its own call: the second is due at 1 + 32 = 33 ms after the start.
    clock.advance(1);
  }
  EXPECT_EQ(w->render.retry_count, 8);
  // Emptied so that an entry left by the eighth call cannot be taken for one made by the ninth.
  w->timing.scheduled.clear();
  mui::schedule_render_retry(*w);
  EXPECT_FALSE(w->timing.scheduled.count(key));
  mui::clear_render_retry(*w);
  EXPECT_EQ(w->render.retry_count, 0);
}

TEST(Presenter, PartialFramesNameTheirRectangleAndWholeFramesNone) {
  FactoryScope seam;
  TestWindow w;
  ASSERT_TRUE(w.window);
  w.frame();
  const RECT client = w->client_rect();
  struct Case {
    const char* name;
    RECT paint;
    bool whole;
    RECT presented;
  };
  // A paint rectangle that covers the client area, or has no area (40 to 40 is zero wide), gives a
  // whole frame; others are cut to the client area, so a left edge of -10 becomes 0.
  const Case cases[] = {
      {"whole client area", client, true, {}},
      {"larger than the client area", {-5, -5, client.right + 5, client.bottom + 5}, true, {}},
      {"a part", {10, 20, 110, 70}, false, {10, 20, 110, 70}},
      {"a part reaching outside is cut to the client area", {-10, 300, 50, client.bottom + 40}, false,
       {0, 300, 50, client.bottom}},
      {"empty", {40, 40, 40, 80}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, so that a frame that presented nothing cannot pass on the answer of the
    // case before.
    g_presented_whole = false;
    g_presented_dirty = RECT{};
    mui::render_frame(*w, &c.paint);
    EXPECT_EQ(g_presented_whole, c.whole);
    if (!c.whole) {
      EXPECT_EQ(g_presented_dirty.left, c.presented.left);
      EXPECT_EQ(g_presented_dirty.top, c.presented.top);
      EXPECT_EQ(g_presented_dirty.right, c.presented.right);
      EXPECT_EQ(g_presented_dirty.bottom, c.presented.bottom);
    }
  }
  // After the buffers were resized the next frame is whole, whatever it was asked to paint.
  mui::resize_render_target(*w);
  const RECT small{0, 0, 10, 10};
  mui::render_frame(*w, &small);
  EXPECT_TRUE(g_presented_whole);
}

TEST(Presenter, OnePathServesTheWholeProcess) {
  TestWindow first;
  TestWindow second;
  ASSERT_TRUE(first.window && second.window);
  ASSERT_FALSE(first.frame().empty());
  ASSERT_FALSE(second.frame().empty());
  // -1 means not decided yet and 1 the composition path; which one is taken depends on the system,
  // so the test accepts either and records it in the report.
  const int path = mui::composition_path_state();
  ASSERT_NE(path, -1) << "decided by the first window that drew";
  RecordProperty("presenter_path", path == 1 ? "composition" : "window-bound swap chain");
  for (TestWindow* w : {&first, &second}) {
    ASSERT_TRUE((*w)->render.presenter);
    EXPECT_EQ((*w)->render.presenter->uses_composition(), path == 1);
  }
  // Rebuilt after a release, the window stays on the same path.
  mui::release_render_target(*first);
  ASSERT_FALSE(first.frame().empty());
  EXPECT_EQ(mui::composition_path_state(), path);
  // The presenter is read from the window again, because the release and the frame after it
  // replaced the one checked in the loop.
  EXPECT_EQ(first->render.presenter->uses_composition(), path == 1);
}

}  // namespace
