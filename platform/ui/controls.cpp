/*
 * Implements the control wrappers as reads and writes of the WindowState behind m_hWnd. Direct
 * changes to that state are made under ModelMutex, and those that affect the display are announced
 * through NotifyChange while the lock is still held. Some methods call others with the lock taken,
 * so the mutex must allow the same thread to lock it again. Stored indexes such as comboSelection,
 * selectionMark and tabSelection are shifted when entries are inserted or deleted, so they keep
 * naming the same entry. The last two functions choose a wrapper class for a control kind and
 * report a failed control lookup.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <cstring>
#include <strings.h>

#include "platform/ui/dialog.h"

using platform::Change;
using platform::ModelLock;
using platform::ModelMutex;
using platform::NotifyChange;
using platform::WindowState;

namespace {

// Position values of the selected-row walk: the row number plus one.
POSITION positionOf(int row) { return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(row + 1)); }
// Null gives -1, the start value with which GetNextItem searches from row 0.
int rowOf(POSITION p) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(p)) - 1; }

// Tests the state pointer as well, so callers need no separate check for a missing window.
bool validRow(const WindowState* s, int row) { return s && row >= 0 && row < static_cast<int>(s->rows.size()); }
bool validComboRow(const WindowState* s, int row) {
    return s && row >= 0 && row < static_cast<int>(s->comboRows.size());
}

// The length test lets shorter texts fail early; an empty prefix matches every text.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// A drop-down list shows its selected row as its text; an editable combo
// box's edit shows the row chosen last.
void comboTextFollowsSelection(WindowState* s) {
    // Without a selected row the text is empty. A drop-down list takes that over and is cleared,
    // while an editable box keeps what it shows. The two low style bits hold the combo box type.
    std::string t = validComboRow(s, s->comboSelection) ? s->comboRows[static_cast<size_t>(s->comboSelection)].text : "";
    if ((s->style & 0x3) == CBS_DROPDOWNLIST || validComboRow(s, s->comboSelection)) {
        if (s->text != t) {
            s->text = t;
            NotifyChange(s, Change::Text);
        }
    }
}

}  // namespace

// ---- CEdit ----

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    // ModifyStyle is called for its effect; the result is TRUE whatever it returns.
    return readOnly ? ModifyStyle(0, ES_READONLY) || TRUE : ModifyStyle(ES_READONLY, 0) || TRUE;
}

void CEdit::SetLimitText(UINT maxChars) {
    ModelLock lock(ModelMutex());
    if (m_hWnd) m_hWnd->textLimit = static_cast<int>(maxChars);
}

UINT CEdit::GetLimitText() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? static_cast<UINT>(m_hWnd->textLimit) : 0;
}

void CEdit::SetSel(int, int, BOOL) {}

// Adds the text at the end of the existing text. Null and empty text do nothing and send no
// notification.
void CEdit::ReplaceSel(LPCTSTR text, BOOL) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd || !text || !*text) return;
    m_hWnd->text += text;
    NotifyChange(m_hWnd, Change::Text);
}

int CEdit::GetLineCount() const {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return 0;
    // Counts line feeds, so empty text has one line and a text ending in a line feed counts an
    // empty last line.
    return 1 + static_cast<int>(std::count(m_hWnd->text.begin(), m_hWnd->text.end(), '\n'));
}

// ---- CButton ----

int CButton::GetCheck() const { return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK)); }
// The check state is set and read by message, so the window's own message handling decides what is
// stored.
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }

// ---- CComboBox ----

int CComboBox::GetCount() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? static_cast<int>(m_hWnd->comboRows.size()) : CB_ERR;
}

int CComboBox::GetCurSel() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->comboSelection : CB_ERR;
}

// An index outside the rows, such as -1, removes the selection and returns CB_ERR, so that result
// does not always mean that nothing happened. A selection notification is sent only if the index
// changed.
int CComboBox::SetCurSel(int index) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return CB_ERR;
    int sel = validComboRow(s, index) ? index : -1;
    if (s->comboSelection != sel) {
        s->comboSelection = sel;
        NotifyChange(s, Change::Selection);
    }
    // Runs even when the selection is unchanged, so choosing the same row again restores an edit
    // text that had been altered.
    if (sel >= 0) comboTextFollowsSelection(s);
    else if ((s->style & 0x3) == CBS_DROPDOWNLIST && !s->text.empty()) {
        s->text.clear();
        NotifyChange(s, Change::Text);
    }
    return sel >= 0 ? sel : CB_ERR;
}

// Appends the row, or in a sorted box puts it behind the last row that is not greater, ignoring
// case: adding "b" to "a", "B", "c" gives index 2. The scan relies on the rows being in order
// already.
int CComboBox::AddString(LPCTSTR text) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return CB_ERR;
    std::string t = text ? text : "";
    size_t at = s->comboRows.size();
    if (s->style & CBS_SORT) {
        at = 0;
        while (at < s->comboRows.size() && strcasecmp(s->comboRows[at].text.c_str(), t.c_str()) <= 0) ++at;
    }
    s->comboRows.insert(s->comboRows.begin() + static_cast<long>(at), platform::ComboRow{t, 0});
    // Rows from the insertion point on move down by one, so a selection at or after it follows its
    // row: with row 1 selected, inserting at 1 makes it 2. No selection (-1) stays -1, as at is
    // never negative.
    if (s->comboSelection >= static_cast<int>(at)) ++s->comboSelection;
    NotifyChange(s, Change::Rows);
    return static_cast<int>(at);
}

// Puts the row exactly where asked, even in a box with CBS_SORT; -1 means at the end. An index
// past the end is refused, not clamped.
int CComboBox::InsertString(int index, LPCTSTR text) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return CB_ERR;
    if (index < -1 || index > static_cast<int>(s->comboRows.size())) return CB_ERR;
    size_t at = index == -1 ? s->comboRows.size() : static_cast<size_t>(index);
    s->comboRows.insert(s->comboRows.begin() + static_cast<long>(at), platform::ComboRow{text ? text : "", 0});
    if (s->comboSelection >= static_cast<int>(at)) ++s->comboSelection;
    NotifyChange(s, Change::Rows);
    return static_cast<int>(at);
}

// Returns the number of rows left, not the index.
int CComboBox::DeleteString(UINT index) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    // An index too large for int turns negative in the cast and is refused like any other bad row.
    if (!validComboRow(s, static_cast<int>(index))) return CB_ERR;
    s->comboRows.erase(s->comboRows.begin() + index);
    // Deleting the selected row leaves nothing selected; deleting one above it moves the selection
    // up by one.
    if (s->comboSelection == static_cast<int>(index)) s->comboSelection = -1;
    else if (s->comboSelection > static_cast<int>(index)) --s->comboSelection;
    NotifyChange(s, Change::Rows);
    return static_cast<int>(s->comboRows.size());
}

void CComboBox::ResetContent() {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return;
    s->comboRows.clear();
    s->comboSelection = -1;
    NotifyChange(s, Change::Rows);
    // Only a drop-down list loses its text, since that text mirrors a row now gone. An editable
    // box keeps what was typed.
    if ((s->style & 0x3) == CBS_DROPDOWNLIST && !s->text.empty()) {
        s->text.clear();
        NotifyChange(s, Change::Text);
    }
}

int CComboBox::GetLBText(int index, LPTSTR buffer) const {
    ModelLock lock(ModelMutex());
    if (!validComboRow(m_hWnd, index) || !buffer) return CB_ERR;
    const std::string& t = m_hWnd->comboRows[static_cast<size_t>(index)].text;
    // Copies the terminating null too, so the buffer must hold GetLBTextLen + 1 bytes; no length
    // is passed in to check against.
    std::memcpy(buffer, t.c_str(), t.size() + 1);
    return static_cast<int>(t.size());
}

void CComboBox::GetLBText(int index, CString& text) const {
    ModelLock lock(ModelMutex());
    // A bad index empties the string, so no old content survives in it.
    text = validComboRow(m_hWnd, index) ? m_hWnd->comboRows[static_cast<size_t>(index)].text : std::string();
}

int CComboBox::GetLBTextLen(int index) const {
    ModelLock lock(ModelMutex());
    return validComboRow(m_hWnd, index) ? static_cast<int>(m_hWnd->comboRows[static_cast<size_t>(index)].text.size())
                                        : CB_ERR;
}

namespace {
// Searches all rows once, ignoring case, beginning behind startAfter and wrapping round. With four
// rows and startAfter 2 the order is 3, 0, 1, 2, so the starting row is tried last.
int findComboRow(const WindowState* s, int startAfter, LPCTSTR text, bool exact) {
    if (!s || !text) return CB_ERR;
    int n = static_cast<int>(s->comboRows.size());
    if (n == 0) return CB_ERR;
    // For the last row this gives n, which the modulo below turns into 0. Starts outside the list
    // begin at row 0.
    int first = (startAfter < -1 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string& t = s->comboRows[static_cast<size_t>(i)].text;
        if (exact ? strcasecmp(t.c_str(), text) == 0 : startsWithNoCase(t, text)) return i;
    }
    return CB_ERR;
}
}  // namespace

int CComboBox::FindString(int startAfter, LPCTSTR prefix) const {
    ModelLock lock(ModelMutex());
    return findComboRow(m_hWnd, startAfter, prefix, false);
}

int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const {
    ModelLock lock(ModelMutex());
    return findComboRow(m_hWnd, startAfter, text, true);
}

int CComboBox::SelectString(int startAfter, LPCTSTR prefix) {
    ModelLock lock(ModelMutex());
    int i = findComboRow(m_hWnd, startAfter, prefix, false);
    // SetCurSel takes the lock again on this thread. When nothing matches, the current selection
    // is left alone.
    if (i != CB_ERR) SetCurSel(i);
    return i;
}

// Success is 0, not a row number. No notification is sent for the attached value.
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    ModelLock lock(ModelMutex());
    if (!validComboRow(m_hWnd, index)) return CB_ERR;
    m_hWnd->comboRows[static_cast<size_t>(index)].data = data;
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    ModelLock lock(ModelMutex());
    // The failure value could equally be a stored one; a caller that needs to tell them apart must
    // check the index first.
    return validComboRow(m_hWnd, index) ? m_hWnd->comboRows[static_cast<size_t>(index)].data
                                        : static_cast<DWORD_PTR>(CB_ERR);
}

// ---- CHeaderCtrl and CListCtrl ----

int CHeaderCtrl::GetItemCount() const {
    ModelLock lock(ModelMutex());
    // The count comes from the list's own columns, because the header wrapper borrows the list's
    // handle. A handle that is no longer live gives -1.
    return m_hWnd && platform::IsLiveWindow(m_hWnd) ? static_cast<int>(m_hWnd->columns.size()) : -1;
}

CListCtrl::CListCtrl() = default;
// The handle belongs to the list. It is cleared here because header_ is destroyed after this body
// and must not still refer to the window.
CListCtrl::~CListCtrl() { header_.m_hWnd = nullptr; }

// Copies the handle afresh on each call, so the header follows a list attached to another window.
// The pointer returned is to a member and is valid only as long as this object.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    header_.m_hWnd = m_hWnd;
    return m_hWnd ? &header_ : nullptr;
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || column < 0) return -1;
    // A column number past the end appends.
    size_t at = std::min(static_cast<size_t>(column), s->columns.size());
    s->columns.insert(s->columns.begin() + static_cast<long>(at),
                      platform::ListColumn{heading ? heading : "", format, width < 0 ? 0 : width});
    // Cells are matched to columns by index, so texts from the new column on must move along.
    // Cells "a", "b" with a column inserted at 1 become "a", "", "b". A row with no cell at that
    // index stays short, since GetItemText reads a missing cell as empty.
    for (auto& r : s->rows)
        if (r.cells.size() > at) r.cells.insert(r.cells.begin() + static_cast<long>(at), std::string());
    NotifyChange(s, Change::Columns);
    return static_cast<int>(at);
}

BOOL CListCtrl::DeleteColumn(int column) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    s->columns.erase(s->columns.begin() + column);
    // Removes the column's text from each row that has one, keeping later texts under their own
    // columns.
    for (auto& r : s->rows)
        if (static_cast<int>(r.cells.size()) > column) r.cells.erase(r.cells.begin() + column);
    NotifyChange(s, Change::Columns);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return 0;
    return s->columns[static_cast<size_t>(column)].width;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    s->columns[static_cast<size_t>(column)].width = width;
    NotifyChange(s, Change::Columns);
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? static_cast<int>(m_hWnd->rows.size()) : 0;
}

// Makes a row holding only the text of column 0 and returns where it went; a number past the end
// appends. Other columns are filled later through SetItemText.
int CListCtrl::InsertItem(int item, LPCTSTR text) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || item < 0) return -1;
    size_t at = std::min(static_cast<size_t>(item), s->rows.size());
    platform::ListRow row;
    row.cells.push_back(text ? text : "");
    s->rows.insert(s->rows.begin() + static_cast<long>(at), std::move(row));
    // The mark keeps pointing at the same row when a row is put in at or above it.
    if (s->selectionMark >= static_cast<int>(at)) ++s->selectionMark;
    NotifyChange(s, Change::Rows);
    return static_cast<int>(at);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!validRow(s, item) || subItem < 0) return FALSE;
    // A report view keeps one text per column; sub-items past the columns do not exist.
    if (subItem > 0 && subItem >= static_cast<int>(s->columns.size())) return FALSE;
    auto& cells = s->rows[static_cast<size_t>(item)].cells;
    // Rows grow on demand: writing sub-item 3 of a row with one cell makes four cells, the two
    // between them empty.
    if (static_cast<int>(cells.size()) <= subItem) cells.resize(static_cast<size_t>(subItem) + 1);
    cells[static_cast<size_t>(subItem)] = text ? text : "";
    NotifyChange(s, Change::Rows);
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    // A missing window, row or cell gives an empty string, the same as a cell that is empty.
    if (!validRow(s, item) || subItem < 0) return CString();
    const auto& cells = s->rows[static_cast<size_t>(item)].cells;
    return static_cast<size_t>(subItem) < cells.size() ? CString(cells[static_cast<size_t>(subItem)]) : CString();
}

int CListCtrl::GetItemText(int item, int subItem, LPTSTR buffer, int maxLength) const {
    if (!buffer || maxLength <= 0) return 0;
    CString t = GetItemText(item, subItem);
    // maxLength includes the terminating null: "hello" with maxLength 4 stores "hel" and returns
    // 3.
    size_t n = std::min(static_cast<size_t>(t.GetLength()), static_cast<size_t>(maxLength - 1));
    std::memcpy(buffer, t.GetString(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL CListCtrl::DeleteItem(int item) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!validRow(s, item)) return FALSE;
    s->rows.erase(s->rows.begin() + item);
    // A mark on the deleted row is dropped; one further down moves up with its row.
    if (s->selectionMark == item) s->selectionMark = -1;
    else if (s->selectionMark > item) --s->selectionMark;
    NotifyChange(s, Change::Rows);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return FALSE;
    s->rows.clear();
    s->selectionMark = -1;
    NotifyChange(s, Change::Rows);
    return TRUE;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    ModelLock lock(ModelMutex());
    if (!validRow(m_hWnd, item)) return FALSE;
    m_hWnd->rows[static_cast<size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    ModelLock lock(ModelMutex());
    // A result of 0 can mean a missing row or a stored zero.
    return validRow(m_hWnd, item) ? m_hWnd->rows[static_cast<size_t>(item)].data : 0;
}

// Sets the state bits chosen by mask on one row, or on all rows when item is -1. Then, for a
// single row, it takes the focus, and in a single-selection list the selection, away from the
// other rows.
BOOL CListCtrl::SetItemState(int item, UINT stateBits, UINT mask) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return FALSE;
    if (item != -1 && !validRow(s, item)) return FALSE;
    bool changed = false;
    for (int i = 0; i < static_cast<int>(s->rows.size()); ++i) {
        if (item != -1 && i != item) continue;
        UINT& st = s->rows[static_cast<size_t>(i)].state;
        // Bits outside mask keep their value. A row that is focused and selected (3), with mask
        // LVIS_SELECTED (2) and stateBits 0, ends as 1, still focused.
        UINT ns = (st & ~mask) | (stateBits & mask);
        if (ns != st) {
            st = ns;
            changed = true;
        }
    }
    // One selected row at most in a single-selection list, one focused row always.
    if (item != -1) {
        for (int i = 0; i < static_cast<int>(s->rows.size()); ++i) {
            if (i == item) continue;
            UINT& st = s->rows[static_cast<size_t>(i)].state;
            // mask & stateBits is non-zero only when the bit is being set, so clearing a row's
            // focus does not touch the others.
            if ((mask & stateBits & LVIS_FOCUSED) && (st & LVIS_FOCUSED)) {
                st &= ~LVIS_FOCUSED;
                changed = true;
            }
            if ((s->style & LVS_SINGLESEL) && (mask & stateBits & LVIS_SELECTED) && (st & LVIS_SELECTED)) {
                st &= ~LVIS_SELECTED;
                changed = true;
            }
        }
    }
    // One notification covers all rows changed by the call, and none is sent if every state was
    // already as asked.
    if (changed) NotifyChange(s, Change::Selection);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    ModelLock lock(ModelMutex());
    return validRow(m_hWnd, item) ? (m_hWnd->rows[static_cast<size_t>(item)].state & mask) : 0;
}

UINT CListCtrl::GetSelectedCount() const {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return 0;
    return static_cast<UINT>(std::count_if(m_hWnd->rows.begin(), m_hWnd->rows.end(),
                                           [](const platform::ListRow& r) { return (r.state & LVIS_SELECTED) != 0; }));
}

// Starts the walk over selected rows. With rows 1 and 4 selected it returns position 2;
// GetNextSelectedItem then returns row 1 and moves on to position 5, and the next call returns row
// 4 and sets the position to null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int row = GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? nullptr : positionOf(row);
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const {
    int row = rowOf(position);
    // The following row is looked up now, before the caller acts on this one. Positions are row
    // numbers, not links, so inserting or deleting rows during the walk shifts what they mean.
    int next = GetNextItem(row, LVNI_SELECTED);
    position = next < 0 ? nullptr : positionOf(next);
    return row;
}

// Finds the first row after start that has all the states asked for; pass -1 to include row 0.
// With neither flag set it is simply the next row.
int CListCtrl::GetNextItem(int start, int flags) const {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return -1;
    for (int i = start + 1; i < static_cast<int>(s->rows.size()); ++i) {
        UINT st = s->rows[static_cast<size_t>(i)].state;
        if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
        return i;
    }
    return -1;
}

int CListCtrl::SetSelectionMark(int item) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return -1;
    int old = m_hWnd->selectionMark;
    m_hWnd->selectionMark = item;
    return old;
}

int CListCtrl::GetSelectionMark() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->selectionMark : -1;
}

// Nothing is scrolled; the result says only whether the row exists.
BOOL CListCtrl::EnsureVisible(int item, BOOL) { return validRow(m_hWnd, item); }

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return 0;
    DWORD old = m_hWnd->listExStyle;
    // Replaces the whole set of bits. To add one, combine it with GetExtendedStyle first.
    m_hWnd->listExStyle = exStyle;
    NotifyChange(m_hWnd, Change::Style);
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->listExStyle : 0;
}

// ---- CTabCtrl ----

int CTabCtrl::GetItemCount() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? static_cast<int>(m_hWnd->tabs.size()) : 0;
}

int CTabCtrl::InsertItem(int item, LPCTSTR text) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || item < 0) return -1;
    size_t at = std::min(static_cast<size_t>(item), s->tabs.size());
    s->tabs.insert(s->tabs.begin() + static_cast<long>(at), text ? text : "");
    // Also applies when the selected tab was deleted earlier: the next insertion then selects tab
    // 0, wherever the new tab went.
    if (s->tabSelection < 0) s->tabSelection = 0;  // the first tab starts selected
    else if (s->tabSelection >= static_cast<int>(at) && s->tabs.size() > 1) ++s->tabSelection;
    NotifyChange(s, Change::Rows);
    return static_cast<int>(at);
}

BOOL CTabCtrl::DeleteItem(int item) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || item < 0 || item >= static_cast<int>(s->tabs.size())) return FALSE;
    s->tabs.erase(s->tabs.begin() + item);
    // Deleting the selected tab leaves none selected (-1); no neighbour takes over. A selection
    // further right moves left by one.
    if (s->tabSelection == item) s->tabSelection = -1;
    else if (s->tabSelection > item) --s->tabSelection;
    NotifyChange(s, Change::Rows);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return FALSE;
    m_hWnd->tabs.clear();
    m_hWnd->tabSelection = -1;
    NotifyChange(m_hWnd, Change::Rows);
    return TRUE;
}

int CTabCtrl::GetCurSel() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->tabSelection : -1;
}

// Returns the previous selection. The result -1 means either a refused index or that no tab was
// selected before; a refused index changes nothing.
int CTabCtrl::SetCurSel(int item) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s || item < 0 || item >= static_cast<int>(s->tabs.size())) return -1;
    int old = s->tabSelection;
    if (old != item) {
        s->tabSelection = item;
        NotifyChange(s, Change::Selection);
    }
    return old;
}

CString CTabCtrl::GetItemText(int item) const {
    ModelLock lock(ModelMutex());
    if (!m_hWnd || item < 0 || item >= static_cast<int>(m_hWnd->tabs.size())) return CString();
    return CString(m_hWnd->tabs[static_cast<size_t>(item)]);
}

// ---- CProgressCtrl ----

void CProgressCtrl::SetRange32(int low, int high) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return;
    m_hWnd->rangeLow = low;
    m_hWnd->rangeHigh = high;
    // Ordering the bounds first lets low exceed high, which std::clamp does not accept. A position
    // of 80 under a new range of 0 to 50 becomes 50.
    m_hWnd->position = std::clamp(m_hWnd->position, std::min(low, high), std::max(low, high));
    NotifyChange(m_hWnd, Change::Progress);
}

void CProgressCtrl::GetRange(int& low, int& high) const {
    ModelLock lock(ModelMutex());
    low = m_hWnd ? m_hWnd->rangeLow : 0;
    high = m_hWnd ? m_hWnd->rangeHigh : 0;
}

int CProgressCtrl::SetPos(int position) {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return 0;
    int old = s->position;
    // Clamped like SetRange32, so the stored position stays inside the range. Below, a
    // notification goes out only if the clamped value differs from the old one.
    s->position = std::clamp(position, std::min(s->rangeLow, s->rangeHigh), std::max(s->rangeLow, s->rangeHigh));
    if (old != s->position) NotifyChange(s, Change::Progress);
    return old;
}

int CProgressCtrl::GetPos() const {
    ModelLock lock(ModelMutex());
    return m_hWnd ? m_hWnd->position : 0;
}

int CProgressCtrl::OffsetPos(int delta) {
    ModelLock lock(ModelMutex());
    // Goes through SetPos for the clamping and the notification, and like it returns the old
    // position.
    return m_hWnd ? SetPos(m_hWnd->position + delta) : 0;
}

// Only stores the increment for StepIt; the display does not depend on it, so no notification is
// sent.
int CProgressCtrl::SetStep(int step) {
    ModelLock lock(ModelMutex());
    if (!m_hWnd) return 0;
    int old = m_hWnd->step;
    m_hWnd->step = step;
    return old;
}

// Advances by the stored step and returns the position from before.
int CProgressCtrl::StepIt() {
    ModelLock lock(ModelMutex());
    WindowState* s = m_hWnd;
    if (!s) return 0;
    int old = s->position;
    // in 64 bits: a step near the end of int must not overflow
    long long next = static_cast<long long>(s->position) + s->step;
    // Passing the top wraps round and keeps the excess: range 0 to 100, position 95 and step 10
    // give 105 and so 5. Landing exactly on 100 stays there until the next step.
    if (next > s->rangeHigh) next = s->rangeLow + (next - s->rangeHigh);
    // Holds a negative step at the lower bound, and an excess larger than the range at the upper
    // one.
    s->position = static_cast<int>(std::clamp<long long>(next, std::min(s->rangeLow, s->rangeHigh),
                                                         std::max(s->rangeLow, s->rangeHigh)));
    NotifyChange(s, Change::Progress);
    return old;
}

// ---- wrappers ----

std::unique_ptr<CWnd> platform::MakeWrapperFor(ControlKind kind) {
    switch (kind) {
        case ControlKind::Dialog: return std::make_unique<CDialog>();
        case ControlKind::Static: return std::make_unique<CStatic>();
        case ControlKind::Edit: return std::make_unique<CEdit>();
        // These four kinds differ only in button style, so they share one wrapper class.
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox: return std::make_unique<CButton>();
        case ControlKind::ComboBox: return std::make_unique<CComboBox>();
        case ControlKind::ListView: return std::make_unique<CListCtrl>();
        case ControlKind::TabControl: return std::make_unique<CTabCtrl>();
        case ControlKind::ProgressBar: return std::make_unique<CProgressCtrl>();
        // Leaves the switch for the plain CWnd below, which also serves any value not listed.
        case ControlKind::Custom: break;
    }
    return std::make_unique<CWnd>();
}

// Always throws ControlLookupError. The text has the form "control 7 of dialog 100 does not exist
// (wanted a CEdit)", or names the kind actually found.
void platform::FailControlLookup(const CWnd* parent, int id, const char* wanted, const CWnd* found) {
    int status = 0;
    // The demangler returns memory from malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(wanted, nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw type name goes into the message instead.
    const std::string wantedName = status == 0 && readable ? readable.get() : wanted;
    std::string where = "a dialog";
    if (parent == nullptr || parent->GetSafeHwnd() == nullptr) {
        where = "no dialog";
    } else if (parent->GetSafeHwnd()->templateId != 0) {
        where = "dialog " + std::to_string(parent->GetSafeHwnd()->templateId);
    }
    std::string what = "control " + std::to_string(id) + " of " + where;
    // A wrapper without a window handle counts as a missing control, and the test also guards the
    // read of its kind below.
    if (found == nullptr || found->GetSafeHwnd() == nullptr) {
        what += " does not exist (wanted a " + wantedName + ")";
    } else {
        what += std::string(" is a ") + ControlKindName(found->GetSafeHwnd()->kind) + ", not a " + wantedName;
    }
    throw ControlLookupError(what);
}
