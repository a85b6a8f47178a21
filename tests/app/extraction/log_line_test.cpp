/*
 * Checks the helpers that test line names, read the week and seconds from three header forms and
 * split a solution line into fields. The lines come from the fixture builders, so the expected
 * values are the header and body values put in. The position helpers return offsets from the start
 * of the line, and a failed parse returns false.
 */
#include "app/extraction/log_line.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture_writer.h"

namespace {

using testsupport::LongHeader;
using testsupport::MillisecondHeader;

TEST(LogLine, NameTests) {
    const std::string line = testsupport::LongHeaderLine("HWSTATUSA", LongHeader{}, {"1"});
    EXPECT_TRUE(LineNameIs(line.c_str(), "HWSTATUSA"));
    EXPECT_FALSE(LineNameIs(line.c_str(), "HWSTATUSB"));  // one letter differs
    EXPECT_TRUE(LineStartsWith(line.c_str(), "#HWSTATUSA"));
    EXPECT_FALSE(LineStartsWith("#HW", "#HWSTATUSA"));  // shorter line
    EXPECT_FALSE(LineNameIs("", "A"));
}

TEST(LogLine, FineTimeTest) {
    LongHeader h;
    // Both fine states pass, while coarse and unknown times are refused; the header is otherwise
    // the same each time.
    for (auto [status, fine] : {std::pair{"FINESTEERING", true}, std::pair{"FINE", true},
                                std::pair{"COARSE", false}, std::pair{"UNKNOWN", false}}) {
        h.timeStatus = status;
        EXPECT_EQ(LineHasFineTime(testsupport::LongHeaderLine("BESTPOSA", h, {"1"}).c_str()), fine) << status;
    }
}

TEST(LogLine, HeaderTimesOfTheThreeForms) {
    LongHeader h;
    h.week = 2295;
    h.seconds = "86400.500";
    int week = 0;
    double seconds = 0;
    ASSERT_TRUE(ReadLongHeaderTime(testsupport::LongHeaderLine("BESTPOSA", h, {"X"}).c_str(), week, seconds));
    EXPECT_EQ(week, 2295);
    EXPECT_DOUBLE_EQ(seconds, 86400.5);

    MillisecondHeader m;
    m.week = 2300;
    // This header form counts milliseconds: 345678900 / 1000 = 345678.9 seconds.
    m.milliseconds = 345678900;
    ASSERT_TRUE(ReadMillisecondHeaderTime(testsupport::MillisecondHeaderLine("PPSSTATUSA", m, {"3"}).c_str(), week,
                                          seconds));
    EXPECT_EQ(week, 2300);
    EXPECT_DOUBLE_EQ(seconds, 345678.9);

    ASSERT_TRUE(ReadShortHeaderTime(testsupport::ShortHeaderLine("ANGVELA", 2301, 1500, {"1"}).c_str(), week, seconds));
    EXPECT_EQ(week, 2301);
    EXPECT_DOUBLE_EQ(seconds, 1.5);

    // The line ends before the week and seconds fields, so the read has to fail instead of running
    // past the end.
    EXPECT_FALSE(ReadLongHeaderTime("#BESTPOSA,COM1", week, seconds));
}

TEST(LogLine, HeaderWalkAndBodyPosition) {
    const std::string line = testsupport::LongHeaderLine("BESTPOSA", LongHeader{}, {"SOL_COMPUTED", "NARROW_INT"});
    // The walk over the header stops on the first character of the week field.
    EXPECT_EQ(line.substr(static_cast<std::size_t>(HeaderWalk(line.c_str())), 4), "2200");
    EXPECT_EQ(line.substr(static_cast<std::size_t>(BodyPosition(line.c_str())), 12), "SOL_COMPUTED");
    // Without a ";" there is no body, and 0 cannot be mistaken for one because a line begins with
    // its name.
    EXPECT_EQ(BodyPosition("#NOBODY,1,2"), 0);
    EXPECT_EQ(HeaderWalk("#A,B"), 3);  // steps without a comma stay put
}

TEST(SolutionLine, HeaderBodyAndTheTwoFieldsBeforeTheStar) {
    const std::string line = testsupport::LongHeaderLine(
        "BESTPOSA", LongHeader{},
        {"SOL_COMPUTED", "NARROW_INT", "40.1", "116.2", "50.3", "-8.0", "WGS84", "0.01", "0.02", "0.03", "\"0\"",
         "1.0", "0.0", "20", "18", "18", "15", "0", "6", "33"});
    SolutionLine s;
    ASSERT_TRUE(ParseSolutionLine(line, s));
    // Header fields are numbered from 0, the name with its "#" being the first, while body fields
    // start at 1.
    EXPECT_EQ(s.H[0], "#BESTPOSA");
    EXPECT_EQ(s.H[3], "55.0");
    EXPECT_EQ(s.H[4], "FINESTEERING");
    EXPECT_EQ(s.H[5], "2200");
    EXPECT_EQ(s.H[6], "123456.000");
    EXPECT_EQ(s.headerFieldCount, 10);
    EXPECT_EQ(s.B[1], "SOL_COMPUTED");
    EXPECT_EQ(s.B[6], "-8.0");
    // The quotes stay part of the field.
    EXPECT_EQ(s.B[11], "\"0\"");
    EXPECT_EQ(s.bodyFieldCount, 20);
    // L1 is the last field before the "*" and L2 the one before it.
    EXPECT_EQ(s.L2, "6");
    EXPECT_EQ(s.L1, "33");
    EXPECT_FALSE(ParseSolutionLine("#NOBODY,1*00000000", s));
}

TEST(SolutionLine, ManyBodyFieldsAreCountedButNotAllKept) {
    std::vector<std::string> body(200, "7");
    body.back() = "last";
    const std::string line = testsupport::LongHeaderLine("RANGEA", LongHeader{}, body);
    SolutionLine s;
    ASSERT_TRUE(ParseSolutionLine(line, s));
    EXPECT_EQ(s.bodyFieldCount, 200);
    EXPECT_EQ(s.B[kMaxBodyFields], "7");
    // Field 200 lies beyond the kept part of B, so L1 has to come from the end of the line and not
    // from the array.
    EXPECT_EQ(s.L1, "last");
}

}  // namespace
