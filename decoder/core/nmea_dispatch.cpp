// NMEA sentence checks, sentence naming and the dispatcher that turns one
// checked sentence into its record: allocate, pre-set, parse, move the clock,
// stamp, filter, queue.
#include "decoder/core/nmea_dispatch.h"

#include <cstdio>
#include <cstring>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/no_value.h"
#include "decoder/core/stream_decoder.h"

namespace sarnel {

namespace {

// Lower-case digits give -1, so a checksum written as "4a" is refused while "4A" is read as 74.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Sentence types: first the three characters after the talker, then the
// maker's sentences by their text after the "$". First match wins.
struct TypeAt3Row {
    std::string_view type;
    uint32_t plainId;
    uint32_t taggedId;
};
// The tagged id is the plain id plus kIdTaggedOffset, except for TXT, which is 34 both ways.
constexpr TypeAt3Row kTypesAt3[] = {
    {"RMC", 2, 22}, {"GGA", 1, 21}, {"GSA", 3, 23}, {"GSV", 4, 24}, {"TXT", 34, 34},
    {"ZDA", 9, 29}, {"VTG", 8, 28}, {"GLL", 5, 25}, {"GST", 6, 26}, {"GBS", 7, 27},
};
struct TypeAt1Row {
    std::string_view prefix;
    uint32_t id;
};
// The comma in "GYOACC," is part of the prefix: without it this row would also match "GYOACC-V"
// and id 50 would never be reached.
constexpr TypeAt1Row kTypesAt1[] = {
    {"PNAVMSG", 35}, {"CWOUT", 36},  {"GYOACC,", 41}, {"GYOACC-V", 50}, {"IMURAW", 43},
    {"SNRSTAT", 42}, {"NAVATT", 44}, {"INSPVA", 45},  {"IMUVEH", 46},   {"NAVPOS", 30},
    {"NAVVEL", 31},  {"NAVTIME", 32}, {"NAVACC", 33},
};

// Copies the bytes instead of casting the pointer, so p needs no particular alignment.
UTCTIME readUtc(const uint8_t* p) {
    UTCTIME u;
    std::memcpy(&u, p, sizeof u);
    return u;
}

// The clock takes the record's whole UTCTIME (and the byte after it) and text,
// and converts it into its GPS time.
void takeDateTime(TimeManager& clock, const uint8_t* utcInRecord, const char* text) {
    // The conversion to GPS time must come last, as it reads the clock's utcTime set by the steps
    // before it. The record needs a readable byte right behind its UTCTIME.
    clock.utcTime = readUtc(utcInRecord);
    clock.utcExtra = utcInRecord[sizeof(UTCTIME)];
    clock.setDateTime(clock.utcTime, text);
    clock.UTC2GPSTime(clock.utcTime, clock.gpsTime);
}

// The clock takes the record's date; then its week from that date alone when
// it knows no time of day, otherwise its GPS time from its own date and time.
void takeDate(TimeManager& clock, UTCTIME& u) {
    clock.setDate(u);
    if (clock.utcTime.hour == kNoU8)
        clock.date2Week(clock.utcTime, clock.gpsTime.week, clock.leapSeconds);
    else
        clock.UTC2GPSTime(clock.utcTime, clock.gpsTime);
}

// Returns null when the allocation fails. The tag mark goes into the record's first byte, so each
// Record type must begin with it, and it is written after init so that the pre-set cannot undo it.
// The caller then has to queue or free the record.
template <typename Record>
Record* newRecord(void (*init)(Record&), bool tagged) {
    auto* r = static_cast<Record*>(allocRecord(sizeof(Record)));
    if (r == nullptr) return nullptr;
    init(*r);
    *reinterpret_cast<uint8_t*>(r) = tagged ? 1 : 0;
    return r;
}

// Ends the caller's hold on the record: it is either handed to the queue or freed, so nothing may
// be read from or stamped into it afterwards.
void queueOrRelease(StreamDecoder& d, uint32_t id, void* record) {
    if (d.passesFilter(id))
        d.pushMsg(id, record);
    else
        freeRecord(record);
}

// Works on the first call only, since firstEpoch is cleared at its end. It drops satellites
// gathered before that point, in both the tagged and the plain state, and leaves a state without
// any alone.
void resetEpochStatesOnce(StreamDecoder& d) {
    if (!d.firstEpoch) return;
    for (NmeaEpochState* s : {&d.nmeaTagged, &d.nmeaPlain}) {
        if (s->gsvImage.entryCount > 0 || s->overflowCount > 0) s->reset();
    }
    d.firstEpoch = 0;
}

}  // namespace

// Needs both digits behind the star and ignores what follows them, such as a line end. For "$A*41"
// the XOR is 65 and the digits give 4 * 16 + 1 = 65, so it passes.
bool checkNmeaChecksum(std::string_view sentence) {
    if (sentence.empty() || sentence[0] != '$') return false;
    const size_t star = sentence.find('*');
    if (star == std::string_view::npos) return false;
    if (sentence.size() < star + 3) return false;
    const int hi = hexDigit(sentence[star + 1]);
    const int lo = hexDigit(sentence[star + 2]);
    if (hi < 0 || lo < 0) return false;
    uint8_t x = 0;
    for (size_t i = 1; i < star; ++i) x ^= static_cast<uint8_t>(sentence[i]);
    return x == static_cast<uint8_t>(hi * 16 + lo);
}

uint32_t nmeaSentenceId(std::string_view sentence, bool tagged) {
    if (sentence.size() >= 6) {
        // Skips "$" and a talker of two characters: "$GPGGA" gives "GGA". "$NAVPOS" gives "VPO",
        // matches no row and goes on to the second table.
        const std::string_view type = sentence.substr(3, 3);
        for (const auto& row : kTypesAt3) {
            if (type == row.type) return tagged ? row.taggedId : row.plainId;
        }
    }
    // The size test is needed because substr(1) throws on an empty view.
    const std::string_view body = sentence.size() > 1 ? sentence.substr(1) : std::string_view();
    for (const auto& row : kTypesAt1) {
        if (body.starts_with(row.prefix)) return row.id;
    }
    return kIdUnknownSentence;
}

void stampGpsTime(const TimeManager& clock, void* record, size_t offset) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &clock.gpsTime, sizeof(GPSTIME));
}

void stampTimeText(const TimeManager& clock, void* record, size_t offset, size_t fieldSize) {
    copyTextField(static_cast<char*>(record) + offset, fieldSize, clock.timeText);
}

void clockRuleA(TimeManager& clock, const uint8_t* utcInRecord, const char* text) {
    UTCTIME u = readUtc(utcInRecord);
    if (u.hour == kNoU8) return;
    if (u.second != clock.utcTime.second && u.millisecond != clock.utcTime.millisecond)
        clock.updateTime(u, text);
}

// Four cases: time and date replace the clock's UTC time as a whole, time alone only updates it, a
// date alone goes through takeDate, and a record with neither leaves the clock as it is.
void clockRuleB(TimeManager& clock, const uint8_t* utcInRecord, const char* text) {
    UTCTIME u = readUtc(utcInRecord);
    if (u.hour != kNoU8) {
        if (u.year != kNoU16)
            takeDateTime(clock, utcInRecord, text);
        else
            clock.updateTime(u, text);
    } else if (u.year != kNoU16) {
        takeDate(clock, u);
    }
}

void clockRuleZ(TimeManager& clock, const uint8_t* utcInRecord, const char* text) {
    // A sentence repeating the clock's time text changes nothing, so a ZDA behind an RMC of the
    // same time does not convert it again. Both texts must be NUL-terminated.
    if (std::strcmp(text, clock.timeText) == 0) return;
    UTCTIME u = readUtc(utcInRecord);
    if (u.hour != kNoU8) {
        // A date without a time of day is taken only if its day differs from the clock's.
        clockRuleB(clock, utcInRecord, text);
    } else if (u.year != kNoU16 && u.day != clock.utcTime.day) {
        takeDate(clock, u);
    }
}

void clockRuleC(TimeManager& clock, const uint8_t* utcInRecord, const char* text) {
    UTCTIME u = readUtc(utcInRecord);
    if (u.hour != kNoU8)
        clock.updateTime(u, text);
    else
        clock.clearTime(false);
}

void clockRuleD(TimeManager& clock, const uint8_t* utcInRecord, char* textField,
                size_t textFieldSize, bool rewriteText, bool forGyoAcc) {
    UTCTIME u = readUtc(utcInRecord);
    // Without a time of day the clock's time is cleared rather than kept; the flag passed to
    // clearTime is true when the record has no year either.
    if (u.hour == kNoU8) {
        clock.timeText[0] = '\0';
        clock.clearTime(u.year == kNoU16);
        return;
    }
    if (forGyoAcc && !(u.second != clock.utcTime.second && u.millisecond != clock.utcTime.millisecond))
        return;
    // Must come before the clock is moved, as the clock is given this same text. 09:05:07 with 250
    // ms becomes "090507.25"; the division by 10 cuts the last digit instead of rounding. A field
    // too short for it gets a cut but terminated text.
    if (rewriteText && textFieldSize > 0) {
        std::snprintf(textField, textFieldSize, "%02d%02d%02d.%02d", u.hour, u.minute, u.second,
                      u.millisecond / 10);
    }
    if (u.year != kNoU16)
        takeDateTime(clock, utcInRecord, textField);
    else
        clock.updateTime(u, textField);
}

void decodeNmeaSentence(StreamDecoder& d, std::string_view sentence, bool tagged) {
    NmeaFields& fields = d.fields;
    fields.split(sentence);
    NmeaEpochState& state = tagged ? d.nmeaTagged : d.nmeaPlain;
    TimeManager& clock = d.clock;

    const uint32_t id = nmeaSentenceId(sentence, tagged);
    // The previous id is kept per state, so plain sentences arriving between tagged ones do not
    // end a tagged GSV group.
    state.prevSentenceId = state.sentenceId;
    state.sentenceId = id;
    const uint32_t gsvId = tagged ? kIdGsv + kIdTaggedOffset : kIdGsv;
    // A GSV group has ended when the first sentence of another type follows it in the same state.
    // Its record is therefore queued during that next sentence, ahead of that sentence's own
    // record, and a last group waits until something follows.
    const bool groupEnded = id != gsvId && state.prevSentenceId == gsvId;

    d.noteSeen(id);

    if (groupEnded) {
        state.gsvImage.complete = 1;
        if (auto* rec = static_cast<GsvRecord*>(allocRecord(sizeof(GsvRecord)))) {
            initGsvRecord(*rec);
            state.fillRecord(*rec);
            d.pushMsg(gsvId, rec);  // queued whatever the filter
        }
        // Outside the allocation test, so that a failed allocation loses this group but does not
        // mix its satellites into the next one.
        state.reset();
    }

    // Folds the tagged ids 21 to 29 onto 1 to 9, so that 24 is handled as 4, while 30 and above
    // stay as they are. Filter and queue still get the unfolded id.
    const uint32_t base = (id > kIdTaggedOffset && id <= kIdTaggedOffset + kIdZda) ? id - kIdTaggedOffset : id;
    switch (base) {
        case kIdGga: {
            auto* r = newRecord<GgaRecord>(initGgaRecord, tagged);
            if (r == nullptr) return;
            const int newEpoch = parseGGA(state, fields, *r);
            // Counts only sentences that report no new epoch. The first of them may reset the
            // epoch states, and from the second on the clock is cleared just as for a new epoch.
            if (!newEpoch) ++d.ggaCount;
            if (newEpoch || d.ggaCount >= 2)
                clock.clearTime(false);
            else
                resetEpochStatesOnce(d);
            // The order matters: clearing after this rule would wipe the time just taken, and
            // stamping before it would give the record the previous time.
            clockRuleA(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText);
            stampGpsTime(clock, r, offsetof(GgaRecord, gpsTime));
            // The filter is asked only here because a GGA nobody wants must still move the clock
            // and the epoch state. RMC, GST, GBS and ZDA work alike.
            queueOrRelease(d, id, r);
            return;
        }
        case kIdRmc: {
            auto* r = newRecord<RmcRecord>(initRmcRecord, tagged);
            if (r == nullptr) return;
            const int newEpoch = parseRMC(state, fields, *r);
            if (!newEpoch) ++d.rmcCount;
            if (newEpoch || d.rmcCount >= 2)
                clock.clearTime(true);
            else
                resetEpochStatesOnce(d);
            clockRuleB(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText);
            stampGpsTime(clock, r, offsetof(RmcRecord, gpsTime));
            queueOrRelease(d, id, r);
            return;
        }
        case kIdGsa: {
            // The name and 17 fields make 18; a system id at the end makes 19. Other counts are
            // dropped before anything is allocated.
            if (fields.count() != 18 && fields.count() != 19) return;
            auto* r = newRecord<GsaRecord>(initGsaRecord, tagged);
            if (r == nullptr) return;
            parseGSA(state, fields, *r);
            stampGpsTime(clock, r, offsetof(GsaRecord, gpsTime));
            // Takes the time text from the clock, so the record carries the time of the sentences
            // decoded before it.
            stampTimeText(clock, r, offsetof(GsaRecord, timeText), sizeof r->timeText);
            queueOrRelease(d, id, r);
            return;
        }
        case kIdGsv: {
            if (!d.passesFilter(id)) return;
            const int n = fields.count();
            // The name and three header fields, then four per satellite, give a multiple of 4, and
            // a signal id at the end adds one: four satellites make 20 or 21 fields.
            if (n < 5 || (n % 4 != 0 && n % 4 != 1)) return;
            // Queues nothing itself: the satellites gather in the state until the group end above
            // turns them into one record.
            parseGSV(state, fields, clock.gpsTime, clock.timeText);
            return;
        }
        case kIdGll: {
            // GLL and VTG do not move the clock, so an unwanted one can be dropped before
            // allocating, and the record is then pushed without a second test.
            if (!d.passesFilter(id)) return;
            auto* r = newRecord<GllRecord>(initGllRecord, tagged);
            if (r == nullptr) return;
            parseGLL(fields, *r);
            stampGpsTime(clock, r, offsetof(GllRecord, gpsTime));
            stampTimeText(clock, r, offsetof(GllRecord, timeText), sizeof r->timeText);
            d.pushMsg(id, r);
            return;
        }
        case kIdGst: {
            auto* r = newRecord<GstRecord>(initGstRecord, tagged);
            if (r == nullptr) return;
            parseGST(fields, *r);
            clockRuleA(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText);
            stampGpsTime(clock, r, offsetof(GstRecord, gpsTime));
            queueOrRelease(d, id, r);
            return;
        }
        case kIdGbs: {
            auto* r = newRecord<GbsRecord>(initGbsRecord, tagged);
            if (r == nullptr) return;
            parseGBS(fields, *r);
            clockRuleA(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText);
            stampGpsTime(clock, r, offsetof(GbsRecord, gpsTime));
            queueOrRelease(d, id, r);
            return;
        }
        case kIdVtg: {
            if (!d.passesFilter(id)) return;
            auto* r = newRecord<VtgRecord>(initVtgRecord, tagged);
            if (r == nullptr) return;
            parseVTG(fields, *r);
            stampGpsTime(clock, r, offsetof(VtgRecord, gpsTime));
            stampTimeText(clock, r, offsetof(VtgRecord, timeText), sizeof r->timeText);
            d.pushMsg(id, r);
            return;
        }
        case kIdZda: {
            auto* r = newRecord<ZdaRecord>(initZdaRecord, tagged);
            if (r == nullptr) return;
            parseZDA(fields, *r);
            clockRuleZ(clock, reinterpret_cast<const uint8_t*>(&r->utc), r->timeText);
            stampGpsTime(clock, r, offsetof(ZdaRecord, gpsTime));
            queueOrRelease(d, id, r);
            return;
        }
        default:
            break;
    }
    // TXT and unknown sentences end here without a record, though they were noted as seen and may
    // have closed a GSV group above.
    if (id >= 30 && id <= 50 && id != kIdTxt) decodeMakerSentence(d, state, id, fields, tagged);
}

}  // namespace sarnel
