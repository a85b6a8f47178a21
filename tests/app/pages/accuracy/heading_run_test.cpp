// The files of a "Heading" run as their bytes: the control file, the batch
// files of both runs and of the report program, and the true-heading check.
#include "app/pages/accuracy/heading_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace accuracy {
namespace {

// Angles are printed with nine decimals and heights with six, rounded rather than cut:
// 179.9999999999 comes out as 180.000000000, while 0.000000001 is the smallest step that still
// shows.
TEST(HeadingRun, ControlFileText) {
    EXPECT_EQ(HeadingControlText({31.5, 121.25, 12}, {-33.125, -70.5, -2.25}, {0.000000001, 179.9999999999, 1e6}),
              "Tpye:BLH\n"
              "Base: 31.500000000 121.250000000 12.000000\n"
              "Rover: -33.125000000 -70.500000000 -2.250000\n"
              "Rover2: 0.000000001 180.000000000 1000000.000000\n");
}

// A height far out of any range still leaves every line whole: the base
// line ends before the rover line begins.
TEST(HeadingRun, ControlFileLinesStayWholeForHugeHeights) {
    // With "%.6f", -1e308 takes 317 characters (a sign, 309 digits, a point and six decimals), so
    // 400 bytes hold it with its terminator. Skipping the first character below gives the text of
    // +1e308.
    char height[400];
    std::snprintf(height, sizeof height, "%.6f", -1e308);
    EXPECT_EQ(HeadingControlText({31.5, 121.25, -1e308}, {-33.125, -70.5, 1e308}, {0, 0, 0}),
              std::string("Tpye:BLH\n") + "Base: 31.500000000 121.250000000 " + height + "\n" +
                  "Rover: -33.125000000 -70.500000000 " + (height + 1) + "\n" +
                  "Rover2: 0.000000000 0.000000000 0.000000\n");
}

TEST(HeadingRun, BatchFileTexts) {
    // The paths stand in quotes, so the space in "/logs $x" does not split the argument; the
    // control file's path is built from the folder argument.
    EXPECT_EQ(HeadingStaticBatchText("/out/Heading101500/a", "/logs $x/a.log", "45.5", 2),
              "\ncd \"/out/Heading101500/a\"\n"
              "Caskaro.exe static yes \"/logs $x/a.log\" \"/out/Heading101500/a/HeadingControl.txt\"   45.5  2  \n"
              "exit\n");
    EXPECT_EQ(HeadingDynamicBatchText("/out/Heading101500/a-b", "/r/b.log", "/s/a.log", "heading2", "heading"),
              "\ncd \"/out/Heading101500/a-b\" \n"
              "Caskaro.exe dynamic yes \"/r/b.log\" \"/s/a.log\" heading2  heading\n"
              "cd \"/out/Heading101500/a-b\"\n"
              "exit\n");
    // Both file paths derive from the one folder given, and this text ends without a line break or
    // an "exit" line.
    EXPECT_EQ(RuskellBatchText("/out/Heading101500"),
              "\ncd \"/out/Heading101500\"\n"
              "Ruskell.exe Heading \"/out/Heading101500/HeadingReport.xlsx\" \"/out/Heading101500/DirlistFile.txt\"");
}

TEST(HeadingRun, TrueHeadingMustBeANumber) {
    // The heading goes unquoted into the batch text, so it may hold an optional sign, digits and
    // at most one point, with at least one digit. A blank would split the argument and a line
    // break would start another command.
    const struct {
        const char* text;
        bool number;
    } cases[] = {
        {"0", true},      {"45.5", true},  {"-12.25", true}, {"+7", true},       {"359.", true},  {".5", true},
        {"", false},      {".", false},    {"-", false},     {"1e3", false},     {"12 ", false},  {" 12", false},
        {"1.2.3", false}, {"0 & del *", false}, {"\"0\"", false}, {"0\nexit", false}, {"abc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHeadingNumber(c.text), c.number) << c.text;
}

TEST(HeadingRun, OutputFolderIsTheChosenOneOrBesideTheFirstLog) {
    HeadingRunSettings s;
    // The trailing slash must not be doubled in the result. A chosen folder is taken as it stands:
    // its 090000 stays although timeText is 101500.
    s.firstSourceFolder = "/logs/";
    s.timeText = "101500";
    EXPECT_EQ(HeadingOutputFolder(s), "/logs/Heading101500");
    s.outputFolder = "/chosen/Heading090000";
    EXPECT_EQ(HeadingOutputFolder(s), "/chosen/Heading090000");
}

}  // namespace
}  // namespace accuracy
