// The "Initial" tab page (PPSReacquisition, template resources::IDD_INITIAL):
// start-up and PPS tests of a receiver. The user lists either PPS CSV files
// of a frequency counter or receiver logs, each log described by a process
// set (log, process and chip type, signal state, time, repetitions, one or
// two reference positions). "Process" hands them to the outside programs:
// Bralmor for the CSV files, Gristane (with Pomerly and Molvane beside it)
// for the sets, one after the other, on the user-interface thread. The file
// texts live in initial_run.h.
//
// Driven by the main dialog's "test" batch mode (m_batchFlag), the page ends
// the process itself when its run is over: 0 when the run did its work,
// kInitialExitRefused when it refused, kInitialExitProgramMissing when the
// files were prepared but an outside program was not there,
// kInitialExitIncomplete when a folder or file could not be made (each named
// on standard error).
#pragma once

#include <string>
#include <vector>

#include "app/pages/receiver_tests/initial_run.h"
#include "app/shell/file_util.h"
#include "widgets/wiz_dialog.h"

constexpr int kInitialExitRefused = 1;
constexpr int kInitialExitProgramMissing = 4;
constexpr int kInitialExitIncomplete = 5;

class PPSReacquisition : public CWizDialog {
public:
    explicit PPSReacquisition(CWnd* parent = nullptr);

    enum : int {
        IDC_TEST_TIMES = 1004, IDC_PROCESS = 1087, IDC_CONNECT = 1123, IDC_COPY_DATA = 1140, IDC_CSV_PATH = 1141,
        IDC_OPEN_CSV = 1142, IDC_LOG_PATH = 1143, IDC_OPEN_FILE = 1144, IDC_SET_SAVE_PATH = 1157,
        IDC_SAVE_PATH = 1158, IDC_DELETE_ONE = 1159, IDC_DELETE_ALL = 1160, IDC_SET_LIST = 1161,
        IDC_STATUS = 1162, IDC_METHOD = 1169, IDC_OFF_TIME = 1174, IDC_ON_TIME = 1175, IDC_DISCONNECT = 1193,
        IDC_PROCESS_TYPE = 1276, IDC_CHIP_TYPE = 1278, IDC_LAT1 = 1281, IDC_LON1 = 1282, IDC_HEIGHT1 = 1283,
        IDC_REAL_VALUE = 1287, IDC_POS1_LABEL = 1288, IDC_LOG_TYPE = 1290, IDC_LAT2 = 1291, IDC_LON2 = 1292,
        IDC_HEIGHT2 = 1293, IDC_LAT2_LABEL = 1294, IDC_LON2_LABEL = 1295, IDC_HEIGHT2_LABEL = 1296,
        IDC_ROVER_POS = 1297, IDC_ROVER_LABEL = 1298, IDC_ADD = 1304, IDC_REPORT = 1308,
    };

    CFileUtil m_fileUtil;
    char m_timeText[20] = {};
    int m_csvSet = 0;
    int m_asciiSet = 0;
    std::string m_chosenPath;  // paths are held whole, however long
    std::string m_outputFolder;
    char m_chosenExt[10] = {};
    CString m_workingFolder;
    CString m_bralmorPath, m_gristanePath, m_pomerlyPath, m_molvanePath;
    CListCtrl m_setList;
    int m_ppsMethod = 1;
    int m_copyFlag = 0;
    inittest::ProcessSet m_sets[inittest::kMaxSets] = {};
    CComboBox m_comboRealValue;
    CComboBox m_comboRoverPos;
    CString m_parameterText;
    int m_batchFlag = 0;
    float m_onTime = 0;
    float m_offTime = 0;
    int m_testTimes = 0;
    double m_lat1 = 0, m_lon1 = 0, m_height1 = 0;
    double m_lat2 = 0, m_lon2 = 0, m_height2 = 0;
    // False while "Config/parameter.txt" could not be read.
    bool m_parameterRead = false;
    // Why "Config/parameter.txt" was not read whole (a read that failed
    // partway, a file that changed while it was read); "" otherwise.
    std::string m_parameterLoss;
    // The end status of the last run (0, or one of the statuses above).
    int m_lastRunStatus = 0;

    BOOL OnInitDialog() override;

    // Reads "Config/parameter.txt" whole into the parameter text; false
    // (after its message, when asked for) when it cannot be opened, and
    // false with m_parameterLoss set when it was not read whole.
    bool ReadParameterFile(bool sayWhenMissing);
    void FillReferenceCombos();
    void RunPpsSets();
    void RunInitialSets();
    void WriteControlFile(inittest::ProcessSet& set);
    void WriteInitialCommandBat(inittest::ProcessSet& set, int slot);

    afx_msg void OnBnClickedOpenPpsCsv();
    afx_msg void OnBnClickedOpenFile();
    afx_msg void OnBnClickedAdd();
    afx_msg void OnBnClickedDeleteOne();
    afx_msg void OnBnClickedDeleteAll();
    afx_msg void OnBnClickedSetSavePath();
    afx_msg void OnBnClickedProcess();
    afx_msg void OnBnClickedCopyDataFiles();
    afx_msg void OnBnClickedConnectSignal();
    afx_msg void OnBnClickedDisconnectSignal();
    afx_msg void OnSelchangeMethod();
    afx_msg void OnSelendokProcessType();
    afx_msg void OnSelchangeLogType();
    afx_msg void OnSelchangeRealValue();
    afx_msg void OnSelchangeRoverPos();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    // Adds one chosen path (CSV state); the refusals of "Open PPS CSVFile" after the dialog.
    void addCsvFile(const std::string& path);
    // What the run could not do; shown (or written to standard error) when it is over.
    std::vector<std::string> runProblems_;
    void finishRun(int status);
    void endUnattendedRun(int status);
};
