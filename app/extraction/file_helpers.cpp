/*
 * Opens table files with a console message on failure, cuts pieces out of paths and copies folder
 * trees. CopyFolderTree first rules out equal and nested folders by name and then by file-system
 * identity, and copyTree does the recursive work. During the recursion one shared set of folder
 * identities stops link loops, and the identity of the target root stops the copy from entering
 * its own output. Results are 1 or 0, and the first failure ends the copy at every level.
 */
#include "app/extraction/file_helpers.h"

#include <set>
#include <sys/stat.h>
#include <utility>

#include "platform/base/files.h"
#include "platform/base/paths.h"

void OpenDataFile(int mode, const char* path, std::FILE*& stream) {
    // Modes other than 0 and 1 append, so an unexpected value does not empty an existing file.
    const char* how = mode == 1 ? "wb" : mode == 0 ? "rb" : "ab";
    stream = path != nullptr ? platform::openFile(path, how) : nullptr;
    if (stream == nullptr) {
        if (mode == 1) {
            std::fputs("Cannot open write  file:\n", stdout);
        } else if (mode == 0) {
            std::fputs("Cannot open  read  file:\n", stdout);
        } else {
            std::fputs("Cannot open  append  file:\n", stdout);
        }
        std::printf("***   %.20s\n", path != nullptr ? path : "");
    }
}

void OpenDataFile(int mode, const std::string& path, std::FILE*& stream) {
    OpenDataFile(mode, path.c_str(), stream);
}

std::string GetPathPiece(const std::string& path, int n) {
    std::size_t count = 0;
    for (char c : path) count += platform::isPathSeparator(c) ? 1 : 0;
    // Gives the position of the separator with this index, counted from 0 at the left, or npos
    // when there is none.
    auto separatorAt = [&](std::size_t index) {
        std::size_t seen = 0;
        for (std::size_t k = 0; k < path.size(); ++k) {
            if (!platform::isPathSeparator(path[k])) continue;
            if (seen++ == index) return k;
        }
        return std::string::npos;
    };
    if (n >= 0) {
        // Without the test for 0, separatorAt(count) would give npos and the whole path would be
        // returned.
        if (static_cast<std::size_t>(n) > count || n == 0) return {};
        // "a/b/c.txt" has 2 separators: n = 1 cuts at index 1 and gives "a/b", n = 2 cuts at index
        // 0 and gives "a".
        return path.substr(0, separatorAt(count - static_cast<std::size_t>(n)));
    }
    if (n == -1) {
        if (count == 0) return path;
        return path.substr(separatorAt(count - 1) + 1);
    }
    if (n == -2) {
        if (count == 0) return {};
        return path.substr(0, separatorAt(0));
    }
    return {};
}

int FolderExists(const std::string& path) { return platform::folderExists(path) ? 1 : 0; }

namespace {

using FolderId = std::pair<unsigned long long, unsigned long long>;

bool folderId(const std::string& path, FolderId& id) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // Inode numbers are unique only within one device, so both are needed. stat follows links, so
    // a link has the identity of the folder it leads to.
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

// `ancestors` holds the source folders above this one: a link that leads
// back into them would copy forever.
// `targetRoot` is the folder the whole copy goes to: meeting it inside the
// source (under another name) means the target lies inside the source.
int copyTree(const std::string& source, const std::string& target, std::set<FolderId>& ancestors,
             FolderId& targetRoot, bool isRoot) {
    FolderId id;
    // When the insert fails, the entry belongs to a call further up, so this return must not erase
    // it.
    if (!folderId(source, id) || !ancestors.insert(id).second) return 0;
    int result = 1;
    if (!isRoot && id == targetRoot) {
        result = 0;
    } else if (!platform::folderExists(target) && !platform::createFolder(target)) {
        // The target exists by now, created just above if needed, so its identity can be taken
        // before any subfolder is compared with it.
        result = 0;
    } else if (isRoot && !folderId(target, targetRoot)) {
        result = 0;
    } else if (auto entries = platform::listFolder(source)) {
        for (const platform::FolderEntry& entry : *entries) {
            std::string from = platform::joinPath(source, entry.name);
            std::string to = platform::joinPath(target, entry.name);
            bool ok = entry.isFolder ? copyTree(from, to, ancestors, targetRoot, false) == 1 : platform::copyFile(from, to, true);
            if (!ok) {
                result = 0;
                break;
            }
        }
    } else {
        result = 0;
    }
    // Only folders on the current path count as ancestors; the same folder reached through two
    // sibling links is copied twice.
    ancestors.erase(id);
    return result;
}

}  // namespace

int CopyFolderTree(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty() || !platform::folderExists(source)) return 0;
    // With the trailing separator the prefix test below compares whole names: "/data/ab/" does not
    // start with "/data/a/", while "/data/ab" does start with "/data/a".
    std::string from = platform::withTrailingSeparator(source);
    std::string to = platform::withTrailingSeparator(target);
    if (from == to) return 1;
    // A target inside the source would receive its own copy again and again.
    if (to.compare(0, from.size(), from) == 0) return 0;
    std::set<FolderId> ancestors;
    FolderId targetId;
    if (folderId(platform::withoutTrailingSeparator(to), targetId)) {
        FolderId sourceId;
        // One folder under two names counts as equal paths: success, with nothing copied. If the
        // target has no identity yet, this test is skipped and copyTree creates it.
        if (folderId(platform::withoutTrailingSeparator(from), sourceId) && sourceId == targetId) return 1;
    }
    FolderId targetRoot{};
    return copyTree(platform::withoutTrailingSeparator(from), platform::withoutTrailingSeparator(to), ancestors,
                    targetRoot, true);
}
