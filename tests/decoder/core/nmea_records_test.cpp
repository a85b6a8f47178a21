// The records of the standard sentences as the parsers fill them.
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "decoder/core/nmea_dispatch.h"
#include "decoder/core/nmea_records.h"
#include "decoder/core/no_value.h"
#include "decoder/core/stream_decoder.h"
#include "tests/decoder/core/nmea_fixture.h"

namespace sarnel {
namespace {

using testing::drain;
using testing::feed;
using testing::nmeaLine;
using testing::TakenRecord;

// Feeds the sentences and gives the records queued, in order.
std::vector<TakenRecord> decode(std::initializer_list<std::string> bodies) {
    // The decoder lives for one call only, so epoch and satellite state starts fresh each time.
    // The sentences are joined and fed in one piece, and the queue is drained once at the end.
    StreamDecoder d;
    std::string in;
    for (const auto& b : bodies) in += nmeaLine(b);
    feed(d, in);
    return drain(d);
}

// Expects exactly one record. A wrong count fails the test but does not stop it, so an empty
// result gives a zeroed record instead of reading past the end.
template <typename Record>
Record only(std::initializer_list<std::string> bodies) {
    const auto recs = decode(bodies);
    EXPECT_EQ(recs.size(), 1u);
    return recs.empty() ? Record{} : recs.back().as<Record>();
}

// Compares the bit pattern, because a NaN is unequal even to itself and the tests want this one
// pattern and no other. The memcpy reads the bits without an aliasing cast.
bool noF32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits == kNoF32Bits;
}
bool noF64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return bits == kNoF64Bits;
}

TEST(GgaRecord, FullSentence) {
    const auto r = only<GgaRecord>({"GPGGA,123519.00,4807.038,N,01131.000,W,2,08,0.9,545.4,M,46.9,M,1.5,0123"});
    EXPECT_EQ(r.tagBlock, 0);
    EXPECT_STREQ(r.timeText, "123519.00");
    EXPECT_EQ(r.utc.hour, 12);
    EXPECT_EQ(r.utc.minute, 35);
    EXPECT_EQ(r.utc.second, 19);
    EXPECT_EQ(r.utc.millisecond, 0);
    EXPECT_EQ(r.utc.year, 0xFFFF);
    EXPECT_EQ(r.timeValid, 1);
    // Degrees and minutes: 48 + 07.038 / 60 = 48.1173. The longitude is 11 + 31.000 / 60 =
    // 11.516667, negative for W.
    EXPECT_NEAR(r.latitude, 48.1173, 1e-9);
    EXPECT_NEAR(r.longitude, -11.516666667, 1e-8);
    EXPECT_EQ(r.quality, 2);
    EXPECT_EQ(r.satsUsed, 8);
    EXPECT_FLOAT_EQ(r.hdop, 0.9f);
    EXPECT_FLOAT_EQ(r.altitude, 545.4f);
    EXPECT_FLOAT_EQ(r.geoidSeparation, 46.9f);
    EXPECT_FLOAT_EQ(r.diffAge, 1.5f);
    // The leading zero does not make the number octal: 0123 gives 123.
    EXPECT_EQ(r.stationId, 123);
}

TEST(GgaRecord, OnlyTimeFieldLeavesEverythingElseWithoutValue) {
    const auto r = only<GgaRecord>({"GPGGA,123519.00,,,,,,,,,,,,,"});
    EXPECT_EQ(r.timeValid, 1);
    // The mark for a missing value depends on the type: a fixed bit pattern in floats and doubles,
    // 0xFF in bytes, 0xFFFF in 16-bit fields.
    EXPECT_TRUE(noF64(r.latitude));
    EXPECT_TRUE(noF64(r.longitude));
    EXPECT_EQ(r.quality, 0xFF);
    EXPECT_EQ(r.satsUsed, 0xFF);
    EXPECT_TRUE(noF32(r.hdop));
    EXPECT_TRUE(noF32(r.altitude));
    EXPECT_EQ(r.stationId, 0xFFFF);
    // Reserved bytes stay zero.
    EXPECT_EQ(r.reserved1[0], 0);
    EXPECT_EQ(r.reserved2[5], 0);
}

TEST(GgaRecord, NumbersKeepTheirLowOrderBitsAndBadTextsHaveNoValue) {
    // The count 300 does not fit a byte and keeps its low eight bits, 300 - 256 = 44. The text x
    // in the HDOP place is no number, so it gives no value instead of zero.
    const auto r = only<GgaRecord>({"GPGGA,123519.00,4807.038,N,01131.000,E,1,300,x,545.4,M,46.9,M,,"});
    EXPECT_EQ(r.satsUsed, 44);  // 300 in a byte
    EXPECT_TRUE(noF32(r.hdop));
}

TEST(RmcRecord, FullSentenceAndModes) {
    const auto r = only<RmcRecord>({"GPRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,010524,003.1,W,R"});
    EXPECT_STREQ(r.timeText, "123519.00");
    EXPECT_STREQ(r.dateText, "010524");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.mode, 4);
    // The date is ddmmyy: 010524 is day 1, month 5 and year 2000 + 24.
    EXPECT_EQ(r.utc.year, 2024);
    EXPECT_EQ(r.utc.month, 5);
    EXPECT_EQ(r.utc.day, 1);
    EXPECT_FLOAT_EQ(r.speedKnots, 22.4f);
    EXPECT_FLOAT_EQ(r.courseTrue, 84.4f);
    // The mode letters and their codes. P and the two-letter AA stand for texts the parser does
    // not map, which give 0xFF and not the code 0 of N.
    const struct {
        const char* mode;
        uint8_t value;
    } modes[] = {{"N", 0}, {"A", 1}, {"D", 2}, {"R", 4}, {"F", 5}, {"E", 6}, {"P", 0xFF}, {"AA", 0xFF}};
    for (const auto& m : modes) {
        // Thirteen fields with the mode last; with one field fewer the parser would fill nothing,
        // as the next test shows.
        const auto rec = only<RmcRecord>({std::string("GPRMC,123519.00,V,,,,,,,010524,,,") + m.mode});
        EXPECT_EQ(rec.mode, m.value) << m.mode;
        EXPECT_EQ(rec.status, 0);
    }
}

TEST(RmcRecord, TwelveFieldsGiveARecordWithoutValues) {
    // The sentence of the full test without its mode field. A record still comes out, but even the
    // time, status and position that are present stay unfilled.
    const auto r = only<RmcRecord>({"GPRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,010524,003.1,W"});
    EXPECT_EQ(r.timeText[0], '\0');
    EXPECT_EQ(r.status, 0xFF);
    EXPECT_TRUE(noF64(r.latitude));
    EXPECT_EQ(r.utc.year, 0xFFFF);
}

TEST(RmcRecord, EmptyStatusHasNoValue) {
    const auto r = only<RmcRecord>({"GPRMC,123519.00,,,,,,,,010524,,,A"});
    // An empty status is kept apart from V, which gives 0.
    EXPECT_EQ(r.status, 0xFF);
    EXPECT_EQ(r.mode, 1);
}

TEST(GllRecord, FieldsStatusAndMode) {
    const auto r = only<GllRecord>({"GPGLL,4916.45,N,12311.12,W,225444.00,A,D"});
    // 49 + 16.45 / 60 = 49.274166667, and 123 + 11.12 / 60 = 123.185333333, negative for W.
    EXPECT_NEAR(r.latitude, 49.274166667, 1e-8);
    EXPECT_NEAR(r.longitude, -123.185333333, 1e-8);
    EXPECT_EQ(r.utc.hour, 22);
    EXPECT_EQ(r.timeValid, 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.mode, 2);
    // An unmapped status and mode give 0xFF. With both hemisphere letters empty the coordinates
    // come out negative; a NaN would fail these comparisons, so they also show that a value is
    // present.
    const auto x = only<GllRecord>({"GPGLL,4916.45,,12311.12,,225444.00,X,P"});
    EXPECT_EQ(x.status, 0xFF);
    EXPECT_EQ(x.mode, 0xFF);
    EXPECT_LT(x.latitude, 0);
    EXPECT_LT(x.longitude, 0);
}

TEST(GsaRecord, SystemsFromTalkerOrSystemField) {
    // For talker GN without a system field the satellite number decides, and the cases sit on the
    // range edges: 64 gives 1, 65 and 96 give 2, 97 and 136 give 3, 137 gives 4. The number 195
    // gives 5, and a sentence without satellites gives 15. A 19th field names the system itself: 3
    // gives 3, and a text that is no number gives 0.
    const struct {
        std::string body;
        uint32_t system;
        uint8_t count;
    } cases[] = {
        {"GNGSA,A,3,197,,,,,,,,,,,,1.0,1.0,1.0", 4, 1},
        // GLONASS numbers 65-96 (a real 18-field GNGSA of GLONASS satellites).
        {"GNGSA,A,3,82,66,81,,,,,,,,,,1.05,0.64,0.83", 2, 3},
        {"GNGSA,A,3,65,,,,,,,,,,,,1.0,1.0,1.0", 2, 1},
        {"GNGSA,A,3,96,,,,,,,,,,,,1.0,1.0,1.0", 2, 1},
        {"GNGSA,A,3,32,,,,,,,,,,,,1.0,1.0,1.0", 1, 1},
        {"GNGSA,A,3,64,,,,,,,,,,,,1.0,1.0,1.0", 1, 1},
        {"GNGSA,A,3,97,,,,,,,,,,,,1.0,1.0,1.0", 3, 1},
        {"GNGSA,A,3,136,,,,,,,,,,,,1.0,1.0,1.0", 3, 1},
        {"GNGSA,A,3,137,,,,,,,,,,,,1.0,1.0,1.0", 4, 1},
        {"GNGSA,A,3,100,,,,,,,,,,,,1.0,1.0,1.0", 3, 1},
        {"GNGSA,A,3,195,,,,,,,,,,,,1.0,1.0,1.0", 5, 1},
        {"GNGSA,A,3,,,,,,,,,,,,,1.0,1.0,1.0", 15, 0},
        {"GAGSA,A,3,05,,,,,,,,,,,,1.0,1.0,1.0", 0, 1},
        {"GPGSA,A,3,05,,12,,,,,,,,,,1.0,1.0,1.0", 1, 1},
        {"GBGSA,A,3,05,06,,,,,,,,,,,1.0,1.0,1.0", 4, 2},
        {"GNGSA,A,3,05,06,,,,,,,,,,,1.0,1.0,1.0,3", 3, 2},
        {"GNGSA,A,3,05,06,,,,,,,,,,,1.0,1.0,1.0,x", 0, 2},
    };
    for (const auto& c : cases) {
        const auto r = only<GsaRecord>({c.body});
        EXPECT_EQ(r.systemId, c.system) << c.body;
        // Counting ends at the first empty place: in 05,,12 only satellite 05 counts.
        EXPECT_EQ(r.prnCount, c.count) << c.body;
    }
}

TEST(GsaRecord, ModesFixAndDops) {
    const auto r = only<GsaRecord>({"GPGSA,M,2,05,12,,,,,,,,,,,99.99,99.990,"});
    EXPECT_EQ(r.autoMode, 0);
    EXPECT_EQ(r.fixType, 2);
    EXPECT_EQ(r.prns[0], 5);
    EXPECT_EQ(r.prns[1], 12);
    // The text 99.99 in the PDOP place gives no value, while 99.990 in the HDOP place is read as a
    // number.
    EXPECT_TRUE(noF32(r.pdop));
    EXPECT_FLOAT_EQ(r.hdop, 99.99f);
    EXPECT_TRUE(noF32(r.vdop));
    const auto e = only<GsaRecord>({"GPGSA,A,,,,,,,,,,,,,,,,"});
    EXPECT_EQ(e.autoMode, 1);
    EXPECT_EQ(e.fixType, 1);  // no value of the fix type
}

// Satellites-in-view sentences gather in the decoder and give their record only when another
// sentence closes the group, so a GGA is added at the end. That GGA and any GSA queue records too,
// hence the search for id 4. If there is none, the test fails and a zeroed record is returned.
GsvRecord groupOf(std::initializer_list<std::string> bodies) {
    std::vector<std::string> all(bodies);
    all.push_back("GPGGA,123519.00,,,,,,,,,,,,,");
    StreamDecoder d;
    for (const auto& b : all) feed(d, nmeaLine(b));
    const auto recs = drain(d);
    for (const auto& r : recs)
        if (r.id == 4) return r.as<GsvRecord>();
    ADD_FAILURE() << "no satellites-in-view record";
    return GsvRecord{};
}

TEST(GsvRecord, SignalIdsAndCn0) {
    // Four head fields and four per satellite make 4 + 4 = 8; one field more is the signal id.
    const auto a = groupOf({"GPGSV,1,1,01,05,40,083,45.7"});  // 8 fields: signal id 0
    ASSERT_EQ(a.entryCount, 1);
    EXPECT_EQ(a.entries[0].prn, 5);
    EXPECT_EQ(a.entries[0].systemId, 1);
    EXPECT_EQ(a.entries[0].elevation, 40);
    EXPECT_EQ(a.entries[0].azimuth, 83);
    EXPECT_EQ(a.entries[0].signalCount, 1);
    EXPECT_EQ(a.entries[0].signals[0].signalId, 0);
    // The fraction is cut, not rounded: 45.7 gives 45.
    EXPECT_EQ(a.entries[0].signals[0].cn0, 45);
    const auto b = groupOf({"GPGSV,1,1,01,05,40,083,,7"});  // 9 fields: signal id 7, no C/N0
    ASSERT_EQ(b.entryCount, 1);
    EXPECT_EQ(b.entries[0].signals[0].signalId, 7);
    EXPECT_EQ(b.entries[0].signals[0].cn0, 0xFF);
    // A signal without C/N0 still takes a signal place.
    EXPECT_EQ(b.entries[0].signalCount, 1);
}

TEST(GsvRecord, OneEntryPerSatelliteWithOneSignalPerSentence) {
    // Signal 1 of eight satellites in two sentences, then signal 8 of the same eight. They are
    // joined by satellite, so there are 8 entries of two signals and not 16 entries.
    const auto r = groupOf({"GPGSV,2,1,08,01,10,100,40,02,20,200,41,03,30,300,42,04,40,040,43,1",
                            "GPGSV,2,2,08,05,10,100,40,06,20,200,41,07,30,300,42,08,40,040,43,1",
                            "GPGSV,2,1,08,01,11,101,30,02,21,201,31,03,31,301,32,04,41,041,33,8",
                            "GPGSV,2,2,08,05,11,101,30,06,21,201,31,07,31,301,32,08,41,041,33,8"});
    ASSERT_EQ(r.entryCount, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.entries[i].signalCount, 2);
        EXPECT_EQ(r.entries[i].signals[0].signalId, 1);
        EXPECT_EQ(r.entries[i].signals[1].signalId, 8);
    }
    EXPECT_EQ(r.entries[0].elevation, 11);  // the last sentence that gave it
}

TEST(GsvRecord, GlonassWithoutNumberGoesLastOthersAreSkipped) {
    const auto r = groupOf({"GLGSV,1,1,03,,10,100,40,70,20,200,41", "GPGSV,1,1,01,,10,100,40"});
    ASSERT_EQ(r.entryCount, 2);
    EXPECT_EQ(r.entries[0].prn, 70);
    // The block without a number comes first in its sentence but goes behind satellite 70. The GPS
    // block without a number adds nothing, which leaves two entries.
    EXPECT_EQ(r.entries[1].prn, 0xFF);
    EXPECT_EQ(r.entries[1].systemId, 2);
    EXPECT_EQ(r.entries[1].signalCount, 1);
}

TEST(GsvRecord, GsaSatellitesComeFirstAndAreMarkedUsed) {
    // Satellite 7 is known from the GSA before the GSV lists it, so it precedes satellite 5
    // despite the order in the GSV. Its signal joins the same entry and makes no second one.
    const auto r = groupOf({"GPGSA,A,3,07,,,,,,,,,,,,1.0,1.0,1.0", "GPGSV,1,1,02,05,10,100,40,07,20,200,41"});
    ASSERT_EQ(r.entryCount, 2);
    EXPECT_EQ(r.entries[0].prn, 7);
    EXPECT_EQ(r.entries[0].used, 1);
    EXPECT_EQ(r.entries[0].signalCount, 1);
    EXPECT_EQ(r.entries[1].prn, 5);
    EXPECT_EQ(r.entries[1].used, 0);
}

TEST(GsvRecord, CombinedTalkerAndFieldCountGatesAddNothing) {
    // GN names no single system, and 7 and 10 fields are neither 4 + 4n nor 4 + 4n + 1. The group
    // still gives a record, with no entries.
    const auto r = groupOf({"GNGSV,1,1,01,05,10,100,40", "GPGSV,1,1,01,05,10,100", "GPGSV,1,1,01,06,10,100,40,1,2"});
    EXPECT_EQ(r.entryCount, 0);
}

TEST(GsvRecord, TablesNeverOverflow) {
    std::vector<std::string> bodies;
    // Four signals of one satellite: three kept.
    for (int sig = 1; sig <= 4; ++sig) bodies.push_back("GPGSV,1,1,01,01,10,100,40," + std::to_string(sig));
    // Twenty GLONASS blocks without number: sixteen kept.
    for (int k = 0; k < 5; ++k) bodies.push_back("GLGSV,1,1,04,,1,1,1,,1,1,1,,1,1,1,,1,1,1");
    // Satellites 2 to 89, then one sentence with ten more: the table stops at 96.
    for (int s = 0; s < 22; ++s) {
        // The numbers run from 2 to 2 + 21 * 4 + 3 = 89, which makes 89 entries together with
        // satellite 1.
        std::string b = "GPGSV,23," + std::to_string(s + 1) + ",99";
        for (int k = 0; k < 4; ++k) b += "," + std::to_string(2 + s * 4 + k) + ",10,100,40";
        bodies.push_back(b);
    }
    // Ten blocks make 4 + 40 = 44 fields, which passes the field count. Only 96 - 89 = 7 of them
    // fit, so the last one kept is satellite 96.
    std::string last = "GPGSV,23,23,99";
    for (int p = 90; p < 100; ++p) last += "," + std::to_string(p) + ",10,100,40";
    bodies.push_back(last);
    StreamDecoder d;
    for (const auto& b : bodies) feed(d, nmeaLine(b));
    // Read from the decoder's state while the group is still open: the GLONASS blocks without
    // number are counted apart and not yet among the 96.
    EXPECT_EQ(d.nmeaPlain.gsvImage.entryCount, 96);
    EXPECT_EQ(d.nmeaPlain.gsvImage.entries[0].signalCount, 3);
    EXPECT_EQ(d.nmeaPlain.gsvImage.entries[95].prn, 96);
    EXPECT_EQ(d.nmeaPlain.overflowCount, 16);
    feed(d, nmeaLine("GPGGA,123519.00,,,,,,,,,,,,,"));
    const auto recs = drain(d);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0].as<GsvRecord>().entryCount, 96);  // overflow entries only as far as 96 reach
}

TEST(GsvRecord, FullTableIsDroppedAtTheNextGsvSentence) {
    StreamDecoder d;
    // 24 sentences of four satellites fill the table exactly, with numbers 1 to 96.
    for (int s = 0; s < 24; ++s) {
        std::string b = "GPGSV,24," + std::to_string(s + 1) + ",96";
        for (int k = 0; k < 4; ++k) b += "," + std::to_string(s * 4 + k + 1) + ",10,100,40";
        feed(d, nmeaLine(b));
    }
    EXPECT_EQ(d.nmeaPlain.gsvImage.entryCount, 96);
    feed(d, nmeaLine("GPGSV,1,1,01,200,10,100,40"));
    // The full table was emptied before satellite 200 was stored, so that satellite is now the
    // only entry.
    EXPECT_EQ(d.nmeaPlain.gsvImage.entryCount, 1);
}

TEST(VtgRecord, ModeOnlyWithTenFields) {
    const auto a = only<VtgRecord>({"GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"});
    EXPECT_FLOAT_EQ(a.courseTrue, 54.7f);
    EXPECT_FLOAT_EQ(a.courseMagnetic, 34.4f);
    EXPECT_FLOAT_EQ(a.speedKnots, 5.5f);
    EXPECT_FLOAT_EQ(a.speedKmh, 10.2f);
    // Nine fields have no place for a mode; the tenth field below supplies it.
    EXPECT_EQ(a.mode, 0xFF);
    const auto b = only<VtgRecord>({"GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,E"});
    EXPECT_EQ(b.mode, 6);
}

TEST(GbsRecord, Fields) {
    const auto r = only<GbsRecord>({"GNGBS,170556.00,3.0,2.9,8.3,,,,,1,A"});
    EXPECT_STREQ(r.timeText, "170556.00");
    EXPECT_EQ(r.utc.hour, 17);
    // The time fields are filled, yet the time is not marked valid as it is for GGA and GLL.
    EXPECT_EQ(r.timeValid, 0);
    EXPECT_FLOAT_EQ(r.errLatitude, 3.0f);
    EXPECT_FLOAT_EQ(r.errAltitude, 8.3f);
    EXPECT_EQ(r.failedSat, 0xFF);
    EXPECT_EQ(r.reserved1, 0xFF);
    EXPECT_EQ(r.systemId, 1);
    EXPECT_EQ(r.signalId, 0xFF);  // decimal reading of "A"
}

TEST(GstRecord, Fields) {
    const auto r = only<GstRecord>({"GPGST,172814.0,0.006,0.023,0.020,273.6,0.023,0.020,0.031"});
    EXPECT_EQ(r.utc.millisecond, 0);
    EXPECT_FLOAT_EQ(r.rmsResidual, 0.006f);
    EXPECT_FLOAT_EQ(r.orientation, 273.6f);
    EXPECT_FLOAT_EQ(r.sdAltitude, 0.031f);
}

TEST(ZdaRecord, DateOnlyWithDayField) {
    const auto a = only<ZdaRecord>({"GPZDA,201530.00,05,06,2024,01,30"});
    EXPECT_EQ(a.utc.year, 2024);
    EXPECT_EQ(a.utc.month, 6);
    EXPECT_EQ(a.utc.day, 5);
    EXPECT_EQ(a.zoneHours, 1);
    EXPECT_EQ(a.zoneMinutes, 30);
    // Without a day the month and year are not used either, though both are present. Empty zone
    // fields give 0, not a mark for a missing value.
    const auto b = only<ZdaRecord>({"GPZDA,201530.00,,06,2024,,"});
    EXPECT_EQ(b.utc.year, 0xFFFF);
    EXPECT_EQ(b.utc.month, 0xFF);
    EXPECT_EQ(b.zoneHours, 0);
}

TEST(NmeaEpoch, RmcWithTheGgaTimeOpensNoEpoch) {
    // The parsers are called directly here, with the epoch state carried between them in
    // d.nmeaPlain. They return 1 when a sentence opens a new epoch.
    StreamDecoder d;
    NmeaFields f;
    GgaRecord gga{};
    RmcRecord rmc{};
    f.split("$GPGGA,100000.00,,,,,,,,,,,,,*00");
    EXPECT_EQ(parseGGA(d.nmeaPlain, f, gga), 0);  // first one: none
    f.split("$GPRMC,100000.00,A,,,,,,,010524,,,A*00");
    EXPECT_EQ(parseRMC(d.nmeaPlain, f, rmc), 0);
    f.split("$GPGGA,100001.00,,,,,,,,,,,,,*00");
    EXPECT_EQ(parseGGA(d.nmeaPlain, f, gga), 1);
    // A GGA without time opens no epoch and leaves the stored time alone.
    f.split("$GPGGA,,,,,,,,,,,,,,*00");
    EXPECT_EQ(parseGGA(d.nmeaPlain, f, gga), 0);
    EXPECT_EQ(d.nmeaPlain.lastEpochTime, "100001.00");
    // The last epoch time survives a reset.
    d.nmeaPlain.reset();
    EXPECT_EQ(d.nmeaPlain.lastEpochTime, "100001.00");
}

}  // namespace
}  // namespace sarnel
