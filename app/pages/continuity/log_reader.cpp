#include "app/pages/continuity/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/extraction/log_frames.h"
#include "platform/base/file_mapping.h"
#include "platform/base/whole_read.h"

namespace continuity {

namespace {
bool IsMark(unsigned char c) { return c == '#' || c == '$' || c == '%'; }
}  // namespace

LogLineReader::LogLineReader(const LogReadSizes& sizes) : sizes_(sizes) {
    sizes_.lineBuffer = std::max<std::size_t>(sizes_.lineBuffer, 4);
    sizes_.readChunk = std::max<std::size_t>(sizes_.readChunk, 1);
    sizes_.mappedPiece = std::max<std::size_t>(sizes_.mappedPiece, 1);
    line_.assign(sizes_.lineBuffer, 0);
}

int LogLineReader::ProcessLogBlock(unsigned char* buffer, std::size_t valid, std::size_t& tail, const LineSink& sink) {
    processBytes(buffer, valid, buffer, tail, sink);
    return 0;
}

void LogLineReader::processBytes(const unsigned char* data, std::size_t valid, unsigned char* rest, std::size_t& tail,
                                 const LineSink& sink) {
    const unsigned char* position = data;
    int remaining = static_cast<int>(valid);
    const int capacity = static_cast<int>(line_.size());
    while (remaining > 0) {
        if (stopped()) {
            tail = 0;  // what was not handed on is left out
            return;
        }
        // The line buffer starts zeroed for every line: what the last call wrote is cleared.
        std::memset(line_.data(), 0, lineUsed_);
        lineUsed_ = 0;
        const unsigned char* next = position;
        int length = 0;
        const int result = NextLogFrame(position, remaining, next, line_.data(), length, capacity);
        if (result > 0) {
            lineUsed_ = static_cast<std::size_t>(length) + 1;
            position = next;
            sink(reinterpret_cast<const char*>(line_.data()), length);
        } else if (result == -2) {
            // A dropped line may have been copied (cut to the buffer).
            lineUsed_ = std::min<std::size_t>(static_cast<std::size_t>(next - position) + 1, line_.size());
            position = next;
        } else {
            break;
        }
    }
    const unsigned char* end = data + valid;
    // Only a line start and what follows it can become a line.
    const unsigned char* start = position;
    while (start < end && !IsMark(*start)) ++start;
    std::size_t kept = static_cast<std::size_t>(end - start);
    if (kept + 1 >= line_.size()) {
        // The open line can no longer fit the line buffer: it is passed over.
        // Only its last byte was not looked at yet, and it may start the next line.
        start = end - 1;
        kept = IsMark(*start) ? 1 : 0;
    }
    if (kept > 0 && start != rest) std::memmove(rest, start, kept);
    tail = kept;
}

void LogLineReader::finish(unsigned char* buffer, std::size_t tail, const LineSink& sink) {
    // The cutter never looks at the last byte it is given: a log whose last
    // line ends with a lone line feed would lose that line. One more line
    // feed behind it lets the line be cut; an unfinished line stays dropped.
    if (tail == 0 || buffer[tail - 1] != '\n') return;
    buffer[tail] = '\n';
    std::size_t rest = 0;
    processBytes(buffer, tail + 1, buffer, rest, sink);
}

int LogLineReader::ReadLogFile(const std::string& path, const LineSink& sink) {
    error_ = 0;
    platform::WholeFileReader log;
    if (!log.open(path)) return kCannotOpen;
    if (log.size() > sizes_.bufferedLimit) {
        log.close();
        return ReadLogFileMapped(path, sink);
    }
    // Room for the longest unfinished line and one read behind it.
    std::vector<unsigned char> buffer(line_.size() + sizes_.readChunk);
    std::size_t tail = 0;
    for (;;) {
        const std::size_t got = log.read(buffer.data() + tail, sizes_.readChunk);
        if (got == 0) break;
        ProcessLogBlock(buffer.data(), tail + got, tail, sink);
        if (stopped()) return kReadStopped;
    }
    // A log not read whole (a read that failed, a change meanwhile) is not
    // completed as if it ended where the reading did.
    switch (log.end()) {
        case platform::ReadEnd::Changed: return kReadChanged;
        case platform::ReadEnd::Failed: error_ = log.error(); return kReadFailed;
        case platform::ReadEnd::Whole: break;
    }
    finish(buffer.data(), tail, sink);
    return kReadDone;
}

int LogLineReader::ReadLogFileMapped(const std::string& path, const LineSink& sink) {
    error_ = 0;
    platform::FileMapping mapping;
    if (!mapping.open(path)) return kCannotOpen;
    const std::uint64_t size = mapping.size();
    const std::uint64_t viewSize =
        sizes_.viewSize > 0 ? sizes_.viewSize : platform::FileMapping::allocationGranularity() * 1000;
    std::vector<unsigned char> buffer(line_.size() + sizes_.mappedPiece);
    std::size_t tail = 0;
    for (std::uint64_t offset = 0; offset < size;) {
        const std::size_t length = static_cast<std::size_t>(std::min(viewSize, size - offset));
        const platform::MappedView view = mapping.mapView(offset, length);
        if (!view.valid()) {
            error_ = errno != 0 ? errno : EIO;
            return mapping.changed() ? kReadChanged : kReadFailed;
        }
        for (std::size_t at = 0; at < view.size();) {
            if (tail == 0) {
                // No unfinished line: the view's lines are cut where they are.
                processBytes(view.data() + at, view.size() - at, buffer.data(), tail, sink);
                break;
            }
            // An unfinished line goes on in the view: pieces behind it until it is done.
            const std::size_t piece = std::min(sizes_.mappedPiece, view.size() - at);
            std::memcpy(buffer.data() + tail, view.data() + at, piece);
            ProcessLogBlock(buffer.data(), tail + piece, tail, sink);
            at += piece;
        }
        if (mapping.changed()) return kReadChanged;
        // A cut view read zeros from a page the file could not give: past
        // its end (a change, told above) or a page the disk could not read.
        if (view.cut()) {
            error_ = EIO;
            return kReadFailed;
        }
        if (stopped()) return kReadStopped;
        offset += view.size();
    }
    if (mapping.changed()) return kReadChanged;
    finish(buffer.data(), tail, sink);
    return kReadDone;
}

}  // namespace continuity
