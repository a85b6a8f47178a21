// The request to stop the run under way, shared by every loop that reads a
// log and by every wait for an outside program (process.h, batch_runner.h).
//
// It is asked for in two ways: by normal code (the window closes during a
// run) and by SIGTERM, SIGINT or SIGHUP while the handlers below are
// installed; the signal handler only sets the flag, the loops and waits that
// look at it do the work. Once asked for it stays asked for: the program
// ends after the run has stopped. Process-wide state; ClearStopRequest() is
// for tests.
#pragma once

#include <atomic>

namespace platform {

// Asks the run under way to stop after the line it is reading.
void RequestStop();
bool StopRequested();
// The flag itself, for code that takes a pointer to the flag it polls.
const std::atomic<bool>& StopFlag();
// The signal that asked for the stop (SIGTERM, SIGINT, SIGHUP), 0 when none did.
int StopSignal();
// Forgets the request (tests; a program that stops never takes it back).
void ClearStopRequest();

// Called once when the stop is first asked for, before the flag is set, so
// that it sees the run as the request found it. It may run in a signal
// handler: it touches lock-free atomics only. Null: none.
using StopObserver = void (*)();
void SetStopObserver(StopObserver observer);

// While caught, SIGTERM, SIGINT and SIGHUP ask for the stop instead of
// ending the program at once, and SIGPIPE is ignored (a write to a standard
// error that has gone fails instead of ending the program), and so is
// SIGXFSZ (a write past the file-size limit fails with EFBIG, a loss the run
// names, instead of ending the program). SIGHUP is left
// as it is when it is found ignored (the program was started by nohup):
// the run goes on through a hang-up. The signals caught are unblocked in
// the calling thread, as a launcher may have blocked them in the mask the
// program inherits. Catching is counted: each
// CatchStopSignals() is matched by one ReleaseStopSignals(), and the last
// release puts back what was there before.
void CatchStopSignals();
void ReleaseStopSignals();
// Whether SIGHUP is ignored now: as nohup starts a program, and so while
// the signals are caught in a program started so.
bool HangUpIgnored();

// How long an outside program that was asked to end (SIGTERM to its process
// group) is given before it is killed (SIGKILL).
constexpr int kEndGraceMilliseconds = 3000;

}  // namespace platform
