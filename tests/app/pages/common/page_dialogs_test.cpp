// The pages' folder browser: the chosen folder comes back whole, however
// deep, and a cancelled choice as nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/pages/common/page_dialogs.h"
#include "platform/ui/driver.h"

namespace {

TEST(PageDialogs, AChosenFolderComesBackWholeHoweverDeep) {
    platform::HeadlessDriver driver;
    for (const std::string& folder : {std::string("/data/logs"), "/data/" + std::string(1100, 'd'),
                                      "/data/" + std::string(250, 'e') + "/" + std::string(4000, 'f')}) {
        driver.answerNextFolder(folder);
        EXPECT_EQ(pages::BrowseForFolder("Select a folder"), folder) << folder.size() << " characters";
    }
    driver.answerNextFolder(std::nullopt);
    EXPECT_EQ(pages::BrowseForFolder("Select a folder"), "");
}

}  // namespace
