// The finder of the real captures takes GW_SHARED_DATA_DIR from the
// environment first; the configured folder is its default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(SharedDataFinder, TheEnvironmentWinsOverTheConfiguredFolder) {
    const char* old = std::getenv("GW_SHARED_DATA_DIR");
    const std::string before = old != nullptr ? old : "";
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("capture.bin"), "x");
    ASSERT_EQ(setenv("GW_SHARED_DATA_DIR", (dir.path() + "/").c_str(), 1), 0);
    EXPECT_EQ(testsupport::sharedDataDir(), dir.path());
    EXPECT_EQ(testsupport::sharedDataFile("capture.bin"), dir.file("capture.bin"));
    EXPECT_EQ(testsupport::sharedDataFile("missing.bin"), "");
    // A folder that is not there: the captures count as absent (tests skip).
    ASSERT_EQ(setenv("GW_SHARED_DATA_DIR", dir.file("gone").c_str(), 1), 0);
    EXPECT_EQ(testsupport::sharedDataDir(), "");
    if (old != nullptr) {
        setenv("GW_SHARED_DATA_DIR", before.c_str(), 1);
    } else {
        unsetenv("GW_SHARED_DATA_DIR");
    }
}

}  // namespace
