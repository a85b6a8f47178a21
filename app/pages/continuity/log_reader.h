// Reading a receiver log for the "Continue" page: the whole log in blocks,
// cut into lines ("#", "$" or "%" through the line end) that are handed to a
// sink one by one. Logs up to 1 GiB are read with buffered reads of 102,400
// bytes; larger ones through mapped views of 1000 allocation granules,
// copied in pieces of 204,800 bytes. Memory stays the same whatever the
// log's size. (Views are cut where they lie; only a line that runs on from
// one view or piece into the next is copied behind the unfinished rest.)
//
// A line longer than the line buffer, and any run of bytes that cannot
// become a line (a zero-filled tail, binary junk), is passed over without
// growing any buffer; the lines after it are read as usual.
//
// Ownership: a LogLineReader owns its buffers; the sink's line is valid
// only during the call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace continuity {

struct LogReadSizes {
    std::size_t readChunk = 102400;    // bytes per buffered read
    std::size_t lineBuffer = 204800;   // longest line handed on: lineBuffer - 1 bytes
    std::size_t mappedPiece = 204800;  // bytes copied from a view per block
    std::uint64_t viewSize = 0;        // 0: the allocation granularity x 1000
    std::uint64_t bufferedLimit = 1073741824;  // larger logs are read through mapped views
};

// A line with its length; the line ends with a zero byte.
using LineSink = std::function<void(const char* line, int length)>;

enum ReadResult : int {
    kReadFailed = -1,  // the log was opened but could not be read to its end
    kCannotOpen = 0,   // the log could not be opened (or mapped)
    kReadDone = 1,
    kReadStopped = 2,  // the stop flag was set: the log was read up to a whole line
    kReadChanged = 3,  // the log changed while it was read (cut, grown, written anew, removed or replaced)
};

class LogLineReader {
public:
    explicit LogLineReader(const LogReadSizes& sizes = {});

    // A flag set from another thread (or a signal) to stop reading after the
    // line being handed on; null: the log is read to its end. It must
    // outlive the reads.
    void setStop(const std::atomic<bool>* stop) { stop_ = stop; }

    // Buffered reads, or mapped views for logs above the buffered limit.
    int ReadLogFile(const std::string& path, const LineSink& sink);
    int ReadLogFileMapped(const std::string& path, const LineSink& sink);

    // Cuts `valid` bytes of `buffer` into lines for the sink and moves the
    // unfinished rest to the buffer's start; `tail` is its length. Bytes
    // that cannot begin a line that fits the line buffer are dropped from
    // the rest.
    int ProcessLogBlock(unsigned char* buffer, std::size_t valid, std::size_t& tail, const LineSink& sink);

    const LogReadSizes& sizes() const { return sizes_; }
    // The errno of the reading that last ended kReadFailed.
    int readError() const { return error_; }

private:
    // The end of the log: a last line ending in a lone line feed is cut too.
    void finish(unsigned char* buffer, std::size_t tail, const LineSink& sink);
    // Cuts `valid` bytes of `data` into lines and copies the unfinished rest to `rest`.
    void processBytes(const unsigned char* data, std::size_t valid, unsigned char* rest, std::size_t& tail,
                      const LineSink& sink);
    bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
    LogReadSizes sizes_;
    const std::atomic<bool>* stop_ = nullptr;
    std::vector<unsigned char> line_;
    std::size_t lineUsed_ = 0;  // bytes of the line buffer written since it was last cleared
    int error_ = 0;
};

}  // namespace continuity
