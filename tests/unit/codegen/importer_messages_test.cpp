// Every problem the importer reports: in strict mode the import fails with
// exactly the expected lines; in lenient mode it goes on past the line.

#include <gtest/gtest.h>

#include "designer/codegen/script_importer.h"
#include "tests/unit/codegen/codegen_fixture.h"

namespace kiv::designer::codegen_test {
namespace {

// Wraps one faulty line or child-window region at a time in a small script, imports it and
// compares the reported text exactly. scriptFor places the case in the script, joined builds the
// expected text, and each case is then imported twice: strict, which must fail and leave the
// document empty, and lenient, where hasNodeNamed looks for a control created behind the fault to
// show that reading went on. The second test covers scripts without a usable region or window,
// which fail in both modes, and how messages are added to the caller's string.
struct MessageCase {
  const char* bad;                     // the line under test (also the text quoted)
  std::vector<std::string> expected;   // the message lines, in order
  // Copied into the script as it stands, so each line in it has to bring its own newline.
  const char* prelude = "";            // lines before it
  // When set, the bad line is not written at its usual place, and this text follows the closed
  // main region. It has to carry its own region markers.
  const char* subWindows = nullptr;    // a KIV-SUBWINDOWS region, replacing the bad line's place
  bool beforeWindow = false;           // the line comes before the window creation
  bool windowLine = false;             // the line is the window creation itself
  // False only for the child-window region that is never closed, which lenient mode cannot get
  // past either. The rows fill these fields by position, so a new field belongs at the end.
  bool lenientSucceeds = true;
  // Lenient messages when they differ: a child window that imports keeps
  // none of its own messages.
  const char* lenientMessages = nullptr;
};

// The order of the pieces matters: the window, then $btn, then the prelude, then the line under
// test, then the control named after. A row sets at most one of beforeWindow, windowLine and
// subWindows, so the bad line lands in one place at most.
std::string scriptFor(const MessageCase& c) {
  std::string s = "#include \"KIV.au3\"\n;#region KIV-GUI  （此区由设计器整体重写）\n";
  if (c.beforeWindow) s += std::string(c.bad) + "\n";
  // A faulty window line takes the place of the good one, so the script still holds a single
  // creation call. In lenient mode such a line still has to give a window, since the controls
  // below are expected in its tree.
  s += c.windowLine ? std::string(c.bad) + "\n" : "Global $hWin = _UI_WindowCreate(\"T\", 400, 300)\n";
  // Many rows use $btn as their target, so it has to exist before both the prelude and the bad
  // line. With a known control there, the row's message comes from its own fault and not from a
  // missing variable.
  s += "Global $btn = _UI_Button($hWin, 0, \"b\", $KIV_VAR_DEFAULT, 1, 2, 3, 4)\n";
  s += c.prelude;
  if (!c.beforeWindow && !c.windowLine && !c.subWindows) s += std::string(c.bad) + "\n";
  // Created behind the bad line and inside the same region, so finding this control in the result
  // proves that the importer did not stop at the fault.
  s += "Global $after = _UI_Text($hWin, 0, \"after\", 1, 2, 3, 4)\n;#endregion\n\n";
  if (c.subWindows) s += c.subWindows;
  s += "_UI_Run()\n";
  return s;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  // The newline goes between lines and not after the last, because the result is compared with the
  // whole message text: two lines a and b give "a\nb".
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

bool hasNodeNamed(const DesignNode* node, const std::string& name) {
  // A document may have no active tree; that counts as not found, so the check fails cleanly
  // instead of reading through null.
  if (!node) return false;
  if (node->name == name) return true;
  // Depth first through all descendants, stopping at the first match, so the control is found
  // however deep it was attached.
  for (const DesignNodePtr& child : node->children)
    if (hasNodeNamed(child.get(), name)) return true;
  return false;
}

TEST(ScriptImporter, EveryMessageFailsStrictAndPassesLenient) {
  // Rows keep only the pointer from tree.c_str(), so this string has to outlive the table and stay
  // unchanged.
  const std::string tree = "Global $tree = _UI_Tree($hWin, 0, 1, 2, 3, 4)\n";
  const std::vector<MessageCase> cases = {
      {"_UI_Frobnicate($hWin, $btn, 1)", {"未识别的 KIV 语句: _UI_Frobnicate($hWin, $btn, 1)"}},
      {"_UI_Frobnicate($hWin)", {"未识别的 KIV 语句: _UI_Frobnicate($hWin)"}},
      {"Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4) junk",
       {"未识别的 KIV 语句: Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4) junk"}},
      {"_ui_button($hWin, 0, \"b\", 0, 1, 2, 3, 4)", {"未识别的 KIV 语句: _ui_button($hWin, 0, \"b\", 0, 1, 2, 3, 4)"}},
      {"_UI_WindowCreate(\"T\", 400, 300)", {"窗口创建器参数数量或结果变量无效: _UI_WindowCreate(\"T\", 400, 300)"},
       "", nullptr, false, true},
      {"Global $w2 = _UI_WindowCreate(\"U\", 400, 300)", {"同一 KIV-GUI 区包含多个窗口创建器。"}},
      {"Global $hWin = _UI_WindowCreate(\"T\", 400, abc)", {"无法解析窗口尺寸: Global $hWin = _UI_WindowCreate(\"T\", 400, abc)"},
       "", nullptr, false, true},
      {"Global $hWin = _UI_WindowCreateEx(\"T\", x, 100, 400, 300, 0)",
       {"无法解析窗口坐标: Global $hWin = _UI_WindowCreateEx(\"T\", x, 100, 400, 300, 0)"}, "", nullptr, false, true},
      {"Global $hWin = _UI_WindowCreateEx(\"T\", 1, 1, 400, 300, BitOR($KIV_WIN_MICA, $KIV_WIN_NONE))",
       {"无法解析窗口标志: BitOR($KIV_WIN_MICA, $KIV_WIN_NONE)"}, "", nullptr, false, true},
      {"Global $early = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4)", {"控件出现在窗口创建之前：_UI_Button"}, "", nullptr,
       true},
      {"Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4, 5)",
       {"控件创建器参数数量与当前目录不一致: Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 4, 5)"}},
      {"Global $x = _UI_Button($hWin, $nope, \"b\", 0, 1, 2, 3, 4)",
       {"无法解析控件父容器: Global $x = _UI_Button($hWin, $nope, \"b\", 0, 1, 2, 3, 4)"}},
      {"Global $x = _UI_Button($hWin, _UI_SplitGetPane($hWin, $split, 2), \"b\", 0, 1, 2, 3, 4)",
       {"无法解析控件父容器: Global $x = _UI_Button($hWin, _UI_SplitGetPane($hWin, $split, 2), \"b\", 0, 1, 2, 3, 4)",
        "复合容器子节点缺少显式槽位: Global $x = _UI_Button($hWin, _UI_SplitGetPane($hWin, $split, 2), \"b\", 0, 1, 2, 3, 4)"},
       "Global $split = _UI_SplitPane($hWin, 0, False, 0, 0, 100, 100)\n"},
      {"Global $x = _UI_Button($hWin, $split, \"b\", 0, 1, 2, 3, 4)",
       {"复合容器子节点缺少显式槽位: Global $x = _UI_Button($hWin, $split, \"b\", 0, 1, 2, 3, 4)"},
       "Global $split = _UI_SplitPane($hWin, 0, False, 0, 0, 100, 100)\n"},
      {"Global $x = _UI_Button($hWin, 0, \"b\", 0, a, 2, 3, 4)",
       {"无法解析控件 X坐标/尺寸: Global $x = _UI_Button($hWin, 0, \"b\", 0, a, 2, 3, 4)"}},
      {"Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, b, 3, 4)",
       {"无法解析控件 Y坐标/尺寸: Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, b, 3, 4)"}},
      {"Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3.5, 4)",
       {"无法解析控件宽度坐标/尺寸: Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3.5, 4)"}},
      {"Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 99999999999)",
       {"无法解析控件高度坐标/尺寸: Global $x = _UI_Button($hWin, 0, \"b\", 0, 1, 2, 3, 99999999999)"}},
      {"Global $x = _UI_Radio($hWin, 0, \"a|b\", 0, 1, 2, 3, 4)",
       {"控件创建器参数数量与当前目录不一致: Global $x = _UI_Radio($hWin, 0, \"a|b\", 0, 1, 2, 3, 4)",
        "缺少 Radio.horizontal 参数"}},
      {"Global $x = _UI_Button($hWin, 0, \"b\", $KIV_VAR_BAD, 1, 2, 3, 4)", {"无法解析 Button.variant 参数: $KIV_VAR_BAD"}},
      {"_UI_BeginUpdate($hWin, 1)", {"结构性 KIV 调用参数数量无效: _UI_BeginUpdate($hWin, 1)"}},
      {"_UI_SvgSetFile($hWin, $btn)", {"SVG setter 参数数量无效: _UI_SvgSetFile($hWin, $btn)"}},
      {"_UI_OnClick($hWin, $btn)", {"事件绑定参数数量无效: _UI_OnClick($hWin, $btn)"}},
      {"_UI_OnClose($btn, \"OnClose\")", {"窗口事件绑定参数或 HWND 无效: _UI_OnClose($btn, \"OnClose\")"}},
      {"_UI_TextAreaSetLineColor($hWin, $btn, 1, 0)", {"无法解析 TextArea 行颜色参数: _UI_TextAreaSetLineColor($hWin, $btn, 1, 0)"}},
      {"_UI_DataViewSetColumnCombo($hWin, $btn, -1, \"a\")",
       {"无法解析 DataView Combo 列参数: _UI_DataViewSetColumnCombo($hWin, $btn, -1, \"a\")"}},
      {"_UI_EditSetPadding($hWin, $btn, 1, 2, 3)", {"无法解析编辑内容内边距: _UI_EditSetPadding($hWin, $btn, 1, 2, 3)"}},
      {"_UI_SetMinMaxSize($hWin, $btn, 1, 2, 3, x)", {"无法解析控件最小/最大尺寸: _UI_SetMinMaxSize($hWin, $btn, 1, 2, 3, x)"}},
      {"_UI_SetAutoSize($hWin, $btn, w)", {"无法解析 Text 自适应宽度: _UI_SetAutoSize($hWin, $btn, w)"}},
      {"_UI_ColorPickerSetPalette($hWin, $btn, $nopal)",
       {"无法解析 ColorPicker 自定义色板数组: _UI_ColorPickerSetPalette($hWin, $btn, $nopal)"}},
      {"_UI_ColorPickerSetPalette($hWin, $btn, $pal)",
       {"无法解析 ColorPicker 自定义色板数组: _UI_ColorPickerSetPalette($hWin, $btn, $pal)"},
       "Local $pal = [0xFF000000]\n"},
      {"_UI_ImageSetNetworkFlags($hWin, $btn, 4)", {"无法解析图片网络安全策略: _UI_ImageSetNetworkFlags($hWin, $btn, 4)"}},
      {"_UI_SplitSetRatio($hWin, $btn, half)", {"无法解析 SplitPane.ratio 参数: _UI_SplitSetRatio($hWin, $btn, half)"}},
      {"_UI_MediaViewSetFit($hWin, $btn)", {"MediaView.fit 参数数量无效: _UI_MediaViewSetFit($hWin, $btn)"}},
      {"_UI_ImageSetFit($hWin, $btn, 3)", {"无法解析 MediaView.fit 参数: 3"}},
      {"_UI_ProgressSetRange($hWin, $btn, 1)", {"无法解析双值 setter 参数: _UI_ProgressSetRange($hWin, $btn, 1)"}},
      {"_UI_TooltipSetText($hWin, $btn)", {"字符串 setter 参数数量无效: _UI_TooltipSetText($hWin, $btn)"}},
      {"_UI_ProgressSetValue($hWin, $btn, 0x10)", {"无法解析整数 setter 参数: _UI_ProgressSetValue($hWin, $btn, 0x10)"}},
      {"_UI_WebViewSetZoom($hWin, $btn, nan)", {"无法解析浮点 setter 参数: _UI_WebViewSetZoom($hWin, $btn, nan)"}},
      {"_UI_ButtonSetLoading($hWin, $btn)", {"无法解析布尔 setter 参数: _UI_ButtonSetLoading($hWin, $btn)"}},
      {"_UI_DataViewEnableSort($hWin, $btn, True)", {"无法解析布尔 setter 参数: _UI_DataViewEnableSort($hWin, $btn, True)"}},
      {"_UI_SetGap($hWin, $btn, big)", {"布局或样式 setter 参数无效: _UI_SetGap($hWin, $btn, big)"}},
      {"_UI_SetFocus($hWin, $btn)", {"未识别的 KIV 语句: _UI_SetFocus($hWin, $btn)"}},
      {"_UI_TreeAdd($hWin, $tree, -1, \"a\")", {"_UI_TreeAdd 参数数量或结果变量无效: _UI_TreeAdd($hWin, $tree, -1, \"a\")"},
       tree.c_str()},
      {"Local $n = _UI_TreeAdd($hWin, $, -1, \"a\")",
       {"_UI_TreeAdd 的 Tree 或父节点参数无效: Local $n = _UI_TreeAdd($hWin, $, -1, \"a\")"}},
      {"Local $n = _UI_TreeAdd($hWin, $btn, -1, \"a\")", {"_UI_TreeAdd 引用了未知或非 Tree 控件: $btn"}},
      {"Local $n = _UI_TreeAdd($hWin, $tree, $n9, \"a\")", {"_UI_TreeAdd 引用了尚未创建的父节点: $n9"}, tree.c_str()},
      {"; KIV-ACTION($btn, 2)", {"KIV-ACTION 元数据参数数量无效: ; KIV-ACTION($btn, 2)"}},
      {"; KIV-ACTION($btn, 4, \"\", \"\", \"\", \"\", \"\", \"\", \"\")",
       {"KIV-ACTION 元数据目标或动作无效: ; KIV-ACTION($btn, 4, \"\", \"\", \"\", \"\", \"\", \"\", \"\")"}},
      {"; KIV-ACTION($nobody, 2, \"\", \"\", \"\", \"\", \"\", \"\", \"\")",
       {"KIV-ACTION 元数据目标或动作无效: ; KIV-ACTION($nobody, 2, \"\", \"\", \"\", \"\", \"\", \"\", \"\")"}},
      {"", {"子窗口函数声明无效: Func BuildX"}, "", ";#region KIV-SUBWINDOWS\nFunc BuildX\n;#endregion\n"},
      {"",
       {"子窗口函数缺少 EndFunc: BuildA"},
       "",
       ";#region KIV-SUBWINDOWS\n; KIV-SURFACE-ID: \"a\"\nFunc BuildA($owner = 0)   ; 子窗口: A\n"
       "$hWin_A = _UI_WindowCreate(\"A\", 300, 200)\n;#endregion\n"},
      {"",
       {"子窗口 BuildB 解析失败：未解析出窗口节点"},
       "",
       ";#region KIV-SUBWINDOWS\nFunc BuildB($owner = 0)   ; 子窗口: B\n\tReturn 0\nEndFunc\n;#endregion\n"},
      {"",
       {"子窗口 BuildC 解析失败：未识别的 KIV 语句: _UI_Nope($hWin_C)"},
       "",
       ";#region KIV-SUBWINDOWS\nFunc BuildC($owner = 0)\n$hWin_C = _UI_WindowCreate(\"C\", 300, 200)\n_UI_Nope($hWin_C)\n"
       "EndFunc\n;#endregion\n", false, false, true, ""},
      {"", {"KIV-SUBWINDOWS 区缺少 ;#endregion"}, "", ";#region KIV-SUBWINDOWS\n", false, false, false},
  };
  for (const MessageCase& c : cases) {
    const std::string script = scriptFor(c);
    // The rows share one loop body, so a failed check prints the whole generated script to tell
    // which row it was.
    SCOPED_TRACE(script);
    // A new document for each row: the check that it has no surfaces would mean little if an
    // earlier import could have filled it.
    Document target;
    std::string messages = "";
    EXPECT_FALSE(importCode(script, target, ImportMode::Strict, &messages));
    // The comparison covers wording, order and number of messages. The Radio row, for instance,
    // lacks one argument and must give two lines, first the wrong argument count and then the
    // missing horizontal value.
    EXPECT_EQ(messages, joined(c.expected));
    // A strict failure hands over nothing, even where the window and the controls before the bad
    // line were read without trouble.
    EXPECT_TRUE(target.surfaces.empty());

    Document lenient;
    std::string lenientMessages;
    // The lenient results pinned here are those of importCodeImpl, while the strict ones above
    // come from importCode. FatalRegionProblems is where importCode itself runs in lenient mode.
    EXPECT_EQ(importCodeImpl(script, lenient, ImportMode::Lenient, &lenientMessages), c.lenientSucceeds);
    // Null and "" differ here: null means the same messages as in strict mode, "" means none at
    // all. The BuildC row needs "", since its unknown statement is reported in strict mode only.
    EXPECT_EQ(lenientMessages, c.lenientMessages ? std::string(c.lenientMessages) : joined(c.expected));
    if (c.lenientSucceeds) {
      EXPECT_TRUE(hasNodeNamed(lenient.activeTree(), "after"));
    }
  }
}

// A region marker counts only at the start of its line, so the second script has none although the
// text is there. The last script is properly closed, and its comment, If, assignment and include
// lines raise no message of their own; only the absent window is reported.
TEST(ScriptImporter, FatalRegionProblems) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"", "未找到 ;#region KIV-GUI 区，无法解析"},
      {"Global $x = 1  ;#region KIV-GUI\n;#endregion\n", "未找到 ;#region KIV-GUI 区，无法解析"},
      {";#region KIV-GUI\nGlobal $hWin = _UI_WindowCreate(\"T\", 400, 300)\n", "KIV-GUI 区缺少 ;#endregion"},
      {";#region KIV-GUI\n; only a comment\nIf $x Then\n$y = 2\n#include \"a.au3\"\n;#endregion\n", "未解析出窗口节点"},
  };
  for (const auto& c : cases) {
    // Both modes must give the same single message, since without a complete region holding a
    // window lenient mode has nothing to carry on with.
    for (ImportMode mode : {ImportMode::Strict, ImportMode::Lenient}) {
      Document target;
      std::string messages;
      EXPECT_FALSE(importCode(c.script, target, mode, &messages)) << c.script;
      EXPECT_EQ(messages, c.message) << c.script;
    }
  }
  // In strict mode a reported problem without a window gives only that report.
  std::string messages;
  Document target;
  // Compare the last table row, where no line is reported and the absent window is therefore the
  // message.
  EXPECT_FALSE(importCode(";#region KIV-GUI\n_UI_Nope(1, 2)\n;#endregion\n", target, ImportMode::Strict, &messages));
  EXPECT_EQ(messages, "未识别的 KIV 语句: _UI_Nope(1, 2)");
  // The messages are appended to what the caller's text already holds.
  messages = "before";
  EXPECT_FALSE(importCode("", target, ImportMode::Strict, &messages));
  // The newline is put in because the string already held text; with an empty string the message
  // starts at once, as the checks above show.
  EXPECT_EQ(messages, "before\n未找到 ;#region KIV-GUI 区，无法解析");
  // The message pointer may be null: the import still fails, and the report is dropped.
  EXPECT_FALSE(importCode("", target, ImportMode::Strict, nullptr));
}

}  // namespace
}  // namespace kiv::designer::codegen_test
