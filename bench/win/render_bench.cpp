// Frame cost of a library window holding 1,000 mixed elements (labels,
// button-like fills with text, plain, bordered, gradient, circular, elevated
// and translucent panels), whole frames and one-element partial frames, beside
// two peers in the same process: the same scene drawn by raw Direct2D calls
// (the very primitives the library issues for it, with every resource made
// once, straight into the back buffer of a swap chain of the kind the library
// binds to its windows: the floor), and the same grid built from 1,000 system BUTTON and STATIC
// child controls. Every window is shown and repainted through the system's
// paint path (invalidate, then update); figures are per frame: CPU time of the
// UI thread and of the whole process (the drawing library may work on threads
// of its own) and wall time.
//
//   bench_render_bench.exe [whole frames] [partial frames]
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <dxgi1_2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "src/core/element/panel.h"
#include "src/core/render/font_families.h"
#include "src/core/render/graphics_devices.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "src/wiring/runtime_wiring.h"
#include "bench/win/bare_direct2d.h"
#include "bench/win/bench_timing.h"

namespace {

using bench::drain;
using bench::measure;
using bench::print;
using bench::Times;

// 40 by 25 gives the 1,000 cells. Cell i sits in column i % 40 and row i / 40. Because 40 is a
// multiple of ten, the i % 10 mix below puts one kind of element in each column. main also picks
// its single elements by row times kColumns, so a change here moves them.
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kCellW = 36;  // logical pixels, gaps included
constexpr int kCellH = 24;
constexpr int kTop = 40;    // below the title bar
// 40 * 36 + 8 = 1448 wide and 40 + 25 * 24 + 8 = 648 high. The last cell ends at 1440 across and
// 636 down, so no cell is cut off by the window's edge.
constexpr int kWindowW = kColumns * kCellW + 8;
constexpr int kWindowH = kTop + kRows * kCellH + 8;

// A text element as the text widgets draw it: its layout cached per element,
// on an optional rounded fill.
class Label final : public mui::Element {
 public:
  // A background or foreground of 0 means unset: no fill is drawn, and the text falls back to the
  // theme's primary colour. The same class therefore serves as plain label and as button.
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override {
    if (background != 0) ctx.fill_rounded_rect(bounds, background, theme.radius);
    // Made at the first paint and kept with the element, so later frames hand the same cache to
    // text_layout.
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
    // The raw scene's card repeats these numbers by hand: alpha 0x33, colour 1A2438, a spread of 4
    // and a shift of 1 downwards. Change both together, or the floor no longer draws the same
    // shadow.
    ctx.draw_shadow(bounds, 0x331A2438, 4.0f, 0.0f, 1.0f, theme.radius);
    ctx.fill_rounded_rect(bounds, theme.elevated_bg, theme.radius);
  }
};

// ---- the library window ---------------------------------------------------------

std::vector<mui::Element*> build_library_grid(mui::Window& window) {
  // Filled in cell order, so that elements[i] is cell i; main relies on this to find a bordered
  // panel by its index. The vector only borrows the elements, which are children of the window's
  // root.
  std::vector<mui::Element*> elements;
  for (int i = 0; i < kColumns * kRows; ++i) {
    // For i = 505 the column is 25 and the row 12, which gives x = 4 + 25 * 36 = 904 and y = 40 +
    // 12 * 24 = 328. The cell is 32 by 20, as the 4 taken off each side is the gap.
    const mui::Rect cell{4 + (i % kColumns) * kCellW, kTop + (i / kColumns) * kCellH, kCellW - 4, kCellH - 4};
    mui::Element* e = nullptr;
    // Of every ten cells three are labels, two are buttons, and the other five kinds get one each.
    // RawScene::build_cells repeats this mapping and the texts, so a case changed here must be
    // changed there too.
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
      // The raw scene's counterpart is kNothing, so this cell costs the floor no drawing call.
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
        // Matched in the raw scene by a layer of opacity 0.8 around the fill.
        e->opacity = 0.8f;
        break;
      }
    }
    // Only the wanted place is set here, while painting reads bounds. The layout is run once after
    // the loop rather than for each of the thousand elements.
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

// Adds the controls to `children` in cell order. They are child windows of the host, so destroying
// the host destroys them as well.
HWND build_control_grid(std::vector<HWND>* children) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  // A window class takes a system colour as its index plus one in place of a brush, so there is no
  // brush to free.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"KivBenchHost";
  RegisterClassW(&wc);
  // A popup without a frame has a client area as large as the window, so the grid fits without
  // allowing for borders. WS_CLIPCHILDREN keeps the host's own background erase from painting over
  // the controls.
  HWND host = CreateWindowExW(0, L"KivBenchHost", L"Controls", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWindowW, kWindowH,
                              nullptr, nullptr, wc.hInstance, nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int x = 4 + (i % kColumns) * kCellW;
    const int y = kTop + (i / kColumns) * kCellH;
    // Even cells are buttons and odd ones are statics, 500 of each. The tenfold mix of the library
    // grid is not repeated here; only the cell positions and sizes are.
    const bool button = i % 2 == 0;
    const std::wstring text = (button ? L"OK " : L"Item ") + std::to_wstring(i);
    HWND child = CreateWindowExW(0, button ? L"BUTTON" : L"STATIC", text.c_str(),
                                 WS_CHILD | WS_VISIBLE | (button ? BS_PUSHBUTTON : SS_CENTER), x, y, kCellW - 4,
                                 kCellH - 4, host, nullptr, wc.hInstance, nullptr);
    // FALSE asks for no redraw, which would be wasted while the host is still hidden. The font is
    // a stock object, so nobody has to delete it.
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    children->push_back(child);
  }
  return host;
}


// ---- the raw Direct2D floor ------------------------------------------------------------

using bench::release;

// Splits 0xAARRGGBB into the red, green, blue, alpha order of ColorF, each scaled to 0..1. For
// 0xFFE0A040 that is about 0.88, 0.63, 0.25 and an alpha of 1.
D2D1_COLOR_F colour(uint32_t argb) {
  return D2D1::ColorF(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                      ((argb >> 24) & 0xFF) / 255.0f);
}

// The colours, radius and font the library window draws with, copied once.
struct RawLook {
  // main fills this struct by position, and six fields share one type, so reordering them would
  // swap colours without a compile error.
  uint32_t window_bg, text_primary, text_inverted, accent, border, elevated_bg;
  float radius;
  std::wstring family;
};

// One cell of the grid and what it draws: exactly the calls the library makes
// for the same element (a panel draws no gradient or circle of its own).
struct RawCell {
  // Set for text and button cells only, the layout is a plain pointer: copying a cell adds no
  // reference. Each layout is released once, from cells_, when the scene is destroyed.
  enum Kind { kText, kButton, kBordered, kNothing, kFill, kCard, kTranslucent } kind;
  D2D1_RECT_F rect;
  IDWriteTextLayout* layout = nullptr;
};

// Draws the whole grid with resources it keeps between frames. create must succeed before the
// scene is handed to the window as its drawer; after that each draw clears, walks the cells and
// presents. The scene must outlive its use as drawer, which is why main detaches it before
// destroying the window.
class RawScene {
 public:
  bool create(const RawLook& look, HWND window) {
    look_ = look;
    if (!surface_.create(window, kWindowW, kWindowH)) return false;
    dc_ = surface_.context();
    bool ok = SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                            reinterpret_cast<IUnknown**>(&dwrite_)));
    // The `ok &&` also guards the pointer: without a factory, dwrite_ is never dereferenced. The
    // size 11 and the centred, unwrapped settings below match what Label asks of text_layout.
    ok = ok && SUCCEEDED(dwrite_->CreateTextFormat(look_.family.c_str(), nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                                   DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 11.0f, L"",
                                                   &format_));
    if (!ok) return false;
    format_->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    format_->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
    format_->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    IDWriteInlineObject* ellipsis = nullptr;
    // Trimming is optional, so a failure here does not fail create. The format keeps its own
    // reference to the sign, hence the Release straight after SetTrimming.
    if (SUCCEEDED(dwrite_->CreateEllipsisTrimmingSign(format_, &ellipsis))) {
      DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
      format_->SetTrimming(&trimming, ellipsis);
      ellipsis->Release();
    }
    // Makes the fixed colours' brushes ahead of the first frame. The window background is absent
    // because Clear takes a colour, not a brush. The shadow rings' brushes are also absent;
    // brush() makes those during the first draw.
    for (uint32_t c : {look_.text_primary, look_.text_inverted, look_.accent, look_.border, look_.elevated_bg,
                       0xFFE0A040u, 0xFF20A040u}) {
      brush(c);
    }
    // Must come after the format is complete: a text layout takes over the format's settings when
    // it is made, so later changes to the format would not reach it.
    build_cells();
    return true;
  }

  // The body runs before the members are destroyed, so the brushes are released while surface_,
  // whose context made them, still exists. dc_ is not released, as it was only borrowed from
  // surface_.
  ~RawScene() {
    for (RawCell& cell : cells_) release(cell.layout);
    for (auto& [argb, b] : brushes_) b->Release();
    release(format_);
    release(dwrite_);
  }

  void draw() {
    if (dc_ == nullptr) return;
    dc_->BeginDraw();
    dc_->SetTransform(D2D1::IdentityMatrix());
    dc_->Clear(colour(look_.window_bg));
    const float r = look_.radius;
    for (const RawCell& cell : cells_) {
      switch (cell.kind) {
        case RawCell::kText:
          dc_->DrawTextLayout(D2D1::Point2F(cell.rect.left, cell.rect.top), cell.layout, brush(look_.text_primary),
                              D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
          break;
        case RawCell::kButton:
          dc_->FillRoundedRectangle(D2D1::RoundedRect(cell.rect, r, r), brush(look_.accent));
          dc_->DrawTextLayout(D2D1::Point2F(cell.rect.left, cell.rect.top), cell.layout, brush(look_.text_inverted),
                              D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
          break;
        case RawCell::kBordered: {
          // A stroke is centred on its outline, so the outline moves in by half its width of 1.
          // For a cell whose left edge is 184 the line is centred on 184.5 and covers 184 to 185,
          // wholly inside the cell.
          const D2D1_RECT_F in{cell.rect.left + 0.5f, cell.rect.top + 0.5f, cell.rect.right - 0.5f,
                               cell.rect.bottom - 0.5f};
          dc_->DrawRoundedRectangle(D2D1::RoundedRect(in, r, r), brush(look_.border), 1.0f);
          break;
        }
        case RawCell::kNothing:
          break;
        case RawCell::kFill:
          dc_->FillRoundedRectangle(D2D1::RoundedRect(cell.rect, r, r), brush(0xFFE0A040));
          break;
        case RawCell::kCard:
          // The same soft shadow: rings of falling alpha under the card.
          for (int i = 4; i >= 1; --i) {
            // With 0x33 / 255 = 0.2, ring 4 has alpha 0 and is skipped. Rings 3, 2 and 1 get
            // 0.008, 0.016 and 0.024, which truncate to alpha bytes 2, 4 and 6, at spreads of 3, 2
            // and 1. The outermost is drawn first, so the shadow grows denser towards the card.
            const float t = static_cast<float>(i) / 4.0f;
            const float d = t * 4.0f;
            const float alpha = (1.0f - t) * (0x33 / 255.0f) * 0.16f;
            if (alpha <= 0.003f) continue;
            const uint32_t c = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0x1A2438;
            // Grown by d on every side, then moved down by 1: at d = 3 the ring reaches 2 above
            // the card and 4 below it.
            const D2D1_RECT_F ring{cell.rect.left - d, cell.rect.top - d + 1.0f, cell.rect.right + d,
                                   cell.rect.bottom + d + 1.0f};
            // The radius grows with the spread, which keeps the ring's corners concentric with the
            // card's.
            dc_->FillRoundedRectangle(D2D1::RoundedRect(ring, r + d, r + d), brush(c));
          }
          dc_->FillRoundedRectangle(D2D1::RoundedRect(cell.rect, r, r), brush(look_.elevated_bg));
          break;
        case RawCell::kTranslucent:
          // What is drawn up to PopLayer is blended as one at opacity 0.8. Each push needs its pop
          // before EndDraw, or the frame fails.
          dc_->PushLayer(D2D1::LayerParameters1(cell.rect, nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                                D2D1::IdentityMatrix(), 0.8f, nullptr, D2D1_LAYER_OPTIONS1_NONE),
                         nullptr);
          dc_->FillRoundedRectangle(D2D1::RoundedRect(cell.rect, r, r), brush(0xFF20A040));
          dc_->PopLayer();
          break;
      }
    }
    // Ends the batch of drawing calls, which must happen before the back buffer is presented.
    dc_->EndDraw();
    surface_.present();
  }

 private:
  // One brush per distinct colour, made on first request and found in the map afterwards. The
  // caller gets a borrowed pointer; the destructor releases the map's reference.
  ID2D1SolidColorBrush* brush(uint32_t argb) {
    auto it = brushes_.find(argb);
    if (it != brushes_.end()) return it->second;
    ID2D1SolidColorBrush* made = nullptr;
    dc_->CreateSolidColorBrush(colour(argb), &made);
    brushes_.emplace(argb, made);
    return made;
  }

  // Uses the same position formula and i % 10 mapping as build_library_grid, so that cell i is the
  // same element in both windows.
  void build_cells() {
    for (int i = 0; i < kColumns * kRows; ++i) {
      const float x = static_cast<float>(4 + (i % kColumns) * kCellW);
      const float y = static_cast<float>(kTop + (i / kColumns) * kCellH);
      RawCell cell{RawCell::kNothing, D2D1::RectF(x, y, x + kCellW - 4, y + kCellH - 4)};
      switch (i % 10) {
        case 0: case 1: case 2: cell.kind = RawCell::kText; break;
        case 3: case 4: cell.kind = RawCell::kButton; break;
        case 5: cell.kind = RawCell::kBordered; break;
        case 6: cell.kind = RawCell::kNothing; break;
        case 7: cell.kind = RawCell::kFill; break;
        case 8: cell.kind = RawCell::kCard; break;
        default: cell.kind = RawCell::kTranslucent; break;
      }
      if (cell.kind == RawCell::kText || cell.kind == RawCell::kButton) {
        const std::wstring text = (cell.kind == RawCell::kText ? L"Item " : L"OK ") + std::to_wstring(i);
        // The box is the cell's size, 32 by 20, and the text is centred within it; draw therefore
        // only has to pass the cell's top left corner.
        dwrite_->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format_, kCellW - 4.0f,
                                  kCellH - 4.0f, &cell.layout);
      }
      cells_.push_back(cell);
    }
  }

  RawLook look_{};
  bench::BareSurface surface_;
  ID2D1DeviceContext* dc_ = nullptr;  // the surface's
  IDWriteFactory* dwrite_ = nullptr;
  IDWriteTextFormat* format_ = nullptr;
  std::unordered_map<uint32_t, ID2D1SolidColorBrush*> brushes_;
  std::vector<RawCell> cells_;
};

}  // namespace

int main(int argc, char** argv) {
  // An argument that is not a number reads as 0 and is raised to 1, so there is at least one frame
  // to divide by.
  const int whole_frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int partial_frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;

  mui::wire_runtime();
  auto window = std::make_unique<mui::Window>();
  if (!window->create(L"1,000 elements", 0, 0, kWindowW, kWindowH, 0x0200 | 0x0040 | 0x0010)) {
    bench::check(false, "window creation failed");
    return bench::exit_code();
  }
  SetWindowPos(window->handle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::vector<mui::Element*> elements = build_library_grid(*window);
  window->show();
  drain();
  // The raw scene and the controls use the cell sizes as plain pixels without applying this scale,
  // so the note tells the reader that the windows may not cover equal areas.
  if (window->dpi_scale != 1.0f) std::printf("note: DPI scale %.2f\n", window->dpi_scale);

  std::vector<HWND> controls;
  HWND host = build_control_grid(&controls);
  SetWindowPos(host, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(host);
  drain();

  std::printf("%-50s %9s %9s %9s\n", "per frame, ms", "thread", "process", "wall");
  // The library window in front while it is measured, the controls behind it and
  // then the other way round, so that each paints while fully visible.
  SetWindowPos(window->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  SetWindowPos(host, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  drain();
  HWND kiv = window->handle;
  // Invalidating only marks the window. UpdateWindow then sends the paint message directly instead
  // of leaving it to the queue, so the frame is painted inside the timed call.
  const Times whole = measure(whole_frames, [&](int) {
    RedrawWindow(kiv, nullptr, nullptr, RDW_INVALIDATE);
    UpdateWindow(kiv);
  });
  print("library, 1,000 elements, whole frame", whole, whole_frames);
  // Index 480 + 25 = 505: row 12, column 25, and 505 % 10 = 5 selects the bordered panel. Another
  // column count or mix would pick a different kind.
  mui::Element* changing = elements[kColumns * 12 + 20 + 5];  // a bordered panel mid-grid
  const Times partial = measure(partial_frames, [&](int i) {
    // The colour alternates, so each frame really changes what the element shows.
    changing->background = (i & 1) ? 0xFFC02020 : 0xFF2060C0;
    changing->invalidate_self();  // its rectangle grown by the usual margin
    UpdateWindow(kiv);
  });
  print("library, one element changed, partial frame", partial, partial_frames);

  SetWindowPos(host, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  drain();
  const Times controls_whole = measure(whole_frames, [&](int) {
    // Marks the host and all its controls. UpdateWindow covers the host itself, and the second
    // RedrawWindow makes the controls paint at once; without it their paints could fall outside
    // the timed call.
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateWindow(host);
    RedrawWindow(host, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
  print("1,000 BUTTON/STATIC controls, whole repaint", controls_whole, whole_frames);
  // Index 500 is even, so this is a BUTTON, in row 12 and column 20.
  HWND one = controls[kColumns * 12 + 20];
  const Times controls_one = measure(partial_frames, [&](int) {
    RedrawWindow(one, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    UpdateWindow(one);
  });
  print("1,000 BUTTON/STATIC controls, one repainted", controls_one, partial_frames);

  // The floor: the same scene by raw Direct2D calls. The two are measured in
  // alternating rounds, each window in front while it draws, and compared by
  // their median round, so that a busy machine slows both alike.
  RawLook look{window->theme.window_bg, window->theme.text_primary, window->theme.text_inverted,
               window->theme.accent, window->theme.border, window->theme.elevated_bg, window->theme.radius,
               mui::resolve_font_family(mui::dwrite_factory(), window->theme.font_family)};
  HWND raw = bench::make_bare_window<RawScene>(L"KivBenchRaw", kWindowW, kWindowH);
  RawScene scene;
  Times raw_whole{};
  Times library_whole{};
  if (raw != nullptr && scene.create(look, raw)) {
    // Set before the window is shown, so that its first paint can already draw the scene and make
    // the remaining brushes ahead of the timed rounds.
    bench::set_drawer(raw, &scene);
    SetWindowPos(raw, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(raw);
    drain();
    constexpr int kRounds = 7;
    // The default 100 frames give 100 / 7 = 14 a round, 98 in all; the printed count is this
    // product, not the requested number. Fewer than 7 requested still gives one frame a round.
    const int per_round = std::max(1, whole_frames / kRounds);
    // Each window in front while it draws.
    auto to_front = [](HWND w) {
      SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      drain();
    };
    auto redraw = [](HWND w) {
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE);
      UpdateWindow(w);
    };
    // The results come back in the order of the callbacks, library first and raw second. Swapping
    // one pair without the other would invert the ratio printed below.
    std::tie(library_whole, raw_whole) = bench::alternating_rounds(
        kRounds, per_round, &Times::thread_ms, [&] { to_front(kiv); }, [&](int) { redraw(kiv); },
        [&] { to_front(raw); }, [&](int) { redraw(raw); });
    print("library, whole frame (median of 7 rounds)", library_whole, per_round * kRounds);
    print("raw Direct2D, same scene (median of 7 rounds)", raw_whole, per_round * kRounds);
    // Detaches the scene before the window goes, so that no later paint message draws through it.
    bench::set_drawer<RawScene>(raw, nullptr);
  } else {
    bench::check(false, "the raw Direct2D scene was made");
  }
  if (raw != nullptr) DestroyWindow(raw);

  // The first ratio uses the alternating rounds, the second the earlier single measurements. When
  // the raw scene could not be made its times are still zero, and 0.00 is printed instead of
  // dividing by zero.
  if (bench::ratios_hold())
    std::printf("ratio whole frame (thread CPU): library / raw Direct2D = %.2f, library / controls = %.2f\n",
              raw_whole.thread_ms > 0 ? library_whole.thread_ms / raw_whole.thread_ms : 0.0,
              controls_whole.thread_ms > 0 ? whole.thread_ms / controls_whole.thread_ms : 0.0);
  DestroyWindow(host);
  window->destroy();
  return bench::exit_code();
}
