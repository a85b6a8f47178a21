// A run held in one of its own message boxes, in the real window: the
// "Noise" page's batch file that failed, the "Nema" page's log that failed.
// SIGTERM then takes the box away without a click, the run goes no further
// (the noise plotter is not started, the next log makes no track) and the
// program ends with 5, as it does while a run waits for an outside program.
// And a run held in the window's thread by another run's lock on the folder
// its pair goes in: the window shows the wait and its close still asks.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
#include "tests/gtk/x_pointer.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/hang_limit.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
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
        stopWords = err;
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
    std::string stopWords;  // standard error of the run RunStoppedInItsBox stopped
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

// A stop while the last log's failure box is up: the box is what it ended.
// The words say so, and that no log was left out (the last one was taken
// to its end), never that the files the run made are in place: the failed
// log made none. Also when an earlier log made its pair.
TEST_F(RunBoxStopTest, NemaPageStoppedInItsLastLogsBoxSaysNoFileOfItIsInPlace) {
    ASSERT_NO_FATAL_FAILURE(StartMainDialog(5));
    Nema* page = dialog.m_pNema;
    ASSERT_NE(page, nullptr);
    const struct Row {
        const char* what;
        bool goodLogFirst;
    } rows[] = {{"the only log", false}, {"the log after a good one", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = logs + "/" + row.what;
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string good = folder + "/good.log", noPosition = folder + "/nopos.log";
        testsupport::writeWholeFile(good, Gga("120000.00") + Gga("120001.00"));
        testsupport::writeWholeFile(noPosition, "no position here\n");
        std::vector<std::string> listed = {noPosition};
        if (row.goodLogFirst) listed.insert(listed.begin(), good);
        ASSERT_EQ(page->m_fileCount, 0);  // the run before cleared its list
        for (const std::string& log : listed) {
            ASSERT_TRUE(page->AddLogFile(log.c_str()));
            page->m_dataType[page->m_fileCount - 1] = 2;  // "OnlyGGA"
        }

        RunStoppedInItsBox("Fail To Process " + noPosition, [&] { page->OnProcess(); });
        EXPECT_NE(stopWords.find("the box was closed unanswered, nothing more was started, no log was left out"),
                  std::string::npos)
            << stopWords;
        EXPECT_EQ(stopWords.find("in place"), std::string::npos) << stopWords;
        EXPECT_FALSE(platform::fileExists(folder + "/nopos_Mix.log"));
        EXPECT_FALSE(platform::fileExists(folder + "/nopos_Mix_GGA.kml"));
        EXPECT_EQ(platform::fileExists(folder + "/good_Mix_GGA.kml"), row.goodLogFirst);
        pages::ClearRunStop();
        ended.clear();
        boxText.reset();
    }
}

// Another run's hold on a folder: a process of its own that takes the
// folder's flock and keeps it until it is let go, or this test ends.
class FolderHold {
public:
    explicit FolderHold(const std::string& folder) {
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        if (::pipe2(release, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const char taken = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
            if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
            char ignored = 0;
            while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char taken = 0;
        held_ = pid_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == '1';
        ::close(ready[0]);
    }
    ~FolderHold() { letGo(); }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    bool held() const { return held_; }
    // The holder ends: the system lets go of its lock.
    void letGo() {
        std::lock_guard lock(mutex_);
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }

private:
    std::mutex mutex_;
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// The "Nema" page's KML run waits in the window's thread while another run
// holds the folder its pair goes in. The window shows the wait in the
// page's status text and the title bar's close asks. Confirmed, the wait
// ends at once: 5, the stop named with the wait, no pair placed. Declined,
// the run goes on and places its pair once the hold is let go.
TEST_F(RunBoxStopTest, NemaPagesWaitForAnotherRunsLockShowsInItsStatusAndTheCloseAsks) {
    ASSERT_NO_FATAL_FAILURE(StartMainDialog(5));
    Nema* page = dialog.m_pNema;
    ASSERT_NE(page, nullptr);
    HWND statusWindow = nullptr;
    page->GetDlgItem(Nema::IDC_STATUS, &statusWindow);
    auto* status = static_cast<GtkWidget*>(platform::gtk::WidgetOf(statusWindow));
    ASSERT_TRUE(status != nullptr && GTK_IS_LABEL(status));
    const unsigned long mainWindow = gtktest::XWindowOf(dialog.m_hWnd);
    ASSERT_NE(mainWindow, 0u);
    const struct Row {
        const char* what;
        const char* answer;
        bool stops;
    } rows[] = {{"confirmed", "OK", true}, {"declined", "Cancel", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = logs + "/held " + row.what;
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, Gga("120000.00") + Gga("120001.00"));
        ASSERT_EQ(page->m_fileCount, 0);  // the run before cleared its list
        ASSERT_TRUE(page->AddLogFile(log.c_str()));
        page->m_dataType[page->m_fileCount - 1] = 2;  // "OnlyGGA"
        FolderHold hold(folder);
        ASSERT_TRUE(hold.held());

        // What the window shows in the status while the run waits, looked
        // at from the window's thread.
        struct Look {
            GtkWidget* status = nullptr;
            std::string wanted;
            std::mutex mutex;
            std::string shown;
            std::atomic<bool> seen{false};
        } look;
        look.status = status;
        look.wanted = "waiting for another run that holds " + folder;
        const guint looker = g_timeout_add(
            20,
            +[](gpointer data) -> gboolean {
                auto* l = static_cast<Look*>(data);
                const std::string text = gtk_label_get_text(GTK_LABEL(l->status));
                if (!l->seen && text.find(l->wanted) != std::string::npos) {
                    std::lock_guard lock(l->mutex);
                    l->shown = text;
                    l->seen = true;
                }
                return G_SOURCE_CONTINUE;
            },
            &look);
        // Shared with the answers, which outlive this row when a box never came.
        struct Answers {
            std::atomic<bool> asked{false}, answered{false}, succeeded{false};
        };
        const auto answers = std::make_shared<Answers>();
        probe::WhenShown([](const probe::ShownDialog& d) { return d.text.rfind("A run is under way", 0) == 0; },
                         [answers, answer = row.answer] {
                             answers->asked = true;
                             answers->answered = probe::ClickButton(answer);
                         });
        if (!row.stops) {
            probe::WhenShown([](const probe::ShownDialog& d) { return d.text == "Generate KML File Successfully!"; },
                             [answers] { answers->succeeded = probe::ClickButton("OK"); });
        }
        // The person closes the window once it shows the wait, and the
        // holder lets go once the question is answered (or never came: the
        // test then fails instead of hanging).
        std::thread person([&] {
            if (testsupport::PollUntil([&] { return look.seen.load(); })) {
                gtktest::CloseFromTheTitleBar(mainWindow);
                testsupport::PollUntil([&] { return answers->answered.load(); });
            }
            hold.letGo();
        });
        ::testing::internal::CaptureStderr();
        page->OnProcess();
        const std::string err = ::testing::internal::GetCapturedStderr();
        hold.letGo();
        person.join();
        g_source_remove(looker);

        EXPECT_TRUE(look.seen) << "the status never named the wait: " << gtk_label_get_text(GTK_LABEL(status));
        {
            std::lock_guard lock(look.mutex);
            EXPECT_EQ(look.shown, "Status: Generate KML File of  the 1 File... " + look.wanted);
        }
        EXPECT_TRUE(answers->asked) << "the close did not ask";
        EXPECT_TRUE(answers->answered);
        const bool placed = platform::fileExists(folder + "/drive_Mix.log");
        EXPECT_EQ(platform::fileExists(folder + "/drive_Mix_GGA.kml"), placed);
        if (row.stops) {
            EXPECT_EQ(ended, std::vector<int>{pages::kStoppedRunStatus});
            EXPECT_NE(err.find("quorvix: the window was closed during the run: it was stopped while it waited for "
                               "another run placing the same files; nothing of its own was placed"),
                      std::string::npos)
                << err;
            EXPECT_FALSE(placed);
        } else {
            EXPECT_EQ(ended, std::vector<int>{});
            EXPECT_TRUE(answers->succeeded) << err;
            EXPECT_TRUE(placed);
            EXPECT_EQ(err.find("stopped"), std::string::npos) << err;
        }
        const auto shown = probe::Shown();
        EXPECT_FALSE(shown.has_value()) << shown->text;
        pages::ClearRunStop();
        ended.clear();
    }
}

}  // namespace
