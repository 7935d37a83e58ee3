// Every design the designer accepts builds: each text property of each
// widget type at the largest value the design takes builds through the
// preview and is handed over whole by the generated script, and one past the
// library's limit is refused in words of the user's language. A preview that
// cannot build says so in the user's language with the library's code, and
// the status line lets go of it (back to the ready text) once the design
// builds again.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <regex>
#include <string>

#include "designer/app/edit_actions.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/left_out_placeholder.h"
#include "designer/canvas/outline_tree.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_builder.h"
#include "designer/canvas/preview_windows.h"
#include "designer/codegen/code_generator.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/document_json.h"
#include "designer/document/text_conversion.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/translation.h"
#include "src/core/base/last_error.h"
#include "tests/unit/codegen/text_limit_walk.h"
#include "tests/win/designer/old_design.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

int KivImpl_UI_ThemeSetMode(HWND window, int mode);

namespace kiv::designer {
namespace {

using designer_test::leftOutUids;
using designer_test::OldDesign;
using designer_test::SavingDialogs;
using limit_walk::TextLimitCase;

bool holdsChinese(const std::wstring& text) {
  for (wchar_t c : text)
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
  return false;
}

// Two ASCII words of two letters or more with only blanks between them.
bool holdsEnglishPhrase(const std::wstring& text) {
  static const std::wregex phrase(LR"([A-Za-z]{2,}[,.:;']?\s+[A-Za-z]{2,})");
  return std::regex_search(text, phrase);
}

// The number a refusal of the problem names for the property.
int64_t limitOf(const PropSpec& propDef, PropValueProblem problem) {
  switch (problem) {
    case PropValueProblem::TextTooLarge: return maxStringBytes(propDef);
    case PropValueProblem::TextTooLong: return propDef.maxTextUnits;
    case PropValueProblem::ItemTooLong: return propDef.maxItemUnits;
    case PropValueProblem::TooManyItems: return propDef.maxItems;
    default: return -1;
  }
}

class BuildLimits : public designer_test::BilingualDesigner<SavingDialogs> {
 protected:
  // Appends a node of the type, named "my" + its type, below the parent (the
  // window when none is given), in its first slot where the parent has slots.
  DesignNode* add(const char* type, const DesignNode* parent = nullptr) {
    std::unique_ptr<DesignNode> node = WidgetCatalog::instance().createNode(type, shell_.document);
    node->name = std::string("my") + type;
    if (parent != nullptr && (parent->type == "Tabs" || parent->type == "SplitPane")) node->slot = 0;
    const uint64_t uid = node->uid;
    const uint64_t to = parent != nullptr ? parent->uid : shell_.document.activeTree()->uid;
    EXPECT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(to, -1, std::move(node)), false));
    return shell_.document.findNodeByUid(uid);
  }
  // Switches the running designer to the language ("zh" or "en").
  void speak(const std::string& code) {
    for (int i = 0; i < 4 && (currentLanguage().empty() ? "zh" : currentLanguage()) != code; ++i) switchLanguage(shell_);
    ASSERT_EQ(currentLanguage().empty() ? "zh" : currentLanguage(), code);
    pump();
  }
  void select(const DesignNode* node) {
    shell_.canvas->primary = node ? node->uid : 0;
    shell_.canvas->extraSelection.clear();
    runDeferredAction(shell_);
  }
};

// The walk of the native tests, whole: every edge of every type, built the
// way the canvas builds it and handed over by the generated script within
// the library's limits; what is one past them, refused in both languages by
// the property's name and the limit.
TEST_F(BuildLimits, EveryTextTheDesignTakesBuildsAndOnePastIsRefusedInBothLanguages) {
  const HWND window = KivImpl_UI_WindowCreateEx(L"walk", 0, 0, 800, 600, 0x80);
  ASSERT_NE(window, nullptr);
  const std::vector<TextLimitCase> cases = limit_walk::textLimitCases();
  for (const TextLimitCase& c : cases) {
    SCOPED_TRACE(c.type + "." + c.key + ": " + c.what);
    if (!c.accepted.empty()) {
      const Document doc = limit_walk::documentWith(c.type, c.key, c.with, c.accepted);
      std::string message;
      ASSERT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
      PreviewUidMap map;
      EXPECT_TRUE(rebuildPreview(window, 0, doc, map, &message, false)) << message;
      EXPECT_EQ(message, "");
      for (const auto& [id, uid] : map)
        if (uid == doc.activeTree()->children[0]->uid) KivImpl_UI_Destroy(window, id);
      EXPECT_EQ(limit_walk::refusedCalls(CodeGenerator::generate(doc, "KIV.au3", {})), "");
    }
    if (!c.refused.empty()) {
      DesignFault fault;
      ASSERT_EQ(limit_walk::refusalOf(c, fault), "");
      const PropSpec* propDef = WidgetCatalog::instance().find(c.type)->findProp(c.key);
      const int64_t limit = limitOf(*propDef, c.problem);
      for (const char* language : {"zh", "en"}) {
        currentLanguage() = language;
        const std::wstring words = refusalWords(fault);
        const std::wstring label = fromUtf8(trKeyUtf8("property." + toLowerAscii(c.type) + "." + c.key, propDef->label));
        EXPECT_EQ(words.rfind(label + labelColon(), 0), 0u) << toUtf8(words);
        if (limit >= 0) {
          EXPECT_NE(words.find(L" " + std::to_wstring(limit) + L" "), std::wstring::npos) << toUtf8(words);
        }
        if (std::string(language) == "en") {
          EXPECT_FALSE(holdsChinese(words)) << toUtf8(words);
        } else {
          EXPECT_FALSE(holdsEnglishPhrase(words)) << toUtf8(words);
        }
      }
      currentLanguage() = "";
    }
  }
  DestroyWindow(window);
}

// A design that cannot build (here one the check is told to let through: a
// control on no tab page, then one in a pane a split pane does not have,
// then one whose size limits the library refuses) says why on the status
// line in the user's language, with the library's code where a library call
// failed; a control on a page past the tabs the titles make leaves its Tabs
// out as a flagged value instead of failing the build. A refused edit after a failure
// stays on the line while the design still fails the same way; and the line
// clears once the design builds again. Pictures of the line in both
// languages, failed and built again.
TEST_F(BuildLimits, AFailedBuildIsSaidInTheUsersLanguageUntilTheDesignBuildsAgain) {
  DesignNode* tabs = add("Tabs");
  ASSERT_NE(tabs, nullptr);
  DesignNode* split = add("SplitPane");
  ASSERT_NE(split, nullptr);
  DesignNode* text = add("Text", tabs);
  DesignNode* tree = add("Tree", split);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
  const DesignCheckHook check = shell_.rebuild.checkDesign;
  shell_.rebuild.checkDesign = [](const Document&, std::string* message) {
    if (message) message->clear();
    return true;
  };
  const struct {
    const char* language;
    const wchar_t* textFails;
    const wchar_t* treeFails;
    const wchar_t* sizeFails;  // before the library's code
  } cases[] = {
      {"zh", L"预览构建失败：文本 $myText 不在已有的标签页上",
       L"预览构建失败：树 $myTree 不在分栏的两格之一中（格位 3）",
       L"预览构建失败：文本 $myText 无法应用布局、样式或其它设置：数值超出范围（kiv_error="},
      {"en", L"Preview build failed: Text $myText is on no existing tab page",
       L"Preview build failed: Tree $myTree is in neither pane of its split pane (slot 3)",
       L"Preview build failed: Text $myText could not take its layout, style or settings: a value is out of range "
       L"(kiv_error="},
  };
  // The code the library sets when it refuses a maximum width below the minimum.
  const std::wstring rangeCode = std::to_wstring(static_cast<int>(mui::LastErrorCode::OutOfRange));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    speak(c.language);
    const std::wstring lang = fromUtf8(c.language);
    // A page past the tabs is a value the library does not take: the Tabs
    // stands as its placeholder and the rest builds.
    text->slot = 5;
    EXPECT_TRUE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(previewType(tabs->uid), L"LeftOutPlaceholder");
    text->slot = -1;
    EXPECT_FALSE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(status(), c.textFails);
    snapshot((L"build_failed_" + lang).c_str());

    // A refused edit is said, and the same failure does not cover it again.
    select(tree);
    validateHandlerName(shell_, "treeselect", L"1x");
    const std::wstring refused = status();
    EXPECT_FALSE(refused.empty());
    EXPECT_EQ(refused.find(trW(L"预览构建失败")), std::wstring::npos) << toUtf8(refused);
    EXPECT_FALSE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(status(), refused);

    // Another failure is said.
    text->slot = 0;
    tree->slot = 3;
    EXPECT_FALSE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(status(), c.treeFails);

    // A call the library refuses: the line ends with the code it set.
    tree->slot = 0;
    text->props.set("minW", PropValue(int64_t{200}));
    text->props.set("maxW", PropValue(int64_t{100}));
    EXPECT_FALSE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(status(), c.sizeFails + rangeCode + (c.language == std::string("zh") ? L"）" : L")"));
    text->props.set("maxW", PropValue(int64_t{0}));

    // Built again: the line lets go of the failure and reads as ready, not blank.
    tree->slot = 0;
    EXPECT_TRUE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(status(), c.language == std::string("zh") ? L"准备就绪" : L"Ready");
    snapshot((L"build_recovered_" + lang).c_str());
  }
  currentLanguage() = "";
  shell_.rebuild.checkDesign = check;
}

// A design file an earlier version saved with values the library cannot take
// (a text longer than it takes, a notification with neither title nor body)
// opens whole: the status line counts them in the user's language, the
// inspector of each control flags its own, the canvas shows a placeholder
// in place of those controls while the rest builds, and the script is
// refused naming them. An edit that adds such a value is refused as ever;
// fixing each in the inspector clears its flag, and then the script is made.
TEST_F(BuildLimits, AnOldFileWithValuesTheLibraryCannotTakeOpensFlaggedAndIsFixedInTheInspector) {
  const std::wstring path = designer_test::scratchPath(L"kiv_old_values.kivd");
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  OldDesign old;
  const uint64_t text = old.place("Text", "oldText", {{"text", PropValue(std::string(40000, 'x'))}})->uid;
  const uint64_t notify = old.place("Button", "btnNotify", {{"clickAction", PropValue(int64_t{3})},
                                                             {"notifyTitle", PropValue(std::string())},
                                                             {"notifyBody", PropValue(std::string())}})->uid;
  const uint64_t ok = old.place("Button", "btnOk", {})->uid;
  designer_test::writeOldDesign(old, path);

  const struct {
    const char* language;
    const wchar_t* opened;
    const wchar_t* textFlag;
    const wchar_t* refused;
  } cases[] = {
      {"zh", L"库不接受的值：2，已在结构树中以 ⚠ 标出",
       L"⚠ 库不接受的值，画布和预览中已略去，改正前无法生成代码：文本：有 40,000 个字符，最多 32,768",
       L"无法导出：以下是库不接受的值，请在属性面板中改正：文本 $oldText：文本：有 40,000 个字符，最多 32,768；"
       L"按钮 $btnNotify：通知标题：通知须有标题或正文"},
      {"en", L"Values the library does not take: 2, marked ⚠ in the structure tree",
       L"⚠ Values the library does not take; left out of the canvas and the preview, and no script can be made "
       L"until fixed: Text: holds 40,000 characters, at most 32,768",
       L"Cannot export: the library does not take these values; fix them in the inspector: Text $oldText: Text: "
       L"holds 40,000 characters, at most 32,768; Button $btnNotify: Notification title: a notification needs a title or a body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    speak(c.language);
    const std::wstring lang = fromUtf8(c.language);
    openDocument(shell_, path);
    EXPECT_EQ(status(), trW(L"已打开") + L": " + path + L" \u2014 " + c.opened);
    ASSERT_NE(shell_.document.findNodeByUid(text), nullptr);
    EXPECT_EQ(shell_.document.findNodeByUid(text)->props.getString("text", "").size(), 40000u);
    EXPECT_FALSE(shell_.commands.isDirty());

    // What cannot be built is left out, a placeholder in its place; the rest shows.
    EXPECT_EQ(previewType(text), L"LeftOutPlaceholder");
    EXPECT_EQ(previewType(notify), L"LeftOutPlaceholder");
    EXPECT_EQ(previewType(ok), L"Button");

    select(shell_.document.findNodeByUid(text));
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), c.textFlag);
    snapshot((L"old_file_flagged_" + lang).c_str());
    select(shell_.document.findNodeByUid(ok));
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), L"");

    exportAu3(shell_);
    EXPECT_EQ(status(), c.refused);
    copyCodeToClipboard(shell_);
    EXPECT_EQ(status().rfind(trW(L"无法生成代码：以下是库不接受的值，请在属性面板中改正"), 0), 0u) << toUtf8(status());

    // A new value past the limit is refused as ever.
    applyPropertyEdit(shell_, "text", PropValue(std::string(32769, 'y')), false);
    EXPECT_EQ(shell_.document.findNodeByUid(ok)->props.getString("text", "").size(),
              catalog.find("Button")->findProp("text")->defaultValue.stringValue.size());

    // Fixed in the inspector, one value after the other.
    select(shell_.document.findNodeByUid(text));
    applyPropertyEdit(shell_, "text", PropValue(std::string("fixed")), false);
    runDeferredAction(shell_);
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), L"");
    EXPECT_EQ(previewType(text), L"Text");
    select(shell_.document.findNodeByUid(notify));
    EXPECT_NE(textOf(shell_.inspector.warningsLine), L"");
    applyPropertyEdit(shell_, "notifyTitle", PropValue(std::string("Saved")), false);
    runDeferredAction(shell_);
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), L"");
    EXPECT_EQ(previewType(notify), L"Button");
    snapshot((L"old_file_fixed_" + lang).c_str());

    exportAu3(shell_);
    EXPECT_EQ(status(), trW(L"已取消导出"));
  }
  currentLanguage() = "";
  DeleteFileW(path.c_str());
}

// The controls an old file's values leave out can be found. The structure
// panel marks each one's row (a bar and a note at its end) and counts the
// values in its heading, whose tooltip says what it counts; the row selects
// the control. The canvas and the Preview window show a hatched placeholder
// with a note where the control would be: the box the control takes once it
// is fixed, in a form's free layout and in a row alike, drawn in the warning
// colour light and dark at two zooms (pictures in render_png/). Fixed, the
// marks and the count go.
TEST_F(BuildLimits, LeftOutControlsAreMarkedInTheStructureAndStandInTheirPlaces) {
  const std::wstring path = designer_test::scratchPath(L"kiv_left_out.kivd");
  OldDesign old;
  const auto at = [](DesignNode* node, int x, int y, int w, int h) {
    node->x = x;
    node->y = y;
    node->w = w;
    node->h = h;
    return node;
  };
  DesignNode* form = at(old.place("Panel", "idForm", {}), 0, 36, 0, 0);
  const uint64_t text =
      at(old.place("Text", "oldText", {{"text", PropValue(std::string(40000, 'x'))}}, form), 24, 20, 220, 64)->uid;
  at(old.place("Button", "btnOk", {}, form), 24, 100, 120, 38);
  DesignNode* bar = at(old.place("Row", "idBar", {}, form), 24, 160, 420, 48);
  at(old.place("Button", "btnFirst", {}, bar), 0, 0, 100, 38);
  const uint64_t notify = at(old.place("Button", "btnNotify",
                                       {{"clickAction", PropValue(int64_t{3})},
                                        {"notifyTitle", PropValue(std::string())},
                                        {"notifyBody", PropValue(std::string())}},
                                       bar),
                             0, 0, 150, 38)->uid;
  const uint64_t last = at(old.place("Button", "btnLast", {}, bar), 0, 0, 100, 38)->uid;
  designer_test::writeOldDesign(old, path);
  openDocument(shell_, path);
  ASSERT_EQ(shell_.document.findNodeByUid(notify)->props.getInt("clickAction", 0), 3);
  EXPECT_EQ(shell_.outline->flagged, (std::set<uint64_t>{text, notify}));

  const auto placeholderOf = [&](uint64_t uid) {
    const int id = previewElementOf(shell_.rebuild, uid);
    return dynamic_cast<LeftOutPlaceholder*>(id != 0 ? shell_.window->element_by_id(id) : nullptr);
  };
  const struct {
    const char* language;
    const wchar_t* heading;
    const wchar_t* counted;
    const wchar_t* mark;
    const wchar_t* textNote;
    const wchar_t* notifyNote;
  } languages[] = {
      {"zh", L"结构树  ⚠ 2", L"库不接受的值：2，已在结构树中以 ⚠ 标出", L"⚠ 已略去",
       L"⚠ 文本 $oldText\n有库不接受的值，已略去", L"⚠ 按钮 $btnNotify\n有库不接受的值，已略去"},
      {"en", L"Structure  ⚠ 2", L"Values the library does not take: 2, marked ⚠ in the structure tree",
       L"⚠ left out", L"⚠ Text $oldText\nleft out: it holds a value the library does not take",
       L"⚠ Button $btnNotify\nleft out: it holds a value the library does not take"},
  };
  for (const auto& c : languages) {
    SCOPED_TRACE(c.language);
    speak(c.language);
    EXPECT_EQ(textOf(shell_.ids.structureHeading), c.heading);
    const mui::Element* heading = shell_.window->element_by_id(shell_.ids.structureHeading);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->tooltip, c.counted);
    EXPECT_EQ(OutlineTree::flagMark(), c.mark);
    ASSERT_NE(placeholderOf(text), nullptr);
    ASSERT_NE(placeholderOf(notify), nullptr);
    EXPECT_EQ(placeholderOf(text)->note(), c.textNote);
    EXPECT_EQ(placeholderOf(notify)->note(), c.notifyNote);
  }
  speak("zh");

  // Where each placeholder is on the canvas, in the design's layout.
  const mui::Rect textBox = placeholderOf(text)->bounds;
  const mui::Rect notifyBox = placeholderOf(notify)->bounds;
  const int lastElement = previewElementOf(shell_.rebuild, last);
  ASSERT_NE(lastElement, 0);
  const mui::Rect lastBox = shell_.window->element_by_id(lastElement)->bounds;
  EXPECT_GT(textBox.w, 0);
  EXPECT_GT(notifyBox.w, 0);
  EXPECT_GE(lastBox.x, notifyBox.x + notifyBox.w) << "the placeholder takes the control's room in the row";

  // The pictures: the structure rows and the placeholders in the warning
  // colour, the placeholders hatched and noted, light and dark, at two zooms.
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    for (const float zoom : {0.75f, 1.25f}) {
      SCOPED_TRACE((mode == 1 ? "light " : "dark ") + std::to_string(zoom));
      KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
      shell_.canvas->autoFit = false;
      shell_.canvas->zoom = zoom;
      applyCanvasZoom(shell_, true);
      pump();
      const std::wstring name = std::wstring(L"left_out_") + (mode == 1 ? L"light_" : L"dark_") +
                                (zoom < 1.0f ? L"small" : L"large");
      const render_test::Image frame = snapshot(name.c_str());
      ASSERT_FALSE(frame.empty());
      const mui::Theme& theme =
          shell_.canvas->theme_override != nullptr ? *shell_.canvas->theme_override : shell_.window->theme;
      const mui::Rect canvas = shell_.canvas->bounds;
      const auto shown = [&](const mui::Rect& box) {
        const auto place = [&](int v, int origin) { return origin + static_cast<int>(std::lround((v - origin) * zoom)); };
        const int x = place(box.x, canvas.x), y = place(box.y, canvas.y);
        return mui::Rect{x, y, place(box.x + box.w, canvas.x) - x, place(box.y + box.h, canvas.y) - y};
      };
      for (const mui::Rect& box : {shown(textBox), shown(notifyBox)}) {
        // The outline: the middle of each edge, within a pixel.
        const auto edgeIsWarning = [&](int x, int y) {
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (render_test::near_color(frame.at(x + dx, y + dy), theme.warning, 48)) return true;
          return false;
        };
        EXPECT_TRUE(edgeIsWarning(box.x + box.w / 2, box.y));
        EXPECT_TRUE(edgeIsWarning(box.x, box.y + box.h * 3 / 4));
        EXPECT_TRUE(edgeIsWarning(box.x + box.w - 1, box.y + box.h * 3 / 4));
        EXPECT_TRUE(edgeIsWarning(box.x + box.w / 2, box.y + box.h - 1));
        // The hatching: a line across its lower part meets stripe after stripe.
        const int y = box.y + box.h * 7 / 8;
        int stripes = 0;
        for (int x = box.x + 3; x < box.x + box.w - 3; ++x)
          if (!render_test::near_color(frame.at(x, y), frame.at(x - 1, y), 12) &&
              render_test::near_color(frame.at(x - 2, y), frame.at(x - 1, y), 12))
            ++stripes;
        EXPECT_GE(stripes, 4) << "hatched";
        // The note: text in the primary text colour at its top.
        int inked = 0;
        for (int yy = box.y + 2; yy < box.y + box.h / 2; ++yy)
          for (int x = box.x + 2; x < box.x + box.w - 2; ++x)
            if (render_test::near_color(frame.at(x, yy), theme.text_primary, 60)) ++inked;
        EXPECT_GT(inked, 10) << "noted";
      }
      // The structure rows: the flagged ones carry the warning bar, the others not.
      const std::vector<OutlineTree::Row> rows = shell_.outline->rows();
      const int rowHeight = static_cast<int>(shell_.outline->rowHeight * shell_.window->dpi_scale);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const uint64_t uid = rows[i].node->uid;
        const uint32_t pixel = frame.at(shell_.outline->bounds.x + 1,
                                        shell_.outline->bounds.y + static_cast<int>(i) * rowHeight + rowHeight / 2);
        EXPECT_EQ(render_test::near_color(pixel, shell_.window->theme.warning, 24), uid == text || uid == notify)
            << rows[i].node->name;
      }
    }
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);

  // The row selects the left-out control, and the canvas its placeholder.
  shell_.outline->onSelect(text);
  pump();
  EXPECT_EQ(shell_.canvas->primary, text);
  EXPECT_EQ(shell_.canvas->selectedPreview.get(), placeholderOf(text));
  EXPECT_EQ(textOf(shell_.inspector.warningsLine).rfind(L"⚠", 0), 0u) << "its inspector flags the value";

  // The Preview window shows the same placeholders.
  openPreviewWindow(shell_.previewWindows);
  ASSERT_NE(shell_.previewWindows.previewWindow, nullptr) << toUtf8(status());
  mui::Window* preview = mui::find_window(shell_.previewWindows.previewWindow);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(leftOutUids(*preview->root), (std::set<uint64_t>{text, notify}));
  snapshotOf(*preview, L"left_out_preview_window");
  closePreviewWindows(shell_.previewWindows);

  // Fixed: each control takes its placeholder's box; the marks and the count go.
  select(shell_.document.findNodeByUid(text));
  applyPropertyEdit(shell_, "text", PropValue(std::string("fixed")), false);
  select(shell_.document.findNodeByUid(notify));
  applyPropertyEdit(shell_, "notifyTitle", PropValue(std::string("Saved")), false);
  runDeferredAction(shell_);
  ASSERT_EQ(previewType(text), L"Text");
  ASSERT_EQ(previewType(notify), L"Button");
  const auto boxOf = [&](uint64_t uid) { return shell_.window->element_by_id(previewElementOf(shell_.rebuild, uid))->bounds; };
  const auto same = [](const mui::Rect& a, const mui::Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  EXPECT_TRUE(same(boxOf(text), textBox));
  EXPECT_TRUE(same(boxOf(notify), notifyBox));
  EXPECT_TRUE(same(boxOf(last), lastBox));
  EXPECT_TRUE(shell_.outline->flagged.empty());
  EXPECT_EQ(textOf(shell_.ids.structureHeading), L"结构树");
  EXPECT_EQ(shell_.window->element_by_id(shell_.ids.structureHeading)->tooltip, L"");
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace kiv::designer
