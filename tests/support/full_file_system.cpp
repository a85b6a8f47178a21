/*
 * Prepares a place where writes run out of space: the constructor tries to mount a small tmpfs,
 * fill() uses up its room or falls back to links, and the destructor detaches the mount.
 */
#include "tests/support/full_file_system.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

FullFileSystem::FullFileSystem(std::string folder) : folder_(std::move(folder)) {
    ::mkdir(folder_.c_str(), 0755);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
}

FullFileSystem::~FullFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool FullFileSystem::fill(const std::vector<std::string>& folders, const std::vector<std::string>& files) {
    bool ok = true;
    // The mkdir stands before the && so that the remaining folders are still tried after a
    // failure.
    for (const std::string& f : folders) ok = (::mkdir(f.c_str(), 0755) == 0) && ok;
    if (mounted_) {
        std::FILE* filler = std::fopen((folder_ + "/filler").c_str(), "wb");
        if (filler == nullptr) return false;
        // Without a buffer each fwrite reports a refused write at once; whole blocks go first,
        // then single bytes take what is left.
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const char byte = 'x';
        char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
        }
        while (std::fwrite(&byte, 1, 1, filler) == 1) {
        }
        std::fclose(filler);
        return ok;
    }
    for (const std::string& f : files) ok = (::symlink("/dev/full", f.c_str()) == 0) && ok;
    return ok;
}

}  // namespace testsupport
