// The "Nema" page driven as a person drives it, inside the main dialog: the
// file list with its colours, data types and board types, the two delete
// buttons, the job choice and the KML and "Get Data" runs from "Process".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/pages/nmea_kml/nema_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/files.h"
#include "platform/base/text_file.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"
#include "platform/ui/window_model.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

// Only the time and the fix quality vary; the position, satellite count and heights are fixed.
// Tests join the results directly to build a log, so each sentence has to bring its own line end.
std::string Gga(const std::string& time, const std::string& quality) {
    return testsupport::NmeaSentence({"GPGGA", time, "3012.3456", "N", "11412.3456", "E", quality, "10", "0.9", "20.5",
                                      "M", "-8.5", "M", "1", "0000"});
}

// Gives each test its own temporary folder, a running main dialog and the headless driver that
// answers its boxes. The tests work the page through the driver where a person would click or
// type, and read the page's arrays directly where the screen does not show the value.
class NemaPageTest : public ::testing::Test {
protected:
    // The resources are registered before the dialog is started, since the dialog is built from
    // them. Clearing the record of failed control lookups first means that a test reading it sees
    // only this dialog's own. The icon goes into the work folder's KML folder, where a KML run
    // finds the pictures it puts beside the logs.
    void SetUp() override {
        resources::RegisterResources();
        platform::ClearMissingControlLookups();
        ASSERT_TRUE(platform::createFolderTree(work + "/KML"));
        testsupport::writeWholeFile(work + "/KML/green04.png", "icon");
        ASSERT_TRUE(platform::createFolder(logs));
        // A fatal assertion inside a helper returns only from that helper, so the wrapper is
        // needed to stop here when the dialog did not start.
        ASSERT_NO_FATAL_FAILURE(pagetest::StartMainDialogIn(work, dialog, before));
        // The page pointer is taken from the dialog after its tab is selected, and a null one ends
        // the test before anything uses it.
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 5));
        page = dialog.m_pNema;
        ASSERT_NE(page, nullptr);
    }
    // GoogleTest runs this even after a fatal failure in SetUp. The working folder belongs to the
    // whole process, so going back to the earlier one keeps later tests from starting inside a
    // temporary folder that is about to be removed.
    void TearDown() override {
        dialog.DestroyWindow();
        EXPECT_EQ(::chdir(before.c_str()), 0);
    }
    CString Text(int id) const {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    // Both indices count from 0. The columns run ID, NAME, COLOR, DADA TYPE, BOARD TYPE, FILE
    // PATH, so column 2 is the colour and column 5 the folder.
    std::string Row(int row, int column) { return page->m_fileList.GetItemText(row, column).str(); }
    // The answer has to be queued before the click, because the click itself runs the file dialog
    // that takes it. The paths need not exist, which lets tests list a missing log. Callers that
    // must stop when this fails wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Open(const std::vector<std::string>& paths) {
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page, Nema::IDC_OPEN));
    }
    // Writes the log on disk and hands back its path; the page knows nothing of it until the path
    // goes through Open.
    std::string Log(const std::string& name, const std::string& bytes) {
        const std::string path = logs + "/" + name;
        testsupport::writeWholeFile(path, bytes);
        return path;
    }

    // Declared first because work and logs are initialised from it, and members are destroyed in
    // reverse order, so the folder outlives the dialog that works in it.
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    // The name holds a space, an ampersand and angle brackets, characters that XML treats
    // specially, so the paths the tests list and the messages they compare carry them too.
    std::string logs = dir.file("logs & <dir>");
    std::string before;
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
    // Borrowed from the dialog and never deleted here; it is null until SetUp has selected the
    // tab.
    Nema* page = nullptr;
};

TEST_F(NemaPageTest, SetUpShowsTheControlsAndTheirRows) {
    const int ids[] = {1198, 1087, 1199, 1219, 1216, 1214, 1207, 1209, 1215, 1211, 1217, 1218, 1220, 1222,
                       1221, 1223, 1224, 1140, 1225, 1213, 1226, 1230, 1185, 1229, 1228, 1231, 1234, 1289,
                       1290, 1291, 1123, 1292, 1232};
    // The call returns the ids the template lacks, so an empty result means that each id in the
    // array has a control.
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_NEMA, ids).empty());
    EXPECT_EQ(Text(1223), "2");
    EXPECT_EQ(Text(1232), "0");
    EXPECT_EQ(Text(1290), "[COM1]");
    // By their captions these three are KML, CRC and NEMACRC, and the six below are the extraction
    // and split jobs. A fresh page is therefore set for a KML run, and the tests of other jobs
    // untick KML first.
    for (int id : {1216, 1217, 1218}) EXPECT_TRUE(page->IsDlgButtonChecked(id)) << id;
    for (int id : {1140, 1225, 1213, 1226, 1231, 1291}) EXPECT_FALSE(page->IsDlgButtonChecked(id)) << id;

    // Collects a combo box's texts in row order and checks on the way that its first row is the
    // one selected. The order matters as much as the texts, since the page derives its stored
    // values from the row number.
    auto rows = [&](int id) {
        std::vector<std::string> texts;
        auto* box = static_cast<CComboBox*>(page->GetDlgItem(id));
        for (int i = 0; i < box->GetCount(); ++i) {
            CString t;
            box->GetLBText(i, t);
            texts.push_back(t.str());
        }
        EXPECT_EQ(box->GetCurSel(), 0) << id;
        return texts;
    };
    EXPECT_EQ(rows(1214), (std::vector<std::string>{"Green", "Orange", "Yellow", "Blue", "Red", "Teal", "Pink", "Gray",
                                                    "Brown", "Black", "White"}));
    // Board types and data types are stored as the row number plus one: "SiNan" in row 3 is kept
    // as 4, and "OnlyGGA" in row 1 of the data types as 2. Moving a row changes what a choice
    // stores.
    EXPECT_EQ(rows(1234), (std::vector<std::string>{"Korvana", "Novatel", "Trimble", "SiNan", "SiWeiTuXin"}));
    EXPECT_EQ(rows(1292), (std::vector<std::string>{"1 hour", "2 hours", "3 hours", "4 hours", "6 hours", "8 hours",
                                                    "12 hours", "24 hours"}));
    EXPECT_EQ(rows(1215),
              (std::vector<std::string>{"GGA+RANGE", "OnlyGGA", "RTKPOS+RANGE", "MatchedPos+RANGE", "PSRPOS+RANGE",
                                        "BESTPOS+RANGE", "RTKPOS", "PSRPOS", "BESTPOS", "MATCHEDPOS", "DRPVA", "PosT",
                                        "INSPVA", "INSPVAX", "INSPVAS", "PPPPOS", "BESTGNSSPOS", "BESTNAV+RANGE",
                                        "BESTNAV", "SPPNAV+RANGE", "SPPNAV"}));
    CHeaderCtrl* header = page->m_fileList.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    const char* columns[] = {"ID", "NAME", "COLOR", "DADA TYPE", "BOARD TYPE", "FILE PATH"};
    const int widths[] = {25, 80, 50, 90, 80, 220};
    // The widths are what is compared; the column titles label a failure.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page->m_fileList.GetColumnWidth(i), widths[i]) << columns[i];
    // SetUp emptied this record, so an empty one here means that neither starting the dialog nor
    // the checks above asked for a control that is not there.
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

TEST_F(NemaPageTest, ControlsCarryTheirCaptions) {
    const std::pair<int, const char*> captions[] = {
        {1087, "Open"},         {1219, "Process"},        {1216, "KML"},         {1207, "Generate KML"},
        {1209, "Color"},        {1211, "DataType"},       {1217, "CRC"},         {1218, "NEMACRC"},
        {1220, "Status:"},      {1222, "Delete All Item"}, {1221, "Delete One Item"}, {1224, "Get Data"},
        {1140, "NEMA"},         {1225, "GGA"},            {1213, "GGA_E4"},      {1226, "GGA_E5"},
        {1230, "StartTime"},    {1229, "EndTime"},        {1231, "GGA_E45"},     {1289, "ByFixedString"},
        {1291, "SPLIT"},        {1123, "ByFixedTimePeriod"},
    };
    for (const auto& [id, caption] : captions) EXPECT_EQ(Text(id), caption) << id;
    const platform::DialogTemplate* nema = platform::FindDialogTemplate(resources::IDD_NEMA);
    ASSERT_NE(nema, nullptr);
    std::vector<std::string> labels;
    // These labels share the id -1, so a lookup by id cannot tell them apart; their captions are
    // read from the template instead of the window.
    for (const platform::ControlTemplate& c : nema->controls)
        if (c.id == -1) labels.push_back(c.caption);
    for (const char* label : {"Nema File List", "LineWidth", "BoardType", "Split File", "Frequency(Hz)"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
}

// Calls the handler directly with the batch flag set. Unlike a clicked KML run it adds no message
// box and keeps the file listed, so the caller learns the outcome from m_lastRunFailures and the
// status text.
TEST_F(NemaPageTest, ABatchRunLeavesTheListAndShowsNoClosingMessage) {
    const std::string a = Log("a.log", Gga("120000.00", "4"));
    Open({a});
    page->m_batchFlag = 1;
    const std::size_t asked = driver.messageTexts().size();
    page->OnProcess();
    EXPECT_EQ(driver.messageTexts().size(), asked);
    EXPECT_EQ(page->m_lastRunFailures, 0);
    EXPECT_EQ(Text(Nema::IDC_STATUS), "Status: Generate KML File of the 1 File Finished!");
    EXPECT_EQ(page->m_fileCount, 1);
    // The name follows the data type: the first row, "GGA+RANGE", was left selected and gives
    // "_GGARange", while the tests that pick "OnlyGGA" look for "_GGA".
    EXPECT_TRUE(platform::fileExists(logs + "/a_Mix_GGARange.kml"));
}

// Covers what a file receives when it is added and which files a later change of type reaches. The
// two types are chosen before any file is opened because a file takes the types selected at that
// moment.
TEST_F(NemaPageTest, AddedFilesTakeColoursInTurnAndTheChosenTypes) {
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_DATA_TYPE, 1));
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_BOARD_TYPE, 3));
    std::vector<std::string> paths;
    for (int i = 0; i < 23; ++i) paths.push_back(logs + "/f" + std::to_string(i) + ".log");
    // One dialog per file, so the 23 additions happen one after another as separate clicks on
    // Open.
    for (const std::string& p : paths) Open({p});
    ASSERT_EQ(page->m_fileCount, 23);
    // Files 0 to 9 and 10 to 19 run through colour rows 0 to 9 twice, file 20 gets row 10 (White),
    // and files 21 and 22 both get row 0 (Green).
    const int colours[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0};
    for (int i = 0; i < 23; ++i) EXPECT_EQ(page->m_color[i], colours[i]) << i;
    EXPECT_EQ(Row(20, 2), "White");
    EXPECT_EQ(Row(21, 2), "Green");
    // After the 23rd file the colour box has no row selected, although that file itself was stored
    // with colour 0.
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Nema::IDC_COLOR))->GetCurSel(), -1);
    // The ID shown counts from 1 while the list rows and the page's arrays count from 0. The name
    // is shown without its extension, and the folder keeps its closing slash.
    EXPECT_EQ(Row(0, 0), "1");
    EXPECT_EQ(Row(0, 1), "f0");
    EXPECT_EQ(Row(0, 3), "OnlyGGA");
    EXPECT_EQ(Row(0, 4), "SiNan");
    EXPECT_EQ(Row(0, 5), logs + "/");
    // Stored one above the chosen rows: data type row 1 becomes 2 and board type row 3 becomes 4.
    EXPECT_EQ(page->m_dataType[22], 2);
    EXPECT_EQ(page->m_boardType[22], 4);
    EXPECT_EQ(Text(Nema::IDC_PATH), paths.back());

    // A changed type with no row selected changes no listed file.
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_DATA_TYPE, 11));
    EXPECT_EQ(page->m_dataType[0], 2);
    // Slot 23 is the one after the last listed file. The new choice waits there for the next file
    // to be added; row 11 is stored as 12.
    EXPECT_EQ(page->m_dataType[23], 12);
    // With a row selected it changes that file.
    ASSERT_TRUE(driver.pickListRow(page, Nema::IDC_FILE_LIST, 2));
    // With list row 2 selected the same combo box writes to that file: row 12 is stored as 13 and
    // the list shows "INSPVA" at once.
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_DATA_TYPE, 12));
    EXPECT_EQ(page->m_dataType[2], 13);
    EXPECT_EQ(Row(2, 3), "INSPVA");
}

// The list is filled to one below its limit and then given two files, so that the first still fits
// and the second is turned away with a message. A partly accepted choice keeps what fitted.
TEST_F(NemaPageTest, OpenRefusesPastNinetyNineFiles) {
    std::vector<std::string> paths;
    for (int i = 0; i < 98; ++i) paths.push_back(logs + "/f" + std::to_string(i) + ".log");
    Open(paths);
    ASSERT_EQ(page->m_fileCount, 98);
    Open({logs + "/g.log", logs + "/h.log"});
    EXPECT_EQ(page->m_fileCount, 99);
    EXPECT_EQ(driver.messageTexts().back(), "Two Many Files had chosed! The Max file number is 16!");
    const std::size_t asked = driver.messageTexts().size();
    // No file choice is queued for this click: with the list full, Open answers with one message
    // and adds nothing.
    ASSERT_TRUE(driver.click(page, Nema::IDC_OPEN));
    EXPECT_EQ(driver.messageTexts().size(), asked + 1);
    EXPECT_EQ(page->m_fileCount, 99);
}

// Checks the two refusals first, one for an empty list and another for a list with no row
// selected, then the removal from the middle of five files.
TEST_F(NemaPageTest, DeleteOneMovesTheLaterFilesUp) {
    ASSERT_TRUE(driver.click(page, Nema::IDC_DELETE_ONE));
    EXPECT_EQ(driver.messageTexts().back(), "Please Choose ASCII File Firstly!");
    for (int i = 0; i < 5; ++i) Open({logs + "/f" + std::to_string(i) + ".log"});
    ASSERT_TRUE(driver.click(page, Nema::IDC_DELETE_ONE));
    EXPECT_EQ(driver.messageTexts().back(), "No item was selected!");
    ASSERT_TRUE(driver.pickListRow(page, Nema::IDC_FILE_LIST, 2));
    ASSERT_TRUE(driver.click(page, Nema::IDC_DELETE_ONE));
    ASSERT_EQ(page->m_fileCount, 4);
    // The IDs are numbered afresh from 1, so no gap is left where the third file was.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Row(i, 0), std::to_string(i + 1));
    // Files f3 and f4 moved up one place and took their colours 3 and 4 with them; the arrays and
    // the list rows must shift together or a row would describe another file. The freed last slot
    // is emptied.
    EXPECT_EQ(Row(2, 1), "f3");
    EXPECT_EQ(page->m_color[2], 3);
    EXPECT_EQ(page->m_color[3], 4);
    EXPECT_STREQ(page->m_logPath[4], "");
    ASSERT_TRUE(driver.click(page, Nema::IDC_DELETE_ALL));
    EXPECT_EQ(page->m_fileCount, 0);
    EXPECT_EQ(page->m_fileList.GetItemCount(), 0);
}

// The period is kept in seconds: row 4 is "6 hours", 6 x 3600 = 21600, and row 7 is "24 hours",
// 86400.
TEST_F(NemaPageTest, PeriodAndSplitKindFollowTheirControls) {
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_PERIOD, 4));
    EXPECT_EQ(page->m_splitPeriod, 21600);
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_PERIOD, 7));
    EXPECT_EQ(page->m_splitPeriod, 86400);
    // Choosing a kind of split also ticks SPLIT itself, so no separate click is needed. The two
    // kinds exclude each other: 2 stands for the period, 1 for the string, and choosing one
    // unticks the other.
    ASSERT_TRUE(driver.click(page, Nema::IDC_SPLIT_BY_PERIOD));
    EXPECT_EQ(page->m_splitKind, 2);
    EXPECT_TRUE(page->IsDlgButtonChecked(Nema::IDC_SPLIT));
    ASSERT_TRUE(driver.click(page, Nema::IDC_SPLIT_BY_STRING));
    EXPECT_EQ(page->m_splitKind, 1);
    EXPECT_FALSE(page->IsDlgButtonChecked(Nema::IDC_SPLIT_BY_PERIOD));
}

// A refusal for want of a job empties the list and ends as "Finished", unlike the refusals for bad
// numbers or split settings, which keep the files and report "Refused".
TEST_F(NemaPageTest, ProcessWithoutAJobRefusesAndEmptiesTheList) {
    Open({logs + "/a.log"});
    page->CheckDlgButton(Nema::IDC_KML, 0);
    ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
    EXPECT_EQ(driver.messageTexts().back(), "Please Set Processing KML Or NEMA Data Or Split File!");
    EXPECT_EQ(Text(Nema::IDC_STATUS), "Status:Finished");
    EXPECT_EQ(page->m_fileCount, 0);
    // By now no file is listed and no job is chosen, yet the message about the time is the last
    // one shown.
    ASSERT_TRUE(driver.type(page, Nema::IDC_START_TIME, "1000001"));
    ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
    EXPECT_EQ(driver.messageTexts().back(), "Please check the start time");
    // The start time is cleared again so that the end time is the only wrong field.
    ASSERT_TRUE(driver.type(page, Nema::IDC_START_TIME, ""));
    ASSERT_TRUE(driver.type(page, Nema::IDC_END_TIME, "-1"));
    ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
    EXPECT_EQ(driver.messageTexts().back(), "Please check the end time");
}

TEST_F(NemaPageTest, KmlJobWritesTracksBesideEveryLogWithTheIcons) {
    const std::string a = Log("a.log", Gga("120000.00", "4") + Gga("120001.00", "5"));
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_DATA_TYPE, 1));
    Open({a, logs + "/missing.log"});
    page->CheckDlgButton(Nema::IDC_GGA, 1);  // ignored: the KML job excludes the others
    const std::size_t asked = driver.messageTexts().size();
    ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
    const std::vector<std::string> texts = driver.messageTexts();
    // One box names the log that failed and one closes the run; the good log gets none of its own.
    ASSERT_EQ(texts.size(), asked + 2);
    EXPECT_EQ(texts[asked], "Fail To Process " + logs + "/missing.log\nCannot read the log " + logs +
                                "/missing.log: it does not exist");
    EXPECT_EQ(texts[asked + 1], "Generate KML File finished: 1 of 2 logs failed; see the messages before");
    // The run leaves a "_Mix.log" and the track beside the log, and the pictures in a KorvanaKML
    // folder there, copied from the KML folder that SetUp made.
    EXPECT_TRUE(platform::fileExists(logs + "/a_Mix.log"));
    EXPECT_TRUE(platform::fileExists(logs + "/a_Mix_GGA.kml"));
    EXPECT_TRUE(platform::fileExists(logs + "/KorvanaKML/green04.png"));
    // The GGA box was ticked, so the absence of this file shows that the extraction did not run.
    EXPECT_FALSE(platform::fileExists(logs + "/a_GGA.log"));
    EXPECT_EQ(Text(Nema::IDC_STATUS), "Status:Finished: 1 of 2 logs failed");
    EXPECT_EQ(Text(Nema::IDC_PATH), "");
    EXPECT_EQ(page->m_fileCount, 0);
}

// A KML run says "Successfully" only when every log went through. A log that
// failed or a loss (the icon pictures' folder that cannot be made) is said
// in the last message and in the status, as the batch mode's status says
// it; the list is emptied either way.
TEST_F(NemaPageTest, AKmlRunSaysSuccessfullyOnlyWhenEveryLogWentThrough) {
    const std::string good = Log("good.log", Gga("120000.00", "4") + Gga("120001.00", "5"));
    const std::string other = Log("other.log", Gga("130000.00", "4"));
    const std::string missing = logs + "/missing.log";
    const std::string pictures = logs + "/KorvanaKML";
    // A plain file standing at the folder's path makes creating the folder fail with this reason.
    // Both blocked cases expect the message twice, also the one where only a single log can be
    // read, so the number does not follow the count of good logs.
    const std::string noPictures = "Cannot make the folder of icon pictures " + pictures + ": file exists";
    const struct {
        const char* name;
        std::vector<std::string> listed;
        bool picturesBlocked;  // a file where the pictures' folder goes
        // The complete sequence of boxes the run shows, in order, with the closing one last.
        std::vector<std::string> told;
        const char* status;
    } cases[] = {
        {"every log went through", {good, other}, false, {"Generate KML File Successfully!"}, "Status:Finished"},
        {"one of two logs failed",
         {good, missing},
         false,
         {"Fail To Process " + missing + "\nCannot read the log " + missing + ": it does not exist",
          "Generate KML File finished: 1 of 2 logs failed; see the messages before"},
         "Status:Finished: 1 of 2 logs failed"},
        {"the pictures' folder cannot be made",
         {good, other},
         true,
         {noPictures, noPictures,
          "Generate KML File finished: every track was made, but something was lost; see the messages before"},
         "Status:Finished: every track was made, but something was lost"},
        // The failed log's own loss (its reading) is no loss beside the
        // track of the good log after it.
        {"a failed log, then a good one",
         {missing, good},
         false,
         {"Fail To Process " + missing + "\nCannot read the log " + missing + ": it does not exist",
          "Generate KML File finished: 1 of 2 logs failed; see the messages before"},
         "Status:Finished: 1 of 2 logs failed"},
        {"a failed log and a loss",
         {good, missing},
         true,
         {noPictures, noPictures, "Fail To Process " + missing + "\nCannot read the log " + missing + ": it does not exist",
          "Generate KML File finished: 1 of 2 logs failed and something else was lost; see the messages before"},
         "Status:Finished: 1 of 2 logs failed and something else was lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each case starts without the pictures' path, since a folder or a blocking file left by
        // the case before would decide this one. The error code overload does not throw; the
        // assertion after it judges the result.
        std::filesystem::remove_all(pictures, ignored);
        ASSERT_FALSE(platform::pathExists(pictures));
        if (c.picturesBlocked) testsupport::writeWholeFile(pictures, "not a folder");
        // Chosen before Open in each round, because a file takes its type when it is added and the
        // previous run emptied the list.
        ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_DATA_TYPE, 1));
        ASSERT_NO_FATAL_FAILURE(Open(c.listed));
        ASSERT_EQ(page->m_fileCount, 2);
        const std::size_t asked = driver.messageTexts().size();
        ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
        const std::vector<std::string> texts = driver.messageTexts();
        // Messages pile up over the whole test, so only those after the count taken before the
        // click are compared. Comparing the whole tail checks their number and order as well as
        // their texts.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(asked), texts.end()), c.told);
        EXPECT_EQ(Text(Nema::IDC_STATUS).str(), c.status);
        EXPECT_EQ(page->m_fileCount, 0);
        EXPECT_EQ(Text(Nema::IDC_PATH), "");
    }
}

// A log that fails in a KML run is named in its box with the reason the
// batch mode writes on standard error; the run goes on with the next log.
TEST_F(NemaPageTest, AKmlRunsFailedLogBoxSaysWhy) {
    const std::string good = Log("good.log", Gga("120000.00", "4"));
    const std::string noPosition = Log("nopos.log", "no position here\n");
    const std::string missing = logs + "/missing.log";
    // One log can be read but holds no position, the other cannot be read; the two reach the same
    // box with different reasons.
    const struct {
        std::string log;
        std::string box;
    } cases[] = {
        {noPosition, "Fail To Process " + noPosition + "\nThe log " + noPosition +
                         " holds no GGA position: no KML track was made of it"},
        {missing, "Fail To Process " + missing + "\nCannot read the log " + missing + ": it does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_DATA_TYPE, 1));
        // The failing log is listed first, so the good log's track has to be made after the
        // failure.
        ASSERT_NO_FATAL_FAILURE(Open({c.log, good}));
        const std::size_t asked = driver.messageTexts().size();
        ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
        const std::vector<std::string> texts = driver.messageTexts();
        ASSERT_EQ(texts.size(), asked + 2);
        EXPECT_EQ(texts[asked], c.box);
        EXPECT_EQ(Text(Nema::IDC_STATUS), "Status:Finished: 1 of 2 logs failed");
        EXPECT_TRUE(platform::fileExists(logs + "/good_Mix_GGA.kml"));
    }
}

// A "Get Data" or "Split File" run that fails on a log says which and why in
// its box and in its status, which no longer says it is processing; the
// list stays for another try.
TEST_F(NemaPageTest, AGetDataRunThatFailsSaysWhyAndEndsProcessing) {
    const std::string good = Log("good.log", Gga("123000.00", "4"));
    const std::string twoDollars = Log("two.log", Gga("123000.00", "4") + "$GPGGA,1$\n");
    const std::string missing = logs + "/missing.log";
    const std::string cannotRead = "Cannot read the log " + missing + ": it does not exist";
    const std::string twoDollarsWhy = "The log " + twoDollars + " holds more than one \"$\" in its line 2 (counted from 1)";
    const struct {
        const char* name;
        // For a log that was never read the extraction boxes give the line as -1, and a split's
        // box names no line at all.
        int box;  // the job's box ticked
        std::string log;
        std::string told;
        std::string status;
    } cases[] = {
        {"a GGA extraction of a log that is not there", Nema::IDC_GGA, missing,
         "Fail To Process " + missing + "On The Line-1\n" + cannotRead, "Status:Failed: " + cannotRead},
        {"a NEMA extraction of a log that is not there", Nema::IDC_NEMA, missing,
         "Fail To Process " + missing + "On The Line-1\n" + cannotRead, "Status:Failed: " + cannotRead},
        {"a GGA extraction of a line with two \"$\"", Nema::IDC_GGA_E4, twoDollars,
         "Fail To Process " + twoDollars + "On The Line1\n" + twoDollarsWhy, "Status:Failed: " + twoDollarsWhy},
        {"a split of a log that is not there", Nema::IDC_SPLIT, missing,
         "Fail To Process " + missing + "\n" + cannotRead, "Status:Failed: " + cannotRead},
    };
    // KML is ticked on a fresh page and excludes the other jobs, so it has to be off before any of
    // them can run. The split's kind and string are set once for all cases, as only the split case
    // uses them.
    page->CheckDlgButton(Nema::IDC_KML, 0);
    ASSERT_TRUE(driver.click(page, Nema::IDC_SPLIT_BY_STRING));
    ASSERT_TRUE(driver.type(page, Nema::IDC_FIXED_STRING, "[COM1]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed run keeps its files, so the list of the round before has to be emptied or the
        // count of 2 below would not hold.
        ASSERT_TRUE(driver.click(page, Nema::IDC_DELETE_ALL));
        // All four job boxes are cleared before the case's own is ticked, so that exactly one job
        // runs; choosing the split kind above touches SPLIT as well.
        for (int id : {Nema::IDC_GGA, Nema::IDC_NEMA, Nema::IDC_GGA_E4, Nema::IDC_SPLIT}) page->CheckDlgButton(id, 0);
        page->CheckDlgButton(c.box, 1);
        ASSERT_NO_FATAL_FAILURE(Open({good, c.log}));
        const std::size_t asked = driver.messageTexts().size();
        ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
        const std::vector<std::string> texts = driver.messageTexts();
        // One box only: the run ends at the failing log with no closing message after it.
        ASSERT_EQ(texts.size(), asked + 1);
        EXPECT_EQ(texts[asked], c.told);
        EXPECT_EQ(Text(Nema::IDC_STATUS).str(), c.status);
        EXPECT_EQ(page->m_fileCount, 2);
    }
}

// The page's numbers are read as the batch modes read whole numbers: a text
// that is none stops "Process" with a message about its field, which gets
// the focus, and no track is made; the numbers typed right make it.
TEST_F(NemaPageTest, ANumberThatIsNoWholeNumberStopsTheRun) {
    const std::string a = Log("a.log", Gga("120000.00", "4") + Gga("120001.00", "5"));
    ASSERT_TRUE(driver.pickComboRow(page, Nema::IDC_DATA_TYPE, 1));
    Open({a});
    // Each field is spoilt in turn and then set back to its good text, so a message can come only
    // from the field under test. The frequency has no refused number, which is why its entry is
    // null.
    const struct {
        int id;
        const char* good;
        const char* refused;  // a number out of the field's range (null: none)
        const char* message;  // null: the message names the field
        const char* field;
    } fields[] = {
        {Nema::IDC_START_TIME, "", "1000001", "Please check the start time", nullptr},
        {Nema::IDC_END_TIME, "", "-1", "Please check the end time", nullptr},
        {Nema::IDC_LINE_WIDTH, "2", "0", nullptr, "LineWidth"},
        {Nema::IDC_FREQUENCY, "0", nullptr, nullptr, "Frequency(Hz)"},
    };
    for (const auto& f : fields) {
        // These are texts a lenient number reader could let through: "nan" and "inf" are accepted
        // by strtod, "1e999" is beyond the range of a double, and "12abc" starts with digits.
        std::vector<const char*> typed = {"nan", "inf", "1e999", "abc", "12abc"};
        if (f.refused != nullptr) typed.push_back(f.refused);
        for (const char* text : typed) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(f.id));
            ASSERT_TRUE(driver.type(page, f.id, text));
            const std::size_t told = driver.messageTexts().size();
            ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
            ASSERT_EQ(driver.messageTexts().size(), told + 1);
            const std::string message = driver.messageTexts().back();
            if (f.message != nullptr) EXPECT_EQ(message, f.message);
            else EXPECT_EQ(message.rfind(std::string(f.field) + " \"" + text + "\" is ", 0), 0u) << message;
            EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(f.id));
            // The "_Mix.log" is made on the way to the track, so its absence shows that the run
            // stopped before working on the log. The file stays listed, and the run at the end
            // needs it there.
            EXPECT_FALSE(platform::fileExists(logs + "/a_Mix.log"));
            EXPECT_EQ(page->m_fileCount, 1);
            EXPECT_EQ(Text(Nema::IDC_STATUS), "Status:Refused, nothing processed");
        }
        ASSERT_TRUE(driver.type(page, f.id, f.good));
    }
    ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
    EXPECT_EQ(driver.messageTexts().back(), "Generate KML File Successfully!");
    EXPECT_TRUE(platform::fileExists(logs + "/a_Mix_GGA.kml"));
}

// A split without its kind or with a string it cannot split by is refused
// before any log is touched, and the status says nothing was processed.
TEST_F(NemaPageTest, ASplitItCannotDoIsRefusedAndTheStatusSaysSo) {
    const std::string a = Log("a.log", Gga("123000.00", "4"));
    Open({a});
    page->CheckDlgButton(Nema::IDC_KML, 0);
    page->CheckDlgButton(Nema::IDC_SPLIT, 1);
    // The order of the cases matters: the first needs that no kind of split was chosen yet, and
    // once the string kind has been clicked it stays chosen for the others.
    const struct {
        bool byString;
        const char* typed;
        const char* message;
    } cases[] = {
        {false, "", "Please select split type!"},
        {true, "", "Please Make Sure The Fixed String!"},
        {true, ",", "It does not support symbol, you should input one string!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.byString) {
            ASSERT_TRUE(driver.click(page, Nema::IDC_SPLIT_BY_STRING));
        }
        ASSERT_TRUE(driver.type(page, Nema::IDC_FIXED_STRING, c.typed));
        ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
        EXPECT_EQ(driver.messageTexts().back(), c.message);
        EXPECT_EQ(Text(Nema::IDC_STATUS), "Status:Refused, nothing processed");
        // The log is alone in its folder, so neither an output file nor a split folder was begun.
        EXPECT_EQ(pagetest::FolderEntries(logs), std::vector<std::string>{"a.log"});
        EXPECT_EQ(page->m_fileCount, 1);
    }
}

// Two jobs run in one go over the same log. The GGA file keeps the sentence at 123000, exactly on
// the start time, and drops the one at 124600, which lies after the end time 124500.
TEST_F(NemaPageTest, GetDataExtractsTheChosenSentences) {
    const std::string a = Log("a.log", Gga("123000.00", "4") + Gga("124600.00", "5") +
                                           testsupport::NmeaSentence({"GPRMC", "123000.00", "A"}));
    Open({a});
    page->CheckDlgButton(Nema::IDC_KML, 0);
    page->CheckDlgButton(Nema::IDC_GGA, 1);
    page->CheckDlgButton(Nema::IDC_NEMA, 1);
    ASSERT_TRUE(driver.type(page, Nema::IDC_START_TIME, "123000"));
    ASSERT_TRUE(driver.type(page, Nema::IDC_END_TIME, "124500"));
    ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
    EXPECT_EQ(driver.messageTexts().back(), "Get Data Successfully!");
    EXPECT_EQ(testsupport::readWholeFile(logs + "/a_GGA.log"), Gga("123000.00", "4"));
    // Only the sizes are compared, after the same line end conversion on both sides. Being as long
    // as the whole log, the NEMA output also counts the sentence at 124600, outside the times
    // given.
    EXPECT_EQ(platform::fromTextModeBytes(testsupport::readWholeFile(logs + "/a_NEMA.log")).size(),
              platform::fromTextModeBytes(testsupport::readWholeFile(a)).size());
}

// The parent test hands the child its log and its job through these environment variables. Without
// the first of them the child's test skips itself, which is what happens in an ordinary run.
constexpr const char* kHeldLogVariable = "GW_TEST_NEMA_HELD_LOG";
constexpr const char* kHeldJobVariable = "GW_TEST_NEMA_HELD_JOB";

// Run in a program of its own with the reads of the first listed log held
// halfway (the read library), where the test asks the run to stop
// (SIGTERM); the stopped run ends the program. Its own test folder is
// written to a note beside the log, for the test to remove.
TEST_F(NemaPageTest, HeldGetDataRunEndsAtTheStop) {
    const char* held = std::getenv(kHeldLogVariable);
    if (held == nullptr) GTEST_SKIP() << "run by NemaPageStop.AGetDataRunStoppedInALogPutsNothingOfItInPlace";
    // A job other than "string", "period" or "nema", or none at all, falls through to the GGA
    // extraction.
    const std::string job = std::getenv(kHeldJobVariable) != nullptr ? std::getenv(kHeldJobVariable) : "";
    // Written before the run starts, as the program ends inside the click below and cannot clean
    // up or report afterwards. The work folder's parent is the temporary folder itself.
    testsupport::writeWholeFile(std::string(held) + ".folder", platform::parentPath(work));
    page->CheckDlgButton(Nema::IDC_KML, 0);
    if (job == "string") {
        ASSERT_TRUE(driver.click(page, Nema::IDC_SPLIT_BY_STRING));
        ASSERT_TRUE(driver.type(page, Nema::IDC_FIXED_STRING, "[COM1]"));
    } else if (job == "period") {
        ASSERT_TRUE(driver.click(page, Nema::IDC_SPLIT_BY_PERIOD));
    } else {
        page->CheckDlgButton(job == "nema" ? Nema::IDC_NEMA : Nema::IDC_GGA, 1);
    }
    // The held log is listed first and the second one beside it, so a run that went past the stop
    // would reach the second log.
    ASSERT_NO_FATAL_FAILURE(Open({held, platform::parentPath(held) + "/second.log"}));
    ASSERT_TRUE(driver.click(page, Nema::IDC_PROCESS));
    // Reached only when the click returns, which means that the stop did not end the program.
    ADD_FAILURE() << "the run went on after the stop: " << Text(Nema::IDC_STATUS).str();
}

// A stop (SIGTERM) while a "Get Data" or "Split File" run reads its first
// log ends it after the line it is reading, as every page's run ends: the
// program ends with 5 and says so, nothing of what it was writing is put in
// place (an earlier run's output or parts stay as they were, a split folder
// that was not there is not made, no hidden file of the run stays) and the
// second log is not touched. The reader holds itself halfway through the
// log, so no timing decides where the stop lands.
TEST(NemaPageStop, AGetDataRunStoppedInALogPutsNothingOfItInPlace) {
    std::string lines;
    for (int i = 0; i < 60000; ++i) {
        char time[32];
        // One sentence per second from 10:00:00 on; i = 3661 gives "110101.00".
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", 10 + i / 3600, i / 60 % 60, i % 60);
        lines += Gga(time, "4");
        // Twelve marker lines are spread over the log, several of them before the middle, so the
        // split by string has already met its string when the reads are held.
        if (i % 5000 == 4999) lines += "[COM1]\r\n";
    }
    const struct {
        const char* job;
        // A path with a slash stands for a part inside a split folder. The period case has none,
        // so it checks that no folder appears where there was none before.
        std::string earlier;  // an earlier run's output ("" for none), beside the log
        std::vector<std::string> entries;  // what the log's folder holds after the stop
    } cases[] = {
        {"gga", "drive_GGA.log", {"drive.log", "drive_GGA.log", "second.log"}},
        {"nema", "drive_NEMA.log", {"drive.log", "drive_NEMA.log", "second.log"}},
        {"string", "drive_FixedString/Split0.txt", {"drive.log", "drive_FixedString/", "second.log"}},
        {"period", "", {"drive.log", "second.log"}},
    };
    testsupport::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const std::string folder = dir.file(c.job);
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, lines);
        testsupport::writeWholeFile(folder + "/second.log", Gga("120000.00", "4") + "[COM1]\r\n");
        const std::string earlierText = "what an earlier run made\r\n";
        if (!c.earlier.empty()) {
            // For a plain output file this is the log's folder, which is already there; for the
            // split it makes the folder that the earlier part lies in.
            ASSERT_TRUE(platform::createFolderTree(platform::parentPath(folder + "/" + c.earlier)));
            testsupport::writeWholeFile(folder + "/" + c.earlier, earlierText);
        }
        // Starts the child test with the read library told to hold this log once half of its bytes
        // have been read.
        const pid_t child = testsupport::StartWithReadLibrary(
            "NemaPageTest.HeldGetDataRunEndsAtTheStop", log,
            {"GW_HOLD_READS_OF=" + log, "GW_HOLD_READS_PAST=" + std::to_string(lines.size() / 2),
             std::string(kHeldJobVariable) + "=" + c.job},
            kHeldLogVariable);
        ASSERT_GT(child, 0);
        const testsupport::StoppedWhereHeld stopped = testsupport::StopWhereHeld(child, SIGTERM, log);
        // A run that was never held proves nothing about a stop in the middle of a log, so the
        // test ends here with what the child said.
        ASSERT_TRUE(stopped.held) << "the run was not held\n" << stopped.told;
        // The program has to exit by itself with 5; being killed by the signal would make
        // WIFEXITED false and fail the check.
        EXPECT_TRUE(WIFEXITED(stopped.status) && WEXITSTATUS(stopped.status) == 5)
            << stopped.status << "\n" << stopped.told;
        EXPECT_NE(stopped.told.find("quorvix: SIGTERM: the run was stopped after the line it was reading; its tables "
                                    "are closed, the logs not yet processed are left out"),
                  std::string::npos)
            << stopped.told;
        // The stopped program left its own test folder, and the notes of the child beside the log.
        const std::string childFolder =
            platform::fileExists(log + ".folder") ? testsupport::readWholeFile(log + ".folder") : "";
        // Both notes lie in the log's folder and have to go before its entries are compared below.
        platform::deleteFile(log + ".folder");
        platform::deleteFile(log + ".told");
        // The path comes from a file, so it is removed only when it begins with the tests'
        // temporary folder; an empty or strange note removes nothing.
        if (!childFolder.empty() && childFolder.rfind(GW_TEST_TEMP_DIR, 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(childFolder, ignored);
        }
        EXPECT_EQ(pagetest::FolderEntries(folder), c.entries);
        if (!c.earlier.empty()) {
            const std::string now = testsupport::readWholeFile(folder + "/" + c.earlier);
            // Compared as a condition so that a failure prints the size and not the contents,
            // which could run to megabytes if the output had been replaced.
            EXPECT_TRUE(now == earlierText) << c.earlier << " holds " << now.size() << " bytes now";
            // A split's folder holds its earlier parts alone.
            if (c.earlier.find('/') != std::string::npos) {
                EXPECT_EQ(pagetest::FolderEntries(platform::parentPath(folder + "/" + c.earlier)),
                          std::vector<std::string>{platform::fileName(c.earlier)});
            }
        }
    }
}

}  // namespace
