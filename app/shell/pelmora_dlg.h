// CPelmoraDlg: the main dialog. A page host with a tab control (1070)
// across its top; it creates the eleven tab pages once, inside the rectangle
// of the hidden placeholder 1086, switches them on tab changes, loads the
// reference-position table, offers the About box in its system menu and, on a
// command line of more than two arguments, runs one page's batch mode hidden.
// The page objects are created with new and live until the process ends.
#pragma once

#include "app/shell/batch_dispatch.h"
#include "widgets/wiz_dialog.h"

class llherroRTKStatic;
class llherroRTKDynamic;
class GenNoise;
class PPSReacquisition;
class CRecordTimeDlg;
class Nema;
class Heading;
class SimulatorProDlg;
class CCN0CompareDlg;
class CAuto;
class PVTProcess;

// The program's name, a blank and its build tag (the main window's title).
extern char ProgramVersionText[64];

constexpr int kTabCount = 11;
struct TabRow {
    const char* caption;
    UINT dialog;
};
// Tab index -> caption and page template.
extern const TabRow kTabs[kTabCount];
// Tab indexes in the order the pages are created ("AUTO" before "INS").
extern const int kPageCreationOrder[kTabCount];

enum : int { IDC_MAIN_TAB = 1070, IDC_PLACEHOLDER = 1086 };
constexpr UINT IDM_ABOUTBOX = 16;

class CPelmoraDlg : public CWizDialog {
public:
    explicit CPelmoraDlg(CWnd* parent = nullptr);

    llherroRTKStatic* m_pStatic = nullptr;
    llherroRTKDynamic* m_pDynamic = nullptr;
    GenNoise* m_pNoise = nullptr;
    PPSReacquisition* m_pInitial = nullptr;
    CRecordTimeDlg* m_pContinue = nullptr;
    Nema* m_pNema = nullptr;
    Heading* m_pHeading = nullptr;
    SimulatorProDlg* m_pSimulator = nullptr;
    CCN0CompareDlg* m_pRangePlot = nullptr;
    CAuto* m_pAuto = nullptr;
    PVTProcess* m_pIns = nullptr;
    HICON m_hIcon = nullptr;
    CTabCtrl m_TabCtrl;

    // The page of a tab (null outside the table or before creation).
    CWizDialog* PageOfTab(int tab) const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Closing (the close box, or Enter) while the "Static" page's run is under
    // way asks first; when the person confirms, the run is stopped after a
    // whole line and the program ends non-zero once its tables are closed.
    void OnOK() override;
    void OnCancel() override;
    void LoadRealValueTable();
    void RunBatchCommandLine();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnTabSelChange(NMHDR* header, LRESULT* result);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // False when a run is under way and the closing is put off or refused.
    bool closeMayGoOn();
    CWizDialog* createPage(int tab);
    CWizDialog* newPage(int tab);
    CWizDialog* pages_[kTabCount] = {};
};
