/*
 * Runs the dialog page that pairs source logs with reference logs and starts a dynamic accuracy
 * run over the pairs. A double click on a source opens a pair and one on a reference completes it;
 * m_pairPicks counts both clicks, so it is odd while a pair is half made. "Process" copies the
 * page into runSettings_ and starts a worker thread, which leaves its outcome in runResult_ and
 * posts WM_USER + 1. PreTranslateMessage takes that message, clears the page and enables "Process"
 * again. runMutex_ guards the two handover structures, and runActive_ keeps a second run from
 * starting.
 */
#include "app/pages/accuracy/dynamic_page.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "app/pages/common/number_fields.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/accuracy/pair_picks.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/run_controls.h"
#include "app/pages/common/page_dialogs.h"
#include "app/resources/templates.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"

using pages::CopyText;
using pages::FirstSelectedRow;

namespace {

CString Decimal(int value) {
    CString text;
    text.Format("%d", value);
    return text;
}

}  // namespace

llherroRTKDynamic::llherroRTKDynamic(CWnd* parent) : CWizDialog(resources::IDD_DYNAMIC, parent) {}

llherroRTKDynamic::~llherroRTKDynamic() = default;

void llherroRTKDynamic::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SRC_LIST, m_srcList);
    DDX_Control(dx, IDC_REF_LIST, m_refList);
    DDX_Control(dx, IDC_PAIR_LIST, m_pairList);
    // The window of the run by the rules the batch modes read numbers with.
    constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
    // The limits are those of int, so negative weeks pass as well. Nothing here compares the start
    // of the window with its end.
    pages::DDX_WholeNumber(dx, IDC_FROM_WEEK, m_fromWeek, kLeast, kMost, "From week", "week");
    pages::DDX_WholeNumber(dx, IDC_TO_WEEK, m_toWeek, kLeast, kMost, "to week", "week");
    pages::DDX_FiniteNumber(dx, IDC_FROM_SECONDS, m_fromSeconds, "From second", "second of week");
    pages::DDX_FiniteNumber(dx, IDC_TO_SECONDS, m_toSeconds, "to second", "second of week");
}

// The end of a run is not in this map: the worker's WM_USER + 1 is caught in PreTranslateMessage.
BEGIN_MESSAGE_MAP(llherroRTKDynamic, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN_SRC, &llherroRTKDynamic::OnOpenSrcFile)
    ON_BN_CLICKED(IDC_OPEN_REF, &llherroRTKDynamic::OnOpenRefFile)
    ON_BN_CLICKED(IDC_SAVE_AS, &llherroRTKDynamic::OnSaveAs)
    ON_BN_CLICKED(IDC_DELETE_ONE_SRC, &llherroRTKDynamic::OnDeleteOneSrc)
    ON_BN_CLICKED(IDC_DELETE_ALL_SRC, &llherroRTKDynamic::OnDeleteAllSrc)
    ON_BN_CLICKED(IDC_DELETE_ONE_REF, &llherroRTKDynamic::OnDeleteOneRef)
    ON_BN_CLICKED(IDC_DELETE_ALL_REF, &llherroRTKDynamic::OnDeleteAllRef)
    ON_BN_CLICKED(IDC_DELETE_ONE_PAIR, &llherroRTKDynamic::OnDeleteOnePair)
    ON_BN_CLICKED(IDC_DELETE_ALL_PAIRS, &llherroRTKDynamic::OnDeleteAllPairs)
    ON_BN_CLICKED(IDC_CLEAR_ALL, &llherroRTKDynamic::OnClearAll)
    ON_NOTIFY(NM_DBLCLK, IDC_SRC_LIST, &llherroRTKDynamic::OnDblclkSrcList)
    ON_NOTIFY(NM_DBLCLK, IDC_REF_LIST, &llherroRTKDynamic::OnDblclkRefList)
    ON_CBN_SELCHANGE(IDC_SRC_TYPE, &llherroRTKDynamic::OnSelectSrcType)
    ON_CBN_SELCHANGE(IDC_REF_TYPE, &llherroRTKDynamic::OnSelectRefType)
    ON_CBN_SELCHANGE(IDC_POS_TYPE, &llherroRTKDynamic::OnSelectPosType)
    ON_CBN_SELCHANGE(IDC_VEL_TYPE, &llherroRTKDynamic::OnSelectVelType)
    ON_CBN_SELCHANGE(IDC_ATT_TYPE, &llherroRTKDynamic::OnSelectAttType)
    ON_BN_CLICKED(IDC_PROCESS, &llherroRTKDynamic::OnBnClickedProcess)
    ON_BN_CLICKED(IDC_REPORT, &llherroRTKDynamic::OnReportBox)
END_MESSAGE_MAP()

// The run reads the box itself.
void llherroRTKDynamic::OnReportBox() {}

// The stamp becomes part of the run folder's name in OnSaveAs. It changes only when the page opens
// or is cleared, so choosing a folder twice before a run uses the same stamp.
void llherroRTKDynamic::newTimeText() {
    m_timeText[0] = '\0';
    m_fileUtil.GetTimeStamp(m_timeText);
}

BOOL llherroRTKDynamic::OnInitDialog() {
    CWizDialog::OnInitDialog();
    m_srcCount = m_refCount = m_pairPicks = 0;
    m_lastPath[0] = m_savePath[0] = '\0';
    newTimeText();

    // Tool paths are fixed here from the folder that is current when the page opens; a later
    // change of the current folder does not move them. The report template is found from the same
    // m_workDir when a run starts.
    m_workDir = platform::currentFolder();
    m_toolName = "Fenwarra.exe";
    m_extractToolName = "Molvane.exe";
    m_toolPath = CString(platform::joinPath(m_workDir.str(), "EXE/" + m_toolName.str()));
    m_extractToolPath = CString(platform::joinPath(m_workDir.str(), "EXE/" + m_extractToolName.str()));

    for (int i = 0; i < kDynamicMaxLogs; ++i) {
        m_srcDir[i][0] = m_srcName[i][0] = m_srcNameExt[i][0] = m_srcPath[i][0] = '\0';
        m_refDir[i][0] = m_refName[i][0] = m_refNameExt[i][0] = m_refPath[i][0] = '\0';
    }
    // The type arrays have one slot more than the logs, hence the "<=". The slot at index count
    // holds the type for the next log, and with a full list that index is kDynamicMaxLogs itself.
    for (int i = 0; i <= kDynamicMaxLogs; ++i) m_srcType[i] = m_refType[i] = 0;
    for (int k = 0; k < accuracy::kDynamicMaxPairs; ++k) {
        emptyPair(k);
        m_posType[k] = m_velType[k] = m_attType[k] = 0;
    }

    const struct {
        int id;
        std::span<const char* const> rows;
    } combos[] = {
        {IDC_SRC_TYPE, accuracy::DynamicSourceTypeRows()},
        {IDC_REF_TYPE, accuracy::DynamicReferenceTypeRows()},
        {IDC_POS_TYPE, accuracy::DynamicReferenceRows(accuracy::DynamicReference::Position)},
        {IDC_VEL_TYPE, accuracy::DynamicReferenceRows(accuracy::DynamicReference::Velocity)},
        {IDC_ATT_TYPE, accuracy::DynamicReferenceRows(accuracy::DynamicReference::Attitude)},
    };
    for (const auto& c : combos) pages::FillCombo(DlgControl<CComboBox>(this, c.id), c.rows);
    CheckDlgButton(IDC_REPORT, 1);
    SetDlgItemText(IDC_FROM_WEEK, "0");

    // The column order is a contract with addLog and selectType, which write name, type and folder
    // by the indexes 1, 2 and 3.
    for (CListCtrl* list : {&m_srcList, &m_refList})
        pages::SetUpReportList(*list, {{"ID", 25}, {"NAME", 80}, {"TYPE", 55}, {"FILEPATH", 360}});
    pages::SetUpReportList(m_pairList, {{"ID", 30}, {"NAME", 520}});

    // The box starts cleared: no report unless the person ticks it.
    CheckDlgButton(IDC_REPORT, 0);
    return TRUE;
}

// ---- the two log lists ----

llherroRTKDynamic::LogList llherroRTKDynamic::sources() {
    // Bundles one list's controls and arrays so that the same code serves both lists. The count
    // has to refer to the page's own member, because addLog and deleteOneLog change it through a
    // LogList passed by value. The 0 is the side: the column of m_pairRows that holds source rows.
    return {m_srcList, m_srcCount, m_srcType, m_srcDir, m_srcName, m_srcNameExt, m_srcPath,
            IDC_SRC_PATH, IDC_SRC_TYPE, 0, &accuracy::DynamicSourceTypeText};
}

llherroRTKDynamic::LogList llherroRTKDynamic::references() {
    // Side 1 is the reference column of m_pairRows. Passing the wrong side would make a deletion
    // renumber the other list's rows in the pairs.
    return {m_refList, m_refCount, m_refType, m_refDir, m_refName, m_refNameExt, m_refPath,
            IDC_REF_PATH, IDC_REF_TYPE, 1, &accuracy::DynamicReferenceTypeText};
}

bool llherroRTKDynamic::AddSourceLog(const CString& path) { return addLog(sources(), path); }
bool llherroRTKDynamic::AddReferenceLog(const CString& path) { return addLog(references(), path); }

// Returns false, with a message and the list unchanged, when the list is full or the path does not
// fit. The new row is filled at index n, and the count goes up only near the end.
bool llherroRTKDynamic::addLog(LogList l, const CString& path) {
    const int n = l.count;
    if (n >= kDynamicMaxLogs) {
        MessageBox("The list holds at most 100 logs; delete some before adding more.");
        return false;
    }
    const pages::LogPath log = pages::SplitLogPath(path.str());
    // Uses ">=" because the buffers also need the closing zero: a buffer of N characters takes a
    // path of at most N - 1. This must come before the copying below.
    if (log.full.size() >= sizeof m_lastPath || log.extension.size() >= sizeof m_lastExt) {
        MessageBox(pages::CannotListMessage(path).c_str());
        return false;
    }
    pages::KeepLastPath(log, m_lastPath, m_lastDrive, m_lastDir, m_lastName, m_lastExt);
    pages::KeepLogRow(log, l.path[n], l.dir[n], l.name[n], l.nameExt[n]);
    UpdateData(FALSE);
    UpdateData(TRUE);
    // The new log takes the type its combo shows.
    const int row = DlgControl<CComboBox>(this, l.comboId).GetCurSel();
    // GetCurSel gives -1 when nothing is selected; that and any row outside 0 to 3 become type 0.
    l.types[n] = row >= 0 && row <= 3 ? row : 0;
    l.list.InsertItem(n, Decimal(n + 1));
    l.list.SetItemText(n, 1, log.name.c_str());
    l.list.SetItemText(n, 2, l.typeText(l.types[n]));
    l.list.SetItemText(n, 3, log.folder.c_str());
    SetDlgItemText(l.editId, m_lastPath);
    ++l.count;
    UpdateData(FALSE);
    return true;
}

void llherroRTKDynamic::openLogs(LogList l, bool multiple) {
    // The callback holds its own copy of `l`, but the count in it is the page's, so each file of a
    // multiple selection lands behind the one added before it.
    pages::OpenLogFiles(this, "log", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | (multiple ? OFN_ALLOWMULTISELECT : 0),
                        "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||", 8320,
                        [this, l](const CString& path) { return addLog(l, path); });
}

void llherroRTKDynamic::OnOpenSrcFile() { openLogs(sources(), true); }
void llherroRTKDynamic::OnOpenRefFile() { openLogs(references(), true); }

// Removes the row from the control and from the arrays together, since the row numbers in the
// control are used as array indexes everywhere else.
void llherroRTKDynamic::deleteOneLog(LogList l, const char* emptyMessage) {
    const int selected = pages::RowToDelete(*this, l.list, l.count, emptyMessage);
    if (selected < 0) return;
    pages::DeleteListRow(l.list, selected, l.count);
    pages::MoveRowsUp(selected, l.count, l.dir, l.name, l.nameExt, l.path, l.types);
    const int last = l.count - 1;
    pages::EmptyTextRow(last, l.dir, l.name, l.nameExt, l.path);
    // Moves the waiting type down with the rows. With 3 logs, slot 3 holds the type for the next
    // log; after the deletion the count is 2, so that value has to be in slot 2.
    l.types[last] = l.types[l.count];
    --l.count;
    // Pairs keep their own paths; their row numbers follow the rows that moved up.
    const int picked = m_pairPicks / 2 + m_pairPicks % 2;
    for (int k = 0; k < picked && k < accuracy::kDynamicMaxPairs; ++k) {
        unsigned char& row = m_pairRows[k][l.side];
        // The marker has to be tested first, or it would be compared and lowered like a real row
        // number. For example, after deleting row 2, a pair with row 2 gets the marker, one with
        // row 5 gets 4 and one with row 1 stays as it is.
        if (row == kNoRow) continue;
        if (row == selected) row = kNoRow;
        else if (row > selected) --row;
    }
}

void llherroRTKDynamic::deleteAllLogs(LogList l) {
    l.list.DeleteAllItems();
    for (int i = 0; i < kDynamicMaxLogs; ++i) {
        l.dir[i][0] = l.name[i][0] = l.nameExt[i][0] = l.path[i][0] = '\0';
        l.types[i] = 0;
    }
    l.types[kDynamicMaxLogs] = 0;
    l.count = 0;
    // Brings the combo back in step with the types, which have all just been set to 0.
    DlgControl<CComboBox>(this, l.comboId).SetCurSel(0);
    const int picked = m_pairPicks / 2 + m_pairPicks % 2;
    // The pairs survive with their names and paths; they only lose the link to a row that no
    // longer exists.
    for (int k = 0; k < picked && k < accuracy::kDynamicMaxPairs; ++k) m_pairRows[k][l.side] = kNoRow;
}

void llherroRTKDynamic::OnDeleteOneSrc() { deleteOneLog(sources(), "Please Choose ASCII File Firstly!"); }
void llherroRTKDynamic::OnDeleteOneRef() { deleteOneLog(references(), "Please Choose Novatel TXT File Firstly!"); }
void llherroRTKDynamic::OnDeleteAllSrc() { deleteAllLogs(sources()); }
void llherroRTKDynamic::OnDeleteAllRef() { deleteAllLogs(references()); }

void llherroRTKDynamic::selectType(LogList l) {
    UpdateData(TRUE);
    const int row = DlgControl<CComboBox>(this, l.comboId).GetCurSel();
    const int type = row >= 0 && row <= 3 ? row : 0;
    // Sets the type for the next log, whether or not a row is selected. A selected row takes the
    // new type as well, both in the array and in its TYPE column.
    l.types[l.count] = type;
    const int selected = FirstSelectedRow(l.list);
    if (selected >= 0 && selected < l.count) {
        l.types[selected] = type;
        l.list.SetItemText(selected, 2, l.typeText(type));
    }
    UpdateData(FALSE);
}

void llherroRTKDynamic::OnSelectSrcType() { selectType(sources()); }
void llherroRTKDynamic::OnSelectRefType() { selectType(references()); }

void llherroRTKDynamic::selectReference(int comboId, int* types) {
    UpdateData(TRUE);
    const int row = DlgControl<CComboBox>(this, comboId).GetCurSel();
    // One choice holds for every pair.
    for (int k = 0; k < accuracy::kDynamicMaxPairs; ++k) types[k] = row;
    UpdateData(FALSE);
}

void llherroRTKDynamic::OnSelectPosType() { selectReference(IDC_POS_TYPE, m_posType); }
void llherroRTKDynamic::OnSelectVelType() { selectReference(IDC_VEL_TYPE, m_velType); }
void llherroRTKDynamic::OnSelectAttType() { selectReference(IDC_ATT_TYPE, m_attType); }

// ---- pairs ----

void llherroRTKDynamic::OnDblclkSrcList(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    const int s = accuracy::PickedSourceRow(*this, m_srcList, m_srcCount, m_pairPicks, accuracy::kDynamicMaxPairs,
                                            "You should select Novatel item this time!");
    if (s < 0) return;
    // The count is even when a pair begins, so half of it is the index of the new pair: 4 picks
    // give index 2, the third pair.
    const int k = m_pairPicks / 2;
    m_pairRows[k][0] = static_cast<unsigned char>(s);
    // Marks the reference as open, so deleting a reference log meanwhile does not renumber it.
    m_pairRows[k][1] = kNoRow;
    m_pickText[0] = m_srcName[s];
    m_pickText[2] = Decimal(k + 1);
    // Copies the path text, so the pair can still be run after its log has been deleted from the
    // list.
    m_pairSrcPath[k] = m_srcPath[s];
    m_pairList.InsertItem(k, Decimal(k + 1));
    m_pairList.SetItemText(k, 1, m_pickText[0]);
    ++m_pairPicks;
}

void llherroRTKDynamic::OnDblclkRefList(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    const int r = accuracy::PickedReferenceRow(*this, m_refList, m_refCount, m_pairPicks,
                                               "You should select Korvana item this time!");
    if (r < 0) return;
    // The count is odd here, and integer division leads back to the pair the source click opened:
    // 5 / 2 = 2.
    const int k = m_pairPicks / 2;
    m_pickText[1] = m_refName[r];
    ++m_pairPicks;
    const CString name = accuracy::NewPairName(*this, m_pickText[0], m_pickText[1], m_pairName, k);
    // An empty name means the pair was not accepted. Row, path and name are stored only below this
    // point, so the half-made pair stays as it was.
    if (name.IsEmpty()) {
        --m_pairPicks;  // the same pair waits for another reference
        return;
    }
    m_pairRows[k][1] = static_cast<unsigned char>(r);
    m_pairRefPath[k] = m_refPath[r];
    m_pairList.SetItemText(k, 1, name);
    m_pairName[k] = name;
}

void llherroRTKDynamic::emptyPair(int k) {
    m_pairName[k].Empty();
    m_pairDir[k].Empty();
    m_pairSrcPath[k].Empty();
    m_pairRefPath[k].Empty();
    // Rows go back to 0 here and not to kNoRow; a double click on a source writes both entries
    // before the pair counts as picked.
    m_pairRows[k][0] = m_pairRows[k][1] = 0;
}

void llherroRTKDynamic::OnDeleteOnePair() {
    const int selected = accuracy::PairRowToDelete(*this, m_pairList, m_pairPicks);
    if (selected < 0) return;
    const int pairs = m_pairPicks / 2;
    // A lone row takes the full reset, which also clears the pick texts. It also avoids the code
    // below when m_pairPicks is 1: pairs would be 0 and emptyPair would get index -1.
    if (m_pairList.GetItemCount() == 1) {
        OnDeleteAllPairs();
        return;
    }
    pages::DeleteListRow(m_pairList, selected, pairs);
    pages::MoveRowsUp(selected, pairs, m_pairName, m_pairDir, m_pairSrcPath, m_pairRefPath, m_pairRows);
    emptyPair(pairs - 1);
    // A complete pair stands for two picks, one on each list, so the count stays in step with the
    // rows.
    m_pairPicks -= 2;
}

void llherroRTKDynamic::OnDeleteAllPairs() {
    m_pairList.DeleteAllItems();
    const int picked = m_pairPicks / 2 + m_pairPicks % 2;
    for (int k = 0; k < picked && k < accuracy::kDynamicMaxPairs; ++k) emptyPair(k);
    for (CString& text : m_pickText) text.Empty();
    m_pairPicks = 0;
}

void llherroRTKDynamic::OnClearAll() {
    // The logs go before the pairs because deleteAllLogs marks rows in the pairs that m_pairPicks
    // still counts; OnDeleteAllPairs then sets that count to 0. The save folder is forgotten too
    // and has to be chosen again for another run.
    OnDeleteAllRef();
    OnDeleteAllSrc();
    OnDeleteAllPairs();
    m_lastPath[0] = '\0';
    m_savePath[0] = '\0';
    newTimeText();
}

void llherroRTKDynamic::OnSaveAs() {
    const std::string folder = pages::BrowseForFolder("Select a folder");
    if (folder.empty()) return;
    // A second choice before a run replaces the first (appending it would run
    // two paths together into a folder that does not exist).
    const std::string& chosen = folder;
    const std::string runFolder = chosen + "/RTKDynamic" + m_timeText;
    // The length is checked against the buffer that CopyText fills below. m_savePath changes only
    // when this succeeds, so a refused choice keeps the earlier folder. The edit shows the folder
    // the person chose, while m_savePath holds the run folder inside it.
    if (!accuracy::MakeChosenRunFolder(*this, runFolder, sizeof m_savePath,
                                       "The save folder would be longer than 1023 characters; it is left as it was."))
        return;
    SetDlgItemText(IDC_RESULT_PATH, chosen.c_str());
    CopyText(m_savePath, runFolder);
    UpdateData(FALSE);
}

// ---- the run ----

void llherroRTKDynamic::OnBnClickedProcess() {
    // One run at a time: a second click before the run has disabled
    // "Process" starts nothing.
    if (runActive_.exchange(true)) return;
    // A window edit that holds no number has been named by its message: no run.
    if (!UpdateData(TRUE)) {
        // The flag was taken above and no thread will start to release it, so without this line
        // "Process" would do nothing from then on.
        runActive_ = false;
        return;
    }
    accuracy::DynamicRunSettings s;
    s.sourceCount = m_srcCount;
    s.referenceCount = m_refCount;
    s.pairPicks = m_pairPicks;
    // Takes complete pairs only: 5 picks give 2 pairs, and the one still waiting for its reference
    // is left out. pairPicks is passed along unrounded, so the run can tell that one is open.
    for (int k = 0; k < m_pairPicks / 2 && k < accuracy::kDynamicMaxPairs; ++k) {
        s.pairs.push_back({m_pairName[k].str(), m_pairSrcPath[k].str(), m_pairRefPath[k].str(), m_posType[k],
                           m_velType[k], m_attType[k]});
    }
    s.saveFolder = m_savePath;
    s.firstSourceFolder = m_srcDir[0];
    s.timeText = m_timeText;
    s.fromWeek = m_fromWeek;
    s.toWeek = m_toWeek;
    s.fromSeconds = m_fromSeconds;
    s.toSeconds = m_toSeconds;
    s.reportWanted = IsDlgButtonChecked(IDC_REPORT) != 0;
    s.toolPath = m_toolPath.str();
    s.extractToolPath = m_extractToolPath.str();
    s.reportTemplatePath = platform::joinPath(m_workDir.str(), "Config/Dynamic_report.xlsx");
    {
        // The settings have to be in place before the thread starts, since the worker copies them
        // as one of its first steps. The block ends the lock before that.
        std::lock_guard<std::mutex> lock(runMutex_);
        runSettings_ = std::move(s);
    }
    // The thread gets a bare pointer to this page and uses it until it returns, so the page has to
    // outlive the run.
    AfxBeginThread(&llherroRTKDynamic::ProcessThread, this);
    UpdateData(FALSE);
}

UINT llherroRTKDynamic::ProcessThread(LPVOID parameter) {
    auto* page = static_cast<llherroRTKDynamic*>(parameter);
    if (page == nullptr) return static_cast<UINT>(-1);
    // Declared ahead of the other locals, so it is destroyed last, and it covers the refused
    // return as well as the normal one.
    const pages::RunFlagClearedOnReturn runEnds(page->runActive_);
    pages::RunUnderWay runUnderWay;
    accuracy::DynamicRunSettings settings;
    {
        std::lock_guard<std::mutex> lock(page->runMutex_);
        // Works on its own copy, so the lock is not held during the long run and later edits on
        // the page do not reach it.
        settings = page->runSettings_;
    }
    accuracy::DynamicRunHooks hooks;
    hooks.status = [page](const std::string& text) { page->SetDlgItemText(IDC_STATUS, text.c_str()); };
    // Disables "Process" once the run has really begun; PreTranslateMessage enables it again at
    // the end.
    hooks.started = [page] { DlgControl<CWnd>(page, IDC_PROCESS).EnableWindow(FALSE); };
    hooks.message = [page](const std::string& text) { page->MessageBox(text.c_str()); };
    hooks.stop = &platform::StopFlag();
    accuracy::DynamicRunResult result = accuracy::RunDynamicProcess(settings, hooks);
    runUnderWay.end();  // its programs have ended: a stopped run ends the program here
    // A refused run posts no message, so the page is not cleared: logs, pairs and save folder stay
    // for another try.
    if (result.refused) {
        page->MessageBox(result.message.c_str());
        return static_cast<UINT>(-1);
    }
    {
        std::lock_guard<std::mutex> lock(page->runMutex_);
        // Stored before the message is posted, so the handler finds the result waiting.
        page->runResult_ = std::move(result);
    }
    page->PostMessage(WM_USER + 1);
    return 0;
}

BOOL llherroRTKDynamic::PreTranslateMessage(MSG* msg) {
    // This function also sees messages meant for the page's child controls, and numbers from
    // WM_USER up have their own meaning for each window class. Hence the test of the window handle
    // along with the number.
    if (msg->hwnd == m_hWnd && msg->message == WM_USER + 1) {
        accuracy::DynamicRunResult result;
        {
            std::lock_guard<std::mutex> lock(runMutex_);
            // Takes the result out and leaves an empty one, so the lock is released before the
            // controls are touched and the message box waits for the person.
            result = std::move(runResult_);
            runResult_ = {};
        }
        for (std::size_t k = 0; k < result.pairs.size() && k < accuracy::kDynamicMaxPairs; ++k) {
            m_pairDir[k] = result.pairs[k].folder.c_str();
            m_pairBats[k] = result.pairs[k].batchPath.c_str();
            m_pairStarted[k] = result.pairs[k].started ? 1 : 0;
            m_pairProcesses[k] = result.pairs[k].process;
        }
        CheckDlgButton(IDC_REPORT, 0);
        SetDlgItemText(IDC_SRC_PATH, "");
        SetDlgItemText(IDC_REF_PATH, "");
        SetDlgItemText(IDC_RESULT_PATH, "");
        // Runs after the pair results are stored. It empties m_pairDir again through emptyPair,
        // while m_pairBats, m_pairStarted and m_pairProcesses keep the values of this run.
        OnClearAll();
        DlgControl<CWnd>(this, IDC_PROCESS).EnableWindow(TRUE);
        UpdateData(FALSE);
        // What the run could not do, told once it is over (standard error has it too).
        if (!result.problems.empty()) {
            const std::string text = pages::RunProblemsText(result.problems);
            MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        }
        return TRUE;
    }
    return CWizDialog::PreTranslateMessage(msg);
}
