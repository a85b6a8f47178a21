// Bit readers of binary frames: most significant bit first.
#include "decoder/core/bits.h"

#include <cmath>
#include <gtest/gtest.h>

namespace sarnel {
namespace {

// Reference: one bit at a time.
uint64_t bitByBit(const uint8_t* frame, uint32_t pos, uint32_t width) {
    uint64_t v = 0;
    // Bit pos + i sits in byte (pos + i) / 8, counted down from that byte's top bit: bit 14 is in
    // byte 1 behind a shift of 7 - 6 = 1.
    for (uint32_t i = 0; i < width; ++i) v = (v << 1) | ((frame[(pos + i) / 8] >> (7 - (pos + i) % 8)) & 1u);
    return v;
}

TEST(Bits, UnsignedFieldsAtAnyPositionAndWidth) {
    const uint8_t frame[12] = {0xD3, 0x00, 0x13, 0x3E, 0xD7, 0xD3, 0x02, 0x02, 0x98, 0x0E, 0xDE, 0xEF};
    for (uint32_t width = 1; width <= 64; ++width) {
        // A step of 3 shares no factor with 8, so the starts reach all eight offsets within a byte
        // even at width 64, where pos ends at 30. The bound keeps the last bit inside the 12
        // bytes.
        for (uint32_t pos = 0; pos + width <= 96; pos += 3) {
            EXPECT_EQ(getBits64(frame, pos, width), bitByBit(frame, pos, width)) << pos << "/" << width;
            if (width <= 32) {
                EXPECT_EQ(getBits(frame, pos, width), bitByBit(frame, pos, width)) << pos << "/" << width;
            }
        }
    }
    EXPECT_EQ(getBits(frame, 0, 8), 0xD3u);
    EXPECT_EQ(getBits(frame, 14, 10), 0x13u);  // RTCM 3 length field
    // The 12 bits are 0x3E and the upper half of 0xD7, so 0x3ED = 1005.
    EXPECT_EQ(getBits(frame, 24, 12), 1005u);  // message number
}

TEST(Bits, TwosComplementFields) {
    const uint8_t a[2] = {0x40, 0x00};  // 15-bit field 0x4000 at bit 1
    // Only the sign bit of the 15 is set, which weighs -2^14 = -16384.
    EXPECT_EQ(getBitsSigned(a, 1, 15), -16384);
    const uint8_t b[2] = {0x40, 0x01};  // 0x4001
    EXPECT_EQ(getBitsSigned(b, 1, 15), -16383);
    const uint8_t c[2] = {0x7F, 0xFF};
    EXPECT_EQ(getBitsSigned(c, 1, 15), -1);
    // Starting one bit earlier takes in the leading 0, so the same bytes turn from -1 into 0x7FFF.
    EXPECT_EQ(getBitsSigned(c, 0, 16), 32767);
    const uint8_t wide[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(getBitsSigned64(wide, 0, 38), -(int64_t{1} << 37));
    EXPECT_EQ(getBitsSigned64(wide, 0, 64), INT64_MIN);
}

TEST(Bits, SignMagnitudeFields) {
    const uint8_t signOnly[3] = {0x80, 0x00, 0x00};
    const double z = getBitsSignMag(signOnly, 0, 24);
    EXPECT_EQ(z, 0.0);
    // -0.0 compares equal to 0.0, so only signbit shows that the sign survived a zero magnitude.
    EXPECT_TRUE(std::signbit(z));
    const uint8_t minusOne[3] = {0x80, 0x00, 0x01};
    EXPECT_EQ(getBitsSignMag(minusOne, 0, 24), -1.0);
    const uint8_t one[3] = {0x00, 0x00, 0x01};
    EXPECT_EQ(getBitsSignMag(one, 0, 24), 1.0);
    const uint8_t big[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // One sign bit leaves 39 magnitude bits, all ones; 2^39 - 1 is exact in a double.
    EXPECT_EQ(getBitsSignMag64(big, 0, 40), -static_cast<double>((uint64_t{1} << 39) - 1));
}

}  // namespace
}  // namespace sarnel
