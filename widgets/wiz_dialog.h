// CWizDialog: the dialog from which the main dialog and every tab page
// derive. As a host it keeps an ordered list of pages (other CWizDialog
// objects) and shows one exclusive page at a time inside the rectangle of a
// placeholder control of its own; as a page it carries the flags its host
// reads and writes. A page's window is created on its first activation and
// afterwards only hidden and shown, so its OnInitDialog runs once.
//
// Ownership: a host holds page pointers only. It never deletes or destroys a
// page object; the code that created a page keeps it alive.
// OK (Enter) and Cancel (Esc, close box) do nothing until EnableOK(TRUE) or
// EnableCancle(TRUE).
#pragma once

#include <vector>

#include "platform/ui/dialog.h"

class CWizDialog : public CDialog {
public:
    CWizDialog(UINT resourceId, CWnd* parent);
    CWizDialog(LPCTSTR templateName, CWnd* parent);
    explicit CWizDialog(CWnd* parent = nullptr);
    ~CWizDialog() override;

    // ---- set-up ----
    void SetPlaceholderID(int id);  // called on the page: a control id of its host
    void EnableOK(BOOL enable);
    void EnableCancle(BOOL enable);
    COLORREF GetBackColor();
    HBRUSH SetBackColor(COLORREF color);
    void AddColorWnd(CWnd* window);
    void AddColorWnd(UINT controlId);

    // ---- page list ----
    BOOL AddPage(CWizDialog* page, UINT resourceId, BOOL exclusive = TRUE);
    BOOL RemovePage(CWizDialog* page);
    BOOL DestroyPage(CWizDialog* page);
    int GetPageCount();
    CWizDialog* GetPage(int position) const;
    int GetPageIndex(CWizDialog* page) const;
    CWizDialog* GetFirstPage();  // NULL for an empty list
    CWizDialog* GetLastPage();   // NULL for an empty list
    CWizDialog* GetActivePage();
    int GetActiveIndex() const;
    CWizDialog* GetNextPage();

    // ---- showing and hiding ----
    BOOL DeactivatePage();
    BOOL HidePage(CWizDialog* page);
    BOOL Wizard(CWizDialog* page);
    BOOL Wizard(int number);  // 1 = the first page of the list
    BOOL SetActivePageByResource(UINT resourceId);
    BOOL SetFirstPage();
    BOOL SetNextPage();
    BOOL WizardBack();
    BOOL WizardNext();

    // ---- controls of this dialog ----
    BOOL EnableCtrl(DWORD id, BOOL enable);
    LRESULT SetControlCheck(DWORD id, int check);
    LRESULT GetControlCheck(DWORD id);

    // ---- gating ----
    void OnOK() override;
    void OnCancel() override;

    // ---- operations a derived class may replace ----
    virtual BOOL OnCreatePage();
    virtual void OnDestroyPage();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();

    // ---- state (written by the host's operations and the page's own WM_DESTROY) ----
    std::vector<CWizDialog*> m_PageList;  // the host's pages, in the order added
    std::vector<CWnd*> m_ColorWndList;    // controls painted with the background brush
    int m_nPlaceholderID = 0;
    BOOL m_bCreated = FALSE;
    BOOL m_bShown = FALSE;
    UINT m_nResourceID = 0;
    BOOL m_bExclusive = TRUE;
    COLORREF m_crBackColor = 0;
    CBrush m_brBack;
    BOOL m_bEnableCancel = FALSE;
    BOOL m_bEnableOK = FALSE;

protected:
    void Init();
    CWizDialog* GetPageByResourceID(UINT resourceId);
    BOOL ActivatePage(CWizDialog* page);
    BOOL SetActivePage(CWizDialog* page);
    BOOL SetActivePage(int position);

    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT controlType);

    DECLARE_MESSAGE_MAP()

private:
    bool listed(const CWizDialog* page) const;
};
