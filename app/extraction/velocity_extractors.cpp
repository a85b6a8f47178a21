// Velocity extractors. Columns 4 to 7 of every velocity table are the
// horizontal speed, the vertical speed, the track over ground and the age
// (body fields V5, V7, V6 and V4); every row ends with a single LF.
#include "app/extraction/velocity_extractors.h"

#include <string_view>

#include "app/extraction/number_format.h"
#include "app/extraction/solution_body.h"

using solutionbody::Line;
using solutionbody::TypeCode;

namespace {

// Type parts of the RTK velocity code.
constexpr TypeCode kRtkVelocityTypes[] = {
    {"NARROW_INT", 50}, {"NARROW_FLOAT", 34}, {"L1_FLOAT", 32}, {"L1_INT", 48}, {"DOPPLER_VELOCITY", 33},
};

// The text after V7 up to the "*" keeps at most this many characters.
constexpr std::size_t kRestTextLimit = 19;

// V3 to V7 and, in the converted form, V8 and V9.
struct Velocity {
    // Kept in the order the body sends them, V3 to V7, while the rows put vertical before track
    // and age last. The latency is read only to step over it; no row prints it. The zeros matter,
    // because a classic row is written even when the body ends early.
    double latency = 0, age = 0, horizontal = 0, track = 0, vertical = 0;
    float v8 = 0, v9 = 0;
    // A view that owns no characters, so it is used before the line it was read from goes away. It
    // stays empty unless readClassic is asked for the rest.
    std::string_view rest;
};

// "%lf,%lf,%lf,%lf,%lf" at `p`, then (with `rest`) ",%[^*]".
void readClassic(const char* p, const char* end, Velocity& v, bool rest) {
    // Nothing here tells the caller how many values were read, unlike readConverted. A body that
    // stops after V5 still leads to a row, with 0 for the track and the vertical speed.
    textread::Reader s(p, end);
    s.f64(v.latency).ch(',').f64(v.age).ch(',').f64(v.horizontal).ch(',').f64(v.track).ch(',').f64(v.vertical);
    if (rest) {
        s.ch(',').text(v.rest, '*');
        // Cutting an empty text is harmless, since substr from position 0 accepts an empty view.
        v.rest = v.rest.substr(0, kRestTextLimit);
    }
}

// "%lf,%lf,%lf,%lf,%lf,%f,%f" at `p`: true when all seven are read.
bool readConverted(const char* p, const char* end, Velocity& v) {
    textread::Reader s(p, end);
    s.f64(v.latency).ch(',').f64(v.age).ch(',').f64(v.horizontal).ch(',').f64(v.track).ch(',').f64(v.vertical)
        .ch(',').f32(v.v8).ch(',').f32(v.v9);
    // All seven or nothing: a body that carries only V3 to V8 gives a count of 6, and the callers
    // then write no row rather than one with a made-up V9.
    return s.count() == 7;
}

// The one row layout that all families share for variant 1. `third` is the status column: 0 for
// best velocities, 0 or 101 for PSRVELA, and the sum of status and type for RTK.
void writeConverted(std::FILE* table, const solutionbody::Header& h, int third, const Velocity& v, int variant) {
    WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f,%.4f,%.4f,%d\n", h.week, h.seconds, third, v.horizontal,
             v.vertical, v.track, v.age, v.v8, v.v9, variant);
}

// The line, its header and its body; false when the name differs.
struct VelocityLine {
    Line line;
    solutionbody::Header header;
    const char* body = nullptr;  // null when the line has no ";"
};

// The name is compared first, so header and body are filled only for a matching line. After false,
// `v` holds just the line and must not be used further.
bool open(const char* text, std::string_view name, VelocityLine& v) {
    v.line = solutionbody::lineOf(text);
    if (!v.line.nameIs(name)) return false;
    v.header = solutionbody::walkHeader(v.line, 0);
    v.body = solutionbody::bodyStart(v.line);
    return true;
}

// The null test has to come first, because a line without ";" has no body to compare. Callers rely
// on a true result to use `v.body` without testing it again.
bool bodyComputed(const VelocityLine& v) {
    return v.body != nullptr && textread::StartsWith(v.body, v.line.end, "SOL_COMPUTE");
}

// V3 of a computed body: 13 characters on (past "SOL_COMPUTED,") and past V2.
const char* afterComputedType(const VelocityLine& v) {
    // In "SOL_COMPUTED,NARROW_INT,0.250,1.000" the 13 characters lead to "NARROW_INT" and the next
    // comma to "0.250", which is V3. Without that comma the result is the line end, so the readers
    // find no values. Call it only after bodyComputed, as `v.body` must not be null.
    const char* p = solutionbody::clampTo(v.body, 13, v.line.end);
    if (!textread::SkipPast(p, v.line.end, ',')) p = v.line.end;
    return p;
}

// Picks the tail of the classic row: Best adds the text after V7 and the variant, Best2 only the
// variant, Best1 neither. Converted rows are the same for all three.
enum class BestVelForm { Best, Best1, Best2 };

// Only computed bodies get past the checks, which is why the third column is a constant 0 here,
// while the other two families work it out.
void extractBestVelFamily(std::string_view name, const char* text, std::FILE* table, int variant, BestVelForm form) {
    if (table == nullptr || (variant != 0 && variant != 1)) return;
    VelocityLine v;
    if (!open(text, name, v) || !bodyComputed(v)) return;
    const char* v3 = afterComputedType(v);
    const char* end = v.line.end;
    const solutionbody::Header& h = v.header;
    Velocity vel;
    if (variant == 1) {
        if (readConverted(v3, end, vel)) writeConverted(table, h, 0, vel, variant);
        return;
    }
    readClassic(v3, end, vel, form == BestVelForm::Best);
    switch (form) {
    case BestVelForm::Best:
        WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f,%s,%d\n", h.week, h.seconds, 0, vel.horizontal,
                 vel.vertical, vel.track, vel.age, vel.rest, variant);
        break;
    case BestVelForm::Best1:
        WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f\n", h.week, h.seconds, 0, vel.horizontal, vel.vertical,
                 vel.track, vel.age);
        break;
    case BestVelForm::Best2:
        WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f,%d\n", h.week, h.seconds, 0, vel.horizontal, vel.vertical,
                 vel.track, vel.age, variant);
        break;
    }
}

// Psr also writes bodies that are not computed and marks them 101; the other two drop them.
// PsrBase2 accepts variant 0 only.
enum class PsrVelForm { Psr, Psr2, PsrBase2 };

void extractPsrVelFamily(std::string_view name, const char* text, std::FILE* table, int variant, PsrVelForm form) {
    if (table == nullptr || (variant != 0 && variant != 1)) return;
    if (form == PsrVelForm::PsrBase2 && variant != 0) return;
    VelocityLine v;
    if (!open(text, name, v)) return;
    // Psr asks for "FINE" in both variants, Psr2 only in the classic one. PsrBase2 has variant 0
    // by now, so it needs it too.
    const bool needsFine = form == PsrVelForm::Psr || variant == 0;
    if (needsFine && !v.line.contains("FINE")) return;
    int third = 0;
    if (form == PsrVelForm::Psr) {
        // A line with no body also counts as not computed, so a classic PSRVELA line without ";"
        // gives a row with 101 and zero values.
        third = bodyComputed(v) ? 0 : 101;
    } else if (!bodyComputed(v)) {
        return;
    }
    const solutionbody::Header& h = v.header;
    // Drops a line only when week and seconds are both zero, with a tolerance on the seconds
    // because they are floating point. Week 0 with second 12.0 still gives a row.
    if (h.week == 0 && h.seconds > -0.00001 && h.seconds < 0.00001) return;
    const char* end = v.line.end;
    const char* v3 = v.body != nullptr ? v.body : end;
    // Skips status and type by their commas instead of by a fixed length, since Psr also reads
    // bodies whose status is not "SOL_COMPUTED".
    textread::SkipFields(v3, end, 2);
    if (v.body == nullptr) v3 = end;
    Velocity vel;
    if (variant == 1) {
        if (readConverted(v3, end, vel)) writeConverted(table, h, third, vel, variant);
        return;
    }
    readClassic(v3, end, vel, true);
    std::string_view rest = vel.rest;
    // Keeps a value in the text column of the Psr2 and PsrBase2 rows when nothing follows V7; a
    // Psr row leaves that column empty.
    if (form != PsrVelForm::Psr && rest.empty()) rest = "0";
    WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f,%s,%d\n", h.week, h.seconds, third, vel.horizontal, vel.vertical,
             vel.track, vel.age, rest, variant);
}

// Tells whether a classic row ends with the variant. The callers that use Plain pass variant 0, so
// they never reach the converted row.
enum class RtkVelForm { WithVariant, Plain };

void extractRtkVelFamily(std::string_view name, const char* text, std::FILE* table, int variant, RtkVelForm form,
                         bool base2) {
    if (table == nullptr || (variant != 0 && variant != 1)) return;
    if (base2 && variant != 0) return;
    VelocityLine v;
    if (!open(text, name, v)) return;
    if (base2 && !v.line.contains("FINE")) return;
    if (solutionbody::findsPattern(v.line, "UNKNOWN")) return;
    const char* end = v.line.end;
    // The third column is a sum: 0 for a computed body or 100 otherwise, plus the type part. A
    // computed NARROW_INT gives 0 + 50 = 50, and the same type under another status gives 100 + 50
    // = 150. Without a body it stays 100 and V3 stays at the line end, so a classic row carries
    // zeros and a converted one is not written.
    int code = 100;
    const char* v3 = end;
    if (v.body != nullptr) {
        const char* type;
        if (textread::StartsWith(v.body, end, "SOL_COMPUTE")) {
            code = 0;
            type = solutionbody::clampTo(v.body, 13, end);
        } else {
            // Past a status as long as "INSUFFICIENT_OBS" and its comma.
            type = solutionbody::clampTo(v.body, 17, end);
        }
        code += solutionbody::typePart(type, end, kRtkVelocityTypes, v3);
    }
    const solutionbody::Header& h = v.header;
    Velocity vel;
    if (variant == 1) {
        if (readConverted(v3, end, vel)) writeConverted(table, h, code, vel, variant);
        return;
    }
    readClassic(v3, end, vel, false);
    if (form == RtkVelForm::WithVariant) {
        WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f,%d\n", h.week, h.seconds, code, vel.horizontal,
                 vel.vertical, vel.track, vel.age, variant);
    } else {
        WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f\n", h.week, h.seconds, code, vel.horizontal, vel.vertical,
                 vel.track, vel.age);
    }
}

}  // namespace

void ExtractBestVel(const char* line, std::FILE* table, int variant) {
    extractBestVelFamily("BESTVELA", line, table, variant, BestVelForm::Best);
}

// Takes no variant from the caller: the fixed 0 keeps this log on the classic reading. The same
// holds for ExtractRtkDopplerVel and ExtractRtkVelD.
void ExtractBestVel1(const char* line, std::FILE* table) {
    extractBestVelFamily("BESTVEL1A", line, table, 0, BestVelForm::Best1);
}

void ExtractBestVel2(const char* line, std::FILE* table, int variant) {
    extractBestVelFamily("BESTVEL2A", line, table, variant, BestVelForm::Best2);
}

void ExtractPsrVel(const char* line, std::FILE* table, int variant) {
    extractPsrVelFamily("PSRVELA", line, table, variant, PsrVelForm::Psr);
}

void ExtractPsrVel2(const char* line, std::FILE* table, int variant) {
    extractPsrVelFamily("PSRVEL2A", line, table, variant, PsrVelForm::Psr2);
}

void ExtractPsrVelBase2(const char* line, std::FILE* table, int variant) {
    extractPsrVelFamily("PSRVELBASE2A", line, table, variant, PsrVelForm::PsrBase2);
}

void ExtractRtkVel(const char* line, std::FILE* table, int variant) {
    extractRtkVelFamily("RTKVELA", line, table, variant, RtkVelForm::WithVariant, false);
}

void ExtractRtkVel2(const char* line, std::FILE* table, int variant) {
    extractRtkVelFamily("RTKVEL2A", line, table, variant, RtkVelForm::WithVariant, false);
}

void ExtractRtkVelBase2(const char* line, std::FILE* table, int variant) {
    extractRtkVelFamily("RTKVELBASE2A", line, table, variant, RtkVelForm::WithVariant, true);
}

void ExtractRtkDopplerVel(const char* line, std::FILE* table) {
    extractRtkVelFamily("RTKDOPPLERVELA", line, table, 0, RtkVelForm::Plain, false);
}

void ExtractRtkVelD(const char* line, std::FILE* table) {
    extractRtkVelFamily("RTKVELDA", line, table, 0, RtkVelForm::Plain, false);
}

void ExtractTdifVel(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    VelocityLine v;
    if (!open(text, "TDIFVELA", v) || !bodyComputed(v)) return;
    Velocity vel;
    readClassic(afterComputedType(v), v.line.end, vel, false);
    const solutionbody::Header& h = v.header;
    // Stricter than the PSRVEL check: a week of 0 or less drops the line whatever its seconds are.
    if (h.week <= 0) return;
    WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.4f\n", h.week, h.seconds, 0, vel.horizontal, vel.vertical, vel.track,
             vel.age);
}

void ExtractVelData(const char* text, std::FILE* table, int /*variant*/) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("VELDATA") || !line.contains("FINE")) return;
    const char* end = line.end;
    int week = 0;
    double seconds = 0;
    // Steps over five commas, so week and seconds are the sixth and seventh header fields. This
    // extractor reads them itself and does not use walkHeader.
    textread::Reader(line.begin, end)
        .skipTo(',').ch(',').skipTo(',').ch(',').skipTo(',').ch(',').skipTo(',').ch(',').skipTo(',').ch(',')
        .d(week).ch(',').f64(seconds);
    int f4 = 0, f5 = 0;
    double f6 = 0, f7 = 0, f8 = 0, f10 = 0, f11 = 0, f12 = 0;
    const char* semicolon = line.begin;
    if (textread::SkipPast(semicolon, end, ';')) {
        // SkipPast leaves the pointer behind the ";", and the reader below starts by matching that
        // ";", so it has to go back by one.
        --semicolon;
        textread::Reader(semicolon, end)
            .ch(';').skipD().ch(',').skipD().ch(',').skipD().ch(',').d(f4).ch(',').d(f5).ch(',')
            .f64(f6).ch(',').f64(f7).ch(',').f64(f8).ch(',').skipF64().ch(',')
            .f64(f10).ch(',').f64(f11).ch(',').f64(f12).ch(',').skipF64();
    }
    // Written even when the line has no ";": the eight body columns are then 0. Body fields 1 to
    // 3, 9 and 13 are skipped and have no column.
    WriteRow(table, "%d,%.3f,%d,%d,%.6lf,%.6lf,%.6lf,%.6lf,%.6lf,%.6lf\n", week, seconds, f4, f5, f6, f7, f8, f10,
             f11, f12);
}
