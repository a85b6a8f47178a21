/*
 * Finds captures under one folder, looked up anew on each call, and reads files whole. An absent
 * folder or capture comes back as an empty string, while readWholeFile throws.
 */
#include "tests/support/shared_data.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace testsupport {

namespace {
bool exists(const std::string& path, bool wantDir) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    return wantDir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}
}  // namespace

std::string sharedDataDir() {
    const char* env = std::getenv("GW_SHARED_DATA_DIR");
    // A variable set to nothing counts as unset. Below, "/data//" becomes "/data", while "/"
    // stays.
    std::string dir = (env && *env) ? env : GW_SHARED_DATA_DIR_DEFAULT;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return exists(dir, true) ? dir : std::string();
}

std::string sharedDataFile(const std::string& relativePath) {
    const std::string dir = sharedDataDir();
    if (dir.empty()) return {};
    std::string path = dir + "/" + relativePath;
    return exists(path, false) ? path : std::string();
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    // An empty file only sets failbit on ss; str() still gives an empty string.
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testsupport
