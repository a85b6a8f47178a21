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

namespace platform {

class ProcessTree {
public:
    explicit ProcessTree(int root) : root_(root) {}

    // Takes in every process that now descends from the root or from one
    // taken in before; how many were new.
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
