// Every batch mode and automatic run tells the truth by its exit status, as a
// script sees it: the built program started as a real process in a working
// folder whose "EXE" holds the recording stand-in under each outside
// program's name (ending with the status in GW_STAND_IN_STATUS), one that is
// not executable, or none. Each row names the status and a word standard
// error must hold.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/base/files.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Outcome;
using testsupport::RunQuorvix;

enum class Tool { Good, NotExecutable };

struct ToolRow {
    const char* name;
    Tool kind;
};

struct Work {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs");

    Work() {
        platform::createFolderTree(work + "/Config");
        platform::createFolder(work + "/EXE");
        platform::createFolder(logs);
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/parameter.txt", "Mask: 10\n");
        for (const char* name : {"Static_report.xlsx", "Heading_report.xlsx", "Init_report.xlsx"})
            testsupport::writeWholeFile(work + "/Config/" + name, "report");
        const std::string bestPos = testsupport::LongHeaderLine(
            "BESTPOSA", {}, {"SOL_COMPUTED", "NARROW_INT", "40.1", "116.2", "50.1234", "-8.5000", "WGS84", "0.0123",
                             "0.0111", "0.0234", "\"123\"", "1.500", "0.000", "20", "18", "16", "14", "7", "0b", "a1",
                             "33"});
        for (const char* name : {"a.log", "ttff_1.log", "rea_2.log"}) testsupport::writeWholeFile(logs + "/" + name, bestPos);
        setenv("GW_STAND_IN_RECORD", dir.file("record.txt").c_str(), 1);
    }
    ~Work() {
        unsetenv("GW_STAND_IN_RECORD");
        unsetenv("GW_STAND_IN_STATUS");
    }
    void Install(const ToolRow& tool) const {
        const std::string path = work + "/EXE/" + tool.name;
        ASSERT_TRUE(platform::copyFile(GW_RECORDING_TOOL_PATH, path, false));
        ASSERT_EQ(::chmod(path.c_str(), tool.kind == Tool::Good ? 0755 : 0644), 0);
    }
};

// Arguments of a row; "<logs>" stands for the logs' folder.
std::vector<std::string> Arguments(const Work& w, const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& a : args) out.push_back(a.rfind("<logs>", 0) == 0 ? w.logs + a.substr(6) : a);
    return out;
}

const std::vector<std::string> kPositions = {"22.5", "113.25", "30.5"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Row {
    const char* name;
    std::vector<ToolRow> tools;
    const char* toolStatus;  // GW_STAND_IN_STATUS, null: 0
    std::vector<std::string> args;
    int status;
    const char* word;  // on standard error; empty: nothing asked
    // An argument an outside program must have been given ("<logs>" as in
    // the arguments); null: nothing asked.
    const char* given = nullptr;
};

TEST(RunStatusModes, EveryModeEndsWithTheStatusOfWhatItDid) {
    const std::vector<ToolRow> zembrik = {{"Zembrik.exe", Tool::Good}};
    const std::vector<ToolRow> heading = {{"Caskaro.exe", Tool::Good}, {"Molvane.exe", Tool::Good}};
    const std::vector<ToolRow> initial = {
        {"Gristane.exe", Tool::Good}, {"Pomerly.exe", Tool::Good}, {"Molvane.exe", Tool::Good}};
    const std::vector<std::string> staticTail = Join({kPositions, kPositions, {"1", "static"}});
    const std::vector<std::string> headingTail = Join({kPositions, kPositions, kPositions, {"heading"}});
    const std::vector<std::string> testHead = Join({{"0", "3", "1", "300_180", "5_6", "10_20"}, kPositions});
    const std::vector<std::string> mfgHead = {"<logs>/a.log", "<logs>", "KE242", "7.5"};
    const Row rows[] = {
        // static
        {"static: the plotter ends with 3", zembrik, "3", Join({{"<logs>/a.log"}, staticTail}), 5, "ended with status 3"},
        {"static: the plotter is not executable", {{"Zembrik.exe", Tool::NotExecutable}}, nullptr,
         Join({{"<logs>/a.log"}, staticTail}), 5, "cannot start program"},
        {"static: no plotter is missing; a relative log", {}, nullptr, Join({{"../logs/a.log"}, staticTail}), 4,
         "Plotting program not found"},
        {"static: a latitude of 91", zembrik, nullptr,
         Join({{"<logs>/a.log", "91", "113.25", "30.5"}, kPositions, {"1", "static"}}), 1, "is no latitude"},
        {"static: a longitude nan", zembrik, nullptr,
         Join({{"<logs>/a.log"}, kPositions, {"22.5", "nan", "30.5", "1", "static"}}), 1, "is no longitude"},
        // continue
        {"continue: an unreadable log beside a missing tool", {}, nullptr,
         {"<logs>/a.log", "<logs>/gone.log", "continue"}, 5, "Cannot read the log"},
        {"continue: the tool ends with 3", {{"Jorvenna.exe", Tool::Good}}, "3", {"<logs>/a.log", "<logs>/rea_2.log", "continue"}, 5,
         "ended with status 3"},
        {"continue: a relative log", {{"Jorvenna.exe", Tool::Good}}, nullptr, {"../logs/a.log", "../logs/rea_2.log", "continue"}, 0, ""},
        // heading
        {"heading: Caskaro ends with 3", heading, "3", Join({{"<logs>/a.log"}, headingTail}), 5, "ended with status 3"},
        {"heading: Caskaro is not executable", {{"Caskaro.exe", Tool::NotExecutable}, {"Molvane.exe", Tool::Good}},
         nullptr, Join({{"<logs>/a.log"}, headingTail}), 5, "cannot start program"},
        {"heading: a folder for a log", heading, nullptr, Join({{"<logs>"}, headingTail}), 1, "no regular file"},
        {"heading: a log that is not there", heading, nullptr, Join({{"<logs>/gone.log"}, headingTail}), 1,
         "no regular file"},
        {"heading: a relative log", heading, nullptr, Join({{"../logs/a.log"}, headingTail}), 0, "", "<logs>/a.log"},
        // test
        {"test: the start-up program ends with 3", initial, "3", Join({testHead, {"<logs>/ttff_1.log", "test"}}), 5,
         "ended with status 3"},
        {"test: a latitude of 91", initial, nullptr,
         {"0", "3", "1", "300_180", "5_6", "10_20", "91", "113.25", "30.5", "<logs>/ttff_1.log", "test"}, 1,
         "is no latitude"},
        {"test: a height inf", initial, nullptr,
         {"0", "3", "1", "300_180", "5_6", "10_20", "22.5", "113.25", "inf", "<logs>/ttff_1.log", "test"}, 1,
         "is no height"},
        {"test: a log that is not there", initial, nullptr, Join({testHead, {"<logs>/TTFF_gone.log", "test"}}), 1,
         "no regular file"},
        {"test: a relative log", initial, nullptr, Join({testHead, {"../logs/ttff_1.log", "test"}}), 0, "",
         "<logs>/ttff_1.log"},
        // mfg
        {"mfg: a start offset that overflows", {}, nullptr,
         Join({mfgHead, {"11", "21", "3", "0.6"}, kPositions, {"40000000", "0", "mfg"}}), 1, "start offset"},
        {"mfg: a start offset nan", {}, nullptr,
         Join({mfgHead, {"11", "21", "3", "0.6"}, kPositions, {"nan", "0", "mfg"}}), 1, "is no start offset"},
        {"mfg: an INS switch 1e300", {}, nullptr,
         Join({mfgHead, {"11", "21", "3", "0.6"}, kPositions, {"3", "1e300", "mfg"}}), 1, "INS switch"},
        {"mfg: a threshold 20&", {}, nullptr,
         Join({mfgHead, {"20&", "21", "3", "0.6"}, kPositions, {"3", "0", "mfg"}}), 1, "is not a number"},
        // kml
        {"kml: colour 11", {}, nullptr, {"<logs>/a.log", "2", "11", "2", "kml"}, 1, "colour index"},
        {"kml: line width -2", {}, nullptr, {"<logs>/a.log", "2", "0", "-2", "kml"}, 1, "line width"},
        // automatic runs
        {"-AUTO without -PATH", {}, nullptr, {"-AUTO", "-x", "<logs>"}, 1, "-AUTO needs"},
    };
    for (const Row& row : rows) {
        Work w;
        for (const ToolRow& tool : row.tools) w.Install(tool);
        if (row.toolStatus != nullptr) setenv("GW_STAND_IN_STATUS", row.toolStatus, 1);
        const Outcome o = RunQuorvix(w.work, Arguments(w, row.args), w.dir.file("err.txt"));
        EXPECT_EQ(o.status, row.status) << row.name << "\n" << o.err;
        EXPECT_NE(o.err.find(row.word), std::string::npos) << row.name << "\n" << o.err;
        if (row.given != nullptr) {
            // The program got the path that leads to the log from its own folder.
            const std::string record = testsupport::readWholeFile(w.dir.file("record.txt"));
            EXPECT_NE(record.find("\x1f" + Arguments(w, {row.given})[0]), std::string::npos) << row.name << "\n" << record;
        }
    }
}

// A static run holds at most 32 logs: the 33rd is refused when it is added,
// not dropped silently.
TEST(RunStatusModes, HeadingRefusesThe33rdLog) {
    Work w;
    w.Install({"Caskaro.exe", Tool::Good});
    w.Install({"Molvane.exe", Tool::Good});
    std::vector<std::string> args(33, w.logs + "/a.log");
    for (int i = 0; i < 3; ++i) args.insert(args.end(), kPositions.begin(), kPositions.end());
    args.push_back("heading");
    const Outcome o = RunQuorvix(w.work, args, w.dir.file("err.txt"));
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("at most 32 logs"), std::string::npos) << o.err;
}

// Two logs of one name get their own run folders, "x" and "x_2".
TEST(RunStatusModes, HeadingLogsOfOneNameGetTheirOwnFolders) {
    Work w;
    w.Install({"Caskaro.exe", Tool::Good});
    w.Install({"Molvane.exe", Tool::Good});
    platform::createFolder(w.logs + "/other");
    testsupport::writeWholeFile(w.logs + "/other/a.log", "log");
    std::vector<std::string> args = {w.logs + "/a.log", w.logs + "/other/a.log"};
    for (int i = 0; i < 3; ++i) args.insert(args.end(), kPositions.begin(), kPositions.end());
    args.push_back("heading");
    const Outcome o = RunQuorvix(w.work, args, w.dir.file("err.txt"));
    EXPECT_EQ(o.status, 0) << o.err;
    std::string run;
    for (const auto& e : platform::listFolder(w.logs).value_or(std::vector<platform::FolderEntry>{}))
        if (e.isFolder && e.name.rfind("Heading", 0) == 0) run = w.logs + "/" + e.name;
    ASSERT_FALSE(run.empty());
    EXPECT_TRUE(platform::fileExists(run + "/a/HeadingControl.txt"));
    EXPECT_TRUE(platform::fileExists(run + "/a_2/HeadingControl.txt"));
}

// "-N" for a configuration that does not ask for the noise test ends 0 at
// once, whatever is in "EXE"; so does the "AUTO" run over it.
TEST(RunStatusModes, ACopyWhoseItemIsNotSetEndsZero) {
    Work w;
    CAutoTestConfig config;
    config.m_folder = w.logs.c_str();
    config.m_runStatic = false;
    config.m_runContinue = false;
    config.m_runNoise = false;
    ASSERT_TRUE(config.Save());
    for (const char* item : {"-RS", "-CT", "-N", "-AUTO"}) {
        const Outcome o = RunQuorvix(w.work, {item, "-PATH", w.logs}, w.dir.file("err.txt"));
        EXPECT_EQ(o.status, 0) << item << "\n" << o.err;
    }
}

}  // namespace
