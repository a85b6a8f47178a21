// The fixture of the "Noise" page tests: a working folder with "Config" and
// the stand-ins in "EXE", the main dialog started there with the "Noise" tab
// shown, and everything undone after the test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/noise/noise_page.h"
#include "app/resources/resources.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/ui/driver.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace noisetest {

class NoisePageFixture : public ::testing::Test {
protected:
    static constexpr int kNoiseTab = 2;

    // `positions` is the text of "Config/AllRealValue.txt", `tools` the
    // outside programs the stand-in plays. Call it inside
    // ASSERT_NO_FATAL_FAILURE, then OpenNoiseTab once the test's files are there.
    void MakeWorkingFolder(const std::string& positions, const std::vector<std::string>& tools) {
        resources::RegisterResources();
        ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", positions);
        ASSERT_TRUE(InstallStandIns(work + "/EXE", tools));
    }
    void OpenNoiseTab() {
        setenv(kRecordVariable, record.c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(pagetest::StartMainDialogIn(work, dialog, before));
        page = dialog.m_pNoise;
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, kNoiseTab));
    }
    void TearDown() override {
        dialog.DestroyWindow();
        EXPECT_EQ(::chdir(before.c_str()), 0);
        unsetenv(kRecordVariable);
        ClearRealValueTable();
    }

    CString Text(int id) const {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }

    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string record = dir.file("record.txt");
    std::string before;
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
    GenNoise* page = nullptr;
};

}  // namespace noisetest
