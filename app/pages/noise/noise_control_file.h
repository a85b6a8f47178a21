// control.txt, the keyword file the noise processor Trevanik reads from its
// current folder, and the conversion of Earth-centred X, Y, Z into latitude,
// longitude and height for coordinate rows typed as X, Y, Z.
//
// control.txt is written in text mode: every line ends on disk in CR LF,
// the "SETREFPRN" line (written with its own CR LF) in CR CR LF.
#pragma once

#include <string>

namespace noise {

// What the writer reads of the "Noise" page when it writes one file.
struct NoiseControlSettings {
    int sceneRow = 0;           // "Scene": 0 "Static", 1 "Dynamic", -1 none
    int refStationRow = -1;     // selected rows of the two station combos (-1 none)
    int initStationRow = -1;
    std::string baseStation;    // text of the selected "BaseStation" row ("" when none)
    double refLatitude = 0, refLongitude = 0, refHeight = 0;
    double initLatitude = 0, initLongitude = 0, initHeight = 0;
    int matchedInterval = 10;
    double elevationMask = 5;
    double cn0Mask = 20;
    int startWeek = 0;
    double startSeconds = 0;
    int endWeek = 0;
    double endSeconds = 0;
    double cutTimeHours = 24;
    // A production job: the start is the first range time of firstMfgLog
    // plus mfgStartOffset seconds. A start past the end of its week moves
    // into the weeks after, one before the start of its week into the weeks
    // before (never below week 0), so its seconds are in [0, 604800).
    bool production = false;
    std::string firstMfgLog;
    int mfgStartOffset = 120;
    // Box "Time": the start is the first range time of timeLog (the rover of
    // the job being written; "" when the job has none, which counts as a log
    // that cannot be read).
    bool timeBox = false;
    std::string timeLog;
    bool rangeH = false;   // box "RH-R"
    bool onlyRH = false;   // box "OnlyRH"
    int gpsRefPrn = 0, gloRefPrn = 0, bd2RefPrn = 0;
};

// The week and seconds the writer computed (it stores them in the page).
struct ControlTimes {
    int startWeek = 0;
    double startSeconds = 0;
    int endWeek = 0;
    double endSeconds = 0;
    // Why no control file can be written of these settings; "" when one can:
    // the log the start time comes from was not read whole ("Cannot read all
    // of the log ...", "The log ... changed while it was read"), or the
    // production start offset puts the start before GPS week 0.
    std::string problem;
};

// The text of control.txt for the system-pair code ('1' to '5'; any other
// switches no system off), as the program writes it (line feeds before
// their text-mode translation). `times` receives the time values.
std::string NoiseControlText(const NoiseControlSettings& settings, char systemPairCode, ControlTimes* times = nullptr);

// Creates or empties the file and writes NoiseControlText in text mode;
// false (nothing written) when the file cannot be created, or when the
// text cannot be had (`times->problem` says why).
bool WriteNoiseControlFile(const std::string& path, const NoiseControlSettings& settings, char systemPairCode,
                           ControlTimes* times = nullptr);

// WGS 84 as the noise run uses it.
inline constexpr double kNoiseSemiMajorAxis = 6378137.0;
inline constexpr double kNoiseFlattening = 1.0 / 298.257223563;

// Earth-centred X, Y, Z (unit of a) to latitude and longitude in degrees
// (0 <= longitude < 360) and height. A point on the polar axis gets the
// pole's latitude (+90 above the equator plane, -90 below) and its height
// above the pole.
void XyzToBlh(double a, double f, double x, double y, double z, double& latitude, double& longitude,
              double& height);

}  // namespace noise
