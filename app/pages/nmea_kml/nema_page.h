// The "Nema" tab page (Nema, template resources::IDD_NEMA): lists receiver
// logs with a colour, a data type and a board type each and, with
// "Process", either turns every listed log into a KML track (mix_log.h,
// kml_writers.h) with the track icons copied beside it, or extracts NMEA
// and GGA sentences in a time window and splits logs by a string or a
// period (nmea_extract.h). Everything runs on the user-interface thread.
//
// The "kml" batch mode (nema_batch.h) fills entry 0 and calls OnProcess;
// with the batch flag set the page shows no closing message and leaves
// the list as it is, and the batch mode ends the process from the outcome
// (m_lastRunFailures). In the window a KML run's closing message says
// "Successfully" only when every log went through; otherwise it says how
// many failed, or that something was lost; a log's "Fail To Process"
// message names why it failed. Every run ends with a status that says how
// it ended: finished, failed (the log and why) or refused. Both runs are
// runs under way (run_under_way.h): a stop ends them after the line they
// are reading, also while one of their boxes is up, and the program then
// ends with kStoppedRunStatus.
//
// Ownership: the page owns everything it holds, the embedded window-less
// llherroRTKStatic object (whose colour-name table the INS writer reads)
// included.
#pragma once

#include "app/pages/accuracy/static_page.h"
#include "app/pages/common/run_status.h"
#include "app/pages/nmea_kml/nmea_epoch_collector.h"
#include "app/shell/file_util.h"
#include "widgets/wiz_dialog.h"

// Entries of the per-file arrays; the list holds one fewer, since the
// selection handlers write the entry one past the last listed file.
constexpr int kNemaEntries = 100;
constexpr int kNemaMaxFiles = 99;
constexpr int kNemaDataTypeCount = 21;
constexpr int kNemaBoardTypeCount = 5;

class Nema : public CWizDialog {
public:
    explicit Nema(CWnd* parent = nullptr);
    ~Nema() override;

    enum : int {
        IDC_OPEN = 1087, IDC_NEMA = 1140, IDC_SPLIT_BY_PERIOD = 1123, IDC_START_TIME = 1185,
        IDC_PATH = 1198, IDC_FILE_LIST = 1199, IDC_GEN_KML_GROUP = 1207, IDC_COLOR_LABEL = 1209,
        IDC_DATA_TYPE_LABEL = 1211, IDC_GGA_E4 = 1213, IDC_COLOR = 1214, IDC_DATA_TYPE = 1215, IDC_KML = 1216,
        IDC_CRC = 1217, IDC_NMEA_CRC = 1218, IDC_PROCESS = 1219, IDC_STATUS = 1220, IDC_DELETE_ONE = 1221,
        IDC_DELETE_ALL = 1222, IDC_LINE_WIDTH = 1223, IDC_GET_DATA_GROUP = 1224, IDC_GGA = 1225, IDC_GGA_E5 = 1226,
        IDC_END_TIME = 1228, IDC_END_LABEL = 1229, IDC_START_LABEL = 1230, IDC_GGA_E45 = 1231,
        IDC_FREQUENCY = 1232, IDC_BOARD_TYPE = 1234, IDC_SPLIT_BY_STRING = 1289, IDC_FIXED_STRING = 1290,
        IDC_SPLIT = 1291, IDC_PERIOD = 1292,
    };

    CListCtrl m_fileList;
    NmeaEpochCollector m_epochCollector;  // carried, never fed
    CFileUtil m_fileUtil;                 // carried, not used
    llherroRTKStatic m_kmlTools;          // window-less: its colour-name table

    char m_logDir[kNemaEntries][1024] = {};
    char m_logName[kNemaEntries][1024] = {};
    char m_logNameExt[kNemaEntries][1024] = {};
    char m_logPath[kNemaEntries][1024] = {};
    int m_color[kNemaEntries] = {};     // KmlColorIndex 0 .. 10
    int m_dataType[kNemaEntries] = {};  // NemaDataType 1 .. 21
    int m_boardType[kNemaEntries] = {}; // NemaBoardType 1 .. 5

    char m_workPath[1024] = {};
    char m_workDrive[3] = {};
    char m_workDir[1024] = {};
    char m_workName[1024] = {};
    char m_workExt[10] = {};
    char m_splitFolder[1024] = {};

    int m_current = 0;
    int m_lineWidth = 2;
    int m_startTime = 0;
    int m_endTime = 1000000;
    int m_splitKind = 0;  // NemaSplitKind: 1 by string, 2 by period
    int m_splitPeriod = 3600;
    int m_frequency = 0;
    unsigned char m_fileCount = 0;
    int m_batchFlag = 0;
    int m_kml = 0, m_crc = 1, m_nmeaCrc = 1, m_nema = 0, m_gga = 0, m_ggaE4 = 0, m_ggaE5 = 0, m_ggaE45 = 0,
        m_split = 0;

    // Logs of the last run that failed (0 after a run that did all its
    // work); -1 when the run was refused before any log was processed.
    int m_lastRunFailures = 0;
    // What the last KML run lost besides its tracks (icon pictures not copied).
    pages::RunStatus m_lastRunLosses;

    BOOL OnInitDialog() override;

    // Adds one log as Open does; false (with a message) when the list is full
    // or the path is too long.
    bool AddLogFile(const CString& path);

    afx_msg void OnOpen();
    afx_msg void OnSelectColor();
    afx_msg void OnSelectDataType();
    afx_msg void OnProcess();
    afx_msg void OnDeleteOneItem();
    afx_msg void OnDeleteAllItems();
    afx_msg void OnSelectBoardType();
    afx_msg void OnSelectPeriod();
    afx_msg void OnByFixedString();
    afx_msg void OnByFixedTimePeriod();

    // Texts of the combo rows, in row order.
    static const char* const kDataTypeRows[kNemaDataTypeCount];
    static const char* const kBoardTypeRows[kNemaBoardTypeCount];
    static const char* const kPeriodRows[8];
    static const int kPeriodHours[8];

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void runKmlJob();
    void runGetDataJob();
    // The closing message (null: none), the status text, the list emptied.
    void finishRun(const char* message, const char* status = "Status:Finished");
    // A refused input before anything ran: its message, the status says so,
    // and the focus goes to the control `id` (0: none); the list stays.
    void refuseRun(const char* message, int id);
    // A "Get Data" or "Split File" step that failed on a log ends the run:
    // `failure` (the "Fail To Process" words) with the reason `why` below
    // it, and the status says the run failed and why; the list stays.
    void failGetDataRun(const CString& failure, const std::string& why);
    CString controlText(int id) const;
};
