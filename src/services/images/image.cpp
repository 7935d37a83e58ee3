/*
 * Loads pictures in small steps driven by the frames and draws them, or a placeholder or initials
 * in their place. For a bitmap, a step looks up the network bytes if the source is an address,
 * then the decoded pixels, then makes the bitmap; it returns at whatever is still pending, and a
 * later frame resumes from the caches. SVG sources take their own path through a document and use
 * no bitmap budget. All images share one byte counter and two lists, of bitmap holders and of
 * images waiting for bytes, so every path that makes or drops a bitmap must keep the three in
 * step.
 */
#include "src/services/images/image.h"

#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "src/core/log/log.h"
#include "src/core/render/graphics_devices.h"
#include "src/core/render/render_context.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/text/grapheme.h"
#include "src/core/theme/theme.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/services/formats/image_rules.h"
#include "src/services/formats/svg_scan.h"
#include "src/services/images/image_decoder.h"
#include "src/services/net/net_image_loader.h"

namespace mui {

namespace {

// Bytes reserved by all bitmaps together; changed only through the reserve and release functions
// below, which keep it between 0 and kBitmapBudgetBytes.
std::atomic<uint32_t> g_bitmap_budget{0};

// The images holding a bitmap, oldest bitmap first. Bitmaps are made and
// released on the UI thread only.
std::vector<Image*>& bitmap_holders() {
  static std::vector<Image*> holders;
  return holders;
}

// The images whose bitmap waits for budget bytes to be freed (UI thread only).
std::vector<Image*>& budget_waiters() {
  static std::vector<Image*> waiters;
  return waiters;
}

bool budget_has_room(uint32_t bytes) {
  // The first test keeps the subtraction from wrapping. The answer reserves nothing, so the bytes
  // still have to be claimed with reserve_bitmap_budget.
  return bytes <= kBitmapBudgetBytes && bitmap_budget_in_use() <= kBitmapBudgetBytes - bytes;
}

// Bytes of the budget were freed for good: the windows of the pictures
// waiting for bytes that are now free are woken, so that a whole frame loads
// them whether they show or not.
void wake_pictures_waiting_for_budget() {
  // Each waiter is measured against the same free bytes, so two may be woken when only one fits;
  // the one that comes too late finds no room and stays waiting.
  for (const Image* waiting : budget_waiters()) {
    if (waiting->window != nullptr && budget_has_room(waiting->waiting_bytes)) {
      wake_image_window(waiting->window->handle, waiting->window->weak_lifetime());
    }
  }
}

constexpr float kPlaceholderRadius = 6.0f;
constexpr float kNetworkFadeStep = 0.06f;
constexpr int kLogError = 1;

// The text of a built-in string for the element's window, or the process
// default texts without one.
std::wstring builtin_text(const Element& e, BuiltinString id) {
  static const LocaleRecord kDefaultLocale;
  return get_builtin_string(e.window != nullptr ? e.window->locale : kDefaultLocale, id);
}

// What a bitmap is made on: the device context when there is one, else the
// render target.
const void* drawing_device(RenderContext& ctx) {
  if (ctx.device_context() != nullptr) return ctx.device_context();
  return ctx.render_target();
}

std::vector<uint8_t> read_svg_file(const std::wstring& path, bool* opened) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  *opened = file != INVALID_HANDLE_VALUE;
  if (!*opened) return bytes;
  LARGE_INTEGER size{};
  // An empty or oversized file leaves the vector empty although *opened is true; the markup scan
  // then refuses the empty input, so the picture fails all the same.
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 1 && size.QuadPart <= static_cast<LONGLONG>(kMaxSvgBytes)) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    bytes.resize(read);
  }
  CloseHandle(file);
  return bytes;
}

std::vector<uint8_t> utf8_of(const std::wstring& text) {
  std::vector<uint8_t> bytes;
  // The first call only measures. The length is passed explicitly, so the result carries no
  // terminating zero.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
  if (needed <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(needed));
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<char*>(bytes.data()),
                      needed, nullptr, nullptr);
  return bytes;
}

// One line for each picture that fails this way (the failure is remembered
// until the source changes, so later paints add nothing).
void note_svg_unavailable() {
  log_printf(kLogError, L"SVG images cannot be drawn: the graphics system offers no SVG documents");
}

}  // namespace

bool reserve_bitmap_budget(uint32_t n) {
  if (n > kBitmapBudgetBytes) return false;
  uint32_t current = g_bitmap_budget.load();
  // A failed exchange reloads current, so the limit is tested again against the newest value and
  // two callers cannot both take the last bytes. With 134,217,728 bytes in all, two requests of
  // 67,108,864 fit and a third is refused.
  while (current <= kBitmapBudgetBytes - n) {
    if (g_bitmap_budget.compare_exchange_weak(current, current + n)) return true;
  }
  return false;
}

void release_bitmap_budget(uint32_t n) {
  if (n == 0) return;
  uint32_t current = g_bitmap_budget.load();
  // Releasing more than is in use stops at zero instead of wrapping to a huge count that would
  // refuse every later reservation.
  while (!g_bitmap_budget.compare_exchange_weak(current, current < n ? 0 : current - n)) {
  }
}

uint32_t bitmap_budget_in_use() { return g_bitmap_budget.load(); }

// ---- Image ------------------------------------------------------------------------------

Image::Image(const wchar_t* text) : source(text != nullptr ? text : L"") { accepts_children = false; }

Image::~Image() {
  // The image leaves the waiting list first, so the wake-up below cannot reach an object that is
  // being destroyed.
  stop_waiting();
  // Read before release_bitmap sets the field to zero; without bytes held there is nothing new for
  // the waiting pictures.
  const bool held = reserved_bytes != 0;
  release_bitmap();
  release_svg();
  if (held) wake_pictures_waiting_for_budget();
}

std::wstring_view Image::type_name() const { return L"Image"; }

int Image::source_kind() const {
  // Markup wins over a source text that is also set. A text that is no web address, including one
  // longer than kMaxUrlLength, counts as a file path.
  if (!markup.empty()) return kSourceMarkup;
  if (source.empty()) return kSourceNone;
  return is_http_url(source) ? kSourceAddress : kSourceFile;
}

bool Image::is_svg_source() const { return !markup.empty() || is_svg_path(source); }

int Image::load_state() const {
  if (source_kind() == kSourceNone) return kLoadNone;
  // The state is worked out from the fields at each call. Whatever is neither loaded nor failed
  // reports loading, even before the first request has been made.
  if (is_svg_source()) return svg_document ? kLoadLoaded : (svg_failed ? kLoadFailed : kLoadLoading);
  return bitmap != nullptr ? kLoadLoaded : (bitmap_failed ? kLoadFailed : kLoadLoading);
}

void Image::clear_source() {
  const bool held = reserved_bytes != 0;
  release_bitmap();
  if (held) wake_pictures_waiting_for_budget();
  failed_key.clear();
  stop_waiting();
  bitmap_failed = false;
  pixel_width = 0;
  pixel_height = 0;
  fading_in = false;
  opacity = 1.0f;
  release_svg();
  svg_failed = false;
}

// Drops the bitmap and everything that describes it, and does nothing harmful when there is none.
// It does not wake waiting pictures: callers do that when the bytes are really free, since
// ensure_bitmap is about to make a new bitmap and budget_from_left_out wants the bytes for itself.
void Image::release_bitmap() {
  if (bitmap != nullptr) {
    bitmap->Release();
    std::vector<Image*>& holders = bitmap_holders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
  }
  bitmap = nullptr;
  release_bitmap_budget(reserved_bytes);
  reserved_bytes = 0;
  bitmap_device = nullptr;
  bitmap_generation = 0;
  loaded_key.clear();
}

void Image::release_svg() {
  // The document goes before the reference to the device that made it.
  svg_document.reset();
  if (svg_device != nullptr) svg_device->Release();
  svg_device = nullptr;
}

float Image::drawing_radius() const {
  // Half the shorter side, so a circle in an 80 by 60 box gets a radius of 30.
  return circle ? std::min(bounds.w, bounds.h) / 2.0f : radius;
}

// With no older bitmap to show, the stored key stops ensure_bitmap from repeating the same attempt
// at each paint. Another source, box size or fit gives another key and is tried afresh.
void Image::record_failure(const std::wstring& key) {
  bitmap_failed = bitmap == nullptr;  // an older bitmap stays on screen
  failed_key = key;
  stop_waiting();
}

void Image::start_fade_in() {
  fade_tween = Tween{};
  fade_tween.easing = static_cast<int32_t>(Easing::Linear);
  opacity = 0.0f;
  fading_in = true;
  fade_rate = kNetworkFadeStep;
  if (window != nullptr) add_animating_element(*window, this);
}

bool Image::budget_from_left_out(uint32_t bytes) {
  std::vector<Image*>& holders = bitmap_holders();
  // Capped so that the subtraction below cannot wrap; the sum is kept in 64 bits because the bytes
  // of many bitmaps are added to it.
  const uint32_t in_use = std::min(bitmap_budget_in_use(), kBitmapBudgetBytes);
  uint64_t room = kBitmapBudgetBytes - in_use;
  for (const Image* other : holders) {
    if (other != this && other->left_out) room += other->reserved_bytes;
  }
  if (room < bytes) return false;  // giving all of them up would not do
  // The list is in order of age, so the oldest left-out bitmaps go first, and only as many as
  // needed. To place 20 MiB in a full budget with left-out bitmaps of 8 and 16 MiB, the first
  // release is not enough and the second is. The index stays put after a release because the next
  // holder has moved into that position.
  for (std::size_t i = 0; i < holders.size();) {
    Image* other = holders[i];
    if (other == this || !other->left_out) {
      ++i;
      continue;
    }
    // It loads again when it shows or bytes are freed; until then it waits
    // rather than decoding again for a budget it cannot have.
    other->wait_for_budget(other->loaded_key, other->reserved_bytes);
    other->release_bitmap();  // leaves the list
    if (reserve_bitmap_budget(bytes)) return true;
  }
  return reserve_bitmap_budget(bytes);
}

void Image::wait_for_budget(const std::wstring& key, uint32_t bytes) {
  std::vector<Image*>& waiters = budget_waiters();
  // A non-empty waiting_key means the image is already in the list, so it is added once however
  // often its key changes. stop_waiting relies on the same rule.
  if (waiting_key.empty()) waiters.push_back(this);
  waiting_key = key;
  waiting_bytes = bytes;
}

void Image::stop_waiting() {
  if (waiting_key.empty()) return;
  std::vector<Image*>& waiters = budget_waiters();
  waiters.erase(std::remove(waiters.begin(), waiters.end(), this), waiters.end());
  waiting_key.clear();
  waiting_bytes = 0;
}

// Moves the picture as far towards a bitmap as it can go now. The tests run from cheap to costly:
// current bitmap, known failure, known lack of budget, then the network cache and the decoder.
// Calling it again while something is pending is expected; the purpose only decides what a lack of
// budget leads to.
void Image::ensure_bitmap(RenderContext& ctx, LoadFor purpose) {
  left_out = purpose == LoadFor::kLeftOut;
  const void* device = drawing_device(ctx);
  // Without a device or a laid-out box there is no size to decode for, so the picture keeps its
  // state until a later frame.
  if (device == nullptr || bounds.w <= 0 || bounds.h <= 0) return;
  if (source.empty()) {
    bitmap_failed = false;
    failed_key.clear();
    return;
  }
  // A bitmap can be drawn only with the device resources it belongs to. The generation is compared
  // as well because a new device may be given the address of an old one.
  if (bitmap != nullptr && (bitmap_device != device || bitmap_generation != device_generation())) release_bitmap();

  const bool address = is_http_url(source);
  std::wstring key;
  try {
    // Box and fit are part of the key, so a resize from 200 by 100 to 300 by 100 asks for a new
    // decode. The old bitmap is kept and drawn until the new one replaces it.
    key = decoder_cache_key(address ? net_image_key(source, network_flags) : source, bounds.w, bounds.h, fit);
  } catch (const std::bad_alloc&) {
    // An empty key stands for running out of memory. The code below then stores no failed key, so
    // a later step tries again.
    key.clear();
  }
  if (key.empty()) {
    bitmap_failed = bitmap == nullptr;
    failed_key.clear();
    return;
  }
  if (bitmap != nullptr && loaded_key == key) return;
  if (bitmap_failed && failed_key == key) return;
  // Saves a left-out picture from decoding again for bytes that are not there. A paint goes on
  // regardless, since it may take bytes from left-out bitmaps.
  if (purpose == LoadFor::kLeftOut && waiting_key == key && !budget_has_room(waiting_bytes)) return;

  SharedBytes bytes;
  if (address) {
    const int state = net_cache_lookup(source, network_flags, &bytes);
    if (state == kNetFailed) {
      record_failure(key);
      return;
    }
    if (state != kNetReady || !bytes) {
      // The download is still under way, so an earlier failure no longer holds and the placeholder
      // shows the loading text.
      bitmap_failed = false;
      if (window != nullptr) request_network_image(source, window->handle, window->weak_lifetime(), network_flags);
      return;
    }
  }
  SharedPixels pixels;
  const int status = ImageDecoder::lookup(key, &pixels);
  if (status == kDecodeFailed) {
    record_failure(key);
    return;
  }
  if (status == kDecodeReady && pixels) {
    switch (make_bitmap(ctx, key, *pixels, purpose)) {
      case MadeBitmap::kMade:
        break;
      case MadeBitmap::kNoBudget:
        // A refusal ahead of the paint leaves no mark, because the paint that follows tries again
        // and may make room. Only that paint turns it into a failure, while a left-out picture
        // joins the waiting list.
        if (purpose == LoadFor::kPaint) record_failure(key);
        if (purpose == LoadFor::kLeftOut) wait_for_budget(key, static_cast<uint32_t>(pixels->pixels.size()));
        break;
      case MadeBitmap::kFailed:
        record_failure(key);
        break;
    }
    return;
  }
  // Without a window there is nothing to wake when decoding ends, so nothing is requested. For an
  // address, the request below carries the downloaded bytes and an empty path; for a file, the
  // path and no bytes.
  if (window == nullptr) return;
  // A busy decoder wakes the window when it has room; the picture stays loading.
  if (ImageDecoder::request(address ? std::wstring() : source, key, bytes, bounds.w, bounds.h, fit, window->handle,
                            window->weak_lifetime()) == kDecodeRefused) {
    record_failure(key);
  }
}

Image::MadeBitmap Image::make_bitmap(RenderContext& ctx, const std::wstring& key, const DecodedImagePixels& pixels,
                                     LoadFor purpose) {
  ID2D1RenderTarget* target = ctx.render_target();
  if (target == nullptr || pixels.width == 0 || pixels.height == 0 || pixels.stride == 0 || pixels.pixels.empty()) {
    return MadeBitmap::kFailed;
  }
  const uint32_t bytes = static_cast<uint32_t>(pixels.pixels.size());
  // A picture being painted may take the bytes of bitmaps whose elements the
  // last whole frame left out; only its refusal is final (and logged).
  if (!reserve_bitmap_budget(bytes) && !(purpose == LoadFor::kPaint && budget_from_left_out(bytes))) {
    if (purpose == LoadFor::kPaint) {
      log_printf(kLogError, L"Image bitmap budget exhausted: requested=%llu bytes",
                 static_cast<unsigned long long>(bytes));
    }
    return MadeBitmap::kNoBudget;
  }
  ID2D1Bitmap* made = nullptr;
  // At 96 DPI one bitmap pixel equals one Direct2D unit. The format states that the colour
  // channels are already multiplied by alpha.
  const D2D1_BITMAP_PROPERTIES properties = D2D1::BitmapProperties(
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
  if (FAILED(target->CreateBitmap(D2D1::SizeU(pixels.width, pixels.height), pixels.pixels.data(), pixels.stride,
                                  properties, &made)) ||
      made == nullptr) {
    // The reservation was made before the bitmap, so a failed creation has to give it back.
    release_bitmap_budget(bytes);
    return MadeBitmap::kFailed;
  }
  // The old bitmap and its bytes are held until the new one exists, so a failure leaves the old
  // picture on screen. For that moment the budget must have room for both.
  ID2D1Bitmap* old = bitmap;
  const uint32_t old_bytes = reserved_bytes;
  bitmap = made;
  bitmap_device = drawing_device(ctx);
  bitmap_generation = device_generation();
  reserved_bytes = bytes;
  loaded_key = key;
  failed_key.clear();
  stop_waiting();
  bitmap_failed = false;
  // The size of the source, not of the decoded pixels: drawing takes its proportions from here, so
  // rounding in a reduced decode does not distort them.
  pixel_width = pixels.source_width;
  pixel_height = pixels.source_height;
  // A replacement keeps its place in the holders list and does not fade in again. Others are woken
  // only when the new bitmap is smaller, as otherwise no bytes became free.
  if (old != nullptr) {
    old->Release();
    release_bitmap_budget(old_bytes);
    if (old_bytes > bytes) wake_pictures_waiting_for_budget();
    return MadeBitmap::kMade;
  }
  bitmap_holders().push_back(this);
  // Only the first bitmap from a web address fades in; files appear at once.
  if (is_http_url(source)) start_fade_in();
  return MadeBitmap::kMade;
}

void Image::paint(RenderContext& ctx, const Theme& theme) {
  if (is_svg_source()) {
    paint_svg(ctx, theme);
    // A failed SVG goes on to the bitmap path, which tries the source as an ordinary picture. With
    // markup alone the source is empty, so that path loads nothing and the placeholder is drawn.
    if (!svg_failed) return;
  }
  ensure_bitmap(ctx);
  paint_picture(ctx, theme);
}

void Image::prepare_paint(RenderContext& ctx) { load_ahead(ctx, LoadFor::kAheadOfPaint); }

void Image::prepare_unpainted(RenderContext& ctx) { load_ahead(ctx, LoadFor::kLeftOut); }

// Takes the same branches as paint but draws nothing, so the work started here is what the paint
// will look for.
void Image::load_ahead(RenderContext& ctx, LoadFor purpose) {
  if (is_svg_source()) {
    load_svg(ctx);
    if (!svg_failed) return;
  }
  ensure_bitmap(ctx, purpose);
}

void Image::paint_picture(RenderContext& ctx, const Theme& theme) {
  const float corner = drawing_radius();
  if (bitmap != nullptr) {
    const FloatRect box{static_cast<float>(bounds.x), static_cast<float>(bounds.y), static_cast<float>(bounds.w),
                        static_cast<float>(bounds.h)};
    const FloatRect d = fit_destination(box, pixel_width, pixel_height, fit);
    const D2D1_RECT_F destination = D2D1::RectF(d.x, d.y, d.x + d.w, d.y + d.h);
    const bool layered = corner > 0.0f;
    // A covering picture overflows its box. The axis-aligned clip holds it
    // in also under a rounded mask, where a graphics system draws layers
    // without their masks.
    const bool clipped = fit == kFitCover;
    if (clipped) ctx.push_clip(bounds);
    if (layered) ctx.push_rounded_clip(bounds, corner);
    // The device context offers cubic filtering; a plain render target has only nearest and
    // linear, so it gets linear.
    if (ID2D1DeviceContext* dc = ctx.device_context()) {
      dc->DrawBitmap(bitmap, &destination, 1.0f, D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC, nullptr, nullptr);
    } else if (ID2D1RenderTarget* target = ctx.render_target()) {
      target->DrawBitmap(bitmap, &destination, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    }
    // Undone in the reverse order of the pushes: the rounded layer was pushed last and leaves
    // first.
    if (layered) ctx.pop_layer();
    if (clipped) ctx.pop_clip();
    return;
  }
  if (corner > 0.0f) {
    // The radius is in physical pixels and is divided by the scale for this call: 12 pixels at a
    // scale of 1.5 become 8. kPlaceholderRadius is passed undivided.
    ctx.fill_rounded_rect(bounds, theme.elevated_bg, corner / ctx.scale());
  } else {
    ctx.fill_rounded_rect(bounds, theme.elevated_bg, kPlaceholderRadius);
    ctx.stroke_rounded_rect(bounds, theme.border, 1.0f, kPlaceholderRadius);
  }
  if (circle) return;
  const BuiltinString text = bitmap_failed       ? BuiltinString::ImageLoadFailed
                             : is_http_url(source) ? BuiltinString::Loading
                                                   : BuiltinString::Image;
  ctx.draw_text(builtin_text(*this, text), bounds, theme.text_secondary, theme.font_size, theme.font_family,
                kAlignCentre, kAlignCentre, false, false);
}

void Image::load_svg(RenderContext& ctx) {
  // A failure stays until clear_source resets it, so neither the file nor the markup is read again
  // at each frame.
  if (svg_failed) return;
  IUnknown* device = svg_backend().svg_device(ctx.device_context());
  if (device == nullptr) {
    note_svg_unavailable();
    svg_failed = true;
    return;
  }
  if (svg_document && svg_device == device) {
    // The backend hands out a reference with each call. The document already holds one through
    // svg_device, so the extra one is given back.
    device->Release();
    return;
  }
  release_svg();
  svg_device = device;  // keeps the reference the backend handed out

  std::vector<uint8_t> bytes;
  if (!markup.empty()) {
    bytes = utf8_of(markup);
  } else if (is_http_url(source)) {
    SharedBytes body;
    const int state = net_cache_lookup(source, network_flags, &body);
    // The size is tested before the copy below, so an oversized body is refused without being
    // duplicated.
    if (state == kNetFailed || (state == kNetReady && body && body->size() > kMaxSvgBytes)) {
      svg_failed = true;
      return;
    }
    if (state != kNetReady || !body) {
      // Returns without a failure, so the next frame looks in the cache again.
      if (window != nullptr) request_network_image(source, window->handle, window->weak_lifetime(), network_flags);
      return;
    }
    bytes.assign(body->begin(), body->end());
  } else {
    bool opened = false;
    bytes = read_svg_file(source, &opened);
    if (!opened) {
      svg_failed = true;
      return;
    }
  }
  if (!svg_markup_is_safe(bytes.data(), bytes.size())) {
    svg_failed = true;
    return;
  }
  // The stream keeps its own copy of the bytes, so the local vector may go when the function
  // returns. The scan has limited the size to 4 MiB, which fits the cast.
  IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (stream == nullptr) {
    svg_failed = true;
    return;
  }
  const float width = std::max(1.0f, static_cast<float>(bounds.w));
  const float height = std::max(1.0f, static_cast<float>(bounds.h));
  svg_document = svg_backend().create_document(svg_device, stream, width, height);
  stream->Release();
  if (!svg_document) svg_failed = true;
}

void Image::paint_svg(RenderContext& ctx, const Theme& theme) {
  load_svg(ctx);
  if (svg_failed) return;
  const float corner = drawing_radius();
  if (svg_document) {
    // The document outlives changes of the box, so its viewport is set at each paint; the lower
    // bound of 1 keeps it from being empty.
    svg_document->set_viewport_size(std::max(1.0f, static_cast<float>(bounds.w)),
                                    std::max(1.0f, static_cast<float>(bounds.h)));
    if (corner > 0.0f) ctx.push_rounded_clip(bounds, corner);
    const D2D1_MATRIX_3X2_F current = ctx.current_transform();
    const D2D1::Matrix3x2F saved(current._11, current._12, current._21, current._22, current._31, current._32);
    // The document draws from its own origin. With the translation on the left, points are first
    // moved to the box and then go through the transform already in force; the other order would
    // scale or rotate the offset differently.
    ctx.push_transform(D2D1::Matrix3x2F::Translation(static_cast<float>(bounds.x), static_cast<float>(bounds.y)) *
                       saved);
    svg_document->draw();
    ctx.pop_transform();
    if (corner > 0.0f) ctx.pop_layer();
    return;
  }
  ctx.fill_rounded_rect(bounds, theme.elevated_bg, corner > 0.0f ? corner / ctx.scale() : kPlaceholderRadius);
  ctx.draw_text(builtin_text(*this, BuiltinString::Loading), bounds, theme.text_secondary, theme.font_size,
                theme.font_family, kAlignCentre, kAlignCentre, false, false);
}

// ---- Avatar -----------------------------------------------------------------------------

Avatar::Avatar(const wchar_t* name, const wchar_t* text) : Image(text) {
  set_fallback(name != nullptr ? name : L"");
  circle = true;
  fit = kFitCover;
}

std::wstring_view Avatar::type_name() const { return L"Avatar"; }

void Avatar::set_fallback(std::wstring text) {
  fallback = std::move(text);
  // Reads the member because the parameter has been moved from. A grapheme cluster keeps a letter
  // and its combining accent together.
  initials = fallback.empty() ? std::wstring() : first_grapheme(fallback);
}

void Avatar::paint(RenderContext& ctx, const Theme& theme) {
  // Only source is looked at, so an avatar with markup but no source shows its initials.
  if (source.empty()) {
    paint_initials(ctx, theme);
    return;
  }
  if (is_svg_source()) {
    paint_svg(ctx, theme);
    if (!svg_failed) return;
  }
  ensure_bitmap(ctx);
  if (bitmap != nullptr) {
    paint_picture(ctx, theme);
    return;
  }
  // Where a plain image would show its failure text, an avatar falls back to the initials. While
  // loading it shows the circular placeholder, which carries no text.
  if (bitmap_failed) {
    paint_initials(ctx, theme);
    return;
  }
  paint_picture(ctx, theme);  // the circular placeholder while loading
  if (bitmap == nullptr && bitmap_failed) paint_initials(ctx, theme);
}

void Avatar::prepare_paint(RenderContext& ctx) {
  // The same test as in paint: without a source the initials are drawn, so there is nothing to
  // load.
  if (!source.empty()) Image::prepare_paint(ctx);
}

void Avatar::prepare_unpainted(RenderContext& ctx) {
  if (!source.empty()) Image::prepare_unpainted(ctx);
}

void Avatar::paint_initials(RenderContext& ctx, const Theme& theme) {
  const float cx = static_cast<float>(bounds.x + bounds.w / 2);
  const float cy = static_cast<float>(bounds.y + bounds.h / 2);
  const float r = std::min(bounds.w, bounds.h) / 2.0f;
  if (ID2D1RenderTarget* target = ctx.render_target()) {
    if (ID2D1SolidColorBrush* brush = ctx.brush(theme.accent)) {
      target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx, cy), r, r), brush);
      // The context hands out the brush with a reference, which is given back after the one use.
      brush->Release();
    }
  }
  // An empty name leaves just the disc.
  if (initials.empty()) return;
  // Made on first need, so avatars that show a picture never allocate it; later paints pass the
  // same cache again.
  if (!text_layout_cache) text_layout_cache = std::make_unique<TextLayoutCache>();
  IDWriteTextLayout* layout = ctx.text_layout(*text_layout_cache, initials, bounds, theme.font_size + 2.0f,
                                              theme.font_family, kAlignCentre, kAlignCentre, true, false);
  if (layout != nullptr) {
    ctx.draw_text_layout(layout, static_cast<float>(bounds.x), static_cast<float>(bounds.y), theme.text_inverted);
  }
}

}  // namespace mui
