// Baseline, agricultural and other solution extractors. Most read their
// fields with one fixed scan; AGRICA and PVTSOLA are cut at every comma and
// their fields taken by number (field 0 is the log name with its "#").
#include "app/extraction/baseline_extractors.h"

#include <array>

#include "app/extraction/number_format.h"
#include "app/extraction/solution_body.h"

using solutionbody::Line;
using solutionbody::TypeCode;

namespace {

// PvtPosTypeFromText takes the first row whose text begins the given text. No text here is the
// beginning of another, so the order does not matter now; a new text that starts with an existing
// one must stand above it.
constexpr TypeCode kPvtTypes[] = {
    {"NARROW_INT", 50}, {"FIXEDPOS", 51}, {"NARROW_FLOAT", 34}, {"PSRDIFF", 11},
    {"L1_FLOAT", 32},   {"L1_INT", 48},   {"SINGLE", 30},
};

// The line cut at its commas into its first N fields; `count` is the number
// of fields the line has (it may be more than N).
template <std::size_t N>
struct CommaFields {
    // The views point into the text of the line that was cut, so they are valid only as long as
    // that text. Entries past the line's last field stay empty.
    std::array<std::string_view, N> field{};
    std::size_t count = 0;
};

// The loop makes one more pass with p at the end of the line, which closes the last field; the end
// test comes first so that *p is not read there. An empty field counts too: "a,,b" gives count 3
// with an empty field 1, so count is the number of commas plus one.
template <std::size_t N>
CommaFields<N> cutAtCommas(const Line& line) {
    CommaFields<N> f;
    const char* start = line.begin;
    for (const char* p = line.begin;; ++p) {
        if (p == line.end || *p == ',') {
            if (f.count < N) f.field[f.count] = std::string_view(start, static_cast<std::size_t>(p - start));
            ++f.count;
            if (p == line.end) break;
            start = p + 1;
        }
    }
    return f;
}

// Skips `n` fields of "%*[^,]," (each must hold at least one character).
textread::Reader& skipScanFields(textread::Reader& s, int n) {
    for (int i = 0; i < n; ++i) s.skipTo(',').ch(',');
    return s;
}

// Week and milliseconds of a millisecond header: "%*[^,],%*d,%*[^,],%*[^,],%d,%d,".
void readMillisecondHeader(const Line& line, int& week, int& milliseconds) {
    // The log name is field 0, so the week is field 4 and the milliseconds are field 5. Callers
    // set both to 0 beforehand, and ExtractBslnXyz drops the row when the week is still 0.
    textread::Reader s(line.begin, line.end);
    s.skipTo(',').ch(',').skipD().ch(',').skipTo(',').ch(',').skipTo(',').ch(',').d(week).ch(',').d(milliseconds);
}

// The baseline body after the ";": two fields skipped, three components,
// then either three "%*f" and one "%*[^,]" (`skipDeviationsAsNumbers`) or
// three "%*[^,]", the station id in double quotes and two counts.
struct Baseline {
    double a = 0, b = 0, c = 0;
    int station = 0, first = 0, second = 0;
};

// Reading starts after the first ';'. A line without one returns the Baseline with all its zeros.
Baseline readBaseline(const Line& line, bool skipDeviationsAsNumbers) {
    Baseline r;
    const char* p = line.begin;
    if (!textread::SkipPast(p, line.end, ';')) return r;
    textread::Reader s(p, line.end);
    s.skipTo(',').ch(',').skipTo(',').ch(',').f64(r.a).ch(',').f64(r.b).ch(',').f64(r.c).ch(',');
    // The number form also passes one more field before the station id. Counting from 1 after the
    // ';', the id is field 10 in this form and field 9 in the other.
    if (skipDeviationsAsNumbers) {
        s.skipF64().ch(',').skipF64().ch(',').skipF64().ch(',').skipTo(',').ch(',');
    } else {
        skipScanFields(s, 3);
    }
    s.ch('"').d(r.station).ch('"').ch(',').d(r.first).ch(',').d(r.second).ch(',');
    return r;
}

}  // namespace

int PvtPosTypeFromText(std::string_view text) {
    for (const TypeCode& row : kPvtTypes) {
        // substr shortens itself to the text it has, so a text shorter than the row's, even an
        // empty one, just fails to match. Characters after the prefix are ignored.
        if (text.substr(0, row.text.size()) == row.text) return row.code;
    }
    return 0;
}

// Both logs share one body layout and differ in how the header gives the time. The last column
// tells them apart: 1 for ALIGNBSLNENUA, 2 for BSLNENUHD2A.
void ExtractAlignBslnEnu(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    const bool aligned = line.nameIs("ALIGNBSLNENUA");
    if (!aligned && !line.nameIs("BSLNENUHD2A")) return;
    if (!line.contains("SOL_COMPUTED")) return;
    const Baseline enu = readBaseline(line, true);
    if (aligned) {
        const solutionbody::Header h = solutionbody::walkHeader(line, 0);
        // These rows end with a space and CR LF, while those of ExtractBslnXyz end with a plain
        // LF.
        WriteRow(table, "%d,%.3f,%.4f,%.4f,%.4f,%d,%d,%d,1 \r\n", h.week, h.seconds, enu.a, enu.b, enu.c,
                 enu.station, enu.first, enu.second);
    } else {
        int week = 0, milliseconds = 0;
        readMillisecondHeader(line, week, milliseconds);
        // The divisor is a double, so the fraction survives: 345600500 milliseconds print as
        // 345600.500.
        WriteRow(table, "%d,%.3f,%.4f,%.4f,%.4f,%d,%d,%d,2 \r\n", week, milliseconds / 1000.0, enu.a, enu.b, enu.c,
                 enu.station, enu.first, enu.second);
    }
}

// Here the two logs differ in the body as well: the deviations of BSLNXYZA are skipped as text,
// those of BSLNXYZHD2A as numbers. The "UNKNOWN" test applies to the classic form alone.
void ExtractBslnXyz(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    const bool classic = line.nameIs("BSLNXYZA");
    if (!classic && !line.nameIs("BSLNXYZHD2A")) return;
    if (!line.contains("SOL_COMPUTED")) return;
    if (classic) {
        if (solutionbody::findsPattern(line, "UNKNOWN")) return;
        const solutionbody::Header h = solutionbody::walkHeader(line, solutionbody::kIdle);
        const Baseline xyz = readBaseline(line, false);
        // A header week of 0 is taken as no usable time, and the line gives no row.
        if (h.week == 0) return;
        WriteRow(table, "%i,%.3f,%.4f,%.4f,%.4f,%d,%d,%d,1\n", h.week, h.seconds, xyz.a, xyz.b, xyz.c, xyz.station,
                 xyz.first, xyz.second);
    } else {
        int week = 0, milliseconds = 0;
        readMillisecondHeader(line, week, milliseconds);
        const Baseline xyz = readBaseline(line, true);
        if (week == 0) return;
        WriteRow(table, "%i,%.3f,%.4f,%.4f,%.4f,%d,%d,%d,2\n", week, milliseconds / 1000.0, xyz.a, xyz.b, xyz.c,
                 xyz.station, xyz.first, xyz.second);
    }
}

void ExtractAgric(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!textread::StartsWith(line.begin, line.end, "#AGRICA") || line.contains("UNKNOWN")) return;
    const auto f = cutAtCommas<66>(line);
    if (f.count < 66) return;  // more than 64 commas: fields 0 to 65
    const int week = textread::IntOf(f.field[4]);
    // Field 5 holds milliseconds; DoubleOf makes this a floating-point division, so the fraction
    // is kept.
    const double seconds = textread::DoubleOf(f.field[5]) / 1000;
    const int status = textread::IntOf(f.field[17]);
    if (status == 0) return;
    const double latitude = textread::DoubleOf(f.field[38]);
    const double longitude = textread::DoubleOf(f.field[39]);
    const double height = textread::DoubleOf(f.field[40]);
    // Both fields pass through float before they are widened again for the sum and the print.
    // Reading them as double could change the last printed digits.
    const float f57 = textread::FloatOf(f.field[57]);
    const float f59 = textread::FloatOf(f.field[59]);
    // The printed height is the sum of fields 40 and 59; field 57 becomes the last column.
    WriteRow(table, "%d,%.3lf,%d,%.11f,%.11f,%.4lf,%.2f\n", week, seconds, status, latitude, longitude,
             height + static_cast<double>(f59), static_cast<double>(f57));
    std::fflush(table);
}

void ExtractBase2Bias(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    // The log name is accepted anywhere in the line, not just at its start.
    if (!line.contains("#BASE2BIASA") || !line.contains("FINE")) return;
    const std::string_view whole(line.begin, line.size());
    const std::size_t at = whole.find(",SOL_COMPUTED");
    if (at == std::string_view::npos) return;
    double a = 0, b = 0, c = 0;
    // The + 1 steps over the found comma, so "SOL_COMPUTED" itself is the first of the six skipped
    // fields and a, b and c are the three fields after them.
    textread::Reader s(line.begin + at + 1, line.end);
    skipScanFields(s, 6).f64(a).ch(',').f64(b).ch(',').f64(c);
    int week = 0;
    double seconds = 0;
    textread::Reader h(line.begin, line.end);
    skipScanFields(h, 5).d(week).ch(',').f64(seconds).ch(',');
    WriteRow(table, "%d %.3lf %.4lf %.4lf %.4lf\n", week, seconds, a, b, c);
}

// Neither the log name nor the number of values read is tested, so the choice of lines rests with
// the caller.
void ExtractSlantAp(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    int week = 0, f1 = 0;
    double milliseconds = 0, f5 = 0, f6 = 0, f7 = 0, f11 = 0, f12 = 0;
    textread::Reader s(line.begin, line.end);
    // One reader runs through all four statements, each going on where the last one stopped. The
    // digits in f1 to f12 are field numbers after the ';', counted from 1; the skips of three pass
    // fields 2 to 4 and 8 to 10.
    skipScanFields(s, 4).d(week).ch(',').f64(milliseconds).ch(',');
    skipScanFields(s, 3).skipTo(';').ch(';').d(f1).ch(',');
    skipScanFields(s, 3).f64(f5).ch(',').f64(f6).ch(',').f64(f7).ch(',');
    skipScanFields(s, 3).f64(f11).ch(',').f64(f12);
    WriteRow(table, "%d %lf %d %.11lf %.11lf %.11lf %lf %.11lf\n", week, milliseconds / 1000, f1, f5, f6, f7, f11,
             f12);
}

void ExtractSppNavEnu(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.contains("FINE") || !line.contains("SOL_COMPUTED")) return;
    int week = 0, milliseconds = 0;
    textread::Reader h(line.begin, line.end);
    skipScanFields(h, 4).d(week).ch(',').d(milliseconds);
    // Both time values must have been read, and the same holds for the six body values below, so a
    // line cut short gives no row instead of one padded with zeros.
    if (h.count() != 2) return;
    const char* semicolon = line.begin;
    if (!textread::SkipPast(semicolon, line.end, ';')) return;
    double v[6] = {0, 0, 0, 0, 0, 0};
    textread::Reader s(semicolon, line.end);
    skipScanFields(s, 2).f64(v[0]).ch(',').f64(v[1]).ch(',').f64(v[2]).ch(',').f64(v[3]).ch(',').f64(v[4]).ch(',')
        .f64(v[5]);
    if (s.count() != 6) return;
    WriteRow(table, "%d,%.3lf,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf\n", week, milliseconds / 1000.0, v[0], v[1], v[2],
             v[3], v[4], v[5]);
    std::fflush(table);
}

void ExtractPvtSol(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!textread::StartsWith(line.begin, line.end, "#PVTSOLA")) return;
    // Only the 38 fields that can be used are kept, yet count goes on past them, which lets the
    // next test ask for 81.
    const auto f = cutAtCommas<38>(line);
    if (f.count < 81) return;  // at least 80 commas
    // The cut is made at commas alone, so field 9 holds the end of the header, the ';' and the
    // first body field. From "x;SINGLE" the part after the ';' gives code 30.
    const std::size_t semicolon = f.field[9].find(';');
    if (semicolon == std::string_view::npos) return;
    const int code1 = PvtPosTypeFromText(f.field[9].substr(semicolon + 1));
    const int code2 = PvtPosTypeFromText(f.field[13]);
    const int code3 = PvtPosTypeFromText(f.field[25]);
    // The index must stay below 38, the size of the field array; the highest one used is 37.
    auto d = [&f](std::size_t n) { return textread::DoubleOf(f.field[n]); };
    auto i = [&f](std::size_t n) { return textread::IntOf(f.field[n]); };
    const int week = i(5);
    const double seconds = d(6);
    // Six calls build one row and only the last writes the line end, so nothing else may write to
    // the table in between. Field 17 is added to both heights, field 10 here and field 14 in the
    // next call.
    WriteRow(table, "%d %.3f    %d %.11f %.11f %.4f", week, seconds, code1, d(11), d(12), d(10) + d(17));
    WriteRow(table, "    %d %.11f %.11f %.4f", code2, d(15), d(16), d(14) + d(17));
    WriteRow(table, "    %d %.6f %.6f %.6f", code3, d(26), d(27), d(28));
    WriteRow(table, "    %d %d %d %d %d %d", i(18), i(19), i(20), i(21), i(29), i(30));
    // Field 23 is printed before field 22 on purpose of column order; the row does not follow the
    // order of the line.
    WriteRow(table, "    %.6f %.6f %.6f", d(23), d(22), d(24));
    WriteRow(table, "    %.3f %.3f %.3f %.3f %.3f\n", d(33), d(34), d(35), d(36), d(37));
    std::fflush(table);
}
