// A batch run maps only what a run without a window needs: the window
// toolkit, the text libraries and the image-processing libraries are loaded
// on demand by the window backend, the text calls and the image filters,
// none of which a batch run uses. The dynamic loader's own record of the
// files it maps (LD_DEBUG=files) shows what was loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/pages/quorvix_process.h"
#include "tests/support/example_log.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(BatchLibrariesTest, AStaticBatchRunLoadsNoWindowTextOrImageLibrary) {
    testsupport::TempFolder work;
    std::filesystem::create_directories(work.file("Config"));
    testsupport::writeWholeFile(work.file("Config/AllRealValue.txt"),
                                testsupport::readWholeFile(testsupport::SourceDir() + "/examples/Config/AllRealValue.txt"));
    testsupport::writeWholeFile(work.file("example.log"), testsupport::ExampleStaticLog());

    const std::string errFile = work.file("stderr.txt");
    const testsupport::Outcome outcome = testsupport::WaitForQuorvix(
        testsupport::StartQuorvix(work.path(),
                                  {work.file("example.log"), "30.527946213", "114.357127834", "25.1234", "30.527946213",
                                   "114.357127834", "25.1234", "1", "static"},
                                  errFile, {"LD_DEBUG=files"}),
        errFile);
    ASSERT_GE(outcome.status, 0) << "the batch run did not end by itself";

    const std::string& record = outcome.err;
    // The record is there: the program's own libraries are in it.
    ASSERT_NE(record.find("liblunvar.so"), std::string::npos) << record.substr(0, 2000);
    for (const char* library : {"libgtk-3.so", "libgdk-3.so", "libplatform_gtk.so", "libcairo.so", "libpango-1.0.so",
                                "libpangocairo-1.0.so", "libopencv_core.so", "libopencv_imgproc.so",
                                "libplatform_normal_filters.so"}) {
        EXPECT_EQ(record.find(library), std::string::npos) << library << " was loaded by a batch run";
    }
}

}  // namespace
