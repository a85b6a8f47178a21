// The batch dispatcher as the main dialog runs it at the end of its set-up:
// a batch command line hides the window, and a command line the program
// cannot run ends the process with a non-zero status instead of waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pages/nmea_kml/nema_batch.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/process.h"
#include "platform/ui/driver.h"
#include "platform/ui/window_model.h"

namespace {

struct Case {
    std::vector<const char*> words;
    std::vector<int> endStatus;  // empty: the process is not ended by the dispatcher
    bool hidden;
};

TEST(BatchRunTest, CommandLinesEndRefusedOrShowTheWindow) {
    resources::RegisterResources();
    const Case cases[] = {
        {{"quorvix"}, {}, false},
        {{"quorvix", "a", "static"}, {}, false},                            // two arguments: no batch mode
        {{"quorvix", "a", "b", "nothing"}, {kExitNoMode}, true},             // no keyword
        {{"quorvix", "a", "b", "RUN_STATIC_1"}, {kExitNoMode}, true},        // too few for "static"
        {{"quorvix", "no such.log", "1", "2", "3", "kml"}, {kNemaExitFailed}, true},  // the log is not there
        {{"quorvix", "-CT", "-PATH", "/nonexistent/x"}, {1}, true},  // no configuration: the page refuses
        {{"quorvix", "-RS", "-X", "/tmp/x"}, {kExitNoMode}, true},
    };
    for (const Case& c : cases) {
        std::vector<int> ended;
        auto previous = platform::SetEndProcessHandler([&](int status) { ended.push_back(status); });
        platform::SetCommandLine(static_cast<int>(c.words.size()), c.words.data());
        {
            platform::HeadlessDriver driver;
            CPelmoraDlg dialog;
            ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
            EXPECT_EQ(ended, c.endStatus) << c.words.back();
            EXPECT_EQ((dialog.GetExStyle() & WS_EX_TOOLWINDOW) != 0, c.hidden) << c.words.back();
            dialog.DestroyWindow();
        }
        platform::SetEndProcessHandler(previous);
    }
    const char* plain[] = {"quorvix"};
    platform::SetCommandLine(1, plain);
}

}  // namespace
