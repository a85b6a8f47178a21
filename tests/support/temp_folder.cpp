#include "tests/support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace testsupport {

namespace {

// The system's temporary folder of every test and of every program a test
// starts is one inside the build folder, open to every user as /tmp is: a
// file staged there (where a place's folder takes no file) stays in it.
[[maybe_unused]] const bool kTemporaryFolderSet = [] {
    const std::string tmp = std::string(GW_TEST_TEMP_DIR) + "/tmp";
    std::error_code ignored;
    std::filesystem::create_directories(tmp, ignored);
    ::chmod(tmp.c_str(), 01777);
    return ::setenv("TMPDIR", tmp.c_str(), 1) == 0;
}();

}  // namespace

TempFolder::TempFolder() {
    // Inside the build folder: tests leave nothing anywhere else.
    const std::string base = GW_TEST_TEMP_DIR;
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string pattern = base + "/gw-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace testsupport
