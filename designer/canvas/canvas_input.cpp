// The canvas's input side: selection by click, Shift+click and marquee, the
// handle and window-handle resizes, the title-bar drag that scrolls the
// canvas, single, group and container drags with grid and sibling snapping,
// the wheel over the preview's scroll views, the showing of a selected node
// (its tab page, its scroll views scrolled to it), the keyboard commands and
// the palette's drop target. While a gesture runs only the laid-out
// rectangles of preview elements change; the document changes when the
// shell's handler receives the gesture's callback.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "designer/canvas/design_canvas.h"
#include "designer/canvas/palette_drag.h"
#include "designer/canvas/preview_windows.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/geometry/gesture_geometry.h"
#include "src/core/base/scope_exit.h"
#include "src/core/window/window.h"
#include "src/widgets/tabs.h"

namespace kiv::designer {
namespace {

constexpr int kDefaultDesignWidth = 480;
constexpr int kDefaultDesignHeight = 360;

Rect plain(const mui::Rect& r) { return Rect{r.x, r.y, r.w, r.h}; }

// GetKeyState sets the high bit of its 16-bit result while the key is held, which makes the value
// negative; the toggle bit alone leaves it positive.
bool keyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// False for a null node and for a root, which has no parent.
bool parentIs(const DesignNode* node, const char* type) {
  return node != nullptr && node->parent != nullptr && node->parent->type == type;
}

// The walk starts at the node's parent, so a node does not count as its own ancestor, and a null
// node has none.
bool isAncestor(const DesignNode* ancestor, const DesignNode* node) {
  for (const DesignNode* n = node ? node->parent : nullptr; n != nullptr; n = n->parent) {
    if (n == ancestor) return true;
  }
  return false;
}

// Bounds of children are absolute, not relative to their parent, so moving a container means
// moving its whole subtree by the same amount.
void shiftTree(mui::Element& element, int dx, int dy) {
  element.bounds.x += dx;
  element.bounds.y += dy;
  for (const auto& child : element.children) shiftTree(*child, dx, dy);
}

// The position of an element relative to its parent element, in design units.
int relative(int coordinate, int parentCoordinate, float k) {
  // An element at 130 in a parent at 100 gives 20 at a scale of 1.5. Fractions are cut off, and an
  // element left of or above its parent reports 0.
  return std::max(0, static_cast<int>((coordinate - parentCoordinate) / k));
}

// The laid-out rectangles of a parent's children other than the excluded ones.
template <typename Excluded>
std::vector<Rect> siblingRects(const mui::Element& parent, Excluded excluded) {
  std::vector<Rect> rects;
  for (const auto& child : parent.children) {
    // Hidden children are left out so that a dragged element does not snap to something that
    // cannot be seen.
    if (!child->visible || excluded(child.get())) continue;
    rects.push_back(plain(child->bounds));
  }
  return rects;
}

}  // namespace

// Shown tab pages are settled first, even when no callback is set. The callback gets null when
// nothing is selected.
void DesignCanvas::notifySelectionChanged() {
  endShownPages();
  if (!onSelectionChanged) return;
  onSelectionChanged(document != nullptr && primary != 0 ? document->findNodeByUid(primary) : nullptr);
}

// Replaces the whole selection. The element may be null, as for the design window itself, which is
// selected by uid alone. The selection fields are set before revealSelection and the notification,
// since both read them.
void DesignCanvas::selectOnly(uint64_t uid, mui::Element* element) {
  extraSelection.clear();
  primary = uid;
  selectedPreview.reset(element);
  revealSelection();
  notifySelectionChanged();
}

void DesignCanvas::endShownPages() {
  if (shownPages.empty()) return;
  // The preview elements of the selection. The primary may have none of its
  // own yet while the shell finds it again after an edit.
  std::vector<const mui::Element*> selected;
  if (const mui::Element* element = selectedPreview.get()) {
    selected.push_back(element);
  } else if (primary != 0) {
    if (const mui::Element* element = findPreviewByUid(primary)) selected.push_back(element);
  }
  for (const uint64_t uid : extraSelection)
    if (const mui::Element* element = findPreviewByUid(uid)) selected.push_back(element);
  // Climbs from each selected element towards the canvas, so a control nested deep inside the page
  // counts as well as the page itself.
  const auto holdsSelected = [&](const mui::Element* page) {
    for (const mui::Element* element : selected)
      for (const mui::Element* e = element; e != nullptr && e != this; e = e->parent)
        if (e == page) return true;
    return false;
  };
  bool ended = false;
  // An entry is forgotten when its Tabs element is gone, kept while the page now showing holds a
  // selected control, and otherwise dropped after its Tabs went back to the design's page. The
  // predicate therefore also changes the view, and ended records whether it did.
  std::erase_if(shownPages, [&](const ShownPage& shown) {
    auto* tabs = dynamic_cast<mui::Tabs*>(shown.tabs.get());
    if (tabs == nullptr) return true;
    const int index = tabs->selected_index;
    const mui::Element* page =
        index >= 0 && static_cast<std::size_t>(index) < tabs->pages.size() ? tabs->pages[index] : nullptr;
    // The page tested is the one showing now, which need not be the one showing when the entry was
    // made.
    if (page != nullptr && holdsSelected(page)) return false;
    tabs->set_selected(shown.designPage);
    ended = true;
    return true;
  });
  if (!ended) return;
  if (window != nullptr) window->relayout();
  repaintWindow();
}

void DesignCanvas::revealSelection() {
  // A page shown for a control selected before gives way first: the one
  // selected now may be on another page of the same Tabs, or on none.
  endShownPages();
  mui::Element* selected = selectedPreview.get();
  if (selected == nullptr) return;
  // A control on a tab page that is not shown is shown with its page, as a
  // click on its tab shows it in the running window. Only the view changes:
  // the design's selected page (the one the window opens on) stays, and the
  // canvas goes back to it once no control on the shown page is selected.
  bool pageShown = false;
  // Climbs all the way to the canvas, so with Tabs nested in Tabs each hidden page on the way is
  // brought to the front.
  for (mui::Element* page = selected; page != nullptr && page != this; page = page->parent) {
    auto* tabs = dynamic_cast<mui::Tabs*>(page->parent);
    if (tabs == nullptr || !page->hidden_by_container) continue;
    const auto found = std::find(tabs->pages.begin(), tabs->pages.end(), page);
    if (found == tabs->pages.end()) continue;
    // Another selected control may already hold this Tabs on a shown page. A second entry would
    // record that page as the design's and the canvas would return to the wrong one.
    const bool noted = std::any_of(shownPages.begin(), shownPages.end(),
                                   [tabs](const ShownPage& shown) { return shown.tabs.get() == tabs; });
    if (!noted) shownPages.push_back(ShownPage{ElementRef(tabs), tabs->selected_index});
    tabs->set_selected(static_cast<int>(found - tabs->pages.begin()));
    pageShown = true;
  }
  // Has to come before the bounds are read below: the scroll arithmetic needs the rectangles laid
  // out with the new page showing.
  if (pageShown && window != nullptr) window->relayout();
  // The handles stand out of the element by half their size and their outline.
  constexpr int64_t kHandleReach = 4;
  // The sums are made in 64 bits so that extreme coordinates and heights do not overflow int.
  int64_t top = int64_t{selected->bounds.y} - kHandleReach;
  int64_t bottom = int64_t{selected->bounds.y} + selected->bounds.h + kHandleReach;
  bool scrolled = false;
  // Works from the innermost scroll view outwards, because scrolling an inner view changes what
  // the outer ones have to show.
  for (mui::Element* view = selected->parent; view != nullptr && view != this; view = view->parent) {
    if (!view->scrollable) continue;
    const int64_t viewTop = view->bounds.y;
    const int64_t viewBottom = viewTop + view->bounds.h;
    int64_t shift = 0;
    // For a view from 100 to 300, a top at 80 shifts by -20 and a bottom at 340 by 40. If the
    // selection is taller than the view, say 120 to 400, the smaller of 100 and 20 is used, so its
    // top ends at the view's top instead of being pushed out above.
    if (top < viewTop) {
      shift = top - viewTop;
    } else if (bottom > viewBottom) {
      shift = std::min(bottom - viewBottom, top - viewTop);
    }
    const int64_t range = std::max<int64_t>(0, int64_t{view->content_height} - view->bounds.h);
    const int64_t offset = std::clamp<int64_t>(int64_t{view->scroll_offset} + shift, 0, range);
    // After the clamp the shift is what the view can really scroll, which may be less than what
    // was wanted; the bounds carried to the outer view must use that amount.
    shift = offset - view->scroll_offset;
    view->scroll_offset = static_cast<int32_t>(offset);
    scrolled = scrolled || shift != 0;
    // What an outer view has to show is the part this one shows.
    top = std::max(top - shift, viewTop);
    bottom = std::min(bottom - shift, viewBottom);
  }
  // Nothing changed in the view, so neither a layout nor a repaint is needed here.
  if (!scrolled && !pageShown) return;
  if (scrolled && window != nullptr) window->relayout();
  repaintWindow();
}

void DesignCanvas::on_mouse_wheel(int delta) {
  // Over the preview the wheel goes to the scrolling element under the
  // pointer, which scrolls as it does in the running window; elsewhere, and
  // when that element hands the wheel on up its parents (back to the canvas),
  // it goes on to the canvas's parents as before.
  mui::Element* target = nullptr;
  if (!routingWheel && window != nullptr) {
    int x = window->last_mouse_x, y = window->last_mouse_y;
    // The zoomed bounds are compared with the raw pointer, so this test has to precede
    // toDesignPoint, which converts x and y in place.
    if (zoomedBounds().contains(x, y)) {
      toDesignPoint(x, y);
      // The climb ends at the first scrollable element, so the innermost view under the pointer
      // gets the wheel.
      for (mui::Element* e = elementAt(x, y); e != nullptr && e != this && target == nullptr; e = e->parent) {
        if (e->scrollable) target = e;
      }
    }
  }
  if (target == nullptr) {
    mui::Element::on_mouse_wheel(delta);
    return;
  }
  // If the target passes the wheel up its parents, this method is entered again; the flag then
  // sends it to the base class instead of back to the same target, which would recurse without
  // end. The scope exit clears the flag however the call ends.
  routingWheel = true;
  mui::ScopeExit routed([this] { routingWheel = false; });
  target->on_mouse_wheel(delta);
}

void DesignCanvas::repaintWindow() {
  if (window == nullptr) {
    invalidate();
    return;
  }
  // The overlays reach beyond the canvas, but whatever the canvas draws is
  // cut to its nearest clipping ancestor (the middle column): that area,
  // exactly, is painted again, not the palette, the structure tree and the
  // inspector beside it.
  for (const mui::Element* above = parent; above != nullptr; above = above->parent) {
    if (above->clips_children || above->scrollable) {
      const mui::Rect& r = above->bounds;
      const RECT area{r.x, r.y, r.x + r.w, r.y + r.h};
      // Without a window handle or with an empty area, the loop is left and the whole window is
      // invalidated instead.
      if (window->handle != nullptr && r.w > 0 && r.h > 0) {
        InvalidateRect(window->handle, &area, FALSE);
        return;
      }
      break;
    }
  }
  window->invalidate();
}

bool DesignCanvas::titleBarShown() const {
  return (windowFlagsSummary(activeRoot()) & mui::kWindowNoTitleBar) == 0;
}

mui::CaptionButtons DesignCanvas::captionButtons() const {
  return mui::caption_buttons_for_flags(windowFlagsSummary(activeRoot()));
}

DesignCanvas::WindowSize DesignCanvas::designWindowSize() const {
  return WindowSize{rootIntProperty("w", kDefaultDesignWidth), rootIntProperty("h", kDefaultDesignHeight)};
}

// Adds the dragged distance, converted to design units, to the size in the document: 75 at a scale
// of 1.5 turns a width of 480 into 530. The minimum sizes apply here, so the preview of the drag
// and the reported result agree.
DesignCanvas::WindowSize DesignCanvas::pendingWindowSize() const {
  const float k = scale();
  const WindowSize start = designWindowSize();
  const int w = static_cast<int>(std::lroundf(windowHandleDw / k)) + start.w;
  const int h = static_cast<int>(std::lroundf(windowHandleDh / k)) + start.h;
  return WindowSize{std::max(kMinWindowWidth, w), std::max(kMinWindowHeight, h)};
}

// A running resize is asked about first, so its cursor stays even when the pointer has run off the
// handle. After that come the selection's handles, the selection itself, the window handles and
// the title strip.
mui::CursorKind DesignCanvas::cursor_at(int x, int y) {
  toDesignPoint(x, y);
  if (activeHandle >= 0) return static_cast<mui::CursorKind>(handleCursor(activeHandle));
  if (activeWindowHandle >= 0) return static_cast<mui::CursorKind>(windowHandleCursor(activeWindowHandle));
  if (mui::Element* selected = selectedPreview.get(); selected != nullptr && !scrolledOutOfView(*selected)) {
    const int handle = handleAt(plain(selected->bounds), x, y);
    if (handle >= 0) return static_cast<mui::CursorKind>(handleCursor(handle));
    if (selected->bounds.contains(x, y)) return mui::CursorKind::SizeAll;
  }
  const int windowHandle = windowHandleAt(plain(bounds), x, y);
  if (windowHandle >= 0) return static_cast<mui::CursorKind>(windowHandleCursor(windowHandle));
  if (titleBarDrag.active) return mui::CursorKind::SizeAll;
  if (!titleBarShown()) return mui::CursorKind::Default;
  return inTitleStrip(plain(bounds), scale(), captionButtons().count, x, y) ? mui::CursorKind::SizeAll
                                                                            : mui::CursorKind::Default;
}

// Decides which gesture the press starts, first match wins: a handle of the selection, a window
// handle, the title strip, then whatever lies under the pointer. Usually at most one gesture is
// left armed, and the branches reset the others, because on_mouse_move and on_mouse_up test them
// in a fixed order and would serve a stale one first.
void DesignCanvas::on_mouse_down(int x, int y, mui::MouseButton) {
  int px = x, py = y;
  toDesignPoint(px, py);
  containerDrag = ContainerDrag{};
  activeHandle = -1;

  // A selection scrolled out of its view shows no handles to grab, so its rectangle must not catch
  // the press.
  if (mui::Element* selected = selectedPreview.get(); selected != nullptr && !scrolledOutOfView(*selected)) {
    const int handle = handleAt(plain(selected->bounds), px, py);
    if (handle >= 0) {
      activeHandle = handle;
      // The rectangle at the press is kept, and each move computes the new one from it and the
      // pointer, so rounding does not add up.
      resizeStart = selected->bounds;
      singleDrag = SingleDrag{};
      marquee.active = false;
      groupDrag.armed = false;
      repaintWindow();
      return;
    }
  }
  const int windowHandle = windowHandleAt(plain(bounds), px, py);
  if (windowHandle >= 0) {
    activeWindowHandle = windowHandle;
    windowHandlePressX = px;
    windowHandlePressY = py;
    windowHandleDw = windowHandleDh = 0;
    singleDrag = SingleDrag{};
    marquee = Marquee{};
    groupDrag = GroupDrag{};
    repaintWindow();
    return;
  }
  if (titleBarShown() && inTitleStrip(plain(bounds), scale(), captionButtons().count, px, py)) {
    // The raw pointer and the canvas position at the press are kept, since each move derives the
    // scroll from them and not from the step before.
    titleBarDrag = TitleBarDrag{true, false, x, y, requested.x, requested.y};
    activeHandle = activeWindowHandle = -1;
    singleDrag = SingleDrag{};
    marquee = Marquee{};
    groupDrag = GroupDrag{};
    repaintWindow();
    return;
  }

  uint64_t uid = 0;
  mui::Element* pressed = mappedAt(px, py, uid);
  const bool shift = keyDown(VK_SHIFT);
  const bool marqueeOnPressed = pressed != nullptr && marqueeStartsOn(uid);

  // With a selection present, Shift+press toggles the pressed element at once. On a container
  // directly in the window it may also begin an additive marquee, so there the toggle waits for a
  // release without movement.
  if (shift && pressed != nullptr && primary != 0) {
    if (marqueeOnPressed) {
      beginMarquee(px, py, true, uid, true);
      return;
    }
    toggleExtra(uid);
    singleDrag = SingleDrag{};
    marquee = Marquee{};
    groupDrag = GroupDrag{};
    repaintWindow();
    return;
  }

  const bool selected = uid != 0 && (uid == primary || extraSelection.count(uid) != 0);
  // The primary is held apart from the extra selection, so both are added up to tell a single from
  // a multiple selection.
  const std::size_t count = (primary != 0 ? 1 : 0) + extraSelection.size();

  // Uid 0 marks a press on empty canvas; a release without movement then selects the window.
  if (pressed == nullptr) {
    beginMarquee(px, py, shift, 0, false);
    return;
  }

  // Pressing a member of a multiple selection keeps the selection, so that the group can be
  // dragged. Only a release without movement narrows it to the pressed member.
  if (selected && count > 1 && !shift) {
    groupDrag = GroupDrag{};
    groupDrag.armed = true;
    groupDrag.pressX = px;
    groupDrag.pressY = py;
    groupDrag.pressedUid = uid;
    std::vector<uint64_t> members{primary};
    members.insert(members.end(), extraSelection.begin(), extraSelection.end());
    for (uint64_t member : members) {
      const DesignNode* node = document ? document->findNodeByUid(member) : nullptr;
      // Only children of a Panel are taken along; members in other containers stay selected but do
      // not move with the group.
      if (!parentIs(node, "Panel")) continue;
      if (mui::Element* element = findPreviewByUid(member)) {
        groupDrag.entries.push_back(GroupDragEntry{ElementRef(element), member, element->bounds});
      }
    }
    singleDrag = SingleDrag{};
    marquee = Marquee{};
    repaintWindow();
    return;
  }

  const DesignNode* primaryNode = document && primary != 0 ? document->findNodeByUid(primary) : nullptr;
  // With one non-empty container selected that is not a direct child of the window, a press on it
  // or on anything inside it drags the container. Selecting the pressed child instead waits for a
  // release without movement.
  if (count == 1 && primaryNode != nullptr && !shift && uid != 0 && !primaryNode->children.empty() &&
      primaryNode->parent != nullptr && primaryNode->parent->type != "Window" &&
      (uid == primary || isAncestor(primaryNode, document->findNodeByUid(uid)))) {
    containerDrag.armed = true;
    containerDrag.containerUid = primary;
    containerDrag.pressedUid = uid;
    if (mui::Element* element = findPreviewByUid(primary)) {
      containerDrag.element.reset(element);
      // The grab offset keeps the same point of the container under the pointer for the whole
      // drag.
      containerDrag.grabX = px - element->bounds.x;
      containerDrag.grabY = py - element->bounds.y;
    }
    singleDrag = SingleDrag{};
    marquee = Marquee{};
    groupDrag = GroupDrag{};
    repaintWindow();
    return;
  }

  if (marqueeOnPressed) {
    beginMarquee(px, py, shift, uid, false);
    return;
  }
  beginPlainSelection(pressed, uid, px, py);
}

// Start and current point coincide at first. The pressed uid and the toggle flag are only stored
// here; on_mouse_up uses them if the pointer never passed the threshold.
void DesignCanvas::beginMarquee(int px, int py, bool additive, uint64_t pressedUid, bool pressToggles) {
  marquee = Marquee{true, false, additive, px, py, px, py, pressedUid, pressToggles};
  singleDrag = SingleDrag{};
  groupDrag = GroupDrag{};
  repaintWindow();
}

// erase returns 0 when the uid was not selected, and only then is it inserted. The primary and uid
// 0 are left as they are, but the notification is sent in either case.
void DesignCanvas::toggleExtra(uint64_t uid) {
  if (uid != 0 && uid != primary && extraSelection.erase(uid) == 0) extraSelection.insert(uid);
  notifySelectionChanged();
}

// True for containers placed directly in the window. They cannot be dragged themselves, so a press
// on one is free to begin a marquee.
bool DesignCanvas::marqueeStartsOn(uint64_t uid) const {
  const DesignNode* node = document != nullptr && uid != 0 ? document->findNodeByUid(uid) : nullptr;
  return parentIs(node, "Window") && WidgetCatalog::instance().isContainer(node);
}

// Selects on the press and arms a single drag, replacing the former selection entirely. Unlike
// selectOnly it does not reveal the element, which was just found under the pointer.
void DesignCanvas::beginPlainSelection(mui::Element* pressed, uint64_t uid, int px, int py) {
  extraSelection.clear();
  marquee = Marquee{};
  groupDrag = GroupDrag{};
  containerDrag = ContainerDrag{};
  selectedPreview.reset(pressed);
  primary = uid;
  singleDrag = SingleDrag{};
  const DesignNode* node = document ? document->findNodeByUid(uid) : nullptr;
  // Direct children of the window cannot be dragged on the canvas.
  if (selectedPreview.alive() && node != nullptr && node->parent != nullptr && node->parent->type != "Window") {
    singleDrag.uid = uid;
    singleDrag.grabX = px - pressed->bounds.x;
    singleDrag.grabY = py - pressed->bounds.y;
  }
  notifySelectionChanged();
  repaintWindow();
}

// Serves whichever gesture is active, in a fixed order, and changes only the view. Nothing is
// reported to the shell before on_mouse_up.
void DesignCanvas::on_mouse_move(int x, int y) {
  if (titleBarDrag.active) {
    // This only tells a click from a drag at release; the scroll below follows the pointer from
    // the first pixel. Once set, it stays set even if the pointer returns.
    if (beyondThreshold(x - titleBarDrag.pressX, y - titleBarDrag.pressY, kDragThreshold)) titleBarDrag.moved = true;
    // The requested position is unscaled while the pointer is in device pixels: 30 pixels at a DPI
    // scale of 1.5 move the canvas by 20.
    const float f = window != nullptr && window->dpi_scale > 0.0f ? window->dpi_scale : 1.0f;
    int nx = static_cast<int>(std::lroundf((x - titleBarDrag.pressX) / f)) + titleBarDrag.startX;
    int ny = static_cast<int>(std::lroundf((y - titleBarDrag.pressY) / f)) + titleBarDrag.startY;
    clampScroll(nx, ny);
    requested.x = nx;
    requested.y = ny;
    if (window != nullptr) window->relayout();
    repaintWindow();
    return;
  }
  int px = x, py = y;
  toDesignPoint(px, py);

  if (activeWindowHandle >= 0) {
    // Handle 1 changes only the width and handle 2 only the height; any other changes both. Just
    // the distances are stored, and pendingWindowSize turns them into a size.
    windowHandleDw = activeWindowHandle == 2 ? 0 : px - windowHandlePressX;
    windowHandleDh = activeWindowHandle == 1 ? 0 : py - windowHandlePressY;
    repaintWindow();
    return;
  }
  if (activeHandle >= 0) {
    // If a rebuild has taken the selected preview away, there is nothing to resize and the later
    // gestures are tried.
    if (mui::Element* selected = selectedPreview.get()) {
      const Rect r = resizeByHandle(plain(resizeStart), activeHandle, px, py);
      selected->bounds = mui::Rect{r.x, r.y, r.w, r.h};
      repaintWindow();
      return;
    }
  }
  if (marquee.active) {
    marquee.currentX = px;
    marquee.currentY = py;
    if (beyondThreshold(px - marquee.startX, py - marquee.startY, kMarqueeThreshold)) marquee.moved = true;
    repaintWindow();
    return;
  }
  if (groupDrag.armed) {
    moveGroupLive(px, py);
    return;
  }
  if (containerDrag.armed) {
    mui::Element* element = containerDrag.element.get();
    if (element == nullptr) return;
    // Measured against the container's present bounds, so after each shift the next offset starts
    // from zero. Until the threshold is passed the container stays put and the offset is the full
    // distance from the press.
    const int ox = px - containerDrag.grabX - element->bounds.x;
    const int oy = py - containerDrag.grabY - element->bounds.y;
    if (!containerDrag.moved) {
      if (!beyondThreshold(ox, oy, kDragThreshold)) return;
      containerDrag.moved = true;
    }
    shiftTree(*element, ox, oy);
    repaintWindow();
    return;
  }
  if (singleDrag.uid != 0) {
    if (mui::Element* selected = selectedPreview.get()) moveSingleLive(*selected, px, py);
  }
}

// Works out where the element would land, relative to its parent or, without one, to the canvas.
// Sizes are at least 1. The grid is applied after the conversion to design units, so its steps
// mean the same at every zoom.
DesignCanvas::Placement DesignCanvas::landingPlacement(const mui::Element& element) const {
  const float k = scale();
  const mui::Rect& p = element.parent != nullptr ? element.parent->bounds : bounds;
  Placement landed{relative(element.bounds.x, p.x, k), relative(element.bounds.y, p.y, k),
                   std::max(1, static_cast<int>(element.bounds.w / k)),
                   std::max(1, static_cast<int>(element.bounds.h / k))};
  if (gridOn) {
    landed.x = snapPositionToGrid(landed.x);
    landed.y = snapPositionToGrid(landed.y);
    landed.w = snapSizeToGrid(landed.w);
    landed.h = snapSizeToGrid(landed.h);
  }
  return landed;
}

// Collects once per drag what the group can snap to. All entries must be alive, as their elements
// are used unchecked; moveGroupLive makes sure of that before calling.
void DesignCanvas::prepareGroupSnap() {
  const auto& entries = groupDrag.entries;
  // Set before the early return, so a group without a common parent is not examined again on each
  // move.
  groupDrag.snapReady = true;
  mui::Element* common = entries.empty() ? nullptr : entries.front().element.get()->parent;
  // Members with different parents share no siblings to align with, so such a group moves without
  // snapping.
  for (const GroupDragEntry& entry : entries) {
    if (entry.element.get()->parent != common) common = nullptr;
  }
  groupDrag.commonParent.reset(common);
  if (common == nullptr) return;
  // Box around all members as they stood at the press. Members at 10,10 sized 40 x 20 and at 70,30
  // sized 50 x 30 give a box at 10,10 sized 110 x 50.
  int64_t left = entries.front().start.x, top = entries.front().start.y;
  int64_t right = left + entries.front().start.w, bottom = top + entries.front().start.h;
  for (const GroupDragEntry& entry : entries) {
    left = std::min<int64_t>(left, entry.start.x);
    top = std::min<int64_t>(top, entry.start.y);
    right = std::max<int64_t>(right, int64_t{entry.start.x} + entry.start.w);
    bottom = std::max<int64_t>(bottom, int64_t{entry.start.y} + entry.start.h);
  }
  groupDrag.startBox = mui::Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                 static_cast<int>(bottom - top)};
  // The members are excluded from the targets, otherwise the group would snap to itself.
  std::set<const mui::Element*> members;
  for (const GroupDragEntry& entry : entries) members.insert(entry.element.get());
  groupDrag.snapTargets =
      siblingRects(*common, [&members](const mui::Element* child) { return members.count(child) != 0; });
  // The parent's own rectangle is added so that the group also snaps to its edges.
  groupDrag.snapTargets.push_back(plain(common->bounds));
}

void DesignCanvas::moveGroupLive(int px, int py) {
  const int dx = px - groupDrag.pressX;
  const int dy = py - groupDrag.pressY;
  if (!groupDrag.moved) {
    if (!beyondThreshold(dx, dy, kDragThreshold)) return;
    groupDrag.moved = true;
  }
  verticalGuides.clear();
  horizontalGuides.clear();
  auto& entries = groupDrag.entries;
  // A rebuild may have taken members away under the gesture: it ends here.
  const bool allAlive = std::all_of(entries.begin(), entries.end(),
                                    [](const GroupDragEntry& entry) { return entry.element.alive(); });
  // The check has to precede prepareGroupSnap and the moving loop, which both dereference the
  // elements.
  if (!allAlive) {
    resetInteraction();
    repaintWindow();
    return;
  }
  if (!groupDrag.snapReady) prepareGroupSnap();
  int offsetX = 0, offsetY = 0;
  // Holding Alt turns snapping off for this move; it is read anew each time, so it can be pressed
  // or let go in mid-drag.
  if (!keyDown(VK_MENU) && groupDrag.commonParent.alive()) {
    const mui::Rect& box = groupDrag.startBox;
    const int boxX = box.x + dx;
    const int boxY = box.y + dy;
    const SnapGuides snap = snapMoveRect(boxX, boxY, box.w, box.h, groupDrag.snapTargets);
    // The box is snapped as a whole and its correction is applied to each member, which keeps
    // their arrangement unchanged.
    offsetX = snap.x - boxX;
    offsetY = snap.y - boxY;
    verticalGuides.assign(snap.verticalGuides.begin(), snap.verticalGuides.end());
    horizontalGuides.assign(snap.horizontalGuides.begin(), snap.horizontalGuides.end());
  }
  for (const GroupDragEntry& entry : entries) {
    mui::Element* element = entry.element.get();
    // Counted from the start rectangle, not from the last position, so snap corrections of earlier
    // moves do not add up.
    element->bounds.x = entry.start.x + dx + offsetX;
    element->bounds.y = entry.start.y + dy + offsetY;
  }
  repaintWindow();
}

// Moves one element under the pointer in three stages: grid, alignment with siblings, equal
// spacing. A later stage may override an earlier one, so their order decides where the element
// ends up.
void DesignCanvas::moveSingleLive(mui::Element& element, int px, int py) {
  int nx = px - singleDrag.grabX;
  int ny = py - singleDrag.grabY;
  mui::Element* parentElement = element.parent;
  if (!singleDrag.moving) {
    if (!beyondThreshold(nx - element.bounds.x, ny - element.bounds.y, kDragThreshold)) return;
    singleDrag.moving = true;
    if (parentElement != nullptr) {
      // Collected once, when the drag passes its threshold. The plain sibling list serves the
      // equal-spacing search, while the alignment targets also include the parent.
      singleDrag.siblings =
          siblingRects(*parentElement, [&element](const mui::Element* child) { return child == &element; });
      singleDrag.snapTargets = singleDrag.siblings;
      singleDrag.snapTargets.push_back(plain(parentElement->bounds));
    }
  }
  if (gridOn && parentElement != nullptr) {
    const float k = scale();
    const float step = static_cast<float>(kHandlerGridStep);
    const mui::Rect& p = parentElement->bounds;
    // Rounds the distance from the parent in design units and converts it back. With a step of 8,
    // a scale of 1.5 and a parent at 100, 131 is 20.67 units or 2.58 steps; that rounds to 3
    // steps, which is 36, so the element goes to 136.
    nx = static_cast<int>(std::roundf((nx - p.x) / k / step) * step * k + static_cast<float>(p.x));
    ny = static_cast<int>(std::roundf((ny - p.y) / k / step) * step * k + static_cast<float>(p.y));
  }
  verticalGuides.clear();
  horizontalGuides.clear();
  spacing = Spacing{};
  const bool alt = keyDown(VK_MENU);
  // Alt skips alignment and equal spacing but not the grid above.
  if (!alt && parentElement != nullptr) {
    const SnapGuides snap = snapMoveRect(nx, ny, element.bounds.w, element.bounds.h, singleDrag.snapTargets);
    nx = snap.x;
    ny = snap.y;
    verticalGuides.assign(snap.verticalGuides.begin(), snap.verticalGuides.end());
    horizontalGuides.assign(snap.horizontalGuides.begin(), snap.horizontalGuides.end());

    // Starts from the aligned position. An axis that already has a guide keeps it, so equal
    // spacing acts only on an axis where alignment found nothing.
    const SpacingSnap even = snapEqualSpacing(nx, ny, element.bounds.w, element.bounds.h, singleDrag.siblings);
    if (even.foundX && verticalGuides.empty()) {
      nx = even.x;
      spacing.horizontalShown = true;
      spacing.leftEdge = even.leftEdge;
      spacing.rightEdge = even.rightEdge;
      spacing.horizontalGap = even.gapX;
    }
    if (even.foundY && horizontalGuides.empty()) {
      ny = even.y;
      spacing.verticalShown = true;
      spacing.topEdge = even.topEdge;
      spacing.bottomEdge = even.bottomEdge;
      spacing.verticalGap = even.gapY;
    }
  }
  element.bounds.x = nx;
  element.bounds.y = ny;
  repaintWindow();
}

// Ends the active gesture and reports its result in design units. The gesture's state is cleared
// before a callback runs, so a handler that rebuilds the canvas does not meet a gesture still in
// progress. Where no callback is made, a repaint removes the gesture's overlays.
void DesignCanvas::on_mouse_up(int, int, mui::MouseButton) {
  const float k = scale();
  const DesignNode* root = activeRoot();
  const uint64_t rootUid = root ? root->uid : 0;

  if (titleBarDrag.active) {
    titleBarDrag.active = false;
    // A press on the title strip without movement is a click on the window, which is selected by
    // its uid without a preview element.
    if (!titleBarDrag.moved) {
      selectOnly(rootUid, nullptr);
    }
    repaintWindow();
    return;
  }

  if (activeWindowHandle >= 0) {
    const WindowSize before = designWindowSize();
    // Must be read before the distances are cleared below, as it is computed from them.
    const WindowSize after = pendingWindowSize();
    activeWindowHandle = -1;
    windowHandleDw = windowHandleDh = 0;
    if ((after.w != before.w || after.h != before.h) && onWindowResize) {
      // The callback is called through a copy, so the function stays alive even if its handler
      // replaces the member; the other reports here do the same.
      auto report = onWindowResize;
      report(after.w, after.h);
    } else {
      repaintWindow();
    }
    return;
  }

  if (marquee.active) {
    const Marquee ended = marquee;
    marquee = Marquee{};
    if (ended.moved) {
      if (onMarquee) {
        auto report = onMarquee;
        // The points are passed in the order they were made, not sorted, so the current one may
        // lie left of or above the start.
        report(ended.startX, ended.startY, ended.currentX, ended.currentY, ended.additive);
      }
    } else if (ended.pressedUid == 0) {
      selectOnly(rootUid, nullptr);
    } else if (ended.pressToggles) {
      toggleExtra(ended.pressedUid);
    } else {
      selectOnly(ended.pressedUid, findPreviewByUid(ended.pressedUid));
    }
    repaintWindow();
    return;
  }

  if (groupDrag.armed) {
    GroupDrag ended = std::move(groupDrag);
    // A moved-from value has no defined content, so the member is given a fresh one.
    groupDrag = GroupDrag{};
    verticalGuides.clear();
    horizontalGuides.clear();
    if (ended.moved) {
      std::vector<NodeMove> moves;
      for (const GroupDragEntry& entry : ended.entries) {
        mui::Element* element = entry.element.get();
        // Members whose preview has gone or has no parent are left out; the rest of the group is
        // still reported.
        if (element == nullptr || element->parent == nullptr) continue;
        const mui::Rect& p = element->parent->bounds;
        moves.push_back(NodeMove{entry.uid, relative(element->bounds.x, p.x, k), relative(element->bounds.y, p.y, k)});
      }
      if (!moves.empty() && onGroupMove) {
        auto report = onGroupMove;
        report(moves);
      } else {
        repaintWindow();
      }
    } else {
      selectOnly(ended.pressedUid, findPreviewByUid(ended.pressedUid));
      repaintWindow();
    }
    return;
  }

  if (containerDrag.armed) {
    const ContainerDrag ended = containerDrag;
    containerDrag = ContainerDrag{};
    // A click without a drag goes through to the child that was pressed, which replaces its
    // container as the selection.
    if (!ended.moved) {
      selectOnly(ended.pressedUid, findPreviewByUid(ended.pressedUid));
      repaintWindow();
      return;
    }
    mui::Element* element = ended.element.get();
    if (element != nullptr && element->parent != nullptr && onMove) {
      const mui::Rect& p = element->parent->bounds;
      auto report = onMove;
      report(ended.containerUid, relative(element->bounds.x, p.x, k), relative(element->bounds.y, p.y, k));
    } else {
      repaintWindow();
    }
    return;
  }

  if (activeHandle >= 0) {
    activeHandle = -1;
    mui::Element* element = selectedPreview.get();
    if (element != nullptr && element->parent != nullptr && document != nullptr && onResize) {
      const mui::Rect& p = element->parent->bounds;
      auto report = onResize;
      // The size is cut to whole design units and kept at 1 or more: 100 at a scale of 1.5 becomes
      // 66, and a collapsed width still reports 1.
      report(primary, relative(element->bounds.x, p.x, k), relative(element->bounds.y, p.y, k),
             std::max(1, static_cast<int>(element->bounds.w / k)), std::max(1, static_cast<int>(element->bounds.h / k)));
    } else {
      repaintWindow();
    }
    return;
  }

  if (singleDrag.uid != 0) {
    const SingleDrag ended = singleDrag;
    singleDrag = SingleDrag{};
    verticalGuides.clear();
    horizontalGuides.clear();
    spacing = Spacing{};
    mui::Element* element = selectedPreview.get();
    // A press that never passed the threshold has moved nothing and falls through to the repaint
    // at the end.
    if (ended.moving && element != nullptr && element->parent != nullptr && document != nullptr && onMove) {
      auto report = onMove;
      // Coordinates mean something only to a child of a Panel, so only there is the new position
      // reported.
      if (parentIs(document->findNodeByUid(ended.uid), "Panel")) {
        const mui::Rect& p = element->parent->bounds;
        report(ended.uid, relative(element->bounds.x, p.x, k), relative(element->bounds.y, p.y, k));
      } else {
        // The node's container places its children itself: only the preview
        // has to be put back.
        report(ended.uid, -1, -1);
      }
      return;
    }
  }
  repaintWindow();
}

void DesignCanvas::on_double_click(int x, int y, mui::MouseButton) {
  toDesignPoint(x, y);
  uint64_t uid = 0;
  mui::Element* pressed = mappedAt(x, y, uid);
  if (uid == 0) return;
  // A double click may hit an element other than the primary, for instance a child of the selected
  // container, so the selection follows before text editing starts.
  if (uid != primary) {
    selectedPreview.reset(pressed);
    primary = uid;
    notifySelectionChanged();
  }
  if (onEditText) onEditText(uid);
}

void DesignCanvas::on_key_down(int key, int modifiers) {
  // Ignores a command that has no handler, and runs a copy so that the handler may replace the
  // member while it runs.
  const auto run = [](const std::function<void()>& callback) {
    if (callback) {
      auto copy = callback;
      copy();
    }
  };
  if ((modifiers & mui::ModifierCtrl) != 0) {
    switch (key) {
      case 'Z':
        run((modifiers & mui::ModifierShift) != 0 ? onRedo : onUndo);
        break;
      case 'Y':
        run(onRedo);
        break;
      case 'D':
        run(onDuplicate);
        break;
      case 'C':
        run(onCopy);
        break;
      case 'V':
        run(onPaste);
        break;
      default:
        break;
    }
    // Ctrl combinations end here whether known or not, so Ctrl with an arrow or Delete neither
    // nudges nor deletes.
    return;
  }
  if (key == VK_DELETE || key == VK_BACK) {
    run(onDelete);
    return;
  }
  // Shift makes an arrow key move by 10 instead of 1.
  const int n = (modifiers & mui::ModifierShift) != 0 ? 10 : 1;
  int dx = 0, dy = 0;
  switch (key) {
    case VK_LEFT:
      dx = -n;
      break;
    case VK_UP:
      dy = -n;
      break;
    case VK_RIGHT:
      dx = n;
      break;
    case VK_DOWN:
      dy = n;
      break;
    default:
      return;
  }
  if (onNudge) {
    auto report = onNudge;
    report(dx, dy);
  }
}

// Finds the container that a palette item dropped at this point would go into, with its rectangle
// and the drop position inside it. The state stays invalid when there is no root or the pointer is
// outside the zoomed canvas.
void DesignCanvas::paletteDropTarget(int x, int y, PaletteDragState& state) {
  state.valid = false;
  const DesignNode* root = activeRoot();
  if (root == nullptr || !zoomedBounds().contains(x, y)) return;
  int px = x, py = y;
  toDesignPoint(px, py);
  const uint64_t uid = uidAt(px, py);
  const DesignNode* node = uid != 0 && document != nullptr ? document->findNodeByUid(uid) : nullptr;

  const DesignNode* target = nullptr;
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  // Over a control that holds no children, the drop goes to the container around it.
  if (node != nullptr) target = catalog.isContainer(node) ? node : node->parent;
  // Over empty canvas the window's first child is preferred if it is a container, so an item
  // dropped beside the form still lands in the form; otherwise the root takes it.
  if (target == nullptr) {
    const DesignNode* first = root->children.empty() ? nullptr : root->children.front().get();
    target = catalog.isContainer(first) ? first : root;
  }
  state.targetUid = target->uid;
  mui::Element* element = target == root ? nullptr : findPreviewByUid(target->uid);
  // The canvas bounds stand for the root, and also for a target whose preview element cannot be
  // found.
  state.targetRect = element != nullptr ? element->bounds : bounds;
  state.valid = true;
  const float k = scale();
  // Relative to the target in design units: a pointer at 160 over a target at 100 gives 40 at a
  // scale of 1.5, and a negative distance becomes 0.
  state.dropX = std::max(0, static_cast<int>((px - state.targetRect.x) / k));
  state.dropY = std::max(0, static_cast<int>((py - state.targetRect.y) / k));
}

}  // namespace kiv::designer
