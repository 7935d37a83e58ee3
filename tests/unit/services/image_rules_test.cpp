/*
 * Checks the arithmetic and string rules for images. fit_decode_size chooses how many pixels to
 * decode for a box, and fit_destination places a picture of a given size in a box, both steered by
 * the same fit values. The remaining tests cover how an address or SVG path is recognised and how
 * cache keys are built so that different requests get different keys.
 */
#include "src/services/formats/image_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace mui {
namespace {

// Contain takes the smaller of the two side ratios and cover the larger, neither above 1. For 4000
// x 2000 in a 200 x 200 box the ratios are 0.05 and 0.1, giving 200 x 100 or 400 x 200. For the
// last two rows, 16384 x 4096 at 4 bytes a pixel is 256 MiB, four times the limit, so each side is
// halved.
TEST(ImageRules, FitDecodeSizes) {
  struct Case {
    const char* name;
    uint32_t source_w, source_h;
    int box_w, box_h, fit;
    bool ok;
    uint32_t w, h;
  };
  const Case cases[] = {
      {"small picture, contain: never enlarged", 100, 50, 400, 400, kFitContain, true, 100, 50},
      {"small picture, cover: never enlarged", 100, 50, 400, 400, kFitCover, true, 100, 50},
      {"small picture, stretch: the smaller per side", 100, 50, 400, 400, kFitStretch, true, 100, 50},
      {"large picture, contain", 4000, 2000, 200, 200, kFitContain, true, 200, 100},
      {"large picture, cover", 4000, 2000, 200, 200, kFitCover, true, 400, 200},
      {"large picture, stretch", 4000, 2000, 200, 200, kFitStretch, true, 200, 200},
      {"unknown fit is contain", 4000, 2000, 200, 200, 7, true, 200, 100},
      {"exactly 64 megapixels", 16384, 4096, 100, 100, kFitContain, true, 100, 25},
      {"one side above 16,384", 16385, 10, 100, 100, kFitContain, false, 0, 0},
      {"above 64 megapixels", 16384, 4097, 100, 100, kFitContain, false, 0, 0},
      {"empty source", 0, 10, 100, 100, kFitContain, false, 0, 0},
      {"box clamped to at least 1", 100, 100, 0, -5, kFitContain, true, 1, 1},
      {"ceil keeps a sliver", 1000, 3, 10, 10, kFitContain, true, 10, 1},
      // 16,384 x 16,384 at full size is 1 GiB of pixels: shrunk by the square
      // root of the excess to 64 MiB, proportions kept.
      {"shrunk to 64 MiB", 16384, 4096, 16384, 16384, kFitCover, true, 8192, 2048},
      {"stretch shrunk to 64 MiB", 16384, 4096, 16384, 16384, kFitStretch, true, 8192, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t w = 0, h = 0;
    EXPECT_EQ(fit_decode_size(c.source_w, c.source_h, c.box_w, c.box_h, c.fit, &w, &h), c.ok);
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
      // Widening before the multiplication keeps an oversized result from wrapping around in 32
      // bits and passing the check.
      EXPECT_LE(uint64_t{w} * h * 4, kMaxDecodedBytes);
    }
  }
}

// Unlike the decode size, the destination may enlarge the picture, and it is centred in the box. A
// 50 x 50 picture under contain scales by 2 to 100 x 100, so x is 10 + (200 - 100) / 2 = 60. Under
// cover it scales by 4, so y is 20 + (100 - 200) / 2 = -30.
TEST(ImageRules, FitDestinations) {
  const FloatRect box{10, 20, 200, 100};
  struct Case {
    const char* name;
    uint32_t w, h;
    int fit;
    FloatRect expected;
  };
  const Case cases[] = {
      {"contain a square: pillar-boxed", 50, 50, kFitContain, {60, 20, 100, 100}},
      {"contain a wide picture: letter-boxed", 400, 100, kFitContain, {10, 45, 200, 50}},
      {"cover a square: overflows top and bottom", 50, 50, kFitCover, {10, -30, 200, 200}},
      {"cover a wide picture: overflows left and right", 400, 100, kFitCover, {-90, 20, 400, 100}},
      {"stretch: the box", 50, 50, kFitStretch, box},
      {"unknown size: the box", 0, 0, kFitContain, box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FloatRect d = fit_destination(box, c.w, c.h, c.fit);
    EXPECT_FLOAT_EQ(d.x, c.expected.x);
    EXPECT_FLOAT_EQ(d.y, c.expected.y);
    EXPECT_FLOAT_EQ(d.w, c.expected.w);
    EXPECT_FLOAT_EQ(d.h, c.expected.h);
  }
}

TEST(ImageRules, AddressesAndSvgPaths) {
  // The prefix is 9 characters long, so this address has exactly 4096, the longest accepted; one
  // more character is refused.
  const std::wstring longest = L"http://h/" + std::wstring(4096 - 9, L'a');
  struct Case {
    std::wstring text;
    bool http;
    bool svg;
  };
  const Case cases[] = {
      {L"http://example.com/a.png", true, false},
      {L"HTTPS://example.com/a.SVG", true, true},
      {L"HtTp://x", true, false},
      {L"ftp://example.com/a.svg", false, true},
      {L"http:/x", false, false},
      {longest, true, false},
      {longest + L"a", false, false},
      {L"C:\\pictures\\logo.svg", false, true},
      {L"logo.svg?size=2", false, true},
      {L"logo.svg#part", false, true},
      {L"logo.png?x=.svg", false, false},
      {L".svg", false, true},
      {L"svg", false, false},
      {L"", false, false},
  };
  for (const Case& c : cases) {
    // Only the first 40 characters go into the trace, which keeps the 4096-character cases from
    // flooding a failure message.
    SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.begin() + std::min<std::size_t>(40, c.text.size())));
    EXPECT_EQ(is_http_url(c.text), c.http);
    EXPECT_EQ(is_svg_path(c.text), c.svg);
  }
  EXPECT_TRUE(starts_with(L"ABC\u00e9", L"abc"));
  EXPECT_FALSE(starts_with(L"\u00c9", L"\u00e9")) << "only ASCII letters ignore case";
  EXPECT_FALSE(starts_with(L"ab", L"abc"));
}

TEST(ImageRules, CacheKeys) {
  EXPECT_EQ(net_image_key(L"http://a/b", 0), L"0\nhttp://a/b");
  EXPECT_EQ(net_image_key(L"http://a/b", 7), L"3\nhttp://a/b") << "only the two low bits count";
  EXPECT_NE(net_image_key(L"http://a/b", 1), net_image_key(L"http://a/b", 0));
  // The leading 8 is the length of the source key, followed by the key, the box size and the fit
  // value.
  EXPECT_EQ(decoder_cache_key(L"C:\\a.png", 120, 80, kFitCover), L"8:C:\\a.png:120x80:1");
  // The length prefix keeps a source key that contains ":" from colliding.
  EXPECT_NE(decoder_cache_key(L"a:1x1", 2, 2, 0), decoder_cache_key(L"a", 1, 1, 0));
}

}  // namespace
}  // namespace mui
