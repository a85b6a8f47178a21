// Builds RTCM 3 frames field by field for the tests: fields are placed at
// frame bit positions (as the message tables give them) or appended one after
// the other; build() writes the preamble, the length and the CRC-24Q.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "decoder/rtcm/rtcm_bits.h"

namespace rtcmtest {

class FrameBuilder {
public:
    // Room for the longest frame from the start, so that writing a field
    // never moves the bits (and the optimiser sees no reallocation).
    explicit FrameBuilder(uint32_t messageNumber) : bits_(kMaxFrameBits, 0) { set(24, 12, messageNumber); }

    // Writes the low `width` bits (1 to 64) of value at frame bit `position`.
    // Not inlined: g++ 12 at -O3 follows the constant positions of the tests
    // into vector::resize and reports overflows that cannot happen.
    [[gnu::noinline]] FrameBuilder& set(uint32_t position, uint32_t width, uint64_t value) {
        const uint32_t end = position + width;
        for (uint32_t i = 0; i < width && position + i < kMaxFrameBits; ++i)
            bits_[position + i] = (value >> (width - 1 - i)) & 1u;
        cursor_ = std::max(cursor_, end);
        return *this;
    }
    // A two's complement value in `width` bits.
    FrameBuilder& setSigned(uint32_t position, uint32_t width, int64_t value) {
        return set(position, width, static_cast<uint64_t>(value) & (width == 64 ? ~0ull : ((1ull << width) - 1)));
    }

    // Appends after the furthest bit written so far.
    FrameBuilder& add(uint32_t width, uint64_t value) { return set(cursor_, width, value); }
    FrameBuilder& addSigned(uint32_t width, int64_t value) { return setSigned(cursor_, width, value); }
    uint32_t cursor() const { return cursor_; }

    // The frame with a payload of `payloadBytes` (by default just enough for
    // the bits written); bits beyond the payload are dropped.
    std::vector<uint8_t> build(int payloadBytes = -1) const {
        const uint32_t length =
            payloadBytes >= 0 ? static_cast<uint32_t>(payloadBytes) : (cursor_ - 24 + 7) / 8;
        std::vector<uint8_t> frame(length + 6, 0);
        for (uint32_t b = 24; b < bits_.size() && b < 8 * (length + 3); ++b)
            if (bits_[b]) frame[b / 8] |= static_cast<uint8_t>(0x80u >> (b % 8));
        frame[0] = 0xD3;
        frame[1] = static_cast<uint8_t>((length >> 8) & 0x03);
        frame[2] = static_cast<uint8_t>(length & 0xFF);
        const uint32_t crc = sarnel::rtcm::crc24q(frame.data(), length + 3);
        frame[length + 3] = static_cast<uint8_t>(crc >> 16);
        frame[length + 4] = static_cast<uint8_t>(crc >> 8);
        frame[length + 5] = static_cast<uint8_t>(crc);
        return frame;
    }

private:
    static constexpr uint32_t kMaxFrameBits = 8 * (1023 + 6);
    std::vector<uint8_t> bits_;
    uint32_t cursor_ = 0;
};

}  // namespace rtcmtest
