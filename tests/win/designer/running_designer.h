#pragma once
// The fixture the designer's Windows suites share: a designer main window
// started on the login starter with dialogs that the suite answers, torn
// down after each case; the library is wired once per suite and shut down
// after it. Suites that switch the designer's language use the bilingual
// form of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "designer/app/designer_startup.h"
#include "designer/app/language_manager.h"
#include "designer/app/shell_actions.h"
#include "designer/app/shell_state.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/left_out_placeholder.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/text_conversion.h"
#include "designer/language/language_packs.h"
#include "src/api/frame.h"
#include "src/core/loop/message_loop.h"
#include "src/core/loop/startup.h"
#include "src/core/window/window.h"
#include "src/wiring/runtime_wiring.h"
#include "tests/win/designer/saving_dialogs.h"
#include "tests/win/render/render_support.h"

namespace kiv::designer::designer_test {

// The controls a built design leaves out (a placeholder stands in each's
// place) under the element, by uid.
inline std::set<uint64_t> leftOutUids(const mui::Element& root) {
  std::set<uint64_t> uids;
  std::function<void(const mui::Element&)> walk = [&](const mui::Element& e) {
    if (const auto* placeholder = dynamic_cast<const LeftOutPlaceholder*>(&e)) uids.insert(placeholder->nodeUid);
    for (const auto& child : e.children) walk(*child);
  };
  walk(root);
  return uids;
}

template <class Dialogs>
class RunningDesigner : public testing::Test {
 protected:
  static void SetUpTestSuite() { mui::wire_runtime(); }
  static void TearDownTestSuite() { EXPECT_TRUE(mui::shutdown_library()); }

  void SetUp() override {
    shell_.dialogs = &dialogs_;
    ASSERT_TRUE(startDesigner(shell_, L""));
  }
  void TearDown() override { closeDesigner(); }

  void closeDesigner() {
    teardownDesigner(shell_);
    if (IsWindow(shell_.hwnd)) DestroyWindow(shell_.hwnd);
  }

  // Handles what is queued through the library's own pump, until it is empty.
  void pump() {
    for (int i = 0; i < 200 && mui::pump_once() != 0; ++i) {
    }
  }

  // Handles the queue, waiting for timers while it is empty, until a refresh
  // of the Preview window that an edit scheduled has run; whether it ran.
  bool pumpUntilPreviewRefreshed() {
    const DWORD started = GetTickCount();
    while (shell_.previewWindows.refreshPending && GetTickCount() - started < 30000) {
      if (mui::pump_once() == 0) Sleep(2);
    }
    pump();
    return !shell_.previewWindows.refreshPending;
  }

  // The form panel of the window being edited.
  DesignNode* form() { return shell_.document.activeTree()->children[0].get(); }

  // Adds a node of the catalog's type to the form at that rectangle, as one
  // undoable edit; the node added.
  DesignNode* addToForm(const char* type, int x, int y, int w, int h) {
    std::unique_ptr<DesignNode> node = WidgetCatalog::instance().createNode(type, shell_.document);
    node->x = x;
    node->y = y;
    node->w = w;
    node->h = h;
    const uint64_t uid = node->uid;
    EXPECT_TRUE(
        shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(form()->uid, -1, std::move(node)), false));
    return shell_.document.findNodeByUid(uid);
  }

  // The text of the main window's element with that id ("" where there is none).
  std::wstring textOf(int id) {
    const mui::Element* element = shell_.window->element_by_id(id);
    return element ? element->text : std::wstring();
  }

  // The kind of element that stands for the node on the canvas ("" for none;
  // "LeftOutPlaceholder" for a control the library cannot build as it stands).
  std::wstring previewType(uint64_t uid) {
    const int id = previewElementOf(shell_.rebuild, uid);
    const mui::Element* element = id != 0 ? shell_.window->element_by_id(id) : nullptr;
    return element ? std::wstring(element->type_name()) : std::wstring();
  }

  // The status line's text.
  std::wstring status() { return textOf(shell_.ids.status); }

  // What the open code preview's editor shows, in UTF-8 ("" when it is closed).
  std::string codePreviewText() {
    const mui::Window* preview = shell_.codePreview.window ? mui::find_window(shell_.codePreview.window) : nullptr;
    const mui::Element* editor = preview ? preview->element_by_id(shell_.codePreview.editor) : nullptr;
    return editor ? toUtf8(editor->text) : std::string();
  }

  // Moves a window to a display of that many dots per inch, as the system
  // tells it (96 is 100 %), at the same size in logical pixels.
  void scaleTo(mui::Window& window, int dpi) {
    if (window.dpi == dpi) return;
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window.handle, &r));
    const auto scaled = [&](LONG v) { return static_cast<LONG>(std::lround(static_cast<double>(v) * dpi / window.dpi)); };
    RECT suggested{r.left, r.top, r.left + scaled(r.right - r.left), r.top + scaled(r.bottom - r.top)};
    SendMessageW(window.handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_FLOAT_EQ(window.dpi_scale, dpi / 96.0f);
    pump();
  }

  // The main window as it looks now, kept as a PNG for a look.
  render_test::Image snapshot(const wchar_t* name) { return snapshotOf(*shell_.window, name); }
  static render_test::Image snapshotOf(mui::Window& window, const wchar_t* name) {
    mui::render_frame(window, nullptr);
    render_test::Image frame = render_test::capture(window);
    render_test::save_png(frame, name);
    return frame;
  }

  // Saves the design as a new file of that name in the temporary folder and
  // returns what was written.
  std::string saveAndRead(const wchar_t* name) {
    dialogs_.designPath = scratchPath(name);
    DeleteFileW(dialogs_.designPath.c_str());
    shell_.document.filePath.clear();
    EXPECT_TRUE(saveDocument(shell_)) << toUtf8(status());
    return readBytes(dialogs_.designPath);
  }

  Dialogs dialogs_;
  ShellState shell_;
};

// The running designer with its language packs read once per suite; every
// case starts in the default language and leaves it set back.
template <class Dialogs>
class BilingualDesigner : public RunningDesigner<Dialogs> {
 protected:
  static void SetUpTestSuite() {
    RunningDesigner<Dialogs>::SetUpTestSuite();
    LanguageManager::init();
  }
  void SetUp() override {
    currentLanguage().clear();
    RunningDesigner<Dialogs>::SetUp();
  }
  void TearDown() override {
    this->closeDesigner();
    currentLanguage().clear();
  }
};

}  // namespace kiv::designer::designer_test
