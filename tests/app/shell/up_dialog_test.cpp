#include "app/shell/up_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "platform/ui/driver.h"
#include "platform/ui/input.h"
#include "platform/ui/window_model.h"
#include "tests/support/hang_limit.h"

namespace {

constexpr INT_PTR kCancelledCode = 0x10002;  // low word 2 (Cancel), high word 1

// Every status text and bar position the progress window shows, in order.
class ProgressRecorder : public platform::ModelObserver {
public:
    ProgressRecorder() { platform::AddModelObserver(this); }
    ~ProgressRecorder() override { platform::RemoveModelObserver(this); }
    void windowChanged(platform::WindowState& w, platform::Change change) override {
        if (!w.parent || w.parent->templateId != resources::IDD_PROGRESS) return;
        std::lock_guard lock(mutex_);
        if (w.id == 1026 && change == platform::Change::Text) texts_.push_back(w.text);
        if (w.id == 1018 && change == platform::Change::Progress) positions_.push_back(w.position);
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    std::vector<int> positions() {
        std::lock_guard lock(mutex_);
        return positions_;
    }
    bool sawText(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (const std::string& t : texts_)
            if (t == text) return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<int> positions_;
};

class UPDialogTest : public ::testing::Test {
protected:
    void SetUp() override { resources::RegisterResources(); }

    // Waits in the modal window until it has its end code.
    void waitForEnd() {
        driver.onModalDialog([&](CDialog& d) {
            auto& window = dynamic_cast<CUPDialogWindow&>(d);
            EXPECT_TRUE(driver.pumpUntil([&] { return window.HasEnded(); }));
        });
    }

    platform::HeadlessDriver driver;
    ProgressRecorder recorder;
};

// Counts while the window runs until Cancel is asked, then says it saw it.
// Once `hush` is set it stops reporting and says so with `quiet`: nothing it
// sends is then on its way to the window. `lingerUntil` stands for the time
// a real job needs to stop: after Cancel it returns only once that holds.
struct CancellableJob {
    std::atomic<const UPDialogThreadData*> data{nullptr};
    std::atomic<bool> started{false};
    std::atomic<bool> hush{false};
    std::atomic<bool> quiet{false};
    std::atomic<bool> sawTerminate{false};
    std::atomic<bool> returned{false};
    std::function<bool()> lingerUntil;
};

// Polls `done` without pumping until it holds or the hang limit has passed.
bool PollUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kHangLimit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

BOOL runUntilCancelled(const UPDialogThreadData* data) {
    auto* job = static_cast<CancellableJob*>(data->pUserProcParam);
    job->data = data;
    job->started = true;
    for (int i = 0; !data->bTerminate; i = (i + 1) % 100) {
        if (job->hush) job->quiet = true;
        else UpdateProgress(data, "Working", i);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    job->sawTerminate = true;
    if (job->lingerUntil) PollUntil(job->lingerUntil);
    job->returned = true;
    return TRUE;
}

BOOL returnTrueAtOnce(const UPDialogThreadData*) { return TRUE; }

// Returns TRUE once the flag the caller's data points to is set.
BOOL waitForGo(const UPDialogThreadData* data) {
    auto* go = static_cast<std::atomic<bool>*>(data->pUserProcParam);
    while (!*go && !data->bTerminate) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return data->bTerminate ? FALSE : TRUE;
}

TEST_F(UPDialogTest, TheFunctionsResultIsTheEndCode) {
    struct Case {
        const char* name;
        UPDialogUserProc proc;
        int first;
        INT_PTR code;
        std::vector<std::string> texts;  // after the emptied status text
        std::vector<int> positions;      // after the reset to 0
    };
    const Case cases[] = {
        {"CountingDemo", &CountingDemo, 97, 1, {"Counting..97", "Counting..98", "Counting..99", "Done !!"},
         {97, 98, 99, 100}},
        {"CountingDemoAgain", &CountingDemoAgain, 99, 1, {"Counting..99", "Done !!"}, {99, 100}},
        {"CountingDemoToFortySeven", &CountingDemoToFortySeven, 45, 2, {"Counting..45", "Counting..46"},
         {45, 46}},
        {"no function", nullptr, 0, 2, {}, {}},
        {"no reports", &returnTrueAtOnce, 0, 1, {}, {}},
    };
    for (const Case& c : cases) {
        ProgressRecorder seen;
        int first = c.first;
        CUPDialog dialog(nullptr, c.proc, &first, "Counting", TRUE);
        waitForEnd();
        EXPECT_EQ(dialog.Show(), c.code) << c.name;
        std::vector<std::string> texts = seen.texts();
        ASSERT_FALSE(texts.empty()) << c.name;
        EXPECT_EQ(texts.front(), "") << c.name;  // "Static" is emptied at the start
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), c.texts) << c.name;
        std::vector<int> positions = seen.positions();
        // SetPos(0) on a fresh bar changes nothing, so only the reported positions appear
        EXPECT_EQ(positions, c.positions) << c.name;
    }
    EXPECT_EQ(driver.modalDialogsShown(), std::vector<UINT>(5, resources::IDD_PROGRESS));
}

TEST_F(UPDialogTest, TheWindowShowsTheTitleCutTo255Bytes) {
    const std::string longTitle(300, 't');
    CString caption, button;
    bool cancelEnabled = false;
    std::atomic<bool> go{false};
    driver.onModalDialog([&](CDialog& d) {
        d.GetWindowText(caption);
        d.GetDlgItemText(IDCANCEL, button);
        cancelEnabled = d.GetDlgItem(IDCANCEL)->IsWindowEnabled();
        go = true;
        auto& window = dynamic_cast<CUPDialogWindow&>(d);
        EXPECT_TRUE(driver.pumpUntil([&] { return window.HasEnded(); }));
    });
    CUPDialog dialog(nullptr, &waitForGo, &go, longTitle.c_str(), TRUE);
    EXPECT_EQ(dialog.Show(), 1);
    EXPECT_EQ(caption.str(), std::string(255, 't'));
    EXPECT_EQ(button, "&Cancel");
    EXPECT_TRUE(cancelEnabled);
}

TEST_F(UPDialogTest, CancelStopsTheFunctionAndEndsWithTheCancelCode) {
    CancellableJob job;
    bool buttonDisabledAfter = false;
    driver.onModalDialog([&](CDialog& d) {
        ASSERT_TRUE(driver.pumpUntil([&] { return recorder.sawText("Working"); }));
        job.hush = true;
        ASSERT_TRUE(driver.pumpUntil([&] { return job.quiet.load(); }));
        // The click is handed over without pumping, and the function has
        // returned before the window looks again: it stopped at once, however
        // long this machine takes to get there.
        EXPECT_TRUE(platform::input::Click(d.GetDlgItem(IDCANCEL)->m_hWnd));
        buttonDisabledAfter = !d.GetDlgItem(IDCANCEL)->IsWindowEnabled();
        ASSERT_TRUE(PollUntil([&] { return job.data.load()->bAlive == 0; }));
        auto& window = dynamic_cast<CUPDialogWindow&>(d);
        EXPECT_TRUE(driver.pumpUntil([&] { return window.HasEnded(); }));
    });
    CUPDialog dialog(nullptr, &runUntilCancelled, &job, "Job", TRUE);
    EXPECT_EQ(dialog.Show(), kCancelledCode);
    EXPECT_TRUE(job.sawTerminate);
    EXPECT_TRUE(buttonDisabledAfter);
    EXPECT_TRUE(recorder.sawText("Termination Initiated.."));
    // the function stopped at once: no shutting-down notice
    EXPECT_FALSE(recorder.sawText("Termination Complete ..Shutting Down !!"));
    EXPECT_EQ(recorder.texts().back(), "Termination Initiated..");
}

TEST_F(UPDialogTest, ASlowFunctionIsWaitedForNeverCutOff) {
    CancellableJob job;
    // The function takes until the window says it shuts down (after 500 ms).
    job.lingerUntil = [&] { return recorder.sawText("Termination Complete ..Shutting Down !!"); };
    driver.onModalDialog([&](CDialog& d) {
        ASSERT_TRUE(driver.pumpUntil([&] { return recorder.sawText("Working"); }));
        // the close box cancels as the button does
        EXPECT_TRUE(driver.closeWindow(&d));
        auto& window = dynamic_cast<CUPDialogWindow&>(d);
        EXPECT_TRUE(driver.pumpUntil([&] { return window.HasEnded(); }));
    });
    CUPDialog dialog(nullptr, &runUntilCancelled, &job, "Job", TRUE);
    EXPECT_EQ(dialog.Show(), kCancelledCode);
    EXPECT_TRUE(job.returned);  // Show came back only after the function had returned
    EXPECT_TRUE(recorder.sawText("Termination Complete ..Shutting Down !!"));
}

TEST_F(UPDialogTest, WithoutCancelNeitherButtonNorCloseBoxNorEscStopsTheRun) {
    std::atomic<bool> go{false};
    bool buttonEnabled = true, closeTaken = true, buttonClicked = true;
    driver.onModalDialog([&](CDialog& d) {
        buttonEnabled = d.GetDlgItem(IDCANCEL)->IsWindowEnabled();
        buttonClicked = driver.click(&d, IDCANCEL);
        closeTaken = driver.closeWindow(&d);
        d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);  // a grayed command is not carried out either
        driver.pressKey(VK_ESCAPE, false, &d);
        go = true;
        auto& window = dynamic_cast<CUPDialogWindow&>(d);
        EXPECT_TRUE(driver.pumpUntil([&] { return window.HasEnded(); }));
    });
    CUPDialog dialog(nullptr, &waitForGo, &go, "Busy", FALSE);
    EXPECT_EQ(dialog.Show(), 1);
    EXPECT_FALSE(buttonEnabled);
    EXPECT_FALSE(buttonClicked);
    EXPECT_FALSE(closeTaken);
    EXPECT_FALSE(recorder.sawText("Termination Initiated.."));
}

TEST_F(UPDialogTest, CancelBeforeTheFunctionReportsEndsTheRunAndTheObjectShowsAgain) {
    CancellableJob job;
    driver.onModalDialog([&](CDialog& d) {
        EXPECT_TRUE(driver.click(&d, IDCANCEL));
        auto& window = dynamic_cast<CUPDialogWindow&>(d);
        EXPECT_TRUE(driver.pumpUntil([&] { return window.HasEnded(); }));
    });
    CUPDialog dialog(nullptr, &runUntilCancelled, &job, "Job", TRUE);
    // Cancel may come before the thread calls the function, which then is not
    // called at all; either way nothing runs once Show is back.
    for (int run = 0; run < 2; ++run) {
        job.started = job.returned = false;
        EXPECT_EQ(dialog.Show(), kCancelledCode) << run;
        EXPECT_EQ(job.started.load(), job.returned.load()) << run;
    }

    int first = 99;
    CUPDialog counting(nullptr, &CountingDemo, &first, "Again", TRUE);
    waitForEnd();
    EXPECT_EQ(counting.Show(), 1);
    EXPECT_EQ(counting.Show(), 1);
}

}  // namespace
