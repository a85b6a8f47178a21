// Text lines of the standard NMEA records (ids 1 to 9 and 21 to 29): one
// comma-separated line each, several lines for the satellites-in-view record.
#include <cmath>
#include <cstring>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/name_tables.h"
#include "decoder/core/nmea_records.h"
#include "decoder/core/no_value.h"
#include "decoder/core/text_numbers.h"
#include "decoder/core/text_out.h"

namespace sarnel {

namespace {

// Copying the bytes into a local lets the payload have any alignment; Record must be trivially
// copyable for this.
template <typename Record>
Record load(const void* payload) {
    Record r;
    std::memcpy(&r, payload, sizeof r);
    return r;
}

// A text field up to its NUL, never past its width.
template <size_t N>
std::string_view textOf(const char (&field)[N]) {
    // The view points into the record itself, so the record must outlive it; the formatters append
    // it at once from their local copy.
    return std::string_view(field, strnlen(field, N));
}

// Writes two items, the magnitude and the hemisphere letter, so -33.5 gives "33.50000000,S,".
// Without a value both items stay empty but keep their commas, which holds the later items in
// place. Zero counts as north.
void appendLatitude(TextOut& out, double v) {
    if (hasNoValue(v)) {
        out.append(",,");
        return;
    }
    appendFixed(out, std::fabs(v), 8);
    out.append(v < 0 ? ",S," : ",N,");
}

// Same scheme as appendLatitude, with W for negative values and E for zero and above.
void appendLongitude(TextOut& out, double v) {
    if (hasNoValue(v)) {
        out.append(",,");
        return;
    }
    appendFixed(out, std::fabs(v), 8);
    out.append(v < 0 ? ",W," : ",E,");
}

// A real item: decimals as "%.Nf", then its suffix; noValue in place of both.
void appendReal(TextOut& out, float v, int decimals, std::string_view suffix, std::string_view noValue) {
    // The replacement text must carry the item's own separators, since the suffix is skipped too:
    // a missing altitude gives ",M,", a missing dilution value "99.99,".
    if (hasNoValue(v)) {
        out.append(noValue);
        return;
    }
    appendFixed(out, static_cast<double>(v), decimals);
    out.append(suffix);
}

// "%u," of a number.
void appendUnsignedItem(TextOut& out, unsigned v) {
    appendUnsigned(out, v);
    out.appendChar(',');
}

// Codes 0 and 255 both read as N; a code outside the listed ones puts the words "Unknown Mode" in
// the line instead of a letter.
const char* modeLetter(uint8_t mode) {
    switch (mode) {
        case 1: return "A";
        case 2: return "D";
        case 6: return "E";
        case 0:
        case 255: return "N";
        default: return "Unknown Mode";
    }
}

void appendSystemName(TextOut& out, int32_t systemId) {
    char name[8] = {};
    // The lookup writes at most 7 bytes including the NUL, so the zeroed buffer stays terminated.
    // An unknown system appends nothing.
    if (systemIdToName(systemId, name) > 0) out.append(std::string_view(name, strnlen(name, 7)));
}

void appendSignalName(TextOut& out, int32_t systemId, uint32_t signalId) {
    out.append(signalName(systemId, signalId));
}

void formatGGA(const void* payload, TextOut& out) {
    const auto r = load<GgaRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    appendLatitude(out, r.latitude);
    appendLongitude(out, r.longitude);
    appendUnsignedItem(out, r.quality);
    appendUnsignedItem(out, r.satsUsed);
    appendReal(out, r.hdop, 2, ",", "99.99,");
    appendReal(out, r.altitude, 3, ",M,", ",M,");
    appendReal(out, r.geoidSeparation, 3, ",M,", ",M,");
    appendReal(out, r.diffAge, 1, ",", ",");
    // The station is the last item, so it has no comma after it; a missing one leaves the line
    // ending in the comma of the age item.
    if (!hasNoValue(r.stationId)) appendSigned(out, int{r.stationId});
}

void formatRMC(const void* payload, TextOut& out) {
    const auto r = load<RmcRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    // Any status other than 1 is written as V, not valid.
    out.append(r.status == 1 ? "A," : "V,");
    appendLatitude(out, r.latitude);
    appendLongitude(out, r.longitude);
    appendReal(out, std::fabs(r.speedKnots), 3, ",", ",");
    appendReal(out, std::fabs(r.courseTrue), 2, ",", ",");
    out.append(textOf(r.dateText));
    // The first comma closes the date; the other two stand for the magnetic variation and its
    // direction, which are left empty.
    out.append(",,,");
    out.append(modeLetter(r.mode));
    out.append(",V");
}

void formatGLL(const void* payload, TextOut& out) {
    const auto r = load<GllRecord>(payload);
    appendLatitude(out, r.latitude);
    appendLongitude(out, r.longitude);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    out.append(r.status == 1 ? "A," : "V,");
    out.append(modeLetter(r.mode));
}

void formatGSA(const void* payload, TextOut& out) {
    const auto r = load<GsaRecord>(payload);
    out.append(r.autoMode == 1 ? "A," : "M,");
    appendUnsignedItem(out, r.fixType);
    // A count above the array's size must not read past it. sizeof counts bytes, so it equals the
    // number of entries only while each entry is one byte.
    const unsigned listed = std::min<unsigned>(r.prnCount, sizeof r.prns);
    for (unsigned i = 0; i < listed; ++i) appendUnsignedItem(out, r.prns[i]);
    // Pads the satellite list to the sentence's twelve places: 5 satellites give 5 numbers and
    // then 7 bare commas, so the dilution values keep their position.
    for (unsigned i = r.prnCount; i < 12; ++i) out.appendChar(',');
    appendReal(out, r.pdop, 2, ",", "99.99,");
    appendReal(out, r.hdop, 2, ",", "99.99,");
    appendReal(out, r.vdop, 2, ",", "99.99,");
    appendSystemName(out, static_cast<int32_t>(r.systemId));
}

// The labels include the trailing comma, so the caller adds none.
std::string_view gsvSystemLabel(uint8_t systemId) {
    switch (systemId) {
        case 1: return "GPS,";
        case 2: return "GLO,";
        case 3: return "GAL,";
        case 4: return "BDS,";
        case 5: return "QZS,";
        case 6: return "NavIC(IRN),";
        default: return "Unknown,";
    }
}

// Decimal digits of v at p; gives the end. (A record text may hold thousands
// of these lines, so each line is built in a small buffer and appended once.)
char* putDecimal(char* p, unsigned v) {
    // Ten characters hold the largest 32-bit value, 4294967295. Digits are filled in from the
    // back, as the remainders come out lowest digit first, and the loop runs once even for 0,
    // giving "0".
    char tmp[10];
    char* t = tmp + sizeof tmp;
    do {
        *--t = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const size_t n = static_cast<size_t>(tmp + sizeof tmp - t);
    std::memcpy(p, t, n);
    return p + n;
}

char* putText(char* p, std::string_view text) {
    if (text.empty()) return p;  // an empty view may carry no pointer at all
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// Writes one line per satellite and signal: satellite 5 of system 1 at elevation 45, azimuth 120
// and strength 42 gives "5,GPS,", the signal name, then ",45,120,42". The record is read in place
// and copied one entry at a time instead of being loaded whole.
void formatGSV(const void* payload, TextOut& out) {
    const auto* r = static_cast<const GsvRecord*>(payload);
    // Both this count and the signal count below come from the payload, so they are capped at the
    // array sizes before they serve as loop limits.
    const size_t count = std::min<size_t>(r->entryCount, kGsvMaxEntries);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        GsvSatelliteEntry e;
        std::memcpy(&e, &r->entries[i], sizeof e);
        const size_t signals = std::min<size_t>(e.signalCount, kGsvMaxSignals);
        // A satellite without signals gets no line at all, not even one with its elevation and
        // azimuth.
        if (signals == 0) continue;
        // The part of the line before the signal name is the same for every signal.
        char head[32];
        char* h = head;
        // The head needs at most 22 characters: ten digits, a comma and the longest label,
        // "NavIC(IRN),", of eleven. A missing number leaves its item empty.
        if (!hasNoValue(e.prn)) h = putDecimal(h, e.prn);
        *h++ = ',';
        h = putText(h, gsvSystemLabel(e.systemId));
        const size_t headLength = static_cast<size_t>(h - head);
        for (size_t s = 0; s < signals; ++s) {
            char line[80];
            char* p = putText(line, std::string_view(head, headLength));
            p = putText(p, signalName(e.systemId, e.signals[s].signalId));
            *p++ = ',';
            if (!hasNoValue(e.elevation)) p = putDecimal(p, e.elevation);
            *p++ = ',';
            if (!hasNoValue(e.azimuth)) p = putDecimal(p, e.azimuth);
            *p++ = ',';
            if (!hasNoValue(e.signals[s].cn0)) p = putDecimal(p, e.signals[s].cn0);
            *p++ = '\n';
            out.append(std::string_view(line, static_cast<size_t>(p - line)));
            any = true;
        }
    }
    // Each line ends in a newline, and the last one is removed. The flag keeps dropLast from
    // eating a character that was in out before this call when no line was written.
    if (any) out.dropLast();
}

void formatGST(const void* payload, TextOut& out) {
    const auto r = load<GstRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    appendReal(out, r.rmsResidual, 1, ",", ",");
    // Three empty items stand where the standard sentence has the error ellipse: semi-major axis,
    // semi-minor axis and orientation.
    out.append(",,,");
    appendReal(out, r.sdLatitude, 2, ",", ",");
    appendReal(out, r.sdLongitude, 2, ",", ",");
    // The suffix applies to this last item as well, so the text ends in a comma, as in
    // "120000.000,1.2,,,,0.50,0.60,1.10,".
    appendReal(out, r.sdAltitude, 2, ",", ",");
}

void formatGBS(const void* payload, TextOut& out) {
    const auto r = load<GbsRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    appendReal(out, r.errLatitude, 1, ",", ",");
    appendReal(out, r.errLongitude, 1, ",", ",");
    appendReal(out, r.errAltitude, 1, ",", ",");
    if (hasNoValue(r.failedSat)) {
        out.appendChar(',');
    } else {
        appendSigned(out, int{r.failedSat});
        out.appendChar(',');
    }
    // Leaves the three items after the failed satellite empty: probability, bias estimate and its
    // standard deviation in the standard sentence.
    out.append(",,,");
    if (!hasNoValue(r.systemId)) appendSystemName(out, r.systemId);
    out.appendChar(',');
    // Signal numbers are looked up within a system, so the name needs both values.
    if (!hasNoValue(r.systemId) && !hasNoValue(r.signalId)) appendSignalName(out, r.systemId, r.signalId);
}

void formatVTG(const void* payload, TextOut& out) {
    const auto r = load<VtgRecord>(payload);
    // The unit letters T, M, N and K are written even when their number is missing.
    appendReal(out, r.courseTrue, 3, ",T,", ",T,");
    appendReal(out, r.courseMagnetic, 3, ",M,", ",M,");
    appendReal(out, r.speedKnots, 3, ",N,", ",N,");
    appendReal(out, r.speedKmh, 3, ",K,", ",K,");
    out.append(modeLetter(r.mode));
}

void formatZDA(const void* payload, TextOut& out) {
    const auto r = load<ZdaRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    // The day alone decides for the whole date: without it, day, month and year all become empty
    // items.
    if (!hasNoValue(r.utc.day)) {
        appendUnsignedItem(out, r.utc.day);
        appendUnsignedItem(out, r.utc.month);
        appendUnsignedItem(out, r.utc.year);
    } else
        out.append(",,,");
    // Local zone hours and minutes, written as constant zeros.
    out.append("00,00");
}

}  // namespace

int formatNmeaRecord(uint32_t id, const void* payload, TextOut& out, bool /*timePrefix*/) {
    // Ids 21 to 29 share the layouts of 1 to 9, so 24 is formatted as 4. Other ids fall through to
    // -1 with out untouched, which lets the caller try the next family.
    const uint32_t base = (id >= 21 && id <= 29) ? id - 20 : id;
    switch (base) {
        case 1: formatGGA(payload, out); return 0;
        case 2: formatRMC(payload, out); return 0;
        case 3: formatGSA(payload, out); return 0;
        case 4: formatGSV(payload, out); return 0;
        case 5: formatGLL(payload, out); return 0;
        case 6: formatGST(payload, out); return 0;
        case 7: formatGBS(payload, out); return 0;
        case 8: formatVTG(payload, out); return 0;
        case 9: formatZDA(payload, out); return 0;
        default: return -1;
    }
}

}  // namespace sarnel
