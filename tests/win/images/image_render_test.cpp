// Image and avatar elements drawn by the runtime itself: a gallery of fits,
// corners, avatars, placeholders and SVG (through a stand-in for the
// platform's SVG documents) in light and dark, the bitmap budget, and the
// fade-in of network pictures.
#include <memory>
#include <string>

#include "src/core/log/log.h"
#include "src/services/formats/image_rules.h"
#include "src/services/images/image.h"
#include "src/services/images/svg_document.h"
#include "tests/support/loopback/loopback.h"
#include "tests/win/images/images_support.h"
#include "tests/win/render/render_support.h"

namespace {

using images_test::pump_messages_until;
using images_test::scratch_file;
using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::rounded_masks_clip;
using render_test::save_png;
using render_test::TestWindow;

constexpr uint32_t kRed = 0xFFE04040;
constexpr uint32_t kBlue = 0xFF4040E0;
constexpr uint32_t kMagenta = 0xFFFF00FF;

// Stand-in for the platform's SVG documents: every document fills its
// viewport with magenta at the current transform.
class StandInSvgDocument final : public mui::SvgDocument {
 public:
  StandInSvgDocument(ID2D1DeviceContext* dc, float w, float h) : dc_(dc), w_(w), h_(h) { dc_->AddRef(); }
  ~StandInSvgDocument() override { dc_->Release(); }
  void set_viewport_size(float w, float h) override {
    w_ = w;
    h_ = h;
  }
  void draw() override {
    ID2D1SolidColorBrush* brush = nullptr;
    if (SUCCEEDED(dc_->CreateSolidColorBrush(D2D1::ColorF(1.0f, 0.0f, 1.0f, 1.0f), &brush))) {
      dc_->FillRectangle(D2D1::RectF(0, 0, w_, h_), brush);
      brush->Release();
    }
  }

 private:
  ID2D1DeviceContext* dc_;
  float w_;
  float h_;
};

class StandInSvgBackend final : public mui::SvgBackend {
 public:
  IUnknown* svg_device(ID2D1DeviceContext* dc) override {
    if (dc == nullptr) return nullptr;
    dc->AddRef();
    return dc;
  }
  std::unique_ptr<mui::SvgDocument> create_document(IUnknown* device, IStream*, float w, float h) override {
    ++documents;
    return std::make_unique<StandInSvgDocument>(static_cast<ID2D1DeviceContext*>(device), w, h);
  }
  int documents = 0;
};

// Installs the stand-in for one scope.
struct ScopedSvgBackend {
  StandInSvgBackend backend;
  ScopedSvgBackend() { mui::set_svg_backend(&backend); }
  ~ScopedSvgBackend() { mui::set_svg_backend(nullptr); }
};

template <class T, class... Args>
T* add_image(TestWindow& w, mui::Rect box, Args&&... args) {
  T* image = w->root->template add_child<T>(std::forward<Args>(args)...);
  image->requested = box;
  w->register_element(image);
  return image;
}

// Draws frames and handles the wake-ups until no image is loading any more.
bool settle(TestWindow& w, std::initializer_list<mui::Image*> images, DWORD timeout_ms = 10000) {
  return pump_messages_until(
      [&] {
        w.frame();
        for (mui::Image* image : images) {
          if (image->load_state() == mui::kLoadLoading) return false;
        }
        return true;
      },
      timeout_ms);
}

const std::wstring& wide_picture() {
  static const std::wstring path = [] {
    const std::wstring p = scratch_file(L"gallery.png");
    EXPECT_TRUE(images_test::write_picture(p, 200, 100, kRed, kBlue, GUID_ContainerFormatPng));
    return p;
  }();
  return path;
}

void gallery(int flags, const wchar_t* name) {
  ScopedSvgBackend svg;
  TestWindow w(flags, 520, 360, L"Images");
  ASSERT_TRUE(w.window);
  const std::wstring& picture = wide_picture();
  auto* contain = add_image<mui::Image>(w, {10, 50, 100, 100}, picture.c_str());
  auto* cover = add_image<mui::Image>(w, {120, 50, 100, 100}, picture.c_str());
  cover->fit = mui::kFitCover;
  auto* stretch = add_image<mui::Image>(w, {230, 50, 100, 100}, picture.c_str());
  stretch->fit = mui::kFitStretch;
  auto* rounded = add_image<mui::Image>(w, {340, 50, 100, 100}, picture.c_str());
  rounded->fit = mui::kFitCover;
  rounded->radius = 24.0f;
  auto* photo = add_image<mui::Avatar>(w, {10, 170, 80, 80}, L"Photo", picture.c_str());
  auto* initials = add_image<mui::Avatar>(w, {100, 170, 80, 80}, L"Kiv", L"");
  auto* empty = add_image<mui::Image>(w, {190, 170, 120, 80}, L"");
  auto* failed = add_image<mui::Image>(w, {320, 170, 190, 80}, scratch_file(L"no-such-picture.png").c_str());
  auto* drawing = add_image<mui::Image>(w, {10, 270, 100, 60});
  drawing->markup = L"<svg xmlns='http://www.w3.org/2000/svg'><circle r='4'/></svg>";
  auto* unsafe = add_image<mui::Image>(w, {120, 270, 120, 60});
  unsafe->markup = L"<!DOCTYPE svg><svg/>";
  w->relayout();
  ASSERT_TRUE(settle(w, {contain, cover, stretch, rounded, photo, initials, empty, failed, drawing, unsafe}));
  const Image image = w.frame();
  ASSERT_FALSE(image.empty());
  save_png(image, name);

  const uint32_t bg = w->theme.window_bg;
  EXPECT_EQ(contain->load_state(), mui::kLoadLoaded);
  EXPECT_EQ(contain->pixel_width, 200u);
  // Contain: letter-boxed, the band above the picture shows the window.
  EXPECT_TRUE(near_color(image.at(60, 55), bg, 8)) << hex(image.at(60, 55));
  EXPECT_TRUE(near_color(image.at(20, 100), kRed, 16)) << hex(image.at(20, 100));
  EXPECT_TRUE(near_color(image.at(100, 100), kBlue, 16)) << hex(image.at(100, 100));
  // Cover fills the corners; stretch squeezes both halves into the box.
  EXPECT_TRUE(near_color(image.at(122, 52), kRed, 16)) << hex(image.at(122, 52));
  EXPECT_TRUE(near_color(image.at(218, 148), kBlue, 16)) << hex(image.at(218, 148));
  EXPECT_TRUE(near_color(image.at(232, 52), kRed, 16)) << hex(image.at(232, 52));
  EXPECT_TRUE(near_color(image.at(328, 148), kBlue, 16)) << hex(image.at(328, 148));
  // A covering picture stays inside its box, rounded or not.
  EXPECT_TRUE(near_color(image.at(335, 100), bg, 8)) << hex(image.at(335, 100));
  EXPECT_TRUE(near_color(image.at(445, 100), bg, 8)) << hex(image.at(445, 100));
  EXPECT_TRUE(near_color(image.at(360, 100), kRed, 16)) << hex(image.at(360, 100));
  EXPECT_TRUE(near_color(image.at(5, 210), bg, 8)) << hex(image.at(5, 210));
  EXPECT_TRUE(near_color(image.at(20, 210), kRed, 24)) << hex(image.at(20, 210));
  if (rounded_masks_clip()) {
    // Rounded corners and the avatar's circle leave the window's colour in
    // the corners of their boxes.
    EXPECT_TRUE(near_color(image.at(341, 51), bg, 24)) << hex(image.at(341, 51));
    EXPECT_TRUE(near_color(image.at(12, 172), bg, 24)) << hex(image.at(12, 172));
  }
  // Initials on the accent colour.
  EXPECT_TRUE(near_color(image.at(140, 176), w->theme.accent, 24)) << hex(image.at(140, 176));
  EXPECT_EQ(initials->initials, L"K");
  // Placeholders: the empty source and the failed file.
  EXPECT_EQ(empty->load_state(), mui::kLoadNone);
  EXPECT_TRUE(near_color(image.at(195, 176), w->theme.elevated_bg, 8)) << hex(image.at(195, 176));
  EXPECT_EQ(failed->load_state(), mui::kLoadFailed);
  // SVG through the stand-in, placed at the box; unsafe markup never parsed.
  EXPECT_EQ(drawing->load_state(), mui::kLoadLoaded);
  EXPECT_TRUE(near_color(image.at(12, 272), kMagenta, 8)) << hex(image.at(12, 272));
  EXPECT_TRUE(near_color(image.at(108, 328), kMagenta, 8)) << hex(image.at(108, 328));
  EXPECT_FALSE(near_color(image.at(112, 272), kMagenta, 8)) << "drawn outside its box";
  EXPECT_EQ(unsafe->load_state(), mui::kLoadFailed);
  EXPECT_EQ(svg.backend.documents, 1);
}

TEST(ImageRender, GalleryLight) { gallery(0x0200, L"images_light"); }
TEST(ImageRender, GalleryDark) { gallery(0x0100, L"images_dark"); }

TEST(ImageRender, BitmapBudgetRefusesWhatDoesNotFitAndLogsIt) {
  const std::wstring log = scratch_file(L"budget.log");
  ASSERT_TRUE(mui::log_open(log.c_str()));
  TestWindow w(0x0200, 400, 300);
  ASSERT_TRUE(w.window);
  const uint32_t held = mui::kBitmapBudgetBytes - mui::bitmap_budget_in_use() - 1000;
  ASSERT_TRUE(mui::reserve_bitmap_budget(held));
  auto* image = add_image<mui::Image>(w, {10, 50, 100, 100}, wide_picture().c_str());
  w->relayout();
  ASSERT_TRUE(settle(w, {image}));
  EXPECT_EQ(image->load_state(), mui::kLoadFailed);
  for (int i = 0; i < 3; ++i) w.frame();  // a failure is remembered, not retried
  // A box small enough for what is left loads.
  image->requested = mui::Rect{10, 50, 10, 10};
  w->relayout();
  ASSERT_TRUE(pump_messages_until([&] {
    w.frame();
    return image->load_state() == mui::kLoadLoaded;
  }));
  EXPECT_LE(image->reserved_bytes, 1000u);
  mui::release_bitmap_budget(held);
  mui::log_open(nullptr);
  const std::string text = images_test::read_text_file(log);
  EXPECT_EQ(images_test::count_lines_containing(text, "Image bitmap budget exhausted: requested=20000 bytes"), 1)
      << text;
}

TEST(ImageRender, NetworkPicturesFadeInOnceAndSvgAddressesLoad) {
  if (!loopback::available()) GTEST_SKIP() << "the loopback server is not running";
  ScopedSvgBackend svg;
  TestWindow w(0x0200, 400, 300);
  ASSERT_TRUE(w.window);
  const std::wstring address = loopback::http_url(loopback::unique_path(L"/png?w=64&h=64&rgba=2080c0ff"));
  auto* picture = add_image<mui::Image>(w, {10, 50, 64, 64}, address.c_str());
  auto* drawing = add_image<mui::Image>(w, {100, 50, 64, 64}, loopback::http_url(L"/svg/shape.svg").c_str());
  auto* missing = add_image<mui::Image>(w, {200, 50, 64, 64}, loopback::http_url(L"/svg/missing.svg").c_str());
  w->relayout();
  w.frame();
  EXPECT_EQ(picture->load_state(), mui::kLoadLoading);
  EXPECT_EQ(drawing->load_state(), mui::kLoadLoading);
  ASSERT_TRUE(settle(w, {picture, drawing, missing}));
  EXPECT_EQ(picture->load_state(), mui::kLoadLoaded);
  EXPECT_TRUE(picture->fading_in) << "a network picture fades in";
  EXPECT_EQ(drawing->load_state(), mui::kLoadLoaded);
  EXPECT_EQ(missing->load_state(), mui::kLoadFailed);
  ASSERT_TRUE(pump_messages_until([&] {
    w.frame();
    return !picture->fading_in;
  }));
  EXPECT_EQ(picture->opacity, 1.0f);
  // A new box means a new bitmap, without a second fade.
  picture->requested = mui::Rect{10, 50, 32, 32};
  w->relayout();
  ASSERT_TRUE(pump_messages_until([&] {
    w.frame();
    return picture->loaded_key.find(L":32x32:") != std::wstring::npos;
  }));
  EXPECT_FALSE(picture->fading_in);
}

}  // namespace
