// Handler names a design file allows but a script cannot define: which
// function each would redefine, and how a design holding one behaves when it
// is opened, saved, generated and imported.

#include "designer/codegen/handler_names.h"

#include <gtest/gtest.h>

#include <string>

#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "designer/document/document_file.h"
#include "tests/unit/codegen/codegen_fixture.h"
#include "tests/unit/document/fake_file_layer.h"

namespace kiv::designer::codegen_test {
namespace {

using Clash = HandlerNameClash;

TEST(HandlerNames, WhatEachNameWouldRedefine) {
  const std::set<std::string> builders = {"buildsettings"};
  const struct {
    const char* name;
    Clash clash;
  } cases[] = {
      {"MsgBox", Clash::BuiltInFunction},      {"sleep", Clash::BuiltInFunction},
      {"Run", Clash::BuiltInFunction},         {"STRINGSPLIT", Clash::BuiltInFunction},
      {"BitOr", Clash::BuiltInFunction},       {"ChrW", Clash::BuiltInFunction},
      {"_UI_Run", Clash::LibraryFunction},     {"_ui_button", Clash::LibraryFunction},
      {"_UI_WindowCreateEx", Clash::LibraryFunction},
      {"__KivDesigner_TreeAddOutline", Clash::GeneratedFunction},
      {"__KIVDESIGNER_TREEADDOUTLINE", Clash::GeneratedFunction},
      {"BuildSettings", Clash::GeneratedFunction},
      // Names that only start like one, and a builder of no window here.
      {"MsgBoxEx", Clash::None},               {"_UI_Runner", Clash::None},
      {"_UI_", Clash::None},                   {"Sleep_", Clash::None},
      {"__KivDesigner_TreeAddOutline2", Clash::None},
      {"BuildMain", Clash::None},              {"OnClick", Clash::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handlerNameClash(c.name, builders), c.clash) << c.name;
    EXPECT_EQ(isUsableHandlerName(c.name, false, builders), c.clash == Clash::None) << c.name;
  }
  // The inspector's check keeps the file's own rule too.
  EXPECT_TRUE(isUsableHandlerName("", true, builders));
  EXPECT_FALSE(isUsableHandlerName("", false, builders));
  EXPECT_FALSE(isUsableHandlerName("While", true, builders));
  EXPECT_FALSE(isUsableHandlerName("1st", true, builders));
  EXPECT_TRUE(isUsableHandlerName(std::string(128, 'h'), true, builders));
  EXPECT_FALSE(isUsableHandlerName(std::string(129, 'h'), true, builders));
}

TEST(HandlerNames, WindowBuildersAreNumberedAsTheGeneratorNumbersThem) {
  Document doc;
  DocumentBuilder b(doc);
  b.surface("main", true, "主", 480, 320);
  b.surface("dlg", false, "一", 200, 100);
  b.surface("about", false, "二", 200, 100);
  b.surface("d-lg", false, "三", 200, 100);
  EXPECT_EQ(windowBuilderNames(doc), (std::set<std::string>{"builddlg", "buildabout", "builddlg2"}));
  const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
  EXPECT_NE(script.find("Func Builddlg2($owner = 0)"), std::string::npos) << script;
}

// The login design of the starter, with the button's click bound to `handler`
// and, when given, the window's close bound to `closeHandler`.
Document loginDesign(const std::string& handler, const std::string& closeHandler = "") {
  Document doc;
  DocumentBuilder b(doc);
  DesignNode& root = *b.surface("main", true, "登录", 480, 360).tree;
  b.surface("settings", false, "设置", 300, 200);
  doc.activeSurfaceId = "main";
  DesignNode* button = b.add(root, "Button", "idLogin");
  button->events["click"] = handler;
  if (!closeHandler.empty()) root.events["close"] = closeHandler;
  return doc;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every name through the four doors. A file may hold any identifier that is
// no reserved word; the script cannot define a built-in, an export or one of
// its own functions, so generating and importing name the handler and why.
TEST(HandlerNames, ThroughOpenSaveGenerateAndImport) {
  const std::string builtIn = "是 AutoIt 内置函数，请给处理函数改名";
  const std::string library = "是 KIV 库的函数，请给处理函数改名";
  const std::string generated = "是生成的脚本自己定义的函数，请给处理函数改名";
  const std::string invalid = "Button $idLogin in window main: Invalid event handler on widget Button.";
  const struct {
    const char* handler;
    const char* openMessage;  // "" when the file opens
    std::string clash;        // the generator's and importer's message, "" when none
  } cases[] = {
      {"OnLogin", "", ""},
      {"Run", "", "Button $idLogin, click: \"Run\" " + builtIn},
      {"MsgBox", "", "Button $idLogin, click: \"MsgBox\" " + builtIn},
      {"Sleep", "", "Button $idLogin, click: \"Sleep\" " + builtIn},
      {"StringSplit", "", "Button $idLogin, click: \"StringSplit\" " + builtIn},
      {"_UI_Run", "", "Button $idLogin, click: \"_UI_Run\" " + library},
      {"__KivDesigner_TreeAddOutline", "", "Button $idLogin, click: \"__KivDesigner_TreeAddOutline\" " + generated},
      {"BuildSettings", "", "Button $idLogin, click: \"BuildSettings\" " + generated},
      {"EndFunc", "Button $idLogin in window main: Invalid event handler on widget Button.", ""},
      // The text form itself takes identifiers only.
      {"1st", "The main design surface is invalid.", ""},
      {"On-Login", "The main design surface is invalid.", ""},
  };
  // The file text of each design is the one of a valid design with the
  // handler's name written in, since the writer refuses what the reader does.
  std::string message;
  const Document base = loginDesign("OnLogin");
  const std::string baseText = writeDocumentJson(base, &message);
  ASSERT_FALSE(baseText.empty()) << message;
  const std::string baseScript = CodeGenerator::generate(base, "KIV.au3", {});
  ASSERT_NE(baseScript.find("_UI_OnClick($hWin, $idLogin, \"OnLogin\")"), std::string::npos) << baseScript;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    const std::string text = replacedAll(baseText, "\"OnLogin\"", "\"" + std::string(c.handler) + "\"");
    fixtures::FakeFileLayer files;
    files.files[L"/d/a.kivd"] = text;
    Document opened;
    message.clear();
    const bool opens = loadDocumentFile(files, "/d/a.kivd", opened, &message);
    EXPECT_EQ(opens, *c.openMessage == '\0');
    EXPECT_EQ(message, c.openMessage);

    const std::string script = replacedAll(baseScript, "\"OnLogin\"", "\"" + std::string(c.handler) + "\"");
    Document imported;
    std::string importMessages;
    HandlerClash importClash;
    const bool imports = importCode(script, imported, ImportMode::Lenient, &importMessages, &importClash);
    if (!opens) {
      // The importer refuses it as the reader does.
      EXPECT_FALSE(imports);
      EXPECT_EQ(importMessages, invalid);
      EXPECT_EQ(importClash.kind, Clash::None);
      continue;
    }

    // Saved again, the file is what it was.
    message = "stale";
    ASSERT_TRUE(saveDocumentFile(files, opened, "/d/b.kivd", &message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(files.files[L"/d/b.kivd"], text);

    const std::optional<HandlerClash> clash = findHandlerClash(opened);
    const std::string generatedText = CodeGenerator::generate(opened, "KIV.au3", {});
    if (c.clash.empty()) {
      EXPECT_FALSE(clash.has_value());
      EXPECT_NE(generatedText.find("Func " + std::string(c.handler) + "($id)"), std::string::npos);
      EXPECT_TRUE(imports) << importMessages;
      continue;
    }
    ASSERT_TRUE(clash.has_value());
    EXPECT_EQ(describeHandlerClash(*clash, handlerClashReason(clash->kind)), c.clash);
    EXPECT_EQ(generatedText, "; 无法生成脚本: " + c.clash + "\n");
    EXPECT_FALSE(imports);
    EXPECT_EQ(importMessages, c.clash);
    EXPECT_EQ(importClash.handler, c.handler);
    EXPECT_EQ(importClash.kind, clash->kind);
  }
}

TEST(HandlerNames, FirstClashNamesItsWidgetAndEvent) {
  // A window's handler is named by the window's id; a node without a name by its type.
  Document doc = loginDesign("OnLogin", "_UI_Run");
  std::optional<HandlerClash> clash = findHandlerClash(doc);
  ASSERT_TRUE(clash.has_value());
  EXPECT_EQ(describeHandlerClash(*clash, "why"), "Window main, close: \"_UI_Run\" why");

  doc = loginDesign("OnLogin");
  DocumentBuilder b(doc);
  DesignNode* unnamed = b.add(*doc.surfaces[1].tree, "Button", "");
  unnamed->events["click"] = "sleep";
  clash = findHandlerClash(doc);
  ASSERT_TRUE(clash.has_value());
  EXPECT_EQ(clash->widget, "Button");
  EXPECT_EQ(clash->event, "click");
  EXPECT_EQ(clash->kind, Clash::BuiltInFunction);
}

// A name may serve events of one argument count only: the binding it would
// meet elsewhere, compared without case.
TEST(HandlerNames, ArityClashesNameTheEventAlreadyBound) {
  Document doc = loginDesign("OnLogin", "OnClose");  // click and close both pass one argument
  DocumentBuilder b(doc);
  DesignNode* user = b.add(*doc.surfaces[0].tree, "Input", "idUser");
  user->events["change"] = "OnUser";  // two arguments
  const struct {
    const char* name;
    const char* event;
    const char* clashWith;  // "" when the name may serve the event
  } cases[] = {
      {"onlogin", "change", "Button $idLogin, click"},
      {"ONUSER", "click", "Input $idUser, change"},
      {"OnClose", "click", ""},  // the same count
      {"OnLogin", "key", "Button $idLogin, click"},
      {"OnNew", "change", ""},
      {"", "change", ""},
      {"OnLogin", "hover", ""},  // an event of no known count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " for " + c.event);
    const std::optional<HandlerArityClash> clash = findHandlerArityClash(doc, c.name, c.event);
    ASSERT_EQ(clash.has_value(), *c.clashWith != '\0');
    if (clash) {
      EXPECT_EQ(clash->widget + ", " + clash->event, c.clashWith);
    }
  }
  const std::optional<HandlerArityClash> clash = findHandlerArityClash(doc, "onlogin", "change");
  ASSERT_TRUE(clash.has_value());
  EXPECT_EQ(clash->handler, "OnLogin");
  EXPECT_EQ(clash->arity, 1);
  EXPECT_EQ(clash->wanted, 2);
}

}  // namespace
}  // namespace kiv::designer::codegen_test
