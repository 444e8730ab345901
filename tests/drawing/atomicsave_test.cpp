// SPDX-License-Identifier: Apache-2.0

#include "drawing/atomicsave.h"
#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "testsupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace drawing {
namespace {

namespace fs = std::filesystem;

// Tests for atomicSave, which writes a sequence of text pieces over a target file and keeps the
// previous content as a .bak beside it. The tests check four things: the backup name rule, that
// permissions survive and the backup rotates on each save, that pieces arrive whole and in order
// through the per-run callback, and that a new file gets no backup. They also check that a failure
// leaves the target unchanged and throws a SaveError whose message names the failing step, and
// that Document::save goes through the same path. folderListing sorts the names so that listings
// compare equal regardless of directory iteration order.
std::vector<std::string> folderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Only the last extension is replaced, whatever its case, so plan.v2 keeps its .v2. A name without
// an extension simply gains .bak.
TEST(AtomicSave, BackupIsTheNameWithItsExtensionReplaced) {
    EXPECT_EQ(backupPathFor("/d/plan.dxf"), fs::path("/d/plan.bak"));
    EXPECT_EQ(backupPathFor("/d/plan.v2.DXF"), fs::path("/d/plan.v2.bak"));
    EXPECT_EQ(backupPathFor("/d/plan"), fs::path("/d/plan.bak"));
}

TEST(AtomicSave, ReplacesTheFileKeepingTheOldOneAsBakWithItsPermissions) {
    testing::ScratchDir dir;
    const fs::path target = dir / "plan.dxf";
    // The original gets mode 0640 so the check below shows the replacement inherits it rather than
    // a default mode. The stale plan.bak shows that an existing backup is overwritten.
    testing::writeFile(target, "first");
    ::chmod(target.c_str(), 0640);
    testing::writeFile(dir / "plan.bak", "older backup");

    // Pieces are joined with nothing between them, so "sec" and "ond" make "second".
    atomicSave(target, {"sec", "ond"});
    EXPECT_EQ(testing::readFile(target), "second");
    EXPECT_EQ(testing::readFile(dir / "plan.bak"), "first");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits of st_mode and leaves only the permission,
    // setuid, setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    atomicSave(target, {"third"});
    EXPECT_EQ(testing::readFile(dir / "plan.bak"), "second");
    // After two saves the folder holds exactly the target and its backup, so no temporary file is
    // left behind.
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"plan.bak", "plan.dxf"}));
}

// Pieces are written many to a call: more than fit in one, empty and long ones among them,
// in order.
TEST(AtomicSave, ManyPiecesAreWrittenInOrder) {
    const testing::ScratchDir dir;
    std::vector<std::string> texts;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // Every seventh piece is empty and the rest are the index followed by 0 to 49 dots, so
        // lengths vary widely.
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + std::string(i % 50, '.'));
    }
    // Two long ones among them end their runs early.
    texts[1000] = std::string(5 << 20, 'a');
    texts[2000] = std::string(3 << 20, 'b');
    for (const std::string& text : texts) {
        expected += text;
    }
    // The views point into texts, which outlives the save, so each view's data pointer identifies
    // its own piece.
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    // The runs reported cover every piece once, in order.
    std::vector<std::string_view> heard;
    atomicSave(dir / "pieces.dxf", pieces, [&](std::span<const std::string_view> run) {
        heard.insert(heard.end(), run.begin(), run.end());
    });
    // EXPECT_TRUE on the comparison means a failure does not print the multi-megabyte values.
    EXPECT_TRUE(testing::readFile(dir / "pieces.dxf") == expected);
    ASSERT_EQ(heard.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Comparing data pointers rather than contents shows the callback received the caller's
        // own views, each exactly once and in their original order.
        ASSERT_EQ(heard[i].data(), pieces[i].data()) << i;
    }
}

TEST(AtomicSave, NewFileGetsNoBackup) {
    testing::ScratchDir dir;
    // With no earlier file there is nothing to back up, and the listing shows that no temporary
    // file remains either.
    atomicSave(dir / "new.dxf", {"content"});
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"new.dxf"}));
}

TEST(AtomicSave, FailureLeavesTheFileAsItWasAndSaysWhy) {
    testing::ScratchDir dir;
    const fs::path target = dir / "plan.dxf";
    testing::writeFile(target, "original");
    // The backup cannot be replaced: a folder (with something in it) has its name.
    fs::create_directories(dir / "plan.bak" / "keep");
    // The save fails at the backup step. The target must then still hold its old bytes, and the
    // listing shows that nothing else was left in the folder.
    EXPECT_THAT(
        [&] { atomicSave(target, {"new"}); },
        ::testing::ThrowsMessage<SaveError>(::testing::HasSubstr("cannot replace the backup")));
    EXPECT_EQ(testing::readFile(target), "original");
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"plan.bak", "plan.dxf"}));

    // With the parent folder missing, the failure comes at the very first step, before any content
    // is written.
    EXPECT_THAT([&] { atomicSave(dir / "missing" / "plan.dxf", {"x"}); },
                ::testing::ThrowsMessage<SaveError>(
                    ::testing::HasSubstr("cannot create a temporary file")));
}

TEST(AtomicSave, TargetThatIsAFolderIsRefused) {
    testing::ScratchDir dir;
    fs::create_directory(dir / "plan.dxf");
    // A folder at the target's name is refused with its own message, distinct from the backup
    // failure above.
    EXPECT_THAT([&] { atomicSave(dir / "plan.dxf", {"x"}); },
                ::testing::ThrowsMessage<SaveError>(::testing::HasSubstr("not a regular file")));
}

TEST(DocumentSave, SavesOverItsOwnFile) {
    testing::ScratchDir dir;
    const fs::path target = dir / "plan.dxf";
    // A minimal DXF made of group-code and value line pairs, holding one TEXT entity whose value
    // is old.
    const std::string original = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nold\n0\nENDSEC\n0\nEOF\n";
    testing::writeFile(target, original);
    Document document = Document::open(target);
    document.setTextValue(0, u"new");
    // setTextValue(0, ...) edits the first entity, and save writes back to the path the document
    // was opened from, so the untouched original becomes plan.bak.
    document.save();
    EXPECT_EQ(testing::readFile(dir / "plan.bak"), original);
    EXPECT_EQ(testing::readFile(target),
              "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nnew\n0\nENDSEC\n0\nEOF\n");
}

} // namespace
} // namespace drawing
