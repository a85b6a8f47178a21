/*
 * Counts and runs worker threads and holds the one application object. AfxBeginThread adds to the
 * shared count, starts the thread and lets it go on only once the CWinThread is filled in; the
 * worker then runs its procedure, frees its object if asked to, and takes itself off the count.
 * WaitForWorkerThreads watches that count, pumping messages meanwhile on the user-interface
 * thread. A CWinApp registers itself on construction, and RunApplication drives it.
 */
#include "platform/ui/thread.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/base/process.h"

namespace platform {
namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

// Allocated once and not freed, so a worker that ends while the program's static objects are being
// destroyed still finds a valid mutex and count.
Workers& workers() {
    static Workers* w = new Workers;
    return *w;
}

std::atomic<DWORD> nextThreadId{1};
std::atomic<WorkerFailureHandler> workerFailureHandler{nullptr};

// The procedure's code; an exception that leaves it goes to the handler.
UINT RunProcedure(AFX_THREADPROC procedure, LPVOID parameter) {
    // Read once per worker: a handler changed later affects only workers that have not got this
    // far. With none set, the call stays outside the try block, so the exception ends the program.
    const WorkerFailureHandler handler = workerFailureHandler.load();
    if (handler == nullptr) return procedure(parameter);
    try {
        return procedure(parameter);
    } catch (...) {
        handler(std::current_exception());
        return 1;
    }
}

void WorkerEnded() {
    std::lock_guard lock(workers().mutex);
    --workers().running;
    workers().done.notify_all();
}
// Set to null before constructors of static objects run, so an application object defined in
// another source file can store itself here without being overwritten.
CWinApp* theApp = nullptr;

}  // namespace

WorkerFailureHandler SetWorkerFailureHandler(WorkerFailureHandler handler) {
    return workerFailureHandler.exchange(handler);
}

int RunningWorkerThreads() {
    std::lock_guard lock(workers().mutex);
    return workers().running;
}

bool WaitForWorkerThreads(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The count is tested before the clock, so a zero time-out still reports whether workers
        // run. The last pump handles messages that workers posted just before they ended.
        if (RunningWorkerThreads() == 0) {
            if (IsUiThread()) PumpMessages();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (IsUiThread()) {
            WaitAndPump(std::chrono::milliseconds(5));
        } else {
            std::unique_lock lock(workers().mutex);
            // A notification between the count's test and this wait would be missed; the 5 ms
            // slice limits the delay that causes.
            workers().done.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
}

int RunApplication(int argc, const char* const* argv) {
    SetCommandLine(argc, argv);
    SetUiThread();
    if (!theApp) return 1;
    theApp->InitInstance();
    return theApp->ExitInstance();
}

}  // namespace platform

UINT CWinThread::Wait() {
    if (thread_.joinable()) thread_.join();
    return exitCode_;
}

CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority, UINT, DWORD, void*) {
    auto go = std::make_shared<std::promise<void>>();
    std::shared_future<void> ready = go->get_future().share();
    auto* t = new CWinThread;
    t->priority = priority;
    t->m_nThreadID = platform::nextThreadId++;
    {
        // Counted before the thread exists, so a wait begun right after this call cannot overlook
        // the worker.
        std::lock_guard lock(platform::workers().mutex);
        ++platform::workers().running;
    }
    // A worker that a run's thread starts starts its programs for that run.
    const unsigned run = platform::RunOfThisThread();
    try {
        t->thread_ = std::thread([t, procedure, parameter, ready, run] {
            ready.wait();  // until the creator has stored this thread in its object
            UINT code = 0;
            {
                const platform::WorkForRun forRun(run);
                code = platform::RunProcedure(procedure, parameter);
            }
            t->exitCode_ = code;
            bool autoDelete = t->m_bAutoDelete;
            if (autoDelete) {
                // Destroying a std::thread that is still joinable ends the program, so the worker
                // detaches itself before deleting its object.
                t->thread_.detach();
                delete t;
            }
            // Comes after the delete: once the count is zero, the objects of self-deleting workers
            // are gone too.
            platform::WorkerEnded();
        });
    } catch (...) {
        // No thread: nothing runs, and the caller hears why.
        platform::WorkerEnded();
        delete t;
        throw;
    }
    // Must precede set_value: once released, the worker may finish and delete t.
    t->m_hThread = t->thread_.native_handle();
    go->set_value();
    return t;
}

CWinApp::CWinApp(LPCTSTR appName) : m_appName(appName ? appName : "") {
    platform::theApp = this;
    if (appName && *appName) platform::SetApplicationName(appName);
}

CWinApp::~CWinApp() {
    // A newer application object may have taken the place; it is then left registered.
    if (platform::theApp == this) platform::theApp = nullptr;
}

HICON CWinApp::LoadIcon(UINT id) const {
    // An icon handle names its resource; the window backend draws it.
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(id));
}

CWinApp* AfxGetApp() { return platform::theApp; }

CWnd* AfxGetMainWnd() { return platform::theApp ? platform::theApp->m_pMainWnd : nullptr; }

LPCTSTR AfxGetAppName() {
    // One buffer per thread: the returned pointer holds until the same thread calls again.
    static thread_local std::string name;
    name = platform::ApplicationName();
    return name.c_str();
}
