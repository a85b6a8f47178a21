/*
 * Feeds hand-built log lines to the raw inertial extractors and compares the rows they write, byte
 * for byte, with fixed text. RawImux and RawImu build the line; the extractor picks a scale set by
 * IMU type or board type, scales the counts, may read a temperature from the status word, and
 * writes to a captured table. The scaling extractors share LatestRangeEpoch in the global
 * extraction state: the first row written takes it and sets it back to zero, so the fixture resets
 * that state around each test. The last test checks the row builder against printf-style output.
 */
#include "app/extraction/imu_extractors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/extraction/number_format.h"

#include "app/extraction/extraction_state.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::RunExtractor;
using testsupport::ShortHeaderLine;
using testsupport::WithLogCrc;

namespace {

// The extraction state is one object shared by the tests in the process, so an epoch left behind
// by one test would appear in the next row that another test writes. The reset before a test
// clears what earlier code left; the reset after it protects tests that do not use this fixture. A
// cleared epoch prints as the "0 0.000" just before the temperature.
class ImuExtractors : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
    void TearDown() override { TheExtractionState().ResetAll(); }
};

// The seconds are passed as text so that a case fixes the exact digits to be parsed, such as
// "100.9996". The default status contains FINE, which ExtractRawImux needs before it writes a row;
// "COARSE" and "COARSESTEERING" lack it.
LongHeader HeaderWithSeconds(const char* seconds, const char* timeStatus = "FINESTEERING") {
    LongHeader h;
    h.seconds = seconds;
    h.timeStatus = timeStatus;
    return h;
}

// A RAWIMUX line: first item "04", then IMU type, week, seconds, status, counts.
std::string RawImux(const char* imuType, const char* status, std::vector<std::string> counts,
                    const LongHeader& header = {}, const char* name = "RAWIMUXA", const char* firstItem = "04") {
    std::vector<std::string> body = {firstItem, imuType, "2200", "123456.5", status};
    // The counts are appended as given, without padding to six, so a case can cut the body short
    // and check that the missing counts come out as zeros.
    body.insert(body.end(), counts.begin(), counts.end());
    return LongHeaderLine(name, header, body);
}

// This body has no leading item and no IMU type, so the line cannot say which scale set applies;
// ExtractRawImu takes the board type as an argument instead. The order is week, seconds, status,
// then three accelerometer and three gyroscope counts.
std::string RawImu(const char* status, std::vector<std::string> counts, const LongHeader& header = {}) {
    std::vector<std::string> body = {"2200", "123456.5", status};
    body.insert(body.end(), counts.begin(), counts.end());
    return LongHeaderLine("RAWIMUA", header, body);
}

// Only the first accelerometer axis and the last gyroscope axis are non-zero, so a shifted or
// swapped axis shows up in the row. A thousand counts lift the factors into the printed decimals:
// the default set's 0.000598 per count becomes 0.598.
const std::vector<std::string> kUnitCounts = {"1000", "0", "0", "0", "0", "1000"};

struct Case {
    const char* what;
    std::string line;
    std::string expected;
};

// A row holds header week and seconds, body week and seconds, three accelerations, three rates,
// the range epoch's week and seconds, and a temperature. Type 16 rounds the header seconds to 10
// ms: 100.004 becomes 100.000, 100.005 becomes 100.010 and 100.9996 carries to 101.000, while the
// body seconds stay as read.
TEST_F(ImuExtractors, RawImuxTable) {
    // Where a type has a temperature, it comes from the upper 16 bits of the status word, read as
    // signed. For type 75, FFFF is -1 and gives -0.1. For type 64 the top eleven bits count in
    // steps of 0.125 from 23: 0020 is one step, 23.125, and FFE0 is minus one, 22.875. For type
    // 68, 0020 is 32 and 25 + 32 / 256 is 25.125; integer division would print 25.000. Types 81
    // and 82 get 100000000 counts because 1000 would print an acceleration of 0.000.
    const Case cases[] = {
        {"type 74: 1000 counts give 0.019 m/s2 and 0.001756 rad/s", RawImux("74", "00000000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.000\n"},
        {"type 75 with the upper half FFFF: temperature -0.1", RawImux("75", "FFFF0000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.005 0.000 0.000 0.000000 0.000000 0.000585 0 0.000 -0.100\n"},
        {"type 16: seconds .004 round down to 10 ms", RawImux("16", "0", kUnitCounts, HeaderWithSeconds("100.004")),
         "2200 100.000 2200 123456.500 0.153 0.000 0.000 0.000000 0.000000 0.010851 0 0.000 0.000\n"},
        {"type 16: seconds .005 round up to 10 ms", RawImux("16", "0", kUnitCounts, HeaderWithSeconds("100.005")),
         "2200 100.010 2200 123456.500 0.153 0.000 0.000 0.000000 0.000000 0.010851 0 0.000 0.000\n"},
        {"type 16: seconds .9996 carry into the next second", RawImux("16", "0", kUnitCounts, HeaderWithSeconds("100.9996")),
         "2200 101.000 2200 123456.500 0.153 0.000 0.000 0.000000 0.000000 0.010851 0 0.000 0.000\n"},
        {"type 31 temperature from the upper half", RawImux("31", "00640000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001170 0 0.000 25.565\n"},
        {"type 64 temperature from the eleven top bits", RawImux("64", "00200000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.598 0.000 0.000 0.000000 0.000000 0.133162 0 0.000 23.125\n"},
        {"type 64 with a negative top", RawImux("64", "FFE00000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.598 0.000 0.000 0.000000 0.000000 0.133162 0 0.000 22.875\n"},
        {"type 66", RawImux("66", "00200000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.598 0.000 0.000 0.000000 0.000000 0.266462 0 0.000 25.242\n"},
        {"type 68 (a real division by 256)", RawImux("68", "00200000", kUnitCounts),
         "2200 123456.000 2200 123456.500 1.196 0.000 0.000 0.000000 0.000000 0.305433 0 0.000 25.125\n"},
        {"type 72", RawImux("72", "00200000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.009 0.000 0.000 0.000000 0.000000 0.001170 0 0.000 0.000\n"},
        {"type 81", RawImux("81", "0A4A0000", {"100000000", "0", "0", "0", "0", "100000000"}),
         "2200 123456.000 2200 123456.500 2.991 0.000 0.000 0.000000 0.000000 0.426106 0 0.000 25.000\n"},
        {"type 82", RawImux("82", "0A4A0000", {"100000000", "0", "0", "0", "0", "100000000"}),
         "2200 123456.000 2200 123456.500 5.982 0.000 0.000 0.000000 0.000000 0.403509 0 0.000 25.000\n"},
        {"type 90", RawImux("90", "00200000", kUnitCounts),
         "2200 123456.000 2200 123456.500 2.450 0.000 0.000 0.000000 0.000000 0.272708 0 0.000 33.340\n"},
        {"type 92 (a real division by 30)", RawImux("92", "00200000", kUnitCounts),
         "2200 123456.000 2200 123456.500 2.000 0.000 0.000 0.000000 0.000000 0.218166 0 0.000 26.067\n"},
        {"an unknown type takes the default set", RawImux("99", "00200000", kUnitCounts),
         "2200 123456.000 2200 123456.500 0.598 0.000 0.000 0.000000 0.000000 0.133162 0 0.000 0.000\n"},
        {"a short body is written with zeros", RawImux("74", "0", {"1000"}),
         "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.000000 0 0.000 0.000\n"},
        {"without FINE nothing", RawImux("74", "0", kUnitCounts, HeaderWithSeconds("1.0", "COARSESTEERING")), ""},
        {"RAWIMUXB is no RAWIMUX", RawImux("74", "0", kUnitCounts, {}, "RAWIMUXB"), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunExtractor(ExtractRawImux, c.line), c.expected) << c.what << "\n  line: " << c.line;
    }
}

TEST_F(ImuExtractors, RawImuxCompactTables) {
    // RAWIMUXC and RAWIMUXP know fewer types: 64 takes the default set there.
    const std::string c64 = RawImux("64", "00200000", kUnitCounts, HeaderWithSeconds("1.0", "COARSE"), "RAWIMUXCA", "00");
    // The factors for type 64 equal the default ones, so the temperature column is what tells the
    // tables apart: 0.000 here, 23.125 in the full table. The row also shows that this extractor
    // accepts COARSE time, which ExtractRawImux refuses.
    EXPECT_EQ(RunExtractor(ExtractRawImuxC, c64),
              "2200 1.000 2200 123456.500 0.598 0.000 0.000 0.000000 0.000000 0.133162 0 0.000 0.000\n");
    const std::string p75 = RawImux("75", "FFFF0000", kUnitCounts, {}, "RAWIMUXPA", "00");
    EXPECT_EQ(RunExtractor(ExtractRawImuxP, p75),
              "2200 123456.000 2200 123456.500 0.005 0.000 0.000 0.000000 0.000000 0.000585 0 0.000 -0.100\n");
    const std::string p16 = RawImux("16", "0", kUnitCounts, HeaderWithSeconds("100.005"), "RAWIMUXPA", "00");
    EXPECT_EQ(RunExtractor(ExtractRawImuxP, p16),
              "2200 100.010 2200 123456.500 0.153 0.000 0.000 0.000000 0.000000 0.010851 0 0.000 0.000\n");
    // The body must begin with "00".
    EXPECT_EQ(RunExtractor(ExtractRawImuxC, RawImux("74", "0", kUnitCounts, {}, "RAWIMUXCA", "04")), "");
    // The body is valid here and begins with "00"; the log name alone has to stop the row.
    EXPECT_EQ(RunExtractor(ExtractRawImuxP, RawImux("74", "0", kUnitCounts, {}, "RAWIMUXCA", "00")), "");
}

// Every board type with a negative upper half of the status word: board types
// 0 to 5 share the default set; 6 to 10 name their IMU models.
TEST_F(ImuExtractors, RawImuScaleForEveryBoardType) {
    struct BoardCase {
        int boardType;
        const char* expected;
    };
    // FFF6 read as a signed half is -10, so board type 6 prints -1.000 at 0.1 per step. Read as
    // unsigned it would be 65526 and print 6552.600. The default set takes no temperature from the
    // word and prints 0.000.
    const BoardCase cases[] = {
        {0, "2200 123456.000 2200 123456.500 59826.412 -59826.412 0.001 13316.211829 -13316.211829 0.000133 0 0.000 0.000\n"},
        {1, "2200 123456.000 2200 123456.500 59826.412 -59826.412 0.001 13316.211829 -13316.211829 0.000133 0 0.000 0.000\n"},
        {2, "2200 123456.000 2200 123456.500 59826.412 -59826.412 0.001 13316.211829 -13316.211829 0.000133 0 0.000 0.000\n"},
        {3, "2200 123456.000 2200 123456.500 59826.412 -59826.412 0.001 13316.211829 -13316.211829 0.000133 0 0.000 0.000\n"},
        {4, "2200 123456.000 2200 123456.500 59826.412 -59826.412 0.001 13316.211829 -13316.211829 0.000133 0 0.000 0.000\n"},
        {5, "2200 123456.000 2200 123456.500 59826.412 -59826.412 0.001 13316.211829 -13316.211829 0.000133 0 0.000 0.000\n"},
        {6, "2200 123456.000 2200 123456.500 1862.645 -1862.645 0.000 175.550170 -175.550170 0.000002 0 0.000 -1.000\n"},
        {7, "2200 123456.000 2200 123456.500 1862.645 -1862.645 0.000 117.033446 -117.033446 0.000001 0 0.000 24.944\n"},
        {8, "2200 123456.000 2200 123456.500 465.661 -465.661 0.000 58.516723 -58.516723 0.000001 0 0.000 -1.000\n"},
        {9, "2200 123456.000 2200 123456.500 2.991 -2.991 0.000 0.426106 -0.426106 0.000000 0 0.000 35.026\n"},
        {10, "2200 123456.000 2200 123456.500 5.982 -5.982 0.000 0.403509 -0.403509 0.000000 0 0.000 35.026\n"},
    };
    // Opposite signs on two axes and a single count on the third cover sign, size and the smallest
    // step. With the default set, 100000000 counts print 59826.412, and one count prints 0.001,
    // which is 0.000598 rounded up.
    const std::vector<std::string> counts = {"100000000", "-100000000", "1", "100000000", "-100000000", "1"};
    for (const BoardCase& c : cases) {
        CapturedTable table;
        ExtractRawImu(RawImu("FFF60000", counts).c_str(), table.stream(), c.boardType);
        EXPECT_EQ(table.bytes(), c.expected) << "board type " << c.boardType;
    }
    // Values outside the list take the default set too.
    for (int boardType : {-1, 11, 1000}) {
        // Addresses are compared, not values: the lookup has to return the one shared default
        // object, and a copy with equal numbers would fail.
        EXPECT_EQ(&ImuScaleForBoardType(boardType), &DefaultImuScale()) << boardType;
    }
}

// The same address from both lookups means that a board type and its IMU type use one scale set,
// so a changed factor reaches RAWIMU and RAWIMUX rows together.
TEST_F(ImuExtractors, ScaleSetsOfTheModelsAreTheirOwn) {
    EXPECT_EQ(&ImuScaleForBoardType(6), &ImuScaleForImuType(74));
    EXPECT_EQ(&ImuScaleForBoardType(7), &ImuScaleForImuType(31));
    EXPECT_EQ(&ImuScaleForBoardType(8), &ImuScaleForImuType(75));
    EXPECT_EQ(&ImuScaleForBoardType(9), &ImuScaleForImuType(81));
    EXPECT_EQ(&ImuScaleForBoardType(10), &ImuScaleForImuType(82));
    EXPECT_EQ(&ImuScaleForBoardType(5), &DefaultImuScale());
    // The factors are compared exactly, with no tolerance. 625 / 134217728 is about 4.6566e-06, so
    // 1000 counts give 0.00466, the 0.005 that type 75 prints in the table test.
    EXPECT_EQ(ImuScaleForImuType(74).gyroscope, 1.7555016951205955e-06);
    EXPECT_EQ(ImuScaleForImuType(75).accelerometer, 625.0 / 134217728.0);
    EXPECT_EQ(&ImuScaleForImuTypeCompact(64), &DefaultImuScale());
    EXPECT_EQ(&ImuScaleForImuTypeCompact(74), &ImuScaleForImuType(74));
}

// RAWIMU rows do not depend on FINE, unlike RAWIMUX rows. The upper half 0001 is one step of 0.1,
// hence the temperature 0.100.
TEST_F(ImuExtractors, RawImuWithoutFineIsWritten) {
    const std::string line = RawImu("00010000", kUnitCounts, HeaderWithSeconds("5.5", "COARSE"));
    CapturedTable table;
    ExtractRawImu(line.c_str(), table.stream(), 6);
    EXPECT_EQ(table.bytes(), "2200 5.500 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.100\n");
}

TEST_F(ImuExtractors, ObservationEpochReachesOnlyTheFirstRawImuLine) {
    ExtractionState& state = TheExtractionState();
    // The same line is extracted twice with no new epoch in between, so the two rows may differ
    // only in the epoch columns: 2200 123455.500 first, then 0 0.000.
    state.LatestRangeEpoch = EpochTime{2200, 123455.5};
    CapturedTable table;
    const std::string line = RawImux("74", "0", kUnitCounts);
    ExtractRawImux(line.c_str(), table.stream());
    ExtractRawImux(line.c_str(), table.stream());
    EXPECT_EQ(table.bytes(),
              "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 2200 123455.500 0.000\n"
              "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.000\n");
    EXPECT_EQ(state.LatestRangeEpoch.week, 0);
    EXPECT_EQ(state.LatestRangeEpoch.seconds, 0.0);
}

TEST_F(ImuExtractors, EveryScaledExtractorTakesTheEpochOnce) {
    ExtractionState& state = TheExtractionState();
    const std::string imus = WithLogCrc("%RAWIMUSA,2200,123456.789;2200,123456.5,00000077,1000,0,0,0,0,1000");
    const std::string lines[] = {
        RawImux("74", "0", kUnitCounts), RawImu("0", kUnitCounts),
        RawImux("74", "0", kUnitCounts, {}, "RAWIMUXCA", "00"), RawImux("74", "0", kUnitCounts, {}, "RAWIMUXPA", "00"),
        imus};
    // Each line is offered to the five extractors in turn, and the epoch is set again for each
    // line. An extractor that refused a line but still cleared the epoch ahead of the one that
    // accepts it would leave the row without " 2100 7.250". The leading blank in the search text
    // makes 2100 the start of a column.
    for (const std::string& line : lines) {
        state.LatestRangeEpoch = EpochTime{2100, 7.25};
        CapturedTable table;
        ExtractRawImux(line.c_str(), table.stream());
        ExtractRawImu(line.c_str(), table.stream(), 0);
        ExtractRawImuxC(line.c_str(), table.stream());
        ExtractRawImuxP(line.c_str(), table.stream());
        ExtractRawImus(line.c_str(), table.stream());
        EXPECT_NE(table.bytes().find(" 2100 7.250"), std::string::npos) << line;
        EXPECT_EQ(state.LatestRangeEpoch.week, 0) << line;
    }
}

// An epoch that was not printed has to wait for the next row. Two ways of writing nothing are
// covered: a null table with lines that are otherwise good, and a real table with a line refused
// for its COARSE time.
TEST_F(ImuExtractors, NoTableOrFailedTestLeavesTheEpoch) {
    ExtractionState& state = TheExtractionState();
    state.LatestRangeEpoch = EpochTime{2200, 1.0};
    ExtractRawImux(RawImux("74", "0", kUnitCounts).c_str(), nullptr);
    ExtractRawImu(RawImu("0", kUnitCounts).c_str(), nullptr, 6);
    EXPECT_EQ(state.LatestRangeEpoch.week, 2200);
    CapturedTable table;
    ExtractRawImux(RawImux("74", "0", kUnitCounts, HeaderWithSeconds("1.0", "COARSE")).c_str(), table.stream());
    EXPECT_EQ(state.LatestRangeEpoch.week, 2200);
    EXPECT_EQ(table.bytes(), "");
}

// RAWIMUS keeps the header's milliseconds, 123456.789, and leaves a blank before the line end
// where the temperature would stand. RAWGYR2 skips two body items, turns 1500 ms into 1.500 and
// ends its row with CR LF. Both RAWGYR2 and RAWMAGX print missing values as 0.
TEST_F(ImuExtractors, RawImusRawGyr2AndRawMagx) {
    const Case cases[] = {
        {"RAWIMUS: twelve columns, default set, no temperature",
         WithLogCrc("%RAWIMUSA,2200,123456.789;2200,123456.5,00000077,1000,0,0,0,0,1000"),
         "2200 123456.789 2200 123456.500 0.598 0.000 0.000 0.000000 0.000000 0.133162 0 0.000 \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunExtractor(ExtractRawImus, c.line), c.expected) << c.what;

    EXPECT_EQ(RunExtractor(ExtractRawGyr2, ShortHeaderLine("RAWGYR2A", 2200, 1500, {"a", "b", "3", "-4", "5"})),
              "2200,1.500,3,-4,5\r\n");
    EXPECT_EQ(RunExtractor(ExtractRawGyr2, ShortHeaderLine("RAWGYR2A", 2200, 1500, {"a", "b", "3"})),
              "2200,1.500,3,0,0\r\n");
    // This line has a header and no ";", so there is no body to read and no row.
    EXPECT_EQ(RunExtractor(ExtractRawGyr2, WithLogCrc("%RAWGYR2A,2200,1500")), "");
    EXPECT_EQ(RunExtractor(ExtractRawGyr2, ShortHeaderLine("RAWGYR3A", 2200, 1500, {"a", "b", "3"})), "");

    EXPECT_EQ(RunExtractor(ExtractRawMagx, LongHeaderLine("RAWMAGXA", {}, {"01", "7", "x", "10", "-20", "30"})),
              "2200 123456.000  7 10 -20 30\n");
    EXPECT_EQ(RunExtractor(ExtractRawMagx, LongHeaderLine("RAWMAGXA", {}, {"01", "7"})), "2200 123456.000  7 0 0 0\n");
    EXPECT_EQ(RunExtractor(ExtractRawMagx, LongHeaderLine("RAWMAGXA", HeaderWithSeconds("1.0", "COARSE"), {"01", "7"})),
              "");
}

TEST_F(ImuExtractors, RowBuilderPrintsWhatTheFormatPrints) {
    // The fixed seed repeats the same values on each run, so a failing row can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-1e7, 1e7);
    std::uniform_real_distribution<double> narrow(-2.0, 2.0);
    // The argument chooses the kind of value and the generator chooses the number, so two calls
    // with the same n usually differ in value but not in kind.
    auto pick = [&](int n) {
        switch (n % 9) {
            case 8: {
                // Exact binary ties of the last printed digit: k/16 (three
                // decimals) and k/128 (six decimals), k odd.
                const double k = static_cast<double>(2 * (random() % 5000) + 1) - 5000.0;
                // With k = 1 the results are 0.0625, exactly halfway between 0.062 and 0.063, and
                // 0.0078125, halfway between 0.007812 and 0.007813. Such ties are stored exactly
                // in binary, so a builder that rounds them differently from printf is caught here.
                return random() % 2 ? std::ldexp(k, -4) : std::ldexp(k, -7);
            }
            case 5: return 1e12 * narrow(random);  // past the quick digits
            case 6: return -HUGE_VAL;
            case 7: return std::nan("");
            case 0: return wide(random);
            case 1: return narrow(random) * 1e-4;  // rounds to zero, keeps its sign
            case 2: return std::round(wide(random)) + 0.0005;  // on a rounding edge
            case 3: return -0.0;
            default: return narrow(random);
        }
    };
    for (int n = 0; n < 2000; ++n) {
        // The offsets give neighbouring columns different kinds of value, and as n runs through
        // nine steps each floating-point field meets each kind. The weeks are plain integers;
        // headerWeek starts at -1000, so negative numbers are covered too.
        const ImuRow v{n - 1000, pick(n), n, pick(n + 1), {pick(n + 2), pick(n + 3), pick(n + 4)},
                       {pick(n + 1), pick(n + 2), pick(n + 3)}, 2200 - n, pick(n + 4), pick(n)};
        std::string built;
        AppendImuRow(built, v, true);
        std::string expected;
        AppendRow(expected, "%i %.3lf %i %.3lf %.3lf %.3lf %.3lf %.6lf %.6lf %.6lf %d %.3lf %.3lf\n", v.headerWeek,
                  v.headerSeconds, v.bodyWeek, v.bodySeconds, v.accelerometer[0], v.accelerometer[1],
                  v.accelerometer[2], v.gyroscope[0], v.gyroscope[1], v.gyroscope[2], v.rangeWeek, v.rangeSeconds,
                  v.temperature);
        ASSERT_EQ(built, expected);
        char printed[512];
        // The row without a temperature is checked against snprintf directly. The largest
        // magnitude is about 2e12, so twelve columns stay well within 512 bytes.
        std::snprintf(printed, sizeof printed,
                      "%i %.3lf %i %.3lf %.3lf %.3lf %.3lf %.6lf %.6lf %.6lf %d %.3lf \n", v.headerWeek,
                      v.headerSeconds, v.bodyWeek, v.bodySeconds, v.accelerometer[0], v.accelerometer[1],
                      v.accelerometer[2], v.gyroscope[0], v.gyroscope[1], v.gyroscope[2], v.rangeWeek, v.rangeSeconds);
        // AppendImuRow adds to the string it is given, so the first row has to be removed before
        // the second is built.
        built.clear();
        AppendImuRow(built, v, false);
        ASSERT_EQ(built, printed);
    }
}

}  // namespace
