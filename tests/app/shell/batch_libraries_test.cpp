// A batch run maps only what a run without a window needs: the window
// toolkit, the text libraries and the image-processing libraries are loaded
// on demand by the window backend, the text calls and the image filters,
// none of which a batch run uses. The dynamic loader's own record of the
// files it maps (LD_DEBUG=files) shows what was loaded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/example_log.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

TEST(BatchLibrariesTest, AStaticBatchRunLoadsNoWindowTextOrImageLibrary) {
    testsupport::TempFolder work;
    std::filesystem::create_directories(work.file("Config"));
    testsupport::writeWholeFile(work.file("Config/AllRealValue.txt"),
                                testsupport::readWholeFile(testsupport::SourceDir() + "/examples/Config/AllRealValue.txt"));
    testsupport::writeWholeFile(work.file("example.log"), testsupport::ExampleStaticLog());

    std::vector<std::string> words = {GW_QUORVIX_PATH, work.file("example.log"), "30.527946213", "114.357127834",
                                      "25.1234",       "30.527946213",            "114.357127834", "25.1234",
                                      "1",             "static"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("LD_DEBUG", 0) != 0) env.emplace_back(*e);
    }
    env.emplace_back("LD_DEBUG=files");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string errFile = work.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw)) << "the batch run did not end by itself";

    const std::string record = testsupport::readWholeFile(errFile);
    // The record is there: the program's own libraries are in it.
    ASSERT_NE(record.find("liblunvar.so"), std::string::npos) << record.substr(0, 2000);
    for (const char* library : {"libgtk-3.so", "libgdk-3.so", "libplatform_gtk.so", "libcairo.so", "libpango-1.0.so",
                                "libpangocairo-1.0.so", "libopencv_core.so", "libopencv_imgproc.so",
                                "libplatform_normal_filters.so"}) {
        EXPECT_EQ(record.find(library), std::string::npos) << library << " was loaded by a batch run";
    }
}

}  // namespace
