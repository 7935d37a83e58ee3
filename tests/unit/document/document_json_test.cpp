/*
 * Pins down the JSON form of design documents from both sides: the bytes the writer produces, the
 * texts the reader takes or refuses, and the message for each refusal. Input comes from the
 * fixture documents, or from a compact text put together by the helpers below and then edited by
 * plain replacement, so that a case differs from a valid text in one place. Limits are tested on
 * both sides, at the last accepted value and at the next one. Reading into an existing document
 * must leave it unchanged on failure, and the reader's two routes must agree.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "designer/document/document_file.h"
#include "designer/document/document_json.h"
#include "designer/document/validation/document_validation.h"
#include "catalog_fixtures.h"
#include "document_fixtures.h"

namespace kiv::designer {
namespace {

using fixtures::dataPath;
using fixtures::readBytes;

// The complete layout object that nodeText gives to each node. Edits such as replacing "dir":0
// rely on this exact spelling without blanks.
constexpr const char* kLayout =
    R"("layout":{"x":0,"y":0,"w":0,"h":0,"dir":0,"pad":[0,0,0,0],"mar":[0,0,0,0],"gap":0,"grow":0,)"
    R"("align":0,"justify":0,"aspectW":0,"aspectH":0,"dragHandle":0,"fontSize":0,"fontFamily":0,)"
    R"("fgColor":0,"bgColor":0,"disabled":0,"wrapText":0,"elevated":0,"slot":-1})";

// The key order is the writer's, so unedited texts take the reader's direct route. Arguments are
// pasted in without escaping: props is the inside of the braces and children a comma-separated
// list of finished nodes.
std::string nodeText(const std::string& type, uint64_t uid, const std::string& children, const std::string& props = "",
                     const std::string& name = "") {
    return R"({"type":")" + type + R"(","name":")" + name + R"(","uid":)" + std::to_string(uid) + R"(,"props":{)" + props + "}," +
           kLayout + R"(,"events":{},"children":[)" + children + "]}";
}

// Title and size repeat what documentText writes into the surface entry, since the two must match
// exactly. It has to stay above kValid, whose initialization uses it: objects at this level are
// initialized in the order they are written.
const std::string kWindowProps = R"("h":{"t":"i","v":320},"title":{"t":"s","v":"T"},"w":{"t":"i","v":480})";

// A whole document around the main tree, with the given next uid.
std::string documentText(const std::string& mainTree, uint64_t nextUid) {
    // The main surface entry carries no tree of its own; its tree is the top-level "root", and an
    // entry with both is refused.
    return R"({"schemaVersion":6,"nextUid":)" + std::to_string(nextUid) + R"(,"root":)" + mainTree +
           R"(,"surfaces":[{"id":"main","title":"T","w":480,"h":320,"isMain":true}],"activeSurfaceId":"main"})";
}

// A Window root with a chain of Panels below it, `depth` levels in all.
std::string chainText(int depth) {
    // Builds from the innermost node outwards, using the level as uid. For depth 3 that is Panel
    // 3, then Panel 2 around it, then Window 1, with 4 as the next uid.
    std::string inner;
    for (int level = depth; level >= 2; --level) inner = nodeText("Panel", static_cast<uint64_t>(level), inner);
    return documentText(nodeText("Window", 1, inner, kWindowProps), static_cast<uint64_t>(depth) + 1);
}

// A Window root with count - 1 Button children.
std::string flatText(int count) {
    // For a count of 3 the buttons get uids 2 and 3 below Window 1 and the next uid is 4. A count
    // of 1 gives a Window without children.
    std::string children;
    for (int i = 2; i <= count; ++i) {
        if (i > 2) children += ",";
        children += nodeText("Button", static_cast<uint64_t>(i), "");
    }
    return documentText(nodeText("Window", 1, children, kWindowProps), static_cast<uint64_t>(count) + 1);
}

// Changes the first match only, which in a document text is the root's field where root and child
// both have it. A pattern that is not found fails the test; otherwise the case would run on the
// unedited text and prove nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A refusal is recorded as a failure with the writer's message, but the test goes on with an empty
// text.
std::string encodeOrDie(const Document& doc) {
    std::string message;
    std::string text = encodeDocumentJson(doc, &message);
    EXPECT_FALSE(text.empty()) << message;
    return text;
}

TEST(DocumentJson, RichDocumentRoundTripsToTheGoldenBytes) {
    const std::string golden = dataPath("rich.kivd");
    const std::string written = encodeOrDie(fixtures::richDocument());
    // With the variable set, the golden file is rewritten first. The temporary stream closes at
    // the end of the statement, so the comparison below then reads the new bytes and passes; the
    // change has to be judged by comparing the two versions of the file.
    if (std::getenv("KIV_REGENERATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
    ASSERT_EQ(written, readBytes(golden));

    Document reread;
    std::string message = "stale";
    ASSERT_TRUE(decodeDocumentJson(written, reread, &message)) << message;
    EXPECT_EQ(message, "");
    // Encoding again compares everything the writer puts out, so a value lost or altered in
    // reading shows as a difference in the bytes.
    EXPECT_EQ(encodeOrDie(reread), written);

    // The structure came back, parent links included.
    ASSERT_EQ(reread.surfaces.size(), 3u);
    EXPECT_EQ(reread.activeSurfaceId, "settings");
    const DesignNode* ok = reread.findNodeByUid(3);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->parent, reread.findNodeByUid(2));
    EXPECT_EQ(static_cast<uint32_t>(ok->bgColor), 0x80000000u);
    const DesignNode* number = reread.findNodeByUid(5);
    // The sign bit is tested because -0.0 compares equal to 0.0. The fallback 1.0 has no sign bit,
    // so a missing property fails too.
    EXPECT_TRUE(std::signbit(number->props.getDouble("neg_zero", 1.0)));
    EXPECT_EQ(number->props.getDouble("denormal", 0), 5e-324);
    EXPECT_EQ(number->props.getDouble("max", 0), DBL_MAX);
}

// A file may bind an event to an empty name: the reader takes it as text, and
// validation after reading refuses it, so nothing is generated from it.
TEST(DocumentJson, AnEmptyHandlerIsReadThenRefusedByValidation) {
    Document bound = fixtures::validDocument();
    bound.findNodeByUid(2)->events["click"] = "OnOk";
    std::string message;
    // The document has to pass with a proper handler first, so that the later refusal can only
    // come from the emptied name.
    ASSERT_TRUE(validateDocumentForGenerate(bound, &message)) << message;
    // The writer itself refuses an empty handler, so the name is emptied in the finished text. The
    // pattern has a blank after the colon because the writer puts one there.
    const std::string text = replaced(encodeOrDie(bound), R"("click": "OnOk")", R"("click": "")");
    Document doc;
    ASSERT_TRUE(decodeDocumentJson(text, doc, &message)) << message;
    EXPECT_FALSE(validateDocumentForGenerate(doc, &message));
    EXPECT_EQ(message, "Button $btnOk in window main: Invalid event handler on widget Button.");
}

TEST(DocumentJson, TextFormOfValues) {
    struct Case {
        PropValue value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.0, R"("v": 0.0)"},
        {-0.0, R"("v": -0.0)"},
        {2.0, R"("v": 2.0)"},
        {0.1, R"("v": 0.1)"},
        {1e-6, R"("v": 0.000001)"},
        {1e-7, R"("v": 1e-7)"},
        {1.5e-7, R"("v": 1.5e-7)"},
        {123456.789, R"("v": 123456.789)"},
        {1e20, R"("v": 100000000000000000000.0)"},
        {1e21, R"("v": 1e21)"},
        {-2.5e300, R"("v": -2.5e300)"},
        {5e-324, R"("v": 5e-324)"},
        {DBL_MAX, R"("v": 1.7976931348623157e308)"},
        {int64_t{-5}, R"("v": -5)"},
        {uint32_t{0xFFFFFFFF}, R"("v": 4294967295)"},
        {std::string("\x01\x1f\x7f/\"\\"), R"("v": "\u0001\u001F)" "\x7f" R"(/\"\\")"},
        {"汉字", R"("v": "汉字")"},
    };
    for (const auto& c : cases) {
        Document doc = fixtures::smallDocument();
        doc.surfaces[0].tree->children[0]->props.set("p", c.value);
        std::string text = encodeOrDie(doc);
        // The added line end makes the match cover the whole value: without it, an expected 2.0
        // would also be found in 2.05. It also fixes "v" as the last key of a property.
        EXPECT_NE(text.find(std::string(c.text) + "\n"), std::string::npos) << c.text << "\n" << text;
    }
}

TEST(DocumentJson, LayoutOfTheText) {
    Document doc = fixtures::smallDocument();
    const std::string text = encodeOrDie(doc);
    // The first 46 characters fix the four-space indent and the order of the first two keys.
    EXPECT_EQ(text.substr(0, 46), "{\n    \"schemaVersion\": 6,\n    \"nextUid\": 3,\n  ");
    EXPECT_NE(text.find("\"events\": {},\n"), std::string::npos);
    EXPECT_NE(text.find("\"children\": []\n"), std::string::npos);
    // The array's numbers stand 16 blanks in: four levels of four, for the document, the root, its
    // layout and the array.
    EXPECT_NE(text.find("\"pad\": [\n                0,"), std::string::npos);
    // The text ends with the closing brace, with no line end after it.
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Only the main surface: its entry has no tree, the tree is the root.
    EXPECT_NE(text.find("\"isMain\": true\n        }\n    ],"), std::string::npos);
}

// The small document of the fixtures, written compactly so that the tables
// below can edit it by plain text replacement.
const std::string kValid = documentText(
    nodeText("Window", 1, nodeText("Button", 2, "", R"("text":{"t":"s","v":"OK"})", "btnOk"), kWindowProps), 3);

TEST(DocumentJson, BrokenTextsAreRefusedAndLeaveTheTargetAlone) {
    const std::string& valid = kValid;
    // Exactly at the size limit and still valid, so the one blank added in the table below is what
    // makes it too large.
    const std::string bigButValid = valid + std::string(kMaxDocumentBytes - valid.size(), ' ');
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Integers are judged by how they are written, so 6.0, 5.0 and 3.0 are refused where 6, 5 and
    // 3 would be read. The next uid must be above every uid in use; with a uid of
    // 18446744073709551615 no such value is left in 64 bits. The zero byte inside a string needs
    // the explicit length 5, or the std::string would end at that byte.
    const std::vector<Case> cases = {
        {"empty", "", "The design document is empty."},
        {"byte order mark", "\xEF\xBB\xBF" + valid, "The design document contains invalid JSON."},
        {"zero byte after the value", valid + std::string(1, '\0'), "The design document contains invalid JSON."},
        {"zero byte inside", replaced(valid, "\"OK\"", std::string("\"O\0K\"", 5)),
         "The design document contains invalid JSON."},
        {"comment", "// note\n" + valid, "The design document contains invalid JSON."},
        {"trailing comma", replaced(valid, "\"activeSurfaceId\":\"main\"", "\"activeSurfaceId\":\"main\","),
         "The design document contains invalid JSON."},
        {"lone low surrogate escape", replaced(valid, "\"btnOk\"", "\"\\uDC00\""),
         "The design document contains invalid JSON."},
        {"lone high surrogate escape", replaced(valid, "\"btnOk\"", "\"\\uD800x\""),
         "The design document contains invalid JSON."},
        {"encoded surrogate", replaced(valid, "\"btnOk\"", "\"\xED\xA0\x80\""),
         "The design document contains invalid JSON."},
        {"sequence cut off at the end", "{\"a\":\"\xF0\x9F", "The design document contains invalid JSON."},
        {"overlong encoding", replaced(valid, "\"btnOk\"", "\"\xC0\xAF\""), "The design document contains invalid JSON."},
        {"NaN literal", replaced(valid, "\"nextUid\":3", "\"nextUid\":NaN"), "The design document contains invalid JSON."},
        {"number beyond double", replaced(valid, "\"nextUid\":3", "\"nextUid\":1e400"),
         "The design document contains invalid JSON."},
        {"second value", valid + " {}", "The design document contains invalid JSON."},
        {"top-level array", "[]", "The design document root must be an object."},
        {"schema 6.0", replaced(valid, "\"schemaVersion\":6", "\"schemaVersion\":6.0"),
         "Unsupported design document schema version."},
        {"schema 5", replaced(valid, "\"schemaVersion\":6", "\"schemaVersion\":5"),
         "Unsupported design document schema version."},
        {"repeated top-level key", replaced(valid, "\"nextUid\":3", "\"nextUid\":3, \"nextUid\":3"),
         "The design document contains an unknown or duplicate JSON field."},
        {"unknown node key", replaced(valid, "\"name\":\"btnOk\"", "\"name\":\"btnOk\", \"extra\":1"),
         "The design document contains an unknown or duplicate JSON field."},
        {"unknown property value key", replaced(valid, "\"t\":\"s\"", "\"t\":\"s\", \"u\":0"),
         "The design document contains an unknown or duplicate JSON field."},
        {"root missing", replaced(valid, "\"root\"", "\"rooty\""),
         "The design document contains an unknown or duplicate JSON field."},
        {"depth 129", chainText(129), "The design tree exceeds the maximum nesting depth."},
        {"32769 nodes", flatText(32769), "The document contains too many design nodes."},
        {"16777217 bytes", bigButValid + " ", "The design document exceeds the maximum file size."},
        {"next uid equal to the largest uid", replaced(valid, "\"nextUid\":3", "\"nextUid\":2"),
         "The next design node id is invalid."},
        {"negative next uid", replaced(valid, "\"nextUid\":3", "\"nextUid\":-3"), "The next design node id is invalid."},
        {"largest possible uid", replaced(replaced(valid, "\"uid\":2", "\"uid\":18446744073709551615"), "\"nextUid\":3",
                                          "\"nextUid\":18446744073709551615"),
         "The next design node id is invalid."},
        {"dir 4", replaced(valid, "\"dir\":0", "\"dir\":4"), "The main design surface is invalid."},
        {"layout value 5.0", replaced(valid, "\"gap\":0", "\"gap\":5.0"), "The main design surface is invalid."},
        {"integer property 3.0", replaced(valid, R"("t":"i","v":320)", R"("t":"i","v":3.0)"),
         "The main design surface is invalid."},
        {"uid 0", replaced(valid, "\"uid\":2", "\"uid\":0"), "The main design surface is invalid."},
        {"repeated uid", replaced(valid, "\"uid\":2", "\"uid\":1"), "The main design surface is invalid."},
        {"root not a Window", replaced(valid, "\"Window\"", "\"Panel\""), "The main design surface is invalid."},
        {"main entry with a tree", replaced(valid, "\"isMain\":true", "\"isMain\":true, \"tree\":{}"),
         "The design surface list must contain exactly one main surface."},
        {"no main surface", replaced(valid, "\"isMain\":true", "\"isMain\":false"),
         "The design surface list must contain exactly one main surface."},
        {"empty surface list",
         valid.substr(0, valid.find("\"surfaces\"")) + "\"surfaces\":[], \"activeSurfaceId\":\"main\"}",
         "The design surface list is invalid or too large."},
        {"active id not a string", replaced(valid, "\"activeSurfaceId\":\"main\"", "\"activeSurfaceId\":1"),
         "The active design surface id is missing or invalid."},
        {"active id unknown", replaced(valid, "\"activeSurfaceId\":\"main\"", "\"activeSurfaceId\":\"Main\""),
         "The active design surface is invalid or has no design tree."},
        {"title differs from the root", replaced(valid, R"("title":"T")", R"("title":"x")"),
         "Surface metadata must exactly match its Window root."},
    };
    // Through the full reader and through loading the same bytes from a file,
    // which must stay as it was.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kiv-broken-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".kivd");
    // The inner block around the stream closes the file before it is loaded; otherwise part of the
    // text could still be in the stream's buffer.
    for (const auto& c : cases) {
        { std::ofstream(file, std::ios::binary) << c.text; }
        for (int viaFile = 0; viaFile < 2; ++viaFile) {
            // Both passes get a fresh target, so damage done by the first cannot hide in or spill
            // over into the second.
            Document target = fixtures::smallDocument();
            target.filePath = "keep.kivd";
            std::string message = "stale";
            const bool read = viaFile ? loadDocumentFile(file.string(), target, &message)
                                      : readDocumentJson(c.text, target, &message);
            EXPECT_FALSE(read) << c.what;
            EXPECT_EQ(message, c.message) << c.what;
            EXPECT_EQ(target.filePath, "keep.kivd") << c.what;
            EXPECT_EQ(target.nextUid, 3u) << c.what;
            // Stops here if the surface list has changed, because the next line indexes into it.
            ASSERT_EQ(target.surfaces.size(), 1u) << c.what;
            EXPECT_EQ(target.surfaces[0].tree->children[0]->name, "btnOk") << c.what;
        }
        // A plain comparison inside EXPECT_TRUE keeps the text, which can be over 16 million
        // bytes, out of a failure message.
        EXPECT_TRUE(readBytes(file.string()) == c.text) << c.what;
    }
    std::filesystem::remove(file);
}

TEST(DocumentJson, TextsAtTheLimitsAreRead) {
    const std::string& valid = kValid;
    struct Case {
        const char* what;
        std::string text;
    };
    // These are the accepted neighbours of refused cases above: depth 128 against 129, 32768 nodes
    // against 32769, and one byte less than the oversized text. A double may be written as 3,
    // although an integer property may not be written as 3.0.
    const std::vector<Case> cases = {
        {"exactly 16777216 bytes", valid + std::string(kMaxDocumentBytes - valid.size(), '\n')},
        {"depth 128", chainText(128)},
        {"32768 nodes", flatText(32768)},
        {"next uid one above the largest", documentText(nodeText("Window", 7, "", kWindowProps), 8)},
        {"integer read as a double", replaced(valid, R"("t":"s","v":"OK")", "\"t\":\"d\", \"v\":3")},
        {"empty handler", replaced(valid, "\"events\":{}", "\"events\":{\"click\":\"\"}")},
        {"colour at its maximum", replaced(valid, R"("t":"s","v":"OK")", "\"t\":\"c\", \"v\":4294967295")},
    };
    for (const auto& c : cases) {
        Document target;
        std::string message;
        EXPECT_TRUE(decodeDocumentJson(c.text, target, &message)) << c.what << ": " << message;
        // Decoding works on text alone and leaves the path empty; setting it is left to loading
        // from a file.
        EXPECT_EQ(target.filePath, "") << c.what;
    }
}

TEST(DocumentJson, NumbersAreReadExactly) {
    struct Case {
        const char* token;
        double value;
    };
    // The token "-0" is an integer and loses its sign, while "-0.0" keeps it. Numbers too small
    // for a double become a zero with the sign of the token, unlike 1e400, which is refused as
    // invalid JSON. 18446744073709551616 is 2 to the power 64, the first whole number that no
    // longer fits 64 unsigned bits.
    const std::vector<Case> cases = {
        {"3", 3.0},
        {"-0", 0.0},
        {"-0.0", -0.0},
        {"0.1", 0.1},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"4.9406564584124654e-324", 5e-324},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.0000e-999999999999", 0.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"18446744073709551615674407440737018446", 1.8446744073709551615674407440737018446e37},
        {"1.7976931348623157e308", DBL_MAX},
    };
    for (const auto& c : cases) {
        const std::string text = replaced(kValid, R"("t":"s","v":"OK")", std::string(R"("t":"d","v":)") + c.token);
        Document target;
        std::string message;
        ASSERT_TRUE(decodeDocumentJson(text, target, &message)) << c.token << ": " << message;
        // The fallback 99 equals none of the expected values, so getting it back counts as a
        // failure.
        const double read = target.findNodeByUid(2)->props.getDouble("text", 99);
        // Compares the bytes because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&read, &c.value, sizeof read), 0) << c.token << " read as " << read;
    }
}

// The same text with "activeSurfaceId" moved to the front of the top-level
// object: still valid, but no longer in the order the writer writes.
std::string activeIdFirst(const std::string& text) {
    // Relies on "activeSurfaceId" being the last top-level key. From {"a":1,"activeSurfaceId":"m"}
    // it takes the part from that key up to the last brace, then the part between the first brace
    // and the comma, and gives {"activeSurfaceId":"m","a":1}.
    const std::size_t at = text.rfind("\"activeSurfaceId\"");
    const std::size_t comma = text.rfind(',', at);
    const std::size_t close = text.rfind('}');
    EXPECT_TRUE(at != std::string::npos && comma != std::string::npos && close > at) << text;
    return "{" + text.substr(at, close - at) + "," + text.substr(1, comma - 1) + text.substr(close);
}

// Every field of two trees agrees, and every parent link names the node that
// holds the child.
bool sameTree(const DesignNode& a, const DesignNode& b) {
    // The child counts are compared here, before the loop below uses one index for both lists.
    if (a.type != b.type || a.name != b.name || a.uid != b.uid || !(a.props == b.props) || a.events != b.events ||
        a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || a.dir != b.dir || a.slot != b.slot ||
        a.children.size() != b.children.size()) {
        return false;
    }
    // Runs over the enumeration's values from 0 to Elevated. A layout field added after Elevated
    // is not compared until this bound is raised.
    for (int32_t f = 0; f <= static_cast<int32_t>(LayoutField::Elevated); ++f) {
        if (*layoutFieldRef(a, LayoutField(f)) != *layoutFieldRef(b, LayoutField(f))) return false;
    }
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        // Parent links are checked against the node at hand in each tree, not against each other,
        // since the two trees live at different addresses.
        if (a.children[i]->parent != &a || b.children[i]->parent != &b || !sameTree(*a.children[i], *b.children[i])) {
            return false;
        }
    }
    return true;
}

bool sameDocument(const Document& a, const Document& b) {
    // Unequal surface counts return here, which keeps the indexing below within both lists.
    if (a.surfaces.size() != b.surfaces.size() || a.activeSurfaceId != b.activeSurfaceId || a.nextUid != b.nextUid ||
        a.schemaVersion != b.schemaVersion || a.filePath != b.filePath) {
        return false;
    }
    for (std::size_t i = 0; i < a.surfaces.size(); ++i) {
        const DesignSurface& s = a.surfaces[i];
        const DesignSurface& t = b.surfaces[i];
        // The null checks stand before the uses of the trees because the conditions are evaluated
        // from left to right. A root must have no parent.
        if (s.id != t.id || s.title != t.title || s.w != t.w || s.h != t.h || s.isMain != t.isMain || !s.tree ||
            !t.tree || s.tree->parent || t.tree->parent || !sameTree(*s.tree, *t.tree)) {
            return false;
        }
    }
    return true;
}

// Texts in the writer's key order are read without a JSON document object;
// the same content in another key order takes the general way. Both build
// the same document, down to the parent links and the bits of every double.
TEST(DocumentJson, KeyOrderDoesNotChangeWhatIsRead) {
    // The texts cover both the writer's spaced form and the compact one. The case with falling
    // uids gives the root 7 and its child 2, so the reader may not expect uids to grow on the way
    // down.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"rich golden file", readBytes(dataPath("rich.kivd"))},
        {"compact", kValid},
        {"depth 128", chainText(128)},
        {"empty handler", replaced(kValid, "\"events\":{}", "\"events\":{\"click\":\"\",\"close\":\"OnClose\"}")},
        {"every value kind",
         replaced(kValid, R"("text":{"t":"s","v":"OK"})",
                  R"("a":{"t":"b","v":false},"b":{"t":"c","v":0},"c":{"t":"i","v":-9223372036854775808},)"
                  R"("d":{"t":"i","v":9223372036854775807},"e":{"t":"s","v":"\u0001\ud83d\ude00汉"},)"
                  R"("f":{"t":"c","v":4294967295},"g":{"t":"b","v":true})")},
        {"uids in falling order", replaced(replaced(kValid, "\"uid\":1,", "\"uid\":7,"), "\"nextUid\":3", "\"nextUid\":8")},
        {"layout at the int limits", replaced(replaced(kValid, "\"x\":0", "\"x\":-2147483648"), "\"y\":0", "\"y\":2147483647")},
    };
    // Several tokens sit where a whole number stops fitting 64 bits: 18446744073709551615 and the
    // number after it, and -9223372036854775809, one below the smallest signed value. Both routes
    // have to turn them into the same double.
    for (const char* token : {"3", "-0", "-0.0", "0.1", "4.9406564584124654e-324", "1e-400", "-1e-400",
                              "18446744073709551615", "18446744073709551616", "-9223372036854775809",
                              "1.7976931348623157e308", "123456789012345678901234567890e-10"}) {
        cases.emplace_back(token, replaced(kValid, R"("t":"s","v":"OK")", std::string(R"("t":"d","v":)") + token));
    }
    for (const auto& [what, text] : cases) {
        Document inOrder;
        Document reordered;
        std::string message;
        ASSERT_TRUE(decodeDocumentJson(text, inOrder, &message)) << what << ": " << message;
        // Moving one key is enough to leave the direct route while the content stays equal, so a
        // difference found below comes from the routes and not from the text.
        ASSERT_TRUE(decodeDocumentJson(activeIdFirst(text), reordered, &message)) << what << ": " << message;
        EXPECT_TRUE(sameDocument(inOrder, reordered)) << what;
    }
}

TEST(DocumentJson, NodeValuesOfTheWrongShapeAreRefused) {
    const std::string& valid = kValid;
    // The value part of the button's only property. Replacing it leaves the property name "text"
    // and the rest of the document valid.
    const std::string okValue = R"("t":"s","v":"OK")";
    // The numeric cases lie just outside their ranges: 4294967296 is one above the largest colour
    // and 9223372036854775808 one above the largest signed 64-bit integer. The pad case drops the
    // first of four zeros, leaving an array of three.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"colour above 32 bits", replaced(valid, okValue, "\"t\":\"c\", \"v\":4294967296")},
        {"negative colour", replaced(valid, okValue, "\"t\":\"c\", \"v\":-1")},
        {"integer above 64 bits", replaced(valid, okValue, "\"t\":\"i\", \"v\":9223372036854775808")},
        {"kind of two letters", replaced(valid, okValue, "\"t\":\"ss\", \"v\":\"OK\"")},
        {"unknown kind", replaced(valid, okValue, "\"t\":\"x\", \"v\":\"OK\"")},
        {"missing value", replaced(valid, okValue, "\"t\":\"s\"")},
        {"repeated property", replaced(valid, "\"text\":{", "\"text\":{\"t\":\"b\", \"v\":true}, \"text\":{")},
        {"repeated event", replaced(valid, "\"events\":{}", "\"events\":{\"click\":\"\", \"click\":\"\"}")},
        {"event name of 65 bytes", replaced(valid, "\"events\":{}", "\"events\":{\"" + std::string(65, 'e') + "\":\"\"}")},
        {"event name with a blank", replaced(valid, "\"events\":{}", "\"events\":{\"on click\":\"\"}")},
        {"handler not an identifier", replaced(valid, "\"events\":{}", "\"events\":{\"click\":\"9go\"}")},
        {"pad of three", replaced(valid, R"("pad":[0,)", R"("pad":[)")},
        {"empty type", replaced(valid, "\"Button\"", "\"\"")},
        // Far deeper than any design: neither reader may take it onto the
        // call stack.
        {"value nested 200000 deep",
         replaced(valid, R"("v":"OK")", "\"v\":" + std::string(200000, '[') + std::string(200000, ']'))},
    };
    for (const auto& [what, text] : cases) {
        Document target;
        std::string message;
        EXPECT_FALSE(decodeDocumentJson(text, target, &message)) << what;
        // All faults sit in the main tree, so they share one message whatever their kind.
        EXPECT_EQ(message, "The main design surface is invalid.") << what;
    }
}

TEST(DocumentJson, UidsAreUniqueAcrossSurfaces) {
    // The rich document is used because a clash between windows needs more than one surface.
    Document doc = fixtures::richDocument();
    std::string text = encodeOrDie(doc);
    // The About window's root takes the uid of the main window's Row.
    text = replaced(text, "\"uid\": 15", "\"uid\": 2");
    Document target;
    std::string message;
    EXPECT_FALSE(decodeDocumentJson(text, target, &message));
    // The repeat is noticed in the surface list, so the message is that of the list. A uid
    // repeated inside the main tree is reported as an invalid main surface instead.
    EXPECT_EQ(message, "The design surface list must contain exactly one main surface.");
}

// Whatever the writer refuses it refuses with the message the reader would
// give, so that a written text always reads back.
TEST(DocumentJson, WriterRefusesWhatTheReaderRefuses) {
    struct Case {
        const char* what;
        void (*spoil)(Document&);
        const char* message;
    };
    // Index 0 is the main window, 1 the settings window and 2 the About window. The same fault
    // gets a different message by place: a root that is not a Window gives the main surface
    // message at index 0 and the surface list message at index 2. NaN and infinity fail only in
    // serialization, because JSON has no notation for them.
    const std::vector<Case> cases = {
        {"no surfaces", [](Document& d) { d.surfaces.clear(); }, "The document has no design surface."},
        {"129 surfaces",
         [](Document& d) {
             for (int i = 0; i < 128; ++i) d.surfaces.push_back(fixtures::surface("x", false, fixtures::windowRoot(100 + i, "", 1, 1)));
         },
         "The document contains too many design surfaces."},
        {"active surface unknown", [](Document& d) { d.activeSurfaceId = "nope"; }, "The active design surface is invalid."},
        {"surface without tree", [](Document& d) { d.surfaces[1].tree.reset(); },
         "The document contains an empty design surface."},
        {"null child", [](Document& d) { d.surfaces[0].tree->children.push_back(nullptr); },
         "The document contains a null design node."},
        {"schema 5", [](Document& d) { d.schemaVersion = 5; }, "Unsupported design document schema version."},
        {"two main surfaces", [](Document& d) { d.surfaces[2].isMain = true; },
         "The design surface list must contain exactly one main surface."},
        {"repeated surface id", [](Document& d) { d.surfaces[2].id = "settings"; },
         "The design surface list must contain exactly one main surface."},
        {"child root not a Window", [](Document& d) { d.surfaces[2].tree->type = "Panel"; },
         "The design surface list must contain exactly one main surface."},
        {"main root not a Window", [](Document& d) { d.surfaces[0].tree->type = "Panel"; },
         "The main design surface is invalid."},
        {"dir 4", [](Document& d) { d.surfaces[0].tree->children[0]->dir = 4; }, "The main design surface is invalid."},
        {"uid 0", [](Document& d) { d.surfaces[0].tree->children[0]->uid = 0; }, "The main design surface is invalid."},
        {"empty type", [](Document& d) { d.surfaces[0].tree->children[0]->type.clear(); },
         "The main design surface is invalid."},
        {"property tag 7", [](Document& d) { d.surfaces[0].tree->props["odd"].tag = 7; },
         "The main design surface is invalid."},
        {"handler not an identifier", [](Document& d) { d.surfaces[0].tree->events["click"] = "a b"; },
         "The main design surface is invalid."},
        {"empty handler", [](Document& d) { d.surfaces[0].tree->events["close"] = ""; },
         "The main design surface is invalid."},
        {"bad event name", [](Document& d) { d.surfaces[0].tree->events["on click"] = "f"; },
         "The main design surface is invalid."},
        {"uid repeated in a child window", [](Document& d) { d.surfaces[2].tree->uid = 2; },
         "The design surface list must contain exactly one main surface."},
        {"title without a root title", [](Document& d) { d.surfaces[2].tree->props.erase("title"); d.surfaces[2].title = "x"; },
         "Surface metadata must exactly match its Window root."},
        {"next uid equal to the largest uid", [](Document& d) { d.nextUid = 15; }, "The next design node id is invalid."},
        {"largest possible uid",
         [](Document& d) {
             d.surfaces[2].tree->uid = UINT64_MAX;
             d.nextUid = UINT64_MAX;
         },
         "The next design node id is invalid."},
        {"invalid UTF-8", [](Document& d) { d.surfaces[0].tree->children[0]->name = "\xC3"; },
         "Unable to serialize the design document."},
        {"NaN", [](Document& d) { d.surfaces[0].tree->props.set("n", std::nan("")); },
         "Unable to serialize the design document."},
        {"infinity", [](Document& d) { d.surfaces[0].tree->props.set("n", HUGE_VAL); },
         "Unable to serialize the design document."},
    };
    for (const auto& c : cases) {
        // A new document for each case, since the spoiling functions change it for good.
        Document doc = fixtures::richDocument();
        c.spoil(doc);
        std::string message = "stale";
        // An empty text is the writer's sign of failure, and the message then says why.
        EXPECT_TRUE(encodeDocumentJson(doc, &message).empty()) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(DocumentJson, WriterEnforcesTheTreeLimits) {
    struct Case {
        int depth;
        int count;
        const char* message;  // empty: written
    };
    // Count includes the root, so 32768 means a Window with 32767 buttons. One node more is
    // reported as too many nodes although the text would be too large as well, so the node limit
    // is the one that takes effect first.
    const std::vector<Case> cases = {
        {128, 0, ""},
        {129, 0, "The design tree exceeds the maximum nesting depth."},
        // Within the node limit, but pretty-printed beyond the size limit.
        {1, 32768, "The serialized design document exceeds the maximum file size."},
        {1, 32769, "The document contains too many design nodes."},
    };
    for (const auto& c : cases) {
        Document doc;
        DesignNodePtr root = fixtures::windowRoot(1, "T", 480, 320);
        uint64_t uid = 2;
        DesignNode* at = root.get();
        // Each new Panel becomes the parent of the next, so depth 128 puts 127 Panels below the
        // Window; depth 1 adds none.
        for (int level = 2; level <= c.depth; ++level) at = fixtures::add(*at, fixtures::node("Panel", uid++));
        for (int i = 1; i < c.count; ++i) fixtures::add(*root, fixtures::node("Button", uid++));
        doc.surfaces.push_back(fixtures::surface("main", true, std::move(root)));
        // The counter was raised after each node, so it already stands one above the largest uid.
        doc.nextUid = uid;
        std::string message;
        std::string text = encodeDocumentJson(doc, &message);
        EXPECT_EQ(message, c.message) << c.depth << " " << c.count;
        EXPECT_EQ(text.empty(), *c.message != '\0');
    }
}

// The text may reach the size limit exactly; one byte more is refused, also
// when the text would be far larger.
TEST(DocumentJson, WriterStopsAtTheSizeLimit) {
    Document doc;
    doc.surfaces.push_back(fixtures::surface("main", true, fixtures::windowRoot(1, "T", 480, 320)));
    doc.nextUid = 2;
    std::string message;
    DesignNode& root = *doc.surfaces[0].tree;
    // The property is there, though empty, when the base size is measured. Each x put into it
    // later then adds exactly one byte, because x needs no escape.
    root.props.set("n", std::string());
    const std::size_t base = encodeDocumentJson(doc, &message).size();
    ASSERT_GT(base, 0u) << message;
    const struct {
        std::size_t extra;  // bytes beyond the limit
        const char* message;
    } cases[] = {
        {0, ""},
        {1, "The serialized design document exceeds the maximum file size."},
        {3 * kMaxDocumentBytes, "The serialized design document exceeds the maximum file size."},
    };
    for (const auto& c : cases) {
        // The text comes to base + (limit - base + extra) bytes, that is the limit plus extra.
        // This holds only while base is below the limit.
        root.props.set("n", std::string(kMaxDocumentBytes - base + c.extra, 'x'));
        const std::string text = encodeDocumentJson(doc, &message);
        EXPECT_EQ(message, c.message) << c.extra;
        // At the limit the whole text must come out; beyond it nothing is returned, not even the
        // part that would fit.
        EXPECT_EQ(text.size(), *c.message ? 0u : kMaxDocumentBytes) << c.extra;
    }
}

}  // namespace
}  // namespace kiv::designer
