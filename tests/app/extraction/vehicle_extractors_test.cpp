/*
 * Feeds single log lines to the vehicle extractors and compares what they write with exact rows.
 * Each table entry pairs an extractor with a line from the fixture helpers, and RunExtractor
 * returns the captured output; an empty expectation means that the line must leave no row. The
 * second test calls the extractors with a null stream, which stands for a table that is not open.
 */
#include "app/extraction/vehicle_extractors.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"

using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::RunExtractor;
using testsupport::ShortHeaderLine;
using testsupport::WithLogCrc;

namespace {

using Extractor = void (*)(const char*, std::FILE*);

struct Case {
    const char* what;
    Extractor extractor;
    std::string line;
    std::string expected;  // exact bytes, empty for no output
};

// Changes nothing but the week, so a case using it shows the effect of week 0 alone.
LongHeader WeekZero() {
    LongHeader h;
    h.week = 0;
    return h;
}

// Header fields with no ';' and no items, so the four integers in the expected row cannot come
// from the text.
const std::string kOdometerHeaderOnly =
    WithLogCrc("#ODOMETERA,COM1,0,55.0,FINESTEERING,2200,123456.000,02000000,5103,16248");

TEST(VehicleExtractors, TableOfLines) {
    // The short logs carry hex pairs with the low byte first: "3412" is 0x1234 = 4660, "1000" is
    // 0x0010 = 16, and missing pairs are written as 0. Their milliseconds become seconds,
    // 123456789 to 123456.789, and their rows end in \r\n where the others end in \n. In CANSPEED
    // the first item is the number of wheels, the second is not written, and id and speed pairs
    // follow; with 4 announced and two present, the other two are written as -1,0.000.
    const Case cases[] = {
        {"CANGLE pairs are low byte first and unsigned", ExtractCanGle,
         ShortHeaderLine("CANGLEA", 2200, 123456789, {"3412", "FFFF", "0001", "1000"}),
         "2200,123456.789,4660,65535,256,16\r\n"},
        {"FANGLE takes the same form", ExtractCanGle, ShortHeaderLine("FANGLEA", 2201, 5, {"0100", "0000", "0000", "0000"}),
         "2201,0.005,1,0,0,0\r\n"},
        {"ANGVEL takes the same form", ExtractCanGle, ShortHeaderLine("ANGVELA", 2201, 1000, {"FF00"}),
         "2201,1.000,255,0,0,0\r\n"},
        {"another short log is no CANGLE", ExtractCanGle, ShortHeaderLine("CANGLEB", 2200, 1, {"3412"}), ""},
        {"ODOMETER writes its four integers", ExtractOdometer,
         LongHeaderLine("ODOMETERA", {}, {"1", "-2", "300000", "4"}), "2200,123456.000,1,-2,300000,4\n"},
        {"ODOMETER without a body is written with zeros", ExtractOdometer, kOdometerHeaderOnly,
         "2200,123456.000,0,0,0,0\n"},
        {"ODOMETERB is not ODOMETERA", ExtractOdometer, LongHeaderLine("ODOMETERB", {}, {"1", "2", "3", "4"}), ""},
        {"TIMEDWHEELDATA items 5 and 6", ExtractTimedWheelData,
         LongHeaderLine("TIMEDWHEELDATAA", {}, {"1", "2", "0.5", "3", "7", "9", "11"}), "2200,123456.000,7,9\n"},
        {"TIMEDWHEELDATA ending after item 5", ExtractTimedWheelData,
         LongHeaderLine("TIMEDWHEELDATAA", {}, {"1", "2", "0.5", "3", "7"}), "2200,123456.000,7,0\n"},
        {"TIMEDWHEELDATA with too few items keeps the defaults", ExtractTimedWheelData,
         LongHeaderLine("TIMEDWHEELDATAA", {}, {"1", "2"}), "2200,123456.000,4,0\n"},
        {"TIMEDWHEELDATA of week 0", ExtractTimedWheelData,
         LongHeaderLine("TIMEDWHEELDATAA", WeekZero(), {"1", "2", "0.5", "3", "7", "9"}), ""},
        {"CANANGLE", ExtractCanAngle, LongHeaderLine("CANANGLEA", {}, {"-12.3456", "x"}), "2200,123456.000,-12.346\n"},
        {"CANANGLE of week 0", ExtractCanAngle, LongHeaderLine("CANANGLEA", WeekZero(), {"1.0"}), ""},
        {"CANGEAR", ExtractCanGear, LongHeaderLine("CANGEARA", {}, {"3", "x"}), "2200,123456.000,3\n"},
        {"CANGEAR without a number keeps -1", ExtractCanGear, LongHeaderLine("CANGEARA", {}, {"N"}),
         "2200,123456.000,-1\n"},
        {"CANSPEED one wheel", ExtractCanSpeed, LongHeaderLine("CANSPEEDA", {}, {"1", "1F", "2", "10.5"}),
         "2200,123456.000,2,10.500\n"},
        {"CANSPEED four wheels", ExtractCanSpeed,
         LongHeaderLine("CANSPEEDA", {}, {"4", "1F", "1", "1.25", "2", "2", "3", "3", "4", "4.0006"}),
         "2200,123456.000,1,1.250,2,2.000,3,3.000,4,4.001\n"},
        {"CANSPEED four wheels, two missing", ExtractCanSpeed,
         LongHeaderLine("CANSPEEDA", {}, {"4", "1F", "1", "1.25", "2", "2"}),
         "2200,123456.000,1,1.250,2,2.000,-1,0.000,-1,0.000\n"},
        {"CANSPEED two wheels writes nothing", ExtractCanSpeed,
         LongHeaderLine("CANSPEEDA", {}, {"2", "1F", "1", "1.0", "2", "2.0"}), ""},
        {"CANSPEED one wheel in week 0", ExtractCanSpeed,
         LongHeaderLine("CANSPEEDA", WeekZero(), {"1", "1F", "2", "10.5"}), ""},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining cases run after a mismatch, so the message has to name the
        // case and its line.
        EXPECT_EQ(RunExtractor(c.extractor, c.line), c.expected) << c.what << "\n  line: " << c.line;
    }
}

TEST(VehicleExtractors, NoOpenTableWritesNothing) {
    // Lines each extractor writes a row for when its table is open; with no
    // table the call must return without reaching a stream.
    const std::pair<Extractor, std::string> calls[] = {
        {ExtractCanGle, ShortHeaderLine("CANGLEA", 2200, 1, {"3412"})},
        {ExtractOdometer, kOdometerHeaderOnly},
        {ExtractTimedWheelData, LongHeaderLine("TIMEDWHEELDATAA", {}, {"1"})},
        {ExtractCanAngle, LongHeaderLine("CANANGLEA", {}, {"1"})},
        {ExtractCanGear, LongHeaderLine("CANGEARA", {}, {"1"})},
        {ExtractCanSpeed, LongHeaderLine("CANSPEEDA", {}, {"1", "0", "1", "1"})},
    };
    for (const auto& [extract, line] : calls) {
        SCOPED_TRACE(line);
        extract(line.c_str(), nullptr);
        // The same line must give a row once a stream exists; otherwise the null call might have
        // returned early merely because the line was unusable.
        EXPECT_NE(RunExtractor(extract, line), "");
    }
}

}  // namespace
