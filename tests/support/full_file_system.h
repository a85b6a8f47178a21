// A small file system that is full, for tests of write errors: a
// size-limited tmpfs that the test mounts on a folder of its own (and
// removes again) where mounting is allowed. Where it is not, the files the
// test names are made links to /dev/full instead, whose every write fails
// with "no space left on device" as a full disk's would.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class FullFileSystem {
public:
    // Creates `folder` (its parent must exist) and mounts the tmpfs on it when allowed.
    explicit FullFileSystem(std::string folder);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    // Creates the folders (in order), then fills the tmpfs up to its last
    // byte, or, without it, makes each of `files` a link to /dev/full.
    // False when a step failed.
    bool fill(const std::vector<std::string>& folders, const std::vector<std::string>& files);

private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace testsupport
