// The "Noise" page's production-line controls driven headless: "Open
// Folder", "Golden File" and "MFGProcess" with stand-ins for the outside
// programs, its refusals, and the helpers no control reaches.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/pages/common/run_under_way.h"
#include "app/pages/noise/noise_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/whole_read.h"
#include "platform/ui/driver.h"
#include "tests/app/pages/noise/noise_page_fixture.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = GenNoise;
using V = std::vector<std::string>;

class NoiseMfgPageTest : public noisetest::NoisePageFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            MakeWorkingFolder("Roof,22.5,113.25,30.5\n", {"Vimbrel.exe", "Trevanik.exe", "Yandrel.exe"}));
        // The production line's result template and configuration.
        testsupport::writeWholeFile(work + "/Config/MFGResult.xlsx", "template");
        testsupport::writeWholeFile(work + "/Config/config.txt", "config");
        ASSERT_TRUE(platform::createFolder(line));
        for (const char* log : {"L1.bin", "L2.BIN"}) testsupport::writeWholeFile(line + "/" + log, "log");
        testsupport::writeWholeFile(dir.file("g.bin"), "golden");
        ASSERT_NO_FATAL_FAILURE(OpenNoiseTab());
    }

    std::string line = dir.file("line");
};

TEST_F(NoiseMfgPageTest, AGoldenRunOfASelfBoardFromTheButtons) {
    driver.answerNextFolder(line);
    ASSERT_TRUE(driver.click(page, Page::IDC_OPEN_FOLDER));
    EXPECT_EQ(Text(Page::IDC_MFG_FOLDER), CString(line));
    driver.answerNextFileDialog({dir.file("g.bin")});
    ASSERT_TRUE(driver.click(page, Page::IDC_GOLDEN_FILE));
    EXPECT_EQ(Text(Page::IDC_GOLDEN_PATH), CString(dir.file("g.bin")));
    EXPECT_EQ(page->GoldenName, "g");
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 1));
    ASSERT_TRUE(driver.click(page, Page::IDC_MFG_PROCESS));
    EXPECT_TRUE(driver.messageTexts().empty()) << driver.messageTexts()[0];
    // Each log against the golden one, then against itself (board "KA120"), in GPSBD2.
    const auto processor = noisetest::RunsOf(noisetest::ReadToolRuns(record), "Trevanik.exe");
    ASSERT_EQ(processor.size(), 4u);
    const std::string run = line + "/Noise" + page->TimeText;
    EXPECT_EQ(processor[0].folder, run + "/g--L1/GPSBD2");
    EXPECT_EQ(processor[1].folder, run + "/L1/GPSBD2");
    EXPECT_EQ(processor[1].args, (V{"-c", "control.txt", "-r", line + "/L1.bin"}));
    EXPECT_EQ(processor[2].folder, run + "/g--L2/GPSBD2");
    EXPECT_EQ(processor[3].folder, run + "/L2/GPSBD2");
    // The self job's control file carries the RH-R keyword; the box is unticked afterwards.
    EXPECT_NE(testsupport::readWholeFile(run + "/L1/GPSBD2/control.txt").find("\r\nSETRANGEH\r\n"), std::string::npos);
    EXPECT_EQ(testsupport::readWholeFile(run + "/g--L1/GPSBD2/control.txt").find("SETRANGEH"), std::string::npos);
    EXPECT_FALSE(page->IsDlgButtonChecked(Page::IDC_RH_R));
    EXPECT_EQ(page->BoardText, "KA120");
    EXPECT_EQ(page->BoardIndex, 1);
    EXPECT_EQ(page->ProductionFlag, 0);
    EXPECT_EQ(page->MfgResultPath, CString(line + "/MFGResult_" + page->TimeText + ".txt"));
    EXPECT_EQ(Text(Page::IDC_MFG_FOLDER), "");
    EXPECT_EQ(Text(Page::IDC_GOLDEN_PATH), "");
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished");
}

TEST_F(NoiseMfgPageTest, RefusalsLeaveTheProductionFlagDown) {
    ASSERT_TRUE(driver.click(page, Page::IDC_MFG_PROCESS));
    ASSERT_TRUE(driver.type(page, Page::IDC_MFG_FOLDER, dir.file("golden-less")));
    ASSERT_TRUE(driver.click(page, Page::IDC_MFG_PROCESS));
    platform::deleteFile(line + "/L2.BIN");
    // A trailing separator is taken off.
    ASSERT_TRUE(driver.type(page, Page::IDC_MFG_FOLDER, line + "/"));
    ASSERT_TRUE(driver.click(page, Page::IDC_MFG_PROCESS));
    EXPECT_EQ(driver.messageTexts(), (V{"Please Choose MFG Folder Firstly!",
                                        "No binary files in the choosing folder, please check the path!",
                                        "Only 1 binary file in the choosing folder, make sure more than 2!"}));
    EXPECT_EQ(page->MfgFolder, CString(line));
    EXPECT_EQ(page->ProductionFlag, 0);
    EXPECT_TRUE(noisetest::ReadToolRuns(record).empty());
}

TEST_F(NoiseMfgPageTest, HelpersNoControlReaches) {
    EXPECT_EQ(page->StatusTextColor(), RGB(0, 50, 255));
    // The result-file cleaner: a file whose lines 1 and 2 differ in length is
    // told about; another keeps only the lines as long as its line 2.
    testsupport::writeWholeFile(line + "/a.txt", "abc\nabcd\nxyz\n");
    testsupport::writeWholeFile(line + "/b.txt", "h\nxyz\nabc\nlonger\nabc\n");
    testsupport::writeWholeFile(line + "/pvt.txt", "h\nxyz\nabc\nlonger\n");
    ASSERT_TRUE(driver.type(page, Page::IDC_MFG_FOLDER, line));
    page->CleanResultTextFiles();
    EXPECT_EQ(testsupport::readWholeFile(line + "/a.txt"), "abc\nabcd\nxyz\n");
    EXPECT_EQ(testsupport::readWholeFile(line + "/b.txt"), "xyz\r\nabc\r\nabc\r\n");
    EXPECT_EQ(testsupport::readWholeFile(line + "/pvt.txt"), "h\nxyz\nabc\nlonger\n");
    EXPECT_EQ(driver.messageTexts(), (V{"2nd line and 1st line are differernt!", "Finished!"}));
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished!");

    // The fixed-rover run needs "130.BIN".
    page->RunMfgFixedRover();
    EXPECT_EQ(driver.messageTexts().back(), "130.BIN is not exist!");

    // The converters in a row, and the folder collector.
    for (const char* name : {"x.log", "y.LOG", "z.Log", "w.ASC", "v.bin"})
        testsupport::writeWholeFile(line + "/" + name, name);
    std::vector<CString> paths = {CString(line + "/x.log")};
    page->ConvertLogList(paths);
    EXPECT_EQ(paths, (std::vector<CString>{CString(line + "/x.BIN")}));
    EXPECT_EQ(testsupport::readWholeFile(line + "/x.BIN"), "x.log");
    // ".log", ".LOG", ".Log" and ".ASC" (x.ASC is the converter's), not ".bin".
    EXPECT_EQ(page->CollectFolderLogs(CString(line + "/*.*")), 5);
    EXPECT_EQ(page->MfgBinPaths[0], CString(line + "/w.BIN"));
    EXPECT_EQ(page->MfgBinPaths[4], CString(line + "/z.BIN"));
    EXPECT_EQ(page->CollectFolderLogs(CString(line + "/y*")), 1);
}

// The cleaner deletes a file's lines one rewrite at a time, from the last:
// a rewrite that cannot be put in place (the placing made to fail at the
// first, then at the third deletion) names the file with what it holds. At
// the first, it is as it was; at the third, it holds its text less the two
// lines deleted before, and is not said to be as it was.
TEST_F(NoiseMfgPageTest, ACleanUpThatFailsPartwaySaysWhatTheFileHolds) {
    struct Row {
        int failAt;  // the deletion whose placing fails, from 1
        std::string holds;
        std::string tail;
    };
    const std::string text = "h\nxyz\nabc\nlonger\nabc\nlong2\n";  // lines 0, 3 and 5 go
    const std::string reason = platform::readErrorWords(EIO);
    const Row rows[] = {
        {1, text, "; it is as it was"},
        {3, "h\r\nxyz\r\nabc\r\nabc\r\n", "; it holds its text less 2 of its 3 lines to delete, which were deleted before"},
    };
    ASSERT_TRUE(driver.type(page, Page::IDC_MFG_FOLDER, line));
    for (const Row& row : rows) {
        SCOPED_TRACE("fails at deletion " + std::to_string(row.failAt));
        const std::string path = line + "/b.txt";
        testsupport::writeWholeFile(path, text);
        int placings = 0;
        platform::setPlacingStepHook([&](const char* step, const std::string& place) {
            if (std::string(step) != "place" || platform::fileName(place) != "b.txt") return 0;
            return ++placings == row.failAt ? EIO : 0;
        });
        page->CleanResultTextFiles();
        platform::setPlacingStepHook({});
        EXPECT_EQ(testsupport::readWholeFile(path), row.holds);
        ASSERT_FALSE(driver.messageTexts().empty());
        EXPECT_EQ(driver.messageTexts().back(),
                  "Finished, but these files could not be rewritten:\n" + path + ": " + reason + row.tail);
    }
}

// A result file whose reads fail partway (the failing-read library preloaded,
// so in a copy of this test program of its own) is not cut to the part read
// by the cleaner: it stays whole, and the end says which file was kept.
TEST_F(NoiseMfgPageTest, AResultFileTheCleanerCannotReadWholeIsKeptAndTold) {
    if (const char* failing = std::getenv("GW_NOISE_CLEANUP_FAILING"); failing != nullptr) {
        ASSERT_TRUE(driver.type(page, Page::IDC_MFG_FOLDER, platform::parentPath(failing)));
        page->CleanResultTextFiles();
        EXPECT_EQ(driver.messageTexts(),
                  V{"Finished, but these files could not be rewritten:\n" + std::string(failing) +
                    ": it could not be read whole; it is as it was"});
        EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished!");
        return;
    }
    const std::string text = "h\nxyz\nabc\nlonger\nabc\n";
    testsupport::writeWholeFile(line + "/b.txt", text);
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("NoiseMfgPageTest.AResultFileTheCleanerCannotReadWholeIsKeptAndTold",
                                                    line + "/b.txt", 12, "GW_NOISE_CLEANUP_FAILING", told))
        << told;
    EXPECT_EQ(testsupport::readWholeFile(line + "/b.txt"), text);
}

// A production threshold goes into the plotter's command line as it stands,
// and the run reads the page's numbers: one that is no number is named,
// gets the focus (after its message box, which took it), and nothing is
// made or run; numbers typed right run.
TEST_F(NoiseMfgPageTest, AThresholdOrNumberThatIsNoNumberStopsTheRun) {
    ASSERT_TRUE(driver.type(page, Page::IDC_MFG_FOLDER, line));
    const pagetest::NumberField fields[] = {
        {Page::IDC_SUB_SAT_NUM, "SubSatNum", "12", "12 13"},
        {Page::IDC_SUB_OBS_NUM, "SubObsNum", "21", ""},
        {Page::IDC_SUB_MAX_CNO, "SubMaxCNO", "2.5", "2.5\""},
        {Page::IDC_SUB_TOTAL_CNO, "SubTotalCNO", "0.75", "0.75&x"},
        {Page::IDC_CLOCK_DRIFT, "ClockDrift", "3", nullptr},
        {Page::IDC_REF_LAT, "RefCoor Lat", "22.5", "-90.5"},
        {Page::IDC_ELEVATION, "Elevation", "5", nullptr},
        {Page::IDC_INTERVAL, "Interval/ms", "10", "-5"},
        {Page::IDC_START_WEEK, "SetStartTime Week", "0", "-1"},
        {Page::IDC_END_WEEK, "SetEndTime Week", "0", "2147483647"},
    };
    for (const auto& f : fields) ASSERT_TRUE(driver.type(page, f.id, f.good));
    const auto process = [&] { ASSERT_TRUE(driver.click(page, Page::IDC_MFG_PROCESS)); };
    for (const auto& f : fields) {
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(driver, page, f, process, [&] {
            EXPECT_TRUE(noisetest::ReadToolRuns(record).empty());
            EXPECT_EQ(pagetest::FolderEntries(line).size(), 2u);  // the two logs alone
            EXPECT_EQ(page->ProductionFlag, 0);
        }));
    }
    const std::size_t told = driver.messageTexts().size();
    ASSERT_TRUE(driver.click(page, Page::IDC_MFG_PROCESS));
    EXPECT_EQ(driver.messageTexts().size(), told);
    const auto plots = noisetest::RunsOf(noisetest::ReadToolRuns(record), "Vimbrel.exe");
    ASSERT_FALSE(plots.empty());
    const V& args = plots[0].args;
    const V thresholds = {"12", "21", "2.5", "0.75", "3"};
    EXPECT_NE(std::search(args.begin(), args.end(), thresholds.begin(), thresholds.end()), args.end())
        << ::testing::PrintToString(args);
}

// Closing the window while a production job's noise processor runs, and
// confirming, ends as the other pages end on it: the processor (with the
// helper it started) is ended, nothing more is written or started (no plot,
// no later job), no message box comes up, the program ends with 5 at once,
// and what the run names is only what ran: the noise batch file, ended by
// the stop.
TEST_F(NoiseMfgPageTest, ClosingTheWindowDuringAJobShowsNothingAndEndsAsTheOtherPages) {
    std::mutex endedMutex;
    std::vector<int> ended;
    const platform::EndProcessHandler before = platform::SetEndProcessHandler([&](int status) {
        std::lock_guard<std::mutex> lock(endedMutex);
        ended.push_back(status);
    });
    ASSERT_EQ(::unlink((work + "/EXE/Trevanik.exe").c_str()), 0);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, work + "/EXE/Trevanik.exe", false));
    const std::string pids = dir.file("processor pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    // The person confirms the close once the processor of the first job runs
    // (the page waits for it in the window's thread).
    std::atomic<bool> runOver{false};
    std::thread person([&] {
        testsupport::PollUntil([&] { return runOver.load() || !testsupport::SleepingToolRuns(pids).empty(); });
        if (!runOver.load()) {
            EXPECT_TRUE(pages::StopRunsAndEndProgram());
        }
    });
    const bool picked = driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 1);  // "KA120": a ring job and two self jobs
    const bool typed = driver.type(page, Page::IDC_MFG_FOLDER, line);
    const bool clicked = typed && picked && driver.click(page, Page::IDC_MFG_PROCESS);
    runOver = true;
    person.join();
    ASSERT_TRUE(clicked);
    {
        std::lock_guard<std::mutex> lock(endedMutex);
        EXPECT_EQ(ended, std::vector<int>{pages::kStoppedRunStatus});
    }
    EXPECT_TRUE(driver.messageTexts().empty()) << ::testing::PrintToString(driver.messageTexts());
    const auto runs = testsupport::SleepingToolRuns(pids);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::ProcessGone(runs[0].first); }));
    EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::ProcessGone(runs[0].second); }));
    EXPECT_TRUE(noisetest::RunsOf(noisetest::ReadToolRuns(record), "Vimbrel.exe").empty());
    const std::string job = line + "/Noise" + page->TimeText + "/L1--L2";
    EXPECT_EQ(page->RunProblems,
              V{job + "/Noise" + page->TimeText + ".bat was ended when the run was stopped"});
    EXPECT_FALSE(platform::pathExists(job + "/Vimbrel" + page->TimeText + ".bat"));
    EXPECT_FALSE(platform::pathExists(line + "/Noise" + page->TimeText + "/L1"));
    unsetenv(testsupport::kSleepingToolPidsVariable);
    pages::ClearRunStop();
    platform::SetEndProcessHandler(before);
}

}  // namespace
