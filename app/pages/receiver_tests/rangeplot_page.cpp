/*
 * Lets the user gather logs to plot, singly or as source and reference pairs, and runs them
 * through rangeplot::RunRangePlot on a worker thread. Parallel arrays hold the entries; index i is
 * also row i of the result list, so both must grow together. StartProcessing copies the arrays
 * into a settings object under runMutex_ and starts RangePlotThread, which works on that copy,
 * stores its result under the same mutex and posts a message. PreTranslateMessage takes the
 * message on the window's thread, resets the page and shows the problems. In a batch run the
 * worker ends the process instead.
 */
#include "app/pages/receiver_tests/rangeplot_page.h"

#include <cstdio>

#include "app/pages/common/run_under_way.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/page_dialogs.h"
#include "app/resources/templates.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"

// Shared with the command-line mode, and atomic because it lives outside the page. ResetPage puts
// it back to kModeSingle, so a caller wanting another mode must set it after the reset. No button
// here chooses kModeRef: the command-line mode writes it after calling OnBnClickedSingle.
std::atomic<int> RangePlotMode{rangeplot::kModeSingle};

namespace {

// 1 while no run is going on.
std::atomic<int> RangePlotIdle{1};

// The row number is what an entry stores as its data type, and it is compared with constants such
// as kDataRangeH, so the order of these names must match those constants.
const char* const kDataTypeRows[rangeplot::kDataTypeCount] = {"Range",      "RangeH",    "BaseRange",
                                                              "Obsvm",      "ObsvmH",    "BaseRange2",
                                                              "PTOBSINFO",  "Siginfo",   "test"};
// The row number is stored as the board type and given to BoardClassOf; row 0 is also the one that
// opens the mask edit for typing.
const char* const kBoardTypeRows[rangeplot::kBoardTypeCount] = {"KA150/120/13x", "KA160/178/Nov628", "Voz5-2",
                                                                "KA110"};

CComboBox* Combo(CWnd* page, int id) { return &DlgControl<CComboBox>(page, id); }

void SetReadOnly(CWnd* page, int id, BOOL readOnly) { DlgControl<CEdit>(page, id).SetReadOnly(readOnly); }

void Show(CWnd* page, int id, bool shown) { DlgControl<CWnd>(page, id).ShowWindow(shown ? SW_SHOW : SW_HIDE); }

}  // namespace

CCN0CompareDlg::CCN0CompareDlg(CWnd* parent) : CWizDialog(resources::IDD_RANGEPLOT, parent) {}

CCN0CompareDlg::~CCN0CompareDlg() = default;

// Data and board type combos have handlers for both CBN_SELENDOK and a selection change, so one
// choice may run a "Chosen" handler twice. That does no harm as long as those handlers derive
// everything from the combo's current row and add nothing up.
BEGIN_MESSAGE_MAP(CCN0CompareDlg, CWizDialog)
    ON_BN_CLICKED(IDC_PROCESS, &CCN0CompareDlg::StartProcessing)
    ON_BN_CLICKED(IDC_SINGLE, &CCN0CompareDlg::OnBnClickedSingle)
    ON_BN_CLICKED(IDC_COMPARE, &CCN0CompareDlg::OnBnClickedCompare)
    ON_BN_CLICKED(IDC_ADD_SOURCE, &CCN0CompareDlg::OnAddSourceFile)
    ON_BN_CLICKED(IDC_ADD_REFERENCE, &CCN0CompareDlg::OnAddReferenceFile)
    ON_BN_CLICKED(IDC_SAVE, &CCN0CompareDlg::OnSave)
    ON_BN_CLICKED(IDC_CLEAR, &CCN0CompareDlg::OnClear)
    ON_CONTROL(CBN_SELENDOK, IDC_SOURCE_DATA_TYPE, &CCN0CompareDlg::OnSourceDataTypeChosen)
    ON_CONTROL(CBN_SELENDOK, IDC_REF_DATA_TYPE, &CCN0CompareDlg::OnRefDataTypeChosen)
    ON_CONTROL(CBN_SELENDOK, IDC_SOURCE_BOARD_TYPE, &CCN0CompareDlg::OnSourceBoardTypeChosen)
    ON_CONTROL(CBN_SELENDOK, IDC_REF_BOARD_TYPE, &CCN0CompareDlg::OnRefBoardTypeChosen)
    ON_CBN_SELCHANGE(IDC_SOURCE_DATA_TYPE, &CCN0CompareDlg::OnSourceDataTypeChange)
    ON_CBN_SELCHANGE(IDC_REF_DATA_TYPE, &CCN0CompareDlg::OnRefDataTypeChange)
    ON_CBN_SELCHANGE(IDC_SOURCE_BOARD_TYPE, &CCN0CompareDlg::OnSourceBoardTypeChange)
    ON_CBN_SELCHANGE(IDC_REF_BOARD_TYPE, &CCN0CompareDlg::OnRefBoardTypeChange)
    ON_NOTIFY(NM_DBLCLK, IDC_RESULT_LIST, &CCN0CompareDlg::OnDblclkResultList)
END_MESSAGE_MAP()

void CCN0CompareDlg::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    DDX_Control(dx, IDC_RESULT_LIST, m_resultList);
    // UpdateData(TRUE) copies these five edits into the members and UpdateData(FALSE) writes the
    // members back. A handler that changes one member therefore pulls first and pushes last;
    // without the pull, text typed into the other edits would be overwritten by older values.
    DDX_Text(dx, IDC_REF_PATH, m_refPathText);
    DDX_Text(dx, IDC_SOURCE_PATH, m_sourcePathText);
    DDX_Text(dx, IDC_SAVE_FOLDER, m_saveFolder);
    DDX_Text(dx, IDC_SOURCE_L2C, m_sourceMaskText);
    DDX_Text(dx, IDC_REF_L2C, m_refMaskText);
}

BOOL CCN0CompareDlg::OnInitDialog() {
    // The base class goes first because its data exchange binds m_resultList to its control, which
    // SetUpReportList needs. ResetPage comes last, since it selects rows in the combos filled
    // below.
    CWizDialog::OnInitDialog();
    pages::SetUpReportList(m_resultList, {{"ID", 70}, {"Source", 220}, {"Reference", 220}});
    for (const int id : {IDC_SOURCE_DATA_TYPE, IDC_REF_DATA_TYPE}) {
        CComboBox* combo = Combo(this, id);
        combo->ResetContent();
        // Both combos are filled from the start of the same table, so a row number means the same
        // data type in either. kRefDataTypeCount must not exceed kDataTypeCount.
        const int rows = id == IDC_SOURCE_DATA_TYPE ? rangeplot::kDataTypeCount : rangeplot::kRefDataTypeCount;
        for (int row = 0; row < rows; ++row) combo->AddString(kDataTypeRows[row]);
    }
    for (const int id : {IDC_SOURCE_BOARD_TYPE, IDC_REF_BOARD_TYPE}) {
        CComboBox* combo = Combo(this, id);
        combo->ResetContent();
        for (const char* row : kBoardTypeRows) combo->AddString(row);
    }
    m_sourceMaskText = kDefaultL2cMaskText;
    // Taken once, at set-up, and handed to each run by runSettings(), so a later change of the
    // working folder does not reach the runs. At most the first 255 characters are kept.
    m_workFolder = platform::currentFolder().substr(0, 255).c_str();
    ResetPage();
    return TRUE;
}

// Renews the stamp that the add handler puts into the proposed folder name. The buffer is emptied
// first, so an earlier stamp cannot remain if nothing is written.
void CCN0CompareDlg::newTimeText() {
    m_timeText[0] = '\0';
    m_fileUtil.GetTimeStamp(m_timeText);
}

void CCN0CompareDlg::clearEntries() {
    // Goes over the whole arrays and not just m_entryCount entries, because the command-line mode
    // fills entry 0 without raising that count.
    for (int i = 0; i < kRangeMaxEntries; ++i) {
        m_sourceName[i].Empty();
        m_sourcePath[i].Empty();
        m_sourceMask[i].Empty();
        m_refName[i].Empty();
        m_refPath[i].Empty();
        m_refMask[i].Empty();
        m_sourceDataType[i] = m_sourceBoardType[i] = m_refDataType[i] = m_refBoardType[i] = 0;
    }
}

// Marks the series by data type, so the same log added as two types keeps two names: "day1"
// becomes "day1_H" for kDataRangeH and "day1_BR" for kDataBaseRange. Other types leave the name as
// it is.
CString CCN0CompareDlg::NameWithSuffix(const CString& name, int dataType) {
    if (dataType == rangeplot::kDataRangeH) return name + "_H";
    if (dataType == rangeplot::kDataBaseRange) return name + "_BR";
    return name;
}

// Brings the page back to an empty single-mode state. This is the one place that sets
// RangePlotIdle to 1 again, so the end of an interactive run has to pass through here before
// another can start. m_batchFlag and m_presetEntryCount are left alone: the command-line mode sets
// them before it triggers this reset.
void CCN0CompareDlg::ResetPage() {
    m_addIndex = 0;
    m_sourceDataTypeSelection = 0;
    m_refDataTypeSelection = 0;
    RangePlotMode = rangeplot::kModeSingle;
    RangePlotIdle = 1;
    // The writer is made by the first run, so it is null until then.
    if (writer_) writer_->Reset();
    m_sourcePathText.Empty();
    m_refPathText.Empty();
    m_saveFolder.Empty();
    SetDlgItemText(IDC_SOURCE_PATH, "");
    SetDlgItemText(IDC_REF_PATH, "");
    Show(this, IDC_REF_PATH, false);
    SetDlgItemText(IDC_SAVE_FOLDER, "");
    SetDlgItemText(IDC_STATUS, "status:");
    SetDlgItemText(IDC_ADD_SOURCE, "Source File");
    SetDlgItemText(IDC_ADD_REFERENCE, "");
    Show(this, IDC_ADD_REFERENCE, false);
    CheckDlgButton(IDC_SINGLE, 1);
    CheckDlgButton(IDC_SIMPLIFY, 1);
    CheckDlgButton(IDC_COMPARE, 0);
    Combo(this, IDC_SOURCE_DATA_TYPE)->SetCurSel(0);
    // -1 leaves the combo without a selection, as single mode has no reference.
    Combo(this, IDC_REF_DATA_TYPE)->SetCurSel(-1);
    m_sourceMaskText = kDefaultL2cMaskText;
    SetDlgItemText(IDC_SOURCE_L2C, kDefaultL2cMaskText);
    m_refMaskText.Empty();
    m_sourceBoardClass = 0;
    m_refBoardClass = 0;
    SetDlgItemText(IDC_REF_L2C, "");
    SetReadOnly(this, IDC_REF_L2C, TRUE);
    Combo(this, IDC_SOURCE_BOARD_TYPE)->SetCurSel(1);
    Combo(this, IDC_REF_BOARD_TYPE)->SetCurSel(1);
    m_entryCount = 0;
    m_refCount = 0;
    m_awaitingReference = 0;
    clearEntries();
    m_resultList.DeleteAllItems();
    EnableCtrl(IDC_PROCESS, TRUE);
}

void CCN0CompareDlg::OnBnClickedSingle() {
    // The reset must come first: it drops the entries of the former mode, which would not fit the
    // new one.
    ResetPage();
    RangePlotMode = rangeplot::kModeSingle;
    CheckDlgButton(IDC_SINGLE, 1);
    CheckDlgButton(IDC_SIMPLIFY, 1);
    CheckDlgButton(IDC_COMPARE, 0);
    Show(this, IDC_SIMPLIFY, true);
    SetReadOnly(this, IDC_SOURCE_PATH, FALSE);
    SetReadOnly(this, IDC_SAVE_FOLDER, FALSE);
    m_refPathText.Empty();
    SetDlgItemText(IDC_REF_PATH, "");
    Show(this, IDC_REF_PATH, false);
    SetReadOnly(this, IDC_REF_PATH, TRUE);
    Combo(this, IDC_SOURCE_DATA_TYPE)->SetCurSel(0);
    Combo(this, IDC_REF_DATA_TYPE)->SetCurSel(-1);
    m_sourceDataTypeSelection = 0;
    m_refDataTypeSelection = 0;
    SetDlgItemText(IDC_ADD_SOURCE, "Source File");
    Show(this, IDC_ADD_REFERENCE, false);
    m_refMaskText.Empty();
    SetDlgItemText(IDC_REF_L2C, "");
    SetReadOnly(this, IDC_REF_L2C, TRUE);
    Combo(this, IDC_REF_BOARD_TYPE)->SetCurSel(-1);
}

void CCN0CompareDlg::OnBnClickedCompare() {
    ResetPage();
    // Set after ResetPage, which has just put the mode back to single.
    RangePlotMode = rangeplot::kModeCompare;
    CheckDlgButton(IDC_COMPARE, 1);
    CheckDlgButton(IDC_SINGLE, 0);
    CheckDlgButton(IDC_SIMPLIFY, 0);
    Show(this, IDC_SIMPLIFY, false);
    for (const int id : {IDC_SOURCE_PATH, IDC_REF_PATH, IDC_SAVE_FOLDER}) SetReadOnly(this, id, FALSE);
    Show(this, IDC_REF_PATH, true);
    Combo(this, IDC_SOURCE_DATA_TYPE)->SetCurSel(0);
    Combo(this, IDC_REF_DATA_TYPE)->SetCurSel(0);
    m_sourceDataTypeSelection = 0;
    m_refDataTypeSelection = 0;
    SetDlgItemText(IDC_ADD_SOURCE, "Source File");
    SetDlgItemText(IDC_ADD_REFERENCE, "Reference File");
    Show(this, IDC_ADD_REFERENCE, true);
    m_refMaskText = kDefaultL2cMaskText;
    SetDlgItemText(IDC_REF_L2C, kDefaultL2cMaskText);
    SetReadOnly(this, IDC_REF_L2C, FALSE);
    Combo(this, IDC_REF_BOARD_TYPE)->SetCurSel(1);
}

void CCN0CompareDlg::OnAddSourceFile() {
    const char* const filter = "log file(*.log)|*.log|all files|*.*||";
    if (RangePlotMode == rangeplot::kModeCompare) {
        // Compare mode takes sources and references in turn. A second source is turned away until
        // the first has its reference, which keeps each pair in one row.
        if (m_awaitingReference != 0) {
            MessageBox("Please add the Reference file!");
            return;
        }
        UpdateData(TRUE);
        // Checked before the file dialog opens, so the index used below stays inside the arrays.
        if (m_entryCount >= kRangeMaxEntries) {
            MessageBox("The list holds at most 1000 entries; clear it before adding more.");
            return;
        }
        CFileDialog dialog(TRUE, nullptr, "*.*", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
        if (dialog.DoModal() != IDOK) return;
        newTimeText();
        const int i = m_entryCount;
        const int dataType = Combo(this, IDC_SOURCE_DATA_TYPE)->GetCurSel();
        m_sourcePath[i] = dialog.GetPathName();
        m_sourceName[i] = NameWithSuffix(dialog.GetFileTitle(), dataType);
        m_sourceDataType[i] = dataType;
        m_sourceBoardType[i] = Combo(this, IDC_SOURCE_BOARD_TYPE)->GetCurSel();
        // The entry keeps the mask as it is now; a later change of the edit affects later entries
        // only.
        m_sourceMask[i] = m_sourceMaskText;
        CString id;
        id.Format("%d", i + 1);
        m_resultList.InsertItem(i, id);
        m_resultList.SetItemText(i, 1, m_sourceName[i]);
        m_resultList.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_sourcePathText = m_sourcePath[i];
        // The proposed folder lies beside the log just added, so each new source replaces the
        // former proposal, including a folder picked with OnSave. For a log in "/data" and a stamp
        // "T" it ends in "RangeCMPT".
        m_saveFolder = CString(platform::joinPath(platform::parentPath(m_sourcePath[i].str()),
                                                  std::string("RangeCMP") + m_timeText));
        ++m_entryCount;
        UpdateData(FALSE);
        m_awaitingReference = 1;
        return;
    }
    UpdateData(TRUE);
    newTimeText();
    CFileDialog dialog(TRUE, nullptr, "*.*", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, filter,
                       this);
    // The dialog writes the multiple selection into this buffer, and GetNextPathName reads it back
    // from there, so it must live until the loop below is over.
    std::vector<char> names(26000, '\0');
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
    if (dialog.DoModal() != IDOK) return;
    const int dataType = Combo(this, IDC_SOURCE_DATA_TYPE)->GetCurSel();
    const int boardType = Combo(this, IDC_SOURCE_BOARD_TYPE)->GetCurSel();
    for (POSITION p = dialog.GetStartPosition(); p;) {
        const CString path = dialog.GetNextPathName(p);
        // m_addIndex carries on from the previous click, so files are appended. With 998 entries
        // and three chosen files, the first two take indexes 998 and 999 and the third ends the
        // loop with the message; those already taken stay in the list.
        if (m_addIndex >= kRangeMaxEntries) {
            MessageBox("The list holds at most 1000 entries; the files after the 1000th were not added.");
            break;
        }
        const int i = m_addIndex;
        m_sourcePath[i] = path;
        m_sourceName[i] = NameWithSuffix(CString(platform::fileName(path.str())), dataType);
        m_sourceDataType[i] = dataType;
        m_sourceBoardType[i] = boardType;
        m_sourceMask[i] = m_sourceMaskText;
        CString id;
        id.Format("%d", i + 1);
        m_resultList.InsertItem(i, id);
        m_resultList.SetItemText(i, 1, m_sourceName[i]);
        m_sourcePathText = path;
        m_saveFolder = CString(
            platform::joinPath(platform::parentPath(path.str()), std::string("RangePlot") + m_timeText));
        ++m_addIndex;
    }
    // runSettings() goes by m_entryCount, so the append position has to be copied into it.
    m_entryCount = m_addIndex;
    UpdateData(FALSE);
}

void CCN0CompareDlg::OnAddReferenceFile() {
    if (RangePlotMode != rangeplot::kModeCompare) return;
    if (m_awaitingReference == 0) {
        MessageBox("Please add the Source file!");
        return;
    }
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, nullptr, "*.*", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       "log file(*.log)|*.log|all files|*.*||", this);
    if (dialog.DoModal() != IDOK) return;
    // m_refCount lags one behind m_entryCount while a reference is awaited, so it points at the
    // row of the source just added. With two full pairs, a third source takes index 2 and its
    // reference takes index 2 as well. The source's limit check therefore covers this index too.
    const int i = m_refCount;
    m_refPath[i] = dialog.GetPathName();
    m_refDataType[i] = Combo(this, IDC_REF_DATA_TYPE)->GetCurSel();
    m_refName[i] = NameWithSuffix(dialog.GetFileTitle(), m_refDataTypeSelection);
    m_refBoardType[i] = Combo(this, IDC_REF_BOARD_TYPE)->GetCurSel();
    m_refMask[i] = m_refMaskText;
    m_resultList.SetItemText(i, 2, m_refName[i]);
    m_resultList.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_refPathText = m_refPath[i];
    ++m_refCount;
    m_awaitingReference = 0;
    UpdateData(FALSE);
}

void CCN0CompareDlg::OnSave() {
    UpdateData(TRUE);
    m_saveFolder = pages::BrowseForFolder("Select a folder").c_str();
    UpdateData(FALSE);
}

void CCN0CompareDlg::OnClear() {
    m_resultList.DeleteAllItems();
    ResetPage();
}

// Double-clicking a row has no action of its own; a result of 0 leaves the default handling in
// place.
void CCN0CompareDlg::OnDblclkResultList(NMHDR* /*header*/, LRESULT* result) { *result = 0; }

void CCN0CompareDlg::OnSourceDataTypeChosen() {
    const int row = Combo(this, IDC_SOURCE_DATA_TYPE)->GetCurSel();
    // Rows 1 to 5 are kept; the rest, including -1 for no selection, count as 0. Row 7, for
    // instance, gives 0, while an entry added then still stores 7, since it reads the combo
    // itself.
    m_sourceDataTypeSelection = row >= 1 && row <= 5 ? row : 0;
}

void CCN0CompareDlg::OnRefDataTypeChosen() {
    const int row = Combo(this, IDC_REF_DATA_TYPE)->GetCurSel();
    m_refDataTypeSelection = row >= 0 && row <= 5 ? row : 0;
}

void CCN0CompareDlg::OnSourceBoardTypeChosen() {
    const int row = Combo(this, IDC_SOURCE_BOARD_TYPE)->GetCurSel();
    m_sourceBoardClass = rangeplot::BoardClassOf(row);
    // Row 0 gets the default mask and an open edit, the other rows an empty mask and a locked one.
    // The member is set along with the control because a following UpdateData(FALSE) writes the
    // member into the edit.
    m_sourceMaskText = row == 0 ? kDefaultL2cMaskText : "";
    SetDlgItemText(IDC_SOURCE_L2C, m_sourceMaskText);
    SetReadOnly(this, IDC_SOURCE_L2C, row == 0 ? FALSE : TRUE);
}

void CCN0CompareDlg::OnRefBoardTypeChosen() {
    const int row = Combo(this, IDC_REF_BOARD_TYPE)->GetCurSel();
    m_refBoardClass = rangeplot::BoardClassOf(row);
    m_refMaskText = row == 0 ? kDefaultL2cMaskText : "";
    SetDlgItemText(IDC_REF_L2C, m_refMaskText);
    SetReadOnly(this, IDC_REF_L2C, row == 0 ? FALSE : TRUE);
}

// A person's choice arrives as a selection change: it is taken as confirmed,
// then the controls show the fields again.
void CCN0CompareDlg::OnSourceDataTypeChange() {
    OnSourceDataTypeChosen();
    UpdateData(FALSE);
}
void CCN0CompareDlg::OnRefDataTypeChange() {
    OnRefDataTypeChosen();
    UpdateData(FALSE);
}
void CCN0CompareDlg::OnSourceBoardTypeChange() {
    OnSourceBoardTypeChosen();
    UpdateData(FALSE);
}
void CCN0CompareDlg::OnRefBoardTypeChange() {
    OnRefBoardTypeChosen();
    UpdateData(FALSE);
}

// ---- "Process" ----

rangeplot::RangeRunSettings CCN0CompareDlg::runSettings() {
    // Copies everything a run needs by value, so the worker does not read the entry arrays while
    // the page may be changing them. It reads a check box as well, so it is called before the
    // thread starts.
    rangeplot::RangeRunSettings settings;
    settings.mode = RangePlotMode;
    settings.useRefFolder = UseRefFolder == 1;
    settings.simplify = IsDlgButtonChecked(IDC_SIMPLIFY) != 0;
    settings.saveFolder = m_saveFolder.str();
    settings.workFolder = m_workFolder.str();
    // The second bound protects the arrays even if the count came from m_presetEntryCount.
    for (int i = 0; i < m_entryCount && i < kRangeMaxEntries; ++i) {
        rangeplot::RangeEntry e;
        e.sourcePath = m_sourcePath[i].str();
        e.sourceName = m_sourceName[i].str();
        e.sourceMaskText = m_sourceMask[i].str();
        e.sourceDataType = m_sourceDataType[i];
        e.sourceBoardType = m_sourceBoardType[i];
        e.refPath = m_refPath[i].str();
        e.refName = m_refName[i].str();
        e.refMaskText = m_refMask[i].str();
        e.refDataType = m_refDataType[i];
        e.refBoardType = m_refBoardType[i];
        settings.entries.push_back(std::move(e));
    }
    return settings;
}

void CCN0CompareDlg::endBatchRun(int status) {
    // Flushed by hand, so the problem lines are written out however EndProcess treats open
    // streams.
    std::fflush(stdout);
    std::fflush(stderr);
    platform::EndProcess(status);
}

void CCN0CompareDlg::StartProcessing() {
    UpdateData(TRUE);
    // Tested before anything is changed, so a refused click leaves the running job's status and
    // progress as they are.
    if (RangePlotIdle == 0) {
        MessageBox("Plot Range not finish");
        return;
    }
    // From here on the page counts as busy. Each way out must either reset the page or start the
    // worker, or later clicks would be refused for good.
    RangePlotIdle = 0;
    SetDlgItemText(IDC_STATUS, "status:");
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    // A ref run makes its reference folder only when it puts whole series into it.
    if (!m_saveFolder.IsEmpty() && RangePlotMode != rangeplot::kModeRef && !platform::folderExists(m_saveFolder.str()))
        platform::createFolder(m_saveFolder.str());
    // The command-line mode writes entry 0 directly and sets m_presetEntryCount to 1; here that
    // becomes the count, so runSettings() picks up one entry.
    if (m_entryCount == 0) m_entryCount = m_presetEntryCount;
    const bool compare = RangePlotMode == rangeplot::kModeCompare;
    if (m_sourcePathText.IsEmpty() || (compare && m_refPathText.IsEmpty())) {
        MessageBox("Please Select the input Files! ");
        ResetPage();
        // No worker will be started to end the process, so a batch run has to end it here.
        if (m_batchFlag != 0) endBatchRun(kRangeExitRefused);
        return;
    }
    SetDlgItemText(IDC_STATUS, "status：Generate Range Files ... ");
    // Must exist before the thread starts, because the worker dereferences it unchecked. It is
    // kept for later runs, and ResetPage clears it.
    if (!writer_) writer_ = std::make_unique<rangeplot::RangeSeriesWriter>();
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        pendingRun_ = runSettings();
    }
    // The thread gets a bare pointer to the page, so the page must outlive the run.
    AfxBeginThread(&CCN0CompareDlg::RangePlotThread, this);
}

UINT CCN0CompareDlg::RangePlotThread(LPVOID parameter) {
    auto* page = static_cast<CCN0CompareDlg*>(parameter);
    if (page == nullptr) return 0;
    pages::RunUnderWay runUnderWay;
    rangeplot::RangeRunSettings settings;
    {
        std::lock_guard<std::mutex> lock(page->runMutex_);
        // Copied out so that the mutex is not held for the length of the run.
        settings = page->pendingRun_;
    }
    // Stays disabled until ResetPage enables it; a click that arrives before this line is stopped
    // by RangePlotIdle.
    page->EnableCtrl(IDC_PROCESS, FALSE);
    rangeplot::RangeRunHooks hooks;
    hooks.status = [page](const std::string& text) { page->SetDlgItemText(IDC_STATUS, text.c_str()); };
    hooks.progress = [page](int percent) { page->m_progress.SetPos(percent); };
    hooks.message = [page](const std::string& text) { page->MessageBox(text.c_str()); };
    hooks.stop = &platform::StopFlag();
    rangeplot::RangeRunResult result = rangeplot::RunRangePlot(settings, *page->writer_, hooks);
    runUnderWay.end();  // its plotter has ended: a stopped run ends the program here
    const int status = rangeplot::RangeRunStatus(result);
    if (page->m_batchFlag != 0) {
        // A batch run reports on standard error, and before endBatchRun, which ends the process.
        for (const std::string& problem : result.problems) std::fprintf(stderr, "quorvix: %s\n", problem.c_str());
        page->m_lastRunStatus = status;
        page->endBatchRun(status);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(page->runMutex_);
        // The result is stored before the message is posted, so the handler finds this run's
        // problems and not those of an earlier one.
        page->lastRun_ = std::move(result);
    }
    page->m_lastRunStatus = status;
    // Posted, not called: the reset and the message box belong to the window's own thread, and the
    // worker need not wait for them.
    page->PostMessage(WM_USER + 1);
    return 0;
}

BOOL CCN0CompareDlg::PreTranslateMessage(MSG* msg) {
    // The worker's message is caught here, as it comes out of the message queue. That works for
    // posted messages; one delivered with SendMessage would bypass this method.
    if (msg->hwnd == m_hWnd && msg->message == WM_USER + 1) {
        std::vector<std::string> problems;
        {
            std::lock_guard<std::mutex> lock(runMutex_);
            // Copied under the lock and shown after it is released, so the mutex is not held while
            // the message box waits for the user.
            problems = lastRun_.problems;
        }
        // Comes before the status text, since the reset writes "status:" into the same control. It
        // also clears the list and returns to single mode, so the next run starts from newly added
        // logs.
        ResetPage();
        SetDlgItemText(IDC_STATUS, "status：Plot Range Finish !");
        if (!problems.empty()) {
            const std::string text = pages::RunProblemsText(problems);
            MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        }
        // TRUE marks the message as handled, so it is not dispatched further.
        return TRUE;
    }
    return CWizDialog::PreTranslateMessage(msg);
}
