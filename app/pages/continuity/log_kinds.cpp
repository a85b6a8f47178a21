/*
 * Keeps the tables that tie the page's log kind boxes to mask bits and output file names, and
 * opens and closes the streams the time rows are written to. A box id is turned into a table
 * position by LogKindBoxIndex, and that same position indexes the ticks handed to
 * TimeFileSet::Open. Open uses the mask and the ticks to choose the files, then adds the files
 * made for every log and the numbered subframe files. A file or folder that fails is noted in
 * notWritten_ and the rest carry on, so a null stream is a normal state. Close must follow the
 * last row, because write errors may surface only there.
 */
#include "app/pages/continuity/log_kinds.h"

#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace continuity {

// Adds one bit and leaves the others as they are; a number outside 0 to 63, such as the -1 of a
// line without a kind, changes nothing.
void LogTimeMask::set(int bit) {
    if (bit < 0 || bit > 63) return;
    // The halves are split because shifting a 32-bit value by 32 or more is undefined.
    if (bit < 32) {
        low |= 1u << bit;
    } else {
        // Bit 35 ("GNRMC") becomes bit 3 of the high half.
        high |= 1u << (bit - 32);
    }
}

// Merges a whole 64-bit set into the mask without clearing bits set earlier. The first cast keeps
// bits 0 to 31, the shift brings bits 32 to 63 down.
void LogTimeMask::setBits(std::uint64_t bits) {
    low |= static_cast<std::uint32_t>(bits);
    high |= static_cast<std::uint32_t>(bits >> 32);
}

namespace {

// Indexed by TimeFileId, so the order must match that enum exactly: a name inserted or moved here
// alone sends rows into the wrong file without a compile error.
constexpr std::string_view kNames[kTimeFileCount] = {
    "RangeTime.txt", "BaseRangeTime.txt", "BestPosTime.txt", "BestPos1Time.txt", "BestPos2Time.txt",
    "BestVelTime.txt", "BestVel1Time.txt", "BestVel2Time.txt", "PsrPosTime.txt", "PsrPos2Time.txt",
    "PsrVelTime.txt", "PsrVel2Time.txt", "RTKPosTime.txt", "RTKVelTime.txt", "MatchPosTime.txt",
    "GPGGATime.txt", "OnlyGNGGATime.txt", "OnlyGPGGATime.txt", "OnlyBDGGATime.txt", "HeadingTime.txt",
    "AHGHTime.txt", "Bd2EphemTime.txt", "BdsEphemTime.txt", "BDSEPHEM.txt", "GpsEphemTime.txt",
    "GloEphemTime.txt", "PsrDopTime.txt", "PsrDop2Time.txt", "RawEphemtime.txt", "RTKDopTime.txt",
    "RangehTime.txt", "MatchPoshTime.txt", "RTKDataTime.txt", "RTKDatahTime.txt", "TimeTime.txt",
    "VersionTime.txt", "RangecmpTime.txt", "IonutcTime.txt", "SatvisTime.txt", "RefStationTime.txt", "Drpva.txt",
    "GalEphemTime.txt", "GyoaccTime.txt", "GNRMCTime.txt", "Heading2Time.txt", "Sbas.txt", "TdifPosTime.txt",
    "TdifVelTime.txt", "PppPosTime.txt", "PppDopTime.txt", "EventMark.txt", "EventAll.txt", "RawImux.txt",
    "RawImuxC.txt", "RawImuxP.txt", "RawImu.txt",
    // made for every log
    "RangeBaserangeTime.txt", "obsvbase.txt", "dophd2.txt", "insattcov.txt", "fangle.txt", "cangle.txt",
    "angvel.txt", "rawgyr2.txt", "gyratts.txt", "rawcandata.txt", "maskblk.txt", "orbitblk.txt", "clkfull.txt",
    "clksub.txt", "pbias.txt", "cbias.txt", "eventflag.txt", "eventsln.txt", "obsstatus.txt", "ref2station.txt",
    "bestposbase2.txt", "psrdopbase2.txt", "psrvelbase2.txt", "psrposbase2.txt", "rtkdopbase2.txt",
    "matchedposbase2.txt", "rtkdatabase2.txt", "rtkposbase2.txt", "base2range.txt", "bestnav.txt",
    "bestnavh.txt", "rawmagx.txt", "b2binfo1.txt", "b2binfo2.txt", "b2binfo3.txt", "b2binfo4.txt",
    "mppppos.txt", "adrnav.txt", "sppnav.txt", "sppnavh.txt", "adrnavh.txt", "sppdop.txt", "sppdoph.txt",
    "adrdop.txt", "adrdoph.txt", "obsvm.txt", "obsvmh.txt", "baseinfo.txt", "satinfo.txt", "rtkpos2.txt",
    "mixmatched.txt", "rectime.txt", "vheading.txt", "vheading2.txt", "pppnav.txt", "ssr1057.txt",
    "ssr1058.txt", "ggabase2.txt", "imuatt.txt", "inshotinfo.txt", "Agric.txt", "Inspvax.txt",
    "MatchPos2Time.txt", "SSR1CBIAS.txt", "SSR1CLOCK.txt", "SSR1ORBIT.txt", "BD2IONUTC.txt",
    "Rangecmp2Time.txt", "RangecmphTime.txt", "Rangecmp2hTime.txt", "RAWGPSSUBFRAMEATime.txt",
    "GLORAWSTRINGATime.txt", "BDSRAWNAVSUBFRAMEATime.txt", "GALFNAVRAWPAGEATime.txt",
    "GALINAVRAWWORDATime.txt", "RAWBD3SUBFRAMEATime.txt", "RAWCNAVFRAMEATime.txt", "RAWSBASFRAMEATime.txt",
    "CORRIMUDATAATime.txt", "TIMEDWHEELDATA.txt", "BASESATSA.txt",
};

// The one is 64 bits wide because kinds go up to bit 63; a plain int would overflow in the shift.
constexpr std::uint64_t Bit(int n) { return std::uint64_t{1} << n; }
// Both ends are included: Bits(37, 40) sets the four bits 37, 38, 39 and 40. With from above to
// the result is 0.
constexpr std::uint64_t Bits(int from, int to) {
    std::uint64_t b = 0;
    for (int n = from; n <= to; ++n) b |= Bit(n);
    return b;
}

}  // namespace

// An id outside the table gives an empty name instead of reading past the array.
std::string_view TimeFileName(TimeFileId file) {
    return file >= 0 && file < kTimeFileCount ? kNames[file] : std::string_view();
}

// In the order of the group "LogType".
const LogKindBox kLogKindBoxes[kLogKindBoxCount] = {
    {1213, "Rangea", Bit(0), false, 1, {kRangeTime}},
    {1310, "BaseRangea", Bit(1), false, 1, {kBaseRangeTime}},
    {1325, "BestPosa", Bit(2), false, 3, {kBestPosTime, kBestPos1Time, kBestPos2Time}},
    {1326, "BestVela", Bit(3), false, 3, {kBestVelTime, kBestVel1Time, kBestVel2Time}},
    {1316, "PsrPosa", Bit(4), false, 2, {kPsrPosTime, kPsrPos2Time}},
    {1317, "PsrVela", Bit(5), false, 2, {kPsrVelTime, kPsrVel2Time}},
    {1319, "RTKPosa", Bit(6), false, 1, {kRTKPosTime}},
    {1320, "RTKVela", Bit(7), false, 1, {kRTKVelTime}},
    {1323, "MatchedPosa", Bit(8), false, 1, {kMatchPosTime}},
    {1322, "ALL_GGA", Bit(9), false, 4, {kGPGGATime, kOnlyGNGGATime, kOnlyGPGGATime, kOnlyBDGGATime}},
    {1315, "Headinga", Bit(10), false, 1, {kHeadingTime}},
    {1324, "AHGH", Bit(11), false, 1, {kAHGHTime}},
    {1311, "BD2Ephema", Bit(12), false, 3, {kBd2EphemTime, kBdsEphemTime, kBDSEPHEM}},
    {1312, "GPSEphema", Bit(13), false, 1, {kGpsEphemTime}},
    {1313, "GLOEphemerisa", Bit(14), false, 1, {kGloEphemTime}},
    {1318, "PsrDopa", Bit(15), false, 2, {kPsrDopTime, kPsrDop2Time}},
    {1314, "RAWEphema", Bit(16), false, 1, {kRawEphemtime}},
    {1321, "RTKDopa", Bit(17), false, 1, {kRTKDopTime}},
    {1329, "Rangeha", Bit(18), false, 1, {kRangehTime}},
    {1330, "MatchedPosha", Bit(19), false, 1, {kMatchPoshTime}},
    {1331, "RTKDataa", Bit(20), false, 1, {kRTKDataTime}},
    {1332, "RTKDataha", Bit(21), false, 1, {kRTKDatahTime}},
    {1333, "Timea", Bit(22), false, 1, {kTimeTime}},
    {1334, "Versiona", Bit(23), false, 1, {kVersionTime}},
    {1335, "RangeCmpa", Bit(24), false, 1, {kRangecmpTime}},
    {1336, "IonUtca", Bit(25), false, 1, {kIonutcTime}},
    {1337, "SatVisa", Bit(26), false, 1, {kSatvisTime}},
    {1377, "RefStation", Bit(31), false, 1, {kRefStationTime}},
    {1378, "Drpva", Bit(32), false, 1, {kDrpva}},
    {1338, "GalEphemerisa", Bit(33), false, 1, {kGalEphemTime}},
    {1339, "Gyoacc", Bit(34), false, 1, {kGyoaccTime}},
    {1340, "GNRMC", Bit(35), false, 1, {kGNRMCTime}},
    {1341, "Heading2a", Bit(36), false, 1, {kHeading2Time}},
    {1342, "SubFrame", Bits(37, 40), false, 0, {}},
    {1343, "Sbas", Bits(41, 55), true, 1, {kSbas}},
    {1344, "Tdif/PdpPos", Bit(56), false, 1, {kTdifPosTime}},
    {1345, "Tdif/PdpVel", Bit(57), false, 1, {kTdifVelTime}},
    {1390, "Pppposa", Bit(58), false, 1, {kPppPosTime}},
    {1389, "Pppdopa", Bit(59), false, 1, {kPppDopTime}},
    {1394, "EventMark", Bit(60), true, 1, {kEventMark}},
    {1393, "EventAll", Bit(61), true, 1, {kEventAll}},
    {1395, "RawImux", Bit(62) | Bit(63), true, 4, {kRawImux, kRawImuxC, kRawImuxP, kRawImu}},
};

// Linear search by control id; 1325 gives 2, the position of "BestPosa".
int LogKindBoxIndex(int boxId) {
    for (int i = 0; i < kLogKindBoxCount; ++i)
        if (kLogKindBoxes[i].id == boxId) return i;
    // No box has this id; the -1 must be tested before it is used as an index.
    return -1;
}

// Rows are indexed by SubframeSet, and both numbers are inclusive: 1 to 32 makes 32 files, 38 to
// 61 makes 24. Open uses the numbers as handle indexes unchecked, so the last one must stay below
// kPerPrnHandles.
const SubframeFolder kSubframeFolders[kSubframeSetCount] = {
    {"GPSSUBFRAME", 1, 32},
    {"GLOSTRING", 38, 61},
    {"BDSB1SUBFRAME", 161, 223},
    {"BDSB2SUBFRAME", 161, 223},
    {"BDSB3SUBFRAME", 161, 223},
};

// A stream that is already open is kept, since opening it again would lose the handle and empty
// the file.
void TimeFileSet::openFile(TimeFileId id, const std::string& folder) {
    if (files_[id] != nullptr) return;
    // Binary: the rows do the text-mode line ends themselves.
    const std::string path = platform::joinPath(folder, TimeFileName(id));
    files_[id] = platform::openFile(path, "wb");
    // The handle stays null and the path is kept for reporting.
    if (files_[id] == nullptr) notWritten_.push_back(path);
}

// Close has to come before an Open with another folder: streams still open are kept, while
// folder_, from which Close builds the paths it reports, is replaced.
int TimeFileSet::Open(const std::string& folder, const LogTimeMask& mask, const BoxTicks& ticked) {
    folder_ = folder;
    // Relies on the always-made files forming the tail of TimeFileId.
    for (int id = kFirstAlwaysOpenedFile; id < kTimeFileCount; ++id) openFile(static_cast<TimeFileId>(id), folder);
    for (int i = 0; i < kLogKindBoxCount; ++i) {
        const LogKindBox& box = kLogKindBoxes[i];
        // Boxes flagged opensWhenTicked follow their tick alone; for the others one shared bit is
        // enough. With only bit 38 set, "SubFrame" counts as open but lists no files, so nothing
        // is opened for it here.
        const bool open = box.opensWhenTicked ? ticked[static_cast<std::size_t>(i)]
                                              : (mask.value() & box.bits) != 0;
        if (!open) continue;
        for (int f = 0; f < box.fileCount; ++f) openFile(box.files[f], folder);
    }
    // The numbered files do not depend on mask or ticks.
    for (int set = 0; set < kSubframeSetCount; ++set) {
        const SubframeFolder& sub = kSubframeFolders[set];
        const std::string subFolder = platform::joinPath(folder, sub.name);
        if (!platform::folderExists(subFolder) && !platform::createFolder(subFolder)) {
            // The folder is noted once and its whole set skipped, leaving those handles null.
            notWritten_.push_back(subFolder);
            continue;
        }
        for (int number = sub.first; number <= sub.last; ++number) {
            std::FILE*& handle = perPrn_[set][number];
            if (handle != nullptr) continue;
            const std::string path = platform::joinPath(subFolder, std::to_string(number) + ".txt");
            // An existing file is left as it is and gets no rows.
            if (platform::fileExists(path)) continue;
            handle = platform::openFile(path, "wb");
            if (handle == nullptr) notWritten_.push_back(path);
        }
    }
    // The result is 1 even after failures; notWritten_ is what tells them apart.
    return 1;
}

namespace {

// Closes the stream; false when its rows could not all be written.
bool CloseWritten(std::FILE*& f) {
    // Read before fclose, after which the stream may no longer be used.
    const bool written = std::ferror(f) == 0;
    // fclose flushes the buffered rows, so a full disk can show up here although ferror was clear.
    // It runs even after a write error, so the handle is released either way.
    const bool closed = std::fclose(f) == 0;
    // Makes a second Close skip this stream.
    f = nullptr;
    return written && closed;
}

}  // namespace

int TimeFileSet::Close() {
    for (int id = 0; id < kTimeFileCount; ++id) {
        std::FILE*& f = files_[id];
        if (f != nullptr && !CloseWritten(f))
            notWritten_.push_back(platform::joinPath(folder_, TimeFileName(static_cast<TimeFileId>(id))));
    }
    for (int set = 0; set < kSubframeSetCount; ++set) {
        // Walks the full handle range instead of first to last; numbers without a file are null
        // and skipped.
        for (int number = 0; number < kPerPrnHandles; ++number) {
            std::FILE*& f = perPrn_[set][number];
            if (f != nullptr && !CloseWritten(f)) {
                notWritten_.push_back(platform::joinPath(platform::joinPath(folder_, kSubframeFolders[set].name),
                                                         std::to_string(number) + ".txt"));
            }
        }
    }
    return 1;
}

// Null also stands for a number whose file was not opened, for example because it existed before.
// The stream stays owned by the set and must not be closed by the caller.
std::FILE* TimeFileSet::perPrn(SubframeSet set, int number) const {
    if (set < 0 || set >= kSubframeSetCount || number < 0 || number >= kPerPrnHandles) return nullptr;
    return perPrn_[set][number];
}

// Looks at the named files only; open numbered subframe streams do not count.
bool TimeFileSet::anyOpen() const {
    for (std::FILE* f : files_)
        if (f != nullptr) return true;
    return false;
}

}  // namespace continuity
