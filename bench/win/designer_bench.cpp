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
//  - the live preview's full rebuild of a 1,000-node design (validation,
//    candidate container, every element with its properties, commit, structure
//    tree), beside the same 1,000 elements created directly through the
//    library's functions into a fresh panel that replaces the previous one.
// Figures per run: CPU time of the UI thread and of the whole process, and
// wall time; the ratios are designer / floor.
//
//   bench_designer_bench.exe [start-ups] [rebuilds] [gestures] [edits]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/win/bench_timing.h"
#include "designer/app/designer_startup.h"
#include "designer/app/gesture_handlers.h"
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

Document largeDesign() {
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  Document doc;
  DesignNodePtr root = catalog.createNode("Window", doc);
  root->props.set("w", PropValue(kColumns * kCellW + 40));
  root->props.set("h", PropValue(kNodes / kColumns * kCellH + 80));
  DesignNode* form = assignContainerSlot(*root, catalog.createNode("Panel", doc));
  form->y = 36;
  for (int i = 0; i < kNodes; ++i) {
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

// The floor of a rebuild: the same elements, created by the library's own
// functions into a new panel, then the previous panel destroyed.
int buildDirectly(HWND window, int previous) {
  const int panel = KivImpl_UI_Panel(window, 0, 0, 36, kColumns * kCellW, kNodes / kColumns * kCellH);
  for (int i = 0; i < kNodes; ++i) {
    const int x = (i % kColumns) * kCellW, y = (i / kColumns) * kCellH, w = kCellW - 2, h = kCellH - 4;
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

}  // namespace

int main(int argc, char** argv) {
  const int startups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int rebuilds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const int gestures = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
  const int edits = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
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

  // ---- live preview rebuild of 1,000 nodes ------------------------------------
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
  int panel = 0;
  const Times direct = bench::measure(rebuilds, [&](int) { panel = buildDirectly(window, panel); });
  bench::check(panel > 0, "the 1,000 elements were created directly (panel %d)", panel);
  const Times directFrame = bench::measure(rebuilds, [&](int) {
    panel = buildDirectly(window, panel);
    mui::render_frame(*mui::find_window(window), nullptr);
  });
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
    printRatio("frame alone", frameOnly, directFrameOnly);
  }
  DestroyWindow(window);
  teardownDesigner(shell);
  DestroyWindow(shell.hwnd);
  return bench::exit_code();
}
