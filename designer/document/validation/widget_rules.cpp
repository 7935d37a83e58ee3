/*
 * Finds the rules that a widget's properties break when taken together, such as a minimum above a
 * maximum or a page beyond the last tab. brokenWidgetRules runs the click action check, then the
 * checks of the node's type, then those on size, palette and tab pages, and collects the broken
 * rules in that order. brokenWidgetRule keeps the first of them, and checkWidgetSemantics turns it
 * into a message. A RuleScope narrows the search to the design's own rules or to the library's
 * limits, which isLibraryLimit tells apart. The node is only read.
 */
#include "designer/document/validation/widget_rules.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/value_checks.h"
#include "src/core/text/grapheme.h"
#include "src/core/text/text_utils.h"
#include "src/services/formats/image_rules.h"
#include "src/widgets/model/data_view_types.h"

namespace kiv::designer {
namespace {

// The data grid takes at most this many columns, and as many cells in a row.
constexpr std::size_t kMaxDataViewColumns = mui::kDataViewMaxColumns;
// For a pie chart this replaces the limit on points; either one applies to the data and to the
// labels.
constexpr std::size_t kMaxPieSlices = 32;
constexpr std::size_t kMaxChartPoints = 100000;
// The PaletteCount message in widgetRuleText spells this number out, so the two have to change
// together.
constexpr std::size_t kMaxPaletteColors = 64;

// Each check returns the first broken rule for the node, or None.
using Rule = WidgetRule;
using R = WidgetRule;

// Whether a check looks at the rule: every rule, only the design's own, or
// only the library's limits.
bool inScope(Rule rule, RuleScope scope) {
  switch (scope) {
    case RuleScope::All: return true;
    case RuleScope::Design: return !isLibraryLimit(rule);
    case RuleScope::LibraryLimits: return isLibraryLimit(rule);
  }
  // Reached only by a value that is none of the enumerators; such a scope takes in every rule.
  return true;
}

// The rule when the scope looks at it and it is broken, else None.
Rule brokenIn(Rule rule, bool broken, RuleScope scope) { return broken && inScope(rule, scope) ? rule : R::None; }

// Checks in stages: the range, then the fields, then the notification's text. A node that fails an
// early stage goes no further, so under LibraryLimits an inconsistent click action gives None and
// its notification text is not judged.
Rule clickActionRule(const DesignNode& node, RuleScope scope) {
  const WidgetDef* def = WidgetCatalog::instance().find(node.type);
  // Widgets that are not in the catalog or cannot carry a click action have nothing to check.
  if (!def || !def->textProp.caps[kCapClickAction]) return R::None;
  const int64_t action = node.props.getInt("clickAction", 0);
  if (action < 0 || action > 3) return brokenIn(R::ClickActionRange, true, scope);
  const bool opens = !node.props.getString("opensWindow", "").empty();
  const bool message = !node.props.getString("msgBody", "").empty();
  const bool notify = !node.props.getString("notifyBody", "").empty();
  bool consistent = false;
  // Each action allows only its own fields to be filled. Action 1 also requires its window, while
  // 2 and 3 accept an empty body of their own. The range check above ensures that one of these
  // cases is taken.
  switch (action) {
    case 0: consistent = !opens && !message && !notify; break;
    case 1: consistent = opens && !message && !notify; break;
    case 2: consistent = !opens && !notify; break;
    case 3: consistent = !opens && !message; break;
  }
  if (!consistent) return brokenIn(R::ClickActionFields, true, scope);
  // A notification shows its title, its body or both; with neither it is refused.
  return brokenIn(R::NotifyText,
                  action == 3 && node.props.getString("notifyTitle", "").empty() &&
                      node.props.getString("notifyBody", "").empty(),
                  scope);
}

Rule datePickerRule(const DesignNode& node) {
  // The bounds start at 0001-01-01 and 9999-12-31, written as year, month and day digits, so a
  // missing min or max never breaks the order.
  int64_t bounds[2] = {10101, 99991231};
  const char* keys[3] = {"value", "min", "max"};
  for (int i = 0; i < 3; ++i) {
    const std::string text = node.props.getString(keys[i], "");
    if (text.empty()) continue;
    int32_t y = 0, m = 0, d = 0;
    if (!parseDateYmd(text, y, m, d)) return R::DateFormat;
    // Packs the date so that numbers compare as dates do: 2024-03-05 becomes 20240305. Index 0 is
    // the value, which is checked for its format alone and does not take part in the order.
    if (i > 0) bounds[i - 1] = int64_t{y} * 10000 + m * 100 + d;
  }
  return bounds[0] > bounds[1] ? R::DateOrder : R::None;
}

// A chart value: the whole field is one finite, non-negative decimal number in
// the classic notation (no sign but a leading minus, no blanks).
bool parseChartValue(const std::string& field, double& value) {
  // from_chars would not take a leading plus either; the empty test also keeps field[0] from being
  // read on an empty field.
  if (field.empty() || field[0] == '+') return false;
  const char* first = field.data();
  const char* last = first + field.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // The number must use up the whole field, so "12px" fails here, and so does "1e400", which is
  // out of range for a double.
  if (error != std::errc() || end != last) return false;
  // from_chars also reads "inf" and "nan", which isfinite refuses. "-0" passes, since negative
  // zero equals zero.
  return std::isfinite(value) && value >= 0.0;
}

Rule chartRule(const DesignNode& node) {
  const int64_t chartType = node.props.getInt("type", 0);
  const std::string data = node.props.getString("data", "");
  // Type 2 is the pie chart, the one type with the smaller limit and with a total to check at the
  // end.
  const std::size_t limit = chartType == 2 ? kMaxPieSlices : kMaxChartPoints;
  const std::size_t dataFields = countPipeFields(data);
  const std::size_t labelFields = countPipeFields(node.props.getString("labels", ""));
  // Counted before the data is split, so that a text over the limit is refused without building
  // its fields. A chart without data fails here too. Labels may be fewer than the values but not
  // more.
  if (dataFields == 0 || dataFields > limit || labelFields > limit || labelFields > dataFields)
    return R::ChartLimit;
  bool positive = false;
  for (const std::string& field : splitPipe(data)) {
    double value = 0.0;
    if (!parseChartValue(field, value)) return R::ChartNumbers;
    positive = positive || value > 0.0;
  }
  // No value is negative by now, so the total is positive exactly when at least one value is;
  // there is no need to add them up.
  return chartType == 2 && !positive ? R::PieTotal : R::None;
}

Rule paginationRule(const DesignNode& node) {
  const int64_t total = node.props.getInt("total", 0);
  const int64_t pageSize = node.props.getInt("page_size", 10);
  const int64_t current = node.props.getInt("current", 1);
  constexpr Rule kText = R::PaginationCurrent;
  // Must come before the division below, which a page size of 0 would break.
  if (pageSize <= 0) return kText;
  // Properties hold 32-bit values once validated, but the sum is kept safe for any input.
  int64_t pages = 1;
  // Rounds up without adding to total, which could overflow: 95 entries at 10 a page give 9 + 1 =
  // 10 pages, and 90 give 9. With no entries there is still one page, so current 1 stays valid.
  if (total > 0) pages = total / pageSize + (total % pageSize != 0 ? 1 : 0);
  if (pages < 1) pages = 1;
  return current >= 1 && current <= pages ? R::None : kText;
}

// The most cells a row of the grid may hold: no more than there are columns
// (when there are any), nor more than the grid takes.
std::size_t dataViewCellLimit(std::size_t titles) {
  // Three titles allow three cells in a row; with no titles, or with too many, the grid's own
  // maximum applies.
  return titles > 0 && titles < kMaxDataViewColumns ? titles : kMaxDataViewColumns;
}

// Each of the grid's rules is looked at on its own: a grid whose columns are
// beyond the limit still has its rows checked, so that each value beyond a
// limit is a flag of its own.
void dataViewRules(const DesignNode& node, RuleScope scope, std::vector<Rule>& broken) {
  const std::string columnText = node.props.getString("columns", "");
  const std::size_t titles = dataViewColumnCount(columnText);
  if (const Rule rule = brokenIn(R::DataViewColumns, titles > kMaxDataViewColumns, scope); rule != R::None)
    broken.push_back(rule);
  // The scope is asked first, so that the rows, which can be long, are not walked for a rule
  // nobody asked about.
  if (inScope(R::DataViewCells, scope) && firstRowOverCellLimit(node).row != 0) broken.push_back(R::DataViewCells);
  if (!inScope(R::DataViewComboColumn, scope)) return;
  const std::size_t columns = splitPipe(columnText).size();
  // The first bad index settles the rule, so it is reported once however many lines break it. The
  // sign is tested before the cast, which would turn a negative index into a huge one.
  for (const auto& [index, text] : parseIndexedLines(node.props.getString("comboColumns", "")))
    if (index < 0 || static_cast<std::size_t>(index) >= columns) {
      broken.push_back(R::DataViewComboColumn);
      return;
    }
}

Rule treeRule(const DesignNode& node) {
  const PropValue* nodes = node.props.find("nodes");
  if (nodes == nullptr || nodes->tag != PropValue::kString) return R::None;
  // Starting at -1 makes 0 the only depth allowed for the first line.
  int32_t previous = -1;
  Rule rule = R::None;
  forEachTreeLine(nodes->stringValue, [&](int32_t depth, std::string_view) {
    // A line may lie at most one level below the line before it, but may climb back any number of
    // levels: depths 0, 1, 0 are fine, while 0, 1, 3 break the rule at 3. The sum is done in 64
    // bits so that it cannot overflow.
    if (int64_t{depth} > int64_t{previous} + 1) rule = R::TreeDepth;
    previous = depth;
    // Stops the walk at the first jump.
    return rule == R::None;
  });
  return rule;
}

Rule paletteRule(const DesignNode& node) {
  const std::string palette = node.props.getString("palette", "");
  // An empty palette breaks no rule; the count applies only once there is a text.
  if (palette.empty()) return R::None;
  const std::vector<std::string> entries = splitPipe(palette);
  if (entries.size() > kMaxPaletteColors) return R::PaletteCount;
  for (const std::string& entry : entries) {
    uint32_t argb = 0;
    if (!parseUInt32(entry, argb)) return R::PaletteColor;
  }
  return R::None;
}

// An editor's first text holds at most as many characters (grapheme clusters)
// as its maximum length, which the editor would otherwise refuse.
Rule editMaxLengthRule(const DesignNode& node) {
  const int64_t maxLength = node.props.getInt("maxLength", 0);
  // A maximum of 0 or less sets no limit here.
  if (maxLength <= 0) return R::None;
  const std::string value = node.props.getString("value", "");
  // A cluster is at least one byte: a short text cannot hold too many.
  if (static_cast<int64_t>(value.size()) <= maxLength) return R::None;
  // Only a text with more bytes than the maximum is converted and counted. Three emoji of four
  // bytes each are 12 bytes but three clusters, so they fit a maximum of 3.
  return mui::grapheme_count(fromUtf8(value)) <= maxLength ? R::None : R::EditMaxLength;
}

// The address a web view opens first: "about:blank" or an http(s) address
// with a host, without blanks, quotes, backslashes or control characters.
Rule webAddressRule(const DesignNode& node) {
  const std::wstring url = fromUtf8(node.props.getString("url", ""));
  return mui::is_valid_url_text(url.c_str(), url.size()) ? R::None : R::WebAddress;
}

// Gives at most one rule, from the branch of the node's type. The grid has no branch here because
// it can break several rules at once; brokenWidgetRules sends it to dataViewRules instead.
Rule typeRules(const DesignNode& node) {
  const PropertyMap& p = node.props;
  const std::string& type = node.type;
  if (type == "MediaView")
    return isAllowedMediaSource(p.getString("source", "")) ? R::None : R::MediaSource;
  if (type == "NumberInput") {
    const double min = p.getDouble("min", 0.0), max = p.getDouble("max", 100.0), value = p.getDouble("value", 0.0);
    // Written as comparisons that must hold, so a NaN in any of the three makes one false and the
    // rule counts as broken.
    return min <= max && min <= value && value <= max ? R::None : R::NumberInputRange;
  }
  if (type == "Slider") {
    const int64_t min = p.getInt("min", 0), max = p.getInt("max", 100), value = p.getInt("value", 0);
    return min <= max && min <= value && value <= max && p.getInt("step", 1) > 0 ? R::None : R::SliderRange;
  }
  if (type == "Progress") {
    const int64_t min = p.getInt("min", 0), max = p.getInt("max", 100), value = p.getInt("value", 0);
    // Stricter than the slider above: min and max may not be equal, so a range from 0 to 0 is
    // refused.
    return min < max && min <= value && value <= max ? R::None : R::ProgressRange;
  }
  if (type == "DatePicker") return datePickerRule(node);
  if (type == "TimePicker") {
    const std::string value = p.getString("value", "");
    const int64_t step = p.getInt("minuteStep", 5);
    return (value.empty() || isValidHourMinute(value)) && step >= 1 && step <= 60 ? R::None : R::TimeFormat;
  }
  if (type == "Rate") return p.getInt("value", 0) <= p.getInt("max", 5) ? R::None : R::RateMax;
  if (type == "Chart") return chartRule(node);
  if (type == "Pagination") return paginationRule(node);
  // A type with a list of choices is recognized by having a key here. Indexes start at 0, so three
  // choices accept 0 to 2, and the sign is tested before the cast to unsigned.
  if (const char* listKey = selectedListKey(type)) {
    const std::size_t count = splitPipe(p.getString(listKey, "")).size();
    const int64_t selected = p.getInt("selected", 0);
    return selected >= 0 && static_cast<uint64_t>(selected) < count ? R::None : R::SelectedIndex;
  }
  if (type == "Tree") return treeRule(node);
  if (type == "Input" || type == "PasswordInput" || type == "TextArea") return editMaxLengthRule(node);
  if (type == "WebView") return webAddressRule(node);
  if (type == "Svg") {
    // A file is an SVG file by its name; markup needs none.
    const std::string path = p.getString("path", "");
    return path.empty() || mui::is_svg_path(fromUtf8(path)) ? R::None : R::SvgPath;
  }
  return R::None;
}

// The type's rule within the scope.
Rule typeRulesIn(const DesignNode& node, RuleScope scope) {
  // Filtering afterwards hides nothing, as no branch of typeRules mixes design rules with library
  // limits. A branch that did would have to take the scope itself, as clickActionRule does, or a
  // broken design rule could mask a limit.
  const Rule rule = typeRules(node);
  return inScope(rule, scope) ? rule : R::None;
}

Rule sizeLimitRule(const DesignNode& node) {
  const PropertyMap& p = node.props;
  const int64_t maxW = p.getInt("maxW", 0), maxH = p.getInt("maxH", 0);
  // A maximum of 0 means no maximum, so the minimum is compared only when one is set: minW 200
  // with maxW 100 is broken, with maxW 0 it is not.
  if ((maxW > 0 && p.getInt("minW", 0) > maxW) || (maxH > 0 && p.getInt("minH", 0) > maxH))
    return R::SizeLimits;
  return R::None;
}

}  // namespace

// dataViewRules and firstRowOverCellLimit both count titles through this function, so the column
// rule and the cell limit rest on the same number.
std::size_t dataViewColumnCount(const std::string& columns) { return splitColumnTitles(columns).size(); }

// Names the property that holds the choices which "selected" points into, or answers null for a
// type without such a list; callers must test for null.
const char* selectedListKey(const std::string& type) {
  if (type == "Sidebar") return "items";
  if (type == "Radio" || type == "Combo" || type == "Segmented" || type == "Tabs" || type == "Steps") return "options";
  return nullptr;
}

// A rule that is not listed counts as one of the design's own. The rules listed here are the same
// ones for which widgetRuleKey names a property, so a new limit belongs in both.
bool isLibraryLimit(WidgetRule rule) {
  switch (rule) {
    case R::DataViewColumns:
    case R::DataViewCells:
    case R::NotifyText:
    case R::EditMaxLength:
    case R::WebAddress:
    case R::SvgPath:
    case R::TabsPage: return true;
    default: return false;
  }
}

// Where a limit involves two properties, one stands for both: an overlong first text is put down
// to "value", not "maxLength", and a notification without text to "notifyTitle".
const char* widgetRuleKey(WidgetRule rule) {
  switch (rule) {
    case R::DataViewColumns: return "columns";
    case R::DataViewCells: return "rows";
    case R::NotifyText: return "notifyTitle";
    case R::EditMaxLength: return "value";
    case R::WebAddress: return "url";
    case R::SvgPath: return "path";
    case R::TabsPage: return "options";
    default: return "";
  }
}

// The order of the checks is part of the result, because brokenWidgetRule reports the first entry.
std::vector<WidgetRule> brokenWidgetRules(const DesignNode& node, RuleScope scope) {
  std::vector<Rule> broken;
  const auto add = [&broken](Rule rule) {
    if (rule != R::None) broken.push_back(rule);
  };
  add(clickActionRule(node, scope));
  if (node.type == "DataView")
    dataViewRules(node, scope, broken);
  else
    add(typeRulesIn(node, scope));
  if (inScope(R::SizeLimits, scope)) add(sizeLimitRule(node));
  // Asking for PaletteCount covers PaletteColor as well, since neither is a library limit and so
  // both fall under the same scopes.
  if (node.type == "ColorPicker" && inScope(R::PaletteCount, scope)) add(paletteRule(node));
  // A page of 0 or more marks a page found beyond the tabs; a negative one means that there is
  // none.
  if (node.type == "Tabs") add(brokenIn(R::TabsPage, firstTabsPageOffTabs(node).page >= 0, scope));
  return broken;
}

WidgetRule brokenWidgetRule(const DesignNode& node, RuleScope scope) {
  const std::vector<Rule> broken = brokenWidgetRules(node, scope);
  return broken.empty() ? R::None : broken.front();
}

// The limit is filled in whatever the outcome, while row stays 0 when no row is at fault or "rows"
// holds no text. With three columns, a second row of four cells gives row 2, cells 4 and limit 3.
RowOverCellLimit firstRowOverCellLimit(const DesignNode& node) {
  const std::size_t limit = dataViewCellLimit(dataViewColumnCount(node.props.getString("columns", "")));
  RowOverCellLimit found{0, 0, limit};
  const PropValue* rows = node.props.find("rows");
  if (rows == nullptr || rows->tag != PropValue::kString) return found;
  // The rows are counted where they lie and up to the first one at fault:
  // they can hold megabytes, and every edit of the grid looks at them.
  std::size_t row = 0;
  forEachTsvRow(rows->stringValue, [&](std::string_view line) {
    ++row;
    const std::size_t cells = tsvCellCount(line);
    if (cells <= limit) return true;
    found = {row, cells, limit};
    // Returning false ends the walk, so later rows are not counted.
    return false;
  });
  return found;
}

// Looks at the child widgets before the selected page, so a child that lies off the tabs is the
// one reported when both are at fault.
TabsPageOffTabs firstTabsPageOffTabs(const DesignNode& node) {
  TabsPageOffTabs found;
  found.tabs = tabPageCount(node.props.getString("options", ""));
  // Pages count from 0: with three tabs, page 3 is the first one off them. Negative pages are not
  // judged here.
  const auto offTabs = [&found](int64_t page) { return page >= 0 && static_cast<uint64_t>(page) >= found.tabs; };
  for (const DesignNodePtr& child : node.children)
    if (child && offTabs(child->slot)) {
      found.page = child->slot;
      // Points at the child owned by the node, so it is valid only as long as that child lives. It
      // is not set when the selected page is at fault.
      found.child = child.get();
      return found;
    }
  if (const int64_t selected = node.props.getInt("selected", 0); offTabs(selected)) found.page = selected;
  return found;
}

const char* widgetRuleText(WidgetRule rule) {
  // There is no default case, so that a compiler can warn when a new rule has no text. The texts
  // carry no full stop, as checkWidgetSemantics appends a colon and the type.
  switch (rule) {
    case R::ClickActionRange: return "Click action is outside the supported range";
    case R::ClickActionFields: return "Click action fields are inconsistent";
    case R::MediaSource: return "MediaView source must be HTTP(S), a local path, or a local file URL";
    case R::NumberInputRange: return "NumberInput requires min <= value <= max";
    case R::SliderRange: return "Slider requires min <= value <= max and step > 0";
    case R::ProgressRange: return "Progress requires min < max and min <= value <= max";
    case R::DateFormat: return "DatePicker values must use YYYY-MM-DD";
    case R::DateOrder: return "DatePicker requires min <= max";
    case R::TimeFormat: return "TimePicker requires HH:MM and a minute step from 1 to 60";
    case R::RateMax: return "Rate value cannot exceed max";
    case R::ChartLimit: return "Chart data exceeds the selected chart type limit";
    case R::ChartNumbers: return "Chart data must contain finite non-negative numbers";
    case R::PieTotal: return "Pie chart requires a positive total";
    case R::PaginationCurrent: return "Pagination current page is out of range";
    case R::SelectedIndex: return "Selected option index is out of range";
    case R::DataViewColumns: return "DataView column count is invalid";
    case R::DataViewCells: return "DataView row contains too many cells";
    case R::DataViewComboColumn: return "DataView Combo column index is invalid";
    case R::TreeDepth: return "Tree outline contains an invalid depth jump";
    case R::SizeLimits: return "Minimum element size cannot exceed maximum size";
    case R::PaletteCount: return "ColorPicker palette must contain 1 to 64 colors";
    case R::PaletteColor: return "ColorPicker palette contains an invalid ARGB color";
    case R::NotifyText: return "A notification needs a title or a body";
    case R::EditMaxLength: return "The initial text is longer than the maximum length";
    case R::WebAddress: return "WebView url must be about:blank or an http(s) address with a host";
    case R::SvgPath: return "Svg path must name an .svg file";
    case R::TabsPage: return "Tabs page must lie on a tab the titles make";
    case R::None: break;
  }
  return "";
}

// Names only the first broken rule even when there are several, and leaves the message untouched
// when there is none.
bool checkWidgetSemantics(const DesignNode& node, std::string* message) {
  const Rule failure = brokenWidgetRule(node);
  if (failure == R::None) return true;
  if (message) *message = std::string(widgetRuleText(failure)) + ": " + node.type;
  return false;
}

}  // namespace kiv::designer
