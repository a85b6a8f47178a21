// The "Noise" tab page (GenNoise, template resources::IDD_NOISE): observation
// noise jobs over receiver binary logs. The engineer lists logs, pairs them
// into base-rover pairs ("DD Files") or uses each log alone (self-noise,
// "BR-R" or "RH-R"), sets thresholds, reference coordinates, a time window,
// reference satellites and the base's receiver type, and presses "Process":
// the noise run (noise_run.h) makes one folder per job, writes control.txt
// (noise_control_file.h) and runs the outside noise processor and plotter.
// The lower "MFG" group is the production-line mode (mfg_mode.h): a folder
// of logs, each against a golden log or its neighbour, with verdict lines.
//
// Everything runs on the user-interface thread and blocks it while the
// outside programs run. Started with "-N -PATH <folder>" the page converts
// the configured logs and runs the production batch; the "mfg" batch mode
// calls OnBnClickedMfgProcess. Both end the process themselves: 0 when the
// run did its work, kNoiseExitRefused when it refused (or the configuration
// asks for no noise run), kNoiseExitProgramMissing when an outside program
// was missing (what was prepared stays), kNoiseExitIncomplete when a folder
// or file could not be made. The reason goes to standard error.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/pages/noise/noise_control_file.h"
#include "app/pages/noise/noise_logs.h"
#include "app/shell/auto_test_config.h"
#include "app/shell/file_util.h"
#include "widgets/wiz_dialog.h"

constexpr int kNoiseMaxLogs = 17;
constexpr int kNoiseMaxPairs = 32;
constexpr int kNoiseMaxWords = 32;
constexpr int kMfgMaxLogs = 100;

constexpr int kNoiseExitRefused = 1;
constexpr int kNoiseExitProgramMissing = 4;
constexpr int kNoiseExitIncomplete = 5;

// Index of the job whose control files are being written.
extern int CurrentJob;
// 1 when the resolved production board runs the extra-data tool Haldune.
extern int HalduneFlag;

class GenNoise : public CWizDialog {
public:
    explicit GenNoise(CWnd* parent = nullptr);
    ~GenNoise() override;

    enum : int {
        IDC_SET_SAVE_PATH = 1001, IDC_LAST_PATH = 1002, IDC_SAVE_FOLDER = 1003, IDC_END_WEEK = 1004,
        IDC_BOARD_TYPE = 1005, IDC_BASE_STATION = 1006, IDC_STATUS = 1013, IDC_PAIR_LIST = 1027,
        IDC_FILE_LIST = 1028, IDC_DELETE_ALL_PAIRS = 1040, IDC_DELETE_ALL_FILES = 1046, IDC_SCENE = 1051,
        IDC_CLEAR_ALL = 1052, IDC_DELETE_ONE_PAIR = 1053, IDC_DELETE_ONE_FILE = 1054, IDC_ELEVATION = 1058,
        IDC_OPEN_BINARY = 1087, IDC_REF_STATION = 1132, IDC_REF_LAT = 1137, IDC_REF_LON = 1138,
        IDC_REF_HEIGHT = 1139, IDC_INIT_LAT = 1141, IDC_INIT_LON = 1142, IDC_INIT_HEIGHT = 1143,
        IDC_INIT_STATION = 1144, IDC_SBAS_IRNSS = 1173, IDC_DEL_TXT = 1182, IDC_DEL_FIG = 1184,
        IDC_START_WEEK = 1185, IDC_START_SECONDS = 1186, IDC_CUT_TIME = 1187, IDC_END_SECONDS = 1188,
        IDC_MFG_FOLDER = 1190, IDC_OPEN_FOLDER = 1191, IDC_MFG_PROCESS = 1192, IDC_GOLDEN_PATH = 1193,
        IDC_GOLDEN_FILE = 1194, IDC_CLEAN_RESULTS = 1200, IDC_ONLY_TXT = 1201, IDC_LOCK_TIME = 1203,
        IDC_CN0 = 1204, IDC_RH_R = 1213, IDC_ONLY_RH = 1214, IDC_INS = 1216, IDC_SUB_SAT_NUM = 1300,
        IDC_SUB_OBS_NUM = 1301, IDC_SUB_MAX_CNO = 1302, IDC_SUB_TOTAL_CNO = 1303, IDC_CLOCK_DRIFT = 1304,
        IDC_BR_R = 1308, IDC_INTERVAL = 1330, IDC_NOISE_TYPE = 1338, IDC_GPS_PRN = 1340, IDC_GLO_PRN = 1341,
        IDC_BD2_PRN = 1342, IDC_REF_XYZ = 1411, IDC_INIT_XYZ = 1412, IDC_TIME = 1413, IDC_REPORT = 1414,
    };

    // Bound controls.
    CComboBox BoardTypeCombo, RefStationCombo, InitStationCombo;
    CListCtrl FileList, PairList;
    CFileUtil FileUtil;

    // Log list.
    CString FileNames[kNoiseMaxLogs];
    CString FilePaths[kNoiseMaxLogs];
    unsigned char FileCount = 0;
    CString LastFilePath;
    // The pieces of the last path split, each held whole however long.
    std::string PathFull, PathDrive, PathDir, PathName, PathExt;

    // Pairs.
    signed char PairMemberCount = 0;
    unsigned char PairMemberFile[2 * kNoiseMaxPairs] = {};
    CString PairLogPaths[2 * kNoiseMaxPairs];
    CString PairNames[kNoiseMaxPairs];
    CString JobFolders[kNoiseMaxPairs];
    CString PairWork[3];

    // Run folders, tools and batch files.
    CString WorkFolder, SaveFolder, RunFolder;
    char TimeText[20] = {};
    CString ProcessorExe, ProcessorPath, PlotterExe, PlotterPath;
    CString NoiseReportTemplate, MfgResultTemplate;
    CString WorkNoiseBatch, WorkPlotBatch, WorkCleanupBatch;
    CString NoiseBatchPaths[kNoiseMaxPairs], PlotBatchPaths[kNoiseMaxPairs], CleanupBatchPaths[100];
    int RunStarted[kNoiseMaxPairs] = {};
    CString ElevMaskText, CN0MaskText, LockTimeText, BoardText;

    // Settings (data exchange).
    double LockTime = -10, CN0Mask = 20, ElevationMask = 5;
    double RefLat = 0, RefLon = 0, RefHeight = 0, InitLat = 0, InitLon = 0, InitHeight = 0;
    int StartWeek = 0;
    double StartSeconds = 0;
    int EndWeek = 0;
    double EndSeconds = 0;
    int MatchedInterval = 10;
    int GpsRefPrn = 0, GloRefPrn = 0, Bd2RefPrn = 0;
    double CutTimeHours = 24;

    int SbasIrnss = 0;
    int OnlyTxtFlag = 0;
    CString ClockDriftText;
    CString SubSatNumText, SubObsNumText, SubMaxCnoText, SubTotalCnoText;
    CString InsState;

    // Automatic start and production line.
    int ArgCount = 0;
    CString Args[kNoiseMaxWords];
    int AutoRunFlag = 0;
    int MfgStartOffset = 120;
    CString MfgFolder, GoldenPath, GoldenName, GoldenBinPath;
    CString MfgBinPaths[kMfgMaxLogs];
    // Converted logs of an automatic run that were never made for a reason
    // already told (the log could not be read, the converter is missing):
    // no job runs on them, so they are not told again as logs that cannot be read.
    std::set<std::string> unconvertedLogs_;
    int MfgFileCount = 0;
    CString MfgResultPath, FirstMfgLog, HaldunePath;
    int BoardIndex = -1;
    int ProductionFlag = 0;
    int MfgBatchFlag = 0;
    CAutoTestConfig* AutoConfig = nullptr;

    // False when the set-up stopped early (an automatic start without the plotter).
    bool SetUpComplete = false;
    // What the runs of this process could not do, and the end status they call for.
    std::vector<std::string> RunProblems;
    int RunStatus = 0;

    BOOL OnInitDialog() override;
    void FillStationCombos();
    // control.txt of the current settings at `path` (reads the controls
    // first); "" when it was written, else why not ("Cannot write <path>",
    // or the loss of the log its start time is taken from).
    std::string WriteNoiseControlFile(const std::string& path, char systemPairCode);

    afx_msg void OnSelchangeBoardType();
    afx_msg void OnBnClickedOpenBinaryFile();
    afx_msg void OnBnClickedSetSavePath();
    afx_msg void OnBnClickedDeleteOneFile();
    afx_msg void OnBnClickedDeleteAllFiles();
    afx_msg void OnBnClickedDeleteOnePair();
    afx_msg void OnDblclkFileList(NMHDR* header, LRESULT* result);
    afx_msg void OnBnClickedDeleteAllPairs();
    afx_msg void OnBnClickedClearAll();
    afx_msg void OnBnClickedProcess();
    afx_msg void OnSelchangeRefStation();
    afx_msg void OnSelchangeInitStation();
    afx_msg void OnBnClickedSbasIrnss();
    afx_msg void OnBnClickedOpenFolder();
    afx_msg void OnBnClickedMfgProcess();
    afx_msg void CleanResultTextFiles();
    afx_msg void OnBnClickedOnlyTxt();
    afx_msg void OnBnClickedGoldenFile();
    afx_msg void OnBnClickedBrR();
    afx_msg void OnBnClickedRhR();

    // Adds one log as "Open Binary File" does; false when the list is full.
    bool AddBinaryFile(const CString& path);

    // Production line.
    // The caller (the automatic start) holds the run's guard for the whole run.
    void RunCommandLineMfgBatch(const CString& boardName, int noiseTypeRow);
    void RunMfgNoiseJob(const CString& folder, const CString& baseLog, const CString& roverLog, int boardRow);
    void AppendMfgVerdict(const CString& resultPath, const CString& baseLog, const CString& roverLog);
    void RunMfgFixedRover();
    int CollectFolderLogs(const CString& pattern);

    // Log helpers.
    // Sets InsState from a look at the log; "" when the log was read as far
    // as the look went, else its loss (InsState "0").
    std::string ProbeInsData(const CString& path);
    CString ConvertLogToBin(const CString& path);
    CString ConvertLogToAsc(const CString& path);
    void ConvertLogList(std::vector<CString>& paths);
    void ListLogFiles(const CString& folder, std::vector<CString>& paths);
    int SplitDrpvaGyoacc(const CString& asciiLog, const CString& outFolder);
    // The colour the status text would be drawn in (no message map entry reaches it).
    COLORREF StatusTextColor() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void newTimeText();
    void splitPath(const std::string& path);
    // Makes MfgResultPath the run's own file (see MakeOwnRunFile).
    void takeOwnResultFile();
    // True when every production threshold (and the clock drift) is a
    // number; otherwise the first that is not is named, refused and given
    // the focus.
    bool thresholdsAreNumbers();
    int selectedRow(int comboId) const;
    // A refusal: the message box (none for an empty text: it was told), and
    // in a batch or automatic run the end of the process.
    void refuse(const std::string& text);
    void noteProblem(const std::string& text, int status);
    // What a log conversion could not do: a missing converter, or a loss.
    void noteConversion(const noise::ConvertRun& run, const CString& path);
    // Ends a batch or automatic run with the status the runs call for.
    void endUnattendedRun();
    // The "-N -PATH <folder>" start: converts the configured logs and runs the production batch.
    void RunAutomaticStart();
    // Whether the "-N -PATH <folder>" start finds a configuration there that
    // asks for the noise test (false without one: the start is refused then).
    bool AutomaticStartAsksForNoise() const;
    bool unattended() const { return MfgBatchFlag != 0 || AutoRunFlag != 0; }
    noise::NoiseControlSettings controlSettings();
    std::string controlTimeLog_;  // rover of the job whose control files are written
    std::string mfgRunFolder_;    // the production run's folder, made by its first job
    std::unique_ptr<CAutoTestConfig> autoConfig_;
};
