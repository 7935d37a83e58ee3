// Image and avatar elements drawn by the runtime itself: a gallery of fits,
// corners, avatars, placeholders and SVG (through a stand-in for the
// platform's SVG documents) in light and dark, the bitmap budget, and the
// fade-in of network pictures.
#include <memory>
#include <string>

#include "src/core/element/panel.h"
#include "src/core/log/log.h"
#include "src/services/formats/image_rules.h"
#include "src/services/images/image.h"
#include "src/services/images/svg_document.h"
#include "src/widgets/scroll_view.h"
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
  StandInSvgDocument(ID2D1DeviceContext* dc, float w, float h, int* draws) : dc_(dc), w_(w), h_(h), draws_(draws) {
    dc_->AddRef();
  }
  ~StandInSvgDocument() override { dc_->Release(); }
  void set_viewport_size(float w, float h) override {
    w_ = w;
    h_ = h;
  }
  void draw() override {
    ++*draws_;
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
  int* draws_;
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
    return std::make_unique<StandInSvgDocument>(static_cast<ID2D1DeviceContext*>(device), w, h, &draws);
  }
  int documents = 0;
  int draws = 0;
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

// An Image or Avatar that counts its paints.
template <class Picture>
class CountedPicture final : public Picture {
 public:
  using Picture::Picture;
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override {
    ++paints;
    Picture::paint(ctx, theme);
  }
  int paints = 0;
};
using CountedImage = CountedPicture<mui::Image>;
using CountedAvatar = CountedPicture<mui::Avatar>;

// The frames skip pictures that cannot show (below the window, below the part
// of a scroll view in view) and still load them, SVG documents too; hidden
// ones load only once shown. Scrolled into view, a picture shows its pixels
// at its first paint.
TEST(ImageRender, PicturesThatCannotShowLoadWithoutBeingPainted) {
  ScopedSvgBackend svg;
  TestWindow w(0x0200, 420, 320);
  ASSERT_TRUE(w.window);
  w->dpi_scale = 1.0f;
  const wchar_t* picture = wide_picture().c_str();
  auto* in_view = add_image<CountedImage>(w, {10, 50, 100, 50}, picture);
  auto* below = add_image<CountedImage>(w, {10, 700, 100, 50}, picture);
  auto* avatar = add_image<CountedAvatar>(w, {120, 700, 60, 60}, L"Bo", picture);
  auto* drawing = add_image<CountedImage>(w, {200, 700, 60, 60});
  drawing->markup = L"<svg xmlns='http://www.w3.org/2000/svg'><circle r='4'/></svg>";
  auto* invisible = add_image<CountedImage>(w, {10, 800, 100, 50}, picture);
  invisible->visible = false;
  auto* hidden = add_image<CountedImage>(w, {10, 110, 100, 50}, picture);
  hidden->hidden_by_container = true;
  auto* view = render_test::add<mui::ScrollView>(w, {200, 50, 200, 200});
  ASSERT_NE(w->register_element(view->content), 0);
  auto* panel = view->content->add_child<mui::Panel>();
  panel->requested = {0, 0, 180, 1200};
  ASSERT_NE(w->register_element(panel), 0);
  auto* scrolled = view->content->add_child<CountedImage>(picture);
  scrolled->requested = {0, 0, 100, 50};
  ASSERT_NE(w->register_element(scrolled), 0);
  w->relayout();
  ASSERT_GT(scrolled->bounds.y, view->bounds.y + view->bounds.h + 900);

  ASSERT_TRUE(settle(w, {in_view, below, avatar, drawing, scrolled}));
  struct Expected {
    const char* what;
    CountedImage* image;
    int paints;
  };
  for (const auto& [what, image, painted] : {Expected{"in view", in_view, 1}, Expected{"below the window", below, 0},
                                             Expected{"in the scroll view", scrolled, 0}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(image->load_state(), mui::kLoadLoaded);
    EXPECT_EQ(image->pixel_width, 200u);
    EXPECT_EQ(image->pixel_height, 100u);
    EXPECT_EQ(image->paints > 0, painted == 1);
  }
  EXPECT_EQ(avatar->load_state(), mui::kLoadLoaded);
  EXPECT_EQ(avatar->pixel_width, 200u);
  EXPECT_EQ(avatar->paints, 0);
  EXPECT_EQ(drawing->load_state(), mui::kLoadLoaded);
  EXPECT_EQ(svg.backend.documents, 1);
  EXPECT_EQ(svg.backend.draws, 0);
  EXPECT_EQ(drawing->paints, 0);
  for (CountedImage* image : {invisible, hidden}) {
    EXPECT_EQ(image->load_state(), mui::kLoadLoading);
    EXPECT_EQ(image->paints, 0);
  }

  // The picture scrolled into view is drawn from the bitmap already made.
  ID2D1Bitmap* const made = scrolled->bitmap;
  view->scroll_offset = scrolled->bounds.y - view->bounds.y;  // the layout stops at the end
  w->relayout();
  ASSERT_GE(scrolled->bounds.y, view->bounds.y);
  ASSERT_LE(scrolled->bounds.y + scrolled->bounds.h, view->bounds.y + view->bounds.h);
  const Image image = w.frame();
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(scrolled->paints, 1);
  EXPECT_EQ(scrolled->bitmap, made);
  const mui::Rect& box = scrolled->bounds;
  EXPECT_TRUE(near_color(image.at(box.x + 10, box.y + 25), kRed, 16)) << hex(image.at(box.x + 10, box.y + 25));
  EXPECT_TRUE(near_color(image.at(box.x + 90, box.y + 25), kBlue, 16)) << hex(image.at(box.x + 90, box.y + 25));

  // Shown again, a hidden picture loads.
  invisible->visible = true;
  ASSERT_TRUE(settle(w, {invisible}));
  EXPECT_EQ(invisible->load_state(), mui::kLoadLoaded);
  EXPECT_EQ(invisible->paints, 0);
}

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
  // The first frame asks the network for both. The picture's bytes still go
  // to the decoder, but the drawing's document is made by the frame's paint
  // when its bytes came while the frame ran, as they can on a loaded machine:
  // it may have loaded already, and it never fails as a file that is missing.
  EXPECT_EQ(picture->load_state(), mui::kLoadLoading);
  EXPECT_NE(drawing->load_state(), mui::kLoadFailed);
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
