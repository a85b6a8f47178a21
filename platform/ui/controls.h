// The controls that pages use: static texts, edits, buttons (push, check,
// radio, group box), combo boxes, report-view list controls, tab controls
// and progress bars. Each is a CWnd handle onto its window of the model; all
// state sits in the model, so a control member bound with DDX_Control and the
// object GetDlgItem returns see the same rows. Operations made by code never
// notify a handler: a page that selects a row itself calls its own handler.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <typeinfo>

#include "platform/ui/cwnd.h"

class CStatic : public CWnd {};

class CEdit : public CWnd {
public:
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetLimitText(UINT maxChars);
    void LimitText(int maxChars = 0) { SetLimitText(static_cast<UINT>(maxChars)); }
    UINT GetLimitText() const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);  // appends at the end (the caret's place after SetSel(-1, -1))
    int GetLineCount() const;
};

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
};

class CComboBox : public CWnd {
public:
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears the selection; CB_ERR when out of range
    int AddString(LPCTSTR text);  // sorted place when the box has CBS_SORT
    int InsertString(int index, LPCTSTR text);  // -1 = at the end
    int DeleteString(UINT index);
    void ResetContent();
    int GetLBText(int index, LPTSTR buffer) const;  // the buffer must hold GetLBTextLen + 1 bytes
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, LPCTSTR prefix) const;       // case-blind prefix
    int FindStringExact(int startAfter, LPCTSTR text) const;    // case-blind whole text
    int SelectString(int startAfter, LPCTSTR prefix);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
};

class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const;
};

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    CHeaderCtrl* GetHeaderCtrl();

    int GetItemCount() const;
    int InsertItem(int item, LPCTSTR text);
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPTSTR buffer, int maxLength) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;

    BOOL SetItemState(int item, UINT state, UINT mask);  // item -1 = every row
    UINT GetItemState(int item, UINT mask) const;
    UINT GetSelectedCount() const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& position) const;
    int GetNextItem(int start, int flags) const;
    int SetSelectionMark(int item);
    int GetSelectionMark() const;
    BOOL EnsureVisible(int item, BOOL partialOk);

    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;

private:
    CHeaderCtrl header_;
};

class CTabCtrl : public CWnd {
public:
    int GetItemCount() const;
    int InsertItem(int item, LPCTSTR text);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetCurSel() const;
    int SetCurSel(int item);  // the previous selection, -1 when out of range
    CString GetItemText(int item) const;
};

class CProgressCtrl : public CWnd {
public:
    void SetRange(short low, short high) { SetRange32(low, high); }
    void SetRange32(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int position);  // the previous position; clamped to the range
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();  // wraps to the low end past the high end
};

namespace platform {
// A new wrapper object of the class that matches the window's kind.
std::unique_ptr<CWnd> MakeWrapperFor(ControlKind kind);
}

// A control of a dialog by id, of the class the caller names:
//     DlgControl<CComboBox>(this, IDC_BOARD_TYPE).SetCurSel(0);
// A missing control, or one of another kind, is a fault of the page or of
// its template: the lookup throws ControlLookupError naming the id, the
// dialog and what was found, instead of handing on a pointer that is null or
// of the wrong class.
namespace platform {
class ControlLookupError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
[[noreturn]] void FailControlLookup(const CWnd* parent, int id, const char* wanted, const CWnd* found);
}  // namespace platform

template <class Control>
Control& DlgControl(const CWnd* parent, int id) {
    static_assert(std::is_base_of_v<CWnd, Control>, "DlgControl names a control class");
    CWnd* window = parent == nullptr ? nullptr : parent->GetDlgItem(id);
    if (auto* control = dynamic_cast<Control*>(window)) return *control;
    platform::FailControlLookup(parent, id, typeid(Control).name(), window);
}
