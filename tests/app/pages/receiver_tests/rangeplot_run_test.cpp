// The range log reading and the series files of the "RangePlot" page: logs
// built from fields, a run of rangeplot::RunRangePlot over them, and the
// bytes of the files it wrote.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/pages/receiver_tests/rangeplot_run.h"
#include "app/pages/receiver_tests/rangeplot_series.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/folder_tree.h"
#include "platform/base/paths.h"
#include "tests/app/pages/receiver_tests/rangeplot_test_support.h"
#include "tests/support/file_attributes.h"
#include "tests/support/read_override.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

using namespace rangetest;
using rangeplot::RangeEntry;
using rangeplot::RangeRunSettings;

namespace {

// One writer for the whole test program, as the page keeps one.
rangeplot::RangeSeriesWriter& Writer() {
    static rangeplot::RangeSeriesWriter writer;
    return writer;
}

struct SingleRun {
    testsupport::TempFolder dir;
    std::string save = dir.file("save");
    rangeplot::RangeRunResult result;

    // Runs one log in single mode; its output folder is save/log.
    std::string run(const std::string& log, int dataType = 0, int boardType = 1, const std::string& mask = "") {
        testsupport::writeWholeFile(dir.file("log"), log);
        platform::createFolder(save);
        RangeRunSettings settings;
        settings.mode = rangeplot::kModeSingle;
        settings.saveFolder = save;
        settings.workFolder = dir.file("work");  // no plotters there
        RangeEntry e;
        e.sourcePath = dir.file("log");
        e.sourceName = "log";
        e.sourceDataType = dataType;
        e.sourceBoardType = boardType;
        e.sourceMaskText = mask;
        settings.entries.push_back(e);
        result = rangeplot::RunRangePlot(settings, Writer(), {});
        return save + "/log";
    }
};

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    return names;
}

std::string FileText(const std::string& path) {
    return platform::fileExists(path) ? testsupport::readWholeFile(path) : std::string("<missing>");
}

// A series row of one signal in one slot of `groups`, at 317088.000.
std::string ExpectedRow(int prn, int frequency, int groups, int slot, const std::string& lock,
                        const std::string& tail = "NaN,NaN\t") {
    std::string row = "317088.000," + std::to_string(prn) + "," + std::to_string(frequency) + ", ";
    for (int s = 0; s < groups; ++s) {
        row += s == slot ? "21491230.859,0.050,-111560708.203125,0.006,1,1," + lock + ",2814.695,50.00,4,"
                         : "NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,";
    }
    return row + tail;
}

TEST(RangePlotNames, SystemNamesAndSeriesFiles) {
    struct Case {
        int slot;
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {4, "GPS", "/o/GPS-5.sf"},    {31, "GPS", "/o/GPS-32.sf"},  {32, "SBAS", "/o/SBAS-120.sf"},
        {75, "SBAS", "/o/SBAS-187.sf"}, {76, "QZSS", "/o/QZSS-193.sf"}, {86, "GLO", "/o/GLO-38.sf"},
        {110, "BDS", "/o/BDS-1.sf"},  {172, "BDS", "/o/BDS-63.sf"}, {173, "GAL", "/o/GAL-1.sf"},
        {209, "WL", "/o/WL-1.sf"},    {462, "WL", "/o/WL-254.sf"},  {463, "IR", "/o/IR-1.sf"},
        {477, "IR", "/o/IR-15.sf"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(rangeplot::SystemNameFromSlot(c.slot), c.name) << c.slot;
        EXPECT_EQ(rangeplot::SeriesFileName("/o", c.slot, "sf"), c.file);
    }
    EXPECT_STREQ(rangeplot::PassExtension(false, 0), "sf");
    EXPECT_STREQ(rangeplot::PassExtension(false, 1), "rf");
    EXPECT_STREQ(rangeplot::PassExtension(true, 0), "rf");
}

// Every signal slot of every system, from one RANGEA epoch to its series rows.
TEST(RangeSeries, EverySignalSlotOfEverySystem) {
    struct Case {
        int system, prn, frequency, type;
        const char* file;
        int groups, slot;
        const char* lock;
        int rowPrn;
    };
    const Case cases[] = {
        {0, 1, 0, 0, "GPS-1.sf", 5, 0, "1.250", 1},      {0, 2, 0, 9, "GPS-2.sf", 5, 1, "2.250", 2},
        {0, 3, 0, 14, "GPS-3.sf", 5, 2, "3.250", 3},     {0, 4, 0, 17, "GPS-4.sf", 5, 3, "4.250", 4},
        {0, 6, 0, 3, "GPS-6.sf", 5, 4, "5.250", 6},      {0, 8, 0, 11, "GPS-8.sf", 5, 4, "6.250", 8},
        {0, 9, 0, 5, "GPS-9.sf", 5, 1, "7.250", 9},      {1, 38, -7, 0, "GLO-38.sf", 3, 0, "8.250", 38},
        {1, 39, 6, 5, "GLO-39.sf", 3, 1, "9.250", 39},   {1, 40, -1, 7, "GLO-40.sf", 3, 2, "10.250", 40},
        {2, 120, 0, 0, "SBAS-120.sf", 3, 0, "11.250", 120}, {2, 121, 0, 6, "SBAS-121.sf", 3, 1, "12.250", 121},
        {3, 11, 0, 2, "GAL-11.sf", 6, 0, "13.250", 11},  {3, 12, 0, 12, "GAL-12.sf", 6, 1, "14.250", 12},
        {3, 13, 0, 17, "GAL-13.sf", 6, 2, "15.250", 13}, {3, 14, 0, 22, "GAL-14.sf", 6, 3, "16.250", 14},
        {3, 15, 0, 20, "GAL-15.sf", 6, 4, "17.250", 15}, {3, 19, 0, 6, "GAL-19.sf", 6, 5, "18.250", 19},
        {4, 1, 0, 4, "BDS-1.sf", 6, 0, "19.250", 161},   {4, 2, 0, 17, "BDS-2.sf", 6, 1, "20.250", 162},
        {4, 3, 0, 21, "BDS-3.sf", 6, 2, "21.250", 163},  {4, 4, 0, 23, "BDS-4.sf", 6, 3, "22.250", 164},
        {4, 5, 0, 28, "BDS-5.sf", 6, 4, "23.250", 165},  {4, 6, 0, 13, "BDS-6.sf", 6, 5, "24.250", 166},
        {5, 193, 0, 0, "QZSS-193.sf", 3, 0, "25.250", 193}, {5, 194, 0, 17, "QZSS-194.sf", 3, 1, "26.250", 194},
        {5, 195, 0, 14, "QZSS-195.sf", 3, 2, "27.250", 195}, {6, 1, 0, 0, "IR-1.sf", 1, 0, "28.250", 1},
        {7, 1, 0, 1, "WL-1.sf", 4, 0, "29.250", 1},      {7, 2, 0, 0, "WL-2.sf", 4, 1, "30.250", 2},
        {7, 3, 0, 14, "WL-3.sf", 4, 2, "31.250", 3},     {7, 4, 0, 6, "WL-4.sf", 4, 3, "32.250", 4},
    };
    std::vector<Obs> obs;
    for (const Case& c : cases) {
        Obs o;
        o.prn = c.prn;
        o.frequency = c.frequency;
        o.status = Word(c.system, c.type);
        o.lock = c.lock;
        obs.push_back(o);
    }
    SingleRun run;
    const std::string out = run.run(RangeLine(2200, "317088.000", obs));
    for (const Case& c : cases) {
        EXPECT_EQ(FileText(out + "/" + c.file),
                  ExpectedRow(c.rowPrn, c.frequency, c.groups, c.slot, c.lock) + "\r\r\n")
            << c.file;
    }
}

// Board row 0 takes the L2C mask: GPS L2 of a satellite whose mask bit is
// set goes to slot 3; board row 3 ("KA110") has its own status layout.
TEST(RangeSeries, L2cMaskAndBoardConversion) {
    Obs l2c{5, 0, Word(0, 9), "1.000"};
    Obs plainL2{2, 0, Word(0, 9), "2.000"};
    {
        SingleRun run;
        const std::string out = run.run(RangeLine(2200, "317088.000", {l2c, plainL2}), 0, 0, "0x75814971");
        EXPECT_EQ(FileText(out + "/GPS-5.sf"), ExpectedRow(5, 0, 5, 3, "1.000") + "\r\r\n");
        EXPECT_EQ(FileText(out + "/GPS-2.sf"), ExpectedRow(2, 0, 5, 1, "2.000") + "\r\r\n");
    }
    {
        // The same lines with board row 1: no mask, both in slot 1.
        SingleRun run;
        const std::string out = run.run(RangeLine(2200, "317088.000", {l2c, plainL2}), 0, 1, "0x75814971");
        EXPECT_EQ(FileText(out + "/GPS-5.sf"), ExpectedRow(5, 0, 5, 1, "1.000") + "\r\r\n");
    }
    {
        // KA110: its system 1 is GPS and its signal type 1 is L1.
        SingleRun run;
        const std::string out = run.run(RangeLine(2200, "317088.000", {Obs{7, 0, Word(1, 1), "3.000"}}), 0, 3);
        const std::string word = FileText(out + "/GPS-7.sf");
        ASSERT_NE(word, "<missing>");
        EXPECT_EQ(word.substr(0, 30), "317088.000,7,0, 21491230.859,0");
    }
}

// Lines that are not taken: a bad CRC, a time status without FINE, EXACT or
// COARSESTEERING, another log, RANGEA_1 for data type 0.
TEST(RangeSeries, BadCrcAndCoarseTimeLeftOut) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    std::string badCrc = RangeLine(2200, "317089.000", {gps});
    badCrc[badCrc.size() - 4] = badCrc[badCrc.size() - 4] == '0' ? '1' : '0';
    const std::string log = RangeLine(2200, "317088.000", {gps}) + badCrc +
                            RangeLine(2200, "317090.000", {gps}, "COARSE") +
                            RangeLine(2200, "317091.000", {gps}, "UNKNOWN") +
                            RangeLine(2200, "317092.000", {gps}, "COARSESTEERING") +
                            RangeLine(2200, "317093.000", {gps}, "FINEBACKUPSTEERING") +
                            RangeLine(2200, "317094.000", {gps}, "FINESTEERING", "RANGEA_1") +
                            RangeLine(2200, "317095.000", {gps}, "FINESTEERING", "RANGECMPA");
    SingleRun run;
    const std::string out = run.run(log);
    const std::vector<std::string> rows = Rows(FileText(out + "/GPS-1.sf"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 11), "317088.000,");
    EXPECT_EQ(rows[1].substr(0, 11), "317092.000,");
    EXPECT_EQ(rows[2].substr(0, 11), "317093.000,");
    // Data type 1 reads RANGEA_1 and only it.
    SingleRun h;
    const std::vector<std::string> hRows = Rows(FileText(h.run(log, 1) + "/GPS-1.sf"));
    ASSERT_EQ(hRows.size(), 1u);
    EXPECT_EQ(hRows[0].substr(0, 11), "317094.000,");
}

TEST(RangeSeries, VisibilityWithinSixtySecondsGivesElevationAndAzimuth) {
    const Obs gps1{1, 0, Word(0, 0), "1.000"};
    const Obs gps2{2, 0, Word(0, 0), "2.000"};
    // A visibility line takes its time from the epochs before it: the first
    // range epoch comes first.
    const std::string log = RangeLine(2200, "317087.000", {gps2}) +
                            SatVisLine(2200, "317080.000", {{1, "45.5", "120.25"}, {2, "-3.0", "10.0"}}) +
                            RangeLine(2200, "317088.000", {gps1, gps2}) +
                            RangeLine(2200, "317141.000", {gps1});
    SingleRun run;
    const std::string out = run.run(log);
    const std::vector<std::string> rows = Rows(FileText(out + "/GPS-1.sf"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0] , ExpectedRow(1, 0, 5, 0, "1.000", "45.500,120.250"));
    // 61 seconds after the visibility epoch: none.
    EXPECT_EQ(rows[1].substr(rows[1].size() - 8), "NaN,NaN\t");
    // Before the visibility line, and with an elevation not above 0: none.
    const std::vector<std::string> second = Rows(FileText(out + "/GPS-2.sf"));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1], ExpectedRow(2, 0, 5, 0, "2.000"));
    EXPECT_EQ(second[0].substr(0, 11), "317087.000,");
    EXPECT_EQ(second[0].substr(second[0].size() - 8), "NaN,NaN\t");
}

// The visibility entry serves epochs whose time lies strictly between 2 s
// before it and 60 s after it.
TEST(RangeSeries, VisibilityWindowEdges) {
    const Obs gps1{1, 0, Word(0, 0), "1.000"};
    const Obs gps2{2, 0, Word(0, 0), "1.000"};
    const std::string log = RangeLine(2200, "317070.000", {gps2}) +
                            SatVisLine(2200, "317080.000", {{1, "45.5", "120.25"}}) +
                            RangeLine(2200, "317078.000", {gps1}) + RangeLine(2200, "317078.001", {gps1}) +
                            RangeLine(2200, "317139.999", {gps1}) + RangeLine(2200, "317140.000", {gps1});
    SingleRun run;
    const std::string out = run.run(log);
    const std::vector<std::string> rows = Rows(FileText(out + "/GPS-1.sf"));
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        const char* time;
        const char* tail;
    } expected[] = {
        {"317078.000,", "NaN,NaN\t"},        // 2 s before: outside
        {"317078.001,", "45.500,120.250"},  // 1.999 s before: inside
        {"317139.999,", "45.500,120.250"},  // 59.999 s after: inside
        {"317140.000,", "NaN,NaN\t"},        // 60 s after: outside
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].time);
        EXPECT_EQ(rows[i].substr(0, 11), expected[i].time);
        const std::string tail = expected[i].tail;
        ASSERT_GE(rows[i].size(), tail.size());
        EXPECT_EQ(rows[i].substr(rows[i].size() - tail.size()), tail);
        EXPECT_NE(rows[i].substr(rows[i].size() - tail.size() - 1, 1), "\t");
    }
}

// In compare mode the reference pass reads its data type's lines only for
// the types 1 to 5; the types 6 and 7 (and 0) read RANGEA lines.
TEST(RangeSeries, CompareModeReferenceTypesSixAndSevenReadRangeLines) {
    const Obs gps1{1, 0, Word(0, 0), "1.000"};
    const Obs gps2{2, 0, Word(0, 0), "1.000"};
    testsupport::LongHeader fine;
    fine.week = 2200;
    fine.seconds = "317088.000";
    // A reference log with one epoch of each kind a reference type might read.
    const std::string reference = RangeLine(2200, "317088.000", {gps1}) +
                                  RangeLine(2200, "317088.000", {gps2}, "FINESTEERING", "BASERANGE2A") +
                                  testsupport::LongHeaderLine("PTOBSINFOA", fine, {"1", "2"}) +
                                  testsupport::LongHeaderLine("SIGINFOA", fine, {"1", "2"});
    struct Case {
        int refDataType;
        bool rangeSeries, baseRange2Series;  // GPS-1.rf, GPS-2.rf
    };
    const Case cases[] = {
        {0, true, false}, {5, false, true}, {6, true, false}, {7, true, false}, {8, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refDataType);
        testsupport::TempFolder dir;
        testsupport::writeWholeFile(dir.file("src.log"), RangeLine(2200, "317088.000", {gps1}));
        testsupport::writeWholeFile(dir.file("ref.log"), reference);
        RangeRunSettings settings;
        settings.mode = rangeplot::kModeCompare;
        settings.saveFolder = dir.file("save");
        platform::createFolder(settings.saveFolder);
        settings.workFolder = dir.file("work");
        RangeEntry e;
        e.sourcePath = dir.file("src.log");
        e.sourceName = "src";
        e.sourceBoardType = 1;
        e.refPath = dir.file("ref.log");
        e.refName = "ref";
        e.refDataType = c.refDataType;
        e.refBoardType = 1;
        settings.entries.push_back(e);
        rangeplot::RunRangePlot(settings, Writer(), {});
        const std::string out = settings.saveFolder + "/src-refCompare";
        EXPECT_EQ(platform::fileExists(out + "/GPS-1.sf"), true);
        EXPECT_EQ(platform::fileExists(out + "/GPS-1.rf"), c.rangeSeries);
        EXPECT_EQ(platform::fileExists(out + "/GPS-2.rf"), c.baseRange2Series);
        EXPECT_EQ(Rows(FileText(out + "/obsNum.rf")),
                  (std::vector<std::string>{"317088.000, 1,1,1,0,0,0,0,0,0,0,0,0,0,1,"}));
    }
}

TEST(RangeSummary, FourSummaryRowsOfOneEpoch) {
    // GPS 1 L1 and L2, GPS 2 L1, BDS 161 B1, Galileo 11 E1, GLONASS 38 L1, SBAS 120, QZSS 193.
    const std::vector<Obs> obs = {
        {1, 0, Word(0, 0), "1"},  {1, 0, Word(0, 9), "1"},  {2, 0, Word(0, 0), "1"}, {1, 0, Word(4, 0), "1"},
        {11, 0, Word(3, 1), "1"}, {38, 2, Word(1, 0), "1"}, {120, 0, Word(2, 0), "1"}, {193, 0, Word(5, 0), "1"},
    };
    SingleRun run;
    const std::string out = run.run(RangeLine(2200, "317088.000", obs) + RangeLine(2200, "317089.000", {}));
    EXPECT_EQ(FileText(out + "/obsNum.sf"),
              "317088.000, 7,7,7,1,1,0,0,0,0,0,0,0,0,8,\r\r\n"
              "317089.000, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,\r\r\n");
    EXPECT_EQ(FileText(out + "/obsList.sf"),
              "317088.000, 7,7,7,1,1,0,0,0,0,0,0,0,0,  1,2,161,11,38,120,193,  1,2,161,11,38,120,193,  1,  1,  "
              "                \r\r\n"
              "317089.000, 0,0,0,0,0,0,0,0,0,0,0,0,0,                          \r\r\n");
    EXPECT_EQ(FileText(out + "/FreqList.sf"),
              "317088.000, 2, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0\r\r\n"
              "317089.000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\r\n");
    EXPECT_EQ(FileText(out + "/SysNumList.sf"),
              "317088.000, 2, 1, 1, 1,         2, 1, 1, 1     1, 7  1\r\r\n"
              "317089.000, 0, 0, 0, 0,         0, 0, 0, 0     0, 0  0\r\r\n");
}

TEST(RangeSummary, PassWithoutEpochsLeavesEmptySummariesAndNoSeries) {
    SingleRun run;
    const std::string out = run.run(SatVisLine(2200, "1.0", {{1, "10", "10"}}));
    for (const char* name : {"obsNum.sf", "obsList.sf", "FreqList.sf", "SysNumList.sf"})
        EXPECT_EQ(FileText(out + "/" + name), "") << name;
    EXPECT_FALSE(platform::fileExists(out + "/GPS-1.sf"));
    // Only the plotter is missing here; every file was made.
    EXPECT_TRUE(run.result.plotterMissing);
    EXPECT_EQ(run.result.problems.size(), 1u);
}

TEST(RangeTime, SingleModeCountsOnAcrossTheWeekRollover) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    SingleRun run;
    const std::string out =
        run.run(RangeLine(2300, "604799.000", {gps}) + RangeLine(2301, "0.000", {gps}) + RangeLine(2301, "1.500", {gps}));
    const std::vector<std::string> rows = Rows(FileText(out + "/GPS-1.sf"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 11), "604799.000,");
    EXPECT_EQ(rows[1].substr(0, 11), "604800.000,");
    EXPECT_EQ(rows[2].substr(0, 11), "604801.500,");
}

TEST(RangeTime, EpochClockOfTwoLogsStartingInDifferentWeeks) {
    rangeplot::EpochClock clock;
    clock.passes = 2;
    double t = -1;
    ASSERT_TRUE(clock.Observe(0, 2300, 100.0, t));
    EXPECT_EQ(t, 100.0);
    ASSERT_TRUE(clock.Observe(0, 2301, 5.0, t));
    EXPECT_EQ(t, 604805.0);
    // The reference starts a week earlier: the pass ends, a second sweep follows.
    EXPECT_FALSE(clock.Observe(1, 2299, 7.0, t));
    ASSERT_TRUE(clock.NeedsSecondSweep());
    ASSERT_TRUE(clock.Observe(0, 2300, 100.0, t));
    EXPECT_EQ(t, 604900.0);
    ASSERT_TRUE(clock.Observe(1, 2299, 7.0, t));
    EXPECT_EQ(t, 7.0);
    EXPECT_FALSE(clock.NeedsSecondSweep());

    rangeplot::EpochClock same;
    same.passes = 2;
    ASSERT_TRUE(same.Observe(0, 2300, 1.0, t));
    ASSERT_TRUE(same.Observe(1, 2300, 2.0, t));
    EXPECT_EQ(t, 2.0);
    EXPECT_FALSE(same.NeedsSecondSweep());
}

TEST(RangeLines, FilterTable) {
    using K = rangeplot::LineKind;
    struct Case {
        int dataType;
        const char* line;
        K kind;
    };
    const Case cases[] = {
        {0, "#RANGEA,COM1", K::Range},        {0, "#RANGEA_1,COM1", K::None},   {0, "#RANGEA_2,x", K::None},
        {8, "#RANGEA,COM1", K::Range},        {1, "#RANGEHA,x", K::Range},      {1, "#RANGEA_1,x", K::Range},
        {1, "#RANGEA,x", K::None},            {2, "#BASERANGEA,x", K::Range},   {3, "#OBSVMA,x", K::Obsvm},
        {4, "#OBSVHA,x", K::Obsvm},           {5, "#BASERANGE2A,x", K::Range},  {5, "#BASE2RANGEA,x", K::Range},
        {6, "#PTOBSINFOA,FINE", K::PtObsInfo}, {6, "#PTOBSINFOA,COARSE", K::None}, {7, "#SIGINFOA,FINE", K::SigInfo},
        {7, "#SIGINFOA,UNKNOWN", K::None},    {3, "#RANGEA,x", K::None},
    };
    for (const Case& c : cases) EXPECT_EQ(rangeplot::MatchRangeLine(c.dataType, c.line), c.kind) << c.line;
}

TEST(RangeLines, LineLongerThanTheBufferIsReadInPieces) {
    // 70000 characters of junk before a line end, then a good epoch.
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    SingleRun run;
    const std::string out = run.run("#RANGEA," + std::string(70000, 'x') + "\r\n" + RangeLine(2200, "317088.000", {gps}));
    EXPECT_EQ(FileText(out + "/GPS-1.sf"), ExpectedRow(1, 0, 5, 0, "1.000") + "\r\r\n");
}

// Values far beyond what a receiver reports still give printf's text and
// never run past a buffer, even over many rows.
TEST(RangeSeries, HugeValuesStayInTheirBuffers) {
    Obs huge{1, 0, Word(0, 0), "1e300"};
    huge.pseudorange = "-1e300";
    huge.carrierPhase = "1e308";
    std::string log;
    for (int i = 0; i < 40; ++i) log += RangeLine(2200, std::to_string(317000 + i) + ".000", {huge});
    SingleRun run;
    const std::vector<std::string> rows = Rows(FileText(run.run(log) + "/GPS-1.sf"));
    ASSERT_EQ(rows.size(), 40u);
    char expected[800];
    std::snprintf(expected, sizeof expected, "317000.000,1,0, %.3f,0.050,%.6f,", -1e300, 1e308);
    EXPECT_EQ(rows[0].substr(0, std::string(expected).size()), expected);
}

TEST(RangeSeries, FileThatCannotBeCreatedIsReported) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    SingleRun run;
    platform::createFolderTree(run.save + "/log/GPS-1.sf");  // a folder where the file goes
    run.run(RangeLine(2200, "317088.000", {gps}));
    ASSERT_FALSE(run.result.problems.empty());
    bool named = false;
    for (const std::string& p : run.result.problems) named = named || p == "cannot create " + run.save + "/log/GPS-1.sf";
    EXPECT_TRUE(named);
    EXPECT_TRUE(platform::fileExists(run.save + "/log/obsNum.sf"));
}

TEST(RangeLog, OpenFailureStopsTheRun) {
    testsupport::TempFolder dir;
    RangeRunSettings settings;
    settings.mode = rangeplot::kModeSingle;
    settings.saveFolder = dir.path();
    platform::createFolder(dir.file("folder.log"));
    // A folder where the log should be cannot be opened as one either.
    settings.entries.push_back({dir.file("folder.log"), "folder", "", 0, 1, "", "", "", 0, 0});
    settings.entries.push_back({dir.file("other.log"), "other.log", "", 0, 1, "", "", "", 0, 0});
    std::vector<std::string> messages;
    rangeplot::RangeRunHooks hooks;
    hooks.message = [&](const std::string& text) { messages.push_back(text); };
    const rangeplot::RangeRunResult result = rangeplot::RunRangePlot(settings, Writer(), hooks);
    EXPECT_TRUE(result.openFailed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Open " + dir.file("folder.log") + " is Failed!");
    EXPECT_EQ(result.entries.size(), 1u);
}

// A stop asked for while a log is read (here from the status line, which is
// set after the first line) ends the pass after that line in every run kind:
// the series and summaries hold that line's row, whole (a ref run's go
// nowhere: its reference folder stays as it was); no other pass, no other
// entry and no plot run follow.
TEST(RangeLog, StopEndsThePassAfterTheLineBeingRead) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    const std::string log = RangeLine(2200, "317088.000", {gps}) + RangeLine(2200, "317089.000", {gps}) +
                            RangeLine(2200, "317090.000", {gps});
    struct Case {
        int mode;
        const char* folder;     // the first entry's output folder under the save folder
        const char* extension;  // of the source pass's files
    };
    for (const Case& c : {Case{rangeplot::kModeSingle, "/a", "sf"}, Case{rangeplot::kModeRef, "", "rf"},
                          Case{rangeplot::kModeCompare, "/a-bCompare", "sf"}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        testsupport::TempFolder dir;
        testsupport::writeWholeFile(dir.file("a.log"), log);
        testsupport::writeWholeFile(dir.file("b.log"), log);
        const std::string save = dir.file("save");
        platform::createFolder(save);
        RangeRunSettings settings;
        settings.mode = c.mode;
        settings.saveFolder = save;
        settings.workFolder = dir.file("work");
        settings.entries.push_back({dir.file("a.log"), "a", "", 0, 1, dir.file("b.log"), "b", "", 0, 1});
        settings.entries.push_back({dir.file("b.log"), "b2", "", 0, 1, dir.file("a.log"), "a2", "", 0, 1});
        std::atomic<bool> stop{false};
        rangeplot::RangeRunHooks hooks;
        hooks.stop = &stop;
        hooks.status = [&](const std::string&) { stop = true; };
        const rangeplot::RangeRunResult result = rangeplot::RunRangePlot(settings, Writer(), hooks);
        Writer().Reset();
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(rangeplot::RangeRunStatus(result), 5);
        const std::string out = save + c.folder;
        const std::string ext = c.extension;
        if (c.mode == rangeplot::kModeRef) {
            EXPECT_EQ(Names(save), std::vector<std::string>{});
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.log", "b.log", "save"}));
            continue;
        }
        EXPECT_EQ(Rows(FileText(out + "/GPS-1." + ext)).size(), 1u);
        const std::vector<std::string> summary = Rows(FileText(out + "/obsNum." + ext));
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(summary[0].substr(0, 11), "317088.000,");
        // The compare run's reference pass did not begin.
        EXPECT_FALSE(platform::pathExists(out + "/GPS-1.rf") && c.mode == rangeplot::kModeCompare);
        EXPECT_FALSE(platform::pathExists(out + "/Skellard.bat"));
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_TRUE(result.entries[0].batchPath.empty());
        EXPECT_FALSE(platform::pathExists(save + "/b2"));
        EXPECT_FALSE(platform::pathExists(save + "/b2-a2Compare"));
    }
}

// A ref run on the reference folder "REF" beside the log: `program` in the
// work folder's "EXE" stands for every range plotter.
struct RefRun {
    testsupport::TempFolder dir;
    std::string ref = dir.file("REF");
    rangeplot::RangeRunResult result;

    rangeplot::RangeRunResult run(const std::string& log, const std::string& program = "") {
        testsupport::writeWholeFile(dir.file("a.log"), log);
        RangeRunSettings settings;
        settings.mode = rangeplot::kModeRef;
        settings.saveFolder = ref;
        settings.workFolder = dir.file("work");
        if (!program.empty()) {
            platform::createFolderTree(dir.file("work/EXE"));
            for (const char* plotter : rangeplot::kRangePlotters) {
                const std::string path = dir.file(std::string("work/EXE/") + plotter);
                testsupport::writeWholeFile(path, program);
                ::chmod(path.c_str(), 0755);
            }
        }
        RangeEntry e;
        e.sourcePath = dir.file("a.log");
        e.sourceName = "a";
        e.sourceBoardType = 1;
        settings.entries.push_back(e);
        result = rangeplot::RunRangePlot(settings, Writer(), {});
        return result;
    }
    // Names beside the reference folder other than the log, the work folder and the folder itself.
    std::vector<std::string> Beside() const {
        std::vector<std::string> names;
        for (const std::string& name : Names(dir.path()))
            if (name != "a.log" && name != "work" && name != "REF") names.push_back(name);
        return names;
    }
};

// A ref run that read its log whole writes its series into the reference
// folder as it always did: the files of its names replace those there, the
// others stay, a plotter copy already there is kept; a missing folder is
// made. Nothing of the run's own stays beside it.
TEST(RangeReference, AWholeRunReplacesItsFilesAndKeepsTheOthers) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    const std::string log = RangeLine(2200, "317088.000", {gps}) + RangeLine(2200, "317089.000", {gps});
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier reference" : "no folder");
        RefRun r;
        if (earlier) {
            ASSERT_TRUE(platform::createFolder(r.ref));
            testsupport::writeWholeFile(r.ref + "/GPS-1.rf", "earlier");
            testsupport::writeWholeFile(r.ref + "/GLO-38.rf", "earlier satellite");
            testsupport::writeWholeFile(r.ref + "/notes.txt", "mine");
            testsupport::writeWholeFile(r.ref + "/Skellard.exe", "earlier copy");
        }
        r.run(log, "plotter");
        EXPECT_EQ(rangeplot::RangeRunStatus(r.result), 0);
        EXPECT_EQ(Rows(FileText(r.ref + "/GPS-1.rf")).size(), 2u);
        EXPECT_EQ(Rows(FileText(r.ref + "/obsNum.rf")).size(), 2u);
        EXPECT_EQ(FileText(r.ref + "/Skellwyn.exe"), "plotter");
        EXPECT_EQ(FileText(r.ref + "/Skellard.exe"), earlier ? "earlier copy" : "plotter");
        std::vector<std::string> names = {"FreqList.rf", "GPS-1.rf", "Marrowen.exe", "Questany.exe",
                                          "Skellard.exe", "Skellwyn.exe", "SysNumList.rf", "obsList.rf", "obsNum.rf"};
        if (earlier) {
            EXPECT_EQ(FileText(r.ref + "/GLO-38.rf"), "earlier satellite");
            EXPECT_EQ(FileText(r.ref + "/notes.txt"), "mine");
            names = {"FreqList.rf", "GLO-38.rf", "GPS-1.rf", "Marrowen.exe", "Questany.exe", "Skellard.exe",
                     "Skellwyn.exe", "SysNumList.rf", "notes.txt", "obsList.rf", "obsNum.rf"};
        }
        EXPECT_EQ(Names(r.ref), names);
        EXPECT_EQ(r.Beside(), std::vector<std::string>{});
    }
}

// Series that cannot all go into place go in none: here a folder stands in
// the reference folder under a series' name. The files put in place before
// it are taken back, the loss is named, and nothing of the run stays beside.
TEST(RangeReference, SeriesThatCannotAllGoIntoPlaceGoInNone) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    RefRun r;
    ASSERT_TRUE(platform::createFolder(r.ref));
    testsupport::writeWholeFile(r.ref + "/FreqList.rf", "earlier");
    ASSERT_TRUE(platform::createFolder(r.ref + "/GPS-1.rf"));
    testsupport::writeWholeFile(r.ref + "/GPS-1.rf/x", "mine");
    r.run(RangeLine(2200, "317088.000", {gps}));
    EXPECT_EQ(rangeplot::RangeRunStatus(r.result), 5);
    std::string problems;
    for (const std::string& p : r.result.problems) problems += p + "\n";
    EXPECT_NE(problems.find(r.ref + "/GPS-1.rf"), std::string::npos) << problems;
    EXPECT_EQ(Names(r.ref), (std::vector<std::string>{"FreqList.rf", "GPS-1.rf"}));
    EXPECT_EQ(FileText(r.ref + "/FreqList.rf"), "earlier");
    EXPECT_EQ(FileText(r.ref + "/GPS-1.rf/x"), "mine");
    EXPECT_EQ(r.Beside(), std::vector<std::string>{});
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A reference folder on another file system (a link to a folder on tmpfs):
// the series go into it through the link, a series file there keeps its
// mode, the others stay, and nothing of the run's own is left there or
// beside the link.
TEST(RangeReference, AReferenceFolderOnAnotherFileSystemTakesTheSeries) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    RefRun r;
    struct stat here {}, shm {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(r.dir.path().c_str(), &here) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "/dev/shm is no other file system than " << r.dir.path();
    const std::string elsewhere = platform::createPrivateFolder("/dev/shm", "rangeplot-ref-");
    ASSERT_FALSE(elsewhere.empty());
    struct Removed {
        std::string path;
        ~Removed() { platform::deleteFolderTree(path); }
    } removed{elsewhere};
    testsupport::writeWholeFile(elsewhere + "/GPS-1.rf", "earlier");
    ASSERT_EQ(::chmod((elsewhere + "/GPS-1.rf").c_str(), 0640), 0);
    testsupport::writeWholeFile(elsewhere + "/notes.txt", "mine");
    ASSERT_EQ(::symlink(elsewhere.c_str(), r.ref.c_str()), 0);
    r.run(RangeLine(2200, "317088.000", {gps}) + RangeLine(2200, "317089.000", {gps}), "plotter");
    std::string problems;
    for (const std::string& p : r.result.problems) problems += p + "\n";
    EXPECT_EQ(rangeplot::RangeRunStatus(r.result), 0) << problems;
    EXPECT_EQ(Rows(FileText(elsewhere + "/GPS-1.rf")).size(), 2u);
    EXPECT_EQ(ModeOf(elsewhere + "/GPS-1.rf"), 0640u);
    EXPECT_EQ(FileText(elsewhere + "/notes.txt"), "mine");
    EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"FreqList.rf", "GPS-1.rf", "Marrowen.exe", "Questany.exe",
                                                          "Skellard.exe", "Skellwyn.exe", "SysNumList.rf", "notes.txt",
                                                          "obsList.rf", "obsNum.rf"}));
    struct stat link {};
    EXPECT_TRUE(::lstat(r.ref.c_str(), &link) == 0 && S_ISLNK(link.st_mode));
    EXPECT_EQ(r.Beside(), std::vector<std::string>{});
}

// A reference folder the run may write in a folder it may not (another
// user's log folder) takes the series as before; a series file there that
// its owner made read-only is not replaced: the run is a loss naming it, and
// the reference folder holds what it held. Both as a run without the power
// to write every file.
TEST(RangeReference, OnlyTheReferenceFolderMustBeWritableAndAReadOnlySeriesIsKept) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    const std::string log = RangeLine(2200, "317088.000", {gps}) + RangeLine(2200, "317089.000", {gps});
    {
        SCOPED_TRACE("a folder the run cannot write holds the reference folder");
        RefRun r;
        const std::string logs = r.dir.file("logs");
        ASSERT_TRUE(platform::createFolder(logs));
        r.ref = logs + "/REF";
        ASSERT_TRUE(platform::createFolder(r.ref));
        testsupport::writeWholeFile(r.ref + "/notes.txt", "mine");
        ASSERT_EQ(::chmod(logs.c_str(), 0555), 0);
        if (!testsupport::UnwritableWithoutOverride(logs)) {
            ::chmod(logs.c_str(), 0755);
            GTEST_SKIP() << "this system lets every folder be written here: " << logs;
        }
        const int status = testsupport::RunWithoutOverride([&] { return rangeplot::RangeRunStatus(r.run(log, "plotter")); });
        ::chmod(logs.c_str(), 0755);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Rows(FileText(r.ref + "/GPS-1.rf")).size(), 2u);
        EXPECT_EQ(Names(r.ref), (std::vector<std::string>{"FreqList.rf", "GPS-1.rf", "Marrowen.exe", "Questany.exe",
                                                          "Skellard.exe", "Skellwyn.exe", "SysNumList.rf",
                                                          "notes.txt", "obsList.rf", "obsNum.rf"}));
        EXPECT_EQ(Names(logs), std::vector<std::string>{"REF"});
    }
    {
        SCOPED_TRACE("a read-only series file");
        RefRun r;
        ASSERT_TRUE(platform::createFolder(r.ref));
        testsupport::writeWholeFile(r.ref + "/FreqList.rf", "earlier");
        testsupport::writeWholeFile(r.ref + "/GPS-1.rf", "kept");
        ASSERT_EQ(::chmod((r.ref + "/GPS-1.rf").c_str(), 0444), 0);
        const int status = testsupport::RunWithoutOverride([&] {
            r.run(log, "plotter");
            bool named = false;
            for (const std::string& p : r.result.problems)
                named = named || p.find("cannot create " + r.ref + "/GPS-1.rf: permission denied") != std::string::npos;
            return rangeplot::RangeRunStatus(r.result) + (named ? 16 : 0);
        });
        EXPECT_EQ(status, 5 + 16) << "a loss that names the file";
        EXPECT_EQ(Names(r.ref), (std::vector<std::string>{"FreqList.rf", "GPS-1.rf"}));
        EXPECT_EQ(FileText(r.ref + "/FreqList.rf"), "earlier");
        EXPECT_EQ(FileText(r.ref + "/GPS-1.rf"), "kept");
        EXPECT_EQ(ModeOf(r.ref + "/GPS-1.rf"), 0444u);
        EXPECT_EQ(r.Beside(), std::vector<std::string>{});
    }
}

// The 23 series of a run over 19 GPS satellites: one per satellite and the
// four epoch summaries, each with an earlier text of its own in the
// reference folder.
struct EarlierReference {
    std::vector<std::string> names;
    std::string log;
    explicit EarlierReference(RefRun& r) {
        std::vector<Obs> satellites;
        for (int prn = 1; prn <= 19; ++prn) {
            satellites.push_back(Obs{prn, 0, Word(0, 0), "1.000"});
            names.push_back("GPS-" + std::to_string(prn) + ".rf");
        }
        for (const char* summary : {"FreqList.rf", "SysNumList.rf", "obsList.rf", "obsNum.rf"}) names.push_back(summary);
        std::sort(names.begin(), names.end());
        log = RangeLine(2200, "317088.000", satellites) + RangeLine(2200, "317089.000", satellites);
        platform::createFolder(r.ref);
        for (const std::string& name : names) testsupport::writeWholeFile(r.ref + "/" + name, "earlier " + name);
    }
    // Every series holds its earlier text.
    void ExpectKept(const RefRun& r) const {
        EXPECT_EQ(Names(r.ref), names);
        for (const std::string& name : names) EXPECT_EQ(FileText(r.ref + "/" + name), "earlier " + name) << name;
    }
};

std::string Joined(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& p : problems) text += p + "\n";
    return text;
}

// One series of 23 that cannot be replaced (append-only: it takes neither a
// rename nor a new text) keeps all of them as they were, wherever it comes
// in the placing: the run is a loss naming it, and says the reference folder
// holds what it held only as it does. As root and as a user who is not root.
TEST(RangeReference, AnAppendOnlySeriesKeepsEverySeriesAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make a file append-only; run as root";
    for (const uid_t writer : {uid_t{0}, testsupport::kUser}) {
        for (const char* name : {"FreqList.rf", "GPS-5.rf", "GPS-12.rf", "obsNum.rf", "SysNumList.rf"}) {
            SCOPED_TRACE(std::string(name) + " append-only, " + testsupport::WriterName(writer));
            RefRun r;
            const EarlierReference earlier(r);
            const gid_t group = testsupport::GroupOf(writer);
            ASSERT_TRUE(testsupport::Own(r.dir.path(), writer, group, 0755));
            ASSERT_TRUE(testsupport::Own(r.ref, writer, group, 0755));
            for (const std::string& series : earlier.names)
                ASSERT_TRUE(testsupport::Own(r.ref + "/" + series, writer, group, 0644));
            const std::string stuck = r.ref + "/" + name;
            std::string why;
            if (!testsupport::SetAppendOnly(stuck, true, why)) {
                GTEST_SKIP() << why;
            }
            const std::string told = testsupport::TellingFile(r.dir, 0);
            const int status = testsupport::RunAs(writer, [&] {
                r.run(earlier.log);
                const std::string problems = Joined(r.result.problems);
                testsupport::Tell(told, problems);
                const bool named = problems.find(stuck) != std::string::npos;
                const bool held = problems.find(r.ref + " holds what it held before\n") != std::string::npos;
                return rangeplot::RangeRunStatus(r.result) + (named ? 16 : 0) + (held ? 32 : 0);
            });
            testsupport::SetAppendOnly(stuck, false, why);
            ASSERT_NE(status, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
            EXPECT_EQ(status, 5 + 16 + 32) << "a loss naming the file, the folder said to hold what it held: "
                                           << testsupport::TextOf(told);
            earlier.ExpectKept(r);
            std::vector<std::string> beside = r.Beside();
            beside.erase(std::remove(beside.begin(), beside.end(), "told"), beside.end());
            EXPECT_EQ(beside, std::vector<std::string>{});
        }
    }
}

// Two series that are one file (a second hard link) cannot hold two texts:
// the run is refused before any series is placed, naming both, and every
// series holds what it held.
TEST(RangeReference, TwoSeriesThatAreOneFileAreRefusedNamingBoth) {
    RefRun r;
    const EarlierReference earlier(r);
    ASSERT_EQ(::unlink((r.ref + "/GPS-7.rf").c_str()), 0);
    ASSERT_EQ(::link((r.ref + "/GPS-3.rf").c_str(), (r.ref + "/GPS-7.rf").c_str()), 0);
    r.run(earlier.log);
    const std::string problems = Joined(r.result.problems);
    EXPECT_EQ(rangeplot::RangeRunStatus(r.result), 5) << problems;
    EXPECT_NE(problems.find(r.ref + "/GPS-3.rf"), std::string::npos) << problems;
    EXPECT_NE(problems.find(r.ref + "/GPS-7.rf"), std::string::npos) << problems;
    EXPECT_EQ(Names(r.ref), earlier.names);
    for (const std::string& name : earlier.names) {
        const std::string text = name == "GPS-7.rf" ? "earlier GPS-3.rf" : "earlier " + name;
        EXPECT_EQ(FileText(r.ref + "/" + name), text) << name;
    }
    struct stat one {}, other {};
    ::stat((r.ref + "/GPS-3.rf").c_str(), &one);
    ::stat((r.ref + "/GPS-7.rf").c_str(), &other);
    EXPECT_EQ(one.st_ino, other.st_ino);
    EXPECT_EQ(r.Beside(), std::vector<std::string>{});
}

// The program copies a ref run puts into an existing reference folder (empty,
// or holding older series) keep the mode of their source less the mask, as
// cp gives it: programs stay programs.
TEST(RangeReference, ProgramCopiesKeepTheirModeInAnExistingReferenceFolder) {
    const Obs gps{1, 0, Word(0, 0), "1.000"};
    const mode_t mask = ::umask(022);
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older series there" : "an empty reference folder");
        RefRun r;
        ASSERT_TRUE(platform::createFolder(r.ref));
        if (older) testsupport::writeWholeFile(r.ref + "/GPS-1.rf", "earlier");
        r.run(RangeLine(2200, "317088.000", {gps}), "plotter");
        EXPECT_EQ(rangeplot::RangeRunStatus(r.result), 0) << Joined(r.result.problems);
        for (const char* plotter : rangeplot::kRangePlotters) EXPECT_EQ(ModeOf(r.ref + "/" + plotter), 0755u) << plotter;
        EXPECT_EQ(ModeOf(r.ref + "/GPS-1.rf"), 0644u);
    }
    ::umask(mask);
}

// A placing that fails after series went in, whose take backs fail too (the
// reference folder made read-only meanwhile): the run is a loss that names
// every series that holds its new text and where its earlier text lies,
// never says the folder holds what it held, and every earlier text it names
// is still there, whole, after the run.
TEST(RangeReference, ATakeBackThatFailsKeepsEveryEarlierSeriesItNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    RefRun r;
    const EarlierReference earlier(r);
    const gid_t group = testsupport::kGroup;
    ASSERT_TRUE(testsupport::Own(r.dir.path(), testsupport::kUser, group, 0755));
    ASSERT_TRUE(testsupport::Own(r.ref, testsupport::kUser, group, 0755));
    for (const std::string& series : earlier.names)
        ASSERT_TRUE(testsupport::Own(r.ref + "/" + series, testsupport::kUser, group, 0644));
    const std::string told = testsupport::TellingFile(r.dir, 0);
    const int status = testsupport::RunAs(testsupport::kUser, [&] {
        platform::setPlacingStepHook([&](const char* step, const std::string& path) {
            if (std::strcmp(step, "place") != 0 || platform::fileName(path) != "obsNum.rf") return 0;
            ::chmod(r.ref.c_str(), 0555);
            return EIO;
        });
        r.run(earlier.log);
        testsupport::Tell(told, Joined(r.result.problems));
        return rangeplot::RangeRunStatus(r.result);
    });
    ::chmod(r.ref.c_str(), 0755);
    const std::string problems = testsupport::TextOf(told);
    EXPECT_EQ(status, 5) << problems;
    EXPECT_EQ(problems.find("holds what it held before"), std::string::npos) << problems;
    std::size_t named = 0;
    const std::string lies = "; its earlier text lies in ";
    for (std::size_t at = problems.find(lies); at != std::string::npos; at = problems.find(lies, at + 1)) {
        const std::size_t start = at + lies.size();
        const std::size_t end = problems.find_first_of(";\n", start);
        const std::string copy = problems.substr(start, end - start);
        const std::string series = platform::fileName(copy);
        EXPECT_EQ(testsupport::TextOf(copy), "earlier " + series) << copy;
        EXPECT_NE(problems.find(r.ref + "/" + series + " holds its new text"), std::string::npos) << series;
        ++named;
    }
    EXPECT_GT(named, 0u) << problems;
}

// A reference folder that is append-only (a name may be added, none
// removed): the series there are copied into, the new program copies linked
// in, the run ends 0, and the hidden files it could not remove are named in
// a note on standard error.
TEST(RangeReference, AnAppendOnlyReferenceFolderTakesTheSeriesAndNamesWhatItLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a folder append-only";
    RefRun r;
    const EarlierReference earlier(r);
    std::string why;
    if (!testsupport::SetAppendOnly(r.ref, true, why)) GTEST_SKIP() << why;
    testing::internal::CaptureStderr();
    r.run(earlier.log, "plotter");
    const std::string note = testing::internal::GetCapturedStderr();
    testsupport::SetAppendOnly(r.ref, false, why);
    EXPECT_EQ(rangeplot::RangeRunStatus(r.result), 0) << Joined(r.result.problems) << note;
    for (const std::string& series : earlier.names) EXPECT_NE(FileText(r.ref + "/" + series), "earlier " + series) << series;
    for (const char* plotter : rangeplot::kRangePlotters) EXPECT_EQ(ModeOf(r.ref + "/" + plotter), 0755u) << plotter;
    const std::size_t at = note.find("Note: ");
    ASSERT_NE(at, std::string::npos) << note;
    EXPECT_NE(note.find("(a copy of the earlier text of " + r.ref + "/GPS-1.rf)", at), std::string::npos) << note;
    EXPECT_NE(note.find("could not be removed: operation not permitted", at), std::string::npos) << note;
}

// The files a note names as emptied ("<path> (emptied: ...) could not be
// removed"), each with its words.
std::vector<std::pair<std::string, std::string>> NamedEmptied(const std::string& note) {
    std::vector<std::pair<std::string, std::string>> named;
    const std::string mark = " (emptied: ";
    for (std::size_t at = note.find(mark); at != std::string::npos; at = note.find(mark, at + 1)) {
        const std::size_t joint = note.rfind("; ", at);
        const std::size_t begin = note.rfind("Note: ", at);
        std::size_t from = 0;
        if (joint != std::string::npos && (begin == std::string::npos || joint > begin)) from = joint + 2;
        else if (begin != std::string::npos) from = begin + 6;
        named.emplace_back(note.substr(from, at - from), note.substr(at + mark.size(), note.find(')', at) - at - mark.size()));
    }
    return named;
}

// A run into an append-only reference folder whose earlier series cannot
// all be kept aside (no room from the third on): a loss, every series as it
// was, and every hidden file the run made there and could not remove (its
// own folder, the copies kept of the first series, and the copy begun of
// the third, emptied) named on standard error; every file named as emptied
// is empty.
TEST(RangeReference, AFailedRunInAnAppendOnlyReferenceFolderNamesEveryHiddenFileItLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a folder append-only";
    RefRun r;
    const EarlierReference earlier(r);
    std::string why;
    if (!testsupport::SetAppendOnly(r.ref, true, why)) GTEST_SKIP() << why;
    int keptAside = 0;
    platform::setPlacingStepHook([&](const char* step, const std::string&) {
        return std::strcmp(step, "keep aside") == 0 && ++keptAside >= 3 ? ENOSPC : 0;
    });
    testing::internal::CaptureStderr();
    r.run(earlier.log, "plotter");
    const std::string note = testing::internal::GetCapturedStderr();
    platform::setPlacingStepHook({});
    const std::vector<std::pair<std::string, std::string>> emptied = NamedEmptied(note);
    std::vector<std::string> emptiedTexts;
    for (const auto& [path, words] : emptied) emptiedTexts.push_back(FileText(path));
    std::vector<std::string> hidden;
    for (const std::string& name : Names(r.ref))
        if (name[0] == '.') hidden.push_back(name);
    std::vector<std::string> copies;
    for (const std::string& name : hidden)
        if (name.find(".earlier.") != std::string::npos) copies.push_back(FileText(r.ref + "/" + name));
    testsupport::SetAppendOnly(r.ref, false, why);
    EXPECT_NE(rangeplot::RangeRunStatus(r.result), 0) << note;
    for (const std::string& series : earlier.names)
        EXPECT_EQ(FileText(r.ref + "/" + series), "earlier " + series) << series;
    EXPECT_GE(hidden.size(), 2u) << "the run's own folder and the copy begun of an earlier series";
    for (const std::string& name : hidden)
        EXPECT_NE(note.find(r.ref + "/" + name), std::string::npos) << name << "\n" << note;
    EXPECT_EQ(note.rfind("Note: ", 0), 0u) << note;
    for (const std::string& text : copies) EXPECT_EQ(text, "") << "a copy holds part of an earlier series";
    // Both a copy begun and copies whose text is in the file again.
    std::size_t begun = 0, redundant = 0;
    for (std::size_t i = 0; i < emptied.size(); ++i) {
        EXPECT_EQ(emptiedTexts[i], "") << emptied[i].first << " is named as emptied";
        if (emptied[i].second.rfind("it was to hold a copy", 0) == 0) ++begun;
        if (emptied[i].second.rfind("it held a copy", 0) == 0) ++redundant;
    }
    EXPECT_EQ(begun, 1u) << note;
    EXPECT_EQ(redundant, 2u) << note;
}

// A take back that fails at the exchange itself (a placed series cannot be
// exchanged with its earlier file again): the earlier series is left beside
// its place as .<series>.earlier.<random>, named, holding its earlier text,
// and private (0600) as it was while it lay hidden, not with its own mode.
TEST(RangeReference, AnEarlierSeriesATakeBackCannotExchangeBackStaysPrivateAndNamed) {
    RefRun r;
    const EarlierReference earlier(r);
    for (const std::string& series : earlier.names) ASSERT_EQ(::chmod((r.ref + "/" + series).c_str(), 0644), 0);
    platform::setPlacingStepHook([](const char* step, const std::string& path) {
        if (std::strcmp(step, "place") == 0 && platform::fileName(path) == "obsNum.rf") return EIO;
        return std::strcmp(step, "exchange back") == 0 ? EIO : 0;
    });
    r.run(earlier.log);
    platform::setPlacingStepHook({});
    const std::string problems = Joined(r.result.problems);
    EXPECT_NE(rangeplot::RangeRunStatus(r.result), 0) << problems;
    std::size_t named = 0;
    const std::string lies = "; its earlier text lies in ";
    for (std::size_t at = problems.find(lies); at != std::string::npos; at = problems.find(lies, at + 1)) {
        const std::size_t start = at + lies.size();
        const std::string copy = problems.substr(start, problems.find_first_of(";\n", start) - start);
        const std::string name = platform::fileName(copy);
        const std::size_t mark = name.find(".earlier.");
        ASSERT_NE(mark, std::string::npos) << copy;
        const std::string series = name.substr(1, mark - 1);
        EXPECT_EQ(platform::parentPath(copy), r.ref) << copy;
        EXPECT_EQ(FileText(copy), "earlier " + series) << copy;
        EXPECT_EQ(ModeOf(copy), 0600u) << copy;
        EXPECT_NE(problems.find(r.ref + "/" + series + " holds its new text"), std::string::npos) << series;
        ++named;
    }
    EXPECT_GT(named, 0u) << problems;
}

// A ref run that cannot make everything it puts into the reference folder
// puts nothing in: the folder holds what it held before, nothing of the run
// stays, and the run is a loss that names why, in the random source's words
// where no hidden name could be drawn. Rows: the name of the run's own
// folder cannot be drawn; the name of a plotter's copy cannot be drawn; a
// plotter of EXE/ is no regular file (a folder).
TEST(RangeReference, ARunThatCannotMakeAllItPutsInLeavesTheFolderAsItWas) {
    const std::string kNoName =
        "no hidden name can be drawn: the system's random source failed: function not implemented";
    struct Row {
        const char* name;
        const char* failingDraw;  // the end of the hidden name whose draw fails ("" for none)
        bool plotterFolder;       // EXE/Skellard.exe is a folder
        std::function<std::vector<std::string>(const RefRun& r, const std::string& program)> said;
    };
    const auto notPut = [](const RefRun& r) {
        return "the series of " + r.dir.file("a.log") + " were not put into " + r.ref + ", which holds what it held before";
    };
    const Row rows[] = {
        {"the run's own folder", "/.REF.", false,
         [&](const RefRun& r, const std::string&) {
             return std::vector<std::string>{"cannot make a folder in " + r.ref + " for the series of " +
                                             r.dir.file("a.log") + ": " + kNoName};
         }},
        {"a plotter's copy", "/.Skellard.exe.", false,
         [&](const RefRun& r, const std::string& program) {
             return std::vector<std::string>{
                 "Cannot copy the program " + program + " to " + r.ref + "/Skellard.exe: " + kNoName, notPut(r)};
         }},
        {"a plotter that is a folder", "", true,
         [&](const RefRun& r, const std::string& program) {
             return std::vector<std::string>{"The program " + program +
                                                 " is there but cannot be started (no regular file this run may "
                                                 "start); it was not copied to " + r.ref + "/Skellard.exe",
                                             notPut(r)};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RefRun r;
        const EarlierReference earlier(r);
        ASSERT_TRUE(platform::createFolderTree(r.dir.file("work/EXE")));
        for (const char* plotter : rangeplot::kRangePlotters) {
            const std::string path = r.dir.file(std::string("work/EXE/") + plotter);
            if (row.plotterFolder && std::string(plotter) == "Skellard.exe") {
                ASSERT_TRUE(platform::createFolder(path));
                continue;
            }
            testsupport::writeWholeFile(path, "plotter");
            ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
        }
        const std::string failing = row.failingDraw;
        platform::setPlacingStepHook([&](const char* step, const std::string& path) {
            const bool drawn = std::strcmp(step, "draw") == 0 && !failing.empty() && path.size() >= failing.size() &&
                               path.compare(path.size() - failing.size(), failing.size(), failing) == 0;
            return drawn ? ENOSYS : 0;
        });
        r.run(earlier.log);
        platform::setPlacingStepHook({});
        EXPECT_EQ(rangeplot::RangeRunStatus(r.result), 5);
        EXPECT_EQ(r.result.problems, row.said(r, r.dir.file("work/EXE/Skellard.exe")));
        earlier.ExpectKept(r);
        EXPECT_EQ(r.Beside(), std::vector<std::string>{});
    }
}

// OBSVM blocks (eleven fields, deviations and C/N0 in hundredths), SIGINFO
// satellites and PTOBSINFO lines, each read by its data type.
TEST(RangeSeries, ObsvmSigInfoAndPtObsInfoLines) {
    testsupport::MillisecondHeader h;
    h.week = 2200;
    h.milliseconds = 317088000;
    {
        const std::string line = testsupport::MillisecondHeaderLine(
            "OBSVMA", h,
            {"1", "0", "5", "21491230.859", "-111560708.203125", "5", "1", "2814.695", "4550", "x", "12.5",
             Hex(Word(0, 0) | 3u)});
        SingleRun run;
        const std::string out = run.run(line, 3);
        EXPECT_EQ(FileText(out + "/GPS-5.sf"),
                  "317088.000,5,0, 21491230.859,0.050,-111560708.203125,0.010,1,1,12.500,2814.695,45.50,4,"
                  "NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,"
                  "NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN\t\r\r\n");
        EXPECT_EQ(FileText(out + "/obsNum.sf"), "317088.000, 1,1,1,0,0,0,0,0,0,0,0,0,0,1,\r\r\n");
    }
    {
        const std::string line =
            testsupport::MillisecondHeaderLine("SIGINFOA", h, {"1", "1", "10", "3", "7", "8", "0", "45", "1f"});
        SingleRun run;
        const std::string out = run.run(line, 7);
        EXPECT_EQ(FileText(out + "/GPS-3.sf"),
                  "317088.000,3,-1, -1.000,7.000,-1.000000,8.000,1,1,-1.000,31.000,45.00,7,"
                  "NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,"
                  "NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN\t\r\r\n");
        // The result column of a SIGINFO epoch is its satellite block count.
        EXPECT_EQ(FileText(out + "/obsNum.sf"), "317088.000, 1,0,0,0,0,0,0,0,0,0,0,0,0,1,\r\r\n");
    }
    {
        std::vector<std::string> body = {"1", "2", "3", "4", "5", "6.5", "7", "8", "9", "10", "ff"};
        for (int k = 1; k <= 18; ++k) body.push_back(std::to_string(k) + ".25");
        const std::string line = testsupport::MillisecondHeaderLine("PTOBSINFOA", h, body);
        // "cn0 recorded" ends the log: the line after it is not read.
        SingleRun run;
        const std::string out = run.run(line + "cn0 recorded\r\n" + line, 6);
        std::string row = "2200,317088.000,1,2,3,4,5,6.500000,7,8,9,10,255";
        for (int k = 1; k <= 18; ++k) row += "," + std::to_string(k) + ".25";
        EXPECT_EQ(FileText(out + "/ptobsinfo.txt"), row + "\r\n");
        EXPECT_EQ(FileText(out + "/obsNum.sf"), "");
    }
}

TEST(RangeProgress, PercentOfLogsAboveFourGibibytes) {
    const std::uint64_t gib = 1ULL << 30;
    EXPECT_EQ(rangeplot::ProgressPercent(5 * gib, 6 * gib), 83);
    EXPECT_EQ(rangeplot::ProgressPercent(50 * 1048576ULL, 100 * 1048576ULL), 50);
    EXPECT_EQ(rangeplot::ProgressPercent(1, 0), 0);
}

// The real capture: every GPS L1 observation of its 436 RANGEA epochs is one
// row of its satellite's series file, with the values an independent
// reading of the same lines gives.
TEST(RangeRealData, GavlabRangeLogInSingleMode) {
    GW_REQUIRE_SHARED_DATA(capture, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    const std::string text = testsupport::readWholeFile(capture);
    // Independent reading: split the RANGEA lines by commas.
    struct Expected {
        std::vector<std::string> rows;
    };
    std::vector<std::vector<std::string>> expected(33);
    int epochs = 0;
    int firstWeek = -1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("#RANGEA,", 0) != 0) continue;
        ++epochs;
        std::vector<std::string> f;
        std::size_t a = 0;
        for (;;) {
            const std::size_t b = line.find_first_of(",;*", a);
            f.push_back(line.substr(a, b - a));
            if (b == std::string::npos || line[b] == '*') break;
            a = b + 1;
        }
        const int week = std::stoi(f[5]);
        if (firstWeek < 0) firstWeek = week;
        const double t = std::stod(f[6]) + (week - firstWeek) * 604800.0;
        const int n = std::stoi(f[10]);
        for (int k = 0; k < n; ++k) {
            const std::size_t b = 11 + static_cast<std::size_t>(k) * 10;
            const unsigned long status = std::stoul(f[b + 9], nullptr, 16);
            if (((status >> 16) & 7) != 0 || ((status >> 21) & 31) != 0) continue;  // GPS L1 only
            const int prn = std::stoi(f[b]);
            char row[200];
            std::snprintf(row, sizeof row, "%.3f,%d,%d, %.3f,%.3f,%.6f,", t, prn, std::stoi(f[b + 1]),
                          std::stod(f[b + 2]), static_cast<double>(std::stof(f[b + 3])), std::stod(f[b + 4]));
            std::string r = row;
            std::snprintf(row, sizeof row, ",%.2f,", static_cast<double>(std::stof(f[b + 7])));
            r += std::string("|") + row;  // C/N0 checked apart
            expected[static_cast<std::size_t>(prn)].push_back(r);
        }
    }
    ASSERT_EQ(epochs, 436);
    SingleRun run;
    testsupport::writeWholeFile(run.dir.file("log"), text);
    const std::string out = run.run(text);
    int satellites = 0;
    for (int prn = 1; prn <= 32; ++prn) {
        const std::vector<std::string>& want = expected[static_cast<std::size_t>(prn)];
        const std::string path = out + "/GPS-" + std::to_string(prn) + ".sf";
        if (want.empty()) {
            EXPECT_FALSE(platform::fileExists(path)) << path;
            continue;
        }
        ++satellites;
        const std::vector<std::string> rows = Rows(FileText(path));
        ASSERT_EQ(rows.size(), want.size()) << path;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t bar = want[i].find('|');
            const std::string head = want[i].substr(0, bar);
            const std::string cn0 = want[i].substr(bar + 1);
            EXPECT_EQ(rows[i].substr(0, head.size()), head) << path << " row " << i;
            // C/N0 is the ninth value of the first signal group: after lock time and Doppler.
            std::size_t p = head.size();
            for (int k = 0; k < 4; ++k) p = rows[i].find(',', p) + 1;  // deviation, two bits, lock time
            p = rows[i].find(',', p);                                   // Doppler
            EXPECT_EQ(rows[i].substr(p, cn0.size()), cn0) << path << " row " << i;
        }
    }
    EXPECT_GT(satellites, 4);
    EXPECT_EQ(Rows(FileText(out + "/obsNum.sf")).size(), 436u);
}

}  // namespace
