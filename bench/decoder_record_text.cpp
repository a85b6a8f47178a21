// How fast structDataToStr turns records into text lines: GGA records and
// satellites-in-view (GSV group) records taken from a real NMEA capture (or
// built from sentences when the capture is absent). Before timing, every
// record's text is compared with the same line built by printf from the
// formats of the record texts; the figures are printed with the verdict.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decoder/core/nmea_records.h"
#include "decoder/core/name_tables.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/include/sarnel.h"
#include "tests/support/shared_data.h"

namespace {

using namespace sarnel;

// Keeps the decoded records of both kinds for the whole run. The destructor hands each one back
// through GNSSFreeMem, so code that reads the lists must not free their records itself.
struct Corpus {
    std::vector<GNSSMSG> gga;
    std::vector<GNSSMSG> gsv;
    ~Corpus() {
        for (auto* list : {&gga, &gsv})
            for (GNSSMSG& m : *list) GNSSFreeMem(&m);
    }
};

// Frames a body as an NMEA sentence. The checksum is the XOR of the characters between "$" and
// "*", as two uppercase hex digits: the body "AB" gives 0x41 ^ 0x42 = 0x03, so "$AB*03" and CR LF.
// Reading the characters as unsigned char keeps the sum within one byte, so the tail takes six
// bytes with its terminator.
std::string sentence(const std::string& body) {
    unsigned sum = 0;
    for (unsigned char c : body) sum ^= c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// Builds 200 epochs one second apart, each with one GGA sentence and two GSV groups. The GPS group
// spreads its 10 satellites over three sentences as 4 + 4 + 2, so its message numbers and total
// must stay in step; the GLONASS group fits its 4 in one.
std::string syntheticStream() {
    std::string s;
    for (int i = 0; i < 200; ++i) {
        char t[32];
        // The index becomes minutes and seconds after ten o'clock: i = 75 gives "100115.00".
        std::snprintf(t, sizeof t, "%02d%02d%02d.00", 10, i / 60, i % 60);
        s += sentence(std::string("GNGGA,") + t + ",4807.0381" + std::to_string(i % 10) +
                      ",N,01131.00012,E,1,12,0.95,545.4,M,46.9,M,,");
        s += sentence("GPGSV,3,1,10,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45,1");
        s += sentence("GPGSV,3,2,10,15,40,083,46,17,17,308,41,19,07,344,39,22,22,228,45,1");
        s += sentence("GPGSV,3,3,10,24,40,083,46,25,17,308,41,1");
        s += sentence("GLGSV,1,1,04,65,40,083,46,66,17,308,41,67,07,344,39,68,22,228,45,1");
    }
    return s;
}

// Decodes the input once, on the first call, and gives the same lists to the check and to both
// benchmarks. Each benchmark asks for the corpus before its timing loop starts, so decoding stays
// out of the figures.
Corpus& corpus() {
    static Corpus c = [] {
        Corpus out;
        std::string bytes;
        const std::string path = testsupport::sharedDataFile("nmea/gpsd_ublox-zed-f9p-nmea.log");
        bytes = path.empty() ? syntheticStream() : testsupport::readWholeFile(path);
        auto d = std::make_unique<StreamDecoder>();
        d->putData(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
        GNSSMSG m{};
        while (d->getMsg(&m, 0) == 0) {
            if (m.id == 1) {
                // The list takes over the record here, which is why only the branch for other ids
                // frees it.
                out.gga.push_back(m);
            } else if (m.id == 4) {
                out.gsv.push_back(m);
            } else {
                GNSSFreeMem(&m);
            }
            // Clears the pointer to a record that is now kept in a list or already freed, so that
            // the next fetch starts from an empty message.
            m = GNSSMSG{};
        }
        std::printf("record text corpus: %s, %zu GGA records, %zu GSV groups\n",
                    path.empty() ? "synthetic sentences" : path.c_str(), out.gga.size(), out.gsv.size());
        return out;
    }();
    return c;
}

// The GGA line by printf, item by item as the record text gives it.
std::string ggaByPrintf(const GgaRecord& r) {
    // The variable n is the length written so far; each step prints at b + n and adds its own
    // count, so the order of the steps is the order of the fields.
    char b[512];
    int n = std::snprintf(b, sizeof b, "%s,", r.timeText);
    // NaN marks a missing value. Both the number and its hemisphere letter stay empty, yet their
    // two commas remain so that later fields keep their place. Otherwise the sign picks the letter
    // and the magnitude is printed: -33.5 gives "33.50000000,S,".
    if (std::isnan(r.latitude))
        n += std::snprintf(b + n, sizeof b - n, ",,");
    else
        n += std::snprintf(b + n, sizeof b - n, r.latitude < 0 ? "%.8f,S," : "%.8f,N,", std::fabs(r.latitude));
    if (std::isnan(r.longitude))
        n += std::snprintf(b + n, sizeof b - n, ",,");
    else
        n += std::snprintf(b + n, sizeof b - n, r.longitude < 0 ? "%.8f,W," : "%.8f,E,", std::fabs(r.longitude));
    n += std::snprintf(b + n, sizeof b - n, "%u,%u,", r.quality, r.satsUsed);
    // A missing HDOP is written as 99.99, unlike the other missing values here, which leave their
    // field empty.
    n += std::isnan(r.hdop) ? std::snprintf(b + n, sizeof b - n, "99.99,")
                            : std::snprintf(b + n, sizeof b - n, "%.2f,", static_cast<double>(r.hdop));
    n += std::isnan(r.altitude) ? std::snprintf(b + n, sizeof b - n, ",M,")
                                : std::snprintf(b + n, sizeof b - n, "%.3f,M,", static_cast<double>(r.altitude));
    n += std::isnan(r.geoidSeparation)
             ? std::snprintf(b + n, sizeof b - n, ",M,")
             : std::snprintf(b + n, sizeof b - n, "%.3f,M,", static_cast<double>(r.geoidSeparation));
    n += std::isnan(r.diffAge) ? std::snprintf(b + n, sizeof b - n, ",")
                               : std::snprintf(b + n, sizeof b - n, "%.1f,", static_cast<double>(r.diffAge));
    // The last field has no comma after it, and 0xFFFF leaves it empty.
    if (r.stationId != 0xFFFF) std::snprintf(b + n, sizeof b - n, "%d", r.stationId);
    return b;
}

// Writes one line per signal, not per satellite, so a satellite with two signals gives two lines
// that repeat its number, elevation and azimuth. Both loops also stop at the array limits,
// whatever counts the record states.
std::string gsvByPrintf(const GsvRecord& r) {
    static const char* kLabels[] = {"Unknown,", "GPS,", "GLO,", "GAL,", "BDS,", "QZS,", "NavIC(IRN),"};
    std::string text;
    char b[128];
    for (unsigned i = 0; i < r.entryCount && i < kGsvMaxEntries; ++i) {
        GsvSatelliteEntry e;
        std::memcpy(&e, &r.entries[i], sizeof e);
        for (unsigned s = 0; s < e.signalCount && s < kGsvMaxSignals; ++s) {
            // The comma operator prints into b first and then yields b as the text to append. A
            // field holding its all-ones marker (0xFF or 0xFFFF) gives just the comma.
            std::string line = e.prn == 0xFF ? "," : (std::snprintf(b, sizeof b, "%u,", e.prn), b);
            // A system id outside 1 to 6 falls back to the first label, which also keeps the index
            // inside the table.
            line += e.systemId >= 1 && e.systemId <= 6 ? kLabels[e.systemId] : kLabels[0];
            line += std::string(signalName(e.systemId, e.signals[s].signalId)) + ",";
            line += e.elevation == 0xFFFF ? "," : (std::snprintf(b, sizeof b, "%u,", e.elevation), b);
            line += e.azimuth == 0xFFFF ? "," : (std::snprintf(b, sizeof b, "%u,", e.azimuth), b);
            if (e.signals[s].cn0 != 0xFF) line += (std::snprintf(b, sizeof b, "%u", e.signals[s].cn0), b);
            text += line + "\n";
        }
    }
    // Newlines separate the lines and do not end the text, so the last one is dropped; a record
    // without signals gives an empty string.
    if (!text.empty()) text.pop_back();
    return text;
}

// Runs once per process although formatAll calls it each time the library enters a benchmark. A
// difference is only counted and printed; it does not stop the timing.
void checkAgainstPrintf() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<char> text(SARNEL_MIN_TEXT_BYTES);
    std::size_t ggaDiffer = 0;
    for (const GNSSMSG& m : corpus().gga) {
        structDataToStr(&m, text.data(), 0);
        // The comparison yields 0 or 1, so the sum is the number of records whose text differs.
        ggaDiffer += ggaByPrintf(*static_cast<const GgaRecord*>(m.data)) != text.data();
    }
    std::size_t gsvDiffer = 0;
    for (const GNSSMSG& m : corpus().gsv) {
        structDataToStr(&m, text.data(), 0);
        gsvDiffer += gsvByPrintf(*static_cast<const GsvRecord*>(m.data)) != text.data();
    }
    std::printf("texts identical to printf: GGA %s (%zu differ), GSV %s (%zu differ)\n", ggaDiffer ? "NO" : "yes",
                ggaDiffer, gsvDiffer ? "NO" : "yes", gsvDiffer);
}

// Cycles through the records, one per iteration, so the time is an average over real variety and
// not the cost of one record. The check and the buffer allocation come before the loop and are not
// timed.
void formatAll(benchmark::State& state, const std::vector<GNSSMSG>& records) {
    checkAgainstPrintf();
    std::vector<char> text(SARNEL_MIN_TEXT_BYTES);
    std::size_t i = 0;
    for (auto _ : state) {
        structDataToStr(&records[i], text.data(), 0);
        benchmark::DoNotOptimize(text.data());
        // Wraps with a comparison, which costs less than a division inside such a short timed
        // loop.
        if (++i == records.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_StructDataToStr_Gga(benchmark::State& state) { formatAll(state, corpus().gga); }
void BM_StructDataToStr_GsvGroup(benchmark::State& state) { formatAll(state, corpus().gsv); }

BENCHMARK(BM_StructDataToStr_Gga);
BENCHMARK(BM_StructDataToStr_GsvGroup);

}  // namespace

BENCHMARK_MAIN();
