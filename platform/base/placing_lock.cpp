#include "platform/base/placing_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/base/whole_read.h"

namespace platform {

namespace {

std::mutex g_heldMutex;
std::vector<int> g_held;  // noteHeldLock()

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A descriptor of its own (close-on-exec) onto the hold this process has of
// the file `own` is open on, through another open file of it: -1 when it has
// none. A lock refused to `own` may be this process's own: waiting for it
// would last for ever. Only the holds this process noted count: each is
// known to hold its exclusive flock, so none is locked again here, and a
// descriptor the program was handed by its caller, whatever lock its open
// file holds, is never taken for the program's own.
int OwnHold(int own) {
    struct stat file;
    if (::fstat(own, &file) != 0) return -1;
    // Copied while it is noted, so that it is still open.
    std::lock_guard lock(g_heldMutex);
    for (const int held : g_held) {
        struct stat st;
        if (held != own && ::fstat(held, &st) == 0 && SameFile(st, file)) return ::fcntl(held, F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

// The teller of the calling thread's lock waits (LockWaitTeller).
thread_local std::function<void(const std::string&)> t_lockWaitTeller;

// Takes the exclusive flock of `fd`, looking again every step while another
// open file holds it. 0 once held (`fd` may then be another descriptor: one
// onto this process's own hold of the file); ECANCELED when a stop ended the
// wait; another errno when the system cannot lock the file at all. On a
// thread that shows windows the wait is that thread's run waiter's, which
// looks again on its own ticks: the windows paint meanwhile and their close
// may ask for the stop.
int WaitForLock(int& fd, const std::string& shown) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::function<void(const std::string&)> teller = t_lockWaitTeller;
    bool told = false;
    int result = 0;
    // One look at the lock: true once the wait is over, with `result` set.
    const auto over = [&]() -> bool {
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                result = 0;
                return true;
            }
            const int error = errno;
            if (error == EINTR) continue;
            if (error == EWOULDBLOCK) break;
            result = error;
            return true;
        }
        // Looked at on every step: this process may have taken the file
        // meanwhile (the window's automatic run takes its test folder).
        if (const int own = OwnHold(fd); own >= 0) {
            ::close(fd);
            fd = own;
            result = 0;
            return true;
        }
        // Only a wait is cut short: a lock that is free is taken whatever
        // came meanwhile, as the work to place is done.
        if (StopRequested()) {
            result = ECANCELED;
            return true;
        }
        if (!told && Clock::now() - start >= std::chrono::milliseconds(kLockWaitToldAfterMilliseconds)) {
            told = true;
            const std::string words = "waiting for another run that holds " + shown;
            std::fprintf(stderr, "%s: %s; a stop ends the wait\n", program_invocation_short_name, words.c_str());
            std::fflush(stderr);
            if (teller) teller(words);
        }
        return false;
    };
    bool done = over();
    const RunWaiter waiter = done ? RunWaiter() : RunWaiterOfThisThread();
    while (!done) {
        if (waiter) {
            waiter([&] { return done || (done = over()); });
            continue;
        }
        // A signal that asks for the stop ends the sleep early.
        const struct timespec step = {0, kLockWaitStepMilliseconds * 1000000L};
        ::nanosleep(&step, nullptr);
        done = over();
    }
    if (told && teller) teller("");
    return result;
}

// Says on standard error that no lock can be taken on `path` (it may not be
// opened; a file system without a lock service): the files are placed
// without it.
void TellNoLock(const std::string& path, int error) {
    std::fprintf(stderr, "%s: no lock can be taken on %s (%s); the files are placed without it\n",
                 program_invocation_short_name, path.c_str(), readErrorWords(error).c_str());
    std::fflush(stderr);
}

// Locks the file or folder at `path` itself; `fd` is the open file that
// holds the lock, -1 when there is nothing there to lock (not there, not a
// plain file or folder) or no lock can be taken on it (said). 0, or
// ECANCELED when a stop ended the wait.
int LockItself(const std::string& path, const std::string& shown, int& fd) {
    fd = -1;
    // A file at that name replaced while this run waited (its holder put
    // another file there) is not the lock the next run takes: the wait
    // starts again on the file there now, which a holder locks before it
    // puts it there.
    for (;;) {
        struct stat there;
        if (::stat(path.c_str(), &there) != 0 || !(S_ISREG(there.st_mode) || S_ISDIR(there.st_mode))) return 0;
        const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (S_ISDIR(there.st_mode) ? O_DIRECTORY : 0);
        int opened = ::open(path.c_str(), flags);
        if (opened < 0) {
            if (errno == ENOENT || errno == EINTR) continue;  // gone meanwhile: looked at again
            // A folder this run may not read (mode 1733), say.
            TellNoLock(path, errno);
            return 0;
        }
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
    // The folder the file is exchanged in: that of the file its links lead to.
    FilePlace found;
    const std::string at = findFilePlace(place, found) ? found.path : place;
    const std::string folder = parentPath(at).empty() ? std::string(".") : parentPath(at);
    shown_ = folder == "." ? currentFolder() : folder;
    if (LockItself(folder, shown_, fd_) == 0) return true;
    errno = ECANCELED;
    return false;
}

void PlacingLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool PlacingLock::holds(const std::string& path) const {
    struct stat held, there;
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &there) == 0 && SameFile(held, there);
}

std::string PlacingLock::stoppedWords() const {
    return "the run was stopped while it waited for another run that holds " + shown_ + "; nothing was touched";
}

void noteHeldLock(int fd) {
    if (fd < 0) return;
    std::lock_guard lock(g_heldMutex);
    g_held.push_back(fd);
}

void forgetHeldLock(int fd) {
    std::lock_guard lock(g_heldMutex);
    g_held.erase(std::remove(g_held.begin(), g_held.end(), fd), g_held.end());
}

const char* HandedLockVariable() { return "QUORVIX_HELD_LOCK"; }

std::string HandedLockEntry(int fd) {
    return std::string(HandedLockVariable()) + "=" + std::to_string(::getpid()) + ":" + std::to_string(fd);
}

int handedLockHold(int own) {
    const char* named = std::getenv(HandedLockVariable());
    if (named == nullptr) return -1;
    // "<the starting run's process id>:<descriptor>"
    const std::string_view text(named);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return -1;
    long long pid = 0;
    int fd = -1;
    const auto pidRead = std::from_chars(text.data(), text.data() + colon, pid);
    const auto fdRead = std::from_chars(text.data() + colon + 1, text.data() + text.size(), fd);
    if (pidRead.ec != std::errc() || pidRead.ptr != text.data() + colon || fdRead.ec != std::errc() ||
        fdRead.ptr != text.data() + text.size())
        return -1;
    // Named by the run that started this process, of a descriptor open on
    // the same file or folder as `own`; an entry that reached this process
    // any other way names nothing of its own.
    if (pid != static_cast<long long>(::getppid()) || fd < 0 || fd == own) return -1;
    struct stat file, handed;
    if (::fstat(own, &file) != 0 || ::fstat(fd, &handed) != 0 || !SameFile(file, handed)) return -1;
    return fd;
}

LockWaitTeller::LockWaitTeller(std::function<void(const std::string& words)> tell)
    : before_(std::exchange(t_lockWaitTeller, std::move(tell))) {}

LockWaitTeller::~LockWaitTeller() { t_lockWaitTeller = std::move(before_); }

}  // namespace platform
