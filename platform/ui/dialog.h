// CDialog and dialog data exchange.
//
// A dialog is created from its template (dialog_template.h): Create makes a
// modeless (or child) window, DoModal a top-level one and runs the modal loop
// until EndDialog. OnInitDialog runs once per window creation.
//
// UpdateData(FALSE) writes members into controls, UpdateData(TRUE) reads them
// back through DoDataExchange. Numbers are written into edits with "%d",
// "%u", "%ld" and, for doubles, "%.15g" (floats "%.6g"), in the "C" locale,
// so 31.5 shows as "31.5" and 1e-7 as "1e-07". Reading back skips blanks at
// both ends and takes the whole rest as one number (strtol/strtod in the "C"
// locale; a double must be finite: "nan", "inf" and a number beyond a
// double are refused); anything else - an empty edit too - shows "Please enter an
// integer." or "Please enter a number." and UpdateData returns FALSE. The
// DDV range checks show "Please enter an integer between A and B." or
// "Please enter a number between A and B.". A failing exchange stops there:
// members exchanged before it keep their new values, the rest are not
// touched, and the failing control gets the focus.
#pragma once

#include <exception>

#include "platform/ui/controls.h"
#include "platform/ui/cwnd.h"

class CDialog;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;

    // The control for an exchange; records a lookup that the template lacks.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    // Ends the exchange: the control of m_idLastControl gets the focus.
    [[noreturn]] void Fail();
};

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct DataExchangeFailure : std::exception {
    const char* what() const noexcept override { return "dialog data exchange failed"; }
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, LPTSTR value, int maxLength);  // maxLength counts the closing zero
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);  // id = first radio of the group; -1 = none
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window from the template with `parent` as parent (a child
    // dialog when the template has WS_CHILD) and runs OnInitDialog. FALSE
    // when the template is not registered or the window exists already.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
    // Shows the dialog and runs the modal loop until EndDialog; the result
    // given to EndDialog, -1 when the window could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void GotoDlgCtrl(CWnd* control);
    void MapDialogRect(LPRECT rect) const;
    BOOL PreTranslateMessage(MSG* msg) override;

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

    UINT GetTemplateId() const { return templateId_; }
    BOOL IsModalRunning() const { return modalRunning_; }

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    BOOL createFromTemplate(UINT templateId, CWnd* parent, bool modal);
    UINT templateId_ = 0;
    bool modalRunning_ = false;
    bool modalEnded_ = false;
    int modalResult_ = -1;
};
