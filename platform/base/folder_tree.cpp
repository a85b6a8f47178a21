/*
 * Deletes a folder tree from the bottom up. deleteFolderTree() checks the path as text, opens the
 * folder and hands the descriptor to emptyFolder(), which calls itself for subfolders and removes
 * names relative to the open parent. A failed entry turns the result false, but its siblings are
 * still tried.
 */
#include "platform/base/folder_tree.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Empties the folder open as `fd` (the descriptor is closed here).
bool emptyFolder(int fd) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Names are collected before anything is removed, since deleting during a readdir() scan may
    // disturb what it returns.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    bool ok = true;
    const int dirFd = ::dirfd(dir);
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW: should the entry have been swapped for a link since
            // it was examined, the open fails instead of leaving the tree.
            const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The child must be empty before AT_REMOVEDIR can succeed; emptyFolder() has closed
            // `child` by then, even on failure.
            if (child < 0 || !emptyFolder(child) || ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

bool refused(const std::string& path) {
    if (path.find_first_not_of('/') == std::string::npos) return true;  // "" and "/", "//" ...
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    // With trailing slashes gone, "a/../" has become "a/..", so its last piece ".." is caught.
    const std::size_t slash = trimmed.rfind('/');
    const std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return last == "." || last == "..";
}

}  // namespace

bool deleteFolderTree(const std::string& path) {
    if (refused(path)) return false;
    // A trailing slash would make the system follow a link despite O_NOFOLLOW, so "link/" becomes
    // "link".
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    if (!emptyFolder(fd)) return false;
    return ::rmdir(folder.c_str()) == 0;
}

}  // namespace platform
