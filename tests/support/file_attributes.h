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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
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
// The id of an entry that names no one (the owner, owning group, mask, others).
constexpr std::uint32_t kAclNoId = 0xffffffffu;

// One entry of an access list: its tag, its permission bits ("rw-" is 6) and
// the user or group it names.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
};

// The stored form of an access list, the value of the extended attribute
// "system.posix_acl_access" or "system.posix_acl_default": a version word
// (2), then each entry as its tag (16 bits), permissions (16) and id (32).
inline std::string AccessListBytes(std::initializer_list<AclEntry> entries) {
    std::string bytes;
    const auto append = [&](const void* value, std::size_t size) {
        bytes.append(static_cast<const char*>(value), size);
    };
    const std::uint32_t version = 2;
    append(&version, 4);
    for (const AclEntry& e : entries) {
        append(&e.tag, 2);
        append(&e.perm, 2);
        append(&e.id, 4);
    }
    return bytes;
}

// Gives the folder the default access list "u::rw,u:<user>:rw,g::r,m::rw,o::r"
// (setfacl -d -m u:<user>:rw,g::r,o::r,m::rw); false with the reason in `why`.
inline bool SetDefaultAccessList(const std::string& folder, uid_t user, std::string& why) {
    const std::string bytes = AccessListBytes({{kAclUserObj, 6, kAclNoId},
                                               {kAclUser, 6, user},
                                               {kAclGroupObj, 4, kAclNoId},
                                               {kAclMask, 6, kAclNoId},
                                               {kAclOther, 4, kAclNoId}});
    if (::setxattr(folder.c_str(), "system.posix_acl_default", bytes.data(), bytes.size(), 0) == 0) return true;
    why = "this file system takes no default access list on " + folder + ": " + std::strerror(errno);
    return false;
}

// Gives the folder the default access list "u::rw,g::r,o::-" (setfacl -d -m
// u::rw,g::r,o::-): a file made there is open to no one outside its owner
// and group, whatever the umask. False with the reason in `why`.
inline bool SetDefaultAccessListWithoutOthers(const std::string& folder, std::string& why) {
    const std::string bytes =
        AccessListBytes({{kAclUserObj, 6, kAclNoId}, {kAclGroupObj, 4, kAclNoId}, {kAclOther, 0, kAclNoId}});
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
