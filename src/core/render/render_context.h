#pragma once
// The short-lived drawing and measuring context through which every element
// paints and measures: one per layout pass, per frame and per text
// measurement request. It borrows the window's Direct2D device context (none
// for a context that only measures), the process's text factory and the
// window's brush and text-format cache, and scales every radius, stroke
// width, blur and font size by the window's DPI scale in one place. Rectangles
// and points are physical pixels.
#include <d2d1_1.h>
#include <dwrite.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/element/rect.h"
#include "src/core/element/text_layout_cache.h"
#include "src/core/element/text_measurer.h"
#include "src/core/render/kept_shape.h"
#include "src/core/render/render_cache.h"

namespace mui {

// Alignment codes of the text operations.
inline constexpr int kAlignLeading = 0;  // horizontal; anything unknown is leading too
inline constexpr int kAlignCentre = 1;   // horizontal and vertical
inline constexpr int kAlignTrailing = 2;  // horizontal
inline constexpr int kAlignTop = 0;       // vertical; anything but 1 is top

class RenderContext final : public ITextMeasurer {
 public:
  // `target` may be null: the context then measures but draws nothing.
  RenderContext(float scale, ID2D1RenderTarget* target, IDWriteFactory* text_factory, RenderCache* cache);
  ~RenderContext() override;
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  float scale() const { return scale_; }
  // How much the current transform shrinks or grows a length (1 for none).
  float transform_scale() const { return transform_scale_; }

  // The part of the frame being drawn (physical pixels); everything outside
  // it is kept from the previous frame. Whole frames have none, and then
  // every rectangle needs drawing.
  void set_dirty_rect(const Rect& rect) {
    dirty_ = rect;
    has_dirty_ = true;
  }
  bool needs_drawing(const Rect& rect) const;
  // The part of `rect` (in the current transform's units) that the clips in
  // force, a partial frame's rectangle and the target's edges let show,
  // widened to whole units: what a long list needs to draw of itself. False
  // when none of it shows; without a target nothing is cut.
  bool shown_part(const Rect& rect, Rect& part) const;
  ID2D1RenderTarget* render_target() const { return target_; }
  ID2D1DeviceContext* device_context() const { return device_context_; }
  IDWriteFactory* text_factory() const { return text_factory_; }

  // ---- resources (one reference for the caller, null on failure) -----------
  ID2D1SolidColorBrush* brush(uint32_t argb);
  IDWriteTextFormat* text_format(float font_size, const std::wstring& family, bool bold, bool wrap);

  // ---- shapes (radii and widths logical, scaled here) ----------------------
  // Under a transform that shrinks (a zoomed-out view), a stroke that would
  // come out thinner than one device pixel is widened to exactly one, so that
  // hairlines stay whole lines instead of breaking into dots or vanishing.
  // Without such a transform every width is drawn as given.
  void fill_rounded_rect(const Rect& rect, uint32_t argb, float radius);
  // The outline stays inside the rectangle (inset by half the stroke).
  void stroke_rounded_rect(const Rect& rect, uint32_t argb, float width, float radius);
  void draw_line(float x1, float y1, float x2, float y2, uint32_t argb, float width);
  void fill_circle(float cx, float cy, float radius, uint32_t argb);
  // `points` holds `count` (x, y) pairs; fewer than 3 points draw nothing.
  void fill_polygon(const float* points, int count, uint32_t argb);
  // An open line through `count` (x, y) pairs with round joins, drawn as one
  // geometry (far cheaper than a line per segment); fewer than 2 draw nothing.
  void stroke_polyline(const float* points, int count, uint32_t argb, float width);
  // Whether the kept shape holds an outline this context can fill (one made
  // by the same factory).
  bool holds_shape(const KeptShape& shape) const;
  // Replaces the kept shape with the closed outline through `count` (x, y)
  // pairs; it is left empty for fewer than 3 points or when building fails.
  void keep_polygon(KeptShape& shape, const float* points, int count);
  // Fills the kept shape moved right by dx and down by dy physical pixels.
  void fill_shape(const KeptShape& shape, float dx, float dy, uint32_t argb);
  // Degrees, 0 pointing right, growing clockwise.
  void fill_pie_slice(float cx, float cy, float radius, float start_angle, float sweep_angle, uint32_t argb);
  // The circle at the centre minus a second circle moved by the offset.
  void fill_crescent(float cx, float cy, float radius, float offset_x, float offset_y, float second_radius,
                     uint32_t argb);
  // Linear gradient across the rectangle: 0 degrees left to right, 90 top to bottom.
  void fill_gradient(const Rect& rect, uint32_t from, uint32_t to, float angle, float radius);
  // Soft drop shadow of concentric rounded rectangles.
  void draw_shadow(const Rect& rect, uint32_t argb, float blur, float offset_x, float offset_y, float radius);
  // Blurred copy of what is already drawn under the rectangle, then the tint.
  void fill_frosted(const Rect& rect, ID2D1Bitmap* source, uint32_t tint, float radius, float blur);

  // ---- clips, layers and transforms ------------------------------------------
  // Clips nest: what is drawn until the pop shows only inside the rectangle
  // and every clip pushed before it (a rectangle wholly outside them lets
  // nothing through).
  void push_clip(const Rect& rect);
  void pop_clip();
  // Rounded mask; the radius is physical here (callers pass it scaled).
  void push_rounded_clip(const Rect& rect, float radius);
  // A layer drawing its content at `opacity` (the subtree blends as one).
  void push_opacity_layer(const Rect& rect, float opacity);
  void pop_layer();
  // Saves the current transform and sets `transform`; pop restores it.
  void push_transform(const D2D1_MATRIX_3X2_F& transform);
  void pop_transform();
  D2D1_MATRIX_3X2_F current_transform() const;

  // ---- the element being painted ------------------------------------------------------
  // The box of the element whose own face is being painted, null between
  // elements (see painted_box_scope). Text drawn meanwhile stays inside that
  // box, as a system label or button clips its caption: a font far larger
  // than the box shows the part of its glyphs over the box and nothing beside
  // it. An element that draws a text beyond its box on purpose (an error
  // line under a field) names that text's box with a painted_box_scope of
  // its own. What is drawn with no box (overlays, popups, tooltips, the
  // frame's own layers) is not clipped.
  const Rect* painted_box() const { return has_painted_box_ ? &painted_box_ : nullptr; }
  void set_painted_box(const Rect* box);

  // ---- text ------------------------------------------------------------------------
  void draw_text(std::wstring_view text, const Rect& rect, uint32_t argb, float font_size, const std::wstring& family,
                 int align_h, int align_v, bool bold, bool wrap);
  // The cached layout when every input (and the scale) is unchanged, else a new one.
  // A layout holds only the head of the text its box can show (see
  // shown_single_line and shown_wrapped), in a box of at most 16,000 pixels.
  IDWriteTextLayout* text_layout(TextLayoutCache& cache, const std::wstring& text, const Rect& rect, float font_size,
                                 const std::wstring& family, int align_h, int align_v, bool bold, bool wrap);
  // The head of `text` that a one-line, ellipsis-trimmed box `box_width`
  // physical pixels wide can show at `font_size`: whole grapheme clusters, as
  // many as could fit at the narrowest advance a glyph has, and a margin more
  // so that a cut text still overflows and ends in the ellipsis. A cell or
  // label may hold a hundred thousand characters; the text engine never needs
  // (nor safely takes) more than this.
  std::wstring_view shown_single_line(std::wstring_view text, float box_width, float font_size) const;
  // The head of `text` that a wrapped box `box_width` by `box_height`
  // physical pixels can show at `font_size`: as many lines as fit at the
  // smallest line height, each as full as the narrowest advance allows, and
  // a margin more; never more than the text engine safely lays out. A cut
  // text is drawn from the box's top, so that its start shows.
  std::wstring_view shown_wrapped(std::wstring_view text, float box_width, float box_height, float font_size) const;
  // The box a text shown in `rect` is laid out in: at most 16,000 physical
  // pixels wide, as no screen is wider and a line wider than that box is
  // not drawn by every text engine.
  static Rect text_box(const Rect& rect);
  void draw_text_layout(IDWriteTextLayout* layout, float x, float y, uint32_t argb);
  // A new layout of `text` in `format` as every text the library draws gets
  // it: symbols the face lacks drawn from the carried icon font, and tabs on
  // their stops (set the format's wrapping first). A text longer than the
  // text engine safely lays out is cut to its head. Null when it cannot be
  // made; the caller releases it.
  IDWriteTextLayout* make_layout(std::wstring_view text, IDWriteTextFormat* format, float width, float height);
  // One-line width including trailing white space.
  float measure_text(float font_size, const std::wstring& text, const std::wstring& family, bool bold);
  // Height of the text wrapped at `max_width`, in the weight it is drawn with.
  float measure_wrapped_text(float font_size, float max_width, const std::wstring& text, const std::wstring& family,
                             bool bold = false);

  // ITextMeasurer: results in physical pixels.
  void measure_text(const std::wstring& text, float font_size, const std::wstring& family, float max_width,
                    float* width, float* height) override;

 private:
  ID2D1Geometry* rounded_geometry(const Rect& rect, float radius_physical);
  // A logical stroke width in the units of the current transform: scaled by
  // the DPI scale, and at least one device pixel while the transform shrinks.
  float stroke_width(float width) const;
  // How much the current transform shrinks or grows a length (1 for none).
  void update_transform_scale(const D2D1_MATRIX_3X2_F& transform);
  // Fills the path (if any) and releases it.
  void fill_path(ID2D1PathGeometry* path, uint32_t argb);
  // Width of `text` on one line in `format`, and its height laid out
  // `width` wide; a long text is measured in pieces.
  float one_line_width(std::wstring_view text, IDWriteTextFormat* format);
  float text_height(std::wstring_view text, IDWriteTextFormat* format, float width);

  ID2D1RenderTarget* target_ = nullptr;
  IDWriteFactory* text_factory_ = nullptr;
  float scale_ = 1.0f;
  RenderCache* cache_ = nullptr;
  ID2D1DeviceContext* device_context_ = nullptr;
  ID2D1Factory* geometry_factory_ = nullptr;
  std::vector<D2D1_MATRIX_3X2_F> transforms_;
  float transform_scale_ = 1.0f;
  // One entry per pushed layer: whether the drawing library really pushed it,
  // so that pop_layer stays balanced when a push drew nothing.
  std::vector<bool> layers_;
  // What keeps a text inside the painted box: nothing without one; else a
  // clip to it, pushed, or no clip and no drawing where the box lies outside
  // a partial frame's rectangle (nothing of the text can show there).
  enum class TextClip { kNone, kPushed, kHidden };
  TextClip push_text_clip();
  // The clip in force in device pixels: the last pushed clip within all
  // before it and the partial frame's rectangle; false when nothing clips.
  bool clip_in_force(D2D1_RECT_F& clip) const;
  // The part of `rect` (in the current transform's units) inside the clip
  // in force, in device pixels; empty when none of it shows.
  D2D1_RECT_F clipped_device_box(const Rect& rect) const;
  // Draws the layout with its top-left corner at (x, y) under the clips in force.
  void draw_layout(IDWriteTextLayout* layout, float x, float y, uint32_t argb);

  Rect dirty_;
  bool has_dirty_ = false;
  // One entry per pushed clip: the clip then in force, in device pixels.
  std::vector<D2D1_RECT_F> clips_;
  Rect painted_box_;
  bool has_painted_box_ = false;
};

// Sets the box of the element being painted for its scope and restores the
// one before it at its end (also when painting throws).
class painted_box_scope {
 public:
  painted_box_scope(RenderContext& ctx, const Rect* box) : ctx_(ctx) {
    if (const Rect* before = ctx.painted_box()) {
      before_ = *before;
      had_before_ = true;
    }
    ctx.set_painted_box(box);
  }
  // Narrows the painted box to the part of it that `part` covers (a cell, a
  // tab's title), so that each part's text stays in that part.
  struct narrowed {};
  painted_box_scope(RenderContext& ctx, const Rect& part, narrowed) : ctx_(ctx) {
    Rect box = part;
    if (const Rect* before = ctx.painted_box()) {
      before_ = *before;
      had_before_ = true;
      if (!intersect(part, *before, box)) box = Rect{part.x, part.y, 0, 0};
    }
    ctx.set_painted_box(&box);
  }
  ~painted_box_scope() { ctx_.set_painted_box(had_before_ ? &before_ : nullptr); }
  painted_box_scope(const painted_box_scope&) = delete;
  painted_box_scope& operator=(const painted_box_scope&) = delete;

 private:
  RenderContext& ctx_;
  Rect before_;
  bool had_before_ = false;
};

// Pops the clip pushed before it at the end of its scope.
class pop_clip_scope {
 public:
  explicit pop_clip_scope(RenderContext& ctx) : ctx_(ctx) {}
  ~pop_clip_scope() { ctx_.pop_clip(); }
  pop_clip_scope(const pop_clip_scope&) = delete;
  pop_clip_scope& operator=(const pop_clip_scope&) = delete;

 private:
  RenderContext& ctx_;
};

// Pops the layer pushed before it at the end of its scope.
class pop_layer_scope {
 public:
  explicit pop_layer_scope(RenderContext& ctx) : ctx_(ctx) {}
  ~pop_layer_scope() { ctx_.pop_layer(); }
  pop_layer_scope(const pop_layer_scope&) = delete;
  pop_layer_scope& operator=(const pop_layer_scope&) = delete;

 private:
  RenderContext& ctx_;
};

// ARGB as a Direct2D colour (each channel / 255).
D2D1_COLOR_F to_color_f(uint32_t argb);

}  // namespace mui
