// Ephemeris messages 1019, 1020, 1042, 1044 and 1046.

#include "decoder/rtcm/ephemeris.h"

#include <cstddef>
#include <cstring>

#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {
namespace {

// Semicircles to radians with this value of pi, not the full double one.
constexpr double kPi = 3.1415926535898;

// Scales of 2^-31 and coarser, and 2^-50, are exact; the finer ones are the
// decimal constants the broadcast parameters have always been scaled with.
constexpr double kP2_5 = 1.0 / 32.0;
// Used for the 18-bit BDS crs and crc, where the other systems have 16 bits at 2^-5: one bit finer
// and twice the range.
constexpr double kP2_6 = 1.0 / 64.0;
constexpr double kP2_11 = 1.0 / 2048.0;
constexpr double kP2_19 = 1.0 / 524288.0;
constexpr double kP2_20 = 1.0 / 1048576.0;
constexpr double kP2_29 = 1.0 / 536870912.0;
constexpr double kP2_30 = 1.0 / 1073741824.0;
constexpr double kP2_31 = 1.0 / 2147483648.0;
constexpr double kP2_32 = 2.328306436538696e-10;
constexpr double kP2_33 = 1.164153218269348e-10;
constexpr double kP2_34 = 5.82076609134674e-11;
constexpr double kP2_40 = 9.09494701772928e-13;
constexpr double kP2_43 = 1.13686837721616e-13;
constexpr double kP2_46 = 1.4210854715202e-14;
constexpr double kP2_50 = 1.0 / 1125899906842624.0;
constexpr double kP2_55 = 2.775557561562891e-17;
constexpr double kP2_59 = 1.73472347597681e-18;
constexpr double kP2_66 = 1.35525271560688e-20;

// The kind also fixes how many bytes are written: 4 for Unsigned, 8 for the others. It must agree
// with the type of the record field at the row's offset, or neighbouring fields are overwritten.
enum class Kind : uint8_t {
    Unsigned,        // u32 field as read
    UnsignedScaled,  // u field times scale into an f64
    SignedScaled,    // two's complement field times scale (times pi) into an f64
    WholeSeconds,    // u field times scale into a u64 of whole seconds
};

// Both ends are inclusive: {36, 41} is six bits wide. A first bit of 0 can mark absence because no
// field in the table starts there.
struct Field {
    uint16_t first;  // frame bit; 0 when the message has no such field
    uint16_t last;
    double scale;
};

// One row per record field: the field's place in each message. Columns in the
// order GPS 1019, QZSS 1044, BDS 1042, Galileo 1046.
struct KeplerRow {
    uint16_t offset;
    Kind kind;
    // Looked at for SignedScaled rows alone; the other kinds ignore it.
    bool semicircles;
    Field gps, qzss, bds, galileo;
};

#define OFS(m) static_cast<uint16_t>(offsetof(KeplerEphemerisRecord, m))
constexpr Field kNone = {0, 0, 0.0};
// The initialisers are positional, so a field placed in the wrong column is silently read for
// another system. Some places differ in more than position: toc counts in steps of 16 s for GPS
// and QZSS, 8 s for BDS and 60 s for Galileo. Galileo fills issueOfData and issueOfDataClock from
// the same bits 54 to 63, and has no health row because its decoder composes that value itself.
constexpr KeplerRow kKeplerRows[] = {
    {OFS(satelliteId), Kind::Unsigned, false, {36, 41, 1}, {36, 39, 1}, {36, 41, 1}, {36, 41, 1}},
    {OFS(week), Kind::Unsigned, false, {42, 51, 1}, {470, 479, 1}, {42, 54, 1}, {42, 53, 1}},
    {OFS(codesOnL2), Kind::Unsigned, false, {56, 57, 1}, {468, 469, 1}, kNone, kNone},
    {OFS(iDot), Kind::SignedScaled, true, {58, 71, kP2_43}, {454, 467, kP2_43}, {59, 72, kP2_43}, {72, 85, kP2_43}},
    {OFS(issueOfData), Kind::Unsigned, false, {72, 79, 1}, {102, 109, 1}, {73, 77, 1}, {54, 63, 1}},
    {OFS(toc), Kind::WholeSeconds, false, {80, 95, 16}, {40, 55, 16}, {78, 94, 8}, {86, 99, 60}},
    {OFS(af2), Kind::SignedScaled, false, {96, 103, kP2_55}, {56, 63, kP2_55}, {95, 105, kP2_66}, {100, 105, kP2_59}},
    {OFS(af1), Kind::SignedScaled, false, {104, 119, kP2_43}, {64, 79, kP2_43}, {106, 127, kP2_50}, {106, 126, kP2_46}},
    {OFS(af0), Kind::SignedScaled, false, {120, 141, kP2_31}, {80, 101, kP2_31}, {128, 151, kP2_33}, {127, 157, kP2_34}},
    {OFS(issueOfDataClock), Kind::Unsigned, false, {142, 151, 1}, {498, 507, 1}, {152, 156, 1}, {54, 63, 1}},
    {OFS(crs), Kind::SignedScaled, false, {152, 167, kP2_5}, {110, 125, kP2_5}, {157, 174, kP2_6}, {158, 173, kP2_5}},
    {OFS(deltaN), Kind::SignedScaled, true, {168, 183, kP2_43}, {126, 141, kP2_43}, {175, 190, kP2_43}, {174, 189, kP2_43}},
    {OFS(m0), Kind::SignedScaled, true, {184, 215, kP2_31}, {142, 173, kP2_31}, {191, 222, kP2_31}, {190, 221, kP2_31}},
    {OFS(cuc), Kind::SignedScaled, false, {216, 231, kP2_29}, {174, 189, kP2_29}, {223, 240, kP2_31}, {222, 237, kP2_29}},
    {OFS(eccentricity), Kind::UnsignedScaled, false, {232, 263, kP2_33}, {190, 221, kP2_33}, {241, 272, kP2_33}, {238, 269, kP2_33}},
    {OFS(cus), Kind::SignedScaled, false, {264, 279, kP2_29}, {222, 237, kP2_29}, {273, 290, kP2_31}, {270, 285, kP2_29}},
    {OFS(sqrtA), Kind::UnsignedScaled, false, {280, 311, kP2_19}, {238, 269, kP2_19}, {291, 322, kP2_19}, {286, 317, kP2_19}},
    {OFS(toe), Kind::UnsignedScaled, false, {312, 327, 16}, {270, 285, 16}, {323, 339, 8}, {318, 331, 60}},
    {OFS(cic), Kind::SignedScaled, false, {328, 343, kP2_29}, {286, 301, kP2_29}, {340, 357, kP2_31}, {332, 347, kP2_29}},
    {OFS(omega0), Kind::SignedScaled, true, {344, 375, kP2_31}, {302, 333, kP2_31}, {358, 389, kP2_31}, {348, 379, kP2_31}},
    {OFS(cis), Kind::SignedScaled, false, {376, 391, kP2_29}, {334, 349, kP2_29}, {390, 407, kP2_31}, {380, 395, kP2_29}},
    {OFS(i0), Kind::SignedScaled, true, {392, 423, kP2_31}, {350, 381, kP2_31}, {408, 439, kP2_31}, {396, 427, kP2_31}},
    {OFS(crc), Kind::SignedScaled, false, {424, 439, kP2_5}, {382, 397, kP2_5}, {440, 457, kP2_6}, {428, 443, kP2_5}},
    {OFS(omega), Kind::SignedScaled, true, {440, 471, kP2_31}, {398, 429, kP2_31}, {458, 489, kP2_31}, {444, 475, kP2_31}},
    {OFS(omegaDot), Kind::SignedScaled, true, {472, 495, kP2_43}, {430, 453, kP2_43}, {490, 513, kP2_43}, {476, 499, kP2_43}},
    {OFS(groupDelay1), Kind::SignedScaled, false, {496, 503, kP2_31}, {490, 497, kP2_31}, {514, 523, 1e-10}, {500, 509, kP2_32}},
    {OFS(groupDelay2), Kind::SignedScaled, false, kNone, kNone, {524, 533, 1e-10}, {510, 519, kP2_32}},
    {OFS(health), Kind::Unsigned, false, {504, 509, 1}, {484, 489, 1}, {534, 534, 1}, kNone},
    {OFS(l2PDataFlag), Kind::Unsigned, false, {510, 510, 1}, kNone, kNone, kNone},
};
#undef OFS

enum KeplerSystem { kGps, kQzss, kBds, kGalileo };

constexpr double kAccuracy[16] = {2.0,   2.8,   4.0,   5.7,    8.0,    11.3,   16.0,   32.0,
                                  64.0,  128.0, 256.0, 512.0, 1024.0, 2048.0, 4096.0, 8192.0};

// The type of value decides how many bytes are written, with no check against the field. Callers
// must pass exactly uint32_t, uint64_t or double as the record declares it.
template <typename T>
void store(void* record, uint16_t offset, T value) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof value);
}

void decodeKeplerRows(const uint8_t* frame, KeplerSystem system, KeplerEphemerisRecord& record) {
    for (const KeplerRow& row : kKeplerRows) {
        const Field& field = system == kGps ? row.gps : system == kQzss ? row.qzss : system == kBds ? row.bds : row.galileo;
        // Fields the message does not carry are skipped, not zeroed, so they keep what the record
        // held before the call.
        if (field.first == 0) continue;
        // For the GPS issueOfData, 79 - 72 + 1 gives 8 bits. The widest rows, such as m0, take 32
        // bits and just fit raw.
        const uint32_t width = field.last - field.first + 1u;
        const uint32_t raw = getBits(frame, field.first, width);
        switch (row.kind) {
            case Kind::Unsigned:
                store(&record, row.offset, raw);
                break;
            case Kind::UnsignedScaled:
                store(&record, row.offset, raw * field.scale);
                break;
            case Kind::SignedScaled: {
                // The scale comes first and pi second. Several scales are rounded decimals, so
                // swapping the two products could change the last bits of the result.
                double value = signExtend32(raw, width) * field.scale;
                if (row.semicircles) value = value * kPi;
                store(&record, row.offset, value);
                break;
            }
            case Kind::WholeSeconds:
                // The scales of these rows are whole numbers, so the cast drops no fraction: a raw
                // Galileo toc of 10 gives 600.
                store(&record, row.offset, static_cast<uint64_t>(raw * field.scale));
                break;
        }
    }
}

}  // namespace

// The mask keeps the index inside the 16 entries by wrapping: 16 gives the same 2.0 as 0.
double ephemerisAccuracy(uint32_t index) { return kAccuracy[index & 15u]; }

// Piecewise linear, with coarser steps as the index grows: 60 gives 0.5 + 10 * 0.02 = 0.7, 80
// gives 1.2, 110 gives 3.6 and 125 gives 6.0. The tests must stay in ascending order, since each
// unsigned subtraction relies on the previous test having ruled out smaller values.
double galileoSisa(uint32_t n) {
    if (n < 50) return n * 0.01;
    if (n < 75) return 0.5 + (n - 50) * 0.02;
    if (n < 100) return 1.0 + (n - 75) * 0.04;
    if (n < 126) return 2.0 + (n - 100) * 0.16;
    return -1.0;
}

int decodeRtcm1019(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record) {
    // Checked before any bit is read. The 67 bytes are 536 bits, so the highest field read below,
    // bit 511, lies within the frame as long as the caller's buffer really holds total bytes.
    if (total != kRtcm1019Total) return 1;
    decodeKeplerRows(frame, kGps, record);
    record.accuracy = ephemerisAccuracy(getBits(frame, 52, 4));
    // The flag is stored as a number: a clear bit gives 4, a set bit gives 0.
    record.fitInterval = getBits(frame, 511, 1) == 0 ? 4u : 0u;
    return 0;
}

int decodeRtcm1044(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record) {
    if (total != kRtcm1044Total) return 1;
    decodeKeplerRows(frame, kQzss, record);
    record.accuracy = ephemerisAccuracy(getBits(frame, 480, 4));
    // Same scheme as for 1019, but a clear bit gives 2 here.
    record.fitInterval = getBits(frame, 508, 1) == 0 ? 2u : 0u;
    return 0;
}

int decodeRtcm1042(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record) {
    if (total != kRtcm1042Total) return 1;
    decodeKeplerRows(frame, kBds, record);
    // BDS sets no fitInterval, codesOnL2 or l2PDataFlag. A record reused from another system still
    // shows that system's values there, so clear it first if that matters.
    record.accuracy = ephemerisAccuracy(getBits(frame, 55, 4));
    return 0;
}

int decodeRtcm1046(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record) {
    constexpr uint32_t kGalileoDataSource = 517;
    if (total != kRtcm1046Total) return 1;
    decodeKeplerRows(frame, kGalileo, record);
    // The index has 8 bits, so values from 126 to 255 can occur and store -1.0 as the accuracy.
    record.accuracy = galileoSisa(getBits(frame, 64, 8));
    const uint32_t e5bHealth = getBits(frame, 520, 2);
    const uint32_t e5bValidity = getBits(frame, 522, 1);
    const uint32_t e1bHealth = getBits(frame, 523, 2);
    const uint32_t e1bValidity = getBits(frame, 525, 1);
    // Packs four parts into one word: bits 7 and 8 hold e5bHealth, bit 6 e5bValidity, bits 1 and 2
    // e1bHealth and bit 0 e1bValidity; bits 3 to 5 stay 0. With 1, 0, 2 and 1 the result is 128 +
    // 0 + 4 + 1 = 133.
    record.health = e5bHealth * 128 + e5bValidity * 64 + e1bHealth * 2 + e1bValidity;
    // A fixed value, not read from the frame; the table has no Galileo field for codesOnL2, so
    // nothing else sets it.
    record.codesOnL2 = kGalileoDataSource;
    return 0;
}

int decodeRtcm1020(const uint8_t* frame, uint32_t total, GlonassEphemerisRecord& record) {
    if (total != kRtcm1020Total) return 1;
    record.slot = getBits(frame, 36, 6);
    // Cast to signed before subtracting, so a raw 0 gives -7 and not a huge unsigned number. Five
    // bits cover -7 to 24.
    record.frequencyChannel = static_cast<int32_t>(getBits(frame, 42, 5)) - 7;
    record.bnMsb = getBits(frame, 63, 1);
    record.tb = getBits(frame, 65, 7);
    // Kilometre fields are given in metres.
    record.velocity[0] = getBitsSignMag(frame, 72, 24) * kP2_20 * 1000;
    // Each axis takes 24 + 27 + 5 = 56 bits, which is why the three groups start at 72, 128 and
    // 184. These fields are sign and magnitude, not two's complement as in the table above. A raw
    // position of 2048 is 1 km and is stored as 1000.
    record.position[0] = getBitsSignMag(frame, 96, 27) * kP2_11 * 1000;
    record.acceleration[0] = getBitsSignMag(frame, 123, 5) * kP2_30 * 1000;
    record.velocity[1] = getBitsSignMag(frame, 128, 24) * kP2_20 * 1000;
    record.position[1] = getBitsSignMag(frame, 152, 27) * kP2_11 * 1000;
    record.acceleration[1] = getBitsSignMag(frame, 179, 5) * kP2_30 * 1000;
    record.velocity[2] = getBitsSignMag(frame, 184, 24) * kP2_20 * 1000;
    record.position[2] = getBitsSignMag(frame, 208, 27) * kP2_11 * 1000;
    record.acceleration[2] = getBitsSignMag(frame, 235, 5) * kP2_30 * 1000;
    // Bit 240, between the last acceleration and this field, is not read, nor are bits 252 to 254
    // ahead of tauN. From 255 on the fields adjoin: 255 + 22 = 277 and 277 + 5 = 282.
    record.gammaN = getBitsSignMag(frame, 241, 11) * kP2_40;
    record.tauN = getBitsSignMag(frame, 255, 22) * kP2_30;
    record.deltaTauN = getBitsSignMag(frame, 277, 5) * kP2_30;
    record.ageDays = getBits(frame, 282, 5);
    return 0;
}

}  // namespace sarnel::rtcm
