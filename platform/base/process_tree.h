// The processes a run has started, however deep, so that a stopped run can
// end every one of them: also a helper that left its process group, and one
// whose parent has already ended (the system hands it to another parent).
//
// A process is the run's when it descends from a program the run started,
// or when it carries the run's mark: an entry of its environment (below)
// that every program a run starts gets, and that what it starts in turn
// inherits, wherever it is handed when its parent ends. Every run has a
// mark of its own, also runs that overlap (an -AUTO page's copies and
// another page's run): a program gets the mark of the run that starts it
// (process.h: BeginRunMark, WorkForRun). Nothing else is taken in: not a
// process an earlier run left running (it carries that run's mark), also
// when that run overlapped the stopped one, not one started outside any run (the About box's document
// opener and what it leaves), not a child this process started by other
// means. A process that drops its environment and also leaves its parent
// cannot be told from the person's own processes, and is left alone.
// Processes are known by id and start time, so a later process with the
// same id is never touched.
//
// Used on the stop path only (process.cpp): it reads the system's process
// table under /proc, which costs a few milliseconds.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace platform {

// The environment entry a program started by the calling thread gets
// ("NAME=marks"): the marks of the runs this process itself belongs to (a
// copy of this program started by an -AUTO run), followed by the mark of
// the run the thread starts it for (RunOfThisThread), so that a stop of the
// outer run also finds what the copy's programs left. Empty when the thread
// starts it for no run: the program keeps the marks this process has.
std::string RunMarkEntry();
// A run's mark, as it stands in the entry, and when the run began (clock
// ticks after boot, as the process table counts them): no process that
// started before can carry it.
struct RunMark {
    std::string text;
    unsigned long long began = 0;
};
// The marks a stop ends: those of the runs under way and of the runs that
// ended once the stop was asked for; none of a run that ended before.
std::vector<RunMark> MarksToEnd();
// The name of the entry ("QUORVIX_RUN_MARKS").
const char* RunMarkVariable();

// When the process `pid` started (clock ticks after boot); 0 when there is
// none.
unsigned long long ProcessStartTime(int pid);

// How SignalProcess went: the process was no longer the one that started
// then (or had ended), or it got the signal through a process descriptor,
// or by its id.
enum class SignalSent { NotRunning, ThroughDescriptor, ById };
// Sends `signal` to the process that started at `start` under `pid`, if it
// still runs. Where the system has process descriptors, the descriptor is
// taken first and the start time checked after: the signal then reaches
// that process or none, even when it ends and its id is given to a new one
// meanwhile. Without them, the start time is checked right before the
// signal is sent by id.
SignalSent SignalProcess(int pid, unsigned long long start, int signal);
// False: SignalProcess goes by id, as on a system without process
// descriptors (tests).
void UseProcessDescriptors(bool use);

class ProcessTree {
public:
    // `root`: a started program (0: none); `marks`: the runs whose marked
    // processes are taken in too.
    ProcessTree(int root, std::vector<RunMark> marks) : root_(root), marks_(std::move(marks)) {}

    // Takes in every process that now descends from the root or from one
    // taken in before, and every process that carries one of the marks; how
    // many were new.
    std::size_t refresh();
    // True while none taken in runs.
    bool allEnded() const;
    // Sends `signal` to every process taken in that still runs.
    void signalAll(int signal);
    // Holds every process taken in (SIGSTOP) until a look at the table
    // finds no new one, so none can start another meanwhile; then kills
    // them all (SIGKILL) and returns once none of them runs any more (gone,
    // or ended and not yet reaped by its parent), or after a bound that only
    // a process the system cannot end reaches.
    void killAll();

private:
    int root_;
    std::vector<RunMark> marks_;
    bool rootTaken_ = false;
    std::map<int, unsigned long long> known_;  // process id -> its start time
};

}  // namespace platform
