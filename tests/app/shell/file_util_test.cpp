#include "app/shell/file_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "app/shell/batch_dispatch.h"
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
