// The designer's two waits that a user feels, each beside its floor in the
// same process:
//  - start-up to the first frame: the whole shell (starter design, main
//    window, palette, canvas with its first preview, structure tree,
//    inspector) built and its first frame drawn, beside an empty library
//    window of the main window's size created, shown and drawn once;
//  - a gesture to its settled frame: a drag of the starter design's button
//    on the canvas, posted to the main window as mouse messages (press, four
//    moves, release) and handled by the designer's own message handling until
//    the queue is empty and nothing is left to paint, i.e. the frame after
//    the preview's rebuild has been presented; beside one frame of the whole
//    shell drawn and presented on its own;
//  - an inspector edit to the main window's frame that shows it: a switch of
//    the design window turned over, until the main window has drawn the
//    canvas and the switch with the change, once with the Preview window
//    open and once without it; with the Preview window open, also on until
//    the Preview window's frame shows it. Two switches: "no minimise/maximise
//    buttons", which the open Preview window takes in place, and "resizable",
//    for which a new Preview window replaces it;
//  - the gestures on a big design, of 300 and of 1,000 nodes loaded into the
//    running shell: a click that selects a node, one step of a drag, the
//    drop, undo, a step of the zoom button and a character typed into the
//    inspector's text field, each timed from its input to its settled frame
//    (the queue empty, nothing left to paint, the frame presented), beside
//    one frame of the whole shell with the same design in the same run, with
//    the frames drawn and the preview rebuilds run per gesture;
//  - a keystroke in the Columns field of a grid of 300 columns whose rows
//    hold 300 cells each (more of both than the grid takes, so that the grid
//    is flagged and the canvas shows its placeholder): a Backspace at the end
//    of the titles, timed from its input to the settled frame after the
//    preview's rebuild that the field's typing asks for (the rebuild's timer
//    is handed its message at once, so that its wait is not counted), and
//    of that the keystroke to the field's frame; beside one frame of the
//    whole shell with that design;
//  - the live preview's full rebuild of a 1,000-node design (validation,
//    candidate container, every element with its properties, commit, structure
//    tree), beside the same 1,000 elements created directly through the
//    library's functions into a fresh panel that replaces the previous one,
//    and a frame of the shell with that design beside a frame of those
//    elements alone. The floor's elements lie at the preview's window points,
//    in a panel that clips them to the part of the window where the canvas
//    shows the design: both frames skip the same elements that cannot show
//    and paint the same ones.
// Figures per run: CPU time of the UI thread and of the whole process, and
// wall time; the ratios are designer / floor.
//
//   bench_designer_bench.exe [start-ups] [rebuilds] [gestures] [edits] [design gestures]
#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "designer/app/designer_startup.h"
#include "designer/app/gesture_handlers.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_windows.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/loop/message_loop.h"
#include "src/core/render/frame_renderer.h"
#include "src/wiring/runtime_wiring.h"

namespace {

using namespace kiv::designer;
using bench::Times;

constexpr int kNodes = 1000;
constexpr int kColumns = 40;
constexpr int kCellW = 30;
constexpr int kCellH = 32;
constexpr int kWindowW = 1280;  // the designer's main window as it is created
constexpr int kWindowH = 760;

// Five plain kinds, one after another, so the floor can create each directly.
const char* const kKinds[] = {"Text", "Button", "Input", "Checkbox", "Progress"};

// A design window with a form panel of `nodes` widgets in rows of 40.
Document largeDesign(int nodes = kNodes) {
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  Document doc;
  DesignNodePtr root = catalog.createNode("Window", doc);
  root->props.set("w", PropValue(kColumns * kCellW + 40));
  root->props.set("h", PropValue((nodes + kColumns - 1) / kColumns * kCellH + 80));
  DesignNode* form = assignContainerSlot(*root, catalog.createNode("Panel", doc));
  form->y = 36;
  for (int i = 0; i < nodes; ++i) {
    DesignNodePtr node = catalog.createNode(kKinds[i % 5], doc);
    node->name = "n" + std::to_string(i);
    node->x = (i % kColumns) * kCellW;
    node->y = (i / kColumns) * kCellH;
    node->w = kCellW - 2;
    node->h = kCellH - 4;
    assignContainerSlot(*form, std::move(node));
  }
  doc.setActiveTree(std::move(root));  // the main surface, with the window's size
  return doc;
}

// Where the floor puts the design's elements so that its frame does the
// canvas's work: `shown` is the part of the window where the canvas shows the
// design (the canvas's column clips it, and it is all a frame can show), and
// `first` the window point of node 0, the others in the design's grid from it.
struct FloorPlace {
  mui::Rect shown{0, 36, kColumns * kCellW, kNodes / kColumns * kCellH};
  POINT first{0, 36};
};

// The floor's place from the shell's preview of largeDesign() at 100 %.
FloorPlace placeOfPreview(ShellState& shell) {
  FloorPlace place;
  const DesignNode* form = shell.document.activeTree()->children[0].get();
  const mui::Element* first = shell.canvas->findPreviewByUid(form->children[0]->uid);
  if (!bench::check(first != nullptr, "the preview shows node 0")) return place;
  place.first = POINT{first->bounds.x, first->bounds.y};
  // The clips over the preview, up to the window's client area.
  mui::Rect shown = first->window->root->bounds;
  for (const mui::Element* above = first->parent; above != nullptr; above = above->parent) {
    const bool clips = above->scrollable || above->clips_children;
    if (clips && !mui::intersect(shown, above->bounds, shown)) shown = mui::Rect{};
  }
  place.shown = shown;
  return place;
}

// The floor of a rebuild: the same elements at the same window points as
// the preview's, created by the library's own functions into a new panel
// over the shown part of the window that clips them, then the previous panel
// destroyed.
int buildDirectly(HWND window, int previous, const FloorPlace& place) {
  const mui::Rect& shown = place.shown;
  const int panel = KivImpl_UI_Panel(window, 0, shown.x, shown.y, shown.w, shown.h);
  if (mui::Element* clip = mui::find_element(window, panel)) clip->clips_children = true;
  const int left = place.first.x - shown.x, top = place.first.y - shown.y;
  for (int i = 0; i < kNodes; ++i) {
    const int x = left + (i % kColumns) * kCellW, y = top + (i / kColumns) * kCellH, w = kCellW - 2, h = kCellH - 4;
    switch (i % 5) {
      case 0: KivImpl_UI_Text(window, panel, L"文本", x, y, w, h); break;
      case 1: KivImpl_UI_Button(window, panel, L"按钮", 0, x, y, w, h); break;
      case 2: KivImpl_UI_Input(window, panel, L"", L"", x, y, w, h); break;
      case 3: KivImpl_UI_Checkbox(window, panel, L"选项", 0, x, y, w, h); break;
      default: KivImpl_UI_Progress(window, panel, 0, x, y, w, h); break;
    }
  }
  if (previous != 0) KivImpl_UI_Destroy(window, previous);
  return panel;
}

// Posts one mouse message at a client point of the main window. The real
// pointer is put there first: Wine sends a window a move of its own at the
// real pointer when the layout under it changes.
void postMouse(HWND window, UINT message, WPARAM keys, int x, int y) {
  POINT screen{x, y};
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  PostMessageW(window, message, keys, MAKELPARAM(x, y));
}

// Handles everything queued, the paint of the invalidated area last (the
// system hands out WM_PAINT once no other message is waiting), and tells
// whether the window was left with nothing to paint.
bool settle(HWND window) {
  for (int i = 0; i < 1000 && mui::pump_once() > 0; ++i) {
  }
  return GetUpdateRect(window, nullptr, FALSE) == FALSE;
}

// The inspector's switch of a Window property, which carries its caption.
mui::Element* windowSwitch(ShellState& shell, const char* key, const char* label) {
  const std::wstring caption = fromUtf8(trKeyUtf8(std::string("property.window.") + key, label));
  const std::vector<int>& controls = shell.inspectorSections.sectionControls;
  for (int id : controls) {
    mui::Element* editor = shell.window->element_by_id(id);
    if (editor != nullptr && editor->text == caption) return editor;
  }
  return nullptr;
}

// Notes which windows the library draws and when each frame was done,
// through its drawing hook, so that a step can end at the frame that shows
// its change (even where that frame is drawn inside a longer message).
struct FramesDrawn {
  struct Frame {
    const mui::Window* window;
    Times done;
  };
  std::vector<Frame> frames;  // drawn since the last clear, in order
  void (*drawn)(mui::Window&, const RECT*) = nullptr;

  static void noting(mui::Window& window, const RECT* dirty);
  void wrap() {
    drawn = mui::window_hooks().render_frame;
    mui::window_hooks().render_frame = &FramesDrawn::noting;
  }
  void unwrap() { mui::window_hooks().render_frame = drawn; }
  // The first frame of the window at or after `from` (an index into frames), or null.
  const Frame* first(const mui::Window* window, std::size_t from = 0) const {
    for (std::size_t i = from; window != nullptr && i < frames.size(); ++i) {
      if (frames[i].window == window) return &frames[i];
    }
    return nullptr;
  }
} framesDrawn;

void FramesDrawn::noting(mui::Window& window, const RECT* dirty) {
  if (framesDrawn.drawn) framesDrawn.drawn(window, dirty);
  framesDrawn.frames.push_back(Frame{&window, bench::now()});
}

Times between(const Times& start, const Times& end) {
  return Times{end.thread_ms - start.thread_ms, end.process_ms - start.process_ms, end.wall_ms - start.wall_ms};
}

void add(Times& total, const Times& more) {
  total.thread_ms += more.thread_ms;
  total.process_ms += more.process_ms;
  total.wall_ms += more.wall_ms;
}

// Handles the queue, waiting for timers when it is empty, until `done` holds
// or 30 s have passed; whether `done` held.
template <class Done>
bool waitFor(Done&& done) {
  const double started = bench::wall_clock_ms();
  while (!done()) {
    if (bench::wall_clock_ms() - started > 30000) return false;
    if (mui::pump_once() == 0) Sleep(1);
  }
  return true;
}

Times perRun(const Times& total, int n) { return Times{total.thread_ms / n, total.process_ms / n, total.wall_ms / n}; }

void printRatio(const char* what, const Times& designer, const Times& floor) {
  std::printf("%-50s %9.2f %9.2f %9.2f\n", what, designer.thread_ms / floor.thread_ms,
              designer.process_ms / floor.process_ms, designer.wall_ms / floor.wall_ms);
}

// ---- gestures on a big design ---------------------------------------------------

// What the gestures of one kind cost together, and what they did: the
// frames of the main window drawn, the preview updates (each rebuild or
// in-place update of the preview runs the code preview's hook once), the
// full preview rebuilds and the inspector rebuilds among them.
struct GestureTally {
  Times spent;
  int runs = 0;
  int frames = 0;
  int updates = 0;
  int rebuilds = 0;
  int inspectorBuilds = 0;
};

struct DesignFigures {
  int nodes = 0;
  Times frame;
  GestureTally select, dragStep, drop, undo, zoom, typed;
};

// Counts the runs of the rebuild's code-preview hook while it lives.
struct PreviewUpdates {
  ShellState& shell;
  std::function<void()> kept;
  int seen = 0;
  explicit PreviewUpdates(ShellState& s) : shell(s), kept(s.rebuild.codePreviewHook) {
    shell.rebuild.codePreviewHook = [this] {
      ++seen;
      if (kept) kept();
    };
  }
  ~PreviewUpdates() { shell.rebuild.codePreviewHook = kept; }
  PreviewUpdates(const PreviewUpdates&) = delete;
  PreviewUpdates& operator=(const PreviewUpdates&) = delete;
};

// The committed preview container: a full rebuild replaces it.
const mui::Element* previewContainer(ShellState& shell) {
  for (const auto& child : shell.canvas->children) {
    if (child && child->visible) return child.get();
  }
  return nullptr;
}

// The first inspector control: an inspector rebuild gives every control a new id.
int firstInspectorControl(ShellState& shell) {
  const std::vector<int>& controls = shell.inspectorSections.sectionControls;
  return controls.empty() ? 0 : controls.front();
}

// Runs `input` (posted messages or the handler a click runs) and handles the
// queue until the main window is settled; when `tally` is given, adds the
// time from the input to the settled frame and what was done on the way.
template <class Input>
bool timeGesture(ShellState& shell, PreviewUpdates& updates, GestureTally* tally, Input&& input) {
  framesDrawn.frames.clear();
  const int updatesBefore = updates.seen;
  const mui::Element* containerBefore = previewContainer(shell);
  const int inspectorBefore = firstInspectorControl(shell);
  const Times start = bench::now();
  input();
  const bool settled = settle(shell.hwnd);
  const Times end = bench::now();
  if (tally == nullptr) return settled;
  add(tally->spent, between(start, end));
  ++tally->runs;
  for (const FramesDrawn::Frame& frame : framesDrawn.frames) tally->frames += frame.window == shell.window ? 1 : 0;
  tally->updates += updates.seen - updatesBefore;
  tally->rebuilds += previewContainer(shell) != containerBefore ? 1 : 0;
  tally->inspectorBuilds += firstInspectorControl(shell) != inspectorBefore ? 1 : 0;
  return settled;
}

// The window point over the centre of a node's preview element, at the
// canvas's zoom (the preview is laid out unzoomed and drawn scaled about the
// canvas's corner).
POINT nodeCentre(ShellState& shell, uint64_t uid) {
  const mui::Element* element = shell.canvas->findPreviewByUid(uid);
  if (element == nullptr) return POINT{-1, -1};
  const float zoom = shell.canvas->effectiveZoom();
  const mui::Rect& canvas = shell.canvas->bounds;
  const float x = static_cast<float>(element->bounds.x + element->bounds.w / 2 - canvas.x) * zoom;
  const float y = static_cast<float>(element->bounds.y + element->bounds.h / 2 - canvas.y) * zoom;
  return POINT{canvas.x + static_cast<int>(std::lround(x)), canvas.y + static_cast<int>(std::lround(y))};
}

// Loads a design of `nodes` widgets into the running shell, as opening a
// file does, and times the gestures on it, `runs` of each after two warming
// runs, at the canvas's automatic fit (as a design opens).
DesignFigures measureDesignGestures(ShellState& shell, int nodes, int runs) {
  DesignFigures figures;
  figures.nodes = nodes;
  shell.canvas->clearSelection();
  shell.document = largeDesign(nodes);
  shell.commands.clear();
  bench::check(resetView(shell, true), "the %d-node design was shown", nodes);
  while (shell.zoomStep != 0) cycleZoom(shell);
  settle(shell.hwnd);

  const DesignNode* form = shell.document.activeTree()->children[0].get();
  // Two buttons in the design's first row: clicks alternate between them.
  const uint64_t first = form->children[1]->uid, second = form->children[6]->uid;
  PreviewUpdates updates(shell);
  framesDrawn.wrap();
  bool settled = true, selected = true, moved = true, undone = true, typed = true;
  for (int run = 0; run < runs + 2; ++run) {
    const bool counted = run >= 2;
    const uint64_t uid = run % 2 == 0 ? first : second;
    const auto tally = [counted](GestureTally& t) { return counted ? &t : nullptr; };

    // A click on the node selects it.
    const POINT at = nodeCentre(shell, uid);
    settled = timeGesture(shell, updates, tally(figures.select), [&] {
      postMouse(shell.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
      postMouse(shell.hwnd, WM_LBUTTONUP, 0, at.x, at.y);
    }) && settled;
    selected = selected && shell.canvas->primary == uid;

    // One frame of the whole shell on its own, with the node selected as the
    // gestures have it, between the gestures, so that a machine busy for a
    // while slows both alike.
    const Times frameStart = bench::now();
    mui::render_frame(*shell.window, nullptr);
    if (counted) add(figures.frame, between(frameStart, bench::now()));

    // A drag of it: the press, four steps of 12 pixels to the right, the drop.
    const int before = shell.document.findNodeByUid(uid)->x;
    settled = timeGesture(shell, updates, nullptr, [&] { postMouse(shell.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y); }) &&
              settled;
    for (int step = 1; step <= 4; ++step) {
      settled = timeGesture(shell, updates, tally(figures.dragStep), [&] {
        postMouse(shell.hwnd, WM_MOUSEMOVE, MK_LBUTTON, at.x + 12 * step, at.y);
      }) && settled;
    }
    settled = timeGesture(shell, updates, tally(figures.drop),
                          [&] { postMouse(shell.hwnd, WM_LBUTTONUP, 0, at.x + 48, at.y); }) &&
              settled;
    moved = moved && shell.document.findNodeByUid(uid)->x != before;

    // Undo, as the toolbar's button runs it.
    settled = timeGesture(shell, updates, tally(figures.undo), [&] { undo(shell); }) && settled;
    undone = undone && shell.document.findNodeByUid(uid)->x == before;

  }
  figures.frame = perRun(figures.frame, runs);

  // A character typed into the inspector's text field of a selected button.
  const POINT at = nodeCentre(shell, first);
  timeGesture(shell, updates, nullptr, [&] {
    postMouse(shell.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    postMouse(shell.hwnd, WM_LBUTTONUP, 0, at.x, at.y);
  });
  KivImpl_UI_SetFocus(shell.hwnd, shell.inspector.textField);
  settle(shell.hwnd);
  const WidgetDef* button = WidgetCatalog::instance().find("Button");
  const std::string textKey = button != nullptr ? button->textProp.primaryTextKey : std::string("text");
  for (int run = 0; run < runs + 2; ++run) {
    const std::string before = shell.document.findNodeByUid(first)->props.getString(textKey, "");
    settled = timeGesture(shell, updates, run >= 2 ? &figures.typed : nullptr,
                          [&] { PostMessageW(shell.hwnd, WM_CHAR, L'a' + run % 26, 1); }) &&
              settled;
    typed = typed && shell.document.findNodeByUid(first)->props.getString(textKey, "") != before;
  }
  SetFocus(shell.hwnd);
  KivImpl_UI_SetFocus(shell.hwnd, shell.canvas->id);

  // The zoom button, through its five steps and back to the automatic fit.
  for (int run = 0; run < runs + 2; ++run) {
    settled = timeGesture(shell, updates, run >= 2 ? &figures.zoom : nullptr, [&] { cycleZoom(shell); }) && settled;
  }
  while (shell.zoomStep != 0) cycleZoom(shell);
  framesDrawn.unwrap();
  settle(shell.hwnd);

  bench::check(selected, "each click selected its node (%d nodes)", nodes);
  bench::check(moved, "each drag moved its node (%d nodes)", nodes);
  bench::check(undone, "each undo put the node back (%d nodes)", nodes);
  bench::check(typed, "each typed character reached the node's text (%d nodes)", nodes);
  bench::check(settled, "each gesture settled with nothing left to paint (%d nodes)", nodes);
  return figures;
}

// The gestures of a design with their names, in the order they are printed.
std::array<std::pair<const char*, const GestureTally*>, 6> namedGestures(const DesignFigures& figures) {
  return {{{"select", &figures.select},
           {"drag step", &figures.dragStep},
           {"drop", &figures.drop},
           {"undo", &figures.undo},
           {"zoom step", &figures.zoom},
           {"typed property", &figures.typed}}};
}

void printGestures(const DesignFigures& figures) {
  char what[80];
  std::snprintf(what, sizeof what, "frame of the shell, %d-node design", figures.nodes);
  bench::print(what, figures.frame, figures.select.runs);
  for (const auto& [name, tally] : namedGestures(figures)) {
    if (tally->runs == 0) continue;
    std::snprintf(what, sizeof what, "%d nodes: %s to the settled frame", figures.nodes, name);
    bench::print(what, perRun(tally->spent, tally->runs), tally->runs);
    std::printf("%-50s frames %.1f, preview updates %.1f (full %.1f), inspector rebuilds %.1f\n", "",
                static_cast<double>(tally->frames) / tally->runs, static_cast<double>(tally->updates) / tally->runs,
                static_cast<double>(tally->rebuilds) / tally->runs,
                static_cast<double>(tally->inspectorBuilds) / tally->runs);
  }
}

void printGestureRatios(const DesignFigures& figures) {
  char what[80];
  for (const auto& [name, tally] : namedGestures(figures)) {
    if (tally->runs == 0) continue;
    std::snprintf(what, sizeof what, "%d nodes: %s / one frame", figures.nodes, name);
    printRatio(what, perRun(tally->spent, tally->runs), figures.frame);
  }
}

// ---- a keystroke in the Columns field of a wide grid ----------------------------

constexpr int kWideGridColumns = 300;
constexpr int kWideGridRows = 300;

// A design window holding one grid of `columns` titles ("c1|c2|...") and
// `rows` rows of as many cells.
Document wideGridDesign(int columns, int rows) {
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  Document doc;
  DesignNodePtr root = catalog.createNode("Window", doc);
  root->props.set("w", PropValue(960));
  root->props.set("h", PropValue(600));
  DesignNodePtr grid = catalog.createNode("DataView", doc);
  std::string titles, cells;
  for (int c = 1; c <= columns; ++c) titles += (c > 1 ? "|c" : "c") + std::to_string(c);
  for (int r = 1; r <= rows; ++r) {
    if (r > 1) cells += '\n';
    for (int c = 1; c <= columns; ++c) cells += (c > 1 ? "\t" : "") + std::to_string(r) + "." + std::to_string(c);
  }
  grid->props.set("columns", PropValue(titles));
  grid->props.set("rows", PropValue(cells));
  grid->x = 20;
  grid->y = 40;
  grid->w = 900;
  grid->h = 500;
  assignContainerSlot(*root, std::move(grid));
  doc.setActiveTree(std::move(root));
  return doc;
}

// The inspector's typed field of the property of the node shown, found by its
// label; 0 without one.
int propertyField(ShellState& shell, const DesignNode& node, const std::string& key) {
  const std::wstring label = propertyLabel(node.type, key);
  if (label.empty()) return 0;
  for (const auto& [id, field] : shell.inspectorSections.editFields)
    if (field.label() == label) return id;
  return 0;
}

struct KeystrokeFigures {
  Times frame;
  GestureTally backspace;
  Times toFieldFrame;  // of the gestures' time: the keystroke to the field's frame
};

// Loads the wide grid into the running shell, selects it, puts the caret at
// the end of its Columns field and times `runs` Backspaces there after two
// warming ones, each with the rebuild its debounce timer asks for.
KeystrokeFigures measureColumnsKeystroke(ShellState& shell, int runs) {
  KeystrokeFigures figures;
  shell.canvas->clearSelection();
  shell.document = wideGridDesign(kWideGridColumns, kWideGridRows);
  shell.commands.clear();
  bench::check(resetView(shell, true), "the wide grid was shown");
  while (shell.zoomStep != 0) cycleZoom(shell);
  DesignNode* grid = shell.document.activeTree()->children[0].get();
  const uint64_t uid = grid->uid;
  shell.canvas->primary = uid;
  runDeferredAction(shell);  // the inspector shows the grid
  settle(shell.hwnd);
  const int field = propertyField(shell, *grid, "columns");
  if (!bench::check(field != 0, "the inspector shows the grid's Columns field")) return figures;
  KivImpl_UI_SetFocus(shell.hwnd, field);
  settle(shell.hwnd);
  PostMessageW(shell.hwnd, WM_KEYDOWN, VK_END, 1);  // the caret after the last title
  settle(shell.hwnd);
  PreviewUpdates updates(shell);
  framesDrawn.wrap();
  bool settled = true, shortened = true;
  for (int run = 0; run < runs + 2; ++run) {
    const bool counted = run >= 2;
    const std::size_t before = shell.document.findNodeByUid(uid)->props.getString("columns", "").size();
    settled = timeGesture(shell, updates, counted ? &figures.backspace : nullptr, [&] {
      const Times typed = bench::now();
      PostMessageW(shell.hwnd, WM_CHAR, L'\b', 1);
      settle(shell.hwnd);
      if (counted) add(figures.toFieldFrame, between(typed, bench::now()));
      // The rebuild the typing asks for, without waiting for its timer; on a
      // busy machine the timer may have come due while the keystroke was
      // handled, and then the rebuild has run.
      if (KillTimer(shell.hwnd, kRebuildTimerId)) PostMessageW(shell.hwnd, WM_TIMER, kRebuildTimerId, 0);
    }) && settled;
    shortened = shortened && shell.document.findNodeByUid(uid)->props.getString("columns", "").size() + 1 == before;
    const Times frameStart = bench::now();
    mui::render_frame(*shell.window, nullptr);
    if (counted) add(figures.frame, between(frameStart, bench::now()));
  }
  figures.frame = perRun(figures.frame, runs);
  framesDrawn.unwrap();
  SetFocus(shell.hwnd);
  KivImpl_UI_SetFocus(shell.hwnd, shell.canvas->id);
  settle(shell.hwnd);
  bench::check(shortened, "each Backspace took one character off the grid's columns");
  bench::check(settled, "each Backspace settled with nothing left to paint");
  return figures;
}

void printKeystroke(const KeystrokeFigures& figures) {
  const GestureTally& tally = figures.backspace;
  bench::print("frame of the shell, wide grid", figures.frame, tally.runs);
  if (tally.runs == 0) return;
  bench::print("wide grid: Backspace in Columns to the settled frame", perRun(tally.spent, tally.runs), tally.runs);
  bench::print("  of which the keystroke to the field's frame", perRun(figures.toFieldFrame, tally.runs), tally.runs);
  std::printf("%-50s frames %.1f, preview updates %.1f (full %.1f), inspector rebuilds %.1f\n", "",
              static_cast<double>(tally.frames) / tally.runs, static_cast<double>(tally.updates) / tally.runs,
              static_cast<double>(tally.rebuilds) / tally.runs,
              static_cast<double>(tally.inspectorBuilds) / tally.runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int startups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int rebuilds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const int gestures = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
  const int edits = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
  const int designGestures = argc > 5 ? std::max(1, std::atoi(argv[5])) : 8;
  mui::wire_runtime();
  std::printf("%-50s %9s %9s %9s   (ms per run)\n", "", "thread", "process", "wall");
  // The floor windows take the size the designer's main window has when it draws.
  int windowW = kWindowW, windowH = kWindowH;

  // ---- start-up to the first frame ----------------------------------------------
  const Times designerStart = bench::measure(startups, [&](int) {
    ShellState shell;
    if (!bench::check(startDesigner(shell, L""), "the designer started")) std::exit(bench::exit_code());
    mui::render_frame(*shell.window, nullptr);
    RECT client{};
    GetClientRect(shell.hwnd, &client);
    windowW = client.right;
    windowH = client.bottom;
    teardownDesigner(shell);
    DestroyWindow(shell.hwnd);
  });
  bench::print("designer: start-up to the first frame", designerStart, startups);
  const Times emptyWindow = bench::measure(startups, [&](int) {
    HWND window = KivImpl_UI_WindowCreateEx(L"KIV", 0, 0, windowW, windowH, 0);
    if (!bench::check(window != nullptr && KivImpl_UI_WindowShow(window) == 1, "the empty library window was shown")) {
      std::exit(bench::exit_code());
    }
    mui::render_frame(*mui::find_window(window), nullptr);
    DestroyWindow(window);
  });
  bench::print("floor: empty library window, first frame", emptyWindow, startups);
  std::printf("(windows of %d x %d pixels)\n", windowW, windowH);
  bench::drain();

  // ---- a drag on the canvas to its settled frame ----------------------------
  ShellState shell;
  if (!bench::check(startDesigner(shell, L""), "the designer started")) return bench::exit_code();
  // 100 % zoom, so that design units and window points coincide.
  while (shell.zoomStep != 3) cycleZoom(shell);
  settle(shell.hwnd);
  DesignNode* dragged = shell.document.activeTree()->children[0]->children.back().get();
  const uint64_t draggedUid = dragged->uid;
  int moves = 0;
  bool settled = true;
  bool moved = true;
  const Times gesture = bench::measure(gestures, [&](int) {
    mui::Element* preview = shell.canvas->findPreviewByUid(draggedUid);
    if (preview == nullptr) {
      moved = false;
      return;
    }
    // Grid steps (8 units) there and back, so that the design stays in place.
    const int dx = moves % 2 == 0 ? 40 : -40, dy = moves % 2 == 0 ? 24 : -24;
    const int x0 = preview->bounds.x + preview->bounds.w / 2, y0 = preview->bounds.y + preview->bounds.h / 2;
    const int before = shell.document.findNodeByUid(draggedUid)->x;
    postMouse(shell.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
    for (int i = 1; i <= 4; ++i) postMouse(shell.hwnd, WM_MOUSEMOVE, MK_LBUTTON, x0 + dx * i / 4, y0 + dy * i / 4);
    postMouse(shell.hwnd, WM_LBUTTONUP, 0, x0 + dx, y0 + dy);
    settled = settle(shell.hwnd) && settled;
    DesignNode* node = shell.document.findNodeByUid(draggedUid);
    moved = moved && node != nullptr && node->x == before + dx;
    ++moves;
  });
  const Times shellFrame = bench::measure(gestures, [&](int) { mui::render_frame(*shell.window, nullptr); });
  if (!bench::check(moved, "the posted drag moved the button") || !bench::check(settled, "the posted drag settled")) {
    return bench::exit_code();
  }
  bench::print("designer: drag on the canvas to the settled frame", gesture, gestures);
  bench::print("floor: one frame of the whole shell", shellFrame, gestures);
  SetCursorPos(GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);

  // ---- an inspector edit to the main window's frame, with and without the Preview window
  DesignNode* designWindow = shell.document.activeTree();
  shell.canvas->clearSelection();
  shell.canvas->primary = designWindow->uid;
  runDeferredAction(shell);  // the inspector shows the design window
  settle(shell.hwnd);
  int rebuildsSeen = 0;
  const std::function<void()> refreshCode = shell.rebuild.codePreviewHook;
  shell.rebuild.codePreviewHook = [&rebuildsSeen, refreshCode] {
    ++rebuildsSeen;
    if (refreshCode) refreshCode();
  };
  Times editToMain{}, editToPreview{};
  bool edited = true, shown = true;
  // Turns the design window's switch over once and notes how long until the
  // main window's frame shows it and, with the Preview window open, until the
  // Preview window's frame does.
  const auto clickSwitch = [&](const char* key, const char* label, bool withPreview) {
    mui::Element* toggle = windowSwitch(shell, key, label);
    if (toggle == nullptr) {
      edited = false;
      return;
    }
    const bool before = designWindow->props.getBool(key, false);
    const int rebuiltBefore = rebuildsSeen;
    framesDrawn.frames.clear();
    const Times start = bench::now();
    // The switch's new value, handed to the edit as a click on it does.
    toggle->on_value(toggle->id, before ? 0 : 1);
    // The rebuild that shows the change runs in the edit; the main window's
    // first frame after it is the one that shows the change.
    const std::size_t afterEdit = framesDrawn.frames.size();
    edited = edited && rebuildsSeen > rebuiltBefore && designWindow->props.getBool(key, false) != before;
    const bool mainDrawn = waitFor([&] { return framesDrawn.first(shell.window, afterEdit) != nullptr; });
    if (mainDrawn) add(editToMain, between(start, framesDrawn.first(shell.window, afterEdit)->done));
    edited = edited && mainDrawn;
    if (withPreview) {
      // On until the Preview window (the same one, or the new one that
      // replaced it) has drawn a frame after its refresh. Nothing else makes
      // it draw here: no pointer is over it.
      const mui::Window* preview = nullptr;
      const bool previewDrawn = waitFor([&] {
        if (shell.previewWindows.refreshPending || shell.previewWindows.previewWindow == nullptr) return false;
        preview = mui::find_window(shell.previewWindows.previewWindow);
        return framesDrawn.first(preview, afterEdit) != nullptr;
      });
      if (previewDrawn) add(editToPreview, between(start, framesDrawn.first(preview, afterEdit)->done));
      shown = shown && previewDrawn && shell.previewWindows.previewFlags == windowFlagsSummary(designWindow);
    }
    settle(shell.hwnd);
  };
  struct EditFigures {
    Times alone, withPreview, previewFrame;
  };
  // `edits` runs of each, after two warming runs.
  const auto measureEdits = [&](const char* key, const char* label) {
    EditFigures figures;
    for (int i = 0; i < 2; ++i) clickSwitch(key, label, false);
    editToMain = Times{};
    for (int i = 0; i < edits; ++i) clickSwitch(key, label, false);
    figures.alone = perRun(editToMain, edits);
    openPreviewWindow(shell.previewWindows);
    settle(shell.hwnd);
    for (int i = 0; i < 2; ++i) clickSwitch(key, label, true);
    editToMain = Times{};
    editToPreview = Times{};
    for (int i = 0; i < edits; ++i) clickSwitch(key, label, true);
    figures.withPreview = perRun(editToMain, edits);
    figures.previewFrame = perRun(editToPreview, edits);
    if (shell.previewWindows.previewWindow != nullptr) DestroyWindow(shell.previewWindows.previewWindow);
    settle(shell.hwnd);
    return figures;
  };
  framesDrawn.wrap();
  // The caption buttons change in the open Preview window; a sizing frame
  // needs a new Preview window.
  const EditFigures buttons = measureEdits("noMinMax", "无最小/最大化钮");
  const EditFigures frame = measureEdits("resizable", "可调整大小");
  framesDrawn.unwrap();
  shell.rebuild.codePreviewHook = refreshCode;
  if (!bench::check(edited, "the switches edited the design and the main window drew each change") ||
      !bench::check(shown, "the Preview window drew each change with the window's new settings")) {
    return bench::exit_code();
  }
  bench::print("buttons: edit to main frame, no Preview window", buttons.alone, edits);
  bench::print("buttons: edit to main frame, Preview window open", buttons.withPreview, edits);
  bench::print("buttons: edit to the Preview window's frame", buttons.previewFrame, edits);
  bench::print("frame: edit to main frame, no Preview window", frame.alone, edits);
  bench::print("frame: edit to main frame, Preview window open", frame.withPreview, edits);
  bench::print("frame: edit to the new Preview window's frame", frame.previewFrame, edits);
  bench::drain();

  // ---- gestures on designs of 300 and 1,000 nodes -------------------------------
  SetCursorPos(GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
  const DesignFigures design300 = measureDesignGestures(shell, 300, designGestures);
  const DesignFigures design1000 = measureDesignGestures(shell, kNodes, designGestures);
  SetCursorPos(GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
  printGestures(design300);
  printGestures(design1000);
  bench::drain();

  // ---- a keystroke in the Columns field of a grid of 300 columns -----------------
  const KeystrokeFigures wideGrid = measureColumnsKeystroke(shell, designGestures);
  printKeystroke(wideGrid);
  bench::drain();

  // ---- live preview rebuild of 1,000 nodes ------------------------------------
  // At 100 %, as the elements made directly are drawn.
  while (shell.zoomStep != 3) cycleZoom(shell);
  shell.canvas->clearSelection();
  shell.document = largeDesign();
  bool committed = true;
  const Times rebuild = bench::measure(rebuilds, [&](int) { committed = rebuildCanvas(shell.rebuild) && committed; });
  if (!bench::check(committed && shell.canvas->previewUids.size() == kNodes + 1,
                    "the rebuild committed %d nodes (%zu)", kNodes + 1, shell.canvas->previewUids.size())) {
    return bench::exit_code();
  }
  const Times rebuildFrame = bench::measure(rebuilds, [&](int) {
    committed = rebuildCanvas(shell.rebuild) && committed;
    mui::render_frame(*shell.window, nullptr);
  });
  bench::check(committed, "every rebuild before a frame committed the design");

  // A frame alone: the whole shell around the 1,000-node preview.
  const Times frameOnly = bench::measure(rebuilds, [&](int) { mui::render_frame(*shell.window, nullptr); });

  HWND window = KivImpl_UI_WindowCreateEx(L"KIV", 0, 0, windowW, windowH, 0);
  if (!bench::check(window != nullptr && KivImpl_UI_WindowShow(window) == 1, "the floor's library window was shown")) {
    return bench::exit_code();
  }
  const FloorPlace place = placeOfPreview(shell);
  int panel = 0;
  const Times direct = bench::measure(rebuilds, [&](int) { panel = buildDirectly(window, panel, place); });
  bench::check(panel > 0, "the 1,000 elements were created directly (panel %d)", panel);
  const Times directFrame = bench::measure(rebuilds, [&](int) {
    panel = buildDirectly(window, panel, place);
    mui::render_frame(*mui::find_window(window), nullptr);
  });
  // The same elements at the same window points on both sides.
  const mui::Element* floorPanel = mui::find_element(window, panel);
  const DesignNode* form = shell.document.activeTree()->children[0].get();
  int samePlaces = 0;
  for (int i = 0; floorPanel != nullptr && i < kNodes && i < static_cast<int>(floorPanel->children.size()); ++i) {
    const mui::Element* preview = shell.canvas->findPreviewByUid(form->children[i]->uid);
    samePlaces += preview != nullptr && preview->bounds == floorPanel->children[i]->bounds ? 1 : 0;
  }
  bench::check(samePlaces == kNodes, "the floor's elements lie where the preview's do (%d of %d)", samePlaces, kNodes);
  std::printf("(the design shows in %d x %d pixels at (%d, %d) on both sides)\n", place.shown.w, place.shown.h,
              place.shown.x, place.shown.y);
  bench::print("floor: 1,000 elements created directly", direct, rebuilds);
  bench::print("designer: live preview rebuild, 1,000 nodes", rebuild, rebuilds);
  const Times directFrameOnly =
      bench::measure(rebuilds, [&](int) { mui::render_frame(*mui::find_window(window), nullptr); });
  bench::print("floor: 1,000 elements + frame", directFrame, rebuilds);
  bench::print("designer: rebuild 1,000 nodes + frame", rebuildFrame, rebuilds);
  bench::print("floor: frame of the 1,000 elements", directFrameOnly, rebuilds);
  bench::print("designer: frame of the shell and 1,000 nodes", frameOnly, rebuilds);

  if (bench::ratios_hold()) {
    std::printf("\n%-50s %9s %9s %9s   (designer / floor)\n", "ratio", "thread", "process", "wall");
    printRatio("start-up to the first frame", designerStart, emptyWindow);
    printRatio("drag to the settled frame / one frame", gesture, shellFrame);
    printRatio("buttons edit to main frame, Preview open / none", buttons.withPreview, buttons.alone);
    printRatio("frame edit to main frame, Preview open / none", frame.withPreview, frame.alone);
    printRatio("rebuild of 1,000 nodes", rebuild, direct);
    printRatio("rebuild of 1,000 nodes + frame", rebuildFrame, directFrame);
    printRatio("frame of the shell / the elements made directly", frameOnly, directFrameOnly);
    printGestureRatios(design300);
    printGestureRatios(design1000);
    if (wideGrid.backspace.runs > 0) {
      printRatio("wide grid: Backspace in Columns / one frame",
                 perRun(wideGrid.backspace.spent, wideGrid.backspace.runs), wideGrid.frame);
    }
  }
  DestroyWindow(window);
  teardownDesigner(shell);
  DestroyWindow(shell.hwnd);
  return bench::exit_code();
}
