#include "designer/canvas/design_canvas.h"

#include <d2d1_1.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "designer/canvas/palette_drag.h"
#include "designer/canvas/preview_windows.h"
#include "designer/document/geometry/gesture_geometry.h"
#include "designer/document/text_conversion.h"
#include "src/core/render/render_context.h"
#include "src/core/window/title_bar.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"

namespace kiv::designer {
namespace {

constexpr uint32_t kGridColor = 0x18000000;
constexpr uint32_t kGuideColor = 0xFFFF4081;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kZoomEpsilon = 0.0001f;

float usableScale(float s) { return s > 0.0f ? s : 1.0f; }

bool zoomIsOne(float zoom) { return std::fabs(zoom - 1.0f) < kZoomEpsilon; }

// Pushes a scale by `zoom` about (px, py) applied before the current
// transform; false (nothing pushed) for a context that only measures.
bool pushScale(mui::RenderContext& ctx, float zoom, float px, float py) {
  if (ctx.device_context() == nullptr) return false;
  const D2D1_MATRIX_3X2_F current = ctx.current_transform();
  const D2D1::Matrix3x2F saved(current._11, current._12, current._21, current._22, current._31, current._32);
  ctx.push_transform(D2D1::Matrix3x2F::Scale(zoom, zoom, D2D1::Point2F(px, py)) * saved);
  return true;
}

// Pops the transform pushed by pushScale at the end of its scope, also when
// painting throws.
class PopTransformScope {
 public:
  PopTransformScope(mui::RenderContext& ctx, bool pushed) : ctx_(ctx), pushed_(pushed) {}
  ~PopTransformScope() {
    if (pushed_) ctx_.pop_transform();
  }
  PopTransformScope(const PopTransformScope&) = delete;
  PopTransformScope& operator=(const PopTransformScope&) = delete;

 private:
  mui::RenderContext& ctx_;
  bool pushed_;
};

mui::Element* deepestAt(mui::Element* parent, int x, int y) {
  mui::Element* found = nullptr;
  for (const auto& child : parent->children) {
    if (!child->visible) continue;
    const bool inside = child->bounds.contains(x, y);
    // The children of a clipping element show only inside it: one scrolled
    // out of a scroll view's visible part is not under a point beside it.
    const bool clips = child->scrollable || child->clips_children;
    if (mui::Element* inner = inside || !clips ? deepestAt(child.get(), x, y) : nullptr) {
      found = inner;
    } else if (inside) {
      found = child.get();
    }
  }
  return found;
}

mui::Element* findMapped(mui::Element* parent, const PreviewUidMap& map, uint64_t uid) {
  for (const auto& child : parent->children) {
    const auto entry = map.find(child->id);
    if (entry != map.end() && entry->second == uid) return child.get();
    if (mui::Element* inner = findMapped(child.get(), map, uid)) return inner;
  }
  return nullptr;
}

// A label box of the overlay: accent fill, white 12-px text.
void paintLabel(mui::RenderContext& ctx, const std::wstring& text, const mui::Rect& box, uint32_t accent, float s) {
  ctx.fill_rounded_rect(box, accent, 4.0f);
  const int inset = static_cast<int>(9 * s);
  ctx.draw_text(text, mui::Rect{box.x + inset, box.y, box.w - inset, box.h}, kWhite, 12.0f, L"Segoe UI",
                mui::kAlignLeading, mui::kAlignCentre, false, false);
}

}  // namespace

DesignCanvas::DesignCanvas() = default;
DesignCanvas::~DesignCanvas() = default;

std::wstring_view DesignCanvas::type_name() const { return L"DesignCanvas"; }

const DesignNode* DesignCanvas::activeRoot() const { return document ? document->activeTree() : nullptr; }

int DesignCanvas::rootIntProperty(const char* key, int fallback) const {
  const DesignNode* root = activeRoot();
  return root ? static_cast<int>(root->props.getInt(key, fallback)) : fallback;
}

mui::Rect DesignCanvas::zoomedBounds() const {
  const float z = effectiveZoom();
  return mui::Rect{bounds.x, bounds.y, static_cast<int>(std::lroundf(bounds.w * z)),
                   static_cast<int>(std::lroundf(bounds.h * z))};
}

void DesignCanvas::toDesignPoint(int& x, int& y) const {
  if (zoom > 0.0f && !zoomIsOne(zoom)) {
    x = static_cast<int>(std::lroundf((x - bounds.x) / zoom)) + bounds.x;
    y = static_cast<int>(std::lroundf((y - bounds.y) / zoom)) + bounds.y;
  }
}

std::wstring DesignCanvas::positionLabel() const {
  const mui::Element* selected = selectedPreview.get();
  const bool moving = singleDrag.moving || activeHandle >= 0;
  if (!moving || selected == nullptr || selected->parent == nullptr) return std::wstring();
  // Where the element lands when the button goes up, grid snap included.
  const Placement landed = landingPlacement(*selected);
  std::wstring text = L"X " + std::to_wstring(landed.x) + L"   Y " + std::to_wstring(landed.y);
  if (activeHandle >= 0) text += L"    " + std::to_wstring(landed.w) + L" \u00D7 " + std::to_wstring(landed.h);
  return text;
}

float DesignCanvas::scale() const {
  if (requested.w <= 0) return 1.0f;
  const float ratio = static_cast<float>(bounds.w) / static_cast<float>(requested.w);
  return ratio > 0.0f ? ratio : 1.0f;
}

mui::Element* DesignCanvas::elementAt(int x, int y) { return deepestAt(this, x, y); }

mui::Element* DesignCanvas::mappedAncestor(mui::Element* element) const {
  for (mui::Element* e = element; e != nullptr && e != this; e = e->parent) {
    if (previewUids.count(e->id) != 0) return e;
  }
  return nullptr;
}

mui::Element* DesignCanvas::mappedAt(int x, int y, uint64_t& uid) {
  mui::Element* mapped = mappedAncestor(elementAt(x, y));
  const auto entry = mapped != nullptr ? previewUids.find(mapped->id) : previewUids.end();
  uid = entry != previewUids.end() ? entry->second : 0;
  return mapped;
}

uint64_t DesignCanvas::uidAt(int x, int y) {
  uint64_t uid = 0;
  mappedAt(x, y, uid);
  return uid;
}

mui::Element* DesignCanvas::findPreviewByUid(uint64_t uid) { return findMapped(this, previewUids, uid); }

void DesignCanvas::clearSelection() {
  primary = 0;
  selectedPreview.reset();
  extraSelection.clear();
  resetInteraction();
  endShownPages();
}

void DesignCanvas::resetInteraction() {
  groupDrag.entries.clear();
  groupDrag.armed = false;
  groupDrag.moved = false;
  groupDrag.snapReady = false;
  containerDrag = ContainerDrag{};
  singleDrag = SingleDrag{};
  verticalGuides.clear();
  horizontalGuides.clear();
  spacing = Spacing{};
  activeHandle = -1;
}

void DesignCanvas::clampScroll(int& x, int& y) const {
  if (parent == nullptr) return;
  const float f = usableScale(window ? window->dpi_scale : 1.0f);
  const PanArea area{static_cast<int>(std::lroundf(parent->bounds.w / f)),
                     static_cast<int>(std::lroundf(parent->bounds.h / f)), topInset, sideInset};
  const float z = zoom;
  const auto zoomed = [z](int length) { return static_cast<int>(std::lroundf(length * z)); };
  clampPan(x, y, zoomed(requested.w), zoomed(requested.h), area, zoomed(kTitleBarHeight),
           zoomed(shownCaptionButtons(captionButtons().count, requested.w, kTitleButtonWidth) * kTitleButtonWidth));
}

mui::Element* DesignCanvas::hit_test(int x, int y) {
  if (!visible) return nullptr;
  if (zoomedBounds().contains(x, y)) return this;
  // Handles are drawn wherever their edges are: the window-size handles sit
  // on the canvas's right and bottom edges, and a selected control may stick
  // out past the design window, taking its handles with it. Every point a
  // handle answers to is the canvas's too, or a press there would reach
  // whatever lies beside the canvas instead.
  toDesignPoint(x, y);
  if (windowHandleAt(Rect{bounds.x, bounds.y, bounds.w, bounds.h}, x, y) >= 0) return this;
  if (const mui::Element* selected = selectedPreview.get(); selected != nullptr && !scrolledOutOfView(*selected)) {
    const mui::Rect& e = selected->bounds;
    if (handleAt(Rect{e.x, e.y, e.w, e.h}, x, y) >= 0) return this;
  }
  return nullptr;
}

bool DesignCanvas::scrolledOutOfView(const mui::Element& element) const {
  for (const mui::Element* above = element.parent; above != nullptr && above != this; above = above->parent) {
    mui::Rect shared;
    if ((above->scrollable || above->clips_children) && !mui::intersect(element.bounds, above->bounds, shared))
      return true;
  }
  return false;
}

mui::Rect DesignCanvas::shownPreviewArea(const mui::Rect* dirty) const {
  // Only the part of the design inside the clipping ancestors (the middle
  // column, the window's client area) and the frame's dirty rectangle can
  // show: a large or zoomed-in design reaches far beyond them.
  int64_t left = INT32_MIN, top = INT32_MIN, right = INT32_MAX, bottom = INT32_MAX;
  const auto cut = [&](const mui::Rect& r) {
    left = std::max<int64_t>(left, r.x);
    top = std::max<int64_t>(top, r.y);
    right = std::min<int64_t>(right, int64_t{r.x} + r.w);
    bottom = std::min<int64_t>(bottom, int64_t{r.y} + r.h);
  };
  if (dirty != nullptr) cut(*dirty);
  for (const mui::Element* above = parent; above != nullptr; above = above->parent) {
    if (above->scrollable || above->clips_children || above->parent == nullptr) cut(above->bounds);
  }
  right = std::max(right, left);
  bottom = std::max(bottom, top);
  // Window points to unzoomed points: the preview is drawn scaled about the
  // canvas's corner.
  const float z = effectiveZoom();
  const auto unzoomed = [z](int64_t point, int origin) {
    const double value = origin + static_cast<double>(point - origin) / z;
    return static_cast<int>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
  };
  const int x0 = unzoomed(left, bounds.x), y0 = unzoomed(top, bounds.y);
  return mui::Rect{x0, y0, unzoomed(right, bounds.x) - x0, unzoomed(bottom, bounds.y) - y0};
}

void DesignCanvas::prepare_paint(mui::RenderContext& ctx) {
  // The frame's walk hands the preview its rectangle in window coordinates,
  // which say nothing of where a zoomed element shows: at a zoom below 1 it
  // leaves out elements that paint_tree draws. They are prepared here with
  // the area paint_tree hands them (without the frame's dirty rectangle,
  // which the context does not tell: a few more are prepared than drawn).
  // Preparing is repeatable within a frame, so the elements both walks reach
  // come to no harm.
  const mui::Rect shown = shownPreviewArea(nullptr);
  for (const auto& child : children) mui::Element::prepare_tree(*child, ctx, &shown);
}

void DesignCanvas::paint_tree(mui::RenderContext& ctx, const mui::Theme& theme, const mui::Rect* dirty) {
  // Each element of the design costs its drawing: the painter skips the
  // elements away from the area that can show.
  const mui::Rect shown = shownPreviewArea(dirty);
  if (zoomIsOne(zoom)) {
    mui::Element::paint_tree(ctx, theme, &shown);
    return;
  }
  const bool pushed = pushScale(ctx, zoom, static_cast<float>(bounds.x), static_cast<float>(bounds.y));
  PopTransformScope restore(ctx, pushed);
  mui::Element::paint_tree(ctx, theme, &shown);
}

void DesignCanvas::paint(mui::RenderContext& ctx, const mui::Theme& theme) {
  const float s = usableScale(ctx.scale());
  const mui::Rect& r = bounds;
  ctx.fill_rounded_rect(r, theme.panel_bg, 0.0f);

  if (gridOn) {
    int step = static_cast<int>(kHandlerGridStep * scale());
    if (step < 4) step = 4;
    for (int64_t x = r.x; x <= int64_t{r.x} + r.w; x += step) {
      ctx.draw_line(static_cast<float>(x), static_cast<float>(r.y), static_cast<float>(x), static_cast<float>(r.y + r.h),
                    kGridColor, 1.0f);
    }
    for (int64_t y = r.y; y <= int64_t{r.y} + r.h; y += step) {
      ctx.draw_line(static_cast<float>(r.x), static_cast<float>(y), static_cast<float>(r.x + r.w), static_cast<float>(y),
                    kGridColor, 1.0f);
    }
  }

  const DesignNode* root = activeRoot();
  const bool windowSelected = !selectedPreview.alive() && primary != 0 && root != nullptr && primary == root->uid;
  if (titleBarShown()) paintTitleBar(ctx, theme, root, s);

  if (windowSelected) {
    ctx.stroke_rounded_rect(r, theme.accent, 2.0f, 0.0f);
  } else {
    ctx.stroke_rounded_rect(r, theme.border_strong, 1.0f, 0.0f);
  }
}

void DesignCanvas::paintTitleBar(mui::RenderContext& ctx, const mui::Theme& theme, const DesignNode* root, float s) {
  const mui::Rect& r = bounds;
  const int h = static_cast<int>(s * kTitleBarHeight);
  ctx.fill_rounded_rect(mui::Rect{r.x, r.y, r.w, h}, theme.titlebar_bg, 0.0f);

  // The caption buttons the running window will have, where its title bar
  // puts them (those without room left out); the title takes the room they
  // leave.
  const mui::TitleBarLayout layout = mui::title_bar_layout(mui::Rect{r.x, r.y, r.w, h}, captionButtons());
  const std::wstring title = root != nullptr ? fromUtf8(root->props.getString("title", "")) : std::wstring();
  mui::paint_title_bar_title(ctx, theme, title, layout.title);

  const int w = layout.button_width;
  const float cy = static_cast<float>(r.y + h / 2);
  for (int slot = 0; slot < layout.buttons.count; ++slot) {
    const float cx = static_cast<float>(layout.buttons_x + slot * w + w / 2);
    mui::paint_caption_glyph(ctx, theme, layout.buttons.parts[slot], cx, cy, theme.titlebar_fg);
  }
}

void DesignCanvas::paint_overlay(mui::RenderContext& ctx, const mui::Theme& theme) {
  const uint32_t accent = theme.accent;
  const float s = usableScale(ctx.scale());
  const mui::Rect& r = bounds;

  for (uint64_t uid : extraSelection) {
    const mui::Element* e = findPreviewByUid(uid);
    if (e != nullptr && !scrolledOutOfView(*e)) ctx.stroke_rounded_rect(e->bounds, accent, 1.5f, 0.0f);
  }

  mui::Element* selected = selectedPreview.get();
  if (selected != nullptr && !scrolledOutOfView(*selected)) {
    const mui::Rect& e = selected->bounds;
    ctx.stroke_rounded_rect(e, accent, 2.0f, 0.0f);
    for (const HandleCentre& p : handleCentres(Rect{e.x, e.y, e.w, e.h})) {
      const mui::Rect box{static_cast<int>(p.x) - 3, static_cast<int>(p.y) - 3, 6, 6};
      ctx.fill_rounded_rect(box, kWhite, 0.0f);
      ctx.stroke_rounded_rect(box, accent, 1.5f, 0.0f);
    }
  }

  if (dragState != nullptr && dragState->active && dragState->valid) {
    ctx.fill_rounded_rect(dragState->targetRect, (accent & 0x00FFFFFF) | 0x33000000, 4.0f);
    ctx.stroke_rounded_rect(dragState->targetRect, accent, 2.0f, 4.0f);
  }

  if (const std::wstring text = positionLabel(); !text.empty()) {
    const mui::Rect& e = selected->bounds;
    const int height = static_cast<int>(22 * s);
    const int width = static_cast<int>((static_cast<float>(text.size()) * 8 + 18) * s);
    int y = e.y - static_cast<int>(4 * s) - height;
    if (y < r.y) y = e.y + static_cast<int>(4 * s);
    paintLabel(ctx, text, mui::Rect{e.x, y, width, height}, accent, s);
  }

  const int windowHandles[3][2] = {{r.x + r.w, r.y + r.h}, {r.x + r.w, r.y + r.h / 2}, {r.x + r.w / 2, r.y + r.h}};
  for (const auto& p : windowHandles) {
    const mui::Rect box{p[0] - 3, p[1] - 3, 7, 7};
    ctx.fill_rounded_rect(box, accent, 0.0f);
    ctx.stroke_rounded_rect(box, kWhite, 1.0f, 0.0f);
  }

  if (activeWindowHandle >= 0) {
    const mui::Rect outline{r.x, r.y, r.w + windowHandleDw, r.h + windowHandleDh};
    ctx.stroke_rounded_rect(outline, accent, 2.0f, 0.0f);
    const WindowSize size = pendingWindowSize();
    const std::wstring text = std::to_wstring(size.w) + L" \u00D7 " + std::to_wstring(size.h);
    const int height = static_cast<int>(22 * s);
    const int width = static_cast<int>((static_cast<float>(text.size()) * 9 + 18) * s);
    const int inset = static_cast<int>(6 * s);
    paintLabel(ctx, text,
               mui::Rect{r.x + r.w + windowHandleDw - inset - width, r.y + r.h + windowHandleDh - inset - height, width,
                         height},
               accent, s);
  }

  if (marquee.active && marquee.moved) {
    const int x0 = std::min(marquee.startX, marquee.currentX);
    const int y0 = std::min(marquee.startY, marquee.currentY);
    const mui::Rect box{x0, y0, std::abs(marquee.currentX - marquee.startX), std::abs(marquee.currentY - marquee.startY)};
    ctx.fill_rounded_rect(box, (accent & 0x00FFFFFF) | 0x22000000, 0.0f);
    ctx.stroke_rounded_rect(box, accent, 1.0f, 0.0f);
  }

  if (singleDrag.moving || groupDrag.moved) {
    for (int x : verticalGuides) {
      ctx.draw_line(static_cast<float>(x), static_cast<float>(r.y), static_cast<float>(x), static_cast<float>(r.y + r.h),
                    kGuideColor, 1.0f);
    }
    for (int y : horizontalGuides) {
      ctx.draw_line(static_cast<float>(r.x), static_cast<float>(y), static_cast<float>(r.x + r.w), static_cast<float>(y),
                    kGuideColor, 1.0f);
    }
  }

  if (singleDrag.moving && selected != nullptr) {
    const mui::Rect& e = selected->bounds;
    const auto line = [&](int x1, int y1, int x2, int y2) {
      ctx.draw_line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                    kGuideColor, 1.0f);
    };
    if (spacing.horizontalShown) {
      const int t = e.y + e.h / 2;
      line(spacing.leftEdge, t, e.x, t);
      line(e.x + e.w, t, spacing.rightEdge, t);
      for (int x : {spacing.leftEdge, e.x, e.x + e.w, spacing.rightEdge}) line(x, t - 4, x, t + 4);
    }
    if (spacing.verticalShown) {
      const int t = e.x + e.w / 2;
      line(t, spacing.topEdge, t, e.y);
      line(t, e.y + e.h, t, spacing.bottomEdge);
      for (int y : {spacing.topEdge, e.y, e.y + e.h, spacing.bottomEdge}) line(t - 4, y, t + 4, y);
    }
  }
}

void DesignCanvas::prepare_context_menu(int x, int y) {
  // A right press takes the keyboard like a left press does, so that the
  // keys act on the canvas once the menu's command has run. First, because
  // the field that loses the keys may commit its edit and rebuild the preview.
  if (window != nullptr) mui::set_focus(*window, this);
  toDesignPoint(x, y);
  const uint64_t hit = uidAt(x, y);
  const DesignNode* root = activeRoot();
  const uint64_t rootUid = root ? root->uid : 0;

  uint64_t newPrimary = hit;
  std::set<uint64_t> newExtras;
  bool onWindow = false;
  if (hit == 0) {
    newPrimary = rootUid;
    onWindow = true;
  } else if (hit == rootUid || primary == rootUid) {
    newPrimary = hit;
  } else if (hit == primary || extraSelection.count(hit) != 0) {
    newPrimary = primary;
    newExtras = extraSelection;
  }
  const bool changed = newPrimary != primary || newExtras != extraSelection;

  resetInteraction();
  marquee.active = false;
  marquee.moved = false;
  primary = newPrimary;
  extraSelection = std::move(newExtras);
  selectedPreview.reset(primary != 0 && primary != rootUid ? findPreviewByUid(primary) : nullptr);

  if (changed) notifySelectionChanged();
  if (onContextMenu) onContextMenu(hit != 0 ? hit : rootUid, onWindow);
  invalidate();
}

}  // namespace kiv::designer
