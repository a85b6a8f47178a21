// The continuity run over its settings, end to end with the stand-in tool:
// the output root and the log folders, the batch file byte-exact, the tool
// started per log on its folder, refusals, a missing tool, same-name logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/pages/continuity/continuity_run.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/continuity/continuity_test_support.h"
#include "tests/support/example_log.h"
#include "tests/support/fixture_writer.h"

namespace {

using continuity::ContinuityRunSettings;

// The stand-in tool's records: name, current folder, arguments, "--", files found.
std::vector<std::vector<std::string>> ToolRuns(const std::string& record) {
    std::vector<std::vector<std::string>> runs;
    if (!platform::fileExists(record)) return runs;
    std::istringstream in(testsupport::readWholeFile(record));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, '\x1f');) fields.push_back(f);
        runs.push_back(fields);
    }
    return runs;
}

bool Holds(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

struct RunFolder {
    testsupport::TempFolder dir;
    std::string exe = dir.file("work/EXE");
    std::string logs = dir.file("logs $x");
    std::string other = dir.file("other");
    std::string record = dir.file("record.txt");

    explicit RunFolder(bool withTool = true) {
        platform::createFolderTree(exe);
        platform::createFolder(logs);
        platform::createFolder(other);
        if (withTool) {
            EXPECT_TRUE(platform::copyFile(GW_STAND_IN_TOOL_PATH, exe + "/Jorvenna.exe", false));
            EXPECT_TRUE(platform::copyFile(GW_STAND_IN_TOOL_PATH, exe + "/Trasmodi.exe", false));
        }
        setenv("GW_STAND_IN_TOOL_RECORD", record.c_str(), 1);
    }
    ~RunFolder() { unsetenv("GW_STAND_IN_TOOL_RECORD"); }

    ContinuityRunSettings Settings(const std::vector<std::string>& paths) const {
        ContinuityRunSettings s;
        for (const std::string& p : paths)
            s.logs.push_back({platform::withTrailingSeparator(platform::parentPath(p)), platform::fileStem(p), p});
        s.lines.mask = continuitytest::MaskOf({0, 2});
        s.timeText = "101500";
        s.toolPath = exe + "/Jorvenna.exe";
        return s;
    }
};

TEST(ContinuityRun, TheBatchFileIsByteExact) {
    EXPECT_EQ(continuity::ContinuityBatchText("/data/Continue101500/x"),
              "\ncd \"/data/Continue101500/x\"\nJorvenna.exe \"/data/Continue101500/x\"\n \r\n exit\n");
    // A drive, where a path has one, is the text before the first separator.
    EXPECT_EQ(continuity::ContinuityBatchText("C:/a/Continue101500/x"),
              "C:\ncd \"C:/a/Continue101500/x\"\nJorvenna.exe \"C:/a/Continue101500/x\"\n \r\n exit\n");
}

TEST(ContinuityRun, EachLogGetsItsFolderItsTimeFilesAndItsToolRun) {
    RunFolder rf;
    const std::string range = testsupport::LongHeaderLine("RANGEA", {}, {"0"});
    const std::string bestpos = testsupport::LongHeaderLine("BESTPOSA", {}, {"1"});
    testsupport::writeWholeFile(rf.logs + "/x.log", range + range + bestpos);
    testsupport::writeWholeFile(rf.other + "/x.log", range);
    testsupport::writeWholeFile(rf.other + "/y.log", bestpos);
    const ContinuityRunSettings s =
        rf.Settings({rf.logs + "/x.log", rf.other + "/x.log", rf.other + "/y.log"});
    std::vector<std::string> statuses;
    continuity::ContinuityRunHooks hooks;
    hooks.status = [&statuses](const std::string& t) { statuses.push_back(t); };
    const continuity::ContinuityRunResult r = continuity::RunContinuity(s, hooks);

    ASSERT_FALSE(r.refused);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(statuses, std::vector<std::string>{"Status:Processing..."});
    const std::string root = rf.logs + "/Continue101500";
    EXPECT_EQ(r.outputRoot, root);
    // Same-name logs of two folders never share one.
    const std::vector<std::string> folders = {root + "/x", root + "/x_2", root + "/y"};
    ASSERT_EQ(r.logs.size(), 3u);
    const std::string row = "  2200  123456.0000 5103 2000000\r\n";
    const std::string rangeWant[] = {row + row, row, ""};
    const std::string bestposWant[] = {row, "", row};
    for (std::size_t i = 0; i < 3; ++i) {
        const continuity::ContinuityLogRun& log = r.logs[i];
        EXPECT_EQ(log.outFolder, folders[i]);
        EXPECT_EQ(testsupport::readWholeFile(folders[i] + "/RangeTime.txt"), rangeWant[i]) << folders[i];
        EXPECT_EQ(testsupport::readWholeFile(folders[i] + "/BestPosTime.txt"), bestposWant[i]) << folders[i];
        EXPECT_EQ(log.batchPath, folders[i] + "/Plot101500.bat");
        EXPECT_EQ(testsupport::readWholeFile(log.batchPath),
                  "\r\ncd \"" + folders[i] + "\"\r\nJorvenna.exe \"" + folders[i] + "\"\r\n \r\r\n exit\r\n");
        EXPECT_TRUE(platform::fileExists(folders[i] + "/Jorvenna.exe"));
        // The second batch file is named but neither written nor started.
        EXPECT_EQ(log.secondBatchPath, folders[i] + "/Plot1015002.bat");
        EXPECT_FALSE(platform::fileExists(log.secondBatchPath));
        EXPECT_TRUE(log.toolStarted);
        EXPECT_EQ(log.toolStatus, 0);
    }
    const auto runs = ToolRuns(rf.record);
    ASSERT_EQ(runs.size(), 3u);
    std::vector<std::string> seen;
    for (const auto& run : runs) {
        ASSERT_GE(run.size(), 4u);
        EXPECT_EQ(run[0], "Jorvenna.exe");  // Trasmodi never runs
        EXPECT_EQ(run[1], run[2]);          // started in the folder it is given
        EXPECT_EQ(run[3], "--");
        EXPECT_TRUE(Holds(run, "RangeTime.txt"));
        EXPECT_TRUE(Holds(run, "GPSSUBFRAME"));
        EXPECT_TRUE(Holds(run, "Plot101500.bat"));
        seen.push_back(run[2]);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, folders);
}

// A second run of the same time text in the same folder gets a folder of its
// own: its subframe files hold its own rows, not the first run's beside
// nothing of its own.
TEST(ContinuityRun, ASecondRunOfTheSameTimeTextGetsItsOwnFolder) {
    RunFolder rf;
    testsupport::LongHeader second;
    second.seconds = "123457.000";
    const std::string path = rf.logs + "/x.log";
    ContinuityRunSettings s = rf.Settings({path});
    s.lines.mask = continuitytest::MaskOf({37});
    testsupport::writeWholeFile(path, testsupport::LongHeaderLine("RAWGPSSUBFRAMEA", {}, {"1", "7", "3", "8b00"}));
    const continuity::ContinuityRunResult first = continuity::RunContinuity(s, {});
    testsupport::writeWholeFile(path, testsupport::LongHeaderLine("RAWGPSSUBFRAMEA", second, {"1", "7", "3", "8b00"}));
    const continuity::ContinuityRunResult again = continuity::RunContinuity(s, {});
    EXPECT_TRUE(first.problems.empty() && again.problems.empty());
    const std::string root = rf.logs + "/Continue101500";
    EXPECT_EQ(first.outputRoot, root);
    EXPECT_EQ(again.outputRoot, root + "_2");
    EXPECT_EQ(testsupport::readWholeFile(root + "/x/GPSSUBFRAME/7.txt"), "  2200  123456.0000 5103 2000000\r\n");
    EXPECT_EQ(testsupport::readWholeFile(root + "_2/x/GPSSUBFRAME/7.txt"), "  2200  123457.0000 5103 2000000\r\n");
    EXPECT_EQ(again.logs.at(0).batchPath, root + "_2/x/Plot101500.bat");
}

// The example the project ships writes header field 9 as "b1f6", as real
// receivers do: every position line still gets its row.
TEST(ContinuityRun, TheShippedExampleGivesARowPerPositionLine) {
    RunFolder rf;
    const std::string path = rf.logs + "/static_example.log";
    ASSERT_TRUE(platform::copyFile(testsupport::SourceDir() + "/examples/static_example.log", path, false));
    ContinuityRunSettings s = rf.Settings({path});
    s.lines.mask = continuitytest::MaskOf({2, 4});
    const continuity::ContinuityRunResult r = continuity::RunContinuity(s, {});
    EXPECT_TRUE(r.problems.empty());
    for (const char* name : {"BestPosTime.txt", "PsrPosTime.txt"}) {
        const std::string rows = testsupport::readWholeFile(rf.logs + "/Continue101500/static_example/" + name);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 120) << name;
        EXPECT_EQ(rows.substr(0, 31), "  2340  194400.0000 0 2000020\r\n") << name;
    }
}

TEST(ContinuityRun, RefusalsCreateNothing) {
    RunFolder rf;
    testsupport::writeWholeFile(rf.logs + "/x.log", "");
    ContinuityRunSettings noLogs = rf.Settings({});
    const auto a = continuity::RunContinuity(noLogs, {});
    EXPECT_TRUE(a.refused);
    EXPECT_EQ(a.message, "Please choose ascii file firstly!");
    ContinuityRunSettings noKinds = rf.Settings({rf.logs + "/x.log"});
    noKinds.lines.mask.clear();
    const auto b = continuity::RunContinuity(noKinds, {});
    EXPECT_TRUE(b.refused);
    EXPECT_EQ(b.message, "Please choose LogType !");
    EXPECT_FALSE(platform::folderExists(rf.logs + "/Continue101500"));
}

// Without the tool the time files are still made and the run names what is missing.
TEST(ContinuityRun, AMissingToolIsNamedAndTheTimeFilesStay) {
    RunFolder rf(false);
    testsupport::writeWholeFile(rf.logs + "/x.log", testsupport::LongHeaderLine("RANGEA", {}, {"0"}));
    const auto r = continuity::RunContinuity(rf.Settings({rf.logs + "/x.log", rf.logs + "/gone.log"}), {});
    EXPECT_TRUE(r.toolMissing);
    // The loss is told first and wins: the run ends with 5, not 4.
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0], "Cannot read the log " + rf.logs + "/gone.log: it does not exist");
    EXPECT_EQ(r.problems[1], "Continuity tool not found: " + rf.exe + "/Jorvenna.exe");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(testsupport::readWholeFile(r.outputRoot + "/x/RangeTime.txt"), "  2200  123456.0000 5103 2000000\r\n");
    EXPECT_TRUE(platform::fileExists(r.outputRoot + "/gone/RangeTime.txt"));
    EXPECT_TRUE(ToolRuns(rf.record).empty());
}

// A log that cannot be opened left its folder empty of anything to look at:
// the tool runs on the other logs only.
TEST(ContinuityRun, NoToolRunOnTheFolderOfALogThatCouldNotBeRead) {
    RunFolder rf;
    testsupport::writeWholeFile(rf.logs + "/x.log", testsupport::LongHeaderLine("RANGEA", {}, {"0"}));
    const auto r = continuity::RunContinuity(rf.Settings({rf.logs + "/x.log", rf.logs + "/gone.log"}), {});
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "Cannot read the log " + rf.logs + "/gone.log: it does not exist");
    EXPECT_EQ(r.status, 5);
    const auto runs = ToolRuns(rf.record);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][1], r.outputRoot + "/x");
    EXPECT_FALSE(r.logs[1].toolStarted);
    EXPECT_FALSE(platform::fileExists(r.outputRoot + "/gone/Jorvenna.exe"));
}

TEST(ContinuityRun, AToolRunThatFailsIsReported) {
    RunFolder rf;
    testsupport::writeWholeFile(rf.logs + "/x.log", "");
    setenv("GW_STAND_IN_TOOL_STATUS", "3", 1);
    const auto r = continuity::RunContinuity(rf.Settings({rf.logs + "/x.log"}), {});
    unsetenv("GW_STAND_IN_TOOL_STATUS");
    ASSERT_EQ(r.logs.size(), 1u);
    EXPECT_EQ(r.logs[0].toolStatus, 3);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "The continuity tool ended with status 3 on " + r.outputRoot + "/x");
}

}  // namespace

// A time file the run cannot make (its name taken by a folder) loses its
// rows: the run names it by its full path and ends with 5.
TEST(ContinuityRunFaults, ATimeFileThatCannotBeMadeIsALoss) {
    RunFolder rf;
    testsupport::writeWholeFile(rf.logs + "/x.log", testsupport::LongHeaderLine("RANGEA", {}, {"0"}));
    const std::string taken = rf.other + "/x/RangeTime.txt";
    ASSERT_TRUE(platform::createFolderTree(taken));
    ContinuityRunSettings settings = rf.Settings({rf.logs + "/x.log"});
    settings.outputRoot = rf.other;
    const auto r = continuity::RunContinuity(settings, {});
    EXPECT_EQ(r.status, 5);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "Cannot write the time file " + taken);
}
