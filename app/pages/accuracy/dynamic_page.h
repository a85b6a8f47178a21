// The "Dynamic" tab page (llherroRTKDynamic, template resources::IDD_DYNAMIC):
// position, velocity and attitude errors of logs recorded while moving,
// against reference logs of the same drive. The page lists source and
// reference logs, pairs them pick by pick (a double click in the source list,
// then one in the reference list), keeps the reference solutions chosen for
// Fenwarra and the time window, and runs "Process": a worker prepares one
// folder per pair and runs Fenwarra there (dynamic_run.h holds the run).
//
// A pair keeps its own copy of the two log paths from the moment it is
// picked, so deleting list rows never changes which logs a pair names.
//
// Ownership: the page owns everything it holds.
#pragma once

#include <atomic>
#include <mutex>

#include "app/pages/accuracy/dynamic_run.h"
#include "app/shell/file_util.h"
#include "platform/base/process.h"
#include "widgets/wiz_dialog.h"

// Logs each list holds.
constexpr int kDynamicMaxLogs = 100;

class llherroRTKDynamic : public CWizDialog {
public:
    explicit llherroRTKDynamic(CWnd* parent = nullptr);
    ~llherroRTKDynamic() override;

    // Control ids the page's code uses.
    enum : int {
        IDC_SRC_PATH = 1000, IDC_REF_PATH = 1002, IDC_OPEN_REF = 1003, IDC_RESULT_PATH = 1004, IDC_SAVE_AS = 1005,
        IDC_DELETE_ALL_PAIRS = 1007, IDC_PROCESS = 1008, IDC_DELETE_ONE_PAIR = 1014, IDC_DELETE_ALL_REF = 1040,
        IDC_DELETE_ALL_SRC = 1046, IDC_CLEAR_ALL = 1052, IDC_DELETE_ONE_REF = 1053, IDC_DELETE_ONE_SRC = 1054,
        IDC_OPEN_SRC = 1124, IDC_SRC_LIST = 1125, IDC_REF_LIST = 1126, IDC_PAIR_LIST = 1127, IDC_FROM_WEEK = 1129,
        IDC_FROM_SECONDS = 1130, IDC_STATUS = 1131, IDC_TO_WEEK = 1132, IDC_TO_SECONDS = 1133, IDC_REPORT = 1140,
        IDC_SRC_TYPE = 1232, IDC_REF_TYPE = 1233, IDC_VEL_TYPE = 1293, IDC_POS_TYPE = 1294, IDC_ATT_TYPE = 1295,
    };
    // Row of a pair whose log was deleted from its list.
    static constexpr unsigned char kNoRow = 0xFF;

    CFileUtil m_fileUtil;
    CListCtrl m_srcList;
    CListCtrl m_refList;
    CListCtrl m_pairList;
    char m_lastPath[1024] = {};
    char m_lastDrive[3] = {};
    char m_lastDir[1024] = {};
    char m_lastName[1024] = {};
    char m_lastExt[10] = {};
    char m_savePath[1024] = {};
    int m_srcCount = 0;
    int m_refCount = 0;
    int m_pairPicks = 0;
    // One entry more than a list holds: the entry at the count is the type of the next log.
    int m_srcType[kDynamicMaxLogs + 1] = {};
    int m_refType[kDynamicMaxLogs + 1] = {};
    int m_posType[accuracy::kDynamicMaxPairs] = {};
    int m_velType[accuracy::kDynamicMaxPairs] = {};
    int m_attType[accuracy::kDynamicMaxPairs] = {};
    char m_srcDir[kDynamicMaxLogs][1024] = {};
    char m_srcName[kDynamicMaxLogs][1024] = {};
    char m_srcNameExt[kDynamicMaxLogs][1024] = {};
    char m_srcPath[kDynamicMaxLogs][1024] = {};
    char m_refDir[kDynamicMaxLogs][1024] = {};
    char m_refName[kDynamicMaxLogs][1024] = {};
    char m_refNameExt[kDynamicMaxLogs][1024] = {};
    char m_refPath[kDynamicMaxLogs][1024] = {};
    // List rows of the source and the reference of each pair (kNoRow once deleted).
    unsigned char m_pairRows[accuracy::kDynamicMaxPairs][2] = {};
    CString m_pickText[3];  // source name, reference name, pair number of the pair being picked
    CString m_pairName[accuracy::kDynamicMaxPairs];
    CString m_pairDir[accuracy::kDynamicMaxPairs];
    CString m_workDir;
    CString m_toolPath, m_toolName;
    CString m_extractToolPath, m_extractToolName;
    CString m_pairBats[100];
    // The two logs of each pair, taken when the pair is picked.
    CString m_pairSrcPath[accuracy::kDynamicMaxPairs];
    CString m_pairRefPath[accuracy::kDynamicMaxPairs];
    char m_timeText[20] = {};
    int m_pairStarted[accuracy::kDynamicMaxPairs] = {};
    platform::ProcessHandle m_pairProcesses[accuracy::kDynamicMaxPairs];
    int m_fromWeek = 0;
    int m_toWeek = 0;
    double m_fromSeconds = 0.0;
    double m_toSeconds = 0.0;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Appends one log to the source or reference list with the type its
    // combo shows; false (with a message) when the list is full or the path
    // does not fit.
    bool AddSourceLog(const CString& path);
    bool AddReferenceLog(const CString& path);
    static UINT ProcessThread(LPVOID parameter);

    afx_msg void OnOpenSrcFile();
    afx_msg void OnOpenRefFile();
    afx_msg void OnSaveAs();
    afx_msg void OnDeleteOneSrc();
    afx_msg void OnDeleteAllSrc();
    afx_msg void OnDeleteOneRef();
    afx_msg void OnDeleteAllRef();
    afx_msg void OnDeleteOnePair();
    afx_msg void OnDeleteAllPairs();
    afx_msg void OnClearAll();
    afx_msg void OnDblclkSrcList(NMHDR* header, LRESULT* result);
    afx_msg void OnDblclkRefList(NMHDR* header, LRESULT* result);
    afx_msg void OnSelectSrcType();
    afx_msg void OnSelectRefType();
    afx_msg void OnSelectPosType();
    afx_msg void OnSelectVelType();
    afx_msg void OnSelectAttType();
    afx_msg void OnBnClickedProcess();
    afx_msg void OnReportBox();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    // Which list a log operation works on.
    struct LogList {
        CListCtrl& list;
        int& count;
        int* types;
        char (*dir)[1024];
        char (*name)[1024];
        char (*nameExt)[1024];
        char (*path)[1024];
        int editId;
        int comboId;
        int side;  // 0 source, 1 reference (column of m_pairRows)
        const char* (*typeText)(int);
    };
    LogList sources();
    LogList references();
    bool addLog(LogList l, const CString& path);
    void deleteOneLog(LogList l, const char* emptyMessage);
    void deleteAllLogs(LogList l);
    void selectType(LogList l);
    void selectReference(int comboId, int* types);
    void openLogs(LogList l, bool multiple);
    void emptyPair(int k);
    void newTimeText();

    // The run handed from the button to the worker and its result back.
    std::mutex runMutex_;
    accuracy::DynamicRunSettings runSettings_;
    accuracy::DynamicRunResult runResult_;
    // Set by the click that starts a run, cleared when its worker returns.
    std::atomic<bool> runActive_{false};
};
