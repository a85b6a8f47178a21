// A library the tests preload (LD_PRELOAD) into the program to give one file
// the read errors of a failing disk: every read of the file named by
// GW_FAIL_READS_OF at or past the byte offset GW_FAIL_READS_PAST fails with
// EIO (a read that begins before it ends there). Other files read as usual.
//
// It calls the system directly, not through the C library or a sanitizer's
// wrappers, and is built without a sanitizer, so it can be preloaded into
// every build of the program and into the programs it starts.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The offset from which reads of `fd` fail; -1 when `fd` is not the named file.
long long FailingFrom(int fd) {
    const char* path = std::getenv("GW_FAIL_READS_OF");
    const char* past = std::getenv("GW_FAIL_READS_PAST");
    if (path == nullptr || past == nullptr) return -1;
    struct stat opened {};
    struct stat named {};
    if (syscall(SYS_fstat, fd, &opened) != 0 || syscall(SYS_newfstatat, AT_FDCWD, path, &named, 0) != 0) return -1;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return -1;
    return std::strtoll(past, nullptr, 10);
}

// How many of `count` bytes from `offset` may be read; -1 (errno EIO) when none.
long long Allowed(int fd, long long offset, std::size_t count) {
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
    if (count <= 0 || FailingFrom(fd) < 0) return syscall(SYS_readv, fd, pieces, count);
    const long long allowed = Allowed(fd, Here(fd), pieces[0].iov_len);
    if (allowed < 0) return -1;
    return syscall(SYS_read, fd, pieces[0].iov_base, static_cast<std::size_t>(allowed));
}

}  // extern "C"
