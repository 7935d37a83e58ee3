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
//  - an inspector edit to its settled frame: the design window's "no
//    minimise/maximise buttons" switch turned over, until
//    the main window has nothing left to paint (the canvas's title bar and
//    the switch show the change), once with the Preview window open and once
//    without it (a change of the window's buttons makes a new Preview
//    window);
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
    if (!startDesigner(shell, L"")) {
      std::fprintf(stderr, "the designer did not start\n");
      std::exit(1);
    }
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
  if (!startDesigner(shell, L"")) return 1;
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
  if (!moved || !settled) {
    std::fprintf(stderr, "the posted drag did not %s\n", moved ? "settle" : "move the button");
    return 1;
  }
  bench::print("designer: drag on the canvas to the settled frame", gesture, gestures);
  bench::print("floor: one frame of the whole shell", shellFrame, gestures);
  SetCursorPos(GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);

  // ---- an inspector edit to its settled frame, with and without the Preview window
  DesignNode* designWindow = shell.document.activeTree();
  shell.canvas->clearSelection();
  shell.canvas->primary = designWindow->uid;
  runDeferredAction(shell);  // the inspector shows the design window
  settle(shell.hwnd);
  bool toggled = true;
  const auto clickSwitch = [&](int) {
    mui::Element* toggle = windowSwitch(shell, "noMinMax", "无最小/最大化钮");
    if (toggle == nullptr) {
      toggled = false;
      return;
    }
    const bool before = designWindow->props.getBool("noMinMax", false);
    // The switch's new value, handed to the edit as a click on it does.
    toggle->on_value(toggle->id, before ? 0 : 1);
    settled = settle(shell.hwnd) && settled;
    toggled = toggled && designWindow->props.getBool("noMinMax", false) != before;
  };
  const Times editAlone = bench::measure(edits, clickSwitch);
  openPreviewWindow(shell.previewWindows);
  const HWND firstPreview = shell.previewWindows.previewWindow;
  settle(shell.hwnd);
  const Times editWithPreview = bench::measure(edits, clickSwitch);
  const bool previewFollowed = shell.previewWindows.previewWindow != nullptr &&
                               shell.previewWindows.previewWindow != firstPreview &&
                               shell.previewWindows.previewFlags == windowFlagsSummary(designWindow);
  if (!toggled || !settled || !previewFollowed) {
    std::fprintf(stderr, "the switch did not %s\n",
                 !toggled ? "toggle it" : !settled ? "settle" : "re-create the Preview window");
    return 1;
  }
  bench::print("designer: inspector edit, no Preview window", editAlone, edits);
  bench::print("designer: the same edit, Preview window open", editWithPreview, edits);
  if (shell.previewWindows.previewWindow != nullptr) DestroyWindow(shell.previewWindows.previewWindow);
  bench::drain();

  // ---- live preview rebuild of 1,000 nodes ------------------------------------
  shell.canvas->clearSelection();
  shell.document = largeDesign();
  bool committed = true;
  const Times rebuild = bench::measure(rebuilds, [&](int) { committed = rebuildCanvas(shell.rebuild) && committed; });
  if (!committed || shell.canvas->previewUids.size() != kNodes + 1) {
    std::fprintf(stderr, "the rebuild did not commit %d nodes (%zu)\n", kNodes + 1, shell.canvas->previewUids.size());
    return 1;
  }
  const Times rebuildFrame = bench::measure(rebuilds, [&](int) {
    rebuildCanvas(shell.rebuild);
    mui::render_frame(*shell.window, nullptr);
  });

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
    printRatio("inspector edit, Preview window open / none", editWithPreview, editAlone);
    printRatio("rebuild of 1,000 nodes", rebuild, direct);
    printRatio("rebuild of 1,000 nodes + frame", rebuildFrame, directFrame);
    printRatio("frame alone", frameOnly, directFrameOnly);
  }
  DestroyWindow(window);
  teardownDesigner(shell);
  DestroyWindow(shell.hwnd);
  return bench::exit_code();
}
