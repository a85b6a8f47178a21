// The maker's sentences through a decoder: the record each one yields, its
// fields, the filter and the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "decoder/core/maker_records.h"
#include "decoder/core/no_value.h"
#include "decoder/core/stream_decoder.h"
#include "tests/decoder/core/record_feed.h"

namespace {

using namespace sarnel;
using sarneltest::feed;
using sarneltest::Records;
using sarneltest::sentence;
using sarneltest::textOf;

// Each test gets its own decoder, so filter, clock and queue never carry over from another test.
// Within a test they do, which the NAVATT case relies on.
class MakerSentences : public ::testing::Test {
protected:
    std::unique_ptr<StreamDecoder> d = std::make_unique<StreamDecoder>();
};

// hexFields counts only the data bytes, not the two numbers before them. Three are fixed and the
// loop adds the rest, so 15 gives 01, A2, FF and twelve times 1FF; a value below 3 still gives
// three.
std::string pnavmsg(int hexFields) {
    std::string body = "PNAVMSG,3,17,01,A2,FF";
    for (int k = 3; k < hexFields; ++k) body += ",1FF";
    return sentence(body);
}

TEST_F(MakerSentences, PnavmsgTakesFifteenHexFieldsAndKeepsLowBits) {
    Records r = feed(*d, pnavmsg(15));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 35u);
    const auto& p = r.as<PnavMsgRecord>(0);
    EXPECT_EQ(p.item1, 3);
    EXPECT_EQ(p.item2, 17);
    EXPECT_EQ(p.data[0], 0x01);
    EXPECT_EQ(p.data[1], 0xA2);
    EXPECT_EQ(p.data[2], 0xFF);
    EXPECT_EQ(p.data[3], 0xFF);  // 1FF keeps its low 8 bits
    EXPECT_EQ(p.data[14], 0xFF);
}

TEST_F(MakerSentences, PnavmsgWithWrongFieldCountKeepsPresetAndIsQueuedWhateverTheFilter) {
    // The record has id 35, so a filter set to 1 would have to drop it if it applied to this kind.
    d->setOutMsgId(1);
    Records r = feed(*d, pnavmsg(14));
    ASSERT_EQ(r.size(), 1u);
    const auto& p = r.as<PnavMsgRecord>(0);
    // None of the fields is taken over, although the 14 that came were readable: the record stays
    // at 255 and zero bytes.
    EXPECT_EQ(p.item1, 255);
    EXPECT_EQ(p.item2, 255);
    for (std::uint8_t b : p.data) EXPECT_EQ(b, 0);
}

TEST_F(MakerSentences, CwoutNeedsExactlyTenFields) {
    // The count includes the name, so CWOUT takes nine numbers.
    Records good = feed(*d, sentence("CWOUT,1,2,-3,4,-5,6,-7,8,-9"));
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(textOf(good[0]), "1,2,-3,4,-5,6,-7,8,-9");
    Records shortOne = feed(*d, sentence("CWOUT,1,2,-3"));
    ASSERT_EQ(shortOne.size(), 1u);
    // A short sentence still yields a record, with zeros and not with the three values that were
    // there.
    EXPECT_EQ(textOf(shortOne[0]), "0,0,0,0,0,0,0,0,0");
}

TEST_F(MakerSentences, GyoaccAndGyoaccVShareLayoutAndText) {
    const std::string fields = ",230394,123456.78,1.5,2.5,3.5,7,4.5,5.5,6.5,10,200,-300,13,14";
    Records a = feed(*d, sentence("GYOACC" + fields));
    Records v = feed(*d, sentence("GYOACC-V" + fields));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(a[0].id, 41u);
    EXPECT_EQ(v[0].id, 50u);
    const auto& g = a.as<GyoAccRecord>(0);
    // 200 is 0xC8, and read as a signed byte that is 200 - 256 = -56. The next item is wider and
    // holds -300 as it is.
    EXPECT_EQ(g.item11, -56);  // 200 in a signed byte
    EXPECT_EQ(g.item12, -300);
    // The two-digit year always lands in 20xx here: 94 is 2094, not 1994.
    EXPECT_EQ(g.utc.year, 2094);
    EXPECT_EQ(g.utc.millisecond, 780);
    // The text shows the stored -56 and not the 200 that was sent, and a comma also follows the
    // last item.
    EXPECT_EQ(textOf(a[0]), "230394,123456.78,1.500000,2.500000,3.500000,7,4.500000,5.500000,6.500000,10,-56,-300,13,14,");
    EXPECT_EQ(textOf(v[0]), textOf(a[0]));
}

TEST_F(MakerSentences, GyoaccWithoutFieldsYieldsNoRecord) {
    // The bare name gives nothing at all, unlike a short CWOUT, which gives a preset record.
    EXPECT_EQ(feed(*d, sentence("GYOACC")).size(), 0u);
}

TEST_F(MakerSentences, ImuvehReadsDateAndTime) {
    Records r = feed(*d, sentence("IMUVEH,230394,123456.78,1,2,3,4,5,6,-7"));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 46u);
    const auto& v = r.as<ImuVehRecord>(0);
    EXPECT_EQ(v.utc.year, 2094);
    EXPECT_EQ(v.utc.month, 3);
    EXPECT_EQ(v.utc.day, 23);
    EXPECT_EQ(v.utc.hour, 12);
    EXPECT_EQ(v.utc.minute, 34);
    EXPECT_EQ(v.utc.second, 56);
    EXPECT_EQ(v.utc.millisecond, 780);
    EXPECT_EQ(v.item9, -7);
    EXPECT_EQ(v.tagBlock, 0);
}

TEST_F(MakerSentences, SnrstatWithThreeValuesLeavesTheFourthWithoutValue) {
    Records r = feed(*d, sentence("SNRSTAT,-5,0,12"));
    ASSERT_EQ(r.size(), 1u);
    // -128 marks the missing value and prints as an empty column.
    EXPECT_EQ(r.as<SnrStatRecord>(0).item4, -128);
    EXPECT_EQ(textOf(r[0]), "-5,0,12,");
}

TEST_F(MakerSentences, InspvaNeedsATimeLikeSecondField) {
    // Neither an empty time nor one with only four digits before the point is accepted, and the
    // whole sentence is dropped instead of leaving fields unset.
    EXPECT_EQ(feed(*d, sentence("INSPVA,230394,,1,2,3,4,5,6,7,8,9")).size(), 0u);
    EXPECT_EQ(feed(*d, sentence("INSPVA,230394,1234.5,1,2,3,4,5,6,7,8,9")).size(), 0u);
    Records r = feed(*d, sentence("INSPVA,230394,123456.78,39.5,116.25,50,1,2,3,4,5,6"));
    ASSERT_EQ(r.size(), 1u);
    const auto& p = r.as<InsPvaRecord>(0);
    EXPECT_STREQ(p.timeText, "123456.78");  // rewritten from the time of day
    // The sentence brings 39.5 before 116.25, but the text prints the fourth field before the
    // third, so the two change places.
    EXPECT_EQ(textOf(r[0]), "230394,123456.78,116.25000000,39.50000000,50.00,1.000,2.000,3.000,4.000,5.000,6.000");
}

TEST_F(MakerSentences, ImurawWritesItsTimeTextFromTheTimeOfDay) {
    Records r = feed(*d, sentence("IMURAW,230394,123456.789,1,2,3,4,5,6,9"));
    ASSERT_EQ(r.size(), 1u);
    // The third decimal is cut and not rounded: .789 gives .78, not .79.
    EXPECT_STREQ(r.as<ImuRawRecord>(0).timeText, "123456.78");
    // Unlike INSPVA, an empty time does not cost the record here; only its time text stays empty.
    Records none = feed(*d, sentence("IMURAW,230394,,1,2,3,4,5,6,9"));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_STREQ(none.as<ImuRawRecord>(0).timeText, "");
}

TEST_F(MakerSentences, NavattWithDateAndTimeSetsTheClockAndStampsTheRecord) {
    // A full date and time (IMURAW) gives the clock a GPS time; NAVATT then moves its time of day.
    feed(*d, sentence("IMURAW,050120,000000.00,1,2,3,4,5,6,9"));
    // NAVATT carries a time of day but no date, so the week in its stamp can only come from the
    // IMURAW fed before it. Without that order the checks below would have no date to rest on.
    Records r = feed(*d, sentence("NAVATT,000001.00,4,1,2,,4,5,6"));
    ASSERT_EQ(r.size(), 1u);
    const auto& a = r.as<NavAttRecord>(0);
    // 5 January 2020 is 14609 days after 6 January 1980, and 14609 / 7 = 2087 exactly, so the time
    // of week starts from zero on this day.
    EXPECT_EQ(a.gpsTime.week, 2087);
    EXPECT_EQ(a.gpsTime.tow, 19000u);  // 00:00:01 UTC + 18 leap seconds on a Sunday
    EXPECT_TRUE(std::isnan(a.item5));
    // Flag 1 puts time of week and week in front of the line.
    EXPECT_EQ(textOf(r[0], 1), "19000,2087,000001.00,4,1.000000,2.000000,,4.000000,5.000000,6.000000,");
}

TEST_F(MakerSentences, NavposFlagsFieldDecimalOrHex) {
    // A leading h marks hexadecimal, so h1A and 26 are the same value. An h without digits gives 0
    // but does not cost the record.
    Records hex = feed(*d, sentence("NAVPOS,RTK,h1A,12,1,2,3,4,5,6"));
    Records dec = feed(*d, sentence("NAVPOS,RTK,26,12,1,2,3,4,5,6"));
    Records bad = feed(*d, sentence("NAVPOS,RTK,h,12,1,2,3,4,5,6"));
    ASSERT_EQ(hex.size(), 1u);
    ASSERT_EQ(dec.size(), 1u);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(hex.as<NavPosRecord>(0).item2, 0x1A);
    EXPECT_EQ(dec.as<NavPosRecord>(0).item2, 0x1A);
    EXPECT_EQ(bad.as<NavPosRecord>(0).item2, 0);
    // The flags are printed in hexadecimal without the h, also when they came as decimal.
    EXPECT_EQ(textOf(hex[0]), "RTK,1A,12,1.000,2.000,3.000,4.000000,5.000000,6.000000");
}

TEST_F(MakerSentences, NavposWithEmptyPositionFieldsKeepsThemWithoutValue) {
    Records r = feed(*d, sentence("NAVPOS,X,1,2,,,,4,5,6"));
    ASSERT_EQ(r.size(), 1u);
    const auto& p = r.as<NavPosRecord>(0);
    EXPECT_TRUE(std::isnan(p.item4));
    EXPECT_TRUE(std::isnan(p.item5));
    EXPECT_TRUE(std::isnan(p.item6));
    // Empty fields still take their place, so the 4 lands in item7 and does not slide into item4.
    EXPECT_EQ(p.item7, 4.0);
}

TEST_F(MakerSentences, NavposTextSlotHoldsShortTextInPlace) {
    // Fifteen characters and a null fill 16 bytes, the longest text kept inside the record. A
    // capacity of 15 goes with this form.
    Records r = feed(*d, sentence("NAVPOS,FIFTEEN_CHARS_X,1,2"));
    ASSERT_EQ(r.size(), 1u);
    const auto& p = r.as<NavPosRecord>(0);
    EXPECT_EQ(p.item1.length, 15u);
    EXPECT_EQ(p.item1.capacity, 15u);
    EXPECT_STREQ(reinterpret_cast<const char*>(p.item1.storage), "FIFTEEN_CHARS_X");
}

TEST_F(MakerSentences, NavposLongTextLivesInTheRecordsOwnAllocation) {
    const std::string longText(120, 'L');
    Records r = feed(*d, sentence("NAVPOS," + longText + ",1,2,1,2,3,4,5,6"));
    ASSERT_EQ(r.size(), 1u);
    const auto& p = r.as<NavPosRecord>(0);
    EXPECT_EQ(p.item1.length, 120u);
    // A capacity of 16 or more goes with the other form, where the storage no longer holds
    // characters but the address of the text.
    EXPECT_GE(p.item1.capacity, 16u);
    const char* address = nullptr;
    // The address is copied out bytewise, because storage is an array of bytes and not a pointer
    // object.
    std::memcpy(&address, p.item1.storage, sizeof address);
    const char* recordStart = reinterpret_cast<const char*>(&p);
    // The text must start behind the record and inside the same allocation, so that one release of
    // the record frees both. A separate allocation for the text would fail here.
    EXPECT_GE(address, recordStart + sizeof(NavPosRecord));
    EXPECT_LT(address, recordStart + kNavPosAllocationBytes);
    EXPECT_EQ(textOf(r[0]), longText + ",1,2,1.000,2.000,3.000,4.000000,5.000000,6.000000");
    // Released with GNSSFreeMem by Records; the leak checker sees nothing left.
}

TEST_F(MakerSentences, LongTextRecordsDroppedByAFullQueueLeaveNothingBehind) {
    // Forty characters exceed the fifteen that fit in place, so each dropped record has text
    // outside its own fields.
    const std::string one = sentence("NAVPOS," + std::string(40, 'Q') + ",1,2,1,2,3,4,5,6");
    std::string many;
    for (int i = 0; i < 3010; ++i) many += one;
    Records r = feed(*d, many);
    EXPECT_EQ(r.size(), 3000u);  // the ten oldest were released by the queue
    // The last record must still print its whole text, so dropping older ones has not touched the
    // memory of those that stay.
    EXPECT_EQ(textOf(r[2999]), std::string(40, 'Q') + ",1,2,1.000,2.000,3.000,4.000000,5.000000,6.000000");
}

TEST_F(MakerSentences, NavvelLongTextIsPrintedWhole) {
    const std::string longText = "VELOCITY_SOURCE_NAME_LONG";
    Records r = feed(*d, sentence("NAVVEL," + longText + ",H0F,3,1,2,3,4"));
    // The name has 25 characters, too long to be kept in place, and an upper-case H works as the
    // hexadecimal mark too. 0F is printed without its leading zero.
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].id, 31u);
    EXPECT_EQ(textOf(r[0]), longText + ",F,3,1.000,2.000,3.000,4.000");
}

TEST_F(MakerSentences, NavtimeHasNoTimeAndThreeEmptySpares) {
    Records r = feed(*d, sentence("NAVTIME,2087,345600.5,1,18,0.25,3,2020,1,0.5,9"));
    ASSERT_EQ(r.size(), 1u);
    // The ten values of the sentence become thirteen columns: the three spares stand between the
    // sixth and the seventh value and stay empty.
    EXPECT_EQ(textOf(r[0]), "2087,345600.500000000,1,18,0.250000000,3,,,,2020,1,0.500000000,9");
}

TEST_F(MakerSentences, NavaccStatusOnlyForASingleA) {
    Records a = feed(*d, sentence("NAVACC,123519.00,A,1,2,3"));
    // Comparing only the first character would let AA pass as valid; it must count as void and
    // print V.
    Records aa = feed(*d, sentence("NAVACC,123520.50,AA,1,2,3"));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(aa.size(), 1u);
    const auto& n = a.as<NavAccRecord>(0);
    EXPECT_EQ(n.status, 1);
    EXPECT_EQ(n.utc.hour, 12);
    EXPECT_EQ(n.utc.minute, 35);
    EXPECT_EQ(n.utc.second, 19);
    EXPECT_EQ(n.utc.millisecond, 0);
    EXPECT_EQ(aa.as<NavAccRecord>(0).status, 0);
    EXPECT_EQ(textOf(aa[0]), "123520.50,V,1,2,3");
}

TEST_F(MakerSentences, FilterStopsTheFilterFirstKindsAndLetsTwinsPass) {
    // No sentence below yields id 71. GYOACC has id 41 and passes because 71 carries the same
    // record; the other four kinds have no such tie to 71 and are dropped.
    d->setOutMsgId(71);
    Records r = feed(*d, sentence("GYOACC,230394,123456.78,1,2,3,4,5,6,7,8,9,10,11,12") +
                             sentence("NAVPOS,X,1,2,3,4,5,6,7,8") + sentence("IMUVEH,230394,123456.78,1,2,3,4,5,6,7") +
                             sentence("NAVTIME,1") + sentence("CWOUT,1,2,3,4,5,6,7,8,9"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, 41u);
    std::uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    std::uint32_t n = d->getMsgs(ids, SARNEL_MIN_ID_ENTRIES);
    // The seen ids include the four that the filter kept out of the queue.
    EXPECT_EQ(n, 5u);  // every sentence is seen before the filter
}

TEST_F(MakerSentences, SentencesBehindATagBlockKeepTheirIdsAndTellTheOrigin) {
    // These kinds have the same id with and without a tag block, so only the tagBlock field can
    // tell the origin.
    Records r = feed(*d, "\\s:1234\\" + sentence("SNRSTAT,1,2,3,4") + "\\s:1234\\" +
                             sentence("GYOACC,230394,123456.78,1,2,3,4,5,6,7,8,9,10,11,12"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].id, 42u);
    EXPECT_EQ(r.as<SnrStatRecord>(0).tagBlock, 1);
    EXPECT_EQ(r[1].id, 41u);
    EXPECT_EQ(r.as<GyoAccRecord>(1).tagBlock, 0);  // the parser clears it
}

// Decodes one stream whole and then in pieces, and compares ids and texts record by record. The
// dated sentences come early and their times rise, so the clock moves along the stream and its
// stamps are part of the comparison.
TEST(MakerSentencesSplit, RecordsDoNotDependOnHowTheStreamIsCut) {
    const std::string stream =
        sentence("PNAVMSG,3,17,01,A2,FF,1F,1F,1F,1F,1F,1F,1F,1F,1F,1F,1F,1F") + sentence("CWOUT,1,2,-3,4,-5,6,-7,8,-9") +
        sentence("IMURAW,050120,000000.00,1,2,3,4,5,6,9") +
        sentence("GYOACC,050120,000000.50,1.5,2.5,3.5,7,4.5,5.5,6.5,10,200,-300,13,14") +
        sentence("GYOACC-V,050120,000001.00,1,2,3,4,5,6,7,8,9,10,11,12") + sentence("SNRSTAT,-5,0,12,4") +
        sentence("NAVATT,000001.20,4,1,2,,4,5,6") + sentence("INSPVA,050120,000001.40,39.5,116.25,50,1,2,3,4,5,6") +
        sentence("IMUVEH,050120,000001.60,1,2,3,4,5,6,-7") + sentence("NAVPOS," + std::string(40, 'L') + ",h1A,12,1,2,3,4,5,6") +
        sentence("NAVVEL,RTK,26,3,1,2,3,4") + sentence("NAVTIME,2087,345600.5,1,18,0.25,3,2020,1,0.5,9") +
        sentence("NAVACC,000002.00,A,1,2,3") + "\\s:0001\\" + sentence("SNRSTAT,1,2,3,4");
    auto whole = std::make_unique<StreamDecoder>();
    Records a = feed(*whole, stream);
    ASSERT_EQ(a.size(), 14u);
    // The first list cuts down to single bytes, the second uses uneven sizes, so that cuts fall
    // inside names, numbers and the tag block.
    for (const std::vector<std::size_t>& sizes : {std::vector<std::size_t>{1}, std::vector<std::size_t>{3, 7, 64, 2}}) {
        // A new decoder for each pass starts with an unset clock, as the reference did; a reused
        // one would stamp the first records differently.
        auto d = std::make_unique<StreamDecoder>();
        Records b = sarneltest::feedInChunks(*d, stream, sizes);
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i].id, a[i].id);
            // Flag 1 brings the GPS time into the text, so a clock that depends on the cutting
            // would show up here.
            EXPECT_EQ(textOf(b[i], 1), textOf(a[i], 1)) << "record " << i;
        }
    }
}

}  // namespace
