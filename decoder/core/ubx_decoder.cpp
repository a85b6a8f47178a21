// UBX framer (sync 0xB5 0x62, Fletcher checksum) and the decoders of NAV-PL,
// NAV-PVT, NAV-SAT, RXM-RAWX and NAV-ATT. A frame whose checksum fails leaves a
// check-error record (id 151) whatever the output filter.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/no_value.h"
#include "decoder/core/saturating.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/core/ubx_records.h"

namespace sarnel {

namespace {

constexpr std::uint8_t kUbxSync2 = 0x62;
constexpr std::size_t kPayload = 6;  // payload offset in the frame

// Little-endian fields of the payload (offsets count from the payload's start).
template <typename T>
T field(const std::uint8_t* frame, std::size_t offset) {
    // memcpy because the offset need not be aligned for T. The caller must know that the field
    // lies within the frame.
    T v;
    std::memcpy(&v, frame + kPayload + offset, sizeof v);
    return v;
}

std::uint8_t bit(std::uint32_t word, int n) { return static_cast<std::uint8_t>((word >> n) & 1u); }
std::uint8_t bits(std::uint32_t word, int first, int count) {
    return static_cast<std::uint8_t>((word >> first) & ((1u << count) - 1u));
}

// Frame length rule of each kind: exactly so many bytes, or at least so many.
struct UbxKindRow {
    std::uint8_t cls;
    std::uint8_t msg;
    std::uint32_t recordId;
    std::uint32_t frameLength;
    bool atLeast;
};

// RXM-RAWX needs its 16-byte head; shorter frames would be read past their end.
constexpr std::uint32_t kRawxMinFrame = 16 + 8;

// decodeUbxMsg checks these lengths before a decoder runs, so the decoders with a fixed length can
// read their offsets untested. NAV-PVT is 92 payload bytes plus 8 for header and checksum, and its
// last field read ends at payload byte 90.
constexpr UbxKindRow kUbxKinds[] = {
    {0x01, 0x62, kIdUbxNavPl, 60, false},
    {0x01, 0x07, kIdUbxNavPvt, 100, false},
    {0x01, 0x35, kIdUbxNavSat, 15, true},
    {0x02, 0x15, kIdUbxRxmRawx, kRawxMinFrame, true},
    {0x01, 0x05, kIdUbxNavAtt, 40, false},
};

const char kCheckErrorText[] = "UBX check error";

// Copies the text into the record, so the record keeps it when the clock moves on; text too long
// for the head is cut to leave room for the NUL.
void copyClockText(UbxRecordHead& head, const TimeManager& clock) {
    std::size_t n = ::strnlen(clock.timeText, sizeof clock.timeText);
    if (n > sizeof head.timeText - 1) {
        n = sizeof head.timeText - 1;
    }
    std::memcpy(head.timeText, clock.timeText, n);
    head.timeText[n] = '\0';
}

void presetHead(UbxRecordHead& head) {
    head.tow = kNoU32;
    head.week = kNoU16;
}

// Milliseconds of NAV-PVT's nano, kept within the second: a negative fraction
// (the receiver's time lies just before the second) counts as 0 ms.
std::uint16_t millisecondOfNano(std::int32_t nano) {
    // Division cuts toward zero: 123456789 ns gives 123 and -2500000 ns gives -2, which then
    // counts as 0.
    std::int32_t ms = nano / 1000000;
    if (ms < 0) {
        return 0;
    }
    // An int32 of nanoseconds can reach 2147 ms, so the top is capped to stay a valid millisecond.
    if (ms > 999) {
        return 999;
    }
    return static_cast<std::uint16_t>(ms);
}

// Plain negation of the smallest int32 would overflow; it gives the largest int32 instead.
std::int32_t negateSaturating(std::int32_t v) {
    return v == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -v;
}

}  // namespace

// a sums the bytes and b sums the running values of a, both modulo 256, so b also depends on byte
// order. The bytes 1, 2 give a = 3 and b = 4, returned as 0x0403 with a in the low byte.
std::uint16_t ubxChecksum(const std::uint8_t* bytes, std::size_t n) {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (std::size_t i = 0; i < n; ++i) {
        a = static_cast<std::uint8_t>(a + bytes[i]);
        b = static_cast<std::uint8_t>(b + a);
    }
    return static_cast<std::uint16_t>(a | (b << 8));
}

// ---------------------------------------------------------------------------
// Pre-sets.

void initUbxNavPlRecord(UbxNavPlRecord& r) {
    // The pre-sets run before the decoder, so whatever a decoder leaves alone reads as no value
    // or, if not set here either, as the zero from allocRecord. In this record plPosHorOrient and
    // plVelHorOrient are of the second sort; they are filled only for frame value 3.
    presetHead(r.head);
    presetNoValue(r.tmir);
    r.tmirCoeff = r.tmirExp = r.msgVersion = kNoU8;
    r.plPosValid = r.plPosFrame = r.plVelValid = r.plVelFrame = r.plTimeValid = kNoU8;
    for (int i = 0; i < 3; ++i) {
        r.plPos[i] = kNoU32;
        r.plVel[i] = kNoU32;
    }
    r.plTime = kNoU32;
}

void initUbxNavPvtRecord(UbxNavPvtRecord& r) {
    presetHead(r.head);
    presetNoValue(r.utc);
    r.validDate = r.validTime = r.fullyResolved = r.validMag = kNoU8;
    r.tAcc = kNoU32;
    r.nano = kNoI32;
    r.fixType = r.gnssFixOK = r.diffSoln = r.psmState = r.headVehValid = r.carrSoln = kNoU8;
    r.confirmedAvai = r.confirmedDate = r.confirmedTime = r.numSV = kNoU8;
    presetNoValue(r.longitude);
    presetNoValue(r.latitude);
    presetNoValue(r.height);
    presetNoValue(r.heightMsl);
    r.hAcc = r.vAcc = kNoU32;
    r.velEast = r.velNorth = r.velUp = r.gSpeed = r.headMot = kNoI32;
    r.sAcc = r.headAcc = kNoU32;
    presetNoValue(r.pDop);
    r.invalidLlh = r.lastCorrectionAge = kNoU8;
    r.headVeh = kNoI32;
    r.magDec = kNoI16;
}

void initUbxNavSatRecord(UbxNavSatRecord& r) {
    presetHead(r.head);
    r.version = kNoU8;
    r.numSvs = kNoU8;
    // Covers the whole array, since the frame may fill just its first entries; the flag fields
    // stay at zero.
    for (UbxNavSatEntry& e : r.entries) {
        e.gnssId = e.svId = e.cno = kNoU8;
        e.elev = static_cast<std::int8_t>(-1);   // the byte 0xFF
        e.azim = static_cast<std::int16_t>(-1);  // the bytes 0xFF 0xFF
        e.prRes = kNoI16;
    }
}

void initUbxRxmRawxRecord(UbxRxmRawxRecord& r) {
    presetHead(r.head);
    r.leapS = kNoI8;
    r.numMeas = r.leapSec = r.clkReset = r.version = kNoU8;
    for (UbxRawxEntry& e : r.entries) {
        presetNoValue(e.prMes);
        presetNoValue(e.cpMes);
        presetNoValue(e.doMes);
        e.gnssId = e.svId = e.sigId = e.freqId = e.cno = kNoU8;
        e.reserved = 0;
        e.locktime = kNoU16;
        presetNoValue(e.prStd);
        presetNoValue(e.cpStd);
        presetNoValue(e.doStd);
        e.prValid = e.cpValid = e.halfCyc = e.subHalfCyc = kNoU8;
    }
}

void initUbxNavAttRecord(UbxNavAttRecord& r) {
    presetHead(r.head);
    r.version = kNoU8;
    for (double* d : {&r.roll, &r.pitch, &r.heading, &r.accRoll, &r.accPitch, &r.accHeading}) {
        presetNoValue(*d);
    }
}

// ---------------------------------------------------------------------------
// Decoders.

void decodeUbxNavPl(const std::uint8_t* frame, UbxNavPlRecord& r) {
    // No week is read here; decodeUbxMsg adds the clock's afterwards.
    r.head.tow = field<std::uint32_t>(frame, 12);
    r.msgVersion = field<std::uint8_t>(frame, 0);
    r.tmirCoeff = field<std::uint8_t>(frame, 1);
    r.tmirExp = field<std::uint8_t>(frame, 2);
    // TMIR is read back from the decimal text "<coeff>e<exp>", so it is the
    // real nearest to that decimal number.
    char text[16];
    // The exponent byte is signed: coefficient 5 with exponent byte 0xF9 gives 5e-7. The longest
    // text, such as 255e-128, fits easily.
    int n = std::snprintf(text, sizeof text, "%de%d", r.tmirCoeff, static_cast<std::int8_t>(r.tmirExp));
    double tmir = 0;
    // from_chars does not depend on the locale; on failure r.tmir keeps its pre-set.
    if (n > 0 && std::from_chars(text, text + n, tmir).ec == std::errc()) {
        r.tmir = tmir;
    }
    r.plPosValid = field<std::uint8_t>(frame, 3);
    r.plPosFrame = field<std::uint8_t>(frame, 4);
    r.plVelValid = field<std::uint8_t>(frame, 5);
    r.plVelFrame = field<std::uint8_t>(frame, 6);
    r.plTimeValid = field<std::uint8_t>(frame, 7);
    for (int i = 0; i < 3; ++i) {
        r.plPos[i] = field<std::uint32_t>(frame, 16 + 4 * i);
        r.plVel[i] = field<std::uint32_t>(frame, 28 + 4 * i);
    }
    if (r.plPosFrame == 3) {
        r.plPosHorOrient = field<std::uint16_t>(frame, 40);
    }
    if (r.plVelFrame == 3) {
        r.plVelHorOrient = field<std::uint16_t>(frame, 42);
    }
    r.plTime = field<std::uint32_t>(frame, 44);
}

void decodeUbxNavPvt(const std::uint8_t* frame, UbxNavPvtRecord& r) {
    r.head.tow = field<std::uint32_t>(frame, 0);
    r.utc.year = field<std::uint16_t>(frame, 4);
    r.utc.month = field<std::uint8_t>(frame, 6);
    r.utc.day = field<std::uint8_t>(frame, 7);
    r.utc.hour = field<std::uint8_t>(frame, 8);
    r.utc.minute = field<std::uint8_t>(frame, 9);
    r.utc.second = field<std::uint8_t>(frame, 10);
    r.nano = field<std::int32_t>(frame, 16);
    r.utc.millisecond = millisecondOfNano(r.nano);
    std::uint8_t valid = field<std::uint8_t>(frame, 11);
    r.validDate = bit(valid, 0);
    r.validTime = bit(valid, 1);
    r.fullyResolved = bit(valid, 2);
    r.validMag = bit(valid, 3);
    r.tAcc = field<std::uint32_t>(frame, 12);
    r.fixType = field<std::uint8_t>(frame, 20);
    std::uint8_t flags = field<std::uint8_t>(frame, 21);
    r.gnssFixOK = bit(flags, 0);
    r.diffSoln = bit(flags, 1);
    r.psmState = bits(flags, 2, 3);
    r.headVehValid = bit(flags, 5);
    r.carrSoln = bits(flags, 6, 2);
    std::uint8_t flags2 = field<std::uint8_t>(frame, 22);
    r.confirmedAvai = bit(flags2, 5);
    r.confirmedDate = bit(flags2, 6);
    r.confirmedTime = bit(flags2, 7);
    r.numSV = field<std::uint8_t>(frame, 23);
    // Without a fix, position, heights and pDop stay at no value; the accuracies and velocities
    // below are stored regardless. Raw 1130000000 gives 113 degrees, 12345 mm gives 12.345 m and
    // 150 gives a pDop of 1.5.
    if (r.fixType != 0) {
        r.longitude = field<std::int32_t>(frame, 24) * 1e-7;
        r.latitude = field<std::int32_t>(frame, 28) * 1e-7;
        r.height = static_cast<float>(field<std::int32_t>(frame, 32) / 1000.0);
        r.heightMsl = static_cast<float>(field<std::int32_t>(frame, 36) / 1000.0);
        r.pDop = static_cast<float>(field<std::uint16_t>(frame, 76) * 0.01);
    }
    r.hAcc = field<std::uint32_t>(frame, 40);
    r.vAcc = field<std::uint32_t>(frame, 44);
    r.velNorth = field<std::int32_t>(frame, 48);
    r.velEast = field<std::int32_t>(frame, 52);
    // The frame carries the downward speed, so the sign turns: 250 down becomes -250 up.
    r.velUp = negateSaturating(field<std::int32_t>(frame, 56));
    r.gSpeed = field<std::int32_t>(frame, 60);
    r.headMot = field<std::int32_t>(frame, 64);
    r.sAcc = field<std::uint32_t>(frame, 68);
    r.headAcc = field<std::uint32_t>(frame, 72);
    std::uint16_t flags3 = field<std::uint16_t>(frame, 78);
    r.invalidLlh = bit(flags3, 0);
    r.lastCorrectionAge = bits(flags3, 1, 4);
    r.headVeh = field<std::int32_t>(frame, 84);
    r.magDec = field<std::int16_t>(frame, 88);
}

void decodeUbxNavSat(const std::uint8_t* frame, std::uint32_t payloadLength, UbxNavSatRecord& r) {
    r.head.tow = field<std::uint32_t>(frame, 0);
    r.version = field<std::uint8_t>(frame, 4);
    r.numSvs = field<std::uint8_t>(frame, 5);
    // Whole 12-byte entries after the 8-byte head: a payload of 44 bytes holds 3. The test guards
    // the unsigned subtraction, since the kind table lets a payload of 7 bytes through.
    int inPayload = payloadLength >= 8 ? static_cast<int>((payloadLength - 8) / 12) : 0;
    int count = r.numSvs;
    // Three limits apply: the announced number, the array and the bytes received. r.numSvs keeps
    // the announced number even when fewer entries are filled.
    if (count > kUbxNavSatEntries) count = kUbxNavSatEntries;
    if (count > inPayload) count = inPayload;
    for (int i = 0; i < count; ++i) {
        std::size_t o = 8 + 12 * static_cast<std::size_t>(i);
        UbxNavSatEntry& e = r.entries[i];
        e.gnssId = field<std::uint8_t>(frame, o);
        e.svId = field<std::uint8_t>(frame, o + 1);
        std::uint8_t cno = field<std::uint8_t>(frame, o + 2);
        e.cno = cno == 0 ? kNoU8 : cno;
        std::int8_t elev = field<std::int8_t>(frame, o + 3);
        // With an elevation outside 0 to 90 the azimuth is not taken over either, so both keep
        // their pre-set -1.
        if (elev >= 0 && elev <= 90) {
            e.elev = elev;
            e.azim = field<std::int16_t>(frame, o + 4);
        }
        e.prRes = field<std::int16_t>(frame, o + 6);
        std::uint32_t flags = field<std::uint32_t>(frame, o + 8);
        e.qualityInd = bits(flags, 0, 3);
        e.svUsed = bit(flags, 3);
        e.health = bits(flags, 4, 2);
        e.diffCorr = bit(flags, 6);
        e.smoothed = bit(flags, 7);
        e.orbitSource = bits(flags, 8, 3);
        e.ephAvail = bit(flags, 11);
        e.almAvail = bit(flags, 12);
        e.anoAvail = bit(flags, 13);
        e.aopAvail = bit(flags, 14);
        e.bit15 = bit(flags, 15);
        e.sbasCorrUsed = bit(flags, 16);
        e.rtcmCorrUsed = bit(flags, 17);
        e.slasCorrUsed = bit(flags, 18);
        e.spartnCorrUsed = bit(flags, 19);
        e.prCorrUsed = bit(flags, 20);
        e.crCorrUsed = bit(flags, 21);
        e.doCorrUsed = bit(flags, 22);
    }
}

void decodeUbxRxmRawx(const std::uint8_t* frame, std::uint32_t payloadLength, UbxRxmRawxRecord& r) {
    double rcvTow = field<double>(frame, 0);
    // The receive time is a double in seconds: 345600.5 becomes 345600500 ms. NaN has no integer
    // value, so tow then stays unknown.
    if (!std::isnan(rcvTow)) {
        r.head.tow = saturatingTrunc<std::uint32_t>(rcvTow * 1000.0);
    }
    // This message carries its own week, so the clock's is not used for it.
    r.head.week = field<std::uint16_t>(frame, 8);
    r.leapS = field<std::int8_t>(frame, 10);
    r.numMeas = field<std::uint8_t>(frame, 11);
    r.leapSec = bit(field<std::uint8_t>(frame, 12), 0);
    r.clkReset = 0;
    r.version = field<std::uint8_t>(frame, 13);
    // Whole 32-byte measurements after the 16-byte head; 80 payload bytes hold 2. A numMeas larger
    // than that is stored as sent, but only the measurements present are read.
    int inPayload = payloadLength >= 16 ? static_cast<int>((payloadLength - 16) / 32) : 0;
    int count = r.numMeas < inPayload ? r.numMeas : inPayload;
    for (int i = 0; i < count; ++i) {
        std::size_t o = 16 + 32 * static_cast<std::size_t>(i);
        UbxRawxEntry& e = r.entries[i];
        e.prMes = field<double>(frame, o);
        e.cpMes = field<double>(frame, o + 8);
        e.doMes = field<float>(frame, o + 16);
        e.gnssId = field<std::uint8_t>(frame, o + 20);
        e.svId = field<std::uint8_t>(frame, o + 21);
        e.sigId = field<std::uint8_t>(frame, o + 22);
        e.freqId = field<std::uint8_t>(frame, o + 23);
        e.locktime = field<std::uint16_t>(frame, o + 24);
        e.cno = field<std::uint8_t>(frame, o + 26);
        // The low four bits are an exponent here and for doStd, but a plain factor for cpStd: the
        // value 5 gives 0.32 here, 0.02 for cpStd and 0.064 for doStd.
        e.prStd = static_cast<float>(0.01 * static_cast<double>(1u << (field<std::uint8_t>(frame, o + 27) & 15)));
        e.cpStd = static_cast<float>(0.004 * (field<std::uint8_t>(frame, o + 28) & 15));
        e.doStd = static_cast<float>(0.002 * static_cast<double>(1u << (field<std::uint8_t>(frame, o + 29) & 15)));
        std::uint8_t trkStat = field<std::uint8_t>(frame, o + 30);
        e.prValid = bit(trkStat, 0);
        e.cpValid = bit(trkStat, 1);
        e.halfCyc = bit(trkStat, 2);
        e.subHalfCyc = bit(trkStat, 3);
    }
}

void decodeUbxNavAtt(const std::uint8_t* frame, UbxNavAttRecord& r) {
    r.head.tow = field<std::uint32_t>(frame, 0);
    r.version = field<std::uint8_t>(frame, 4);
    double* angles[3] = {&r.roll, &r.pitch, &r.heading};
    double* accuracies[3] = {&r.accRoll, &r.accPitch, &r.accHeading};
    for (int i = 0; i < 3; ++i) {
        // An accuracy of 0 marks its angle as not available, so that pair keeps no value while the
        // others are still decoded. Raw 4500000 gives 45 degrees.
        std::uint32_t acc = field<std::uint32_t>(frame, 20 + 4 * static_cast<std::size_t>(i));
        if (acc != 0) {
            *angles[i] = field<std::int32_t>(frame, 8 + 4 * static_cast<std::size_t>(i)) * 1e-5;
            *accuracies[i] = acc * 1e-5;
        }
    }
}

// ---------------------------------------------------------------------------
// Dispatch and framing.

namespace {

// NAV-PVT brings the decoder's clock up to date from its UTC time.
void updateClockFromNavPvt(TimeManager& clock, UbxNavPvtRecord& r) {
    // The clock's text carries hundredths, cut rather than rounded: 12:34:56 with 789 ms gives
    // 123456.78. Without a valid date the clock takes over the time of day alone.
    if (r.validTime == 1) {
        char text[24];
        std::snprintf(text, sizeof text, "%02d%02d%02d.%02d", r.utc.hour, r.utc.minute, r.utc.second,
                      r.utc.millisecond / 10);
        if (r.validDate == 1) {
            clock.updateDateTime(r.utc, text);
        } else {
            clock.updateTime(r.utc, text);
        }
    }
    if (r.validDate == 1) {
        // The week is read after the clock has moved, so the record gets the week of its own date.
        // Without a valid date head.week stays unknown.
        clock.updateDate(r.utc);
        r.head.week = clock.gpsTime.week;
    }
}

template <typename Record>
Record* newRecord() {
    // No constructor runs: the record starts as zero bytes, and the caller must test for null.
    return static_cast<Record*>(allocRecord(sizeof(Record)));
}

void queueUbxRecord(StreamDecoder& d, std::uint32_t id, UbxRecordHead& head, void* record) {
    // The text goes in first, because the queue owns the record after pushMsg. By then a NAV-PVT
    // with a valid time has set the clock, so its record shows its own time.
    copyClockText(head, d.clock);
    d.pushMsg(id, record);
}

}  // namespace

// Finds the kind by class and message, checks length and filter, then allocates, pre-sets, decodes
// and queues the record. The frame must be complete with its checksum tested, and at least 8 bytes
// long, or payloadLength would wrap. An unlisted class and message pair produces nothing.
void decodeUbxMsg(StreamDecoder& d, const std::uint8_t* frame, std::uint32_t frameLength) {
    const std::uint8_t cls = frame[2];
    const std::uint8_t msg = frame[3];
    const std::uint32_t payloadLength = frameLength - 8;
    for (const UbxKindRow& kind : kUbxKinds) {
        if (kind.cls != cls || kind.msg != msg) {
            continue;
        }
        bool fits = kind.atLeast ? frameLength >= kind.frameLength : frameLength == kind.frameLength;
        // Both tests come before the allocation, so a refused frame needs no release. A NAV-PVT
        // refused by the filter also leaves the clock unchanged.
        if (!fits || !d.passesFilter(kind.recordId)) {
            return;
        }
        d.noteSeen(kind.recordId);
        switch (kind.recordId) {
        case kIdUbxNavPl: {
            auto* r = newRecord<UbxNavPlRecord>();
            if (r == nullptr) return;
            initUbxNavPlRecord(*r);
            decodeUbxNavPl(frame, *r);
            // The decoder sets just a time of week; the week is the clock's and stays unknown
            // until something has set it there.
            r->head.week = d.clock.gpsTime.week;
            queueUbxRecord(d, kind.recordId, r->head, r);
            return;
        }
        case kIdUbxNavPvt: {
            auto* r = newRecord<UbxNavPvtRecord>();
            if (r == nullptr) return;
            initUbxNavPvtRecord(*r);
            decodeUbxNavPvt(frame, *r);
            // Must come before queueUbxRecord, which copies the clock's text.
            updateClockFromNavPvt(d.clock, *r);
            queueUbxRecord(d, kind.recordId, r->head, r);
            return;
        }
        case kIdUbxNavSat: {
            auto* r = newRecord<UbxNavSatRecord>();
            if (r == nullptr) return;
            initUbxNavSatRecord(*r);
            decodeUbxNavSat(frame, payloadLength, *r);
            r->head.week = d.clock.gpsTime.week;
            queueUbxRecord(d, kind.recordId, r->head, r);
            return;
        }
        case kIdUbxRxmRawx: {
            auto* r = newRecord<UbxRxmRawxRecord>();
            if (r == nullptr) return;
            initUbxRxmRawxRecord(*r);
            decodeUbxRxmRawx(frame, payloadLength, *r);
            queueUbxRecord(d, kind.recordId, r->head, r);
            return;
        }
        case kIdUbxNavAtt: {
            auto* r = newRecord<UbxNavAttRecord>();
            if (r == nullptr) return;
            initUbxNavAttRecord(*r);
            decodeUbxNavAtt(frame, *r);
            r->head.week = d.clock.gpsTime.week;
            queueUbxRecord(d, kind.recordId, r->head, r);
            return;
        }
        default:
            return;
        }
    }
}

namespace {

// Drops the first sync byte alone, so that a real frame beginning inside the rejected bytes is
// still found.
int skipOneByte(StreamDecoder& d) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

void queueCheckError(StreamDecoder& d) {
    auto* r = newRecord<UbxCheckErrorRecord>();
    if (r == nullptr) return;
    // The tow is the clock's, since the fields of a failed frame are not decoded.
    r->tow = d.clock.gpsTime.tow;
    r->one = 1;
    std::memcpy(r->text, kCheckErrorText, sizeof kCheckErrorText);
    d.pushMsg(kIdUbxCheckError, r);  // whatever the filter, and not among the seen ids
}

}  // namespace

// UBX and 0x55 0xAA records have no text: structDataToStr gives -1 for them.
int formatUbxRecord(std::uint32_t, const void*, TextOut&, bool) { return -1; }

// Waits for the header, then for the whole frame, then tests the checksum; nothing is consumed
// while it waits, so the next call starts again from the same sync byte.
int parseUbxFrame(StreamDecoder& d) {
    const std::uint32_t held = d.heldBytes();
    if (held < 6) {
        return 0;
    }
    if (d.byteAt(1) != kUbxSync2) {
        return skipOneByte(d);
    }
    // The length is little-endian and counts the payload only: 0x5C 0x00 means 92 bytes and a
    // frame of 100.
    const std::uint32_t n = d.byteAt(4) | (static_cast<std::uint32_t>(d.byteAt(5)) << 8);
    // Tested before waiting; otherwise a false length could hold the stream up for as much as
    // 65543 bytes.
    if (n > kUbxMaxPayload) {
        return skipOneByte(d);
    }
    const std::uint32_t frameLength = n + 8;
    if (held < frameLength) {
        return 0;
    }
    std::uint8_t* frame = d.frameBuffer;
    // The frame may wrap round the ring's end; the decoders need it in one piece.
    d.copyOut(frame, 0, frameLength);
    // Covers class, message, length and payload, without the sync bytes; for n = 92 these are
    // frame bytes 2 to 97, with the sums at 98 and 99.
    const std::uint16_t ck = ubxChecksum(frame + 2, n + 4);
    if ((ck & 0xFF) == frame[n + 6] && (ck >> 8) == frame[n + 7]) {
        // The ring bytes can be given up before decoding, as frame is a copy.
        d.skipBytes(static_cast<std::int32_t>(frameLength));
        d.framerState = kFramerSearch;
        decodeUbxMsg(d, frame, frameLength);
        return 1;
    }
    queueCheckError(d);
    return skipOneByte(d);
}

}  // namespace sarnel
