#include "app/pages/accuracy/gga_converters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "app/extraction/gps_time.h"
#include "app/extraction/log_checks.h"
#include "app/extraction/text_helpers.h"
#include "app/pages/common/log_reading.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"

namespace accuracy {

namespace {

constexpr int kLineBuffer = 1024;
constexpr std::size_t kFieldBuffer = 32;

// One field of a sentence as text ("" when the sentence ends before it).
struct Field {
    char text[kFieldBuffer] = {};
};
Field FieldOf(const char* line, int n) {
    Field f;
    GetNmeaField(line, f.text, n, sizeof f.text);
    return f;
}

double SecondsOfDay(double v) {
    const double h = std::floor(v / 10000);
    const double m = std::floor((v - 10000 * h) / 100);
    const double s = v - 10000 * h - 100 * m;
    return 3600 * h + 60 * m + s;
}

double DegreesOf(double v) { return std::floor(v / 100) + std::fmod(v, 100) / 60; }

// Values of the latest GGA fix and the fix state that gates them.
struct GgaValues {
    int fixState = 0;
    double rawTime = 0.0;
    double secondsOfDay = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    int satellites = 0;
    double hdop = 0.0;
    int quality = 0;
    int age = 0;
};

bool StartsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

// Star and checksum test, then the fix state and (while it is above 0) the
// values. False when the sentence was passed over.
bool TakeGga(const char* line, int checkFlag, GgaValues& gga) {
    const int length = static_cast<int>(std::strlen(line));
    const char* star = std::strrchr(line, '*');
    if (star == nullptr) return false;
    const int starIndex = static_cast<int>(star - line);
    if (starIndex < 1 || starIndex > length - 1) return false;
    if (checkFlag != 0 && !CheckNmeaChecksum(line, length, starIndex)) return false;
    const int quality = std::atoi(FieldOf(line, 7).text);
    if (quality >= 0 && quality <= 5) gga.fixState = quality;
    if (gga.fixState <= 0) return true;
    gga.rawTime = std::atof(FieldOf(line, 2).text);
    gga.secondsOfDay = SecondsOfDay(gga.rawTime);
    gga.latitude = DegreesOf(std::atof(FieldOf(line, 3).text));
    gga.longitude = DegreesOf(std::atof(FieldOf(line, 5).text));
    gga.quality = static_cast<int>(std::atof(FieldOf(line, 7).text));
    gga.satellites = static_cast<int>(std::atof(FieldOf(line, 8).text));
    gga.hdop = std::atof(FieldOf(line, 9).text);
    gga.height = std::atof(FieldOf(line, 10).text) + std::atof(FieldOf(line, 12).text);
    gga.age = static_cast<int>(std::atof(FieldOf(line, 14).text));
    return true;
}

void WriteLine(std::FILE* out, double secondsOfDay, const GgaValues& g, int week, double seconds) {
    std::fprintf(out, "%.3f   %-6.9f   %-6.9f   %-5.6f   %3d   %5.3f\t%3d\t%3d", secondsOfDay, g.latitude, g.longitude,
                 g.height, g.satellites, g.hdop, g.quality, g.age);
    std::fprintf(out, "    %d   %9.1f \n", week, seconds);
    std::fflush(out);
}

struct Files {
    pages::TextModeLogLines in;
    std::FILE* out = nullptr;
    std::string tablePath;
    const std::atomic<bool>* stop = nullptr;
    bool stoppedEarly = false;
    ~Files() {
        if (out != nullptr) std::fclose(out);
    }
    // The next line of the log into `line`; false at its end and once the
    // stop is asked for (the lines left are not converted).
    bool next(char (&line)[kLineBuffer]) {
        if (!in.gets(line, kLineBuffer)) return false;
        stoppedEarly = stop != nullptr && stop->load(std::memory_order_relaxed);
        return !stoppedEarly;
    }
    // 1 when the log was read whole and every line reached the table; -1
    // when the log was not read whole (its loss into `lost`) or a write
    // failed (a full disk): the table is incomplete. A table not written
    // whole is removed, as no cut table stays behind; one of a log not read
    // whole is closed, as the extraction engine closes its tables.
    int finish(const std::string& logPath, std::string* lost) {
        bool written = std::ferror(out) == 0;
        written = std::fclose(out) == 0 && written;
        out = nullptr;
        if (!written) {
            // The cut table this conversion wrote, not what stands in its
            // place (a link to a device).
            struct stat st {};
            if (::lstat(tablePath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) platform::deleteFile(tablePath);
            return -1;
        }
        if (stoppedEarly) return -1;
        const std::string loss = in.loss(logPath);
        if (loss.empty()) return 1;
        if (lost != nullptr) *lost = loss;
        return -1;
    }
};

// True when both paths name one file (the second one may not exist yet).
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Opens the log and its table. A table that would be the log itself (a log
// named "x.txt") is not opened: writing it would empty the log before it is read.
bool OpenBoth(const std::string& logPath, const std::string& tablePath, const std::atomic<bool>* stop, Files& files) {
    if (SameFile(logPath, tablePath)) return false;
    files.stop = stop;
    if (!files.in.open(logPath)) return false;
    files.out = platform::openTextModeFile(tablePath, "w");
    files.tablePath = tablePath;
    return files.out != nullptr;
}

}  // namespace

std::string GgaTablePath(const std::string& logPath) {
    const std::string folder = platform::parentPath(logPath);
    const std::string name = platform::fileStem(logPath) + ".txt";
    return folder.empty() ? name : platform::joinPath(folder, name);
}

int ConvertGgaZdaToTxt(const std::string& logPath, int checkFlag, const std::atomic<bool>* stop, std::string* lost) {
    Files files;
    if (!OpenBoth(logPath, GgaTablePath(logPath), stop, files)) return -1;
    GgaValues gga;
    int week = 0;
    double secondsOfWeek = 0.0;
    double zdaRawTime = 0.0;
    double lastSecondsOfDay = 0.0;
    char line[kLineBuffer];
    while (files.next(line)) {
        if (line[0] != '$') continue;
        const char* kind = line + 1;
        if (StartsWith(kind, "GNGGA") || StartsWith(kind, "GPGGA")) {
            if (!TakeGga(line, checkFlag, gga)) continue;
            if (gga.fixState > 0) lastSecondsOfDay = gga.secondsOfDay;
        } else if (StartsWith(kind, "GNZDA") || StartsWith(kind, "GPZDA")) {
            if (gga.fixState <= 0) continue;
            zdaRawTime = std::atof(FieldOf(line, 2).text);
            lastSecondsOfDay = SecondsOfDay(zdaRawTime);
            const int day = std::atoi(FieldOf(line, 3).text);
            const int month = std::atoi(FieldOf(line, 4).text);
            const int year = std::atoi(FieldOf(line, 5).text);
            const int hours = static_cast<int>(std::floor(zdaRawTime / 10000));
            const int minutes = static_cast<int>(std::floor((zdaRawTime - 10000.0 * hours) / 100));
            const double seconds = zdaRawTime - 10000.0 * hours - 100.0 * minutes;
            // The calendar search matches whole seconds only (a fraction such
            // as .2 never round-trips exactly): the week comes from the whole
            // second and the fraction is added to the seconds of week.
            const double wholeSeconds = std::floor(seconds);
            CalendarToGpsTime(year, month, day, hours, minutes, wholeSeconds, week, secondsOfWeek);
            if (week >= 0) secondsOfWeek += seconds - wholeSeconds;
        } else {
            continue;
        }
        const bool sameTenth = static_cast<long long>((100 * gga.rawTime + 5) / 10) ==
                               static_cast<long long>((100 * zdaRawTime + 5) / 10);
        // A date that gives no GPS week (week -1) writes no line.
        if (gga.fixState > 0 && secondsOfWeek != 0.0 && week >= 0 && sameTenth) {
            WriteLine(files.out, lastSecondsOfDay, gga, week, secondsOfWeek);
        }
    }
    return files.finish(logPath, lost);
}

int ConvertGgaToTxt(const std::string& logPath, int checkFlag, int dayNumber, const std::atomic<bool>* stop,
                    std::string* lost) {
    Files files;
    if (!OpenBoth(logPath, GgaTablePath(logPath), stop, files)) return -1;
    GgaValues gga;
    char line[kLineBuffer];
    while (files.next(line)) {
        if (line[0] != '$') continue;
        const char* kind = line + 1;
        if (!StartsWith(kind, "GNGGA") && !StartsWith(kind, "GPGGA") && !StartsWith(kind, "BDGGA")) continue;
        if (!TakeGga(line, checkFlag, gga) || gga.fixState <= 0) continue;
        WriteLine(files.out, gga.secondsOfDay, gga, dayNumber, gga.secondsOfDay);
    }
    return files.finish(logPath, lost);
}

std::string GgaDatPath(const std::string& logPath) {
    const std::string folder = platform::parentPath(logPath);
    const std::string name = platform::fileStem(logPath) + ".dat";
    return folder.empty() ? name : platform::joinPath(folder, name);
}

int ConvertGgaToDat(const std::string& logPath, int checkFlag, const std::atomic<bool>* stop, std::string* lost) {
    Files files;
    if (!OpenBoth(logPath, GgaDatPath(logPath), stop, files)) return -1;
    GgaValues gga;
    char line[kLineBuffer];
    while (files.next(line)) {
        if (line[0] != '$') continue;
        const char* kind = line + 1;
        if (!StartsWith(kind, "GNGGA") && !StartsWith(kind, "GPGGA") && !StartsWith(kind, "BDGGA")) continue;
        if (!TakeGga(line, checkFlag, gga) || gga.fixState <= 0) continue;
        // Whole seconds of the time field; the station field read as an integer.
        const double secondsOfDay = SecondsOfDay(std::atoi(FieldOf(line, 2).text));
        const int station = std::atoi(FieldOf(line, 14).text);
        const int satellites = std::atoi(FieldOf(line, 8).text);
        // "% 3d": a repeated blank flag prints as one.
        std::fprintf(files.out, "%.3f  %-6.9f  %-6.9f  %-5.6f  %5.3f  %3d% 3d  %3d\n", secondsOfDay, gga.latitude,
                     gga.longitude, gga.height, gga.hdop, station, gga.quality, satellites);
        std::fflush(files.out);
    }
    return files.finish(logPath, lost);
}

}  // namespace accuracy
