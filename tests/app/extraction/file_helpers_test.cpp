/*
 * Exercises the file and path helpers against real folders made for each test. Files are opened,
 * written and read back, folder trees are copied and compared byte for byte, and path pieces are
 * checked from a table of cases. Failures count as much as successes here: the tests fix the
 * return values, the null stream and the exact console text that callers see when something cannot
 * be done.
 */
#include "app/extraction/file_helpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/base/files.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

TEST(OpenDataFile, ModesAndTheConsoleMessage) {
    TempFolder dir;
    std::FILE* f = nullptr;
    OpenDataFile(1, dir.file("t.txt"), f);
    ASSERT_NE(f, nullptr);
    std::fputs("a\n", f);  // binary: the LF stays one byte
    std::fclose(f);
    // Mode 1 wrote the file, mode 2 adds to it and mode 0 reads. The contents "a\nb\n" show that
    // the second open kept the first line.
    OpenDataFile(2, dir.file("t.txt"), f);
    ASSERT_NE(f, nullptr);
    std::fputs("b\n", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("t.txt")), "a\nb\n");
    OpenDataFile(0, dir.file("t.txt"), f);
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    struct Case {
        int mode;
        const char* first;
    };
    for (Case c : {Case{1, "Cannot open write  file:\n"}, Case{0, "Cannot open  read  file:\n"},
                   Case{7, "Cannot open  append  file:\n"}}) {
        // A path of 40 characters that cannot be created: only 20 are printed.
        std::string path = "/nonexistent-folder-x/abcdefghijklmnopqr";
        ASSERT_EQ(path.size(), 40u);
        testing::internal::CaptureStdout();
        OpenDataFile(c.mode, path, f);
        std::string printed = testing::internal::GetCapturedStdout();
        // Before the first case f still holds the address of a stream already closed, so this also
        // proves that a failed open sets it to null.
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(printed, std::string(c.first) + "***   /nonexistent-folder-\n");
    }
}

TEST(GetPathPiece, Cases) {
    const std::string path = "data/logs/day1/rover.ASC";
    struct Case {
        int n;
        const char* piece;
    };
    // A positive n cuts that many pieces off the end: 2 leaves data/logs. With three separators, 4
    // is too many and gives an empty string, as does 0. Of the negative values, -1 gives the part
    // after the last separator and -2 the part before the first.
    for (Case c : {Case{1, "data/logs/day1"}, Case{2, "data/logs"}, Case{3, "data"}, Case{0, ""}, Case{4, ""},
                   Case{9, ""}, Case{-1, "rover.ASC"}, Case{-2, "data"}, Case{-3, ""}}) {
        EXPECT_EQ(GetPathPiece(path, c.n), c.piece) << c.n;
    }
    EXPECT_EQ(GetPathPiece("rover.ASC", -1), "rover.ASC");
    EXPECT_EQ(GetPathPiece("rover.ASC", -2), "");
    // The path starts with a separator, so the piece before it is empty.
    EXPECT_EQ(GetPathPiece("/abs/rover.ASC", -2), "");
    // More separators than any fixed table would hold.
    std::string deep;
    for (int k = 0; k < 40; ++k) deep += "d/";
    deep += "f";
    // Cutting one piece removes "/f", the last two characters.
    EXPECT_EQ(GetPathPiece(deep, 1), deep.substr(0, deep.size() - 2));
}

TEST(FolderExists, FoldersFilesAndTrailingSeparator) {
    TempFolder dir;
    testsupport::writeWholeFile(dir.file("f"), "x");
    EXPECT_EQ(FolderExists(dir.path()), 1);
    EXPECT_EQ(FolderExists(dir.path() + "/"), 1);
    EXPECT_EQ(FolderExists(dir.file("f")), 0);
    EXPECT_EQ(FolderExists(dir.file("missing")), 0);
}

TEST(CopyFolderTree, CopiesFilesAndSubfoldersOverExistingFiles) {
    TempFolder dir;
    const std::string src = dir.file("src");
    ASSERT_TRUE(platform::createFolderTree(src + "/sub/deeper"));
    testsupport::writeWholeFile(src + "/a.txt", "alpha");
    // The length is passed because the data begins with a zero byte; built from the bare literal,
    // the string would be empty and the test would check nothing.
    testsupport::writeWholeFile(src + "/sub/deeper/b.bin", std::string("\0\1\2", 3));
    const std::string dst = dir.file("dst");
    ASSERT_TRUE(platform::createFolder(dst));
    // The old text is longer than "alpha", so a copy that overwrote without shortening the file
    // would leave a visible tail.
    testsupport::writeWholeFile(dst + "/a.txt", "old contents");
    EXPECT_EQ(CopyFolderTree(src, dst), 1);
    EXPECT_EQ(testsupport::readWholeFile(dst + "/a.txt"), "alpha");
    EXPECT_EQ(testsupport::readWholeFile(dst + "/sub/deeper/b.bin"), std::string("\0\1\2", 3));
}

TEST(CopyFolderTree, RefusalsAndTheSamePath) {
    TempFolder dir;
    const std::string src = dir.file("src");
    ASSERT_TRUE(platform::createFolder(src));
    testsupport::writeWholeFile(src + "/a.txt", "alpha");
    // The trailing separator must not make the two paths count as different.
    EXPECT_EQ(CopyFolderTree(src, src + "/"), 1);  // equal paths: nothing copied
    EXPECT_EQ(CopyFolderTree("", src), 0);
    EXPECT_EQ(CopyFolderTree(src, ""), 0);
    EXPECT_EQ(CopyFolderTree(dir.file("missing"), dir.file("t")), 0);
    EXPECT_EQ(CopyFolderTree(src + "/a.txt", dir.file("t")), 0);  // a file is not a folder
    // A target inside the source would copy itself forever.
    EXPECT_EQ(CopyFolderTree(src, src + "/inner"), 0);
    // A link that leads back up the tree.
    ASSERT_EQ(::symlink(src.c_str(), (src + "/loop").c_str()), 0);
    // Following the link would lead to src/loop/loop and so on without end, so the copy has to
    // report failure.
    EXPECT_EQ(CopyFolderTree(src, dir.file("dst")), 0);
}

}  // namespace
