#include "platform/base/files_into_place.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"

namespace platform {

namespace {

// Symbolic links followed before a place is taken to go round.
constexpr int kMostLinks = 40;
// The pieces a file is copied in.
constexpr std::size_t kCopyPiece = 1 << 20;

std::string FolderOf(const std::string& path) {
    const std::string folder = parentPath(path);
    return folder.empty() ? std::string(".") : folder;
}

std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// A small file of the system (/proc, /proc/sys) read as text; "" when it
// cannot be read.
std::string SystemText(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char piece[4096];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

unsigned CurrentUmask() {
    const std::string status = SystemText("/proc/self/status");
    const std::size_t at = status.find("\nUmask:");
    if (at != std::string::npos) {
        char* end = nullptr;
        const unsigned long mask = std::strtoul(status.c_str() + at + 7, &end, 8);
        if (end != status.c_str() + at + 7) return static_cast<unsigned>(mask) & 0777;
    }
    // Older systems do not tell it: set and set back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}

// Whether the system refuses to follow a link that a user other than this
// process and the folder's owner planted in a sticky folder anyone may write.
bool LinksGuarded() {
    const std::string value = SystemText("/proc/sys/fs/protected_symlinks");
    return !value.empty() && value[0] != '0';
}

// The hidden name beside `placePath` ending in `suffix`: a shorter part of
// the file's own name where the whole one would pass the name limit, cut
// where no character of several bytes is split.
std::string HiddenNameBeside(const std::string& placePath, const std::string& suffix) {
    std::string name = fileName(placePath);
    const std::size_t room = NAME_MAX - 2 - suffix.size();
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return joinPath(FolderOf(placePath), "." + name + "." + suffix);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file system without the flag says so by EINVAL.
bool FlagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

// Whether a rename would lose what the regular file `path` is.
bool KeptOnlyInPlace(const std::string& path, const struct stat& st) {
    if (st.st_nlink > 1) return true;  // the other names would keep the earlier file
    // An access list or any other extended attribute stays with the inode.
    if (::llistxattr(path.c_str(), nullptr, 0) > 0) return true;
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return true;  // a file mounted there cannot be renamed over
#endif
    return false;
}

// Copies what is left to read of `in` to `out`; false with errno set.
bool CopyRest(int in, int out) {
    std::vector<char> piece(kCopyPiece);
    for (;;) {
        const ssize_t got = ::read(in, piece.data(), piece.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (!writeAll(out, piece.data(), static_cast<std::size_t>(got))) return false;
    }
}

// Closes `fd` keeping the errno of a step that failed before.
void CloseKeepingError(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

// The earlier text of a file written in place, kept to be put back.
struct Earlier {
    std::string file;   // a hidden private copy beside the file
    std::string bytes;  // or the text itself, when no copy could be made
    bool kept = false;
};

// Keeps the text of the file at `placePath` aside: in a hidden private file
// beside it when `beside` and one can be made there, otherwise in memory when
// it is no larger than kMostTextKeptInMemory. False when it could not be kept.
bool KeepAside(const std::string& placePath, bool beside, Earlier& earlier) {
    earlier = Earlier{};
    const int in = ::open(placePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    if (beside) {
        std::string copy;
        const int out = createFileBeside(placePath, copy);
        if (out >= 0) {
            const bool ok = CopyRest(in, out);
            if (::close(out) == 0 && ok) {
                ::close(in);
                earlier.file = copy;
                earlier.kept = true;
                return true;
            }
            ::unlink(copy.c_str());
            if (::lseek(in, 0, SEEK_SET) != 0) {
                ::close(in);
                return false;
            }
        }
    }
    if (static_cast<std::uint64_t>(st.st_size) <= kMostTextKeptInMemory) {
        std::vector<char> piece(kCopyPiece);
        for (;;) {
            const ssize_t got = ::read(in, piece.data(), piece.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            if (got == 0) {
                earlier.kept = true;
                break;
            }
            earlier.bytes.append(piece.data(), static_cast<std::size_t>(got));
            if (earlier.bytes.size() > kMostTextKeptInMemory) break;  // grown meanwhile
        }
        if (!earlier.kept) earlier.bytes.clear();
    }
    ::close(in);
    return earlier.kept;
}

// Opens the regular file at `placePath` for writing through its own inode
// (no new file is made, no link followed); -1 with errno set.
int OpenInPlace(const std::string& placePath) {
    const int fd = ::open(placePath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        CloseKeepingError(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

// Writes the kept text back into the file at `placePath`; false when it
// could not be.
bool PutBack(const std::string& placePath, const Earlier& earlier) {
    if (!earlier.kept) return false;
    const int out = OpenInPlace(placePath);
    if (out < 0) return false;
    bool ok = ::ftruncate(out, 0) == 0;
    if (ok && !earlier.file.empty()) {
        const int in = ::open(earlier.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ok = in >= 0 && CopyRest(in, out);
        if (in >= 0) ::close(in);
    } else if (ok) {
        ok = writeAll(out, earlier.bytes.data(), earlier.bytes.size());
    }
    return ::close(out) == 0 && ok;
}

void Forget(Earlier& earlier) {
    if (!earlier.file.empty()) ::unlink(earlier.file.c_str());
    earlier = Earlier{};
}

// How one file went into place, so that it can be taken back.
enum class How {
    None,       // not placed
    Added,      // nothing was under its name
    Exchanged,  // swapped with the file that was there, which now lies at `staged`
    Replaced,   // the file that was there was linked to `aside` first
    Copied,     // its text was copied into the file there, whose text is in `earlier`
    Direct,     // it was written straight into the file there, whose text is in `earlier`
};

// One file to put in place and what was done to put it there.
struct Member {
    std::string staged;     // the new text, on the file system of its place
    FilePlace place;        // where it goes
    bool replace = true;    // a file there is replaced (otherwise the placing is refused)
    bool inPlace = false;   // the text is copied into the file there
    How how = How::None;
    std::string aside;      // the earlier file, linked under a hidden name
    Earlier earlier;        // the earlier text of a file written in place
    bool lost = false;      // the earlier text could not be put back
};

// Copies the new text into the file at the place through its own inode, its
// earlier text kept aside first; a copy that fails puts it back. False with
// errno set.
bool CopyIn(Member& m) {
    KeepAside(m.place.path, true, m.earlier);
    const int in = ::open(m.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    const int out = OpenInPlace(m.place.path);
    if (out < 0) {
        CloseKeepingError(in);
        Forget(m.earlier);
        return false;
    }
    bool ok = ::ftruncate(out, 0) == 0 && CopyRest(in, out);
    int error = errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    ::close(in);
    if (ok) {
        m.how = How::Copied;
        return true;
    }
    m.lost = !PutBack(m.place.path, m.earlier);
    Forget(m.earlier);
    errno = error != 0 ? error : EIO;
    return false;
}

// Puts one file into place; false with errno set.
bool PlaceMember(Member& m) {
    if (m.how == How::Direct) return true;  // written there already
    if (m.inPlace) return CopyIn(m);
    const char* staged = m.staged.c_str();
    const char* placed = m.place.path.c_str();
    if (!m.place.exists) {
        if (::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_NOREPLACE) == 0) {
            m.how = How::Added;
            return true;
        }
        if (!FlagUnsupported(errno)) return false;
        // link() refuses a name that is there as well.
        if (::link(staged, placed) != 0) return false;
        ::unlink(staged);
        m.how = How::Added;
        return true;
    }
    if (::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_EXCHANGE) == 0) {
        m.how = How::Exchanged;
        // What came out must be the file looked at, not a folder put there meanwhile.
        if (IsFolder(m.staged)) {
            ::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_EXCHANGE);
            m.how = How::None;
            errno = EISDIR;
            return false;
        }
        return true;
    }
    int error = errno;
    if (FlagUnsupported(error)) {
        const std::string aside = HiddenNameBeside(m.place.path, UniqueSuffix());
        if (::link(placed, aside.c_str()) == 0) {
            if (::rename(staged, placed) == 0) {
                m.aside = aside;
                m.how = How::Replaced;
                return true;
            }
            error = errno;
            ::unlink(aside.c_str());
        } else {
            error = errno;
        }
    }
    // A rename refused (a file of another owner in a sticky folder, a
    // mount, a folder this process may not write): the text is copied in.
    if (error == EPERM || error == EBUSY || error == EACCES || error == EXDEV || FlagUnsupported(error)) {
        m.inPlace = true;
        return CopyIn(m);
    }
    errno = error;
    return false;
}

// Takes one placed file back: the place holds the earlier file or text again.
bool TakeBack(Member& m) {
    const char* staged = m.staged.c_str();
    const char* placed = m.place.path.c_str();
    bool ok = true;
    switch (m.how) {
        case How::None:
        case How::Direct:  // put back when discarded
            return true;
        case How::Added:
            ok = ::renameat2(AT_FDCWD, placed, AT_FDCWD, staged, RENAME_NOREPLACE) == 0 ||
                 (FlagUnsupported(errno) && ::rename(placed, staged) == 0);
            break;
        case How::Exchanged:
            ok = ::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_EXCHANGE) == 0;
            break;
        case How::Replaced:
            ok = ::rename(m.aside.c_str(), placed) == 0;
            if (ok) m.aside.clear();
            break;
        case How::Copied:
            ok = PutBack(m.place.path, m.earlier);
            m.lost = !ok;
            Forget(m.earlier);
            break;
    }
    m.how = How::None;
    return ok;
}

// After every file of a group was placed: what was kept to take them back
// goes.
void Settle(Member& m) {
    switch (m.how) {
        case How::Exchanged:  // the earlier file lies under the staged name
        case How::Copied:     // the staged text was copied
            ::unlink(m.staged.c_str());
            break;
        case How::Replaced:
            ::unlink(m.aside.c_str());
            break;
        default:
            break;
    }
    Forget(m.earlier);
    m.staged.clear();
    m.aside.clear();
    m.how = How::None;
}

// Copies the file `from` into a new private file beside `placePath`; its
// path, or "" with errno set.
std::string CopyBeside(const std::string& from, const std::string& placePath) {
    std::string temp;
    const int out = createFileBeside(placePath, temp);
    if (out < 0) return {};
    bool ok = false;
    WholeFileReader in;
    if (in.open(from)) {
        std::vector<char> piece(kCopyPiece);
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

// Readies the new text open as `fd` to go into `m.place`: where a rename
// keeps what the file there is, the new file gets that file's owner, group
// and mode (a new place: `newMode`); otherwise `m` is marked to have its text
// copied in (an access list, a second link, a mount, or an owner or group
// this process cannot give back). False with errno set.
bool ReadyForPlace(Member& m, int fd, unsigned newMode) {
    if (m.place.exists && m.place.keptOnlyInPlace) m.inPlace = true;
    if (m.inPlace) return true;
    if (!m.place.exists) return ::fchmod(fd, newMode) == 0;
    if (keepProtection(fd, m.place)) return true;
    if (errno != EPERM) return false;
    m.inPlace = true;
    return true;
}

// Holds an exclusive flock on a file or folder while it lives (none when it
// cannot be opened: the placing goes on without it).
class GroupLock {
public:
    explicit GroupLock(const std::string& path) {
        if (path.empty()) return;
        int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) flags |= O_DIRECTORY;
        fd_ = ::open(path.c_str(), flags);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~GroupLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    GroupLock(const GroupLock&) = delete;
    GroupLock& operator=(const GroupLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

unsigned newFileMode() { return 0666u & ~CurrentUmask(); }

bool findFilePlace(const std::string& path, FilePlace& place) {
    place = FilePlace{};
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const bool guarded = LinksGuarded();
    std::string at = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            place.path = at;  // a new file (a link that leads nowhere makes its target, as an open does)
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            if (guarded) {
                // As the system follows links: one in a sticky folder anyone may
                // write is followed only when it is this process's or the folder's.
                struct stat folder;
                if (::stat(FolderOf(at).c_str(), &folder) != 0) return false;
                const uid_t self = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
                if ((folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && st.st_uid != self &&
                    st.st_uid != folder.st_uid) {
                    errno = EACCES;
                    return false;
                }
            }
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
        place.keptOnlyInPlace = KeptOnlyInPlace(at, st);
        return true;
    }
    errno = ELOOP;
    return false;
}

bool keepProtection(int fd, const FilePlace& place) {
    if (!place.exists) return ::fchmod(fd, newFileMode()) == 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if ((st.st_uid != place.owner || st.st_gid != place.group) && ::fchown(fd, place.owner, place.group) != 0)
        return false;
    return ::fchmod(fd, place.mode) == 0;
}

int createFileBeside(const std::string& placePath, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = HiddenNameBeside(placePath, UniqueSuffix());
        // Private from its first byte: its protection is given once it is whole.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
        // Private while the run fills it: no one else reads a file of it before it is placed.
        if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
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
    // Placed, it is a folder the run made.
    if (::chmod(from.c_str(), 0777 & ~CurrentUmask()) != 0) return false;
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
                   std::string& failure, bool& heldAsBefore) {
    failure.clear();
    heldAsBefore = true;
    const std::optional<std::vector<FolderEntry>> entries = listFolder(from);
    if (!entries) {
        failure = "cannot read the folder " + from;
        return false;
    }
    // Every place is found, and every file is made ready on its place's file
    // system with the protection of the file it replaces (or marked to be
    // copied into it), before any moves.
    std::vector<Member> files;
    std::vector<std::string> shown;
    std::vector<bool> ownCopy;
    files.reserve(entries->size());
    const auto giveUp = [&](const std::string& why) {
        failure = why + ": " + readErrorWords(errno);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (ownCopy[i]) ::unlink(files[i].staged.c_str());
        }
        return false;
    };
    for (const FolderEntry& entry : *entries) {
        if (entry.isFolder) continue;
        const std::string path = joinPath(to, entry.name);
        const bool keep = std::find(keepExisting.begin(), keepExisting.end(), entry.name) != keepExisting.end();
        struct stat there;
        if (keep && ::lstat(path.c_str(), &there) == 0) continue;
        Member m;
        if (!findFilePlace(path, m.place)) return giveUp("cannot create " + path);
        m.staged = joinPath(from, entry.name);
        bool copied = false;
        struct stat staged, folder;
        if (::lstat(m.staged.c_str(), &staged) != 0 || ::stat(FolderOf(m.place.path).c_str(), &folder) != 0)
            return giveUp("cannot put " + path + " in place");
        m.inPlace = m.place.exists && m.place.keptOnlyInPlace;
        if (!m.inPlace && staged.st_dev != folder.st_dev) {
            const std::string copy = CopyBeside(m.staged, m.place.path);
            if (!copy.empty()) {
                m.staged = copy;
                copied = true;
            } else if (m.place.exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
                m.inPlace = true;  // no file can be made beside it: its text is copied in
            } else {
                return giveUp("cannot put " + path + " in place");
            }
        }
        files.push_back(std::move(m));
        shown.push_back(path);
        ownCopy.push_back(copied);
        Member& added = files.back();
        if (added.inPlace) continue;
        // A copy of the run's own gets the bits of a file the run makes; a
        // file the run made in `from` has them already.
        if (!added.place.exists && !copied) continue;
        const int fd = ::open(added.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool ready = fd >= 0 && ReadyForPlace(added, fd, newFileMode());
        if (fd >= 0) CloseKeepingError(fd);
        if (!ready) return giveUp("cannot keep the protection of " + path);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (PlaceMember(files[i])) continue;
        failure = "cannot put " + shown[i] + " in place: " + readErrorWords(errno);
        if (files[i].lost) {
            failure += "; its earlier text could not be kept";
            heldAsBefore = false;
        }
        for (std::size_t j = i; j-- > 0;) {
            if (!TakeBack(files[j])) {
                failure += "; " + shown[j] + " could not be taken back";
                heldAsBefore = false;
            }
        }
        for (std::size_t j = 0; j < files.size(); ++j) {
            if (ownCopy[j]) ::unlink(files[j].staged.c_str());
        }
        return false;
    }
    for (Member& m : files) Settle(m);
    return true;
}

struct FileWrittenWhole::State {
    Member member;
    int fd = -1;             // the hidden file, for its protection
    unsigned newMode = 0;    // the bits a new file gets
    std::string written;     // where the new text is written
};

namespace {

// Closes what a writer holds and removes what it made: a file written
// directly gets its earlier text back.
void Discard(FileWrittenWhole::State& s, std::FILE*& file) {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    Member& m = s.member;
    if (m.how == How::Direct) {
        m.lost = !PutBack(m.place.path, m.earlier);
        Forget(m.earlier);
    } else if (!m.staged.empty()) {
        ::unlink(m.staged.c_str());
    }
    m.staged.clear();
    m.how = How::None;
    s.written.clear();
}

}  // namespace

FileWrittenWhole::FileWrittenWhole(std::string path) : path_(std::move(path)), state_(std::make_unique<State>()) {
    state_->newMode = newFileMode();
}

FileWrittenWhole::~FileWrittenWhole() { Discard(*state_, file_); }

bool FileWrittenWhole::earlierTextLost() const { return state_->member.lost; }

std::string FileWrittenWhole::failureWords() const {
    std::string words = readErrorWords(error_ != 0 ? error_ : EIO);
    if (state_->member.lost) words += "; its earlier text could not be put back";
    return words;
}

std::string FileWrittenWhole::lossWords() const {
    if (!state_->member.lost) return {};
    return state_->member.place.path + " lost its earlier text";
}

const std::string& FileWrittenWhole::writtenPath() const { return state_->written; }

bool FileWrittenWhole::inPlace() const { return state_->member.inPlace; }

std::FILE* FileWrittenWhole::open(const char* mode) {
    if (file_ != nullptr) return file_;
    State& s = *state_;
    Member& m = s.member;
    if (!findFilePlace(path_, m.place)) {
        error_ = errno;
        return nullptr;
    }
    if (m.place.exists && !m.replace) {
        error_ = EEXIST;
        return nullptr;
    }
    s.fd = createFileBeside(m.place.path, m.staged);
    if (s.fd >= 0) {
        file_ = openFile(m.staged, mode);
        if (file_ == nullptr) {
            error_ = errno != 0 ? errno : EIO;
            Discard(s, file_);
            return nullptr;
        }
        s.written = m.staged;
        return file_;
    }
    if (!m.place.exists || (errno != EACCES && errno != EPERM && errno != EROFS)) {
        error_ = errno;
        return nullptr;
    }
    // No file can be made beside it (a folder this process may not write):
    // the file is written directly, its earlier text kept in memory.
    KeepAside(m.place.path, false, m.earlier);
    file_ = openFile(m.place.path, mode);
    if (file_ == nullptr) {
        error_ = errno != 0 ? errno : EIO;
        m.earlier = Earlier{};
        return nullptr;
    }
    m.how = How::Direct;
    m.inPlace = true;
    s.written = m.place.path;
    return file_;
}

bool FileWrittenWhole::commit() { return commitTogether({this}, "") < 0; }

namespace {

// Why a write to the file `path` failed, where the stream kept no reason:
// the file-size limit reached (EFBIG), a full file system (ENOSPC), or EIO.
int WriteFailure(const std::string& path) {
    struct stat st;
    struct rlimit limit;
    if (::stat(path.c_str(), &st) == 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(st.st_size) >= limit.rlim_cur)
        return EFBIG;
    struct statvfs fs;
    if (::statvfs(path.c_str(), &fs) == 0 && fs.f_bavail == 0) return ENOSPC;
    return EIO;
}

// Makes one writer's file whole and ready to be placed: flushed and closed,
// the place looked at again, its protection given (or the file marked to be
// copied in where a rename would lose what the file there is). False with
// errno set.
bool MakeReady(FileWrittenWhole::State& s, std::FILE*& file, const std::string& path) {
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    int error = 0;
    Member& m = s.member;
    if (std::fflush(file) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && std::ferror(file) != 0) error = WriteFailure(m.how == How::Direct ? m.place.path : m.staged);
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    file = nullptr;
    if (error == 0 && m.how != How::Direct) {
        // What is there now keeps what it is.
        FilePlace place;
        if (!findFilePlace(path, place)) {
            error = errno;
        } else if (place.exists && !m.replace) {
            error = EEXIST;
        } else {
            m.place = place;
            m.inPlace = false;
            if (!ReadyForPlace(m, s.fd, s.newMode)) error = errno;
        }
    }
    if (s.fd >= 0) {
        if (::close(s.fd) != 0 && error == 0) error = errno;
        s.fd = -1;
    }
    errno = error;
    return error == 0;
}

}  // namespace

int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath) {
    GroupLock lock(lockPath);
    int failed = -1;
    for (std::size_t i = 0; i < files.size() && failed < 0; ++i) {
        if (!MakeReady(*files[i]->state_, files[i]->file_, files[i]->path_)) {
            failed = static_cast<int>(i);
            files[i]->error_ = errno != 0 ? errno : EIO;
        }
    }
    std::size_t placed = 0;
    for (; failed < 0 && placed < files.size(); ++placed) {
        if (!PlaceMember(files[placed]->state_->member)) {
            failed = static_cast<int>(placed);
            files[placed]->error_ = errno != 0 ? errno : EIO;
        }
    }
    if (failed < 0) {
        for (FileWrittenWhole* f : files) {
            Settle(f->state_->member);
            f->state_->written.clear();
        }
        return -1;
    }
    for (std::size_t j = placed; j-- > 0;) TakeBack(files[j]->state_->member);
    for (FileWrittenWhole* f : files) Discard(*f->state_, f->file_);
    return failed;
}

std::string groupFailureWords(const std::vector<FileWrittenWhole*>& files, int failed) {
    std::string words;
    if (failed >= 0 && static_cast<std::size_t>(failed) < files.size())
        words = files[static_cast<std::size_t>(failed)]->failureWords();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (static_cast<int>(i) == failed) continue;
        const std::string loss = files[i]->lossWords();
        if (loss.empty()) continue;
        if (!words.empty()) words += "; ";
        words += loss;
    }
    return words;
}

bool writeInPlaceOf(const std::string& target, bool overwrite, unsigned mode, const std::function<bool(int)>& fill) {
    if (target.empty()) return false;
    FileWrittenWhole whole(target);
    // A new copy gets its source's bits less the mask, as a file the run makes.
    whole.state_->newMode = mode & 07777 & ~CurrentUmask();
    whole.state_->member.replace = overwrite;
    std::FILE* file = whole.open("wb");
    if (file == nullptr) {
        errno = whole.error();
        return false;
    }
    if (!fill(::fileno(file))) return false;
    if (whole.commit()) return true;
    errno = whole.error();
    return false;
}

}  // namespace platform
