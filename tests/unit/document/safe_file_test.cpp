/*
 * Runs the safe file write against FakeFileLayer, whose files map plays the disk and whose
 * switches make a chosen step fail. Tests seed the map, call writeFileAtomic or replaceFileSafely,
 * and then read the map and the layer's counters to see what survived. writeFileAtomic is asked
 * for success, while replaceFileSafely returns the SafeWriteResult that tells creating, writing
 * and placing failures apart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "designer/document/safe_file.h"
#include "fake_file_layer.h"

namespace kiv::designer {
namespace {

using fixtures::FakeFileLayer;

const std::wstring kTarget = L"/d/out.au3";
// UTF-8 form of U+FEFF. writeFileAtomic puts it before the text; replaceFileSafely with an empty
// third argument stores the text without it.
const std::string kBom = "\xEF\xBB\xBF";

TEST(SafeFile, TemporaryNameSitsBesideTheTarget) {
    FakeFileLayer fs;
    ASSERT_TRUE(writeFileAtomic(fs, kTarget, "x"));
    // The last field is the attempt number, which starts at 0 and rises when a name is taken.
    EXPECT_EQ(fs.lastCreated, L"/d/out.au3.tmp.4242.777.0");
}

// Each row spoils one step; afterwards the target holds either the old or
// the new content whole, and a temporary file survives only where it holds
// the sole copy of the new content.
TEST(SafeFile, EveryFailureLeavesOldOrNewContentWhole) {
    struct Case {
        const char* what;
        bool targetExists;
        // Runs after the old target is in place, so a row can act on that file as well as on later
        // steps.
        std::function<void(FakeFileLayer&)> spoil;
        SafeWriteResult result;
        const char* targetAfter;  // nullptr: no target
        bool keepsTemporary;
    };
    // "new" is three bytes, so a chunk limit of 2 needs at least two writes, and a limit of 1 lets
    // one byte out before the failure.
    const std::vector<Case> cases = {
        {"first placement", false, [](FakeFileLayer&) {}, SafeWriteResult::Written, "new", false},
        {"replacement", true, [](FakeFileLayer&) {}, SafeWriteResult::Written, "new", false},
        {"short writes", true, [](FakeFileLayer& f) { f.maxWriteChunk = 2; }, SafeWriteResult::Written, "new", false},
        {"missing directory", true, [](FakeFileLayer& f) { f.failCreate = true; }, SafeWriteResult::CreateFailed, "old",
         false},
        {"write fails part-way", true, [](FakeFileLayer& f) { f.failWriteAfterFirst = true, f.maxWriteChunk = 1; },
         SafeWriteResult::WriteFailed, "old", false},
        {"write makes no progress", false, [](FakeFileLayer& f) { f.writeReturnsZero = true; },
         SafeWriteResult::WriteFailed, nullptr, false},
        {"flush fails", true, [](FakeFileLayer& f) { f.failFlush = true; }, SafeWriteResult::WriteFailed, "old", false},
        {"close fails", true, [](FakeFileLayer& f) { f.failClose = true; }, SafeWriteResult::WriteFailed, "old", false},
        {"first placement fails", false, [](FakeFileLayer& f) { f.failMoveNew = true; }, SafeWriteResult::PlaceFailed,
         nullptr, false},
        {"read-only target", true, [](FakeFileLayer& f) { f.readOnly.insert(kTarget); }, SafeWriteResult::PlaceFailed,
         "old", false},
        {"target moved away, then placed", true, [](FakeFileLayer& f) { f.displaceOnReplace = true; },
         SafeWriteResult::Written, "new", false},
        {"target moved away, placement fails", true,
         [](FakeFileLayer& f) {
             // Together these leave nothing under the target's name: the old file is displaced and
             // the new one cannot be moved in. Deleting the temporary here would lose the new
             // content.
             f.displaceOnReplace = true;
             f.failMoveNew = true;
         },
         SafeWriteResult::PlaceFailed, nullptr, true},
    };
    for (const auto& c : cases) {
        FakeFileLayer fs;
        if (c.targetExists) fs.files[kTarget] = "old";
        c.spoil(fs);
        EXPECT_EQ(replaceFileSafely(fs, kTarget, "", "new"), c.result) << c.what;
        if (c.targetAfter) {
            // Checked before indexing, because operator[] would insert an empty target and hide
            // its absence.
            ASSERT_TRUE(fs.files.count(kTarget)) << c.what;
            EXPECT_EQ(fs.files[kTarget], c.targetAfter) << c.what;
        } else {
            EXPECT_FALSE(fs.files.count(kTarget)) << c.what;
        }
        // Whatever is not the target counts as a temporary.
        const std::size_t temporaries = fs.files.size() - fs.files.count(kTarget);
        EXPECT_EQ(temporaries, c.keepsTemporary ? 1u : 0u) << c.what;
        if (c.keepsTemporary) {
            // The target is absent in this row, so the last entry is the temporary itself.
            EXPECT_EQ(fs.files.rbegin()->second, "new") << c.what;
        }
        // A failed create leaves no handle to close. In the other rows exactly one close is
        // expected, even when that close is the step that fails.
        if (c.result != SafeWriteResult::CreateFailed) {
            EXPECT_EQ(fs.closeCalls, 1) << c.what;
        }
    }
}

TEST(SafeFile, WritesTheByteOrderMarkFirst) {
    FakeFileLayer fs;
    ASSERT_TRUE(writeFileAtomic(fs, kTarget, ""));
    // Empty text still produces a file, holding just the mark.
    EXPECT_EQ(fs.files[kTarget], kBom);
    ASSERT_TRUE(writeFileAtomic(fs, kTarget, "Global $x"));
    EXPECT_EQ(fs.files[kTarget], kBom + "Global $x");
}

TEST(SafeFile, TakenNamesAreSkippedUpToThirtyTwoAttempts) {
    FakeFileLayer fs;
    // Attempts 0 to 30 are taken, so 31 is the thirty-second and last one allowed.
    for (int n = 0; n < 31; ++n) fs.files[kTarget + L".tmp.4242.777." + std::to_wstring(n)] = "other";
    ASSERT_TRUE(writeFileAtomic(fs, kTarget, "x"));
    EXPECT_EQ(fs.lastCreated, kTarget + L".tmp.4242.777.31");

    FakeFileLayer full;
    for (int n = 0; n < 32; ++n) full.files[kTarget + L".tmp.4242.777." + std::to_wstring(n)] = "other";
    EXPECT_EQ(replaceFileSafely(full, kTarget, "", "x"), SafeWriteResult::CreateFailed);
    // The count covers the target too: 32 means neither a target nor a further temporary was left
    // behind.
    EXPECT_EQ(full.files.size(), 32u);
    for (const auto& [name, content] : full.files) EXPECT_EQ(content, "other");
}

}  // namespace
}  // namespace kiv::designer
