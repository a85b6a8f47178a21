/*
 * Checks the conversions between geodetic, Gauss plane and earth-centred coordinates on the WGS 84
 * ellipsoid. The plane tests compare one known point and then feed the result of BlhToGauss back
 * through GaussToBlh. The earth-centred round trip starts from toEcef, a closed formula written
 * out here, so an error shared by two library functions cannot cancel out in it.
 */
#include "app/extraction/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double a = kWgs84SemiMajorAxis;
constexpr double f = kWgs84Flattening;

void toEcef(double latDeg, double lonDeg, double h, double& x, double& y, double& z) {
    const double e2 = 2 * f - f * f;
    const double lat = latDeg * M_PI / 180, lon = lonDeg * M_PI / 180;
    // n is the radius of curvature in the prime vertical; along the polar axis it has to be scaled
    // by 1 - e2.
    const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    x = (n + h) * std::cos(lat) * std::cos(lon);
    y = (n + h) * std::cos(lat) * std::sin(lon);
    z = (n * (1 - e2) + h) * std::sin(lat);
}

TEST(BlhToGauss, OnTheCentralMeridianOfAThreeDegreeZone) {
    double e = 0, n = 0;
    BlhToGauss(a, f, 30.0, 114.0, 0.0, e, n, 3);
    EXPECT_NEAR(e, 500000.0, 1e-6);
    EXPECT_NEAR(n, 3320113.398, 0.01);  // meridian arc of 30 degrees on this ellipsoid
}

TEST(GaussToBlh, InvertsBlhToGaussWithTheZoneNumberInFront) {
    struct Case {
        double lat, lon;
        int width, zone;
    };
    for (Case c : {Case{30.5, 114.8, 3, 38}, Case{-33.9, 151.2, 3, 50}, Case{40.0, 116.3, 6, 20}}) {
        double e = 0, n = 0;
        BlhToGauss(a, f, c.lat, c.lon, 0.0, e, n, c.width);
        double lat = 0, lon = 0;
        // The zone number goes into the millions of the easting: longitude 114.8 with width 3 lies
        // in zone 38, central meridian 114, so 38000000 is added.
        GaussToBlh(a, f, e + c.zone * 1000000.0, n, 0.0, lat, lon, c.width);
        EXPECT_NEAR(lat, c.lat, 1e-7);
        EXPECT_NEAR(lon, c.lon, 1e-7);
    }
}

TEST(EcefToGeodetic, RoundTripAndLongitudeRange) {
    struct Case {
        double lat, lon, h;
    };
    for (Case c : {Case{30.0, 114.0, 100.0}, Case{-45.5, -70.25, 2500.0}, Case{89.9, 10.0, -20.0}, Case{0.0, 180.0, 0.0}}) {
        double x, y, z;
        toEcef(c.lat, c.lon, c.h, x, y, z);
        double lat = 0, lon = 0, h = 0;
        EcefToGeodetic(a, f, x, y, z, lat, lon, h);
        EXPECT_NEAR(lat, c.lat, 1e-8);
        // Longitudes come back in the range 0 to 360, so -70.25 is expected as 289.75.
        EXPECT_NEAR(lon, c.lon < 0 ? c.lon + 360 : c.lon, 1e-8);
        EXPECT_NEAR(h, c.h, 1e-3);
    }
}

TEST(EcefToGeodetic, PointsOnThePolarAxis) {
    const double b = a * (1 - f);
    double lat = 0, lon = 0, h = 0;
    EcefToGeodetic(a, f, 0.0, 0.0, b + 10.0, lat, lon, h);
    EXPECT_EQ(lat, 90.0);
    EXPECT_NEAR(h, 10.0, 1e-3);
    EcefToGeodetic(a, f, 0.0, 0.0, -(b + 10.0), lat, lon, h);
    EXPECT_EQ(lat, -90.0);
    EXPECT_NEAR(h, 10.0, 1e-3);
}

}  // namespace
