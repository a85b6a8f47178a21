/*
 * Feeds single ASCII log lines to the best-position extractors and compares, byte for byte, the
 * rows they write and the state they leave behind. Each line is put together from a header and a
 * list of body fields, handed to an extractor along with a captured table, and the table's text is
 * checked against a literal row. Beside the rows, BESTPOS lines change mean sums and a last
 * position held in one shared state object, so each test starts from a reset. Cut-off and
 * out-of-range lines, lines from a shared data file and lines with a navigation log's header go
 * through the same calls.
 */
#include "app/extraction/position_extractors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

namespace {

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;

// The extractors keep adding to the one object behind TheExtractionState(), so counts left by one
// test would show up in the next. The reset makes checks such as "latitudeCount is 1" independent
// of test order.
class PositionExtractors : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
};

// A position body B1..B21: status, type, position, datum, deviations, a
// station id in quotes, ages, four satellite counts, B18 to B20 and the last
// field (L1 is the last, L2 the one before).
std::vector<std::string> positionBody(const std::string& status, const std::string& type,
                                      const std::string& station = "\"123\"",
                                      const std::string& latitude = "40.12345678901") {
    // Tests patch this list by zero-based index, one less than the B number: B4, the longitude, is
    // index 3, and the last two fields are 19 and 20. Adding or moving a field here shifts those
    // indexes and the expected columns.
    return {status, type, latitude, "116.12345678901", "50.1234", "-8.5000", "WGS84", "0.0123", "0.0111",
            "0.0234", station, "1.500", "0.000", "20", "18", "16", "14", "7", "0b", "a1", "33"};
}

// The default header supplies the 2200, 123456.000 and 55 seen in the expected rows; a test
// changes a header member to move just that column.
std::string bestPos(const std::vector<std::string>& body, const LongHeader& h = LongHeader{}) {
    return LongHeaderLine("BESTPOSA", h, body);
}

// Both tables are new on each call, so the result holds what this one line wrote. When plane is
// given it is overwritten even if nothing was written, so an empty string means no plane line and
// not a leftover.
std::string runBestPos(const std::string& line, std::string* plane = nullptr) {
    CapturedTable table, planeTable;
    ExtractBestPos(line.c_str(), table.stream(), planeTable.stream(), 0);
    if (plane != nullptr) *plane = planeTable.bytes();
    return table.bytes();
}

// The status and type together give the third column: the type's code, plus 100 when the solution
// is not computed. NARROW_INT is 50, so the insufficient case gives 150. An unlisted type counts
// as 0, which drops a computed line but still yields a row with 100 for an insufficient one.
TEST_F(PositionExtractors, BestPosRowsByStatusAndType) {
    LongHeader unknown;
    unknown.timeStatus = "UNKNOWN";
    LongHeader idle;
    idle.idle = "35.6";
    struct Case {
        std::string name;
        std::string line;
        std::string row;
    };
    // The height column is B5 plus B6, 50.1234 + (-8.5000) = 41.6234. The closing 51 is the last
    // body field "33" read as hexadecimal, 3 * 16 + 3.
    const std::string tail = ",40.12345678901,116.12345678901,41.6234,0.0123,0.0111,0.0234,20,18,16,14,1.5000,0.0000,51,";
    const std::vector<Case> cases = {
        {"computed narrow int", bestPos(positionBody("SOL_COMPUTED", "NARROW_INT")),
         "2200,123456.000,50" + tail + "55,161,-8.5000,123\n"},
        {"time status unknown", bestPos(positionBody("SOL_COMPUTED", "NARROW_INT"), unknown), ""},
        {"insufficient narrow int", bestPos(positionBody("INSUFFICIENT_OBS", "NARROW_INT")),
         "2200,123456.000,150" + tail + "55,161,-8.5000,123\n"},
        {"computed, unlisted type", bestPos(positionBody("SOL_COMPUTED", "NONE")), ""},
        {"insufficient, unlisted type", bestPos(positionBody("INSUFFICIENT_OBS", "NONE")),
         "2200,123456.000,100" + tail + "55,161,-8.5000,123\n"},
        {"ppp", bestPos(positionBody("SOL_COMPUTED", "PPP")), "2200,123456.000,69" + tail + "55,161,-8.5000,123\n"},
        {"ppp converging", bestPos(positionBody("SOL_COMPUTED", "PPP_CONVERGING")),
         "2200,123456.000,68" + tail + "55,161,-8.5000,123\n"},
        {"ins rtk fixed", bestPos(positionBody("SOL_COMPUTED", "INS_RTKFIXED")),
         "2200,123456.000,56" + tail + "55,161,-8.5000,123\n"},
        {"sbas", bestPos(positionBody("SOL_COMPUTED", "SBAS")), "2200,123456.000,25" + tail + "55,161,-8.5000,123\n"},
        {"idle time rounds", bestPos(positionBody("SOL_COMPUTED", "SINGLE"), idle),
         "2200,123456.000,30" + tail + "36,161,-8.5000,123\n"},
        {"unquoted station id", bestPos(positionBody("SOL_COMPUTED", "L1_INT", "77")),
         "2200,123456.000,48" + tail + "55,161,-8.5000,0\n"},
        {"empty quoted station id", bestPos(positionBody("SOL_COMPUTED", "FIXEDPOS", "\"\"")),
         "2200,123456.000,51" + tail + "55,161,-8.5000,0\n"},
        {"name differs by one letter", LongHeaderLine("BESTPOSB", LongHeader{}, positionBody("SOL_COMPUTED", "SINGLE")),
         ""},
    };
    // The case name is attached to the check because several rows differ in just one column and
    // the compared text alone would not tell which case failed.
    for (const Case& c : cases) {
        EXPECT_EQ(runBestPos(c.line), c.row) << c.name;
    }
}

// The last two body fields are hexadecimal and may have one or two digits. "a1" becomes 10 * 16 +
// 1 = 161, and a lone "3" stays 3 without taking in the comma before it.
TEST_F(PositionExtractors, SignalFieldsBeforeTheStar) {
    struct Case {
        std::string l2, l1;
        std::string columns;  // L1 (column 16) ... L2 (column 18)
    };
    const Case cases[] = {{"00", "3", ",3,55,0,"}, {"a1", "33", ",51,55,161,"}, {"7", "0", ",0,55,7,"}};
    for (const Case& c : cases) {
        std::vector<std::string> body = positionBody("SOL_COMPUTED", "NARROW_INT");
        body[19] = c.l2;
        body[20] = c.l1;
        // The commas at both ends of the searched text make each number match whole: ",3,55,0,"
        // cannot be found inside a row that has 33 or 03 there.
        EXPECT_NE(runBestPos(bestPos(body)).find(c.columns), std::string::npos) << c.l2 << "," << c.l1;
    }
}

// Follows one state object through a series of lines, so the order matters: each later check
// relies on what the earlier lines counted or kept.
TEST_F(PositionExtractors, BestPosStateAndPlaneTable) {
    ExtractionState& state = TheExtractionState();
    std::string plane;
    // On the central meridian of its 3-degree zone (114 degrees) the easting
    // is 500000 m and the northing the meridian arc of 30 degrees.
    std::vector<std::string> onMeridian = positionBody("SOL_COMPUTED", "FIXEDPOS", "\"1\"", "30.0");
    // Index 3 is B4, the longitude. With 114.0 the point lies on the meridian itself, which is why
    // the easting comes out as exactly 500000.000.
    onMeridian[3] = "114.0";
    runBestPos(bestPos(onMeridian), &plane);
    EXPECT_EQ(plane, "123456.000, 500000.000, 3320113.401\n");
    // Drops what the meridian line left in the state, so the sums below come from the next line
    // alone.
    TheExtractionState().ResetAll();
    runBestPos(bestPos(positionBody("SOL_COMPUTED", "NARROW_INT")), &plane);
    // Longitude 116.123 belongs to the zone around 117 degrees and lies west of that meridian,
    // hence an easting below 500000.
    EXPECT_EQ(plane, "123456.000, 425283.069, 4443605.492\n");
    const PositionMeanEntry& sums = state.PositionMeanSums[PositionKind::BestPos];
    EXPECT_EQ(sums.latitudeCount, 1);
    EXPECT_EQ(sums.heightCount, 1);
    EXPECT_DOUBLE_EQ(sums.latitudeSum, 40.12345678901);
    // The sum holds the corrected height that the row shows, 41.6234, and not the raw B5 value
    // 50.1234.
    EXPECT_DOUBLE_EQ(sums.heightSum, 41.6234);
    EXPECT_DOUBLE_EQ(state.LastBestPosition.latitude, 40.12345678901);
    EXPECT_DOUBLE_EQ(state.LastBestPosition.height, 41.6234);
    EXPECT_DOUBLE_EQ(state.LastBestPosition.seconds, 123456.0);
    EXPECT_EQ(state.LastBestPosition.week, 2200);

    // Written, but neither counted nor kept: an insufficient solution.
    LongHeader later;
    // The later time makes a wrongly kept position visible: LastBestPosition.seconds would then be
    // 123457 instead of 123456.
    later.seconds = "123457.000";
    runBestPos(bestPos(positionBody("INSUFFICIENT_OBS", "NARROW_INT"), later));
    EXPECT_EQ(sums.latitudeCount, 1);
    EXPECT_DOUBLE_EQ(state.LastBestPosition.seconds, 123456.0);

    // A single solution is kept but not counted; a southern one writes no
    // plane line.
    runBestPos(bestPos(positionBody("SOL_COMPUTED", "SINGLE", "\"1\"", "-33.5"), later), &plane);
    EXPECT_EQ(plane, "");
    EXPECT_EQ(sums.latitudeCount, 1);
    EXPECT_DOUBLE_EQ(state.LastBestPosition.latitude, -33.5);

    // Nothing at all for an unknown time status.
    LongHeader unknown;
    unknown.timeStatus = "UNKNOWN";
    // FIXEDPOS at latitude 40.12 would change the kept latitude if this line were taken, so
    // finding -33.5 afterwards proves that the time status is checked before the state is touched.
    runBestPos(bestPos(positionBody("SOL_COMPUTED", "FIXEDPOS"), unknown), &plane);
    EXPECT_EQ(plane, "");
    EXPECT_EQ(sums.latitudeCount, 1);
    EXPECT_DOUBLE_EQ(state.LastBestPosition.latitude, -33.5);
}

// A null row table turns off the whole extraction, not just the row: the plane table stays empty
// although it is open, and neither the sums nor the last position move.
TEST_F(PositionExtractors, BestPosWithoutOpenTableTouchesNothing) {
    CapturedTable plane;
    ExtractBestPos(bestPos(positionBody("SOL_COMPUTED", "NARROW_INT")).c_str(), nullptr, plane.stream(), 0);
    EXPECT_EQ(plane.bytes(), "");
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::BestPos].latitudeCount, 0);
    EXPECT_EQ(TheExtractionState().LastBestPosition.week, 0);
}

// The three sibling logs share the BESTPOS row layout but take no plane table, and they leave the
// BestPos mean sums at 0.
TEST_F(PositionExtractors, OtherBestPositionLogs) {
    const std::vector<std::string> body = positionBody("SOL_COMPUTED", "NARROW_INT");
    const std::string row =
        "2200,123456.000,50,40.12345678901,116.12345678901,41.6234,0.0123,0.0111,0.0234,20,18,16,14,1.5000,0.0000,51,"
        "55,161,-8.5000,123\n";
    struct Case {
        void (*extract)(const char*, std::FILE*, int);
        std::string name;
    };
    for (const Case& c : {Case{ExtractBestPos1, "BESTPOS1A"}, Case{ExtractBestPos2, "BESTPOS2A"},
                          Case{ExtractBestPosBase2, "BESTPOSBASE2A"}}) {
        CapturedTable table;
        // The variant argument is 1 here, yet the row is the same as with 0 in the BESTPOS tests;
        // in these rows it has no column.
        c.extract(LongHeaderLine(c.name, LongHeader{}, body).c_str(), table.stream(), 1);
        // The same body under the name BESTPOSA must add nothing. Both calls write to one table,
        // so a name matched too loosely would show up as a second row.
        c.extract(LongHeaderLine("BESTPOSA", LongHeader{}, body).c_str(), table.stream(), 0);
        EXPECT_EQ(table.bytes(), row) << c.name;
    }
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::BestPos].latitudeCount, 0);
}

// Unlike BESTPOS, a computed line with an unlisted type still gives a row here, with code 0. The
// row is short and ends at the height.
TEST_F(PositionExtractors, BestGnssPosWritesEveryComputedOrNotLine) {
    CapturedTable table;
    // "WIDE_INT" is no BESTGNSSPOS type: the parse goes on five characters
    // after its start and reads no numbers.
    for (const char* type : {"NONE", "INS_PSRSP", "WIDE_INT"}) {
        // Five characters past the start of "WIDE_INT" the remaining text begins with "INT,40.12",
        // so the first number read meets letters and the coordinates stay 0. After "NONE," it
        // begins with the latitude.
        ExtractBestGnssPos(LongHeaderLine("BESTGNSSPOSA", LongHeader{}, positionBody("SOL_COMPUTED", type)).c_str(),
                           table.stream());
    }
    EXPECT_EQ(table.bytes(),
              "2200,123456.000,0,40.12345678901,116.12345678901,41.6234\n"  // "NONE," is five characters
              "2200,123456.000,53,40.12345678901,116.12345678901,41.6234\n"
              "2200,123456.000,0,0.00000000000,0.00000000000,0.0000\n");
}

// BESTXYZ rows carry two codes, one for the position and one for the velocity. The type table is
// its own: PPP is 51 and PPP_CONVERGING 55 here, against 69 and 68 in BESTPOS rows.
TEST_F(PositionExtractors, BestXyzPositionAndVelocityCodes) {
    auto xyzBody = [](const std::string& type, const std::string& velocityStatus) {
        return std::vector<std::string>{"SOL_COMPUTED", type, "-2148744.4263", "4426641.2145", "4044655.8542",
                                        "0.0143", "0.0183", "0.0172", velocityStatus, "DOPPLER_VELOCITY",
                                        "-0.0015", "0.0011", "0.0003", "0.0071", "0.0091", "0.0086", "\"0\"",
                                        "0.150", "1.000", "0.000", "22", "21", "21", "21", "0", "01", "00", "33"};
    };
    struct Case {
        std::string name;
        std::vector<std::string> body;
        int variant;
        std::string row;
    };
    const std::string position = "-2148744.4263,4426641.2145,4044655.8542,";
    // DOPPLER_VELOCITY is 8, and a velocity status other than computed adds 100, giving 108, while
    // the position code stays 50 because its own status is computed. The variant closes the row.
    const std::vector<Case> cases = {
        {"ppp", xyzBody("PPP", "SOL_COMPUTED"), 0, "2200,123456.000,51," + position + "8,-0.0015,0.0011,0.0003,0\n"},
        {"ppp converging", xyzBody("PPP_CONVERGING", "SOL_COMPUTED"), 1,
         "2200,123456.000,55," + position + "8,-0.0015,0.0011,0.0003,1\n"},
        {"velocity not computed", xyzBody("NARROW_INT", "INSUFFICIENT_OBS"), 2,
         "2200,123456.000,50," + position + "108,-0.0015,0.0011,0.0003,2\n"},
    };
    for (const Case& c : cases) {
        CapturedTable table;
        ExtractBestXyz(LongHeaderLine("BESTXYZA", LongHeader{}, c.body).c_str(), table.stream(), c.variant);
        EXPECT_EQ(table.bytes(), c.row) << c.name;
    }
    // "PPP_CONVERGING" without its comma is no listed BESTXYZ type.
    std::vector<std::string> body = xyzBody("PPP_CONVERGINGX", "SOL_COMPUTED");
    CapturedTable table;
    // The name BESTXYZHA is accepted by the same extractor. An unlisted type still writes a row,
    // with code 0; the 18 characters compared end right after that code and its comma.
    ExtractBestXyz(LongHeaderLine("BESTXYZHA", LongHeader{}, body).c_str(), table.stream(), 0);
    EXPECT_EQ(table.bytes().substr(0, 18), "2200,123456.000,0,");
}

// The loop has no expectations of its own: returning from each call is the test. The two calls
// after it pin down the values read from two of the damaged lines.
TEST_F(PositionExtractors, BadBestPosLinesNeitherCrashNorReadPastTheLine) {
    const std::string huge(10000, '9');
    // Entries 2 and 3 are picked by index further down, so new lines belong at the end of this
    // list.
    const std::vector<std::string> lines = {
        "#BESTPOSA",
        "#BESTPOSA,COM1,0,55.0,FINESTEERING,2200,1.0,0,0,0;SOL_COMPUTE",
        "#BESTPOSA,COM1,0,55.0,FINESTEERING,2200,1.0,0,0,0;SOL_COMPUTED,NARROW_INT,40.1,116.2,5,1,WGS84,1,2,3,\"12",
        LongHeaderLine("BESTPOSA", LongHeader{}, {"SOL_COMPUTED", "NARROW_INT", huge, "1e999", "nan", "-1e999"}),
        LongHeaderLine("BESTPOSA", LongHeader{}, {"SOL_COMPUTED", huge}),
        "#BESTPOSA,,,,,,,,,;*",
        "*",
    };
    for (const std::string& line : lines) {
        // A copy of exactly the line's length, so the sanitizer sees any read past it.
        std::vector<char> exact(line.begin(), line.end());
        exact.push_back('\0');
        CapturedTable table, plane;
        ExtractBestPos(exact.data(), table.stream(), plane.stream(), 0);
    }
    // An unclosed station id quote: the fields after it stay 0.
    CapturedTable table;
    // The height is 5 + 1 = 6.0000, and the station is still read as 12 although the line ends
    // before its closing quote. The null plane table is allowed here; rows are written without it.
    ExtractBestPos(lines[2].c_str(), table.stream(), nullptr, 0);
    EXPECT_EQ(table.bytes(),
              "2200,1.000,50,40.10000000000,116.20000000000,6.0000,1.0000,2.0000,3.0000,0,0,0,0,0.0000,0.0000,0,55,0,"
              "1.0000,12\n");
    // Numbers out of range read and print as the C library reads and prints
    // them: 10,000 nines and 1e999 are infinite. Without a datum the five
    // fields to B8 run out at B6, which is then read as B8; L1 is the "99"
    // before the "*".
    CapturedTable big;
    // The height is nan because it is the sum of B5 "nan" and B6 "-1e999". The last body field
    // ends in "99", which read as hexadecimal is 9 * 16 + 9 = 153.
    ExtractBestPos(lines[3].c_str(), big.stream(), nullptr, 0);
    EXPECT_EQ(big.bytes(), "2200,123456.000,50,inf,inf,nan,-inf,0.0000,0.0000,0,0,0,0,0.0000,0.0000,153,55,0,-inf,0\n");
}

// Each line of the file goes to both extractors, which pick out their own log by name, so one pass
// fills both tables with one row each.
TEST_F(PositionExtractors, RealBestPositionLines) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_OneEach.ASC");
    const std::string text = testsupport::readWholeFile(path);
    CapturedTable table, plane, xyz;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        // A last line without a line feed is taken up to the end of the text. Start then becomes
        // text.size(), which ends the loop.
        if (stop == std::string::npos) stop = text.size() - 1;
        const std::string line = text.substr(start, stop + 1 - start);
        ExtractBestPos(line.c_str(), table.stream(), plane.stream(), 0);
        ExtractBestXyz(line.c_str(), xyz.stream(), 0);
        start = stop + 1;
    }
    EXPECT_EQ(table.bytes(),
              "1687,419928.000,30,32.59535912622,-85.29567789741,170.7777,1.1396,1.1687,2.4308,12,12,0,0,0.0000,"
              "0.0000,3,66,0,-29.2000,0\n");
    EXPECT_EQ(xyz.bytes(), "1687,419977.000,30,441145.3725,-5360805.2592,3416329.3448,8,-0.0018,0.0220,0.0080,0\n");
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::BestPos].latitudeCount, 0);  // single
    EXPECT_DOUBLE_EQ(TheExtractionState().LastBestPosition.longitude, -85.29567789741);
}

}  // namespace

namespace {

// The header the engine writes in front of the body of a navigation log
// ("*abcdef12" is no CRC and is not checked).
std::string builtFromNavigation(const std::string& name, const std::vector<std::string>& body) {
    std::string line = "#" + name + ",COM1,0,75,FINE,2300,345600.500,929473751,3,18;";
    // The comma goes in front of each field but the first, so the last field stands directly
    // before the "*", where the extractors look for it.
    for (std::size_t i = 0; i < body.size(); ++i) line += (i ? "," : "") + body[i];
    return line + "*abcdef12\r\n";
}

// Checks that the extractors accept this header as well: time status "FINE" and an idle time of
// "75" without decimals, which appears as 75 in the rows.
TEST_F(PositionExtractors, LinesBuiltFromNavigationLogs) {
    const std::vector<std::string> body = positionBody("SOL_COMPUTED", "NARROW_INT");
    const std::string tail =
        ",40.12345678901,116.12345678901,41.6234,0.0123,0.0111,0.0234,20,18,16,14,1.5000,0.0000,51,75,161,-8.5000,123\n";
    CapturedTable table, plane;
    ExtractBestPos(builtFromNavigation("BESTPOSA", body).c_str(), table.stream(), plane.stream(), 1);
    EXPECT_EQ(table.bytes(), "2300,345600.500,50" + tail);
    EXPECT_EQ(plane.bytes(), "345600.500, 425283.069, 4443605.492\n");
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::BestPos].latitudeCount, 1);
    EXPECT_EQ(TheExtractionState().LastBestPosition.week, 2300);
    CapturedTable second;
    ExtractBestPos2(builtFromNavigation("BESTPOS2A", body).c_str(), second.stream(), 1);
    EXPECT_EQ(second.bytes(), "2300,345600.500,50" + tail);
    CapturedTable xyz;
    // The body stops after the third velocity component, so a row needs none of the later fields.
    // NARROW_INT is given as the velocity type too, and its code is 50 there as well.
    ExtractBestXyz(builtFromNavigation("BESTXYZA",
                                       {"SOL_COMPUTED", "NARROW_INT", "1.5", "2.5", "3.5", "0", "0", "0",
                                        "SOL_COMPUTED", "NARROW_INT", "0.25", "0.5", "0.75"})
                       .c_str(),
                   xyz.stream(), 2);
    EXPECT_EQ(xyz.bytes(), "2300,345600.500,50,1.5000,2.5000,3.5000,50,0.2500,0.5000,0.7500,2\n");
}

}  // namespace
