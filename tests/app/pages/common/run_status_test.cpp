// The one status rule of every run: a loss (5) wins over a missing outside
// program (4); an outside program that ended with anything but 0, or could
// not be started, is a loss named with its status (or, once the run is being
// stopped, as ended by the stop).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pages/common/run_status.h"
#include "platform/base/stop_request.h"

namespace {

TEST(RunStatus, ALossWinsOverAMissingProgramAndEveryProgramMustEndWithZero) {
    pages::RunStatus none;
    EXPECT_EQ(none.Status(), 0);
    none.ProgramEnded("Caskaro.exe", 0);
    EXPECT_EQ(none.Status(), 0);

    pages::RunStatus run;
    run.Missing("Caskaro.exe not found: /w/EXE/Caskaro.exe");
    EXPECT_EQ(run.Status(), 4);
    run.ProgramEnded("Molvane.exe", 3);
    run.ProgramEnded("Gristane.exe", -1);
    EXPECT_EQ(run.Status(), 5);
    EXPECT_EQ(run.Texts(), (std::vector<std::string>{"Molvane.exe ended with status 3", "Cannot start Gristane.exe",
                                                     "Caskaro.exe not found: /w/EXE/Caskaro.exe"}));
}

// A program that the stop of the run ended did not fail: its status is told
// as the stop's doing (the run still ends as stopped, with its own status).
TEST(RunStatus, AProgramEndedByTheStopIsNotToldAsItsFailure) {
    pages::RunStatus before;
    before.ProgramEnded("Zembrik.exe", 143);
    EXPECT_EQ(before.Texts(), std::vector<std::string>{"Zembrik.exe ended with status 143"});
    platform::RequestStop();
    pages::RunStatus stopped;
    stopped.ProgramEnded("Zembrik.exe", 137);
    const std::string told = pages::ProgramEndText("The plotting program", 143);
    platform::ClearStopRequest();
    EXPECT_EQ(stopped.Status(), 5);
    EXPECT_EQ(stopped.Texts(), std::vector<std::string>{"Zembrik.exe was ended when the run was stopped"});
    EXPECT_EQ(told, "The plotting program was ended when the run was stopped");
}

TEST(RunStatus, TheWorseOfTwoStatuses) {
    struct Case {
        int a, b, worse;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 4, 4}, {4, 5, 5}, {5, 4, 5}, {1, 4, 1}, {5, 1, 5}, {0, 1, 1}, {2, 4, 2}, {137, 4, 137}, {5, 137, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(pages::WorseRunStatus(c.a, c.b), c.worse) << c.a << " " << c.b;
}

}  // namespace
