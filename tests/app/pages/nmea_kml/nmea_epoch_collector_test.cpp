// The NMEA epoch collector the "Nema" page carries: sentences of one epoch
// gathered into one record, a new epoch announced to the callback, and the
// record printed as three lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/pages/nmea_kml/nmea_epoch_collector.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

int epochsSeen = 0;
double lastEpochTime = 0;
void CountEpoch(NmeaEpochCollector& c) {
    ++epochsSeen;
    lastEpochTime = c.m_time;
}

TEST(NmeaEpochCollectorTest, ClassifiesBySentenceAndSeparators) {
    NmeaEpochCollector c;
    EXPECT_EQ(c.Classify("$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,*56"), 1);
    EXPECT_EQ(c.Classify("$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.012,,120419,,,A,V*0B"), 0);  // 14 separators
    EXPECT_EQ(c.Classify("$GPRMC,003956.00,A,4552.65403,S,17030.00668,E,0.012,,120419,,,A*0B"), 2);
    EXPECT_EQ(c.Classify("$GPGSV,1,1,01,05,40,083,46*7E"), 10);
    EXPECT_EQ(c.Classify("$BDGSV,1,1,02,161,40,083,46,162,10,100,*7E"), 12);
    EXPECT_EQ(c.Classify("$GLGSV,1,1,01,65,40,083,46*7E"), 0);
    EXPECT_EQ(c.Classify("GPGGA,1,2"), 0);
    EXPECT_EQ(c.Classify("$GPGGAX,1"), 0);
}

TEST(NmeaEpochCollectorTest, GathersOneEpochAndAnnouncesTheNext) {
    NmeaEpochCollector c;
    for (int i = 0; i < NmeaEpochCollector::kSlots; ++i) ASSERT_EQ(c.m_gpsSnr[i], -1);
    c.m_callback = &CountEpoch;
    epochsSeen = 0;
    EXPECT_EQ(c.Feed("$GNGGA,003956.00,4552.65403,S,17030.00668,W,4,12,0.64,14.2,M,1.8,M,,*56"), 1);
    EXPECT_EQ(c.Feed("$GPRMC,003956.00,A,4552.65403,S,17030.00668,W,0.012,,120419,,,A*0B"), 1);
    // A first BDS message clears the BDS slots, so it comes before the GPS
    // sentence that names a BDS satellite.
    EXPECT_EQ(c.Feed("$BDGSV,1,1,01,162,10,100,41*7E"), 1);
    EXPECT_EQ(c.Feed("$GPGSV,2,1,05,05,40,083,46,13,10,200,,105,20,300,33*7E"), 1);
    EXPECT_EQ(c.Feed("$GPVTG,1,2*00"), 0);
    EXPECT_EQ(epochsSeen, 0);
    EXPECT_DOUBLE_EQ(c.m_time, 39 * 60 + 56.0);
    EXPECT_NEAR(c.m_latitude, -45.877567167, 1e-9);
    EXPECT_NEAR(c.m_longitude, -170.500111333, 1e-9);
    EXPECT_NEAR(c.m_height, 16.0, 1e-9);
    EXPECT_EQ(c.m_quality, 4);
    EXPECT_EQ(c.m_satellites, 12u);
    EXPECT_EQ(c.m_year, 2019);
    EXPECT_EQ(c.m_month, 4);
    EXPECT_EQ(c.m_day, 12);
    EXPECT_EQ(c.m_gpsSnr[4], 46);
    EXPECT_EQ(c.m_gpsElevation[4], 40);
    EXPECT_EQ(c.m_gpsAzimuth[4], 83);
    EXPECT_EQ(c.m_gpsSnr[12], 0);   // empty SNR
    EXPECT_EQ(c.m_bdsSnr[5], 33);   // PRN 105 in a GPS sentence
    EXPECT_EQ(c.m_bdsSnr[1], 41);   // PRN 162 in a BDS sentence
    EXPECT_EQ(c.m_flags, 13u);  // the RMC of the same second sets no flag
    EXPECT_EQ(c.Feed("$GNGGA,003957.00,4552.65403,S,17030.00668,W,4,12,0.64,14.2,M,1.8,M,,*56"), 1);
    EXPECT_EQ(epochsSeen, 1);
    EXPECT_DOUBLE_EQ(lastEpochTime, 39 * 60 + 56.0);
    EXPECT_EQ(c.m_flags, 1u);
}

TEST(NmeaEpochCollectorTest, PrintsTheRecord) {
    testsupport::TempFolder dir;
    NmeaEpochCollector c;
    c.Feed("$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,*56");
    c.Feed("$GPGSV,1,1,01,05,40,083,46*7E");
    c.m_epochFile = std::fopen(dir.file("e.txt").c_str(), "wb");
    c.m_gpsSnrFile = std::fopen(dir.file("g.txt").c_str(), "wb");
    c.m_bdsSnrFile = std::fopen(dir.file("b.txt").c_str(), "wb");
    PrintNmeaEpoch(c);
    for (std::FILE* f : {c.m_epochFile, c.m_gpsSnrFile, c.m_bdsSnrFile}) std::fclose(f);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("e.txt")),
              " 2396.000 -45.87756717  170.50011133     16.000   0.640    0.000 1 12\n");
    std::string gps;
    for (int i = 0; i < 32; ++i) gps += i == 4 ? " 46 " : "NaN ";
    EXPECT_EQ(testsupport::readWholeFile(dir.file("g.txt")), gps + "\n");
    std::string bds;
    for (int i = 0; i < 12; ++i) bds += "NaN ";
    EXPECT_EQ(testsupport::readWholeFile(dir.file("b.txt")), bds + "\n");
}

}  // namespace
