#include "app/pages/common/run_under_way.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/ui/user_dialogs.h"

namespace pages {

namespace {

std::mutex g_runsMutex;
int g_runs = 0;
// The runs under way (low half) and, among them, the waits for outside
// programs (high half), in one atomic: the stop's observer, which may run in
// a signal handler, reads both at once.
std::atomic<std::uint32_t> g_counts{0};
constexpr std::uint32_t kOneRun = 1;
constexpr std::uint32_t kOneWait = 1u << 16;
std::atomic<bool> g_stopNamed{false};
// Whether the stop found every run waiting for an outside program, or a
// message box up (which the stop closes unanswered).
std::atomic<bool> g_stoppedWhileWaiting{false};
std::atomic<bool> g_stoppedInABox{false};
// What the stop cut the copy of into a run folder: nothing, a program or a
// log; or the wait for another run's lock on the files to place.
enum Copied : int { kNothingCopied, kProgramCopied, kLogCopied, kTemplateCopied, kLockWaited };
std::atomic<int> g_stoppedWhileCopying{kNothingCopied};
// The runs that ended with a stop requested: those it cut, and those that
// had taken their last log to its end before it (RunUnderWay::done).
std::atomic<int> g_runsCut{0};
std::atomic<int> g_runsDone{0};

bool OnlyWaiting(std::uint32_t counts) {
    const std::uint32_t runs = counts & 0xffffu;
    return runs > 0 && (counts >> 16) >= runs;
}

void NoteWhatTheStopFound() {
    g_stoppedWhileWaiting.store(OnlyWaiting(g_counts.load()));
    g_stoppedInABox.store(platform::MessageBoxesUp() > 0);
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

}  // namespace

RunUnderWay::RunUnderWay() {
    std::lock_guard lock(g_runsMutex);
    g_counts.fetch_add(kOneRun);
    // What this run starts is told from what another run, under way or
    // ended, started.
    mark_ = platform::BeginRunMark();
    if (g_runs++ == 0) {
        g_runsDone.store(0);  // what runs before this one did tells nothing of this one
        platform::SetStopObserver(&NoteWhatTheStopFound);
        platform::CatchStopSignals();
    }
}

void RunUnderWay::end() {
    if (!held_) return;
    held_ = false;
    bool stopped = false;
    if (done_) g_runsDone.fetch_add(1);
    {
        std::lock_guard lock(g_runsMutex);
        g_counts.fetch_sub(kOneRun);
        if (--g_runs > 0) {
            if (!done_ && platform::StopRequested()) g_runsCut.fetch_add(1);
            platform::EndRunMark(mark_);
            return;
        }
        // A stopped run keeps the signals caught until its end is done: a
        // second stop signal (Ctrl-C pressed twice) must not end the program
        // before what the run left running has ended.
        stopped = platform::StopRequested();
        // Otherwise the default comes back first: a signal from here on ends
        // the program at once, one before it has set the request read below.
        if (!stopped) platform::ReleaseStopSignals();
    }
    // A stop asked for until now ends what the run left running with it.
    platform::EndRunMark(mark_);
    const bool stopNow = stopped || platform::StopRequested();
    if (stopNow && !done_) g_runsCut.fetch_add(1);
    if (stopped) {
        EndStoppedRun();
        platform::ReleaseStopSignals();  // reached under an end-process handler only (tests)
    } else if (stopNow) {
        EndStoppedRun();
    }
}

bool AnyRunUnderWay() {
    std::lock_guard lock(g_runsMutex);
    return g_runs > 0;
}

OutsideProgramWait::OutsideProgramWait() { g_counts.fetch_add(kOneWait); }

OutsideProgramWait::~OutsideProgramWait() { g_counts.fetch_sub(kOneWait); }

bool RunsOnlyWaitForOutsidePrograms() { return OnlyWaiting(g_counts.load()); }

bool StopRunsAndEndProgram() {
    std::lock_guard lock(g_runsMutex);
    if (g_runs == 0) return false;
    platform::RequestStop();
    return true;
}

bool RunsStopped() { return platform::StopRequested(); }

void NoteProgramCopyStopped() { g_stoppedWhileCopying.store(kProgramCopied); }

void NoteLogCopyStopped() { g_stoppedWhileCopying.store(kLogCopied); }

void NoteTemplateCopyStopped() { g_stoppedWhileCopying.store(kTemplateCopied); }

void NoteLockWaitStopped() { g_stoppedWhileCopying.store(kLockWaited); }

void EndStoppedRun() {
    // What the run's programs left running and no wait ended (a daemon of a
    // program that had ended before the stop) ends with the run; another
    // stop signal meanwhile, or while the reason is written, does not cut
    // that short: the signals stay caught until the program ends.
    platform::CatchStopSignals();
    platform::EndProcessesOfRun();
    // A standard error that has gone (a hang-up closed the terminal) fails
    // the writes below; it does not end the program with another status.
    std::signal(SIGPIPE, SIG_IGN);
    if (!g_stopNamed.exchange(true)) {
        const int signal = platform::StopSignal();
        // A run that only waited read no line: what was ended is the program.
        const int copied = g_stoppedWhileCopying.load();
        // A run that had done its work when the stop came: its files are in
        // place, and saying it was cut would not be true.
        const bool onlyDone = g_runsCut.load() == 0 && g_runsDone.load() > 0;
        // A box up when the stop came (the last log's failure) is what the
        // stop ended, also when that log was the last: no file is said to be
        // in place that the run may not have made.
        const bool inABox = g_stoppedInABox.load();
        const char* what = onlyDone && !inABox
                               ? "after it had taken its last log to its end; the files it made are in place"
                           : copied == kProgramCopied
                               ? "while a program was copied into its run folder; the partial copy is removed"
                           : copied == kLogCopied
                               ? "while a log was copied into its run folder; the partial copy is removed"
                           : copied == kTemplateCopied
                               ? "while a template was copied into its run folder; the partial copy is removed"
                           : copied == kLockWaited
                               ? "while it waited for another run placing the same files; nothing of its own was "
                                 "placed"
                           : inABox
                               ? "while its message box was up; the box was closed unanswered, nothing more was "
                                 "started"
                           : g_stoppedWhileWaiting.load()
                               ? "while it waited for an outside program; that program was ended with what it had "
                                 "started, no more were started"
                               : "after the line it was reading; its tables are closed";
        const char* leftOut = onlyDone ? "no log was left out" : "the logs not yet processed are left out";
        if (signal != 0) {
            std::fprintf(stderr, "quorvix: %s: the run was stopped %s, %s\n", SignalName(signal), what, leftOut);
        } else {
            std::fprintf(stderr, "quorvix: the window was closed during the run: it was stopped %s, %s\n", what,
                         leftOut);
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    platform::EndProcess(kStoppedRunStatus);
    platform::ReleaseStopSignals();  // reached under an end-process handler only (tests)
}

void ClearRunStop() {
    platform::ClearStopRequest();
    g_stopNamed = false;
    g_stoppedWhileWaiting = false;
    g_stoppedInABox = false;
    g_stoppedWhileCopying = kNothingCopied;
    g_runsCut = 0;
    g_runsDone = 0;
}

}  // namespace pages
