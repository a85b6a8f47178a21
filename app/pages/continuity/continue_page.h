// The "Continue" tab page (CRecordTimeDlg, template resources::IDD_CONTINUE):
// continuity checks of receiver logs. The page lists ASCII logs, ticks the
// log kinds of the group "LogType" and runs "Process": a worker writes, for
// every listed log, one time file per selected log kind and the
// per-satellite subframe files into a folder of its own, then starts the
// continuity tool Jorvenna on that folder and waits for all of them at the
// end (continuity_run.h holds the run; log_kinds.h, line_times.h and
// log_reader.h what it reads and writes).
//
// Started by the main dialog's "continue" batch mode, or with
// "-CT -PATH <folder>" by the "AUTO" page (m_endWhenDone), the page ends the
// process when its run is over: 0 when the run did its work,
// kContinueExitRefused when it refused, kContinueExitToolMissing when the
// time files were made but the continuity tool was not there,
// kContinueExitIncomplete when a log could not be read, a folder or file
// not be made or a tool run failed (each named on standard error).
//
// Ownership: the page owns everything it holds; the auto-test configuration
// of a "-CT" start lives as long as the page.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/pages/common/run_under_way.h"
#include "app/pages/continuity/continuity_run.h"
#include "app/pages/continuity/log_kinds.h"
#include "app/pages/continuity/log_reader.h"
#include "app/shell/auto_test_config.h"
#include "app/shell/file_util.h"
#include "widgets/wiz_dialog.h"

// Listed logs the page holds.
constexpr int kContinueMaxLogs = 100;
// Command-line words the page keeps.
constexpr int kContinueMaxWords = 32;

// End statuses of batch and automatic runs of the page.
constexpr int kContinueExitRefused = 1;
constexpr int kContinueExitToolMissing = 4;
constexpr int kContinueExitIncomplete = 5;

class CRecordTimeDlg : public CWizDialog {
public:
    explicit CRecordTimeDlg(CWnd* parent = nullptr);
    ~CRecordTimeDlg() override;

    // Control ids the page's code uses (the 42 log-kind boxes are in continuity::kLogKindBoxes).
    enum : int {
        IDC_PROCESS = 1, IDC_SELECT_FILE = 1000, IDC_FILE = 1001, IDC_FILE_LIST = 1271, IDC_DELETE_ONE = 1272,
        IDC_DELETE_ALL = 1273, IDC_CRC = 1140, IDC_NMEA_CRC = 1308, IDC_SELECT_ALL = 1309, IDC_CANCEL_ALL = 1327,
        IDC_OTHER_GGA = 1371, IDC_STATUS = 1328,
    };
    // The log-kind boxes a finished run ticks and enables again.
    static const int kBoxesResetAfterRun[37];

    HICON m_hIcon = nullptr;  // the program icon, shown as the page's
    CFileUtil m_fileUtil;
    char m_timeText[20] = {};
    unsigned char m_fileCount = 0;
    char m_lastPath[1024] = {};
    char m_lastDrive[3] = {};
    char m_lastDir[1024] = {};
    char m_lastName[1024] = {};
    char m_lastExt[10] = {};
    char m_outputRoot[1024] = {};
    char m_logDir[kContinueMaxLogs][1024] = {};
    char m_logName[kContinueMaxLogs][1024] = {};
    char m_logNameExt[kContinueMaxLogs][1024] = {};
    char m_logPath[kContinueMaxLogs][1024] = {};
    char m_logOutDir[kContinueMaxLogs][1024] = {};
    BOOL m_started[kContinueMaxLogs] = {};
    CString m_toolName;
    CString m_workDir;
    CString m_toolPath;
    CString m_batchPath[kContinueMaxLogs];
    CString m_secondBatchPath[kContinueMaxLogs];
    CString m_secondToolName;
    CString m_secondToolPath;
    CString m_currentPath;
    CListCtrl m_fileList;
    continuity::LogTimeMask m_logMask;
    BOOL m_endWhenDone = FALSE;
    BOOL m_otherGga = FALSE;
    int m_argc = 0;
    CString m_argv[kContinueMaxWords];
    BOOL m_crcCheck = TRUE;
    BOOL m_nmeaCrcCheck = TRUE;
    // The configuration of a "-CT" start (null otherwise).
    CAutoTestConfig* m_autoConfig = nullptr;
    // Read sizes of the run (tests make them small).
    continuity::LogReadSizes m_readSizes;
    // The end status of the last run and what it could not do.
    int m_lastRunStatus = 0;
    std::vector<std::string> m_runProblems;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Appends one log; false (with a message) when the list is full or the
    // path does not fit.
    bool AddLogFile(CString path);
    // Adds every ".log", ".LOG", ".Log" and ".ASC" file of the folder whose
    // name holds "ap." (the pattern "*ap.*"), in name order; -1 for an empty
    // folder text, else 0.
    int AddLogFolder(CString folder);
    // Sets the bits of every ticked log-kind box (all bits with
    // "SelectAllLog"); never clears one.
    void BuildLogMask();
    // Empties the list's data without touching the list control.
    void ClearLogList();
    // From rows "week seconds value PRN", writes "StatisticsPRN.txt" beside
    // the file: one row "%6d %12.4lf %6d\n" per epoch with its number of
    // rows (the last epoch is not written). 0 for an empty path or a file
    // that cannot be opened, else 1.
    int WritePrnStatistics(CString path);
    static UINT RecordTimeWorker(LPVOID parameter);

    afx_msg void OnSelectAsciiFile();
    afx_msg void OnProcess();
    afx_msg void OnDeleteAllItems();
    afx_msg void OnDeleteOneItem();
    afx_msg void OnSelectAllLog();
    afx_msg void OnCancelAllLog();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void newTimeText();
    void setLogKindBoxes(bool ticked, bool enabled);
    void endUnattendedRun(int status);
    std::unique_ptr<CAutoTestConfig> autoConfig_;
    // Handed between the user-interface thread and the run's worker.
    std::mutex runMutex_;
    std::atomic<bool> runActive_{false};
    continuity::ContinuityRunSettings pendingRun_;
    // Counted from the click; the worker takes it and ends it once its tools have ended.
    std::unique_ptr<pages::RunUnderWay> pendingRunUnderWay_;
    continuity::ContinuityRunResult finishedRun_;
    int finishedStatus_ = 0;
};
