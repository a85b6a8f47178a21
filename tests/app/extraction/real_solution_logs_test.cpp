// Whole real captures through the extractors of their logs: every line of a
// kind gives its row, the rows read back as the lines' numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/extraction/extraction_state.h"
#include "app/extraction/nmea_extractors.h"
#include "app/extraction/position_extractors.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/shared_data.h"

namespace {

using testsupport::CapturedTable;

// Calls `each` with every line of the file, its line end included.
template <class Each>
void forEachLine(const std::string& text, Each each) {
    // Unlike a filter by log name, this hands over every line, so the row counts below also show
    // that an extractor writes nothing for lines of other kinds. Text after the last '\n' is
    // passed on as a final line without a line end.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size() - 1;
        each(text.substr(start, stop + 1 - start));
        start = stop + 1;
    }
}

// Counts line ends, so a row left without its '\n' would be missed.
long rows(const CapturedTable& table) {
    const std::string bytes = table.bytes();
    return std::count(bytes.begin(), bytes.end(), '\n');
}

TEST(RealSolutionLogs, BestPositionsOfALongLog) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_ParsingData.ASC");
    // The extraction state outlives a single test; without the reset, sums left by an earlier one
    // could break the zero count checked below.
    TheExtractionState().ResetAll();
    CapturedTable table, plane;
    forEachLine(testsupport::readWholeFile(path),
                [&](const std::string& line) { ExtractBestPos(line.c_str(), table.stream(), plane.stream(), 0); });
    EXPECT_EQ(rows(table), 84);
    EXPECT_EQ(rows(plane), 84);
    // Single-point solutions: kept as the last position, never summed.
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::BestPos].latitudeCount, 0);
    // A thousandth of a degree of latitude is about 111 m, so this checks the place, not the
    // precision.
    EXPECT_NEAR(TheExtractionState().LastBestPosition.latitude, 32.5953, 1e-3);
}

TEST(RealSolutionLogs, BestXyzOfALongLog) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_test2_rcvr1.ASC");
    CapturedTable table;
    forEachLine(testsupport::readWholeFile(path),
                [&](const std::string& line) { ExtractBestXyz(line.c_str(), table.stream(), 0); });
    EXPECT_EQ(rows(table), 448);
    // 84 characters are exactly the first row with its '\n', so an extra or missing column shows
    // up too.
    EXPECT_EQ(table.bytes().substr(0, 84),
              "1761,317077.000,30,423321.3381,-5361646.3261,3417281.3290,8,0.0092,-0.0169,0.0049,0\n");
}

TEST(RealSolutionLogs, MixedStreamOfSentencesAndLogs) {
    GW_REQUIRE_SHARED_DATA(path, "nmea/swri_gpgga-gprmc-bestpos.tcpstream");
    TheExtractionState().ResetAll();
    CapturedTable best, gga, rmc;
    forEachLine(testsupport::readWholeFile(path), [&](const std::string& line) {
        ExtractBestPos(line.c_str(), best.stream(), nullptr, 0);
        ExtractNmeaGga(line.c_str(), gga.stream());
        ExtractNmeaRmc(line.c_str(), rmc.stream());
    });
    EXPECT_EQ(rows(best), 40);
    EXPECT_EQ(rows(gga), 40);
    EXPECT_EQ(rows(rmc), 40);
    // 2926.6326 N, 09836.8840 W at 22:23:06.75 UTC.
    EXPECT_EQ(gga.bytes().substr(0, 43), "0,80586.750,29.44387666667,-98.61473333333,");
    // RMC rows start directly with the seconds of day, 22 * 3600 + 23 * 60 + 6.75 = 80586.75,
    // without the leading "0," of GGA, hence 41 characters against 43. The position differs from
    // the seventh decimal because it is read from the RMC sentence's own fields.
    EXPECT_EQ(rmc.bytes().substr(0, 41), "80586.750,29.44387747000,-98.61473389833,");
}

}  // namespace
