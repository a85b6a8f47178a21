// The "mfg" batch mode, the "-N" automatic run and an "-AUTO" run with its
// "Noise" item, as scripts use them: the built program started as a real
// process in a working folder whose "EXE" holds stand-ins for the outside
// programs; its exit status, standard error and outputs read back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/receiver_log_lines.h"
#include "tests/support/shared_data.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/nmea_kml/kml_run_setup.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/app/pages/quorvix_process.h"

extern char** environ;

namespace {

using noisetest::RunsOf;

using testsupport::Outcome;
using testsupport::RangeLog;
using testsupport::RunQuorvix;

const std::vector<std::string> kAllTools = {"Vimbrel.exe", "Trevanik.exe", "Haldune.exe", "Yandrel.exe"};

struct WorkingFolder {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string line = dir.file("line");
    std::string golden = dir.file("golden/g.bin");
    std::string record = dir.file("record.txt");

    explicit WorkingFolder(const std::vector<std::string>& tools = kAllTools) {
        platform::createFolderTree(work + "/Config");
        platform::createFolder(line);
        platform::createFolder(dir.file("golden"));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/MFGResult.xlsx", "template");
        testsupport::writeWholeFile(work + "/Config/config.txt", "config");
        EXPECT_TRUE(noisetest::InstallStandIns(work + "/EXE", tools));
        testsupport::writeWholeFile(line + "/L1.bin", RangeLog("1000.000"));
        testsupport::writeWholeFile(line + "/L2.bin", RangeLog("2000.000"));
        testsupport::writeWholeFile(line + "/notes.txt", "not a log");
        testsupport::writeWholeFile(golden, RangeLog("10.000"));
        setenv(noisetest::kRecordVariable, record.c_str(), 1);
    }
    ~WorkingFolder() { unsetenv(noisetest::kRecordVariable); }

    std::vector<noisetest::ToolRun> Runs() const { return noisetest::ReadToolRuns(record); }

    // Entries of a folder whose names begin with the prefix.
    static std::vector<std::string> Named(const std::string& folder, const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
            if (e.name.rfind(prefix, 0) == 0) found.push_back(folder + "/" + e.name);
        return found;
    }

    std::vector<std::string> MfgArgs(const std::string& folder, const std::string& latitude = "22.5") const {
        return {golden, folder, "KE242", "7.5", "11", "21", "3", "0.6", latitude, "113.25", "30.5", "3", "0", "mfg"};
    }
};

TEST(MfgBatchMode, AGoldenRunOfAnRhBoardWritesJobsAndVerdicts) {
    WorkingFolder wf;
    const Outcome o = RunQuorvix(wf.work, wf.MfgArgs(wf.line), wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    const auto results = WorkingFolder::Named(wf.line, "MFGResult_");
    ASSERT_EQ(results.size(), 1u);
    // Each log: the plain job and the "OnlyRH" job, then the verdict over their two result lines.
    EXPECT_EQ(testsupport::readWholeFile(results[0]),
              "t,L1,Yes,KE242\r\nt,L1,Yes,KE242V\r\n***********L1,Yes,**************\r\n"
              "t,L2,Yes,KE242\r\nt,L2,Yes,KE242V\r\n***********L2,Yes,**************\r\n");
    const auto runFolders = WorkingFolder::Named(wf.line, "Noise");
    ASSERT_EQ(runFolders.size(), 1u);
    const std::string time = runFolders[0].substr(runFolders[0].size() - 6);
    EXPECT_EQ(results[0], wf.line + "/MFGResult_" + time + ".txt");
    const std::string plain = runFolders[0] + "/g--L1", rh = runFolders[0] + "/g--L1--H";
    // The station from the command line, the elevation mask, and the start
    // from the folder's first log plus the offset (3 minutes).
    EXPECT_EQ(testsupport::readWholeFile(plain + "/GPSGAL/control.txt"),
              "SetRefCoor 22.500000000 113.250000000 30.500000\r\n"
              "SetMatchedInterval 10\r\nSetEleMask 7.500000\r\nSetElECNO 20.000000\r\n"
              "SetStartTime 2200 1180.000000\r\nSetEndTime 2200 87580.000000\r\n"
              "SetUseGloInRTK false\r\nSetUseBD2InRTK false\r\nSETRECEIVERTYPE KORVANA\r\n");
    EXPECT_NE(testsupport::readWholeFile(rh + "/BD2GLO/control.txt").find("\r\nONLYRANGEH\r\n"), std::string::npos);
    const auto runs = wf.Runs();
    const auto plots = RunsOf(runs, "Vimbrel.exe");
    ASSERT_EQ(plots.size(), 4u);
    EXPECT_EQ(plots[0].args,
              (std::vector<std::string>{plain, "KE242", "7.50", "0", "-10.00", "20.00", "0.00000", "0.00000", "11",
                                        "21", "3", "0.6", "1", "0", "0", results[0], "Quorvix d240320_o20055"}));
    EXPECT_EQ(plots[1].args[0], rh);
    EXPECT_EQ(plots[1].args[1], "KE242V");
    EXPECT_EQ(RunsOf(runs, "Trevanik.exe").size(), 8u);
    const auto haldune = RunsOf(runs, "Haldune.exe");
    ASSERT_EQ(haldune.size(), 4u);
    EXPECT_EQ(haldune[0].args, (std::vector<std::string>{wf.line + "/L1.bin", plain + "//"}));
}

// Two runs in one production folder in the same second: the later one gets
// a result file of its own ("_2"), as it gets a run folder of its own, and
// the earlier run's file is left as it was. The earlier run is stood for by
// its result file, made beforehand for every second of the next minutes.
TEST(MfgBatchMode, ARunOfTheSameSecondWritesItsOwnResultFile) {
    WorkingFolder wf;
    const std::string earlier = "t,L9,Yes,KE242\r\n";
    const std::time_t now = std::time(nullptr);
    for (int s = -2; s < 600; ++s) {
        const std::time_t at = now + s;
        std::tm local{};
        localtime_r(&at, &local);
        char name[32];
        std::snprintf(name, sizeof name, "MFGResult_%02d%02d%02d.txt", local.tm_hour, local.tm_min, local.tm_sec);
        testsupport::writeWholeFile(wf.line + "/" + name, earlier);
    }
    const Outcome o = RunQuorvix(wf.work, wf.MfgArgs(wf.line), wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    const auto runFolders = WorkingFolder::Named(wf.line, "Noise");
    ASSERT_EQ(runFolders.size(), 1u);
    const std::string time = runFolders[0].substr(runFolders[0].size() - 6);
    const std::string own = wf.line + "/MFGResult_" + time + "_2.txt";
    EXPECT_EQ(testsupport::readWholeFile(wf.line + "/MFGResult_" + time + ".txt"), earlier);
    ASSERT_TRUE(platform::fileExists(own));
    EXPECT_EQ(testsupport::readWholeFile(own),
              "t,L1,Yes,KE242\r\nt,L1,Yes,KE242V\r\n***********L1,Yes,**************\r\n"
              "t,L2,Yes,KE242\r\nt,L2,Yes,KE242V\r\n***********L2,Yes,**************\r\n");
    // The plotter was handed the run's own file.
    const auto plots = RunsOf(wf.Runs(), "Vimbrel.exe");
    ASSERT_FALSE(plots.empty());
    EXPECT_EQ(plots[0].args[15], own);
}

TEST(MfgBatchMode, RefusalsAndMissingProgramsEndWithTheirStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> tools;
        int logs;  // logs left in the production folder
        std::string latitude;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"one log", kAllTools, 1, "22.5", 1, "Only 1 binary file in the choosing folder, make sure more than 2!"},
        {"no log", kAllTools, 0, "22.5", 1, "No binary files in the choosing folder, please check the path!"},
        {"a latitude that is not a number", kAllTools, 2, "north", 1, "argument 9 \"north\" is not a number"},
        {"no plotter", {"Trevanik.exe", "Haldune.exe"}, 2, "22.5", 4, "/EXE/Vimbrel.exe does not exist"},
        {"no processor", {"Vimbrel.exe", "Haldune.exe"}, 2, "22.5", 4, "/EXE/Trevanik.exe does not exist"},
    };
    for (const Case& c : cases) {
        WorkingFolder wf(c.tools);
        if (c.logs < 2) platform::deleteFile(wf.line + "/L2.bin");
        if (c.logs < 1) platform::deleteFile(wf.line + "/L1.bin");
        const Outcome o = RunQuorvix(wf.work, wf.MfgArgs(wf.line, c.latitude), wf.dir.file("err.txt"));
        EXPECT_EQ(o.status, c.status) << c.name << ": " << o.err;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.name << ": " << o.err;
        // A missing program: what was prepared stays.
        EXPECT_EQ(WorkingFolder::Named(wf.line, "Noise").size(), c.status == 4 ? 1u : 0u) << c.name;
    }
}

// The auto-test configuration of the production folder, with the Noise item or without.
void SaveConfig(const std::string& folder, const std::vector<std::string>& logs, bool noise) {
    CAutoTestConfig config;
    config.m_folder = folder.c_str();
    config.m_runNoise = noise;
    config.m_fileCount = static_cast<int>(logs.size());
    for (std::size_t i = 0; i < logs.size(); ++i) config.m_filePaths[i] = (folder + "/" + logs[i]).c_str();
    ASSERT_TRUE(config.Save());
}

TEST(NoiseAutomaticRun, NConvertsTheConfiguredLogsAndRunsTheRing) {
    WorkingFolder wf;
    testsupport::writeWholeFile(wf.line + "/a.log", RangeLog("100.000"));
    testsupport::writeWholeFile(wf.line + "/b.log", RangeLog("200.000"));
    SaveConfig(wf.line, {"a.log", "b.log"}, true);
    const Outcome o = RunQuorvix(wf.work, {"-N", "-PATH", wf.line}, wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    const auto runs = wf.Runs();
    const auto converted = RunsOf(runs, "Yandrel.exe");
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_EQ(converted[0].args, (std::vector<std::string>{wf.line + "/a.log", "-batch", "-b"}));
    // The converter's batch file went; the converted logs are the ones processed.
    EXPECT_FALSE(platform::fileExists(wf.line + "/a.bat"));
    const auto processor = RunsOf(runs, "Trevanik.exe");
    ASSERT_EQ(processor.size(), 2u);
    EXPECT_EQ(processor[0].args,
              (std::vector<std::string>{"-c", "control.txt", "-b", wf.line + "/a.BIN", "-r", wf.line + "/b.BIN"}));
    const auto plots = RunsOf(runs, "Vimbrel.exe");
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].args[1], "");  // the automatic run names no board
    // The result file goes beside the test folder.
    EXPECT_EQ(WorkingFolder::Named(wf.dir.path(), "MFGResult_").size(), 1u);

    // A configuration without the Noise item: nothing is asked of this
    // copy; it ends 0 at once, also without the plotter.
    SaveConfig(wf.line, {"a.log", "b.log"}, false);
    const Outcome notAsked = RunQuorvix(wf.work, {"-N", "-PATH", wf.line}, wf.dir.file("err.txt"));
    EXPECT_EQ(notAsked.status, 0) << notAsked.err;
    const std::string plotter = wf.work + "/EXE/Vimbrel.exe";
    ASSERT_TRUE(platform::moveFile(plotter, wf.work + "/EXE/away"));
    EXPECT_EQ(RunQuorvix(wf.work, {"-N", "-PATH", wf.line}, wf.dir.file("err.txt")).status, 0);
    // No plotter when the noise test is asked: the automatic start cannot
    // work and ends at once with 4.
    SaveConfig(wf.line, {"a.log", "b.log"}, true);
    const Outcome noPlotter = RunQuorvix(wf.work, {"-N", "-PATH", wf.line}, wf.dir.file("err.txt"));
    EXPECT_EQ(noPlotter.status, 4);
    EXPECT_NE(noPlotter.err.find("Vimbrel.exe doesn't exist in the same folder with Quorvix.exe"), std::string::npos)
        << noPlotter.err;
    ASSERT_TRUE(platform::moveFile(wf.work + "/EXE/away", plotter));
    // No converter: named, and the run ends with 4.
    SaveConfig(wf.line, {"a.log", "b.log"}, true);
    ASSERT_TRUE(platform::deleteFile(wf.work + "/EXE/Yandrel.exe"));
    const Outcome missing = RunQuorvix(wf.work, {"-N", "-PATH", wf.line}, wf.dir.file("err.txt"));
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("/EXE/Yandrel.exe does not exist"), std::string::npos) << missing.err;
}

// An automatic run takes its test folder: while one runs (its "-N" copy
// waiting for the converter), a second "-N" or "-AUTO" run on the folder is
// refused with 1 and runs nothing; a run that died (SIGKILL) leaves no hold
// behind, and the next run on the folder does its work.
TEST(NoiseAutomaticRun, ARunOnAFolderBeingRunIsRefusedAndADeadRunBlocksNobody) {
    WorkingFolder wf;
    testsupport::writeWholeFile(wf.line + "/a.log", RangeLog("100.000"));
    testsupport::writeWholeFile(wf.line + "/b.log", RangeLog("200.000"));
    SaveConfig(wf.line, {"a.log", "b.log"}, true);
    const std::string converter = wf.work + "/EXE/Yandrel.exe";
    ASSERT_TRUE(platform::moveFile(converter, wf.work + "/EXE/converter"));
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, converter, false));
    const std::string pids = wf.dir.file("converter pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    setenv("GW_SLEEPING_TOOL_SECONDS", "600", 1);
    const auto converterRuns = [&] { return testsupport::SleepingToolRuns(pids).size(); };
    const auto endConverters = [&] {
        for (const auto& [tool, helper] : testsupport::SleepingToolRuns(pids)) {
            kill(tool, SIGKILL);
            kill(helper, SIGKILL);
        }
    };

    // Held by an "-AUTO" run through its "-N" copy.
    const std::string errA = wf.dir.file("errA.txt");
    const pid_t automatic = testsupport::StartQuorvix(wf.work, {"-AUTO", "-PATH", wf.line}, errA);
    ASSERT_GT(automatic, 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return converterRuns() == 1; }));
    // The folder is named in full however it was typed.
    const struct {
        const char* word;
        std::string folder;
    } secondRuns[] = {{"-N", wf.line}, {"-AUTO", wf.line}, {"-RS", "../line"}, {"-CT", "../line"}};
    for (const auto& [word, folder] : secondRuns) {
        const Outcome refused = testsupport::RunQuorvixWithin(wf.work, {word, "-PATH", folder}, wf.dir.file("err.txt"));
        EXPECT_EQ(refused.status, 1) << word << ": " << refused.err;
        EXPECT_NE(refused.err.find("the test folder " + wf.line + " is being run by another automatic run"),
                  std::string::npos)
            << word << ": " << refused.err;
        EXPECT_EQ(converterRuns(), 1u) << word;
    }
    ASSERT_EQ(kill(automatic, SIGTERM), 0);
    EXPECT_EQ(testsupport::WaitForQuorvix(automatic, errA).status, 5);
    endConverters();

    // Held by an "-N" run that is killed while its converter runs.
    const pid_t killed = testsupport::StartQuorvix(wf.work, {"-N", "-PATH", wf.line}, wf.dir.file("errK.txt"));
    ASSERT_GT(killed, 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return converterRuns() == 2; }));
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    EXPECT_EQ(testsupport::WaitForQuorvix(killed, wf.dir.file("errK.txt")).status, 128 + SIGKILL);
    endConverters();
    unsetenv(testsupport::kSleepingToolPidsVariable);
    unsetenv("GW_SLEEPING_TOOL_SECONDS");

    ASSERT_TRUE(platform::deleteFile(converter));
    ASSERT_TRUE(platform::moveFile(wf.work + "/EXE/converter", converter));
    const Outcome next = testsupport::RunQuorvixWithin(wf.work, {"-N", "-PATH", wf.line}, wf.dir.file("err.txt"));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(RunsOf(wf.Runs(), "Yandrel.exe").size(), 2u);
}

// A hold of the test folder that the run's caller has and hands it (`flock
// <folder> quorvix -AUTO -PATH <folder>`, a shell's shared lock on the
// folder as its descriptor 7) is another's: the run is refused with 1 and
// runs nothing, and the caller's lock is as it was (shared stays shared).
TEST(NoiseAutomaticRun, AHoldTheCallerHandsRefusesTheRunAndStaysAsItWas) {
    WorkingFolder wf;
    testsupport::writeWholeFile(wf.line + "/a.log", RangeLog("100.000"));
    testsupport::writeWholeFile(wf.line + "/b.log", RangeLog("200.000"));
    SaveConfig(wf.line, {"a.log", "b.log"}, true);
    for (const int lock : {LOCK_SH, LOCK_EX}) {
        for (const char* word : {"-AUTO", "-N"}) {
            SCOPED_TRACE(std::string(word) + (lock == LOCK_SH ? ", a shared lock" : ", an exclusive lock"));
            const int caller = ::open(wf.line.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(caller, 0);
            ASSERT_EQ(::flock(caller, lock | LOCK_NB), 0);
            const std::string before = testsupport::LocksThrough(caller);
            kmlrun::How how;
            how.handed = caller;
            const std::string err = wf.dir.file("handed err.txt");
            const testsupport::Outcome o =
                testsupport::WaitForQuorvix(kmlrun::StartRun(wf.work, {word, "-PATH", wf.line}, err, how), err);
            EXPECT_EQ(testsupport::LocksThrough(caller), before) << "the caller's lock is not as it was";
            ::close(caller);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_NE(o.err.find("the test folder " + wf.line + " is being run by another automatic run"),
                      std::string::npos)
                << o.err;
            EXPECT_EQ(RunsOf(wf.Runs(), "Yandrel.exe").size(), 0u);
        }
    }
}

TEST(NoiseAutomaticRun, TheAutoRunGoesOnToItsNoiseItemAndEnds) {
    WorkingFolder wf;
    testsupport::writeWholeFile(wf.line + "/a.log", RangeLog("100.000"));
    testsupport::writeWholeFile(wf.line + "/b.log", RangeLog("200.000"));
    SaveConfig(wf.line, {"a.log", "b.log"}, true);
    const Outcome o = RunQuorvix(wf.work, {"-AUTO", "-PATH", wf.line}, wf.dir.file("err.txt"));
    // Whatever the items before it did, the "Noise" copy ran and did its work.
    EXPECT_TRUE(o.status == 0 || o.status == 1) << o.status << ": " << o.err;
    EXPECT_EQ(o.err.find("Noise ("), std::string::npos) << o.err;
    EXPECT_EQ(RunsOf(wf.Runs(), "Vimbrel.exe").size(), 1u);
    EXPECT_EQ(WorkingFolder::Named(wf.line, "Noise").size(), 1u);

    // A "Noise" copy that refuses (one log only) ends, and so does the automatic run, naming it.
    SaveConfig(wf.line, {"a.log"}, true);
    const Outcome refused = RunQuorvix(wf.work, {"-AUTO", "-PATH", wf.line}, wf.dir.file("err.txt"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Noise (exit status 1)"), std::string::npos) << refused.err;
}

}  // namespace

namespace {

// SIGTERM while "mfg" looks at a large log for INS data (the switch is 1):
// the run is held while it is in the look (the log read past its first
// 64 MiB and not to its end), the signal is sent, and the run goes on. It
// stops by the stop rule: 5, the reason on standard error, no result file
// left empty and no run folder made for a job that never began.
TEST(MfgBatchMode, AStopDuringTheInsLookIsAStop) {
    WorkingFolder wf;
    const std::string big = wf.line + "/L1.bin";
    const long long size = 8ll << 30;
    // A hole behind the log's lines: no blocks on disk.
    if (::truncate(big.c_str(), static_cast<off_t>(size)) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file of 8 GiB";
    std::vector<std::string> args = wf.MfgArgs(wf.line);
    args[12] = "1";  // the INS switch
    const std::string err = wf.dir.file("err.txt");
    const pid_t pid = testsupport::StartQuorvix(wf.work, args, err);
    ASSERT_GT(pid, 0);
    bool signalled = false;
    const bool gated = testsupport::PollUntil([&] {
        if (testsupport::ProcessGone(pid)) return true;
        if (testsupport::ReadPositionOf(pid, big) < (64ll << 20)) return false;
        kill(pid, SIGSTOP);
        testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); });
        const long long at = testsupport::ReadPositionOf(pid, big);
        if (at >= (64ll << 20) && at < size) signalled = kill(pid, SIGTERM) == 0;
        kill(pid, SIGCONT);
        return signalled;
    });
    const Outcome o = testsupport::WaitForQuorvix(pid, err);
    ASSERT_TRUE(gated && signalled) << "the run left the look before the stop: " << o.status << " " << o.err;

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped"), std::string::npos) << o.err;
    EXPECT_TRUE(WorkingFolder::Named(wf.line, "MFGResult_").empty());
    EXPECT_TRUE(WorkingFolder::Named(wf.line, "Noise").empty());
    EXPECT_TRUE(wf.Runs().empty());
}

}  // namespace

namespace {

// SIGTERM while an "-N" run waits for its converter, and while an "mfg" run
// waits for its noise processor: the reason names the wait and the program
// it ended, as in every other mode, however many parts of the run hold it.
TEST(MfgBatchMode, AStopWhileAProgramRunsNamesTheWait) {
    const struct {
        const char* program;
        bool automatic;
    } cases[] = {{"Yandrel.exe", true}, {"Trevanik.exe", true}, {"Trevanik.exe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.automatic ? " in -N" : " in mfg"));
        WorkingFolder wf;
        testsupport::writeWholeFile(wf.line + "/a.log", RangeLog("100.000"));
        testsupport::writeWholeFile(wf.line + "/b.log", RangeLog("200.000"));
        SaveConfig(wf.line, {"a.log", "b.log"}, true);
        const std::string program = wf.work + "/EXE/" + c.program;
        ASSERT_TRUE(platform::deleteFile(program));
        ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, program, false));
        const std::string pids = wf.dir.file("program pids");
        setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
        setenv("GW_SLEEPING_TOOL_SECONDS", "600", 1);
        const std::vector<std::string> args =
            c.automatic ? std::vector<std::string>{"-N", "-PATH", wf.line} : wf.MfgArgs(wf.line);
        const std::string err = wf.dir.file("err.txt");
        const pid_t pid = testsupport::StartQuorvix(wf.work, args, err);
        unsetenv(testsupport::kSleepingToolPidsVariable);
        unsetenv("GW_SLEEPING_TOOL_SECONDS");
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(pids).empty(); }));
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        const Outcome o = testsupport::WaitForQuorvix(pid, err);

        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while it waited for an outside program"),
                  std::string::npos)
            << o.err;
        for (const auto& [tool, helper] : testsupport::SleepingToolRuns(pids)) {
            EXPECT_TRUE(testsupport::ProcessGone(tool)) << tool;
            EXPECT_TRUE(testsupport::ProcessGone(helper)) << helper;
        }
    }
}

}  // namespace
