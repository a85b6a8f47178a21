// The lock a group of files is placed under: a wait for another run that
// holds it says what it waits for and ends at a stop with nothing placed;
// the lock of a place is the folder it goes in, and nothing is made or
// removed for it; a file locked itself is the file at its path once the
// wait is over, and a group that replaces it keeps it held across its
// exchange; a hold this process has already and noted serves without a
// wait, and one the program's caller handed it is waited for and left as it
// was.
//
// The other run is this test itself: an flock of another open of the same
// file refuses this process's own lock as it refuses another process's. It
// acts on what the wait does (the files it has open, what it said), never
// after a time alone.
#include "platform/base/placing_lock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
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

// A hold of `path` (a file or folder) by this process: an open of its own
// with an exclusive flock; -1 when it cannot be taken.
int HoldHere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_CREAT, 0644);
    const int folder = fd < 0 ? ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : fd;
    if (folder < 0) return -1;
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        ::close(folder);
        return -1;
    }
    return folder;
}

// Another run: a child process that holds the files it is told to hold
// (HoldHere), puts one file in place of another, and lets go of what it is
// told to, in order, each step answered once done. A lock this process holds
// itself is not one a run waits for, so the other run is another process.
// Made before the test starts threads of its own; ended with the object.
class OtherRun {
public:
    OtherRun() {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            Serve(toChild[0], fromChild[1]);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        to_ = toChild[1];
        from_ = fromChild[0];
    }
    ~OtherRun() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

    bool hold(const std::string& path) { return Ask("h" + path); }
    bool letGo(const std::string& path) { return Ask("f" + path); }
    bool rename(const std::string& from, const std::string& to) { return Ask("r" + from + "\t" + to); }

private:
    bool Ask(const std::string& command) {
        const std::string line = command + "\n";
        char answer = 0;
        return to_ >= 0 && ::write(to_, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
               ::read(from_, &answer, 1) == 1 && answer == '1';
    }

    static void Serve(int in, int out) {
        std::vector<std::pair<std::string, int>> held;
        std::string line;
        char c = 0;
        while (::read(in, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            const std::string arg = line.substr(1);
            bool ok = false;
            if (line[0] == 'h') {
                const int fd = HoldHere(arg);
                ok = fd >= 0;
                if (ok) held.emplace_back(arg, fd);
            } else if (line[0] == 'f') {
                for (auto& h : held) {
                    if (h.first != arg || h.second < 0) continue;
                    ::close(h.second);
                    h.second = -1;
                    ok = true;
                }
            } else if (line[0] == 'r') {
                const std::size_t tab = arg.find('\t');
                ok = ::rename(arg.substr(0, tab).c_str(), arg.substr(tab + 1).c_str()) == 0;
            }
            line.clear();
            const char answer = ok ? '1' : '0';
            if (::write(out, &answer, 1) != 1) return;
        }
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

// The new texts of a group of two, "new a" into `first` and "new b" into
// `second`, not placed yet: false when either cannot be opened.
bool WriteNewTexts(platform::FileWrittenWhole& first, platform::FileWrittenWhole& second) {
    std::FILE* fa = first.open("wb");
    std::FILE* fb = second.open("wb");
    if (fa == nullptr || fb == nullptr) return false;
    std::fputs("new a", fa);
    std::fputs("new b", fb);
    return true;
}

// Whether an exclusive flock of `path` is held by some open file now.
bool LockedNow(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// How many of process `pid`'s descriptors are open on the file `file` (its
// device and inode): a wait that opened a file held elsewhere has it open.
// Read from another process than the waiting one, whose look at its own
// descriptors would otherwise meet the reader's.
int OpensOf(pid_t pid, const struct stat& file) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    int count = 0;
    for (const auto& e : platform::listFolder(fds).value_or(std::vector<platform::FolderEntry>{})) {
        struct stat open {};
        if (::stat((fds + "/" + e.name).c_str(), &open) == 0 && open.st_dev == file.st_dev &&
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
// the failure tells the stop and the path waited for; the stop is no lack of
// a lock ("no lock can be taken" is not said). The commit runs in a thread;
// should it go on waiting, the hold is let go at the hang limit so that the
// test fails instead of blocking.
TEST_F(PlacingLockTest, AStopEndsTheWaitOfAGroupAndNothingIsPlaced) {
    const std::string folder = dir.file("group");
    ASSERT_TRUE(platform::createFolder(folder));
    const std::string a = folder + "/a.ini", b = folder + "/b.ini";
    testsupport::writeWholeFile(a, "earlier a");
    testsupport::writeWholeFile(b, "earlier b");
    OtherRun other;
    ASSERT_TRUE(other.hold(folder));
    platform::FileWrittenWhole first(a), second(b);
    ASSERT_TRUE(WriteNewTexts(first, second));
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
    other.letGo(folder);
    const int failed = placing.get();
    EXPECT_TRUE(ended) << "the stop did not end the wait";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(first.error(), ECANCELED);
    EXPECT_EQ(first.failureWords(),
              "the run was stopped while it waited for another run that holds " + folder + "; nothing was touched");
    EXPECT_FALSE(err.says("no lock can be taken")) << err.said();
    EXPECT_EQ(TextOf(a), "earlier a");
    EXPECT_EQ(TextOf(b), "earlier b");
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    EXPECT_EQ(names.size(), 2u) << "nothing of the group is left beside its files";
}

// Each kind of lock: a stop already asked for ends a wait at its first look,
// says nothing of a lock that cannot be taken, and a lock that is free is
// taken all the same (the work to place is done). The lock of a place is
// the folder it goes in: the folder of its link's file where it is a link.
TEST_F(PlacingLockTest, AStopEndsEveryKindOfWaitAndTakesNothingFromAFreeLock) {
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_TRUE(platform::createFolder(elsewhere));
    testsupport::writeWholeFile(elsewhere + "/linked_Mix.log", "x");
    struct Row {
        const char* what;
        bool place;  // lockPlace(), else lockItself()
        enum { File, Folder, Nothing, Link } there;
    };
    const Row rows[] = {{"a file locked itself", false, Row::File},
                        {"a folder locked itself", false, Row::Folder},
                        {"the place of a file that is there, by its folder", true, Row::File},
                        {"a place not there yet, by its folder", true, Row::Nothing},
                        {"a place that is a link, by the folder of the file it leads to", true, Row::Link}};
    OtherRun other;
    platform::RequestStop();
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = dir.file("row " + std::to_string(n++));
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string path = folder + (row.there == Row::Folder ? "/sub" : "/g_Mix.log");
        switch (row.there) {
            case Row::File: testsupport::writeWholeFile(path, "x"); break;
            case Row::Folder: ASSERT_TRUE(platform::createFolder(path)); break;
            case Row::Link: ASSERT_EQ(::symlink((elsewhere + "/linked_Mix.log").c_str(), path.c_str()), 0); break;
            case Row::Nothing: break;
        }
        const std::string held = !row.place ? path : row.there == Row::Link ? elsewhere : folder;
        const StandardErrorInto err(dir.file("said.txt"));
        {
            platform::PlacingLock free;
            EXPECT_TRUE(row.place ? free.lockPlace(path) : free.lockItself(path));
            EXPECT_TRUE(free.held());
            EXPECT_TRUE(LockedNow(held)) << "not the lock of " << held;
        }
        ASSERT_TRUE(other.hold(held));
        platform::PlacingLock lock;
        errno = 0;
        EXPECT_FALSE(row.place ? lock.lockPlace(path) : lock.lockItself(path));
        EXPECT_EQ(errno, ECANCELED);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.stoppedWords(),
                  "the run was stopped while it waited for another run that holds " + held + "; nothing was touched");
        other.letGo(held);
        EXPECT_FALSE(err.says("no lock can be taken")) << err.said();
        std::vector<std::string> names;
        for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
            names.push_back(e.name);
        EXPECT_EQ(names, row.there == Row::Nothing ? std::vector<std::string>{}
                                                   : std::vector<std::string>{platform::fileName(path)})
            << "something was made for the lock";
    }
}

// A wait that lasts says once, after about a second, what it waits for, and
// takes the lock once the other run lets go. The other run lets go once the
// wait has said it, and a while after: time in which a wait that said it
// again would show it.
TEST_F(PlacingLockTest, ALongWaitSaysWhatItWaitsForOnce) {
    const std::string place = dir.file("drive_Mix.log");
    OtherRun other;
    ASSERT_TRUE(other.hold(dir.path()));
    const std::string line = "waiting for another run that holds " + dir.path() + "; a stop ends the wait\n";
    std::string told;
    bool held = false;
    {
        const StandardErrorInto err(dir.file("said.txt"));
        std::thread letGo([&] {
            testsupport::PollUntil([&] { return err.says(line); });
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * platform::kLockWaitToldAfterMilliseconds));
            other.letGo(dir.path());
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

// On a thread that shows windows (it has a run waiter) the wait is the
// waiter's: it is handed a test that holds once the wait is over, which the
// waiter looks at again on its own ticks. The thread's teller hears the
// words once the wait has lasted, and "" when it is over. The wait ends
// when the other run lets go (the lock held) or at a stop (nothing held).
TEST_F(PlacingLockTest, OnAThreadWithARunWaiterTheWaitIsTheWaitersAndIsTold) {
    const struct Row {
        const char* what;
        bool stop;  // the stop ends the wait, else the other run lets go
    } rows[] = {{"the other run lets go", false}, {"a stop", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = dir.file(row.what);
        ASSERT_TRUE(platform::createFolder(folder));
        OtherRun other;
        ASSERT_TRUE(other.hold(folder));
        const std::string words = "waiting for another run that holds " + folder;
        std::vector<std::string> told;
        int waits = 0;
        std::atomic<bool> acted{false};
        // A waiter as a window's thread has: it ticks until the test holds,
        // and acts as the person or the other run would once the wait is told.
        const platform::RunWaiter before = platform::SetRunWaiter([&](const std::function<bool()>& ended) {
            ++waits;
            while (!ended()) {
                if (!acted && told == std::vector<std::string>{words}) {
                    acted = true;
                    if (row.stop) {
                        platform::RequestStop();
                    } else {
                        other.letGo(folder);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        // Should the waiter never act, the hold is let go at the hang limit
        // so that the test fails instead of blocking.
        std::thread safety([&] {
            if (!testsupport::PollUntil([&] { return acted.load(); })) other.letGo(folder);
        });
        bool held = false;
        int error = 0;
        {
            const StandardErrorInto err(dir.file("said.txt"));
            const platform::LockWaitTeller teller([&](const std::string& said) { told.push_back(said); });
            platform::PlacingLock lock;
            errno = 0;
            held = lock.lockPlace(folder + "/drive_Mix.log");
            error = errno;
            EXPECT_EQ(lock.held(), !row.stop);
        }
        acted = true;
        safety.join();
        platform::SetRunWaiter(before);
        other.letGo(folder);
        platform::ClearStopRequest();
        EXPECT_EQ(held, !row.stop);
        if (row.stop) {
            EXPECT_EQ(error, ECANCELED);
        }
        EXPECT_GE(waits, 1) << "the wait did not go through the thread's run waiter";
        EXPECT_EQ(told, (std::vector<std::string>{words, ""}));
    }
}

// A file locked itself that its holder replaced while this run waited (it
// put another file at the path and held that one too, then let go of the
// first): once the first is free, this run holds the file at the path now,
// not the one it waited on, which no longer stands there. The other run
// acts once this run has the first open (it waits on it), and lets go of the
// second once this run has that open too (or has stopped waiting).
TEST_F(PlacingLockTest, AfterItsWaitTheLockHoldsTheFileAtThePathNow) {
    const std::string path = dir.file("mode.ini"), next = dir.file("next mode.ini");
    testsupport::writeWholeFile(path, "first");
    testsupport::writeWholeFile(next, "second");
    const struct stat firstFile = testsupport::StatOf(path), secondFile = testsupport::StatOf(next);
    OtherRun run;
    ASSERT_TRUE(run.hold(path));
    // The waiting run is a process of its own; it tells what it found in its
    // status: 1 held, 2 on the file at the path, 4 that file locked.
    const pid_t waiting = ::fork();
    ASSERT_GE(waiting, 0);
    if (waiting == 0) {
        platform::PlacingLock lock;
        const bool held = lock.lockItself(path);
        ::_exit((held ? 1 : 0) | (lock.holds(path) ? 2 : 0) | (LockedNow(path) ? 4 : 0));
    }
    const auto ended = [&] { return testsupport::ProcessGone(waiting); };
    testsupport::PollUntil([&] { return OpensOf(waiting, firstFile) >= 1 || ended(); });
    const bool replaced = run.hold(next) && run.rename(next, path);
    run.letGo(path);
    if (replaced) testsupport::PollUntil([&] { return OpensOf(waiting, secondFile) >= 1 || ended(); });
    run.letGo(next);
    int status = 0;
    ASSERT_EQ(::waitpid(waiting, &status, 0), waiting);
    ASSERT_TRUE(WIFEXITED(status));
    const int found = WEXITSTATUS(status);
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(found & 1) << "the lock was not taken";
    EXPECT_TRUE(found & 2) << "the lock held is not on the file at the path";
    EXPECT_TRUE(found & 4) << "the file at the path is free while the lock is held";
}

// A group whose lock is the file one of its members replaces: while the
// group is placed (held here before its second member goes in), the file
// now at that place, the new one, is held too, so that a run coming then
// waits for this one; both files hold their new text at the end.
TEST_F(PlacingLockTest, AGroupLockedByItsOwnFileKeepsThePlaceHeldAcrossItsExchange) {
    const std::string a = dir.file("a.ini"), b = dir.file("b.ini");
    testsupport::writeWholeFile(a, "earlier a");
    testsupport::writeWholeFile(b, "earlier b");
    platform::FileWrittenWhole first(a), second(b);
    ASSERT_TRUE(WriteNewTexts(first, second));
    std::vector<platform::FileWrittenWhole*> group = {&first, &second};
    std::promise<void> atSecond, goOn;
    std::shared_future<void> going = goOn.get_future().share();
    platform::setPlacingStepHook([&](const char* step, const std::string& at) {
        if (std::string(step) == "place" && at == b) {
            atSecond.set_value();
            going.wait();
        }
        return 0;
    });
    std::future<int> placing = std::async(std::launch::async, [&] { return platform::commitTogether(group, a); });
    const bool reached = atSecond.get_future().wait_for(testsupport::kHangLimit) == std::future_status::ready;
    EXPECT_TRUE(reached) << "the group never came to its second member";
    if (reached) {
        EXPECT_EQ(TextOf(a), "new a");
        EXPECT_TRUE(LockedNow(a)) << "the new file at the lock's place is free while the group is placed";
    }
    goOn.set_value();
    EXPECT_EQ(placing.get(), -1);
    platform::setPlacingStepHook({});
    EXPECT_EQ(TextOf(a), "new a");
    EXPECT_EQ(TextOf(b), "new b");
    EXPECT_FALSE(LockedNow(a)) << "held after the placing";
}

// The lock of a place is an flock of its folder: nothing is made there, and
// what lies at the name an earlier version used for a lock file
// (".<name>.lock": an empty file, someone's text, a folder, a FIFO, a link)
// stays as it is and is never locked, whoever owns it.
TEST_F(PlacingLockTest, TheLockOfAPlaceIsItsFolderAndNothingBesideIt) {
    enum class What { Empty, Text, Folder, Fifo, Link };
    struct Row {
        const char* name;
        What what;
    };
    const Row rows[] = {{"an empty file", What::Empty},
                        {"someone's text", What::Text},
                        {"a folder", What::Folder},
                        {"a FIFO", What::Fifo},
                        {"a link to the place", What::Link}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = dir.file("stray " + std::to_string(n++));
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string place = folder + "/g_Mix.log", lockFile = folder + "/.g_Mix.log.lock";
        testsupport::writeWholeFile(place, "earlier");
        switch (row.what) {
            case What::Empty: testsupport::writeWholeFile(lockFile, ""); break;
            case What::Text: testsupport::writeWholeFile(lockFile, "someone's text\n"); break;
            case What::Folder: ASSERT_TRUE(platform::createFolder(lockFile)); break;
            case What::Fifo: ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0); break;
            case What::Link: ASSERT_EQ(::symlink("g_Mix.log", lockFile.c_str()), 0); break;
        }
        const struct stat before = testsupport::StatOf(lockFile);
        {
            platform::PlacingLock lock;
            ASSERT_TRUE(lock.lockPlace(place));
            EXPECT_TRUE(lock.held());
            EXPECT_TRUE(LockedNow(folder)) << "the folder is not locked";
            EXPECT_FALSE(LockedNow(place)) << "the place itself is locked";
            if (row.what == What::Empty || row.what == What::Text) {
                EXPECT_FALSE(LockedNow(lockFile));
            }
        }
        EXPECT_FALSE(LockedNow(folder)) << "the folder stays locked after the release";
        const struct stat after = testsupport::StatOf(lockFile);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file at the old lock's name was replaced or removed";
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (row.what == What::Text) {
            EXPECT_EQ(TextOf(lockFile), "someone's text\n");
        }
        EXPECT_EQ(TextOf(place), "earlier");
        EXPECT_EQ(platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}).size(), 2u)
            << "something was made for the lock";
    }
}

// The lock of a place in `folder`, taken while this process holds the
// folder already through `hold` (noted or handed to it): no wait for itself
// (a stop ends one that comes, so that the test fails rather than hangs),
// nothing said, and the folder stays held until the lock is let go, even
// where the other hold ends first.
void ExpectOwnHoldServes(const std::string& folder, int hold, const std::string& said) {
    const StandardErrorInto err(said);
    platform::PlacingLock lock;
    std::future<bool> taking = std::async(std::launch::async, [&] { return lock.lockPlace(folder + "/g_Mix.log"); });
    const bool waits = testsupport::PollUntil([&] {
        return err.says("waiting for another run") ||
               taking.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }) && taking.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    if (waits) platform::RequestStop();
    const bool took = taking.get();
    platform::ClearStopRequest();
    EXPECT_FALSE(waits) << "the run waited for its own hold: " << err.said();
    EXPECT_TRUE(took);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(err.said(), "");
    platform::forgetHeldLock(hold);
    ::close(hold);
    EXPECT_TRUE(LockedNow(folder)) << "the folder is free while the lock is held";
    lock.release();
    EXPECT_FALSE(LockedNow(folder));
}

// A hold of the folder that this process has already, noted (an automatic
// run's test folder), serves the lock of a place in it.
TEST_F(PlacingLockTest, AHoldThisProcessHasAlreadyServesWithoutAWait) {
    const std::string folder = dir.file("noted");
    ASSERT_TRUE(platform::createFolder(folder));
    const int hold = HoldHere(folder);
    ASSERT_GE(hold, 0);
    platform::noteHeldLock(hold);
    ExpectOwnHoldServes(folder, hold, dir.file("said.txt"));
}

// The lock of a place in `folder`, which another open file holds: it waits,
// says so once the wait has lasted a second, and a stop ends the wait with
// nothing held.
void ExpectWaitedForAndStopped(const std::string& folder, const std::string& said) {
    const StandardErrorInto err(said);
    platform::PlacingLock lock;
    std::future<bool> taking = std::async(std::launch::async, [&] { return lock.lockPlace(folder + "/g_Mix.log"); });
    const bool waits = testsupport::PollUntil([&] {
        return err.says("waiting for another run that holds " + folder) ||
               taking.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }) && taking.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    platform::RequestStop();
    const bool ended = taking.wait_for(testsupport::kHangLimit) == std::future_status::ready;
    ASSERT_TRUE(ended) << "the stop did not end the wait";
    const bool took = taking.get();
    platform::ClearStopRequest();
    EXPECT_TRUE(waits) << "a hold of another open file served as the program's own: " << err.said();
    EXPECT_FALSE(took);
    EXPECT_FALSE(lock.held());
}

// Name the folder whose hold the program of its own that runs the test of
// a handed hold was handed as descriptor 3, and what it is to find.
constexpr const char* kHandedHoldVariable = "GW_TEST_HANDED_HOLD";
constexpr const char* kHandedHoldFindsVariable = "GW_TEST_HANDED_HOLD_FINDS";

// Run in a program of its own, handed a descriptor of the folder as 3: named
// to it by the process that started it, it is that run's hold, found
// without a lock taken; otherwise it is another's, and the lock of a place
// in the folder waits for it.
TEST_F(PlacingLockTest, HandedHoldInAProgramOfItsOwn) {
    const char* folder = std::getenv(kHandedHoldVariable);
    const char* finds = std::getenv(kHandedHoldFindsVariable);
    if (folder == nullptr || finds == nullptr) GTEST_SKIP() << "runs in a program started by the test of a handed hold";
    const int own = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(own, 0);
    const bool named = std::string(finds) == "the starting run's hold";
    EXPECT_EQ(platform::handedLockHold(own), named ? 3 : -1);
    ::close(own);
    if (!named) ExpectWaitedForAndStopped(folder, dir.file("said.txt"));
}

// A descriptor the program's caller hands it at its start (as `flock
// <folder> quorvix ...` or a shell's `exec 7<folder` does) is the caller's:
// whatever its open file holds (a shared lock, an exclusive one, none while
// another open file holds the folder), the program waits for the folder
// rather than taking that hold for its own, and the hold is as it was after
// the run (nothing locked, converted or let go through it). Only a hold the
// starting process names as its own to the program (an automatic run's
// copies) is found as the starting run's; an entry that names another
// process is not.
TEST_F(PlacingLockTest, AHoldTheCallerHandsIsItsOwnAndOnlyANamedOneIsTheStartingRuns) {
    struct Row {
        const char* what;
        int lock;           // what the handed open file holds: LOCK_SH, LOCK_EX or 0
        bool otherHolds;    // another open file holds the folder meanwhile
        const char* entry;  // the environment's entry: "" none, "parent" this process's, "other" process 1's
        const char* finds;
    };
    const Row rows[] = {
        {"a shared hold", LOCK_SH, false, "", "another's hold"},
        {"a shared hold beside another reader", LOCK_SH, true, "", "another's hold"},
        {"an exclusive hold", LOCK_EX, false, "", "another's hold"},
        {"no lock, while another open file holds the folder", 0, true, "", "another's hold"},
        {"an exclusive hold named by the starting process", LOCK_EX, false, "parent", "the starting run's hold"},
        {"an exclusive hold named as another process's", LOCK_EX, false, "other", "another's hold"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = dir.file("handed " + std::to_string(n++));
        ASSERT_TRUE(platform::createFolder(folder));
        const int hold = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(hold, 0);
        if (row.lock != 0) {
            ASSERT_EQ(::flock(hold, row.lock | LOCK_NB), 0);
        }
        int other = -1;
        if (row.otherHolds) {
            other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(other, 0);
            ASSERT_EQ(::flock(other, (row.lock == LOCK_SH ? LOCK_SH : LOCK_EX) | LOCK_NB), 0);
        }
        const std::string before = testsupport::LocksThrough(hold);
        ASSERT_EQ(before.empty(), row.lock == 0) << before;

        std::vector<std::string> environment = {std::string(kHandedHoldVariable) + "=" + folder,
                                                std::string(kHandedHoldFindsVariable) + "=" + row.finds};
        const std::string entry = row.entry;
        if (entry == "parent") environment.push_back(platform::HandedLockEntry(3));
        if (entry == "other") environment.push_back(std::string(platform::HandedLockVariable()) + "=1:3");
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind(std::string(platform::HandedLockVariable()) + "=", 0) != 0)
                environment.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=PlacingLockTest.HandedHoldInAProgramOfItsOwn";
        char* argv[] = {self.data(), filter.data(), nullptr};
        const std::string told = dir.file("child " + std::to_string(n) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, hold, 3);
        posix_spawn_file_actions_addopen(&actions, 1, told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = 0;
        const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    TextOf(told).find("[       OK ] PlacingLockTest.HandedHoldInAProgramOfItsOwn") != std::string::npos)
            << TextOf(told);
        EXPECT_EQ(testsupport::LocksThrough(hold), before) << "the caller's hold is not as it was";
        if (other >= 0) ::close(other);
        ::close(hold);
    }
}

// A hold the program took after its start through a descriptor of its own
// and never noted is another run's for it (two placings of one program keep
// apart): it is waited for, and a stop ends that wait.
TEST_F(PlacingLockTest, AHoldTakenButNeverNotedIsWaitedFor) {
    const std::string folder = dir.file("taken");
    ASSERT_TRUE(platform::createFolder(folder));
    const int hold = HoldHere(folder);
    ASSERT_GE(hold, 0);
    ExpectWaitedForAndStopped(folder, dir.file("said later.txt"));
    ::close(hold);
}

// A folder the run may read but not write (0555) is locked all the same and
// nothing is made in it; one it may not read (1733) can take no lock: that
// is said, the folder named with the reason, and the placing goes on without
// it. Run by a user who is not root (root reads and writes any folder): as
// root, in a child that becomes such a user.
TEST_F(PlacingLockTest, AFolderTheRunMayNotReadIsSaidAndNoLockIsTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to become a user who is not root";
    ::chmod(dir.path().c_str(), 0755);
    struct Row {
        unsigned mode;
        bool held;
    };
    enum : int { kAsSaid = 0, kRefused = 1, kHeldAsNot = 2, kNotLocked = 3, kSaid = 4 };
    for (const Row& row : {Row{0555, true}, Row{01733, false}}) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "%04o", row.mode);
        SCOPED_TRACE(std::string("a folder of mode ") + mode);
        const std::string folder = dir.file("folder " + std::to_string(row.mode));
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string place = folder + "/g_Mix.log";
        testsupport::writeWholeFile(place, "earlier");
        ASSERT_EQ(::chmod(place.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
        const std::string said = dir.file("said " + std::to_string(row.mode));
        testsupport::writeWholeFile(said, "");
        ASSERT_TRUE(testsupport::Own(said, testsupport::kUser, testsupport::kGroup, 0644));
        const int result = testsupport::RunAs(testsupport::kUser, [&] {
            const StandardErrorInto err(said);
            platform::PlacingLock lock;
            if (!lock.lockPlace(place)) return int{kRefused};
            if (lock.held() != row.held) return int{kHeldAsNot};
            if (row.held && !LockedNow(folder)) return int{kNotLocked};
            if (row.held && err.says("no lock can be taken")) return int{kSaid};
            return int{kAsSaid};
        });
        ::chmod(folder.c_str(), 0755);
        ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become a user who is not root";
        EXPECT_EQ(result, kAsSaid) << TextOf(said);
        if (!row.held) {
            EXPECT_NE(TextOf(said).find("no lock can be taken on " + folder +
                                        " (permission denied); the files are placed without it"),
                      std::string::npos)
                << TextOf(said);
        }
        EXPECT_EQ(TextOf(place), "earlier");
        EXPECT_EQ(platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}).size(), 1u)
            << "something was made for the lock";
    }
}

}  // namespace
