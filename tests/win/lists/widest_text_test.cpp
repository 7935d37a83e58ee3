// The combo box measures its widest item in batches, one item per line of a
// text; that must give what measuring every item on its own gives, for every
// kind of text a script may hand over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
