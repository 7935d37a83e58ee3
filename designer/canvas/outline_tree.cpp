/*
 * Shows the document's active tree as indented rows that can be selected, folded and dragged to
 * another place. rows() flattens the tree anew for painting, hit testing and measuring, so these
 * agree on which node is at which index as long as they use the same row height. Mouse presses and
 * drops change only the view's own state and go out through onSelect and onMoveNode; the design is
 * not edited here. A digest of what the last complete paint showed lets repaintIfChanged skip
 * frames that would look the same.
 */
#include "designer/canvas/outline_tree.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// ARGB: black at alpha 9 of 255, which darkens the panel colour slightly whatever the theme.
constexpr uint32_t kOddRowFill = 0x09000000;
// In the units of the mouse coordinates, not scaled by DPI. A move of exactly 4 is still a click;
// 5 along either axis starts a drag.
constexpr int kDragThreshold = 4;

// Zero, a negative value and NaN all fail the comparison and give 1, so row sizes do not collapse
// for want of a scale.
float usableScale(float s) { return s > 0.0f ? s : 1.0f; }

}  // namespace

std::wstring OutlineTree::flagMark() { return L"\u26A0 " + trW(L"已略去"); }

// Empty unless the node is a direct child of a Tabs node; paint takes an empty result to mean that
// there is no mark to draw.
std::wstring OutlineTree::pageMark(const DesignNode& node) {
  if (node.parent == nullptr || node.parent->type != "Tabs") return std::wstring();
  return withNumbers(trW(L"页 #"), node.slot);
}

std::wstring_view OutlineTree::type_name() const { return L"OutlineTree"; }

bool OutlineTree::focus_on_press(int, int) { return false; }

// Lists the visible nodes in reading order, a parent before its children. The rows hold raw node
// pointers, so a list is good only until the design changes and is not kept between calls.
std::vector<OutlineTree::Row> OutlineTree::rows() const {
  std::vector<Row> result;
  const DesignNode* root = document ? document->activeTree() : nullptr;
  if (root == nullptr) return result;
  // Explicit stack: a design may nest up to the document's depth limit.
  std::vector<Row> stack{{root, 0}};
  while (!stack.empty()) {
    const Row row = stack.back();
    stack.pop_back();
    result.push_back(row);
    // The node itself stays listed, but its children are not pushed, so the whole subtree
    // disappears from the rows.
    if (collapsed.count(row.node->uid) != 0) continue;
    // Pushed in reverse because the stack hands back the last one first: for children A and B, B
    // goes in before A, so A and all its descendants come out before B.
    for (auto it = row.node->children.rbegin(); it != row.node->children.rend(); ++it) {
      if (*it) stack.push_back(Row{it->get(), row.depth + 1});
    }
  }
  return result;
}

// Works in unscaled units, leaving the DPI scale to physicalRowHeight and paint: 40 rows of 24
// request a height of 960. It has to run again whenever the number of rows changes.
int OutlineTree::updateContentHeight() {
  const int height = static_cast<int>(rows().size()) * rowHeight;
  requested = mui::Rect{0, 0, 0, height};
  return height;
}

// Covers what the rows show, but not the drag marks, for which the mouse handlers invalidate by
// themselves. Anything new that paint draws from a node must be mixed in here too, or a change to
// it will not cause a repaint.
uint64_t OutlineTree::shownDigest(const std::vector<Row>& list) const {
  // FNV-1a over every row's node, depth, label and marks, and the selection.
  uint64_t digest = 14695981039346656037ull;
  const auto mix = [&digest](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  };
  // The length goes in before the characters, so that "ab" followed by "c" does not hash like "a"
  // followed by "bc".
  const auto mixString = [&mix](const std::string& text) {
    const uint64_t size = text.size();
    mix(&size, sizeof size);
    mix(text.data(), text.size());
  };
  mix(&selectedUid, sizeof selectedUid);
  for (const Row& row : list) {
    const DesignNode& node = *row.node;
    // One bit for each mark: 1 has children, 2 collapsed, 4 flagged. A flagged, collapsed parent
    // gives 7.
    const uint8_t marks = (node.children.empty() ? 0 : 1) | (collapsed.count(node.uid) != 0 ? 2 : 0) |
                          (flagged.count(node.uid) != 0 ? 4 : 0);
    mix(&node.uid, sizeof node.uid);
    mix(&node.slot, sizeof node.slot);
    mix(&row.depth, sizeof row.depth);
    mix(&marks, sizeof marks);
    mixString(node.type);
    mixString(node.name);
  }
  return digest;
}

void OutlineTree::repaintIfChanged() {
  if (window == nullptr || shownDigest(rows()) == paintedDigest) return;
  // Only the part of the tree in view: the scroll view around it clips the rest.
  int top = bounds.y, bottom = bounds.y + bounds.h;
  // Must pick the same ancestors as the loop in paint. If it invalidated less than paint regards
  // as in view, the digest would not be stored and each later call would ask for a repaint again.
  for (const mui::Element* above = parent; above != nullptr; above = above->parent) {
    if (above->scrollable || above->clips_children || above->parent == nullptr) {
      top = std::max(top, above->bounds.y);
      bottom = std::min(bottom, above->bounds.y + above->bounds.h);
    }
  }
  window->invalidate_rect(mui::Rect{bounds.x, top, bounds.w, std::max(1, bottom - top)});
}

// Cuts to whole pixels just as paint does: 25 at a scale of 1.5 gives 37, not 37.5. If the two
// rounded differently, the error would add up, to 50 pixels by row 100.
int OutlineTree::physicalRowHeight() const {
  const float s = usableScale(window ? window->dpi_scale : 1.0f);
  return static_cast<int>(rowHeight * s);
}

std::pair<uint64_t, int> OutlineTree::dropAt(int y) const {
  const std::vector<Row> list = rows();
  const int h = physicalRowHeight();
  if (list.empty() || h <= 0) return {0, DropNone};
  const int offset = y - bounds.y;
  const int index = offset / h;
  if (index < 0) return {list.front().node->uid, DropBefore};
  if (index >= static_cast<int>(list.size())) return {list.back().node->uid, DropAfter};
  const int within = offset % h;
  int position = DropInside;
  // The upper and lower parts of a row mean before and after, the middle means inside. For a row
  // 30 high the limits are 9 and 21: 0 to 8 is before, 9 to 21 inside, 22 to 29 after.
  if (within < h * 3 / 10) {
    position = DropBefore;
  } else if (within > h * 7 / 10) {
    position = DropAfter;
  }
  return {list[static_cast<std::size_t>(index)].node->uid, position};
}

void OutlineTree::paint(mui::RenderContext& ctx, const mui::Theme& theme) {
  ctx.fill_rounded_rect(bounds, theme.panel_bg, 0.0f);
  const std::vector<Row> list = rows();
  // Only the rows inside the clipping ancestors (the scroll view around the
  // tree, the window's client area) can show: a large design has thousands
  // of rows, and each label costs a text layout.
  int visibleTop = INT_MIN, visibleBottom = INT_MAX;
  for (const mui::Element* above = parent; above != nullptr; above = above->parent) {
    if (above->scrollable || above->clips_children || above->parent == nullptr) {
      visibleTop = std::max(visibleTop, above->bounds.y);
      visibleBottom = std::min(visibleBottom, above->bounds.y + above->bounds.h);
    }
  }
  // A frame that draws the whole part in view leaves it showing what the rows
  // hold now; one that draws a strip of it does not.
  const int top = std::max(visibleTop, bounds.y);
  const mui::Rect inView{bounds.x, top, bounds.w, std::min(visibleBottom, bounds.y + bounds.h) - top};
  mui::Rect drawn{};
  // With nothing in view there is nothing left to draw, so the digest counts as painted. This also
  // stands before the return for an empty list, so that an emptied tree is recorded too.
  if (inView.h <= 0 || (ctx.shown_part(inView, drawn) && drawn.x <= inView.x && drawn.y <= inView.y &&
                        drawn.x + drawn.w >= inView.x + inView.w && drawn.y + drawn.h >= inView.y + inView.h)) {
    paintedDigest = shownDigest(list);
  }
  if (list.empty()) return;
  const float s = usableScale(ctx.scale());
  const int h = static_cast<int>(rowHeight * s);
  const int box = static_cast<int>(11 * s);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const DesignNode& node = *list[i].node;
    const int rowY = bounds.y + static_cast<int>(i) * h;
    if (rowY + h <= visibleTop || rowY >= visibleBottom) continue;
    const mui::Rect rowRect{bounds.x, rowY, bounds.w, h};
    const bool selected = selectedUid != 0 && node.uid == selectedUid;
    uint32_t textColor = theme.text_primary;
    if (selected) {
      ctx.fill_rounded_rect(rowRect, theme.accent, 0.0f);
      textColor = theme.text_inverted;
    } else if (i % 2 == 1) {
      ctx.fill_rounded_rect(rowRect, kOddRowFill, 0.0f);
    }
    // Fourteen units a level after a margin of six: depth 2 at a scale of 1.5 gives (28 + 6) * 1.5
    // = 51 pixels.
    const int indent = static_cast<int>((list[i].depth * 14 + 6) * s);
    if (!node.children.empty()) {
      const int boxX = bounds.x + indent;
      const int boxY = rowY + (h - box) / 2;
      ctx.stroke_rounded_rect(mui::Rect{boxX, boxY, box, box}, selected ? theme.text_inverted : theme.border_strong, 1.0f,
                              2.0f);
      const uint32_t mark = selected ? theme.text_inverted : theme.text_secondary;
      const float cy = static_cast<float>(boxY + box / 2);
      // Twice the halved box size keeps the stroke even about the centre when the size is odd: a
      // box of 11 has its centre at 5, and the stroke runs from 3 to 7.
      ctx.draw_line(static_cast<float>(boxX + 3), cy, static_cast<float>(boxX + 2 * (box / 2) - 3), cy, mark, 1.3f);
      // The second stroke turns the minus into a plus for a collapsed node.
      if (collapsed.count(node.uid) != 0) {
        const float cx = static_cast<float>(boxX + box / 2);
        ctx.draw_line(cx, static_cast<float>(boxY + 3), cx, static_cast<float>(boxY + 2 * (box / 2) - 3), mark, 1.3f);
      }
    }
    std::wstring label = fromUtf8(node.type);
    if (!node.name.empty()) label += L"  $" + fromUtf8(node.name);
    // The same offset is used with or without a box, so the labels of leaves and parents at one
    // depth line up.
    const int textX = bounds.x + indent + static_cast<int>(16 * s);
    int textRight = bounds.x + bounds.w - static_cast<int>(4 * s);
    if (flagged.count(node.uid) != 0) {
      // A bar at the row's edge and the mark at its end, in the warning colour.
      const uint32_t markColor = selected ? theme.text_inverted : theme.warning;
      ctx.fill_rounded_rect(mui::Rect{bounds.x, rowY, std::max(2, static_cast<int>(3 * s)), h}, theme.warning, 0.0f);
      const std::wstring mark = flagMark();
      // Cutting the fraction and adding one keeps the rectangle at least as wide as the text: 41.3
      // becomes 42.
      const int markWidth = static_cast<int>(ctx.measure_text(12.0f, mark, theme.font_family, true)) + 1;
      textRight = std::max(textX, textRight - markWidth);
      ctx.draw_text(mark, mui::Rect{textRight, rowY, markWidth, h}, markColor, 12.0f, theme.font_family,
                    mui::kAlignTrailing, mui::kAlignCentre, true, false);
      textRight -= static_cast<int>(6 * s);
    }
    if (const std::wstring page = pageMark(node); !page.empty()) {
      // The page a Tabs' child is on, at the row's end in the quieter colour.
      const int pageWidth = static_cast<int>(ctx.measure_text(12.0f, page, theme.font_family, false)) + 1;
      textRight = std::max(textX, textRight - pageWidth);
      ctx.draw_text(page, mui::Rect{textRight, rowY, pageWidth, h}, selected ? theme.text_inverted : theme.text_secondary,
                    12.0f, theme.font_family, mui::kAlignTrailing, mui::kAlignCentre, false, false);
      textRight -= static_cast<int>(6 * s);
    }
    // The gaps taken off after the marks can put textRight left of textX in a narrow tree, hence
    // the floor of 0 on the width.
    ctx.draw_text(label, mui::Rect{textX, rowY, std::max(0, textRight - textX), h}, textColor, 12.0f,
                  theme.font_family, mui::kAlignLeading, mui::kAlignCentre, false, false);
  }
  // Drawn after all the rows, so that no later row's fill covers the mark.
  if (dragging && dropTargetUid != 0 && dropPosition >= 0) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].node->uid != dropTargetUid) continue;
      const int rowY = bounds.y + static_cast<int>(i) * h;
      if (dropPosition == DropInside) {
        ctx.stroke_rounded_rect(mui::Rect{bounds.x, rowY, bounds.w, h}, theme.accent, 2.0f, 2.0f);
      } else {
        // The bar lies across the border between two rows: at a scale of 2 it starts 2 pixels
        // above the border and is 4 thick.
        const int barY = (dropPosition == DropAfter ? rowY + h : rowY) - static_cast<int>(s);
        ctx.fill_rounded_rect(mui::Rect{bounds.x + 2, barY, bounds.w - 4, static_cast<int>(2 * s)}, theme.accent, 0.0f);
      }
      break;
    }
  }
}

void OutlineTree::on_mouse_down(int x, int y, mui::MouseButton button) {
  if (button != mui::MouseButton::Left) return;
  const int h = physicalRowHeight();
  if (h <= 0) return;
  const std::vector<Row> list = rows();
  const int index = (y - bounds.y) / h;
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  const Row& row = list[static_cast<std::size_t>(index)];
  const float s = usableScale(window ? window->dpi_scale : 1.0f);
  const int indent = bounds.x + static_cast<int>((row.depth * 14 + 6) * s);
  // The area that folds a node is 16 units wide and as high as the row, larger than the drawn box,
  // and ends where the label begins. A press here returns before pressedUid is set, so it neither
  // selects nor starts a drag.
  if (!row.node->children.empty() && x >= indent && x < indent + static_cast<int>(16 * s)) {
    const uint64_t uid = row.node->uid;
    if (!collapsed.erase(uid)) collapsed.insert(uid);
    updateContentHeight();
    if (window) window->relayout();
    invalidate();
    return;
  }
  pressedUid = row.node->uid;
  dragging = false;
  pressX = x;
  pressY = y;
  dropTargetUid = 0;
  dropPosition = DropNone;
  if (onSelect) {
    // A copy is called, so the function stays alive even if the handler replaces onSelect. The
    // call comes last, after the press has been recorded.
    auto select = onSelect;
    select(pressedUid);
  }
}

void OutlineTree::on_mouse_move(int x, int y) {
  // A uid of 0 stands for no node, so moves without a pressed row are ignored.
  if (pressedUid == 0) return;
  if (!dragging) {
    if (std::abs(x - pressX) <= kDragThreshold && std::abs(y - pressY) <= kDragThreshold) return;
    dragging = true;
  }
  auto [target, position] = dropAt(y);
  // A row cannot be dropped on itself; clearing the target also removes the drop mark while the
  // pointer is over it.
  if (target == pressedUid) {
    target = 0;
    position = DropNone;
  }
  dropTargetUid = target;
  dropPosition = position;
  invalidate();
}

void OutlineTree::on_mouse_up(int, int, mui::MouseButton button) {
  if (button != mui::MouseButton::Left) return;
  // Decided before the state is cleared below. A plain click has dragging false and reports
  // nothing.
  const bool report = dragging && dropTargetUid != 0 && dropTargetUid != pressedUid && dropPosition >= 0 && onMoveNode;
  const uint64_t uid = pressedUid;
  const uint64_t target = dropTargetUid;
  const int position = dropPosition;
  // The drag is over before the handler runs, so anything it triggers, such as a repaint or
  // another mouse event, finds no drag in progress.
  pressedUid = 0;
  dragging = false;
  dropTargetUid = 0;
  dropPosition = DropNone;
  invalidate();
  if (report) {
    auto move = onMoveNode;
    move(uid, target, position);
  }
}

}  // namespace kiv::designer
