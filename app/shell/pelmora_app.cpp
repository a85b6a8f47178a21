#include "app/shell/pelmora_app.h"

#include "app/shell/pelmora_dlg.h"

namespace {
// Progress bars (the "RangePlot" page's) are registered before anything starts.
const bool kProgressClassRegistered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    return InitCommonControlsEx(&controls) != FALSE;
}();
}  // namespace

BOOL CPelmoraApp::InitInstance() {
    static CPelmoraDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog has closed: no message loop of our own.
    return FALSE;
}
