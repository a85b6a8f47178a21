// One production noise job end to end with stand-ins for the noise
// processor, the plotter and the extra tools: the job folder and its
// copies, the three batch files byte for byte, what each program was given,
// the plotter's result line and the clean-up.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/noise/mfg_mode.h"
#include "app/pages/noise/noise_control_file.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using noisetest::RunsOf;

struct Production {
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string line;
    std::string record = dir.file("record.txt");
    std::vector<std::string> messages;
    std::vector<bool> rangeH;

    explicit Production(std::vector<std::string> tools = {"Trevanik.exe", "Vimbrel.exe", "Haldune.exe", "Pextral.exe",
                                                            "Sorvelin.exe"},
                        const char* lineName = "line")
        : line(dir.file(lineName)) {
        platform::createFolderTree(work + "/Config");
        platform::createFolder(line);
        EXPECT_TRUE(noisetest::InstallStandIns(work + "/EXE", tools));
        testsupport::writeWholeFile(work + "/Config/MFGResult.xlsx", "template");
        testsupport::writeWholeFile(work + "/Config/config.txt", "config");
        testsupport::writeWholeFile(line + "/g.bin", std::string(1048575, 'g'));
        testsupport::writeWholeFile(line + "/L1.bin", std::string(1048576, 'r'));
        testsupport::writeWholeFile(line + "/drpva.txt", "drpva");
        setenv(noisetest::kRecordVariable, record.c_str(), 1);
    }
    ~Production() { unsetenv(noisetest::kRecordVariable); }

    noise::MfgJobInput Input() const { return InputIn(work, line); }

    // The job's input for a working folder and production folder (also for
    // a child program that finds them by a path it was given).
    static noise::MfgJobInput InputIn(const std::string& work, const std::string& line) {
        noise::MfgJobInput in;
        in.folder = line;
        in.base = line + "/g.bin";
        in.rover = line + "/L1.bin";
        in.boardRow = 26;
        in.comboRow = 0;
        in.timeText = "090909";
        in.workFolder = work;
        in.processorPath = work + "/EXE/Trevanik.exe";
        in.haldunePath = work + "/EXE/Haldune.exe";
        in.mfgResultTemplate = work + "/Config/MFGResult.xlsx";
        in.mfgResultPath = line + "/MFGResult_090909.txt";
        in.programVersion = "Quorvix d240320_o20055";
        in.boardText = "KE242";
        in.onlyRH = true;
        in.haldune = true;
        in.startPauseMs = 0;
        return in;
    }

    noise::MfgJobHooks Hooks() {
        noise::MfgJobHooks hooks = QuietHooks();
        hooks.message = [this](const std::string& text) { messages.push_back(text); };
        hooks.setRangeH = [this](bool on) { rangeH.push_back(on); };
        return hooks;
    }

    static noise::MfgJobHooks QuietHooks() {
        noise::MfgJobHooks hooks;
        hooks.writeControl = [](const std::string& path, char code) {
            noise::NoiseControlSettings s;
            s.sceneRow = 1;
            s.baseStation = "KORVANA";
            return noise::WriteNoiseControlFile(path, s, code) ? std::string() : "Cannot write " + path;
        };
        return hooks;
    }
};

std::string Disk(const std::string& text) { return platform::toTextModeBytes(text); }

TEST(MfgJob, AnOnlyRhJobOfAHalduneBoard) {
    Production p;
    const noise::MfgJobResult result = noise::RunMfgJob(p.Input(), p.Hooks());
    EXPECT_TRUE(result.problems.empty()) << result.problems[0];
    const std::string j = p.line + "/Noise090909/g--L1--H";
    const std::string b = p.line + "/g.bin", r = p.line + "/L1.bin";
    EXPECT_EQ(result.name, "g--L1--H");
    EXPECT_EQ(result.folder, j);
    std::string section;
    for (const char* sub : {"GPSGAL", "BD2GLO"}) {
        section += "\r\ncd \"" + j + "/" + sub + "\"\r\nTrevanik.exe -c control.txt -b \"" + b + "\" -r \"" + r +
                   "\"\r\nmove ADR*.txt ..\r\nmove PSR*.txt ..\r\nmove pvt.txt ..\r\n";
    }
    EXPECT_EQ(testsupport::readWholeFile(j + "/Noise090909.bat"),
              Disk(section + "\r\ncd  \"" + j + "\"\r\nHaldune.exe  \"" + r + "\" \"" + j + "//\"\r\nexit\r\n"));
    EXPECT_EQ(testsupport::readWholeFile(j + "/Vimbrel090909.bat"),
              Disk("\ncd \"" + j + "\"\nVimbrel.exe \"" + j + "\" \"KE242V\" 5.00 0 -10.00 20.00 0.99902 1.00000 "
                   "10 20 2 0.5 1 0 0 \"" + p.line + "/MFGResult_090909.txt\"   \"Quorvix d240320_o20055\"\nexit\n"));
    // The clean-up ran and went; the noise and plot batch files stay.
    EXPECT_TRUE(result.cleanupRun);
    EXPECT_FALSE(platform::fileExists(j + "/Del090909.bat"));
    for (const char* sub : {"GPSGAL", "BD2GLO"}) EXPECT_FALSE(platform::fileExists(j + "/" + sub + "/Trevanik.exe"));
    for (const char* kept : {"drpva.txt", "MFGResult.xlsx", "Haldune.exe", "Pextral.exe", "Sorvelin.exe", "config.txt",
                             "Vimbrel.exe", "ADR1.txt"})
        EXPECT_TRUE(platform::fileExists(j + "/" + kept)) << kept;
    EXPECT_FALSE(platform::fileExists(j + "/gyoacc.txt"));

    const auto runs = noisetest::ReadToolRuns(p.record);
    const auto processor = RunsOf(runs, "Trevanik.exe");
    ASSERT_EQ(processor.size(), 2u);
    EXPECT_EQ(processor[0].folder, j + "/GPSGAL");
    EXPECT_EQ(processor[0].args, (std::vector<std::string>{"-c", "control.txt", "-b", b, "-r", r}));
    const auto haldune = RunsOf(runs, "Haldune.exe");
    ASSERT_EQ(haldune.size(), 1u);
    EXPECT_EQ(haldune[0].folder, j);
    EXPECT_EQ(haldune[0].args, (std::vector<std::string>{r, j + "//"}));
    const auto plotter = RunsOf(runs, "Vimbrel.exe");
    ASSERT_EQ(plotter.size(), 1u);
    EXPECT_EQ(plotter[0].args.size(), 17u);
    EXPECT_EQ(plotter[0].args[1], "KE242V");
    EXPECT_EQ(testsupport::readWholeFile(p.line + "/MFGResult_090909.txt"), "t,L1,Yes,KE242V\r\n");
    EXPECT_TRUE(RunsOf(runs, "Pextral.exe").empty());
    EXPECT_TRUE(p.rangeH.empty());
}

TEST(MfgJob, ASelfJobOnComboRowOne) {
    Production p;
    noise::MfgJobInput in = p.Input();
    in.base = in.rover;
    in.comboRow = 1;
    in.boardRow = 0;
    in.onlyRH = false;
    in.deleteTxt = true;
    in.deleteFig = true;
    const noise::MfgJobResult result = noise::RunMfgJob(in, p.Hooks());
    const std::string j = p.line + "/Noise090909/L1";
    EXPECT_EQ(result.folder, j);
    // "RH-R" is ticked while the control file is written, then unticked.
    EXPECT_EQ(p.rangeH, (std::vector<bool>{true, false}));
    EXPECT_FALSE(platform::folderExists(j + "/GPSGAL"));
    const auto processor = RunsOf(noisetest::ReadToolRuns(p.record), "Trevanik.exe");
    ASSERT_EQ(processor.size(), 1u);
    EXPECT_EQ(processor[0].folder, j + "/GPSBD2");
    EXPECT_EQ(processor[0].args, (std::vector<std::string>{"-c", "control.txt", "-r", in.rover}));
    EXPECT_TRUE(RunsOf(noisetest::ReadToolRuns(p.record), "Haldune.exe").empty());
    // Both boxes: the noise and plot batch files went while the clean-up was written, and the clean-up after its run.
    for (const char* gone : {"Noise090909.bat", "Vimbrel090909.bat", "Del090909.bat", "ADR1.txt", "Vimbrel.exe",
                             "JPG/FIG/plot.fig"})
        EXPECT_FALSE(platform::fileExists(j + "/" + gone)) << gone;
    EXPECT_EQ(testsupport::readWholeFile(j + "/half_cycle.txt"), "kept\n");
    EXPECT_FALSE(platform::fileExists(j + "/GPSBD2/Trevanik.exe"));
    // The clean-up never leaves the job folder: the production folder's tables stay.
    EXPECT_EQ(testsupport::readWholeFile(p.line + "/drpva.txt"), "drpva");
}

// "Del TXT" in a production folder whose path holds a blank: the three
// tables are kept aside, every other ".txt" goes, and the copies kept aside
// go too.
TEST(MfgJob, DeleteTxtKeepsTheThreeTablesInAFolderWithABlank) {
    Production p({"Trevanik.exe", "Vimbrel.exe", "Haldune.exe", "Pextral.exe", "Sorvelin.exe"}, "line dir");
    noise::MfgJobInput in = p.Input();
    in.base = in.rover;
    in.comboRow = 1;
    in.boardRow = 0;
    in.onlyRH = false;
    in.deleteTxt = true;
    const noise::MfgJobResult result = noise::RunMfgJob(in, p.Hooks());
    const std::string j = p.line + "/Noise090909/L1";
    ASSERT_EQ(result.folder, j);
    ASSERT_TRUE(result.cleanupRun);
    EXPECT_EQ(testsupport::readWholeFile(j + "/half_cycle.txt"), "kept\n");
    EXPECT_FALSE(platform::fileExists(j + "/JPG/half_cycle.txt"));
    EXPECT_FALSE(platform::fileExists(j + "/ADR1.txt"));
    EXPECT_EQ(testsupport::readWholeFile(p.line + "/drpva.txt"), "drpva");
}

TEST(MfgJob, CleanUpText) {
    testsupport::TempFolder dir;
    const std::string j = dir.path();
    const std::vector<std::string> two = {"BD2GLO", "GPSGAL"};
    const std::string sub = "cd BD2GLO\ndel Trevanik.exe /s /q\ncd ..\ncd GPSGAL\ndel Trevanik.exe /s /q\n";
    EXPECT_EQ(noise::MfgCleanupBatchText(j, two, false, "", false, false), "\ncd \"" + j + "\"\n" + sub + "\ncd \"" + j + "\"\nexit\n");
    EXPECT_EQ(noise::MfgCleanupBatchText(j, two, false, "", false, true),
              "del Vimbrel.exe\n\ncd \"" + j + "\"\n" + sub + "cd ..\ncd JPG/FIG\ndel *.fig\nexit\n");
    testsupport::writeWholeFile(j + "/half_cycle_glo.txt", "x");
    EXPECT_EQ(noise::MfgCleanupBatchText(j, two, true, "", true, false),
              "\ncd \"" + j + "\"\n\ncd \"" + j + "\"\n" + sub + "cd ..\ncopy \"" + j + "/half_cycle_glo.txt\" \"" + j +
                  "/JPG/half_cycle_glo.txt\"\ndel *.txt\ndel Trevanik.exe\ncopy \"" + j + "/JPG/half_cycle_glo.txt\" \"" +
                  j + "/half_cycle_glo.txt\"\ndel \"" + j + "/JPG/half_cycle_glo.txt\"\nexit\n");
    EXPECT_EQ(noise::MfgCleanupBatchText(j, {"GPSBD2"}, false, "", false, false),
              "\ncd \"" + j + "\"\ncd GPSBD2\ndel Trevanik.exe /s /q\n\ncd \"" + j + "\"\nexit\n");
    // A production folder name with an extension: its pattern; never "del *" alone.
    EXPECT_EQ(noise::MfgCleanupBatchText(j, two, true, ".d", false, false).substr(0, j.size() + 19),
              "\ncd \"" + j + "\"\ndel *.d\n\ncd ");
}

TEST(MfgJob, PextralAndSorvelinForRowThirty) {
    Production p;
    noise::MfgJobInput in = p.Input();
    in.boardRow = 30;
    in.onlyRH = false;
    in.haldune = false;
    in.boardText = "KE241";
    noise::RunMfgJob(in, p.Hooks());
    const std::string j = p.line + "/Noise090909/g--L1";
    const std::string plot = testsupport::readWholeFile(j + "/Vimbrel090909.bat");
    EXPECT_NE(plot.find("\r\nPextral.exe -r \"" + in.rover + "\" -c config.txt\r\r\nSorvelin.exe\r\r\nVimbrel.exe \"" + j +
                        "\" \"KE241\" "),
              std::string::npos)
        << plot;
    const auto runs = noisetest::ReadToolRuns(p.record);
    ASSERT_EQ(RunsOf(runs, "Pextral.exe").size(), 1u);
    EXPECT_EQ(RunsOf(runs, "Pextral.exe")[0].args, (std::vector<std::string>{"-r", in.rover, "-c", "config.txt"}));
    EXPECT_EQ(RunsOf(runs, "Sorvelin.exe").size(), 1u);
}

TEST(MfgJob, MissingProgramsAndLogs) {
    Production p({"Trevanik.exe", "Vimbrel.exe"});
    noise::MfgJobResult result = noise::RunMfgJob(p.Input(), p.Hooks());
    EXPECT_TRUE(result.programMissing);
    // A missing program is missing, not lost.
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.missing.size(), 1u);
    EXPECT_NE(result.missing[0].find(p.work + "/EXE/Haldune.exe"), std::string::npos);
    // What was prepared stays.
    EXPECT_TRUE(platform::fileExists(p.line + "/Noise090909/g--L1--H/Noise090909.bat"));

    noise::MfgJobInput in = p.Input();
    in.haldune = false;
    in.onlyRH = false;
    in.rover = p.line + "/gone.bin";
    result = noise::RunMfgJob(in, p.Hooks());
    EXPECT_TRUE(result.logsUnreadable);
    EXPECT_FALSE(result.plotStarted);
    EXPECT_FALSE(platform::fileExists(p.line + "/Noise090909/g--gone/Vimbrel090909.bat"));
}

// The result template of Config/ is not part of this program: an absent one
// is missing and named; one that is there but is no regular file (a FIFO,
// which a copy must not wait on) is a loss, named.
TEST(MfgJob, TheResultTemplateMissingOrNoRegularFile) {
    Production p;
    const std::string xlsx = p.work + "/Config/MFGResult.xlsx";
    ASSERT_TRUE(platform::deleteFile(xlsx));
    noise::MfgJobResult result = noise::RunMfgJob(p.Input(), p.Hooks());
    EXPECT_TRUE(result.problems.empty()) << result.problems[0];
    ASSERT_EQ(result.missing.size(), 1u);
    EXPECT_EQ(result.missing[0], "The result template " + xlsx + " is missing");
    EXPECT_FALSE(platform::fileExists(result.folder + "/MFGResult.xlsx"));

    ASSERT_EQ(::mkfifo(xlsx.c_str(), 0644), 0);
    result = noise::RunMfgJob(p.Input(), p.Hooks());
    EXPECT_TRUE(result.missing.empty()) << result.missing[0];
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find(xlsx + " is no regular file"), std::string::npos) << result.problems[0];
}

// Only Pextral.exe (row 30) reads Config/config.txt: without it another
// board's job says so once and goes on whole; row 30 lacks a program input.
TEST(MfgJob, AMissingConfigurationIsSaid) {
    Production p;
    const std::string config = p.work + "/Config/config.txt";
    ASSERT_TRUE(platform::deleteFile(config));
    noise::MfgJobResult result = noise::RunMfgJob(p.Input(), p.Hooks());
    EXPECT_TRUE(result.problems.empty()) << result.problems[0];
    EXPECT_TRUE(result.missing.empty()) << result.missing[0];
    bool said = false;
    for (const std::string& m : p.messages) said = said || m.find(config + " is missing") != std::string::npos;
    EXPECT_TRUE(said);

    noise::MfgJobInput in = p.Input();
    in.boardRow = 30;
    in.onlyRH = false;
    in.haldune = false;
    result = noise::RunMfgJob(in, p.Hooks());
    ASSERT_EQ(result.missing.size(), 1u);
    EXPECT_EQ(result.missing[0], "The configuration " + config + " is missing");
}

// A clean-up line the batch runner cannot run (here "cd JPG/FIG" where the
// plotter could make no folder) is a loss, named.
TEST(MfgJob, AFailedCleanUpLineIsALoss) {
    Production p;
    noise::MfgJobInput in = p.Input();
    in.runFolder = p.line + "/Noise090909";
    in.deleteFig = true;
    const std::string j = in.runFolder + "/g--L1--H";
    ASSERT_TRUE(platform::createFolderTree(j));
    testsupport::writeWholeFile(j + "/JPG", "a file where the plotter makes its folder");
    const noise::MfgJobResult result = noise::RunMfgJob(in, p.Hooks());
    ASSERT_EQ(result.folder, j);
    EXPECT_TRUE(result.cleanupRun);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], "the clean-up batch file " + j + "/Del090909.bat ended with status 1");
}

}  // namespace

namespace {

constexpr const char* kFailingProgramVariable = "GW_TEST_MFG_FAILING_PROGRAM";

// The job of board row 30 with Haldune: every one of its outside programs
// would be copied into the job and started.
noise::MfgJobInput EveryProgramJob(const std::string& work, const std::string& line) {
    noise::MfgJobInput in = Production::InputIn(work, line);
    in.boardRow = 30;
    in.onlyRH = false;
    in.boardText = "KE241";
    return in;
}

// Run with the reads of one program in EXE failing past its first kilobytes.
TEST(MfgJobProgramReadInPart, StartsNothingOfTheJob) {
    const char* failing = std::getenv(kFailingProgramVariable);
    if (failing == nullptr) GTEST_SKIP() << "run by EveryProgram/MfgJobProgramCopyTest";
    const std::string dir = platform::parentPath(platform::parentPath(platform::parentPath(failing)));
    const noise::MfgJobResult result =
        noise::RunMfgJob(EveryProgramJob(dir + "/work", dir + "/line"), Production::QuietHooks());
    EXPECT_EQ(result.problems,
              std::vector<std::string>{"Cannot read all of the program " + std::string(failing) + ": input/output error"});
    EXPECT_TRUE(result.missing.empty()) << result.missing[0];
    EXPECT_FALSE(result.made);
    EXPECT_FALSE(result.noiseStarted);
    EXPECT_FALSE(result.plotStarted);
}

// A copy of any of the job's outside programs whose reading fails (EIO) is
// named by the program and the reason, and nothing of the job is started:
// no batch file runs a program that is not there, nor the others beside it.
class MfgJobProgramCopyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MfgJobProgramCopyTest, AFailingCopyIsNamedAndNothingStarts) {
    Production p;
    const std::string program = p.work + "/EXE/" + GetParam();
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("MfgJobProgramReadInPart.StartsNothingOfTheJob", program, 4096,
                                                    kFailingProgramVariable, told))
        << told;
    const auto runs = noisetest::ReadToolRuns(p.record);
    EXPECT_TRUE(runs.empty()) << runs[0].program << " was started";
    EXPECT_FALSE(platform::pathExists(p.line + "/Noise090909/g--L1/Noise090909.bat"));

    // The same job with the program read whole starts it.
    Production whole;
    const noise::MfgJobResult ran = noise::RunMfgJob(EveryProgramJob(whole.work, whole.line), whole.Hooks());
    EXPECT_TRUE(ran.problems.empty()) << ran.problems[0];
    EXPECT_FALSE(RunsOf(noisetest::ReadToolRuns(whole.record), GetParam()).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, MfgJobProgramCopyTest,
                         ::testing::Values("Vimbrel.exe", "Haldune.exe", "Pextral.exe", "Sorvelin.exe", "Trevanik.exe"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
