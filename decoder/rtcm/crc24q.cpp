// CRC-24Q of RTCM 3 frames, table-driven.

#include <array>

#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {
namespace {

constexpr uint32_t kPolynomial = 0x1864CFB;

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 16;
        for (int b = 0; b < 8; ++b) {
            crc <<= 1;
            if (crc & 0x1000000) crc ^= kPolynomial;
        }
        table[i] = crc & 0xFFFFFF;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t crc24q(const uint8_t* data, size_t length) {
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) crc = ((crc << 8) & 0xFFFFFF) ^ kTable[(crc >> 16) ^ data[i]];
    return crc;
}

}  // namespace sarnel::rtcm
