#include "app/pages/accuracy/gga_converters.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/text_file.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

// "$<body>*HH" with the body's checksum.
std::string Sentence(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char star[8];
    std::snprintf(star, sizeof star, "*%02X", sum);
    return "$" + body + star + "\n";
}

std::string Gga(const char* talker, const std::string& time, int quality) {
    return Sentence(std::string(talker) + "GGA," + time + ",3354.0000,S,07036.0000,W," + std::to_string(quality) +
                    ",12,0.9,100.5,M,20.25,M,3,0000");
}

std::string Zda(const std::string& time) { return Sentence("GPZDA," + time + ",14,12,2026,00,00"); }

std::vector<std::string> Lines(const std::string& path) {
    std::istringstream in(platform::fromTextModeBytes(testsupport::readWholeFile(path)));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// 10 Hz GGA, 1 Hz ZDA after the GGA of the whole second: one line per second.
TEST(GgaZdaConverter, OneLinePerZdaEpochWithWeekAndSecondsAndMagnitudes) {
    testsupport::TempFolder dir;
    std::string log;
    for (int s = 56; s <= 58; ++s) {
        for (int tenth = 0; tenth < 10; ++tenth) {
            char t[40];
            std::snprintf(t, sizeof t, "1234%02d.%d0", s, tenth);
            log += Gga("GN", t, 4);
            if (tenth == 0) log += Zda(t);
        }
    }
    testsupport::writeWholeFile(dir.file("nmea.log"), platform::toTextModeBytes(log));
    ASSERT_EQ(ConvertGgaZdaToTxt(dir.file("nmea.log"), 1), 1);
    const auto lines = Lines(dir.file("nmea.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "45296.000   33.900000000   70.600000000   120.750000    12   0.900\t  4\t  3    2449    131696.0 ");
    EXPECT_EQ(lines[2].substr(0, 10), "45298.000 ");
    EXPECT_NE(lines[2].find("131698.0"), std::string::npos);
}

TEST(GgaZdaConverter, NoZdaNoLinesAndFractionalZdaSeconds) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("a.log"), Gga("GP", "123456.00", 1) + Gga("GP", "123457.00", 1));
    ASSERT_EQ(ConvertGgaZdaToTxt(dir.file("a.log"), 1), 1);
    EXPECT_TRUE(Lines(dir.file("a.txt")).empty());
    testsupport::writeWholeFile(dir.file("b.log"), Gga("GP", "123456.50", 1) + Zda("123456.50"));
    ASSERT_EQ(ConvertGgaZdaToTxt(dir.file("b.log"), 1), 1);
    const auto lines = Lines(dir.file("b.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("131696.5"), std::string::npos) << lines[0];
}

// Fractions that have no exact binary form still give the week and the
// seconds of week of the sentence's own instant (14 Dec 2026 is in week 2449).
TEST(GgaZdaConverter, ZdaFractionsGiveTheirWeekAndSeconds) {
    const struct {
        const char* time;
        const char* tail;  // "    %d   %9.1f " of week and seconds
    } cases[] = {{"123456.20", "    2449    131696.2 "}, {"123456.30", "    2449    131696.3 "},
                 {"000000.10", "    2449     86400.1 "}, {"235959.90", "    2449    172799.9 "}};
    for (const auto& c : cases) {
        testsupport::TempFolder dir;
        testsupport::writeWholeFile(dir.file("f.log"), Gga("GP", c.time, 4) + Zda(c.time));
        ASSERT_EQ(ConvertGgaZdaToTxt(dir.file("f.log"), 1), 1) << c.time;
        const auto lines = Lines(dir.file("f.txt"));
        ASSERT_EQ(lines.size(), 1u) << c.time;
        const std::string tail = c.tail;
        ASSERT_GE(lines[0].size(), tail.size());
        EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail) << c.time << ": " << lines[0];
    }
}

// A log named like its own table is never emptied by its conversion: the
// converters refuse it.
TEST(GgaConverters, ALogNamedLikeItsTableIsLeftWhole) {
    testsupport::TempFolder dir;
    const std::string log = Gga("GP", "123456.00", 1) + Zda("123456.00");
    testsupport::writeWholeFile(dir.file("n.txt"), log);
    EXPECT_EQ(ConvertGgaZdaToTxt(dir.file("n.txt"), 1), -1);
    EXPECT_EQ(ConvertGgaToTxt(dir.file("n.txt"), 1, 0), -1);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("n.txt")), log);
    testsupport::writeWholeFile(dir.file("d.dat"), log);
    EXPECT_EQ(ConvertGgaToDat(dir.file("d.dat"), 1), -1);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("d.dat")), log);
}

// A table that cannot be written whole (a full disk: /dev/full stands where
// the table goes) is reported, not passed off as converted.
TEST(GgaConverters, AWriteFailureIsReported) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("w.log"), Gga("GP", "123456.00", 1) + Zda("123456.00"));
    ASSERT_EQ(::symlink("/dev/full", dir.file("w.txt").c_str()), 0);
    EXPECT_EQ(ConvertGgaZdaToTxt(dir.file("w.log"), 1), -1);
    EXPECT_EQ(ConvertGgaToTxt(dir.file("w.log"), 1, 0), -1);
}

TEST(GgaConverter, FixStateQualitySixTalkersAndChecksums) {
    testsupport::TempFolder dir;
    std::string badSum = Gga("GP", "000003.00", 1);
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    const std::string log = Gga("GP", "000000.00", 0)     // no fix yet: nothing
                            + Gga("GP", "000001.00", 6)   // state stays 0: nothing
                            + Gga("BD", "000002.00", 2)   // fix: a line
                            + Gga("GN", "000002.50", 6)   // state stays 2: a line with quality 6
                            + badSum                      // checksum fails
                            + Zda("000004.00") + "GPGGA,no dollar\n";
    testsupport::writeWholeFile(dir.file("g.log"), log);
    ASSERT_EQ(ConvertGgaToTxt(dir.file("g.log"), 1, 3), 1);
    const auto lines = Lines(dir.file("g.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2.000   33.900000000   70.600000000   120.750000    12   0.900\t  2\t  3    3         2.0 ");
    EXPECT_EQ(lines[1].substr(0, 6), "2.500 ");
    EXPECT_NE(lines[1].find("\t  6\t"), std::string::npos);
    // Without the checksum test the damaged sentence counts.
    ASSERT_EQ(ConvertGgaToTxt(dir.file("g.log"), 0, 3), 1);
    EXPECT_EQ(Lines(dir.file("g.txt")).size(), 3u);
    // The pairing converter does not take BDGGA.
    testsupport::writeWholeFile(dir.file("h.log"), Gga("BD", "123456.00", 1) + Zda("123456.00"));
    ASSERT_EQ(ConvertGgaZdaToTxt(dir.file("h.log"), 1), 1);
    EXPECT_TRUE(Lines(dir.file("h.txt")).empty());
}

TEST(GgaConverters, UnreadableInputOrOutput) {
    testsupport::TempFolder dir;
    EXPECT_EQ(ConvertGgaToTxt(dir.file("missing.log"), 1, 0), -1);
    EXPECT_EQ(ConvertGgaZdaToTxt(dir.file("missing.log"), 1), -1);
    testsupport::writeWholeFile(dir.file("x.log"), Gga("GP", "000000.00", 1));
    ASSERT_TRUE(platform::createFolder(dir.file("x.txt")));  // a folder stands where the table goes
    EXPECT_EQ(ConvertGgaToTxt(dir.file("x.log"), 1, 0), -1);
}

// The ".dat" table: whole seconds of day, the station field, GGA of every
// talker; quality outside 0..5 keeps the fix, 0 stops it, a bad checksum is passed over.
TEST(GgaDatConverter, OneLinePerFixWithWholeSecondsAndStation) {
    testsupport::TempFolder dir;
    std::string bad = Gga("GP", "123459.00", 4);
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
    const std::string log = Gga("GN", "123456.70", 4) + Gga("BD", "123457.00", 6) + Gga("GP", "123458.00", 0) + bad +
                            Gga("GP", "123500.00", 2);
    testsupport::writeWholeFile(dir.file("g.log"), platform::toTextModeBytes(log));
    ASSERT_EQ(ConvertGgaToDat(dir.file("g.log"), 1), 1);
    EXPECT_EQ(platform::fromTextModeBytes(testsupport::readWholeFile(dir.file("g.dat"))),
              "45296.000  33.900000000  70.600000000  120.750000  0.900    3  4   12\n"
              "45297.000  33.900000000  70.600000000  120.750000  0.900    3  6   12\n"
              "45300.000  33.900000000  70.600000000  120.750000  0.900    3  2   12\n");
    EXPECT_EQ(ConvertGgaToDat(dir.file("missing.log"), 1), -1);
}

}  // namespace
}  // namespace accuracy
