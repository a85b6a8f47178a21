// The exported C interface on the process-wide decoder. Each test drains the
// decoder first and puts the settings back, since the instance is shared.
#include <algorithm>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "decoder/include/sarnel.h"
#include "tests/decoder/core/nmea_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using sarnel::testing::nmeaLine;

// Callers of the C interface depend on these sizes and offsets, so a reordered or repacked field
// stops the build here. An 8-byte data at offset 8 of 16 assumes 64-bit pointers.
static_assert(sizeof(GNSSMSG) == 16);
static_assert(offsetof(GNSSMSG, id) == 0);
static_assert(offsetof(GNSSMSG, data) == 8);
static_assert(sizeof(GPSTIME) == 8);
static_assert(sizeof(UTCTIME) == 10);
static_assert(offsetof(UTCTIME, millisecond) == 8);
static_assert(sizeof(HMSTimeType) == 6);
static_assert(offsetof(HMSTimeType, millisecond) == 4);

const std::string kGga = nmeaLine("GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string kRmc = nmeaLine("GPRMC,123519.00,A,4807.038,N,01131.000,E,0.1,1.0,010524,,,A");

class Interface : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    // The settings go back first, so that neither the flush nor the draining runs under the filter
    // or board type of the last test. The flush must come before the draining, since it may itself
    // complete a record. The seen ids are kept apart from the queue and are cleared last, by
    // reading them.
    static void clean() {
        GNSSSetMsgTypes(0xFFFFFFFFu);
        GNSSSetBoardType(0);
        GNSSSetOutMsgID(0);
        // Flush a waiting framer with a line end, then drop everything queued.
        GNSSPutData("\r\n", 2);
        GNSSMSG m{};
        while (GNSSGetMsg(&m, 0) == 0) GNSSFreeMem(&m);
        uint32_t ids[SARNEL_MIN_ID_ENTRIES];
        while (GNSSGetMsgs(ids) > 0) {
        }
    }
    static uint32_t put(const std::string& s) { return GNSSPutData(s.data(), static_cast<uint32_t>(s.size())); }
    // Reading empties the decoder's list of seen ids, so a second call without new data returns
    // nothing.
    static std::vector<uint32_t> ids() {
        uint32_t a[SARNEL_MIN_ID_ENTRIES];
        const uint32_t n = GNSSGetMsgs(a);
        return std::vector<uint32_t>(a, a + n);
    }
    // Takes the records in queue order and frees each one; it relies on the output filter being
    // set through GNSSSetOutMsgID, since it asks for id 0.
    static std::vector<uint32_t> drainIds() {
        std::vector<uint32_t> out;
        GNSSMSG m{};
        while (GNSSGetMsg(&m, 0) == 0) {
            out.push_back(m.id);
            GNSSFreeMem(&m);
        }
        return out;
    }
};

TEST_F(Interface, GgaSplitOverTwoCallsGivesOneRecordAfterTheSecond) {
    const size_t half = kGga.size() / 2;
    EXPECT_EQ(put(kGga.substr(0, half)), 0u);
    EXPECT_EQ(put(kGga.substr(half)), 1u);
    GNSSMSG m{};
    ASSERT_EQ(GNSSGetMsg(&m, 0), 0);
    EXPECT_EQ(m.id, 1u);
    EXPECT_NE(m.data, nullptr);
    // Freeing sets data to null, and a second call on the same message must then be accepted.
    GNSSFreeMem(&m);
    EXPECT_EQ(m.data, nullptr);
    GNSSFreeMem(&m);
}

TEST_F(Interface, GetMsgWithAnotherIdDrainsOneRecord) {
    put(nmeaLine("GPGSV,1,1,01,05,40,083,45") + kGga);
    GNSSMSG m{};
    // The first record in the queue is the GSV. Asking for id 1 removes it, reports its id 4 and
    // hands over no data, so there is nothing to free, and the GGA is next.
    EXPECT_EQ(GNSSGetMsg(&m, 1), -1);
    EXPECT_EQ(m.id, 4u);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_EQ(GNSSGetMsg(&m, 1), 0);
    EXPECT_EQ(m.id, 1u);
    GNSSFreeMem(&m);
    GNSSMSG untouched{};
    untouched.id = 9;
    // An empty queue also gives -1 but leaves the message as it was; the unchanged id tells it
    // from a mismatch.
    EXPECT_EQ(GNSSGetMsg(&untouched, 0), -1);
    EXPECT_EQ(untouched.id, 9u);
}

TEST_F(Interface, SeenIdsAfterGgaAndTxt) {
    put(kGga + nmeaLine("GPTXT,01,01,02,ANTSTATUS=OK"));
    EXPECT_THAT(ids(), UnorderedElementsAre(1u, 34u));
    EXPECT_TRUE(ids().empty());
}

TEST_F(Interface, OutputFilterOne) {
    GNSSSetOutMsgID(1);
    put(kGga + kRmc);
    EXPECT_THAT(drainIds(), ElementsAre(1u));
    // The RMC was filtered from the queue but still counts as seen.
    EXPECT_THAT(ids(), UnorderedElementsAre(1u, 2u));
}

TEST_F(Interface, BoardTypeSevenSendsDollarLinesToTheReceiverLogFramer) {
    GNSSSetBoardType(7);
    put(kGga + "\\s:0001\\" + kGga);
    // Of the two GGA lines only the one behind the tag block yields a record, under id 21; the
    // bare one gives none with this board type.
    EXPECT_THAT(drainIds(), ElementsAre(21u));
    // Clearing the tag block bit closes that last path as well.
    GNSSSetMsgTypes(0xFFFFFFFFu & ~SARNEL_PROTO_TAGBLOCK);
    put("\\s:0001\\" + kGga);
    EXPECT_TRUE(drainIds().empty());
}

TEST_F(Interface, InitChangesNothing) {
    put(kGga.substr(0, 20));
    // The first call falls in the middle of a sentence and the second while a record is queued;
    // both must survive.
    GNSSInit();
    put(kGga.substr(20));
    GNSSInit();
    EXPECT_THAT(drainIds(), ElementsAre(1u));
}

TEST_F(Interface, NullAndEmptyChunksOnlyRunTheLoop) {
    put(kGga.substr(0, 10));
    // A null pointer must win over the length 100, and the half sentence already received must
    // stay intact.
    EXPECT_EQ(GNSSPutData(nullptr, 100), 0u);
    EXPECT_EQ(GNSSPutData(kGga.data(), 0), 0u);
    put(kGga.substr(10));
    EXPECT_THAT(drainIds(), ElementsAre(1u));
    EXPECT_EQ(GNSSGetMsg(nullptr, 0), -1);
    GNSSFreeMem(nullptr);
    EXPECT_EQ(structDataToStr(nullptr, nullptr, 0), -1);
}

TEST_F(Interface, NameFunctionsLeaveTheBufferForUnknownIds) {
    char b[SARNEL_MIN_NAME_BYTES] = "keep";
    // An unknown id returns 0 and writes nothing, so callers must test the result before using the
    // buffer.
    EXPECT_EQ(GNSSSysIdToName(7, b), 0u);
    EXPECT_STREQ(b, "keep");
    EXPECT_EQ(GNSSSigIdToName(15, 1, b), 0u);
    EXPECT_STREQ(b, "keep");
}

}  // namespace
