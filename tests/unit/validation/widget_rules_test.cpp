/*
 * Checks the rules that judge a widget's properties by their meaning and against each other, such
 * as a value within its minimum and maximum. Each row of the main test builds a widget with its
 * catalog defaults, confirms that those pass, changes a few properties and compares both the
 * verdict and the whole message. Because the defaults passed first, a failure can be laid to the
 * row's own change. The second test runs the same check over the defaults of every catalog
 * definition, so a new widget whose defaults break a rule is caught without a row of its own.
 */
#include "designer/document/validation/widget_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "designer/catalog/widget_catalog.h"

using namespace kiv::designer;

namespace {

// Puts bars between the copies and none at the end, so the result has exactly count items: "c"
// three times gives "c|c|c". The rows that test a limit rely on this. A count of 0 gives an empty
// text.
std::string repeatJoined(const std::string& item, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "|" : "") + item;
  return out;
}

void set(DesignNode& n, const char* key, PropValue v) { n.props.set(key, std::move(v)); }
// Turns a plain literal into int64_t before PropValue sees it, since PropValue is also built from
// bool, unsigned and double.
PropValue i64(int64_t v) { return PropValue(v); }

}  // namespace

// Several rows show a special value switching a rule off. A maxW of 0 means no maximum, so minW
// 500 passes, and a maxLength of 0 accepts any text. An empty time is allowed, and empty chart
// labels are not held against the number of values. A DatePicker value may lie before its min, as
// only min and max are compared; they are compared after being brought into range, so "2024-13-40"
// becomes 2024-12-31 and equals the max of its row.
TEST(WidgetRules, EachRuleWithItsText) {
  struct Case {
    // Catalog name used to create the node; the expected message ends with it too.
    const char* type;
    // Edits the node in place, after its defaults have passed and before the second check.
    std::function<void(DesignNode&)> change;
    // Holds the rule's text without the widget type, which the loop appends.
    const char* failure;  // "" when the node passes
  };
  // Click actions run from 0 to 3: 1 needs a window to open, 3 a title or a body, and fields left
  // over from another action are refused. Chart type 2 takes at most 32 values with a total above
  // zero. Cells number one more than their TABs, so 255 TABs make the 256 cells allowed, and 129
  // and 128 titles joined by a TAB make 257, one too many. An outline goes down one level per two
  // blanks: depths 0, 1, 2, 0, 1 pass, since it may rise any number of levels but sink only one,
  // and the first line must be at depth 0.
  const Case cases[] = {
      {"Button", [](DesignNode& n) { set(n, "clickAction", i64(1)); }, "Click action fields are inconsistent"},
      {"Button", [](DesignNode& n) { set(n, "clickAction", i64(2)); }, ""},
      {"Button", [](DesignNode& n) { set(n, "notifyBody", PropValue("left over")); },
       "Click action fields are inconsistent"},
      {"Button", [](DesignNode& n) { set(n, "clickAction", i64(4)); }, "Click action is outside the supported range"},
      {"Button", [](DesignNode& n) { set(n, "clickAction", i64(-1)); }, "Click action is outside the supported range"},
      {"Button", [](DesignNode& n) { set(n, "clickAction", i64(1)); set(n, "opensWindow", PropValue("dlg")); }, ""},
      {"Panel", [](DesignNode& n) { set(n, "clickAction", i64(9)); }, ""},  // no click-action capability
      {"Button", [](DesignNode& n) { set(n, "clickAction", i64(3)); set(n, "notifyTitle", PropValue("")); },
       "A notification needs a title or a body"},
      {"Button",
       [](DesignNode& n) {
         set(n, "clickAction", i64(3));
         set(n, "notifyTitle", PropValue(""));
         set(n, "notifyBody", PropValue("body"));
       },
       ""},
      // An editor refuses a maximum length below the characters it holds; a
      // character of several code points counts once.
      {"Input", [](DesignNode& n) { set(n, "maxLength", i64(3)); set(n, "value", PropValue("abcd")); },
       "The initial text is longer than the maximum length"},
      {"TextArea",
       [](DesignNode& n) { set(n, "maxLength", i64(3)); set(n, "value", PropValue("e\xCC\x81" "e\xCC\x81" "e\xCC\x81")); }, ""},
      {"TextArea",
       [](DesignNode& n) {
         set(n, "maxLength", i64(3));
         set(n, "value", PropValue("e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81"));
       },
       "The initial text is longer than the maximum length"},
      {"PasswordInput", [](DesignNode& n) { set(n, "maxLength", i64(0)); set(n, "value", PropValue("abcd")); }, ""},
      {"WebView", [](DesignNode& n) { set(n, "url", PropValue("about:blank")); }, ""},
      {"WebView", [](DesignNode& n) { set(n, "url", PropValue("example.com")); },
       "WebView url must be about:blank or an http(s) address with a host"},
      {"WebView", [](DesignNode& n) { set(n, "url", PropValue("")); },
       "WebView url must be about:blank or an http(s) address with a host"},
      {"Svg", [](DesignNode& n) { set(n, "path", PropValue("art/logo.SVG?v=2")); }, ""},
      {"Svg", [](DesignNode& n) { set(n, "path", PropValue("art/logo.png")); }, "Svg path must name an .svg file"},
      {"MediaView", [](DesignNode&) {}, ""},
      {"MediaView", [](DesignNode& n) { set(n, "source", PropValue("\\\\srv\\a.mp4")); },
       "MediaView source must be HTTP(S), a local path, or a local file URL"},
      {"NumberInput", [](DesignNode& n) { set(n, "value", PropValue(100.0)); }, ""},
      {"NumberInput", [](DesignNode& n) { set(n, "value", PropValue(100.5)); },
       "NumberInput requires min <= value <= max"},
      {"Slider", [](DesignNode& n) { set(n, "min", i64(7)); set(n, "max", i64(7)); set(n, "value", i64(7)); }, ""},
      {"Slider", [](DesignNode& n) { set(n, "step", i64(0)); }, "Slider requires min <= value <= max and step > 0"},
      {"Progress", [](DesignNode& n) { set(n, "min", i64(7)); set(n, "max", i64(7)); set(n, "value", i64(7)); },
       "Progress requires min < max and min <= value <= max"},
      {"DatePicker",
       [](DesignNode& n) { set(n, "min", PropValue("2024-05-01")); set(n, "value", PropValue("2020-01-01")); }, ""},
      {"DatePicker", [](DesignNode& n) { set(n, "min", PropValue("2024-05-02")); set(n, "max", PropValue("2024-05-01")); },
       "DatePicker requires min <= max"},
      {"DatePicker", [](DesignNode& n) { set(n, "min", PropValue("2024-13-40")); set(n, "max", PropValue("2024-12-31")); },
       ""},
      {"DatePicker", [](DesignNode& n) { set(n, "max", PropValue("2024/01/01")); }, "DatePicker values must use YYYY-MM-DD"},
      {"TimePicker", [](DesignNode& n) { set(n, "value", PropValue("")); set(n, "minuteStep", i64(60)); }, ""},
      {"TimePicker", [](DesignNode& n) { set(n, "minuteStep", i64(0)); },
       "TimePicker requires HH:MM and a minute step from 1 to 60"},
      {"TimePicker", [](DesignNode& n) { set(n, "value", PropValue("7:30")); },
       "TimePicker requires HH:MM and a minute step from 1 to 60"},
      {"Rate", [](DesignNode& n) { set(n, "value", i64(6)); }, "Rate value cannot exceed max"},
      {"Chart", [](DesignNode& n) { set(n, "type", i64(2)); set(n, "labels", PropValue("")); set(n, "data", PropValue(repeatJoined("1", 32))); }, ""},
      {"Chart", [](DesignNode& n) { set(n, "type", i64(2)); set(n, "labels", PropValue("")); set(n, "data", PropValue(repeatJoined("1", 33))); },
       "Chart data exceeds the selected chart type limit"},
      {"Chart", [](DesignNode& n) { set(n, "type", i64(2)); set(n, "labels", PropValue("")); set(n, "data", PropValue(repeatJoined("0", 32))); },
       "Pie chart requires a positive total"},
      {"Chart", [](DesignNode& n) { set(n, "labels", PropValue("")); set(n, "data", PropValue("0|0.0|0e3")); }, ""},
      {"Chart", [](DesignNode& n) { set(n, "data", PropValue("")); }, "Chart data exceeds the selected chart type limit"},
      {"Chart", [](DesignNode& n) { set(n, "data", PropValue("1|2")); set(n, "labels", PropValue("a|b|c")); },
       "Chart data exceeds the selected chart type limit"},
      {"Chart", [](DesignNode& n) { set(n, "labels", PropValue("")); set(n, "data", PropValue("1|+2")); },
       "Chart data must contain finite non-negative numbers"},
      {"Chart", [](DesignNode& n) { set(n, "labels", PropValue("")); set(n, "data", PropValue("1| 2")); },
       "Chart data must contain finite non-negative numbers"},
      {"Chart", [](DesignNode& n) { set(n, "labels", PropValue("")); set(n, "data", PropValue("1||2")); },
       "Chart data must contain finite non-negative numbers"},
      {"Chart", [](DesignNode& n) { set(n, "labels", PropValue("")); set(n, "data", PropValue("1|-2")); },
       "Chart data must contain finite non-negative numbers"},
      {"Chart", [](DesignNode& n) { set(n, "labels", PropValue("")); set(n, "data", PropValue("inf")); },
       "Chart data must contain finite non-negative numbers"},
      {"Pagination", [](DesignNode& n) { set(n, "total", i64(0)); set(n, "current", i64(1)); }, ""},
      {"Pagination", [](DesignNode& n) { set(n, "total", i64(0)); set(n, "current", i64(2)); },
       "Pagination current page is out of range"},
      {"Pagination", [](DesignNode& n) { set(n, "total", i64(21)); set(n, "current", i64(3)); }, ""},
      {"Pagination", [](DesignNode& n) { set(n, "page_size", i64(0)); }, "Pagination current page is out of range"},
      {"Combo", [](DesignNode& n) { set(n, "options", PropValue("")); }, ""},
      {"Combo", [](DesignNode& n) { set(n, "options", PropValue("")); set(n, "selected", i64(1)); },
       "Selected option index is out of range"},
      {"Sidebar", [](DesignNode& n) { set(n, "selected", i64(2)); }, ""},  // judged by its three items
      {"Tabs", [](DesignNode& n) { set(n, "selected", i64(-1)); }, "Selected option index is out of range"},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue("")); set(n, "comboColumns", PropValue("1=a|b")); },
       "DataView Combo column index is invalid"},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue("")); set(n, "comboColumns", PropValue("0=a|b")); }, ""},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue(repeatJoined("c", 1025))); },
       "DataView column count is invalid"},
      {"DataView", [](DesignNode& n) { set(n, "rows", PropValue(std::string(1024, '\t'))); },
       "DataView row contains too many cells"},
      // The grid cuts its titles at "|" and TAB, and takes no row with more
      // cells than titles, and at most 256 of each.
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue("a|b")); set(n, "rows", PropValue("1\t2\t3")); },
       "DataView row contains too many cells"},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue("a\tb|c")); set(n, "rows", PropValue("1\t2\t3")); }, ""},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue("")); set(n, "rows", PropValue(std::string(255, '\t'))); },
       ""},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue("")); set(n, "rows", PropValue(std::string(256, '\t'))); },
       "DataView row contains too many cells"},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue(repeatJoined("c", 256))); }, ""},
      {"DataView", [](DesignNode& n) { set(n, "columns", PropValue(repeatJoined("c", 129) + "\t" + repeatJoined("c", 128))); },
       "DataView column count is invalid"},
      {"Tree", [](DesignNode& n) { set(n, "nodes", PropValue("a\n  b\n    c\nd\n  e")); }, ""},
      {"Tree", [](DesignNode& n) { set(n, "nodes", PropValue("  a")); }, "Tree outline contains an invalid depth jump"},
      {"Tree", [](DesignNode& n) { set(n, "nodes", PropValue("a\n    b")); }, "Tree outline contains an invalid depth jump"},
      {"Tree", [](DesignNode& n) { set(n, "nodes", PropValue("")); }, ""},
      {"Button", [](DesignNode& n) { set(n, "maxW", i64(0)); set(n, "minW", i64(500)); }, ""},
      {"Button", [](DesignNode& n) { set(n, "maxW", i64(100)); set(n, "minW", i64(101)); },
       "Minimum element size cannot exceed maximum size"},
      {"ColorPicker", [](DesignNode& n) { set(n, "palette", PropValue(repeatJoined("0xFF112233", 64))); }, ""},
      {"ColorPicker", [](DesignNode& n) { set(n, "palette", PropValue(repeatJoined("0xFF112233", 65))); },
       "ColorPicker palette must contain 1 to 64 colors"},
      {"ColorPicker", [](DesignNode& n) { set(n, "palette", PropValue("0xFF112233|red")); },
       "ColorPicker palette contains an invalid ARGB color"},
  };
  for (const Case& c : cases) {
    Document doc;
    DesignNodePtr node = WidgetCatalog::instance().createNode(c.type, doc);
    // Stops the whole test when a widget's defaults fail, because the rows' verdicts would mean
    // nothing on such a base. It also shows that the check may be called without a message to
    // fill.
    ASSERT_TRUE(checkWidgetSemantics(*node, nullptr)) << c.type << " defaults must pass";
    c.change(*node);
    // A marker text, so that the passing branch can tell an unwritten message from one that was
    // cleared.
    std::string message = "untouched";
    const bool ok = checkWidgetSemantics(*node, &message);
    // Tests the first character: an empty failure text marks a row that must pass.
    if (*c.failure) {
      EXPECT_FALSE(ok) << c.type << ": " << c.failure;
      // Compares the full text, for example "Rate value cannot exceed max: Rate", so a row cannot
      // pass by breaking a different rule than the one it names.
      EXPECT_EQ(message, std::string(c.failure) + ": " + c.type);
    } else {
      EXPECT_TRUE(ok) << c.type << ": " << message;
      EXPECT_EQ(message, "untouched");
    }
  }
}

// Covers widgets that have no row above. The loop reads the catalog itself, so a definition added
// later is included without a change here.
TEST(WidgetRules, EveryCatalogDefaultPasses) {
  for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
    Document doc;
    DesignNodePtr node = WidgetCatalog::instance().createNode(def.type, doc);
    std::string message;
    // Uses EXPECT so that one run reports every failing definition; the message names the widget
    // type.
    EXPECT_TRUE(checkWidgetSemantics(*node, &message)) << message;
  }
}
