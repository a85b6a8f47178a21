// The maker's 0x55 0xAA frames: accepted lengths, the sum, and the record
// fields that depend on the frame's version and length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "decoder/core/bin55.h"
#include "decoder/core/stream_decoder.h"
#include "tests/decoder/core/record_feed.h"

namespace {

using namespace sarnel;
using sarneltest::feed;
using sarneltest::Records;

constexpr double kDeg = 0.017453292519943295;

using Frame = sarneltest::Bin55Frame;

template <typename T>
T at(const Records& r, std::size_t i, std::size_t offset) {
    return bin55Field<T>(*static_cast<const Bin55Record*>(r[i].data), offset);
}

class Bin55 : public ::testing::Test {
protected:
    std::unique_ptr<StreamDecoder> d = std::make_unique<StreamDecoder>();
};

TEST_F(Bin55, BaseFrameGivesARecordWhateverTheFilter) {
    d->setOutMsgId(1);
    Frame f(231, 41234);
    f.put<std::uint32_t>(14, 345600250).put<float>(114, 90.0f).put<float>(126, 1.5f).put<float>(162, 2.25f);
    Records r = feed(*d, f.sealed());
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 90u);
    EXPECT_EQ(at<std::uint32_t>(r, 0, 0), 412u);
    EXPECT_EQ(at<std::uint16_t>(r, 0, 3088), 34);
    EXPECT_DOUBLE_EQ(at<double>(r, 0, 16), 345600.25);
    EXPECT_EQ(at<double>(r, 0, 24), static_cast<double>(90.0f) * kDeg);
    EXPECT_EQ(at<double>(r, 0, 48), 1.5);
    EXPECT_EQ(at<float>(r, 0, 172), 2.25f);
    EXPECT_EQ(std::memcmp(static_cast<const std::uint8_t*>(r[0].data) + 2152,
                          static_cast<const std::uint8_t*>(r[0].data) + 16, 8),
              0);
    std::uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    ASSERT_EQ(d->getMsgs(ids, SARNEL_MIN_ID_ENTRIES), 1u);
    EXPECT_EQ(ids[0], 90u);
}

TEST_F(Bin55, OtherAcceptedLengthIsConsumedWithoutRecord) {
    Records r = feed(*d, Frame(15, 0).sealed() + Frame(231, 41300).sealed());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(at<std::uint32_t>(r, 0, 0), 413u);
}

TEST_F(Bin55, BadHeaderOrSumCostsOneByte) {
    std::string badLength = Frame(231, 0).sealed();
    badLength[2] = 0x10;
    std::string badSum = Frame(231, 0).sealed();
    badSum.back() = static_cast<char>(badSum.back() + 1);
    std::string good = Frame(231, 40000).sealed();
    Records r = feed(*d, badLength + badSum + good);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(at<std::uint32_t>(r, 0, 0), 400u);
}

TEST_F(Bin55, VersionChoosesBetweenRealAndIntegerPositions) {
    Frame old(231, 41200);
    old.put<double>(66, 30.0).put<double>(74, 12.5).put<double>(82, 120.0).put<double>(206, 6.5);
    Frame recent(231, 41300);
    recent.put<std::int32_t>(66, 300000000).put<float>(70, 12.5f).put<std::int32_t>(74, 1200000000);
    recent.put<std::uint32_t>(202, 0x1C).put<std::uint8_t>(210, 77);
    Records r = feed(*d, old.sealed() + recent.sealed());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(at<double>(r, 0, 1440), 30.0 * kDeg);
    EXPECT_EQ(at<double>(r, 0, 1448), 12.5);
    EXPECT_EQ(at<double>(r, 0, 1456), 120.0 * kDeg);
    EXPECT_EQ(at<std::uint32_t>(r, 0, 3072), 7u);  // nearest of 6.5
    EXPECT_EQ(at<std::uint8_t>(r, 0, 3097), 0);
    EXPECT_EQ(at<double>(r, 1, 1440), 300000000 * 1e-7 * kDeg);
    EXPECT_EQ(at<double>(r, 1, 1448), 12.5);
    EXPECT_EQ(at<double>(r, 1, 1456), 1200000000 * 1e-7 * kDeg);
    EXPECT_EQ(at<std::uint32_t>(r, 1, 3072), 0x1Cu);
    EXPECT_EQ(at<std::uint8_t>(r, 1, 2012), 1);  // bit 2 of the status word
    EXPECT_EQ(at<std::uint8_t>(r, 1, 2013), 1);  // bit 3
    EXPECT_EQ(at<std::uint8_t>(r, 1, 2259), 1);  // bit 4
    EXPECT_EQ(at<std::uint8_t>(r, 1, 3097), 77);
}

TEST_F(Bin55, VersionRangesOfTheMiddleFields) {
    struct Row {
        std::uint32_t versionWord;
        std::size_t filled;    // record offset that must hold the i32 at 78 as radians, or 0
        bool byteAt176;        // the byte at 78 goes to 176
        std::uint32_t at2264;  // u32 at 78 copied, or 0
    };
    const Row rows[] = {
        {42000, 0, false, 0},           // 413 <= v < 421: 2260 and 2264 stay 0
        {42100, 0, false, 100000001u},  // 421 <= v <= 4259
        {426500, 2344, false, 0},       // 4260 <= v <= 4269
        {427000, 0, true, 0},           // v >= 4270
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.versionWord);
        Frame f(231, row.versionWord);
        f.put<std::uint32_t>(78, 100000001u).put<float>(86, 41.9f).put<std::uint32_t>(82, 5);
        auto dec = std::make_unique<StreamDecoder>();
        Records r = feed(*dec, f.sealed());
        ASSERT_EQ(r.size(), 1u);
        if (row.filled != 0) {
            EXPECT_EQ(at<double>(r, 0, row.filled), 100000001 * 1e-7 * kDeg);
            EXPECT_EQ(at<std::uint32_t>(r, 0, 2260), 41u);
        }
        EXPECT_EQ(at<std::uint8_t>(r, 0, 176), row.byteAt176 ? 1 : 0);  // low byte of 100000001 is 1
        EXPECT_EQ(at<std::uint32_t>(r, 0, 2264), row.at2264);
    }
}

TEST_F(Bin55, OldExtensionGetsFixedWordsAndSignFlags) {
    Frame f(271, 40500);
    f.put<float>(238, -2.0f).put<float>(242, 3.0f).put<float>(186, 0.0f).put<float>(190, -0.5f);
    f.put<std::uint32_t>(246, 0x11223344).put<std::uint32_t>(250, 0x5);
    Records r = feed(*d, f.sealed());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(at<std::uint16_t>(r, 0, 2228), 340);
    EXPECT_EQ(at<std::uint16_t>(r, 0, 2230), 354);
    EXPECT_EQ(at<std::uint16_t>(r, 0, 2234), 86);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2169), 1);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2185), 0);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2201), 1);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2217), 1);
    EXPECT_EQ(at<double>(r, 0, 2160), 2.0);
    EXPECT_EQ(at<double>(r, 0, 2208), 0.5);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2168), 0x11);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2216), 0x44);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2256), 1);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2257), 0);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2258), 1);
}

TEST_F(Bin55, RecentExtensionCopiesItsWords) {
    Frame f(271, 40900);
    f.put<std::uint16_t>(254, 1).put<std::uint16_t>(258, 2).put<std::uint16_t>(262, 3);
    f.put<std::uint32_t>(266, 0xA1B2C3D4).put<float>(238, -2.0f);
    Records r = feed(*d, f.sealed());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(at<std::uint16_t>(r, 0, 2228), 1);
    EXPECT_EQ(at<std::uint16_t>(r, 0, 2234), 3);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2169), 0xA1);
    EXPECT_EQ(at<std::uint8_t>(r, 0, 2217), 0xD4);
    EXPECT_EQ(at<double>(r, 0, 2160), -2.0);  // no absolute values from this version on
}

TEST_F(Bin55, BlockWithANanPositionZeroesAllSix) {
    Frame f(427, 41300);
    const std::size_t b = 230;
    f.put<double>(b + 20, std::numeric_limits<double>::quiet_NaN())
        .put<double>(b + 28, 100.0)
        .put<double>(b + 36, 50.0)
        .put<float>(b + 8, 1.0f)
        .put<float>(b + 12, 2.0f)
        .put<float>(b + 16, 3.0f)
        .put<std::uint32_t>(b, 123456)
        .put<float>(b + 124, 45.0f);
    Records r = feed(*d, f.sealed());
    ASSERT_EQ(r.size(), 1u);
    for (std::size_t offset : {1848u, 1856u, 1864u, 1872u, 1880u, 1888u}) {
        EXPECT_EQ(at<double>(r, 0, offset), 0.0) << offset;
    }
    EXPECT_DOUBLE_EQ(at<double>(r, 0, 1840), 123.456);
    EXPECT_EQ(at<double>(r, 0, 912), 45.0 * kDeg);
}

TEST_F(Bin55, OldBlockTimeTakesTheTensOfThousandsFromTheFrameTime) {
    Frame f(467, 41200);
    f.put<std::uint32_t>(14, 345678500).put<float>(270, 5678.75f).put<double>(270 + 20, 10.0);
    Records r = feed(*d, f.sealed());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(at<double>(r, 0, 1840), 345678.75);
    EXPECT_EQ(at<double>(r, 0, 1848), 10.0 * kDeg);
}

TEST_F(Bin55, NanAndOutOfRangeRealsBecomeDefinedIntegers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float value;
        std::uint32_t packed;  // at 2000
        std::uint8_t small;    // at 2014
        std::uint32_t status;  // at 3084
    };
    const Row rows[] = {
        {nan, 0, 0, 0},
        {inf, static_cast<std::uint32_t>(std::int64_t{21474836} * 256 + 4 * 16 + 7), 255, 0xFFFFFFFFu},
        {-inf, static_cast<std::uint32_t>(-(std::int64_t{21474836} * 256) - 4 * 16 - 8), 0, 0},
        {123.4f, 0x123, 123, 123},
        {-1.5f, static_cast<std::uint32_t>(-1), 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        Frame f(231, 41000);
        f.put<float>(218, row.value).put<float>(226, row.value).put<float>(214, row.value);
        f.put<double>(206, static_cast<double>(row.value)).put<double>(198, static_cast<double>(row.value));
        auto dec = std::make_unique<StreamDecoder>();
        Records r = feed(*dec, f.sealed());
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(at<std::uint32_t>(r, 0, 2000), row.packed);
        EXPECT_EQ(at<std::uint8_t>(r, 0, 2014), row.small);
        EXPECT_EQ(at<std::uint32_t>(r, 0, 3084), row.status);
        EXPECT_EQ(at<std::uint32_t>(r, 0, 3080), row.status);
    }
}

TEST_F(Bin55, FrameSplitAnywhereGivesTheSameRecord) {
    Frame f(467, 42800);
    for (std::size_t o = 14; o + 4 < 466; o += 4) f.put<std::uint32_t>(o, static_cast<std::uint32_t>(o * 2654435761u));
    f.put<std::uint32_t>(10, 42800);
    std::string stream = "U" + f.sealed() + "UU" + f.sealed();
    Records whole = feed(*d, stream);
    auto bytewise = std::make_unique<StreamDecoder>();
    Records cut = sarneltest::feedInChunks(*bytewise, stream, {1, 3, 7});
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(cut.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::memcmp(whole[i].data, cut[i].data, sizeof(Bin55Record)), 0);
    }
}

}  // namespace
