// Records of the UBX messages that the decoder understands (NAV-PL, NAV-PVT,
// NAV-SAT, RXM-RAWX, NAV-ATT) and of a UBX frame whose checksum failed. Every
// record opens with the same 24-byte head (time of week, week, the clock's
// time text). Fields without value hold the no-value bytes of their width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/include/sarnel.h"

namespace sarnel {

inline constexpr std::uint32_t kIdUbxNavPl = 101;
inline constexpr std::uint32_t kIdUbxNavPvt = 102;
inline constexpr std::uint32_t kIdUbxNavSat = 103;
inline constexpr std::uint32_t kIdUbxRxmRawx = 104;
inline constexpr std::uint32_t kIdUbxNavAtt = 105;
inline constexpr std::uint32_t kIdUbxCheckError = 151;

struct UbxRecordHead {
    std::uint32_t tow;           // 0: ms, 0xFFFFFFFF no value
    std::uint16_t week;          // 4: 0xFFFF no value
    std::uint8_t zero[2];        // 6
    char timeText[16];           // 8: the clock's time text
};
static_assert(sizeof(UbxRecordHead) == 24);
static_assert(offsetof(UbxRecordHead, week) == 4);
static_assert(offsetof(UbxRecordHead, timeText) == 8);

struct UbxNavPlRecord {          // id 101, protection levels
    UbxRecordHead head;          // 0: iTOW of payload 12
    double tmir;                 // 24: tmirCoeff x 10^tmirExp
    std::uint8_t tmirCoeff;      // 32
    std::uint8_t tmirExp;        // 33: the signed exponent as sent
    std::uint8_t msgVersion;     // 34
    std::uint8_t plPosValid;     // 35
    std::uint8_t plPosFrame;     // 36
    std::uint8_t plVelValid;     // 37
    std::uint8_t plVelFrame;     // 38
    std::uint8_t plTimeValid;    // 39
    std::uint32_t plPos[3];      // 40: mm
    std::uint32_t plVel[3];      // 52: mm/s
    std::uint16_t plPosHorOrient;  // 64: 0.01 deg, only in frame 3
    std::uint16_t plVelHorOrient;  // 66
    std::uint32_t plTime;        // 68
};
static_assert(sizeof(UbxNavPlRecord) == 72);
static_assert(offsetof(UbxNavPlRecord, tmir) == 24);
static_assert(offsetof(UbxNavPlRecord, tmirCoeff) == 32);
static_assert(offsetof(UbxNavPlRecord, tmirExp) == 33);
static_assert(offsetof(UbxNavPlRecord, msgVersion) == 34);
static_assert(offsetof(UbxNavPlRecord, plPosValid) == 35);
static_assert(offsetof(UbxNavPlRecord, plPosFrame) == 36);
static_assert(offsetof(UbxNavPlRecord, plVelValid) == 37);
static_assert(offsetof(UbxNavPlRecord, plVelFrame) == 38);
static_assert(offsetof(UbxNavPlRecord, plTimeValid) == 39);
static_assert(offsetof(UbxNavPlRecord, plPos) == 40);
static_assert(offsetof(UbxNavPlRecord, plVel) == 52);
static_assert(offsetof(UbxNavPlRecord, plPosHorOrient) == 64);
static_assert(offsetof(UbxNavPlRecord, plVelHorOrient) == 66);
static_assert(offsetof(UbxNavPlRecord, plTime) == 68);

struct UbxNavPvtRecord {         // id 102, position, velocity and time
    UbxRecordHead head;          // 0: iTOW; the week only with validDate
    UTCTIME utc;                 // 24
    std::uint8_t utcExtra;       // 34
    std::uint8_t reserved1;      // 35
    std::uint8_t validDate;      // 36
    std::uint8_t validTime;      // 37
    std::uint8_t fullyResolved;  // 38
    std::uint8_t validMag;       // 39
    std::uint32_t tAcc;          // 40: ns
    std::int32_t nano;           // 44: ns
    std::uint8_t fixType;        // 48
    std::uint8_t gnssFixOK;      // 49
    std::uint8_t diffSoln;       // 50
    std::uint8_t psmState;       // 51
    std::uint8_t headVehValid;   // 52
    std::uint8_t carrSoln;       // 53
    std::uint8_t confirmedAvai;  // 54
    std::uint8_t confirmedDate;  // 55
    std::uint8_t confirmedTime;  // 56
    std::uint8_t numSV;          // 57
    std::uint8_t reserved2[6];   // 58
    double longitude;            // 64: degrees
    double latitude;             // 72: degrees
    float height;                // 80: m above the ellipsoid
    float heightMsl;             // 84: m above mean sea level
    std::uint32_t hAcc;          // 88: mm
    std::uint32_t vAcc;          // 92: mm
    std::int32_t velEast;        // 96: mm/s
    std::int32_t velNorth;       // 100: mm/s
    std::int32_t velUp;          // 104: mm/s
    std::int32_t gSpeed;         // 108: mm/s
    std::int32_t headMot;        // 112: 1e-5 deg
    std::uint32_t sAcc;          // 116: mm/s
    std::uint32_t headAcc;       // 120: 1e-5 deg
    float pDop;                  // 124
    std::uint8_t invalidLlh;     // 128
    std::uint8_t lastCorrectionAge;  // 129
    std::uint8_t reserved3[2];   // 130
    std::int32_t headVeh;        // 132: 1e-5 deg
    std::int16_t magDec;         // 136: 0.01 deg
    std::uint8_t reserved4[6];   // 138
};
static_assert(sizeof(UbxNavPvtRecord) == 144);
static_assert(offsetof(UbxNavPvtRecord, utc) == 24);
static_assert(offsetof(UbxNavPvtRecord, utcExtra) == 34);
static_assert(offsetof(UbxNavPvtRecord, validDate) == 36);
static_assert(offsetof(UbxNavPvtRecord, validTime) == 37);
static_assert(offsetof(UbxNavPvtRecord, fullyResolved) == 38);
static_assert(offsetof(UbxNavPvtRecord, validMag) == 39);
static_assert(offsetof(UbxNavPvtRecord, tAcc) == 40);
static_assert(offsetof(UbxNavPvtRecord, nano) == 44);
static_assert(offsetof(UbxNavPvtRecord, fixType) == 48);
static_assert(offsetof(UbxNavPvtRecord, gnssFixOK) == 49);
static_assert(offsetof(UbxNavPvtRecord, diffSoln) == 50);
static_assert(offsetof(UbxNavPvtRecord, psmState) == 51);
static_assert(offsetof(UbxNavPvtRecord, headVehValid) == 52);
static_assert(offsetof(UbxNavPvtRecord, carrSoln) == 53);
static_assert(offsetof(UbxNavPvtRecord, confirmedAvai) == 54);
static_assert(offsetof(UbxNavPvtRecord, confirmedDate) == 55);
static_assert(offsetof(UbxNavPvtRecord, confirmedTime) == 56);
static_assert(offsetof(UbxNavPvtRecord, numSV) == 57);
static_assert(offsetof(UbxNavPvtRecord, longitude) == 64);
static_assert(offsetof(UbxNavPvtRecord, latitude) == 72);
static_assert(offsetof(UbxNavPvtRecord, height) == 80);
static_assert(offsetof(UbxNavPvtRecord, heightMsl) == 84);
static_assert(offsetof(UbxNavPvtRecord, hAcc) == 88);
static_assert(offsetof(UbxNavPvtRecord, vAcc) == 92);
static_assert(offsetof(UbxNavPvtRecord, velEast) == 96);
static_assert(offsetof(UbxNavPvtRecord, velNorth) == 100);
static_assert(offsetof(UbxNavPvtRecord, velUp) == 104);
static_assert(offsetof(UbxNavPvtRecord, gSpeed) == 108);
static_assert(offsetof(UbxNavPvtRecord, headMot) == 112);
static_assert(offsetof(UbxNavPvtRecord, sAcc) == 116);
static_assert(offsetof(UbxNavPvtRecord, headAcc) == 120);
static_assert(offsetof(UbxNavPvtRecord, pDop) == 124);
static_assert(offsetof(UbxNavPvtRecord, invalidLlh) == 128);
static_assert(offsetof(UbxNavPvtRecord, lastCorrectionAge) == 129);
static_assert(offsetof(UbxNavPvtRecord, headVeh) == 132);
static_assert(offsetof(UbxNavPvtRecord, magDec) == 136);

struct UbxNavSatEntry {          // 26 bytes
    std::uint8_t gnssId;         // 0
    std::uint8_t svId;           // 1
    std::uint8_t cno;            // 2: dB-Hz, 0xFF when sent as 0
    std::int8_t elev;            // 3: degrees, only 0 to 90
    std::int16_t azim;           // 4: degrees, with elev
    std::int16_t prRes;          // 6: 0.1 m
    std::uint8_t qualityInd;     // 8: flags bits 0-2
    std::uint8_t svUsed;         // 9: bit 3
    std::uint8_t health;         // 10: bits 4-5
    std::uint8_t diffCorr;       // 11: bit 6
    std::uint8_t smoothed;       // 12: bit 7
    std::uint8_t orbitSource;    // 13: bits 8-10
    std::uint8_t ephAvail;       // 14: bit 11
    std::uint8_t almAvail;       // 15: bit 12
    std::uint8_t anoAvail;       // 16: bit 13
    std::uint8_t aopAvail;       // 17: bit 14
    std::uint8_t bit15;          // 18: bit 15
    std::uint8_t sbasCorrUsed;   // 19: bit 16
    std::uint8_t rtcmCorrUsed;   // 20: bit 17
    std::uint8_t slasCorrUsed;   // 21: bit 18
    std::uint8_t spartnCorrUsed; // 22: bit 19
    std::uint8_t prCorrUsed;     // 23: bit 20
    std::uint8_t crCorrUsed;     // 24: bit 21
    std::uint8_t doCorrUsed;     // 25: bit 22
};
static_assert(sizeof(UbxNavSatEntry) == 26);
static_assert(offsetof(UbxNavSatEntry, elev) == 3);
static_assert(offsetof(UbxNavSatEntry, azim) == 4);
static_assert(offsetof(UbxNavSatEntry, prRes) == 6);
static_assert(offsetof(UbxNavSatEntry, qualityInd) == 8);
static_assert(offsetof(UbxNavSatEntry, bit15) == 18);
static_assert(offsetof(UbxNavSatEntry, doCorrUsed) == 25);

inline constexpr int kUbxNavSatEntries = 96;

struct UbxNavSatRecord {         // id 103, satellites
    UbxRecordHead head;          // 0
    std::uint8_t version;        // 24
    std::uint8_t numSvs;         // 25: as sent
    UbxNavSatEntry entries[kUbxNavSatEntries];  // 26
    std::uint8_t reserved[2];    // 2522
};
static_assert(sizeof(UbxNavSatRecord) == 2524);
static_assert(offsetof(UbxNavSatRecord, version) == 24);
static_assert(offsetof(UbxNavSatRecord, numSvs) == 25);
static_assert(offsetof(UbxNavSatRecord, entries) == 26);

struct UbxRawxEntry {            // 48 bytes
    double prMes;                // 0: m
    double cpMes;                // 8: cycles
    double doMes;                // 16: Hz
    std::uint8_t gnssId;         // 24
    std::uint8_t svId;           // 25
    std::uint8_t sigId;          // 26
    std::uint8_t freqId;         // 27
    std::uint8_t cno;            // 28: dB-Hz
    std::uint8_t reserved;       // 29
    std::uint16_t locktime;      // 30: ms
    float prStd;                 // 32: m
    float cpStd;                 // 36: cycles
    float doStd;                 // 40: Hz
    std::uint8_t prValid;        // 44
    std::uint8_t cpValid;        // 45
    std::uint8_t halfCyc;        // 46
    std::uint8_t subHalfCyc;     // 47
};
static_assert(sizeof(UbxRawxEntry) == 48);
static_assert(offsetof(UbxRawxEntry, cpMes) == 8);
static_assert(offsetof(UbxRawxEntry, doMes) == 16);
static_assert(offsetof(UbxRawxEntry, gnssId) == 24);
static_assert(offsetof(UbxRawxEntry, cno) == 28);
static_assert(offsetof(UbxRawxEntry, locktime) == 30);
static_assert(offsetof(UbxRawxEntry, prStd) == 32);
static_assert(offsetof(UbxRawxEntry, cpStd) == 36);
static_assert(offsetof(UbxRawxEntry, doStd) == 40);
static_assert(offsetof(UbxRawxEntry, prValid) == 44);
static_assert(offsetof(UbxRawxEntry, subHalfCyc) == 47);

inline constexpr int kUbxRawxEntries = 255;

struct UbxRxmRawxRecord {        // id 104, raw measurements
    UbxRecordHead head;          // 0: rcvTow in ms, the message's own week
    std::int8_t leapS;           // 24
    std::uint8_t numMeas;        // 25: as sent
    std::uint8_t leapSec;        // 26: recStat bit 0
    std::uint8_t clkReset;       // 27: set to 0
    std::uint8_t version;        // 28
    std::uint8_t reserved[3];    // 29
    UbxRawxEntry entries[kUbxRawxEntries];  // 32
};
static_assert(sizeof(UbxRxmRawxRecord) == 12272);
static_assert(offsetof(UbxRxmRawxRecord, leapS) == 24);
static_assert(offsetof(UbxRxmRawxRecord, numMeas) == 25);
static_assert(offsetof(UbxRxmRawxRecord, leapSec) == 26);
static_assert(offsetof(UbxRxmRawxRecord, clkReset) == 27);
static_assert(offsetof(UbxRxmRawxRecord, version) == 28);
static_assert(offsetof(UbxRxmRawxRecord, entries) == 32);

struct UbxNavAttRecord {         // id 105, attitude
    UbxRecordHead head;          // 0
    std::uint8_t version;        // 24
    std::uint8_t reserved[7];    // 25
    double roll;                 // 32: degrees
    double pitch;                // 40
    double heading;              // 48
    double accRoll;              // 56
    double accPitch;             // 64
    double accHeading;           // 72
};
static_assert(sizeof(UbxNavAttRecord) == 80);
static_assert(offsetof(UbxNavAttRecord, version) == 24);
static_assert(offsetof(UbxNavAttRecord, roll) == 32);
static_assert(offsetof(UbxNavAttRecord, pitch) == 40);
static_assert(offsetof(UbxNavAttRecord, heading) == 48);
static_assert(offsetof(UbxNavAttRecord, accRoll) == 56);
static_assert(offsetof(UbxNavAttRecord, accPitch) == 64);
static_assert(offsetof(UbxNavAttRecord, accHeading) == 72);

struct UbxCheckErrorRecord {     // id 151
    std::uint32_t tow;           // 0: the clock's time of week
    std::uint32_t one;           // 4: always 1
    char text[64];               // 8: "UBX check error"
};
static_assert(sizeof(UbxCheckErrorRecord) == 72);
static_assert(offsetof(UbxCheckErrorRecord, one) == 4);
static_assert(offsetof(UbxCheckErrorRecord, text) == 8);

// Largest payload of a UBX frame the framer accepts; a frame is payload + 8 bytes.
inline constexpr std::uint32_t kUbxMaxPayload = 4048;

// The 8-bit Fletcher checksum over n bytes (CK_A in the low byte, CK_B in the high).
std::uint16_t ubxChecksum(const std::uint8_t* bytes, std::size_t n);

// Pre-sets (on zeroed records).
void initUbxNavPlRecord(UbxNavPlRecord& r);
void initUbxNavPvtRecord(UbxNavPvtRecord& r);
void initUbxNavSatRecord(UbxNavSatRecord& r);
void initUbxRxmRawxRecord(UbxRxmRawxRecord& r);
void initUbxNavAttRecord(UbxNavAttRecord& r);

class StreamDecoder;

// Decodes one frame whose checksum passed (frame points at the 0xB5): the kinds
// above when their length rule holds and the output filter lets them pass.
void decodeUbxMsg(StreamDecoder& d, const std::uint8_t* frame, std::uint32_t frameLength);

// Decoders of one checked frame (frame points at the 0xB5; the payload length
// has been checked against the kind's rule). They fill the pre-set record.
void decodeUbxNavPl(const std::uint8_t* frame, UbxNavPlRecord& r);
void decodeUbxNavPvt(const std::uint8_t* frame, UbxNavPvtRecord& r);
void decodeUbxNavSat(const std::uint8_t* frame, std::uint32_t payloadLength, UbxNavSatRecord& r);
void decodeUbxRxmRawx(const std::uint8_t* frame, std::uint32_t payloadLength, UbxRxmRawxRecord& r);
void decodeUbxNavAtt(const std::uint8_t* frame, UbxNavAttRecord& r);

}  // namespace sarnel
