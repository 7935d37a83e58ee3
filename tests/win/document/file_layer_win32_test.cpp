// The file layer on the Windows file system: creation, replacement, the
// failures that must leave no file behind, and each call failing in turn.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/unit/document/catalog_fixtures.h"
#include "designer/document/document_file.h"
#include "designer/document/document_json.h"
#include "designer/document/safe_file.h"
#include "tests/unit/document/failing_file_layer.h"

namespace kiv::designer {
namespace {

// Copies the char8_t units into a plain std::string, the form in which the document functions take
// a path. The bytes stay UTF-8 whatever the system's code page, so names outside ASCII survive.
std::string utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

class Win32Files : public ::testing::Test {
protected:
    // The process id and the test's name keep runs side by side in separate directories. Clearing
    // first matters because Windows reuses process ids, and leftovers would upset the entry
    // counts.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (L"kiv-doc-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::filesystem::path(::testing::UnitTest::GetInstance()->current_test_info()->name()).wstring());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // A read-only file can refuse deletion, so attributes are reset before the directory goes.
        // Only direct children are visited.
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(dir);
    }
    // Counts direct children, directories included, so a temporary file left beside its target
    // shows up as one entry too many.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    std::filesystem::path dir;
};

TEST_F(Win32Files, SaveCreatesThenReplacesAndLoadReadsBack) {
    const std::filesystem::path file = dir / L"\x8BBE\x8BA1.kivd";
    Document doc = fixtures::validDocument();
    std::string message;
    ASSERT_TRUE(saveDocumentFile(doc, utf8(file), &message)) << message;
    // Makes the second save differ from the first, so the load below proves which one is on disk.
    doc.activeTree()->children[0]->name = "btnCancel";
    ASSERT_TRUE(saveDocumentFile(doc, utf8(file), &message)) << message;
    EXPECT_EQ(entries(), 1u);
    // A design document starts at its brace, with no byte order mark, unlike the scripts tested
    // below.
    EXPECT_EQ(fixtures::fileBytes(file).substr(0, 1), "{");

    Document loaded;
    ASSERT_TRUE(loadDocumentFile(utf8(file), loaded, &message)) << message;
    EXPECT_EQ(loaded.filePath, utf8(file));
    EXPECT_EQ(loaded.activeTree()->children[0]->name, "btnCancel");
}

TEST_F(Win32Files, MissingDirectoryLeavesNoFile) {
    std::string message;
    EXPECT_FALSE(saveDocumentFile(fixtures::validDocument(), utf8(dir / L"missing" / L"a.kivd"), &message));
    EXPECT_EQ(message, "Unable to create a temporary design document beside the target file.");
    EXPECT_FALSE(writeFileAtomic((dir / L"missing" / L"s.au3").wstring(), "x"));
    // Zero also shows that neither call created the missing directory.
    EXPECT_EQ(entries(), 0u);
}

TEST_F(Win32Files, ReadOnlyTargetKeepsItsContent) {
    const std::filesystem::path file = dir / L"locked.kivd";
    { std::ofstream(file, std::ios::binary) << "old"; }
    // Set only once the stream above has closed, as the old content must be written first.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string message;
    EXPECT_FALSE(saveDocumentFile(fixtures::validDocument(), utf8(file), &message));
    // This message belongs to the replacement step, so the single entry counted below means the
    // temporary file was removed as well.
    EXPECT_EQ(message, "Unable to atomically replace the design document.");
    EXPECT_EQ(fixtures::fileBytes(file), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(Win32Files, ScriptsStartWithTheByteOrderMark) {
    const std::filesystem::path file = dir / L"out.au3";
    ASSERT_TRUE(writeFileAtomic(file.wstring(), ""));
    EXPECT_EQ(fixtures::fileBytes(file), "\xEF\xBB\xBF");
    ASSERT_TRUE(writeFileAtomic(file.wstring(), "Global $x"));
    // Twelve bytes, three of mark and nine of text: the second write replaces the first and does
    // not repeat the mark. The \xBF escape ends there because G is no hex digit.
    EXPECT_EQ(fixtures::fileBytes(file), "\xEF\xBB\xBFGlobal $x");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(Win32Files, EachFailingCallLeavesAWholeFile) {
    std::string message;
    const std::string text = writeDocumentJson(fixtures::validDocument(), &message);
    ASSERT_FALSE(text.empty()) << message;
    fixtures::checkEachFailingCallLeavesAWholeFile(dir / L"sub", fixtures::validDocument(), text);
}

}  // namespace
}  // namespace kiv::designer
