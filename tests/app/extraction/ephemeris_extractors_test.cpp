/*
 * Checks the extractors that turn one ephemeris log line into one fixed-width table row.
 * KeplerItems and With build the numbered body items, LongHeaderLine adds the header, and
 * RunExtractor returns the bytes written, which have to match down to the padding blanks. The
 * tests go from full lines through lines that end early to a recorded log. A row starts with the
 * header time, the reference time and the distance in seconds between the two.
 */
#include "app/extraction/ephemeris_extractors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

using testsupport::CapturedTable;
using testsupport::LongHeaderLine;
using testsupport::RunExtractor;

namespace {

// Items 1 to 26 of a GPS or BDS ephemeris: header time 2200 / 123456.000 and
// a reference time 7200 s earlier.
std::vector<std::string> KeplerItems() {
    // Items 9 to 23 are their own number plus a half, so a value in the wrong column shows at
    // once. The distance column sets the header time against item 8: 123456 - 116256 = 7200.
    std::vector<std::string> items = {"7", "116256.0", "0", "10", "10", "2200", "2200", "116256.0"};
    for (int n = 9; n <= 23; ++n) items.push_back(std::to_string(n) + ".5");
    items.insert(items.end(), {"10", "115200.0", "1.0e-09"});
    return items;
}

std::vector<std::string> With(std::vector<std::string> items, std::initializer_list<const char*> more) {
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

// The columns common to the GPS and BDS rows: five for the times, then items 1 to 6 and 9 to 26.
// Item 8 already stands among the times, as the fourth column.
const char* const kKeplerColumns =
    "2200,123456.000,2200,116256.000,  7200.000,  7,116256.000, 0, 10, 10,2200,   9.500000000e+00,   1.050000000e+01,"
    "   1.150000000e+01,  1.2500000000e+01,  1.3500000000e+01,   1.450000000e+01,   1.550000000e+01,    1.65000000e+01,"
    "    1.75000000e+01,   1.850000000e+01,   1.950000000e+01,  2.0500000000e+01,   2.150000000e+01,   2.250000000e+01,"
    "    2.35000000e+01, 10,  115200.0,   1.000000000e-09,";

TEST(EphemerisExtractors, TableOfLines) {
    struct Case {
        const char* what;
        void (*extractor)(const char*, std::FILE*);
        std::string line;
        std::string expected;
    };
    // Items 4, 9 and 10 are text and do not appear in the expected row. Item 6 is in milliseconds:
    // 86400000 becomes 86400.000, and 123456 - 86400 gives the 37056.000 after it.
    std::vector<std::string> glo = {"38", "-7", "0", "x", "2200", "86400000", "4", "5", "y", "z", "11", "12"};
    for (int n = 13; n <= 24; ++n) glo.push_back(std::to_string(n) + "250");
    glo.insert(glo.end(), {"25", "26", "27", "28", "29"});
    // For BD2EPHEMA the number of commas decides the layout. With 34 items, 33 commas and nine in
    // the header make 42, and item 27 is read. With 33 items that column is 0 and the later ones
    // take the item one place earlier: 0.27 moves to the next column, 3.5 falls on the flag and
    // gives 0, and TRUE falls on a number and gives 0.
    const Case cases[] = {
        {"GPSEPHEM: an ephemeris 7200 s old, flag FALSE", ExtractGpsEphem,
         LongHeaderLine("GPSEPHEMA", {}, With(KeplerItems(), {"2.5e-05", "3.5e-12", "0.0", "FALSE", "1.5e-04", "4.0"})),
         std::string(kKeplerColumns) + "  2.50000e-05,  3.50000e-12,      0.00000,0,   1.500000000e-04,    4.00000000e+00\n"},
        {"GPSEPHEM: another log name", ExtractGpsEphem,
         LongHeaderLine("GPSEPHEMB", {}, With(KeplerItems(), {"0", "0", "0", "TRUE", "0", "0"})), ""},
        {"BD2EPHEM: 42 commas read item 27", ExtractBd2Ephem,
         LongHeaderLine("BD2EPHEMA", {}, With(KeplerItems(), {"0.27", "1.5", "2.5", "3.5", "TRUE", "4.5", "5.5", "6.5"})),
         std::string(kKeplerColumns) +
             "   2.700000000e-01,  1.50000e+00,  2.50000e+00,   3.50000,1,  4.500000000e+00,    5.50000000e+00\n"},
        {"BD2EPHEM: 41 commas leave item 27 at 0", ExtractBd2Ephem,
         LongHeaderLine("BD2EPHEMA", {}, With(KeplerItems(), {"0.27", "1.5", "2.5", "3.5", "TRUE", "4.5", "5.5"})),
         std::string(kKeplerColumns) +
             "   0.000000000e+00,  2.70000e-01,  1.50000e+00,   2.50000,0,  0.000000000e+00,    4.50000000e+00\n"},
        {"GLOEPHEMERIS: milliseconds 86400000 are 86400 s", ExtractGloEphemeris, LongHeaderLine("GLOEPHEMERISA", {}, glo),
         "2200,123456.000,2200, 86400.000, 37056.000, 38,-7,0,4,5,11,12,   1.3250000000000000e+04,   "
         "1.4250000000000000e+04,   1.5250000000000000e+04,   1.6250000000000000e+04,   1.7250000000000000e+04,   "
         "1.8250000000000000e+04,  19250.00000000000000000,  2.02500000000000000e+04,  2.12500000000000000e+04,  "
         "2.22500000000000000e+04,   2.325000000e+04,  2.42500000000000000e+04,   25,26,27,28,29\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunExtractor(c.extractor, c.line), c.expected) << c.what << "\n  line: " << c.line;
    }
}

TEST(EphemerisExtractors, ShortLinesGiveZeros) {
    // A body that ends early is written with zeros in its missing columns
    // (the last item is not read again for them).
    const std::string line = LongHeaderLine("GPSEPHEMA", {}, {"5", "1.0"});
    // With no reference time the distance is counted from week 0: 2200 * 604800 + 123456 =
    // 1330683456 seconds.
    EXPECT_EQ(RunExtractor(ExtractGpsEphem, line),
              "2200,123456.000,0,     0.000,1330683456.000,  5,     1.000, 0,  0,  0,0,   0.000000000e+00,   "
              "0.000000000e+00,   0.000000000e+00,  0.0000000000e+00,  0.0000000000e+00,   0.000000000e+00,   "
              "0.000000000e+00,    0.00000000e+00,    0.00000000e+00,   0.000000000e+00,   0.000000000e+00,  "
              "0.0000000000e+00,   0.000000000e+00,   0.000000000e+00,    0.00000000e+00,  0,       0.0,   "
              "0.000000000e+00,  0.00000e+00,  0.00000e+00,      0.00000,0,   0.000000000e+00,    0.00000000e+00\n");
    // This line stops inside the header, without a semicolon. The 44 characters compared are the
    // five time columns.
    const std::string noBody = testsupport::WithLogCrc("#GPSEPHEMA,COM1,0,55.0,FINE,2200,1.0");
    EXPECT_EQ(RunExtractor(ExtractGpsEphem, noBody).substr(0, 44), "2200,     1.000,0,     0.000,1330560001.000,");
}

TEST(EphemerisExtractors, RealGpsEphemerisLines) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    std::istringstream lines(testsupport::readWholeFile(path));
    CapturedTable table;
    int ephemerides = 0;
    // Every line of the log goes to the extractor, which has to pick out its own, so 13 counted
    // lines must give 13 rows. getline drops the newline, so it is put back for the call.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#GPSEPHEMA,", 0) == 0) ++ephemerides;
        ExtractGpsEphem((line + "\n").c_str(), table.stream());
    }
    EXPECT_EQ(ephemerides, 13);
    std::istringstream rows(table.bytes());
    std::vector<std::string> written;
    for (std::string row; std::getline(rows, row);) written.push_back(row);
    ASSERT_EQ(written.size(), 13u);
    // Here the reference time 324000 lies after the header time 317010 and the row still shows a
    // positive 6990, so the column holds the absolute difference.
    EXPECT_EQ(written[0] + "\n",
              "1761,317010.000,1761,324000.000,  6990.000,  1,317010.000, 0, 46, 46,1761,   2.656042496e+07,   "
              "5.016994692e-09,   2.202551220e+00,  2.4175213184e-03,  4.0835285082e-01,  -4.284083843e-07,   "
              "6.416812539e-06,    2.55187500e+02,   -8.93750000e+00,  -7.264316082e-08,   2.793967724e-08,  "
              "9.6044927450e-01,  -7.500312418e-12,   2.438194543e+00,   -8.18712674e-09, 46,  324000.0,   "
              "8.381903172e-09,  8.32425e-05,  3.75167e-12,      0.00000,1,   1.458583610e-04,    4.00000000e+00\n");
    EXPECT_EQ(written[12] + "\n",
              "1761,317010.000,1761,324000.000,  6990.000, 32,317010.000, 0, 98, 98,1761,   2.655940903e+07,   "
              "4.663408535e-09,   2.176481080e+00,  1.1627037893e-02, -2.7599505232e-01,   1.631677151e-06,   "
              "1.070834696e-05,    1.65406250e+02,    3.04375000e+01,   4.097819328e-08,   2.607703209e-07,  "
              "9.4901526479e-01,  -5.614519582e-10,  -2.715001890e+00,   -7.94854537e-09, 98,  324000.0,  "
              "-2.793967724e-09, -5.41972e-04,  3.52429e-12,      0.00000,1,   1.458663760e-04,    4.00000000e+00\n");
    // Offset 32 is the start of the fifth column: 5 + 11 + 5 + 11 characters come before it as
    // long as both weeks have four digits. strtod skips the padding blanks and stops at the comma.
    for (const std::string& row : written) {
        // Every ephemeris of the capture is less than two hours from its reference time.
        const double age = std::strtod(row.c_str() + 32, nullptr);
        EXPECT_LT(age, 7200.0) << row;
    }
}

}  // namespace
