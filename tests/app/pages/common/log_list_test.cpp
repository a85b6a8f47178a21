/*
 * Checks the helpers that keep the parallel arrays of a page's log list in step, and the bounded
 * text copy that fills a row. Each removal case starts from fresh arrays, shifts the four of them
 * in one MoveRowsUp call and compares them one by one. The shift comes before EmptyTextRow,
 * because it leaves the last row's old content standing for the caller to clear.
 */
#include "app/pages/common/log_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pages {
namespace {

// Three logs in parallel arrays of every kind a page keeps: text rows,
// numbers (one entry more than rows, as the pages' type arrays), strings.
struct Rows {
    char path[4][8] = {"a.log", "b.log", "c.log", ""};
    char dir[4][8] = {"/a/", "/b/", "/c/", ""};
    int types[5] = {1, 2, 3, 9, 0};
    CString batch[4] = {"a.bat", "b.bat", "c.bat", ""};
};

std::vector<std::string> Column(const char (*rows)[8], int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(rows[i]);
    return out;
}

TEST(PageLogRows, RemovingARowMovesTheLaterRowsUpAndLeavesTheLastOneToThePage) {
    using V = std::vector<std::string>;
    struct Case {
        int row;
        V paths;
        V dirs;
        std::vector<int> types;
        V batches;
    };
    const Case cases[] = {
        {0, {"b.log", "c.log", "c.log"}, {"/b/", "/c/", "/c/"}, {2, 3, 3, 9}, {"b.bat", "c.bat", "c.bat"}},
        {1, {"a.log", "c.log", "c.log"}, {"/a/", "/c/", "/c/"}, {1, 3, 3, 9}, {"a.bat", "c.bat", "c.bat"}},
        {2, {"a.log", "b.log", "c.log"}, {"/a/", "/b/", "/c/"}, {1, 2, 3, 9}, {"a.bat", "b.bat", "c.bat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Rows r;
        // With row 0 of 3 removed, index 1 moves to 0 and index 2 to 1, while index 2 keeps its
        // value, so c.log stands twice.
        MoveRowsUp(c.row, 3, r.path, r.dir, r.types, r.batch);
        EXPECT_EQ(Column(r.path, 3), c.paths);
        EXPECT_EQ(Column(r.dir, 3), c.dirs);
        // Four entries are read, one past the three rows: the 9 must stay at index 3.
        EXPECT_EQ(std::vector<int>(r.types, r.types + 4), c.types);
        EXPECT_EQ((V{r.batch[0].str(), r.batch[1].str(), r.batch[2].str()}), c.batches);
        EmptyTextRow(2, r.path, r.dir);
        EXPECT_EQ(Column(r.path, 3), (V{c.paths[0], c.paths[1], ""}));
        EXPECT_EQ(Column(r.dir, 3), (V{c.dirs[0], c.dirs[1], ""}));
    }
}

TEST(PageLogRows, TextThatDoesNotFitLeavesTheRowAsItWas) {
    char row[8] = "old";
    EXPECT_TRUE(CopyText(row, "1234567"));
    EXPECT_STREQ(row, "1234567");
    // Seven characters and the ending NUL fill the eight bytes; an eighth character is refused.
    EXPECT_FALSE(CopyText(row, "12345678"));
    EXPECT_STREQ(row, "1234567");
    EXPECT_TRUE(CopyText(row, ""));
    EXPECT_STREQ(row, "");
}

}  // namespace
}  // namespace pages
