// Messages 910 and 999 of the maker.

#include "decoder/rtcm/maker_910_999.h"

#include <cstring>

#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {
namespace {

constexpr uint32_t kTowUnknown30 = 0x3FFFFFFFu;

// Widens the 30-bit unknown mark to the 32-bit one. Left as it is, 0x3FFFFFFF would read as a time
// of 1073741823 ms, while a week has 604800000.
uint32_t timeOfWeek30(const uint8_t* frame, uint32_t position) {
    const uint32_t tow = getBits(frame, position, 30);
    return tow == kTowUnknown30 ? 0xFFFFFFFFu : tow;
}

// Fixes the exact NaN bits, 0xFFC00000, in the record. Comparing with == cannot find it;
// std::isnan does.
float noValueFloat() {
    const uint32_t bits = 0xFFC00000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double noValueDouble() {
    const uint64_t bits = 0xFFF8000000000000ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// 8-bit tenths; 255 carries no value.
float tenths8(const uint8_t* frame, uint32_t position) {
    const uint32_t v = getBits(frame, position, 8);
    return v == 255 ? noValueFloat() : static_cast<float>(v) / 10.0f;
}

// 16-bit hundredths; 65535 carries no value.
float hundredths16(const uint8_t* frame, uint32_t position) {
    const uint32_t v = getBits(frame, position, 16);
    // The product is formed in double and rounded to float once: 1234 gives 12.34.
    return v == 65535 ? noValueFloat() : static_cast<float>(v * 0.01);
}

// 32-bit angle in 0.001 arc-second, in degrees.
double angle32(const uint8_t* frame, uint32_t position) {
    const uint32_t v = getBits(frame, position, 32);
    if (v == 0x80000000u) return noValueDouble();
    // There are 3600000 units to a degree, so raw 162000000 gives 45. The conversion to signed has
    // to come before the product, or southern and western angles would turn into large positive
    // ones.
    return static_cast<int32_t>(v) * 0.001 / 3600;
}

// 20-bit two's complement value times scale.
float scaled20(const uint8_t* frame, uint32_t position, double scale) {
    const uint32_t v = getBits(frame, position, 20);
    if (v == 0x80000u) return noValueFloat();
    // A 20-bit integer is exact in a float, so the inner conversions lose nothing and only the
    // last one rounds. With scale 0.1, raw 0xFFFFF is -1 and gives -0.1.
    return static_cast<float>(static_cast<double>(static_cast<float>(signExtend32(v, 20))) * scale);
}

}  // namespace

// Fields start at bit 44, after 12 bits of message number and 8 of sub-type. That is not a byte
// boundary, so the characters are extracted one by one instead of copied as a block.
void decodeRtcm910Sub17(const uint8_t* frame, Rtcm910Sub17Record& record) {
    for (uint32_t i = 0; i < sizeof record.text1; ++i)
        record.text1[i] = static_cast<char>(getBits(frame, 44 + 8 * i, 8));
    record.text1End = 0;
    for (uint32_t i = 0; i < sizeof record.text2; ++i)
        record.text2[i] = static_cast<char>(getBits(frame, 164 + 8 * i, 8));
    record.text2End = 0;
}

// Seven 4-bit values fill bits 44 to 71, inside the 7 payload bytes of the required 13-byte frame.
void decodeRtcm910Sub33(const uint8_t* frame, Rtcm910Sub33Record& record) {
    for (uint32_t i = 0; i < 7; ++i) record.values[i] = static_cast<uint8_t>(getBits(frame, 44 + 4 * i, 4));
}

// Each position is the sum of the widths before it: 44 + 30 = 74, + 16 = 90, + 8 = 98, + 4 = 102.
// Nine bytes follow, up to bit 173.
void decodeRtcm910Sub34(const uint8_t* frame, Rtcm910Sub34Record& record) {
    record.timeOfWeekMs = timeOfWeek30(frame, 44);
    record.week = static_cast<uint16_t>(getBits(frame, 74, 16));
    record.value8 = static_cast<uint8_t>(getBits(frame, 90, 8));
    record.value4 = static_cast<uint8_t>(getBits(frame, 98, 4));
    for (uint32_t i = 0; i < 9; ++i) record.values[i] = static_cast<uint8_t>(getBits(frame, 102 + 8 * i, 8));
}

// Writes each field in both branches below, so no value from an earlier frame remains. The
// positions are fixed: the angle fields take up their bits even when angleCount is 0, and the
// fields after them do not move.
void decodeRtcm999Sub21(const uint8_t* frame, Rtcm999Sub21Record& record) {
    record.number12 = static_cast<uint16_t>(getBits(frame, 44, 12));
    record.number6 = static_cast<uint8_t>(getBits(frame, 56, 6));
    record.angleCount = static_cast<uint8_t>(getBits(frame, 62, 4));
    for (uint32_t i = 0; i < 4; ++i) record.flags[i] = static_cast<uint8_t>(getBits(frame, 66 + i, 1));
    record.number8a = static_cast<uint8_t>(getBits(frame, 70, 8));
    record.number8b = static_cast<uint8_t>(getBits(frame, 78, 8));
    record.tenths[0] = tenths8(frame, 86);
    record.tenths[1] = tenths8(frame, 94);
    record.tenths[2] = tenths8(frame, 102);
    record.value15 = static_cast<int16_t>(getBitsSigned(frame, 110, 15));
    record.number24 = getBits(frame, 125, 24);
    record.number12b = static_cast<uint16_t>(getBits(frame, 149, 12));
    record.number4a = static_cast<uint8_t>(getBits(frame, 161, 4));
    record.number4b = static_cast<uint8_t>(getBits(frame, 165, 4));
    record.timeOfWeekMs = timeOfWeek30(frame, 169);
    record.week = static_cast<uint16_t>(getBits(frame, 199, 16));
    record.number8c = static_cast<uint8_t>(getBits(frame, 215, 8));
    // With a zero count the bits of this group are ignored and its five fields become NaN, so they
    // cannot be taken for a position at 0, 0.
    if (record.angleCount == 0) {
        record.angle1 = noValueDouble();
        record.angle2 = noValueDouble();
        record.value80 = noValueFloat();
        record.value84 = noValueFloat();
        record.value88 = noValueFloat();
    } else {
        record.angle1 = angle32(frame, 223);
        record.angle2 = angle32(frame, 255);
        record.value80 = scaled20(frame, 287, 0.1);
        record.value84 = scaled20(frame, 307, 0.01);
        record.value88 = scaled20(frame, 327, 0.01);
    }
    // Bits 347 to 362 are passed over; value92 gets NaN for each frame.
    record.value92 = noValueFloat();
    record.hundredths[0] = hundredths16(frame, 363);
    record.hundredths[1] = hundredths16(frame, 379);
    record.hundredths[2] = hundredths16(frame, 395);
    record.number108 = getBits(frame, 411, 32);
    record.number112 = getBits(frame, 443, 32);
}

}  // namespace sarnel::rtcm
