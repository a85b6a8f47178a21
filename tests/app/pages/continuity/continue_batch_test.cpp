// The "continue" batch mode, the "-CT" automatic copy and an "-AUTO" run
// with the "Continue" item, as scripts use them: the built program started
// as a real process in a working folder whose "EXE" holds the stand-in
// continuity tool, its exit status and standard error read back.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/app/pages/quorvix_process.h"

extern char** environ;

namespace {

using testsupport::Outcome;
using testsupport::RunQuorvix;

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

struct WorkingFolder {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs $x");
    std::string record = dir.file("record.txt");
    std::string err = dir.file("err.txt");

    explicit WorkingFolder(bool withTool = true) {
        platform::createFolderTree(work + "/EXE");
        platform::createFolder(work + "/Config");
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        platform::createFolder(logs);
        if (withTool) {
            EXPECT_TRUE(platform::copyFile(GW_STAND_IN_TOOL_PATH, work + "/EXE/Jorvenna.exe", false));
        }
        const std::string range = testsupport::LongHeaderLine("RANGEA", {}, {"0"});
        testsupport::writeWholeFile(logs + "/a.log", range + range);
        testsupport::writeWholeFile(logs + "/b.log", range);
        setenv("GW_STAND_IN_TOOL_RECORD", record.c_str(), 1);
    }
    ~WorkingFolder() { unsetenv("GW_STAND_IN_TOOL_RECORD"); }

    std::vector<std::string> ContinueFolders() const {
        std::vector<std::string> found;
        for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
            if (e.isFolder && e.name.rfind("Continue", 0) == 0) found.push_back(logs + "/" + e.name);
        return found;
    }
    void SaveConfiguration(bool runContinue) const {
        CAutoTestConfig config;
        config.m_folder = logs.c_str();
        config.m_runContinue = runContinue;
        config.m_fileCount = 2;
        config.m_filePaths[0] = (logs + "/a.log").c_str();
        config.m_filePaths[1] = (logs + "/b.log").c_str();
        ASSERT_TRUE(config.Save());
    }
};

const std::string kRow = "  2200  123456.0000 5103 2000000\r\n";

TEST(ContinueBatchMode, ARunEndsZeroWithEachLogsFilesAndToolRun) {
    WorkingFolder wf;
    const Outcome o = RunQuorvix(wf.work, {wf.logs + "/a.log", wf.logs + "/b.log", "Run_CONTINUE"}, wf.err);
    EXPECT_EQ(o.status, 0) << o.err;
    const auto roots = wf.ContinueFolders();
    ASSERT_EQ(roots.size(), 1u);
    // The hour and "0000" name the run.
    EXPECT_EQ(roots[0].substr(roots[0].size() - 4), "0000");
    EXPECT_EQ(testsupport::readWholeFile(roots[0] + "/a/RangeTime.txt"), kRow + kRow);
    EXPECT_EQ(testsupport::readWholeFile(roots[0] + "/b/RangeTime.txt"), kRow);
    const std::string timeText = roots[0].substr(roots[0].size() - 6);
    EXPECT_TRUE(platform::fileExists(roots[0] + "/b/Plot" + timeText + ".bat"));
    const auto runs = ToolRuns(wf.record);
    ASSERT_EQ(runs.size(), 2u);
    for (const auto& run : runs) EXPECT_EQ(run[0], "Jorvenna.exe");
}

TEST(ContinueBatchMode, WhatTheRunCouldNotDoEndsNonZeroAndIsNamed) {
    {
        WorkingFolder wf(false);
        const Outcome o = RunQuorvix(wf.work, {wf.logs + "/a.log", wf.logs + "/b.log", "continue"}, wf.err);
        EXPECT_EQ(o.status, 4);
        EXPECT_NE(o.err.find("Continuity tool not found: " + wf.work + "/EXE/Jorvenna.exe"), std::string::npos)
            << o.err;
        const auto roots = wf.ContinueFolders();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(testsupport::readWholeFile(roots[0] + "/a/RangeTime.txt"), kRow + kRow);
    }
    {
        WorkingFolder wf;
        const Outcome o = RunQuorvix(wf.work, {wf.logs + "/a.log", wf.logs + "/gone.log", "continue"}, wf.err);
        EXPECT_EQ(o.status, 5);
        EXPECT_NE(o.err.find("Cannot read the log " + wf.logs + "/gone.log"), std::string::npos) << o.err;
    }
}

// The file offset of the view of `path` that process `pid` has mapped now;
// -1 when it has none.
long long MappedOffsetOf(int pid, const std::string& path) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() < path.size() || line.compare(line.size() - path.size(), path.size(), path) != 0) continue;
        std::istringstream fields(line);
        std::string range, mode, offset;
        if (fields >> range >> mode >> offset) return std::stoll(offset, nullptr, 16);
    }
    return -1;
}

// A log over 1 GiB is read through mapped views. It is cut while the run
// reads it: the run is held while it has a view of the log mapped (so its
// reader is inside that view and has not yet made its last check), the log
// is cut at that view's start, and the run goes on. It ends with the loss
// named (5), not by a signal, and runs no tool over the time files of a
// part of the log; the log before it is done as usual. In "continue" and
// in the "-CT" copy.
TEST(ContinueBatchMode, ALogCutWhileItIsReadIsALossNotASignal) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "-CT" : "continue");
        WorkingFolder wf;
        const std::string log = wf.logs + "/big.log";
        const std::string range = testsupport::LongHeaderLine("RANGEA", {}, {"0"});
        std::string lines;
        for (int k = 0; k < 1000; ++k) lines += range;
        testsupport::writeWholeFile(log, lines);
        // The rest of the log is a hole: no blocks on disk.
        if (::truncate(log.c_str(), static_cast<off_t>((1ll << 30) + (64ll << 20))) != 0)
            GTEST_SKIP() << "the build folder cannot hold a sparse file over 1 GiB";
        std::vector<std::string> args = {wf.logs + "/a.log", log, "continue"};
        if (automatic) {
            CAutoTestConfig config;
            config.m_folder = wf.logs.c_str();
            config.m_runContinue = true;
            config.m_fileCount = 2;
            config.m_filePaths[0] = (wf.logs + "/a.log").c_str();
            config.m_filePaths[1] = log.c_str();
            ASSERT_TRUE(config.Save());
            args = {"-CT", "-PATH", wf.logs};
        }
        const pid_t pid = testsupport::StartQuorvix(wf.work, args, wf.err);
        ASSERT_GT(pid, 0);
        bool cut = false;
        const bool gated = testsupport::PollUntil([&] {
            if (testsupport::ProcessGone(pid)) return true;
            if (MappedOffsetOf(pid, log) < 0) return false;
            kill(pid, SIGSTOP);
            testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); });
            const long long at = MappedOffsetOf(pid, log);
            if (at >= 0) cut = ::truncate(log.c_str(), static_cast<off_t>(at)) == 0;
            kill(pid, SIGCONT);
            return cut;
        });
        const Outcome o = testsupport::WaitForQuorvix(pid, wf.err);
        ASSERT_TRUE(gated && cut) << "the run ended before the log was cut: " << o.status << " " << o.err;

        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find("The log " + log + " changed while it was read"), std::string::npos) << o.err;
        EXPECT_EQ(ToolRuns(wf.record).size(), 1u);  // for a.log only
    }
}

// A SIGBUS that is no fault of a live view (here sent by kill while the run
// reads a log over 1 GiB through mapped views) keeps the meaning it had
// before: by default the end of the program by that signal, not a run that
// goes on as if nothing came. (A sanitizer's own handling of the signal is
// set aside, so that the default is what comes before.)
TEST(ContinueBatchMode, ABusSignalSentByKillEndsTheRunAsBefore) {
    WorkingFolder wf;
    const std::string log = wf.logs + "/big.log";
    testsupport::writeWholeFile(log, testsupport::LongHeaderLine("RANGEA", {}, {"0"}));
    if (::truncate(log.c_str(), static_cast<off_t>((1ll << 30) + (64ll << 20))) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file over 1 GiB";
    std::vector<std::string> environment;
    for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* value = std::getenv(name);
        environment.push_back(std::string(name) + "=" + (value != nullptr ? std::string(value) + ":" : "") +
                              "handle_sigbus=0");
    }
    const pid_t pid = testsupport::StartQuorvix(wf.work, {log, wf.logs + "/a.log", "continue"}, wf.err, environment);
    ASSERT_GT(pid, 0);
    bool sent = false;
    const bool gated = testsupport::PollUntil([&] {
        if (testsupport::ProcessGone(pid)) return true;
        if (MappedOffsetOf(pid, log) < 0) return false;
        sent = kill(pid, SIGBUS) == 0;
        return sent;
    });
    const Outcome o = testsupport::WaitForQuorvix(pid, wf.err);
    ASSERT_TRUE(gated && sent) << "the run ended before the signal was sent: " << o.status << " " << o.err;
    EXPECT_EQ(o.status, 128 + SIGBUS) << o.err;
    EXPECT_TRUE(ToolRuns(wf.record).empty());
}

TEST(ContinueAutomaticRun, CtProcessesTheConfiguredLogsAndEndsZero) {
    WorkingFolder wf;
    wf.SaveConfiguration(true);
    const Outcome o = RunQuorvix(wf.work, {"-CT", "-PATH", wf.logs}, wf.err);
    EXPECT_EQ(o.status, 0) << o.err;
    const auto roots = wf.ContinueFolders();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(testsupport::readWholeFile(roots[0] + "/b/RangeTime.txt"), kRow);
    EXPECT_EQ(ToolRuns(wf.record).size(), 2u);

    // Without the Continue item: nothing to do, status 0 at once.
    wf.SaveConfiguration(false);
    platform::deleteFile(wf.record);
    EXPECT_EQ(RunQuorvix(wf.work, {"-CT", "-PATH", wf.logs}, wf.err).status, 0);
    EXPECT_TRUE(ToolRuns(wf.record).empty());

    // No configuration in the folder: refused.
    const Outcome none = RunQuorvix(wf.work, {"-CT", "-PATH", wf.dir.file("nowhere")}, wf.err);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("No auto-test configuration in"), std::string::npos) << none.err;
}

TEST(ContinueAutomaticRun, AnAutoRunStartsTheContinueCopyAndEndsZero) {
    WorkingFolder wf;
    {
        CAutoTestConfig config;
        config.m_folder = wf.logs.c_str();
        config.m_runContinue = true;  // the only item
        config.m_fileCount = 1;
        config.m_filePaths[0] = (wf.logs + "/a.log").c_str();
        ASSERT_TRUE(config.Save());
    }
    const Outcome o = RunQuorvix(wf.work, {"-AUTO", "-PATH", wf.logs}, wf.err);
    // The run's other items may fail while their pages do not take automatic
    // runs; the "Continue" item must not.
    EXPECT_EQ(o.err.find("Continue ("), std::string::npos) << o.err;
    const auto roots = wf.ContinueFolders();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(testsupport::readWholeFile(roots[0] + "/a/RangeTime.txt"), kRow + kRow);
    const auto runs = ToolRuns(wf.record);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][2], roots[0] + "/a");
}

}  // namespace
