#include "app/shell/auto_page.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/ui/driver.h"
#include "platform/ui/thread.h"
#include "platform/ui/window_model.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

// Stands in for the copies of the program: records each argument vector with
// the status line at its start, and answers with the status of the table.
struct CopyRecorder {
    std::mutex mutex;
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> statusAtStart;
    std::vector<int> answers;  // one per call, 0 when missing
};

class AutoPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources::RegisterResources();
        platform::ClearMissingControlLookups();
        ClearRealValueTable();
        std::strcpy(RealValueTable[0].name, "P1");
        RealValueTable[0].latitude = 30.5;
        RealValueTable[0].longitude = 114.25;
        RealValueTable[0].height = 20.125;
        std::strcpy(RealValueTable[1].name, "P2");
        RealValueTable[1].latitude = -10;
        previousEnd = platform::SetEndProcessHandler([this](int status) { endStatus.push_back(status); });
        ASSERT_TRUE(host.Create(resources::IDD_MAIN));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        if (page) page->DestroyWindow();
        host.DestroyWindow();
        platform::SetEndProcessHandler(previousEnd);
        ClearRealValueTable();
    }
    void startPage(std::vector<const char*> words) {
        platform::SetCommandLine(static_cast<int>(words.size()), words.data());
        page = std::make_unique<CAuto>(&host);
        page->m_runCopy = [this](const std::vector<std::string>& args) {
            std::lock_guard lock(recorder.mutex);
            CString status;
            page->GetDlgItemText(1376, status);
            recorder.statusAtStart.push_back(status.str());
            recorder.calls.push_back(args);
            const std::size_t i = recorder.calls.size() - 1;
            return i < recorder.answers.size() ? recorder.answers[i] : 0;
        };
        page->SetPlaceholderID(1086);
        host.AddPage(page.get(), resources::IDD_AUTO, TRUE);
        ASSERT_TRUE(host.Wizard(page.get()));
    }
    CString status() {
        CString s;
        page->GetDlgItemText(1376, s);
        return s;
    }
    platform::HeadlessDriver driver;
    CWizDialog host{resources::IDD_MAIN, nullptr};
    std::unique_ptr<CAuto> page;
    CopyRecorder recorder;
    std::vector<int> endStatus;
    platform::EndProcessHandler previousEnd;
    testsupport::TempFolder tmp;
};

TEST_F(AutoPageTest, SetUpFillsTheCombosAndBothPositions) {
    startPage({"quorvix"});
    EXPECT_EQ(page->m_comboA.GetCount(), 2);
    EXPECT_EQ(page->m_comboA.GetCurSel(), 0);
    EXPECT_EQ(page->m_latA, 30.5);
    EXPECT_EQ(page->m_latB, 30.5);
    EXPECT_EQ(page->m_runStatic + page->m_runContinue + page->m_runNoise, 3);
    ASSERT_TRUE(driver.pickComboRow(page.get(), 1146, 1));  // B only
    EXPECT_EQ(page->m_latB, -10.0);
    EXPECT_EQ(page->m_latA, 30.5);
    ASSERT_TRUE(driver.pickComboRow(page.get(), 1132, 1));  // A sets both and selects B's row
    EXPECT_EQ(page->m_latA, -10.0);
    EXPECT_EQ(page->m_comboB.GetCurSel(), 1);
}

// A name deleted on the "Static" page frees its slot; the names after the
// gap are still offered and still give their own positions.
TEST_F(AutoPageTest, NamesAfterAFreedSlotAreListedToo) {
    std::strcpy(RealValueTable[3].name, "P4");
    RealValueTable[3].latitude = 45.75;
    startPage({"quorvix"});
    ASSERT_EQ(page->m_comboA.GetCount(), 3);
    CString last;
    page->m_comboA.GetLBText(2, last);
    EXPECT_EQ(last, "P4");
    ASSERT_TRUE(driver.pickComboRow(page.get(), 1132, 2));
    EXPECT_EQ(page->m_latA, 45.75);
    EXPECT_EQ(page->m_latB, 45.75);
}

TEST_F(AutoPageTest, ARunSavesTheConfigurationAndStartsTheCopiesInOrder) {
    startPage({"quorvix"});
    const std::string folder = tmp.path() + "/run 1";
    platform::createFolder(folder);
    driver.answerNextFileDialog({folder + "/a.log", folder + "/b.log"});
    ASSERT_TRUE(driver.click(page.get(), 1373));
    EXPECT_EQ(page->m_folder, (folder + "/").c_str());  // follows the log added last
    ASSERT_EQ(page->m_fileList.GetItemCount(), 2);
    EXPECT_EQ(page->m_fileList.GetItemText(1, 0), "2");
    EXPECT_EQ(page->m_fileList.GetItemText(1, 1), "b.log");
    EXPECT_EQ(page->m_fileList.GetItemText(1, 2), "Korvana");

    recorder.answers = {0, 4, 0};  // the "Continue" copy fails; the sequence goes on
    ASSERT_TRUE(driver.click(page.get(), IDOK));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    const std::vector<std::vector<std::string>> expected = {
        {"-RS", "-PATH", folder + "/"}, {"-CT", "-PATH", folder + "/"}, {"-N", "-PATH", folder + "/"}};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(status(), "Status: Finished");
    EXPECT_TRUE(page->GetDlgItem(1373)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_EQ(page->m_failedItems, std::vector<std::string>{"Continue (exit status 4)"});
    ASSERT_EQ(driver.messageTexts().size(), 1u);
    EXPECT_NE(driver.messageTexts()[0].find("Continue (exit status 4)"), std::string::npos);
    EXPECT_TRUE(endStatus.empty());  // a run started by a user does not end the program

    CAutoTestConfig saved(folder.c_str());
    EXPECT_EQ(saved.m_fileCount, 2);
    EXPECT_EQ(saved.m_fileNames[1], "b.log");
    EXPECT_TRUE(saved.m_runStatic && saved.m_runContinue && saved.m_runNoise);
    EXPECT_TRUE(platform::MissingControlLookups().empty());
}

TEST_F(AutoPageTest, UntickedItemsStartNoCopy) {
    startPage({"quorvix"});
    page->m_folder = tmp.path().c_str();
    page->UpdateData(FALSE);
    ASSERT_TRUE(driver.click(page.get(), 1374));
    ASSERT_TRUE(driver.click(page.get(), 1142));
    ASSERT_TRUE(driver.click(page.get(), IDOK));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    EXPECT_EQ(recorder.calls, (std::vector<std::vector<std::string>>{{"-CT", "-PATH", tmp.path()}}));
    EXPECT_EQ(recorder.statusAtStart.size(), 1u);
    EXPECT_EQ(status(), "Status: Finished");
}

// The copies read the configuration the run saved: a configuration that
// could not be saved (here its folder cannot be made, a file has its name)
// is said so, naming the file and the reason, and no copy is started on the
// earlier one.
TEST_F(AutoPageTest, AConfigurationThatCannotBeSavedIsToldAndStartsNoCopy) {
    startPage({"quorvix"});
    testsupport::writeWholeFile(tmp.file("AutoTestConfig"), "not a folder");
    page->m_folder = tmp.path().c_str();
    page->UpdateData(FALSE);
    ASSERT_TRUE(driver.click(page.get(), IDOK));
    ASSERT_TRUE(driver.waitForWorkers());
    driver.pumpUntilIdle();
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_EQ(driver.messageTexts().size(), 1u);
    EXPECT_EQ(driver.messageTexts()[0], "The test configuration could not be saved (cannot create the folder " +
                                            tmp.file("AutoTestConfig") + ": file exists); no test item was run.");
    EXPECT_TRUE(page->GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(1373)->IsWindowEnabled());
    EXPECT_EQ(testsupport::readWholeFile(tmp.file("AutoTestConfig")), "not a folder");
}

TEST_F(AutoPageTest, NoFolderShowsTheMessageAndStartsNothing) {
    startPage({"quorvix"});
    ASSERT_TRUE(driver.click(page.get(), IDOK));
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(driver.messageTexts(), std::vector<std::string>{"请设置路径！"});
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(page->GetDlgItem(IDOK)->IsWindowEnabled());
}

TEST_F(AutoPageTest, AnAutomaticRunUsesTheSavedConfigurationAndEndsItself) {
    struct Case { std::vector<int> answers; int status; };
    // The run ends with the worst status of its copies: a loss (5, or a copy
    // that could not start) before a missing program (4).
    const Case cases[] = {{{0, 0, 0}, 0}, {{0, -1, 0}, 5}, {{0, 5, 0}, 5}, {{4, 0, 0}, 4}, {{4, 5, 0}, 5}, {{0, 0, 4}, 4}};
    for (const Case& c : cases) {
        recorder.calls.clear();
        recorder.answers = c.answers;
        endStatus.clear();
        if (page) {
            host.RemovePage(page.get());
            page->DestroyWindow();
        }
        const std::string folder = tmp.path();
        startPage({"quorvix", "-AUTO", "-PATH", folder.c_str()});
        ASSERT_TRUE(driver.waitForWorkers());
        driver.pumpUntilIdle();
        EXPECT_EQ(recorder.calls.size(), 3u);
        EXPECT_EQ(recorder.calls[0], (std::vector<std::string>{"-RS", "-PATH", folder}));
        EXPECT_FALSE(platform::folderExists(folder + "/AutoTestConfig"));  // nothing written
        EXPECT_EQ(endStatus, std::vector<int>{c.status});
        EXPECT_FALSE(page->m_autoRun);
    }
}

TEST_F(AutoPageTest, AutomaticCommandLinesNeedExactlyFourWords) {
    struct Case { std::vector<const char*> words; bool autoRun; };
    const Case cases[] = {
        {{"quorvix", "-AUTO", "-PATH"}, false},
        {{"quorvix", "-AUTO", "-PATH", "/x", "y"}, false},
        {{"quorvix", "-auto", "-PATH", "/x"}, false},
        // Four words without "-PATH": the batch dispatcher refuses the shape
        // (2), as it does for "-RS", "-CT" and "-N".
        {{"quorvix", "-AUTO", "-X", "/x"}, false},
    };
    for (const Case& c : cases) {
        if (page) {
            host.RemovePage(page.get());
            page->DestroyWindow();
        }
        startPage(c.words);
        EXPECT_EQ(page->m_autoRun, c.autoRun);
        EXPECT_EQ(platform::RunningWorkerThreads(), 0);
    }
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(endStatus.empty());
}

}  // namespace
