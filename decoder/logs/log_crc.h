// CRC-32 of the receiver's logs: reflected polynomial 0xEDB88320, register
// starting at 0, no final inversion. Used by the framer on text lines and
// binary frames and by every text log parser's re-check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sarnel {

uint32_t logCrc32(const uint8_t* data, size_t length, uint32_t crc = 0);

}  // namespace sarnel
