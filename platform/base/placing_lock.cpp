#include "platform/base/placing_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "platform/base/whole_read.h"

namespace platform {

namespace {

// Takes the exclusive flock of `fd`, looking again every step while another
// open file holds it. 0 once held; ECANCELED when a stop ended the wait;
// another errno when the system cannot lock the file at all.
int WaitForLock(int fd, const std::string& shown) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool told = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) return error;
        // Only a wait is cut short: a lock that is free is taken whatever
        // came meanwhile, as the work to place is done.
        if (StopRequested()) return ECANCELED;
        if (!told && Clock::now() - start >= std::chrono::milliseconds(kLockWaitToldAfterMilliseconds)) {
            told = true;
            std::fprintf(stderr, "%s: waiting for another run that holds %s; a stop ends the wait\n",
                         program_invocation_short_name, shown.c_str());
            std::fflush(stderr);
        }
        // A signal that asks for the stop ends the sleep early.
        const struct timespec step = {0, kLockWaitStepMilliseconds * 1000000L};
        ::nanosleep(&step, nullptr);
    }
}

// Says on standard error that the system takes no lock on `path` (a file
// system without a lock service): the files are placed without it.
void TellNoLock(const std::string& path, int error) {
    std::fprintf(stderr, "%s: no lock can be taken on %s (%s); the files are placed without it\n",
                 program_invocation_short_name, path.c_str(), readErrorWords(error).c_str());
    std::fflush(stderr);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Locks the file or folder at `path` itself; `fd` is the open file that
// holds the lock, -1 when there is nothing there to lock (not there, not a
// plain file or folder, not to be opened, or no lock taken on it). 0, or
// ECANCELED when a stop ended the wait.
int LockItself(const std::string& path, const std::string& shown, int& fd) {
    fd = -1;
    // A file at that name replaced while this run waited (renamed over by
    // the holder) is not the lock the next run takes: the wait starts again
    // on the file there now.
    for (;;) {
        struct stat there;
        if (::stat(path.c_str(), &there) != 0 || !(S_ISREG(there.st_mode) || S_ISDIR(there.st_mode))) return 0;
        const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (S_ISDIR(there.st_mode) ? O_DIRECTORY : 0);
        const int opened = ::open(path.c_str(), flags);
        if (opened < 0) return 0;
        const int result = WaitForLock(opened, shown);
        if (result != 0 && result != ECANCELED) TellNoLock(path, result);
        struct stat held, now;
        if (result != 0 || ::fstat(opened, &held) != 0 || ::stat(path.c_str(), &now) != 0 || SameFile(held, now)) {
            if (result == 0) {
                fd = opened;
            } else {
                ::close(opened);
            }
            return result == ECANCELED ? ECANCELED : 0;
        }
        ::close(opened);
    }
}

}  // namespace

bool PlacingLock::lockItself(const std::string& path) {
    release();
    shown_ = path;
    if (path.empty()) return true;
    if (LockItself(path, shown_, fd_) == 0) return true;
    errno = ECANCELED;
    return false;
}

bool PlacingLock::lockPlace(const std::string& place) {
    release();
    const std::string lockFile = joinPath(parentPath(place), "." + fileName(place) + ".lock");
    for (;;) {
        // No link is followed and nothing but a plain file serves: the lock
        // is this folder's own file. O_NONBLOCK: a pipe at that name does
        // not hold the open. Made exclusively, so that this run knows the
        // file is its own; one there already is opened as it is.
        bool made = true;
        int fd = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0 && errno == ENOENT) continue;  // its holder removed it meanwhile
        }
        if (fd < 0 && errno == EINTR) continue;
        struct stat held;
        if (fd < 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            if (fd >= 0) ::close(fd);
            return lockItself(place);
        }
        shown_ = place;
        const int result = WaitForLock(fd, shown_);
        if (result == ECANCELED) {
            // Left as it is: only a holder removes the lock file, and
            // another run may hold this one by now.
            ::close(fd);
            errno = ECANCELED;
            return false;
        }
        if (result != 0) {
            // The system takes no lock there: said, the file this run made
            // goes, and the place itself is locked where it can be.
            TellNoLock(lockFile, result);
            struct stat now;
            if (made && ::lstat(lockFile.c_str(), &now) == 0 && SameFile(held, now) && now.st_size == 0)
                ::unlink(lockFile.c_str());
            ::close(fd);
            return lockItself(place);
        }
        struct stat now;
        if (::lstat(lockFile.c_str(), &now) == 0 && SameFile(held, now)) {
            fd_ = fd;
            lockFile_ = lockFile;
            made_ = made;
            // A run that can make no file in this folder (another user's
            // run, where this one may) locks the file at the place itself:
            // that is locked here too, after the lock file, so that the two
            // never place at once. A run that locks only the place never
            // waits for the lock file: no two runs wait for each other.
            if (LockItself(place, shown_, placeFd_) == 0) return true;
            release();
            errno = ECANCELED;
            return false;
        }
        // Its holder removed it (or a new one stands there): the lock is the
        // file at that name now.
        ::close(fd);
        if (StopRequested()) {
            errno = ECANCELED;
            return false;
        }
    }
}

std::string PlacingLock::release() {
    if (placeFd_ >= 0) ::close(placeFd_);
    placeFd_ = -1;
    if (fd_ < 0) return {};
    // Removed while held, so that no run takes the removed file for the lock
    // (it looks again at the name once it holds what it opened), and only
    // while it is empty and still the file at that name: a file that holds
    // bytes is someone's text, and stays. An empty one that cannot be
    // removed (a folder that keeps every name, another user's file in a
    // sticky folder) stays, and serves the next run as well; the one this
    // run made is named then.
    std::string left;
    struct stat held, now;
    if (!lockFile_.empty() && ::fstat(fd_, &held) == 0 && held.st_size == 0 &&
        ::lstat(lockFile_.c_str(), &now) == 0 && SameFile(held, now) && ::unlink(lockFile_.c_str()) != 0 &&
        errno != ENOENT && made_)
        left = lockFile_ + " (the lock file of " + shown_ + ") could not be removed: " + readErrorWords(errno);
    ::close(fd_);
    fd_ = -1;
    lockFile_.clear();
    made_ = false;
    return left;
}

std::string PlacingLock::stoppedWords() const {
    return "the run was stopped while it waited for another run that holds " + shown_ + "; nothing was touched";
}

}  // namespace platform
