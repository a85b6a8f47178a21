/*
 * Cuts receiver log bytes into text lines and binary frames, reads the message number and GPS time
 * out of a frame, and scans both ends of a log file for its time span. FindLogFrame holds the
 * cutting rules and only reports a position; SplitLogFrame copies what it found, and
 * ScanLogTimeSpan passes each copy to ParseFrameTime. NextLogFrame is a separate text-only cutter
 * with rules of its own. The cutters keep nothing between calls, so after a result of 0 the caller
 * must keep the unread bytes, put more behind them and call again from the same start.
 */
#include "app/extraction/log_frames.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/extraction/text_reader.h"
#include "app/extraction/log_checks.h"
#include "platform/base/files.h"

namespace {

// kPlain must stay 0: the class table starts zeroed, so a byte that is not listed there counts as
// ordinary, and skipPlain tests against it.
enum : unsigned char { kPlain = 0, kStart = 1, kCr = 2, kLf = 3, kSync = 4 };

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> t{};
    t['#'] = kStart;
    t['$'] = kStart;
    t['%'] = kStart;
    t['\r'] = kCr;
    t['\n'] = kLf;
    // Only the first byte of the binary sync pattern has a class; FindLogFrame compares the other
    // three itself, so a stray 0xAA in a text line is just content.
    t[0xAA] = kSync;
    return t;
}

constexpr auto kByteClass = makeByteClasses();

// Bytes that NextLogFrame decides on: line ends and start characters.
constexpr std::array<unsigned char, 256> makeNextClasses() {
    std::array<unsigned char, 256> t{};
    // 0xAA is absent because NextLogFrame knows no binary frames. CR is listed although a lone one
    // is content, since the byte behind it has to be looked at.
    t['#'] = t['$'] = t['%'] = t['\r'] = t['\n'] = 1;
    return t;
}

constexpr auto kNextClass = makeNextClasses();

// Low byte first, so the bytes 34 12 give 0x1234. Reading byte by byte works at odd addresses and
// on a host of either byte order.
inline std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // overflow when shifted by 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The first index in [i, limit) whose byte is not plain (limit when none):
// sixteen bytes are compared at a time, then the block that holds a hit or
// the last few bytes are walked one by one.
inline std::uint32_t skipPlain(const unsigned char* data, std::uint32_t i, std::uint32_t limit) {
    typedef unsigned char Bytes16 __attribute__((vector_size(16)));
    // The subtraction is unsigned, so i must not be above limit on entry, or the difference wraps
    // and the loop reads past the data.
    while (limit - i >= 16) {
        Bytes16 v;
        // memcpy loads the block from any address, aligned or not.
        std::memcpy(&v, data + i, sizeof v);
        // These six values must stay the same set as the non-plain bytes of kByteClass. A value
        // added only to the table would be jumped over here and noticed only in the bytes walked
        // singly.
        const auto hit = (v == static_cast<unsigned char>('#')) | (v == static_cast<unsigned char>('$')) |
                         (v == static_cast<unsigned char>('%')) | (v == static_cast<unsigned char>('\r')) |
                         (v == static_cast<unsigned char>('\n')) | (v == static_cast<unsigned char>(0xAA));
        // A matching byte becomes all ones and the others zero, so the block holds a hit exactly
        // when one of its two 64-bit halves is not zero.
        std::uint64_t halves[2];
        std::memcpy(halves, &hit, sizeof halves);
        if ((halves[0] | halves[1]) != 0) break;
        i += 16;
    }
    while (i < limit && kByteClass[data[i]] == kPlain) ++i;
    return i;
}

// Copies a text frame up to its first zero byte and ends it with a zero
// when there is room (the buffer holds kLogFrameBufferSize bytes).
inline void copyText(unsigned char* out, const unsigned char* from, std::size_t length) {
    const void* zero = std::memchr(from, 0, length);
    // Only the text before the zero byte is copied, so `out` can hold less than the length
    // SplitLogFrame returns; bytes behind the terminator are left over from earlier use.
    std::size_t n = zero == nullptr ? length : static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - from);
    std::memcpy(out, from, n);
    if (n < kLogFrameBufferSize) out[n] = 0;
}

// Whether the open frame [start, end) holds "#PASSCOM" before its first zero
// byte. The search resumes where the previous one stopped.
struct PasscomSearch {
    std::size_t searchedTo = 0;  // offset from the frame start
    bool found = false;
    bool stopped = false;        // a zero byte ends the text

    bool check(const unsigned char* frame, std::size_t length) {
        static constexpr char kTag[] = "#PASSCOM";
        constexpr std::size_t kTagLength = sizeof kTag - 1;
        if (found || stopped || length <= searchedTo) return found;
        // Steps back seven characters, one less than the tag, so that a tag split between two
        // searches is still seen. With searchedTo at 10 the search starts at 3, where a tag would
        // end at index 10.
        std::size_t from = searchedTo >= kTagLength - 1 ? searchedTo - (kTagLength - 1) : 0;
        std::size_t to = length;
        const void* zero = std::memchr(frame + searchedTo, 0, length - searchedTo);
        if (zero != nullptr) {
            to = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - frame);
            stopped = true;
        }
        if (to > from && to - from >= kTagLength) {
            found = memmem(frame + from, to - from, kTag, kTagLength) != nullptr;
        }
        searchedTo = length;
        return found;
    }
};

}  // namespace

// A result of 0 leaves `next` and `remaining` untouched, while every other result except -1 goes
// through `finish`, which moves both together. `kind` can already be set when 0 is returned, so it
// means something only with another result.
int FindLogFrame(const unsigned char* data, std::uint32_t& remaining, const unsigned char*& next, LogFrameSpan& span,
                 int& kind) {
    span = LogFrameSpan{};
    if (data == nullptr) return -1;
    kind = kFrameNone;
    const std::uint32_t n = remaining;
    const std::uint32_t forcedAt = kForcedCutLength - 1;  // index of the 23553rd byte
    std::int64_t open = -1;                                  // index of the open frame's first byte
    PasscomSearch passcom;

    auto finish = [&](std::uint32_t nextIndex, int result) {
        next = data + nextIndex;
        remaining = n - nextIndex;
        return result;
    };
    auto text = [&](std::uint32_t from, std::uint32_t length) {
        span.from = from;
        span.length = length;
    };

    for (std::uint32_t i = 0; i < n; ++i) {
        // Ordinary bytes before the scan limit need no decision: skip them.
        const std::uint32_t plainEnd = n < forcedAt ? n : forcedAt;
        // From forcedAt on nothing is skipped, because each byte there may have to trigger the
        // forced cut. When the data is shorter, the skip can run to its end and the call returns
        // 0.
        if (i < plainEnd) i = skipPlain(data, i, plainEnd);
        if (i >= n) break;
        const unsigned char b = data[i];
        switch (kByteClass[b]) {
            case kStart:
                if (open < 0) {
                    open = i;
                    kind = b == '$' ? kFrameNmea : kFrameText;
                    // Goes straight to the next byte, past the forced cut below. A start character
                    // at index 23552 therefore opens a frame, which the following byte ends or
                    // cuts.
                    continue;
                }
                // Lines that begin with "#PASSCOM" may carry start characters as content. At the
                // second start character the open frame holds no "#" except possibly its first
                // byte, so the tag can match only at the beginning of the line.
                if (!passcom.check(data + open, i - static_cast<std::uint32_t>(open))) {
                    // A new start before any line end: the unfinished frame is dropped.
                    text(static_cast<std::uint32_t>(open), i - static_cast<std::uint32_t>(open));
                    // The new start character is not consumed; it becomes the first byte of the
                    // next call.
                    return finish(i, -2);
                }
                break;
            case kCr:
                // A CR that is the last byte at hand ends the line at once. If its LF arrives with
                // the next read, that LF is passed over with a -2 of its own.
                if (i + 1 < n && data[i + 1] == '\n') {
                    if (open < 0) return finish(i + 2, -2);
                    // The line end counts as part of the frame: "#A" with CR LF at index 0 has its
                    // CR at 2 and gives length 4.
                    const auto length = i + 2 - static_cast<std::uint32_t>(open);
                    text(static_cast<std::uint32_t>(open), length);
                    return finish(i + 2, static_cast<int>(length));
                }
                [[fallthrough]];
            case kLf:
                if (open < 0) return finish(i + 1, -2);
                {
                    const auto length = i + 1 - static_cast<std::uint32_t>(open);
                    text(static_cast<std::uint32_t>(open), length);
                    return finish(i + 1, static_cast<int>(length));
                }
            case kSync:
                if (n - i >= 4 && data[i + 1] == 0x44 && data[i + 2] == 0x12 && data[i + 3] == 0x1C) {
                    kind = kFrameBinary;
                    // The frame may simply be cut off by the end of the data, so the call waits
                    // for more bytes, even when a text line is open.
                    if (n - i < kBinaryHeaderLength) return 0;
                    // Header, message and CRC trailer: a message of 100 bytes makes 132, the
                    // largest one 28 + 65535 + 4 = 65567.
                    const std::uint32_t length = kBinaryHeaderLength + le16(data + i + 8) + 4;
                    if (n - i < length) return 0;
                    // The checksum covers header and message but not its own four bytes.
                    const std::uint32_t crc = CalcCrc32(length - 4, data + i);
                    if (crc == le32(data + i + length - 4)) {
                        // A good binary frame wins over an open text line: the bytes before it are
                        // consumed without being reported, and `from` is then above 0.
                        span = LogFrameSpan{i, length, true};
                        return finish(i + length, static_cast<int>(length));
                    }
                    kind = kFrameNone;
                }
                break;
            default:
                break;
        }
        // No rule gave a result at this byte: past the scan limit the bytes
        // seen so far are cut by force (at every later byte too, so a frame
        // can never outgrow the limit).
        if (i >= forcedAt) {
            // With no frame open the run is counted from index 0 and comes out with a positive
            // result but kind 0. A frame opened at index 100 is cut at 23552 with length 23453.
            const std::uint32_t from = open < 0 ? 0 : static_cast<std::uint32_t>(open);
            const std::uint32_t length = i + 1 - from;
            text(from, length);
            return finish(i + 1, static_cast<int>(length));
        }
    }
    return 0;
}

int SplitLogFrame(const unsigned char* data, std::uint32_t& remaining, const unsigned char*& next,
                  unsigned char* out, int& outLength, int& kind) {
    if (data == nullptr || out == nullptr) return -1;
    LogFrameSpan span;
    const int result = FindLogFrame(data, remaining, next, span, kind);
    // The span is also filled when a result of -2 drops an unfinished line, so `out` then receives
    // the dropped text while outLength keeps its old value.
    if (span.binary) {
        std::memcpy(out, data + span.from, span.length);
    } else if (span.length > 0) {
        copyText(out, data + span.from, span.length);
    }
    if (result > 0) outLength = result;
    return result;
}

int NextLogFrame(const unsigned char* data, int& remaining, const unsigned char*& next, unsigned char* out,
                 int& outLength, int outCapacity) {
    if (data == nullptr || out == nullptr || outCapacity <= 0) return -1;
    const int n = remaining;
    int open = -1;
    auto finish = [&](int nextIndex, int result) {
        next = data + nextIndex;
        remaining = n - nextIndex;
        if (result > 0) outLength = result;
        return result;
    };
    auto deliver = [&](int endIndex) {  // the open line through endIndex - 1
        const int length = endIndex - open;
        // One byte is reserved for the terminator: with a capacity of 10 a line of 9 bytes is
        // copied and one of 10 is passed over.
        if (length > outCapacity - 1) return finish(endIndex, -2);  // does not fit: passed over
        std::memcpy(out, data + open, static_cast<std::size_t>(length));
        out[length] = 0;
        return finish(endIndex, length);
    };
    // Stopping at n - 2 keeps data[i + 1] inside the data. It also means that a line ending in a
    // lone LF is delivered only once another byte follows: "#A" and LF alone give 0.
    for (int i = 0; i <= n - 2; ++i) {
        while (i < n - 2 && kNextClass[data[i]] == 0) ++i;  // ordinary bytes
        const unsigned char b = data[i];
        if (b == '\n') {
            if (open < 0) return finish(i + 1, -2);
            return deliver(i + 1);
        }
        if (b == '#' || b == '$' || b == '%') {
            if (open < 0) {
                open = i;
                continue;
            }
            // Here a second start character drops the open line whatever its name, without the
            // "#PASSCOM" exception of FindLogFrame. The dropped text is clipped to the buffer
            // instead of being refused.
            const int length = i - open;
            const int copy = length < outCapacity - 1 ? length : (outCapacity > 0 ? outCapacity - 1 : 0);
            std::memcpy(out, data + open, static_cast<std::size_t>(copy));
            out[copy] = 0;
            return finish(i, -2);
        }
        if (b == '\r' && data[i + 1] == '\n') {
            if (open < 0) return finish(i + 2, -2);
            return deliver(i + 2);
        }
    }
    return 0;
}

namespace {

struct NameRow {
    std::string_view name;
    std::size_t compared;  // characters compared
    int id;
};

// In the order of the tests: the first row whose name begins the text wins.
constexpr NameRow kLogNames[] = {
    {"#RANGEA", 7, 43},        {"#BASERANGEA", 11, 283},      {"#RANGECMP", 9, 140},
    {"#GPSEPHEMA", 10, 7},     {"#BD2EPHEMA", 10, 1047},      {"#GLOEPHEMERISA", 14, 723},
    {"#PSRPOSA", 8, 47},       {"#PSRVELA", 8, 100},          {"#PSRDOPA", 8, 174},
    {"#RTKPOSA", 8, 141},      {"#RTKDOPA", 8, 952},          {"#RTKDATAA", 9, 215},
    {"#BESTPOSA", 9, 42},      {"#BESTVELA", 9, 99},          {"#PASSCOM1A", 10, 233},
    {"#PASSCOM2A", 10, 234},   {"#PASSCOM3A", 10, 235},       {"$GPGGA", 6, 218},
    {"$BDGGA", 6, 220},        {"$GLGGA", 6, 219},            {"$GNGGA", 6, 217},
    {"$GPGSA", 6, 221},        {"$BDGSA", 6, 224},            {"$GLGSA", 6, 226},
    {"$GNGSA", 6, 222},        {"$GPGSV", 6, 223},            {"$GLGSV", 6, 231},
    {"$BDGSV", 6, 232},        {"$GPRMC", 6, 225},            {"$BDRMC", 6, 225},
    {"$GNRMC", 6, 225},        {"$GLRMC", 6, 225},            {"#VERSIONA", 9, 37},
    {"#TIMEA", 6, 101},        {"#MATCHEDPOSA", 12, 96},      {"#IONUTCA", 8, 8},
    {"#BD2IONUTCA", 11, 2010}, {"#HEADINGA", 9, 971},         {"$GPHDT", 6, 1045},
    {"$BDHDT", 6, 1045},       {"$GLHDT", 6, 1045},           {"$GNHDT", 6, 1045},
    {"#RANGEHA", 8, 6005},     {"#MATCHEDPOSHA", 13, 6006},   {"#RTKDATAHA", 10, 6007},
    {"#GYOACC", 7, 1234},      {"#PVTSOLA", 7, 1023},         {"#BDSQIONUTCA", 12, 3003},
    {"#BD2B3QSBASINFOA", 16, 3100},
};

}  // namespace

// This is a prefix test, so "#RANGECMPA" matches the row "#RANGECMP" and gives 140. A new row
// whose name begins with that of another row must stand before it, or it is never reached.
int LogMessageNameToId(std::string_view text) {
    for (const NameRow& row : kLogNames) {
        if (text.size() >= row.compared && text.compare(0, row.compared, row.name.substr(0, row.compared)) == 0) {
            return row.id;
        }
    }
    return 0;
}

int LogMessageNameToId(const char* text) {
    if (text == nullptr) return 0;
    // The limit keeps long or unterminated text from being read to its end; 32 is enough because
    // the longest comparison takes 16 characters.
    return LogMessageNameToId(std::string_view(text, strnlen(text, 32)));
}

// `time` is written only when the frame yields one and otherwise keeps the caller's value, so an
// id above 0 does not prove that the time belongs to this frame.
int ParseFrameTime(const unsigned char* frame, int length, int kind, GPSTime& time) {
    if (frame == nullptr || length <= 0) return 0;
    if (kind == kFrameText) {
        const char* text = reinterpret_cast<const char*>(frame);
        // The given length may count bytes behind a zero byte that were never copied, so the text
        // is measured again.
        std::size_t size = strnlen(text, static_cast<std::size_t>(length));
        std::string_view view(text, size);
        const int id = LogMessageNameToId(view);
        if (view.find("UNKNOWN") != std::string_view::npos) return id;
        // "%*[^,],%*[^,],%*d,%*f,%*[^,],%d,%lf"
        textread::Reader c(std::string_view(text, size));
        int ignoredInt = 0;
        double ignoredReal = 0;
        int week = 0;
        double seconds = 0;
        // Week and seconds are the sixth and seventh comma-separated fields. They go to local
        // variables first, so a line that fails halfway does not leave half a time behind.
        if (c.skipField().ch(',').skipField().ch(',').d(ignoredInt).ch(',').f64(ignoredReal).ch(',').skipField().ch(',')
                .d(week).ch(',').f64(seconds).ok()) {
            time.week = static_cast<std::uint16_t>(week);
            time.sow = seconds;
        }
        return id;
    }
    if (kind == kFrameBinary) {
        if (static_cast<std::uint32_t>(length) < kBinaryHeaderLength) return 0;
        const std::uint8_t timeStatus = frame[13];
        const std::uint16_t week = le16(frame + 14);
        // Such a frame loses its id as well, so a range frame without a usable time looks like no
        // message at all to the scan.
        if (timeStatus <= 20 || week < 10) return 0;
        time.week = week;
        // The header counts milliseconds: 345600000 becomes 345600.0 seconds.
        time.sow = le32(frame + 16) * 0.001;
        return le16(frame + 4);
    }
    return 0;
}

namespace {

// The window is five full head pieces or ten full tail pieces.
constexpr std::uint32_t kScanWindow = 1024000;
constexpr std::size_t kHeadPiece = 204800;
constexpr std::size_t kTailPiece = 102400;

// The ids of "#RANGEA", "#RANGEHA" and "#BASERANGEA" in the name table; binary frames bring their
// number in the header.
bool isRangeId(int id) { return id == 43 || id == 6005 || id == 283; }

bool counts(const GPSTime& t) { return t.week != 0 && t.sow >= 0; }

}  // namespace

int ScanLogTimeSpan(const std::string& path, GPSTime& first, GPSTime& last, LogScanEnd* ended) {
    LogScanEnd end;
    platform::WholeFileReader file;
    if (!file.open(path)) {
        if (ended != nullptr) *ended = end;
        return 0;
    }
    end.opened = true;
    const std::uint64_t size = file.size();

    // The unfinished rest of a read is at most a forced-cut run plus the
    // longest binary frame, far below one piece.
    std::vector<unsigned char> buffer(2 * kHeadPiece + kLogFrameBufferSize);
    std::vector<unsigned char> frame(kLogFrameBufferSize);
    int lastKind = 0;

    // Cuts every complete frame of the buffer; `onFrame` returns true to stop.
    auto cutAll = [&](std::size_t available, auto&& onFrame, bool& stop) {
        const unsigned char* p = buffer.data();
        std::uint32_t remaining = static_cast<std::uint32_t>(available);
        for (;;) {
            int length = 0;
            int kind = 0;
            const unsigned char* next = p;
            int r = SplitLogFrame(p, remaining, next, frame.data(), length, kind);
            // What is left is an unfinished frame, which the caller moves to the front of the
            // buffer before it reads on.
            if (r == 0) break;
            // Set for passed-over bytes too, so the function's return value can be the kind of a
            // dropped line, or 0 for skipped bytes.
            lastKind = kind;
            p = next;
            if (r > 0 && onFrame(r, kind)) {
                stop = true;
                break;
            }
        }
        return static_cast<std::size_t>(remaining);
    };

    // Head pass.
    {
        std::size_t rest = 0;
        std::uint64_t readInPass = 0;
        bool stop = false;
        while (!stop && readInPass < kScanWindow) {
            // New bytes go behind the unfinished rest. That rest is at most 23553 + 65566 = 89119
            // bytes, so with one piece of 204800 it stays well inside the 512000 bytes of the
            // buffer.
            std::size_t got = file.readFull(buffer.data() + rest, kHeadPiece);
            if (got == 0) break;
            readInPass += got;
            std::size_t available = rest + got;
            std::size_t left = cutAll(
                available,
                [&](int length, int kind) {
                    // A fresh holder for each frame, unlike in the tail pass, so no time is
                    // carried over from an earlier frame.
                    GPSTime t;
                    int id = ParseFrameTime(frame.data(), length, kind, t);
                    if (isRangeId(id) && counts(t)) {
                        first = t;
                        return true;
                    }
                    return false;
                },
                stop);
            // memmove, because the rest can be longer than the part already cut and the two ranges
            // then overlap.
            std::memmove(buffer.data(), buffer.data() + available - left, left);
            rest = left;
        }
    }

    // Tail pass: the time holder is cleared once, so a frame whose header
    // gives no time is judged by the time read before it.
    {
        // The start can fall in the middle of a frame; the cutter passes over or hands out the
        // fragment and then finds its footing again. A log of 1,500,000 bytes is read from
        // 476,000, a log no larger than the window from 0.
        file.seek(size > kScanWindow ? size - kScanWindow : 0);
        std::size_t rest = 0;
        GPSTime t;
        bool found = false;
        bool stop = false;
        for (;;) {
            std::size_t got = file.readFull(buffer.data() + rest, kTailPiece);
            if (got == 0) break;
            std::size_t available = rest + got;
            std::size_t left = cutAll(
                available,
                [&](int length, int kind) {
                    if (kind != kFrameText && kind != kFrameBinary) return false;
                    int id = ParseFrameTime(frame.data(), length, kind, t);
                    if (!found && isRangeId(id) && counts(t)) {
                        last = t;
                        found = true;
                    }
                    // The pass never stops early: after the time is found it still reads to the
                    // end, so that the returned kind and the read status cover the whole tail.
                    return false;
                },
                stop);
            std::memmove(buffer.data(), buffer.data() + available - left, left);
            rest = left;
        }
    }
    // Taken after both passes, since the same reader serves them and a failed read otherwise looks
    // like the end of the file in the loops above.
    end.read = file.end();
    end.error = file.error();
    if (ended != nullptr) *ended = end;
    return lastKind;
}

int IsFileLargerThanMiB(const std::string& path, int mebibytes) {
    auto size = platform::fileSize(path);
    // The comparison is strict: a file of exactly 1,048,576 bytes is not larger than 1 MiB and
    // gives 0.
    if (!size) return 0;
    // Formed in 64 bits: any count gives a meaningful answer.
    return static_cast<long long>(*size) > static_cast<long long>(mebibytes) * 1048576LL ? 1 : 0;
}
