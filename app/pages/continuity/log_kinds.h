// The vocabulary of the "Continue" page: the 64-bit log-kind mask, the 42
// log-kind boxes with the bits they set and the time files they open, the
// 81 time files made for every log, and the five per-satellite subframe
// folders. TimeFileSet holds the open files of one log.
//
// Ownership: a TimeFileSet owns the streams it opened and closes them in
// Close() or its destructor.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace continuity {

// Selected log kinds, bit n of the 64 (0-31 in the low word, 32-63 in the
// high word). The same numbers name the kind of a line (LineKind).
struct LogTimeMask {
    std::uint32_t low = 0;
    std::uint32_t high = 0;

    bool test(int bit) const {
        if (bit < 0 || bit > 63) return false;
        return bit < 32 ? ((low >> bit) & 1u) != 0 : ((high >> (bit - 32)) & 1u) != 0;
    }
    void set(int bit);
    void setBits(std::uint64_t bits);
    void setAll() { low = high = 0xFFFFFFFFu; }
    void clear() { low = high = 0; }
    bool empty() const { return low == 0 && high == 0; }
    std::uint64_t value() const { return (static_cast<std::uint64_t>(high) << 32) | low; }
};

// Every time file of a log, box files first (in the order of the box
// table), then the files made for every log.
enum TimeFileId : int {
    kRangeTime, kBaseRangeTime, kBestPosTime, kBestPos1Time, kBestPos2Time, kBestVelTime, kBestVel1Time,
    kBestVel2Time, kPsrPosTime, kPsrPos2Time, kPsrVelTime, kPsrVel2Time, kRTKPosTime, kRTKVelTime, kMatchPosTime,
    kGPGGATime, kOnlyGNGGATime, kOnlyGPGGATime, kOnlyBDGGATime, kHeadingTime, kAHGHTime, kBd2EphemTime,
    kBdsEphemTime, kBDSEPHEM, kGpsEphemTime, kGloEphemTime, kPsrDopTime, kPsrDop2Time, kRawEphemtime, kRTKDopTime,
    kRangehTime, kMatchPoshTime, kRTKDataTime, kRTKDatahTime, kTimeTime, kVersionTime, kRangecmpTime, kIonutcTime,
    kSatvisTime, kRefStationTime, kDrpva, kGalEphemTime, kGyoaccTime, kGNRMCTime, kHeading2Time, kSbas,
    kTdifPosTime, kTdifVelTime, kPppPosTime, kPppDopTime, kEventMark, kEventAll, kRawImux, kRawImuxC, kRawImuxP,
    kRawImu,
    // Made for every log.
    kRangeBaserangeTime, kObsvbase, kDophd2, kInsattcov, kFangle, kCangle, kAngvel, kRawgyr2, kGyratts,
    kRawcandata, kMaskblk, kOrbitblk, kClkfull, kClksub, kPbias, kCbias, kEventflag, kEventsln, kObsstatus,
    kRef2station, kBestposbase2, kPsrdopbase2, kPsrvelbase2, kPsrposbase2, kRtkdopbase2, kMatchedposbase2,
    kRtkdatabase2, kRtkposbase2, kBase2range, kBestnav, kBestnavh, kRawmagx, kB2binfo1, kB2binfo2, kB2binfo3,
    kB2binfo4, kMppppos, kAdrnav, kSppnav, kSppnavh, kAdrnavh, kSppdop, kSppdoph, kAdrdop, kAdrdoph, kObsvm,
    kObsvmh, kBaseinfo, kSatinfo, kRtkpos2, kMixmatched, kRectime, kVheading, kVheading2, kPppnav, kSsr1057,
    kSsr1058, kGgabase2, kImuatt, kInshotinfo, kAgric, kInspvax, kMatchPos2Time, kSSR1CBIAS, kSSR1CLOCK,
    kSSR1ORBIT, kBD2IONUTC, kRangecmp2Time, kRangecmphTime, kRangecmp2hTime, kRAWGPSSUBFRAMEATime,
    kGLORAWSTRINGATime, kBDSRAWNAVSUBFRAMEATime, kGALFNAVRAWPAGEATime, kGALINAVRAWWORDATime, kRAWBD3SUBFRAMEATime,
    kRAWCNAVFRAMEATime, kRAWSBASFRAMEATime, kCORRIMUDATAATime, kTIMEDWHEELDATA, kBASESATSA,
    kTimeFileCount
};
inline constexpr int kFirstAlwaysOpenedFile = kRangeBaserangeTime;
inline constexpr int kAlwaysOpenedFileCount = kTimeFileCount - kFirstAlwaysOpenedFile;
static_assert(kTimeFileCount == 137 && kAlwaysOpenedFileCount == 81);

// File name of a time file ("RangeTime.txt").
std::string_view TimeFileName(TimeFileId file);

// One log-kind box of the group "LogType".
struct LogKindBox {
    int id;
    const char* caption;
    std::uint64_t bits;       // bits the box sets in the mask
    bool opensWhenTicked;     // its files follow the box itself, not the mask
    int fileCount;
    TimeFileId files[4];      // files opened for the box; the first takes its kind's rows
};
inline constexpr int kLogKindBoxCount = 42;
extern const LogKindBox kLogKindBoxes[kLogKindBoxCount];
// Index into kLogKindBoxes of a box id, -1 for none.
int LogKindBoxIndex(int boxId);

// Tick state of the 42 boxes, in the order of kLogKindBoxes.
using BoxTicks = std::array<bool, kLogKindBoxCount>;

// The per-satellite subframe folders, in the order of SubframeSet.
enum SubframeSet : int { kGpsSubframes, kGloStrings, kBdsB1Subframes, kBdsB2Subframes, kBdsB3Subframes };
struct SubframeFolder {
    const char* name;
    int first;  // first file number
    int last;   // last file number
};
inline constexpr int kSubframeSetCount = 5;
extern const SubframeFolder kSubframeFolders[kSubframeSetCount];
// Handles per subframe set, indexed by file number.
inline constexpr int kPerPrnHandles = 224;

// The open time files of one log.
class TimeFileSet {
public:
    TimeFileSet() = default;
    ~TimeFileSet() { Close(); }
    TimeFileSet(const TimeFileSet&) = delete;
    TimeFileSet& operator=(const TimeFileSet&) = delete;

    // Opens for writing (emptying an existing file) the 81
    // files made for every log, the files of every box whose bit is set
    // (boxes with opensWhenTicked: whose box is ticked), then creates the
    // five subframe folders when absent and opens each of their numbered
    // files that does not exist yet. A file or folder that cannot be made
    // stays closed and is named in notWritten(). Returns 1. The streams are
    // binary: their writers put CR LF where a text-mode stream would (see
    // line_times.cpp).
    int Open(const std::string& folder, const LogTimeMask& mask, const BoxTicks& ticked);
    // Closes every open stream; one whose rows could not all be written is
    // named in notWritten(). Returns 1.
    int Close();
    // Full paths of the time files and folders that could not be made or
    // written whole, in the order they were met.
    const std::vector<std::string>& notWritten() const { return notWritten_; }

    std::FILE* file(TimeFileId id) const { return files_[id]; }
    // The file of that number in the set; null when it is not open or the
    // number lies outside the table.
    std::FILE* perPrn(SubframeSet set, int number) const;
    bool anyOpen() const;

private:
    void openFile(TimeFileId id, const std::string& folder);
    std::FILE* files_[kTimeFileCount] = {};
    std::FILE* perPrn_[kSubframeSetCount][kPerPrnHandles] = {};
    std::string folder_;
    std::vector<std::string> notWritten_;
};

}  // namespace continuity
