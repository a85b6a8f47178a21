// The no-value sentinels of every record field, and the helpers that pre-set
// record fields with them. A record is zeroed, then pre-set, then filled by its
// decoder; the text formatter prints a field that still holds its sentinel as an
// empty item.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "decoder/include/sarnel.h"

namespace sarnel {

inline constexpr uint8_t kNoU8 = 0xFF;
inline constexpr uint16_t kNoU16 = 0xFFFF;
inline constexpr uint32_t kNoU32 = 0xFFFFFFFFu;
inline constexpr int8_t kNoI8 = std::numeric_limits<int8_t>::min();
inline constexpr int16_t kNoI16 = std::numeric_limits<int16_t>::min();
inline constexpr int32_t kNoI32 = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kNoI64 = std::numeric_limits<int64_t>::min();
inline constexpr uint64_t kNoF64Bits = 0xFFF8000000000000ull;
inline constexpr uint32_t kNoF32Bits = 0xFFC00000u;

inline double noValueF64() {
    double v;
    std::memcpy(&v, &kNoF64Bits, sizeof v);
    return v;
}
inline float noValueF32() {
    float v;
    std::memcpy(&v, &kNoF32Bits, sizeof v);
    return v;
}

// Pre-set one field (by reference, for aligned record members).
inline void presetNoValue(uint8_t& f) { f = kNoU8; }
inline void presetNoValue(uint16_t& f) { f = kNoU16; }
inline void presetNoValue(uint32_t& f) { f = kNoU32; }
inline void presetNoValue(int8_t& f) { f = kNoI8; }
inline void presetNoValue(int16_t& f) { f = kNoI16; }
inline void presetNoValue(int32_t& f) { f = kNoI32; }
inline void presetNoValue(int64_t& f) { f = kNoI64; }
inline void presetNoValue(double& f) { std::memcpy(&f, &kNoF64Bits, sizeof f); }
inline void presetNoValue(float& f) { std::memcpy(&f, &kNoF32Bits, sizeof f); }
inline void presetNoValue(GPSTIME& t) {
    t.tow = kNoU32;
    t.week = kNoU16;
}
// Year 0xFFFF, month to second 0xFF, millisecond 0xFFFF; the reserved byte 0.
inline void presetNoValue(UTCTIME& t) {
    t.year = kNoU16;
    t.month = t.day = t.hour = t.minute = t.second = kNoU8;
    t.reserved = 0;
    t.millisecond = kNoU16;
}

// Pre-set a field at a byte offset of a record (any alignment).
template <typename T>
inline void presetAt(void* record, size_t offset) {
    T v{};
    presetNoValue(v);
    std::memcpy(static_cast<uint8_t*>(record) + offset, &v, sizeof v);
}

// The no-value tests of the text formatter.
inline bool hasNoValue(uint8_t v) { return v == kNoU8; }
inline bool hasNoValue(uint16_t v) { return v == kNoU16; }
inline bool hasNoValue(uint32_t v) { return v == kNoU32; }
inline bool hasNoValue(int8_t v) { return v == kNoI8; }
inline bool hasNoValue(int16_t v) { return v == kNoI16; }
inline bool hasNoValue(int32_t v) { return v == kNoI32; }
inline bool hasNoValue(int64_t v) { return v == kNoI64; }
inline bool hasNoValue(double v) { return std::isnan(v); }
inline bool hasNoValue(float v) { return std::isnan(v); }

}  // namespace sarnel
