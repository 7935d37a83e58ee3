// Measuring and arranging element trees: free, row, column and grid layouts.
#include "src/core/layout/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/theme/theme.h"

namespace mui {

namespace {

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

// measure and aspect_pass divide by the scale, so zero, negative and non-finite values count as 1.
float usable_scale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

// Truncation of a float result to int32, saturated; NaN gives 0.
int32_t truncate_saturated(double d) {
  // Only NaN differs from itself. It and the range limits are handled first because casting an
  // unrepresentable double to int32 is undefined.
  if (!(d == d)) return 0;
  if (d >= static_cast<double>(kIntMax)) return std::numeric_limits<int32_t>::max();
  if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

int64_t clamp_non_negative(int64_t v) { return std::clamp<int64_t>(v, 0, kIntMax); }

// Row, column and grid layouts, measuring and the aspect pass skip children that fail this test;
// layout_free does not consult it and gives every child bounds.
bool shown(const Element& e) { return e.visible && !e.hidden_by_container; }

// A child's size along one axis for measuring, in logical pixels: requested
// (or measured when none is requested), kept within its own limits.
int64_t measured_extent(int32_t requested, int32_t measured, int32_t min_v, int32_t max_v) {
  // The minimum wins over a smaller maximum: a request of 80 with minimum 50 and maximum 30 gives
  // 50. A maximum of 0 or less means no limit.
  int64_t v = requested > 0 ? requested : measured;
  const int64_t mn = std::max(min_v, 0);
  v = std::max(v, mn);
  if (max_v > 0) v = std::min(v, std::max<int64_t>(max_v, mn));
  return v;
}

// Applies an element's own limits to its measured size, again letting the minimum win over a
// smaller maximum.
int32_t clamp_measured(int64_t v, int32_t min_v, int32_t max_v) {
  v = std::max<int64_t>(v, 0);
  v = std::max<int64_t>(v, min_v);
  if (max_v > 0) v = std::min<int64_t>(v, std::max(max_v, min_v));
  return saturate_int(v);
}

// The area inside an element's padding, in physical pixels. The 64-bit fields let the layouts add
// and multiply without overflowing.
struct Inner {
  int64_t x0, y0, w, h;
  int32_t gap;
};

Inner inner_area(const Element& e, float scale) {
  const int64_t left = to_physical(e.padding[EdgeLeft], scale);
  const int64_t top = to_physical(e.padding[EdgeTop], scale);
  const int64_t right = to_physical(e.padding[EdgeRight], scale);
  const int64_t bottom = to_physical(e.padding[EdgeBottom], scale);
  Inner in;
  in.x0 = saturate_int(e.bounds.x + left);
  in.y0 = saturate_int(e.bounds.y + top);
  // Padding wider than the element leaves 0, not a negative size: a width of 10 with 8 on both
  // sides gives 0.
  in.w = saturate_int(std::max<int64_t>(0, e.bounds.w - right - left));
  in.h = saturate_int(std::max<int64_t>(0, e.bounds.h - bottom - top));
  in.gap = to_physical(e.gap, scale);
  return in;
}

// Negative margins count as zero, so they cannot pull neighbours over each other.
int32_t physical_margin(int32_t logical, float scale) { return to_physical(std::max(logical, 0), scale); }

// Places each child by its own requested offset from the inner corner plus its margins,
// independently of its siblings.
void layout_free(Element& e, const Inner& in, float scale) {
  for (auto& owned : e.children) {
    Element& c = *owned;
    const int64_t ml = physical_margin(c.margin[EdgeLeft], scale);
    const int64_t mt = physical_margin(c.margin[EdgeTop], scale);
    const int64_t mr = physical_margin(c.margin[EdgeRight], scale);
    const int64_t mb = physical_margin(c.margin[EdgeBottom], scale);
    const int64_t px = to_physical(c.requested.x, scale);
    const int64_t py = to_physical(c.requested.y, scale);
    int32_t w = to_physical(c.requested.w, scale);
    // With an inner width of 300, an offset of 20 and margins of 5 on both sides, the child gets
    // 270.
    if (w <= 0) w = saturate_int(in.w - px - mr - ml);  // fills to the right edge
    int32_t h = to_physical(c.requested.h, scale);
    if (h <= 0) h = saturate_int(in.h - py - mb - mt);
    c.bounds = Rect{saturate_int(in.x0 + ml + px), saturate_int(in.y0 + mt + py), clamp_size(w, scale, c.min_w, c.max_w),
                    clamp_size(h, scale, c.min_h, c.max_h)};
    // Must follow the assignment of bounds, since the child derives its own inner area from them.
    c.layout(scale);
  }
}

// One shown child of a row or column. Main is the direction the children follow, cross the other
// one; open marks a growing item whose size is not settled yet.
struct LineItem {
  Element* e;
  int64_t grow;
  int64_t size;
  int64_t main_before, main_after;
  int64_t cross_before, cross_after;
  int64_t main_min, main_max;  // max 0 = none
  bool open;
};

// Lays out a row or column with the same code by swapping axes. It sizes the fixed children,
// shares the rest among growing ones, applies justification, assigns bounds, shifts them by the
// scroll offset and only then lays out the children's own contents.
void layout_line(Element& e, const Inner& in, float scale) {
  const bool row = e.layout_kind == LayoutRow;
  const int64_t main_extent = row ? in.w : in.h;
  const int64_t cross_extent = row ? in.h : in.w;
  const int64_t main_origin = row ? in.x0 : in.y0;
  const int64_t cross_origin = row ? in.y0 : in.x0;

  std::vector<LineItem> items;
  items.reserve(e.children.size());
  int64_t fixed_total = 0, margin_total = 0, grow_total = 0;
  for (auto& owned : e.children) {
    Element& c = *owned;
    if (!shown(c)) continue;
    LineItem it{};
    it.e = &c;
    it.grow = std::max(0, c.grow);
    it.main_before = physical_margin(row ? c.margin[EdgeLeft] : c.margin[EdgeTop], scale);
    it.main_after = physical_margin(row ? c.margin[EdgeRight] : c.margin[EdgeBottom], scale);
    it.cross_before = physical_margin(row ? c.margin[EdgeTop] : c.margin[EdgeLeft], scale);
    it.cross_after = physical_margin(row ? c.margin[EdgeBottom] : c.margin[EdgeRight], scale);
    const int32_t min_l = row ? c.min_w : c.min_h;
    const int32_t max_l = row ? c.max_w : c.max_h;
    it.main_min = to_physical(std::max(min_l, 0), scale);
    // A maximum below the minimum is raised to it; 0 keeps meaning no maximum.
    it.main_max = max_l <= 0 ? 0 : std::max<int64_t>(to_physical(max_l, scale), it.main_min);
    if (it.grow == 0) {
      int32_t base = to_physical(row ? c.requested.w : c.requested.h, scale);
      // Falls back on the size Element::measure stored, so measuring has to come before layout for
      // children without a requested size.
      if (base <= 0) base = to_physical(row ? c.measured_w : c.measured_h, scale);
      it.size = clamp_size(base, scale, min_l, max_l);
      fixed_total += it.size;
    } else {
      // A growing child's requested and measured main sizes are ignored; it gets only its share,
      // within its limits.
      grow_total += it.grow;
      it.open = true;
    }
    margin_total += it.main_before + it.main_after;
    items.push_back(it);
  }
  const int64_t n = static_cast<int64_t>(items.size());
  const int64_t gaps = n >= 2 ? (n - 1) * in.gap : 0;
  // When fixed children already overflow, this is 0 and growing children shrink to their minimum.
  int64_t free_space = clamp_non_negative(main_extent - gaps - margin_total - fixed_total);

  // Growing: items whose share breaks their limits are frozen at the limit one
  // at a time (the scan restarts after each), then the rest share what is
  // left, the last taking the rounding remainder.
  if (grow_total > 0) {
    int64_t grows_open = grow_total;
    // With 300 free, grow factors 1 and 2 and a maximum of 60 on the first, its share of 100 is
    // frozen at 60 and the second then gets 240. Each round closes one item, so the loop ends.
    for (;;) {
      bool froze = false;
      for (auto& it : items) {
        if (!it.open) continue;
        // Freezing items at their minimum can push the free space below zero; shares then count as
        // 0.
        const int64_t share = (free_space > 0 && grows_open > 0) ? free_space * it.grow / grows_open : 0;
        // Limits are never negative, so -1 can mean that no limit was broken.
        int64_t frozen = -1;
        if (share < it.main_min) frozen = it.main_min;
        else if (it.main_max > 0 && share > it.main_max) frozen = it.main_max;
        if (frozen < 0) continue;
        it.size = frozen;
        free_space -= frozen;
        grows_open -= it.grow;
        it.open = false;
        froze = true;
        break;
      }
      if (!froze) break;
    }
    free_space = clamp_non_negative(free_space);
    LineItem* last_open = nullptr;
    for (auto& it : items)
      if (it.open) last_open = &it;
    for (auto& it : items) {
      if (!it.open) continue;
      // Both totals shrink as items are served: 100 pixels over three equal items give 33, 33 and
      // 34.
      it.size = &it == last_open ? free_space : (grows_open > 0 ? free_space * it.grow / grows_open : 0);
      free_space -= it.size;
      grows_open -= it.grow;
    }
  }

  int64_t used = gaps + margin_total;
  for (const auto& it : items) used += it.size;
  const int64_t remaining = clamp_non_negative(main_extent - used);

  int64_t start = main_origin;
  int64_t extra = 0;
  // Justification applies only when nothing grows. Space left over because growing items hit their
  // maximum stays at the end.
  if (grow_total == 0 && remaining > 0) {
    switch (e.justify) {
      case JustifyCenter: start += remaining / 2; break;
      case JustifyEnd: start += remaining; break;
      case JustifySpaceBetween:
        // 100 spare pixels among 4 items add 33 to each gap; the odd pixel stays at the end.
        if (n >= 2) extra = remaining / (n - 1);
        break;
      default: break;
    }
  }
  start = saturate_int(start);

  int64_t pos = start;
  bool first = true;
  for (const auto& it : items) {
    Element& c = *it.e;
    if (!first) pos = saturate_int(pos + in.gap + extra);
    first = false;
    const int64_t main_pos = saturate_int(pos + it.main_before);
    const int64_t avail_cross = clamp_non_negative(cross_extent - it.cross_before - it.cross_after);
    int64_t cross = to_physical(row ? c.requested.h : c.requested.w, scale);
    // Stretching overrides a requested cross size, though the limits below still apply to the
    // result.
    if (cross <= 0 || e.align == AlignStretch) cross = avail_cross;
    const int32_t cross_min_l = row ? c.min_h : c.min_w;
    const int32_t cross_max_l = row ? c.max_h : c.max_w;
    const int64_t cross_min = to_physical(std::max(cross_min_l, 0), scale);
    cross = std::max(cross, cross_min);
    if (cross_max_l > 0) cross = std::min(cross, std::max<int64_t>(to_physical(cross_max_l, scale), cross_min));
    int64_t cross_pos = saturate_int(cross_origin + it.cross_before);
    // An item larger than the space gives a negative offset and overhangs both sides: 60 in 40
    // moves back by 10.
    if (e.align == AlignCenter) cross_pos = saturate_int(cross_pos + (avail_cross - cross) / 2);
    else if (e.align == AlignEnd) cross_pos = saturate_int(cross_pos + avail_cross - cross);
    const int32_t size = saturate_int(it.size);
    if (row) c.bounds = Rect{static_cast<int32_t>(main_pos), static_cast<int32_t>(cross_pos), size, saturate_int(cross)};
    else c.bounds = Rect{static_cast<int32_t>(cross_pos), static_cast<int32_t>(main_pos), saturate_int(cross), size};
    pos = saturate_int(main_pos + it.size + it.main_after);
  }

  if (e.scrollable && !row) {
    // Measured from the first item's start, so it includes the margins and gaps as well as the
    // sizes.
    const int64_t content = clamp_non_negative(pos - start);
    e.content_height = static_cast<int32_t>(content);
    const int64_t max_offset = std::max<int64_t>(0, content - in.h);
    // Clamping again on each layout pulls the offset back when the content shrinks. Content of 500
    // in a height of 200 allows at most 300.
    e.scroll_offset = static_cast<int32_t>(std::clamp<int64_t>(e.scroll_offset, 0, max_offset));
    if (e.scroll_offset != 0) {
      for (const auto& it : items) it.e->bounds.y = saturate_int(int64_t{it.e->bounds.y} - e.scroll_offset);
    }
  }

  // Runs last because the scroll shift moves the bounds from which children place their own
  // contents.
  for (const auto& it : items) it.e->layout(scale);
}

void layout_grid(Element& e, const Inner& in, float scale) {
  const int64_t columns = std::max(e.grid_columns, 1);
  // An inner width of 310 with 3 columns and gaps of 5 gives cells of 100. Any remainder stays
  // unused at the right.
  const int64_t cell_w = clamp_non_negative((in.w - (columns - 1) * in.gap) / columns);
  // A child without a requested height gets 60 logical pixels here; its measured height is not
  // used.
  const int32_t default_h = to_physical(60, scale);
  int64_t column = 0;
  int64_t row_top = in.y0;
  int64_t row_h = 0;
  for (auto& owned : e.children) {
    Element& c = *owned;
    if (!shown(c)) continue;
    const int64_t ml = physical_margin(c.margin[EdgeLeft], scale);
    const int64_t mt = physical_margin(c.margin[EdgeTop], scale);
    const int64_t mr = physical_margin(c.margin[EdgeRight], scale);
    const int64_t mb = physical_margin(c.margin[EdgeBottom], scale);
    // The width comes from the cell less the margins; a requested width has no effect in a grid.
    const int32_t w = clamp_size(saturate_int(std::max<int64_t>(0, cell_w - mr - ml)), scale, c.min_w, c.max_w);
    int32_t h = to_physical(c.requested.h, scale);
    if (h <= 0) h = default_h;
    h = clamp_size(h, scale, c.min_h, c.max_h);
    c.bounds = Rect{saturate_int(in.x0 + (cell_w + in.gap) * column + ml), saturate_int(row_top + mt), w, h};
    // The tallest child with its margins sets where the next row starts; shorter ones stay at the
    // top of the row.
    row_h = std::max(row_h, mt + h + mb);
    if (++column == columns) {
      column = 0;
      row_top = saturate_int(row_top + row_h + in.gap);
      row_h = 0;
    }
  }
  for (auto& owned : e.children)
    if (shown(*owned)) owned->layout(scale);
}

}  // namespace

// Works bottom-up in logical pixels, because rows and columns add up sizes their children must
// already have stored. Text takes precedence over the layout kind when both are present.
void Element::measure(ITextMeasurer& measurer, const Theme& theme, float scale) {
  const float s = usable_scale(scale);
  for (auto& child : children)
    if (shown(*child)) child->measure(measurer, theme, scale);

  int64_t width = 0, height = 0;
  if (!text.empty()) {
    const float fs = font_size > 0.0f ? font_size : theme.font_size;
    const std::wstring& family = theme.font_family;
    const int32_t ph = saturate_int(int64_t{padding[EdgeLeft]} + padding[EdgeRight]);
    const int32_t pv = saturate_int(int64_t{padding[EdgeTop]} + padding[EdgeBottom]);
    // A maximum of 200 with 20 of padding at scale 1.5 allows 270 physical pixels. Without a
    // maximum above the padding, the huge width in effect turns wrapping off.
    float mw = auto_size_max_width > ph ? static_cast<float>(int64_t{auto_size_max_width} - ph) * s : 1000000.0f;
    mw = std::max(mw, 1.0f);
    MeasureCache& mc = measure_cache;
    // Exact float comparison is enough, since unchanged inputs produce identical values. An input
    // added to the measurement must join this key, or stale sizes would be reused.
    if (mc.valid && mc.text == text && mc.font_family == family && mc.font_size == fs && mc.max_width == mw &&
        mc.scale == s && mc.pad_h == ph && mc.pad_v == pv) {
      width = mc.width;
      height = mc.height;
    } else {
      float w = 0.0f, h = 0.0f;
      measurer.measure_text(text, fs, family, mw, &w, &h);
      // Two extra logical pixels keep antialiased glyph edges inside the box.
      width = saturate_int(int64_t{ph} + truncate_saturated(w / s + 0.5f) + 2);
      height = saturate_int(int64_t{pv} + truncate_saturated(h / s + 0.5f));
      mc.valid = false;  // stays invalid if copying the keys throws
      mc.text = text;
      mc.font_family = family;
      mc.font_size = fs;
      mc.max_width = mw;
      mc.scale = s;
      mc.pad_h = ph;
      mc.pad_v = pv;
      mc.width = static_cast<int32_t>(width);
      mc.height = static_cast<int32_t>(height);
      mc.valid = true;
    }
  } else if (layout_kind == LayoutRow || layout_kind == LayoutColumn) {
    const bool row = layout_kind == LayoutRow;
    int64_t count = 0, sum = 0, largest = 0;
    for (auto& owned : children) {
      const Element& c = *owned;
      if (!shown(c)) continue;
      // Negative margins are dropped here as in the arranging code, so both agree on the space a
      // child takes.
      const int64_t outer_w = measured_extent(c.requested.w, c.measured_w, c.min_w, c.max_w) +
                              std::max(c.margin[EdgeLeft], 0) + std::max(c.margin[EdgeRight], 0);
      const int64_t outer_h = measured_extent(c.requested.h, c.measured_h, c.min_h, c.max_h) +
                              std::max(c.margin[EdgeTop], 0) + std::max(c.margin[EdgeBottom], 0);
      const int64_t along = row ? outer_w : outer_h;
      const int64_t across = row ? outer_h : outer_w;
      ++count;
      if (along > 0) sum += along;
      largest = std::max(largest, across);
    }
    const int64_t gaps = count >= 2 ? (count - 1) * int64_t{gap} : 0;
    width = (row ? sum + gaps : largest) + int64_t{padding[EdgeLeft]} + padding[EdgeRight];
    height = (row ? largest : sum + gaps) + int64_t{padding[EdgeTop]} + padding[EdgeBottom];
  } else {
    // A free or grid element without text reports its requested size; its children do not
    // influence it.
    width = requested.w;
    height = requested.h;
  }
  measured_w = clamp_measured(width, min_w, max_w);
  measured_h = clamp_measured(height, min_h, max_h);

  if (!auto_size) return;
  if (!text.empty()) {
    // The result goes into the requested size, which layout reads, so automatic sizes take effect
    // at the next layout.
    requested.w = measured_w;
    // With an aspect ratio the height belongs to aspect_pass. The negated test also treats NaN as
    // no ratio.
    if (!(aspect_ratio > 0.0f)) requested.h = measured_h;
  } else if (layout_kind == LayoutRow || layout_kind == LayoutColumn) {
    if (!(aspect_ratio > 0.0f)) requested.h = measured_h;
    // Only a row parent receives the measured width; under any other parent the requested width is
    // left as it was.
    if (parent && parent->layout_kind == LayoutRow) requested.w = measured_w;
  }
}

// The element's own bounds must be set beforehand; this only arranges what lies inside them.
void Element::layout(float scale) {
  if (children.empty()) return;
  const Inner in = inner_area(*this, scale);
  switch (layout_kind) {
    case LayoutRow:
    case LayoutColumn: layout_line(*this, in, scale); break;
    case LayoutGrid: layout_grid(*this, in, scale); break;
    default: layout_free(*this, in, scale); break;
  }
}

void aspect_pass(Element& element, float scale) {
  for (auto& child : element.children)
    if (shown(*child)) aspect_pass(*child, scale);
  if (element.aspect_ratio > 0.0f && element.bounds.w > 0) {
    const float s = usable_scale(scale);
    const int32_t physical_h = truncate_saturated(static_cast<float>(element.bounds.w) * element.aspect_ratio + 0.5f);
    element.requested.h = truncate_saturated(static_cast<float>(physical_h) / s + 0.5f);
  }
}

}  // namespace mui
