// The mix-log builders of the KML job: a receiver log becomes a MixLog
// (mix_log_rows.h), one row per kept epoch, and then a KML track
// (kml_writers.h).
//
// BuildMixLog reads one kind of line (receiver position, INS or PosT logs,
// or NMEA GGA sentences). BuildMixLogWithRange reads a position kind and the
// RANGE observation lines of the same log and merges them epoch by epoch,
// through two intermediate files beside the log that it deletes afterwards.
//
// Both return 1 when the KML writer succeeded, 0 when the log-kind name
// names no kind or the writer failed, -1 when the log, the MixLog or an
// intermediate file cannot be opened, kMixLogNoPosition when the log gave
// no epoch of its kind (no track is made, and its MixLog of the header
// alone is not put in place: an earlier run's MixLog and track stay), and
// kMixLogStopped when the job's stop flag was set: the job ended after the
// line it was reading, no track is written and the intermediate files are
// gone. A log that was opened but not read whole (a
// read that failed, a change while it was read) gives kMixLogLost: no track
// is made of a part of it. Every file that could not be read whole, made or
// written is named in `losses`.
//
// The MixLog is written under a name of its own beside its place, the track
// is made from it there, and the two take their places together only then:
// two jobs that write one pair at once (one log, or two logs of one name
// and another extension) each make their track of their own MixLog and
// never leave one's MixLog beside the other's track (the pair is placed
// under the lock of the folder it goes in, and a stop ends a wait for it as
// it ends the job: kMixLogStopped, nothing placed), and a MixLog and track
// there before stay as they were after a loss, a stop, or a track that
// cannot be made or written.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace nemakml {

// What both builders are handed.
struct MixLogJob {
    std::string logPath;
    std::string kindName;  // "GGA", "RTKPOS", ...
    int color = 0;         // KmlColorIndex
    int trackKind = 0;     // KmlTrackKind
    int lineWidth = 2;
    int boardType = 1;     // NemaBoardType
    int crcCheck = 1;
    int nmeaCrcCheck = 1;
    int frequency = 0;     // Hz; 0 keeps every epoch, below 0 none
    const char* const* colorNames = nullptr;  // the eleven icon colour names
    // Looked at before every line (of the log and of the merge); null: never stops.
    const std::atomic<bool>* stop = nullptr;
    // What the job lost, each in full words with its path; null: not told.
    std::vector<std::string>* losses = nullptr;
};

inline constexpr int kMixLogStopped = 2;
inline constexpr int kMixLogNoPosition = 3;
inline constexpr int kMixLogLost = 4;

int BuildMixLog(const MixLogJob& job);
int BuildMixLogWithRange(const MixLogJob& job);

// The MixLog of a log: its folder, its name without extension, "_Mix.log".
std::string MixLogPathFor(const std::string& logPath);

// Epoch thinning by the output frequency, from the epoch's seconds: true
// when the epoch is kept. Above 1000 Hz every epoch is kept.
bool KeepEpoch(double seconds, int frequency);

// TrackStatus from a position type word, by the builders' rule tables.
enum class StatusRule { Standard, StandardOrIns, Ppp, PsrRange, BestRange };
int TrackStatusFromType(std::string_view type, StatusRule rule);

// The fields of a GGA sentence the builders read.
struct GgaFix {
    int hours = 0, minutes = 0;
    double seconds = 0;
    double latitude = 0, longitude = 0;  // degrees, negative south and west
    int quality = 0, satellites = 0;
    double hdop = 0, altitude = 0;
    bool hasSeparation = false;
    double separation = 0;
    bool hasAge = false;
    int age = 0;
};
// False unless the fields from the time through the altitude were read.
bool ParseGgaFix(std::string_view sentence, GgaFix& fix);
// With the "NEMACRC" switch: the sentence's exclusive-or between "$" and
// the first "*" equals the two hexadecimal digits after it.
bool GgaChecksumMatches(std::string_view sentence);

}  // namespace nemakml
