// The "heading" batch mode as scripts use it: the built program started as a
// real process in a working folder with "Config" and "EXE" (stand-ins for
// Caskaro and Molvane), real receiver logs of ../shared/data/oem listed
// through links in a folder of the test, its exit status and standard error read back.
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/accuracy/stand_in_tools.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/quorvix_process.h"

extern char** environ;

namespace {

using testsupport::Outcome;
using testsupport::RunQuorvix;

// A working folder with "Config" and the stand-ins, and a log folder (its name
// holds a blank and a "$") with links to two real logs.
struct WorkingFolder {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs $x");
    std::string record = dir.file("record.txt");
    std::string a = logs + "/gavlab_OneEach.ASC";
    std::string b = logs + "/gavlab_ParsingData.ASC";
    bool ready = false;

    explicit WorkingFolder(bool withCaskaro = true) {
        const std::string oemA = testsupport::sharedDataFile("oem/gavlab_OneEach.ASC");
        const std::string oemB = testsupport::sharedDataFile("oem/gavlab_ParsingData.ASC");
        if (oemA.empty() || oemB.empty()) return;
        platform::createFolderTree(work + "/Config");
        platform::createFolder(work + "/EXE");
        platform::createFolder(logs);
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/Heading_report.xlsx", "static report");
        if (withCaskaro) {
            EXPECT_TRUE(standin::InstallStandInTool(work + "/EXE", "Caskaro.exe"));
        }
        EXPECT_TRUE(standin::InstallStandInTool(work + "/EXE", "Molvane.exe"));
        EXPECT_EQ(::symlink(oemA.c_str(), a.c_str()), 0);
        EXPECT_EQ(::symlink(oemB.c_str(), b.c_str()), 0);
        setenv(standin::kToolRecordVariable, record.c_str(), 1);
        ready = true;
    }
    ~WorkingFolder() { unsetenv(standin::kToolRecordVariable); }

    // The output folders made beside the logs.
    std::vector<std::string> OutputFolders() const {
        std::vector<std::string> found;
        for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
            if (e.isFolder && e.name.rfind("Heading", 0) == 0) found.push_back(logs + "/" + e.name);
        return found;
    }
};

const std::vector<std::string> kPositions = {"31.5", "121.25", "12", "31.6", "121.3", "13.5", "-31.7", "-121.35", "-14"};

TEST(HeadingBatchMode, ARunJudgesEveryLogAndEndsZero) {
    WorkingFolder wf;
    if (!wf.ready) GTEST_SKIP() << "real captures oem/gavlab_*.ASC not found (set GW_SHARED_DATA_DIR)";
    std::vector<std::string> args = {wf.a, wf.b};
    args.insert(args.end(), kPositions.begin(), kPositions.end());
    // "heading" is tested before "static": this is a heading run.
    args.push_back("Run_Static_HEADING");
    const Outcome o = RunQuorvix(wf.work, args, wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    const auto outputs = wf.OutputFolders();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].size(), (wf.logs + "/Heading").size() + 6);
    EXPECT_EQ(testsupport::readWholeFile(outputs[0] + "/Heading_report.xlsx"), "static report");
    const auto runs = standin::ReadToolRuns(wf.record);
    ASSERT_EQ(runs.size(), 2u);
    const std::string logs[] = {wf.a, wf.b};
    const std::string names[] = {"gavlab_OneEach", "gavlab_ParsingData"};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string folder = outputs[0] + "/" + names[i];
        EXPECT_EQ(runs[i].folder, folder);
        EXPECT_EQ(runs[i].args, (std::vector<std::string>{"static", "yes", logs[i], folder + "/HeadingControl.txt",
                                                          "0", std::to_string(i + 1)}));
        EXPECT_EQ(runs[i].files.at(folder + "/HeadingControl.txt"),
                  "Tpye:BLH\r\nBase: 31.500000000 121.250000000 12.000000\r\n"
                  "Rover: 31.600000000 121.300000000 13.500000\r\n"
                  "Rover2: -31.700000000 -121.350000000 -14.000000\r\n");
    }
}

TEST(HeadingBatchMode, RefusalsEndNonZeroWithTheReasonOnStandardError) {
    struct Case {
        const char* name;
        bool withLogs;
        std::vector<std::string> positions;
        const char* reason;
    };
    const Case cases[] = {
        {"no log (exactly ten arguments)", false, kPositions, "Please Choose ASCII File Firstly!"},
        {"text for a height", true, {"31.5", "121.25", "high", "31.6", "121.3", "13.5", "-31.7", "-121.35", "-14"},
         "argument 5 \"high\" is not a number"},
        {"latitude out of range", true, {"95", "121.25", "12", "31.6", "121.3", "13.5", "-31.7", "-121.35", "-14"},
         "argument 3 \"95\" is no latitude (-90 to 90)"},
    };
    for (const Case& c : cases) {
        WorkingFolder wf;
        if (!wf.ready) GTEST_SKIP() << "real captures oem/gavlab_*.ASC not found (set GW_SHARED_DATA_DIR)";
        std::vector<std::string> args;
        if (c.withLogs) args = {wf.a, wf.b};
        args.insert(args.end(), c.positions.begin(), c.positions.end());
        args.push_back("heading");
        const Outcome o = RunQuorvix(wf.work, args, wf.dir.file("err.txt"));
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.name << ": " << o.err;
        EXPECT_TRUE(wf.OutputFolders().empty()) << c.name;
        EXPECT_TRUE(standin::ReadToolRuns(wf.record).empty()) << c.name;
    }
}

// A log that is not there is named by its full path, however the command
// line named it.
TEST(HeadingBatchMode, AMissingLogIsNamedByItsFullPath) {
    WorkingFolder wf;
    if (!wf.ready) GTEST_SKIP() << "real captures oem/gavlab_*.ASC not found (set GW_SHARED_DATA_DIR)";
    std::vector<std::string> args = {"../logs $x/gone.ASC"};
    args.insert(args.end(), kPositions.begin(), kPositions.end());
    args.push_back("heading");
    const Outcome o = RunQuorvix(wf.work, args, wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("the log \"" + wf.logs + "/gone.ASC\" does not exist"), std::string::npos) << o.err;
}

// Without Caskaro the prepared files stay, standard error names the program and the status is 4.
TEST(HeadingBatchMode, MissingCaskaroKeepsThePreparedFilesAndEndsFour) {
    WorkingFolder wf(false);
    if (!wf.ready) GTEST_SKIP() << "real captures oem/gavlab_*.ASC not found (set GW_SHARED_DATA_DIR)";
    std::vector<std::string> args = {wf.a};
    args.insert(args.end(), kPositions.begin(), kPositions.end());
    args.push_back("heading");
    const Outcome o = RunQuorvix(wf.work, args, wf.dir.file("err.txt"));
    EXPECT_EQ(o.status, 4);
    EXPECT_NE(o.err.find("Caskaro.exe not found: " + wf.work + "/EXE/Caskaro.exe"), std::string::npos) << o.err;
    const auto outputs = wf.OutputFolders();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_TRUE(platform::fileExists(outputs[0] + "/gavlab_OneEach/HeadingControl.txt"));
    EXPECT_EQ(platform::listFolder(outputs[0] + "/gavlab_OneEach")->size(), 3u);  // control, batch, Molvane
    EXPECT_TRUE(standin::ReadToolRuns(wf.record).empty());
}

}  // namespace

namespace {

// The heading processor is waited for in the window's thread: SIGTERM while
// it runs ends it (with the helper it started), and the program ends with 5,
// the reason on standard error, without starting it on the next log.
TEST(HeadingBatchMode, SigtermWhileTheProcessorRunsEndsItAndTheProgramWithFive) {
    WorkingFolder wf(false);
    if (!wf.ready) GTEST_SKIP() << "real captures oem/gavlab_*.ASC not found (set GW_SHARED_DATA_DIR)";
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, wf.work + "/EXE/Caskaro.exe", false));
    const std::string pids = wf.dir.file("processor pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    std::vector<std::string> args = {wf.a, wf.b};
    args.insert(args.end(), kPositions.begin(), kPositions.end());
    args.push_back("heading");
    const std::string err = wf.dir.file("err.txt");
    const pid_t pid = testsupport::StartQuorvix(wf.work, args, err);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(pids).empty(); }));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const Outcome o = testsupport::WaitForQuorvix(pid, err);
    unsetenv(testsupport::kSleepingToolPidsVariable);
    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped"), std::string::npos) << o.err;
    const auto runs = testsupport::SleepingToolRuns(pids);
    EXPECT_EQ(runs.size(), 1u);  // the second log's processor was not started
    for (const auto& [tool, helper] : runs) {
        EXPECT_TRUE(testsupport::PollUntil([tool = tool] { return testsupport::ProcessGone(tool); })) << tool;
        EXPECT_TRUE(testsupport::PollUntil([helper = helper] { return testsupport::ProcessGone(helper); })) << helper;
    }
}

}  // namespace

namespace {

// SIGTERM while the run copies the programs into a log's run folder, before
// any processor runs (between the waits for it): the copy stops with the
// piece it is copying and its partial file is removed, the run ends with 5
// and names the stop as one while a program was copied; no processor
// starts, no batch file or control file is left for a log as if it were
// ready, and no folder is made for the logs after it. The copy is of a large
// program (a sparse file), and the run is held while it reads it.
TEST(HeadingBatchMode, SigtermWhileARunFolderIsMadeEndsTheRunWithFive) {
    testsupport::TempFolder dir;
    const std::string work = dir.file("work");
    const std::string logs = dir.file("logs");
    const std::string record = dir.file("record.txt");
    ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
    ASSERT_TRUE(platform::createFolder(work + "/EXE"));
    ASSERT_TRUE(platform::createFolder(logs));
    testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
    ASSERT_TRUE(standin::InstallStandInTool(work + "/EXE", "Caskaro.exe"));
    const std::string molvane = work + "/EXE/Molvane.exe";
    const long long size = 512ll << 20;
    testsupport::writeWholeFile(molvane, "#!/bin/sh\nexit 0\n");
    if (::truncate(molvane.c_str(), static_cast<off_t>(size)) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file of 512 MiB";
    ASSERT_EQ(::chmod(molvane.c_str(), 0755), 0);
    for (const char* name : {"one.ASC", "two.ASC"}) testsupport::writeWholeFile(logs + "/" + name, "log\n");
    setenv(standin::kToolRecordVariable, record.c_str(), 1);
    std::vector<std::string> args = {logs + "/one.ASC", logs + "/two.ASC"};
    args.insert(args.end(), kPositions.begin(), kPositions.end());
    args.push_back("heading");
    const std::string err = dir.file("err.txt");
    const pid_t pid = testsupport::StartQuorvix(work, args, err);
    unsetenv(standin::kToolRecordVariable);
    ASSERT_GT(pid, 0);
    const bool signalled = testsupport::SignalWhileReading(pid, molvane, size, SIGTERM);
    const Outcome o = testsupport::WaitForQuorvix(pid, err);
    ASSERT_TRUE(signalled) << "the run was not held while it copied the program: " << o.status << " " << o.err;

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while a program was copied into its run folder"),
              std::string::npos)
        << o.err;
    EXPECT_TRUE(standin::ReadToolRuns(record).empty());
    std::vector<std::string> outputs;
    for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
        if (e.isFolder && e.name.rfind("Heading", 0) == 0) outputs.push_back(logs + "/" + e.name);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_FALSE(platform::pathExists(outputs[0] + "/two"));
    for (const auto& e : platform::listFolder(outputs[0] + "/one").value_or(std::vector<platform::FolderEntry>{})) {
        EXPECT_NE(e.name.substr(e.name.size() >= 4 ? e.name.size() - 4 : 0), ".bat") << e.name;
        EXPECT_NE(e.name, "HeadingControl.txt");
        EXPECT_EQ(e.name.find("Molvane"), std::string::npos) << e.name;  // no copy, whole or partial
    }
}

}  // namespace
