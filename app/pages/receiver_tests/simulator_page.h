// The "Simulator" tab page (SimulatorProDlg, template resources::IDD_SIMULATOR):
// receiver logs recorded against a GNSS signal simulator. The user picks the
// scenario file, the simulator type, the time differences between simulator
// and receiver and up to 100 logs; "StartProcess" starts SimulatorWorker,
// which runs the outside preprocessing program Molvane on the scenario, then
// the outside processor Nuvestra once per log (one after another when
// "Ruskell" is ticked, else all at once), and posts WM_USER + 1, on which
// the page resets itself. The file texts live in simulator_run.h.
//
// The worker reads the run's settings from a copy the page makes before it
// starts (the inputs are disabled for the whole run); the only member both
// threads touch, the last run folder and
// the run's problems, are locked.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/pages/receiver_tests/simulator_run.h"
#include "widgets/wiz_dialog.h"

class SimulatorProDlg : public CWizDialog {
public:
    explicit SimulatorProDlg(CWnd* parent = nullptr);

    enum : int {
        IDC_START_PROCESS = 1004, IDC_OPEN_SMLT_FILE = 1087, IDC_OPEN_ASCII = 1088, IDC_RUSKELL = 1140,
        IDC_SMLT_TYPE = 1338, IDC_SMLT_PATH = 1344, IDC_LOG_PATH = 1345, IDC_GPST_DIFF = 1346,
        IDC_UTC_DIFF = 1347, IDC_LOG_LIST = 1349, IDC_DELETE_ONE = 1350, IDC_DELETE_ALL = 1351,
        IDC_STATUS = 1353, IDC_START_SOW = 1354, IDC_START_LABEL = 1355, IDC_START_UNIT = 1356,
    };
    // The controls a run disables and its end gives back.
    static const int kRunControls[13];

    CListCtrl m_logList;
    CComboBox m_simulatorType;
    double m_gpstDiff = 0.0;
    double m_utcDiff = simtest::kGpsUtcLeapSeconds;
    simtest::SimulatorLogEntry m_logs[simtest::kMaxLogs];
    int m_logCount = 0;
    std::string m_scenarioPath;  // held whole, however long
    double m_startSow = 0.0;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The folder of the current or last run.
    std::string OutputFolder() const;

    static UINT SimulatorWorker(LPVOID parameter);

    afx_msg void OnBnClickedOpenSmltFile();
    afx_msg void OnBnClickedOpenAscii();
    afx_msg void OnBnClickedDeleteOne();
    afx_msg void OnBnClickedDeleteAll();
    afx_msg void OnBnClickedStartProcess();
    afx_msg void OnSelchangeSmltType();
    afx_msg void OnEnChangeGpstDiff();

    // Lists a log as "Open ASCⅡ" does once the file is chosen; false (with
    // a message) when it is listed already, the list is full or the path too long.
    bool AddLog(const std::string& path);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    struct RunSettings {
        std::vector<simtest::SimulatorLogEntry> logs;
        double gpstDiff = 0.0;
        double utcDiff = 0.0;
        double startSow = 0.0;
        bool oneAfterAnother = false;
        std::string workingFolder;
    };
    // Written by the user-interface thread before the worker starts, read by the worker only.
    RunSettings run_;
    // Set by the click that starts a run, cleared when its worker returns.
    std::atomic<bool> runActive_{false};
    mutable std::mutex outputMutex_;
    std::string outputFolder_;
    // What the last run could not do, named when its end is handled.
    std::vector<std::string> runProblems_;
    void enableRunControls(BOOL enable);
};
