/*
 * Checks the AutoIt text that the widget catalog writes for design nodes: a creation call and the
 * setup lines that follow it. The tests over the whole catalog build a default node and an altered
 * one for each definition, then compare the text with a golden file, read creation calls back
 * argument by argument, and look up the function names in the export list. The tables after them
 * set chosen properties on single widgets and compare exact text. The last test resolves parent
 * expressions in a small tree of nodes. Nodes are built afresh for each check, so the catalog
 * instance is the state the tests share.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "designer/catalog/code_ctx.h"
#include "designer/catalog/script_literals.h"
#include "designer/catalog/widget_catalog.h"
#include "tests/unit/catalog/au3_tokens.h"
#include "tests/unit/catalog/golden.h"

namespace kiv::designer {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

const WidgetCatalog& cat() { return WidgetCatalog::instance(); }

// The expected calls in the tables below spell this text out, so it cannot change alone.
constexpr const char* kParent = "$pParent";

// Answers with the same parent text for whatever node it is asked about, so a node can be emitted
// without being attached to a tree.
CodeCtx fixedParent() { return CodeCtx{[](const DesignNode&) { return std::string(kParent); }}; }

// Properties kept at their default in the distinctive node, because the
// creation call deliberately does not carry the value otherwise (a custom
// progress range moves the value into the setup lines).
bool keepDefault(const std::string& type, const std::string& key) {
  // With max 50 and value 10, for example, the value travels in _UI_ProgressSetValue after
  // _UI_ProgressSetRange, and the value argument of the creation call would no longer read back as
  // the stored one.
  return type == "Progress" && (key == "min" || key == "max");
}

// A node of the type with every property moved off its default in a way that
// shows in the emitted text: texts gain quotes (and line breaks, tabs for
// multi-line ones), numbers move, flags flip, enums take another option.
DesignNodePtr distinctNode(const WidgetDef& def, Document& doc) {
  DesignNodePtr n = cat().createNode(def.type, doc);
  // The four numbers differ from one another, so a call that swaps two of them fails to read back;
  // the negative y covers the sign.
  n->x = 11;
  n->y = -22;
  n->w = 133;
  n->h = 44;
  for (const PropSpec& p : def.props) {
    if (keepDefault(def.type, p.key)) continue;
    const PropValue& d = p.defaultValue;
    PropValue v;
    switch (p.kind) {
      // The quotes must be doubled inside the literal, while $x and @y, which look like an AutoIt
      // variable and macro, must stay plain text.
      case PropKind::String: v = PropValue(p.key + " \"q\" $x @y"); break;
      // A line break cannot stand inside an AutoIt literal, so the writer has to end the literal
      // and join the rest with @CRLF; the reader refuses a raw CR or LF.
      case PropKind::Multiline: v = PropValue(p.key + "\r\nline 2\tcell"); break;
      case PropKind::Int: v = PropValue(static_cast<int64_t>(d.intValue + 7)); break;
      // 0.25 is exact in binary, so a default such as 0.5 would become 0.75 without a rounding
      // error that the read-back could trip over.
      case PropKind::Float: v = PropValue(d.doubleValue + 0.25); break;
      case PropKind::Bool: v = PropValue(!d.boolValue); break;
      // A default of 1 becomes 2 and every other default becomes 1, so the option always moves. An
      // enum whose default is 1 therefore needs an option 2, or its emitter falls back and the
      // read-back fails.
      case PropKind::Enum: v = PropValue(static_cast<int64_t>(d.intValue == 1 ? 2 : 1)); break;
      // Four different bytes, so a swapped or lost channel shows in the text.
      case PropKind::Color: v = PropValue(static_cast<uint32_t>(0x0A0B0C0Du)); break;
    }
    n->props.set(p.key, std::move(v));
  }
  return n;
}

struct Emitted {
  std::string create;
  Lines setup;
};

// Runs both emitters of a definition on one node. Creation is called unchecked, so every
// definition must have it; setup is optional and leaves no lines when unset. The variable name
// "$ctl" given here is what the expected setup lines spell, also as the stem of names such as
// $ctl_n0.
Emitted emitAll(const WidgetDef& def, const DesignNode& node) {
  CodeCtx ctx = fixedParent();
  Emitted e;
  e.create = def.emitCreate(node, ctx);
  if (def.emitSetup) e.setup = def.emitSetup(node, "$ctl");
  return e;
}

// Writes a header, the creation call and the indented setup lines for two nodes of each
// definition, in catalog order. That order is part of the text: registering a widget elsewhere in
// the sequence changes the golden comparison even when no emitter changed. The export test
// searches the same text for function names.
std::string goldenText() {
  std::ostringstream o;
  for (const WidgetDef& def : cat().definitions()) {
    Document doc;
    DesignNodePtr plain = cat().createNode(def.type, doc);
    plain->x = 16;
    plain->y = 8;
    DesignNodePtr distinct = distinctNode(def, doc);
    // The list holds raw pointers; plain and distinct keep ownership and outlive the loop.
    for (auto [label, node] : {std::pair{"default", plain.get()}, std::pair{"distinct", distinct.get()}}) {
      Emitted e = emitAll(def, *node);
      o << "== " << def.type << " " << label << "\n" << e.create << "\n";
      for (const std::string& line : e.setup) o << "  " << line << "\n";
    }
  }
  return o.str();
}

TEST(CatalogEmitters, DefaultAndDistinctNodesMatchGolden) {
  catalog_test::expectGolden("emitters.txt", goldenText());
}

// Reads an argument back the way the creation-call layout says it is written.
std::optional<PropValue> readArg(int32_t kind, const std::string& arg) {
  // An option's place in the list is its stored number, so the order of the names matters:
  // $KIV_VAR_DANGER is the fifth and reads back as 4. A name that is not listed gives no value.
  auto indexOf = [&](std::initializer_list<const char*> names) -> std::optional<PropValue> {
    int64_t i = 0;
    for (const char* n : names) {
      if (arg == n) return PropValue(i);
      ++i;
    }
    return std::nullopt;
  };
  switch (kind) {
    case kArgText:
    case kArgMultilineText:
      if (auto s = catalog_test::decodeStringExpr(arg)) return PropValue(*s);
      return std::nullopt;
    // Text that does not start with a number makes std::stoll throw, which fails the test.
    // Characters after the digits are ignored, so "12abc" would read as 12.
    case kArgInt: return PropValue(static_cast<int64_t>(std::stoll(arg)));
    case kArgReal: return PropValue(std::strtod(arg.c_str(), nullptr));
    // Drops the two characters of the 0x prefix and reads the rest as hexadecimal. Leading zeros
    // may be missing: 0xA0B0C0D still gives 0x0A0B0C0D.
    case kArgColor: return PropValue(static_cast<uint32_t>(std::stoul(arg.substr(2), nullptr, 16)));
    case kArgVariant:
      return indexOf({"$KIV_VAR_DEFAULT", "$KIV_VAR_PRIMARY", "$KIV_VAR_SUCCESS", "$KIV_VAR_WARNING",
                      "$KIV_VAR_DANGER", "$KIV_VAR_GHOST", "$KIV_VAR_TEXT"});
    // Takes digits as well as words. The vertical flag below takes the words alone, so a 0 or 1
    // written there fails to read.
    case kArgBool:
      if (arg == "1" || arg == "True") return PropValue(true);
      if (arg == "0" || arg == "False") return PropValue(false);
      return std::nullopt;
    case kArgVerticalBool:
      if (arg == "True") return PropValue(true);
      if (arg == "False") return PropValue(false);
      return std::nullopt;
    case kArgChartType: return indexOf({"$KIV_CHART_LINE", "$KIV_CHART_BAR", "$KIV_CHART_PIE", "$KIV_CHART_AREA"});
    case kArgDrawerSide:
      return indexOf({"$KIV_DRAWER_LEFT", "$KIV_DRAWER_RIGHT", "$KIV_DRAWER_TOP", "$KIV_DRAWER_BOTTOM"});
  }
  // A kind without a case ends here and fails the read-back test, so a new argument kind needs its
  // own case above.
  return std::nullopt;
}

// The stored value as the importer would get it back (the writer drops CR).
PropValue expectedBack(const PropValue& v) {
  if (v.tag != PropValue::kString) return v;
  // "a\r\nb" becomes "a\nb", which is what decodeStringExpr returns for a text joined with @CRLF.
  // Without this step the multi-line properties of the altered node would never compare equal.
  std::string s;
  for (char c : v.stringValue)
    if (c != '\r') s += c;
  return PropValue(s);
}

// Checks a definition's layout in both directions: each position it names must hold the node's
// value, and each argument in the call must be named by it. An emitter that gains an argument
// without a layout entry fails, and so does an entry that points past the end of the call.
TEST(CatalogEmitters, CreationCallsReadBackByTheirLayout) {
  for (const WidgetDef& def : cat().definitions()) {
    // Window's first argument is its title instead of $hWin, and Svg's creation call carries an
    // empty text while its path or markup goes into the setup lines, so the checks below do not
    // suit them.
    if (def.type == "Window" || def.type == "Svg") continue;  // read by rules of their own
    Document doc;
    DesignNodePtr plain = cat().createNode(def.type, doc);
    plain->x = 3;
    plain->y = 4;
    DesignNodePtr distinct = distinctNode(def, doc);
    for (const DesignNode* node : {plain.get(), distinct.get()}) {
      const std::string text = emitAll(def, *node).create;
      auto call = catalog_test::parseCall(text);
      ASSERT_TRUE(call.has_value()) << text;
      // Marks the positions that a check has read; the last loop reports the ones left over.
      std::vector<bool> used(call->args.size() + 1, false);
      // Hands out an argument and marks it as read. A position outside the call is recorded with
      // ADD_FAILURE, because the ASSERT macros return without a value and cannot be used in a
      // lambda that returns a string.
      auto at = [&](int32_t pos) -> std::string {
        if (pos < 0 || static_cast<size_t>(pos) >= call->args.size()) {
          ADD_FAILURE() << def.type << ": no argument " << pos << " in " << text;
          return {};
        }
        used[pos] = true;
        return call->args[pos];
      };
      EXPECT_EQ(at(0), "$hWin") << text;
      // A negative position means that the call has no such argument: Drawer's call names no
      // parent.
      if (def.parentArg >= 0) {
        EXPECT_EQ(at(def.parentArg), kParent) << text;
      }
      // The same rule holds for each side of the rectangle. Avatar's call, for one, ends after the
      // width and has no height to compare.
      const std::pair<int32_t, int32_t> rect[] = {{def.xArg, node->x}, {def.yArg, node->y}, {def.wArg, node->w},
                                                  {def.hArg, node->h}};
      for (auto [pos, value] : rect) {
        if (pos >= 0) {
          EXPECT_EQ(at(pos), std::to_string(value)) << def.type << " @" << pos << ": " << text;
        }
      }
      for (const PropArg& a : def.args) {
        auto back = readArg(a.kind, at(a.argIndex));
        ASSERT_TRUE(back.has_value()) << def.type << "." << a.key << ": " << text;
        // The key must be present even on the default node, so createNode has to store a value for
        // every property that the layout names.
        const PropValue* stored = node->props.find(a.key);
        ASSERT_NE(stored, nullptr) << def.type << "." << a.key;
        EXPECT_EQ(*back, expectedBack(*stored)) << def.type << "." << a.key << ": " << text;
      }
      for (size_t i = 0; i < call->args.size(); ++i)
        EXPECT_TRUE(used[i]) << def.type << ": argument " << i << " is not in the layout: " << text;
    }
  }
}

// Reads one name per line. A trailing CR is cut, so the set is the same whether the file was
// checked out with LF or CR LF, and blank lines are skipped. Everything else on a line counts as
// part of the name.
std::set<std::string> exportNames() {
  std::set<std::string> names;
  std::istringstream in(catalog_test::readFile(catalog_test::sourcePath("src/api/exports.txt")));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.insert(line);
  }
  return names;
}

// Every library function the catalog can write is one the library exports:
// the names in the emitted golden text and every name spelled in the
// emitters' sources (which covers branches the golden nodes do not take).
TEST(CatalogEmitters, EveryWrittenFunctionIsExported) {
  const std::set<std::string> exports = exportNames();
  // With no exports, every name below would fail; stopping here gives one clear failure instead.
  ASSERT_FALSE(exports.empty());
  std::string corpus = goldenText();
  for (const char* file : {"designer/catalog/core_emitters.cpp", "designer/catalog/standard_emitters.cpp",
                           "designer/catalog/register_core.cpp", "designer/catalog/register_standard.cpp",
                           "designer/catalog/register_extended.cpp", "designer/catalog/code_ctx.cpp"})
    corpus += catalog_test::readFile(catalog_test::sourcePath(file));
  // Takes the longest run of letters, digits and underscores, so names are looked up whole. In the
  // sources this also matches comments, and a prefix that code completes at run time would be
  // looked up as it stands.
  const std::regex name("_UI_[A-Za-z0-9_]+");
  std::set<std::string> seen;
  for (auto it = std::sregex_iterator(corpus.begin(), corpus.end(), name); it != std::sregex_iterator(); ++it)
    seen.insert(it->str());
  // Keeps the loop below from passing with little or nothing to check, as it would if the pattern
  // stopped matching.
  EXPECT_GT(seen.size(), 60u);
  for (const std::string& n : seen) EXPECT_TRUE(exports.count(n)) << n << " is not an export";
}

// ---- behaviour of single emitters -------------------------------------------

struct Case {
  const char* type;
  // A bare node makes the emitter use its own fallbacks, which can differ from the catalog's
  // defaults: Radio's call then has an empty text and ends in 0, against three options and a final
  // 1 with the defaults.
  bool bare;  // start without any property instead of the catalog defaults
  std::vector<std::pair<std::string, PropValue>> props;
  // Null leaves the creation text unchecked, as in the tables about setup lines.
  const char* create;  // expected creation text, or null
  // An empty optional, written {} in the tables, leaves the setup unchecked, whereas Lines{}
  // demands that no line is written. Mixing up the two turns a check into none.
  std::optional<Lines> setup;
};

DesignNodePtr buildNode(const Case& c, Document& doc) {
  DesignNodePtr n = cat().createNode(c.type, doc);
  if (c.bare) n->props.clear();
  // The rectangle is held by the node and not by its properties, so a bare start keeps it. Window
  // does not write it: its 800 by 600 comes from the w and h properties, or from the emitter's
  // fallback when they are missing.
  n->x = 16;
  n->y = 16;
  n->w = 120;
  n->h = 32;
  // Set last, so a row's value replaces the catalog default of the same key.
  for (const auto& [k, v] : c.props) n->props.set(k, v);
  return n;
}

// Builds, emits and compares each row. A mismatch is reported with the widget's type and the loop
// goes on, so one run shows all the differing rows of a table; a type that the lookup does not
// find ends the table at once.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Document doc;
    DesignNodePtr n = buildNode(c, doc);
    const WidgetDef* def = cat().find(c.type);
    ASSERT_NE(def, nullptr) << c.type;
    Emitted e = emitAll(*def, *n);
    std::string where = std::string(c.type) + " " + (c.create ? c.create : "");
    if (c.create) {
      EXPECT_EQ(e.create, c.create) << where;
    }
    if (c.setup) {
      EXPECT_EQ(e.setup, *c.setup) << where;
    }
  }
}

using P = PropValue;
// Typed as int64_t so that P(I1) is stored as an integer. The tables rely on the difference: an
// integer in a flag property counts as absent, where P(true) sets it.
const int64_t I0 = 0, I1 = 1, I2 = 2;

// Title and size alone give the short call; a flag switches to _UI_WindowCreateEx with the
// position 100, 100. One flag stands by itself and several are joined by BitOR, in the emitter's
// order and not in the order of the properties here.
TEST(CatalogEmitters, WindowCreation) {
  // The properties resizable and rounded work the other way round from the rest: false writes a
  // flag, and a missing key counts as true. Theme 3 names no forced theme and keeps the short
  // call. Sizes pass through unclamped as 64-bit numbers, so -1 and 5000000000 appear as given.
  runCases({
      {"Window", false, {}, "_UI_WindowCreate(\"KIV 窗口\", 800, 600)", {}},
      {"Window", true, {}, "_UI_WindowCreate(\"KIV 窗口\", 800, 600)", {}},
      {"Window", false, {{"centered", P(true)}}, "_UI_WindowCreateEx(\"KIV 窗口\", 100, 100, 800, 600, $KIV_WIN_CENTER)", {}},
      {"Window",
       false,
       {{"resizable", P(false)}, {"topmost", P(true)}, {"rounded", P(false)}},
       "_UI_WindowCreateEx(\"KIV 窗口\", 100, 100, 800, 600, BitOR($KIV_WIN_NO_ROUNDED, $KIV_WIN_TOPMOST, "
       "$KIV_WIN_FIXED))",
       {}},
      {"Window", false, {{"theme", P(I1)}}, "_UI_WindowCreateEx(\"KIV 窗口\", 100, 100, 800, 600, $KIV_WIN_DARK_FORCED)", {}},
      {"Window", false, {{"theme", P(I2)}}, "_UI_WindowCreateEx(\"KIV 窗口\", 100, 100, 800, 600, $KIV_WIN_LIGHT_FORCED)", {}},
      {"Window", false, {{"theme", P(int64_t{3})}}, "_UI_WindowCreate(\"KIV 窗口\", 800, 600)", {}},
      // The theme is taken as a 32-bit value: 2^32 + 1 reads as 1.
      {"Window", false, {{"theme", P((int64_t{1} << 32) + 1)}},
       "_UI_WindowCreateEx(\"KIV 窗口\", 100, 100, 800, 600, $KIV_WIN_DARK_FORCED)", {}},
      // A flag stored with another kind counts as absent.
      {"Window", false, {{"rounded", P(I0)}, {"resizable", P("no")}}, "_UI_WindowCreate(\"KIV 窗口\", 800, 600)", {}},
      {"Window", false, {{"title", P("a\"b\nc")}, {"w", P(int64_t{-1})}, {"h", P(int64_t{5000000000})}},
       "_UI_WindowCreate(\"a\"\"b\" & @CRLF & \"c\", -1, 5000000000)", {}},
      {"Window",
       false,
       {{"mica", P(true)}, {"noTitlebar", P(true)}, {"noMinMax", P(true)}, {"noThemeBtn", P(true)}},
       "_UI_WindowCreateEx(\"KIV 窗口\", 100, 100, 800, 600, BitOR($KIV_WIN_MICA, $KIV_WIN_NO_TITLEBAR, "
       "$KIV_WIN_NO_MINMAX, $KIV_WIN_NO_THEME_BTN))",
       {}},
  });
}

// Exact creation calls, with attention to values that do not fit. An option out of range falls
// back, so Button's variant 7 is written as $KIV_VAR_DEFAULT.
TEST(CatalogEmitters, CoreCreationCalls) {
  // Checkbox writes 1 for the integer state 1 alone: state 2 gives 0, since the mixed state
  // belongs to the setup lines, and a flag true is of the wrong kind and gives 0 too. Progress
  // with its own min writes 0 here for the same reason, as its value follows in the setup.
  runCases({
      {"Button", false, {}, "_UI_Button($hWin, $pParent, \"按钮\", $KIV_VAR_DEFAULT, 16, 16, 120, 32)", {}},
      {"Button", false, {{"variant", P(int64_t{4})}}, "_UI_Button($hWin, $pParent, \"按钮\", $KIV_VAR_DANGER, 16, 16, 120, 32)", {}},
      {"Button", false, {{"variant", P(int64_t{7})}}, "_UI_Button($hWin, $pParent, \"按钮\", $KIV_VAR_DEFAULT, 16, 16, 120, 32)", {}},
      {"Button", false, {{"text", P("")}}, "_UI_Button($hWin, $pParent, \"\", $KIV_VAR_DEFAULT, 16, 16, 120, 32)", {}},
      {"Checkbox", false, {{"state", P(I1)}}, "_UI_Checkbox($hWin, $pParent, \"选项\", 1, 16, 16, 120, 32)", {}},
      {"Checkbox", false, {{"state", P(I2)}}, "_UI_Checkbox($hWin, $pParent, \"选项\", 0, 16, 16, 120, 32)", {}},
      {"Checkbox", false, {{"state", P(true)}}, "_UI_Checkbox($hWin, $pParent, \"选项\", 0, 16, 16, 120, 32)", {}},
      {"Radio", true, {}, "_UI_Radio($hWin, $pParent, \"\", 0, 16, 16, 120, 32, 0)", {}},
      {"Radio", false, {}, "_UI_Radio($hWin, $pParent, \"选项一|选项二|选项三\", 0, 16, 16, 120, 32, 1)", {}},
      {"Progress", false, {{"value", P(int64_t{30})}}, "_UI_Progress($hWin, $pParent, 30, 16, 16, 120, 32)", {}},
      {"Progress", false, {{"min", P(int64_t{10})}}, "_UI_Progress($hWin, $pParent, 0, 16, 16, 120, 32)", {}},
      {"Avatar", false, {}, "_UI_Avatar($hWin, $pParent, \"A\", \"\", 16, 16, 120)", {}},
      {"Divider", true, {}, "_UI_Divider($hWin, $pParent, False, 16, 16, 120, 32)", {}},
      {"Divider", false, {{"vertical", P(I1)}}, "_UI_Divider($hWin, $pParent, False, 16, 16, 120, 32)", {}},
      {"Divider", false, {{"vertical", P(true)}}, "_UI_Divider($hWin, $pParent, True, 16, 16, 120, 32)", {}},
      {"NumberInput", true, {}, "_UI_NumberInput($hWin, $pParent, 0, 0, 100, 1, 16, 16, 120, 32)", {}},
      {"NumberInput", false, {{"step", P(1e-12)}, {"max", P(1e6)}},
       "_UI_NumberInput($hWin, $pParent, 0, 0, 1e+06, 1e-12, 16, 16, 120, 32)", {}},
      // A value that is no finite number falls back to the default, never "nan" or "inf".
      {"NumberInput", false, {{"value", P(std::numeric_limits<double>::quiet_NaN())},
        {"max", P(-std::numeric_limits<double>::infinity())}},
       "_UI_NumberInput($hWin, $pParent, 0, 0, 100, 1, 16, 16, 120, 32)", {}},
      {"Svg", false, {}, "_UI_Image($hWin, $pParent, \"\", 16, 16, 120, 32)", {}},
      // Emitter defaults differ from registered ones for a node lacking the key.
      {"Link", true, {}, "_UI_Link($hWin, $pParent, \"链接\", \"\", 16, 16, 120, 32)", {}},
      {"Icon", true, {}, "_UI_Icon($hWin, $pParent, \"\", 16, 16, 120, 32)", {}},
      {"Card", true, {}, "_UI_Card($hWin, $pParent, \"卡片标题\", \"\", 16, 16, 120, 32)", {}},
      {"Badge", true, {}, "_UI_Badge($hWin, $pParent, \"\", 0, 16, 16, 120, 32)", {}},
      {"PasswordInput", true, {}, "_UI_PasswordInput($hWin, $pParent, \"\", \"\", 16, 16, 120, 32)", {}},
      {"Statistic", true, {}, "_UI_Statistic($hWin, $pParent, \"\", \"\", \"\", 16, 16, 120, 32)", {}},
      {"Heading", true, {}, "_UI_Heading($hWin, $pParent, \"标题\", 2, 16, 16, 120, 32)", {}},
      {"Slider", true, {}, "_UI_Slider($hWin, $pParent, 50, 0, 100, 1, 16, 16, 120, 32)", {}},
  });
}

// Setup lines are compared with their order: three-state is switched on before the mixed state is
// set, the progress range comes before the value, and playing a MediaView comes after its other
// settings. For Image, circle wins over radius, so only one of the two lines appears.
TEST(CatalogEmitters, CoreSetupLines) {
  runCases({
      {"Button", false, {}, nullptr, Lines{}},
      {"Button", false, {{"loading", P(true)}}, nullptr, Lines{"_UI_ButtonSetLoading($hWin, $ctl, True)"}},
      {"Checkbox", false, {{"threeState", P(true)}, {"state", P(I2)}}, nullptr,
       Lines{"_UI_CheckboxSetThreeState($hWin, $ctl, True)", "_UI_CheckboxSetState($hWin, $ctl, $KIV_CHECK_MIXED)"}},
      {"Checkbox", false, {{"threeState", P(true)}, {"state", P(I1)}}, nullptr,
       Lines{"_UI_CheckboxSetThreeState($hWin, $ctl, True)"}},
      {"Checkbox", false, {{"state", P(true)}}, nullptr, Lines{}},
      {"Progress", false, {{"value", P(int64_t{30})}}, nullptr, Lines{}},
      {"Progress", false, {{"max", P(int64_t{50})}, {"value", P(int64_t{10})}, {"indeterminate", P(true)},
        {"showText", P(true)}}, nullptr,
       Lines{"_UI_ProgressSetRange($hWin, $ctl, 0, 50)", "_UI_ProgressSetValue($hWin, $ctl, 10)",
             "_UI_ProgressSetIndeterminate($hWin, $ctl)", "_UI_ProgressSetShowText($hWin, $ctl)"}},
      {"Image", false, {{"circle", P(true)}, {"radius", P(int64_t{8})}}, nullptr, Lines{"_UI_SetCircle($hWin, $ctl)"}},
      {"Image", false, {{"radius", P(int64_t{8})}}, nullptr, Lines{"_UI_ImageSetRadius($hWin, $ctl, 8)"}},
      {"Image", false, {{"fit", P(I1)}}, nullptr, Lines{"_UI_ImageSetFit($hWin, $ctl, $KIV_FIT_COVER)"}},
      {"Image", false, {{"fit", P(int64_t{5})}}, nullptr, Lines{"_UI_ImageSetFit($hWin, $ctl, $KIV_FIT_STRETCH)"}},
      {"Image", false, {{"fit", P(int64_t{-1})}}, nullptr, Lines{"_UI_ImageSetFit($hWin, $ctl, $KIV_FIT_STRETCH)"}},
      {"Image", false, {{"fit", P(int64_t{1} << 32)}}, nullptr, Lines{}},
      {"Svg", false, {{"path", P("a.svg")}}, nullptr, Lines{"_UI_SvgSetFile($hWin, $ctl, \"a.svg\")"}},
      {"Svg", false, {{"markup", P("<svg>\n</svg>")}}, nullptr,
       Lines{"_UI_SvgSetMarkup($hWin, $ctl, \"<svg>\" & @CRLF & \"</svg>\")"}},
      {"Svg", true, {}, nullptr, Lines{}},
      {"MediaView", false, {}, nullptr, Lines{}},
      {"MediaView", false, {{"volume", P(0.5)}, {"muted", P(true)}, {"autoPlay", P(true)}, {"radius", P(int64_t{4})},
        {"fit", P(I2)}}, nullptr,
       Lines{"_UI_MediaViewSetFit($hWin, $ctl, $KIV_FIT_STRETCH)", "_UI_MediaViewSetRadius($hWin, $ctl, 4)",
             "_UI_MediaViewSetVolume($hWin, $ctl, 0.5)", "_UI_MediaViewSetMuted($hWin, $ctl, True)",
             "_UI_MediaViewPlay($hWin, $ctl)"}},
      // A volume that is no number is never written as one.
      {"MediaView", false, {{"volume", P(std::numeric_limits<double>::quiet_NaN())}}, nullptr, Lines{}},
      {"MediaView", false, {{"volume", P(std::numeric_limits<double>::infinity())}}, nullptr, Lines{}},
      {"TextArea", false, {{"lineColors", P("2=0xFF0067C0\n3=255\n4=red\n5=0\n\n 6 \t 0x10 \r\n")}}, nullptr,
       Lines{"_UI_TextAreaSetLineColor($hWin, $ctl, 2, 0xFF0067C0)", "_UI_TextAreaSetLineColor($hWin, $ctl, 3, 0x000000FF)",
             "_UI_TextAreaSetLineColor($hWin, $ctl, 6, 0x00000010)"}},
      {"TextArea", true, {}, nullptr, Lines{}},
      {"TextArea", false, {{"wordWrap", P(false)}, {"lineHeight", P(int64_t{24})}, {"enterSubmits", P(true)}}, nullptr,
       Lines{"_UI_TextAreaSetWordWrap($hWin, $ctl, False)", "_UI_TextAreaSetLineHeight($hWin, $ctl, 24)",
             "_UI_TextAreaSetEnterSubmits($hWin, $ctl)"}},
      {"Divider", false, {{"thickness", P(int64_t{-3})}, {"inset", P(int64_t{0})}}, nullptr, Lines{}},
      {"Divider", false, {{"thickness", P(int64_t{2})}, {"inset", P(int64_t{5})}}, nullptr,
       Lines{"_UI_DividerSetThickness($hWin, $ctl, 2)", "_UI_DividerSetInset($hWin, $ctl, 5)"}},
  });
}

// A value of the wrong kind is not converted: Combo's selected as the text "2" or as true gives 0,
// though the integer -1 is kept. DataView's header is hidden only by a real false, so a missing
// key or the integer 0 leaves True.
TEST(CatalogEmitters, StandardAndExtendedCreationCalls) {
  // Colours are written in hexadecimal without padding: 0x00ABCDEF becomes 0xABCDEF and zero
  // becomes 0x0. Options out of range fall back to the emitter's choice, which need not be the
  // first: Chart's type 4 gives $KIV_CHART_LINE, but Drawer's side 7 gives $KIV_DRAWER_RIGHT,
  // although side 0 is left.
  runCases({
      {"Breadcrumb", false, {}, "_UI_Breadcrumb($hWin, $pParent, \"首页|分类|详情\", 16, 16, 120, 32)", {}},
      {"Breadcrumb", false, {{"items", P(I1)}}, "_UI_Breadcrumb($hWin, $pParent, \"\", 16, 16, 120, 32)", {}},
      {"Combo", false, {{"selected", P("2")}}, "_UI_Combo($hWin, $pParent, \"选项一|选项二|选项三\", 0, 16, 16, 120, 32)", {}},
      {"Combo", false, {{"selected", P(true)}}, "_UI_Combo($hWin, $pParent, \"选项一|选项二|选项三\", 0, 16, 16, 120, 32)", {}},
      {"Combo", true, {{"selected", P(int64_t{-1})}}, "_UI_Combo($hWin, $pParent, \"\", -1, 16, 16, 120, 32)", {}},
      {"ToggleButton", false, {{"checked", P(I1)}}, "_UI_ToggleButton($hWin, $pParent, \"切换\", 0, 16, 16, 120, 32)", {}},
      {"DataView", true, {}, "_UI_DataView($hWin, $pParent, \"\", \"\", True, 16, 16, 120, 32)", {}},
      {"DataView", true, {{"headerVisible", P(I0)}}, "_UI_DataView($hWin, $pParent, \"\", \"\", True, 16, 16, 120, 32)", {}},
      {"DataView", true, {{"headerVisible", P(false)}}, "_UI_DataView($hWin, $pParent, \"\", \"\", False, 16, 16, 120, 32)", {}},
      {"SplitPane", true, {}, "_UI_SplitPane($hWin, $pParent, False, 16, 16, 120, 32)", {}},
      {"ColorPicker", true, {}, "_UI_ColorPicker($hWin, $pParent, 0xFF0067C0, 16, 16, 120, 32)", {}},
      {"ColorPicker", false, {{"value", P(uint32_t{0})}}, "_UI_ColorPicker($hWin, $pParent, 0x0, 16, 16, 120, 32)", {}},
      {"ColorPicker", false, {{"value", P(uint32_t{0x00ABCDEF})}}, "_UI_ColorPicker($hWin, $pParent, 0xABCDEF, 16, 16, 120, 32)", {}},
      {"Chart", true, {}, "_UI_Chart($hWin, $pParent, $KIV_CHART_LINE, \"\", \"\", 16, 16, 120, 32)", {}},
      {"Chart", true, {{"type", P(int64_t{3})}}, "_UI_Chart($hWin, $pParent, $KIV_CHART_AREA, \"\", \"\", 16, 16, 120, 32)", {}},
      {"Chart", true, {{"type", P(int64_t{4})}}, "_UI_Chart($hWin, $pParent, $KIV_CHART_LINE, \"\", \"\", 16, 16, 120, 32)", {}},
      {"Drawer", true, {}, "_UI_Drawer($hWin, \"抽屉\", $KIV_DRAWER_RIGHT, 360)", {}},
      {"Drawer", true, {{"side", P(int64_t{7})}}, "_UI_Drawer($hWin, \"抽屉\", $KIV_DRAWER_RIGHT, 360)", {}},
      {"Drawer", true, {{"side", P(I0)}, {"title", P("")}}, "_UI_Drawer($hWin, \"\", $KIV_DRAWER_LEFT, 360)", {}},
      {"Drawer", true, {{"side", P(int64_t{3})}}, "_UI_Drawer($hWin, \"抽屉\", $KIV_DRAWER_BOTTOM, 360)", {}},
      {"IconButton", true, {}, "_UI_IconButton($hWin, $pParent, \"\", \"\", 16, 16, 120, 32)", {}},
      {"Pagination", true, {}, "_UI_Pagination($hWin, $pParent, 50, 10, 1, 16, 16, 120, 32)", {}},
      {"Rate", true, {}, "_UI_Rate($hWin, $pParent, 3, 5, 16, 16, 120, 32)", {}},
  });
}

// SplitPane writes its ratio only when it is clearly off one half: 0.4995 and 0.5008 are left out,
// 0.498 and 0.502 are written, and NaN is dropped. A collapseHandle of 1 or 2 is written and 3 is
// not. The minimum sizes appear in each SplitPane row, as 60 when unset.
TEST(CatalogEmitters, StandardAndExtendedSetupLines) {
  // In comboColumns a tab separates like the equals sign, so the third entry sets column 0, while
  // "x=no" has no column number and is dropped. In Tree's nodes a tab or two blanks make one
  // level: "deep" sits at level 2 right after "a" at level 0, finds nothing at level 1 and gets
  // -1, and "b" at level 1 still hangs under "a", which is $ctl_n1.
  runCases({
      {"Tabs", false, {}, nullptr, Lines{}},
      {"Tabs", false, {{"headerHeight", P("41")}}, nullptr, Lines{}},
      {"Tabs", false, {{"headerHeight", P(int64_t{41})}}, nullptr, Lines{"_UI_TabsSetHeaderHeight($hWin, $ctl, 41)"}},
      {"SplitPane", true, {}, nullptr, Lines{"_UI_SplitSetMinSizes($hWin, $ctl, 60, 60)"}},
      // The library's own minimum is 40, so even 0 and 0 are written.
      {"SplitPane", false, {{"ratio", P(0.4995)}, {"minFirst", P(I0)}, {"minSecond", P(I0)}}, nullptr,
       Lines{"_UI_SplitSetMinSizes($hWin, $ctl, 0, 0)"}},
      {"SplitPane", false, {{"ratio", P(0.5008)}, {"minFirst", P(I0)}, {"minSecond", P(I0)}}, nullptr,
       Lines{"_UI_SplitSetMinSizes($hWin, $ctl, 0, 0)"}},
      {"SplitPane", false, {{"ratio", P(0.498)}, {"minFirst", P(I0)}, {"minSecond", P(int64_t{5})},
        {"collapseHandle", P(I2)}}, nullptr,
       Lines{"_UI_SplitSetRatio($hWin, $ctl, 0.498)", "_UI_SplitSetMinSizes($hWin, $ctl, 0, 5)",
             "_UI_SplitSetCollapseHandle($hWin, $ctl, 2)"}},
      {"SplitPane", false, {{"ratio", P(0.502)}, {"collapseHandle", P(int64_t{3})}}, nullptr,
       Lines{"_UI_SplitSetRatio($hWin, $ctl, 0.502)", "_UI_SplitSetMinSizes($hWin, $ctl, 60, 60)"}},
      {"SplitPane", false, {{"ratio", P(std::numeric_limits<double>::quiet_NaN())}, {"collapseHandle", P(I1)}}, nullptr,
       Lines{"_UI_SplitSetMinSizes($hWin, $ctl, 60, 60)", "_UI_SplitSetCollapseHandle($hWin, $ctl, 1)"}},
      {"DataView", false, {}, nullptr, Lines{}},
      {"DataView", false, {{"comboColumns", P("1=a|b\nx=no\n0\tc|d")}, {"colAlign", P("0,1")},
        {"colWeights", P("1,60px")}, {"deleteKey", P(true)}, {"multiSelect", P(true)}, {"sortable", P(I1)}}, nullptr,
       Lines{"_UI_DataViewSetColumnWeights($hWin, $ctl, \"1,60px\")", "_UI_DataViewSetColumnAlign($hWin, $ctl, \"0,1\")",
             "_UI_DataViewSetColumnCombo($hWin, $ctl, 1, \"a|b\")", "_UI_DataViewSetColumnCombo($hWin, $ctl, 0, \"c|d\")",
             "_UI_DataViewSetMultiSelect($hWin, $ctl)", "_UI_DataViewEnableDeleteKey($hWin, $ctl)"}},
      {"Tree", false, {{"nodes", P("")}, {"zebra", P(true)}}, nullptr, Lines{"_UI_TreeSetZebra($hWin, $ctl)"}},
      {"Tree", false, {}, nullptr,
       Lines{"Local $ctl_n0 = _UI_TreeAdd($hWin, $ctl, -1, \"父节点 1\")",
             "Local $ctl_n1 = _UI_TreeAdd($hWin, $ctl, $ctl_n0, \"子节点 1-1\")",
             "Local $ctl_n2 = _UI_TreeAdd($hWin, $ctl, $ctl_n0, \"子节点 1-2\")",
             "Local $ctl_n3 = _UI_TreeAdd($hWin, $ctl, -1, \"父节点 2\")",
             "Local $ctl_n4 = _UI_TreeAdd($hWin, $ctl, $ctl_n3, \"子节点 2-1\")"}},
      // Blank lines use no number; a jump of two levels and an indented first
      // line find no parent and go to the top level; deeper branches close.
      {"Tree", false, {{"nodes", P("  first\n\na\n\t\tdeep\n  b\n    c\nd\n  e")}, {"multiSelect", P(true)},
        {"reorderable", P(true)}}, nullptr,
       Lines{"Local $ctl_n0 = _UI_TreeAdd($hWin, $ctl, -1, \"first\")",
             "Local $ctl_n1 = _UI_TreeAdd($hWin, $ctl, -1, \"a\")",
             "Local $ctl_n2 = _UI_TreeAdd($hWin, $ctl, -1, \"deep\")",
             "Local $ctl_n3 = _UI_TreeAdd($hWin, $ctl, $ctl_n1, \"b\")",
             "Local $ctl_n4 = _UI_TreeAdd($hWin, $ctl, $ctl_n3, \"c\")",
             "Local $ctl_n5 = _UI_TreeAdd($hWin, $ctl, -1, \"d\")",
             "Local $ctl_n6 = _UI_TreeAdd($hWin, $ctl, $ctl_n5, \"e\")",
             "_UI_TreeSetMultiSelect($hWin, $ctl)", "_UI_TreeSetReorderable($hWin, $ctl)"}},
  });
}

// A tree text indented by a million levels costs nothing for the skipped levels.
TEST(CatalogEmitters, TreeSetupWithDeepIndentation) {
  Document doc;
  DesignNodePtr tree = cat().createNode("Tree", doc);
  // "x" stands at level 1000000 with nothing one level above it, so it gets -1; "y" is back at
  // level 0. An emitter that kept an entry for each level would have to fill a million of them
  // here.
  tree->props.set("nodes", PropValue(std::string(1000000, '\t') + "x\ny"));
  Lines lines = cat().find("Tree")->emitSetup(*tree, "$t");
  EXPECT_EQ(lines, (Lines{"Local $t_n0 = _UI_TreeAdd($hWin, $t, -1, \"x\")",
                          "Local $t_n1 = _UI_TreeAdd($hWin, $t, -1, \"y\")"}));
}

TEST(CatalogEmitters, CreationNeedsAParentOperation) {
  for (const WidgetDef& def : cat().definitions()) {
    Document doc;
    DesignNodePtr node = cat().createNode(def.type, doc);
    // Holds no parent operation, and calling an empty std::function throws std::bad_function_call.
    CodeCtx empty;
    // Window and Drawer write no parent argument and so never ask for one. The other definitions
    // must let the exception through instead of writing a call with a made-up parent.
    if (def.type == "Window" || def.type == "Drawer")
      EXPECT_NO_THROW(def.emitCreate(*node, empty)) << def.type;
    else
      EXPECT_THROW(def.emitCreate(*node, empty), std::bad_function_call) << def.type;
  }
}

// ---- parent expressions -----------------------------------------------------

DesignNode* attach(DesignNode& parent, DesignNodePtr child) {
  // The back pointer is set first, because child is empty once it has been moved into the list.
  child->parent = &parent;
  parent.children.push_back(std::move(child));
  // The parent owns the node; the pointer returned stays valid while more siblings are added,
  // since the list moves the owning pointers and not the nodes.
  return parent.children.back().get();
}

TEST(ParentExpression, NamesTheContainer) {
  Document doc;
  DesignNodePtr root = cat().createNode("Window", doc);
  DesignNode* scroll = attach(*root, cat().createNode("ScrollView", doc));
  DesignNode* inScroll = attach(*scroll, cat().createNode("Column", doc));
  DesignNode* split = attach(*root, cat().createNode("SplitPane", doc));
  // paneA and paneB have no slot and go by their place among the children, 0 and 1. paneSlot0 is
  // the third child, but its explicit slot wins; slot 7 ends up in pane 1.
  DesignNode* paneA = attach(*split, cat().createNode("Text", doc));
  DesignNode* paneB = attach(*split, cat().createNode("Text", doc));
  DesignNode* paneSlot0 = attach(*split, cat().createNode("Text", doc));
  paneSlot0->slot = 0;
  DesignNode* paneSlot7 = attach(*split, cat().createNode("Text", doc));
  paneSlot7->slot = 7;
  DesignNode* tabs = attach(*root, cat().createNode("Tabs", doc));
  // A page without a slot goes to the selected tab, so pageUnset gets page 2 although it is the
  // first child. A slot of its own, as page1 has, overrides that.
  tabs->props.set("selected", PropValue(int64_t{2}));
  DesignNode* pageUnset = attach(*tabs, cat().createNode("Text", doc));
  DesignNode* page1 = attach(*tabs, cat().createNode("Text", doc));
  page1->slot = 1;
  DesignNode* panel = attach(*root, cat().createNode("Panel", doc));
  DesignNode* inPanel = attach(*panel, cat().createNode("Button", doc));
  // Left out of the variable map below, so that its child shows what a container without a name
  // gives.
  DesignNode* card = attach(*root, cat().createNode("Card", doc));
  DesignNode* inUnnamed = attach(*card, cat().createNode("Button", doc));
  DesignNodePtr loose = cat().createNode("Button", doc);
  DesignNodePtr otherRoot = cat().createNode("Window", doc);
  DesignNode* inOtherWindow = attach(*otherRoot, cat().createNode("Button", doc));

  // Keyed by node uid. The root is listed as $hWin, yet its direct children get "0" as their
  // parent, since the window is already the first argument of the calls.
  const std::map<uint64_t, std::string> vars = {
      {root->uid, "$hWin"}, {scroll->uid, "$sv"}, {split->uid, "$sp"}, {tabs->uid, "$tb"}, {panel->uid, "$pn"}};
  const struct {
    const DesignNode* node;
    const char* expr;
  } cases[] = {
      {scroll, "0"},
      {inScroll, "_UI_ScrollGetContent($hWin, $sv)"},
      {paneA, "_UI_SplitGetPane($hWin, $sp, 0)"},
      {paneB, "_UI_SplitGetPane($hWin, $sp, 1)"},
      {paneSlot0, "_UI_SplitGetPane($hWin, $sp, 0)"},
      {paneSlot7, "_UI_SplitGetPane($hWin, $sp, 1)"},
      {pageUnset, "_UI_TabsGetPage($hWin, $tb, 2)"},
      {page1, "_UI_TabsGetPage($hWin, $tb, 1)"},
      {inPanel, "$pn"},
      {inUnnamed, "0"},
      {loose.get(), "0"},
      // A parent without a variable gives 0, another window's root included.
      {inOtherWindow, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(parentExpression(*c.node, root.get(), vars), c.expr) << c.node->uid;

  // Cut to 32 bits, 2^32 + 3 selects page 3.
  tabs->props.set("selected", PropValue((int64_t{1} << 32) + 3));
  EXPECT_EQ(parentExpression(*pageUnset, root.get(), vars), "_UI_TabsGetPage($hWin, $tb, 3)");
  // A selection stored as text is not parsed; it counts as missing and gives page 0, not 4.
  tabs->props.set("selected", PropValue("4"));
  EXPECT_EQ(parentExpression(*pageUnset, root.get(), vars), "_UI_TabsGetPage($hWin, $tb, 0)");

  // Bound into a context, an emitter asks for the node's own parent expression.
  CodeCtx ctx{[&](const DesignNode& n) { return parentExpression(n, root.get(), vars); }};
  // Only the position is set here; the 120 by 36 in the expected call is the size that createNode
  // gives a Button.
  inPanel->x = 1;
  inPanel->y = 2;
  EXPECT_EQ(cat().find("Button")->emitCreate(*inPanel, ctx),
            "_UI_Button($hWin, $pn, \"按钮\", $KIV_VAR_DEFAULT, 1, 2, 120, 36)");
}

}  // namespace
}  // namespace kiv::designer
