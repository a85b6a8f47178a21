// Worker threads of pages (AfxBeginThread) and the application object.
//
// A worker runs its procedure with the page as parameter; it may write the
// page's controls (the model locks) and post messages to the page, which the
// page handles on the user-interface thread. The thread object deletes
// itself when the procedure returns, unless m_bAutoDelete is cleared.
#pragma once

#include <chrono>
#include <exception>
#include <thread>

#include "platform/ui/cwnd.h"

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

class CWinThread {
public:
    BOOL m_bAutoDelete = TRUE;
    DWORD m_nThreadID = 0;
    std::thread::native_handle_type m_hThread{};
    int priority = THREAD_PRIORITY_NORMAL;
    // Waits until the procedure has returned (only while m_bAutoDelete is off).
    UINT Wait();

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, void*);
    std::thread thread_;
    UINT exitCode_ = 0;
};

// Starts `procedure(parameter)` in a new thread. The priority is recorded;
// every worker runs at the scheduler's normal priority. A thread that cannot
// be made throws std::system_error, and nothing is counted as running. An
// exception that leaves the procedure goes to the worker failure handler
// (below).
CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, void* security = nullptr);

namespace platform {
// Number of workers whose procedure has not returned yet.
int RunningWorkerThreads();
// Waits (pumping the message queue on the user-interface thread) until no
// worker runs; false on time-out.
bool WaitForWorkerThreads(std::chrono::milliseconds timeout = std::chrono::seconds(30));

// What becomes of an exception that leaves a worker's procedure (memory
// that ran out, a thread that could not be made ...): the handler gets it in
// the worker (a program ends its run there); when it returns, the worker
// ends as if its procedure had returned 1. Without a handler the exception
// ends the program as any uncaught exception does. Returns the former one.
using WorkerFailureHandler = void (*)(std::exception_ptr failure);
WorkerFailureHandler SetWorkerFailureHandler(WorkerFailureHandler handler);
}  // namespace platform

// The application object: one per program, constructed before main.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    HICON LoadIcon(UINT id) const;
    CWnd* m_pMainWnd = nullptr;
    CString m_appName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();  // the application's m_pMainWnd, null without an application
LPCTSTR AfxGetAppName();

namespace platform {
// Runs the application object as the program's start does: records the
// command line, calls InitInstance and then ExitInstance (a dialog program's
// InitInstance returns FALSE once its main dialog has closed). The exit status.
int RunApplication(int argc, const char* const* argv);
}  // namespace platform

// Start-up calls of a dialog program that have nothing to do here: the
// controls, the rich-edit library and COM need no set-up on this platform.
constexpr DWORD ICC_PROGRESS_CLASS = 0x20;
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
inline BOOL AfxInitRichEdit2() { return TRUE; }
inline LONG CoInitialize(void*) { return 0; }
inline void CoUninitialize() {}
