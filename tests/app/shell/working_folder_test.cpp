// The main dialog loads the reference positions from the working folder's
// "Config/AllRealValue.txt" at start, after clearing the whole table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/auto_page.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/ui/driver.h"
#include "platform/ui/window_model.h"
#include "tests/support/temp_folder.h"

namespace {

class InFolder {
public:
    explicit InFolder(const std::string& folder) : before_(platform::currentFolder()) {
        EXPECT_EQ(::chdir(folder.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(::chdir(before_.c_str()), 0); }

private:
    std::string before_;
};

TEST(WorkingFolderTest, TheTableIsLoadedAtStartAndReachesTheAutoPage) {
    resources::RegisterResources();
    testsupport::TempFolder tmp;
    ASSERT_TRUE(platform::createFolder(tmp.file("Config")));
    testsupport::writeWholeFile(tmp.file("Config/AllRealValue.txt"), "Roof,30.5,114.25,20.125\r\nYard,1,2,3\r\n");
    std::strcpy(RealValueTable[5].name, "stale");  // cleared before the load
    const char* words[] = {"quorvix"};
    platform::SetCommandLine(1, words);
    {
        InFolder inside(tmp.path());
        platform::HeadlessDriver driver;
        CPelmoraDlg dialog;
        ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
        EXPECT_TRUE(driver.messageTexts().empty());
        EXPECT_STREQ(RealValueTable[0].name, "Roof");
        EXPECT_STREQ(RealValueTable[1].name, "Yard");
        EXPECT_EQ(RealValueTable[5].name[0], '\0');
        EXPECT_EQ(dialog.m_pAuto->m_comboA.GetCount(), 2);
        EXPECT_EQ(dialog.m_pAuto->m_latA, 30.5);
        EXPECT_EQ(dialog.m_pAuto->m_heightB, 20.125);
        dialog.DestroyWindow();
    }
    ClearRealValueTable();
}

TEST(WorkingFolderTest, ALongWorkingFolderIsWarnedAboutAndStillLoaded) {
    resources::RegisterResources();
    testsupport::TempFolder tmp;
    std::string folder = tmp.path();
    while (folder.size() <= kLongWorkingFolder) {
        folder += "/" + std::string(40, 'd');
        ASSERT_TRUE(platform::createFolder(folder));
    }
    ASSERT_TRUE(platform::createFolder(folder + "/Config"));
    testsupport::writeWholeFile(folder + "/Config/AllRealValue.txt", "Far,1,2,3\n");
    const char* words[] = {"quorvix"};
    platform::SetCommandLine(1, words);
    {
        InFolder inside(folder);
        platform::HeadlessDriver driver;
        CPelmoraDlg dialog;
        ASSERT_TRUE(dialog.Create(resources::IDD_MAIN));
        ASSERT_EQ(driver.messageTexts().size(), 1u);
        EXPECT_EQ(driver.messageTexts()[0], "程序所在文件路径过长，文件名称有超过256字节的风险！");
        EXPECT_STREQ(RealValueTable[0].name, "Far");
        dialog.DestroyWindow();
    }
    ClearRealValueTable();
}

}  // namespace
