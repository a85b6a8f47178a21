// A fresh folder under the build folder's "test-tmp" for one test; removed
// with everything in it when the object goes out of scope.
#pragma once

#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Path of the folder, without a trailing "/".
    const std::string& path() const { return path_; }
    // path() + "/" + name.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes bytes to a file (binary); throws std::runtime_error on failure.
void writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace testsupport
