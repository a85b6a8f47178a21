/*
 * Runs the noise page: it collects logs in a list, joins them into base and rover pairs by double
 * clicks, and hands a snapshot of the page to RunNoiseProcess. That run calls back through hooks
 * for status texts, messages and each job's control file, whose settings are read from the page
 * again every time. Fixed-size arrays, counted by FileCount and PairMemberCount, hold the lists
 * and must stay in step with the list controls. Problems gather in RunProblems and RunStatus,
 * which an unattended run prints and returns when its process ends.
 */
#include "app/pages/noise/noise_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "app/pages/common/auto_start.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/number_fields.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/page_dialogs.h"
#include "app/pages/common/run_status.h"
#include "app/pages/common/station_combos.h"
#include "app/pages/noise/noise_boards.h"
#include "app/pages/noise/noise_run.h"
#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"
#include "platform/ui/window_model.h"

// Set by the writeControl hook to the job whose control file is about to be written.
int CurrentJob = 0;
int HalduneFlag = 0;

// 24 hours and 120 seconds are also the defaults of NoiseControlSettings; -1 stands for no board.
GenNoise::GenNoise(CWnd* parent) : CWizDialog(resources::IDD_NOISE, parent) {
    CutTimeHours = 24;
    MfgStartOffset = 120;
    BoardIndex = -1;
}

GenNoise::~GenNoise() = default;

// Serves both directions: UpdateData(TRUE) reads the edits into the members, UpdateData(FALSE)
// shows the members. A field without a line here, such as the clock drift, is not carried by
// UpdateData and has to be set by hand.
void GenNoise::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BOARD_TYPE, BoardTypeCombo);
    DDX_Control(dx, IDC_REF_STATION, RefStationCombo);
    DDX_Control(dx, IDC_INIT_STATION, InitStationCombo);
    DDX_Control(dx, IDC_FILE_LIST, FileList);
    DDX_Control(dx, IDC_PAIR_LIST, PairList);
    DDX_Text(dx, IDC_SAVE_FOLDER, SaveFolder);
    DDX_Text(dx, IDC_LAST_PATH, LastFilePath);
    DDX_Text(dx, IDC_MFG_FOLDER, MfgFolder);
    DDX_Text(dx, IDC_GOLDEN_PATH, GoldenPath);
    // The numbers by the rules the batch modes read theirs with. A row whose
    // "xyz" box is ticked holds Earth-centred X, Y, Z in metres.
    using pages::DDX_FiniteNumber;
    using pages::DDX_WholeNumber;
    constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
    DDX_FiniteNumber(dx, IDC_LOCK_TIME, LockTime, "LockTime", "lock time");
    DDX_FiniteNumber(dx, IDC_CN0, CN0Mask, "CN0", "C/N0 mask");
    DDX_FiniteNumber(dx, IDC_ELEVATION, ElevationMask, "Elevation", "elevation mask");
    const struct {
        int xyzBox;
        const char* row;
        int ids[3];
        double* values[3];
    } rows[] = {{IDC_REF_XYZ, "RefCoor", {IDC_REF_LAT, IDC_REF_LON, IDC_REF_HEIGHT}, {&RefLat, &RefLon, &RefHeight}},
                {IDC_INIT_XYZ, "InitCoor", {IDC_INIT_LAT, IDC_INIT_LON, IDC_INIT_HEIGHT}, {&InitLat, &InitLon, &InitHeight}}};
    const char* const parts[3] = {" Lat", " Lon", " Height"};
    for (const auto& row : rows) {
        // The "xyz" box matters only while the page is read. When the page is filled, the values
        // go through DDX_PositionPart however the box stands, because OnBnClickedProcess has
        // turned metres into degrees before it shows them.
        const bool xyz = dx->m_bSaveAndValidate && IsDlgButtonChecked(row.xyzBox) != 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string field = std::string(row.row) + parts[i];
            if (xyz) {
                DDX_FiniteNumber(dx, row.ids[i], *row.values[i], field.c_str(), "coordinate in metres");
            } else {
                pages::DDX_PositionPart(dx, row.ids[i], *row.values[i], pages::PositionPartAt(i), field.c_str());
            }
        }
    }
    // A week counts from 0 (0: no time typed) and goes as far as the control
    // file's integer can carry it, less the one week that an end time past
    // the end of its week adds. An interval is a whole number of
    // milliseconds from 1.
    constexpr int kMostWeek = kMost - 1;
    // With a 32-bit int kMostWeek is 2147483646, so an end time that crosses one week's end still
    // fits as 2147483647.
    DDX_WholeNumber(dx, IDC_START_WEEK, StartWeek, 0, kMostWeek, "SetStartTime Week", "week");
    pages::DDX_NumberInRange(dx, IDC_START_SECONDS, StartSeconds, 0, 604800, "SetStartTime Second", "second of week");
    DDX_WholeNumber(dx, IDC_END_WEEK, EndWeek, 0, kMostWeek, "SetEndTime Week", "week");
    pages::DDX_NumberInRange(dx, IDC_END_SECONDS, EndSeconds, 0, 604800, "SetEndTime Second", "second of week");
    DDX_WholeNumber(dx, IDC_INTERVAL, MatchedInterval, 1, kMost, "Interval/ms", "interval");
    // The exchange takes any integer for the three PRNs. The run can refuse one and name it in
    // refusedPrn, and NoiseControlText leaves out a number outside its system's range, for
    // instance a GPS PRN of 0 or 33.
    DDX_WholeNumber(dx, IDC_GPS_PRN, GpsRefPrn, kLeast, kMost, "SetRefPRN GPS", "PRN");
    DDX_WholeNumber(dx, IDC_GLO_PRN, GloRefPrn, kLeast, kMost, "SetRefPRN GLO", "PRN");
    DDX_WholeNumber(dx, IDC_BD2_PRN, Bd2RefPrn, kLeast, kMost, "SetRefPRN BD2", "PRN");
    DDX_FiniteNumber(dx, IDC_CUT_TIME, CutTimeHours, "CutTime hour", "hours");
}

// IDOK is routed to OnBnClickedProcess, so the dialog's default command starts a run.
BEGIN_MESSAGE_MAP(GenNoise, CWizDialog)
    ON_CBN_SELCHANGE(IDC_BOARD_TYPE, &GenNoise::OnSelchangeBoardType)
    ON_BN_CLICKED(IDC_OPEN_BINARY, &GenNoise::OnBnClickedOpenBinaryFile)
    ON_BN_CLICKED(IDC_SET_SAVE_PATH, &GenNoise::OnBnClickedSetSavePath)
    ON_BN_CLICKED(IDC_DELETE_ONE_FILE, &GenNoise::OnBnClickedDeleteOneFile)
    ON_BN_CLICKED(IDC_DELETE_ALL_FILES, &GenNoise::OnBnClickedDeleteAllFiles)
    ON_BN_CLICKED(IDC_DELETE_ONE_PAIR, &GenNoise::OnBnClickedDeleteOnePair)
    ON_NOTIFY(NM_DBLCLK, IDC_FILE_LIST, &GenNoise::OnDblclkFileList)
    ON_BN_CLICKED(IDC_DELETE_ALL_PAIRS, &GenNoise::OnBnClickedDeleteAllPairs)
    ON_BN_CLICKED(IDC_CLEAR_ALL, &GenNoise::OnBnClickedClearAll)
    ON_BN_CLICKED(IDOK, &GenNoise::OnBnClickedProcess)
    ON_CBN_SELCHANGE(IDC_REF_STATION, &GenNoise::OnSelchangeRefStation)
    ON_CBN_SELCHANGE(IDC_INIT_STATION, &GenNoise::OnSelchangeInitStation)
    ON_BN_CLICKED(IDC_SBAS_IRNSS, &GenNoise::OnBnClickedSbasIrnss)
    ON_BN_CLICKED(IDC_OPEN_FOLDER, &GenNoise::OnBnClickedOpenFolder)
    ON_BN_CLICKED(IDC_MFG_PROCESS, &GenNoise::OnBnClickedMfgProcess)
    ON_COMMAND(IDC_CLEAN_RESULTS, &GenNoise::CleanResultTextFiles)
    ON_BN_CLICKED(IDC_ONLY_TXT, &GenNoise::OnBnClickedOnlyTxt)
    ON_BN_CLICKED(IDC_GOLDEN_FILE, &GenNoise::OnBnClickedGoldenFile)
    ON_BN_CLICKED(IDC_BR_R, &GenNoise::OnBnClickedBrR)
    ON_BN_CLICKED(IDC_RH_R, &GenNoise::OnBnClickedRhR)
END_MESSAGE_MAP()

void GenNoise::newTimeText() {
    // Emptied first, so that nothing of the former time text remains if GetTimeStamp writes
    // nothing.
    TimeText[0] = '\0';
    FileUtil.GetTimeStamp(TimeText);
}

// Splits a path into the Path members. PathDir is either empty or ends in a separator, so a name
// can be appended directly. The members keep the parts of the last path split, and PathExt goes
// into the next run's input from there.
void GenNoise::splitPath(const std::string& path) {
    PathFull = path;
    PathDrive.clear();  // paths here have no drive
    const std::string folder = platform::parentPath(path);
    PathDir = folder.empty() ? std::string() : platform::withTrailingSeparator(folder);
    PathName = platform::fileStem(path);
    PathExt = platform::fileExtension(path);
}

// Gives -1 both for a missing control and for a combo with no selected row, so callers need one
// test only.
int GenNoise::selectedRow(int comboId) const {
    const auto* combo = static_cast<const CComboBox*>(GetDlgItem(comboId));
    return combo != nullptr ? combo->GetCurSel() : -1;
}

// An empty text shows no box, for a refusal the user has already been told about. On an attended
// page the method returns and the caller must leave its work itself; an unattended run ends here
// with the refused status, whatever status was noted before.
void GenNoise::refuse(const std::string& text) {
    if (!text.empty()) MessageBox(text.c_str());
    if (unattended()) {
        RunStatus = kNoiseExitRefused;
        endUnattendedRun();
    }
}

// Keeps the text for endUnattendedRun and merges the status, so that a later, milder problem
// cannot hide a worse one.
void GenNoise::noteProblem(const std::string& text, int status) {
    RunProblems.push_back(text);
    // A loss wins over a missing program.
    RunStatus = pages::WorseRunStatus(RunStatus, status);
}

// Prints the noted problems in the order they came and ends the process with the merged status, so
// noteProblem or refuse must have set the status first. Both streams are flushed beforehand, so
// buffered output does not depend on how the process ends.
void GenNoise::endUnattendedRun() {
    for (const std::string& problem : RunProblems) std::fprintf(stderr, "quorvix: %s\n", problem.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    platform::EndProcess(RunStatus);
}

// Sets the page up in a fixed order: time text and folders, command line, arrays, lists and
// combos, default values, and last the automatic start, which needs all of these.
BOOL GenNoise::OnInitDialog() {
    CWizDialog::OnInitDialog();
    AutoRunFlag = 0;
    ProductionFlag = 0;
    MfgFileCount = 0;
    GoldenPath.Empty();
    GoldenName.Empty();
    PairMemberCount = 0;
    FileCount = 0;
    SaveFolder.Empty();
    RunFolder.Empty();
    newTimeText();

    WorkFolder = platform::currentFolder().c_str();
    PlotterExe = "Vimbrel.exe";
    PlotterPath = CString(platform::joinPath(WorkFolder.str(), "EXE/" + PlotterExe.str()));
    MfgResultTemplate = CString(platform::joinPath(WorkFolder.str(), "Config/MFGResult.xlsx"));
    NoiseReportTemplate = CString(platform::joinPath(WorkFolder.str(), "Config/Noise_report.xlsx"));
    // The three batch names carry TimeText, so newTimeText has to run before this point.
    WorkNoiseBatch = CString(platform::joinPath(WorkFolder.str(), std::string("Noise") + TimeText + ".bat"));
    WorkPlotBatch = CString(platform::joinPath(WorkFolder.str(), std::string("PlotNoise") + TimeText + ".bat"));
    WorkCleanupBatch = CString(platform::joinPath(WorkFolder.str(), std::string("Del") + TimeText + ".bat"));

    // The command line first: an automatic start that cannot set the page up
    // must not leave a hidden process waiting.
    ArgCount = pages::CopyCommandLine(Args);
    // Four words exactly: the program, "-N", "-PATH" and the test folder; any
    // other shape is refused by the batch dispatcher, as for "-RS" and "-CT".
    const bool automaticStart = ArgCount == 4 && Args[1] == "-N" && Args[2] == "-PATH";

    // The outside programs are installed apart from this program: a missing
    // plotter is named by the runs that need it, not at every start. An
    // automatic start cannot do its work without it and ends here.
    const bool plotterFound = !pages::ProgramMissing(PlotterPath.str());
    // A configuration that does not ask for the noise test needs no plotter:
    // that copy ends 0 at once (in RunAutomaticStart).
    if (!plotterFound && automaticStart && AutomaticStartAsksForNoise()) {
        AutoRunFlag = 1;
        MessageBox("Vimbrel.exe doesn't exist in the same folder with Quorvix.exe");
        // Must come before endUnattendedRun, which prints and returns only what has been noted by
        // then.
        noteProblem("The noise plotter " + PlotterPath.str() + " does not exist", kNoiseExitProgramMissing);
        endUnattendedRun();
        return FALSE;
    }

    for (int i = 0; i < kNoiseMaxLogs; ++i) {
        FileNames[i].Empty();
        FilePaths[i].Empty();
    }
    // Pair k owns the slots 2k (base) and 2k + 1 (rover) of the member arrays: pair 3 uses slots 6
    // and 7. Names and job folders have one slot for each pair.
    for (int i = 0; i < 2 * kNoiseMaxPairs; ++i) {
        PairMemberFile[i] = 0;
        PairLogPaths[i].Empty();
    }
    for (int i = 0; i < kNoiseMaxPairs; ++i) {
        PairNames[i].Empty();
        JobFolders[i].Empty();
    }
    for (CString& w : PairWork) w.Empty();

    pages::SetUpReportList(FileList, {{"ID", 30}, {"NAME", 220}});
    pages::SetUpReportList(PairList, {{"ID", 30}, {"BASE-ROVER", 300}});

    // FillCombo gets a pointer and a length, so each count passed below must not exceed the rows
    // of its table.
    const auto fill = [this](int id, const char* const* rows, int count) {
        pages::FillCombo(DlgControl<CComboBox>(this, id), {rows, static_cast<std::size_t>(count)});
    };
    fill(IDC_SCENE, noise::kSceneRows, 2);
    fill(IDC_BOARD_TYPE, noise::kBoardTypeRows, noise::kBoardRowCount);
    fill(IDC_NOISE_TYPE, noise::kNoiseTypeRows, 5);
    fill(IDC_BASE_STATION, noise::kBaseStationRows, 2);
    InitStationCombo.SetCurSel(0);
    CheckDlgButton(IDC_SBAS_IRNSS, 0);
    CheckDlgButton(IDC_BR_R, 0);
    CheckDlgButton(IDC_RH_R, 0);
    SbasIrnss = 0;
    OnlyTxtFlag = 0;

    FillStationCombos();
    RefStationCombo.SetCurSel(0);
    InitStationCombo.SetCurSel(0);
    // Called by hand because SetCurSel sends no selection message; without it the coordinates of
    // the first station would not be loaded.
    OnSelchangeRefStation();

    // Set after OnSelchangeRefStation, whose UpdateData(TRUE) reads the edits into the members and
    // could overwrite these defaults.
    ElevationMask = 5;
    CN0Mask = 20;
    LockTime = -10;
    MatchedInterval = 10;
    UpdateData(FALSE);
    SubSatNumText = "10";
    SubObsNumText = "20";
    SubMaxCnoText = "2";
    SubTotalCnoText = "0.5";
    ClockDriftText = "1";
    // These texts take no part in DoDataExchange, so UpdateData(FALSE) does not show them.
    SetDlgItemText(IDC_SUB_SAT_NUM, SubSatNumText);
    SetDlgItemText(IDC_SUB_OBS_NUM, SubObsNumText);
    SetDlgItemText(IDC_SUB_MAX_CNO, SubMaxCnoText);
    SetDlgItemText(IDC_SUB_TOTAL_CNO, SubTotalCnoText);
    SetDlgItemText(IDC_CLOCK_DRIFT, ClockDriftText);
    CheckDlgButton(IDC_INS, 0);
    InsState = "0";
    SetUpComplete = true;

    // Comes last, once the lists, combos and default values stand.
    if (automaticStart) RunAutomaticStart();
    UpdateData(FALSE);
    return TRUE;
}

void GenNoise::FillStationCombos() {
    // Every named entry: a name deleted on the "Static" page frees its slot in
    // the middle of the table, and the names after it are still stations.
    pages::ListStationNames({&RefStationCombo, &InitStationCombo});
    UpdateData(FALSE);
}

// ---- log list and pairs ----

void GenNoise::OnSelchangeBoardType() {
    ClockDriftText = "1";
    const int row = BoardTypeCombo.GetCurSel();
    // The row to label is the list's selection mark, or the last log when the mark is not a valid
    // row. With 3 logs and a mark of -1 the target is row 2; with no logs it is -1 and no row is
    // touched.
    int target = FileList.GetSelectionMark();
    if (target < 0 || target >= FileCount) target = FileCount - 1;
    auto* noiseType = &DlgControl<CComboBox>(this, IDC_NOISE_TYPE);
    // Rows 0 to 3 and 5 to 18 choose the first noise type, row 4 the fourth. For a row outside 0
    // to 18, and for no selection, the noise type stays as it was.
    if ((row >= 0 && row <= 3) || (row >= 5 && row <= 18)) noiseType->SetCurSel(0);
    if (row == 4) noiseType->SetCurSel(3);
    if (row == 14 || row == 16 || row == 18) ClockDriftText = "3";
    SetDlgItemText(IDC_CLOCK_DRIFT, ClockDriftText);
    const char* suffix = noise::BoardSuffix(row);
    // The suffix goes into the list text only, not into FileNames. Choosing another board
    // therefore replaces the suffix instead of adding a second one, and pairs are built from the
    // plain names.
    if (target >= 0 && suffix != nullptr) FileList.SetItemText(target, 1, FileNames[target] + suffix);
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_LAST_PATH))) edit->SetReadOnly(FALSE);
    UpdateData(FALSE);
}

// Appends one log and makes it the selected row. False means that the list is full and nothing was
// changed; the test also keeps n inside the arrays.
bool GenNoise::AddBinaryFile(const CString& path) {
    if (FileCount >= kNoiseMaxLogs) {
        MessageBox("The list holds at most 17 logs; delete some before adding more.");
        return false;
    }
    splitPath(path.str());
    const int n = FileCount;
    FilePaths[n] = path;
    FileNames[n] = PathName.c_str();
    LastFilePath = path;
    CString id;
    id.Format("%d", n + 1);
    FileList.InsertItem(n, id);
    FileList.SetItemText(n, 1, FileNames[n]);
    // Index -1 addresses all rows: the old selection is cleared before the new row is selected and
    // marked.
    FileList.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    FileList.SetItemState(n, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    FileList.SetSelectionMark(n);
    // Must happen before OnSelchangeBoardType, which accepts the mark only below FileCount. For a
    // third log the mark is 2: with FileCount at 3 the new row gets the suffix, with FileCount
    // still at 2 it would go to row 1.
    ++FileCount;
    OnSelchangeBoardType();
    UpdateData(FALSE);
    return true;
}

void GenNoise::OnBnClickedOpenBinaryFile() {
    // Reads what was typed first, because AddBinaryFile ends in UpdateData(FALSE) and would
    // otherwise put the old member values over it.
    UpdateData(TRUE);
    pages::OpenLogFiles(this, "bin", OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                        "BIN Files (*.bin)|*.bin|(*.BIN)|*.BIN|All Files (*.*)|*.*||", 8320,
                        [this](const CString& path) { return AddBinaryFile(path); });
}

void GenNoise::OnBnClickedSetSavePath() {
    const std::string folder = pages::BrowseForFolder("Select a folder");
    // A cancelled dialog gives an empty path and leaves the chosen folder as it was.
    if (folder.empty()) return;
    SaveFolder = folder.c_str();
    UpdateData(FALSE);
}

void GenNoise::OnBnClickedDeleteOneFile() {
    const int s = pages::RowToDelete(*this, FileList, FileCount, "Please Choose Binary File Firstly!");
    if (s < 0) return;
    pages::DeleteListRow(FileList, s, FileCount);
    // The helpers work with the count before the deletion, so FileCount goes down last, after the
    // freed slot at the end has been emptied.
    pages::MoveRowsUp(s, FileCount, FilePaths, FileNames);
    FilePaths[FileCount - 1].Empty();
    FileNames[FileCount - 1].Empty();
    --FileCount;
}

void GenNoise::OnBnClickedDeleteAllFiles() {
    FileList.DeleteAllItems();
    // The slots are emptied as well as the count, because OnBnClickedProcess passes FilePaths[0]
    // even when there are no logs.
    for (int i = 0; i < kNoiseMaxLogs; ++i) {
        FilePaths[i].Empty();
        FileNames[i].Empty();
    }
    FileCount = 0;
}

void GenNoise::OnDblclkFileList(NMHDR*, LRESULT* result) {
    *result = 0;
    // Each selected row becomes the next pair member. An even member number opens a pair as its
    // base and adds a list row, an odd one completes it as the rover. Double clicks on rows 0 and
    // 2 of an empty pair list store members 0 and 2 and turn row "1" into base name, hyphen, rover
    // name.
    POSITION p = FileList.GetFirstSelectedItemPosition();
    if (p == nullptr) {
        MessageBox("No item was selected!");
        return;
    }
    while (p != nullptr) {
        const int r = FileList.GetNextSelectedItem(p);
        const int m = PairMemberCount;
        if (m >= 2 * kNoiseMaxPairs || r < 0 || r >= kNoiseMaxLogs) break;  // the page has room for 32 pairs
        PairMemberFile[m] = static_cast<unsigned char>(r);
        PairWork[m % 2] = FileNames[r];
        if (m % 2 == 0) {
            PairWork[2].Format("%d", m / 2 + 1);
            PairList.InsertItem(m / 2, PairWork[2]);
            PairList.SetItemText(m / 2, 1, PairWork[0]);
        }
        ++PairMemberCount;
    }
    if (PairMemberCount > 0 && PairMemberCount % 2 == 0) {
        const int pair = PairMemberCount / 2 - 1;
        if (PairWork[0] == PairWork[1]) {
            MessageBox("You could not select the same file");
            // Takes back only the rover: the base stays in its slot, and the next double click
            // offers another rover for the same pair.
            --PairMemberCount;
        } else {
            const CString text = PairWork[0] + "-" + PairWork[1];
            PairList.SetItemText(pair, 1, text);
            PairNames[pair] = text;
        }
    }
}

void GenNoise::OnBnClickedDeleteOnePair() {
    if (PairMemberCount == 0) {
        MessageBox("Please Set DD Files Firstly!");
        return;
    }
    POSITION p = PairList.GetFirstSelectedItemPosition();
    const int s = p != nullptr ? PairList.GetNextSelectedItem(p) : -1;
    if (s < 0) {
        MessageBox("No item was selected!");
        return;
    }
    const int rows = PairList.GetItemCount();
    // The last remaining row goes through the full clearing, which also empties PairWork.
    if (rows == 1) {
        OnBnClickedDeleteAllPairs();
        return;
    }
    PairList.DeleteItem(s);
    // Closes the gap in every array and numbers the list rows anew. With three pairs and row 0
    // deleted, slots 2 to 5 move to 0 to 3, slots 4 and 5 are emptied below, and the member count
    // goes from 6 to 4.
    for (int i = s; i < rows - 1 && i + 1 < kNoiseMaxPairs; ++i) {
        PairMemberFile[2 * i] = PairMemberFile[2 * i + 2];
        PairMemberFile[2 * i + 1] = PairMemberFile[2 * i + 3];
        PairLogPaths[2 * i] = PairLogPaths[2 * i + 2];
        PairLogPaths[2 * i + 1] = PairLogPaths[2 * i + 3];
        PairNames[i] = PairNames[i + 1];
        JobFolders[i] = JobFolders[i + 1];
        CString id;
        id.Format("%d", i + 1);
        PairList.SetItemText(i, 0, id);
    }
    const int last = rows - 1;
    if (last < kNoiseMaxPairs) {
        PairMemberFile[2 * last] = PairMemberFile[2 * last + 1] = 0;
        PairLogPaths[2 * last].Empty();
        PairLogPaths[2 * last + 1].Empty();
        PairNames[last].Empty();
        JobFolders[last].Empty();
    }
    PairMemberCount = static_cast<signed char>(PairMemberCount - 2 < 0 ? 0 : PairMemberCount - 2);
}

// Also forgets a base that still waits for its rover: with the count at 0, the next double click
// opens pair 1.
void GenNoise::OnBnClickedDeleteAllPairs() {
    PairList.DeleteAllItems();
    for (CString& w : PairWork) w.Empty();
    for (int i = 0; i < 2 * kNoiseMaxPairs; ++i) {
        PairMemberFile[i] = 0;
        PairLogPaths[i].Empty();
    }
    for (int i = 0; i < kNoiseMaxPairs; ++i) {
        PairNames[i].Empty();
        JobFolders[i].Empty();
    }
    PairMemberCount = 0;
}

// Empties both lists and the folders and takes a new time text. The button uses it, and so does
// OnBnClickedProcess after a finished run.
void GenNoise::OnBnClickedClearAll() {
    OnBnClickedDeleteAllFiles();
    OnBnClickedDeleteAllPairs();
    SaveFolder.Empty();
    RunFolder.Empty();
    newTimeText();
}

// ---- stations and boxes ----

void GenNoise::OnSelchangeRefStation() {
    // Choosing a reference station also sets the initial station and its coordinates; a different
    // initial station has to be chosen afterwards. A name not found in the table leaves the
    // coordinates as typed.
    UpdateData(TRUE);
    const int row = RefStationCombo.GetCurSel();
    if (row >= 0) {
        CString name;
        RefStationCombo.GetLBText(row, name);
        const int entry = FindRealValue(name.Left(63));
        if (entry >= 0) {
            RefLat = InitLat = RealValueTable[entry].latitude;
            RefLon = InitLon = RealValueTable[entry].longitude;
            RefHeight = InitHeight = RealValueTable[entry].height;
        }
    }
    // The same row means the same station only while both combos list the same names in the same
    // order, which is why FillStationCombos fills them in one call. With equal rows
    // NoiseControlText writes no SetInitCoor line.
    InitStationCombo.SetCurSel(row);
    UpdateData(FALSE);
}

void GenNoise::OnSelchangeInitStation() {
    // Changes the initial coordinates only; the reference station and its values stay.
    UpdateData(TRUE);
    const int row = InitStationCombo.GetCurSel();
    if (row >= 0) {
        CString name;
        InitStationCombo.GetLBText(row, name);
        const int entry = FindRealValue(name.Left(63));
        if (entry >= 0) {
            InitLat = RealValueTable[entry].latitude;
            InitLon = RealValueTable[entry].longitude;
            InitHeight = RealValueTable[entry].height;
        }
    }
    UpdateData(FALSE);
}

// PlotterExe and PlotterPath change together: the run is given the name, while the start-up check
// uses the path.
void GenNoise::OnBnClickedSbasIrnss() {
    SbasIrnss = IsDlgButtonChecked(IDC_SBAS_IRNSS) ? 1 : 0;
    PlotterExe = SbasIrnss != 0 ? "Vimbrel_IRNSS_SBAS.exe" : "Vimbrel.exe";
    PlotterPath = CString(platform::joinPath(WorkFolder.str(), "EXE/" + PlotterExe.str()));
}

void GenNoise::OnBnClickedOnlyTxt() { OnlyTxtFlag = IsDlgButtonChecked(IDC_ONLY_TXT) ? 1 : 0; }

// This handler and OnBnClickedRhR keep at most one of the two boxes ticked; both may be clear.
// CheckDlgButton sends no click message, so the handlers do not call each other.
void GenNoise::OnBnClickedBrR() {
    if (IsDlgButtonChecked(IDC_BR_R)) CheckDlgButton(IDC_RH_R, 0);
}

void GenNoise::OnBnClickedRhR() {
    if (IsDlgButtonChecked(IDC_RH_R)) CheckDlgButton(IDC_BR_R, 0);
}

COLORREF GenNoise::StatusTextColor() const { return RGB(0, 50, 255); }

// ---- control file ----

noise::NoiseControlSettings GenNoise::controlSettings() {
    // Numbers come from the members and boxes from the controls, so the caller must have run
    // UpdateData(TRUE) just before.
    noise::NoiseControlSettings s;
    s.sceneRow = selectedRow(IDC_SCENE);
    s.refStationRow = RefStationCombo.GetCurSel();
    s.initStationRow = InitStationCombo.GetCurSel();
    const int baseRow = selectedRow(IDC_BASE_STATION);
    // Without a selected row baseStation stays empty, and the SETRECEIVERTYPE line ends after its
    // keyword and blank.
    if (baseRow >= 0) {
        CString text;
        DlgControl<CComboBox>(this, IDC_BASE_STATION).GetLBText(baseRow, text);
        s.baseStation = text.str();
    }
    s.refLatitude = RefLat;
    s.refLongitude = RefLon;
    s.refHeight = RefHeight;
    s.initLatitude = InitLat;
    s.initLongitude = InitLon;
    s.initHeight = InitHeight;
    s.matchedInterval = MatchedInterval;
    s.elevationMask = ElevationMask;
    s.cn0Mask = CN0Mask;
    s.startWeek = StartWeek;
    s.startSeconds = StartSeconds;
    s.endWeek = EndWeek;
    s.endSeconds = EndSeconds;
    s.cutTimeHours = CutTimeHours;
    s.production = ProductionFlag == 1;
    s.firstMfgLog = FirstMfgLog.str();
    s.mfgStartOffset = MfgStartOffset;
    s.timeBox = IsDlgButtonChecked(IDC_TIME) != 0;
    // Filled by the writeControl hook for the job being written and empty outside a run; it is
    // used when the "Time" box is ticked and the job is not a production one.
    s.timeLog = controlTimeLog_;
    s.rangeH = IsDlgButtonChecked(IDC_RH_R) != 0;
    s.onlyRH = IsDlgButtonChecked(IDC_ONLY_RH) != 0;
    s.gpsRefPrn = GpsRefPrn;
    s.gloRefPrn = GloRefPrn;
    s.bd2RefPrn = Bd2RefPrn;
    return s;
}

// Returns "" on success, otherwise the reason as text. The computed times go into the members but
// not onto the page, so the UpdateData(TRUE) of the next job starts again from the typed times and
// not from those of the job before.
std::string GenNoise::WriteNoiseControlFile(const std::string& path, char code) {
    UpdateData(TRUE);
    noise::ControlTimes times;
    const bool written = noise::WriteNoiseControlFile(path, controlSettings(), code, &times);
    if (!times.problem.empty()) return times.problem;  // the members keep what was typed
    StartWeek = times.startWeek;
    StartSeconds = times.startSeconds;
    EndWeek = times.endWeek;
    EndSeconds = times.endSeconds;
    return written ? "" : "Cannot write " + path;
}

// ---- "Process" ----

void GenNoise::OnBnClickedProcess() {
    // A number the exchange refused has been named by its message, and the
    // focus is on its edit: nothing is run or written.
    if (!UpdateData(TRUE)) {
        // The empty text avoids a second message; an unattended run still ends with the refused
        // status.
        refuse("");
        return;
    }
    // The same members serve as input and output. This works because XyzToBlh takes X, Y and Z by
    // value: 6378137, 0, 0 becomes latitude 0, longitude 0, height 0.
    if (IsDlgButtonChecked(IDC_REF_XYZ)) {
        noise::XyzToBlh(noise::kNoiseSemiMajorAxis, noise::kNoiseFlattening, RefLat, RefLon, RefHeight, RefLat, RefLon,
                        RefHeight);
    }
    if (IsDlgButtonChecked(IDC_INIT_XYZ)) {
        noise::XyzToBlh(noise::kNoiseSemiMajorAxis, noise::kNoiseFlattening, InitLat, InitLon, InitHeight, InitLat,
                        InitLon, InitHeight);
    }
    // The degrees must be on the page before the run, because WriteNoiseControlFile reads the page
    // again for each job and would otherwise bring the metres back into the members.
    UpdateData(FALSE);

    noise::NoiseRunInput in;
    for (int i = 0; i < FileCount; ++i) {
        in.fileNames.push_back(FileNames[i].str());
        in.filePaths.push_back(FilePaths[i].str());
    }
    // Gives filePaths one element even without logs, while fileNames stays empty.
    if (FileCount == 0) in.filePaths.push_back(FilePaths[0].str());
    // Dividing and multiplying by 2 drops a base without a rover: 5 members give 4 entries here
    // and 2 names below.
    for (int i = 0; i < PairMemberCount / 2 * 2; ++i) in.pairMemberFile.push_back(PairMemberFile[i]);
    for (int k = 0; k < PairMemberCount / 2; ++k) in.pairNames.push_back(PairNames[k].str());
    in.brR = IsDlgButtonChecked(IDC_BR_R) != 0;
    in.rhR = IsDlgButtonChecked(IDC_RH_R) != 0;
    in.boardRow = BoardTypeCombo.GetCurSel();
    in.noiseTypeRow = selectedRow(IDC_NOISE_TYPE);
    in.sbasIrnss = SbasIrnss != 0;
    in.gpsRefPrn = GpsRefPrn;
    in.gloRefPrn = GloRefPrn;
    in.bd2RefPrn = Bd2RefPrn;
    CString typed;
    GetDlgItemText(IDC_SAVE_FOLDER, typed);
    in.typedSaveFolder = typed.str();
    in.saveFolder = SaveFolder.str();
    in.runFolder = RunFolder.str();
    in.report = IsDlgButtonChecked(IDC_REPORT) != 0;
    in.deleteTxt = IsDlgButtonChecked(IDC_DEL_TXT) != 0;
    in.deleteFig = IsDlgButtonChecked(IDC_DEL_FIG) != 0;
    in.onlyTxt = OnlyTxtFlag != 0;
    in.workFolder = WorkFolder.str();
    // The processor name the last finished run reported; it is stored again from the result below.
    in.previousProcessorExe = ProcessorExe.str();
    in.plotterExe = PlotterExe.str();
    in.pathExt = PathExt;
    in.elevationMask = ElevationMask;
    in.lockTime = LockTime;
    in.cn0Mask = CN0Mask;

    noise::NoiseRunHooks hooks;
    hooks.status = [this](const std::string& text) { SetDlgItemText(IDC_STATUS, text.c_str()); };
    // Holds a reference to the input because it replaces the time text while the run is under way.
    // The button it disables is enabled again only after a finished run, so a run must make its
    // refusals before it calls this hook.
    hooks.started = [this, &in] {
        DlgControl<CWnd>(this, IDOK).EnableWindow(FALSE);
        newTimeText();
        in.timeText = TimeText;
    };
    hooks.message = [this](const std::string& text) {
        MessageBox(text.c_str());
    };
    hooks.writeControl = [this](const std::string& path, char code, int job, const std::string& rover) {
        CurrentJob = job;
        // Set before the call, since controlSettings takes the log for the start time from here.
        controlTimeLog_ = rover;
        return WriteNoiseControlFile(path, code);
    };
    // The time text names the run folder: it is taken once the run is past its refusals.
    in.timeText = TimeText;
    const noise::NoiseRunResult result = noise::RunNoiseProcess(in, hooks);
    controlTimeLog_.clear();
    if (result.refused) {
        refuse(result.message);
        // A PRN out of its range is typed again where it was typed.
        const struct {
            noise::ReferencePrn prn;
            int id;
        } prnFields[] = {{noise::ReferencePrn::Gps, IDC_GPS_PRN},
                         {noise::ReferencePrn::Glonass, IDC_GLO_PRN},
                         {noise::ReferencePrn::Bd2, IDC_BD2_PRN}};
        for (const auto& f : prnFields)
            if (f.prn == result.refusedPrn) GotoDlgCtrl(GetDlgItem(f.id));
        return;
    }
    ProcessorExe = result.processorExe.c_str();
    ProcessorPath = result.processorPath.c_str();
    BoardText = result.boardText.c_str();
    // The result can tick the box but does not clear one that is already ticked.
    if (result.checkIns) CheckDlgButton(IDC_INS, 1);
    RunFolder = result.runFolder.c_str();
    ElevMaskText.Format("%.2lf", ElevationMask);
    LockTimeText.Format("%.2lf", LockTime);
    CN0MaskText.Format("%.2lf", CN0Mask);
    // The page has kNoiseMaxPairs slots for jobs; further jobs of the result are not recorded.
    for (std::size_t k = 0; k < result.jobs.size() && k < static_cast<std::size_t>(kNoiseMaxPairs); ++k) {
        const noise::NoiseJobRun& job = result.jobs[k];
        JobFolders[k] = job.folder.c_str();
        // In self mode the job names come from the run; otherwise the names made by double clicks
        // stay.
        if (result.selfMode) PairNames[k] = job.name.c_str();
        PairLogPaths[2 * k] = job.baseLog.c_str();
        PairLogPaths[2 * k + 1] = job.roverLog.c_str();
        NoiseBatchPaths[k] = job.noiseBatch.c_str();
        PlotBatchPaths[k] = job.plotBatch.c_str();
        CleanupBatchPaths[k] = job.cleanupBatch.c_str();
        RunStarted[k] = 0;
    }
    // A missing program or template is told as missing, anything else is a loss.
    for (const std::string& problem : result.problems) {
        // A problem counts as missing when the same text is also in result.missing, so both lists
        // must carry identical wording.
        const bool missing = std::find(result.missing.begin(), result.missing.end(), problem) != result.missing.end();
        noteProblem(problem, missing ? kNoiseExitProgramMissing : kNoiseExitIncomplete);
    }

    SetDlgItemText(IDC_STATUS, "Status: Finished");
    SetDlgItemText(IDC_LAST_PATH, "");
    SetDlgItemText(IDC_SAVE_FOLDER, "");
    OnBnClickedClearAll();
    DlgControl<CWnd>(this, IDOK).EnableWindow(TRUE);
    CheckDlgButton(IDC_BR_R, 0);
    CheckDlgButton(IDC_RH_R, 0);
    // Takes the emptied edits and the typed times into the members, replacing the times computed
    // for the last control file, and then shows the members.
    UpdateData(TRUE);
    UpdateData(FALSE);
}
