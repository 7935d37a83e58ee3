// The script generator: naming of windows, functions and variables, the
// shape of the handler region, and the faults around comments, string
// literals, long lines and numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "designer/catalog/script_literals.h"
#include "designer/catalog/script_text.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "designer/codegen/script_names.h"
#include "designer/codegen/window_emitter.h"
#include "tests/unit/catalog/au3_tokens.h"
#include "tests/unit/codegen/codegen_fixture.h"

namespace kiv::designer::codegen_test {
namespace {

// Compares whole lines, indentation included, so a statement inside a function needs its tab in
// the expected text, as in "\tBuildsettings($hWin)".
bool hasLine(const std::string& script, const std::string& line) {
  const std::vector<std::string> lines = splitLines(script);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Document with only a main window, whose root is handed to the callback to fill. The root belongs
// to the document, so the callback must not keep the reference beyond its own run.
Document mainOnly(const std::function<void(DocumentBuilder&, DesignNode&)>& fill) {
  Document doc;
  DocumentBuilder b(doc);
  fill(b, *b.surface("main", true, "主", 480, 320).tree);
  return doc;
}

// One row of the naming table. The document is built only when its row runs, and userFuncs holds
// names of functions the user's script already defines, given in lower case because AutoIt
// compares names without case.
struct NamingCase {
  const char* what;
  std::function<Document()> make;
  std::vector<std::string> present;  // whole lines
  std::vector<std::string> absent;   // whole lines
  std::set<std::string> userFuncs = {};
};

TEST(ScriptGenerator, NamingTable) {
  const std::vector<NamingCase> cases = {
      {"main window only: no declarations, an empty handler region",
       [] { return mainOnly([](DocumentBuilder&, DesignNode&) {}); },
       {"#include \"KIV.au3\"", ";#region KIV-HANDLERS", "_UI_Run()"},
       {"Global $hWin_main = 0"}},
      {"ids a-b and ab share the base ab",
       [] {
         // The hyphen is dropped, so both ids reduce to "ab". The first keeps the plain name and
         // the second gets a 2, in its window variable as well as in its Build function.
         Document doc;
         DocumentBuilder b(doc);
         b.surface("main", true, "主", 480, 320);
         b.surface("a-b", false, "一", 200, 100);
         b.surface("ab", false, "二", 200, 100);
         return doc;
       },
       {"Global $hWin_ab = 0", "Global $hWin_ab2 = 0", "Func Buildab($owner = 0)   ; 子窗口: 一",
        "Func Buildab2($owner = 0)   ; 子窗口: 二"},
       {}},
      // (A handler of that name is refused by validation: it would be the
      // window's builder.)
      {"an id without letters or digits is named Window; a user function buildwindow pushes the Build function on",
       [] {
         // The id "-" leaves nothing to build a name from, so Window stands in. Functions and
         // variables are numbered apart: the user function moves the builder to BuildWindow2 while
         // the variable stays $hWin_Window.
         Document doc;
         DocumentBuilder b(doc);
         b.add(*b.surface("main", true, "主", 480, 320).tree, "Button", "b");
         b.surface("-", false, "横", 200, 100);
         return doc;
       },
       {"Global $hWin_Window = 0", "Func BuildWindow2($owner = 0)   ; 子窗口: 横"},
       {},
       {"buildwindow"}},
      {"declarations in id order, Build functions in document order",
       [] {
         Document doc;
         DocumentBuilder b(doc);
         b.surface("main", true, "主", 480, 320);
         b.surface("b", false, "B", 200, 100);
         b.surface("a", false, "A", 200, 100);
         return doc;
       },
       {"Global $hWin_a = 0", "Global $hWin_b = 0"},
       {}},
      {"Name and name, unnamed buttons, a leading digit and hWin",
       [] {
         // Variable names clash without regard to case, so "name" after "Name" becomes $name2 but
         // keeps its own spelling. Unnamed buttons start from idButton, and hWin is already the
         // main window's variable. Coordinates come from add(): child n sits at 8 + 4n, 4 + 30n,
         // so the sixth (n = 5) is at 28, 154.
         return mainOnly([](DocumentBuilder& b, DesignNode& root) {
           b.add(root, "Text", "Name");
           b.add(root, "Text", "name");
           b.add(root, "Button", "");
           b.add(root, "Button", "");
           b.add(root, "Button", "_1st");
           b.add(root, "Button", "hWin");
         });
       },
       {"Global $Name = _UI_Text($hWin, 0, \"文本\", 8, 4, 120, 24)",
        "Global $name2 = _UI_Text($hWin, 0, \"文本\", 12, 34, 120, 24)",
        "Global $idButton = _UI_Button($hWin, 0, \"按钮\", $KIV_VAR_DEFAULT, 16, 64, 120, 36)",
        "Global $idButton2 = _UI_Button($hWin, 0, \"按钮\", $KIV_VAR_DEFAULT, 20, 94, 120, 36)",
        "Global $_1st = _UI_Button($hWin, 0, \"按钮\", $KIV_VAR_DEFAULT, 24, 124, 120, 36)",
        "Global $hWin2 = _UI_Button($hWin, 0, \"按钮\", $KIV_VAR_DEFAULT, 28, 154, 120, 36)"},
       {}},
      {"variables are unique in the whole script, window variables included",
       [] {
         // Controls of a child window carry its id as a prefix, so btnOk in Settings wants
         // $Settings_btnOk, which a main window button already has. The other button wants the
         // child window's own variable and has to give way to it.
         Document doc;
         DocumentBuilder b(doc);
         // The reference stays good when the next surface() call grows the vector of surfaces,
         // because the node is reached through the surface's tree pointer and does not move with
         // it.
         DesignNode& main = *b.surface("main", true, "主", 480, 320).tree;
         b.add(main, "Button", "Settings_btnOk");
         b.add(main, "Button", "hWin_Settings");
         DesignNode& child = *b.surface("Settings", false, "设置", 300, 200).tree;
         b.add(child, "Button", "btnOk");
         return doc;
       },
       {"Global $Settings_btnOk = _UI_Button($hWin, 0, \"按钮\", $KIV_VAR_DEFAULT, 8, 4, 120, 36)",
        "Global $hWin_Settings2 = _UI_Button($hWin, 0, \"按钮\", $KIV_VAR_DEFAULT, 12, 34, 120, 36)",
        "$Settings_btnOk2 = _UI_Button($hWin_Settings, 0, \"按钮\", $KIV_VAR_DEFAULT, 8, 4, 120, 36)",
        "Global $Settings_btnOk2 = 0"},
       {}},
      {"a palette array and tree node variables never take a control's name",
       [] {
         // A control's derived names must be free as well as its own. With $cp_palette taken, the
         // picker moves to cp2 as a whole, giving $cp2 and $cp2_palette; $tree_n1 pushes the tree
         // to tree2 in the same way. $tree_n itself is still free, so the last tree keeps it and
         // numbers its node $tree_n_n0.
         return mainOnly([](DocumentBuilder& b, DesignNode& root) {
           b.add(root, "Text", "cp_palette");
           b.add(root, "ColorPicker", "cp")->props.set("palette", "0xFF000000");
           b.add(root, "Text", "tree_n1");
           b.add(root, "Tree", "tree")->props.set("nodes", "a\nb\nc");
           b.add(root, "Tree", "tree_n")->props.set("nodes", "x");
         });
       },
       {"Global $cp2 = _UI_ColorPicker($hWin, 0, 0xFF0067C0, 12, 34, 120, 36)",
        "Local $cp2_palette[1] = [0xFF000000]", "Global $tree2 = _UI_Tree($hWin, 0, 20, 94, 200, 200)",
        "Local $tree2_n1 = _UI_TreeAdd($hWin, $tree2, -1, \"b\")", "Global $tree_n = _UI_Tree($hWin, 0, 24, 124, 200, 200)",
        "Local $tree_n_n0 = _UI_TreeAdd($hWin, $tree_n, -1, \"x\")"},
       {}},
      {"a handler named like a user function gets no stub; OnOk and onok share one stub",
       [] {
         // Each registration keeps the spelling of its event, but stubs are matched without case:
         // the first spelling, OnOk, gives the only stub for both buttons. MyHandler matches the
         // user's myhandler, and a second definition would clash with it.
         return mainOnly([](DocumentBuilder& b, DesignNode& root) {
           b.add(root, "Button", "b1")->events["click"] = "OnOk";
           b.add(root, "Button", "b2")->events["click"] = "onok";
           b.add(root, "Button", "b3")->events["click"] = "MyHandler";
         });
       },
       {"_UI_OnClick($hWin, $b1, \"OnOk\")", "_UI_OnClick($hWin, $b2, \"onok\")",
        "_UI_OnClick($hWin, $b3, \"MyHandler\")", "Func OnOk($id)"},
       {"Func onok($id)", "Func MyHandler($id)"},
       {"myhandler"}},
      {"an open action whose handler name is taken by an event handler",
       [] {
         // The opening button comes first in the tree, yet its generated handler is the one that
         // gets the number. Names the user chose for events must therefore be known before
         // handlers for click actions are named.
         Document doc;
         DocumentBuilder b(doc);
         DesignNode& main = *b.surface("main", true, "主", 480, 320).tree;
         DesignNode* open = b.add(main, "Button", "btn");
         open->props.set("clickAction", int64_t{1});
         open->props.set("opensWindow", "settings");
         b.add(main, "Button", "other")->events["click"] = "Opensettings";
         b.surface("settings", false, "设置", 300, 200);
         return doc;
       },
       {"_UI_OnClick($hWin, $btn, \"Opensettings2\")", "Func Opensettings2($id)   ; 点击打开子窗口",
        "\tBuildsettings($hWin)"},
       {}},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Document doc = c.make();
    std::string message;
    // Validation has to pass first: generate() answers a refused document with a failure comment
    // instead of a script, and the checks for absent lines would then pass without testing
    // anything.
    ASSERT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
    const std::string script = CodeGenerator::generate(doc, "KIV.au3", c.userFuncs);
    for (const std::string& line : c.present) EXPECT_TRUE(hasLine(script, line)) << "missing: " << line;
    for (const std::string& line : c.absent) EXPECT_FALSE(hasLine(script, line)) << "unexpected: " << line;
  }
}

TEST(ScriptGenerator, IdentifierBasesAndParentExpressions) {
  // Only letters, digits and underscores survive, and a name may not start with a digit, hence the
  // added underscore. When nothing is left, a control falls back to "id" plus its type and a
  // window to "Window".
  EXPECT_EQ(sanitizeIdentifier("1st", "Button"), "_1st");
  EXPECT_EQ(sanitizeIdentifier("确定 按钮 ok_2", "Button"), "ok_2");
  EXPECT_EQ(sanitizeIdentifier("", "Text"), "idText");
  EXPECT_EQ(surfaceFuncName("设置"), "Window");
  // The set holds names in lower case, so "X" collides with "x" and becomes X2.
  std::set<std::string> taken{"x"};
  EXPECT_EQ(uniqueHandlerName("", taken), "GeneratedHandler");
  EXPECT_EQ(uniqueHandlerName("X", taken), "X2");

  // Children of a split pane or tabs without a slot: first child in pane 0,
  // later ones in pane 1; a tab child in the selected page.
  Document doc;
  DocumentBuilder b(doc);
  DesignNode& root = *b.surface("main", true, "主", 480, 320).tree;
  DesignNode* split = b.add(root, "SplitPane", "sp");
  DesignNode* tabs = b.add(root, "Tabs", "tb");
  tabs->props.set("selected", int64_t{2});
  std::vector<DesignNode*> kids;
  // The children are attached by hand instead of through add(), whose assignContainerSlot() call
  // would have a say in their slot. The raw pointer is stored before the node is moved into its
  // parent, which owns it from then on.
  for (DesignNode* parent : {split, split, split, tabs}) {
    DesignNodePtr n = makeDesignNode();
    n->type = "Text";
    n->uid = 900 + kids.size();
    n->parent = parent;
    kids.push_back(n.get());
    parent->children.push_back(std::move(n));
  }
  // The container's variable is looked up by uid, so both containers need an entry here before
  // their children can be given a parent expression.
  const std::map<uint64_t, std::string> vars{{split->uid, "$sp"}, {tabs->uid, "$tb"}};
  EXPECT_EQ(parentExpression(*kids[0], &root, vars), "_UI_SplitGetPane($hWin, $sp, 0)");
  EXPECT_EQ(parentExpression(*kids[1], &root, vars), "_UI_SplitGetPane($hWin, $sp, 1)");
  // The third child shares pane 1 with the second, since a split pane has no pane beyond it.
  EXPECT_EQ(parentExpression(*kids[2], &root, vars), "_UI_SplitGetPane($hWin, $sp, 1)");
  EXPECT_EQ(parentExpression(*kids[3], &root, vars), "_UI_TabsGetPage($hWin, $tb, 2)");
}

// Emits one window straight from its tree, without the validation that
// generate() runs first, as a preview or a test can.
std::string emitDirect(const DesignNode& root, const std::string& windowVar) {
  GenerationState state;
  // The window variable is reserved up front, as a control named hWin would otherwise be given the
  // same variable.
  state.variables.reserve("hWin");
  std::vector<std::string> globals;
  // Without a globals list the controls are declared where they are created, as "Global $t = ...".
  // With one, the window counts as a child: names get the prefix, the statements are bare
  // assignments, and the declarations go to the list, which is dropped here.
  return emitWindowGui(root, {}, windowVar, windowVar == "$hWin" ? "" : "W_", windowVar == "$hWin" ? nullptr : &globals,
                       state);
}

TEST(ScriptGenerator, StyleSettersAndFaults) {
  Document doc;
  DocumentBuilder b(doc);
  DesignNode& root = *b.surface("main", true, "主", 480, 320).tree;
  DesignNode* text = b.add(root, "Text", "t");
  text->fontSize = 16;
  text->fontFamily = 3;
  DesignNode* plain = b.add(root, "Text", "u");
  // This node sets a font family but no size, so its font line is expected to end in 0.
  plain->fontFamily = 2;
  // Half a ratio: with only the width part set, no aspect line may be written.
  plain->aspectW = 16;
  DesignNode* web = b.add(root, "WebView", "w");
  web->props.set("zoom", std::numeric_limits<double>::quiet_NaN());
  DesignNode* web2 = b.add(root, "WebView", "w2");
  web2->props.set("zoom", 0.3);
  DesignNode* image = b.add(root, "Avatar", "av");
  image->props.set("networkFlags", int64_t{2});

  const std::string script = emitDirect(root, "$hWin");
  // The font line carries the node's size, so it does not reset the size line.
  EXPECT_TRUE(hasLine(script, "_UI_SetFont($hWin, $t, \"SimHei\", 16)"));
  EXPECT_TRUE(hasLine(script, "_UI_SetFont($hWin, $u, \"SimSun\", 0)"));
  EXPECT_EQ(script.find("_UI_SetAspectRatio($hWin, $u"), std::string::npos);
  // A zoom that is no number is never written.
  EXPECT_EQ(script.find("nan"), std::string::npos);
  // The comma after $w matters: without it the search would also find the line of $w2, which is
  // expected to be there.
  EXPECT_EQ(script.find("_UI_WebViewSetZoom($hWin, $w,"), std::string::npos);
  // The number is written with 17 significant digits, enough for a double to read back exactly.
  // That is why 0.3 appears as 0.29999999999999999.
  EXPECT_TRUE(hasLine(script, "_UI_WebViewSetZoom($hWin, $w2, 0.29999999999999999)"));
  EXPECT_TRUE(hasLine(script, "_UI_AvatarSetNetworkFlags($hWin, $av, $KIV_NET_ALLOW_INSECURE_REDIRECT)"));
}

// Renaming $hWin to a child window's variable must follow AutoIt's own idea of code, because the
// same characters inside a string literal or a comment are the user's text.
TEST(ScriptGenerator, ChildWindowVariableOnlyInCode) {
  Document doc;
  DocumentBuilder b(doc);
  DesignNode& root = *b.surface("w", false, "子", 300, 200).tree;
  DesignNode* input = b.add(root, "Input", "in");
  // The inner quotes are doubled in the script, so a scan that took the first of a pair for the
  // end of the literal would rename the $hWin between them.
  input->props.set("placeholder", "$hWin 与 \"$hWin\" 和 $hWin_X");
  input->props.set("tooltip", "$hWin");
  const std::string script = emitDirect(root, "$hWin_W");
  EXPECT_TRUE(hasLine(script, "$W_in = _UI_Input($hWin_W, 0, \"$hWin 与 \"\"$hWin\"\" 和 $hWin_X\", \"\", 8, 4, 200, 36)"))
      << script;
  EXPECT_TRUE(hasLine(script, "_UI_TooltipSetText($hWin_W, $W_in, \"$hWin\")"));
  EXPECT_EQ(replaceWindowVariable("f($hWin, \"$hWin\") ; $hWin", "$hWin_A"), "f($hWin_A, \"$hWin\") ; $hWin");
  // A variable name ends at the first character that cannot belong to it. The second $hWin ends at
  // the next dollar sign and is renamed, while $hWinX is another variable and stays.
  EXPECT_EQ(replaceWindowVariable("f($hWin)$hWin$hWinX", "$hWin_A"), "f($hWin_A)$hWin_A$hWinX");
}

TEST(ScriptGenerator, CommentsCarryNoLineBreaks) {
  // A child window's title, an unknown type, an invalid handler name and an
  // unknown event key each end up in a comment; none may end the comment.
  const std::string payload = "x\r\n_UI_Run()\nMsgBox(0, \"\", \"owned\")\x01\x7f";
  Document doc;
  DocumentBuilder b(doc);
  DesignNode& root = *b.surface("w", false, payload, 300, 200).tree;
  DesignNode* unknown = b.add(root, "Button", "b");
  // The type is changed after creation, so the node keeps a Button's properties while the catalog
  // has no definition for its type.
  unknown->type = "Nope\n_UI_Run()";
  DesignNode* button = b.add(root, "Button", "c");
  button->events["click"] = "bad\nname";
  button->events["hover\n_UI_Run()"] = "OnHover";
  const std::string window = emitDirect(root, "$hWin_W");
  for (const std::string& line : splitLines(window)) {
    // Only lines that start as comments are looked at here. The title stands behind code on the
    // Func line and is checked further down on the full script.
    if (line.rfind(";", 0) != 0) continue;
    for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << line;
  }
  // Control characters are removed rather than replaced, so the two halves of the type close up
  // without a space.
  EXPECT_TRUE(hasLine(window, "; [未知控件类型: Nope_UI_Run()]"));
  EXPECT_TRUE(hasLine(window, "; [忽略非法处理函数名: badname]"));
  EXPECT_TRUE(hasLine(window, "; [忽略当前版本未知的事件: hover_UI_Run() -> OnHover]"));

  Document full;
  DocumentBuilder fb(full);
  fb.surface("main", true, "主", 480, 320);
  fb.surface("w", false, payload, 300, 200);
  const std::string script = CodeGenerator::generate(full, "KIV.au3", {});
  EXPECT_TRUE(hasLine(script, "Func Buildw($owner = 0)   ; 子窗口: x_UI_Run()MsgBox(0, \"\", \"owned\")")) << script;
  EXPECT_FALSE(hasLine(script, "_UI_Run()\nMsgBox"));

  // A validation message quotes whatever a design file held.
  Document broken;
  DocumentBuilder bb(broken);
  bb.add(*bb.surface("main", true, "主", 480, 320).tree, "Button", "b")->type = "Evil\nMsgBox(0, \"\", \"x\")";
  const std::string failed = CodeGenerator::generate(broken, "KIV.au3", {});
  // For a refused document the result is one comment line ending in a line break, so it is still
  // harmless AutoIt text even with a quoted type name in it.
  EXPECT_EQ(failed,
            "; Designer schema 校验失败: Widget $b in window main: Unknown widget type: EvilMsgBox(0, \"\", \"x\")\n");
  // Long text is cut at the byte limit and the ellipsis is added after it, so the result may
  // exceed the limit by the ellipsis' three UTF-8 bytes.
  EXPECT_EQ(commentText(std::string(5000, 'a')).size(), kMaxCommentTextBytes + std::string("…").size());
}

TEST(ScriptGenerator, LongLiteralsAreSplitBelowTheLineLimit) {
  Document doc;
  DocumentBuilder b(doc);
  DesignNode& root = *b.surface("main", true, "主", 480, 320).tree;
  std::string big;
  // One round is four bytes of text but five in the script, as the quote is doubled. A split must
  // fall neither inside the three bytes of the character nor between the two quotes.
  for (int i = 0; i < 3000; ++i) big += "界\"";  // 3-byte characters and doubled quotes
  big += std::string(5000, '\n');                // a run of line breaks outside any literal
  big += std::string(9000, 'z');
  b.add(root, "Text", "t")->props.set("text", big);
  const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
  std::size_t longest = 0;
  int continued = 0;
  for (const std::string& line : splitLines(script)) {
    longest = std::max(longest, line.size());
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0) ++continued;
  }
  EXPECT_LT(longest, 4095u);
  // An exact count, because the length check alone would also accept lines broken far too early. A
  // change to the line limit or to the way literals are split moves this number.
  EXPECT_EQ(continued, 22) << "each line holds as much of the literal as fits under the limit";

  // The continued lines join back into the single-line statement, whose
  // literals read back to the text.
  std::string joined;
  // The reader returns logical lines with continuations already joined, unlike splitLines(), which
  // shows the physical lines measured above.
  ScriptLineReader reader(script);
  std::string line;
  while (reader.next(line))
    if (line.rfind("Global $t = ", 0) == 0) joined = line.substr(12);
  // The prefix "Global $t = " is 12 characters long, so what remains is the bare call. Its seven
  // arguments are window, parent, text, x, y, width and height, which puts the text at index 2.
  const std::optional<catalog_test::ParsedCall> call = catalog_test::parseCall(joined);
  ASSERT_TRUE(call.has_value()) << joined.substr(0, 200);
  ASSERT_EQ(call->args.size(), 7u);
  EXPECT_EQ(catalog_test::decodeStringExpr(call->args[2]), big);
}

}  // namespace
}  // namespace kiv::designer::codegen_test

namespace kiv::designer::codegen_test {
namespace {

// Texts that try to end a literal, a comment or a line early, or to make a
// line too long for AutoIt.
std::vector<std::string> injectionPayloads() {
  // Mixes multi-byte characters, quotes, line breaks, a tab and the window variable, so that
  // wherever a long literal is split, one of them is near the cut.
  std::string longText;
  while (longText.size() < 10000) longText += "长文本 \"q\"\r\n $hWin \t";
  return {
      "\"); MsgBox(0, \"\", \"owned\") ;(\"",
      "a\rb\nMsgBox(0, \"\", \"owned\")\tc $hWin d",
      std::string("a\0b", 3),
      longText,
      std::string(10000, '\n'),
  };
}

// A physical line of a generated script is a comment without control
// characters, or belongs to a statement whose literals all close on their
// line; no line reaches AutoIt's limit.
void expectWellFormedLines(const std::string& script) {
  // The ASSERT macros return from this helper only, so a caller goes on after a failure. They also
  // require the function to return void.
  for (const std::string& line : splitLines(script)) {
    ASSERT_LT(line.size(), 4095u);
    ASSERT_EQ(line.find('\r'), std::string::npos);
    // Comments inside a function are indented, so leading tabs are skipped to find the semicolon,
    // and a tab is the one control character the check lets through.
    std::size_t start = line.find_first_not_of('\t');
    if (start != std::string::npos && line[start] == ';') {
      for (char c : line) ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t') << line;
      for (char c : line) ASSERT_NE(c, '\x7f') << line;
    }
  }
  // The second pass works on joined lines, since a statement with a long literal covers several
  // physical lines and can only be parsed as a whole.
  ScriptLineReader reader(script);
  std::string line;
  while (reader.next(line)) {
    if (line.empty() || line[0] == ';' || line == "EndFunc" || line == "EndIf" || line == "_UI_Run()") continue;
    if (line.rfind("#include ", 0) == 0 || line.rfind("Func ", 0) == 0 || line.rfind("If ", 0) == 0 ||
        line.rfind("Return ", 0) == 0)
      continue;
    std::string statement = line;
    for (const char* prefix : {"Global ", "Local "})
      if (statement.rfind(prefix, 0) == 0) statement = statement.substr(std::string(prefix).size());
    if (statement[0] == '$') {
      // The first " = " is the assignment itself; a later one may be part of a literal.
      const std::size_t eq = statement.find(" = ");
      ASSERT_NE(eq, std::string::npos) << line;
      statement = statement.substr(eq + 3);
      // A declaration set to 0 and a palette array are assignments without a call, so there is
      // nothing to parse.
      if (statement == "0" || statement[0] == '[') continue;
    }
    const auto call = catalog_test::parseCall(statement);
    ASSERT_TRUE(call.has_value()) << line.substr(0, 300);
    for (const std::string& arg : call->args) {
      // An argument with a parenthesis is passed over, as a nested call such as
      // _UI_SplitGetPane($hWin, $sp, 0) is not a string expression.
      if (arg.find('"') != std::string::npos && arg.find('(') == std::string::npos) {
        ASSERT_TRUE(catalog_test::decodeStringExpr(arg).has_value()) << arg.substr(0, 300);
      }
    }
  }
}

// The importer reads every statement of the script without a message.
void expectImports(const std::string& script) {
  Document imported;
  std::string messages;
  EXPECT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  // Success alone is not enough: the importer must also have had nothing to say about the script.
  EXPECT_EQ(messages, "");
}

// The same for one window's text, whose design the document's rules refuse.
void expectRecognised(const std::string& windowText) {
  expectWellFormedLines(windowText);
  Document imported;
  std::string messages;
  // A single window's text has no region markers of its own, so they are put around it. Lenient
  // mode is used because the design may break document rules; the empty message then shows that
  // the statements were still recognised.
  EXPECT_TRUE(importCodeImpl(";#region KIV-GUI\n" + windowText + ";#endregion\n", imported, ImportMode::Lenient,
                             &messages));
  EXPECT_EQ(messages, "");
}

TEST(ScriptGenerator, InjectionIntoEveryTextField) {
  const std::vector<std::string> payloads = injectionPayloads();
  int generated = 0;
  for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
    for (const PropSpec& propDef : def.props) {
      if (propDef.kind != PropKind::String && propDef.kind != PropKind::Multiline) continue;
      for (const std::string& payload : payloads) {
        SCOPED_TRACE(def.type + "." + propDef.key + " with payload of " + std::to_string(payload.size()) + " bytes");
        Document doc;
        DocumentBuilder b(doc);
        // A Window has no place as a child control, so its payload goes into the titles of both
        // surfaces and, below, into the property of the child's root.
        b.surface("main", true, def.type == "Window" ? payload : "主", 480, 320);
        DesignNode& child = *b.surface("w", false, def.type == "Window" ? payload : "子", 300, 200).tree;
        // In a child window, where "$hWin" is rewritten and variables are
        // declared at the top; the main window's text is the same without that.
        for (DesignNode* root : {&child}) {
          DesignNode* node = def.type == "Window" ? root : b.add(*root, def.type, "n");
          node->props.set(propDef.key, payload);
          if (def.textProp.caps[kCapClickAction]) {
            // Click fields are filled in together with a matching action: 3 for notifyTitle and
            // notifyBody, 1 for opensWindow, and 2 for the remaining keys.
            node->props.set("clickAction", int64_t{propDef.key == "notifyTitle" || propDef.key == "notifyBody" ? 3 : 2});
            if (propDef.key == "opensWindow") node->props.set("clickAction", int64_t{1});
          }
        }
        ++generated;
        const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
        expectWellFormedLines(script);
        // A text the document's rules refuse still goes through the emitters.
        if (script.rfind("; Designer schema", 0) == 0)
          expectRecognised(emitDirect(child, "$hWin_W"));
        else
          expectImports(script);
      }
    }
  }
  // 231 text properties times 5 payloads. A new text property in the catalog adds 5 and a new
  // payload adds 231; the fixed number shows when a property drops out of the loop unnoticed.
  EXPECT_EQ(generated, 1155) << "every text property of every widget type, with every payload";

  // Handler names and event keys only reach comments and quoted names.
  for (const std::string& payload : payloads) {
    Document doc;
    DocumentBuilder b(doc);
    DesignNode& root = *b.surface("main", true, "主", 480, 320).tree;
    root.events["close"] = payload;
    DesignNode* button = b.add(root, "Button", "b");
    button->events["click"] = payload;
    button->events[payload] = "OnX";
    button->props.set("clickAction", int64_t{2});
    DesignNode* unknown = b.add(root, "Button", "u");
    unknown->type = payload;
    expectRecognised(emitDirect(root, "$hWin"));
    // The same tree is emitted once more as a child window, which sends the payloads through the
    // renaming of $hWin as well.
    expectRecognised(emitDirect(root, "$hWin_W"));
    // The unknown type makes validation refuse this document, so what is checked here is the
    // failure comment and whatever part of the payload it quotes.
    expectWellFormedLines(CodeGenerator::generate(doc, "KIV.au3", {}));
  }
}

}  // namespace
}  // namespace kiv::designer::codegen_test
