// The receiver log framer: cuts one receiver log out of the decoder's ring
// buffer, checks it, names it and hands it to the dispatcher. Four modes, each
// a state of the stream framer (the log starts at the read position):
//   0  "#" text line: "#NAME,header;body*" eight hex CRC digits, CR, LF; its
//      text ends at its line feed or at a control byte other than white space,
//      or a frame's sync byte
//   1  binary frame AA 44 12 with a header of H (byte 3) bytes, CRC-32 trailer
//   2  binary frame AA 44 B5 with a 24-byte header, CRC-32 trailer
//   3  "$" line: consumed up to its "*", then only the checksum digits and
//      the CR LF behind it (at most eight bytes), no record; it ends at the
//      first other byte, and before its "*" at a control byte or a frame's
//      sync byte
// The stream framer enters mode 1 at any 0xAA; mode 1 checks the two bytes
// behind it and moves an AA 44 B5 frame on to mode 2.
//
// Chunks may end anywhere: a line or frame whose end has not arrived waits in
// its mode (result 0, nothing consumed) until the next chunk, bounded by the
// frame buffer: a line or frame that cannot fit it is refused at once. A
// refused frame costs exactly one byte and the search goes on with the bytes
// already held (result 1).
#include <cstring>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/logs/log_crc.h"
#include "decoder/logs/log_dispatch.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

constexpr uint32_t kMinHeldBytes = 10;
// A text line's "*" may stand at most here: the text (the "*" and eight
// characters behind it) and its terminating zero must fit the frame buffer.
constexpr uint32_t kMaxStarOffset = static_cast<uint32_t>(kFrameBufferBytes) - 10;
// A "$" line, its line end included, and the zero behind its text must fit the
// frame buffer.
constexpr uint32_t kMaxDollarLine = static_cast<uint32_t>(kFrameBufferBytes) - 1;
constexpr uint32_t kHeader28Bytes = 28;
constexpr uint32_t kHeader24Bytes = 24;
constexpr uint32_t kCrcBytes = 4;

int dropOneByte(StreamDecoder& d) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

int finish(StreamDecoder& d, uint32_t consumed) {
    d.skipBytes(static_cast<int32_t>(consumed));
    d.framerState = kFramerSearch;
    return 1;
}

bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Copies n held bytes into the frame buffer as a zero-terminated text (n is
// below the buffer's size).
const char* copyText(StreamDecoder& d, uint32_t n) {
    d.copyOut(d.frameBuffer, 0, n);
    d.frameBuffer[n] = 0;
    return reinterpret_cast<const char*>(d.frameBuffer);
}

// Where a text ends: at its line feed, or before that at the first byte that no
// sentence holds: a control byte other than CR, or a sync byte of the
// receiver's frames ("$", "#", 0xAA of its logs, 0xB5 of UBX, 0xD3 of RTCM 3).
// A "#" text log may also hold the white space its fields' scans pass over
// (TAB, VT, FF); the search for its "*", where the CRC digits begin, stops at
// the first byte it cannot hold. Its eight CRC characters hold no control byte
// at all, white space included.
struct TextBytes {
    bool endsSentence[256] = {};
    bool endsSentenceOrStar[256] = {};
    bool endsLog[256] = {};
    bool endsLogOrStar[256] = {};
    bool endsCrc[256] = {};
};
constexpr TextBytes kTextBytes = [] {
    TextBytes t;
    for (int c = 0; c < 0x20; ++c) t.endsSentence[c] = c != '\r';
    t.endsSentence[0x7F] = true;
    t.endsSentence[uint8_t('$')] = true;
    t.endsSentence[uint8_t('#')] = true;
    t.endsSentence[0xAA] = true;
    t.endsSentence[0xB5] = true;
    t.endsSentence[0xD3] = true;
    for (int c = 0; c < 256; ++c) t.endsSentenceOrStar[c] = t.endsSentence[c];
    t.endsSentenceOrStar[uint8_t('*')] = true;
    for (int c = 0; c < 256; ++c) t.endsCrc[c] = t.endsSentence[c];
    t.endsCrc[uint8_t('\r')] = true;
    for (int c = 0; c < 256; ++c) t.endsLog[c] = t.endsSentence[c];
    t.endsLog[uint8_t('\t')] = false;
    t.endsLog[uint8_t('\v')] = false;
    t.endsLog[uint8_t('\f')] = false;
    for (int c = 0; c < 256; ++c) t.endsLogOrStar[c] = t.endsLog[c];
    t.endsLogOrStar[uint8_t('*')] = true;
    return t;
}();

// Distance of the first byte in [from, to) that the table marks, or -1. Reads
// the ring in its contiguous runs (at most two).
int64_t findMarkedByte(const StreamDecoder& d, const bool (&marked)[256], uint32_t from, uint32_t to) {
    uint32_t k = from;
    while (k < to) {
        const uint32_t start = (d.readPos + k) & d.ringMask;
        const uint32_t run = std::min(to - k, d.ringCapacity - start);
        const uint8_t* p = d.ring.get() + start;
        for (uint32_t i = 0; i < run; ++i)
            if (marked[p[i]]) return k + i;
        k += run;
    }
    return -1;
}

// Mode 0: "#" line. Its text, the name and fields, the "*" and the eight CRC
// characters, ends at the first byte that no text log holds; the line feed must
// stand exactly ten bytes behind the "*" (eight CRC digits and one byte,
// normally a carriage return, between them). A "#" inside a broken binary frame
// thus costs its own byte as soon as a byte that no text holds follows it, and
// never holds back the good frames behind it.
int parseTextLine(StreamDecoder& d) {
    const uint32_t held = d.heldBytes();
    // Bytes from 1 up to d.scanResume hold neither "*" nor a byte that ends a text.
    const uint32_t limit = std::min(held, kMaxStarOffset + 1);
    const int64_t stopAt = findMarkedByte(d, kTextBytes.endsLogOrStar, std::max(d.scanResume, 1u), limit);
    if (stopAt < 0) {
        if (limit > kMaxStarOffset) return dropOneByte(d);  // no "*" where one could fit
        d.scanResume = limit;
        return 0;
    }
    const uint32_t star = static_cast<uint32_t>(stopAt);
    if (d.byteAt(star) != '*') return dropOneByte(d);  // the text ended before any "*"
    d.scanResume = star;
    if (star < 2) return dropOneByte(d);
    const uint32_t lineFeed = star + 10;
    // The CRC characters hold no control byte (white space included), and the
    // byte behind them is no line feed.
    if (findMarkedByte(d, kTextBytes.endsCrc, star + 1, std::min(held, star + 9)) >= 0) return dropOneByte(d);
    if (held > star + 9 && d.byteAt(star + 9) == '\n') return dropOneByte(d);
    if (held <= lineFeed) return 0;  // the line's end has not arrived yet
    if (d.byteAt(lineFeed) != '\n') return dropOneByte(d);

    const char* text = copyText(d, star + 9);
    const size_t length = std::strlen(text);
    const char* starInText = static_cast<const char*>(std::memchr(text, '*', length));
    if (text[0] != '#' || length < 11 || starInText == nullptr) return dropOneByte(d);
    TextScan crcScan(starInText + 1, text + length);
    uint64_t stated = 0;
    crcScan.hex(stated, 8);
    const uint32_t crc = logCrc32(reinterpret_cast<const uint8_t*>(text) + 1, static_cast<size_t>(starInText - text - 1));
    if (static_cast<uint32_t>(stated) != crc) return dropOneByte(d);
    if (!isLetter(static_cast<uint8_t>(text[1])) || !isLetter(static_cast<uint8_t>(text[2]))) return dropOneByte(d);

    decodeLog(d, d.frameBuffer, length, logNameToId(std::string_view(text, length)), kLogModeText);
    // The carriage return and line feed stay for the sync search to pass over.
    return finish(d, static_cast<uint32_t>(length));
}

bool isHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Mode 3: "$" line. Named by the table, no record. Its text runs to its "*"
// and ends before that at the first byte no sentence holds (it is then no line
// and costs its "$" alone). Behind the "*" the line takes only its checksum
// digits and then its CR LF, at most eight bytes; the first other byte ends it
// and stays for the next frame. A "$" inside a broken binary frame thus costs
// the bytes up to the next control or sync byte, and a sentence whose line end
// or checksum digits are missing never takes the first byte of the frame
// right behind it (the "\" of a tag block, the 0x55 of a 0x55 0xAA frame).
int parseDollarLine(StreamDecoder& d) {
    const uint32_t held = d.heldBytes();
    const uint32_t limit = std::min(held, kMaxDollarLine);
    // Bytes from 1 up to d.scanResume hold neither "*" nor a byte that ends a text.
    const int64_t stopAt = findMarkedByte(d, kTextBytes.endsSentenceOrStar, std::max(d.scanResume, 1u), limit);
    if (stopAt < 0) {
        if (limit >= kMaxDollarLine) return dropOneByte(d);  // too long for a line
        d.scanResume = limit;
        return 0;
    }
    const uint32_t star = static_cast<uint32_t>(stopAt);
    if (d.byteAt(star) != '*' || star < 2) return dropOneByte(d);  // no "*" in the text, or too early
    d.scanResume = star;
    const uint32_t reach = std::min(star + 9, kMaxDollarLine);
    uint32_t end = star + 1;
    bool carriageReturn = false;
    while (end < reach) {
        if (end >= held) return 0;  // the line may go on in the next chunk
        const uint8_t c = d.byteAt(end);
        if (!carriageReturn && isHexDigit(c)) {
            ++end;
        } else if (!carriageReturn && c == '\r') {
            carriageReturn = true;
            ++end;
        } else {
            if (c == '\n') ++end;
            break;
        }
    }
    const char* text = copyText(d, end);
    decodeLog(d, d.frameBuffer, end, logNameToId(std::string_view(text, end)), kLogModeDollar);
    return finish(d, end);
}

// Modes 1 and 2: binary frames. The whole frame (header, body, CRC) must fit
// the frame buffer; a mode-1 header shorter than 28 bytes is not a frame.
int parseBinaryFrame(StreamDecoder& d, int mode) {
    if (d.byteAt(0) != 0xAA || d.byteAt(1) != 0x44) return dropOneByte(d);
    const uint8_t third = d.byteAt(2);
    if (mode == kLogModeBinary28 && third == 0xB5) {
        mode = kLogModeBinary24;
        d.framerState = kFramerLogBinary24;
    }
    if (third != (mode == kLogModeBinary28 ? 0x12 : 0xB5)) return dropOneByte(d);

    uint32_t headerBytes = kHeader24Bytes;
    uint32_t messageLength = 0;
    if (mode == kLogModeBinary28) {
        headerBytes = d.byteAt(3);
        messageLength = d.byteAt(8) | (static_cast<uint32_t>(d.byteAt(9)) << 8);
        if (headerBytes < kHeader28Bytes) return dropOneByte(d);
    } else {
        messageLength = d.byteAt(6) | (static_cast<uint32_t>(d.byteAt(7)) << 8);
    }
    const uint32_t id = d.byteAt(4) | (static_cast<uint32_t>(d.byteAt(5)) << 8);
    const uint32_t total = headerBytes + messageLength + kCrcBytes;
    if (total > kFrameBufferBytes) return dropOneByte(d);
    if (d.heldBytes() < total) return 0;  // the frame's end has not arrived yet

    d.copyOut(d.frameBuffer, 0, total);
    uint32_t stated = 0;
    std::memcpy(&stated, d.frameBuffer + total - kCrcBytes, kCrcBytes);
    if (logCrc32(d.frameBuffer, total - kCrcBytes) != stated) return dropOneByte(d);
    decodeLog(d, d.frameBuffer, total, static_cast<ReceiverLogId>(id), mode);
    return finish(d, total);
}

}  // namespace

int parseLogFrame(StreamDecoder& d, int mode) {
    if (d.heldBytes() < kMinHeldBytes) return 0;
    switch (mode) {
        case kLogModeText: return parseTextLine(d);
        case kLogModeDollar: return parseDollarLine(d);
        case kLogModeBinary28:
        case kLogModeBinary24: return parseBinaryFrame(d, mode);
        default: return dropOneByte(d);
    }
}

// The receiver log records have no text form.
int formatLogRecord(uint32_t, const void*, TextOut&, bool) { return -1; }

}  // namespace sarnel
