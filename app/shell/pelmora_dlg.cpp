#include "app/shell/pelmora_dlg.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "app/pages/accuracy/dynamic_page.h"
#include "app/pages/accuracy/heading_page.h"
#include "app/pages/accuracy/static_page.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/common/unattended.h"
#include "app/pages/continuity/continue_page.h"
#include "app/pages/nmea_kml/nema_page.h"
#include "app/pages/noise/noise_page.h"
#include "app/pages/receiver_tests/initial_page.h"
#include "app/pages/receiver_tests/ins_page.h"
#include "app/pages/receiver_tests/rangeplot_page.h"
#include "app/pages/receiver_tests/simulator_page.h"
#include "app/resources/templates.h"
#include "app/shell/about_dlg.h"
#include "app/shell/auto_page.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"

char ProgramVersionText[64] = "Quorvix d240320_o20055";

const TabRow kTabs[kTabCount] = {
    {"Static", resources::IDD_STATIC},       {"Dynamic", resources::IDD_DYNAMIC},
    {"Noise", resources::IDD_NOISE},         {"Initial", resources::IDD_INITIAL},
    {"Continue", resources::IDD_CONTINUE},   {"Nema", resources::IDD_NEMA},
    {"Heading", resources::IDD_HEADING},     {"Simulator", resources::IDD_SIMULATOR},
    {"RangePlot", resources::IDD_RANGEPLOT}, {"INS", resources::IDD_INS},
    {"AUTO", resources::IDD_AUTO},
};
const int kPageCreationOrder[kTabCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9};

CPelmoraDlg::CPelmoraDlg(CWnd* parent) : CWizDialog(resources::IDD_MAIN, parent) {
    if (CWinApp* app = AfxGetApp()) m_hIcon = app->LoadIcon(resources::IDR_MAINFRAME);
}

void CPelmoraDlg::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAIN_TAB, m_TabCtrl);
    ModifyStyle(0, WS_MINIMIZEBOX);
    SendMessage(DM_REPOSITION);
    UpdateWindow();
}

BEGIN_MESSAGE_MAP(CPelmoraDlg, CWizDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_NOTIFY(TCN_SELCHANGE, IDC_MAIN_TAB, &CPelmoraDlg::OnTabSelChange)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CWizDialog* CPelmoraDlg::PageOfTab(int tab) const {
    return tab >= 0 && tab < kTabCount ? pages_[tab] : nullptr;
}

namespace {
// Every page ever created: pages live until the process ends and are never
// deleted (the windows go with the main dialog, the objects stay).
std::vector<CWizDialog*>& livingPages() {
    static auto* pages = new std::vector<CWizDialog*>;  // never destroyed, like the pages
    return *pages;
}
}  // namespace

CWizDialog* CPelmoraDlg::createPage(int tab) {
    CWizDialog* page = newPage(tab);
    if (page) livingPages().push_back(page);
    return page;
}

CWizDialog* CPelmoraDlg::newPage(int tab) {
    switch (tab) {
        case 0: return m_pStatic = new llherroRTKStatic(this);
        case 1: return m_pDynamic = new llherroRTKDynamic(this);
        case 2: return m_pNoise = new GenNoise(this);
        case 3: return m_pInitial = new PPSReacquisition(this);
        case 4: return m_pContinue = new CRecordTimeDlg(this);
        case 5: return m_pNema = new Nema(this);
        case 6: return m_pHeading = new Heading(this);
        case 7: return m_pSimulator = new SimulatorProDlg(this);
        case 8: return m_pRangePlot = new CCN0CompareDlg(this);
        case 9: return m_pIns = new PVTProcess(this);
        case 10: return m_pAuto = new CAuto(this);
        default: return nullptr;
    }
}

BOOL CPelmoraDlg::OnInitDialog() {
    CWizDialog::OnInitDialog();
    // A batch or automatic run names its working folder in its batch lines:
    // one those lines cannot carry is refused before any page is made (the
    // pages of the automatic runs start them while they are set up).
    if (platform::CommandLineWords().size() > 3 && pages::RefuseUncarriableWorkingFolder()) return TRUE;
    SetWindowText(ProgramVersionText);
    EnableCancle(TRUE);
    EnableOK(TRUE);

    if (CMenu* menu = GetSystemMenu(FALSE)) {
        std::string about;
        if (platform::LoadStringResource(resources::IDS_ABOUTBOX, about) && !about.empty()) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    ClearRealValueTable();
    LoadRealValueTable();

    for (int tab = 0; tab < kTabCount; ++tab) m_TabCtrl.InsertItem(tab, kTabs[tab].caption);

    for (int tab : kPageCreationOrder) {
        CWizDialog* page = createPage(tab);
        pages_[tab] = page;
        page->SetPlaceholderID(IDC_PLACEHOLDER);
        AddPage(page, kTabs[tab].dialog, TRUE);
        Wizard(page);
    }
    Wizard(m_pStatic);

    RunBatchCommandLine();
    return TRUE;
}

void CPelmoraDlg::LoadRealValueTable() {
    const std::string folder = platform::currentFolder();
    if (folder.size() > kLongWorkingFolder)
        AfxMessageBox("程序所在文件路径过长，文件名称有超过256字节的风险！");
    LoadRealValueFile(RealValueFilePath(folder));
    // A batch or automatic run names it itself where the table counts (the "Static" page's runs).
    const bool window = platform::CommandLineWords().size() <= 3;
    if (window && !RealValueTableLoss().empty())
        AfxMessageBox((RealValueTableLoss() + "; its stations are not listed, and it is not written back").c_str());
}

void CPelmoraDlg::OnTabSelChange(NMHDR*, LRESULT* result) {
    *result = 0;
    const int tab = m_TabCtrl.GetCurSel();
    CWizDialog* page = PageOfTab(tab);
    if (!page) return;
    Wizard(page);
    if (page == m_pNoise) {
        m_pNoise->FillStationCombos();
        DlgControl<CComboBox>(m_pNoise, 1132).SetCurSel(0);
        DlgControl<CComboBox>(m_pNoise, 1144).SetCurSel(0);
    } else if (page == m_pInitial) {
        m_pInitial->FillReferenceCombos();
        DlgControl<CComboBox>(m_pInitial, 1287).SetCurSel(0);
        DlgControl<CComboBox>(m_pInitial, 1297).SetCurSel(0);
        m_pInitial->OnSelchangeRealValue();
    } else if (page == m_pHeading) {
        m_pHeading->FillStationCombos();
        DlgControl<CComboBox>(m_pHeading, 1269).SetCurSel(0);
        DlgControl<CComboBox>(m_pHeading, 1268).SetCurSel(0);
        m_pHeading->OnSelchangeStation();
    }
}

void CPelmoraDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CWizDialog::OnSysCommand(id, lParam);
    }
}

// Minimised, the window shows the program icon in the middle of its client area.
void CPelmoraDlg::OnPaint() {
    if (!IsIconic()) {
        CWizDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    CRect client;
    GetClientRect(&client);
    const int x = (client.Width() - iconWidth + 1) / 2;
    const int y = (client.Height() - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CPelmoraDlg::OnQueryDragIcon() { return m_hIcon; }

void CPelmoraDlg::OnLButtonDown(UINT flags, CPoint point) {
    // Lets the window be dragged by any point of its client area.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                static_cast<LPARAM>((static_cast<unsigned>(point.y) & 0xFFFF) << 16 |
                                    (static_cast<unsigned>(point.x) & 0xFFFF)));
    CWizDialog::OnLButtonDown(flags, point);
}

// The question asked when the window is closed during a run.
const char* const kStopRunQuestion =
    "A run is under way. Stop it after the line it is reading and close Quorvix? Its tables are closed; the logs "
    "not yet processed are left out.";

// Asked instead when every run only waits for an outside program: there is
// no line being read.
const char* const kStopWaitQuestion =
    "A run is under way: it waits for an outside program. End that program and close Quorvix? No more programs "
    "are started; the logs not yet processed are left out.";

// Any page's run counts: a worker, or a wait for an outside program in this
// thread (the window keeps taking its close meanwhile).
bool CPelmoraDlg::closeMayGoOn() {
    if (!pages::AnyRunUnderWay()) return true;
    const char* question = pages::RunsOnlyWaitForOutsidePrograms() ? kStopWaitQuestion : kStopRunQuestion;
    if (MessageBox(question, nullptr, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) return false;
    // The last run to stop ends the program; when every run has ended while
    // the question was open, the window closes as usual.
    return !pages::StopRunsAndEndProgram();
}

void CPelmoraDlg::OnOK() {
    if (closeMayGoOn()) CWizDialog::OnOK();
}

void CPelmoraDlg::OnCancel() {
    if (closeMayGoOn()) CWizDialog::OnCancel();
}

BOOL CPelmoraDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
            case VK_ESCAPE: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: return TRUE;
            default: break;
        }
    }
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

namespace {
// The pages that receive the automatic-run switches; `ready` once the page
// recognises its switch in its own set-up.
struct AutomaticReceiver {
    const char* word;
    const char* page;
    bool ready;
};
constexpr AutomaticReceiver kAutomaticReceivers[] = {
    {"-RS", "Static", true},
    {"-CT", "Continue", true},
    {"-N", "Noise", true},
};

void refuse(int status, const std::string& text) { pages::RefuseUnattendedRun(status, text); }
}  // namespace

void CPelmoraDlg::RunBatchCommandLine() {
    const std::vector<std::string>& words = platform::CommandLineWords();
    const int n = static_cast<int>(words.size()) - 1;
    if (n <= 2) return;

    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_HIDEWINDOW);
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);

    // Automatic runs are started by the pages' own set-up; their last word is
    // a folder and is not searched for a keyword.
    if (IsAutomaticRunSwitch(words[1])) {
        const bool protocolLine = n == 3 && words[2] == "-PATH";
        if (words[1] == "-AUTO" && protocolLine) return;  // the "AUTO" page runs it (or refuses)
        for (const AutomaticReceiver& receiver : kAutomaticReceivers) {
            if (words[1] != receiver.word || !protocolLine) continue;
            if (receiver.ready) return;  // the page took it while it was set up
            refuse(kExitPageNotReady, std::string("the \"") + receiver.page + "\" page does not take automatic runs yet");
            return;
        }
        refuse(kExitNoMode, "\"" + words[1] + "\" takes exactly the words " + words[1] +
                                " -PATH <folder>");
        return;
    }

    std::string keyword = words.back();
    for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int mode = SelectBatchMode(keyword);
    if (mode < 0) {
        refuse(kExitNoMode, "the last argument \"" + words.back() +
                                "\" names no batch mode (heading, rangeplot, static, continue, kml, test, mfg)");
        return;
    }
    const BatchModeRow& row = kBatchModes[mode];
    const BatchArguments args(words.begin() + 1, words.end());
    const int least = LeastArgumentsFor(mode, args);
    if (n < least) {
        refuse(kExitNoMode, "the \"" + std::string(row.keyword) + "\" mode needs at least " + std::to_string(least) +
                                " arguments, " + std::to_string(n) + " given");
        return;
    }
    if (row.mostArguments > 0 && n > row.mostArguments) {
        refuse(kExitNoMode, "the \"" + std::string(row.keyword) + "\" mode takes " +
                                std::to_string(row.mostArguments) + " arguments, " + std::to_string(n) + " given");
        return;
    }
    if (!row.steps) {
        refuse(kExitPageNotReady, "the \"" + std::string(row.keyword) + "\" mode is not available yet: the \"" +
                                      row.page + "\" page does not work yet");
        return;
    }
    row.steps(*this, args);
}
