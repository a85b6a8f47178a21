// The "Static" tab page (llherroRTKStatic, template resources::IDD_STATIC):
// position accuracy of receiver logs recorded at known points. The page
// lists logs with a board type and a process type each, keeps the edited,
// master and slave reference positions (bound to the process-wide
// RealValueTable, whose file it rewrites), computes mean positions
// ("Generate"), converts degrees to and from a marked degrees-minutes-seconds
// text ("Transfer") and runs "Process": a worker extracts every log into its
// tables and runs the plotting program Zembrik on each. The run logic itself
// lives in static_process_run.h, static_generate.h and reference_positions.h;
// this class binds it to the controls.
//
// Started by the main dialog's "static" batch mode (m_batchMode) or with
// "-RS -PATH <folder>" (m_autoRun), the page ends the process itself when
// its run is over: 0 when the run did its work, kStaticExitRefused when it
// refused, kStaticExitIncomplete when the run went through but lost
// something (a log not read, a folder, table, copy or file not made or not
// written whole, a plotting run that ended with a status other than 0; each
// named on standard error), kStaticExitPlotterMissing when nothing was lost
// but the plotting program or the report template was not there. A loss
// wins over what is missing (see run_status.h).
//
// Ownership: the page owns everything it holds; the auto-test configuration
// of an "-RS" start lives as long as the page.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/pages/accuracy/static_process_run.h"
#include "app/pages/common/run_under_way.h"
#include "app/shell/auto_test_config.h"
#include "app/shell/file_util.h"
#include "widgets/wiz_dialog.h"

// Listed logs the page holds.
constexpr int kStaticMaxLogs = 100;
// Command-line words the page keeps.
constexpr int kStaticMaxWords = 32;

// End statuses of batch and automatic runs of the page.
constexpr int kStaticExitRefused = 1;
constexpr int kStaticExitPlotterMissing = 4;
constexpr int kStaticExitIncomplete = 5;

class llherroRTKStatic : public CWizDialog {
public:
    explicit llherroRTKStatic(CWnd* parent = nullptr);
    ~llherroRTKStatic() override;

    // Control ids the page's code uses.
    enum : int {
        IDC_LOG_PATH = 1000, IDC_OPEN = 1001, IDC_SAVE_PATH = 1002, IDC_SET_SAVE_PATH = 1003, IDC_PROCESS = 1004,
        IDC_LOG_FOLDER = 1005, IDC_FILE_LIST = 1006, IDC_DELETE_ALL = 1007, IDC_MODIFY = 1008,
        IDC_BOARD_TYPE = 1009, IDC_DELETE_ONE = 1014, IDC_EDIT_LAT = 1015, IDC_EDIT_LON = 1016,
        IDC_EDIT_HEIGHT = 1017, IDC_REAL_VALUE_TYPE = 1018, IDC_ADD = 1019, IDC_DELETE = 1020, IDC_NEW_NAME = 1021,
        IDC_GENERATE = 1087, IDC_STATUS = 1130, IDC_COPY_ASCII = 1140, IDC_PPPPOS = 1159, IDC_TRANSFER = 1170,
        IDC_DEL_TXT = 1180, IDC_DEL_FIG = 1181, IDC_MATCH = 1186, IDC_PSRPOS = 1187, IDC_RTKPOS = 1188,
        IDC_BESTPOS = 1189, IDC_CRC = 1212, IDC_NMEA_CRC = 1213, IDC_DAY_OF_WEEK = 1252, IDC_LON_LABEL = 1265,
        IDC_PROCESS_TYPE = 1275, IDC_REPORT = 1308, IDC_MASTER = 1391, IDC_SLAVE_LABEL = 1393, IDC_SLAVE = 1394,
        IDC_MASTER_LAT = 1395, IDC_SLAVE_LAT = 1396, IDC_MASTER_LON = 1397, IDC_SLAVE_LON = 1398,
        IDC_MASTER_HEIGHT = 1399, IDC_SLAVE_HEIGHT = 1400, IDC_GGA = 1403, IDC_PPP = 1404, IDC_CHANGE_PATH = 1405,
        IDC_MATCH_H = 1406,
    };
    // The 40 controls a processing run disables and its end gives back.
    static const int kRunControls[40];

    CListCtrl m_fileList;
    CComboBox m_comboRealValueType;
    CComboBox m_comboMaster;
    CComboBox m_comboSlave;
    unsigned char m_fileCount = 0;
    CFileUtil m_fileUtil;
    char m_lastPath[1024] = {};
    char m_lastDrive[3] = {};
    char m_lastDir[1024] = {};
    char m_lastName[1024] = {};
    char m_lastExt[10] = {};
    char m_savePath[1024] = {};
    CString m_plotBatPath;
    CString m_workDir;
    int m_batchMode = 0;
    CString m_plotToolPath;
    CString m_realValuePath;
    CString m_reportTemplatePath;
    const char* const* m_colorNames = nullptr;  // 11 colour names in KmlColorIndex order
    char m_logDir[kStaticMaxLogs][1024] = {};
    char m_logName[kStaticMaxLogs][1024] = {};
    char m_logNameExt[kStaticMaxLogs][1024] = {};
    char m_logPath[kStaticMaxLogs][1024] = {};
    char m_outDir[kStaticMaxLogs][1024] = {};
    char m_copiedPath[kStaticMaxLogs][1024] = {};
    int m_started[kStaticMaxLogs] = {};
    // One entry more than the list holds: the entry at m_fileCount is the
    // board type for the next log to be added.
    int m_boardType[kStaticMaxLogs + 1] = {};
    int m_processType[kStaticMaxLogs] = {};
    int m_dmsShown = 0;
    int m_copyAscii = 0;
    int m_genMatch = 0, m_genPsrPos = 0;
    int m_crcCheck = 1;
    int m_nmeaCrcCheck = 1;
    int m_genRtkPos = 0, m_genBestPos = 0, m_genPppPos = 0, m_genGga = 0, m_genMatchH = 0;
    int m_reportWanted = 0;
    int m_dayOfWeek = 0;  // "DayOfWeek" as the last "Process" took it
    char m_timeText[20] = {};
    double m_masterLat = 0, m_masterHeight = 0, m_masterLon = 0;
    double m_slaveLat = 0, m_slaveHeight = 0, m_slaveLon = 0;
    double m_editLat = 0, m_editHeight = 0, m_editLon = 0;
    int m_argc = 0;
    CString m_argv[kStaticMaxWords];
    int m_autoRun = 0;
    int m_perfStatHeaderPending = 1;
    // The configuration of an "-RS" start (null otherwise).
    CAutoTestConfig* m_autoConfig = nullptr;
    // True once the set-up ran to its end (it always does).
    bool m_setUpComplete = false;
    // False when "AllRealValue.txt" was missing or not readable and writable
    // at set-up: batch and automatic runs refuse then.
    bool m_realValueFileReady = false;
    // The end status of the last processing run (0, or one of the statuses above).
    int m_lastRunStatus = 0;
    // What the last processing run could not do (shown when its end message is
    // handled; written and read on the user-interface thread only).
    std::vector<std::string> m_runProblems;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Appends one log with the board type shown in the combo; false (with a
    // message) when the list is full or the path does not fit. A relative
    // path is made absolute against the working folder.
    bool AddLogFile(CString path);
    // The end status of a run: a refusal, then a loss (kStaticExitIncomplete)
    // wins over a missing plotting program or report template
    // (kStaticExitPlotterMissing).
    static int RunEndStatus(bool refused, bool lost, bool somethingMissing);
    // Adds every ".log", ".LOG", ".Log" and ".ASC" file of a folder whose name
    // ends in "ap" before its extension; -1 for an empty folder text.
    int AddLogFolder(CString folder);
    void FillRealValueCombos();
    void SelectFirstRealValue();
    static UINT StaticProcessThread(LPVOID parameter);
    // "CompareEphema" on the first listed log: the ephemeris comparison of
    // the first two logs, on this (the user-interface) thread.
    void CompareEphemeris();

    afx_msg void OnOpenAsciiFile();
    afx_msg void OnSetSavePath();
    afx_msg void OnBrowseLogFolder();
    afx_msg void OnDeleteAllItems();
    afx_msg void OnDeleteOneItem();
    afx_msg void OnSelectBoardType();
    afx_msg void OnSelectProcessType();
    afx_msg void OnSelectRealValue();
    afx_msg void OnAddRealValue();
    afx_msg void OnModifyRealValue();
    afx_msg void OnDeleteRealValue();
    afx_msg void OnGenerate();
    afx_msg void OnProcess();
    afx_msg void OnTransfer();
    afx_msg void OnCopyAsciiFiles();
    afx_msg void OnCrcCheck();
    afx_msg void OnNmeaCrcCheck();
    afx_msg void OnNoAction();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    // The page's settings as a run reads them (members and controls).
    accuracy::StaticRunSettings runSettings();
    void newTimeText();
    void clearLogList();
    void enableRunControls(BOOL enable);
    // True when the reference-position table was read whole; otherwise says
    // so in a message: a table read in part is never written back.
    bool realValueTableKept();
    void rewriteRealValueFile(bool elevenDecimals);
    // Ends the process of a batch or automatic run with the status.
    void endUnattendedRun(int status);
    // "Process" refused before anything was done: the message (none when
    // it was told already), and the end of a batch or automatic run.
    void refuseProcess(const char* message);
    std::unique_ptr<CAutoTestConfig> autoConfig_;

    // One processing run as its worker sees it: a copy of the settings and
    // flags taken on the user-interface thread when the run starts, and the
    // results, handed back with the end message (WM_USER + 1).
    struct ProcessJob {
        accuracy::StaticRunSettings settings;
        int crcCheck = 1;
        int nmeaCrcCheck = 1;
        int headerPending = 1;
        bool autoRun = false;
        // Counted from the click until the worker has stopped extracting and plotting.
        pages::RunUnderWay run;
        accuracy::StaticRunResult result;
        int status = 0;
    };
    // Applies the results of the finished run to the page (user-interface thread).
    void takeProcessResults();
    std::mutex processHandOver_;
    std::unique_ptr<ProcessJob> processJob_;   // for the worker to take
    std::unique_ptr<ProcessJob> processDone_;  // for the page to take
};
