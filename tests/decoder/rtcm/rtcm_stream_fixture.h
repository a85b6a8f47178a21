// Feeding RTCM bytes to a decoder and taking its records out as owned copies.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/rtcm/rtcm_records.h"

namespace rtcmtest {

// Record sizes of the ids the RTCM framer produces.
inline size_t rtcmRecordSize(uint32_t id) {
    // Sizes must match what the decoder allocates for each id, because drainInto reads exactly
    // this many bytes from the record. An id not listed gives 0, so its record is still taken out,
    // but with no bytes.
    switch (id) {
        case 53: return 40;
        case 54: return 200;
        case 55: case 56: case 57: case 58: case 59: return 280;
        case 61: case 62: case 63: case 64: case 65: return 3872;
        case 71: case 74: case 75: return 104;
        case 72: return 32;
        case 73: return 96;
        case 77: return 24;
        case 78: return 80;
        case 79: return 96;
        case 80: return 1564;
        case 81: return 2520;
        case 82: return 168;
        case 83: return 36;
        case 85: return 12;
        case 86: return 20;
        case 106: return 120;
        default: return 0;
    }
}

// Owns its bytes, so a record outlives the decoder's own copy. Equality compares id and raw bytes,
// which includes any padding inside the record.
struct Taken {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
    template <typename T>
    T as() const {
        // T must be trivially copyable and no larger than the size listed for the id, for example
        // 40 bytes for id 53.
        T r;
        std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
    bool operator==(const Taken&) const = default;
};

inline void drainInto(sarnel::StreamDecoder& d, std::vector<Taken>& out) {
    GNSSMSG msg{};
    while (d.getMsg(&msg, 0) == 0) {
        const auto* p = static_cast<const uint8_t*>(msg.data);
        // The bytes are copied before freeRecord gives the decoder's memory back.
        out.push_back({msg.id, std::vector<uint8_t>(p, p + rtcmRecordSize(msg.id))});
        sarnel::freeRecord(msg.data);
    }
}

inline std::vector<Taken> drain(sarnel::StreamDecoder& d) {
    std::vector<Taken> out;
    drainInto(d, out);
    return out;
}

inline void put(sarnel::StreamDecoder& d, const std::vector<uint8_t>& bytes) {
    d.putData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace rtcmtest
