// Reading a run of decimal digits eight characters at a time: the readers of
// numbers in log lines spend most of their time there. Nothing here reads at
// or past `end`.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace digitrun {

inline constexpr std::uint64_t kPow10[] = {1ull,         10ull,         100ull,         1000ull,     10000ull,
                                            100000ull,    1000000ull,    10000000ull,    100000000ull};

// The value of eight digit values (0-9, one per byte, the first character in
// the lowest byte and most significant).
inline std::uint64_t valueOfEight(std::uint64_t digits) {
    digits = digits * 10 + (digits >> 8);
    return (((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

// Reads the digits '0'-'9' from `p` on: value = value * 10^n + their value,
// where n (returned) is their count; `p` moves past them. With more than 19
// digits the value has wrapped: callers that need it exact limit the count.
inline int Accumulate(const char*& p, const char* end, std::uint64_t& value) {
    const char* q = p;
    std::uint64_t v = value;
    if constexpr (std::endian::native == std::endian::little) {
        while (end - q >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, q, sizeof chunk);
            const std::uint64_t digits = chunk - 0x3030303030303030ull;
            // A byte outside '0'-'9' has its high bit set in `digits` or in
            // `digits + 0x76`; bytes before the first such byte are digits,
            // so no borrow or carry reaches it from below.
            const std::uint64_t outside = (digits | (digits + 0x7676767676767676ull)) & 0x8080808080808080ull;
            const int n = outside == 0 ? 8 : std::countr_zero(outside) / 8;
            if (n == 0) break;
            v = v * kPow10[n] + valueOfEight(digits << (8 * (8 - n)));
            q += n;
            if (n < 8) {
                const int count = static_cast<int>(q - p);
                p = q;
                value = v;
                return count;
            }
        }
    }
    while (q < end && static_cast<unsigned char>(*q - '0') < 10) {
        v = v * 10 + static_cast<unsigned>(*q - '0');
        ++q;
    }
    const int count = static_cast<int>(q - p);
    p = q;
    value = v;
    return count;
}

// Moves `p` past the digits '0'-'9' from `p` on; returns their count.
inline int Skip(const char*& p, const char* end) {
    const char* q = p;
    if constexpr (std::endian::native == std::endian::little) {
        while (end - q >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, q, sizeof chunk);
            const std::uint64_t digits = chunk - 0x3030303030303030ull;
            const std::uint64_t outside = (digits | (digits + 0x7676767676767676ull)) & 0x8080808080808080ull;
            if (outside != 0) {
                q += std::countr_zero(outside) / 8;
                const int count = static_cast<int>(q - p);
                p = q;
                return count;
            }
            q += 8;
        }
    }
    while (q < end && static_cast<unsigned char>(*q - '0') < 10) ++q;
    const int count = static_cast<int>(q - p);
    p = q;
    return count;
}

}  // namespace digitrun
