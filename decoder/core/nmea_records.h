// Records of the standard NMEA sentences (ids 1 to 9, and 21 to 29 for the same
// sentences behind a tag block). Layouts are part of the library's interface:
// little-endian, byte-exact, pinned by the asserts below. Each record is
// allocated for one sentence, zeroed, pre-set by its init function and filled by
// its parser; text fields are NUL-terminated and cut to their width minus one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/include/sarnel.h"

namespace sarnel {

// The number of entries is kept in the uint8_t entryCount, so this limit cannot go above 255.
// Changing it also moves what follows: 96 entries of 26 bytes take 2496, which with the 30 bytes
// ahead of them puts reserved1 at 2526.
inline constexpr size_t kGsvMaxEntries = 96;
// Fixes the satellite entry's size: 8 bytes of its own fields plus 3 signals of 6 bytes make 26.
inline constexpr size_t kGsvMaxSignals = 3;
inline constexpr size_t kGsvMaxOverflow = 16;

// Made of single bytes only, so it needs no alignment and the slots pack without gaps. An unused
// slot holds 0xFF throughout.
struct GsvSignalEntry {
    uint8_t signalId;  // NMEA signal id of the GSV sentence, 0 when none
    uint8_t cn0;       // dB-Hz
    uint8_t reserved[4];
};
static_assert(sizeof(GsvSignalEntry) == 6);

struct GsvSatelliteEntry {
    uint8_t prn;
    uint8_t systemId;  // 1 GPS, 2 GLONASS, 3 Galileo, 4 BDS, 5 QZSS, 6 NavIC
    uint16_t azimuth;
    uint16_t elevation;
    // Starts at 0 rather than 0xFF, so a satellite counts as not used until something marks it.
    uint8_t used;  // listed by a GSA sentence of the epoch
    // Number of filled slots in signals, at most kGsvMaxSignals; 0 in the empty entry, so a loop
    // over it visits none of the 0xFF slots.
    uint8_t signalCount;
    GsvSignalEntry signals[kGsvMaxSignals];
};
// Entry i begins at byte 30 + 26 * i of the GSV record, so entry 2 is at byte 82.
static_assert(sizeof(GsvSatelliteEntry) == 26);
static_assert(offsetof(GsvSatelliteEntry, systemId) == 1);
static_assert(offsetof(GsvSatelliteEntry, azimuth) == 2);
static_assert(offsetof(GsvSatelliteEntry, elevation) == 4);
static_assert(offsetof(GsvSatelliteEntry, used) == 6);
static_assert(offsetof(GsvSatelliteEntry, signalCount) == 7);
static_assert(offsetof(GsvSatelliteEntry, signals) == 8);

// The one record here without a tagBlock flag: byte 0 is reserved and set to 0, so code that
// handles all records alike must not read or write a flag there.
struct GsvRecord {
    uint8_t reserved0;
    char timeText[19];
    GPSTIME gpsTime;
    uint8_t complete;
    uint8_t entryCount;
    GsvSatelliteEntry entries[kGsvMaxEntries];
    // Named tail bytes: the members add up to exactly 2528, so the compiler adds no padding of its
    // own between or after them.
    uint8_t reserved1[2];
};
static_assert(sizeof(GsvRecord) == 2528);
static_assert(offsetof(GsvRecord, timeText) == 1);
static_assert(offsetof(GsvRecord, gpsTime) == 20);
static_assert(offsetof(GsvRecord, complete) == 28);
static_assert(offsetof(GsvRecord, entryCount) == 29);
static_assert(offsetof(GsvRecord, entries) == 30);
static_assert(offsetof(GsvRecord, reserved1) == 2526);

// reserved0 brings gpsTime from byte 29 to 32, and reserved1 brings the first double from 42 to
// 48, a multiple of 8. A new field has to come out of the reserved bytes, or the offsets behind it
// move.
struct GgaRecord {
    uint8_t tagBlock;
    // Room for 16 characters and the NUL. The width differs between records (16 in RMC, 18 in GLL,
    // 19 in VTG), so take it from the field and not from another record.
    char timeText[17];
    UTCTIME utc;
    // Not written by the init function, so it stays at the 0 of the allocation until something
    // sets it.
    uint8_t timeValid;
    uint8_t reserved0[3];
    GPSTIME gpsTime;
    uint8_t quality;
    uint8_t satsUsed;
    uint8_t reserved1[6];
    // Longitude comes before latitude here, the reverse of their order in the NMEA sentence; RMC
    // and GLL do the same. GBS and GST keep latitude first.
    double longitude;
    double latitude;
    float hdop;
    float altitude;
    float geoidSeparation;
    float diffAge;
    uint16_t stationId;
    uint8_t reserved2[6];
};
static_assert(sizeof(GgaRecord) == 88);
static_assert(offsetof(GgaRecord, timeText) == 1);
static_assert(offsetof(GgaRecord, utc) == 18);
static_assert(offsetof(GgaRecord, timeValid) == 28);
static_assert(offsetof(GgaRecord, gpsTime) == 32);
static_assert(offsetof(GgaRecord, quality) == 40);
static_assert(offsetof(GgaRecord, satsUsed) == 41);
static_assert(offsetof(GgaRecord, longitude) == 48);
static_assert(offsetof(GgaRecord, latitude) == 56);
static_assert(offsetof(GgaRecord, hdop) == 64);
static_assert(offsetof(GgaRecord, altitude) == 68);
static_assert(offsetof(GgaRecord, geoidSeparation) == 72);
static_assert(offsetof(GgaRecord, diffAge) == 76);
static_assert(offsetof(GgaRecord, stationId) == 80);

// The binary times sit behind the position and speed fields, not ahead of them as in GGA, so time
// fields must be copied by name and not as one block.
struct RmcRecord {
    uint8_t tagBlock;
    char timeText[16];
    // Seven characters and the NUL, enough for the six digits of an RMC date.
    char dateText[8];
    uint8_t status;
    uint8_t mode;
    uint8_t reserved0[5];
    double longitude;
    double latitude;
    float speedKnots;
    float courseTrue;
    UTCTIME utc;
    uint8_t timeValid;
    uint8_t reserved1;
    GPSTIME gpsTime;
    // Takes the size from 76 to 80, the multiple of 8 that the doubles call for.
    uint8_t reserved2[4];
};
static_assert(sizeof(RmcRecord) == 80);
static_assert(offsetof(RmcRecord, timeText) == 1);
static_assert(offsetof(RmcRecord, dateText) == 17);
static_assert(offsetof(RmcRecord, status) == 25);
static_assert(offsetof(RmcRecord, mode) == 26);
static_assert(offsetof(RmcRecord, longitude) == 32);
static_assert(offsetof(RmcRecord, latitude) == 40);
static_assert(offsetof(RmcRecord, speedKnots) == 48);
static_assert(offsetof(RmcRecord, courseTrue) == 52);
static_assert(offsetof(RmcRecord, utc) == 56);
static_assert(offsetof(RmcRecord, timeValid) == 66);
static_assert(offsetof(RmcRecord, gpsTime) == 68);

// Here utc comes ahead of the text: it begins at byte 2, and timeText runs from 14 up to gpsTime
// at 32.
struct GllRecord {
    uint8_t tagBlock;
    uint8_t reserved0;
    UTCTIME utc;
    uint8_t timeValid;
    uint8_t reserved1;
    char timeText[18];
    GPSTIME gpsTime;
    double longitude;
    double latitude;
    uint8_t status;
    uint8_t mode;
    uint8_t reserved2[6];
};
static_assert(sizeof(GllRecord) == 64);
static_assert(offsetof(GllRecord, utc) == 2);
static_assert(offsetof(GllRecord, timeValid) == 12);
static_assert(offsetof(GllRecord, timeText) == 14);
static_assert(offsetof(GllRecord, gpsTime) == 32);
static_assert(offsetof(GllRecord, longitude) == 40);
static_assert(offsetof(GllRecord, latitude) == 48);
static_assert(offsetof(GllRecord, status) == 56);
static_assert(offsetof(GllRecord, mode) == 57);

// Carries the time only as text and GPS time; there is no utc or timeValid, and the same holds for
// VTG and GSV.
struct GsaRecord {
    uint8_t tagBlock;
    uint8_t reserved0[3];
    // Four bytes wide, against one byte in GSV and GBS. It starts at 0, so hasNoValue does not
    // report it as absent.
    uint32_t systemId;
    char timeText[16];
    uint8_t autoMode;
    uint8_t fixType;
    uint8_t reserved1[2];
    GPSTIME gpsTime;
    float pdop;
    float hdop;
    float vdop;
    uint8_t prnCount;
    // Twelve, as many satellite slots as a GSA sentence has. Only the first prnCount values count;
    // the init function leaves the array at the allocation's zeros.
    uint8_t prns[12];
    uint8_t reserved2[3];
};
static_assert(sizeof(GsaRecord) == 64);
static_assert(offsetof(GsaRecord, systemId) == 4);
static_assert(offsetof(GsaRecord, timeText) == 8);
static_assert(offsetof(GsaRecord, autoMode) == 24);
static_assert(offsetof(GsaRecord, fixType) == 25);
static_assert(offsetof(GsaRecord, gpsTime) == 28);
static_assert(offsetof(GsaRecord, pdop) == 36);
static_assert(offsetof(GsaRecord, hdop) == 40);
static_assert(offsetof(GsaRecord, vdop) == 44);
static_assert(offsetof(GsaRecord, prnCount) == 48);
static_assert(offsetof(GsaRecord, prns) == 49);

// Has no double, so its size only has to suit four-byte fields: 28 bytes, four floats, the mode
// and three reserved bytes make 48.
struct VtgRecord {
    uint8_t tagBlock;
    char timeText[19];
    GPSTIME gpsTime;
    float courseTrue;
    float courseMagnetic;
    float speedKnots;
    float speedKmh;
    uint8_t mode;
    uint8_t reserved[3];
};
static_assert(sizeof(VtgRecord) == 48);
static_assert(offsetof(VtgRecord, timeText) == 1);
static_assert(offsetof(VtgRecord, gpsTime) == 20);
static_assert(offsetof(VtgRecord, courseTrue) == 28);
static_assert(offsetof(VtgRecord, courseMagnetic) == 32);
static_assert(offsetof(VtgRecord, speedKnots) == 36);
static_assert(offsetof(VtgRecord, speedKmh) == 40);
static_assert(offsetof(VtgRecord, mode) == 44);

// failedSat and the reserved bytes fill 52 to 55 so that bias starts on a multiple of 4. An absent
// error or bias is a NaN, which has to be tested with hasNoValue, as comparing it with == is
// false.
struct GbsRecord {
    uint8_t tagBlock;
    char timeText[17];
    UTCTIME utc;
    uint8_t timeValid;
    uint8_t reserved0[3];
    GPSTIME gpsTime;
    float errLatitude;
    float errLongitude;
    float errAltitude;
    uint8_t failedSat;
    uint8_t reserved1;  // pre-set 0xFF
    uint8_t reserved2[2];
    float bias;
    float biasSd;
    uint8_t systemId;
    uint8_t signalId;
    uint8_t reserved3[2];
};
static_assert(sizeof(GbsRecord) == 68);
static_assert(offsetof(GbsRecord, utc) == 18);
static_assert(offsetof(GbsRecord, timeValid) == 28);
static_assert(offsetof(GbsRecord, gpsTime) == 32);
static_assert(offsetof(GbsRecord, errLatitude) == 40);
static_assert(offsetof(GbsRecord, errLongitude) == 44);
static_assert(offsetof(GbsRecord, errAltitude) == 48);
static_assert(offsetof(GbsRecord, failedSat) == 52);
static_assert(offsetof(GbsRecord, reserved1) == 53);
static_assert(offsetof(GbsRecord, bias) == 56);
static_assert(offsetof(GbsRecord, biasSd) == 60);
static_assert(offsetof(GbsRecord, systemId) == 64);
static_assert(offsetof(GbsRecord, signalId) == 65);

// The seven floats run from byte 40 to the end, 40 + 7 * 4 = 68, so there is no reserved tail to
// take a new field from.
struct GstRecord {
    uint8_t tagBlock;
    char timeText[17];
    UTCTIME utc;
    uint8_t timeValid;
    uint8_t reserved0[3];
    GPSTIME gpsTime;
    float rmsResidual;
    float semiMajor;
    float semiMinor;
    float orientation;
    float sdLatitude;
    float sdLongitude;
    float sdAltitude;
};
static_assert(sizeof(GstRecord) == 68);
static_assert(offsetof(GstRecord, utc) == 18);
static_assert(offsetof(GstRecord, timeValid) == 28);
static_assert(offsetof(GstRecord, gpsTime) == 32);
static_assert(offsetof(GstRecord, rmsResidual) == 40);
static_assert(offsetof(GstRecord, semiMajor) == 44);
static_assert(offsetof(GstRecord, semiMinor) == 48);
static_assert(offsetof(GstRecord, orientation) == 52);
static_assert(offsetof(GstRecord, sdLatitude) == 56);
static_assert(offsetof(GstRecord, sdLongitude) == 60);
static_assert(offsetof(GstRecord, sdAltitude) == 64);

// The first 40 bytes are laid out as in GGA, GBS and GST, so a change to the time fields of one
// breaks that match.
struct ZdaRecord {
    uint8_t tagBlock;
    char timeText[17];
    UTCTIME utc;
    uint8_t timeValid;
    uint8_t reserved0[3];
    GPSTIME gpsTime;
    uint8_t zoneHours;
    uint8_t zoneMinutes;
    uint8_t reserved1[2];
};
static_assert(sizeof(ZdaRecord) == 44);
static_assert(offsetof(ZdaRecord, utc) == 18);
static_assert(offsetof(ZdaRecord, timeValid) == 28);
static_assert(offsetof(ZdaRecord, gpsTime) == 32);
static_assert(offsetof(ZdaRecord, zoneHours) == 40);
static_assert(offsetof(ZdaRecord, zoneMinutes) == 41);

// Pre-sets of zeroed records: every field at its no-value bytes.
void initGsvRecord(GsvRecord& r);
// Meant for a record just zeroed: a second call on a used record resets the numbers but leaves the
// old text and timeValid in place.
void initGgaRecord(GgaRecord& r);
void initRmcRecord(RmcRecord& r);
void initGllRecord(GllRecord& r);
void initGsaRecord(GsaRecord& r);
void initVtgRecord(VtgRecord& r);
void initGbsRecord(GbsRecord& r);
void initGstRecord(GstRecord& r);
void initZdaRecord(ZdaRecord& r);

// The empty satellite entry: bytes 0 to 5 and 8 to 25 0xFF, bytes 6 and 7 zero.
const GsvSatelliteEntry& emptyGsvSatelliteEntry();

}  // namespace sarnel
