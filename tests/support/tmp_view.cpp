#include "tests/support/tmp_view.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#ifndef GW_SOURCE_DIR_DEFAULT
#define GW_SOURCE_DIR_DEFAULT ""
#endif

namespace testsupport {

namespace {

// The path with every link resolved; "" when it cannot be (a folder that
// is not there needs no keeping).
std::string Resolved(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return "";
    std::string result = resolved;
    std::free(resolved);
    return result;
}

bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

// "/proc/self/fd/<fd>" into `out`, without allocating (for a child after fork).
void DescriptorPath(int fd, char (&out)[32]) {
    const char prefix[] = "/proc/self/fd/";
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + fd % 10);
        fd /= 10;
    } while (fd > 0 && n < 11);
    std::size_t at = 0;
    for (const char c : prefix) {
        if (c != '\0') out[at++] = c;
    }
    while (n > 0) out[at++] = digits[--n];
    out[at] = '\0';
}

}  // namespace

TmpView::TmpView(Kind kind, const std::vector<std::string>& alsoKept) : kind_(kind), tmp_(Resolved("/tmp")) {
    if (tmp_.empty()) {
        usable_ = false;
        return;
    }
    // The build folder is the one that holds the tests' own folder.
    std::string build = GW_TEST_TEMP_DIR;
    build = build.substr(0, build.find_last_of('/'));
    std::vector<std::string> wanted = {GW_SOURCE_DIR_DEFAULT, build, GW_TEST_TEMP_DIR};
    wanted.insert(wanted.end(), alsoKept.begin(), alsoKept.end());
    std::vector<std::string> resolved;
    for (const std::string& folder : wanted) {
        if (folder.empty()) continue;
        const std::string r = Resolved(folder);
        if (r == tmp_) usable_ = false;  // nothing of /tmp could be made unusable
        if (Inside(r, tmp_)) resolved.push_back(r);
    }
    // A folder inside another kept one is kept with it.
    for (const std::string& r : resolved) {
        bool within = false;
        for (const std::string& other : resolved) within = within || Inside(r, other);
        bool again = false;
        for (const std::string& k : kept_) again = again || k == r;
        if (!within && !again) kept_.push_back(r);
    }
    for (const std::string& k : kept_) {
        for (std::size_t slash = tmp_.size(); slash != std::string::npos;) {
            const std::size_t next = k.find('/', slash + 1);
            const std::string path = k.substr(0, next);
            slash = next;
            bool known = false;
            for (const Step& s : steps_) known = known || s.path == path;
            if (known) continue;
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0) usable_ = false;
            steps_.push_back({path, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)});
        }
    }
}

TmpView::Entered TmpView::enter() const {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_PRIVATE | MS_REC, nullptr) != 0)
        return Entered::NotAllowed;
    if (!usable_) return Entered::Failed;
    const char* tmp = tmp_.c_str();
    if (kind_ == Kind::ReadOnly) {
        // A mount of /tmp of its own, the kept folders bound on themselves in
        // it (separate mounts, so they stay writable), then it made read-only.
        if (::mount(tmp, tmp, nullptr, MS_BIND | MS_REC, nullptr) != 0) return Entered::NotAllowed;
        for (const std::string& k : kept_) {
            if (::mount(k.c_str(), k.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return Entered::Failed;
        }
        return ::mount(nullptr, tmp, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0 ? Entered::Yes
                                                                                              : Entered::Failed;
    }
    // The kept folders, opened in this view before the empty /tmp hides
    // them (a descriptor opened before the view was made names a mount of
    // the old one, which cannot be bound here).
    int opened[16];
    const std::size_t count = kept_.size();
    if (count > sizeof opened / sizeof opened[0]) return Entered::Failed;
    for (std::size_t i = 0; i < count; ++i) {
        opened[i] = ::open(kept_[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (opened[i] < 0) return Entered::Failed;
    }
    if (::mount("tmp-view", tmp, "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0555") != 0)
        return Entered::NotAllowed;
    for (const Step& s : steps_) {
        if ((::mkdir(s.path.c_str(), 0700) != 0 && errno != EEXIST) || ::chown(s.path.c_str(), s.uid, s.gid) != 0 ||
            ::chmod(s.path.c_str(), s.mode) != 0)
            return Entered::Failed;
    }
    for (std::size_t i = 0; i < count; ++i) {
        char from[32];
        DescriptorPath(opened[i], from);
        if (::mount(from, kept_[i].c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return Entered::Failed;
        ::close(opened[i]);
    }
    return Entered::Yes;
}

}  // namespace testsupport
