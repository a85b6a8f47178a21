#include "decoder/logs/log_crc.h"

#include <array>
#include <cstring>

namespace sarnel {
namespace {

// Eight tables so that the loop folds eight bytes per step; table 0 is the
// plain byte-wise table of the polynomial.
struct CrcTables {
    std::array<std::array<uint32_t, 256>, 8> t{};
    constexpr CrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i) {
            for (size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFFu];
        }
    }
};

constexpr CrcTables kTables;

}  // namespace

uint32_t logCrc32(const uint8_t* data, size_t length, uint32_t crc) {
    const auto& t = kTables.t;
    while (length >= 8) {
        uint32_t lo;
        uint32_t hi;
        std::memcpy(&lo, data, 4);
        std::memcpy(&hi, data + 4, 4);
        lo ^= crc;  // the stream is little-endian, as is every platform we build for
        crc = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^ t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
        data += 8;
        length -= 8;
    }
    while (length-- > 0) crc = t[0][(crc ^ *data++) & 0xFFu] ^ (crc >> 8);
    return crc;
}

}  // namespace sarnel
