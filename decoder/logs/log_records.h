// Records of the receiver logs. A record parsed from a text log is the byte
// image of the same log's binary frame without its CRC: a 24-byte (text header
// form A) or 28-byte (form B) binary header, then the binary body. Layouts are
// part of the library's interface: packed, little-endian, byte-exact, pinned by
// the asserts below. Each record is allocated zeroed for one log, filled by its
// parser and queued under the log's id (see log_dispatch.h); the caller who
// takes it releases it with GNSSFreeMem.
//
// A binary frame (AA 44 12 or AA 44 B5) is queued as received instead: header,
// body and the 4-byte CRC trailer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sarnel {

#pragma pack(push, 1)

// Binary header built from text header form A ("#NAME,idle,timeref,timestatus,
// week,ms,t1,t2,t3,t4;").
struct LogHeader24 {
    // The first two sync bytes are the same in both header forms, so the third decides the layout:
    // B5 means this 24-byte form, 12 the 28-byte LogHeader28. A reader has to test it before using
    // anything behind it, because byte 3 is the idle value here and the header length there.
    uint8_t sync[3];  // AA 44 B5
    uint8_t idle;     // idle value truncated toward zero
    uint16_t messageId;
    // Counts body bytes only, without the header. A BestNavRecord stores 120 and has 24 header
    // bytes in front, 144 in total. Sixteen bits are enough for the largest table behind this
    // header, OBSVM with 432 entries: 4 + 40 * 432 = 17284.
    uint16_t messageLength;
    // An unknown word needs a code of its own because 0 already means GPS. For the same reason a
    // zeroed header that was not filled reads as GPS time.
    uint8_t timeReference;  // 0 GPS, 1 BDS1, 2 BDS2, 0xFF a word the table does not hold
    uint8_t timeStatus;
    uint16_t week;
    uint32_t milliseconds;
    // The trailing values take 4, 1, 1 and 2 bytes here, against 4, 2 and 2 in LogHeader28. Both
    // sets add up to 8 bytes, but trailing2 differs in width, so converting between the forms has
    // to go member by member.
    uint32_t trailing1;
    uint8_t trailing2;
    uint8_t trailing3;
    uint16_t trailing4;
};
// The size check alone would miss two members of equal width trading places, such as messageLength
// and week, so the offset checks after it pin the order too. When one of these asserts fails, the
// struct no longer matches the binary frame, and the struct is what has to change, not the number.
static_assert(sizeof(LogHeader24) == 24);
static_assert(offsetof(LogHeader24, idle) == 3);
static_assert(offsetof(LogHeader24, messageId) == 4);
static_assert(offsetof(LogHeader24, messageLength) == 6);
static_assert(offsetof(LogHeader24, timeReference) == 8);
static_assert(offsetof(LogHeader24, timeStatus) == 9);
static_assert(offsetof(LogHeader24, week) == 10);
static_assert(offsetof(LogHeader24, milliseconds) == 12);
static_assert(offsetof(LogHeader24, trailing1) == 16);
static_assert(offsetof(LogHeader24, trailing2) == 20);
static_assert(offsetof(LogHeader24, trailing3) == 21);
static_assert(offsetof(LogHeader24, trailing4) == 22);

// Binary header built from text header form B ("#NAME,port,sequence,idle,
// timestatus,week,seconds,t1,t2,t3;").
struct LogHeader28 {
    uint8_t sync[3];       // AA 44 12
    // Lets a reader of this form find the body without knowing the struct: the body starts
    // headerLength bytes after the first sync byte.
    uint8_t headerLength;  // 28
    uint16_t messageId;
    uint8_t messageType;  // 0
    uint8_t port;
    // Body bytes only, as in LogHeader24, but at offset 8 instead of 6, since the message type and
    // port come first. The largest value a table here can need is RANGE with 432 entries: 4 + 44 *
    // 432 = 19012, which fits 16 bits.
    uint16_t messageLength;
    uint16_t sequence;
    uint8_t idle;  // idle value truncated toward zero
    uint8_t timeStatus;
    uint16_t week;
    // Parts finer than a millisecond are dropped, not rounded: 12.3459 seconds gives 12345. A full
    // week is 604800000, well within 32 bits.
    uint32_t milliseconds;  // seconds of the week times 1000, truncated
    uint32_t trailing1;
    uint16_t trailing2;
    uint16_t trailing3;
};
static_assert(sizeof(LogHeader28) == 28);
static_assert(offsetof(LogHeader28, headerLength) == 3);
static_assert(offsetof(LogHeader28, messageId) == 4);
static_assert(offsetof(LogHeader28, messageType) == 6);
static_assert(offsetof(LogHeader28, port) == 7);
static_assert(offsetof(LogHeader28, messageLength) == 8);
static_assert(offsetof(LogHeader28, sequence) == 10);
static_assert(offsetof(LogHeader28, idle) == 12);
static_assert(offsetof(LogHeader28, timeStatus) == 13);
static_assert(offsetof(LogHeader28, week) == 14);
static_assert(offsetof(LogHeader28, milliseconds) == 16);
static_assert(offsetof(LogHeader28, trailing1) == 20);
static_assert(offsetof(LogHeader28, trailing2) == 24);
static_assert(offsetof(LogHeader28, trailing3) == 26);

// ---- AGRIC (id 11276) ----
struct AgricRecord {
    // Member names carry the position of the value in the text body, so value k of a run that
    // starts at a is element k - a. Body field 20, for example, is floats14to29[6], at byte 40 + 6
    // * 4 = 64. The other records with numbers in their member names mostly follow the same idea.
    LogHeader24 header;  // id 11276, length 232
    // A word of four or more characters fills the array and leaves no terminating zero, so read it
    // with a limit of four and not as a C string.
    char word[4];        // first four characters of body field 1, zero-padded
    uint8_t bytes2to13[12];
    float floats14to29[16];
    double doubles30to35[6];
    float floats36to41[6];
    // Starts at 176, a multiple of 8, but that is relative to the record. With packing set to 1
    // the type itself promises no alignment, so code should not form a double pointer to such a
    // member and expect it to be aligned.
    double doubles42to47[6];
    int32_t int48;
    float floats49to53[5];
    uint8_t bytes54to57[4];
};
static_assert(sizeof(AgricRecord) == 252);
static_assert(offsetof(AgricRecord, word) == 24);
static_assert(offsetof(AgricRecord, bytes2to13) == 28);
static_assert(offsetof(AgricRecord, floats14to29) == 40);
static_assert(offsetof(AgricRecord, doubles30to35) == 104);
static_assert(offsetof(AgricRecord, floats36to41) == 152);
static_assert(offsetof(AgricRecord, doubles42to47) == 176);
static_assert(offsetof(AgricRecord, int48) == 224);
static_assert(offsetof(AgricRecord, floats49to53) == 228);
static_assert(offsetof(AgricRecord, bytes54to57) == 248);

// ---- navigation solution logs (id 2118) ----
struct BestNavRecord {
    // Position and velocity solutions lie back to back in one body: 72 bytes up to
    // velSolutionStatus, then 48 bytes of velocity, which gives the length 120. The position part
    // has the same member widths in the same order as the body of BestPosRecord.
    LogHeader24 header;  // id by log name, length 120
    uint32_t posSolutionStatus;
    uint32_t posType;
    double position[3];
    float posReal4;
    uint32_t datum;
    float posReals8to10[3];
    // Exactly four characters with no room for a terminator; the same holds for the stationId
    // members of the other records.
    char stationId[4];
    float reals12and13[2];
    // These five bytes and the three of hexBytes make up 8, which puts velSolutionStatus at 96.
    // Resizing either array would shift the whole velocity part.
    uint8_t counts[5];
    uint8_t hexBytes[3];
    uint32_t velSolutionStatus;
    uint32_t velType;
    // The numbering restarts behind velType: values 1 and 2 here, 3 to 5 in velDoubles, then 6 and
    // 7.
    float velReals1and2[2];
    double velDoubles[3];
    float velReals6and7[2];
};
static_assert(sizeof(BestNavRecord) == 144);
static_assert(offsetof(BestNavRecord, posSolutionStatus) == 24);
static_assert(offsetof(BestNavRecord, posType) == 28);
static_assert(offsetof(BestNavRecord, position) == 32);
static_assert(offsetof(BestNavRecord, posReal4) == 56);
static_assert(offsetof(BestNavRecord, datum) == 60);
static_assert(offsetof(BestNavRecord, posReals8to10) == 64);
static_assert(offsetof(BestNavRecord, stationId) == 76);
static_assert(offsetof(BestNavRecord, reals12and13) == 80);
static_assert(offsetof(BestNavRecord, counts) == 88);
static_assert(offsetof(BestNavRecord, hexBytes) == 93);
static_assert(offsetof(BestNavRecord, velSolutionStatus) == 96);
static_assert(offsetof(BestNavRecord, velType) == 100);
static_assert(offsetof(BestNavRecord, velReals1and2) == 104);
static_assert(offsetof(BestNavRecord, velDoubles) == 112);
static_assert(offsetof(BestNavRecord, velReals6and7) == 136);

// ---- BDS ephemeris (id 60015) ----
struct BdsEphemRecord {
    // The header id depends on the log name and differs from the 60015 used for dispatch, so code
    // that looks at the record alone must expect 108 or 15.
    LogHeader24 header;  // id 108 ("#BDSEPHA,") or 15, length 232
    int32_t field1;
    // Follows a 4-byte integer directly, at offset 28. Without the packing a compiler that aligns
    // doubles to 8 would move it to 32 and shift everything behind it.
    double field2;
    int32_t fields3to7[5];
    double fields8to23[16];
    int32_t field24;
    // Body field 28 is element 3 of this array, at byte 188 + 3 * 8 = 212. The integer field24 in
    // front is why the run of doubles is split in two.
    double fields25to30[6];
    uint32_t flag31;  // 1 for "TRUE"
    double fields32and33[2];
};
static_assert(sizeof(BdsEphemRecord) == 256);
static_assert(offsetof(BdsEphemRecord, field1) == 24);
static_assert(offsetof(BdsEphemRecord, field2) == 28);
static_assert(offsetof(BdsEphemRecord, fields3to7) == 36);
static_assert(offsetof(BdsEphemRecord, fields8to23) == 56);
static_assert(offsetof(BdsEphemRecord, field24) == 184);
static_assert(offsetof(BdsEphemRecord, fields25to30) == 188);
static_assert(offsetof(BdsEphemRecord, flag31) == 236);
static_assert(offsetof(BdsEphemRecord, fields32and33) == 240);

// ---- GPS and BDS ionosphere (ids 60018, 60019) ----
struct IonoParamsRecord {
    // Two kinds of log share this layout, so the struct type alone does not say whether the
    // parameters are for GPS or BDS.
    LogHeader24 header;  // id 8 or 4, length 76
    double params[8];
    // The two 16-bit fields fill 88 to 91 and the two 32-bit ones 92 to 99, so the body is 64 + 4
    // + 8 = 76 bytes.
    uint16_t field9;
    uint16_t field10;
    uint32_t field11;
    uint32_t field12;
};
static_assert(sizeof(IonoParamsRecord) == 100);
static_assert(offsetof(IonoParamsRecord, params) == 24);
static_assert(offsetof(IonoParamsRecord, field9) == 88);
static_assert(offsetof(IonoParamsRecord, field10) == 90);
static_assert(offsetof(IonoParamsRecord, field11) == 92);
static_assert(offsetof(IonoParamsRecord, field12) == 96);

// ---- Galileo ionosphere (id 60020) ----
struct GalIonoRecord {
    // The length covers the used part only: 24 + 33 = 57, which is where unused begins.
    // sizeof(GalIonoRecord) - 24 would give 76, so take the body size from the header and not from
    // the type.
    LogHeader24 header;  // id 9, length 33
    double params[3];
    uint8_t fields4to8[5];
    // Sits at 53, after five single bytes. Copy it out with memcpy or read it through the packed
    // struct; a plain uint32_t pointer to it would be misaligned.
    uint32_t field9;  // unaligned
    // Outside the declared length. It brings the record to 100 bytes, the same size as
    // IonoParamsRecord.
    uint8_t unused[43];
};
static_assert(sizeof(GalIonoRecord) == 100);
static_assert(offsetof(GalIonoRecord, params) == 24);
static_assert(offsetof(GalIonoRecord, fields4to8) == 48);
static_assert(offsetof(GalIonoRecord, field9) == 53);
static_assert(offsetof(GalIonoRecord, unused) == 57);

// ---- GPS and BDS UTC parameters (ids 60021, 60022) ----
struct UtcParamsRecord {
    // Shared by the GPS and BDS logs, so the type does not name the system. Galileo has a separate
    // record with another field order and 16 more bytes.
    LogHeader24 header;  // id 19 or 2012, length 48
    int32_t field1;
    int32_t field2;
    double field3;
    double field4;
    // Body field n is element n - 5, so field 10 is element 5 at byte 68, the last four bytes of
    // the 72-byte record.
    int32_t fields5to10[6];
};
static_assert(sizeof(UtcParamsRecord) == 72);
static_assert(offsetof(UtcParamsRecord, field1) == 24);
static_assert(offsetof(UtcParamsRecord, field2) == 28);
static_assert(offsetof(UtcParamsRecord, field3) == 32);
static_assert(offsetof(UtcParamsRecord, field4) == 40);
static_assert(offsetof(UtcParamsRecord, fields5to10) == 48);

// ---- Galileo UTC parameters (id 60023) ----
struct GalUtcRecord {
    LogHeader24 header;  // id 20, length 64
    // The doubles come in two pairs with six integers between them, so the body is 16 + 24 + 16 +
    // 8 = 64 bytes.
    double fields1and2[2];
    int32_t fields3to8[6];
    double fields9and10[2];
    int32_t field11;
    int32_t field12;
};
static_assert(sizeof(GalUtcRecord) == 88);
static_assert(offsetof(GalUtcRecord, fields1and2) == 24);
static_assert(offsetof(GalUtcRecord, fields3to8) == 40);
static_assert(offsetof(GalUtcRecord, fields9and10) == 64);
static_assert(offsetof(GalUtcRecord, field11) == 80);
static_assert(offsetof(GalUtcRecord, field12) == 84);

// ---- antenna status (id 52) ----
struct AntennaStatusRecord {
    LogHeader24 header;  // id 52, length 16
    // Zero stands for a word that was not recognised and is not the same as OFF, which is 1.
    // Testing for nonzero therefore does not tell whether power is on; compare with 3.
    uint32_t power[3];   // OFF 1, SHORT 2, ON 3, anything else 0
    int32_t value;
};
static_assert(sizeof(AntennaStatusRecord) == 40);
static_assert(offsetof(AntennaStatusRecord, power) == 24);
static_assert(offsetof(AntennaStatusRecord, value) == 36);

// ---- satellite status (id 1194) ----
inline constexpr uint32_t kSatStatusMaxEntries = 432;
// One table row of 16 bytes. The system codes have gaps (3, 4 and 8 are not listed), so do not use
// them as an index into a dense table.
struct SatStatusEntry {
    uint32_t system;  // GPS 0, GLONASS 1, SBAS 2, GALILEO 5, BEIDOU 6, QZSS 7, NAVIC 9
    // The number behind the plus sign is stored first although it comes second in the text: "9+5"
    // gives numberAfterPlus 5 and number 9.
    uint16_t numberAfterPlus;
    uint16_t number;
    uint32_t status;  // SatelliteStatus
    uint32_t value;
};
static_assert(sizeof(SatStatusEntry) == 16);
static_assert(offsetof(SatStatusEntry, numberAfterPlus) == 4);
static_assert(offsetof(SatStatusEntry, number) == 6);
static_assert(offsetof(SatStatusEntry, status) == 8);
static_assert(offsetof(SatStatusEntry, value) == 12);
// The struct reserves room for 432 entries, but only the first count of them belong to the log.
// With count 20 the length is 16 * 20 + 4 = 324, so the used image is 348 bytes out of 6940. Copy
// or send by header length, not by sizeof.
struct SatStatusRecord {
    LogHeader24 header;  // id 1194, length 16 * count + 4
    uint32_t count;
    SatStatusEntry entries[kSatStatusMaxEntries];
};
static_assert(sizeof(SatStatusRecord) == 6940);
static_assert(offsetof(SatStatusRecord, count) == 24);
static_assert(offsetof(SatStatusRecord, entries) == 28);

// ---- TIME (id 101) ----
struct TimeLogRecord {
    LogHeader28 header;  // id 101, length 44
    // Here VALID is 0, while in utcStatus below VALID is 1 and 0 is INVALID. The two need separate
    // tests; a shared "nonzero is good" check would be wrong for one of them.
    uint32_t clockStatus;  // VALID 0, CONVERGING 1, ITERATING 2, INVALID 3, ERROR 4
    double offsets[3];
    uint32_t field5;
    // Four values of one byte, which fill 60 to 63 so that field10 starts at 64.
    uint8_t fields6to9[4];
    uint32_t field10;
    uint32_t utcStatus;  // INVALID 0, VALID 1, WARNING 2
};
static_assert(sizeof(TimeLogRecord) == 72);
static_assert(offsetof(TimeLogRecord, clockStatus) == 28);
static_assert(offsetof(TimeLogRecord, offsets) == 32);
static_assert(offsetof(TimeLogRecord, field5) == 56);
static_assert(offsetof(TimeLogRecord, fields6to9) == 60);
static_assert(offsetof(TimeLogRecord, field10) == 64);
static_assert(offsetof(TimeLogRecord, utcStatus) == 68);

// ---- BESTXYZ (id 241) ----
struct BestXyzRecord {
    LogHeader28 header;  // id 241, length 112
    uint32_t posSolutionStatus;
    uint32_t posType;
    // Starts at 36, which is not a multiple of 8, so these doubles are unaligned within the
    // record. The velocity block repeats the same pattern from 72 on: status, type, three doubles,
    // three sigmas.
    double position[3];
    float positionSigma[3];
    uint32_t velSolutionStatus;
    uint32_t velType;
    double velocity[3];
    float velocitySigma[3];
    // These are four '0' characters, not zero bytes, so a test for an empty id by comparing the
    // first byte with 0 does not match.
    char stationId[4];  // always "0000"
    float velocityLatency;
    float differentialAge;
    float solutionAge;
    // From here on the last eight bytes have the same widths and order as the tails of
    // HeadingRecord and BestPosRecord.
    uint8_t satsTracked;
    uint8_t satsInSolution;
    uint8_t satsL1;
    uint8_t satsMultiFrequency;
    uint8_t reserved;
    uint8_t extendedStatus;
    uint8_t galileoBdsMask;
    uint8_t gpsGlonassMask;
};
static_assert(sizeof(BestXyzRecord) == 140);
static_assert(offsetof(BestXyzRecord, posSolutionStatus) == 28);
static_assert(offsetof(BestXyzRecord, posType) == 32);
static_assert(offsetof(BestXyzRecord, position) == 36);
static_assert(offsetof(BestXyzRecord, positionSigma) == 60);
static_assert(offsetof(BestXyzRecord, velSolutionStatus) == 72);
static_assert(offsetof(BestXyzRecord, velType) == 76);
static_assert(offsetof(BestXyzRecord, velocity) == 80);
static_assert(offsetof(BestXyzRecord, velocitySigma) == 104);
static_assert(offsetof(BestXyzRecord, stationId) == 116);
static_assert(offsetof(BestXyzRecord, velocityLatency) == 120);
static_assert(offsetof(BestXyzRecord, differentialAge) == 124);
static_assert(offsetof(BestXyzRecord, solutionAge) == 128);
static_assert(offsetof(BestXyzRecord, satsTracked) == 132);
static_assert(offsetof(BestXyzRecord, satsInSolution) == 133);
static_assert(offsetof(BestXyzRecord, satsL1) == 134);
static_assert(offsetof(BestXyzRecord, satsMultiFrequency) == 135);
static_assert(offsetof(BestXyzRecord, reserved) == 136);
static_assert(offsetof(BestXyzRecord, extendedStatus) == 137);
static_assert(offsetof(BestXyzRecord, galileoBdsMask) == 138);
static_assert(offsetof(BestXyzRecord, gpsGlonassMask) == 139);

// ---- FWINFO (id 11277) ----
inline constexpr uint32_t kFirmwareMaxComponents = 8;
// One entry is 4 + 129 + 66 + 5 * 33 = 364 bytes. The text arrays have fixed sizes, so a longer
// string has to be cut to fit; 129 bytes hold 128 characters and a terminator.
struct FirmwareComponent {
    uint32_t type;  // FirmwareComponentType
    char text1[129];
    char text2[66];
    char text3[33];
    char text4[33];
    char text5[33];
    char text6[33];
    char text7[33];
};
static_assert(sizeof(FirmwareComponent) == 364);
static_assert(offsetof(FirmwareComponent, text1) == 4);
static_assert(offsetof(FirmwareComponent, text2) == 133);
static_assert(offsetof(FirmwareComponent, text3) == 199);
static_assert(offsetof(FirmwareComponent, text4) == 232);
static_assert(offsetof(FirmwareComponent, text5) == 265);
static_assert(offsetof(FirmwareComponent, text6) == 298);
static_assert(offsetof(FirmwareComponent, text7) == 331);
// Holds at most eight components. Two of them give the length 4 + 2 * 364 = 732, and the second
// starts at 32 + 364 = 396.
struct FirmwareInfoRecord {
    LogHeader28 header;  // id 11277, length 4 + 364 * count
    uint32_t count;
    FirmwareComponent components[kFirmwareMaxComponents];
};
static_assert(sizeof(FirmwareInfoRecord) == 2944);
static_assert(offsetof(FirmwareInfoRecord, count) == 28);
static_assert(offsetof(FirmwareInfoRecord, components) == 32);

// ---- GPS ephemeris (id 7) ----
struct GpsEphemRecord {
    // Two log names lead to this layout, and the header id, 7 or 111, records which one it was.
    LogHeader28 header;  // id 7 ("#GPSEPHEM...") or 111, length 224
    uint32_t prn;
    double subframeTow;
    uint32_t health;
    uint32_t iode1;
    uint32_t iode2;
    uint32_t week;
    uint32_t zWeek;
    // From here to rightAscensionRate the doubles sit at offsets such as 60 and 68, off the 8-byte
    // grid, because an odd number of 4-byte fields comes first. Without packing there would be
    // four padding bytes before this member.
    double toe;
    // Holds the axis, whereas GalEphemerisRecord has its square root in sqrtA. Code that serves
    // both systems must square the Galileo value first: 5440.6 squared is about 29600128 metres.
    double semiMajorAxis;
    double meanMotionDiff;
    double meanAnomaly;
    double eccentricity;
    double argPerigee;
    // The six harmonic terms run cuc, cus, crc, crs, cic, cis, the same order as the harmonics
    // array of GalEphemerisRecord.
    double cuc;
    double cus;
    double crc;
    double crs;
    double cic;
    double cis;
    double inclination;
    double inclinationRate;
    double rightAscension;
    double rightAscensionRate;
    uint32_t iodc;
    double toc;
    double groupDelay;
    double clockBias;
    double clockDrift;
    double clockDriftRate;
    uint32_t antiSpoofing;  // 1 for "TRUE"
    // Follows the 4-byte antiSpoofing, so the last two doubles are at 236 and 244 and are
    // unaligned again, unlike toc at 192.
    double correctedMeanMotion;
    double userRangeAccuracy;
};
static_assert(sizeof(GpsEphemRecord) == 252);
static_assert(offsetof(GpsEphemRecord, prn) == 28);
static_assert(offsetof(GpsEphemRecord, subframeTow) == 32);
static_assert(offsetof(GpsEphemRecord, health) == 40);
static_assert(offsetof(GpsEphemRecord, iode1) == 44);
static_assert(offsetof(GpsEphemRecord, iode2) == 48);
static_assert(offsetof(GpsEphemRecord, week) == 52);
static_assert(offsetof(GpsEphemRecord, zWeek) == 56);
static_assert(offsetof(GpsEphemRecord, toe) == 60);
static_assert(offsetof(GpsEphemRecord, semiMajorAxis) == 68);
static_assert(offsetof(GpsEphemRecord, meanMotionDiff) == 76);
static_assert(offsetof(GpsEphemRecord, meanAnomaly) == 84);
static_assert(offsetof(GpsEphemRecord, eccentricity) == 92);
static_assert(offsetof(GpsEphemRecord, argPerigee) == 100);
static_assert(offsetof(GpsEphemRecord, cuc) == 108);
static_assert(offsetof(GpsEphemRecord, cus) == 116);
static_assert(offsetof(GpsEphemRecord, crc) == 124);
static_assert(offsetof(GpsEphemRecord, crs) == 132);
static_assert(offsetof(GpsEphemRecord, cic) == 140);
static_assert(offsetof(GpsEphemRecord, cis) == 148);
static_assert(offsetof(GpsEphemRecord, inclination) == 156);
static_assert(offsetof(GpsEphemRecord, inclinationRate) == 164);
static_assert(offsetof(GpsEphemRecord, rightAscension) == 172);
static_assert(offsetof(GpsEphemRecord, rightAscensionRate) == 180);
static_assert(offsetof(GpsEphemRecord, iodc) == 188);
static_assert(offsetof(GpsEphemRecord, toc) == 192);
static_assert(offsetof(GpsEphemRecord, groupDelay) == 200);
static_assert(offsetof(GpsEphemRecord, clockBias) == 208);
static_assert(offsetof(GpsEphemRecord, clockDrift) == 216);
static_assert(offsetof(GpsEphemRecord, clockDriftRate) == 224);
static_assert(offsetof(GpsEphemRecord, antiSpoofing) == 232);
static_assert(offsetof(GpsEphemRecord, correctedMeanMotion) == 236);
static_assert(offsetof(GpsEphemRecord, userRangeAccuracy) == 244);

// ---- GLONASS ephemeris (id 723) ----
struct GloEphemerisRecord {
    LogHeader28 header;  // id 723, length 144
    uint16_t slotOffset;
    // Unsigned, while GLONASS frequency channel numbers can be negative, so the stored value is
    // not to be taken for the channel number itself.
    uint16_t frequencyOffset;
    uint8_t satelliteType;
    // The reserved members are numbered by their place in the body: this is field 4, and fields 9
    // and 10 follow calendarDay. They have to stay even if unread, since they keep referenceWeek
    // at 34 and issue at 48.
    uint8_t reserved4;
    uint16_t referenceWeek;
    uint32_t referenceTime;
    uint32_t timeOffset;
    uint16_t calendarDay;
    uint8_t reserved9;
    uint8_t reserved10;
    uint32_t issue;
    uint32_t health;
    // Position, velocity and acceleration are three vectors of three doubles each, at 56, 80 and
    // 104, so one component is 24 bytes apart from its counterpart in the next vector.
    double position[3];
    double velocity[3];
    double lunisolarAcceleration[3];
    double clockCorrection;
    double signalTimeDifference;
    double frequencyCorrection;
    // Five 32-bit values close the record, from 152 to 171, after the last double. The body is 144
    // bytes: 28 before the vectors, 72 of vectors, 24 of corrections and these 20.
    uint32_t frameTime;
    uint32_t technologicalP;
    uint32_t accuracyIndex;
    uint32_t ageOfData;
    uint32_t flags;
};
static_assert(sizeof(GloEphemerisRecord) == 172);
static_assert(offsetof(GloEphemerisRecord, slotOffset) == 28);
static_assert(offsetof(GloEphemerisRecord, frequencyOffset) == 30);
static_assert(offsetof(GloEphemerisRecord, satelliteType) == 32);
static_assert(offsetof(GloEphemerisRecord, reserved4) == 33);
static_assert(offsetof(GloEphemerisRecord, referenceWeek) == 34);
static_assert(offsetof(GloEphemerisRecord, referenceTime) == 36);
static_assert(offsetof(GloEphemerisRecord, timeOffset) == 40);
static_assert(offsetof(GloEphemerisRecord, calendarDay) == 44);
static_assert(offsetof(GloEphemerisRecord, reserved9) == 46);
static_assert(offsetof(GloEphemerisRecord, reserved10) == 47);
static_assert(offsetof(GloEphemerisRecord, issue) == 48);
static_assert(offsetof(GloEphemerisRecord, health) == 52);
static_assert(offsetof(GloEphemerisRecord, position) == 56);
static_assert(offsetof(GloEphemerisRecord, velocity) == 80);
static_assert(offsetof(GloEphemerisRecord, lunisolarAcceleration) == 104);
static_assert(offsetof(GloEphemerisRecord, clockCorrection) == 128);
static_assert(offsetof(GloEphemerisRecord, signalTimeDifference) == 136);
static_assert(offsetof(GloEphemerisRecord, frequencyCorrection) == 144);
static_assert(offsetof(GloEphemerisRecord, frameTime) == 152);
static_assert(offsetof(GloEphemerisRecord, technologicalP) == 156);
static_assert(offsetof(GloEphemerisRecord, accuracyIndex) == 160);
static_assert(offsetof(GloEphemerisRecord, ageOfData) == 164);
static_assert(offsetof(GloEphemerisRecord, flags) == 168);

// ---- Galileo ephemeris (id 1122) ----
struct GalEphemerisRecord {
    LogHeader28 header;  // id 1122, length 220
    // The body starts with three 4-byte values and eight single bytes, 20 bytes in all, which puts
    // issueOfData at 48.
    uint32_t satelliteId;
    uint32_t fnavReceived;  // 1 for "TRUE"
    uint32_t inavReceived;  // 1 for "TRUE"
    uint8_t e1bHealth;
    uint8_t e5aHealth;
    uint8_t e5bHealth;
    uint8_t e1bValidity;
    uint8_t e5aValidity;
    uint8_t e5bValidity;
    uint8_t sisa;
    // Body field 11, a placeholder that completes the eight single bytes.
    uint8_t reserved11;
    uint32_t issueOfData;
    // A 32-bit integer here but a double in GpsEphemRecord, so the two ephemerides cannot be
    // copied into each other by block.
    uint32_t toe;
    double sqrtA;
    double meanMotionDiff;
    double meanAnomaly;
    double eccentricity;
    double argPerigee;
    // Element i lies at 96 + 8 * i, so crs, element 3, is at 120.
    double harmonics[6];  // cuc, cus, crc, crs, cic, cis
    double inclination;
    double inclinationRate;
    double rightAscension;
    double rightAscensionRate;
    // Each of the two navigation messages has its own reference time and three clock terms. Keep
    // them paired: fnavClock goes with fnavToc, inavClock with inavToc.
    uint32_t fnavToc;
    // Starts at 180, off the 8-byte grid, while the equally shaped inavClock starts at 208 on it.
    // Access that happens to work for one array may not for the other.
    double fnavClock[3];
    uint32_t inavToc;
    double inavClock[3];
    double bgdE1E5a;
    double bgdE1E5b;
};
static_assert(sizeof(GalEphemerisRecord) == 248);
static_assert(offsetof(GalEphemerisRecord, satelliteId) == 28);
static_assert(offsetof(GalEphemerisRecord, fnavReceived) == 32);
static_assert(offsetof(GalEphemerisRecord, inavReceived) == 36);
static_assert(offsetof(GalEphemerisRecord, e1bHealth) == 40);
static_assert(offsetof(GalEphemerisRecord, e5aHealth) == 41);
static_assert(offsetof(GalEphemerisRecord, e5bHealth) == 42);
static_assert(offsetof(GalEphemerisRecord, e1bValidity) == 43);
static_assert(offsetof(GalEphemerisRecord, e5aValidity) == 44);
static_assert(offsetof(GalEphemerisRecord, e5bValidity) == 45);
static_assert(offsetof(GalEphemerisRecord, sisa) == 46);
static_assert(offsetof(GalEphemerisRecord, reserved11) == 47);
static_assert(offsetof(GalEphemerisRecord, issueOfData) == 48);
static_assert(offsetof(GalEphemerisRecord, toe) == 52);
static_assert(offsetof(GalEphemerisRecord, sqrtA) == 56);
static_assert(offsetof(GalEphemerisRecord, meanMotionDiff) == 64);
static_assert(offsetof(GalEphemerisRecord, meanAnomaly) == 72);
static_assert(offsetof(GalEphemerisRecord, eccentricity) == 80);
static_assert(offsetof(GalEphemerisRecord, argPerigee) == 88);
static_assert(offsetof(GalEphemerisRecord, harmonics) == 96);
static_assert(offsetof(GalEphemerisRecord, inclination) == 144);
static_assert(offsetof(GalEphemerisRecord, inclinationRate) == 152);
static_assert(offsetof(GalEphemerisRecord, rightAscension) == 160);
static_assert(offsetof(GalEphemerisRecord, rightAscensionRate) == 168);
static_assert(offsetof(GalEphemerisRecord, fnavToc) == 176);
static_assert(offsetof(GalEphemerisRecord, fnavClock) == 180);
static_assert(offsetof(GalEphemerisRecord, inavToc) == 204);
static_assert(offsetof(GalEphemerisRecord, inavClock) == 208);
static_assert(offsetof(GalEphemerisRecord, bgdE1E5a) == 232);
static_assert(offsetof(GalEphemerisRecord, bgdE1E5b) == 240);

// ---- HEADING and HEADING2 (ids 971, 1335) ----
struct HeadingRecord {
    // HEADING and HEADING2 share this layout, each with a parser of its own.
    LogHeader28 header;  // id 971 or 1335, length 44
    uint32_t solutionStatus;
    uint32_t posType;
    float baselineLength;
    float heading;
    float pitch;
    // Body field 6, kept as a float between pitch and the sigmas. Removing it would move
    // headingSigma from 52 to 48.
    float reserved6;
    float headingSigma;
    float pitchSigma;
    char stationId[4];
    uint8_t satsTracked;
    uint8_t satsInSolution;
    uint8_t satsAboveMask;
    uint8_t satsAboveMaskMultiFrequency;
    // Body field 14; it holds the place between the four satellite counts and the status and mask
    // bytes.
    uint8_t reserved14;
    uint8_t extendedStatus;
    uint8_t galileoBdsMask;
    uint8_t gpsGlonassMask;
};
static_assert(sizeof(HeadingRecord) == 72);
static_assert(offsetof(HeadingRecord, solutionStatus) == 28);
static_assert(offsetof(HeadingRecord, posType) == 32);
static_assert(offsetof(HeadingRecord, baselineLength) == 36);
static_assert(offsetof(HeadingRecord, heading) == 40);
static_assert(offsetof(HeadingRecord, pitch) == 44);
static_assert(offsetof(HeadingRecord, reserved6) == 48);
static_assert(offsetof(HeadingRecord, headingSigma) == 52);
static_assert(offsetof(HeadingRecord, pitchSigma) == 56);
static_assert(offsetof(HeadingRecord, stationId) == 60);
static_assert(offsetof(HeadingRecord, satsTracked) == 64);
static_assert(offsetof(HeadingRecord, satsInSolution) == 65);
static_assert(offsetof(HeadingRecord, satsAboveMask) == 66);
static_assert(offsetof(HeadingRecord, satsAboveMaskMultiFrequency) == 67);
static_assert(offsetof(HeadingRecord, reserved14) == 68);
static_assert(offsetof(HeadingRecord, extendedStatus) == 69);
static_assert(offsetof(HeadingRecord, galileoBdsMask) == 70);
static_assert(offsetof(HeadingRecord, gpsGlonassMask) == 71);

// ---- INSPVA (id 507) ----
struct InsPvaLogRecord {
    LogHeader28 header;  // id 507, length 88
    // The body carries its own week and seconds besides those in the header. This week is 32 bits
    // wide and the seconds are a double, while the header has 16 bits and truncated milliseconds,
    // so fractions finer than a millisecond exist only here.
    uint32_t week;
    double seconds;
    double latitude;
    double longitude;
    double height;
    // The velocity order is north, east, up, so code that works in east-north-up must swap the
    // first two.
    double northVelocity;
    double eastVelocity;
    double upVelocity;
    double roll;
    double pitch;
    double azimuth;
    // Placed last, after ten doubles that start at 32: 32 + 10 * 8 = 112.
    uint32_t insStatus;
};
static_assert(sizeof(InsPvaLogRecord) == 116);
static_assert(offsetof(InsPvaLogRecord, week) == 28);
static_assert(offsetof(InsPvaLogRecord, seconds) == 32);
static_assert(offsetof(InsPvaLogRecord, latitude) == 40);
static_assert(offsetof(InsPvaLogRecord, longitude) == 48);
static_assert(offsetof(InsPvaLogRecord, height) == 56);
static_assert(offsetof(InsPvaLogRecord, northVelocity) == 64);
static_assert(offsetof(InsPvaLogRecord, eastVelocity) == 72);
static_assert(offsetof(InsPvaLogRecord, upVelocity) == 80);
static_assert(offsetof(InsPvaLogRecord, roll) == 88);
static_assert(offsetof(InsPvaLogRecord, pitch) == 96);
static_assert(offsetof(InsPvaLogRecord, azimuth) == 104);
static_assert(offsetof(InsPvaLogRecord, insStatus) == 112);

// ---- OBSVM (id 10) ----
inline constexpr uint32_t kObsvmMaxObservations = 432;
// A 40-byte row that resembles RangeObservation but is not interchangeable with it: the frequency
// comes before the PRN here, and the deviations and cn0 are 16-bit integers instead of floats.
struct ObsvmObservation {
    uint16_t frequency;
    // A text value of 145 is stored as 165, so the shifted range is 160 to 178. The bounds are
    // inclusive: 139 and 159 stay as they are.
    uint16_t prn;  // 140 to 158 stored raised by 20
    double pseudorange;
    double carrierPhase;
    uint16_t pseudorangeDeviation;
    uint16_t phaseDeviation;
    float doppler;
    uint16_t cn0;
    uint16_t reserved;
    float lockTime;
    uint32_t trackingStatus;
};
static_assert(sizeof(ObsvmObservation) == 40);
static_assert(offsetof(ObsvmObservation, prn) == 2);
static_assert(offsetof(ObsvmObservation, pseudorange) == 4);
static_assert(offsetof(ObsvmObservation, carrierPhase) == 12);
static_assert(offsetof(ObsvmObservation, pseudorangeDeviation) == 20);
static_assert(offsetof(ObsvmObservation, phaseDeviation) == 22);
static_assert(offsetof(ObsvmObservation, doppler) == 24);
static_assert(offsetof(ObsvmObservation, cn0) == 28);
static_assert(offsetof(ObsvmObservation, reserved) == 30);
static_assert(offsetof(ObsvmObservation, lockTime) == 32);
static_assert(offsetof(ObsvmObservation, trackingStatus) == 36);
struct ObsvmRecord {
    // The doubled idle byte is an exception among these records: an idle value of 45 is stored as
    // 90, where the other LogHeader24 records hold 45. Halve it before comparing.
    LogHeader24 header;  // id 10, length 4 + 40 * count; idle byte twice the idle value
    uint32_t count;
    ObsvmObservation observations[kObsvmMaxObservations];
};
static_assert(sizeof(ObsvmRecord) == 17308);
static_assert(offsetof(ObsvmRecord, count) == 24);
static_assert(offsetof(ObsvmRecord, observations) == 28);

// ---- position logs (ids 42, 47, 96, 6006, 57026) ----
struct BestPosRecord {
    // Five logs share this record, and the header id is what tells them apart once it has been
    // taken from the queue.
    LogHeader28 header;  // id by log name, length 72
    uint32_t solutionStatus;
    uint32_t posType;
    // Latitude, longitude and height start at 36 and are unaligned, because the 28-byte header and
    // two 4-byte codes come before them.
    double latitude;
    double longitude;
    double height;
    float undulation;
    uint32_t datum;
    float latitudeSigma;
    float longitudeSigma;
    float heightSigma;
    char stationId[4];
    // The two ages are floats between the station id and the eight closing bytes; BestXyzRecord
    // has velocityLatency in front of them.
    float differentialAge;
    float solutionAge;
    uint8_t satsTracked;
    uint8_t satsInSolution;
    uint8_t satsL1;
    uint8_t satsMultiFrequency;
    uint8_t reserved;
    uint8_t extendedStatus;
    uint8_t galileoBdsMask;
    uint8_t gpsGlonassMask;
};
static_assert(sizeof(BestPosRecord) == 100);
static_assert(offsetof(BestPosRecord, solutionStatus) == 28);
static_assert(offsetof(BestPosRecord, posType) == 32);
static_assert(offsetof(BestPosRecord, latitude) == 36);
static_assert(offsetof(BestPosRecord, longitude) == 44);
static_assert(offsetof(BestPosRecord, height) == 52);
static_assert(offsetof(BestPosRecord, undulation) == 60);
static_assert(offsetof(BestPosRecord, datum) == 64);
static_assert(offsetof(BestPosRecord, latitudeSigma) == 68);
static_assert(offsetof(BestPosRecord, longitudeSigma) == 72);
static_assert(offsetof(BestPosRecord, heightSigma) == 76);
static_assert(offsetof(BestPosRecord, stationId) == 80);
static_assert(offsetof(BestPosRecord, differentialAge) == 84);
static_assert(offsetof(BestPosRecord, solutionAge) == 88);
static_assert(offsetof(BestPosRecord, satsTracked) == 92);
static_assert(offsetof(BestPosRecord, satsInSolution) == 93);
static_assert(offsetof(BestPosRecord, satsL1) == 94);
static_assert(offsetof(BestPosRecord, satsMultiFrequency) == 95);
static_assert(offsetof(BestPosRecord, reserved) == 96);
static_assert(offsetof(BestPosRecord, extendedStatus) == 97);
static_assert(offsetof(BestPosRecord, galileoBdsMask) == 98);
static_assert(offsetof(BestPosRecord, gpsGlonassMask) == 99);

// ---- velocity logs (ids 99, 100) ----
struct BestVelRecord {
    LogHeader28 header;  // id by log name, length 44
    // Begins with the same status and type pair as the other solution records, followed by two
    // floats and three doubles.
    uint32_t solutionStatus;
    uint32_t velType;
    float latency;
    float age;
    double horizontalSpeed;
    double trackOverGround;
    double verticalSpeed;
    // Repacks a decimal pair into two 16-bit halves: N = 300012 gives 3 * 65536 + 12 = 196620, or
    // 0x0003000C. The halves can be read back separately only while N mod 100000 is below 65536; a
    // larger remainder carries into the upper half.
    uint32_t lastValue;  // N repacked: (N div 100000) * 65536 + N mod 100000
};
static_assert(sizeof(BestVelRecord) == 72);
static_assert(offsetof(BestVelRecord, solutionStatus) == 28);
static_assert(offsetof(BestVelRecord, velType) == 32);
static_assert(offsetof(BestVelRecord, latency) == 36);
static_assert(offsetof(BestVelRecord, age) == 40);
static_assert(offsetof(BestVelRecord, horizontalSpeed) == 44);
static_assert(offsetof(BestVelRecord, trackOverGround) == 52);
static_assert(offsetof(BestVelRecord, verticalSpeed) == 60);
static_assert(offsetof(BestVelRecord, lastValue) == 68);

// ---- DOP logs (ids 174, 2059) ----
inline constexpr int32_t kPsrDopMaxSatellites = 66;
// The fixed part of the body is six floats and the count, seven 4-byte words, hence the 7 in the
// length. Twelve satellites give (12 + 7) * 4 = 76 bytes.
struct PsrDopRecord {
    LogHeader28 header;  // id by log name, length (n + 7) * 4
    float values[6];     // five dilutions of precision, then a sixth value
    // Signed, like its limit kPsrDopMaxSatellites, so a range check has to cover values below zero
    // as well as above 66.
    int32_t satelliteCount;
    int32_t satellites[kPsrDopMaxSatellites];
};
static_assert(sizeof(PsrDopRecord) == 320);
static_assert(offsetof(PsrDopRecord, values) == 28);
static_assert(offsetof(PsrDopRecord, satelliteCount) == 52);
static_assert(offsetof(PsrDopRecord, satellites) == 56);

// ---- RANGE (ids 43, 6005) ----
inline constexpr uint32_t kRangeMaxObservations = 432;
// A 44-byte row with floats between the doubles, which packing keeps free of gaps. Row i starts at
// 32 + 44 * i, so pseudorange of row 1 is at 80.
struct RangeObservation {
    uint16_t prn;
    uint16_t glonassFrequency;
    double pseudorange;
    float pseudorangeSigma;
    double carrierPhase;
    float carrierPhaseSigma;
    float doppler;
    float cn0;
    float lockTime;
    // The system is (trackingStatus >> 16) & 7; 0x08020000 gives 2, SBAS. The mask is needed
    // because higher bits can be set as well.
    uint32_t trackingStatus;  // bits 16 to 18: satellite system (2 SBAS)
};
static_assert(sizeof(RangeObservation) == 44);
static_assert(offsetof(RangeObservation, glonassFrequency) == 2);
static_assert(offsetof(RangeObservation, pseudorange) == 4);
static_assert(offsetof(RangeObservation, pseudorangeSigma) == 12);
static_assert(offsetof(RangeObservation, carrierPhase) == 16);
static_assert(offsetof(RangeObservation, carrierPhaseSigma) == 24);
static_assert(offsetof(RangeObservation, doppler) == 28);
static_assert(offsetof(RangeObservation, cn0) == 32);
static_assert(offsetof(RangeObservation, lockTime) == 36);
static_assert(offsetof(RangeObservation, trackingStatus) == 40);
// Since the header id stays 43 for log 6005 too, use the id the record was queued under if the two
// must be told apart.
struct RangeLogRecord {
    LogHeader28 header;  // id 43 always, length 4 + 44 * count
    uint32_t count;
    RangeObservation observations[kRangeMaxObservations];
};
static_assert(sizeof(RangeLogRecord) == 19040);
static_assert(offsetof(RangeLogRecord, count) == 28);
static_assert(offsetof(RangeLogRecord, observations) == 32);

// ---- RTKDATA (id 215) ----
inline constexpr int32_t kRtkDataMaxEntries = 66;
// A 12-byte row of integer, type code and float. The record's length formula counts in units of
// this size.
struct RtkDataEntry {
    int32_t value;
    uint32_t solutionType;  // SolutionType
    float real;
};
static_assert(sizeof(RtkDataEntry) == 12);
static_assert(offsetof(RtkDataEntry, solutionType) == 4);
static_assert(offsetof(RtkDataEntry, real) == 8);
// The 108 bytes of body before the entries equal nine rows of 12, hence (n + 9) * 12: ten entries
// give 228. Changing the fixed part by anything but a multiple of 12 would break that formula.
struct RtkDataRecord {
    LogHeader28 header;  // id by log name, length (n + 9) * 12
    uint32_t solutionStatus;
    uint32_t posType;
    uint32_t statusWord;
    uint8_t counts[5];
    uint8_t masks[3];
    // Body field 12, after three words, five counts and three masks.
    uint32_t mode;  // 5 for "HNAV"
    int32_t value13;
    float reals14to22[9];
    // Single precision up to field 22, then doubles for 23 to 25 and floats again for 26 to 28.
    // The doubles start at 92, off the 8-byte grid.
    double reals23to25[3];
    float reals26to28[3];
    int32_t value29;
    int32_t entryCount;
    RtkDataEntry entries[kRtkDataMaxEntries];
};
static_assert(sizeof(RtkDataRecord) == 928);
static_assert(offsetof(RtkDataRecord, solutionStatus) == 28);
static_assert(offsetof(RtkDataRecord, posType) == 32);
static_assert(offsetof(RtkDataRecord, statusWord) == 36);
static_assert(offsetof(RtkDataRecord, counts) == 40);
static_assert(offsetof(RtkDataRecord, masks) == 45);
static_assert(offsetof(RtkDataRecord, mode) == 48);
static_assert(offsetof(RtkDataRecord, value13) == 52);
static_assert(offsetof(RtkDataRecord, reals14to22) == 56);
static_assert(offsetof(RtkDataRecord, reals23to25) == 92);
static_assert(offsetof(RtkDataRecord, reals26to28) == 116);
static_assert(offsetof(RtkDataRecord, value29) == 128);
static_assert(offsetof(RtkDataRecord, entryCount) == 132);
static_assert(offsetof(RtkDataRecord, entries) == 136);

// ---- satellite visibility (ids 48, 1043) ----
inline constexpr uint32_t kSatVisMaxEntries = 66;
// Far more than the 66 of SATVIS, so the two limits must not be swapped: a SATVIS2 table can
// overrun the array of SatVisLogRecord.
inline constexpr uint32_t kSatVis2MaxEntries = 432;
// One row type serves both visibility logs, but the first two members change meaning with the log.
// For SATVIS2 the text "9+5" gives number1 5 and number2 9; in SATVIS number1 is the satellite
// number itself.
struct SatVisEntry {
    uint16_t number1;  // SATVIS: satellite number; SATVIS2: number behind "+"
    uint16_t number2;  // SATVIS: second integer; SATVIS2: leading number
    int32_t value;
    double elevation;
    double azimuth;
    double real3;
    double real4;
};
static_assert(sizeof(SatVisEntry) == 40);
static_assert(offsetof(SatVisEntry, number2) == 2);
static_assert(offsetof(SatVisEntry, value) == 4);
static_assert(offsetof(SatVisEntry, elevation) == 8);
static_assert(offsetof(SatVisEntry, azimuth) == 16);
static_assert(offsetof(SatVisEntry, real3) == 24);
static_assert(offsetof(SatVisEntry, real4) == 32);
// Three words come before the table, hence the 12 in the length: ten rows give 12 + 400 = 412.
struct SatVisLogRecord {
    LogHeader28 header;  // id 48, length 12 + 40 * n
    uint32_t flag1;
    uint32_t flag2;
    uint32_t count;
    SatVisEntry entries[kSatVisMaxEntries];
};
static_assert(sizeof(SatVisLogRecord) == 2680);
static_assert(offsetof(SatVisLogRecord, flag1) == 28);
static_assert(offsetof(SatVisLogRecord, flag2) == 32);
static_assert(offsetof(SatVisLogRecord, count) == 36);
static_assert(offsetof(SatVisLogRecord, entries) == 40);
// The added system word makes the fixed part 16 bytes and moves the entries from 40 to 44. The
// doubles of a row are therefore on the 8-byte grid in SATVIS and off it here, though the row type
// is the same.
struct SatVis2LogRecord {
    LogHeader28 header;  // id 1043, length 16 + 40 * n
    uint32_t system;     // SatVisSystem
    uint32_t flag1;
    uint32_t flag2;
    uint32_t count;
    SatVisEntry entries[kSatVis2MaxEntries];
};
static_assert(sizeof(SatVis2LogRecord) == 17324);
static_assert(offsetof(SatVis2LogRecord, system) == 28);
static_assert(offsetof(SatVis2LogRecord, flag1) == 32);
static_assert(offsetof(SatVis2LogRecord, flag2) == 36);
static_assert(offsetof(SatVis2LogRecord, count) == 40);
static_assert(offsetof(SatVis2LogRecord, entries) == 44);

// ---- RAWIMUX (id 1461) ----
struct RawImuxRecord {
    LogHeader28 header;  // id 1461, length 40
    // Two single bytes and the 16-bit week form one 4-byte group, which puts seconds at 32.
    uint8_t info;
    uint8_t imuType;
    uint16_t week;
    double seconds;
    uint32_t imuStatus;
    // The samples are signed integers and the record holds no scale factor for them, so a
    // conversion to physical units needs one from elsewhere. Accelerations come first, at 44, then
    // the gyro values at 56.
    int32_t accel[3];
    int32_t gyro[3];
};
static_assert(sizeof(RawImuxRecord) == 68);
static_assert(offsetof(RawImuxRecord, info) == 28);
static_assert(offsetof(RawImuxRecord, imuType) == 29);
static_assert(offsetof(RawImuxRecord, week) == 30);
static_assert(offsetof(RawImuxRecord, seconds) == 32);
static_assert(offsetof(RawImuxRecord, imuStatus) == 40);
static_assert(offsetof(RawImuxRecord, accel) == 44);
static_assert(offsetof(RawImuxRecord, gyro) == 56);

#pragma pack(pop)

}  // namespace sarnel
