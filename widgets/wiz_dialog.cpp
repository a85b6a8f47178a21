/*
 * Runs a set of dialogs as pages of a host dialog, like a wizard. AddPage stores a page with its
 * template id, and the navigation calls pick a target and end in ActivatePage, which hides the
 * current exclusive page, creates the target's window if it has none, and shows it. Host and pages
 * share state through the flags on each page, which the host reads to find the active one.
 * Background colouring and the OK and Cancel gates work separately from paging.
 */
#include "widgets/wiz_dialog.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CWizDialog, CDialog)
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CWizDialog::CWizDialog(UINT resourceId, CWnd* parent) : CDialog(resourceId, parent) {
    Init();
    // Must follow Init, which resets the id to 0.
    m_nResourceID = resourceId;
}

CWizDialog::CWizDialog(LPCTSTR templateName, CWnd* parent) : CDialog(templateName, parent) { Init(); }

CWizDialog::CWizDialog(CWnd* parent) : CDialog("", parent) { Init(); }

CWizDialog::~CWizDialog() = default;

void CWizDialog::Init() {
    m_nPlaceholderID = 0;
    m_bCreated = FALSE;
    m_bShown = FALSE;
    m_nResourceID = 0;
    m_bExclusive = TRUE;
    m_crBackColor = GetSysColor(COLOR_BTNFACE);
    m_brBack.DeleteObject();
    m_brBack.CreateSolidBrush(m_crBackColor);
    m_bEnableCancel = FALSE;
    m_bEnableOK = FALSE;
}

void CWizDialog::SetPlaceholderID(int id) { m_nPlaceholderID = id; }
void CWizDialog::EnableOK(BOOL enable) { m_bEnableOK = enable; }
void CWizDialog::EnableCancle(BOOL enable) { m_bEnableCancel = enable; }
COLORREF CWizDialog::GetBackColor() { return m_crBackColor; }

HBRUSH CWizDialog::SetBackColor(COLORREF color) {
    // The old brush has to go first, since the brush object holds one handle at a time. The
    // returned handle still belongs to m_brBack and is valid only until the next colour change.
    m_brBack.DeleteObject();
    m_brBack.CreateSolidBrush(color);
    m_crBackColor = color;
    return m_brBack.GetSafeHandle();
}

void CWizDialog::AddColorWnd(CWnd* window) {
    if (!window) return;
    // Two wrapper objects can stand for one window, so live handles are compared as well as
    // pointers. A window without a handle matches by pointer only.
    for (CWnd* w : m_ColorWndList)
        if (w == window || (w->m_hWnd && w->m_hWnd == window->m_hWnd)) return;
    m_ColorWndList.push_back(window);
}

void CWizDialog::AddColorWnd(UINT controlId) {
    if (CWnd* w = GetDlgItem(static_cast<int>(controlId))) AddColorWnd(w);
}

bool CWizDialog::listed(const CWizDialog* page) const {
    return std::find(m_PageList.begin(), m_PageList.end(), page) != m_PageList.end();
}

BOOL CWizDialog::AddPage(CWizDialog* page, UINT resourceId, BOOL exclusive) {
    if (!page || listed(page)) return FALSE;
    m_PageList.push_back(page);
    // The id is both the template ActivatePage creates the window from and the key
    // GetPageByResourceID searches by. A page refused as a duplicate keeps its earlier settings.
    page->m_nResourceID = resourceId;
    page->m_bExclusive = exclusive;
    return TRUE;
}

BOOL CWizDialog::RemovePage(CWizDialog* page) {
    if (!page) return FALSE;
    auto it = std::find(m_PageList.begin(), m_PageList.end(), page);
    if (it == m_PageList.end()) return FALSE;
    // Only the pointer is dropped; the page's window stays as it is. DestroyPage is the call that
    // closes it.
    m_PageList.erase(it);
    return TRUE;
}

BOOL CWizDialog::DestroyPage(CWizDialog* page) {
    if (!page) return FALSE;
    if (page->m_hWnd) {
        // The hook runs while the window still exists, so an override can still read its controls.
        // The page stays in the list, and activating it again creates a new window.
        page->OnDestroyPage();
        page->DestroyWindow();  // the page's own WM_DESTROY clears its flags
        page->m_bCreated = FALSE;
    }
    return TRUE;
}

int CWizDialog::GetPageCount() { return static_cast<int>(m_PageList.size()); }

CWizDialog* CWizDialog::GetPage(int position) const {
    if (position < 0 || position >= static_cast<int>(m_PageList.size())) return nullptr;
    return m_PageList[static_cast<size_t>(position)];
}

int CWizDialog::GetPageIndex(CWizDialog* page) const {
    auto it = std::find(m_PageList.begin(), m_PageList.end(), page);
    return it == m_PageList.end() ? -1 : static_cast<int>(it - m_PageList.begin());
}

CWizDialog* CWizDialog::GetPageByResourceID(UINT resourceId) {
    // If several pages share an id, the first one added wins.
    for (CWizDialog* p : m_PageList)
        if (p->m_nResourceID == resourceId) return p;
    return nullptr;
}

CWizDialog* CWizDialog::GetFirstPage() { return m_PageList.empty() ? nullptr : m_PageList.front(); }
CWizDialog* CWizDialog::GetLastPage() { return m_PageList.empty() ? nullptr : m_PageList.back(); }

CWizDialog* CWizDialog::GetActivePage() {
    // Pages added as non-exclusive are passed over even while shown, so they neither count as
    // active nor get hidden when the active page changes.
    for (CWizDialog* p : m_PageList)
        if (p->m_bShown && p->m_bExclusive) return p;
    return nullptr;
}

int CWizDialog::GetActiveIndex() const {
    for (size_t i = 0; i < m_PageList.size(); ++i)
        if (m_PageList[i]->m_bShown && m_PageList[i]->m_bExclusive) return static_cast<int>(i);
    return -1;
}

CWizDialog* CWizDialog::GetNextPage() {
    for (size_t i = 0; i < m_PageList.size(); ++i) {
        if (m_PageList[i]->m_bCreated) return i + 1 < m_PageList.size() ? m_PageList[i + 1] : nullptr;
    }
    return nullptr;
}

BOOL CWizDialog::ActivatePage(CWizDialog* page) {
    if (!page) return FALSE;
    if (page == GetActivePage()) return TRUE;
    // Only an exclusive page displaces the current one; a non-exclusive page appears beside it. If
    // the current page cannot be hidden, the switch stops here.
    if (page->m_bExclusive && !DeactivatePage()) return FALSE;
    if (page->m_hWnd) {
        // Created before: only shown again.
        page->ShowWindow(SW_SHOW);
        page->m_bShown = TRUE;
        return TRUE;
    }
    if (!page->Create(page->m_nResourceID, this)) return FALSE;
    page->m_bCreated = TRUE;
    // Create has already run the page's OnInitDialog by now, while positioning and showing are
    // still to come. The hook's result is not looked at.
    page->OnCreatePage();
    HWND placeholder = nullptr;
    // The id is stored on the page but looked up among the host's controls.
    if (page->m_nPlaceholderID != 0) GetDlgItem(page->m_nPlaceholderID, &placeholder);
    if (placeholder) {
        CRect r;
        CWnd::FromHandle(placeholder)->GetWindowRect(&r);
        // MoveWindow expects a child's position in the host's client coordinates, while
        // GetWindowRect gives screen ones. With the host's client origin at (100, 100), a
        // placeholder at (300, 200) becomes (200, 100).
        ScreenToClient(&r);
        page->MoveWindow(&r, FALSE);
    } else {
        page->CenterWindow(this);
    }
    page->ShowWindow(SW_SHOW);
    page->UpdateWindow();
    page->m_bShown = TRUE;
    return TRUE;
}

BOOL CWizDialog::DeactivatePage() {
    CWizDialog* active = GetActivePage();
    // Having nothing to hide counts as success, so the first activation can go ahead.
    if (!active) return TRUE;
    if (!active->m_hWnd) return FALSE;
    active->ShowWindow(SW_HIDE);
    active->m_bShown = FALSE;
    return TRUE;
}

BOOL CWizDialog::HidePage(CWizDialog* page) {
    if (!page || !listed(page) || !page->m_hWnd) return FALSE;
    page->ShowWindow(SW_HIDE);
    page->m_bShown = FALSE;
    return TRUE;
}

BOOL CWizDialog::SetActivePage(CWizDialog* page) {
    if (!page || !listed(page)) return FALSE;
    ActivatePage(page);
    return TRUE;
}

BOOL CWizDialog::Wizard(CWizDialog* page) { return SetActivePage(page); }

// Positions start at 0 here, unlike Wizard(int). One out of range gives a null page, which
// ActivatePage answers with FALSE.
BOOL CWizDialog::SetActivePage(int position) { return ActivatePage(GetPage(position)); }

BOOL CWizDialog::SetActivePageByResource(UINT resourceId) { return ActivatePage(GetPageByResourceID(resourceId)); }

BOOL CWizDialog::SetFirstPage() { return ActivatePage(GetFirstPage()); }

BOOL CWizDialog::SetNextPage() { return ActivatePage(GetNextPage()); }

BOOL CWizDialog::Wizard(int number) {
    if (number < 1 || number > GetPageCount()) return FALSE;
    return ActivatePage(GetPage(number - 1));
}

BOOL CWizDialog::WizardBack() {
    CWizDialog* active = GetActivePage();
    if (!active) return FALSE;
    LRESULT answer = active->OnWizardBack();
    // The active page decides the move: -1 stays put, 0 follows list order, and any other value is
    // the resource id of the page to jump to. With ids 101, 102 and 103 and 102 active, 0 leads to
    // 101 and 103 jumps to 103. An id not in the list returns FALSE and leaves the current page
    // showing.
    if (answer == -1) return FALSE;
    if (answer != 0) {
        CWizDialog* target = GetPageByResourceID(static_cast<UINT>(answer));
        return target ? ActivatePage(target) : FALSE;
    }
    int index = GetPageIndex(active);
    if (index <= 0) return FALSE;
    return ActivatePage(GetPage(index - 1));
}

BOOL CWizDialog::WizardNext() {
    CWizDialog* active = GetActivePage();
    if (!active) return FALSE;
    LRESULT answer = active->OnWizardNext();
    if (answer == -1) return FALSE;
    if (answer != 0) {
        CWizDialog* target = GetPageByResourceID(static_cast<UINT>(answer));
        return target ? ActivatePage(target) : FALSE;
    }
    int index = GetPageIndex(active);
    // The last page has no successor, so following list order from it returns FALSE and changes
    // nothing.
    if (index < 0 || index + 1 >= GetPageCount()) return FALSE;
    return ActivatePage(GetPage(index + 1));
}

BOOL CWizDialog::EnableCtrl(DWORD id, BOOL enable) {
    if (CWnd* c = GetDlgItem(static_cast<int>(id))) c->EnableWindow(enable);
    return TRUE;
}

LRESULT CWizDialog::SetControlCheck(DWORD id, int check) {
    CWnd* c = GetDlgItem(static_cast<int>(id));
    return c ? c->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0) : 0;
}

LRESULT CWizDialog::GetControlCheck(DWORD id) {
    CWnd* c = GetDlgItem(static_cast<int>(id));
    // A missing control gives 0, the same answer as an unchecked one.
    return c ? c->SendMessage(BM_GETCHECK, 0, 0) : 0;
}

void CWizDialog::OnOK() {
    if (!m_bEnableOK) return;
    // The flags are cleared before the dialog ends, so a host no longer finds this page active.
    // While OK is disabled they stay as they are.
    m_bCreated = FALSE;
    m_bShown = FALSE;
    CDialog::OnOK();
}

void CWizDialog::OnCancel() {
    if (!m_bEnableCancel) return;
    m_bCreated = FALSE;
    m_bShown = FALSE;
    CDialog::OnCancel();
}

BOOL CWizDialog::OnCreatePage() { return TRUE; }
void CWizDialog::OnDestroyPage() {}
// Returning 0 from this and the next hook means plain list order, so only pages that block or
// redirect need an override.
LRESULT CWizDialog::OnWizardBack() { return 0; }
LRESULT CWizDialog::OnWizardNext() { return 0; }
BOOL CWizDialog::OnWizardFinish() { return TRUE; }

void CWizDialog::OnDestroy() {
    CDialog::OnDestroy();
    m_bCreated = FALSE;
    m_bShown = FALSE;
    // A host whose window is created again needs its pages added again.
    m_PageList.clear();  // the pages themselves are untouched
}

HBRUSH CWizDialog::OnCtlColor(CDC* dc, CWnd* window, UINT controlType) {
    // Returning the brush makes the system paint the background with it; m_brBack keeps ownership.
    // Windows that are neither this dialog nor in the colour list get the default handling.
    if (window && (window == this || window->m_hWnd == m_hWnd)) return m_brBack.GetSafeHandle();
    for (CWnd* w : m_ColorWndList)
        if (window && (w == window || (w->m_hWnd && w->m_hWnd == window->m_hWnd))) return m_brBack.GetSafeHandle();
    return CDialog::OnCtlColor(dc, window, controlType);
}
