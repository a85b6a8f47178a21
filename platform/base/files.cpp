/*
 * Wraps the POSIX file and folder calls and reports failure as false, an empty result, null or -1.
 * The path tests and stamps look through statPath, so they follow links to what lies behind them.
 * openFile turns a stdio mode with "b" into open flags, gets a descriptor from openFileDescriptor,
 * which judges the opened file itself, and hands it to openFileOn, which then owns it. moveFile
 * falls back on copyFile and deleteFile where a rename cannot work. Helpers pass their reason on
 * in errno, so it is read before another call can change it and saved across close.
 */
#include "platform/base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "platform/base/whole_read.h"

namespace platform {

namespace {

// An empty path fails without a system call, so errno then still holds an older value. `st` is
// filled only when this returns true.
bool statPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool folderExists(const std::string& path) {
    struct stat st;
    return statPath(withoutTrailingSeparator(path), st) && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool pathExists(const std::string& path) {
    struct stat st;
    return statPath(path, st);
}

FileToRead checkFileToRead(const std::string& path) {
    struct stat st;
    // The empty path is tested before errno because statPath sets none for it. ENOTDIR counts as
    // missing too: with a regular file "a", nothing can exist at "a/b".
    if (!statPath(path, st)) {
        // A folder on the way that may not be searched hides what is there.
        return path.empty() || errno == ENOENT || errno == ENOTDIR ? FileToRead::Missing : FileToRead::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) return FileToRead::NotRegular;
    const int fd = openFileDescriptor(path, O_RDONLY);
    if (fd < 0) {
        // Something else may have taken the name since it was examined.
        if (errno == ENOENT) return FileToRead::Missing;
        // EISDIR and EINVAL are what openFileDescriptor sets when the opened file is not a regular
        // one, which happens here if the name was swapped after the stat. A refusal such as EACCES
        // gives Unreadable.
        return errno == EISDIR || errno == EINVAL ? FileToRead::NotRegular : FileToRead::Unreadable;
    }
    ::close(fd);
    return FileToRead::Readable;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    struct stat st;
    if (!statPath(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

FileStamp StampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = st.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat st;
    if (!statPath(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
    return StampOf(st);
}

std::optional<FileStamp> fileStampOf(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return StampOf(st);
}

bool createFolder(const std::string& path) {
    std::string p = withoutTrailingSeparator(path);
    if (p.empty()) return false;
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    // EEXIST also comes back when a plain file holds the name, hence the second look. Trying mkdir
    // first means that a folder made by another process at the same moment still counts as
    // success.
    return errno == EEXIST && folderExists(p);
}

bool createNewFolder(const std::string& path) {
    const std::string p = withoutTrailingSeparator(path);
    return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

bool createNewFile(const std::string& path) {
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool createFolderTree(const std::string& path) {
    std::string p = withoutTrailingSeparator(path);
    if (p.empty()) return false;
    if (folderExists(p)) return true;
    std::string parent = parentPath(p);
    // With only "a" present, "a/b/c" recurses for "a/b", makes that, then makes "c" in it. An
    // empty parent needs no making, and `parent != p` ends the recursion at a path that is its own
    // parent.
    if (!parent.empty() && parent != p && !folderExists(parent) && !createFolderTree(parent)) return false;
    return createFolder(p);
}

std::optional<std::vector<FolderEntry>> listFolder(const std::string& path) {
    std::string folder = withoutTrailingSeparator(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<FolderEntry> entries;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = e->d_name;
        // The type from readdir spares a stat for plain entries. Links, and file systems that
        // report no type, need folderExists; a link that leads nowhere is listed with `isFolder`
        // false.
        if (e->d_type == DT_DIR) {
            entry.isFolder = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            entry.isFolder = folderExists(joinPath(folder, entry.name));
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir gives no fixed order. Names compare byte by byte, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A write may take fewer bytes than asked: if 4 of 10 are taken, the next round starts at
        // the fifth byte with 6 left.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool copyFile(const std::string& source, const std::string& target, bool overwrite, const std::atomic<bool>* stop,
              std::string* lossWords) {
    // Cleared before any return, so a caller's string never keeps words from an earlier copy.
    if (lossWords != nullptr) lossWords->clear();
    if (source.empty()) return false;
    // A source that fails partway or changes while it is copied is no copy.
    const WholeCopyEnd ended = copyWholeFile(source, target, overwrite, stop);
    if (lossWords != nullptr) *lossWords = ended.lossWords;
    return ended.written;
}

bool moveFile(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty()) return false;
    if (::rename(source.c_str(), target.c_str()) == 0) return true;
    // Only EXDEV, a move across file systems, is worth a copy; any other rename error is final.
    if (errno != EXDEV) return false;
    // The source is deleted only once the copy is in place. If the deletion fails, the result is
    // false although the target already holds the copy.
    return copyFile(source, target, true) && deleteFile(source);
}

bool deleteFile(const std::string& path) {
    if (path.empty()) return false;
    // A file that was already absent counts as deleted.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool deleteFolder(const std::string& path) {
    std::string p = withoutTrailingSeparator(path);
    return !p.empty() && ::rmdir(p.c_str()) == 0;
}

std::string createPrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = joinPath(parent, prefix + "XXXXXX");
    // mkdtemp replaces the six X in the string's own buffer, so `pattern` holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

std::string currentFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        // ERANGE means the buffer was too small. It doubles from 4096 bytes; at 1048576 the test
        // still lets it grow, so 2097152 is the last size tried.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

int openFileDescriptor(const std::string& path, int flags) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    int failure = 0;
    if (::fstat(fd, &st) != 0) {
        failure = errno;
    } else if ((flags & O_CREAT) == 0 && !S_ISREG(st.st_mode)) {
        failure = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        // F_SETFL replaces the whole set of status flags, so the current ones are read first and
        // only O_NONBLOCK is taken out; O_APPEND from an "ab" open survives.
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) failure = errno;
    }
    if (failure != 0) {
        ::close(fd);
        // Restored because close may have overwritten errno, and callers such as checkFileToRead
        // decide by it.
        errno = failure;
        return -1;
    }
    return fd;
}

std::FILE* openFileOn(int fd, const char* mode) {
    if (mode == nullptr || fd < 0) {
        // The descriptor belongs to this function from the call on, so it is closed even when the
        // mode is null.
        if (fd >= 0) ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    if (std::strchr(mode, 'b') == nullptr) return openTextModeStream(fd, mode);
    // "t" is no mode letter of fdopen, so it is dropped: "rbt" becomes "rb".
    std::string m;
    for (const char* c = mode; *c != '\0'; ++c) {
        if (*c != 't') m += *c;
    }
    std::FILE* stream = ::fdopen(fd, m.c_str());
    if (stream == nullptr) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
    }
    return stream;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    if (path.empty() || mode == nullptr) return nullptr;
    if (std::strchr(mode, 'b') == nullptr) return openTextModeFile(path, mode);
    std::string m;
    for (const char* c = mode; *c != '\0'; ++c) {
        if (*c != 't') m += *c;
    }
    const bool both = m.find('+') != std::string::npos;
    int flags = 0;
    // `m` has at least one character here, since a mode without "b" has already gone to
    // openTextModeFile.
    switch (m[0]) {
    case 'r':
        flags = both ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        // Truncation must happen in this open, because fdopen with "w" does not cut the file.
        flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    // Close-on-exec, so a table that is open while an outside program starts
    // is not inherited by it.
    const int fd = openFileDescriptor(path, flags);
    if (fd < 0) return nullptr;
    return openFileOn(fd, mode);
}

}  // namespace platform
