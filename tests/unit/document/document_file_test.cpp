#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/document_file.h"
#include "designer/document/document_json.h"
#include "designer/document/safe_file.h"
#include "document_fixtures.h"
#include "failing_file_layer.h"
#include "fake_file_layer.h"

namespace kiv::designer {
namespace {

using fixtures::FakeFileLayer;

// A document that passes validation: a main window holding one button.
Document validDocument() {
    Document doc;
    doc.ensureMainSurface();
    const WidgetCatalog& catalog = WidgetCatalog::instance();
    DesignNodePtr root = catalog.createNode("Window", doc);
    DesignNodePtr button = catalog.createNode("Button", doc);
    button->name = "btnOk";
    assignContainerSlot(*root, std::move(button));
    doc.setActiveTree(std::move(root));
    return doc;
}

std::string validText() {
    std::string message;
    std::string text = writeDocumentJson(validDocument(), &message);
    EXPECT_FALSE(text.empty()) << message;
    return text;
}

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
    const std::string expected = validText();
    for (const auto& c : cases) {
        FakeFileLayer fs;
        fs.files[kWidePath] = "old";
        c.spoil(fs);
        std::string message = "stale";
        const bool saved = saveDocumentFile(fs, validDocument(), "/d/a.kivd", &message);
        EXPECT_EQ(saved, *c.message == '\0') << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // Old or new content whole, no byte order mark, no temporary file left.
        EXPECT_EQ(fs.files[kWidePath], saved ? expected : "old") << c.what;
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
    const std::vector<Case> cases = {
        {"fails validation", [](Document& d) { d.schemaVersion = 5; }, "/d/a.kivd",
         "Only the current Designer schema version is supported."},
        {"empty path", [](Document&) {}, "", "The design document path is not valid UTF-8."},
        {"invalid UTF-8 path", [](Document&) {}, "/d/\xFF.kivd", "The design document path is not valid UTF-8."},
    };
    for (const auto& c : cases) {
        FakeFileLayer fs;
        Document doc = validDocument();
        c.spoil(doc);
        std::string message;
        EXPECT_FALSE(saveDocumentFile(fs, doc, c.path, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(fs.files.empty()) << c.what;
    }
}

TEST(DocumentFile, LoadRefusesBrokenFilesAndLeavesTheTargetAlone) {
    const std::string valid = validText();
    struct Case {
        const char* what;
        std::function<void(FakeFileLayer&)> setUp;
        const char* path;
        const char* message;
    };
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
        if (c.message == std::string("The design document exceeds the maximum file size.")) {
            EXPECT_EQ(fs.readCalls, 0) << c.what;
        }
    }
}

TEST(DocumentFile, LoadOfAFileAtTheSizeLimitSetsThePath) {
    FakeFileLayer fs;
    std::string text = validText();
    text.resize(kMaxDocumentBytes, ' ');
    fs.files[kWidePath] = text;
    Document target;
    std::string message = "stale";
    ASSERT_TRUE(loadDocumentFile(fs, "/d/a.kivd", target, &message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(target.filePath, "/d/a.kivd");
    EXPECT_EQ(target.activeTree()->children.at(0)->name, "btnOk");
}

// The same procedures on the real file system of the native build.
class PosixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kiv-doc-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    std::filesystem::path dir;
};

TEST_F(PosixFiles, SaveCreatesThenReplacesAndLoadReadsBack) {
    const std::string file = path("设计.kivd");
    Document doc = validDocument();
    std::string message;
    ASSERT_TRUE(saveDocumentFile(doc, file, &message)) << message;
    doc.activeTree()->children[0]->name = "btnCancel";
    ASSERT_TRUE(saveDocumentFile(doc, file, &message)) << message;
    EXPECT_EQ(entries(), 1u);
    const std::string bytes = fixtures::readBytes(file);
    EXPECT_EQ(bytes.substr(0, 1), "{");

    Document loaded;
    ASSERT_TRUE(loadDocumentFile(file, loaded, &message)) << message;
    EXPECT_EQ(loaded.filePath, file);
    EXPECT_EQ(loaded.activeTree()->children[0]->name, "btnCancel");
}

TEST_F(PosixFiles, FailuresLeaveNoFileBehind) {
    std::string message;
    EXPECT_FALSE(saveDocumentFile(validDocument(), path("missing/a.kivd"), &message));
    EXPECT_EQ(message, "Unable to create a temporary design document beside the target file.");
    EXPECT_EQ(entries(), 0u);

    std::wstring wide;
    ASSERT_TRUE(utf8ToWide(path("missing/s.au3"), wide));
    EXPECT_FALSE(writeFileAtomic(wide, "x"));
    EXPECT_EQ(entries(), 0u);
}

TEST_F(PosixFiles, ReadOnlyTargetKeepsItsContent) {
    const std::string file = path("locked.kivd");
    { std::ofstream(file) << "old"; }
    ::chmod(file.c_str(), 0444);
    std::string message;
    EXPECT_FALSE(saveDocumentFile(validDocument(), file, &message));
    EXPECT_EQ(message, "Unable to atomically replace the design document.");
    EXPECT_EQ(fixtures::readBytes(file), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PosixFiles, ScriptsStartWithTheByteOrderMark) {
    std::wstring wide;
    ASSERT_TRUE(utf8ToWide(path("out.au3"), wide));
    ASSERT_TRUE(writeFileAtomic(wide, ""));
    EXPECT_EQ(fixtures::readBytes(path("out.au3")), "\xEF\xBB\xBF");
    ASSERT_TRUE(writeFileAtomic(wide, "Global $x"));
    EXPECT_EQ(fixtures::readBytes(path("out.au3")), "\xEF\xBB\xBFGlobal $x");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PosixFiles, EachFailingCallLeavesAWholeFile) {
    fixtures::checkEachFailingCallLeavesAWholeFile(dir / "sub", validDocument(), validText());
}

}  // namespace
}  // namespace kiv::designer
