// The "AUTO" tab page: an unattended regression test over one test folder.
// The user lists logs, an optional golden log and two reference positions,
// ticks "RTKStatic", "Continue" and "Noise" and presses "Prosess"; a worker
// saves the auto-test configuration into the folder and then starts one copy
// of the program per ticked item, one after the other, each with its switch
// ("-RS", "-CT", "-N"), "-PATH" and the folder, and waits for it to end.
// Messages from the worker: WM_USER+1..3 an item starts, WM_USER+4 the run is
// over, WM_USER+5 the run begins. Started with "-AUTO -PATH <folder>" the
// program runs the sequence against the configuration already in the folder
// and ends itself: 0 when every copy did its work, 1 otherwise.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "widgets/wiz_dialog.h"

constexpr int kAutoMaxWords = 32;

class CAuto : public CWizDialog {
public:
    explicit CAuto(CWnd* parent = nullptr);

    // Starts one copy of the program with the arguments and waits for it; its
    // exit status (-1 when it could not start). Tests put a recorder here.
    std::function<int(const std::vector<std::string>&)> m_runCopy;

    int m_argc = 0;
    CString m_argv[kAutoMaxWords];
    CAutoTestConfig* m_pConfig = nullptr;  // of the last run started by a user (owned by the page)
    double m_latA = 0, m_lonA = 0, m_heightA = 0;
    double m_latB = 0, m_lonB = 0, m_heightB = 0;
    CComboBox m_comboA, m_comboB;
    std::string m_lastPath;  // held whole, however long
    CString m_filePaths[kAutoTestMaxLogs];
    CString m_fileNames[kAutoTestMaxLogs];
    int m_fileCount = 0;
    CListCtrl m_fileList;
    CString m_goldenPath;
    CString m_folder;
    int m_runStatic = 0, m_runContinue = 0, m_runNoise = 0;
    bool m_autoRun = false;
    // Items whose copy failed in the last run ("RTKStatic (exit status 5)").
    std::vector<std::string> m_failedItems;
    // The worst status of the last run's copies (see run_status.h); an
    // automatic run ends with it.
    int m_lastRunStatus = 0;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void AddLogFile(CString path);
    void FillRealValueCombos();
    static UINT AutoTestThread(LPVOID parameter);

    afx_msg void OnAddLogFiles();
    afx_msg void OnGoldenFile();
    afx_msg void OnSelectPositionA();
    afx_msg void OnSelectPositionB();
    afx_msg void OnProcess();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void copyPosition(CComboBox& combo, bool alsoA);
    std::unique_ptr<CFont> statusFont_;
    std::unique_ptr<CAutoTestConfig> ownedConfig_;

    // One run as its worker sees it, copied when the run starts.
    struct AutoJob {
        CString folder;
        bool autoRun = false;
        bool ticked[3] = {};  // RTKStatic, Continue, Noise
        std::function<int(const std::vector<std::string>&)> runCopy;
        std::unique_ptr<CAutoTestConfig> config;  // to be saved into the folder (a run started by a user)
    };
    std::mutex handOver_;
    std::unique_ptr<AutoJob> pendingJob_;         // for the worker to take
    std::vector<std::string> finishedFailures_;   // for the page to take with WM_USER + 4
    int finishedStatus_ = 0;                      // likewise
};
