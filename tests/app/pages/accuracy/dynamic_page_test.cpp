// The "Dynamic" page driven as a person drives it: inside the main dialog, in
// a working folder with "Config" and "EXE" (stand-ins for Fenwarra and
// Molvane), real receiver logs of ../shared/data/oem as the listed logs, by
// clicks, double clicks, chosen rows and answered dialogs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/accuracy/dynamic_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/driver.h"
#include "platform/ui/input.h"
#include "platform/ui/thread.h"
#include "platform/ui/window_model.h"
#include "tests/app/pages/accuracy/pair_page_steps.h"
#include "tests/app/pages/accuracy/stand_in_tools.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = llherroRTKDynamic;

class DynamicPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order fixes the indices of oem, which the tests use as log numbers.
        for (const char* name : {"gavlab_OneEach.ASC", "gavlab_ParsingData.ASC", "gavlab_test2_rcvr1.ASC",
                                 "gavlab_test2_rcvr1_decompressed.ASC"}) {
            const std::string path = testsupport::sharedDataFile(std::string("oem/") + name);
            // Skipping here also skips the test body, but gtest still calls TearDown, with page
            // null and before empty.
            if (path.empty()) GTEST_SKIP() << "real capture oem/" << name << " not found (set GW_SHARED_DATA_DIR)";
            oem.push_back(path);
        }
        // The folder column of the log lists shows the path with its trailing separator, so the
        // expected text needs it too.
        oemFolder = platform::withTrailingSeparator(platform::parentPath(oem[0]));
        resources::RegisterResources();
        // The lookups are recorded outside the fixture; without clearing them, a test that expects
        // none could fail over an earlier test.
        platform::ClearMissingControlLookups();
        // The tree call comes first because it also makes the work folder, the parent of EXE.
        ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
        ASSERT_TRUE(platform::createFolder(work + "/EXE"));
        ASSERT_TRUE(platform::createFolder(out));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/Dynamic_report.xlsx", "report");
        // The tools have to be in EXE before a run, since the page copies them from there into the
        // pair folders.
        ASSERT_TRUE(standin::InstallStandInTool(work + "/EXE", "Fenwarra.exe"));
        ASSERT_TRUE(standin::InstallStandInTool(work + "/EXE", "Molvane.exe"));
        setenv(standin::kToolRecordVariable, record.c_str(), 1);
        // A fatal failure inside a helper returns only from that helper; the macro makes SetUp
        // stop as well. The call also fills before, the folder to go back to.
        ASSERT_NO_FATAL_FAILURE(pagetest::StartMainDialogIn(work, dialog, before));
        // The page belongs to the dialog; the fixture keeps a plain pointer and must not delete
        // it.
        page = dialog.m_pDynamic;
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(driver.selectTab(&dialog, 1070, 1));
    }
    void TearDown() override {
        // Workers may still be using the page and the temporary folder, so they have to end before
        // the window is destroyed and the folder is left.
        driver.waitForWorkers();
        if (page != nullptr) dialog.DestroyWindow();
        // It stays empty if SetUp stopped before the dialog was started, and then there is no
        // folder to return to.
        if (!before.empty()) {
            EXPECT_EQ(::chdir(before.c_str()), 0);
        }
        // Environment variables and the real value table outlast the fixture, so they are reset
        // here to keep them out of the next test in the same process.
        unsetenv(standin::kToolRecordVariable);
        unsetenv(standin::kToolMeetVariable);
        ClearRealValueTable();
    }

    CString Text(int id) const {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    // The looked-up control is used without a null check, so the id must exist on the page.
    bool Enabled(int id) const { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    void AddSources(const std::vector<std::string>& paths) {
        // The click opens the file dialog, so its answer has to be waiting by then. AddReferences
        // keeps the same order.
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page, Page::IDC_OPEN_SRC));
    }
    void AddReferences(const std::vector<std::string>& paths) {
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page, Page::IDC_OPEN_REF));
    }
    // Rows count from 0, while the lists show ids from 1. The source goes first, because a
    // reference pick is refused while no source is waiting.
    void Pair(int source, int reference) {
        ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_SRC_LIST, source));
        ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_REF_LIST, reference));
    }
    // Chooses the output folder with "SaveAs"; the run folder it makes.
    std::string ChooseSaveFolder() {
        driver.answerNextFolder(out);
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this function
        // returns a string.
        EXPECT_TRUE(driver.click(page, Page::IDC_SAVE_AS));
        // The page's m_timeText is read after the click, so the path matches the run folder that
        // this choice made.
        return out + "/RTKDynamic" + page->m_timeText;
    }
    void Process() {
        ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
        ASSERT_TRUE(driver.waitForWorkers());
        // The end of a run reaches the page through its message queue, so waiting for the workers
        // alone is not enough before checking the controls.
        driver.pumpUntilIdle();
    }

    std::vector<std::string> oem;  // OneEach, ParsingData, test2_rcvr1, test2_rcvr1_decompressed
    std::string oemFolder;
    // Members are initialised in the order they are declared, so dir must stay above the paths
    // built from it. It is also destroyed after the dialog and the driver.
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    // The space and the dollar sign make each run depend on correct quoting of the output paths in
    // the batch file.
    std::string out = dir.file("out $x");
    std::string record = dir.file("record.txt");
    std::string before;
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
    Page* page = nullptr;
};

TEST_F(DynamicPageTest, SetUpShowsEmptyListsAndTheTabledRows) {
    const int ids[] = {1000, 1002, 1003, 1004, 1005, 1007, 1008, 1014, 1040, 1046, 1052, 1053, 1054, 1124, 1125,
                       1126, 1127, 1129, 1130, 1131, 1132, 1133, 1140, 1232, 1233, 1293, 1294, 1295};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_DYNAMIC, ids).empty());
    // The order of the rows matters as much as their text, because other tests choose them by
    // index, such as row 5 of the position types.
    const struct {
        int id;
        std::vector<std::string> rows;
    } combos[] = {
        {1232, {"Korvana", "Novatel", "Trimble", "Else"}},
        {1233, {"Novatel", "Trimble", "SiNan", "Else"}},
        {1294, {"auto", "matchedpos", "rtkpos", "bestpos", "psrpos", "Fixed-gga", "All-gga", "Drpva", "ppppos", "INS",
                "inspva", "inspvax", "inspvas", "ksxt", "BestPosNarrowInt", "none"}},
        {1293, {"auto", "bestvel", "rtkvel", "psrvel", "gnrmc", "Drpva", "inspva", "rtkdopplervel", "inspvax",
                "inspvas", "ksxt", "none", "Canspeed"}},
        {1295, {"auto", "inspva", "drpva", "heading", "rtkvel", "psrvel", "inspvax", "inspvas", "none"}},
    };
    for (const auto& c : combos) {
        auto* combo = static_cast<CComboBox*>(page->GetDlgItem(c.id));
        std::vector<std::string> rows;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString row;
            combo->GetLBText(i, row);
            rows.push_back(row.str());
        }
        EXPECT_EQ(rows, c.rows) << c.id;
        // Row 0 is the preset, which is why a run with untouched combo boxes passes "auto" three
        // times.
        EXPECT_EQ(combo->GetCurSel(), 0) << c.id;
    }
    const struct {
        int id;
        const char* caption;
    } captions[] = {{1124, "Open SrcFile"}, {1003, "Open RefFile"}, {1005, "SaveAs"}, {1054, "Delete One Item"},
                    {1046, "Delete All Item"}, {1052, "Clear All"}, {1008, "Process"}, {1131, "Status:"}};
    for (const auto& c : captions) EXPECT_EQ(Text(c.id), c.caption) << c.id;
    // Log lists have four columns, id, name, type and folder; the pair list has just id and name.
    EXPECT_EQ(page->m_srcList.GetHeaderCtrl()->GetItemCount(), 4);
    EXPECT_EQ(page->m_pairList.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_FALSE(page->IsDlgButtonChecked(Page::IDC_REPORT));
    EXPECT_EQ(Text(Page::IDC_FROM_WEEK), "0");
    EXPECT_EQ(page->m_toolPath, CString(work + "/EXE/Fenwarra.exe"));
    EXPECT_EQ(page->m_extractToolPath, CString(work + "/EXE/Molvane.exe"));
    // These six characters end the name of the run folder and are part of the batch file's name.
    EXPECT_EQ(std::string(page->m_timeText).size(), 6u);
}

// Every list and pair operation, step by step, with the message it gives and
// the lists it leaves.
TEST_F(DynamicPageTest, ListAndPairOperations) {
    using namespace pairsteps;
    // Rows "ID|NAME|TYPE" in both log lists, "ID|NAME" in the pair list.
    const std::string a = "gavlab_OneEach", b = "gavlab_ParsingData", c = "gavlab_test2_rcvr1";
    // An entry holds the action, its number, the expected message and the three lists afterwards.
    // The number is a log index for adding, a combo row for SelectSrcType and a list row for
    // picking or deleting, with -1 for no selected row. Each step starts from the state the
    // previous one left, so inserting or moving one changes what all later entries must expect.
    // Source type row 3, "Else", is listed as Korvana. A refused reference leaves the source
    // waiting: after "You could not select the same file" the next valid reference completes that
    // same pair.
    const std::vector<Step> steps = {
        {DelSrc, 0, "Please Choose ASCII File Firstly!", {}, {}, {}},
        {DelRef, 0, "Please Choose Novatel TXT File Firstly!", {}, {}, {}},
        {DelPair, 0, "Please Choose DD File Firstly!", {}, {}, {}},
        {SelectSrcType, 1, "", {}, {}, {}},
        {AddSrc, 0, "", {"1|" + a + "|Novatel"}, {}, {}},
        {SelectSrcType, 3, "", {"1|" + a + "|Novatel"}, {}, {}},
        {AddSrc, 1, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana"}, {}, {}},
        {AddSrc, 2, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"}, {}, {}},
        {AddRef, 0, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"}, {"1|" + a + "|Novatel"}, {}},
        {AddRef, 1, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {}},
        {PickRef, 0, "You should select Korvana item this time!", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {}},
        {PickSrc, -1, "No item was selected!", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {}},
        {PickSrc, 0, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a}},
        {PickSrc, 1, "You should select Novatel item this time!", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a}},
        {DelPair, 0, "You should select paired before delete item!", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a}},
        // The same base name on both sides: the source pick waits for another reference.
        {PickRef, 0, "You could not select the same file", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a}},
        {PickRef, 1, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a + "-" + b}},
        {PickSrc, 0, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a + "-" + b, "2|" + a}},
        {PickRef, 1, "You Have Choose This Group!", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a + "-" + b, "2|" + a}},
        {PickRef, 0, "You could not select the same file", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + a + "-" + b, "2|" + a}},
        {DelAllPairs, 0, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {}},
        {PickSrc, 2, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + c}},
        {PickRef, 0, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + c + "-" + a}},
        {PickSrc, 1, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + c + "-" + a, "2|" + b}},
        {PickRef, 0, "", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + c + "-" + a, "2|" + b + "-" + a}},
        {DelPair, -1, "No item was selected!", {"1|" + a + "|Novatel", "2|" + b + "|Korvana", "3|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + c + "-" + a, "2|" + b + "-" + a}},
        // Deleting rows renumbers the later rows; the pairs are left as they were.
        {DelSrc, 0, "", {"1|" + b + "|Korvana", "2|" + c + "|Korvana"},
         {"1|" + a + "|Novatel", "2|" + b + "|Novatel"}, {"1|" + c + "-" + a, "2|" + b + "-" + a}},
        {DelRef, 0, "", {"1|" + b + "|Korvana", "2|" + c + "|Korvana"},
         {"1|" + b + "|Novatel"}, {"1|" + c + "-" + a, "2|" + b + "-" + a}},
        {DelRef, -1, "No item was selected!", {"1|" + b + "|Korvana", "2|" + c + "|Korvana"},
         {"1|" + b + "|Novatel"}, {"1|" + c + "-" + a, "2|" + b + "-" + a}},
        {DelPair, 0, "", {"1|" + b + "|Korvana", "2|" + c + "|Korvana"}, {"1|" + b + "|Novatel"}, {"1|" + b + "-" + a}},
        // The last pair row: all pairs go.
        {DelPair, 0, "", {"1|" + b + "|Korvana", "2|" + c + "|Korvana"}, {"1|" + b + "|Novatel"}, {}},
        {DelAllRef, 0, "", {"1|" + b + "|Korvana", "2|" + c + "|Korvana"}, {}, {}},
        {DelAllSrc, 0, "", {}, {}, {}},
        {AddSrc, 3, "", {"1|gavlab_test2_rcvr1_decompressed|Korvana"}, {}, {}},
        {ClearAll, 0, "", {}, {}, {}},
    };
    // The ids are matched to the fields of Controls by position, so their order has to follow that
    // struct.
    const Controls ids = {Page::IDC_SRC_LIST, Page::IDC_REF_LIST, Page::IDC_PAIR_LIST, Page::IDC_SRC_TYPE,
                          Page::IDC_DELETE_ONE_SRC, Page::IDC_DELETE_ONE_REF, Page::IDC_DELETE_ONE_PAIR,
                          Page::IDC_DELETE_ALL_SRC, Page::IDC_DELETE_ALL_REF, Page::IDC_DELETE_ALL_PAIRS,
                          Page::IDC_CLEAR_ALL};
    // The driver keeps the texts of the whole test, so the number already seen must outlive a
    // single step.
    std::size_t messages = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // The lambdas turn a step's log number into a path, which keeps DoStep free of this
        // fixture's files. The cast is needed because oem is indexed with size_t.
        ASSERT_NO_FATAL_FAILURE(DoStep(
            driver, page, ids, s, [&](int log) { AddSources({oem[static_cast<std::size_t>(log)]}); },
            [&](int log) { AddReferences({oem[static_cast<std::size_t>(log)]}); }));
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectStepMessage(driver, s.message, messages));
        // Three columns are compared, id included, so a wrong renumbering after a deletion fails
        // here too.
        EXPECT_EQ(pagetest::ListRows(page->m_srcList, 3), s.sources);
        EXPECT_EQ(pagetest::ListRows(page->m_refList, 3), s.references);
        EXPECT_EQ(pagetest::ListRows(page->m_pairList, 2), s.pairs);
    }
    // Empty lists do not prove that the page's own counters were reset, so these are checked
    // separately after the final ClearAll.
    EXPECT_EQ(page->m_srcCount, 0);
    EXPECT_EQ(page->m_pairPicks, 0);
    EXPECT_EQ(page->m_lastPath[0], '\0');
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

// The page keeps 32 pairs: a 33rd source pick is refused, nothing moves, and
// deleting a pair makes room again.
TEST_F(DynamicPageTest, TheThirtyThirdPairIsRefused) {
    ASSERT_TRUE(platform::createFolder(dir.file("logs")));
    std::vector<std::string> sources;
    for (int i = 1; i <= 33; ++i) {
        // Each source gets its own base name, because the page refuses a pair it already has. The
        // content does not matter here, as no run is started.
        sources.push_back(dir.file("logs/s" + std::to_string(i) + ".log"));
        testsupport::writeWholeFile(sources.back(), "log");
    }
    const std::string reference = dir.file("logs/ref.log");
    testsupport::writeWholeFile(reference, "log");
    AddSources(sources);
    AddReferences({reference});
    for (int k = 0; k < 32; ++k) ASSERT_NO_FATAL_FAILURE(Pair(k, 0));
    // front() is evaluated only when the assertion fails, and then the list has at least one text.
    ASSERT_TRUE(driver.messageTexts().empty()) << driver.messageTexts().front();
    // m_pairPicks counts single picks, not pairs: 32 sources and 32 references make 64.
    ASSERT_EQ(page->m_pairPicks, 64);
    ASSERT_EQ(page->m_pairList.GetItemCount(), 32);
    EXPECT_EQ(page->m_pairName[31], "s32-ref");

    // Row 32 is the 33rd source, s33.
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_SRC_LIST, 32));
    EXPECT_EQ(driver.messageTexts(),
              (std::vector<std::string>{"The page holds at most 32 pairs; delete some before pairing more."}));
    EXPECT_EQ(page->m_pairPicks, 64);
    EXPECT_EQ(page->m_pairList.GetItemCount(), 32);
    EXPECT_EQ(page->m_pairList.GetItemText(31, 1), "s32-ref");
    // No source waits: a reference pick is refused as ever.
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_REF_LIST, 0));
    // Had the refused source been kept, this reference would have completed a 33rd pair instead of
    // bringing up the message.
    EXPECT_EQ(driver.messageTexts().back(), "You should select Korvana item this time!");
    EXPECT_EQ(page->m_pairPicks, 64);

    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_PAIR_LIST, 0));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_PAIR));
    // Deleting one pair takes away its two picks, 64 - 2 = 62.
    ASSERT_EQ(page->m_pairPicks, 62);
    ASSERT_NO_FATAL_FAILURE(Pair(32, 0));
    // Still the two earlier refusals, so the new pair brought up no message.
    EXPECT_EQ(driver.messageTexts().size(), 2u);
    EXPECT_EQ(page->m_pairPicks, 64);
    // The new pair gets id 32, not 33, because the deletion moved the later pairs up and s2-ref
    // now comes first.
    EXPECT_EQ(pagetest::ListRows(page->m_pairList, 2).back(), "32|s33-ref");
    EXPECT_EQ(page->m_pairName[0], "s2-ref");
}

// The list shows the folder of each log; eleven rows and more renumber with two digits.
TEST_F(DynamicPageTest, DeletingARowOfElevenRenumbersTheLaterRows) {
    std::vector<std::string> paths;
    // The four logs are repeated three times, which also shows that the source list accepts the
    // same file more than once.
    for (int i = 0; i < 12; ++i) paths.push_back(oem[static_cast<std::size_t>(i % 4)]);
    AddSources(paths);
    ASSERT_EQ(page->m_srcList.GetItemCount(), 12);
    EXPECT_EQ(page->m_srcList.GetItemText(0, 3), CString(oemFolder));
    // The path field holds the last log added: index 11 is 11 % 4 = 3, so oem[3].
    EXPECT_EQ(Text(Page::IDC_SRC_PATH), CString(oem[3]));
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_SRC_LIST, 2));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_SRC));
    ASSERT_EQ(page->m_srcList.GetItemCount(), 11);
    // Row 9 was the eleventh of twelve rows before the third was deleted, so its id had to change
    // from 11 to 10.
    EXPECT_EQ(page->m_srcList.GetItemText(9, 0), "10");
    EXPECT_EQ(page->m_srcList.GetItemText(10, 0), "11");
    // The paths move along with the rows: index 2 now holds what was at index 3, and the slot at
    // index 11, no longer used, is emptied.
    EXPECT_EQ(std::string(page->m_srcPath[2]), oem[3]);
    EXPECT_EQ(page->m_srcPath[11][0], '\0');
}

TEST_F(DynamicPageTest, RefusalsLeaveThePageAsItWas) {
    const char* expected[] = {"Please Choose ASCII File Firstly!", "Please Choose Ref File Firstly!",
                              "Please Set DD Files Firstly!"};
    // Each pass supplies what the previous one lacked: first no source, then a source without a
    // reference, then both without a pair. That fixes the order in which the page checks them.
    for (int step = 0; step < 3; ++step) {
        if (step == 1) AddSources({oem[0]});
        if (step == 2) AddReferences({oem[1]});
        driver.answerNextMessageBox(IDOK);
        ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
        ASSERT_TRUE(driver.waitForWorkers());
        driver.pumpUntilIdle();
        EXPECT_EQ(driver.messageTexts().back(), expected[step]);
        // A refused run must leave the button usable, otherwise the user could not try again after
        // adding the files.
        EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    }
    EXPECT_EQ(page->m_srcCount, 1);
    EXPECT_TRUE(standin::ReadToolRuns(record).empty());
    EXPECT_TRUE(pagetest::FolderEntries(out).empty());
}

// A week or second the page cannot read stops "Process": the message names
// the field, its edit gets the focus, nothing is written or run; the numbers
// typed right run the pair.
TEST_F(DynamicPageTest, ATimeThatIsNoNumberStopsTheRun) {
    AddSources({oem[0]});
    AddReferences({oem[1]});
    Pair(0, 0);
    const std::string runFolder = ChooseSaveFolder();
    // The more refused texts: no whole number where one must be.
    const pagetest::NumberField fields[] = {
        {Page::IDC_FROM_WEEK, "From week", "2449", "2.5"},
        {Page::IDC_FROM_SECONDS, "From second", "7200.5", nullptr},
        {Page::IDC_TO_WEEK, "to week", "2450", "3000000000"},
        {Page::IDC_TO_SECONDS, "to second", "0.0004", nullptr},
    };
    // All four fields start out right, so a refusal can be blamed on the one field being tested.
    for (const auto& f : fields) ASSERT_TRUE(driver.type(page, f.id, f.good));
    for (const auto& f : fields) {
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(
            driver, page, f, [&] { Process(); },
            [&] {
                // The run folder exists since the SaveAs choice; it must stay empty, without even
                // a pair folder.
                EXPECT_EQ(pagetest::FolderEntries(runFolder), std::vector<std::string>{});
                EXPECT_TRUE(standin::ReadToolRuns(record).empty());
                EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
            }));
    }
    Process();
    const auto runs = standin::ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 1u);
    // Seconds are written with three decimals, so 7200.5 becomes 7200.500 and 0.0004 rounds to
    // 0.000.
    EXPECT_EQ(testsupport::readWholeFile(runs[0].folder + "/duration.txt"), "2449,7200.500\n2450,0.000\n");
}

// Two clicks on "Process" handed over at once, as a quick double click on a
// busy machine before the run has disabled the button: one run, not two.
TEST_F(DynamicPageTest, ASecondClickBeforeTheRunHasTakenTheButtonStartsNothing) {
    AddSources({oem[0]});
    AddReferences({oem[2]});
    Pair(0, 0);
    ChooseSaveFolder();
    const HWND process = page->GetDlgItem(Page::IDC_PROCESS)->m_hWnd;
    // Both clicks are sent before the test waits for anything, so the second can arrive while the
    // first is still being handled.
    ASSERT_TRUE(platform::input::Click(process));
    platform::input::Click(process);  // taken, or refused once the run has disabled the button
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    // There is one pair, so a second entry could come only from the second click.
    EXPECT_EQ(standin::ReadToolRuns(record).size(), 1u);
    EXPECT_TRUE(driver.messageTexts().empty());
}

// Two pairs without report: the folder tree, every file's bytes, Fenwarra's
// command lines, both runs side by side; afterwards the page is empty again.
TEST_F(DynamicPageTest, ARunPreparesEveryPairAndRunsFenwarraInIt) {
    AddSources({oem[0], oem[1]});
    AddReferences({oem[2], oem[3]});
    Pair(0, 0);
    Pair(1, 1);
    const std::string runFolder = ChooseSaveFolder();
    EXPECT_EQ(Text(Page::IDC_RESULT_PATH), CString(out));
    const std::string t = page->m_timeText;
    const std::string meet = dir.file("meet");
    ASSERT_TRUE(platform::createFolder(meet));
    // The ":2" asks for two tools to meet in that folder. Pairs run one after the other would not
    // overlap, and met would be false.
    setenv(standin::kToolMeetVariable, (meet + ":2").c_str(), 1);
    Process();

    // A pair folder is named after the source and then the reference, both without their
    // extension.
    const std::string p1 = runFolder + "/gavlab_OneEach-gavlab_test2_rcvr1";
    const std::string p2 = runFolder + "/gavlab_ParsingData-gavlab_test2_rcvr1_decompressed";
    EXPECT_EQ(pagetest::FolderEntries(out), (std::vector<std::string>{"RTKDynamic" + t + "/"}));
    EXPECT_EQ(pagetest::FolderEntries(runFolder), (std::vector<std::string>{"gavlab_OneEach-gavlab_test2_rcvr1/",
                                                             "gavlab_ParsingData-gavlab_test2_rcvr1_decompressed/"}));
    for (const std::string& pair : {p1, p2}) {
        EXPECT_EQ(pagetest::FolderEntries(pair), (std::vector<std::string>{"FIG/", "Fenwarra.exe", "Molvane.exe",
                                                          "RTKDPlot" + t + ".bat", "duration.txt"}));
        // plot.fig lies in FIG and no longer beside the tools, so the move line of the batch file
        // was carried out.
        EXPECT_EQ(pagetest::FolderEntries(pair + "/FIG"), (std::vector<std::string>{"plot.fig"}));
        // The time fields were left at their preset of 0, which gives two lines of zeros.
        EXPECT_EQ(testsupport::readWholeFile(pair + "/duration.txt"), "0,0.000\n0,0.000\n");
    }
    // The reference log comes before the source log, the reverse of the order in the folder name.
    // The three words and the number of the pair follow.
    EXPECT_EQ(testsupport::readWholeFile(p2 + "/RTKDPlot" + t + ".bat"),
              "\r\ncd \"" + p2 + "\"\r\nFenwarra.exe \"" + oem[3] + "\" \"" + oem[1] +
                  "\" auto auto auto  2\r\ncd \"" + p2 + "\"\r\nmove *.fig ./FIG\r\nexit\r\n");

    const auto runs = standin::ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    // Runs that overlap may be recorded in either order, so each one is recognised by its folder
    // and not by its index.
    for (const auto& run : runs) {
        EXPECT_EQ(run.name, "Fenwarra.exe");
        EXPECT_TRUE(run.met) << "the two pairs did not run side by side";
        // This is what the tool found when it ran, so the copies, the batch file and the duration
        // file were in place before it was started.
        EXPECT_EQ(run.found, (std::vector<std::string>{"Fenwarra.exe", "Molvane.exe", "RTKDPlot" + t + ".bat",
                                                       "duration.txt"}));
        if (run.folder == p1) {
            EXPECT_EQ(run.args, (std::vector<std::string>{oem[2], oem[0], "auto", "auto", "auto", "1"}));
        } else {
            EXPECT_EQ(run.folder, p2);
            EXPECT_EQ(run.args, (std::vector<std::string>{oem[3], oem[1], "auto", "auto", "auto", "2"}));
        }
    }
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished");
    EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    // A finished run clears the lists, the pairs and the save path, so the next run needs a new
    // SaveAs choice.
    EXPECT_EQ(page->m_srcList.GetItemCount(), 0);
    EXPECT_EQ(page->m_refList.GetItemCount(), 0);
    EXPECT_EQ(page->m_pairList.GetItemCount(), 0);
    EXPECT_EQ(page->m_savePath[0], '\0');
    EXPECT_EQ(Text(Page::IDC_SRC_PATH), "");
    EXPECT_EQ(Text(Page::IDC_RESULT_PATH), "");
    EXPECT_TRUE(driver.messageTexts().empty());
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

// With the report box ticked the template goes into the run folder and the
// pairs run one after the other; the reference words, the window and the pair
// numbers reach Fenwarra; a pair made before rows were deleted still names its logs.
TEST_F(DynamicPageTest, WithReportThePairsRunOneAfterTheOther) {
    AddSources({oem[0], oem[1], oem[2]});
    AddReferences({oem[3], oem[1]});
    // The pairs are made out of row order on purpose of the numbering: the tool gets 1 to 3 in the
    // order of pairing, not of the source list.
    Pair(1, 0);  // ParsingData - test2_rcvr1_decompressed
    Pair(2, 0);  // test2_rcvr1 - test2_rcvr1_decompressed
    Pair(0, 1);  // OneEach - ParsingData
    // Rows deleted after pairing: every pair keeps naming its own logs.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_SRC_LIST, 0));
    // This removes OneEach, the source of the third pair, and the next deletion removes the
    // reference of the first two. The expected arguments still hold those paths.
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_SRC));
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_REF_LIST, 0));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_REF));
    // The chosen rows reach the tool as other words: "Fixed-gga" becomes gga, "Canspeed" becomes
    // canspeed, and "none" for the attitude becomes codeangle.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_POS_TYPE, 5));
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_VEL_TYPE, 12));
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_ATT_TYPE, 8));
    ASSERT_TRUE(driver.click(page, Page::IDC_REPORT));
    const std::string runFolder = ChooseSaveFolder();
    ASSERT_TRUE(driver.type(page, Page::IDC_FROM_WEEK, "2449"));
    ASSERT_TRUE(driver.type(page, Page::IDC_FROM_SECONDS, "7200.5"));
    ASSERT_TRUE(driver.type(page, Page::IDC_TO_WEEK, "2450"));
    ASSERT_TRUE(driver.type(page, Page::IDC_TO_SECONDS, "0.0004"));
    Process();

    // The template lands once in the run folder, above the pair folders.
    EXPECT_EQ(testsupport::readWholeFile(runFolder + "/Dynamic_report.xlsx"), "report");
    const auto runs = standin::ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 3u);
    // Each row lists the reference, the source, the three words and the pair number.
    const std::vector<std::vector<std::string>> expected = {
        {oem[3], oem[1], "gga", "canspeed", "codeangle", "1"},
        {oem[3], oem[2], "gga", "canspeed", "codeangle", "2"},
        {oem[1], oem[0], "gga", "canspeed", "codeangle", "3"},
    };
    const char* folders[] = {"gavlab_ParsingData-gavlab_test2_rcvr1_decompressed",
                             "gavlab_test2_rcvr1-gavlab_test2_rcvr1_decompressed", "gavlab_OneEach-gavlab_ParsingData"};
    // With the report ticked, the record follows the order of the pairs, so it can be compared by
    // index, unlike in the run without a report.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(runs[k].folder, runFolder + "/" + folders[k]);
        EXPECT_EQ(runs[k].args, expected[k]);
        EXPECT_EQ(testsupport::readWholeFile(runs[k].folder + "/duration.txt"), "2449,7200.500\n2450,0.000\n");
        if (k > 0) {
            // An equal time passes as well, since a run may start at the very moment the one
            // before it ends.
            EXPECT_GE(runs[k].start, runs[k - 1].end) << "pair " << k + 1 << " began before pair " << k << " ended";
        }
    }
    // The tick is cleared after the run, so a report has to be asked for again.
    EXPECT_FALSE(page->IsDlgButtonChecked(Page::IDC_REPORT));
}

// Without Fenwarra the prepared files stay, nothing is started and the page
// names the missing program; a pair folder that cannot be made is reported
// and nothing is written through it.
TEST_F(DynamicPageTest, MissingProgramAndFolderAreReported) {
    // Removed after SetUp, so the page has already been set up with a path that now leads nowhere.
    ASSERT_TRUE(platform::deleteFile(work + "/EXE/Fenwarra.exe"));
    AddSources({oem[0], oem[1]});
    AddReferences({oem[2]});
    Pair(0, 0);
    Pair(1, 0);
    const std::string runFolder = ChooseSaveFolder();
    const std::string t = page->m_timeText;
    // A file where the second pair's folder would go.
    testsupport::writeWholeFile(runFolder + "/gavlab_ParsingData-gavlab_test2_rcvr1", "in the way");
    // Two boxes are expected, one for the folder and one for the missing program, so two answers
    // are queued.
    driver.answerNextMessageBox(IDOK);
    driver.answerNextMessageBox(IDOK);
    Process();

    const std::string p1 = runFolder + "/gavlab_OneEach-gavlab_test2_rcvr1";
    const std::string p2 = runFolder + "/gavlab_ParsingData-gavlab_test2_rcvr1";
    EXPECT_TRUE(standin::ReadToolRuns(record).empty());
    // Preparation goes on past the missing program: the first pair has its other tool, the batch
    // file and the duration file, but no FIG, as no batch was run.
    EXPECT_EQ(pagetest::FolderEntries(p1), (std::vector<std::string>{"Molvane.exe", "RTKDPlot" + t + ".bat", "duration.txt"}));
    EXPECT_EQ(testsupport::readWholeFile(p2), "in the way");
    const std::vector<std::string> texts = driver.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The text is compared exactly, including its spelling and the missing spaces around the path,
    // so changing the message means changing this line.
    EXPECT_EQ(texts[0], "Creat Folder" + p2 + "is Failed!");
    // Only the part naming the program and its full path is fixed; the rest of the message may
    // vary.
    EXPECT_NE(texts[1].find("Fenwarra.exe not found: " + work + "/EXE/Fenwarra.exe"), std::string::npos) << texts[1];
    EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
}

// A second "SaveAs" before a run replaces the first choice; Cancel keeps it.
TEST_F(DynamicPageTest, SaveAsTwiceKeepsOnlyTheSecondFolder) {
    ChooseSaveFolder();
    const std::string second = out + "/second";
    ASSERT_TRUE(platform::createFolder(second));
    driver.answerNextFolder(second);
    ASSERT_TRUE(driver.click(page, Page::IDC_SAVE_AS));
    // m_timeText is read after the second choice, so the check holds whether or not the page
    // renewed it.
    EXPECT_EQ(std::string(page->m_savePath), second + "/RTKDynamic" + page->m_timeText);
    // The folder is made as soon as it is chosen, before any run.
    EXPECT_TRUE(platform::folderExists(page->m_savePath));
    EXPECT_EQ(Text(Page::IDC_RESULT_PATH), second);
    // No folder in the answer stands for Cancel; the path chosen before must then stay in
    // m_savePath.
    driver.answerNextFolder(std::nullopt);
    ASSERT_TRUE(driver.click(page, Page::IDC_SAVE_AS));
    EXPECT_EQ(std::string(page->m_savePath), second + "/RTKDynamic" + page->m_timeText);
}

}  // namespace
