// The lock a run holds while it puts a group of files in place, so that two
// runs writing the same files never mix their groups.
//
// Another run may hold it for as long as its own placing takes: the wait
// looks again every few tens of milliseconds, says on standard error what
// it waits for once it has lasted about a second, and ends as soon as the
// run is asked to stop (platform/base/stop_request.h), leaving the lock
// untaken. The system lets go of a lock when its holder ends, however it
// ends, so a run that died blocks nobody. A run never waits for a lock this
// process holds already through another descriptor it noted (an automatic
// run's test folder): that hold serves.
#pragma once

#include <functional>
#include <string>

namespace platform {

// How often a wait looks at the lock and at the stop request again.
constexpr int kLockWaitStepMilliseconds = 25;
// How long a wait lasts before it says what it waits for.
constexpr int kLockWaitToldAfterMilliseconds = 1000;

class PlacingLock {
public:
    PlacingLock() = default;
    ~PlacingLock() { release(); }
    PlacingLock(const PlacingLock&) = delete;
    PlacingLock& operator=(const PlacingLock&) = delete;

    // Takes an exclusive flock on `path` itself, a file or folder that is
    // there, waiting while another run holds it; once the wait is over, the
    // file at `path` must still be the one locked (a holder that put another
    // file there holds that one too: the wait goes on on it). True once
    // held, and also when `path` is "" or nothing is there (nothing to lock:
    // the placing goes on without it), and where no lock can be taken on it
    // (it may not be opened, or the system takes no lock there, ENOLCK: said
    // on standard error, the placing goes on without it). False only when a
    // stop ended the wait: errno is ECANCELED and stoppedWords() say so;
    // nothing is held then.
    bool lockItself(const std::string& path);

    // Takes the lock of the place `place` of a file, which may not be there
    // yet: an exclusive flock of the folder that holds it (the one its links
    // lead to, where it is exchanged into place), so that every placing in
    // that folder goes one after the other. Nothing is made or removed. A
    // folder this run may not open, and one the system takes no lock on,
    // are said on standard error ("no lock can be taken on <folder>
    // (<reason>); the files are placed without it"). Returns as lockItself().
    bool lockPlace(const std::string& place);

    // Lets go of the lock. Nothing when none is held.
    void release();

    bool held() const { return fd_ >= 0; }
    // Whether the lock held is on the file now at `path` (links followed).
    bool holds(const std::string& path) const;
    // After a wait that a stop ended: "the run was stopped while it waited
    // for another run that holds <path>; nothing was touched".
    std::string stoppedWords() const;

private:
    int fd_ = -1;
    std::string shown_;  // what the lock is named by in the words
};

// The descriptors through which this process holds an flock for as long as
// it works (an automatic run's test folder): a placing lock on the same file
// is not taken a second time but shares that hold. noteHeldLock() once the
// lock is held; forgetHeldLock() before the descriptor is closed. Only these
// holds serve: a lock the program's caller holds, also through a descriptor
// it handed the program, is another's, waited for like any other, and no
// lock is ever taken, converted or let go through such a descriptor.
void noteHeldLock(int fd);
void forgetHeldLock(int fd);

// A run that starts a copy of this program under its hold (an automatic
// run's copies share its test folder) hands the copy the descriptor and
// names it in the copy's environment: the entry HandedLockEntry() gives,
// "<HandedLockVariable()>=<this process's id>:<descriptor>"
// (StartOptions::handedLock). No other program gets the entry.
const char* HandedLockVariable();
std::string HandedLockEntry(int fd);

// In such a copy: the descriptor the run that started it named, open on the
// same file or folder as `own` (other than `own`); -1 when there is none (no
// entry, an entry of a process other than this one's parent, a descriptor
// not open on that file). The hold is the starting run's: nothing locks it
// here.
int handedLockHold(int own);

// While it lives, the waits of the calling thread for a placing lock are
// told to `tell` as well (a page shows them in its status text): the words
// once a wait has lasted about a second, as standard error gets them
// ("waiting for another run that holds <path>"), and "" when that wait is
// over, however it ended. On a thread with a run waiter (process.h: the one
// that shows the windows) the wait is that waiter's, so the windows keep
// painting what the teller shows and their close still asks for the stop
// that ends the wait. The teller installed before comes back when it goes.
class LockWaitTeller {
public:
    explicit LockWaitTeller(std::function<void(const std::string& words)> tell);
    ~LockWaitTeller();
    LockWaitTeller(const LockWaitTeller&) = delete;
    LockWaitTeller& operator=(const LockWaitTeller&) = delete;

private:
    std::function<void(const std::string& words)> before_;
};

}  // namespace platform
