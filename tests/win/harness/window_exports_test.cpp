/*
 * Creates windows through the exports and compares what the library reports with what Windows
 * itself says about position, size, styles, visibility and ownership. Sizes pass through the
 * exports in logical units and are multiplied by the DPI scale to get pixels, while positions are
 * screen pixels. Most tests keep one ScopedWindow and run a table of calls against it, checking
 * the last-error code directly after each call because a later call replaces it. Several tables
 * depend on their order, since a row starts from the state the previous one left.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/sweep.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

int call_int(const char* name, std::vector<Arg> args) { return static_cast<int>(call(name, args)); }

TEST(WindowCreateEx, RefusesBadSizesFlagsAndPositions) {
  struct Case {
    int x, y, w, h, flags;
  };
  const Case cases[] = {
      {-1, -1, 320, 200, 0x000C},   // both backdrops
      {-1, -1, 320, 200, 0x0300},   // dark and light
      {-1, -1, 320, 200, 0x0001},   // reserved bit
      {-1, -1, 320, 200, 0x2000},   // unknown bit
      {-1, -1, 320, 200, -1},
      {-1, 100, 320, 200, 0},       // only one coordinate defaulted
      {100, -1, 320, 200, 0},
      {-1, -1, 0, 200, 0},
      {-1, -1, 320, 0, 0},
      {-1, -1, 1000001, 200, 0},
      {-1, -1, 320, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " flags " << c.flags);
    EXPECT_EQ(call("_UI_WindowCreateEx",
                   {arg_ptr(L"t"), arg_int(c.x), arg_int(c.y), arg_int(c.w), arg_int(c.h), arg_int(c.flags)}),
              0);
    // Creation answers a bad size with 4, where _UI_WindowSetBounds answers the same size with 7.
    EXPECT_EQ(last_error(), 4);
  }
}

RECT work_area_of(HWND window) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless cbSize is set first, and the returned rectangle would then stay
  // all zero.
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

TEST(WindowCreateEx, PlacesAndSizesTheWindow) {
  struct Case {
    int x, y, flags;
    bool centred;
  };
  const Case cases[] = {
      {10, 10, 0, true},         // flags 0 centre even with a position
      {-1, -1, 0x0080, true},
      {50, 50, 0x0040, false},   // topmost keeps its position
      {30, 40, 0x1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    ScopedWindow window(c.flags, c.x, c.y, 320, 200);
    ASSERT_NE(window.get(), nullptr);
    EXPECT_EQ(last_error(), 0);
    EXPECT_EQ(call_int("_UI_IsAlive", {arg_ptr(window.get())}), 1);
    EXPECT_FALSE(IsWindowVisible(window.get())) << "created hidden";
    const float scale = static_cast<float>(call("_UI_GetDpiScale", {arg_ptr(window.get())}));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(call_int("_UI_WindowGetBounds", {arg_ptr(window.get()), arg_ptr(&x), arg_ptr(&y), arg_ptr(&w), arg_ptr(&h)}), 1);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    RECT client{};
    GetClientRect(window.get(), &client);
    // A client rectangle starts at 0, so its right edge is the width in pixels: 320 at scale 1.25
    // gives 400.
    EXPECT_EQ(client.right, std::lround(320 * scale)) << "the whole window is client area";
    if (c.centred) {
      const RECT work = work_area_of(window.get());
      RECT outer{};
      GetWindowRect(window.get(), &outer);
      // Centring is worked out in pixels from the outer rectangle, not from the logical size. On a
      // work area from 0 to 1920 a window 320 pixels wide starts at (1920 - 320) / 2 = 800.
      EXPECT_EQ(x, work.left + ((work.right - work.left) - (outer.right - outer.left)) / 2);
      EXPECT_EQ(y, work.top + ((work.bottom - work.top) - (outer.bottom - outer.top)) / 2);
    } else {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
    const LONG_PTR ex_style = GetWindowLongPtrW(window.get(), GWL_EXSTYLE);
    const LONG_PTR style = GetWindowLongPtrW(window.get(), GWL_STYLE);
    EXPECT_EQ((ex_style & WS_EX_TOPMOST) != 0, (c.flags & 0x0040) != 0);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, (c.flags & 0x1000) == 0);
    // All bits of the mask must be set; the other style bits may differ from case to case.
    EXPECT_EQ(style & 0x820B0000, 0x820B0000);
  }
}

TEST(WindowExports, BoundsCentreAndSize) {
  ScopedWindow window;
  ASSERT_NE(window.get(), nullptr) << "code " << window.creation_code();
  // The handle is checked before the outputs: NULL everywhere gives code 1. With a real window the
  // four outputs may all be NULL, and the success sets the code back to 0.
  EXPECT_EQ(call_int("_UI_WindowGetBounds", {arg_ptr(nullptr), arg_ptr(nullptr), arg_ptr(nullptr), arg_ptr(nullptr), arg_ptr(nullptr)}), 0);
  EXPECT_EQ(last_error(), 1);
  EXPECT_EQ(call_int("_UI_WindowGetBounds", {arg_ptr(window.get()), arg_ptr(nullptr), arg_ptr(nullptr), arg_ptr(nullptr), arg_ptr(nullptr)}), 1);
  EXPECT_EQ(last_error(), 0);

  struct Case {
    int w, h, result, code;
  };
  // The refused sizes come after 250 x 150, so reading 250 x 150 back below shows that they
  // changed nothing.
  const Case cases[] = {{400, 300, 1, 0}, {250, 150, 1, 0}, {0, 300, 0, 7}, {400, 1000001, 0, 7}, {-400, 300, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(call_int("_UI_WindowSetBounds", {arg_ptr(window.get()), arg_int(20), arg_int(30), arg_int(c.w), arg_int(c.h)}), c.result);
    EXPECT_EQ(last_error(), c.code);
  }
  int x = 0, y = 0, w = 0, h = 0;
  call("_UI_WindowGetBounds", {arg_ptr(window.get()), arg_ptr(&x), arg_ptr(&y), arg_ptr(&w), arg_ptr(&h)});
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(w, 250);
  EXPECT_EQ(h, 150);
  ASSERT_EQ(call_int("_UI_WindowSetBounds", {arg_ptr(window.get()), arg_int(0), arg_int(0), arg_int(300), arg_int(200)}), 1);
  ASSERT_EQ(call_int("_UI_WindowCenter", {arg_ptr(window.get())}), 1);
  const RECT work = work_area_of(window.get());
  RECT outer{};
  GetWindowRect(window.get(), &outer);
  EXPECT_EQ(outer.left, work.left + ((work.right - work.left) - (outer.right - outer.left)) / 2);
}

TEST(WindowExports, DpiChangeScalesTheWindowAndKeepsItsLogicalSize) {
  ScopedWindow window(0x0080, -1, -1, 800, 400);
  ASSERT_NE(window.get(), nullptr);
  const Arg w = arg_ptr(window.get());
  // The pixel sizes below are built on a window that starts at scale 1, so another starting scale
  // ends the test here.
  ASSERT_EQ(static_cast<float>(call("_UI_GetDpiScale", {w})), 1.0f) << "the test display runs at 96 DPI";
  EXPECT_EQ(call_int("_UI_WindowShow", {w}), 1);
  RECT outer{};
  GetWindowRect(window.get(), &outer);
  struct Case {
    int dpi;
    float scale;
  };
  for (const Case& c : {Case{144, 1.5f}, Case{120, 1.25f}, Case{96, 1.0f}}) {
    SCOPED_TRACE(c.dpi);
    // This stands in for the rectangle Windows suggests with the message: the logical 800 x 400
    // becomes 1200 x 600 at 144 DPI and 1000 x 500 at 120.
    RECT suggested{outer.left, outer.top, outer.left + static_cast<LONG>(800 * c.scale),
                   outer.top + static_cast<LONG>(400 * c.scale)};
    // The window belongs to this thread, so SendMessageW runs its procedure directly and the new
    // scale is in force on return, without pumping.
    EXPECT_EQ(SendMessageW(window.get(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested)), 0);
    EXPECT_EQ(static_cast<float>(call("_UI_GetDpiScale", {w})), c.scale);
    RECT client{};
    GetClientRect(window.get(), &client);
    EXPECT_EQ(client.right, suggested.right - suggested.left);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(call_int("_UI_WindowGetBounds", {w, arg_ptr(&x), arg_ptr(&y), arg_ptr(&width), arg_ptr(&height)}), 1);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(x, outer.left);
    // Sizes given now are taken at the new scale.
    ASSERT_EQ(call_int("_UI_WindowSetBounds", {w, arg_int(outer.left), arg_int(outer.top), arg_int(600), arg_int(300)}), 1);
    GetClientRect(window.get(), &client);
    // At scale 1.25 the logical 600 becomes 750 pixels.
    EXPECT_EQ(client.right, std::lround(600 * c.scale));
    // Returns to 800 x 400, the logical size the next round's suggested rectangle is made from.
    ASSERT_EQ(call_int("_UI_WindowSetBounds", {w, arg_int(outer.left), arg_int(outer.top), arg_int(800), arg_int(400)}), 1);
  }
}

TEST(WindowExports, UpdateBracketsNest) {
  ScopedWindow window;
  const std::vector<Arg> args = {arg_ptr(window.get())};
  // The brackets are counted. An end without a begin is refused with 8; two begins then take the
  // depth to 2 and two ends bring it back to 0. The fifth call after that is refused again, so an
  // extra end cannot push the count below zero.
  EXPECT_EQ(call_int("_UI_EndUpdate", args), 0);
  EXPECT_EQ(last_error(), 8);
  EXPECT_EQ(call_int("_UI_BeginUpdate", args), 1);
  EXPECT_EQ(call_int("_UI_BeginUpdate", args), 1);
  EXPECT_EQ(call_int("_UI_EndUpdate", args), 1);
  EXPECT_EQ(call_int("_UI_EndUpdate", args), 1);
  EXPECT_EQ(last_error(), 0);
  EXPECT_EQ(call_int("_UI_EndUpdate", args), 0);
  EXPECT_EQ(last_error(), 8);
}

TEST(WindowExports, LocaleStringsTitleIconAndBusy) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  struct LocaleCase {
    const wchar_t* name;
    int result, code;
  };
  const LocaleCase locales[] = {{L"AUTO", 1, 0}, {L"auto", 1, 0}, {nullptr, 1, 0}, {L"", 1, 0}, {L"en-US", 1, 0},
                                {L"zh-CN", 1, 0}, {L"no such locale!", 0, 4}};
  for (const LocaleCase& c : locales) {
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : L"(null)"));
    EXPECT_EQ(call_int("_UI_WindowSetLocale", {w, arg_ptr(c.name)}), c.result);
    EXPECT_EQ(last_error(), c.code);
  }
  const std::wstring long_name(200, L'a');
  // A name of 200 letters gets 4, the code of an unknown locale, rather than the 9 used for texts
  // over a limit.
  EXPECT_EQ(call_int("_UI_WindowSetLocale", {w, arg_ptr(long_name.c_str())}), 0);
  EXPECT_EQ(last_error(), 4);

  struct StringCase {
    int id;
    const wchar_t* text;
    int result, code;
  };
  // Ids 0 to 16 are accepted, tested at both ends, with 17 and -1 just outside. NULL and empty
  // texts are both allowed.
  const StringCase strings[] = {{3, L"Abbrechen", 1, 0}, {3, L"", 1, 0}, {0, nullptr, 1, 0}, {16, L"x", 1, 0},
                                {17, L"x", 0, 4}, {-1, L"x", 0, 4}};
  for (const StringCase& c : strings) {
    SCOPED_TRACE(testing::Message() << "text id " << c.id);
    EXPECT_EQ(call_int("_UI_WindowSetString", {w, arg_int(c.id), arg_ptr(c.text)}), c.result);
    EXPECT_EQ(last_error(), c.code);
  }

  EXPECT_EQ(call_int("_UI_WindowSetTitle", {w, arg_ptr(L"\u7A97\u53E3 title")}), 1);
  wchar_t title[32] = {};
  GetWindowTextW(window.get(), title, 32);
  EXPECT_STREQ(title, L"\u7A97\u53E3 title");
  EXPECT_EQ(call_int("_UI_WindowSetTitle", {w, arg_ptr(nullptr)}), 0);
  EXPECT_EQ(last_error(), 4);

  struct IconCase {
    const wchar_t* path;
    int code;
  };
  // A missing path is a bad parameter (4); a path that names no file is a failed load (10).
  const IconCase icons[] = {{nullptr, 4}, {L"", 4}, {L"C:\\no\\such\\icon.ico", 10}};
  for (const IconCase& c : icons) {
    EXPECT_EQ(call_int("_UI_WindowSetIcon", {w, arg_ptr(c.path)}), 0);
    EXPECT_EQ(last_error(), c.code);
  }

  // Setting the same state twice succeeds, and so does a value other than 0 and 1.
  for (int busy : {1, 1, 0, 0, 7}) EXPECT_EQ(call_int("_UI_SetBusy", {w, arg_int(busy)}), 1);
  EXPECT_EQ(call_int("_UI_ShowPerfHud", {w, arg_int(1)}), 1);
  // The window has not been shown, so there is no paint time yet, even with the HUD switched on.
  EXPECT_EQ(call("_UI_GetPaintMs", {w}), 0.0);
}

TEST(WindowExports, ShowHideAndClose) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  EXPECT_EQ(call_int("_UI_WindowShow", {w}), 1);
  EXPECT_TRUE(IsWindowVisible(window.get()));
  EXPECT_EQ(call_int("_UI_WindowHide", {w}), 1);
  EXPECT_FALSE(IsWindowVisible(window.get()));
  // Both calls are made while the window is hidden, and must succeed there too.
  EXPECT_EQ(call_int("_UI_WindowMinimize", {w}), 1);
  EXPECT_EQ(call_int("_UI_WindowMaximizeToggle", {w}), 1);
  EXPECT_EQ(call_int("_UI_WindowClose", {w}), 1);
  // Closing destroys the window before the call returns, with no pumping. From here on the handle
  // is stale, and a normal export answers it with 1.
  EXPECT_FALSE(IsWindow(window.get()));
  EXPECT_EQ(call_int("_UI_IsAlive", {w}), 0);
  EXPECT_EQ(call_int("_UI_WindowShow", {w}), 0);
  EXPECT_EQ(last_error(), 1);
}

TEST(WindowExports, ModalShowingDisablesTheOwnerUntilTheLastModalEnds) {
  ScopedWindow owner;
  ScopedWindow first;
  ScopedWindow second;
  const Arg o = arg_ptr(owner.get());
  const Arg a = arg_ptr(first.get());
  const Arg b = arg_ptr(second.get());

  struct Refusal {
    Arg owner;
    int code;
  };
  // A bad owner is a bad parameter and gives 4, not the 1 that a bad first handle gives. The last
  // row offers the window as its own owner.
  for (const Refusal& c : {Refusal{arg_ptr(nullptr), 4}, Refusal{arg_ptr(bogus_handle()), 4}, Refusal{a, 4}}) {
    EXPECT_EQ(call_int("_UI_WindowShowModal", {a, c.owner}), 0);
    EXPECT_EQ(last_error(), c.code);
  }

  ASSERT_EQ(call_int("_UI_WindowShowModal", {a, o}), 1);
  EXPECT_FALSE(IsWindowEnabled(owner.get()));
  EXPECT_EQ(GetWindow(first.get(), GW_OWNER), owner.get());
  // The repeated show must not count as a second hold: one hide of this window and one close of
  // the other have to be enough to enable the owner again.
  EXPECT_EQ(call_int("_UI_WindowShowModal", {a, o}), 1) << "again over the same owner";
  EXPECT_EQ(call_int("_UI_WindowShowModal", {a, b}), 0) << "already modal over another owner";
  EXPECT_EQ(last_error(), 8);
  // The first window is owned by this one now, so the reverse would close a ring of owners.
  EXPECT_EQ(call_int("_UI_WindowShowModal", {o, a}), 0) << "over its own owned window";
  EXPECT_EQ(last_error(), 4);

  ASSERT_EQ(call_int("_UI_WindowShowModal", {b, o}), 1);
  EXPECT_EQ(call_int("_UI_WindowHide", {a}), 1);
  EXPECT_FALSE(IsWindowEnabled(owner.get())) << "the second modal window still holds the owner";
  // Hiding ends the modal state of this window alone: its owner link goes back to none at once,
  // while the owner stays disabled until the other modal window closes.
  EXPECT_EQ(GetWindow(first.get(), GW_OWNER), nullptr) << "the previous owner is restored";
  EXPECT_EQ(call_int("_UI_WindowClose", {b}), 1);
  EXPECT_TRUE(IsWindowEnabled(owner.get()));

  // An owner that was disabled before the first modal show stays disabled.
  EnableWindow(owner.get(), FALSE);
  ASSERT_EQ(call_int("_UI_WindowShowModal", {a, o}), 1);
  EXPECT_EQ(call_int("_UI_WindowHide", {a}), 1);
  EXPECT_FALSE(IsWindowEnabled(owner.get()));
  // The library left the owner as it found it, so the test undoes its own disabling.
  EnableWindow(owner.get(), TRUE);
}

TEST(WindowExports, DestroyingTheLastWindowPostsTheLastWindowMessage) {
  MSG message;
  // Windows of earlier tests on this thread may have left the same message in the queue, and the
  // check at the end would then pass without a new one.
  while (PeekMessageW(&message, nullptr, WM_APP + 0x49, WM_APP + 0x49, PM_REMOVE)) {
  }
  {
    ScopedWindow only;
    ASSERT_NE(only.get(), nullptr);
  }
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_APP + 0x49, WM_APP + 0x49, PM_REMOVE));
  // Peeking with a NULL window also returns messages sent to windows, so the handle tells the two
  // kinds apart.
  EXPECT_EQ(message.hwnd, nullptr) << "a thread message";
}

}  // namespace
