// What single statements of a KIV-GUI region do to the design, and how child
// windows come back.

#include <gtest/gtest.h>

#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/property_edit.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/codegen/codegen_fixture.h"

namespace kiv::designer::codegen_test {
namespace {

// Wraps statements in a main-window region whose window is 400 by 300 and held in $hWin, so a body
// can use $hWin as parent at once. Each statement in the body must end with its own line feed,
// since the end marker is appended directly and has to start a line.
std::string region(const std::string& body) {
  return ";#region KIV-GUI\nGlobal $hWin = _UI_WindowCreate(\"T\", 400, 300)\n" + body + ";#endregion\n";
}

// Searches all windows with an explicit stack and returns the first node with exactly this name,
// or null. The last window and the last child come off the stack first, so a name used twice does
// not give the first one in document order. The pointer belongs to the document and lasts only as
// long as its tree.
DesignNode* named(Document& doc, const std::string& name) {
  std::vector<DesignNode*> stack;
  for (DesignSurface& s : doc.surfaces) stack.push_back(s.tree.get());
  while (!stack.empty()) {
    DesignNode* n = stack.back();
    stack.pop_back();
    if (n->name == name) return n;
    for (DesignNodePtr& c : n->children) stack.push_back(c.get());
  }
  return nullptr;
}

// Imports leniently without validation, so a statement's effect shows alone.
Document importLenient(const std::string& text, std::string& messages) {
  Document doc;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // has to return a document. A failed import is therefore recorded and the caller still carries
  // on with whatever was read.
  EXPECT_TRUE(importCodeImpl(text, doc, ImportMode::Lenient, &messages)) << messages;
  return doc;
}

TEST(ScriptImporter, StatementEffects) {
  std::string messages;
  // One region holds all the statements, each control under its own variable, so the effects can
  // be looked up by name afterwards. Good and bad calls are mixed on purpose: a bad one must leave
  // a message without stopping the statements after it.
  Document doc = importLenient(region(
      "$p = _UI_Panel($hWin, 0, 1, 2, 3, 4)\n"
      "_UI_PanelSetBordered($hWin, $p)\n"
      "_UI_SetEnabled($hWin, $p, False)\n"
      "_UI_SetColor($hWin, $p, 0xFF000001, bad)\n"
      "_UI_SetPadding($hWin, $p, 5, 6, x, 8)\n"
      "_UI_SetFont($hWin, $p, \"Comic Sans\", 12)\n"
      "$q = _UI_Panel($hWin, 0, 1, 2, 3, 4)\n"
      "_UI_PanelSetBordered($hWin, $q, 0)\n"
      "_UI_SetFont($hWin, $q, \"Consolas\", 12)\n"
      "$ta = _UI_TextArea($hWin, 0, \"\", \"\", 1, 2, 3, 4)\n"
      "_UI_TextAreaSetLineColor($hWin, $ta, 2, 0xFF0000FF)\n"
      "_UI_TextAreaSetLineColor($hWin, $ta, 7, 255)\n"
      "$dv = _UI_DataView($hWin, 0, \"a|b\", \"\", True, 1, 2, 3, 4)\n"
      "_UI_DataViewEnableSort($hWin, $dv)\n"
      "$sv = _UI_ScrollView($hWin, 0, 1, 2, 3, 4)\n"
      "_UI_SetGap($hWin, _UI_ScrollGetContent($hWin, $sv), 9)\n"
      "_UI_SetGap($hWin, _UI_ScrollGetContent($hWin, $p), 9)\n"
      "$av = _UI_Avatar($hWin, 0, \"A\", \"\", 5, 6, 70)\n"
      "$m = _UI_MediaView($hWin, 0, \"\", 1, 2, 3, 4)\n"
      "_UI_MEDIAVIEWSETFIT($hWin, $m, $KIV_FIT_COVER)\n"
      "$b = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4)   ; a trailing comment\n"
      "; KIV-ACTION($b, 2, \"\", \"T\", \"body\", \"OK\", \"通知\", \"\", \"\")\n"
      "_UI_OnClick($hWin, $b, \"Msg_b\")\n"
      "$c = _UI_Button($hWin, 0, \"c\", 0, 1, 2, 3, 4)\n"
      "_UI_OnClick($hWin, $c, \"First\")\n"
      "_UI_OnClick($hWin, $c, \"Second\")\n"
      "$img = _UI_Image($hWin, 0, \"\", 1, 2, 3, 4)\n"
      "_UI_SvgSetFile($hWin, $img, \"a.svg\")\n"
      "If $x Then\n"
      "Func Foo()\n"
      "$plain = 5\n"), messages);
  // The whole text is compared, so it also shows what stays silent: the unknown font "Comic Sans",
  // the repeated click handler, and the plain script lines with If, Func and $plain. The last
  // message comes from asking for the scroll content of $p, which is a panel and not a scroll
  // view.
  EXPECT_EQ(messages,
            "布局或样式 setter 参数无效: _UI_SetColor($hWin, $p, 0xFF000001, bad)\n"
            "布局或样式 setter 参数无效: _UI_SetPadding($hWin, $p, 5, 6, x, 8)\n"
            "未识别的 KIV 语句: _UI_SetGap($hWin, _UI_ScrollGetContent($hWin, $p), 9)");
  DesignNode* p = named(doc, "p");
  // The fallback passed to a getter is the opposite of the expected value wherever that is
  // possible, so a property that was never set fails the check. Here the call has no flag argument
  // and counts as true, while $q passes 0 and becomes false.
  EXPECT_TRUE(p->props.getBool("bordered", false));
  // The script says enabled and the design stores disabled, so False arrives as 1.
  EXPECT_EQ(p->disabled, 1);
  EXPECT_EQ(p->bgColor, 0);  // neither colour is kept when one is bad
  EXPECT_EQ(p->pad[0], 5);   // values before the bad one are kept
  EXPECT_EQ(p->pad[1], 6);
  EXPECT_EQ(p->pad[2], 0);
  // A font family is stored as a number. A name that is not recognised leaves 0, while "Consolas"
  // on $q gives 7.
  EXPECT_EQ(p->fontFamily, 0);
  EXPECT_FALSE(named(doc, "q")->props.getBool("bordered", true));
  EXPECT_EQ(named(doc, "q")->fontFamily, 7);
  // Two calls gather in one property, one "line=colour" entry per line. Colours are rewritten as
  // eight hex digits, so the decimal 255 comes back as 0x000000FF.
  EXPECT_EQ(named(doc, "ta")->props.getString("lineColors", ""), "2=0xFF0000FF\n7=0x000000FF");
  EXPECT_TRUE(named(doc, "dv")->props.getBool("sortable", false));
  // The gap was set on the scroll view's content, but the design has no node for that content, so
  // the value lands on the scroll view itself.
  EXPECT_EQ(named(doc, "sv")->gap, 9);
  // The avatar call ends in 5, 6, 70: a position and a single size. That size has to fill the
  // height as well as the width.
  EXPECT_EQ(named(doc, "av")->h, 70);
  // The call is written in capitals in the script, so this also checks that function names are
  // matched without regard to case. The constant $KIV_FIT_COVER is read as the number 1.
  EXPECT_EQ(named(doc, "m")->props.getInt("fit", 0), 1);
  // The click action is carried by the KIV-ACTION comment after the button, not by a call, so that
  // comment line has to be read as data.
  DesignNode* b = named(doc, "b");
  EXPECT_EQ(b->props.getString("msgBody", ""), "body");
  EXPECT_EQ(b->events.count("click"), 0u);  // the action handler is no click handler
  // Two bindings of one event do not add up: the later one replaces the earlier.
  EXPECT_EQ(named(doc, "c")->events.at("click"), "Second");
  // The control was created by _UI_Image, and the later _UI_SvgSetFile call turns the node into an
  // Svg. The markup fallback "x" shows that the property is there and empty, as the path is the
  // source in use.
  DesignNode* svg = named(doc, "img");
  EXPECT_EQ(svg->type, "Svg");
  EXPECT_EQ(svg->props.getString("path", ""), "a.svg");
  EXPECT_EQ(svg->props.getString("markup", "x"), "");
  // Uids follow the creation lines, the window first.
  EXPECT_EQ(doc.activeTree()->uid, 1u);
  EXPECT_EQ(p->uid, 2u);
}

// Takes the generator's own split literal, joins its continued lines into one, and requires both
// scripts to give back the identical text.
TEST(ScriptImporter, LongLiteralsReadInBothForms) {
  std::string text;
  // Every line of the text holds a multi-byte character, quotes and a line feed, so the pieces
  // only rejoin correctly if all three survive the split.
  for (int i = 0; i < 2000; ++i) text += "行" + std::to_string(i) + " \"q\"\n";
  Document doc;
  DocumentBuilder b(doc);
  b.add(*b.surface("main", true, "主", 480, 320).tree, "TextArea", "ta")->props.set("value", text);
  const std::string split = CodeGenerator::generate(doc, "KIV.au3", {});
  // Without a continued line in the script the two forms below would be the same and the test
  // would prove nothing.
  ASSERT_NE(split.find(" & _\n"), std::string::npos);

  // The same statement on one line, as older scripts and hand edits have it.
  std::string single;
  std::size_t pos = 0;
  // Joins continued lines: a line ending in " _" loses only the underscore and gets no line feed,
  // so "a" & _ followed by "b" becomes "a" & "b". The loop relies on the script ending in a line
  // feed; otherwise find gives npos, and npos + 1 wraps to 0 and starts over.
  while (pos < split.size()) {
    const std::size_t lf = split.find('\n', pos);
    std::string line = split.substr(pos, lf - pos);
    pos = lf + 1;
    const bool continues = line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0;
    single += continues ? line.substr(0, line.size() - 1) : line + "\n";
  }
  ASSERT_EQ(single.find(" _\n"), std::string::npos);
  for (const std::string& script : {split, single}) {
    Document imported;
    std::string messages;
    ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
    EXPECT_EQ(named(imported, "ta")->props.getString("value", ""), text);
  }
}

TEST(ScriptImporter, ChildWindows) {
  // A child window opening another one: its body alone names a window it does
  // not hold; the whole document holds it.
  Document doc;
  DocumentBuilder b(doc);
  b.surface("main", true, "主", 480, 320);
  DesignNode& first = *b.surface("first", false, "一", 300, 200).tree;
  first.props.set("modal", true);
  DesignNode* open = b.add(first, "Button", "btnNext");
  open->props.set("clickAction", int64_t{1});
  open->props.set("opensWindow", "second");
  // The name starts with the other child window's prefix. Only a window's own prefix may be cut
  // from its variables, so the name has to come back whole.
  b.add(*b.surface("second", false, "二", 300, 200).tree, "Text", "first_kept");
  doc.syncSurfaceMetadata();
  const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  // The main window comes first and the children follow in script order, which the indexes below
  // rely on.
  ASSERT_EQ(imported.surfaces.size(), 3u);
  EXPECT_TRUE(imported.surfaces[1].tree->props.getBool("modal", false));
  EXPECT_FALSE(imported.surfaces[2].tree->props.getBool("modal", true));
  EXPECT_EQ(named(imported, "btnNext")->props.getString("opensWindow", ""), "second");
  EXPECT_NE(named(imported, "first_kept"), nullptr);

  // A target that names no window still fails, in the whole document.
  std::string broken = script;
  // The variable carries the window prefix in the script, while the message expected below names
  // the node without it, together with its window.
  const std::string target = "; KIV-ACTION($first_btnNext, 1, \"second\"";
  ASSERT_NE(broken.find(target), std::string::npos);
  broken.replace(broken.find(target), target.size(), "; KIV-ACTION($first_btnNext, 1, \"third\"");
  messages.clear();
  EXPECT_FALSE(importCode(broken, imported, ImportMode::Strict, &messages));
  EXPECT_EQ(messages,
            "Button $btnNext in window first: opensWindow must reference another non-main Window with exact casing.");
}

// A handler that names a built-in function, an export or a window builder
// of the script is refused in either mode, with the widget, the event, the
// handler and the reason.
TEST(ScriptImporter, HandlersThatWouldRedefineAFunctionAreRefused) {
  const std::string builtIn = "是 AutoIt 内置函数，请给处理函数改名";
  const std::string library = "是 KIV 库的函数，请给处理函数改名";
  const struct {
    const char* binding;
    std::string message;  // "" when the script imports
  } cases[] = {
      {"_UI_OnClick($hWin, $btn, \"MsgBox\")", "Button $btn, click: \"MsgBox\" " + builtIn},
      {"_UI_OnClick($hWin, $btn, \"bitor\")", "Button $btn, click: \"bitor\" " + builtIn},
      {"_UI_OnClose($hWin, \"_UI_Run\")", "Window main, close: \"_UI_Run\" " + library},
      {"_UI_OnClose($hWin, \"_UI_BUTTON\")", "Window main, close: \"_UI_BUTTON\" " + library},
      {"_UI_OnClick($hWin, $btn, \"Buildsettings\")",
       "Button $btn, click: \"Buildsettings\" 是生成的脚本自己定义的函数，请给处理函数改名"},
      {"_UI_OnClick($hWin, $btn, \"OnSettings\")", ""},
  };
  // The script has a main window with a button and a child window built by Buildsettings, so each
  // kind of clash can occur. "bitor" and "_UI_BUTTON" differ from the real names only in case and
  // are still refused, with the handler quoted as written. "OnSettings" is the counterexample that
  // must pass.
  for (const auto& c : cases) {
    const std::string script = std::string(";#region KIV-GUI\nGlobal $hWin = _UI_WindowCreate(\"T\", 400, 300)\n") +
                               "Global $btn = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4)\n" + c.binding +
                               "\n;#endregion\n;#region KIV-SUBWINDOWS\n; KIV-SURFACE-ID: \"settings\"\n"
                               "Func Buildsettings($owner = 0)\n$hWin_settings = _UI_WindowCreate(\"S\", 300, 200)\n"
                               "EndFunc\n;#endregion\n";
    for (ImportMode mode : {ImportMode::Strict, ImportMode::Lenient}) {
      Document imported;
      std::string messages;
      // The import must succeed exactly when no message is expected, and the messages must then be
      // empty too.
      EXPECT_EQ(importCode(script, imported, mode, &messages), c.message.empty()) << c.binding;
      EXPECT_EQ(messages, c.message) << c.binding;
    }
  }
}

TEST(ScriptImporter, ChildWindowNamesTitlesAndModality) {
  // Two child windows claim the same id, and their function and variable names do not follow that
  // id consistently. The window therefore has to be recognised from its marker and its creation
  // call.
  const std::string script =
      ";#region KIV-GUI\nGlobal $hWin = _UI_WindowCreate(\"主\", 400, 300)\n;#endregion\n"
      ";#region KIV-SUBWINDOWS\n"
      "; KIV-SURFACE-ID: \"settings\"\n"
      "Func Buildsettings($owner = 0)   ; 子窗口: 注释里的标题（模态）\n"
      "$hWin_settings = _UI_WindowCreate(\"设置\" & @CRLF & \"第二行\", 300, 200)\n"
      "$settings_btnOk = _UI_Button($hWin_settings, 0, \"_UI_WindowShowModal(\", 0, 1, 2, 3, 4)\n"
      "$settings_ = _UI_Button($hWin_settings, 0, \"b\", 0, 1, 2, 3, 4)\n"
      "$Settings_9 = _UI_Button($hWin_settings, 0, \"b\", 0, 1, 2, 3, 4)\n"
      "EndFunc ; not the end\n"
      "EndFunc\n"
      "; KIV-SURFACE-ID: \"settings\"\n"
      "Func BuildOther($owner)\n"
      "$hWin_x = _UI_WindowCreate(\"二\", 300, 200)\n"
      "$settings_a = _UI_Text($hWin_x, 0, \"t\", 1, 2, 3, 4)\n"
      "\tIf _UI_WindowShowModal($hWin_x, $owner) = 0 Then Return 0\n"
      "EndFunc\n"
      ";#endregion\n";
  Document doc;
  std::string messages;
  ASSERT_TRUE(importCode(script, doc, ImportMode::Strict, &messages)) << messages;
  ASSERT_EQ(doc.surfaces.size(), 3u);
  const DesignSurface& first = doc.surfaces[1];
  EXPECT_EQ(first.id, "settings");
  EXPECT_EQ(first.title, "设置\n第二行");  // the created window's title, not the comment's
  EXPECT_FALSE(first.tree->props.getBool("modal", true));  // the call inside a string does not count
  EXPECT_NE(named(doc, "btnOk"), nullptr);
  EXPECT_NE(named(doc, "settings_"), nullptr);  // nothing left after the prefix
  EXPECT_NE(named(doc, "Settings_9"), nullptr);  // the rest is no variable name
  const DesignSurface& second = doc.surfaces[2];
  // A repeated id gets a number, so the second "settings" becomes "settings2" and ids stay unique.
  EXPECT_EQ(second.id, "settings2");
  // Here the modal call is real code, though indented and inside an If condition, so it counts.
  EXPECT_TRUE(second.tree->props.getBool("modal", false));
  EXPECT_NE(named(doc, "settings_a"), nullptr);  // the second window's prefix is settings2_
}

TEST(ScriptImporter, MarkersInsideLiteralsAreText) {
  Document doc;
  DocumentBuilder b(doc);
  DesignNode& root = *b.surface("main", true, "主", 480, 320).tree;
  b.add(root, "Text", "t1")->props.set("text", ";#endregion");
  // The line feed puts the marker at the start of a line of the text, the place where a real one
  // would stand.
  b.add(root, "Text", "t2")->props.set("text", "x\n;#region KIV-SUBWINDOWS\nFunc Build(");
  const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  // A second surface here would mean that the marker inside the text had opened a child window
  // section.
  EXPECT_EQ(imported.surfaces.size(), 1u);
  EXPECT_EQ(named(imported, "t1")->props.getString("text", ""), ";#endregion");
  EXPECT_EQ(named(imported, "t2")->props.getString("text", ""), "x\n;#region KIV-SUBWINDOWS\nFunc Build(");
}

TEST(ScriptImporter, SecondWindowDropsEarlierNames) {
  std::string messages;
  Document doc;
  // Lenient import still returns true although three statements are reported.
  EXPECT_TRUE(importCodeImpl(region("$b = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4)\n"
                                    "$w2 = _UI_WindowCreate(\"U\", 300, 200)\n"
                                    "_UI_SetGap($hWin, $b, 4)\n"
                                    "$c = _UI_Button($hWin, $b, \"c\", 0, 1, 2, 3, 4)\n"),
                             doc, ImportMode::Lenient, &messages));
  // The second window clears the known variables, so $b means nothing afterwards, neither as the
  // target of a setter nor as a parent.
  EXPECT_EQ(messages,
            "同一 KIV-GUI 区包含多个窗口创建器。\n"
            "未识别的 KIV 语句: _UI_SetGap($hWin, $b, 4)\n"
            "无法解析控件父容器: $c = _UI_Button($hWin, $b, \"c\", 0, 1, 2, 3, 4)");
  ASSERT_NE(doc.activeTree(), nullptr);
  EXPECT_EQ(doc.activeTree()->props.getString("title", ""), "U");
  // The first window's button is gone with it, and a control whose parent cannot be resolved is
  // placed directly in the current window instead of being lost.
  ASSERT_EQ(doc.activeTree()->children.size(), 1u);
  EXPECT_EQ(doc.activeTree()->children[0]->name, "c");
}

// A script (written by hand, or by an earlier version) that puts a control on
// a page past the tabs the library makes of the titles imports with every
// value, the Tabs flagged as a design file's would be; the design then makes
// no script until a title is typed.
TEST(ScriptImporter, APagePastTheTabsComesInFlagged) {
  // The trailing separator leaves a third title that is empty, so there are tabs for pages 0 and 1
  // only, and $c sits on page 2.
  const std::string script = region(
      "$idTabs = _UI_Tabs($hWin, 0, \"A|B|\", 1, 10, 10, 300, 200)\n"
      "$a = _UI_Button($hWin, _UI_TabsGetPage($hWin, $idTabs, 0), \"a\", 0, 1, 2, 3, 4)\n"
      "$c = _UI_Button($hWin, _UI_TabsGetPage($hWin, $idTabs, 2), \"c\", 0, 1, 2, 3, 4)\n");
  Document doc;
  std::string messages;
  ASSERT_TRUE(importCode(script, doc, ImportMode::Strict, &messages)) << messages;
  EXPECT_EQ(messages, "");
  const DesignNode* tabs = named(doc, "idTabs");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->props.getString("options", ""), "A|B|");
  EXPECT_EQ(tabs->props.getInt("selected", -1), 1);
  EXPECT_EQ(named(doc, "a")->slot, 0);
  EXPECT_EQ(named(doc, "c")->slot, 2);
  const std::vector<DesignFlag> flags = findLibraryLimitFlags(doc);
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0].uid, tabs->uid);
  EXPECT_EQ(flags[0].fault.widgetRule, WidgetRule::TabsPage);
  EXPECT_EQ(flags[0].fault.childName, "c");
  std::string message;
  EXPECT_FALSE(validateDocumentForGenerate(doc, &message));
  // A third title gives page 2 its tab, which alone is enough for the design to generate again.
  named(doc, "idTabs")->props.set("options", PropValue("A|B|C"));
  EXPECT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
  EXPECT_NE(CodeGenerator::generate(doc, "KIV.au3", {}).find("_UI_TabsGetPage($hWin, $idTabs, 2)"), std::string::npos);
}

// Every other value past a library limit comes in the same way: a text longer
// than the library takes (written over continued lines, as a generated script
// writes a long literal) and a grid of more columns than it makes, each kept
// whole and flagged. The script is refused while the value stands; the
// inspector's edit brings it to the limit, and the script then made holds
// the value as fixed.
TEST(ScriptImporter, AValuePastALimitComesInFlaggedAndGeneratesOnceFixed) {
  const std::string longText(40000, 'x');
  std::string pieces;
  // Cuts the text into ten quoted pieces of 4000 characters; each piece after the first is
  // preceded by the joining operator and a line continuation.
  for (std::size_t at = 0; at < longText.size(); at += 4000)
    pieces += (at == 0 ? "\"" : " & _\n\"") + longText.substr(at, 4000) + "\"";
  // Builds distinct titles joined by separators: columns(3) gives "c0|c1|c2".
  const auto columns = [](int count) {
    std::string titles;
    for (int i = 0; i < count; ++i) titles += (i == 0 ? "c" : "|c") + std::to_string(i);
    return titles;
  };
  struct Case {
    const char* what;
    std::string statement;
    const char* name;
    const char* key;
    std::string held;   // what the script holds, beyond the limit
    std::string fixed;  // at the limit
  };
  const Case cases[] = {
      {"a text of 40,000 characters", "$t = _UI_Text($hWin, 0, " + pieces + ", 1, 2, 3, 4)\n", "t", "text", longText,
       std::string(32768, 'x')},
      {"a grid of 300 columns", "$dv = _UI_DataView($hWin, 0, \"" + columns(300) + "\", \"\", True, 1, 2, 3, 4)\n", "dv",
       "columns", columns(300), columns(256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    std::string messages;
    ASSERT_TRUE(importCode(region(c.statement), doc, ImportMode::Strict, &messages)) << messages.substr(0, 300);
    EXPECT_EQ(messages, "");
    DesignNode* node = named(doc, c.name);
    ASSERT_NE(node, nullptr);
    // Compared with == inside EXPECT_TRUE, so a failure does not print tens of thousands of
    // characters.
    EXPECT_TRUE(node->props.getString(c.key, "") == c.held) << "the value comes in whole";
    const std::vector<DesignFlag> flags = findLibraryLimitFlags(doc);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].uid, node->uid);
    EXPECT_EQ(flags[0].fault.key, c.key);
    std::string message;
    EXPECT_FALSE(validateDocumentForGenerate(doc, &message));
    // A refused design yields a comment with the reason instead of a script. Searching backwards
    // from position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(CodeGenerator::generate(doc, "KIV.au3", {}).rfind("; Designer schema 校验失败: ", 0), 0u);

    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    PropertyEdit edit = buildPropertyEdit(doc, WidgetCatalog::instance(), {node->uid}, c.key, PropValue(c.fixed));
    // A null command would mean that there is no edit to push. The push below takes the command
    // over, so it must not be used afterwards.
    ASSERT_NE(edit.command, nullptr);
    ASSERT_TRUE(stack.push(doc, std::move(edit.command), true)) << stack.refusal();
    EXPECT_TRUE(findLibraryLimitFlags(doc).empty());
    EXPECT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
    const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
    // Read into a fresh document, so the value can only come from the script.
    Document again;
    ASSERT_TRUE(importCode(script, again, ImportMode::Strict, &messages)) << messages.substr(0, 300);
    ASSERT_NE(named(again, c.name), nullptr) << script.substr(0, 300);
    EXPECT_TRUE(named(again, c.name)->props.getString(c.key, "") == c.fixed) << "the script holds the fixed value";
  }
}

}  // namespace
}  // namespace kiv::designer::codegen_test
