// Bit-field readers and the CRC-24Q of RTCM 3 frames.
//
// Frame bit n is bit 7 - (n mod 8) of byte n div 8; fields are read most
// significant bit first. The readers touch exactly the bytes that hold the
// field and nothing beyond them, so a caller that has checked that a field
// lies inside the payload reads nothing outside the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sarnel::rtcm {

// Unsigned field of 1 to 32 bits at frame bit `position`.
inline uint32_t getBits(const uint8_t* frame, uint32_t position, uint32_t width) {
    const uint32_t first = position >> 3;
    const uint32_t last = (position + width - 1) >> 3;
    uint64_t acc = 0;
    for (uint32_t b = first; b <= last; ++b) acc = (acc << 8) | frame[b];
    acc >>= 7 - ((position + width - 1) & 7);
    return static_cast<uint32_t>(width >= 32 ? acc & 0xFFFFFFFFu : acc & ((1u << width) - 1u));
}

// Reader of one frame whose size in bytes is known: where eight bytes from the
// field's first byte lie inside the frame, a field is taken from one 64-bit
// big-endian load; near the end it falls back to getBits. Nothing outside the
// frame is read.
class FrameBits {
public:
    FrameBits(const uint8_t* frame, uint32_t sizeBytes) : frame_(frame), fastEnd_(sizeBytes >= 8 ? sizeBytes - 8 : 0),
                                                           hasFast_(sizeBytes >= 8) {}

    // Unsigned field of 1 to 32 bits.
    uint32_t get(uint32_t position, uint32_t width) const {
        const uint32_t first = position >> 3;
        if (hasFast_ && first <= fastEnd_) {
            uint64_t v;
            std::memcpy(&v, frame_ + first, sizeof v);
            v = __builtin_bswap64(v);
            return static_cast<uint32_t>((v << (position & 7)) >> (64 - width));
        }
        return getBitsSlow(position, width);
    }

private:
    uint32_t getBitsSlow(uint32_t position, uint32_t width) const;

    const uint8_t* frame_;
    uint32_t fastEnd_;
    bool hasFast_;
};

// Unsigned field of 1 to 64 bits (38-bit coordinates, 64-bit counters): read in
// two pieces so that nothing above bit 31 is lost.
inline uint64_t getBits64(const uint8_t* frame, uint32_t position, uint32_t width) {
    if (width <= 32) return getBits(frame, position, width);
    const uint32_t high = width - 32;
    return (static_cast<uint64_t>(getBits(frame, position, high)) << 32) |
           getBits(frame, position + high, 32);
}

// Two's complement value of a field of `width` bits (1 to 32).
inline int32_t signExtend32(uint32_t value, uint32_t width) {
    if (width >= 32) return static_cast<int32_t>(value);
    const uint32_t sign = 1u << (width - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

inline int64_t signExtend64(uint64_t value, uint32_t width) {
    if (width >= 64) return static_cast<int64_t>(value);
    const uint64_t sign = uint64_t{1} << (width - 1);
    return static_cast<int64_t>((value ^ sign) - sign);
}

// Two's complement field of 1 to 32 bits.
inline int32_t getBitsSigned(const uint8_t* frame, uint32_t position, uint32_t width) {
    return signExtend32(getBits(frame, position, width), width);
}

// Sign-magnitude field: the first bit is the sign, the next width - 1 bits (at
// most 32) the magnitude. A set sign with a zero magnitude gives -0.0.
inline double getBitsSignMag(const uint8_t* frame, uint32_t position, uint32_t width) {
    const bool negative = getBits(frame, position, 1) != 0;
    const double magnitude = static_cast<double>(getBits(frame, position + 1, width - 1));
    return negative ? -magnitude : magnitude;
}

// True when the most negative value of a two's complement field of `width`
// bits (a one followed by zeros) is what the field holds: it carries no value.
inline bool isNoValuePattern(uint32_t raw, uint32_t width) {
    return raw == (width >= 32 ? 0x80000000u : (1u << (width - 1)));
}

inline uint32_t FrameBits::getBitsSlow(uint32_t position, uint32_t width) const {
    return getBits(frame_, position, width);
}

// CRC-24Q (polynomial 0x1864CFB, register 0, no reflection, no final XOR).
uint32_t crc24q(const uint8_t* data, size_t length);

// Frame header helpers. The frame starts with the preamble 0xD3.
inline uint32_t payloadLength(const uint8_t* frame) { return getBits(frame, 14, 10); }
inline uint32_t messageNumber(const uint8_t* frame) { return getBits(frame, 24, 12); }
// Number of frame bits up to the end of the payload (the CRC excluded).
inline uint32_t payloadEndBit(const uint8_t* frame) { return 8 * (payloadLength(frame) + 3); }

}  // namespace sarnel::rtcm
