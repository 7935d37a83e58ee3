// A Tree's outline in a generated script: one _UI_TreeAdd line per node while
// those lines stay within a bounded factor of the outline's bytes in the design
// file, one literal handed to the script's outline helper beyond; both forms
// import back into the "nodes" text, and the script generates itself again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_text.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "tests/unit/codegen/codegen_fixture.h"

namespace kiv::designer::codegen_test {
namespace {

const std::string kHelperCall = std::string(kTreeOutlineHelper) + "(";

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size())) ++n;
  return n;
}

// A design with one Tree, in the main window or in a child window.
Document treeDesign(const std::string& name, const std::string& nodes, bool inChild = false) {
  Document doc;
  DocumentBuilder b(doc);
  b.surface("main", true, "Main", 640, 480);
  b.surface("dlg", false, "Dialog", 400, 300);
  b.add(*doc.surfaces[inChild ? 1 : 0].tree, "Tree", name)->props.set("nodes", nodes);
  doc.activeSurfaceId = "main";
  doc.syncSurfaceMetadata();
  return doc;
}

const DesignNode* findTree(const DesignNode& node) {
  if (node.type == "Tree") return &node;
  for (const DesignNodePtr& child : node.children)
    if (const DesignNode* found = findTree(*child)) return found;
  return nullptr;
}

std::string importedNodes(const Document& doc) {
  for (const DesignSurface& surface : doc.surfaces)
    if (const DesignNode* tree = findTree(*surface.tree)) return tree->props.getString("nodes", "<none>");
  return "<no tree>";
}

// The script imports strictly without a message and generates itself again;
// returns the imported outline.
std::string expectRoundTrip(const Document& design, const std::string& script) {
  std::string message;
  EXPECT_TRUE(validateDocumentForGenerate(design, &message)) << message;
  Document imported;
  std::string messages;
  EXPECT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  EXPECT_EQ(messages, "");
  expectSameText(script, CodeGenerator::generate(imported, "KIV.au3", {}), "regenerated script");
  return importedNodes(imported);
}

// The bytes the outline's property entry takes in the design file.
std::size_t outlineFileBytes(const Document& withOutline, const std::string& name, bool inChild = false) {
  std::string message;
  const std::size_t with = encodeDocumentJson(withOutline, &message).size();
  Document without = treeDesign(name, "", inChild);
  for (DesignSurface& surface : without.surfaces)
    for (DesignNodePtr& child : surface.tree->children) child->props.erase("nodes");
  return with - encodeDocumentJson(without, &message).size();
}

// The bytes of the script's lines that add the tree's nodes.
std::size_t treeAddBytes(const std::string& script) {
  std::size_t bytes = 0;
  for (const std::string& line : splitLines(script))
    if (line.rfind("Local ", 0) == 0 && line.find("= _UI_TreeAdd(") != std::string::npos) bytes += line.size() + 1;
  return bytes;
}

TEST(TreeOutlineScript, SmallOutlinesKeepOneLinePerNode) {
  const struct {
    const char* what;
    std::string nodes;
    std::vector<std::string> lines;  // the _UI_TreeAdd lines of the script
    std::string imported;            // the outline read back
  } cases[] = {
      {"one node", "A", {"Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, \"A\")"}, "A"},
      {"nested with CJK",
       "根\n  枝 1\n    叶\n第二根",
       {"Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, \"根\")",
        "Local $tree_n1 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"枝 1\")",
        "Local $tree_n2 = _UI_TreeAdd($hWin, $tree, $tree_n1, \"叶\")",
        "Local $tree_n3 = _UI_TreeAdd($hWin, $tree, -1, \"第二根\")"},
       "根\n  枝 1\n    叶\n第二根"},
      {"TABs, three blanks, a blank before a TAB and blank lines",
       "Root\n\tTab\n\n   Three\n \tMixed\n\t\t Deep",
       {"Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, \"Root\")",
        "Local $tree_n1 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"Tab\")",
        "Local $tree_n2 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"Three\")",
        "Local $tree_n3 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"Mixed\")",
        "Local $tree_n4 = _UI_TreeAdd($hWin, $tree, $tree_n3, \"Deep\")"},
       "Root\n  Tab\n  Three\n  Mixed\n    Deep"},
      {"quotes and control characters",
       "say \"hi\"\n  esc\x1B" "end\n  tab\tin",
       {"Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, \"say \"\"hi\"\"\")",
        "Local $tree_n1 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"esc\" & ChrW(27) & \"end\")",
        "Local $tree_n2 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"tab\" & @TAB & \"in\")"},
       "say \"hi\"\n  esc\x1B" "end\n  tab\tin"},
      {"CR bytes leave the texts as in every literal", "a\r\n  b\rc\r\n\r\r\n",
       {"Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, \"a\")",
        "Local $tree_n1 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"bc\")"},
       "a\n  bc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Document design = treeDesign("tree", c.nodes);
    const std::string script = CodeGenerator::generate(design, "KIV.au3", {});
    std::vector<std::string> adds;
    for (const std::string& line : splitLines(script))
      if (line.find("_UI_TreeAdd(") != std::string::npos) adds.push_back(line);
    EXPECT_EQ(adds, c.lines);
    EXPECT_EQ(script.find(std::string(kTreeOutlineHelper)), std::string::npos);
    EXPECT_EQ(expectRoundTrip(design, script), c.imported);
  }
}

// The explicit lines never take more than the bound, the first outline beyond
// it is handed over whole, and both read back as they were designed.
TEST(TreeOutlineScript, OutlineJustOverTheBoundIsHandedOverWhole) {
  const struct {
    const char* what;
    std::string name;
    const char* line;  // repeated, one node each
    bool inChild;
    bool goesOver;  // within 400 repetitions
  } cases[] = {
      {"one-letter top-level nodes", "tree", "A", false, true},
      {"one-letter nodes under each other", "tree", "A\n  B", false, true},
      {"a 128-byte name in a child window", std::string(128, 'T'),
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n  yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", true, true},
      {"texts of ordinary length stay one line per node", "tree", "节点文本 with \"quotes\"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string nodes;
    std::string lastExplicit;
    for (int n = 1; n <= 400; ++n) {
      nodes += (nodes.empty() ? "" : "\n") + std::string(c.line);
      const Document design = treeDesign(c.name, nodes, c.inChild);
      const std::string script = CodeGenerator::generate(design, "KIV.au3", {});
      if (script.find("\n" + kHelperCall) == std::string::npos) {
        // Explicit lines within the bound, counted against the whole entry.
        EXPECT_LE(treeAddBytes(script), kMaxTreeOutlineExpansion * outlineFileBytes(design, c.name, c.inChild));
        lastExplicit = nodes;
        continue;
      }
      // Just over: one call, the helper defined once, no per-node line.
      SCOPED_TRACE(n);
      EXPECT_FALSE(lastExplicit.empty()) << "even the smallest outline was handed over";
      EXPECT_EQ(count(script, kHelperCall), 2u);  // the call and the definition
      EXPECT_EQ(count(script, "Func " + kHelperCall), 1u);
      EXPECT_EQ(treeAddBytes(script), 0u);
      EXPECT_EQ(expectRoundTrip(design, script), nodes);
      // One line fewer still has its per-node lines, and reads back too.
      const Document before = treeDesign(c.name, lastExplicit, c.inChild);
      const std::string explicitScript = CodeGenerator::generate(before, "KIV.au3", {});
      EXPECT_EQ(explicitScript.find(std::string(kTreeOutlineHelper)), std::string::npos);
      EXPECT_EQ(expectRoundTrip(before, explicitScript), lastExplicit);
      break;
    }
    EXPECT_EQ(lastExplicit != nodes, c.goesOver);
  }
}

// An outline handed over whole comes back as it was written, TABs, blank lines
// and all; one whose lines only hang at their depth once its CR bytes are gone
// comes back as it hangs. Either way the script generates itself again.
TEST(TreeOutlineScript, OutlineHandedOverComesBackAsWritten) {
  std::string letters;
  for (int i = 0; i < 200; ++i) letters += "a\n";
  const struct {
    const char* what;
    std::string nodes;
    std::string imported;
  } cases[] = {
      {"TABs, blank lines and a line feed at the end", letters + "\tb\n\n \t c\n", letters + "\tb\n\n \t c\n"},
      {"CR bytes", letters + "b\r\n  c\r", letters + "b\n  c"},
      {"a CR inside the indentation", letters + "b\n \r\t\tc", letters + "b\nc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Document design = treeDesign("tree", c.nodes);
    const std::string script = CodeGenerator::generate(design, "KIV.au3", {});
    EXPECT_EQ(count(script, "\n" + kHelperCall), 1u);
    EXPECT_EQ(expectRoundTrip(design, script), c.imported);
  }
}

// Two trees handed over whole share one definition of the helper, and its
// definition is well formed: its blocks close, its lines fit a script line.
TEST(TreeOutlineScript, HelperDefinedOnceAndWellFormed) {
  std::string letters;
  for (int i = 0; i < 300; ++i) letters += "x\n";
  Document doc = treeDesign("big", letters);
  DocumentBuilder b(doc);
  std::string many;
  for (int i = 0; i < 300; ++i) many += "a\n\tb\n";
  b.add(*doc.surfaces[1].tree, "Tree", "other")->props.set("nodes", many);
  const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
  EXPECT_EQ(count(script, "Func " + kHelperCall), 1u);
  EXPECT_EQ(count(script, "\n" + kHelperCall + "$hWin, $big, "), 1u);
  EXPECT_EQ(count(script, "\n" + kHelperCall + "$hWin_dlg, $dlg_other, "), 1u);
  for (const std::string& line : splitLines(script)) EXPECT_LE(line.size(), kMaxScriptLineBytes);
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  EXPECT_EQ(CodeGenerator::generate(imported, "KIV.au3", {}), script);

  const std::string helper(treeOutlineHelperText());
  const struct {
    const char* open;
    const char* close;
  } blocks[] = {{"Func ", "EndFunc"}, {"For ", "Next"}, {"While ", "WEnd"}};
  for (const auto& block : blocks) {
    std::size_t opened = 0, closed = 0;
    for (const std::string& line : splitLines(helper)) {
      const std::string code = line.substr(line.find_first_not_of('\t'));
      if (code.rfind(block.open, 0) == 0) ++opened;
      if (code == block.close) ++closed;
    }
    EXPECT_EQ(opened, closed) << block.open;
    EXPECT_GT(opened, 0u) << block.open;
  }
  std::size_t ifs = 0, endIfs = 0;
  for (const std::string& line : splitLines(helper)) {
    const std::string code = line.substr(line.find_first_not_of('\t'));
    if (code.rfind("If ", 0) == 0 && code.size() >= 4 && code.compare(code.size() - 4, 4, "Then") == 0) ++ifs;
    if (code == "EndIf") ++endIfs;
  }
  EXPECT_EQ(ifs, endIfs);
}

// A design at the size limit whose trees hold the largest outlines under
// 128-byte names (five trees, so that none holds more nodes than a tree
// takes): one node per line would take gigabytes; the script stays under the
// importer's limit, imports and generates itself again.
TEST(TreeOutlineScript, LargestOutlinesUnderLongNamesImportBack) {
  Document doc;
  DocumentBuilder b(doc);
  b.surface("main", true, "Main", 640, 480);
  b.surface("dlg", false, "Dialog", 400, 300);
  std::vector<DesignNode*> trees;
  for (int i = 0; i < 5; ++i)
    trees.push_back(b.add(*doc.surfaces[i % 2].tree, "Tree", std::string(127, 'N') + std::to_string(i)));
  doc.activeSurfaceId = "main";
  doc.syncSurfaceMetadata();
  std::string message;
  const std::size_t share = (kMaxDocumentBytes - encodeDocumentJson(doc, &message).size() - 64) / trees.size();
  // "a\n\tb\n" is 5 bytes of text and 8 in the file: nodes at two depths.
  const std::string unit = "a\n\tb\n";
  for (DesignNode* tree : trees) {
    std::string nodes;
    for (std::size_t i = 0; i < (share - 24) / 8; ++i) nodes += unit;
    tree->props.set("nodes", nodes);
  }
  const std::string file = encodeDocumentJson(doc, &message);
  ASSERT_LE(file.size(), kMaxDocumentBytes) << message;
  ASSERT_GT(file.size(), kMaxDocumentBytes - kMaxDocumentBytes / 64);
  ASSERT_TRUE(validateDocumentForGenerate(doc, &message)) << message;

  const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
  EXPECT_LE(script.size(), kMaxScriptBytes);
  EXPECT_GT(script.size(), kMaxDocumentBytes);
  EXPECT_EQ(count(script, "\n" + kHelperCall), trees.size());
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  EXPECT_TRUE(CodeGenerator::generate(imported, "KIV.au3", {}) == script);
  std::vector<std::string> outlines;
  for (const DesignSurface& surface : imported.surfaces)
    for (const DesignNodePtr& child : surface.tree->children) outlines.push_back(child->props.getString("nodes", ""));
  ASSERT_EQ(outlines.size(), trees.size());
  for (const std::string& outline : outlines) EXPECT_TRUE(outline == trees[0]->props.getString("nodes", ""));
}

// Per-node lines and the outline helper read back into the same outline; odd
// indentation in a hand-edited literal lands where the helper puts the lines.
TEST(TreeOutlineScript, BothFormsReadBackAlike) {
  const std::string head =
      "#include \"KIV.au3\"\n\n;#region KIV-GUI\nGlobal $hWin = _UI_WindowCreate(\"T\", 400, 300)\n"
      "Global $tree = _UI_Tree($hWin, 0, 8, 4, 200, 200)\n";
  const std::string tail = ";#endregion\n";
  const std::string helper = std::string(kTreeOutlineHelper);
  const struct {
    const char* what;
    std::string body;
    bool ok;
    std::string nodes;
  } cases[] = {
      {"per-node lines",
       "Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, \"根\")\n"
       "Local $tree_n1 = _UI_TreeAdd($hWin, $tree, $tree_n0, \"枝 \"\"1\"\"\")\n"
       "Local $tree_n2 = _UI_TreeAdd($hWin, $tree, $tree_n1, \"esc\" & ChrW(27))\n",
       true, "根\n  枝 \"1\"\n    esc\x1B"},
      {"the same outline handed over",
       helper + "($hWin, $tree, \"根\" & @CRLF & \"  枝 \"\"1\"\"\" & @CRLF & \"    esc\" & ChrW(27))\n", true,
       "根\n  枝 \"1\"\n    esc\x1B"},
      {"an outline over continued lines, TABs kept",
       helper + "($hWin, $tree, \"a\" & @CRLF & _\n\"\" & @TAB & \"b\" & @CRLF & \"c\")\n", true, "a\n\tb\nc"},
      {"a depth jump lands under the open node",
       helper + "($hWin, $tree, \"a\" & @CRLF & \"      b\" & @CRLF & \"        c\" & @CRLF & \"  d\")\n", true,
       "a\nb\n  c\n  d"},
      {"per-node lines then an outline at the top level",
       "Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, \"a\")\n" + helper +
           "($hWin, $tree, \"  b\" & @CRLF & \"    c\")\n",
       true, "a\nb\n  c"},
      {"wrong argument count", helper + "($hWin, $tree)\n", false, ""},
      {"no Tree behind the name", helper + "($hWin, $nothing, \"a\")\n", false, ""},
      {"an outline longer than a tree's text may be",
       helper + "($hWin, $tree, \"" + std::string(3000, 'x') + "\"" + [] {
         std::string more;
         for (int i = 0; i < 1500; ++i) more += " & _\n\"" + std::string(3000, 'x') + "\"";
         return more;
       }() + ")\n",
       false, ""},
      {"a name that only starts like the helper is no statement of the designer",
       helper + "2($hWin, $tree, \"a\")\n", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document imported;
    std::string messages;
    const bool ok = importCode(head + c.body + tail, imported, ImportMode::Strict, &messages);
    EXPECT_EQ(ok, c.ok) << messages;
    if (ok) {
      EXPECT_EQ(importedNodes(imported), c.nodes);
    }
  }
}

}  // namespace
}  // namespace kiv::designer::codegen_test
