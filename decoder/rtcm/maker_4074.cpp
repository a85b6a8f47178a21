// Message 4074 sub-types 243, 249, 251, 253, 254 and 255.

#include "decoder/rtcm/maker_4074.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {
namespace {

// Builds a quiet NaN from its bit pattern, so the stored bytes are exactly 0xFFF8000000000000. A
// NaN is unequal even to itself, so code that looks for this mark needs std::isnan, not ==.
double noValueDouble() {
    const uint64_t bits = 0xFFF8000000000000ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Each decoder asks this before its first write, which is why a refused frame leaves the pre-set
// record untouched.
bool payloadAtLeast(const uint8_t* frame, uint32_t bytes) { return payloadLength(frame) >= bytes; }

constexpr uint32_t kNoValue32 = 0x80000000u;
constexpr uint64_t kNoValue64 = 0x8000000000000000ull;
// Turns a 64-bit fixed-point value with 32 fraction bits into a double: raw 0x180000000 becomes
// 1.5.
constexpr double kP2_32 = 1.0 / 4294967296.0;

// Exponents of the eight Klobuchar coefficients alpha0-3, beta0-3.
constexpr int kKlobucharExponents[8] = {-30, -27, -24, -24, 11, 14, 16, 16};

}  // namespace

// The memset comes first because it would wipe the no-value marks set after it. The decoder relies
// on these marks: it skips a field the frame reports as unknown and so leaves the mark standing.
void initProp243Record(Prop243Record& record) {
    std::memset(&record, 0, sizeof record);
    record.timeOfWeekMs = 0xFFFFFFFFu;
    record.week = 0xFFFF;
    record.aux1 = 0xFF;
    record.aux2 = 0xFF;
}

// The fields not named below, among them value7 and value8, start at 0 rather than at an all-ones
// mark.
void initProp249Record(Prop249Record& record) {
    std::memset(&record, 0, sizeof record);
    record.gpsStamp.tow = 0xFFFFFFFFu;
    record.gpsStamp.week = 0xFFFF;
    record.aux1 = 0xFF;
    record.decimalValue = noValueDouble();
    record.coefficient = 0xFF;
    record.exponent = 0xFF;
    record.aux2 = record.aux3 = record.aux4 = record.aux5 = record.aux6 = 0xFF;
    record.value1 = record.value2 = record.value3 = 0xFFFFFFFFu;
    record.value4 = record.value5 = record.value6 = 0xFFFFFFFFu;
    record.value9 = 0xFFFFFFFFu;
}

void initKlobucharRecord(KlobucharRecord& record) {
    std::memset(&record, 0, sizeof record);
    record.gpsStamp.tow = 0xFFFFFFFFu;
    record.gpsStamp.week = 0xFFFF;
    // Only alpha[0] is marked with NaN. The other seven coefficients start at 0.0 from the memset,
    // so a zero there does not tell whether a frame was decoded.
    record.alpha[0] = noValueDouble();
}

void initProp253Record(Prop253Record& record) {
    std::memset(&record, 0, sizeof record);
    record.gpsStamp.tow = 0xFFFFFFFFu;
    record.gpsStamp.week = 0xFFFF;
    // 0xFF cannot be mistaken for a decoded count, because decodeProp253 stores no more than the
    // 64 entries the record holds.
    record.satCount = 0xFF;
    for (Prop253Satellite& sat : record.sats) {
        sat.value1 = sat.value2 = sat.value3 = sat.value4 = sat.value5 = INT32_MIN;
    }
}

void initProp254Record(Prop254Record& record) {
    std::memset(&record, 0, sizeof record);
    record.timeOfWeekMs = 0xFFFFFFFFu;
    record.week = 0xFFFF;
    record.satCount = 0xFF;
    for (Prop254Satellite& sat : record.sats) {
        // Fills the satellite together with its nested signals, so each 8-bit and 16-bit field in
        // them reads as all ones. The two fields that must start at zero are therefore cleared
        // after this line, not before.
        std::memset(&sat, 0xFF, sizeof sat);
        sat.aux1 = 0;
        sat.signalCount = 0;
    }
}

// Several marks equal the bit pattern that decodeProp255 would copy from the frame for the same
// field, such as INT32_MIN for raw 0x80000000. Those fields need no test in the decoder; value1
// and value2 do, since they are scaled.
void initProp255Record(Prop255Record& record) {
    std::memset(&record, 0, sizeof record);
    record.week = 0xFFFF;
    record.timeOfWeekMs = 0xFFFFFFFFu;
    record.aux2 = record.aux3 = record.aux4 = 0xFF;
    record.value10 = record.value8 = 0xFFFF;
    std::memset(record.byteBlock, 0xFF, sizeof record.byteBlock);
    record.value2 = record.value1 = noValueDouble();
    record.value3 = INT32_MIN;
    record.value4 = kNoValue32;
    record.value5 = record.value6 = record.value7 = INT64_MIN;
    for (int32_t& v : record.int32Block) v = INT32_MIN;
    for (uint16_t& v : record.word16Block) v = 0xFFFF;
    for (uint32_t& v : record.word32Block) v = 0xFFFFFFFFu;
    // The field is 32 bits wide but is decoded from 16 bits, so its mark is the 16-bit all-ones
    // pattern with the upper half clear.
    record.value11 = 0x0000FFFFu;
    record.int32Pair[0] = record.int32Pair[1] = INT32_MIN;
}

// The last field ends before bit 106. After the 24 header bits that makes 82 payload bits, or
// 10.25 bytes, hence the minimum of 11.
int decodeProp243(const uint8_t* frame, Prop243Record& record) {
    if (!payloadAtLeast(frame, kMinPayload243)) return kRefusedShort;
    const uint32_t tow = getBits(frame, 48, 30);
    // Thirty one-bits mean an unknown time. Storing them would give 1073741823, which looks like a
    // number of milliseconds, so the 32-bit mark from the pre-set stays instead.
    if (tow != 0x3FFFFFFFu) record.timeOfWeekMs = tow;
    record.week = static_cast<uint16_t>(getBits(frame, 78, 16));
    record.aux1 = static_cast<uint8_t>(getBits(frame, 94, 8));
    record.aux2 = static_cast<uint8_t>(getBits(frame, 102, 4));
    return 0;
}

// The fields are copied as they stand, except decimalValue, which is computed from coefficient and
// exponent. Bits 112 to 143 are passed over. The last field ends before bit 448, which gives the
// minimum of 53 bytes.
int decodeProp249(const uint8_t* frame, Prop249Record& record) {
    if (!payloadAtLeast(frame, kMinPayload249)) return kRefusedShort;
    record.aux1 = static_cast<uint8_t>(getBits(frame, 48, 8));
    record.coefficient = static_cast<uint8_t>(getBits(frame, 56, 8));
    record.exponent = static_cast<uint8_t>(getBits(frame, 64, 8));
    // coefficient x 10^exponent, correctly rounded: through the decimal text.
    char text[16];
    // Coefficient 5 and exponent 3 give "5e3", which strtod reads as 5000. The longest text,
    // "255e255", takes 8 bytes with its terminator and stays within the range of a double. The
    // text has no decimal point, so the locale does not affect the parse.
    std::snprintf(text, sizeof text, "%de%d", record.coefficient, record.exponent);
    record.decimalValue = std::strtod(text, nullptr);
    record.aux2 = static_cast<uint8_t>(getBits(frame, 72, 8));
    record.aux3 = static_cast<uint8_t>(getBits(frame, 80, 8));
    record.aux4 = static_cast<uint8_t>(getBits(frame, 88, 8));
    record.aux5 = static_cast<uint8_t>(getBits(frame, 96, 8));
    record.aux6 = static_cast<uint8_t>(getBits(frame, 104, 8));
    // The frame's own week (bits 144-159) and time of week (bits 160-191) are
    // replaced by the clock's stamp afterwards.
    record.gpsStamp.week = static_cast<uint16_t>(getBits(frame, 144, 16));
    record.gpsStamp.tow = getBits(frame, 160, 32);
    record.value1 = getBits(frame, 192, 32);
    record.value2 = getBits(frame, 224, 32);
    record.value3 = getBits(frame, 256, 32);
    record.value4 = getBits(frame, 288, 32);
    record.value5 = getBits(frame, 320, 32);
    record.value6 = getBits(frame, 352, 32);
    record.value7 = static_cast<uint16_t>(getBits(frame, 384, 16));
    record.value8 = static_cast<uint16_t>(getBits(frame, 400, 16));
    record.value9 = getBits(frame, 416, 32);
    return 0;
}

// Scales eight signed bytes by the powers of two in kKlobucharExponents, four into alpha and four
// into beta. The return value separates a message of the exact length from one whose coefficients
// are stored but whose length differs.
int decodeBinKlobuchar(const uint8_t* frame, KlobucharRecord& record) {
    if (!payloadAtLeast(frame, kMinPayload251)) return kRefusedShort;
    record.system = static_cast<uint8_t>(getBits(frame, 48, 8));
    // record.system already holds the refused code at this point, while the coefficients keep
    // their pre-set values.
    if (record.system > 1) return 1;
    for (int k = 0; k < 8; ++k) {
        // A byte of 3 at k = 0 gives 3 x 2^-30, about 2.79e-9; a byte of 44 at k = 4 gives 44 x
        // 2^11 = 90112.
        const double value = getBitsSigned(frame, 56 + 8 * k, 8) * std::pow(2.0, kKlobucharExponents[k]);
        if (k < 4)
            record.alpha[k] = value;
        else
            record.beta[k - 4] = value;
    }
    // Twelve bytes are 12 bits of message number, 12 of sub-type, 8 of system and 8 x 8 of
    // coefficients. Shorter payloads were refused above, so 1 here means a longer one.
    return payloadLength(frame) == 12 ? 0 : 1;
}

// An entry is 8 + 17 + 4 x 16 = 89 bits, so entries do not start on byte boundaries and have to be
// read by bit position.
int decodeProp253(const uint8_t* frame, Prop253Record& record) {
    constexpr uint32_t kFirstEntryBit = 64;
    constexpr uint32_t kEntryBits = 89;
    if (!payloadAtLeast(frame, kMinPayload253)) return kRefusedShort;
    record.system = static_cast<uint8_t>(getBits(frame, 48, 8));
    if (record.system > 5) return 1;
    const uint32_t announced = getBits(frame, 56, 8);
    const uint32_t endBit = payloadEndBit(frame);
    // The record holds 64 entries; entries past that or past the payload are dropped.
    uint32_t stored = 0;
    // The whole entry must fit before it is read. With 5 entries announced and an end bit of 264,
    // entries start at 64 and 153; a third would end at 331, so two are stored.
    for (uint32_t p = kFirstEntryBit; stored < announced && stored < kProp253Capacity && p + kEntryBits <= endBit;
         ++stored, p += kEntryBits) {
        Prop253Satellite& sat = record.sats[stored];
        sat.satId = static_cast<uint8_t>(getBits(frame, p, 8));
        sat.value1 = getBitsSigned(frame, p + 8, 17);
        int32_t* const values[4] = {&sat.value2, &sat.value3, &sat.value4, &sat.value5};
        for (uint32_t v = 0; v < 4; ++v) {
            // The most negative 16-bit value means absent and leaves the INT32_MIN mark, which no
            // sign-extended 16-bit value can equal.
            const uint32_t raw = getBits(frame, p + 25 + 16 * v, 16);
            if (raw != 0x8000u) *values[v] = signExtend32(raw, 16);
        }
    }
    // Holds the number of entries stored, not the number announced, so readers can use it directly
    // as the loop limit over sats.
    record.satCount = static_cast<uint8_t>(stored);
    return 0;
}

int decodeProp254(const uint8_t* frame, Prop254Record& record) {
    constexpr uint32_t kFirstSatelliteBit = 136;
    constexpr uint32_t kSatelliteBits = 64;
    constexpr uint32_t kSignalBits = 48;
    if (!payloadAtLeast(frame, kMinPayload254)) return kRefusedShort;
    record.aux1 = static_cast<uint8_t>(getBits(frame, 48, 8));
    record.week = static_cast<uint16_t>(getBits(frame, 56, 16));
    record.timeOfWeekMs = getBits(frame, 72, 32);
    // Only the low 8 bits of this 32-bit field are taken as the count, so at most 255 satellites
    // are announced.
    const uint32_t announced = getBits(frame, 104, 32) & 0xFFu;
    const uint32_t endBit = payloadEndBit(frame);

    // A satellite is kept only when it and all its signals lie inside the
    // payload; the record holds 96 satellites of 3 signals, further ones are
    // read past and dropped.
    uint32_t stored = 0;
    uint32_t p = kFirstSatelliteBit;
    for (uint32_t i = 0; i < announced && stored < kProp254SatCapacity; ++i) {
        // The fixed 64 bits are checked first because the signal count sits in their last byte,
        // and the second check depends on that count.
        if (p + kSatelliteBits > endBit) break;
        const uint32_t signals = getBits(frame, p + 56, 8);
        // With an end bit of 400, a satellite at 136 with 4 signals ends at 136 + 64 + 192 = 392
        // and is kept. The next would need bits up to 456 and ends the list.
        if (p + kSatelliteBits + signals * kSignalBits > endBit) break;
        Prop254Satellite& sat = record.sats[stored++];
        sat.satNumber = static_cast<uint8_t>(getBits(frame, p, 8));
        sat.system = static_cast<uint8_t>(getBits(frame, p + 8, 8));
        sat.value1 = static_cast<uint16_t>(getBits(frame, p + 16, 16));
        sat.value2 = static_cast<uint16_t>(getBits(frame, p + 32, 16));
        sat.aux1 = static_cast<uint8_t>(getBits(frame, p + 48, 8));
        p += kSatelliteBits;
        uint32_t kept = 0;
        for (uint32_t j = 0; j < signals; ++j, p += kSignalBits) {
            // The loop header still advances p for a dropped signal. Leaving the loop with break
            // would make the next satellite start in the middle of this one's signals.
            if (kept == kProp254SignalCapacity) continue;
            Prop254Signal& signal = sat.signals[kept++];
            signal.signalId = static_cast<uint8_t>(getBits(frame, p, 8));
            const uint32_t aux = getBits(frame, p + 8, 8);
            // Zero in the frame is stored as 0xFF, the same mark the pre-set uses for this field.
            signal.aux1 = aux == 0 ? 0xFF : static_cast<uint8_t>(aux);
            signal.value1 = static_cast<uint16_t>(getBits(frame, p + 16, 16));
            signal.value2 = static_cast<uint16_t>(getBits(frame, p + 32, 16));
        }
        sat.signalCount = static_cast<uint8_t>(kept);
    }
    record.satCount = static_cast<uint8_t>(stored);
    return 0;
}

int decodeProp255(const uint8_t* frame, Prop255Record& record) {
    if (!payloadAtLeast(frame, kMinPayload255)) return kRefusedShort;
    record.aux1 = static_cast<uint8_t>(getBits(frame, 48, 8));
    record.week = static_cast<uint16_t>(getBits(frame, 56, 16));
    record.timeOfWeekMs = getBits(frame, 72, 32);
    record.aux2 = static_cast<uint8_t>(getBits(frame, 104, 8));
    const uint64_t v1 = getBits64(frame, 112, 64);
    // The test uses the raw pattern, before scaling, because the most negative integer would
    // otherwise become an ordinary-looking -2147483648.0.
    if (v1 != kNoValue64) record.value1 = static_cast<double>(static_cast<int64_t>(v1)) * kP2_32;
    const uint64_t v2 = getBits64(frame, 176, 64);
    if (v2 != kNoValue64) record.value2 = static_cast<double>(static_cast<int64_t>(v2)) * kP2_32;
    record.value3 = static_cast<int32_t>(getBits(frame, 240, 32));
    record.value4 = getBits(frame, 272, 32);
    record.value5 = static_cast<int64_t>(getBits64(frame, 304, 64));
    record.value6 = static_cast<int64_t>(getBits64(frame, 368, 64));
    record.value7 = static_cast<int64_t>(getBits64(frame, 432, 64));
    record.aux3 = static_cast<uint8_t>(getBits(frame, 496, 8));
    // From here p runs through the arrays, so their lengths in the record decide where the
    // following fields are read. Together the first three blocks must span 544 bits to reach 1048,
    // and the pair then ends at 1112, where fixed positions resume.
    uint32_t p = 504;
    for (int32_t& v : record.int32Block) {
        v = static_cast<int32_t>(getBits(frame, p, 32));
        p += 32;
    }
    for (uint16_t& v : record.word16Block) {
        v = static_cast<uint16_t>(getBits(frame, p, 16));
        p += 16;
    }
    for (uint32_t& v : record.word32Block) {
        v = getBits(frame, p, 32);
        p += 32;
    }
    for (int32_t& v : record.int32Pair) {  // p = 1048
        v = static_cast<int32_t>(getBits(frame, p, 32));
        p += 32;
    }
    record.value8 = static_cast<uint16_t>(getBits(frame, 1112, 16));
    for (uint32_t i = 0; i < 4; ++i) record.byteBlock[i] = static_cast<uint8_t>(getBits(frame, 1128 + 8 * i, 8));
    record.value9 = static_cast<uint16_t>(getBits(frame, 1160, 16));
    record.value10 = static_cast<uint16_t>(getBits(frame, 1176, 16));
    record.aux4 = static_cast<uint8_t>(getBits(frame, 1192, 8));
    record.value11 = getBits(frame, 1200, 16);
    return 0;
}

}  // namespace sarnel::rtcm
