// NMEA framers (plain and tag block), checksum, sentence naming and the
// dispatcher's queueing rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/core/nmea_dispatch.h"
#include "decoder/core/stream_decoder.h"
#include "tests/decoder/core/nmea_fixture.h"

namespace sarnel {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::drain;
using testing::drainIds;
using testing::feed;
using testing::nmea;
using testing::nmeaLine;

// Feeds byte streams to the decoder and checks which sentences are framed, what id each one gets
// and which records reach the queue. Bytes pass through a framer that checks length, leading
// letters and checksum, then through naming, and last through the dispatcher, which queues a
// record or merely notes the id. Queued records are read with drain or drainIds, noted ids with
// seen, and reading one does not empty the other. GSV sentences are held back until another
// sentence ends their group, so their order in the input decides the order of the queue. This body
// is the plain sentence that most of these steps are tried with.
const char* kGgaBody = "GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";

// Reading the ids also clears them, so each call reports what was met since the last one. Tests
// that call it twice on one decoder depend on that.
std::vector<uint32_t> seen(StreamDecoder& d) {
    uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    const uint32_t n = d.getMsgs(ids, SARNEL_MIN_ID_ENTRIES);
    return std::vector<uint32_t>(ids, ids + n);
}

// A sentence whose checksum has a hexadecimal letter, written in lower case.
std::string withLowerCaseChecksum(std::string body) {
    // Appending a letter changes the XOR. The letters A to P run through all sixteen values of the
    // low four bits, so one of them always gives a last digit from A to F.
    for (char extra = 'A'; extra <= 'Z'; ++extra) {
        std::string s = nmea(body + extra);
        // A checksum of decimal digits alone looks the same in lower case and would still pass.
        if (s.substr(s.size() - 2).find_first_of("ABCDEF") == std::string::npos) continue;
        for (size_t i = s.size() - 2; i < s.size(); ++i)
            s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        return s;
    }
    return {};
}

TEST(NmeaChecksum, AcceptsOnlyUpperCaseHexOfTheXor) {
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {nmea("GPGGA,1"), true},
        {withLowerCaseChecksum("GPGGA,1"), false},
        {"$GPGGA,1*", false},
        {"$GPGGA,1*0", false},
        {"GPGGA,1*00", false},
        {"$GPGGA,1", false},
        {"$*00", true},
        {"$A*41", true},
        {"$A*B*41", false},  // the first "*" ends the sum
    };
    // The sum runs over the characters between "$" and the first "*", both left out: "$A*41"
    // passes because 'A' is 0x41, and "$*00" because the XOR of nothing is 0. A missing "$", a
    // missing "*" or fewer than two digits fails.
    for (const auto& c : cases) EXPECT_EQ(checkNmeaChecksum(c.text), c.ok) << c.text;
}

TEST(NmeaSentenceId, NamesByTypeThenByMakerPrefix) {
    const struct {
        const char* sentence;
        bool tagged;
        uint32_t id;
    } cases[] = {
        {"$GPRMC,", false, 2},    {"$GNGGA,", false, 1},     {"$GNGGA,", true, 21},
        {"$XXGSA,", false, 3},    {"$GLGSV,", true, 24},     {"$GNTXT,", true, 34},
        {"$GNZDA,", false, 9},    {"$GNVTG,", false, 8},     {"$GNGLL,", true, 25},
        {"$GNGST,", false, 6},    {"$GNGBS,", false, 7},     {"$PNAVMSG,", false, 35},
        {"$CWOUT,", true, 36},    {"$GYOACC,1", false, 41},  {"$GYOACC-V,", false, 50},
        {"$IMURAW,", false, 43},  {"$SNRSTAT,", false, 42},  {"$NAVATT,", false, 44},
        {"$INSPVA,", false, 45},  {"$IMUVEH,", false, 46},   {"$NAVPOS,", false, 30},
        {"$NAVVEL,", false, 31},  {"$NAVTIME,", false, 32},  {"$NAVACC,", false, 33},
        {"$GPHDT,", false, 0},    {"$", false, 0},           {"$GP", false, 0},
    };
    // The two talker characters don't matter, so "$XXGSA," is still 3. A tag block adds 20 to the
    // ids 1 to 9, as in 1 to 21, but leaves 34 and the maker ids as they are. Text too short to
    // hold a type gives 0.
    for (const auto& c : cases) EXPECT_EQ(nmeaSentenceId(c.sentence, c.tagged), c.id) << c.sentence;
}

// The whole sentence id table, plain and behind a tag block, in one
// assertion: the type after the talker first, then the maker's sentences from
// the first character after the "$".
TEST(NmeaSentenceId, TheWholeTable) {
    const std::vector<std::string> sentences = {
        "$GPRMC,", "$GNGGA,", "$GNGSA,", "$GPGSV,", "$GNTXT,", "$GNZDA,", "$GNVTG,", "$GNGLL,", "$GNGST,",
        "$GNGBS,", "$PNAVMSG,", "$CWOUT,", "$GYOACC,", "$GYOACC-V,", "$IMURAW,", "$SNRSTAT,", "$NAVATT,",
        "$INSPVA,", "$IMUVEH,", "$NAVPOS,", "$NAVVEL,", "$NAVTIME,", "$NAVACC,", "$GPHDT,", "$GYOACC-X,"};
    // The three lists match by position: entry 0 is RMC with 2 and 22, entry 4 is TXT with 34 in
    // both. A sentence added to one needs its id at the same place in the other two.
    const std::vector<uint32_t> plain = {2,  1,  3,  4,  34, 9,  8,  5,  6,  7,  35, 36, 41,
                                         50, 43, 42, 44, 45, 46, 30, 31, 32, 33, 0,  0};
    const std::vector<uint32_t> tagged = {22, 21, 23, 24, 34, 29, 28, 25, 26, 27, 35, 36, 41,
                                          50, 43, 42, 44, 45, 46, 30, 31, 32, 33, 0,  0};
    std::vector<uint32_t> gotPlain;
    std::vector<uint32_t> gotTagged;
    for (const std::string& s : sentences) {
        gotPlain.push_back(nmeaSentenceId(s.c_str(), false));
        gotTagged.push_back(nmeaSentenceId(s.c_str(), true));
    }
    EXPECT_EQ(gotPlain, plain);
    EXPECT_EQ(gotTagged, tagged);
}

TEST(NmeaFramer, SentenceWithLineEndGivesOneRecordAndEmptiesTheBuffer) {
    StreamDecoder d;
    EXPECT_EQ(feed(d, nmeaLine(kGgaBody)), 1u);
    // The CR and LF behind the checksum must go too, or they would stay in the buffer.
    EXPECT_EQ(d.heldBytes(), 0u);
    EXPECT_THAT(drainIds(d), ElementsAre(1u));
}

TEST(NmeaFramer, LowerCaseChecksumCostsOneByteAndGivesNoRecord) {
    StreamDecoder d;
    const std::string s = withLowerCaseChecksum(kGgaBody);
    ASSERT_FALSE(s.empty());
    // Only the "$" is skipped after the failed checksum, and the search goes on behind it. Nothing
    // in the rest starts a sentence, so the buffer still ends up empty.
    EXPECT_EQ(feed(d, s + "\r\n"), 0u);
    EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(NmeaFramer, BrokenStartIsSkippedAndTheNextSentenceFramed) {
    StreamDecoder d;
    // The second "$" arrives before any "*", which ends the first attempt; the whole sentence
    // behind it must survive.
    EXPECT_EQ(feed(d, "$GPGG,12" + nmeaLine(kGgaBody)), 1u);
    EXPECT_THAT(drainIds(d), ElementsAre(1u));
}

TEST(NmeaFramer, SentenceNeedsLettersAfterTheDollar) {
    StreamDecoder d;
    // The builder adds a correct checksum, so it is the digit that causes the refusal, in the
    // first place here and in the second below. Lower-case letters are accepted.
    EXPECT_EQ(feed(d, nmeaLine("1PGGA,123519.00")), 0u);
    EXPECT_EQ(feed(d, nmeaLine("G1GGA,123519.00")), 0u);
    EXPECT_EQ(feed(d, nmeaLine("gpGGA,123519.00")), 1u);
}

TEST(NmeaFramer, LengthLimitsOfPlainSentences) {
    // 252 characters from "$" to "*" are framed; 253 are not.
    const std::string head = "GPTXT,";
    // Puts the "*" at index dist, with "$" at index 0: for 252 that is 1 + 6 characters of head +
    // 245 fill characters. TXT queues no record, so the test looks at the seen ids.
    auto sentenceWithStarAt = [&](size_t dist) { return nmea(head + std::string(dist - 1 - head.size(), 'x')); };
    StreamDecoder d;
    const std::string ok = sentenceWithStarAt(252);
    ASSERT_EQ(ok.find('*'), 252u);
    feed(d, ok + "\r\n");
    EXPECT_THAT(seen(d), ElementsAre(34u));
    const std::string tooLong = sentenceWithStarAt(253);
    feed(d, tooLong + "\r\n");
    EXPECT_TRUE(seen(d).empty());
}

TEST(NmeaFramer, WaitsForUpTo254BytesWithoutStar) {
    StreamDecoder d;
    // The 7 characters of "$GPTXT," and 246 more. The framer stays in its NMEA state because the
    // "*" may still come.
    feed(d, "$GPTXT," + std::string(246, 'x'));  // 253 bytes, no "*": wait
    EXPECT_EQ(d.framerState, kFramerNmea);
    EXPECT_EQ(d.heldBytes(), 253u);
    feed(d, "x");  // 254 without "*": the "$" goes, the rest holds no sync byte
    EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(NmeaFramer, SecondDollarInsideCostsOneByte) {
    StreamDecoder d;
    // "$GP$GPGGA...": the first "$" is skipped, the second frames.
    EXPECT_EQ(feed(d, "$GP" + nmeaLine(kGgaBody)), 1u);
}

TEST(NmeaFramer, SentenceSplitAtEveryByteGivesTheSameRecord) {
    const std::string line = nmeaLine(kGgaBody);
    StreamDecoder whole;
    feed(whole, line);
    StreamDecoder bytes;
    // The view points at a loop variable that lives for one pass, so the decoder has to keep its
    // own copy of each byte until the sentence is complete.
    for (char c : line) feed(bytes, std::string_view(&c, 1));
    const auto a = drain(whole);
    const auto b = drain(bytes);
    // Stops the test here if a record is missing, since the comparison below indexes both lists.
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].bytes, b[0].bytes);
}

TEST(TagBlockFramer, TaggedSentenceGetsTaggedIdAndFlag) {
    StreamDecoder d;
    EXPECT_EQ(feed(d, "\\s:1234\\" + nmeaLine(kGgaBody)), 1u);
    const auto recs = drain(d);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].id, 21u);
    // The first payload byte is the tag flag; the id changes from 1 to 21 as well.
    EXPECT_EQ(recs[0].bytes[0], 1u);
    EXPECT_EQ(d.heldBytes(), 0u);  // the line end went to the search
}

TEST(TagBlockFramer, OtherTagBlockFormsFallBackToThePlainSentence) {
    // Each form breaks one part of the accepted shape, "s:" and four digits between backslashes:
    // another letter, five digits, a semicolon, three digits. The sentence behind it then counts
    // as plain, with id 1 and not 21.
    for (const char* tag : {"\\c:1234\\", "\\s:12345\\", "\\s;1234\\", "\\s:123\\"}) {
        StreamDecoder d;
        feed(d, std::string(tag) + nmeaLine(kGgaBody));
        EXPECT_THAT(drainIds(d), ElementsAre(1u)) << tag;
    }
}

TEST(TagBlockFramer, BadChecksumBehindTagBlockCostsOneByte) {
    StreamDecoder d;
    std::string s = nmea(kGgaBody);
    // Picks a digit that surely differs from the right one and is still a valid hex digit, so it
    // is the value and not the form that fails.
    s[s.size() - 1] = s[s.size() - 1] == '0' ? '1' : '0';
    EXPECT_EQ(feed(d, "\\s:1234\\" + s + "\r\n"), 0u);
    EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(TagBlockFramer, TaggedSentenceMayHold256CharactersBeforeStar) {
    const std::string head = "GPTXT,";
    StreamDecoder d;
    // 1 + 6 + 249 characters before the "*". The limit counts from the "$", not from the tag
    // block, and lies four above the plain one of 252, so falling back to the plain framer could
    // not give this result.
    const std::string ok = nmea(head + std::string(256 - 1 - head.size(), 'x'));
    ASSERT_EQ(ok.find('*'), 256u);
    feed(d, "\\s:0001\\" + ok + "\r\n");
    EXPECT_THAT(seen(d), ElementsAre(34u));
}

TEST(NmeaDispatch, TxtAndUnknownSentencesAreOnlySeen) {
    StreamDecoder d;
    feed(d, nmeaLine(kGgaBody) + nmeaLine("GPTXT,01,01,02,hello") + nmeaLine("GPHDT,1.0,T"));
    EXPECT_THAT(drainIds(d), ElementsAre(1u));
    // The unknown sentence is noted as id 0. Draining the queue first leaves the noted ids in
    // place.
    EXPECT_THAT(seen(d), UnorderedElementsAre(0u, 1u, 34u));
    EXPECT_TRUE(seen(d).empty());
}

TEST(NmeaDispatch, OutputFilterKeepsOnlyMatchingRecordsButSeesAll) {
    StreamDecoder d;
    // The filter acts where records are queued, after the id has been noted, so RMC shows up as
    // seen although no record of it comes out.
    d.setOutMsgId(1);
    feed(d, nmeaLine(kGgaBody) + nmeaLine("GPRMC,123520.00,A,4807.038,N,01131.000,E,0.1,1.0,010524,,,A"));
    EXPECT_THAT(drainIds(d), ElementsAre(1u));
    EXPECT_THAT(seen(d), UnorderedElementsAre(1u, 2u));
}

TEST(NmeaDispatch, GsvGroupIsQueuedWhenAnotherSentenceFollows) {
    StreamDecoder d;
    feed(d, nmeaLine("GPGSV,3,1,11,01,10,100,40,02,20,200,41,03,30,300,42,04,40,040,43") +
                nmeaLine("GPGSV,3,2,11,05,10,100,40,06,20,200,41,07,30,300,42,08,40,040,43") +
                nmeaLine("GPGSV,3,3,11,09,10,100,40,10,20,200,41,11,30,300,42"));
    // Even the third of three sentences doesn't release the group; it waits for a sentence of
    // another kind.
    EXPECT_EQ(d.queuedCount(), 0u);
    feed(d, nmeaLine(kGgaBody));
    const auto recs = drain(d);
    ASSERT_EQ(recs.size(), 2u);
    // The group goes in ahead of the sentence that ended it. Its 11 entries are the 4 + 4 + 3
    // satellites of the three parts.
    EXPECT_EQ(recs[0].id, 4u);
    EXPECT_EQ(recs[1].id, 1u);
    const auto gsv = recs[0].as<GsvRecord>();
    EXPECT_EQ(gsv.complete, 1u);
    EXPECT_EQ(gsv.entryCount, 11u);
}

TEST(NmeaDispatch, FilteredGsvStillEndsAGroupWithAnEmptyRecord) {
    StreamDecoder d;
    d.setOutMsgId(1);
    feed(d, nmeaLine("GPGSV,1,1,01,01,10,100,40") + nmeaLine(kGgaBody));
    const auto recs = drain(d);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].id, 4u);
    // The filtered sentence adds no satellite, but it still opens a group, and ending that group
    // queues a record with id 4 in spite of the filter.
    EXPECT_EQ(recs[0].as<GsvRecord>().entryCount, 0u);
    EXPECT_EQ(recs[1].id, 1u);
}

TEST(NmeaDispatch, TaggedGroupsAreNotEndedByPlainSentences) {
    StreamDecoder d;
    const std::string tag = "\\s:0001\\";
    feed(d, tag + nmeaLine("GPGSV,1,1,01,01,10,100,40") + nmeaLine(kGgaBody) +
                tag + nmeaLine(kGgaBody) + tag + nmeaLine("GPGSV,1,1,01,02,10,100,40") +
                tag + nmeaLine(kGgaBody));
    // The plain GGA comes out first, while the tagged group is still held. Each tagged GGA then
    // releases the group before it, giving 24, 21 twice.
    EXPECT_THAT(drainIds(d), ElementsAre(1u, 24u, 21u, 24u, 21u));
}

TEST(NmeaDispatch, GsaGateNeeds18Or19Fields) {
    StreamDecoder d;
    // The name, two mode fields, 12 satellite places and 3 dilution values make 18; one more field
    // at the end makes 19. The third sentence lacks a dilution value and gives no record.
    feed(d, nmeaLine("GNGSA,A,3,01,02,,,,,,,,,,,1.0,1.0,1.0") +      // 18 fields
                nmeaLine("GNGSA,A,3,01,02,,,,,,,,,,,1.0,1.0,1.0,1") + // 19
                nmeaLine("GNGSA,A,3,01,02,,,,,,,,,,,1.0,1.0"));       // 17: none
    EXPECT_THAT(drainIds(d), ElementsAre(3u, 3u));
}

}  // namespace
}  // namespace sarnel
