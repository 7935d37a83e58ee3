// Scripts built to make the importer nest, loop or allocate out of proportion
// to their size: each is read in one pass and refused or imported.

#include <gtest/gtest.h>

#include "designer/codegen/script_importer.h"
#include "designer/document/document_json.h"

namespace kiv::designer {
namespace {

const std::string kHead = ";#region KIV-GUI\nGlobal $hWin = _UI_WindowCreate(\"T\", 400, 300)\n";

int countLines(const std::string& text, const std::string& start) {
  int n = 0;
  for (std::size_t pos = 0; (pos = text.find(start, pos)) != std::string::npos; ++pos)
    if (pos == 0 || text[pos - 1] == '\n') ++n;
  return n;
}

TEST(ScriptImporterLimits, HostileScriptsStayBounded) {
  // Controls nested one in the next, far more than a document may hold.
  std::string chain = kHead + "$a0 = _UI_Panel($hWin, 0, 0, 0, 1, 1)\n";
  for (int i = 1; i < 40000; ++i)
    chain += "$a" + std::to_string(i) + " = _UI_Panel($hWin, $a" + std::to_string(i - 1) + ", 0, 0, 1, 1)\n";
  chain += ";#endregion\n";
  std::string messages;
  Document doc;
  EXPECT_FALSE(importCode(chain, doc, ImportMode::Lenient, &messages));
  EXPECT_EQ(countLines(messages, "控件数量超过设计文档上限: "), 40000 - 32767);
  EXPECT_NE(messages.find("Designer schema limit exceeded."), std::string::npos);

  // Child windows whose bodies hold child-window regions of their own: a body
  // is one window, never a script with child windows.
  std::string nested = kHead + ";#endregion\n";
  for (int i = 0; i < 3000; ++i)
    nested += ";#region KIV-SUBWINDOWS\nFunc Build" + std::to_string(i) + "($owner = 0)\n$hWin_" + std::to_string(i) +
              " = _UI_WindowCreate(\"w\", 300, 200)\n";
  nested += ";#endregion\n";
  messages.clear();
  EXPECT_FALSE(importCode(nested, doc, ImportMode::Strict, &messages));
  EXPECT_EQ(messages.rfind("子窗口函数缺少 EndFunc: Build0", 0), 0u) << messages.substr(0, 200);

  // Tree nodes each one level deeper: their outline would grow with the square
  // of the script.
  std::string deep = kHead + "$t = _UI_Tree($hWin, 0, 0, 0, 1, 1)\nLocal $n0 = _UI_TreeAdd($hWin, $t, -1, \"x\")\n";
  for (int i = 1; i < 60000; ++i)
    deep += "Local $n" + std::to_string(i) + " = _UI_TreeAdd($hWin, $t, $n" + std::to_string(i - 1) + ", \"x\")\n";
  deep += ";#endregion\n";
  messages.clear();
  EXPECT_FALSE(importCode(deep, doc, ImportMode::Strict, &messages));
  EXPECT_EQ(messages, "_UI_TreeAdd 节点文本超出上限: $t");

  // One long statement over a great many continued lines.
  std::string continued = kHead + "$x = _UI_TextArea($hWin, 0, \"\", \"\"";
  for (int i = 0; i < 200000; ++i) continued += " & _\n\"ab\"";
  continued += ", 1, 2, 3, 4)\n;#endregion\n";
  messages.clear();
  ASSERT_TRUE(importCode(continued, doc, ImportMode::Strict, &messages)) << messages.substr(0, 200);
  EXPECT_EQ(doc.activeTree()->children[0]->props.getString("value", "").size(), 400000u);

  // A palette array of more colours than a palette holds is never taken.
  std::string palette = kHead + "$cp = _UI_ColorPicker($hWin, 0, 0, 1, 2, 3, 4)\nLocal $p[65] = [";
  for (int i = 0; i < 65; ++i) palette += (i ? ", " : "") + std::to_string(i);
  palette += "]\n_UI_ColorPickerSetPalette($hWin, $cp, $p)\n;#endregion\n";
  messages.clear();
  EXPECT_FALSE(importCode(palette, doc, ImportMode::Strict, &messages));
  EXPECT_EQ(messages, "无法解析 ColorPicker 自定义色板数组: _UI_ColorPickerSetPalette($hWin, $cp, $p)");

  // A script above the largest one a design can give, and a long line quoted
  // in a message.
  messages.clear();
  EXPECT_FALSE(importCode(std::string(kMaxScriptBytes + 1, ' '), doc, ImportMode::Lenient, &messages));
  EXPECT_EQ(messages, "脚本超过 256 MiB，无法导入");
  messages.clear();
  EXPECT_FALSE(importCode(std::string(kMaxScriptBytes, ' '), doc, ImportMode::Lenient, &messages));
  EXPECT_EQ(messages, "未找到 ;#region KIV-GUI 区，无法解析");
  messages.clear();
  EXPECT_FALSE(importCode(kHead + "_UI_Nope($hWin, \"" + std::string(100000, 'z') + "\")\n;#endregion\n", doc,
                          ImportMode::Strict, &messages));
  EXPECT_LT(messages.size(), 600u);
}

}  // namespace
}  // namespace kiv::designer
