#include "platform/base/files_into_place.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"

namespace platform {

namespace {

// Symbolic links followed before a place is taken to go round.
constexpr int kMostLinks = 40;

std::string FolderOf(const std::string& path) {
    const std::string folder = parentPath(path);
    return folder.empty() ? std::string(".") : folder;
}

std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// How one file went into place, so that it can be taken back.
enum class Move {
    Added,      // nothing was under its name
    Exchanged,  // swapped with the file that was there, which now lies at `staged`
    Replaced,   // the file that was there was renamed to `aside` first
};

// One file to put in place.
struct Placing {
    std::string shown;     // the path in the destination folder, as messages name it
    std::string staged;    // the new file, on the file system of its place
    std::string placed;    // its place, through the links
    std::string aside;     // where a replaced file waits when no swap can be made
    bool keep = false;     // a file there already is kept
    bool ownCopy = false;  // `staged` is a copy made beside the place, removed at the end
};

struct Done {
    const Placing* file;
    Move how;
};

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file system without the flag says so by EINVAL.
bool FlagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

bool Undo(const Done& done) {
    const Placing& f = *done.file;
    switch (done.how) {
        case Move::Added:
            if (::renameat2(AT_FDCWD, f.placed.c_str(), AT_FDCWD, f.staged.c_str(), RENAME_NOREPLACE) == 0) return true;
            return FlagUnsupported(errno) && ::rename(f.placed.c_str(), f.staged.c_str()) == 0;
        case Move::Exchanged:
            return ::renameat2(AT_FDCWD, f.staged.c_str(), AT_FDCWD, f.placed.c_str(), RENAME_EXCHANGE) == 0;
        case Move::Replaced:
            return ::rename(f.placed.c_str(), f.staged.c_str()) == 0 && ::rename(f.aside.c_str(), f.placed.c_str()) == 0;
    }
    return false;
}

// Puts one file into place; false with errno set.
bool PutOne(const Placing& f, std::vector<Done>& done) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st;
        if (::lstat(f.placed.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            if (::renameat2(AT_FDCWD, f.staged.c_str(), AT_FDCWD, f.placed.c_str(), RENAME_NOREPLACE) == 0) {
                done.push_back({&f, Move::Added});
                return true;
            }
            if (errno == EEXIST) continue;  // made meanwhile: look again
            if (!FlagUnsupported(errno)) return false;
            if (::rename(f.staged.c_str(), f.placed.c_str()) != 0) return false;
            done.push_back({&f, Move::Added});
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (f.keep) return true;
        if (::renameat2(AT_FDCWD, f.staged.c_str(), AT_FDCWD, f.placed.c_str(), RENAME_EXCHANGE) == 0) {
            // What came out must be the file looked at, not a folder put there meanwhile.
            if (IsFolder(f.staged)) {
                ::renameat2(AT_FDCWD, f.staged.c_str(), AT_FDCWD, f.placed.c_str(), RENAME_EXCHANGE);
                errno = EISDIR;
                return false;
            }
            done.push_back({&f, Move::Exchanged});
            return true;
        }
        if (errno == ENOENT) continue;  // removed meanwhile: look again
        if (!FlagUnsupported(errno)) return false;
        if (::rename(f.placed.c_str(), f.aside.c_str()) != 0) return false;
        if (::rename(f.staged.c_str(), f.placed.c_str()) != 0) {
            const int error = errno;
            ::rename(f.aside.c_str(), f.placed.c_str());
            errno = error;
            return false;
        }
        done.push_back({&f, Move::Replaced});
        return true;
    }
    errno = EBUSY;
    return false;
}

// Copies the file `from` into a new file beside `placePath`; its path, or
// "" with errno set.
std::string CopyBeside(const std::string& from, const std::string& placePath) {
    std::string temp;
    const int out = createFileBeside(placePath, temp);
    if (out < 0) return {};
    bool ok = false;
    WholeFileReader in;
    if (in.open(from)) {
        std::vector<char> piece(1 << 20);
        ok = true;
        for (std::size_t got; ok && (got = in.readFull(piece.data(), piece.size())) > 0;)
            ok = writeAll(out, piece.data(), got);
        if (ok && in.end() != ReadEnd::Whole) {
            ok = false;
            errno = in.error() != 0 ? in.error() : EIO;
        }
    }
    const int error = errno;
    ok = ::close(out) == 0 && ok;
    if (ok) return temp;
    ::unlink(temp.c_str());
    errno = error != 0 ? error : EIO;
    return {};
}

// The protection of the file at the place, given to the new file `path`.
bool KeepProtectionOf(const std::string& path, const FilePlace& place) {
    if (!place.exists) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = keepProtection(fd, place);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

void RemoveOwnCopies(const std::vector<Placing>& files) {
    for (const Placing& f : files) {
        if (!f.ownCopy) continue;
        ::unlink(f.staged.c_str());
        ::unlink(f.aside.c_str());
    }
}

}  // namespace

bool findFilePlace(const std::string& path, FilePlace& place) {
    place = FilePlace{};
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string at = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            place.path = at;  // a new file (a link that leads nowhere makes its target, as an open does)
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
            if (length < 0) return false;
            if (length == 0 || static_cast<std::size_t>(length) >= target.size()) {
                errno = length == 0 ? ENOENT : ENAMETOOLONG;
                return false;
            }
            const std::string next(target.data(), static_cast<std::size_t>(length));
            at = next[0] == '/' ? next : joinPath(FolderOf(at), next);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO is no file to put another in place of.
            errno = EINVAL;
            return false;
        }
        if (::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0) return false;
        place.path = at;
        place.exists = true;
        place.mode = st.st_mode & 07777;
        place.owner = st.st_uid;
        place.group = st.st_gid;
        return true;
    }
    errno = ELOOP;
    return false;
}

bool keepProtection(int fd, const FilePlace& place) {
    if (!place.exists) return true;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_uid != place.owner || st.st_gid != place.group) {
        // Only a privileged run may give a file away; the group may be any of
        // the run's own. Where neither is let, the file stays the run's own,
        // as any file the run makes.
        [[maybe_unused]] const bool given = ::fchown(fd, place.owner, place.group) == 0 ||
                                            ::fchown(fd, static_cast<uid_t>(-1), place.group) == 0;
    }
    return ::fchmod(fd, place.mode) == 0;
}

int createFileBeside(const std::string& placePath, std::string& temp) {
    const std::string folder = FolderOf(placePath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = joinPath(folder, "." + fileName(placePath) + "." + UniqueSuffix());
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

std::string createFolderBeside(const std::string& parent, const std::string& prefix) {
    const std::string folder = parent.empty() ? std::string(".") : parent;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = joinPath(folder, prefix + UniqueSuffix());
        if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string folderThroughLinks(const std::string& folder) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string path(real);
    std::free(real);
    return path;
}

bool moveFolderIntoPlace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (!FlagUnsupported(errno)) return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::rename(from.c_str(), to.c_str()) == 0;
}

bool moveFilesInto(const std::string& from, const std::string& to, const std::vector<std::string>& keepExisting,
                   std::string& failure) {
    failure.clear();
    const std::optional<std::vector<FolderEntry>> entries = listFolder(from);
    if (!entries) {
        failure = "cannot read the folder " + from;
        return false;
    }
    // Every place is found, and every file is made ready on its place's file
    // system with the protection of the file it replaces, before any moves.
    std::vector<Placing> files;
    files.reserve(entries->size());
    for (const FolderEntry& entry : *entries) {
        if (entry.isFolder) continue;
        Placing f;
        f.shown = joinPath(to, entry.name);
        f.keep = std::find(keepExisting.begin(), keepExisting.end(), entry.name) != keepExisting.end();
        struct stat there;
        if (f.keep && ::lstat(f.shown.c_str(), &there) == 0) continue;
        FilePlace place;
        if (!findFilePlace(f.shown, place)) {
            failure = "cannot create " + f.shown + ": " + readErrorWords(errno);
            RemoveOwnCopies(files);
            return false;
        }
        f.placed = place.path;
        f.staged = joinPath(from, entry.name);
        f.aside = joinPath(from, ".replaced." + entry.name);
        struct stat staged, folder;
        if (::lstat(f.staged.c_str(), &staged) != 0 || ::stat(FolderOf(f.placed).c_str(), &folder) != 0) {
            failure = "cannot put " + f.shown + " in place: " + readErrorWords(errno);
            RemoveOwnCopies(files);
            return false;
        }
        if (staged.st_dev != folder.st_dev) {
            f.staged = CopyBeside(f.staged, f.placed);
            if (f.staged.empty()) {
                failure = "cannot put " + f.shown + " in place: " + readErrorWords(errno);
                RemoveOwnCopies(files);
                return false;
            }
            f.ownCopy = true;
            f.aside = joinPath(FolderOf(f.placed), ".replaced" + fileName(f.staged));
        }
        files.push_back(std::move(f));
        if (!KeepProtectionOf(files.back().staged, place)) {
            failure = "cannot keep the protection of " + files.back().shown + ": " + readErrorWords(errno);
            RemoveOwnCopies(files);
            return false;
        }
    }
    std::vector<Done> done;
    for (const Placing& f : files) {
        if (PutOne(f, done)) continue;
        failure = "cannot put " + f.shown + " in place: " + readErrorWords(errno);
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (!Undo(*it)) failure += "; " + it->file->shown + " could not be taken back";
        }
        RemoveOwnCopies(files);
        return false;
    }
    RemoveOwnCopies(files);
    return true;
}

FileWrittenWhole::~FileWrittenWhole() {
    if (file_ != nullptr) std::fclose(file_);
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

std::FILE* FileWrittenWhole::open(const char* mode) {
    if (file_ != nullptr) return file_;
    FilePlace place;
    if (!findFilePlace(path_, place)) {
        error_ = errno;
        return nullptr;
    }
    fd_ = createFileBeside(place.path, temp_);
    if (fd_ < 0) {
        error_ = errno;
        return nullptr;
    }
    file_ = openFile(temp_, mode);
    if (file_ == nullptr) error_ = errno != 0 ? errno : EIO;
    return file_;
}

bool FileWrittenWhole::commit() {
    if (file_ == nullptr) {
        if (error_ == 0) error_ = EBADF;
        return false;
    }
    int error = 0;
    if (std::fflush(file_) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && std::ferror(file_) != 0) error = EIO;
    if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    file_ = nullptr;
    // The place is looked at again: what is there now keeps its protection.
    FilePlace place;
    if (error == 0 && (!findFilePlace(path_, place) || !keepProtection(fd_, place) ||
                       ::rename(temp_.c_str(), place.path.c_str()) != 0))
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        error_ = error;
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
    return true;
}

int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath) {
    int lock = -1;
    if (!lockPath.empty()) {
        lock = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (lock >= 0) {
            while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    int failed = -1;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i]->commit()) continue;
        failed = static_cast<int>(i);
        break;
    }
    if (lock >= 0) ::close(lock);
    return failed;
}

}  // namespace platform
