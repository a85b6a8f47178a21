// What a setup gives a file or folder beyond its owner and mode: the
// append-only flag (chattr +a), a folder's default access list (what
// setfacl -d gives) and the mask of a file's access list. Each setter says
// why where this system or file system refuses it, so a test can skip.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport {

// Sets or clears the append-only flag of the file `path` (it needs root's
// power over such flags); false with the reason in `why`.
inline bool SetAppendOnly(const std::string& path, bool on, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!ok) why = "this file system or process may not make " + path + " append-only: " + std::strerror(errno);
    ::close(fd);
    return ok;
}

// The tags of an access list entry, as the system stores them.
constexpr std::uint16_t kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclMask = 0x10,
                        kAclOther = 0x20;

// Gives the folder the default access list "u::rw,u:<user>:rw,g::r,m::rw,o::r"
// (setfacl -d -m u:<user>:rw,g::r,o::r,m::rw); false with the reason in `why`.
inline bool SetDefaultAccessList(const std::string& folder, uid_t user, std::string& why) {
    std::string bytes;
    const auto u32 = [&](std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        bytes.append(reinterpret_cast<const char*>(&tag), 2);
        bytes.append(reinterpret_cast<const char*>(&perm), 2);
        u32(id);
    };
    constexpr std::uint32_t kNoId = 0xffffffffu;
    u32(2);  // the version of the stored form
    entry(kAclUserObj, 6, kNoId);
    entry(kAclUser, 6, user);
    entry(kAclGroupObj, 4, kNoId);
    entry(kAclMask, 6, kNoId);
    entry(kAclOther, 4, kNoId);
    if (::setxattr(folder.c_str(), "system.posix_acl_default", bytes.data(), bytes.size(), 0) == 0) return true;
    why = "this file system takes no default access list on " + folder + ": " + std::strerror(errno);
    return false;
}

// The permission bits of the mask entry of the file's access list ("rw-" is
// 6); -1 when the file has no access list with a mask.
inline int AccessMaskOf(const std::string& path) {
    char bytes[512];
    const ssize_t size = ::lgetxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    if (size < 4) return -1;
    for (ssize_t at = 4; at + 8 <= size; at += 8) {
        std::uint16_t tag = 0, perm = 0;
        std::memcpy(&tag, bytes + at, 2);
        std::memcpy(&perm, bytes + at + 2, 2);
        if (tag == kAclMask) return perm;
    }
    return -1;
}

}  // namespace testsupport
