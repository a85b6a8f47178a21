// XyzToBlh against PROJ's cs2cs (geocentric to geographic, WGS 84) on
// points of the equator, both poles, high and negative heights and the four
// quadrants: agreement to 1e-8 degrees and 1 mm. The conversion stops its
// latitude iteration once tan(latitude) moves by at most 1e-8, which leaves
// up to about 6e-9 degrees (under a millimetre on the ground); 1e-9 degrees
// would ask for more steps than the conversion takes. Skips when cs2cs is
// absent.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/pages/noise/noise_control_file.h"
#include "platform/base/files.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

constexpr const char* kCs2cs = "/usr/bin/cs2cs";

struct Point {
    double x, y, z;
};

// PROJ's longitude, latitude and height of each point.
bool RunCs2cs(const std::vector<Point>& points, const testsupport::TempFolder& dir,
              std::vector<std::vector<double>>& out) {
    std::string input;
    char line[128];
    for (const Point& p : points) {
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", p.x, p.y, p.z);
        input += line;
    }
    const std::string in = dir.file("in.txt");
    const std::string result = dir.file("out.txt");
    testsupport::writeWholeFile(in, input);
    std::vector<std::string> words = {kCs2cs, "-f", "%.12f", "+proj=geocent", "+datum=WGS84", "+to",
                                      "+proj=latlong", "+datum=WGS84"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, result.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, kCs2cs, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::istringstream text(testsupport::readWholeFile(result));
    for (std::string row; std::getline(text, row);) {
        std::istringstream fields(row);
        double lon = 0, lat = 0, h = 0;
        if (!(fields >> lon >> lat >> h)) return false;
        out.push_back({lon, lat, h});
    }
    return out.size() == points.size();
}

TEST(XyzToBlh, TheSpecialPointsOfTheEquator) {
    struct Case {
        Point p;
        double latitude, longitude, height;
    };
    const Case cases[] = {
        {{6378137, 0, 0}, 0, 0, 0},
        {{0, 6378137, 0}, 0, 90, 0},
        {{0, -6378137, 0}, 0, 270, 0},
        {{-6378137, 0, 0}, 0, 180, 0},
    };
    for (const Case& c : cases) {
        double lat = -1, lon = -1, h = -1;
        noise::XyzToBlh(6378137, 1 / 298.257223563, c.p.x, c.p.y, c.p.z, lat, lon, h);
        EXPECT_NEAR(lat, c.latitude, 1e-12);
        EXPECT_NEAR(lon, c.longitude, 1e-12);
        EXPECT_NEAR(h, c.height, 1e-6);
    }
}

// At orbit height PROJ's one-step formula is off by decimetres; the
// iteration's values, checked against a fully converged iteration.
TEST(XyzToBlh, OrbitHeight) {
    double lat = 0, lon = 0, h = 0;
    noise::XyzToBlh(noise::kNoiseSemiMajorAxis, noise::kNoiseFlattening, 16000000, 12000000, 17000000, lat, lon, h);
    EXPECT_NEAR(lat, 40.41060486864142, 1e-8);
    EXPECT_NEAR(lon, 36.869897645844, 1e-9);
    EXPECT_NEAR(h, 19879642.011142135, 1e-3);
}

TEST(XyzToBlh, AgreesWithProj) {
    if (!platform::fileExists(kCs2cs)) GTEST_SKIP() << "PROJ's cs2cs is not installed (Debian package proj-bin)";
    const double b = 6356752.314245179;  // polar semi-axis of WGS 84
    const std::vector<Point> points = {
        {6378137, 0, 0},                       // equator, Greenwich
        {0, 6378137, 0},                       // equator, 90 E
        {-6378137, 0, 0},                      // equator, 180
        {0, -6378137, 0},                      // equator, 90 W
        {6378137 + 1000, 0, 0},                // above the equator
        {0, 0, b},                             // North Pole
        {0, 0, -b - 1234.5},                   // South Pole, above it
        {0, 0, b - 2500},                      // North Pole, below it
        {3194419.145, 3194419.145, 4487348.409},   // 45 N 45 E
        {-2000000, 3000000, -5000000},             // x < 0, y > 0, south
        {-2123456.789, -4567890.123, 3890123.456}, // x < 0, y < 0, north
        {4000000.5, -3000000.25, -3500000.75},     // x > 0, y < 0, south
        {1000000, 2000000, 6300000},               // near the pole
        {4510000, 1000000, 4450000},               // about 46 km up
        {-4000000, -3500000, 3900000},             // about 220 km up
        {3500000, 4500000, -2200000},              // below the ellipsoid
        {-1500000, 200000, -6000000},              // deep southern latitude, below ground
    };
    testsupport::TempFolder dir;
    std::vector<std::vector<double>> proj;
    ASSERT_TRUE(RunCs2cs(points, dir, proj));
    for (std::size_t i = 0; i < points.size(); ++i) {
        double lat = 0, lon = 0, h = 0;
        noise::XyzToBlh(noise::kNoiseSemiMajorAxis, noise::kNoiseFlattening, points[i].x, points[i].y, points[i].z,
                        lat, lon, h);
        double projLon = proj[i][0];
        if (projLon < 0) projLon += 360;
        EXPECT_GE(lon, 0.0) << i;
        EXPECT_LT(lon, 360.0) << i;
        const bool onAxis = points[i].x == 0 && points[i].y == 0;
        if (!onAxis) {
            EXPECT_NEAR(lon, projLon, 1e-9) << i;
        }
        EXPECT_NEAR(lat, proj[i][1], 1e-8) << i;
        EXPECT_NEAR(h, proj[i][2], 1e-3) << i;
    }
}

}  // namespace
