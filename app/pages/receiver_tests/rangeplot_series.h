// Files that a "RangePlot" run writes for the outside range plotters: one
// series file per satellite slot ("GPS-5.sf", "BDS-1.rf" ...), the four
// per-epoch summary files ("obsNum", "obsList", "FreqList", "SysNumList")
// and, for PTOBSINFO logs, "ptobsinfo.txt"; and the plot run's batch file.
//
// Rows are built in fixed buffers (65536 characters per satellite slot and
// per summary file, allocated once for the life of the writer) and handed to
// the files in pieces of about 60 KB. The files look on disk as the C run
// time's text mode writes them: every "\n" of a row reaches the disk as
// CR LF, so a row ending in "\r\n" ends in CR CR LF.
//
// A file is created at its first write (a series file exists only for a
// satellite that had a row in the pass). A file that cannot be created or
// written is named in problems() and its rows are dropped, never written
// through a null stream. No row can outgrow its buffer: a buffer without
// room for the longest possible row is written out before the row is built.
//
// Ownership: the writer owns its buffers and the files it opened; Reset()
// and the final calls close them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/extraction/satellites.h"

namespace rangeplot {

inline constexpr std::size_t kRowBufferSize = 65536;
// A buffer is written out once a row brought it to this length.
inline constexpr std::size_t kFlushLength = 61440;

// One satellite-visibility epoch: its time and the visibility entry of
// every satellite slot (time -1 when the slot has none).
struct SatVisEpoch {
    double seconds = -1.0;
    std::uint8_t count = 0;
    SatVisRecord entries[kSatelliteSlotCount];
    // Empties the epoch: times -1, everything else 0.
    void Reset();
};

// "GPS", "SBAS", "QZSS", "GLO", "BDS", "GAL", "WL" or "IR" by slot range.
const char* SystemNameFromSlot(int slot);
// Signal groups written per series row for a system code (GPS 5,
// GLONASS 3, SBAS 3, Galileo 6, BDS 6, QZSS 3, NavIC 1, system 7 4).
int SignalSlotsOfSystem(int system);
// "rf" in ref mode and for pass 1, else "sf".
const char* PassExtension(bool refMode, int pass);
// <folder>/<system>-<n>.<extension>, n the slot's PRN (less 160 for BDS).
std::string SeriesFileName(const std::string& folder, int slot, const char* extension);

// One row buffer and the file it goes to.
struct RowFile {
    char* data = nullptr;  // kRowBufferSize characters, owned by the writer
    std::size_t length = 0;
    bool open = false;
    bool failed = false;  // creation or a write failed: rows are dropped
    std::FILE* file = nullptr;
};

class RangeSeriesWriter {
public:
    RangeSeriesWriter();
    ~RangeSeriesWriter();
    RangeSeriesWriter(const RangeSeriesWriter&) = delete;
    RangeSeriesWriter& operator=(const RangeSeriesWriter&) = delete;

    // The output folder of the entry and whether the run is in ref mode.
    void SetOutput(const std::string& folder, bool refMode);
    const std::string& outputFolder() const { return folder_; }

    // Not final: appends one series row per record below `count` (records
    // without a satellite slot are skipped), then clears those records and
    // the visibility epoch's count. Final: writes and closes every series
    // file of the pass and empties the buffers.
    void WriteSatelliteSeries(SatObsRecord* records, int count, bool final, SatVisEpoch& vis, int pass);

    // Not final: one row into each of the four summary buffers, then clears
    // the lists and both counter blocks. Final: writes every buffer, so the
    // four files exist after every pass, and closes them.
    void WriteEpochSummary(double seconds, int count, ObsPrnLists& lists, SignalSlotCounts& counts,
                           RangeObsStats& stats, bool final, int pass, int result);

    // One PTOBSINFO line into "<folder>/ptobsinfo.txt" (created at the first
    // line of a pass).
    void WritePtObsInfo(const char* line);
    // Closes "ptobsinfo.txt" at the end of a pass.
    void ClosePtObsInfo();

    // Empties every buffer and closes every file without writing (the state
    // after a pass and at the page's reset).
    void Reset();

    // Files that could not be created or written, one text each.
    const std::vector<std::string>& problems() const { return problems_; }
    void ClearProblems() { problems_.clear(); }

private:
    enum Summary { kObsNum = 0, kObsList, kFreqList, kSysNumList, kSummaryCount };

    void flush(RowFile& f, const std::string& path);
    void closeFile(RowFile& f, const std::string& path);
    std::string summaryPath(int which, int pass) const;
    void AppendRowAt(RowFile& f, double seconds, const RangeObsStats& stats);

    std::unique_ptr<char[]> storage_;  // (478 + 4) buffers of kRowBufferSize
    std::unique_ptr<char[]> translated_;  // text-mode bytes of one buffer
    RowFile series_[kSatelliteSlotCount];
    RowFile summary_[kSummaryCount];
    std::FILE* ptObsInfo_ = nullptr;
    bool ptObsInfoTried_ = false;
    std::string folder_;
    bool refMode_ = false;
    int pass_ = 0;
    std::vector<std::string> problems_;
};

}  // namespace rangeplot
