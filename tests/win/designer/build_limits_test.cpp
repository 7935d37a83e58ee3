// Every design the designer accepts builds: each text property of each
// widget type at the largest value the design takes builds through the
// preview and is handed over whole by the generated script, and one past the
// library's limit is refused in words of the user's language. A preview that
// cannot build says so in the user's language with the library's code, and
// the status line lets go of it (back to the ready text) once the design
// builds again.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <regex>
#include <string>

#include "designer/app/edit_actions.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_builder.h"
#include "designer/codegen/code_generator.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/document_json.h"
#include "designer/document/text_conversion.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/translation.h"
#include "tests/unit/codegen/text_limit_walk.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

namespace kiv::designer {
namespace {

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
// control on a tab page that does not exist, then one in a pane a split pane
// does not have) says why on the status line in the user's language, with
// the library's code where a library call failed; a refused edit after it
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
  } cases[] = {
      {"zh", L"预览构建失败：文本 $myText 不在已有的标签页上（格位 5）：数值超出范围（kiv_error=7）",
       L"预览构建失败：树 $myTree 不在分栏的两格之一中（格位 3）"},
      {"en", L"Preview build failed: Text $myText is on no existing tab page (slot 5): a value is out of range (kiv_error=7)",
       L"Preview build failed: Tree $myTree is in neither pane of its split pane (slot 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    speak(c.language);
    const std::wstring lang = fromUtf8(c.language);
    text->slot = 5;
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
// opens whole: the status line lists them by control, property and limit in
// the user's language, the inspector of each control flags its own, the
// canvas leaves those controls out while the rest builds, and the script is
// refused naming them. An edit that adds such a value is refused as ever;
// fixing each in the inspector clears its flag, and then the script is made.
TEST_F(BuildLimits, AnOldFileWithValuesTheLibraryCannotTakeOpensFlaggedAndIsFixedInTheInspector) {
  const std::wstring path = designer_test::scratchPath(L"kiv_old_values.kivd");
  Document old;
  old.ensureMainSurface();
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  DesignNodePtr root = catalog.createNode("Window", old);
  const auto place = [&](const char* type, const char* name, std::vector<std::pair<const char*, PropValue>> props) {
    DesignNodePtr node = catalog.createNode(type, old);
    node->name = name;
    for (auto& [key, value] : props) node->props.set(key, std::move(value));
    const uint64_t uid = node->uid;
    assignContainerSlot(*root, std::move(node));
    return uid;
  };
  const uint64_t text = place("Text", "oldText", {{"text", PropValue(std::string(40000, 'x'))}});
  const uint64_t notify = place("Button", "btnNotify", {{"clickAction", PropValue(int64_t{3})},
                                                         {"notifyTitle", PropValue(std::string())},
                                                         {"notifyBody", PropValue(std::string())}});
  const uint64_t ok = place("Button", "btnOk", {});
  old.setActiveTree(std::move(root));
  old.syncSurfaceMetadata();
  std::string message;
  const std::string json = encodeDocumentJson(old, &message);
  ASSERT_FALSE(json.empty()) << message;
  std::ofstream(path.c_str(), std::ios::binary) << json;

  const struct {
    const char* language;
    const wchar_t* opened;
    const wchar_t* textFlag;
    const wchar_t* refused;
  } cases[] = {
      {"zh",
       L"以下内容超出库的上限，已在画布和预览中略去，改正前无法生成代码：文本 $oldText：文本：最多 32768 个字符；"
       L"按钮 $btnNotify：通知标题：通知须有标题或正文",
       L"⚠ 超出库的上限，画布和预览中已略去，改正前无法生成代码：文本：最多 32768 个字符",
       L"无法导出：以下内容超出库的上限，请在属性面板中改正：文本 $oldText：文本：最多 32768 个字符；"
       L"按钮 $btnNotify：通知标题：通知须有标题或正文"},
      {"en",
       L"these values go beyond what the library takes; they are left out of the canvas and the preview, and no "
       L"script can be made until they are fixed: Text $oldText: Text: at most 32768 characters; Button $btnNotify: "
       L"Notification title: a notification needs a title or a body",
       L"⚠ Beyond what the library takes; left out of the canvas and the preview, and no script can be made until "
       L"fixed: Text: at most 32768 characters",
       L"Cannot export: these values go beyond what the library takes; fix them in the inspector: Text $oldText: Text: "
       L"at most 32768 characters; Button $btnNotify: Notification title: a notification needs a title or a body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    speak(c.language);
    const std::wstring lang = fromUtf8(c.language);
    openDocument(shell_, path);
    const std::wstring opened = status();
    EXPECT_EQ(opened.rfind(trW(L"已打开") + L": " + path, 0), 0u) << toUtf8(opened);
    EXPECT_NE(opened.find(c.opened), std::wstring::npos) << toUtf8(opened);
    ASSERT_NE(shell_.document.findNodeByUid(text), nullptr);
    EXPECT_EQ(shell_.document.findNodeByUid(text)->props.getString("text", "").size(), 40000u);
    EXPECT_FALSE(shell_.commands.isDirty());

    // What cannot be built is left out; the rest shows.
    EXPECT_EQ(previewElementOf(shell_.rebuild, text), 0);
    EXPECT_EQ(previewElementOf(shell_.rebuild, notify), 0);
    EXPECT_NE(previewElementOf(shell_.rebuild, ok), 0);

    select(shell_.document.findNodeByUid(text));
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), c.textFlag);
    snapshot((L"old_file_flagged_" + lang).c_str());
    select(shell_.document.findNodeByUid(ok));
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), L"");

    exportAu3(shell_);
    EXPECT_EQ(status(), c.refused);
    copyCodeToClipboard(shell_);
    EXPECT_EQ(status().rfind(trW(L"无法生成代码：以下内容超出库的上限，请在属性面板中改正"), 0), 0u) << toUtf8(status());

    // A new value past the limit is refused as ever.
    applyPropertyEdit(shell_, "text", PropValue(std::string(32769, 'y')), false);
    EXPECT_EQ(shell_.document.findNodeByUid(ok)->props.getString("text", "").size(),
              catalog.find("Button")->findProp("text")->defaultValue.stringValue.size());

    // Fixed in the inspector, one value after the other.
    select(shell_.document.findNodeByUid(text));
    applyPropertyEdit(shell_, "text", PropValue(std::string("fixed")), false);
    runDeferredAction(shell_);
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), L"");
    EXPECT_NE(previewElementOf(shell_.rebuild, text), 0);
    select(shell_.document.findNodeByUid(notify));
    EXPECT_NE(textOf(shell_.inspector.warningsLine), L"");
    applyPropertyEdit(shell_, "notifyTitle", PropValue(std::string("Saved")), false);
    runDeferredAction(shell_);
    EXPECT_EQ(textOf(shell_.inspector.warningsLine), L"");
    EXPECT_NE(previewElementOf(shell_.rebuild, notify), 0);
    snapshot((L"old_file_fixed_" + lang).c_str());

    exportAu3(shell_);
    EXPECT_EQ(status(), trW(L"已取消导出"));
  }
  currentLanguage() = "";
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace kiv::designer
