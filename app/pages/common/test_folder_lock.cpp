#include "app/pages/common/test_folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/pages/common/run_status.h"
#include "app/pages/common/unattended.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace pages {

namespace {

std::mutex g_heldMutex;
int g_held = -1;

void setHeld(int fd) {
    std::lock_guard lock(g_heldMutex);
    g_held = fd;
}

// A descriptor this process was handed by the run that started it, open on
// the same folder as `own` and holding its lock: locking it again succeeds
// only when its open file holds the lock already (a lock of another open
// file would refuse it). -1 when there is none.
int InheritedHold(int own) {
    struct stat folder {};
    if (fstat(own, &folder) != 0) return -1;
    DIR* list = opendir("/proc/self/fd");
    if (list == nullptr) return -1;
    const int listFd = dirfd(list);
    int found = -1;
    while (const dirent* entry = readdir(list)) {
        char* end = nullptr;
        const long value = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || value < 0 || value > 65535) continue;
        const int fd = static_cast<int>(value);
        if (fd == own || fd == listFd) continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != folder.st_dev || st.st_ino != folder.st_ino)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            found = fd;
            break;
        }
    }
    closedir(list);
    return found;
}

}  // namespace

std::string TestFolderLock::take(const std::string& folder) {
    release();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        setHeld(fd_);
        return {};
    }
    const int error = errno;
    const int inherited = error == EWOULDBLOCK ? InheritedHold(fd) : -1;
    close(fd);
    if (inherited >= 0) {
        // Held for this run; the outside programs it starts do not get it.
        fcntl(inherited, F_SETFD, fcntl(inherited, F_GETFD) | FD_CLOEXEC);
        fd_ = inherited;
        setHeld(fd_);
        return {};
    }
    if (error != EWOULDBLOCK) return {};
    // Named in full, however it was typed.
    const std::string full = folder[0] == '/' ? folder
                                              : std::filesystem::path(platform::joinPath(platform::currentFolder(), folder))
                                                    .lexically_normal()
                                                    .string();
    return "the test folder " + full + " is being run by another automatic run; nothing was run";
}

void TestFolderLock::release() {
    if (fd_ < 0) return;
    {
        std::lock_guard lock(g_heldMutex);
        if (g_held == fd_) g_held = -1;
    }
    close(fd_);
    fd_ = -1;
}

int HeldTestFolderDescriptor() {
    std::lock_guard lock(g_heldMutex);
    return g_held;
}

bool TakeTestFolderForThisRun(const std::string& folder) {
    static TestFolderLock* lock = new TestFolderLock;  // held until the process ends
    const std::string refusal = lock->take(folder);
    if (refusal.empty()) return true;
    RefuseUnattendedRun(kRunRefused, refusal);
    return false;
}

}  // namespace pages
