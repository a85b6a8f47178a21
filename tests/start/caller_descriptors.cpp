// Part of every test program: the descriptors its caller handed it beyond
// standard input, output and error are closed at the exec of every program
// it starts. A caller that holds a lock on a descriptor it passes on (as
// `flock FILE tools/test-all` does) then never has that lock seen in the
// programs under test, where a test that looks at their open files or
// locks would take it for theirs. Marked, not closed: a descriptor handed
// on purpose (a death test's pipe to the copy of the program it started)
// still serves this process itself.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void MarkCloseOnExec(int fd) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Before any other start-up code of the program opens a file of its own.
__attribute__((constructor(101))) void KeepCallerDescriptorsFromStartedPrograms() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // A kernel without that call: each open descriptor, as /proc lists them.
    DIR* list = ::opendir("/proc/self/fd");
    if (list == nullptr) std::abort();  // a caller's lock would reach what the tests start
    const int listFd = ::dirfd(list);
    while (const dirent* entry = ::readdir(list)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd > 2 && fd != listFd) MarkCloseOnExec(static_cast<int>(fd));
    }
    ::closedir(list);
}

}  // namespace
