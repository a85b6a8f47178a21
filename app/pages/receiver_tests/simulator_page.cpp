/*
 * Collects logs and settings on the user-interface thread, then hands a copy of them to a worker
 * thread that prepares folders and batch files, starts the programs and waits for them. AddLog and
 * the delete handlers keep m_logs and the list control row for row. OnBnClickedStartProcess fills
 * run_ before the thread starts, and the worker takes the scenario path and simulator type from
 * the controls. The worker stores its problems under outputMutex_ and then posts WM_USER + 1, on
 * which PreTranslateMessage clears the page, enables the inputs and shows the problems.
 */
#include "app/pages/receiver_tests/simulator_page.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/pages/common/run_under_way.h"
#include "app/pages/accuracy/static_run_files.h"
#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_controls.h"
#include "app/resources/templates.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "platform/base/text_file.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"

namespace {

// The row order carries meaning: the selected index goes to PreprocessLine as the type row, and
// index 2 also shows the start time fields and makes the worker check them. Reordering the texts
// would change the options passed to Molvane.
const char* const kSimulatorTypeRows[] = {"三院模拟器", "四院模拟器", "司博伦模拟器"};

// "%04d%02d%02d%02d%02d%02d" of the local time.
std::string FourteenDigitTime() {
    // tm_year counts from 1900 and tm_mon from 0, hence the additions below: a tm_mon of 2 prints
    // as "03". Every field is zero-padded, so the text keeps 14 digits.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Returns an empty string when the dialog is cancelled, which the callers take as "change
// nothing".
std::string ChooseOneFile(CWnd* owner, const char* defaultExtension, const char* filter) {
    CFileDialog dialog(TRUE, defaultExtension, nullptr, OFN_HIDEREADONLY, filter, owner);
    if (dialog.DoModal() != IDOK) return {};
    return dialog.GetPathName().str();
}

}  // namespace

// IDC_STATUS is left out because it shows the progress of the run while these inputs are disabled.
const int SimulatorProDlg::kRunControls[13] = {
    IDC_OPEN_SMLT_FILE, IDC_OPEN_ASCII, IDC_DELETE_ONE, IDC_DELETE_ALL, IDC_START_PROCESS, IDC_SMLT_TYPE, IDC_LOG_LIST,
    IDC_SMLT_PATH,      IDC_LOG_PATH,   IDC_GPST_DIFF,  IDC_UTC_DIFF,   IDC_START_SOW,     IDC_RUSKELL,
};

SimulatorProDlg::SimulatorProDlg(CWnd* parent) : CWizDialog(resources::IDD_SIMULATOR, parent) {}

// UpdateData(TRUE) copies the three number fields into the members, and UpdateData(FALSE) writes
// the members back. A field that does not parse makes UpdateData(TRUE) return FALSE, on which the
// handlers give up.
void SimulatorProDlg::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SMLT_TYPE, m_simulatorType);
    DDX_Control(dx, IDC_LOG_LIST, m_logList);
    DDX_Text(dx, IDC_GPST_DIFF, m_gpstDiff);
    DDX_Text(dx, IDC_UTC_DIFF, m_utcDiff);
    DDX_Text(dx, IDC_START_SOW, m_startSow);
}

// The worker's WM_USER + 1 has no entry here, since PreTranslateMessage takes it before it is
// dispatched.
BEGIN_MESSAGE_MAP(SimulatorProDlg, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN_SMLT_FILE, &SimulatorProDlg::OnBnClickedOpenSmltFile)
    ON_BN_CLICKED(IDC_OPEN_ASCII, &SimulatorProDlg::OnBnClickedOpenAscii)
    ON_BN_CLICKED(IDC_DELETE_ONE, &SimulatorProDlg::OnBnClickedDeleteOne)
    ON_BN_CLICKED(IDC_DELETE_ALL, &SimulatorProDlg::OnBnClickedDeleteAll)
    ON_BN_CLICKED(IDC_START_PROCESS, &SimulatorProDlg::OnBnClickedStartProcess)
    ON_CBN_SELCHANGE(IDC_SMLT_TYPE, &SimulatorProDlg::OnSelchangeSmltType)
    ON_EN_CHANGE(IDC_GPST_DIFF, &SimulatorProDlg::OnEnChangeGpstDiff)
END_MESSAGE_MAP()

BOOL SimulatorProDlg::OnInitDialog() {
    CWizDialog::OnInitDialog();
    for (auto& entry : m_logs) entry = simtest::SimulatorLogEntry{};
    m_logCount = 0;
    // The column order fixes the indexes 0 to 3 that AddLog writes and the index 0 that
    // OnBnClickedDeleteOne renumbers.
    pages::SetUpReportList(m_logList, {{"ID", 25}, {"NAME", 90}, {"TYPE", 70}, {"FILEPATH", 350}});
    pages::FillCombo(m_simulatorType, kSimulatorTypeRows);
    UpdateData(FALSE);
    return TRUE;
}

// Returns a copy made under the lock, because the worker may be assigning the folder at the same
// moment. The text is empty before the first run.
std::string SimulatorProDlg::OutputFolder() const {
    std::lock_guard<std::mutex> lock(outputMutex_);
    return outputFolder_;
}

void SimulatorProDlg::OnBnClickedOpenSmltFile() {
    const std::string path = ChooseOneFile(this, nullptr, "All Files (*.*)|*.*|ASCII Files (*.log)|*.log||");
    if (path.empty()) return;
    if (path.size() > simtest::kMaxPathLength) {
        MessageBox("The path of the scenario file is longer than 255 characters.");
        return;
    }
    m_scenarioPath = path;
    // The worker reads the scenario path from this control, not from m_scenarioPath, so the
    // control has to be set as well.
    SetDlgItemText(IDC_SMLT_PATH, m_scenarioPath.c_str());
    UpdateData(FALSE);
}

bool SimulatorProDlg::AddLog(const std::string& path) {
    if (path.size() > simtest::kMaxPathLength) {
        MessageBox("The path of the log is longer than 255 characters.");
        return false;
    }
    // Duplicates are found by comparing the exact path text, so two spellings of one file count as
    // different logs.
    for (int i = 0; i < m_logCount; ++i) {
        if (m_logs[i].fullPath == path) {
            MessageBox("Please open another File!");
            return false;
        }
    }
    if (m_logCount >= simtest::kMaxLogs) {
        MessageBox("The list holds at most 100 logs; delete some before adding more.");
        return false;
    }
    const simtest::SimulatorLogEntry entry = simtest::EntryForPath(path);
    // The entry's index equals its list row, and OnBnClickedDeleteOne relies on that. The
    // displayed number is one higher: index 0 shows as "1".
    m_logs[m_logCount] = entry;
    SetDlgItemText(IDC_LOG_PATH, path.c_str());
    const int row = m_logList.InsertItem(m_logCount, std::to_string(m_logCount + 1).c_str());
    m_logList.SetItemText(row, 1, (entry.name + entry.extension).c_str());
    m_logList.SetItemText(row, 2, "ASCII");
    m_logList.SetItemText(row, 3, entry.folder.c_str());
    ++m_logCount;
    return true;
}

void SimulatorProDlg::OnBnClickedOpenAscii() {
    // Typed numbers are read into the members first, so the UpdateData(FALSE) after adding a log
    // writes the same values back instead of older ones.
    if (!UpdateData(TRUE)) return;
    const std::string path = ChooseOneFile(this, "log", "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||");
    if (path.empty()) return;
    if (AddLog(path)) UpdateData(FALSE);
}

void SimulatorProDlg::OnBnClickedDeleteOne() {
    if (m_logCount == 0) {
        MessageBox("No File in ASCII FILE LIST!");
        return;
    }
    // Only the first selected row is deleted. Without a selection the position is null and the
    // index becomes -1, which the range check rejects.
    POSITION p = m_logList.GetFirstSelectedItemPosition();
    const int selected = p != nullptr ? m_logList.GetNextSelectedItem(p) : -1;
    if (selected < 0 || selected >= m_logCount) {
        MessageBox("No item was selected!");
        return;
    }
    m_logList.DeleteItem(selected);
    --m_logCount;
    // m_logCount is already reduced, so i + 1 reaches at most the old last entry. With 4 logs and
    // row 1 deleted, entries 2 and 3 move to 1 and 2, slot 3 is emptied and the moved rows are
    // renumbered "2" and "3".
    for (int i = selected; i < m_logCount; ++i) m_logs[i] = m_logs[i + 1];
    m_logs[m_logCount] = simtest::SimulatorLogEntry{};
    for (int i = selected; i < m_logCount; ++i) m_logList.SetItemText(i, 0, std::to_string(i + 1).c_str());
}

void SimulatorProDlg::OnBnClickedDeleteAll() {
    for (int i = 0; i < m_logCount; ++i) m_logs[i] = simtest::SimulatorLogEntry{};
    m_logCount = 0;
    m_logList.DeleteAllItems();
}

void SimulatorProDlg::OnSelchangeSmltType() {
    // Only type row 2 passes a start time to Molvane, so its label, unit and field are hidden for
    // the other types.
    const int show = m_simulatorType.GetCurSel() == 2 ? SW_SHOW : SW_HIDE;
    for (const int id : {IDC_START_LABEL, IDC_START_UNIT, IDC_START_SOW}) {
        if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show);
    }
}

void SimulatorProDlg::OnEnChangeGpstDiff() {
    CString text;
    GetDlgItemText(IDC_GPST_DIFF, text);
    const CString shortened = text.Left(31);
    // An empty field or a lone minus sign is a number still being typed. Returning here keeps
    // UpdateData from rejecting it halfway through.
    if (shortened.IsEmpty() || shortened == "-") return;
    if (!UpdateData(TRUE)) return;
    // The UTC difference follows each edit of the GPS one: 0.5 gives 18.5. A UTC value typed by
    // hand is replaced at the next such edit.
    m_utcDiff = m_gpstDiff + simtest::kGpsUtcLeapSeconds;
    UpdateData(FALSE);
}

void SimulatorProDlg::OnBnClickedStartProcess() {
    // One run at a time: a second click before the run has disabled its
    // inputs starts nothing (the run reads the settings taken here).
    if (runActive_.exchange(true)) return;
    // No worker exists yet to clear the flag, so a failed read must clear it here, or later clicks
    // would start nothing.
    if (!UpdateData(TRUE)) {
        runActive_ = false;
        return;
    }
    run_ = RunSettings{};
    // Copies only the m_logCount entries in use. An empty list is passed on too, and the worker
    // reports it.
    run_.logs.assign(m_logs, m_logs + m_logCount);
    run_.gpstDiff = m_gpstDiff;
    run_.utcDiff = m_utcDiff;
    run_.startSow = m_startSow;
    run_.oneAfterAnother = IsDlgButtonChecked(IDC_RUSKELL) != 0;
    // The programs under "EXE" and the template under "Config" are looked up from this folder,
    // taken once so that the whole run uses the same one.
    run_.workingFolder = platform::currentFolder();
    AfxBeginThread(&SimulatorProDlg::SimulatorWorker, this);
}

void SimulatorProDlg::enableRunControls(BOOL enable) { pages::EnableControlsAsOne(*this, kRunControls, enable); }

// Runs one pass from the checks to the final message. The early returns come before the controls
// are disabled and post nothing, so the page keeps its entries; after that point the code runs
// through to PostMessage, which is what enables the controls again.
UINT SimulatorProDlg::SimulatorWorker(LPVOID parameter) {
    auto* page = static_cast<SimulatorProDlg*>(parameter);
    if (page == nullptr) return static_cast<UINT>(-1);
    // Declared before runUnderWay and so destroyed after it: the flag that admits a new run is
    // cleared last, on the early returns too.
    const pages::RunFlagClearedOnReturn runEnds(page->runActive_);
    pages::RunUnderWay runUnderWay;
    const RunSettings& run = page->run_;
    CString scenario;
    page->GetDlgItemText(IDC_SMLT_PATH, scenario);
    const std::string scenarioPath = scenario.Left(255).str();
    const int typeRow = page->m_simulatorType.GetCurSel();
    if (scenarioPath.empty()) {
        page->MessageBox("Please Choose Simulator File First!");
        return static_cast<UINT>(-1);
    }
    if (run.logs.empty()) {
        page->MessageBox("Please Choose Source File First!");
        return static_cast<UINT>(-1);
    }
    // A start time of 0 is accepted; only negative values are refused, and only for type row 2.
    if (typeRow == 2 && run.startSow < 0) {
        page->MessageBox("Please Enter Right Start GPS SOW!");
        return static_cast<UINT>(-1);
    }
    page->SetDlgItemText(IDC_STATUS, "Status: Processing...");
    page->enableRunControls(FALSE);

    const std::string runFolder = simtest::SimulatorRunFolder(run.logs[0].folder, FourteenDigitTime());
    {
        std::lock_guard<std::mutex> lock(page->outputMutex_);
        page->outputFolder_ = runFolder;
    }
    std::vector<std::string> problems;
    // A failure here leaves problems non-empty, which skips the preprocessing and the log loop but
    // still reaches the message that resets the page.
    if (!platform::folderExists(runFolder) && !platform::createFolder(runFolder))
        problems.push_back("cannot create the run folder " + runFolder);
    const std::string molvane = platform::joinPath(run.workingFolder, "EXE/Molvane.exe");
    const std::string nuvestra = platform::joinPath(run.workingFolder, "EXE/Nuvestra.exe");
    // A missing program does not stop the run (what was prepared stays), but it is named at the end.
    std::vector<std::string> missing;
    for (const std::string& program : {molvane, nuvestra}) {
        if (pages::ProgramMissing(program)) missing.push_back(program + " is missing");
    }
    // What is copied and what the batch files end with; a program that is
    // there must start and end with 0 (without it its batch cannot).
    pages::RunStatus found;
    const bool programsThere = missing.empty();
    if (run.oneAfterAnother) {
        pages::CopyTemplate(found, "report template",
                            platform::joinPath(run.workingFolder, "Config/Simulator_report.xlsx"),
                            platform::joinPath(runFolder, "Simulator_report.xlsx"), false);
    }
    // Molvane's line and each log's batch name this same file, so the preprocessing step has to
    // come before the loop.
    const std::string middleFile = platform::joinPath(runFolder, "SmltMiddleFile.txt");
    const std::string preprocessBatch = platform::joinPath(runFolder, "SmltPreprocess.bat");
    // Once a stop is asked for (the window's close, SIGTERM) nothing more is
    // prepared or started: the run ends after the program it waits for.
    if (problems.empty() && !platform::StopRequested()) {
        const std::string line =
            simtest::PreprocessLine(molvane, scenarioPath, typeRow, run.startSow, middleFile);
        if (const std::string notWritten = pages::WriteBatchFile(preprocessBatch, line); notWritten.empty()) {
            pages::RunStatus ended;
            pages::FinishRun(ended, "Molvane.exe (" + preprocessBatch + ")",
                             platform::StartBatchFile(preprocessBatch));
            // The result goes into a separate status first and counts only when both programs were
            // found; otherwise a missing program would be reported a second time as a failed
            // batch.
            if (programsThere) found.Merge(ended);
            platform::deleteFile(preprocessBatch);
        } else {
            problems.push_back(notWritten);
        }
    }

    // Worked out for the whole list in advance, so index i fits both vectors even when a log is
    // skipped.
    const std::vector<std::string> workFolders = simtest::WorkFolders(runFolder, run.logs);
    std::vector<platform::ProcessHandle> started;
    std::vector<std::string> startedPaths;
    // An entry in problems ends the loop at its next check, so a folder or batch file that cannot
    // be made stops the remaining logs. Losses recorded in found do not: a failed copy skips just
    // that log.
    for (std::size_t i = 0; i < run.logs.size() && problems.empty() && !platform::StopRequested(); ++i) {
        simtest::SimulatorLogEntry entry = run.logs[i];
        entry.workFolder = workFolders[i];
        entry.batchFilePath = platform::joinPath(entry.workFolder, "ProcessFile.bat");
        if (!platform::folderExists(entry.workFolder) && !platform::createFolder(entry.workFolder)) {
            problems.push_back("cannot create " + entry.workFolder);
            continue;
        }
        // A program whose copy failed is not started: the log's batch is not made.
        const bool molvaneCopied =
            pages::CopyProgramToStart(found, molvane, platform::joinPath(entry.workFolder, "Molvane.exe"), false);
        // The first copy's result was stored rather than tested at once, so both copies are
        // attempted and each can record its own failure.
        if (!pages::CopyProgramToStart(found, nuvestra, platform::joinPath(entry.workFolder, "Nuvestra.exe"), false) ||
            !molvaneCopied)
            continue;
        const std::string text =
            simtest::ProcessFileText(entry, middleFile, run.gpstDiff, run.utcDiff, static_cast<int>(i) + 1);
        if (const std::string notWritten = pages::WriteBatchFile(entry.batchFilePath, text); !notWritten.empty()) {
            problems.push_back(notWritten);
            continue;
        }
        platform::ProcessHandle handle = platform::StartBatchFile(entry.batchFilePath);
        // A batch that did not start is recorded here, and the started() tests below keep it from
        // being reported again by its exit status.
        if (!handle.started()) found.Lost("Cannot start " + entry.batchFilePath);
        if (run.oneAfterAnother) {
            const int status = pages::WaitFor(handle);
            if (programsThere && handle.started()) found.ProgramEnded(entry.batchFilePath, status);
        } else {
            // The handle and its path are added together, so the waiting loop can name the batch
            // by the same index.
            started.push_back(handle);
            startedPaths.push_back(entry.batchFilePath);
        }
    }
    // Waits for batches started side by side, including those already running when a stop was
    // asked for. In one-after-another mode the list is empty.
    for (std::size_t i = 0; i < started.size(); ++i) {
        const int status = pages::WaitFor(started[i]);
        if (programsThere && started[i].started()) found.ProgramEnded(startedPaths[i], status);
    }
    problems.insert(problems.end(), found.losses().begin(), found.losses().end());
    missing.insert(missing.end(), found.missingTexts().begin(), found.missingTexts().end());
    runUnderWay.end();  // its programs have ended: a stopped run ends the program here
    problems.insert(problems.end(), missing.begin(), missing.end());
    {
        // Stored before the message is posted, so the handler finds the problems of this run.
        std::lock_guard<std::mutex> lock(page->outputMutex_);
        page->runProblems_ = problems;
    }
    page->PostMessage(WM_USER + 1, 0, 0);
    return 0;
}

BOOL SimulatorProDlg::PreTranslateMessage(MSG* msg) {
    // Other messages go to the base class. The worker's message is handled here on the
    // user-interface thread and then consumed by returning TRUE.
    if (msg->message != WM_USER + 1) return CWizDialog::PreTranslateMessage(msg);
    SetDlgItemText(IDC_STATUS, "Status: Finished!");
    OnBnClickedDeleteAll();
    m_gpstDiff = 0.0;
    m_utcDiff = simtest::kGpsUtcLeapSeconds;
    m_startSow = 0.0;
    m_simulatorType.SetCurSel(0);
    // SetCurSel sends no selection-change notification, so the handler is called directly to hide
    // the start time fields.
    OnSelchangeSmltType();
    SetDlgItemText(IDC_SMLT_PATH, "");
    SetDlgItemText(IDC_LOG_PATH, "");
    CheckDlgButton(IDC_RUSKELL, 0);
    enableRunControls(TRUE);
    UpdateData(FALSE);
    std::vector<std::string> problems;
    {
        std::lock_guard<std::mutex> lock(outputMutex_);
        // Swapping empties the stored list, so each problem is shown once, and the lock is
        // released before the message box waits for the user.
        problems.swap(runProblems_);
    }
    if (!problems.empty()) {
        std::string text = "The run is over, but:\n";
        for (const std::string& p : problems) text += p + "\n";
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
    return TRUE;
}
