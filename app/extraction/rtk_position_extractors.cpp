// RTK and matched position extractors: RTKPOSA with its first-fix table,
// fix counts and plane coordinates, RTKPOS2A, RTKPOSBASE2A and the four
// MATCHEDPOS logs with their time offset against the latest epoch.
#include "app/extraction/position_extractors.h"

#include "app/extraction/coordinates.h"
#include "app/extraction/number_format.h"
#include "app/extraction/solution_body.h"

using solutionbody::Line;
using solutionbody::TypeCode;

namespace {

// The codes are repeated as plain numbers further down: `fixKindOf` switches on 50, 48, 32 and 34,
// the epoch counts leave out 49, and the mean sums test 48 to 50. A code changed here has to
// change there too.
constexpr TypeCode kRtkTypes[] = {
    {"NARROW_INT", 50}, {"WIDE_INT", 49}, {"NARROW_FLOAT", 34}, {"L1_FLOAT", 32}, {"L1_INT", 48},
};

// Kinds of the fix counts, in the order of the count arrays.
enum FixKind { kNarrowInt, kL1Int, kL1Float, kNarrowFloat, kOtherType };

// One parsed line. The members start at 0, and a field that is not reached stays 0 in the row, so
// a cut line gives zeros and not the values of an earlier line.
struct RtkPosLine {
    solutionbody::Header header;
    // Status part plus `typeCode`, or 100 for a line without a body. The extractors write no row
    // for 0.
    int code = 0;
    // Kept apart from `code`, because the fix counts need the type even when the status part has
    // changed the sum.
    int typeCode = 0;
    double lat = 0, lon = 0, height = 0;
    double sdLat = 0, sdLon = 0, sdHeight = 0;
    double diffAge = 0, solAge = 0;
    int sats[4] = {0, 0, 0, 0};
    int b18 = 0, b19 = 0, b20 = 0;
    solutionbody::SignalFields signal;
};

// Header, status and type: false when the time status is unknown. The rest
// of the body is read by `parseRtkTail`.
bool parseRtkHead(const Line& line, unsigned headerReads, RtkPosLine& p, const char*& afterType) {
    if (solutionbody::unknownInFirst100(line)) return false;
    p.header = solutionbody::walkHeader(line, headerReads);
    const char* end = line.end;
    const char* body = solutionbody::bodyStart(line);
    afterType = nullptr;
    // A line without a body is still an epoch. Code 100 makes `CountFixEpoch` take it as not
    // computed, and its row is written with zeros for the position.
    if (body == nullptr) {
        p.code = 100;
        return true;
    }
    const char* type;
    const int status = solutionbody::statusPart(body, end, type);
    p.typeCode = solutionbody::typePart(type, end, kRtkTypes, afterType);
    // With a status part of 0 a NARROW_INT line gets 50. Any other status part moves the sum away
    // from 50, which keeps such a line out of the tests for that code.
    p.code = status + p.typeCode;
    return true;
}

// B3 to B20 and the signal fields. With `hexB19` B18 to B20 are read as
// "%d,%x,%x", else as three "%i".
void parseRtkTail(const Line& line, const char* b3, bool hexB19, RtkPosLine& p) {
    const char* end = line.end;
    if (b3 != nullptr) {
        double b5 = 0, b6 = 0;
        textread::Reader(b3, end).f64(p.lat).ch(',').f64(p.lon).ch(',').f64(b5).ch(',').f64(b6);
        // The height is the sum of B5 and B6; when the line ends after B5, B6 counts as 0.
        p.height = b5 + b6;
    }
    // Callers drop a line of code 0, so its remaining fields and signal fields are not read.
    if (p.code == 0 || b3 == nullptr) return;
    const char* b8 = solutionbody::skipDatum(b3, b3, end, true);
    textread::Reader(b8, end).f64(p.sdLat).ch(',').f64(p.sdLon).ch(',').f64(p.sdHeight).ch(',');
    // B12 follows the quoted station id. A line without the two quotes has
    // its B11 unquoted: B12 is then the field after it.
    const char* b12 = b8;
    // The first skip passes the opening quote and the second the closing one; the clamp then steps
    // over the comma without passing the line end. In the unquoted case four fields are skipped,
    // B8 to B11.
    const char* q = b8;
    if (textread::SkipPast(q, end, '"') && textread::SkipPast(q, end, '"')) {
        b12 = solutionbody::clampTo(q, 1, end);
    } else {
        textread::SkipFields(b12, end, 4);
    }
    textread::Reader s(b12, end);
    s.f64(p.diffAge).ch(',').f64(p.solAge).ch(',')
        .i(p.sats[0]).ch(',').i(p.sats[1]).ch(',').i(p.sats[2]).ch(',').i(p.sats[3]).ch(',');
    // The form matters for the same text: "33" is 51 when read as hexadecimal but 33 as "%i",
    // which goes hexadecimal only after a "0x" prefix.
    if (hexB19) {
        unsigned b19 = 0, b20 = 0;
        s.d(p.b18).ch(',').x(b19).ch(',').x(b20);
        p.b19 = static_cast<int>(b19);
        p.b20 = static_cast<int>(b20);
    } else {
        s.i(p.b18).ch(',').i(p.b19).ch(',').i(p.b20);
    }
    p.signal = solutionbody::signalFields(line);
}

// The result indexes the count arrays of `RtkFixRecord`. Code 49 would fall under `kOtherType`, so
// `ExtractRtkPos` leaves it out before calling.
FixKind fixKindOf(int typeCode) {
    switch (typeCode) {
    case 50: return kNarrowInt;
    case 48: return kL1Int;
    case 32: return kL1Float;
    case 34: return kNarrowFloat;
    default: return kOtherType;
    }
}

// Shared by the second-antenna and base forms, which differ in the log name and in `needsFine`.
// That test accepts "FINE" anywhere in the line. Neither form touches the fix record or the mean
// sums.
void extractRtkPos2Family(std::string_view name, const char* text, std::FILE* table, bool needsFine) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs(name)) return;
    if (needsFine && !line.contains("FINE")) return;
    RtkPosLine p;
    const char* b3;
    if (!parseRtkHead(line, solutionbody::kIdle, p, b3)) return;
    parseRtkTail(line, b3, false, p);
    if (p.code == 0) return;
    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i,%.1f,%i\n",
             p.header.week, p.header.seconds, p.code, p.lat, p.lon, p.height, p.sdLat, p.sdLon, p.sdHeight,
             p.sats[0], p.sats[1], p.sats[2], p.sats[3], p.diffAge, p.solAge, p.b19, p.signal.l1, p.header.idle,
             p.signal.l2);
}

// Which mean-position entry a matched-position log feeds (none for the
// second-antenna and base forms).
enum class MatchSums { None, Match, MatchH };

// Shared by the four matched logs. The row is written for each code except 0, while the mean sums
// take code 50 alone.
void extractMatchedFamily(std::string_view name, const char* text, std::FILE* table, bool needsFine,
                          MatchSums sums) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs(name)) return;
    if (needsFine && !line.contains("FINE")) return;
    RtkPosLine p;
    const char* b3;
    if (!parseRtkHead(line, solutionbody::kIdle | solutionbody::kH7, p, b3)) return;
    parseRtkTail(line, b3, false, p);
    if (p.code == 0) return;
    ExtractionState& state = TheExtractionState();
    // Seconds start again at 0 each week of 604800 s, so a difference beyond half a week is taken
    // as a week change. A line at 10 s against a last epoch at 604790 s gives -604780, corrected
    // to 20; the reverse case gives -20.
    double dt = p.header.seconds - state.LastHeaderSeconds;
    if (dt < -302400) dt += 604800;
    if (dt > 302400) dt -= 604800;
    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i,%.1f,%d,%i,%i,%i,%.3f\n",
             p.header.week, p.header.seconds, p.code, p.lat, p.lon, p.height, p.sdLat, p.sdLon, p.sdHeight,
             p.sats[0], p.sats[1], p.sats[2], p.sats[3], p.diffAge, p.solAge, p.b19, p.signal.l1, p.header.idle,
             p.b20, p.signal.l2, p.b18, p.header.h7, dt);
    // Stricter than `ExtractRtkPos`, which also averages codes 48 and 49.
    if (p.code != 50) return;
    if (sums == MatchSums::Match) state.PositionMeanSums[PositionKind::Match].Add(p.lat, p.lon, p.height);
    if (sums == MatchSums::MatchH) state.PositionMeanSums[PositionKind::MatchH].Add(p.lat, p.lon, p.height);
}

}  // namespace

// Status parts of 100 and more mark a solution that is not computed, so the summed code is enough
// to tell the two apart.
void CountFixEpoch(int code, int& computedCount, int& notComputedCount) {
    if (code >= 100) ++notComputedCount;
    else ++computedCount;
}

// The fix record is updated before the tail is parsed, so a line of code 0 enters the counts
// although it gets no row. Lines of one run have to arrive in order and with the same `fix`, since
// code changes are found against the preceding written line.
void ExtractRtkPos(const char* text, std::FILE* table, std::FILE* firstFixTable, RtkFixRecord& fix,
                   std::FILE* planeTable, int /*variant*/) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("RTKPOSA")) return;
    RtkPosLine p;
    const char* b3;
    if (!parseRtkHead(line, solutionbody::kIdle, p, b3)) return;
    // `hasPreviousCode` is set only after a row has been written, so the start time is settled by
    // the first written line.
    if (!fix.hasPreviousCode) {
        fix.startWeek = p.header.week;
        fix.startSeconds = p.header.seconds;
    }
    fix.lastSeconds = p.header.seconds;
    if (p.typeCode != 49) {  // "WIDE_INT" epochs are counted in no kind
        const FixKind kind = fixKindOf(p.typeCode);
        CountFixEpoch(p.code, fix.computedCounts[kind], fix.notComputedCounts[kind]);
    }
    parseRtkTail(line, b3, true, p);
    if (p.code == 0) return;

    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%i,%.1f,%i,%i,%i\n",
             p.header.week, p.header.seconds, p.code, p.lat, p.lon, p.height, p.sdLat, p.sdLon, p.sdHeight,
             p.sats[0], p.sats[1], p.sats[2], p.sats[3], p.diffAge, p.solAge, p.b19, p.signal.l1, p.header.idle,
             p.signal.l2, p.b18, p.b19);
    // Only the three integer types with a status part of 0 enter the mean.
    if (p.code == 48 || p.code == 49 || p.code == 50) {
        TheExtractionState().PositionMeanSums[PositionKind::RtkPos].Add(p.lat, p.lon, p.height);
    }
    // Codes 34, 34, 50, 50, 34 give three rows: 34, 50 and 34. The stored code is replaced after
    // this test; replaced earlier, it would equal the new one and no change would be seen.
    if (!fix.hasPreviousCode || fix.previousCode != p.code) {
        WriteRow(firstFixTable, "%.2f,%d\n", p.header.seconds, p.code);
    }
    fix.hasPreviousCode = true;
    fix.previousCode = p.code;
    // A line without a position keeps latitude 0 and gets no plane row. The stream is tested here
    // as well, which saves the conversion when there is no table.
    if (p.lat > 0 && planeTable != nullptr) {
        double easting = 0, northing = 0;
        BlhToGauss(kWgs84SemiMajorAxis, kWgs84Flattening, p.lat, p.lon, 0.0, easting, northing, 3);
        WriteRow(planeTable, "%.3f, %.3f, %.3f\n", p.header.seconds, easting, northing);
    }
}

void WriteFixRateSummary(const RtkFixRecord& fix, std::FILE* report) {
    if (report == nullptr) return;
    int computedTotal = 0;
    int notComputedTotal = 0;
    // The bound is the number of `FixKind` values; a new kind needs a larger bound and larger
    // arrays.
    for (int k = 0; k < 5; ++k) {
        computedTotal += fix.computedCounts[k];
        notComputedTotal += fix.notComputedCounts[k];
    }
    const int all = computedTotal + notComputedTotal;
    const int integerFixes = fix.computedCounts[kNarrowInt] + fix.computedCounts[kL1Int];
    const int narrowInt = fix.computedCounts[kNarrowInt];
    // A run without epochs (or without computed ones) reports 0.00 %, not the
    // not-a-number text of 0 / 0.
    auto percent = [](int part, int whole) {
        return whole == 0 ? 0.0 : static_cast<double>(part) * 100.0 / static_cast<double>(whole);
    };
    WriteRow(report, "start time:   %i,%.2lf\n", fix.startWeek, fix.startSeconds);
    WriteRow(report, "end   time:   %i,%.2lf\n\n", fix.startWeek, fix.lastSeconds);
    WriteRow(report, "ALL      OBS     EPOCH   :   %i\n", all);
    WriteRow(report, "SOL_COMPUTERED   EPOCH   :   %i\n", computedTotal);
    WriteRow(report, "      _INT       EPOCH   :   %i\n", integerFixes);
    WriteRow(report, "NARROW_INT       EPOCH   :   %i\n\n", narrowInt);
    WriteRow(report, "SOL_COMPUTED            Percentage:   %.2f%%\n", percent(computedTotal, all));
    WriteRow(report, "SOL_COMPUTED _INT       Percentage:   %.2f%%\n", percent(integerFixes, computedTotal));
    WriteRow(report, "SOL_COMPUTED NARROW_INT Percentage:   %.2f%%\n", percent(narrowInt, computedTotal));
}

void ExtractRtkPos2(const char* line, std::FILE* table, int /*variant*/) {
    extractRtkPos2Family("RTKPOS2A", line, table, false);
}

// Unlike the second-antenna form, the base form is written only for lines that contain "FINE".
void ExtractRtkPosBase2(const char* line, std::FILE* table, int /*variant*/) {
    extractRtkPos2Family("RTKPOSBASE2A", line, table, true);
}

void ExtractMatchedPos(const char* line, std::FILE* table) {
    extractMatchedFamily("MATCHEDPOSA", line, table, false, MatchSums::Match);
}

void ExtractMatchedPos2(const char* line, std::FILE* table) {
    extractMatchedFamily("MATCHEDPOS2A", line, table, false, MatchSums::None);
}

// Feeds its own mean entry, `MatchH`, so that its positions do not mix with those of MATCHEDPOSA.
void ExtractMatchedPosH(const char* line, std::FILE* table) {
    extractMatchedFamily("MATCHEDPOSHA", line, table, false, MatchSums::MatchH);
}

void ExtractMatchedPosBase2(const char* line, std::FILE* table) {
    extractMatchedFamily("MATCHEDPOSBASE2A", line, table, true, MatchSums::None);
}
