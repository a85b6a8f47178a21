// The auto-test configuration saved in the setups where putting its files in
// place by a rename would lose what they are: files with a second hard link,
// and writable files in a folder the user may not write. Each row run by
// root and by a user who is not root.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/base/files.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::GroupOf;
using testsupport::kUser;
using testsupport::Own;
using testsupport::StatOf;
using testsupport::TextOf;

TEST(AutoTestConfigPlacing, ASaveKeepsWhatTheFilesAre) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the save as a user; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    struct File {
        const char* name;
        const char* text;  // what the save below writes
    };
    const File files[] = {
        {"filelist.ini", "FileList:2\r\r\na.log\r\r\nb.log\r\r\n\r\r\nGoldenFile:\r\r\ng.log\r\r\n"},
        {"mode.ini",
         "Static,1\r\r\nDynamic,0\r\r\nNoise,1\r\r\nInitial,0\r\r\nContinue,0\r\r\nNmea,0\r\r\nRangePlot,0\r\r\n"},
        {"realvalue.ini", "30.5000000000,114.2500000000,-0.1250000000\r\r\n"},
    };
    int n = 0;
    for (const bool closedFolder : {false, true}) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            SCOPED_TRACE(std::string(closedFolder ? "writable files in a folder the user may not write"
                                                  : "files with a second hard link") +
                         ", " + testsupport::WriterName(writer));
            const std::string base = dir.file(std::to_string(n++));
            const std::string config = base + "/AutoTestConfig";
            ASSERT_TRUE(platform::createFolderTree(config));
            const gid_t group = GroupOf(writer);
            ASSERT_TRUE(Own(base, writer, group, 0755));
            for (const File& f : files) {
                const std::string path = config + "/" + f.name;
                testsupport::writeWholeFile(path, "earlier\r\r\n");
                ASSERT_TRUE(Own(path, writer, group, closedFolder ? 0666 : 0644));
                if (!closedFolder) {
                    ASSERT_EQ(::link(path.c_str(), (base + "/" + f.name).c_str()), 0);
                }
            }
            ASSERT_TRUE(Own(config, writer, group, closedFolder ? 0555 : 0755));
            std::vector<struct stat> before;
            for (const File& f : files) before.push_back(StatOf(config + "/" + f.name));

            const int result = testsupport::RunAs(writer, [&] {
                CAutoTestConfig saved;
                saved.m_folder = base.c_str();
                saved.m_fileCount = 2;
                saved.m_filePaths[0] = "/t/a.log";
                saved.m_filePaths[1] = "/t/b.log";
                saved.m_goldenPath = "/t/g.log";
                saved.m_runStatic = true;
                saved.m_runNoise = true;
                saved.m_latA = 30.5;
                saved.m_lonA = 114.25;
                saved.m_heightA = -0.125;
                return saved.Save() ? 0 : 1;
            });

            ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
            EXPECT_EQ(result, 0) << "the configuration was not saved";
            for (std::size_t i = 0; i < std::size(files); ++i) {
                const std::string path = config + "/" + files[i].name;
                EXPECT_EQ(TextOf(path), files[i].text) << path;
                const struct stat after = StatOf(path);
                EXPECT_EQ(after.st_uid, before[i].st_uid) << "the owner of " << path;
                EXPECT_EQ(after.st_gid, before[i].st_gid) << "the group of " << path;
                EXPECT_EQ(after.st_mode, before[i].st_mode) << "the mode of " << path;
                if (!closedFolder) {
                    EXPECT_EQ(TextOf(base + "/" + files[i].name), files[i].text) << "the other name of " << path;
                    EXPECT_EQ(StatOf(base + "/" + files[i].name).st_ino, after.st_ino);
                }
            }
            EXPECT_EQ(platform::listFolder(config).value_or(std::vector<platform::FolderEntry>{}).size(),
                      std::size(files))
                << "nothing left beside the files";
        }
    }
}

}  // namespace
