#include "src/core/render/render_context.h"

#include <d2d1effects.h>
#include <dwrite_2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "src/core/base/scope_exit.h"
#include "src/core/render/font_families.h"
#include "src/core/render/icon_font_collection.h"
#include "src/core/render/tab_stops.h"
#include "src/core/text/grapheme.h"

namespace mui {
namespace {

// The blur effect's class id, spelled out so that no GUID library is needed.
constexpr GUID kGaussianBlurEffect = {0x1feb6d69, 0x2fe6, 0x4ac9, {0x8c, 0x58, 0x1d, 0x7f, 0x93, 0xe7, 0xa6, 0xa5}};

constexpr float kPi = 3.14159265358979323846f;

template <class T>
void release(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

D2D1_RECT_F rect_f(const Rect& r) {
  return D2D1::RectF(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(int64_t{r.x} + r.w),
                     static_cast<float>(int64_t{r.y} + r.h));
}

bool is_identity(const D2D1_MATRIX_3X2_F& m) {
  return m._11 == 1.0f && m._12 == 0.0f && m._21 == 0.0f && m._22 == 1.0f && m._31 == 0.0f && m._32 == 0.0f;
}

// The box around the rectangle once the transform has carried it into device
// pixels (the rectangle itself under a transform that only scales and moves).
D2D1_RECT_F device_box(const D2D1_RECT_F& r, const D2D1_MATRIX_3X2_F& m) {
  if (is_identity(m)) return r;
  const D2D1_POINT_2F corners[] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
  D2D1_RECT_F box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const D2D1_POINT_2F& p : corners) {
    const float x = p.x * m._11 + p.y * m._21 + m._31;
    const float y = p.x * m._12 + p.y * m._22 + m._32;
    box = D2D1::RectF(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y));
  }
  return box;
}

D2D1_RECT_F intersection(const D2D1_RECT_F& a, const D2D1_RECT_F& b) {
  return D2D1::RectF(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom));
}

bool covers_nothing(const D2D1_RECT_F& r) { return !(r.left < r.right && r.top < r.bottom); }

void release_text_layout(IDWriteTextLayout* layout) {
  if (layout != nullptr) layout->Release();
}

void apply_alignment(IDWriteTextFormat* format, int align_h, int align_v) {
  DWRITE_TEXT_ALIGNMENT horizontal = DWRITE_TEXT_ALIGNMENT_LEADING;
  if (align_h == kAlignCentre) horizontal = DWRITE_TEXT_ALIGNMENT_CENTER;
  if (align_h == kAlignTrailing) horizontal = DWRITE_TEXT_ALIGNMENT_TRAILING;
  format->SetTextAlignment(horizontal);
  format->SetParagraphAlignment(align_v == kAlignCentre ? DWRITE_PARAGRAPH_ALIGNMENT_CENTER
                                                        : DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
}

// Appends an arc of the circle (centre, radius) from angle `from` through
// `sweep` (radians, positive clockwise on screen) as cubic Bezier segments of at
// most a quarter turn each; the figure's current point must be the arc's start.
// Built from curves rather than the drawing library's arc segment, which some
// implementations (the emulator among them) draw as a straight chord.
void add_arc(ID2D1GeometrySink* sink, float cx, float cy, float radius, float from, float sweep) {
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2.0f) - 1e-4f)));
  const float step = sweep / static_cast<float>(segments);
  const float k = 4.0f / 3.0f * std::tan(step / 4.0f) * radius;
  float a = from;
  for (int i = 0; i < segments; ++i) {
    const float b = a + step;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    sink->AddBezier(D2D1::BezierSegment(D2D1::Point2F(cx + radius * ca - k * sa, cy + radius * sa + k * ca),
                                        D2D1::Point2F(cx + radius * cb + k * sb, cy + radius * sb - k * cb),
                                        D2D1::Point2F(cx + radius * cb, cy + radius * sb)));
    a = b;
  }
}

// A whole circle as one closed figure.
void add_circle_figure(ID2D1GeometrySink* sink, float cx, float cy, float radius) {
  sink->BeginFigure(D2D1::Point2F(cx + radius, cy), D2D1_FIGURE_BEGIN_FILLED);
  add_arc(sink, cx, cy, radius, 0.0f, 2.0f * kPi);
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
}

// The circle (c1, r1) minus the circle (c2, r2), outlined directly: used where
// the drawing library cannot combine geometries.
void add_crescent_figures(ID2D1GeometrySink* sink, D2D1_POINT_2F c1, float r1, D2D1_POINT_2F c2, float r2) {
  if (!(r1 > 0.0f)) return;
  const float dx = c2.x - c1.x;
  const float dy = c2.y - c1.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (!(r2 > 0.0f) || d >= r1 + r2) {
    add_circle_figure(sink, c1.x, c1.y, r1);  // nothing cut away
    return;
  }
  if (d + r1 <= r2) return;  // everything cut away
  if (d + r2 <= r1) {
    // A hole inside the circle: the even-odd fill leaves the inner figure empty.
    sink->SetFillMode(D2D1_FILL_MODE_ALTERNATE);
    add_circle_figure(sink, c1.x, c1.y, r1);
    add_circle_figure(sink, c2.x, c2.y, r2);
    return;
  }
  // The rim of the first circle away from the cut, then back along the cut.
  const float phi = std::atan2(dy, dx);
  const float alpha = std::acos(std::clamp((d * d + r1 * r1 - r2 * r2) / (2.0f * d * r1), -1.0f, 1.0f));
  const float beta = std::acos(std::clamp((d * d + r2 * r2 - r1 * r1) / (2.0f * d * r2), -1.0f, 1.0f));
  sink->BeginFigure(D2D1::Point2F(c1.x + r1 * std::cos(phi + alpha), c1.y + r1 * std::sin(phi + alpha)),
                    D2D1_FIGURE_BEGIN_FILLED);
  add_arc(sink, c1.x, c1.y, r1, phi + alpha, 2.0f * kPi - 2.0f * alpha);
  add_arc(sink, c2.x, c2.y, r2, phi + kPi + beta, -2.0f * beta);
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
}

// A path geometry that `build` fills in through its sink; null when the path
// could not be made or closed.
template <class Build>
ID2D1PathGeometry* build_path(ID2D1Factory* factory, Build&& build) {
  ID2D1PathGeometry* path = nullptr;
  if (factory == nullptr || FAILED(factory->CreatePathGeometry(&path))) return nullptr;
  ID2D1GeometrySink* sink = nullptr;
  HRESULT hr = path->Open(&sink);
  if (SUCCEEDED(hr)) {
    hr = build(sink);
    const HRESULT closed = sink->Close();
    sink->Release();
    if (SUCCEEDED(hr)) hr = closed;
  }
  if (FAILED(hr)) release(path);
  return path;
}

// Sizes handed to the text engine stay within these: a font of tens of
// thousands of pixels makes glyph bitmaps that take the engine minutes (or its
// memory) to rasterise, and a layout box far wider than any screen only grows
// the engine's work.
constexpr float kMaxFontPixels = 2048.0f;
constexpr float kMaxLayoutExtent = 1000000.0f;  // an editor's one-line box is this wide
// No glyph a one-line box shows advances less than this share of the font's
// size (or one pixel); cutting the text at box width / advance keeps all that
// can show.
constexpr float kMinAdvanceEms = 0.1f;
constexpr int kShownClusterMargin = 8;
// A cluster of more units than this (marks piled on one letter) is cut.
constexpr int kUnitsPerShownCluster = 16;
constexpr int kMaxShownClusters = 8192;
// No line of a wrapped box is shorter than this share of the font's size:
// with the narrowest advance it bounds how much of a text the box can show.
constexpr float kMinLineEms = 0.5f;
// The text engine fails on long layouts (the emulator's faults inside it past
// 65,535 units), so no layout gets more than this: a wrapped box that could
// show more (a screenful of the narrowest glyphs) shows this much.
constexpr int kMaxLayoutUnits = 32768;
// Texts longer than these are measured in pieces of at most this many units,
// one layout each: a one-line width piece by piece, a height line by line.
// Shorter texts (every ordinary one) are measured in one layout, exactly as
// they are drawn.
constexpr int kWidthPieceUnits = 2048;
constexpr int kHeightPieceUnits = 8192;
// A text's height is measured over at most this many pieces; the rest of a
// longer text is counted at the height per unit its measured part has.
constexpr int kMaxHeightPieces = 64;

float layout_extent(float extent) { return extent > 0.0f ? std::min(extent, kMaxLayoutExtent) : 0.0f; }

// The emulator's drawing library draws nothing of a line that is wider than
// about 16,384 pixels in a box as wide; no screen is that wide, so a text is
// laid out in a box of at most this width (a long line shows its start).
constexpr int kMaxShownBoxWidth = 16000;

// The characters that end a line of a one-line layout too.
constexpr std::wstring_view kLineBreaks = L"\n\r\x85\x2028\x2029";

// The end of the piece that starts at `from`: at most `units` units, on a
// cluster boundary, and at least one unit.
std::size_t piece_end(std::wstring_view text, std::size_t from, int units) {
  const int length = shown_prefix_length(text.substr(from), units, units);
  return from + static_cast<std::size_t>(std::max(length, 1));
}

// Just past the line break that ends at or after `at`, a CR LF pair whole.
std::size_t past_break(std::wstring_view text, std::size_t at) {
  return text[at] == L'\r' && at + 1 < text.size() && text[at + 1] == L'\n' ? at + 2 : at + 1;
}

int32_t size_key(float font_size, float scale) {
  const double v = std::round(static_cast<double>(font_size) * scale * 16.0);  // halves away from zero
  if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// Whether the line turns so sharply at point i (between its neighbours) that a
// mitred join there would reach more than twice the stroke's half width from
// the point: the two segments meet at less than 60 degrees. A neighbour on the
// point itself gives no turn.
bool turns_sharply(const float* points, int i) {
  const float ax = points[2 * i - 2] - points[2 * i], ay = points[2 * i - 1] - points[2 * i + 1];
  const float bx = points[2 * i + 2] - points[2 * i], by = points[2 * i + 3] - points[2 * i + 1];
  const float lengths = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
  // The miter reaches half width / sin(angle / 2); cos(angle) > 1 - 2 / 2^2.
  return lengths > 0.0f && ax * bx + ay * by > 0.5f * lengths;
}

}  // namespace

D2D1_COLOR_F to_color_f(uint32_t argb) {
  return D2D1::ColorF(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f);
}

// ---- cache -------------------------------------------------------------------------

RenderCache::~RenderCache() {
  clear();
  release(font_fallback);
}

void RenderCache::clear_brushes() {
  for (auto& [argb, b] : brushes) {
    if (b != nullptr) b->Release();
  }
  brushes.clear();
}

void RenderCache::clear_text_formats() {
  for (auto& [key, format] : text_formats) {
    if (format != nullptr) format->Release();
  }
  text_formats.clear();
}

void RenderCache::clear() {
  clear_brushes();
  clear_text_formats();
}

// ---- construction ----------------------------------------------------------------

RenderContext::RenderContext(float scale, ID2D1RenderTarget* target, IDWriteFactory* text_factory, RenderCache* cache)
    : target_(target), text_factory_(text_factory), scale_(scale), cache_(cache) {
  if (target_ != nullptr) {
    if (FAILED(target_->QueryInterface(__uuidof(ID2D1DeviceContext), reinterpret_cast<void**>(&device_context_)))) {
      device_context_ = nullptr;
    }
    target_->GetFactory(&geometry_factory_);
    D2D1_MATRIX_3X2_F transform = D2D1::IdentityMatrix();
    target_->GetTransform(&transform);
    update_transform_scale(transform);
  }
}

void RenderContext::update_transform_scale(const D2D1_MATRIX_3X2_F& m) {
  // The square root of the determinant: the factor by which the transform
  // scales lengths (exact for uniform scales with rotation or translation).
  const float area = std::fabs(m._11 * m._22 - m._12 * m._21);
  transform_scale_ = std::isfinite(area) && area > 0.0f ? std::sqrt(area) : 1.0f;
}

float RenderContext::stroke_width(float width) const {
  const float w = width * scale_;
  if (!(w > 0.0f) || transform_scale_ >= 1.0f) return w;
  // One device pixel, expressed in the transform's units.
  const float one_pixel = 1.0f / transform_scale_;
  return w < one_pixel ? one_pixel : w;
}

RenderContext::~RenderContext() {
  release(device_context_);
  release(geometry_factory_);
  transforms_.clear();
}

bool RenderContext::needs_drawing(const Rect& rect) const {
  if (!has_dirty_) return true;
  const D2D1_MATRIX_3X2_F transform = current_transform();
  if (!is_identity(transform)) {
    // The rectangle is in the transform's units, the frame's part in device
    // pixels (a zoomed view): compared where both are device pixels.
    return !covers_nothing(intersection(device_box(rect_f(rect), transform), rect_f(dirty_)));
  }
  return int64_t{rect.x} < int64_t{dirty_.x} + dirty_.w && int64_t{dirty_.x} < int64_t{rect.x} + rect.w &&
         int64_t{rect.y} < int64_t{dirty_.y} + dirty_.h && int64_t{dirty_.y} < int64_t{rect.y} + rect.h;
}

// ---- resources ---------------------------------------------------------------------

ID2D1SolidColorBrush* RenderContext::brush(uint32_t argb) {
  if (target_ == nullptr) return nullptr;
  if (cache_ != nullptr) {
    if (auto it = cache_->brushes.find(argb); it != cache_->brushes.end()) {
      it->second->AddRef();
      return it->second;
    }
  }
  ID2D1SolidColorBrush* made = nullptr;
  if (FAILED(target_->CreateSolidColorBrush(to_color_f(argb), &made)) || made == nullptr) return nullptr;
  if (cache_ != nullptr) {
    cache_->brushes.emplace(argb, made);
    made->AddRef();
  }
  return made;
}

IDWriteTextFormat* RenderContext::text_format(float font_size, const std::wstring& family, bool bold, bool wrap) {
  if (text_factory_ == nullptr) return nullptr;
  if (font_size * scale_ > kMaxFontPixels) font_size = kMaxFontPixels / scale_;
  TextFormatKey key{family, size_key(font_size, scale_), bold, wrap};
  if (cache_ != nullptr) {
    if (auto it = cache_->text_formats.find(key); it != cache_->text_formats.end()) {
      it->second->AddRef();
      return it->second;
    }
    if (!cache_->font_fallback_looked_up) {
      cache_->font_fallback_looked_up = true;
      IDWriteFactory2* factory2 = nullptr;
      if (SUCCEEDED(text_factory_->QueryInterface(__uuidof(IDWriteFactory2), reinterpret_cast<void**>(&factory2)))) {
        if (FAILED(factory2->GetSystemFontFallback(&cache_->font_fallback))) cache_->font_fallback = nullptr;
        factory2->Release();
      }
    }
  }

  const std::wstring resolved = resolve_font_family(text_factory_, family);
  // The carried icon font lives in its own collection; every other family in the system's.
  IDWriteFontCollection* collection =
      resolved == kCarriedIconFamily ? carried_icon_collection(text_factory_) : nullptr;
  IDWriteTextFormat* format = nullptr;
  const HRESULT made = text_factory_->CreateTextFormat(resolved.c_str(), collection,
                                                       bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                                                       DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                                       font_size * scale_, L"", &format);
  if (collection != nullptr) collection->Release();
  if (FAILED(made) || format == nullptr) return nullptr;
  if (cache_ != nullptr && cache_->font_fallback != nullptr) {
    IDWriteTextFormat1* format1 = nullptr;
    if (SUCCEEDED(format->QueryInterface(__uuidof(IDWriteTextFormat1), reinterpret_cast<void**>(&format1)))) {
      format1->SetFontFallback(cache_->font_fallback);
      format1->Release();
    }
  }
  if (wrap) {
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
  } else {
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    IDWriteInlineObject* ellipsis = nullptr;
    if (SUCCEEDED(text_factory_->CreateEllipsisTrimmingSign(format, &ellipsis))) {
      DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
      format->SetTrimming(&trimming, ellipsis);
      ellipsis->Release();
    }
  }
  if (cache_ != nullptr) {
    cache_->text_formats.emplace(std::move(key), format);
    format->AddRef();
  }
  return format;
}

// ---- shapes ------------------------------------------------------------------------

void RenderContext::fill_rounded_rect(const Rect& rect, uint32_t argb, float radius) {
  ID2D1SolidColorBrush* b = brush(argb);
  if (b == nullptr) return;
  const float r = radius * scale_;
  if (radius > 0.0f) {
    target_->FillRoundedRectangle(D2D1::RoundedRect(rect_f(rect), r, r), b);
  } else {
    target_->FillRectangle(rect_f(rect), b);
  }
  b->Release();
}

void RenderContext::stroke_rounded_rect(const Rect& rect, uint32_t argb, float width, float radius) {
  ID2D1SolidColorBrush* b = brush(argb);
  if (b == nullptr) return;
  const float w = stroke_width(width);
  D2D1_RECT_F r = rect_f(rect);
  r.left += w / 2.0f;
  r.top += w / 2.0f;
  r.right -= w / 2.0f;
  r.bottom -= w / 2.0f;
  if (radius > 0.0f) {
    target_->DrawRoundedRectangle(D2D1::RoundedRect(r, radius * scale_, radius * scale_), b, w);
  } else {
    target_->DrawRectangle(r, b, w);
  }
  b->Release();
}

void RenderContext::draw_line(float x1, float y1, float x2, float y2, uint32_t argb, float width) {
  ID2D1SolidColorBrush* b = brush(argb);
  if (b == nullptr) return;
  target_->DrawLine(D2D1::Point2F(x1, y1), D2D1::Point2F(x2, y2), b, stroke_width(width));
  b->Release();
}

void RenderContext::fill_circle(float cx, float cy, float radius, uint32_t argb) {
  ID2D1SolidColorBrush* b = brush(argb);
  if (b == nullptr) return;
  target_->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx, cy), radius * scale_, radius * scale_), b);
  b->Release();
}

void RenderContext::fill_polygon(const float* points, int count, uint32_t argb) {
  if (points == nullptr || count < 3 || target_ == nullptr) return;
  fill_path(build_path(geometry_factory_, [&](ID2D1GeometrySink* sink) {
              sink->BeginFigure(D2D1::Point2F(points[0], points[1]), D2D1_FIGURE_BEGIN_FILLED);
              for (int i = 1; i < count; ++i) sink->AddLine(D2D1::Point2F(points[2 * i], points[2 * i + 1]));
              sink->EndFigure(D2D1_FIGURE_END_CLOSED);
              return S_OK;
            }),
            argb);
}

void RenderContext::stroke_polyline(const float* points, int count, uint32_t argb, float width) {
  if (points == nullptr || count < 2 || target_ == nullptr || geometry_factory_ == nullptr) return;
  // Round joins are asked for, but a platform may mitre them anyway, and a
  // mitre at a sharp turn spikes far past the line (beyond its last point or
  // the plot). So the figure is split at every sharp turn, each piece ending
  // flat on the turning point, and a disc of the half width rounds the joint.
  std::vector<int> sharp;
  for (int i = 1; i + 1 < count; ++i) {
    if (turns_sharply(points, i)) sharp.push_back(i);
  }
  ID2D1PathGeometry* path = build_path(geometry_factory_, [&](ID2D1GeometrySink* sink) {
    sink->BeginFigure(D2D1::Point2F(points[0], points[1]), D2D1_FIGURE_BEGIN_HOLLOW);
    auto next_sharp = sharp.begin();
    for (int i = 1; i < count; ++i) {
      sink->AddLine(D2D1::Point2F(points[2 * i], points[2 * i + 1]));
      if (next_sharp != sharp.end() && *next_sharp == i) {
        ++next_sharp;
        sink->EndFigure(D2D1_FIGURE_END_OPEN);
        sink->BeginFigure(D2D1::Point2F(points[2 * i], points[2 * i + 1]), D2D1_FIGURE_BEGIN_HOLLOW);
      }
    }
    sink->EndFigure(D2D1_FIGURE_END_OPEN);
    return S_OK;
  });
  if (path == nullptr) return;
  ID2D1StrokeStyle* style = nullptr;
  geometry_factory_->CreateStrokeStyle(
      D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_FLAT, D2D1_LINE_JOIN_ROUND),
      nullptr, 0, &style);
  if (ID2D1SolidColorBrush* b = brush(argb)) {
    const float w = stroke_width(width);
    target_->DrawGeometry(path, b, w, style);
    for (int i : sharp) {
      target_->FillEllipse(D2D1::Ellipse(D2D1::Point2F(points[2 * i], points[2 * i + 1]), w / 2.0f, w / 2.0f), b);
    }
    b->Release();
  }
  if (style != nullptr) style->Release();
  path->Release();
}

void KeptShape::reset() { release(path_); }

bool RenderContext::holds_shape(const KeptShape& shape) const {
  if (shape.path_ == nullptr || geometry_factory_ == nullptr) return false;
  ID2D1Factory* factory = nullptr;
  shape.path_->GetFactory(&factory);
  const bool same = factory == geometry_factory_;
  release(factory);
  return same;
}

void RenderContext::keep_polygon(KeptShape& shape, const float* points, int count) {
  shape.reset();
  if (points == nullptr || count < 3) return;
  shape.path_ = build_path(geometry_factory_, [&](ID2D1GeometrySink* sink) {
    sink->BeginFigure(D2D1::Point2F(points[0], points[1]), D2D1_FIGURE_BEGIN_FILLED);
    for (int i = 1; i < count; ++i) sink->AddLine(D2D1::Point2F(points[2 * i], points[2 * i + 1]));
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    return S_OK;
  });
}

void RenderContext::fill_shape(const KeptShape& shape, float dx, float dy, uint32_t argb) {
  if (shape.path_ == nullptr || target_ == nullptr) return;
  ID2D1SolidColorBrush* b = brush(argb);
  if (b == nullptr) return;
  // The offset goes before the transform already set, as if the outline had
  // been built where it is drawn.
  D2D1_MATRIX_3X2_F saved;
  target_->GetTransform(&saved);
  D2D1_MATRIX_3X2_F moved = saved;
  moved._31 = dx * saved._11 + dy * saved._21 + saved._31;
  moved._32 = dx * saved._12 + dy * saved._22 + saved._32;
  target_->SetTransform(moved);
  target_->FillGeometry(shape.path_, b);
  target_->SetTransform(saved);
  b->Release();
}

void RenderContext::fill_pie_slice(float cx, float cy, float radius, float start_angle, float sweep_angle,
                                   uint32_t argb) {
  if (target_ == nullptr) return;
  // A full turn would start and end its arc at one point and draw nothing.
  if (sweep_angle >= 360.0f) {
    fill_circle(cx, cy, radius, argb);
    return;
  }
  const float r = radius * scale_;
  const float a0 = start_angle * kPi / 180.0f;
  const float sweep = sweep_angle * kPi / 180.0f;
  fill_path(build_path(geometry_factory_, [&](ID2D1GeometrySink* sink) {
              sink->BeginFigure(D2D1::Point2F(cx, cy), D2D1_FIGURE_BEGIN_FILLED);
              sink->AddLine(D2D1::Point2F(cx + r * std::cos(a0), cy + r * std::sin(a0)));
              // The curve follows the sweep itself, so more than half a turn is the large arc.
              add_arc(sink, cx, cy, r, a0, sweep);
              sink->EndFigure(D2D1_FIGURE_END_CLOSED);
              return S_OK;
            }),
            argb);
}

void RenderContext::fill_crescent(float cx, float cy, float radius, float offset_x, float offset_y,
                                  float second_radius, uint32_t argb) {
  if (geometry_factory_ == nullptr || target_ == nullptr) return;
  const float r1 = radius * scale_;
  const float r2 = second_radius * scale_;
  const D2D1_POINT_2F centre = D2D1::Point2F(cx, cy);
  const D2D1_POINT_2F moved = D2D1::Point2F(cx + offset_x * scale_, cy + offset_y * scale_);
  ID2D1EllipseGeometry* outer = nullptr;
  ID2D1EllipseGeometry* cut = nullptr;
  ID2D1PathGeometry* path = nullptr;
  if (SUCCEEDED(geometry_factory_->CreateEllipseGeometry(D2D1::Ellipse(centre, r1, r1), &outer)) &&
      SUCCEEDED(geometry_factory_->CreateEllipseGeometry(D2D1::Ellipse(moved, r2, r2), &cut))) {
    path = build_path(geometry_factory_, [&](ID2D1GeometrySink* sink) {
      return outer->CombineWithGeometry(cut, D2D1_COMBINE_MODE_EXCLUDE, nullptr, 0.25f, sink);
    });
  }
  // Where the library cannot combine geometries (or answers with nothing at
  // all), the crescent is outlined from the two circles' intersections.
  UINT32 figures = 0;
  if (path != nullptr && (FAILED(path->GetFigureCount(&figures)) || figures == 0)) release(path);
  if (path == nullptr) {
    path = build_path(geometry_factory_, [&](ID2D1GeometrySink* sink) {
      add_crescent_figures(sink, centre, r1, moved, r2);
      return S_OK;
    });
  }
  fill_path(path, argb);
  release(cut);
  release(outer);
}

void RenderContext::fill_gradient(const Rect& rect, uint32_t from, uint32_t to, float angle, float radius) {
  if (target_ == nullptr) return;
  const D2D1_GRADIENT_STOP stops[2] = {{0.0f, to_color_f(from)}, {1.0f, to_color_f(to)}};
  ID2D1GradientStopCollection* collection = nullptr;
  if (FAILED(target_->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, &collection))) {
    return;
  }
  const float cx = rect.x + rect.w / 2.0f;
  const float cy = rect.y + rect.h / 2.0f;
  const float theta = angle * kPi / 180.0f;
  const float dx = std::cos(theta) * rect.w / 2.0f;
  const float dy = std::sin(theta) * rect.h / 2.0f;
  ID2D1LinearGradientBrush* gradient = nullptr;
  if (SUCCEEDED(target_->CreateLinearGradientBrush(
          D2D1::LinearGradientBrushProperties(D2D1::Point2F(cx - dx, cy - dy), D2D1::Point2F(cx + dx, cy + dy)),
          collection, &gradient))) {
    if (radius > 0.0f) {
      target_->FillRoundedRectangle(D2D1::RoundedRect(rect_f(rect), radius * scale_, radius * scale_), gradient);
    } else {
      target_->FillRectangle(rect_f(rect), gradient);
    }
    gradient->Release();
  }
  collection->Release();
}

void RenderContext::draw_shadow(const Rect& rect, uint32_t argb, float blur, float offset_x, float offset_y,
                                float radius) {
  if (target_ == nullptr) return;
  const float a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
  if (a <= 0.0f || blur <= 0.0f) return;
  const float spread = blur * scale_;
  const int rings = std::clamp(static_cast<int>(std::ceil(spread)), 1, 32);
  const float ox = offset_x * scale_;
  const float oy = offset_y * scale_;
  const float r = radius * scale_;
  for (int i = rings; i >= 1; --i) {
    const float t = static_cast<float>(i) / static_cast<float>(rings);
    const float d = t * spread;
    const float ring_alpha = (1.0f - t) * a * 0.16f;
    if (ring_alpha <= 0.003f) continue;
    const uint32_t colour = (static_cast<uint32_t>(ring_alpha * 255.0f) << 24) | (argb & 0x00FFFFFF);
    ID2D1SolidColorBrush* b = brush(colour);
    if (b == nullptr) continue;
    const D2D1_RECT_F ring = D2D1::RectF(rect.x - d + ox, rect.y - d + oy, rect.x + rect.w + d + ox,
                                         rect.y + rect.h + d + oy);
    target_->FillRoundedRectangle(D2D1::RoundedRect(ring, r + d, r + d), b);
    b->Release();
  }
}

void RenderContext::fill_frosted(const Rect& rect, ID2D1Bitmap* source, uint32_t tint, float radius, float blur) {
  if (device_context_ == nullptr || source == nullptr || rect.w <= 0 || rect.h <= 0) return;
  const D2D1_SIZE_U size = source->GetPixelSize();
  const int64_t x0 = std::max<int64_t>(rect.x, 0);
  const int64_t y0 = std::max<int64_t>(rect.y, 0);
  const int64_t x1 = std::min<int64_t>(size.width, int64_t{rect.x} + rect.w);
  const int64_t y1 = std::min<int64_t>(size.height, int64_t{rect.y} + rect.h);
  const int64_t cw = x1 > x0 ? x1 - x0 : 0;
  const int64_t ch = y1 > y0 ? y1 - y0 : 0;

  ID2D1Bitmap1* copy = nullptr;
  ID2D1Effect* blur_effect = nullptr;
  if (cw > 0 && ch > 0) {
    const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_NONE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f,
        96.0f);
    const D2D1_POINT_2U origin = D2D1::Point2U(0, 0);
    const D2D1_RECT_U area = D2D1::RectU(static_cast<UINT32>(x0), static_cast<UINT32>(y0), static_cast<UINT32>(x1),
                                         static_cast<UINT32>(y1));
    if (SUCCEEDED(device_context_->CreateBitmap(D2D1::SizeU(static_cast<UINT32>(cw), static_cast<UINT32>(ch)),
                                                nullptr, 0, &props, &copy)) &&
        SUCCEEDED(copy->CopyFromRenderTarget(&origin, target_, &area)) &&
        SUCCEEDED(device_context_->CreateEffect(kGaussianBlurEffect, &blur_effect))) {
      blur_effect->SetInput(0, copy);
      const float deviation = std::clamp(blur * scale_, 0.5f, 60.0f);
      blur_effect->SetValue(D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, deviation);
      blur_effect->SetValue(D2D1_GAUSSIANBLUR_PROP_BORDER_MODE, D2D1_BORDER_MODE_HARD);
    }
  }
  const bool clipped = radius > 0.0f;
  if (clipped) push_rounded_clip(rect, radius * scale_);
  if (blur_effect != nullptr) {
    const D2D1_POINT_2F at = D2D1::Point2F(static_cast<float>(x0), static_cast<float>(y0));
    device_context_->DrawImage(blur_effect, &at, nullptr, D2D1_INTERPOLATION_MODE_LINEAR,
                               D2D1_COMPOSITE_MODE_SOURCE_OVER);
  }
  if ((tint >> 24) != 0) {
    if (ID2D1SolidColorBrush* b = brush(tint)) {
      target_->FillRectangle(rect_f(rect), b);
      b->Release();
    }
  }
  if (clipped) pop_layer();
  release(blur_effect);
  release(copy);
}

void RenderContext::fill_path(ID2D1PathGeometry* path, uint32_t argb) {
  if (path == nullptr) return;
  if (ID2D1SolidColorBrush* b = brush(argb)) {
    target_->FillGeometry(path, b);
    b->Release();
  }
  path->Release();
}

// ---- clips, layers and transforms ----------------------------------------------------

bool RenderContext::clip_in_force(D2D1_RECT_F& clip) const {
  if (!clips_.empty()) {
    clip = clips_.back();
  } else if (has_dirty_) {
    clip = rect_f(dirty_);
  } else {
    return false;
  }
  return true;
}

bool RenderContext::shown_part(const Rect& rect, Rect& part) const {
  if (rect.w <= 0 || rect.h <= 0) return false;
  D2D1_RECT_F clip{};
  if (!clip_in_force(clip)) {
    if (target_ == nullptr) {
      part = rect;
      return true;
    }
    const D2D1_SIZE_F size = target_->GetSize();
    clip = D2D1::RectF(0.0f, 0.0f, size.width, size.height);
  }
  // The clip carried back through the inverse of the current transform.
  D2D1_MATRIX_3X2_F inverse = current_transform();
  if (!is_identity(inverse)) {
    if (!D2D1InvertMatrix(&inverse)) return false;
    clip = device_box(clip, inverse);
  }
  if (covers_nothing(clip)) return false;
  const auto whole = [](float v) { return static_cast<int64_t>(std::clamp(v, -2.0e9f, 2.0e9f)); };
  const int64_t left = std::max<int64_t>(rect.x, whole(std::floor(clip.left)));
  const int64_t top = std::max<int64_t>(rect.y, whole(std::floor(clip.top)));
  const int64_t right = std::min<int64_t>(int64_t{rect.x} + rect.w, whole(std::ceil(clip.right)));
  const int64_t bottom = std::min<int64_t>(int64_t{rect.y} + rect.h, whole(std::ceil(clip.bottom)));
  if (left >= right || top >= bottom) return false;
  part = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
              static_cast<int32_t>(bottom - top)};
  return true;
}

D2D1_RECT_F RenderContext::clipped_device_box(const Rect& rect) const {
  const D2D1_RECT_F box = device_box(rect_f(rect), current_transform());
  D2D1_RECT_F clip{};
  return clip_in_force(clip) ? intersection(box, clip) : box;
}

void RenderContext::push_clip(const Rect& rect) {
  if (target_ == nullptr) return;
  const D2D1_RECT_F shown = clipped_device_box(rect);
  if (!covers_nothing(shown)) {
    target_->PushAxisAlignedClip(rect_f(rect), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    clips_.push_back(shown);
    return;
  }
  // Nothing of the rectangle lies inside the clip in force. The emulator's
  // drawing library takes a clip wholly outside the one around it for an
  // inverted rectangle and then clips to some earlier rectangle instead, so
  // what is drawn under it could show anywhere. An empty clip at a corner of
  // the one in force, given in device pixels, lies inside every clip around
  // it and lets nothing through.
  D2D1_RECT_F clip{};
  const D2D1_POINT_2F corner =
      clip_in_force(clip) ? D2D1::Point2F(clip.left, clip.top) : D2D1::Point2F(shown.left, shown.top);
  const D2D1_RECT_F none = D2D1::RectF(corner.x, corner.y, corner.x, corner.y);
  const D2D1_MATRIX_3X2_F transform = current_transform();
  target_->SetTransform(D2D1::IdentityMatrix());
  target_->PushAxisAlignedClip(none, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  target_->SetTransform(transform);
  clips_.push_back(none);
}

void RenderContext::pop_clip() {
  if (target_ == nullptr) return;
  target_->PopAxisAlignedClip();
  if (!clips_.empty()) clips_.pop_back();
}

ID2D1Geometry* RenderContext::rounded_geometry(const Rect& rect, float radius) {
  if (geometry_factory_ == nullptr) return nullptr;
  ID2D1RoundedRectangleGeometry* geometry = nullptr;
  if (FAILED(geometry_factory_->CreateRoundedRectangleGeometry(D2D1::RoundedRect(rect_f(rect), radius, radius),
                                                                &geometry))) {
    return nullptr;
  }
  return geometry;
}

void RenderContext::push_rounded_clip(const Rect& rect, float radius) {
  ID2D1Geometry* mask = device_context_ != nullptr ? rounded_geometry(rect, radius) : nullptr;
  if (mask == nullptr) {
    layers_.push_back(false);
    return;
  }
  device_context_->PushLayer(D2D1::LayerParameters1(D2D1::InfiniteRect(), mask, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                                    D2D1::IdentityMatrix(), 1.0f, nullptr, D2D1_LAYER_OPTIONS1_NONE),
                             nullptr);
  mask->Release();  // the pushed layer keeps its own reference
  layers_.push_back(true);
}

void RenderContext::push_opacity_layer(const Rect& rect, float opacity) {
  if (device_context_ == nullptr) {
    layers_.push_back(false);
    return;
  }
  device_context_->PushLayer(D2D1::LayerParameters1(rect_f(rect), nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                                    D2D1::IdentityMatrix(), opacity, nullptr,
                                                    D2D1_LAYER_OPTIONS1_NONE),
                             nullptr);
  layers_.push_back(true);
}

void RenderContext::pop_layer() {
  if (layers_.empty()) return;
  const bool pushed = layers_.back();
  layers_.pop_back();
  if (pushed) device_context_->PopLayer();
}

void RenderContext::push_transform(const D2D1_MATRIX_3X2_F& transform) {
  transforms_.push_back(current_transform());
  if (target_ != nullptr) target_->SetTransform(transform);
  update_transform_scale(transform);
}

void RenderContext::pop_transform() {
  if (transforms_.empty()) return;
  if (target_ != nullptr) target_->SetTransform(transforms_.back());
  update_transform_scale(transforms_.back());
  transforms_.pop_back();
}

D2D1_MATRIX_3X2_F RenderContext::current_transform() const {
  D2D1_MATRIX_3X2_F m = D2D1::IdentityMatrix();
  if (target_ != nullptr) target_->GetTransform(&m);
  return m;
}

// ---- the element being painted ------------------------------------------------------------

void RenderContext::set_painted_box(const Rect* box) {
  has_painted_box_ = box != nullptr;
  painted_box_ = box != nullptr ? *box : Rect{};
}

RenderContext::TextClip RenderContext::push_text_clip() {
  if (!has_painted_box_ || target_ == nullptr) return TextClip::kNone;
  // Within the clips in force (a scroll view's, a partial frame's), compared
  // in device pixels as the box may be under a transform (a zoomed view):
  // a text whose box lies outside them cannot show.
  if (painted_box_.w <= 0 || painted_box_.h <= 0 || covers_nothing(clipped_device_box(painted_box_))) {
    return TextClip::kHidden;
  }
  push_clip(painted_box_);
  return TextClip::kPushed;
}

// ---- text ------------------------------------------------------------------------------

std::wstring_view RenderContext::shown_single_line(std::wstring_view text, float box_width, float font_size) const {
  const float pixels = font_size * scale_;
  const float advance = pixels > 0.0f ? std::max(1.0f, std::min(pixels, kMaxFontPixels) * kMinAdvanceEms) : 1.0f;
  const float fitting = layout_extent(box_width) / advance;
  const int clusters = static_cast<int>(std::min(fitting, static_cast<float>(kMaxShownClusters))) + kShownClusterMargin;
  const int length = shown_prefix_length(text, clusters, clusters * kUnitsPerShownCluster);
  return text.substr(0, static_cast<std::size_t>(length));
}

std::wstring_view RenderContext::shown_wrapped(std::wstring_view text, float box_width, float box_height,
                                               float font_size) const {
  const float pixels = std::min(std::max(font_size * scale_, 0.0f), kMaxFontPixels);
  const double advance = std::max(1.0f, pixels * kMinAdvanceEms);
  const double line = std::max(1.0f, pixels * kMinLineEms);
  // Each line holds as many clusters as fit at the narrowest advance and its
  // break; a line more and the margin make a cut text still overflow the box.
  const double per_line = std::floor(layout_extent(box_width) / advance) + 1.0 + kShownClusterMargin;
  const double lines = std::floor(layout_extent(box_height) / line) + 2.0;
  const int clusters = static_cast<int>(std::min(per_line * lines, static_cast<double>(kMaxLayoutUnits)));
  const int units = static_cast<int>(
      std::min(static_cast<double>(clusters) * kUnitsPerShownCluster, static_cast<double>(kMaxLayoutUnits)));
  return text.substr(0, static_cast<std::size_t>(shown_prefix_length(text, clusters, units)));
}

Rect RenderContext::text_box(const Rect& rect) {
  return Rect{rect.x, rect.y, std::min(rect.w, kMaxShownBoxWidth), rect.h};
}

void RenderContext::draw_text(std::wstring_view text, const Rect& box, uint32_t argb, float font_size,
                              const std::wstring& family, int align_h, int align_v, bool bold, bool wrap) {
  if (text.empty() || target_ == nullptr) return;
  const TextClip clip = push_text_clip();
  if (clip == TextClip::kHidden) return;
  ScopeExit pop([&] {
    if (clip == TextClip::kPushed) pop_clip();
  });
  const Rect rect = text_box(box);
  const std::size_t whole = text.size();
  text = wrap ? shown_wrapped(text, static_cast<float>(rect.w), static_cast<float>(rect.h), font_size)
              : shown_single_line(text, static_cast<float>(rect.w), font_size);
  IDWriteTextFormat* format = text_format(font_size, family, bold, wrap);
  if (format == nullptr) return;
  apply_alignment(format, align_h, wrap && text.size() < whole ? kAlignTop : align_v);
  if (has_carried_symbols(text) || text.find(L'\t') != std::wstring_view::npos) {
    // Through a layout, which can draw some characters from another font and
    // places tabs on their stops as the text's measures do.
    IDWriteTextLayout* layout =
        make_layout(text, format, static_cast<float>(std::max(rect.w, 0)), static_cast<float>(std::max(rect.h, 0)));
    format->Release();
    if (layout != nullptr) {
      draw_layout(layout, static_cast<float>(rect.x), static_cast<float>(rect.y), argb);
      layout->Release();
    }
    return;
  }
  if (ID2D1SolidColorBrush* b = brush(argb)) {
    target_->DrawText(text.data(), static_cast<UINT32>(text.size()), format, rect_f(rect), b,
                      D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT, DWRITE_MEASURING_MODE_NATURAL);
    b->Release();
  }
  format->Release();
}

IDWriteTextLayout* RenderContext::make_layout(std::wstring_view text, IDWriteTextFormat* format, float width,
                                              float height) {
  if (text.size() > static_cast<std::size_t>(kMaxLayoutUnits)) {
    text = text.substr(0, static_cast<std::size_t>(shown_prefix_length(text, kMaxLayoutUnits, kMaxLayoutUnits)));
  }
  IDWriteTextLayout* layout = nullptr;
  if (text_factory_ == nullptr || format == nullptr ||
      FAILED(text_factory_->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format,
                                             layout_extent(width), layout_extent(height), &layout))) {
    return nullptr;
  }
  draw_symbols_from_carried_font(text_factory_, layout, text);
  place_tabs_on_stops(layout, text);
  return layout;
}

IDWriteTextLayout* RenderContext::text_layout(TextLayoutCache& cache, const std::wstring& text, const Rect& rect,
                                              float font_size, const std::wstring& family, int align_h, int align_v,
                                              bool bold, bool wrap) {
  if (cache.layout != nullptr && cache.text == text && cache.font_family == family && cache.font_size == font_size &&
      cache.bold == bold && cache.wrap == wrap && cache.box_w == rect.w && cache.box_h == rect.h &&
      cache.align_h == align_h && cache.align_v == align_v && cache.scale == scale_) {
    return cache.layout;
  }
  cache.reset_layout();
  IDWriteTextFormat* format = text_format(font_size, family, bold, wrap);
  if (format == nullptr) return nullptr;
  const Rect box = text_box(rect);
  const std::wstring_view laid_out =
      wrap ? shown_wrapped(text, static_cast<float>(box.w), static_cast<float>(box.h), font_size)
           : shown_single_line(text, static_cast<float>(box.w), font_size);
  IDWriteTextLayout* layout = make_layout(laid_out, format, static_cast<float>(std::max(box.w, 0)),
                                          static_cast<float>(std::max(box.h, 0)));
  format->Release();
  if (layout == nullptr) return nullptr;
  apply_alignment(layout, align_h, wrap && laid_out.size() < text.size() ? kAlignTop : align_v);
  cache.layout = layout;
  cache.release_layout = &release_text_layout;
  cache.text = text;
  cache.font_family = family;
  cache.font_size = font_size;
  cache.scale = scale_;
  cache.bold = bold;
  cache.wrap = wrap;
  cache.box_w = rect.w;
  cache.box_h = rect.h;
  cache.align_h = align_h;
  cache.align_v = align_v;
  return layout;
}

void RenderContext::draw_text_layout(IDWriteTextLayout* layout, float x, float y, uint32_t argb) {
  if (layout == nullptr || target_ == nullptr) return;
  const TextClip clip = push_text_clip();
  if (clip == TextClip::kHidden) return;
  ScopeExit pop([&] {
    if (clip == TextClip::kPushed) pop_clip();
  });
  draw_layout(layout, x, y, argb);
}

void RenderContext::draw_layout(IDWriteTextLayout* layout, float x, float y, uint32_t argb) {
  if (ID2D1SolidColorBrush* b = brush(argb)) {
    target_->DrawTextLayout(D2D1::Point2F(x, y), layout, b, D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
    b->Release();
  }
}

float RenderContext::one_line_width(std::wstring_view text, IDWriteTextFormat* format) {
  // In the widest box: the emulator's text engine reports no more than the
  // box's width.
  const auto width_of = [&](std::wstring_view piece) {
    IDWriteTextLayout* layout = make_layout(piece, format, kMaxLayoutExtent, 100.0f);
    if (layout == nullptr) return 0.0f;
    DWRITE_TEXT_METRICS metrics{};
    const float width = SUCCEEDED(layout->GetMetrics(&metrics)) ? metrics.widthIncludingTrailingWhitespace : 0.0f;
    layout->Release();
    return width;
  };
  if (text.size() <= static_cast<std::size_t>(kWidthPieceUnits)) return width_of(text);
  // Piece by piece: a line's width is the sum of its pieces'. A piece ends
  // after a line break where its window has one: after the first when a line
  // is under way (completing it), else after the last (whole lines, measured
  // together at the widest of them).
  float widest = 0.0f;
  float running = 0.0f;
  bool under_way = false;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = piece_end(text, from, kWidthPieceUnits);
    const std::wstring_view window = text.substr(from, to - from);
    const std::size_t found = under_way ? window.find_first_of(kLineBreaks) : window.find_last_of(kLineBreaks);
    const bool ends_line = found != std::wstring_view::npos;
    if (ends_line) to = past_break(text, from + found);
    const float width = width_of(text.substr(from, to - from));
    widest = std::max(widest, running + width);
    running = ends_line ? 0.0f : running + width;
    under_way = !ends_line;
    from = to;
  }
  return widest;
}

float RenderContext::text_height(std::wstring_view text, IDWriteTextFormat* format, float width) {
  const auto lay_out = [&](std::wstring_view piece) { return make_layout(piece, format, width, 10000.0f); };
  if (text.size() <= static_cast<std::size_t>(kHeightPieceUnits)) {
    IDWriteTextLayout* layout = lay_out(text);
    if (layout == nullptr) return 0.0f;
    DWRITE_TEXT_METRICS metrics{};
    const float height = SUCCEEDED(layout->GetMetrics(&metrics)) ? metrics.height : 0.0f;
    layout->Release();
    return height;
  }
  // Piece by piece: every line of a piece but its last is a line of the
  // text, and the next piece starts where that last line does, so lines
  // break as in one layout of the whole text. A piece that is one line only
  // continues a line longer than itself; its height counts with its end.
  double height = 0.0;
  std::size_t from = 0;
  std::vector<DWRITE_LINE_METRICS> lines;
  for (int pieces = 0; from < text.size(); ++pieces) {
    if (pieces == kMaxHeightPieces) {
      height += height / static_cast<double>(from) * static_cast<double>(text.size() - from);
      break;
    }
    const std::size_t to = piece_end(text, from, kHeightPieceUnits);
    const bool last = to >= text.size();
    IDWriteTextLayout* layout = lay_out(text.substr(from, to - from));
    if (layout == nullptr) return static_cast<float>(height);
    UINT32 count = 0;
    layout->GetLineMetrics(nullptr, 0, &count);
    lines.resize(count);
    if (count == 0 || FAILED(layout->GetLineMetrics(lines.data(), count, &count))) count = 0;
    layout->Release();
    if (count == 0) return static_cast<float>(height);
    const UINT32 whole = last ? count : count - 1;
    std::size_t consumed = 0;
    for (UINT32 i = 0; i < whole; ++i) {
      height += lines[i].height;
      consumed += lines[i].length;
    }
    from = last ? text.size() : (whole == 0 ? to : from + consumed);
  }
  return static_cast<float>(height);
}

float RenderContext::measure_text(float font_size, const std::wstring& text, const std::wstring& family, bool bold) {
  if (text.empty()) return 0.0f;
  IDWriteTextFormat* format = text_format(font_size, family, bold, false);
  if (format == nullptr) return 0.0f;
  const float width = one_line_width(text, format);
  format->Release();
  return width;
}

float RenderContext::measure_wrapped_text(float font_size, float max_width, const std::wstring& text,
                                          const std::wstring& family, bool bold) {
  if (text.empty() || max_width <= 0.0f) return 0.0f;
  IDWriteTextFormat* format = text_format(font_size, family, bold, true);
  if (format == nullptr) return 0.0f;
  const float height = text_height(text, format, max_width);
  format->Release();
  return height;
}

void RenderContext::measure_text(const std::wstring& text, float font_size, const std::wstring& family,
                                 float max_width, float* width, float* height) {
  *width = 0.0f;
  *height = 0.0f;
  if (text.empty()) return;
  IDWriteTextFormat* format = text_format(font_size, family, false, false);
  if (format == nullptr) return;
  float line_width = 0.0f;
  float line_height = 0.0f;
  if (text.size() <= static_cast<std::size_t>(std::min(kWidthPieceUnits, kHeightPieceUnits))) {
    IDWriteTextLayout* layout = make_layout(text, format, kMaxLayoutExtent, 100000.0f);
    DWRITE_TEXT_METRICS metrics{};
    const bool measured = layout != nullptr && SUCCEEDED(layout->GetMetrics(&metrics));
    if (layout != nullptr) layout->Release();
    if (!measured) {
      format->Release();
      return;
    }
    line_width = metrics.widthIncludingTrailingWhitespace;
    line_height = metrics.height;
  } else {
    line_width = one_line_width(text, format);
    if (max_width > line_width) line_height = text_height(text, format, kMaxLayoutExtent);
  }
  format->Release();
  if (max_width > line_width) {
    *width = line_width;
    *height = line_height;
  } else {
    *width = max_width;
    *height = measure_wrapped_text(font_size, std::max(max_width, 1.0f), text, family);
  }
}

}  // namespace mui
