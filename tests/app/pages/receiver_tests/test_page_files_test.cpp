// The files the "INS", "Simulator" and "Initial" pages write for the outside
// programs, byte for byte, and the INS page's raw IMU filter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/pages/receiver_tests/initial_run.h"
#include "app/pages/receiver_tests/ins_run.h"
#include "app/pages/receiver_tests/simulator_run.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::LongHeaderLine;

// Builds a record that the filter takes unless the caller changes its time status. Of the six
// sensor fields at the end only the first and the last are not zero, so a reversed group or a
// shifted field shows in the expected row.
std::string RawImux(const std::string& timeStatus = "FINESTEERING") {
    testsupport::LongHeader header;
    header.timeStatus = timeStatus;
    return LongHeaderLine("RAWIMUXA", header,
                          {"04", "74", "2200", "123456.5", "00000000", "1000", "0", "0", "0", "0", "1000"});
}
// Week and seconds stand here twice: 123456.500 is the time among the record's own data, and
// 123456.000 before it comes from the header. The two raw counts of 1000 come out as 0.019 in the
// fifth column and 0.001756 in the tenth.
const char kRawImuxRow[] = "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.000\n";

// The rows the filter writes for `log`.
std::string Filter(const std::string& log) {
    // The filter works on open C streams, so the text goes through real files. Both are closed
    // before the rows are read back, because buffered output may reach the file only with fclose.
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("log"), log);
    std::FILE* in = std::fopen(dir.file("log").c_str(), "rb");
    std::FILE* out = std::fopen(dir.file("rows").c_str(), "wb");
    instest::FilterRawImuLines(in, out);
    std::fclose(in);
    std::fclose(out);
    return testsupport::readWholeFile(dir.file("rows"));
}

TEST(InsRawImuFilter, KeepsOnlyCheckedFineRawImuxRecords) {
    std::string badCrc = RawImux();
    // A line ends in two line-end characters, so the third character from the end is the last CRC
    // digit. '0' becomes '1' and anything else becomes '0', which leaves a digit that surely
    // differs from the right one.
    badCrc[badCrc.size() - 3] = badCrc[badCrc.size() - 3] == '0' ? '1' : '0';
    std::string broken = RawImux();
    // Position 20 lies past the ten characters of "#RAWIMUXA,", so the record's name stays whole
    // and the blank cuts the record into two words.
    broken.insert(20, " ");
    // Both of these are well formed, so the filter drops them for their kind and not for damage.
    const std::string bestpos = LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED", "NARROW_INT", "40.1", "116.2"});
    const std::string gga = testsupport::NmeaSentence({"GPGGA", "120000.00", "3000.0000", "N", "12000.0000", "E"});
    struct Case {
        const char* what;
        std::string log;
        std::string rows;
    };
    // The case without a line end cuts off two characters, which leaves the CRC as the last thing
    // in the log: the end of the file has to close a record as a line end does.
    const Case cases[] = {
        {"a valid record", RawImux(), kRawImuxRow},
        {"a record with a wrong CRC", badCrc, ""},
        {"a record broken by a blank", broken, ""},
        {"a record with a coarse time status", RawImux("COARSESTEERING"), ""},
        {"other valid records", bestpos + gga, ""},
        {"records in order among others", bestpos + RawImux() + gga + RawImux(), std::string(kRawImuxRow) + kRawImuxRow},
        {"a record without a line end at the end of the log", RawImux().substr(0, RawImux().size() - 2), kRawImuxRow},
        {"an empty log", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Filter(c.log), c.rows) << c.what;
}

TEST(InsRawImuFilter, AnOverLongWordIsSkippedAndTheNextRecordStillCounts) {
    // 60000 characters: longer than the word buffer of 51199.
    const std::string giant = "#RAWIMUXA," + std::string(60000, 'x') + "\n";
    // Exactly one row is expected: the skipping must stop at the line end of the giant word, or it
    // would swallow the good record behind it.
    EXPECT_EQ(Filter(giant + RawImux()), kRawImuxRow);
}

TEST(InsRawImuFilter, RecordsAcrossBlockBoundariesAreRead) {
    // Other lines of varying length push the records across the 1 MiB blocks.
    std::string log;
    int records = 0;
    // The loop adds pairs of lines until the log holds at least 3145728 bytes, three blocks. The
    // padding runs from 0 to 96 characters, so records meet the block ends at different places.
    for (int i = 0; log.size() < 3 * (1u << 20); ++i) {
        log += LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED", std::string(static_cast<std::size_t>(i % 97), 'a')});
        log += RawImux();
        ++records;
    }
    const std::string rows = Filter(log);
    std::size_t lines = 0;
    // A row ends in one newline, so the newlines count the rows. A record lost or split at a block
    // end would make them fewer than the records written.
    for (const char c : rows) lines += c == '\n';
    EXPECT_EQ(lines, static_cast<std::size_t>(records));
}

// The INS page's logs are read whole: the rows of a log read whole are those
// the stream filter writes; a log that cannot be opened, or whose reads
// fail partway (the failing-read library preloaded, so in a copy of this
// test program of its own), is a loss in the words of every reader of a log.
TEST(InsRawImuFilter, ALogIsReadWholeOrIsALoss) {
    testsupport::TempFolder dir;
    std::string log;
    for (int i = 0; i < 20000; ++i) log += RawImux();
    testsupport::writeWholeFile(dir.file("log"), log);
    // With the variable set, this is the copy started further down: it reads the log whose reads
    // fail, expects the loss to be told, and returns before the checks that need working reads.
    if (const char* failing = std::getenv("GW_INS_FAILING_LOG"); failing != nullptr) {
        std::FILE* out = std::fopen(dir.file("rows").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(instest::FilterRawImuLog(failing, out),
                  "Cannot read all of the log " + std::string(failing) + ": input/output error");
        std::fclose(out);
        return;
    }
    std::FILE* out = std::fopen(dir.file("rows").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(instest::FilterRawImuLog(dir.file("log"), out), "");
    // The same output stream is handed to the call that fails, so the comparison below also shows
    // that a log that is not there adds no row.
    EXPECT_EQ(instest::FilterRawImuLog(dir.file("none"), out), "Cannot read the log " + dir.file("none") + ": it does not exist");
    std::fclose(out);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("rows")), Filter(log));

    std::string told;
    // The copy is started by this test's full name, which has to follow a renaming. Its reads fail
    // from half of the log's size on, so the loss comes after many good records.
    EXPECT_TRUE(testsupport::PassesWithFailingReads("InsRawImuFilter.ALogIsReadWholeOrIsALoss", dir.file("log"),
                                                    static_cast<long long>(log.size() / 2), "GW_INS_FAILING_LOG",
                                                    told))
        << told;
}

TEST(InsRawImuFilter, NullStreamsDoNothing) {
    instest::FilterRawImuLines(nullptr, nullptr);
    testsupport::TempFolder dir;
    std::FILE* out = std::fopen(dir.file("rows").c_str(), "wb");
    // A real output stream with no input must stay empty, which the read after the close shows.
    instest::FilterRawImuLines(nullptr, out);
    std::fclose(out);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("rows")), "");
}

TEST(InsRawImuFilter, TheRealTextLogsHoldNoRawImuRecords) {
    GW_REQUIRE_SHARED_DATA(parsing, "oem/gavlab_ParsingData.ASC");
    GW_REQUIRE_SHARED_DATA(range, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    for (const std::string& path : {parsing, range}) EXPECT_EQ(Filter(testsupport::readWholeFile(path)), "") << path;
}

TEST(InsRunFiles, RunFolderAndBatchText) {
    // The folder name joins the source name, the reference name and the time with hyphens. The
    // batch text has bare newlines here; the page's batch file on disk has a carriage return
    // before each.
    EXPECT_EQ(instest::InsRunFolder("/d/logs", "rover", "base", "093015"), "/d/logs/Velkaris-rover-base-093015");
    EXPECT_EQ(instest::VelkarisBatchText("", "/d/logs/Velkaris-rover-base-093015"),
              "\ncd \"/d/logs/Velkaris-rover-base-093015\"\nVelkaris.exe SrcRawimux.txt RefRawimux.txt\nexit\n");
}

TEST(SimulatorRunFiles, PreprocessLinePerSimulatorType) {
    struct Case {
        int row;
        double startSow;
        const char* line;
    };
    // The row picks the switch: row 0 gives -3, row 1 gives -4, and row 2 gives -s with the start
    // time in six decimals. With -1, which a combo box reports when nothing is chosen, the line
    // stops after "-smlt " with neither output path nor line end.
    const Case cases[] = {
        {0, 0, "\"/w/EXE/Molvane.exe\" \"/s/scen.txt\" -smlt -3 \"/r/SmltMiddleFile.txt\"\r\n"},
        {1, 0, "\"/w/EXE/Molvane.exe\" \"/s/scen.txt\" -smlt -4 \"/r/SmltMiddleFile.txt\"\r\n"},
        {2, 345600.5, "\"/w/EXE/Molvane.exe\" \"/s/scen.txt\" -smlt -s -st 345600.500000 \"/r/SmltMiddleFile.txt\"\r\n"},
        {-1, 0, "\"/w/EXE/Molvane.exe\" \"/s/scen.txt\" -smlt "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(simtest::PreprocessLine("/w/EXE/Molvane.exe", "/s/scen.txt", c.row, c.startSow,
                                          "/r/SmltMiddleFile.txt"),
                  c.line)
            << "row " << c.row;
    }
}

TEST(SimulatorRunFiles, ProcessFileNegatesTheDifferencesAndNumbersTheLog) {
    // The parts keep their separators: the folder ends in a slash and the extension starts with
    // its dot, so folder, name and extension join up to the path again.
    simtest::SimulatorLogEntry entry = simtest::EntryForPath("/d/logs/rx1.log");
    EXPECT_EQ(entry.name, "rx1");
    EXPECT_EQ(entry.extension, ".log");
    EXPECT_EQ(entry.folder, "/d/logs/");
    entry.workFolder = "/d/logs/Simulator20261214093015/rx1";
    EXPECT_EQ(simtest::ProcessFileText(entry, "/m.txt", 2.0, 20.0, 3),
              "\r\ncd \"/d/logs/Simulator20261214093015/rx1\"\r\n"
              "Nuvestra.exe \"/d/logs/Simulator20261214093015/rx1\" \"/d/logs/rx1.log\" \"/m.txt\" -2.000000 "
              "-20.000000  3\r\nexit\r\n");
    // A difference of 0 is written without a minus sign.
    EXPECT_NE(simtest::ProcessFileText(entry, "/m.txt", 0.0, -0.0, 1).find(" 0.000000 0.000000  1\r\n"),
              std::string::npos);
}

TEST(SimulatorRunFiles, LogsOfOneNameGetWorkFoldersOfTheirOwn) {
    const std::vector<simtest::SimulatorLogEntry> entries = {
        simtest::EntryForPath("/a/rx.log"), simtest::EntryForPath("/b/rx.log"), simtest::EntryForPath("/a/other.log"),
        simtest::EntryForPath("/c/rx.LOG")};
    // The stem alone decides, without folder or extension, and the suffix counts uses of that
    // stem: "rx.LOG" is the fourth entry but the third "rx", so it gets "_3".
    EXPECT_EQ(simtest::WorkFolders("/a/Simulator1", entries),
              (std::vector<std::string>{"/a/Simulator1/rx", "/a/Simulator1/rx_2", "/a/Simulator1/other",
                                        "/a/Simulator1/rx_3"}));
    EXPECT_EQ(simtest::SimulatorRunFolder("/a/", "20261214093015"), "/a/Simulator20261214093015");
}

// Fills a set whose coordinates are exact in binary, so their printed digits hold no rounding. The
// one time value serves as on time when connected and as off time otherwise.
inittest::ProcessSet Set(const char* logType, bool connected, float time) {
    inittest::ProcessSet set;
    set.fileName = "ttff_1.log";
    set.folder = "/d/logs";
    set.workFolder = "/d/logs/TTFFInitial093015/ttff_1_gga";
    set.batchFilePath = "/d/logs/TTFFInitial093015/ttff_1_gga/InitialCommamd.bat";
    std::strcpy(set.logType, logType);
    std::strcpy(set.processType, "TTFF");
    std::strcpy(set.chipType, "N2");
    set.connected = connected ? 1 : 0;
    set.time = time;
    set.testTimes = 1000;
    set.position1[0] = 22.5;
    set.position1[1] = 113.25;
    set.position1[2] = 30.5;
    set.position2[0] = -33.75;
    set.position2[1] = -70.125;
    set.position2[2] = 812.0;
    return set;
}

TEST(InitialRunFiles, ControlFileLines) {
    // The fraction of a time is cut off, not rounded: 12.9 becomes OnTime 12, and the side that is
    // not in use is written as 0. A log type without a heading gets the single RealPos line.
    EXPECT_EQ(inittest::ControlFileText(Set("gga", true, 12.9f), "Mask: 10\nRate: 1"),
              "TestType: TTFF\nLogType: gga\nChipType: N2\nTestTimes: 1000\nOnTime: 12\nOffTime: 0\n"
              "RealPos: 22.500000000 113.250000000 30.500000\nMask: 10\nRate: 1\n");
    // A newline is added after the parameters even when they end in one, so "P\n" leaves an empty
    // last line.
    EXPECT_EQ(inittest::ControlFileText(Set("headinga", false, 5.0f), "P\n"),
              "TestType: TTFF\nLogType: headinga\nChipType: N2\nTestTimes: 1000\nOnTime: 0\nOffTime: 5\n"
              "Base: 22.500000000 113.250000000 30.500000\nRover: -33.750000000 -70.125000000 812.000000\nP\n\n");
    EXPECT_NE(inittest::ControlFileText(Set("heading2a", true, 1), "").find("Rover: "), std::string::npos);
}

// A height far out of any range still leaves every line whole.
TEST(InitialRunFiles, ControlFileLinesStayWholeForHugeHeights) {
    inittest::ProcessSet set = Set("headinga", true, 1);
    set.position1[2] = -1e308;
    // "%f" writes -1e308 as a sign, 309 digits, a point and six decimals: 317 characters, which
    // fit here with room for the closing zero.
    char height[400];
    std::snprintf(height, sizeof height, "%f", -1e308);
    const std::string text = inittest::ControlFileText(set, "P");
    EXPECT_NE(text.find(std::string("Base: 22.500000000 113.250000000 ") + height +
                        "\nRover: -33.750000000 -70.125000000 812.000000\nP\n"),
              std::string::npos)
        << text;
}

TEST(InitialRunFiles, CommandBatchEndsInTheSlotNumber) {
    // Slots count from 0 and the program's argument from 1, so slot 6 is passed as 7.
    EXPECT_EQ(inittest::InitialCommandText(Set("gga", true, 300), 6),
              "\ncd \"/d/logs/TTFFInitial093015/ttff_1_gga\"\n"
              "Gristane.exe \"/d/logs/ttff_1.log\" \"/d/logs/TTFFInitial093015/ttff_1_gga/Control.txt\"  7\nexit\n");
}

TEST(InitialRunFiles, RunKindAndStems) {
    using V = std::vector<std::string>;
    // A prefix is given only when the sets share one known process type; a mixture or an empty
    // type falls back to plain "Initial".
    EXPECT_EQ(inittest::RunKind(V{"TTFF", "TTFF"}), "TTFFInitial");
    EXPECT_EQ(inittest::RunKind(V{"REACQ"}), "ReacqInitial");
    EXPECT_EQ(inittest::RunKind(V{"TTFF", "REACQ"}), "Initial");
    EXPECT_EQ(inittest::RunKind(V{""}), "Initial");
    EXPECT_EQ(inittest::Stem("a.b.csv"), "a.b");
    EXPECT_EQ(inittest::Stem("noext"), "noext");
}

TEST(InitialRunFiles, PpsBatchGroups) {
    // The 2 is the chosen method. Unlike the other batch texts, a group has no "exit" line, which
    // would end a batch before any group placed after it.
    EXPECT_EQ(inittest::CsvProGroup("/d/PPS093015/pps1", "/d/pps1.csv", "pps1", 2),
              "\ncd \"/d/PPS093015/pps1\"\nBralmor.exe \"/d/PPS093015/pps1\" \"/d/pps1.csv\" \"pps1\" 2\n\n");
    EXPECT_EQ(inittest::CsvDelGroup("/d/PPS093015/pps1"), "\ncd \"/d/PPS093015/pps1\"\nDel Bralmor.exe\n");
}

}  // namespace
