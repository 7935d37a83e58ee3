#include "src/widgets/tree_view.h"

#include <windows.h>

#include <algorithm>

#include "src/core/layout/units.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/widgets/expander_glyph.h"

namespace mui {

namespace {

constexpr float kRowRadius = 4.0f;  // logical pixels, selection and hover fills

// Ctrl and Shift as the system sees them now, not as the message carried them.
bool key_held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

std::wstring_view TreeView::type_name() const { return L"TreeView"; }

void TreeView::paint(RenderContext& ctx, const Theme& theme) {
  Element::paint(ctx, theme);  // the element's own background, when it has one
  // The rows the clips in force let show, found in the tree's own units: on
  // a zoomed canvas those differ from the window pixels the clips lie in.
  Rect shown{};
  if (!ctx.shown_part(bounds, shown)) return;
  const RowSpan span = rows_in_view(shown);
  if (span.end <= span.first) return;
  const float s = ctx.scale() > 0.0f ? ctx.scale() : 1.0f;
  const int h = static_cast<int>(kTreeRowHeight * s);
  const int step = static_cast<int>(kTreeIndent * s);
  const bool contrast = theme.high_contrast != 0;
  const int64_t left = bounds.x;
  const int64_t right = int64_t{bounds.x} + bounds.w;

  for (int r = span.first; r < span.end; ++r) {
    const int64_t id = visible_rows[static_cast<std::size_t>(r)];
    const TreeNode* node = find_node(id);
    if (node == nullptr) continue;
    const int64_t depth = row_depths[static_cast<std::size_t>(r)];
    const Rect row{bounds.x, saturate_int(int64_t{bounds.y} + int64_t{r} * h), bounds.w, h};
    const bool selected = is_node_selected(id);
    if (zebra && (r % 2) == 1 && !selected) ctx.fill_rounded_rect(row, theme.zebra_bg, 0.0f);
    if (selected) {
      ctx.fill_rounded_rect(row, contrast ? theme.selected_bg : theme.border, kRowRadius);
    } else if (id == hover_node) {
      ctx.fill_rounded_rect(row, theme.hover_bg, kRowRadius);
    }
    const int64_t glyph_x = left + depth * step;
    if (parent_ids[index_of(id)] != 0) {
      const Rect box{saturate_int(glyph_x), row.y, step, h};
      draw_expander_glyph(ctx, box, node->expanded, contrast && selected ? theme.text_inverted : theme.accent,
                          theme.font_size, theme.font_family);
    }
    const int64_t text_x = glyph_x + step;
    const Rect text_box{saturate_int(text_x), row.y, saturate_int(std::max<int64_t>(0, right - text_x)), h};
    ctx.draw_text(node->text, text_box, contrast && selected ? theme.text_inverted : theme.text_primary,
                  theme.font_size, theme.font_family, kAlignLeading, kAlignCentre, false, false);
  }

  if (!dragging) return;
  const int target_row = row_of_node(drop_target);
  if (target_row < 0) return;
  const int32_t y = saturate_int(int64_t{bounds.y} + int64_t{target_row} * h);
  switch (drop_position) {
    case kDropInto: {
      const int t = std::max(1, static_cast<int>(2.0f * s));
      ctx.fill_rounded_rect(Rect{bounds.x, y, bounds.w, t}, theme.accent, 0.0f);
      ctx.fill_rounded_rect(Rect{bounds.x, y + h - t, bounds.w, t}, theme.accent, 0.0f);
      ctx.fill_rounded_rect(Rect{bounds.x, y, t, h}, theme.accent, 0.0f);
      ctx.fill_rounded_rect(Rect{saturate_int(right - t), y, t, h}, theme.accent, 0.0f);
      break;
    }
    case kDropBefore: ctx.fill_rounded_rect(Rect{bounds.x, y - 1, bounds.w, 2}, theme.accent, 0.0f); break;
    case kDropAfter: ctx.fill_rounded_rect(Rect{bounds.x, y + h - 1, bounds.w, 2}, theme.accent, 0.0f); break;
    default: break;
  }
}

void TreeView::on_double_click(int x, int y, MouseButton button) {
  if (button != MouseButton::Left || !on_node_dbl_click || window == nullptr || !bounds.contains(x, y)) return;
  const int row = row_at(y);
  if (row < 0) return;
  const int64_t node = visible_rows[static_cast<std::size_t>(row)];
  // Runs after this handler returned, only while the element is still a tree
  // that holds the node.
  post_deferred(*window, this, [node](Element* element) {
    auto* tree = dynamic_cast<TreeView*>(element);
    if (tree == nullptr || tree->find_node(node) == nullptr || !tree->on_node_dbl_click) return;
    auto call = tree->on_node_dbl_click;  // the script may replace the slot while it runs
    call(node);
  });
}

void TreeView::on_mouse_up(int x, int y, MouseButton button) {
  release(x, y, button, key_held(VK_CONTROL), key_held(VK_SHIFT));
}

void TreeView::on_key_down(int key, int) { key_down(key, key_held(VK_CONTROL), key_held(VK_SHIFT)); }

}  // namespace mui
