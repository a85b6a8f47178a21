// The processes a started program has started in turn, however deep, so
// that a stopped run can end every one of them: also a helper that left its
// process group, and one whose parent has already ended (the system hands it
// to another parent, but it is still known here by its process id and the
// time it started, so a later process with the same id is never touched).
//
// Used on the stop path only (process.cpp): it reads the system's process
// table under /proc, which costs a few milliseconds.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>

namespace platform {

// While a run is under way this process is the reaper of its descendants:
// a process whose parent ends (a script's background job, a daemon that
// left its session) is handed to this process instead of the system's
// first process, so a stop still finds it. Called before the first program
// starts; once on, it stays on.
void BecomeReaperOfDescendants();

// The children this process started itself and waits for by their ids
// (process.cpp). A start notes its child while it holds the lock, so that
// the orphan reaper never takes the status of a child another wait expects.
std::mutex& StartedChildrenLock();
void NoteStartedChild(int pid);  // the caller holds StartedChildrenLock()
void ForgetStartedChild(int pid);

// Reaps the orphans handed to this process that have ended: children it did
// not start itself, outside its own process group (a child of this process
// in its group was started by someone else, who waits for it).
void ReapEndedOrphans();

class ProcessTree {
public:
    explicit ProcessTree(int root) : root_(root) {}

    // Takes in every process that now descends from the root or from one
    // taken in before, and every orphan handed to this process (see
    // ReapEndedOrphans): a stop ends all that the run started; how many were
    // new.
    std::size_t refresh();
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
    bool rootTaken_ = false;
    std::map<int, unsigned long long> known_;  // process id -> its start time
};

}  // namespace platform
