// The web view's platform-free rules: quoting texts for page scripts, the
// element picker's page messages, script results and their limits, the
// tab-event queue, locator call texts and profile folder names.
#include "src/widgets/webview_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mui::EvalResultFormat;

std::wstring units(std::initializer_list<unsigned> list) {
  std::wstring out;
  for (unsigned u : list) out += static_cast<wchar_t>(u);
  return out;
}

TEST(WebViewModel, JsStringLiteralEscapesWhatCouldEndOrBreakTheLiteral) {
  // The expected literal includes its quotes. Quotes, backslashes and controls below 0x20 are
  // escaped, with the short form where there is one and four lowercase hex digits otherwise; 0x7F,
  // other non-ASCII text and "</script>" pass unchanged. U+2028 and U+2029 are escaped because
  // older JavaScript takes them for line ends, which would break the literal.
  const struct {
    std::wstring text;
    std::wstring literal;
  } cases[] = {
      {L"", L"\"\""},
      {L"plain / text", L"\"plain / text\""},
      {L"say \"hi\" \\ bye", L"\"say \\\"hi\\\" \\\\ bye\""},
      {units({8, 9, 10, 12, 13}), L"\"\\b\\t\\n\\f\\r\""},
      {units({0, 1, 0x1F, 0x7F}), L"\"\\u0000\\u0001\\u001f" + units({0x7F}) + L"\""},
      {units({0x2028, 'x', 0x2029}), L"\"\\u2028x\\u2029\""},
      {units({0xE9, 0x4E2D, 0xD83D, 0xDE00}), L"\"" + units({0xE9, 0x4E2D, 0xD83D, 0xDE00}) + L"\""},
      {L"</script>", L"\"</script>\""},
  };
  for (const auto& c : cases) EXPECT_EQ(mui::js_string_literal(c.text), c.literal);
}

// ---- picker messages -------------------------------------------------------------------------

const std::wstring kNonce = L"{0F8FAD5B-D9CB-469F-A165-70867728950E}";
// The tab and navigation of the running pick. The default texts "3" and "7" in pick_message must
// stay equal to these two numbers, or the accepted case fails.
constexpr int kTab = 3;
constexpr uint64_t kNavigation = 7;

// Written without blanks between members because it is compared with the parser's compact output
// character for character.
const std::wstring kPayload =
    L"{\"css\":\"#main > a\",\"xpath\":\"/html/body/a[2]\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"btn\",\"txt\":\"Go\"}";

// Takes the members without their braces, so a test can put more before or after them.
std::wstring message(const std::wstring& body) { return L"{" + body + L"}"; }

// The numbers are passed as text so that a test can choose their spelling, such as 7.0, -0 or a
// quoted "3".
std::wstring pick_message(const std::wstring& payload = kPayload, const std::wstring& nav = L"7",
                          const std::wstring& tab = L"3", const std::wstring& v = L"1") {
  return message(L"\"v\":" + v + L",\"type\":\"pick\",\"nonce\":\"" + kNonce + L"\",\"tabId\":" + tab +
                 L",\"navigation\":" + nav + L",\"payload\":" + payload);
}

// Gathers the return value and both outputs of one call.
struct Parsed {
  bool accepted = false;
  bool cancel = false;
  std::wstring json;
};

// Plays the receiving side: tab and navigation are those of the running pick, which the message
// must match. The length is passed on its own, so characters after a NUL are still seen.
Parsed parse(const std::wstring& text, int tab = kTab, uint64_t navigation = kNavigation) {
  Parsed p;
  p.accepted = mui::parse_pick_message(kNonce, tab, text.data(), text.size(), navigation, &p.cancel, &p.json);
  return p;
}

TEST(WebViewModel, PickMessageAcceptsOnlyTheRunningPickInTheStrictShape) {
  const Parsed ok = parse(pick_message());
  ASSERT_TRUE(ok.accepted);
  EXPECT_FALSE(ok.cancel);
  EXPECT_EQ(ok.json, kPayload) << "the payload is written back compact, members in their order";

  // The outer members may come in any order, here with the type first. A cancel has to carry a
  // null payload, and yields an empty json.
  const Parsed cancel = parse(message(L"\"type\":\"cancel\",\"v\":1,\"nonce\":\"" + kNonce +
                                      L"\",\"tabId\":3,\"navigation\":7,\"payload\":null"));
  EXPECT_TRUE(cancel.accepted);
  EXPECT_TRUE(cancel.cancel);
  EXPECT_EQ(cancel.json, L"");

  // This still holds the valid message. The next lines copy it and change the first digit of the
  // nonce, so the refused message differs in that one character.
  const std::wstring wrong_nonce = pick_message();
  std::wstring other_nonce = wrong_nonce;
  other_nonce[other_nonce.find(L"0F8F")] = L'1';
  const std::wstring long_field(16385, L'x');
  // Rows take the accepted form and break it in one place. substr(1, size - 2) removes the outer
  // braces, so that a seventh or a repeated member can be added and the braces put back. The
  // repeated "v" has the right value, which shows that the repetition itself is refused.
  const struct {
    const char* what;
    std::wstring text;
  } rejected[] = {
      {"another nonce", other_nonce},
      {"another tab", pick_message(kPayload, L"7", L"4")},
      {"an older navigation", pick_message(kPayload, L"6")},
      {"a negative navigation", pick_message(kPayload, L"-7")},
      {"navigation with a fraction", pick_message(kPayload, L"7.0")},
      {"navigation with an exponent", pick_message(kPayload, L"7e0")},
      {"v written as 1.0", pick_message(kPayload, L"7", L"3", L"1.0")},
      {"v as a string", pick_message(kPayload, L"7", L"3", L"\"1\"")},
      {"v of 2", pick_message(kPayload, L"7", L"3", L"2")},
      {"tab id as a string", pick_message(kPayload, L"7", L"\"3\"")},
      {"a seventh member", message(L"\"x\":0," + pick_message().substr(1, pick_message().size() - 2))},
      {"a repeated member", message(L"\"v\":1," + pick_message().substr(1, pick_message().size() - 2))},
      {"a missing member", message(L"\"v\":1,\"type\":\"pick\",\"nonce\":\"" + kNonce +
                                   L"\",\"tabId\":3,\"navigation\":7")},
      {"a payload member that is a number",
       pick_message(L"{\"css\":1,\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"\",\"txt\":\"\"}")},
      {"a payload of five members", pick_message(L"{\"css\":\"a\",\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"\"}")},
      {"a payload of seven members",
       pick_message(L"{\"css\":\"a\",\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"\",\"txt\":\"\",\"more\":\"\"}")},
      {"a payload field over 16,384 bytes",
       pick_message(L"{\"css\":\"a\",\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"\",\"txt\":\"" + long_field +
                    L"\"}")},
      {"a pick without a payload", pick_message(L"null")},
      {"a cancel with a payload", message(L"\"v\":1,\"type\":\"cancel\",\"nonce\":\"" + kNonce +
                                          L"\",\"tabId\":3,\"navigation\":7,\"payload\":" + kPayload)},
      {"another type", message(L"\"v\":1,\"type\":\"hover\",\"nonce\":\"" + kNonce +
                               L"\",\"tabId\":3,\"navigation\":7,\"payload\":null")},
      {"trailing text", pick_message() + L" x"},
      {"a NUL after the object", pick_message() + units({0}) + L"x"},
      {"an array", L"[" + pick_message() + L"]"},
      {"a JSON string holding the message", mui::js_string_literal(pick_message())},
      {"an unpaired surrogate", pick_message(L"{\"css\":\"" + units({0xD800}) +
                                             L"\",\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"\",\"txt\":\"\"}")},
      {"a trailing comma", message(pick_message().substr(1, pick_message().size() - 2) + L",")},
      {"empty", L""},
  };
  for (const auto& c : rejected) {
    SCOPED_TRACE(c.what);
    const Parsed p = parse(c.text);
    // A refusal yields no half-read result, even when the fault comes after a good payload, as
    // with trailing text.
    EXPECT_FALSE(p.accepted);
    EXPECT_FALSE(p.cancel);
    EXPECT_EQ(p.json, L"");
  }

  // -0 is not the navigation 0 either (no sign is allowed).
  EXPECT_FALSE(parse(pick_message(kPayload, L"-0"), kTab, 0).accepted);
  // Navigation 0 is valid when it is the current one, so the refusal above rests on the sign
  // alone.
  EXPECT_TRUE(parse(pick_message(kPayload, L"0"), kTab, 0).accepted);
  // A signed tab id is read as written.
  EXPECT_TRUE(parse(pick_message(kPayload, L"7", L"-3"), -3).accepted);
  // The largest 64-bit number has to be read exactly; passed through a double, it would be rounded
  // to 2 to the power 64.
  EXPECT_TRUE(parse(pick_message(kPayload, L"18446744073709551615"), kTab, UINT64_MAX).accepted);
}

TEST(WebViewModel, PickMessageLimitsAndTheWrittenPayload) {
  const std::wstring field(16384, L'y');
  // Uses another member order than kPayload, with escapes and a raw CJK character. It is already
  // spelled the way the parser writes, so the expected json below is the same text.
  const std::wstring payload = L"{\"txt\":\"" + field +
                               L"\",\"css\":\"a \\\"q\\\" \\u0001\",\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"" +
                               units({0x4E2D}) + L"\"}";
  const Parsed p = parse(pick_message(payload));
  ASSERT_TRUE(p.accepted) << "a field of exactly 16,384 bytes is allowed";
  EXPECT_EQ(p.json, L"{\"txt\":\"" + field + L"\",\"css\":\"a \\\"q\\\" \\u0001\",\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"" +
                        units({0x4E2D}) + L"\"}");

  // Three bytes per unit: 5,462 CJK units are 16,386 bytes.
  const std::wstring wide_field(5462, static_cast<wchar_t>(0x4E2D));
  // Far fewer units than the 16,384 accepted above, yet refused: the limit on a field counts UTF-8
  // bytes, while the limit on the whole message below counts units.
  EXPECT_FALSE(parse(pick_message(L"{\"css\":\"" + wide_field +
                                  L"\",\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"\",\"txt\":\"\"}"))
                   .accepted);

  std::wstring padded = pick_message();
  // The blanks go in after the opening brace, where JSON allows them, so only the length changes.
  // The fill is 65536 minus the current size, which makes the total exact.
  padded.insert(1, 65536 - padded.size(), L' ');
  ASSERT_EQ(padded.size(), 65536u);
  EXPECT_TRUE(parse(padded).accepted) << "65,536 units are allowed";
  padded.insert(1, L" ");
  EXPECT_FALSE(parse(padded).accepted);

  // Starts with stale values to show that the function itself clears both outputs on refusal;
  // parse() cannot show this, as it starts from cleared ones.
  bool cancel = true;
  std::wstring json = L"stale";
  EXPECT_FALSE(mui::parse_pick_message(kNonce, kTab, nullptr, 0, kNavigation, &cancel, &json));
  EXPECT_FALSE(cancel);
  EXPECT_EQ(json, L"");
}

// ---- script results ----------------------------------------------------------------------------

TEST(WebViewModel, UnwrapJsonStringKeepsEverythingThatIsNotOneString) {
  const struct {
    std::wstring json;
    std::wstring text;
  } cases[] = {
      {L"", L""},
      {L"\"abc\"", L"abc"},
      {L"  \"a\\\"b\\\\c\\n\"  ", L"a\"b\\c\n"},
      {L"\"\\u2028\\ud83d\\ude00\"", units({0x2028, 0xD83D, 0xDE00})},
      {L"\"\"", L""},
      {L"\"a\\u0000b\"", units({'a', 0, 'b'})},
      {L"2", L"2"},
      {L"-1", L"-1"},
      {L"null", L"null"},
      {L"{\"a\":\"b\"}", L"{\"a\":\"b\"}"},
      {L"[\"a\"]", L"[\"a\"]"},
      {L"\"abc", L"\"abc"},
      {L"\"a\" \"b\"", L"\"a\" \"b\""},
      {L"'single'", L"'single'"},
      {L"NaN", L"NaN"},
      {L"\"\\ud800\"", L"\"\\ud800\""},
      {units({'"', 0xD800, '"'}), units({0xFFFD})},  // replaced first, then read
  };
  for (const auto& c : cases) EXPECT_EQ(mui::unwrap_json_string(c.json), c.text) << testing::PrintToString(c.json);

  // Nesting deep enough to exhaust a thread's stack in a recursive reader.
  const std::wstring deep = std::wstring(200000, L'[') + std::wstring(200000, L']');
  // The brackets balance, so this is valid JSON, kept because it is an array and not a string.
  EXPECT_EQ(mui::unwrap_json_string(deep), deep);
}

TEST(WebViewModel, ScriptResultsByFormatAndWithinTheLimits) {
  using mui::convert_script_result;
  namespace r = mui::web_result;

  EXPECT_EQ(convert_script_result(L"\"x\"", EvalResultFormat::RawJson, 0).text, L"\"x\"");
  EXPECT_EQ(convert_script_result(L"\"x\"", EvalResultFormat::UnwrapString, 0).text, L"x");
  EXPECT_EQ(convert_script_result(L"null", EvalResultFormat::RawJson, 0).text, L"null");
  // A null result becomes an empty text in this format only; unwrap_json_string keeps "null", so
  // the conversion adds this step.
  EXPECT_EQ(convert_script_result(L"null", EvalResultFormat::UnwrapString, 0).text, L"");
  EXPECT_EQ(convert_script_result(L"3", EvalResultFormat::UnwrapString, 0).text, L"3");
  // A null pointer counts as an empty result, not as an error.
  const mui::ScriptResult none = convert_script_result(nullptr, EvalResultFormat::RawJson, 0);
  EXPECT_EQ(none.error, r::kOk);
  EXPECT_EQ(none.text, L"");

  const mui::ScriptResult two = convert_script_result(L"ab", EvalResultFormat::RawJson, 0);
  EXPECT_EQ(two.error, r::kOk);
  // Two units of two bytes each; no terminator is counted.
  EXPECT_EQ(two.bytes, 4u);

  // A text of the greatest length fills the stored-byte limit exactly, so the two constants must
  // change together. One unit more is refused for its length.
  std::wstring longest(mui::kMaxResultLength, L'1');
  const mui::ScriptResult full = convert_script_result(longest.c_str(), EvalResultFormat::RawJson, 0);
  EXPECT_EQ(full.error, r::kOk);
  EXPECT_EQ(full.bytes, mui::kMaxStoredResultBytes);
  longest += L'1';
  EXPECT_EQ(convert_script_result(longest.c_str(), EvalResultFormat::RawJson, 0).error, r::kResultTooLong);

  // What the web view already holds counts.
  EXPECT_EQ(convert_script_result(L"ab", EvalResultFormat::RawJson, mui::kMaxRetainedResultBytes - 4).error, r::kOk);
  // "ab" needs 4 bytes. With the limit less 4 already held it fits exactly; with the limit less 3
  // it is one byte over and gives a different error from a text that is too long, with no text and
  // a count of 0.
  const mui::ScriptResult over = convert_script_result(L"ab", EvalResultFormat::RawJson, mui::kMaxRetainedResultBytes - 3);
  EXPECT_EQ(over.error, r::kNotEnoughMemory);
  EXPECT_EQ(over.text, L"");
  EXPECT_EQ(over.bytes, 0u);
}

// ---- tab events ----------------------------------------------------------------------------------

TEST(WebViewModel, TabEventsMergeByKindAndTabExceptAddedTabsAndStopAtTheLimit) {
  using mui::TabEventQueued;
  std::deque<mui::TabEvent> queue;
  // An event merges only when both its kind and its tab match one that waits: the same title event
  // for tab 2, or a loading event for tab 1, gets its own place.
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabTitle, 1), TabEventQueued::Appended);
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabTitle, 1), TabEventQueued::AlreadyWaiting);
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabTitle, 2), TabEventQueued::Appended);
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabLoading, 1), TabEventQueued::Appended);
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabAdded, 5), TabEventQueued::Appended);
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabAdded, 5), TabEventQueued::Appended) << "added tabs are never merged";
  // Six events were queued and one was merged.
  EXPECT_EQ(queue.size(), 5u);

  while (queue.size() < mui::kMaxTabEvents) mui::queue_tab_event(queue, mui::TabAdded, 9);
  // The loop above fills the queue with added tabs because they never merge; with a merging kind
  // the size would stop growing and the loop would not end.
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabClosed, 9), TabEventQueued::QueueFull);
  // A full queue still answers for an event that already waits, since merging needs no new place.
  // The first title event of tab 1 is still at the front.
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabTitle, 1), TabEventQueued::AlreadyWaiting);
  queue.pop_front();
  EXPECT_EQ(mui::queue_tab_event(queue, mui::TabClosed, 9), TabEventQueued::Appended);
}

// ---- locator calls ----------------------------------------------------------------------------------

TEST(WebViewModel, LocatorCallTextsAreExact) {
  // Kept in a named variable because the table stores only its pointer, so the string must outlive
  // the loop.
  const std::wstring separator_selector = units({'p', 0x2028});
  // The operation decides which arguments reach the call. Counting, existence, highlight and
  // getAllText drop the index, so -5 does no harm in the first row. The value is written for
  // setValue and getAttr and ignored for exists. clearHighlight and pageInfo take nothing, so even
  // a null or unknown mode is accepted there.
  const struct {
    unsigned op;
    const wchar_t* mode;
    const wchar_t* selector;
    int index;
    const wchar_t* value;
    std::wstring call;
  } cases[] = {
      {0, L"css", L"div.item", -5, nullptr, L"window.__kivwl.count(\"css\",\"div.item\")"},
      {1, L"xpath", L"//a", 0, L"ignored", L"window.__kivwl.exists(\"xpath\",\"//a\")"},
      {2, L"css", L"a", 3, nullptr, L"window.__kivwl.isVisible(\"css\",\"a\",3)"},
      {5, L"css", L"#q", 0, L"", L"window.__kivwl.setValue(\"css\",\"#q\",0,\"\")"},
      {5, L"css", L"#q", 1, L"say \"hi\"\n\\", L"window.__kivwl.setValue(\"css\",\"#q\",1,\"say \\\"hi\\\"\\n\\\\\")"},
      {9, L"css", L"li", 7, nullptr, L"window.__kivwl.highlight(\"css\",\"li\")"},
      {11, nullptr, nullptr, -1, nullptr, L"window.__kivwl.clearHighlight()"},
      {14, L"css", L"a", 0, L"href", L"window.__kivwl.getAttr(\"css\",\"a\",0,\"href\")"},
      {18, L"xpath", L"//button[text()='OK']", 2, nullptr,
       L"window.__kivwl.click(\"xpath\",\"//button[text()='OK']\",2)"},
      {19, L"bogus", L"", -1, nullptr, L"window.__kivwl.pageInfo()"},
      {21, L"css", separator_selector.c_str(), 0, nullptr, L"window.__kivwl.getAllText(\"css\",\"p\\u2028\")"},
  };
  for (const auto& c : cases) {
    std::wstring call;
    ASSERT_TRUE(mui::build_locator_call(c.op, c.mode, c.selector, c.index, c.value, &call)) << c.op;
    EXPECT_EQ(call, c.call);
  }

  // The position of a name is its operation number, so the order matters. The loop below reads one
  // name per operation, so the array must have at least kLocatorOpCount entries.
  const wchar_t* names[] = {L"count",    L"exists",   L"isVisible",  L"focus",    L"clear",          L"setValue",
                            L"scrollTo", L"hover",    L"submit",     L"highlight", L"highlightOne", L"clearHighlight",
                            L"getInfo",  L"getText",  L"getAttr",    L"getValue", L"genCss",         L"genXpath",
                            L"click",    L"pageInfo", L"getAllInfo", L"getAllText"};
  for (unsigned op = 0; op < mui::kLocatorOpCount; ++op) EXPECT_STREQ(mui::locator_function(op), names[op]);
  EXPECT_EQ(mui::locator_function(22), nullptr);

  // The wrapper turns two cases into null instead of a script error: a page without the helper
  // object, and a call that throws.
  EXPECT_EQ(mui::guard_locator_call(L"window.__kivwl.pageInfo()"),
            L"(function(){try{return window.__kivwl?(window.__kivwl.pageInfo()):null;}catch(e){return null;}})()");
}

TEST(WebViewModel, LocatorArgumentsAreChecked) {
  // Modes are case-sensitive. setValue needs a value but accepts an empty one, as the table above
  // shows, while getAttr refuses both a missing and an empty name. Converted to unsigned, -1 is a
  // huge number and fails the same range check as 22.
  const struct {
    const char* what;
    unsigned op;
    const wchar_t* mode;
    const wchar_t* selector;
    int index;
    const wchar_t* value;
  } refused[] = {
      {"operation 22", 22, L"css", L"a", 0, L""},
      {"operation -1 read unsigned", static_cast<unsigned>(-1), L"css", L"a", 0, L""},
      {"mode in capitals", 0, L"CSS", L"a", 0, nullptr},
      {"NULL mode", 0, nullptr, L"a", 0, nullptr},
      {"empty selector", 1, L"css", L"", 0, nullptr},
      {"NULL selector", 20, L"xpath", nullptr, 0, nullptr},
      {"negative index", 13, L"css", L"a", -1, nullptr},
      {"setValue without a value", 5, L"css", L"a", 0, nullptr},
      {"getAttr with an empty name", 14, L"css", L"a", 0, L""},
      {"getAttr without a name", 14, L"css", L"a", 0, nullptr},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // A refused call must clear the output, so the caller cannot run an earlier text by mistake.
    std::wstring call = L"stale";
    EXPECT_FALSE(mui::build_locator_call(c.op, c.mode, c.selector, c.index, c.value, &call));
    EXPECT_EQ(call, L"");
  }
}

// ---- profile folders --------------------------------------------------------------------------------

TEST(WebViewModel, ProgramHashIgnoresTheCaseOfAsciiLettersOnly) {
  // The hashes are written out in full, so a change to any step of the calculation fails here, not
  // only a change in how letter case is treated.
  EXPECT_EQ(mui::program_path_hash(L""), 0x14650FB0739D0383ull);
  EXPECT_EQ(mui::program_path_hash(L"c:\\prog\\app.exe"), 0x5e225dcd12a72563ull);
  EXPECT_EQ(mui::program_path_hash(L"C:\\PROG\\App.EXE"), 0x5e225dcd12a72563ull);
  EXPECT_NE(mui::program_path_hash(L"c:\\prog2\\app.exe"), 0x5e225dcd12a72563ull);
  EXPECT_NE(mui::program_path_hash(units({0xC9})), mui::program_path_hash(units({0xE9}))) << "only A to Z fold";
  // The text always has 16 lowercase hex digits, filled with zeros on the left as for 1 below.
  EXPECT_EQ(mui::hash_text(0x5e225dcd12a72563ull), L"5e225dcd12a72563");
  EXPECT_EQ(mui::hash_text(0x1), L"0000000000000001");
  // Drops braces and hyphens and keeps the letter case, leaving the 32 digits used in the folder
  // names below.
  EXPECT_EQ(mui::guid_digits(L"{0F8FAD5B-D9CB-469F-A165-70867728950E}"), L"0F8FAD5BD9CB469FA16570867728950E");
}

TEST(WebViewModel, OnlyTheLibrarysOwnFolderNamesHaveAnOwner) {
  const std::wstring guid = L"0F8FAD5BD9CB469FA16570867728950E";
  // A name is a decimal number from 1 to 4294967295, an underscore and exactly 32 hex digits; 0
  // means that it does not have this form. 4294967296 must be refused and not wrapped to 32 bits.
  // The row ending in "G" first drops a digit, so its length is right and only the character is
  // wrong.
  const struct {
    std::wstring name;
    uint32_t owner;
  } cases[] = {
      {L"4242_" + guid, 4242},
      {L"1_" + guid, 1},
      {L"4294967295_" + guid, 4294967295u},
      {L"4294967296_" + guid, 0},
      {L"0_" + guid, 0},
      {L"00_" + guid, 0},
      {L"12a_" + guid, 0},
      {L"+12_" + guid, 0},
      {L" 12_" + guid, 0},
      {L"-12_" + guid, 0},
      {L"_" + guid, 0},
      {L"4242" + guid, 0},
      {L"4242_", 0},
      {L"4242_" + guid + L"0", 0},
      {L"4242_" + guid.substr(1) + L"G", 0},
      {L"4242_" + guid + L"_x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(mui::profile_folder_owner(c.name), c.owner) << testing::PrintToString(c.name);
}

}  // namespace
