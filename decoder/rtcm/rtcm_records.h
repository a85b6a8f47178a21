// Records of the RTCM 3 messages (ids 53, 54, 55-59, 61-65, 77-86, 106).
//
// Every layout is part of the library's interface: sizes and byte offsets are
// pinned below. The records of 4074 sub-types 11 to 15 (ids 71 to 75) share
// the layouts of the maker's sentences and live with them in the core.
// Records are allocated by the RTCM framer and handed to the caller through
// the output queue; the caller releases them with GNSSFreeMem.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/include/sarnel.h"

namespace sarnel::rtcm {

// Message ids of the RTCM records.
enum RtcmRecordId : uint32_t {
    // The values are written out one by one, so adding an entry does not shift the others. They
    // have gaps: 60, 66 to 70, 76, 84 and 87 to 105 have no name here.
    kIdStationArp = 53,
    kIdSystemParameters = 54,
    kIdEphemerisGps = 55,
    kIdEphemerisGlonass = 56,
    kIdEphemerisGalileo = 57,
    kIdEphemerisBds = 58,
    kIdEphemerisQzss = 59,
    // The five MSM ids run in the same order as the system codes of MsmCell, so id = 60 + system:
    // Galileo is system 3 and id 63. Reordering either list breaks that relation.
    kIdMsmGps = 61,
    kIdMsmGlonass = 62,
    kIdMsmGalileo = 63,
    kIdMsmBds = 64,
    kIdMsmQzss = 65,
    kIdRtcmGyoAcc = 71,
    kIdRtcmSnrStat = 72,
    kIdRtcmNavAtt = 73,
    kIdRtcmImuRaw = 74,
    kIdRtcmInsPva = 75,
    kIdProp243 = 77,
    kIdProp249 = 78,
    kIdKlobuchar = 79,
    kIdProp253 = 80,
    kIdProp254 = 81,
    kIdProp255 = 82,
    kId910Sub17 = 83,
    kId910Sub33 = 85,
    kId910Sub34 = 86,
    kId999Sub21 = 106,
};

// ---- message 1005 (id 53): raw fields, unscaled --------------------------------
struct StationArpRecord {
    // The records carry no id of their own, so a reader has to know the id from elsewhere before
    // choosing the struct to read the bytes with.
    uint32_t timeOfWeekMs;  // the clock's, stamped by the framer
    uint16_t stationId;
    uint8_t itrfYear;
    uint8_t gpsIndicator;
    uint8_t glonassIndicator;
    uint8_t galileoIndicator;
    uint8_t referenceStationIndicator;
    uint8_t singleOscillatorIndicator;
    uint8_t quarterCycleIndicator;
    // Fills bytes 13 to 15 by name. The compiler would leave the same gap, because the 64-bit
    // coordinates that follow have to start at a multiple of 8.
    uint8_t reserved[3];
    // 38-bit two's complement fields in 0.0001 m, in the low 38 bits, not
    // sign-extended (bit 37 is the sign).
    uint64_t ecefX;
    // To get metres, pass the value through signExtend64 with width 38 and multiply by 0.0001.
    // With the 38 bits all set, 0x3FFFFFFFFF becomes -1, so -0.0001 m; cast straight to int64_t it
    // would read as 274877906943, about 27487790.7 m.
    uint64_t ecefY;
    uint64_t ecefZ;
};
// These checks stop the build when a member is added, resized or moved, or when a packing option
// changes the padding. A failure means that the binary interface has changed for callers built
// against the old layout.
static_assert(sizeof(StationArpRecord) == 40);
static_assert(offsetof(StationArpRecord, stationId) == 4);
static_assert(offsetof(StationArpRecord, itrfYear) == 6);
static_assert(offsetof(StationArpRecord, gpsIndicator) == 7);
static_assert(offsetof(StationArpRecord, glonassIndicator) == 8);
static_assert(offsetof(StationArpRecord, galileoIndicator) == 9);
static_assert(offsetof(StationArpRecord, referenceStationIndicator) == 10);
static_assert(offsetof(StationArpRecord, singleOscillatorIndicator) == 11);
static_assert(offsetof(StationArpRecord, quarterCycleIndicator) == 12);
static_assert(offsetof(StationArpRecord, ecefX) == 16);
static_assert(offsetof(StationArpRecord, ecefY) == 24);
static_assert(offsetof(StationArpRecord, ecefZ) == 32);

// ---- message 1013 (id 54) ---------------------------------------------------------
struct AnnouncedMessage {
    // The widest member has two bytes, so the entry needs only 2-byte alignment. That lets the
    // array of entries start at offset 14 in the record below.
    uint16_t messageNumber;
    uint8_t synchronous;
    uint8_t reserved;
    // A value of 10 is one second; the 16 bits reach 65535, which is 6553.5 s.
    uint16_t intervalTenths;  // transmission interval, 0.1 s
};
static_assert(sizeof(AnnouncedMessage) == 6);
static_assert(offsetof(AnnouncedMessage, synchronous) == 2);
static_assert(offsetof(AnnouncedMessage, intervalTenths) == 4);

// The capacity is part of the layout: 14 bytes of head and 31 entries of 6 bytes make 200. With 32
// entries the record would grow to 208 bytes after tail padding and the size check would fail.
constexpr int kMaxAnnouncedMessages = 31;

struct SystemParametersRecord {
    uint32_t timeOfWeekMs;  // the clock's, stamped by the framer
    uint16_t stationId;
    // Sixteen bits reach day 65535, which falls in April 2038. Day and second of day together give
    // a time on a day count, unlike the time of week above, which restarts each week.
    uint16_t modifiedJulianDay;
    uint32_t secondsOfDay;
    // Bounds the loop over messages: the array has its full 31 entries in memory whatever the
    // count, and those from messageCount on hold no announcement.
    uint8_t messageCount;  // entries filled
    uint8_t leapSeconds;
    AnnouncedMessage messages[kMaxAnnouncedMessages];
};
static_assert(sizeof(SystemParametersRecord) == 200);
static_assert(offsetof(SystemParametersRecord, stationId) == 4);
static_assert(offsetof(SystemParametersRecord, modifiedJulianDay) == 6);
static_assert(offsetof(SystemParametersRecord, secondsOfDay) == 8);
static_assert(offsetof(SystemParametersRecord, messageCount) == 12);
static_assert(offsetof(SystemParametersRecord, leapSeconds) == 13);
static_assert(offsetof(SystemParametersRecord, messages) == 14);

// ---- MSM4 to MSM7 (ids 61 to 65) --------------------------------------------------
struct MsmCell {
    // One cell is one signal of one satellite. Eight single bytes come first, so the three doubles
    // start at offset 8 without padding.
    uint8_t system;  // 1 GPS, 2 GLONASS, 3 Galileo, 4 BDS, 5 QZSS
    uint8_t satelliteId;
    uint8_t signalId;
    // This flag, phaseState and rangeRateValid speak for one measurement apiece, so a cell may
    // carry some of them and lack others. Test the matching flag before using a number; a zero in
    // the number is no substitute for the test.
    uint8_t pseudorangeValid;
    // This has three states and is not a plain flag. Compare with 0 to learn whether there is a
    // phase, and with 2 to learn whether it held lock across the epoch interval; a test for
    // equality with 1 misses the phases with the longer lock.
    uint8_t phaseState;  // 0 none, 1 present, 2 present and locked longer than the epoch interval
    uint8_t rangeRateValid;
    // An integer, so fractions of a dB-Hz, which MSM6 and MSM7 can express, have no place here.
    uint8_t cnr;  // dB-Hz
    uint8_t halfCycle;
    double pseudorange;  // m
    // The unit differs from that of the pseudorange. Multiply by the carrier wavelength before
    // comparing the two: at the GPS L1 frequency of 1575.42 MHz, about 0.1903 m, 100 cycles are
    // about 19.03 m. For GLONASS FDMA signals the wavelength also depends on the satellite's
    // frequency channel.
    double phase;        // cycles
    double rangeRate;    // m/s
    uint32_t lockTimeMs;
    // Rounds the cell up to 40 bytes, a multiple of 8, so that the doubles of the next cell in an
    // array stay aligned.
    uint8_t reserved[4];
};
static_assert(sizeof(MsmCell) == 40);
static_assert(offsetof(MsmCell, satelliteId) == 1);
static_assert(offsetof(MsmCell, signalId) == 2);
static_assert(offsetof(MsmCell, pseudorangeValid) == 3);
static_assert(offsetof(MsmCell, phaseState) == 4);
static_assert(offsetof(MsmCell, rangeRateValid) == 5);
static_assert(offsetof(MsmCell, cnr) == 6);
static_assert(offsetof(MsmCell, halfCycle) == 7);
static_assert(offsetof(MsmCell, pseudorange) == 8);
static_assert(offsetof(MsmCell, phase) == 16);
static_assert(offsetof(MsmCell, rangeRate) == 24);
static_assert(offsetof(MsmCell, lockTimeMs) == 32);

// The record has a fixed size whatever the number of cells used: 32 bytes of head and 96 cells of
// 40 bytes make 3872. A change of this constant changes the interface.
constexpr int kMsmRecordCells = 96;

struct MsmObservationRecord {
    // The value is on the GPS scale for every system, so the epochs of different systems can be
    // compared directly. BDS time runs 14 s behind GPS time: a BDS epoch at 0 ms of its week is
    // 14000 here. The week beside it has another source, the clock, which matters when an epoch
    // lies close to the change of week.
    uint32_t timeOfWeekMs;  // epoch time, GPS ms of week
    uint16_t week;          // the clock's
    char timeText[16];      // the clock's time of day
    uint8_t cellCount;
    uint8_t system;
    uint8_t epochComplete;
    // Brings the cells from offset 25 to 32, since their doubles need a multiple of 8.
    uint8_t reserved[7];
    MsmCell cells[kMsmRecordCells];
};
static_assert(sizeof(MsmObservationRecord) == 3872);
static_assert(offsetof(MsmObservationRecord, week) == 4);
static_assert(offsetof(MsmObservationRecord, timeText) == 6);
static_assert(offsetof(MsmObservationRecord, cellCount) == 22);
static_assert(offsetof(MsmObservationRecord, system) == 23);
static_assert(offsetof(MsmObservationRecord, epochComplete) == 24);
static_assert(offsetof(MsmObservationRecord, cells) == 32);

// ---- ephemerides 1019, 1042, 1044, 1046 (ids 55, 58, 59, 57) -----------------------
struct KeplerEphemerisRecord {
    // Four messages share this layout and no member names the constellation. The record id has to
    // be kept with it: 55 for GPS, 57 for Galileo, 58 for BDS and 59 for QZSS. The satellite
    // number alone is ambiguous.
    uint8_t reserved0[4];
    uint32_t satelliteId;
    uint32_t issueOfData;
    uint32_t issueOfDataClock;
    double accuracy;  // m
    uint32_t health;
    uint32_t week;
    uint32_t codesOnL2;  // Galileo: data source, 517
    uint32_t l2PDataFlag;
    uint8_t reserved40[8];
    // An unsigned integer, whereas toe below is a double. Convert it before taking a difference:
    // for a time of 100 s and a toc of 200 s, unsigned subtraction gives 18446744073709551516 and
    // not -100.
    uint64_t toc;  // s of week
    // The square root of the semi-major axis, as broadcast; square it to get the axis. A GPS value
    // near 5153.6 gives about 26559593 m.
    double sqrtA;
    double eccentricity;
    double i0;
    double omega0;
    double omega;
    double m0;
    double deltaN;
    double omegaDot;
    double iDot;
    // Not a checksum: this is the cosine correction to the orbit radius, the partner of crs. The
    // next four members are the matching cosine and sine pairs for the argument of latitude and
    // the inclination.
    double crc;
    double crs;
    double cuc;
    double cus;
    double cic;
    double cis;
    double toe;
    uint32_t fitInterval;  // h
    // Puts the clock terms at offset 192. The 4-byte fitInterval would otherwise leave an unnamed
    // gap before the next double.
    uint8_t reserved188[4];
    double af0;
    double af1;
    double af2;
    // What the two delays refer to depends on the constellation. Messages 1042 and 1046 carry two
    // of them, 1019 and 1044 one, so read this pair together with the record id.
    double groupDelay1;
    double groupDelay2;
    // Extends the 232 bytes in use to 280, the size shared with the GLONASS record.
    uint8_t reserved232[48];
};
static_assert(sizeof(KeplerEphemerisRecord) == 280);
static_assert(offsetof(KeplerEphemerisRecord, satelliteId) == 4);
static_assert(offsetof(KeplerEphemerisRecord, issueOfData) == 8);
static_assert(offsetof(KeplerEphemerisRecord, issueOfDataClock) == 12);
static_assert(offsetof(KeplerEphemerisRecord, accuracy) == 16);
static_assert(offsetof(KeplerEphemerisRecord, health) == 24);
static_assert(offsetof(KeplerEphemerisRecord, week) == 28);
static_assert(offsetof(KeplerEphemerisRecord, codesOnL2) == 32);
static_assert(offsetof(KeplerEphemerisRecord, l2PDataFlag) == 36);
static_assert(offsetof(KeplerEphemerisRecord, toc) == 48);
static_assert(offsetof(KeplerEphemerisRecord, sqrtA) == 56);
static_assert(offsetof(KeplerEphemerisRecord, eccentricity) == 64);
static_assert(offsetof(KeplerEphemerisRecord, i0) == 72);
static_assert(offsetof(KeplerEphemerisRecord, omega0) == 80);
static_assert(offsetof(KeplerEphemerisRecord, omega) == 88);
static_assert(offsetof(KeplerEphemerisRecord, m0) == 96);
static_assert(offsetof(KeplerEphemerisRecord, deltaN) == 104);
static_assert(offsetof(KeplerEphemerisRecord, omegaDot) == 112);
static_assert(offsetof(KeplerEphemerisRecord, iDot) == 120);
static_assert(offsetof(KeplerEphemerisRecord, crc) == 128);
static_assert(offsetof(KeplerEphemerisRecord, crs) == 136);
static_assert(offsetof(KeplerEphemerisRecord, cuc) == 144);
static_assert(offsetof(KeplerEphemerisRecord, cus) == 152);
static_assert(offsetof(KeplerEphemerisRecord, cic) == 160);
static_assert(offsetof(KeplerEphemerisRecord, cis) == 168);
static_assert(offsetof(KeplerEphemerisRecord, toe) == 176);
static_assert(offsetof(KeplerEphemerisRecord, fitInterval) == 184);
static_assert(offsetof(KeplerEphemerisRecord, af0) == 192);
static_assert(offsetof(KeplerEphemerisRecord, af1) == 200);
static_assert(offsetof(KeplerEphemerisRecord, af2) == 208);
static_assert(offsetof(KeplerEphemerisRecord, groupDelay1) == 216);
static_assert(offsetof(KeplerEphemerisRecord, groupDelay2) == 224);

// ---- ephemeris 1020 (id 56) ---------------------------------------------------------
struct GlonassEphemerisRecord {
    uint8_t reserved0[8];
    uint32_t slot;
    uint32_t tb;
    // Signed, because the FDMA channels go below zero. The L1 carrier is 1602 MHz + channel x
    // 0.5625 MHz, so channel -7 gives 1598.0625 MHz. The range is that of a five-bit field less 7:
    // 0 gives -7 and 31 gives 24.
    int32_t frequencyChannel;  // -7 to 24
    uint32_t bnMsb;
    uint8_t reserved24[4];
    uint32_t ageDays;  // En
    uint8_t reserved32[16];
    // GLONASS broadcasts a state vector and no Kepler elements: a position at another time comes
    // from integrating the motion from these nine numbers. Code for KeplerEphemerisRecord
    // therefore cannot be reused by casting, although both records have the same size.
    double position[3];      // m
    double velocity[3];      // m/s
    double acceleration[3];  // m/s^2
    double tauN;             // s
    double gammaN;
    double deltaTauN;  // s
    // Most of this tail is there to reach the common 280 bytes; the members in use end at 144.
    uint8_t reserved144[136];
};
static_assert(sizeof(GlonassEphemerisRecord) == 280);
static_assert(offsetof(GlonassEphemerisRecord, slot) == 8);
static_assert(offsetof(GlonassEphemerisRecord, tb) == 12);
static_assert(offsetof(GlonassEphemerisRecord, frequencyChannel) == 16);
static_assert(offsetof(GlonassEphemerisRecord, bnMsb) == 20);
static_assert(offsetof(GlonassEphemerisRecord, ageDays) == 28);
static_assert(offsetof(GlonassEphemerisRecord, position) == 48);
static_assert(offsetof(GlonassEphemerisRecord, velocity) == 72);
static_assert(offsetof(GlonassEphemerisRecord, acceleration) == 96);
static_assert(offsetof(GlonassEphemerisRecord, tauN) == 120);
static_assert(offsetof(GlonassEphemerisRecord, gammaN) == 128);
static_assert(offsetof(GlonassEphemerisRecord, deltaTauN) == 136);

// Both ephemeris structs are checked against the literal 280 and not against this constant, so a
// new size has to be entered in all three places.
constexpr size_t kEphemerisRecordSize = 280;

// ---- 4074 sub-type 243 (id 77) ------------------------------------------------------
struct Prop243Record {
    // Time of week at 0, week at 4 and text at 6 is also how the MSM record, Prop254Record and
    // Rtcm999Sub21Record begin. The text has no alignment need, so it can follow the 2-byte week
    // directly.
    uint32_t timeOfWeekMs;
    uint16_t week;
    char timeText[16];
    uint8_t aux1;
    uint8_t aux2;
};
static_assert(sizeof(Prop243Record) == 24);
static_assert(offsetof(Prop243Record, week) == 4);
static_assert(offsetof(Prop243Record, timeText) == 6);
static_assert(offsetof(Prop243Record, aux1) == 22);
static_assert(offsetof(Prop243Record, aux2) == 23);

// ---- 4074 sub-type 249 (id 78) ------------------------------------------------------
struct Prop249Record {
    // The checks on timeText here and in KlobucharRecord require GPSTIME to take exactly 8 bytes
    // and to accept an offset of 4. A change to that type shows up as a failed check in this
    // header.
    GPSTIME gpsStamp;
    char timeText[16];
    uint8_t aux1;
    uint8_t reserved25[7];
    // Holds the product of the two bytes that follow it: coefficient 5 and exponent 2 give 500.0.
    // The parts are kept too, so the form in which the value was sent is not lost.
    double decimalValue;  // coefficient x 10^exponent
    uint8_t coefficient;
    uint8_t exponent;
    uint8_t aux2;
    uint8_t aux3;
    uint8_t aux4;
    uint8_t aux5;
    uint8_t aux6;
    uint8_t reserved47;
    uint32_t value1;
    uint32_t value2;
    uint32_t value3;
    uint32_t value4;
    uint32_t value5;
    uint32_t value6;
    uint16_t value7;
    uint16_t value8;
    uint32_t value9;
};
static_assert(sizeof(Prop249Record) == 80);
static_assert(offsetof(Prop249Record, timeText) == 8);
static_assert(offsetof(Prop249Record, aux1) == 24);
static_assert(offsetof(Prop249Record, decimalValue) == 32);
static_assert(offsetof(Prop249Record, coefficient) == 40);
static_assert(offsetof(Prop249Record, exponent) == 41);
static_assert(offsetof(Prop249Record, aux2) == 42);
static_assert(offsetof(Prop249Record, aux6) == 46);
static_assert(offsetof(Prop249Record, value1) == 48);
// With value1 fixed at 48, this leaves exactly 20 bytes for the five 4-byte members before value6,
// so none can be added or widened. Exchanging two of the unchecked ones in between would still
// compile.
static_assert(offsetof(Prop249Record, value6) == 68);
static_assert(offsetof(Prop249Record, value7) == 72);
static_assert(offsetof(Prop249Record, value8) == 74);
static_assert(offsetof(Prop249Record, value9) == 76);

// ---- 4074 sub-type 251 (id 79) ------------------------------------------------------
struct KlobucharRecord {
    // The coding differs from that of the other records: GPS is 0 here but 1 in MsmCell, so the
    // codes cannot be compared without a conversion.
    uint8_t system;  // 0 GPS, otherwise BDS
    uint8_t reserved1[3];
    GPSTIME gpsStamp;
    // Twenty bytes here, against 16 in the other records; it ends at offset 32, where the doubles
    // can start without a gap.
    char timeText[20];
    // In the Klobuchar model the alpha terms form the polynomial for the amplitude of the
    // ionospheric delay and the beta terms the one for its period.
    double alpha[4];
    double beta[4];
};
static_assert(sizeof(KlobucharRecord) == 96);
static_assert(offsetof(KlobucharRecord, gpsStamp) == 4);
static_assert(offsetof(KlobucharRecord, timeText) == 12);
static_assert(offsetof(KlobucharRecord, alpha) == 32);
static_assert(offsetof(KlobucharRecord, beta) == 64);

// ---- 4074 sub-type 253 (id 80) ------------------------------------------------------
struct Prop253Satellite {
    uint8_t satId;
    uint8_t reserved1[3];
    // A 17-bit field does not fit in 16 bits, hence the 32-bit member.
    int32_t value1;  // from a 17-bit field
    int32_t value2;
    int32_t value3;
    int32_t value4;
    int32_t value5;
};
static_assert(sizeof(Prop253Satellite) == 24);
static_assert(offsetof(Prop253Satellite, value1) == 4);
static_assert(offsetof(Prop253Satellite, value5) == 20);

constexpr int kProp253Capacity = 64;

struct Prop253Record {
    GPSTIME gpsStamp;
    char timeText[16];
    uint8_t system;
    // Compare with 0xFF before looping. Taken as a count, 255 would run 191 entries past the 64 in
    // the array. It also differs from 0, which is a list without satellites.
    uint8_t satCount;  // 0xFF: no list
    uint8_t reserved26[2];
    Prop253Satellite sats[kProp253Capacity];
};
static_assert(sizeof(Prop253Record) == 1564);
static_assert(offsetof(Prop253Record, timeText) == 8);
static_assert(offsetof(Prop253Record, system) == 24);
static_assert(offsetof(Prop253Record, satCount) == 25);
static_assert(offsetof(Prop253Record, sats) == 28);

// ---- 4074 sub-type 254 (id 81) ------------------------------------------------------
struct Prop254Signal {
    // MSM signal numbers are defined per constellation, so read this with the system of the
    // enclosing satellite: number 2 is 1C for GPS but 2I for BDS.
    uint8_t signalId;  // MSM signal number
    uint8_t aux1;
    uint16_t value1;
    uint16_t value2;
};
static_assert(sizeof(Prop254Signal) == 6);
static_assert(offsetof(Prop254Signal, aux1) == 1);
static_assert(offsetof(Prop254Signal, value1) == 2);
static_assert(offsetof(Prop254Signal, value2) == 4);

// The 24 bytes of head and 96 satellites of 26 bytes make 2520; the 26 are 8 bytes of head and
// three signals of 6.
constexpr int kProp254SatCapacity = 96;
constexpr int kProp254SignalCapacity = 3;

struct Prop254Satellite {
    uint8_t satNumber;
    uint8_t system;  // 1 GPS, 2 GLONASS, 3 Galileo, 4 BDS, 5 QZSS, 6 SBAS
    // value2 precedes value1 in memory. An initialiser list without names has to follow this order
    // and not the numbering.
    uint16_t value2;
    uint16_t value1;
    uint8_t aux1;
    uint8_t signalCount;
    Prop254Signal signals[kProp254SignalCapacity];
};
static_assert(sizeof(Prop254Satellite) == 26);
static_assert(offsetof(Prop254Satellite, system) == 1);
static_assert(offsetof(Prop254Satellite, value2) == 2);
static_assert(offsetof(Prop254Satellite, value1) == 4);
static_assert(offsetof(Prop254Satellite, aux1) == 6);
static_assert(offsetof(Prop254Satellite, signalCount) == 7);
static_assert(offsetof(Prop254Satellite, signals) == 8);

struct Prop254Record {
    uint32_t timeOfWeekMs;
    uint16_t week;
    char timeText[16];
    uint8_t aux1;
    // The marker 0xFF lies above the capacity of 96, so it cannot be mistaken for a real count;
    // test for it before walking the list.
    uint8_t satCount;  // 0xFF: no list
    Prop254Satellite sats[kProp254SatCapacity];
};
static_assert(sizeof(Prop254Record) == 2520);
static_assert(offsetof(Prop254Record, week) == 4);
static_assert(offsetof(Prop254Record, timeText) == 6);
static_assert(offsetof(Prop254Record, aux1) == 22);
static_assert(offsetof(Prop254Record, satCount) == 23);
static_assert(offsetof(Prop254Record, sats) == 24);

// ---- 4074 sub-type 255 (id 82) ------------------------------------------------------
struct Prop255Record {
    // The time is laid out differently here: the week comes before the time of week and the text
    // stands at the very end, so code written for the common head of the other records does not
    // fit.
    uint8_t aux1;
    uint8_t reserved1;
    uint16_t week;
    uint32_t timeOfWeekMs;
    uint8_t aux2;
    uint8_t aux3;
    uint8_t aux4;
    uint8_t reserved11;
    // From here the numbers in the names do not follow the offsets: value10, value8 and value9
    // come before value2, which comes before value1. Go by the checked offsets when reading the
    // bytes from another language.
    uint16_t value10;
    uint16_t value8;
    uint8_t byteBlock[4];
    uint16_t value9;
    uint8_t reserved22[2];
    double value2;
    double value1;
    int32_t value3;
    uint32_t value4;
    int64_t value5;
    int64_t value6;
    int64_t value7;
    int32_t int32Block[4];
    uint16_t word16Block[6];
    uint32_t word32Block[10];
    // The value lies between 0 and 65535. The full 32-bit width also keeps int32Pair at a multiple
    // of 4.
    uint32_t value11;  // a 16-bit field, upper half zero
    int32_t int32Pair[2];
    char timeText[16];
};
static_assert(sizeof(Prop255Record) == 168);
static_assert(offsetof(Prop255Record, week) == 2);
static_assert(offsetof(Prop255Record, timeOfWeekMs) == 4);
static_assert(offsetof(Prop255Record, aux2) == 8);
static_assert(offsetof(Prop255Record, aux3) == 9);
static_assert(offsetof(Prop255Record, aux4) == 10);
static_assert(offsetof(Prop255Record, value10) == 12);
static_assert(offsetof(Prop255Record, value8) == 14);
static_assert(offsetof(Prop255Record, byteBlock) == 16);
static_assert(offsetof(Prop255Record, value9) == 20);
static_assert(offsetof(Prop255Record, value2) == 24);
static_assert(offsetof(Prop255Record, value1) == 32);
static_assert(offsetof(Prop255Record, value3) == 40);
static_assert(offsetof(Prop255Record, value4) == 44);
static_assert(offsetof(Prop255Record, value5) == 48);
static_assert(offsetof(Prop255Record, value6) == 56);
static_assert(offsetof(Prop255Record, value7) == 64);
static_assert(offsetof(Prop255Record, int32Block) == 72);
static_assert(offsetof(Prop255Record, word16Block) == 88);
static_assert(offsetof(Prop255Record, word32Block) == 100);
static_assert(offsetof(Prop255Record, value11) == 140);
static_assert(offsetof(Prop255Record, int32Pair) == 144);
static_assert(offsetof(Prop255Record, timeText) == 152);

// ---- 910 sub-type 17 (id 83) --------------------------------------------------------
struct Rtcm910Sub17Record {
    uint32_t timeOfWeekMs;  // the clock's
    char text1[15];
    // Ends text1 when all 15 characters are used, since the array itself then has no zero. A copy
    // as a C string needs 16 bytes, one more than sizeof(text1).
    uint8_t text1End;  // 0
    char text2[12];
    // Does the same for text2: 12 characters and the zero take 13 bytes.
    uint8_t text2End;  // 0
    uint8_t reserved33[3];
};
static_assert(sizeof(Rtcm910Sub17Record) == 36);
static_assert(offsetof(Rtcm910Sub17Record, text1) == 4);
static_assert(offsetof(Rtcm910Sub17Record, text1End) == 19);
static_assert(offsetof(Rtcm910Sub17Record, text2) == 20);
static_assert(offsetof(Rtcm910Sub17Record, text2End) == 32);

// ---- 910 sub-type 33 (id 85) --------------------------------------------------------
struct Rtcm910Sub33Record {
    uint32_t timeOfWeekMs;  // the clock's
    // Unpacked, one value of 0 to 15 per byte: 28 bits of content take 7 bytes.
    uint8_t values[7];      // seven 4-bit values
    uint8_t reserved11;
};
static_assert(sizeof(Rtcm910Sub33Record) == 12);
static_assert(offsetof(Rtcm910Sub33Record, values) == 4);

// ---- 910 sub-type 34 (id 86) --------------------------------------------------------
struct Rtcm910Sub34Record {
    // The marker cannot be a real time, as the last millisecond of a week is 604799999. Test it
    // before any arithmetic, because adding to it wraps round to a small, plausible number. The
    // week has a marker of its own.
    uint32_t timeOfWeekMs;  // from the message; 0xFFFFFFFF unknown
    uint16_t week;          // 0xFFFF unknown
    uint8_t reserved6[2];
    uint8_t value8;
    uint8_t value4;
    uint8_t values[9];
    uint8_t reserved19;
};
static_assert(sizeof(Rtcm910Sub34Record) == 20);
static_assert(offsetof(Rtcm910Sub34Record, week) == 4);
static_assert(offsetof(Rtcm910Sub34Record, value8) == 8);
static_assert(offsetof(Rtcm910Sub34Record, value4) == 9);
static_assert(offsetof(Rtcm910Sub34Record, values) == 10);

// ---- 999 sub-type 21 (id 106) -------------------------------------------------------
struct Rtcm999Sub21Record {
    uint32_t timeOfWeekMs;  // from the message; 0xFFFFFFFF unknown
    uint16_t week;          // 0xFFFF unknown
    // This text and the two numbers above have different sources, so it may show a time while they
    // are marked unknown, and the two need not agree.
    char timeText[16];      // the clock's
    uint16_t number12;
    uint8_t number6;
    // The range covers angle1, angle2, value80, value84 and value88. Test for 0 before reading any
    // of them; the members from offset 92 on are not governed by this count.
    uint8_t angleCount;  // 0: bytes 64 to 91 carry no values
    uint8_t flags[4];
    uint8_t number8a;
    uint8_t number8b;
    float tenths[3];
    int16_t value15;
    uint8_t reserved46[2];
    uint32_t number24;
    uint16_t number12b;
    uint8_t number4a;
    uint8_t number4b;
    uint8_t number8c;
    // Takes the record from offset 57 to 64, where the two doubles can be aligned.
    uint8_t reserved57[7];
    double angle1;  // degrees
    double angle2;  // degrees
    float value80;  // tenths
    float value84;  // hundredths
    float value88;  // hundredths
    float value92;  // always no value
    float hundredths[3];
    uint32_t number108;
    uint32_t number112;
    // Names the tail padding: the doubles force a size that is a multiple of 8, and 116 is not
    // one.
    uint8_t reserved116[4];
};
static_assert(sizeof(Rtcm999Sub21Record) == 120);
static_assert(offsetof(Rtcm999Sub21Record, week) == 4);
static_assert(offsetof(Rtcm999Sub21Record, timeText) == 6);
static_assert(offsetof(Rtcm999Sub21Record, number12) == 22);
static_assert(offsetof(Rtcm999Sub21Record, number6) == 24);
static_assert(offsetof(Rtcm999Sub21Record, angleCount) == 25);
static_assert(offsetof(Rtcm999Sub21Record, flags) == 26);
static_assert(offsetof(Rtcm999Sub21Record, number8a) == 30);
static_assert(offsetof(Rtcm999Sub21Record, number8b) == 31);
static_assert(offsetof(Rtcm999Sub21Record, tenths) == 32);
static_assert(offsetof(Rtcm999Sub21Record, value15) == 44);
static_assert(offsetof(Rtcm999Sub21Record, number24) == 48);
static_assert(offsetof(Rtcm999Sub21Record, number12b) == 52);
static_assert(offsetof(Rtcm999Sub21Record, number4a) == 54);
static_assert(offsetof(Rtcm999Sub21Record, number4b) == 55);
static_assert(offsetof(Rtcm999Sub21Record, number8c) == 56);
static_assert(offsetof(Rtcm999Sub21Record, angle1) == 64);
static_assert(offsetof(Rtcm999Sub21Record, angle2) == 72);
static_assert(offsetof(Rtcm999Sub21Record, value80) == 80);
static_assert(offsetof(Rtcm999Sub21Record, value84) == 84);
static_assert(offsetof(Rtcm999Sub21Record, value88) == 88);
static_assert(offsetof(Rtcm999Sub21Record, value92) == 92);
static_assert(offsetof(Rtcm999Sub21Record, hundredths) == 96);
static_assert(offsetof(Rtcm999Sub21Record, number108) == 108);
static_assert(offsetof(Rtcm999Sub21Record, number112) == 112);

}  // namespace sarnel::rtcm
