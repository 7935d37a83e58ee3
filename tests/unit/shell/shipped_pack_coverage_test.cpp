// The shipped English pack against everything the designer looks up: the ids
// of the fixed families, the widget catalog's names, labels, option lists and
// new-control defaults, and every literal text the designer's sources pass to
// the lookups. A text the pack lacks would show in Chinese in English mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/handler_names.h"
#include "designer/document/document.h"
#include "designer/language/language_packs.h"
#include "designer/language/translation.h"
#include "tests/unit/catalog/golden.h"
#include "tests/unit/shell/pack_state.h"

namespace kiv::designer {
namespace {

// Han characters, CJK punctuation and full-width forms: left untranslated.
bool holdsChinese(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xE3 && lead <= 0xE9) return true;
    if (lead == 0xEF && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xFE) == 0xBC) return true;
  }
  return false;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A C++ string literal's body with its escapes decoded (the ones the sources use).
std::string decodeLiteral(const std::string& body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    const char next = body[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

class ShippedPack : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_GT(parseLanguagePack("en", catalog_test::readFile(catalog_test::sourcePath("designer/app/lang/en.lang")), &error),
              0u)
        << error;
    currentLanguage() = "en";
  }
  bool has(const std::string& key) const { return languagePacks().at("en").count(key) != 0; }

  PackState packs_;  // no pack before the case, none after it
};

TEST_F(ShippedPack, HoldsEveryIdLookedUpById) {
  std::vector<std::string> ids = {"meta.language_name", "app.name", "inspector.event_label", "dialog.unsaved_changes",
                                  "designer.version_label"};
  for (const char* key : {"new", "save", "open", "undo", "redo", "delete", "move_up", "move_down", "generate", "import",
                          "copy", "preview_code", "preview_window", "about", "grid_on", "grid_off"}) {
    ids.push_back(std::string("toolbar.") + key);
  }
  for (const char* key : {"edit_text", "edit_tree", "edit_dataview", "choose_image", "choose_svg", "choose_media",
                          "copy", "paste", "paste_into", "duplicate", "delete", "select_parent", "move_up",
                          "move_down", "properties", "align_left", "align_hcenter", "align_right", "align_top",
                          "align_vcenter", "align_bottom", "distribute_h", "distribute_v", "match_width",
                          "match_height", "match_size", "group", "ungroup"}) {
    ids.push_back(std::string("context.") + key);
  }
  for (const char* key : {"click", "change", "value", "number", "key", "media", "dataview_row_double_click",
                          "tree_select", "tree_double_click", "dataview_cell_click", "dataview_reorder",
                          "dataview_check", "tree_reorder", "window_close", "window_resize", "window_before_close"}) {
    ids.push_back(std::string("event.") + key);
  }
  std::string missing;
  for (const std::string& id : ids) {
    if (!has(id) || holdsChinese(trKeyUtf8(id, "?"))) missing += id + "\n";
  }
  EXPECT_EQ(missing, "");
}

TEST_F(ShippedPack, TranslatesTheWidgetCatalog) {
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  std::string missing;
  for (const WidgetDef& def : catalog.definitions()) {
    if (holdsChinese(tr(def.displayName))) missing += "name " + def.displayName + "\n";
    const std::string prefix = "property." + lowerAscii(def.type) + ".";
    for (const PropSpec& propDef : def.props) {
      if (holdsChinese(trKeyUtf8(prefix + propDef.key, propDef.label))) missing += "label " + propDef.label + "\n";
      if (!propDef.group.empty() && holdsChinese(tr(propDef.group))) missing += "section " + propDef.group + "\n";
      if (propDef.options.empty()) continue;
      std::string list;
      for (const std::string& option : propDef.options) list += (list.empty() ? "" : "|") + option;
      // A list with another item count falls back to the source, so this also checks the count.
      if (holdsChinese(tr(list))) missing += "options " + list + "\n";
    }
    Document document;
    std::unique_ptr<DesignNode> node = localizedPropertyDefault(catalog, def.type, document);
    ASSERT_NE(node, nullptr) << def.type;
    for (const auto& [key, value] : node->props) {
      if (value.tag == PropValue::kString && holdsChinese(value.stringValue)) {
        missing += "default " + def.type + "." + key + " " + value.stringValue + "\n";
      }
    }
  }
  EXPECT_EQ(missing, "");
}

// The reasons a handler name is refused for, looked up by their source text
// (they come from the script generator, so the literal scan below misses
// them): in English the message reads as one sentence.
TEST_F(ShippedPack, TranslatesTheHandlerClashReasons) {
  const struct {
    HandlerNameClash kind;
    const char* english;
  } cases[] = {
      {HandlerNameClash::BuiltInFunction, "is an AutoIt built-in function; rename the handler"},
      {HandlerNameClash::LibraryFunction, "is a KIV library function; rename the handler"},
      {HandlerNameClash::GeneratedFunction, "is a function the generated script defines; rename the handler"},
  };
  for (const auto& c : cases) EXPECT_EQ(tr(handlerClashReason(c.kind)), c.english);
  const HandlerClash clash{"Button $idLogin", "click", "Run", HandlerNameClash::BuiltInFunction};
  EXPECT_EQ(describeHandlerClash(clash, tr(handlerClashReason(clash.kind))),
            "Button $idLogin, click: \"Run\" is an AutoIt built-in function; rename the handler");
}

// A source text with two meanings ("标题": the Heading widget and a title;
// "标签": the Tag widget and a label; "提示": a notice and a tooltip) reads
// right in each place: widget names by source text, field labels by their ids.
TEST_F(ShippedPack, TextsWithTwoMeaningsReadRightInEachPlace) {
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  struct Case {
    std::string what;
    std::function<std::string()> lookup;
    std::string english;
    std::string chinese;
  };
  const auto widget = [&](const char* type) { return widgetDisplayName(catalog, type); };
  const auto label = [&](const char* type, const char* key) {
    const WidgetDef* def = catalog.find(type);
    for (const PropSpec& propDef : def ? def->props : std::vector<PropSpec>()) {
      if (propDef.key == key) return trKeyUtf8("property." + lowerAscii(type) + "." + key, propDef.label);
    }
    return std::string("no property ") + type + "." + key;
  };
  const std::vector<Case> cases = {
      {"widget Heading", [&] { return widget("Heading"); }, "Heading", "标题"},
      {"widget Tag", [&] { return widget("Tag"); }, "Tag", "标签"},
      {"widget Button", [&] { return widget("Button"); }, "Button", "按钮"},
      {"widget DataView", [&] { return widget("DataView"); }, "Data View", "数据视图"},
      {"widget Tabs", [&] { return widget("Tabs"); }, "Tabs", "选项卡"},
      {"widget Tree", [&] { return widget("Tree"); }, "Tree", "树"},
      {"widget Input", [&] { return widget("Input"); }, "Input", "输入框"},
      {"widget NoSuchType", [&] { return widget("NoSuchType"); }, "NoSuchType", "NoSuchType"},
      {"label Window.title", [&] { return label("Window", "title"); }, "Title", "标题"},
      {"label Card.title", [&] { return label("Card", "title"); }, "Title", "标题"},
      {"label Statistic.title", [&] { return label("Statistic", "title"); }, "Title", "标题"},
      {"label Accordion.title", [&] { return label("Accordion", "title"); }, "Title", "标题"},
      {"label Descriptions.title", [&] { return label("Descriptions", "title"); }, "Title", "标题"},
      {"label Drawer.title", [&] { return label("Drawer", "title"); }, "Title", "标题"},
      {"label Checkbox.label", [&] { return label("Checkbox", "label"); }, "Label", "标签"},
      {"label Switch.label", [&] { return label("Switch", "label"); }, "Label", "标签"},
      {"label Menu.label", [&] { return label("Menu", "label"); }, "Label", "标签"},
      {"label IconButton.tooltip", [&] { return label("IconButton", "tooltip"); }, "Tooltip", "提示"},
      {"label Heading.text", [&] { return label("Heading", "text"); }, "Text", "文本"},
      {"inspector title field", [] { return trKeyUtf8("inspector.title_label", "标题"); }, "Title", "标题"},
      {"inspector label field", [] { return trKeyUtf8("inspector.label_label", "标签"); }, "Label", "标签"},
      {"notice by source text", [] { return tr("提示"); }, "Notice", "提示"},
  };
  for (const Case& c : cases) {
    currentLanguage() = "en";
    const std::string english = c.lookup();
    currentLanguage() = "zh";
    const std::string chinese = c.lookup();
    EXPECT_EQ(english, c.english) << c.what;
    EXPECT_EQ(chinese, c.chinese) << c.what;
  }
}

// No property label reads, in English, as the name of another widget type:
// that is the sign of a source text shared by two meanings.
TEST_F(ShippedPack, NoPropertyLabelReadsAsAnotherWidgetsName) {
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  std::map<std::string, std::string> typeByName;
  for (const WidgetDef& def : catalog.definitions()) typeByName[widgetDisplayName(catalog, def.type)] = def.type;
  // Words that are both a widget and the property that widget family holds.
  const std::set<std::string> shared = {"Text", "Icon"};
  std::string clashes;
  for (const WidgetDef& def : catalog.definitions()) {
    for (const PropSpec& propDef : def.props) {
      const std::string english = trKeyUtf8("property." + lowerAscii(def.type) + "." + propDef.key, propDef.label);
      const auto named = typeByName.find(english);
      if (named != typeByName.end() && named->second != def.type && shared.count(english) == 0) {
        clashes += def.type + "." + propDef.key + " reads \"" + english + "\" (" + named->second + ")\n";
      }
    }
  }
  EXPECT_EQ(clashes, "");
}

TEST_F(ShippedPack, HoldsEveryLiteralTheDesignerLooksUp) {
  // tr("…"), trW(L"…"), trKey("id", L"…") and trKeyUtf8("id", "…") with literal arguments.
  const std::string literal = R"re("((?:[^"\\]|\\.)*)")re";
  const std::regex bySource(R"re(\btrW?\(\s*L?)re" + literal + R"re(\s*\))re");
  const std::regex byId(R"re(\btrKey(?:Utf8)?\(\s*)re" + literal + R"re(\s*,\s*L?)re" + literal);
  std::string missing;
  std::size_t lookups = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KIV_SOURCE_DIR) + "/designer")) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    const std::string code = catalog_test::readFile(entry.path().string());
    for (auto it = std::sregex_iterator(code.begin(), code.end(), bySource); it != std::sregex_iterator(); ++it) {
      ++lookups;
      const std::string source = decodeLiteral((*it)[1]);
      if (holdsChinese(source) && !has(source)) missing += entry.path().filename().string() + ": " + source + "\n";
    }
    for (auto it = std::sregex_iterator(code.begin(), code.end(), byId); it != std::sregex_iterator(); ++it) {
      ++lookups;
      const std::string id = (*it)[1];
      const std::string source = decodeLiteral((*it)[2]);
      if (!has(id) && holdsChinese(source) && !has(source)) {
        missing += entry.path().filename().string() + ": " + id + " " + source + "\n";
      }
    }
  }
  EXPECT_GT(lookups, 50u);  // the pattern still finds the lookups
  EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace kiv::designer
