/*
 * Turns parsed epochs into text rows and writes them to one series file per satellite slot plus
 * four summary files, with a separate path for the point observation lines. WriteSatelliteSeries
 * and WriteEpochSummary append rows to fixed memory buffers, and flush opens the file when first
 * needed, expands line ends and writes the piece. Both methods take a final call that writes out
 * what is left and closes the files; without it, buffered rows are lost. Both also clear the epoch
 * data handed to them, so the caller can fill the same objects again. Failures are gathered as
 * texts in problems_ and do not stop the run.
 */
#include "app/pages/receiver_tests/rangeplot_series.h"

#include <cstring>
#include <string_view>

#include "app/extraction/text_reader.h"
#include "app/extraction/number_format.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace rangeplot {

namespace {

// Room that the longest series row can take: every value a 314-character
// "%.3f" of a huge double, six signal groups, time and visibility.
constexpr std::size_t kLongestSeriesRow = 9000;
// The longest summary row (obsList with six slots of two full PRN lists).
constexpr std::size_t kLongestSummaryRow = 6000;

// One step of a slot-to-name table; a range starts just after the previous entry's last slot.
struct SlotRange {
    // Inclusive: slot 31 is still GPS and slot 32 is already SBAS.
    int last;
    const char* name;
};
// Must stay in ascending order of last, because the lookup takes the first entry that reaches the
// slot. Slots above 462 match nothing and fall through to "IR".
constexpr SlotRange kSystemNames[] = {
    {31, "GPS"}, {75, "SBAS"}, {85, "QZSS"}, {109, "GLO"}, {172, "BDS"}, {208, "GAL"}, {462, "WL"},
};

// Signal groups per system code 0..7.
constexpr int kSignalSlotsOfSystem[8] = {5, 3, 3, 6, 6, 3, 1, 4};

// Appends characters at a cursor inside a buffer that the caller made room in.
class Appender {
public:
    // Keeps no end pointer and checks no bounds, so room for the whole row must be made before the
    // first append. The caller must also store at() back into the buffer's length, or the row is
    // not counted.
    explicit Appender(char* at) : at_(at) {}
    char* at() const { return at_; }
    void text(std::string_view s) {
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
    }
    void ch(char c) { *at_++ = c; }
    // The precision must be a single digit, since the fallback format is built from one character.
    void fixed(double value, int precision) {
        if (char* end = rowformat::WriteFixed(at_, value, precision)) {
            at_ = end;
            return;
        }
        // Huge, infinite or not-a-number values: printf's own text (at most
        // 314 characters for a double with three decimals).
        char format[8] = {'%', '.', static_cast<char>('0' + precision), 'f', '\0'};
        // The limit of 400 also covers six decimals: 309 digits, a sign, a point and 6 decimals
        // make 317 characters. The terminating zero lands at the new cursor and is overwritten by
        // the next append.
        const int n = std::snprintf(at_, 400, format, value);
        at_ += n > 0 ? (n < 400 ? n : 399) : 0;
    }
    // Digits come out lowest first and are copied back in reverse: -105 is stored as 5, 0, 1 and
    // written as "-105". Negating in unsigned arithmetic keeps the smallest long long well
    // defined, and the do loop makes 0 give one digit.
    void integer(long long value) {
        char digits[24];
        int n = 0;
        unsigned long long u = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (value < 0) *at_++ = '-';
        while (n > 0) *at_++ = digits[--n];
    }

private:
    char* at_;
};

// Ten columns, as many as a tracked signal writes, so later columns keep their place when a signal
// is absent. A change to the columns of a tracked signal must be made here too.
constexpr std::string_view kEmptySignalGroup = "NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,";

}  // namespace

// A time of -1 marks an entry as holding no visibility; WriteSatelliteSeries tests for it before
// using the angles.
void SatVisEpoch::Reset() {
    seconds = -1.0;
    count = 0;
    for (SatVisRecord& e : entries) {
        e = SatVisRecord{};
        e.seconds = -1.0;
    }
}

const char* SystemNameFromSlot(int slot) {
    for (const SlotRange& r : kSystemNames) {
        if (slot <= r.last) return r.name;
    }
    return "IR";
}

// A system code outside 0 to 7 gives 0, which makes a series row without any signal columns.
int SignalSlotsOfSystem(int system) { return system >= 0 && system < 8 ? kSignalSlotsOfSystem[system] : 0; }

// In ref mode both passes give "rf"; otherwise pass 1 gives "rf" and pass 0 gives "sf".
const char* PassExtension(bool refMode, int pass) { return refMode || pass == 1 ? "rf" : "sf"; }

// BDS numbers are shifted down by 160 for the file name, so a BDS number of 161 in pass 0 of a
// single run gives "BDS-1.sf". The rows inside the file keep the unshifted number.
std::string SeriesFileName(const std::string& folder, int slot, const char* extension) {
    const char* system = SystemNameFromSlot(slot);
    int n = PrnFromSlot(slot);
    if (std::strcmp(system, "BDS") == 0) n -= 160;
    return platform::joinPath(folder, std::string(system) + "-" + std::to_string(n) + "." + extension);
}

// All row buffers are slices of one allocation, the satellite slots first and the summaries after
// them. The translation buffer is twice a row buffer because flush can turn every byte into two,
// the worst case being a buffer of nothing but line feeds.
RangeSeriesWriter::RangeSeriesWriter()
    : storage_(new char[(kSatelliteSlotCount + kSummaryCount) * kRowBufferSize]),
      translated_(new char[2 * kRowBufferSize]) {
    for (int i = 0; i < kSatelliteSlotCount; ++i) series_[i].data = storage_.get() + i * kRowBufferSize;
    for (int i = 0; i < kSummaryCount; ++i)
        summary_[i].data = storage_.get() + (kSatelliteSlotCount + i) * kRowBufferSize;
}

RangeSeriesWriter::~RangeSeriesWriter() { Reset(); }

// Call it while no file is open: paths are built anew from these values at each flush and close,
// but a file already open goes on being written at its old place.
void RangeSeriesWriter::SetOutput(const std::string& folder, bool refMode) {
    folder_ = folder;
    refMode_ = refMode;
}

std::string RangeSeriesWriter::summaryPath(int which, int pass) const {
    static const char* const kNames[kSummaryCount] = {"obsNum.", "obsList.", "FreqList.", "SysNumList."};
    return platform::joinPath(folder_, std::string(kNames[which]) + PassExtension(refMode_, pass));
}

// Empties the buffer on every path, including failure, so callers may append again from the start.
// A failed file drops its later rows silently, which keeps the problem list to one text instead of
// one per flush.
void RangeSeriesWriter::flush(RowFile& f, const std::string& path) {
    if (f.failed) {
        f.length = 0;
        return;
    }
    if (!f.open) {
        // Bytes as a text-mode stream puts them on disk, written unbuffered:
        // one write per piece of about 60 KB.
        f.file = platform::openFile(path, "wb");
        if (f.file == nullptr) {
            problems_.push_back("cannot create " + path);
            f.failed = true;
            f.length = 0;
            return;
        }
        // Has to come before any other operation on the new stream.
        std::setvbuf(f.file, nullptr, _IONBF, 0);
        f.open = true;
    }
    // Tested after the opening on purpose: flushing an empty buffer still creates the file, which
    // the final call of WriteEpochSummary relies on.
    if (f.length == 0) return;
    char* out = translated_.get();
    std::size_t n = 0;
    const char* p = f.data;
    const char* end = f.data + f.length;
    // Each line feed becomes a carriage return and a line feed, whatever stands before it. Rows
    // that already end in "\r\n" therefore reach the disk ending in "\r\r\n", as a Windows
    // text-mode stream would write them. A tail without a line feed is copied as it is.
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end;
        std::memcpy(out + n, p, static_cast<std::size_t>(stop - p));
        n += static_cast<std::size_t>(stop - p);
        if (nl == nullptr) break;
        out[n++] = '\r';
        out[n++] = '\n';
        p = stop + 1;
    }
    if (std::fwrite(out, 1, n, f.file) != n) {
        problems_.push_back("cannot write " + path);
        f.failed = true;
    }
    f.length = 0;
}

// Does not flush, so rows still buffered are dropped; callers flush first. A close error is
// reported only if no write error was reported before it. Clearing the state lets the next pass
// open a new file through the same slot.
void RangeSeriesWriter::closeFile(RowFile& f, const std::string& path) {
    if (f.file != nullptr && std::fclose(f.file) != 0 && !f.failed) problems_.push_back("cannot write " + path);
    f.file = nullptr;
    f.open = false;
    f.failed = false;
    f.length = 0;
}

// With final set, the records, count and visibility are ignored and the files are just finished.
// Otherwise it appends one row per record to the buffer of that satellite's slot.
void RangeSeriesWriter::WriteSatelliteSeries(SatObsRecord* records, int count, bool final, SatVisEpoch& vis,
                                             int pass) {
    pass_ = pass;
    const char* extension = PassExtension(refMode_, pass);
    if (final) {
        for (int slot = 0; slot < kSatelliteSlotCount; ++slot) {
            RowFile& f = series_[slot];
            // A slot that never got a row is passed over, so no empty series file appears for it.
            if (f.length == 0 && !f.open) continue;
            const std::string path = SeriesFileName(folder_, slot, extension);
            if (f.length > 0) flush(f, path);
            closeFile(f, path);
        }
        return;
    }
    if (count > kSatelliteSlotCount) count = kSatelliteSlotCount;
    for (int j = 0; j < count; ++j) {
        const SatObsRecord& r = records[j];
        const int slot = SlotFromPrn(r.system, r.prn);
        // A record with no slot gives no row, but is still cleared below with the others.
        if (slot < 0) continue;
        RowFile& f = series_[slot];
        // Room is checked once for the whole row, since the appends that follow do not check. The
        // second test, after the row, flushes at the usual fill level.
        if (f.length + kLongestSeriesRow > kRowBufferSize) flush(f, SeriesFileName(folder_, slot, extension));
        Appender a(f.data + f.length);
        a.fixed(r.seconds, 3);
        a.ch(',');
        a.integer(r.prn);
        a.ch(',');
        a.integer(r.glonassFrequency);
        a.text(", ");
        const int groups = SignalSlotsOfSystem(r.system);
        for (int s = 0; s < groups; ++s) {
            // A status of 0 means no signal in this place.
            const std::uint32_t status = r.trackingStatus[s];
            if (status == 0) {
                a.text(kEmptySignalGroup);
                continue;
            }
            a.fixed(r.pseudorange[s], 3);
            a.ch(',');
            a.fixed(r.pseudorangeDeviation[s], 3);
            a.ch(',');
            a.fixed(r.carrierPhase[s], 6);
            a.ch(',');
            a.fixed(r.carrierPhaseDeviation[s], 3);
            a.ch(',');
            // Bits 12 and 10 are written as single flags, and bits 13 to 15 further down as a
            // number from 0 to 7. A status of 0x5400 gives 1, 1 and 2.
            a.ch(static_cast<char>('0' + ((status >> 12) & 1u)));
            a.ch(',');
            a.ch(static_cast<char>('0' + ((status >> 10) & 1u)));
            a.ch(',');
            a.fixed(r.lockTime[s], 3);
            a.ch(',');
            a.fixed(r.doppler[s], 3);
            a.ch(',');
            a.fixed(r.cn0[s], 2);
            a.ch(',');
            a.ch(static_cast<char>('0' + ((status >> 13) & 7u)));
            a.ch(',');
        }
        const SatVisRecord& e = vis.entries[slot];
        const double age = r.seconds - e.seconds;
        // Angles may be up to 60 s old or slightly under 2 s ahead: a row at 100 s takes an entry
        // from 70 s, a row at 130 s does not. The test on e.seconds is needed besides the age,
        // because a row at 0.5 s is only 1.5 s from the empty mark of -1.
        if (age > -2.0 && age < 60.0 && e.seconds > -1.0 && e.elevation > 0.0) {
            a.fixed(e.elevation, 3);
            a.ch(',');
            a.fixed(e.azimuth, 3);
        } else {
            a.text("NaN,NaN\t");
        }
        a.text("\r\n");
        f.length = static_cast<std::size_t>(a.at() - f.data);
        if (f.length >= kFlushLength) flush(f, SeriesFileName(folder_, slot, extension));
    }
    // Only the count goes back to 0; the visibility entries stay, so that later epochs can use
    // them until they are too old.
    for (int j = 0; j < count; ++j) records[j] = SatObsRecord{};
    vis.count = 0;
}

// Without final, one row goes to each of the four summaries and lists, counts and stats are zeroed
// for the next epoch. With final, those arguments are left alone and the files are written out and
// closed.
void RangeSeriesWriter::WriteEpochSummary(double seconds, int count, ObsPrnLists& lists, SignalSlotCounts& counts,
                                          RangeObsStats& stats, bool final, int pass, int result) {
    pass_ = pass;
    if (!final) {
        for (RowFile& f : summary_) {
            // The position in the array doubles as the file index for summaryPath. This makes room
            // in all four buffers before any cursor into them is taken.
            if (f.length + kLongestSummaryRow > kRowBufferSize) flush(f, summaryPath(static_cast<int>(&f - summary_), pass));
        }
        // obsNum and obsList open alike.
        Appender num(summary_[kObsNum].data + summary_[kObsNum].length);
        Appender list(summary_[kObsList].data + summary_[kObsList].length);
        for (Appender* a : {&num, &list}) {
            a->fixed(seconds, 3);
            a->text(", ");
            a->integer(count);
            a->ch(',');
            for (int s = 0; s < kSignalSlots; ++s) {
                a->integer(lists.codeLockCount[s]);
                a->ch(',');
                a->integer(lists.phaseLockCount[s]);
                a->ch(',');
            }
        }
        num.integer(result);
        num.text(",\r\n");
        list.text("  ");
        for (int s = 0; s < kSignalSlots; ++s) {
            // Caps the listing at what the arrays hold. The count columns earlier in the row are
            // written uncapped, so they can exceed the number of satellites listed.
            const int codeCount = lists.codeLockCount[s] < kMaxEpochSatellites ? lists.codeLockCount[s] : kMaxEpochSatellites;
            for (int k = 0; k < codeCount; ++k) {
                list.integer(lists.codeLock[s][k]);
                list.ch(',');
            }
            list.text("  ");
            const int phaseCount =
                lists.phaseLockCount[s] < kMaxEpochSatellites ? lists.phaseLockCount[s] : kMaxEpochSatellites;
            for (int k = 0; k < phaseCount; ++k) {
                list.integer(lists.phaseLock[s][k]);
                list.ch(',');
            }
            list.text("  ");
        }
        list.text("\r\n");
        summary_[kObsNum].length = static_cast<std::size_t>(num.at() - summary_[kObsNum].data);
        summary_[kObsList].length = static_cast<std::size_t>(list.at() - summary_[kObsList].data);
        lists = ObsPrnLists{};

        // GPS 0-2, GLONASS 0-1, BDS 0-5, Galileo 0-5, system 7 slots 0 and 2, NavIC 0.
        static constexpr int kFreqColumns[20] = {0, 1, 2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24};
        Appender freq(summary_[kFreqList].data + summary_[kFreqList].length);
        freq.fixed(seconds, 3);
        for (const int column : kFreqColumns) {
            freq.text(", ");
            freq.integer(counts[static_cast<std::size_t>(column)]);
        }
        freq.text("\r\n");
        summary_[kFreqList].length = static_cast<std::size_t>(freq.at() - summary_[kFreqList].data);
        counts.fill(0);

        // Set here, just before the row is made, so any total filled in by the caller is
        // overwritten.
        stats.total = stats.gps + stats.glonass + stats.bds + stats.galileo + stats.qzss + stats.sbas;
        AppendRowAt(summary_[kSysNumList], seconds, stats);
        stats = RangeObsStats{};

        for (int which = 0; which < kSummaryCount; ++which) {
            if (summary_[which].length >= kFlushLength) flush(summary_[which], summaryPath(which, pass));
        }
        return;
    }
    // All four are flushed even without rows, so a pass with no epochs still leaves its summary
    // files, empty.
    for (int which = 0; which < kSummaryCount; ++which) {
        const std::string path = summaryPath(which, pass);
        flush(summary_[which], path);
        closeFile(summary_[which], path);
    }
}

// Relies on the caller having made room for kLongestSummaryRow bytes, and cuts a longer row to
// that length. The scratch string is shared with WritePtObsInfo, hence the clear before use.
void RangeSeriesWriter::AppendRowAt(RowFile& f, double seconds, const RangeObsStats& stats) {
    std::string& row = RowScratchBuffer();
    row.clear();
    AppendRow(row, "%.3f, %d, %d, %d, %d,         %d, %d, %d, %d     %d, %d  %d\r\n", seconds, stats.gps, stats.glonass,
              stats.bds, stats.galileo, static_cast<int>(stats.gpsPhaseLockedSlot0),
              static_cast<int>(stats.glonassPhaseLockedSlot0), static_cast<int>(stats.bdsPhaseLockedSlot0),
              static_cast<int>(stats.galileoPhaseLockedSlot0), stats.qzss, stats.total, stats.sbas);
    const std::size_t n = row.size() < kLongestSummaryRow ? row.size() : kLongestSummaryRow;
    std::memcpy(f.data + f.length, row.data(), n);
    f.length += n;
}

// Reads the week and milliseconds from the fifth and sixth header fields and the values after the
// semicolon, then writes them as one row. All values start at 0, so a line without a semicolon
// still gives a row, with zeros after the time.
void RangeSeriesWriter::WritePtObsInfo(const char* line) {
    int week = 0, milliseconds = 0;
    const std::string_view text(line);
    textread::ScanText(text, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d,", &week, &milliseconds);
    int i[9] = {};
    float real = 0;
    unsigned hex = 0;
    float r[18] = {};
    const std::size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos) {
        textread::ScanText(text.substr(semicolon),
                           ";%d,%d,%d,%d,%d,%f,%d,%d,%d,%d,\t\t\t\t %x,%f,%f,%f,%f,%f,%f,%f,%f,%f,\t\t\t\t "
                           "%f,%f,%f,%f,%f,%f,%f,%f,%f",
                           &i[0], &i[1], &i[2], &i[3], &i[4], &real, &i[5], &i[6], &i[7], &i[8], &hex, &r[0], &r[1],
                           &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8], &r[9], &r[10], &r[11], &r[12], &r[13],
                           &r[14], &r[15], &r[16], &r[17]);
    }
    const std::string path = platform::joinPath(folder_, "ptobsinfo.txt");
    if (ptObsInfo_ == nullptr) {
        // One attempt to open per file: after a failure, later lines are skipped without another
        // problem text until ClosePtObsInfo or Reset clears the mark.
        if (ptObsInfoTried_) return;
        ptObsInfoTried_ = true;
        ptObsInfo_ = platform::openFile(path, "w");
        if (ptObsInfo_ == nullptr) {
            problems_.push_back("cannot create " + path);
            return;
        }
    }
    std::string& row = RowScratchBuffer();
    row.clear();
    // Milliseconds become seconds, so 345600500 is written as 345600.500. The field read as
    // hexadecimal is written in decimal: 1f becomes 31.
    AppendRow(row,
              "%d,%.3lf,%d,%d,%d,%d,%d,%f,%d,%d,%d,%d,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,"
              "%.2f,%.2f,%.2f,%.2f,%.2f,%.2f\n",
              week, milliseconds / 1000.0, i[0], i[1], i[2], i[3], i[4], static_cast<double>(real), i[5], i[6], i[7],
              i[8], hex, static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2]),
              static_cast<double>(r[3]), static_cast<double>(r[4]), static_cast<double>(r[5]),
              static_cast<double>(r[6]), static_cast<double>(r[7]), static_cast<double>(r[8]),
              static_cast<double>(r[9]), static_cast<double>(r[10]), static_cast<double>(r[11]),
              static_cast<double>(r[12]), static_cast<double>(r[13]), static_cast<double>(r[14]),
              static_cast<double>(r[15]), static_cast<double>(r[16]), static_cast<double>(r[17]));
    if (std::fwrite(row.data(), 1, row.size(), ptObsInfo_) != row.size()) {
        problems_.push_back("cannot write " + path);
        // The tried mark stays set, so the next line does not reopen the file with "w" and wipe
        // the rows already written.
        std::fclose(ptObsInfo_);
        ptObsInfo_ = nullptr;
    }
}

// This stream is buffered, so a full disk may show up only at the close, which is why its result
// is checked. Clearing the tried mark allows a new file, which replaces one of the same name in
// the folder.
void RangeSeriesWriter::ClosePtObsInfo() {
    if (ptObsInfo_ != nullptr && std::fclose(ptObsInfo_) != 0)
        problems_.push_back("cannot write " + platform::joinPath(folder_, "ptobsinfo.txt"));
    ptObsInfo_ = nullptr;
    ptObsInfoTried_ = false;
}

// Abandons the output: files are closed without flushing the row buffers and close errors are not
// reported. Finish with the final calls and ClosePtObsInfo first if the rows matter; the
// destructor also ends here.
void RangeSeriesWriter::Reset() {
    for (RowFile& f : series_) {
        if (f.file != nullptr) std::fclose(f.file);
        f.file = nullptr;
        f.open = f.failed = false;
        f.length = 0;
    }
    for (RowFile& f : summary_) {
        if (f.file != nullptr) std::fclose(f.file);
        f.file = nullptr;
        f.open = f.failed = false;
        f.length = 0;
    }
    if (ptObsInfo_ != nullptr) std::fclose(ptObsInfo_);
    ptObsInfo_ = nullptr;
    ptObsInfoTried_ = false;
}

}  // namespace rangeplot
