#include "app/pages/noise/noise_control_file.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "app/extraction/coordinates.h"
#include "app/extraction/gps_time.h"
#include "app/extraction/log_frames.h"
#include "app/pages/common/log_reading.h"
#include "platform/base/files.h"

namespace noise {

namespace {

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) text.append(line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
}

// Moves a time whose seconds left their week, by any number of weeks forward
// or back, into the week they fall in, so the seconds are always in
// [0, 604800); false when that week would be before week 0.
//
// The seconds are written to the microsecond: a time less than half a
// microsecond below a week's end would be written as 604800 s of that week,
// which is 0 s of the next one, and so it is taken as that.
bool Wrap(int& week, double& seconds) {
    constexpr double kWeek = 604800;
    constexpr double kHalfWrittenStep = 0.5e-6;
    const double weeks = std::floor(seconds / kWeek);
    if (weeks < -static_cast<double>(week)) return false;
    week += static_cast<int>(weeks);
    seconds -= weeks * kWeek;
    // The quotient of a time just below a week boundary can round up to the
    // boundary, leaving the seconds a hair below 0.
    if (seconds < 0) {
        seconds += kWeek;
        week -= 1;
    }
    if (seconds >= kWeek - kHalfWrittenStep) {
        seconds = 0;
        week += 1;
    }
    return true;
}

// The first range observation time of a log; week 0, seconds 0 when the
// log cannot be opened or holds none. A log opened but not read as far as
// the scan asked (a read that failed, a log that changed meanwhile) gives
// no time: the loss, in the words every reader of a log uses.
std::string FirstRangeTime(const std::string& path, int& week, double& seconds) {
    GPSTime first;
    GPSTime last;
    LogScanEnd ended;
    if (!path.empty()) ScanLogTimeSpan(path, first, last, &ended);
    week = first.week;
    seconds = first.sow;
    if (!ended.opened) return "";
    return pages::LogReadLoss(path, ended.read, ended.error);
}

}  // namespace

std::string NoiseControlText(const NoiseControlSettings& s, char code, ControlTimes* stored) {
    std::string text;
    const bool staticScene = s.sceneRow == 0;
    if (staticScene) {
        Append(text, "%s %.9lf %.9lf %.6lf\n", "SetRefCoor", s.refLatitude, s.refLongitude, s.refHeight);
        if (s.refStationRow != s.initStationRow) {
            Append(text, "%s %.9lf %.9lf %.6lf\n", "SetInitCoor", s.initLatitude, s.initLongitude, s.initHeight);
        }
    }
    Append(text, "%s %d\n", "SetMatchedInterval", s.matchedInterval);
    Append(text, "%s %lf\n", "SetEleMask", s.elevationMask);
    Append(text, "%s %lf\n", "SetElECNO", s.cn0Mask);

    ControlTimes t{s.startWeek, s.startSeconds, s.endWeek, s.endSeconds, ""};
    const auto startLine = [&] { Append(text, "%s %d %lf\n", "SetStartTime", t.startWeek, t.startSeconds); };
    const auto endLine = [&] { Append(text, "%s %d %lf\n", "SetEndTime", t.endWeek, t.endSeconds); };
    const auto endFromStart = [&](double span) {
        t.endWeek = t.startWeek;
        t.endSeconds = t.startSeconds + span;
        Wrap(t.endWeek, t.endSeconds);
        endLine();
    };
    if (s.production) {
        t.problem = FirstRangeTime(s.firstMfgLog, t.startWeek, t.startSeconds);
        if (!t.problem.empty()) {
            if (stored != nullptr) *stored = t;
            return "";
        }
        const int firstWeek = t.startWeek;
        const double firstSeconds = t.startSeconds;
        t.startSeconds += s.mfgStartOffset;
        if (!Wrap(t.startWeek, t.startSeconds)) {
            t.problem = "Cannot write the control files of " + s.firstMfgLog + ": ";
            Append(t.problem,
                   "the start offset of %d s puts the start time before GPS week 0 (the first range time is "
                   "week %d, %.3f s)",
                   s.mfgStartOffset, firstWeek, firstSeconds);
            if (stored != nullptr) *stored = t;
            return "";
        }
        startLine();
        endFromStart(s.cutTimeHours > 0 ? s.cutTimeHours * 3600 : 3600);
    } else if (s.timeBox) {
        t.problem = FirstRangeTime(s.timeLog, t.startWeek, t.startSeconds);
        if (!t.problem.empty()) {
            if (stored != nullptr) *stored = t;
            return "";
        }
        Wrap(t.startWeek, t.startSeconds);
        startLine();
        if (s.cutTimeHours > 0) {
            endFromStart(s.cutTimeHours * 3600);
        } else if (t.endWeek > 0 && t.endSeconds >= 0) {
            endLine();
        } else {
            endFromStart(3600);
        }
    } else {
        if (t.startWeek > 0 && t.startSeconds >= 0) {
            startLine();
            if (s.cutTimeHours > 0) endFromStart(s.cutTimeHours * 3600);
        }
        if (t.endWeek > 0 && t.endSeconds >= 0 && s.cutTimeHours <= 0) endLine();
    }

    const char* off[2] = {nullptr, nullptr};
    switch (code) {
        case '1': off[0] = "SetUseBD2InRTK false"; off[1] = "SetUseGalInRTK false"; break;
        case '2': off[0] = "SetUseGpsInRTK false"; off[1] = "SetUseGloInRTK false"; break;
        case '3': off[0] = "SetUseGloInRTK false"; off[1] = "SetUseGalInRTK false"; break;
        case '4': off[0] = "SetUseGloInRTK false"; off[1] = "SetUseBD2InRTK false"; break;
        case '5': off[0] = "SetUseGpsInRTK false"; off[1] = "SetUseGalInRTK false"; break;
        default: break;
    }
    for (const char* line : off)
        if (line != nullptr) Append(text, "%s\n", line);
    if (s.rangeH) Append(text, "%s\n", "SETRANGEH");
    if (s.onlyRH) Append(text, "%s\n", "ONLYRANGEH");
    const bool gps = s.gpsRefPrn >= 1 && s.gpsRefPrn <= 32;
    const bool glo = s.gloRefPrn >= 38 && s.gloRefPrn <= 61;
    const bool bds = s.bd2RefPrn >= 161 && s.bd2RefPrn <= 223;
    if (gps || glo || bds) {
        text += "SETREFPRN";
        if (gps) Append(text, " %d", s.gpsRefPrn);
        if (glo) Append(text, " %d", s.gloRefPrn);
        if (bds) Append(text, " %d", s.bd2RefPrn);
        text += "\r\n";
    }
    text += "SETRECEIVERTYPE " + s.baseStation + "\n";
    if (stored != nullptr) *stored = t;
    return text;
}

bool WriteNoiseControlFile(const std::string& path, const NoiseControlSettings& settings, char code,
                           ControlTimes* times) {
    ControlTimes computed;
    const std::string text = NoiseControlText(settings, code, &computed);
    if (times != nullptr) *times = computed;
    if (!computed.problem.empty()) return false;
    std::FILE* file = platform::openFile(path, "w");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

void XyzToBlh(double a, double f, double x, double y, double z, double& latitude, double& longitude,
              double& height) {
    EcefToGeodetic(a, f, x, y, z, latitude, longitude, height);
}

}  // namespace noise
