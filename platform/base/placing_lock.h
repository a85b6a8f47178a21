// The lock a run holds while it puts a group of files in place, so that two
// runs writing the same files never mix their groups.
//
// Another run may hold it for as long as its own placing takes: the wait
// looks again every few tens of milliseconds, says on standard error what
// it waits for once it has lasted about a second, and ends as soon as the
// run is asked to stop (platform/base/stop_request.h), leaving the lock
// untaken. The system lets go of a lock when its holder ends, however it
// ends, so a run that died blocks nobody.
#pragma once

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
    // there, waiting while another run holds it. True once held, and also
    // when `path` is "" or cannot be opened (nothing to lock: the placing
    // goes on without it), and where the system takes no lock on it (a file
    // system without a lock service, ENOLCK: said on standard error, the
    // placing goes on without it). False only when a stop ended the wait:
    // errno is ECANCELED and stoppedWords() say so; nothing is held then.
    bool lockItself(const std::string& path);

    // Takes the lock of the place `place` of a file, which may not be there
    // yet: a lock file beside it, ".<name>.lock", made when missing (mode
    // 0644 less the umask, so that other users' runs can open it too),
    // locked, and held only once it is still the file at that name (a holder
    // removes it while it holds it: a run that waited on the removed file
    // takes the one there now). release() removes it only while it is empty:
    // a file at that name that holds bytes is locked as it stands and never
    // written or removed, so no text of anyone's is lost to the lock. Where
    // the folder takes no file there, or the name does not serve as a lock
    // file (a link, a folder, a FIFO, a file this process may not open, a
    // name too long), the file at `place` is locked itself as lockItself()
    // locks it; a run that holds the lock file locks the file at `place` too
    // (when it is there), so that it never places at once with a run that
    // could only lock that. Where the system takes no lock on the lock file,
    // that is said on standard error, the lock file this run made is removed
    // at once, and the place is locked itself. Returns as lockItself() does.
    bool lockPlace(const std::string& place);

    // Lets go of the lock (removing an empty lock file lockPlace() held,
    // while it still holds it). Nothing when none is held. Returns "" or,
    // where the lock file this run made could not be removed (a folder that
    // keeps every name), words that name it for a note.
    std::string release();

    bool held() const { return fd_ >= 0; }
    // After a wait that a stop ended: "the run was stopped while it waited
    // for another run that holds <path>; nothing was touched".
    std::string stoppedWords() const;

private:
    int fd_ = -1;
    int placeFd_ = -1;      // the file at the place, locked beside the lock file
    std::string shown_;     // what the lock is named by in the words
    std::string lockFile_;  // the lock file held, to remove at release() while empty; "" for none
    bool made_ = false;     // this run made the lock file (what it cannot remove is named)
};

}  // namespace platform
