// A library the tests preload (LD_PRELOAD) into the program to give one file
// the read errors of a failing disk: every read of the file named by
// GW_FAIL_READS_OF at or past the byte offset GW_FAIL_READS_PAST fails with
// EIO (a read that begins before it ends there). Other files read as usual.
// A name that ends with "*" names every file whose path begins with the
// text before it: a file the program makes under a name of its own (a
// time in it) that a test cannot know before.
//
// It can also hold the program at a known point of its reading: the first
// read of the file named by GW_HOLD_READS_OF that begins at or past the byte
// offset GW_HOLD_READS_PAST stops the process (SIGSTOP) before it reads, so a
// test can change the file there, however fast or slow the machine is; the
// read goes on when the process is continued (SIGCONT).
//
// And at a known point of its placing: the first rename whose new name is
// the file name GW_HOLD_RENAME_TO stops the process (SIGSTOP) once the
// rename is done, so a test can act when that file has been put in place.
//
// And where the system refuses what a run needs of it: with GW_FAIL_LOCKS
// set, every flock fails with ENOLCK (a file system without a lock service);
// with GW_FAIL_RANDOM set, getrandom fails with ENOSYS (no random source).
//
// It calls the system directly, not through the C library or a sanitizer's
// wrappers, and is built without a sanitizer, so it can be preloaded into
// every build of the program and into the programs it starts.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The offset that the variables `pathVariable` and `pastVariable` name for
// `fd`; -1 when they are not set or `fd` is not the file they name.
// Whether the path `fd` was opened by begins with the `length` bytes of `prefix`.
bool OpenedUnder(int fd, const char* prefix, std::size_t length) {
    char link[64] = "/proc/self/fd/";
    char digits[16];
    int n = 0;
    for (unsigned value = static_cast<unsigned>(fd); n == 0 || value != 0; value /= 10) digits[n++] = static_cast<char>('0' + value % 10);
    std::size_t at = 14;
    while (n > 0) link[at++] = digits[--n];
    link[at] = '\0';
    char target[4096];
    const long got = syscall(SYS_readlinkat, AT_FDCWD, link, target, sizeof target);
    if (got < 0 || static_cast<std::size_t>(got) < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (target[i] != prefix[i]) return false;
    return true;
}

long long OffsetNamedFor(int fd, const char* pathVariable, const char* pastVariable) {
    const char* path = std::getenv(pathVariable);
    const char* past = std::getenv(pastVariable);
    if (path == nullptr || past == nullptr) return -1;
    std::size_t length = 0;
    while (path[length] != '\0') ++length;
    if (length > 0 && path[length - 1] == '*') {
        struct stat opened {};
        if (syscall(SYS_fstat, fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return -1;
        return OpenedUnder(fd, path, length - 1) ? std::strtoll(past, nullptr, 10) : -1;
    }
    struct stat opened {};
    struct stat named {};
    if (syscall(SYS_fstat, fd, &opened) != 0 || syscall(SYS_newfstatat, AT_FDCWD, path, &named, 0) != 0) return -1;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return -1;
    return std::strtoll(past, nullptr, 10);
}

// The offset from which reads of `fd` fail; -1 when `fd` is not the named file.
long long FailingFrom(int fd) { return OffsetNamedFor(fd, "GW_FAIL_READS_OF", "GW_FAIL_READS_PAST"); }

// Stops this process once, at the first read of the file to hold that
// begins at or past its offset.
void HoldAt(int fd, long long offset) {
    static std::atomic<bool> held{false};
    if (held.load() || std::getenv("GW_HOLD_READS_OF") == nullptr) return;
    const long long from = OffsetNamedFor(fd, "GW_HOLD_READS_OF", "GW_HOLD_READS_PAST");
    if (from < 0 || offset < from || held.exchange(true)) return;
    // Sent to this thread, not the process: the stop then takes this thread
    // before it reads on. A signal to the process may be taken by another
    // thread, and on a busy machine the reader would read on meanwhile.
    syscall(SYS_tgkill, syscall(SYS_getpid), syscall(SYS_gettid), SIGSTOP);
}

// How many of `count` bytes from `offset` may be read; -1 (errno EIO) when none.
long long Allowed(int fd, long long offset, std::size_t count) {
    HoldAt(fd, offset);
    const long long from = FailingFrom(fd);
    if (from < 0 || offset < 0) return static_cast<long long>(count);
    if (offset >= from) {
        errno = EIO;
        return -1;
    }
    const long long left = from - offset;
    return static_cast<long long>(count) < left ? static_cast<long long>(count) : left;
}

long long Here(int fd) { return syscall(SYS_lseek, fd, 0, SEEK_CUR); }

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, std::size_t count) {
    const long long allowed = Allowed(fd, Here(fd), count);
    if (allowed < 0) return -1;
    return syscall(SYS_read, fd, buffer, static_cast<std::size_t>(allowed));
}

ssize_t __read_chk(int fd, void* buffer, std::size_t count, std::size_t) { return read(fd, buffer, count); }

ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) {
    const long long allowed = Allowed(fd, offset, count);
    if (allowed < 0) return -1;
    return syscall(SYS_pread64, fd, buffer, static_cast<std::size_t>(allowed), offset);
}

ssize_t pread64(int fd, void* buffer, std::size_t count, off_t offset) { return pread(fd, buffer, count, offset); }

ssize_t __pread_chk(int fd, void* buffer, std::size_t count, off_t offset, std::size_t) {
    return pread(fd, buffer, count, offset);
}

ssize_t __pread64_chk(int fd, void* buffer, std::size_t count, off_t offset, std::size_t) {
    return pread(fd, buffer, count, offset);
}

// A short read is a read too: only the first piece is filled.
ssize_t readv(int fd, const struct iovec* pieces, int count) {
    if (count > 0) HoldAt(fd, Here(fd));
    if (count <= 0 || FailingFrom(fd) < 0) return syscall(SYS_readv, fd, pieces, count);
    const long long allowed = Allowed(fd, Here(fd), pieces[0].iov_len);
    if (allowed < 0) return -1;
    return syscall(SYS_read, fd, pieces[0].iov_base, static_cast<std::size_t>(allowed));
}

}  // extern "C"

namespace {

// Whether the last part of `path` is the name GW_HOLD_RENAME_TO names.
bool NamedToHold(const char* path) {
    const char* name = std::getenv("GW_HOLD_RENAME_TO");
    if (name == nullptr || path == nullptr) return false;
    const char* last = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/') last = p + 1;
    for (; *name != '\0' && *last == *name; ++name, ++last) {
    }
    return *name == '\0' && *last == '\0';
}

// Stops this process once, after the first rename to the name to hold.
int HoldAfterRename(long result, const char* to) {
    static std::atomic<bool> held{false};
    if (result == 0 && NamedToHold(to) && !held.exchange(true))
        syscall(SYS_tgkill, syscall(SYS_getpid), syscall(SYS_gettid), SIGSTOP);
    return static_cast<int>(result);
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
    return HoldAfterRename(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0), to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return HoldAfterRename(syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0), to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    return HoldAfterRename(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags), to);
}

}  // extern "C"

extern "C" {

int flock(int fd, int operation) {
    if (std::getenv("GW_FAIL_LOCKS") != nullptr) {
        errno = ENOLCK;
        return -1;
    }
    const long result = syscall(SYS_flock, fd, operation);
    return static_cast<int>(result);
}

ssize_t getrandom(void* buffer, std::size_t length, unsigned int flags) {
    if (std::getenv("GW_FAIL_RANDOM") != nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return syscall(SYS_getrandom, buffer, length, flags);
}

}  // extern "C"
