// Cutting a receiver log byte stream into frames: ASCII log lines ("#"),
// short log lines ("%"), NMEA sentences ("$") and binary frames (AA 44 12 1C,
// 28-byte header, message, CRC-32 trailer), in any mix, with CR LF, CR or LF
// line ends and damaged records anywhere. Also the frame time and message
// number, the table of log names, and the time span scan of a log file.
//
// The cutters read only the `remaining` bytes they are given (a mapped file
// has no terminating zero) and write only into the caller's frame buffer of
// kLogFrameBufferSize bytes. They keep no state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/extraction/gps_time.h"
#include "platform/base/whole_read.h"

// What SplitLogFrame cut.
enum LogFrameKind : int {
    kFrameNone = 0,    // binary candidate with a bad CRC-32, or nothing recognised
    kFrameNmea = 1,    // "$" sentence
    kFrameText = 2,    // "#" or "%" log line
    kFrameBinary = 3,  // binary frame with a good CRC-32
};

// Size of the caller's frame buffer: the longest text frame (23553 bytes)
// and the longest binary frame (28 + 65535 + 4 bytes) fit.
inline constexpr std::uint32_t kLogFrameBufferSize = 102400;
// A run of this many bytes without a line end is cut by force.
inline constexpr std::uint32_t kForcedCutLength = 23553;
inline constexpr std::uint32_t kBinaryHeaderLength = 28;

// Cuts the next frame from `data` (`remaining` bytes).
// Result > 0: a frame of that length was copied to `out` (text up to its
// first zero byte, binary frames whole), `outLength` = the result, `next`
// points behind it and `remaining` is reduced accordingly.
// 0: no complete frame in the data; nothing consumed (append more data and
// call again from the same place).
// -1: `data` or `out` missing (for NextLogFrame also a capacity of 0).
// -2: bytes were passed over without a frame (`next` and `remaining` moved
// on; `out` may hold the dropped bytes).
// `out` holds kLogFrameBufferSize bytes. A text frame copied there is
// followed by a zero byte, so the caller need not clear the buffer before
// each call (clearing it does no harm); `kind` is set to 0 on entry.
int SplitLogFrame(const unsigned char* data, std::uint32_t& remaining, const unsigned char*& next,
                  unsigned char* out, int& outLength, int& kind);

// Where SplitLogFrame finds its frame, for callers that read frames where
// they lie: the same result, `next`, `remaining` and `kind`, and the bytes
// SplitLogFrame would copy to `out`: `length` bytes from data + `from`
// (0 when it copies nothing), a binary frame whole, text up to its first
// zero byte.
struct LogFrameSpan {
    std::uint32_t from = 0;
    std::uint32_t length = 0;
    bool binary = false;
};
int FindLogFrame(const unsigned char* data, std::uint32_t& remaining, const unsigned char*& next, LogFrameSpan& span,
                 int& kind);

// The simpler text-only cutter: LF or CR LF ends a line (a lone CR is
// content), a start character drops an unfinished line, the last byte of the
// data is never looked at, no binary frames and no forced cut. Same results
// as SplitLogFrame. A complete line longer than `outCapacity` - 1 bytes does
// not fit the caller's buffer: it is passed over (-2) instead of copied. A
// copied line is followed by a zero byte.
int NextLogFrame(const unsigned char* data, int& remaining, const unsigned char*& next, unsigned char* out,
                 int& outLength, int outCapacity = static_cast<int>(kLogFrameBufferSize));

// Message id of a frame (0 when none) and, when the frame carries a usable
// time, its week and seconds in `time`. Text frames: the id of
// LogMessageNameToId; the time of the long header unless the frame holds
// "UNKNOWN". Binary frames: the id of bytes 4-5 when the time status is
// above 20 and the week 10 or more, else 0 and no time.
int ParseFrameTime(const unsigned char* frame, int length, int kind, GPSTime& time);

// Message id of an ASCII log line or NMEA sentence by the beginning of its
// text (0 when the name is not in the table).
int LogMessageNameToId(std::string_view text);
int LogMessageNameToId(const char* text);

// How a scan of a log's head and tail ended: `read` is Whole when every byte
// it asked for was read, no read failed and the log did not change while it
// was scanned (the head pass that stops at its first range frame leaves the
// rest unread by design); `error` is the errno of a failed read.
struct LogScanEnd {
    bool opened = false;
    platform::ReadEnd read = platform::ReadEnd::Failed;
    int error = 0;
};

// GPS times of the first range observation frame (ids 43, 6005, 283) in the
// first 1,024,000 bytes of a log, and of the first such frame in its last
// 1,024,000 bytes. A time stays as the caller set it when no range frame is
// found. Returns 0 when the file cannot be opened, else the kind of the last
// frame cut. `ended` (when given) tells whether the scan read what it asked
// for: times from a scan that did not are not the log's.
int ScanLogTimeSpan(const std::string& path, GPSTime& first, GPSTime& last, LogScanEnd* ended = nullptr);

// 1 when the file is larger than `mebibytes` x 1,048,576 bytes, else 0
// (also when it cannot be opened).
int IsFileLargerThanMiB(const std::string& path, int mebibytes);
