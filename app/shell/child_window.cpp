/*
 * A dialog base that swallows arrow keys, skips background erasing and leaves other messages to
 * CDialog.
 */
#include "app/shell/child_window.h"

BEGIN_MESSAGE_MAP(CChildWindow, CDialog)
    ON_MESSAGE(WM_ERASEBKGND, &CChildWindow::OnEraseBkgnd)
END_MESSAGE_MAP()

CChildWindow::CChildWindow() : m_nState(0) {}

BOOL CChildWindow::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        // TRUE marks the key as handled, so CDialog's keyboard navigation never sees it and cannot
        // move the focus.
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// The focus stays where the caller puts it.
BOOL CChildWindow::OnInitDialog() {
    CDialog::OnInitDialog();
    return FALSE;
}

// Earlier pixels stay until painted over, so the content must cover the whole client area.
LRESULT CChildWindow::OnEraseBkgnd(WPARAM, LPARAM) { return 0; }

int CChildWindow::OnTitleText(CString) { return 0; }
int CChildWindow::OnStatusText(CString) { return 0; }
int CChildWindow::OnTipText(CString) { return 0; }
int CChildWindow::OnNoteText(CString) { return 0; }
