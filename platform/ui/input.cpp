/*
 * Turns user actions into model changes and window messages. The usual path checks under the model
 * lock that the control can take the action, changes its state, drops the lock, and then notifies
 * the parent through notifyCommand or notify. Handlers therefore run without this code's lock and
 * see the new state. Mouse and key input is posted to the queue instead, and system commands are
 * sent straight to the window. Any handler may destroy the window, so code that goes on after a
 * notification looks the handle up again.
 */
#include "platform/ui/input.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/message_loop.h"

namespace platform::input {

namespace {

// A control takes input only when it and every window around it are shown and enabled.
bool takesInput(const WindowState* w) {
    // Liveness is tested before the first dereference, since the handle may be null or belong to a
    // destroyed window.
    if (!IsLiveWindow(w)) return false;
    for (; w; w = w->parent)
        if (!w->enabled || !w->visible) return false;
    return true;
}

// Parent and id are copied under the lock and the message is sent after it is released. A control
// that has died by then sends nothing, so callers may notify twice in a row even if the first
// handler closed the dialog.
void notifyCommand(HWND control, UINT code) {
    HWND parent;
    int id;
    {
        ModelLock lock(ModelMutex());
        if (!IsLiveWindow(control)) return;
        parent = control->parent;
        id = control->id;
    }
    if (CWnd* p = CWnd::FromHandle(parent))
        p->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code), reinterpret_cast<LPARAM>(control));
}

// Works with any notification structure whose NMHDR member is called `hdr`. The parent gets a
// pointer to the caller's own object, valid only during the call, and anything it writes there is
// visible to the caller. A result of 0 also covers a dead control or a missing parent.
template <class Header>
LRESULT notify(HWND control, UINT code, Header& header) {
    HWND parent;
    {
        ModelLock lock(ModelMutex());
        if (!IsLiveWindow(control)) return 0;
        parent = control->parent;
        header.hdr.hwndFrom = control;
        header.hdr.idFrom = static_cast<UINT_PTR>(control->id);
        header.hdr.code = code;
    }
    CWnd* p = CWnd::FromHandle(parent);
    return p ? p->SendMessage(WM_NOTIFY, static_cast<WPARAM>(header.hdr.idFrom), reinterpret_cast<LPARAM>(&header)) : 0;
}

// Gives a bare NMHDR the `hdr` member that notify expects.
struct PlainHeader {
    NMHDR hdr;
};

// Finds the run of neighbouring radio buttons around `radio`, bounded by WS_GROUP. With a push
// button, A (WS_GROUP), B, C and D (WS_GROUP) as siblings 0 to 4, starting from C walks back 3, 2,
// 1 and stops at A; the forward pass collects A, B and C and stops at D. `radio` must be among its
// parent's children, or the first search has no end.
std::vector<WindowState*> radioGroupOf(WindowState* radio) {
    auto& siblings = radio->parent->children;
    size_t at = 0;
    while (siblings[at].get() != radio) ++at;
    size_t first = at;
    while (first > 0 && !(siblings[first]->style & WS_GROUP) &&
           siblings[first - 1]->kind == ControlKind::RadioButton)
        --first;
    std::vector<WindowState*> group;
    for (size_t i = first; i < siblings.size(); ++i) {
        if (i > first && (siblings[i]->kind != ControlKind::RadioButton || (siblings[i]->style & WS_GROUP))) break;
        group.push_back(siblings[i].get());
    }
    return group;
}

// Announces a change only when the value differs, so clicking a radio button that is already
// checked causes no update.
void setCheck(WindowState* w, int check) {
    if (w->check != check) {
        w->check = check;
        NotifyChange(w, Change::Check);
    }
}

}  // namespace

bool DragColumnBorder(HWND list, int column, int width) {
    NMHEADER header{};
    HDITEMA item{};
    {
        ModelLock lock(ModelMutex());
        if (!takesInput(list) || list->kind != ControlKind::ListView || column < 0 ||
            column >= static_cast<int>(list->columns.size()))
            return false;
        // the header is the list's own child, id 0
        header.hdr.hwndFrom = list;
        header.hdr.idFrom = 0;
        header.hdr.code = HDN_ITEMCHANGINGA;
    }
    item.mask = HDI_WIDTH;
    item.cxy = width;
    header.iItem = column;
    header.pitem = &item;
    // The message goes to the list itself, not to its parent, and the width is set only after the
    // list has answered 0.
    CWnd* wnd = CWnd::FromHandle(list);
    if (!wnd || wnd->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)) != 0) return false;
    auto* listCtrl = dynamic_cast<CListCtrl*>(wnd);
    return listCtrl && listCtrl->SetColumnWidth(column, width) != FALSE;
}

bool Click(HWND control) {
    {
        ModelLock lock(ModelMutex());
        if (!takesInput(control)) return false;
        const DWORD type = control->style & BS_TYPEMASK;
        switch (control->kind) {
            case ControlKind::PushButton: break;
            case ControlKind::CheckBox:
                // Only the automatic styles change state here; for the others the click is just
                // reported and the page sets the check itself. The three-state kind cycles 0, 1, 2
                // and back to 0.
                if (type == BS_AUTOCHECKBOX) setCheck(control, control->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
                else if (type == BS_AUTO3STATE) setCheck(control, (control->check + 1) % 3);
                break;
            case ControlKind::RadioButton:
                if (type == BS_AUTORADIOBUTTON) {
                    for (WindowState* r : radioGroupOf(control)) setCheck(r, r == control ? BST_CHECKED : BST_UNCHECKED);
                }
                break;
            default:
                return false;
        }
    }
    SetFocusWindow(control);
    // Sent last, so the handler reads the new check state.
    notifyCommand(control, BN_CLICKED);
    return true;
}

bool TypeText(HWND control, const std::string& text) {
    UINT code;
    {
        ModelLock lock(ModelMutex());
        if (!takesInput(control)) return false;
        // The low two bits hold the combo box style, and a drop-down list has no edit field to
        // type into. Read-only edits are refused as well.
        if (control->kind == ControlKind::Edit && !(control->style & ES_READONLY)) code = EN_CHANGE;
        else if (control->kind == ControlKind::ComboBox && (control->style & 0x3) != CBS_DROPDOWNLIST) code = CBN_EDITCHANGE;
        else return false;
        std::string t = text;
        // The limit counts bytes, and zero or less means no limit: with a limit of 5, "abcdefgh"
        // becomes "abcde".
        if (control->textLimit > 0 && t.size() > static_cast<size_t>(control->textLimit))
            t.resize(static_cast<size_t>(control->textLimit));
        control->text = t;
        NotifyChange(control, Change::Text);
    }
    SetFocusWindow(control);
    notifyCommand(control, code);
    return true;
}

bool ChooseComboRow(HWND combo, int row) {
    {
        ModelLock lock(ModelMutex());
        if (!takesInput(combo) || combo->kind != ControlKind::ComboBox) return false;
        if (row < 0 || row >= static_cast<int>(combo->comboRows.size())) return false;
    }
    SetFocusWindow(combo);
    // The row is selected before either notification, so a CBN_SELCHANGE handler that asks for the
    // selection gets the new row.
    static_cast<CComboBox*>(CWnd::FromHandle(combo))->SetCurSel(row);
    notifyCommand(combo, CBN_SELCHANGE);
    // The choice is taken as it stands (the list closes on it).
    notifyCommand(combo, CBN_SELENDOK);
    return true;
}

bool ClickListRow(HWND list, int row, bool extend) {
    struct RowChange {
        int row;
        UINT before;
        UINT after;
    };
    // All changes are worked out before the first handler runs, each with its old and new state
    // for the notification.
    std::vector<RowChange> changes;
    {
        ModelLock lock(ModelMutex());
        if (!takesInput(list) || list->kind != ControlKind::ListView) return false;
        const int n = static_cast<int>(list->rows.size());
        if (row < -1 || row >= n) return false;
        if (list->style & LVS_SINGLESEL) extend = false;
        // Suppose row 0 is selected and focused and row 2 is clicked. Row 0 loses both flags and
        // row 2 gains both; with `extend`, row 0 loses only the focus. For row -1 the focus stays
        // where it was, and the selection is cleared unless `extend` is set. Rows whose state
        // stays the same are not recorded.
        for (int i = 0; i < n; ++i) {
            UINT before = list->rows[static_cast<size_t>(i)].state;
            UINT after = before;
            if (i == row) after |= LVIS_SELECTED | LVIS_FOCUSED;
            else {
                if (row >= 0) after &= ~LVIS_FOCUSED;
                if (!extend) after &= ~LVIS_SELECTED;
            }
            if (after != before) changes.push_back({i, before, after});
        }
        if (row >= 0) list->selectionMark = row;
    }
    SetFocusWindow(list);
    // Each row's change is made and announced in turn, deselections first.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const RowChange& a, const RowChange& b) { return (a.after & LVIS_SELECTED) < (b.after & LVIS_SELECTED); });
    for (const RowChange& c : changes) {
        {
            ModelLock lock(ModelMutex());
            // A handler for an earlier row may have destroyed the list or removed rows, so both
            // are checked again before each write. The click then ends early, without NM_CLICK,
            // but still counts as done.
            if (!IsLiveWindow(list) || c.row >= static_cast<int>(list->rows.size())) return true;
            list->rows[static_cast<size_t>(c.row)].state = c.after;
            NotifyChange(list, Change::Selection);
        }
        NMLISTVIEW nm{};
        nm.iItem = c.row;
        nm.uNewState = c.after;
        nm.uOldState = c.before;
        nm.uChanged = LVIF_STATE;
        notify(list, LVN_ITEMCHANGED, nm);
    }
    // Sent even when no row changed state; a click below the rows reports item -1.
    NMITEMACTIVATE click{};
    click.iItem = row;
    notify(list, NM_CLICK, click);
    return true;
}

bool DoubleClickListRow(HWND list, int row) {
    // The first click is played in full, so the parent hears NM_CLICK before NM_DBLCLK, and a
    // refused click sends neither.
    if (!ClickListRow(list, row)) return false;
    NMITEMACTIVATE dbl{};
    dbl.iItem = row;
    notify(list, NM_DBLCLK, dbl);
    return true;
}

bool SelectTab(HWND tab, int index) {
    {
        ModelLock lock(ModelMutex());
        if (!takesInput(tab) || tab->kind != ControlKind::TabControl) return false;
        if (index < 0 || index >= static_cast<int>(tab->tabs.size())) return false;
        if (tab->tabSelection == index) return true;  // the shown tab: nothing happens
    }
    PlainHeader changing{};
    // The parent is asked while the old tab is still selected; a non-zero answer leaves the
    // selection alone and TCN_SELCHANGE unsent.
    if (notify(tab, TCN_SELCHANGING, changing)) return false;  // the parent kept the tab
    static_cast<CTabCtrl*>(CWnd::FromHandle(tab))->SetCurSel(index);
    PlainHeader changed{};
    notify(tab, TCN_SELCHANGE, changed);
    return true;
}

bool Mouse(HWND window, UINT message, CPoint point, UINT keyFlags) {
    if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) return false;
    HWND capture = ::GetCapture();
    // While some window holds the capture, `window` need not be shown or enabled, because the
    // message goes to the capturing window.
    if (!capture && !takesInput(window)) return false;
    CPoint screen = point;
    if (CWnd* w = CWnd::FromHandle(window)) w->ClientToScreen(&screen);
    else return false;
    SetCursorPos(screen.x, screen.y);
    HWND to = window;
    // The point is converted by way of the screen. If `window` has its client origin at (100, 50)
    // and the capturing window at (80, 40), then (5, 5) becomes (105, 55) on the screen and (25,
    // 15) for the receiver.
    if (capture && capture != window) {
        to = capture;
        point = screen;
        CWnd::FromHandle(capture)->ScreenToClient(&point);
    }
    // Each coordinate is packed into 16 bits, x in the low word. A drag may leave the window, so
    // -3 travels as 0xFFFD and the receiver has to sign-extend it.
    const LPARAM where = MAKELONG(static_cast<unsigned>(point.x) & 0xFFFF, static_cast<unsigned>(point.y) & 0xFFFF);
    return PostMessageTo(to, message, keyFlags, where);
}

bool PressKey(UINT virtualKey, bool system, HWND target) {
    HWND to = target ? target : FocusWindow();
    // With no focus window the key goes to the last visible window in the top-level list, as the
    // loop keeps overwriting `to`.
    if (!to) {
        for (WindowState* w : TopLevelWindows())
            if (w->visible) to = w;
    }
    if (!to) return false;
    return PostMessageTo(to, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, 0);
}

namespace {
// A grayed command of the system menu cannot be chosen.
bool systemCommandGrayed(HWND window, UINT id) {
    ModelLock lock(ModelMutex());
    if (!IsLiveWindow(window)) return false;
    const std::vector<UINT>& grayed = window->grayedSystemCommands;
    return std::find(grayed.begin(), grayed.end(), id) != grayed.end();
}
}  // namespace

bool CloseWindow(HWND window) {
    CWnd* w = CWnd::FromHandle(window);
    if (!w || systemCommandGrayed(window, SC_CLOSE)) return false;
    // Sent rather than posted, so the window may already be destroyed when this returns.
    w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

bool SystemMenuCommand(HWND window, UINT id) {
    CWnd* w = CWnd::FromHandle(window);
    if (!w || systemCommandGrayed(window, id)) return false;
    w->SendMessage(WM_SYSCOMMAND, id, 0);
    return true;
}

COLORREF BackgroundColorOf(HWND window) {
    HWND dialog;
    UINT type;
    {
        ModelLock lock(ModelMutex());
        if (!IsLiveWindow(window)) return GetSysColor(COLOR_BTNFACE);
        // A dialog answers for its own background; any other window asks its parent.
        dialog = window->kind == ControlKind::Dialog ? window : window->parent;
        switch (window->kind) {
            case ControlKind::Dialog: type = CTLCOLOR_DLG; break;
            case ControlKind::Edit:
            case ControlKind::ComboBox: type = CTLCOLOR_EDIT; break;
            case ControlKind::PushButton:
            case ControlKind::CheckBox:
            case ControlKind::RadioButton:
            case ControlKind::GroupBox: type = CTLCOLOR_BTN; break;
            default: type = CTLCOLOR_STATIC; break;
        }
    }
    CWnd* d = CWnd::FromHandle(dialog);
    if (!d) return GetSysColor(COLOR_BTNFACE);
    // No drawing surface exists at this point, so the handler gets a null device context and only
    // the brush it returns counts.
    CtlColorArgs args{nullptr, window, type};
    auto brush = reinterpret_cast<HBRUSH>(d->SendMessage(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&args)));
    return brush ? brush->color : GetSysColor(COLOR_BTNFACE);
}

}  // namespace platform::input
