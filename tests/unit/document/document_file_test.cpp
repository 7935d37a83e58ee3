/*
 * Runs saving and loading of design documents against a fake file layer, so that failures of
 * creating, writing, flushing, closing, replacing, sizing and reading can be switched on one at a
 * time. The first three tests are tables: a case spoils the file layer, the document or the path,
 * one save or load runs, and the exact message is compared along with what was left behind. A
 * refused save must keep the old bytes, and a refused load must keep the caller's document. The
 * last test covers a successful load at the largest size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalog_fixtures.h"
#include "designer/document/document_file.h"
#include "designer/document/document_json.h"
#include "designer/document/safe_file.h"
#include "document_fixtures.h"
#include "fake_file_layer.h"

namespace kiv::designer {
namespace {

using fixtures::FakeFileLayer;


// The key under which the fake layer holds the file. The tests pass the same path as the narrow
// text "/d/a.kivd", so the two spellings must be changed together.
const std::wstring kWidePath = L"/d/a.kivd";

TEST(DocumentFile, SaveReportsEachFailureInItsOwnWords) {
    struct Case {
        const char* what;
        std::function<void(FakeFileLayer&)> spoil;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"saved", [](FakeFileLayer&) {}, ""},
        {"no temporary file", [](FakeFileLayer& f) { f.failCreate = true; },
         "Unable to create a temporary design document beside the target file."},
        {"write fails", [](FakeFileLayer& f) { f.failWriteAfterFirst = true, f.maxWriteChunk = 10; },
         "Unable to durably write the temporary design document."},
        {"flush fails", [](FakeFileLayer& f) { f.failFlush = true; },
         "Unable to durably write the temporary design document."},
        {"close fails", [](FakeFileLayer& f) { f.failClose = true; },
         "Unable to durably write the temporary design document."},
        {"replacement fails", [](FakeFileLayer& f) { f.failReplace = true; },
         "Unable to atomically replace the design document."},
    };
    const std::string expected = fixtures::validText();
    for (const auto& c : cases) {
        FakeFileLayer fs;
        // The target exists beforehand, so a failed save can be told from one that damaged or
        // removed the old content.
        fs.files[kWidePath] = "old";
        c.spoil(fs);
        // A successful save has to clear this text, since the "saved" case expects an empty
        // message.
        std::string message = "stale";
        const bool saved = saveDocumentFile(fs, fixtures::validDocument(), "/d/a.kivd", &message);
        // An empty expected message marks the case that must succeed, so the table needs no
        // separate flag.
        EXPECT_EQ(saved, *c.message == '\0') << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // Old or new content whole, no byte order mark, no temporary file left.
        EXPECT_EQ(fs.files[kWidePath], saved ? expected : "old") << c.what;
        // The target is the one entry allowed; a temporary file left beside it would make the
        // count 2.
        EXPECT_EQ(fs.files.size(), 1u) << c.what;
    }
}

TEST(DocumentFile, SaveWritesNothingForAnInvalidDocumentOrPath) {
    struct Case {
        const char* what;
        std::function<void(Document&)> spoil;
        const char* path;
        const char* message;
    };
    // The schema case expects the wording of validation, not the "Unsupported design document
    // schema version." that the JSON writer gives, so validation has to run before encoding.
    const std::vector<Case> cases = {
        {"fails validation", [](Document& d) { d.schemaVersion = 5; }, "/d/a.kivd",
         "Only the current Designer schema version is supported."},
        {"empty path", [](Document&) {}, "", "The design document path is not valid UTF-8."},
        {"invalid UTF-8 path", [](Document&) {}, "/d/\xFF.kivd", "The design document path is not valid UTF-8."},
    };
    for (const auto& c : cases) {
        // The layer starts with no files, so one created by a refused save, temporary or final,
        // shows up in the check below.
        FakeFileLayer fs;
        Document doc = fixtures::validDocument();
        c.spoil(doc);
        std::string message;
        EXPECT_FALSE(saveDocumentFile(fs, doc, c.path, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(fs.files.empty()) << c.what;
    }
}

TEST(DocumentFile, LoadRefusesBrokenFilesAndLeavesTheTargetAlone) {
    const std::string valid = fixtures::validText();
    struct Case {
        const char* what;
        std::function<void(FakeFileLayer&)> setUp;
        const char* path;
        const char* message;
    };
    // Every case starts from a valid file and breaks one thing. A reported size ten bytes above
    // the real one stands for a file that ends too early, and the byte 0xC3 in the path opens a
    // two-byte sequence that the following dot cannot complete.
    const std::vector<Case> cases = {
        {"empty path", [](FakeFileLayer&) {}, "", "The design document path is not valid UTF-8."},
        {"invalid UTF-8 path", [](FakeFileLayer&) {}, "/d/\xC3.kivd", "The design document path is not valid UTF-8."},
        {"missing file", [](FakeFileLayer& f) { f.files.clear(); }, "/d/a.kivd", "Unable to open the design document."},
        {"size unknown", [](FakeFileLayer& f) { f.failSize = true; }, "/d/a.kivd",
         "The design document exceeds the maximum file size."},
        {"one byte above the limit", [](FakeFileLayer& f) { f.reportedSize = kMaxDocumentBytes + 1; }, "/d/a.kivd",
         "The design document exceeds the maximum file size."},
        {"read fails", [](FakeFileLayer& f) { f.failRead = true; }, "/d/a.kivd", "Unable to read the design document."},
        {"file shrinks while read", [&](FakeFileLayer& f) { f.reportedSize = valid.size() + 10; }, "/d/a.kivd",
         "Unable to read the design document."},
        {"empty file", [](FakeFileLayer& f) { f.files[kWidePath] = ""; }, "/d/a.kivd", "The design document is empty."},
        {"byte order mark", [&](FakeFileLayer& f) { f.files[kWidePath] = "\xEF\xBB\xBF" + valid; }, "/d/a.kivd",
         "The design document contains invalid JSON."},
        {"not a design", [](FakeFileLayer& f) { f.files[kWidePath] = "{}"; }, "/d/a.kivd",
         "Unsupported design document schema version."},
    };
    for (const auto& c : cases) {
        FakeFileLayer fs;
        fs.files[kWidePath] = valid;
        c.setUp(fs);
        Document target = fixtures::smallDocument();
        target.filePath = "before.kivd";
        std::string message;
        EXPECT_FALSE(loadDocumentFile(fs, c.path, target, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(target.filePath, "before.kivd") << c.what;
        EXPECT_EQ(target.nextUid, 3u) << c.what;
        // The comparison goes through std::string because two char pointers would compare
        // addresses. A file refused for its size must not have been read at all.
        if (c.message == std::string("The design document exceeds the maximum file size.")) {
            EXPECT_EQ(fs.readCalls, 0) << c.what;
        }
    }
}

TEST(DocumentFile, LoadOfAFileAtTheSizeLimitSetsThePath) {
    FakeFileLayer fs;
    std::string text = fixtures::validText();
    // Blanks after the closing brace are legal JSON, so padding brings the text to exactly the
    // limit without changing its content.
    text.resize(kMaxDocumentBytes, ' ');
    fs.files[kWidePath] = text;
    Document target;
    std::string message = "stale";
    ASSERT_TRUE(loadDocumentFile(fs, "/d/a.kivd", target, &message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(target.filePath, "/d/a.kivd");
    EXPECT_EQ(target.activeTree()->children.at(0)->name, "btnOk");
}

}  // namespace
}  // namespace kiv::designer
