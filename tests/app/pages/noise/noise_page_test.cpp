// The "Noise" page in the main dialog, driven headless as a person would:
// its set-up, the station combos refilled on a tab change, the log list and
// the pairs, "Process" with stand-ins for the outside programs, and the
// "xyz" rows.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
#include "platform/base/process.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"
#include "tests/app/pages/noise/noise_page_fixture.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = GenNoise;

class NoisePageTest : public noisetest::NoisePageFixture {
protected:
    void SetUp() override {
        platform::ClearMissingControlLookups();
        ASSERT_NO_FATAL_FAILURE(MakeWorkingFolder("Roof,22.5,113.25,30.5\nGate,23.125,114.5,12.25\n",
                                                  {"Vimbrel.exe", "Trevanik.exe"}));
        ASSERT_TRUE(platform::createFolder(logs));
        for (const char* log : {"base", "rover", "third"}) testsupport::writeWholeFile(logs + "/" + log + ".bin", "log");
        ASSERT_NO_FATAL_FAILURE(OpenNoiseTab());
    }

    CComboBox* Combo(int id) const { return static_cast<CComboBox*>(page->GetDlgItem(id)); }
    void AddLogs(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& n : names) paths.push_back(logs + "/" + n + ".bin");
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page, Page::IDC_OPEN_BINARY));
    }
    // Lists "base" and "rover" and makes them the page's one pair.
    void PairBaseAndRover() {
        AddLogs({"base", "rover"});
        ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 0));
        ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 1, true));
        LRESULT result = 1;
        page->OnDblclkFileList(nullptr, &result);
        ASSERT_EQ(page->PairNames[0], "base-rover");
    }
    std::vector<std::string> Rows(CListCtrl& list) const {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetItemText(i, 0).str() + " " + list.GetItemText(i, 1).str());
        return rows;
    }

    std::string logs = dir.file("logs");
};

using V = std::vector<std::string>;

TEST_F(NoisePageTest, SetUpFillsTheControls) {
    const int ids[] = {1, 1001, 1002, 1003, 1004, 1005, 1006, 1013, 1027, 1028, 1040, 1046, 1051, 1052, 1053, 1054,
                       1058, 1087, 1132, 1137, 1138, 1139, 1141, 1142, 1143, 1144, 1173, 1182, 1184, 1185, 1186, 1187,
                       1188, 1190, 1191, 1192, 1193, 1194, 1201, 1203, 1204, 1213, 1214, 1216, 1300, 1301, 1302, 1303,
                       1304, 1308, 1330, 1338, 1340, 1341, 1342, 1411, 1412, 1413, 1414};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_NOISE, ids).empty());
    EXPECT_TRUE(driver.messageTexts().empty());
    EXPECT_TRUE(page->SetUpComplete);
    ASSERT_EQ(Combo(Page::IDC_BOARD_TYPE)->GetCount(), 33);
    CString row;
    Combo(Page::IDC_BOARD_TYPE)->GetLBText(32, row);
    EXPECT_EQ(row, "KED242");
    Combo(Page::IDC_BOARD_TYPE)->GetLBText(29, row);
    EXPECT_EQ(row, "KE230L_RAWDATA");
    Combo(Page::IDC_NOISE_TYPE)->GetLBText(4, row);
    EXPECT_EQ(row, "KA120");
    Combo(Page::IDC_BASE_STATION)->GetLBText(1, row);
    EXPECT_EQ(row, "TRIMBLE");
    for (int id : {Page::IDC_BOARD_TYPE, Page::IDC_SCENE, Page::IDC_NOISE_TYPE, Page::IDC_BASE_STATION,
                   Page::IDC_REF_STATION, Page::IDC_INIT_STATION})
        EXPECT_EQ(Combo(id)->GetCurSel(), 0) << id;
    EXPECT_EQ(Combo(Page::IDC_REF_STATION)->GetCount(), 2);
    EXPECT_EQ(Text(Page::IDC_REF_LAT), "22.5");
    EXPECT_EQ(Text(Page::IDC_INIT_HEIGHT), "30.5");
    const std::pair<int, const char*> texts[] = {
        {Page::IDC_SUB_SAT_NUM, "10"}, {Page::IDC_SUB_OBS_NUM, "20"}, {Page::IDC_SUB_MAX_CNO, "2"},
        {Page::IDC_SUB_TOTAL_CNO, "0.5"}, {Page::IDC_CLOCK_DRIFT, "1"}, {Page::IDC_ELEVATION, "5"},
        {Page::IDC_CN0, "20"}, {Page::IDC_LOCK_TIME, "-10"}, {Page::IDC_CUT_TIME, "24"}, {Page::IDC_INTERVAL, "10"},
        {Page::IDC_START_WEEK, "0"}, {Page::IDC_END_SECONDS, "0"}, {Page::IDC_STATUS, "Status:"}};
    for (const auto& [id, text] : texts) EXPECT_EQ(Text(id), text) << id;
    EXPECT_EQ(page->PlotterPath, CString(work + "/EXE/Vimbrel.exe"));
    EXPECT_EQ(page->WorkNoiseBatch, CString(work + "/Noise" + page->TimeText + ".bat"));
    EXPECT_EQ(page->InsState, "0");
    EXPECT_EQ(page->MfgStartOffset, 120);
    EXPECT_EQ(page->BoardIndex, -1);
}

TEST_F(NoisePageTest, ATabChangeRefillsTheStationCombos) {
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_REF_STATION, 1));
    EXPECT_EQ(Text(Page::IDC_REF_LAT), "23.125");
    EXPECT_EQ(Text(Page::IDC_INIT_LON), "114.5");
    EXPECT_EQ(Combo(Page::IDC_INIT_STATION)->GetCurSel(), 1);
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_INIT_STATION, 0));
    EXPECT_EQ(Text(Page::IDC_INIT_LON), "113.25");
    EXPECT_EQ(Text(Page::IDC_REF_LON), "114.5");
    // A name the "Static" page added meanwhile shows after the switch; the first row is chosen again.
    std::snprintf(RealValueTable[2].name, sizeof RealValueTable[2].name, "%s", "Yard");
    ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 0));
    ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 2));
    EXPECT_EQ(Combo(Page::IDC_REF_STATION)->GetCount(), 3);
    EXPECT_EQ(Combo(Page::IDC_INIT_STATION)->GetCount(), 3);
    EXPECT_EQ(Combo(Page::IDC_REF_STATION)->GetCurSel(), 0);
    EXPECT_EQ(Combo(Page::IDC_INIT_STATION)->GetCurSel(), 0);
    // The coordinates keep their values until a row is picked.
    EXPECT_EQ(Text(Page::IDC_REF_LAT), "23.125");
}

TEST_F(NoisePageTest, LogListBoardRowsAndPairs) {
    AddLogs({"base", "rover", "third"});
    EXPECT_EQ(Rows(page->FileList), (V{"1 base-KA150", "2 rover-KA150", "3 third-KA150"}));
    EXPECT_EQ(page->FileCount, 3);
    EXPECT_EQ(Text(Page::IDC_LAST_PATH), CString(logs + "/third.bin"));
    // Board row 4: the suffix "-KA150" on the selected log and noise type "L5".
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 1));
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 4));
    EXPECT_EQ(Combo(Page::IDC_NOISE_TYPE)->GetCurSel(), 3);
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 14));
    EXPECT_EQ(Text(Page::IDC_CLOCK_DRIFT), "3");
    EXPECT_EQ(Rows(page->FileList)[1], "2 rover-KE210");
    EXPECT_EQ(Combo(Page::IDC_NOISE_TYPE)->GetCurSel(), 0);
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 0));

    // One row at a time: the pair row shows the base alone until its rover comes.
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_FILE_LIST, 0));
    EXPECT_EQ(Rows(page->PairList), (V{"1 base"}));
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_FILE_LIST, 0));
    EXPECT_EQ(driver.messageTexts(), (V{"You could not select the same file"}));
    EXPECT_EQ(page->PairMemberCount, 1);
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_FILE_LIST, 1));
    EXPECT_EQ(Rows(page->PairList), (V{"1 base-rover"}));
    EXPECT_EQ(page->PairNames[0], "base-rover");
    // Two rows selected together: one pair, the upper row the base.
    // (A double-click of the driver selects its row alone: the notification comes straight.)
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 1));
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 2, true));
    LRESULT result = 1;
    page->OnDblclkFileList(nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Rows(page->PairList), (V{"1 base-rover", "2 rover-third"}));

    // Deleting a log renumbers the logs and leaves the pairs.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 0));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_FILE));
    EXPECT_EQ(Rows(page->FileList), (V{"1 rover-KA150", "2 third-KA150"}));
    EXPECT_EQ(page->FilePaths[0], CString(logs + "/rover.bin"));
    EXPECT_EQ(page->PairList.GetItemCount(), 2);
    // Deleting the first pair moves the second up and renumbers it.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_PAIR_LIST, 0));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_PAIR));
    EXPECT_EQ(Rows(page->PairList), (V{"1 rover-third"}));
    EXPECT_EQ(page->PairNames[0], "rover-third");
    EXPECT_EQ(page->PairMemberCount, 2);
    // The only pair row left: deleting it empties every pair member.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_PAIR_LIST, 0));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_PAIR));
    EXPECT_EQ(page->PairMemberCount, 0);
    EXPECT_EQ(page->PairNames[0], "");
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_PAIR));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ALL_FILES));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_FILE));
    EXPECT_EQ(driver.messageTexts(), (V{"You could not select the same file", "Please Set DD Files Firstly!",
                                        "Please Choose Binary File Firstly!"}));
}

// Every row of the board-type combo on a listed log: the suffix the log's
// row takes, the "ClockDrift" text and the "NoiseType" row. Before each
// pick the row carries "-KE210", "ClockDrift" shows "3" and "NoiseType" row
// 2, so that what a row leaves alone is seen.
TEST_F(NoisePageTest, EveryBoardRowsSuffixClockDriftAndNoiseType) {
    struct Case {
        int row;
        const char* suffix;
        const char* clockDrift;
        int noiseType;
    };
    const Case cases[] = {
        {0, "-KA150", "1", 0},   {1, "-KA120", "1", 0},   {2, "-Novatel", "1", 0}, {3, "-KA131", "1", 0},
        {4, "-KA150", "1", 3},   {5, "-KA132", "1", 0},   {6, "-KA122", "1", 0},   {7, "-INS", "1", 0},
        {8, "-KA172", "1", 0},   {9, "-KE220", "1", 0},   {10, "-KE200", "1", 0},  {11, "-KE202", "1", 0},
        {12, "-KA178", "1", 0},  {13, "-KI400", "1", 0},  {14, "-KE210", "3", 0},  {15, "-KE212", "1", 0},
        {16, "-KA142", "3", 0},  {17, "-KA110", "1", 0},  {18, "-KE212D", "3", 0}, {19, "-KE210", "1", 2},
        {20, "-KE210", "1", 2},  {23, "-KE210", "1", 2},  {32, "-KE210", "1", 2},
    };
    AddLogs({"base", "rover"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 1));
        ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 14));
        ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_NOISE_TYPE, 2));
        ASSERT_EQ(Text(Page::IDC_CLOCK_DRIFT), "3");
        ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, c.row));
        EXPECT_EQ(Rows(page->FileList), (V{"1 base-KA150", std::string("2 rover") + c.suffix}));
        EXPECT_EQ(Text(Page::IDC_CLOCK_DRIFT), c.clockDrift);
        EXPECT_EQ(page->ClockDriftText, c.clockDrift);
        EXPECT_EQ(Combo(Page::IDC_NOISE_TYPE)->GetCurSel(), c.noiseType);
    }
    EXPECT_TRUE(driver.messageTexts().empty());
}

TEST_F(NoisePageTest, ProcessRunsThePairAndClearsThePage) {
    ASSERT_NO_FATAL_FAILURE(PairBaseAndRover());
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 6));
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_INIT_STATION, 1));
    ASSERT_TRUE(driver.click(page, IDOK));
    EXPECT_TRUE(driver.messageTexts().empty()) << driver.messageTexts()[0];
    const auto plots = noisetest::RunsOf(noisetest::ReadToolRuns(record), "Vimbrel.exe");
    ASSERT_EQ(plots.size(), 1u);
    const std::string j = plots[0].folder;
    EXPECT_EQ(j.substr(0, logs.size() + 6), logs + "/Noise");
    EXPECT_EQ(j.substr(j.size() - 11), "/base-rover");
    EXPECT_EQ(page->RunFolder, "");  // "ClearAll" at the end of the run
    // The station rows differ; no time typed: no time lines.
    EXPECT_EQ(testsupport::readWholeFile(j + "/GPSGLO/control.txt"),
              "SetRefCoor 22.500000000 113.250000000 30.500000\r\n"
              "SetInitCoor 23.125000000 114.500000000 12.250000\r\n"
              "SetMatchedInterval 10\r\nSetEleMask 5.000000\r\nSetElECNO 20.000000\r\n"
              "SetUseBD2InRTK false\r\nSetUseGalInRTK false\r\nSETRECEIVERTYPE KORVANA\r\n");
    EXPECT_EQ(plots[0].args[1], "KA122");
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished");
    EXPECT_EQ(page->FileList.GetItemCount(), 0);
    EXPECT_EQ(page->PairList.GetItemCount(), 0);
    EXPECT_TRUE(page->GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_EQ(page->BoardText, "KA122");
}

// Closing the window while the noise processor of a run runs, and
// confirming, ends as the other pages end on it: the processor (with the
// helper it started) is ended, no plot batch file is written or started, no
// message box comes up and the program ends with 5.
TEST_F(NoisePageTest, ClosingTheWindowDuringARunShowsNothingAndEndsAsTheOtherPages) {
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
    ASSERT_NO_FATAL_FAILURE(PairBaseAndRover());
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 6));
    // The person confirms the close once the processor runs (the page waits
    // for it in the window's thread).
    std::atomic<bool> runOver{false};
    std::thread person([&] {
        testsupport::PollUntil([&] { return runOver.load() || !testsupport::SleepingToolRuns(pids).empty(); });
        if (!runOver.load()) {
            EXPECT_TRUE(pages::StopRunsAndEndProgram());
        }
    });
    const bool clicked = driver.click(page, IDOK);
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
    ASSERT_EQ(page->RunProblems.size(), 1u);
    EXPECT_NE(page->RunProblems[0].find("/base-rover/Noise"), std::string::npos) << page->RunProblems[0];
    EXPECT_NE(page->RunProblems[0].find(".bat was ended when the run was stopped"), std::string::npos)
        << page->RunProblems[0];
    unsetenv(testsupport::kSleepingToolPidsVariable);
    pages::ClearRunStop();
    platform::SetEndProcessHandler(before);
}

// A name typed into the file dialog that is no log on disk is listed, and
// "Process" names it and runs nothing.
TEST_F(NoisePageTest, ProcessNamesALogThatIsNotThereAndRunsNothing) {
    AddLogs({"base", "gone"});
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 0));
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 1, true));
    LRESULT result = 1;
    page->OnDblclkFileList(nullptr, &result);
    ASSERT_EQ(page->PairNames[0], "base-gone");
    ASSERT_TRUE(driver.click(page, IDOK));
    EXPECT_EQ(driver.messageTexts(), (V{"The log \"" + logs + "/gone.bin\" does not exist.\nNothing was run."}));
    EXPECT_TRUE(noisetest::ReadToolRuns(record).empty());
    for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
        EXPECT_FALSE(e.isFolder) << e.name;
}

TEST_F(NoisePageTest, XyzRowsAreConvertedBeforeTheRunLooksAtTheLogs) {
    page->CheckDlgButton(Page::IDC_REF_XYZ, 1);
    ASSERT_TRUE(driver.type(page, Page::IDC_REF_LAT, "0"));
    ASSERT_TRUE(driver.type(page, Page::IDC_REF_LON, "-6378137"));
    ASSERT_TRUE(driver.type(page, Page::IDC_REF_HEIGHT, "0"));
    ASSERT_TRUE(driver.click(page, IDOK));
    EXPECT_EQ(driver.messageTexts(), (V{"Please Choose Binary File Firstly!"}));
    EXPECT_EQ(Text(Page::IDC_REF_LAT), "0");
    EXPECT_EQ(Text(Page::IDC_REF_LON), "270");
    EXPECT_EQ(Text(Page::IDC_REF_HEIGHT), "0");
    EXPECT_EQ(Text(Page::IDC_INIT_LAT), "22.5");  // its box is not ticked
    EXPECT_TRUE(page->IsDlgButtonChecked(Page::IDC_REF_XYZ));
}

// "Process" is the page's default button: Enter inside the page (here in
// its log list) clicks it, and the program goes on. While a run holds it
// disabled, Enter starts nothing, as a click would not.
TEST_F(NoisePageTest, EnterClicksProcessOnlyWhileItIsEnabled) {
    CWnd* list = page->GetDlgItem(Page::IDC_FILE_LIST);
    list->SetFocus();
    ASSERT_TRUE(driver.pressKey(VK_RETURN, false, list));
    EXPECT_EQ(driver.messageTexts(), (V{"Please Choose Binary File Firstly!"}));
    EXPECT_TRUE(dialog.IsWindowVisible());
    page->GetDlgItem(IDOK)->EnableWindow(FALSE);
    ASSERT_TRUE(driver.pressKey(VK_RETURN, false, list));
    EXPECT_EQ(driver.messageTexts(), (V{"Please Choose Binary File Firstly!"}));
    EXPECT_TRUE(dialog.IsWindowVisible());
}

// A number the page cannot read stops "Process": the message names the
// field, its edit gets the focus, no folder is made and nothing is run; with
// the fields as they were the pair runs.
TEST_F(NoisePageTest, ANumberThatIsNoNumberStopsTheRun) {
    ASSERT_NO_FATAL_FAILURE(PairBaseAndRover());
    const struct {
        int id;
        const char* field;
        const char* outOfRange;  // out of range, or no whole number where one must be (null: none)
    } fields[] = {
        {Page::IDC_LOCK_TIME, "LockTime", nullptr},
        {Page::IDC_CN0, "CN0", nullptr},
        {Page::IDC_ELEVATION, "Elevation", nullptr},
        {Page::IDC_REF_LAT, "RefCoor Lat", "90.5"},
        {Page::IDC_REF_LON, "RefCoor Lon", "-181"},
        {Page::IDC_REF_HEIGHT, "RefCoor Height", nullptr},
        {Page::IDC_INIT_LAT, "InitCoor Lat", "-100"},
        {Page::IDC_INIT_LON, "InitCoor Lon", "180.25"},
        {Page::IDC_INIT_HEIGHT, "InitCoor Height", nullptr},
        {Page::IDC_START_WEEK, "SetStartTime Week", "3000000000"},
        {Page::IDC_START_SECONDS, "SetStartTime Second", "604800.5"},
        {Page::IDC_END_WEEK, "SetEndTime Week", "-3000000000"},
        {Page::IDC_END_SECONDS, "SetEndTime Second", "-1"},
        {Page::IDC_INTERVAL, "Interval/ms", "1e3"},
        // A week from 0, an interval from 1; the top week leaves room for
        // the week an end time past the end of its week adds.
        {Page::IDC_START_WEEK, "SetStartTime Week", "-1"},
        {Page::IDC_END_WEEK, "SetEndTime Week", "-1"},
        {Page::IDC_START_WEEK, "SetStartTime Week", "2147483647"},
        {Page::IDC_INTERVAL, "Interval/ms", "0"},
        {Page::IDC_INTERVAL, "Interval/ms", "-5"},
        {Page::IDC_GPS_PRN, "SetRefPRN GPS", "2.5"},
        {Page::IDC_GLO_PRN, "SetRefPRN GLO", "99999999999"},
        {Page::IDC_BD2_PRN, "SetRefPRN BD2", "0x10"},
        {Page::IDC_CUT_TIME, "CutTime hour", nullptr},
    };
    const auto process = [&] { ASSERT_TRUE(driver.click(page, IDOK)); };
    for (const auto& f : fields) {
        // Each field gets back the text it was given.
        const CString good = Text(f.id);
        const pagetest::NumberField field = {f.id, f.field, good.GetString(), f.outOfRange};
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(driver, page, field, process, [&] {
            EXPECT_TRUE(noisetest::ReadToolRuns(record).empty());
            for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
                EXPECT_FALSE(e.isFolder) << e.name;
            EXPECT_EQ(page->PairList.GetItemCount(), 1);
            EXPECT_NE(Text(Page::IDC_STATUS), "Status: Finished");
        }));
    }
    // The message gives the field's range.
    const std::vector<std::string> told = driver.messageTexts();
    for (const char* message : {"SetEndTime Week \"-1\" is no week (a whole number from 0 to 2147483646)",
                                "Interval/ms \"0\" is no interval (a whole number from 1)"})
        EXPECT_NE(std::find(told.begin(), told.end(), message), told.end()) << message;
    // The lowest interval and the highest week are taken and written; an
    // hour from 800 s before the end of that week ends in the week after.
    ASSERT_TRUE(driver.type(page, Page::IDC_INTERVAL, "1"));
    ASSERT_TRUE(driver.type(page, Page::IDC_START_WEEK, "2147483646"));
    ASSERT_TRUE(driver.type(page, Page::IDC_START_SECONDS, "604000"));
    ASSERT_TRUE(driver.type(page, Page::IDC_CUT_TIME, "1"));
    ASSERT_TRUE(driver.click(page, IDOK));
    EXPECT_EQ(driver.messageTexts().size(), told.size());
    EXPECT_EQ(noisetest::RunsOf(noisetest::ReadToolRuns(record), "Vimbrel.exe").size(), 1u);
    const auto processor = noisetest::RunsOf(noisetest::ReadToolRuns(record), "Trevanik.exe");
    ASSERT_FALSE(processor.empty());
    const std::string control = testsupport::readWholeFile(processor[0].folder + "/control.txt");
    EXPECT_NE(control.find("\r\nSetMatchedInterval 1\r\n"), std::string::npos) << control;
    EXPECT_NE(control.find("\r\nSetStartTime 2147483646 604000.000000\r\nSetEndTime 2147483647 2800.000000\r\n"),
              std::string::npos)
        << control;
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished");
}

// A reference PRN out of its system's range is refused in the run's own
// words, its field gets the focus, and nothing is made or run.
TEST_F(NoisePageTest, AReferencePrnOutOfItsRangeGetsTheFocus) {
    ASSERT_NO_FATAL_FAILURE(PairBaseAndRover());
    const struct {
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {Page::IDC_GPS_PRN, "99", "Please Check GPS Ref PRN , 1~37"},
        {Page::IDC_GLO_PRN, "62", "Please Check GLONASS PRN, 38~69"},
        {Page::IDC_BD2_PRN, "160", "Please Check BD2 Ref PRN, 161-223"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const CString good = Text(c.id);
        ASSERT_TRUE(driver.type(page, c.id, c.typed));
        const std::size_t told = driver.messageTexts().size();
        ASSERT_TRUE(driver.click(page, IDOK));
        ASSERT_EQ(driver.messageTexts().size(), told + 1);
        EXPECT_EQ(driver.messageTexts().back(), c.message);
        EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(c.id));
        EXPECT_TRUE(noisetest::ReadToolRuns(record).empty());
        for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_FALSE(e.isFolder) << e.name;
        EXPECT_EQ(page->PairList.GetItemCount(), 1);
        ASSERT_TRUE(driver.type(page, c.id, good.GetString()));
    }
}

}  // namespace
