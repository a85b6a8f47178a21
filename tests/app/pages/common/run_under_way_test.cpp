// How the runs under way end when they are stopped: what a stopped run
// ends, and that a second stop signal cannot cut its end short.
#include "app/pages/common/run_under_way.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/pages/common/unattended.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

bool StopSignalsCaught() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        if (now.sa_handler == SIG_DFL) return false;
    }
    return true;
}

// A stop signal that comes while a stopped run ends what it left running
// (the person presses Ctrl-C twice) asks for the stop again and ends
// nothing at once: the signals stay caught until the program ends, whether
// the end of the last run ends it or the end of an unattended run does.
TEST(RunUnderWay, TheStopSignalsStayCaughtUntilAStoppedRunHasEnded) {
    struct sigaction found[3] = {};
    const int signals[3] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sigaction(signals[i], &byDefault, &found[i]), 0);
    std::vector<bool> caughtAtTheEnd;
    const platform::EndProcessHandler before =
        platform::SetEndProcessHandler([&caughtAtTheEnd](int) { caughtAtTheEnd.push_back(StopSignalsCaught()); });
    {
        pages::RunUnderWay run;
        platform::RequestStop();
        run.end();  // the last run: the program ends here
    }
    pages::EndUnattendedRun(0);  // a batch run's end after its run was stopped
    platform::SetEndProcessHandler(before);
    pages::ClearRunStop();
    EXPECT_EQ(caughtAtTheEnd, (std::vector<bool>{true, true}));
    EXPECT_FALSE(StopSignalsCaught());  // given back once the program did not end (tests)
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &found[i], nullptr);
}

// The stop signals stay caught from the stop to the end of the stopped run,
// also where the end of the last run used to give them back before it ended
// what the run left. A second stop signal that is pending there (blocked in
// the ending thread, as it is while the thread is busy elsewhere) reaches the
// stop's handler when the end takes the signals: had they been given back
// meanwhile, it would have met what the program found at its start (here
// SIGTERM ignored, which drops it; by default it ends the program, 143).
TEST(RunUnderWay, ASecondStopSignalDuringAStoppedRunsEndIsCaught) {
    struct sigaction found {};
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGTERM, &ignored, &found), 0);
    int signalAtTheEnd = -1;
    const platform::EndProcessHandler before = platform::SetEndProcessHandler(
        [&signalAtTheEnd](int) { signalAtTheEnd = platform::StopSignal(); });
    sigset_t term, mask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    {
        pages::RunUnderWay run;
        platform::RequestStop();  // the first stop: the window's close, confirmed
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &mask), 0);
        ASSERT_EQ(pthread_kill(pthread_self(), SIGTERM), 0);  // the second, pending in this thread
        run.end();
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    platform::SetEndProcessHandler(before);
    pages::ClearRunStop();
    sigaction(SIGTERM, &found, nullptr);
    EXPECT_EQ(signalAtTheEnd, SIGTERM);
}

// Two runs overlap: an earlier one (another page's worker) starts a tool
// that leaves a viewer running and ends, and the earlier run ends while a
// later one is under way. The window is closed during the later run: the
// stop ends the later run's program and leaves the viewer the earlier run
// left running.
TEST(RunUnderWay, AStopEndsNothingThatAnOverlappingRunLeftOnceItEnded) {
    testsupport::TempFolder dir;
    const std::string earlierPids = dir.file("earlier pids");
    const std::string laterPids = dir.file("later pids");
    int ended = -1;
    const platform::EndProcessHandler before = platform::SetEndProcessHandler([&ended](int status) { ended = status; });
    std::vector<int> left;
    std::pair<int, int> tool{0, 0};
    {
        std::promise<void> earlierBegun;
        std::promise<void> laterBegun;
        std::thread earlier([&] {
            pages::RunUnderWay run;
            earlierBegun.set_value();
            laterBegun.get_future().wait();
            setenv("GW_SLEEPING_TOOL_ORPHANS", "1", 1);
            setenv("GW_SLEEPING_TOOL_ENDS_AT_ONCE", "1", 1);
            setenv(testsupport::kSleepingToolPidsVariable, earlierPids.c_str(), 1);
            EXPECT_EQ(platform::RunProgram({GW_SLEEPING_TOOL_PATH}), 0);
            unsetenv("GW_SLEEPING_TOOL_ORPHANS");
            unsetenv("GW_SLEEPING_TOOL_ENDS_AT_ONCE");
            unsetenv(testsupport::kSleepingToolPidsVariable);
        });
        earlierBegun.get_future().wait();
        pages::RunUnderWay later;
        laterBegun.set_value();
        earlier.join();
        left = testsupport::SleepingToolOrphans(earlierPids);
        ASSERT_EQ(left.size(), 2u);
        for (const int p : left) EXPECT_FALSE(testsupport::ProcessGone(p)) << testsupport::ProcessDescribed(p);
        setenv(testsupport::kSleepingToolPidsVariable, laterPids.c_str(), 1);
        platform::ProcessHandle program = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
        unsetenv(testsupport::kSleepingToolPidsVariable);
        ASSERT_TRUE(program.started());
        EXPECT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(laterPids).empty(); }));
        tool = testsupport::SleepingToolRuns(laterPids).at(0);
        EXPECT_TRUE(pages::StopRunsAndEndProgram());  // the close, confirmed
        EXPECT_EQ(program.wait(), 128 + SIGTERM);
    }
    platform::SetEndProcessHandler(before);
    pages::ClearRunStop();
    EXPECT_EQ(ended, pages::kStoppedRunStatus);
    EXPECT_TRUE(testsupport::ProcessGone(tool.first)) << testsupport::ProcessDescribed(tool.first);
    EXPECT_TRUE(testsupport::ProcessGone(tool.second)) << testsupport::ProcessDescribed(tool.second);
    for (const int p : left) {
        EXPECT_FALSE(testsupport::ProcessGone(p)) << testsupport::ProcessDescribed(p);
        if (!testsupport::ProcessGone(p)) kill(p, SIGKILL);
    }
}

}  // namespace
