/*
 * Gathers logs and line kinds in a dialog and carries one continuity run at a time from the
 * window's thread to a worker and back. OnProcess hands the settings over under runMutex_ and
 * starts RecordTimeWorker, which calls RunContinuity with its own copy. An unattended run then
 * ends the process; an attended one leaves its result in finishedRun_ and posts WM_USER + 1, on
 * which PreTranslateMessage empties the list and frees runActive_. Row i of the list control and
 * entry i of the fixed arrays describe the same log, so adding, deleting and clearing keep both in
 * step with m_fileCount.
 */
#include "app/pages/continuity/continue_page.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/pages/common/auto_start.h"
#include "app/pages/common/run_status.h"
#include "app/pages/common/test_folder_lock.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/page_dialogs.h"
#include "app/pages/common/unattended.h"
#include "app/pages/continuity/continuity_run.h"
#include "app/resources/templates.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"
#include "platform/ui/window_model.h"

using continuity::kLogKindBoxCount;
using continuity::kLogKindBoxes;

using pages::CopyText;

// Control ids, not indexes into kLogKindBoxes. The size stands here and in the header: a longer
// list would not compile, a shorter one would be padded with id 0.
const int CRecordTimeDlg::kBoxesResetAfterRun[37] = {
    1213, 1310, 1311, 1312, 1313, 1314, 1315, 1316, 1317, 1318, 1319, 1320, 1321, 1322, 1323, 1324, 1325, 1326, 1329,
    1330, 1331, 1332, 1333, 1334, 1335, 1336, 1337, 1341, 1342, 1343, 1344, 1345, 1389, 1390, 1393, 1394, 1395,
};

CRecordTimeDlg::CRecordTimeDlg(CWnd* parent) : CWizDialog(resources::IDD_CONTINUE, parent) {
    if (CWinApp* app = AfxGetApp()) m_hIcon = app->LoadIcon(resources::IDR_MAINFRAME);
    m_endWhenDone = FALSE;
}

CRecordTimeDlg::~CRecordTimeDlg() = default;

void CRecordTimeDlg::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    // Ties m_fileList to its control; the rows are inserted and deleted through it.
    DDX_Control(dx, IDC_FILE_LIST, m_fileList);
}

BEGIN_MESSAGE_MAP(CRecordTimeDlg, CWizDialog)
    ON_BN_CLICKED(IDC_SELECT_FILE, &CRecordTimeDlg::OnSelectAsciiFile)
    ON_BN_CLICKED(IDC_PROCESS, &CRecordTimeDlg::OnProcess)
    ON_BN_CLICKED(IDC_DELETE_ALL, &CRecordTimeDlg::OnDeleteAllItems)
    ON_BN_CLICKED(IDC_SELECT_ALL, &CRecordTimeDlg::OnSelectAllLog)
    ON_BN_CLICKED(IDC_DELETE_ONE, &CRecordTimeDlg::OnDeleteOneItem)
    ON_BN_CLICKED(IDC_CANCEL_ALL, &CRecordTimeDlg::OnCancelAllLog)
END_MESSAGE_MAP()

void CRecordTimeDlg::newTimeText() {
    // The text becomes part of the run folder's name ("Continue" + text) and of the batch files'
    // names, so it is taken anew whenever the list is emptied through OnDeleteAllItems.
    std::memset(m_timeText, 0, sizeof m_timeText);
    m_fileUtil.GetTimeStamp(m_timeText);
}

BOOL CRecordTimeDlg::OnInitDialog() {
    CWizDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_workDir = platform::currentFolder().c_str();
    m_toolName = continuity::kToolName;
    m_secondToolName = continuity::kSecondToolName;
    // The run copies the tool from this path, <working folder>/EXE/<tool name>, into the output
    // folder of each log it starts the tool on.
    m_toolPath = CString(platform::joinPath(platform::joinPath(m_workDir.str(), "EXE"), m_toolName.str()));
    m_secondToolPath =
        CString(platform::joinPath(platform::joinPath(m_workDir.str(), "EXE"), m_secondToolName.str()));

    m_lastPath[0] = '\0';
    m_outputRoot[0] = '\0';
    newTimeText();
    m_fileCount = 0;
    ClearLogList();

    pages::SetUpReportList(m_fileList, {{"ID", 25}, {"NAME", 90}, {"TYPE", 70}, {"FILEPATH", 350}});

    CheckDlgButton(IDC_CRC, 1);
    CheckDlgButton(IDC_NMEA_CRC, 1);
    m_crcCheck = TRUE;
    m_nmeaCrcCheck = TRUE;
    // The mask stays empty although the kind boxes are ticked below: OnProcess builds it from the
    // boxes when a run starts.
    m_logMask.clear();

    CheckDlgButton(IDC_CANCEL_ALL, 0);
    for (const continuity::LogKindBox& box : kLogKindBoxes) CheckDlgButton(box.id, 1);
    UpdateData(FALSE);

    m_argc = pages::CopyCommandLine(m_argv);
    // Four words exactly: the program, "-CT", "-PATH" and the test folder.
    if (m_argc == 4 && m_argv[1] == "-CT" && m_argv[2] == "-PATH") {
        // Set before any log is listed or run, as the worker reads it to decide between ending the
        // process and reporting to the window.
        m_endWhenDone = TRUE;
        const CString folder = m_argv[3];
        // Without the folder the page reads no configuration, lists nothing and starts no run.
        if (!pages::TakeTestFolderForThisRun(folder.str())) return TRUE;
        // autoConfig_ owns the configuration; m_autoConfig is only a plain pointer to it and must
        // not be deleted.
        autoConfig_ = std::make_unique<CAutoTestConfig>(folder);
        m_autoConfig = autoConfig_.get();
        switch (pages::ListAutoStartLogs(*this, *m_autoConfig, folder, m_autoConfig->m_runContinue, "Continue",
                                         [this](const CString& path) { return AddLogFile(path); })) {
            case pages::AutoStartLogs::Refused: endUnattendedRun(kContinueExitRefused); break;
            case pages::AutoStartLogs::Lost: endUnattendedRun(pages::kRunLost); break;
            // Nothing asked of this page: the copy did what it was asked.
            case pages::AutoStartLogs::NothingAsked: endUnattendedRun(0); break;
            // The run starts from within the dialog's set-up, so the list, the boxes and the tool
            // path above must be ready by now.
            case pages::AutoStartLogs::Listed: OnProcess(); break;
        }
    }
    return TRUE;
}

// ---- log list ----

bool CRecordTimeDlg::AddLogFile(CString path) {
    // The count before adding is the index of the new row, both in the control and in the arrays.
    const int n = m_fileCount;
    if (n >= kContinueMaxLogs) {
        MessageBox("The list holds at most 100 logs; delete some before adding more.");
        return false;
    }
    const pages::LogPath log = pages::SplitLogPath(path.str());
    // The terminating zero needs a place too: a path may have at most 1023 characters and an
    // extension, as SplitLogPath gives it, at most 9. The check comes before anything is changed,
    // so a refused log leaves the list as it was.
    if (log.full.size() >= sizeof m_lastPath || log.extension.size() >= sizeof m_lastExt) {
        MessageBox(pages::CannotListMessage(path).c_str());
        return false;
    }
    m_currentPath = path;
    pages::KeepLastPath(log, m_lastPath, m_lastDrive, m_lastDir, m_lastName, m_lastExt);
    pages::KeepLogRow(log, m_logPath[n], m_logDir[n], m_logName[n], m_logNameExt[n]);

    SetDlgItemText(IDC_FILE, m_lastPath);
    CString id;
    // Rows count from 0, the shown ID from 1: the first log has index 0 and ID 1.
    id.Format("%d", n + 1);
    m_fileList.InsertItem(n, id);
    m_fileList.SetItemText(n, 1, m_logName[n]);
    m_fileList.SetItemText(n, 2, "Korvana");
    m_fileList.SetItemText(n, 3, m_logDir[n]);
    // Raised last, once the arrays and the control both hold the row.
    ++m_fileCount;
    UpdateData(FALSE);
    return true;
}

int CRecordTimeDlg::AddLogFolder(CString folder) {
    if (folder.IsEmpty()) return -1;
    const std::string base = platform::withoutTrailingSeparator(folder.str());
    const auto entries = platform::listFolder(base);
    // A folder that cannot be listed gives 0, just like one with no matching file.
    if (!entries) return 0;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.isFolder) continue;
        // The search pattern "*ap.*".
        if (entry.name.find("ap.") == std::string::npos) continue;
        const std::string extension = platform::fileExtension(entry.name);
        // Exact spellings only: "gap.log" and "gap.ASC" are taken, "gap.asc" is not, and "ap1.log"
        // has already failed the name test for want of "ap.".
        if (extension != ".log" && extension != ".LOG" && extension != ".Log" && extension != ".ASC") continue;
        // The first refusal ends the folder; with a full list, going on would bring up the same
        // message for each further match.
        if (!AddLogFile(CString(platform::joinPath(base, entry.name)))) break;
    }
    return 0;
}

void CRecordTimeDlg::OnSelectAsciiFile() {
    UpdateData(TRUE);
    pages::OpenLogFiles(nullptr, "log", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT,
                        "LOG Files (*.log)|*.log|(*.LOG)|*.log|All Files (*.*)|*.*||", 8320,
                        [this](const CString& path) { return AddLogFile(path); });
}

void CRecordTimeDlg::OnDeleteOneItem() {
    // A negative row means that there is nothing to delete.
    const int selected = pages::RowToDelete(*this, m_fileList, m_fileCount, "Please Choose ASCII File Firstly!",
                                            "Please Choose Item to be deleted!");
    if (selected < 0) return;
    pages::DeleteListRow(m_fileList, selected, m_fileCount);
    // The arrays close the gap that the control has just closed. With 5 logs and row 1 deleted,
    // rows 2 to 4 become 1 to 3, and the old last entry, 4, is emptied below before the count
    // falls to 4.
    pages::MoveRowsUp(selected, m_fileCount, m_logDir, m_logName, m_logNameExt, m_logPath, m_logOutDir, m_batchPath,
                      m_secondBatchPath);
    const int last = m_fileCount - 1;
    pages::EmptyTextRow(last, m_logDir, m_logName, m_logNameExt, m_logPath, m_logOutDir);
    m_batchPath[last].Empty();
    m_secondBatchPath[last].Empty();
    --m_fileCount;
}

void CRecordTimeDlg::ClearLogList() {
    m_fileCount = 0;
    for (int i = 0; i < kContinueMaxLogs; ++i) {
        m_logDir[i][0] = m_logName[i][0] = m_logNameExt[i][0] = m_logPath[i][0] = '\0';
        m_logOutDir[i][0] = '\0';
        m_batchPath[i].Empty();
        m_secondBatchPath[i].Empty();
    }
    // With no output root the next run makes a folder of its own; a root left here would send its
    // output into the earlier folder.
    m_outputRoot[0] = '\0';
}

void CRecordTimeDlg::OnDeleteAllItems() {
    m_fileList.DeleteAllItems();
    ClearLogList();
    m_lastPath[0] = '\0';
    newTimeText();
}

// ---- log kinds ----

void CRecordTimeDlg::setLogKindBoxes(bool ticked, bool enabled) {
    for (const continuity::LogKindBox& box : kLogKindBoxes) {
        CheckDlgButton(box.id, ticked ? 1 : 0);
        EnableCtrl(static_cast<DWORD>(box.id), enabled ? TRUE : FALSE);
    }
    // This box feeds the otherGga setting and not the mask, so it is handled beside the table of
    // log kinds.
    CheckDlgButton(IDC_OTHER_GGA, ticked ? 1 : 0);
    EnableCtrl(IDC_OTHER_GGA, enabled ? TRUE : FALSE);
}

void CRecordTimeDlg::OnSelectAllLog() {
    UpdateData(TRUE);
    if (IsDlgButtonChecked(IDC_SELECT_ALL)) {
        // The two "all" boxes exclude each other. CheckDlgButton sends no click, so clearing the
        // other one does not run its handler.
        CheckDlgButton(IDC_CANCEL_ALL, 0);
        setLogKindBoxes(true, false);
        m_logMask.setAll();
    } else {
        // Unticking only unlocks the boxes; they keep their ticks, from which OnProcess builds the
        // mask again.
        for (const continuity::LogKindBox& box : kLogKindBoxes) EnableCtrl(static_cast<DWORD>(box.id), TRUE);
        EnableCtrl(IDC_OTHER_GGA, TRUE);
        m_logMask.clear();
    }
}

void CRecordTimeDlg::OnCancelAllLog() {
    UpdateData(TRUE);
    if (IsDlgButtonChecked(IDC_CANCEL_ALL)) {
        CheckDlgButton(IDC_SELECT_ALL, 0);
        setLogKindBoxes(false, false);
        // With every kind unticked and locked, a run started now has an empty mask and is refused
        // by RunContinuity.
        m_logMask.clear();
    } else {
        for (const continuity::LogKindBox& box : kLogKindBoxes) EnableCtrl(static_cast<DWORD>(box.id), TRUE);
        EnableCtrl(IDC_OTHER_GGA, TRUE);
    }
}

void CRecordTimeDlg::BuildLogMask() {
    // "Select all" decides alone; the single boxes are not looked at.
    if (IsDlgButtonChecked(IDC_SELECT_ALL)) {
        m_logMask.setAll();
        return;
    }
    for (const continuity::LogKindBox& box : kLogKindBoxes)
        if (IsDlgButtonChecked(box.id)) m_logMask.setBits(box.bits);
}

// ---- helpers no control invokes ----

int CRecordTimeDlg::WritePrnStatistics(CString path) {
    if (path.IsEmpty()) return 0;
    std::FILE* in = platform::openFile(path.str(), "r");
    if (in == nullptr) return 0;
    const std::string full = path.str();
    const std::size_t slash = full.find_last_of('/');
    // The slash stays in the folder text, so the file name can be appended directly. A path
    // without a slash puts the statistics into the current folder.
    const std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    std::FILE* out = platform::openFile(folder + "StatisticsPRN.txt", "w");
    if (out == nullptr) {
        std::fclose(in);
        return 0;
    }
    // Week 0 stands for "no row read yet", so the first row is counted without writing an epoch
    // before it.
    int previousWeek = 0;
    double previousSeconds = 0.0;
    int count = 0;
    for (;;) {
        int week = 0, prn = 0;
        double seconds = 0.0, difference = 0.0;
        const int got = std::fscanf(in, "%d", &week);
        // Only an end of file before the week ends the loop without a message; a row cut short
        // later stops it with one. Either way the epochs already written stay and the result is 1.
        if (got == EOF) break;
        if (got != 1) {
            MessageBox("Read week error!");
            break;
        }
        if (std::fscanf(in, "%lf", &seconds) != 1) {
            MessageBox("Read weeksec error!");
            break;
        }
        if (std::fscanf(in, "%lf", &difference) != 1) {
            MessageBox("Read diff time error!");
            break;
        }
        if (std::fscanf(in, "%d", &prn) != 1) {
            MessageBox("Read PRN error!");
            break;
        }
        // Both times are compared in seconds, with 604800 to a week, so an epoch may cross a
        // week's end: from week 2000, 604799.0 to week 2001, 0.0 is 604800 + 0 - 604799 = 1 s, a
        // new epoch. Rows within 0.001 s of the previous row belong to the same epoch.
        if (previousWeek > 0 && std::fabs((week - previousWeek) * 604800.0 + seconds - previousSeconds) > 0.001) {
            std::fprintf(out, "%6d %12.4lf %6d\n", previousWeek, previousSeconds, count);
            // The row just read is the first of the new epoch.
            count = 1;
        } else {
            ++count;
        }
        previousWeek = week;
        previousSeconds = seconds;
    }
    std::fclose(in);
    std::fclose(out);
    MessageBox("Read file finish!");
    return 1;
}

// ---- "Process" ----

void CRecordTimeDlg::OnProcess() {
    // One run at a time: a second click before the first run has disabled
    // "Process" starts nothing.
    if (runActive_.exchange(true)) return;
    UpdateData(TRUE);
    // The run's settings are taken here, on this thread; the worker gets its own copy.
    continuity::ContinuityRunSettings settings;
    // The mask follows the boxes of this run: what an earlier run or an
    // earlier tick left in it does not select log kinds now.
    m_logMask.clear();
    BuildLogMask();
    m_crcCheck = IsDlgButtonChecked(IDC_CRC) ? TRUE : FALSE;
    m_nmeaCrcCheck = IsDlgButtonChecked(IDC_NMEA_CRC) ? TRUE : FALSE;
    m_otherGga = IsDlgButtonChecked(IDC_OTHER_GGA) ? TRUE : FALSE;
    for (int i = 0; i < m_fileCount; ++i) settings.logs.push_back({m_logDir[i], m_logName[i], m_logPath[i]});
    settings.lines.mask = m_logMask;
    settings.lines.crcCheck = m_crcCheck != 0;
    settings.lines.nmeaCheck = m_nmeaCrcCheck != 0;
    settings.lines.otherGga = m_otherGga != 0;
    // Entry i belongs to box i of kLogKindBoxes, so the order of that table ties the ticks to
    // their kinds.
    for (int i = 0; i < kLogKindBoxCount; ++i)
        settings.ticked[static_cast<std::size_t>(i)] = IsDlgButtonChecked(kLogKindBoxes[i].id) != 0;
    // Copied with the settings, so a time text renewed later does not change this run's names.
    settings.timeText = m_timeText;
    settings.outputRoot = m_outputRoot;
    settings.toolPath = m_toolPath.str();
    settings.sizes = m_readSizes;
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        pendingRun_ = std::move(settings);
        // Made before the thread starts, so the run already counts while its worker is still on
        // its way.
        pendingRunUnderWay_ = std::make_unique<pages::RunUnderWay>();
    }
    // Started only after the hand-over is complete and the lock released. The worker gets a bare
    // pointer, so the page must outlive it.
    AfxBeginThread(&CRecordTimeDlg::RecordTimeWorker, this);
}

void CRecordTimeDlg::endUnattendedRun(int status) { pages::EndUnattendedRun(status); }

UINT CRecordTimeDlg::RecordTimeWorker(LPVOID parameter) {
    auto* page = static_cast<CRecordTimeDlg*>(parameter);
    if (page == nullptr) return static_cast<UINT>(-1);
    continuity::ContinuityRunSettings settings;
    bool endWhenDone = false;
    std::unique_ptr<pages::RunUnderWay> runUnderWay;
    {
        std::lock_guard<std::mutex> lock(page->runMutex_);
        // The settings are copied, while the RunUnderWay object is moved, since it has one owner
        // and this worker has to end it.
        settings = page->pendingRun_;
        endWhenDone = page->m_endWhenDone != 0;
        runUnderWay = std::move(page->pendingRunUnderWay_);
    }

    continuity::ContinuityRunHooks hooks;
    // Both hooks run on the worker and reach the page's controls from there.
    hooks.status = [page](const std::string& text) { page->SetDlgItemText(IDC_STATUS, text.c_str()); };
    // RunContinuity calls this only after its checks for logs and kinds, so a refused run leaves
    // "Process" enabled.
    hooks.started = [page] { page->EnableCtrl(IDC_PROCESS, FALSE); };
    hooks.stop = &platform::StopFlag();

    continuity::ContinuityRunResult result = continuity::RunContinuity(settings, hooks);
    // Files closed, tools ended: a stopped run ends the program here.
    if (runUnderWay) runUnderWay->end();
    if (result.refused) {
        // A refusal posts no message to the window, so the page is freed here; otherwise no later
        // click could start a run.
        page->runActive_ = false;
        page->MessageBox(result.message.c_str());
        if (endWhenDone) page->endUnattendedRun(kContinueExitRefused);
        return 0;
    }
    const int status = result.status;
    if (endWhenDone) {
        page->endUnattendedRun(status);
        return 0;
    }
    {
        // The result is stored before the message is posted, so the window's thread finds it
        // complete.
        std::lock_guard<std::mutex> lock(page->runMutex_);
        page->finishedRun_ = std::move(result);
        page->finishedStatus_ = status;
    }
    page->PostMessage(WM_USER + 1);
    return 0;
}

BOOL CRecordTimeDlg::PreTranslateMessage(MSG* msg) {
    // Handled here by its number, as the message map has no entry for it; returning TRUE keeps it
    // from being dispatched further.
    if (msg->hwnd == m_hWnd && msg->message == WM_USER + 1) {
        {
            // What the run made, kept until the list is emptied below.
            std::lock_guard<std::mutex> lock(runMutex_);
            const continuity::ContinuityRunResult& result = finishedRun_;
            CopyText(m_outputRoot, result.outputRoot);
            // The run gives one entry per listed log; the second bound keeps the index inside the
            // page's arrays.
            for (std::size_t i = 0; i < result.logs.size() && i < static_cast<std::size_t>(kContinueMaxLogs); ++i) {
                CopyText(m_logOutDir[i], result.logs[i].outFolder);
                m_batchPath[i] = result.logs[i].batchPath.c_str();
                m_secondBatchPath[i] = result.logs[i].secondBatchPath.c_str();
                m_started[i] = result.logs[i].toolStarted ? TRUE : FALSE;
            }
            m_runProblems = result.problems;
            m_lastRunStatus = finishedStatus_;
        }
        // This empties the rows, the output root and the batch paths and takes a new time text.
        // m_started, m_runProblems and m_lastRunStatus keep the values of the run.
        OnDeleteAllItems();
        runActive_ = false;
        SetDlgItemText(IDC_STATUS, "Status:Finished");
        SetDlgItemText(IDC_FILE, "");
        EnableCtrl(IDC_PROCESS, TRUE);
        CheckDlgButton(IDC_CANCEL_ALL, 0);
        for (const int id : kBoxesResetAfterRun) {
            CheckDlgButton(id, 1);
            EnableCtrl(static_cast<DWORD>(id), TRUE);
        }
        // Unlike the boxes above, this one comes back unticked.
        CheckDlgButton(IDC_OTHER_GGA, 0);
        EnableCtrl(IDC_OTHER_GGA, TRUE);
        m_logMask.setAll();
        if (!m_runProblems.empty()) {
            // The text is made and the list emptied before the box opens, and the page is already
            // reset, so nothing waits for the user to close it.
            const std::string text = pages::RunProblemsText(m_runProblems);
            m_runProblems.clear();
            MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        }
        return TRUE;
    }
    return CWizDialog::PreTranslateMessage(msg);
}
