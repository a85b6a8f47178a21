// Read-only file mapping with 64-bit sizes and offsets: a log of many
// gigabytes is read view by view. A view is exactly the mapped bytes: there
// is no terminating zero after its last byte, so readers must stop at
// `size()`.
//
// A file read through a mapping may shrink under the reader (another
// program cuts it, or it is removed or replaced): that is a loss of the log,
// never a signal that ends the program. A page of a live view that lies past
// the file's new end reads as zeros, and the view says it was cut; the
// mapping says whether its file changed since it was opened. Readers ask
// both after each view and at the end, and name the log as lost. A fault
// outside every live view ends the program as before.
//
// Ownership: a FileMapping owns its descriptor, a MappedView owns its pages;
// both release them in their destructors. A view stays valid after the
// FileMapping that made it is closed or destroyed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/whole_read.h"

namespace platform {

class MappedView {
public:
    MappedView() = default;
    ~MappedView();
    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    // The first requested byte; null for an empty or failed view.
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::uint64_t offset() const { return offset_; }
    bool valid() const { return data_ != nullptr; }
    // True once a page of the view was found past the file's end (the file
    // was cut while it was read): from that page on the view reads zeros.
    bool cut() const { return cut_ != nullptr && cut_->load(std::memory_order_acquire); }

private:
    friend class FileMapping;
    void release();
    void* base_ = nullptr;        // page-aligned start of the mapping
    std::size_t baseLength_ = 0;  // length of the mapping
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t offset_ = 0;
    int slot_ = -1;  // its entry among the live views the fault handler knows
    std::unique_ptr<std::atomic<bool>> cut_;
};

class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Opens a regular file for mapping (through openFileDescriptor in files.h:
    // a FIFO, a device or a folder is refused at once); false when it cannot
    // be opened.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Size of the file in bytes, taken when it was opened.
    std::uint64_t size() const { return state_.size; }

    // True when the file no longer is what was opened: its size or its
    // modification time moved (cut, grown, written anew in place with the
    // same size), or its path is gone or names another file. One fstat and
    // one stat.
    bool changed() const;

    // Granularity that view offsets are best aligned to (the page size);
    // the counterpart of the system allocation granularity.
    static std::uint64_t allocationGranularity();

    // Maps `length` bytes from `offset` (any offset: alignment is handled
    // here). The length is cut at the end of the file. An offset at or past
    // the end, a zero length or a failed map gives an invalid view.
    MappedView mapView(std::uint64_t offset, std::size_t length) const;

    // Copies up to `length` bytes from `offset` into `buffer`: the count
    // copied, less than `length` only at the end of the file or on a read
    // error. For bytes that are looked at once this costs less than a view,
    // which takes a page fault every few pages it touches. `error`, when
    // given, gets the errno of a read that failed (0 when none did).
    std::size_t read(std::uint64_t offset, void* buffer, std::size_t length, int* error = nullptr) const;

private:
    int fd_ = -1;
    std::string path_;
    OpenedFileState state_;  // taken when it was opened
};

}  // namespace platform
