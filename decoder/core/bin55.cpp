/*
 * Cuts checksummed binary frames out of the stream decoder's buffer and converts their fields into
 * a Bin55Record, addressed by byte offsets. The frame parser checks header, length and checksum,
 * then allocates a record, has it decoded and pushes it as a message. Decoding is driven by
 * tables: a row names a version range, a record offset, a frame offset and a conversion.
 * Hand-written steps around the tables handle packed digits, flag bits and values that older
 * versions send differently. The base part has to be decoded first, because the extension and
 * block steps read record fields it has filled.
 */
#include "decoder/core/bin55.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/saturating.h"
#include "decoder/core/stream_decoder.h"

namespace sarnel {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kArcsecToRad = 4.84813681109536e-6;
// Taken with g = 9.80147 m/s^2 and not the standard 9.80665, so replacing it by the standard value
// shifts the converted fields by about 0.05 percent.
constexpr double kMilliG = 0.00980147;

// How a frame field becomes a record field.
enum class Conv : std::uint8_t {
    F32,            // f32 widened to f64
    F32Deg,         // f32 degrees to f64 radians
    F64,            // f64 as is
    F64Deg,         // f64 degrees to radians
    I32Lat,         // i32 in 1e-7 degrees to f64 radians
    U32Milli,       // u32 x 0.001 to f64
    F32Arcsec,      // f32 arc seconds to f64 radians
    F32MilliG,      // f32 milli-g to f64 m/s^2
    F32Copy,        // f32 into an f32 field
    U32,            // u32 into a u32 field
    U16,            // u16 into a u16 field
    U8,             // byte into a u8 field
    NearestF64U32,  // f64 + 0.5 truncated into a u32 field
    NearestF32U32,  // f32 + 0.5 truncated into a u32 field
    NearestF32U8,   // f32 + 0.5 truncated into a u8 field
    TruncF32U32,    // f32 truncated into a u32 field
    TruncF32U8,     // f32 truncated into a u8 field
};

constexpr std::uint32_t kAnyVersion = std::numeric_limits<std::uint32_t>::max();

// One conversion for an inclusive range of versions. A record field can have several rows: offset
// 1440 is read as f64 degrees up to version 412 and as i32 from 413 on. Ranges of rows with the
// same record offset must not overlap, or the later row overwrites the earlier one.
struct FieldRow {
    std::uint32_t minVersion;  // the row applies when minVersion <= v <= maxVersion
    std::uint32_t maxVersion;
    std::uint16_t record;      // record offset
    std::uint16_t frame;       // frame offset (block rows: from the block's start)
    Conv conv;
};

// Base part, frame bytes 0 to 229, in every record.
constexpr FieldRow kBaseFields[] = {
    {0, kAnyVersion, 16, 14, Conv::U32Milli},
    {0, kAnyVersion, 24, 114, Conv::F32Deg},
    {0, kAnyVersion, 32, 118, Conv::F32Deg},
    {0, kAnyVersion, 40, 122, Conv::F32Deg},
    {0, kAnyVersion, 48, 126, Conv::F32},
    {0, kAnyVersion, 56, 130, Conv::F32},
    {0, kAnyVersion, 64, 134, Conv::F32},
    {0, kAnyVersion, 72, 138, Conv::F32Deg},
    {0, kAnyVersion, 80, 142, Conv::F32Deg},
    {0, kAnyVersion, 88, 146, Conv::F32Deg},
    {0, kAnyVersion, 96, 150, Conv::F32},
    {0, kAnyVersion, 104, 154, Conv::F32},
    {0, kAnyVersion, 112, 158, Conv::F32},
    {0, kAnyVersion, 172, 162, Conv::F32Copy},
    {0, kAnyVersion, 704, 42, Conv::F32},
    {0, kAnyVersion, 712, 46, Conv::F32},
    {0, kAnyVersion, 720, 50, Conv::F32},
    {0, kAnyVersion, 848, 182, Conv::F32},
    {0, kAnyVersion, 984, 30, Conv::F32Deg},
    {0, kAnyVersion, 992, 34, Conv::F32Deg},
    {0, kAnyVersion, 1000, 38, Conv::F32Deg},
    {0, kAnyVersion, 1296, 194, Conv::F32},
    {0, 412, 1440, 66, Conv::F64Deg},
    {413, kAnyVersion, 1440, 66, Conv::I32Lat},
    {0, 412, 1448, 74, Conv::F64},
    {413, kAnyVersion, 1448, 70, Conv::F32},
    {0, 412, 1456, 82, Conv::F64Deg},
    {413, kAnyVersion, 1456, 74, Conv::I32Lat},
    {0, kAnyVersion, 1608, 18, Conv::F32Deg},
    {0, kAnyVersion, 1616, 22, Conv::F32Deg},
    {0, kAnyVersion, 1624, 26, Conv::F32Deg},
    {0, kAnyVersion, 1776, 178, Conv::F32Deg},
    {0, kAnyVersion, 1808, 166, Conv::F32},
    {0, kAnyVersion, 1816, 170, Conv::F32},
    {0, kAnyVersion, 1824, 174, Conv::F32},
    {0, kAnyVersion, 2014, 226, Conv::TruncF32U8},
    {0, kAnyVersion, 2192, 186, Conv::F32},
    {0, kAnyVersion, 2208, 190, Conv::F32},
    {0, kAnyVersion, 2856, 222, Conv::F32},
    {0, kAnyVersion, 3064, 182, Conv::F32},
    {0, 412, 3072, 206, Conv::NearestF64U32},
    {413, kAnyVersion, 3072, 202, Conv::U32},
    {0, 412, 3080, 198, Conv::NearestF64U32},
    {413, kAnyVersion, 3080, 198, Conv::U32},
    {0, 412, 3084, 214, Conv::NearestF32U32},
    {413, kAnyVersion, 3084, 206, Conv::U32},
    {413, kAnyVersion, 3097, 210, Conv::U8},
    // Frame bytes 54 to 113 by version.
    {0, 412, 800, 54, Conv::F32Deg},
    {0, 412, 808, 58, Conv::F32},
    {0, 412, 816, 62, Conv::F32Deg},
    {0, 412, 1392, 90, Conv::F32Deg},
    {0, 412, 1400, 94, Conv::F32},
    {0, 412, 1408, 98, Conv::F32Deg},
    {0, 412, 2584, 102, Conv::F32Deg},
    {0, 412, 2592, 106, Conv::F32},
    {0, 412, 2600, 110, Conv::F32Deg},
    {413, 4251, 800, 54, Conv::I32Lat},
    {413, 4251, 808, 58, Conv::F32},
    {413, 4251, 816, 62, Conv::I32Lat},
    {4252, kAnyVersion, 1392, 54, Conv::I32Lat},
    {4252, kAnyVersion, 1400, 58, Conv::F32},
    {4252, kAnyVersion, 1408, 62, Conv::I32Lat},
    {421, 4259, 2264, 78, Conv::U32},
    {421, 4259, 2260, 82, Conv::U32},
    {4260, 4269, 2344, 78, Conv::I32Lat},
    {4260, 4269, 2360, 82, Conv::I32Lat},
    {4260, kAnyVersion, 2260, 86, Conv::TruncF32U32},
    {4270, kAnyVersion, 176, 78, Conv::U8},
    {413, 4259, 2584, 90, Conv::I32Lat},
    {413, 4259, 2592, 94, Conv::F32},
    {413, 4259, 2600, 98, Conv::I32Lat},
    {4270, kAnyVersion, 2344, 90, Conv::I32Lat},
    {4270, kAnyVersion, 2352, 94, Conv::F32},
    {4270, kAnyVersion, 2360, 98, Conv::I32Lat},
    {413, kAnyVersion, 2608, 102, Conv::I32Lat},
    {413, kAnyVersion, 2616, 106, Conv::F32},
    {413, kAnyVersion, 2624, 110, Conv::I32Lat},
};

// Extension, frame bytes 230 to 269 (271- and 467-byte frames).
constexpr FieldRow kExtensionFields[] = {
    {0, kAnyVersion, 2240, 230, Conv::F32},
    {0, kAnyVersion, 2248, 234, Conv::F32},
    {0, kAnyVersion, 2160, 238, Conv::F32},
    {0, kAnyVersion, 2176, 242, Conv::F32},
    {0, kAnyVersion, 2168, 249, Conv::U8},  // bytes of u32 at 246, most significant first
    {0, kAnyVersion, 2184, 248, Conv::U8},
    {0, kAnyVersion, 2200, 247, Conv::U8},
    {0, kAnyVersion, 2216, 246, Conv::U8},
    {406, kAnyVersion, 2228, 254, Conv::U16},
    {406, kAnyVersion, 2230, 258, Conv::U16},
    {406, kAnyVersion, 2234, 262, Conv::U16},
    {409, kAnyVersion, 2169, 269, Conv::U8},  // bytes of u32 at 266, most significant first
    {409, kAnyVersion, 2185, 268, Conv::U8},
    {409, kAnyVersion, 2201, 267, Conv::U8},
    {409, kAnyVersion, 2217, 266, Conv::U8},
};

// Block of 196 bytes (427- and 467-byte frames); frame offsets from its start b.
constexpr FieldRow kBlockFields[] = {
    {413, kAnyVersion, 1840, 0, Conv::U32Milli},
    {0, kAnyVersion, 1904, 4, Conv::F32Deg},
    {0, kAnyVersion, 1872, 8, Conv::F32},
    {0, kAnyVersion, 1880, 12, Conv::F32},
    {0, kAnyVersion, 1888, 16, Conv::F32},
    {0, kAnyVersion, 1848, 20, Conv::F64Deg},
    {0, kAnyVersion, 1856, 28, Conv::F64},
    {0, kAnyVersion, 1864, 36, Conv::F64Deg},
    {0, kAnyVersion, 2915, 44, Conv::NearestF32U8},
    {0, kAnyVersion, 2004, 52, Conv::F32Copy},
    {0, kAnyVersion, 2008, 56, Conv::TruncF32U8},
    {0, kAnyVersion, 2009, 60, Conv::TruncF32U8},
    {0, kAnyVersion, 1928, 64, Conv::F32},
    {0, kAnyVersion, 1936, 68, Conv::F32},
    {0, kAnyVersion, 1944, 72, Conv::F32},
    {0, kAnyVersion, 1952, 76, Conv::F32},
    {0, kAnyVersion, 1960, 80, Conv::F32},
    {0, kAnyVersion, 1968, 84, Conv::F32},
    {0, kAnyVersion, 1984, 88, Conv::F32Deg},
    {0, kAnyVersion, 1992, 92, Conv::F32Deg},
    {0, 412, 2464, 96, Conv::F32},
    {413, kAnyVersion, 2464, 96, Conv::U32Milli},
    {0, kAnyVersion, 1488, 100, Conv::F32Arcsec},
    {0, kAnyVersion, 1496, 104, Conv::F32Arcsec},
    {0, kAnyVersion, 1504, 108, Conv::F32Arcsec},
    {0, kAnyVersion, 1512, 112, Conv::F32MilliG},
    {0, kAnyVersion, 1520, 116, Conv::F32MilliG},
    {0, kAnyVersion, 1528, 120, Conv::F32MilliG},
    {0, kAnyVersion, 912, 124, Conv::F32Deg},
    {0, kAnyVersion, 920, 128, Conv::F32Deg},
    {0, kAnyVersion, 880, 132, Conv::F32},
    {0, kAnyVersion, 888, 136, Conv::F32},
    {0, kAnyVersion, 896, 140, Conv::F32},
    {0, kAnyVersion, 1736, 144, Conv::F32Deg},
    {0, kAnyVersion, 1744, 148, Conv::F32Deg},
    {0, kAnyVersion, 1752, 152, Conv::F32Deg},
    {0, kAnyVersion, 936, 156, Conv::F32},
    {0, kAnyVersion, 944, 160, Conv::F32},
    {0, kAnyVersion, 952, 164, Conv::F32},
    {0, kAnyVersion, 1360, 168, Conv::F32},
    {0, kAnyVersion, 1376, 172, Conv::F32},
    {0, kAnyVersion, 1384, 176, Conv::F32},
    {0, kAnyVersion, 2880, 180, Conv::NearestF32U32},
    {0, kAnyVersion, 2908, 184, Conv::NearestF32U32},
    {0, kAnyVersion, 3056, 188, Conv::F32},
};

// Copies with memcpy because offsets such as 14 and 114 are not multiples of 4, where a cast
// pointer would be a misaligned read. The bytes are taken in the machine's own order, and the
// caller must make sure that offset plus the size of T stays inside the frame.
template <typename T>
T get(const std::uint8_t* frame, std::size_t offset) {
    T v;
    std::memcpy(&v, frame + offset, sizeof v);
    return v;
}

// The type named at the call sets how many bytes are written, so it must match the width of the
// record field: a double fills 8 bytes, a std::uint8_t one.
template <typename T>
void put(Bin55Record& r, std::size_t offset, T v) {
    std::memcpy(r.bytes + offset, &v, sizeof v);
}

void apply(const FieldRow& row, std::size_t frameOffset, const std::uint8_t* frame, Bin55Record& r) {
    const std::size_t at = row.record;
    switch (row.conv) {
    case Conv::F32: put<double>(r, at, get<float>(frame, frameOffset)); break;
    case Conv::F32Deg: put<double>(r, at, static_cast<double>(get<float>(frame, frameOffset)) * kDegToRad); break;
    case Conv::F64: put<double>(r, at, get<double>(frame, frameOffset)); break;
    case Conv::F64Deg: put<double>(r, at, get<double>(frame, frameOffset) * kDegToRad); break;
    // 900000000 becomes 90 degrees and then 1.5708 radians.
    case Conv::I32Lat: put<double>(r, at, get<std::int32_t>(frame, frameOffset) * 1e-7 * kDegToRad); break;
    case Conv::U32Milli: put<double>(r, at, get<std::uint32_t>(frame, frameOffset) * 0.001); break;
    case Conv::F32Arcsec: put<double>(r, at, static_cast<double>(get<float>(frame, frameOffset)) * kArcsecToRad); break;
    case Conv::F32MilliG: put<double>(r, at, static_cast<double>(get<float>(frame, frameOffset)) * kMilliG); break;
    case Conv::F32Copy: put<float>(r, at, get<float>(frame, frameOffset)); break;
    case Conv::U32: put<std::uint32_t>(r, at, get<std::uint32_t>(frame, frameOffset)); break;
    case Conv::U16: put<std::uint16_t>(r, at, get<std::uint16_t>(frame, frameOffset)); break;
    case Conv::U8: put<std::uint8_t>(r, at, frame[frameOffset]); break;
    case Conv::NearestF64U32: put<std::uint32_t>(r, at, saturatingNearest<std::uint32_t>(get<double>(frame, frameOffset))); break;
    case Conv::NearestF32U32: put<std::uint32_t>(r, at, saturatingNearest<std::uint32_t>(get<float>(frame, frameOffset))); break;
    case Conv::NearestF32U8: put<std::uint8_t>(r, at, saturatingNearest<std::uint8_t>(get<float>(frame, frameOffset))); break;
    case Conv::TruncF32U32: put<std::uint32_t>(r, at, saturatingTrunc<std::uint32_t>(get<float>(frame, frameOffset))); break;
    case Conv::TruncF32U8: put<std::uint8_t>(r, at, saturatingTrunc<std::uint8_t>(get<float>(frame, frameOffset))); break;
    }
}

// Applies the rows in table order, skipping those outside the version range. base is 0 for the
// base part and the extension and the block's start for the block, so a block row with frame
// offset 20 reads frame byte 290 when the block starts at 270.
template <std::size_t N>
void applyTable(const FieldRow (&rows)[N], std::uint32_t version, std::size_t base, const std::uint8_t* frame,
                Bin55Record& r) {
    for (const FieldRow& row : rows) {
        if (version >= row.minVersion && version <= row.maxVersion) {
            apply(row, base + row.frame, frame, r);
        }
    }
}

void decodeBase(const std::uint8_t* frame, std::uint32_t version, Bin55Record& r) {
    // The word holds the version times 100 plus a minor part: 426012 gives version 4260, which the
    // caller has already divided out, and minor 12.
    const std::uint32_t versionWord = get<std::uint32_t>(frame, 10);
    put<std::uint32_t>(r, kBin55Version, version);
    put<std::uint16_t>(r, kBin55VersionMinor, static_cast<std::uint16_t>(versionWord % 100));
    applyTable(kBaseFields, version, 0, frame, r);

    // Packed decimal digits of the rounded value: hundreds in bits 8 and up,
    // tens in bits 4 to 7, units in bits 0 to 3.
    std::int32_t n = saturatingNearest<std::int32_t>(get<float>(frame, 218));
    // For 127.6 n is 128 and packed is 1 * 256 + 2 * 16 + 8 = 296, which is 0x128. The hundreds
    // are not cut to one digit, so the sum is formed in 64 bits: n / 100 * 256 can pass the range
    // of a 32-bit int.
    std::int64_t packed = static_cast<std::int64_t>(n / 100) * 256 + ((n / 10) % 10) * 16 + (n % 10);
    put<std::uint32_t>(r, 2000, static_cast<std::uint32_t>(packed));

    const std::uint32_t status = bin55Field<std::uint32_t>(r, kBin55StatusWord);
    put<std::uint8_t>(r, 2012, static_cast<std::uint8_t>((status >> 2) & 1));
    put<std::uint8_t>(r, 2013, static_cast<std::uint8_t>((status >> 3) & 1));
    put<std::uint8_t>(r, 2259, static_cast<std::uint8_t>((status >> 4) & 1));

    std::memcpy(r.bytes + 2152, r.bytes + kBin55TimeOfWeek, 8);
    // The fraction is cut off, not rounded: 12345 in the frame becomes 1234.
    put<std::uint64_t>(r, 3032, saturatingTrunc<std::uint64_t>(get<std::uint32_t>(frame, 6) * 0.1));

    if (version >= 413) {
        // From version 413 the base table fills 2608, 2616 and 2624, and the same three values are
        // repeated here. Older versions have no rows for those offsets, which is why the copy is
        // conditional.
        std::memcpy(r.bytes + 1416, r.bytes + 2608, 8);
        std::memcpy(r.bytes + 1424, r.bytes + 2616, 8);
        std::memcpy(r.bytes + 1432, r.bytes + 2624, 8);
    }
}

// Handles three generations of the sign flags. Before 406 they are worked out from the values,
// from 406 to 408 one bit serves all four, and from 409 on the table has already copied a byte for
// each. decodeBase must have run, because two of the signed values, at 2192 and 2208, come from
// the base part.
void decodeExtension(const std::uint8_t* frame, std::uint32_t version, Bin55Record& r) {
    applyTable(kExtensionFields, version, 0, frame, r);
    const std::uint32_t flags = get<std::uint32_t>(frame, 250);
    put<std::uint8_t>(r, 2256, static_cast<std::uint8_t>((flags >> 2) & 1));
    put<std::uint8_t>(r, 2257, static_cast<std::uint8_t>((flags >> 1) & 1));
    put<std::uint8_t>(r, 2258, static_cast<std::uint8_t>(flags & 1));

    constexpr std::size_t kSignFlags[4] = {2169, 2185, 2201, 2217};
    constexpr std::size_t kSignedValues[4] = {2160, 2176, 2192, 2208};
    if (version < 406) {
        // The table reads these three from the frame only from version 406 on, so older frames get
        // constants.
        put<std::uint16_t>(r, 2228, 340);
        put<std::uint16_t>(r, 2230, 354);
        put<std::uint16_t>(r, 2234, 86);
        for (int i = 0; i < 4; ++i) {
            double v = bin55Field<double>(r, kSignedValues[i]);
            // -3.5 gives flag 1 and is stored back as 3.5. Zero also gives flag 1, while a NaN
            // compares false and gives 0.
            put<std::uint8_t>(r, kSignFlags[i], v <= 0 ? 1 : 0);
            put<double>(r, kSignedValues[i], std::fabs(v));
        }
    } else if (version <= 408) {
        const std::uint8_t bit0 = static_cast<std::uint8_t>(get<std::uint32_t>(frame, 266) & 1);
        for (std::size_t at : kSignFlags) {
            put<std::uint8_t>(r, at, bit0);
        }
    }
}

// b is where the block starts in the frame. Versions before 413 also need the time of week that
// decodeBase has put into the record.
void decodeBlock(const std::uint8_t* frame, std::uint32_t version, std::size_t b, Bin55Record& r) {
    if (version < 413) {
        // The block's time counts within 10,000 s; the base part's time of
        // week gives the tens of thousands.
        double x = bin55Field<double>(r, kBin55TimeOfWeek);
        // With x = 345678.9 the part from 10,000 s up is 340000, so a block time of 5679.0 becomes
        // 345679.0. The table's row for 1840 starts at version 413 and leaves this result alone.
        put<double>(r, 1840, static_cast<double>(get<float>(frame, b)) + x - std::fmod(x, 10000.0));
    }
    applyTable(kBlockFields, version, b, frame, r);
    constexpr std::size_t kPositionAndVelocity[6] = {1848, 1856, 1864, 1872, 1880, 1888};
    bool anyNan = false;
    for (std::size_t at : kPositionAndVelocity) {
        anyNan = anyNan || std::isnan(bin55Field<double>(r, at));
    }
    // One NaN clears the six fields together, so the record does not hold a mix of numbers and NaN
    // for position and velocity.
    if (anyNan) {
        for (std::size_t at : kPositionAndVelocity) {
            put<double>(r, at, 0.0);
        }
    }
}

// Header test: byte 1 0xAA, byte 2 one of the length bytes, byte 3 0 or 1,
// bytes 4 and 5 zero.
bool bin55HeaderFits(const StreamDecoder& d) {
    const std::uint8_t b2 = d.byteAt(2);
    return d.byteAt(1) == 0xAA && (b2 == 0x08 || b2 == 0xA4 || b2 == 0xCC || b2 == 0xE0) && d.byteAt(3) < 2 &&
           d.byteAt(4) == 0 && d.byteAt(5) == 0;
}

// Drops one byte and returns to the search, so a frame that begins inside the rejected bytes can
// still be found. The 1 tells the caller that input was consumed.
int skipOneByte(StreamDecoder& d) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

}  // namespace

// Adds bytes 2 to payloadLength + 5, which are the last four header bytes and the payload, and
// keeps the low 8 bits. For a payload of 264 these are bytes 2 to 269, and the stored checksum
// follows at 270.
std::uint8_t bin55Checksum(const std::uint8_t* frame, std::uint32_t payloadLength) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 2; i < payloadLength + 6; ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint8_t>(sum);
}

// The frame length alone decides which parts are present, and the version which rows apply. Does
// not clear r, so a field without a matching row keeps what it held before the call.
void decodeBin55Msg(const std::uint8_t* frame, std::uint32_t frameLength, Bin55Record& r) {
    const std::uint32_t version = get<std::uint32_t>(frame, 10) / 100;
    decodeBase(frame, version, r);
    if (frameLength == kBin55ExtensionFrame || frameLength == kBin55FullFrame) {
        decodeExtension(frame, version, r);
    }
    // The block follows the base part directly at 230, or comes after the 40 bytes of the
    // extension at 270.
    if (frameLength == kBin55BlockFrame) {
        decodeBlock(frame, version, 230, r);
    } else if (frameLength == kBin55FullFrame) {
        decodeBlock(frame, version, 270, r);
    }
}

// Returns 0 when more bytes are needed, with nothing consumed, and 1 after skipping a byte or a
// whole frame.
int parseBin55Frame(StreamDecoder& d) {
    const std::uint32_t held = d.heldBytes();
    if (held < 6) {
        return 0;
    }
    if (!bin55HeaderFits(d)) {
        return skipOneByte(d);
    }
    // Byte 2 is the low and byte 3 the high half of the payload length: 0x08 and 1 give n = 264
    // and a frame of 271 bytes, with 6 header bytes and the checksum making up the 7.
    const std::uint32_t n = d.byteAt(2) | (static_cast<std::uint32_t>(d.byteAt(3)) << 8);
    const std::uint32_t frameLength = n + 7;
    if (held < frameLength) {
        return 0;
    }
    std::uint8_t* frame = d.frameBuffer;
    // The header test limits n to 0x1E0, so up to 487 bytes are copied and frameBuffer must have
    // room for them.
    d.copyOut(frame, 0, frameLength);
    if (bin55Checksum(frame, n) != frame[n + 6]) {
        return skipOneByte(d);
    }
    // The frame is consumed before it is decoded, which works because decoding reads the copy. A
    // frame with a matching checksum but another length is passed over without a message.
    d.skipBytes(static_cast<std::int32_t>(frameLength));
    d.framerState = kFramerSearch;
    if (frameLength == kBin55BaseFrame || frameLength == kBin55ExtensionFrame || frameLength == kBin55BlockFrame ||
        frameLength == kBin55FullFrame) {
        d.noteSeen(kIdBin55);
        auto* r = static_cast<Bin55Record*>(allocRecord(sizeof(Bin55Record)));
        if (r != nullptr) {
            decodeBin55Msg(frame, frameLength, *r);
            d.pushMsg(kIdBin55, r);  // whatever the output filter
        }
    }
    return 1;
}

}  // namespace sarnel
