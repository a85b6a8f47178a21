// The control model: dialogs from templates, control operations, what
// notifies a handler and what does not.
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"

using namespace platform;

namespace {

// The template, the CDialog constructor and Create must all use this one id; lookup errors and the
// missing-control list report it as well.
constexpr UINT kDialogId = 9101;
// Each row gives id, kind, text, style, then x, y, width and height in dialog units. The tests
// find controls by these ids and cast by these kinds, so changing a row means changing the casts
// too. WS_GROUP on 1003 starts the radio group that 1004 continues, and 1011 lacks WS_VISIBLE on
// purpose, to serve as the hidden control.
constexpr ControlTemplate kControls[] = {
    {1000, ControlKind::Edit, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 12},
    {1001, ControlKind::PushButton, "Open", WS_VISIBLE | WS_TABSTOP, 120, 10, 50, 14},
    {1002, ControlKind::CheckBox, "CRC", WS_VISIBLE | BS_AUTOCHECKBOX, 10, 30, 50, 10},
    {1003, ControlKind::RadioButton, "A", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 10, 45, 30, 10},
    {1004, ControlKind::RadioButton, "B", WS_VISIBLE | BS_AUTORADIOBUTTON, 50, 45, 30, 10},
    {1005, ControlKind::ComboBox, "", WS_VISIBLE | CBS_DROPDOWNLIST, 10, 60, 80, 100},
    {1006, ControlKind::ListView, "", WS_VISIBLE | LVS_REPORT, 10, 80, 200, 80},
    {1007, ControlKind::TabControl, "", WS_VISIBLE, 0, 0, 220, 12},
    {1008, ControlKind::ProgressBar, "", WS_VISIBLE, 10, 170, 200, 8},
    {1009, ControlKind::Static, "Status:", WS_VISIBLE, 10, 180, 100, 8},
    {1010, ControlKind::ComboBox, "", WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 100, 60, 80, 100},
    {1011, ControlKind::PushButton, "Hidden", 0, 120, 30, 50, 14},
};
// Must have static lifetime, because registration is given its address and it refers to kControls
// in turn.
constexpr DialogTemplate kDialog = {kDialogId, "Controls", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 240, 200,
                                    "MS Shell Dlg", 8, kControls};

// Records the notifications that reach the dialog.
class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(kDialogId) {}
    // One entry per handler call, in order of arrival. Tests compare the whole list, so an extra,
    // missing or reordered notification fails them.
    std::vector<std::string> events;

protected:
    void OnOpen() { events.push_back("clicked 1001"); }
    // Reads the state inside the handler, which shows that the automatic check box has already
    // toggled when the click is reported.
    void OnCrc() { events.push_back("clicked 1002 check " + std::to_string(IsDlgButtonChecked(1002))); }
    void OnRadio(UINT id) { events.push_back("radio " + std::to_string(id)); }
    void OnEdit() { events.push_back("edit " + GetWindowTextOf(1000)); }
    // GetDlgItem returns a plain window pointer; the cast holds because the template makes 1005 a
    // combo box.
    void OnCombo() { events.push_back("combo " + std::to_string(static_cast<CComboBox*>(GetDlgItem(1005))->GetCurSel())); }
    // The header is the first member of NMLISTVIEW, so the pointer can be cast back to the full
    // structure. The new state alone decides the word: a row that loses its selection is logged as
    // "off".
    void OnItemChanged(NMHDR* h, LRESULT*) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
        events.push_back("itemchanged " + std::to_string(nm->iItem) + ((nm->uNewState & LVIS_SELECTED) ? " on" : " off"));
    }
    void OnListClick(NMHDR* h, LRESULT*) {
        events.push_back("click row " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(h)->iItem));
    }
    void OnListDouble(NMHDR* h, LRESULT*) {
        events.push_back("double row " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(h)->iItem));
    }
    void OnTab(NMHDR*, LRESULT* result) {
        events.push_back("tab " + std::to_string(static_cast<CTabCtrl*>(GetDlgItem(1007))->GetCurSel()));
        *result = 0;
    }
    std::string GetWindowTextOf(int id) {
        CString s;
        GetDlgItemText(id, s);
        return s.str();
    }
    DECLARE_MESSAGE_MAP()
};

// Ties each control id and notification code to a handler. The range entry includes both ends,
// 1003 and 1004, and passes the id on. Combo 1010 has no entry, so typing into it adds nothing to
// events.
BEGIN_MESSAGE_MAP(RecordingDialog, CDialog)
    ON_BN_CLICKED(1001, &RecordingDialog::OnOpen)
    ON_BN_CLICKED(1002, &RecordingDialog::OnCrc)
    ON_CONTROL_RANGE(BN_CLICKED, 1003, 1004, &RecordingDialog::OnRadio)
    ON_EN_CHANGE(1000, &RecordingDialog::OnEdit)
    ON_CBN_SELCHANGE(1005, &RecordingDialog::OnCombo)
    ON_NOTIFY(LVN_ITEMCHANGED, 1006, &RecordingDialog::OnItemChanged)
    ON_NOTIFY(NM_CLICK, 1006, &RecordingDialog::OnListClick)
    ON_NOTIFY(NM_DBLCLK, 1006, &RecordingDialog::OnListDouble)
    ON_NOTIFY(TCN_SELCHANGE, 1007, &RecordingDialog::OnTab)
END_MESSAGE_MAP()

class ControlsTest : public ::testing::Test {
protected:
    // The template has to be registered before Create can look it up by id. The list of missing
    // lookups outlives a single dialog, so it is emptied first, or an earlier test's entries would
    // show up here. The dialog is shown so that later checks for a hidden one mean something.
    void SetUp() override {
        RegisterDialogTemplate(&kDialog);
        ClearMissingControlLookups();
        ASSERT_TRUE(dlg.Create(kDialogId));
        dlg.ShowWindow(SW_SHOW);
    }
    // Declared before the dialog, so the driver is constructed first and destroyed last.
    HeadlessDriver driver;
    RecordingDialog dlg;
};

// Checks class, parent, text, visibility and position of what the template produced, then how a
// failed lookup is recorded.
TEST_F(ControlsTest, DialogIsBuiltFromItsTemplate) {
    auto* edit = dlg.GetDlgItem(1000);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDlgCtrlID(), 1000);
    EXPECT_EQ(edit->GetParent(), &dlg);
    EXPECT_NE(dynamic_cast<CEdit*>(edit), nullptr);
    EXPECT_NE(dynamic_cast<CListCtrl*>(dlg.GetDlgItem(1006)), nullptr);
    EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(1002)), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(1001)->GetWindowTextString(), "Open");
    EXPECT_FALSE(dlg.GetDlgItem(1011)->IsWindowVisible());
    // Dialog units to pixels with the default 6 x 13 base units.
    CRect r;
    // GetWindowRect answers in screen coordinates, so they are mapped to the dialog's client area
    // before comparing. Horizontal units scale by 6/4 and vertical ones by 13/8: left 120 gives
    // 180, right 170 gives 255, top 10 gives 16.25 and so 16, bottom 24 gives 39.
    dlg.GetDlgItem(1001)->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(180, 16, 255, 39));
    // Checked before the lookup of 4242, so that the entry found afterwards can only come from
    // that call. A hidden control such as 1011 counts as found.
    EXPECT_TRUE(MissingControlLookups().empty());
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
    EXPECT_EQ(MissingControlLookups(), (std::vector<std::pair<UINT, int>>{{kDialogId, 4242}}));
    // The same object answers every time, so pointers stay valid.
    EXPECT_EQ(dlg.GetDlgItem(1000), edit);
}

TEST_F(ControlsTest, ChangesMadeByCodeDoNotNotify) {
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(1005));
    combo->AddString("a");
    combo->AddString("b");
    combo->SetCurSel(1);
    auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(1006));
    list->InsertColumn(0, "ID");
    list->InsertItem(0, "1");
    // The first flag set is the new state and the second the mask of bits to change; both are
    // needed to turn the bits on.
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dlg.SetDlgItemText(1000, "typed by code");
    dlg.CheckDlgButton(1002, BST_CHECKED);
    auto* tab = static_cast<CTabCtrl*>(dlg.GetDlgItem(1007));
    tab->InsertItem(0, "Static");
    tab->InsertItem(1, "Dynamic");
    tab->SetCurSel(1);
    // Gives any queued notification the chance to arrive; without it an empty list could merely
    // mean that nothing had been delivered yet.
    driver.pumpUntilIdle();
    EXPECT_TRUE(dlg.events.empty());
    EXPECT_EQ(combo->GetCurSel(), 1);
    // The text of a drop-down list follows its selected row, here row 1.
    EXPECT_EQ(combo->GetWindowTextString(), "b");
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    EXPECT_EQ(tab->GetCurSel(), 1);
}

// Runs one action of each kind through the driver and compares the full log, so the order of
// notifications within an action is checked as well.
TEST_F(ControlsTest, PersonActionsNotifyTheDialog) {
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(1005));
    combo->AddString("x");
    combo->AddString("y");
    auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(1006));
    list->InsertColumn(0, "ID");
    for (int i = 0; i < 3; ++i) list->InsertItem(i, std::to_string(i + 1).c_str());
    auto* tab = static_cast<CTabCtrl*>(dlg.GetDlgItem(1007));
    tab->InsertItem(0, "Static");
    tab->InsertItem(1, "Dynamic");

    EXPECT_TRUE(driver.click(&dlg, 1001));
    EXPECT_TRUE(driver.click(&dlg, 1002));
    // The second click clears the box again, hence "check 1" followed by "check 0".
    EXPECT_TRUE(driver.click(&dlg, 1002));
    EXPECT_TRUE(driver.click(&dlg, 1004));
    // The whole text counts as one edit: a single "edit 30.5" is expected, not one entry per
    // character.
    EXPECT_TRUE(driver.type(&dlg, 1000, "30.5"));
    EXPECT_TRUE(driver.pickComboRow(&dlg, 1005, 1));
    EXPECT_TRUE(driver.pickListRow(&dlg, 1006, 2));
    // Row 2 is still selected from the pick before, so this gives four entries: row 2 off, row 0
    // on, the click, then the double click.
    EXPECT_TRUE(driver.doubleClickListRow(&dlg, 1006, 0));
    EXPECT_TRUE(driver.selectTab(&dlg, 1007, 1));
    EXPECT_TRUE(driver.selectTab(&dlg, 1007, 1));  // the tab shown already: no notification
    const std::vector<std::string> expected = {
        "clicked 1001", "clicked 1002 check 1", "clicked 1002 check 0", "radio 1004", "edit 30.5", "combo 1",
        "itemchanged 2 on", "click row 2", "itemchanged 2 off", "itemchanged 0 on", "click row 0", "double row 0",
        "tab 1",
    };
    EXPECT_EQ(dlg.events, expected);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1003, 1004), 1004);
    // The mark follows the row last clicked, which is row 0 after the double click.
    EXPECT_EQ(list->GetSelectionMark(), 0);
}

// What keys do when no PreTranslateMessage takes them (the main dialog's key
// filter exists to stop these).
TEST_F(ControlsTest, ArrowKeysMoveTabsAndAltF4Closes) {
    auto* tab = static_cast<CTabCtrl*>(dlg.GetDlgItem(1007));
    tab->InsertItem(0, "Static");
    tab->InsertItem(1, "Dynamic");
    // pressKey names no control, so the keys go to whatever has the focus; the tab control must
    // have it for the arrows to move tabs.
    tab->SetFocus();
    driver.pressKey(VK_RIGHT);
    driver.pressKey(VK_RIGHT);  // past the last tab: stays
    EXPECT_EQ(tab->GetCurSel(), 1);
    // Two presses but one entry: the press at the last tab changes nothing and so notifies nobody.
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"tab 1"}));
    // The second argument holds Alt down.
    driver.pressKey(VK_F4, true);
    EXPECT_FALSE(dlg.IsWindowVisible());  // Alt+F4: close box: Cancel
}

TEST_F(ControlsTest, DisabledOrHiddenControlsTakeNoInput) {
    dlg.GetDlgItem(1001)->EnableWindow(FALSE);
    EXPECT_FALSE(driver.click(&dlg, 1001));
    EXPECT_FALSE(driver.click(&dlg, 1011));   // hidden
    EXPECT_FALSE(driver.click(&dlg, 4242));   // not in the template
    // Enabled again first, so that the next refusal can only come from the disabled dialog around
    // the button.
    dlg.GetDlgItem(1001)->EnableWindow(TRUE);
    dlg.EnableWindow(FALSE);                  // the whole dialog
    EXPECT_FALSE(driver.click(&dlg, 1001));
    EXPECT_TRUE(dlg.events.empty());
}

TEST_F(ControlsTest, ListRowsColumnsAndSelection) {
    CListCtrl list;
    // Binds a local list object to the existing control, as a page does with a member variable.
    // From then on GetDlgItem(1006) returns this object.
    list.Attach(dlg.GetDlgItem(1006)->m_hWnd);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const char* columns[] = {"ID", "NAME", "TYPE", "FILEPATH"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(list.InsertColumn(c, columns[c], LVCFMT_LEFT, 25), c);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 4);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(list.InsertItem(i, std::to_string(i + 1).c_str()), i);
        EXPECT_TRUE(list.SetItemText(i, 1, ("log" + std::to_string(i)).c_str()));
    }
    // Columns run from 0 to 3 and rows from 0 to 11, so column 4 and row 12 are each just one past
    // the end.
    EXPECT_FALSE(list.SetItemText(0, 4, "no such column"));
    EXPECT_FALSE(list.SetItemText(12, 1, "no such row"));
    EXPECT_EQ(list.InsertItem(99, "end"), 12);  // past the end: appended
    list.DeleteItem(12);
    // Delete row 0 and renumber, as pages do.
    list.DeleteItem(0);
    // Deleting a row moves the later ones up but leaves their texts alone, so column 0 has to be
    // rewritten. Row 9 was row 10: its number changes from "11" to "10" while its name stays
    // "log10".
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemText(i, 0, std::to_string(i + 1).c_str());
    EXPECT_EQ(list.GetItemText(9, 0), "10");
    EXPECT_EQ(list.GetItemText(9, 1), "log10");
    EXPECT_EQ(list.GetItemText(0, 3), "");
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(7, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem returns the row at the position and moves the position on; it becomes
    // null after the last selected row, which ends the loop.
    for (POSITION p = list.GetFirstSelectedItemPosition(); p;) selected.push_back(list.GetNextSelectedItem(p));
    EXPECT_EQ(selected, (std::vector<int>{3, 7}));
    // The search begins after the given row, so 3 does not find itself.
    EXPECT_EQ(list.GetNextItem(3, LVNI_SELECTED), 7);
    // Index -1 addresses every row; a state of 0 under the selected mask clears the selection of
    // them all.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    // The bound member and GetDlgItem see the same control.
    EXPECT_EQ(dlg.GetDlgItem(1006), &list);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ControlsTest, ComboRows) {
    auto* sorted = static_cast<CComboBox*>(dlg.GetDlgItem(1010));
    // Added out of order on purpose: the CBS_SORT style of 1010 puts each string in its place.
    for (const char* s : {"delta", "Alpha", "charlie", "bravo"}) sorted->AddString(s);
    CString text;
    std::vector<std::string> rows;
    for (int i = 0; i < sorted->GetCount(); ++i) {
        sorted->GetLBText(i, text);
        rows.push_back(text.str());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
    // A start of -1 searches from the first row. The exact search ignores case but needs the whole
    // string, while FindString is content with a beginning, so "br" finds "bravo".
    EXPECT_EQ(sorted->FindStringExact(-1, "CHARLIE"), 2);
    EXPECT_EQ(sorted->FindString(-1, "br"), 1);
    EXPECT_EQ(sorted->FindStringExact(-1, "echo"), CB_ERR);
    EXPECT_EQ(sorted->SetCurSel(3), 3);
    // Returns the number of rows left, not the index that was removed.
    EXPECT_EQ(sorted->DeleteString(1), 3);
    EXPECT_EQ(sorted->GetCurSel(), 2);  // the selected row moved up with the rows
    // A row out of range fails and also drops the current selection, so row 2 does not stay
    // selected.
    EXPECT_EQ(sorted->SetCurSel(7), CB_ERR);
    EXPECT_EQ(sorted->GetCurSel(), -1);
    sorted->ResetContent();
    EXPECT_EQ(sorted->GetCount(), 0);
    // An editable combo keeps typed text; a drop-down list shows its row.
    EXPECT_TRUE(driver.type(&dlg, 1010, "typed"));
    EXPECT_EQ(sorted->GetWindowTextString(), "typed");
    EXPECT_FALSE(driver.type(&dlg, 1005, "no typing into a drop-down list"));
}

TEST_F(ControlsTest, ProgressTabsAndStyles) {
    auto* progress = static_cast<CProgressCtrl*>(dlg.GetDlgItem(1008));
    progress->SetRange32(0, 10);
    progress->SetStep(4);
    // SetPos returns the position before the call, 0 here, not the one it sets.
    EXPECT_EQ(progress->SetPos(20), 0);
    EXPECT_EQ(progress->GetPos(), 10);  // clamped
    progress->SetPos(8);
    // From 8 a step of 4 gives 12, which is past 10, so the bar starts over at 2. SetPos stops at
    // the end of the range, whereas StepIt wraps.
    progress->StepIt();
    EXPECT_EQ(progress->GetPos(), 2);  // wraps past the end
    // The first argument lists the bits to remove, the second the bits to add. Masking with both
    // proves that one went and the other came.
    dlg.ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(dlg.GetExStyle() & (WS_EX_APPWINDOW | WS_EX_TOOLWINDOW), WS_EX_TOOLWINDOW);
    dlg.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_HIDEWINDOW);
    EXPECT_FALSE(dlg.IsWindowVisible());
    CMenu* menu = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 16, "&About...");
    // The separator counts as an item.
    EXPECT_EQ(menu->GetMenuItemCount(), 2);
}

// Observers (the window backend) hear of every change, whatever made it.
TEST_F(ControlsTest, ObserversHearOfChanges) {
    // Notes the control id and the kind of change for each call, in order.
    struct Recorder : ModelObserver {
        std::vector<std::pair<int, Change>> seen;
        void windowChanged(WindowState& w, Change c) override { seen.emplace_back(w.id, c); }
    } recorder;
    AddModelObserver(&recorder);
    dlg.SetDlgItemText(1009, "Status:Processing");
    dlg.GetDlgItem(1001)->EnableWindow(FALSE);
    static_cast<CListCtrl*>(dlg.GetDlgItem(1006))->InsertItem(0, "1");
    dlg.SetDlgItemText(1009, "Status:Processing");  // no change, no notice
    // The observer was registered by address and lives on the stack, so it has to be taken off
    // before the test returns.
    RemoveModelObserver(&recorder);
    const std::vector<std::pair<int, Change>> expected = {
        {1009, Change::Text}, {1001, Change::Enabled}, {1006, Change::Rows}};
    EXPECT_EQ(recorder.seen, expected);
}

// A control looked up by id and class: the right one is handed back; a
// missing id or one of another kind fails loudly, naming both.
TEST_F(ControlsTest, TypedLookupsFailLoudly) {
    // The lookup returns a reference to the dialog's own control, so the added row is visible
    // through GetDlgItem as well.
    DlgControl<CComboBox>(&dlg, 1005).AddString("Roof");
    EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(1005))->GetCount(), 1);
    EXPECT_EQ(DlgControl<CButton>(&dlg, 1002).GetCheck(), 0);
    try {
        DlgControl<CComboBox>(&dlg, 4321);
        // Reached only if the lookup does not throw; without it a silent success would pass the
        // test.
        ADD_FAILURE() << "a missing control was handed back";
    } catch (const platform::ControlLookupError& e) {
        EXPECT_EQ(std::string(e.what()), "control 4321 of dialog 9101 does not exist (wanted a CComboBox)");
    }
    try {
        DlgControl<CComboBox>(&dlg, 1001);
        ADD_FAILURE() << "a button was handed back as a combo box";
    } catch (const platform::ControlLookupError& e) {
        // The kind's name comes from ControlKindName, so the test pins the sentence around it but
        // not the spelling of that name.
        EXPECT_EQ(std::string(e.what()), std::string("control 1001 of dialog 9101 is a ") +
                                             ControlKindName(ControlKind::PushButton) + ", not a CComboBox");
    }
}

}  // namespace
