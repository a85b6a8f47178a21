#include "app/shell/up_dialog.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/resources/templates.h"
#include "platform/ui/controls.h"
#include "platform/ui/thread.h"

namespace {

constexpr int kStatusText = 1026;
constexpr int kProgressBar = 1018;
constexpr std::size_t kTitleBytes = 255;
constexpr UINT_PTR kTerminateTimer = 1;
constexpr UINT kTerminatePollMs = 20;
// After this long the status says the window is shutting down; it still
// waits for the function to return.
constexpr auto kShutdownNotice = std::chrono::milliseconds(500);

// Sends a message to the progress window from the caller's function. The
// window is looked up on the user-interface thread, so a window that has
// gone in the meantime simply gets nothing.
void sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    platform::RunOnUiThread([&] {
        if (CWnd* target = CWnd::FromHandle(window)) target->SendMessage(message, wParam, lParam);
    });
}

int firstCount(const UPDialogThreadData* data) {
    const auto* start = static_cast<const int*>(data->pUserProcParam);
    return start ? *start : 0;
}

BOOL countTo(const UPDialogThreadData* data, int last, std::chrono::milliseconds step, bool finalText) {
    for (int i = firstCount(data); i < last; ++i) {
        if (data->bTerminate) return FALSE;
        char text[32];
        std::snprintf(text, sizeof text, "Counting..%d", i);
        UpdateProgress(data, text, i);
        std::this_thread::sleep_for(step);
    }
    if (data->bTerminate) return FALSE;
    if (!finalText) return FALSE;
    UpdateProgress(data, "Done !!", 100);
    return TRUE;
}

}  // namespace

// ---- CUPDialog ----

CUPDialog::CUPDialog(HWND parent, UPDialogUserProc userProc, void* userProcParam, LPCTSTR title,
                     BOOL cancelAllowed)
    : m_hParentWnd(parent), m_bEnableCancel(cancelAllowed) {
    m_title = title ? title : "";
    if (m_title.size() > kTitleBytes) m_title.resize(kTitleBytes);
    m_threadData.pUserProcParam = userProcParam;
    m_threadData.m_lpUserProc = userProc;
}

CUPDialog::~CUPDialog() { CleanUp(); }

INT_PTR CUPDialog::Show() {
    CleanUp();
    m_window = std::make_unique<CUPDialogWindow>(*this, CWnd::FromHandle(m_hParentWnd));
    const INT_PTR code = m_window->DoModal();
    // However the window ended, the function has returned before the caller
    // gets its data back.
    CleanUp();
    m_window.reset();
    return code;
}

void CUPDialog::CleanUp() {
    m_threadData.bTerminate = 1;
    if (m_thread.joinable()) {
        // The function may wait for the window to take a message it sent:
        // keep the user-interface thread's queue moving meanwhile.
        while (m_threadData.bAlive) {
            if (platform::IsUiThread()) platform::WaitAndPump(std::chrono::milliseconds(5));
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_thread.join();
    }
    m_threadData.bAlive = 0;
    m_threadData.bTerminate = 0;
    m_threadData.hThreadWnd = nullptr;
}

bool CUPDialog::StartThread() {
    try {
        // Marked alive before the thread starts, so no clean-up can miss it.
        m_threadData.bAlive = 1;
        m_thread = std::thread(&CUPDialog::ThreadProc, &m_threadData);
        return true;
    } catch (const std::system_error&) {
        m_threadData.bAlive = 0;
        return false;
    }
}

void CUPDialog::ThreadProc(UPDialogThreadData* data) {
    data->bAlive = 1;
    int code = IDCANCEL;
    if (!data->bTerminate && data->m_lpUserProc) code = data->m_lpUserProc(data) ? IDOK : IDCANCEL;
    const HWND window = data->hThreadWnd;
    const bool terminated = data->bTerminate != 0;
    data->bAlive = 0;
    if (!terminated && window) platform::PostMessageTo(window, WM_PROGRESS_FUNCTION_ENDED, code, 0);
}

// ---- the window ----

BEGIN_MESSAGE_MAP(CUPDialogWindow, CDialog)
    ON_MESSAGE(WM_PROGRESS_DISABLE_CANCEL, &CUPDialogWindow::OnDisableCancel)
    ON_MESSAGE(WM_PROGRESS_FUNCTION_ENDED, &CUPDialogWindow::OnFunctionEnded)
    ON_MESSAGE(WM_PROGRESS_SET_POSITION, &CUPDialogWindow::OnSetPosition)
    ON_MESSAGE(WM_PROGRESS_SET_STATUS, &CUPDialogWindow::OnSetStatus)
    ON_MESSAGE(WM_PROGRESS_TERMINATE, &CUPDialogWindow::OnTerminate)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CUPDialogWindow::CUPDialogWindow(CUPDialog& owner, CWnd* parent)
    : CDialog(resources::IDD_PROGRESS, parent), owner_(owner) {}

BOOL CUPDialogWindow::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!owner_.m_bEnableCancel) SendMessage(WM_PROGRESS_DISABLE_CANCEL);
    SetDlgItemText(kStatusText, "");
    DlgControl<CProgressCtrl>(this, kProgressBar).SetPos(0);
    SetWindowText(owner_.m_title.c_str());
    owner_.m_threadData.hThreadWnd = m_hWnd;
    if (!owner_.StartThread()) finish(IDCANCEL);
    return TRUE;
}

void CUPDialogWindow::OnCancel() {
    // Button 2, Esc and the close box: ignored while cancelling is disabled.
    if (cancelDisabled_ || terminating_ || ended_) return;
    SendMessage(WM_PROGRESS_TERMINATE);
}

LRESULT CUPDialogWindow::OnDisableCancel(WPARAM, LPARAM) {
    cancelDisabled_ = true;
    if (CMenu* menu = GetSystemMenu(FALSE)) menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->EnableWindow(FALSE);
    return 0;
}

LRESULT CUPDialogWindow::OnFunctionEnded(WPARAM code, LPARAM) {
    finish(static_cast<int>(code));
    return 0;
}

LRESULT CUPDialogWindow::OnSetPosition(WPARAM position, LPARAM) {
    DlgControl<CProgressCtrl>(this, kProgressBar).SetPos(static_cast<int>(position));
    return 0;
}

LRESULT CUPDialogWindow::OnSetStatus(WPARAM, LPARAM text) {
    SetDlgItemText(kStatusText, text ? reinterpret_cast<const char*>(text) : "");
    return 0;
}

LRESULT CUPDialogWindow::OnTerminate(WPARAM, LPARAM) {
    if (terminating_ || ended_) return 0;
    terminating_ = true;
    owner_.m_threadData.bTerminate = 1;
    SetDlgItemText(kStatusText, "Termination Initiated..");
    SendMessage(WM_PROGRESS_DISABLE_CANCEL);
    if (!owner_.m_threadData.bAlive) {
        finish(MAKELONG(IDCANCEL, 1));
        return 0;
    }
    // Wait for the function to return without blocking the window: it may
    // be sending a last text.
    terminateAsked_ = std::chrono::steady_clock::now();
    SetTimer(kTerminateTimer, kTerminatePollMs);
    return 0;
}

void CUPDialogWindow::OnTimer(UINT_PTR id) {
    if (id != kTerminateTimer) return;
    if (!owner_.m_threadData.bAlive) {
        KillTimer(kTerminateTimer);
        finish(MAKELONG(IDCANCEL, 1));
        return;
    }
    if (!shutdownShown_ && std::chrono::steady_clock::now() - terminateAsked_ >= kShutdownNotice) {
        shutdownShown_ = true;
        SetDlgItemText(kStatusText, "Termination Complete ..Shutting Down !!");
    }
}

void CUPDialogWindow::finish(int code) {
    // The first end code holds: a late "function ended" after Cancel changes nothing.
    if (ended_) return;
    ended_ = true;
    EndDialog(code);
}

// ---- reporting from the caller's function ----

void UpdateProgress(const UPDialogThreadData* data, LPCTSTR text, int position) {
    if (!data || !data->hThreadWnd || data->bTerminate) return;
    sendToWindow(data->hThreadWnd, WM_PROGRESS_SET_STATUS, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    sendToWindow(data->hThreadWnd, WM_PROGRESS_SET_POSITION, static_cast<WPARAM>(position), 0);
}

BOOL CountingDemo(const UPDialogThreadData* data) { return countTo(data, 100, std::chrono::milliseconds(50), true); }

BOOL CountingDemoAgain(const UPDialogThreadData* data) {
    return countTo(data, 100, std::chrono::milliseconds(50), true);
}

BOOL CountingDemoToFortySeven(const UPDialogThreadData* data) {
    return countTo(data, 47, std::chrono::milliseconds(100), false);
}
