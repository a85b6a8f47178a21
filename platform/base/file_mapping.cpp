#include "platform/base/file_mapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/files.h"

namespace platform {

MappedView::~MappedView() {
    if (base_ != nullptr) ::munmap(base_, baseLength_);
}

MappedView::MappedView(MappedView&& other) noexcept { *this = std::move(other); }

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        if (base_ != nullptr) ::munmap(base_, baseLength_);
        base_ = std::exchange(other.base_, nullptr);
        baseLength_ = std::exchange(other.baseLength_, 0);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        offset_ = std::exchange(other.offset_, 0);
    }
    return *this;
}

FileMapping::~FileMapping() { close(); }

FileMapping::FileMapping(FileMapping&& other) noexcept { *this = std::move(other); }

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool FileMapping::open(const std::string& path) {
    close();
    if (path.empty()) return false;
    int fd = openFileDescriptor(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void FileMapping::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

std::uint64_t FileMapping::allocationGranularity() {
    static const std::uint64_t page = [] {
        long p = ::sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<std::uint64_t>(p) : std::uint64_t{4096};
    }();
    return page;
}

std::size_t FileMapping::read(std::uint64_t offset, void* buffer, std::size_t length) const {
    if (fd_ < 0 || buffer == nullptr) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

MappedView FileMapping::mapView(std::uint64_t offset, std::size_t length) const {
    MappedView view;
    if (fd_ < 0 || length == 0 || offset >= size_) return view;
    std::uint64_t available = size_ - offset;
    if (length > available) length = static_cast<std::size_t>(available);
    std::uint64_t granularity = allocationGranularity();
    std::uint64_t base = offset - offset % granularity;
    std::size_t lead = static_cast<std::size_t>(offset - base);
    std::size_t mapLength = lead + length;
    void* p = ::mmap(nullptr, mapLength, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(base));
    if (p == MAP_FAILED) return view;
    ::madvise(p, mapLength, MADV_SEQUENTIAL);
    view.base_ = p;
    view.baseLength_ = mapLength;
    view.data_ = static_cast<const unsigned char*>(p) + lead;
    view.size_ = length;
    view.offset_ = offset;
    return view;
}

}  // namespace platform
