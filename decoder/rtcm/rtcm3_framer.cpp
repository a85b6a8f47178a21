// RTCM 3 framer (CRC-24Q) and message dispatch.

#include "decoder/rtcm/rtcm3_framer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/gps_calendar.h"
#include "decoder/core/maker_records.h"
#include "decoder/core/nmea_dispatch.h"
#include "decoder/core/no_value.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/rtcm/ephemeris.h"
#include "decoder/rtcm/maker_4074.h"
#include "decoder/rtcm/maker_910_999.h"
#include "decoder/rtcm/msm.h"
#include "decoder/rtcm/rtcm_bits.h"
#include "decoder/rtcm/rtcm_records.h"
#include "decoder/rtcm/station.h"

namespace sarnel {
namespace rtcm {
namespace {

constexpr uint32_t kFirstMsmNumber = 1074;
constexpr uint32_t kLastMsmNumber = 1127;
constexpr uint32_t kGlonassMsm7Number = 1087;  // the only GLONASS MSM decoded
constexpr uint32_t kLatestLeapSeconds = 18;

template <typename Record>
Record* newRecord() {
    return static_cast<Record*>(allocRecord(sizeof(Record)));
}

void queueOrRelease(StreamDecoder& d, uint32_t id, void* record) {
    if (d.passesFilter(id))
        d.pushMsg(id, record);
    else
        freeRecord(record);
}

void stampTow(const TimeManager& clock, void* record) {
    std::memcpy(record, &clock.gpsTime.tow, sizeof(uint32_t));
}

// The clock takes a message's own GPS time: with the week when it is known,
// the time of week alone otherwise; an unknown time of week clears it.
void clockFromGpsTime(TimeManager& clock, uint32_t tow, uint16_t week) {
    if (tow != 0xFFFFFFFFu) {
        if (week != 0xFFFF) {
            GPSTIME t{};
            t.tow = tow;
            t.week = week;
            clock.updateGPST(t);
        } else {
            clock.updateTOW(tow);
        }
    } else {
        clock.clearTime(true);
    }
}

// ---- standard messages --------------------------------------------------------------

void dispatchStationArp(StreamDecoder& d, const uint8_t* frame) {
    if (!d.passesFilter(kIdStationArp)) return;
    d.noteSeen(kIdStationArp);
    auto* r = newRecord<StationArpRecord>();
    if (r == nullptr) return;
    if (!decodeRtcm1005(frame, *r)) {
        freeRecord(r);
        return;
    }
    stampTow(d.clock, r);
    d.pushMsg(kIdStationArp, r);
}

void dispatchSystemParameters(StreamDecoder& d, const uint8_t* frame) {
    if (!d.passesFilter(kIdSystemParameters)) return;
    d.noteSeen(kIdSystemParameters);
    auto* r = newRecord<SystemParametersRecord>();
    if (r == nullptr) return;
    if (!decodeRtcm1013(frame, *r)) {
        freeRecord(r);
        return;
    }
    stampTow(d.clock, r);
    d.pushMsg(kIdSystemParameters, r);
}

// GLONASS epochs are UTC(SU) times of day: they become GPS time with the leap
// seconds in force at the decoder's current GPS time. While the clock knows no
// week the latest value (18, since 2017) stands.
void setGlonassLeapSeconds(StreamDecoder& d) {
    const GPSTIME& t = d.clock.gpsTime;
    if (t.week == 0xFFFF) {
        d.rtcmState.leapSeconds = kLatestLeapSeconds;
        return;
    }
    const uint32_t tow = t.tow == 0xFFFFFFFFu ? 0u : t.tow;
    d.rtcmState.leapSeconds = static_cast<uint32_t>(gpsLeapSecondsAt(t.week, tow));
}

void dispatchMsm(StreamDecoder& d, const uint8_t* frame) {
    auto* r = newRecord<MsmObservationRecord>();
    if (r == nullptr) return;
    initMsmRecord(*r);
    if (messageNumber(frame) == kGlonassMsm7Number) setGlonassLeapSeconds(d);
    if (decodeRtcmMsm(d.rtcmState, frame, *r) < 0) {
        freeRecord(r);
        return;
    }
    const uint32_t id = kIdMsmGps - 1 + r->system;
    d.noteSeen(id);
    if (r->timeOfWeekMs != 0xFFFFFFFFu) {
        d.clock.updateTOW(r->timeOfWeekMs);
        stampTimeText(d.clock, r, offsetof(MsmObservationRecord, timeText), sizeof r->timeText);
    }
    r->week = d.clock.gpsTime.week;
    queueOrRelease(d, id, r);
}

// Ephemerides are queued under their own ids like every other record.
template <typename Record>
void dispatchEphemeris(StreamDecoder& d, const uint8_t* frame, uint32_t total, uint32_t id,
                       int (*decode)(const uint8_t*, uint32_t, Record&)) {
    static_assert(sizeof(Record) == kEphemerisRecordSize);
    auto* r = newRecord<Record>();
    if (r == nullptr) return;
    if (decode(frame, total, *r) != 0) {
        freeRecord(r);
        return;
    }
    d.noteSeen(id);
    queueOrRelease(d, id, r);
}

}  // namespace

// ---- 4074 -----------------------------------------------------------------------------

void decodeRtcm4074(StreamDecoder& d, const uint8_t* frame) {
    TimeManager& clock = d.clock;
    switch (getBits(frame, 36, 12)) {
        case 255: {
            d.noteSeen(kIdProp255);
            auto* r = newRecord<Prop255Record>();
            if (r == nullptr) return;
            initProp255Record(*r);
            const int result = decodeProp255(frame, *r);
            if (result == kRefusedShort) {
                freeRecord(r);
                return;
            }
            if (result == 0) clockFromGpsTime(clock, r->timeOfWeekMs, r->week);
            if (!d.passesFilter(kIdProp255)) {
                freeRecord(r);
                return;
            }
            stampTimeText(clock, r, offsetof(Prop255Record, timeText), sizeof r->timeText);
            d.pushMsg(kIdProp255, r);
            return;
        }
        case 254: {
            d.noteSeen(kIdProp254);
            auto* r = newRecord<Prop254Record>();
            if (r == nullptr) return;
            initProp254Record(*r);
            const int result = decodeProp254(frame, *r);
            if (result == kRefusedShort) {
                freeRecord(r);
                return;
            }
            if (result == 0) clockFromGpsTime(clock, r->timeOfWeekMs, r->week);
            if (!d.passesFilter(kIdProp254)) {
                freeRecord(r);
                return;
            }
            stampTimeText(clock, r, offsetof(Prop254Record, timeText), sizeof r->timeText);
            d.pushMsg(kIdProp254, r);
            return;
        }
        case 253: {
            d.noteSeen(kIdProp253);
            if (!d.passesFilter(kIdProp253)) return;
            auto* r = newRecord<Prop253Record>();
            if (r == nullptr) return;
            initProp253Record(*r);
            if (decodeProp253(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            stampGpsTime(clock, r, offsetof(Prop253Record, gpsStamp));
            stampTimeText(clock, r, offsetof(Prop253Record, timeText), sizeof r->timeText);
            d.pushMsg(kIdProp253, r);
            return;
        }
        case 251: {
            d.noteSeen(kIdKlobuchar);
            if (!d.passesFilter(kIdKlobuchar)) return;
            auto* r = newRecord<KlobucharRecord>();
            if (r == nullptr) return;
            initKlobucharRecord(*r);
            if (decodeBinKlobuchar(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            stampGpsTime(clock, r, offsetof(KlobucharRecord, gpsStamp));
            stampTimeText(clock, r, offsetof(KlobucharRecord, timeText), sizeof r->timeText);
            d.pushMsg(kIdKlobuchar, r);
            return;
        }
        case 249: {
            d.noteSeen(kIdProp249);
            if (!d.passesFilter(kIdProp249)) return;
            auto* r = newRecord<Prop249Record>();
            if (r == nullptr) return;
            initProp249Record(*r);
            if (decodeProp249(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            stampGpsTime(clock, r, offsetof(Prop249Record, gpsStamp));
            stampTimeText(clock, r, offsetof(Prop249Record, timeText), sizeof r->timeText);
            d.pushMsg(kIdProp249, r);
            return;
        }
        case 243: {
            // The clock takes the message's time whatever the output filter.
            d.noteSeen(kIdProp243);
            auto* r = newRecord<Prop243Record>();
            if (r == nullptr) return;
            initProp243Record(*r);
            const int result = decodeProp243(frame, *r);
            if (result == kRefusedShort) {
                freeRecord(r);
                return;
            }
            if (result == 0) clockFromGpsTime(clock, r->timeOfWeekMs, r->week);
            if (!d.passesFilter(kIdProp243)) {
                freeRecord(r);
                return;
            }
            stampTimeText(clock, r, offsetof(Prop243Record, timeText), sizeof r->timeText);
            d.pushMsg(kIdProp243, r);
            return;
        }
        case 11: {
            d.noteSeen(kIdRtcmGyoAcc);
            auto* r = newRecord<GyoAccRecord>();
            if (r == nullptr) return;
            presetGyoAcc(*r, 1);
            if (decodeBinGYOACC(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            clockRuleD(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText, sizeof r->timeText,
                       /*rewriteText=*/false, /*forGyoAcc=*/true);
            stampGpsTime(clock, r, offsetof(GyoAccRecord, gpsTime));
            queueOrRelease(d, kIdRtcmGyoAcc, r);
            return;
        }
        case 12: {
            d.noteSeen(kIdRtcmSnrStat);
            if (!d.passesFilter(kIdRtcmSnrStat)) return;
            auto* r = newRecord<SnrStatRecord>();
            if (r == nullptr) return;
            presetSnrStat(*r, 1);
            if (decodeBinSNRSTAT(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            stampGpsTime(clock, r, offsetof(SnrStatRecord, gpsTime));
            stampTimeText(clock, r, offsetof(SnrStatRecord, timeText), sizeof r->timeText);
            d.pushMsg(kIdRtcmSnrStat, r);
            return;
        }
        case 13: {
            d.noteSeen(kIdRtcmNavAtt);
            auto* r = newRecord<NavAttRecord>();
            if (r == nullptr) return;
            presetNavAtt(*r, 1);
            if (decodeBinNAVATT(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            if (r->utc.hour != kNoU8) {
                std::snprintf(r->timeText, sizeof r->timeText, "%02d%02d%02d.%02d", r->utc.hour, r->utc.minute,
                              r->utc.second, r->utc.millisecond / 10);
            }
            clockRuleC(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText);
            stampGpsTime(clock, r, offsetof(NavAttRecord, gpsTime));
            queueOrRelease(d, kIdRtcmNavAtt, r);
            return;
        }
        case 14: {
            d.noteSeen(kIdRtcmImuRaw);
            auto* r = newRecord<ImuRawRecord>();
            if (r == nullptr) return;
            presetImuRaw(*r, 1);
            if (decodeBinIMURAW(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            clockRuleD(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText, sizeof r->timeText,
                       /*rewriteText=*/true, /*forGyoAcc=*/false);
            stampGpsTime(clock, r, offsetof(ImuRawRecord, gpsTime));
            queueOrRelease(d, kIdRtcmImuRaw, r);
            return;
        }
        case 15: {
            d.noteSeen(kIdRtcmInsPva);
            auto* r = newRecord<InsPvaRecord>();
            if (r == nullptr) return;
            presetInsPva(*r, 1);
            if (decodeBinINSPVA(frame, *r) == kRefusedShort) {
                freeRecord(r);
                return;
            }
            clockRuleD(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText, sizeof r->timeText,
                       /*rewriteText=*/true, /*forGyoAcc=*/false);
            stampGpsTime(clock, r, offsetof(InsPvaRecord, gpsTime));
            queueOrRelease(d, kIdRtcmInsPva, r);
            return;
        }
        default:
            return;
    }
}

// ---- 910 and 999 ----------------------------------------------------------------------

void decodeRtcm910(StreamDecoder& d, const uint8_t* frame, uint32_t total) {
    switch (getBits(frame, 36, 8)) {
        case 17: {
            d.noteSeen(kId910Sub17);
            if (!d.passesFilter(kId910Sub17)) return;
            if (payloadLength(frame) < kRtcm910Sub17MinPayload) return;
            auto* r = newRecord<Rtcm910Sub17Record>();
            if (r == nullptr) return;
            decodeRtcm910Sub17(frame, *r);
            stampTow(d.clock, r);
            d.pushMsg(kId910Sub17, r);
            return;
        }
        case 33: {
            d.noteSeen(kId910Sub33);
            if (!d.passesFilter(kId910Sub33)) return;
            if (total != kRtcm910Sub33Total) return;
            auto* r = newRecord<Rtcm910Sub33Record>();
            if (r == nullptr) return;
            decodeRtcm910Sub33(frame, *r);
            stampTow(d.clock, r);
            d.pushMsg(kId910Sub33, r);
            return;
        }
        case 34: {
            // The clock takes the message's time whatever the output filter.
            d.noteSeen(kId910Sub34);
            if (payloadLength(frame) < kRtcm910Sub34MinPayload) return;
            auto* r = newRecord<Rtcm910Sub34Record>();
            if (r == nullptr) return;
            r->timeOfWeekMs = 0xFFFFFFFFu;
            r->week = 0xFFFF;
            r->value8 = 0xFF;
            decodeRtcm910Sub34(frame, *r);
            clockFromGpsTime(d.clock, r->timeOfWeekMs, r->week);
            queueOrRelease(d, kId910Sub34, r);
            return;
        }
        default:
            return;
    }
}

void decodeRtcm999(StreamDecoder& d, const uint8_t* frame, uint32_t total) {
    if (getBits(frame, 36, 8) != 21) return;
    d.noteSeen(kId999Sub21);
    if (total != kRtcm999Sub21Total) return;
    auto* r = newRecord<Rtcm999Sub21Record>();
    if (r == nullptr) return;
    decodeRtcm999Sub21(frame, *r);
    clockFromGpsTime(d.clock, r->timeOfWeekMs, r->week);
    if (!d.passesFilter(kId999Sub21)) {
        freeRecord(r);
        return;
    }
    stampTimeText(d.clock, r, offsetof(Rtcm999Sub21Record, timeText), sizeof r->timeText);
    d.pushMsg(kId999Sub21, r);
}

// ---- dispatch -------------------------------------------------------------------------

void dispatchRtcm3Message(StreamDecoder& d, const uint8_t* frame, uint32_t total) {
    const uint32_t number = messageNumber(frame);
    if (number >= kFirstMsmNumber && number <= kLastMsmNumber) {
        dispatchMsm(d, frame);
        return;
    }
    switch (number) {
        case 1005: dispatchStationArp(d, frame); return;
        case 1013: dispatchSystemParameters(d, frame); return;
        case 1019: dispatchEphemeris<KeplerEphemerisRecord>(d, frame, total, kIdEphemerisGps, decodeRtcm1019); return;
        case 1020: dispatchEphemeris<GlonassEphemerisRecord>(d, frame, total, kIdEphemerisGlonass, decodeRtcm1020); return;
        case 1042: dispatchEphemeris<KeplerEphemerisRecord>(d, frame, total, kIdEphemerisBds, decodeRtcm1042); return;
        case 1044: dispatchEphemeris<KeplerEphemerisRecord>(d, frame, total, kIdEphemerisQzss, decodeRtcm1044); return;
        case 1046: dispatchEphemeris<KeplerEphemerisRecord>(d, frame, total, kIdEphemerisGalileo, decodeRtcm1046); return;
        case 4074: decodeRtcm4074(d, frame); return;
        case 910: decodeRtcm910(d, frame, total); return;
        case 999: decodeRtcm999(d, frame, total); return;
        default: return;  // not decoded: no record, no id
    }
}

}  // namespace rtcm

int parseRtcm3Frame(StreamDecoder& d) {
    using namespace rtcm;
    const uint32_t held = d.heldBytes();
    if (held < kHeaderBytes) return 0;
    uint8_t* frame = d.frameBuffer;
    d.copyOut(frame, 0, kHeaderBytes);
    if ((frame[1] & 0xFC) != 0) {  // reserved bits
        d.skipBytes(1);
        d.framerState = kFramerSearch;
        return 1;
    }
    const uint32_t length = payloadLength(frame);
    const uint32_t total = length + kHeaderBytes + kCrcBytes;
    if (held < total) return 0;
    d.copyOut(frame + kHeaderBytes, kHeaderBytes, total - kHeaderBytes);
    const uint32_t sent = (uint32_t{frame[total - 3]} << 16) | (uint32_t{frame[total - 2]} << 8) | frame[total - 1];
    if (crc24q(frame, length + kHeaderBytes) != sent) {
        d.skipBytes(1);
        d.framerState = kFramerSearch;
        return 1;
    }
    dispatchRtcm3Message(d, frame, total);
    d.skipBytes(static_cast<int32_t>(total));
    d.framerState = kFramerSearch;
    return 1;
}

}  // namespace sarnel
