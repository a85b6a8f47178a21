// The "test" batch mode as scripts use it: the built program started as a
// real process in a working folder with "Config" and "EXE" (the recording
// stand-in as the start-up test programs), its exit status and standard
// error read back.
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/quorvix_process.h"

extern char** environ;

namespace {

using testsupport::Outcome;
using testsupport::RunQuorvix;

// Arguments of each recorded stand-in run (after its name, folder and files).
std::vector<std::vector<std::string>> RecordedRuns(const std::string& record) {
    std::vector<std::vector<std::string>> runs;
    if (!platform::fileExists(record)) return runs;
    std::istringstream lines(testsupport::readWholeFile(record));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> parts;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '\x1f');) parts.push_back(part);
        runs.push_back(parts);
    }
    return runs;
}

// The one folder in `folder` whose name starts with `prefix`; empty when none or several.
std::string OnlyFolderStartingWith(const std::string& folder, const std::string& prefix) {
    std::string found;
    const auto entries = platform::listFolder(folder);
    if (!entries) return {};
    for (const auto& e : *entries) {
        if (e.name.rfind(prefix, 0) != 0) continue;
        if (!found.empty()) return {};
        found = platform::joinPath(folder, e.name);
    }
    return found;
}

class TestBatchMode : public ::testing::Test {
protected:
    void SetUp() override {
        // The mode picks a pass's logs by letters anywhere in their upper-cased
        // full path: a checkout whose own path holds them would put every log in
        // that pass.
        std::string upper = dir.path();
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.find("TTFF") != std::string::npos || upper.find("REA") != std::string::npos)
            GTEST_SKIP() << "the test folder's path " << dir.path() << " holds \"TTFF\" or \"REA\"";
        ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
        ASSERT_TRUE(platform::createFolder(work + "/EXE"));
        ASSERT_TRUE(platform::createFolder(logs));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/parameter.txt", "Mask: 10\n");
        testsupport::writeWholeFile(work + "/Config/Init_report.xlsx", "report");
        for (const char* tool : {"Gristane.exe", "Pomerly.exe", "Molvane.exe"})
            ASSERT_EQ(::symlink(GW_RECORDING_TOOL_PATH, (work + "/EXE/" + tool).c_str()), 0);
        for (const char* name : {"ttff_1.log", "rea_2.log", "other.log"})
            testsupport::writeWholeFile(logs + "/" + name, "log");
        setenv("GW_STAND_IN_RECORD", record.c_str(), 1);
    }
    void TearDown() override { unsetenv("GW_STAND_IN_RECORD"); }
    Outcome Run(const std::vector<std::string>& args) { return RunQuorvix(work, args, dir.file("err.txt")); }

    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs $x");
    std::string record = dir.file("record.txt");
};

TEST_F(TestBatchMode, TenArgumentsMakeATtffAndAReacquisitionSet) {
    const Outcome out = Run({"0", "3", "1", "300_180", "5_6", "10_20", "22.5", "113.25", "30.5",
                             logs + "/ttff_1.log", logs + "/rea_2.log", logs + "/other.log", "test"});
    EXPECT_EQ(out.status, 0) << out.err;
    const std::string run = OnlyFolderStartingWith(logs, "Initial");
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(testsupport::readWholeFile(run + "/ttff_1_gga/Control.txt"),
              "TestType: TTFF\r\nLogType: gga\r\nChipType: N1\r\nTestTimes: 10\r\nOnTime: 300\r\nOffTime: 0\r\n"
              "RealPos: 22.500000000 113.250000000 30.500000\r\nMask: 10\r\n\r\n");
    EXPECT_EQ(testsupport::readWholeFile(run + "/rea_2_bestposa/Control.txt"),
              "TestType: REACQ\r\nLogType: bestposa\r\nChipType: N1\r\nTestTimes: 20\r\nOnTime: 180\r\nOffTime: 0\r\n"
              "RealPos: 22.500000000 113.250000000 30.500000\r\nMask: 10\r\n\r\n");
    // "Ruskell" is checked for the second pass: the report template is copied.
    EXPECT_EQ(testsupport::readWholeFile(run + "/Init_report.xlsx"), "report");
    const auto runs = RecordedRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0][0], "Gristane.exe");
    EXPECT_EQ(runs[0][1], run + "/ttff_1_gga");
    EXPECT_EQ(std::vector<std::string>(runs[0].begin() + 3, runs[0].end()),
              (std::vector<std::string>{logs + "/ttff_1.log", run + "/ttff_1_gga/Control.txt", "1"}));
    EXPECT_EQ(runs[1].back(), "2");
}

TEST_F(TestBatchMode, HeadingLogsTakeARoverPositionFromArgumentsTenToTwelve) {
    const Outcome out = Run({"4", "4", "0", "300_180", "5_5", "1_1", "22.5", "113.25", "30.5", "-33.75",
                             "-70.125", "812", logs + "/ttff_1.log", "test"});
    EXPECT_EQ(out.status, 0) << out.err;
    const std::string run = OnlyFolderStartingWith(logs, "TTFFInitial");
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(testsupport::readWholeFile(run + "/ttff_1_headinga/Control.txt"),
              "TestType: TTFF\r\nLogType: headinga\r\nChipType: N2\r\nTestTimes: 1\r\nOnTime: 300\r\nOffTime: 0\r\n"
              "Base: 22.500000000 113.250000000 30.500000\r\nRover: -33.750000000 -70.125000000 812.000000\r\n"
              "Mask: 10\r\n\r\n");
}

TEST_F(TestBatchMode, RefusalsAndMissingProgramsEndNonZero) {
    const std::vector<std::string> base = {"0", "0", "0", "300_180", "5_5", "1_1", "22.5", "113.25", "30.5"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> args = base;
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"no log holds TTFF or REA", with({logs + "/other.log", "test"}), 1,
         "Please Choose ASCII File and Set Control Parameter!"},
        {"a position without a number", {"0", "0", "0", "1_1", "1_1", "1_1", "north", "113", "30", logs + "/ttff_1.log", "test"},
         1, "\"north\" is not a number"},
        {"a log type outside the combo", {"11", "0", "0", "1_1", "1_1", "1_1", "22", "113", "30", logs + "/ttff_1.log", "test"},
         1, "LogType"},
    };
    for (const Case& c : cases) {
        const Outcome out = Run(c.args);
        EXPECT_EQ(out.status, c.status) << c.what;
        EXPECT_NE(out.err.find(c.err), std::string::npos) << c.what << ": " << out.err;
    }
    // A log that is not there is named by its full path, however the command line named it.
    const Outcome relative = Run(with({"../logs $x/TTFF_gone.log", "test"}));
    EXPECT_EQ(relative.status, 1);
    EXPECT_NE(relative.err.find("the log \"" + logs + "/TTFF_gone.log\" does not exist"), std::string::npos)
        << relative.err;
    EXPECT_TRUE(RecordedRuns(record).empty());

    ASSERT_TRUE(platform::deleteFile(work + "/EXE/Gristane.exe"));
    const Outcome missing = Run(with({logs + "/ttff_1.log", "test"}));
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("EXE/Gristane.exe is missing"), std::string::npos) << missing.err;
    const std::string run = OnlyFolderStartingWith(logs, "TTFFInitial");
    ASSERT_FALSE(run.empty());
    EXPECT_TRUE(platform::fileExists(run + "/ttff_1_gga/Control.txt"));
    EXPECT_TRUE(platform::fileExists(run + "/ttff_1_gga/InitialCommamd.bat"));

    ASSERT_TRUE(platform::deleteFile(work + "/Config/parameter.txt"));
    const Outcome noParameters = Run(with({logs + "/ttff_1.log", "test"}));
    EXPECT_EQ(noParameters.status, 1);
    EXPECT_NE(noParameters.err.find("parameter.txt"), std::string::npos) << noParameters.err;
}

// SIGTERM while the run copies the start-up test programs into a set's
// folder, before any batch file runs (between the waits for them): the copy
// stops with the piece it is copying and its partial file is removed, the
// run ends with 5 and names the stop as one while a program was copied; no
// program starts, no batch file is left for a set as if it were ready, and
// no folder is made for the sets after it. The copy is of a large program
// (a sparse file), and the run is held while it reads it.
TEST_F(TestBatchMode, SigtermWhileASetIsPreparedEndsTheRunWithFive) {
    const std::string molvane = work + "/EXE/Molvane.exe";
    const long long size = 512ll << 20;
    ASSERT_TRUE(platform::deleteFile(molvane));
    testsupport::writeWholeFile(molvane, "#!/bin/sh\nexit 0\n");
    if (::truncate(molvane.c_str(), static_cast<off_t>(size)) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file of 512 MiB";
    ASSERT_EQ(::chmod(molvane.c_str(), 0755), 0);
    const std::string err = dir.file("err.txt");
    const pid_t pid = testsupport::StartQuorvix(work,
                                                {"0", "3", "1", "300_180", "5_6", "10_20", "22.5", "113.25", "30.5",
                                                 logs + "/ttff_1.log", logs + "/rea_2.log", "test"},
                                                err);
    ASSERT_GT(pid, 0);
    const bool signalled = testsupport::SignalWhileReading(pid, molvane, size, SIGTERM);
    const Outcome o = testsupport::WaitForQuorvix(pid, err);
    ASSERT_TRUE(signalled) << "the run was not held while it copied the program: " << o.status << " " << o.err;

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while a program was copied into its run folder"),
              std::string::npos)
        << o.err;
    EXPECT_TRUE(RecordedRuns(record).empty());
    const std::string run = OnlyFolderStartingWith(logs, "Initial");
    ASSERT_FALSE(run.empty());
    EXPECT_FALSE(platform::pathExists(run + "/rea_2_bestposa"));
    EXPECT_FALSE(platform::pathExists(run + "/ttff_1_gga/InitialCommamd.bat"));
    for (const auto& e : platform::listFolder(run + "/ttff_1_gga").value_or(std::vector<platform::FolderEntry>{}))
        EXPECT_EQ(e.name.find("Molvane"), std::string::npos) << e.name;  // no copy, whole or partial
}

}  // namespace
