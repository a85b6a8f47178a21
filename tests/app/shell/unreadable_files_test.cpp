// Every file the program reads, put in place as something that is no regular
// file (a FIFO, a link to /dev/zero, a folder), with every mode that reads
// it: the built program runs as a real process and must end without waiting
// on the file, with its mode's status and the file named on standard error
// (only a hang reaches the wide hang limit, so a loaded machine passes).
// Also the names of an auto-test configuration that would leave the test
// folder.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/accuracy/stand_in_plotter.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/hang_limit.h"
#include "tests/support/receiver_log_lines.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Outcome;
using testsupport::BestPosLine;
using testsupport::RangeLog;

enum class Stand { Fifo, DevZero, Folder };

const char* StandName(Stand s) {
    switch (s) {
        case Stand::Fifo: return "Fifo";
        case Stand::DevZero: return "DevZero";
        case Stand::Folder: return "Folder";
    }
    return "";
}

std::string Gga(const std::string& time) {
    return testsupport::NmeaSentence({"GNGGA", time, "4552.65403", "S", "17030.00668", "W", "4", "12", "0.64",
                                      "14.2", "M", "1.8", "M", "", ""});
}

// A working folder with every Config file and stand-ins for the outside
// programs, and a test folder of good logs with an auto-test configuration
// that asks for every automatic item.
struct Bench {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs");
    std::string err = dir.file("err.txt");

    Bench() {
        platform::createFolderTree(work + "/Config");
        platform::createFolderTree(work + "/KML");
        platform::createFolder(logs);
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/parameter.txt", "Mask: 10\n");
        testsupport::writeWholeFile(work + "/Config/config.txt", "config");
        for (const char* report : {"Static_report.xlsx", "MFGResult.xlsx", "Init_report.xlsx"})
            testsupport::writeWholeFile(work + "/Config/" + report, "report");
        EXPECT_TRUE(noisetest::InstallStandIns(work + "/EXE", {"Vimbrel.exe", "Trevanik.exe", "Haldune.exe",
                                                               "Yandrel.exe"}));
        EXPECT_TRUE(standin::InstallStandInPlotter(work + "/EXE"));
        EXPECT_TRUE(platform::copyFile(GW_STAND_IN_TOOL_PATH, work + "/EXE/Jorvenna.exe", false));
        for (const char* tool : {"Gristane.exe", "Pomerly.exe", "Molvane.exe"})
            EXPECT_EQ(::symlink(GW_RECORDING_TOOL_PATH, (work + "/EXE/" + tool).c_str()), 0);
        testsupport::writeWholeFile(logs + "/a.log", BestPosLine() + RangeLog("100.000") + Gga("120000.00"));
        testsupport::writeWholeFile(logs + "/b.log", BestPosLine() + RangeLog("200.000") + Gga("120001.00"));
        testsupport::writeWholeFile(logs + "/ttff_1.log", "log");
        platform::createFolderTree(logs + "/AutoTestConfig");
        WriteFileList({"a.log", "b.log"});
        testsupport::writeWholeFile(logs + "/AutoTestConfig/mode.ini",
                                    "Static,1\r\r\nDynamic,0\r\r\nNoise,1\r\r\nInitial,0\r\r\nContinue,1\r\r\n"
                                    "Nmea,0\r\r\nRangePlot,0\r\r\n");
        testsupport::writeWholeFile(logs + "/AutoTestConfig/realvalue.ini",
                                    "22.5,113.25,30.5\r\r\n22.5,113.25,30.5\r\r\n");
        setenv(standin::kRecordVariable, dir.file("plots.txt").c_str(), 1);
        setenv(noisetest::kRecordVariable, dir.file("noise.txt").c_str(), 1);
        setenv("GW_STAND_IN_TOOL_RECORD", dir.file("tool.txt").c_str(), 1);
        setenv("GW_STAND_IN_RECORD", dir.file("record.txt").c_str(), 1);
    }
    ~Bench() {
        unsetenv(standin::kRecordVariable);
        unsetenv(noisetest::kRecordVariable);
        unsetenv("GW_STAND_IN_TOOL_RECORD");
        unsetenv("GW_STAND_IN_RECORD");
    }

    void WriteFileList(const std::vector<std::string>& names) const {
        std::string text = "FileList:" + std::to_string(names.size()) + "\r\r\n";
        for (const std::string& n : names) text += n + "\r\r\n";
        testsupport::writeWholeFile(logs + "/AutoTestConfig/filelist.ini", text + "\r\r\n");
    }

    // Replaces `path` by something that is no regular file.
    static void MakeUnreadable(const std::string& path, Stand stand) {
        ::unlink(path.c_str());
        switch (stand) {
            case Stand::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; break;
            case Stand::DevZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0) << path; break;
            case Stand::Folder: ASSERT_TRUE(platform::createFolder(path)) << path; break;
        }
    }
};

enum class Named { Path, FileName, No };

struct Row {
    const char* name;
    const char* unreadable;  // "work/..." or "logs/..." of the bench
    std::function<std::vector<std::string>(const Bench&)> args;
    int status;
    Named named;  // how standard error must name the file
};

std::string Place(const Bench& b, const std::string& where) {
    if (where.rfind("work/", 0) == 0) return b.work + where.substr(4);
    return b.logs + where.substr(4);
}

std::vector<std::string> StaticArgs(const std::string& log) {
    return {log, "22.5", "113.25", "30.5", "22.5", "113.25", "30.5", "1", "static"};
}

const Row kRows[] = {
    // Logs: a log that cannot be read is a loss.
    {"StaticLog", "logs/a.log", [](const Bench& b) { return StaticArgs(b.logs + "/a.log"); }, 5, Named::Path},
    {"ContinueLog", "logs/a.log",
     [](const Bench& b) { return std::vector<std::string>{b.logs + "/a.log", b.logs + "/b.log", "continue"}; }, 5,
     Named::Path},
    {"KmlLog", "logs/a.log",
     [](const Bench& b) { return std::vector<std::string>{b.logs + "/a.log", "2", "4", "3", "kml"}; }, 5, Named::Path},
    {"RangePlotLog", "logs/a.log",
     [](const Bench& b) { return std::vector<std::string>{b.logs + "/a.log", "0", "1", "single", "rangeplot"}; }, 1,
     Named::Path},
    // The auto-test configuration: the automatic copies refuse at once.
    {"RsFileList", "logs/AutoTestConfig/filelist.ini",
     [](const Bench& b) { return std::vector<std::string>{"-RS", "-PATH", b.logs}; }, 1, Named::Path},
    {"CtFileList", "logs/AutoTestConfig/filelist.ini",
     [](const Bench& b) { return std::vector<std::string>{"-CT", "-PATH", b.logs}; }, 1, Named::Path},
    {"NFileList", "logs/AutoTestConfig/filelist.ini",
     [](const Bench& b) { return std::vector<std::string>{"-N", "-PATH", b.logs}; }, 1, Named::Path},
    {"RsMode", "logs/AutoTestConfig/mode.ini",
     [](const Bench& b) { return std::vector<std::string>{"-RS", "-PATH", b.logs}; }, 1, Named::Path},
    {"CtRealValue", "logs/AutoTestConfig/realvalue.ini",
     [](const Bench& b) { return std::vector<std::string>{"-CT", "-PATH", b.logs}; }, 1, Named::Path},
    {"AutoFileList", "logs/AutoTestConfig/filelist.ini",
     [](const Bench& b) { return std::vector<std::string>{"-AUTO", "-PATH", b.logs}; }, 1, Named::Path},
    // Config files read at start-up: a mode that does not need them runs on,
    // one that needs them refuses as it does without them.
    {"KmlWithPositionTable", "work/Config/AllRealValue.txt",
     [](const Bench& b) { return std::vector<std::string>{b.logs + "/a.log", "2", "4", "3", "kml"}; }, 0, Named::No},
    {"StaticPositionTable", "work/Config/AllRealValue.txt",
     [](const Bench& b) { return StaticArgs(b.logs + "/a.log"); }, 1, Named::Path},
    {"KmlWithParameters", "work/Config/parameter.txt",
     [](const Bench& b) { return std::vector<std::string>{b.logs + "/a.log", "2", "4", "3", "kml"}; }, 0, Named::No},
    {"TestParameters", "work/Config/parameter.txt",
     [](const Bench& b) {
         return std::vector<std::string>{"0", "3", "1", "300_180", "5_6", "1_1", "22.5", "113.25", "30.5",
                                         b.logs + "/ttff_1.log", "test"};
     },
     1, Named::FileName},
    // Report templates and the production line's configuration are copied,
    // never read in place: a run does not wait on them, and counts a copy it
    // could not make as a loss.
    {"StaticReportTemplate", "work/Config/Static_report.xlsx",
     [](const Bench& b) { return StaticArgs(b.logs + "/a.log"); }, 5, Named::Path},
    {"MfgConfiguration", "work/Config/config.txt",
     [](const Bench& b) {
         return std::vector<std::string>{b.logs + "/a.log", b.logs, "KE242", "7.5", "11", "21", "3", "0.6",
                                         "22.5", "113.25", "30.5", "3", "0", "mfg"};
     },
     5, Named::Path},
    {"TestReportTemplate", "work/Config/Init_report.xlsx",
     [](const Bench& b) {
         return std::vector<std::string>{"0", "3", "1", "300_180", "5_6", "1_1", "22.5", "113.25", "30.5",
                                         b.logs + "/ttff_1.log", "test"};
     },
     5, Named::Path},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
void PrintTo(Stand stand, std::ostream* out) { *out << StandName(stand); }

class UnreadableFile : public ::testing::TestWithParam<std::tuple<Row, Stand>> {};

TEST_P(UnreadableFile, EndsWithoutWaitingWithItsStatusAndNamesTheFile) {
    const Row& row = std::get<0>(GetParam());
    const Stand stand = std::get<1>(GetParam());
    Bench b;
    const std::string bad = Place(b, row.unreadable);
    Bench::MakeUnreadable(bad, stand);
    const Outcome o = testsupport::RunQuorvixWithin(b.work, row.args(b), b.err);
    ASSERT_NE(o.status, -2) << "still running after " << testsupport::kHangLimit.count() << " minutes: " << o.err;
    EXPECT_EQ(o.status, row.status) << o.err;
    if (row.named != Named::No) {
        const std::string named = row.named == Named::Path ? bad : platform::fileName(bad);
        EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, UnreadableFile,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(Stand::Fifo, Stand::DevZero, Stand::Folder)),
                         [](const ::testing::TestParamInfo<std::tuple<Row, Stand>>& info) {
                             return std::string(std::get<0>(info.param).name) + StandName(std::get<1>(info.param));
                         });

// Names of the configuration are file names inside the test folder: one that
// climbs out of it is refused before anything is read or written.
TEST(AutoTestConfigurationNames, ANameOutsideTheTestFolderIsRefusedAndNothingIsWrittenThere) {
    for (const char* mode : {"-RS", "-CT", "-N"}) {
        for (const std::string& name : {std::string("../victim/v.log"), std::string(".."), std::string("sub/a.log")}) {
            SCOPED_TRACE(std::string(mode) + " " + name);
            Bench b;
            platform::createFolder(b.dir.file("victim"));
            platform::createFolder(b.logs + "/sub");
            testsupport::writeWholeFile(b.dir.file("victim/v.log"), BestPosLine() + RangeLog("100.000"));
            testsupport::writeWholeFile(b.logs + "/sub/a.log", BestPosLine() + RangeLog("100.000"));
            b.WriteFileList({name, "a.log"});
            const Outcome o = testsupport::RunQuorvixWithin(b.work, {mode, "-PATH", b.logs}, b.err);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_NE(o.err.find("\"" + name + "\""), std::string::npos) << o.err;
            const auto victim = platform::listFolder(b.dir.file("victim"));
            ASSERT_TRUE(victim.has_value());
            EXPECT_EQ(victim->size(), 1u);
            EXPECT_TRUE(testsupport::readWholeFile(b.dir.file("victim/v.log")).size() > 0);
        }
    }
}

}  // namespace
