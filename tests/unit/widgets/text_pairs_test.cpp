// The text pairs of the timeline and the description list: splitting, limits,
// edits that leave the lists untouched when refused, and the search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/widgets/model/text_pairs.h"

namespace {

using mui::LastErrorCode;
using mui::PairSplit;
using mui::TextPairs;

std::vector<std::wstring> joined(const TextPairs& p) {
  std::vector<std::wstring> out;
  // The two lists run in parallel. The slash makes an empty half visible, so texts used with this
  // helper should not contain one.
  for (std::size_t i = 0; i < p.count(); ++i) out.push_back(p.first()[i] + L"/" + p.second()[i]);
  return out;
}

TEST(TextPairs, SplittingKeepsEmptyPiecesAndCutsAtTheFirstSeparator) {
  struct Case {
    const wchar_t* text;
    PairSplit how;
    std::vector<std::wstring> want;
  };
  // A tab wins over an equals sign even when it comes later, so the fourth row cuts into a=b and
  // c. A piece without a separator becomes a first text with an empty second. A trailing bar adds
  // an empty pair, but empty or null text gives no pairs at all.
  const Case cases[] = {
      {L"a\tb\tc|d", PairSplit::AtTab, {L"a/b\tc", L"d/"}},
      {L"x=y", PairSplit::AtTab, {L"x=y/"}},
      {L"Name=Ann", PairSplit::AtTabOrEquals, {L"Name/Ann"}},
      {L"a=b\tc", PairSplit::AtTabOrEquals, {L"a=b/c"}},
      {L"a|", PairSplit::AtTab, {L"a/", L"/"}},
      {L"|", PairSplit::AtTab, {L"/", L"/"}},
      {L"", PairSplit::AtTab, {}},
      {nullptr, PairSplit::AtTab, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(joined(TextPairs::split(c.text, c.how)), c.want) << (c.text ? c.text : L"null");
}

TEST(TextPairs, ListTextLimits) {
  EXPECT_EQ(TextPairs::check_list_text(nullptr), LastErrorCode::InvalidArgument);
  EXPECT_EQ(TextPairs::check_list_text(L""), LastErrorCode::Success);
  EXPECT_EQ(TextPairs::check_list_text(std::wstring(32768, L'a').c_str()), LastErrorCode::Success);
  EXPECT_EQ(TextPairs::check_list_text(std::wstring(32769, L'a').c_str()), LastErrorCode::OutOfMemory);
  // 65,534 bars separate 65,535 empty pieces, the most a list takes; one more bar makes one piece
  // too many.
  EXPECT_EQ(TextPairs::check_list_text(std::wstring(65534, L'|').c_str()), LastErrorCode::Success);
  EXPECT_EQ(TextPairs::check_list_text(std::wstring(65535, L'|').c_str()), LastErrorCode::OutOfMemory);
  std::wstring huge(16777217, L'|');
  for (std::size_t i = 0; i < huge.size(); i += 2) huge[i] = L'a';
  EXPECT_EQ(TextPairs::check_list_text(huge.c_str()), LastErrorCode::OutOfMemory);
}

TEST(TextPairs, EditsCheckEverythingFirst) {
  TextPairs p = TextPairs::split(L"a\t1|b\t2", PairSplit::AtTab);
  const std::wstring big(20000, L'x');
  struct Case {
    const char* what;
    LastErrorCode got;
    LastErrorCode want;
  };
  // The edits run in order while this array is built, all on the same p, so each must be refused
  // for the next row to start from the same two pairs. The big texts are 20,000 units each: either
  // one fits the limit, 40,000 together do not.
  const Case cases[] = {
      {"set past the end", p.set(2, L"c", L""), LastErrorCode::OutOfRange},
      {"set with a NULL part", p.set(0, L"c", nullptr), LastErrorCode::InvalidArgument},
      {"a pair over 32,768 together", p.insert(0, big.c_str(), big.c_str()), LastErrorCode::OutOfMemory},
      {"insert past the end", p.insert(3, L"c", L""), LastErrorCode::OutOfRange},
      {"insert before the start", p.insert(-1, L"c", L""), LastErrorCode::OutOfRange},
      {"remove past the end", p.remove(2), LastErrorCode::OutOfRange},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(joined(p), (std::vector<std::wstring>{L"a/1", L"b/2"})) << "refused edits change nothing";

  // Inserting at the count appends, while one past it was refused above. The list goes from a b to
  // a b c, z a b c and z A b c, and removing index 2 then drops b.
  EXPECT_EQ(p.insert(2, L"c", L"3"), LastErrorCode::Success);
  EXPECT_EQ(p.insert(0, L"z", L""), LastErrorCode::Success);
  EXPECT_EQ(p.set(1, L"A", L"one"), LastErrorCode::Success);
  EXPECT_EQ(p.remove(2), LastErrorCode::Success);
  EXPECT_EQ(joined(p), (std::vector<std::wstring>{L"z/", L"A/one", L"c/3"}));
}

TEST(TextPairs, AllTextsTogetherStayWithinTheListLimit) {
  TextPairs p;
  const std::wstring piece(16384, L'x');
  // Each pair is 2 * 16,384 = 32,768 units, the largest allowed, so 512 of them fill the limit of
  // 16,777,216 exactly.
  for (int i = 0; i < 512; ++i)
    ASSERT_EQ(p.insert(static_cast<int>(p.count()), piece.c_str(), piece.c_str()), LastErrorCode::Success);
  EXPECT_EQ(p.insert(0, L"x", L""), LastErrorCode::OutOfMemory) << "16,777,216 units held";
  // The list is full, so this succeeds only when the length of the replaced pair is discounted in
  // the check.
  EXPECT_EQ(p.set(0, piece.c_str(), piece.c_str()), LastErrorCode::Success) << "a replacement of equal length fits";
  // Frees 32,768 units, which makes room for the one-unit insert refused above.
  EXPECT_EQ(p.remove(0), LastErrorCode::Success);
  EXPECT_EQ(p.insert(0, L"x", L""), LastErrorCode::Success);
}

TEST(TextPairs, FullListRefusesMorePairs) {
  TextPairs p = TextPairs::split(std::wstring(65534, L'|').c_str(), PairSplit::AtTab);
  ASSERT_EQ(p.count(), 65535u);
  // The held texts are all empty, so it is the number of pairs that refuses this, not their
  // length.
  EXPECT_EQ(p.insert(0, L"a", L"b"), LastErrorCode::OutOfMemory);
}

TEST(TextPairs, FindComparesFirstTexts) {
  const TextPairs p = TextPairs::split(L"Alpha\tx|beta\ty|ALPHA", PairSplit::AtTab);
  struct Case {
    const wchar_t* text;
    int start;
    bool case_sensitive;
    int want;
    LastErrorCode code;
  };
  // A start equal to the count of 3 is valid and finds nothing, while 4 is out of range. Both
  // return -1, so only the code tells them apart. The x is a second text and is not searched.
  const Case cases[] = {
      {L"alpha", 0, false, 0, LastErrorCode::Success},    {L"alpha", 1, false, 2, LastErrorCode::Success},
      {L"alpha", 0, true, -1, LastErrorCode::Success},    {L"ALPHA", 0, true, 2, LastErrorCode::Success},
      {L"x", 0, false, -1, LastErrorCode::Success},       {L"beta", 3, false, -1, LastErrorCode::Success},
      {L"beta", 4, false, -1, LastErrorCode::OutOfRange}, {nullptr, 0, false, -1, LastErrorCode::InvalidArgument},
  };
  for (const Case& c : cases) {
    // No row expects Failed, so a find that leaves the code unwritten shows up.
    LastErrorCode code = LastErrorCode::Failed;
    EXPECT_EQ(p.find(c.text, c.start, c.case_sensitive, &code), c.want)
        << (c.text ? c.text : L"null") << " " << c.start;
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
