/*
 * Collects logs, positions and log pairs from the user or the batch mode and turns them into one
 * settings object for a static or dynamic heading run. Logs enter through addLog, and double
 * clicks alternate between a source and a reference to build pairs. Process picks the run by
 * m_refType[0], reads the edits with UpdateData, and passes runSettings and a set of hooks to the
 * run. endRun then records the result and clears the page. List rows, counts and the parallel
 * arrays share one index, so they have to change together.
 */
#include "app/pages/accuracy/heading_page.h"

#include <cstdio>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "app/pages/accuracy/dynamic_run.h"
#include "app/pages/accuracy/pair_picks.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/number_fields.h"
#include "app/pages/common/page_dialogs.h"
#include "app/pages/common/station_combos.h"
#include "app/pages/common/unattended.h"
#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/ui/user_dialogs.h"

using pages::CopyText;
using pages::FirstSelectedRow;

namespace {

// Turns a zero-based index plus one into the text of a list's ID column.
CString Decimal(int value) {
    CString text;
    text.Format("%d", value);
    return text;
}

// The first entry of RealValueTable with exactly this name (an empty name
// finds the first free slot); -1 when none.
int FindStation(const char* name) {
    // The compare is exact and case-sensitive, and with two entries of the same name the lower
    // index wins.
    for (int i = 0; i < kRealValueCount; ++i)
        if (std::strcmp(RealValueTable[i].name, name) == 0) return i;
    return -1;
}

// The chosen station's name, at most 63 characters as the table keeps them.
std::string ChosenName(const CComboBox& combo) {
    // GetCurSel gives a negative row when nothing is chosen, which becomes an empty name here.
    // runSettings also reads the two heading-kind combos through this function, so the
    // 63-character cut applies to them too.
    const int row = combo.GetCurSel();
    if (row < 0) return {};
    CString name;
    combo.GetLBText(row, name);
    return name.Left(63).str();
}

// The row of the combo that shows exactly this text; -1 when none.
int RowOf(const CComboBox& combo, const std::string& text) {
    // Compares whole texts rather than prefixes, so a station whose name begins with another's
    // name cannot be taken for it.
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString row;
        combo.GetLBText(i, row);
        if (row.str() == text) return i;
    }
    return -1;
}

// Supplies the TYPE cells of the reference and pair lists; the words match the rows of the Type
// combo.
const char* TypeWord(bool dynamic) { return dynamic ? "Dynamic" : "Static"; }

// Rows of the Type combo and of the two heading-kind combos.
const char* const kTypeRows[] = {"Static", "Dynamic"};
const char* const kHeadingKindRows[] = {"heading", "heading2"};

}  // namespace

// Controls that showLayout shows for a static run and hides for a dynamic one. The declared size
// has to match the entries: a shorter list would be filled up with id 0, which showLayout would
// then look up.
const int Heading::kStaticControls[24] = {
    IDC_BASE_LABEL,  IDC_BASE_LAT_LABEL, IDC_BASE_LON_LABEL, IDC_BASE_HEIGHT_LABEL, IDC_ANT1_LABEL,
    IDC_ANT1_LAT_LABEL, IDC_ANT1_LON_LABEL, IDC_ANT1_HEIGHT_LABEL, IDC_ANT2_LABEL, IDC_ANT2_LAT_LABEL,
    IDC_ANT2_LON_LABEL, IDC_ANT2_HEIGHT_LABEL, IDC_BASE_LAT, IDC_BASE_LON, IDC_BASE_HEIGHT, IDC_ANT1_LAT,
    IDC_ANT1_LON, IDC_ANT1_HEIGHT, IDC_ANT2_LAT, IDC_ANT2_LON, IDC_ANT2_HEIGHT, IDC_BASE_STATION,
    IDC_ANT1_STATION, IDC_ANT2_STATION,
};
// The counterpart of kStaticControls: shown for a dynamic run and hidden for a static one.
const int Heading::kDynamicShownControls[7] = {
    IDC_REF_FILE_LABEL, IDC_REF_PATH, IDC_OPEN_REF, IDC_SOURCE_KIND, IDC_REF_KIND, IDC_SOURCE_KIND_LABEL,
    IDC_REF_KIND_LABEL,
};
// These are not hidden by showLayout, just disabled while the static layout is up, so the
// reference and pair lists keep their place on the page.
const int Heading::kDynamicEnabledControls[8] = {
    IDC_REF_LIST, IDC_REF_GROUP, IDC_DELETE_ONE_REF, IDC_DELETE_ALL_REFS,
    IDC_PAIR_LIST, IDC_PAIR_GROUP, IDC_DELETE_ONE_PAIR, IDC_DELETE_ALL_PAIRS,
};

Heading::Heading(CWnd* parent) : CWizDialog(resources::IDD_HEADING, parent) {}

Heading::~Heading() = default;

// Binds the list and combo members and moves the nine positions between edits and members, in the
// direction UpdateData asks for. A text that cannot be read makes UpdateData(TRUE) fail, which is
// what stops ProcessStatic and ProcessDynamic.
void Heading::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SOURCE_LIST, m_sourceList);
    DDX_Control(dx, IDC_REF_LIST, m_refList);
    DDX_Control(dx, IDC_PAIR_LIST, m_pairList);
    DDX_Control(dx, IDC_ANT1_STATION, m_ant1Station);
    DDX_Control(dx, IDC_BASE_STATION, m_baseStation);
    DDX_Control(dx, IDC_ANT2_STATION, m_ant2Station);
    DDX_Control(dx, IDC_SOURCE_KIND, m_sourceKind);
    DDX_Control(dx, IDC_REF_KIND, m_refKind);
    // Each position edit by the rules the batch modes read positions with.
    const struct {
        int id;
        double* value;
        const char* field;
    } positions[] = {
        {IDC_BASE_LAT, &m_baseLat, "Base Lat"},    {IDC_BASE_LON, &m_baseLon, "Base Lon"},
        {IDC_BASE_HEIGHT, &m_baseHeight, "Base Height"}, {IDC_ANT1_LAT, &m_ant1Lat, "ANT1 Lat"},
        {IDC_ANT1_LON, &m_ant1Lon, "ANT1 Lon"},    {IDC_ANT1_HEIGHT, &m_ant1Height, "ANT1 Height"},
        {IDC_ANT2_LAT, &m_ant2Lat, "ANT2 Lat"},    {IDC_ANT2_LON, &m_ant2Lon, "ANT2 Lon"},
        {IDC_ANT2_HEIGHT, &m_ant2Height, "ANT2 Height"},
    };
    // The index chooses the reading rule as well as the edit, so the table must keep the order
    // base, ANT1, ANT2, each as latitude, longitude, height. For example i = 4 is the ANT1
    // longitude, the same place it has among the position arguments of the heading batch mode.
    for (std::size_t i = 0; i < std::size(positions); ++i)
        pages::DDX_PositionPart(dx, positions[i].id, *positions[i].value, pages::PositionPartAt(i), positions[i].field);
}

// SetCurSel called from code sends no selection notice, so it does not pass through this map. Code
// that needs the handler's work after such a call, as in OnInitDialog and OnBnClickedClearAll,
// calls the handler itself.
BEGIN_MESSAGE_MAP(Heading, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN_SOURCE, &Heading::OnBnClickedOpenSource)
    ON_BN_CLICKED(IDC_OPEN_REF, &Heading::OnBnClickedOpenReference)
    ON_CBN_SELCHANGE(IDC_TYPE, &Heading::OnSelchangeType)
    ON_NOTIFY(NM_DBLCLK, IDC_SOURCE_LIST, &Heading::OnDblclkSourceList)
    ON_NOTIFY(NM_DBLCLK, IDC_REF_LIST, &Heading::OnDblclkReferenceList)
    ON_BN_CLICKED(IDC_DELETE_ONE_SOURCE, &Heading::OnBnClickedDeleteOneSource)
    ON_BN_CLICKED(IDC_DELETE_ALL_SOURCES, &Heading::OnBnClickedDeleteAllSources)
    ON_BN_CLICKED(IDC_DELETE_ONE_REF, &Heading::OnBnClickedDeleteOneReference)
    ON_BN_CLICKED(IDC_DELETE_ALL_REFS, &Heading::OnBnClickedDeleteAllReferences)
    ON_BN_CLICKED(IDC_DELETE_ONE_PAIR, &Heading::OnBnClickedDeleteOnePair)
    ON_BN_CLICKED(IDC_DELETE_ALL_PAIRS, &Heading::OnBnClickedDeleteAllPairs)
    ON_BN_CLICKED(IDC_SAVE_AS, &Heading::OnBnClickedSaveAs)
    ON_BN_CLICKED(IDC_CLEAR_ALL, &Heading::OnBnClickedClearAll)
    ON_CBN_SELCHANGE(IDC_BASE_STATION, &Heading::OnSelchangeStation)
    ON_CBN_SELCHANGE(IDC_ANT1_STATION, &Heading::OnSelchangeAnt1Station)
    ON_CBN_SELCHANGE(IDC_ANT2_STATION, &Heading::OnSelchangeAnt2Station)
    ON_CBN_SELCHANGE(IDC_REF_KIND, &Heading::OnSelchangeRefHeadingKind)
    ON_BN_CLICKED(IDC_PROCESS, &Heading::OnBnClickedProcess)
END_MESSAGE_MAP()

void Heading::newTimeText() {
    m_timeText[0] = '\0';
    m_fileUtil.GetTimeStamp(m_timeText);
}

// Brings the page to its empty state: no logs, no pairs, static layout, first station chosen for
// all three positions. The base call comes first because the data exchange binds the list and
// combo members used further down.
BOOL Heading::OnInitDialog() {
    CWizDialog::OnInitDialog();
    m_sourceCount = m_refCount = m_pickCount = 0;
    m_lastPath[0] = m_outputFolder[0] = '\0';
    newTimeText();

    m_workDir = platform::currentFolder();
    m_toolName = "Caskaro.exe";
    m_toolPath = CString(platform::joinPath(m_workDir.str(), "EXE/" + m_toolName.str()));

    for (int i = 0; i < kHeadingMaxLogs; ++i) {
        m_sourcePath[i][0] = m_sourceDir[i][0] = m_sourceName[i][0] = m_sourceNameExt[i][0] = '\0';
        m_refPath[i][0] = m_refDir[i][0] = m_refName[i][0] = m_refNameExt[i][0] = '\0';
    }
    // The type arrays have one slot more than the lists have rows. Slot [count] holds the type
    // chosen for the log that comes next, so with a full list the index kHeadingMaxLogs is still
    // valid.
    for (int i = 0; i <= kHeadingMaxLogs; ++i) m_sourceType[i] = m_refType[i] = 0;
    for (int k = 0; k < accuracy::kHeadingMaxRuns; ++k) emptyPair(k);

    // Row 1 has to stay "Dynamic": the handlers tell the types apart by GetCurSel() == 1 and take
    // any other row, or none, as static.
    pages::FillCombo(DlgControl<CComboBox>(this, IDC_TYPE), kTypeRows);
    for (CComboBox* kind : {&m_sourceKind, &m_refKind}) pages::FillCombo(*kind, kHeadingKindRows);
    showLayout(false);
    SetDlgItemText(IDC_TRUE_HEADING, "0");

    // The column order is relied on elsewhere: addLog writes the folder into column 2 of the
    // source list but column 3 of the reference list, whose column 2 is the type.
    pages::SetUpReportList(m_sourceList, {{"ID", 30}, {"NAME", 130}, {"FILEPATH", 360}});
    pages::SetUpReportList(m_refList, {{"ID", 25}, {"NAME", 80}, {"TYPE", 60}, {"FILEPATH", 240}});
    pages::SetUpReportList(m_pairList, {{"ID", 30}, {"TYPE", 130}, {"NAME", 390}});

    FillStationCombos();
    m_baseStation.SetCurSel(0);
    m_ant1Station.SetCurSel(0);
    m_ant2Station.SetCurSel(0);
    // Called by hand because SetCurSel raises no notice; it loads the first station's coordinates
    // into the base, ANT1 and ANT2 positions.
    OnSelchangeStation();
    CheckDlgButton(IDC_REPORT, 0);
    return TRUE;
}

// ---- layout ----

bool Heading::dynamicShown() const { return m_shownType == 1; }

// Changes what is visible or enabled and remembers it in m_shownType. The type slots that decide
// which run starts are set by OnSelchangeType, not here.
void Heading::showLayout(bool dynamic) {
    m_shownType = dynamic ? 1 : 0;
    for (const int id : kStaticControls) DlgControl<CWnd>(this, id).ShowWindow(dynamic ? SW_HIDE : SW_SHOW);
    for (const int id : kDynamicShownControls) DlgControl<CWnd>(this, id).ShowWindow(dynamic ? SW_SHOW : SW_HIDE);
    for (const int id : kDynamicEnabledControls) DlgControl<CWnd>(this, id).EnableWindow(dynamic ? TRUE : FALSE);
}

// Accepts or undoes a change of the Type combo. The two refusals look at different lists: leaving
// Dynamic is blocked by a listed source, leaving Static by a listed reference, in both cases when
// the first type slots of both lists carry the old type. Static sources alone therefore do not
// block a change to Dynamic.
void Heading::OnSelchangeType() {
    auto* type = &DlgControl<CComboBox>(this, IDC_TYPE);
    const bool dynamic = type->GetCurSel() == 1;
    const char* refusal = "You could only process dynamic or static data at the same time!";
    if (!dynamic && m_sourceCount >= 1 && m_refType[0] == 1 && m_sourceType[0] == 1) {
        MessageBox(refusal);
        type->SetCurSel(1);
        return;
    }
    if (dynamic && m_refCount >= 1 && m_refType[0] == 0 && m_sourceType[0] == 0) {
        MessageBox(refusal);
        type->SetCurSel(0);
        return;
    }
    const int flag = dynamic ? 1 : 0;
    // Records the type in the slot of the next log. With no reference listed this is m_refType[0],
    // the slot OnBnClickedProcess reads, so choosing Dynamic on an empty page is enough to make
    // Process take the dynamic run.
    m_refType[m_refCount] = flag;
    m_sourceType[m_sourceCount] = flag;
    showLayout(dynamic);
    // A reference row that is selected at this moment takes the new type as well, both in its TYPE
    // cell and in its slot.
    const int selected = FirstSelectedRow(m_refList);
    if (selected >= 0 && selected < m_refCount) {
        m_refList.SetItemText(selected, 2, TypeWord(dynamic));
        m_refType[selected] = flag;
    }
    UpdateData(TRUE);
    UpdateData(FALSE);
}

// ---- the two log lists ----

Heading::LogList Heading::sources() {
    return {m_sourceList, m_sourceCount, m_sourceType, m_sourcePath, m_sourceDir, m_sourceName, m_sourceNameExt,
            IDC_SOURCE_PATH, false};
}

Heading::LogList Heading::references() {
    return {m_refList, m_refCount, m_refType, m_refPath, m_refDir, m_refName, m_refNameExt, IDC_REF_PATH, true};
}

// Entry point of the heading batch mode, which ends its run with a refusal when this returns
// false.
bool Heading::AddSourceLog(const CString& path) { return addLog(sources(), path); }

// Appends one log as row n and fills the arrays at the same index. Every refusal comes before the
// first write, so a false return leaves the list, the arrays and the count as they were.
bool Heading::addLog(LogList l, const CString& path) {
    const int n = l.count;
    if (n >= kHeadingMaxLogs) {
        MessageBox("The list holds at most 100 logs; delete some before adding more.");
        return false;
    }
    // A static run handles at most 32 source logs: a later one would be
    // listed but never run.
    const bool staticType = DlgControl<CComboBox>(this, IDC_TYPE).GetCurSel() != 1;
    // Comparing the array address tells whether this is the source list; references are not held
    // to the limit of a static run. Under Dynamic the source list may grow beyond it.
    if (l.path == m_sourcePath && staticType && n >= accuracy::kHeadingMaxRuns) {
        MessageBox("A static run holds at most 32 logs; delete some before adding more.");
        return false;
    }
    const std::string full = path.str();
    const std::string name = platform::fileStem(full);
    std::string folder = platform::parentPath(full);
    folder = folder.empty() ? std::string() : platform::withTrailingSeparator(folder);
    // The buffer keeps one place for the terminating zero: a path of 1023 characters fits and one
    // of 1024 is refused. A cut path would name another file.
    if (full.size() >= sizeof m_lastPath) {
        MessageBox(("Cannot list " + path + ": the path is longer than 1023 characters").GetString());
        return false;
    }
    CopyText(m_lastPath, full);
    CopyText(l.path[n], full);
    CopyText(l.dir[n], folder);
    CopyText(l.name[n], name);
    CopyText(l.nameExt[n], platform::fileName(full));
    l.list.InsertItem(n, Decimal(n + 1));
    l.list.SetItemText(n, 1, name.c_str());
    // With a type column the type goes into column 2 and the folder into 3; without one the folder
    // itself goes into 2.
    int column = 2;
    if (l.withType) l.list.SetItemText(n, column++, TypeWord(DlgControl<CComboBox>(this, IDC_TYPE).GetCurSel() == 1));
    l.list.SetItemText(n, column, folder.c_str());
    SetDlgItemText(l.editId, m_lastPath);
    ++l.count;
    return true;
}

void Heading::OnBnClickedOpenSource() {
    // Several logs may be chosen at once. The result of addLog goes back to the dialog helper, so
    // a refused log ends the adding instead of repeating the message for the ones after it.
    pages::OpenLogFiles(this, "log", OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                        "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||", 26000,
                        [this](const CString& path) { return addLog(sources(), path); });
}

void Heading::OnBnClickedOpenReference() {
    // One reference log at a time: the first chosen path is the only one taken.
    pages::OpenLogFiles(this, "log", OFN_HIDEREADONLY, "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||", 26000,
                        [this](const CString& path) {
                            addLog(references(), path);
                            return false;
                        });
}

// Removes the selected row from the control and closes the gap in the arrays, so row and array
// index agree again. A negative row means there is nothing to delete.
void Heading::deleteOneLog(LogList l, const char* emptyMessage) {
    const int selected = pages::RowToDelete(*this, l.list, l.count, emptyMessage);
    if (selected < 0) return;
    pages::DeleteListRow(l.list, selected, l.count);
    pages::MoveRowsUp(selected, l.count, l.path, l.dir, l.name, l.nameExt, l.types);
    const int last = l.count - 1;
    pages::EmptyTextRow(last, l.path, l.dir, l.name, l.nameExt);
    // The type waiting for the next log moves down with the end of the list. With three logs, last
    // is 2: slot 2 takes the waiting type from slot 3, slot 3 becomes 0, and the count drops to 2.
    l.types[last] = l.types[l.count];
    l.types[l.count] = 0;
    --l.count;
    // Pairs keep their own copies of paths and names.
}

void Heading::deleteAllLogs(LogList l) {
    l.list.DeleteAllItems();
    for (int i = 0; i < kHeadingMaxLogs; ++i) {
        l.path[i][0] = l.dir[i][0] = l.name[i][0] = l.nameExt[i][0] = '\0';
        l.types[i] = 0;
    }
    // The extra slot lies beyond the loop, which stops at the last possible row, so it is cleared
    // separately.
    l.types[kHeadingMaxLogs] = 0;
    l.count = 0;
}

void Heading::OnBnClickedDeleteOneSource() { deleteOneLog(sources(), "Please Choose Source File Firstly!"); }
void Heading::OnBnClickedDeleteOneReference() { deleteOneLog(references(), "Please Choose Ref File Firstly!"); }
void Heading::OnBnClickedDeleteAllSources() { deleteAllLogs(sources()); }
void Heading::OnBnClickedDeleteAllReferences() { deleteAllLogs(references()); }

// ---- pairs ----

void Heading::OnDblclkSourceList(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    // Only the first selected row picks: two sources must never pair with each other.
    const int s = accuracy::PickedSourceRow(*this, m_sourceList, m_sourceCount, m_pickCount, accuracy::kHeadingMaxRuns,
                                            "You should select Reffer item this time!");
    if (s < 0) return;
    // Two picks make a pair, so half the pick count is the pair's row. With 4 picks the source
    // opens row 2 and the count becomes 5; the reference that follows computes 5 / 2 = 2 and
    // completes the same row, leaving 6.
    const int k = m_pickCount / 2;
    m_pairSourcePath[k] = m_sourcePath[s];
    m_pickedName[0] = m_sourceName[s];
    m_pairList.InsertItem(k, Decimal(k + 1));
    // Until the reference is chosen the row shows the source's name alone; OnDblclkReferenceList
    // replaces it with the pair's name.
    m_pairList.SetItemText(k, 2, m_sourceName[s]);
    ++m_pickCount;
}

void Heading::OnDblclkReferenceList(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    const int r = accuracy::PickedReferenceRow(*this, m_refList, m_refCount, m_pickCount,
                                               "You should select log item this time!");
    if (r < 0) return;
    // Taken before the count goes up, while it is still odd, so it gives the row that the source
    // pick opened.
    const int k = m_pickCount / 2;
    m_pairRefPath[k] = m_refPath[r];
    m_pickedName[1] = m_refName[r];
    ++m_pickCount;
    const CString name = accuracy::NewPairName(*this, m_pickedName[0], m_pickedName[1], m_pairName, k);
    // An empty name means the pair was not accepted. Taking the pick back keeps the count odd, and
    // the path stored above is overwritten by the next reference chosen.
    if (name.IsEmpty()) {
        --m_pickCount;  // the source pick waits for another reference
        return;
    }
    const bool dynamic = DlgControl<CComboBox>(this, IDC_TYPE).GetCurSel() == 1;
    m_pairList.SetItemText(k, 1, TypeWord(dynamic));
    m_pairList.SetItemText(k, 2, name);
    m_pairName[k] = name;
}

// Clears the texts of one pair slot; the list row and m_pickCount are left to the caller.
void Heading::emptyPair(int k) {
    m_pairName[k].Empty();
    m_pairSourcePath[k].Empty();
    m_pairRefPath[k].Empty();
    m_runFolder[k].Empty();
}

void Heading::OnBnClickedDeleteOnePair() {
    const int selected = accuracy::PairRowToDelete(*this, m_pairList, m_pickCount);
    if (selected < 0) return;
    const int pairs = m_pickCount / 2;
    // Removing the only row goes through the full clear, which also empties the picked names and
    // sets the pick count to 0.
    if (m_pairList.GetItemCount() == 1) {
        OnBnClickedDeleteAllPairs();
        return;
    }
    pages::DeleteListRow(m_pairList, selected, pairs);
    // The pair arrays move up together with the list rows. The old last slot is then emptied,
    // since its texts now also stand one place higher, and the count falls by a whole pair to keep
    // its parity.
    pages::MoveRowsUp(selected, pairs, m_pairName, m_pairSourcePath, m_pairRefPath, m_runFolder);
    emptyPair(pairs - 1);
    m_pickCount -= 2;
}

void Heading::OnBnClickedDeleteAllPairs() {
    m_pairList.DeleteAllItems();
    for (int k = 0; k < accuracy::kHeadingMaxRuns; ++k) emptyPair(k);
    for (CString& name : m_pickedName) name.Empty();
    m_pickCount = 0;
}

// Empties both lists, the pairs and the output folder and returns to Static. The positions, the
// true heading and the chosen stations are not reset. endRun calls this after a run that was not
// refused.
void Heading::OnBnClickedClearAll() {
    UpdateData(TRUE);
    OnBnClickedDeleteAllReferences();
    OnBnClickedDeleteAllSources();
    OnBnClickedDeleteAllPairs();
    m_lastPath[0] = '\0';
    m_outputFolder[0] = '\0';
    SetDlgItemText(IDC_OUTPUT_FOLDER, "");
    // A fresh time stamp gives the next run folder a name of its own, as OnBnClickedSaveAs builds
    // it from this text.
    newTimeText();
    DlgControl<CComboBox>(this, IDC_TYPE).SetCurSel(0);
    // Must follow the clearing of the lists: with both counts at 0 neither refusal in
    // OnSelchangeType can apply, so the static type goes into slot 0 of both lists.
    OnSelchangeType();
    UpdateData(FALSE);
}

void Heading::OnBnClickedSaveAs() {
    const std::string chosen = pages::BrowseForFolder("Select a folder");
    if (chosen.empty()) return;
    const std::string folder = platform::joinPath(chosen, std::string("Heading") + m_timeText);
    // The folder has to be accepted before anything is stored, so a refusal keeps the previous
    // m_outputFolder and the text shown for it.
    if (!accuracy::MakeChosenRunFolder(*this, folder, sizeof m_outputFolder,
                                       "The output folder would be longer than 1023 characters; it is left as it was."))
        return;
    // The edit shows the folder the user chose, while m_outputFolder keeps the "Heading" folder
    // with the time stamp inside it.
    SetDlgItemText(IDC_OUTPUT_FOLDER, chosen.c_str());
    CopyText(m_outputFolder, folder);
    UpdateData(FALSE);
}

// ---- stations ----

void Heading::FillStationCombos() {
    pages::ListStationNames({&m_baseStation, &m_ant1Station, &m_ant2Station});
}

// Station choices flow downwards: the base station also sets ANT1 and ANT2, ANT1 also sets ANT2,
// and ANT2 sets just itself. A later choice of the base station therefore replaces antenna
// positions picked before it.
void Heading::OnSelchangeStation() {
    const std::string name = ChosenName(m_baseStation);
    const int entry = FindStation(name.c_str());
    if (entry < 0) return;
    const RealValueEntry& e = RealValueTable[entry];
    m_baseLat = m_ant1Lat = m_ant2Lat = e.latitude;
    m_baseLon = m_ant1Lon = m_ant2Lon = e.longitude;
    m_baseHeight = m_ant1Height = m_ant2Height = e.height;
    // One row number serves both antenna combos because FillStationCombos gives them the same
    // names.
    const int row = RowOf(m_ant1Station, name);
    if (row >= 0) {
        m_ant1Station.SetCurSel(row);
        m_ant2Station.SetCurSel(row);
    }
    UpdateData(FALSE);
}

void Heading::OnSelchangeAnt1Station() {
    const std::string name = ChosenName(m_ant1Station);
    const int entry = FindStation(name.c_str());
    if (entry < 0) return;
    const RealValueEntry& e = RealValueTable[entry];
    // ANT2 follows ANT1 here, while the base position stays as it is.
    const int row = RowOf(m_ant2Station, name);
    if (row >= 0) m_ant2Station.SetCurSel(row);
    m_ant1Lat = m_ant2Lat = e.latitude;
    m_ant1Lon = m_ant2Lon = e.longitude;
    m_ant1Height = m_ant2Height = e.height;
    UpdateData(FALSE);
}

void Heading::OnSelchangeAnt2Station() {
    const int entry = FindStation(ChosenName(m_ant2Station).c_str());
    if (entry < 0) return;
    m_ant2Lat = RealValueTable[entry].latitude;
    m_ant2Lon = RealValueTable[entry].longitude;
    m_ant2Height = RealValueTable[entry].height;
    UpdateData(FALSE);
}

// The reference log's heading kind is read when a run takes it.
void Heading::OnSelchangeRefHeadingKind() {}

// ---- the runs ----

accuracy::HeadingRunSettings Heading::runSettings() {
    // Copies the page's state into a settings object. The positions come from the members, so
    // UpdateData(TRUE) has to succeed first, as both callers ensure; the true heading is read
    // straight from its edit and travels as text.
    accuracy::HeadingRunSettings s;
    s.outputFolder = m_outputFolder;
    s.firstSourceFolder = m_sourceDir[0];
    s.timeText = m_timeText;
    s.workingFolder = m_workDir.str();
    // The logs passed on are capped, but sourceCount below is the full number: 40 sources listed
    // under Dynamic give 32 entries in logs and a sourceCount of 40.
    for (int i = 0; i < m_sourceCount && i < accuracy::kHeadingMaxRuns; ++i)
        s.logs.push_back({m_sourceName[i], m_sourcePath[i]});
    s.base = {m_baseLat, m_baseLon, m_baseHeight};
    s.ant1 = {m_ant1Lat, m_ant1Lon, m_ant1Height};
    s.ant2 = {m_ant2Lat, m_ant2Lon, m_ant2Height};
    CString heading;
    GetDlgItemText(IDC_TRUE_HEADING, heading);
    s.trueHeading = heading.str();
    s.sourceCount = m_sourceCount;
    s.referenceCount = m_refCount;
    s.pickCount = m_pickCount;
    // The division drops a source that still waits for its reference: 5 picks give two pairs,
    // while pickCount passes on the 5.
    for (int k = 0; k < m_pickCount / 2 && k < accuracy::kHeadingMaxRuns; ++k)
        s.pairs.push_back({m_pairName[k].str(), m_pairSourcePath[k].str(), m_pairRefPath[k].str()});
    s.sourceKind = ChosenName(m_sourceKind);
    s.referenceKind = ChosenName(m_refKind);
    s.reportWanted = IsDlgButtonChecked(IDC_REPORT) != 0;
    return s;
}

void Heading::ProcessStatic() {
    // Positions the page could not read have been named by their message: no run.
    if (!UpdateData(TRUE)) {
        m_lastRunStatus = kHeadingExitRefused;
        return;
    }
    // The hooks let the run reach the page without knowing its controls. They capture this page
    // and are used during the call below, which returns the finished result to endRun.
    accuracy::HeadingRunHooks hooks;
    hooks.status = [this](const std::string& text) { SetDlgItemText(IDC_STATUS, text.c_str()); };
    hooks.started = [this] { DlgControl<CWnd>(this, IDC_PROCESS).EnableWindow(FALSE); };
    hooks.message = [this](const std::string& text) { MessageBox(text.c_str()); };
    endRun(accuracy::RunHeadingStatic(runSettings(), hooks));
}

void Heading::ProcessDynamic() {
    // Reads all nine position edits even though the dynamic layout hides them, so an unreadable
    // position stops a dynamic run as well.
    if (!UpdateData(TRUE)) {
        m_lastRunStatus = kHeadingExitRefused;
        return;
    }
    UpdateData(FALSE);
    accuracy::HeadingRunHooks hooks;
    hooks.status = [this](const std::string& text) { SetDlgItemText(IDC_STATUS, text.c_str()); };
    hooks.started = [this] { DlgControl<CWnd>(this, IDC_PROCESS).EnableWindow(FALSE); };
    hooks.message = [this](const std::string& text) { MessageBox(text.c_str()); };
    endRun(accuracy::RunHeadingDynamic(runSettings(), hooks));
}

// Takes over the result of either run. A refusal keeps the lists and pairs so the user can correct
// the input and try again; any other result clears the page.
void Heading::endRun(const accuracy::HeadingRunResult& result) {
    // This branch returns without enabling the Process button, so it relies on a refused run not
    // having called the started hook, which disables it.
    if (result.refused) {
        MessageBox(result.message.c_str());
        // As after a refused position: the user mends the text where it is.
        if (result.trueHeadingRefused) GotoDlgCtrl(GetDlgItem(IDC_TRUE_HEADING));
        m_lastRunStatus = kHeadingExitRefused;
        return;
    }
    for (std::size_t k = 0; k < result.runFolders.size() && k < accuracy::kHeadingMaxRuns; ++k) {
        m_runFolder[k] = result.runFolders[k].c_str();
        // A run counts as started when it has a status of 0 or more; a folder without a matching
        // status gets 0.
        m_started[k] = k < result.statuses.size() && result.statuses[k] >= 0 ? 1 : 0;
    }
    for (std::size_t k = 0; k < result.batchFiles.size() && k < 100; ++k) m_batchFiles[k] = result.batchFiles[k].c_str();
    m_lastRunStatus = result.status;
    OnBnClickedClearAll();
    DlgControl<CWnd>(this, IDC_PROCESS).EnableWindow(TRUE);
    // What the run could not do, told once it is over (standard error has it too).
    if (!result.problems.empty() && m_autoMode == 0) {
        const std::string text = pages::RunProblemsText(result.problems);
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
}

void Heading::OnBnClickedProcess() {
    // The type slot decides, not the combo. OnSelchangeType sets it to 1 for Dynamic, and clearing
    // the page puts it back to 0.
    if (m_refType[0] == 1) {
        ProcessDynamic();
    } else {
        ProcessStatic();
    }
    // The report box applies to one run. It is unticked only now because runSettings reads it
    // during the run, and it is unticked after a refusal too.
    CheckDlgButton(IDC_REPORT, 0);
    // The status becomes the result of the unattended process. The refusal paths set
    // m_lastRunStatus as well, so a stale value is not reported for them.
    if (m_autoMode != 0) pages::EndUnattendedRun(m_lastRunStatus);
}
