/*
 * Work is done in a forked child that gives up two capabilities and answers through its exit
 * status, so the test process keeps its own. DropReadOverride changes its caller for good; the
 * other functions reach it only after fork.
 */
#include "tests/support/read_override.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

bool DropReadOverride() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, sets) != 0) return false;
    // Both powers are numbered below 32: they sit in the first word.
    constexpr __u32 kMask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // Any other user without them gets them from no ordinary program it starts.
    if (::geteuid() != 0 && ((sets[0].effective | sets[0].permitted | sets[0].inheritable) & kMask) == 0) return true;
    // Root gets back at exec what its bounding set still holds.
    constexpr int kPowers[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    for (const int power : kPowers) {
        // Dropping needs CAP_SETPCAP, so a power already absent from the bounding set is skipped.
        if (::prctl(PR_CAPBSET_READ, power, 0, 0, 0) == 1 && ::prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0)
            return false;
    }
    // The kernel refuses an effective set that exceeds the permitted one, so both are cleared in
    // one capset.
    sets[0].effective &= ~kMask;
    sets[0].permitted &= ~kMask;
    sets[0].inheritable &= ~kMask;
    return ::syscall(SYS_capset, &header, sets) == 0;
}

bool UnreadableWithoutOverride(const std::string& path) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (!DropReadOverride()) ::_exit(2);
        // O_NONBLOCK keeps a FIFO without a writer from hanging the child; a missing path counts
        // as unreadable too.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ::_exit(fd < 0 ? 0 : 1);
    }
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

int RunWithoutOverride(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // 255 means the drop failed; the mask below keeps the result of body within 0 to 127, so
        // -1 arrives as 127.
        if (!DropReadOverride()) ::_exit(255);
        ::_exit(body() & 0x7f);
    }
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) == 255) return -1;
    return WEXITSTATUS(raw);
}

bool UnwritableWithoutOverride(const std::string& path) {
    // Comparing with 1 turns a failed run (-1) into false.
    return RunWithoutOverride([&] { return ::access(path.c_str(), W_OK) != 0 ? 1 : 0; }) == 1;
}

}  // namespace testsupport
