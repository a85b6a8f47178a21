// The fixture writer computes its check values on its own; here they must
// agree with the extraction's checks, byte for byte.
#include "tests/support/fixture_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/extraction/log_checks.h"

namespace {

// The extraction has two checks for log lines, one given the position of the star and one given
// only the line; a fixture line must satisfy both.
bool passes(const std::string& line) {
    return CheckLogCrc(line.c_str(), static_cast<int>(line.size()), FindLastStar(line)) && CheckLogLineCrc(line);
}

TEST(FixtureWriter, LogLinesOfTheThreeHeaderForms) {
    std::string lng = testsupport::LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED", "NARROW_INT"});
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The check value after the star is left to passes().
    EXPECT_EQ(lng.rfind("#BESTPOSA,COM1,0,55.0,FINESTEERING,2200,123456.000,02000000,5103,16248;SOL_COMPUTED,NARROW_INT*",
                        0),
              0u);
    EXPECT_EQ(lng.substr(lng.size() - 2), "\r\n");
    EXPECT_TRUE(passes(lng));
    std::string ms = testsupport::MillisecondHeaderLine("HWSTATUSA", {}, {"1", "2"}, "\n");
    // This header gives the time in milliseconds, 123456000, where the long one has 123456.000
    // seconds. The last argument above replaces the default line end.
    EXPECT_EQ(ms.rfind("#HWSTATUSA,55,GPS,FINE,2200,123456000,0,0,18,0;1,2*", 0), 0u);
    EXPECT_TRUE(passes(ms));
    std::string sh = testsupport::ShortHeaderLine("ANGVELA", 2200, 1000, {"aa", "bb"});
    EXPECT_EQ(sh.rfind("%ANGVELA,2200,1000;aa,bb*", 0), 0u);
    EXPECT_TRUE(passes(sh));
}

TEST(FixtureWriter, NmeaSentences) {
    // Fields are joined by commas, so the two empty ones at the end leave ",," before the star.
    std::string s = testsupport::NmeaSentence({"GPGGA", "123519", "4807.038", "N", "01131.000", "E", "1", "08", "0.9",
                                               "545.4", "M", "46.9", "M", "", ""});
    EXPECT_EQ(s, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");  // the textbook sentence
    EXPECT_TRUE(CheckNmeaChecksum(s.c_str(), static_cast<int>(s.size()), FindLastStar(s)));
}

TEST(FixtureWriter, BinaryFrames) {
    testsupport::BinaryHeader h;
    h.messageId = 43;
    h.week = 2200;
    h.milliseconds = 345600000;
    std::string frame = testsupport::BinaryFrame(h, "PAYLOAD");
    // 28 header bytes, 7 of payload and 4 of check value. The check value therefore starts at 28 +
    // 7 = 35 and covers the 35 bytes before it.
    ASSERT_EQ(frame.size(), 28u + 7u + 4u);
    EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0xAA);
    // 0x1C is 28, the header length.
    EXPECT_EQ(static_cast<unsigned char>(frame[3]), 0x1C);
    EXPECT_EQ(static_cast<unsigned char>(frame[4]), 43);
    EXPECT_EQ(static_cast<unsigned char>(frame[8]), 7);  // message length
    std::uint32_t trailer;
    // Copied with memcpy because offset 35 is not aligned for a 32-bit read.
    std::memcpy(&trailer, frame.data() + 35, 4);
    EXPECT_EQ(trailer, CalcCrc32(35u, frame.data()));
    // The last argument asks for a frame whose check value does not fit its contents.
    std::string bad = testsupport::BinaryFrame(h, "PAYLOAD", true);
    std::memcpy(&trailer, bad.data() + 35, 4);
    EXPECT_NE(trailer, CalcCrc32(35u, bad.data()));
}

}  // namespace
