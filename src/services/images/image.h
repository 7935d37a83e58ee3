#pragma once
// The image and avatar elements. An Image shows a local picture file, a
// picture at an http(s) address or SVG (inline markup, an ".svg" file or
// address) inside its laid-out box with a fit, a corner radius and a
// placeholder while nothing can be shown. Loading is driven by the frames:
// each frame that paints the element, and each whole frame that leaves it out
// because it cannot show (out of the window, or scrolled out of its view),
// asks the network loader and the decoder for what the current box needs and
// makes its own bitmap from the decoded pixels, within one process-wide
// budget of bitmap bytes; what can show asks first and has the first claim
// on the budget, and a picture left out for want of it loads once bytes are
// freed. A loader or decoder that is busy leaves the picture loading until
// it has room. A hidden element does not load. An Avatar is a circular
// Image that shows a person's initials on an accent disc whenever no picture
// can.
#include <d2d1_1.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "src/core/element/element.h"
#include "src/services/images/svg_document.h"

namespace mui {

// Kinds of an image's source.
enum ImageSourceKind : int { kSourceNone = 0, kSourceFile = 1, kSourceAddress = 2, kSourceMarkup = 3 };
// Load states.
enum ImageLoadState : int { kLoadNone = 0, kLoadLoading = 1, kLoadLoaded = 2, kLoadFailed = 3 };

// Bytes of pixel data that all Image bitmaps of the process may hold.
inline constexpr uint32_t kBitmapBudgetBytes = 134217728;
// Takes n bytes of the budget; false (nothing taken) when they do not fit.
bool reserve_bitmap_budget(uint32_t n);
void release_bitmap_budget(uint32_t n);
uint32_t bitmap_budget_in_use();

class Image : public Element {
 public:
  explicit Image(const wchar_t* source = nullptr);
  ~Image() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // The loading step ahead of the frame's paints, so that the pictures that
  // can show ask the loader and the decoder before those the frame leaves out.
  void prepare_paint(RenderContext& ctx) override;
  // The loading step for a whole frame that cannot show the element: a
  // script waiting for the load state or the natural size to lay out its page
  // must not wait for the user to scroll. Such a picture never fails for want
  // of bitmap budget: it waits, loading, until the budget has room for it or
  // it shows.
  void prepare_unpainted(RenderContext& ctx) override;

  int source_kind() const;
  int load_state() const;
  bool is_svg_source() const;
  // Forgets the picture (bitmap, failure, natural size, fade-in, SVG
  // document); source, markup, fit, radius and flags stay.
  void clear_source();

  // ---- fields ------------------------------------------------------------------
  std::wstring source;  // file path or http(s) address; empty = none
  ID2D1Bitmap* bitmap = nullptr;
  const void* bitmap_device = nullptr;  // the context it was made on (compared only)
  uint64_t bitmap_generation = 0;       // the device generation it was made in
  uint32_t reserved_bytes = 0;          // budget bytes held for the bitmap
  std::wstring loaded_key;              // decode key of the bitmap
  std::wstring failed_key;              // decode key of the last failed attempt
  bool bitmap_failed = false;
  uint32_t pixel_width = 0;  // natural size of the picture
  uint32_t pixel_height = 0;
  int32_t fit = 0;        // 0 contain, 1 cover, 2 stretch
  float radius = 0.0f;    // corner radius, physical pixels
  int32_t network_flags = 0;
  std::wstring markup;    // SVG markup; non-empty = the markup is the source
  std::unique_ptr<SvgDocument> svg_document;
  IUnknown* svg_device = nullptr;  // the drawing interface that made the document
  bool svg_failed = false;
  // The last whole frame of its window left the element out: its bitmap is
  // the first to give its budget bytes to a picture that shows.
  bool left_out = false;
  // The decode key whose bitmap waits for budget, and the bytes it needs:
  // it loads once the budget has them free (the window is woken then), or
  // when the element shows.
  std::wstring waiting_key;
  uint32_t waiting_bytes = 0;

 protected:
  // Why a loading step runs: a paint (a bitmap that does not fit the budget
  // fails), ahead of the paints of a frame (nothing fails for the budget;
  // the paint decides), or for a frame that leaves the element out (a bitmap
  // that does not fit waits until the element shows).
  enum class LoadFor { kPaint, kAheadOfPaint, kLeftOut };
  // The loading step for the current box.
  void ensure_bitmap(RenderContext& ctx, LoadFor purpose = LoadFor::kPaint);
  void load_ahead(RenderContext& ctx, LoadFor purpose);
  void paint_svg(RenderContext& ctx, const Theme& theme);
  // Draws the bitmap or the placeholder.
  void paint_picture(RenderContext& ctx, const Theme& theme);
  float drawing_radius() const;

 private:
  enum class MadeBitmap { kMade, kNoBudget, kFailed };
  void load_svg(RenderContext& ctx);
  MadeBitmap make_bitmap(RenderContext& ctx, const std::wstring& key, const struct DecodedImagePixels& pixels,
                         LoadFor purpose);
  // Takes the bytes from the bitmaps of elements the last whole frame left
  // out when giving them up makes room (they wait, loading, until they show);
  // false, giving up nothing, when it would not.
  bool budget_from_left_out(uint32_t bytes);
  void wait_for_budget(const std::wstring& key, uint32_t bytes);
  void stop_waiting();
  void record_failure(const std::wstring& key);
  void release_bitmap();
  void release_svg();
  void start_fade_in();
};

class Avatar : public Image {
 public:
  Avatar(const wchar_t* fallback, const wchar_t* source);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // Load what its paint would: nothing without a source path or address.
  void prepare_paint(RenderContext& ctx) override;
  void prepare_unpainted(RenderContext& ctx) override;
  // Replaces the name and recomputes the initials.
  void set_fallback(std::wstring text);

  std::wstring fallback;
  std::wstring initials;  // the name's first grapheme cluster

 private:
  void paint_initials(RenderContext& ctx, const Theme& theme);
};

}  // namespace mui
