/*
 * Checks the state that extraction keeps in the one object handed out by TheExtractionState().
 * Values are written through one name and read back through another, position sums are built up
 * and averaged, and the reset functions are called in turn to see what each clears and what it
 * leaves. Since callers share the same object, the fixture resets it around every test, and the
 * tests can run in any order.
 */
#include "app/extraction/extraction_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ExtractionStateTest : public ::testing::Test {
protected:
    // Resetting in TearDown alone would not protect the first test from values left by code
    // outside this fixture.
    void SetUp() override { TheExtractionState().ResetAll(); }
    void TearDown() override { TheExtractionState().ResetAll(); }
};

TEST_F(ExtractionStateTest, OneInstanceStartingAtZero) {
    ExtractionState& s = TheExtractionState();
    EXPECT_EQ(&s, &TheExtractionState());
    EXPECT_EQ(s.LastEpochSeconds, 0.0);
    EXPECT_EQ(s.GenerateFlag, 0);
    EXPECT_EQ(s.LatestRangeEpoch.week, 0);
    EXPECT_EQ(s.NmeaDayState.gga.dayCount, 0);
    EXPECT_TRUE(s.TaskLoadList.empty());
}

TEST_F(ExtractionStateTest, SecondNamesReachTheSameValues) {
    ExtractionState& s = TheExtractionState();
    // Each pair below writes through one name and reads through the other, so a second name that
    // held its own copy would fail.
    s.LastHeaderSeconds = 12.5;
    EXPECT_EQ(s.LastEpochSeconds, 12.5);
    s.FirstFixTime.week = 2200;
    EXPECT_EQ(s.FirstFixEpoch.week, 2200);
    s.PreviousEpochTime.seconds = 3.0;
    EXPECT_EQ(s.LatestRangeEpoch.seconds, 3.0);
    s.RtkFixStatistics.previousCode = 50;
    EXPECT_EQ(s.RtkFixState.previousCode, 50);
    s.LatestGgaEpoch.utc = 123519.0;
    EXPECT_EQ(s.NmeaDayState.LatestGgaEpoch.utc, 123519.0);
}

TEST_F(ExtractionStateTest, PositionSumsAddTogetherAndZeroPerKind) {
    ExtractionState& s = TheExtractionState();
    s.PositionMeanSums[PositionKind::BestPos].Add(40.0, 116.0, 50.0);
    s.PositionMeanSums[PositionKind::BestPos].Add(42.0, 118.0, 52.0);
    s.PositionMeanSums[PositionKind::Gga].Add(1.0, 2.0, 3.0);
    const PositionMeanEntry& best = s.PositionMeanSums[PositionKind::BestPos];
    // Latitude is (40 + 42) / 2 = 41 and height (50 + 52) / 2 = 51; the Gga entry must not mix
    // into either.
    EXPECT_EQ(best.latitudeCount, 2);
    EXPECT_EQ(best.heightCount, 2);
    EXPECT_DOUBLE_EQ(best.MeanLatitude(), 41.0);
    EXPECT_DOUBLE_EQ(best.MeanHeight(), 51.0);
    s.ResetPositionMeanSums(PositionKind::BestPos);
    EXPECT_EQ(s.PositionMeanSums[PositionKind::BestPos].latitudeCount, 0);
    // With a count of zero the mean is NaN, not 0, so an empty sum cannot pass for a real
    // position.
    EXPECT_TRUE(std::isnan(s.PositionMeanSums[PositionKind::BestPos].MeanLatitude()));
    EXPECT_EQ(s.PositionMeanSums[PositionKind::Gga].latitudeCount, 1);
}

TEST_F(ExtractionStateTest, ResetsTouchOnlyWhatTheyName) {
    ExtractionState& s = TheExtractionState();
    // Gives every field checked later a non-zero value, so that a reset shows. It is called again
    // before the second reset because the first has already cleared part of it.
    auto fill = [&] {
        for (DayRollover* r : {&s.NmeaDayState.gga, &s.NmeaDayState.rmc, &s.NmeaDayState.ntr, &s.NmeaDayState.ggaH}) {
            r->dayCount = 2;
            r->previousEpochTime = 86500.0;
        }
        s.LatestGgaEpoch = {86500.0, 1.0};
        s.LatestRangeEpoch = {2200, 5.0};
        s.LastBestPosition.latitude = 40.0;
        s.RtkFixState.hasPreviousCode = true;
    };
    fill();
    s.ResetAfterLogRun();
    EXPECT_EQ(s.NmeaDayState.gga.dayCount, 0);
    EXPECT_EQ(s.NmeaDayState.gga.previousEpochTime, 0.0);
    EXPECT_EQ(s.NmeaDayState.rmc.dayCount, 0);
    EXPECT_EQ(s.LatestGgaEpoch.time, 0.0);
    EXPECT_EQ(s.NmeaDayState.ntr.dayCount, 2);  // never reset between logs
    EXPECT_EQ(s.NmeaDayState.ggaH.dayCount, 2);
    EXPECT_EQ(s.LatestRangeEpoch.week, 2200);

    fill();
    s.ResetAtEndOfProcessing();
    // This is where the two resets differ: the gga day count survives here, while ResetAfterLogRun
    // clears it.
    EXPECT_EQ(s.NmeaDayState.gga.dayCount, 2);
    EXPECT_EQ(s.NmeaDayState.rmc.dayCount, 0);
    EXPECT_EQ(s.LatestGgaEpoch.utc, 0.0);

    s.ResetLatestRangeEpoch();
    EXPECT_EQ(s.LatestRangeEpoch.week, 0);
    EXPECT_EQ(s.LatestRangeEpoch.seconds, 0.0);
    s.ResetRtkFixState();
    EXPECT_FALSE(s.RtkFixState.hasPreviousCode);
    EXPECT_EQ(s.LastBestPosition.latitude, 40.0);  // never reset by runs

    s.ResetAll();
    EXPECT_EQ(s.LastBestPosition.latitude, 0.0);
    EXPECT_EQ(s.NmeaDayState.ntr.dayCount, 0);
}

TEST_F(ExtractionStateTest, ResetAllClosesSeriesFiles) {
    ExtractionState& s = TheExtractionState();
    // The test hands its stream over to the state and does not close it itself.
    s.RangeCheckedSeries[5].stream = std::tmpfile();
    s.RangeCheckedSeries[5].previousSeconds = 9.0;
    ASSERT_NE(s.RangeCheckedSeries[5].stream, nullptr);
    s.ResetAll();
    EXPECT_EQ(s.RangeCheckedSeries[5].stream, nullptr);
    EXPECT_EQ(s.RangeCheckedSeries[5].previousSeconds, 0.0);
}

}  // namespace
