// Parsers of the standard NMEA sentences: GGA, RMC, GLL, GSA (one record per
// sentence), GSV (adds satellites to the epoch state), VTG, GBS, GST, ZDA.
// Field n is position n of the field list; an empty, absent or unconvertible
// field leaves its record field at the pre-set no-value bytes.
#include <cmath>
#include <cstring>
#include <limits>

#include "decoder/core/nmea_dispatch.h"
#include "decoder/core/no_value.h"

namespace sarnel {

namespace {

// Writes nothing when the text does not convert, which keeps the pre-set bytes. The cast keeps the
// low bits of a larger number, so 256 is stored as 0.
void setU8(uint8_t& f, std::string_view text) {
    if (const auto v = parseIntField(text)) f = static_cast<uint8_t>(*v);
}
void setU16(uint16_t& f, std::string_view text) {
    if (const auto v = parseIntField(text)) f = static_cast<uint16_t>(*v);
}
void setF32(float& f, std::string_view text) {
    if (const auto v = parseRealAsFloat(text)) f = *v;
}
// Converts to float in one rounding, where setF32 goes through double. GST uses this one.
void setF32Direct(float& f, std::string_view text) {
    if (const auto v = parseFloatField(text)) f = *v;
}
void setLatitude(double& f, std::string_view number, std::string_view hemisphere) {
    if (const auto v = parseLatitude(number, hemisphere)) f = *v;
}
void setLongitude(double& f, std::string_view number, std::string_view hemisphere) {
    if (const auto v = parseLongitude(number, hemisphere)) f = *v;
}

// Mode letters of RMC, GLL and VTG; 0xFF when not listed.
struct ModeRow {
    char letter;
    uint8_t value;
};
constexpr ModeRow kRmcModes[] = {{'N', 0}, {'A', 1}, {'D', 2}, {'R', 4}, {'F', 5}, {'E', 6}};
// "R" and "F" are absent here, so in GLL and VTG these letters leave the mode at its pre-set
// value.
constexpr ModeRow kGllVtgModes[] = {{'N', 0}, {'A', 1}, {'D', 2}, {'E', 6}};

// A text of more than one character is ignored even when its first letter is in the table.
template <size_t N>
void setMode(uint8_t& f, std::string_view text, const ModeRow (&table)[N]) {
    if (text.size() != 1) return;
    for (const auto& row : table) {
        if (row.letter == text[0]) {
            f = row.value;
            return;
        }
    }
}

bool parseTimeInto(UTCTIME& utc, std::string_view text) {
    return parseTimeField(utc.hour, utc.minute, utc.second, utc.millisecond, text);
}

// Epoch detection on field 1 of GGA and RMC.
int detectNewEpoch(NmeaEpochState& state, std::string_view timeField) {
    if (timeField.empty()) return 0;
    // Times are compared as text, so "120000.0" and "120000.00" count as different epochs. "U"
    // stands for no time seen yet, which keeps the first sentence from being reported as a change.
    // The comparison must come before the new text is stored.
    const int result = (state.lastEpochTime != "U" && state.lastEpochTime != timeField) ? 1 : 0;
    state.lastEpochTime.assign(timeField);
    return result;
}

// GSA talkers with 18 fields.
uint32_t gsaSystemFromTalker(std::string_view address) {
    // The length test also keeps substr from throwing on an empty address.
    if (address.size() < 3) return 0;
    const std::string_view talker = address.substr(1, 2);
    if (talker == "GP") return 1;
    if (talker == "GL") return 2;
    if (talker == "BD" || talker == "GB") return 4;
    if (talker == "GN") return 15;
    return 0;
}

// GN talker without a system id field: the system of the first satellite
// number by the NMEA number ranges (1-32 GPS and 33-64 SBAS stay GPS, 65-96
// GLONASS).
uint32_t systemFromSatelliteNumber(uint8_t p) {
    if (p <= 64) return 1;
    if (p <= 96) return 2;
    if (p <= 136) return 3;
    if (p <= 192) return 4;
    // This number is an exception to the last range: 196 gives 5, but 197 gives 4.
    if (p == 197) return 4;
    return 5;
}

struct GsvSystemRow {
    std::string_view address;
    uint8_t systemId;
};
// The ids agree with gsaSystemFromTalker for the talkers both know, so a satellite named by GSA
// and by GSV gets the same key and shares one entry. The whole address must match.
constexpr GsvSystemRow kGsvSystems[] = {
    {"$GPGSV", 1}, {"$GLGSV", 2}, {"$GAGSV", 3}, {"$BDGSV", 4},
    {"$GBGSV", 4}, {"$GQGSV", 5}, {"$GIGSV", 6},
};

constexpr uint8_t kGlonass = 2;

}  // namespace

// Returns 1 when the time differs from that of the last GGA or RMC sentence, and 0 otherwise. The
// time text is kept and compared even if it does not parse; timeValid is then 0.
int parseGGA(NmeaEpochState& state, const NmeaFields& f, GgaRecord& r) {
    r.tagBlock = state.tagBlock;
    int result = 0;
    const std::string_view time = f.get(1);
    if (!time.empty()) {
        copyTextField(r.timeText, time);
        result = detectNewEpoch(state, time);
        r.timeValid = parseTimeInto(r.utc, time) ? 1 : 0;
    }
    setLatitude(r.latitude, f.get(2), f.get(3));
    setLongitude(r.longitude, f.get(4), f.get(5));
    setU8(r.quality, f.get(6));
    setU8(r.satsUsed, f.get(7));
    setF32(r.hdop, f.get(8));
    setF32(r.altitude, f.get(9));
    // Fields 10 and 12 are passed over because they hold the unit letters of the values before
    // them.
    setF32(r.geoidSeparation, f.get(11));
    setF32(r.diffAge, f.get(13));
    setU16(r.stationId, f.get(14));
    return result;
}

int parseRMC(NmeaEpochState& state, const NmeaFields& f, RmcRecord& r) {
    r.tagBlock = state.tagBlock;
    // Other field counts are refused before the time is looked at, so such a sentence neither
    // changes lastEpochTime nor reports a new epoch. Field 12, the mode, is present with either
    // accepted count.
    if (f.count() != 13 && f.count() != 14) return 0;
    int result = 0;
    const std::string_view time = f.get(1);
    if (!time.empty()) {
        copyTextField(r.timeText, time);
        result = detectNewEpoch(state, time);
        r.timeValid = parseTimeInto(r.utc, time) ? 1 : 0;
    }
    const std::string_view status = f.get(2);
    // Any text other than "A" gives 0 here, whereas parseGLL accepts just "A" and "V" and leaves
    // the status alone otherwise.
    if (!status.empty()) r.status = status == "A" ? 1 : 0;
    setLatitude(r.latitude, f.get(3), f.get(4));
    setLongitude(r.longitude, f.get(5), f.get(6));
    setF32(r.speedKnots, f.get(7));
    setF32(r.courseTrue, f.get(8));
    const std::string_view date = f.get(9);
    if (!date.empty()) {
        copyTextField(r.dateText, date);
        parseDateField(r.utc.year, r.utc.month, r.utc.day, date);
    }
    setMode(r.mode, f.get(12), kRmcModes);
    return result;
}

// Takes no epoch state, so a GLL time never starts a new epoch.
void parseGLL(const NmeaFields& f, GllRecord& r) {
    setLatitude(r.latitude, f.get(1), f.get(2));
    setLongitude(r.longitude, f.get(3), f.get(4));
    const std::string_view time = f.get(5);
    if (!time.empty()) r.timeValid = parseTimeInto(r.utc, time) ? 1 : 0;
    const std::string_view status = f.get(6);
    if (status == "A") r.status = 1;
    if (status == "V") r.status = 0;
    setMode(r.mode, f.get(7), kGllVtgModes);
}

// Fills the record and also marks each listed satellite as used in the epoch state. A satellite
// not yet known gets an entry with its number, and a later GSV sentence adds signals to that same
// entry.
void parseGSA(NmeaEpochState& state, const NmeaFields& f, GsaRecord& r) {
    int64_t system;
    // A sentence of 19 fields carries its system id in field 18; if that does not convert, the
    // system is 0. Other lengths take the system from the talker letters.
    if (f.count() == 19) {
        const auto v = parseIntField(f.get(18));
        system = v ? *v : 0;
    } else {
        system = gsaSystemFromTalker(f.get(0));
    }
    r.systemId = static_cast<uint32_t>(system);
    // A full table is emptied at the start of a sentence, never in the middle. If it fills up
    // during the loop below, new satellites are skipped while known ones are still marked.
    if (state.gsvImage.entryCount >= kGsvMaxEntries) state.reset();
    r.autoMode = f.get(1) == "A" ? 1 : 0;
    setU8(r.fixType, f.get(2));
    for (int i = 3; i <= 14; ++i) {
        const std::string_view text = f.get(i);
        // The list ends at the first empty field, so numbers after a gap are not read.
        if (text.empty()) break;
        const auto v = parseIntField(text);
        if (!v) break;
        const uint8_t p = static_cast<uint8_t>(*v);
        r.prns[r.prnCount++] = p;
        // The first satellite decides for the whole sentence, because system is no longer 15
        // afterwards. If the first number is 70 the system becomes 2, and a following 5 is stored
        // under system 2 as well.
        if (system == 15) {
            system = systemFromSatelliteNumber(p);
            r.systemId = static_cast<uint32_t>(system);
        }
        bool added = false;
        const int index = state.lookupOrAddEntry(system, p, &added);
        if (index < 0) continue;  // the epoch's table is full: the satellite is not kept
        GsvSatelliteEntry& e = state.gsvImage.entries[index];
        if (added) e.prn = p;
        e.systemId = static_cast<uint8_t>(system);
        e.used = 1;
    }
    const std::string_view dops[3] = {f.get(15), f.get(16), f.get(17)};
    float* targets[3] = {&r.pdop, &r.hdop, &r.vdop};
    for (int i = 0; i < 3; ++i) {
        // This exact text counts as no value and leaves the pre-set bytes; "99.9" would be stored.
        if (dops[i] == "99.99") continue;
        setF32(*targets[i], dops[i]);
    }
}

// Adds one signal per listed satellite to the epoch state and produces no record itself. Sentences
// for another signal id find the same entries and append to them.
void parseGSV(NmeaEpochState& state, const NmeaFields& f, const GPSTIME& gpsTime,
              const char* timeText) {
    if (state.gsvImage.entryCount >= kGsvMaxEntries) state.reset();
    // The time is set after the possible reset, which would erase it, and before the address test,
    // so a sentence of an unlisted talker still updates it.
    state.gsvImage.gpsTime = gpsTime;
    copyTextField(state.gsvImage.timeText, timeText);

    const std::string_view address = f.get(0);
    uint8_t system = 0;
    for (const auto& row : kGsvSystems) {
        if (address == row.address) system = row.systemId;
    }
    if (system == 0) return;

    const int n = f.count();
    uint8_t signalId = 0;
    // Four leading fields and four per satellite make a multiple of four, so one field left over
    // is the signal id. Three satellites give 16 fields without it and 17 with it.
    if (n % 4 == 1) {
        bool ok = false;
        const int32_t v = hexFieldToInt(f.get(n - 1), ok);
        signalId = ok ? static_cast<uint8_t>(v) : 0;
    }
    // 17 fields leave 17 - 4 - 1 = 12, so b takes the values 0, 4 and 8. An incomplete last block
    // is not read, and a sentence that is too short gives a count below 4 and no pass at all.
    const int blockFields = n - 4 - (n % 4 == 1 ? 1 : 0);
    for (int b = 0; b + 4 <= blockFields; b += 4) {
        const int at = 4 + b;
        const auto number = parseIntField(f.get(at));
        GsvSatelliteEntry* e = nullptr;
        bool overflow = false;
        if (number) {
            const int index = state.lookupOrAddEntry(system, *number);
            if (index < 0) continue;  // 97th satellite of the epoch: not kept
            e = &state.gsvImage.entries[index];
            e->systemId = system;
            e->prn = static_cast<uint8_t>(*number);
        } else if (system == kGlonass) {
            // A GLONASS block without a number has no key to be found by, so each one takes a new
            // overflow entry and is never merged with a later sentence.
            if (state.overflowCount >= static_cast<int32_t>(kGsvMaxOverflow)) continue;
            e = &state.overflowEntries[state.overflowCount++];
            e->systemId = kGlonass;
            overflow = true;
        } else {
            continue;
        }
        setU16(e->elevation, f.get(at + 1));
        setU16(e->azimuth, f.get(at + 2));
        const std::string_view cn0Text = f.get(at + 3);
        // signalCount is the next free slot. An overflow entry is new and holds one signal, so it
        // uses slot 0.
        const size_t slot = overflow ? 0 : e->signalCount;
        // Elevation and azimuth have been updated by this point, even when the signal itself is
        // dropped.
        if (slot >= kGsvMaxSignals) continue;  // a 4th signal of one satellite is not kept
        GsvSignalEntry& s = e->signals[slot];
        s.signalId = signalId;
        if (!cn0Text.empty()) {
            if (const auto v = parseRealField(cn0Text)) {
                // The range is tested before the cast, because converting a double outside the
                // 32-bit range is undefined. "42.7" is stored as 42.
                if (std::isfinite(*v) && std::fabs(*v) < 2147483648.0)
                    s.cn0 = static_cast<uint8_t>(static_cast<int32_t>(std::trunc(*v)));
            }
        }
        // The slot is taken even when the signal strength is empty, so the signal id is still
        // reported.
        e->signalCount = overflow ? 1 : static_cast<uint8_t>(slot + 1);
    }
}

void parseVTG(const NmeaFields& f, VtgRecord& r) {
    // The values stand in the odd fields; the even fields between them hold unit letters and are
    // not read.
    setF32(r.courseTrue, f.get(1));
    setF32(r.courseMagnetic, f.get(3));
    setF32(r.speedKnots, f.get(5));
    setF32(r.speedKmh, f.get(7));
    if (f.count() >= 10) setMode(r.mode, f.get(9), kGllVtgModes);
}

namespace {
// Keeps the time text even if it does not parse. Unlike GGA and RMC it takes no part in the
// detection of a new epoch.
template <typename Record>
void parseTimeOfField1(const NmeaFields& f, Record& r) {
    const std::string_view time = f.get(1);
    if (time.empty()) return;
    parseTimeInto(r.utc, time);
    copyTextField(r.timeText, time);
}
}  // namespace

void parseGBS(const NmeaFields& f, GbsRecord& r) {
    parseTimeOfField1(f, r);
    setF32(r.errLatitude, f.get(2));
    setF32(r.errLongitude, f.get(3));
    setF32(r.errAltitude, f.get(4));
    // Field 6 is not read, so the numbering jumps from 5 to 7.
    setU8(r.failedSat, f.get(5));
    setF32(r.bias, f.get(7));
    setF32(r.biasSd, f.get(8));
    setU8(r.systemId, f.get(9));
    setU8(r.signalId, f.get(10));
}

void parseGST(const NmeaFields& f, GstRecord& r) {
    parseTimeOfField1(f, r);
    // The order of the pointers is the order of fields 2 to 8 and must not be changed on its own.
    float* targets[7] = {&r.rmsResidual, &r.semiMajor,   &r.semiMinor, &r.orientation,
                         &r.sdLatitude,  &r.sdLongitude, &r.sdAltitude};
    for (int i = 0; i < 7; ++i) setF32Direct(*targets[i], f.get(2 + i));
}

void parseZDA(const NmeaFields& f, ZdaRecord& r) {
    parseTimeOfField1(f, r);
    if (!f.get(2).empty()) {
        const auto day = parseIntField(f.get(2));
        const auto month = parseIntField(f.get(3));
        const auto year = parseIntField(f.get(4));
        // The date is written whole or not at all. The year is stored as sent, "2024" as 2024,
        // while parseDateField adds 2000 to the year digits of RMC.
        if (day && month && year) {
            r.utc.day = static_cast<uint8_t>(*day);
            r.utc.month = static_cast<uint8_t>(*month);
            r.utc.year = static_cast<uint16_t>(*year);
        }
    }
    setU8(r.zoneHours, f.get(5));
    setU8(r.zoneMinutes, f.get(6));
}

}  // namespace sarnel
