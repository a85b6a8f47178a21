// How the runs under way end when they are stopped: what a stopped run
// ends, and that a second stop signal cannot cut its end short.
#include "app/pages/common/run_under_way.h"

#include <gtest/gtest.h>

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

}  // namespace
