#include "platform/base/stop_request.h"

#include <pthread.h>

#include <csignal>
#include <mutex>

namespace platform {

namespace {

// Lock-free atomics are safe to set from a signal handler.
std::atomic<bool> g_stop{false};
std::atomic<int> g_signal{0};
std::atomic<bool> g_observed{false};
std::atomic<StopObserver> g_observer{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<StopObserver>::is_always_lock_free);

std::mutex g_catchMutex;
int g_catchCount = 0;
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};
struct sigaction g_previousHup {};
// Whether the hang-up was left as found: ignored, as nohup starts a program.
bool g_hangUpLeft = false;
struct sigaction g_previousPipe {};
struct sigaction g_previousFileSize {};

void Observe() {
    if (g_observed.exchange(true)) return;
    if (const StopObserver observer = g_observer.load()) observer();
}

extern "C" void onStopSignal(int signal) {
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    Observe();
    g_stop.store(true);
}

}  // namespace

void RequestStop() {
    Observe();
    g_stop.store(true);
}
void SetStopObserver(StopObserver observer) { g_observer.store(observer); }
bool StopRequested() { return g_stop.load(std::memory_order_relaxed); }
const std::atomic<bool>& StopFlag() { return g_stop; }
int StopSignal() { return g_signal.load(); }

void ClearStopRequest() {
    g_stop.store(false);
    g_signal.store(0);
    g_observed.store(false);
}

namespace {

// A launcher may start the program with the stop signals blocked (they are
// inherited so): a caught signal that stays blocked would never be acted
// on, and the run would go on to its end. The thread that catches them takes
// them (a signal to the process goes to a thread that does not block it); a
// hang-up found ignored stays as it was.
void TakeCaughtSignals() {
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, SIGTERM);
    sigaddset(&caught, SIGINT);
    if (!g_hangUpLeft) sigaddset(&caught, SIGHUP);
    pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
}

}  // namespace

void CatchStopSignals() {
    std::lock_guard lock(g_catchMutex);
    if (g_catchCount++ > 0) {
        TakeCaughtSignals();
        return;
    }
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &g_previousTerm);
    sigaction(SIGINT, &action, &g_previousInt);
    // A hang-up found ignored was ignored when the program started (nohup,
    // or a caller that ignores it on purpose; nothing in this program
    // ignores it): the run goes on through it. SIGINT is caught all the
    // same, which a script's "&" leaves ignored.
    g_hangUpLeft = HangUpIgnored();
    if (!g_hangUpLeft) sigaction(SIGHUP, &action, &g_previousHup);
    // A standard error that has gone (the terminal closed with the hang-up,
    // the reader of its pipe ended) makes a write fail, and must not end the
    // run before it has stopped.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGPIPE, &ignored, &g_previousPipe);
    // A write past the file-size limit ("ulimit -f") then fails with EFBIG,
    // as one on a full disk does: the run names the file it lost and leaves
    // nothing of it, instead of being killed with its files half made.
    sigaction(SIGXFSZ, &ignored, &g_previousFileSize);
    TakeCaughtSignals();
}

bool HangUpIgnored() {
    struct sigaction hangUp {};
    return sigaction(SIGHUP, nullptr, &hangUp) == 0 && (hangUp.sa_flags & SA_SIGINFO) == 0 &&
           hangUp.sa_handler == SIG_IGN;
}

void ReleaseStopSignals() {
    std::lock_guard lock(g_catchMutex);
    if (g_catchCount == 0 || --g_catchCount > 0) return;
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    sigaction(SIGINT, &g_previousInt, nullptr);
    if (!g_hangUpLeft) sigaction(SIGHUP, &g_previousHup, nullptr);
    sigaction(SIGPIPE, &g_previousPipe, nullptr);
    sigaction(SIGXFSZ, &g_previousFileSize, nullptr);
}

}  // namespace platform
