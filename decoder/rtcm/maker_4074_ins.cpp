// Message 4074 sub-types 11 to 15 (gyro and accelerometer, C/N0 statistics,
// attitude, raw IMU, INS position, velocity and attitude).

#include <cstdio>

#include "decoder/core/maker_records.h"
#include "decoder/core/no_value.h"
#include "decoder/rtcm/maker_4074.h"
#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {
namespace {

// Scale of the 32-bit fields with 16 fraction bits: raw 0x00018000 is 98304 and becomes 1.5.
constexpr double kP2_16 = 1.0 / 65536.0;
constexpr double kP2_32 = 1.0 / 4294967296.0;

// Checked before tagBlock or any other field is written, so a short payload leaves the record as
// the dispatcher pre-set it.
bool payloadAtLeast(const uint8_t* frame, uint32_t bytes) { return payloadLength(frame) >= bytes; }

// Year, month, day, hour, minute and milliseconds of the minute at frame bits
// 48 to 111; gives the milliseconds of the minute.
uint16_t readDateTime(const uint8_t* frame, UTCTIME& utc) {
    utc.year = static_cast<uint16_t>(getBits(frame, 48, 16));
    utc.month = static_cast<uint8_t>(getBits(frame, 64, 8));
    utc.day = static_cast<uint8_t>(getBits(frame, 72, 8));
    utc.hour = static_cast<uint8_t>(getBits(frame, 80, 8));
    utc.minute = static_cast<uint8_t>(getBits(frame, 88, 8));
    // The largest 16-bit value is 65535, so a minute of 60 or 61 seconds fits. 12345 splits into
    // second 12 and millisecond 345.
    const uint16_t msOfMinute = static_cast<uint16_t>(getBits(frame, 96, 16));
    utc.second = static_cast<uint8_t>(msOfMinute / 1000);
    utc.millisecond = static_cast<uint16_t>(msOfMinute % 1000);
    return msOfMinute;
}

// 32-bit two's complement field times scale; its most negative value leaves
// the field at its no-value.
void scaled32(const uint8_t* frame, uint32_t position, double scale, double& field) {
    const uint32_t raw = getBits(frame, position, 32);
    // The field is skipped rather than written, so the no-value it was pre-set with survives. The
    // test comes before the signed conversion, which would turn the pattern into a large negative
    // number.
    if (raw != 0x80000000u) field = static_cast<int32_t>(raw) * scale;
}

// Hour 12, minute 5 and 7045 ms give "120507.045". The values are widened to unsigned to match %u,
// and snprintf cuts the text to size and terminates it.
void writeTimeText(char* field, size_t size, const UTCTIME& utc, uint16_t msOfMinute) {
    std::snprintf(field, size, "%02u%02u%02u.%03u", unsigned{utc.hour}, unsigned{utc.minute},
                  unsigned{static_cast<uint8_t>(msOfMinute / 1000)}, unsigned{static_cast<uint16_t>(msOfMinute % 1000)});
}

}  // namespace

// Day 7, month 3 of 2024 gives "070324". The year is reduced modulo 100, so the callers test for
// the no-value year first; 65535 would otherwise print as 35.
void writeDateText(char* field, size_t size, const UTCTIME& utc) {
    std::snprintf(field, size, "%02u%02u%02u", unsigned{utc.day}, unsigned{utc.month}, unsigned{utc.year} % 100u);
}

// The fields run without gaps from bit 48 to 359, which after the 24 header bits makes 42 bytes.
// Two groups of three scaled values are each followed by an 8-bit field.
int decodeBinGYOACC(const uint8_t* frame, GyoAccRecord& r) {
    if (!payloadAtLeast(frame, kMinPayload11)) return kRefusedShort;
    r.tagBlock = 1;
    const uint16_t ms = readDateTime(frame, r.utc);
    scaled32(frame, 112, kP2_16, r.item3);
    scaled32(frame, 144, kP2_16, r.item4);
    scaled32(frame, 176, kP2_16, r.item5);
    r.item6 = static_cast<uint8_t>(getBits(frame, 208, 8));
    scaled32(frame, 216, kP2_16, r.item7);
    scaled32(frame, 248, kP2_16, r.item8);
    scaled32(frame, 280, kP2_16, r.item9);
    r.item10 = static_cast<uint8_t>(getBits(frame, 312, 8));
    r.item11 = static_cast<int8_t>(getBits(frame, 320, 8));
    r.item12 = static_cast<int16_t>(getBits(frame, 328, 16));
    r.item13 = static_cast<uint8_t>(getBits(frame, 344, 8));
    r.item14 = static_cast<uint8_t>(getBits(frame, 352, 8));
    // Without a year the text is left as pre-set, not cleared; the time text below follows the
    // hour in the same way. The two are independent, so a record can carry one without the other.
    if (r.utc.year != kNoU16) writeDateText(r.dateText, sizeof r.dateText, r.utc);
    if (r.utc.hour != kNoU8) writeTimeText(r.timeText, sizeof r.timeText, r.utc, ms);
    return 0;
}

// Four signed bytes directly after the sub-type, copied without a no-value test. They end before
// bit 80, which gives the minimum of 7 bytes.
int decodeBinSNRSTAT(const uint8_t* frame, SnrStatRecord& r) {
    if (!payloadAtLeast(frame, kMinPayload12)) return kRefusedShort;
    r.tagBlock = 1;
    r.item1 = static_cast<int8_t>(getBits(frame, 48, 8));
    r.item2 = static_cast<int8_t>(getBits(frame, 56, 8));
    r.item3 = static_cast<int8_t>(getBits(frame, 64, 8));
    r.item4 = static_cast<int8_t>(getBits(frame, 72, 8));
    return 0;
}

// This sub-type carries no date: hour and minute start at bit 48, so readDateTime, which expects
// year, month and day there, cannot be used.
int decodeBinNAVATT(const uint8_t* frame, NavAttRecord& r) {
    if (!payloadAtLeast(frame, kMinPayload13)) return kRefusedShort;
    r.tagBlock = 1;
    r.utc.hour = static_cast<uint8_t>(getBits(frame, 48, 8));
    r.utc.minute = static_cast<uint8_t>(getBits(frame, 56, 8));
    const uint32_t ms = getBits(frame, 64, 16);
    r.utc.second = static_cast<uint8_t>(ms / 1000);
    r.utc.millisecond = static_cast<uint16_t>(ms % 1000);
    r.item2 = static_cast<uint8_t>(getBits(frame, 80, 8));
    // A scale of 1.0 keeps the integer value and uses scaled32 just for its sign handling and
    // no-value test.
    scaled32(frame, 88, 1.0, r.item3);
    scaled32(frame, 120, 1.0, r.item4);
    scaled32(frame, 152, 1.0, r.item5);
    double* const unsignedValues[3] = {&r.item6, &r.item7, &r.item8};
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t raw = getBits(frame, 184 + 32 * k, 32);
        // These three are unsigned, so their absent mark is all ones. The pattern 0x80000000,
        // absent in the signed fields above, is a valid 2147483648 here.
        if (raw != 0xFFFFFFFFu) *unsignedValues[k] = static_cast<double>(raw);
    }
    return 0;
}

int decodeBinIMURAW(const uint8_t* frame, ImuRawRecord& r) {
    if (!payloadAtLeast(frame, kMinPayload14)) return kRefusedShort;
    r.tagBlock = 1;
    readDateTime(frame, r.utc);
    double* const values[6] = {&r.item3, &r.item4, &r.item5, &r.item6, &r.item7, &r.item8};
    // Six consecutive signed fields, from bit 112 to 303, share one scale. The pointer order in
    // values therefore has to follow the order in the frame.
    for (uint32_t k = 0; k < 6; ++k) scaled32(frame, 112 + 32 * k, kP2_16, *values[k]);
    r.item9 = static_cast<int16_t>(getBits(frame, 304, 16));
    return 0;
}

// Reads date and time, two 64-bit fixed-point values, four 32-bit values in thousandths and three
// in hundred-thousandths. The last ends before bit 464, which gives the minimum of 55 bytes.
int decodeBinINSPVA(const uint8_t* frame, InsPvaRecord& r) {
    if (!payloadAtLeast(frame, kMinPayload15)) return kRefusedShort;
    r.tagBlock = 1;
    const uint16_t ms = readDateTime(frame, r.utc);
    // The frame's first value goes to item4 (offset 56), its second to item3.
    const uint64_t first = getBits64(frame, 112, 64);
    if (first != 0x8000000000000000ull) r.item4 = static_cast<double>(static_cast<int64_t>(first)) * kP2_32;
    const uint64_t second = getBits64(frame, 176, 64);
    if (second != 0x8000000000000000ull) r.item3 = static_cast<double>(static_cast<int64_t>(second)) * kP2_32;
    float* const floats[4] = {&r.item5, &r.item6, &r.item7, &r.item8};
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t raw = getBits(frame, 240 + 32 * k, 32);
        // Raw 12345 becomes 12.345. A float holds integers exactly up to 2^24, so a raw value
        // beyond 16777216 may be rounded here before the division.
        if (raw != 0x80000000u) *floats[k] = static_cast<float>(static_cast<int32_t>(raw)) / 1000.0f;
    }
    double* const doubles[3] = {&r.item9, &r.item10, &r.item11};
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t raw = getBits(frame, 368 + 32 * k, 32);
        // Raw 4512345 becomes 45.12345; the double holds any 32-bit integer exactly before
        // dividing.
        if (raw != 0x80000000u) *doubles[k] = static_cast<double>(static_cast<int32_t>(raw)) / 100000.0;
    }
    // Unlike decodeBinGYOACC, this decoder empties a text whose year or hour is unknown, so the
    // result does not depend on what the text field held before.
    if (r.utc.year != kNoU16)
        writeDateText(r.dateText, sizeof r.dateText, r.utc);
    else
        r.dateText[0] = '\0';
    if (r.utc.hour != kNoU8)
        writeTimeText(r.timeText, sizeof r.timeText, r.utc, ms);
    else
        r.timeText[0] = '\0';
    return 0;
}

}  // namespace sarnel::rtcm
