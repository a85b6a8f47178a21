#include "platform/base/file_mapping.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/files.h"

namespace platform {

namespace {

// The live views, for the fault handler: it runs in whichever thread read
// past the end of a cut file, so it only reads these lock-free atomics.
// A slot is claimed (Claimed), filled, then published (Live); the handler
// looks at published slots only.
enum SlotState : int { kFree = 0, kClaimed = 1, kLive = 2 };
struct LiveView {
    std::atomic<int> state{kFree};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::atomic<bool>*> cut{nullptr};
};
constexpr int kLiveViewSlots = 1024;
LiveView g_liveViews[kLiveViewSlots];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::uintptr_t>::is_always_lock_free &&
              std::atomic<std::atomic<bool>*>::is_always_lock_free);

struct sigaction g_previousBusAction {};

std::uintptr_t PageSize() { return static_cast<std::uintptr_t>(FileMapping::allocationGranularity()); }

// A read of a mapped page past the end of its file raises SIGBUS (so does
// a page the disk cannot give: an input/output error). Inside a live view
// the pages from there to the view's end are replaced by zeros and the view
// is marked cut: the reader goes on over zeros and asks the view afterwards.
// Any other SIGBUS (a fault elsewhere, or one sent by kill or raise) has the
// meaning it had before this handler came, and the handler stays for the
// views of the rest of the run unless that meaning is the program's end.
extern "C" void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;  // the interrupted code may be looking at it
    const auto address = reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr);
    // Sent by a process (kill, raise, sigqueue: a code of 0 or below) or by
    // the kernel for no fault of this thread: no address of a view.
    const bool sent = info == nullptr || info->si_code <= 0 || info->si_code == SI_KERNEL;
    if (!sent && info->si_code == BUS_ADRERR) {
        for (LiveView& view : g_liveViews) {
            if (view.state.load(std::memory_order_acquire) != kLive) continue;
            const std::uintptr_t begin = view.begin.load(std::memory_order_relaxed);
            const std::uintptr_t end = view.end.load(std::memory_order_relaxed);
            if (address < begin || address >= end) continue;
            const std::uintptr_t page = address & ~(PageSize() - 1);
            void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                                 MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1, 0);
            if (zeros == MAP_FAILED) break;
            if (std::atomic<bool>* cut = view.cut.load(std::memory_order_relaxed)) cut->store(true, std::memory_order_release);
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    // Not ours: the handling from before.
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) != 0 && g_previousBusAction.sa_sigaction != nullptr) {
        g_previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN &&
        g_previousBusAction.sa_handler != nullptr) {
        g_previousBusAction.sa_handler(signal);
        return;
    }
    // An ignored signal that was sent stays ignored; a fault cannot be
    // ignored (its instruction would fault for ever) and ends the program.
    if (g_previousBusAction.sa_handler == SIG_IGN && sent) return;
    // The default: the end of the program by this signal. A fault sees it
    // again when its instruction runs again; a sent signal is sent once
    // more, and comes once this handler has returned.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    if (sent) ::raise(SIGBUS);
}

void InstallBusErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = &OnBusError;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        ::sigaction(SIGBUS, &action, &g_previousBusAction);
    });
}

// The slot the view now holds, -1 when every slot is taken.
int PublishLiveView(const void* base, std::size_t length, std::atomic<bool>* cut) {
    for (int i = 0; i < kLiveViewSlots; ++i) {
        LiveView& view = g_liveViews[i];
        int expected = kFree;
        if (!view.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) continue;
        view.begin.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_relaxed);
        view.end.store(reinterpret_cast<std::uintptr_t>(base) + length, std::memory_order_relaxed);
        view.cut.store(cut, std::memory_order_relaxed);
        view.state.store(kLive, std::memory_order_release);
        return i;
    }
    return -1;
}

void WithdrawLiveView(int slot) {
    if (slot >= 0) g_liveViews[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace

void MappedView::release() {
    // Withdrawn before its pages go: their addresses may be mapped anew.
    WithdrawLiveView(slot_);
    slot_ = -1;
    if (base_ != nullptr) ::munmap(base_, baseLength_);
    base_ = nullptr;
}

MappedView::~MappedView() { release(); }

MappedView::MappedView(MappedView&& other) noexcept { *this = std::move(other); }

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        release();
        base_ = std::exchange(other.base_, nullptr);
        baseLength_ = std::exchange(other.baseLength_, 0);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        offset_ = std::exchange(other.offset_, 0);
        slot_ = std::exchange(other.slot_, -1);
        cut_ = std::move(other.cut_);
    }
    return *this;
}

FileMapping::~FileMapping() { close(); }

FileMapping::FileMapping(FileMapping&& other) noexcept { *this = std::move(other); }

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        state_ = std::exchange(other.state_, {});
    }
    return *this;
}

bool FileMapping::open(const std::string& path) {
    close();
    if (path.empty()) return false;
    int fd = openFileDescriptor(path, O_RDONLY);
    if (fd < 0) return false;
    const std::optional<OpenedFileState> state = openedFileState(fd);
    if (!state) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    state_ = *state;
    return true;
}

void FileMapping::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    state_ = {};
}

bool FileMapping::changed() const { return fd_ >= 0 && fileChangedSince(fd_, path_, state_); }

std::uint64_t FileMapping::allocationGranularity() {
    static const std::uint64_t page = [] {
        long p = ::sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<std::uint64_t>(p) : std::uint64_t{4096};
    }();
    return page;
}

std::size_t FileMapping::read(std::uint64_t offset, void* buffer, std::size_t length, int* error) const {
    if (error != nullptr) *error = 0;
    if (fd_ < 0 || buffer == nullptr) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && error != nullptr) *error = errno != 0 ? errno : EIO;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

MappedView FileMapping::mapView(std::uint64_t offset, std::size_t length) const {
    MappedView view;
    if (fd_ < 0 || length == 0 || offset >= size()) return view;
    std::uint64_t available = size() - offset;
    if (length > available) length = static_cast<std::size_t>(available);
    std::uint64_t granularity = allocationGranularity();
    std::uint64_t base = offset - offset % granularity;
    std::size_t lead = static_cast<std::size_t>(offset - base);
    std::size_t mapLength = lead + length;
    InstallBusErrorHandler();
    auto cut = std::make_unique<std::atomic<bool>>(false);
    void* p = ::mmap(nullptr, mapLength, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(base));
    if (p == MAP_FAILED) return view;
    view.slot_ = PublishLiveView(p, mapLength, cut.get());
    if (view.slot_ < 0) {
        // Unknown to the fault handler, the view could end the program.
        ::munmap(p, mapLength);
        return view;
    }
    ::madvise(p, mapLength, MADV_SEQUENTIAL);
    view.cut_ = std::move(cut);
    view.base_ = p;
    view.baseLength_ = mapLength;
    view.data_ = static_cast<const unsigned char*>(p) + lead;
    view.size_ = length;
    view.offset_ = offset;
    return view;
}

}  // namespace platform
