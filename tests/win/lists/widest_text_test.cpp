// The combo box's widest item: texts measured whole go in batches, one text
// per line, and give what measuring every text on its own gives, for every
// kind of text a script may hand over; other texts are summed from cached
// character advances and give what a layout gives; the widest follows the
// edits of the items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "src/core/element/item_list.h"
#include "src/core/element/text_measurer.h"

#include "src/core/render/graphics_devices.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/combo_box.h"

namespace {

TEST(WidestText, BatchesMeasureWhatSingleTextsMeasure) {
  ASSERT_TRUE(SUCCEEDED(mui::create_graphics_factories()));
  mui::RenderCache cache;
  const mui::Theme theme = mui::make_light_theme_accented();
  const std::vector<std::wstring> kinds = {
      L"",           L"plain",       L"trailing spaces   ", L"   leading", L"tab\there", L"\u4E2D\u6587\u9009\u9879",
      L"\u0645\u0631\u062D\u0628\u0627", L"mixed \u05E9\u05DC\u05D5\u05DD text", L"\U0001F600 emoji",
      L"line\r\nbreak inside", L"ends with CR\r", L"\n", L"ffi ligature AV kerning", L"\uE80F\tglyph",
  };
  std::vector<std::wstring> many;
  for (int i = 0; i < 700; ++i) many.push_back(L"Item number " + std::to_wstring(i * 37));
  many.push_back(std::wstring(20000, L'W'));  // a batch of its own
  many.push_back(L"after the long one");
  for (const float scale : {1.0f, 1.5f}) {
    SCOPED_TRACE(scale);
    mui::RenderContext ctx(scale, nullptr, mui::dwrite_factory(), &cache);
    auto measure = [&](const std::wstring& text) { return ctx.measure_text(theme.font_size, text, theme.font_family, false); };
    auto one_by_one = [&](const std::vector<std::wstring>& texts) {
      float widest = 0.0f;
      for (const std::wstring& text : texts) widest = std::max(widest, measure(text));
      return widest;
    };
    // Each kind of text between two narrow neighbours in one batch.
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const std::vector<std::wstring> trio{L"i", kinds[k], L"ii"};
      EXPECT_FLOAT_EQ(mui::widest_text_width(trio, measure), one_by_one(trio)) << "kind " << k;
    }
    EXPECT_FLOAT_EQ(mui::widest_text_width(many, measure), one_by_one(many));
    const std::vector<std::wstring> ordinary(many.begin(), many.end() - 2);
    EXPECT_FLOAT_EQ(mui::widest_text_width(ordinary, measure), one_by_one(ordinary));
    EXPECT_EQ(mui::widest_text_width({}, measure), 0.0f);
  }
}

}  // namespace

namespace {

// A text whose width is its characters' advances summed is measured from
// advances each measured once; every other text is measured whole. Both give
// what a layout of the whole text gives.
TEST(WidestText, SummedAdvancesMeasureWhatALayoutMeasures) {
  ASSERT_TRUE(SUCCEEDED(mui::create_graphics_factories()));
  mui::RenderCache cache;
  const mui::Theme theme = mui::make_light_theme_accented();
  struct Case {
    const wchar_t* text;
    bool summed;  // measured from the advances
  };
  const Case cases[] = {
      {L"Item number 65534", true},
      {L"AV To Wa ffi fl", true},            // kerning pairs and ligatures in Latin text
      {L"trailing spaces   ", true},
      {L"\u00C9l\u00E8ve \u00E0 l'\u00E9cole", true},  // precomposed accents
      {L"\u041F\u0440\u0438\u0432\u0435\u0442", true},  // Cyrillic
      {L"\u4E2D\u6587\u9009\u9879 mixed", true},       // CJK with Latin
      {L"\u2014 \u20AC 12 \u2192", true},              // punctuation, currency, arrow
      {L"", true},
      {L"e\u0301", false},                              // a combining mark
      {L"\u0645\u0631\u062D\u0628\u0627", false},       // Arabic joins
      {L"\u05E9\u05DC\u05D5\u05DD", false},             // right to left
      {L"\u0928\u092E\u0938\u094D\u0924\u0947", false}, // Devanagari clusters
      {L"\U0001F600 emoji", false},                     // a surrogate pair
      {L"tab\there", false},
      {L"line\nbreak", false},
      {L"zero\u200Bwidth", false},
      {L"soft\u00ADhyphen", false},
  };
  for (const float scale : {1.0f, 1.5f}) {
    SCOPED_TRACE(scale);
    mui::RenderContext ctx(scale, nullptr, mui::dwrite_factory(), &cache);
    int layouts = 0;
    const std::function<float(const std::wstring&)> measure = [&](const std::wstring& text) {
      ++layouts;
      return ctx.measure_text(theme.font_size, text, theme.font_family, false);
    };
    mui::LineWidths widths;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "text of " << std::wcslen(c.text) << " units, first "
                                      << static_cast<int>(c.text[0]));
      EXPECT_EQ(mui::LineWidths::sums_advances(c.text), c.summed);
      const float whole = ctx.measure_text(theme.font_size, c.text, theme.font_family, false);
      // Summed in another order than the layout sums; the box and the list
      // round their width to whole pixels.
      EXPECT_NEAR(widths.width(c.text, measure), whole, c.summed ? 0.75f : 0.0f);
    }
    // Once its characters and their pairs are known, a text costs no layout.
    const int before = layouts;
    EXPECT_GT(widths.width(L"Item number 6553", measure), 0.0f);
    EXPECT_EQ(layouts, before);
  }
}

// Counts what it measures: every character 10 wide, "W" 30.
class CountingMeasurer final : public mui::ITextMeasurer {
 public:
  void measure_text(const std::wstring& text, float, const std::wstring&, float, float* width, float* height) override {
    ++calls;
    float w = 0.0f;
    for (const wchar_t c : text) w += c == L'W' ? 30.0f : 10.0f;
    *width = w;
    *height = 20.0f;
  }
  int calls = 0;
};

// The combo box keeps its widest item as items come and go: a new item costs
// no measuring of the others, and only the removal or the change of the
// widest item finds the next widest.
TEST(WidestText, TheWidestItemFollowsTheEdits) {
  const mui::Theme theme = mui::make_light_theme_accented();
  CountingMeasurer measurer;
  mui::ComboBox combo({}, -1);
  const auto width = [&] {
    combo.measure(measurer, theme, 1.0f);
    return combo.measured_w - 46;
  };
  for (int i = 0; i < 2000; ++i) {
    ASSERT_GE(mui::add_item(combo, (L"Item " + std::to_wstring(i)).c_str()), 0);
    if (i % 100 == 0) width();
  }
  EXPECT_EQ(width(), 90);  // "Item 1000"
  // One measurement per distinct character and pair of neighbours: "Item ",
  // the digits, and the pairs they make.
  EXPECT_LE(measurer.calls, 150);

  struct Step {
    const char* what;
    std::function<bool()> edit;
    int widest;
  };
  const Step steps[] = {
      {"insert a wider item", [&] { return mui::insert_item(combo, 5, L"WWWW"); }, 120},
      {"append a narrower one", [&] { return mui::add_item(combo, L"ab") >= 0; }, 120},
      {"remove an item that is not the widest", [&] { return mui::remove_item(combo, 0); }, 120},
      {"remove the widest", [&] { return mui::remove_item(combo, 4); }, 90},
      {"a combining mark is measured whole", [&] { return mui::add_item(combo, L"WWWWWWWWWWe\u0301") >= 0; }, 320},
      {"and removed", [&] { return mui::pop_item(combo); }, 90},
      {"replace an item by a wider one", [&] { return mui::set_item_text(combo, 7, L"WWWWW"); }, 150},
      {"replace the widest by a narrow one", [&] { return mui::set_item_text(combo, 7, L"a"); }, 90},
      {"clear", [&] { return mui::clear_items(combo); }, 0},
      {"one item again", [&] { return mui::add_item(combo, L"WW") >= 0; }, 60},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.edit());
    EXPECT_EQ(width(), step.widest);
  }
  // Items replaced outside the item operations are measured again.
  combo.items = {L"WWWWWWW", L"a"};
  combo.items_changed();
  EXPECT_EQ(width(), 210);
}

}  // namespace
