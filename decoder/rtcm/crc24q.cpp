// CRC-24Q of RTCM 3 frames, eight bytes per step.
//
// The 24-bit register is kept in the top of a 32-bit one, which makes the
// check an MSB-first CRC-32 with the polynomial shifted up by 8 bits; tables
// T1 to T7 advance a byte by 2 to 8 byte steps, so eight bytes are folded in at
// once (the bytes of one step are independent, not a chain of eight lookups).

#include <array>

#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {
namespace {

constexpr uint32_t kPolynomial = 0x1864CFB;           // x^24 + ... + 1
constexpr uint32_t kShiftedPolynomial = 0x864CFBu << 8;  // without x^24, in the top 24 bits

using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ kShiftedPolynomial : r << 1;
        t[0][i] = r;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

constexpr Tables kTables = makeTables();
static_assert(kTables[0][1] == (kPolynomial & 0xFFFFFF) << 8);

inline uint32_t loadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

uint32_t crc24q(const uint8_t* data, size_t length) {
    const auto& t = kTables;
    uint32_t r = 0;  // the register, in the top 24 bits
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const uint32_t a = r ^ loadBigEndian32(data + i);
        const uint8_t* b = data + i + 4;
        r = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^ t[3][b[0]] ^
            t[2][b[1]] ^ t[1][b[2]] ^ t[0][b[3]];
    }
    for (; i < length; ++i) r = (r << 8) ^ t[0][(r >> 24) ^ data[i]];
    return r >> 8;
}

}  // namespace sarnel::rtcm
