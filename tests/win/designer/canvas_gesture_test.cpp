// Canvas gestures driven by posted mouse and key messages on the designer's
// main window: a palette drop, a grid drag, a handle resize, a marquee, a
// group move, a nudge, undo and redo, then a save compared with a golden
// design; and the tolerances that separate clicks from drags.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "designer/app/designer_startup.h"
#include "designer/app/edit_actions.h"
#include "designer/app/gesture_handlers.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/outline_tree.h"
#include "designer/canvas/palette_drag.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/geometry/gesture_geometry.h"
#include "designer/document/text_conversion.h"
#include "src/core/layout/item_rows.h"
#include "src/core/window/window.h"
#include "src/widgets/context_menu.h"
#include "src/widgets/tabs.h"
#include "tests/support/harness/posted_input.h"
#include "tests/unit/catalog/golden.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

int KivImpl_UI_ThemeSetMode(HWND window, int mode);
int KivImpl_UI_ScrollBy(HWND window, int id, int delta);

namespace kiv::designer {
namespace {

using designer_test::SavingDialogs;

struct Point {
  int x = 0, y = 0;
};

Point centre(const mui::Rect& r) { return Point{r.x + r.w / 2, r.y + r.h / 2}; }

PaletteButton* findPaletteButton(mui::Element& parent, const std::string& type) {
  for (const auto& child : parent.children) {
    if (auto* button = dynamic_cast<PaletteButton*>(child.get()); button != nullptr && button->type == type) {
      return button;
    }
    if (PaletteButton* inner = findPaletteButton(*child, type)) return inner;
  }
  return nullptr;
}

// The update rectangles of the frames a window paints while this lives: its
// window procedure is wrapped for the time, so that every WM_PAINT the pump
// hands it is seen with the area it repaints.
class PaintedFrames {
 public:
  explicit PaintedFrames(HWND window) : window_(window) {
    current_ = this;
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintedFrames::record)));
  }
  ~PaintedFrames() {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    current_ = nullptr;
  }
  PaintedFrames(const PaintedFrames&) = delete;
  PaintedFrames& operator=(const PaintedFrames&) = delete;

  // How many of the frames painted some of the area.
  int touching(const mui::Rect& area) const {
    int count = 0;
    for (const RECT& frame : frames_) {
      if (frame.left < area.x + area.w && area.x < frame.right && frame.top < area.y + area.h && area.y < frame.bottom)
        ++count;
    }
    return count;
  }

 private:
  static LRESULT CALLBACK record(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    PaintedFrames* self = current_;
    if (message == WM_PAINT) {
      RECT area{};
      if (GetUpdateRect(window, &area, FALSE)) self->frames_.push_back(area);
    }
    return CallWindowProcW(self->original_, window, message, wparam, lparam);
  }

  HWND window_;
  WNDPROC original_ = nullptr;
  std::vector<RECT> frames_;
  static inline PaintedFrames* current_ = nullptr;
};

// Bilingual: the cases that switch the designer's language find the packs
// read, whichever cases ran before them.
class CanvasGestures : public designer_test::BilingualDesigner<SavingDialogs> {
 protected:
  void SetUp() override {
    BilingualDesigner::SetUp();
    if (HasFatalFailure()) return;
    // 100 % zoom: window points and unzoomed canvas points coincide.
    for (int step = 0; step < 3; ++step) cycleZoom(shell_);
    ASSERT_EQ(shell_.zoomStep, 3);
    pump();
    ASSERT_FLOAT_EQ(shell_.canvas->zoom, 1.0f);
    ASSERT_TRUE(shell_.canvas->gridOn);
  }
  void TearDown() override {
    harness::hold_keys({});
    closeDesigner();
    currentLanguage().clear();
    pump();
    harness::park_real_pointer();
  }

  // Posts a mouse message at a client point, the real pointer put there
  // first (real_pointer.h says why), and handles it.
  void post(UINT message, WPARAM wparam, Point at) {
    ASSERT_TRUE(harness::post_pointer(shell_.hwnd, message, wparam, at.x, at.y));
    pump();
  }
  void press(Point at) { post(WM_LBUTTONDOWN, MK_LBUTTON, at); }
  void moveTo(Point at) { post(WM_MOUSEMOVE, MK_LBUTTON, at); }
  void release(Point at) { post(WM_LBUTTONUP, 0, at); }
  // A press, a few intermediate moves and the release; `held` runs just
  // before the release.
  void drag(Point from, Point to, const std::function<void()>& held = {}) {
    press(from);
    for (int i = 1; i <= 4; ++i) {
      moveTo(Point{from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    }
    if (held) held();
    release(to);
  }
  void key(int virtualKey, std::initializer_list<int> held = {}) {
    harness::hold_keys(held);
    ASSERT_TRUE(PostMessageW(shell_.hwnd, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1));
    pump();
    harness::hold_keys({});
  }

  mui::Element& preview(uint64_t uid) {
    mui::Element* element = shell_.canvas->findPreviewByUid(uid);
    EXPECT_NE(element, nullptr) << uid;
    static mui::Element none;
    return element ? *element : none;
  }
  // A point of the form panel given in design units relative to it.
  Point inForm(int x, int y) {
    const mui::Rect& r = preview(form()->uid).bounds;
    return Point{r.x + x, r.y + y};
  }
  // Turns the wheel by `notches` (negative: towards the user) with the
  // pointer at a client point.
  void wheel(Point at, int notches) {
    post(WM_MOUSEMOVE, 0, at);
    POINT screen{at.x, at.y};
    ClientToScreen(shell_.hwnd, &screen);
    const WORD delta = static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA));
    ASSERT_TRUE(PostMessageW(shell_.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y)));
    pump();
  }
  // A scroll view on the free right part of the form, with 40 buttons
  // dropped into it one after another; the view's uid and the buttons' uids.
  uint64_t scrollViewOfButtons(std::vector<uint64_t>& buttons) {
    dropFromPalette(shell_, "ScrollView", form()->uid, 272, 96);
    const DesignNode* view = form()->children.back().get();
    EXPECT_EQ(view->type, "ScrollView") << toUtf8(status());
    for (int i = 0; i < 40; ++i) dropFromPalette(shell_, "Button", view->uid, 0, 0);
    buttons.clear();
    for (const auto& child : view->children) buttons.push_back(child->uid);
    EXPECT_EQ(buttons.size(), 40u) << toUtf8(status());
    pump();
    return view->uid;
  }
  // Whether the node's preview element lies wholly in the scroll view's
  // visible part, top to bottom.
  bool showsIn(uint64_t uid, uint64_t viewUid) {
    const mui::Rect& b = preview(uid).bounds;
    const mui::Rect& v = preview(viewUid).bounds;
    return b.y >= v.y && b.y + b.h <= v.y + v.h;
  }
  // The button whose preview element is under the point, 0 for none.
  uint64_t buttonAt(const std::vector<uint64_t>& buttons, Point at) {
    for (uint64_t uid : buttons) {
      if (preview(uid).bounds.contains(at.x, at.y)) return uid;
    }
    return 0;
  }
};

// Whether each channel of the pixel lies within `tolerance` of the colour's.
bool closeTo(uint32_t pixel, uint32_t colour, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(render_test::channel(pixel, shift) - render_test::channel(colour, shift)) > tolerance) return false;
  }
  return true;
}

TEST_F(CanvasGestures, ScriptedEditingEndsAtTheGoldenDesign) {
  // Drop a Button from the palette into free space of the form.
  PaletteButton* paletteButton = findPaletteButton(*shell_.window->root, "Button");
  ASSERT_NE(paletteButton, nullptr);
  drag(centre(paletteButton->bounds), inForm(300, 200), [this] {
    EXPECT_TRUE(shell_.paletteDrag.dragging);
    EXPECT_TRUE(shell_.paletteDrag.valid);
    EXPECT_EQ(shell_.paletteDrag.targetUid, form()->uid);
    EXPECT_EQ(shell_.paletteDrag.dropX, 300);
    EXPECT_FALSE(snapshot(L"designer_palette_drag").empty());
  });
  ASSERT_EQ(form()->children.size(), 4u) << toUtf8(status());
  DesignNode* added = form()->children.back().get();
  EXPECT_EQ(added->type, "Button");
  EXPECT_EQ(added->x, 300);
  EXPECT_EQ(added->y, 200);
  EXPECT_EQ(shell_.canvas->primary, added->uid);
  EXPECT_NE(status().find(L"（可撤销）"), std::wstring::npos) << toUtf8(status());
  const uint64_t uid = added->uid;

  // Drag it by (37, 21) with the grid on: it lands on (336, 224), as the
  // label over it says while it is held.
  const mui::Rect start = preview(uid).bounds;
  std::wstring label;
  drag(centre(start), Point{centre(start).x + 37, centre(start).y + 21},
       [&] { label = shell_.canvas->positionLabel(); });
  EXPECT_EQ(added->x, 336);
  EXPECT_EQ(added->y, 224);
  EXPECT_EQ(label, L"X 336   Y 224");
  EXPECT_EQ(status(), L"已移动（可撤销）");

  // Resize by the bottom-right handle by (-11, +13): 109 x 45 snaps to 112 x 48,
  // and the label shows the snapped size while the handle is held.
  const mui::Rect before = preview(uid).bounds;
  const int w0 = added->w, h0 = added->h;
  drag(Point{before.x + before.w, before.y + before.h}, Point{before.x + before.w - 11, before.y + before.h + 13},
       [&] {
         label = shell_.canvas->positionLabel();
         snapshot(L"designer_resize_label");
       });
  EXPECT_EQ(added->x, 336);
  EXPECT_EQ(added->y, 224);
  EXPECT_EQ(added->w, ((w0 - 11 + 4) / 8) * 8);
  EXPECT_EQ(added->h, ((h0 + 13 + 4) / 8) * 8);
  EXPECT_EQ(label, L"X 336   Y 224    " + std::to_wstring(added->w) + L" \u00D7 " + std::to_wstring(added->h));
  EXPECT_EQ(status(), L"已调整大小（可撤销）");

  // A marquee from the caption buttons' strip (outside every control) over
  // the whole form selects its four controls but not the form itself.
  const mui::Rect canvas = shell_.canvas->bounds;
  drag(Point{canvas.x + canvas.w - 20, canvas.y + 10}, Point{canvas.x + 10, canvas.y + canvas.h - 10},
       [this] { EXPECT_TRUE(shell_.canvas->marquee.moved); snapshot(L"designer_marquee"); });
  EXPECT_NE(shell_.canvas->primary, 0u);
  EXPECT_NE(shell_.canvas->primary, form()->uid);
  EXPECT_EQ(shell_.canvas->extraSelection.size(), 3u);
  EXPECT_EQ(shell_.canvas->extraSelection.count(form()->uid), 0u);

  // Group move: dragging one member by (16, 8) moves all four.
  std::vector<std::pair<int, int>> positions;
  for (const auto& child : form()->children) positions.emplace_back(child->x, child->y);
  const Point grab = centre(preview(uid).bounds);
  drag(grab, Point{grab.x + 16, grab.y + 8});
  snapshot(L"designer_group_moved");
  for (std::size_t i = 0; i < form()->children.size(); ++i) {
    EXPECT_EQ(form()->children[i]->x, snapPositionToGrid(positions[i].first + 16)) << i;
    EXPECT_EQ(form()->children[i]->y, snapPositionToGrid(positions[i].second + 8)) << i;
  }
  EXPECT_EQ(status(), L"已整组移动 4 个（可撤销）");
  EXPECT_EQ(shell_.canvas->extraSelection.size(), 3u);

  // Nudge the primary one pixel to the right (no grid for nudges).
  DesignNode* primary = shell_.document.findNodeByUid(shell_.canvas->primary);
  ASSERT_NE(primary, nullptr);
  const int nudgedFrom = primary->x;
  key(VK_RIGHT);
  EXPECT_EQ(primary->x, nudgedFrom + 1);
  EXPECT_EQ(status(), L"已微调位置（可撤销）");

  // Ctrl+Z takes the nudge back, Ctrl+Shift+Z on the canvas redoes it.
  key('Z', {VK_CONTROL});
  primary = shell_.document.findNodeByUid(primary->uid);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->x, nudgedFrom);
  const uint64_t primaryUid = primary->uid;
  key('Z', {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(shell_.document.findNodeByUid(primaryUid)->x, nudgedFrom + 1);
  EXPECT_EQ(status(), L"已重做");

  // Saved: the design equals the golden file byte for byte.
  catalog_test::expectGoldenFile("tests/data/designer/canvas_gestures.kivd", saveAndRead(L"kiv_canvas_gestures.kivd"));
}

TEST_F(CanvasGestures, ClickAndDragTolerances) {
  DesignNode* button = form()->children.back().get();  // the starter's Button at (24, 116)
  const uint64_t uid = button->uid;
  const Point at = centre(preview(uid).bounds);
  press(at);
  release(at);
  ASSERT_EQ(shell_.canvas->primary, uid);

  // Pointer offsets from the bottom-right handle's centre: 8 px starts a
  // resize, 9 px does not (the press then lands outside the element).
  struct HandleCase {
    int dx, dy;
    int handle;
  };
  for (const HandleCase& c : {HandleCase{8, 8, 7}, HandleCase{-8, 0, 7}, HandleCase{9, 0, -1}, HandleCase{0, 9, -1}}) {
    press(at);
    release(at);  // selects the button again after a miss selected something else
    const mui::Rect r = preview(uid).bounds;
    press(Point{r.x + r.w + c.dx, r.y + r.h + c.dy});
    EXPECT_EQ(shell_.canvas->activeHandle, c.handle) << c.dx << "," << c.dy;
    release(Point{r.x + r.w + c.dx, r.y + r.h + c.dy});
  }

  // Moves of 2 px keep a press a click; 3 px make it a drag. A drag's release
  // snaps to the grid, so the button's 24 stays 24 only for the click.
  struct DragCase {
    int dx;
    bool moves;
  };
  for (const DragCase& c : {DragCase{2, false}, DragCase{3, true}}) {
    const std::size_t steps = shell_.commands.undoEntries().size();
    press(at);
    moveTo(Point{at.x + c.dx, at.y});
    release(Point{at.x + c.dx, at.y});
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps + (c.moves ? 1 : 0)) << c.dx;
    if (c.moves) shell_.commands.undo(shell_.document);
  }

  // The window's corner handle (taken from inside the canvas, which ends at
  // the corner): a release at the starting size records nothing, one below
  // 200 x 120 records 200 x 120.
  const mui::Rect canvas = shell_.canvas->bounds;
  const Point corner{canvas.x + canvas.w - 4, canvas.y + canvas.h - 4};
  const std::size_t before = shell_.commands.undoEntries().size();
  press(corner);
  EXPECT_EQ(shell_.canvas->activeWindowHandle, 0);
  moveTo(Point{corner.x + 30, corner.y});
  moveTo(corner);
  release(corner);
  EXPECT_EQ(shell_.commands.undoEntries().size(), before);
  drag(corner, Point{corner.x - 400, corner.y - 300});
  const DesignNode* root = shell_.document.activeTree();
  EXPECT_EQ(root->props.find("w")->intValue, 200);
  EXPECT_EQ(root->props.find("h")->intValue, 120);
  EXPECT_EQ(status(), L"窗口尺寸 200 × 120（可撤销）");
  undo(shell_);
  EXPECT_EQ(shell_.document.activeTree()->props.find("w")->intValue, 480);

  // A click on the title bar selects the window.
  const Point title{shell_.canvas->bounds.x + 40, shell_.canvas->bounds.y + 10};
  press(title);
  EXPECT_TRUE(shell_.canvas->titleBarDrag.active);
  release(title);
  EXPECT_EQ(shell_.canvas->primary, shell_.document.activeTree()->uid);

  // A palette press released within 4 px is a click: no drop.
  PaletteButton* paletteButton = findPaletteButton(*shell_.window->root, "Text");
  ASSERT_NE(paletteButton, nullptr);
  int clicks = 0;
  paletteButton->click = [&clicks] { ++clicks; };
  const Point p = centre(paletteButton->bounds);
  const std::size_t children = form()->children.size();
  drag(p, Point{p.x + 4, p.y - 4});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form()->children.size(), children);
  // Released outside the canvas: no drop either.
  drag(p, Point{p.x + 40, p.y});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form()->children.size(), children);

  // A press on a child of the selected Panel drags the whole Panel; its
  // release is grid-snapped like a single move.
  dropFromPalette(shell_, "Panel", form()->uid, 220, 160);
  DesignNode* panel = form()->children.back().get();
  dropFromPalette(shell_, "Button", panel->uid, 16, 16);
  ASSERT_EQ(panel->children.size(), 1u);
  const mui::Rect panelArea = preview(panel->uid).bounds;
  press(Point{panelArea.x + 200, panelArea.y + 120});
  release(Point{panelArea.x + 200, panelArea.y + 120});
  ASSERT_EQ(shell_.canvas->primary, panel->uid);
  const Point child = centre(preview(panel->children[0]->uid).bounds);
  drag(child, Point{child.x + 30, child.y + 20}, [this] { EXPECT_TRUE(shell_.canvas->containerDrag.moved); });
  EXPECT_EQ(panel->x, 248);
  EXPECT_EQ(panel->y, 184);
  EXPECT_EQ(panel->children[0]->x, 16);
}

// The system's report of an earlier pointer place can come after the posted
// move that took the pointer on (the display server reports warps on its own
// schedule): during a drag such a late move at the press point pulled the
// button back, and the release recorded nothing. The helpers skip the
// system's moves away from where they last put the pointer.
TEST_F(CanvasGestures, ALateMoveOfTheSystemsOwnDoesNotPullADragBack) {
  DesignNode* button = form()->children.back().get();
  const uint64_t uid = button->uid;
  const int startX = button->x;
  const Point at = centre(preview(uid).bounds);
  const Point to{at.x + 40, at.y};
  const std::size_t steps = shell_.commands.undoEntries().size();
  press(at);
  moveTo(to);
  ASSERT_TRUE(shell_.canvas->singleDrag.moving);
  POINT late{at.x, at.y};
  ASSERT_TRUE(ClientToScreen(shell_.hwnd, &late));
  SetCursorPos(late.x, late.y);  // a move of the system's own at the press point
  pump();
  release(to);
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1);
  EXPECT_GE(shell_.document.findNodeByUid(uid)->x, startX + 32);
}

TEST_F(CanvasGestures, HandlersSnapToTheGridAndKeepSmallSizes) {
  DesignNode* button = form()->children.back().get();
  const uint64_t uid = button->uid;
  // A marquee that only touches the button's left edge selects nothing.
  const mui::Rect r = preview(uid).bounds;
  marqueeSelect(shell_, r.x, r.y + r.h, r.x - 20, r.y, false);
  EXPECT_EQ(shell_.canvas->primary, 0u);
  EXPECT_EQ(status(), L"框选：未框住控件");
  marqueeSelect(shell_, r.x + 1, r.y + r.h, r.x - 20, r.y, false);
  EXPECT_EQ(shell_.canvas->primary, uid);

  // Over a Button the drop target is its Panel, measured from the Panel's
  // origin; outside the canvas there is no target.
  PaletteDragState probe;
  const mui::Rect formArea = preview(form()->uid).bounds;
  shell_.canvas->paletteDropTarget(r.x + 5, r.y + 7, probe);
  EXPECT_TRUE(probe.valid);
  EXPECT_EQ(probe.targetUid, form()->uid);
  EXPECT_EQ(probe.dropX, r.x + 5 - formArea.x);
  EXPECT_EQ(probe.dropY, r.y + 7 - formArea.y);
  shell_.canvas->paletteDropTarget(shell_.canvas->bounds.x - 1, r.y, probe);
  EXPECT_FALSE(probe.valid);

  struct MoveCase {
    int x, y, wantX, wantY;
  };
  for (const MoveCase& c : {MoveCase{13, 20, 16, 24}, MoveCase{11, 19, 8, 16}}) {
    moveNode(shell_, uid, c.x, c.y);
    EXPECT_EQ(button->x, c.wantX);
    EXPECT_EQ(button->y, c.wantY);
  }
  // A width of 3 stays one grid step wide instead of becoming 0 ("fill").
  resizeNode(shell_, uid, 40, 40, 3, 1);
  EXPECT_EQ(button->w, 8);
  EXPECT_EQ(button->h, 8);
  // Without the grid the values are kept as given.
  toggleGrid(shell_);
  EXPECT_EQ(status(), L"网格吸附已关闭");
  resizeNode(shell_, uid, 13, 21, 3, 5);
  EXPECT_EQ(button->x, 13);
  EXPECT_EQ(button->w, 3);
  toggleGrid(shell_);

  // A nudge of a node outside a Panel records nothing.
  shell_.canvas->primary = form()->uid;
  const std::size_t steps = shell_.commands.undoEntries().size();
  nudgeSelection(shell_, 1, 0);
  EXPECT_EQ(status(), L"方向键微调仅适用于面板内的控件");
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps);

  // A drop onto the window root lands in its form panel, at the drop point.
  dropFromPalette(shell_, "Panel", shell_.document.activeTree()->uid, 5, 6);
  const DesignNode* dropped = form()->children.back().get();
  EXPECT_EQ(dropped->type, "Panel");
  EXPECT_EQ(dropped->x, 5);
  EXPECT_EQ(dropped->y, 6);
  EXPECT_GT(dropped->w, 0);
  EXPECT_GT(dropped->h, 0);
  // A type the catalog does not know is reported and adds nothing.
  const std::size_t count = form()->children.size();
  dropFromPalette(shell_, "NoSuchWidget", form()->uid, 0, 0);
  EXPECT_EQ(form()->children.size(), count);
  EXPECT_EQ(status(), L"内部错误：控件目录中不存在 NoSuchWidget");

  // Structure tree moves: "before" the next sibling keeps the order; nothing
  // goes beside the window root.
  const uint64_t first = form()->children[0]->uid;
  const std::size_t undoSteps = shell_.commands.undoEntries().size();
  moveNodeInOutline(shell_, first, form()->children[1]->uid, 0);
  EXPECT_EQ(form()->children[0]->uid, first);
  EXPECT_EQ(shell_.commands.undoEntries().size(), undoSteps + 1);
  moveNodeInOutline(shell_, first, shell_.document.activeTree()->uid, 0);
  EXPECT_EQ(status(), L"不能移到窗口外层");
  moveNodeInOutline(shell_, first, form()->children[2]->uid, 1);
  EXPECT_EQ(form()->children[2]->uid, first);

  // Folding the palette away hides it and turns its grip.
  togglePalette(shell_);
  EXPECT_FALSE(shell_.window->element_by_id(shell_.ids.paletteScroll)->visible);
  EXPECT_EQ(status(), L"组件栏已收起");
  togglePalette(shell_);
  EXPECT_TRUE(shell_.window->element_by_id(shell_.ids.paletteScroll)->visible);

  // The zoom button walks 50, 75, 100, 125 % and back to fitting.
  EXPECT_EQ(zoomStepLabel(shell_), L"缩放：100%");
  cycleZoom(shell_);
  EXPECT_EQ(zoomStepLabel(shell_), L"缩放：125%");
  EXPECT_EQ(status(), L"画布缩放: 125%");
  cycleZoom(shell_);
  EXPECT_EQ(shell_.zoomStep, 0);
  EXPECT_TRUE(shell_.canvas->autoFit);
  EXPECT_EQ(status(), L"画布已适合窗口");
}

TEST_F(CanvasGestures, AMarqueeStartsOnTheFormThatFillsTheWindow) {
  // The starter design: the form panel fills the window below the title
  // bar, so every press on the design lands on it or on one of its three
  // controls. The form cannot be dragged (its parent is the window): a drag
  // from it draws a marquee, a click selects it.
  const uint64_t formUid = form()->uid;
  ASSERT_EQ(form()->children.size(), 3u);
  const uint64_t heading = form()->children[0]->uid;
  const uint64_t input = form()->children[1]->uid;
  const uint64_t button = form()->children[2]->uid;  // at (24, 116), 120 x 38
  struct Case {
    const char* what;
    std::vector<uint64_t> before;  // primary, then extras
    Point from, to;                // in the form, design units
    bool shift;
    bool drawn;  // the marquee shows while the button is down
    std::vector<uint64_t> want;    // primary, then extras
  };
  const Case cases[] = {
      {"a click selects the form", {}, {400, 250}, {400, 250}, false, false, {formUid}},
      {"a move of 3 px is still a click", {button}, {400, 250}, {403, 247}, false, false, {formUid}},
      {"a drag selects the controls it spans", {}, {400, 250}, {10, 10}, false, true, {heading, input, button}},
      {"also from the selected form", {formUid}, {400, 250}, {10, 10}, false, true, {heading, input, button}},
      {"a drag replaces the selection", {heading}, {400, 250}, {100, 130}, false, true, {button}},
      {"with Shift it adds to it", {heading}, {400, 250}, {100, 130}, true, true, {heading, button}},
      {"a Shift click adds the form as before", {heading}, {400, 250}, {400, 250}, true, false, {heading, formUid}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignCanvas& canvas = *shell_.canvas;
    canvas.clearSelection();
    if (!c.before.empty()) {
      canvas.primary = c.before.front();
      canvas.selectedPreview.reset(canvas.findPreviewByUid(canvas.primary));
      canvas.extraSelection.insert(c.before.begin() + 1, c.before.end());
    }
    harness::hold_keys(c.shift ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{});
    press(inForm(c.from.x, c.from.y));
    EXPECT_TRUE(canvas.marquee.active);
    EXPECT_EQ(canvas.singleDrag.uid, 0u);
    moveTo(inForm(c.to.x, c.to.y));
    EXPECT_EQ(canvas.marquee.moved, c.drawn);
    release(inForm(c.to.x, c.to.y));
    harness::hold_keys({});
    std::vector<uint64_t> selected{canvas.primary};
    selected.insert(selected.end(), canvas.extraSelection.begin(), canvas.extraSelection.end());
    EXPECT_EQ(std::set<uint64_t>(selected.begin(), selected.end()), std::set<uint64_t>(c.want.begin(), c.want.end()));
    if (c.want.size() == 1) {
      EXPECT_EQ(canvas.primary, c.want.front());
    }
    if (!c.before.empty() && c.shift) {
      EXPECT_EQ(canvas.primary, c.before.front()) << "Shift keeps the primary";
    }
  }

  // Drawn in the starter design, light and dark: inside the marquee the
  // form shows through its tint, and its edge is drawn in the accent.
  const uint64_t root = shell_.document.activeTree()->uid;
  for (const auto& [palette, mode] : {std::pair{L"light", 2}, std::pair{L"dark", 1}}) {
    SCOPED_TRACE(toUtf8(palette));
    ASSERT_TRUE(shell_.commands.push(
        shell_.document, std::make_unique<SetPropCmd>(root, "theme", PropValue(int64_t{mode})), false));
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
    shell_.canvas->clearSelection();
    pump();
    const std::wstring name = std::wstring(L"designer_marquee_starter_") + palette;
    const Point from = inForm(440, 290), to = inForm(100, 40), inside = inForm(400, 250);
    render_test::Image during;
    drag(from, to, [&] { during = snapshot(name.c_str()); });
    const render_test::Image after = snapshot((name + L"_released").c_str());
    ASSERT_FALSE(during.empty());
    ASSERT_FALSE(after.empty());
    const uint32_t accent = shell_.canvas->designTheme.accent;
    const uint32_t tint = (accent & 0x00FFFFFF) | 0x22000000;
    EXPECT_TRUE(render_test::near_color(during.at(inside.x, inside.y),
                                        render_test::over(tint, after.at(inside.x, inside.y)), 3))
        << render_test::hex(during.at(inside.x, inside.y)) << " over " << render_test::hex(after.at(inside.x, inside.y));
    // The bottom edge, across the band of pixels a one-pixel line at the
    // press point covers: the pixel of it closest to the accent.
    int best = 1 << 30;
    for (int y = from.y - 1; y <= from.y + 1; ++y) {
      int distance = 0;
      for (int shift : {0, 8, 16}) {
        distance += std::abs(render_test::channel(during.at(inside.x, y), shift) - render_test::channel(accent, shift));
      }
      best = std::min(best, distance);
    }
    EXPECT_LT(best, 3 * 60) << "the marquee's edge";
    EXPECT_EQ(shell_.canvas->extraSelection.size() + 1, 3u) << "the three controls";
  }
}

TEST_F(CanvasGestures, PanningKeepsTheTitleStripWithinReach) {
  // At each zoom step, designs smaller and larger than the canvas's area are
  // dragged by their title strip towards each corner of the main window.
  // However far the pointer goes, the strip stays wholly inside the area
  // vertically, with a handle's width of it (left of the caption buttons)
  // inside horizontally, where the next press takes it again.
  struct Size {
    int w, h;
  };
  const float f = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
  RECT client{};
  GetClientRect(shell_.hwnd, &client);
  const Point corners[] = {{2, 2}, {client.right - 3, client.bottom - 3}, {client.right - 3, 2}, {2, client.bottom - 3}};
  for (const Size size : {Size{480, 360}, Size{1000, 760}}) {
    resizeDesignWindow(shell_, size.w, size.h);
    for (const float zoom : {0.5f, 0.75f, 1.0f, 1.25f}) {
      SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + " at " + std::to_string(zoom));
      DesignCanvas& canvas = *shell_.canvas;
      canvas.autoFit = false;
      canvas.zoom = zoom;
      applyCanvasZoom(shell_, true);
      pump();
      const mui::Rect area = canvas.parent->bounds;
      const int strip = static_cast<int>(std::lroundf(kTitleBarHeight * zoom * f));
      const int caption = static_cast<int>(std::lroundf(4 * kTitleButtonWidth * zoom * f));
      const int grip = static_cast<int>(kPanGripWidth * f);
      for (const Point corner : corners) {
        SCOPED_TRACE(std::to_string(corner.x) + "," + std::to_string(corner.y));
        const mui::Rect before = canvas.zoomedBounds();
        const Point grab{std::max(before.x, area.x) + grip / 2, before.y + strip / 2};
        press(grab);
        ASSERT_TRUE(canvas.titleBarDrag.active) << "the strip is out of reach";
        for (int i = 1; i <= 4; ++i) {
          moveTo(Point{grab.x + (corner.x - grab.x) * i / 4, grab.y + (corner.y - grab.y) * i / 4});
        }
        release(corner);
        const mui::Rect z = canvas.zoomedBounds();
        EXPECT_GE(z.y, area.y);
        EXPECT_LE(z.y + strip, area.y + area.h + 1);
        const int left = std::max(z.x, area.x);
        const int right = std::min(z.x + z.w - caption, area.x + area.w);
        EXPECT_GE(right - left, grip - 1) << "strip from " << z.x << " to " << z.x + z.w - caption;
      }
      snapshot((L"designer_pan_" + std::to_wstring(size.w) + L"_" + std::to_wstring(std::lroundf(zoom * 100))).c_str());
    }
  }
}

TEST_F(CanvasGestures, WindowHandlesTakePressesOverTheirWholeDrawnArea) {
  // Offsets in window pixels from a handle's centre on the canvas's edge,
  // outward: the drawn square reaches 4 unzoomed pixels beyond the edge and
  // a press counts within 8 of the centre, at any zoom.
  struct Case {
    int handle;  // 0 bottom-right corner, 1 right edge, 2 bottom edge
    int dx, dy;
    int want;
  };
  struct Step {
    float zoom;
    std::vector<Case> cases;
  };
  const Step steps[] = {
      {1.0f, {{0, 3, 3, 0}, {0, 8, 8, 0}, {0, 9, 0, -1}, {1, 6, 0, 1}, {1, 9, 0, -1}, {2, 0, 4, 2}, {2, 0, 9, -1}}},
      {0.5f, {{0, 2, 2, 0}, {0, 4, 4, 0}, {1, 4, 0, 1}, {1, 5, 0, -1}, {2, 0, 3, 2}, {2, 0, 5, -1}}},
  };
  for (const Step& step : steps) {
    shell_.canvas->autoFit = false;
    shell_.canvas->zoom = step.zoom;
    applyCanvasZoom(shell_, true);
    pump();
    const mui::Rect zoomed = shell_.canvas->zoomedBounds();
    const Point centres[3] = {{zoomed.x + zoomed.w, zoomed.y + zoomed.h},
                              {zoomed.x + zoomed.w, zoomed.y + zoomed.h / 2},
                              {zoomed.x + zoomed.w / 2, zoomed.y + zoomed.h}};
    for (const Case& c : step.cases) {
      const Point at{centres[c.handle].x + c.dx, centres[c.handle].y + c.dy};
      press(at);
      EXPECT_EQ(shell_.canvas->activeWindowHandle, c.want)
          << "zoom " << step.zoom << " handle " << c.handle << " offset " << c.dx << "," << c.dy;
      release(at);
      EXPECT_EQ(shell_.canvas->activeWindowHandle, -1);
    }
  }
  snapshot(L"designer_window_handles_50");

  // At 100 %, a drag that starts on the corner handle's outer half resizes
  // the design window by the pointer's travel.
  shell_.canvas->zoom = 1.0f;
  applyCanvasZoom(shell_, true);
  pump();
  const mui::Rect canvas = shell_.canvas->bounds;
  const Point outer{canvas.x + canvas.w + 3, canvas.y + canvas.h + 3};
  drag(outer, Point{outer.x + 40, outer.y + 24});
  const DesignNode* root = shell_.document.activeTree();
  EXPECT_EQ(root->props.getInt("w", 0), 520);
  EXPECT_EQ(root->props.getInt("h", 0), 384);
  EXPECT_EQ(status(), L"窗口尺寸 520 × 384（可撤销）");
}

// A control that sticks out past the design window's right and bottom edges
// takes its handles with it: the handles drawn outside the window answer a
// press like any other, at 100 % and zoomed out, light and dark.
TEST_F(CanvasGestures, HandlesOutsideTheDesignWindowResize) {
  shell_.canvas->gridOn = false;  // exact sizes
  dropFromPalette(shell_, "Heading", form()->uid, 268, 300);
  DesignNode* heading = form()->children.back().get();
  ASSERT_EQ(heading->type, "Heading") << toUtf8(status());
  const uint64_t uid = heading->uid;
  const uint64_t root = shell_.document.activeTree()->uid;

  struct Step {
    float zoom;
    const wchar_t* name;
    int64_t theme;  // the design window's theme setting
  };
  for (const Step& step : {Step{1.0f, L"designer_handles_outside_100_light", 2},
                           Step{0.75f, L"designer_handles_outside_75_dark", 1}}) {
    SCOPED_TRACE(step.zoom);
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<SetPropCmd>(root, "theme", PropValue(step.theme)), false));
    resizeNode(shell_, uid, 268, 300, 224, 40);
    ASSERT_EQ(heading->w, 224);
    shell_.canvas->autoFit = false;
    shell_.canvas->zoom = step.zoom;
    applyCanvasZoom(shell_, true);
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
    pump();

    DesignCanvas& canvas = *shell_.canvas;
    const mui::Rect design = canvas.bounds;
    const auto onScreen = [&](int x, int y) {
      return Point{design.x + static_cast<int>(std::lroundf((x - design.x) * step.zoom)),
                   design.y + static_cast<int>(std::lroundf((y - design.y) * step.zoom))};
    };
    // Selected by a click on the part inside the window.
    mui::Rect e = preview(uid).bounds;
    ASSERT_GT(e.x + e.w, design.x + design.w) << "sticks out on the right";
    ASSERT_GT(e.y + e.h, design.y + design.h) << "and at the bottom";
    const Point body = onScreen(e.x + 20, e.y + 10);
    press(body);
    release(body);
    ASSERT_EQ(canvas.primary, uid);

    // The right handle, drawn beyond the window's edge, narrows the heading.
    const int inward = static_cast<int>(std::lroundf(32 * step.zoom));
    const Point right = onScreen(e.x + e.w, e.y + e.h / 2);
    drag(right, Point{right.x - inward, right.y}, [&] {
      EXPECT_EQ(canvas.activeHandle, 4);
      const render_test::Image frame = snapshot(step.name);
      ASSERT_FALSE(frame.empty());
      // The handle drawn at the pointer, outside the window: a white square.
      const Point shown = onScreen(preview(uid).bounds.x + preview(uid).bounds.w, e.y + e.h / 2);
      EXPECT_TRUE(render_test::near_color(frame.at(shown.x, shown.y), 0xFFFFFFFFu, 16));
    });
    EXPECT_EQ(heading->w, 192);
    EXPECT_EQ(heading->x, 268);
    EXPECT_EQ(status(), L"已调整大小（可撤销）");

    // The bottom-right corner handle, outside both edges, takes both.
    e = preview(uid).bounds;
    ASSERT_GT(e.y + e.h, design.y + design.h);
    const Point corner = onScreen(e.x + e.w, e.y + e.h);
    drag(corner, Point{corner.x + inward, corner.y - inward / 2}, [&] { EXPECT_EQ(canvas.activeHandle, 7); });
    EXPECT_EQ(heading->w, 224);
    EXPECT_EQ(heading->h, 24);
    EXPECT_EQ(heading->x, 268);
    EXPECT_EQ(heading->y, 300);
  }
  shell_.canvas->zoom = 1.0f;
  applyCanvasZoom(shell_, true);
}

TEST_F(CanvasGestures, AContextMenuCommandLeavesTheKeysOnTheCanvas) {
  mui::Element* nameField = shell_.window->element_by_id(shell_.inspector.nameField);
  ASSERT_NE(nameField, nullptr);
  struct Case {
    const char* name;
    bool focusInspectorFirst;  // the name field had the keys before the right click
    int command;
    bool keysOnCanvas;  // else on the inspector's name field
  };
  const Case cases[] = {
      {"duplicate after a click on the canvas", false, kContextDuplicate, true},
      {"duplicate while the inspector had the keys", true, kContextDuplicate, true},
      {"select parent", true, kContextSelectParent, true},
      {"edit properties hands the keys to the name field", false, kContextProperties, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignNode* button = form()->children.back().get();  // the starter's Button
    const uint64_t uid = button->uid;
    const Point at = centre(preview(uid).bounds);
    press(at);
    release(at);
    ASSERT_EQ(shell_.canvas->primary, uid);
    if (c.focusInspectorFirst) {
      ASSERT_TRUE(KivImpl_UI_SetFocus(shell_.hwnd, shell_.inspector.nameField));
      ASSERT_EQ(shell_.window->focused, nameField);
    }

    post(WM_RBUTTONDOWN, MK_RBUTTON, at);
    post(WM_RBUTTONUP, 0, at);
    auto* menu = dynamic_cast<mui::ContextMenu*>(shell_.window->element_by_id(shell_.ids.canvasMenu));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->open);
    const std::vector<int>& ids = shell_.contextMenu.itemIds;
    const auto item = std::find(ids.begin(), ids.end(), c.command);
    ASSERT_NE(item, ids.end());
    const int count = static_cast<int>(menu->items.size());
    const int padding = static_cast<int>(4 * shell_.window->dpi_scale);
    const mui::Rect row =
        mui::item_row_rect(menu->list_rect(), static_cast<int>(item - ids.begin()), count, padding);
    const std::size_t children = form()->children.size();
    post(WM_LBUTTONDOWN, MK_LBUTTON, centre(row));
    post(WM_LBUTTONUP, 0, centre(row));
    EXPECT_FALSE(menu->open);
    const std::size_t added = c.command == kContextDuplicate ? 1 : 0;
    ASSERT_EQ(form()->children.size(), children + added);

    if (!c.keysOnCanvas) {
      EXPECT_EQ(shell_.window->focused, nameField);
      key(VK_ESCAPE);
      continue;
    }
    EXPECT_EQ(shell_.window->focused, static_cast<mui::Element*>(shell_.canvas));
    // Delete removes what the command left selected (for select parent,
    // the form: a direct child of the window, which stays), without a
    // further click on the canvas.
    if (c.command == kContextDuplicate) {
      const uint64_t copy = shell_.canvas->primary;
      EXPECT_NE(copy, uid);
      key(VK_DELETE);
      EXPECT_EQ(form()->children.size(), children) << toUtf8(status());
      EXPECT_EQ(shell_.document.findNodeByUid(copy), nullptr);
    } else {
      EXPECT_EQ(shell_.canvas->primary, form()->uid);
      key(VK_RIGHT);
      EXPECT_EQ(status(), L"方向键微调仅适用于面板内的控件");
    }
  }
}

TEST_F(CanvasGestures, EveryTypeIsFramedWhereTheInspectorSaysItIs) {
  // One node of every type the catalog offers, dropped into the form with
  // its catalog size; after a full rebuild each preview element covers the
  // node's box (in design units), which the inspector shows.
  std::vector<std::pair<uint64_t, std::string>> dropped;
  for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
    if (def.type == "Window") continue;
    dropFromPalette(shell_, def.type, form()->uid, 8 * static_cast<int>(dropped.size() % 40), 40);
    const DesignNode* node = form()->children.back().get();
    ASSERT_EQ(node->type, def.type) << toUtf8(status());
    dropped.emplace_back(node->uid, def.type);
  }
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  pump();
  const float k = shell_.canvas->scale();
  const mui::Element& formElement = preview(form()->uid);
  for (const auto& [uid, type] : dropped) {
    SCOPED_TRACE(type);
    const DesignNode* node = shell_.document.findNodeByUid(uid);
    ASSERT_NE(node, nullptr);
    const mui::Element& element = preview(uid);
    const mui::Rect& e = element.bounds;
    EXPECT_EQ(static_cast<int>((e.x - formElement.bounds.x) / k), node->x);
    EXPECT_EQ(static_cast<int>((e.y - formElement.bounds.y) / k), node->y);
    if (node->w > 0) {
      EXPECT_EQ(static_cast<int>(std::lroundf(e.w / k)), node->w);
    }
    if (node->h > 0) {
      EXPECT_EQ(static_cast<int>(std::lroundf(e.h / k)), node->h);
    }
  }

  // The Tree, selected: its frame, its bottom handles and the inspector's H
  // agree on the catalog's 200.
  const auto tree = std::find_if(dropped.begin(), dropped.end(), [](const auto& d) { return d.second == "Tree"; });
  ASSERT_NE(tree, dropped.end());
  selectNodeByUid(shell_, tree->first);
  runDeferredAction(shell_);
  const DesignNode* treeNode = shell_.document.findNodeByUid(tree->first);
  ASSERT_NE(treeNode, nullptr);
  EXPECT_EQ(treeNode->h, 200);
  mui::Element* selected = shell_.canvas->selectedPreview.get();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->bounds.h, static_cast<int>(200 * k));
  const HandleCentre bottom = handleCentres(Rect{selected->bounds.x, selected->bounds.y, selected->bounds.w,
                                                 selected->bounds.h})[6];
  EXPECT_EQ(static_cast<int>(bottom.y), selected->bounds.y + selected->bounds.h);
  const mui::Element* hField = shell_.window->element_by_id(shell_.inspector.hField);
  ASSERT_NE(hField, nullptr);
  EXPECT_EQ(hField->text, L"200");
  snapshot(L"designer_tree_selected");
}

// A step of a drag changes only what the canvas draws, which the middle
// column cuts off: the frame it asks for leaves the palette, the structure
// tree and the inspector as they were drawn.
TEST_F(CanvasGestures, ADragStepRepaintsTheMiddleColumnOnly) {
  const DesignNode* button = nullptr;
  for (const auto& node : form()->children) {
    if (node->type == "Button") button = node.get();
  }
  ASSERT_NE(button, nullptr);
  const Point from = centre(preview(button->uid).bounds);
  press(from);
  ASSERT_FALSE(GetUpdateRect(shell_.hwnd, nullptr, FALSE)) << "the press was drawn";

  // The step is handled alone, before the paint it asks for.
  const Point to{from.x + 24, from.y + 16};
  ASSERT_TRUE(harness::post_pointer(shell_.hwnd, WM_MOUSEMOVE, MK_LBUTTON, to.x, to.y));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, shell_.hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  DispatchMessageW(&msg);
  EXPECT_TRUE(shell_.canvas->singleDrag.moving);
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(shell_.hwnd, &dirty, FALSE)) << "the step asks for a frame";
  const mui::Element* middle = shell_.window->element_by_id(shell_.ids.middle);
  ASSERT_NE(middle, nullptr);
  // Room the library adds around a repainted rectangle for shadows and rings.
  const int margin = static_cast<int>(24.0f * shell_.window->dpi_scale) + 1;
  EXPECT_GE(dirty.left, middle->bounds.x - margin);
  EXPECT_GE(dirty.top, middle->bounds.y - margin);
  EXPECT_LE(dirty.right, middle->bounds.x + middle->bounds.w + margin);
  EXPECT_LE(dirty.bottom, middle->bounds.y + middle->bounds.h + margin);
  release(to);
  EXPECT_NE(button->x, 0);
}

// A property edit builds the preview again, which changes only what the
// middle column shows: the frame it asks for leaves the rest as it was
// drawn, and no frame until the queue is empty paints the structure tree. A
// rebuild after a rename, which changes the control's row in the structure
// tree too, takes the row in (the status line, which would repaint the whole
// window, is left as it was), and the tree is painted once.
TEST_F(CanvasGestures, ARebuildRepaintsTheMiddleColumnAndATreeRowThatChanged) {
  const DesignNode* button = nullptr;
  for (const auto& node : form()->children) {
    if (node->type == "Button") button = node.get();
  }
  ASSERT_NE(button, nullptr);
  const uint64_t uid = button->uid;
  selectNodeByUid(shell_, uid);
  runDeferredAction(shell_);
  pump();
  ASSERT_FALSE(GetUpdateRect(shell_.hwnd, nullptr, FALSE)) << "the selection was drawn";
  const mui::Element* middle = shell_.window->element_by_id(shell_.ids.middle);
  ASSERT_NE(middle, nullptr);
  const int margin = static_cast<int>(24.0f * shell_.window->dpi_scale) + 1;
  // The part of the structure tree in view, less the room around a
  // rectangle repainted beside it (the middle column's).
  mui::Rect tree = shell_.outline->bounds;
  for (const mui::Element* above = shell_.outline->parent; above != nullptr; above = above->parent) {
    if (!above->scrollable && !above->clips_children) continue;
    mui::Rect shown{};
    ASSERT_TRUE(mui::intersect(tree, above->bounds, shown));
    tree = shown;
  }
  tree = mui::Rect{tree.x + margin, tree.y + margin, tree.w - 2 * margin, tree.h - 2 * margin};
  ASSERT_GT(tree.w, 0);
  ASSERT_GT(tree.h, 0);
  // The frame the window paints leaves on screen what a whole frame draws;
  // the frames painted until the queue is empty paint the tree that often.
  const auto paintedMatchesAWholeFrame = [&](const wchar_t* name, int treePaints) {
    {
      const PaintedFrames frames(shell_.hwnd);
      pump();
      EXPECT_EQ(frames.touching(tree), treePaints) << name;
    }
    const render_test::Image painted = render_test::capture(*shell_.window);
    mui::render_frame(*shell_.window, nullptr);
    EXPECT_EQ(render_test::differing_pixels(painted, render_test::capture(*shell_.window)), 0) << name;
    snapshot(name);
  };

  applyPropertyEdit(shell_, "text", PropValue(std::string("Rebuilt")), false);
  ASSERT_EQ(shell_.document.findNodeByUid(uid)->props.getString("text", ""), "Rebuilt");
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(shell_.hwnd, &dirty, FALSE)) << "the rebuild asks for a frame";
  EXPECT_GE(dirty.left, middle->bounds.x - margin);
  EXPECT_GE(dirty.top, middle->bounds.y - margin);
  EXPECT_LE(dirty.right, middle->bounds.x + middle->bounds.w + margin);
  EXPECT_LE(dirty.bottom, middle->bounds.y + middle->bounds.h + margin);
  paintedMatchesAWholeFrame(L"designer_rebuilt_text", 0);

  ASSERT_TRUE(pushEdit(shell_, std::make_unique<RenameCmd>(uid, "renamedButton"), false));
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
  ASSERT_EQ(shell_.document.findNodeByUid(uid)->name, "renamedButton");
  const std::vector<OutlineTree::Row> rows = shell_.outline->rows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.node->uid == uid; });
  ASSERT_NE(row, rows.end());
  const int rowHeight = static_cast<int>(shell_.outline->rowHeight * shell_.window->dpi_scale);
  const int rowTop = shell_.outline->bounds.y + static_cast<int>(row - rows.begin()) * rowHeight;
  ASSERT_TRUE(GetUpdateRect(shell_.hwnd, &dirty, FALSE)) << "the rename asks for a frame";
  EXPECT_LE(dirty.left, shell_.outline->bounds.x);
  EXPECT_GE(dirty.right, shell_.outline->bounds.x + shell_.outline->bounds.w);
  EXPECT_LE(dirty.top, rowTop);
  EXPECT_GE(dirty.bottom, rowTop + rowHeight);
  paintedMatchesAWholeFrame(L"designer_rebuilt_name", 1);
}

// A scroll view holding 40 buttons: the structure tree's selection of a
// button below its visible part scrolls it there, and the canvas draws the
// button's handles inside the view, light and dark; the selection of the
// first one scrolls back.
TEST_F(CanvasGestures, SelectingAHiddenChildScrollsItsScrollViewToIt) {
  std::vector<uint64_t> buttons;
  const uint64_t viewUid = scrollViewOfButtons(buttons);
  ASSERT_EQ(buttons.size(), 40u);
  ASSERT_NE(shell_.outline, nullptr);
  ASSERT_TRUE(shell_.outline->onSelect);

  shell_.outline->onSelect(buttons.front());
  pump();
  EXPECT_EQ(preview(viewUid).scroll_offset, 0);
  EXPECT_TRUE(showsIn(buttons.front(), viewUid));
  EXPECT_FALSE(showsIn(buttons.back(), viewUid));

  shell_.outline->onSelect(buttons.back());
  pump();
  ASSERT_EQ(shell_.canvas->primary, buttons.back());
  EXPECT_GT(preview(viewUid).scroll_offset, 0);
  ASSERT_TRUE(showsIn(buttons.back(), viewUid));

  const uint64_t root = shell_.document.activeTree()->uid;
  struct Palette {
    const wchar_t* name;
    int64_t mode;  // the design window's "theme": 1 dark, 2 light
  };
  for (const Palette& palette : {Palette{L"light", 2}, Palette{L"dark", 1}}) {
    SCOPED_TRACE(toUtf8(palette.name));
    // A rebuild for the palette keeps the view where it is.
    const int offset = preview(viewUid).scroll_offset;
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<SetPropCmd>(root, "theme", PropValue(palette.mode)), false));
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
    pump();
    ASSERT_EQ(shell_.canvas->primary, buttons.back());
    EXPECT_EQ(preview(viewUid).scroll_offset, offset);
    const std::wstring name = std::wstring(L"designer_scroll_view_selected_") + palette.name;
    const render_test::Image selected = snapshot(name.c_str());
    const mui::Rect b = preview(buttons.back()).bounds;
    const mui::Rect v = preview(viewUid).bounds;
    shell_.canvas->clearSelection();
    const render_test::Image plain = snapshot((name + L"_none").c_str());
    selectNodeByUid(shell_, buttons.back());
    ASSERT_FALSE(selected.empty());
    ASSERT_FALSE(plain.empty());

    // Each handle, centred within the view's visible part from top to
    // bottom (the last button ends where the content does): a white square
    // outlined in the accent colour, where the unselected canvas shows no
    // such outline.
    const uint32_t accent = shell_.canvas->designTheme.accent;
    for (const HandleCentre& c : handleCentres(Rect{b.x, b.y, b.w, b.h})) {
      const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
      SCOPED_TRACE(std::to_string(x - b.x) + "," + std::to_string(y - b.y));
      EXPECT_GE(y, v.y);
      EXPECT_LE(y, v.y + v.h);
      EXPECT_TRUE(closeTo(selected.at(x, y), 0xFFFFFFFF, 16)) << std::hex << selected.at(x, y);
      EXPECT_TRUE(closeTo(selected.at(x - 3, y), accent, 40)) << std::hex << selected.at(x - 3, y);
      EXPECT_NE(selected.at(x - 3, y), plain.at(x - 3, y));
    }
  }

  shell_.outline->onSelect(buttons.front());
  pump();
  EXPECT_EQ(preview(viewUid).scroll_offset, 0);
  EXPECT_TRUE(showsIn(buttons.front(), viewUid));
}

// A Tabs "A|B|C" with a button on its first page and one on its third. The
// structure tree says which page each button is on. Selecting, in the tree,
// the button on the page not shown shows that page on the canvas with the
// button's handles, as a click on its tab shows it in the running window,
// and a rebuild keeps it shown while the button stays selected. Only the view
// changes: the design keeps its selected page and its history. Selecting the
// other button shows the first page again. A title typed before the others
// moves both buttons a page on, and the tree repaints their rows to say so.
// Pictures light and dark.
TEST_F(CanvasGestures, SelectingAControlOnATabPageNotShownShowsThePage) {
  dropFromPalette(shell_, "Tabs", form()->uid, 272, 96);
  DesignNode* tabs = form()->children.back().get();
  ASSERT_EQ(tabs->type, "Tabs") << toUtf8(status());
  const uint64_t tabsUid = tabs->uid;
  ASSERT_TRUE(shell_.commands.push(
      shell_.document, std::make_unique<SetPropCmd>(tabsUid, "options", PropValue(std::string("A|B|C"))), false));
  ASSERT_TRUE(shell_.commands.push(shell_.document,
                                   std::make_unique<SetPropCmd>(tabsUid, "selected", PropValue(int64_t{0})), false));
  std::vector<uint64_t> onPage;  // the buttons on pages 0 and 2
  for (const int32_t page : {0, 2}) {
    DesignNodePtr button = WidgetCatalog::instance().createNode("Button", shell_.document);
    button->name = "onTab" + std::to_string(page);
    button->slot = page;
    onPage.push_back(button->uid);
    ASSERT_TRUE(
        shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(tabsUid, -1, std::move(button)), false));
  }
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  pump();
  const auto shownPage = [&] {
    const auto* shown = dynamic_cast<const mui::Tabs*>(&preview(tabsUid));
    return shown != nullptr ? shown->selected_index : -1;
  };
  // Whether the button's element and every element around it show.
  const auto shows = [&](uint64_t uid) {
    for (const mui::Element* e = &preview(uid); e != nullptr; e = e->parent)
      if (!e->visible || e->hidden_by_container) return false;
    return true;
  };
  ASSERT_EQ(shownPage(), 0);
  ASSERT_FALSE(shows(onPage[1]));

  // The tree's rows of the buttons end with their pages, in either language.
  const struct {
    const char* language;
    std::vector<std::wstring> marks;  // the Tabs' row, then the buttons'
  } languages[] = {{"", {L"", L"页 0", L"页 2"}}, {"en", {L"", L"page 0", L"page 2"}}};
  for (const auto& language : languages) {
    currentLanguage() = language.language;
    std::vector<std::wstring> marks;
    for (const uint64_t uid : {tabsUid, onPage[0], onPage[1]})
      marks.push_back(OutlineTree::pageMark(*shell_.document.findNodeByUid(uid)));
    EXPECT_EQ(marks, language.marks) << (*language.language ? language.language : "zh");
  }
  currentLanguage() = "";

  const uint64_t revision = shell_.commands.currentRevision();
  const std::size_t steps = shell_.commands.undoEntries().size();
  shell_.outline->onSelect(onPage[1]);
  pump();
  ASSERT_EQ(shell_.canvas->primary, onPage[1]);
  EXPECT_EQ(shownPage(), 2);
  EXPECT_TRUE(shows(onPage[1]));
  EXPECT_FALSE(shows(onPage[0]));
  EXPECT_EQ(tabs->props.getInt("selected", -1), 0) << "the design opens on its first page still";
  EXPECT_EQ(shell_.commands.currentRevision(), revision);
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps);

  const uint64_t root = shell_.document.activeTree()->uid;
  struct Palette {
    const wchar_t* name;
    int64_t mode;  // the design window's "theme": 1 dark, 2 light
  };
  for (const Palette& palette : {Palette{L"light", 2}, Palette{L"dark", 1}}) {
    SCOPED_TRACE(toUtf8(palette.name));
    // A rebuild keeps the page of the selected button shown.
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<SetPropCmd>(root, "theme", PropValue(palette.mode)), false));
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
    pump();
    ASSERT_EQ(shell_.canvas->primary, onPage[1]);
    EXPECT_EQ(shownPage(), 2);
    const std::wstring name = std::wstring(L"designer_tab_page_selected_") + palette.name;
    const render_test::Image selected = snapshot(name.c_str());
    const mui::Rect b = preview(onPage[1]).bounds;
    shell_.canvas->clearSelection();
    const render_test::Image plain = snapshot((name + L"_none").c_str());
    selectNodeByUid(shell_, onPage[1]);
    ASSERT_FALSE(selected.empty());
    ASSERT_FALSE(plain.empty());
    // Each handle: a white square outlined in the accent colour, where the
    // canvas without the selection shows no such outline.
    const uint32_t accent = shell_.canvas->designTheme.accent;
    for (const HandleCentre& c : handleCentres(Rect{b.x, b.y, b.w, b.h})) {
      const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
      SCOPED_TRACE(std::to_string(x - b.x) + "," + std::to_string(y - b.y));
      EXPECT_TRUE(closeTo(selected.at(x, y), 0xFFFFFFFF, 16)) << std::hex << selected.at(x, y);
      EXPECT_TRUE(closeTo(selected.at(x - 3, y), accent, 40)) << std::hex << selected.at(x - 3, y);
      EXPECT_NE(selected.at(x - 3, y), plain.at(x - 3, y));
    }
  }

  shell_.outline->onSelect(onPage[0]);
  pump();
  EXPECT_EQ(shownPage(), 0);
  EXPECT_TRUE(shows(onPage[0]));

  // "X|" typed before the titles: the buttons go to pages 1 and 3, and the
  // tree's rows of both are painted again.
  ASSERT_TRUE(shell_.commands.push(
      shell_.document, std::make_unique<SetPropCmd>(tabsUid, "options", PropValue(std::string("X|A|B|C"))), false));
  ASSERT_EQ(shell_.document.findNodeByUid(onPage[1])->slot, 3);
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  const std::vector<OutlineTree::Row> rows = shell_.outline->rows();
  const int rowHeight = static_cast<int>(shell_.outline->rowHeight * shell_.window->dpi_scale);
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(shell_.hwnd, &dirty, FALSE));
  for (const uint64_t uid : onPage) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.node->uid == uid; });
    ASSERT_NE(row, rows.end());
    const int rowTop = shell_.outline->bounds.y + static_cast<int>(row - rows.begin()) * rowHeight;
    EXPECT_LE(dirty.left, shell_.outline->bounds.x);
    EXPECT_GE(dirty.right, shell_.outline->bounds.x + shell_.outline->bounds.w);
    EXPECT_LE(dirty.top, rowTop);
    EXPECT_GE(dirty.bottom, rowTop + rowHeight);
  }
  EXPECT_EQ(OutlineTree::pageMark(*shell_.document.findNodeByUid(onPage[1])), L"页 3");
  pump();
  snapshot(L"designer_tab_pages_in_tree");
}

// A Tabs "A|B|C" that opens on its first page, with a button there, and a
// button and a panel holding another on its third page. Once the canvas
// shows the third page for its button, the page lasts while a control on it
// is selected (the one in the panel too, or the button with the Tabs added
// by Shift+click), and the canvas shows the design's first page again as
// soon as the selection holds none: the Tabs chosen in the tree or clicked
// on the canvas (its "Selected page" field reads 0, as the canvas shows), a
// control beside it or on the first page, the window, nothing. Whichever
// page shows stays through a language switch, a Generate and a rebuild.
// Selecting changes neither the design nor its history. Pictures of the Tabs
// selected after its third page was shown, light and dark, in either
// language.
TEST_F(CanvasGestures, APageShownForAControlEndsWithItsSelection) {
  dropFromPalette(shell_, "Tabs", form()->uid, 272, 96);
  DesignNode* tabs = form()->children.back().get();
  ASSERT_EQ(tabs->type, "Tabs") << toUtf8(status());
  const uint64_t tabsUid = tabs->uid;
  const uint64_t beside = form()->children.front()->uid;
  ASSERT_NE(beside, tabsUid);
  // Within the design window, beside the form's own controls.
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<ResizeCmd>(tabsUid, 264, 40, 144, 200), false));
  ASSERT_TRUE(shell_.commands.push(
      shell_.document, std::make_unique<SetPropCmd>(tabsUid, "options", PropValue(std::string("A|B|C"))), false));
  ASSERT_TRUE(shell_.commands.push(shell_.document,
                                   std::make_unique<SetPropCmd>(tabsUid, "selected", PropValue(int64_t{0})), false));
  // A control of the type added to the parent, on that page of the Tabs.
  const auto add = [&](uint64_t parent, const char* type, int32_t page, int w, int h) {
    DesignNodePtr node = WidgetCatalog::instance().createNode(type, shell_.document);
    node->slot = page;
    node->x = node->y = 8;
    node->w = w;
    node->h = h;
    const uint64_t uid = node->uid;
    EXPECT_TRUE(
        shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(parent, -1, std::move(node)), false));
    return uid;
  };
  const uint64_t onFirst = add(tabsUid, "Button", 0, 100, 32);
  const uint64_t onThird = add(tabsUid, "Button", 2, 100, 32);
  const uint64_t panel = add(tabsUid, "Panel", 2, 160, 56);
  const uint64_t inPanel = add(panel, "Button", -1, 100, 32);
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  pump();
  const uint64_t root = shell_.document.activeTree()->uid;
  const auto shownPage = [&] {
    const auto* shown = dynamic_cast<const mui::Tabs*>(&preview(tabsUid));
    return shown != nullptr ? shown->selected_index : -1;
  };
  // The Tabs' "Selected page" field in the inspector; 0 while another
  // control is selected.
  const auto selectedPageField = [&] {
    for (const auto& [id, field] : shell_.inspectorSections.editFields)
      if (field.label() == propertyLabel("Tabs", "selected")) return id;
    return 0;
  };
  const auto tabsStrip = [&] {
    const mui::Rect b = preview(tabsUid).bounds;
    return Point{b.x + b.w / 2, b.y + 10};
  };
  ASSERT_EQ(shownPage(), 0);
  const uint64_t revision = shell_.commands.currentRevision();
  const std::size_t steps = shell_.commands.undoEntries().size();
  dialogs_.scriptPath = designer_test::scratchPath(L"kiv_tab_page_shown.au3");

  const struct {
    const char* selection;
    std::function<void()> select;
    int page;  // the page the canvas shows then
  } cases[] = {
      {"the button in the panel on the third page", [&] { shell_.outline->onSelect(inPanel); }, 2},
      {"the Tabs added with Shift+click",
       [&] {
         harness::hold_keys({VK_SHIFT});
         press(tabsStrip());
         release(tabsStrip());
         harness::hold_keys({});
       },
       2},
      {"the Tabs in the tree", [&] { shell_.outline->onSelect(tabsUid); }, 0},
      {"the Tabs clicked on the canvas",
       [&] {
         press(tabsStrip());
         release(tabsStrip());
       },
       0},
      {"a control beside the Tabs", [&] { shell_.outline->onSelect(beside); }, 0},
      {"the button on the first page", [&] { shell_.outline->onSelect(onFirst); }, 0},
      {"the window", [&] { shell_.outline->onSelect(root); }, 0},
      {"nothing", [&] { shell_.canvas->clearSelection(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    shell_.outline->onSelect(onThird);
    pump();
    ASSERT_EQ(shownPage(), 2);
    c.select();
    pump();
    EXPECT_EQ(shownPage(), c.page);
    if (shell_.canvas->primary == tabsUid && shell_.canvas->extraSelection.empty()) {
      const int field = selectedPageField();
      EXPECT_NE(field, 0);
      EXPECT_EQ(textOf(field), L"0");
    }
    const struct {
      const char* step;
      std::function<void()> run;
    } afterwards[] = {{"a language switch", [&] { switchLanguage(shell_); }},
                      {"a Generate",
                       [&] {
                         const Point button = centre(shell_.window->element_by_id(shell_.ids.toolbar.generate)->bounds);
                         press(button);
                         release(button);
                       }},
                      {"a rebuild", [&] { ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status()); }}};
    for (const auto& after : afterwards) {
      after.run();
      pump();
      EXPECT_EQ(shownPage(), c.page) << "after " << after.step;
    }
  }
  EXPECT_EQ(tabs->props.getInt("selected", -1), 0) << "the design opens on its first page still";
  EXPECT_EQ(shell_.commands.currentRevision(), revision);
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps);
  EXPECT_TRUE(shell_.commands.redoEntries().empty());
  EXPECT_FALSE(designer_test::readBytes(dialogs_.scriptPath).empty()) << "Generate wrote the script";
  DeleteFileW(dialogs_.scriptPath.c_str());

  // The Tabs selected after its third page was shown: the first page with
  // its button, and the handles around the Tabs.
  const int was = shell_.window->theme_mode;
  for (const char* language : {"", "en"}) {
    currentLanguage() = language;
    relabelUi(shell_);
    for (const int mode : {1, 2}) {
      KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
      shell_.outline->onSelect(onThird);
      shell_.outline->onSelect(tabsUid);
      pump();
      ASSERT_EQ(shownPage(), 0);
      // The inspector scrolled so that the "Selected page" field shows.
      const mui::Element* field = shell_.window->element_by_id(selectedPageField());
      const mui::Element* scroll = shell_.window->element_by_id(shell_.ids.inspectorScroll);
      ASSERT_NE(field, nullptr);
      ASSERT_NE(scroll, nullptr);
      KivImpl_UI_ScrollBy(shell_.hwnd, shell_.ids.inspectorScroll,
                          static_cast<int>((field->bounds.y - scroll->bounds.y) / shell_.window->dpi_scale) - 120);
      shell_.window->relayout();
      const std::wstring name = std::wstring(L"designer_tab_page_ended_") + (*language ? L"en_" : L"zh_") +
                                (mode == 1 ? L"light" : L"dark");
      ASSERT_FALSE(snapshot(name.c_str()).empty());
    }
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
}

// The wheel over a scroll view on the canvas scrolls it as in the running
// window, and a click then selects the button shown under the pointer; a
// click beside the view where scrolled-out buttons lie selects what shows
// there. Rebuilds keep the view where it was scrolled to; the wheel over the
// rest of the design moves nothing.
TEST_F(CanvasGestures, TheWheelScrollsAScrollViewAndClicksFollowIt) {
  std::vector<uint64_t> buttons;
  const uint64_t viewUid = scrollViewOfButtons(buttons);
  ASSERT_EQ(buttons.size(), 40u);
  selectNodeByUid(shell_, buttons.front());
  pump();
  ASSERT_EQ(preview(viewUid).scroll_offset, 0);
  const mui::Rect v = preview(viewUid).bounds;
  const Point at{v.x + 20, v.y + v.h / 2};
  const uint64_t before = buttonAt(buttons, at);
  ASSERT_NE(before, 0u) << "no button under the pointer";

  wheel(at, -1);
  const int step = static_cast<int>(WHEEL_DELTA * shell_.window->dpi_scale);
  ASSERT_EQ(preview(viewUid).scroll_offset, step);
  const uint64_t after = buttonAt(buttons, at);
  ASSERT_NE(after, 0u);
  EXPECT_NE(after, before);
  // The first button, still selected, is scrolled out above the view: its
  // outline and handles are not drawn over the form there, and its bottom
  // handle's place takes no press.
  const mui::Rect first = preview(buttons.front()).bounds;
  ASSERT_LE(first.y + first.h, v.y);
  const render_test::Image hidden = snapshot(L"designer_scroll_view_selection_scrolled_out");
  ASSERT_FALSE(hidden.empty());
  const uint32_t accent = shell_.window->theme.accent;
  const Point handle{first.x + first.w / 2, first.y + first.h};
  for (const Point p : {Point{first.x, first.y + first.h / 2}, Point{handle.x - 3, handle.y}})
    EXPECT_FALSE(render_test::near_color(hidden.at(p.x, p.y), accent, 24)) << "selection drawn at " << p.x << "," << p.y;
  press(handle);
  EXPECT_LT(shell_.canvas->activeHandle, 0) << "a handle scrolled out of view took the press";
  release(handle);
  EXPECT_NE(shell_.canvas->primary, buttons.front());
  press(at);
  release(at);
  EXPECT_EQ(shell_.canvas->primary, after);
  snapshot(L"designer_scroll_view_wheel");

  // Above the view lie buttons scrolled out of it; the form shows there.
  const Point above{v.x + 20, v.y - 12};
  ASSERT_NE(buttonAt(buttons, above), 0u) << "no button scrolled out under the point";
  press(above);
  release(above);
  EXPECT_EQ(shell_.canvas->primary, form()->uid);

  // A full rebuild and a rebuild of the view alone keep its offset.
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  EXPECT_EQ(preview(viewUid).scroll_offset, step);
  ASSERT_TRUE(rebuildNodePreview(shell_.rebuild, viewUid));
  EXPECT_EQ(preview(viewUid).scroll_offset, step);

  // Beside the view the wheel scrolls nothing and moves no design.
  const mui::Rect canvasAt = shell_.canvas->requested;
  wheel(inForm(200, 260), -1);
  EXPECT_EQ(preview(viewUid).scroll_offset, step);
  EXPECT_EQ(shell_.canvas->requested.x, canvasAt.x);
  EXPECT_EQ(shell_.canvas->requested.y, canvasAt.y);

  wheel(at, 1);
  EXPECT_EQ(preview(viewUid).scroll_offset, 0);
  EXPECT_EQ(buttonAt(buttons, at), before);
}

// A design window too narrow for its four caption buttons shows those that
// fit, and a pan keeps a handle's width of the title strip left of the shown
// ones inside the area: the design reaches x = 16 + shown x 48 - width at the
// far left (zoomed), and no further right than that either.
TEST_F(CanvasGestures, PanningKeepsTheStripOfANarrowWindowWithinReach) {
  struct Case {
    int width;
    bool noMinMax;  // only the theme and close buttons
    float zoom;
    int wantX;  // the requested x after the pan to the far left
  };
  const Case cases[] = {
      {120, false, 1.0f, 0},   // 2 of 4 shown: 16 + 96 - 120 < 0
      {150, false, 1.0f, 10},  // 3 of 4 shown: 16 + 144 - 150
      {200, false, 1.0f, 8},   // all 4 shown: 16 + 192 - 200
      {150, false, 1.25f, 8},  // 3 of 4 at 125 %: 16 + 180 - 188
      {120, true, 1.0f, 0},    // both shown: 16 + 96 - 120 < 0
  };
  const uint64_t root = shell_.document.activeTree()->uid;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.noMinMax ? " without min/max" : "") + " at " + std::to_string(c.zoom));
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<SetPropCmd>(root, "w", PropValue(int64_t{c.width})), false));
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<SetPropCmd>(root, "noMinMax", PropValue(c.noMinMax)), false));
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
    shell_.canvas->clearSelection();
    DesignCanvas& canvas = *shell_.canvas;
    canvas.autoFit = false;
    canvas.zoom = c.zoom;
    applyCanvasZoom(shell_, true);
    pump();
    // Placed at the area's left edge, then dragged by the strip beyond it.
    EXPECT_EQ(canvas.requested.x, c.wantX);
    const mui::Rect z = canvas.zoomedBounds();
    const Point grab{z.x + 2, z.y + 8};
    press(grab);
    ASSERT_TRUE(canvas.titleBarDrag.active) << "the strip is out of reach";
    for (int i = 1; i <= 4; ++i) moveTo(Point{grab.x - 60 * i, grab.y});
    release(Point{grab.x - 240, grab.y});
    EXPECT_EQ(canvas.requested.x, c.wantX);
  }
}

}  // namespace
}  // namespace kiv::designer
