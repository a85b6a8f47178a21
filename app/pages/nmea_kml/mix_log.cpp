#include "app/pages/nmea_kml/mix_log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/extraction/log_checks.h"
#include "app/extraction/number_format.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/nmea_kml/kml_writers.h"
#include "app/pages/nmea_kml/mix_log_rows.h"
#include "app/pages/nmea_kml/text_mode_io.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/placing_lock.h"
#include "platform/base/whole_read.h"

namespace nemakml {

namespace {

enum class Layout { Position, NavPosition, Drpva, Inspvax, Inspva, Inspvas, Gga, PosT };

struct KindRow {
    std::string_view name;      // looked for in the log-kind name
    std::string_view logWord;   // looked for in the line
    Layout layout;
    StatusRule rule;            // BuildMixLog
    StatusRule rangeRule;       // BuildMixLogWithRange
    std::string_view rowsFile;  // BuildMixLogWithRange's position rows file
    int insKind;                // WriteInsKml's kind, -1 for the other writers
    bool inRangeBuilder;
};

// In the order the kinds are looked for in the log-kind name.
constexpr KindRow kKinds[] = {
    {"PSRPOS", "#PSRPOSA", Layout::Position, StatusRule::Standard, StatusRule::PsrRange, "_Psrpos.log", -1, true},
    {"RTKPOS", "#RTKPOSA", Layout::Position, StatusRule::Standard, StatusRule::Standard, "_Rtkpos.log", -1, true},
    {"MATCHEDPOS", "#MATCHEDPOSA", Layout::Position, StatusRule::Standard, StatusRule::Standard,
     "_Matchedpos.log", -1, true},
    {"BESTPOS", "#BESTPOSA", Layout::Position, StatusRule::Standard, StatusRule::BestRange, "_Bestpos.log", -1,
     true},
    {"GGA", "GGA", Layout::Gga, StatusRule::Standard, StatusRule::Standard, "_GGA.log", -1, true},
    {"DRPVA", "#DRPVAA", Layout::Drpva, StatusRule::Standard, StatusRule::Standard, "", 0, false},
    {"PosT", "", Layout::PosT, StatusRule::Standard, StatusRule::Standard, "", -1, false},
    {"INSPVAX", "#INSPVAXA", Layout::Inspvax, StatusRule::Standard, StatusRule::Standard, "", 2, false},
    {"INSPVAS", "%INSPVAS", Layout::Inspvas, StatusRule::Standard, StatusRule::Standard, "", 3, false},
    {"INSPVA", "#INSPVAA", Layout::Inspva, StatusRule::Standard, StatusRule::Standard, "", 1, false},
    {"PPPPOS", "#PPPPOSA", Layout::Position, StatusRule::Ppp, StatusRule::Ppp, "", -1, false},
    {"BESTGNSSPOS", "#BESTGNSSPOSA", Layout::Position, StatusRule::StandardOrIns, StatusRule::Standard, "", -1,
     false},
    {"BESTNAV", "#BESTNAVA", Layout::NavPosition, StatusRule::StandardOrIns, StatusRule::BestRange, "_Bestnav.log",
     -1, true},
    {"SPPNAV", "#SPPNAVA", Layout::NavPosition, StatusRule::StandardOrIns, StatusRule::BestRange, "_Sppnav.log",
     -1, true},
};

const KindRow* ChooseKind(std::string_view kindName, bool rangeBuilder) {
    for (const KindRow& row : kKinds) {
        if (rangeBuilder && !row.inRangeBuilder) continue;
        if (kindName.find(row.name) != std::string_view::npos) return &row;
    }
    return nullptr;
}

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// A field as a number, scanf-like: leading blanks skipped, then the number
// must fill the rest of the field.
bool FieldReal(std::string_view field, double& value) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    bool negative = false;
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    if (field.empty() || field.front() == '+' || field.front() == '-') return false;
    double v = 0;
    const auto [next, error] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (next == field.data() || error == std::errc::invalid_argument) return false;
    value = negative ? -v : v;
    return true;
}

bool FieldInt(std::string_view field, int& value) {
    double v = 0;
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    // "%d": the leading digits.
    std::size_t n = 0;
    if (n < field.size() && (field[n] == '+' || field[n] == '-')) ++n;
    const std::size_t digitsFrom = n;
    while (n < field.size() && field[n] >= '0' && field[n] <= '9') ++n;
    if (n == digitsFrom) return false;
    if (!FieldReal(field.substr(0, n), v)) return false;
    value = std::fabs(v) > 2147483647.0 ? (v < 0 ? -2147483647 - 1 : 2147483647) : static_cast<int>(v);
    return true;
}

// Splits a "#" or "%" line into header fields (before the ";", the first
// one the log word) and body fields (after the ";" up to the first "*").
struct LogLine {
    std::vector<std::string_view> header;
    std::vector<std::string_view> body;
    bool split(std::string_view line) {
        header.clear();
        body.clear();
        const std::size_t semicolon = line.find(';');
        const std::size_t star = line.find('*');
        if (semicolon == std::string_view::npos || star == std::string_view::npos || star < semicolon) return false;
        cut(line.substr(0, semicolon), header);
        cut(line.substr(semicolon + 1, star - semicolon - 1), body);
        return true;
    }
    // Field n counted from 1; empty view when missing.
    static std::string_view at(const std::vector<std::string_view>& fields, std::size_t n) {
        return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string_view();
    }
    static void cut(std::string_view text, std::vector<std::string_view>& fields) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = text.find(',', from);
            if (comma == std::string_view::npos) {
                fields.push_back(text.substr(from));
                return;
            }
            fields.push_back(text.substr(from, comma - from));
            from = comma + 1;
        }
    }
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The common acceptance of a receiver log line.
bool AcceptLogLine(std::string_view line, bool ended, const KindRow& kind, const MixLogJob& job, bool rangeBuilder) {
    if (line.empty()) return false;
    const char first = line.front();
    if (kind.layout == Layout::Inspvas) {
        if (first != '%') return false;
    } else if (first != '#' && !(rangeBuilder && first == '$')) {
        return false;
    }
    if (!Contains(line, kind.logWord)) return false;
    if (!rangeBuilder && Contains(line, "LOGLIST")) return false;
    const std::size_t star = line.find('*');
    if (star == std::string_view::npos) return false;
    // Characters from the first "*" to the end of the line, its line feed counted.
    const std::size_t tail = line.size() - star + (ended ? 1 : 0);
    if (rangeBuilder ? tail > 20 : tail >= 20) return false;
    const bool insKind =
        kind.layout == Layout::Inspvax || kind.layout == Layout::Inspva || kind.layout == Layout::Inspvas;
    if (insKind ? Contains(line, "UNKNOWN") : !Contains(line, "SOL_COMPUTED")) return false;
    if (job.crcCheck != 0 &&
        !CheckLogCrc(line.data(), static_cast<int>(line.size()), static_cast<int>(star)))
        return false;
    return true;
}

// A receiver position line's fields.
struct PositionFields {
    int week = 0;
    double seconds = 0;
    std::string_view type;
    double latitude = 0, longitude = 0, height = 0, undulation = 0, age = 0;
    int satellites = 0;
};

bool ReadPositionFields(const LogLine& l, Layout layout, PositionFields& f) {
    const auto& h = l.header;
    const auto& b = l.body;
    if (layout == Layout::NavPosition) {
        double ms = 0;
        if (!FieldInt(LogLine::at(h, 5), f.week) || !FieldReal(LogLine::at(h, 6), ms)) return false;
        f.seconds = ms / 1000;
    } else if (!FieldInt(LogLine::at(h, 6), f.week) || !FieldReal(LogLine::at(h, 7), f.seconds)) {
        return false;
    }
    if (b.size() < 14) return false;
    f.type = LogLine::at(b, 2);
    return FieldReal(LogLine::at(b, 3), f.latitude) && FieldReal(LogLine::at(b, 4), f.longitude) &&
           FieldReal(LogLine::at(b, 5), f.height) && FieldReal(LogLine::at(b, 6), f.undulation) &&
           FieldReal(LogLine::at(b, 12), f.age) && FieldInt(LogLine::at(b, 14), f.satellites);
}

// An INS or DR line's fields for an INS row.
struct InsFields {
    int week = 0;
    double seconds = 0;
    double drAge = 0, solutionAge = 0;
    double latitude = 0, longitude = 0, height = 0;
    double velocity[3] = {};
    double angle[3] = {};
    int status = 0;
};

// INS status words; false for a line that is not written.
bool InsStatus(std::string_view word, double latitude, int& status) {
    // Latitude 0 means no position. (Southern latitudes are positions too.)
    if (std::fabs(latitude) < 1e-7) return false;
    if (StartsWith(word, "INS_INACTIVE") || StartsWith(word, "INS_ALIGNING") || StartsWith(word, "INS_HIGH_VARIANCE"))
        return false;
    if (StartsWith(word, "INS_SOLUTION_GOOD")) status = 3;
    else if (StartsWith(word, "INS_SOLUTION_FREE")) status = 6;
    else if (StartsWith(word, "INS_ALIGNMENT_COMPLETE")) status = 7;
    else return false;
    return true;
}

bool ReadInsFields(const LogLine& l, Layout layout, bool insufficientObs, InsFields& f) {
    const auto& h = l.header;
    const auto& b = l.body;
    auto real = [&](std::size_t n, double& v) { return FieldReal(LogLine::at(b, n), v); };
    if (layout == Layout::Inspvas) {
        if (!FieldReal(LogLine::at(h, 3), f.seconds) || !FieldInt(LogLine::at(b, 1), f.week)) return false;
    } else if (!FieldInt(LogLine::at(h, 6), f.week) || !FieldReal(LogLine::at(h, 7), f.seconds)) {
        return false;
    }
    switch (layout) {
        case Layout::Drpva: {
            double undulation = 0;
            if (!(real(8, f.drAge) && real(9, f.solutionAge) && real(10, f.latitude) && real(11, f.longitude) &&
                  real(12, f.height) && real(13, undulation) && real(17, f.velocity[0]) && real(18, f.velocity[1]) &&
                  real(19, f.velocity[2]) && real(23, f.angle[0]) && real(24, f.angle[1]) && real(25, f.angle[2])))
                return false;
            f.height += undulation;
            f.status = insufficientObs ? 0 : TrackStatusFromType(LogLine::at(b, 2), StatusRule::Standard);
            return true;
        }
        case Layout::Inspvax: {
            double undulation = 0, north = 0, east = 0, up = 0, roll = 0, pitch = 0, azimuth = 0;
            if (!(real(3, f.latitude) && real(4, f.longitude) && real(5, f.height) && real(6, undulation) &&
                  real(7, north) && real(8, east) && real(9, up) && real(10, roll) && real(11, pitch) &&
                  real(12, azimuth)))
                return false;
            f.height += undulation;
            f.velocity[0] = east, f.velocity[1] = north, f.velocity[2] = up;
            f.angle[0] = azimuth, f.angle[1] = pitch, f.angle[2] = roll;
            return InsStatus(LogLine::at(b, 1), f.latitude, f.status);
        }
        default: {  // INSPVA and INSPVAS
            double north = 0, east = 0, up = 0, roll = 0, pitch = 0, azimuth = 0;
            if (!(real(3, f.latitude) && real(4, f.longitude) && real(5, f.height) && real(6, north) &&
                  real(7, east) && real(8, up) && real(9, roll) && real(10, pitch) && real(11, azimuth)))
                return false;
            if (b.size() < 12) return false;
            f.velocity[0] = east, f.velocity[1] = north, f.velocity[2] = up;
            f.angle[0] = azimuth, f.angle[1] = pitch, f.angle[2] = roll;
            return InsStatus(LogLine::at(b, 12), f.latitude, f.status);
        }
    }
}

// ulObs and the 14 counts, all 0.
void AppendZeroCounts(std::string& out) {
    out.append("       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,"
               "       0,       0,       0,       0");
}

void AppendCounts(std::string& out, const int (&counts)[15]) {
    for (int i = 0; i < 15; ++i) {
        if (i > 0) out.push_back(',');
        AppendRow(out, "%8d", counts[i]);
    }
}

// "%d,%.3f,000000.000,%-6.9f,%-6.9f,%-5.6f,%6d,0.000,%6d,%6.2f," and the zero counts.
void AppendPositionRow(std::string& out, const PositionFields& f, int status) {
    AppendRow(out, "%d,%.3f,000000.000,%.9f,%.9f,%.6f,%6d,0.000,%6d,%6.2f,", f.week, f.seconds, f.latitude,
              f.longitude, f.height + f.undulation, f.satellites, status, f.age);
    AppendZeroCounts(out);
}

void AppendInsRow(std::string& out, const InsFields& f) {
    AppendRow(out, "%d,%.3f,000000.000,%.6f,%.6f,%.9f,%.9f,%.6f,0,0.000,%6d,0.000,", f.week, f.seconds, f.drAge,
              f.solutionAge, f.latitude, f.longitude, f.height, f.status);
    AppendRow(out, "%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,", f.velocity[0], f.velocity[1], f.velocity[2], f.angle[0],
              f.angle[1], f.angle[2]);
    AppendZeroCounts(out);
}

double SecondsOfDay(const GgaFix& g) { return g.hours * 3600.0 + g.minutes * 60.0 + g.seconds; }

// The PosT table's header line.
constexpr std::string_view kPosTHeader =
    "SeqNum        GPSTime      Northing       Easting        H-Ell        Latitude       Longitude   HzSpeed      "
    "Roll     Pitch   Heading Project Name             Q";

// A PosT table line: integer, ten reals, a word, an integer.
bool ParsePosTLine(std::string_view line, PosTEpoch& e) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t from = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > from) words.push_back(line.substr(from, i - from));
    }
    if (words.size() != 13) return false;
    PosTEpoch read;
    double* readReals[] = {&read.gpsTime, &read.northing, &read.easting, &read.height, &read.latitude,
                           &read.longitude, &read.speed,  &read.roll,    &read.pitch,  &read.heading};
    if (!FieldInt(words[0], read.sequence)) return false;
    for (int k = 0; k < 10; ++k)
        if (!FieldReal(words[static_cast<std::size_t>(k) + 1], *readReals[k])) return false;
    if (!FieldInt(words[12], read.quality)) return false;
    e = read;
    return true;
}

void AppendPosTRow(std::string& out, const PosTEpoch& e) {
    AppendRow(out, "%d %.3lf %.4lf  %.4lf %.3lf %.11lf %.11lf %.4lf %.5lf %.5lf %.5lf %d", e.sequence, e.gpsTime,
              e.northing, e.easting, e.height, e.latitude, e.longitude, e.speed, e.roll, e.pitch, e.heading,
              e.quality);
}

bool Stopped(const MixLogJob& job) { return job.stop != nullptr && job.stop->load(std::memory_order_relaxed); }

void Lose(const MixLogJob& job, std::string text) {
    if (job.losses != nullptr) job.losses->push_back(std::move(text));
}

// After the last line of the log: false (and the loss told) when it was not
// read whole as it was opened.
bool ReadWhole(const MixLogJob& job, const TextLineReader& log) {
    const std::string loss = pages::LogReadLoss(job.logPath, log.end(), log.error());
    if (loss.empty()) return true;
    Lose(job, loss);
    return false;
}

// The track of the mix log being written in `mix` (its rows are read from
// where they were written), then both put in place together: a mix log and
// a track of another run of the log stay there until this pair is whole,
// after a stop, when the log held no position and when the track cannot be
// made; and two runs that write one pair
// at once never leave one run's mix log beside the other's track (the pair
// is placed under the lock of the folder it goes in).
int RunWriter(const KindRow& kind, const MixLogJob& job, const std::string& mixLog, TextModeWriter& mix) {
    if (!mix.finish()) {
        Lose(job, "Cannot write the mix log " + mixLog + ": " + mix.failureWords());
        return -1;
    }
    const std::string& rows = mix.writtenPath();
    TextModeWriter track;
    TrackHandOver handOver;
    handOver.track = &track;
    int result = 0;
    std::string_view suffix;
    if (kind.layout == Layout::PosT) {
        suffix = "_PosT";
        result = WritePosTKml(mixLog, job.lineWidth, job.stop, rows, &handOver);
    } else if (kind.insKind >= 0) {
        suffix = InsTrackSuffix(kind.insKind);
        result = WriteInsKml(mixLog, job.color, kind.insKind, job.lineWidth, job.colorNames, job.stop, rows,
                             &handOver);
    } else {
        suffix = PositionTrackSuffix(job.trackKind);
        result = WritePositionKml(mixLog, job.color, job.trackKind, job.lineWidth, job.stop, rows, &handOver);
    }
    if (result == kTrackStopped) {
        mix.discard();
        return kMixLogStopped;
    }
    // A log without a position makes no track, and a mix log of its header
    // alone would stand beside the track of an earlier run that it does not
    // belong to: neither is put in place, the earlier pair stays as it was.
    if (result == kTrackEmpty) {
        mix.discard();
        return kMixLogNoPosition;
    }
    const std::string trackPath = KmlPathFor(mixLog, suffix);
    if (result != 1) {
        // Neither is put in place: the earlier run's pair stays as it was.
        Lose(job, !handOver.loss.empty() ? handOver.loss : "Cannot write the KML track " + trackPath);
        mix.discard();
        return 0;
    }
    std::vector<platform::FileWrittenWhole*> files = {mix.handOver(), track.handOver()};
    if (files[0] == nullptr) {
        Lose(job, "Cannot write the mix log " + mixLog + ": " + mix.failureWords());
        return -1;
    }
    if (files[1] == nullptr) {
        Lose(job, "Cannot write the KML track " + trackPath + ": " + track.failureWords());
        return 0;
    }
    // Every log whose pair this is (g.log and g.nmea both make g_Mix.log and
    // its track) locks the folder the pair is placed in, so one run's mix log
    // never lands beside another's track. A stop while another run holds it:
    // nothing of this pair is placed, and the run ends as a stopped run.
    platform::PlacingLock pairLock;
    if (!pairLock.lockPlace(mixLog)) {
        mix.discard();
        track.discard();
        pages::NoteLockWaitStopped();
        return kMixLogStopped;
    }
    const int failed = platform::commitTogether(files, "");
    pairLock.release();
    // What of the run's own could not be removed (an append-only log
    // folder) is named, whether the pair went in or not.
    const std::string left = platform::groupLeftBehind(files);
    if (failed >= 0) {
        // The file that failed, why, and every file of the pair that does
        // not hold what it held (with where its earlier text lies).
        Lose(job, "Cannot put the " + (failed == 0 ? "mix log " + mixLog : "KML track " + trackPath) +
                      " in place: " + platform::groupFailureWords(files, failed));
        platform::noteLeftBehind(left);
        return failed == 0 ? -1 : 0;
    }
    // The pair is in place: the run is no loss for what it left.
    platform::noteLeftBehind(left);
    return 1;
}

std::string LogStemPath(const std::string& logPath) {
    const std::size_t slash = logPath.find_last_of('/');
    const std::size_t dot = logPath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return logPath.substr(0, dot);
    return logPath;
}

}  // namespace

std::string MixLogPathFor(const std::string& logPath) { return LogStemPath(logPath) + "_Mix.log"; }

bool KeepEpoch(double seconds, int frequency) {
    if (frequency == 0) return true;
    if (frequency < 0) return false;
    const int step = 1000 / frequency;
    if (step == 0) return true;  // above 1000 Hz: every epoch
    const double fraction = seconds - std::floor(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", fraction);
    const int ms = static_cast<int>(std::atof(text) * 1000);
    return ms % step == 0;
}

int TrackStatusFromType(std::string_view type, StatusRule rule) {
    auto has = [&](std::string_view word) { return Contains(type, word); };
    switch (rule) {
        case StatusRule::PsrRange:
            return has("PSRDIFF") ? 2 : 1;
        case StatusRule::Ppp:
            if (has("PSRDIFF")) return 2;
            if (has("SINGLE")) return 1;
            if (has("PPP_CONVERGING")) return 5;
            if (has("PPP")) return 4;
            return 1;
        case StatusRule::BestRange:
            if (has("PSRDIFF")) return 2;
            if (has("SINGLE") || has("INS_PSRSP")) return 1;
            if (has("L1_FLOAT") || has("IONOFREE_FLOAT") || has("NARROW_FLOAT")) return 5;
            if (has("L1_INT") || has("WIDE_INT") || has("NARROW_INT") || has("INS_RTKFIXED")) return 4;
            return 1;
        case StatusRule::Standard:
        case StatusRule::StandardOrIns:
            if (has("PSRDIFF")) return 2;
            if (has("SINGLE")) return 1;
            if (has("L1_FLOAT") || has("IONOFREE_FLOAT") || has("NARROW_FLOAT")) return 5;
            if (has("L1_INT") || has("WIDE_INT") || has("NARROW_INT")) return 4;
            if (rule == StatusRule::StandardOrIns && has("INS")) return 6;
            return 1;
    }
    return 1;
}

bool GgaChecksumMatches(std::string_view sentence) {
    const std::size_t star = sentence.find('*');
    if (star == std::string_view::npos || star + 3 > sentence.size()) return false;
    unsigned value = 0;
    for (int k = 1; k <= 2; ++k) {
        const char c = sentence[star + static_cast<std::size_t>(k)];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return false;
        value = value * 16 + digit;
    }
    return NmeaChecksum(static_cast<int>(star) - 1, sentence.data() + 1) == value;
}

bool ParseGgaFix(std::string_view sentence, GgaFix& out) {
    std::string_view f[16];
    std::size_t count = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= sentence.size() && count < 16; ++i) {
        if (i == sentence.size() || sentence[i] == ',' || sentence[i] == '*') {
            f[count++] = sentence.substr(from, i - from);
            from = i + 1;
            if (i < sentence.size() && sentence[i] == '*') break;
        }
    }
    if (count < 10) return false;
    GgaFix g = out;  // an empty separation or age keeps the value before
    auto digits = [](std::string_view t, std::size_t n, int& v) {
        if (t.size() < n) return false;
        v = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (t[k] < '0' || t[k] > '9') return false;
            v = v * 10 + (t[k] - '0');
        }
        return true;
    };
    int degrees = 0;
    double minutes = 0;
    if (!digits(f[1], 2, g.hours) || f[1].size() < 5 || !digits(f[1].substr(2), 2, g.minutes) ||
        !FieldReal(f[1].substr(4), g.seconds))
        return false;
    if (!digits(f[2], 2, degrees) || !FieldReal(f[2].substr(2), minutes) || f[3].size() != 1) return false;
    g.latitude = degrees + minutes / 60.0;
    if (f[3] == "S") g.latitude = -g.latitude;
    if (!digits(f[4], 3, degrees) || !FieldReal(f[4].substr(3), minutes) || f[5].size() != 1) return false;
    g.longitude = degrees + minutes / 60.0;
    if (f[5] == "W") g.longitude = -g.longitude;
    if (!FieldInt(f[6], g.quality) || !FieldInt(f[7], g.satellites) || !FieldReal(f[8], g.hdop) ||
        !FieldReal(f[9], g.altitude))
        return false;
    double separation = 0;
    if (count > 11 && FieldReal(f[11], separation)) {
        g.separation = separation;
        g.hasSeparation = true;
    }
    int age = 0;
    if (count > 13 && FieldInt(f[13], age)) {
        g.age = age;
        g.hasAge = true;
    }
    out = g;
    return true;
}

int BuildMixLog(const MixLogJob& job) {
    const KindRow* kind = ChooseKind(job.kindName, false);
    if (kind == nullptr) return 0;
    TextLineReader log;
    if (!log.open(job.logPath)) return -1;
    const std::string mixLogPath = MixLogPathFor(job.logPath);
    TextModeWriter mix;
    if (!mix.openWhole(mixLogPath)) {
        Lose(job, "Cannot make the mix log " + mixLogPath + ": " + mix.failureWords());
        return -1;
    }
    std::string& out = mix.buffer();
    out.append(kMixLogHeader);
    mix.lineEnd();

    LogLine fields;
    GgaFix gga;
    bool inPosTTable = false;
    bool skipNext = false;
    std::string_view line;
    bool ended = false;
    bool stopped = false;
    while (!(stopped = Stopped(job)) && log.next(line, ended)) {
        switch (kind->layout) {
            case Layout::Gga: {
                if (line.empty() || line.front() != '$' || !Contains(line, "GGA")) break;
                if (job.nmeaCrcCheck != 0 && !GgaChecksumMatches(line)) break;
                GgaFix g = gga;
                g.hasSeparation = g.hasAge = false;
                if (!ParseGgaFix(line, g)) break;
                gga = g;
                int hours = g.hours, minutes = g.minutes;
                double seconds = g.seconds;
                if (job.boardType == 4) {
                    const double moved = SecondsOfDay(g) + 17;
                    hours = static_cast<int>(moved / 3600);
                    minutes = static_cast<int>((moved - hours * 3600.0) / 60);
                    seconds = moved - hours * 3600.0 - minutes * 60.0;
                }
                if (!KeepEpoch(g.seconds, job.frequency)) break;
                out.append("0,0.000,");
                AppendClockText(out, hours, minutes, seconds);
                AppendRow(out, ",%.9lf,%.9lf,%.6lf,%d,%.3lf,%d,%.3lf,", g.latitude, g.longitude,
                          g.altitude + g.separation, g.satellites, g.hdop, g.quality, static_cast<double>(g.age));
                AppendZeroCounts(out);
                mix.lineEnd();
                break;
            }
            case Layout::PosT: {
                if (!inPosTTable) {
                    if (Contains(line, kPosTHeader)) {
                        inPosTTable = true;
                        skipNext = true;
                    }
                    break;
                }
                if (skipNext) {
                    skipNext = false;
                    break;
                }
                PosTEpoch e;
                if (!ParsePosTLine(line, e) || !KeepEpoch(e.gpsTime, job.frequency)) break;
                AppendPosTRow(out, e);
                mix.lineEnd();
                break;
            }
            case Layout::Position:
            case Layout::NavPosition: {
                if (!AcceptLogLine(line, ended, *kind, job, false) || !fields.split(line)) break;
                PositionFields f;
                if (!ReadPositionFields(fields, kind->layout, f)) break;
                const int status = Contains(line, "INSUFFICIENT_OBS") ? 0 : TrackStatusFromType(f.type, kind->rule);
                if (!KeepEpoch(f.seconds, job.frequency)) break;
                AppendPositionRow(out, f, status);
                mix.lineEnd();
                break;
            }
            default: {  // DRPVA and the INS logs
                if (!AcceptLogLine(line, ended, *kind, job, false) || !fields.split(line)) break;
                InsFields f;
                if (!ReadInsFields(fields, kind->layout, Contains(line, "INSUFFICIENT_OBS"), f)) break;
                if (!KeepEpoch(f.seconds, job.frequency)) break;
                AppendInsRow(out, f);
                mix.lineEnd();
                break;
            }
        }
    }
    const bool whole = stopped || ReadWhole(job, log);
    log.close();
    // The mix log of a part of the log is no track's source, and takes no
    // earlier mix log's place (the writer's own file goes).
    if (!whole) return kMixLogLost;
    if (stopped) return kMixLogStopped;
    return RunWriter(*kind, job, mixLogPath, mix);
}

namespace {

struct PositionRow {
    int week = 0;
    double seconds = 0, latitude = 0, longitude = 0, height = 0;
    int satellites = 0;
    double hdop = 0;
    int status = 0;
    double age = 0;
};

struct RangeRow {
    int week = 0;
    double seconds = 0;
    int counts[15] = {};
};

bool ReadPositionRow(TextLineReader& file, PositionRow& r) {
    std::string_view line;
    bool ended = false;
    while (file.next(line, ended)) {
        std::vector<std::string_view> f;
        LogLine::cut(line, f);
        if (f.size() < 9) continue;
        PositionRow row;
        if (FieldInt(f[0], row.week) && FieldReal(f[1], row.seconds) && FieldReal(f[2], row.latitude) &&
            FieldReal(f[3], row.longitude) && FieldReal(f[4], row.height) && FieldInt(f[5], row.satellites) &&
            FieldReal(f[6], row.hdop) && FieldInt(f[7], row.status) && FieldReal(f[8], row.age)) {
            r = row;
            return true;
        }
    }
    return false;
}

bool ReadRangeRow(TextLineReader& file, RangeRow& r) {
    std::string_view line;
    bool ended = false;
    while (file.next(line, ended)) {
        std::vector<std::string_view> f;
        LogLine::cut(line, f);
        if (f.size() < 17) continue;
        RangeRow row;
        bool ok = FieldInt(f[0], row.week) && FieldReal(f[1], row.seconds);
        for (std::size_t i = 0; ok && i < 15; ++i) ok = FieldInt(f[i + 2], row.counts[i]);
        if (ok) {
            r = row;
            return true;
        }
    }
    return false;
}

// The RANGE line's observation counts; false when the line is not used.
bool ReadRangeLine(std::string_view line, bool ended, const MixLogJob& job, RangeRow& r) {
    const std::size_t star = line.find('*');
    if (star == std::string_view::npos || line.size() - star + (ended ? 1 : 0) > 20) return false;
    if (!Contains(line, "FINE")) return false;
    if (job.crcCheck != 0 && !CheckLogCrc(line.data(), static_cast<int>(line.size()), static_cast<int>(star)))
        return false;
    LogLine l;
    if (!l.split(line)) return false;
    RangeRow row;
    if (!FieldInt(LogLine::at(l.header, 6), row.week) || !FieldReal(LogLine::at(l.header, 7), row.seconds))
        return false;
    int observations = 0;
    if (!FieldInt(LogLine::at(l.body, 1), observations) || observations < 0) return false;
    row.counts[0] = observations;
    for (int k = 0; k < observations; ++k) {
        const std::string_view word = LogLine::at(l.body, 2 + static_cast<std::size_t>(k) * 10 + 9);
        if (word.empty()) break;
        unsigned long status = 0;
        const auto [next, error] = std::from_chars(word.data(), word.data() + word.size(), status, 16);
        if (next == word.data() || error != std::errc()) continue;
        const unsigned signal = (status >> 21) & 0x1F;
        const unsigned system = (status >> 16) & 0x7;
        int slot = -1;  // index of the PSR count; the ADR count follows it
        if (system == 0) {
            if (signal == 0) slot = 1;
            else if (signal == 5 || signal == 9 || signal == 14 || signal == 17) slot = 3;
        } else if (system == 1) {
            if (signal == 0) slot = 11;
            else if (signal == 1 || signal == 5) slot = 13;
        } else if (system == 4) {
            if (signal == 0) slot = 5;
            else if (signal == 17) slot = 7;
            else if (signal == 2 || signal == 21) slot = 9;
        }
        if (slot < 0) continue;
        if ((status & (1u << 12)) != 0) ++row.counts[slot];
        if ((status & (3u << 10)) == (3u << 10)) ++row.counts[slot + 1];
    }
    r = row;
    return true;
}

double WholeDays(double seconds) { return std::floor(seconds / 86400); }

// The UTC time of day of a merged or unmerged row.
double UtcOfDay(double seconds, bool ggaWeekZero, int boardType) {
    double u = ggaWeekZero ? seconds - 18 : seconds - 86400 * WholeDays(seconds) - 18;
    // Just after GPS midnight the UTC time belongs to the day before.
    if (u < 0) u += 86400;
    if (boardType == 4) {
        if (u < 1) u += 86400;
        u -= 1;
    }
    return u;
}

// The merge's two intermediate files live in a folder of their own beside
// the log, so that no file of the user's (a "<name>_GGA.log" of the GGA
// extraction, say) is overwritten or deleted by the job. Where the log's
// folder takes no file (a folder the user may not write, a read-only file
// system), the folder is made in the temporary folder instead, as every
// private file of a run is: private (0700) under a name of its own, so no
// other user can see or swap what is in it. The folder and whatever is in it
// go when the job ends, however it ends.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& logPath) {
        const std::string beside = platform::parentPath(logPath);
        path_ = platform::createPrivateFolder(beside, kPrefix);
        if (!path_.empty()) return;
        const int error = errno;
        failure_ = "Cannot make the folder for the intermediate tables in " + beside + ": " +
                   platform::readErrorWords(error);
        if (error != EACCES && error != EPERM && error != EROFS) return;
        const std::string temporary = platform::temporaryFolder();
        path_ = platform::createPrivateFolder(temporary, kPrefix);
        const int temporaryError = errno;
        if (path_.empty()) failure_ += ", nor in " + temporary + ": " + platform::readErrorWords(temporaryError);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (path_.empty()) return;
        for (const std::string& file : files_) platform::deleteFile(file);
        platform::deleteFolder(path_);
    }
    bool made() const { return !path_.empty(); }
    // Why the folder could not be made, in full words with its path.
    const std::string& failure() const { return failure_; }
    // A file of the folder, removed with it.
    std::string file(const std::string& name) {
        files_.push_back(platform::joinPath(path_, name));
        return files_.back();
    }

private:
    static constexpr const char* kPrefix = ".KmlMerge";
    std::string path_;
    std::string failure_;
    std::vector<std::string> files_;
};

}  // namespace

int BuildMixLogWithRange(const MixLogJob& job) {
    const KindRow* kind = ChooseKind(job.kindName, true);
    if (kind == nullptr) return 0;
    TextLineReader log(20480);
    if (!log.open(job.logPath)) return -1;
    ScratchFolder scratch(job.logPath);
    if (!scratch.made()) {
        Lose(job, scratch.failure());
        return -1;
    }
    const std::string name = platform::fileName(LogStemPath(job.logPath));
    const std::string rowsPath = scratch.file(name + std::string(kind->rowsFile));
    const std::string rangePath = scratch.file(name + "_Range.log");
    TextModeWriter rows, ranges;
    if (!rows.open(rowsPath, "w") || !ranges.open(rangePath, "w")) {
        Lose(job, "Cannot make the intermediate table " + (rows.isOpen() ? rangePath : rowsPath));
        return -1;
    }

    const bool gga = kind->layout == Layout::Gga;
    LogLine fields;
    GgaFix fix;
    RangeRow lastRange;
    bool rangeSeen = false;
    std::string_view line;
    bool ended = false;
    while (!Stopped(job) && log.next(line, ended)) {
        if (line.empty() || (line.front() != '#' && line.front() != '$')) continue;
        if (gga ? Contains(line, "GGA") : Contains(line, kind->logWord)) {
            if (gga) {
                if (line.find('*') == std::string_view::npos) continue;
                if (job.nmeaCrcCheck != 0 && !GgaChecksumMatches(line)) continue;
                GgaFix g;
                if (!ParseGgaFix(line, g) || !g.hasSeparation) continue;
                fix = g;
                if (!KeepEpoch(g.seconds, job.frequency)) continue;
                const int week = rangeSeen ? lastRange.week : 0;
                const double base = rangeSeen ? 86400 * WholeDays(lastRange.seconds) : 0;
                double seconds = base + SecondsOfDay(g) + 18;
                // GPS and UTC midnight lie 18 s apart: a GGA epoch just before
                // UTC midnight belongs to the RANGE epoch's day, not the one
                // after, and one just after it to the next day.
                if (rangeSeen && seconds - lastRange.seconds > 43200) seconds -= 86400;
                else if (rangeSeen && lastRange.seconds - seconds > 43200) seconds += 86400;
                AppendRow(rows.buffer(), "%d,%.3f,%.9f,%.9f,%.6f,%6d,%6.3f,%6d,%6.2f,", week, seconds, g.latitude,
                          g.longitude, g.altitude + g.separation, g.satellites, g.hdop, g.quality,
                          static_cast<double>(g.age));
                rows.lineEnd();
                continue;
            }
            if (!AcceptLogLine(line, ended, *kind, job, true) || !fields.split(line)) continue;
            PositionFields f;
            if (!ReadPositionFields(fields, kind->layout, f)) continue;
            if (!KeepEpoch(f.seconds, job.frequency)) continue;
            AppendRow(rows.buffer(), "%d,%.3f,%.9f,%.9f,%.6f,%6d,%6.3f,%6d,%6.2f,", f.week, f.seconds, f.latitude,
                      f.longitude, f.height + f.undulation, f.satellites, 0.0,
                      TrackStatusFromType(f.type, kind->rangeRule), f.age);
            rows.lineEnd();
        } else if (Contains(line, "#RANGEA")) {
            RangeRow r;
            if (!ReadRangeLine(line, ended, job, r)) continue;
            lastRange = r;
            rangeSeen = true;
            if (!KeepEpoch(r.seconds, job.frequency)) continue;
            std::string& out = ranges.buffer();
            AppendRow(out, "%d,%.3f", r.week, r.seconds);
            for (int i = 0; i < 15; ++i) AppendRow(out, ",%6d", r.counts[i]);
            ranges.lineEnd();
        }
    }
    const bool whole = Stopped(job) || ReadWhole(job, log);
    log.close();
    const bool rowsWritten = rows.close();
    const bool rangesWritten = ranges.close();
    if (!whole) return kMixLogLost;
    if (!rowsWritten || !rangesWritten) {
        Lose(job, "Cannot write the intermediate table " + (rowsWritten ? rangePath : rowsPath));
        return -1;
    }
    // Stopped in the log: no MixLog is begun.
    if (Stopped(job)) return kMixLogStopped;

    const std::string mixLogPath = MixLogPathFor(job.logPath);
    TextModeWriter mix;
    if (!mix.openWhole(mixLogPath)) {
        Lose(job, "Cannot make the mix log " + mixLogPath + ": " + mix.failureWords());
        return -1;
    }
    TextLineReader positions, counts;
    if (!positions.open(rowsPath) || !counts.open(rangePath)) return -1;
    std::string& out = mix.buffer();
    out.append(kMixLogHeader);
    mix.lineEnd();

    PositionRow p;
    RangeRow r;
    bool haveRange = ReadRangeRow(counts, r);
    bool anyRange = haveRange;
    const RangeRow none;
    bool havePosition = ReadPositionRow(positions, p);
    bool stopped = false;
    while (havePosition && !(stopped = Stopped(job))) {
        const bool ggaWeekZero = gga && p.week == 0;
        double d = 0;
        if (anyRange) {
            d = ggaWeekZero ? p.seconds - (r.seconds - 86400 * WholeDays(r.seconds))
                            : (p.week - r.week) * 604800.0 + p.seconds - r.seconds;
        }
        // The range rows are used up: the last one stays for the comparison,
        // and the first position row that is not earlier than it ends the
        // merge (its range row, if it had one, is gone).
        if (anyRange && !haveRange && d > -1e-6) break;
        if (haveRange && std::fabs(d) < 1e-6) {
            const double u = UtcOfDay(p.seconds, false, job.boardType);
            if (job.boardType == 4) {
                AppendRow(out, "%d,%f,", r.week, p.seconds > 0 ? r.seconds - 1 : r.seconds);
            } else {
                AppendRow(out, "%d,%.3lf,", r.week, r.seconds);
            }
            AppendSecondsOfDay(out, u);
            AppendRow(out, ",%.9lf,%.9lf,%.6lf,%d,%.3lf,%d,%.3lf,", p.latitude, p.longitude, p.height, p.satellites,
                      p.hdop, p.status, p.age);
            AppendCounts(out, r.counts);
            mix.lineEnd();
            havePosition = ReadPositionRow(positions, p);
            haveRange = ReadRangeRow(counts, r);
            continue;
        }
        if (haveRange && d > 0) {
            haveRange = ReadRangeRow(counts, r);
            continue;
        }
        // Earlier than the next range epoch, or no range epoch left: the
        // position row without counts.
        const RangeRow& reference = haveRange || anyRange ? r : none;
        int week = p.week;
        double seconds = p.seconds;
        if (ggaWeekZero) {
            week = reference.week;
            seconds = 86400 * WholeDays(reference.seconds) + p.seconds;
        }
        AppendRow(out, "%d,%.3lf,", week, seconds);
        AppendSecondsOfDay(out, UtcOfDay(p.seconds, ggaWeekZero, job.boardType));
        AppendRow(out, ",%.9lf,%.9lf,%.6lf,%d,%.3lf,%d,%.3lf,", p.latitude, p.longitude, p.height, p.satellites,
                  p.hdop, p.status, p.age);
        AppendZeroCounts(out);
        mix.lineEnd();
        havePosition = ReadPositionRow(positions, p);
    }
    if (stopped) return kMixLogStopped;
    // The tables were written whole by this run; a read of them that failed
    // or found them changed would make a mix log of a part.
    for (const auto& [table, path] : {std::pair<const TextLineReader*, const std::string*>{&positions, &rowsPath},
                                      {&counts, &rangePath}}) {
        if (table->end() != platform::ReadEnd::Whole) {
            Lose(job, platform::readLossText("intermediate table", *path, table->end(), table->error()));
            return -1;
        }
    }
    positions.close();
    counts.close();
    return RunWriter(*kind, job, mixLogPath, mix);
}

}  // namespace nemakml
