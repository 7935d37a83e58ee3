/*
 * Draws a window's frame with Direct2D and hands it to the presenter, rebuilding the drawing
 * objects after a failure. render_frame settles layout, makes sure the objects exist, paints the
 * element tree and the layers above it, copies the result to the back buffer where the chain does
 * not keep its pixels, and presents. The objects live in window.render and belong to one device
 * generation; when that generation has passed they are released and made again. A failure drops
 * them and books a delayed repaint, and a successful rebuild resets the attempt count. The window
 * code reaches all this through function pointers set by install_render_hooks.
 */
#include "src/core/render/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/core/base/scope_exit.h"
#include "src/core/base/ui_clock.h"
#include "src/core/element/element.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/render/element_painting.h"
#include "src/core/render/frame_presenter.h"
#include "src/core/render/graphics_devices.h"
#include "src/core/render/render_context.h"
#include "src/core/window/overlays.h"
#include "src/core/window/timers.h"
#include "src/core/window/title_bar.h"
#include "src/core/window/window.h"

namespace mui {
namespace {

// Keys of the window's own repaint-table entries (owner = its lifetime token).
constexpr int kBusyRingKey = 1;
constexpr int kRenderRetryKey = 2;
// Bounds the retries booked in a row. Once the count reaches this, nothing more is booked until
// clear_render_retry or release_graphics_hook sets it back to zero.
constexpr int kMaxRenderRetries = 8;

// Colours are packed with alpha in the top byte: 0x99 is 153 of 255, so the dimming layer covers
// what lies under it at 60%.
constexpr uint32_t kBusyDimDark = 0x99000000;
constexpr uint32_t kBusyDimLight = 0x99FFFFFF;
constexpr uint32_t kPerfHudFill = 0xE6101014;
constexpr uint32_t kPerfHudText = 0xFF39D98A;
constexpr float kPerfHudFontSize = 12.0f;
constexpr uint32_t kTooltipShadow = 0x33000000;

template <class T>
void release(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// Scheduling and cancelling must use the same key to meet the same entry, so both go through here.
// A window without a lifetime token falls back to its own address.
const void* window_key(Window& window) {
  return window.lifetime ? static_cast<const void*>(window.lifetime.get()) : static_cast<const void*>(&window);
}

// Zero, negative, infinite and NaN scales all become 1, so later divisions by the scale stay
// finite.
float usable_scale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

int client_width(const RECT& c) { return std::max<int>(0, c.right - c.left); }
int client_height(const RECT& c) { return std::max<int>(0, c.bottom - c.top); }

// Rectangles that only touch do not overlap: x 0 with width 10 against x 10 fails the test 10 <
// 10. The sums are made in 64 bits because x + w can exceed the range of int.
bool overlaps(const Rect& a, const Rect& b) {
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return false;
  return int64_t{a.x} < int64_t{b.x} + b.w && int64_t{b.x} < int64_t{a.x} + a.w && int64_t{a.y} < int64_t{b.y} + b.h &&
         int64_t{b.y} < int64_t{a.y} + a.h;
}

// The band the title bar keeps at the top, physical pixels.
int title_band(const Window& window, float s) {
  // The product is cut to whole pixels, not rounded: a height of 33 at scale 1.25 gives 41.25 and
  // so a band of 41.
  return window.has_title_bar ? static_cast<int>(static_cast<float>(window.title_bar_height) * s) : 0;
}

Rect busy_area(const Window& window, float s) {
  const RECT c = window.client_rect();
  const int band = title_band(window, s);
  const int h = client_height(c) - band;
  // A client area no taller than the title band gives an empty rectangle, which paint_busy_layer
  // and overlaps both take as nothing to cover.
  if (h <= 0) return Rect{};
  return Rect{0, band, client_width(c), h};
}

// Wraps back buffer 0 as a Direct2D target and selects it. The old swap_chain_bitmap must already
// be released, since the pointer is overwritten without a look at it.
HRESULT make_swap_chain_bitmap(WindowRenderState& rs) {
  IDXGISurface* surface = nullptr;
  HRESULT hr = rs.presenter->back_buffer(&surface);
  if (FAILED(hr)) return hr;
  // CANNOT_DRAW matches a buffer created for render target output alone: it can be drawn to but
  // not used as the source of a draw. That is why frames for a flip chain live in a second bitmap.
  const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
      D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_CANNOT_DRAW,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
  hr = rs.device_context->CreateBitmapFromDxgiSurface(surface, &props, &rs.swap_chain_bitmap);
  // The bitmap holds its own reference to the surface, so this one goes whether or not the call
  // succeeded. A leftover reference would make a later ResizeBuffers fail.
  surface->Release();
  if (FAILED(hr)) {
    rs.swap_chain_bitmap = nullptr;
    return hr;
  }
  rs.device_context->SetTarget(rs.swap_chain_bitmap);
  // The library works in physical pixels.
  rs.device_context->SetDpi(96.0f, 96.0f);
  return S_OK;
}

// A failure takes the device's removed reason when it has one, so that a
// lost device is recognised even when the bitmap call reports something else.
HRESULT make_frame_bitmap(WindowRenderState& rs, UINT width, UINT height) {
  const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
      D2D1_BITMAP_OPTIONS_TARGET, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f,
      96.0f);
  const HRESULT hr = rs.device_context->CreateBitmap(D2D1::SizeU(std::max(width, 1u), std::max(height, 1u)), nullptr,
                                                     0, &props, &rs.frame_bitmap);
  if (SUCCEEDED(hr)) return hr;
  rs.frame_bitmap = nullptr;
  ID3D11Device* device = d3d_device();
  if (device == nullptr) return E_FAIL;
  const HRESULT reason = device->GetDeviceRemovedReason();
  // Returning the removed reason lets is_device_loss in handle_render_failure see the loss and
  // release the shared devices as well.
  return FAILED(reason) ? reason : hr;
}

// Reads window.tooltip_target without a test, so the caller must have checked that it is set, as
// render_frame does.
void paint_tooltip(Window& window, RenderContext& ctx, const Theme& theme) {
  const Rect r = tooltip_rect(window, ctx, theme);
  if (r.w <= 0 || r.h <= 0) return;
  const float s = ctx.scale();
  // The shadow is the same rectangle moved by one and two scaled units, each cut to whole pixels:
  // at scale 1.5 it moves 1 right and 3 down. It must be painted before the box that covers most
  // of it.
  const Rect shadow{r.x + static_cast<int>(s), r.y + static_cast<int>(2.0f * s), r.w, r.h};
  ctx.fill_rounded_rect(shadow, kTooltipShadow, 6.0f);
  // Text and background colours trade places here, so the tooltip stands out against the window in
  // light and dark themes alike.
  ctx.fill_rounded_rect(r, theme.text_primary, 6.0f);
  const int inset = static_cast<int>(10.0f * s);
  const Rect text{r.x + inset, r.y, std::max(0, r.w - 2 * inset), r.h};
  ctx.draw_text(window.tooltip_target->tooltip, text, theme.window_bg, theme.font_size, theme.font_family,
                kAlignCentre, kAlignCentre, false, false);
}

void paint_busy_layer(Window& window, RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect area = busy_area(window, s);
  if (area.h <= 0) return;
  ctx.fill_rounded_rect(area, theme_is_dark(theme) ? kBusyDimDark : kBusyDimLight, 0.0f);
  const float ring = 14.0f * s;
  const int cx = area.x + area.w / 2;
  const int cy = area.y + area.h / 2;
  // The phase runs from 0 to a full turn over each 1000 ms of the clock, so the ring's speed does
  // not depend on how often frames are drawn: at 250 ms it has turned by a quarter.
  const double phase = static_cast<double>(ui_time_ms() % 1000) / 1000.0 * 2.0 * 3.14159265358979323846;
  for (int i = 0; i < 8; ++i) {
    // Eight dots stand an eighth of a turn (45 degrees) apart.
    const double angle = i * 0.125 * 2.0 * 3.14159265358979323846 + phase;
    const int x = cx + static_cast<int>(std::cos(angle) * ring);
    const int y = cy + static_cast<int>(std::sin(angle) * ring);
    // Opacity climbs from 18% at the first dot (alpha 45) to full at the last, which gives the
    // ring its tail. The theme's own alpha is masked off below so that this one takes its place.
    const uint32_t alpha = static_cast<uint32_t>((i / 7.0 * 0.82 + 0.18) * 255.0);
    ctx.fill_circle(static_cast<float>(x), static_cast<float>(y), 3.0f, (alpha << 24) | (theme.accent & 0x00FFFFFF));
  }
  // The ring keeps turning while the window is busy.
  const int half = static_cast<int>(8.0f * s + ring);
  // Asks for a repaint of the ring's square alone, not of the whole dimmed area. At scale 1 half
  // is 8 + 14 = 22, a 44 by 44 square around the centre. Each paint books the next, so the
  // animation stops by itself once busy is cleared.
  keep_animating(window, window_key(window), kBusyRingKey, 0, Rect{cx - half, cy - half, 2 * half, 2 * half});
}

void paint_perf_hud(Window& window, RenderContext& ctx, const Theme& theme) {
  const Rect r = perf_hud_rect(window, ctx, theme);
  const float s = ctx.scale();
  // Half the height, divided by the scale to bring physical pixels back to unscaled units, rounds
  // the ends fully into a pill.
  ctx.fill_rounded_rect(r, kPerfHudFill, static_cast<float>(r.h) / (2.0f * s));
  const int inset = static_cast<int>(10.0f * s);
  const Rect text{r.x + inset, r.y, std::max(0, r.w - 2 * inset), r.h};
  ctx.draw_text(perf_hud_text(window), text, kPerfHudText, kPerfHudFontSize, theme.font_family, kAlignLeading,
                kAlignCentre, false, false);
}

bool notifications_shown(const Window& window) {
  // The hook is optional; without it no notifications count as showing.
  return service_hooks().notifications_showing != nullptr && service_hooks().notifications_showing(window);
}

// ---- hooks the window record calls ------------------------------------------------

void ensure_factories_hook() { create_graphics_factories(); }

std::unique_ptr<ITextMeasurer> make_measurer_hook(Window& window) { return make_measuring_context(window); }

// Goes further than release_render_target, which drops the brushes but keeps the text formats:
// here all caches go, and the retry count starts afresh for the next use of the window.
void release_graphics_hook(Window& window) {
  release_render_target(window);
  window.render.caches.clear();
  window.render.retry_count = 0;
}

// Text formats depend on the scale and must be made again after a DPI change; the brushes do not
// and stay.
void drop_dpi_resources_hook(Window& window) { window.render.caches.clear_text_formats(); }

bool collect_webview_hook(Element& root, Rect* out) {
  bool found = false;
  collect_webview_rect(root, out, &found);
  // When no web view is found, *out has not been written, so callers must look at the result
  // first.
  return found;
}

}  // namespace

// Stores function pointers in the shared hook tables; calling it again writes the same values. A
// window that needs a measurer or a frame depends on this having run.
void install_render_hooks() {
  WindowHooks& hooks = window_hooks();
  hooks.ensure_graphics_factories = &ensure_factories_hook;
  hooks.make_measurer = &make_measurer_hook;
  hooks.render_frame = &render_frame;
  hooks.present_last_frame = &present_last_frame;
  hooks.release_graphics = &release_graphics_hook;
  hooks.drop_dpi_resources = &drop_dpi_resources_hook;
  hooks.resize_surfaces = &resize_render_target;
  hooks.make_title_bar = &make_title_bar;
  service_hooks().release_graphics = &release_graphics_factories;
  service_hooks().title_bar_button_at = &title_bar_button_at;
  service_hooks().collect_webview_rect = &collect_webview_hook;
  install_element_painter();
}

WindowRenderState::WindowRenderState() = default;
WindowRenderState::~WindowRenderState() {
  // The context holds a reference to its target, so it lets go first. The presenter goes last
  // because swap_chain_bitmap lies over its back buffer.
  if (device_context != nullptr) device_context->SetTarget(nullptr);
  release(swap_chain_bitmap);
  release(frame_bitmap);
  release(device_context);
  presenter.reset();
}

NotificationLayer& notification_layer() {
  static NotificationLayer layer;
  return layer;
}

bool backdrop_active(const Window& window) { return window.backdrop_supported != 0; }

// The pointer is borrowed from the presenter and ends with it: after release_render_target or a
// rebuild it has to be asked for again. It is null without a presenter and on the window-bound
// path.
IDCompositionDevice* window_composition_device(Window& window) {
  return window.render.presenter ? window.render.presenter->composition_device() : nullptr;
}

IDCompositionVisual* window_root_visual(Window& window) {
  return window.render.presenter ? window.render.presenter->root_visual() : nullptr;
}

// Chooses where a frame is drawn: the separate bitmap for a flip chain, the back buffer itself
// when the chain keeps its pixels. Null until ensure_render_target has succeeded.
ID2D1Bitmap1* window_frame_bitmap(Window& window) {
  const WindowRenderState& rs = window.render;
  return rs.frame_bitmap != nullptr ? rs.frame_bitmap : rs.swap_chain_bitmap;
}

// ---- drawing objects ------------------------------------------------------------------

bool ensure_render_target(Window& window) {
  WindowRenderState& rs = window.render;
  if (rs.device_context != nullptr) {
    // Another window may have lost and replaced the shared devices since this one last drew; the
    // generation shows it even when both device pointers are set again.
    if (d3d_device() != nullptr && d2d_device() != nullptr && rs.device_generation == device_generation()) return true;
    release_render_target(window);
  }
  if (!ensure_d3d_device()) {
    schedule_render_retry(window);
    return false;
  }
  // Read before anything is made, so that a failure below reports the generation the objects were
  // really made on.
  const uint64_t generation = device_generation();
  const RECT client = window.client_rect();
  const UINT width = static_cast<UINT>(std::max(client_width(client), 1));
  const UINT height = static_cast<UINT>(std::max(client_height(client), 1));

  HRESULT hr = d2d_device()->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &rs.device_context);
  if (FAILED(hr)) rs.device_context = nullptr;
  if (SUCCEEDED(hr)) {
    PresenterRequest request;
    request.window = window.handle;
    request.device = d3d_device();
    request.width = width;
    request.height = height;
    request.transparent = backdrop_active(window);
    hr = presenter_factory()(request, &rs.presenter);
    // A factory can be replaced through set_presenter_factory, so success without a presenter is
    // turned into a failure before the pointer is used.
    if (SUCCEEDED(hr) && !rs.presenter) hr = E_FAIL;
  }
  if (SUCCEEDED(hr)) hr = make_swap_chain_bitmap(rs);
  if (SUCCEEDED(hr) && !rs.presenter->keeps_back_buffer()) hr = make_frame_bitmap(rs, width, height);
  if (FAILED(hr)) {
    // Removes whatever was made so far. A non-null device_context after this function therefore
    // means a complete set, which is what the early return at the top relies on.
    handle_render_failure(window, hr, generation);
    return false;
  }
  rs.device_generation = generation;
  // The new bitmaps hold no earlier frame, so a partial frame would leave the rest of the window
  // undefined.
  rs.full_redraw_pending = true;
  clear_render_retry(window);
  return true;
}

void resize_render_target(Window& window) {
  WindowRenderState& rs = window.render;
  if (rs.device_context == nullptr || !rs.presenter || rs.device_generation != device_generation()) {
    // With missing or outdated objects there is nothing to resize. The repaint booked here builds
    // them at the current client size through ensure_render_target.
    release_render_target(window);
    schedule_render_retry(window);
    return;
  }
  const RECT client = window.client_rect();
  const UINT width = static_cast<UINT>(std::max(client_width(client), 1));
  const UINT height = static_cast<UINT>(std::max(client_height(client), 1));
  // ResizeBuffers fails while anything still refers to the old buffers. Both references go first:
  // the one the context holds through its target, and swap_chain_bitmap itself.
  rs.device_context->SetTarget(nullptr);
  release(rs.swap_chain_bitmap);
  HRESULT hr = rs.presenter->resize(width, height);
  if (SUCCEEDED(hr)) hr = make_swap_chain_bitmap(rs);
  // Released even when the resize failed, so a bitmap of the old size is not left beside buffers
  // of the new one.
  release(rs.frame_bitmap);
  if (SUCCEEDED(hr) && !rs.presenter->keeps_back_buffer()) hr = make_frame_bitmap(rs, width, height);
  if (FAILED(hr)) {
    handle_render_failure(window, hr, rs.device_generation);
    return;
  }
  rs.full_redraw_pending = true;
  clear_render_retry(window);
}

// Can be called at any time, also on objects that are partly made or already gone. Brushes are
// device resources and go too; text formats come from DirectWrite and survive the rebuild. The
// presenter goes after the bitmap over its buffer.
void release_render_target(Window& window) {
  WindowRenderState& rs = window.render;
  rs.caches.clear_brushes();
  if (rs.device_context != nullptr) rs.device_context->SetTarget(nullptr);
  release(rs.swap_chain_bitmap);
  release(rs.frame_bitmap);
  release(rs.device_context);
  rs.presenter.reset();
  rs.device_generation = 0;
}

void handle_render_failure(Window& window, HRESULT hr, uint64_t generation) {
  release_render_target(window);
  // The devices are shared between windows, so they are given up only for a device loss; any other
  // failure costs this window's objects alone.
  if (is_device_loss(hr)) release_graphics_devices(generation);
  schedule_render_retry(window);
}

void schedule_render_retry(Window& window) {
  WindowRenderState& rs = window.render;
  if (window.handle == nullptr || rs.retry_count >= kMaxRenderRetries) return;
  // The wait doubles with each attempt and stops at one second: 16, 32, 64, 128, 256, 512, then
  // 1000 (1024 cut down) and 1000 ms. Eight attempts thus spread over about three seconds.
  const uint64_t delay = rs.retry_count < 7 ? std::min<uint64_t>(uint64_t{1} << (rs.retry_count + 4), 1000) : 1000;
  ++rs.retry_count;
  const RECT client = window.client_rect();
  // The entry covers the whole client area, and the repaint it causes is itself the retry, since
  // render_frame starts with ensure_render_target.
  schedule_animation(window, window_key(window), kRenderRetryKey, 0,
                     Rect{0, 0, client_width(client), client_height(client)}, ui_time_ms() + delay);
}

void clear_render_retry(Window& window) {
  cancel_animation(window, window_key(window), kRenderRetryKey, 0);
  window.render.retry_count = 0;
}

// Has no device context, so it can measure text before a device exists, but not draw. It works on
// the window's own caches through a pointer and must not outlive the window.
std::unique_ptr<RenderContext> make_measuring_context(Window& window) {
  if (dwrite_factory() == nullptr) create_graphics_factories();
  return std::make_unique<RenderContext>(usable_scale(window.dpi_scale), nullptr, dwrite_factory(),
                                         &window.render.caches);
}

// ---- the frame -----------------------------------------------------------------------------

namespace {

// The whole frame bitmap goes to the back buffer (a flip chain's back buffer
// holds an older frame); a chain that keeps its back buffer was drawn into
// directly and has no frame bitmap. A straight copy gives exactly the pixels of a clear
// to transparent followed by an opaque nearest-neighbour draw, and where
// the device is emulated it is a blit instead of two shaded passes over the
// whole surface. Drawing is the way when the copy is refused.
HRESULT copy_frame_to_back_buffer(WindowRenderState& rs) {
  // No frame bitmap means the frame is already in the back buffer, which counts as success so that
  // the caller goes on to present.
  if (rs.swap_chain_bitmap == nullptr || rs.frame_bitmap == nullptr) return S_OK;
  if (SUCCEEDED(rs.swap_chain_bitmap->CopyFromBitmap(nullptr, rs.frame_bitmap, nullptr))) return S_OK;
  ID2D1DeviceContext* dc = rs.device_context;
  // The target stays on the back buffer after this path; render_frame selects its own target again
  // before each draw.
  dc->SetTarget(rs.swap_chain_bitmap);
  dc->BeginDraw();
  dc->SetTransform(D2D1::IdentityMatrix());
  dc->Clear(D2D1::ColorF(0, 0, 0, 0));
  const D2D1_SIZE_F size = rs.frame_bitmap->GetSize();
  dc->DrawBitmap(rs.frame_bitmap, D2D1::RectF(0, 0, size.width, size.height), 1.0f,
                 D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
  return dc->EndDraw();
}

}  // namespace

void render_frame(Window& window, const RECT* dirty) {
  if (!window.root) return;
  install_element_painter();
  // Layout comes first so that the frame shows current bounds. Inside a batch of updates it is
  // left pending, and the frame is drawn with the bounds there are.
  if (window.layout_pending && window.update_depth == 0) window.relayout();
  // A failure has already booked its retry, so the frame is simply skipped.
  if (!ensure_render_target(window)) return;
  WindowRenderState& rs = window.render;
  // The caches are trimmed between frames, before the context that uses them is made, so no entry
  // disappears during a draw.
  if (rs.caches.brushes.size() > kMaxCachedBrushes) rs.caches.clear_brushes();
  if (rs.caches.text_formats.size() > kMaxCachedTextFormats) rs.caches.clear_text_formats();

  const RECT client = window.client_rect();
  const int cw = client_width(client);
  const int ch = client_height(client);
  // The paint rectangle, cut to the client area (a present may not name
  // pixels outside its buffer).
  RECT area{0, 0, 0, 0};
  if (dirty != nullptr) {
    area.left = std::max<LONG>(dirty->left, 0);
    area.top = std::max<LONG>(dirty->top, 0);
    area.right = std::min<LONG>(dirty->right, cw);
    area.bottom = std::min<LONG>(dirty->bottom, ch);
  }
  // Also true when there is no dirty rectangle or it lies outside the client: in a window 100
  // wide, a left of 100 and a right of 140 are cut to 100 and 100.
  const bool area_empty = area.right <= area.left || area.bottom <= area.top;
  const bool covers_client = area.left <= 0 && area.top <= 0 && area.right >= cw && area.bottom >= ch;
  const bool backdrop = backdrop_active(window);
  // Anything that rules out a partial frame leads to a whole one, an empty rectangle included. The
  // HUD rules it out because its figures change with each frame and lie outside most dirty
  // rectangles.
  bool partial = !backdrop && dirty != nullptr && !area_empty && !covers_client && !window.perf_hud;
  // The request is used up here. An abandoned draw sets it again through the guard below, and a
  // failed one through the rebuild in ensure_render_target.
  if (rs.full_redraw_pending) {
    partial = false;
    rs.full_redraw_pending = false;
  }
  const double start = window.perf_hud ? now_ms() : 0.0;

  const Theme& theme = window.theme;
  RenderContext ctx(usable_scale(window.dpi_scale), rs.device_context, dwrite_factory(), &rs.caches);
  const Rect dirty_rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  if (partial) ctx.set_dirty_rect(dirty_rect);
  // The rectangle the tree walks skip elements away from: a partial frame's,
  // or for a whole frame the client area (an element out of the window, or
  // scrolled far out of its view, cannot show in either). Only the walks get
  // the client area: the context keeps no dirty rectangle for a whole frame,
  // which replaces every pixel, so that an element asking whether its
  // rectangle was drawn hears yes even where it reaches out of the window (a
  // text area would otherwise take the frame for a partial one and ask for
  // another). What a whole frame leaves out still gets the work every shown
  // element is owed (a picture starts loading), as when it painted them all.
  const Rect client_area{0, 0, cw, ch};
  const Rect* cull = partial ? &dirty_rect : (rs.cull_whole_frames ? &client_area : nullptr);
  Element::propagate_visibility(*window.root, true);
  // This frame's walk sees every picture that has arrived so far: the next
  // one to arrive wakes the window again.
  if (!partial && window.lifetime) window.lifetime->images_wake_posted.store(false);
  Element::prepare_tree(*window.root, ctx, cull, !partial);

  ID2D1DeviceContext* dc = rs.device_context;
  // Chosen anew for each frame: make_swap_chain_bitmap and the drawn copy both leave the back
  // buffer selected.
  dc->SetTarget(window_frame_bitmap(window));
  dc->BeginDraw();
  // A paint that throws leaves through here: the drawing is ended (popping
  // the partial frame's clip) so that the device context is not left inside a
  // draw for every later frame, and the next frame draws the whole window.
  bool clip_pushed = false;
  ScopeExit end_abandoned_draw([&] {
    if (clip_pushed) dc->PopAxisAlignedClip();
    dc->EndDraw();
    rs.full_redraw_pending = true;
  });
  dc->SetTransform(D2D1::IdentityMatrix());
  // ClearType blends each colour channel against an opaque background, which a transparent
  // backdrop does not give, so greyscale smoothing is used there.
  dc->SetTextAntialiasMode(backdrop ? D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE : D2D1_TEXT_ANTIALIAS_MODE_DEFAULT);
  const D2D1_RECT_F dirty_f = D2D1::RectF(static_cast<float>(area.left), static_cast<float>(area.top),
                                          static_cast<float>(area.right), static_cast<float>(area.bottom));
  if (partial) {
    // The clip lies on whole pixels, and aliased edges keep it from blending new content with old
    // along the border.
    dc->PushAxisAlignedClip(dirty_f, D2D1_ANTIALIAS_MODE_ALIASED);
    clip_pushed = true;
  }

  // Clearing honours the clip, so a partial frame leaves exactly the pixels a
  // whole frame would, even for a translucent window colour.
  dc->Clear(to_color_f(backdrop ? 0u : theme.window_bg));

  window.root->paint_tree(ctx, theme, cull);
  // The loop runs over a copy of the list, so an overlay that changes window.overlays while
  // painting does not upset the iteration. The copy holds plain pointers and does not keep the
  // elements alive.
  const std::vector<Element*> overlays = window.overlays;
  for (Element* overlay : overlays) {
    if (overlay != nullptr) overlay->paint_overlay(ctx, theme);
  }
  // From here on the order is the stacking order: tooltip, notifications, busy layer, HUD, border.
  // A layer moved up here must still match the answers of rect_under_overlay.
  if (window.tooltip_target != nullptr && !window.tooltip_target->tooltip.empty()) paint_tooltip(window, ctx, theme);
  if (notifications_shown(window) && notification_layer().paint != nullptr) notification_layer().paint(window, ctx, theme);
  if (window.busy) paint_busy_layer(window, ctx, theme);
  if (window.perf_hud) {
    // Taken before the HUD is painted so that it shows this frame's own time. Relayout and the
    // making of the target lie before the start, EndDraw and present after the end, so none of
    // them is counted.
    window.last_paint_ms = now_ms() - start;
    paint_perf_hud(window, ctx, theme);
  }
  // The frame draws the border itself only where it has not been applied otherwise, the colour is
  // not fully transparent and the window is not maximised.
  if (!window.border_color_applied && (theme.window_border >> 24) != 0 && !IsZoomed(window.handle)) {
    ctx.stroke_rounded_rect(Rect{0, 0, cw, ch}, theme.window_border, 1.0f, 0.0f);
  }
  // The guard must be dismissed before the normal ending, or the clip would be popped and the draw
  // ended a second time.
  end_abandoned_draw.dismiss();
  if (partial) dc->PopAxisAlignedClip();
  // Direct2D collects errors from the drawing calls and reports them here, so this result stands
  // for the whole frame.
  HRESULT hr = dc->EndDraw();

  if (SUCCEEDED(hr)) hr = copy_frame_to_back_buffer(rs);
  // The copy before this covers the whole bitmap even for a partial frame; the rectangle only
  // tells the presenter which pixels differ from the last frame.
  if (SUCCEEDED(hr)) hr = rs.presenter->present(partial ? &area : nullptr);
  if (FAILED(hr)) handle_render_failure(window, hr, rs.device_generation);
}

// Shows the stored frame again without painting. False means the caller gets nothing shown: the
// objects are outdated, a whole redraw or a layout is due, or presenting failed and a retry has
// been booked.
bool present_last_frame(Window& window) {
  WindowRenderState& rs = window.render;
  if (rs.device_context == nullptr || !rs.presenter || rs.device_generation != device_generation() ||
      rs.full_redraw_pending || window.layout_pending) {
    return false;
  }
  HRESULT hr = copy_frame_to_back_buffer(rs);
  if (SUCCEEDED(hr)) hr = rs.presenter->present(nullptr);
  if (FAILED(hr)) handle_render_failure(window, hr, rs.device_generation);
  return SUCCEEDED(hr);
}

// ---- questions about what the frame draws -----------------------------------------------

bool rect_under_overlay(Window& window, const Rect& rect, RenderContext& ctx, const Theme& theme) {
  if (rect.w <= 0 || rect.h <= 0) return false;
  for (Element* overlay : window.overlays) {
    if (overlay != nullptr && overlaps(rect, overlay->overlay_rect())) return true;
  }
  if (window.tooltip_target != nullptr && !window.tooltip_target->tooltip.empty() &&
      overlaps(rect, tooltip_rect(window, ctx, theme))) {
    return true;
  }
  if (notifications_shown(window) && notification_layer().bounds != nullptr) {
    Rect stack;
    if (notification_layer().bounds(window, &stack) && overlaps(rect, stack)) return true;
  }
  if (window.busy && overlaps(rect, busy_area(window, ctx.scale()))) return true;
  if (window.perf_hud && overlaps(rect, perf_hud_rect(window, ctx, theme))) return true;
  return false;
}

std::wstring perf_hud_text(const Window& window) {
  const double duration = window.last_paint_ms;
  // Times of 0.02 ms or less, including the zero before a first measurement, show 999 instead of
  // dividing by almost nothing. A paint of 8 ms gives 125 fps.
  const double fps = duration > 0.02 ? 1000.0 / duration : 999.0;
  wchar_t buffer[96];
  std::swprintf(buffer, 96, L"%.2f ms  \u00B7  %.0f fps", duration, fps);
  return buffer;
}

Rect perf_hud_rect(Window& window, RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const float text_width = ctx.measure_text(kPerfHudFontSize, perf_hud_text(window), theme.font_family, false);
  // The 4 scaled units are slack, so that rounding down the measured width does not cut the text;
  // the 10 on either side match the inset in paint_perf_hud.
  const int inner = static_cast<int>(text_width) + static_cast<int>(4.0f * s);
  const int width = inner + 2 * static_cast<int>(10.0f * s);
  const int height = 2 * static_cast<int>(5.0f * s) + static_cast<int>(12.0f * s);
  const RECT client = window.client_rect();
  const int right = client_width(client) - static_cast<int>(12.0f * s);
  const int top = title_band(window, s) + static_cast<int>(12.0f * s);
  // At scale 1, with a text width of 100.4, a client width of 800 and a 32 pixel title band, the
  // inner width is 104, the width 124 and the height 22, which puts the box at x 664, y 44.
  return Rect{right - width, top, width, height};
}

// Grows *out to the box around all shown web views; the caller sets *found to false first. A
// hidden element ends the walk for its whole subtree.
void collect_webview_rect(Element& element, Rect* out, bool* found) {
  if (!element.visible || element.hidden_by_container) return;
  if (element.type_name() == L"WebView" && element.bounds.w > 0 && element.bounds.h > 0) {
    if (!*found) {
      *out = element.bounds;
      *found = true;
    } else {
      const int64_t left = std::min(out->x, element.bounds.x);
      const int64_t top = std::min(out->y, element.bounds.y);
      // Right and bottom are summed in 64 bits so that they cannot overflow. For {10, 10, 100, 50}
      // and {200, 40, 100, 100} the edges are 10, 10, 300 and 140, which gives {10, 10, 290, 130}.
      const int64_t right = std::max(int64_t{out->x} + out->w, int64_t{element.bounds.x} + element.bounds.w);
      const int64_t bottom = std::max(int64_t{out->y} + out->h, int64_t{element.bounds.y} + element.bounds.h);
      *out = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                  static_cast<int32_t>(bottom - top)};
    }
  }
  for (auto& child : element.children) collect_webview_rect(*child, out, found);
}

}  // namespace mui
