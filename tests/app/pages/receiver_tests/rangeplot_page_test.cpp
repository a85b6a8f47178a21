// The "RangePlot" page driven as a person drives it (inside the main dialog,
// in a working folder whose "EXE" holds the stand-in range plotters), the
// plot run's batch file, and the "rangeplot" batch mode as a real
// subprocess per sub-mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/pages/receiver_tests/rangeplot_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/driver.h"
#include "platform/ui/window_model.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/app/pages/receiver_tests/rangeplot_test_support.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

extern char** environ;

using namespace rangetest;

namespace {

using Page = CCN0CompareDlg;
// Names the environment variable that carries the record's path. The page tests set it in their
// own process, and the batch tests add it to the environment of the program they start.
constexpr const char* kRecordVariable = "GW_RANGE_PLOTTER_RECORD";

// Runs of the stand-in plotters: name, folder, arguments, "--", files found.
std::vector<std::vector<std::string>> PlotterRuns(const std::string& record) {
    std::vector<std::vector<std::string>> runs;
    // The record does not exist until a plotter runs, so a missing file reads as no runs. The
    // tests that expect nothing to be plotted rely on this.
    if (!platform::fileExists(record)) return runs;
    std::istringstream in(testsupport::readWholeFile(record));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '\x1f');) parts.push_back(part);
        runs.push_back(parts);
    }
    return runs;
}

// Looks through the whole run, program name and arguments included, not just the files listed
// after "--".
bool Holds(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

// The one folder under `folder` whose name starts with `prefix`.
std::string FolderStartingWith(const std::string& folder, const std::string& prefix) {
    const auto entries = platform::listFolder(folder);
    // A folder that cannot be listed and one without a match both give an empty string, so a
    // caller that needs the folder must check for that. The prefix "RangePlot" also matches
    // "RangePlotCompare", and the first match in listing order is taken.
    if (!entries) return {};
    for (const platform::FolderEntry& e : *entries)
        if (e.isFolder && e.name.rfind(prefix, 0) == 0) return folder + "/" + e.name;
    return {};
}

// Two epochs one second apart, both of satellite 1: the first with two observations, L1 and L2,
// the second with L1 alone. The expected summaries below follow from this, for example the last
// field of "obsNum.sf", which is 2 and then 1. The week can be chosen so that two logs can lie a
// week apart.
std::string GpsLog(int week = 2200) {
    const Obs l1{1, 0, Word(0, 0), "1.000"};
    const Obs l2{1, 0, Word(0, 9), "1.000"};
    return RangeLine(week, "317088.000", {l1, l2}) + RangeLine(week, "317089.000", {l1});
}

// A working folder with "Config" and the four stand-in plotters in "EXE",
// and a logs folder whose name holds a blank and a "$".
struct WorkingFolder {
    // Must stay the first member: the three paths below are built from it, and members are
    // initialised in the order they are declared. Nothing here creates the record file; only its
    // path is fixed.
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs $x");
    std::string record = dir.file("record.txt");

    // With `withPlotters` false the "EXE" folder exists but stays empty, which is how the missing
    // plotter is tested.
    explicit WorkingFolder(bool withPlotters = true) {
        platform::createFolderTree(work + "/Config");
        platform::createFolder(work + "/EXE");
        platform::createFolder(logs);
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        if (withPlotters) {
            // EXPECT and not ASSERT, because a fatal assertion returns from its function and
            // cannot be used in a constructor. A failed copy is therefore reported and the test
            // goes on.
            for (const char* name : rangeplot::kRangePlotters)
                EXPECT_TRUE(platform::copyFile(GW_RANGE_PLOTTER_STAND_IN, work + "/EXE/" + name, true));
        }
    }
};

// ---- the plot run's batch file ----

TEST(RangePlotBatchFile, LinesOfEachPlotter) {
    using rangeplot::PlotBatchInputs;
    struct Case {
        PlotBatchInputs in;
        const char* text;
    };
    // In single mode the second value picks the plotter: 0 and 1 give Skellard, 6 Marrowen and 7
    // Questany. The fourth is written as 1 or 0 after the folder, except for Marrowen, which gets
    // no such argument. In compare mode both names are quoted, and the third value adds the line
    // that copies the "*.rf" files. The text opens with whatever stands before the first "/" of
    // the folder: nothing for "/d/o", "rel" for "rel/o".
    const Case cases[] = {
        {{rangeplot::kModeSingle, 0, false, true, "/d/RangePlot100000/a.log", "a.log", ""},
         "\r\ncd \"/d/RangePlot100000/a.log\"\r\nSkellard.exe \"/d/RangePlot100000/a.log/\"  1\r\nexit\r\n"},
        {{rangeplot::kModeSingle, 1, false, false, "/d/o", "a_H", ""},
         "\r\ncd \"/d/o\"\r\nSkellard.exe \"/d/o/\"  0\r\nexit\r\n"},
        {{rangeplot::kModeSingle, 6, false, true, "/d/o", "p", ""}, "\r\ncd \"/d/o\"\r\nMarrowen.exe \"/d/o/\" \r\nexit\r\n"},
        {{rangeplot::kModeSingle, 7, false, true, "/d/o", "s", ""},
         "\r\ncd \"/d/o\"\r\nQuestany.exe \"/d/o/\"  1\r\nexit\r\n"},
        {{rangeplot::kModeCompare, 0, false, false, "/d/a-bCompare", "a", "b"},
         "\r\ncd \"/d/a-bCompare\"\r\nSkellwyn.exe \"/d/a-bCompare/\"  \"a\" \"b\" \r\nexit\r\n"},
        {{rangeplot::kModeCompare, 0, true, false, "/d/a-bCompare", "a", "b"},
         "\r\ncd \"/d/a-bCompare\"\r\ncopy  ../../REF/*.rf\r\nSkellwyn.exe \"/d/a-bCompare/\"  \"a\" \"b\" \r\nexit\r\n"},
        {{rangeplot::kModeSingle, 0, false, true, "rel/o", "o", ""},
         "rel\r\ncd \"rel/o\"\r\nSkellard.exe \"rel/o/\"  1\r\nexit\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(rangeplot::RangePlotBatchText(c.in), c.text) << c.text;
}

// ---- the page in the main dialog ----

class RangePlotPageTest : public ::testing::Test {
protected:
    // The order matters: resources are registered before the dialog is created from them, the
    // record variable is set before a plotter can start, and the old folder is noted before the
    // change to the working folder.
    void SetUp() override {
        resources::RegisterResources();
        // Forgets lookups noted before this test, so that the check for missing controls speaks of
        // this dialog alone.
        platform::ClearMissingControlLookups();
        setenv(kRecordVariable, folder.record.c_str(), 1);
        before = platform::currentFolder();
        ASSERT_EQ(::chdir(folder.work.c_str()), 0);
        const char* words[] = {"quorvix"};
        platform::SetCommandLine(1, words);
        ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
        dialog.ShowWindow(SW_SHOW);
        page = dialog.m_pRangePlot;
        ASSERT_NE(page, nullptr);
        dialog.Wizard(page);
    }
    // Waits for the workers first, so that no run is still using the page or the working folder
    // when the dialog is destroyed. The process then leaves the working folder before the
    // fixture's members are destroyed. The record variable and the real value table outlive a
    // test, so both are cleared for the next one.
    void TearDown() override {
        driver.waitForWorkers();
        dialog.DestroyWindow();
        EXPECT_EQ(::chdir(before.c_str()), 0);
        unsetenv(kRecordVariable);
        ClearRealValueTable();
    }
    CString Text(int id) const {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    bool Visible(int id) const { return page->GetDlgItem(id)->IsWindowVisible() != FALSE; }
    bool Checked(int id) const { return page->IsDlgButtonChecked(id) != 0; }

    // Members are destroyed in reverse order, so the folder declared first outlives the driver and
    // the dialog that work in it.
    WorkingFolder folder;
    std::string before;
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
    Page* page = nullptr;
};

// Checks the page as it stands right after creation, before any input: the controls exist, the
// captions and list rows are right, and the page is in single mode with the reference controls
// hidden.
TEST_F(RangePlotPageTest, ControlsCaptionsAndTheResetState) {
    const int ids[] = {1, 1002, 1003, 1006, 1013, 1040, 1046, 1087, 1088, 1213, 1233, 1308,
                       1338, 1340, 1341, 1358, 1359, 1360, 1361, 1369};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_RANGEPLOT, ids).empty());
    EXPECT_TRUE(platform::MissingControlLookups().empty());
    struct Caption {
        int id;
        const char* text;
    };
    const Caption captions[] = {{1, "Process"}, {1213, "Single"}, {1359, "Compare"}, {1088, ""},
                                {1040, "Save"}, {1046, "Clear"},  {1308, "Simplify"}, {1013, "status:"},
                                {1087, "Source File"}};
    for (const Caption& c : captions) EXPECT_EQ(Text(c.id), c.text) << c.id;
    auto* dataTypes = static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_SOURCE_DATA_TYPE));
    // The order of these rows is part of the behaviour, as the row's index is the data type. Row 1
    // adds "_H" to an entry's name and row 2 adds "_BR", and the batch mode takes the same numbers
    // as arguments.
    const char* rows[] = {"Range", "RangeH", "BaseRange", "Obsvm", "ObsvmH", "BaseRange2", "PTOBSINFO", "Siginfo", "test"};
    ASSERT_EQ(dataTypes->GetCount(), 9);
    for (int i = 0; i < 9; ++i) {
        CString row;
        dataTypes->GetLBText(i, row);
        EXPECT_EQ(row, rows[i]);
    }
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_REF_DATA_TYPE))->GetCount(), 6);
    auto* boards = static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_REF_BOARD_TYPE));
    const char* boardRows[] = {"KA150/120/13x", "KA160/178/Nov628", "Voz5-2", "KA110"};
    ASSERT_EQ(boards->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        CString row;
        boards->GetLBText(i, row);
        EXPECT_EQ(row, boardRows[i]);
    }
    EXPECT_EQ(boards->GetCurSel(), 1);
    EXPECT_EQ(dataTypes->GetCurSel(), 0);
    EXPECT_TRUE(Checked(Page::IDC_SINGLE));
    EXPECT_TRUE(Checked(Page::IDC_SIMPLIFY));
    EXPECT_FALSE(Checked(Page::IDC_COMPARE));
    EXPECT_FALSE(Visible(Page::IDC_REF_PATH));
    EXPECT_FALSE(Visible(Page::IDC_ADD_REFERENCE));
    EXPECT_EQ(page->m_resultList.GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_EQ(page->m_resultList.GetColumnWidth(0), 70);
    // The mode is kept outside the page object, so this checks that it agrees with the button that
    // is checked.
    EXPECT_EQ(RangePlotMode.load(), rangeplot::kModeSingle);
}

TEST_F(RangePlotPageTest, SingleModeAddsInTwoClicksAndRunsEveryLog) {
    testsupport::writeWholeFile(folder.logs + "/a.log", GpsLog());
    testsupport::writeWholeFile(folder.logs + "/b.log", GpsLog());
    testsupport::writeWholeFile(folder.logs + "/c.log", GpsLog());
    // The data type in force at the click applies to all files of that click and is kept with
    // them: a.log and b.log are added as type 1 and become "_H" entries, while c.log, added as
    // type 0, keeps its plain name.
    driver.pickComboRow(page, Page::IDC_SOURCE_DATA_TYPE, 1);
    // The answer has to be queued before the click, because the click itself opens the file dialog
    // and takes it.
    driver.answerNextFileDialog({folder.logs + "/a.log", folder.logs + "/b.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD_SOURCE));
    driver.pickComboRow(page, Page::IDC_SOURCE_DATA_TYPE, 0);
    driver.answerNextFileDialog({folder.logs + "/c.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD_SOURCE));
    ASSERT_EQ(page->m_resultList.GetItemCount(), 3);
    EXPECT_EQ(page->m_resultList.GetItemText(0, 1), "a.log_H");
    EXPECT_EQ(page->m_resultList.GetItemText(2, 0), "3");
    EXPECT_EQ(page->m_resultList.GetItemText(2, 1), "c.log");
    // Kept in a variable for the checks after the run. The folder lies beside the chosen logs and
    // carries the page's time text, so it cannot be written as a fixed path.
    const std::string save = Text(Page::IDC_SAVE_FOLDER).str();
    EXPECT_EQ(save, folder.logs + "/RangePlot" + page->m_timeText);

    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    // The output files are read only after the workers have ended, and the window's pending work
    // is pumped before the list, the status and the button are checked.
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    // Data type 1 reads RANGEHA and RANGEA_1 only: no series for a and b,
    // and empty summaries.
    for (const char* name : {"obsNum.sf", "obsList.sf", "FreqList.sf", "SysNumList.sf"})
        EXPECT_EQ(testsupport::readWholeFile(save + "/a.log_H/" + name), "") << name;
    // Two epochs of GPS 1: L1 and L2, then L1 alone.
    EXPECT_EQ(testsupport::readWholeFile(save + "/c.log/obsNum.sf"),
              "317088.000, 1,1,1,1,1,0,0,0,0,0,0,0,0,2,\r\r\n"
              "317089.000, 1,1,1,0,0,0,0,0,0,0,0,0,0,1,\r\r\n");
    // The two rows are equal apart from the time, although the second epoch has one observation
    // fewer: the counts here do not change when L2 is missing, while the last field of "obsNum.sf"
    // falls from 2 to 1.
    EXPECT_EQ(testsupport::readWholeFile(save + "/c.log/SysNumList.sf"),
              "317088.000, 1, 0, 0, 0,         1, 0, 0, 0     0, 1  0\r\r\n"
              "317089.000, 1, 0, 0, 0,         1, 0, 0, 0     0, 1  0\r\r\n");
    EXPECT_FALSE(platform::fileExists(save + "/a.log_H/GPS-1.sf"));
    EXPECT_TRUE(platform::fileExists(save + "/c.log/GPS-1.sf"));
    const auto runs = PlotterRuns(folder.record);
    // Three runs for three logs: the plotter is also started for the two that gave no series. The
    // runs follow the order of the list, so index 2 is c.log.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2][0], "Skellard.exe");
    EXPECT_EQ(runs[2][1], save + "/c.log");
    EXPECT_EQ(runs[2][2], save + "/c.log/");
    EXPECT_EQ(runs[2][3], "1");
    // The record lists the files found by the plotter, so this shows that the series was written
    // before the plotter started.
    EXPECT_TRUE(Holds(runs[2], "GPS-1.sf"));
    // The batch file as written: text mode turns each "\r\n" into CR CR LF.
    EXPECT_EQ(testsupport::readWholeFile(save + "/c.log/Skellard.bat"),
              "\r\r\ncd \"" + save + "/c.log\"\r\r\nSkellard.exe \"" + save + "/c.log/\"  1\r\r\nexit\r\r\n");
    // A finished run leaves an empty list in single mode.
    EXPECT_EQ(page->m_resultList.GetItemCount(), 0);
    // The colon here is the full-width character, unlike the plain one in the caption "status:"
    // that the template gives. The two texts must not be made alike in the test alone.
    EXPECT_EQ(Text(Page::IDC_STATUS), "status：Plot Range Finish !");
    EXPECT_TRUE(page->GetDlgItem(Page::IDC_PROCESS)->IsWindowEnabled());
    // Logs that hold no line of the chosen data type are no error: the run ends without a message
    // box.
    EXPECT_TRUE(driver.messageTexts().empty());
}

TEST_F(RangePlotPageTest, CompareModeAlternatesSourceAndReference) {
    // The source lies one week after the reference, so the two series share their second of the
    // week and differ by exactly one week once they are counted from the same start.
    testsupport::writeWholeFile(folder.logs + "/src.log", GpsLog(2300));
    testsupport::writeWholeFile(folder.logs + "/ref.log", GpsLog(2299));
    ASSERT_TRUE(driver.click(page, Page::IDC_COMPARE));
    EXPECT_EQ(RangePlotMode.load(), rangeplot::kModeCompare);
    EXPECT_TRUE(Visible(Page::IDC_ADD_REFERENCE));
    EXPECT_EQ(Text(Page::IDC_ADD_REFERENCE), "Reference File");
    EXPECT_EQ(Text(Page::IDC_REF_L2C), kDefaultL2cMaskText);
    EXPECT_FALSE(Visible(Page::IDC_SIMPLIFY));

    // Clicked out of order on purpose, with no file dialog answer queued: a reference needs a
    // source to belong to. The second click on the source button further down is refused likewise,
    // because the first row still waits for its reference.
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD_REFERENCE));
    driver.answerNextFileDialog({folder.logs + "/src.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD_SOURCE));
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD_SOURCE));
    EXPECT_EQ(driver.messageTexts(), (std::vector<std::string>{"Please add the Source file!", "Please add the Reference file!"}));
    // The refused click left the row half filled, so the reference added next completes this row.
    EXPECT_EQ(page->m_resultList.GetItemText(0, 2), "");
    driver.answerNextFileDialog({folder.logs + "/ref.log"});
    ASSERT_TRUE(driver.click(page, Page::IDC_ADD_REFERENCE));
    // Compare mode drops the ".log" ending from the entry's name, while single mode on the page
    // keeps it, as in "a.log_H".
    EXPECT_EQ(page->m_resultList.GetItemText(0, 1), "src");
    EXPECT_EQ(page->m_resultList.GetItemText(0, 2), "ref");
    const std::string save = Text(Page::IDC_SAVE_FOLDER).str();
    EXPECT_EQ(save, folder.logs + "/RangeCMP" + page->m_timeText);

    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    const std::string out = save + "/src-refCompare";
    // The reference starts a week earlier: both series count from its week.
    const std::vector<std::string> source = Rows(testsupport::readWholeFile(out + "/GPS-1.sf"));
    const std::vector<std::string> reference = Rows(testsupport::readWholeFile(out + "/GPS-1.rf"));
    ASSERT_EQ(source.size(), 2u);
    ASSERT_EQ(reference.size(), 2u);
    // 317088 plus the 604800 seconds of a week is 921888. The reference keeps its own time, since
    // its week is where the count begins.
    EXPECT_EQ(source[0].substr(0, 12), "921888.000,1");
    EXPECT_EQ(reference[0].substr(0, 12), "317088.000,1");
    // Both passes count from the reference's week.
    EXPECT_EQ(testsupport::readWholeFile(out + "/obsNum.sf"),
              "921888.000, 1,1,1,1,1,0,0,0,0,0,0,0,0,2,\r\r\n"
              "921889.000, 1,1,1,0,0,0,0,0,0,0,0,0,0,1,\r\r\n");
    EXPECT_EQ(testsupport::readWholeFile(out + "/obsNum.rf"),
              "317088.000, 1,1,1,1,1,0,0,0,0,0,0,0,0,2,\r\r\n"
              "317089.000, 1,1,1,0,0,0,0,0,0,0,0,0,0,1,\r\r\n");
    EXPECT_EQ(testsupport::readWholeFile(out + "/SysNumList.rf"),
              "317088.000, 1, 0, 0, 0,         1, 0, 0, 0     0, 1  0\r\r\n"
              "317089.000, 1, 0, 0, 0,         1, 0, 0, 0     0, 1  0\r\r\n");
    const auto runs = PlotterRuns(folder.record);
    ASSERT_EQ(runs.size(), 1u);
    // One plotter run serves the pair. The entire record is compared, so an additional or missing
    // file in the output folder changes this list, which stands in byte order with capitals first.
    // It shows that the four plotters are in the output folder when the run starts, and that the
    // batch file is called "Skellard.bat" even though it starts Skellwyn.exe.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"Skellwyn.exe", out, out + "/", "src", "ref", "--", "FreqList.rf",
                                                 "FreqList.sf", "GPS-1.rf", "GPS-1.sf", "Marrowen.exe", "Questany.exe",
                                                 "Skellard.bat", "Skellard.exe", "Skellwyn.exe", "SysNumList.rf",
                                                 "SysNumList.sf", "obsList.rf", "obsList.sf", "obsNum.rf",
                                                 "obsNum.sf"}));
    // Back in single mode with an empty list.
    EXPECT_EQ(RangePlotMode.load(), rangeplot::kModeSingle);
    EXPECT_TRUE(Checked(Page::IDC_SINGLE));
    EXPECT_EQ(page->m_resultList.GetItemCount(), 0);
}

TEST_F(RangePlotPageTest, RefusalsAndBoardTypeChoices) {
    // The list is still empty, so the click is refused with a message and the button stays enabled
    // for another try.
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    EXPECT_EQ(driver.messageTexts(), (std::vector<std::string>{"Please Select the input Files! "}));
    EXPECT_TRUE(page->GetDlgItem(Page::IDC_PROCESS)->IsWindowEnabled());

    // Board row 0 offers the L2C mask; the other rows empty and lock it.
    driver.pickComboRow(page, Page::IDC_SOURCE_BOARD_TYPE, 2);
    EXPECT_EQ(Text(Page::IDC_SOURCE_L2C), "");
    EXPECT_EQ(page->m_sourceBoardClass, 2);
    driver.pickComboRow(page, Page::IDC_SOURCE_BOARD_TYPE, 0);
    EXPECT_EQ(Text(Page::IDC_SOURCE_L2C), kDefaultL2cMaskText);
    EXPECT_EQ(page->m_sourceBoardClass, 0);

    // A cancelled folder browser empties the save folder.
    driver.answerNextFolder(std::nullopt);
    ASSERT_TRUE(driver.click(page, Page::IDC_SAVE));
    EXPECT_EQ(Text(Page::IDC_SAVE_FOLDER), "");
    // A folder picked here is taken exactly as it is, without the "RangePlot" name and time text
    // that adding a file appends.
    driver.answerNextFolder(folder.logs);
    ASSERT_TRUE(driver.click(page, Page::IDC_SAVE));
    EXPECT_EQ(Text(Page::IDC_SAVE_FOLDER), CString(folder.logs));
}

// ---- the "rangeplot" batch mode as a real process ----

struct Outcome {
    // Stays -1 when the program could not be started. An exit status lies between 0 and 255, so
    // the two cannot be confused.
    int status = -1;
    std::string err;
};

// Starts the built program in the working folder, waits until it ends, and returns its status and
// what it wrote to standard error. Standard output is thrown away and standard input is inherited.
// The SIGTERM test cannot use this, as it needs the process id while the program is still running.
Outcome RunQuorvix(const WorkingFolder& folder, const std::vector<std::string>& args) {
    std::vector<std::string> words = {GW_QUORVIX_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in `words`, which must not change or grow until the
    // program has been started. The same holds for `env` and `envp` below.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string errFile = folder.dir.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they were added, so it is already in the
    // working folder when it opens the files.
    posix_spawn_file_actions_addchdir_np(&actions, folder.work.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    // Goes after the inherited entries. Where a name occurs twice the first one counts, so the
    // variable must not be set in this process already; the page tests unset it in TearDown.
    env.push_back(std::string(kRecordVariable) + "=" + folder.record);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        // A program ended by a signal is reported as a shell does: signal 15 gives 128 + 15 = 143.
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    posix_spawn_file_actions_destroy(&actions);
    // When the start failed there may be no error file, and the text is then empty.
    outcome.err = platform::fileExists(errFile) ? testsupport::readWholeFile(errFile) : "";
    return outcome;
}

TEST(RangePlotBatchMode, SingleWritesSeriesAndRunsSkellard) {
    WorkingFolder folder;
    const std::string log = folder.logs + "/rover.log";
    testsupport::writeWholeFile(log, GpsLog());
    // The arguments are the log, its data type, its board type, the sub-mode and the name of the
    // batch mode.
    const Outcome o = RunQuorvix(folder, {log, "2", "1", "single", "rangeplot"});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string save = FolderStartingWith(folder.logs, "RangePlot");
    ASSERT_FALSE(save.empty());
    // The name ends in a time text of six characters, the last four being zeros, as in
    // "RangePlot100000". The exact name depends on when the test runs, so the folder is looked up
    // by its prefix and only the form is checked.
    EXPECT_EQ(save.size(), (folder.logs + "/RangePlot").size() + 6);
    EXPECT_EQ(save.substr(save.size() - 4), "0000");
    // Data type 2 (BaseRange) names the entry "rover_BR" and reads BASERANGEA only.
    const std::string out = save + "/rover_BR";
    for (const char* name : {"obsNum.sf", "obsList.sf", "FreqList.sf", "SysNumList.sf"})
        EXPECT_EQ(testsupport::readWholeFile(out + "/" + name), "") << name;
    EXPECT_FALSE(platform::fileExists(out + "/GPS-1.sf"));
    const auto runs = PlotterRuns(folder.record);
    // The plotter is started although the log gave no series, just as on the page.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][0], "Skellard.exe");
    EXPECT_EQ(runs[0][2], out + "/");
    EXPECT_EQ(runs[0][3], "1");
}

// The two runs depend on each other: the first leaves reference files in "REF" beside the log, and
// the second compares a source log with them instead of reading the reference log again.
TEST(RangePlotBatchMode, RefThenCompareTakingTheRefFolder) {
    WorkingFolder folder;
    const std::string rover = folder.logs + "/rover.log";
    const std::string base = folder.logs + "/base.log";
    testsupport::writeWholeFile(rover, GpsLog());
    testsupport::writeWholeFile(base, GpsLog());
    Outcome o = RunQuorvix(folder, {base, "0", "1", "REF", "rangeplot"});
    EXPECT_EQ(o.status, 0) << o.err;
    // Ref mode: ".rf" files in "<log folder>/REF", no time text, no plot.
    const std::string ref = folder.logs + "/REF";
    EXPECT_EQ(Rows(testsupport::readWholeFile(ref + "/GPS-1.rf")).size(), 2u);
    EXPECT_EQ(testsupport::readWholeFile(ref + "/obsNum.rf"),
              "317088.000, 1,1,1,1,1,0,0,0,0,0,0,0,0,2,\r\r\n"
              "317089.000, 1,1,1,0,0,0,0,0,0,0,0,0,0,1,\r\r\n");
    EXPECT_EQ(testsupport::readWholeFile(ref + "/SysNumList.rf"),
              "317088.000, 1, 0, 0, 0,         1, 0, 0, 0     0, 1  0\r\r\n"
              "317089.000, 1, 0, 0, 0,         1, 0, 0, 0     0, 1  0\r\r\n");
    EXPECT_FALSE(platform::fileExists(ref + "/GPS-1.sf"));
    EXPECT_FALSE(platform::fileExists(ref + "/Skellard.bat"));
    EXPECT_TRUE(PlotterRuns(folder.record).empty());

    // After the two logs come the data type and board type of the source, then those of the
    // reference. The 1 before the sub-mode takes the reference from "REF"; a 0 there reads the
    // reference log.
    o = RunQuorvix(folder, {rover, base, "0", "1", "0", "1", "1", "compare", "rangeplot"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The batch mode names its run folder "RangePlotCompare", whereas the page names it
    // "RangeCMP".
    const std::string save = FolderStartingWith(folder.logs, "RangePlotCompare");
    ASSERT_FALSE(save.empty());
    const std::string out = save + "/rover-baseCompare";
    // Only the source log was read; the reference series came from "REF".
    EXPECT_TRUE(platform::fileExists(out + "/GPS-1.sf"));
    EXPECT_FALSE(platform::fileExists(out + "/obsNum.rf.tmp"));
    const auto runs = PlotterRuns(folder.record);
    ASSERT_EQ(runs.size(), 1u);
    // Only the program, its folder and its three arguments are compared in full. The files after
    // "--" are checked one at a time, so others may be there.
    EXPECT_EQ(std::vector<std::string>(runs[0].begin(), runs[0].begin() + 5),
              (std::vector<std::string>{"Skellwyn.exe", out, out + "/", "rover", "base"}));
    EXPECT_TRUE(Holds(runs[0], "GPS-1.rf"));
    EXPECT_TRUE(Holds(runs[0], "obsNum.rf"));
    // The reference series is taken over byte for byte from the folder the first run made.
    EXPECT_EQ(testsupport::readWholeFile(out + "/GPS-1.rf"), testsupport::readWholeFile(ref + "/GPS-1.rf"));
}

TEST(RangePlotBatchMode, CompareReadsBothLogs) {
    WorkingFolder folder;
    const std::string rover = folder.logs + "/rover.log";
    const std::string base = folder.logs + "/base.log";
    testsupport::writeWholeFile(rover, GpsLog());
    testsupport::writeWholeFile(base, GpsLog());
    // The sub-mode is written "Compare" here and "compare" in other tests; both are accepted. Each
    // log has its own data type, which shows in the entry names "rover_H" and "base_BR".
    const Outcome o = RunQuorvix(folder, {rover, base, "1", "1", "2", "0", "0", "Compare", "rangeplot"});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string save = FolderStartingWith(folder.logs, "RangePlotCompare");
    const std::string out = save + "/rover_H-base_BRCompare";
    // RANGEHA lines (type 1) for the source, BASERANGEA lines (type 2) for the
    // reference: the RANGEA logs give both passes empty summaries.
    for (const char* name : {"obsNum.sf", "obsNum.rf", "SysNumList.sf", "SysNumList.rf"})
        EXPECT_EQ(testsupport::readWholeFile(out + "/" + name), "") << name;
    const auto runs = PlotterRuns(folder.record);
    // Empty summaries do not stop the plot when both logs were read. This differs from a reference
    // folder without series, which ends with status 5 and no plotter run.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][3], "rover_H");
    EXPECT_EQ(runs[0][4], "base_BR");
}

TEST(RangePlotBatchMode, RefusalsGoToStandardError) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string text;
    };
    WorkingFolder folder;
    const std::string log = folder.logs + "/rover.log";
    testsupport::writeWholeFile(log, GpsLog());
    // Status 2 stands for an argument that is not accepted, status 1 for a log that cannot be
    // opened. Each text is only a part of what standard error must hold.
    const Case cases[] = {
        {{log, "0", "1", "double", "rangeplot"}, 2, "names no \"rangeplot\" sub-mode"},
        {{log, "9", "1", "single", "rangeplot"}, 2, "\"9\" is no data type"},
        {{log, "0", "4", "single", "rangeplot"}, 2, "\"4\" is no board type"},
        {{folder.logs + "/none.log", "0", "1", "single", "rangeplot"}, 1,
         "Open " + folder.logs + "/none.log is Failed!"},
        // A relative reference log is taken from the working folder.
        {{log, "base.log", "0", "1", "0", "1", "0", "compare", "rangeplot"}, 1,
         "Open " + folder.work + "/base.log is Failed!"},
    };
    // The cases share one working folder, so a run folder left by one of them would also show in
    // the cases after it.
    for (const Case& c : cases) {
        const Outcome o = RunQuorvix(folder, c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.text), std::string::npos) << o.err;
        // A refused run leaves no run folder behind.
        EXPECT_EQ(FolderStartingWith(folder.logs, "RangePlot"), "") << c.text;
    }
}

// A compare that takes its reference from "REF" where no "ref" run made
// series there compares nothing: a loss, named, and the plotter is not run.
TEST(RangePlotBatchMode, CompareFromAReferenceFolderWithoutSeries) {
    WorkingFolder folder;
    const std::string rover = folder.logs + "/rover.log";
    const std::string base = folder.logs + "/base.log";
    testsupport::writeWholeFile(rover, GpsLog());
    testsupport::writeWholeFile(base, GpsLog());
    const std::vector<std::string> compare = {rover, base, "0", "1", "0", "1", "1", "compare", "rangeplot"};
    // Here the logs folder has no "REF" at all. The reference log exists and could be read, but
    // the 1 before the sub-mode rules that out.
    Outcome o = RunQuorvix(folder, compare);
    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("no reference series (*.rf) in " + folder.logs + "/REF"), std::string::npos) << o.err;
    EXPECT_TRUE(PlotterRuns(folder.record).empty());
    // A "REF" folder with other files only is no better.
    platform::createFolder(folder.logs + "/REF");
    // The file is named like a series but has the source's ending ".sf". Only "*.rf" files count
    // as reference series, so the second run must fail like the first.
    testsupport::writeWholeFile(folder.logs + "/REF/GPS-1.sf", "x");
    o = RunQuorvix(folder, compare);
    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("no reference series (*.rf)"), std::string::npos) << o.err;
    EXPECT_TRUE(PlotterRuns(folder.record).empty());
}

TEST(RangePlotBatchMode, MissingPlotterIsNamedAndTheSeriesStay) {
    // Leaves "EXE" without plotters, so the run can do all its work except the plot.
    WorkingFolder folder(false);
    const std::string log = folder.logs + "/rover.log";
    testsupport::writeWholeFile(log, GpsLog());
    const Outcome o = RunQuorvix(folder, {log, "0", "1", "single", "rangeplot"});
    EXPECT_EQ(o.status, kRangeExitPlotterMissing);
    EXPECT_NE(o.err.find("Skellard.exe is missing"), std::string::npos) << o.err;
    const std::string save = FolderStartingWith(folder.logs, "RangePlot");
    // The missing plotter costs only the plot: the series and the batch file are already written
    // and stay in the run folder.
    EXPECT_TRUE(platform::fileExists(save + "/rover/GPS-1.sf"));
    EXPECT_TRUE(platform::fileExists(save + "/rover/Skellard.bat"));
}

// SIGTERM while the log is read stops the run after the line being read:
// the series written so far are closed on whole rows (as many epochs in the
// satellite's series as in the summary), status 5, the reason named, nothing
// plotted. The log's epochs are followed by a long hole (no blocks on disk)
// in which the run is held and signalled.
TEST(RangePlotBatchMode, SigtermMidLogStopsAfterAWholeLineAndEndsWithFive) {
    WorkingFolder folder;
    const std::string log = folder.logs + "/base.log";
    constexpr int kEpochs = 3000;
    const Obs l1{1, 0, Word(0, 0), "1.000"};
    std::string lines;
    // One observation a second from 300000.000 to 302999.000, all inside one week, so each epoch
    // gives one row in the satellite's series and one in the summary.
    for (int i = 0; i < kEpochs; ++i) lines += RangeLine(2200, std::to_string(300000 + i) + ".000", {l1});
    testsupport::writeWholeFile(log, lines);
    const long long size = 256ll << 20;
    // Lengthens the file to 268435456 bytes. The added part reads as zero bytes with no line end
    // among them. A file system that refuses this size skips the test instead of failing it.
    if (::truncate(log.c_str(), static_cast<off_t>(size)) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file of 256 MiB";
    const std::string err = folder.dir.file("signal err.txt");
    const pid_t pid = testsupport::StartQuorvix(folder.work, {log, "0", "1", "single", "rangeplot"}, err,
                                                {std::string(kRecordVariable) + "=" + folder.record});
    ASSERT_GT(pid, 0);
    // EXPECT and not ASSERT, so that the test still goes on to wait for the program it started
    // when the signal could not be sent as planned.
    EXPECT_TRUE(testsupport::SignalWhileReading(pid, log, size, SIGTERM));
    const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);

    // Shows that the program ended by itself: a SIGTERM it did not handle would give 143, and a
    // hang would give -2.
    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped after the line it was reading"), std::string::npos)
        << o.err;
    const std::string out = FolderStartingWith(folder.logs, "RangePlot") + "/base";
    const std::string series = testsupport::readWholeFile(out + "/GPS-1.sf");
    // How far the run gets before the signal is not fixed, so the count is not compared with the
    // 3000 epochs. There must be at least one row, and the series and the summary must have
    // equally many.
    const std::size_t rows = Rows(series).size();
    // Each row ends in CR CR LF, so these last three bytes show that the final row was not cut
    // off.
    EXPECT_EQ(series.substr(series.size() - 3), "\r\r\n");
    EXPECT_GT(rows, 0u);
    EXPECT_EQ(Rows(testsupport::readWholeFile(out + "/obsNum.sf")).size(), rows);
    EXPECT_TRUE(PlotterRuns(folder.record).empty());
}

}  // namespace
