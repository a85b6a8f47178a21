// The lock a group of files is placed under: a wait for another run that
// holds it says what it waits for and ends at a stop with nothing placed;
// the lock of a place that may not be there yet is a lock file beside it,
// held only while it is the file at that name, and removed at the end.
//
// The other run is this test itself: an flock of another open of the same
// file refuses this process's own lock as it refuses another process's. It
// acts on what the wait does (the files it has open, what it said), never
// after a time alone.
#include "platform/base/placing_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "tests/support/hang_limit.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

std::string TextOf(const std::string& path) {
    return platform::fileExists(path) ? testsupport::readWholeFile(path) : "<none>";
}

// Another run's hold of `path` (a file or folder): an open of its own with
// an exclusive flock; -1 when it cannot be taken.
int HoldElsewhere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_CREAT, 0644);
    const int folder = fd < 0 ? ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : fd;
    if (folder < 0) return -1;
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        ::close(folder);
        return -1;
    }
    return folder;
}

// Whether an exclusive flock of `path` is held by some open file now.
bool LockedNow(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// How many of this process's descriptors are open on the file `file` (its
// device and inode): a wait that opened a lock file held here has it open
// once more than the holder.
int OpensOf(const struct stat& file) {
    int count = 0;
    for (const auto& e : platform::listFolder("/proc/self/fd").value_or(std::vector<platform::FolderEntry>{})) {
        struct stat open {};
        if (::stat(("/proc/self/fd/" + e.name).c_str(), &open) == 0 && open.st_dev == file.st_dev &&
            open.st_ino == file.st_ino)
            ++count;
    }
    return count;
}

// This process's standard error goes into `path` while the object lives,
// so that the test can read what a wait said so far while it still waits.
class StandardErrorInto {
public:
    explicit StandardErrorInto(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 2);
            ::close(fd);
        }
    }
    ~StandardErrorInto() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    StandardErrorInto(const StandardErrorInto&) = delete;
    StandardErrorInto& operator=(const StandardErrorInto&) = delete;
    std::string said() const { return TextOf(path_); }
    bool says(const std::string& part) const { return said().find(part) != std::string::npos; }

private:
    std::string path_;
    int saved_ = -1;
};

class PlacingLockTest : public ::testing::Test {
protected:
    void TearDown() override { platform::ClearStopRequest(); }
    TempFolder dir;
};

// A configuration-like group placed under the lock of its folder while
// another run holds that lock: a stop ends the wait, nothing is placed, and
// the failure tells the stop and the path waited for. The commit runs in a
// thread; should it go on waiting, the hold is let go at the hang limit so
// that the test fails instead of blocking.
TEST_F(PlacingLockTest, AStopEndsTheWaitOfAGroupAndNothingIsPlaced) {
    const std::string folder = dir.file("group");
    ASSERT_TRUE(platform::createFolder(folder));
    const std::string a = folder + "/a.ini", b = folder + "/b.ini";
    testsupport::writeWholeFile(a, "earlier a");
    testsupport::writeWholeFile(b, "earlier b");
    const int other = HoldElsewhere(folder);
    ASSERT_GE(other, 0);
    platform::FileWrittenWhole first(a), second(b);
    std::FILE* fa = first.open("wb");
    std::FILE* fb = second.open("wb");
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    std::fputs("new a", fa);
    std::fputs("new b", fb);
    std::vector<platform::FileWrittenWhole*> group = {&first, &second};
    const StandardErrorInto err(dir.file("said.txt"));
    std::future<int> placing = std::async(std::launch::async, [&] { return platform::commitTogether(group, folder); });
    // The stop comes while it waits: once the wait has said what it waits for.
    const bool saidIt = testsupport::PollUntil([&] {
        return err.says("waiting for another run that holds " + folder) ||
               placing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    EXPECT_TRUE(saidIt && err.says("waiting for another run that holds " + folder))
        << "the commit did not wait for the folder's lock: " << err.said();
    platform::RequestStop();
    const bool ended = placing.wait_for(testsupport::kHangLimit) == std::future_status::ready;
    ::close(other);
    const int failed = placing.get();
    EXPECT_TRUE(ended) << "the stop did not end the wait";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(first.error(), ECANCELED);
    EXPECT_EQ(first.failureWords(),
              "the run was stopped while it waited for another run that holds " + folder + "; nothing was touched");
    EXPECT_EQ(TextOf(a), "earlier a");
    EXPECT_EQ(TextOf(b), "earlier b");
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    EXPECT_EQ(names.size(), 2u) << "nothing of the group is left beside its files";
}

// Each kind of lock: a stop already asked for ends a wait at its first look,
// and a lock that is free is taken all the same (the work to place is done).
TEST_F(PlacingLockTest, AStopEndsEveryKindOfWaitAndTakesNothingFromAFreeLock) {
    struct Row {
        const char* what;
        bool place;      // lockPlace(), else lockItself()
        bool isFolder;
        bool placeThere;  // lockPlace() of a file that is there, held itself by the other run
    };
    const Row rows[] = {{"a file locked itself", false, false, false},
                        {"a folder locked itself", false, true, false},
                        {"a place not there yet, by its lock file", true, false, false},
                        {"a place held itself by a run that can make no lock file", true, false, true}};
    platform::RequestStop();
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = dir.file("row " + std::to_string(n++));
        if (row.isFolder) {
            ASSERT_TRUE(platform::createFolder(path));
        } else if (!row.place || row.placeThere) {
            testsupport::writeWholeFile(path, "x");
        }
        const std::string lockFile = platform::parentPath(path) + "/." + platform::fileName(path) + ".lock";
        const std::string held = row.place && !row.placeThere ? lockFile : path;
        {
            platform::PlacingLock free;
            EXPECT_TRUE(row.place ? free.lockPlace(path) : free.lockItself(path));
            EXPECT_TRUE(free.held());
        }
        const int other = HoldElsewhere(held);
        ASSERT_GE(other, 0);
        platform::PlacingLock lock;
        errno = 0;
        EXPECT_FALSE(row.place ? lock.lockPlace(path) : lock.lockItself(path));
        EXPECT_EQ(errno, ECANCELED);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.stoppedWords(),
                  "the run was stopped while it waited for another run that holds " + path + "; nothing was touched");
        ::close(other);
        if (row.place) {
            EXPECT_FALSE(platform::fileExists(lockFile) && row.placeThere) << "the lock file was left";
            ::unlink(lockFile.c_str());
        }
    }
}

// A wait that lasts says once, after about a second, what it waits for, and
// takes the lock once the other run lets go. The other run lets go once the
// wait has said it, and a while after: time in which a wait that said it
// again would show it.
TEST_F(PlacingLockTest, ALongWaitSaysWhatItWaitsForOnce) {
    const std::string place = dir.file("drive_Mix.log");
    const std::string lockFile = dir.file(".drive_Mix.log.lock");
    const int other = HoldElsewhere(lockFile);
    ASSERT_GE(other, 0);
    const std::string line = "waiting for another run that holds " + place + "; a stop ends the wait\n";
    std::string told;
    bool held = false;
    {
        const StandardErrorInto err(dir.file("said.txt"));
        std::thread letGo([&] {
            testsupport::PollUntil([&] { return err.says(line); });
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * platform::kLockWaitToldAfterMilliseconds));
            ::close(other);
        });
        platform::PlacingLock lock;
        held = lock.lockPlace(place);
        letGo.join();
        told = err.said();
        EXPECT_TRUE(lock.held());
    }
    EXPECT_TRUE(held);
    const std::size_t at = told.find(line);
    EXPECT_NE(at, std::string::npos) << told;
    EXPECT_EQ(told.find(line, at + 1), std::string::npos) << "said more than once: " << told;
}

// The lock file of a place: made beside it (0644 less the umask), held while
// it is the file at that name, removed at release while still held. A lock
// file a killed run left serves and goes; one that its holder removed and
// another run made anew while this run waited is not taken for the lock: the
// one at the name is.
TEST_F(PlacingLockTest, TheLockOfAPlaceIsTheLockFileAtItsName) {
    const std::string place = dir.file("g_Mix.log");
    const std::string lockFile = dir.file(".g_Mix.log.lock");
    const mode_t umaskWas = ::umask(022);
    {
        platform::PlacingLock lock;
        ASSERT_TRUE(lock.lockPlace(place));
        struct stat st {};
        ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_TRUE(LockedNow(lockFile));
        EXPECT_FALSE(platform::fileExists(place)) << "the place is not made";
    }
    ::umask(umaskWas);
    EXPECT_FALSE(platform::fileExists(lockFile)) << "the lock file stays after its release";

    testsupport::writeWholeFile(lockFile, "");  // left by a run that was killed
    {
        platform::PlacingLock lock;
        ASSERT_TRUE(lock.lockPlace(place));
        EXPECT_TRUE(LockedNow(lockFile));
    }
    EXPECT_FALSE(platform::fileExists(lockFile));

    // The other run holds the lock file, removes it and makes and holds a
    // new one, then lets go of the first: this run, which waited on the
    // first, must hold the new one. The other run acts once this run has
    // the first open (it waits on it), and lets go of the new one once this
    // run has that open too (or has stopped waiting).
    const int first = HoldElsewhere(lockFile);
    ASSERT_GE(first, 0);
    struct stat firstFile {};
    ASSERT_EQ(::fstat(first, &firstFile), 0);
    int second = -1;
    std::atomic<bool> returned{false};
    std::thread other([&] {
        testsupport::PollUntil([&] { return OpensOf(firstFile) >= 2 || returned; });
        ::unlink(lockFile.c_str());
        second = HoldElsewhere(lockFile);
        struct stat secondFile {};
        const bool made = second >= 0 && ::fstat(second, &secondFile) == 0;
        ::close(first);
        if (!made) return;
        testsupport::PollUntil([&] { return OpensOf(secondFile) >= 2 || returned; });
        ::close(second);
    });
    platform::PlacingLock lock;
    const bool held = lock.lockPlace(place);
    returned = true;
    other.join();
    EXPECT_TRUE(held);
    EXPECT_GE(second, 0);
    EXPECT_TRUE(LockedNow(lockFile)) << "the lock held is not the file at the lock's name";
    lock.release();
    EXPECT_FALSE(platform::fileExists(lockFile));
}

// Where the place's folder takes no file, the file at the place is locked
// itself: nothing is made there. Run by a user who is not root, for whom a
// folder of mode 0555 takes no file (root makes one in any folder): as root,
// in a child that becomes such a user.
TEST_F(PlacingLockTest, AFolderThatTakesNoFileLocksThePlaceItself) {
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("closed");
    ASSERT_TRUE(platform::createFolder(folder));
    const std::string place = folder + "/g_Mix.log", lockFile = folder + "/.g_Mix.log.lock";
    testsupport::writeWholeFile(place, "earlier");
    ASSERT_EQ(::chmod(place.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    enum : int { kLocked = 0, kRefused = 1, kNotHeld = 2, kPlaceNotLocked = 3, kLockFileMade = 4, kStillLocked = 5 };
    // A user's own run stays as it is (0: no user to become).
    const int result = testsupport::RunAs(::geteuid() == 0 ? testsupport::kUser : 0, [&] {
        {
            platform::PlacingLock lock;
            if (!lock.lockPlace(place)) return int{kRefused};
            if (!lock.held()) return int{kNotHeld};
            if (!LockedNow(place)) return int{kPlaceNotLocked};
            if (platform::fileExists(lockFile)) return int{kLockFileMade};
        }
        return LockedNow(place) ? int{kStillLocked} : int{kLocked};
    });
    ::chmod(folder.c_str(), 0755);
    ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become a user who is not root";
    EXPECT_NE(result, kRefused) << "the lock was not taken";
    EXPECT_NE(result, kNotHeld) << "the lock is not held";
    EXPECT_NE(result, kPlaceNotLocked) << "the file at the place is not locked itself";
    EXPECT_NE(result, kLockFileMade) << "a lock file was made in a folder that takes no file";
    EXPECT_NE(result, kStillLocked) << "the file at the place stays locked after the release";
    EXPECT_EQ(result, kLocked);
    EXPECT_FALSE(platform::fileExists(lockFile));
    EXPECT_EQ(TextOf(place), "earlier");
}

// A file at the lock's name that is not an empty lock file is never taken
// from its owner: one that holds text is locked as it stands (while the run
// holds the lock, another run cannot) and kept, whoever may remove it; one
// the run may not open, a folder and a FIFO are kept too, and the place is
// locked itself. Run in a child as root and as a user who is not root.
TEST_F(PlacingLockTest, AFileAtTheLocksNameThatHoldsTextOrIsNoFileStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make files of other owners";
    using testsupport::kOther;
    using testsupport::kUser;
    enum class What { Text, Folder, Fifo };
    struct Row {
        const char* name;
        uid_t writer;
        uid_t folderOwner;
        unsigned folderMode;
        What what;
        uid_t owner;
        unsigned mode;
        bool lockedAsItStands;  // the run holds a lock on it
    };
    const Row rows[] = {
        {"another user's text, as root", 0, kUser, 0755, What::Text, kOther, 0644, true},
        {"another user's text in a sticky folder, as root", 0, 0, 01777, What::Text, kOther, 0644, true},
        {"root's own private text, as root", 0, 0, 0755, What::Text, 0, 0600, true},
        {"another user's text in the user's folder, as a user", kUser, kUser, 0755, What::Text, kOther, 0644, true},
        {"another user's private text in a sticky folder, as a user", kUser, 0, 01777, What::Text, kOther, 0600,
         false},
        {"a folder, as a user", kUser, kUser, 0755, What::Folder, kUser, 0755, false},
        {"a FIFO, as root", 0, 0, 0755, What::Fifo, 0, 0644, false},
    };
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = dir.file("stray " + std::to_string(n++));
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string place = folder + "/g_Mix.log", lockFile = folder + "/.g_Mix.log.lock";
        switch (row.what) {
            case What::Text:
                testsupport::writeWholeFile(lockFile, "someone's text\n");
                break;
            case What::Folder:
                ASSERT_TRUE(platform::createFolder(lockFile));
                break;
            case What::Fifo:
                ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0);
                break;
        }
        ASSERT_TRUE(testsupport::Own(lockFile, row.owner, row.owner == 0 ? 0 : testsupport::kGroup, row.mode));
        ASSERT_TRUE(testsupport::Own(folder, row.folderOwner, row.folderOwner == 0 ? 0 : testsupport::kGroup,
                                     row.folderMode));
        // Where the name does not serve, the mix log there is locked itself;
        // text at the name serves also where no mix log is there yet.
        if (!row.lockedAsItStands) {
            testsupport::writeWholeFile(place, "earlier");
            ASSERT_TRUE(testsupport::Own(place, row.writer, row.writer == 0 ? 0 : testsupport::kGroup, 0644));
        }
        const struct stat before = testsupport::StatOf(lockFile);
        const int result = testsupport::RunAs(row.writer, [&] {
            platform::PlacingLock lock;
            if (!lock.lockPlace(place) || !lock.held()) return 1;
            if (!LockedNow(row.lockedAsItStands ? lockFile : place)) return 2;
            return lock.release().empty() ? 0 : 3;
        });
        EXPECT_EQ(result, 0);
        const struct stat after = testsupport::StatOf(lockFile);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file at the lock's name was removed";
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (row.what == What::Text) {
            EXPECT_EQ(testsupport::TextOf(lockFile), "someone's text\n");
        }
        EXPECT_EQ(platform::fileExists(place), !row.lockedAsItStands) << "the place is not made";
    }
}

}  // namespace
