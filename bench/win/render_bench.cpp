// Frame cost of a library window holding 1,000 mixed elements (labels,
// button-like fills with text, plain, bordered, gradient, circular, elevated
// and translucent panels), whole frames and one-element partial frames, beside
// the same grid built from 1,000 system BUTTON and STATIC child controls
// repainting in the same process. Both windows are shown and repainted through
// the system's paint path (invalidate, then update); figures are per frame:
// CPU time of the UI thread and of the whole process (the drawing library may
// work on threads of its own) and wall time.
//
//   bench_render_bench.exe [whole frames] [partial frames]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "src/core/element/panel.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kCellW = 36;  // logical pixels, gaps included
constexpr int kCellH = 24;
constexpr int kTop = 40;    // below the title bar
constexpr int kWindowW = kColumns * kCellW + 8;
constexpr int kWindowH = kTop + kRows * kCellH + 8;

// A text element as the text widgets draw it: its layout cached per element,
// on an optional rounded fill.
class Label final : public mui::Element {
 public:
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override {
    if (background != 0) ctx.fill_rounded_rect(bounds, background, theme.radius);
    if (!text_layout_cache) text_layout_cache = std::make_unique<mui::TextLayoutCache>();
    IDWriteTextLayout* layout = ctx.text_layout(*text_layout_cache, text, bounds, 11.0f, theme.font_family,
                                                mui::kAlignCentre, mui::kAlignCentre, false, false);
    ctx.draw_text_layout(layout, static_cast<float>(bounds.x), static_cast<float>(bounds.y),
                         foreground != 0 ? foreground : theme.text_primary);
  }
};

// A card: soft shadow under a filled rounded rectangle.
class Card final : public mui::Element {
 public:
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override {
    ctx.draw_shadow(bounds, 0x331A2438, 4.0f, 0.0f, 1.0f, theme.radius);
    ctx.fill_rounded_rect(bounds, theme.elevated_bg, theme.radius);
  }
};

struct Times {
  double thread_ms = 0;
  double process_ms = 0;
  double wall_ms = 0;
};

double filetime_ms(const FILETIME& a, const FILETIME& b) {
  ULARGE_INTEGER x, y;
  x.LowPart = a.dwLowDateTime;
  x.HighPart = a.dwHighDateTime;
  y.LowPart = b.dwLowDateTime;
  y.HighPart = b.dwHighDateTime;
  return static_cast<double>(x.QuadPart + y.QuadPart) / 10000.0;  // 100 ns units
}

Times now() {
  Times t;
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  t.thread_ms = filetime_ms(kernel, user);
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  t.process_ms = filetime_ms(kernel, user);
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  t.wall_ms = static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  return t;
}

// Handles what is queued (other windows' paints, the system's own messages).
void drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Runs `frame` n times and reports the cost per frame.
template <class Frame>
Times measure(int n, Frame&& frame) {
  for (int i = 0; i < 5; ++i) frame(i);  // warm caches and drivers
  drain();
  const Times start = now();
  for (int i = 0; i < n; ++i) frame(i);
  const Times end = now();
  return Times{(end.thread_ms - start.thread_ms) / n, (end.process_ms - start.process_ms) / n,
               (end.wall_ms - start.wall_ms) / n};
}

void print(const char* what, const Times& t, int n) {
  std::printf("%-46s %8.3f %9.3f %8.3f   (%d frames)\n", what, t.thread_ms, t.process_ms, t.wall_ms, n);
}

// ---- the library window ---------------------------------------------------------

std::vector<mui::Element*> build_library_grid(mui::Window& window) {
  std::vector<mui::Element*> elements;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const mui::Rect cell{4 + (i % kColumns) * kCellW, kTop + (i / kColumns) * kCellH, kCellW - 4, kCellH - 4};
    mui::Element* e = nullptr;
    switch (i % 10) {
      case 0:
      case 1:
      case 2: {
        auto* label = window.root->add_child<Label>();
        label->text = L"Item " + std::to_wstring(i);
        e = label;
        break;
      }
      case 3:
      case 4: {
        auto* button = window.root->add_child<Label>();
        button->text = L"OK " + std::to_wstring(i);
        button->background = window.theme.accent;
        button->foreground = window.theme.text_inverted;
        e = button;
        break;
      }
      case 5: {
        auto* panel = window.root->add_child<mui::Panel>();
        panel->bordered = true;
        e = panel;
        break;
      }
      case 6: {
        e = window.root->add_child<mui::Panel>();
        e->gradient = true;
        e->gradient_from = 0xFF3060C0;
        e->gradient_to = 0xFF60C0A0;
        break;
      }
      case 7: {
        e = window.root->add_child<mui::Panel>();
        e->background = 0xFFE0A040;
        e->circle = true;
        break;
      }
      case 8:
        e = window.root->add_child<Card>();
        break;
      default: {
        e = window.root->add_child<mui::Panel>();
        e->background = 0xFF20A040;
        e->opacity = 0.8f;
        break;
      }
    }
    e->requested = cell;
    window.register_element(e);
    elements.push_back(e);
  }
  window.relayout();
  return elements;
}

// ---- the system-control window ------------------------------------------------------

LRESULT CALLBACK host_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(handle, message, wparam, lparam);
}

HWND build_control_grid(std::vector<HWND>* children) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"KivBenchHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, L"KivBenchHost", L"Controls", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWindowW, kWindowH,
                              nullptr, nullptr, wc.hInstance, nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int x = 4 + (i % kColumns) * kCellW;
    const int y = kTop + (i / kColumns) * kCellH;
    const bool button = i % 2 == 0;
    const std::wstring text = (button ? L"OK " : L"Item ") + std::to_wstring(i);
    HWND child = CreateWindowExW(0, button ? L"BUTTON" : L"STATIC", text.c_str(),
                                 WS_CHILD | WS_VISIBLE | (button ? BS_PUSHBUTTON : SS_CENTER), x, y, kCellW - 4,
                                 kCellH - 4, host, nullptr, wc.hInstance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    children->push_back(child);
  }
  return host;
}

}  // namespace

int main(int argc, char** argv) {
  const int whole_frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int partial_frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;

  // The class procedure and the frame renderer are linked in by naming them
  // (the DLL links the whole runtime; a program only what it names).
  if (mui::window_hooks().window_proc != &mui::window_proc || mui::window_hooks().render_frame != &mui::render_frame) {
    std::fprintf(stderr, "the window procedure or the frame renderer is not installed\n");
    return 1;
  }
  mui::install_window_services();
  auto window = std::make_unique<mui::Window>();
  if (!window->create(L"1,000 elements", 0, 0, kWindowW, kWindowH, 0x0200 | 0x0040)) {
    std::fprintf(stderr, "window creation failed\n");
    return 1;
  }
  SetWindowPos(window->handle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::vector<mui::Element*> elements = build_library_grid(*window);
  window->show();
  drain();
  if (window->dpi_scale != 1.0f) std::printf("note: DPI scale %.2f\n", window->dpi_scale);

  std::vector<HWND> controls;
  HWND host = build_control_grid(&controls);
  SetWindowPos(host, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(host);
  drain();

  std::printf("%-46s %8s %9s %8s\n", "per frame, ms", "thread", "process", "wall");
  // The library window in front while it is measured, the controls behind it and
  // then the other way round, so that each paints while fully visible.
  SetWindowPos(window->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  SetWindowPos(host, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  drain();
  HWND kiv = window->handle;
  const Times whole = measure(whole_frames, [&](int) {
    RedrawWindow(kiv, nullptr, nullptr, RDW_INVALIDATE);
    UpdateWindow(kiv);
  });
  print("library, 1,000 elements, whole frame", whole, whole_frames);
  mui::Element* changing = elements[kColumns * 12 + 20 + 5];  // a bordered panel mid-grid
  const Times partial = measure(partial_frames, [&](int i) {
    changing->background = (i & 1) ? 0xFFC02020 : 0xFF2060C0;
    changing->invalidate_self();  // its rectangle grown by the usual margin
    UpdateWindow(kiv);
  });
  print("library, one element changed, partial frame", partial, partial_frames);

  SetWindowPos(host, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  drain();
  const Times controls_whole = measure(whole_frames, [&](int) {
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateWindow(host);
    RedrawWindow(host, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
  print("1,000 BUTTON/STATIC controls, whole repaint", controls_whole, whole_frames);
  HWND one = controls[kColumns * 12 + 20];
  const Times controls_one = measure(partial_frames, [&](int) {
    RedrawWindow(one, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    UpdateWindow(one);
  });
  print("1,000 BUTTON/STATIC controls, one repainted", controls_one, partial_frames);

  std::printf("ratio whole frame (thread CPU): library / controls = %.2f\n",
              controls_whole.thread_ms > 0 ? whole.thread_ms / controls_whole.thread_ms : 0.0);
  DestroyWindow(host);
  window->destroy();
  return 0;
}
