// A small page written the way the program's pages are (see
// platform/README.md): a template, a message map, data exchange, a worker
// thread that writes controls, runs a batch file and posts WM_USER+1, and a
// test that drives it like a person would.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/base/batch_runner.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"
#include "platform/ui/thread.h"
#include "tests/platform/recorder.h"
#include "widgets/wiz_dialog.h"

namespace {

// ---- the page's template (in the program: app/resources) ----
constexpr UINT IDD_EXAMPLE = 9501;
enum : int { IDC_PATH = 1000, IDC_OPEN = 1001, IDC_PROCESS = 1004, IDC_LIST = 1006, IDC_COPIES = 1140,
             IDC_STATUS = 1130, IDC_HEIGHT = 1017 };
constexpr platform::ControlTemplate kExampleControls[] = {
    {IDC_PATH, platform::ControlKind::Edit, "", WS_VISIBLE | ES_READONLY, 10, 10, 200, 12},
    {IDC_OPEN, platform::ControlKind::PushButton, "Open ASCII File", WS_VISIBLE, 220, 10, 60, 14},
    {IDC_LIST, platform::ControlKind::ListView, "", WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 10, 30, 270, 100},
    {IDC_HEIGHT, platform::ControlKind::Edit, "", WS_VISIBLE, 10, 135, 60, 12},
    {IDC_COPIES, platform::ControlKind::CheckBox, "Copy ASCII Files", WS_VISIBLE | BS_AUTOCHECKBOX, 80, 135, 80, 10},
    {IDC_PROCESS, platform::ControlKind::PushButton, "Process", WS_VISIBLE, 220, 135, 60, 14},
    {IDC_STATUS, platform::ControlKind::Static, "Status:", WS_VISIBLE, 10, 150, 200, 8},
};
constexpr platform::DialogTemplate kExampleDialog = {IDD_EXAMPLE, "", WS_CHILD, 0, 0, 290, 165, "MS Shell Dlg", 8,
                                                     kExampleControls};

// ---- the page ----
class ExamplePage : public CWizDialog {
public:
    explicit ExamplePage(CWnd* parent) : CWizDialog(IDD_EXAMPLE, parent) {}

    // Every control id the page's code looks up (checked against the template).
    static constexpr int kControlIds[] = {IDC_PATH, IDC_OPEN, IDC_LIST, IDC_HEIGHT, IDC_COPIES, IDC_PROCESS, IDC_STATUS};

    CListCtrl m_fileList;
    double m_height = 0;
    int m_copyAscii = 0;
    // Grows in step with the list: entry i belongs to row i, whose ID column shows i + 1. Code
    // that removes or sorts rows must keep the two together.
    std::vector<CString> m_paths;
    std::string m_toolPath;   // the outside program the run starts
    std::string m_runFolder;  // where the run writes its batch file
    // Stays -1 until a run ends, and is -1 again when the batch file could not be started. The
    // worker writes it, so read it after the worker has finished.
    int m_lastRunStatus = -1;

protected:
    // The base class goes first because its exchange ties m_fileList to the list control; before
    // that the columns would have no window to go to.
    BOOL OnInitDialog() override {
        CWizDialog::OnInitDialog();
        m_fileList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        m_fileList.InsertColumn(0, "ID", LVCFMT_LEFT, 25);
        m_fileList.InsertColumn(1, "FILEPATH", LVCFMT_LEFT, 350);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override {
        CWizDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_LIST, m_fileList);
        DDX_Text(dx, IDC_HEIGHT, m_height);
        DDX_Check(dx, IDC_COPIES, m_copyAscii);
    }
    // WM_USER+1 from the worker: the run is over, give the controls back.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_USER + 1) {
            EnableCtrl(IDC_PROCESS, TRUE);
            EnableCtrl(IDC_OPEN, TRUE);
            // Writes the members back to the controls, so a height typed while the run was going
            // is replaced by the value the run was started with.
            UpdateData(FALSE);
        }
        return CWizDialog::PreTranslateMessage(msg);
    }

    afx_msg void OnOpenAsciiFile() {
        CFileDialog dlg(TRUE, "log", nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                        "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||", this);
        // Receives every chosen path, so it must live until the loop over the names is done and
        // not just until DoModal returns. It starts zeroed, which means no file name is proposed.
        std::vector<char> names(8320, '\0');
        dlg.m_ofn.lpstrFile = names.data();
        dlg.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
        if (dlg.DoModal() != IDOK) return;
        // GetNextPathName moves p on and sets it to null after the last path, which ends the loop.
        for (POSITION p = dlg.GetStartPosition(); p;) {
            CString path = dlg.GetNextPathName(p);
            CString id;
            // Taken before the path is added, hence the + 1: the first file gets "1". Numbering
            // goes on when the user opens more files later.
            id.Format("%d", static_cast<int>(m_paths.size()) + 1);
            int row = m_fileList.InsertItem(m_fileList.GetItemCount(), id);
            m_fileList.SetItemText(row, 1, path);
            m_paths.push_back(path);
            SetDlgItemText(IDC_PATH, path);
        }
    }

    // The controls are read here, on the user interface thread, so the members are settled before
    // the worker starts. An invalid height ends the click without a run. The thread gets the bare
    // page pointer, so the page must outlive it.
    afx_msg void OnProcess() {
        if (!UpdateData(TRUE)) return;
        AfxBeginThread(&ExamplePage::ProcessThread, this);
    }

    static UINT ProcessThread(LPVOID parameter) {
        auto* page = static_cast<ExamplePage*>(parameter);
        // Refuses before anything is disabled. This return posts no message, so buttons switched
        // off earlier would stay off.
        if (page->m_paths.empty()) {
            page->MessageBox("Please Choose ASCII File Firstly!");
            return static_cast<UINT>(-1);
        }
        page->SetDlgItemText(IDC_STATUS, "Status:Processing");
        // From here on each way out must reach the PostMessage below, since its handler is what
        // enables the two buttons again.
        page->EnableCtrl(IDC_PROCESS, FALSE);
        page->EnableCtrl(IDC_OPEN, FALSE);
        // A batch file as pages write it: drive line, cd into the folder, the tool with quoted paths, exit.
        const std::string bat = page->m_runFolder + "/Plot.bat";
        if (std::FILE* f = std::fopen(bat.c_str(), "wb")) {
            // For a folder /t/run 1 and a tool /t/EXE/Zembrik.exe the lines are: C:, then cd
            // "/t/run 1", then "/t/EXE/Zembrik.exe" "/t/a $x.log" JPG, then exit. The quotes keep
            // a path with blanks as one argument. Only the first chosen file is passed.
            std::string text = "C:\r\ncd \"" + page->m_runFolder + "\"\r\n\"" + page->m_toolPath + "\" \"" +
                               page->m_paths[0].str() + "\" JPG\r\nexit\r\n";
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        platform::ProcessHandle run = platform::StartBatchFile(bat);
        // Blocks the worker until the tool ends, while the window goes on handling messages.
        page->m_lastRunStatus = run.started() ? run.wait() : -1;
        page->SetDlgItemText(IDC_STATUS, "Status:Finished");
        // Posted last, so the status text and the run's result are in place when the handler gives
        // the controls back.
        page->PostMessage(WM_USER + 1);
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExamplePage, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN, &ExamplePage::OnOpenAsciiFile)
    ON_BN_CLICKED(IDC_PROCESS, &ExamplePage::OnProcess)
END_MESSAGE_MAP()

// ---- a host like the main dialog ----
constexpr UINT IDD_HOST = 9500;
// The spot for the page: the same 290 by 165 as the page's template, 13 units down, which fits the
// host's height of 180. It has no WS_VISIBLE because it just marks the area.
constexpr platform::ControlTemplate kHostControls[] = {
    {1086, platform::ControlKind::Static, "", 0, 0, 13, 290, 165},
};
constexpr platform::DialogTemplate kHostDialog = {IDD_HOST, "Example", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 290,
                                                  180, "MS Shell Dlg", 8, kHostControls};

class ExamplePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RegisterDialogTemplate(&kHostDialog);
        platform::RegisterDialogTemplate(&kExampleDialog);
        // The record of failed lookups is shared by the process, and the last test expects it to
        // be empty, so traces of earlier tests are cleared.
        platform::ClearMissingControlLookups();
        ASSERT_TRUE(host.Create(IDD_HOST));
        host.ShowWindow(SW_SHOW);
        page = std::make_unique<ExamplePage>(&host);
        page->SetPlaceholderID(1086);
        host.AddPage(page.get(), IDD_EXAMPLE, TRUE);
        ASSERT_TRUE(host.Wizard(page.get()));
    }
    platform::HeadlessDriver driver;
    CWizDialog host{IDD_HOST, nullptr};
    std::unique_ptr<ExamplePage> page;  // the host never deletes its pages
};

// The id list in the page is kept by hand: an id used in new code is checked here only after it
// has been added there.
TEST_F(ExamplePageTest, EveryControlTheCodeUsesIsInTheTemplate) {
    EXPECT_TRUE(platform::IdsMissingFromTemplate(IDD_EXAMPLE, ExamplePage::kControlIds).empty());
}

TEST_F(ExamplePageTest, RefusesWithoutLogs) {
    // Queued before the click, because the worker may ask as soon as it starts.
    driver.answerNextMessageBox(IDOK);  // the worker's question waits for this answer
    EXPECT_TRUE(driver.click(page.get(), IDC_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(driver.messageTexts(), (std::vector<std::string>{"Please Choose ASCII File Firstly!"}));
    EXPECT_TRUE(page->GetDlgItem(IDC_PROCESS)->IsWindowEnabled());
}

TEST_F(ExamplePageTest, ARunFromClickToOutsideProgram) {
    platformtest::TempFolder tmp;
    platformtest::makeFolder(tmp / "EXE");
    platformtest::makeFolder(tmp / "run 1");
    // The blank in the folder and the "$" in the file name check that the batch text is quoted
    // properly and that nothing expands "$x" on the way to the tool.
    page->m_toolPath = platformtest::installRecorder(tmp / "EXE", "Zembrik.exe");
    page->m_runFolder = tmp / "run 1";
    platformtest::RecorderSession session(tmp / "log");

    // The click runs the handler and its DoModal before it returns, so the answer has to be
    // waiting already.
    driver.answerNextFileDialog({tmp / "a $x.log", tmp / "b.log"});
    ASSERT_TRUE(driver.click(page.get(), IDC_OPEN));
    CListCtrl* list = &page->m_fileList;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 0), "2");
    EXPECT_EQ(list->GetItemText(0, 1), tmp / "a $x.log");

    ASSERT_TRUE(driver.type(page.get(), IDC_HEIGHT, "12.5"));
    ASSERT_TRUE(driver.click(page.get(), IDC_COPIES));
    ASSERT_TRUE(driver.click(page.get(), IDC_PROCESS));
    // The button check below needs the posted WM_USER+1 to have been handled, and no separate pump
    // follows, so this wait has to cover it.
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(page->m_height, 12.5);
    EXPECT_EQ(page->m_copyAscii, 1);
    EXPECT_EQ(page->m_lastRunStatus, 0);
    CString status;
    page->GetDlgItemText(IDC_STATUS, status);
    EXPECT_EQ(status, "Status:Finished");
    EXPECT_TRUE(page->GetDlgItem(IDC_PROCESS)->IsWindowEnabled());  // given back on WM_USER+1
    auto runs = session.runs();
    ASSERT_EQ(runs.size(), 1u);
    // The tool itself reports this folder, which proves that the batch file's cd line took effect
    // before the tool was started.
    EXPECT_EQ(runs[0].workingFolder, tmp / "run 1");
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{page->m_toolPath, tmp / "a $x.log", "JPG"}));
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

}  // namespace
