#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/pages/accuracy/heading_page.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/noise/noise_page.h"
#include "app/pages/receiver_tests/initial_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/auto_page.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/ui/driver.h"
#include "platform/ui/window_model.h"

namespace {

void setEntry(int slot, const char* name, double lat) {
    std::memset(&RealValueTable[slot], 0, sizeof RealValueTable[slot]);
    std::strncpy(RealValueTable[slot].name, name, 63);
    RealValueTable[slot].latitude = lat;
}

std::vector<std::string> comboRows(CWnd* page, int id) {
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
    std::vector<std::string> rows;
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        rows.push_back(text.str());
    }
    return rows;
}

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources::RegisterResources();
        platform::ClearMissingControlLookups();
        const char* words[] = {"quorvix"};
        platform::SetCommandLine(1, words);
        ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
        dialog.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        dialog.DestroyWindow();
        ClearRealValueTable();
    }
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
};

TEST_F(MainDialogTest, StartShowsTheStaticPageWithEveryPageCreatedInOrder) {
    CString title;
    dialog.GetWindowText(title);
    EXPECT_EQ(title, "Quorvix d240320_o20055");
    ASSERT_EQ(dialog.m_TabCtrl.GetItemCount(), kTabCount);
    const char* captions[] = {"Static", "Dynamic", "Noise", "Initial", "Continue", "Nema",
                              "Heading", "Simulator", "RangePlot", "INS", "AUTO"};
    for (int tab = 0; tab < kTabCount; ++tab) EXPECT_EQ(dialog.m_TabCtrl.GetItemText(tab), captions[tab]);
    EXPECT_EQ(dialog.m_TabCtrl.GetCurSel(), 0);

    // pages were added (and so initialised) in creation order: "AUTO" before "INS"
    ASSERT_EQ(dialog.GetPageCount(), kTabCount);
    const UINT order[] = {158, 159, 160, 168, 170, 167, 171, 173, 175, 177, 179};
    for (int i = 0; i < kTabCount; ++i) {
        EXPECT_EQ(dialog.GetPage(i)->m_nResourceID, order[i]);
        EXPECT_TRUE(dialog.GetPage(i)->IsWindow()) << i;
    }
    EXPECT_EQ(dialog.GetActivePage(), reinterpret_cast<CWizDialog*>(dialog.m_pStatic));
    for (int tab = 0; tab < kTabCount; ++tab)
        EXPECT_EQ(dialog.PageOfTab(tab)->IsWindowVisible() != FALSE, tab == 0) << tab;
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

TEST_F(MainDialogTest, TabSwitchesShowThePageAndRefillTheReferenceCombos) {
    setEntry(0, "Alpha", 30.0);
    setEntry(2, "Gamma", 31.0);  // slot 1 is empty
    struct Case { int tab; int comboA; int comboB; std::vector<std::string> rows; };
    const Case cases[] = {
        {2, 1132, 1144, {"Alpha", "Gamma"}},  // "Noise": every named entry
        {3, 1287, 1297, {"Alpha", "Gamma"}},  // "Initial": every named entry
        {6, 1269, 1268, {"Alpha", "Gamma"}},  // "Heading": every named entry
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, c.tab));
        CWizDialog* page = dialog.PageOfTab(c.tab);
        EXPECT_TRUE(page->IsWindowVisible());
        EXPECT_FALSE(dialog.PageOfTab(0)->IsWindowVisible());
        EXPECT_EQ(comboRows(page, c.comboA), c.rows) << c.tab;
        EXPECT_EQ(comboRows(page, c.comboB), c.rows) << c.tab;
        EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(c.comboA))->GetCurSel(), 0);
        // a changed table shows on the next switch, the selection back on row 0
        static_cast<CComboBox*>(page->GetDlgItem(c.comboA))->SetCurSel(-1);
        setEntry(0, "Beta", 1.0);
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 0));
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, c.tab));
        EXPECT_EQ(comboRows(page, c.comboA).front(), "Beta");
        EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(c.comboA))->GetCurSel(), 0);
        setEntry(0, "Alpha", 30.0);
    }
    ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 10));
    EXPECT_TRUE(dialog.PageOfTab(10)->IsWindowVisible());
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

TEST_F(MainDialogTest, TheKeyFilterSwallowsEscArrowsAndAltF4) {
    struct Case { UINT key; bool system; };
    const Case swallowed[] = {{VK_ESCAPE, false}, {VK_LEFT, false}, {VK_UP, false},
                              {VK_RIGHT, false},  {VK_DOWN, false}, {VK_F4, true}};
    for (const Case& c : swallowed) {
        MSG msg;
        msg.hwnd = dialog.m_hWnd;
        msg.message = c.system ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = c.key;
        EXPECT_TRUE(dialog.PreTranslateMessage(&msg)) << c.key;
    }
    driver.pressKey(VK_ESCAPE, false, &dialog);
    driver.pressKey(VK_F4, true, &dialog);
    driver.pressKey(VK_RIGHT, false, &dialog.m_TabCtrl);
    driver.pumpUntilIdle();
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.m_TabCtrl.GetCurSel(), 0);
    // Enter in a page's edit is the page's (which ignores it), not the end of the program.
    CWnd* edit = dialog.GetPage(0)->GetDlgItem(1000);
    ASSERT_NE(edit, nullptr);
    driver.pressKey(VK_RETURN, false, edit);
    driver.pumpUntilIdle();
    EXPECT_TRUE(dialog.IsWindowVisible());
    MSG enter;
    enter.hwnd = dialog.m_hWnd;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    MSG other = enter;
    other.wParam = 'A';
    EXPECT_EQ(dialog.PreTranslateMessage(&other), dialog.CDialog::PreTranslateMessage(&other));
}

// Enter inside a page clicks its "Process" where that is the page's
// default button: "Noise" and "AUTO" mark theirs, "Continue" and "RangePlot"
// give theirs the id of OK. With nothing listed each says so; the other
// pages take Enter as nothing, and the program goes on.
TEST_F(MainDialogTest, EnterInAPageRunsOnlyTheFourPagesProcess) {
    const struct {
        int tab;
        int control;
        std::vector<std::string> told;
    } cases[] = {
        {0, 1000, {}},
        {1, 1000, {}},
        {2, 1058, {"Please Choose Binary File Firstly!"}},
        {3, 1141, {}},
        {4, 1271, {"Please choose ascii file firstly!"}},
        {5, 1198, {}},
        {6, 1235, {}},
        {7, 1344, {}},
        {8, 1002, {"Please Select the input Files! "}},
        {9, 1380, {}},
        {10, 1372, {"请设置路径！"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, c.tab));
        CWnd* control = dialog.PageOfTab(c.tab)->GetDlgItem(c.control);
        ASSERT_NE(control, nullptr);
        control->SetFocus();
        const std::size_t before = driver.messageTexts().size();
        ASSERT_TRUE(driver.pressKey(VK_RETURN, false, control));
        ASSERT_TRUE(driver.waitForWorkers());
        driver.pumpUntilIdle();
        const std::vector<std::string> all = driver.messageTexts();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.told);
        EXPECT_TRUE(dialog.IsWindowVisible());
    }
}

TEST_F(MainDialogTest, TheSystemMenuOpensTheAboutBox) {
    CMenu* menu = dialog.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->GetMenuItemCount(), 2);
    EXPECT_TRUE(driver.systemMenuCommand(&dialog, IDM_ABOUTBOX));
    EXPECT_EQ(driver.modalDialogsShown(), std::vector<UINT>{resources::IDD_ABOUTBOX});
}

TEST(ResourceTemplates, EveryPageTemplateIsRegistered) {
    resources::RegisterResources();
    for (const TabRow& row : kTabs) EXPECT_NE(platform::FindDialogTemplate(row.dialog), nullptr) << row.caption;
    const int autoIds[] = {1372, 1373, 1387, 1388, 1132, 1146, 1137, 1138, 1139, 1143, 1144, 1145,
                           1386, 1374, 1141, 1142, 1, 1376};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_AUTO, autoIds).empty());
    const int aboutIds[] = {1, 1128, 1087};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_ABOUTBOX, aboutIds).empty());
}

}  // namespace

namespace {

// Any page's run counts when the window is closed (a worker, or a wait for
// an outside program in this thread): the close asks; Cancel keeps the run,
// OK asks it to stop, and the end of the last run ends the program with 5.
// Without a run, or once every run ended while the question was open, the
// window closes as usual.
TEST_F(MainDialogTest, ClosingDuringAnyRunAsksAndTheLastRunToStopEndsTheProgram) {
    std::vector<int> ended;
    const platform::EndProcessHandler before =
        platform::SetEndProcessHandler([&ended](int status) { ended.push_back(status); });
    {
        pages::RunUnderWay first;
        pages::RunUnderWay second;
        EXPECT_TRUE(pages::AnyRunUnderWay());
        const std::size_t told = driver.messageTexts().size();
        driver.answerNextMessageBox(IDCANCEL);
        dialog.OnCancel();
        ASSERT_EQ(driver.messageTexts().size(), told + 1);
        EXPECT_EQ(driver.messageTexts().back(),
                  "A run is under way. Stop it after the line it is reading and close Quorvix? Its tables are "
                  "closed; the logs not yet processed are left out.");
        EXPECT_FALSE(platform::StopRequested());
        EXPECT_TRUE(dialog.IsWindow());

        driver.answerNextMessageBox(IDOK);
        dialog.OnCancel();
        EXPECT_EQ(driver.messageTexts().size(), told + 2);
        EXPECT_TRUE(platform::StopRequested());
        EXPECT_TRUE(dialog.IsWindow());
        first.end();
        EXPECT_TRUE(ended.empty());  // one run still stops
    }
    EXPECT_EQ(ended, std::vector<int>{pages::kStoppedRunStatus});
    EXPECT_FALSE(pages::AnyRunUnderWay());
    EXPECT_FALSE(pages::StopRunsAndEndProgram());  // nothing left to stop
    pages::ClearRunStop();
    platform::SetEndProcessHandler(before);
}

// A run that only waits for an outside program reads no line: the question
// says what a stop then does. Once one run reads again, it asks as above.
TEST_F(MainDialogTest, ClosingWhileARunOnlyWaitsForAProgramSaysSo) {
    pages::RunUnderWay run;
    const std::size_t told = driver.messageTexts().size();
    {
        const pages::OutsideProgramWait waiting;
        driver.answerNextMessageBox(IDCANCEL);
        dialog.OnCancel();
        ASSERT_EQ(driver.messageTexts().size(), told + 1);
        EXPECT_EQ(driver.messageTexts().back(),
                  "A run is under way: it waits for an outside program. End that program and close Quorvix? No "
                  "more programs are started; the logs not yet processed are left out.");
        pages::RunUnderWay reading;  // a second run that reads
        driver.answerNextMessageBox(IDCANCEL);
        dialog.OnCancel();
        ASSERT_EQ(driver.messageTexts().size(), told + 2);
        EXPECT_NE(driver.messageTexts().back().find("Stop it after the line it is reading"), std::string::npos);
    }
    EXPECT_FALSE(platform::StopRequested());
    EXPECT_TRUE(dialog.IsWindow());
}

}  // namespace
