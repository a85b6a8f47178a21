// Pseudorange, precise-point and time-differenced position extractors:
// PSRPOSA (and its second-antenna, matched and base forms), PPPPOSA and
// MPPPPOSA, TDIFPOSA and PDPPOSA.
#include "app/extraction/position_extractors.h"

#include "app/extraction/number_format.h"
#include "app/extraction/solution_body.h"

using solutionbody::Line;
using solutionbody::TypeCode;

namespace {

// Position codes (type part only; the status is not looked at).
constexpr TypeCode kPsrTypes[] = {
    {"SINGLE", 22}, {"FIXEDPOS", 22}, {"PSRDIFF", 11}, {"WAAS", 25}, {"SBAS", 25},
};
constexpr TypeCode kPppTypes[] = {
    {"SINGLE", 22}, {"PSRDIFF", 11}, {"WAAS", 25}, {"SBAS", 25},
    {"PPP_CONVERGING", 27}, {"PPP", 26},
};
constexpr TypeCode kTdifTypes[] = {
    {"SINGLE", 22}, {"PSRDIFF", 11},
};

// The fields these logs share with the best-position body, B1 to B20.
struct PsrPosLine {
    solutionbody::Header header;
    bool computed = false;  // status begins "SOL_COMPUTE"
    int code = 0;
    double lat = 0, lon = 0, height = 0;
    double sdLat = 0, sdLon = 0, sdHeight = 0;
    int station = 0;
    double diffAge = 0, solAge = 0;
    int sats[4] = {0, 0, 0, 0};
    int b18 = 0;
    int b19 = 0;
    int b20 = 0;
    solutionbody::SignalFields signal;
};

// The type field taken 13 characters after the ";" whatever the status, its
// code, then B3 to B6 after the next comma. Returns B3's position, or nullptr
// when the line has no body.
template <std::size_t N>
const char* parseTypeAndPosition(const Line& line, const TypeCode (&types)[N], PsrPosLine& out,
                                 const char*& afterType) {
    const char* body = solutionbody::bodyStart(line);
    if (body == nullptr) return nullptr;
    const char* end = line.end;
    out.computed = textread::StartsWith(body, end, "SOL_COMPUTE");
    const char* type = solutionbody::clampTo(body, 13, end);
    const char* ignored;
    out.code = solutionbody::typePart(type, end, types, ignored);
    const char* b3 = type;
    if (!textread::SkipPast(b3, end, ',')) b3 = end;
    afterType = b3;
    double b5 = 0, b6 = 0;
    textread::Reader(b3, end).f64(out.lat).ch(',').f64(out.lon).ch(',').f64(b5).ch(',').f64(b6);
    out.height = b5 + b6;
    return b3;
}

// After a quoted station id: the position just past the closing quote and
// the character after it, or nullptr when the quote is not closed.
const char* afterQuoted(const char* openQuote, const char* end) {
    const char* p = openQuote + 1;
    if (!textread::SkipPast(p, end, '"')) return nullptr;
    return solutionbody::clampTo(p, 1, end);
}

// Steps shared by the three pseudorange position extractors. Returns false
// when nothing is to be written.
bool parsePsrPos(const Line& line, PsrPosLine& p) {
    p.header = solutionbody::walkHeader(line, solutionbody::kIdle | solutionbody::kTimeStatus);
    if (!p.header.fine) return false;
    const char* end = line.end;
    const char* afterType = nullptr;
    const char* b3 = parseTypeAndPosition(line, kPsrTypes, p, afterType);
    if (b3 != nullptr) {
        const char* b8 = solutionbody::skipDatum(afterType, b3, end, true);
        textread::Reader(b8, end)
            .f64(p.sdLat).ch(',').f64(p.sdLon).ch(',').f64(p.sdHeight).ch(',')
            .ch('"').d(p.station).ch('"');
        const char* b11 = b8;
        textread::SkipFields(b11, end, 3);
        unsigned b19 = 0, b20 = 0;
        if (b11 < end && *b11 == '"') {
            if (const char* b12 = afterQuoted(b11, end)) {
                textread::Reader(b12, end)
                    .f64(p.diffAge).ch(',').f64(p.solAge).ch(',')
                    .i(p.sats[0]).ch(',').i(p.sats[1]).ch(',').i(p.sats[2]).ch(',').i(p.sats[3])
                    .ch(',').d(p.b18).ch(',').x(b19).ch(',').x(b20);
            }
        } else {
            int unquoted = 0;
            textread::Reader(b11, end)
                .i(unquoted).ch(',').f64(p.diffAge).ch(',').f64(p.solAge).ch(',')
                .i(p.sats[0]).ch(',').i(p.sats[1]).ch(',').i(p.sats[2]).ch(',').i(p.sats[3])
                .ch(',').d(p.b18).ch(',').x(b19).ch(',').x(b20);
        }
        p.b19 = static_cast<int>(b19);
        p.b20 = static_cast<int>(b20);
    }
    p.signal = solutionbody::signalFields(line);
    return true;
}

// One row of a pseudorange position table. Returns false when the line is
// not written.
bool extractPsrPosRow(const Line& line, std::FILE* table, int variant, PsrPosLine& p) {
    if (!parsePsrPos(line, p)) return false;
    WriteRow(table,
             "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i,%.lf,%i,%i,%i,%d,%d\n",
             p.header.week, p.header.seconds, p.code, p.lat, p.lon, p.height, p.sdLat, p.sdLon, p.sdHeight,
             p.sats[0], p.sats[1], p.sats[2], p.sats[3], p.diffAge, p.solAge, p.b19, p.signal.l1, p.header.idle,
             p.signal.l2, p.b18, p.b19, p.station, variant);
    return true;
}

// B8 to B20 of the PPP and time-differenced logs; the station id (when
// `station` is given) is the number right after the opening quote.
void parsePppTail(const char* b8, const char* end, PsrPosLine& p, int* station) {
    textread::Reader(b8, end).f64(p.sdLat).ch(',').f64(p.sdLon).ch(',').f64(p.sdHeight).ch(',');
    const char* b11 = b8;
    textread::SkipFields(b11, end, 3);
    if (b11 < end && *b11 == '"') {
        if (station != nullptr) {
            const char* id = b11 + 1;
            textread::ReadInt(id, end, *station, 10);
        }
        if (const char* b12 = afterQuoted(b11, end)) {
            textread::Reader(b12, end)
                .f64(p.diffAge).ch(',').f64(p.solAge).ch(',')
                .i(p.sats[0]).ch(',').i(p.sats[1]).ch(',').i(p.sats[2]).ch(',').i(p.sats[3])
                .ch(',').i(p.b18).ch(',').i(p.b19).ch(',').i(p.b20);
        }
    } else {
        int unquoted = 0;
        textread::Reader(b11, end)
            .i(unquoted).ch(',').f64(p.diffAge).ch(',').f64(p.solAge).ch(',')
            .i(p.sats[0]).ch(',').i(p.sats[1]).ch(',').i(p.sats[2]).ch(',').i(p.sats[3])
            .ch(',').i(p.b18).ch(',').i(p.b19).ch(',').i(p.b20);
    }
}

}  // namespace

void ExtractPsrPos(const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("PSRPOSA")) return;
    PsrPosLine p;
    if (!extractPsrPosRow(line, table, variant, p)) return;
    // Only computed solutions enter the mean position: a line whose status is
    // not computed has its type and numbers read from the wrong place (code 0,
    // coordinates 0) and would pull the mean towards 0.
    if (p.computed) TheExtractionState().PositionMeanSums[PositionKind::PsrPos].Add(p.lat, p.lon, p.height);
}

void ExtractPsrPos2(const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("PSRPOS2A") && !line.nameIs("MPSRPOSA")) return;
    PsrPosLine p;
    extractPsrPosRow(line, table, variant, p);
}

void ExtractPsrPosBase2(const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("PSRPOSBASE2A")) return;
    PsrPosLine p;
    extractPsrPosRow(line, table, variant, p);
}

void ExtractPppPos(const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("PPPPOSA") && !line.nameIs("MPPPPOSA")) return;
    PsrPosLine p;
    p.header = solutionbody::walkHeader(line, solutionbody::kIdle | solutionbody::kTimeStatus);
    if (!p.header.fine) return;
    const char* end = line.end;
    const char* afterType = nullptr;
    const char* b3 = parseTypeAndPosition(line, kPppTypes, p, afterType);
    int station = -1;
    if (b3 != nullptr) {
        parsePppTail(solutionbody::skipDatum(afterType, b3, end, true), end, p, &station);
    }
    p.signal = solutionbody::signalFields(line);
    if (p.header.week == 0) return;
    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i,%.lf,%i,%i,%d,%d\n",
             p.header.week, p.header.seconds, p.code, p.lat, p.lon, p.height, p.sdLat, p.sdLon, p.sdHeight,
             p.sats[0], p.sats[1], p.sats[2], p.sats[3], p.diffAge, p.solAge, p.b19, p.signal.l1, p.header.idle,
             p.signal.l2, p.b18, station, variant);
    if (p.code == 26) TheExtractionState().PositionMeanSums[PositionKind::PppPos].Add(p.lat, p.lon, p.height);
}

void ExtractTdifPos(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("TDIFPOSA") && !line.nameIs("PDPPOSA")) return;
    PsrPosLine p;
    p.header = solutionbody::walkHeader(line, 0);
    const char* end = line.end;
    const char* body = solutionbody::bodyStart(line);
    if (body == nullptr || !textread::StartsWith(body, end, "SOL_COMPUTE")) return;
    if (textread::StartsWith(solutionbody::clampTo(body, 13, end), end, "NONE")) return;
    const char* afterType = nullptr;
    const char* b3 = parseTypeAndPosition(line, kTdifTypes, p, afterType);
    parsePppTail(solutionbody::skipDatum(afterType, b3, end, true), end, p, nullptr);
    p.signal = solutionbody::signalFields(line, false);
    if (p.header.week <= 0 || !(p.lat >= 0.00001)) return;
    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i\n", p.header.week,
             p.header.seconds, p.code, p.lat, p.lon, p.height, p.sdLat, p.sdLon, p.sdHeight, p.sats[0], p.sats[1],
             p.sats[2], p.sats[3], p.diffAge, p.solAge, p.b19, p.signal.l1);
}
