// Builders of receiver log test input (text lines with their CRC-32, binary
// frames with their trailer) and helpers that take receiver log records out of
// a decoder's queue.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/logs/log_crc.h"
#include "decoder/logs/log_dispatch.h"
#include "decoder/logs/log_header.h"

namespace sarnel::testing {

// text + "*" + eight lower-case hex digits of the CRC of everything after the
// first character (no line end).
inline std::string withCrc(std::string_view text) {
    const uint32_t crc = logCrc32(reinterpret_cast<const uint8_t*>(text.data()) + 1, text.size() - 1);
    char tail[10];
    std::snprintf(tail, sizeof tail, "*%08x", crc);
    return std::string(text) + tail;
}

inline std::string logLine(std::string_view text) { return withCrc(text) + "\r\n"; }

// A binary frame: header bytes (sync included, length fields as given), body,
// CRC-32 trailer.
inline std::string binaryFrame(std::vector<uint8_t> header, const std::string& body) {
    std::string f(header.begin(), header.end());
    f += body;
    const uint32_t crc = logCrc32(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    f.append(reinterpret_cast<const char*>(&crc), 4);
    return f;
}

// AA 44 12 frame with a 28-byte header for message `id` and the given body.
inline std::string frame28(uint16_t id, const std::string& body, uint8_t headerLength = 28) {
    std::vector<uint8_t> h(headerLength, 0);
    h[0] = 0xAA;
    h[1] = 0x44;
    h[2] = 0x12;
    h[3] = headerLength;
    h[4] = static_cast<uint8_t>(id);
    h[5] = static_cast<uint8_t>(id >> 8);
    h[8] = static_cast<uint8_t>(body.size());
    h[9] = static_cast<uint8_t>(body.size() >> 8);
    return binaryFrame(h, body);
}

// AA 44 B5 frame with a 24-byte header.
inline std::string frame24(uint16_t id, const std::string& body) {
    std::vector<uint8_t> h(24, 0);
    h[0] = 0xAA;
    h[1] = 0x44;
    h[2] = 0xB5;
    h[4] = static_cast<uint8_t>(id);
    h[5] = static_cast<uint8_t>(id >> 8);
    h[6] = static_cast<uint8_t>(body.size());
    h[7] = static_cast<uint8_t>(body.size() >> 8);
    return binaryFrame(h, body);
}

inline uint32_t feedLog(StreamDecoder& d, std::string_view bytes) {
    return d.putData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

struct LogRecordCopy {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
    template <typename T>
    T as() const {
        T r{};
        std::memcpy(&r, bytes.data(), std::min(sizeof r, bytes.size()));
        return r;
    }
};

// Size of a queued payload: a binary frame's own length (from its header) or
// the record size of a text log's id.
inline size_t payloadBytes(uint32_t id, const uint8_t* p, bool binary) {
    if (binary) {
        if (p[2] == 0x12) return p[3] + (p[8] | (p[9] << 8)) + 4u;
        return (p[6] | (p[7] << 8)) + 28u;
    }
    const LogParserRow* row = findLogParser(static_cast<ReceiverLogId>(id));
    return row == nullptr ? 0 : row->recordBytes;
}

// Takes every queued record; `binary` says whether they are binary frames.
inline std::vector<LogRecordCopy> drainLogs(StreamDecoder& d, bool binary = false) {
    std::vector<LogRecordCopy> out;
    GNSSMSG msg{};
    while (d.getMsg(&msg, 0) == 0) {
        LogRecordCopy r;
        r.id = msg.id;
        const auto* p = static_cast<const uint8_t*>(msg.data);
        r.bytes.assign(p, p + payloadBytes(msg.id, p, binary));
        freeRecord(msg.data);
        out.push_back(std::move(r));
    }
    return out;
}

// Runs a parser on a line; the record starts zero-filled, as the dispatcher
// gives it.
template <typename R>
struct ParseResult {
    int result = -1;
    R record{};
};
template <typename R>
ParseResult<R> parseLine(LogParser parser, const std::string& line) {
    std::vector<uint8_t> buffer(sizeof(R), 0);
    ParseResult<R> out;
    out.result = parser(line.c_str(), static_cast<int32_t>(line.size()), buffer.data());
    std::memcpy(&out.record, buffer.data(), sizeof(R));
    return out;
}

template <typename T>
T readAt(const void* record, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

}  // namespace sarnel::testing
