// Coordinate conversions of the extraction and the pages: geodetic position
// to Gauss-Krueger plane coordinates and back (transverse Mercator series,
// scale factor 1, no zone number in front of the easting), and Earth-centred
// Cartesian coordinates to geodetic ones. Angles in decimal degrees, lengths
// in metres. `a` is the semi-major axis, `f` the flattening (callers pass
// 6378137.0 and 0.00335281006247).
#pragma once

inline constexpr double kWgs84SemiMajorAxis = 6378137.0;
inline constexpr double kWgs84Flattening = 0.00335281006247;

// Zone width 3 or 6 (degrees). The height is not used.
void BlhToGauss(double a, double f, double latitude, double longitude, double height, double& easting,
                double& northing, int zoneWidth);

// The inverse; the zone number is taken from the easting's millions.
void GaussToBlh(double a, double f, double easting, double northing, double height, double& latitude,
                double& longitude, int zoneWidth);

// Longitude 0 to 360. At most 20 steps of the latitude iteration. A point on
// the polar axis gives latitude +90 or -90 and the height above the pole.
void EcefToGeodetic(double a, double f, double x, double y, double z, double& latitude, double& longitude,
                    double& height);
