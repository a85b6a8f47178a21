/*
 * Extracts bit fields that start at any bit of a byte buffer. getBits64 does the reading; the
 * other functions limit the width, call it directly or through one another, and reinterpret the
 * result as a narrower, two's complement or sign-magnitude number. No state is kept between calls,
 * and a width over a function's limit yields just the leading bits of the field.
 */
#include "decoder/core/bits.h"

namespace sarnel {

uint64_t getBits64(const uint8_t* frame, uint32_t position, uint32_t width) {
    if (width > 64) width = 64;
    uint64_t value = 0;
    uint32_t pos = position;
    uint32_t left = width;
    // Leading bits up to a byte boundary, then whole bytes, then the tail.
    while (left > 0 && (pos & 7u) != 0) {
        value = (value << 1) | ((frame[pos >> 3] >> (7 - (pos & 7u))) & 1u);
        ++pos;
        --left;
    }
    // Here pos is on a byte boundary or nothing is left, so whole bytes can be shifted in.
    // Position 6, width 12 takes 2 single bits, one byte, then 2 bits.
    while (left >= 8) {
        value = (value << 8) | frame[pos >> 3];
        pos += 8;
        left -= 8;
    }
    while (left > 0) {
        value = (value << 1) | ((frame[pos >> 3] >> (7 - (pos & 7u))) & 1u);
        ++pos;
        --left;
    }
    return value;
}

uint32_t getBits(const uint8_t* frame, uint32_t position, uint32_t width) {
    if (width > 32) width = 32;
    return static_cast<uint32_t>(getBits64(frame, position, width));
}

int64_t getBitsSigned64(const uint8_t* frame, uint32_t position, uint32_t width) {
    if (width == 0) return 0;
    if (width > 64) width = 64;
    const uint64_t raw = getBits64(frame, position, width);
    if (width == 64) return static_cast<int64_t>(raw);
    // Width 4, raw 1101: the sign bit is set, the low three bits inverted give 2, plus 1 is 3, so
    // the result is -3.
    const uint64_t sign = uint64_t{1} << (width - 1);
    if ((raw & sign) == 0) return static_cast<int64_t>(raw);
    // raw - 2^width, computed without overflow.
    return -static_cast<int64_t>((~raw & (sign - 1)) + 1) ;
}

int32_t getBitsSigned(const uint8_t* frame, uint32_t position, uint32_t width) {
    if (width > 32) width = 32;
    return static_cast<int32_t>(getBitsSigned64(frame, position, width));
}

double getBitsSignMag(const uint8_t* frame, uint32_t position, uint32_t width) {
    if (width == 0) return 0.0;
    // One sign bit plus the 32 magnitude bits that getBits can return.
    if (width > 33) width = 33;
    const bool negative = getBits64(frame, position, 1) != 0;
    const double magnitude = static_cast<double>(getBits(frame, position + 1, width - 1));
    return negative ? -magnitude : magnitude;
}

double getBitsSignMag64(const uint8_t* frame, uint32_t position, uint32_t width) {
    if (width == 0) return 0.0;
    if (width > 64) width = 64;
    const bool negative = getBits64(frame, position, 1) != 0;
    const double magnitude = static_cast<double>(getBits64(frame, position + 1, width - 1));
    return negative ? -magnitude : magnitude;
}

}  // namespace sarnel
