#include "platform/base/files_into_place.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/base/files.h"
#include "platform/base/folder_tree.h"
#include "platform/base/paths.h"
#include "platform/base/placing_lock.h"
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

// A part of a hidden name that no one can guess, as mkstemp makes one: drawn
// from the system's random source, so a name planted ahead of a run never
// meets the run's (and a run's names tell nothing of its next ones). ""
// with errno set where the source fails: no name is made then, as one of
// the clock and the process could be guessed.
std::string RandomPart() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return {};
        }
    }
    std::string part;
    for (const unsigned char b : bytes) part += kLetters[b % (sizeof kLetters - 1)];
    return part;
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

// Adds `words` to a list of words joined by "; " (nothing for "").
void JoinWords(std::string& list, const std::string& words) {
    if (words.empty()) return;
    if (!list.empty()) list += "; ";
    list += words;
}

// A test's hook on the steps of a placing (see setPlacingStepHook).
std::function<int(const char*, const std::string&)>& StepHook() {
    static std::function<int(const char*, const std::string&)> hook;
    return hook;
}

// False with the hook's errno where a test makes the step `step` of `path` fail.
bool StepGoesOn(const char* step, const std::string& path) {
    const auto& hook = StepHook();
    if (!hook) return true;
    const int error = hook(step, path);
    if (error == 0) return true;
    errno = error;
    return false;
}

// The length of the random part of a hidden name.
constexpr std::size_t kRandomLength = 12;

// The words of a hidden name that could not be drawn, the random source
// having failed with `error`: an errno alone would read like a fault of the
// disk or of the folder.
constexpr char kNoNameWords[] = "no hidden name can be drawn: the system's random source failed: ";

std::string NoNameWords(int error) { return kNoNameWords + readErrorWords(error != 0 ? error : EIO); }

// Whether `words` (CreatePrivate's) tell of a random source that failed.
bool RandomSourceFailed(const std::string& words) { return words.rfind(kNoNameWords, 0) == 0; }

// A random part for the hidden name `stem` + <random part> (`stem`: the
// path up to it); "" with errno set where the random source fails (a test
// fails it by the step "draw").
std::string DrawFor(const std::string& stem) {
    if (!StepGoesOn("draw", stem)) return {};
    return RandomPart();
}

// The hidden path for a text that belongs at `placePath` ending in `suffix`
// and `random`: beside the place, or in `folder` when one is given.
std::string HiddenPath(const std::string& placePath, const std::string& suffix, const std::string& folder,
                       const std::string& random) {
    const std::string beside = HiddenNameBeside(placePath, suffix + random);
    return folder.empty() ? beside : joinPath(folder, fileName(beside));
}

// Draws a random part for HiddenPath(placePath, suffix, folder, <part>); ""
// with errno set, and `why` (when given) set to the source's words, where
// the source fails.
std::string DrawHidden(const std::string& placePath, const std::string& suffix, const std::string& folder,
                       std::string* why) {
    const std::string stem = HiddenPath(placePath, suffix, folder, std::string(kRandomLength, '-'));
    std::string random = DrawFor(stem.substr(0, stem.size() - kRandomLength));
    if (random.empty()) {
        const int error = errno;
        if (why != nullptr) *why = NoNameWords(error);
        errno = error;
    }
    return random;
}

// Makes a new empty private file (0600), made exclusively, under the hidden
// name beside `placePath` that ends in `suffix` and a random part: beside
// the place, or in `folder` when one is given; -1 with errno set, and `why`
// (when given) the words of why: where no random part could be drawn, the
// source's reason (an errno alone would not tell it), otherwise the errno's.
int CreatePrivate(const std::string& placePath, const std::string& suffix, const std::string& folder,
                  std::string& made, std::string* why = nullptr) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string random = DrawHidden(placePath, suffix, folder, why);
        if (random.empty()) return -1;
        const std::string candidate = HiddenPath(placePath, suffix, folder, random);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            made = candidate;
            return fd;
        }
        if (errno != EEXIST) break;
    }
    if (errno == 0) errno = EEXIST;
    const int error = errno;
    if (why != nullptr) *why = readErrorWords(error);
    errno = error;
    return -1;
}

// Makes a new private file for a text that belongs at `placePath`: beside
// it, or where its folder takes no file, in the temporary folder. -1 with
// errno set (that of the folder beside when neither could be made) and
// `where` naming each folder tried with its own reason ("in <folder>:
// <reason>, nor in <temporary folder>: <reason>", a random source that
// failed there told in its own words; "" where only the folder beside was
// tried); `why` (when given) as CreatePrivate sets it for the folder beside.
int CreatePrivateNear(const std::string& placePath, const std::string& suffix, std::string& made, bool& away,
                      std::string& where, std::string* why = nullptr) {
    away = false;
    where.clear();
    std::string besideWhy;
    const int fd = CreatePrivate(placePath, suffix, "", made, &besideWhy);
    if (fd < 0 && why != nullptr) *why = besideWhy;
    if (fd >= 0 || !folderTakesNoFile(errno)) return fd;
    const int besideError = errno;
    const std::string temporary = temporaryFolder();
    std::string elsewhereWhy;
    const int elsewhere = CreatePrivate(placePath, suffix, temporary, made, &elsewhereWhy);
    if (elsewhere >= 0) {
        away = true;
        return elsewhere;
    }
    where = "in " + FolderOf(placePath) + ": " + besideWhy + ", nor in " + temporary + ": " + elsewhereWhy;
    errno = besideError;
    return -1;
}

// --- Access lists a folder gives the files made in it ---
//
// The extended attributes "system.posix_acl_default" and
// "system.posix_acl_access" hold a list in the system's own layout: a
// little-endian 32-bit version (2), then entries of a 16-bit tag, a 16-bit
// permission (read 4, write 2, execute 1) and a 32-bit user or group id.

constexpr std::uint32_t kAccessListVersion = 2;
constexpr std::uint16_t kTagUserObj = 0x01;
constexpr std::uint16_t kTagGroupObj = 0x04;
constexpr std::uint16_t kTagMask = 0x10;
constexpr std::uint16_t kTagOther = 0x20;

struct AccessEntry {
    std::uint16_t tag = 0;
    std::uint16_t perm = 0;
    std::uint32_t id = 0;
};

std::uint32_t LittleEndian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes; i-- > 0;) value = (value << 8) | at[i];
    return value;
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The entries of an access list in the system's layout; false where it is
// not one.
bool ParseAccessList(const std::string& bytes, std::vector<AccessEntry>& entries) {
    entries.clear();
    if (bytes.size() < 4 || (bytes.size() - 4) % 8 != 0) return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    if (LittleEndian(raw, 4) != kAccessListVersion) return false;
    for (std::size_t at = 4; at < bytes.size(); at += 8) {
        AccessEntry e;
        e.tag = static_cast<std::uint16_t>(LittleEndian(raw + at, 2));
        e.perm = static_cast<std::uint16_t>(LittleEndian(raw + at + 2, 2));
        e.id = LittleEndian(raw + at + 4, 4);
        entries.push_back(e);
    }
    return true;
}

std::string EncodeAccessList(const std::vector<AccessEntry>& entries) {
    std::string out;
    PutLittleEndian(out, kAccessListVersion, 4);
    for (const AccessEntry& e : entries) {
        PutLittleEndian(out, e.tag, 2);
        PutLittleEndian(out, e.perm, 2);
        PutLittleEndian(out, e.id, 4);
    }
    return out;
}

// The default access list of `folder` (followed through its links); false
// where it has none (or the file system keeps none).
bool DefaultAccessList(const std::string& folder, std::vector<AccessEntry>& entries) {
    std::string value(256, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t got = ::getxattr(folder.c_str(), "system.posix_acl_default", value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return ParseAccessList(value, entries) && !entries.empty();
        }
        if (errno != ERANGE) return false;
        const ssize_t needed = ::getxattr(folder.c_str(), "system.posix_acl_default", nullptr, 0);
        if (needed <= 0) return false;
        value.assign(static_cast<std::size_t>(needed), '\0');
    }
    return false;
}

// Gives the new file open as `fd`, to be put in `folder`, what a file made
// there with the permission bits `mode` would get: the folder's default
// access list limited by `mode` (no file mode creation mask then), or
// without one `mode` less the mask. False with errno set.
bool GiveNewFileProtection(int fd, const std::string& folder, unsigned mode) {
    std::vector<AccessEntry> entries;
    if (!DefaultAccessList(folder, entries)) return ::fchmod(fd, mode & 07777 & ~CurrentUmask()) == 0;
    const bool hasMask = std::any_of(entries.begin(), entries.end(), [](const AccessEntry& e) { return e.tag == kTagMask; });
    unsigned bits = 0;
    for (AccessEntry& e : entries) {
        if (e.tag == kTagUserObj) {
            e.perm &= static_cast<std::uint16_t>((mode >> 6) & 7);
            bits |= static_cast<unsigned>(e.perm) << 6;
        } else if (e.tag == kTagMask || (e.tag == kTagGroupObj && !hasMask)) {
            e.perm &= static_cast<std::uint16_t>((mode >> 3) & 7);
            bits |= static_cast<unsigned>(e.perm) << 3;
        } else if (e.tag == kTagOther) {
            e.perm &= static_cast<std::uint16_t>(mode & 7);
            bits |= e.perm;
        }
    }
    const std::string list = EncodeAccessList(entries);
    // The system sets the file's permission bits from the list itself.
    if (::fsetxattr(fd, "system.posix_acl_access", list.data(), list.size(), 0) == 0) return true;
    if (errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    return ::fchmod(fd, bits | (mode & 07000)) == 0;
}

// Whether this process holds the power `bit` (a capability) in effect.
bool HoldsPower(unsigned bit) {
    const std::string status = SystemText("/proc/self/status");
    const std::size_t at = status.find("\nCapEff:");
    if (at == std::string::npos) return ::geteuid() == 0;
    const unsigned long long set = std::strtoull(status.c_str() + at + 8, nullptr, 16);
    return bit < 64 && ((set >> bit) & 1u) != 0;
}

// The power to act on files of other owners (remove them from a sticky folder).
constexpr unsigned kPowerOverOthersFiles = 3;

// The inode flags of the file or folder `path` (append-only, immutable); 0
// where they cannot be read.
int InodeFlags(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return 0;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
    ::close(fd);
    return flags;
}

// The earlier text of a file written in place, kept to be put back.
struct Earlier {
    std::string file;   // a private copy of it (beside the file, or in the temporary folder)
    int fd = -1;        // that copy, open: it is put back from here
    bool kept = false;
};

// Keeps the text of the file at `placePath` aside whole, in a new private
// copy (".<name>.earlier.<random>") beside it or, where its folder takes no
// file, in the temporary folder; the copy belongs to the file's owner and
// group where this process may give them, and stays 0600. False with errno
// set (the file cannot be read, no room, the file-size limit) and `where`
// naming the folder that failed, with its reason, where it is not the one
// beside ("in <folder>: <reason>, nor in <temporary folder>: <reason>", "in
// the temporary folder <folder>: <reason>"), and `noName` the random
// source's words where no name for the copy could be drawn: nothing is
// kept, no part of a copy stays (a copy that cannot be removed, in a folder
// that keeps every name, is emptied and named in `left`).
bool KeepAside(const std::string& placePath, Earlier& earlier, std::string& where, std::string& noName,
               std::string& left) {
    earlier = Earlier{};
    where.clear();
    noName.clear();
    const int in = ::open(placePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        CloseKeepingError(in);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        errno = EINVAL;
        return false;
    }
    std::string copy;
    bool away = false;
    std::string why;
    const int out = CreatePrivateNear(placePath, "earlier.", copy, away, where, &why);
    if (out < 0) {
        if (RandomSourceFailed(why)) noName = why;
        CloseKeepingError(in);
        return false;
    }
    // Its owner can read it back where a run of root wrote another user's
    // file; in a sticky folder that is not this process's it stays the
    // process's own, which may remove it there once the text is placed.
    struct stat folder;
    const bool removable = ::stat(FolderOf(copy).c_str(), &folder) == 0 &&
                           ((folder.st_mode & S_ISVTX) == 0 || folder.st_uid == ::geteuid());
    if (removable && ::fchown(out, st.st_uid, st.st_gid) != 0)
        (void)::fchown(out, static_cast<uid_t>(-1), st.st_gid);
    bool ok = CopyRest(in, out) && StepGoesOn("keep aside", placePath);
    int error = errno;
    struct stat copied;
    if (ok && (::fstat(out, &copied) != 0 || copied.st_size != st.st_size)) {
        ok = false;
        error = errno != 0 ? errno : EIO;
    }
    ::close(in);
    if (!ok) {
        if (away) where = "in the temporary folder " + FolderOf(copy) + ": " + readErrorWords(error != 0 ? error : EIO);
        if (::unlink(copy.c_str()) != 0 && errno != ENOENT) {
            const int kept = errno;
            (void)::ftruncate(out, 0);
            JoinWords(left, copy + " (emptied: it was to hold a copy of the earlier text of " + placePath +
                                ") could not be removed: " + readErrorWords(kept));
        }
        ::close(out);
        errno = error != 0 ? error : EIO;
        return false;
    }
    earlier.file = copy;
    earlier.fd = out;
    earlier.kept = true;
    return true;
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

// Copies the whole file open as `in` (from its first byte) into `out`; false
// with errno set.
bool CopyFromStart(int in, int out) { return ::lseek(in, 0, SEEK_SET) == 0 && CopyRest(in, out); }

// Writes the kept text back into the file at `placePath`; false with errno
// set when it could not be (the copy stays then). `touched`: the file was
// cut before the put back failed (what it holds is not known then).
bool PutBack(const std::string& placePath, const Earlier& earlier, bool& touched) {
    touched = false;
    if (!earlier.kept) {
        errno = ENOENT;
        return false;
    }
    if (!StepGoesOn("put back", placePath)) return false;
    const int out = OpenInPlace(placePath);
    if (out < 0) return false;
    if (::ftruncate(out, 0) != 0) {
        CloseKeepingError(out);
        return false;
    }
    touched = true;
    bool ok = CopyFromStart(earlier.fd, out);
    const int error = errno;
    if (::close(out) != 0 && ok) return false;
    errno = error;
    return ok;
}

// Names `path` in `left` where it cannot be removed: `what` it holds.
void RemoveOrName(const std::string& path, const std::string& what, std::string& left) {
    if (path.empty() || ::unlink(path.c_str()) == 0 || errno == ENOENT) return;
    JoinWords(left, path + " (" + what + ") could not be removed: " + readErrorWords(errno));
}

// Whether the file open as `fd` is the one at `path` (no link followed).
bool StillAt(int fd, const std::string& path) {
    struct stat open, there;
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &there) == 0 && open.st_dev == there.st_dev &&
           open.st_ino == there.st_ino;
}

// Where the file open as `fd` lies now, as the system tells it; "" when it
// cannot be told.
std::string PathOfOpenFile(int fd) {
    std::string now(4096, '\0');
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), now.data(), now.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= now.size() || now[0] != '/') return {};
    now.resize(static_cast<std::size_t>(length));
    return now;
}

// The new file open as `fd`, made as `path`: false while it is at `path` or
// has gone (the caller removes it by `path` as ever). Where its folder was
// moved away or replaced by another meanwhile, it still has a name
// elsewhere: true, and it is removed where it lies now, or named there in
// `left` with `what` it holds. Only a new text that kept its own hidden
// name, in another folder than where it was made, is removed: a file under
// another name is no longer the writer's to remove.
bool RemoveMovedOrName(int fd, const std::string& path, const std::string& what, std::string& left) {
    struct stat open;
    if (fd < 0 || ::fstat(fd, &open) != 0 || open.st_nlink == 0 || StillAt(fd, path)) return false;
    const std::string now = PathOfOpenFile(fd);
    if (now.empty()) {
        JoinWords(left, "the " + what + " (made as " + path + ") lies on in the folder that was moved away from " +
                            FolderOf(path) + "; where that folder is now cannot be told");
        return true;
    }
    if (fileName(now) != fileName(path) || FolderOf(now) == FolderOf(path)) return true;
    if (StillAt(fd, now) && ::unlink(now.c_str()) == 0) return true;
    JoinWords(left, now + " (" + what + ", made as " + path + " before its folder was moved) could not be removed: " +
                        readErrorWords(errno != 0 ? errno : ENOENT));
    return true;
}

// Removes the kept copy; what cannot be removed is named in `left` (when
// given). `redundant`: its text is in the file again (a group that failed),
// so a copy that cannot be removed is emptied, and no part of it stays.
void Forget(Earlier& earlier, const std::string& of = "", std::string* left = nullptr, bool redundant = false) {
    if (left != nullptr && !earlier.file.empty() && ::unlink(earlier.file.c_str()) != 0 && errno != ENOENT) {
        const int kept = errno;
        if (redundant && earlier.fd >= 0 && ::ftruncate(earlier.fd, 0) == 0) {
            JoinWords(*left, earlier.file + " (emptied: it held a copy of the earlier text of " + of +
                                 ", which the file holds) could not be removed: " + readErrorWords(kept));
        } else {
            JoinWords(*left, earlier.file + " (a copy of the earlier text of " + of + ") could not be removed: " +
                                 readErrorWords(kept));
        }
    } else if (left == nullptr && !earlier.file.empty()) {
        ::unlink(earlier.file.c_str());
    }
    if (earlier.fd >= 0) ::close(earlier.fd);
    earlier = Earlier{};
}

// How one file went into place, so that it can be taken back.
enum class How {
    None,       // not placed
    Added,      // nothing was under its name
    Exchanged,  // swapped with the file that was there, which now lies at `staged`
    Replaced,   // the file that was there was linked to `aside` first
    Copied,     // its text was copied into the file there, whose text is in `earlier`
};

// One file to put in place and what was done to put it there.
struct Member {
    std::string staged;     // the new text, whole and private
    int fd = -1;            // the staged file, open: its protection is given and its text copied in through it
    bool stagedAway = false; // staged off its place's file system: it can only be copied in
    bool linkIn = false;    // a new file goes in under a second name: its folder is append-only, it takes no rename
    FilePlace place;        // where it goes
    unsigned newMode = 0666; // the bits a new file is made with (before the mask or a folder's list)
    bool replace = true;    // a file there is replaced (otherwise the placing is refused)
    bool inPlace = false;   // the text is copied into the file there
    How how = How::None;
    bool earlierHidden = false; // the earlier file, now under a hidden name, was made 0600 there
    std::string aside;      // the earlier file, linked under a hidden name
    Earlier earlier;        // the earlier text of a file written in place
    std::string why;        // words that replace the errno's when the placing failed
    std::string loss;       // what the place holds and where its earlier text lies, when not what it held
    std::string earlierLiesIn; // the file named in `loss` that holds the earlier text: kept
    std::string left;       // what could not be removed after a good placing
};

void CloseStaged(Member& m) {
    if (m.fd >= 0) ::close(m.fd);
    m.fd = -1;
}

// Names the loss of `m`: what its place is now (`state`: "holds its new
// text", "may be cut"), and `lies` where its earlier text lies ("" for a
// place that held no file).
void NameLoss(Member& m, const std::string& state, const std::string& lies) {
    m.earlierLiesIn = lies;
    m.loss = m.place.path + " " + state +
             (lies.empty() ? std::string("; no file was there before") : "; its earlier text lies in " + lies);
}

// The words of a keep-aside that failed with `error`, before anything was
// placed; `where` names a folder other than the one beside, `noName` a
// random source that failed (KeepAside).
void NotKeptAside(Member& m, int error, const std::string& where, const std::string& noName) {
    const std::string reason = !where.empty()  ? " " + where
                               : !noName.empty() ? ": " + noName
                                                 : ": " + readErrorWords(error);
    m.why = "its earlier text could not be kept aside" + reason + "; nothing was touched";
}

// Copies the new text into the file at the place through its own inode,
// from the staged file's open descriptor; its earlier text was kept aside
// whole before. A copy that fails puts it back; where that fails too, the
// kept copy stays and the loss is named. False with errno set.
bool CopyIn(Member& m) {
    if (!m.earlier.kept || m.fd < 0) {
        errno = m.fd < 0 ? EBADF : ENOENT;
        return false;
    }
    const int out = OpenInPlace(m.place.path);
    if (out < 0) return false;
    bool ok = ::ftruncate(out, 0) == 0 && StepGoesOn("copy in", m.place.path) && CopyFromStart(m.fd, out);
    int error = errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        m.how = How::Copied;
        return true;
    }
    bool touched = false;
    if (PutBack(m.place.path, m.earlier, touched)) {
        Forget(m.earlier, m.place.path, &m.left, true);
    } else {
        NameLoss(m, "may be cut", m.earlier.file);
    }
    errno = error != 0 ? error : EIO;
    return false;
}

// Keeps the earlier text of `m` aside for a copy in; false with errno set
// and the words said.
bool KeepAsideFor(Member& m) {
    if (m.earlier.kept) return true;
    std::string where, noName;
    if (KeepAside(m.place.path, m.earlier, where, noName, m.left)) return true;
    const int error = errno != 0 ? errno : EIO;
    NotKeptAside(m, error, where, noName);
    errno = error;
    return false;
}

// Whether the system would refuse a rename onto the place of `m`: its folder
// may not be written or searched by this process, is sticky and neither the
// file nor the folder is this process's (and it lacks the power over others'
// files), or is append-only; or the staged file lies on another file system.
bool RenameRefused(const Member& m) {
    const std::string folder = FolderOf(m.place.path);
    struct stat f;
    if (::stat(folder.c_str(), &f) != 0) return true;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return true;
    const uid_t self = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
    if ((f.st_mode & S_ISVTX) != 0 && m.place.owner != self && f.st_uid != self && !HoldsPower(kPowerOverOthersFiles))
        return true;
    if ((InodeFlags(folder, true) & FS_APPEND_FL) != 0) return true;
    struct stat staged;
    return m.fd >= 0 && (::fstat(m.fd, &staged) != 0 || staged.st_dev != f.st_dev);
}

// The one decision of how `m` goes into place, made in the ready step before
// any member of its group is placed: by a rename, where a rename keeps what
// the file there is and the system will take it, or by a copy into the file
// there (`m.inPlace`): staged off the place's file system, a second hard
// link, an access list or other extended attributes, a mount, a rename the
// system would refuse, or an owner or group this process cannot give. With
// `give` (the ready step), the owner and group of the file there are given
// to the staged file now, and it stays 0600: its mode is given last, right
// before the rename. A file that takes neither (append-only, immutable) is
// refused (EPERM). False with errno set.
bool DecideHow(Member& m, bool give) {
    m.inPlace = false;
    m.linkIn = false;
    if (!m.place.exists) {
        if (m.stagedAway) {
            errno = EACCES;  // a new file is made in its folder or not at all
            return false;
        }
        // An append-only folder takes a new name but removes none: the new
        // file is linked in, and its hidden name stays (named as left).
        m.linkIn = (InodeFlags(FolderOf(m.place.path), true) & FS_APPEND_FL) != 0;
        return true;
    }
    if ((InodeFlags(m.place.path, false) & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) {
        errno = EPERM;
        return false;
    }
    if (m.stagedAway || m.place.keptOnlyInPlace || RenameRefused(m)) {
        m.inPlace = true;
        return true;
    }
    if (!give || m.fd < 0) return true;
    // The access list the folder gave the private file is not the earlier file's.
    if (::fremovexattr(m.fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP &&
        errno != EOPNOTSUPP)
        return false;
    struct stat st;
    if (::fstat(m.fd, &st) != 0) return false;
    if (st.st_uid == m.place.owner && st.st_gid == m.place.group) return true;
    if (::fchown(m.fd, m.place.owner, m.place.group) == 0) {
        // Given away, its mode must still be given before the rename.
        if (::fchmod(m.fd, 0600) == 0) return true;
        if (errno != EPERM) return false;
        // It becomes the process's again, so that it may remove it in a sticky folder.
        (void)::fchown(m.fd, st.st_uid, st.st_gid);
    } else if (errno != EPERM) {
        return false;
    }
    m.inPlace = true;
    return true;
}

// Gives the staged file of `m` its mode, last, right before its rename: the
// file there's (set-id bits too, after the owner was given), or for a new
// file what a file made in its folder with `m.newMode` gets (the folder's
// default access list included). False with errno set.
bool GiveModeLast(Member& m) {
    if (m.fd < 0) {
        errno = EBADF;
        return false;
    }
    if (!m.place.exists) return GiveNewFileProtection(m.fd, FolderOf(m.place.path), m.newMode);
    return ::fchmod(m.fd, m.place.mode) == 0;
}

// The earlier file at `path` is made private (0600): at its place right
// before it is renamed out, so that it is never seen under a hidden name
// more open than that (it is given its mode back when it is taken back).
void HideEarlier(Member& m, const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07177) != 0 &&
        ::chmod(path.c_str(), 0600) == 0)
        m.earlierHidden = true;
}

void ShowEarlier(Member& m, const std::string& path) {
    if (m.earlierHidden) (void)::chmod(path.c_str(), m.place.mode);
    m.earlierHidden = false;
}

// Renames the staged file of `m` into its place; false with errno set (a
// rename the system refuses here was not foreseen: the group fails).
bool RenameIn(Member& m) {
    const char* staged = m.staged.c_str();
    const char* placed = m.place.path.c_str();
    // A test may refuse the rename here; EINVAL stands for a file system
    // that knows neither an exchange nor a rename that replaces nothing.
    bool flagsKnown = true;
    if (!StepGoesOn("rename in", m.place.path)) {
        if (!FlagUnsupported(errno)) return false;
        flagsKnown = false;
    }
    if (!m.place.exists) {
        if (!m.linkIn && flagsKnown) {
            if (::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_NOREPLACE) == 0) {
                m.how = How::Added;
                return true;
            }
            if (!FlagUnsupported(errno)) return false;
        }
        // link() refuses a name that is there as well.
        if (::link(staged, placed) != 0) return false;
        m.how = How::Added;
        RemoveOrName(m.staged, "a second name of " + m.place.path, m.left);
        return true;
    }
    if (flagsKnown && ::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_EXCHANGE) == 0) {
        m.how = How::Exchanged;
        // What came out must be the file looked at, not a folder put there meanwhile.
        if (IsFolder(m.staged)) {
            if (::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_EXCHANGE) == 0) {
                m.how = How::None;
            } else {
                NameLoss(m, "holds its new text", m.staged);
            }
            errno = EISDIR;
            return false;
        }
        HideEarlier(m, m.staged);
        return true;
    }
    if (flagsKnown && !FlagUnsupported(errno)) return false;
    const std::string random = DrawHidden(m.place.path, "", "", &m.why);
    if (random.empty()) return false;
    const std::string aside = HiddenPath(m.place.path, "", "", random);
    if (::link(placed, aside.c_str()) != 0) return false;
    if (::rename(staged, placed) != 0) {
        const int error = errno;
        ::unlink(aside.c_str());
        errno = error;
        return false;
    }
    m.aside = aside;
    m.how = How::Replaced;
    HideEarlier(m, m.aside);
    return true;
}

bool TakeBack(Member& m);

// Puts one file into place as decided in the ready step; false with errno set.
bool PlaceMember(Member& m) {
    if (!StepGoesOn("place", m.place.path)) return false;
    if (m.inPlace) return CopyIn(m);
    // Its mode is given right before its rename: the place never holds the
    // new file more private than its mode, so that another user's run that
    // reads or writes the place at that moment is never refused (a kill
    // between the two leaves it under its hidden name with that mode).
    if (!GiveModeLast(m)) return false;
    // The earlier file goes out under a hidden name: private before it does.
    if (m.place.exists) HideEarlier(m, m.place.path);
    if (RenameIn(m)) return true;
    // Not placed: private again while it lies hidden, and the earlier file
    // in its place with its own mode.
    const int error = errno;
    if (m.how == How::None) {
        (void)::fchmod(m.fd, 0600);
        ShowEarlier(m, m.place.path);
    }
    errno = error;
    return false;
}

// Takes one placed file back: the place holds the earlier file or text
// again. Where it cannot, nothing that holds the earlier text is removed and
// the loss is named in `m.loss`; false then.
bool TakeBack(Member& m) {
    const char* staged = m.staged.c_str();
    const char* placed = m.place.path.c_str();
    if (m.how == How::None) return true;
    bool ok = StepGoesOn("take back", m.place.path);
    switch (m.how) {
        case How::None:
            break;
        case How::Added:
            ok = ok && (::renameat2(AT_FDCWD, placed, AT_FDCWD, staged, RENAME_NOREPLACE) == 0 ||
                        (FlagUnsupported(errno) && ::rename(placed, staged) == 0));
            if (!ok) NameLoss(m, "holds its new text", "");
            break;
        case How::Exchanged:
            // Its mode is given back once it is in its place again: under
            // its hidden name it stays private.
            ok = ok && StepGoesOn("exchange back", m.place.path) &&
                 ::renameat2(AT_FDCWD, staged, AT_FDCWD, placed, RENAME_EXCHANGE) == 0;
            if (ok) {
                ShowEarlier(m, m.place.path);
            } else {
                // Under a name a person recognises beside its place, out of
                // a folder of files to be moved in.
                std::string lies = m.staged;
                const std::string random = DrawHidden(m.place.path, "earlier.", "", nullptr);
                const std::string named = HiddenPath(m.place.path, "earlier.", "", random);
                if (!random.empty() && ::renameat2(AT_FDCWD, staged, AT_FDCWD, named.c_str(), RENAME_NOREPLACE) == 0)
                    lies = named;
                NameLoss(m, "holds its new text", lies);
            }
            break;
        case How::Replaced:
            ok = ok && ::rename(m.aside.c_str(), placed) == 0;
            if (ok) {
                ShowEarlier(m, m.place.path);
                m.aside.clear();
            } else {
                NameLoss(m, "holds its new text", m.aside);
            }
            break;
        case How::Copied: {
            bool touched = false;
            ok = ok && PutBack(m.place.path, m.earlier, touched);
            if (ok) {
                Forget(m.earlier, m.place.path, &m.left, true);
            } else {
                NameLoss(m, touched ? "may be cut" : "holds its new text", m.earlier.file);
            }
            break;
        }
    }
    m.how = How::None;
    return ok;
}

// After every file of a group was placed: what was kept to take them back
// goes; what cannot go (an append-only folder) is named in `m.left`.
void Settle(Member& m) {
    switch (m.how) {
        case How::Exchanged:
            RemoveOrName(m.staged, "the earlier text of " + m.place.path, m.left);
            break;
        case How::Copied:
            RemoveOrName(m.staged, "the new text of " + m.place.path + ", copied in", m.left);
            break;
        case How::Replaced:
            RemoveOrName(m.aside, "the earlier text of " + m.place.path, m.left);
            break;
        default:
            break;
    }
    Forget(m.earlier, m.place.path, &m.left);
    CloseStaged(m);
    m.staged.clear();
    m.aside.clear();
    m.how = How::None;
}

// After a group failed: what was made for `m` goes, except what holds an
// earlier text that is not in its place (named in `m.loss`); what cannot go
// (a folder that keeps every name) is named in `m.left`, a copy of an
// earlier text that is in its place emptied first. `ownStaged`: the staged
// file is the writer's own to remove.
void Abandon(Member& m, bool ownStaged) {
    const auto removable = [&](const std::string& path) { return !path.empty() && path != m.earlierLiesIn; };
    if (removable(m.earlier.file)) {
        Forget(m.earlier, m.place.path, &m.left, true);
    } else {
        if (m.earlier.fd >= 0) ::close(m.earlier.fd);
        m.earlier = Earlier{};
    }
    // A new text whose folder was moved away meanwhile is removed where it
    // lies now (or named there), and nothing is removed where it was made.
    const bool moved = ownStaged && removable(m.staged) && m.how == How::None &&
                       RemoveMovedOrName(m.fd, m.staged, "new text meant for " + m.place.path, m.left);
    CloseStaged(m);
    if (ownStaged && removable(m.staged) && !moved)
        RemoveOrName(m.staged, "the new text meant for " + m.place.path, m.left);
    if (removable(m.aside)) RemoveOrName(m.aside, "a second name of the earlier " + m.place.path, m.left);
    m.aside.clear();
    m.how = How::None;
}

// Whether two places not yet there are one name in one folder (spelt apart:
// "a/./b", a link to the folder).
bool SameNewName(const Member& a, const Member& b) {
    if (fileName(a.place.path) != fileName(b.place.path)) return false;
    struct stat fa, fb;
    return ::stat(FolderOf(a.place.path).c_str(), &fa) == 0 && ::stat(FolderOf(b.place.path).c_str(), &fb) == 0 &&
           fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino;
}

// The index of an earlier member that leads to the same file as member `i`
// (the same inode, links followed, or the same new name); -1 where none.
// Refusing them keeps one text from being lost under the other.
int SameFileAs(const std::vector<Member*>& members, std::size_t i) {
    struct stat a;
    const bool aThere = members[i]->place.exists && ::stat(members[i]->place.path.c_str(), &a) == 0;
    for (std::size_t j = 0; j < i; ++j) {
        const Member& other = *members[j];
        if (other.place.path == members[i]->place.path) return static_cast<int>(j);
        if (!other.place.exists && !members[i]->place.exists && SameNewName(other, *members[i]))
            return static_cast<int>(j);
        struct stat b;
        if (aThere && other.place.exists && ::stat(other.place.path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
            a.st_ino == b.st_ino)
            return static_cast<int>(j);
    }
    return -1;
}

// Copies the file `from` into a new private file beside `placePath`; its
// path, with the copy open as `fd`, or "" with errno set (and `why` the
// random source's words where no name for it could be drawn).
std::string CopyBeside(const std::string& from, const std::string& placePath, int& fd, std::string& why) {
    std::string temp, words;
    fd = createFileBeside(placePath, temp, &words);
    if (fd < 0) {
        if (RandomSourceFailed(words)) why = words;
        return {};
    }
    bool ok = false;
    WholeFileReader in;
    if (in.open(from)) {
        std::vector<char> piece(kCopyPiece);
        ok = true;
        for (std::size_t got; ok && (got = in.readFull(piece.data(), piece.size())) > 0;)
            ok = writeAll(fd, piece.data(), got);
        if (ok && in.end() != ReadEnd::Whole) {
            ok = false;
            errno = in.error() != 0 ? in.error() : EIO;
        }
    }
    if (ok) return temp;
    const int error = errno;
    ::close(fd);
    fd = -1;
    ::unlink(temp.c_str());
    errno = error != 0 ? error : EIO;
    return {};
}

// The ready phase shared by every group: members that lead to one file are
// refused, and the earlier text of every member copied in is kept aside,
// before any member is placed. The index of the member refused, -1 when all
// are ready; errno set.
int KeepGroupReady(const std::vector<Member*>& members, const std::vector<std::string>& shown) {
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int same = SameFileAs(members, i);
        if (same < 0) continue;
        members[i]->why = shown[i] + " is the same file as " + shown[static_cast<std::size_t>(same)];
        errno = EINVAL;
        return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i]->inPlace && !KeepAsideFor(*members[i])) {
            const int error = errno;
            for (Member* m : members) Forget(m->earlier, m->place.path, &m->left, true);
            errno = error;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Places every member in order; when one fails, those placed are taken back.
// The index of the member that failed, -1 when all were placed; errno set.
// A take back that failed is named in its member's `loss`.
int PlaceGroup(const std::vector<Member*>& members) {
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (PlaceMember(*members[i])) continue;
        const int error = errno != 0 ? errno : EIO;
        for (std::size_t j = i; j-- > 0;) TakeBack(*members[j]);
        errno = error;
        return static_cast<int>(i);
    }
    for (Member* m : members) Settle(*m);
    return -1;
}

}  // namespace

std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] == '/') {
        struct stat st;
        if (::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode) && ::faccessat(AT_FDCWD, tmp, W_OK | X_OK, AT_EACCESS) == 0)
            return tmp;
    }
    return "/tmp";
}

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
    if (!place.exists) return GiveNewFileProtection(fd, FolderOf(place.path), 0666);
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    // The owner first, the mode last: a file given away keeps its private
    // mode until then, and the set-id bits a change of owner clears are given
    // after it.
    if ((st.st_uid != place.owner || st.st_gid != place.group) && ::fchown(fd, place.owner, place.group) != 0)
        return false;
    return ::fchmod(fd, place.mode) == 0;
}

bool folderTakesNoFile(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int createFileBeside(const std::string& placePath, std::string& temp, std::string* why) {
    // Private from its first byte: its protection is given once it is whole.
    return CreatePrivate(placePath, "", "", temp, why);
}

std::string createFolderBeside(const std::string& parent, const std::string& prefix, std::string* why) {
    const std::string folder = parent.empty() ? std::string(".") : parent;
    const auto failed = [why](int error, const std::string& words) {
        if (why != nullptr) *why = words;
        errno = error;
        return std::string();
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string random = DrawFor(joinPath(folder, prefix));
        if (random.empty()) return failed(errno, NoNameWords(errno));
        const std::string candidate = joinPath(folder, prefix + random);
        // Private while the run fills it: no one else reads a file of it before it is placed.
        if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
        if (errno != EEXIST) return failed(errno, readErrorWords(errno));
    }
    return failed(EEXIST, readErrorWords(EEXIST));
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

void setPlacingStepHook(std::function<int(const char* step, const std::string& path)> hook) {
    StepHook() = std::move(hook);
}

namespace {

// Removes the staging folder `from` of a move and everything in it but the
// files that hold an earlier text named in a loss (`kept`); what cannot be
// removed is named in `left`.
void RemoveStaging(const std::string& from, const std::vector<std::string>& kept, std::string& left) {
    bool keepsSome = false;
    for (const FolderEntry& entry : listFolder(from).value_or(std::vector<FolderEntry>{})) {
        const std::string path = joinPath(from, entry.name);
        if (std::find(kept.begin(), kept.end(), path) != kept.end()) {
            keepsSome = true;
            continue;
        }
        if (entry.isFolder ? deleteFolderTree(path) : (::unlink(path.c_str()) == 0 || errno == ENOENT)) continue;
        JoinWords(left, path + " could not be removed: " + readErrorWords(errno));
    }
    if (keepsSome || ::rmdir(from.c_str()) == 0 || errno == ENOENT) return;
    JoinWords(left, "the folder " + from + " could not be removed: " + readErrorWords(errno));
}

}  // namespace

bool moveFilesInto(const std::string& from, const std::string& to, const std::vector<std::string>& keepExisting,
                   std::string& failure, bool& heldAsBefore, std::string* leftBehind) {
    failure.clear();
    heldAsBefore = true;
    std::string left;
    const auto done = [&](bool moved, const std::vector<std::string>& kept) {
        RemoveStaging(from, kept, left);
        if (leftBehind != nullptr) {
            *leftBehind = left;
        } else if (!left.empty() && moved) {
            failure = left;
        }
        return moved;
    };
    const std::optional<std::vector<FolderEntry>> entries = listFolder(from);
    if (!entries) {
        failure = "cannot read the folder " + from;
        return done(false, {});
    }
    // Every place is found, and every file is made ready on its place's file
    // system, with the owner and group of the file it replaces (or marked to
    // be copied into it), before any moves.
    std::vector<Member> files;
    std::vector<std::string> shown;
    std::vector<bool> ownCopy;
    files.reserve(entries->size());
    const auto cleanUp = [&] {
        std::vector<std::string> kept;
        for (std::size_t j = 0; j < files.size(); ++j) {
            if (!files[j].earlierLiesIn.empty()) kept.push_back(files[j].earlierLiesIn);
            Abandon(files[j], ownCopy[j]);
            // What a failed move made beside its places and could not remove
            // is named as after a good one.
            JoinWords(left, files[j].left);
        }
        return kept;
    };
    const auto giveUp = [&](const std::string& why) {
        failure = why + ": " + (!files.empty() && !files.back().why.empty() ? files.back().why : readErrorWords(errno));
        return done(false, cleanUp());
    };
    for (const FolderEntry& entry : *entries) {
        if (entry.isFolder) continue;
        const std::string path = joinPath(to, entry.name);
        const bool keep = std::find(keepExisting.begin(), keepExisting.end(), entry.name) != keepExisting.end();
        struct stat there;
        if (keep && ::lstat(path.c_str(), &there) == 0) continue;
        files.emplace_back();
        shown.push_back(path);
        ownCopy.push_back(false);
        Member& m = files.back();
        if (!findFilePlace(path, m.place)) return giveUp("cannot create " + path);
        m.staged = joinPath(from, entry.name);
        // Opened once: its text is copied in from here, never by its name again.
        m.fd = ::open(m.staged.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat staged, folder;
        if (m.fd < 0 || ::fstat(m.fd, &staged) != 0 || !S_ISREG(staged.st_mode) ||
            ::stat(FolderOf(m.place.path).c_str(), &folder) != 0)
            return giveUp("cannot put " + path + " in place");
        // A new file gets its source's mode (that of the file the run made),
        // as cp gives it: a program copy stays a program.
        m.newMode = staged.st_mode & 0777;
        if (staged.st_dev != folder.st_dev && !(m.place.exists && m.place.keptOnlyInPlace)) {
            int copyFd = -1;
            const std::string copy = CopyBeside(m.staged, m.place.path, copyFd, m.why);
            if (!copy.empty()) {
                CloseStaged(m);
                m.staged = copy;
                m.fd = copyFd;
                ownCopy.back() = true;
            } else if (m.place.exists && folderTakesNoFile(errno)) {
                m.stagedAway = true;  // no file can be made beside it: its text is copied in
            } else {
                return giveUp("cannot put " + path + " in place");
            }
        }
        if (!DecideHow(m, true)) return giveUp("cannot put " + path + " in place");
    }
    std::vector<Member*> members;
    for (Member& m : files) members.push_back(&m);
    const int refused = KeepGroupReady(members, shown);
    if (refused >= 0) {
        const Member& m = files[static_cast<std::size_t>(refused)];
        failure = "cannot put " + shown[static_cast<std::size_t>(refused)] + " in place: " +
                  (m.why.empty() ? readErrorWords(errno) : m.why);
        return done(false, cleanUp());
    }
    const int failed = PlaceGroup(members);
    if (failed < 0) {
        for (const Member& m : files) JoinWords(left, m.left);
        return done(true, {});
    }
    const std::size_t i = static_cast<std::size_t>(failed);
    failure = "cannot put " + shown[i] + " in place: " + (files[i].why.empty() ? readErrorWords(errno) : files[i].why);
    for (const Member& m : files) {
        if (m.loss.empty()) continue;
        failure += "; " + m.loss;
        heldAsBefore = false;
    }
    return done(false, cleanUp());
}

struct FileWrittenWhole::State {
    Member member;
    std::string written;     // where the new text is written
};

namespace {

// Closes what a writer holds and removes what it made, keeping what holds
// an earlier text that is not in its place.
void Discard(FileWrittenWhole::State& s, std::FILE*& file) {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    Abandon(s.member, true);
    s.member.staged.clear();
    s.written.clear();
}

}  // namespace

FileWrittenWhole::FileWrittenWhole(std::string path) : path_(std::move(path)), state_(std::make_unique<State>()) {}

FileWrittenWhole::~FileWrittenWhole() { Discard(*state_, file_); }

bool FileWrittenWhole::earlierTextLost() const { return !state_->member.loss.empty(); }

std::string FileWrittenWhole::failureWords() const {
    const Member& m = state_->member;
    std::string words = !m.why.empty() ? m.why : readErrorWords(error_ != 0 ? error_ : EIO);
    if (!m.loss.empty()) words += "; " + m.loss;
    return words;
}

std::string FileWrittenWhole::lossWords() const { return state_->member.loss; }

std::string FileWrittenWhole::leftBehind() const { return state_->member.left; }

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
    // The new text is written whole and private before the place is touched:
    // beside it, or where its folder takes no file, in the temporary folder
    // (to be copied in). A new file is made in its folder or not at all.
    std::string where, why;
    m.fd = m.place.exists ? CreatePrivateNear(m.place.path, "", m.staged, m.stagedAway, where, &why)
                          : CreatePrivate(m.place.path, "", "", m.staged, &why);
    if (m.fd < 0) {
        error_ = errno;
        m.why = where.empty() ? why : "no file can be made " + where;
        return nullptr;
    }
    // How it will go in, as far as it is known before its text is written.
    if (!DecideHow(m, false)) {
        error_ = errno;
        Discard(s, file_);
        return nullptr;
    }
    // The stream writes the file made, through a descriptor of its own onto
    // it (a text-mode stream too): its name is never opened again, so no
    // file put under that name meanwhile is written.
    const int streamFd = ::fcntl(m.fd, F_DUPFD_CLOEXEC, 0);
    file_ = streamFd >= 0 ? openFileOn(streamFd, mode) : nullptr;
    if (file_ == nullptr) {
        error_ = errno != 0 ? errno : EIO;
        Discard(s, file_);
        return nullptr;
    }
    s.written = m.staged;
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

// The words of a write of the new text that failed with `error`: where the
// text was written in the temporary folder (its place's folder takes no
// file), that folder is named, as it is the one that is full or failing.
std::string WrittenAwayWords(const FileWrittenWhole::State& s, int error) {
    std::string words = readErrorWords(error != 0 ? error : EIO);
    if (s.member.stagedAway && !s.written.empty())
        words += " in the temporary folder " + FolderOf(s.written) + ", where its new text is written (no file can be made in " +
                 FolderOf(s.member.place.path) + ")";
    return words;
}

// Makes one writer's file whole and ready to be placed: flushed and closed,
// the place looked at again, and how it goes in decided (its owner and group
// given for a rename). False with errno set.
bool MakeReady(FileWrittenWhole::State& s, std::FILE*& file, const std::string& path) {
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    int error = 0;
    Member& m = s.member;
    if (std::fflush(file) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && std::ferror(file) != 0) error = WriteFailure(m.staged);
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    file = nullptr;
    // A write that failed in the temporary folder names that folder.
    if (error != 0) m.why = WrittenAwayWords(s, error);
    // The new text must still lie where it was made: its folder moved away
    // or replaced by another meanwhile (while the run waited for its lock)
    // holds it elsewhere, and nothing of the group goes in.
    if (error == 0 && m.fd >= 0 && !m.staged.empty() && !StillAt(m.fd, m.staged)) {
        error = ENOENT;
        m.why = "the folder " + FolderOf(m.staged) +
                " it was written in was moved away or replaced by another meanwhile; nothing was placed";
    }
    if (error == 0) {
        // What is there now keeps what it is.
        FilePlace place;
        if (!findFilePlace(path, place)) {
            error = errno;
        } else if (place.exists && !m.replace) {
            error = EEXIST;
        } else {
            m.place = place;
            if (!DecideHow(m, true)) error = errno;
        }
    }
    errno = error;
    return error == 0;
}

}  // namespace

std::string FileWrittenWhole::writeFailureWords(int error) const { return WrittenAwayWords(*state_, error); }

std::string FileWrittenWhole::discard() {
    // Only what this discard leaves: what an earlier placing left was named by then.
    Member& m = state_->member;
    std::string before;
    before.swap(m.left);
    Discard(*state_, file_);
    std::string now;
    now.swap(m.left);
    m.left = before;
    JoinWords(m.left, now);
    return now;
}

int commitTogether(const std::vector<FileWrittenWhole*>& files, const std::string& lockPath) {
    PlacingLock lock;
    if (!lock.lockItself(lockPath)) {
        // A stop ended the wait for another run's placing: nothing is placed.
        if (!files.empty()) {
            files[0]->error_ = errno;
            files[0]->state_->member.why = lock.stoppedWords();
        }
        for (FileWrittenWhole* f : files) Discard(*f->state_, f->file_);
        return 0;
    }
    int failed = -1;
    for (std::size_t i = 0; i < files.size() && failed < 0; ++i) {
        if (!MakeReady(*files[i]->state_, files[i]->file_, files[i]->path_)) {
            failed = static_cast<int>(i);
            files[i]->error_ = errno != 0 ? errno : EIO;
        }
    }
    std::vector<Member*> members;
    std::vector<std::string> shown;
    for (FileWrittenWhole* f : files) {
        members.push_back(&f->state_->member);
        shown.push_back(f->path_);
    }
    if (failed < 0) {
        failed = KeepGroupReady(members, shown);
        if (failed >= 0) files[static_cast<std::size_t>(failed)]->error_ = errno != 0 ? errno : EIO;
    }
    if (failed < 0) {
        // Where the lock is the file a member replaces, the new file is
        // locked too before it goes in: the file at the place stays held
        // across the exchange, so a run that looks at the place meanwhile
        // waits for this one, before as after.
        for (Member* m : members)
            if (m->fd >= 0 && lock.holds(m->place.path)) ::flock(m->fd, LOCK_EX | LOCK_NB);
        failed = PlaceGroup(members);
        if (failed < 0) {
            for (FileWrittenWhole* f : files) f->state_->written.clear();
            return -1;
        }
        files[static_cast<std::size_t>(failed)]->error_ = errno != 0 ? errno : EIO;
    }
    for (FileWrittenWhole* f : files) Discard(*f->state_, f->file_);
    return failed;
}

std::string groupFailureWords(const std::vector<FileWrittenWhole*>& files, int failed) {
    std::string words;
    if (failed >= 0 && static_cast<std::size_t>(failed) < files.size())
        words = files[static_cast<std::size_t>(failed)]->failureWords();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (static_cast<int>(i) != failed) JoinWords(words, files[i]->lossWords());
    }
    return words;
}

std::string groupLeftBehind(const std::vector<FileWrittenWhole*>& files) {
    std::string words;
    for (const FileWrittenWhole* f : files) JoinWords(words, f->leftBehind());
    return words;
}

void noteLeftBehind(const std::string& left) {
    if (!left.empty()) std::fprintf(stderr, "Note: %s\n", left.c_str());
}

bool writeInPlaceOf(const std::string& target, bool overwrite, unsigned mode, const std::function<bool(int)>& fill,
                    std::string* lossWords, std::string* failureWords) {
    if (lossWords != nullptr) lossWords->clear();
    if (failureWords != nullptr) failureWords->clear();
    const auto tell = [failureWords](const std::string& words) {
        if (failureWords != nullptr) *failureWords = words;
    };
    if (target.empty()) {
        errno = ENOENT;
        tell(readErrorWords(ENOENT));
        return false;
    }
    FileWrittenWhole whole(target);
    // A new copy is made as cp makes it: with its source's bits in place of 0666.
    whole.state_->member.newMode = mode & 07777;
    whole.state_->member.replace = overwrite;
    std::FILE* file = whole.open("wb");
    if (file == nullptr) {
        noteLeftBehind(whole.leftBehind());
        tell(whole.failureWords());
        errno = whole.error();
        return false;
    }
    // What of its own it could not remove (an append-only folder) is named,
    // whether the copy went in or not.
    if (!fill(::fileno(file))) {
        const int error = errno;
        tell(whole.writeFailureWords(error));
        noteLeftBehind(whole.discard());
        errno = error;
        return false;
    }
    const bool placed = whole.commit();
    noteLeftBehind(whole.leftBehind());
    if (placed) return true;
    if (lossWords != nullptr) *lossWords = whole.lossWords();
    const Member& m = whole.state_->member;
    tell(!m.why.empty() ? m.why : readErrorWords(whole.error() != 0 ? whole.error() : EIO));
    errno = whole.error();
    return false;
}

}  // namespace platform
