#include "app/pages/common/run_under_way.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "platform/base/process.h"
#include "platform/base/stop_request.h"

namespace pages {

namespace {

std::mutex g_runsMutex;
int g_runs = 0;
int g_outsideWaits = 0;  // under g_runsMutex
std::atomic<bool> g_stopNamed{false};

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        default: return "a signal";
    }
}

}  // namespace

RunUnderWay::RunUnderWay() {
    std::lock_guard lock(g_runsMutex);
    if (g_runs++ == 0) platform::CatchStopSignals();
}

void RunUnderWay::end() {
    if (!held_) return;
    held_ = false;
    {
        std::lock_guard lock(g_runsMutex);
        if (--g_runs > 0) return;
        // The default comes back first: a signal from here on ends the
        // program at once, one before it has set the request read below.
        platform::ReleaseStopSignals();
    }
    if (platform::StopRequested()) EndStoppedRun();
}

bool AnyRunUnderWay() {
    std::lock_guard lock(g_runsMutex);
    return g_runs > 0;
}

OutsideProgramWait::OutsideProgramWait() {
    std::lock_guard lock(g_runsMutex);
    ++g_outsideWaits;
}

OutsideProgramWait::~OutsideProgramWait() {
    std::lock_guard lock(g_runsMutex);
    --g_outsideWaits;
}

bool RunsOnlyWaitForOutsidePrograms() {
    std::lock_guard lock(g_runsMutex);
    return g_runs > 0 && g_outsideWaits >= g_runs;
}

bool StopRunsAndEndProgram() {
    std::lock_guard lock(g_runsMutex);
    if (g_runs == 0) return false;
    platform::RequestStop();
    return true;
}

bool RunsStopped() { return platform::StopRequested(); }

void EndStoppedRun() {
    if (!g_stopNamed.exchange(true)) {
        const int signal = platform::StopSignal();
        if (signal != 0) {
            std::fprintf(stderr,
                         "quorvix: %s: the run was stopped after the line it was reading; its tables are closed, "
                         "the logs not yet processed are left out\n",
                         SignalName(signal));
        } else {
            std::fprintf(stderr,
                         "quorvix: the window was closed during the run: it was stopped after the line it was "
                         "reading; its tables are closed, the logs not yet processed are left out\n");
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    platform::EndProcess(kStoppedRunStatus);
}

void ClearRunStop() {
    platform::ClearStopRequest();
    g_stopNamed = false;
}

}  // namespace pages
