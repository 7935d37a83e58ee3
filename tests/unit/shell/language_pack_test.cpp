// Language packs: the parser's messages and line numbers, the shipped English
// pack, and the lookups that fall back to the source text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/language/language_packs.h"
#include "designer/language/translation.h"
#include "tests/unit/catalog/golden.h"
#include "tests/unit/shell/pack_state.h"

namespace kiv::designer {
namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::size_t entries;  // 0: refused with `message`
  std::string message;
};

TEST(LanguagePack, ParserCases) {
  const std::string dup = "第 3 行：重复 key ‘";
  const ParseCase cases[] = {
      {"empty", "", 0, "语言文件为空"},
      {"comments only", "# a\n\n   \n# b\n", 0, "没有有效翻译条目"},
      {"one entry, no final LF", "a.b | 源 = Source", 1, ""},
      {"CRLF parses like LF", "# x\r\na.b | 源 = S\r\nc.d | 其它 = T\r\n", 2, ""},
      {"line number counts comments, CRLF", "# x\r\n\r\nbad line\r\n", 0,
       "第 3 行：应使用 ‘stable.id | 中文源文 = 译文’ 格式"},
      {"no bar", "# x\nid 源 = S\n", 0, "第 2 行：缺少稳定 ID 与中文源文分隔符 ‘ | ’"},
      {"bare bar at the end", "id | = S\n", 0, "第 1 行：缺少稳定 ID 与中文源文分隔符 ‘ | ’"},
      {"id starts with a digit", "1d | 源 = S\n", 0, "第 1 行：稳定 ID 格式无效"},
      {"id holds a space", "a b | 源 = S\n", 0, "第 1 行：稳定 ID 格式无效"},
      {"duplicate id", "a | 一 = 1\n\na | 二 = 2\n", 0, dup + "a’（首次出现在第 1 行）"},
      {"duplicate source", "a | 一 = 1\nb | 二 = 2\nc | 一 = 3\n", 0, dup + "一’（首次出现在第 1 行）"},
      {"id equals an earlier source", "a | 一 = 1\n# c\nb | a = 2\n", 0, dup + "a’（首次出现在第 1 行）"},
      {"BOM on the first line", "\xEF\xBB\xBF" "a | 一 = 1\n", 1, ""},
      {"NUL byte", std::string("a | 一 = 1\nb | 二 = x\0y\n", 24), 0, "第 2 行：不是有效的 UTF-8 文本"},
      {"invalid UTF-8", "a | 一 = 1\nb | 二 = \xC3\x28\n", 0, "第 2 行：不是有效的 UTF-8 文本"},
      {"larger than 16 MiB", std::string(kMaxLanguagePackBytes + 1, '#'), 0, "语言文件超过 16 MiB"},
  };
  for (const ParseCase& c : cases) {
    PackState state;
    std::string error = "stale";
    EXPECT_EQ(parseLanguagePack("en", c.text, &error), c.entries) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(languagePacks().count("en"), c.entries > 0 ? 1u : 0u) << c.name;
  }
}

TEST(LanguagePack, ValuesAndReplacement) {
  PackState state;
  ASSERT_EQ(parseLanguagePack("de", "a | 一 | 二 = x = y\nb | 三 = \\\\n\\q\\n\\\n", nullptr), 2u);
  const LanguagePack& pack = languagePacks()["de"];
  EXPECT_EQ(pack.at("一 | 二"), "x = y");  // second bar stays in the source, second " = " in the value
  EXPECT_EQ(pack.at("b"), "\\n\\q\n\\");   // escaped backslash, unknown escape, LF, final backslash
  // A faulty file for the same code leaves the earlier pack in force.
  std::string error;
  EXPECT_EQ(parseLanguagePack("de", "a | 一 = 1\nbroken\n", &error), 0u);
  EXPECT_EQ(languagePacks()["de"].at("a"), "x = y");
  EXPECT_EQ(parseLanguagePack("", "a | 一 = 1", &error), 0u);
  EXPECT_EQ(error, "语言码为空");
  ASSERT_EQ(parseLanguagePack("ja", "meta.language_name | 语言名称 = 日本語", nullptr), 1u);
  EXPECT_EQ(availableLanguages(), (std::vector<std::string>{"zh", "de", "ja"}));
  EXPECT_EQ(languageDisplayName("ja"), "日本語");
  EXPECT_EQ(languageDisplayName("de"), "de");
}

TEST(Translation, LookupsAndFallbacks) {
  PackState state;
  ASSERT_EQ(parseLanguagePack("en",
                              "meta.language_name | 语言名称 = English\n"
                              "toolbar.save | 保存 = Save\n"
                              "opt.list | 左|中|右 = Left|Right\n"
                              "opt.ok | 上|下 = Up|Down\n",
                              nullptr),
            4u);
  EXPECT_EQ(tr("保存"), "保存");  // Chinese until the language is chosen
  EXPECT_EQ(labelColon(), L"：");
  EXPECT_EQ(nextLanguage(), L"English");
  currentLanguage() = "en";
  EXPECT_EQ(tr("保存"), "Save");
  EXPECT_EQ(trKeyUtf8("toolbar.missing", "保存"), "Save");
  EXPECT_EQ(tr("左|中|右"), "左|中|右");  // another item count would shift option indexes
  EXPECT_EQ(tr("上|下"), "Up|Down");
  EXPECT_EQ(labelColon(), L": ");
  EXPECT_EQ(nextLanguage(), L"Chinese");
  EXPECT_EQ(appTitle(), L"KIV 设计器 — 0.9.0 Beta");
  languagePacks().erase("en");
  EXPECT_EQ(nextLanguage(), L"Language");
}

// A choice list is translated as a whole where the pack has the list, item by
// item where it has only the items, and never into another number of items.
TEST(Translation, ChoiceLists) {
  PackState state;
  ASSERT_EQ(parseLanguagePack("en",
                              "list.chart | 折线图|柱状图 = Line|Bar\n"
                              "list.short | 左|中|右 = Left|Right\n"
                              "word.left | 左 = Left\n"
                              "word.none | 无 = None\n"
                              "word.split | 中 = Middle|Centre\n",
                              nullptr),
            5u);
  struct Case {
    std::vector<std::string> items;
    std::string english;
  };
  const Case cases[] = {
      {{"折线图", "柱状图"}, "Line|Bar"},      // the whole list, although no item has an entry
      {{"左", "中", "右"}, "Left|中|右"},      // a whole list of 2 for 3 items: item by item
      {{"无", "左"}, "None|Left"},
      {{"中"}, "中"},                          // an item may not become two
      {{"右", "Arial"}, "右|Arial"},           // items the pack lacks keep their source
      {{}, ""},
  };
  for (const Case& c : cases) {
    currentLanguage().clear();
    std::string joined;
    for (const std::string& item : c.items) joined += (joined.empty() ? "" : "|") + item;
    EXPECT_EQ(trChoiceList(c.items), joined);
    currentLanguage() = "en";
    EXPECT_EQ(trChoiceList(c.items), c.english) << joined;
  }
}

TEST(LanguagePack, ShippedEnglishPack) {
  PackState state;
  std::string error;
  EXPECT_GT(parseLanguagePack("en", catalog_test::readFile(catalog_test::sourcePath("designer/app/lang/en.lang")), &error),
            150u)
      << error;
  const LanguagePack& pack = languagePacks()["en"];
  for (const char* id : {"meta.language_name", "app.name", "toolbar.new", "toolbar.save", "toolbar.open", "toolbar.undo",
                         "toolbar.redo", "toolbar.delete", "toolbar.move_up", "toolbar.move_down", "toolbar.generate",
                         "toolbar.import", "toolbar.copy", "toolbar.preview_code", "toolbar.preview_window",
                         "toolbar.grid_on", "toolbar.grid_off", "toolbar.about", "dialog.unsaved_changes",
                         "designer.version_label"}) {
    EXPECT_EQ(pack.count(id), 1u) << id;
  }
  EXPECT_EQ(pack.at("app.name"), "KIV Designer");
  EXPECT_NE(pack.at("dialog.unsaved_changes").find('\n'), std::string::npos);
}

}  // namespace
}  // namespace kiv::designer
