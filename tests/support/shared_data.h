// Where the real captures of public projects live (../shared/data beside the
// project, or $GW_SHARED_DATA_DIR). They are never copied into the project, so
// a test that needs them skips with a clear message when they are absent.
#pragma once

#include <string>

namespace testsupport {

// Folder of the captures, without a trailing "/"; empty when it does not exist.
std::string sharedDataDir();

// Full path of one capture ("oem/gavlab_OneEach.ASC"); empty when absent.
std::string sharedDataFile(const std::string& relativePath);

// Reads a whole file; throws std::runtime_error when it cannot.
std::string readWholeFile(const std::string& path);

}  // namespace testsupport

// Skips the current GoogleTest test when the capture is absent.
#define GW_REQUIRE_SHARED_DATA(pathVar, relative)                                        \
    const std::string pathVar = ::testsupport::sharedDataFile(relative);                 \
    if (pathVar.empty()) {                                                               \
        GTEST_SKIP() << "real capture " << (relative)                                    \
                     << " not found (set GW_SHARED_DATA_DIR to the shared data folder)"; \
    }
