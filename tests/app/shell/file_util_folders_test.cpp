// CFileUtil's folder, copy, cell-writing and blank-line operations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/shell/file_util.h"
#include "platform/base/files.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::writeWholeFile;

// Reads in binary, so CR LF and NUL bytes reach the comparison unchanged. A file that cannot be
// opened gives "", the same as an empty one, which is why absence is checked with FileExists
// instead.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// lstat looks at the name itself and does not follow a link, so a dangling link still counts as
// present. Plain files and folders count too.
bool linkExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The folder "outside" stands for data the deletion must not reach. Links in the tree lead to it,
// and its file is read back after each case.
TEST(FileUtilFolders, DeleteFolderTreeRemovesTheTreeAndNothingOutside) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    const std::string outside = tmp.file("outside");
    struct Case {
        const char* name;
        // Called inside the loop, after "outside" has been written again, so that the links it
        // makes have their targets. The two results are separate: a missing folder gives 0 and is
        // nevertheless gone.
        std::function<std::string()> make;  // builds the case, returns the folder to delete
        int result;
        bool folderGone;
    };
    // Nested folders, a hidden file and an empty folder, so a deletion that skips any of these
    // leaves the root behind. It can also run over a tree left by a refused case.
    auto makeTree = [&] {
        const std::string root = tmp.file("tree");
        platform::createFolderTree(root + "/sub/deeper");
        writeWholeFile(root + "/a.txt", "a");
        writeWholeFile(root + "/sub/b.log", "b");
        writeWholeFile(root + "/sub/deeper/.hidden", "c");
        platform::createFolder(root + "/empty");
        return root;
    };
    // A result of 0 is a refusal. Paths ending in "." or ".." are refused even though they name a
    // real folder: "tree/sub/.." leads back to "tree", which must still be there afterwards.
    const Case cases[] = {
        {"nested files and folders", makeTree, 1, true},
        {"trailing separator", [&] { return makeTree() + "/"; }, 1, true},
        {"links inside are removed as links",
         [&] {
             const std::string root = makeTree();
             // Following this link instead of removing it would delete keep.txt, and the dangling
             // link below has no target to follow at all.
             EXPECT_EQ(::symlink(outside.c_str(), (root + "/sub/to-folder").c_str()), 0);
             EXPECT_EQ(::symlink((outside + "/keep.txt").c_str(), (root + "/to-file").c_str()), 0);
             EXPECT_EQ(::symlink("/nowhere/at/all", (root + "/dangling").c_str()), 0);
             return root;
         },
         1, true},
        {"the folder itself is a link",
         [&] {
             // With the link itself given as the folder, nothing is removed: neither the link nor
             // what it leads to. The loop unlinks it after each case.
             EXPECT_EQ(::symlink(outside.c_str(), tmp.file("link").c_str()), 0);
             return tmp.file("link");
         },
         0, false},
        {"missing folder", [&] { return tmp.file("none"); }, 0, true},
        {"a file, not a folder", [&] { return outside + "/keep.txt"; }, 0, false},
        {"empty path", [] { return std::string(); }, 0, false},
        {"root", [] { return std::string("/"); }, 0, false},
        {"root twice", [] { return std::string("//"); }, 0, false},
        {"dot at the end", [&] { return makeTree() + "/."; }, 0, false},
        {"dot dot at the end", [&] { return makeTree() + "/sub/.."; }, 0, false},
    };
    for (const Case& c : cases) {
        platform::createFolder(outside);
        writeWholeFile(outside + "/keep.txt", "keep");
        const std::string folder = c.make();
        EXPECT_EQ(util.DeleteFolderTree(folder.c_str()), c.result) << c.name;
        if (c.folderGone) {
            // Uses lstat, so even a leftover dangling link would be noticed.
            EXPECT_FALSE(linkExists(folder)) << c.name;
        } else if (!folder.empty()) {
            // An empty path is left out because lstat fails on it, whatever the deletion did.
            EXPECT_TRUE(linkExists(folder)) << c.name;
        }
        EXPECT_EQ(readBytes(outside + "/keep.txt"), "keep") << c.name;
        ::unlink(tmp.file("link").c_str());
    }
    // The parent of the deleted trees must survive every case, including the one that ends in
    // "..".
    EXPECT_TRUE(platform::folderExists(tmp.path()));
}

// A run's output folder: the wanted name first, then "_2", "_3", ...; a
// name held by a file counts as taken; a missing folder above gives "".
TEST(FileUtilFolders, MakeOwnRunFolderTakesTheNextFreeName) {
    testsupport::TempFolder tmp;
    const std::string wanted = tmp.file("Continue101500");
    EXPECT_EQ(MakeOwnRunFolder(wanted), wanted);
    // The trailing separator is dropped before the number is added; otherwise the result would be
    // "_2" inside the wanted folder.
    EXPECT_EQ(MakeOwnRunFolder(wanted + "/"), wanted + "_2");
    writeWholeFile(wanted + "_3", "a file of the user's");
    // "_2" was taken by the call above and "_3" by the file, so the search goes on to "_4" and
    // leaves the file's text alone.
    EXPECT_EQ(MakeOwnRunFolder(wanted), wanted + "_4");
    EXPECT_TRUE(platform::folderExists(wanted + "_4"));
    EXPECT_EQ(readBytes(wanted + "_3"), "a file of the user's");
    EXPECT_EQ(MakeOwnRunFolder(tmp.file("missing/Continue101500")), "");
    EXPECT_EQ(MakeOwnRunFolder(""), "");
}

TEST(FileUtilFolders, CopyFileToFolderKeepsTheName) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    platform::createFolder(tmp.file("to"));
    // The length is given because of the NUL inside: 5 letters, the NUL, CR and LF make 8 bytes,
    // while a plain C string would end after 5. The copy has to keep all of them.
    writeWholeFile(tmp.file("a b.log"), std::string("bytes\0\r\n", 8));
    EXPECT_TRUE(util.CopyFileToFolder(tmp.file("a b.log").c_str(), tmp.file("to").c_str()));
    EXPECT_EQ(readBytes(tmp.file("to/a b.log")), std::string("bytes\0\r\n", 8));
    // a file of that name is replaced
    writeWholeFile(tmp.file("a b.log"), "second");
    // The target folder may be given with or without a trailing separator.
    EXPECT_TRUE(util.CopyFileToFolder(tmp.file("a b.log").c_str(), tmp.file("to/").c_str()));
    EXPECT_EQ(readBytes(tmp.file("to/a b.log")), "second");
    // failures come back instead of being waited on
    EXPECT_FALSE(util.CopyFileToFolder(tmp.file("missing.log").c_str(), tmp.file("to").c_str()));
    EXPECT_FALSE(util.CopyFileToFolder(tmp.file("a b.log").c_str(), tmp.file("no-folder").c_str()));
}

// Rows and columns count from 0. A successful write ends the last line with CR LF even if it had
// no line end before; a refused write leaves the file byte for byte as it was.
TEST(FileUtilFolders, WriteTableCellReplacesOneCell) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    const std::string path = tmp.file("t.csv");
    const std::string original = "  a,  b,c\r\nx;;y\r\nlast";
    struct Case {
        int row, column;
        const char* separator;
        const char* text;
        int result;
        std::string expected;  // the file afterwards
    };
    // The negative results tell the causes apart: -1 a negative row, -2 a negative column, -3 a
    // row past the end, -4 a column the row lacks. Row 2 is "last", a single cell, so column 1
    // gives -4.
    const Case cases[] = {
        {0, 1, ",", "NEW", 1, "  a,  NEW,c\r\nx;;y\r\nlast\r\n"},  // the blanks after the separator stay
        {0, 0, ",", "Z", 1, "  Z,  b,c\r\nx;;y\r\nlast\r\n"},
        {0, 2, ",", "", 1, "  a,  b,\r\nx;;y\r\nlast\r\n"},
        {1, 1, ";", "m", 1, "  a,  b,c\r\nx;m;y\r\nlast\r\n"},     // an empty cell gets a text
        {2, 0, ",", "end", 1, "  a,  b,c\r\nx;;y\r\nend\r\n"},     // a last line without a line feed counts
        {-1, 0, ",", "v", -1, original},
        {0, -1, ",", "v", -2, original},
        {3, 0, ",", "v", -3, original},
        {0, 3, ",", "v", -4, original},
        {2, 1, ",", "v", -4, original},
    };
    for (const Case& c : cases) {
        // Written anew for each case, since a successful write changes the file.
        writeWholeFile(path, original);
        EXPECT_EQ(util.WriteTableCell(path.c_str(), c.row, c.column, c.separator, c.text), c.result)
            << c.row << "," << c.column;
        EXPECT_EQ(readBytes(path), c.expected) << c.row << "," << c.column;
    }
    // A missing file is reported like a row past the end, and the next check shows that it is not
    // created.
    EXPECT_EQ(util.WriteTableCell(tmp.file("none.csv").c_str(), 0, 0, ",", "v"), -3);
    EXPECT_EQ(util.FileExists(tmp.file("none.csv").c_str()), -1);
}

TEST(FileUtilFolders, RemoveBlankLinesDropsEmptyLinesOnly) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    struct Case {
        std::string before;
        std::string after;
    };
    // Only lines with nothing before their line end are dropped, and the line ends that remain
    // become CR LF: "a\n\nb" turns into "a\r\nb".
    const Case cases[] = {
        {"\r\n\r\na\r\n\r\n\r\nb\r\n", "a\r\nb\r\n"},
        {"a\n\nb", "a\r\nb"},                  // a last line without a line feed stays so
        {"a\r\n  \r\n\tb\r\n", "a\r\n  \r\n\tb\r\n"},  // blanks make a line that is not empty
        {"", ""},
        {"\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        writeWholeFile(tmp.file("f.txt"), c.before);
        EXPECT_EQ(util.RemoveBlankLines(tmp.file("f.txt").c_str()), 1);
        EXPECT_EQ(readBytes(tmp.file("f.txt")), c.after);
        // No file named "instead.txt" may be left beside the result.
        EXPECT_EQ(util.FileExists(tmp.file("instead.txt").c_str()), -1);
    }
    // A missing file counts as success, with 1 as the result, and none is made in its place.
    EXPECT_EQ(util.RemoveBlankLines(tmp.file("missing.txt").c_str()), 1);
    EXPECT_EQ(util.FileExists(tmp.file("missing.txt").c_str()), -1);
    EXPECT_EQ(util.IgnoreText("anything"), 1);
}

}  // namespace
