#include "app/pages/common/test_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/pages/common/run_status.h"
#include "app/pages/common/unattended.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/placing_lock.h"

namespace pages {

namespace {

std::mutex g_heldMutex;
int g_held = -1;

// Noted for the placing locks too: a kml pair placed in the test folder by
// this process (the window's "Nema" page while its "AUTO" page runs) shares
// the hold instead of waiting for it.
void setHeld(int fd) {
    std::lock_guard lock(g_heldMutex);
    g_held = fd;
    platform::noteHeldLock(fd);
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
    // A copy started by the automatic run that holds the folder runs under
    // that run's hold, named to it; a hold of anyone else (also one this
    // process's caller handed it) refuses the run.
    const int handed = error == EWOULDBLOCK ? platform::handedLockHold(fd) : -1;
    close(fd);
    if (handed >= 0) {
        // Held for this run; the outside programs it starts do not get it.
        fcntl(handed, F_SETFD, fcntl(handed, F_GETFD) | FD_CLOEXEC);
        fd_ = handed;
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
        platform::forgetHeldLock(fd_);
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
