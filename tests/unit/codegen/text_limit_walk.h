#pragma once
// A walk over every text property of every widget type at the edges of what a
// design accepts: its longest accepted text and, for a list held in a text,
// its longest item and its most items, each beside the value one past that
// limit. And a reading of a generated script's library calls that checks
// every text they hand over against the limits the library's own rules set
// (the platform-neutral checks the exports run, or their numbers).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_text.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/import_readers.h"
#include "designer/document/document.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/document/validation/value_checks.h"
#include "src/core/base/text_limits.h"
#include "src/core/element/item_list.h"
#include "src/core/text/text_utils.h"
#include "src/services/formats/image_rules.h"
#include "src/services/media/media_rules.h"
#include "src/widgets/model/chart_data.h"
#include "src/widgets/model/data_view_types.h"
#include "src/widgets/model/text_pairs.h"

namespace kiv::designer::limit_walk {

struct TextLimitCase {
  std::string type;
  std::string key;
  std::string what;  // "text", "item", "items" or "empty item"
  TextItems items = TextItems::None;  // the property's list, if it holds one
  // Other properties the node needs so that its rules hold (a click action
  // for the dialog's texts).
  std::vector<std::pair<std::string, PropValue>> with;
  std::string accepted;  // the largest the design takes; empty: none for this edge
  std::string refused;   // one past it; empty: none for this edge
  PropValueProblem problem = PropValueProblem::None;  // why `refused` is refused
};

// Properties whose texts a rule of their widget or window holds to a shape
// of its own (a date, a time, colours, numbers, a window's id, a window
// title's 512 characters): the walk's plain texts do not fit them.
inline bool heldByWidgetRule(const std::string& type, const std::string& key) {
  static const std::set<std::pair<std::string, std::string>> held = {
      {"Window", "title"},       {"DatePicker", "value"}, {"DatePicker", "min"}, {"DatePicker", "max"},
      {"TimePicker", "value"},   {"ColorPicker", "palette"}, {"Chart", "data"},
  };
  return key == "opensWindow" || held.count({type, key}) != 0;
}

// A text of n units (ASCII) of the shape the property takes.
inline std::string shaped(const std::string& type, const std::string& key, std::size_t n) {
  if (type == "WebView" && key == "url") return "https://" + std::string(n - 8, 'a');
  if (type == "Svg" && key == "path") return std::string(n - 4, 'a') + ".svg";
  return std::string(n, 'a');
}

inline const char* separatorOf(TextItems items) {
  return items == TextItems::Outline || items == TextItems::TableRows ? "\n" : "|";
}

inline std::string joined(TextItems items, std::size_t count, const std::string& item) {
  std::string out;
  out.reserve(count * (item.size() + 1));
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += separatorOf(items);
    out += item;
  }
  return out;
}

inline std::vector<TextLimitCase> textLimitCases() {
  std::vector<TextLimitCase> cases;
  for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
    for (const PropSpec& propDef : def.props) {
      if (propDef.kind != PropKind::String && propDef.kind != PropKind::Multiline) continue;
      if (heldByWidgetRule(def.type, propDef.key)) continue;
      TextLimitCase base;
      base.type = def.type;
      base.key = propDef.key;
      base.items = propDef.textItems;
      if (propDef.key.rfind("msg", 0) == 0) base.with.push_back({"clickAction", PropValue(int64_t{2})});
      if (propDef.key.rfind("notify", 0) == 0) base.with.push_back({"clickAction", PropValue(int64_t{3})});
      // A grid's titles are held against its rows' cells: no rows here.
      if (def.type == "DataView" && propDef.key == "columns") base.with.push_back({"rows", PropValue(std::string())});
      const std::size_t bytes = static_cast<std::size_t>(maxStringBytes(propDef));
      const std::size_t whole =
          propDef.maxTextUnits != 0 ? std::min(bytes, static_cast<std::size_t>(propDef.maxTextUnits)) : bytes;
      if (propDef.textItems == TextItems::None) {
        TextLimitCase c = base;
        c.what = "text";
        c.accepted = shaped(def.type, propDef.key, whole);
        c.refused = shaped(def.type, propDef.key, whole + 1);
        c.problem = propDef.maxTextUnits != 0 && static_cast<std::size_t>(propDef.maxTextUnits) < bytes
                        ? PropValueProblem::TextTooLong
                        : PropValueProblem::TextTooLarge;
        cases.push_back(std::move(c));
        continue;
      }
      const std::size_t itemUnits = propDef.maxItemUnits != 0 ? static_cast<std::size_t>(propDef.maxItemUnits) : whole;
      // The whole text: items as long as they may be, up to the text's limit
      // or the most items.
      {
        TextLimitCase c = base;
        c.what = "text";
        std::size_t count = 0;
        while (c.accepted.size() < whole && (propDef.maxItems == 0 || count < static_cast<std::size_t>(propDef.maxItems))) {
          if (!c.accepted.empty()) c.accepted += separatorOf(propDef.textItems);
          c.accepted.append(std::min(itemUnits, whole - c.accepted.size()), 'a');
          ++count;
        }
        cases.push_back(std::move(c));
      }
      {
        TextLimitCase c = base;
        c.what = "item";
        c.accepted = std::string(itemUnits, 'a');
        c.refused = std::string(itemUnits + 1, 'a');
        c.problem = PropValueProblem::ItemTooLong;
        cases.push_back(std::move(c));
      }
      if (propDef.maxItems != 0) {
        TextLimitCase c = base;
        c.what = "items";
        c.accepted = joined(propDef.textItems, static_cast<std::size_t>(propDef.maxItems), "a");
        c.refused = joined(propDef.textItems, static_cast<std::size_t>(propDef.maxItems) + 1, "a");
        c.problem = PropValueProblem::TooManyItems;
        cases.push_back(std::move(c));
      }
      if (propDef.textItems == TextItems::Buttons) {
        TextLimitCase c = base;
        c.what = "empty item";
        c.refused = "a||b";
        c.problem = PropValueProblem::EmptyItem;
        cases.push_back(std::move(c));
      }
    }
  }
  return cases;
}

// A main window holding one node of the type named "probe", the case's other
// properties set, and the property under test holding `value`.
inline Document documentWith(const std::string& type, const std::string& key,
                             const std::vector<std::pair<std::string, PropValue>>& with, const std::string& value) {
  Document doc;
  doc.ensureMainSurface();
  DesignNodePtr root = WidgetCatalog::instance().createNode("Window", doc);
  DesignNodePtr node = WidgetCatalog::instance().createNode(type, doc);
  node->name = "probe";
  for (const auto& [k, v] : with) node->props.set(k, v);
  node->props.set(key, PropValue(value));
  assignContainerSlot(*root, std::move(node));
  doc.setActiveTree(std::move(root));
  return doc;
}

// Checks the design made of the case's refused value: `fault` gets the rule
// the design check names; the answer is "" when the check refuses the
// property for the case's reason, else what it did instead.
inline std::string refusalOf(const TextLimitCase& c, DesignFault& fault) {
  const Document doc = documentWith(c.type, c.key, c.with, c.refused);
  std::string message;
  if (visit_document<kReadOnlyValidation>(doc, &message, WindowReferences::Checked, &fault)) return "accepted";
  const bool expected =
      fault.rule == DesignRule::PropertyValue && fault.key == c.key && fault.valueProblem == c.problem;
  return expected ? "" : message;
}

// ---- the generated script's calls ------------------------------------------------------

// One call of a script line: its name and its arguments as written.
struct ScriptCall {
  std::string name;
  std::vector<std::string> args;
};

// The calls of the library's exports and of the script's own tree helper
// that a logical line makes, outer calls first.
inline std::vector<ScriptCall> callsOf(std::string_view line) {
  std::vector<ScriptCall> calls;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t start = std::min(line.find("_UI_", at), line.find(kTreeOutlineHelper, at));
    if (start == std::string_view::npos) break;
    std::size_t open = start;
    while (open < line.size() && (std::isalnum(static_cast<unsigned char>(line[open])) || line[open] == '_')) ++open;
    if (open >= line.size() || line[open] != '(') {
      at = open;
      continue;
    }
    // The closing parenthesis, outside double-quoted literals.
    int depth = 0;
    bool quoted = false;
    std::size_t close = open;
    for (; close < line.size(); ++close) {
      const char c = line[close];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
    }
    calls.push_back({std::string(line.substr(start, open - start)),
                     splitCallArgs(line.substr(open + 1, close > open ? close - open - 1 : 0))});
    at = open + 1;
  }
  return calls;
}

inline std::wstring argText(const ScriptCall& call, std::size_t index) {
  return index < call.args.size() ? fromUtf8(parseAu3StringExpr(call.args[index])) : std::wstring();
}

// What the library refuses of the call's texts, "" when it takes them all.
inline std::string refusedByLibrary(const ScriptCall& call) {
  const std::string& n = call.name;
  const auto longer = [&](std::size_t index, std::size_t limit) -> std::string {
    const std::wstring text = argText(call, index);
    return text.size() > limit ? n + " argument " + std::to_string(index) + " has " + std::to_string(text.size()) +
                                     " units, more than " + std::to_string(limit)
                               : "";
  };
  const auto itemList = [&](std::size_t index) -> std::string {
    const std::wstring text = argText(call, index);
    return mui::validate_item_list(text.c_str()) ? "" : n + " refuses its item list (argument " + std::to_string(index) + ")";
  };
  const auto imageSource = [&](std::size_t index) -> std::string {
    const std::wstring text = argText(call, index);
    if (text.size() > mui::kImageSourceLimit) return longer(index, mui::kImageSourceLimit);
    if ((mui::starts_with(text, L"http://") || mui::starts_with(text, L"https://")) && text.size() > mui::kMaxUrlLength)
      return longer(index, mui::kMaxUrlLength);
    return "";
  };
  const std::size_t E = mui::kElementTextLimit;
  std::string out;
  const auto add = [&out](const std::string& why) {
    if (!why.empty()) out += why + "\n";
  };
  static const std::set<std::string> oneText = {"_UI_Text", "_UI_Button", "_UI_Heading", "_UI_Icon", "_UI_Checkbox",
                                                "_UI_Switch", "_UI_Tag", "_UI_Badge", "_UI_TooltipSetText"};
  static const std::set<std::string> itemLists = {"_UI_Radio", "_UI_Combo", "_UI_Segmented", "_UI_Tabs",
                                                  "_UI_Steps", "_UI_Breadcrumb", "_UI_Sidebar", "_UI_ContextMenu"};
  if (oneText.count(n)) {
    add(longer(2, E));
  } else if (itemLists.count(n)) {
    add(itemList(2));
  } else if (n == "_UI_Link" || n == "_UI_Card" || n == "_UI_Popover" || n == "_UI_IconButton") {
    add(longer(2, E));
    add(longer(3, E));
  } else if (n == "_UI_Statistic") {
    for (std::size_t i = 2; i <= 4; ++i) add(longer(i, E));
  } else if (n == "_UI_Menu") {
    add(longer(2, E));
    add(itemList(3));
  } else if (n == "_UI_Timeline" || n == "_UI_Descriptions") {
    const std::size_t list = n == "_UI_Timeline" ? 2 : 3;
    if (n == "_UI_Descriptions") add(longer(2, E));
    const std::wstring text = argText(call, list);
    if (mui::TextPairs::check_list_text(text.c_str()) != mui::LastErrorCode::Success) add(n + " refuses its pairs");
  } else if (n == "_UI_Input" || n == "_UI_PasswordInput" || n == "_UI_TextArea") {
    add(longer(2, mui::kPlaceholderLimit));
    add(longer(3, mui::kEditorTextLimit));
  } else if (n == "_UI_AutoComplete") {
    add(itemList(2));
    add(longer(3, mui::kPlaceholderLimit));
  } else if (n == "_UI_Image" || n == "_UI_SvgSetFile") {
    add(imageSource(2));
    if (n == "_UI_SvgSetFile" && !mui::is_svg_path(argText(call, 2))) add(n + " is given no .svg file");
  } else if (n == "_UI_Avatar") {
    add(longer(2, E));
    add(imageSource(3));
  } else if (n == "_UI_SvgSetMarkup") {
    add(longer(2, mui::kSvgMarkupLimit));
  } else if (n == "_UI_MediaView") {
    add(longer(2, mui::kMediaSourceLimit));
  } else if (n == "_UI_WebView") {
    const std::wstring url = argText(call, 2);
    if (!mui::is_valid_url_text(url.c_str(), url.size())) add(n + " is given no address it opens");
  } else if (n == "_UI_Drawer") {
    add(longer(1, E));
  } else if (n == "_UI_TreeAdd") {
    add(longer(3, mui::kTreeNodeTextLimit));
  } else if (n == kTreeOutlineHelper) {
    const std::vector<TreeLine> lines = parseTreeText(parseAu3StringExpr(call.args.size() > 2 ? call.args[2] : ""));
    if (lines.size() > mui::kMaxTreeNodes) add(n + " adds more nodes than a tree holds");
    for (const TreeLine& line : lines)
      if (fromUtf8(line.text).size() > mui::kTreeNodeTextLimit) {
        add(n + " adds a node longer than the library takes");
        break;
      }
  } else if (n == "_UI_DataView") {
    const std::wstring columns = argText(call, 2), rows = argText(call, 3);
    mui::DataViewTable table;
    if (columns.size() > mui::kDataViewTextLimit || rows.size() > mui::kDataViewTextLimit ||
        mui::parse_creation_texts(columns, rows, table) != mui::LastErrorCode::Success) {
      add(n + " refuses its columns and rows");
    }
  } else if (n == "_UI_Chart") {
    static const std::vector<std::string> kinds = {"$KIV_CHART_LINE", "$KIV_CHART_BAR", "$KIV_CHART_PIE",
                                                   "$KIV_CHART_AREA"};
    const auto kind = std::find(kinds.begin(), kinds.end(), call.args.size() > 2 ? call.args[2] : "");
    mui::ChartData data;
    const std::wstring values = argText(call, 3), labels = argText(call, 4);
    if (mui::parse_chart_data(static_cast<int32_t>(kind - kinds.begin()), values.c_str(), labels.c_str(), data) !=
        mui::LastErrorCode::Success) {
      add(n + " refuses its values and labels");
    }
  } else if (n == "_UI_Dialog") {
    add(longer(1, E));
    add(longer(2, E));
    const std::wstring buttons = argText(call, 3);
    if (!buttons.empty()) {
      const std::vector<std::wstring> items = mui::split_items(buttons.c_str());
      if (items.empty() || items.size() > static_cast<std::size_t>(mui::kDialogMaxButtons)) add(n + " button count");
      for (const std::wstring& item : items)
        if (item.empty() || item.size() > E) add(n + " refuses a button");
    }
  } else if (n == "_UI_Notify") {
    add(longer(1, E));
    add(longer(2, E));
    if (argText(call, 1).empty() && argText(call, 2).empty()) add(n + " has neither a title nor a body");
  }
  return out;
}

// What the library would refuse of every call the script makes, one reason a line.
inline std::string refusedCalls(const std::string& script) {
  std::string out;
  ScriptLineReader reader(script);
  std::string line;
  while (reader.next(line)) {
    if (line.empty() || line[0] == ';') continue;
    for (const ScriptCall& call : callsOf(line)) out += refusedByLibrary(call);
  }
  return out;
}

}  // namespace kiv::designer::limit_walk
