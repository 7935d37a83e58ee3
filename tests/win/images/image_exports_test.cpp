// Image, avatar and SVG exports through KIV.dll as a script calls them, and
// pictures loading in shown windows: files decoded by the imaging component,
// addresses fetched from the loopback server, failures, and one request for
// an address that two windows show.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback/loopback.h"
#include "tests/win/images/images_support.h"
#include "tests/win/loop/script_calls.h"

namespace {

using images_test::scratch_file;
using script::call;
using script::last_error;

constexpr int kLoading = 1;
constexpr int kLoaded = 2;
constexpr int kFailed = 3;

// A shown window for one test, closed at its end.
class ShownWindow {
 public:
  explicit ShownWindow(int w = 400, int h = 300) {
    handle_ = script::create_window(script::kPlainWindow, w, h);
    call<int>("_UI_WindowShow", handle_);
  }
  ~ShownWindow() {
    if (IsWindow(handle_)) call<int>("_UI_WindowClose", handle_);
    script::settle();
  }
  HWND get() const { return handle_; }

 private:
  HWND handle_ = nullptr;
};

int load_state(HWND window, int id) { return call<int>("_UI_ImageGetLoadState", window, id); }

// Pumps the library's loop until the element leaves the loading state.
int wait_settled(HWND window, int id, DWORD timeout_ms = 10000) {
  const uint64_t end = GetTickCount64() + timeout_ms;
  while (load_state(window, id) == kLoading && GetTickCount64() < end) {
    if (call<int>("_UI_PumpOnce") <= 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return load_state(window, id);
}

void pump_for(DWORD ms) {
  const uint64_t end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    if (call<int>("_UI_PumpOnce") <= 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Has the window draw a whole frame and handles what that frame queues. A
// whole frame gives every picture of the window its loading step, those it
// leaves out too: once the decoded pixels they need are there, each has its
// bitmap afterwards or waits for budget, however long the frame took.
void draw_whole_frame(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  for (int i = 0; i < 1000 && call<int>("_UI_PumpOnce") > 0; ++i) {
  }
}

std::wstring text_of(const char* getter, HWND window, int id) {
  wchar_t buffer[256] = {};
  call<int>(getter, window, id, buffer, 256);
  return buffer;
}

TEST(ImageExports, CreatorsCheckTheirArguments) {
  ShownWindow w;
  const std::wstring long_address = L"http://h/" + std::wstring(4096 - 9 + 1, L'a');
  const std::wstring longest_address = long_address.substr(0, 4096);
  const std::wstring long_source(32768, L'a');
  struct Case {
    const char* name;
    const wchar_t* source;
    int width, height;
    int code;
    int expected_w, expected_h;
  };
  const Case cases[] = {
      {"NULL source", nullptr, 10, 10, 4, 0, 0},
      {"empty source, no size: 120 x 120", L"", 0, 0, 0, 120, 120},
      {"no width takes the height", L"", 0, 64, 0, 64, 64},
      {"no height takes the width", L"", 50, 0, 0, 50, 50},
      {"source of 32,768 units", long_source.c_str(), 10, 10, 9, 0, 0},
      {"address of 4,097 units", long_address.c_str(), 10, 10, 9, 0, 0},
      {"address of 4,096 units", longest_address.c_str(), 10, 10, 0, 10, 10},
      {"negative width", L"", -1, 10, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = call<int>("_UI_Image", w.get(), 0, c.source, 0, 0, c.width, c.height);
    EXPECT_EQ(last_error(), c.code);
    if (c.code != 0) {
      EXPECT_EQ(id, 0);
      continue;
    }
    ASSERT_GT(id, 0);
    int x = -1, y = -1, width = -1, height = -1;
    ASSERT_EQ(call<int>("_UI_GetBounds", w.get(), id, &x, &y, &width, &height), 1);
    EXPECT_EQ(width, c.expected_w);
    EXPECT_EQ(height, c.expected_h);
  }
  EXPECT_EQ(call<int>("_UI_ImageGetSourceType", w.get(), call<int>("_UI_Image", w.get(), 0, longest_address.c_str(),
                                                                        0, 0, 10, 10)),
            2);
  // An avatar's bad size wins over a bad name.
  EXPECT_EQ(call<int>("_UI_Avatar", w.get(), 0, static_cast<const wchar_t*>(nullptr), L"", 0, 0, -1), 0);
  EXPECT_EQ(last_error(), 7);
  EXPECT_EQ(call<int>("_UI_Avatar", w.get(), 0, static_cast<const wchar_t*>(nullptr), L"", 0, 0, 40), 0);
  EXPECT_EQ(last_error(), 4);
  const int avatar = call<int>("_UI_Avatar", w.get(), 0, L"Zoë", L"", 0, 0, 0);
  ASSERT_GT(avatar, 0);
  EXPECT_EQ(text_of("_UI_AvatarGetFallback", w.get(), avatar), L"Zoë");
  // Images hold no children.
  const int image = call<int>("_UI_Image", w.get(), 0, L"", 0, 0, 10, 10);
  EXPECT_EQ(call<int>("_UI_Image", w.get(), image, L"", 0, 0, 10, 10), 0);
  EXPECT_EQ(last_error(), 5);
}

TEST(ImageExports, SettersGettersAndClassChecks) {
  ShownWindow w;
  const int image = call<int>("_UI_Image", w.get(), 0, L"", 0, 0, 50, 50);
  const int avatar = call<int>("_UI_Avatar", w.get(), 0, L"Ann", L"", 60, 0, 40);
  ASSERT_GT(image, 0);
  ASSERT_GT(avatar, 0);
  struct Case {
    const char* name;
    std::function<int()> run;
    int result;
    int code;
  };
  const HWND h = w.get();
  const Case cases[] = {
      {"flags 4", [&] { return call<int>("_UI_ImageSetNetworkFlags", h, image, 4); }, 0, 4},
      {"flags -1", [&] { return call<int>("_UI_ImageSetNetworkFlags", h, image, -1); }, 0, 4},
      {"fit 3", [&] { return call<int>("_UI_ImageSetFit", h, image, 3); }, 0, 7},
      {"radius -1", [&] { return call<int>("_UI_ImageSetRadius", h, image, -1); }, 0, 7},
      {"avatar setter on an image", [&] { return call<int>("_UI_AvatarSetImage", h, image, L""); }, 0, 5},
      {"avatar getter on an image", [&] { return call<int>("_UI_AvatarGetLoadState", h, image); }, -1, 5},
      {"image setter on an avatar", [&] { return call<int>("_UI_ImageSetSource", h, avatar, L"x.png"); }, 1, 0},
      {"NULL source", [&] { return call<int>("_UI_ImageSetSource", h, image, static_cast<const wchar_t*>(nullptr)); },
       0, 4},
      {"SVG file not ending in .svg", [&] { return call<int>("_UI_SvgSetFile", h, image, L"a.png"); }, 0, 4},
      {"SVG file, empty", [&] { return call<int>("_UI_SvgSetFile", h, image, L""); }, 0, 4},
      {"SVG file with a query", [&] { return call<int>("_UI_SvgSetFile", h, image, L"a.SVG?v=2"); }, 1, 0},
      {"pixel size without an output", [&] {
         return call<int>("_UI_ImageGetPixelSize", h, image, static_cast<int*>(nullptr), static_cast<int*>(nullptr));
       }, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(last_error(), c.code);
  }
  EXPECT_EQ(call<int>("_UI_ImageSetNetworkFlags", w.get(), image, 3), 1);
  EXPECT_EQ(call<int>("_UI_ImageGetNetworkFlags", w.get(), image), 3);
  EXPECT_EQ(call<int>("_UI_ImageSetFit", w.get(), image, 2), 1);
  EXPECT_EQ(call<int>("_UI_ImageGetFit", w.get(), image), 2);
  EXPECT_EQ(call<int>("_UI_ImageSetRadius", w.get(), image, 12), 1);
  EXPECT_EQ(call<int>("_UI_ImageGetRadius", w.get(), image), 12);

  // Markup is the source while it is set; the avatar never reports it.
  EXPECT_EQ(call<int>("_UI_SvgSetMarkup", w.get(), avatar, L"<svg/>"), 1);
  EXPECT_EQ(text_of("_UI_ImageGetSource", w.get(), avatar), L"<svg/>");
  EXPECT_EQ(text_of("_UI_AvatarGetImage", w.get(), avatar), L"");
  EXPECT_EQ(call<int>("_UI_ImageGetSourceType", w.get(), avatar), 3);
  const std::wstring markup(1048576, L' ');
  EXPECT_EQ(call<int>("_UI_SvgSetMarkup", w.get(), image, markup.c_str()), 1);
  EXPECT_EQ(call<int>("_UI_SvgSetMarkup", w.get(), image, (markup + L" ").c_str()), 0);
  EXPECT_EQ(last_error(), 9);
  EXPECT_EQ(call<int>("_UI_SvgSetMarkup", w.get(), image, L""), 1);
  EXPECT_EQ(call<int>("_UI_ImageGetSourceType", w.get(), image), 0);
  EXPECT_EQ(load_state(w.get(), image), 0);
}

TEST(ImageExports, RadiusIsKeptInLogicalPixelsAcrossScales) {
  ShownWindow w(400, 300);
  const int image = call<int>("_UI_Image", w.get(), 0, L"", 0, 0, 50, 50);
  RECT outer{};
  GetWindowRect(w.get(), &outer);
  RECT suggested{outer.left, outer.top, outer.left + 600, outer.top + 450};
  SendMessageW(w.get(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(call<float>("_UI_GetDpiScale", w.get()), 1.5f);
  EXPECT_EQ(call<int>("_UI_ImageSetRadius", w.get(), image, 10), 1);
  EXPECT_EQ(call<int>("_UI_ImageGetRadius", w.get(), image), 10);
}

TEST(ImageExports, FilesLoadAtTheFirstPaintsAndReportTheirNaturalSize) {
  ShownWindow w;
  const std::wstring png = scratch_file(L"wide.png");
  const std::wstring jpeg = scratch_file(L"photo.jpg");
  ASSERT_TRUE(images_test::write_picture(png, 300, 200, 0xFFE04040, 0xFF4040E0, GUID_ContainerFormatPng));
  ASSERT_TRUE(images_test::write_picture(jpeg, 64, 48, 0xFF20A020, 0xFF202020, GUID_ContainerFormatJpeg));
  struct Case {
    const char* name;
    std::wstring source;
    int state;
    int width, height;
  };
  const Case cases[] = {
      {"PNG larger than its box", png, kLoaded, 300, 200},
      {"JPEG", jpeg, kLoaded, 64, 48},
      {"missing file", scratch_file(L"missing.png"), kFailed, 0, 0},
      {"not a picture", scratch_file(L"not-a-picture.png"), kFailed, 0, 0},
  };
  images_test::write_text_file(scratch_file(L"not-a-picture.png"), "hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = call<int>("_UI_Image", w.get(), 0, L"", 10, 10, 100, 100);
    ASSERT_EQ(call<int>("_UI_ImageSetSource", w.get(), id, c.source.c_str()), 1);
    int width = -1, height = -1;
    // Before the first paint nothing is known yet.
    EXPECT_EQ(call<int>("_UI_ImageGetPixelSize", w.get(), id, &width, &height), 0);
    EXPECT_EQ(last_error(), 8);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(load_state(w.get(), id), kLoading);
    EXPECT_EQ(wait_settled(w.get(), id), c.state);
    EXPECT_EQ(call<int>("_UI_ImageGetPixelSize", w.get(), id, &width, &height), c.state == kLoaded ? 1 : 0);
    EXPECT_EQ(last_error(), c.state == kLoaded ? 0 : 10);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    call<int>("_UI_Destroy", w.get(), id);
  }
}

TEST(ImageExports, NetworkFlagsReloadOnlyWhenTheyChange) {
  ShownWindow w;
  const std::wstring png = scratch_file(L"flags.png");
  ASSERT_TRUE(images_test::write_picture(png, 20, 20, 0xFF000000, 0xFFFFFFFF, GUID_ContainerFormatPng));
  const int id = call<int>("_UI_Image", w.get(), 0, png.c_str(), 0, 0, 40, 40);
  ASSERT_EQ(wait_settled(w.get(), id), kLoaded);
  EXPECT_EQ(call<int>("_UI_ImageSetNetworkFlags", w.get(), id, 0), 1);
  EXPECT_EQ(load_state(w.get(), id), kLoaded) << "an unchanged value reloads nothing";
  EXPECT_EQ(call<int>("_UI_ImageSetNetworkFlags", w.get(), id, 1), 1);
  EXPECT_EQ(load_state(w.get(), id), kLoading);
  EXPECT_EQ(wait_settled(w.get(), id), kLoaded);
}

TEST(ImageExports, AnElementWithoutWidthNeverStartsLoading) {
  ShownWindow w;
  const std::wstring png = scratch_file(L"zero.png");
  ASSERT_TRUE(images_test::write_picture(png, 20, 20, 0xFF000000, 0xFFFFFFFF, GUID_ContainerFormatPng));
  const int id = call<int>("_UI_Image", w.get(), 0, png.c_str(), 0, 0, 40, 40);
  // Placed at the right edge, its width of 0 fills nothing.
  ASSERT_EQ(call<int>("_UI_SetBounds", w.get(), id, 400, 0, 0, 40), 1);
  pump_for(500);
  EXPECT_EQ(load_state(w.get(), id), kLoading);
}

TEST(ImageExports, AddressesLoadFromTheNetworkOnceForAllWindows) {
  if (!loopback::available()) GTEST_SKIP() << "the loopback server is not running";
  const std::wstring path = loopback::unique_path(L"/png?w=40&h=30&rgba=30c060ff");
  const std::wstring address = loopback::http_url(path);
  ShownWindow first;
  ShownWindow second;
  const int a = call<int>("_UI_Image", first.get(), 0, address.c_str(), 0, 0, 80, 80);
  const int b = call<int>("_UI_Image", second.get(), 0, address.c_str(), 0, 0, 60, 60);
  EXPECT_EQ(call<int>("_UI_ImageGetSourceType", first.get(), a), 2);
  EXPECT_EQ(wait_settled(first.get(), a), kLoaded);
  EXPECT_EQ(wait_settled(second.get(), b), kLoaded);
  int width = 0, height = 0;
  EXPECT_EQ(call<int>("_UI_ImageGetPixelSize", second.get(), b, &width, &height), 1);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 30);
  EXPECT_EQ(loopback::hits(path), 1) << "both windows share one download";

  // A failure is remembered: 404 fails, and so does the same address again.
  const std::wstring missing = loopback::http_url(loopback::unique_path(L"/status/404"));
  const int c = call<int>("_UI_Image", first.get(), 0, missing.c_str(), 100, 0, 50, 50);
  EXPECT_EQ(wait_settled(first.get(), c), kFailed);
  EXPECT_EQ(call<int>("_UI_ImageGetPixelSize", first.get(), c, &width, &height), 0);
  EXPECT_EQ(last_error(), 10);
  const int d = call<int>("_UI_Image", second.get(), 0, missing.c_str(), 100, 0, 50, 50);
  EXPECT_EQ(wait_settled(second.get(), d), kFailed);

  // An avatar whose picture failed still reports the failure.
  const int avatar = call<int>("_UI_Avatar", first.get(), 0, L"Bo", missing.c_str(), 0, 100, 40);
  EXPECT_EQ(wait_settled(first.get(), avatar), kFailed);
  EXPECT_EQ(call<int>("_UI_AvatarGetLoadState", first.get(), avatar), kFailed);
}

// Every picture of a shown window loads, also where it cannot show: below the
// window, or in a scroll view's content below the part in view. Scripts wait
// for the load state, or read the natural size to lay out their pages. An SVG
// loads where the system draws SVG documents and fails elsewhere, in every
// place alike.
TEST(ImageExports, PicturesLoadAlsoWhereTheyCannotShow) {
  const std::wstring png = scratch_file(L"everywhere.png");
  const std::wstring svg = scratch_file(L"everywhere.svg");
  ASSERT_TRUE(images_test::write_picture(png, 48, 32, 0xFF2060C0, 0xFFC06020, GUID_ContainerFormatPng));
  ASSERT_TRUE(images_test::write_text_file(svg, "<svg xmlns='http://www.w3.org/2000/svg'><rect width='4' height='4'/></svg>"));
  const bool network = loopback::available();
  const std::wstring address =
      network ? loopback::http_url(loopback::unique_path(L"/png?w=40&h=30&rgba=c02060ff")) : std::wstring();

  ShownWindow w(420, 320);
  const int view = call<int>("_UI_ScrollView", w.get(), 0, 240, 10, 170, 300);
  const int content = call<int>("_UI_ScrollGetContent", w.get(), view);
  ASSERT_GT(call<int>("_UI_Panel", w.get(), content, 0, 0, 150, 1200), 0);

  enum Kind { kFile, kAddress, kSvg, kAvatar };
  struct Source {
    const char* name;
    Kind kind;
    int width, height;  // the natural size once loaded
  };
  const Source sources[] = {
      {"a file", kFile, 48, 32},
      {"an address", kAddress, 40, 30},
      {"an SVG file", kSvg, 0, 0},
      {"an avatar's file", kAvatar, 48, 32},
  };
  struct Place {
    const char* name;
    int parent;
    int y;
  };
  const Place places[] = {
      {"in view", 0, 40},
      {"below the window", 0, 700},
      {"in the scroll view below the part in view", content, 0},
  };
  struct Picture {
    std::string what;
    const Source* source;
    int id;
  };
  std::vector<Picture> pictures;
  for (const Source& source : sources) {
    if (source.kind == kAddress && !network) continue;
    const int x = 10 + 55 * static_cast<int>(&source - sources);
    for (const Place& place : places) {
      int id = 0;
      if (source.kind == kAvatar) {
        id = call<int>("_UI_Avatar", w.get(), place.parent, L"Bo", png.c_str(), x, place.y, 50);
      } else {
        id = call<int>("_UI_Image", w.get(), place.parent, source.kind == kAddress ? address.c_str() : png.c_str(), x,
                       place.y, 50, 50);
        if (source.kind == kSvg) {
          ASSERT_EQ(call<int>("_UI_SvgSetFile", w.get(), id, svg.c_str()), 1);
        }
      }
      ASSERT_GT(id, 0);
      pictures.push_back({std::string(source.name) + " " + place.name, &source, id});
    }
  }

  const uint64_t end = GetTickCount64() + 10000;
  const auto loading = [&] {
    for (const Picture& p : pictures) {
      if (load_state(w.get(), p.id) == kLoading) return true;
    }
    return false;
  };
  while (loading() && GetTickCount64() < end) pump_for(20);
  // The SVG in view tells whether this system draws SVG documents.
  int svg_state = kLoading;
  for (const Picture& p : pictures) {
    if (p.source->kind == kSvg && svg_state == kLoading) svg_state = load_state(w.get(), p.id);
  }
  EXPECT_NE(svg_state, kLoading);
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.what);
    const bool drawing = p.source->kind == kSvg;
    EXPECT_EQ(load_state(w.get(), p.id), drawing ? svg_state : kLoaded);
    int width = -1, height = -1;
    EXPECT_EQ(call<int>("_UI_ImageGetPixelSize", w.get(), p.id, &width, &height), 1);
    EXPECT_EQ(width, p.source->width);
    EXPECT_EQ(height, p.source->height);
  }
}

// A column of 200 pictures, each from its own file, in a scroll view that
// shows four: those four ask the decoder first and load ahead of much of the
// column, and the rest, more than the decoder's queue takes at once, wait for
// room instead of failing: every picture loads.
TEST(ImageExports, AColumnOfPicturesLoadsWhatShowsFirstAndEveryPictureInTheEnd) {
  constexpr int kCount = 200;
  constexpr int kShown = 4;
  constexpr int kStep = 80;  // 70 high and a gap of 10: four in a view 300 high
  std::vector<std::wstring> files;
  for (int i = 0; i < kCount; ++i) {
    files.push_back(scratch_file(L"column-" + std::to_wstring(i) + L".png"));
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(i * 0x010305);
    ASSERT_TRUE(images_test::write_picture(files.back(), 8, 8, colour, colour, GUID_ContainerFormatPng));
  }
  ShownWindow w(420, 320);
  const int view = call<int>("_UI_ScrollView", w.get(), 0, 10, 10, 400, 300);
  const int content = call<int>("_UI_ScrollGetContent", w.get(), view);
  std::vector<int> ids;
  for (int i = 0; i < kCount; ++i) {
    ids.push_back(call<int>("_UI_Image", w.get(), content, files[i].c_str(), 0, i * kStep, 120, kStep - 10));
    ASSERT_GT(ids.back(), 0);
  }

  // The message after which each picture was first seen settled. One message
  // at a time: _UI_PumpOnce handles whatever keeps arriving, which while the
  // column loads is one frame after another.
  std::vector<int> settled_at(kCount, 0);
  int left = kCount;
  const uint64_t end = GetTickCount64() + 30000;
  for (int round = 1; left > 0 && GetTickCount64() < end; ++round) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    for (int i = 0; i < kCount; ++i) {
      if (settled_at[i] == 0 && load_state(w.get(), ids[i]) != kLoading) {
        settled_at[i] = round;
        --left;
      }
    }
  }
  int loaded = 0;
  for (int id : ids) loaded += load_state(w.get(), id) == kLoaded ? 1 : 0;
  EXPECT_EQ(loaded, kCount) << "failed: " << kCount - loaded - left << ", still loading: " << left;
  int shown_done = 0;
  for (int i = 0; i < kShown; ++i) {
    EXPECT_EQ(load_state(w.get(), ids[i]), kLoaded) << "picture " << i << " in view";
    shown_done = std::max(shown_done, settled_at[i]);
  }
  // Pictures below the view settled no later than the last one in view: the
  // decoder's first batch holds the four, so at most the rest of that batch
  // (124 of its 128). Asking after the column would leave the four last.
  int ahead = 0;
  for (int i = kShown; i < kCount; ++i) ahead += settled_at[i] != 0 && settled_at[i] <= shown_done ? 1 : 0;
  EXPECT_LT(ahead, (kCount - kShown) * 3 / 4);
}

// Twelve large pictures below the one in view need more than the whole bitmap
// budget: the one in view loads all the same, and those below that do not fit
// wait, loading, instead of failing; one of them scrolled into view loads.
TEST(ImageExports, ThePictureInViewHasTheFirstClaimOnTheBitmapBudget) {
  constexpr int kSide = 1800;  // 12,960,000 bytes of bitmap: nine or ten fit
  constexpr int kBelow = 12;
  const std::wstring png = scratch_file(L"large.png");
  ASSERT_TRUE(images_test::write_picture(png, kSide, kSide, 0xFF3070B0, 0xFFB07030, GUID_ContainerFormatPng));
  ShownWindow w(420, 320);
  const int view = call<int>("_UI_ScrollView", w.get(), 0, 10, 10, 400, 300);
  const int content = call<int>("_UI_ScrollGetContent", w.get(), view);
  std::vector<int> ids;
  for (int i = 0; i <= kBelow; ++i) {
    ids.push_back(call<int>("_UI_Image", w.get(), content, png.c_str(), 0, i * kSide, kSide, kSide));
    ASSERT_GT(ids.back(), 0);
  }
  EXPECT_EQ(wait_settled(w.get(), ids[0]), kLoaded) << "the picture in view";
  draw_whole_frame(w.get());  // the pictures below share its decoded pixels
  int waiting = -1;
  for (int i = 1; i <= kBelow; ++i) {
    SCOPED_TRACE(i);
    const int state = load_state(w.get(), ids[i]);
    EXPECT_NE(state, kFailed);
    if (state == kLoading) waiting = i;
  }
  ASSERT_GT(waiting, 0) << "the budget took every picture below";

  ASSERT_EQ(call<int>("_UI_ScrollSetPosition", w.get(), view, waiting * kSide), 1);
  EXPECT_EQ(wait_settled(w.get(), ids[waiting]), kLoaded) << "scrolled into view";
  for (int id : ids) EXPECT_NE(load_state(w.get(), id), kFailed);
}

// Pictures that wait for bitmap budget below a scroll view's part in view
// load once bytes are freed, without being scrolled to, so that a script
// waiting for their load state does not wait for ever: freed by destroying
// the pictures that hold them, by emptying those pictures' sources, or by
// closing another window whose pictures hold them.
TEST(ImageExports, PicturesWaitingForTheBitmapBudgetLoadOnceItFrees) {
  constexpr int kSide = 1800;  // 12,960,000 bytes of bitmap: nine or ten fit
  constexpr int kHolding = 13;
  constexpr int kOthers = 3;
  enum Way { kDestroy, kEmptySources, kCloseTheirWindow };
  const struct {
    const char* name;
    Way way;
  } cases[] = {
      {"the pictures holding the budget destroyed", kDestroy},
      {"their sources emptied", kEmptySources},
      {"the window holding the budget closed", kCloseTheirWindow},
  };
  const std::wstring png = scratch_file(L"waiting.png");
  ASSERT_TRUE(images_test::write_picture(png, kSide, kSide, 0xFF3070B0, 0xFFB07030, GUID_ContainerFormatPng));
  // A column of pictures under a scroll view showing the first.
  const auto column = [&](HWND window, int count) {
    const int view = call<int>("_UI_ScrollView", window, 0, 10, 10, 400, 300);
    const int content = call<int>("_UI_ScrollGetContent", window, view);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) ids.push_back(call<int>("_UI_Image", window, content, png.c_str(), 0, i * kSide, kSide, kSide));
    return ids;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto holding_window = std::make_unique<ShownWindow>(420, 320);
    const HWND holder = holding_window->get();
    const std::vector<int> holding = column(holder, kHolding);
    ASSERT_EQ(wait_settled(holder, holding[0]), kLoaded) << "the picture in view";
    draw_whole_frame(holder);  // the pictures below share its decoded pixels
    std::vector<int> loaded;
    std::vector<int> waiting;
    for (int id : holding) (load_state(holder, id) == kLoaded ? loaded : waiting).push_back(id);
    ASSERT_GT(loaded.size(), 1u);
    std::unique_ptr<ShownWindow> other;
    HWND waiting_window = holder;
    if (c.way == kCloseTheirWindow) {
      // Pictures of another window, none in view, wait behind the first window's.
      other = std::make_unique<ShownWindow>(420, 320);
      waiting_window = other->get();
      waiting = column(waiting_window, kOthers + 1);
      const int in_view = waiting.front();
      waiting.erase(waiting.begin());
      EXPECT_EQ(wait_settled(waiting_window, in_view), kLoaded) << "the other window's picture in view";
      draw_whole_frame(waiting_window);
      for (int id : waiting) ASSERT_EQ(load_state(waiting_window, id), kLoading);
    }
    ASSERT_FALSE(waiting.empty()) << "the budget took every picture";

    switch (c.way) {
      case kDestroy:
        for (int id : loaded) ASSERT_EQ(call<int>("_UI_Destroy", holder, id), 1);
        break;
      case kEmptySources:
        for (int id : loaded) ASSERT_EQ(call<int>("_UI_ImageSetSource", holder, id, L""), 1);
        break;
      case kCloseTheirWindow:
        holding_window.reset();
        break;
    }
    for (int id : waiting) EXPECT_EQ(wait_settled(waiting_window, id), kLoaded) << "picture " << id;
  }
}

TEST(ImageExports, SvgWithoutPlatformSupportFailsWithOneLogLineEach) {
  ShownWindow w;
  const std::wstring svg = scratch_file(L"shape.svg");
  const std::wstring log = scratch_file(L"svg.log");
  ASSERT_TRUE(images_test::write_text_file(svg, "<svg xmlns='http://www.w3.org/2000/svg'><rect width='4' height='4'/></svg>"));
  ASSERT_EQ(call<int>("_UI_EnableLog", log.c_str()), 1);
  const int a = call<int>("_UI_Image", w.get(), 0, L"", 0, 0, 60, 60);
  const int b = call<int>("_UI_Image", w.get(), 0, L"", 70, 0, 60, 60);
  ASSERT_EQ(call<int>("_UI_SvgSetFile", w.get(), a, svg.c_str()), 1);
  ASSERT_EQ(call<int>("_UI_SvgSetMarkup", w.get(), b, L"<svg/>"), 1);
  const int state_a = wait_settled(w.get(), a);
  const int state_b = wait_settled(w.get(), b);
  call<int>("_UI_EnableLog", static_cast<const wchar_t*>(nullptr));
  const std::string text = images_test::read_text_file(log);
  if (state_a == kLoaded) GTEST_SKIP() << "this system draws SVG documents";
  EXPECT_EQ(state_a, kFailed);
  EXPECT_EQ(state_b, kFailed);
  // One line for each of the two pictures, however often they were painted.
  EXPECT_EQ(images_test::count_lines_containing(text, "SVG images cannot be drawn"), 2) << text;
}

}  // namespace
