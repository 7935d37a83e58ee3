#pragma once
// The designer's drawing surface: shows the active design window at a zoom
// factor. Its children are the live preview (real library elements built from
// the design nodes); the canvas itself draws a simulated title bar, border and
// layout grid around them and the selection overlay over them, and answers
// every hit test inside its zoomed area itself, so the preview elements never
// receive input, but for the wheel, which it hands to the scrolling element
// under the pointer. Gestures end in one of 15 callbacks that the shell binds.
//
// Coordinates: window coordinates are the main window's physical pixels;
// unzoomed coordinates are the physical pixels the preview is laid out in
// (the canvas's laid-out rectangle is the design window at zoom 1); design
// units are the document's logical pixels, relative to the parent element.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "designer/canvas/element_ref.h"
#include "designer/canvas/preview_map.h"
#include "designer/document/document.h"
#include "designer/document/geometry/editing_geometry.h"
#include "src/core/element/element.h"
#include "src/core/element/rect.h"
#include "src/core/theme/theme.h"
#include "src/core/window/title_bar.h"

namespace kiv::designer {

struct PaletteDragState;

class DesignCanvas : public mui::Element {
 public:
  struct NodeMove {
    uint64_t uid = 0;
    int x = 0;
    int y = 0;
  };
  struct GroupDragEntry {
    ElementRef element;
    uint64_t uid = 0;
    mui::Rect start;
  };

  DesignCanvas();
  ~DesignCanvas() override;

  std::wstring_view type_name() const override;
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override;
  void paint_overlay(mui::RenderContext& ctx, const mui::Theme& theme) override;
  void prepare_context_menu(int x, int y) override;
  void prepare_paint(mui::RenderContext& ctx) override;
  void paint_tree(mui::RenderContext& ctx, const mui::Theme& theme, const mui::Rect* dirty) override;
  mui::Element* hit_test(int x, int y) override;
  mui::CursorKind cursor_at(int x, int y) override;
  void on_mouse_down(int x, int y, mui::MouseButton button) override;
  void on_double_click(int x, int y, mui::MouseButton button) override;
  void on_mouse_up(int x, int y, mui::MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_mouse_wheel(int delta) override;
  void on_key_down(int key, int modifiers) override;

  // Where a palette drag with the pointer at window point (x, y) would drop:
  // fills the state's target, its area and the drop position.
  void paletteDropTarget(int x, int y, PaletteDragState& state);

  // The laid-out rectangle at the zoom factor.
  mui::Rect zoomedBounds() const;
  // Window point to unzoomed point (unchanged at zoom 1).
  void toDesignPoint(int& x, int& y) const;
  // Laid-out width over requested width: unzoomed pixels per design unit.
  float scale() const;
  // The deepest visible preview element under an unzoomed point, or null.
  mui::Element* elementAt(int x, int y);
  // The element or its nearest ancestor that stands for a design node.
  mui::Element* mappedAncestor(mui::Element* element) const;
  // The element that stands for the node under an unzoomed point, with the
  // node's uid; null (and uid 0) for none.
  mui::Element* mappedAt(int x, int y, uint64_t& uid);
  // The uid of the node under an unzoomed point, 0 for none.
  uint64_t uidAt(int x, int y);
  // The first preview element (pre-order) that stands for the node.
  mui::Element* findPreviewByUid(uint64_t uid);
  // Selects nothing; a tab page shown for a control gives way to the
  // design's selected page.
  void clearSelection();
  void resetInteraction();
  // The selection changed: each tab page shown for a control that no longer
  // holds a selected control gives way to the design's selected page
  // (endShownPages), and the primary's node (null for none) is reported
  // through onSelectionChanged.
  void notifySelectionChanged();
  // A single selection of the node and its preview element, reported and
  // scrolled into view.
  void selectOnly(uint64_t uid, mui::Element* element);
  // Shows the tab pages that hold the primary's preview element, and scrolls
  // the scrolling elements between it and the canvas, innermost first, each
  // as little as it takes, so that the element shows with its handles (as
  // much of it as the view holds, from its top). Nothing moves for an
  // element that shows already. The design's own selected pages stay; a
  // page shown so lasts while a control on it is selected (the rebuilds
  // call this again for the new preview), and ends with that selection.
  void revealSelection();
  // Whether the preview element lies wholly outside the visible part of a
  // scrolling or clipping element between it and the canvas (a button
  // scrolled out of its scroll view): its outline and handles are not drawn
  // and do not answer presses until it is scrolled back.
  bool scrolledOutOfView(const mui::Element& element) const;
  // Keeps a requested canvas position (design units in the container) inside
  // the free area of the container.
  void clampScroll(int& x, int& y) const;
  // The root node of the active surface, or null.
  const DesignNode* activeRoot() const;
  // Zoom used for geometry: a factor that is not positive counts as 1.
  float effectiveZoom() const { return zoom > 0.0f ? zoom : 1.0f; }

  // ---- state open to the shell and the gesture handlers ----------------------------
  PreviewUidMap previewUids;
  Document* document = nullptr;
  uint64_t primary = 0;
  ElementRef selectedPreview;
  std::set<uint64_t> extraSelection;

  struct Marquee {
    bool active = false;
    bool moved = false;
    bool additive = false;
    int startX = 0, startY = 0;
    int currentX = 0, currentY = 0;
    // Set when the press landed on a container the canvas cannot drag: a
    // release that did not move is a click on it, which selects it or, with
    // Shift, adds it to or takes it from the extra selection.
    uint64_t pressedUid = 0;
    bool pressToggles = false;
  } marquee;

  struct GroupDrag {
    std::vector<GroupDragEntry> entries;
    bool armed = false;
    bool moved = false;
    int pressX = 0, pressY = 0;
    uint64_t pressedUid = 0;
    // Fixed for the whole drag, worked out on its first move past the
    // threshold: the members' common parent (empty when they have none), the
    // box around their start rectangles and what that box snaps to.
    bool snapReady = false;
    ElementRef commonParent;
    mui::Rect startBox;
    std::vector<Rect> snapTargets;
  } groupDrag;

  struct ContainerDrag {
    bool armed = false;
    bool moved = false;
    int grabX = 0, grabY = 0;
    uint64_t containerUid = 0;
    uint64_t pressedUid = 0;
    // The container's preview element, found when the button went down.
    ElementRef element;
  } containerDrag;

  std::vector<int> verticalGuides;
  std::vector<int> horizontalGuides;

  struct Spacing {
    bool horizontalShown = false;
    bool verticalShown = false;
    int leftEdge = 0, rightEdge = 0, horizontalGap = 0;
    int topEdge = 0, bottomEdge = 0, verticalGap = 0;
  } spacing;

  PaletteDragState* dragState = nullptr;
  bool gridOn = false;
  float zoom = 1.0f;
  bool autoFit = true;
  int topInset = 48;
  int sideInset = 0;

  struct TitleBarDrag {
    bool active = false;
    bool moved = false;
    int pressX = 0, pressY = 0;
    int startX = 0, startY = 0;
  } titleBarDrag;

  std::function<void(const DesignNode* node)> onSelectionChanged;
  std::function<void(uint64_t uid, int x, int y)> onMove;
  std::function<void(uint64_t uid, int x, int y, int w, int h)> onResize;
  std::function<void()> onDelete;
  std::function<void(int dx, int dy)> onNudge;
  std::function<void()> onUndo;
  std::function<void()> onRedo;
  std::function<void()> onDuplicate;
  std::function<void()> onCopy;
  std::function<void()> onPaste;
  std::function<void(int w, int h)> onWindowResize;
  std::function<void(uint64_t uid)> onEditText;
  std::function<void(uint64_t uid, bool onWindow)> onContextMenu;
  std::function<void(int x0, int y0, int x1, int y1, bool additive)> onMarquee;
  std::function<void(const std::vector<NodeMove>& moves)> onGroupMove;

  // The design's palette; installed as the theme override when the design
  // window forces a light or dark theme.
  mui::Theme designTheme;

  struct SingleDrag {
    uint64_t uid = 0;
    bool moving = false;
    int grabX = 0, grabY = 0;
    // Fixed for the whole drag, taken when it passes the threshold: the
    // visible siblings' rectangles, and those with the parent's rectangle.
    std::vector<Rect> siblings;
    std::vector<Rect> snapTargets;
  } singleDrag;

  int activeHandle = -1;
  mui::Rect resizeStart;

  int activeWindowHandle = -1;
  int windowHandlePressX = 0, windowHandlePressY = 0;
  int windowHandleDw = 0, windowHandleDh = 0;

  struct Placement {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
  };
  // Where a moved or resized element lands, in design units relative to its
  // parent element: what the gesture reports, on the grid when it is on, as
  // the move or resize is committed.
  Placement landingPlacement(const mui::Element& element) const;
  // The label over an element being moved or resized ("X 16   Y 24", with
  // the size during a resize); empty when no such gesture runs.
  std::wstring positionLabel() const;

 private:
  // Repaints the owner window's area that the canvas can draw on.
  void repaintWindow();
  // The part of the preview that can show, in unzoomed coordinates: the area
  // of the clipping ancestors, cut to `dirty` (window coordinates) when there
  // is one, mapped through the zoom.
  mui::Rect shownPreviewArea(const mui::Rect* dirty) const;
  bool titleBarShown() const;
  // The caption buttons the design window's settings give it at run time.
  mui::CaptionButtons captionButtons() const;
  // An integer property of the active root, or the fallback.
  int rootIntProperty(const char* key, int fallback) const;
  struct WindowSize {
    int w = 0;
    int h = 0;
  };
  // The design window's size in design units, as the document has it.
  WindowSize designWindowSize() const;
  // The size the running window-handle drag gives the design window.
  WindowSize pendingWindowSize() const;
  void beginPlainSelection(mui::Element* pressed, uint64_t uid, int px, int py);
  void beginMarquee(int px, int py, bool additive, uint64_t pressedUid, bool pressToggles);
  // Shift+click: a node other than the primary joins the extra selection or
  // leaves it.
  void toggleExtra(uint64_t uid);
  // Whether a drag from the node draws a marquee: a container the canvas
  // cannot move (a direct child of the window, such as a form panel that
  // fills it) would otherwise catch every press over it.
  bool marqueeStartsOn(uint64_t uid) const;
  void prepareGroupSnap();
  void moveGroupLive(int px, int py);
  void moveSingleLive(mui::Element& element, int px, int py);
  void paintTitleBar(mui::RenderContext& ctx, const mui::Theme& theme, const DesignNode* root, float s);

  // Set while the wheel is handed to a preview element: the wheel that element
  // passes up its parents goes on past the canvas.
  bool routingWheel = false;

  // A Tabs element of the preview that revealSelection turned to the page of
  // a selected control, with the page it was built on: the design's
  // selected page, which the canvas shows otherwise. A rebuilt preview's
  // Tabs starts on the design's page again, and this one reads as gone.
  struct ShownPage {
    ElementRef tabs;
    int designPage = 0;
  };
  std::vector<ShownPage> shownPages;
  // Turns each Tabs of shownPages whose shown page holds none of the
  // selected controls (the primary and the extra selection, at any depth of
  // the page) back to the design's page, and forgets it. Only the view
  // changes, as with revealSelection: the design and its history stay.
  void endShownPages();
};

}  // namespace kiv::designer
