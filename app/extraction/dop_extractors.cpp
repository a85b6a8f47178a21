// Dilution-of-precision extractors. Every row ends with a single LF.
#include "app/extraction/dop_extractors.h"

#include <array>
#include <string_view>

#include "app/extraction/number_format.h"
#include "app/extraction/solution_body.h"

using solutionbody::Line;

namespace {

// Satellite number ranges, in the order of the five count columns.
struct SatelliteRange {
    int first;
    int last;
};
constexpr SatelliteRange kSatelliteRanges[] = {{1, 32}, {43, 66}, {75, 110}, {161, 223}, {33, 42}};

using RangeCounts = std::array<int, 5>;

void countSatellite(int number, RangeCounts& counts) {
    for (std::size_t r = 0; r < counts.size(); ++r) {
        if (number >= kSatelliteRanges[r].first && number <= kSatelliteRanges[r].last) {
            ++counts[r];
            return;
        }
    }
}

// `count` satellite numbers, one per field from `p` on. The list stops at the
// end of the body, so a count larger than the list counts what is there.
void countSatellites(const char* p, const char* end, int count, RangeCounts& counts) {
    for (int n = 0; n < count && p < end && *p != '*'; ++n) {
        int number = 0;
        const char* q = p;
        if (textread::ReadInt(q, end, number, 10)) countSatellite(number, counts);
        if (!textread::SkipPast(p, end, ',')) break;
    }
}

// The classic layout: header walk ("%i,%lf" after the fifth comma, or the
// week and milliseconds after the fourth for DOPHD2A), D1 to D5 from the
// ";", the count N in body field 7 and N satellite numbers after it.
void extractClassic(const Line& line, std::FILE* table, int variant, bool millisecondHeader) {
    const char* end = line.end;
    int week = 0;
    double seconds = 0;
    const char* p = line.begin;
    textread::SkipFields(p, end, millisecondHeader ? 4 : 5);
    textread::Reader(p, end).i(week).ch(',').f64(seconds);
    if (millisecondHeader) seconds /= 1000;
    double d[5] = {0, 0, 0, 0, 0};
    RangeCounts counts{};
    if (const char* body = solutionbody::bodyStart(line)) {
        textread::Reader(body, end).f64(d[0]).ch(',').f64(d[1]).ch(',').f64(d[2]).ch(',').f64(d[3]).ch(',').f64(d[4]);
        const char* list = body;
        textread::SkipFields(list, end, 6);
        int count = 0;
        textread::Reader(list, end).d(count);
        if (textread::SkipPast(list, end, ',')) countSatellites(list, end, count, counts);
    }
    WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.6f,%.6f,%d,%d,%d,%d,%d,%d\n", week, seconds, 0, d[0], d[1], d[2],
             d[3], d[4], counts[0], counts[1], counts[2], counts[3], counts[4], variant);
}

// The navigation form: week and milliseconds from the millisecond header, D2
// to D8 after body field 1, the count N in body field 11 and N satellite
// numbers after it (not read for PPPDOP).
void extractNavigation(const Line& line, std::FILE* table, int variant, bool satelliteList) {
    const char* end = line.end;
    int idle = 0, week = 0, milliseconds = 0;
    textread::Reader(line.begin, end)
        .skipTo(',').ch(',').d(idle).ch(',').skipTo(',').ch(',').skipTo(',').ch(',').d(week).ch(',').d(milliseconds);
    const double seconds = milliseconds / 1000.0;
    double d[7] = {0, 0, 0, 0, 0, 0, 0};
    RangeCounts counts{};
    if (const char* body = solutionbody::bodyStart(line)) {
        const char* d2 = body;
        if (!textread::SkipPast(d2, end, ',')) d2 = end;
        textread::Reader(d2, end).f64(d[0]).ch(',').f64(d[1]).ch(',').f64(d[2]).ch(',').f64(d[3]).ch(',').f64(d[4])
            .ch(',').f64(d[5]).ch(',').f64(d[6]);
        if (satelliteList) {
            const char* list = d2;
            textread::SkipFields(list, end, 9);
            int count = 0;
            textread::Reader(list, end).d(count);
            if (textread::SkipPast(list, end, ',')) countSatellites(list, end, count, counts);
        }
    }
    if (satelliteList) {
        WriteRow(table, "%i,%.3f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%d,%d,%d,%d,%d,%d\n", week, seconds, d[0], d[1],
                 d[2], d[3], d[4], d[5], d[6], counts[0], counts[1], counts[2], counts[3], counts[4], variant);
    } else {
        WriteRow(table, "%i,%.3f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%d\n", week, seconds, d[0], d[1], d[2], d[3],
                 d[4], d[5], d[6], variant);
    }
}

// What one extractor accepts: the classic name (with or without a variant
// test and a "FINE" test) and the navigation-form name (variant 1).
struct DopForms {
    std::string_view classicName;
    bool classicAnyVariant;
    bool classicNeedsFine;
    std::string_view navigationName;
};

void extractDop(const DopForms& forms, const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (line.nameIs(forms.classicName)) {
        if (!forms.classicAnyVariant && variant != 0) return;
        if (forms.classicNeedsFine && !line.contains("FINE")) return;
        extractClassic(line, table, variant, false);
    } else if (variant == 1 && line.nameIs(forms.navigationName)) {
        extractNavigation(line, table, variant, true);
    }
}

}  // namespace

void ExtractPsrDop(const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (line.nameIs("DOPHD2A")) {
        if (line.contains("FINE")) extractClassic(line, table, variant, true);
        return;
    }
    extractDop({"PSRDOPA", false, true, "SPPDOPA"}, text, table, variant);
}

void ExtractPsrDop2(const char* line, std::FILE* table, int variant) {
    extractDop({"PSRDOP2A", false, false, "SPPDOPHA"}, line, table, variant);
}

void ExtractPsrDopBase2(const char* line, std::FILE* table, int variant) {
    extractDop({"PSRDOPBASE2A", false, true, "SPPDOPHA"}, line, table, variant);
}

void ExtractRtkDop(const char* line, std::FILE* table, int variant) {
    extractDop({"RTKDOPA", true, true, "ADRDOPA"}, line, table, variant);
}

void ExtractRtkDop2(const char* line, std::FILE* table, int variant) {
    extractDop({"RTKDOP2A", true, false, "ADRDOPHA"}, line, table, variant);
}

void ExtractRtkDopBase2(const char* line, std::FILE* table, int variant) {
    extractDop({"RTKDOPBASE2A", true, true, "ADRDOPHA"}, line, table, variant);
}

void ExtractPppDop(const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    const bool hasCom = line.contains("COM");
    if (variant == 0 && hasCom && line.nameIs("PPPDOPA")) {
        const char* end = line.end;
        int week = 0;
        double seconds = 0;
        const char* p = line.begin;
        textread::SkipFields(p, end, 5);
        textread::Reader(p, end).i(week).ch(',').f64(seconds);
        if (week == 0) return;
        double d[5] = {0, 0, 0, 0, 0};
        if (const char* body = solutionbody::bodyStart(line)) {
            textread::Reader(body, end).f64(d[0]).ch(',').f64(d[1]).ch(',').f64(d[2]).ch(',').f64(d[3]).ch(',').f64(d[4]);
        }
        WriteRow(table, "%i,%.3f,%i,%.6f,%.6f,%.6f,%.6f,%.6f,%d\n", week, seconds, 0, d[0], d[1], d[2], d[3], d[4],
                 variant);
    } else if (variant == 1 && !hasCom && (line.nameIs("PPPDOPA") || line.nameIs("MPPPDOPA"))) {
        extractNavigation(line, table, variant, false);
    }
}
