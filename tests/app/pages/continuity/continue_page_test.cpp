// The "Continue" page driven as a person drives it: inside the main dialog,
// in a working folder whose "EXE" holds the stand-in continuity tool, by
// clicks, chosen rows and answered dialogs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/pages/common/run_under_way.h"
#include "app/pages/continuity/continue_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/ui/driver.h"
#include "platform/ui/thread.h"
#include "platform/ui/window_model.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = CRecordTimeDlg;

// Each test gets a fresh temporary folder with a working folder and two logs, and drives the real
// main dialog from there through the headless driver. SetUp leaves the "Continue" tab chosen, so a
// test can click the page's controls straight away. The page belongs to the dialog: `page` is only
// a pointer into it and is of no use after TearDown has destroyed the window.
class ContinuePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources::RegisterResources();
        // The record of failed control lookups is kept outside the fixture. It is emptied here so
        // that the check at the end of the first test counts only what this dialog looked up.
        platform::ClearMissingControlLookups();
        ASSERT_TRUE(platform::createFolderTree(work + "/EXE"));
        ASSERT_TRUE(platform::createFolder(work + "/Config"));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        ASSERT_TRUE(platform::copyFile(GW_STAND_IN_TOOL_PATH, work + "/EXE/Jorvenna.exe", false));
        ASSERT_TRUE(platform::createFolder(logs));
        // Each log holds one range header and one GNGGA sentence and nothing else. The rows
        // expected after a run, one in each time file, follow from that.
        for (const char* name : {"a", "b"})
            testsupport::writeWholeFile(logs + "/" + name + ".log",
                                        testsupport::LongHeaderLine("RANGEA", {}, {"0"}) +
                                            testsupport::NmeaSentence({"GNGGA", "010203.00", "x"}));
        // Set before a run can start, because a tool sees only the environment it is started with.
        setenv("GW_STAND_IN_TOOL_RECORD", record.c_str(), 1);
        // A fatal assertion inside the helper leaves only the helper. The wrapper makes SetUp stop
        // too, before it reads a page from a dialog that did not start. `before` is the folder
        // TearDown goes back to.
        ASSERT_NO_FATAL_FAILURE(pagetest::StartMainDialogIn(work, dialog, before));
        page = dialog.m_pContinue;
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 4));  // "Continue"
    }
    // The order matters: workers may still use the page, so they are waited for before the window
    // goes, and the process leaves the working folder before `dir` is destroyed with the fixture.
    // The variable and the real value table outlive the fixture and would otherwise reach the next
    // test.
    void TearDown() override {
        driver.waitForWorkers();
        dialog.DestroyWindow();
        EXPECT_EQ(::chdir(before.c_str()), 0);
        unsetenv("GW_STAND_IN_TOOL_RECORD");
        ClearRealValueTable();
    }

    CString Text(int id) const {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    bool Ticked(int id) const { return page->IsDlgButtonChecked(id) != 0; }
    bool Enabled(int id) const { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The answer is queued before the click, since the click itself opens the file dialog. The
    // assertion leaves only this helper, so a test that depends on the rows checks the item count
    // itself.
    void AddLogs(const std::vector<std::string>& paths) {
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page, Page::IDC_SELECT_FILE));
    }
    // The cells come in column order: ID, NAME, TYPE, FILEPATH.
    std::vector<std::string> Row(int row) const {
        std::vector<std::string> cells;
        for (int c = 0; c < 4; ++c) cells.push_back(page->m_fileList.GetItemText(row, c).str());
        return cells;
    }

    // Must stay the first member: the paths below are built from it, and, as members are destroyed
    // in reverse order, it outlives the dialog.
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs $x");
    std::string record = dir.file("record.txt");
    std::string before;
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
    Page* page = nullptr;
};

TEST_F(ContinuePageTest, SetUpTicksEveryLogKindAndLeavesTheMaskEmpty) {
    const int ids[] = {1, 2, 1000, 1001, 1271, 1272, 1273, 1140, 1308, 1309, 1327, 1371, 1328};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_CONTINUE, ids).empty());
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_CONTINUE, Page::kBoxesResetAfterRun).empty());
    for (const continuity::LogKindBox& box : continuity::kLogKindBoxes) EXPECT_TRUE(Ticked(box.id)) << box.caption;
    EXPECT_FALSE(Ticked(Page::IDC_OTHER_GGA));
    EXPECT_FALSE(Ticked(Page::IDC_SELECT_ALL));
    EXPECT_FALSE(Ticked(Page::IDC_CANCEL_ALL));
    EXPECT_TRUE(Ticked(Page::IDC_CRC));
    EXPECT_TRUE(Ticked(Page::IDC_NMEA_CRC));
    // The boxes start ticked while the mask is still empty, so the mask cannot be read as a
    // picture of the ticks.
    EXPECT_TRUE(page->m_logMask.empty());
    EXPECT_EQ(page->m_toolPath, CString(work + "/EXE/Jorvenna.exe"));
    EXPECT_EQ(page->m_secondToolPath, CString(work + "/EXE/Trasmodi.exe"));
    EXPECT_EQ(std::string(page->m_timeText).size(), 6u);
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"ID", 25}, {"NAME", 90}, {"TYPE", 70}, {"FILEPATH", 350}};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(page->m_fileList.GetColumnWidth(c), columns[c].width);
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

// The list control and the page's own arrays must stay in step. Array slots count from 0 and the
// ID column from 1, so the log in slot 1 shows as "2".
TEST_F(ContinuePageTest, ChosenLogsAreListedAndDeletedOneByOneOrAll) {
    AddLogs({logs + "/a.log", logs + "/b.log"});
    ASSERT_EQ(page->m_fileList.GetItemCount(), 2);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "a", "Korvana", logs + "/"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"2", "b", "Korvana", logs + "/"}));
    EXPECT_EQ(Text(Page::IDC_FILE), CString(logs + "/b.log"));
    EXPECT_STREQ(page->m_logNameExt[1], "b.log");

    // Logs are listed but no row is chosen: the click only brings a message and deletes nothing,
    // as the count of 12 after ten more logs shows.
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE));
    EXPECT_EQ(driver.messageTexts().back(), "Please Choose Item to be deleted!");
    std::vector<std::string> twelve;
    for (int i = 0; i < 10; ++i) twelve.push_back(logs + "/n" + std::to_string(i) + ".log");
    AddLogs(twelve);
    ASSERT_EQ(page->m_fileList.GetItemCount(), 12);
    // Row 1 is "b". Without it "n0" moves from slot 2 to 1 and "n9" from 11 to 10, slot 11 is
    // emptied, and the IDs are numbered again from 1 to 11 without a gap.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_FILE_LIST, 1));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE));
    ASSERT_EQ(page->m_fileList.GetItemCount(), 11);
    EXPECT_EQ(page->m_fileCount, 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Row(i)[0], std::to_string(i + 1));
    EXPECT_EQ(Row(1)[1], "n0");
    EXPECT_STREQ(page->m_logName[1], "n0");
    EXPECT_STREQ(page->m_logName[10], "n9");
    EXPECT_STREQ(page->m_logName[11], "");

    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ALL));
    EXPECT_EQ(page->m_fileList.GetItemCount(), 0);
    EXPECT_EQ(page->m_fileCount, 0);
    // With an empty list the same button gives another message, which asks for a file rather than
    // for a row.
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE));
    EXPECT_EQ(driver.messageTexts().back(), "Please Choose ASCII File Firstly!");
    EXPECT_EQ(std::string(page->m_timeText).size(), 6u);
}

// Both buttons work as toggles that lock the single boxes: "Select All" ticks and disables them,
// "Cancel All" unticks and disables them.
TEST_F(ContinuePageTest, SelectAllAndCancelAllDriveTheBoxesAndTheMask) {
    ASSERT_TRUE(driver.click(page, Page::IDC_SELECT_ALL));
    for (const continuity::LogKindBox& box : continuity::kLogKindBoxes) {
        EXPECT_TRUE(Ticked(box.id));
        EXPECT_FALSE(Enabled(box.id)) << box.caption;
    }
    EXPECT_TRUE(Ticked(Page::IDC_OTHER_GGA));
    EXPECT_FALSE(Enabled(Page::IDC_OTHER_GGA));
    // All 64 bits are set, not just one for each box.
    EXPECT_EQ(page->m_logMask.value(), ~std::uint64_t{0});

    // The second click releases the boxes and empties the mask again.
    ASSERT_TRUE(driver.click(page, Page::IDC_SELECT_ALL));
    for (const continuity::LogKindBox& box : continuity::kLogKindBoxes) EXPECT_TRUE(Enabled(box.id));
    EXPECT_TRUE(Enabled(Page::IDC_OTHER_GGA));
    EXPECT_TRUE(page->m_logMask.empty());

    ASSERT_TRUE(driver.click(page, Page::IDC_CANCEL_ALL));
    for (const continuity::LogKindBox& box : continuity::kLogKindBoxes) {
        EXPECT_FALSE(Ticked(box.id));
        EXPECT_FALSE(Enabled(box.id));
    }
    EXPECT_FALSE(Ticked(Page::IDC_SELECT_ALL));

    // Nothing ticked: the run refuses.
    AddLogs({logs + "/a.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(driver.messageTexts().back(), "Please choose LogType !");
    EXPECT_FALSE(platform::folderExists(logs + "/Continue" + page->m_timeText));
}

TEST_F(ContinuePageTest, ProcessWritesEachLogsFilesRunsTheToolAndEmptiesTheList) {
    // The other refusal: here the boxes are ticked but no log is listed.
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(driver.messageTexts().back(), "Please choose ascii file firstly!");

    // Only "Rangea" and "ALL_GGA", with "Other_GGA".
    ASSERT_TRUE(driver.click(page, Page::IDC_CANCEL_ALL));
    // The first click unticked the boxes and also disabled them. This second one releases them, so
    // that the single boxes below can be clicked.
    ASSERT_TRUE(driver.click(page, Page::IDC_CANCEL_ALL));
    ASSERT_TRUE(driver.click(page, 1213));
    ASSERT_TRUE(driver.click(page, 1322));
    ASSERT_TRUE(driver.click(page, Page::IDC_OTHER_GGA));
    AddLogs({logs + "/a.log", logs + "/b.log"});
    // Taken before the run starts, because the page can replace its time text later, as "Delete
    // All" does further down.
    const std::string root = logs + "/Continue" + page->m_timeText;
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    // The worker's end does not mean that the window has handled what it was sent, so the messages
    // are pumped before the controls are read.
    driver.pumpUntilIdle();

    for (const char* name : {"a", "b"}) {
        const std::string out = root + "/" + name;
        EXPECT_EQ(testsupport::readWholeFile(out + "/RangeTime.txt"), "  2200  123456.0000 5103 2000000\r\n");
        // 010203.00 is 1 h 2 min 3 s, so the seconds column reads 3600 + 120 + 3 = 3723.
        EXPECT_EQ(testsupport::readWholeFile(out + "/OnlyGNGGATime.txt"), "   1    3723.0000 010203.0000\r\n");
        EXPECT_FALSE(platform::fileExists(out + "/BestPosTime.txt"));
        EXPECT_TRUE(platform::fileExists(out + "/Jorvenna.exe"));
    }
    EXPECT_EQ(testsupport::readWholeFile(record).size() > 0, true);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status:Finished");
    EXPECT_EQ(Text(Page::IDC_FILE), "");
    EXPECT_EQ(page->m_fileList.GetItemCount(), 0);
    EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    // The boxes a run resets are ticked again, "Other_GGA" is not.
    for (const int id : Page::kBoxesResetAfterRun) EXPECT_TRUE(Ticked(id)) << id;
    EXPECT_FALSE(Ticked(Page::IDC_OTHER_GGA));
    EXPECT_FALSE(Ticked(1377));  // "RefStation" keeps its state
    // The mask is full although "Other_GGA" and "RefStation" are unticked: after a run, too, it
    // does not mirror the boxes.
    EXPECT_EQ(page->m_logMask.value(), ~std::uint64_t{0});

    // "DeleteAllItem" takes a new time text; the next run writes into the
    // folder it names. No time of day reads "999999" or "999998": the texts
    // set here stand for a new second without waiting for one.
    std::strcpy(page->m_timeText, "999999");
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ALL));
    EXPECT_STRNE(page->m_timeText, "999999");
    EXPECT_EQ(std::string(page->m_timeText).size(), 6u);
    std::strcpy(page->m_timeText, "999998");
    AddLogs({logs + "/a.log"});
    const std::string next = logs + "/Continue999998";
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    EXPECT_TRUE(platform::fileExists(next + "/a/RangeTime.txt"));
    // Without the boxes "Process" still follows what is ticked now: "BestPosa" is.
    EXPECT_TRUE(platform::fileExists(next + "/a/BestPosTime.txt"));
}

// Closing the window while the continuity tools run asks first; confirmed,
// the tools (with the helpers they started) are ended and the program ends
// with 5, the time files closed on whole rows.
TEST_F(ContinuePageTest, ClosingTheWindowDuringARunAsksThenEndsTheToolsAndTheProgram) {
    // The handler may be called on another thread than the test's, so the statuses are written
    // under this lock and `endedStatuses` hands out a copy taken under it.
    std::mutex endedMutex;
    std::vector<int> ended;
    // Takes the place of the real end of the program, so the test process lives on to check the
    // status. This local `before` hides the fixture's member of the same name, which TearDown
    // still needs.
    const platform::EndProcessHandler before = platform::SetEndProcessHandler([&](int status) {
        std::lock_guard<std::mutex> lock(endedMutex);
        ended.push_back(status);
    });
    const auto endedStatuses = [&] {
        std::lock_guard<std::mutex> lock(endedMutex);
        return ended;
    };
    ASSERT_EQ(::unlink((work + "/EXE/Jorvenna.exe").c_str()), 0);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, work + "/EXE/Jorvenna.exe", false));
    const std::string pids = dir.file("tool pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);

    AddLogs({logs + "/a.log", logs + "/b.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(testsupport::PollUntil([&] { return testsupport::SleepingToolRuns(pids).size() == 2; }));
    // Both logs are read: the run only waits for its tools, and the question says so.
    ASSERT_TRUE(testsupport::PollUntil([] { return pages::RunsOnlyWaitForOutsidePrograms(); }));

    // Queued first because OnCancel asks its question before it returns. Cancel must leave the run
    // alone: one question and no end status.
    driver.answerNextMessageBox(IDCANCEL);
    dialog.OnCancel();
    ASSERT_EQ(driver.messageTexts().size(), 1u);
    EXPECT_EQ(driver.messageTexts()[0],
              "A run is under way: it waits for an outside program. End that program and close Quorvix? No more "
              "programs are started; the logs not yet processed are left out.");
    EXPECT_TRUE(endedStatuses().empty());

    driver.answerNextMessageBox(IDOK);
    dialog.OnCancel();
    EXPECT_EQ(driver.messageTexts().size(), 2u);
    // The end can come after OnCancel has returned, so it is polled for. The comparison below also
    // requires that it came exactly once.
    EXPECT_TRUE(testsupport::PollUntil([&] { return !endedStatuses().empty(); }));
    EXPECT_EQ(endedStatuses(), std::vector<int>{pages::kStoppedRunStatus});
    for (const auto& [tool, helper] : testsupport::SleepingToolRuns(pids)) {
        EXPECT_TRUE(testsupport::ProcessGone(tool)) << tool;
        // The tool must already be gone, while its helper is given some time. The capture copies
        // `helper` under its own name because C++17 lambdas cannot capture a structured binding
        // directly.
        EXPECT_TRUE(testsupport::PollUntil([helper = helper] { return testsupport::ProcessGone(helper); })) << helper;
    }
    EXPECT_TRUE(driver.waitForWorkers());
    for (const auto& folder : pagetest::FolderEntries(logs)) {
        if (folder.rfind("Continue", 0) != 0) continue;
        for (const char* log : {"a", "b"}) {
            // Folder entries carry a trailing slash, so no separator is added here, and the filter
            // below uses the same slash to skip folders.
            const std::string times = logs + "/" + folder + log;
            for (const auto& name : pagetest::FolderEntries(times)) {
                if (name.back() == '/' || name.size() < 4 || name.substr(name.size() - 4) != ".txt") continue;
                const std::string bytes = testsupport::readWholeFile(times + "/" + name);
                // An empty file is allowed, as the stop may come before a first row. Otherwise the
                // last byte must end a row.
                EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << times << "/" << name;
            }
        }
    }
    unsetenv(testsupport::kSleepingToolPidsVariable);
    // The stop request and the handler are process-wide. Left in place, they would stop the runs
    // of later tests and call a handler that refers to locals of this one.
    pages::ClearRunStop();
    platform::SetEndProcessHandler(before);
}

TEST_F(ContinuePageTest, HelpersNoControlCalls) {
    // AddLogFolder: the "*ap.*" files of a folder with a log extension.
    for (const char* name : {"map.log", "gap.ASC", "trap.txt", "ap.LOG", "other.log", "cap.Log"})
        testsupport::writeWholeFile(logs + "/" + name, "");
    ASSERT_TRUE(platform::createFolder(logs + "/folder_ap.log"));
    EXPECT_EQ(page->AddLogFolder(""), -1);
    EXPECT_EQ(page->AddLogFolder(CString(logs)), 0);
    std::vector<std::string> names;
    for (int i = 0; i < page->m_fileCount; ++i) names.push_back(page->m_logNameExt[i]);
    // The order is by name, not the order in which the files were written.
    EXPECT_EQ(names, (std::vector<std::string>{"ap.LOG", "cap.Log", "gap.ASC", "map.log"}));

    // ClearLogList empties the data, not the list control.
    page->ClearLogList();
    EXPECT_EQ(page->m_fileCount, 0);
    EXPECT_EQ(page->m_fileList.GetItemCount(), 4);

    // WritePrnStatistics: one row per epoch but the last, with its count.
    const std::string rows = logs + "/prn.txt";
    // The two lines at 10.0 give a count of 2 and the one at 11.0 a count of 1. The epoch 12.0 is
    // the last and gets no row.
    testsupport::writeWholeFile(rows, "2200 10.0 0.1 3\n2200 10.0 0.1 5\n2200 11.0 0.1 3\n2200 12.0 0.2 9\n");
    EXPECT_EQ(page->WritePrnStatistics(""), 0);
    EXPECT_EQ(page->WritePrnStatistics(CString(logs + "/gone.txt")), 0);
    EXPECT_EQ(page->WritePrnStatistics(CString(rows)), 1);
    EXPECT_EQ(testsupport::readWholeFile(logs + "/StatisticsPRN.txt"),
              "  2200      10.0000      2\r\n  2200      11.0000      1\r\n");
    EXPECT_EQ(driver.messageTexts().back(), "Read file finish!");
    testsupport::writeWholeFile(rows, "2200 10.0 x 3\n");
    // The result is 1 here too, although the third field is no number: only the message tells of
    // it. That message is the last but one, since another follows it.
    EXPECT_EQ(page->WritePrnStatistics(CString(rows)), 1);
    const auto texts = driver.messageTexts();
    EXPECT_EQ(texts[texts.size() - 2], "Read diff time error!");
}

}  // namespace
