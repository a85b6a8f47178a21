#include "app/pages/receiver_tests/initial_page.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/number_fields.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/page_dialogs.h"
#include "app/pages/common/station_combos.h"
#include "app/pages/common/unattended.h"
#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"
#include "app/pages/accuracy/static_run_files.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/text_file.h"
#include "platform/base/whole_read.h"
#include "platform/ui/user_dialogs.h"

namespace {

const char* const kMethodRows[] = {"频率计外接参考时钟", "使用参考PPS"};
const char* const kLogTypeRows[] = {"gga",      "psrposa", "rtkposa",   "bestposa", "headinga", "heading2a",
                                    "pppposa",  "bestpos2a", "rtkpos2a", "pppnava", "drpva"};
const char* const kProcessTypeRows[] = {"TTFF", "REACQ"};
const char* const kChipTypeRows[] = {"N2", "N1"};

// Rows of the log-type combo that carry a second (rover) position.
constexpr int kHeadingRow = 4;
constexpr int kHeading2Row = 5;

// List columns.
enum Column { kColId, kColName, kColLogType, kColProcessType, kColChipType, kColFilePath };

template <std::size_t N>
void CopyCut(char (&target)[N], const std::string& text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

std::string ComboText(CComboBox* combo) {
    if (combo == nullptr) return {};
    const int row = combo->GetCurSel();
    if (row < 0) return {};
    CString text;
    combo->GetLBText(row, text);
    return text.str();
}

std::string AfterLastSeparator(const std::string& path) {
    const std::size_t at = path.rfind('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string BeforeLastSeparator(const std::string& path) {
    const std::size_t at = path.rfind('/');
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

bool EnsureFolder(const std::string& folder) {
    return platform::folderExists(folder) || platform::createFolder(folder);
}

// Runs a batch file and waits for it: its status, -1 when it did not start.
// The caller tells the status: it knows whether the programs are there. The
// caller holds the run under way (the whole run, not only this wait).
int RunAndWait(const std::string& path) {
    pages::RunStatus told;
    return pages::FinishRun(told, path, platform::StartBatchFile(path));
}

// Hands what a copy found to the run's problems (a missing template is told
// as missing, " is missing", anything else is a loss).
void TakeFound(pages::RunStatus& found, std::vector<std::string>& problems) {
    for (const std::string& text : found.Texts()) problems.push_back(text);
    found = pages::RunStatus();
}

}  // namespace

PPSReacquisition::PPSReacquisition(CWnd* parent) : CWizDialog(resources::IDD_INITIAL, parent) {}

void PPSReacquisition::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SET_LIST, m_setList);
    DDX_Control(dx, IDC_REAL_VALUE, m_comboRealValue);
    DDX_Control(dx, IDC_ROVER_POS, m_comboRoverPos);
    // The times and the test count by the rules the "test" batch mode reads
    // them with: none below 0 or beyond an int (a time may have a fraction).
    constexpr int kMost = std::numeric_limits<int>::max();
    pages::DDX_NumberInRange(dx, IDC_ON_TIME, m_onTime, 0, kMost, "OnTime", "on time in seconds");
    pages::DDX_NumberInRange(dx, IDC_OFF_TIME, m_offTime, 0, kMost, "OffTime", "off time in seconds");
    pages::DDX_WholeNumber(dx, IDC_TEST_TIMES, m_testTimes, 0, kMost, "TestTimes", "test count");
    // The two positions by the rules the batch modes read positions with.
    using pages::PositionPart;
    pages::DDX_PositionPart(dx, IDC_LAT1, m_lat1, PositionPart::Latitude, "RealValue Latitude");
    pages::DDX_PositionPart(dx, IDC_LON1, m_lon1, PositionPart::Longitude, "RealValue Longitude");
    pages::DDX_PositionPart(dx, IDC_HEIGHT1, m_height1, PositionPart::Height, "RealValue Height");
    pages::DDX_PositionPart(dx, IDC_LAT2, m_lat2, PositionPart::Latitude, "RoverPos Latitude");
    pages::DDX_PositionPart(dx, IDC_LON2, m_lon2, PositionPart::Longitude, "RoverPos Longitude");
    pages::DDX_PositionPart(dx, IDC_HEIGHT2, m_height2, PositionPart::Height, "RoverPos Height");
}

BEGIN_MESSAGE_MAP(PPSReacquisition, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN_CSV, &PPSReacquisition::OnBnClickedOpenPpsCsv)
    ON_BN_CLICKED(IDC_OPEN_FILE, &PPSReacquisition::OnBnClickedOpenFile)
    ON_BN_CLICKED(IDC_ADD, &PPSReacquisition::OnBnClickedAdd)
    ON_BN_CLICKED(IDC_DELETE_ONE, &PPSReacquisition::OnBnClickedDeleteOne)
    ON_BN_CLICKED(IDC_DELETE_ALL, &PPSReacquisition::OnBnClickedDeleteAll)
    ON_BN_CLICKED(IDC_SET_SAVE_PATH, &PPSReacquisition::OnBnClickedSetSavePath)
    ON_BN_CLICKED(IDC_PROCESS, &PPSReacquisition::OnBnClickedProcess)
    ON_BN_CLICKED(IDC_COPY_DATA, &PPSReacquisition::OnBnClickedCopyDataFiles)
    ON_BN_CLICKED(IDC_CONNECT, &PPSReacquisition::OnBnClickedConnectSignal)
    ON_BN_CLICKED(IDC_DISCONNECT, &PPSReacquisition::OnBnClickedDisconnectSignal)
    ON_CBN_SELCHANGE(IDC_METHOD, &PPSReacquisition::OnSelchangeMethod)
    ON_CBN_SELENDOK(IDC_PROCESS_TYPE, &PPSReacquisition::OnSelendokProcessType)
    ON_CBN_SELCHANGE(IDC_LOG_TYPE, &PPSReacquisition::OnSelchangeLogType)
    ON_CBN_SELCHANGE(IDC_REAL_VALUE, &PPSReacquisition::OnSelchangeRealValue)
    ON_CBN_SELCHANGE(IDC_ROVER_POS, &PPSReacquisition::OnSelchangeRoverPos)
END_MESSAGE_MAP()

BOOL PPSReacquisition::OnInitDialog() {
    CWizDialog::OnInitDialog();
    m_csvSet = 0;
    m_asciiSet = 0;
    for (inittest::ProcessSet& slot : m_sets) slot = {};
    m_chosenPath.clear();
    m_outputFolder.clear();
    m_timeText[0] = '\0';
    m_workingFolder = platform::currentFolder().c_str();

    // Without "parameter.txt" no run can be described to the start-up test
    // program. The page is still set up whole and nobody is stopped at the
    // program's start: a run asks for the file again and refuses without it.
    m_parameterRead = ReadParameterFile(false);

    const std::string exe = platform::joinPath(m_workingFolder.str(), "EXE");
    m_bralmorPath = platform::joinPath(exe, "Bralmor.exe").c_str();
    m_gristanePath = platform::joinPath(exe, "Gristane.exe").c_str();
    m_pomerlyPath = platform::joinPath(exe, "Pomerly.exe").c_str();
    m_molvanePath = platform::joinPath(exe, "Molvane.exe").c_str();

    struct ComboRows {
        int id;
        const char* const* rows;
        std::size_t count;
    };
    const ComboRows combos[] = {
        {IDC_METHOD, kMethodRows, std::size(kMethodRows)},
        {IDC_PROCESS_TYPE, kProcessTypeRows, std::size(kProcessTypeRows)},
        {IDC_LOG_TYPE, kLogTypeRows, std::size(kLogTypeRows)},
        {IDC_CHIP_TYPE, kChipTypeRows, std::size(kChipTypeRows)},
    };
    for (const ComboRows& c : combos) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(c.id));
        if (combo != nullptr) pages::FillCombo(*combo, {c.rows, c.count});
    }
    m_ppsMethod = 1;
    CheckDlgButton(IDC_COPY_DATA, 0);
    m_copyFlag = 0;
    OnSelchangeLogType();

    pages::SetUpReportList(m_setList, {{"ID", 25}, {"NAME", 100}, {"LOG TYPE", 65},
                                       {"PROCESS TYPE", 90}, {"CHIP TYPE", 90}, {"FILEPATH", 280}});

    m_onTime = 300.0f;
    m_offTime = 5.0f;
    m_testTimes = 1000;
    OnBnClickedConnectSignal();

    FillReferenceCombos();
    m_comboRealValue.SetCurSel(0);
    m_comboRoverPos.SetCurSel(0);
    OnSelchangeRealValue();
    CheckDlgButton(IDC_REPORT, 0);
    UpdateData(FALSE);
    return TRUE;
}

bool PPSReacquisition::ReadParameterFile(bool sayWhenMissing) {
    m_parameterText.Empty();
    m_parameterLoss.clear();
    const std::string path = platform::joinPath(m_workingFolder.str(), "Config/parameter.txt");
    const platform::WholeText read = platform::readWholeText(path);
    if (!read.opened) {
        if (sayWhenMissing) MessageBox("请确认parameter.txt文件存在！");
        return false;
    }
    // A part of the file would describe the runs wrongly to the start-up test program.
    if (read.end != platform::ReadEnd::Whole) {
        m_parameterLoss = platform::readLossText("parameter file", path, read.end, read.error);
        return false;
    }
    m_parameterText = platform::fromTextModeBytes(read.bytes).c_str();
    return true;
}

namespace {

// The first entry of RealValueTable with exactly this name; an empty name
// (no row selected, as in an empty table) finds the first entry without a
// name, whose position is zero. -1 when none.
int FindReference(const char* name) {
    for (int i = 0; i < kRealValueCount; ++i)
        if (std::strcmp(RealValueTable[i].name, name) == 0) return i;
    return -1;
}

}  // namespace

void PPSReacquisition::FillReferenceCombos() {
    for (CComboBox* combo : {&m_comboRealValue, &m_comboRoverPos})
        if (combo->GetSafeHwnd() != nullptr) pages::ListStationNames({combo});
    UpdateData(FALSE);
}

void PPSReacquisition::OnSelchangeRealValue() {
    UpdateData(TRUE);
    const std::string name = ComboText(&m_comboRealValue).substr(0, 63);
    const int entry = FindReference(name.c_str());
    if (entry >= 0) {
        m_lat1 = m_lat2 = RealValueTable[entry].latitude;
        m_lon1 = m_lon2 = RealValueTable[entry].longitude;
        m_height1 = m_height2 = RealValueTable[entry].height;
    }
    m_comboRoverPos.SetCurSel(m_comboRealValue.GetCurSel());
    UpdateData(FALSE);
}

void PPSReacquisition::OnSelchangeRoverPos() {
    UpdateData(TRUE);
    const std::string name = ComboText(&m_comboRoverPos).substr(0, 63);
    const int entry = FindReference(name.c_str());
    if (entry >= 0) {
        m_lat2 = RealValueTable[entry].latitude;
        m_lon2 = RealValueTable[entry].longitude;
        m_height2 = RealValueTable[entry].height;
    }
    UpdateData(FALSE);
}

void PPSReacquisition::OnSelchangeLogType() {
    const int row = DlgControl<CComboBox>(this, IDC_LOG_TYPE).GetCurSel();
    const BOOL heading = row == kHeadingRow || row == kHeading2Row;
    for (const int id : {IDC_ROVER_LABEL, IDC_LAT2_LABEL, IDC_LON2_LABEL, IDC_HEIGHT2_LABEL, IDC_LAT2, IDC_LON2,
                         IDC_HEIGHT2, IDC_ROVER_POS})
        EnableCtrl(static_cast<DWORD>(id), heading);
    SetDlgItemText(IDC_POS1_LABEL, heading ? "BasePos" : "RealValue");
    UpdateData(FALSE);
}

void PPSReacquisition::OnSelchangeMethod() {
    m_ppsMethod = DlgControl<CComboBox>(this, IDC_METHOD).GetCurSel() == 1 ? 2 : 1;
}

void PPSReacquisition::OnSelendokProcessType() {
    const int row = DlgControl<CComboBox>(this, IDC_PROCESS_TYPE).GetCurSel();
    if (row == 0) m_onTime = 300.0f;
    if (row == 1) m_onTime = 180.0f;
    UpdateData(FALSE);
}

void PPSReacquisition::OnBnClickedCopyDataFiles() { m_copyFlag = IsDlgButtonChecked(IDC_COPY_DATA) ? 1 : 0; }

void PPSReacquisition::OnBnClickedConnectSignal() {
    CheckDlgButton(IDC_CONNECT, 1);
    CheckDlgButton(IDC_DISCONNECT, 0);
    EnableCtrl(IDC_OFF_TIME, FALSE);
    EnableCtrl(IDC_ON_TIME, TRUE);
}

void PPSReacquisition::OnBnClickedDisconnectSignal() {
    CheckDlgButton(IDC_DISCONNECT, 1);
    CheckDlgButton(IDC_CONNECT, 0);
    EnableCtrl(IDC_OFF_TIME, TRUE);
    EnableCtrl(IDC_ON_TIME, FALSE);
}

void PPSReacquisition::OnBnClickedOpenPpsCsv() {
    UpdateData(TRUE);
    if (m_setList.GetItemCount() >= inittest::kMaxSets) {
        MessageBox("Two Many files be selected! The Max File Number is 16!");
        return;
    }
    if (m_asciiSet == 1) {
        MessageBox("You should choose reacquisition files! This is pps files set!");
        return;
    }
    CFileDialog dialog(TRUE, "csv", nullptr, OFN_HIDEREADONLY, "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||",
                       this);
    if (dialog.DoModal() != IDOK) return;
    addCsvFile(dialog.GetPathName().str());
}

void PPSReacquisition::addCsvFile(const std::string& path) {
    m_chosenPath = path;
    CopyCut(m_chosenExt, platform::fileExtension(path));
    if (std::strncmp(m_chosenExt, ".csv", 4) != 0 && std::strncmp(m_chosenExt, ".CSV", 4) != 0) {
        MessageBox("File format error! You should use *.csv or *.CSV");
        m_chosenPath.clear();
        return;
    }
    const std::string name = AfterLastSeparator(path);
    const std::string folder = BeforeLastSeparator(path);
    for (int row = 0; row < m_setList.GetItemCount(); ++row) {
        if (m_setList.GetItemText(row, kColName).str() == name &&
            m_setList.GetItemText(row, kColFilePath).str() == folder) {
            MessageBox("File Already be Selected!");
            return;
        }
    }
    SetDlgItemText(IDC_CSV_PATH, path.c_str());
    const int rows = m_setList.GetItemCount();
    const int row = m_setList.InsertItem(rows, std::to_string(rows + 1).c_str());
    m_setList.SetItemText(row, kColName, name.c_str());
    m_setList.SetItemText(row, kColFilePath, folder.c_str());
    m_csvSet = 1;
}

void PPSReacquisition::OnBnClickedOpenFile() {
    UpdateData(TRUE);
    if (m_csvSet == 1) {
        MessageBox("You should choose pps csv files! This is reacquisition files set!");
        return;
    }
    CFileDialog dialog(TRUE, "log", nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       "LOG Files (*.log)|*.log|All Files (*.*)|*.*||", this);
    std::vector<char> names(26000, '\0');
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
    if (dialog.DoModal() != IDOK) return;
    for (POSITION p = dialog.GetStartPosition(); p;) {
        const std::string path = dialog.GetNextPathName(p).str();
        m_chosenPath = path;
        CopyCut(m_chosenExt, platform::fileExtension(path));
        if (m_setList.GetItemCount() > inittest::kMaxSets - 1) {
            MessageBox("Too Many Files to Process! The Max file number is 16!");
            return;
        }
        SetDlgItemText(IDC_LOG_PATH, path.c_str());
        m_asciiSet = 1;
        UpdateData(FALSE);
        OnBnClickedAdd();
    }
}

void PPSReacquisition::OnBnClickedAdd() {
    // A number the exchange refused has been named by its message, and the
    // focus is on its edit: no set is added.
    if (!UpdateData(TRUE)) return;
    if (m_chosenPath.empty()) {
        MessageBox("Please Choose ASCII File Firstly!");
        return;
    }
    inittest::ProcessSet set;
    set.fileName = AfterLastSeparator(m_chosenPath);
    set.folder = BeforeLastSeparator(m_chosenPath);
    if (IsDlgButtonChecked(IDC_CONNECT)) {
        set.connected = 1;
        set.time = m_onTime;
    } else {
        set.connected = 0;
        set.time = m_offTime;
    }
    CopyCut(set.processType, ComboText(&DlgControl<CComboBox>(this, IDC_PROCESS_TYPE)));
    CopyCut(set.chipType, ComboText(&DlgControl<CComboBox>(this, IDC_CHIP_TYPE)));
    CopyCut(set.logType, ComboText(&DlgControl<CComboBox>(this, IDC_LOG_TYPE)));
    set.position1[0] = m_lat1;
    set.position1[1] = m_lon1;
    set.position1[2] = m_height1;
    const int logTypeRow = DlgControl<CComboBox>(this, IDC_LOG_TYPE).GetCurSel();
    if (logTypeRow == kHeadingRow || logTypeRow == kHeading2Row) {
        set.position2[0] = m_lat2;
        set.position2[1] = m_lon2;
        set.position2[2] = m_height2;
    }
    set.testTimes = m_testTimes;
    for (const inittest::ProcessSet& stored : m_sets) {
        if (stored.fileName.empty()) continue;
        if (stored.fileName == set.fileName && stored.folder == set.folder &&
            std::strcmp(stored.logType, set.logType) == 0 && std::strcmp(stored.processType, set.processType) == 0 &&
            std::strcmp(stored.chipType, set.chipType) == 0) {
            MessageBox("Already Exists a same Process Set!");
            return;
        }
    }
    // With every slot in use the row is still listed, but no set is stored
    // for it: the run processes stored sets only.
    for (inittest::ProcessSet& slot : m_sets) {
        if (slot.fileName.empty()) {
            slot = set;
            break;
        }
    }
    SetDlgItemText(IDC_LOG_PATH, m_chosenPath.c_str());
    const int rows = m_setList.GetItemCount();
    const int row = m_setList.InsertItem(rows, std::to_string(rows + 1).c_str());
    m_setList.SetItemText(row, kColName, set.fileName.c_str());
    m_setList.SetItemText(row, kColLogType, set.logType);
    m_setList.SetItemText(row, kColProcessType, set.processType);
    m_setList.SetItemText(row, kColChipType, set.chipType);
    m_setList.SetItemText(row, kColFilePath, set.folder.c_str());
    UpdateData(FALSE);
}

void PPSReacquisition::OnBnClickedDeleteOne() {
    POSITION p = m_setList.GetFirstSelectedItemPosition();
    const int selected = p != nullptr ? m_setList.GetNextSelectedItem(p) : -1;
    if (selected < 0) {
        MessageBox("No item was selected!");
        return;
    }
    const std::string name = m_setList.GetItemText(selected, kColName).str();
    const std::string folder = m_setList.GetItemText(selected, kColFilePath).str();
    const std::string processType = m_setList.GetItemText(selected, kColProcessType).str();
    const std::string logType = m_setList.GetItemText(selected, kColLogType).str();
    const std::string chipType = m_setList.GetItemText(selected, kColChipType).str();
    for (inittest::ProcessSet& slot : m_sets) {
        if (!slot.fileName.empty() && name == slot.fileName && folder == slot.folder &&
            processType == slot.processType && logType == slot.logType && chipType == slot.chipType) {
            slot = {};
            break;
        }
    }
    m_setList.DeleteItem(selected);
    for (int row = 0; row < m_setList.GetItemCount(); ++row)
        m_setList.SetItemText(row, kColId, std::to_string(row + 1).c_str());
}

void PPSReacquisition::OnBnClickedDeleteAll() {
    m_setList.DeleteAllItems();
    for (inittest::ProcessSet& slot : m_sets) slot = {};
    m_chosenPath.clear();
    m_outputFolder.clear();
    m_timeText[0] = '\0';
    m_csvSet = 0;
    m_asciiSet = 0;
    CheckDlgButton(IDC_COPY_DATA, 0);
    m_copyFlag = 0;
    UpdateData(FALSE);
}

void PPSReacquisition::OnBnClickedSetSavePath() {
    if (m_csvSet == 0 && m_asciiSet == 0) {
        MessageBox("Please choose file firstly");
        return;
    }
    const std::string folder = pages::BrowseForFolder("Select a folder");
    if (folder.empty()) return;
    m_outputFolder = folder;
    SetDlgItemText(IDC_SAVE_PATH, m_outputFolder.c_str());
}

void PPSReacquisition::OnBnClickedProcess() {
    runProblems_.clear();
    if (m_csvSet == 1) {
        RunPpsSets();
    } else if (m_asciiSet == 1) {
        RunInitialSets();
    } else {
        MessageBox("Please choose file firstly!");
        m_lastRunStatus = kInitialExitRefused;
    }
    if (m_batchFlag == 1) endUnattendedRun(m_lastRunStatus);
}

void PPSReacquisition::WriteControlFile(inittest::ProcessSet& set) {
    const std::string path = platform::joinPath(set.workFolder, "Control.txt");
    if (!accuracy::WriteBatchFile(path, inittest::ControlFileText(set, m_parameterText.str())))
        runProblems_.push_back("cannot write " + path);
}

void PPSReacquisition::WriteInitialCommandBat(inittest::ProcessSet& set, int slot) {
    if (const std::string notWritten =
            pages::WriteBatchFile(set.batchFilePath, inittest::InitialCommandText(set, slot));
        !notWritten.empty()) {
        runProblems_.push_back(notWritten);
        set.batchFilePath.clear();
    }
}

void PPSReacquisition::RunPpsSets() {
    // A number the exchange refused has been named by its message, and the
    // focus is on its edit: nothing is made or run.
    if (!UpdateData(TRUE)) {
        m_lastRunStatus = kInitialExitRefused;
        return;
    }
    const int rows = m_setList.GetItemCount();
    if (rows == 0) {
        MessageBox("Please choose *csv file first!");
        m_lastRunStatus = kInitialExitRefused;
        return;
    }
    // From here the whole run is under the stop rule: a stop while the files
    // are copied ends the run as one during a batch file does.
    pages::RunUnderWay runUnderWay;
    EnableCtrl(IDC_PROCESS, FALSE);
    CString saveEdit;
    GetDlgItemText(IDC_SAVE_PATH, saveEdit);
    const std::string base = !saveEdit.IsEmpty() ? saveEdit.str() : m_setList.GetItemText(0, kColFilePath).str();
    m_timeText[0] = '\0';
    m_fileUtil.GetTimeStamp(m_timeText);
    std::string outputFolder = platform::joinPath(base, std::string("PPS") + m_timeText);
    // A folder of this run's own ("_2", "_3", ... after a name taken already).
    const std::string own = MakeOwnRunFolder(outputFolder);
    const bool made = !own.empty();
    if (made) outputFolder = own;
    m_outputFolder = outputFolder;
    SetDlgItemText(IDC_STATUS, "Status: Copy All The Files");

    if (!made) runProblems_.push_back("cannot create " + outputFolder);
    const bool bralmorThere = !pages::ProgramMissing(m_bralmorPath.str());
    if (!bralmorThere) runProblems_.push_back(m_bralmorPath.str() + " is missing");
    std::string proText, delText;
    for (int row = 0; row < rows && made && !pages::RunsStopped(); ++row) {
        const std::string name = m_setList.GetItemText(row, kColName).str();
        const std::string folder = m_setList.GetItemText(row, kColFilePath).str();
        const std::string stem = inittest::Stem(name);
        const std::string perFile = platform::joinPath(outputFolder, stem);
        if (!EnsureFolder(perFile)) {
            runProblems_.push_back("cannot create " + perFile);
            continue;
        }
        pages::RunStatus found;
        const bool bralmorCopied =
            pages::CopyProgramToStart(found, m_bralmorPath.str(), platform::joinPath(perFile, "Bralmor.exe"), false);
        const std::string csvPath = platform::joinPath(folder, name);
        if (bralmorCopied && m_copyFlag == 1) pages::CopyNeeded(found, csvPath, platform::joinPath(perFile, name), false);
        TakeFound(found, runProblems_);
        // A program whose copy failed is not started: the file gets no group of the batch files.
        if (!bralmorCopied) continue;
        proText += inittest::CsvProGroup(perFile, csvPath, stem, m_ppsMethod);
        delText += inittest::CsvDelGroup(perFile);
    }
    proText += "exit\n";
    delText += "exit\n";
    const std::string proPath = platform::joinPath(base, "CSVPro.bat");
    const std::string delPath = platform::joinPath(base, "CSVDel.bat");
    const bool writing = made && !pages::RunsStopped();  // a stopped run writes no batch file
    bool written = writing;
    for (const auto& [path, text] : {std::pair{proPath, proText}, std::pair{delPath, delText}}) {
        if (!writing) continue;
        if (const std::string notWritten = pages::WriteBatchFile(path, text); !notWritten.empty()) {
            runProblems_.push_back(notWritten);
            written = false;
        }
    }
    SetDlgItemText(IDC_STATUS, "Status: Processing Files");
    UpdateData(TRUE);
    UpdateData(FALSE);
    if (written) {
        for (const std::string& path : {proPath, delPath}) {
            if (pages::RunsStopped()) break;
            const int status = RunAndWait(path);
            if (status >= 0) platform::deleteFile(path);
            // A program that is there must start and end with 0.
            if (status != 0 && (bralmorThere || path == delPath))
                runProblems_.push_back(pages::ProgramEndText(path, status));
        }
    }
    runUnderWay.end();  // a stopped run ends the program here, before its losses would be told
    SetDlgItemText(IDC_STATUS, "Status: Finished");
    SetDlgItemText(IDC_CSV_PATH, "");
    SetDlgItemText(IDC_SAVE_PATH, "");
    OnBnClickedDeleteAll();
    EnableCtrl(IDC_PROCESS, TRUE);
    UpdateData(TRUE);
    UpdateData(FALSE);
    finishRun(0);
}

void PPSReacquisition::RunInitialSets() {
    // As in the PPS run: a refused number stops the run before anything is made.
    if (!UpdateData(TRUE)) {
        m_lastRunStatus = kInitialExitRefused;
        return;
    }
    const int rows = m_setList.GetItemCount();
    if (rows == 0) {
        MessageBox("Please Choose ASCII File and Set Control Parameter!");
        m_lastRunStatus = kInitialExitRefused;
        return;
    }
    if (!m_parameterRead) m_parameterRead = ReadParameterFile(true);
    if (!m_parameterRead) {
        // Missing, the run is refused; read in part, it is lost: nothing is made or run.
        if (!m_parameterLoss.empty()) MessageBox(m_parameterLoss.c_str());
        m_lastRunStatus = m_parameterLoss.empty() ? kInitialExitRefused : kInitialExitIncomplete;
        return;
    }
    // From here the whole run is under the stop rule: a stop while the set
    // folders are made and the programs and logs copied ends the run as one
    // during a batch file does, and no batch file starts after it.
    pages::RunUnderWay runUnderWay;
    CString saveEdit;
    GetDlgItemText(IDC_SAVE_PATH, saveEdit);
    std::vector<std::string> processTypes;
    for (int row = 0; row < rows; ++row) processTypes.push_back(m_setList.GetItemText(row, kColProcessType).str());
    const std::string base = !saveEdit.IsEmpty() ? saveEdit.str()
                                                  : m_setList.GetItemText(0, kColFilePath).str();
    m_timeText[0] = '\0';
    m_fileUtil.GetTimeStamp(m_timeText);
    std::string outputFolder = platform::joinPath(base, inittest::RunKind(processTypes) + m_timeText);
    // A folder of this run's own ("_2", "_3", ... after a name taken already).
    const std::string own = MakeOwnRunFolder(outputFolder);
    const bool made = !own.empty();
    if (made) outputFolder = own;
    m_outputFolder = outputFolder;
    if (!made) runProblems_.push_back("cannot create " + outputFolder);

    EnableCtrl(IDC_PROCESS, FALSE);
    SetDlgItemText(IDC_STATUS, "Status: Processing");
    pages::RunStatus found;
    if (made && IsDlgButtonChecked(IDC_REPORT)) {
        pages::CopyTemplate(found, "report template",
                            platform::joinPath(m_workingFolder.str(), "Config/Init_report.xlsx"),
                            platform::joinPath(outputFolder, "Init_report.xlsx"));
        TakeFound(found, runProblems_);
    }
    bool programsThere = true;
    for (const CString* program : {&m_gristanePath, &m_pomerlyPath, &m_molvanePath}) {
        if (!pages::ProgramMissing(program->str())) continue;
        runProblems_.push_back(program->str() + " is missing");
        programsThere = false;
    }
    // Two sets of one log name and log type would share a folder, and the
    // later control file would replace the earlier one: the later set gets
    // "_2", "_3" ... after its folder name.
    std::map<std::string, int> folderUses;
    for (int slot = 0; slot < inittest::kMaxSets && made && !pages::RunsStopped(); ++slot) {
        inittest::ProcessSet& set = m_sets[slot];
        if (set.fileName.empty()) continue;
        const std::string folderName = inittest::Stem(set.fileName) + "_" + set.logType;
        const int use = ++folderUses[folderName];
        const std::string work =
            platform::joinPath(outputFolder, use == 1 ? folderName : folderName + "_" + std::to_string(use));
        if (!EnsureFolder(work)) {
            runProblems_.push_back("cannot create " + work);
            continue;
        }
        set.workFolder = work;
        bool programsCopied = true;
        for (const CString* program : {&m_gristanePath, &m_pomerlyPath, &m_molvanePath}) {
            const std::string copy = platform::joinPath(work, platform::fileName(program->str()));
            programsCopied = pages::CopyProgramToStart(found, program->str(), copy, false) && programsCopied;
        }
        // A program whose copy failed is not started: the set gets no batch file.
        if (!programsCopied) {
            set.batchFilePath.clear();
            TakeFound(found, runProblems_);
            continue;
        }
        // Stopped while the programs were copied: the set gets no batch file.
        if (pages::RunsStopped()) {
            TakeFound(found, runProblems_);
            break;
        }
        WriteControlFile(set);
        set.batchFilePath = platform::joinPath(work, "InitialCommamd.bat");
        WriteInitialCommandBat(set, slot);
        if (m_copyFlag == 1) {
            pages::CopyNeeded(found, platform::joinPath(set.folder, set.fileName),
                              platform::joinPath(work, set.fileName), false);
        }
        TakeFound(found, runProblems_);
    }
    for (inittest::ProcessSet& set : m_sets) {
        if (pages::RunsStopped()) break;
        if (set.workFolder.empty() || set.batchFilePath.empty()) continue;
        const int status = RunAndWait(set.batchFilePath);
        // Without the programs the batch cannot start them: that is told as
        // missing. Programs that are there must start and end with 0.
        if (programsThere && status != 0)
            runProblems_.push_back(pages::ProgramEndText("Gristane.exe", status) + " (" + set.batchFilePath + ")");
    }
    runUnderWay.end();  // a stopped run ends the program here, before its losses would be told
    CheckDlgButton(IDC_REPORT, 1);
    SetDlgItemText(IDC_STATUS, "Status: Finished");
    if (m_batchFlag == 1) {
        finishRun(0);
        return;
    }
    SetDlgItemText(IDC_LOG_PATH, "");
    SetDlgItemText(IDC_SAVE_PATH, "");
    OnBnClickedDeleteAll();
    EnableCtrl(IDC_PROCESS, TRUE);
    UpdateData(FALSE);
    finishRun(0);
}

void PPSReacquisition::finishRun(int status) {
    bool incomplete = false, missing = false;
    for (const std::string& problem : runProblems_) {
        if (problem.find(" is missing") != std::string::npos) missing = true;
        else incomplete = true;
    }
    // A folder or file that could not be made outweighs a missing program.
    m_lastRunStatus = incomplete ? kInitialExitIncomplete : missing ? kInitialExitProgramMissing : status;
    if (runProblems_.empty()) return;
    std::string text = "The run is over, but:\n";
    for (const std::string& problem : runProblems_) text += problem + "\n";
    if (m_batchFlag == 1) {
        std::fputs(("quorvix: " + text).c_str(), stderr);
    } else {
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
}

void PPSReacquisition::endUnattendedRun(int status) { pages::EndUnattendedRun(status); }
