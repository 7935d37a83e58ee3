/*
 * Checks the widget catalog: its entries, lookups, node creation and the calls that edit it. A
 * chain of small text helpers feeds dumpCatalog, whose output is compared with a stored golden
 * text, so a change to a printed field has to be matched there. Narrower tests state in code the
 * facts that other parts build on, such as flags, positions, sizes and default bytes. They read
 * the one shared catalog, while the test of the editing calls builds its own, so its changes
 * cannot reach the others.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "designer/catalog/script_literals.h"
#include "designer/catalog/widget_catalog.h"
#include "tests/unit/catalog/golden.h"

namespace kiv::designer {
namespace {

const WidgetCatalog& cat() { return WidgetCatalog::instance(); }

// Flag set as compact ranges: "0-3, 7-17, 20"; "none" when empty.
std::string capsText(const TextProp& t) {
  std::string out;
  for (int i = 0; i < kCapabilityCount;) {
    if (!t.caps[i]) {
      ++i;
      continue;
    }
    // j runs to the last flag of the run that starts at i. With flags 0, 1, 2, 3 and 7 set, the
    // first pass gives i = 0, j = 3 and writes "0-3"; the scan goes on at 4, and 7 is then written
    // alone.
    int j = i;
    while (j + 1 < kCapabilityCount && t.caps[j + 1]) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(i);
    if (j > i) out += "-" + std::to_string(j);
    i = j + 1;
  }
  return out.empty() ? "none" : out;
}

// Keeps a value on one line of the dump, since a raw line break in a default text would split its
// entry. The backslash is escaped too, so a real line break stays distinct from a backslash
// followed by n. Other bytes, UTF-8 among them, pass through unchanged.
std::string escaped(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// The leading word names the stored type, so a default that changes from integer 1 to
// floating-point 1 still changes the dump, although both numbers print as 1.
std::string valueText(const PropValue& v) {
  switch (v.tag) {
    case PropValue::kString: return "text " + escaped(v.stringValue);
    case PropValue::kInt: return "int " + std::to_string(v.intValue);
    case PropValue::kDouble: return "double " + formatNumber(v.doubleValue);
    case PropValue::kBool: return v.boolValue ? "bool true" : "bool false";
    case PropValue::kColor: return "colour " + formatHex8(v.colorValue);
  }
  // Reached for a tag without a case above; the raw number then shows up in the dump instead of
  // being hidden.
  return "tag " + std::to_string(v.tag);
}

// The enum value is used directly as the index, so the names must stand in the order of PropKind,
// and a new kind needs its name here at the same position.
const char* kindName(PropKind k) {
  static const char* names[] = {"String", "Int", "Float", "Bool", "Enum", "Color", "Multiline"};
  return names[static_cast<int>(k)];
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// One canonical text for every definition: what a reviewer checks line by line.
std::string dumpCatalog() {
  std::ostringstream o;
  int position = 0;
  // Indexed by the argument's kind, so the order must follow that enum.
  static const char* argKinds[] = {"text", "multiline", "int", "real", "colour",
                                   "variant", "bool", "vertical", "chart", "drawer"};
  for (const WidgetDef& d : cat().definitions()) {
    o << "#" << ++position << " " << d.type << " " << escaped(d.displayName) << " category " << escaped(d.category)
      << "\n";
    o << "  container " << d.isContainer << ", child layout " << d.childLayout << ", size " << d.defaultW << "x"
      << d.defaultH << ", max children " << d.maxChildren << ", slot mode " << d.childSlotMode << "\n";
    o << "  text key " << escaped(d.textProp.primaryTextKey) << ", caps " << capsText(d.textProp) << "\n";
    o << "  call parent " << d.parentArg << " x " << d.xArg << " y " << d.yArg << " w " << d.wArg << " h " << d.hArg;
    for (const PropArg& a : d.args) o << "; " << a.key << " " << argKinds[a.kind] << " @" << a.argIndex;
    o << "\n";
    o << "  events [" << join(d.events) << "], family " << escaped(d.family) << ", emitters "
      << (d.emitCreate ? "create" : "-") << (d.emitSetup ? "+setup" : "") << "\n";
    for (const PropSpec& p : d.props) {
      o << "  - " << p.key << " " << escaped(p.label) << " " << kindName(p.kind) << " = " << valueText(p.defaultValue)
        << " group " << escaped(p.group);
      if (!p.options.empty()) {
        std::vector<std::string> quoted;
        for (const std::string& opt : p.options) quoted.push_back(escaped(opt));
        o << " options [" << join(quoted) << "]";
      }
      // The two limits of double stand for no bound. lowest() is needed for the lower one, because
      // min() is the smallest positive normal value, not the most negative. If just one bound is
      // set, both are printed.
      if (p.minValue != std::numeric_limits<double>::lowest() || p.maxValue != std::numeric_limits<double>::max())
        o << " range " << formatNumber(p.minValue) << ".." << formatNumber(p.maxValue);
      if (p.maxTextBytes) o << " bytes " << p.maxTextBytes;
      if (p.maxTextUnits) o << " units " << p.maxTextUnits;
      if (p.textItems != TextItems::None) {
        // The blank first name keeps the others at their enum positions; None never gets here
        // because of the test above.
        static const char* itemKinds[] = {"", "bar list", "buttons", "outline", "table rows", "column titles"};
        o << " items " << itemKinds[static_cast<int>(p.textItems)];
        if (p.maxItemUnits) o << ", units " << p.maxItemUnits;
        if (p.maxItems) o << ", at most " << p.maxItems;
      }
      if (p.dedicatedEditor) o << " dedicated";
      if (p.fileKind) o << " file " << p.fileKind;
      o << "\n";
    }
  }
  return o.str();
}

TEST(WidgetCatalog, DefinitionsMatchGolden) {
  // Stops before the text comparison when an entry was added or lost, so that shows as a plain
  // count.
  ASSERT_EQ(cat().definitions().size(), 55u);
  catalog_test::expectGolden("definitions.txt", dumpCatalog());
}

// The rows are found by type name, not by position, so reordering the catalog does not affect
// them. Flags are given in the range form of capsText: "0-3, 7-17, 20" means that 4 to 6, 18 and
// 19 are clear.
TEST(WidgetCatalog, CapabilityFlagsAndTextKeys) {
  const struct {
    const char* type;
    const char* key;
    const char* caps;
  } expected[] = {
      {"Window", "title", "2-3"},
      {"Column", "", "0-10, 15-17"},
      {"Row", "", "0-10, 15-17"},
      {"Panel", "", "0-4, 7-10, 15-17, 19"},
      {"WebView", "", "0-3"},
      {"Grid", "", "0-10, 15-17"},
      {"Accordion", "title", "0-10, 15-17"},
      {"ScrollView", "", "0-10, 15-17"},
      {"SplitPane", "", "0-3"},
      {"Drawer", "title", "4-7"},
      {"Text", "text", "0-3, 7-18"},
      {"Button", "text", "0-3, 7-17, 20"},
      {"Heading", "text", "0-3, 7-11, 13, 15-17"},
      {"Link", "text", "0-3, 7-11, 15-17, 20"},
      {"Icon", "text", "0-3, 7-11, 13, 15-17, 20"},
      {"Image", "", "0-3, 7-10, 15-17, 20"},
      {"Svg", "", "none"},
      {"MediaView", "", "0-3"},
      {"Avatar", "", "0-2, 7-10, 15-17, 20"},
      {"Input", "placeholder", "0-3, 7-10, 13-17"},
      {"Checkbox", "label", "0-3, 7-10, 15-17"},
      {"Switch", "label", "0-3, 7-10, 15-17"},
      {"Slider", "", "0-3"},
      {"Progress", "", "0-3, 7-10, 13-17"},
      {"Radio", "", "0-3"},
      {"TextArea", "placeholder", "0-3, 7-10, 13-17"},
      {"PasswordInput", "placeholder", "0-3, 7-10, 13-17"},
      {"NumberInput", "", "0-3, 7-10, 13-17"},
      {"Combo", "", "0-3"},
      {"Segmented", "", "0-3"},
      {"Steps", "", "0-3"},
      {"Rate", "", "0-3"},
      {"DatePicker", "", "0-3"},
      {"TimePicker", "", "0-3"},
      {"ColorPicker", "", "0-3"},
      {"AutoComplete", "placeholder", "0-3, 7-10, 13-17"},
      {"Card", "title", "0-10, 15-17, 20"},
      {"Tag", "text", "0-3, 7-10, 15-17, 20"},
      {"Badge", "", "0-3"},
      {"Divider", "", "0-3, 7-10, 13-17"},
      {"Statistic", "title", "0-3, 7-10, 15-17"},
      {"Timeline", "", "0-3"},
      {"Descriptions", "title", "0-3, 7-10, 15-17"},
      {"Tree", "", "0-3"},
      {"DataView", "", "0-3"},
      {"Chart", "", "0-3"},
      {"Spinner", "text", "0-3, 7-10, 15-17"},
      {"Popover", "label", "0-3, 7-10, 15-17"},
      {"IconButton", "", "0-3, 7-17, 20"},
      {"ToggleButton", "text", "0-3, 7-10, 12-17, 20"},
      {"Breadcrumb", "", "0-3"},
      {"Tabs", "", "0-3"},
      {"Pagination", "", "0-3"},
      {"Menu", "label", "0-3, 7-10, 15-17"},
      {"Sidebar", "", "0-3"},
  };
  // Ties the table to the size of the catalog, which DefinitionsMatchGolden also expects to be 55;
  // a new widget therefore needs a row here and both numbers raised.
  ASSERT_EQ(std::size(expected), 55u);
  for (const auto& e : expected) {
    const WidgetDef* d = cat().find(e.type);
    ASSERT_NE(d, nullptr) << e.type;
    EXPECT_EQ(d->textProp.primaryTextKey, e.key) << e.type;
    EXPECT_EQ(capsText(d->textProp), e.caps) << e.type;
  }
  // Flag 20 and the "click" event and the click-action properties go together.
  for (const WidgetDef& d : cat().definitions()) {
    // Worked out from the event list and then compared with the other two facts. Button has flag
    // 20, so it must have both the event and the property; Input stops at flag 17 and must have
    // neither.
    bool click = false;
    for (const std::string& ev : d.events) click |= ev == "click";
    EXPECT_EQ(d.textProp.caps[kCapClickAction], click) << d.type;
    EXPECT_EQ(d.findProp("clickAction") != nullptr, click) << d.type;
  }
}

TEST(WidgetCatalog, OrderAndLookup) {
  const auto& defs = cat().definitions();
  const struct {
    size_t position;
    const char* type;
  } anchors[] = {{1, "Window"}, {2, "Column"}, {3, "Row"},        {4, "Panel"},       {28, "Divider"},
                 {29, "Breadcrumb"}, {35, "Tabs"}, {48, "DataView"}, {49, "ScrollView"}, {55, "Drawer"}};
  // Positions count from 1, hence the - 1. An entry inserted ahead of Tabs would move it from 35
  // to 36 and fail here. The last anchor reads index 54, so the catalog must hold at least 55
  // entries.
  for (const auto& a : anchors) EXPECT_EQ(defs[a.position - 1].type, a.type);
  // Lookup is case-sensitive, and an unknown or empty name gives null, which callers have to
  // check.
  EXPECT_EQ(cat().find("button"), nullptr);
  EXPECT_EQ(cat().find("window"), nullptr);
  EXPECT_EQ(cat().find(""), nullptr);
  ASSERT_NE(cat().find("Button"), nullptr);
  EXPECT_EQ(cat().find("Button")->type, "Button");
  // Compares addresses: both ways must reach the same object, not an equal copy.
  EXPECT_EQ(&WidgetCatalog::instance(), &cat());
}

// The result includes the type asked for and does not put it first: Heading gives Text, Heading. A
// type without relatives and an unknown type both give an empty list, so the result does not tell
// them apart.
TEST(WidgetCatalog, SameFamilyTypes) {
  using Types = std::vector<std::string>;
  const struct {
    const char* type;
    Types family;
  } cases[] = {
      {"Text", {"Text", "Heading"}},
      {"Heading", {"Text", "Heading"}},
      {"Input", {"Input", "TextArea", "PasswordInput"}},
      {"Radio", {"Radio", "Combo", "Segmented"}},
      {"Slider", {"Slider", "Rate"}},
      {"Button", {"Button", "Link"}},
      {"Switch", {"Checkbox", "Switch"}},
      {"Window", {}},
      {"Nope", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(cat().sameFamilyTypes(c.type), c.family) << c.type;
}

TEST(WidgetCatalog, CreateNodeGivesDefaultsAndUids) {
  Document doc;
  DesignNodePtr button = cat().createNode("Button", doc);
  ASSERT_TRUE(button);
  // The node takes the counter's value and the counter then moves on by one: Button gets 1 and
  // leaves 2, and the unknown widget below gets 2 and leaves 3.
  EXPECT_EQ(button->uid, 1u);
  EXPECT_EQ(doc.nextUid, 2u);
  EXPECT_EQ(button->type, "Button");
  EXPECT_EQ(button->w, 120);
  EXPECT_EQ(button->h, 36);
  EXPECT_EQ(button->dir, 0);
  EXPECT_EQ(button->slot, -1);
  EXPECT_EQ(button->x, 0);
  EXPECT_TRUE(button->name.empty());
  EXPECT_EQ(button->parent, nullptr);
  const WidgetDef* def = cat().find("Button");
  // Equal sizes together with each key being found mean that the node carries no property beyond
  // the registered ones.
  ASSERT_EQ(button->props.size(), def->props.size());
  for (const PropSpec& p : def->props) {
    const PropValue* v = button->props.find(p.key);
    ASSERT_NE(v, nullptr) << p.key;
    EXPECT_EQ(*v, p.defaultValue) << p.key;
  }
  // Registered properties first, then click actions, then the common ones.
  std::vector<std::string> keys;
  for (const PropSpec& p : def->props) keys.push_back(p.key);
  const std::vector<std::string> expectedKeys = {"text",      "variant",     "loading",  "clickAction", "opensWindow",
                                                 "msgTitle",  "msgBody",     "msgButtons", "notifyTitle", "notifyBody",
                                                 "tooltip",   "contextMenu", "visible",  "minW",        "minH",
                                                 "maxW",      "maxH"};
  EXPECT_EQ(keys, expectedKeys);

  // An unknown type is not an error: it gives a bare node with its type name, no properties and
  // zero size, and it uses up a uid like any other.
  DesignNodePtr unknown = cat().createNode("NoSuchWidget", doc);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->uid, 2u);
  EXPECT_EQ(doc.nextUid, 3u);
  EXPECT_EQ(unknown->type, "NoSuchWidget");
  EXPECT_TRUE(unknown->props.empty());
  EXPECT_EQ(unknown->w, 0);
  EXPECT_EQ(unknown->h, 0);

  const struct {
    const char* type;
    int w, h, dir;
  } sizes[] = {{"Column", 0, 0, 2},       {"Row", 0, 40, 1},       {"Panel", 240, 160, 0}, {"Window", 800, 600, 2},
               {"Card", 260, 160, 2},     {"Grid", 240, 160, 3},   {"Tabs", 320, 200, 2},  {"SplitPane", 320, 200, 1},
               {"ScrollView", 240, 200, 2}, {"Drawer", 320, 240, 2}, {"MediaView", 400, 225, 0}};
  for (const auto& s : sizes) {
    DesignNodePtr n = cat().createNode(s.type, doc);
    EXPECT_EQ(n->w, s.w) << s.type;
    EXPECT_EQ(n->h, s.h) << s.type;
    EXPECT_EQ(n->dir, s.dir) << s.type;
  }
}

// The uid counter never wraps: at its last value (or at 0) no node is made,
// so no later node can get uid 0 or repeat a uid.
TEST(WidgetCatalog, CreateNodeRefusesWhenUidsAreExhausted) {
  // The largest value marks the end of the counter and is itself never given out, which makes kMax
  // - 1 the last usable uid.
  const uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const struct {
    uint64_t next;
    bool made;
  } cases[] = {{kMax - 1, true}, {kMax, false}, {0, false}};
  for (const auto& c : cases) {
    Document doc;
    doc.nextUid = c.next;
    std::string message;
    DesignNodePtr node = cat().createNode("Button", doc, &message);
    EXPECT_EQ(static_cast<bool>(node), c.made) << c.next;
    if (c.made) {
      EXPECT_EQ(node->uid, c.next);
      EXPECT_EQ(doc.nextUid, c.next + 1);
      EXPECT_TRUE(message.empty());
      // The first call moved the counter from kMax - 1 to kMax, so this one must be refused.
      EXPECT_FALSE(cat().createNode("Button", doc, &message)) << "the next call finds the counter at its end";
    } else {
      // A refusal must leave the counter as it was and say why in the message.
      EXPECT_EQ(doc.nextUid, c.next);
      EXPECT_FALSE(message.empty());
      // No message pointer is passed here, so a refusal has to work without one.
      EXPECT_FALSE(cat().createNode("Unregistered", doc)) << "unknown types are refused too";
    }
  }
}

TEST(WidgetCatalog, MutatorsKeepEarlierSpecsAndOrFlags) {
  WidgetCatalog c;
  WidgetDef def;
  def.type = "T";
  PropSpec first;
  first.key = "k";
  first.label = "first";
  def.props.push_back(first);
  c.add(std::move(def));

  // Same key, different label: the label shows which of the two specs stayed. Both ways of adding
  // must leave the spec already present alone.
  PropSpec second = first;
  second.label = "second";
  c.addProp("T", second);
  c.addPropToAllExcept(second, {});
  ASSERT_EQ(c.find("T")->props.size(), 1u);
  EXPECT_EQ(c.find("T")->props[0].label, "first");

  TextProp t;
  t.primaryTextKey = "k";
  t.caps[kCapPadding] = true;
  c.setTextProp("T", t);
  TextProp empty;
  // An empty TextProp must not erase anything: the earlier key stays and flags are merged, not
  // replaced.
  c.setTextProp("T", empty);
  EXPECT_EQ(c.find("T")->textProp.primaryTextKey, "k");
  EXPECT_TRUE(c.find("T")->textProp.caps[kCapPadding]);

  TextProp xy;
  xy.caps[kCapX] = xy.caps[kCapH] = true;
  c.setTextProp("T", xy);
  setCallLayout(c, "T", -1, 2, -1, 3, -1, {});
  EXPECT_EQ(capsText(c.find("T")->textProp), "0, 2, 4");

  // Missing type or key: nothing happens.
  c.setPropRange("T", "missing", 1, 2);
  c.setPropRange("Missing", "k", 1, 2);
  c.setEvents("Missing", {"x"});
  EXPECT_EQ(c.find("T")->props[0].minValue, std::numeric_limits<double>::lowest());
  // Calls for an unknown type must not create an entry on the way.
  EXPECT_EQ(c.definitions().size(), 1u);
}

// The defaults whose exact bytes are easy to get wrong.
TEST(WidgetCatalog, DefaultTextsAreByteExact) {
  // Non-ASCII texts are written as byte escapes, so the expected values do not depend on how this
  // source is encoded.
  const struct {
    const char* type;
    const char* key;
    std::string bytes;
  } cases[] = {
      {"Svg", "markup",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><circle cx='50' cy='50' r='42' "
       "fill='#3871E0'/><path d='M28 52 L44 68 L74 34' fill='none' stroke='white' stroke-width='9' "
       "stroke-linecap='round' stroke-linejoin='round'/></svg>"},
      {"Icon", "text", "\xE2\xAD\x90"},
      {"IconButton", "icon", "\xE2\x9C\x8F"},
      {"Card", "body", "\xE5\x8D\xA1\xE7\x89\x87\xE5\x86\x85\xE5\xAE\xB9\xE2\x80\xA6"},
      {"Tree", "nodes",
       "\xE7\x88\xB6\xE8\x8A\x82\xE7\x82\xB9 1\n"
       "  \xE5\xAD\x90\xE8\x8A\x82\xE7\x82\xB9 1-1\n"
       "  \xE5\xAD\x90\xE8\x8A\x82\xE7\x82\xB9 1-2\n"
       "\xE7\x88\xB6\xE8\x8A\x82\xE7\x82\xB9 2\n"
       "  \xE5\xAD\x90\xE8\x8A\x82\xE7\x82\xB9 2-1"},
      {"DataView", "rows",
       "\xE5\xBC\xA0\xE4\xB8\x89\t25\t\xE5\xB7\xA5\xE7\xA8\x8B\xE5\xB8\x88\n"
       "\xE6\x9D\x8E\xE5\x9B\x9B\t30\t\xE8\xAE\xBE\xE8\xAE\xA1\xE5\xB8\x88\n"
       "\xE7\x8E\x8B\xE4\xBA\x94\t28\t\xE4\xBA\xA7\xE5\x93\x81"},
      {"Radio", "options", "\xE9\x80\x89\xE9\xA1\xB9\xE4\xB8\x80|\xE9\x80\x89\xE9\xA1\xB9\xE4\xBA\x8C|"
                           "\xE9\x80\x89\xE9\xA1\xB9\xE4\xB8\x89"},
      {"Window", "title", "KIV \xE7\xAA\x97\xE5\x8F\xA3"},
  };
  for (const auto& c : cases) {
    const PropSpec* p = cat().find(c.type)->findProp(c.key);
    ASSERT_NE(p, nullptr) << c.type << "." << c.key;
    ASSERT_EQ(p->defaultValue.tag, PropValue::kString);
    EXPECT_EQ(p->defaultValue.stringValue, c.bytes) << c.type << "." << c.key;
  }
  EXPECT_EQ(cat().find("Svg")->findProp("markup")->defaultValue.stringValue.size(), 238u);
  // Three options of three characters, each three bytes in UTF-8, plus two bars: 3 * 9 + 2 = 29.
  EXPECT_EQ(cat().find("Radio")->findProp("options")->defaultValue.stringValue.size(), 29u);
}

}  // namespace
}  // namespace kiv::designer
