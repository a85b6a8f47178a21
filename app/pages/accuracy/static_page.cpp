/*
 * Runs the dialog page on which a person lists position logs, picks or types reference positions,
 * and starts work on them. Parallel arrays indexed by list row hold each log's paths, board type
 * and process type, and m_fileCount tells how many rows are in use. "Generate" and the ephemeris
 * comparison run inside the click, while the full run goes to a worker thread. For that run
 * OnProcess checks the input and leaves a job under processHandOver_, the worker takes it, and the
 * finished job comes back the same way with a posted message that PreTranslateMessage handles.
 * OnInitDialog prepares the paths, combos and arrays first, and an automatic start goes on from
 * there to OnProcess by itself.
 */
#include "app/pages/accuracy/static_page.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/ephemeris_compare.h"
#include "app/pages/accuracy/gga_converters.h"
#include "app/pages/accuracy/reference_positions.h"
#include "app/pages/accuracy/static_engine_binding.h"
#include "app/pages/accuracy/static_generate.h"
#include "app/pages/accuracy/static_process_run.h"
#include "app/pages/accuracy/static_run_files.h"
#include "app/pages/common/auto_start.h"
#include "app/pages/common/run_status.h"
#include "app/pages/common/test_folder_lock.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/number_fields.h"
#include "app/pages/common/page_dialogs.h"
#include "app/pages/common/run_controls.h"
#include "app/pages/common/unattended.h"
#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"
#include "platform/ui/window_model.h"

using pages::CopyText;

namespace {

// KmlColorIndex order.
const char* const kColorNames[11] = {"green", "orange", "yellow", "blue",  "red",  "teal",
                                     "pink",  "gray",   "brown",  "black", "white"};

// Rows of the Process Type combo.
const char* const kProcessTypeRows[] = {"Acuracy", "Ephema", "CompareEphema", "ARTK", "EVENT"};

// Gives a control's text as it stands, without the number parsing of the data exchange. OnProcess
// needs this to look at a latitude that the exchange could not read.
CString ControlText(const CWnd* page, int id) {
    CString text;
    page->GetDlgItemText(id, text);
    return text;
}

}  // namespace

// The controls that the worker's "started" hook turns off and the end message turns on again. The
// size is written out: six rows of six and one of four make 40. An id taken away without lowering
// the size would leave a trailing 0 in the table and still compile.
const int llherroRTKStatic::kRunControls[40] = {
    IDC_PROCESS,     IDC_OPEN,         IDC_SET_SAVE_PATH, IDC_GENERATE,   IDC_DELETE_ONE,     IDC_DELETE_ALL,
    IDC_TRANSFER,    IDC_MODIFY,       IDC_DELETE,        IDC_ADD,        IDC_BOARD_TYPE,     IDC_REAL_VALUE_TYPE,
    IDC_MASTER,      IDC_SLAVE,        IDC_PROCESS_TYPE,  IDC_DAY_OF_WEEK, IDC_FILE_LIST,     IDC_LOG_PATH,
    IDC_SAVE_PATH,   IDC_CHANGE_PATH,  IDC_EDIT_LAT,      IDC_EDIT_LON,   IDC_EDIT_HEIGHT,    IDC_MASTER_LAT,
    IDC_SLAVE_LAT,   IDC_MASTER_LON,   IDC_SLAVE_LON,     IDC_MASTER_HEIGHT, IDC_SLAVE_HEIGHT, IDC_NEW_NAME,
    IDC_COPY_ASCII,  IDC_DEL_TXT,      IDC_DEL_FIG,       IDC_CRC,        IDC_NMEA_CRC,       IDC_REPORT,
    IDC_MATCH,       IDC_PSRPOS,       IDC_RTKPOS,        IDC_PPP,
};

// m_colorNames only points at the constant table above, so the page owns nothing through it.
llherroRTKStatic::llherroRTKStatic(CWnd* parent) : CWizDialog(resources::IDD_STATIC, parent) {
    m_colorNames = kColorNames;
    m_batchMode = 0;
}

// The names are static data, so the pointer is cleared and nothing is freed.
llherroRTKStatic::~llherroRTKStatic() { m_colorNames = nullptr; }

// UpdateData(TRUE) comes through here to read the edits into the members, and UpdateData(FALSE) to
// write the members over the edits. A handler must therefore read before it uses a typed position,
// and must set the members before it writes.
void llherroRTKStatic::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    // The list and the three combos are tied to their members here, so the base class's
    // OnInitDialog has to run before code uses them.
    DDX_Control(dx, IDC_FILE_LIST, m_fileList);
    DDX_Control(dx, IDC_REAL_VALUE_TYPE, m_comboRealValueType);
    DDX_Control(dx, IDC_MASTER, m_comboMaster);
    DDX_Control(dx, IDC_SLAVE, m_comboSlave);
    // Latitudes, then longitudes, then heights, each edit by the rules the
    // batch modes read positions with.
    using pages::PositionPart;
    // The last argument is the name for messages about that edit. The order of these lines decides
    // which edit is dealt with first when several hold unusable text.
    pages::DDX_PositionPart(dx, IDC_EDIT_LAT, m_editLat, PositionPart::Latitude, "Real Value Lat");
    pages::DDX_PositionPart(dx, IDC_MASTER_LAT, m_masterLat, PositionPart::Latitude, "Master Lat");
    pages::DDX_PositionPart(dx, IDC_SLAVE_LAT, m_slaveLat, PositionPart::Latitude, "Slave Lat");
    pages::DDX_PositionPart(dx, IDC_EDIT_LON, m_editLon, PositionPart::Longitude, "Real Value Lon");
    pages::DDX_PositionPart(dx, IDC_MASTER_LON, m_masterLon, PositionPart::Longitude, "Master Lon");
    pages::DDX_PositionPart(dx, IDC_SLAVE_LON, m_slaveLon, PositionPart::Longitude, "Slave Lon");
    pages::DDX_PositionPart(dx, IDC_EDIT_HEIGHT, m_editHeight, PositionPart::Height, "Real Value Height");
    pages::DDX_PositionPart(dx, IDC_MASTER_HEIGHT, m_masterHeight, PositionPart::Height, "Master Height");
    pages::DDX_PositionPart(dx, IDC_SLAVE_HEIGHT, m_slaveHeight, PositionPart::Height, "Slave Height");
}

// The three reference position combos share one handler, which goes through all of them whichever
// one changed.
BEGIN_MESSAGE_MAP(llherroRTKStatic, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN, &llherroRTKStatic::OnOpenAsciiFile)
    ON_BN_CLICKED(IDC_SET_SAVE_PATH, &llherroRTKStatic::OnSetSavePath)
    ON_BN_CLICKED(IDC_DELETE_ALL, &llherroRTKStatic::OnDeleteAllItems)
    ON_BN_CLICKED(IDC_DELETE_ONE, &llherroRTKStatic::OnDeleteOneItem)
    ON_CBN_SELCHANGE(IDC_BOARD_TYPE, &llherroRTKStatic::OnSelectBoardType)
    ON_BN_CLICKED(IDC_MODIFY, &llherroRTKStatic::OnModifyRealValue)
    ON_BN_CLICKED(IDC_ADD, &llherroRTKStatic::OnAddRealValue)
    ON_BN_CLICKED(IDC_DELETE, &llherroRTKStatic::OnDeleteRealValue)
    ON_CBN_SELCHANGE(IDC_REAL_VALUE_TYPE, &llherroRTKStatic::OnSelectRealValue)
    ON_CBN_SELCHANGE(IDC_MASTER, &llherroRTKStatic::OnSelectRealValue)
    ON_CBN_SELCHANGE(IDC_SLAVE, &llherroRTKStatic::OnSelectRealValue)
    ON_BN_CLICKED(IDC_GENERATE, &llherroRTKStatic::OnGenerate)
    ON_BN_CLICKED(IDC_PROCESS, &llherroRTKStatic::OnProcess)
    ON_BN_CLICKED(IDC_TRANSFER, &llherroRTKStatic::OnTransfer)
    ON_BN_CLICKED(IDC_COPY_ASCII, &llherroRTKStatic::OnCopyAsciiFiles)
    ON_BN_CLICKED(IDC_CRC, &llherroRTKStatic::OnCrcCheck)
    ON_BN_CLICKED(IDC_NMEA_CRC, &llherroRTKStatic::OnNmeaCrcCheck)
    ON_CBN_SELCHANGE(IDC_PROCESS_TYPE, &llherroRTKStatic::OnSelectProcessType)
    ON_BN_CLICKED(IDC_SLAVE_LABEL, &llherroRTKStatic::OnNoAction)
    ON_BN_CLICKED(IDC_BESTPOS, &llherroRTKStatic::OnNoAction)
    ON_BN_CLICKED(IDC_LON_LABEL, &llherroRTKStatic::OnNoAction)
END_MESSAGE_MAP()

void llherroRTKStatic::OnNoAction() {}

// The old text is emptied first, so a stamp that writes nothing leaves an empty text and not the
// time of the run before.
void llherroRTKStatic::newTimeText() {
    m_timeText[0] = '\0';
    m_fileUtil.GetTimeStamp(m_timeText);
}

// Sets the page up in a fixed order: members, paths, command line, table check, controls, log
// slots and last an automatic start. The automatic start lists logs and may call OnProcess, so all
// that those two read has to be ready before it.
BOOL llherroRTKStatic::OnInitDialog() {
    CWizDialog::OnInitDialog();
    m_autoRun = 0;
    m_dmsShown = 0;
    m_perfStatHeaderPending = 1;
    m_fileCount = 0;
    m_lastPath[0] = '\0';
    m_savePath[0] = '\0';
    newTimeText();

    // The table, the plot tool, the report template and the plot batch file are all placed under
    // this folder. It is taken once, so a later change of the working folder does not move them.
    m_workDir = platform::currentFolder();
    // Needs the time text taken just above. clearLogList takes a new time text later but leaves
    // this path alone, so the batch file keeps the name it gets here.
    m_plotBatPath = CString(platform::joinPath(m_workDir.str(), std::string("RTKSPlot") + m_timeText + ".bat"));

    // The command line first: an "-RS" start that cannot set the page up
    // must not leave a hidden process waiting.
    m_argc = pages::CopyCommandLine(m_argv);
    // Four words exactly: the program, "-RS", "-PATH" and the test folder.
    const bool automaticStart = m_argc == 4 && m_argv[1] == "-RS" && m_argv[2] == "-PATH";

    // The file that is checked below and that rewriteRealValueFile writes back after a change.
    m_realValuePath = CString(RealValueFilePath(m_workDir.str()));
    // The table must be there with read and write access. Without it the
    // page still sets itself up in full (the person can add logs and type
    // positions), but no run starts: the message says which it is.
    m_realValueFileReady = false;
    // A file that is missing and one that is there but cannot be used get different messages. The
    // check for a regular file comes before the opening, so a folder of that name counts as one
    // that cannot be opened.
    struct stat entry {};
    if (::stat(m_realValuePath.GetString(), &entry) != 0) {
        // Mode "r+b" asks for reading and writing together and neither creates nor empties the
        // file, so the test leaves the table as it was.
        MessageBox((m_realValuePath + " doesn't exist").GetString());
    } else if (std::FILE* table = S_ISREG(entry.st_mode) ? platform::openFile(m_realValuePath.str(), "r+b") : nullptr;
               table == nullptr) {
        MessageBox((m_realValuePath + " cannot be opened for reading and writing").GetString());
    } else {
        // The file was opened only as a test. It is closed at once, and later writes open it by
        // its path.
        std::fclose(table);
        m_realValueFileReady = true;
    }
    // Ends an automatic start as refused when the table cannot be used. A start by hand goes on,
    // with the flag still false.
    if (!m_realValueFileReady && automaticStart) endUnattendedRun(kStaticExitRefused);
    // A table read in part is lost: an automatic run names it and runs nothing.
    if (m_realValueFileReady && automaticStart && !RealValueTableLoss().empty()) {
        // Only an automatic start stops here. A page opened by hand goes on with the stations that
        // were read, and realValueTableKept then keeps the add, modify and delete buttons from
        // writing that shorter table back.
        MessageBox(RealValueTableLoss().c_str());
        m_realValueFileReady = false;
        endUnattendedRun(pages::kRunLost);
    }

    m_plotToolPath = CString(platform::joinPath(m_workDir.str(), "EXE/Zembrik.exe"));
    m_reportTemplatePath = CString(platform::joinPath(m_workDir.str(), "Config/Static_report.xlsx"));

    // The boxes and their members are set side by side, because otherwise the copy and the two CRC
    // members change only in their click handlers. A new default has to be put in both places. The
    // report member is read again from its box in runSettings.
    CheckDlgButton(IDC_COPY_ASCII, 0);
    CheckDlgButton(IDC_CRC, 1);
    CheckDlgButton(IDC_NMEA_CRC, 1);
    CheckDlgButton(IDC_REPORT, 0);
    m_copyAscii = 0;
    m_crcCheck = 1;
    m_nmeaCrcCheck = 1;
    m_reportWanted = 0;

    auto* boardCombo = &DlgControl<CComboBox>(this, IDC_BOARD_TYPE);
    boardCombo->ResetContent();
    // Rows are added in the order of the type numbers, so the row chosen in this combo is itself
    // the board type that OnSelectBoardType stores.
    for (int type = 0; type < accuracy::kStaticBoardTypeCount; ++type)
        boardCombo->AddString(accuracy::BoardTypeText(type));
    boardCombo->SetCurSel(0);
    // The combos have to be filled before a row can be chosen in them.
    FillRealValueCombos();
    m_comboRealValueType.SetCurSel(0);
    m_comboMaster.SetCurSel(0);
    m_comboSlave.SetCurSel(0);
    // Called by hand to load the positions of the rows just chosen, so that the members and edits
    // match the combos from the start.
    OnSelectRealValue();
    pages::FillCombo(DlgControl<CComboBox>(this, IDC_PROCESS_TYPE), kProcessTypeRows);
    // No log is listed yet, so this changes no log's type. A log added later takes its type from
    // the combo in AddLogFile.
    OnSelectProcessType();

    // Each text slot starts empty, which is also the state clearLogList puts it back into.
    for (int i = 0; i < kStaticMaxLogs; ++i) {
        m_logDir[i][0] = m_logName[i][0] = m_logNameExt[i][0] = m_logPath[i][0] = '\0';
        m_outDir[i][0] = m_copiedPath[i][0] = '\0';
    }
    SetDlgItemText(IDC_DAY_OF_WEEK, "0");

    pages::SetUpReportList(m_fileList, {{"ID", 25}, {"NAME", 90}, {"TYPE", 70}, {"FILEPATH", 350}});
    // Set even when the table cannot be used, since the page is complete for a person by now and
    // only runs are held back.
    m_setUpComplete = true;

    // Leaves before the automatic start, so no log is listed and no run is started without a
    // usable table.
    if (!m_realValueFileReady) {
        UpdateData(FALSE);
        return FALSE;
    }
    if (automaticStart) {
        // Has to be set before OnProcess is called. refuseProcess and CompareEphemeris read it to
        // decide whether to end the unattended run, and OnProcess copies it into the worker's job.
        m_autoRun = 1;
        const CString folder = m_argv[3];
        // The folder is taken before its configuration is read or a log in it is listed. If it
        // cannot be taken, nothing of the automatic run is started.
        if (!pages::TakeTestFolderForThisRun(folder.str())) return TRUE;
        // autoConfig_ owns the configuration. m_autoConfig is a plain pointer to the same object
        // and must not be deleted or used after autoConfig_ is replaced.
        autoConfig_ = std::make_unique<CAutoTestConfig>(folder);
        m_autoConfig = autoConfig_.get();
        // The callback adds each log through AddLogFile, so an automatic run keeps the same limits
        // on count and path length as a person's choice. Each outcome but Listed ends the run with
        // its own status.
        switch (pages::ListAutoStartLogs(*this, *m_autoConfig, folder, m_autoConfig->m_runStatic, "Static",
                                         [this](const CString& path) { return AddLogFile(path); })) {
            case pages::AutoStartLogs::Refused: endUnattendedRun(kStaticExitRefused); break;
            case pages::AutoStartLogs::Lost: endUnattendedRun(pages::kRunLost); break;
            // Nothing asked of this page: the run did what it was asked.
            case pages::AutoStartLogs::NothingAsked: endUnattendedRun(0); break;
            case pages::AutoStartLogs::Listed: OnProcess(); break;
        }
    }
    UpdateData(FALSE);
    return TRUE;
}

// ---- log list ----

bool llherroRTKStatic::AddLogFile(CString path) {
    // The row the new log will take. m_fileCount is raised only near the end, so a log turned away
    // by the checks leaves the count and the row arrays as they were.
    const int n = m_fileCount;
    if (n >= kStaticMaxLogs) {
        MessageBox("The list holds at most 100 logs; delete some before adding more.");
        return false;
    }
    // A relative path is taken from the working folder and made absolute at
    // once: the batch files' drive and "cd" lines must name real folders.
    std::string full = path.str();
    // For example, "logs/a.log" with the working folder "/data/run" becomes
    // "/data/run/logs/a.log". The normal form also removes "." and ".." parts: "../a.log" becomes
    // "/data/a.log". An empty path is left empty.
    if (!full.empty() && full[0] != '/') {
        full = std::filesystem::path(platform::joinPath(platform::currentFolder(), full)).lexically_normal().string();
    }
    const pages::LogPath log = pages::SplitLogPath(full);
    // The comparison is >= because the ending zero needs a place too: a buffer of N bytes holds at
    // most N - 1 characters. A longer path is turned away whole, since a cut one would name
    // another file.
    if (full.size() >= sizeof m_lastPath || log.extension.size() >= sizeof m_lastExt) {
        MessageBox(pages::CannotListMessage(path).c_str());
        return false;
    }
    // Both copies are made after the length check. The m_last... members describe the log added
    // last, and the row arrays keep every log, so they differ as soon as a second log is added.
    pages::KeepLastPath(log, m_lastPath, m_lastDrive, m_lastDir, m_lastName, m_lastExt);
    pages::KeepLogRow(log, m_logPath[n], m_logDir[n], m_logName[n], m_logNameExt[n]);
    UpdateData(FALSE);
    UpdateData(TRUE);

    CString id;
    // The shown ID counts from 1 and the row from 0, so the log in row 0 is shown as 1.
    id.Format("%d", n + 1);
    m_fileList.InsertItem(n, id);
    m_fileList.SetItemText(n, 1, log.name.c_str());
    // Has to come before m_fileCount is raised: the handler stores the combo's type at index
    // m_fileCount, which is still this log's row. It also gives the type to a row that is selected
    // in the list.
    OnSelectBoardType();
    // The new log takes the process type the combo shows.
    const int processRow = DlgControl<CComboBox>(this, IDC_PROCESS_TYPE).GetCurSel();
    // With no row chosen GetCurSel gives -1, and the log then gets type 0. The limit 4 is the last
    // row of kProcessTypeRows.
    m_processType[n] = processRow >= 0 && processRow <= 4 ? processRow : 0;
    m_fileList.SetItemText(n, 2, accuracy::BoardTypeText(m_boardType[n]));
    m_fileList.SetItemText(n, 3, m_logDir[n]);
    SetDlgItemText(IDC_LOG_PATH, m_lastPath);
    // From here on the log counts as listed and runSettings will include it.
    ++m_fileCount;
    UpdateData(FALSE);
    return true;
}

// Adds the files directly in the folder whose names fit, without going into folders below it. An
// empty name gives -1. A folder that cannot be listed gives 0, the same as one that was gone
// through, so the result does not tell whether a log was added.
int llherroRTKStatic::AddLogFolder(CString folder) {
    if (folder.IsEmpty()) return -1;
    const std::string base = platform::withoutTrailingSeparator(folder.str());
    const auto entries = platform::listFolder(base);
    if (!entries) return 0;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.isFolder || entry.name == "." || entry.name == "..") continue;
        // The search pattern "*ap.*": the name holds "ap." somewhere.
        if (entry.name.find("ap.") == std::string::npos) continue;
        // Both tests must hold. "map.log" passes, since it holds "ap." and ends in ".log".
        // "map.txt" fails on its extension and "rover.log" on the name. The extensions are
        // compared letter by letter, so ".asc" in small letters is not taken.
        const std::string extension = platform::fileExtension(entry.name);
        if (extension != ".log" && extension != ".LOG" && extension != ".Log" && extension != ".ASC") continue;
        // The result is not looked at, so one log that is turned away does not stop the rest. Once
        // the list is full, each further file that fits brings the message again.
        AddLogFile(CString(platform::joinPath(base, entry.name)));
    }
    return 0;
}

// A cancelled choice gives an empty name and changes nothing. The folder's text is shown only if
// the dialog has a control for it.
void llherroRTKStatic::OnBrowseLogFolder() {
    const std::string folder = pages::BrowseForFolder("请选择需要的目录");
    if (folder.empty()) return;
    AddLogFolder(CString(folder));
    if (GetDlgItem(IDC_LOG_FOLDER) != nullptr) SetDlgItemText(IDC_LOG_FOLDER, folder.c_str());
}

// The dialog allows several files at once, and each chosen path goes through AddLogFile with its
// checks.
void llherroRTKStatic::OnOpenAsciiFile() {
    pages::OpenLogFiles(this, "log", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT,
                        "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||", 8320,
                        [this](const CString& path) { return AddLogFile(path); });
}

// Stores the chosen type in two places: at index m_fileCount, the row the next log will take, and
// in the selected row if there is one. With three logs listed and row 1 selected, entries 3 and 1
// change. AddLogFile counts on the first of these.
void llherroRTKStatic::OnSelectBoardType() {
    const int row = DlgControl<CComboBox>(this, IDC_BOARD_TYPE).GetCurSel();
    const int type = row >= 0 && row < accuracy::kStaticBoardTypeCount ? row : 0;
    m_boardType[m_fileCount] = type;
    // Only the first selected row is changed when several are selected.
    POSITION p = m_fileList.GetFirstSelectedItemPosition();
    if (p == nullptr) return;
    const int selected = m_fileList.GetNextSelectedItem(p);
    if (selected < 0 || selected >= kStaticMaxLogs) return;
    m_boardType[selected] = type;
    m_fileList.SetItemText(selected, 2, accuracy::BoardTypeText(type));
    UpdateData(TRUE);
    UpdateData(FALSE);
}

// Keeps the chosen folder in m_savePath, which runSettings passes to the run. A cancelled choice
// leaves the earlier folder in place.
void llherroRTKStatic::OnSetSavePath() {
    const std::string folder = pages::BrowseForFolder("Select a folder");
    if (folder.empty()) return;
    // A second choice before a run replaces the first (appending it would run
    // two paths together into a folder that does not exist).
    if (!CopyText(m_savePath, folder)) {
        MessageBox("The save folder would be longer than 1023 characters; it is left as it was.");
        return;
    }
    SetDlgItemText(IDC_SAVE_PATH, m_savePath);
    UpdateData(FALSE);
}

// RowToDelete gives a negative row when there is nothing to delete. Otherwise the rows below move
// up by one in every array together, because a log is known only by its index. With logs A, B, C
// and row 0 deleted, rows 0 and 1 hold B and C, and row 2 is emptied.
void llherroRTKStatic::OnDeleteOneItem() {
    const int selected = pages::RowToDelete(*this, m_fileList, m_fileCount, "Please Choose ASCII File Firstly!");
    if (selected < 0) return;
    pages::DeleteListRow(m_fileList, selected, m_fileCount);
    // An array that is added for each log has to be passed here too, or its values would end up
    // beside the wrong logs after a deletion.
    pages::MoveRowsUp(selected, m_fileCount, m_logDir, m_logName, m_logNameExt, m_logPath, m_outDir, m_copiedPath,
                      m_boardType, m_processType);
    // Uses the old count, so m_fileCount - 1 is the last row in use, which moving up has left with
    // a second copy. The count is lowered only afterwards.
    pages::EmptyTextRow(m_fileCount - 1, m_logDir, m_logName, m_logNameExt, m_logPath, m_outDir, m_copiedPath);
    --m_fileCount;
}

// Empties the list and every log's paths; the next run gets a new time text.
void llherroRTKStatic::clearLogList() {
    // The board and process combos keep their rows here. "Generate" calls this directly for that
    // reason, while OnDeleteAllItems also sets both back to row 0.
    m_fileList.DeleteAllItems();
    for (int i = 0; i < kStaticMaxLogs; ++i) {
        m_logDir[i][0] = m_logName[i][0] = m_logNameExt[i][0] = m_logPath[i][0] = '\0';
        m_outDir[i][0] = m_copiedPath[i][0] = '\0';
    }
    m_lastPath[0] = '\0';
    m_savePath[0] = '\0';
    m_fileCount = 0;
    newTimeText();
}

// Also called at the end of a full run, and after a comparison that asks for an empty list.
void llherroRTKStatic::OnDeleteAllItems() {
    clearLogList();
    DlgControl<CComboBox>(this, IDC_BOARD_TYPE).SetCurSel(0);
    DlgControl<CComboBox>(this, IDC_PROCESS_TYPE).SetCurSel(0);
}

// Gives the chosen type to every listed log, not only to the selected one. OnProcess then looks at
// the first log's type to tell a comparison from a run on the worker.
void llherroRTKStatic::OnSelectProcessType() {
    auto* combo = &DlgControl<CComboBox>(this, IDC_PROCESS_TYPE);
    const int chosen = static_cast<signed char>(combo->GetCurSel());
    for (int i = 0; i < m_fileCount; ++i) m_processType[i] = chosen;
    POSITION p = m_fileList.GetFirstSelectedItemPosition();
    if (p == nullptr) return;
    const int selected = m_fileList.GetNextSelectedItem(p);
    const int row = combo->GetCurSel();
    // The selected row is stored once more with a row outside 0 to 4 turned into 0, as AddLogFile
    // does.
    if (selected >= 0 && selected < kStaticMaxLogs) m_processType[selected] = row >= 0 && row <= 4 ? row : 0;
    UpdateData(TRUE);
    UpdateData(FALSE);
}

// ---- check boxes and "Transfer" ----

void llherroRTKStatic::OnCopyAsciiFiles() { m_copyAscii = IsDlgButtonChecked(IDC_COPY_ASCII) ? 1 : 0; }
// The CRC members are read when a run starts, so a click during a run on the worker does not reach
// it: its job holds its own copy.
void llherroRTKStatic::OnCrcCheck() { m_crcCheck = IsDlgButtonChecked(IDC_CRC) ? 1 : 0; }
void llherroRTKStatic::OnNmeaCrcCheck() { m_nmeaCrcCheck = IsDlgButtonChecked(IDC_NMEA_CRC) ? 1 : 0; }

// Switches the latitude and longitude edits between plain degrees and the marked form, one way on
// each press. m_dmsShown remembers which form is shown and goes along with the run settings.
// OnProcess refuses to start while the latitude is in the marked form, so a second press is needed
// first.
void llherroRTKStatic::OnTransfer() {
    const bool toMarked = m_dmsShown == 0;
    m_dmsShown = toMarked ? 1 : 0;
    for (const int id : {IDC_EDIT_LAT, IDC_EDIT_LON}) {
        // Works on the edits' text and leaves the members alone, since the exchange cannot read
        // the marked form. Text that does not start with a number counts as 0 in atof.
        const CString text = ControlText(this, id);
        const std::string converted = toMarked ? accuracy::DegreesToMarkedText(std::atof(text.GetString()))
                                               : accuracy::MarkedTextToDegrees(text.str());
        SetDlgItemText(id, converted.c_str());
    }
}

// ---- reference positions ----

void llherroRTKStatic::FillRealValueCombos() {
    // An empty name marks a free table entry and gets no row. Rows and entries can therefore
    // differ: with names in entries 0, 2 and 5, row 1 is entry 2. This is why the handlers look
    // positions up by name and not by row.
    for (int i = 0; i < kRealValueCount; ++i) {
        if (RealValueTable[i].name[0] == '\0') continue;
        m_comboRealValueType.AddString(RealValueTable[i].name);
        m_comboMaster.AddString(RealValueTable[i].name);
        m_comboSlave.AddString(RealValueTable[i].name);
    }
}

// Takes the position of the first named entry into the members only, so the caller has to call
// UpdateData(FALSE) to show it. With no named entry the position stays as it was.
void llherroRTKStatic::SelectFirstRealValue() {
    for (const RealValueEntry& entry : RealValueTable) {
        if (entry.name[0] == '\0') continue;
        m_editLat = entry.latitude;
        m_editLon = entry.longitude;
        m_editHeight = entry.height;
        return;
    }
}

// Copies table positions into the members for all three combos, whichever one changed, and then
// shows them. A position typed into an edit is replaced if its combo has a row chosen, even when
// the person changed another combo.
void llherroRTKStatic::OnSelectRealValue() {
    struct Target {
        CComboBox* combo;
        double *latitude, *longitude, *height;
    };
    const Target targets[] = {
        {&m_comboRealValueType, &m_editLat, &m_editLon, &m_editHeight},
        {&m_comboMaster, &m_masterLat, &m_masterLon, &m_masterHeight},
        {&m_comboSlave, &m_slaveLat, &m_slaveLon, &m_slaveHeight},
    };
    for (const Target& t : targets) {
        const int row = t.combo->GetCurSel();
        if (row < 0) continue;  // nothing chosen: the position stays
        CString name;
        t.combo->GetLBText(row, name);
        // The name is cut to 63 characters before the lookup, as it is for modifying and deleting.
        // A name that is not in the table leaves its position unchanged.
        const int entry = FindRealValue(name.Left(63));
        if (entry < 0) continue;
        *t.latitude = RealValueTable[entry].latitude;
        *t.longitude = RealValueTable[entry].longitude;
        *t.height = RealValueTable[entry].height;
    }
    // One write after the loop shows all three positions together.
    UpdateData(FALSE);
}

// Guards the three buttons that change the table. It has to be asked before the table in memory is
// touched, because the file is always written back whole and the stations that were not read would
// be lost from it.
bool llherroRTKStatic::realValueTableKept() {
    if (RealValueTableLoss().empty()) return true;
    MessageBox((RealValueTableLoss() + "; it is not written back, so that the stations not read stay in it").c_str(),
               "RealValue Error", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Writes the whole table, not only the changed entry, with eleven decimals after an addition and
// nine after a modification or deletion. In latitude, one unit of the ninth decimal of a degree is
// about 0.1 mm on the ground.
void llherroRTKStatic::rewriteRealValueFile(bool elevenDecimals) {
    std::string failure;
    const bool written = accuracy::WriteReferencePositionFile(
        m_realValuePath.str(), RealValueTable, kRealValueCount,
        elevenDecimals ? accuracy::PositionDecimals::Eleven : accuracy::PositionDecimals::Nine, &failure);
    // The table in memory is not turned back when the writing fails, so the page goes on with the
    // change although the file does not hold it.
    if (!written) {
        MessageBox(("Cannot write " + m_realValuePath.str() + ": " + failure +
                    "; the change holds until the program ends.")
                       .c_str(),
                   "RealValue Error", MB_OK | MB_ICONEXCLAMATION);
    }
}

void llherroRTKStatic::OnAddRealValue() {
    // The table as read is not the whole file: nothing is changed or written.
    if (!realValueTableKept()) return;
    // Brings the typed position into the members, which are what the new entry is made from.
    UpdateData(TRUE);
    const CString name = ControlText(this, IDC_NEW_NAME);
    int slot = -1;
    switch (accuracy::AddReferencePosition(RealValueTable, kRealValueCount, name.str(), m_editLat, m_editLon,
                                           m_editHeight, &slot)) {
        case accuracy::AddResult::EmptyName:
            MessageBox("Please confirm RealValue Type Name!", "Add RealValue Error");
            return;
        case accuracy::AddResult::DuplicateName:
            MessageBox("Already Exists a same name!", "Add RealValue Error");
            return;
        case accuracy::AddResult::TableFull:
            MessageBox("The table of reference positions is full (1000 names); delete one first.",
                       "Add RealValue Error", MB_OK | MB_ICONERROR);
            return;
        case accuracy::AddResult::Added:
            break;
    }
    // The combos get the name as the table holds it and not as it was typed, so that a later
    // lookup by the combo's text finds this entry.
    const char* stored = RealValueTable[slot].name;
    m_comboRealValueType.AddString(stored);
    m_comboMaster.AddString(stored);
    m_comboSlave.AddString(stored);
    // The new name is the last row, whatever entry the table gave it. Only the first combo moves
    // to it, and the master and slave positions stay.
    m_comboRealValueType.SetCurSel(m_comboRealValueType.GetCount() - 1);
    rewriteRealValueFile(true);
}

void llherroRTKStatic::OnModifyRealValue() {
    // The table as read is not the whole file: nothing is changed or written.
    if (!realValueTableKept()) return;
    // Reads the typed position first, as it is about to replace the one stored under the chosen
    // name.
    UpdateData(TRUE);
    const int row = m_comboRealValueType.GetCurSel();
    if (row >= 0) {
        CString name;
        m_comboRealValueType.GetLBText(row, name);
        accuracy::ModifyReferencePosition(RealValueTable, kRealValueCount, name.Left(63).GetString(), m_editLat,
                                          m_editLon, m_editHeight);
    }
    rewriteRealValueFile(false);
}

// Takes the chosen name out of the three combos, the table and the file, once the person has
// confirmed.
void llherroRTKStatic::OnDeleteRealValue() {
    if (!realValueTableKept()) return;
    if (MessageBox("Do you confirm to delete?", "Delete RealValue Type", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    const int row = m_comboRealValueType.GetCurSel();
    CString name;
    if (row >= 0) {
        // The name is read before the row is deleted, since it is the only link to the table
        // entry.
        m_comboRealValueType.GetLBText(row, name);
        m_comboRealValueType.DeleteString(static_cast<UINT>(row));
        // The same row number fits all three combos because names are added to them together, in
        // the same order, and taken out together. A change to one combo's rows alone would make
        // this delete another name.
        m_comboMaster.DeleteString(static_cast<UINT>(row));
        m_comboSlave.DeleteString(static_cast<UINT>(row));
    }
    // Moves to the first name left and loads its position. When the last name has gone, the edits
    // keep the deleted station's position.
    if (m_comboRealValueType.GetCount() > 0) {
        m_comboRealValueType.SetCurSel(0);
        OnSelectRealValue();
    }
    if (row >= 0) accuracy::DeleteReferencePosition(RealValueTable, kRealValueCount, name.Left(63).GetString());
    rewriteRealValueFile(false);
}

// ---- "Generate" ----

void llherroRTKStatic::OnGenerate() {
    // The typed positions are read in first, because the members are written back over the edits
    // at the end and stay the reference when no kind gives a mean.
    UpdateData(TRUE);
    // A list emptied row by row keeps the path of the log added last; it has no log to read.
    if (m_lastPath[0] == '\0' || m_fileCount == 0) {
        MessageBox("Please choose ascii file firstly!");
        return;
    }
    // The boxes are read at the click, so the members show the choice of this press and not of an
    // earlier one.
    m_genMatch = IsDlgButtonChecked(IDC_MATCH) ? 1 : 0;
    m_genPsrPos = IsDlgButtonChecked(IDC_PSRPOS) ? 1 : 0;
    m_genRtkPos = IsDlgButtonChecked(IDC_RTKPOS) ? 1 : 0;
    m_genBestPos = IsDlgButtonChecked(IDC_BESTPOS) ? 1 : 0;
    m_genPppPos = IsDlgButtonChecked(IDC_PPPPOS) ? 1 : 0;
    m_genGga = IsDlgButtonChecked(IDC_GGA) ? 1 : 0;
    m_genMatchH = IsDlgButtonChecked(IDC_MATCH_H) ? 1 : 0;

    // Only row 0 of the list is used. Further logs are not averaged, but they leave the list with
    // it after a success.
    accuracy::GenerateRequest request;
    request.logFolder = m_logDir[0];
    request.logPath = m_logPath[0];
    request.boardType = m_boardType[0];
    // The order has to follow GenerateKind, since the array is indexed by it: match first, gga
    // sixth, matchposH last. Swapped entries would compile and average the wrong kind.
    request.checked = {m_genMatch != 0, m_genPsrPos != 0, m_genRtkPos != 0, m_genBestPos != 0,
                       m_genPppPos != 0, m_genGga != 0,    m_genMatchH != 0};
    request.plotBatchPath = m_plotBatPath.str();
    // The status line is changed only if there is something to do. With no box checked the call
    // below still runs and comes back as refused.
    bool anyChecked = false;
    for (const bool c : request.checked) anyChecked = anyChecked || c;
    if (anyChecked) SetDlgItemText(IDC_STATUS, "Status: Generating realvalue");

    // This runs in the click, so the page handles no other input until the engine is done. The
    // header flag goes in by address, so that its state carries over from one run to the next.
    const accuracy::GenerateResult result = accuracy::RunGenerate(
        request, accuracy::EngineExtractFunction(m_crcCheck, m_nmeaCrcCheck, &m_perfStatHeaderPending),
        TheExtractionState());
    if (result.refused) {
        MessageBox(result.message.c_str());
        return;
    }
    if (!result.written) {
        // Nothing was extracted or the file is incomplete: the list stays for another try.
        SetDlgItemText(IDC_STATUS, "");
        MessageBox(result.message.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetDlgItemText(IDC_STATUS, result.message.c_str());
    // The file was written, so a kind without epochs is only told, and the page goes on with the
    // means of the others.
    if (!result.emptyKinds.empty()) {
        std::string kinds;
        for (const auto& k : result.emptyKinds) kinds += (kinds.empty() ? "" : ", ") + k;
        MessageBox(("No epoch counted for " + kinds + ": its mean is not a number").c_str(), nullptr,
                   MB_OK | MB_ICONEXCLAMATION);
    }
    // The results lie in their own object, so emptying the list and its paths does not touch the
    // mean used below.
    clearLogList();
    // Without a mean the typed position stays, and the master then gets that one.
    if (result.hasMean) {
        m_editLat = result.latitude;
        m_editLon = result.longitude;
        m_editHeight = result.height;
    }
    m_masterLat = m_editLat;
    m_masterLon = m_editLon;
    m_masterHeight = m_editHeight;
    UpdateData(FALSE);
    // With no row chosen, OnSelectRealValue skips this combo. Otherwise the next choice of a
    // master or slave would put a table position over the mean just made.
    m_comboRealValueType.SetCurSel(-1);
    m_comboRealValueType.SetWindowText("");
    CheckDlgButton(IDC_MATCH, 0);
    CheckDlgButton(IDC_PSRPOS, 0);
    CheckDlgButton(IDC_RTKPOS, 0);
    SetDlgItemText(IDC_LOG_PATH, "");
    MessageBox("处理完成");
}

// ---- "Process" ----

void llherroRTKStatic::enableRunControls(BOOL enable) { pages::EnableControlsAsOne(*this, kRunControls, enable); }

void llherroRTKStatic::endUnattendedRun(int status) { pages::EndUnattendedRun(status); }

// The single way out for a run that cannot start. A null message means that the person has been
// told already. The status is kept in either case, and a batch or automatic run ends with it.
void llherroRTKStatic::refuseProcess(const char* message) {
    if (message != nullptr) MessageBox(message);
    m_lastRunStatus = kStaticExitRefused;
    if (m_batchMode != 0 || m_autoRun != 0) endUnattendedRun(kStaticExitRefused);
}

// Gathers all that a run needs from members and controls into one object of its own. The positions
// and the day come from members, so OnProcess has to bring the edits in before it calls this.
accuracy::StaticRunSettings llherroRTKStatic::runSettings() {
    accuracy::StaticRunSettings settings;
    for (int i = 0; i < m_fileCount; ++i) {
        // Pairs up the parallel arrays: the entries at one index become one log record. The order
        // of the values has to fit the record's fields.
        settings.logs.push_back(
            {m_logDir[i], m_logName[i], m_logPath[i], m_boardType[i], m_processType[i]});
    }
    settings.lastPath = m_lastPath;
    settings.lastExtension = m_lastExt;
    settings.master = {m_masterLat, m_masterLon, m_masterHeight};
    settings.slave = {m_slaveLat, m_slaveLon, m_slaveHeight};
    settings.copyAscii = m_copyAscii != 0;
    settings.nmeaCrcCheck = m_nmeaCrcCheck;
    settings.batchMode = m_batchMode != 0;
    settings.ppp = IsDlgButtonChecked(IDC_PPP) != 0;
    settings.deleteTxt = IsDlgButtonChecked(IDC_DEL_TXT) != 0;
    settings.deleteFig = IsDlgButtonChecked(IDC_DEL_FIG) != 0;
    settings.saveFolder = m_savePath;
    // The save folder goes along twice: as the member set by the folder dialog and as the text now
    // in the edit, which a person can change without the member following.
    settings.saveFolderEdit = ControlText(this, IDC_SAVE_PATH).str();
    settings.changePath = ControlText(this, IDC_CHANGE_PATH).str();
    settings.editLatitudeText = ControlText(this, IDC_EDIT_LAT).str();
    settings.dayOfWeek = m_dayOfWeek;
    settings.timeText = m_timeText;
    settings.plotToolPath = m_plotToolPath.str();
    settings.reportTemplatePath = m_reportTemplatePath.str();
    settings.transferState = m_dmsShown;
    // The report box has no click handler here, so its member is brought up to date at this point.
    m_reportWanted = IsDlgButtonChecked(IDC_REPORT) ? 1 : 0;
    settings.reportWanted = m_reportWanted != 0;
    return settings;
}

// Checks the input in steps, each of which can refuse the run, and then either compares
// ephemerides here or starts the worker. Nothing is handed over before the last check has passed,
// so a refusal leaves no job behind.
void llherroRTKStatic::OnProcess() {
    // A latitude in the marked form is told as such, before the exchange
    // that cannot read it.
    if (accuracy::HoldsMarkedText(ControlText(this, IDC_EDIT_LAT).str())) {
        refuseProcess("Please click transfer button, transfer the value to original");
        return;
    }
    // A position the exchange refused has been named by its message, and the
    // focus is on its edit: nothing is run or written.
    if (!UpdateData(TRUE)) {
        refuseProcess(nullptr);
        return;
    }
    // The day a GGA-only log's table carries. It is no part of the exchange,
    // which would write it back over what was typed whenever a log is listed.
    if (!pages::TakeWholeNumber(*this, IDC_DAY_OF_WEEK, m_dayOfWeek, accuracy::kFirstDayOfWeek,
                                accuracy::kLastDayOfWeek, "DayOfWeek", "day of week")) {
        refuseProcess(nullptr);
        return;
    }
    // Only the first log's process type decides: the comparison runs here.
    if (m_fileCount > 0 && m_processType[0] == accuracy::kProcessCompareEphemeris) {
        CompareEphemeris();
        return;
    }
    // The worker gets its own copy of everything it reads; the page's members
    // change only here and when its end message is handled.
    auto job = std::make_unique<ProcessJob>();
    // Built on the page's thread, where the controls and members can be read together without a
    // change by the worker in between.
    job->settings = runSettings();
    job->crcCheck = m_crcCheck;
    job->nmeaCrcCheck = m_nmeaCrcCheck;
    // A copy and not the address, unlike "Generate". The worker changes its copy, and
    // takeProcessResults brings the value back.
    job->headerPending = m_perfStatHeaderPending;
    job->autoRun = m_autoRun != 0;
    {
        std::lock_guard<std::mutex> lock(processHandOver_);
        // The job has to be in place before the thread starts, because the worker ends at once if
        // it finds none.
        processJob_ = std::move(job);
    }
    if (AfxBeginThread(&llherroRTKStatic::StaticProcessThread, this) == nullptr) {
        // The job is taken back so that it does not lie there after a failed start.
        std::lock_guard<std::mutex> lock(processHandOver_);
        processJob_.reset();  // no run after all
    }
}

// Runs the comparison in the click itself, without the worker or its end message. What the end
// message does after a full run, such as clearing the paths and telling the problems, is therefore
// done here.
void llherroRTKStatic::CompareEphemeris() {
    pages::RunUnderWay run;  // its plots are waited for here
    const accuracy::StaticRunSettings settings = runSettings();
    accuracy::StaticRunHooks hooks;
    hooks.extract = accuracy::EngineExtractFunction(m_crcCheck, m_nmeaCrcCheck, &m_perfStatHeaderPending);
    // Only "Process" is held while the comparison runs in the click.
    hooks.status = [this](const std::string& text) {
        SetDlgItemText(IDC_STATUS, text.c_str());
        // The comparison is exact, so this hook depends on the wording of that status text.
        // Changing the text would leave "Process" enabled during the comparison.
        if (text == "Status:Processing") DlgControl<CWnd>(this, IDC_PROCESS).EnableWindow(FALSE);
    };
    const accuracy::EphemerisCompareResult result =
        accuracy::RunCompareEphemeris(settings, hooks, TheExtractionState());
    run.end();  // a close confirmed during the plots ends the program here
    if (result.refused) MessageBox(result.message.c_str());
    if (result.clearList) OnDeleteAllItems();
    if (!result.refused) {
        SetDlgItemText(IDC_LOG_PATH, "");
        SetDlgItemText(IDC_SAVE_PATH, "");
        DlgControl<CWnd>(this, IDC_PROCESS).EnableWindow(TRUE);
        UpdateData(TRUE);
        UpdateData(FALSE);
    }
    // The plot tool is looked for in the settings, which are a copy and so still hold the path
    // after the list has been emptied.
    const bool plotToolMissing = !platform::fileExists(settings.plotToolPath);
    m_lastRunStatus = RunEndStatus(result.refused, !result.problems.empty(), plotToolMissing || !result.notices.empty());
    // No end message follows a comparison: a batch or automatic run ends here.
    if (m_batchMode != 0 || m_autoRun != 0) endUnattendedRun(m_lastRunStatus);
    // Problems come first and notices after them in the one message, as they do at the end of a
    // full run.
    std::vector<std::string> told = result.problems;
    told.insert(told.end(), result.notices.begin(), result.notices.end());
    if (!result.refused && !told.empty()) {
        const std::string text = pages::RunProblemsText(told);
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
}

// The worker's body. It gets the page as a bare pointer, so the page has to outlive the run. It
// reads its input from the job and touches the page only for controls, messages and the hand-over.
UINT llherroRTKStatic::StaticProcessThread(LPVOID parameter) {
    auto* page = static_cast<llherroRTKStatic*>(parameter);
    if (page == nullptr) return static_cast<UINT>(-1);
    std::unique_ptr<ProcessJob> job;
    {
        std::lock_guard<std::mutex> lock(page->processHandOver_);
        // Moving the job out makes this thread its only owner, so the lock is needed just for the
        // move and not during the run.
        job = std::move(page->processJob_);
    }
    if (!job) return static_cast<UINT>(-1);

    accuracy::StaticRunHooks hooks;
    // The flag's address points into the job, which this thread holds until the run is over. The
    // stop flag goes both to the engine and to the run, so each can see a request to stop.
    hooks.extract = accuracy::EngineExtractFunction(job->crcCheck, job->nmeaCrcCheck, &job->headerPending,
                                                    &platform::StopFlag());
    hooks.stop = &platform::StopFlag();
    // Controls may be written from here (the window model takes its lock).
    hooks.status = [page](const std::string& text) { page->SetDlgItemText(IDC_STATUS, text.c_str()); };
    hooks.started = [page] { page->enableRunControls(FALSE); };

    // Does all the work before it returns. The result is kept in the job, so that it travels to
    // the page together with the status and the header flag.
    job->result = accuracy::RunStaticProcess(job->settings, hooks, TheExtractionState());
    // Tables closed, plots waited for: a stopped run ends the program here.
    job->run.end();
    if (job->result.refused) {
        page->MessageBox(job->result.message.c_str());
        if (job->settings.batchMode || job->autoRun) page->endUnattendedRun(kStaticExitRefused);
        return static_cast<UINT>(-1);
    }
    // Has to be set before the hand-over, since the job no longer belongs to this thread
    // afterwards.
    job->status = RunEndStatus(false, !job->result.problems.empty(), !job->result.notices.empty());
    if (job->settings.batchMode) {
        // A batch run ends from the worker and posts no end message. An automatic run without
        // batch mode takes the way through the message and ends in PreTranslateMessage.
        page->endUnattendedRun(job->status);
        return 0;
    }
    // The results go to the page with its end message.
    {
        std::lock_guard<std::mutex> lock(page->processHandOver_);
        page->processDone_ = std::move(job);
    }
    // Posted after the job has been put in place and the lock released, so the page finds the
    // result when it handles the message.
    page->PostMessage(WM_USER + 1);
    return 0;
}

// Runs on the page's thread, where the members may change. Without a finished job it leaves
// everything as it is.
void llherroRTKStatic::takeProcessResults() {
    std::unique_ptr<ProcessJob> done;
    {
        std::lock_guard<std::mutex> lock(processHandOver_);
        done = std::move(processDone_);
    }
    if (!done) return;
    const accuracy::StaticRunResult& result = done->result;
    CopyText(m_savePath, result.runFolder);
    for (std::size_t i = 0; i < result.logs.size() && i < static_cast<std::size_t>(kStaticMaxLogs); ++i) {
        CopyText(m_outDir[i], result.logs[i].outFolder);
        CopyText(m_copiedPath[i], result.logs[i].copyPath);
        m_started[i] = 0;
    }
    // Notices follow the problems in one list, which the end message shows after the page has been
    // set back.
    m_runProblems = result.problems;
    m_runProblems.insert(m_runProblems.end(), result.notices.begin(), result.notices.end());
    m_lastRunStatus = done->status;
    // Brings the worker's flag back, so the next run goes on from the state this one left.
    m_perfStatHeaderPending = done->headerPending;
    // Empties the list and takes a new time text, so the next run does not reuse this one's. The
    // problems and the status are not touched and are still there for the caller.
    OnDeleteAllItems();
}

// The first condition that holds decides, from the gravest down. A run that lost output and also
// lacked something gives kStaticExitIncomplete, so the lesser status appears only when nothing was
// lost.
int llherroRTKStatic::RunEndStatus(bool refused, bool lost, bool somethingMissing) {
    if (refused) return kStaticExitRefused;
    if (lost) return kStaticExitIncomplete;
    if (somethingMissing) return kStaticExitPlotterMissing;
    return 0;
}

// Catches the worker's end message before it is dispatched. The window is compared too, so the
// same number sent to another window goes on to the base class.
BOOL llherroRTKStatic::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd == m_hWnd && msg->message == WM_USER + 1) {
        // Has to come first, because the status and the problems used below are set in it.
        takeProcessResults();
        NmeaDayStateRecord& day = TheExtractionState().NmeaDayState;
        // The extraction state is shared by all runs, so the last run's day and GGA epoch are
        // dropped before another can start.
        day.rmc.Reset();
        day.LatestGgaEpoch.Reset();
        if (m_autoRun != 0) endUnattendedRun(m_lastRunStatus);
        SetDlgItemText(IDC_LOG_PATH, "");
        SetDlgItemText(IDC_SAVE_PATH, "");
        SetDlgItemText(IDC_CHANGE_PATH, "");
        // Undoes what the "started" hook did. It comes after the results have been taken, so no
        // new run can be started over them.
        enableRunControls(TRUE);
        UpdateData(FALSE);
        // What the run could not do, told once it is over (standard error has it too).
        std::vector<std::string> problems;
        // The list is taken out of the member before the message is shown, so these problems are
        // told once and the member is empty for the next run.
        problems.swap(m_runProblems);
        if (!problems.empty()) {
            const std::string text = pages::RunProblemsText(problems);
            MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        }
        return TRUE;
    }
    return CWizDialog::PreTranslateMessage(msg);
}
