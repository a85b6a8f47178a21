// The "Heading" page driven as a person drives it: inside the main dialog, in
// a working folder with "Config" and "EXE" (stand-ins for Caskaro, Molvane and
// Ruskell), real receiver logs of ../shared/data/oem as the listed logs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/accuracy/heading_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/driver.h"
#include "platform/ui/window_model.h"
#include "tests/app/pages/accuracy/pair_page_steps.h"
#include "tests/app/pages/accuracy/stand_in_tools.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = Heading;
// Control id of the tab control on the main dialog. The fixture passes it to selectTab together
// with a page index.
constexpr int kMainTab = 1070;
// Index of the page under test within that tab control. The tests also select index 0 when they
// need to leave this page and come back to it.
constexpr int kHeadingTab = 6;

// Fixture that builds a complete working folder, starts the main dialog in it and brings the page
// to the front, so each test begins with the static layout, the three stations loaded and empty
// lists. The helpers below act through the driver's clicks and picks, while the checks read the
// page's own members and control texts.
class HeadingPageTest : public ::testing::Test {
protected:
    // The order matters: logs are checked first, then the folders, tables and tools are laid out,
    // and only then is the dialog started, because the page fills itself from that folder. A skip
    // or a failed assertion leaves this method early, and TearDown still runs afterwards, so it
    // has to cope with a half-built fixture.
    void SetUp() override {
        for (const char* name : {"gavlab_OneEach.ASC", "gavlab_ParsingData.ASC", "gavlab_test2_rcvr1.ASC"}) {
            // A capture that cannot be found gives an empty path and skips the test rather than
            // failing it. The paths are pushed in the order of the name list, which is what makes
            // oem[0], oem[1] and oem[2] mean the same log in each test.
            const std::string path = testsupport::sharedDataFile(std::string("oem/") + name);
            if (path.empty()) GTEST_SKIP() << "real capture oem/" << name << " not found (set GW_SHARED_DATA_DIR)";
            oem.push_back(path);
        }
        resources::RegisterResources();
        // The list of failed control lookups outlives a single test, so it is emptied before the
        // dialog is built. The layout test later asserts that it is still empty.
        platform::ClearMissingControlLookups();
        // The working folder does not exist yet, so the tree call makes it along with "Config".
        // After that a plain createFolder is enough for "EXE".
        ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
        ASSERT_TRUE(platform::createFolder(work + "/EXE"));
        ASSERT_TRUE(platform::createFolder(out));
        // Each line is name, latitude, longitude, height. The three rows become the station
        // choices in this order, and the values differ in each column, so a mixed-up field or row
        // shows in the checks.
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt",
                                    "Roof,22.5,113.25,30.5\nGate,23.125,114.5,12.25\nMast,31.5,121.25,12\n");
        // The two workbooks differ by one underscore in name and hold different text, so a run
        // that copied the wrong one is noticed by name and by content.
        testsupport::writeWholeFile(work + "/Config/Heading_report.xlsx", "static report");
        testsupport::writeWholeFile(work + "/Config/HeadingReport.xlsx", "dynamic report");
        for (const char* tool : {"Caskaro.exe", "Molvane.exe", "Ruskell.exe"})
            ASSERT_TRUE(standin::InstallStandInTool(work + "/EXE", tool));
        // Set before anything is processed, since a program started by the page inherits the
        // environment of this process and finds the record file through it.
        setenv(standin::kToolRecordVariable, record.c_str(), 1);
        // This also fills "before", the folder that TearDown changes back to. The wrapper is
        // needed because a fatal failure inside a helper only leaves the helper, not SetUp.
        ASSERT_NO_FATAL_FAILURE(pagetest::StartMainDialogIn(work, dialog, before));
        page = dialog.m_pHeading;
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(driver.selectTab(&dialog, kMainTab, kHeadingTab));
    }
    // Undoes only what SetUp got as far as doing: a null page means there is no dialog to destroy,
    // and an empty "before" means there is no folder to return to. The working folder, the
    // environment variable and the station table belong to the whole process, so leftovers would
    // leak into the next test.
    void TearDown() override {
        if (page != nullptr) dialog.DestroyWindow();
        if (!before.empty()) {
            EXPECT_EQ(::chdir(before.c_str()), 0);
        }
        unsetenv(standin::kToolRecordVariable);
        ClearRealValueTable();
    }

    CString Text(int id) const {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    // The control is dereferenced without a check, so the id must exist in the page's template.
    // The layout test verifies the ids used here.
    bool Visible(int id) const { return page->GetDlgItem(id)->IsWindowVisible() != FALSE; }
    bool Enabled(int id) const { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The answer has to be queued before the click, because the file dialog opens and closes
    // inside the click. The same holds for the reference and folder helpers below.
    void AddSources(const std::vector<std::string>& paths) {
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page, Page::IDC_OPEN_SOURCE));
    }
    void AddReference(const std::string& path) {
        driver.answerNextFileDialog({path});
        ASSERT_TRUE(driver.click(page, Page::IDC_OPEN_REF));
    }
    // Row 0 is Static and row 1 is Dynamic. The pick goes through the driver, so the page may
    // refuse it and put the old row back.
    void ChooseType(int row) { ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_TYPE, row)); }
    // Returns the folder the next run will use, built from the chosen folder and the page's time
    // text, which is read only after the click. It checks with EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    std::string ChooseSaveFolder() {
        driver.answerNextFolder(out);
        EXPECT_TRUE(driver.click(page, Page::IDC_SAVE_AS));
        return out + "/Heading" + page->m_timeText;
    }

    std::vector<std::string> oem;  // OneEach, ParsingData, test2_rcvr1
    // Must stay above the three paths below: members are initialised in declaration order, and
    // those paths are built from this folder.
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    // The space and the dollar sign are deliberate parts of the path: a batch line or command that
    // fails to quote it would split or change the folder name, and the exact comparisons in the
    // run tests would then fail.
    std::string out = dir.file("out $x");
    std::string record = dir.file("record.txt");
    std::string before;
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
    // Points at the page owned by the dialog. It stays null until the dialog has started, and
    // TearDown relies on that.
    Page* page = nullptr;
};

TEST_F(HeadingPageTest, SetUpShowsTheStaticLayout) {
    const int ids[] = {1043, 1044, 1045, 1047, 1087, 1088, 1140, 1235, 1236, 1237, 1238, 1239, 1240, 1241, 1242,
                       1243, 1244, 1245, 1246, 1247, 1248, 1249, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258,
                       1259, 1260, 1261, 1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1273,
                       1274, 1275, 1276, 1277, 1402, 1407, 1408, 1409, 1410};
    // Compares the list with the template itself, so an id dropped from the resource is reported
    // here instead of as a null control later on.
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_HEADING, ids).empty());
    const struct {
        int id;
        const char* caption;
    } captions[] = {
        {1087, "Open"}, {1088, "Open"}, {1267, "Reffer File"}, {1043, "File List"}, {1044, "Source Files"},
        {1045, "Reffer Files"}, {1047, "Paired Processing FileList"}, {1242, "Delete One Item"},
        {1244, "Delete All Item"}, {1248, "SaveAs"}, {1250, "Status:"}, {1251, "ClearAll"}, {1237, "Process"},
        {1256, "Base"}, {1257, "Latitude"}, {1258, "Longitude"}, {1262, "Height"}, {1263, "ANT1"}, {1276, "ANT2"},
        {1409, "Source"}, {1410, "Ref"}, {1402, "0"},
    };
    for (const auto& c : captions) EXPECT_EQ(Text(c.id), c.caption) << c.id;
    // These controls serve reference files and the two log kinds, which only the dynamic layout
    // uses. In the static layout they are hidden, while the pair controls in the next line stay
    // visible or not but must be disabled.
    for (const int id : {1238, 1088, 1267, 1407, 1408, 1409, 1410}) EXPECT_FALSE(Visible(id)) << id;
    for (const int id : {1240, 1241, 1243, 1245, 1246, 1247}) EXPECT_FALSE(Enabled(id)) << id;
    for (const int id : {1253, 1269, 1268, 1277, 1276}) EXPECT_TRUE(Visible(id)) << id;
    // Reads the combo's rows as the control holds them, so both the texts and their order are
    // compared.
    auto rows = [&](int id) {
        auto* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
        std::vector<std::string> texts;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString row;
            combo->GetLBText(i, row);
            texts.push_back(row.str());
        }
        return texts;
    };
    EXPECT_EQ(rows(1236), (std::vector<std::string>{"Static", "Dynamic"}));
    EXPECT_EQ(rows(1407), (std::vector<std::string>{"heading", "heading2"}));
    EXPECT_EQ(rows(1408), (std::vector<std::string>{"heading", "heading2"}));
    EXPECT_EQ(rows(1277), (std::vector<std::string>{"Roof", "Gate", "Mast"}));
    // The column counts fix what later index lookups mean: sources hold ID, name and folder;
    // references hold ID, name, type and folder; pairs hold ID, type and name.
    EXPECT_EQ(page->m_sourceList.GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_EQ(page->m_refList.GetHeaderCtrl()->GetItemCount(), 4);
    EXPECT_EQ(page->m_pairList.GetHeaderCtrl()->GetItemCount(), 3);
    // The first station everywhere.
    for (const int id : {1253, 1259, 1270}) EXPECT_EQ(Text(id), "22.5") << id;
    EXPECT_EQ(page->m_toolPath, CString(work + "/EXE/Caskaro.exe"));
    EXPECT_FALSE(page->IsDlgButtonChecked(Page::IDC_REPORT));
    // Comes last so that it covers the lookups made while the dialog started as well as those made
    // by the checks above.
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

TEST_F(HeadingPageTest, StationsFillTheThreePositions) {
    // A choice flows downwards: the base station sets ANT1 and ANT2 too, ANT1 sets ANT2, and ANT2
    // changes nothing else. Row 1 is Gate, so all three latitudes become 23.125 and all three
    // heights 12.25.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_BASE_STATION, 1));
    EXPECT_EQ(page->m_ant1Station.GetCurSel(), 1);
    EXPECT_EQ(page->m_ant2Station.GetCurSel(), 1);
    for (const int id : {1253, 1259, 1270}) EXPECT_EQ(Text(id), "23.125") << id;
    for (const int id : {1255, 1261, 1272}) EXPECT_EQ(Text(id), "12.25") << id;
    // Row 2 is Mast. ANT1 and ANT2 move to 31.5 and 121.25, while the base keeps Gate's 23.125
    // because nothing flows back up.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_ANT1_STATION, 2));
    EXPECT_EQ(page->m_ant2Station.GetCurSel(), 2);
    EXPECT_EQ(Text(1253), "23.125");
    EXPECT_EQ(Text(1259), "31.5");
    EXPECT_EQ(Text(1271), "121.25");
    // Row 0 is Roof and touches only ANT2: its latitude turns to 22.5 while ANT1 stays at Mast's
    // 31.5.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_ANT2_STATION, 0));
    EXPECT_EQ(Text(1259), "31.5");
    EXPECT_EQ(Text(1270), "22.5");
    // The bound member is checked beside the edit texts, since the number must reach the page's
    // variable and not just the screen.
    EXPECT_EQ(page->m_ant2Height, 30.5);

    // Every switch to the tab refills the combos and takes the first station again.
    std::snprintf(RealValueTable[0].name, sizeof RealValueTable[0].name, "%s", "Tower");
    // The table is changed in memory, not in the file, so the new name and latitude can only
    // appear if the page reads the table again on its return to the tab.
    RealValueTable[0].latitude = -45.0;
    ASSERT_TRUE(driver.selectTab(&dialog, kMainTab, 0));
    ASSERT_TRUE(driver.selectTab(&dialog, kMainTab, kHeadingTab));
    CString first;
    page->m_ant2Station.GetLBText(0, first);
    EXPECT_EQ(first, "Tower");
    for (const int id : {1253, 1259, 1270}) EXPECT_EQ(Text(id), "-45") << id;

    // An empty table leaves the combos empty and the positions at 0.
    ClearRealValueTable();
    // Leaving for another tab first is what makes the second call a real switch. The positions
    // must fall to 0 and not keep Tower's values.
    ASSERT_TRUE(driver.selectTab(&dialog, kMainTab, 0));
    ASSERT_TRUE(driver.selectTab(&dialog, kMainTab, kHeadingTab));
    EXPECT_EQ(page->m_baseStation.GetCount(), 0);
    for (const int id : {1253, 1254, 1255, 1259, 1272}) EXPECT_EQ(Text(id), "0") << id;
}

TEST_F(HeadingPageTest, TypeChangesLayoutAndRefusesMixedLists) {
    ChooseType(1);
    // The same control ids as in the static layout test, with the opposite expectation: reference
    // controls appear, station controls vanish and the pair buttons become usable.
    for (const int id : {1238, 1088, 1267, 1407, 1408, 1409, 1410}) EXPECT_TRUE(Visible(id)) << id;
    for (const int id : {1253, 1269, 1277, 1276}) EXPECT_FALSE(Visible(id)) << id;
    for (const int id : {1240, 1241, 1243, 1245, 1246, 1247}) EXPECT_TRUE(Enabled(id)) << id;
    AddReference(oem[0]);
    EXPECT_EQ(pagetest::ListRows(page->m_refList, 4),
              (std::vector<std::string>{"1|gavlab_OneEach|Dynamic|" + platform::parentPath(oem[0]) + "/"}));
    EXPECT_EQ(Text(Page::IDC_REF_PATH), CString(oem[0]));
    // No source yet: back to Static is allowed and changes the selected reference row's type only.
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_REF_LIST, 0));
    ChooseType(0);
    EXPECT_EQ(page->m_refList.GetItemText(0, 2), "Static");
    EXPECT_EQ(page->m_refList.GetItemText(0, 1), "gavlab_OneEach");
    // The stored type follows the combo's row numbers, 0 for static, and must change together with
    // the text in the list.
    EXPECT_EQ(page->m_refType[0], 0);
    // Reference 0 static and source 0 static: the page may not turn dynamic.
    AddSources({oem[1]});
    ChooseType(1);
    EXPECT_EQ(driver.messageTexts(),
              (std::vector<std::string>{"You could only process dynamic or static data at the same time!"}));
    // The refused choice must not stay in the combo: it returns to Static, and the static controls
    // are still shown, so combo, layout and lists agree.
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_TYPE))->GetCurSel(), 0);
    EXPECT_TRUE(Visible(1253));

    // Emptying the lists is what allows the type to change again. The rest repeats the refusal in
    // the other direction, from dynamic to static.
    ASSERT_TRUE(driver.click(page, Page::IDC_CLEAR_ALL));
    ChooseType(1);
    AddSources({oem[1]});
    AddReference(oem[0]);
    ChooseType(0);
    // The driver keeps the messages of the whole test, so the second refusal makes the count 2 and
    // is the last entry.
    EXPECT_EQ(driver.messageTexts().size(), 2u);
    EXPECT_EQ(driver.messageTexts().back(), "You could only process dynamic or static data at the same time!");
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_TYPE))->GetCurSel(), 1);
    // Clearing also takes the page back to Static with its layout, even though it was dynamic when
    // the button was clicked.
    ASSERT_TRUE(driver.click(page, Page::IDC_CLEAR_ALL));
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_TYPE))->GetCurSel(), 0);
    EXPECT_TRUE(Visible(1253));
    EXPECT_FALSE(Enabled(1240));
}

// Every list and pair operation, step by step, with the message it gives and the lists it leaves.
TEST_F(HeadingPageTest, ListAndPairOperations) {
    using namespace pairsteps;
    // Rows "ID|NAME" in the source list, "ID|NAME|TYPE" in the reference list, "ID|TYPE|NAME" in the pair list.
    const std::string a = "gavlab_OneEach", b = "gavlab_ParsingData", c = "gavlab_test2_rcvr1";
    // Expected rows that many steps share. The references are logs 0 and 2, so reference row 1 is
    // the third log, not the second.
    const std::vector<std::string> abc = {"1|" + a, "2|" + b, "3|" + c};
    const std::vector<std::string> refs = {"1|" + a + "|Dynamic", "2|" + c + "|Dynamic"};
    // Each step gives the operation, its row, the expected message and then the source, reference
    // and pair lists it leaves. For the add steps the number is an index into oem, and -1 stands
    // for no row. A pair takes two picks: source 0 leaves "1||gavlab_OneEach" with an empty type,
    // and reference 1 then completes it to "1|Dynamic|gavlab_OneEach-gavlab_test2_rcvr1".
    const std::vector<Step> steps = {
        {DelSrc, 0, "Please Choose Source File Firstly!", {}, {}, {}},
        {DelRef, 0, "Please Choose Ref File Firstly!", {}, {}, {}},
        {DelPair, 0, "Please Choose DD File Firstly!", {}, {}, {}},
        {AddSrc, 0, "", {"1|" + a}, {}, {}},
        {AddSrc, 1, "", {"1|" + a, "2|" + b}, {}, {}},
        {AddSrc, 2, "", abc, {}, {}},
        {AddRef, 0, "", abc, {"1|" + a + "|Dynamic"}, {}},
        {AddRef, 2, "", abc, refs, {}},
        {PickRef, 0, "You should select log item this time!", abc, refs, {}},
        {PickSrc, -1, "No item was selected!", abc, refs, {}},
        {PickSrc, 0, "", abc, refs, {"1||" + a}},
        {PickSrc, 1, "You should select Reffer item this time!", abc, refs, {"1||" + a}},
        {DelPair, 0, "You should select paired before delete item!", abc, refs, {"1||" + a}},
        {PickRef, 0, "You could not select the same file", abc, refs, {"1||" + a}},
        {PickRef, 1, "", abc, refs, {"1|Dynamic|" + a + "-" + c}},
        {PickSrc, 0, "", abc, refs, {"1|Dynamic|" + a + "-" + c, "2||" + a}},
        {PickRef, 1, "You Have Choose This Group!", abc, refs, {"1|Dynamic|" + a + "-" + c, "2||" + a}},
        {PickSrc, 1, "You should select Reffer item this time!", abc, refs, {"1|Dynamic|" + a + "-" + c, "2||" + a}},
        {DelAllPairs, 0, "", abc, refs, {}},
        {PickSrc, 1, "", abc, refs, {"1||" + b}},
        {PickRef, 0, "", abc, refs, {"1|Dynamic|" + b + "-" + a}},
        {PickSrc, 2, "", abc, refs, {"1|Dynamic|" + b + "-" + a, "2||" + c}},
        {PickRef, 0, "", abc, refs, {"1|Dynamic|" + b + "-" + a, "2|Dynamic|" + c + "-" + a}},
        {PickSrc, 0, "", abc, refs, {"1|Dynamic|" + b + "-" + a, "2|Dynamic|" + c + "-" + a, "3||" + a}},
        {PickRef, 1, "", abc, refs,
         {"1|Dynamic|" + b + "-" + a, "2|Dynamic|" + c + "-" + a, "3|Dynamic|" + a + "-" + c}},
        // Deleting logs renumbers the rows; the pairs keep their own paths and names.
        {DelSrc, 1, "", {"1|" + a, "2|" + c}, refs,
         {"1|Dynamic|" + b + "-" + a, "2|Dynamic|" + c + "-" + a, "3|Dynamic|" + a + "-" + c}},
        {DelRef, 0, "", {"1|" + a, "2|" + c}, {"1|" + c + "|Dynamic"},
         {"1|Dynamic|" + b + "-" + a, "2|Dynamic|" + c + "-" + a, "3|Dynamic|" + a + "-" + c}},
        {DelRef, -1, "No item was selected!", {"1|" + a, "2|" + c}, {"1|" + c + "|Dynamic"},
         {"1|Dynamic|" + b + "-" + a, "2|Dynamic|" + c + "-" + a, "3|Dynamic|" + a + "-" + c}},
        {DelPair, -1, "No item was selected!", {"1|" + a, "2|" + c}, {"1|" + c + "|Dynamic"},
         {"1|Dynamic|" + b + "-" + a, "2|Dynamic|" + c + "-" + a, "3|Dynamic|" + a + "-" + c}},
        {DelPair, 0, "", {"1|" + a, "2|" + c}, {"1|" + c + "|Dynamic"},
         {"1|Dynamic|" + c + "-" + a, "2|Dynamic|" + a + "-" + c}},
        {DelPair, 1, "", {"1|" + a, "2|" + c}, {"1|" + c + "|Dynamic"}, {"1|Dynamic|" + c + "-" + a}},
        {DelPair, 0, "", {"1|" + a, "2|" + c}, {"1|" + c + "|Dynamic"}, {}},
        {DelAllRef, 0, "", {"1|" + a, "2|" + c}, {}, {}},
        {DelAllSrc, 0, "", {}, {}, {}},
        {AddSrc, 2, "", {"1|" + c}, {}, {}},
        {ClearAll, 0, "", {}, {}, {}},
    };
    // No source-type combo on this page.
    const Controls ids = {Page::IDC_SOURCE_LIST, Page::IDC_REF_LIST, Page::IDC_PAIR_LIST, 0,
                          Page::IDC_DELETE_ONE_SOURCE, Page::IDC_DELETE_ONE_REF, Page::IDC_DELETE_ONE_PAIR,
                          Page::IDC_DELETE_ALL_SOURCES, Page::IDC_DELETE_ALL_REFS, Page::IDC_DELETE_ALL_PAIRS,
                          Page::IDC_CLEAR_ALL};
    // The steps pair logs, which needs the controls of the dynamic layout, so the type is set
    // before the first one.
    ChooseType(1);
    // Carried from step to step because the driver's message list keeps growing. Without it an old
    // message could be taken for the current step's.
    std::size_t messages = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // Adds the zero-based step index to any failure, since all steps fail on the same source
        // lines.
        SCOPED_TRACE("step " + std::to_string(i));
        // Stops at the first step that cannot be carried out: each expectation builds on the state
        // left by the steps before it, so going on would only produce follow-up failures.
        ASSERT_NO_FATAL_FAILURE(DoStep(
            driver, page, ids, s, [&](int log) { AddSources({oem[static_cast<std::size_t>(log)]}); },
            [&](int log) { AddReference(oem[static_cast<std::size_t>(log)]); }));
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectStepMessage(driver, s.message, messages));
        // Two columns leave out the folder, and three leave it out of the reference rows, so the
        // expected rows do not depend on where the captures lie.
        EXPECT_EQ(pagetest::ListRows(page->m_sourceList, 2), s.sources);
        EXPECT_EQ(pagetest::ListRows(page->m_refList, 3), s.references);
        EXPECT_EQ(pagetest::ListRows(page->m_pairList, 3), s.pairs);
        // Step 25 deletes the second source. The first pair was made from it, so its stored paths
        // are checked right there, before a later step removes that pair. Inserting a step above
        // it means changing this index.
        if (i == 25) {
            // The pair made from the deleted source still names its log.
            EXPECT_EQ(page->m_pairSourcePath[0], CString(oem[1]));
            EXPECT_EQ(page->m_pairRefPath[0], CString(oem[0]));
        }
    }
    // The last step clears everything, so no half-made pair may remain counted and the type is
    // back at Static.
    EXPECT_EQ(page->m_pickCount, 0);
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_TYPE))->GetCurSel(), 0);
}

// The page keeps 32 pairs: a 33rd source pick is refused, nothing moves, and
// deleting a pair makes room again.
TEST_F(HeadingPageTest, TheThirtyThirdPairIsRefused) {
    ASSERT_TRUE(platform::createFolder(dir.file("logs")));
    std::vector<std::string> sources;
    // The files are numbered from 1 while list rows start at 0, so row 31 is s32 and row 32 is
    // s33. The content does not matter here, because nothing is processed.
    for (int i = 1; i <= 33; ++i) {
        sources.push_back(dir.file("logs/s" + std::to_string(i) + ".log"));
        testsupport::writeWholeFile(sources.back(), "log");
    }
    const std::string reference = dir.file("logs/ref.log");
    testsupport::writeWholeFile(reference, "log");
    ChooseType(1);
    AddSources(sources);
    AddReference(reference);
    // Makes one complete pair: a source pick, then the single reference. The assertions inside
    // work because the lambda returns nothing, and callers wrap it so that a failure stops the
    // test.
    const auto pair = [&](int source) {
        ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_SOURCE_LIST, source));
        ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_REF_LIST, 0));
    };
    for (int k = 0; k < 32; ++k) ASSERT_NO_FATAL_FAILURE(pair(k));
    // The front() call is evaluated only when the assertion fails, which means the list is not
    // empty, so it never reads from an empty one.
    ASSERT_TRUE(driver.messageTexts().empty()) << driver.messageTexts().front();
    // The page counts picks, not pairs: 32 pairs of a source and a reference make 64.
    ASSERT_EQ(page->m_pickCount, 64);
    ASSERT_EQ(page->m_pairList.GetItemCount(), 32);
    EXPECT_EQ(page->m_pairName[31], "s32-ref");

    // Row 32 is s33, the one source not yet paired. The refusal must come at the source pick,
    // before a waiting row is added.
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_SOURCE_LIST, 32));
    EXPECT_EQ(driver.messageTexts(),
              (std::vector<std::string>{"The page holds at most 32 pairs; delete some before pairing more."}));
    EXPECT_EQ(page->m_pickCount, 64);
    EXPECT_EQ(page->m_pairList.GetItemCount(), 32);
    EXPECT_EQ(page->m_pairList.GetItemText(31, 2), "s32-ref");
    // If the refused source had been left waiting, this pick would complete a pair. The message
    // shows that the page still expects a source.
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_REF_LIST, 0));
    EXPECT_EQ(driver.messageTexts().back(), "You should select log item this time!");
    EXPECT_EQ(page->m_pickCount, 64);

    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_PAIR_LIST, 0));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_PAIR));
    // Deleting a complete pair takes back both of its picks, 64 - 2 = 62, which leaves room for
    // exactly one more pair.
    ASSERT_EQ(page->m_pickCount, 62);
    ASSERT_NO_FATAL_FAILURE(pair(32));
    // Still the two messages from the refusals, so the new pair went in without complaint.
    EXPECT_EQ(driver.messageTexts().size(), 2u);
    EXPECT_EQ(page->m_pickCount, 64);
    EXPECT_EQ(pagetest::ListRows(page->m_pairList, 3).back(), "32|Dynamic|s33-ref");
    // The stored names move up together with the list rows: with s1-ref gone, s2-ref is first and
    // s33-ref has taken the last place.
    EXPECT_EQ(page->m_pairName[0], "s2-ref");
}

TEST_F(HeadingPageTest, DeletingOneOfTwelveRenumbersTheRest) {
    std::vector<std::string> paths;
    // Repeats the three logs four times, so the same path is accepted more than once, and takes
    // the row numbers into two digits.
    for (int i = 0; i < 12; ++i) paths.push_back(oem[static_cast<std::size_t>(i % 3)]);
    AddSources(paths);
    ASSERT_TRUE(driver.pickListRow(page, Page::IDC_SOURCE_LIST, 4));
    ASSERT_TRUE(driver.click(page, Page::IDC_DELETE_ONE_SOURCE));
    // Row 4 is removed, so the old last row moves from index 11 to 10 and its ID from 12 to 11. It
    // is oem[11 % 3], the third log, and the folder check compares it with the first log's folder,
    // so the captures have to lie together.
    ASSERT_EQ(page->m_sourceList.GetItemCount(), 11);
    EXPECT_EQ(page->m_sourceList.GetItemText(10, 0), "11");
    EXPECT_EQ(page->m_sourceList.GetItemText(10, 2), CString(platform::parentPath(oem[0]) + "/"));
    EXPECT_EQ(page->m_sourceCount, 11);
}

// A static run over two logs: the exact folder tree, the control and batch
// files, Caskaro's command lines (one run after the other), the page empty afterwards.
TEST_F(HeadingPageTest, StaticRunJudgesEveryLogAgainstThePositions) {
    AddSources({oem[0], oem[1]});
    const std::string runFolder = ChooseSaveFolder();
    EXPECT_EQ(Text(Page::IDC_OUTPUT_FOLDER), CString(out));
    // Kept in a local because the expected folder and batch names all carry it.
    const std::string t = page->m_timeText;
    // Control id and text for base, ANT1 and ANT2 in turn. None of the values is that of the first
    // station, which is selected at this point, and the negative ANT2 values check that signs
    // survive. The run must use what was typed, not what the station combo filled in.
    const char* positions[][2] = {{"1253", "31.5"}, {"1254", "121.25"}, {"1255", "12"},
                                  {"1259", "31.6"}, {"1260", "121.3"},  {"1261", "13.5"},
                                  {"1270", "-31.7"}, {"1271", "-121.35"}, {"1272", "-14"}};
    for (const auto& p : positions) ASSERT_TRUE(driver.type(page, std::atoi(p[0]), p[1]));
    ASSERT_TRUE(driver.type(page, Page::IDC_TRUE_HEADING, "45.5"));
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));

    EXPECT_EQ(pagetest::FolderEntries(out), (std::vector<std::string>{"Heading" + t + "/"}));
    EXPECT_EQ(pagetest::FolderEntries(runFolder), (std::vector<std::string>{"Heading_report.xlsx", "gavlab_OneEach/",
                                                             "gavlab_ParsingData/"}));
    EXPECT_EQ(testsupport::readWholeFile(runFolder + "/Heading_report.xlsx"), "static report");
    // Compared byte for byte, with CRLF line ends: latitude and longitude are written with nine
    // decimals and heights with six, so 31.5 becomes 31.500000000 and 12 becomes 12.000000.
    const std::string control =
        "Tpye:BLH\r\nBase: 31.500000000 121.250000000 12.000000\r\n"
        "Rover: 31.600000000 121.300000000 13.500000\r\nRover2: -31.700000000 -121.350000000 -14.000000\r\n";
    const std::string names[] = {"gavlab_OneEach", "gavlab_ParsingData"};
    for (int i = 0; i < 2; ++i) {
        const std::string folder = runFolder + "/" + names[i];
        // Every log gets its own folder with copies of both programs, its control file and its
        // batch file. The report workbook lies one level up, beside these folders.
        EXPECT_EQ(pagetest::FolderEntries(folder), (std::vector<std::string>{"Caskaro.exe", "HeadingControl.txt", "Molvane.exe",
                                                            "Plot" + t + ".bat"}));
        EXPECT_EQ(testsupport::readWholeFile(folder + "/HeadingControl.txt"), control);
        // The spaces around the heading and the log number are part of the expected text. The
        // number counts from 1, so the second log (i = 1) is passed as 2.
        EXPECT_EQ(testsupport::readWholeFile(folder + "/Plot" + t + ".bat"),
                  "\r\ncd \"" + folder + "\"\r\nCaskaro.exe static yes \"" + oem[static_cast<std::size_t>(i)] +
                      "\" \"" + folder + "/HeadingControl.txt\"   45.5  " + std::to_string(i + 1) + "  \r\nexit\r\n");
    }
    const auto runs = standin::ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::string folder = runFolder + "/" + names[i];
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].name, "Caskaro.exe");
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].folder, folder);
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].args,
                  (std::vector<std::string>{"static", "yes", oem[static_cast<std::size_t>(i)],
                                            folder + "/HeadingControl.txt", "45.5", std::to_string(i + 1)}));
        // The content as the program saw it while running, which proves the control file was
        // finished before the start.
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].files.at(folder + "/HeadingControl.txt"), control);
    }
    // The second run may not begin before the first has ended.
    EXPECT_GE(runs[1].start, runs[0].end);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Status: Finished");
    EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    EXPECT_EQ(page->m_sourceList.GetItemCount(), 0);
    // After a run the output folder is cleared along with the lists, but the time text stays
    // filled.
    EXPECT_EQ(page->m_outputFolder[0], '\0');
    EXPECT_NE(std::string(page->m_timeText), "");
    EXPECT_TRUE(driver.messageTexts().empty());
}

// The true heading goes into a batch line: anything but a number is
// refused, nothing is written, and the focus goes to the field to mend it.
TEST_F(HeadingPageTest, TrueHeadingThatIsNotANumberIsRefused) {
    AddSources({oem[0]});
    ChooseSaveFolder();
    // The first text carries a quote and an ampersand, which have a meaning on a batch line.
    // "nan", "inf" and "1e999" are there because C number parsing accepts them, the last as an
    // overflow to infinity, so a check that merely parses the text would let them through.
    for (const char* text : {"0\" & del *.*", "nan", "inf", "1e999", "abc"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(driver.type(page, Page::IDC_TRUE_HEADING, text));
        // Messages add up over the loop, so each round compares with the count taken just before
        // its click.
        const std::size_t told = driver.messageTexts().size();
        ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
        ASSERT_EQ(driver.messageTexts().size(), told + 1);
        EXPECT_EQ(driver.messageTexts().back(),
                  std::string("The true heading must be a number of degrees, not \"") + text + "\"");
        EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(Page::IDC_TRUE_HEADING));
        EXPECT_EQ(pagetest::FolderEntries(out + "/Heading" + page->m_timeText), std::vector<std::string>{});
        EXPECT_TRUE(standin::ReadToolRuns(record).empty());
        // The log stays listed and the button stays enabled, so the user can correct the field and
        // start again. The next round of the loop depends on this too.
        EXPECT_EQ(page->m_sourceCount, 1);
        EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
    }
}

// A dynamic run with the report: Caskaro per pair, then Ruskell with the
// folder list, which is cleaned up afterwards with the report program's copy.
TEST_F(HeadingPageTest, DynamicRunWithReport) {
    ChooseType(1);
    AddSources({oem[0], oem[1]});
    AddReference(oem[2]);
    // Both sources are paired with the one reference, which shows that a reference can serve
    // several pairs.
    for (const int source : {0, 1}) {
        ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_SOURCE_LIST, source));
        ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_REF_LIST, 0));
    }
    // Row 1 is "heading2" for the source, while the reference stays at "heading". The two differ
    // on purpose, so swapped arguments would show in the command line.
    ASSERT_TRUE(driver.pickComboRow(page, Page::IDC_SOURCE_KIND, 1));
    ASSERT_TRUE(driver.click(page, Page::IDC_REPORT));
    // The folder name depends on the time text set by this click, so it is read before the run and
    // used in every expectation below.
    const std::string runFolder = ChooseSaveFolder();
    const std::string t = page->m_timeText;
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));

    const std::string p1 = runFolder + "/gavlab_OneEach-gavlab_test2_rcvr1";
    const std::string p2 = runFolder + "/gavlab_ParsingData-gavlab_test2_rcvr1";
    // What is left after the run: the workbook and the two pair folders. The folder list,
    // Ruskell's copy and its batch file are gone, although they were present while it ran.
    EXPECT_EQ(pagetest::FolderEntries(runFolder), (std::vector<std::string>{"HeadingReport.xlsx", "gavlab_OneEach-gavlab_test2_rcvr1/",
                                                             "gavlab_ParsingData-gavlab_test2_rcvr1/"}));
    // Unlike a static run there is no HeadingControl.txt, since the reference log takes the place
    // of the typed positions.
    EXPECT_EQ(pagetest::FolderEntries(p1), (std::vector<std::string>{"Caskaro.exe", "Molvane.exe", "Plot" + t + ".bat"}));
    // The reference log comes before the source log, but the kinds follow in the other order:
    // "heading2" belongs to the source and "heading" to the reference.
    EXPECT_EQ(testsupport::readWholeFile(p2 + "/Plot" + t + ".bat"),
              "\r\ncd \"" + p2 + "\" \r\nCaskaro.exe dynamic yes \"" + oem[2] + "\" \"" + oem[1] +
                  "\" heading2  heading\r\ncd \"" + p2 + "\"\r\nexit\r\n");
    const auto runs = standin::ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{"dynamic", "yes", oem[2], oem[0], "heading2", "heading"}));
    EXPECT_EQ(runs[1].args, (std::vector<std::string>{"dynamic", "yes", oem[2], oem[1], "heading2", "heading"}));
    EXPECT_EQ(runs[1].folder, p2);
    EXPECT_EQ(runs[2].name, "Ruskell.exe");
    EXPECT_EQ(runs[2].folder, runFolder);
    EXPECT_EQ(runs[2].args, (std::vector<std::string>{"Heading", runFolder + "/HeadingReport.xlsx",
                                                      runFolder + "/DirlistFile.txt"}));
    // One pair folder per line, in the order of the pairs, each ended by CRLF. The list is deleted
    // afterwards, so its content can only be taken from the record.
    EXPECT_EQ(runs[2].files.at(runFolder + "/DirlistFile.txt"), p1 + "\r\n" + p2 + "\r\n");
    // The run folder as Ruskell found it, with the four files it needs or is started from and both
    // pair folders already there.
    EXPECT_EQ(runs[2].found, (std::vector<std::string>{"DirlistFile.txt", "HeadingReport.xlsx", "Ruskell.bat",
                                                       "Ruskell.exe", "gavlab_OneEach-gavlab_test2_rcvr1/",
                                                       "gavlab_ParsingData-gavlab_test2_rcvr1/"}));
    EXPECT_GE(runs[1].start, runs[0].end);
    // The report has to wait for the last pair, because it is given the folders of all of them.
    EXPECT_GE(runs[2].start, runs[1].end);
    EXPECT_FALSE(page->IsDlgButtonChecked(Page::IDC_REPORT));
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(Page::IDC_TYPE))->GetCurSel(), 0);
    EXPECT_EQ(page->m_pairList.GetItemCount(), 0);
    EXPECT_TRUE(driver.messageTexts().empty());
}

// Without the report box no folder list, workbook or report program; without
// Caskaro the prepared files stay and the page names the missing program.
TEST_F(HeadingPageTest, DynamicRunWithoutReportAndWithoutCaskaro) {
    // SetUp installed the program, so it is removed here, after the dialog has started and before
    // the run looks for it.
    ASSERT_TRUE(platform::deleteFile(work + "/EXE/Caskaro.exe"));
    ChooseType(1);
    AddSources({oem[0], oem[1]});
    AddReference(oem[2]);
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_SOURCE_LIST, 0));
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_REF_LIST, 0));
    ASSERT_TRUE(driver.doubleClickListRow(page, Page::IDC_SOURCE_LIST, 1));  // left waiting: not run
    const std::string runFolder = ChooseSaveFolder();
    const std::string t = page->m_timeText;
    driver.answerNextMessageBox(IDOK);
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    // A single folder: the second source has no reference yet and is passed over, and with the
    // report box unticked no workbook is copied.
    EXPECT_EQ(pagetest::FolderEntries(runFolder), (std::vector<std::string>{"gavlab_OneEach-gavlab_test2_rcvr1/"}));
    // Molvane.exe and the batch file are still prepared. Only the missing program's copy is
    // absent.
    EXPECT_EQ(pagetest::FolderEntries(runFolder + "/gavlab_OneEach-gavlab_test2_rcvr1"),
              (std::vector<std::string>{"Molvane.exe", "Plot" + t + ".bat"}));
    EXPECT_TRUE(standin::ReadToolRuns(record).empty());
    ASSERT_EQ(driver.messageTexts().size(), 1u);
    EXPECT_EQ(driver.messageTexts()[0],
              "The run finished, but:\nCaskaro.exe not found: " + work + "/EXE/Caskaro.exe");
}

// Two logs of one name get their own run folders: the second is "_2", so
// no run writes over the other's files.
TEST_F(HeadingPageTest, LogsOfOneNameGetTheirOwnRunFolders) {
    const std::string other = dir.file("other");
    ASSERT_TRUE(platform::createFolder(other));
    // A link gives a second path with the same file name but other data, without copying the
    // capture.
    ASSERT_EQ(::symlink(oem[1].c_str(), (other + "/gavlab_OneEach.ASC").c_str()), 0);
    AddSources({oem[0], other + "/gavlab_OneEach.ASC"});
    const std::string runFolder = ChooseSaveFolder();
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    EXPECT_TRUE(driver.messageTexts().empty());
    const auto runs = standin::ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].folder, runFolder + "/gavlab_OneEach");
    // The suffix goes on the folder only. The log is still passed by the path that was chosen, the
    // link itself, and its number goes on counting as 2.
    EXPECT_EQ(runs[1].folder, runFolder + "/gavlab_OneEach_2");
    EXPECT_EQ(runs[1].args[2], other + "/gavlab_OneEach.ASC");
    EXPECT_EQ(runs[1].args[5], "2");
}

}  // namespace

// A position the page cannot read stops "Process": the message names the
// field, its edit gets the focus, no folder is made and nothing is run; the
// same values typed right run.
TEST_F(HeadingPageTest, APositionThatIsNoNumberStopsTheRun) {
    AddSources({oem[0]});
    const std::string runFolder = ChooseSaveFolder();
    // The refused texts beyond a field's range: none for a height, any finite number.
    const pagetest::NumberField fields[] = {
        {Page::IDC_BASE_LAT, "Base Lat", "31.5", "90.5"},     {Page::IDC_BASE_LON, "Base Lon", "121.25", "-180.5"},
        {Page::IDC_BASE_HEIGHT, "Base Height", "12", nullptr}, {Page::IDC_ANT1_LAT, "ANT1 Lat", "31.6", "-91"},
        {Page::IDC_ANT1_LON, "ANT1 Lon", "121.3", "200"},     {Page::IDC_ANT1_HEIGHT, "ANT1 Height", "13.5", nullptr},
        {Page::IDC_ANT2_LAT, "ANT2 Lat", "-31.7", "100"},     {Page::IDC_ANT2_LON, "ANT2 Lon", "-121.35", "181"},
        {Page::IDC_ANT2_HEIGHT, "ANT2 Height", "-14", nullptr},
    };
    // Starts from nine good values, so that each refusal can come only from the field being
    // tested. The last column holds a number outside the range, beyond 90 degrees either way for a
    // latitude and beyond 180 for a longitude, and is null for heights.
    for (const auto& f : fields) ASSERT_TRUE(driver.type(page, f.id, f.good));
    const auto process = [&] { ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS)); };
    for (const auto& f : fields) {
        // The helper gets the click and a check as callables. The check confirms that a refusal
        // leaves the run folder empty, starts no program and keeps the log listed, so the next
        // field begins from the same state.
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(driver, page, f, process, [&] {
            EXPECT_EQ(pagetest::FolderEntries(runFolder), std::vector<std::string>{});
            EXPECT_TRUE(standin::ReadToolRuns(record).empty());
            EXPECT_EQ(page->m_sourceCount, 1);
            EXPECT_TRUE(Enabled(Page::IDC_PROCESS));
        }));
    }
    // Works only if every field holds its good value again after the loop. One field left with a
    // refused text would stop this run as well.
    ASSERT_TRUE(driver.click(page, Page::IDC_PROCESS));
    EXPECT_EQ(testsupport::readWholeFile(runFolder + "/gavlab_OneEach/HeadingControl.txt"),
              "Tpye:BLH\r\nBase: 31.500000000 121.250000000 12.000000\r\n"
              "Rover: 31.600000000 121.300000000 13.500000\r\nRover2: -31.700000000 -121.350000000 -14.000000\r\n");
    // Exactly one run in the record, so none of the refused attempts started the program.
    EXPECT_EQ(standin::ReadToolRuns(record).size(), 1u);
}
