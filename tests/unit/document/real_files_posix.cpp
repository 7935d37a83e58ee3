// The file procedures on the real file system of the native build.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "catalog_fixtures.h"
#include "designer/document/document_file.h"
#include "designer/document/document_json.h"
#include "designer/document/safe_file.h"
#include "designer/document/text_conversion.h"
#include "document_fixtures.h"
#include "failing_file_layer.h"

namespace kiv::designer {
namespace {

// The same procedures on the real file system of the native build.
class PosixFiles : public ::testing::Test {
protected:
    // Gives each test a directory of its own: the process id keeps parallel runs apart, the test's
    // name keeps tests of one process apart.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kiv-doc-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left over from a run with the same process id would throw off the entry
        // counts, so it goes first; removing a missing one is no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Entries cannot be removed from a directory its owner may not write to, so the owner's
        // rights are added back before the removal.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // Counts direct children only, subdirectories included, so a temporary file left beside the
    // target shows up as one entry too many.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    std::filesystem::path dir;
};

TEST_F(PosixFiles, SaveCreatesThenReplacesAndLoadReadsBack) {
    const std::string file = path("设计.kivd");
    Document doc = fixtures::validDocument();
    std::string message;
    ASSERT_TRUE(saveDocumentFile(doc, file, &message)) << message;
    // The new name tells the second save's content from the first's when the file is loaded below.
    doc.activeTree()->children[0]->name = "btnCancel";
    ASSERT_TRUE(saveDocumentFile(doc, file, &message)) << message;
    EXPECT_EQ(entries(), 1u);
    const std::string bytes = fixtures::readBytes(file);
    // The design file starts with its JSON brace, with no byte order mark before it, unlike the
    // scripts.
    EXPECT_EQ(bytes.substr(0, 1), "{");

    Document loaded;
    ASSERT_TRUE(loadDocumentFile(file, loaded, &message)) << message;
    EXPECT_EQ(loaded.filePath, file);
    EXPECT_EQ(loaded.activeTree()->children[0]->name, "btnCancel");
}

TEST_F(PosixFiles, FailuresLeaveNoFileBehind) {
    std::string message;
    EXPECT_FALSE(saveDocumentFile(fixtures::validDocument(), path("missing/a.kivd"), &message));
    EXPECT_EQ(message, "Unable to create a temporary design document beside the target file.");
    EXPECT_EQ(entries(), 0u);

    std::wstring wide;
    ASSERT_TRUE(utf8ToWide(path("missing/s.au3"), wide));
    EXPECT_FALSE(writeFileAtomic(wide, "x"));
    EXPECT_EQ(entries(), 0u);
}

// POSIX rename goes by the directory's permissions, not the target's mode, so mode 0444 alone
// would not stop a replacement. The single entry left shows that no temporary file stays behind.
TEST_F(PosixFiles, ReadOnlyTargetKeepsItsContent) {
    const std::string file = path("locked.kivd");
    { std::ofstream(file) << "old"; }
    ::chmod(file.c_str(), 0444);
    std::string message;
    EXPECT_FALSE(saveDocumentFile(fixtures::validDocument(), file, &message));
    EXPECT_EQ(message, "Unable to atomically replace the design document.");
    EXPECT_EQ(fixtures::readBytes(file), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PosixFiles, ScriptsStartWithTheByteOrderMark) {
    std::wstring wide;
    ASSERT_TRUE(utf8ToWide(path("out.au3"), wide));
    ASSERT_TRUE(writeFileAtomic(wide, ""));
    EXPECT_EQ(fixtures::readBytes(path("out.au3")), "\xEF\xBB\xBF");
    // The second write replaces the first instead of appending, so the mark appears once: 3 bytes,
    // then the 9 of the text.
    ASSERT_TRUE(writeFileAtomic(wide, "Global $x"));
    EXPECT_EQ(fixtures::readBytes(path("out.au3")), "\xEF\xBB\xBFGlobal $x");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PosixFiles, EachFailingCallLeavesAWholeFile) {
    fixtures::checkEachFailingCallLeavesAWholeFile(dir / "sub", fixtures::validDocument(), fixtures::validText());
}

}  // namespace
}  // namespace kiv::designer
