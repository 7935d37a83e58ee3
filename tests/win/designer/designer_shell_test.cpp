// The designer's shell in one process: start-up with the login starter, the
// unsaved-changes question, save and export through answered dialogs, and the
// clipboard, each compared with what the generator writes.
#include <gtest/gtest.h>

#include "tests/win/render/render_support.h"
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "designer/app/designer_startup.h"
#include "designer/app/edit_actions.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/app/shell_dialogs.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/palette_drag.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_windows.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/handler_names.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/loop/message_loop.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/window/clipboard.h"
#include "src/core/window/registry.h"
#include "src/core/window/title_bar.h"
#include "src/widgets/dialog.h"
#include "src/widgets/text_edit_base.h"
#include "tests/support/harness/posted_input.h"
#include "tests/unit/codegen/codegen_fixture.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

int KivImpl_UI_ThemeSetMode(HWND window, int mode);
int KivImpl_UI_ScrollToBottom(HWND window, int id);

namespace kiv::designer {
namespace {

using designer_test::clipboardText;
using designer_test::readBytes;
using designer_test::scratchPath;

// Cancels the thread's system dialog once it shows.
void CALLBACK cancelOpenDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (const HWND dialog = designer_test::shownSystemDialog())
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Answers in place of a person and counts what was asked.
class AnsweringDialogs : public ShellDialogs {
 public:
  int answer = IDNO;
  int questions = 0;
  std::wstring designPath;
  std::wstring scriptPath;

  std::string asked;  // "Q" for each question, "F" for each design-file dialog, in order

  int askYesNoCancel(HWND, const std::wstring&, const std::wstring&) override {
    ++questions;
    asked += "Q";
    return answer;
  }
  std::wstring designFileDialog(HWND, bool) override {
    asked += "F";
    return designPath;
  }
  // Whether the script to open is asked through the system's own dialog,
  // which a timer cancels once it shows.
  bool systemScriptDialog = false;
  std::wstring openScriptDialog(HWND owner) override {
    if (!systemScriptDialog) return scriptPath;
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, cancelOpenDialog);
    const std::wstring chosen = systemDialogs().openScriptDialog(owner);
    KillTimer(nullptr, timer);
    return chosen;
  }
  std::wstring offeredScriptName;  // the name the last script dialog offered
  std::wstring saveScriptDialog(HWND, const std::wstring& fileName) override {
    offeredScriptName = fileName;
    return scriptPath;
  }
  std::wstring openFileDialog(HWND, const std::vector<FileFilter>&) override { return {}; }
};

void writeAll(const std::wstring& path, const std::string& bytes) {
  std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
  file << bytes;
}

class DesignerShell : public designer_test::RunningDesigner<AnsweringDialogs> {
 protected:

  // The rich generator fixture as the open design (one undoable command).
  void openRichDesign() {
    const std::wstring path = scratchPath(L"kiv_designer_rich.kivd");
    Document rich = codegen_test::richDocument();
    std::string message;
    const std::string json = writeDocumentJson(rich, &message);
    ASSERT_FALSE(json.empty()) << message;
    writeAll(path, json);
    dialogs_.answer = IDNO;
    openDocument(shell_, path);
  }

  // A Progress with the given range, appended to the starter's form.
  DesignNode* addProgress(int min, int max) {
    DesignNode* form = shell_.document.surfaces.front().tree->children[0].get();
    std::unique_ptr<DesignNode> progress = WidgetCatalog::instance().createNode("Progress", shell_.document);
    if (!progress) return nullptr;
    progress->props.set("min", PropValue(min));
    progress->props.set("max", PropValue(max));
    progress->parent = form;
    form->children.push_back(std::move(progress));
    // A change made outside the history is a new state of the design, which
    // the views check again.
    shell_.commands.markModified();
    return form->children.back().get();
  }
};

TEST_F(DesignerShell, StartsMaximisedWithTheLoginStarter) {
  EXPECT_TRUE(IsZoomed(shell_.hwnd));
  ASSERT_FALSE(shell_.document.surfaces.empty());
  const DesignNode* root = shell_.document.surfaces.front().tree.get();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->type, "Window");
  // Window > Panel > Heading, Input, Button: five rows in the structure tree.
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(root->children[0]->type, "Panel");
  std::vector<std::string> types;
  for (const auto& child : root->children[0]->children) types.push_back(child->type);
  EXPECT_EQ(types, (std::vector<std::string>{"Heading", "Input", "Button"}));
  EXPECT_NE(shell_.canvas, nullptr);
  EXPECT_NE(shell_.outline, nullptr);
}

// The palette's buttons that lie wholly inside the window, in tree order.
void collectPaletteButtons(mui::Element& element, int width, int height, std::vector<PaletteButton*>* out) {
  if (!element.visible) return;
  if (auto* button = dynamic_cast<PaletteButton*>(&element)) {
    const mui::Rect& b = button->bounds;
    if (!button->icon.empty() && b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height) {
      out->push_back(button);
    }
  }
  for (auto& child : element.children) collectPaletteButtons(*child, width, height, out);
}

TEST_F(DesignerShell, PaletteIconsDrawAsGlyphsNotAsBoxes) {
  const render_test::Image frame = snapshot(L"designer_palette");
  ASSERT_FALSE(frame.empty());
  std::vector<PaletteButton*> buttons;
  collectPaletteButtons(*shell_.window->root, frame.width, frame.height, &buttons);
  ASSERT_GE(buttons.size(), 6u);
  const float s = shell_.window->dpi_scale;
  // The icon's box of each button with a glyph of its own, as drawn.
  std::vector<std::wstring> icons;
  std::vector<std::vector<uint32_t>> boxes;
  for (PaletteButton* button : buttons) {
    bool seen = false;
    for (const std::wstring& icon : icons) seen = seen || icon == button->icon;
    if (seen) continue;
    const mui::Rect box{button->bounds.x + static_cast<int>(8 * s), button->bounds.y + 2, static_cast<int>(16 * s),
                        button->bounds.h - 4};
    const uint32_t background = frame.at(button->bounds.x + button->bounds.w - 3, button->bounds.y + button->bounds.h / 2);
    EXPECT_TRUE(render_test::drawn_in(frame, box, background, 60))
        << button->type << " draws no icon";
    std::vector<uint32_t> pixels;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) pixels.push_back(frame.at(x, y));
    icons.push_back(button->icon);
    boxes.push_back(std::move(pixels));
  }
  ASSERT_GE(boxes.size(), 6u);
  // A font without the glyphs draws the same box for every icon.
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      EXPECT_TRUE(boxes[i] != boxes[j]) << "icons " << i << " and " << j << " look the same";
    }
  }
}

TEST_F(DesignerShell, ClosingAsksOnlyWhenChanged) {
  EXPECT_TRUE(confirmDiscardChanges(shell_));
  EXPECT_EQ(dialogs_.questions, 0);
  addChildWindow(shell_);  // any undoable change
  ASSERT_TRUE(shell_.commands.isDirty());
  dialogs_.answer = IDCANCEL;
  EXPECT_FALSE(confirmDiscardChanges(shell_));
  dialogs_.answer = IDNO;
  EXPECT_TRUE(confirmDiscardChanges(shell_));
  EXPECT_EQ(dialogs_.questions, 2);
}

// A new blank design holds nothing to lose: closing or opening right after
// asks nothing, and undoing back to a saved design finds it saved. The
// question about unsaved changes comes before a file is chosen, and only once.
TEST_F(DesignerShell, ANewDesignIsCleanAndOpeningAsksBeforeTheFileIsChosen) {
  const std::wstring saved = scratchPath(L"kiv_designer_new_clean.kivd");
  dialogs_.designPath = saved;
  DeleteFileW(saved.c_str());
  ASSERT_TRUE(saveDocument(shell_));
  addChildWindow(shell_);
  ASSERT_TRUE(shell_.commands.isDirty());

  dialogs_.asked.clear();
  dialogs_.answer = IDNO;
  newDocument(shell_);
  EXPECT_EQ(dialogs_.asked, "Q");
  EXPECT_FALSE(shell_.commands.isDirty()) << "the blank design";
  EXPECT_TRUE(confirmDiscardChanges(shell_));
  EXPECT_EQ(dialogs_.asked, "Q") << "closing asks nothing";
  addChildWindow(shell_);
  EXPECT_TRUE(shell_.commands.isDirty()) << "an edit of the blank design";
  undo(shell_);
  EXPECT_FALSE(shell_.commands.isDirty());
  undo(shell_);
  EXPECT_TRUE(shell_.commands.isDirty()) << "the design with its unsaved window";
  undo(shell_);
  EXPECT_FALSE(shell_.commands.isDirty()) << "the design as saved";
  EXPECT_EQ(shell_.document.filePath, toUtf8(saved));

  // Opening: no question for the blank design; for a changed one the
  // question first, then the file dialog, and no second question.
  const struct {
    bool changed;
    int answer;
    const char* asked;
    bool opened;
  } opens[] = {
      {false, IDNO, "F", true},
      {true, IDNO, "QF", true},
      {true, IDCANCEL, "Q", false},
  };
  for (const auto& o : opens) {
    SCOPED_TRACE(o.asked);
    newDocument(shell_);
    if (o.changed) addChildWindow(shell_);
    dialogs_.answer = o.answer;
    dialogs_.asked.clear();
    openDocumentWithDialog(shell_);
    EXPECT_EQ(dialogs_.asked, o.asked);
    EXPECT_EQ(shell_.document.filePath, o.opened ? toUtf8(saved) : std::string());
  }
}

TEST_F(DesignerShell, SaveRewritesAnOpenedFileByteForByte) {
  openRichDesign();
  const std::wstring path = scratchPath(L"kiv_designer_rich.kivd");
  const std::string before = readBytes(path);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(shell_.document.surfaces.front().tree->children.size(),
            codegen_test::richDocument().surfaces.front().tree->children.size());
  writeAll(path, "overwritten");
  dialogs_.designPath = path;
  EXPECT_TRUE(saveDocument(shell_));
  EXPECT_EQ(readBytes(path), before);
}

TEST_F(DesignerShell, ExportAndClipboardHoldTheGeneratorsScript) {
  openRichDesign();
  const std::string expected = CodeGenerator::generate(shell_.document, "KIV.au3", {});
  const std::wstring script = scratchPath(L"kiv_designer_rich.au3");
  DeleteFileW(script.c_str());
  dialogs_.scriptPath = script;
  exportAu3(shell_);
  // The file is the script behind a UTF-8 byte-order mark.
  const std::string written = readBytes(script);
  ASSERT_EQ(written.rfind("\xEF\xBB\xBF", 0), 0u);
  codegen_test::expectSameText(expected, written.substr(3), "exported script");
  // The status line gives the size of the file, mark included.
  EXPECT_EQ(status(), trW(L"已导出 AutoIt 代码") + L": " + script + L" (" + std::to_wstring(written.size()) + L" " +
                          trW(L"字节") + L")");
  copyCodeToClipboard(shell_);
  std::string copied = clipboardText(shell_.hwnd);
  std::string crlfFree;
  for (char c : copied) {
    if (c != '\r') crlfFree.push_back(c);
  }
  std::string expectedLf;
  for (char c : expected) {
    if (c != '\r') expectedLf.push_back(c);
  }
  codegen_test::expectSameText(expectedLf, crlfFree, "clipboard text");
}

// Generate's Save As offers the design's name with ".au3": the design
// file's name, else (not saved yet) its main window's title, without what a
// file name cannot hold; nothing when no name remains.
TEST_F(DesignerShell, GenerateOffersTheDesignsNameAsTheScriptsFileName) {
  const struct {
    const char* filePath;
    const char* title;
    const wchar_t* offered;
  } cases[] = {
      {"C:\\designs\\login form.kivd", "登录", L"login form.au3"},
      {"Z:/work/v1.2.kivd", "Orders", L"v1.2.au3"},
      {"", "登录", L"登录.au3"},
      {"", " Orders: 2024/12? ", L"Orders 202412.au3"},
      {"", "...", L""},
  };
  dialogs_.scriptPath.clear();  // each dialog is cancelled
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filePath) + " / " + c.title);
    shell_.document.filePath = c.filePath;
    shell_.document.activeTree()->props.set("title", PropValue(std::string(c.title)));
    dialogs_.offeredScriptName = L"(not asked)";
    exportAu3(shell_);
    EXPECT_EQ(dialogs_.offeredScriptName, c.offered);
  }
  shell_.document.filePath.clear();
}

// A design file may bind a handler named like a function the script already
// has: it opens and saves unchanged, the inspector says so beside the
// handler, and generating, copying, viewing and importing the script are
// refused with a message that names the handler and why.
TEST_F(DesignerShell, HandlersNamedLikeAFunctionOpenSaveAndAreRefusedByTheScriptCommands) {
  const struct {
    const char* handler;
    // Why the file does not open, as the status line says it ("" when it
    // opens): a rule of the design check in the user's words, what the file
    // reader finds in its own.
    const wchar_t* openProblem;
  } cases[] = {
      {"OnLogin", L""},
      {"Run", L""},
      {"_UI_Run", L""},
      {"__KivDesigner_TreeAddOutline", L""},
      {"While", L"按钮：处理函数名须以字母或 _ 开头，其后只能是字母、数字或 _，不能是 AutoIt 保留字，最多 128 字节"},
      {"1st", L"The main design surface is invalid."},
  };
  std::string message;
  const std::string baseText = writeDocumentJson(shell_.document, &message);
  ASSERT_NE(baseText.find("\"OnLogin\""), std::string::npos) << message;
  const std::string baseScript = CodeGenerator::generate(shell_.document, "KIV.au3", {});
  const auto withHandler = [](std::string text, const std::string& handler) {
    for (std::size_t at = text.find("\"OnLogin\""); at != std::string::npos; at = text.find("\"OnLogin\"", at + 1))
      text.replace(at, 9, "\"" + handler + "\"");
    return text;
  };
  const std::wstring designPath = scratchPath(L"kiv_designer_handler.kivd");
  const std::wstring savedPath = scratchPath(L"kiv_designer_handler_saved.kivd");
  const std::wstring scriptPath = scratchPath(L"kiv_designer_handler.au3");
  const std::wstring importPath = scratchPath(L"kiv_designer_handler_import.au3");
  dialogs_.answer = IDNO;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    const std::string text = withHandler(baseText, c.handler);
    writeAll(designPath, text);
    openDocument(shell_, designPath);
    if (*c.openProblem != L'\0') {
      EXPECT_EQ(status(), trW(L"打开失败") + labelColon() + c.openProblem);
      continue;
    }
    ASSERT_EQ(status(), trW(L"已打开") + L": " + designPath);
    dialogs_.designPath = savedPath;
    shell_.document.filePath.clear();
    ASSERT_TRUE(saveDocument(shell_)) << toUtf8(status());
    EXPECT_EQ(readBytes(savedPath), text);

    const DesignNode* button = nullptr;
    for (const auto& node : shell_.document.activeTree()->children[0]->children)
      if (node->type == "Button") button = node.get();
    ASSERT_NE(button, nullptr);
    shell_.canvas->primary = button->uid;
    runDeferredAction(shell_);
    std::wstring warning;
    for (int id : shell_.inspectorSections.sectionControls)
      if (const mui::Element* e = shell_.window->element_by_id(id); e && e->text.rfind(L"⚠", 0) == 0) warning = e->text;

    const std::optional<HandlerClash> clash = findHandlerClash(shell_.document);
    writeAll(scriptPath, "; the user's script\n");
    dialogs_.scriptPath = scriptPath;
    ASSERT_TRUE(mui::put_clipboard_text(shell_.hwnd, L"kept"));
    if (!clash) {
      EXPECT_EQ(warning, L"");
      exportAu3(shell_);
      EXPECT_NE(readBytes(scriptPath).find("Func OnLogin($id)"), std::string::npos);
      copyCodeToClipboard(shell_);
      EXPECT_NE(clipboardText(shell_.hwnd).find("Func OnLogin($id)"), std::string::npos);
      openCodePreview(shell_);
      EXPECT_NE(shell_.codePreview.window, nullptr);
      toggleCodePreview(shell_);
      continue;
    }
    const std::wstring reason = fromUtf8(tr(handlerClashReason(clash->kind)));
    const std::wstring expected =
        L"Button $idLogin, click: \"" + fromUtf8(c.handler) + L"\" " + reason;
    EXPECT_EQ(warning, L"⚠ \"" + fromUtf8(c.handler) + L"\" " + reason);
    // Typing the same name is refused for the same reason; the stored one
    // stays as it was read.
    validateHandlerName(shell_, "click", fromUtf8(c.handler));
    EXPECT_EQ(status(), L"\"" + fromUtf8(c.handler) + L"\" " + reason + trW(L"；未采用，处理函数仍为") + L" \"" +
                            fromUtf8(c.handler) + L"\"");
    EXPECT_EQ(button->events.at("click"), c.handler);

    exportAu3(shell_);
    EXPECT_EQ(status(), expected);
    EXPECT_EQ(readBytes(scriptPath), "; the user's script\n");
    setStatus(shell_, L"");
    copyCodeToClipboard(shell_);
    EXPECT_EQ(status(), expected);
    EXPECT_EQ(clipboardText(shell_.hwnd), "kept");
    setStatus(shell_, L"");
    openCodePreview(shell_);
    EXPECT_EQ(status(), expected);
    EXPECT_EQ(shell_.codePreview.window, nullptr);

    // The script of the same design, as an earlier version wrote it.
    writeAll(importPath, withHandler(baseScript, c.handler));
    dialogs_.scriptPath = importPath;
    importAu3(shell_);
    EXPECT_EQ(status(), trW(L"导入失败") + labelColon() + expected);
    EXPECT_EQ(shell_.document.filePath, toUtf8(savedPath)) << "the open design stays";
  }
}

// The clash beside the handler reads in the theme's danger colour, light and
// dark; a clashing name typed into the field is refused in the status line
// with its reason (pictures in render_png/ for a look).
TEST_F(DesignerShell, AClashingHandlerShowsInTheDangerColourLightAndDark) {
  std::string message;
  std::string text = writeDocumentJson(shell_.document, &message);
  const std::size_t at = text.find("\"OnLogin\"");
  ASSERT_NE(at, std::string::npos) << message;
  text.replace(at, 9, "\"Run\"");
  const std::wstring path = scratchPath(L"kiv_designer_handler_run.kivd");
  writeAll(path, text);
  dialogs_.answer = IDNO;
  openDocument(shell_, path);
  const DesignNode* button = shell_.document.activeTree()->children[0]->children.back().get();
  ASSERT_EQ(button->type, "Button");
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "light" : "dark");
    KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
    shell_.canvas->primary = button->uid;
    runDeferredAction(shell_);  // rebuilds the sections in this theme's colours
    KivImpl_UI_ScrollToBottom(shell_.hwnd, shell_.ids.inspectorScroll);
    shell_.window->relayout();
    const mui::Element* warning = nullptr;
    for (int id : shell_.inspectorSections.sectionControls)
      if (const mui::Element* e = shell_.window->element_by_id(id); e && e->text.rfind(L"⚠", 0) == 0) warning = e;
    ASSERT_NE(warning, nullptr);
    // A clashing name typed now is refused in the status line with its reason.
    validateHandlerName(shell_, "click", L"MsgBox");
    EXPECT_EQ(status(), L"\"MsgBox\" " + fromUtf8(tr(handlerClashReason(HandlerNameClash::BuiltInFunction))) +
                            trW(L"；未采用，处理函数仍为") + L" \"Run\"");
    const render_test::Image frame = snapshot(mode == 1 ? L"designer_handler_clash_light" : L"designer_handler_clash_dark");
    ASSERT_FALSE(frame.empty());
    const uint32_t danger = shell_.window->theme.danger;
    int tinted = 0;
    for (int y = warning->bounds.y; y < warning->bounds.y + warning->bounds.h && y < frame.height; ++y)
      for (int x = warning->bounds.x; x < warning->bounds.x + warning->bounds.w && x < frame.width; ++x)
        if (x >= 0 && y >= 0 && render_test::near_color(frame.at(x, y), danger, 40)) ++tinted;
    EXPECT_GT(tinted, 20) << "the warning's text is drawn in the danger colour";
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
}

TEST_F(DesignerShell, ExportOfAnInvalidDesignKeepsTheScript) {
  const std::wstring script = scratchPath(L"kiv_designer_kept.au3");
  writeAll(script, "; the user's handlers\n");
  // A Progress whose range is empty fails validation.
  addProgress(0, 0);
  std::string problem;
  ASSERT_FALSE(validateDocumentForGenerate(shell_.document, &problem));
  ASSERT_NE(problem.find("Progress requires min < max"), std::string::npos) << problem;
  dialogs_.scriptPath = script;
  exportAu3(shell_);
  EXPECT_EQ(readBytes(script), "; the user's handlers\n");
  // The status line names the widget as well as the rule.
  EXPECT_NE(status().find(L"Progress in window main: Progress requires min < max"), std::wstring::npos)
      << toUtf8(status());
}

TEST_F(DesignerShell, AFailingPreviewKeepsTheOldOneAndSaysWhy) {
  const std::size_t before = shell_.canvas->previewUids.size();
  ASSERT_EQ(before, 4u);  // the form and its three controls (the window is the canvas)
  std::vector<std::wstring> lines;
  shell_.rebuild.setStatus = [&lines](const std::wstring& text) { lines.push_back(text); };
  DesignNode* progress = addProgress(0, 0);
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(rebuildCanvas(shell_.rebuild));
  EXPECT_EQ(shell_.canvas->previewUids.size(), before);
  ASSERT_FALSE(lines.empty());
  // In the user's words: the control and its rule.
  EXPECT_EQ(lines.back(), trW(L"预览构建失败") + labelColon() + L"进度条：须满足 最小值 < 最大值，且 最小值 ≤ 当前值 ≤ 最大值");
  // The same design with a sound range is committed.
  progress->props.set("max", PropValue(100));
  EXPECT_TRUE(rebuildCanvas(shell_.rebuild)) << (lines.empty() ? std::string() : toUtf8(lines.back()));
  EXPECT_EQ(shell_.canvas->previewUids.size(), before + 1);
}

TEST_F(DesignerShell, TheRichDesignBuildsInTheLivePreview) {
  openRichDesign();
  shell_.document.activeSurfaceId = "main";  // the surface with every widget family
  std::vector<std::wstring> lines;
  shell_.rebuild.setStatus = [&lines](const std::wstring& text) { lines.push_back(text); };
  EXPECT_TRUE(rebuildCanvas(shell_.rebuild)) << (lines.empty() ? std::string() : toUtf8(lines.back()));
  // Every node below the shown surface's window has its preview element.
  const int active = shell_.document.activeSurfaceIndex();
  ASSERT_GE(active, 0);
  std::size_t nodes = 0;
  std::vector<const DesignNode*> pending{shell_.document.surfaces[static_cast<std::size_t>(active)].tree.get()};
  while (!pending.empty()) {
    const DesignNode* node = pending.back();
    pending.pop_back();
    for (const auto& child : node->children) {
      ++nodes;
      pending.push_back(child.get());
    }
  }
  EXPECT_EQ(nodes, 56u) << "every node of the rich design";
  EXPECT_EQ(shell_.canvas->previewUids.size(), nodes);
  // The committed preview draws: the frame is kept for a look. The dark
  // design covers most of the canvas's visible part, and the light shell
  // most of the inspector's column beside it, wherever the display's size
  // puts them.
  const render_test::Image frame = snapshotOf(*shell_.rebuild.window, L"designer_rich_preview");
  ASSERT_FALSE(frame.empty());
  const auto share = [&frame](const mui::Rect& r, bool dark) {
    int count = 0, all = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, frame.height); ++y) {
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, frame.width); ++x) {
        const uint32_t c = frame.at(x, y);
        const int luma = (render_test::channel(c, 16) + render_test::channel(c, 8) + render_test::channel(c, 0)) / 3;
        count += dark ? luma < 80 : luma > 200;
        ++all;
      }
    }
    return all > 0 ? static_cast<double>(count) / all : 0.0;
  };
  mui::Rect design{};
  ASSERT_TRUE(mui::intersect(shell_.canvas->zoomedBounds(), shell_.canvas->parent->bounds, design));
  ASSERT_GT(design.w * design.h, 100 * 100);
  EXPECT_GT(share(design, true), 0.6) << "the dark design's canvas";
  const mui::Element* inspector = shell_.window->element_by_id(shell_.ids.rightColumn);
  ASSERT_NE(inspector, nullptr);
  EXPECT_GT(share(inspector->bounds, false), 0.6) << "the light shell beside it";
}

// The inspector's switch of a Window property, which carries its caption.
mui::Element* windowEditor(ShellState& shell, const char* key, const char* label) {
  const std::wstring caption = fromUtf8(trKeyUtf8(std::string("property.window.") + key, label));
  const std::vector<int>& controls = shell.inspectorSections.sectionControls;
  for (int id : controls) {
    mui::Element* editor = shell.window->element_by_id(id);
    if (editor != nullptr && editor->text == caption) return editor;
  }
  return nullptr;
}

TEST_F(DesignerShell, ThePreviewWindowStaysWhereTheUserPutItAsTheDesignWindowChanges) {
  DesignNode* designWindow = shell_.document.activeTree();
  shell_.canvas->primary = designWindow->uid;
  runDeferredAction(shell_);  // the inspector shows the design window
  openPreviewWindow(shell_.previewWindows);
  ASSERT_NE(shell_.previewWindows.previewWindow, nullptr) << toUtf8(status());
  pump();
  // Moved and resized as a user does, away from where it opened.
  ASSERT_TRUE(SetWindowPos(shell_.previewWindows.previewWindow, nullptr, 23, 17, 530, 420,
                           SWP_NOZORDER | SWP_NOACTIVATE));
  pump();
  RECT placed{};
  ASSERT_TRUE(GetWindowRect(shell_.previewWindows.previewWindow, &placed));

  struct Row {
    const char* key;
    const char* label;
    bool newWindow;  // the window's frame changes: a new window replaces it; caption buttons change in place
  };
  const Row rows[] = {
      {"noMinMax", "无最小/最大化钮", false},
      {"noThemeBtn", "无主题切换钮", false},
      {"centered", "居中显示", false},
      {"noTitlebar", "无标题栏", true},
      {"noMinMax", "无最小/最大化钮", false},  // no title bar to show it on
      {"noTitlebar", "无标题栏", true},
      {"noMinMax", "无最小/最大化钮", false},
      {"resizable", "可调整大小", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    mui::Element* toggle = windowEditor(shell_, row.key, row.label);
    ASSERT_NE(toggle, nullptr);
    const bool before = designWindow->props.getBool(row.key, false);
    const HWND previous = shell_.previewWindows.previewWindow;
    // The switch hands its new value to the edit as a click on it does.
    ASSERT_TRUE(toggle->on_value);
    toggle->on_value(toggle->id, before ? 0 : 1);
    ASSERT_NE(designWindow->props.getBool(row.key, false), before) << "the switch did not edit";
    // The edit returns with the canvas rebuilt and the preview's refresh
    // waiting for the main window's frame, the old preview still up.
    EXPECT_TRUE(shell_.previewWindows.refreshPending);
    EXPECT_EQ(shell_.previewWindows.previewWindow, previous);
    EXPECT_TRUE(IsWindow(previous));
    ASSERT_TRUE(pumpUntilPreviewRefreshed());

    const HWND preview = shell_.previewWindows.previewWindow;
    ASSERT_NE(preview, nullptr) << toUtf8(status());
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(preview != previous, row.newWindow);
    EXPECT_EQ(IsWindow(previous) != FALSE, !row.newWindow) << "the replaced window is closed";
    EXPECT_EQ(shell_.previewWindows.previewFlags, windowFlagsSummary(designWindow));
    RECT now{};
    ASSERT_TRUE(GetWindowRect(preview, &now));
    EXPECT_EQ(now.left, placed.left);
    EXPECT_EQ(now.top, placed.top);
    EXPECT_EQ(now.right - now.left, placed.right - placed.left);
    EXPECT_EQ(now.bottom - now.top, placed.bottom - placed.top);
    // Its content is laid out over its whole area.
    mui::Window* window = mui::find_window(preview);
    ASSERT_NE(window, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(preview, &client));
    EXPECT_EQ(window->root->bounds.w, client.right);
    EXPECT_EQ(window->root->bounds.h, client.bottom);
    // Its caption has the buttons the design window's settings give.
    ASSERT_EQ(window->title_bar == nullptr, designWindow->props.getBool("noTitlebar", false));
    if (window->title_bar != nullptr) {
      mui::render_frame(*window, nullptr);
      const mui::CaptionButtons want = mui::caption_buttons_for_flags(windowFlagsSummary(designWindow));
      const mui::Rect t = window->title_bar->bounds;
      const int bw = t.h * 4 / 3;
      for (int slot = 0; slot < want.count; ++slot) {
        const int x = t.x + t.w - (want.count - slot) * bw + bw / 2;
        EXPECT_EQ(mui::title_bar_button_at(*window->title_bar, x, t.y + t.h / 2), want.parts[slot]) << slot;
      }
      EXPECT_EQ(mui::title_bar_button_at(*window->title_bar, t.x + t.w - want.count * bw - bw / 2, t.y + t.h / 2),
                mui::kTitleBarNone);
    }
  }

  // Light and dark: the theme button goes from the open window in place.
  for (const int64_t theme : {int64_t{2}, int64_t{1}}) {
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<SetPropCmd>(designWindow->uid, "theme", PropValue(theme)), false));
    ASSERT_TRUE(shell_.commands.push(
        shell_.document, std::make_unique<SetPropCmd>(designWindow->uid, "noThemeBtn", PropValue(false)), false));
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
    ASSERT_TRUE(pumpUntilPreviewRefreshed());
    const HWND shown = shell_.previewWindows.previewWindow;
    mui::Element* toggle = windowEditor(shell_, "noThemeBtn", "无主题切换钮");
    ASSERT_NE(toggle, nullptr);
    toggle->on_value(toggle->id, 1);
    ASSERT_TRUE(pumpUntilPreviewRefreshed());
    ASSERT_EQ(shell_.previewWindows.previewWindow, shown);
    mui::Window* window = mui::find_window(shown);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->title_bar, nullptr);
    const mui::Rect t = window->title_bar->bounds;
    EXPECT_EQ(mui::title_bar_button_at(*window->title_bar, t.x + t.w - t.h * 4 / 3 * 3 - 2, t.y + t.h / 2),
              mui::kTitleBarNone);
    const render_test::Image frame =
        snapshotOf(*window, theme == 1 ? L"designer_preview_buttons_dark" : L"designer_preview_buttons_light");
    EXPECT_FALSE(frame.empty());
  }
  harness::park_real_pointer();
  DestroyWindow(shell_.previewWindows.previewWindow);
}

// The Preview window of a design with default options is centred and can be
// sized by its corner like the window the script makes; with "resizable" off
// it has neither a sizing frame nor resize zones.
TEST_F(DesignerShell, ThePreviewWindowIsSizedByItsCornerUnlessTheDesignIsFixedSize) {
  DesignNode* designWindow = shell_.document.activeTree();
  ASSERT_TRUE(designWindow->props.getBool("resizable", true));
  shell_.canvas->primary = designWindow->uid;
  runDeferredAction(shell_);
  openPreviewWindow(shell_.previewWindows);
  ASSERT_NE(shell_.previewWindows.previewWindow, nullptr) << toUtf8(status());
  pump();
  const auto hitAtCorner = [](HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT corner{client.right - 2, client.bottom - 2};
    ClientToScreen(window, &corner);
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y));
  };
  HWND preview = shell_.previewWindows.previewWindow;
  EXPECT_NE(shell_.previewWindows.previewFlags & mui::kWindowCenter, 0);
  EXPECT_NE(GetWindowLongPtrW(preview, GWL_STYLE) & WS_THICKFRAME, 0);
  EXPECT_EQ(hitAtCorner(preview), HTBOTTOMRIGHT);

  mui::Element* toggle = windowEditor(shell_, "resizable", "可调整大小");
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toggle->on_value);
  toggle->on_value(toggle->id, 0);
  ASSERT_FALSE(designWindow->props.getBool("resizable", true));
  ASSERT_TRUE(pumpUntilPreviewRefreshed());
  preview = shell_.previewWindows.previewWindow;
  ASSERT_NE(preview, nullptr) << toUtf8(status());
  EXPECT_NE(shell_.previewWindows.previewFlags & mui::kWindowFixedSize, 0);
  EXPECT_EQ(GetWindowLongPtrW(preview, GWL_STYLE) & WS_THICKFRAME, 0);
  const LRESULT fixed = hitAtCorner(preview);
  EXPECT_TRUE(fixed < HTLEFT || fixed > HTBOTTOMRIGHT) << "a sizing zone: " << fixed;
  DestroyWindow(preview);
}

TEST_F(DesignerShell, AMessageBoxActionOpensItsDialogInThePreviewWindow) {
  // The starter's login button gets click action 2 (message box) with two buttons.
  DesignNode* login = nullptr;
  for (const auto& child : shell_.document.surfaces.front().tree->children[0]->children) {
    if (child->name == "idLogin") login = child.get();
  }
  ASSERT_NE(login, nullptr);
  const uint64_t uid = login->uid;
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<SetClickActionCmd>(uid, 2, ""), false));
  for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
           {"msgTitle", "欢迎"}, {"msgBody", "登录成功"}, {"msgButtons", "好|稍后"}}) {
    ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<SetPropCmd>(uid, key, PropValue(text)), false));
  }
  openPreviewWindow(shell_.previewWindows);
  const HWND preview = shell_.previewWindows.previewWindow;
  ASSERT_NE(preview, nullptr);
  mui::Window* window = mui::find_window(preview);
  ASSERT_NE(window, nullptr);
  mui::Element* button = nullptr;
  for (const auto& [id, nodeUid] : shell_.previewWindows.previewMap) {
    if (nodeUid == uid) button = window->element_by_id(id);
  }
  ASSERT_NE(button, nullptr);
  mui::render_frame(*window, nullptr);
  const mui::Rect r = button->bounds;
  ASSERT_GT(r.w, 0);
  // A real press and release on the button, handled by the library's loop.
  const LPARAM at = MAKELPARAM(r.x + r.w / 2, r.y + r.h / 2);
  ASSERT_TRUE(harness::post_pointer(preview, WM_LBUTTONDOWN, MK_LBUTTON, at));
  ASSERT_TRUE(harness::post_pointer(preview, WM_LBUTTONUP, 0, at));
  const mui::Dialog* dialog = nullptr;
  for (int i = 0; i < 20 && dialog == nullptr; ++i) {
    mui::pump_once();
    for (mui::Element* overlay : window->overlays) {
      if (overlay->type_name() == L"Dialog") dialog = static_cast<const mui::Dialog*>(overlay);
    }
  }
  ASSERT_NE(dialog, nullptr) << "no dialog opened by the click";
  EXPECT_EQ(dialog->title, L"欢迎");
  EXPECT_EQ(dialog->body, L"登录成功");
  EXPECT_EQ(dialog->buttons, (std::vector<std::wstring>{L"好", L"稍后"}));
  DestroyWindow(preview);
}

int g_designChecks = 0;
bool countedDesignCheck(const Document& document, std::string* message, DesignFault* fault) {
  ++g_designChecks;
  return validateDocumentForGenerate(document, message, fault);
}

// With the code preview and the Preview window open, a keystroke in the
// inspector runs the design check once (the push's); the canvas, the code
// preview and the Preview window that follow take the history's word for the
// state it has just checked, and all three show the edit.
TEST_F(DesignerShell, AKeystrokeChecksTheDesignOnceWithBothPreviewsOpen) {
  DesignNode* button = nullptr;
  for (const auto& node : form()->children)
    if (node->type == "Button") button = node.get();
  ASSERT_NE(button, nullptr);
  const uint64_t uid = button->uid;
  shell_.canvas->primary = uid;
  runDeferredAction(shell_);
  openCodePreview(shell_);
  openPreviewWindow(shell_.previewWindows);
  ASSERT_NE(shell_.codePreview.window, nullptr);
  ASSERT_NE(shell_.previewWindows.previewWindow, nullptr) << toUtf8(status());
  pump();
  shell_.commands.setDesignCheck(countedDesignCheck);

  struct Keystroke {
    int field;
    const wchar_t* text;
    std::string (*stored)(const DesignNode& node);
    const char* inScript;
  };
  const Keystroke keystrokes[] = {
      {shell_.inspector.textField, L"Sign in!", [](const DesignNode& n) { return n.props.getString("text", ""); },
       "\"Sign in!\""},
      {shell_.inspector.nameField, L"btnGo", [](const DesignNode& n) { return n.name; }, "$btnGo = "},
  };
  for (const Keystroke& keystroke : keystrokes) {
    SCOPED_TRACE(toUtf8(keystroke.text));
    mui::Element* field = shell_.window->element_by_id(keystroke.field);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->on_change);
    g_designChecks = 0;
    field->on_change(field->id, keystroke.text);
    ASSERT_TRUE(pumpUntilPreviewRefreshed());
    EXPECT_EQ(g_designChecks, 1);
    const DesignNode* node = shell_.document.findNodeByUid(uid);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(keystroke.stored(*node), toUtf8(keystroke.text));
    EXPECT_NE(codePreviewText().find(keystroke.inScript), std::string::npos) << codePreviewText();
    mui::Window* preview = mui::find_window(shell_.previewWindows.previewWindow);
    ASSERT_NE(preview, nullptr);
    const mui::Element* shown = nullptr;
    for (const auto& [id, nodeUid] : shell_.previewWindows.previewMap)
      if (nodeUid == uid) shown = preview->element_by_id(id);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, L"Sign in!");
  }
  // An undo reaches a state the history has not checked: the views check it
  // through the history, once between them (a view that ran the validation
  // by itself would go uncounted here, and every keystroke above would run it
  // again).
  g_designChecks = 0;
  undo(shell_);
  ASSERT_TRUE(pumpUntilPreviewRefreshed());
  EXPECT_EQ(g_designChecks, 1);
  EXPECT_EQ(shell_.document.findNodeByUid(uid)->name, "idLogin") << "the starter's name is back";
  shell_.commands.setDesignCheck(validateDocumentForGenerate);
  DestroyWindow(shell_.previewWindows.previewWindow);
}

// The import button's box opened and closed, the pointer then moved on: the
// frame the window keeps shows what a whole new frame shows, with nothing of
// the button's hover, press or tooltip left behind.
TEST_F(DesignerShell, NothingStaysPaintedOverTheImportButtonAfterItsBox) {
  const mui::Element* button = shell_.window->element_by_id(shell_.ids.toolbar.importScript);
  ASSERT_NE(button, nullptr);
  const auto moveTo = [&](int x, int y) {
    harness::post_pointer(shell_.hwnd, WM_MOUSEMOVE, 0, x, y);
    pump();
  };
  const auto settle = [&] {
    for (int i = 0; i < 30; ++i) {
      pump();
      Sleep(20);
    }
  };
  const int x = button->bounds.x + button->bounds.w / 2;
  const int y = button->bounds.y + button->bounds.h / 2;
  moveTo(x, y);
  settle();
  render_test::save_png(render_test::capture(*shell_.window), L"designer_import_box_hover");
  dialogs_.systemScriptDialog = true;
  harness::post_pointer(shell_.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  harness::post_pointer(shell_.hwnd, WM_LBUTTONUP, 0, x, y);
  pump();
  settle();
  const mui::Element* row = shell_.window->element_by_id(shell_.ids.toolbar.rowTwo);
  moveTo(row->bounds.x + row->bounds.w - 20, y);
  settle();
  const render_test::Image kept = render_test::capture(*shell_.window);
  render_test::save_png(kept, L"designer_import_box_after");
  const render_test::Image whole = snapshot(L"designer_import_box_whole");
  ASSERT_FALSE(kept.empty());
  ASSERT_EQ(kept.width, whole.width);
  int stale = 0;
  for (int py = 0; py < whole.height; ++py)
    for (int px = 0; px < whole.width; ++px)
      if (!render_test::near_color(kept.at(px, py), whole.at(px, py), 24)) ++stale;
  EXPECT_EQ(stale, 0);
}

// The designer's shortcuts act from each tool window it opens as they do
// from the main window: undo, redo and save pressed there.
TEST_F(DesignerShell, TheShortcutsActFromEveryToolWindow) {
  DesignNode* form = shell_.document.activeTree()->children[0].get();
  DesignNode* button = form->children.back().get();
  ASSERT_EQ(button->type, "Button");
  std::unique_ptr<DesignNode> tree = WidgetCatalog::instance().createNode("Tree", shell_.document);
  const uint64_t treeUid = tree->uid;
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(form->uid, -1, std::move(tree)), false));
  addChildWindow(shell_);
  const std::string child = shell_.document.surfaces.back().id;
  switchSurface(shell_, 0);
  const struct {
    const char* what;
    std::function<void()> open;
    std::function<HWND()> window;  // a refresh may replace it
  } windows[] = {
      {"code preview", [&] { openCodePreview(shell_); }, [&] { return shell_.codePreview.window; }},
      {"preview window", [&] { openPreviewWindow(shell_.previewWindows); },
       [&] { return shell_.previewWindows.previewWindow; }},
      {"child window's preview", [&] { previewChildWindow(shell_.previewWindows, child, nullptr); },
       [&] { return shell_.previewWindows.childPreviews[child]; }},
      {"tree node editor", [&] { editTreeNodes(shell_, treeUid); }, [&] { return shell_.listEditors.tree.window; }},
  };
  const auto press = [&](const auto& window, int key) {
    ASSERT_NE(window.window(), nullptr);
    harness::hold_keys({VK_CONTROL});
    PostMessageW(window.window(), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    pump();
    harness::hold_keys({});
  };
  int n = 0;
  for (const auto& window : windows) {
    SCOPED_TRACE(window.what);
    window.open();
    pumpUntilPreviewRefreshed();
    const std::string before = button->name;
    const std::string renamed = "idShortcut" + std::to_string(++n);
    ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<RenameCmd>(button->uid, renamed), false));
    press(window, 'Z');
    EXPECT_EQ(button->name, before) << "undone";
    press(window, 'Y');
    EXPECT_EQ(button->name, renamed) << "redone";
    dialogs_.designPath = scratchPath(L"kiv_designer_shortcut.kivd");
    DeleteFileW(dialogs_.designPath.c_str());
    shell_.document.filePath.clear();
    press(window, 'S');
    EXPECT_FALSE(shell_.commands.isDirty()) << "saved";
    EXPECT_NE(readBytes(dialogs_.designPath).find(renamed), std::string::npos);
  }
  // A text the user types in a tool window keeps Ctrl+Z and Ctrl+Y, as in any
  // editor: they undo and redo the typing there, and leave the design alone.
  {
    SCOPED_TRACE("typing in the tree node editor");
    const auto& editor = windows[3];
    mui::TextEditBase* text = nullptr;
    int input = 0;
    for (int id : shell_.listEditors.tree.listElements)
      if (auto* e = dynamic_cast<mui::TextEditBase*>(mui::find_window(editor.window())->element_by_id(id))) {
        text = e;
        input = id;
      }
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(KivImpl_UI_SetFocus(editor.window(), input));
    const std::wstring typed = text->text;
    PostMessageW(editor.window(), WM_CHAR, L'q', 1);
    pump();
    ASSERT_EQ(text->text, typed + L"q");
    const std::string name = button->name;
    press(editor, 'Z');
    EXPECT_EQ(text->text, typed) << "the typing undone";
    EXPECT_EQ(button->name, name) << "the design left alone";
    press(editor, 'Y');
    EXPECT_EQ(text->text, typed + L"q") << "the typing redone";
  }
  // The preview windows have no owner: they close here, the others with the
  // main window.
  for (HWND window : {shell_.listEditors.tree.window, shell_.previewWindows.childPreviews[child],
                      shell_.previewWindows.previewWindow, shell_.codePreview.window}) {
    DestroyWindow(window);
    pump();
  }
}

// The code preview shows the script to read, select and copy: keys that
// would edit it change nothing, selecting all and copying work.
TEST_F(DesignerShell, TheCodePreviewIsSelectableButNotEditable) {
  openCodePreview(shell_);
  const HWND window = shell_.codePreview.window;
  ASSERT_NE(window, nullptr);
  auto* editor = dynamic_cast<mui::TextEditBase*>(mui::find_window(window)->element_by_id(shell_.codePreview.editor));
  ASSERT_NE(editor, nullptr);
  const std::wstring script = editor->text;
  ASSERT_FALSE(script.empty());
  ASSERT_TRUE(KivImpl_UI_SetFocus(window, editor->id));
  ASSERT_TRUE(mui::put_clipboard_text(window, L"pasted"));
  const auto post = [&](UINT message, WPARAM key, bool ctrl) {
    if (ctrl) harness::hold_keys({VK_CONTROL});
    PostMessageW(window, message, key, 1);
    pump();
    harness::hold_keys({});
  };
  post(WM_KEYDOWN, 'A', true);
  int start = 0, end = 0;
  editor->selection_range(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, static_cast<int>(script.size())) << "Ctrl+A selects the whole script";
  const struct {
    const char* what;
    UINT message;
    WPARAM key;
    bool ctrl;
  } edits[] = {
      {"a typed letter", WM_CHAR, L'q', false}, {"Enter", WM_CHAR, L'\r', false},
      {"Backspace", WM_CHAR, L'\b', false},    {"Delete", WM_KEYDOWN, VK_DELETE, false},
      {"Ctrl+V", WM_KEYDOWN, 'V', true},        {"Ctrl+X", WM_KEYDOWN, 'X', true},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    post(WM_KEYDOWN, 'A', true);
    post(e.message, e.key, e.ctrl);
    EXPECT_EQ(editor->text, script);
  }
  ASSERT_TRUE(mui::put_clipboard_text(window, L"other"));
  post(WM_KEYDOWN, 'A', true);
  post(WM_KEYDOWN, 'C', true);
  std::string copied;
  for (char c : clipboardText(window))
    if (c != '\r') copied.push_back(c);
  std::string shown;
  for (char c : toUtf8(script))
    if (c != '\r') shown.push_back(c);
  EXPECT_EQ(copied, shown) << "Ctrl+C copies the script";
  toggleCodePreview(shell_);
}

// Closing the main window, once the question about unsaved changes let it
// close, closes every window the designer opened, so that the message loop,
// which runs while any window is left, ends; a cancelled close keeps them all.
// A rename typed into the name field: a status line that names the
// selection (one control, or the primary of several) names it by the new
// name at once; one that says something else stays.
TEST_F(DesignerShell, TheStatusLineNamesARenamedSelectionByItsNewName) {
  DesignNode* first = addToForm("Button", 10, 10, 80, 30);
  DesignNode* second = addToForm("Button", 10, 60, 80, 30);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->name = "btnFirst";
  const struct {
    bool both;          // the second button is selected too
    const wchar_t* before;  // the status line before the rename; null: the selection's
    const wchar_t* typed;
    std::wstring after;
  } cases[] = {
      {false, nullptr, L"btnOk", L"选中: Button   名称: $btnOk"},
      {false, nullptr, L"", L"选中: Button   名称: （无）"},
      {true, nullptr, L"btnBoth", L"已选 2 个控件（主选: $btnBoth）— Del 批量删除 / Ctrl+D 批量复制"},
      {false, L"已保存: x.kivd", L"btnKept", L"已保存: x.kivd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.typed));
    shell_.canvas->primary = first->uid;
    shell_.canvas->extraSelection.clear();
    if (c.both) shell_.canvas->extraSelection.insert(second->uid);
    updateSelectionStatus(shell_, first);
    if (c.before != nullptr) setStatus(shell_, c.before);
    onNameFieldChanged(shell_, c.typed);
    first = shell_.document.findNodeByUid(shell_.canvas->primary);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, toUtf8(c.typed));
    EXPECT_EQ(status(), c.after);
  }
}

// Ends a run loop that outlived its windows (a timer procedure, called with
// the system's calling convention).
VOID CALLBACK endLoopAfterTimeOut(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(7); }

// Whether Wine's X11 driver takes the windows for managed ones: its "Managed"
// value ("N" for none); "N" too where the program does not run under Wine.
std::wstring unmanagedWindowsSetting() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return L"N";
  wchar_t value[16] = L"";
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return L"(not set)";
  }
  return value;
}

TEST_F(DesignerShell, ClosingTheMainWindowClosesEveryWindowAtOnceAndEndsTheLoop) {
  DesignNode* form = shell_.document.activeTree()->children[0].get();
  std::unique_ptr<DesignNode> tree = WidgetCatalog::instance().createNode("Tree", shell_.document);
  std::unique_ptr<DesignNode> grid = WidgetCatalog::instance().createNode("DataView", shell_.document);
  const uint64_t treeUid = tree->uid, gridUid = grid->uid;
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(form->uid, -1, std::move(tree)), false));
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(form->uid, -1, std::move(grid)), false));
  addChildWindow(shell_);
  const std::string child = shell_.document.surfaces.back().id;
  switchSurface(shell_, 0);
  openCodePreview(shell_);
  openPreviewWindow(shell_.previewWindows);
  ASSERT_TRUE(previewChildWindow(shell_.previewWindows, child, nullptr));
  editTreeNodes(shell_, treeUid);
  editDataViewRows(shell_, gridUid);
  pump();
  const std::vector<HWND> opened = {shell_.codePreview.window, shell_.previewWindows.previewWindow,
                                    shell_.previewWindows.childPreviews[child], shell_.listEditors.tree.window,
                                    shell_.listEditors.dataView.window};
  for (HWND window : opened) ASSERT_TRUE(IsWindow(window));
  ASSERT_TRUE(shell_.commands.isDirty());

  dialogs_.answer = IDCANCEL;
  SendMessageW(shell_.hwnd, WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(dialogs_.questions, 1);
  EXPECT_TRUE(IsWindow(shell_.hwnd));
  for (HWND window : opened) EXPECT_TRUE(IsWindow(window)) << "a cancelled close keeps every window";

  // Confirmed, the close takes every window down at once and the loop ends
  // with the last of them; a loop that outlived its windows is ended by the
  // safety timer. Under Wine a window that a window manager manages waits up
  // to 2 s apiece for the manager's answer as it goes, which held the close
  // for seconds: the display runs none, and the environment must say so.
  // That is checked as the setting itself, since how long the close takes
  // depends on how this process is scheduled.
  EXPECT_EQ(unmanagedWindowsSetting(), L"N") << "the X11 driver's Managed value of the Wine environment";
  dialogs_.answer = IDNO;
  PostMessageW(shell_.hwnd, WM_CLOSE, 0, 0);
  const UINT_PTR safety = SetTimer(nullptr, 0, 30000, endLoopAfterTimeOut);
  const int loopResult = mui::run_loop();
  KillTimer(nullptr, safety);
  EXPECT_EQ(loopResult, 0) << "the loop ends when the last window is gone";
  EXPECT_EQ(dialogs_.questions, 2);
  EXPECT_FALSE(IsWindow(shell_.hwnd));
  for (HWND window : opened) EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(mui::registered_window_count(), 0u) << "no window is left to keep the loop running";
}

}  // namespace
}  // namespace kiv::designer
