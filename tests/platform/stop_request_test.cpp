// A stop request ends the outside programs a run waits for (with what they
// started in their process group), starts nothing more and runs no further
// batch line; SIGTERM, SIGINT and SIGHUP ask for it while they are caught.
#include "platform/base/stop_request.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/base/batch_runner.h"
#include "platform/base/process.h"
#include "platform/base/process_tree.h"
#include "tests/platform/recorder.h"
#include "tests/support/sleeping_tool.h"

extern char** environ;

using namespace platformtest;

namespace {

class StopRequestTest : public ::testing::Test {
protected:
    // Each test is a run: what its programs leave carries the run's mark.
    void SetUp() override {
        platform::ClearStopRequest();
        run = platform::BeginRunMark();
        setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    }
    void TearDown() override {
        platform::EndRunMark(run);
        unsetenv(testsupport::kSleepingToolPidsVariable);
        unsetenv("GW_SLEEPING_TOOL_IGNORE_TERM");
        unsetenv("GW_SLEEPING_TOOL_OWN_SESSION");
        unsetenv("GW_SLEEPING_TOOL_ORPHANS");
        unsetenv("GW_SLEEPING_TOOL_FIRST_THREAD_ENDS");
        unsetenv("GW_SLEEPING_TOOL_ENDS_AT_ONCE");
        platform::ClearStopRequest();
    }
    // Waits until the stand-in and its helper run.
    std::pair<int, int> ToolRunning() {
        EXPECT_TRUE(testsupport::PollUntil([this] { return !testsupport::SleepingToolRuns(pids).empty(); }));
        const auto runs = testsupport::SleepingToolRuns(pids);
        return runs.empty() ? std::pair<int, int>{0, 0} : runs[0];
    }

    TempFolder tmp;
    std::string pids = tmp / "pids";
    unsigned run = 0;
};

TEST_F(StopRequestTest, AWaitedForProgramAndWhatItStartedAreEndedAndNothingMoreStarts) {
    platform::ProcessHandle tool = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
    ASSERT_TRUE(tool.started());
    const auto [pid, helper] = ToolRunning();
    EXPECT_FALSE(tool.hasEnded());
    platform::RequestStop();
    EXPECT_EQ(tool.wait(), 128 + SIGTERM);
    EXPECT_TRUE(testsupport::ProcessGone(pid));
    EXPECT_TRUE(testsupport::PollUntil([helper = helper] { return testsupport::ProcessGone(helper); }));
    EXPECT_FALSE(platform::StartProgram({GW_SLEEPING_TOOL_PATH}).started());
    EXPECT_EQ(testsupport::SleepingToolRuns(pids).size(), 1u);
}

// A program that does not end on SIGTERM is killed once the grace period is over.
TEST_F(StopRequestTest, AProgramThatIgnoresTheRequestIsKilledAfterTheGracePeriod) {
    setenv("GW_SLEEPING_TOOL_IGNORE_TERM", "1", 1);
    platform::ProcessHandle tool = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
    ASSERT_TRUE(tool.started());
    const auto [pid, helper] = ToolRunning();
    const auto asked = std::chrono::steady_clock::now();
    platform::RequestStop();
    EXPECT_EQ(tool.wait(), 128 + SIGKILL);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(platform::kEndGraceMilliseconds));
    EXPECT_TRUE(testsupport::PollUntil([helper = helper] { return testsupport::ProcessGone(helper); }));
}

// A helper that left the program's process group for a session of its own is
// ended with it, whether the program ends on SIGTERM or must be killed, and
// the wait returns only once neither runs any more.
TEST_F(StopRequestTest, AHelperInASessionOfItsOwnIsEndedBeforeTheWaitReturns) {
    setenv("GW_SLEEPING_TOOL_OWN_SESSION", "1", 1);
    for (const bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "the tool ignores SIGTERM" : "the tool ends on SIGTERM");
        platform::ClearStopRequest();
        std::filesystem::remove(pids);
        if (ignoresTerm) setenv("GW_SLEEPING_TOOL_IGNORE_TERM", "1", 1);
        platform::ProcessHandle tool = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
        ASSERT_TRUE(tool.started());
        const auto [pid, helper] = ToolRunning();
        ASSERT_GT(helper, 0);
        platform::RequestStop();
        EXPECT_EQ(tool.wait(), 128 + (ignoresTerm ? SIGKILL : SIGTERM));
        EXPECT_TRUE(testsupport::ProcessGone(pid));
        EXPECT_TRUE(testsupport::ProcessGone(helper));
        if (!testsupport::ProcessGone(helper)) kill(helper, SIGKILL);  // left over only when the test fails
    }
}

// What a program left running when the process that started it ended (a
// script's background job, a daemon in a session of its own) has no parent
// in the program's tree any more, nor is it handed to this process: the
// stop finds it by the run's mark and ends it too, also when its first
// thread has ended while another goes on (it is shown as a zombie, but it
// runs). Once the wait has returned none of it runs.
TEST_F(StopRequestTest, ABackgroundJobAndADaemonWhoseParentEndedAreEndedByTheStop) {
    setenv("GW_SLEEPING_TOOL_ORPHANS", "1", 1);
    struct Case {
        bool ignoresTerm;
        bool firstThreadEnds;
        const char* what;
    };
    for (const Case c : {Case{false, false, "they end on SIGTERM"}, Case{true, false, "they ignore SIGTERM"},
                         Case{false, true, "their first thread has ended"},
                         Case{true, true, "their first thread has ended and they ignore SIGTERM"}}) {
        SCOPED_TRACE(c.what);
        platform::ClearStopRequest();
        std::filesystem::remove(pids);
        if (c.ignoresTerm) {
            setenv("GW_SLEEPING_TOOL_IGNORE_TERM", "1", 1);
        } else {
            unsetenv("GW_SLEEPING_TOOL_IGNORE_TERM");
        }
        if (c.firstThreadEnds) {
            setenv("GW_SLEEPING_TOOL_FIRST_THREAD_ENDS", "1", 1);
        } else {
            unsetenv("GW_SLEEPING_TOOL_FIRST_THREAD_ENDS");
        }
        platform::ProcessHandle tool = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
        ASSERT_TRUE(tool.started());
        const std::pair<int, int> run = ToolRunning();
        const std::vector<int> orphans = testsupport::SleepingToolOrphans(pids);
        ASSERT_EQ(orphans.size(), 2u);
        for (const int orphan : orphans) {
            ASSERT_GT(orphan, 0);
            if (c.firstThreadEnds) {
                EXPECT_TRUE(testsupport::PollUntil([orphan] { return testsupport::FactsOf(orphan).state == 'Z'; }))
                    << testsupport::ProcessDescribed(orphan);
            }
            EXPECT_FALSE(testsupport::ProcessGone(orphan)) << testsupport::ProcessDescribed(orphan);
            EXPECT_NE(testsupport::FactsOf(orphan).parent, getpid()) << testsupport::ProcessDescribed(orphan);
        }
        platform::RequestStop();
        EXPECT_EQ(tool.wait(), 128 + (c.ignoresTerm ? SIGKILL : SIGTERM));
        EXPECT_TRUE(testsupport::ProcessGone(run.first)) << testsupport::ProcessDescribed(run.first);
        EXPECT_TRUE(testsupport::ProcessGone(run.second)) << testsupport::ProcessDescribed(run.second);
        for (const int orphan : orphans) {
            EXPECT_TRUE(testsupport::ProcessGone(orphan)) << testsupport::ProcessDescribed(orphan);
            if (!testsupport::ProcessGone(orphan)) kill(orphan, SIGKILL);  // left over only when the test fails
        }
    }
}

// A tool of a run ends with 0 and leaves a background job and a daemon
// running (a plotter's viewer). A stop of a later run leaves them alone
// while it ends that run's own program, also when the two runs overlapped
// (the later one began before the earlier one ended); a stop of the same
// run ends them with the run, once no program of it is waited for any more.
TEST_F(StopRequestTest, AStopEndsWhatItsOwnRunLeftRunningAndNothingAnEarlierRunLeft) {
    enum class Later { None, After, Overlapping };
    for (const Later later : {Later::After, Later::Overlapping, Later::None}) {
        SCOPED_TRACE(later == Later::None ? "the same run is stopped"
                     : later == Later::After ? "a later run is stopped"
                                             : "a later run that began while the earlier one was under way is stopped");
        platform::ClearStopRequest();
        std::filesystem::remove(pids);
        setenv("GW_SLEEPING_TOOL_ORPHANS", "1", 1);
        setenv("GW_SLEEPING_TOOL_ENDS_AT_ONCE", "1", 1);
        const unsigned earlier = platform::BeginRunMark();
        unsigned stopped = earlier;
        if (later == Later::Overlapping) {
            // The later run is another thread's; this one works for the earlier.
            std::thread([&stopped] { stopped = platform::BeginRunMark(); }).join();
        }
        EXPECT_EQ(platform::RunProgram({GW_SLEEPING_TOOL_PATH}), 0);
        unsetenv("GW_SLEEPING_TOOL_ORPHANS");
        unsetenv("GW_SLEEPING_TOOL_ENDS_AT_ONCE");
        const std::vector<int> left = testsupport::SleepingToolOrphans(pids);
        ASSERT_EQ(left.size(), 2u);
        for (const int p : left) EXPECT_FALSE(testsupport::ProcessGone(p)) << testsupport::ProcessDescribed(p);
        std::filesystem::remove(pids);
        if (later != Later::None) platform::EndRunMark(earlier);
        if (later == Later::After) stopped = platform::BeginRunMark();
        const platform::WorkForRun forStopped(stopped);
        platform::ProcessHandle tool = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
        ASSERT_TRUE(tool.started());
        const auto [pid, helper] = ToolRunning();
        platform::RequestStop();
        EXPECT_EQ(tool.wait(), 128 + SIGTERM);
        platform::EndProcessesOfRun();
        EXPECT_TRUE(testsupport::ProcessGone(pid)) << testsupport::ProcessDescribed(pid);
        EXPECT_TRUE(testsupport::ProcessGone(helper)) << testsupport::ProcessDescribed(helper);
        for (const int p : left) {
            EXPECT_EQ(testsupport::ProcessGone(p), later == Later::None) << testsupport::ProcessDescribed(p);
            if (!testsupport::ProcessGone(p)) kill(p, SIGKILL);
        }
        platform::EndRunMark(stopped);
    }
}

// A child this process started by other means than StartProgram, in a
// process group of its own, is no part of any run: a stop leaves it running,
// and its status is kept for its own wait, whether it ended before the run
// or ends after the stop.
TEST_F(StopRequestTest, AChildStartedByOtherMeansKeepsRunningAndKeepsItsStatus) {
    EXPECT_EQ(platform::RunProgram({"/bin/true"}), 0);
    int input[2] = {-1, -1};
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const auto spawnInOwnGroup = [&input](const char* script, bool readsInput) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (readsInput) posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        const char* argv[] = {"/bin/sh", "-c", script, nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ) != 0) child = 0;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        return child;
    };
    const pid_t ended = spawnInOwnGroup("exit 7", false);
    const pid_t running = spawnInOwnGroup("read line; exit 7", true);
    close(input[0]);
    ASSERT_GT(ended, 0);
    ASSERT_GT(running, 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);  // ended, not yet waited for
    platform::ProcessHandle tool = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
    ASSERT_TRUE(tool.started());
    ToolRunning();
    platform::RequestStop();
    EXPECT_EQ(tool.wait(), 128 + SIGTERM);
    platform::EndProcessesOfRun();
    EXPECT_FALSE(testsupport::ProcessGone(running)) << testsupport::ProcessDescribed(running);
    close(input[1]);
    for (const pid_t child : {ended, running}) {
        int raw = 0;
        ASSERT_EQ(waitpid(child, &raw, 0), child) << child;
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 7) << child << " " << raw;
    }
}

TEST_F(StopRequestTest, ABatchRunEndsItsProgramAndRunsNoFurtherLine) {
    installRecorder(tmp.path(), "After.exe");
    std::filesystem::copy_file(GW_SLEEPING_TOOL_PATH, tmp / "Plot.exe");
    writeFile(tmp / "run.bat", "cd \"" + tmp.path() + "\"\r\nPlot.exe\r\nAfter.exe\r\nexit\r\n");
    RecorderSession session(tmp / "log");
    platform::ProcessHandle batch = platform::StartBatchFile(tmp / "run.bat");
    ASSERT_TRUE(batch.started());
    ToolRunning();
    platform::RequestStop();
    EXPECT_EQ(batch.wait(), 128 + SIGTERM);
    EXPECT_TRUE(session.runs().empty());
}

// The default, or the signal ignored, is what this test starts from: a test
// program started in the background by a shell finds SIGINT ignored, one
// started by nohup SIGHUP. While they are caught, a write to a standard
// error that has gone does not end the program (SIGPIPE is ignored); the
// last release puts back what was there. SIGINT is caught also when it was
// ignored; a hang-up that was ignored stays ignored, and asks for no stop.
TEST_F(StopRequestTest, CaughtSignalsAskForTheStopAndTheLastReleasePutsTheDefaultBack) {
    struct Row {
        int signal;
        bool foundIgnored;
    };
    for (const Row row : {Row{SIGTERM, false}, Row{SIGINT, false}, Row{SIGHUP, false}, Row{SIGINT, true},
                          Row{SIGHUP, true}}) {
        SCOPED_TRACE(std::to_string(row.signal) + (row.foundIgnored ? ", found ignored" : ", found by default"));
        const bool caught = !(row.signal == SIGHUP && row.foundIgnored);
        struct sigaction found {};
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        struct sigaction start {};
        start.sa_handler = row.foundIgnored ? SIG_IGN : SIG_DFL;
        ASSERT_EQ(sigaction(row.signal, &start, &found), 0);
        platform::ClearStopRequest();
        struct sigaction pipeFound {};
        ASSERT_EQ(sigaction(SIGPIPE, &byDefault, &pipeFound), 0);
        platform::CatchStopSignals();
        platform::CatchStopSignals();
        struct sigaction pipeNow {};
        sigaction(SIGPIPE, nullptr, &pipeNow);
        EXPECT_EQ(pipeNow.sa_handler, SIG_IGN);
        struct sigaction now {};
        sigaction(row.signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler == SIG_IGN, !caught);
        ASSERT_EQ(raise(row.signal), 0);
        EXPECT_EQ(platform::StopRequested(), caught);
        EXPECT_EQ(platform::StopSignal(), caught ? row.signal : 0);
        platform::ReleaseStopSignals();
        sigaction(row.signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN, caught);  // one catch is still held
        platform::ReleaseStopSignals();
        sigaction(row.signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, start.sa_handler);
        sigaction(SIGPIPE, nullptr, &pipeNow);
        EXPECT_EQ(pipeNow.sa_handler, SIG_DFL);
        sigaction(row.signal, &found, nullptr);
        sigaction(SIGPIPE, &pipeFound, nullptr);
    }
}

// How a child that writes past a file-size limit of 1 KiB ("ulimit -f")
// ends, with the signal dispositions it inherits: 0 when its write failed
// (EFBIG) and it went on, else the signal that ended it (-1 when it ended
// otherwise).
int EndOfAWritePastTheSizeLimit(const std::string& file) {
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit limit = {1024, 1024};
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        char block[4096] = {};
        const ssize_t written = ::write(fd, block, sizeof block);
        const ssize_t past = ::write(fd, block, sizeof block);
        ::_exit(written == 1024 && past < 0 && errno == EFBIG ? 0 : 3);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

void OnFileSizeSignal(int) {}

// While the stop signals are caught, a write past the file-size limit fails
// (EFBIG) instead of ending the program; the last release gives SIGXFSZ
// back as it was found: by default a write past the limit ends the writer
// by SIGXFSZ again, and an ignored signal or a handler of the program's
// own is found as it was.
TEST_F(StopRequestTest, TheLastReleaseGivesTheFileSizeSignalBackAsItWasFound) {
    struct Row {
        const char* name;
        void (*found)(int);
    };
    for (const Row row : {Row{"by default", SIG_DFL}, Row{"ignored", SIG_IGN}, Row{"a handler", &OnFileSizeSignal}}) {
        SCOPED_TRACE(row.name);
        struct sigaction start {};
        start.sa_handler = row.found;
        sigemptyset(&start.sa_mask);
        struct sigaction before {};
        ASSERT_EQ(sigaction(SIGXFSZ, &start, &before), 0);
        platform::CatchStopSignals();
        platform::CatchStopSignals();
        struct sigaction now {};
        sigaction(SIGXFSZ, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        EXPECT_EQ(EndOfAWritePastTheSizeLimit(tmp / "held.bin"), 0);
        platform::ReleaseStopSignals();
        sigaction(SIGXFSZ, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);  // one catch is still held
        platform::ReleaseStopSignals();
        sigaction(SIGXFSZ, nullptr, &now);
        EXPECT_EQ(now.sa_handler, row.found);
        if (row.found == SIG_DFL) {
            EXPECT_EQ(EndOfAWritePastTheSizeLimit(tmp / "given-back.bin"), SIGXFSZ);
        }
        sigaction(SIGXFSZ, &before, nullptr);
    }
}

// A process of a run is signalled only while it is the one that started at
// the time the stop read: through a process descriptor where the system has
// them (taken before the start time is checked, so that the id cannot name
// another process between the check and the signal), by id where it has
// none.
TEST_F(StopRequestTest, AProcessIsSignalledOnlyWhileItIsTheOneThatStartedThen) {
#ifdef SYS_pidfd_open
    const int probe = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
#else
    const int probe = -1;
#endif
    const bool systemHasDescriptors = probe >= 0;
    if (probe >= 0) close(probe);
    for (const bool descriptors : {true, false}) {
        SCOPED_TRACE(descriptors ? "with process descriptors" : "without process descriptors");
        platform::UseProcessDescriptors(descriptors);
        const pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        ASSERT_GT(child, 0);
        const unsigned long long start = platform::ProcessStartTime(child);
        ASSERT_GT(start, 0u);
        EXPECT_EQ(platform::SignalProcess(child, start + 1, SIGKILL), platform::SignalSent::NotRunning);
        EXPECT_FALSE(testsupport::ProcessGone(child));
        EXPECT_EQ(platform::SignalProcess(child, start, SIGKILL),
                  descriptors && systemHasDescriptors ? platform::SignalSent::ThroughDescriptor
                                                      : platform::SignalSent::ById);
        int raw = 0;
        ASSERT_EQ(waitpid(child, &raw, 0), child);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL) << raw;
        EXPECT_EQ(platform::SignalProcess(child, start, SIGKILL), platform::SignalSent::NotRunning);
    }
    platform::UseProcessDescriptors(true);
}

}  // namespace
