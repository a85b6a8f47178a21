/*
 * Converts positions between geodetic angles, Gauss-Krueger plane coordinates and Earth-centred
 * Cartesian coordinates. The three functions are independent, keep no state and hand back their
 * results through reference parameters. The plane conversions use power series in the distance
 * from a zone's central meridian, while the Cartesian one iterates on the tangent of the latitude.
 * BlhToGauss returns an easting without a zone number, but GaussToBlh takes the zone from the
 * millions, so a round trip needs zone * 1000000 added to the easting in between.
 */
#include "app/extraction/coordinates.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943334;
constexpr double kRadToDeg = 57.295779513082195;

}  // namespace

void BlhToGauss(double a, double f, double latitude, double longitude, double /*height*/, double& easting,
                double& northing, int zoneWidth) {
    const double e2 = 2 * f - f * f;
    const double ep2 = e2 / (1 - e2);
    double L = longitude;
    if (longitude < 0 || (zoneWidth == 3 && longitude < 1.5)) L = 180 - longitude;
    double L0 = 0;
    // The integer part is taken in floating point: the same value as an int
    // conversion for every real longitude, and no overflow for an infinite or
    // huge one read from a damaged line.
    if (zoneWidth == 3) {
        // Three-degree zones are centred on multiples of 3, six-degree zones on 3, 9, 15 and so
        // on. Longitude 114.6 gives 3 * (37 + 1) = 114 here and 6 * 19 + 3 = 117 below. Any other
        // width leaves the central meridian at 0.
        L0 = 3 * (std::trunc((L - 1.5) / 3) + 1);
    } else if (zoneWidth == 6) {
        L0 = 6 * std::trunc(L / 6) + 3;
    }
    const double B = latitude * kDegToRad;
    const double sinB = std::sin(B);
    const double cosB = std::cos(B);
    const double tanB = std::tan(B);
    const double N = a / std::sqrt(1 - e2 * sinB * sinB);
    const double T = tanB * tanB;
    const double C = ep2 * cosB * cosB;
    // The distance from the central meridian in radians, scaled by cosB. The series below stop at
    // its sixth power, so they are accurate only while it is small, as it is inside a zone.
    const double A = cosB * (L - L0) * kDegToRad;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    // Length of the meridian arc from the equator to the latitude; it is negative in the south,
    // and so is the northing.
    const double M = a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * B -
                          (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * B) +
                          (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * B) - (35 * e6 / 3072) * std::sin(6 * B));
    const double A2 = A * A;
    const double A3 = A2 * A;
    const double A4 = A3 * A;
    const double A5 = A4 * A;
    const double A6 = A5 * A;
    // On the central meridian A is 0, which leaves an easting of exactly 500000 and a northing of
    // M.
    easting = N * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * ep2) * A5 / 120) + 500000;
    northing = M + N * tanB *
                       (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                        (61 - 58 * T + T * T + 600 * C - 330 * ep2) * A6 / 720);
}

void GaussToBlh(double a, double f, double easting, double northing, double /*height*/, double& latitude,
                double& longitude, int zoneWidth) {
    const double e2 = 2 * f - f * f;
    const double ep2 = e2 / (1 - e2);
    // Easting 39448000 gives zone 39, central meridian 117 for width 3, and an offset of -52000
    // from the false easting 39500000.
    const int zone = static_cast<int>(easting / 1000000);
    double L0 = 0;
    if (zoneWidth == 3) {
        L0 = 3.0 * zone;
    } else if (zoneWidth == 6) {
        L0 = 6.0 * (zone - 1) + 3;
    }
    const double falseEasting = zone * 1000000.0 + 500000.0;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double mu = northing / (a * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
    const double r = std::sqrt(1 - e2);
    const double e1 = (1 - r) / (1 + r);
    // The latitude on the central meridian whose arc length equals the northing; the series below
    // correct it for the offset D.
    const double phi1 = mu + (3 * e1 / 2 - 27 * e1 * e1 * e1 / 32) * std::sin(2 * mu) +
                        (21 * e1 * e1 / 16 - 55 * e1 * e1 * e1 * e1 / 32) * std::sin(4 * mu) +
                        (151 * e1 * e1 * e1 / 96) * std::sin(6 * mu) + (1097 * e1 * e1 * e1 * e1 / 512) * std::sin(8 * mu);
    const double s = std::sin(phi1);
    const double c = std::cos(phi1);
    const double t = std::tan(phi1);
    const double N1 = a / std::sqrt(1 - e2 * s * s);
    const double R1 = a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
    const double T1 = t * t;
    const double C1 = ep2 * c * c;
    const double D = (easting - falseEasting) / N1;
    const double D2 = D * D;
    const double D3 = D2 * D;
    const double D4 = D3 * D;
    const double D5 = D4 * D;
    const double D6 = D5 * D;
    const double lat = phi1 - (N1 * t / R1) *
                                  (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * ep2) * D4 / 24 +
                                   (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * ep2 - 3 * C1 * C1) * D6 / 720);
    const double lon = (D - (1 + 2 * T1 + C1) * D3 / 6 +
                        (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * ep2 + 24 * T1 * T1) * D5 / 120) /
                       c;
    latitude = lat * kRadToDeg;
    // L0 is already in degrees, so only the series result is converted.
    longitude = L0 + lon * kRadToDeg;
}

void EcefToGeodetic(double a, double f, double x, double y, double z, double& latitude, double& longitude,
                    double& height) {
    const double e2 = 2 * f - f * f;
    const double ep2 = e2 / (1 - e2);
    longitude = std::atan2(y, x) * kRadToDeg;
    if (longitude < 0) longitude += 360;
    const double p = std::sqrt(x * x + y * y);
    if (p == 0) {
        // On the polar axis the iteration would divide by zero.
        latitude = z < 0 ? -90.0 : 90.0;
        // The subtracted term is the polar semi-axis, about 6356752 m for the WGS84 values. The
        // Earth's centre also lands here and gives latitude 90 with minus that length as height.
        height = std::fabs(z) - a * std::sqrt(1 - e2);
        return;
    }
    double t = z / p;
    const double k = a * e2 / std::sqrt(1 - e2);
    for (int step = 0; step < 20; ++step) {
        // t is the tangent of the latitude. This is the relation tan(lat) = (z + e2 * N *
        // sin(lat)) / p with N written in terms of t, so each step needs no trigonometric call.
        const double next = z / p + k / p * t / std::sqrt(1 + ep2 + t * t);
        const double change = std::fabs(next - t);
        t = next;
        // The limit applies to the tangent, not to an angle. After 20 steps the latest value is
        // used even if the limit was not met.
        if (change <= 0.00000001) break;
    }
    const double lat = std::atan(t);
    const double s = std::sin(lat);
    const double N = a / std::sqrt(1 - e2 * s * s);
    latitude = lat * kRadToDeg;
    height = p / std::cos(lat) - N;
}
