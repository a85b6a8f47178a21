// CUPDialog: a modal progress window (dialog 166: status text, progress bar,
// Cancel) that runs a caller's function in a thread of its own. The function
// gets the thread record, reports through UpdateProgress and polls
// bTerminate; after Cancel it must return soon. The window never kills the
// thread: it waits for the function to return, and Show returns only after
// it has, so the caller's data is no longer in use then.
//
// Ownership: the caller's data stays the caller's; CUPDialog owns the thread
// and the window object.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/dialog.h"

// Private messages of the progress window.
constexpr UINT WM_PROGRESS_DISABLE_CANCEL = WM_USER + 1234;  // gray the close command, disable button 2
constexpr UINT WM_PROGRESS_FUNCTION_ENDED = WM_USER + 1235;  // wParam: the end code
constexpr UINT WM_PROGRESS_SET_POSITION = WM_USER + 1236;    // wParam: 0 to 100
constexpr UINT WM_PROGRESS_SET_STATUS = WM_USER + 1237;      // lParam: const char* text
constexpr UINT WM_PROGRESS_TERMINATE = WM_USER + 1238;

struct UPDialogThreadData;
// The caller's function: TRUE ends the window with 1 (OK), FALSE with 2 (Cancel).
using UPDialogUserProc = BOOL (*)(const UPDialogThreadData* data);

// The record the worker thread receives. The flags are shared between the
// window and the worker, so they are atomic.
struct UPDialogThreadData {
    HWND hThreadWnd = nullptr;           // the progress window; null when there is none
    void* pUserProcParam = nullptr;      // the caller's data
    std::atomic<BYTE> bAlive{0};         // 1 while the caller's function runs
    std::atomic<BYTE> bTerminate{0};     // Cancel asked the function to stop
    UPDialogUserProc m_lpUserProc = nullptr;
};

class CUPDialogWindow;

class CUPDialog {
public:
    // The title is cut to 255 bytes. With cancelAllowed FALSE the Cancel
    // button and the close command are disabled while the function runs.
    CUPDialog(HWND parent, UPDialogUserProc userProc, void* userProcParam, LPCTSTR title = "Please Wait",
              BOOL cancelAllowed = TRUE);
    virtual ~CUPDialog();
    CUPDialog(const CUPDialog&) = delete;
    CUPDialog& operator=(const CUPDialog&) = delete;

    // Shows the window until the function has returned or Cancel has stopped
    // it. The end code: 1 (the function returned TRUE), 2 (it returned FALSE,
    // or the thread could not start), or low word 2 and high word 1 after
    // Cancel; -1 when the window could not be made.
    INT_PTR Show();

private:
    friend class CUPDialogWindow;
    // Asks the function to stop and waits until it has returned (pumping the
    // messages it may be waiting on); then clears the record.
    void CleanUp();
    bool StartThread();
    static void ThreadProc(UPDialogThreadData* data);

    HWND m_hParentWnd;
    BOOL m_bEnableCancel;
    std::thread m_thread;
    std::string m_title;
    UPDialogThreadData m_threadData;
    std::unique_ptr<CUPDialogWindow> m_window;
};

// The window of dialog 166 (tests reach it through the modal-dialog handler).
class CUPDialogWindow : public CDialog {
public:
    CUPDialogWindow(CUPDialog& owner, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // True once the window has been given its end code.
    bool HasEnded() const { return ended_; }

protected:
    afx_msg LRESULT OnDisableCancel(WPARAM, LPARAM);
    afx_msg LRESULT OnFunctionEnded(WPARAM code, LPARAM);
    afx_msg LRESULT OnSetPosition(WPARAM position, LPARAM);
    afx_msg LRESULT OnSetStatus(WPARAM, LPARAM text);
    afx_msg LRESULT OnTerminate(WPARAM, LPARAM);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void finish(int code);

    CUPDialog& owner_;
    bool ended_ = false;
    bool cancelDisabled_ = false;
    bool terminating_ = false;
    bool shutdownShown_ = false;
    std::chrono::steady_clock::time_point terminateAsked_{};
};

// From the caller's function: while the window exists and Cancel has not
// been asked, sets the status text and then the bar's position (each sent,
// so it waits until the window has taken it). A null text is taken as "".
void UpdateProgress(const UPDialogThreadData* data, LPCTSTR text, int position);

// Sample functions. The caller's data points to an int, the first count
// (null: 0); each stops early, returning FALSE, when Cancel is asked.
// Counts up to 100, "Counting..%d" and the position every 50 ms, then
// "Done !!" and 100; TRUE.
BOOL CountingDemo(const UPDialogThreadData* data);
// The same as CountingDemo.
BOOL CountingDemoAgain(const UPDialogThreadData* data);
// Counts up to 47 in steps of 100 ms, sends no final text; FALSE.
BOOL CountingDemoToFortySeven(const UPDialogThreadData* data);
