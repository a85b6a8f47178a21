// Builders of NMEA test input: a sentence body gets its "$", "*" and correct
// checksum; helpers drain a decoder's queue into owned records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "tests/decoder/core/record_sizes.h"

namespace sarnel::testing {

// "$" + body + "*" + two upper-case checksum digits (no line end).
inline std::string nmea(std::string_view body) {
    uint8_t x = 0;
    for (char c : body) x ^= static_cast<uint8_t>(c);
    char tail[4];
    std::snprintf(tail, sizeof tail, "*%02X", x);
    return "$" + std::string(body) + tail;
}

inline std::string nmeaLine(std::string_view body) { return nmea(body) + "\r\n"; }

inline uint32_t feed(StreamDecoder& d, std::string_view bytes) {
    return d.putData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

// A record taken out of the queue: id and a copy of its payload bytes.
struct TakenRecord {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
    template <typename T>
    T as() const {
        T r;
        std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
};

inline std::vector<TakenRecord> drain(StreamDecoder& d) {
    std::vector<TakenRecord> out;
    GNSSMSG msg{};
    while (d.getMsg(&msg, 0) == 0) {
        TakenRecord r;
        r.id = msg.id;
        const size_t n = recordSize(msg.id);
        r.bytes.assign(static_cast<uint8_t*>(msg.data), static_cast<uint8_t*>(msg.data) + n);
        freeRecord(msg.data);
        out.push_back(std::move(r));
    }
    return out;
}

inline std::vector<uint32_t> drainIds(StreamDecoder& d) {
    std::vector<uint32_t> ids;
    for (const auto& r : drain(d)) ids.push_back(r.id);
    return ids;
}

}  // namespace sarnel::testing
