/*
 * Checks the about box from the outside: which document address it shows, how the opener program
 * is called, and what becomes of the processes an opener leaves behind. Settings reach the box
 * through environment variables, which ScopedEnv sets for one block and then puts back. Because
 * DoModal blocks, each test registers its action with the headless driver first and looks at the
 * outcome after the box has closed. The last test also replaces the process-wide end handler and
 * clears the stop request, so its two passes do not affect each other.
 */
#include "app/shell/about_dlg.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/common/run_under_way.h"
#include "app/resources/resources.h"
#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/ui/driver.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

class ScopedEnv {
public:
    // A null value removes the variable for the scope. The old text is copied before the change,
    // because the pointer from getenv may not survive setenv; had_ tells a variable that was empty
    // from one that was not set.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Not copied, so the name must outlive the object: the destructor still reads it.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(AboutDlgTest, TheAddressIsASettingShownInTheBox) {
    resources::RegisterResources();
    {
        ScopedEnv address("QUORVIX_DOCUMENT_ADDRESS", nullptr);
        EXPECT_EQ(DocumentAddress(), kDefaultDocumentAddress);
    }
    // Spaces and shell characters must come through unchanged.
    ScopedEnv address("QUORVIX_DOCUMENT_ADDRESS", "https://docs.example.test/a b?x=$(y)");
    platform::HeadlessDriver driver;
    CString shown;
    driver.onModalDialog([&](CDialog& box) { box.GetDlgItemText(1128, shown); });
    CAboutDlg about;
    about.DoModal();
    EXPECT_EQ(shown, "https://docs.example.test/a b?x=$(y)");
}

TEST(AboutDlgTest, TheOpenerGetsTheAddressAsOneArgumentAndItsFailureIsShown) {
    resources::RegisterResources();
    ScopedEnv address("QUORVIX_DOCUMENT_ADDRESS", "https://docs.example.test/a b;rm -rf x");
    struct Case { const char* opener; bool fails; };
    // The first path cannot be started and must give one message; the second starts and exits with
    // 0, so the list of messages must stay empty.
    const Case cases[] = {{"/nonexistent/opener", true}, {"/bin/true", false}};
    for (const Case& c : cases) {
        ScopedEnv opener("QUORVIX_DOCUMENT_OPENER", c.opener);
        EXPECT_EQ(DocumentOpenerCommand("https://x"), (std::vector<std::string>{c.opener, "https://x"}));
        platform::HeadlessDriver driver;
        driver.onModalDialog([&](CDialog& box) { driver.click(&box, 1087); });
        CAboutDlg about;
        about.DoModal();
        EXPECT_EQ(driver.messageTexts(),
                  c.fails ? std::vector<std::string>{"IE Address Error, you need to copy the link to your browser to get document"}
                          : std::vector<std::string>{})
            << c.opener;
    }
}

// The opener starts a viewer and ends; the viewer is the person's, not a
// run's: a run stopped after it ends its own program and what that started,
// and leaves the viewer (and the job the opener left in its own session)
// running, whether the opener was started before the run began or while it
// was under way (the -AUTO page's copies run, and the person opens the
// document meanwhile).
TEST(AboutDlgTest, AViewerTheOpenerLeftOutlivesTheStopOfARun) {
    resources::RegisterResources();
    for (const bool duringTheRun : {false, true}) {
        SCOPED_TRACE(duringTheRun ? "opened while the run is under way" : "opened before the run");
        testsupport::TempFolder dir;
        // Separate files keep the opener's processes apart from those of the run, which must meet
        // opposite fates.
        const std::string openerPids = dir.file("opener pids");
        const std::string runPids = dir.file("run pids");
        int ended = -1;
        // Records the status instead of letting the stop end the test program. The handler refers
        // to a local variable, so the earlier one is put back before that goes out of scope.
        const platform::EndProcessHandler before =
            platform::SetEndProcessHandler([&ended](int status) { ended = status; });
        std::vector<int> viewers;
        std::pair<int, int> tool{0, 0};
        {
            // Declared outside the opener's block so that the run can begin before or after it and
            // still last until the stop.
            std::optional<pages::RunUnderWay> run;
            if (duringTheRun) run.emplace();
            {
                ScopedEnv opener("QUORVIX_DOCUMENT_OPENER", GW_SLEEPING_TOOL_PATH);
                ScopedEnv pids(testsupport::kSleepingToolPidsVariable, openerPids.c_str());
                ScopedEnv leaves("GW_SLEEPING_TOOL_ORPHANS", "1");
                ScopedEnv ends("GW_SLEEPING_TOOL_ENDS_AT_ONCE", "1");
                platform::HeadlessDriver driver;
                driver.onModalDialog([&](CDialog& box) { driver.click(&box, 1087); });
                CAboutDlg about;
                about.DoModal();
                EXPECT_TRUE(driver.messageTexts().empty());
                ASSERT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(openerPids).empty(); }));
                const auto [openerPid, helper] = testsupport::SleepingToolRuns(openerPids)[0];
                // The init-capture is there because a structured binding cannot be captured
                // directly before C++20.
                EXPECT_TRUE(
                    testsupport::PollUntil([openerPid = openerPid] { return testsupport::ProcessGone(openerPid); }));
                viewers = testsupport::SleepingToolOrphans(openerPids);
            }
            ASSERT_EQ(viewers.size(), 2u);
            for (const int v : viewers) EXPECT_FALSE(testsupport::ProcessGone(v)) << testsupport::ProcessDescribed(v);

            if (!duringTheRun) run.emplace();
            ScopedEnv pids(testsupport::kSleepingToolPidsVariable, runPids.c_str());
            platform::ProcessHandle program = platform::StartProgram({GW_SLEEPING_TOOL_PATH});
            ASSERT_TRUE(program.started());
            EXPECT_TRUE(testsupport::PollUntil([&] { return !testsupport::SleepingToolRuns(runPids).empty(); }));
            tool = testsupport::SleepingToolRuns(runPids).at(0);
            platform::RequestStop();
            // The shell's convention for death by a signal: SIGTERM is 15, so 143.
            EXPECT_EQ(program.wait(), 128 + SIGTERM);
        }
        platform::SetEndProcessHandler(before);
        // The stop request would otherwise still stand when the second pass begins.
        pages::ClearRunStop();
        EXPECT_EQ(ended, pages::kStoppedRunStatus);
        EXPECT_TRUE(testsupport::ProcessGone(tool.first)) << testsupport::ProcessDescribed(tool.first);
        EXPECT_TRUE(testsupport::ProcessGone(tool.second)) << testsupport::ProcessDescribed(tool.second);
        for (const int v : viewers) {
            EXPECT_FALSE(testsupport::ProcessGone(v)) << testsupport::ProcessDescribed(v);
            // The viewers are meant to survive, so the test must end them itself.
            if (!testsupport::ProcessGone(v)) kill(v, SIGKILL);
        }
    }
}

}  // namespace
