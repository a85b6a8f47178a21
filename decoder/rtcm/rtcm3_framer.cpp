// RTCM 3 framer (CRC-24Q) and message dispatch.

#include "decoder/rtcm/rtcm3_framer.h"

#include <algorithm>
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
constexpr uint8_t kSystemIndexGlonass = 2;  // MsmObservationRecord::system
constexpr uint8_t kSystemIndexBds = 4;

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

// The leap seconds with which a GLONASS epoch field (day and time of day)
// equals a GPS epoch, 0 to 18 (GPS - UTC has been 0 to 18 s); all ones when
// none does.
uint32_t leapSecondsBetween(uint32_t glonassEpochField, uint32_t gpsEpochMs) {
    const uint32_t day = glonassEpochField >> 27;
    const uint32_t timeOfDay = glonassEpochField & ((1u << 27) - 1);
    for (uint32_t leap = 0; leap <= kLatestLeapSeconds; ++leap)
        if (glonassEpochMs(day, timeOfDay, leap) == gpsEpochMs) return leap;
    return kNoU32;
}

// A leap second is inserted (or taken out) only at a UTC midnight: the GLONASS
// epoch (Moscow time, UTC + 3 h) lies in the first second of a UTC day.
bool atUtcMidnight(uint32_t glonassEpochField) {
    constexpr uint32_t kDayMs = 86400000;
    constexpr uint32_t kMoscowMs = 10800000;
    const uint32_t timeOfDay = glonassEpochField & ((1u << 27) - 1);
    return (timeOfDay % kDayMs + kDayMs - kMoscowMs) % kDayMs < 1000;
}

// The leap seconds the stream gives from a sound source: those it showed by a
// GPS and a GLONASS epoch known to be of one group, else the date of its
// latest broadcast ephemeris; all ones while it gave none.
uint32_t soundLeapSeconds(const RtcmDecoderState& s) {
    if (s.shownLeapSeconds != kNoU32) return s.shownLeapSeconds;
    if (s.ephemerisWeek != kNoU32) return static_cast<uint32_t>(gpsLeapSecondsAt(s.ephemerisWeek, s.ephemerisTowMs));
    return kNoU32;
}

// How long before its reference time an ephemeris may be broadcast: about two
// hours (a GPS ephemeris's fit interval of four hours is centred on it), with
// half an hour to spare; far short of the days a stale one may date a stream.
constexpr int64_t kBroadcastLeadMs = 9000000;

// The sound value for one GLONASS epoch. An ephemeris is broadcast from
// before its reference time, so one dated just past a leap second arrives
// while the epochs have not reached it: its date counts for no more than the
// leap seconds in force at the epoch placed by that date (the instant nearest
// to it with the epoch's Moscow day and time of day), where that instant lies
// in the hours it can have been broadcast before its date. An epoch placed
// earlier is one of a later week, reached after the ephemeris went stale:
// the date's own value stands for it. So it does once an epoch took it: the
// stream has passed the leap second, and an epoch a week after the date that
// falls in those hours again is no earlier.
uint32_t soundLeapSecondsFor(const RtcmDecoderState& s, uint32_t glonassEpochField) {
    const uint32_t sound = soundLeapSeconds(s);
    const uint32_t day = glonassEpochField >> 27;
    if (s.shownLeapSeconds != kNoU32 || sound == kNoU32 || day > 6 || s.ephemerisDatePassed) return sound;
    constexpr int64_t kWeekMs = 604800000;
    const int64_t dateMs = int64_t{s.ephemerisWeek} * kWeekMs + s.ephemerisTowMs;
    // Placed with the date's leap seconds, the epoch lies before a leap
    // second after it exactly when it does in UTC.
    int64_t epochMs =
        (int64_t{day} * 86400 + int64_t{sound} - 10800) * 1000 + (glonassEpochField & ((1u << 27) - 1));
    epochMs += floorDiv(dateMs - epochMs + kWeekMs / 2, kWeekMs) * kWeekMs;
    if (epochMs < 0 || dateMs - epochMs > kBroadcastLeadMs) return sound;
    const auto atEpoch = static_cast<uint32_t>(
        gpsLeapSecondsAt(static_cast<uint32_t>(epochMs / kWeekMs), static_cast<uint32_t>(epochMs % kWeekMs)));
    return std::min(sound, atEpoch);
}

// A GLONASS message of another epoch than the one carried into the group as
// seen from a group that ended unseen: it is the group's own, and the carried
// one was the ended group's, unless it matches the group's GPS-scale epoch
// with fewer leap seconds than the stream's value (a sound one, else the
// latest a group GLONASS opened agreed on, else 18), as a later group's
// GLONASS epoch does.
bool takesCarriedGlonassPlace(const RtcmDecoderState& s, uint32_t glonassEpochField) {
    if (!s.glonassCarried || s.groupGpsEpochMs == kNoU32) return false;
    const uint32_t match = leapSecondsBetween(glonassEpochField, s.groupGpsEpochMs);
    uint32_t value = soundLeapSecondsFor(s, glonassEpochField);
    if (value == kNoU32) value = s.openedLeapSeconds != kNoU32 ? s.openedLeapSeconds : kLatestLeapSeconds;
    return match != kNoU32 && match >= value;
}

// GLONASS epochs are UTC(SU) times of day: they become GPS time with the leap
// seconds in force at the decoder's current GPS time. While the clock knows no
// week (a stream of RTCM alone), the stream's own word stands, and a message
// is decoded (and handed out) before the rest of its group has come.
//
// A GPS-scale epoch (GPS, Galileo, QZSS) before the GLONASS message in the
// group as seen is its group's, or one of an earlier group whose closing
// message was lost: the leap seconds it gives are the true ones or fewer,
// never more. So a sound value (see soundLeapSecondsFor) stands against it,
// unless it gives more: at a UTC midnight that is the new leap second, and
// away from one it is taken once a group before showed the same. With no
// sound value, the match is the best word the stream has; without one, the
// value the latest group opened by GLONASS agreed on; else the latest value
// (18, since 2017). A GLONASS message that opens a stream without an
// ephemeris has nothing to go by and takes 18.
void setGlonassLeapSeconds(StreamDecoder& d, const uint8_t* frame) {
    RtcmDecoderState& s = d.rtcmState;
    const GPSTIME& t = d.clock.gpsTime;
    if (t.week != 0xFFFF) {
        const uint32_t tow = t.tow == kNoU32 ? 0u : t.tow;
        s.leapSeconds = static_cast<uint32_t>(gpsLeapSecondsAt(t.week, tow));
        return;
    }
    const uint32_t epochField = getBits(frame, 48, 30);
    uint32_t before = kNoU32;
    if (s.groupGpsEpochMs != kNoU32 && (s.groupGlonassEpochField == kNoU32 || s.groupGlonassEpochField == epochField ||
                                        takesCarriedGlonassPlace(s, epochField)))
        before = leapSecondsBetween(epochField, s.groupGpsEpochMs);
    const uint32_t sound = soundLeapSecondsFor(s, epochField);
    if (s.ephemerisWeek != kNoU32 && sound == soundLeapSeconds(s) && (epochField >> 27) <= 6)
        s.ephemerisDatePassed = true;
    uint32_t leap = sound;
    if (sound == kNoU32)
        leap = before != kNoU32 ? before : s.openedLeapSeconds != kNoU32 ? s.openedLeapSeconds : kLatestLeapSeconds;
    else if (before != kNoU32 && before > sound && (atUtcMidnight(epochField) || before == s.newLeapSeconds))
        leap = before;
    s.leapSeconds = leap;
}

// A GPS and a GLONASS epoch known to be of one group showed these leap
// seconds: they become the stream's own when it gave no sound value yet or
// the same, or when they are new and shown at a UTC midnight or by the
// showing group before as well. Otherwise they wait for the next showing
// group.
void noteLeapSecondsShown(RtcmDecoderState& s, uint32_t leap, uint32_t glonassEpochField) {
    const uint32_t sound = soundLeapSeconds(s);
    if (sound == kNoU32 || sound == leap || atUtcMidnight(glonassEpochField) || leap == s.newLeapSeconds) {
        s.shownLeapSeconds = leap;
        s.newLeapSeconds = kNoU32;
    } else {
        s.newLeapSeconds = leap;
    }
}

// A message of the GPS-scale epoch that came before the group's GLONASS
// message follows it: the two are of one group, and their match shows the
// leap seconds.
void confirmMatchBefore(RtcmDecoderState& s) {
    if (s.beforeLeapSeconds == kNoU32) return;
    noteLeapSecondsShown(s, s.beforeLeapSeconds, s.groupGlonassEpochField);
    s.beforeLeapSeconds = kNoU32;
}

// The group as seen ends.
void endGroup(RtcmDecoderState& s) {
    s.groupGpsEpochMs = kNoU32;
    s.groupBdsEpochMs = kNoU32;
    s.groupGlonassEpochField = kNoU32;
    s.glonassOpened = false;
    s.gpsAfterGlonass = false;
    s.glonassCarried = false;
    s.beforeLeapSeconds = kNoU32;
    s.openingLeapSeconds = kNoU32;
}

// A message showed that the group as seen ended without its closing message:
// what waited in it is dropped (its messages may belong to two groups), and
// the groups opened by GLONASS before it no longer count as a run.
void groupEndedUnseen(RtcmDecoderState& s) {
    s.openedGlonassEpochField = kNoU32;
    endGroup(s);
}

// A message of a new epoch (GPS scale or BDS) showed that the group as seen
// ended unseen and begins the next one. The group's GLONASS message goes with
// the next group, whose GPS-scale message it may well open, unless a GPS-scale
// message of the ended group followed it or the latest closed group with a
// GLONASS message had it after its GPS scale.
void nextGroupAfterUnseenEnd(RtcmDecoderState& s) {
    const uint32_t glonass = s.gpsAfterGlonass || !s.glonassOpensGroups ? kNoU32 : s.groupGlonassEpochField;
    groupEndedUnseen(s);
    s.groupGlonassEpochField = glonass;
    s.glonassOpened = glonass != kNoU32;
    s.glonassCarried = glonass != kNoU32;
}

// What a decoded MSM message tells of its group, for the leap seconds of later
// GLONASS epochs.
//
// Messages of one group share one epoch instant, and groups do not mix: a
// message between two messages of one group is of that group. A message whose
// epoch differs from one of the same time scale earlier in the group as seen
// shows that the group ended unseen (its closing message lost): it begins the
// next group as seen. GLONASS messages that came after the last GPS-scale
// message of the ended group go with the new one, whose GPS-scale message
// they may well open, unless the latest closed group with a GLONASS message
// had it after its GPS scale; so whether a GPS-scale or a BDS message showed
// the end. Such a carried message may be the ended group's after all (its
// closing message lost, and the order changed with the new group): a GLONASS
// message of another epoch that is the new group's own then takes its place
// without ending the group a second time, which would drop the GPS-scale
// epoch it pairs with. BDS epochs are compared with BDS epochs only (some
// stations state them in GPS time).
//
// A GLONASS epoch and a GPS-scale epoch are known to be of one group when the
// GLONASS message lies between two messages of that GPS-scale epoch (a BDS
// message stated in BDS time counts): that shows the leap seconds. A GLONASS
// message that opened the group agrees with the group's first GPS-scale epoch
// on a value that is kept once the group closed: alone it cannot be told from
// a GLONASS message of an earlier group whose other messages were lost (it
// gives too many leap seconds then), so it serves only a stream with no sound
// value, and it shows the leap seconds once two groups in a row, each opened
// by GLONASS and closed, agree on it.
void noteMsmMessage(RtcmDecoderState& s, const MsmObservationRecord& r, uint32_t epochField, int result) {
    const uint32_t epoch = r.timeOfWeekMs;
    switch (r.system) {
        case kSystemIndexGlonass:
            if (s.groupGlonassEpochField != epochField) {
                if (s.groupGlonassEpochField != kNoU32 && !takesCarriedGlonassPlace(s, epochField))
                    groupEndedUnseen(s);
                s.groupGlonassEpochField = epochField;
                s.gpsAfterGlonass = false;
                s.glonassCarried = false;
                s.openingLeapSeconds = kNoU32;
                s.glonassOpened = s.groupGpsEpochMs == kNoU32;
                if (!s.glonassOpened) s.beforeLeapSeconds = leapSecondsBetween(epochField, s.groupGpsEpochMs);
            }
            break;
        case kSystemIndexBds:
            if (s.groupBdsEpochMs != kNoU32 && s.groupBdsEpochMs != epoch) nextGroupAfterUnseenEnd(s);
            s.groupBdsEpochMs = epoch;
            if (epoch == s.groupGpsEpochMs) confirmMatchBefore(s);
            break;
        default:  // GPS, Galileo, QZSS
            if (s.groupGpsEpochMs != kNoU32 && s.groupGpsEpochMs != epoch) nextGroupAfterUnseenEnd(s);
            if (s.groupGpsEpochMs == kNoU32) {
                s.groupGpsEpochMs = epoch;
                if (s.glonassOpened) s.openingLeapSeconds = leapSecondsBetween(s.groupGlonassEpochField, epoch);
            } else {
                confirmMatchBefore(s);
            }
            s.gpsAfterGlonass = true;
            break;
    }
    if (result == 1) {
        if (s.openingLeapSeconds != kNoU32) {
            if (s.openedGlonassEpochField != kNoU32 && s.openedLeapSeconds == s.openingLeapSeconds)
                noteLeapSecondsShown(s, s.openingLeapSeconds, s.openedGlonassEpochField);
            s.openedLeapSeconds = s.openingLeapSeconds;
            s.openedGlonassEpochField = s.groupGlonassEpochField;
        } else if (s.groupGlonassEpochField != kNoU32) {
            s.openedGlonassEpochField = kNoU32;
        }
        if (s.groupGlonassEpochField != kNoU32) s.glonassOpensGroups = s.glonassOpened;
        endGroup(s);
    }
}

// The clock takes an MSM epoch's time of week (updateTOW). The messages of one
// epoch, one per system, carry the same time of week: its text is formatted
// once per change. While the clock still shows the text made for this time of
// week and leap second, only the time of week is set, which is all updateTOW
// would change.
void clockFromMsmEpoch(StreamDecoder& d, uint32_t tow) {
    TimeManager& clock = d.clock;
    RtcmDecoderState& s = d.rtcmState;
    if (tow == s.textTow && clock.leapSeconds == s.textLeapSeconds &&
        std::strcmp(clock.timeText, s.towText) == 0) {
        clock.gpsTime.tow = tow;
        return;
    }
    clock.updateTOW(tow);
    s.textTow = tow;
    s.textLeapSeconds = clock.leapSeconds;
    static_assert(sizeof s.towText == sizeof clock.timeText);
    std::memcpy(s.towText, clock.timeText, sizeof s.towText);
}

void dispatchMsm(StreamDecoder& d, const uint8_t* frame) {
    auto* r = newRecord<MsmObservationRecord>();
    if (r == nullptr) return;
    initMsmRecord(*r);
    if (messageNumber(frame) == kGlonassMsm7Number) setGlonassLeapSeconds(d, frame);
    const int result = decodeRtcmMsm(d.rtcmState, frame, *r);
    if (result < 0) {
        freeRecord(r);
        return;
    }
    noteMsmMessage(d.rtcmState, *r, getBits(frame, 48, 30), result);
    const uint32_t id = kIdMsmGps - 1 + r->system;
    d.noteSeen(id);
    if (r->timeOfWeekMs != 0xFFFFFFFFu) {
        clockFromMsmEpoch(d, r->timeOfWeekMs);
        stampTimeText(d.clock, r, offsetof(MsmObservationRecord, timeText), sizeof r->timeText);
    }
    r->week = d.clock.gpsTime.week;
    queueOrRelease(d, id, r);
}

// The stream's date by a broadcast ephemeris: its week counted as GPS weeks
// (GPS and QZSS send it modulo 1024, BDS counts from 2006-01-01, Galileo from
// 1999-08-22) and its reference time.
void noteEphemerisDate(StreamDecoder& d, uint32_t id, const KeplerEphemerisRecord& r) {
    constexpr uint32_t kBdsWeekZero = 1356;
    constexpr uint32_t kGalileoWeekZero = 1024;
    RtcmDecoderState& s = d.rtcmState;
    uint32_t week = 0;
    switch (id) {
        case kIdEphemerisGps:
        case kIdEphemerisQzss: week = weekInEraOf1024(r.week, s.presentGpsWeek()); break;
        case kIdEphemerisBds: week = r.week + kBdsWeekZero; break;
        case kIdEphemerisGalileo: week = r.week + kGalileoWeekZero; break;
        default: return;
    }
    const uint32_t towMs = r.toe >= 0.0 && r.toe < 604800.0 ? static_cast<uint32_t>(r.toe * 1000.0) : 0u;
    if (week != s.ephemerisWeek || towMs != s.ephemerisTowMs) s.ephemerisDatePassed = false;
    s.ephemerisWeek = week;
    s.ephemerisTowMs = towMs;
}
void noteEphemerisDate(StreamDecoder&, uint32_t, const GlonassEphemerisRecord&) {}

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
    noteEphemerisDate(d, id, *r);
    d.noteSeen(id);
    queueOrRelease(d, id, r);
}

}  // namespace

// ---- 4074 -----------------------------------------------------------------------------
//
// One row per sub-type says how its record is made; decodeRtcm4074 follows it:
// note the id, test the filter first where the row says so (a stopped record is
// never allocated), allocate and pre-set, decode (a frame too short for the
// sub-type gives nothing more), feed the clock from the record, test the filter
// (unless done first), stamp the GPS time and the time text where the row has
// their offsets, queue.

namespace {

// How a sub-type's record feeds the decoder's clock.
enum class ClockFeed : uint8_t {
    None,
    GpsTime,          // the record's own time of week and week, when decoded (result 0)
    RuleDGyoAcc,      // rule D of the GYOACC sentence (its second and millisecond must differ)
    RuleDWithText,    // rule D, the record's time text first written from its time of day
    RuleCWithText,    // rule C, the time text first written from the time of day when the hour is known
};

constexpr int32_t kNone = -1;

struct SubTypeRow {
    uint32_t subType;
    uint32_t id;
    uint32_t recordBytes;
    void (*preset)(void* record);
    int (*decode)(const uint8_t* frame, void* record);
    bool filterFirst = false;  // a record the filter stops is never made
    ClockFeed clock = ClockFeed::None;
    int32_t tow = kNone;        // ClockFeed::GpsTime: u32 time of week in the record
    int32_t week = kNone;       // ClockFeed::GpsTime: u16 week in the record
    int32_t utc = kNone;        // rules C and D: the record's UTCTIME
    int32_t ownText = kNone;    // rules C and D: the record's own time text
    int32_t gpsStamp = kNone;   // the clock's GPS time is stamped here
    int32_t textStamp = kNone;  // the clock's time text is stamped here
    uint32_t textBytes = 0;     // size of the time text field (stamped or own)
};

template <typename Record, void (*Init)(Record&)>
void presetWith(void* r) {
    Init(*static_cast<Record*>(r));
}
template <typename Record, void (*Preset)(Record&, uint8_t)>
void presetFromRtcm(void* r) {
    Preset(*static_cast<Record*>(r), 1);  // source flag 1: framed as RTCM
}
template <typename Record, int (*Decode)(const uint8_t*, Record&)>
int decodeAs(const uint8_t* frame, void* r) {
    return Decode(frame, *static_cast<Record*>(r));
}

#define SARNEL_OFS(Record, member) static_cast<int32_t>(offsetof(Record, member))

constexpr SubTypeRow kSubTypes[] = {
    {.subType = 255, .id = kIdProp255, .recordBytes = sizeof(Prop255Record),
     .preset = presetWith<Prop255Record, initProp255Record>, .decode = decodeAs<Prop255Record, decodeProp255>,
     .clock = ClockFeed::GpsTime, .tow = SARNEL_OFS(Prop255Record, timeOfWeekMs),
     .week = SARNEL_OFS(Prop255Record, week), .textStamp = SARNEL_OFS(Prop255Record, timeText),
     .textBytes = sizeof(Prop255Record::timeText)},
    {.subType = 254, .id = kIdProp254, .recordBytes = sizeof(Prop254Record),
     .preset = presetWith<Prop254Record, initProp254Record>, .decode = decodeAs<Prop254Record, decodeProp254>,
     .clock = ClockFeed::GpsTime, .tow = SARNEL_OFS(Prop254Record, timeOfWeekMs),
     .week = SARNEL_OFS(Prop254Record, week), .textStamp = SARNEL_OFS(Prop254Record, timeText),
     .textBytes = sizeof(Prop254Record::timeText)},
    {.subType = 253, .id = kIdProp253, .recordBytes = sizeof(Prop253Record),
     .preset = presetWith<Prop253Record, initProp253Record>, .decode = decodeAs<Prop253Record, decodeProp253>,
     .filterFirst = true, .gpsStamp = SARNEL_OFS(Prop253Record, gpsStamp),
     .textStamp = SARNEL_OFS(Prop253Record, timeText), .textBytes = sizeof(Prop253Record::timeText)},
    {.subType = 251, .id = kIdKlobuchar, .recordBytes = sizeof(KlobucharRecord),
     .preset = presetWith<KlobucharRecord, initKlobucharRecord>,
     .decode = decodeAs<KlobucharRecord, decodeBinKlobuchar>, .filterFirst = true,
     .gpsStamp = SARNEL_OFS(KlobucharRecord, gpsStamp), .textStamp = SARNEL_OFS(KlobucharRecord, timeText),
     .textBytes = sizeof(KlobucharRecord::timeText)},
    {.subType = 249, .id = kIdProp249, .recordBytes = sizeof(Prop249Record),
     .preset = presetWith<Prop249Record, initProp249Record>, .decode = decodeAs<Prop249Record, decodeProp249>,
     .filterFirst = true, .gpsStamp = SARNEL_OFS(Prop249Record, gpsStamp),
     .textStamp = SARNEL_OFS(Prop249Record, timeText), .textBytes = sizeof(Prop249Record::timeText)},
    {.subType = 243, .id = kIdProp243, .recordBytes = sizeof(Prop243Record),
     .preset = presetWith<Prop243Record, initProp243Record>, .decode = decodeAs<Prop243Record, decodeProp243>,
     .clock = ClockFeed::GpsTime, .tow = SARNEL_OFS(Prop243Record, timeOfWeekMs),
     .week = SARNEL_OFS(Prop243Record, week), .textStamp = SARNEL_OFS(Prop243Record, timeText),
     .textBytes = sizeof(Prop243Record::timeText)},
    {.subType = 11, .id = kIdRtcmGyoAcc, .recordBytes = sizeof(GyoAccRecord),
     .preset = presetFromRtcm<GyoAccRecord, presetGyoAcc>, .decode = decodeAs<GyoAccRecord, decodeBinGYOACC>,
     .clock = ClockFeed::RuleDGyoAcc, .utc = SARNEL_OFS(GyoAccRecord, utc),
     .ownText = SARNEL_OFS(GyoAccRecord, timeText), .gpsStamp = SARNEL_OFS(GyoAccRecord, gpsTime),
     .textBytes = sizeof(GyoAccRecord::timeText)},
    {.subType = 12, .id = kIdRtcmSnrStat, .recordBytes = sizeof(SnrStatRecord),
     .preset = presetFromRtcm<SnrStatRecord, presetSnrStat>, .decode = decodeAs<SnrStatRecord, decodeBinSNRSTAT>,
     .filterFirst = true, .gpsStamp = SARNEL_OFS(SnrStatRecord, gpsTime),
     .textStamp = SARNEL_OFS(SnrStatRecord, timeText), .textBytes = sizeof(SnrStatRecord::timeText)},
    {.subType = 13, .id = kIdRtcmNavAtt, .recordBytes = sizeof(NavAttRecord),
     .preset = presetFromRtcm<NavAttRecord, presetNavAtt>, .decode = decodeAs<NavAttRecord, decodeBinNAVATT>,
     .clock = ClockFeed::RuleCWithText, .utc = SARNEL_OFS(NavAttRecord, utc),
     .ownText = SARNEL_OFS(NavAttRecord, timeText), .gpsStamp = SARNEL_OFS(NavAttRecord, gpsTime),
     .textBytes = sizeof(NavAttRecord::timeText)},
    {.subType = 14, .id = kIdRtcmImuRaw, .recordBytes = sizeof(ImuRawRecord),
     .preset = presetFromRtcm<ImuRawRecord, presetImuRaw>, .decode = decodeAs<ImuRawRecord, decodeBinIMURAW>,
     .clock = ClockFeed::RuleDWithText, .utc = SARNEL_OFS(ImuRawRecord, utc),
     .ownText = SARNEL_OFS(ImuRawRecord, timeText), .gpsStamp = SARNEL_OFS(ImuRawRecord, gpsTime),
     .textBytes = sizeof(ImuRawRecord::timeText)},
    {.subType = 15, .id = kIdRtcmInsPva, .recordBytes = sizeof(InsPvaRecord),
     .preset = presetFromRtcm<InsPvaRecord, presetInsPva>, .decode = decodeAs<InsPvaRecord, decodeBinINSPVA>,
     .clock = ClockFeed::RuleDWithText, .utc = SARNEL_OFS(InsPvaRecord, utc),
     .ownText = SARNEL_OFS(InsPvaRecord, timeText), .gpsStamp = SARNEL_OFS(InsPvaRecord, gpsTime),
     .textBytes = sizeof(InsPvaRecord::timeText)},
};

#undef SARNEL_OFS

template <typename T>
T readAt(const void* record, int32_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

void feedClock(TimeManager& clock, const SubTypeRow& row, void* record, int result) {
    auto* bytes = static_cast<uint8_t*>(record);
    char* text = row.ownText == kNone ? nullptr : reinterpret_cast<char*>(bytes + row.ownText);
    switch (row.clock) {
        case ClockFeed::None: return;
        case ClockFeed::GpsTime:
            if (result == 0)
                clockFromGpsTime(clock, readAt<uint32_t>(record, row.tow), readAt<uint16_t>(record, row.week));
            return;
        case ClockFeed::RuleDGyoAcc:
            clockRuleD(clock, bytes + row.utc, text, row.textBytes, /*rewriteText=*/false, /*forGyoAcc=*/true);
            return;
        case ClockFeed::RuleDWithText:
            clockRuleD(clock, bytes + row.utc, text, row.textBytes, /*rewriteText=*/true, /*forGyoAcc=*/false);
            return;
        case ClockFeed::RuleCWithText: {
            const UTCTIME utc = readAt<UTCTIME>(record, row.utc);
            if (utc.hour != kNoU8) {
                std::snprintf(text, row.textBytes, "%02d%02d%02d.%02d", utc.hour, utc.minute, utc.second,
                              utc.millisecond / 10);
            }
            clockRuleC(clock, bytes + row.utc, text);
            return;
        }
    }
}

const SubTypeRow* findSubType(uint32_t subType) {
    for (const SubTypeRow& row : kSubTypes)
        if (row.subType == subType) return &row;
    return nullptr;
}

}  // namespace

void decodeRtcm4074(StreamDecoder& d, const uint8_t* frame) {
    const SubTypeRow* row = findSubType(getBits(frame, 36, 12));
    if (row == nullptr) return;
    d.noteSeen(row->id);
    if (row->filterFirst && !d.passesFilter(row->id)) return;
    void* r = allocRecord(row->recordBytes);
    if (r == nullptr) return;
    row->preset(r);
    const int result = row->decode(frame, r);
    if (result == kRefusedShort) {
        freeRecord(r);
        return;
    }
    feedClock(d.clock, *row, r, result);
    if (!row->filterFirst && !d.passesFilter(row->id)) {
        freeRecord(r);
        return;
    }
    if (row->gpsStamp != kNone) stampGpsTime(d.clock, r, static_cast<size_t>(row->gpsStamp));
    if (row->textStamp != kNone) stampTimeText(d.clock, r, static_cast<size_t>(row->textStamp), row->textBytes);
    d.pushMsg(row->id, r);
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
