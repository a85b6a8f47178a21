/*
 * Builds the log text in memory, one epoch a second. Each epoch draws from a single noise
 * generator, formats the values into fields and hands them to the fixture writer, which adds the
 * check values. BESTPOSA and GPGGA share one noisy solution, while PSRPOSA gets its own coarser
 * one. The generator starts afresh in each call, so the same arguments give the same noise again.
 */
#include "tests/support/example_log.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tests/support/fixture_writer.h"

#ifndef GW_SOURCE_DIR_DEFAULT
#define GW_SOURCE_DIR_DEFAULT ""
#endif

namespace testsupport {

namespace {

constexpr int kWeek = 2340;
constexpr double kFirstSecond = 194400.0;  // Tuesday 06:00:00 GPS time
constexpr int kLeapSeconds = 18;
constexpr double kUndulation = -12.3;
constexpr double kMetresPerDegree = 111320.0;

// A small linear congruential generator: the same noise on every machine.
class Noise {
public:
    // Uniform in [-1, 1).
    double next() {
        // Unsigned overflow wraps, which gives the generator its modulus of 2^64. The top 53 bits
        // fit a double exactly; divided by 2^52 they lie in [0, 2), and subtracting 1 moves them
        // to [-1, 1).
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }

private:
    std::uint64_t state_ = 20240320;
};

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Degrees as NMEA "ddmm.mmmmmmm" (or "dddmm..." with three degree digits).
std::string nmeaAngle(double degrees, int degreeDigits) {
    // Expects degrees of zero or more. 30.527946213 splits into 30 and 31.67677278 minutes and
    // gives "3031.67677278"; the width of 11 keeps the leading zero of minutes below 10.
    const double whole = std::floor(degrees);
    const double minutes = (degrees - whole) * 60.0;
    char text[64];
    std::snprintf(text, sizeof text, "%0*d%011.8f", degreeDigits, static_cast<int>(whole), minutes);
    return text;
}

// `height` above the ellipsoid: the log's height field is above the geoid,
// and the height field plus the undulation gives it back.
std::vector<std::string> positionBody(const char* type, double lat, double lon, double height, double sigma,
                                      int satellites, int used) {
    // An ellipsoidal height of 25.1234 m with the undulation of -12.3 m is written as 37.4234.
    return {"SOL_COMPUTED", type, fixed(lat, 11), fixed(lon, 11), fixed(height - kUndulation, 4), fixed(kUndulation, 4),
            "WGS84", fixed(sigma, 4), fixed(sigma * 0.9, 4), fixed(sigma * 2.1, 4), "\"0\"", "1.000", "0.000",
            std::to_string(satellites), std::to_string(used), std::to_string(used), std::to_string(used - 2),
            "00", "01", "00", "33"};
}

}  // namespace

std::string ExampleStaticLog(const ExampleLogPoint& point, int epochs) {
    Noise noise;
    std::string log;
    // Meridians draw together towards the poles, so a degree of longitude is shorter: about 95 900
    // m at latitude 30.53.
    const double metresPerDegreeLon = kMetresPerDegree * std::cos(point.latitude * M_PI / 180.0);
    for (int i = 0; i < epochs; ++i) {
        const double seconds = kFirstSecond + i;
        LongHeader header;
        header.sequence = 0;
        header.idle = "72.5";
        header.week = kWeek;
        header.seconds = fixed(seconds, 3);
        header.receiverStatus = "02000020";
        header.reserved = "b1f6";
        header.version = "16809";
        // The rounded draw is -1, 0 or 1, hence 23 to 25 satellites. An epoch takes seven draws in
        // a fixed order; adding or moving one changes the values after it.
        const int satellites = 24 + static_cast<int>(std::lround(noise.next()));
        const int used = satellites - 2;

        // RTK fixed: centimetre noise
        const double rtkLat = point.latitude + noise.next() * 0.008 / kMetresPerDegree;
        const double rtkLon = point.longitude + noise.next() * 0.008 / metresPerDegreeLon;
        const double rtkHeight = point.height + noise.next() * 0.015;
        log += LongHeaderLine("BESTPOSA", header,
                              positionBody("NARROW_INT", rtkLat, rtkLon, rtkHeight, 0.0102, satellites, used));

        // single point: metre noise
        const double psrLat = point.latitude + noise.next() * 1.2 / kMetresPerDegree;
        const double psrLon = point.longitude + noise.next() * 1.2 / metresPerDegreeLon;
        const double psrHeight = point.height + noise.next() * 2.5;
        log += LongHeaderLine("PSRPOSA", header,
                              positionBody("SINGLE", psrLat, psrLon, psrHeight, 1.2130, satellites, used));

        // the same RTK solution as a GGA sentence, stamped in UTC
        const int utc = static_cast<int>(seconds - kLeapSeconds) % 86400;
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", utc / 3600, utc / 60 % 60, utc % 60);
        log += NmeaSentence({"GPGGA", time, nmeaAngle(rtkLat, 2), "N", nmeaAngle(rtkLon, 3), "E", "4",
                             std::to_string(used), "0.8", fixed(rtkHeight - kUndulation, 4), "M",
                             fixed(kUndulation, 4), "M", "1.0", "0000"});
    }
    return log;
}

std::string SourceDir() { return GW_SOURCE_DIR_DEFAULT; }

}  // namespace testsupport
