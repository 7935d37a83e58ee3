// Every design the designer accepts builds: each text property of each
// widget type at the largest value the design takes builds through the
// preview and is handed over whole by the generated script, and one past the
// library's limit is refused in words of the user's language. A preview that
// cannot build says so in the user's language with the library's code, and
// the status line lets go of it once the design builds again.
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
    case PropValueProblem::TextTooLarge: return propDef.maxTextUnits != 0 ? propDef.maxTextUnits : maxStringBytes(propDef);
    case PropValueProblem::ItemTooLong: return propDef.maxItemUnits;
    case PropValueProblem::TooManyItems: return propDef.maxItems;
    default: return -1;
  }
}

class BuildLimits : public designer_test::BilingualDesigner<SavingDialogs> {
 protected:
  // Appends a node of the type, named "my" + its type, below the window's form.
  DesignNode* add(const char* type) {
    std::unique_ptr<DesignNode> node = WidgetCatalog::instance().createNode(type, shell_.document);
    node->name = std::string("my") + type;
    const uint64_t uid = node->uid;
    const uint64_t window = shell_.document.activeTree()->uid;
    EXPECT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(window, -1, std::move(node)), false));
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
// text and a tree node longer than the library takes) says why on the status
// line in the user's language, with the library's code; a refused edit after
// it stays on the line while the design still fails the same way; and the
// line clears once the design builds again. Pictures of the line in both
// languages, failed and built again.
TEST_F(BuildLimits, AFailedBuildIsSaidInTheUsersLanguageUntilTheDesignBuildsAgain) {
  DesignNode* text = add("Text");
  DesignNode* tree = add("Tree");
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
      {"zh", L"预览构建失败：文本 $myText 无法创建：文字或列表超出库的上限，或内存不足（kiv_error=9）",
       L"预览构建失败：树 $myTree 无法完成设置 _UI_TreeAdd：文字或列表超出库的上限，或内存不足（kiv_error=9）"},
      {"en",
       L"Preview build failed: Text $myText could not be created: a text or list is longer than the library takes, or "
       L"memory ran out (kiv_error=9)",
       L"Preview build failed: Tree $myTree could not be set up with _UI_TreeAdd: a text or list is longer than the "
       L"library takes, or memory ran out (kiv_error=9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    speak(c.language);
    const std::wstring lang = fromUtf8(c.language);
    text->props.set("text", PropValue(std::string(100000, 'x')));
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

    // Another failure is said; the code is the failing call's.
    text->props.set("text", PropValue(std::string("ok")));
    tree->props.set("nodes", PropValue("root\n  " + std::string(40000, 'n')));
    EXPECT_FALSE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(status(), c.treeFails);

    // Built again: the line lets go of the failure.
    tree->props.set("nodes", PropValue(std::string("root")));
    EXPECT_TRUE(rebuildCanvas(shell_.rebuild));
    EXPECT_EQ(status(), L"");
    snapshot((L"build_recovered_" + lang).c_str());
  }
  currentLanguage() = "";
  shell_.rebuild.checkDesign = check;
}

// A design file that holds a text longer than the library takes (saved
// before the design held texts to it) is refused on opening, by the property
// and the limit in the user's words; the design open before stays.
TEST_F(BuildLimits, AFileWithATextTheLibraryCannotTakeIsRefusedByThePropertyAndTheLimit) {
  const std::wstring path = designer_test::scratchPath(L"kiv_text_beyond_limit.kivd");
  std::string message;
  const std::string json = encodeDocumentJson(
      limit_walk::documentWith("Text", "text", {}, std::string(40000, 'x')), &message);
  ASSERT_FALSE(json.empty()) << message;
  std::ofstream(path.c_str(), std::ios::binary) << json;
  const struct {
    const char* language;
    const wchar_t* status;
  } cases[] = {
      {"zh", L"打开失败：文本：最多 32768 个字符"},
      {"en", L"Open failed: Text: at most 32768 characters"},
  };
  for (const auto& c : cases) {
    speak(c.language);
    const uint64_t revision = shell_.commands.currentRevision();
    openDocument(shell_, path);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(shell_.commands.currentRevision(), revision);
  }
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace kiv::designer
