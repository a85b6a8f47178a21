// The "static" batch mode and the "-RS" automatic run as scripts use them:
// the built program started as a real process in a working folder with
// "Config" and "EXE" (the stand-in plotter as "EXE/Zembrik.exe"), its exit
// status and standard error read back.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/accuracy/stand_in_plotter.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/full_file_system.h"
#include "tests/support/hang_limit.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/quorvix_process.h"

extern char** environ;

namespace {

using testsupport::Outcome;
using testsupport::RunQuorvix;

std::string BestPosLine(const std::string& latitude, const std::string& longitude) {
    return testsupport::LongHeaderLine("BESTPOSA", {},
                                       {"SOL_COMPUTED", "NARROW_INT", latitude, longitude, "50.1234", "-8.5000",
                                        "WGS84", "0.0123", "0.0111", "0.0234", "\"123\"", "1.500", "0.000", "20",
                                        "18", "16", "14", "7", "0b", "a1", "33"});
}

// A working folder with "Config" (one named position, the report template)
// and, unless told otherwise, the stand-in plotter; logs in a folder whose
// name holds a blank and a "$".
struct WorkingFolder {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs $x");
    std::string record = dir.file("record.txt");

    explicit WorkingFolder(bool withPlotter = true) {
        platform::createFolderTree(work + "/Config");
        platform::createFolder(work + "/EXE");
        platform::createFolder(logs);
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/Static_report.xlsx", "report");
        if (withPlotter) {
            EXPECT_TRUE(standin::InstallStandInPlotter(work + "/EXE"));
        }
        testsupport::writeWholeFile(logs + "/a.log", BestPosLine("40.1", "116.2") + BestPosLine("40.3", "116.4"));
        testsupport::writeWholeFile(logs + "/b.log", BestPosLine("41.1", "117.2"));
        setenv(standin::kRecordVariable, record.c_str(), 1);
    }
    ~WorkingFolder() { unsetenv(standin::kRecordVariable); }

    // The run folders made beside the logs.
    std::vector<std::string> RunFolders() const {
        std::vector<std::string> found;
        for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
            if (e.isFolder && e.name.rfind("RTKStatic", 0) == 0) found.push_back(logs + "/" + e.name);
        return found;
    }
};

TEST(StaticBatchMode, ARunEndsZeroWithItsOutputs) {
    WorkingFolder wf;
    const Outcome o = RunQuorvix(wf.work,
                                 {wf.logs + "/a.log", wf.logs + "/b.log", "31.5", "121.25", "10", "-33.5", "-70.25",
                                  "-2.5", "1", "run_STATIC"},
                                 wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    const auto runs = wf.RunFolders();
    ASSERT_EQ(runs.size(), 1u);
    // The hour and "0000" name the run folder.
    EXPECT_EQ(runs[0].substr(runs[0].size() - 4), "0000");
    EXPECT_EQ(testsupport::readWholeFile(runs[0] + "/Static_report.xlsx"), "report");
    for (const char* log : {"a", "b"}) {
        const std::string out = runs[0] + "/" + log;
        EXPECT_EQ(testsupport::readWholeFile(out + "/realvalue.txt"),
                  "31.50000000000,121.25000000000,10.000000\n-33.50000000000,-70.25000000000,-2.500000\n");
        EXPECT_GT(platform::fileSize(out + "/bestpos.txt").value_or(0), 0u) << out;
    }
    // One plot per log, in list order, board type 1, report positions 1 and 2.
    const auto plots = standin::ReadPlotterRuns(wf.record);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(plots[0].begin() + 2, plots[0].end()),
              (std::vector<std::string>{runs[0] + "/a", runs[0] + "/a", "JPG", "realvalue.txt", "1", "0", "1"}));
    EXPECT_EQ(plots[1].back(), "2");
}

TEST(StaticBatchMode, RefusalsEndNonZeroWithTheReasonOnStandardError) {
    struct Case {
        const char* name;
        std::vector<std::string> positions;  // six position arguments and the board type
        bool withLog;
        const char* reason;
    };
    const Case cases[] = {
        {"no log", {"30.1", "114.2", "20.5", "30.1", "114.2", "20.5", "4"}, false,
         "Please Choose ASCII File Firstly!"},
        {"marked latitude", {"40*30#0.000000&", "114.2", "20.5", "30.1", "114.2", "20.5", "1"}, true,
         "Please click transfer button, transfer the value to original"},
        {"text for a height", {"30.1", "114.2", "high", "30.1", "114.2", "20.5", "1"}, true, "is not a number"},
    };
    for (const Case& c : cases) {
        WorkingFolder wf;
        std::vector<std::string> args;
        if (c.withLog) args.push_back(wf.logs + "/a.log");
        args.insert(args.end(), c.positions.begin(), c.positions.end());
        args.push_back("static");
        const Outcome o = RunQuorvix(wf.work, args, wf.dir.file("err.txt"));
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.name << ": " << o.err;
        EXPECT_TRUE(wf.RunFolders().empty()) << c.name;
    }
}

// A run that went through but could not do everything keeps what it made
// and ends with its own status, the reason on standard error: 4 without the
// plotting program, 5 when a listed log cannot be read.
TEST(StaticBatchMode, IncompleteRunsKeepTheirTablesAndEndWithTheirOwnStatus) {
    struct Case {
        bool withPlotter;
        bool missingLog;
        int status;
        const char* reason;
        std::size_t plots;
    };
    // A loss (the log that cannot be read) wins over the missing plotting
    // program; both are named.
    const Case cases[] = {
        {false, false, 4, "Plotting program not found", 0},
        {true, true, 5, "Cannot read the log", 1},
        {false, true, 5, "Cannot read the log", 0},
    };
    for (const Case& c : cases) {
        WorkingFolder wf(c.withPlotter);
        std::vector<std::string> args = {wf.logs + "/a.log"};
        if (c.missingLog) args.push_back(wf.logs + "/gone.log");
        for (const char* a : {"31.5", "121.25", "10", "31.5", "121.25", "10", "1", "static"}) args.push_back(a);
        const Outcome o = RunQuorvix(wf.work, args, wf.dir.file("err.txt"));
        EXPECT_EQ(o.status, c.status) << c.reason;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
        const auto runs = wf.RunFolders();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_GT(platform::fileSize(runs[0] + "/a/bestpos.txt").value_or(0), 0u);
        EXPECT_EQ(standin::ReadPlotterRuns(wf.record).size(), c.plots);
    }
}

// A log named relative to the working folder is made absolute before any
// batch file is written: the plot runs in the real output folder. Positions
// are read as atof reads them (a number, then blanks or other text).
TEST(StaticBatchMode, RelativeLogPathsAndPositionsReadAsAtofReadsThem) {
    WorkingFolder wf;
    const Outcome o = RunQuorvix(wf.work,
                                 {"../logs $x/a.log", "31.5 ", " 121.25", "10m", "-33.5", "-70.25east", "-2.5", "1",
                                  "static"},
                                 wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    const auto runs = wf.RunFolders();
    ASSERT_EQ(runs.size(), 1u);
    const std::string out = runs[0] + "/a";
    EXPECT_EQ(testsupport::readWholeFile(out + "/realvalue.txt"),
              "31.50000000000,121.25000000000,10.000000\n-33.50000000000,-70.25000000000,-2.500000\n");
    const auto plots = standin::ReadPlotterRuns(wf.record);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0][2], out);  // the batch file's "cd" line named the real folder
    EXPECT_EQ(out.front(), '/');
}

// A working folder whose table of positions is missing: the batch mode
// refuses with the file named.
TEST(StaticBatchMode, NoTableOfPositionsRefuses) {
    WorkingFolder wf;
    ASSERT_TRUE(platform::deleteFile(wf.work + "/Config/AllRealValue.txt"));
    const Outcome o = RunQuorvix(wf.work,
                                 {wf.logs + "/a.log", "31.5", "121.25", "10", "31.5", "121.25", "10", "1", "static"},
                                 wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(wf.work + "/Config/AllRealValue.txt doesn't exist"), std::string::npos) << o.err;
    EXPECT_TRUE(wf.RunFolders().empty());
}

// A full disk under the run folder: the run ends with 5 and names what it
// could not write.
TEST(StaticBatchMode, AFullDiskEndsWithFiveAndNamesTheFiles) {
    WorkingFolder wf;
    testsupport::FullFileSystem full(wf.dir.file("small"));
    const std::string logs = wf.dir.file("small/logs");
    std::vector<std::string> folders = {logs};
    std::vector<std::string> links;
    if (!full.mounted()) {
        // The run folder is named after the hour the run starts in: both
        // hours a run started now can meet, however slow, are prepared.
        const std::time_t now = std::time(nullptr);
        const std::time_t latest = now + std::chrono::duration_cast<std::chrono::seconds>(testsupport::kHangLimit).count();
        for (const std::time_t t : {now, latest}) {
            std::tm local{};
            localtime_r(&t, &local);
            char leaf[32];
            std::snprintf(leaf, sizeof leaf, "/RTKStatic%02d0000", local.tm_hour);
            if (!folders.empty() && folders.back() == logs + leaf + "/a") continue;
            folders.push_back(logs + leaf);
            folders.push_back(logs + leaf + "/a");
            links.push_back(logs + leaf + "/a/realvalue.txt");
        }
    }
    ASSERT_TRUE(platform::createFolder(logs));
    testsupport::writeWholeFile(logs + "/a.log", BestPosLine("40.1", "116.2"));
    folders.erase(folders.begin());
    ASSERT_TRUE(full.fill(folders, links));
    const Outcome o = RunQuorvix(wf.work, {logs + "/a.log", "31.5", "121.25", "10", "31.5", "121.25", "10", "1", "static"},
                                 wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("/a/realvalue.txt"), std::string::npos) << o.err;
}

TEST(StaticAutomaticRun, RsProcessesTheConfiguredLogsAndEndsZero) {
    WorkingFolder wf;
    CAutoTestConfig config;
    config.m_folder = wf.logs.c_str();
    config.m_runStatic = true;
    config.m_fileCount = 2;
    config.m_filePaths[0] = (wf.logs + "/a.log").c_str();
    config.m_filePaths[1] = (wf.logs + "/b.log").c_str();
    ASSERT_TRUE(config.Save());
    const Outcome o = RunQuorvix(wf.work, {"-RS", "-PATH", wf.logs}, wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    const auto runs = wf.RunFolders();
    ASSERT_EQ(runs.size(), 1u);
    // Master and slave are the first named position.
    EXPECT_EQ(testsupport::readWholeFile(runs[0] + "/b/realvalue.txt"),
              "22.50000000000,113.25000000000,30.500000\n22.50000000000,113.25000000000,30.500000\n");
    EXPECT_EQ(standin::ReadPlotterRuns(wf.record).size(), 2u);

    // A configuration without the Static item: nothing to do, status 0 at once.
    config.m_runStatic = false;
    ASSERT_TRUE(config.Save());
    platform::deleteFile(wf.record);
    EXPECT_EQ(RunQuorvix(wf.work, {"-RS", "-PATH", wf.logs}, wf.dir.file("err.txt")).status, 0);
    EXPECT_TRUE(standin::ReadPlotterRuns(wf.record).empty());

    // A working folder without its table of positions cannot set the page up: refused at once.
    config.m_runStatic = true;
    ASSERT_TRUE(config.Save());
    ASSERT_TRUE(platform::deleteFile(wf.work + "/Config/AllRealValue.txt"));
    const Outcome refused = RunQuorvix(wf.work, {"-RS", "-PATH", wf.logs}, wf.dir.file("err.txt"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(wf.work + "/Config/AllRealValue.txt doesn't exist"), std::string::npos) << refused.err;
    EXPECT_TRUE(standin::ReadPlotterRuns(wf.record).empty());
}

}  // namespace

namespace {

// SIGTERM in the middle of a run stops it as closing the window does: after
// the line being read, tables closed on a whole row, the plotting program
// ended, status 5 and the reason on standard error.
TEST(StaticBatchMode, SigtermMidRunStopsAfterAWholeLineAndEndsWithFive) {
    WorkingFolder wf(false);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, wf.work + "/EXE/Zembrik.exe", false));
    const std::string pids = wf.dir.file("plotter pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    // Logs long enough to be mid-run when the first table shows; the
    // plotting program sleeps, so a fast machine is mid-run all the same.
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += BestPosLine("40." + std::to_string(i), "116.2");
    for (const char* name : {"a", "b", "c"}) {
        std::string log;
        for (int i = 0; i < 20; ++i) log += lines;
        testsupport::writeWholeFile(wf.logs + "/" + name + ".log", log);
    }
    const std::string err = wf.dir.file("err.txt");
    const pid_t pid = testsupport::StartQuorvix(
        wf.work,
        {wf.logs + "/a.log", wf.logs + "/b.log", wf.logs + "/c.log", "31.5", "121.25", "10", "-33.5", "-70.25",
         "-2.5", "1", "static"},
        err);
    ASSERT_GT(pid, 0);
    const bool tableShown = testsupport::PollUntil([&] {
        const auto runs = wf.RunFolders();
        return !runs.empty() && platform::fileSize(runs[0] + "/a/bestpos.txt").value_or(0) > 0;
    });
    EXPECT_TRUE(tableShown);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
    unsetenv(testsupport::kSleepingToolPidsVariable);

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped after the line it was reading"), std::string::npos)
        << o.err;
    const auto runs = wf.RunFolders();
    ASSERT_EQ(runs.size(), 1u);
    int tables = 0;
    for (const char* name : {"a", "b", "c"}) {
        for (const auto& e : platform::listFolder(runs[0] + "/" + name).value_or(std::vector<platform::FolderEntry>{})) {
            if (e.isFolder || e.name.size() < 4 || e.name.substr(e.name.size() - 4) != ".txt") continue;
            const std::string bytes = testsupport::readWholeFile(runs[0] + "/" + name + "/" + e.name);
            EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << name << "/" << e.name;
            ++tables;
        }
    }
    EXPECT_GT(tables, 0);
    for (const auto& [tool, helper] : testsupport::SleepingToolRuns(pids)) {
        EXPECT_TRUE(testsupport::PollUntil([tool = tool] { return testsupport::ProcessGone(tool); })) << tool;
        EXPECT_TRUE(testsupport::PollUntil([helper = helper] { return testsupport::ProcessGone(helper); })) << helper;
    }
}

// SIGTERM while the run only waits for its plotting program: standard error
// says that the run was stopped while it waited and that the program was
// ended by the stop, not that the program failed.
TEST(StaticBatchMode, ARunStoppedWhileItWaitsSaysTheProgramWasEnded) {
    WorkingFolder wf(false);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, wf.work + "/EXE/Zembrik.exe", false));
    const std::string pids = wf.dir.file("plotter pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    const std::string err = wf.dir.file("err.txt");
    const pid_t pid = testsupport::StartQuorvix(
        wf.work, {wf.logs + "/b.log", "31.5", "121.25", "10", "-33.5", "-70.25", "-2.5", "1", "static"}, err);
    unsetenv(testsupport::kSleepingToolPidsVariable);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(pids).empty(); }));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const Outcome o = testsupport::WaitForQuorvix(pid, err);

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("The plotting program was ended when the run was stopped in "), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("ended with status"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while it waited for an outside program; that "
                         "program was ended"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("after the line it was reading"), std::string::npos) << o.err;
}

// SIGINT to "-AUTO" while its "-RS" copy waits for its plotting program: the
// copy is asked to stop first and its program only once it has taken the
// request, so the copy finds its program still running, ends it itself and
// names the stop as one that came while it waited for an outside program,
// which was ended; so does "-AUTO". Neither says "after the line it was
// reading". The copy is held (SIGSTOP) while the request reaches it: its
// program runs on until it has taken it.
TEST(StaticAutomaticRun, AStopWhileTheCopyWaitsForItsPlotterNamesTheWait) {
    WorkingFolder wf(false);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, wf.work + "/EXE/Zembrik.exe", false));
    const std::string pids = wf.dir.file("plotter pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    CAutoTestConfig config;
    config.m_folder = wf.logs.c_str();
    config.m_runStatic = true;
    config.m_fileCount = 1;
    config.m_filePaths[0] = (wf.logs + "/a.log").c_str();
    ASSERT_TRUE(config.Save());
    const std::string err = wf.dir.file("err.txt");
    const pid_t automatic = testsupport::StartQuorvix(wf.work, {"-AUTO", "-PATH", wf.logs}, err);
    unsetenv(testsupport::kSleepingToolPidsVariable);
    ASSERT_GT(automatic, 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(pids).empty(); }));
    const auto runs = testsupport::SleepingToolRuns(pids);
    ASSERT_FALSE(runs.empty());
    const int tool = runs[0].first;
    const int copy = testsupport::FactsOf(tool).parent;
    ASSERT_EQ(testsupport::FactsOf(copy).parent, automatic);
    ASSERT_EQ(kill(copy, SIGSTOP), 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::HeldBySignal(copy); }));
    ASSERT_EQ(kill(automatic, SIGINT), 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::SignalPendingIn(copy, SIGTERM); }));
    EXPECT_FALSE(testsupport::ProcessGone(tool));
    EXPECT_FALSE(testsupport::SignalPendingIn(tool, SIGTERM));
    ASSERT_EQ(kill(copy, SIGCONT), 0);
    const Outcome o = testsupport::WaitForQuorvix(automatic, err);

    EXPECT_EQ(o.status, 5) << o.err;
    for (const char* signal : {"SIGTERM", "SIGINT"}) {
        EXPECT_NE(o.err.find(std::string("quorvix: ") + signal +
                             ": the run was stopped while it waited for an outside program; that program was ended"),
                  std::string::npos)
            << signal << "\n" << o.err;
    }
    EXPECT_EQ(o.err.find("after the line it was reading"), std::string::npos) << o.err;
    for (const int pid : {copy, tool, runs[0].second}) EXPECT_TRUE(testsupport::ProcessGone(pid)) << pid;
}

// SIGTERM to "-AUTO" while its "-RS" copy waits for a plotting program that
// ignores SIGTERM and whose helper runs in a session of its own: when the
// run has ended (5), neither the copy nor the program nor its helper runs
// any more.
TEST(StaticAutomaticRun, AStoppedAutoRunLeavesNoProcessOfItsCopyRunning) {
    WorkingFolder wf(false);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, wf.work + "/EXE/Zembrik.exe", false));
    const std::string pids = wf.dir.file("plotter pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    setenv("GW_SLEEPING_TOOL_IGNORE_TERM", "1", 1);
    setenv("GW_SLEEPING_TOOL_OWN_SESSION", "1", 1);
    CAutoTestConfig config;
    config.m_folder = wf.logs.c_str();
    config.m_runStatic = true;
    config.m_fileCount = 1;
    config.m_filePaths[0] = (wf.logs + "/a.log").c_str();
    ASSERT_TRUE(config.Save());
    const std::string err = wf.dir.file("err.txt");
    const pid_t automatic = testsupport::StartQuorvix(wf.work, {"-AUTO", "-PATH", wf.logs}, err);
    unsetenv(testsupport::kSleepingToolPidsVariable);
    unsetenv("GW_SLEEPING_TOOL_IGNORE_TERM");
    unsetenv("GW_SLEEPING_TOOL_OWN_SESSION");
    ASSERT_GT(automatic, 0);
    const bool plotting = testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(pids).empty(); });
    const auto runs = testsupport::SleepingToolRuns(pids);
    const int tool = runs.empty() ? 0 : runs[0].first;
    const int helper = runs.empty() ? 0 : runs[0].second;
    // The plotting program runs under the batch runner of the copy.
    const int copy = testsupport::FactsOf(tool).parent;
    EXPECT_TRUE(plotting);
    EXPECT_NE(copy, automatic);
    EXPECT_EQ(testsupport::FactsOf(copy).parent, automatic);
    ASSERT_EQ(kill(automatic, SIGTERM), 0);
    const Outcome o = testsupport::WaitForQuorvix(automatic, err);

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while it waited for an outside program"),
              std::string::npos)
        << o.err;
    for (const int pid : {copy, tool, helper}) {
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(testsupport::ProcessGone(pid)) << pid;
        if (pid > 0 && !testsupport::ProcessGone(pid)) kill(pid, SIGKILL);  // left over only when the test fails
    }
}

}  // namespace

namespace {

// A stop while the plotting program runs, when that program (which ignores
// SIGTERM) has left behind a background job and a process in a session of
// its own, both without their parent, as a script's "tool &" and a daemon
// do: once the program has ended (5), none of the recorded processes runs,
// in "static" and in "-AUTO" (whose copy runs "static"), on SIGTERM and on
// a hang-up (SIGHUP), also one that comes while the SIGTERM stop ends the
// programs, and also when standard error has gone with the terminal (its
// reader has ended: a write to it fails and raises SIGPIPE). A hang-up that
// was ignored when the program started (nohup) stops nothing: the run goes
// on to its end and its normal status, also when the hang-up reaches the
// copy of an -AUTO run, which a hang-up stops like its starter otherwise.
TEST(StaticBatchMode, AStopEndsWhatThePlotterLeftWithoutItsParent) {
    struct Case {
        int signal;
        int then;  // a second signal, 0: none
        bool automatic;
        bool errorGone;
        bool hangUpIgnored = false;  // started as nohup starts it
        bool copyToo = false;        // the signal reaches the -AUTO run's copy too
    };
    for (const Case c : {Case{SIGTERM, 0, false, false}, Case{SIGTERM, 0, true, false},
                         Case{SIGHUP, 0, false, false}, Case{SIGTERM, SIGHUP, false, false},
                         Case{SIGHUP, 0, false, true}, Case{SIGHUP, 0, true, true},
                         Case{SIGHUP, 0, true, false, false, true}, Case{SIGHUP, 0, false, false, true},
                         Case{SIGHUP, 0, true, false, true, true}}) {
        SCOPED_TRACE(std::string(c.automatic ? "-AUTO" : "static") + (c.signal == SIGHUP ? ", SIGHUP" : ", SIGTERM") +
                     (c.then == SIGHUP ? " then SIGHUP" : "") + (c.errorGone ? ", standard error gone" : "") +
                     (c.hangUpIgnored ? ", started with SIGHUP ignored" : "") + (c.copyToo ? ", to the copy too" : ""));
        WorkingFolder wf(false);
        ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, wf.work + "/EXE/Zembrik.exe", false));
        const std::string pids = wf.dir.file("plotter pids");
        setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
        setenv("GW_SLEEPING_TOOL_IGNORE_TERM", "1", 1);
        setenv("GW_SLEEPING_TOOL_ORPHANS", "1", 1);
        // A run the hang-up does not stop waits for its plotter to end by itself.
        if (c.hangUpIgnored) setenv("GW_SLEEPING_TOOL_SECONDS", "8", 1);
        std::vector<std::string> args = {wf.logs + "/b.log", "31.5", "121.25", "10", "-33.5", "-70.25", "-2.5", "1",
                                         "static"};
        if (c.automatic) {
            CAutoTestConfig config;
            config.m_folder = wf.logs.c_str();
            config.m_runStatic = true;
            config.m_fileCount = 1;
            config.m_filePaths[0] = (wf.logs + "/a.log").c_str();
            ASSERT_TRUE(config.Save());
            args = {"-AUTO", "-PATH", wf.logs};
        }
        // With standard error gone, it is a pipe whose reader the test ends before the signal.
        const std::string err = wf.dir.file("err.txt");
        int reader = -1;
        if (c.errorGone) {
            ASSERT_EQ(::mkfifo(err.c_str(), 0600), 0);
            reader = ::open(err.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
        }
        // The program inherits the hang-up's disposition from this process.
        struct sigaction startedWith {};
        startedWith.sa_handler = c.hangUpIgnored ? SIG_IGN : SIG_DFL;
        struct sigaction ours {};
        ASSERT_EQ(sigaction(SIGHUP, &startedWith, &ours), 0);
        const pid_t pid = testsupport::StartQuorvix(wf.work, args, err);
        sigaction(SIGHUP, &ours, nullptr);
        unsetenv(testsupport::kSleepingToolPidsVariable);
        unsetenv("GW_SLEEPING_TOOL_IGNORE_TERM");
        unsetenv("GW_SLEEPING_TOOL_ORPHANS");
        unsetenv("GW_SLEEPING_TOOL_SECONDS");
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(pids).empty(); }));
        const std::vector<int> orphans = testsupport::SleepingToolOrphans(pids);
        EXPECT_EQ(orphans.size(), 2u);
        std::vector<int> recorded = orphans;
        std::vector<int> plotter;
        for (const auto& [tool, helper] : testsupport::SleepingToolRuns(pids)) {
            recorded.push_back(tool);
            recorded.push_back(helper);
            plotter.push_back(tool);
            plotter.push_back(helper);
        }
        for (const int p : recorded) EXPECT_FALSE(testsupport::ProcessGone(p)) << p;
        // The plotting program runs under the batch runner of the copy.
        const int copy = c.copyToo && !plotter.empty() ? testsupport::FactsOf(plotter[0]).parent : 0;
        if (c.copyToo) {
            ASSERT_GT(copy, 0);
            ASSERT_NE(copy, pid);
        }
        if (reader >= 0) ::close(reader);
        ASSERT_EQ(kill(pid, c.signal), 0);
        if (c.copyToo) {
            ASSERT_EQ(kill(copy, c.signal), 0);
        }
        if (c.then != 0) {
            ASSERT_EQ(kill(pid, c.then), 0);
        }
        // The hang-up came while the plotter ran: the row shows what it did.
        if (c.hangUpIgnored) {
            for (const int p : plotter) EXPECT_FALSE(testsupport::ProcessGone(p)) << p;
        }
        const Outcome o = testsupport::WaitForQuorvix(pid, err);

        if (c.hangUpIgnored) {
            // The run did all its work: the plotter ended with 0 by itself.
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.err.find("the run was stopped"), std::string::npos) << o.err;
            EXPECT_EQ(o.err.find("SIGHUP"), std::string::npos) << o.err;
            EXPECT_EQ(o.err.find("exit status"), std::string::npos) << o.err;
            for (const int p : plotter) EXPECT_TRUE(testsupport::ProcessGone(p)) << p;
            for (const int p : orphans) {
                if (p > 0 && !testsupport::ProcessGone(p)) kill(p, SIGKILL);  // they end by themselves, later
            }
            continue;
        }
        EXPECT_EQ(o.status, 5) << o.err;
        // Two signals at once: the system may hand on either first.
        if (!c.errorGone) {
            const std::string named = c.then != 0 ? "" : (c.signal == SIGHUP ? "quorvix: SIGHUP" : "quorvix: SIGTERM");
            EXPECT_NE(o.err.find(named + ": the run was stopped"), std::string::npos) << o.err;
        }
        for (const int p : recorded) {
            EXPECT_GT(p, 0);
            EXPECT_TRUE(testsupport::ProcessGone(p)) << p;
            if (p > 0 && !testsupport::ProcessGone(p)) kill(p, SIGKILL);  // left over only when the test fails
        }
    }
}

}  // namespace

namespace {

// A log cut while the run extracts it: the run is held while it reads the
// log, the log is cut, and the run goes on. The cut log is a loss (5,
// named), and like a log that cannot be read it gets no plot: the plotting
// program runs on the whole log before it only.
TEST(StaticBatchMode, ALogCutWhileItIsReadIsNotPlotted) {
    WorkingFolder wf;
    const std::string big = wf.logs + "/big.log";
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += BestPosLine("40." + std::to_string(i), "116.2");
    testsupport::writeWholeFile(big, lines);
    // The rest of the log is a hole: no blocks on disk.
    if (::truncate(big.c_str(), static_cast<off_t>(1ll << 30)) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file of 1 GiB";
    const std::string err = wf.dir.file("err.txt");
    const pid_t pid = testsupport::StartQuorvix(
        wf.work, {wf.logs + "/a.log", big, "31.5", "121.25", "10", "31.5", "121.25", "10", "1", "static"}, err);
    ASSERT_GT(pid, 0);
    bool cut = false;
    const bool gated = testsupport::PollUntil([&] {
        if (testsupport::ProcessGone(pid)) return true;
        // The engine reads the log through a second descriptor while its
        // first holds the log open: with both open the reading is under way.
        if (testsupport::OpenCountOf(pid, big) < 2) return false;
        kill(pid, SIGSTOP);
        testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); });
        if (testsupport::OpenCountOf(pid, big) >= 2)
            cut = ::truncate(big.c_str(), static_cast<off_t>(lines.size() / 2)) == 0;
        kill(pid, SIGCONT);
        return cut;
    });
    const Outcome o = testsupport::WaitForQuorvix(pid, err);
    ASSERT_TRUE(gated && cut) << "the run ended before the log was cut: " << o.status << " " << o.err;

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("The log " + big + " changed while it was read"), std::string::npos) << o.err;
    const auto plots = standin::ReadPlotterRuns(wf.record);
    ASSERT_EQ(plots.size(), 1u);
    const auto runs = wf.RunFolders();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(plots[0][2], runs[0] + "/a");
}

}  // namespace
