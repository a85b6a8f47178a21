#include "app/shell/pelmora_app.h"

#include "app/shell/pelmora_dlg.h"

BOOL CPelmoraApp::InitInstance() {
    static CPelmoraDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog has closed: no message loop of our own.
    return FALSE;
}
