// Bit readers and CRC-24Q.

#include "decoder/rtcm/rtcm_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace sarnel::rtcm {
namespace {

// Reads a field bit by bit, most significant bit first.
uint64_t slowBits(const std::vector<uint8_t>& bytes, uint32_t position, uint32_t width) {
    // Nothing checks the range: the caller keeps position + width within the buffer, and beyond 64
    // bits the first ones read would shift out of v.
    uint64_t v = 0;
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t bit = position + i;
        // Bit 0 is the top bit of byte 0, so bit 10 is byte 1 shifted right by 5.
        v = (v << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return v;
}

TEST(RtcmBits, GetBitsMatchesBitByBitReadingAcrossByteBoundaries) {
    std::vector<uint8_t> bytes(16);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x9D * (i + 3) ^ 0x5A);
    // Stopping at bit 96 leaves four of the 16 bytes behind the last field; reads that end at the
    // buffer's end are tested separately below.
    for (uint32_t width = 1; width <= 32; ++width)
        for (uint32_t pos = 0; pos + width <= 96; ++pos)
            ASSERT_EQ(getBits(bytes.data(), pos, width), slowBits(bytes, pos, width)) << pos << "/" << width;
    // These fields go up to the last bit of the buffer. Width 64 at position 1 touches nine bytes,
    // more than one 64-bit word holds.
    for (uint32_t width = 33; width <= 64; ++width)
        for (uint32_t pos = 0; pos + width <= 128; ++pos)
            ASSERT_EQ(getBits64(bytes.data(), pos, width), slowBits(bytes, pos, width)) << pos << "/" << width;
}

TEST(RtcmBits, ReadsOnlyTheBytesThatHoldTheField) {
    // A 32-bit field ending on the last byte of a 5-byte buffer: ASan sees
    // any read past it.
    const std::vector<uint8_t> bytes = {0x0F, 0xFF, 0xFF, 0xFF, 0xF0};
    // Bits 4 to 35 take the low half of byte 0, three whole bytes and the high half of byte 4.
    EXPECT_EQ(getBits(bytes.data(), 4, 32), 0xFFFFFFFFu);
    EXPECT_EQ(getBits64(bytes.data(), 0, 40), 0x0FFFFFFFF0ull);
}

TEST(RtcmBits, ThirtyEightBitFieldKeepsItsTopBits) {
    const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC};  // 38 ones
    // The top six of the 38 ones lie above bit 31, so a result cut to 32 bits would fail here.
    EXPECT_EQ(getBits64(bytes.data(), 0, 38), 0x3FFFFFFFFFull);
}

TEST(RtcmBits, SignMagnitude) {
    struct Case { uint32_t raw; double expected; bool negativeZero; };
    const Case cases[] = {
        {0x800000, 0.0, true},   // sign only: -0.0
        {0x800001, -1.0, false},
        {0x000001, 1.0, false},
        {0x7FFFFF, 8388607.0, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = {static_cast<uint8_t>(c.raw >> 16), static_cast<uint8_t>(c.raw >> 8),
                                            static_cast<uint8_t>(c.raw)};
        const double v = getBitsSignMag(bytes.data(), 0, 24);
        EXPECT_EQ(v, c.expected) << std::hex << c.raw;
        // -0.0 compares equal to 0.0, so only the sign bit tells the first case from a plain zero.
        EXPECT_EQ(std::signbit(v), c.negativeZero || c.expected < 0) << std::hex << c.raw;
    }
}

TEST(RtcmBits, TwosComplementAndNoValuePattern) {
    EXPECT_EQ(signExtend32(0x4000, 15), -16384);
    // The pattern is the sign bit alone, the most negative value of the width; one more, 0x4001,
    // is an ordinary number.
    EXPECT_TRUE(isNoValuePattern(0x4000, 15));
    EXPECT_EQ(signExtend32(0x4001, 15), -16383);
    EXPECT_FALSE(isNoValuePattern(0x4001, 15));
    EXPECT_EQ(signExtend32(0x3FFF, 15), 16383);
    EXPECT_EQ(signExtend32(0xFFFFFFFFu, 32), -1);
    EXPECT_TRUE(isNoValuePattern(0x80000000u, 32));
    // Bit 37 is the sign bit of a 38-bit field and weighs -2^37; the low bits add 5.
    EXPECT_EQ(signExtend64(0x2000000005ull, 38), -(int64_t{1} << 37) + 5);
}

TEST(RtcmBits, Crc24qOfARealFrame) {
    // A 1005 message as a base station sent it.
    const std::vector<uint8_t> frame = {0xD3, 0x00, 0x13, 0x3E, 0xD9, 0x0B, 0x03, 0x39, 0xBA, 0x1E, 0xFA, 0x1A, 0xB6,
                                        0x12, 0x69, 0x25, 0xD2, 0x09, 0x0F, 0x01, 0x9F, 0xA8, 0xE1, 0x3C, 0xF2};
    // The 25 bytes are a 3-byte header, 0x13 = 19 payload bytes and the CRC, which is left out
    // here.
    EXPECT_EQ(crc24q(frame.data(), frame.size() - 3), 0xE13CF2u);
    EXPECT_EQ(crc24q(frame.data(), frame.size()), 0u);  // the residue of a good frame
    EXPECT_EQ(crc24q(nullptr, 0), 0u);
}

}  // namespace
}  // namespace sarnel::rtcm

namespace sarnel::rtcm {
namespace {

// The one-load reader gives what getBits gives, up to the frame's last byte.
TEST(RtcmBits, FrameReaderMatchesGetBitsToTheLastByte) {
    // The sizes lie below, at and just above the eight bytes of a 64-bit word, with one longer
    // buffer.
    for (uint32_t size : {1u, 5u, 8u, 9u, 23u}) {
        std::vector<uint8_t> bytes(size);
        for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0xA7 * (i + 1) ^ 0x3C);
        const FrameBits bits(bytes.data(), size);
        for (uint32_t width = 1; width <= 32; ++width)
            for (uint32_t pos = 0; pos + width <= 8 * size; ++pos)
                ASSERT_EQ(bits.get(pos, width), getBits(bytes.data(), pos, width)) << size << ":" << pos << "/" << width;
    }
}

}  // namespace
}  // namespace sarnel::rtcm
