// The noise run ("Process") end to end with stand-ins for the noise
// processor and plotter: job folders, control files, the three batch files
// byte for byte on disk, what the outside programs were given and found,
// and the clean-up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/noise/noise_boards.h"
#include "app/pages/noise/noise_control_file.h"
#include "app/pages/noise/noise_run.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "platform/base/text_file.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using noisetest::RunsOf;
using noisetest::ToolRun;

struct RunFolder {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs");
    std::string record = dir.file("record.txt");
    std::vector<std::string> messages;

    explicit RunFolder(bool withProcessor = true) {
        platform::createFolderTree(work + "/Config");
        platform::createFolder(logs);
        std::vector<std::string> tools = {"Vimbrel.exe", "Vimbrel_IRNSS_SBAS.exe", "Trevanik_L5.exe"};
        if (withProcessor) tools.push_back("Trevanik.exe");
        EXPECT_TRUE(noisetest::InstallStandIns(work + "/EXE", tools));
        testsupport::writeWholeFile(work + "/Config/Noise_report.xlsx", "report");
        for (const char* log : {"base", "rover", "third"}) testsupport::writeWholeFile(logs + "/" + log + ".bin", "log");
        setenv(noisetest::kRecordVariable, record.c_str(), 1);
    }
    ~RunFolder() { unsetenv(noisetest::kRecordVariable); }

    noise::NoiseRunInput Input() const {
        noise::NoiseRunInput in;
        in.fileNames = {"base", "rover", "third"};
        in.filePaths = {logs + "/base.bin", logs + "/rover.bin", logs + "/third.bin"};
        in.pairMemberFile = {0, 1};
        in.pairNames = {"base-rover"};
        in.boardRow = 0;
        in.noiseTypeRow = 0;
        in.timeText = "101112";
        in.workFolder = work;
        in.startPauseMs = 0;
        return in;
    }

    noise::NoiseRunHooks Hooks() {
        noise::NoiseRunHooks hooks;
        hooks.message = [this](const std::string& text) { messages.push_back(text); };
        hooks.writeControl = [](const std::string& path, char code, int, const std::string&) {
            noise::NoiseControlSettings s;
            s.sceneRow = 1;
            s.baseStation = "KORVANA";
            return noise::WriteNoiseControlFile(path, s, code) ? std::string() : "Cannot write " + path;
        };
        return hooks;
    }

    std::vector<ToolRun> Runs() const { return noisetest::ReadToolRuns(record); }
};

std::string Disk(const std::string& text) { return platform::toTextModeBytes(text); }

bool Has(const std::vector<std::string>& files, const std::string& name) {
    for (const std::string& f : files)
        if (f == name) return true;
    return false;
}

TEST(NoiseRun, OnePairOnBoardRowSix) {
    RunFolder rf;
    noise::NoiseRunInput in = rf.Input();
    in.boardRow = 6;
    const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
    ASSERT_FALSE(result.refused) << result.message;
    EXPECT_EQ(result.message, "Status: Finished");
    EXPECT_EQ(result.runFolder, rf.logs + "/Noise101112");
    EXPECT_EQ(result.boardText, "KA122");
    EXPECT_EQ(result.processorExe, "Trevanik.exe");
    EXPECT_TRUE(result.problems.empty()) << result.problems[0];
    ASSERT_EQ(result.jobs.size(), 1u);
    const std::string j = rf.logs + "/Noise101112/base-rover";
    EXPECT_EQ(result.jobs[0].folder, j);
    EXPECT_FALSE(platform::folderExists(j + "/GPSGAL"));
    EXPECT_EQ(testsupport::readWholeFile(j + "/GPSGLO/control.txt"),
              "SetMatchedInterval 10\r\nSetEleMask 5.000000\r\nSetElECNO 20.000000\r\n"
              "SetUseBD2InRTK false\r\nSetUseGalInRTK false\r\nSETRECEIVERTYPE KORVANA\r\n");
    const std::string base = rf.logs + "/base.bin", rover = rf.logs + "/rover.bin";
    EXPECT_EQ(testsupport::readWholeFile(j + "/Noise101112.bat"),
              "\r\r\ncd \"" + j + "/GPSGLO\"\r\r\nTrevanik.exe -c control.txt -b \"" + base + "\" -r \"" + rover +
                  "\"\r\r\nmove ADR*.txt ..\r\r\nmove PSR*.txt ..\r\r\nmove pvt.txt ..\r\r\nexit\r\r\n");
    EXPECT_EQ(testsupport::readWholeFile(j + "/Vimbrel101112.bat"),
              Disk("\ncd \"" + j + "\"\nVimbrel.exe \"" + j + "\"  \"KA122\" 5.00 1 -10.00 20.00    1 \nexit\n"));
    // Neither clean-up box: the clean-up batch is written and left unrun.
    EXPECT_EQ(testsupport::readWholeFile(j + "/Del101112.bat"),
              Disk("\ncd \"" + j + "\"\ncd GPSGAL\ndel Trevanik.exe\ncd..\ncd BD2GLO\ndel Trevanik.exe\ncd..\n\ncd JPG\n"
                   "del *.fig\nexit\n"));
    EXPECT_TRUE(result.jobs[0].cleanupWritten);
    EXPECT_FALSE(result.jobs[0].cleanupRun);

    const auto runs = rf.Runs();
    const auto processor = RunsOf(runs, "Trevanik.exe");
    ASSERT_EQ(processor.size(), 1u);
    EXPECT_EQ(processor[0].folder, j + "/GPSGLO");
    EXPECT_EQ(processor[0].args, (std::vector<std::string>{"-c", "control.txt", "-b", base, "-r", rover}));
    EXPECT_TRUE(Has(processor[0].files, "control.txt"));
    EXPECT_TRUE(Has(processor[0].files, "Trevanik.exe"));
    const auto plotter = RunsOf(runs, "Vimbrel.exe");
    ASSERT_EQ(plotter.size(), 1u);
    EXPECT_EQ(plotter[0].folder, j);
    EXPECT_EQ(plotter[0].args, (std::vector<std::string>{j, "KA122", "5.00", "1", "-10.00", "20.00", "1"}));
    // The processor's tables were moved up into the job folder before the plot.
    for (const char* table : {"ADR1.txt", "PSR1.txt", "pvt.txt", "Vimbrel.exe"})
        EXPECT_TRUE(Has(plotter[0].files, table)) << table;
    EXPECT_FALSE(platform::fileExists(j + "/GPSGLO/pvt.txt"));
}

TEST(NoiseRun, TwoSubFoldersAndBothCleanUps) {
    RunFolder rf;
    noise::NoiseRunInput in = rf.Input();
    in.deleteTxt = true;
    in.deleteFig = true;
    in.report = true;
    in.typedSaveFolder = rf.dir.file("save");
    ASSERT_TRUE(platform::createFolder(in.typedSaveFolder));
    const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
    ASSERT_EQ(result.jobs.size(), 1u);
    const std::string j = in.typedSaveFolder + "/Noise101112/base-rover";
    EXPECT_EQ(result.jobs[0].folder, j);
    EXPECT_EQ(result.boardText, "KE250");
    EXPECT_EQ(testsupport::readWholeFile(in.typedSaveFolder + "/Noise101112/Noise_report.xlsx"), "report");
    EXPECT_NE(testsupport::readWholeFile(j + "/GPSGAL/control.txt").find("SetUseGloInRTK false\r\nSetUseBD2InRTK false\r\n"),
              std::string::npos);
    EXPECT_NE(testsupport::readWholeFile(j + "/BD2GLO/control.txt").find("SetUseGpsInRTK false\r\nSetUseGalInRTK false\r\n"),
              std::string::npos);
    const auto processor = RunsOf(rf.Runs(), "Trevanik.exe");
    ASSERT_EQ(processor.size(), 2u);
    EXPECT_EQ(processor[0].folder, j + "/GPSGAL");
    EXPECT_EQ(processor[1].folder, j + "/BD2GLO");
    // The clean-up ran and went: tables but the kept ones, figures, the
    // plotter copy and all three batch files are gone.
    EXPECT_TRUE(result.jobs[0].cleanupRun);
    for (const char* gone : {"ADR1.txt", "PSR1.txt", "pvt.txt", "Vimbrel.exe", "JPG/plot.fig", "Noise101112.bat",
                             "Vimbrel101112.bat", "Del101112.bat"})
        EXPECT_FALSE(platform::fileExists(j + "/" + gone)) << gone;
    EXPECT_EQ(testsupport::readWholeFile(j + "/half_cycle.txt"), "kept\n");
    EXPECT_TRUE(platform::fileExists(j + "/GPSGAL/Trevanik.exe"));
}

// A report template that is not there is named as missing; a clean-up line
// the batch runner cannot run ("cd JPG" where the plotter could make no
// folder) is a loss, named by its batch file.
TEST(NoiseRun, AMissingTemplateAndAFailedCleanUpLineAreTold) {
    RunFolder rf;
    ASSERT_TRUE(platform::deleteFile(rf.work + "/Config/Noise_report.xlsx"));
    noise::NoiseRunInput in = rf.Input();
    in.report = true;
    in.deleteFig = true;
    const std::string j = rf.logs + "/Noise101112/base-rover";
    ASSERT_TRUE(platform::createFolderTree(j));
    testsupport::writeWholeFile(j + "/JPG", "a file where the plotter makes its folder");
    const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
    ASSERT_EQ(result.jobs.size(), 1u);
    EXPECT_TRUE(result.jobs[0].cleanupRun);
    const std::string missing = "The report template " + rf.work + "/Config/Noise_report.xlsx is missing";
    EXPECT_EQ(result.missing, std::vector<std::string>{missing});
    EXPECT_EQ(result.problems,
              (std::vector<std::string>{missing, "the clean-up batch file " + j + "/Del101112.bat ended with status 1"}));
}

TEST(NoiseRun, CleanUpText) {
    testsupport::TempFolder dir;
    const std::string j = dir.path();
    testsupport::writeWholeFile(j + "/big_psr_res.txt", "x");
    noise::NoiseCleanupInput in;
    in.jobFolder = j;
    in.deleteTxt = true;
    EXPECT_EQ(noise::NoiseCleanupBatchText(in),
              "\ncd \"" + j + "\"\ncopy \"" + j + "/big_psr_res.txt\" \"" + j + "/JPG/big_psr_res.txt\"\ndel *.txt\n"
              "del Trevanik.exe\ncopy \"" + j + "/JPG/big_psr_res.txt\" \"" + j + "/big_psr_res.txt\"\ndel \"" + j +
              "/JPG/big_psr_res.txt\"\nexit\n");
    in.deleteTxt = false;
    in.deleteFig = true;
    EXPECT_EQ(noise::NoiseCleanupBatchText(in), "\ncd \"" + j + "\"\ndel Vimbrel.exe\n\ncd \"" + j + "/JPG\"\ndel *.fig\nexit\n");
    // SBAS/IRNSS: "del *" with the extension; with none, never "del *" alone.
    in.sbasIrnss = true;
    in.pathExt = ".bin";
    EXPECT_EQ(noise::NoiseCleanupBatchText(in),
              "\ncd \"" + j + "\"\ndel *.bin\ndel Vimbrel.exe\n\ncd \"" + j + "/JPG\"\ndel *.fig\nexit\n");
    in.pathExt = "";
    EXPECT_EQ(noise::NoiseCleanupBatchText(in), "\ncd \"" + j + "\"\ndel Vimbrel.exe\n\ncd \"" + j + "/JPG\"\ndel *.fig\nexit\n");
}

TEST(NoiseRun, SelfNoiseModeMakesAJobPerLog) {
    RunFolder rf;
    noise::NoiseRunInput in = rf.Input();
    in.pairMemberFile.clear();
    in.pairNames.clear();
    in.rhR = true;
    in.boardRow = 1;
    in.onlyTxt = true;
    in.noiseTypeRow = 3;
    const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
    ASSERT_FALSE(result.refused);
    EXPECT_TRUE(result.selfMode);
    EXPECT_EQ(result.processorExe, "Trevanik_L5.exe");
    ASSERT_EQ(result.jobs.size(), 3u);
    const auto processor = RunsOf(rf.Runs(), "Trevanik_L5.exe");
    ASSERT_EQ(processor.size(), 3u);
    const char* names[] = {"base", "rover", "third"};
    for (int k = 0; k < 3; ++k) {
        const std::string j = rf.logs + "/Noise101112/" + names[k];
        EXPECT_EQ(result.jobs[k].folder, j);
        // The noise batches run side by side: find this job's run by its folder.
        std::vector<std::string> args;
        for (const ToolRun& run : processor)
            if (run.folder == j + "/GPSBD2") args = run.args;
        EXPECT_EQ(args, (std::vector<std::string>{"-c", "control.txt", "-r", rf.logs + "/" + names[k] + ".bin"}));
        // One sub-folder: one section in the noise batch.
        EXPECT_EQ(testsupport::readWholeFile(j + "/Noise101112.bat"),
                  "\r\r\ncd \"" + j + "/GPSBD2\"\r\r\nTrevanik_L5.exe -c control.txt -r \"" + rf.logs + "/" + names[k] +
                      ".bin\"\r\r\nmove ADR*.txt ..\r\r\nmove PSR*.txt ..\r\r\nmove pvt.txt ..\r\r\nexit\r\r\n");
        // "OnlyTXT": the plot batch is written, not run; no clean-up batch.
        EXPECT_TRUE(platform::fileExists(j + "/Vimbrel101112.bat"));
        EXPECT_FALSE(platform::fileExists(j + "/Del101112.bat"));
    }
    EXPECT_TRUE(RunsOf(rf.Runs(), "Vimbrel.exe").empty());
}

TEST(NoiseRun, RefusalsWriteNothing) {
    struct Case {
        const char* expected;
        void (*change)(noise::NoiseRunInput&);
    };
    const Case cases[] = {
        {"Please Choose Binary File Firstly!", [](noise::NoiseRunInput& in) { in.filePaths = {""}; }},
        {"Please Check GPS Ref PRN , 1~37", [](noise::NoiseRunInput& in) { in.gpsRefPrn = 33; }},
        {"Please Check GLONASS PRN, 38~69", [](noise::NoiseRunInput& in) { in.gloRefPrn = 62; }},
        {"Please Check BD2 Ref PRN, 161-223", [](noise::NoiseRunInput& in) { in.bd2RefPrn = 160; }},
        {"Please Set DD Files Firstly!", [](noise::NoiseRunInput& in) {
             in.pairMemberFile.clear();
             in.pairNames.clear();
         }},
    };
    for (const Case& c : cases) {
        RunFolder rf;
        noise::NoiseRunInput in = rf.Input();
        in.gpsRefPrn = 32;
        in.gloRefPrn = 38;
        in.bd2RefPrn = 223;
        c.change(in);
        const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
        EXPECT_TRUE(result.refused) << c.expected;
        EXPECT_EQ(result.message, c.expected);
        EXPECT_FALSE(platform::folderExists(rf.logs + "/Noise101112")) << c.expected;
    }
}

// A log a job would read that is not there is named before anything is
// made, each once; a listed log no job reads is not looked at.
TEST(NoiseRun, MissingLogsAreNamedBeforeTheRun) {
    {
        RunFolder rf;
        noise::NoiseRunInput in = rf.Input();
        in.filePaths = {rf.logs + "/base.bin", rf.logs + "/gone.bin", rf.logs + "/also_gone.bin"};
        in.pairMemberFile = {0, 1, 1, 0};
        in.pairNames = {"base-gone", "gone-base"};
        const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.message, "The log \"" + rf.logs + "/gone.bin\" does not exist.\nNothing was run.");
        EXPECT_FALSE(platform::folderExists(rf.logs + "/Noise101112"));
        EXPECT_TRUE(rf.Runs().empty());
    }
    {
        RunFolder rf;
        noise::NoiseRunInput in = rf.Input();
        in.filePaths = {rf.logs + "/gone.bin", rf.logs + "/rover.bin", rf.logs};
        in.pairMemberFile.clear();
        in.pairNames.clear();
        in.rhR = true;
        const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.message, "The log \"" + rf.logs + "/gone.bin\" does not exist.\nThe log \"" + rf.logs +
                                      "\" is no regular file.\nNothing was run.");
        EXPECT_FALSE(platform::folderExists(rf.logs + "/Noise101112"));
    }
}

// The run takes the reference PRNs on the ends of their ranges and 0 (none),
// and refuses the numbers just beyond them.
TEST(NoiseRun, ReferencePrnsAtTheEndsOfTheirRanges) {
    struct Case {
        int gps, glo, bds;
        const char* refusal;  // "" when the run goes on
    };
    const Case cases[] = {
        {1, 61, 161, ""},
        {0, 0, 0, ""},
        {0, 37, 0, "Please Check GLONASS PRN, 38~69"},
        {0, 0, 224, "Please Check BD2 Ref PRN, 161-223"},
        {-1, 0, 0, "Please Check GPS Ref PRN , 1~37"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gps << " " << c.glo << " " << c.bds);
        RunFolder rf;
        noise::NoiseRunInput in = rf.Input();
        in.gpsRefPrn = c.gps;
        in.gloRefPrn = c.glo;
        in.bd2RefPrn = c.bds;
        in.onlyTxt = true;
        const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
        EXPECT_EQ(result.refused, *c.refusal != '\0');
        if (*c.refusal != '\0') EXPECT_EQ(result.message, c.refusal);
        else EXPECT_EQ(result.message, "Status: Finished");
    }
}

// The board name the plotter is given: the row's own text for rows 1, 3 and
// 5 to 23, "KE250" for every other row and for none.
TEST(NoiseRun, PlotterBoardTextByBoardRow) {
    struct Case {
        int row;
        const char* board;
    };
    const Case cases[] = {
        {-1, "KE250"}, {0, "KE250"}, {1, "KA120"},    {2, "KE250"},          {3, "KA131"},  {4, "KE250"},
        {5, "KA132"},  {6, "KA122"}, {22, "KQ61000"}, {23, "KA178m-Custom"}, {24, "KE250"}, {32, "KE250"},
    };
    for (const Case& c : cases) EXPECT_EQ(noise::NoiseBoardText(c.row), c.board) << c.row;
}

// A run hands the board name to the plotter line, and row 23
// ("KA178m-Custom") alone ticks the "INS" box.
TEST(NoiseRun, PlotterLineAndTheInsBoxAroundRowTwentyThree) {
    struct Case {
        int row;
        const char* board;
        bool ins;
    };
    const Case cases[] = {{22, "KQ61000", false}, {23, "KA178m-Custom", true}, {24, "KE250", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        RunFolder rf;
        noise::NoiseRunInput in = rf.Input();
        in.boardRow = c.row;
        in.onlyTxt = true;  // the plot batch is written, not run
        const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
        ASSERT_FALSE(result.refused) << result.message;
        EXPECT_EQ(result.boardText, c.board);
        EXPECT_EQ(result.checkIns, c.ins);
        ASSERT_EQ(result.jobs.size(), 1u);
        const std::string j = result.jobs[0].folder;
        EXPECT_EQ(testsupport::readWholeFile(j + "/Vimbrel101112.bat"),
                  Disk("\ncd \"" + j + "\"\nVimbrel.exe \"" + j + "\"  \"" + c.board +
                       "\" 5.00 1 -10.00 20.00    1 \nexit\n"));
    }
}

TEST(NoiseRun, AMissingProcessorIsNamedAndWhatWasPreparedStays) {
    RunFolder rf(false);
    const noise::NoiseRunResult result = noise::RunNoiseProcess(rf.Input(), rf.Hooks());
    EXPECT_TRUE(result.programMissing);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_NE(result.problems[0].find(rf.work + "/EXE/Trevanik.exe"), std::string::npos) << result.problems[0];
    EXPECT_EQ(rf.messages, result.problems);
    const std::string j = rf.logs + "/Noise101112/base-rover";
    EXPECT_TRUE(platform::fileExists(j + "/GPSGAL/control.txt"));
    EXPECT_TRUE(platform::fileExists(j + "/Noise101112.bat"));
}

TEST(NoiseRun, AFolderThatCannotBeMadeIsToldAndNotWrittenThrough) {
    RunFolder rf;
    noise::NoiseRunInput in = rf.Input();
    in.pairNames = {"no/such/base-rover"};
    const noise::NoiseRunResult result = noise::RunNoiseProcess(in, rf.Hooks());
    ASSERT_EQ(rf.messages.size(), 1u);
    EXPECT_EQ(rf.messages[0], "Create Folder" + rf.logs + "/Noise101112/no/such/base-roveris Failed!");
    EXPECT_FALSE(result.jobs[0].made);
    EXPECT_TRUE(rf.Runs().empty());
}

// A run folder left by a production job goes under the save folder; with no
// save folder the run does not land in the root folder but beside its first log.
TEST(NoiseRun, ARunFolderLeftByAProductionJob) {
    RunFolder rf;
    noise::NoiseRunInput in = rf.Input();
    in.runFolder = rf.dir.file("line/Noise090909");
    in.saveFolder = rf.dir.file("saved");
    ASSERT_TRUE(platform::createFolder(in.saveFolder));
    EXPECT_EQ(noise::RunNoiseProcess(in, rf.Hooks()).runFolder, in.saveFolder + "/Noise101112");
    in.saveFolder.clear();
    in.timeText = "101113";
    EXPECT_EQ(noise::RunNoiseProcess(in, rf.Hooks()).runFolder, rf.logs + "/Noise101113");
}

// The input and hooks of a RunFolder made by the test that started this
// copy of the test program, found from the path of one of its files
// ("<dir>/work/...").
noise::NoiseRunInput InputOfTheFolderOf(const std::string& workFile) {
    const std::string dir = workFile.substr(0, workFile.rfind("/work/"));
    noise::NoiseRunInput in;
    const std::string logs = dir + "/logs";
    in.fileNames = {"base", "rover", "third"};
    in.filePaths = {logs + "/base.bin", logs + "/rover.bin", logs + "/third.bin"};
    in.pairMemberFile = {0, 1};
    in.pairNames = {"base-rover"};
    in.boardRow = 0;
    in.noiseTypeRow = 0;
    in.timeText = "101112";
    in.workFolder = dir + "/work";
    in.startPauseMs = 0;
    return in;
}

noise::NoiseRunHooks ChildHooks() {
    noise::NoiseRunHooks hooks;
    hooks.writeControl = [](const std::string& path, char code, int, const std::string&) {
        noise::NoiseControlSettings s;
        s.sceneRow = 1;
        s.baseStation = "KORVANA";
        return noise::WriteNoiseControlFile(path, s, code) ? std::string() : "Cannot write " + path;
    };
    return hooks;
}

constexpr const char* kFailingProgramVariable = "GW_TEST_NOISE_FAILING_PROGRAM";

// Run with the reads of one program in EXE failing past its first kilobytes.
TEST(NoiseRunProgramReadInPart, StartsNothingFromTheFailedCopy) {
    const char* failing = std::getenv(kFailingProgramVariable);
    if (failing == nullptr) GTEST_SKIP() << "run by EveryProgram/NoiseRunProgramCopyTest";
    const noise::NoiseRunResult result = noise::RunNoiseProcess(InputOfTheFolderOf(failing), ChildHooks());
    ASSERT_FALSE(result.refused) << result.message;
    EXPECT_EQ(result.problems,
              std::vector<std::string>{"Cannot read all of the program " + std::string(failing) + ": input/output error"});
    ASSERT_EQ(result.jobs.size(), 1u);
    EXPECT_FALSE(result.jobs[0].made);
}

// A copy of the noise processor or of the plotter into a job folder whose
// reading fails (EIO) is named by the file and the reason, and nothing of
// that job is started: no batch file runs a program that is not there.
class NoiseRunProgramCopyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NoiseRunProgramCopyTest, AProgramCopyWhoseReadFailsIsNamedAndNotStarted) {
    RunFolder rf;
    const std::string program = rf.work + "/EXE/" + GetParam();
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("NoiseRunProgramReadInPart.StartsNothingFromTheFailedCopy",
                                                    program, 4096, kFailingProgramVariable, told))
        << told;
    EXPECT_TRUE(RunsOf(rf.Runs(), "Trevanik.exe").empty());
    EXPECT_TRUE(RunsOf(rf.Runs(), "Vimbrel.exe").empty());
    EXPECT_FALSE(platform::pathExists(rf.logs + "/Noise101112/base-rover/Noise101112.bat"));
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, NoiseRunProgramCopyTest, ::testing::Values("Trevanik.exe", "Vimbrel.exe"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

constexpr const char* kHeldReportVariable = "GW_TEST_NOISE_HELD_REPORT";

// Run with the reads of the report template held at its second piece, where
// the test asks the run to stop (SIGTERM); the stopped run ends the program.
TEST(NoiseRunReportCopyHeld, EndsAtTheStop) {
    const char* held = std::getenv(kHeldReportVariable);
    if (held == nullptr) GTEST_SKIP() << "run by NoiseRun.AStopWhileTheReportTemplateIsCopiedEndsTheCopy";
    platform::CatchStopSignals();
    noise::NoiseRunInput in = InputOfTheFolderOf(held);
    in.report = true;
    noise::RunNoiseProcess(in, ChildHooks());
    platform::ReleaseStopSignals();
    ADD_FAILURE() << "the run went on after the stop";
}

// A stop while the report template (a large sparse file) is copied into the
// run folder ends the copy with the piece it is copying and leaves nothing
// of it; the stop is named as one while a template was copied. The copy
// holds itself at its second piece (the read library), so no timing decides
// where the stop lands.
TEST(NoiseRun, AStopWhileTheReportTemplateIsCopiedEndsTheCopy) {
    RunFolder rf;
    const std::string report = rf.work + "/Config/Noise_report.xlsx";
    ASSERT_EQ(::truncate(report.c_str(), 64ll << 20), 0);
    const pid_t child = testsupport::StartWithReadLibrary(
        "NoiseRunReportCopyHeld.EndsAtTheStop", report,
        {"GW_HOLD_READS_OF=" + report, "GW_HOLD_READS_PAST=" + std::to_string(1 << 20)}, kHeldReportVariable);
    ASSERT_GT(child, 0);
    const testsupport::StoppedWhereHeld stopped = testsupport::StopWhereHeld(child, SIGTERM, report);
    ASSERT_TRUE(stopped.held) << "the copy was not held\n" << stopped.told;
    EXPECT_TRUE(WIFEXITED(stopped.status) && WEXITSTATUS(stopped.status) == 5)
        << stopped.status << "\n" << stopped.told;
    EXPECT_NE(stopped.told.find("SIGTERM: the run was stopped while a template was copied into its run folder; "
                                "the partial copy is removed"),
              std::string::npos)
        << stopped.told;
    const std::string run = rf.logs + "/Noise101112";
    for (const auto& e : platform::listFolder(run).value_or(std::vector<platform::FolderEntry>{}))
        EXPECT_EQ(e.name.find("Noise_report"), std::string::npos) << e.name << " stays after the stop";
    EXPECT_TRUE(RunsOf(rf.Runs(), "Trevanik.exe").empty());
}

}  // namespace
