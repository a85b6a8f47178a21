// An automatic run ("-AUTO", "-RS", "-CT", "-N" with "-PATH <test folder>")
// takes its test folder for itself while it runs, so that two runs started
// side by side never write the same files beside the logs (a converted
// "<log>.BIN", the run's batch files).
//
// The folder is taken with an exclusive flock on the folder itself: no file
// is added to it, and the system lets go of the lock when the holder ends,
// however it ends, so a run that died blocks nobody. A second run on a
// folder that is being run is refused, also when the hold is one the
// program's caller handed it (`flock <folder> quorvix -AUTO ...`): no lock is
// taken, converted or let go through a descriptor the program was handed.
// The copies an "-AUTO" run starts share its hold (the descriptor is handed
// to them and named in their environment, platform/base/placing_lock.h), so
// they are not refused by their own parent; each copy keeps the descriptor
// from the outside programs it starts in turn. A kml pair this process places in the
// folder meanwhile shares the hold (platform/base/placing_lock.h).
#pragma once

#include <string>

namespace pages {

class TestFolderLock {
public:
    TestFolderLock() = default;
    ~TestFolderLock() { release(); }
    TestFolderLock(const TestFolderLock&) = delete;
    TestFolderLock& operator=(const TestFolderLock&) = delete;

    // Takes `folder` for this run: "" when it is held now (also when the
    // automatic run that started this process named its hold to it, and when the
    // folder cannot be opened at all: the run names that itself), else the
    // refusal to name.
    std::string take(const std::string& folder);
    // Lets go of the folder (once the run is over).
    void release();

private:
    int fd_ = -1;
};

// The descriptor of the test folder this process holds now, -1 when none:
// what the copies of an automatic run inherit.
int HeldTestFolderDescriptor();

// Takes `folder` for the rest of this process (an automatic run's copy);
// false after the refusal was named on standard error and the process ended
// with 1 (the end returns only under a test's end-process handler).
bool TakeTestFolderForThisRun(const std::string& folder);

}  // namespace pages
