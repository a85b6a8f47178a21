// A run held in one of its own message boxes, in the real window: the
// "Noise" page's batch file that failed, the "Nema" page's log that failed.
// SIGTERM then takes the box away without a click, the run goes no further
// (the noise plotter is not started, the next log makes no track) and the
// program ends with 5, as it does while a run waits for an outside program.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/common/run_under_way.h"
#include "app/pages/nmea_kml/nema_page.h"
#include "app/pages/noise/noise_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/user_dialog_probe.h"
#include "platform/gtk/user_dialogs_gtk.h"
#include "platform/ui/input.h"
#include "platform/ui/user_dialogs.h"
#include "tests/gtk/test_display.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/hang_limit.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using platform::gtk::RunLoopFor;
using platform::gtk::RunLoopUntil;
namespace probe = platform::gtk::probe;

class RunBoxStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gtktest::OpenTestDisplay(&why)) GTEST_SKIP() << why;
        platform::gtk::InstallBackend();
        setUp = true;
        resources::RegisterResources();
        dialogsBefore = platform::SetUserDialogs(nullptr);
        platform::gtk::InstallUserDialogs();
        platform::gtk::SetOwnerWindowResolver(&platform::gtk::TopLevelWindowOf);
        endBefore = platform::SetEndProcessHandler([this](int status) { ended.push_back(status); });
        folder = gtktest::OutputFolder() + "/run_box_stop_" + std::to_string(getpid());
        work = folder + "/work";
        logs = folder + "/logs";
        ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
        ASSERT_TRUE(platform::createFolderTree(work + "/EXE"));
        ASSERT_TRUE(platform::createFolderTree(logs));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "");
        before = platform::currentFolder();
    }
    void TearDown() override {
        if (!setUp) return;
        if (started) dialog.DestroyWindow();
        RunLoopFor(100ms);
        if (!before.empty()) {
            EXPECT_EQ(::chdir(before.c_str()), 0);
        }
        ClearRealValueTable();
        platform::SetEndProcessHandler(endBefore);
        pages::ClearRunStop();
        platform::SetUserDialogs(dialogsBefore);
    }

    // The main dialog as the program starts it, in the working folder.
    void StartMainDialog(int tab) {
        ASSERT_EQ(::chdir(work.c_str()), 0);
        const char* words[] = {"quorvix"};
        platform::SetCommandLine(1, words);
        ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
        started = true;
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(platform::input::SelectTab(dialog.m_TabCtrl.m_hWnd, tab));
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                auto* w = static_cast<GtkWidget*>(platform::gtk::OuterWidgetOf(dialog.m_hWnd));
                return w && gtk_widget_get_mapped(w) && gdk_window_is_viewable(gtk_widget_get_window(w));
            },
            testsupport::kHangLimit));
        // Nothing asked at set-up (a missing table or program would ask).
        const auto shown = probe::Shown();
        ASSERT_FALSE(shown.has_value()) << shown->text;
    }

    // Runs `process` (a page's "Process", which returns when its run is
    // over) with SIGTERM sent to this program once a box whose text begins
    // with `boxStart` is up. Only a hang keeps the box up past the hang
    // limit: the box is then taken away, and the test fails.
    void RunStoppedInItsBox(const std::string& boxStart, const std::function<void()>& process) {
        probe::WhenShown(
            [&](const probe::ShownDialog& shown) {
                if (shown.text.rfind(boxStart, 0) != 0) return false;
                boxText = shown.text;
                return true;
            },
            [] { ::kill(::getpid(), SIGTERM); });
        const guint guard = g_timeout_add(
            static_cast<guint>(std::chrono::milliseconds(testsupport::kHangLimit).count()),
            +[](gpointer data) -> gboolean {
                *static_cast<bool*>(data) = true;
                probe::DestroyAll();
                return G_SOURCE_CONTINUE;  // and every box the run shows after it
            },
            &boxOutlivedTheStop);
        ::testing::internal::CaptureStderr();
        process();
        const std::string err = ::testing::internal::GetCapturedStderr();
        g_source_remove(guard);
        EXPECT_NE(err.find("quorvix: SIGTERM: the run was stopped while its message box was up; the box was closed "
                           "unanswered, nothing more was started"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(boxText.has_value()) << "no box beginning with \"" << boxStart << "\" came up";
        EXPECT_FALSE(boxOutlivedTheStop) << "the box stayed up after SIGTERM until it was taken away";
        EXPECT_EQ(ended, std::vector<int>{pages::kStoppedRunStatus});
        const auto shown = probe::Shown();
        EXPECT_FALSE(shown.has_value()) << shown->text;
    }

    bool setUp = false;
    platform::UserDialogService* dialogsBefore = nullptr;
    platform::EndProcessHandler endBefore;
    std::vector<int> ended;
    std::string folder, work, logs, before;
    CPelmoraDlg dialog;
    bool started = false;
    std::optional<std::string> boxText;
    bool boxOutlivedTheStop = false;
};

std::string Gga(const std::string& time) {
    return testsupport::NmeaSentence({"GPGGA", time, "3012.3456", "N", "11412.3456", "E", "4", "10", "0.9", "20.5",
                                      "M", "-8.5", "M", "1", "0000"});
}

TEST_F(RunBoxStopTest, NoisePageStoppedInItsFailedBatchFileBoxStartsNoPlotterAndEndsWithFive) {
    // The noise processor fails (ends with 3), so its batch file fails and
    // the run says so in a box; the plotter would come next.
    for (const char* program : {"Trevanik.exe", "Vimbrel.exe"})
        ASSERT_TRUE(platform::copyFile(GW_NOISE_STAND_IN_PATH, work + "/EXE/" + program, false));
    const std::string record = folder + "/record.txt";
    setenv("GW_NOISE_STAND_IN_RECORD", record.c_str(), 1);
    setenv("GW_NOISE_STAND_IN_FAILS", "Trevanik.exe", 1);
    ASSERT_NO_FATAL_FAILURE(StartMainDialog(2));
    GenNoise* page = dialog.m_pNoise;
    ASSERT_NE(page, nullptr);
    for (const char* name : {"base.bin", "rover.bin"}) {
        testsupport::writeWholeFile(logs + "/" + name, "log");
        ASSERT_TRUE(page->AddBinaryFile((logs + "/" + name).c_str()));
    }
    ASSERT_TRUE(platform::input::DoubleClickListRow(page->FileList.m_hWnd, 0));
    ASSERT_TRUE(platform::input::DoubleClickListRow(page->FileList.m_hWnd, 1));
    ASSERT_EQ(page->PairMemberCount, 2);

    RunStoppedInItsBox("the batch file ", [&] { page->OnBnClickedProcess(); });
    if (boxText) {
        EXPECT_NE(boxText->find("ended with status"), std::string::npos) << *boxText;
    }
    const std::string runs = platform::fileExists(record) ? testsupport::readWholeFile(record) : "";
    EXPECT_NE(runs.find("Trevanik.exe"), std::string::npos) << runs;
    EXPECT_EQ(runs.find("Vimbrel.exe"), std::string::npos) << runs;
    unsetenv("GW_NOISE_STAND_IN_RECORD");
    unsetenv("GW_NOISE_STAND_IN_FAILS");
}

TEST_F(RunBoxStopTest, NemaPageStoppedInItsFailedLogBoxMakesNoMoreTracksAndEndsWithFive) {
    ASSERT_NO_FATAL_FAILURE(StartMainDialog(5));
    Nema* page = dialog.m_pNema;
    ASSERT_NE(page, nullptr);
    const std::string noPosition = logs + "/nopos.log", good = logs + "/good.log";
    testsupport::writeWholeFile(noPosition, "no position here\n");
    testsupport::writeWholeFile(good, Gga("120000.00") + Gga("120001.00"));
    for (const std::string& log : {noPosition, good}) {
        ASSERT_TRUE(page->AddLogFile(log.c_str()));
        page->m_dataType[page->m_fileCount - 1] = 2;  // "OnlyGGA"
    }

    RunStoppedInItsBox("Fail To Process " + noPosition, [&] { page->OnProcess(); });
    // The box says why the log failed.
    if (boxText) {
        EXPECT_NE(boxText->find("holds no GGA position"), std::string::npos) << *boxText;
    }
    EXPECT_FALSE(platform::fileExists(logs + "/good_Mix_GGA.kml"));
    EXPECT_FALSE(platform::fileExists(logs + "/good_Mix.log"));
}

// The "Get Data" run is a run as the KML run is: its failed log's box is
// one of its waits, and the stop ends it there.
TEST_F(RunBoxStopTest, NemaPageGetDataStoppedInItsFailedLogBoxEndsWithFive) {
    ASSERT_NO_FATAL_FAILURE(StartMainDialog(5));
    Nema* page = dialog.m_pNema;
    ASSERT_NE(page, nullptr);
    const std::string twoDollars = logs + "/two.log", good = logs + "/good.log";
    testsupport::writeWholeFile(twoDollars, Gga("120000.00") + "$GPGGA,1$\n");
    testsupport::writeWholeFile(good, Gga("120000.00"));
    for (const std::string& log : {twoDollars, good}) ASSERT_TRUE(page->AddLogFile(log.c_str()));
    page->CheckDlgButton(Nema::IDC_KML, 0);
    page->CheckDlgButton(Nema::IDC_GGA, 1);

    RunStoppedInItsBox("Fail To Process " + twoDollars, [&] { page->OnProcess(); });
    if (boxText) {
        EXPECT_NE(boxText->find("holds more than one \"$\" in its line 2"), std::string::npos) << *boxText;
    }
    EXPECT_FALSE(platform::fileExists(logs + "/good_GGA.log"));
}

}  // namespace
