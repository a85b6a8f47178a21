// The mix-log builders: which lines they take, the rows they write (byte
// for byte), epoch thinning, status words, the RANGE merge, and the faults
// they no longer have (southern and western positions, frequencies above
// 1000 Hz, position epochs written once the RANGE epochs are used up).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/accuracy/static_page.h"
#include "app/pages/common/test_folder_lock.h"
#include "app/pages/nmea_kml/mix_log.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "platform/base/text_file.h"
#include "tests/support/file_attributes.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace nemakml;
using testsupport::LongHeader;

const std::string kZeroCounts =
    "       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,"
    "       0,       0,       0";

std::vector<std::string> SolutionBody(const std::string& type, const std::string& lat, const std::string& lon,
                                      const std::string& extra = "") {
    return {"SOL_COMPUTED", type,    lat,    lon,    "50.1234", "-8.5000", "WGS84", "0.0123", "0.0111", "0.0234",
            "\"123\"" + extra,     "1.500", "0.000", "20",     "18",      "16",    "14",    "7",      "0b",     "a1",
            "33"};
}

LongHeader At(int week, const std::string& seconds) {
    LongHeader h;
    h.week = week;
    h.seconds = seconds;
    return h;
}

std::string Gga(const std::string& time, const std::string& lat, const std::string& ns, const std::string& lon,
                const std::string& ew, const std::string& quality, const std::string& separation = "-8.5",
                const std::string& age = "1") {
    return testsupport::NmeaSentence(
        {"GPGGA", time, lat, ns, lon, ew, quality, "10", "0.9", "20.5", "M", separation, "M", age, "0000"});
}

// RANGE observation fields with the tracking status word.
std::vector<std::string> Observation(const std::string& status) {
    return {"5", "0", "20000000.125", "0.020", "-100000.5", "0.005", "1000.5", "45.0", "100.0", status};
}

std::string Range(int week, const std::string& seconds, const std::vector<std::string>& statuses) {
    std::vector<std::string> body = {std::to_string(statuses.size())};
    for (const std::string& s : statuses)
        for (const std::string& f : Observation(s)) body.push_back(f);
    return testsupport::LongHeaderLine("RANGEA", At(week, seconds), body);
}

// The rows of a MixLog after its header, as a text-mode read gives them.
std::vector<std::string> MixRows(const std::string& logPath) {
    const std::string text = platform::fromTextModeBytes(testsupport::readWholeFile(MixLogPathFor(logPath)));
    std::vector<std::string> rows;
    std::size_t from = text.find('\n') + 1;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        rows.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return rows;
}

class MixLogTest : public ::testing::Test {
protected:
    std::string log(const std::string& bytes, const std::string& name = "x.log") {
        const std::string path = dir.file(name);
        testsupport::writeWholeFile(path, bytes);
        return path;
    }
    MixLogJob job(const std::string& path, const std::string& kind, int trackKind) {
        MixLogJob j;
        j.logPath = path;
        j.kindName = kind;
        j.trackKind = trackKind;
        j.colorNames = tools.m_colorNames;
        return j;
    }
    testsupport::TempFolder dir;
    llherroRTKStatic tools{nullptr};
};

TEST(MixLogRulesTest, ThinningKeepsTheEpochsOfTheFrequency) {
    struct Case {
        int frequency;
        std::vector<int> keptTenths;  // of 0 .. 9
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, {0}}, {2, {0, 5}}, {5, {0, 2, 4, 6, 8}},
        {3, {0}}, {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {-1, {}},
        {2000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // above 1000 Hz: every epoch (no division by zero)
    };
    for (const Case& c : cases) {
        std::vector<int> kept;
        for (int tenth = 0; tenth < 10; ++tenth)
            if (KeepEpoch(345600 + tenth / 10.0, c.frequency)) kept.push_back(tenth);
        EXPECT_EQ(kept, c.keptTenths) << c.frequency;
    }
    EXPECT_TRUE(KeepEpoch(12.999, 1));  // formats as 1.00: 1000 ms
}

TEST(MixLogRulesTest, PositionTypesGiveTheirStatus) {
    struct Case {
        const char* type;
        StatusRule rule;
        int status;
    };
    const Case cases[] = {
        {"PSRDIFF", StatusRule::Standard, 2},         {"SINGLE", StatusRule::Standard, 1},
        {"L1_FLOAT", StatusRule::Standard, 5},        {"IONOFREE_FLOAT", StatusRule::Standard, 5},
        {"NARROW_FLOAT", StatusRule::Standard, 5},    {"L1_INT", StatusRule::Standard, 4},
        {"WIDE_INT", StatusRule::Standard, 4},        {"NARROW_INT", StatusRule::Standard, 4},
        {"INS_RTKFIXED", StatusRule::Standard, 1},    {"INS_PSRSP", StatusRule::StandardOrIns, 6},
        {"INS_RTKFIXED", StatusRule::StandardOrIns, 6}, {"NONE", StatusRule::StandardOrIns, 1},
        {"PPP_CONVERGING", StatusRule::Ppp, 5},       {"PPP", StatusRule::Ppp, 4},
        {"SINGLE", StatusRule::Ppp, 1},               {"PSRDIFF", StatusRule::PsrRange, 2},
        {"NARROW_INT", StatusRule::PsrRange, 1},      {"INS_PSRSP", StatusRule::BestRange, 1},
        {"INS_RTKFIXED", StatusRule::BestRange, 4},   {"NARROW_FLOAT", StatusRule::BestRange, 5},
        {"WAAS", StatusRule::BestRange, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(TrackStatusFromType(c.type, c.rule), c.status) << c.type;
}

TEST_F(MixLogTest, GgaRowsKeepTheSignOfSouthAndWest) {
    const std::string path = log(Gga("120000.00", "3012.3456", "S", "11412.3456", "W", "4") +
                                 Gga("120000.50", "3012.3456", "N", "11412.3456", "E", "5", "", "") +
                                 Gga("235950.00", "0000.0000", "N", "00000.0000", "E", "1"));
    ASSERT_EQ(BuildMixLog(job(path, "GGA", 1)), 1);
    const std::vector<std::string> rows = MixRows(path);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "0,0.000,120000.000,-30.205760000,-114.205760000,12.000000,10,0.900,4,1.000," + kZeroCounts);
    // An empty separation and age keep the values of the sentence before.
    EXPECT_EQ(rows[1], "0,0.000,120000.500,30.205760000,114.205760000,12.000000,10,0.900,5,1.000," + kZeroCounts);
    EXPECT_EQ(rows[2], "0,0.000,235950.000,0.000000000,0.000000000,12.000000,10,0.900,1,1.000," + kZeroCounts);
    EXPECT_TRUE(platform::fileExists(dir.file("x_Mix_GGA.kml")));

    // Board type 4: 17 seconds later; from 23:59:43 on the hour reads 24.
    MixLogJob moved = job(path, "GGA", 1);
    moved.boardType = 4;
    ASSERT_EQ(BuildMixLog(moved), 1);
    EXPECT_EQ(MixRows(path)[0].substr(0, 18), "0,0.000,120017.000");
    EXPECT_EQ(MixRows(path)[2].substr(0, 18), "0,0.000,240007.000");
}

TEST_F(MixLogTest, ChecksumBoxDecidesOverBadSentences) {
    std::string bad = Gga("120001.00", "3012.3456", "N", "11412.3456", "E", "4");
    bad[bad.find('*') + 1] = bad[bad.find('*') + 1] == '0' ? '1' : '0';
    const std::string path = log(Gga("120000.00", "3012.3456", "N", "11412.3456", "E", "4") + bad +
                                 "$GPGGA,120002.00,3012.34\r\n" + "$GPGGA,120003.00,3012.3456,N,11412.3456,E,4,10\r\n");
    ASSERT_EQ(BuildMixLog(job(path, "GGA", 1)), 1);
    EXPECT_EQ(MixRows(path).size(), 1u);
    MixLogJob unchecked = job(path, "GGA", 1);
    unchecked.nmeaCrcCheck = 0;
    ASSERT_EQ(BuildMixLog(unchecked), 1);
    EXPECT_EQ(MixRows(path).size(), 2u);  // the cut sentences stay out
}

TEST_F(MixLogTest, ReceiverPositionRowsAndTheirStatus) {
    std::string bad = testsupport::LongHeaderLine("BESTPOSA", At(2200, "100.200"),
                                                  SolutionBody("NARROW_INT", "40.1", "116.2"));
    bad[bad.find('*') + 2] = bad[bad.find('*') + 2] == '0' ? '1' : '0';
    const std::string path = log(
        testsupport::LongHeaderLine("BESTPOSA", At(2200, "100.000"), SolutionBody("NARROW_INT", "-33.9", "-70.5")) +
        testsupport::LongHeaderLine("BESTPOSA", At(2200, "100.100"),
                                    SolutionBody("NARROW_INT", "40.1", "116.2", "INSUFFICIENT_OBS")) +
        bad + testsupport::LongHeaderLine("LOGLISTA", At(2200, "1.0"), {"#BESTPOSA", "SOL_COMPUTED"}));
    ASSERT_EQ(BuildMixLog(job(path, "BESTPOS", 8)), 1);
    std::vector<std::string> rows = MixRows(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "2200,100.000,000000.000,-33.900000000,-70.500000000,41.623400,    20,0.000,     4,  1.50," +
                           kZeroCounts);
    EXPECT_EQ(rows[1].find("2200,100.100,000000.000,40.100000000,116.200000000,41.623400,    20,0.000,     0,"), 0u);
    MixLogJob unchecked = job(path, "BESTPOS", 8);
    unchecked.crcCheck = 0;
    ASSERT_EQ(BuildMixLog(unchecked), 1);
    EXPECT_EQ(MixRows(path).size(), 3u);
    EXPECT_TRUE(platform::fileExists(dir.file("x_Mix_Bestpos.kml")));
}

TEST_F(MixLogTest, BestnavSecondsComeFromMilliseconds) {
    testsupport::MillisecondHeader h;
    h.milliseconds = 123456500;
    const std::string path = log(testsupport::MillisecondHeaderLine("BESTNAVA", h, SolutionBody("INS_RTKFIXED", "1", "2")));
    ASSERT_EQ(BuildMixLog(job(path, "BESTNAV", 15)), 1);
    ASSERT_EQ(MixRows(path).size(), 1u);
    EXPECT_EQ(MixRows(path)[0].substr(0, 24), "2200,123456.500,000000.0");
    EXPECT_NE(MixRows(path)[0].find(",0.000,     6,"), std::string::npos);
}

TEST_F(MixLogTest, InsLinesWithoutAPositionOrAlignmentAreLeftOut) {
    auto inspva = [](const std::string& lat, const std::string& status) {
        return testsupport::LongHeaderLine("INSPVAA", At(2200, "200.000"),
                                           {"2200", "200.000", lat, "121.5", "10.25", "0.1", "0.2", "0.3", "1.5",
                                            "2.5", "90.5", status});
    };
    const std::string path = log(inspva("31.5", "INS_ALIGNING") + inspva("0.0", "INS_SOLUTION_GOOD") +
                                 inspva("-33.9", "INS_SOLUTION_GOOD") + inspva("31.5", "INS_SOLUTION_FREE") +
                                 inspva("31.5", "INS_ALIGNMENT_COMPLETE") + inspva("31.5", "INS_HIGH_VARIANCE"));
    ASSERT_EQ(BuildMixLog(job(path, "INSPVA", 12)), 1);
    const std::vector<std::string> rows = MixRows(path);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              "2200,200.000,000000.000,0.000000,0.000000,-33.900000000,121.500000000,10.250000,0,0.000,     3,0.000,"
              "0.200000,0.100000,0.300000,90.500000,2.500000,1.500000," +
                  kZeroCounts);
    EXPECT_NE(rows[1].find(",     6,0.000,"), std::string::npos);
    EXPECT_NE(rows[2].find(",     7,0.000,"), std::string::npos);
    EXPECT_TRUE(platform::fileExists(dir.file("x_Mix_Inspva.kml")));
}

TEST_F(MixLogTest, PosTTableRowsAreTakenOnce) {
    const std::string header =
        "SeqNum        GPSTime      Northing       Easting        H-Ell        Latitude       Longitude   HzSpeed      "
        "Roll     Pitch   Heading Project Name             Q";
    const std::string path = log("title\r\n" + header + "\r\n(units)\r\n" +
                                 "1 345600.000 3000.1 4000.2 45.5 31.1 121.2 1.5 0.1 0.2 90.0 proj 1\r\n" +
                                 "2 345600.500 3000.1 4000.2 45.5 31.1 121.2 1.5 0.1 0.2 90.0 proj 3\r\n");
    ASSERT_EQ(BuildMixLog(job(path, "PosT", 11)), 1);
    const std::vector<std::string> rows = MixRows(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "1 345600.000 3000.1000  4000.2000 45.500 31.10000000000 121.20000000000 1.5000 0.10000 "
                       "0.20000 90.00000 1");
    EXPECT_TRUE(platform::fileExists(dir.file("x_Mix_PosT.kml")));
}

TEST_F(MixLogTest, RangeCountsAreMergedByEpoch) {
    // GPS L1 PSR+ADR, GPS L2 (type 9) PSR, BDS B1 PSR+ADR, GLONASS L1 PSR+ADR,
    // a Galileo signal that is not counted.
    const std::vector<std::string> statuses = {"00001c00", "01201000", "00041c00", "00011c00", "00031c00"};
    const auto rtk = [](const std::string& seconds) {
        return testsupport::LongHeaderLine("RTKPOSA", At(2200, seconds), SolutionBody("NARROW_FLOAT", "40.1", "116.2"));
    };
    const std::string path = log(rtk("100.000") + Range(2200, "101.000", statuses) + rtk("101.000") +
                                 Range(2200, "101.500", statuses) + Range(2200, "102.000", statuses) +
                                 rtk("102.000") + rtk("103.000"));
    ASSERT_EQ(BuildMixLogWithRange(job(path, "RTKPOS", 2)), 1);
    const std::vector<std::string> rows = MixRows(path);
    // The merge ends with the first position epoch not earlier than the
    // last RANGE epoch once the RANGE epochs are used up: 103 is not written.
    ASSERT_EQ(rows.size(), 3u);
    const std::string fix = ",40.100000000,116.200000000,41.623400,20,0.000,5,1.500,";
    EXPECT_EQ(rows[0], "2200,100.000,000122.000" + fix + kZeroCounts);
    const std::string counts = "       5,       1,       1,       1,       0,       1,       1,       0,       0,"
                               "       0,       0,       1,       1,       0,       0";
    EXPECT_EQ(rows[1], "2200,101.000,000123.000" + fix + counts);
    EXPECT_EQ(rows[2], "2200,102.000,000124.000" + fix + counts);
    EXPECT_FALSE(platform::fileExists(dir.file("x_Rtkpos.log")));
    EXPECT_FALSE(platform::fileExists(dir.file("x_Range.log")));
    EXPECT_TRUE(platform::fileExists(dir.file("x_Mix_RtkposRange.kml")));
}

// Once the RANGE rows are used up the last one stays for the comparison:
// a position epoch earlier than it is written without counts, the first one
// that is not earlier (a second row of the epoch just merged, or a later
// epoch) ends the merge.
TEST_F(MixLogTest, MergeEndsWithThePositionNotEarlierThanTheLastRange) {
    const auto rtk = [](const std::string& seconds) {
        return testsupport::LongHeaderLine("RTKPOSA", At(2200, seconds), SolutionBody("NARROW_INT", "40.1", "116.2"));
    };
    const std::string fix = ",40.100000000,116.200000000,41.623400,20,0.000,4,1.500,";
    const std::string counts = "       1,       1,       1,       0,       0,       0,       0,       0,       0,"
                               "       0,       0,       0,       0,       0,       0";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"an earlier epoch, then a later one",
         rtk("100.000") + Range(2200, "100.000", {"00001c00"}) + rtk("101.000") + Range(2200, "101.000", {"00001c00"}) +
             rtk("100.500") + rtk("102.000") + rtk("103.000"),
         {"2200,100.000,000122.000" + fix + counts, "2200,101.000,000123.000" + fix + counts,
          "2200,100.500,000122.500" + fix + kZeroCounts}},
        {"the merged epoch once more", rtk("100.000") + Range(2200, "100.000", {"00001c00"}) + rtk("100.000"),
         {"2200,100.000,000122.000" + fix + counts}},
        {"the last range row dropped", Range(2200, "99.000", {"00001c00"}) + rtk("100.000") + rtk("101.000"), {}},
    };
    for (const Case& c : cases) {
        const std::string path = log(c.bytes);
        const std::string mix = MixLogPathFor(path);
        const std::string before = platform::fileExists(mix) ? testsupport::readWholeFile(mix) : "(none)";
        // Without a row left there is no track, and the mix log of the case
        // before stays: a mix log of its header alone takes no place.
        ASSERT_EQ(BuildMixLogWithRange(job(path, "RTKPOS", 2)), c.rows.empty() ? kMixLogNoPosition : 1) << c.what;
        if (c.rows.empty()) {
            EXPECT_EQ(platform::fileExists(mix) ? testsupport::readWholeFile(mix) : "(none)", before) << c.what;
        } else {
            EXPECT_EQ(MixRows(path), c.rows) << c.what;
        }
    }
}

// The merge's intermediate files never take the name of a file of the
// user's: a "<name>_GGA.log" written by the GGA extraction, and files named
// like the other intermediate files, stay as they were; nothing else is
// left behind.
TEST_F(MixLogTest, UsersFilesBesideTheLogSurviveTheMerge) {
    const std::string path = log(Range(2200, "86500.000", {"00001c00"}) +
                                 Gga("000122.00", "3012.3456", "S", "11412.3456", "E", "4"));
    const std::vector<std::string> own = {"x_GGA.log", "x_Range.log", "x_Rtkpos.log", "x_Bestpos.log"};
    for (const std::string& name : own) testsupport::writeWholeFile(dir.file(name), "the user's own " + name);
    ASSERT_EQ(BuildMixLogWithRange(job(path, "GGA", 0)), 1);
    // The log holds no RTKPOS line: the merge runs, but makes no track.
    ASSERT_EQ(BuildMixLogWithRange(job(path, "RTKPOS", 2)), kMixLogNoPosition);
    for (const std::string& name : own)
        EXPECT_EQ(testsupport::readWholeFile(dir.file(name)), "the user's own " + name) << name;
    const std::optional<std::vector<platform::FolderEntry>> listed = platform::listFolder(dir.path());
    ASSERT_TRUE(listed.has_value());
    std::vector<std::string> entries;
    for (const platform::FolderEntry& e : listed.value()) entries.push_back(e.name);
    EXPECT_EQ(entries, (std::vector<std::string>{"x.log", "x_Bestpos.log", "x_GGA.log", "x_Mix.log",
                                                 "x_Mix_GGARange.kml", "x_Range.log", "x_Rtkpos.log"}));
}

TEST_F(MixLogTest, GgaBeforeTheFirstRangeIsComparedByTimeOfDay) {
    // GPS time 86400 + 100: 00:01:40 GPS, 00:01:22 UTC.
    const std::string path = log(Gga("000121.00", "3012.3456", "S", "11412.3456", "E", "4") +
                                 Range(2200, "86500.000", {"00001c00"}) +
                                 Gga("000122.00", "3012.3456", "S", "11412.3456", "E", "4") +
                                 Range(2200, "86501.000", {"00001c00"}) +
                                 Gga("000123.00", "3012.3456", "S", "11412.3456", "E", "4"));
    ASSERT_EQ(BuildMixLogWithRange(job(path, "GGA", 0)), 1);
    const std::vector<std::string> rows = MixRows(path);
    ASSERT_EQ(rows.size(), 3u);
    const std::string fix = ",-30.205760000,114.205760000,12.000000,10,0.900,4,1.000,";
    EXPECT_EQ(rows[0], "2200,86499.000,000121.000" + fix + kZeroCounts);
    const std::string counts = "       1,       1,       1,       0,       0,       0,       0,       0,       0,"
                               "       0,       0,       0,       0,       0,       0";
    EXPECT_EQ(rows[1], "2200,86500.000,000122.000" + fix + counts);
    EXPECT_EQ(rows[2], "2200,86501.000,000123.000" + fix + counts);
    EXPECT_TRUE(platform::fileExists(dir.file("x_Mix_GGARange.kml")));
}

TEST_F(MixLogTest, GgaAcrossUtcMidnightMeetsItsRangeEpoch) {
    // GPS 00:00:17 and 00:00:18 of day 1 are 23:59:59 and 00:00:00 UTC.
    const std::string path = log(Range(2200, "86400.000", {"00001c00"}) + Range(2200, "86417.000", {"00001c00"}) +
                                 Gga("235959.00", "3012.3456", "N", "11412.3456", "E", "4") +
                                 Range(2200, "86418.000", {"00001c00"}) +
                                 Gga("000000.00", "3012.3456", "N", "11412.3456", "E", "4"));
    ASSERT_EQ(BuildMixLogWithRange(job(path, "GGA", 0)), 1);
    const std::vector<std::string> rows = MixRows(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 25), "2200,86417.000,235959.000");
    EXPECT_NE(rows[0].find(",4,1.000,       1,       1,       1,       0,"), std::string::npos);
    EXPECT_EQ(rows[1].substr(0, 25), "2200,86418.000,000000.000");
}

TEST_F(MixLogTest, UnknownKindsAndMissingLogs) {
    const std::string path = log("");
    EXPECT_EQ(BuildMixLog(job(path, "RANGE", 1)), 0);
    EXPECT_EQ(BuildMixLogWithRange(job(path, "DRPVA", 1)), 0);
    EXPECT_EQ(BuildMixLog(job(dir.file("none.log"), "GGA", 1)), -1);
    EXPECT_EQ(BuildMixLogWithRange(job(dir.file("none.log"), "GGA", 0)), -1);
    // A log without a position of its kind (empty, or bytes that are no
    // line of it): no track, and no mix log of its header alone.
    static const char kJunk[] = "\x00\xff\x01 no line \xfe\r\n#BESTPOSA,x*00\r\n$GPGGA,1*00\r\n";
    const std::string junk = log(std::string(kJunk, sizeof kJunk - 1), "junk.log");
    for (const std::string& source : {path, junk}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(BuildMixLog(job(source, "GGA", 1)), kMixLogNoPosition);
        EXPECT_FALSE(platform::pathExists(MixLogPathFor(source)));
        EXPECT_EQ(BuildMixLogWithRange(job(source, "BESTPOS", 5)), kMixLogNoPosition);
        for (const auto& e : platform::listFolder(dir.path()).value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_EQ(e.name.find(".kml"), std::string::npos) << e.name;
    }
}

// A pair whose track cannot be put in place once the new mix log went in,
// and whose mix log cannot be taken back either: the run's loss names the
// track and why, and that the mix log holds its new text with where its
// earlier text lies; that text is there, whole, after the run.
TEST_F(MixLogTest, APairWhoseTakeBackFailsNamesWhereTheEarlierMixLogLies) {
    const std::string first = Gga("120000.00", "3012.3456", "N", "11412.3456", "E", "4");
    const std::string path = log(first);
    ASSERT_EQ(BuildMixLog(job(path, "GGA", 1)), 1);
    const std::string mixLog = MixLogPathFor(path), track = dir.file("x_Mix_GGA.kml");
    const std::string earlierMix = testsupport::readWholeFile(mixLog), earlierTrack = testsupport::readWholeFile(track);
    log(first + Gga("120001.00", "3012.3457", "N", "11412.3457", "E", "4"));
    std::vector<std::string> losses;
    MixLogJob again = job(path, "GGA", 1);
    again.losses = &losses;
    platform::setPlacingStepHook([&](const char* step, const std::string& at) {
        if (std::strcmp(step, "place") == 0 && at == track) return EIO;
        return std::strcmp(step, "take back") == 0 ? EPERM : 0;
    });
    const int result = BuildMixLog(again);
    platform::setPlacingStepHook({});
    EXPECT_EQ(result, 0);
    ASSERT_EQ(losses.size(), 1u);
    const std::string& loss = losses[0];
    const std::string lies = mixLog + " holds its new text; its earlier text lies in " + dir.path() + "/.x_Mix.log.earlier.";
    EXPECT_EQ(loss.rfind("Cannot put the KML track " + track + " in place: input/output error; " + lies, 0), 0u) << loss;
    const std::size_t from = loss.find(lies) + lies.size() - std::strlen(".x_Mix.log.earlier.");
    const std::string kept = dir.path() + "/" + loss.substr(from, loss.find(';', from) == std::string::npos
                                                                        ? std::string::npos
                                                                        : loss.find(';', from) - from);
    EXPECT_EQ(testsupport::readWholeFile(kept), earlierMix) << kept;
    EXPECT_NE(testsupport::readWholeFile(mixLog), earlierMix) << "the mix log holds its new text";
    EXPECT_EQ(testsupport::readWholeFile(track), earlierTrack);
}

// A log folder that is append-only (a name may be added, none removed):
// a first run links its new pair in, a second copies its pair into the one
// there; both end 1, the pair holds each run's text, and the hidden files a
// run could not remove are named in a note on standard error.
TEST_F(MixLogTest, APairInAnAppendOnlyFolderGoesInAndNamesWhatItLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a folder append-only";
    const std::string first = Gga("120000.00", "3012.3456", "N", "11412.3456", "E", "4");
    const std::string path = log(first);
    std::string why;
    if (!testsupport::SetAppendOnly(dir.path(), true, why)) GTEST_SKIP() << why;
    // Cleared however the test ends, so the folder can be removed.
    const std::unique_ptr<void, std::function<void(void*)>> open(this, [&](void*) {
        testsupport::SetAppendOnly(dir.path(), false, why);
    });
    const std::string mixLog = MixLogPathFor(path), track = dir.file("x_Mix_GGA.kml");
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "a pair there" : "a new pair");
        if (again) {
            // The log grows (an append-only folder takes a longer log, not a rewritten one).
            std::FILE* f = std::fopen(path.c_str(), "ab");
            ASSERT_NE(f, nullptr);
            const std::string more = Gga("120001.00", "3012.3457", "N", "11412.3457", "E", "4");
            std::fwrite(more.data(), 1, more.size(), f);
            std::fclose(f);
        }
        testing::internal::CaptureStderr();
        const int result = BuildMixLog(job(path, "GGA", 1));
        const std::string note = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 1) << note;
        ASSERT_TRUE(platform::fileExists(mixLog));
        EXPECT_EQ(MixRows(path).size(), again ? 2u : 1u);
        EXPECT_EQ(note.rfind("Note: ", 0), 0u) << note;
        EXPECT_NE(note.find(again ? "(a copy of the earlier text of " + mixLog + ")" : "(a second name of " + mixLog + ")"),
                  std::string::npos)
            << note;
        EXPECT_NE(note.find("could not be removed: operation not permitted"), std::string::npos) << note;
        EXPECT_EQ(note.find(".lock"), std::string::npos) << "nothing is made for the lock: " << note;
    }
    EXPECT_TRUE(platform::fileExists(track));

    // A run whose keep-aside fails there: a loss, the pair as it was, and
    // every hidden file it made and could not remove named on standard
    // error; a copy of an earlier text it could not remove holds no part of it.
    const auto hiddenNow = [&] {
        std::vector<std::string> names;
        for (const auto& e : platform::listFolder(dir.path()).value_or(std::vector<platform::FolderEntry>{}))
            if (e.name[0] == '.') names.push_back(e.name);
        return names;
    };
    const std::vector<std::string> before = hiddenNow();
    const std::string mixBefore = testsupport::readWholeFile(mixLog);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    const std::string more = Gga("120002.00", "3012.3458", "N", "11412.3458", "E", "4");
    std::fwrite(more.data(), 1, more.size(), f);
    std::fclose(f);
    std::vector<std::string> losses;
    MixLogJob failing = job(path, "GGA", 1);
    failing.losses = &losses;
    platform::setPlacingStepHook([](const char* step, const std::string&) {
        return std::strcmp(step, "keep aside") == 0 ? ENOSPC : 0;
    });
    testing::internal::CaptureStderr();
    const int result = BuildMixLog(failing);
    const std::string note = testing::internal::GetCapturedStderr();
    platform::setPlacingStepHook({});
    EXPECT_NE(result, 1);
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_NE(losses[0].find("nothing was touched"), std::string::npos) << losses[0];
    EXPECT_EQ(testsupport::readWholeFile(mixLog), mixBefore);
    std::size_t made = 0;
    for (const std::string& name : hiddenNow()) {
        if (std::find(before.begin(), before.end(), name) != before.end()) continue;
        ++made;
        EXPECT_NE(note.find(dir.path() + "/" + name + " ("), std::string::npos) << name << " is not named: " << note;
        if (name.find(".earlier.") != std::string::npos) {
            EXPECT_EQ(testsupport::readWholeFile(dir.file(name)), "") << name << " holds part of a copy";
        }
    }
    EXPECT_GE(made, 3u) << "the two new texts and the copy kept aside";
}

// A job on a log in the test folder that this process runs automatically
// (the window's "AUTO" page holds it while its "Nema" page makes a track
// there) does not wait for its own hold of the folder: the pair goes in.
// Should it wait, a stop ends the wait, so that the test fails rather than
// hangs.
TEST_F(MixLogTest, AJobInTheTestFolderThisProcessHoldsDoesNotWaitForItself) {
    pages::TestFolderLock folderLock;
    ASSERT_EQ(folderLock.take(dir.path()), "");
    const std::string path = log(Gga("120000.00", "3012.3456", "N", "11412.3456", "E", "4"));
    // Standard error goes into a file while the job runs, so that a wait
    // is seen as soon as it is said.
    const std::string saidFile = dir.file("said.txt");
    std::fflush(stderr);
    const int savedErr = ::dup(2);
    const int errFile = ::open(saidFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(errFile, 0);
    ::dup2(errFile, 2);
    ::close(errFile);
    std::future<int> building = std::async(std::launch::async, [&] { return BuildMixLog(job(path, "GGA", 1)); });
    const auto done = [&] { return building.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    testsupport::PollUntil([&] {
        return done() || testsupport::readWholeFile(saidFile).find("waiting for another run") != std::string::npos;
    });
    const bool ended = done();
    if (!ended) platform::RequestStop();
    const int result = building.get();
    platform::ClearStopRequest();
    std::fflush(stderr);
    ::dup2(savedErr, 2);
    ::close(savedErr);
    const std::string said = testsupport::readWholeFile(saidFile);
    EXPECT_TRUE(ended) << "the job waited for this process's own hold of the folder: " << said;
    EXPECT_EQ(result, 1) << said;
    EXPECT_EQ(MixRows(path).size(), 1u);
    EXPECT_EQ(said.find("waiting for another run"), std::string::npos) << said;
}

}  // namespace
