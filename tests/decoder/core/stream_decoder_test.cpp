// The ring buffer, the framer loop's sync search and the output queue.
#include "decoder/core/stream_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/decoder/core/nmea_fixture.h"

namespace sarnel {
namespace {

using ::testing::ElementsAre;
using testing::drainIds;
using testing::feed;
using testing::nmea;
using testing::nmeaLine;

// Drives the stream decoder through its public state: bytes go in with putData or the fixture's
// feed, and the tests read back the held bytes, the ring positions, the framer state and the
// queued records. The first group fixes when a chunk is accepted, what the sync search consumes
// and when a started sentence waits for more bytes. The second group pushes records or ids
// directly, without any bytes, to fix the queue limit, the results of getMsg, the output filter
// and the list of seen ids. This sentence is cut at different places by several tests, so its line
// end is added where needed.
const std::string kGga = nmea("GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

// A chunk has to be smaller than the free space, not equal to it. An empty ring has its full
// capacity free, so capacity - 1 bytes go in and capacity bytes do not.
TEST(StreamDecoder, ChunkOfCapacityMinusOneIsAcceptedAndFullCapacityDropped) {
    StreamDecoder d;
    std::vector<uint8_t> chunk(kRingCapacity - 1, 'x');
    // The "$" is the very last byte, so the search has to run through all the fill bytes before it
    // finds a sync.
    chunk[kRingCapacity - 2] = '$';
    d.putData(chunk.data(), static_cast<uint32_t>(chunk.size()));
    EXPECT_EQ(d.heldBytes(), 1u);  // everything before the "$" consumed, "$" kept
    EXPECT_EQ(d.framerState, kFramerNmea);

    StreamDecoder e;
    // Filled with "$" so that a single accepted byte would show, as a changed framer state or a
    // moved write position.
    std::vector<uint8_t> tooBig(kRingCapacity, '$');
    e.putData(tooBig.data(), static_cast<uint32_t>(tooBig.size()));
    EXPECT_EQ(e.heldBytes(), 0u);
    EXPECT_EQ(e.framerState, kFramerSearch);
    EXPECT_EQ(e.writePos, 0u);
}

// The limits follow the capacity given to the constructor: with 4096 bytes and one held, 4095 are
// free, and a chunk of 4095 is refused because it is not smaller.
TEST(StreamDecoder, SmallRingKeepsTheSameRules) {
    StreamDecoder d(4096);
    EXPECT_EQ(d.ringCapacity, 4096u);
    std::vector<uint8_t> chunk(4095, 'x');
    chunk[4094] = '$';
    d.putData(chunk.data(), 4095);
    EXPECT_EQ(d.heldBytes(), 1u);
    std::vector<uint8_t> tooBig(4095, 'y');  // free space is 4095: dropped
    d.putData(tooBig.data(), 4095);
    EXPECT_EQ(d.heldBytes(), 1u);
    // A sentence that wraps around the end of the small ring.
    d.readPos = d.writePos = 4090;
    // Setting both positions equal throws away the held "$", but the framer still waits for the
    // rest of its sentence. Without this line the new sentence would not start from the sync
    // search.
    d.framerState = kFramerSearch;
    EXPECT_EQ(feed(d, nmeaLine("GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")), 1u);
}

// A refused chunk leaves no part behind. Storing the piece that fits would join the start of one
// sentence to unrelated bytes.
TEST(StreamDecoder, ChunkThatDoesNotFitIsDroppedWholeAndHeldBytesStay) {
    StreamDecoder d;
    feed(d, "$GPGG");  // waits in the NMEA framer
    ASSERT_EQ(d.heldBytes(), 5u);
    std::vector<uint8_t> big(kRingCapacity - 5, 'A');
    d.putData(big.data(), static_cast<uint32_t>(big.size()));  // free space is exactly this: dropped
    EXPECT_EQ(d.heldBytes(), 5u);
}

// The two letters go at once, while the six bytes "$GPGGA" stay until the rest arrives. The
// sentence then comes out as one record although it came in two calls.
TEST(StreamDecoder, LettersBeforeAStartedSentenceAreConsumedAndTheFramerWaits) {
    StreamDecoder d;
    feed(d, "ab" + kGga.substr(0, 6));
    EXPECT_EQ(d.framerState, kFramerNmea);
    EXPECT_EQ(d.heldBytes(), 6u);
    EXPECT_EQ(d.queuedCount(), 0u);
    EXPECT_EQ(feed(d, kGga.substr(6) + "\r\n"), 1u);
    EXPECT_EQ(d.heldBytes(), 0u);
    // An emptied ring starts again at position 0; the read position does not stay behind the
    // consumed sentence.
    EXPECT_EQ(d.readPos, 0u);
}

TEST(StreamDecoder, BytesWithoutSyncAreDiscardedAndPositionsReset) {
    StreamDecoder d;
    feed(d, "ab\r\n");
    EXPECT_EQ(d.heldBytes(), 0u);
    EXPECT_EQ(d.readPos, 0u);
    EXPECT_EQ(d.writePos, 0u);
}

// The search hands over to the NMEA framer as soon as it sees the "$", with just "$GP" in the
// ring. The state has to survive until the next call, which brings the sentence from its fourth
// byte on.
TEST(StreamDecoder, SyncFoundWithFewerThanSixBytesWaitsForTheNextCall) {
    StreamDecoder d;
    feed(d, "ab$GP");
    EXPECT_EQ(d.framerState, kFramerNmea);
    EXPECT_EQ(d.heldBytes(), 3u);
    // The next call goes straight to the framer.
    EXPECT_EQ(feed(d, kGga.substr(3) + "\r\n"), 1u);
}

// The first four masks switch off one protocol and the last two leave a single one on. The "$" is
// the special case: with NMEA off it is skipped for board type 0, but for board type 7 it starts
// another framer.
TEST(StreamDecoder, DisabledProtocolsAreSkippedLikeAnyByte) {
    struct Case {
        uint32_t mask;
        uint32_t board;
        std::string input;
        uint32_t expectedState;
    };
    const Case cases[] = {
        {0xFFFFFFFFu & ~kProtoRtcm3, 0, "\xD3xxxxxxx", kFramerSearch},
        {0xFFFFFFFFu & ~kProtoNmea, 0, "$GPGGA,1", kFramerSearch},
        {0xFFFFFFFFu & ~kProtoNmea, 7, "$GPGGA,1", kFramerLogDollar},
        {0xFFFFFFFFu & ~kProtoTagBlock, 0, "\\s:1234\\", kFramerSearch},
        {kProtoUbx, 0, "ab\xB5", kFramerUbx},
        {kProtoBin55, 0, "abU", kFramerBin55},
    };
    for (const auto& c : cases) {
        StreamDecoder d;
        d.setMsgTypes(c.mask);
        d.setBoardType(c.board);
        // Fewer than 6 bytes before the sync byte's framer would run: look at
        // the state the search chose (the stub framers would consume the byte).
        const std::string input = c.input.size() > 5 ? c.input.substr(0, 5) : c.input;
        feed(d, input);
        EXPECT_EQ(d.framerState, c.expectedState) << "mask " << c.mask << " input " << c.input;
    }
}

// When the queue is full the oldest record gives way. After values 1 to 3001 the queue holds 2 to
// 3001, so the first one taken is 2.
TEST(StreamDecoder, QueueKeepsTheNewest3000Records) {
    StreamDecoder d;
    for (uint32_t i = 1; i <= 3001; ++i) {
        // The number stored in the record marks its place in the push order, as all of them share
        // the id 100.
        auto* p = static_cast<uint32_t*>(allocRecord(sizeof(uint32_t)));
        *p = i;
        // The test gives up the pointer here and later frees just the record that getMsg hands
        // back.
        d.pushMsg(100, p);
    }
    EXPECT_EQ(d.queuedCount(), 3000u);
    GNSSMSG msg{};
    ASSERT_EQ(d.getMsg(&msg, 0), 0);
    EXPECT_EQ(*static_cast<uint32_t*>(msg.data), 2u);
    freeRecord(msg.data);
}

TEST(StreamDecoder, GetMsgOnEmptyQueueLeavesTheMessageUntouched) {
    StreamDecoder d;
    GNSSMSG msg{};
    msg.id = 77;
    // The message's own address serves as a value that is neither null nor a record, so any write
    // by getMsg would be noticed.
    msg.data = &msg;
    EXPECT_EQ(d.getMsg(&msg, 0), -1);
    EXPECT_EQ(msg.id, 77u);
    EXPECT_EQ(msg.data, &msg);
}

// The second argument is the wanted id, with 0 for any. If the oldest record has another id it is
// removed, and the call returns -1 with that id and a null data pointer. An empty queue also
// returns -1 but does not touch the message, so a caller can tell the two apart and call again.
TEST(StreamDecoder, GetMsgForAnotherIdDiscardsTheOldestRecord) {
    StreamDecoder d;
    d.pushMsg(4, allocRecord(8));
    d.pushMsg(1, allocRecord(8));
    GNSSMSG msg{};
    EXPECT_EQ(d.getMsg(&msg, 1), -1);
    EXPECT_EQ(msg.id, 4u);
    EXPECT_EQ(msg.data, nullptr);
    EXPECT_EQ(d.getMsg(&msg, 1), 0);
    EXPECT_EQ(msg.id, 1u);
    freeRecord(msg.data);
}

// Ids 1 to 9 pair with 21 to 29, and 41 to 46 with 71 to 76, where 43 goes with 74 and 44 with 73.
// Id 50 is one-sided: filters 41 and 71 let it pass, but filter 50 does not let 41 pass.
TEST(StreamDecoder, OutputFilterLetsTwinIdsPass) {
    struct Case {
        uint32_t filter;
        uint32_t id;
        bool passes;
    };
    const Case cases[] = {
        {0, 1, true},   {1, 1, true},   {1, 21, true},  {21, 1, true},  {1, 2, false},
        {41, 71, true}, {71, 41, true}, {43, 74, true}, {44, 73, true}, {41, 50, true},
        {71, 50, true}, {50, 41, false}, {46, 76, true}, {3, 23, true}, {9, 28, false},
    };
    for (const auto& c : cases) {
        StreamDecoder d;
        d.setOutMsgId(c.filter);
        EXPECT_EQ(d.passesFilter(c.id), c.passes) << "filter " << c.filter << " id " << c.id;
    }
}

// Every record id of the id table against every filter value 0 to 255 (and a
// few beyond): a record passes when the filter is 0, its own id or one of its
// twin ids, as the id table lists them.
TEST(StreamDecoder, OutputFilterOverTheWholeIdTable) {
    // Ids without an entry in the twin map below, such as 30 or 151, pass for filter 0 and for
    // their own id alone.
    const std::vector<uint32_t> recordIds = {
        1,  2,  3,  4,  5,  6,  7,  8,  9,  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,  32,  33,  35,  36,  41,  42,
        43, 44, 45, 46, 50, 53, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 71, 72, 73, 74,  75,  76,  77,  78,  79,
        80, 81, 82, 83, 85, 86, 90, 101, 102, 103, 104, 105, 106, 151};
    // record id -> the filter values besides 0 and the id itself that let it pass
    const std::map<uint32_t, std::set<uint32_t>> twins = {
        {1, {21}},  {2, {22}},  {3, {23}},  {4, {24}},  {5, {25}},  {6, {26}},  {7, {27}},  {8, {28}},
        {9, {29}},  {21, {1}},  {22, {2}},  {23, {3}},  {24, {4}},  {25, {5}},  {26, {6}},  {27, {7}},
        {28, {8}},  {29, {9}},  {41, {71}}, {42, {72}}, {43, {74}}, {44, {73}}, {45, {75}}, {46, {76}},
        {50, {41, 71}}, {71, {41}}, {72, {42}}, {73, {44}}, {74, {43}}, {75, {45}}, {76, {46}},
    };
    std::vector<uint32_t> filters;
    for (uint32_t f = 0; f < 256; ++f) filters.push_back(f);
    for (uint32_t f : {1000u, 22223u, 0xFFFFFFFFu}) filters.push_back(f);
    // Mismatches are collected and compared once at the end, so a failure lists all wrong pairs
    // together.
    std::vector<std::string> wrong;
    StreamDecoder d;
    for (uint32_t filter : filters) {
        // One decoder serves the whole table, so a new filter value must fully replace the one
        // before it.
        d.setOutMsgId(filter);
        for (uint32_t id : recordIds) {
            const auto it = twins.find(id);
            const bool expected = filter == 0 || filter == id || (it != twins.end() && it->second.count(filter) > 0);
            if (d.passesFilter(id) != expected)
                wrong.push_back("filter " + std::to_string(filter) + " id " + std::to_string(id));
        }
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// The five notes hold four different ids, since 1 comes twice, and 0 counts as an id like the
// others. getMsgs removes what it returns: two ids fit in the first array, the other two come with
// the second call and nothing is left for the third.
TEST(StreamDecoder, SeenIdsAreTakenOnceAndBoundedByTheCallersArray) {
    StreamDecoder d;
    for (uint32_t id : {1u, 34u, 1u, 5000u, 0u}) d.noteSeen(id);
    uint32_t ids[2] = {};
    EXPECT_EQ(d.getMsgs(ids, 2), 2u);
    uint32_t rest[8] = {};
    EXPECT_EQ(d.getMsgs(rest, 8), 2u);
    std::vector<uint32_t> all = {ids[0], ids[1], rest[0], rest[1]};
    // Sorted because the test does not fix the order in which ids are returned.
    std::sort(all.begin(), all.end());
    EXPECT_THAT(all, ElementsAre(0u, 1u, 34u, 5000u));
    EXPECT_EQ(d.getMsgs(rest, 8), 0u);
}

TEST(StreamDecoder, PositionsWrapPastTheEndOfTheRing) {
    StreamDecoder d;
    // Start the positions near the end of the array so a sentence wraps.
    d.readPos = d.writePos = kRingCapacity - 10;
    EXPECT_EQ(feed(d, nmeaLine("GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")), 1u);
    // The record is still queued after feed; taking it out leaves the queue empty for the second
    // sentence.
    EXPECT_THAT(drainIds(d), ElementsAre(1u));
    // And past 2^32.
    d.readPos = d.writePos = 0xFFFFFFF0u;
    // Just 16 positions are left before a 32-bit position returns to 0, so the write position ends
    // up numerically below the read position while the sentence is stored.
    EXPECT_EQ(feed(d, nmeaLine("GPGGA,123520.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")), 1u);
}

}  // namespace
}  // namespace sarnel
