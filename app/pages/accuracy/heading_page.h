// The "Heading" tab page (Heading, template resources::IDD_HEADING): tests of
// dual-antenna heading receivers with the outside heading processor Caskaro.
// The page lists source logs, reference logs and pairs (a double click in the
// source list, then one in the reference list), takes the base, ANT1 and ANT2
// positions from the reference-position table, and runs "Process" on its
// user-interface thread: a static run per source log against the three
// positions and the true heading, or a dynamic run per pair (the type flag of
// reference entry 0 chooses; heading_run.h holds both runs).
//
// Started by the main dialog's "heading" batch mode (m_autoMode), the page
// ends the process after its run: 0 when the run did its work,
// kHeadingExitRefused when it refused, kHeadingExitProgramMissing when the
// files were prepared but Caskaro was not there, kHeadingExitIncomplete when
// a folder or file could not be made (each named on standard error).
//
// Ownership: the page owns everything it holds.
#pragma once

#include "app/pages/accuracy/heading_run.h"
#include "app/shell/file_util.h"
#include "platform/base/process.h"
#include "widgets/wiz_dialog.h"

// Logs each list holds.
constexpr int kHeadingMaxLogs = 100;

// End statuses of batch runs of the page.
constexpr int kHeadingExitRefused = 1;
constexpr int kHeadingExitProgramMissing = 4;
constexpr int kHeadingExitIncomplete = 5;

class Heading : public CWizDialog {
public:
    explicit Heading(CWnd* parent = nullptr);
    ~Heading() override;

    // Control ids the page's code uses.
    enum : int {
        IDC_FILE_GROUP = 1043, IDC_SOURCE_GROUP = 1044, IDC_REF_GROUP = 1045, IDC_PAIR_GROUP = 1047,
        IDC_OPEN_SOURCE = 1087, IDC_OPEN_REF = 1088, IDC_REPORT = 1140, IDC_SOURCE_PATH = 1235, IDC_TYPE = 1236,
        IDC_PROCESS = 1237, IDC_REF_PATH = 1238, IDC_SOURCE_LIST = 1239, IDC_REF_LIST = 1240, IDC_PAIR_LIST = 1241,
        IDC_DELETE_ONE_SOURCE = 1242, IDC_DELETE_ONE_REF = 1243, IDC_DELETE_ALL_SOURCES = 1244,
        IDC_DELETE_ALL_REFS = 1245, IDC_DELETE_ONE_PAIR = 1246, IDC_DELETE_ALL_PAIRS = 1247, IDC_SAVE_AS = 1248,
        IDC_OUTPUT_FOLDER = 1249, IDC_STATUS = 1250, IDC_CLEAR_ALL = 1251, IDC_BASE_LAT = 1253, IDC_BASE_LON = 1254,
        IDC_BASE_HEIGHT = 1255, IDC_BASE_LABEL = 1256, IDC_BASE_LAT_LABEL = 1257, IDC_BASE_LON_LABEL = 1258,
        IDC_ANT1_LAT = 1259, IDC_ANT1_LON = 1260, IDC_ANT1_HEIGHT = 1261, IDC_BASE_HEIGHT_LABEL = 1262,
        IDC_ANT1_LABEL = 1263, IDC_ANT1_LAT_LABEL = 1264, IDC_ANT1_LON_LABEL = 1265, IDC_ANT1_HEIGHT_LABEL = 1266,
        IDC_REF_FILE_LABEL = 1267, IDC_ANT1_STATION = 1268, IDC_BASE_STATION = 1269, IDC_ANT2_LAT = 1270,
        IDC_ANT2_LON = 1271, IDC_ANT2_HEIGHT = 1272, IDC_ANT2_LON_LABEL = 1273, IDC_ANT2_LAT_LABEL = 1274,
        IDC_ANT2_HEIGHT_LABEL = 1275, IDC_ANT2_LABEL = 1276, IDC_ANT2_STATION = 1277, IDC_TRUE_HEADING = 1402,
        IDC_SOURCE_KIND = 1407, IDC_REF_KIND = 1408, IDC_SOURCE_KIND_LABEL = 1409, IDC_REF_KIND_LABEL = 1410,
    };
    // Shown only for static tests (the positions) and only for dynamic tests.
    static const int kStaticControls[24];
    static const int kDynamicShownControls[7];
    static const int kDynamicEnabledControls[8];

    CListCtrl m_sourceList;
    CListCtrl m_refList;
    CListCtrl m_pairList;
    CComboBox m_ant1Station;
    CComboBox m_baseStation;
    CComboBox m_ant2Station;
    CComboBox m_sourceKind;
    CComboBox m_refKind;
    CFileUtil m_fileUtil;

    int m_sourceCount = 0;
    char m_sourcePath[kHeadingMaxLogs][1024] = {};
    char m_sourceDir[kHeadingMaxLogs][1024] = {};
    char m_sourceName[kHeadingMaxLogs][1024] = {};
    char m_sourceNameExt[kHeadingMaxLogs][1024] = {};
    // One entry more than a list holds: the entry at the count is the next log's.
    int m_sourceType[kHeadingMaxLogs + 1] = {};
    int m_refCount = 0;
    char m_refPath[kHeadingMaxLogs][1024] = {};
    char m_refDir[kHeadingMaxLogs][1024] = {};
    char m_refName[kHeadingMaxLogs][1024] = {};
    char m_refNameExt[kHeadingMaxLogs][1024] = {};
    int m_refType[kHeadingMaxLogs + 1] = {};
    int m_pickCount = 0;
    CString m_pairName[accuracy::kHeadingMaxRuns];
    CString m_pairSourcePath[accuracy::kHeadingMaxRuns];
    CString m_pairRefPath[accuracy::kHeadingMaxRuns];
    CString m_runFolder[accuracy::kHeadingMaxRuns];
    CString m_pickedName[2];  // source and reference name of the pair being picked
    char m_outputFolder[1024] = {};
    char m_lastPath[1024] = {};
    char m_timeText[20] = {};
    CString m_workDir;
    CString m_toolName;
    CString m_toolPath;
    int m_autoMode = 0;
    double m_baseLat = 0, m_baseLon = 0, m_baseHeight = 0;
    double m_ant1Lat = 0, m_ant1Lon = 0, m_ant1Height = 0;
    double m_ant2Lat = 0, m_ant2Lon = 0, m_ant2Height = 0;
    CString m_batchFiles[100];
    int m_started[accuracy::kHeadingMaxRuns] = {};
    platform::ProcessHandle m_processes[accuracy::kHeadingMaxRuns];
    // The end status of the last run (0, or one of the statuses above).
    int m_lastRunStatus = 0;

    BOOL OnInitDialog() override;

    // Refills the base, ANT1 and ANT2 combo boxes with every name of RealValueTable.
    void FillStationCombos();
    // Appends one source log as "Open" does; false (with a message) when the
    // list is full or the path does not fit.
    bool AddSourceLog(const CString& path);

    afx_msg void OnBnClickedOpenSource();
    afx_msg void OnBnClickedOpenReference();
    afx_msg void OnSelchangeType();
    afx_msg void OnDblclkSourceList(NMHDR* header, LRESULT* result);
    afx_msg void OnDblclkReferenceList(NMHDR* header, LRESULT* result);
    afx_msg void OnBnClickedDeleteOneSource();
    afx_msg void OnBnClickedDeleteAllSources();
    afx_msg void OnBnClickedDeleteOneReference();
    afx_msg void OnBnClickedDeleteAllReferences();
    afx_msg void OnBnClickedDeleteOnePair();
    afx_msg void OnBnClickedDeleteAllPairs();
    afx_msg void OnBnClickedSaveAs();
    afx_msg void OnBnClickedClearAll();
    afx_msg void OnSelchangeStation();
    afx_msg void OnSelchangeAnt1Station();
    afx_msg void OnSelchangeAnt2Station();
    afx_msg void OnSelchangeRefHeadingKind();
    afx_msg void OnBnClickedProcess();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    struct LogList {
        CListCtrl& list;
        int& count;
        int* types;
        char (*path)[1024];
        char (*dir)[1024];
        char (*name)[1024];
        char (*nameExt)[1024];
        int editId;
        bool withType;  // the reference list has a "TYPE" column
    };
    LogList sources();
    LogList references();
    bool addLog(LogList l, const CString& path);
    void deleteOneLog(LogList l, const char* emptyMessage);
    void deleteAllLogs(LogList l);
    void emptyPair(int k);
    bool dynamicShown() const;
    void showLayout(bool dynamic);
    void newTimeText();
    accuracy::HeadingRunSettings runSettings();
    void ProcessStatic();
    void ProcessDynamic();
    void endRun(const accuracy::HeadingRunResult& result);
    int m_shownType = 0;  // the row of "Type" the layout shows
};
