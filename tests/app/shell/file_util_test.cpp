#include "app/shell/file_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/batch_dispatch.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/file_attributes.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileUtilTest, PathPieces) {
    struct Case { const char* path; int n; const char* expected; };
    const Case cases[] = {
        {"D:/logs/run1/a.txt", 1, "D:"},
        {"D:/logs/run1/a.txt", 2, "D:/logs"},
        {"D:/logs/run1/a.txt", -1, "a.txt"},
        {"D:/logs/run1/a.txt", -2, "run1/a.txt"},
        {"/home/t/a.log", 1, ""},          // no drive on this system: the drive line is empty
        {"/home/t/a.log", -1, "a.log"},
        {"a.log", -1, "a.log"},            // fewer separators than asked: the whole path
        {"a/b", 5, "a/b"},
        {"a/b", 0, ""},
        {"D:\\x\\y.log", -1, "D:\\x\\y.log"},  // a backslash is part of a name here
    };
    CFileUtil util;
    for (const Case& c : cases)
        EXPECT_EQ(util.GetPathPart(c.path, static_cast<signed char>(c.n)), c.expected) << c.path << " " << c.n;
}

TEST(FileUtilTest, TableCells) {
    testsupport::TempFolder tmp;
    const std::string path = tmp.file("t.csv");
    testsupport::writeWholeFile(path, "  a,  b,c\r\n\r\nx;;y\r\n");
    struct Case { int row; int column; const char* separator; const char* expected; };
    const Case cases[] = {
        {0, 0, ",", "a"}, {0, 1, ",", "b"}, {0, 2, ",", "c"}, {0, 3, ",", ""},
        {1, 0, ",", ""},                       // empty line
        {2, 0, ";", "x"}, {2, 1, ";", ""}, {2, 2, ";", "y"},
        {3, 0, ",", ""},                       // past the end
        {-1, 0, ",", ""}, {0, -1, ",", ""},
        {0, 0, "|", "a,  b,c"},                // no separator: the rest of the line
    };
    CFileUtil util;
    for (const Case& c : cases)
        EXPECT_EQ(util.ReadTableCell(path.c_str(), c.row, c.column, c.separator), c.expected)
            << c.row << "," << c.column;
    EXPECT_EQ(util.ReadTableCell(tmp.file("none").c_str(), 0, 0, ","), "");
}

TEST(FileUtilTest, LineCountsAndLengths) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    struct Case { const char* bytes; std::int64_t lines; int length1; };
    const Case cases[] = {
        {"", 0, 0},
        {"ab\r\ncde\r\n", 2, 3},
        {"ab\r\ncde", 1, 3},  // a last line without a line feed is not counted
        {"\n\n\n", 3, 0},
    };
    for (const Case& c : cases) {
        testsupport::writeWholeFile(tmp.file("f.txt"), c.bytes);
        EXPECT_EQ(util.CountLines(tmp.file("f.txt").c_str()), c.lines) << c.bytes;
        EXPECT_EQ(util.LineLength(tmp.file("f.txt").c_str(), 1), c.length1) << c.bytes;
    }
    testsupport::writeWholeFile(tmp.file("long.txt"), std::string(3000, 'x') + "\n");
    EXPECT_EQ(util.CountLines(tmp.file("long.txt").c_str()), 1);
    EXPECT_EQ(util.CountLines(tmp.file("none").c_str()), -1);
    EXPECT_EQ(util.LineLength(tmp.file("none").c_str(), 0), 0);
}

// The lines of a file as the noise clean-up reads them: in pieces of at
// most 1023 characters, as fgets with a buffer of 1024 gives them. A line of
// 1022 characters is one piece with its line feed; one of 1023 fills the
// buffer, and its line feed is a piece of its own; one of 1024 leaves its
// last character with the line feed. The clean-up compares these lengths.
TEST(FileUtilTest, LinePiecesAtTheBufferEdge) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"1022 characters", std::string(1022, 'a') + "\r\nz\r\n", {std::string(1022, 'a') + "\n", "z\n"}},
        {"1023 characters", std::string(1023, 'b') + "\r\nz\r\n", {std::string(1023, 'b'), "\n", "z\n"}},
        {"1024 characters", std::string(1024, 'c') + "\r\nz\r\n", {std::string(1023, 'c'), "c\n", "z\n"}},
        {"1023 characters, no line feed", std::string(1023, 'd'), {std::string(1023, 'd')}},
    };
    for (const Case& c : cases) {
        const std::string path = tmp.file("pieces.txt");
        testsupport::writeWholeFile(path, c.bytes);
        std::vector<std::string> pieces;
        ASSERT_TRUE(util.ReadLinePieces(path.c_str(), pieces)) << c.name;
        EXPECT_EQ(pieces, c.pieces) << c.name;
    }
}

TEST(FileUtilTest, DeleteAndReplaceLines) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    const std::string path = tmp.file("f.txt");
    const std::string longLine(2000, 'L');
    struct Case { int n; bool replace; std::string expected; };
    const Case cases[] = {
        {0, false, "b\r\n" + longLine + "\r\nd\r\n"},
        {2, false, "a\r\nb\r\nd\r\n"},                   // a long line goes whole
        {9, false, "a\r\nb\r\n" + longLine + "\r\nd\r\n"},  // past the end: unchanged, CR LF ends
        {1, true, "a\r\nnew\r\n" + longLine + "\r\nd\r\n"},
    };
    for (const Case& c : cases) {
        testsupport::writeWholeFile(path, "a\nb\r\n" + longLine + "\r\nd");
        EXPECT_EQ(c.replace ? util.ReplaceLine(path.c_str(), c.n, "new") : util.DeleteLine(path.c_str(), c.n), 1);
        EXPECT_EQ(readBytes(path), c.expected) << c.n;
        EXPECT_EQ(util.FileExists(tmp.file("instead.txt").c_str()), -1);
    }
    EXPECT_EQ(util.DeleteLine(tmp.file("missing.txt").c_str(), 0), 1);
    EXPECT_EQ(util.FileExists(tmp.file("missing.txt").c_str()), -1);  // nothing made in its place
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    return names;
}

// The rewrites of a result file take nothing of the user's: an "instead.txt"
// of theirs in the folder stays as it is, a file reached through a link is
// rewritten where the link leads (the link stays), a rewritten file keeps its
// mode, and nothing of the rewrite is left in the folder.
TEST(FileUtilTest, ARewriteKeepsTheUsersFilesLinksAndModes) {
    testsupport::TempFolder tmp;
    CFileUtil util;
    platform::createFolder(tmp.file("results"));
    platform::createFolder(tmp.file("shared"));
    const std::string instead = tmp.file("results/instead.txt");
    const std::string target = tmp.file("shared/r.txt");
    const std::string link = tmp.file("results/r.txt");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    struct Case { const char* what; std::string expected; };
    const Case cases[] = {{"delete", "b\r\n\r\nc\r\n"}, {"replace", "a\r\nnew\r\n\r\nc\r\n"}, {"blank", "a\r\nb\r\nc\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeWholeFile(instead, "the user's own");
        testsupport::writeWholeFile(target, "a\r\nb\r\n\r\nc\r\n");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        int result = 0;
        if (std::string(c.what) == "delete") {
            result = util.DeleteLine(link.c_str(), 0);
        } else if (std::string(c.what) == "replace") {
            result = util.ReplaceLine(link.c_str(), 1, "new");
        } else {
            result = util.RemoveBlankLines(link.c_str());
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(readBytes(target), c.expected);
        EXPECT_EQ(readBytes(instead), "the user's own");
        struct stat st {};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Names(tmp.file("results")), (std::vector<std::string>{"instead.txt", "r.txt"}));
        EXPECT_EQ(Names(tmp.file("shared")), std::vector<std::string>{"r.txt"});
    }
}

// A result file whose reads fail partway (the failing-read library
// preloaded, so in a copy of this test program of its own) is not replaced
// by the part read: every rewrite leaves it whole as it was and gives 0.
TEST(FileUtilTest, AFileWhoseReadFailsIsKeptWhole) {
    if (const char* failing = std::getenv("GW_CLEANUP_FAILING_FILE"); failing != nullptr) {
        CFileUtil util;
        EXPECT_EQ(util.DeleteLine(failing, 1999), 0);
        EXPECT_EQ(util.ReplaceLine(failing, 0, "new"), 0);
        EXPECT_EQ(util.RemoveBlankLines(failing), 0);
        return;
    }
    testsupport::TempFolder tmp;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + ",1.25,2.5\r\n\r\n";
    const std::string path = tmp.file("MFGResult.txt");
    testsupport::writeWholeFile(path, text);
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("FileUtilTest.AFileWhoseReadFailsIsKeptWhole", path,
                                                    static_cast<long long>(text.size() / 3),
                                                    "GW_CLEANUP_FAILING_FILE", told))
        << told;
    EXPECT_EQ(readBytes(path), text);
    EXPECT_EQ(Names(tmp.path()), (std::vector<std::string>{"MFGResult.txt", "MFGResult.txt.told"}));
}

// A rewrite copied into a file with a second name whose copy in fails and
// whose earlier text cannot be put back either: every rewrite says why, that
// the file may be cut and where its earlier text lies (never that it is as it
// was), and that kept text stays whole.
TEST(FileUtilTest, ARewriteWhosePutBackFailsNamesWhereTheEarlierTextLies) {
    const std::string text = "h\nxyz\n\nabc\n";
    for (const char* what : {"delete", "replace", "blank"}) {
        SCOPED_TRACE(what);
        testsupport::TempFolder fresh;
        const std::string place = fresh.file("MFGResult.txt");
        testsupport::writeWholeFile(place, text);
        ASSERT_EQ(::link(place.c_str(), fresh.file("second.txt").c_str()), 0);
        platform::setPlacingStepHook([](const char* step, const std::string&) {
            return std::strcmp(step, "copy in") == 0 || std::strcmp(step, "put back") == 0 ? EIO : 0;
        });
        std::string failure;
        const int result = [&] {
            CFileUtil own;
            if (std::string(what) == "delete") return own.DeleteLine(place.c_str(), 1, &failure);
            if (std::string(what) == "replace") return own.ReplaceLine(place.c_str(), 0, "new", &failure);
            return own.RemoveBlankLines(place.c_str(), &failure);
        }();
        platform::setPlacingStepHook({});
        EXPECT_EQ(result, 0);
        const std::string lies = place + " may be cut; its earlier text lies in " + fresh.path() + "/.MFGResult.txt.earlier.";
        EXPECT_EQ(failure.rfind("input/output error; " + lies, 0), 0u) << failure;
        EXPECT_EQ(failure.find("as it was"), std::string::npos) << failure;
        std::vector<std::string> kept;
        for (const std::string& name : Names(fresh.path()))
            if (name.rfind(".MFGResult.txt.earlier.", 0) == 0) kept.push_back(name);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readBytes(fresh.file(kept[0])), text);
    }
}

// A rewrite that cannot be put in place (an append-only file takes neither a
// rename nor a new text) says why and what the file holds: as it was.
TEST(FileUtilTest, ARewriteThatCannotBePutInPlaceSaysWhyAndWhatTheFileHolds) {
    testsupport::TempFolder tmp;
    const std::string path = tmp.file("MFGResult.txt");
    const std::string text = "h\nxyz\n\nabc\n";
    testsupport::writeWholeFile(path, text);
    std::string why;
    if (!testsupport::SetAppendOnly(path, true, why)) {
        GTEST_SKIP() << why;
    }
    CFileUtil util;
    std::string deleted = "(none)", replaced = "(none)", blank = "(none)";
    const int results[] = {util.DeleteLine(path.c_str(), 1, &deleted), util.ReplaceLine(path.c_str(), 0, "new", &replaced),
                           util.RemoveBlankLines(path.c_str(), &blank)};
    testsupport::SetAppendOnly(path, false, why);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 0);
    for (const std::string* failure : {&deleted, &replaced, &blank}) {
        EXPECT_NE(*failure, "(none)");
        const std::string end = "; it is as it was";
        EXPECT_TRUE(failure->size() > end.size() && failure->compare(failure->size() - end.size(), end.size(), end) == 0)
            << *failure;
    }
    EXPECT_EQ(readBytes(path), text);
    EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"MFGResult.txt"});
}

TEST(FileUtilTest, TimeStampIsSixDigits) {
    char buffer[20];
    std::memset(buffer, 'x', sizeof buffer);
    CFileUtil().GetTimeStamp(buffer);
    ASSERT_EQ(std::strlen(buffer), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(buffer[i] >= '0' && buffer[i] <= '9');
    EXPECT_LT(std::atoi(std::string(buffer, 2).c_str()), 24);
}

// The time text read from a clock the test sets, and bracketed by two
// readings of the real clock.
std::time_t gTestClock = 0;
std::time_t TestClock() { return gTestClock; }

std::time_t LocalTime(int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(FileUtilTest, TimeStampReadsTheClock) {
    const struct {
        int hour, minute, second;
        const char* text;
        const char* batchText;
    } cases[] = {
        {0, 0, 0, "000000", "000000"},   {0, 5, 9, "000509", "000000"},   {10, 15, 0, "101500", "100000"},
        {13, 7, 42, "130742", "130000"}, {23, 59, 59, "235959", "230000"},
    };
    for (const auto& c : cases) {
        gTestClock = LocalTime(c.hour, c.minute, c.second);
        SetTimeTextClock(&TestClock);
        char buffer[20];
        std::memset(buffer, 'x', sizeof buffer);
        CFileUtil().GetTimeStamp(buffer);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(BatchTimeText(), c.batchText);
    }
    SetTimeTextClock(nullptr);
    const auto textOf = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        char text[16];
        std::strftime(text, sizeof text, "%H%M%S", &local);
        return std::string(text);
    };
    const std::string before = textOf(std::time(nullptr));
    char buffer[20];
    CFileUtil().GetTimeStamp(buffer);
    const std::string after = textOf(std::time(nullptr));
    if (before <= after) {  // not across midnight
        EXPECT_LE(before, std::string(buffer));
        EXPECT_LE(std::string(buffer), after);
    }
}

TEST(FileUtilTest, NumbersAndAppending) {
    CFileUtil util;
    EXPECT_EQ(util.IsWholeNumber(3.0f), 1);
    EXPECT_EQ(util.IsWholeNumber(0.0000005f), 1);
    EXPECT_EQ(util.IsWholeNumber(0.5f), 0);
    EXPECT_EQ(util.IsWholeNumber(-2.25f), 0);
    EXPECT_DOUBLE_EQ(util.RoundTo(1.2345, 2), 1.23);
    EXPECT_DOUBLE_EQ(util.RoundTo(1.235, 1), 1.2);
    EXPECT_DOUBLE_EQ(util.RoundTo(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(util.RoundTo(1.26, -1), 1.26);
    testsupport::TempFolder tmp;
    testsupport::writeWholeFile(tmp.file("a.txt"), "x");
    EXPECT_EQ(util.AppendText(tmp.file("a.txt").c_str(), "y\n"), 1);
    EXPECT_EQ(readBytes(tmp.file("a.txt")), "xy\r\n");
    EXPECT_EQ(util.AppendText(tmp.file("no/a.txt").c_str(), "y"), 0);
}

}  // namespace
