/*
 * Turns text observation log lines into comma-separated rows along two separate paths. The summary
 * path checks the log name, reads time and block count, lets a Summarize function fill an Epoch,
 * then writes one row of counts per line. The series path walks a line's observations through
 * ForEachObservation and appends them to files kept per satellite, with the steps since that
 * satellite's previous observation. Both paths can leave values in TheExtractionState() that
 * outlive the call, so lines have to come in time order for the steps and the latest epoch to be
 * meaningful.
 */
#include "app/extraction/observation_extractors.h"

#include <cstdint>
#include <string_view>

#include "app/extraction/extraction_state.h"
#include "app/extraction/file_helpers.h"
#include "app/extraction/text_reader.h"
#include "app/extraction/number_format.h"
#include "app/extraction/satellites.h"
#include "app/extraction/text_helpers.h"

using namespace textread;

namespace {

// Only the start of a line is searched for an unknown time status.
constexpr std::size_t kTimeStatusWindow = 100;

// A result of 0 from FindPattern counts as not found. The substr call starts at 0, so a line
// shorter than the window is searched whole and does not throw.
bool HasUnknownTime(std::string_view text) {
    return FindPattern(text.substr(0, kTimeStatusWindow), "UNKNOWN", 0, nullptr) != 0;
}

// What the tables show of one epoch's observations.
struct Epoch : EpochObsSummary {
    // The slot summary: GPS slots 0-3, GLONASS 0-1, BDS 0-4, Galileo 0-2.
    int Summary(int k) const {
        // k runs from 0 to 13 and is not checked. The list leaves out slots 4, 7 and 13, so
        // positions shift: Summary(4) reads counts[5], the first GLONASS slot, and Summary(11)
        // reads counts[14], the first Galileo slot. The row formats print the fourteen values in
        // this order, so a change here moves their columns.
        static constexpr int kSummarySlots[14] = {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 14, 15, 16};
        return counts[static_cast<std::size_t>(kSummarySlots[k])];
    }
};

// Selects which header fields are read, which latest epoch is set and which row shape is written;
// the rest of the parse is shared.
enum class RangeLog { Range, RangeH, BaseRange };

// RANGEA, RANGEHA and BASERANGEA lines after their name tests.
void ExtractRangeLine(const char* line, std::string_view text, std::FILE* table, std::FILE* frequencyTable,
                      RangeLog log) {
    // Leaving here keeps the latest epoch of an earlier line, and neither table gets a row.
    if (HasUnknownTime(text)) return;
    Epoch e;
    const double epochSeconds = GetHeaderSeconds(line);
    // Taken as unsigned 16 bits; the parser reads no more blocks than the
    // line holds and keeps at most kMaxEpochSatellites satellites.
    const std::uint16_t blockCount = static_cast<std::uint16_t>(GetObservationCount(line));
    // A line with no blocks skips the summary but still goes on to the epoch and the rows.
    if (blockCount != 0) SummarizeRangeObs(text, blockCount, e, 0, 0, 0);

    // Header walk: the idle time after three commas, week and seconds (and
    // the receiver status, read by "%i", so leading zeros make it octal)
    // after five.
    double idle = 0;
    int week = 0, receiverStatus = 0;
    double seconds = 0;
    // The second walk continues from the third comma, so its two further commas make five from the
    // start of the line.
    const std::size_t third = StepPastCommas(text, 0, 3);
    ScanAt(text, third, "%lf", &idle);
    const std::size_t fifth = StepPastCommas(text, third, 2);
    if (log == RangeLog::RangeH) {
        ScanAt(text, fifth, "%i,%lf", &week, &seconds);
    } else {
        ScanAt(text, fifth, "%i,%lf,%i", &week, &seconds, &receiverStatus);
    }

    ExtractionState& state = TheExtractionState();
    // Set before the idle test, so a line whose rows are dropped below still moves the latest
    // epoch.
    if (log == RangeLog::Range) state.LatestRangeEpoch = EpochTime{week, seconds};
    if (log == RangeLog::RangeH) state.LatestRangeEpochH = EpochTime{week, seconds};

    // Both limits are inclusive: 0 and 100 are written, while 100.5 drops the row of both tables.
    if (idle < 0 || idle > 100) return;
    // The frequency row takes its time from GetHeaderSeconds, while the range row below prints the
    // seconds found by the comma walk.
    WriteRow(frequencyTable, "%.3f, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d \n", epochSeconds,
             e.recordCount, e.Summary(0), e.Summary(1), e.Summary(2), e.Summary(3), e.Summary(4), e.Summary(5),
             e.Summary(6), e.Summary(7), e.Summary(8), e.Summary(9), e.Summary(10), e.Summary(11), e.Summary(12),
             e.Summary(13));
    const int blocks = blockCount;
    // RANGEHA rows have six columns and no receiver status; the other two logs print it just
    // before the block count.
    if (log == RangeLog::RangeH) {
        WriteRow(table, "%i,%.4lf,%.1f, %d, %d, %d\n", week, seconds, idle, e.cn0Count, e.multiSignalCount, blocks);
    } else {
        WriteRow(table, "%i,%.4lf,%.1f, %d, %d,%i ,%d\n", week, seconds, idle, e.cn0Count, e.multiSignalCount,
                 receiverStatus, blocks);
    }
}

// OBSVMA and OBSVMHA lines after their name tests.
void ExtractObsvmLine(std::string_view text, std::FILE* table, bool secondAntenna) {
    if (HasUnknownTime(text)) return;
    int idle = 0, week = 0, milliseconds = 0;
    // The format takes the second field as idle, passes over the next two, then reads week and
    // milliseconds. A value of 345600500 becomes 345600.5 seconds below.
    ScanText(text, "%*[^,],%d,%*[^,],%*[^,],%d,%d", &idle, &week, &milliseconds);
    const double seconds = milliseconds / 1000.0;
    Epoch e;
    std::int16_t blockCount = 0;
    const std::size_t body = BodyStart(text);
    if (body != 0) ScanAt(text, body, "%d", &blockCount);
    if (blockCount != 0) SummarizeObsvmObs(text, blockCount, e, 0, 0, 0);
    // These logs have no idle limit, so a line with a known time sets the epoch and gets its row
    // even when it holds no blocks.
    TheExtractionState().LatestRangeEpoch = EpochTime{week, seconds};
    const int blocks = blockCount;
    // Both branches print the same values in the same order. Only the spacing differs, after the
    // week and before the block count, so a new column has to be added to both.
    if (secondAntenna) {
        WriteRow(table, "%d, %.3f, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d  %d\n", week, seconds,
                 e.recordCount, e.Summary(0), e.Summary(1), e.Summary(2), e.Summary(3), e.Summary(4), e.Summary(5),
                 e.Summary(6), e.Summary(7), e.Summary(8), e.Summary(9), e.Summary(10), e.Summary(11), e.Summary(12),
                 e.Summary(13), blocks);
    } else {
        WriteRow(table, "%d,%.3f, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d %d\n", week, seconds,
                 e.recordCount, e.Summary(0), e.Summary(1), e.Summary(2), e.Summary(3), e.Summary(4), e.Summary(5),
                 e.Summary(6), e.Summary(7), e.Summary(8), e.Summary(9), e.Summary(10), e.Summary(11), e.Summary(12),
                 e.Summary(13), blocks);
    }
}

}  // namespace

// The name tests start at index 1, past the line's first character, and their trailing comma
// requires the whole name. A line of another log matches neither and changes nothing.
void ExtractRange(const char* line, std::FILE* table, std::FILE* frequencyTable) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (StartsAt(text, 1, "RANGEA,")) {
        ExtractRangeLine(line, text, table, frequencyTable, RangeLog::Range);
    } else if (StartsAt(text, 1, "OBSVMA,")) {
        ExtractObsvmLine(text, table, false);
    }
}

void ExtractRangeH(const char* line, std::FILE* table, std::FILE* frequencyTable) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (StartsAt(text, 1, "RANGEHA,")) {
        ExtractRangeLine(line, text, table, frequencyTable, RangeLog::RangeH);
    } else if (StartsAt(text, 1, "OBSVMHA,")) {
        ExtractObsvmLine(text, table, true);
    }
}

// Rows have the same shape as those of RANGEA, receiver status included.
void ExtractBaseRange(const char* line, std::FILE* table, std::FILE* frequencyTable) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (StartsAt(text, 1, "BASERANGEA,")) ExtractRangeLine(line, text, table, frequencyTable, RangeLog::BaseRange);
}

namespace {

// One observation of a RANGE or RANGES line as the series writers read it.
struct SeriesObservation {
    // The fields start at 0 so that a missing value can be recognised. The status word is read
    // last, so an observation cut off before it keeps status 0 and is passed over.
    int prn = 0;
    int glonassFrequency = 0;
    double pseudorange = 0, pseudorangeDeviation = 0, carrierPhase = 0, carrierPhaseDeviation = 0;
    double doppler = 0, cn0 = 0, lockTime = 0;
    unsigned long status = 0;
    // The signal type sits in bits 21 to 25 of the status word: 0x01200000 shifted right by 21
    // gives 9.
    unsigned long signalType() const { return (status >> 21) & 0x1Fu; }
};

// PRNs from 62 to 160 fall between the two ranges, and both series writers ignore them.
constexpr int kLastGpsRangePrn = 61;
constexpr int kFirstBdsPrn = 161;

bool AcceptedSignalType(unsigned long type) { return type == 0 || type == 5 || type == 9 || type == 17; }

// Reads the observations of a line; calls `use` for every observation with a
// PRN and a status word. The count comes from the line; the walk stops where
// the line's fields end.
template <class Use>
void ForEachObservation(std::string_view text, Use use) {
    const std::size_t body = BodyStart(text);
    if (body == 0) return;
    int count = 0;
    ScanAt(text, body, "%i", &count);
    FieldWalker walk(text, body);
    // Steps from the count to the first field of the first observation.
    walk.Next();
    for (int n = 0; n < count && walk.Active(); ++n) {
        SeriesObservation o;
        // Scans ten fields from the walker's position without moving it; the loop at the end of
        // the body does the moving. The number of conversions and that loop's limit must stay
        // equal, or later observations are read out of place.
        ScanText(walk.Rest(), "%i,%i,%lf,%lf,%lf,%lf, %lf, %lf, %lf, %lX", &o.prn, &o.glonassFrequency, &o.pseudorange,
                 &o.pseudorangeDeviation, &o.carrierPhase, &o.carrierPhaseDeviation, &o.doppler, &o.cn0, &o.lockTime,
                 &o.status);
        // An observation without PRN or status is passed over with its ten
        // fields, so the ones after it are still read in their places.
        if (o.prn != 0 && o.status != 0) {
            const unsigned long type = o.signalType();
            if (o.prn <= kLastGpsRangePrn) {
                // An unlisted signal type only prints a message; the observation still goes to
                // `use`.
                if (!AcceptedSignalType(type)) std::fputs("error gps rangsmooth\n", stdout);
            } else if (o.prn >= kFirstBdsPrn && o.prn <= 198) {
                if (!AcceptedSignalType(type)) std::fputs("error BD rang\n", stdout);
            }
            use(o);
        }
        for (int k = 0; k < 10; ++k) walk.Next();
    }
}

// A satellite's steps since its previous observation.
struct SeriesSteps {
    double time, pseudorange, carrierPhase;
};

// Updates a satellite's previous values, opens its series file on first use
// and writes its series line there.
SeriesSteps WriteSeriesLine(SatelliteSeries& series, const std::string& path, int week, double seconds,
                            const SeriesObservation& o) {
    // The steps must be taken before the previous values are overwritten, or they would all be 0.
    // The entry is kept per PRN, not per signal, so a second signal of the same satellite in one
    // line gets a time step of 0 and a pseudorange step measured from the first signal.
    const SeriesSteps steps{seconds - series.previousSeconds, o.pseudorange - series.previousPseudorange,
                            o.carrierPhase - series.previousCarrierPhase};
    series.previousSeconds = seconds;
    series.previousPseudorange = o.pseudorange;
    series.previousCarrierPhase = o.carrierPhase;
    // The path matters only while no stream is open; later calls keep writing to the file opened
    // first, even if they pass another folder.
    if (series.stream == nullptr) OpenDataFile(1, path, series.stream);
    WriteRow(series.stream, "%d,%.3lf,%.3lf,%i,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf, %lf, %lf, %lX\n", week,
             seconds, steps.time, o.prn, o.pseudorange, steps.pseudorange, o.pseudorangeDeviation, o.carrierPhase,
             steps.carrierPhase, o.carrierPhaseDeviation, o.doppler, o.cn0, o.lockTime, o.signalType());
    return steps;
}

struct HeaderTime {
    int week = 0;
    double seconds = 0.0;
};

}  // namespace

void ExtractRangeChecked(const char* line, std::FILE* table, const std::string& folderPath) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "RANGEA") || HasUnknownTime(text)) return;
    HeaderTime t;
    ScanAt(text, HeaderWalkPosition(text), "%i,%lf", &t.week, &t.seconds);
    // Held by reference, since the previous values and open streams must last until the next line.
    auto& series = TheExtractionState().RangeCheckedSeries;
    ForEachObservation(text, [&](const SeriesObservation& o) {
        // The PRN comes from the text and becomes an index below, so this filter also limits the
        // index to 1-61 and 161-197.
        const bool gps = o.prn >= 1 && o.prn <= kLastGpsRangePrn;
        const bool bds = o.prn >= kFirstBdsPrn && o.prn <= 197;
        if (!gps && !bds) return;
        const SeriesSteps steps = WriteSeriesLine(series[static_cast<std::size_t>(o.prn)],
                                                  folderPath + "/G" + std::to_string(o.prn) + ".rg", t.week,
                                                  t.seconds, o);
        // Same columns as the series line, except that the time step is left out.
        WriteRow(table, "%d,%.3lf,%i,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf,%.4lf, %lf, %lf, %lX\n", t.week, t.seconds,
                 o.prn, o.pseudorange, steps.pseudorange, o.pseudorangeDeviation, o.carrierPhase, steps.carrierPhase,
                 o.carrierPhaseDeviation, o.doppler, o.cn0, o.lockTime, o.signalType());
    });
}

void ExtractRangesBySatellite(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "RANGES") || HasUnknownTime(text)) return;
    HeaderTime t;
    ScanAt(text, HeaderWalkPosition(text), "%i,%lf", &t.week, &t.seconds);
    auto& series = TheExtractionState().RangesBySatelliteSeries;
    // The row is collected in memory because its totals are known only after the walk.
    std::string row;
    AppendRow(row, "%i,%.4lf;", t.week, t.seconds);
    int gpsCount = 0;
    int bdsCount = 0;
    ForEachObservation(text, [&](const SeriesObservation& o) {
        const bool gps = o.prn >= 1 && o.prn <= kLastGpsRangePrn;
        const bool bds = o.prn >= kFirstBdsPrn && o.prn <= 198;
        if (!gps && !bds) return;
        char name[16];
        // Two digits at least: PRN 5 gives "SG05.rg" and PRN 161 gives "SG161.rg".
        std::snprintf(name, sizeof name, "SG%02d.rg", o.prn);
        WriteSeriesLine(series[static_cast<std::size_t>(o.prn)], name, t.week, t.seconds, o);
        // The series file above receives each signal type, but only type 0 enters the epoch row
        // and its counts.
        if (o.signalType() != 0) return;
        (gps ? gpsCount : bdsCount) += 1;
        AppendRow(row, "%c,%i,%i,%.4lf,%.4lf;", gps ? 'G' : 'R', o.prn, o.glonassFrequency, o.pseudorange,
                  o.pseudorangeDeviation);
    });
    // Eight GPS and six BDS observations end the row with "14,G8,R6". An epoch without any still
    // gets its time and zero totals.
    AppendRow(row, "  %i,G%i,R%i\n", gpsCount + bdsCount, gpsCount, bdsCount);
    std::fwrite(row.data(), 1, row.size(), table);
}
