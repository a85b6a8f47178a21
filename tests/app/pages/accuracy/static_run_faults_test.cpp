// A processing run tells the truth: every write that fails (a full disk) and
// every log that is not a regular file reaches its problem list, the status
// text stays "Status:Finished", logs of one name get their own output
// folders, and a run asked to stop ends after a whole line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/pages/accuracy/extraction_engine.h"
#include "app/pages/accuracy/static_engine_binding.h"
#include "app/pages/accuracy/static_page.h"
#include "app/pages/accuracy/static_process_run.h"
#include "platform/base/files.h"
#include "tests/support/example_log.h"
#include "tests/support/full_file_system.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    for (const std::string& item : list)
        if (item == text) return true;
    return false;
}

struct Bench {
    testsupport::TempFolder dir;
    StaticRunSettings settings;
    int headerPending = 1;

    Bench() {
        platform::createFolder(dir.file("logs"));
        testsupport::writeWholeFile(dir.file("logs/a.log"), testsupport::ExampleStaticLog());
        settings.logs = {{dir.file("logs/"), "a", dir.file("logs/a.log"), kBoardNovatel, kProcessAccuracy}};
        settings.lastPath = dir.file("logs/a.log");
        settings.lastExtension = ".log";
        settings.master = {30.5, 114.25, 20.125};
        settings.slave = settings.master;
        settings.timeText = "101500";
        settings.plotToolPath = dir.file("EXE/Zembrik.exe");  // not there
        settings.reportTemplatePath = dir.file("Config/Static_report.xlsx");
    }
    StaticRunHooks Hooks(const std::atomic<bool>* stop = nullptr) {
        StaticRunHooks hooks;
        hooks.extract = EngineExtractFunction(1, 1, &headerPending, stop);
        hooks.stop = stop;
        return hooks;
    }
};

TEST(StaticRunFaults, WritesToAFullDiskAreProblemsAndTheStatusStaysFinished) {
    Bench b;
    testsupport::FullFileSystem full(b.dir.file("small"));
    // The run folder is one the user named ("ChangePath" beside the first
    // log's folder), so the run writes into the folder made here; a folder
    // named by the time text would be one of the run's own.
    b.settings.changePath = "full";
    b.settings.logs[0].folder = b.dir.file("small/");
    const std::string out = b.dir.file("small/Static_full/a");
    ASSERT_TRUE(full.fill({b.dir.file("small/Static_full"), out},
                          {out + "/realvalue.txt", out + "/bestpos.txt", out + "/RTKSPlot101500.bat",
                           out + "/Del101500.bat"}));
    ExtractionState& state = TheExtractionState();
    state.ResetAll();
    std::vector<std::string> statuses;
    StaticRunHooks hooks = b.Hooks();
    hooks.status = [&](const std::string& s) { statuses.push_back(s); };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const StaticRunResult r = RunStaticProcess(b.settings, hooks, state);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    state.ResetAll();

    EXPECT_EQ(statuses, (std::vector<std::string>{"Status:Processing", "Status:Finished"}));
    EXPECT_TRUE(Contains(r.problems, "Cannot write " + out + "/realvalue.txt")) << err;
    // An incomplete set of tables is not plotted: no plot batch is written or run.
    EXPECT_FALSE(Contains(r.problems, "Cannot write " + out + "/RTKSPlot101500.bat")) << err;
    EXPECT_FALSE(r.logs[0].plotStarted);
    EXPECT_TRUE(Contains(r.problems, "Cannot write " + out + "/Del101500.bat")) << err;
    EXPECT_TRUE(Contains(r.problems, "Cannot write the table " + out + "/bestpos.txt")) << err;
    EXPECT_NE(err.find("Cannot write the table " + out + "/bestpos.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("Cannot write " + out + "/realvalue.txt"), std::string::npos);
    // The loss wins over the missing plotting program.
    EXPECT_EQ(llherroRTKStatic::RunEndStatus(false, !r.problems.empty(), r.plotToolMissing), kStaticExitIncomplete);
}

TEST(StaticRunFaults, ALogThatIsNoRegularFileIsUnreadableAtOnce) {
    Bench b;
    ASSERT_TRUE(platform::createFolder(b.dir.file("logs/folder.log")));
    ASSERT_EQ(::mkfifo(b.dir.file("logs/fifo.log").c_str(), 0600), 0);
    b.settings.copyAscii = true;  // a copy of a FIFO would wait for a writer
    b.settings.logs = {{b.dir.file("logs/"), "folder", b.dir.file("logs/folder.log"), kBoardNovatel, kProcessAccuracy},
                       {b.dir.file("logs/"), "fifo", b.dir.file("logs/fifo.log"), kBoardNovatel, kProcessAccuracy},
                       {b.dir.file("logs/"), "null", "/dev/null", kBoardNema, kProcessAccuracy}};
    ExtractionState state;
    testing::internal::CaptureStderr();
    const StaticRunResult r = RunStaticProcess(b.settings, b.Hooks(), state);
    testing::internal::GetCapturedStderr();
    const std::string notRegular = ": it is no regular file";
    EXPECT_EQ(r.problems, (std::vector<std::string>{"Cannot read the log " + b.dir.file("logs/folder.log") + notRegular,
                                                    "Cannot read the log " + b.dir.file("logs/fifo.log") + notRegular,
                                                    "Cannot read the log /dev/null" + notRegular}));
    EXPECT_EQ(r.message, "Status:Finished");
    for (const StaticLogRun& run : r.logs) EXPECT_FALSE(run.plotStarted);
}

TEST(StaticRunFaults, LogsOfOneNameGetTheirOwnOutputFolders) {
    const std::vector<StaticLog> logs = {{"/d/", "a", "/d/a.log", 0, 0},  {"/d/", "a", "/d/a.ASC", 0, 0},
                                         {"/e/", "a", "/e/a.log", 0, 0},  {"/d/", "b", "/d/b", 0, 0},
                                         {"/e/", "b", "/e/b", 0, 0},      {"/d/", "a_2", "/d/a_2.log", 0, 0}};
    EXPECT_EQ(OutputFolderNames(logs), (std::vector<std::string>{"a", "a_ASC", "a_log", "b", "b_2", "a_2"}));

    Bench b;
    testsupport::writeWholeFile(b.dir.file("logs/a.ASC"), testsupport::ExampleStaticLog({}, 3));
    b.settings.logs.push_back({b.dir.file("logs/"), "a", b.dir.file("logs/a.ASC"), kBoardNovatel, kProcessAccuracy});
    ExtractionState& state = TheExtractionState();
    state.ResetAll();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const StaticRunResult r = RunStaticProcess(b.settings, b.Hooks(), state);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    state.ResetAll();
    ASSERT_EQ(r.logs.size(), 2u);
    EXPECT_EQ(r.logs[0].outFolder, b.dir.file("logs/RTKStatic101500/a"));
    EXPECT_EQ(r.logs[1].outFolder, b.dir.file("logs/RTKStatic101500/a_ASC"));
    // Each folder holds its own log's tables: 120 epochs and 3.
    const auto lines = [](const std::string& path) {
        int n = 0;
        for (const char c : testsupport::readWholeFile(path)) n += c == '\n';
        return n;
    };
    EXPECT_EQ(lines(r.logs[0].outFolder + "/bestpos.txt"), 120);
    EXPECT_EQ(lines(r.logs[1].outFolder + "/bestpos.txt"), 3);
}

TEST(StaticRunFaults, AStoppedRunEndsAfterAWholeLineWithItsTablesClosed) {
    Bench b;
    testsupport::writeWholeFile(b.dir.file("logs/b.log"), testsupport::ExampleStaticLog());
    b.settings.logs.push_back({b.dir.file("logs/"), "b", b.dir.file("logs/b.log"), kBoardNovatel, kProcessAccuracy});
    std::atomic<bool> stop{true};  // asked before the first piece: nothing is extracted
    ExtractionState& state = TheExtractionState();
    state.ResetAll();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const StaticRunResult r = RunStaticProcess(b.settings, b.Hooks(&stop), state);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    state.ResetAll();
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(Contains(r.problems, "The run was stopped before every log was processed"));
    EXPECT_EQ(r.message, "Status:Finished");
    // No log was extracted further, no plot or clean-up batch was written.
    EXPECT_FALSE(platform::fileExists(r.logs[0].outFolder + "/bestpos.txt"));
    EXPECT_FALSE(platform::fileExists(r.logs[1].outFolder + "/bestpos.txt"));
    EXPECT_FALSE(platform::fileExists(r.logs[0].outFolder + "/Del101500.bat"));
}

// The engine stops between pieces of the log: every table ends with a whole
// row, and the rows stop short of the log's end.
TEST(StaticRunFaults, TheEngineStopsBetweenWholeLines) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("a.log"), testsupport::ExampleStaticLog());
    std::atomic<bool> stop{false};
    int kept = 0;
    ExtractionHooks hooks;
    hooks.stop = &stop;
    hooks.onKeptLine = [&](std::string_view) {
        if (++kept == 30) stop = true;
    };
    ExtractionBufferSizes sizes;
    sizes.pieceBytes = 700;  // a little more than two lines
    const std::string log = dir.file("a.log");
    const char* argv[] = {dir.path().c_str(), "-i", log.c_str(), "-BP", "bestpos.txt"};
    TheExtractionState().ResetAll();
    testing::internal::CaptureStdout();
    const ExtractionOutcome outcome = RunExtractionEngine(5, argv, ExtractionSettings{}, TheExtractionState(), sizes, hooks);
    testing::internal::GetCapturedStdout();
    TheExtractionState().ResetAll();
    EXPECT_EQ(outcome, ExtractionOutcome::Stopped);
    const std::string table = testsupport::readWholeFile(dir.file("bestpos.txt"));
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.back(), '\n');
    int rows = 0;
    for (const char c : table) rows += c == '\n';
    EXPECT_GE(rows, 10);
    EXPECT_LT(rows, 20);
}

}  // namespace
}  // namespace accuracy

namespace accuracy {
namespace {

// A table whose path is too long to be made: the run names it in full on
// standard error (not cut to 20 characters) and counts it as lost.
TEST(StaticRunFaults, ATableThatCannotBeMadeIsALoss) {
    Bench b;
    std::string deep = b.dir.file("out");
    for (int i = 0; i < 5; ++i) deep += "/" + std::string(200, 'd');
    ASSERT_TRUE(platform::createFolderTree(deep));
    b.settings.saveFolder = deep;
    const std::string taken = deep + "/RTKStatic101500/a/bestpos.txt";
    ExtractionState& state = TheExtractionState();
    state.ResetAll();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const StaticRunResult r = RunStaticProcess(b.settings, b.Hooks(), state);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    state.ResetAll();
    EXPECT_NE(err.find("Cannot write the table " + taken + "\n"), std::string::npos) << err;
    EXPECT_EQ(llherroRTKStatic::RunEndStatus(false, !r.problems.empty(), !r.notices.empty()), kStaticExitIncomplete);
}

// A plotting program that is there but ends with a status other than 0 (or
// cannot be started) is a loss, named with its status; a missing report
// template is only missing, like the plotting program.
TEST(StaticRunFaults, APlotThatFailsIsALossAndAMissingTemplateIsMissing) {
    struct Case {
        const char* name;
        const char* exitStatus;
        mode_t mode;
        const char* told;
        int status;
    };
    const Case cases[] = {
        {"plotter ends with 3", "3", 0755, "The plotting program ended with status 3 in ", kStaticExitIncomplete},
        {"plotter not executable", "0", 0644, "The plotting program ended with status 1 in ", kStaticExitIncomplete},
        {"plotter ends with 0", "0", 0755, "Report template not found: ", kStaticExitPlotterMissing},
    };
    for (const Case& c : cases) {
        Bench b;
        b.settings.batchMode = true;  // a batch run asks for the report
        ASSERT_TRUE(platform::createFolder(b.dir.file("EXE")));
        ASSERT_TRUE(platform::copyFile(GW_RECORDING_TOOL_PATH, b.settings.plotToolPath, false));
        ASSERT_EQ(::chmod(b.settings.plotToolPath.c_str(), c.mode), 0);
        setenv("GW_STAND_IN_STATUS", c.exitStatus, 1);
        ExtractionState& state = TheExtractionState();
        state.ResetAll();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const StaticRunResult r = RunStaticProcess(b.settings, b.Hooks(), state);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        unsetenv("GW_STAND_IN_STATUS");
        state.ResetAll();
        EXPECT_NE(err.find(c.told), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(llherroRTKStatic::RunEndStatus(false, !r.problems.empty(), !r.notices.empty()), c.status) << c.name;
    }
}

}  // namespace
}  // namespace accuracy
