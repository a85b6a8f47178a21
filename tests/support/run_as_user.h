// A writer run as root and as a user who is not root: the fixed ids of that
// user, of its group and of another user of the group, the files of a setup
// given their owner and mode, and a child process that becomes the user
// before it writes (fork, then setgroups/setresgid/setresuid), and what a
// setup kept afterwards. Making files of other owners needs root: a test run
// by anyone else skips the setups.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/shared_data.h"

namespace testsupport {

// A user and group that are not root, and another user of that group.
constexpr uid_t kUser = 4242;
constexpr gid_t kGroup = 4242;
constexpr uid_t kOther = 4243;

// The child ended so when it could not become the user.
constexpr int kCouldNotBecomeUser = 72;

// Gives `path` the owner, group and mode (a link itself is not followed for
// the owner). False when either could not be given.
inline bool Own(const std::string& path, uid_t uid, gid_t gid, unsigned mode) {
    return ::lchown(path.c_str(), uid, gid) == 0 && ::chmod(path.c_str(), mode) == 0;
}

// The group of the files a writer owns: root's own, or the user's.
inline gid_t GroupOf(uid_t writer) { return writer == 0 ? 0 : kGroup; }

// For a child after fork: becomes `writer` with kGroup as its only group
// (nothing for root). System calls only, so also safe before an exec.
inline bool BecomeWriter(uid_t writer) {
    if (writer == 0) return true;
    const gid_t groups[] = {kGroup};
    return ::setgroups(1, groups) == 0 && ::setresgid(kGroup, kGroup, kGroup) == 0 &&
           ::setresuid(writer, writer, writer) == 0;
}

// Runs `body` in a child process as `writer` and gives what it returned
// (kCouldNotBecomeUser when it could not become the user, -1 when it did not
// end by itself). `asRoot`, when given, runs in the child before it becomes
// the user, for what only root may do there; a result other than 0 ends the
// child with it. Both run in a copy of the test's process: they report by
// their result only.
inline int RunAs(uid_t writer, const std::function<int()>& body, const std::function<int()>& asRoot = {}) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int prepared = asRoot ? asRoot() : 0;
        if (prepared != 0) ::_exit(prepared);
        ::_exit(BecomeWriter(writer) ? body() : kCouldNotBecomeUser);
    }
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The label of a writer in a row's trace.
inline const char* WriterName(uid_t writer) { return writer == 0 ? "as root" : "as a user who is not root"; }

// The file itself as it is now (a link is not followed); all zero when it
// is gone.
inline struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// The text of a file as a check compares it, "(unreadable)" when it cannot be
// read: a setup may leave a file no one may read.
inline std::string TextOf(const std::string& path) {
    try {
        return readWholeFile(path);
    } catch (...) {
        return "(unreadable)";
    }
}

// A file in `dir` that a child run as any writer may write its words into:
// in a folder anyone may write ("told"), one name per row `n`.
template <class Folder>
inline std::string TellingFile(const Folder& dir, int n) {
    const std::string told = dir.file("told");
    ::mkdir(told.c_str(), 0777);
    ::chmod(told.c_str(), 01777);
    return told + "/" + std::to_string(n);
}

// For a child: writes `text` into `path` for the test to read; it never
// throws (an exception would run the rest of the test program in the child).
inline void Tell(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

}  // namespace testsupport
