/*
 * Checks the extractors that turn one dilution-of-precision log line into one table row. Body
 * builders give the fields of two line forms, the fixture writer puts a header in front, and the
 * extractor writes into a temporary table whose bytes are compared with the whole expected row. An
 * empty expected row means that the line has to be rejected. Malformed lines follow, from which at
 * most one whole row may come out, and the last test takes a line from a recorded log.
 */
#include "app/extraction/dop_extractors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

namespace {

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeader;
using testsupport::MillisecondHeaderLine;

// D1..D5, body field 6, the count and the satellite numbers.
std::vector<std::string> classicBody(std::vector<std::string> satellites, int count = -1) {
    // A negative count stands for the real number of satellites; any other value is written as
    // given, which lets a line claim 40 satellites and list two.
    std::vector<std::string> body = {"2.0268", "1.7665", "0.8726", "1.3225", "0.9937", "0.0",
                                     std::to_string(count < 0 ? static_cast<int>(satellites.size()) : count)};
    body.insert(body.end(), satellites.begin(), satellites.end());
    return body;
}

// Body field 1, D2..D8, fields 9 and 10, the count and the satellites.
std::vector<std::string> navigationBody() {
    // The expected rows hold D2 to D8 but neither field 1 nor fields 9 and 10. The count 3 is
    // followed by satellites 5, 44 and 200.
    return {"0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "9", "10", "3", "5", "44", "200"};
}

// The 1500 milliseconds of this header have to appear as 1.500 seconds in the row.
MillisecondHeader at1500() {
    MillisecondHeader m;
    m.milliseconds = 1500;
    return m;
}

// One line, the extractor and variant it is run with, and the exact output; an empty row says that
// nothing may be written.
struct Case {
    std::string name;
    void (*extract)(const char*, std::FILE*, int);
    std::string line;
    int variant;
    std::string row;
};

// A COARSE header stops PSRDOPA, PSRDOPBASE2A and RTKDOPA but not PSRDOP2A or RTKDOP2A. SPPDOPA
// and the navigation form of PPPDOPA give nothing with variant 0, PSRDOPA nothing with variant 1.
// In each expected row the last column equals the variant.
TEST(DopExtractors, RowsOfEveryForm) {
    LongHeader coarse;
    coarse.timeStatus = "COARSE";
    LongHeader weekZero;
    weekZero.week = 0;
    const std::string d = ",2.026800,1.766500,0.872600,1.322500,0.993700,";
    const std::string nav = "2200,1.500,1.100000,1.200000,1.300000,1.400000,1.500000,1.600000,1.700000,";
    // These seven satellites give the counts 2,1,1,1,1, which add up to six, so not every listed
    // satellite has a count column.
    const std::vector<std::string> ranges = {"3", "17", "40", "45", "80", "165", "300"};
    const std::vector<Case> cases = {
        {"psr, one per range", ExtractPsrDop, LongHeaderLine("PSRDOPA", LongHeader{}, classicBody(ranges)), 0,
         "2200,123456.000,0" + d + "2,1,1,1,1,0\n"},
        {"psr, counted nowhere", ExtractPsrDop,
         LongHeaderLine("PSRDOPA", LongHeader{}, classicBody({"67", "74", "111", "160", "224", "0"})), 0,
         "2200,123456.000,0" + d + "0,0,0,0,0,0\n"},
        {"psr, count beyond the list", ExtractPsrDop, LongHeaderLine("PSRDOPA", LongHeader{}, classicBody({"1", "2"}, 40)),
         0, "2200,123456.000,0" + d + "2,0,0,0,0,0\n"},
        {"psr, coarse", ExtractPsrDop, LongHeaderLine("PSRDOPA", coarse, classicBody(ranges)), 0, ""},
        {"psr, variant 1", ExtractPsrDop, LongHeaderLine("PSRDOPA", LongHeader{}, classicBody(ranges)), 1, ""},
        {"spp", ExtractPsrDop, MillisecondHeaderLine("SPPDOPA", at1500(), navigationBody()), 1, nav + "1,1,0,1,0,1\n"},
        {"spp, variant 0", ExtractPsrDop, MillisecondHeaderLine("SPPDOPA", at1500(), navigationBody()), 0, ""},
        {"dophd2", ExtractPsrDop, MillisecondHeaderLine("DOPHD2A", at1500(), classicBody(ranges)), 0,
         "2200,1.500,0" + d + "2,1,1,1,1,0\n"},
        {"psr 2 without FINE", ExtractPsrDop2, LongHeaderLine("PSRDOP2A", coarse, classicBody(ranges)), 0,
         "2200,123456.000,0" + d + "2,1,1,1,1,0\n"},
        {"spp h", ExtractPsrDop2, MillisecondHeaderLine("SPPDOPHA", at1500(), navigationBody()), 1,
         nav + "1,1,0,1,0,1\n"},
        {"psr base, coarse", ExtractPsrDopBase2, LongHeaderLine("PSRDOPBASE2A", coarse, classicBody(ranges)), 0, ""},
        {"psr base", ExtractPsrDopBase2, LongHeaderLine("PSRDOPBASE2A", LongHeader{}, classicBody(ranges)), 0,
         "2200,123456.000,0" + d + "2,1,1,1,1,0\n"},
        {"rtk in any variant", ExtractRtkDop, LongHeaderLine("RTKDOPA", LongHeader{}, classicBody(ranges)), 1,
         "2200,123456.000,0" + d + "2,1,1,1,1,1\n"},
        {"rtk, coarse", ExtractRtkDop, LongHeaderLine("RTKDOPA", coarse, classicBody(ranges)), 0, ""},
        {"adr", ExtractRtkDop, MillisecondHeaderLine("ADRDOPA", at1500(), navigationBody()), 1, nav + "1,1,0,1,0,1\n"},
        {"rtk 2 without FINE", ExtractRtkDop2, LongHeaderLine("RTKDOP2A", coarse, classicBody(ranges)), 0,
         "2200,123456.000,0" + d + "2,1,1,1,1,0\n"},
        {"adr h", ExtractRtkDop2, MillisecondHeaderLine("ADRDOPHA", at1500(), navigationBody()), 1,
         nav + "1,1,0,1,0,1\n"},
        {"rtk base", ExtractRtkDopBase2, LongHeaderLine("RTKDOPBASE2A", LongHeader{}, classicBody(ranges)), 0,
         "2200,123456.000,0" + d + "2,1,1,1,1,0\n"},
        {"ppp classic", ExtractPppDop, LongHeaderLine("PPPDOPA", LongHeader{}, classicBody(ranges)), 0,
         "2200,123456.000,0" + d + "0\n"},
        {"ppp classic, week 0", ExtractPppDop, LongHeaderLine("PPPDOPA", weekZero, classicBody(ranges)), 0, ""},
        {"ppp navigation", ExtractPppDop, MillisecondHeaderLine("PPPDOPA", at1500(), navigationBody()), 1,
         nav + "1\n"},
        {"ppp navigation as variant 0", ExtractPppDop, MillisecondHeaderLine("PPPDOPA", at1500(), navigationBody()), 0,
         ""},
        {"mppp navigation", ExtractPppDop, MillisecondHeaderLine("MPPPDOPA", at1500(), navigationBody()), 1,
         nav + "1\n"},
    };
    for (const Case& c : cases) {
        // A new table for each case keeps the row of one case out of the next comparison.
        CapturedTable table;
        c.extract(c.line.c_str(), table.stream(), c.variant);
        EXPECT_EQ(table.bytes(), c.row) << c.name;
    }
}

TEST(DopExtractors, BadLinesNeitherCrashNorReadPastTheLine) {
    const std::string huge(10000, '1');
    // The lines cover a header cut short, empty fields, a count of 2147483647 with one satellite
    // listed, a negative count, numbers beyond the range of double and int, and a field of 10000
    // digits.
    for (const std::string& bad :
         {std::string("#PSRDOPA,COM1,FINE"), std::string("#PSRDOPA,,,,FINE,1,2;1,2,3,4,5,6,2147483647,1,"),
          LongHeaderLine("PSRDOPA", LongHeader{}, {"nan", "1e999", huge, "1", "1", "1", "99999999999", "1"}),
          std::string("#SPPDOPA,1,2,3,4,5;0,1,2,3,4,5,6,7,8,9,-5,"), std::string("#DOPHD2A,FINE")}) {
        std::vector<char> exact(bad.begin(), bad.end());
        exact.push_back('\0');
        for (int variant : {0, 1}) {
            for (auto extract : {ExtractPsrDop, ExtractRtkDop, ExtractPppDop}) {
                // A line gives at most one whole row; only a line of the
                // extractor's own kind can give one.
                CapturedTable t;
                extract(exact.data(), t.stream(), variant);
                const std::string row = t.bytes();
                EXPECT_LE(std::count(row.begin(), row.end(), '\n'), 1) << bad;
                if (!row.empty()) {
                    EXPECT_EQ(row.back(), '\n') << bad;
                }
                // PSRDOPA lines are foreign to the RTK and PPP extractors, which have to ignore
                // them in both variants; ExtractPsrDop may still write a row for them.
                if (extract != ExtractPsrDop && bad.rfind("#PSRDOPA", 0) == 0) {
                    EXPECT_EQ(row, "") << bad;
                }
            }
        }
    }
}

TEST(DopExtractors, RealPsrDopLines) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_ParsingData.ASC");
    const std::string text = testsupport::readWholeFile(path);
    const std::size_t at = text.find("#PSRDOPA");
    ASSERT_NE(at, std::string::npos);
    // The + 1 keeps the newline in the copied line.
    const std::string real = text.substr(at, text.find('\n', at) + 1 - at);
    CapturedTable table;
    ExtractPsrDop(real.c_str(), table.stream(), 0);
    // 10 satellites: 16 3 30 20 6 13 19 31 32 23, all GPS numbers.
    EXPECT_EQ(table.bytes(), "1687,419206.100,0,2.026800,1.766500,0.872600,1.322500,0.993700,10,0,0,0,0,0\n");
}

}  // namespace
