// A generated script imports back into the document it came from, and the
// document generates the same script again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/document/validation/value_checks.h"
#include "designer/document/validation/widget_rules.h"
#include "tests/unit/codegen/codegen_fixture.h"
#include "tests/unit/commands/history_fuzzer.h"

namespace kiv::designer::codegen_test {
namespace {

// The design's script imports strictly without a message, into the design
// itself (uids, the active surface and the main surface's id aside), which
// generates the same script again.
void expectExactFixedPoint(const Document& design) {
  std::string message;
  ASSERT_TRUE(validateDocumentForGenerate(design, &message)) << message;
  const std::string script = CodeGenerator::generate(design, "KIV.au3", {});
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  EXPECT_EQ(messages, "");
  expectSameText(script, CodeGenerator::generate(imported, "KIV.au3", {}), "regenerated script");
  expectSameText(scriptView(design), scriptView(imported), "imported design");
}

TEST(ScriptImporter, RichDocumentIsAFixedPoint) { expectExactFixedPoint(richDocument()); }


void preOrder(DesignNode& node, std::vector<DesignNode*>& out) {
  out.push_back(&node);
  for (DesignNodePtr& child : node.children) preOrder(*child, out);
}

std::vector<DesignNode*> nodesMainFirst(Document& doc) {
  std::stable_partition(doc.surfaces.begin(), doc.surfaces.end(), [](const DesignSurface& s) { return s.isMain; });
  std::vector<DesignNode*> out;
  for (DesignSurface& surface : doc.surfaces) preOrder(*surface.tree, out);
  return out;
}

// The design as its script carries it. Names come from the script's
// variables (an empty or repeated name gets one; the script then must read
// back the same, which the equal regenerated script shows); a window root's
// name and box are not in the script (its size is the window's "w" and "h");
// values that mean nothing are not written: a one-sided aspect ratio, a
// maximum width without automatic sizing, message texts without a click
// action, and line colours that are no "line=colour" entries.
std::string scriptNormalView(const Document& design, const Document& imported) {
  std::string message;
  Document copy, theirs;
  EXPECT_TRUE(decodeDocumentJson(encodeDocumentJson(design, &message), copy, &message)) << message;
  EXPECT_TRUE(decodeDocumentJson(encodeDocumentJson(imported, &message), theirs, &message)) << message;
  const std::vector<DesignNode*> mine = nodesMainFirst(copy);
  const std::vector<DesignNode*> read = nodesMainFirst(theirs);
  EXPECT_EQ(mine.size(), read.size());
  // Names used more than once in one window (ignoring case) are numbered.
  std::map<std::string, int> uses;
  const DesignNode* window = nullptr;
  for (DesignNode* n : mine) {
    if (n->type == "Window") window = n;
    ++uses[std::to_string(window->uid) + "/" + toLowerAscii(n->name)];
  }
  for (std::size_t i = 0; i < mine.size() && i < read.size(); ++i) {
    DesignNode& n = *mine[i];
    if (n.type == "Window") {
      window = &n;
      n.name.clear();
      n.x = n.y = 0;
      n.w = static_cast<int32_t>(n.props.getInt("w", n.w));
      n.h = static_cast<int32_t>(n.props.getInt("h", n.h));
    } else if (n.name.empty() || uses[std::to_string(window->uid) + "/" + toLowerAscii(n.name)] > 1) {
      n.name = read[i]->name;
    }
    if (n.aspectW <= 0 || n.aspectH <= 0) n.aspectW = n.aspectH = 0;
    if (n.type == "Text" && !n.props.getBool("autoSize", false)) n.props.set("maxWidth", int64_t{0});
    if (n.props.contains("clickAction") && n.props.getInt("clickAction", 0) == 0) {
      n.props.set("opensWindow", "");
      n.props.set("msgTitle", "提示");
      n.props.set("msgBody", "");
      n.props.set("msgButtons", "确定");
      n.props.set("notifyTitle", "通知");
      n.props.set("notifyBody", "");
    }
    if (n.type == "TextArea") {
      std::string colours;
      for (const auto& [line, text] : parseIndexedLines(n.props.getString("lineColors", ""))) {
        uint32_t argb = 0;
        if (!parseUInt32(text, argb) || argb == 0) continue;
        colours += (colours.empty() ? "" : "\n") + std::to_string(line) + "=" + formatHex8(argb);
      }
      n.props.set("lineColors", colours);
    }
    for (auto it = n.events.begin(); it != n.events.end();)
      it = it->second.empty() ? n.events.erase(it) : std::next(it);
  }
  return scriptView(copy);
}

// Imports the design's script strictly and checks the fixed point: no
// message, the same script again, the same design as the script carries it,
// and the imported design imports back to itself.
void expectFixedPoint(const Document& design) {
  const std::string script = CodeGenerator::generate(design, "KIV.au3", {});
  ASSERT_EQ(script.rfind("#include", 0), 0u) << script;
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages << "\n" << script;
  EXPECT_EQ(messages, "");
  const std::string again = CodeGenerator::generate(imported, "KIV.au3", {});
  expectSameText(script, again, "regenerated script");
  expectSameText(scriptNormalView(design, imported), scriptView(imported), "imported design");
  Document twice;
  ASSERT_TRUE(importCode(again, twice, ImportMode::Strict, &messages)) << messages;
  expectSameText(scriptView(imported), scriptView(twice), "design imported twice");
}

TEST(ScriptImporter, RandomDocumentsAreFixedPoints) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::HistoryFuzzer fuzz(seed);
    Document doc = testing::makeSampleDocument();
    CommandStack stack;
    for (int step = 1; step <= 240; ++step) {
      stack.push(doc, fuzz.make(doc).command, false);
      if (step % 6 != 0 || !validateDocumentForGenerate(doc, nullptr)) continue;
      SCOPED_TRACE("step " + std::to_string(step));
      ++checked;
      expectFixedPoint(doc);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_GT(checked, 200);
}


// Random designs built straight from the catalog: every widget type, every
// property and layout field the type supports, at random values that the
// document's rules accept and that are in the form the script carries (so the
// design must come back from its script exactly).
class RandomDesign {
 public:
  explicit RandomDesign(uint32_t seed) : rng_(seed) {}

  Document make() {
    Document doc;
    DocumentBuilder b(doc);
    const int children = pick(4);
    b.surface("main", true, title(), 120 + pick(1000), 80 + pick(800));
    for (int i = 1; i <= children; ++i) b.surface("c" + std::to_string(i), false, title(), 120 + pick(900), 80 + pick(700));
    for (DesignSurface& surface : doc.surfaces) {
      DesignNode& root = *surface.tree;
      root.w = static_cast<int32_t>(root.props.getInt("w", 0));
      root.h = static_cast<int32_t>(root.props.getInt("h", 0));
      for (const char* flag : {"rounded", "mica", "noTitlebar", "centered", "topmost", "noMinMax", "noThemeBtn", "resizable"})
        if (chance(30)) root.props.set(flag, !root.props.getBool(flag, false));
      root.props.set("theme", int64_t{pick(3)});
      if (!surface.isMain) root.props.set("modal", chance(50));
      for (const char* event : {"close", "resize", "beforeclose"})
        if (chance(30)) root.events[event] = handlerFor(event);
      std::vector<DesignNode*> containers{&root};
      const int count = 3 + pick(30);
      for (int i = 0; i < count; ++i) addRandomNode(doc, b, root, containers);
    }
    doc.syncSurfaceMetadata();
    return doc;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }

  std::string text() {
    static const std::vector<std::string> pool = {
        "", "简单", "q\"uo\"\"te", "line1\nline2", "tab\there", "$hWin x", "a|b|c", "😀 emoji", "end ;comment",
        "@CRLF literal", "; KIV-ACTION(x)", ";#endregion", "_ at end _", std::string(5000, 'L') + "\n\"" };
    return pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))];
  }

  // Window titles hold at most 512 characters.
  std::string title() {
    std::string t = text();
    return t.size() > 512 ? "长标题" : t;
  }

  std::string handlerFor(const std::string& event) { return "On" + event + std::to_string(pick(3)); }

  PropValue randomValue(const PropSpec& propDef) {
    switch (propDef.kind) {
      case PropKind::String:
      case PropKind::Multiline: return PropValue(text());
      case PropKind::Int:
      case PropKind::Enum: {
        const int64_t lo = propDef.minValue < -1000 ? -1000 : static_cast<int64_t>(propDef.minValue);
        const int64_t hi = propDef.maxValue > 5000 ? 5000 : static_cast<int64_t>(propDef.maxValue);
        return PropValue(lo + static_cast<int64_t>(pick(static_cast<int>(hi - lo + 1))));
      }
      case PropKind::Float: {
        static const double pool[] = {0.0, 0.25, 0.3, 0.5, 0.75, 1.0, 1.1, 2.5, -7.125, 1e6, 1e-3};
        return PropValue(pool[pick(11)]);
      }
      case PropKind::Bool: return PropValue(chance(50));
      case PropKind::Color: return PropValue(static_cast<uint32_t>(rng_()));
    }
    return propDef.defaultValue;
  }

  void randomProps(DesignNode& node, const WidgetDef& def) {
    static const std::set<std::string> kept = {"lineColors", "comboColumns", "palette", "clickAction", "opensWindow",
                                               "msgTitle",   "msgBody",      "msgButtons", "notifyTitle", "notifyBody"};
    for (const PropSpec& propDef : def.props) {
      if (kept.count(propDef.key) || !chance(60)) continue;
      const PropValue before = node.props.storage().at(propDef.key);
      node.props.set(propDef.key, randomValue(propDef));
      if (!checkPropValue(node, propDef, node.props.storage().at(propDef.key), nullptr) ||
          !checkWidgetSemantics(node, nullptr))
        node.props.set(propDef.key, before);
    }
    // Values in the form the script writes them back.
    if (def.type == "TextArea" && chance(50)) node.props.set("lineColors", "1=0xFF00FF00\n4=0x80112233");
    if (def.type == "DataView" && chance(50)) node.props.set("comboColumns", "0=a|b");
    if (def.type == "ColorPicker" && chance(50)) node.props.set("palette", "0x00000001|0xFFABCDEF");
    if (def.type == "Text" && !node.props.getBool("autoSize", false)) node.props.set("maxWidth", int64_t{0});
    if (def.type == "Image" && node.props.getBool("circle", false)) node.props.set("radius", int64_t{0});
    if (def.type == "Svg") {
      if (!node.props.getString("path", "").empty())
        node.props.set("markup", "");
      else if (node.props.getString("markup", "").empty())
        node.props.set("markup", "<svg/>");
    }
    if (def.type == "SplitPane") {
      const double ratio = node.props.getDouble("ratio", 0.5);
      if (ratio > 0.499 && ratio < 0.501) node.props.set("ratio", 0.5);
    }
  }

  void randomLayout(DesignNode& node, const WidgetDef& def) {
    const auto& caps = def.textProp.caps;
    auto small = [&](int n) { return static_cast<int32_t>(pick(n)); };
    // A call without a position leaves the catalog's value; an avatar's one
    // size is its width and height.
    node.x = def.xArg >= 0 ? small(600) - 100 : 0;
    node.y = def.yArg >= 0 ? small(600) - 100 : 0;
    if (def.wArg >= 0) node.w = small(500);
    if (def.hArg >= 0)
      node.h = small(500);
    else if (def.wArg >= 0)
      node.h = node.w;
    if (caps[kCapGrow]) node.grow = small(3);
    if (caps[kCapPadding]) for (auto& v : node.pad) v = small(12);
    if (caps[kCapMargin]) for (auto& v : node.mar) v = small(12);
    if (caps[kCapGap]) node.gap = small(20);
    if (caps[kCapAlign]) {
      node.align = small(4);
      node.justify = small(4);
    }
    if (caps[kCapAspect] && chance(30)) {
      node.aspectW = 1 + small(16);
      node.aspectH = 1 + small(9);
    }
    if (caps[kCapDragHandle]) node.dragHandle = small(2);
    if (caps[kCapFontSize]) node.fontSize = small(40);
    if (caps[kCapFontFamily]) node.fontFamily = small(8);
    if (caps[kCapForeground] && chance(40)) node.fgColor = static_cast<int32_t>(rng_());
    if (caps[kCapBackground] && chance(40)) node.bgColor = static_cast<int32_t>(rng_());
    if (caps[kCapDisabled]) node.disabled = small(2);
    if (caps[kCapWrap]) node.wrapText = small(2);
    if (caps[kCapElevated]) node.elevated = small(2);
  }

  void randomClickAction(Document& doc, DesignNode& node, const DesignNode& root) {
    std::vector<std::string> targets;
    for (const DesignSurface& s : doc.surfaces)
      if (!s.isMain && s.tree.get() != &root) targets.push_back(s.id);
    const int action = pick(4);
    if (action == 1 && targets.empty()) return;
    node.props.set("clickAction", int64_t{action});
    if (action == 0) return;
    if (action == 1) node.props.set("opensWindow", targets[static_cast<std::size_t>(pick(static_cast<int>(targets.size())))]);
    node.props.set("msgTitle", text());
    node.props.set("msgButtons", text());
    node.props.set("notifyTitle", text());
    if (action == 2) node.props.set("msgBody", text());
    if (action == 3) node.props.set("notifyBody", text());
    // A notification shows a title or a body.
    if (action == 3 && node.props.getString("notifyTitle", "").empty() && node.props.getString("notifyBody", "").empty())
      node.props.set("notifyTitle", "通知");
  }

  void addRandomNode(Document& doc, DocumentBuilder& b, DesignNode& root, std::vector<DesignNode*>& containers) {
    const std::vector<WidgetDef>& defs = WidgetCatalog::instance().definitions();
    const WidgetDef& def = defs[1 + static_cast<std::size_t>(pick(static_cast<int>(defs.size()) - 1))];
    DesignNode* parent = def.type == "Drawer" ? &root : containers[static_cast<std::size_t>(pick(static_cast<int>(containers.size())))];
    const WidgetDef* parentDef = WidgetCatalog::instance().find(parent->type);
    if (parentDef->maxChildren >= 0 && parent->children.size() >= static_cast<std::size_t>(parentDef->maxChildren)) return;
    int32_t slot = -1;
    if (parent->type == "SplitPane") slot = parent->children.empty() ? 0 : 1 - parent->children[0]->slot;
    if (parent->type == "Tabs") slot = pick(std::max(1, static_cast<int>(tabPageCount(parent->props.getString("options", "")))));
    DesignNode* node = b.add(*parent, def.type, "n" + std::to_string(doc.nextUid), slot);
    randomProps(*node, def);
    randomLayout(*node, def);
    if (def.textProp.caps[kCapClickAction]) randomClickAction(doc, *node, root);
    for (const std::string& event : def.events)
      if (chance(30)) node->events[event] = handlerFor(event);
    if (def.isContainer) containers.push_back(node);
  }

  std::mt19937 rng_;
};

TEST(ScriptImporter, RandomCatalogDesignsComeBackExactly) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    expectExactFixedPoint(RandomDesign(seed).make());
    ++checked;
  }
  EXPECT_EQ(checked, 60);
}

// No byte below 0x20 but the line feeds and the indenting tabs: every other
// control character of a text is written as a ChrW call.
std::size_t rawControlAt(const std::string& script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const auto c = static_cast<unsigned char>(script[i]);
    if (c < 0x20 && c != '\n' && c != '\t') return i;
  }
  return std::string::npos;
}

std::vector<std::string> namesOfType(const Document& doc, const std::string& type) {
  std::vector<std::string> names;
  std::function<void(const DesignNode&)> walk = [&](const DesignNode& node) {
    if (node.type == type) names.push_back(node.name);
    for (const DesignNodePtr& child : node.children) walk(*child);
  };
  for (const DesignSurface& surface : doc.surfaces) walk(*surface.tree);
  return names;
}

// Designs at the edges of what a document allows: the longest names, names
// that collide, texts holding control characters and a design of nearly the
// largest size. Each script imports back strictly to the same design and
// script, and holds no raw control character.
TEST(ScriptImporter, EdgeDesignsImportBack) {
  const std::string longName(128, 'N');
  const std::string numbered = longName.substr(0, 127) + "2";
  const std::string controls = "vt\x0B" "ff\x0C" "esc\x1B" "sub\x1A" "soh\x01" "us\x1F" "bel\x07 end";
  using Build = std::function<void(Document&, DocumentBuilder&)>;
  struct Case {
    const char* what;
    Build build;
    const char* type;                 // nodes whose names are checked, or null
    std::vector<std::string> names;  // their names after the import
  };
  const Case cases[] = {
      {"child window Text with a 128-byte name",
       [&](Document& d, DocumentBuilder& b) { b.add(*d.surfaces[1].tree, "Text", longName); }, "Text", {longName}},
      {"two main-window Buttons with one 128-byte name",
       [&](Document& d, DocumentBuilder& b) {
         b.add(*d.surfaces[0].tree, "Button", longName);
         b.add(*d.surfaces[0].tree, "Button", longName);
       },
       "Button", {longName, numbered}},
      {"two child-window Buttons with one 128-byte name",
       [&](Document& d, DocumentBuilder& b) {
         b.add(*d.surfaces[1].tree, "Button", longName);
         b.add(*d.surfaces[1].tree, "Button", longName);
       },
       "Button", {longName, numbered}},
      {"a 128-byte name beside the name its collision number would give",
       [&](Document& d, DocumentBuilder& b) {
         b.add(*d.surfaces[0].tree, "Button", numbered);
         b.add(*d.surfaces[0].tree, "Button", longName);
         b.add(*d.surfaces[0].tree, "Button", longName);
       },
       "Button", {numbered, longName, longName.substr(0, 127) + "3"}},
      {"texts with control characters",
       [&](Document& d, DocumentBuilder& b) {
         d.surfaces[1].tree->props.set("title", controls);
         DesignNode* button = b.add(*d.surfaces[0].tree, "Button", "btn");
         button->props.set("text", controls);
         button->props.set("tooltip", controls);
         button->props.set("clickAction", int64_t{2});
         button->props.set("msgTitle", controls);
         button->props.set("msgBody", controls + "\n" + controls);
         b.add(*d.surfaces[1].tree, "Tree", "tree")->props.set("nodes", controls + "\n  " + controls);
       },
       nullptr, {}},
      {"a design of the largest size",
       [&](Document& d, DocumentBuilder& b) {
         // The design's 16 MiB are shared by 16 texts areas' first texts,
         // which the library takes whole. Line feeds are 2 bytes in the
         // design file and 13 in the script.
         std::vector<DesignNode*> texts;
         for (int i = 0; i < 16; ++i)
           texts.push_back(b.add(*d.surfaces[i % 2].tree, "TextArea", "t" + std::to_string(i)));
         d.activeSurfaceId = "main";
         d.syncSurfaceMetadata();
         std::string message;
         const std::size_t share = (kMaxDocumentBytes - encodeDocumentJson(d, &message).size()) / texts.size();
         const std::size_t lineFeeds = share / 100;
         for (DesignNode* text : texts)
           text->props.set("value", std::string(share - 2 * lineFeeds, 'x') + std::string(lineFeeds, '\n'));
       },
       nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    DocumentBuilder b(doc);
    b.surface("main", true, "Main", 640, 480);
    b.surface("dlg", false, "Dialog", 400, 300);
    c.build(doc, b);
    doc.activeSurfaceId = "main";
    doc.syncSurfaceMetadata();
    std::string message;
    ASSERT_LE(encodeDocumentJson(doc, &message).size(), kMaxDocumentBytes) << message;
    const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
    if (std::string(c.what) == "a design of the largest size") {
      EXPECT_GT(script.size(), kMaxDocumentBytes + kMaxDocumentBytes / 16);
    }
    const std::size_t raw = rawControlAt(script);
    EXPECT_EQ(raw, std::string::npos) << script.substr(raw == std::string::npos ? 0 : raw - std::min<std::size_t>(raw, 60), 80);
    if (script.size() > kMaxDocumentBytes) {
      // Too large to compare as designs in reasonable time: the script
      // imports strictly and gives itself again.
      Document imported;
      ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &message)) << message;
      EXPECT_EQ(message, "");
      EXPECT_TRUE(CodeGenerator::generate(imported, "KIV.au3", {}) == script);
      continue;
    }
    expectFixedPoint(doc);
    if (!c.type) continue;
    Document imported;
    ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &message)) << message;
    EXPECT_EQ(namesOfType(imported, c.type), c.names);
  }
}

// Scripts written before control characters left the literals still import,
// raw control characters and all.
TEST(ScriptImporter, RawControlCharactersStillImport) {
  const std::string script =
      "#include \"KIV.au3\"\n\n;#region KIV-GUI\nGlobal $hWin = _UI_WindowCreate(\"T\", 400, 300)\n"
      "Global $t = _UI_Text($hWin, 0, \"a\x1B" "b\x0B\" & ChrW(12) & \"c\", 1, 2, 3, 4)\n;#endregion\n";
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(script, imported, ImportMode::Strict, &messages)) << messages;
  EXPECT_EQ(imported.activeTree()->children.at(0)->props.getString("text", ""), "a\x1B" "b\x0B\x0C" "c");
}

}  // namespace
}  // namespace kiv::designer::codegen_test
