// The "Static" page driven as a person drives it: inside the main dialog,
// in a working folder with "Config" and "EXE" (the stand-in plotter as
// "EXE/Zembrik.exe"), by clicks, typed texts, chosen rows and answered
// dialogs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/accuracy/static_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/file_util.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/text_file.h"
#include "platform/ui/driver.h"
#include "platform/ui/input.h"
#include "platform/ui/thread.h"
#include "platform/ui/window_model.h"
#include "tests/app/pages/accuracy/stand_in_plotter.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = llherroRTKStatic;

// Builds one BESTPOSA log line in which only latitude and longitude vary. The height fields are
// fixed at 50.1234 and -8.5000, whose sum the Generate test expects as the height.
std::string BestPosLine(const std::string& latitude, const std::string& longitude) {
    return testsupport::LongHeaderLine("BESTPOSA", {},
                                       {"SOL_COMPUTED", "NARROW_INT", latitude, longitude, "50.1234", "-8.5000",
                                        "WGS84", "0.0123", "0.0111", "0.0234", "\"123\"", "1.500", "0.000", "20",
                                        "18", "16", "14", "7", "0b", "a1", "33"});
}

// Two named positions in the table's own form: name, latitude, longitude, height. Row 0 of the
// combos is "Roof" and row 1 is "Gate"; many expected numbers below come from these two lines.
const char kTable[] = "Roof,22.5,113.25,30.5\nGate,23.125,114.5,12.25\n";

// The clock of the page's time text: 10:15:00 local time, so every run
// folder of these tests is named with "101500".
std::time_t TenFifteen() {
    // tm_year counts from 1900 and tm_mon from 0, so this is the same day that the GPZDA sentence
    // of "b.log" carries.
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = 10;
    local.tm_min = 15;
    // A negative value leaves it to mktime to find out whether summer time holds, so the hour
    // stays 10 in whatever zone the test runs.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

class StaticPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources::RegisterResources();
        // Empties the record of controls that were looked up in vain, so that a test can later
        // require that its own steps added none.
        platform::ClearMissingControlLookups();
        ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
        ASSERT_TRUE(platform::createFolder(work + "/EXE"));
        ASSERT_TRUE(platform::createFolder(logs));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", kTable);
        testsupport::writeWholeFile(work + "/Config/Static_report.xlsx", "report");
        ASSERT_TRUE(standin::InstallStandInPlotter(work + "/EXE"));
        // Two epochs whose means are easy to follow: 40.2 for the latitude and 116.3 for the
        // longitude.
        testsupport::writeWholeFile(logs + "/a.log", BestPosLine("40.1", "116.2") + BestPosLine("40.3", "116.4"));
        // An NMEA log, in contrast to the BESTPOSA lines of "a.log". toTextModeBytes is applied to
        // the joined sentences, which are built here with a bare line feed.
        testsupport::writeWholeFile(
            logs + "/b.log",
            platform::toTextModeBytes(
                testsupport::NmeaSentence({"GPGGA", "120000.00", "3000.0000", "S", "12000.0000", "W", "4", "10",
                                           "1.0", "5.0", "M", "1.0", "M", "2", "0000"},
                                          "\n") +
                testsupport::NmeaSentence({"GPZDA", "120000.00", "14", "12", "2026", "00", "00"}, "\n")));
        setenv(standin::kRecordVariable, record.c_str(), 1);
        before = platform::currentFolder();
        ASSERT_EQ(::chdir(work.c_str()), 0);
        const char* words[] = {"quorvix"};
        platform::SetCommandLine(1, words);
        // Set before the dialog is created, because the page already holds its time text once its
        // set-up is done.
        SetTimeTextClock(&TenFifteen);
        ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
        dialog.ShowWindow(SW_SHOW);
        page = dialog.m_pStatic;
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        // Workers may still use the page and the extraction state, so they must have ended before
        // the window is destroyed and the state is reset.
        driver.waitForWorkers();
        dialog.DestroyWindow();
        SetTimeTextClock(nullptr);
        EXPECT_EQ(::chdir(before.c_str()), 0);
        unsetenv(standin::kRecordVariable);
        ClearRealValueTable();
        TheExtractionState().ResetAll();
    }

    CString Text(int id) const {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    CListCtrl& List() { return page->m_fileList; }
    // Goes the way of the "Open" button: the file dialog's answer is queued first, since the click
    // opens the dialog and takes the answer at once.
    void AddLogs(const std::vector<std::string>& paths) {
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page, Page::IDC_OPEN));
    }
    bool Enabled(int id) const { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    // Declared first because the paths below are built from it. Members are destroyed in reverse
    // order, so the dialog goes before the driver, and the folder goes last.
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    // The blank and the dollar sign are there on purpose: a path passed on without proper quoting
    // would be split or expanded and no longer name the folder.
    std::string logs = dir.file("logs dir $x");
    std::string record = dir.file("record.txt");
    std::string before;
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
    Page* page = nullptr;
};

TEST_F(StaticPageTest, SetUpFillsTheControlsFromTheWorkingFolder) {
    // The control numbers the page's template has to contain; the helper returns those it lacks,
    // so an empty answer means that the template is complete.
    const int ids[] = {1000, 1001, 1002, 1003, 1004, 1006, 1007, 1008, 1009, 1014, 1015, 1016, 1017, 1018, 1019,
                       1020, 1021, 1087, 1130, 1140, 1159, 1170, 1180, 1181, 1186, 1187, 1188, 1189, 1212, 1213,
                       1252, 1265, 1275, 1308, 1391, 1393, 1394, 1395, 1396, 1397, 1398, 1399, 1400, 1403, 1404,
                       1405, 1406};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_STATIC, ids).empty());
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_STATIC, Page::kRunControls).empty());
    EXPECT_TRUE(driver.messageTexts().empty());

    auto* board = static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_BOARD_TYPE));
    ASSERT_EQ(board->GetCount(), 11);
    CString row;
    // Row 10 is the last of the 11, so this checks the far end of the list.
    board->GetLBText(10, row);
    EXPECT_EQ(row, "EPSON365");
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_PROCESS_TYPE))->GetCount(), 5);
    EXPECT_EQ(page->m_comboSlave.GetCount(), 2);
    // Row 0 of the three position combos: the first named position everywhere.
    EXPECT_EQ(Text(Page::IDC_EDIT_LAT), "22.5");
    EXPECT_EQ(Text(Page::IDC_SLAVE_HEIGHT), "30.5");
    EXPECT_TRUE(page->IsDlgButtonChecked(Page::IDC_CRC));
    EXPECT_TRUE(page->IsDlgButtonChecked(Page::IDC_NMEA_CRC));
    EXPECT_FALSE(page->IsDlgButtonChecked(Page::IDC_REPORT));
    EXPECT_EQ(Text(Page::IDC_DAY_OF_WEEK), "0");
    EXPECT_EQ(page->m_plotToolPath, CString(work + "/EXE/Zembrik.exe"));
    EXPECT_STREQ(page->m_timeText, "101500");
}

// Follows three logs through the list. The page keeps the types and paths in arrays beside the
// list control, so each step checks that the rows and the arrays still agree.
TEST_F(StaticPageTest, LogListAddChooseTypesAndDelete) {
    AddLogs({logs + "/a.log", logs + "/b.log", logs + "/c.ASC"});
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(List().GetItemText(2, 0), "3");
    EXPECT_EQ(List().GetItemText(2, 1), "c");
    EXPECT_EQ(List().GetItemText(2, 2), "Korvana");
    EXPECT_EQ(List().GetItemText(2, 3), CString(logs + "/"));
    // The path field shows the last log added, and its extension is kept with the dot and in its
    // own case.
    EXPECT_EQ(Text(Page::IDC_LOG_PATH), CString(logs + "/c.ASC"));
    EXPECT_EQ(std::string(page->m_lastExt), ".ASC");

    // A board type chosen with row 1 selected goes to that log and to the next one added.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 1));
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 8));
    EXPECT_EQ(List().GetItemText(1, 2), "ADIS16465");
    EXPECT_EQ(page->m_boardType[1], 8);
    EXPECT_EQ(page->m_boardType[0], 0);
    // A process type goes to every listed log.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_PROCESS_TYPE, 3));
    // All three logs get 3, although just row 1 was selected: unlike the board type, the process
    // type isn't tied to the selection.
    EXPECT_EQ((std::vector<int>{page->m_processType[0], page->m_processType[1], page->m_processType[2]}),
              (std::vector<int>{3, 3, 3}));

    // Deleting row 0 renumbers the others; they keep their own types.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 0));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE));
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().GetItemText(0, 0), "1");
    EXPECT_EQ(List().GetItemText(0, 1), "b");
    EXPECT_EQ(List().GetItemText(1, 0), "2");
    // "b" had board type 8 at index 1; with "a" gone it must be found at index 0, or the log would
    // be processed as another board's.
    EXPECT_EQ(page->m_boardType[0], 8);
    EXPECT_EQ(std::string(page->m_logPath[1]), logs + "/c.ASC");
    EXPECT_EQ(page->m_fileCount, 2);

    // A cancelled file dialog must leave the two remaining logs in place.
    driver.cancelNextFileDialog();
    ASSERT_TRUE(driver.click(page, Page::IDC_OPEN));
    EXPECT_EQ(List().GetItemCount(), 2);

    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ALL));
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(page->m_fileCount, 0);
    // The remembered path is emptied together with the list.
    EXPECT_EQ(page->m_lastPath[0], '\0');
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_BOARD_TYPE))->GetCurSel(), 0);
    // With nothing listed, deleting one log leads to a message and not to an access to a row that
    // isn't there.
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE));
    EXPECT_EQ(driver.messageTexts(), (std::vector<std::string>{"Please Choose ASCII File Firstly!"}));
}

TEST_F(StaticPageTest, LogFolderAddsTheMatchingLogs) {
    // Two of these four qualify. "zap.txt" has another extension, while "plain.log" has a fitting
    // one and is still left out, as are "a.log" and "b.log" from the set-up, so the name counts as
    // well.
    for (const char* name : {"xap.log", "yap.ASC", "zap.txt", "plain.log"})
        testsupport::writeWholeFile(logs + "/" + name, "x");
    // An empty folder name is answered with -1, and the count of 2 below shows that it listed
    // nothing.
    EXPECT_EQ(page->AddLogFolder(""), -1);
    EXPECT_EQ(page->AddLogFolder(CString(logs)), 0);
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().GetItemText(0, 1), "xap");
    EXPECT_EQ(List().GetItemText(1, 1), "yap");
}

// Takes the table through add, modify, delete and add again, comparing the whole file each time.
// The steps build on each other: the last one relies on the slot freed by the deletion before it.
TEST_F(StaticPageTest, ReferencePositionsAddModifyDeleteRewriteTheFile) {
    const std::string file = work + "/Config/AllRealValue.txt";
    ASSERT_TRUE(driver.type(page, Page::IDC_NEW_NAME, "Mast"));
    ASSERT_TRUE(driver.type(page, Page::IDC_EDIT_LAT, "31.5"));
    ASSERT_TRUE(driver.type(page, Page::IDC_EDIT_LON, "121.25"));
    ASSERT_TRUE(driver.type(page, Page::IDC_EDIT_HEIGHT, "10"));
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD));
    // Adding rewrites each line, not just the new one: latitude and longitude now have 11 decimals
    // and the height 6.
    EXPECT_EQ(testsupport::readWholeFile(file),
              "Roof,22.50000000000,113.25000000000,30.500000\n"
              "Gate,23.12500000000,114.50000000000,12.250000\n"
              "Mast,31.50000000000,121.25000000000,10.000000\n");
    ASSERT_EQ(page->m_comboMaster.GetCount(), 3);
    // The new position is selected at once; its row is 2, after "Roof" and "Gate".
    EXPECT_EQ(page->m_comboRealValueType.GetCurSel(), 2);
    // The name field still holds "Mast", so a second click asks for a name that is already taken.
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD));
    EXPECT_EQ(driver.messageTexts().back(), "Already Exists a same name!");

    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_REAL_VALUE_TYPE, 0));
    EXPECT_EQ(Text(Page::IDC_EDIT_LAT), "22.5");
    // Only the latitude is typed; longitude and height stay as choosing row 0 filled them in,
    // which is why the line for "Roof" changes in one value.
    ASSERT_TRUE(driver.type(page, Page::IDC_EDIT_LAT, "22.75"));
    ASSERT_TRUE(driver.click(page, Page::IDC_MODIFY));
    // Modifying writes latitude and longitude with 9 decimals, where adding writes 11, so the two
    // expected texts can't be shared.
    EXPECT_EQ(testsupport::readWholeFile(file),
              "Roof,22.750000000,113.250000000,30.500000\n"
              "Gate,23.125000000,114.500000000,12.250000\n"
              "Mast,31.500000000,121.250000000,10.000000\n");

    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_REAL_VALUE_TYPE, 1));
    // Deletion asks first. With Cancel the count must stay at 3; the same click answered with OK
    // brings it to 2.
    driver.answerNextMessageBox(IDCANCEL);
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE));
    EXPECT_EQ(page->m_comboSlave.GetCount(), 3);
    driver.answerNextMessageBox(IDOK);
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE));
    EXPECT_EQ(page->m_comboSlave.GetCount(), 2);
    EXPECT_EQ(testsupport::readWholeFile(file),
              "Roof,22.750000000,113.250000000,30.500000\n"
              "Mast,31.500000000,121.250000000,10.000000\n");
    // The freed slot takes the next name: its line stands where the deleted one stood.
    ASSERT_TRUE(driver.type(page, Page::IDC_NEW_NAME, "New"));
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD));
    // No position was typed for "New": it takes what the edits hold after the deletion, which are
    // the values of "Roof". The file is back at 11 decimals because it was written by an addition.
    EXPECT_EQ(testsupport::readWholeFile(file),
              "Roof,22.75000000000,113.25000000000,30.500000\n"
              "New,22.75000000000,113.25000000000,30.500000\n"
              "Mast,31.50000000000,121.25000000000,10.000000\n");
}

// A table that cannot be rewritten is named with why; the change holds in
// the program, and a folder standing in the table's place stays.
TEST_F(StaticPageTest, AReferenceTableThatCannotBeWrittenSaysWhy) {
    const std::string file = work + "/Config/AllRealValue.txt";
    // The dialog has already read the two positions, so the file can be swapped for a folder now;
    // what fails is the writing, not the reading.
    ASSERT_TRUE(platform::deleteFile(file));
    ASSERT_TRUE(platform::createFolder(file));
    ASSERT_TRUE(driver.type(page, Page::IDC_NEW_NAME, "Mast"));
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD));
    EXPECT_EQ(driver.messageTexts().back(),
              "Cannot write " + file + ": is a directory; the change holds until the program ends.");
    // Two positions from the table plus "Mast": the addition isn't undone when the file can't be
    // written.
    EXPECT_EQ(page->m_comboMaster.GetCount(), 3);
    EXPECT_TRUE(platform::folderExists(file));
}

// Uses the real extraction on "a.log", then checks the mean in three places: the file, the page's
// master values and the edit fields.
TEST_F(StaticPageTest, GenerateWritesTheMeanAndMakesItTheMasterPosition) {
    // Chosen while the list is empty, so the type goes to the log that is added next.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 1));
    AddLogs({logs + "/a.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_BESTPOS));
    ASSERT_TRUE(driver.click(page, Page::IDC_GENERATE));
    EXPECT_EQ(driver.messageTexts(), (std::vector<std::string>{"处理完成"}));
    // Worked out by the same operations on the same numbers: latitude 40.2, longitude 116.3 and,
    // from the two height fields, 50.1234 - 8.5 = 41.6234.
    const double lat = (40.1 + 40.3) / 2, lon = (116.2 + 116.4) / 2, height = 50.1234 - 8.5;
    char expected[128];
    std::snprintf(expected, sizeof expected, "bestpos mean value\r\n%13.11f %13.11f %13.11f\r\n", lat, lon, height);
    EXPECT_EQ(testsupport::readWholeFile(logs + "/MeanValue.txt"), expected);
    EXPECT_DOUBLE_EQ(page->m_masterLat, lat);
    EXPECT_DOUBLE_EQ(page->m_masterHeight, height);
    EXPECT_EQ(Text(Page::IDC_MASTER_LON), Text(Page::IDC_EDIT_LON));
    EXPECT_FALSE(platform::fileExists(logs + "/bestpos.txt"));
    // A finished Generate empties the log list, which is what the second click below depends on.
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished!");
    // The list is empty now: Generate asks for a log again.
    ASSERT_TRUE(driver.click(page, Page::IDC_GENERATE));
    EXPECT_EQ(driver.messageTexts().back(), "Please choose ascii file firstly!");
}

// A full run over a BESTPOSA log and an NMEA log, checked in three stages: the inputs are disabled
// while it goes on, they come back once its end message has been handled, and each log has its own
// folder with its results.
TEST_F(StaticPageTest, ProcessRunsEveryLogAndGivesTheControlsBack) {
    // The order of choosing and adding matters: type 1 goes to "a.log", and type 3, chosen after
    // it, to "b.log".
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 1));
    AddLogs({logs + "/a.log"});
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 3));
    AddLogs({logs + "/b.log"});
    // Slave row 1 is "Gate" while the master stays at "Roof", so "realvalue.txt" must hold two
    // different lines, the master's first.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_SLAVE, 1));
    ASSERT_TRUE(driver.click(page, Page::IDC_REPORT));
    const std::string runFolder = logs + "/RTKStatic101500";

    // The click is handed over without pumping: the run's end message, which
    // gives the inputs back, waits in the queue until they have been seen off.
    ASSERT_TRUE(platform::input::Click(page->GetDlgItem(Page::IDC_PROCESS)->m_hWnd));
    // While the run goes on its inputs are disabled; the Generate kinds outside the run's list stay.
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kHangLimit;
    // Waits for the worker to disable the inputs, but no longer than the hang limit, so that a run
    // which never starts fails the test and doesn't block it.
    while (Enabled(Page::IDC_PROCESS) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(Enabled(Page::IDC_PROCESS));
    // The worker disables them as one: none is seen still enabled once "Process" is not.
    for (const int id : Page::kRunControls) EXPECT_FALSE(Enabled(id)) << id;
    // This check box isn't among kRunControls, so the run must leave it alone.
    EXPECT_TRUE(Enabled(Page::IDC_BESTPOS));
    // The order matters: first the worker has to end, then the message it left in the queue has to
    // be handled; not until then are the inputs back.
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();

    EXPECT_EQ(Text(Page::IDC_STATUS), "Status:Finished");
    for (const int id : Page::kRunControls) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Text(Page::IDC_LOG_PATH), "");
    EXPECT_EQ(Text(Page::IDC_SAVE_PATH), "");

    EXPECT_EQ(testsupport::readWholeFile(runFolder + "/Static_report.xlsx"), "report");
    for (const char* log : {"a", "b"}) {
        // The same two positions for both logs, without their names: latitude and longitude with
        // 11 decimals, the height with 6.
        EXPECT_EQ(testsupport::readWholeFile(runFolder + "/" + log + "/realvalue.txt"),
                  "22.50000000000,113.25000000000,30.500000\n23.12500000000,114.50000000000,12.250000\n");
    }
    EXPECT_GT(platform::fileSize(runFolder + "/a/bestpos.txt").value_or(0), 0u);
    EXPECT_TRUE(platform::fileExists(runFolder + "/b/b.txt"));  // the NMEA log's position table
    const auto plots = standin::ReadPlotterRuns(record);
    ASSERT_EQ(plots.size(), 2u);
    // The comparison starts at the third word. For "a.log" the words after "realvalue.txt" begin
    // with 1, the board type chosen for it.
    EXPECT_EQ(std::vector<std::string>(plots[0].begin() + 2, plots[0].end()),
              (std::vector<std::string>{runFolder + "/a", runFolder + "/a", "JPG", "realvalue.txt", "1", "0", "1"}));
    // From the seventh word on, the second run shows what differs for "b.log": its board type 3
    // comes first. It also shows that the logs were plotted in list order.
    EXPECT_EQ(std::vector<std::string>(plots[1].begin() + 6, plots[1].end()),
              (std::vector<std::string>{"3", "0", "2"}));
    EXPECT_TRUE(platform::MissingControlLookups().empty());
    EXPECT_TRUE(driver.messageTexts().empty());
}

// A log that went missing after it was listed: the others are processed, the
// page is usable again and says what it could not do.
TEST_F(StaticPageTest, ProcessTellsWhatItCouldNotDo) {
    testsupport::writeWholeFile(logs + "/gone.log", "x");
    AddLogs({logs + "/gone.log", logs + "/a.log"});
    // Removed after it was listed, so that the loss shows during the run and not while adding. It
    // stands first in the list, so "a.log" proves that the run goes on after it.
    ASSERT_TRUE(platform::deleteFile(logs + "/gone.log"));
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    ASSERT_EQ(driver.messageTexts().size(), 1u);
    EXPECT_EQ(driver.messageTexts()[0],
              "The run finished, but:\nCannot read the log " + logs + "/gone.log: it does not exist");
    EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    // The single plotter run is the one for "a.log"; nothing is plotted for the log that is gone.
    EXPECT_EQ(standin::ReadPlotterRuns(record).size(), 1u);
}

// A log picked from a folder that no batch line can carry whole (a line
// feed, or a double quote then a blank, in its name): no batch file names it
// and no program runs on it, and the run's message names it.
TEST_F(StaticPageTest, AFolderNoBatchLineCanCarryIsNamedAndNothingRunsOnIt) {
    // The same kind of log is placed in two folders with awkward names, and each time the run must
    // refuse to write the batch file, name the path and still give the page back.
    struct Case {
        const char* name;
        // Differs from the name for the line feed alone, which the quoted path shows as a
        // backslash and an "n", so that the message stays readable.
        const char* shown;  // as the message shows it
        const char* why;
    };
    for (const Case& c : {Case{"T\nx", "T\\nx", "holds a line break"},
                          Case{"d\" e", "d\" e", "holds a double quote before a blank"}}) {
        const std::string folder = dir.file(c.name);
        ASSERT_TRUE(platform::createFolder(folder));
        testsupport::writeWholeFile(folder + "/a.log", BestPosLine("40.1", "116.2"));
        AddLogs({folder + "/a.log"});
        ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
        ASSERT_TRUE(driver.waitForWorkers());
        driver.pumpUntilIdle();
        // The path as the message quotes it, built from the shown form of the name; the start of
        // the message, in contrast, has the folder's real name.
        const std::string out = dir.file("") + c.shown + "/RTKStatic101500/a";
        ASSERT_FALSE(driver.messageTexts().empty()) << c.shown;
        const std::string message = driver.messageTexts().back();
        EXPECT_NE(message.find("Cannot write " + folder + "/RTKStatic101500/a/RTKSPlot101500.bat: the path \"" + out +
                               "\" " + c.why),
                  std::string::npos)
            << message;
        // Neither the plotting batch nor the deleting one may exist: a path cut at the line break
        // or the quote could name something else.
        EXPECT_FALSE(platform::pathExists(folder + "/RTKStatic101500/a/RTKSPlot101500.bat")) << c.shown;
        EXPECT_FALSE(platform::pathExists(folder + "/RTKStatic101500/a/Del101500.bat")) << c.shown;
        EXPECT_TRUE(standin::ReadPlotterRuns(record).empty()) << c.shown;
        EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    }
}

// Two reasons to refuse a run, one after the other: an empty list, and coordinates in the
// degree-minute form. In both cases the page must stay ready for another try.
TEST_F(StaticPageTest, ProcessRefusalsLeaveThePageAsItWas) {
    driver.answerNextMessageBox(IDOK);
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(driver.messageTexts(), (std::vector<std::string>{"Please Choose ASCII File Firstly!"}));

    AddLogs({logs + "/a.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_TRANSFER));
    // Transfer writes degrees, minutes and seconds separated by "*" and "#" and closed by "&":
    // 22.5 degrees are 22 degrees 30 minutes, and 113.25 are 113 degrees 15 minutes.
    EXPECT_EQ(Text(Page::IDC_EDIT_LAT), "22*30#0.000000&");
    EXPECT_EQ(Text(Page::IDC_EDIT_LON), "113*15#0.000000&");
    driver.answerNextMessageBox(IDOK);
    driver.answerNextMessageBox(IDOK);
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(driver.messageTexts().back(), "Please click transfer button, transfer the value to original");
    EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    // A refused run keeps the log in the list, unlike a finished one, and makes no run folder.
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_TRUE(standin::ReadPlotterRuns(record).empty());
    EXPECT_FALSE(platform::folderExists(logs + "/RTKStatic101500"));

    ASSERT_TRUE(driver.click(page, Page::IDC_TRANSFER));
    // A second click converts back to decimal degrees, now with 9 decimals, a form that a run
    // accepts again.
    EXPECT_EQ(Text(Page::IDC_EDIT_LAT), "22.500000000");
    EXPECT_EQ(Text(Page::IDC_EDIT_LON), "113.250000000");
}

TEST_F(StaticPageTest, CompareEphemaOnTheFirstLogComparesTheTwoLogsAtOnce) {
    testsupport::writeWholeFile(logs + "/c.log", BestPosLine("40.1", "116.2"));
    // What the plotting program lists for satellite 5 of each log: field 3 differs.
    const std::string listings = dir.file("listings");
    ASSERT_TRUE(platform::createFolderTree(listings + "/a"));
    ASSERT_TRUE(platform::createFolderTree(listings + "/c"));
    // The two listings agree in all but one value, 1.5 against 9.5; the first two values, 2449 and
    // 7200.0, are what the result file gives for the differing record.
    testsupport::writeWholeFile(listings + "/a/Sat_5.txt", "2449 7200.0 0 1.5 0 5\n");
    testsupport::writeWholeFile(listings + "/c/Sat_5.txt", "2449 7200.0 0 9.5 0 5\n");
    setenv(standin::kListingsVariable, listings.c_str(), 1);
    AddLogs({logs + "/a.log", logs + "/c.log"});
    // A process type goes to every listed log, so the first one has it too, and that is the one
    // which starts the comparison.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_PROCESS_TYPE, 2));
    const std::string runFolder = logs + "/CompareEphem101500";
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    // The variable can be removed right after the click because the comparison has already ended;
    // with a worker still running this would take the listings away from it.
    unsetenv(standin::kListingsVariable);
    // It ran in the click itself: no worker, the results are there.
    EXPECT_EQ(platform::RunningWorkerThreads(), 0);
    EXPECT_EQ(testsupport::readWholeFile(runFolder + "/Result5.txt"), "2449,  7200.000");
    // One plotter run for each of the two logs.
    EXPECT_EQ(standin::ReadPlotterRuns(record).size(), 2u);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status:Finished");
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Text(Page::IDC_LOG_PATH), "");
    EXPECT_EQ(Text(Page::IDC_SAVE_PATH), "");
    EXPECT_TRUE(page->GetDlgItem(Page::IDC_PROCESS)->IsWindowEnabled());
}

// The browsed save folder (a second choice replaces the first: appended, the
// two paths would name no folder) takes the run folder; "Copy ASCII Files"
// leaves the copy there and the engine reads it.
TEST_F(StaticPageTest, SaveFolderAndCopiesByClick) {
    // "first" is never created, so a run that still used it or joined the two paths would not end
    // up in "out/sub".
    const std::string out = dir.file("out");
    ASSERT_TRUE(platform::createFolderTree(out + "/sub"));
    driver.answerNextFolder(dir.file("first"));
    ASSERT_TRUE(driver.click(page, Page::IDC_SET_SAVE_PATH));
    EXPECT_EQ(Text(Page::IDC_SAVE_PATH), CString(dir.file("first")));
    driver.answerNextFolder(out + "/sub");
    ASSERT_TRUE(driver.click(page, Page::IDC_SET_SAVE_PATH));
    // No folder chosen stands for a cancelled dialog; the earlier choice must stay.
    driver.answerNextFolder(std::nullopt);
    ASSERT_TRUE(driver.click(page, Page::IDC_SET_SAVE_PATH));
    EXPECT_EQ(Text(Page::IDC_SAVE_PATH), CString(out + "/sub"));

    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 1));
    AddLogs({logs + "/a.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_COPY_ASCII));
    EXPECT_EQ(page->m_copyAscii, 1);
    const std::string runFolder = out + "/sub/RTKStatic101500";
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    // The copy is compared with the original as a whole, and the table below shows that extraction
    // worked in the same run folder.
    EXPECT_EQ(testsupport::readWholeFile(runFolder + "/a/a.log"), testsupport::readWholeFile(logs + "/a.log"));
    EXPECT_GT(platform::fileSize(runFolder + "/a/bestpos.txt").value_or(0), 0u);
    // The chosen save folder holds for one run; afterwards it is cleared together with the field.
    EXPECT_EQ(page->m_savePath[0], '\0');
}

// The list holds 100 logs: the 101st is refused with a message and the list
// stays as it was. A path longer than 1023 characters or an extension longer
// than 9 does not fit the page's texts and is refused the same way.
TEST_F(StaticPageTest, TheHundredAndFirstLogAndOverLongPathsAreRefused) {
    // The same path is added 100 times and accepted each time, so duplicates are allowed and the
    // count alone decides about the next one.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(page->AddLogFile(CString(logs + "/a.log")));
    EXPECT_TRUE(driver.messageTexts().empty());
    EXPECT_EQ(List().GetItemCount(), 100);
    EXPECT_EQ(List().GetItemText(99, 0), "100");
    EXPECT_FALSE(page->AddLogFile(CString(logs + "/b.log")));
    EXPECT_EQ(driver.messageTexts(),
              (std::vector<std::string>{"The list holds at most 100 logs; delete some before adding more."}));
    EXPECT_EQ(page->m_fileCount, 100);
    EXPECT_EQ(List().GetItemCount(), 100);
    // The refused "b.log" must not replace the remembered last path either.
    EXPECT_STREQ(page->m_lastPath, (logs + "/a.log").c_str());
    // Makes room again, so that the cases below are judged by their lengths and not by the full
    // list.
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ALL));

    const struct {
        std::string path;
        bool fits;
    } cases[] = {
        {"/" + std::string(1018, 'p') + ".log", true},   // 1023 characters
        {"/" + std::string(1019, 'p') + ".log", false},  // 1024
        {"/x/a.12345678", true},                         // an extension of 9 characters with its dot
        {"/x/a.123456789", false},                       // 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        const int before = List().GetItemCount();
        EXPECT_EQ(page->AddLogFile(CString(c.path)), c.fits);
        EXPECT_EQ(List().GetItemCount(), before + (c.fits ? 1 : 0));
        if (!c.fits) {
            EXPECT_EQ(driver.messageTexts().back(), "Cannot list " + c.path +
                                                        ": the path is longer than 1023 characters or its extension "
                                                        "longer than 9");
        }
    }
    // One message for the full list and one for each of the two refused paths; the accepted ones
    // say nothing.
    EXPECT_EQ(driver.messageTexts().size(), 3u);
}

// Closing the window while the plotting program runs asks first; Cancel
// keeps everything, OK ends the plotter (with the helper it started) and the
// program with 5 without asking again. Without a run the window closes at once.
TEST_F(StaticPageTest, ClosingTheWindowDuringAPlotEndsThePlotterAndTheProgram) {
    // Guards the list of statuses, because the handler may be called on another thread than the
    // one that polls it.
    std::mutex endedMutex;
    std::vector<int> ended;
    // Takes the place of really ending the program, which would end the test with it; the status
    // is recorded instead.
    const platform::EndProcessHandler before = platform::SetEndProcessHandler([&](int status) {
        std::lock_guard<std::mutex> lock(endedMutex);
        ended.push_back(status);
    });
    const auto endedStatuses = [&] {
        std::lock_guard<std::mutex> lock(endedMutex);
        return ended;
    };
    ASSERT_EQ(::unlink((work + "/EXE/Zembrik.exe").c_str()), 0);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, work + "/EXE/Zembrik.exe", false));
    const std::string pids = dir.file("plotter pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);

    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 1));
    AddLogs({logs + "/a.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    // Waits until the tool has noted its processes; before that there would be nothing to end and
    // no ids to check.
    ASSERT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(pids).empty(); }));
    // The first id is the plotter itself, the second the helper it started; both must be gone in
    // the end.
    const auto plotter = testsupport::SleepingToolRuns(pids)[0];
    // The log is read: the run only waits for its plotter, and the question says so.
    ASSERT_TRUE(testsupport::PollUntil([] { return pages::RunsOnlyWaitForOutsidePrograms(); }));

    driver.answerNextMessageBox(IDCANCEL);
    // Called directly, as closing the window would do. With Cancel as the answer, the window and
    // the plotter both have to survive.
    dialog.OnCancel();
    ASSERT_EQ(driver.messageTexts().size(), 1u);
    EXPECT_EQ(driver.messageTexts()[0],
              "A run is under way: it waits for an outside program. End that program and close Quorvix? No more "
              "programs are started; the logs not yet processed are left out.");
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_FALSE(testsupport::ProcessGone(plotter.first));

    driver.answerNextMessageBox(IDOK);
    dialog.OnOK();  // Enter on the tab control asks the same
    EXPECT_EQ(driver.messageTexts().size(), 2u);
    // The window is still there when OnOK returns: the program ends later through the handler,
    // which is why its status is polled for.
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_TRUE(testsupport::PollUntil([&] { return !endedStatuses().empty(); }));
    EXPECT_EQ(endedStatuses(), std::vector<int>{kStaticExitIncomplete});
    EXPECT_TRUE(testsupport::ProcessGone(plotter.first));
    // The helper is polled for and not checked once, as it may take a moment longer to disappear
    // than the plotter.
    EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::ProcessGone(plotter.second); }));
    EXPECT_EQ(driver.messageTexts().size(), 2u);  // asked once
    EXPECT_TRUE(driver.waitForWorkers());
    unsetenv(testsupport::kSleepingToolPidsVariable);
    // The request to stop is shared by the whole program; left standing, it would reach into the
    // runs of later tests.
    pages::ClearRunStop();
    platform::SetEndProcessHandler(before);
}

}  // namespace

// A position or day the page cannot read stops "Process": the message names
// the field, its edit gets the focus, no folder is made and nothing is run;
// the same values typed right run, and a GGA-only log's table carries the day.
TEST_F(StaticPageTest, ANumberThatIsNoNumberStopsTheRun) {
    // Two logs, so that the last part can check both results: "a.log" for the positions and
    // "b.log" for the day of the week.
    AddLogs({logs + "/a.log"});
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BOARD_TYPE, 4));  // "GGA"
    AddLogs({logs + "/b.log"});
    // The refused texts beyond a field's range: none for a height, which may
    // be any finite number; a day from Monday (0) to Sunday (6).
    const pagetest::NumberField fields[] = {
        {Page::IDC_EDIT_LAT, "Real Value Lat", "22.5", "90.5"},
        {Page::IDC_MASTER_LAT, "Master Lat", "30.25", "-91"},
        {Page::IDC_SLAVE_LAT, "Slave Lat", "31.75", "1000"},
        {Page::IDC_EDIT_LON, "Real Value Lon", "113.25", "180.5"},
        {Page::IDC_MASTER_LON, "Master Lon", "114.5", "-181"},
        {Page::IDC_SLAVE_LON, "Slave Lon", "-115.125", "360"},
        {Page::IDC_EDIT_HEIGHT, "Real Value Height", "30.5", nullptr},
        {Page::IDC_MASTER_HEIGHT, "Master Height", "-12.5", nullptr},
        {Page::IDC_SLAVE_HEIGHT, "Slave Height", "1e3", nullptr},
        {Page::IDC_DAY_OF_WEEK, "DayOfWeek", "3", "7"},
        {Page::IDC_DAY_OF_WEEK, "DayOfWeek", "3", "-1"},
        {Page::IDC_DAY_OF_WEEK, "DayOfWeek", "3", "2.5"},
    };
    // First each field gets its good text, so that later the one field under test is the sole
    // reason for a refusal.
    for (const auto& f : fields) ASSERT_TRUE(driver.type(page, f.id, f.good));
    const auto process = [&] {
        ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
        ASSERT_TRUE(driver.waitForWorkers());
        driver.pumpUntilIdle();
    };
    for (const auto& f : fields) {
        // The last argument is run to show that a refusal had no effect: no run folder, no plotter
        // run, both logs still listed and "Process" still enabled.
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(driver, page, f, process, [&] {
            EXPECT_FALSE(platform::folderExists(logs + "/RTKStatic101500"));
            EXPECT_TRUE(standin::ReadPlotterRuns(record).empty());
            EXPECT_EQ(List().GetItemCount(), 2);
            EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
        }));
    }
    // The refusals have already left messages, so the good run is judged by the count not growing.
    const std::size_t told = driver.messageTexts().size();
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    EXPECT_EQ(driver.messageTexts().size(), told);
    // Master first, then slave, from the good texts above; the slave's height typed as "1e3" is
    // written as 1000.000000.
    EXPECT_EQ(testsupport::readWholeFile(logs + "/RTKStatic101500/a/realvalue.txt"),
              "30.25000000000,114.50000000000,-12.500000\n31.75000000000,-115.12500000000,1000.000000\n");
    // 12:00:00 is 12 * 3600 = 43200 seconds of the day, and the 3 before the last column is the
    // day typed on the page, which a log with GGA alone doesn't supply. The height 6.000000 is 5.0
    // + 1.0 from the sentence.
    EXPECT_EQ(testsupport::readWholeFile(logs + "/RTKStatic101500/b/b.txt"),
              "43200.000   30.000000000   120.000000000   6.000000    10   1.000\t  4\t  2    3     43200.0 \r\n");
    EXPECT_EQ(standin::ReadPlotterRuns(record).size(), 2u);
}

// A reference-position table whose reading failed partway is a loss: the
// window says so, lists none of its stations, and its Add, Modify and Delete
// write nothing back (the stations after the failed read would be lost).
namespace {

// Carries the table's path to the test below when it is started with failing reads; without it
// that test skips itself.
constexpr const char* kFailingTableVariable = "GW_TEST_FAILING_REFERENCE_TABLE";

// Run with the reads of the table failing past its middle.
TEST(StaticPageWithATableReadInPart, SaysSoAndWritesNothingBack) {
    const char* table = std::getenv(kFailingTableVariable);
    if (table == nullptr) GTEST_SKIP() << "run by StaticPageReferenceTable.ATableReadInPartIsNeverWrittenBack";
    // The table lies in "Config" inside the working folder, so two steps up from the file lead to
    // that folder.
    const std::string work = platform::parentPath(platform::parentPath(table));
    const std::string loss = "Cannot read all of the reference-position table " + std::string(table) +
                             ": input/output error";
    resources::RegisterResources();
    platform::ClearMissingControlLookups();
    const std::string before = platform::currentFolder();
    ASSERT_EQ(::chdir(work.c_str()), 0);
    const char* words[] = {"quorvix"};
    platform::SetCommandLine(1, words);
    {
        platform::HeadlessDriver driver;
        CPelmoraDlg dialog;
        ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
        dialog.ShowWindow(SW_SHOW);
        Page* page = dialog.m_pStatic;
        ASSERT_NE(page, nullptr);
        // The loss is remembered beyond the first message, so that later changes can be refused
        // with the same reason.
        EXPECT_EQ(RealValueTableLoss(), loss);
        ASSERT_FALSE(driver.messageTexts().empty());
        EXPECT_EQ(driver.messageTexts().front().rfind(loss, 0), 0u) << driver.messageTexts().front();
        // Not even the stations read before the failure are listed; a short list would look like
        // the whole table.
        EXPECT_EQ(page->m_comboMaster.GetCount(), 0);

        ASSERT_TRUE(driver.type(page, Page::IDC_NEW_NAME, "Mast"));
        ASSERT_TRUE(driver.click(page, Page::IDC_ADD));
        ASSERT_TRUE(driver.click(page, Page::IDC_MODIFY));
        // Queued in case deletion asks for confirmation, so that the click gets past the question
        // to the refusal.
        driver.answerNextMessageBox(IDOK);
        ASSERT_TRUE(driver.click(page, Page::IDC_DELETE));
        const std::vector<std::string> told = driver.messageTexts();
        // One message from the set-up and one each for Add, Modify and Delete. The loop starts at
        // 1 because the first doesn't concern a change.
        ASSERT_EQ(told.size(), 4u);
        for (std::size_t i = 1; i < told.size(); ++i) {
            EXPECT_EQ(told[i].rfind(loss, 0), 0u) << told[i];
            EXPECT_NE(told[i].find("not written back"), std::string::npos) << told[i];
        }
        EXPECT_EQ(page->m_comboMaster.GetCount(), 0);
        driver.waitForWorkers();
        dialog.DestroyWindow();
    }
    EXPECT_EQ(::chdir(before.c_str()), 0);
    ClearRealValueTable();
}

// Prepares a table of 20 stations and has the test above run with reads that fail partway through
// it, then checks that the file is unchanged to the last byte.
TEST(StaticPageReferenceTable, ATableReadInPartIsNeverWrittenBack) {
    testsupport::TempFolder dir;
    const std::string work = dir.file("work");
    ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
    ASSERT_TRUE(platform::createFolder(work + "/EXE"));
    std::string text;
    // The first ten lines have 26 characters and the other ten 27, so the text is 530 characters
    // long.
    for (int i = 0; i < 20; ++i) text += "Station" + std::to_string(i) + ",22.5,113.25,30.5\n";
    const std::string table = work + "/Config/AllRealValue.txt";
    testsupport::writeWholeFile(table, text);
    std::string told;
    // Reads fail from the start of the first line after the middle. The search begins at 265,
    // finds the line feed at 286 and gives 287, so exactly 11 whole stations come before the
    // failure. No line is cut, and what was read looks like a proper, shorter table.
    EXPECT_TRUE(testsupport::PassesWithFailingReads("StaticPageWithATableReadInPart.SaysSoAndWritesNothingBack", table,
                                                    static_cast<long long>(text.find('\n', text.size() / 2) + 1),
                                                    kFailingTableVariable, told))
        << told;
    EXPECT_EQ(testsupport::readWholeFile(table), text);
}

}  // namespace
