// The text log parsers: each record's fields from a line built in the test,
// the values that only fit in part, and the texts each parser refuses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "decoder/core/stream_decoder.h"
#include "decoder/logs/log_dispatch.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/log_records.h"
#include "tests/decoder/logs/log_fixture.h"

namespace sarnel {
namespace {

using testing::parseLine;
using testing::withCrc;

const std::string kFormA = ",60.0,GPS,FINESTEERING,2190,302400000,1,2,3,4;";
const std::string kFormB = ",COM1,5,65.5,FINESTEERING,1687,419928.000,0,0,3153;";

std::string lineA(const std::string& name, const std::string& body) { return withCrc(name + kFormA + body); }
std::string lineB(const std::string& name, const std::string& body) { return withCrc(name + kFormB + body); }

std::string numbers(int from, int to, const char* suffix = "") {
    std::string s;
    for (int i = from; i <= to; ++i) s += "," + std::to_string(i) + suffix;
    return s;
}

// ---- AGRIC ----

TEST(AgricLog, FieldsLandInTheirPlacesAndWidths) {
    const std::string body = "GNSS" + numbers(2, 13) + numbers(14, 29, ".5") + numbers(30, 35, ".25") +
                             numbers(36, 41, ".5") + numbers(42, 47, ".25") + ",-48" + numbers(49, 53, ".5") +
                             ",300,55,56,57";
    const auto p = parseLine<AgricRecord>(parseAgricLog, withCrc("#AGRICA,57.9,BDS2,FINE,2190,100,1,2,3,4;" + body));
    ASSERT_EQ(p.result, kLogParsed);
    const AgricRecord& r = p.record;
    EXPECT_EQ(r.header.messageId, 11276);
    EXPECT_EQ(r.header.messageLength, 232);
    EXPECT_EQ(r.header.timeReference, 2);
    EXPECT_EQ(r.header.idle, 57);
    EXPECT_EQ(std::string(r.word, 4), "GNSS");
    EXPECT_EQ(r.bytes2to13[0], 2);
    EXPECT_EQ(r.bytes2to13[11], 13);
    EXPECT_FLOAT_EQ(r.floats14to29[15], 29.5f);
    EXPECT_DOUBLE_EQ(r.doubles30to35[5], 35.25);
    EXPECT_FLOAT_EQ(r.floats36to41[0], 36.5f);
    EXPECT_DOUBLE_EQ(r.doubles42to47[0], 42.25);
    EXPECT_EQ(r.int48, -48);
    EXPECT_FLOAT_EQ(r.floats49to53[4], 53.5f);
    EXPECT_EQ(r.bytes54to57[0], 44);  // 300 keeps its low byte
    EXPECT_EQ(r.bytes54to57[3], 57);
}

TEST(AgricLog, ShortWordAndShortBody) {
    const auto p = parseLine<AgricRecord>(parseAgricLog, lineA("#AGRICA", "AB" + numbers(2, 13) + numbers(14, 20)));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(std::string(p.record.word, 4), std::string("AB\0\0", 4));
    EXPECT_FLOAT_EQ(p.record.floats14to29[6], 20.0f);
    EXPECT_FLOAT_EQ(p.record.floats14to29[7], 0.0f);
    EXPECT_EQ(p.record.int48, 0);
}

TEST(AgricLog, HeaderNeedsAllNineValues) {
    const auto p = parseLine<AgricRecord>(parseAgricLog, withCrc("#AGRICA,57.9,BDS2,FINE,2190,100,1,2,3;GNSS"));
    EXPECT_EQ(p.result, kLogRefused);
}

// ---- navigation solution logs ----

const std::string kBestNavBody =
    "SOL_COMPUTED,NARROW_INT,1.5,2.5,3.5,4.5,WGS84,5.5,6.5,7.5,\"ABCDEFG\",8.5,9.5,10,11,12,13,14,0f,3F,00,"
    "INSUFFICIENT_OBS,DOPPLER_VELOCITY,1.25,2.25,3.25,4.25,5.25,6.25,7.25";

TEST(BestNavLog, PositionAndVelocityBlocks) {
    const auto p = parseLine<BestNavRecord>(parseBestNavLog, lineA("#BESTNAVA", kBestNavBody));
    ASSERT_EQ(p.result, kLogParsed);
    const BestNavRecord& r = p.record;
    EXPECT_EQ(r.header.messageId, 2118);
    EXPECT_EQ(r.header.messageLength, 120);
    EXPECT_EQ(r.posSolutionStatus, 0u);
    EXPECT_EQ(r.posType, 50u);
    EXPECT_DOUBLE_EQ(r.position[2], 3.5);
    EXPECT_FLOAT_EQ(r.posReal4, 4.5f);
    EXPECT_EQ(r.datum, 61u);
    EXPECT_FLOAT_EQ(r.posReals8to10[2], 7.5f);
    EXPECT_EQ(std::string(r.stationId, 4), "ABCD");
    EXPECT_FLOAT_EQ(r.reals12and13[1], 9.5f);
    EXPECT_EQ(r.counts[0], 10);
    EXPECT_EQ(r.counts[4], 14);
    EXPECT_EQ(r.hexBytes[0], 15);
    EXPECT_EQ(r.hexBytes[1], 63);
    EXPECT_EQ(r.hexBytes[2], 0);
    EXPECT_EQ(r.velSolutionStatus, 1u);
    EXPECT_EQ(r.velType, 8u);
    EXPECT_FLOAT_EQ(r.velReals1and2[1], 2.25f);
    EXPECT_DOUBLE_EQ(r.velDoubles[0], 3.25);
    EXPECT_FLOAT_EQ(r.velReals6and7[1], 7.25f);
}

TEST(BestNavLog, MessageIdByName) {
    const std::pair<const char*, uint16_t> cases[] = {
        {"#BESTNAVA", 2118}, {"#BESTNAVHA", 2119}, {"#SPPNAVA", 46}, {"#PPPNAVA", 1026},
        {"#ADRNAVHA", 2117}, {"#BASEPOSA", 49},    {"#OTHERA", 0}};
    for (const auto& [name, id] : cases) {
        const auto p = parseLine<BestNavRecord>(parseBestNavLog, lineA(name, kBestNavBody));
        ASSERT_EQ(p.result, kLogParsed) << name;
        EXPECT_EQ(p.record.header.messageId, id) << name;
    }
}

TEST(BestNavLog, TextWithoutQuoteOrVelocityBlockKeepsThoseFieldsZero) {
    const auto p = parseLine<BestNavRecord>(parseBestNavLog, lineA("#BESTNAVA", "SOL_COMPUTED,SINGLE,1,2,3"));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(p.record.posType, 16u);
    EXPECT_DOUBLE_EQ(p.record.position[2], 3.0);
    EXPECT_EQ(p.record.counts[0], 0);
    EXPECT_EQ(p.record.velType, 0u);
}

// ---- BDS ephemeris, ionosphere and UTC parameters ----

std::string bdsEphemBody(const char* flag, int count = 33) {
    std::string b = "1,2.5,3,4,5,6,7" + numbers(8, 23, ".5") + ",24, \t25.5" + numbers(26, 30, ".5") + "," + flag +
                    ",32.5,33.5";
    if (count == 32) b = b.substr(0, b.rfind(','));
    return b;
}

TEST(NavParamLogs, BdsEphemeris) {
    const auto p = parseLine<BdsEphemRecord>(parseBdsEphemLog, lineA("#BDSEPHA", bdsEphemBody("TRUE")));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(p.record.header.messageId, 108);
    EXPECT_EQ(p.record.header.messageLength, 232);
    EXPECT_EQ(p.record.field1, 1);
    EXPECT_DOUBLE_EQ(p.record.field2, 2.5);
    EXPECT_EQ(p.record.fields3to7[4], 7);
    EXPECT_DOUBLE_EQ(p.record.fields8to23[15], 23.5);
    EXPECT_EQ(p.record.field24, 24);
    EXPECT_DOUBLE_EQ(p.record.fields25to30[0], 25.5);
    EXPECT_EQ(p.record.flag31, 1u);
    EXPECT_DOUBLE_EQ(p.record.fields32and33[1], 33.5);

    const auto named = parseLine<BdsEphemRecord>(parseBdsEphemLog, lineA("#BDSEPHEMA", bdsEphemBody("FALSE")));
    ASSERT_EQ(named.result, kLogParsed);
    EXPECT_EQ(named.record.header.messageId, 15);
    EXPECT_EQ(named.record.flag31, 0u);

    EXPECT_EQ(parseLine<BdsEphemRecord>(parseBdsEphemLog, lineA("#BDSEPHA", bdsEphemBody("TRUE", 32))).result,
              kLogRefused);
}

TEST(NavParamLogs, IonosphereAndUtc) {
    const auto gps = parseLine<IonoParamsRecord>(parseGpsIonoLog, lineA("#GPSIONA", "1,2,3,4,5,6,7,8,70000,10,11,-1"));
    ASSERT_EQ(gps.result, kLogParsed);
    EXPECT_EQ(gps.record.header.messageId, 8);
    EXPECT_EQ(gps.record.header.messageLength, 76);
    EXPECT_DOUBLE_EQ(gps.record.params[7], 8.0);
    EXPECT_EQ(gps.record.field9, 4464);  // 70000 modulo 65536
    EXPECT_EQ(gps.record.field10, 10);
    EXPECT_EQ(gps.record.field12, 0xFFFFFFFFu);
    EXPECT_EQ(parseLine<IonoParamsRecord>(parseBdsIonoLog, lineA("#BDSIONA", "1")).record.header.messageId, 4);

    const auto gal = parseLine<GalIonoRecord>(parseGalIonoLog, lineA("#GALIONA", "1.5,2.5,3.5,4,5,6,7,8,305419896"));
    ASSERT_EQ(gal.result, kLogParsed);
    EXPECT_EQ(gal.record.header.messageLength, 33);
    EXPECT_EQ(gal.record.fields4to8[4], 8);
    EXPECT_EQ(testing::readAt<uint32_t>(&gal.record, 53), 305419896u);

    const auto utc = parseLine<UtcParamsRecord>(parseBdsUtcLog, lineA("#BDSUTCA", "1,2,3.5,4.5,5,6,7,8,9,10"));
    ASSERT_EQ(utc.result, kLogParsed);
    EXPECT_EQ(utc.record.header.messageId, 2012);
    EXPECT_DOUBLE_EQ(utc.record.field4, 4.5);
    EXPECT_EQ(utc.record.fields5to10[5], 10);

    const auto galUtc =
        parseLine<GalUtcRecord>(parseGalUtcLog, lineA("#GALUTCA", "1.5,2.5,3,4,5,6,7,8,9.5,10.5,11,12"));
    ASSERT_EQ(galUtc.result, kLogParsed);
    EXPECT_EQ(galUtc.record.header.messageId, 20);
    EXPECT_DOUBLE_EQ(galUtc.record.fields9and10[1], 10.5);
    EXPECT_EQ(galUtc.record.field12, 12);  // the record's last four bytes
}

// ---- antenna and satellite status ----

TEST(StatusLogs, AntennaWords) {
    const auto a = parseLine<AntennaStatusRecord>(parseAntennaLog, lineA("#ANTENNAA", "ON,OFF,SHORT,5"));
    ASSERT_EQ(a.result, kLogParsed);
    EXPECT_EQ(a.record.power[0], 3u);
    EXPECT_EQ(a.record.power[1], 1u);
    EXPECT_EQ(a.record.power[2], 2u);
    EXPECT_EQ(a.record.value, 5);
    const auto b = parseLine<AntennaStatusRecord>(parseAntennaLog, lineA("#ANTENNAA", "RSV,BROKEN,ON,-1"));
    EXPECT_EQ(b.record.power[0], 0u);
    EXPECT_EQ(b.record.power[1], 0u);
    EXPECT_EQ(b.record.value, -1);
}

TEST(StatusLogs, SatelliteStatusEntries) {
    const auto p = parseLine<SatStatusRecord>(
        parseSatStatusLog, lineA("#SATSTATUSA", "3,GLONASS,3+7,NOTUSED,1c04,GPS,12,GOOD,ff,BEIDOU2,30,NOEPHEMERIS,0"));
    ASSERT_EQ(p.result, kLogParsed);
    const SatStatusRecord& r = p.record;
    EXPECT_EQ(r.header.messageLength, 52);
    EXPECT_EQ(r.count, 3u);
    EXPECT_EQ(r.entries[0].system, 1u);
    EXPECT_EQ(r.entries[0].number, 3);
    EXPECT_EQ(r.entries[0].numberAfterPlus, 7);
    EXPECT_EQ(r.entries[0].status, 17u);
    EXPECT_EQ(r.entries[0].value, 0x1c04u);
    EXPECT_EQ(r.entries[1].system, 0u);
    EXPECT_EQ(r.entries[1].numberAfterPlus, 0);
    EXPECT_EQ(r.entries[1].number, 12);
    EXPECT_EQ(r.entries[2].system, 6u);  // by prefix
    EXPECT_EQ(r.entries[2].status, 9u);

    const auto empty = parseLine<SatStatusRecord>(parseSatStatusLog, lineA("#SATSTATUSA", "0"));
    ASSERT_EQ(empty.result, kLogParsed);
    EXPECT_EQ(empty.record.header.messageLength, 4);
}

// ---- counted lists: counts that the record or the text cannot hold ----

TEST(CountedLists, CountsBeyondTheRecordOrTheTextAreRefused) {
    struct Case {
        const char* what;
        LogParser parser;
        size_t recordBytes;
        std::string line;
    };
    const std::string rangeObs = "1,0,2.5,0.1,3.5,0.1,1.0,45.0,10.0,08109c04";
    const std::string obsvmObs = "0,1,2.5,3.5,4,5,6.5,7,8,9.5,1c04";
    const Case cases[] = {
        {"sat status 433", parseSatStatusLog, sizeof(SatStatusRecord), lineA("#SATSTATUSA", "433,GPS,1,GOOD,0")},
        {"sat status -1", parseSatStatusLog, sizeof(SatStatusRecord), lineA("#SATSTATUSA", "-1,GPS,1,GOOD,0")},
        {"sat status 2 of 1", parseSatStatusLog, sizeof(SatStatusRecord), lineA("#SATSTATUSA", "2,GPS,1,GOOD,0")},
        {"fwinfo 9", parseFwInfoLog, sizeof(FirmwareInfoRecord), lineB("#FWINFOA", "9,GPSCARD,\"a\"")},
        {"fwinfo -1", parseFwInfoLog, sizeof(FirmwareInfoRecord), lineB("#FWINFOA", "-1")},
        {"fwinfo 2 of 1", parseFwInfoLog, sizeof(FirmwareInfoRecord),
         lineB("#FWINFOA", "2,GPSCARD,\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"")},
        {"obsvm 433", parseObsvmLog, sizeof(ObsvmRecord), withCrc("#OBSVMA" + kFormA.substr(0, kFormA.size() - 1) + ",5;433," + obsvmObs)},
        {"obsvm -1", parseObsvmLog, sizeof(ObsvmRecord), withCrc("#OBSVMA" + kFormA.substr(0, kFormA.size() - 1) + ",5;-1," + obsvmObs)},
        {"obsvm 3 of 2", parseObsvmLog, sizeof(ObsvmRecord),
         withCrc("#OBSVMA" + kFormA.substr(0, kFormA.size() - 1) + ",5;3," + obsvmObs + "," + obsvmObs)},
        {"dop 67", parsePsrDopLog, sizeof(PsrDopRecord), lineB("#PSRDOPA", "1,2,3,4,5,6,67" + numbers(1, 67))},
        {"dop -1", parsePsrDopLog, sizeof(PsrDopRecord), lineB("#PSRDOPA", "1,2,3,4,5,6,-1,5")},
        {"dop 3 of 2", parsePsrDopLog, sizeof(PsrDopRecord), lineB("#PSRDOPA", "1,2,3,4,5,6,3,5,12")},
        {"range 3 of 2", parseRangeLog, sizeof(RangeLogRecord), lineB("#RANGEA", "3," + rangeObs + "," + rangeObs)},
        {"range -1", parseRangeLog, sizeof(RangeLogRecord), lineB("#RANGEA", "-1," + rangeObs)},
        {"rtkdata 67", parseRtkDataLog, sizeof(RtkDataRecord),
         lineB("#RTKDATAA", "SOL_COMPUTED,NARROW_INT,0,1,2,3,4,5,0,0,0,HNAV,13,1,2,3,4,5,6,7,8,9,1,2,3,1,2,3,29,67,1,L1_INT,0.5")},
        {"rtkdata -2", parseRtkDataLog, sizeof(RtkDataRecord),
         lineB("#RTKDATAA", "SOL_COMPUTED,NARROW_INT,0,1,2,3,4,5,0,0,0,HNAV,13,1,2,3,4,5,6,7,8,9,1,2,3,1,2,3,29,-2")},
        {"satvis 67", parseSatVisLog, sizeof(SatVisLogRecord), lineB("#SATVISA", "TRUE,TRUE,67,1,0,0,1,2,3,4")},
        {"satvis -1", parseSatVisLog, sizeof(SatVisLogRecord), lineB("#SATVISA", "TRUE,TRUE,-1,1,0,0,1,2,3,4")},
        {"satvis 2 of 1", parseSatVisLog, sizeof(SatVisLogRecord), lineB("#SATVISA", "TRUE,TRUE,2,1,0,0,1,2,3,4")},
        {"satvis2 433", parseSatVis2Log, sizeof(SatVis2LogRecord), lineB("#SATVIS2A", "GPS,TRUE,TRUE,433,1,0,1,2,3,4")},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> record(c.recordBytes, 0);
        EXPECT_EQ(c.parser(c.line.c_str(), static_cast<int32_t>(c.line.size()), record.data()), kLogRefused) << c.what;
        EXPECT_EQ(std::count(record.begin(), record.end(), 0), static_cast<long>(record.size())) << c.what;
    }
}

// ---- TIME ----

TEST(TimeLog, StatusWordsAndBytes) {
    const auto p =
        parseLine<TimeLogRecord>(parseTimeLog, lineB("#TIMEA", "CONVERGING,1.5,2.5,3.5,2020,12,300,4,5,6,WARNING"));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(p.record.header.messageId, 101);
    EXPECT_EQ(p.record.header.messageLength, 44);
    EXPECT_EQ(p.record.clockStatus, 1u);
    EXPECT_DOUBLE_EQ(p.record.offsets[2], 3.5);
    EXPECT_EQ(p.record.field5, 2020u);
    EXPECT_EQ(p.record.fields6to9[1], 44);  // 300 keeps its low byte
    EXPECT_EQ(p.record.field10, 6u);
    EXPECT_EQ(p.record.utcStatus, 2u);

    const std::pair<const char*, uint32_t> words[] = {{"INVALID", 3}, {"converging", 0}, {"ERROR", 4}};
    for (const auto& [word, value] : words) {
        const auto q = parseLine<TimeLogRecord>(parseTimeLog, lineB("#TIMEA", std::string(word) + ",1,2,3,4,5,6,7,8,9,VALID"));
        EXPECT_EQ(q.record.clockStatus, value) << word;
        EXPECT_EQ(q.record.utcStatus, 1u);
    }
    EXPECT_EQ(parseLine<TimeLogRecord>(parseTimeLog, lineB("#TIMEA", "VALID,1,2,3,4,5,6,7,8,9")).result, kLogRefused);
    EXPECT_EQ(parseLine<TimeLogRecord>(parseTimeLog, withCrc("#TIMEA,COM1,0,60;VALID,1,2,3,4,5,6,7,8,9,VALID")).result,
              kLogRefused);  // the header needs all nine values
}

// ---- BESTXYZ ----

const std::string kBestXyzBody =
    "INSUFFICIENT_OBS,NARROW_INT,1.5,2.5,3.5,0.5,0.25,0.125,INSUFFICIENT_OBS,DOPPLER_VELOCITY,4.5,5.5,6.5,1.5,1.25,"
    "1.125,\"AAAA\",0.150,2.5,3.5,300,12,0,0,0,1a,0,33";

TEST(BestXyzLog, Fields) {
    const auto p = parseLine<BestXyzRecord>(parseBestXyzLog, lineB("#BESTXYZA", kBestXyzBody));
    ASSERT_EQ(p.result, kLogParsed);
    const BestXyzRecord& r = p.record;
    EXPECT_EQ(r.header.messageId, 241);
    EXPECT_EQ(r.header.messageLength, 112);
    EXPECT_EQ(r.posSolutionStatus, 1u);
    EXPECT_EQ(r.posType, 50u);
    EXPECT_DOUBLE_EQ(r.position[2], 3.5);
    EXPECT_FLOAT_EQ(r.positionSigma[2], 0.125f);
    EXPECT_EQ(r.velSolutionStatus, 1u);
    EXPECT_EQ(r.velType, 8u);
    EXPECT_DOUBLE_EQ(r.velocity[0], 4.5);
    EXPECT_FLOAT_EQ(r.velocitySigma[2], 1.125f);
    EXPECT_EQ(std::string(r.stationId, 4), "0000");  // whatever the text holds
    EXPECT_FLOAT_EQ(r.velocityLatency, 0.15f);
    EXPECT_FLOAT_EQ(r.solutionAge, 3.5f);
    EXPECT_EQ(r.satsTracked, 44);
    EXPECT_EQ(r.extendedStatus, 0x1A);
    EXPECT_EQ(r.gpsGlonassMask, 0x33);
}

TEST(BestXyzLog, ScanStopsAtTheFirstValueThatDoesNotConvert) {
    std::string noQuote = kBestXyzBody;
    noQuote.replace(noQuote.find("\"AAAA\""), 6, "AAAA");
    const auto a = parseLine<BestXyzRecord>(parseBestXyzLog, lineB("#BESTXYZA", noQuote));
    ASSERT_EQ(a.result, kLogParsed);
    EXPECT_FLOAT_EQ(a.record.velocitySigma[2], 1.125f);
    EXPECT_FLOAT_EQ(a.record.velocityLatency, 0.0f);
    EXPECT_EQ(a.record.gpsGlonassMask, 0);
    EXPECT_EQ(std::string(a.record.stationId, 4), "0000");

    std::string letterX = kBestXyzBody;
    letterX.replace(letterX.find("1.5"), 3, "X");
    const auto b = parseLine<BestXyzRecord>(parseBestXyzLog, lineB("#BESTXYZA", letterX));
    EXPECT_EQ(b.record.posType, 50u);
    EXPECT_DOUBLE_EQ(b.record.position[0], 0.0);
    EXPECT_EQ(b.record.velType, 0u);

    std::string longStatus = kBestXyzBody;
    longStatus.replace(longStatus.find("1a,"), 3, "123,");
    const auto c = parseLine<BestXyzRecord>(parseBestXyzLog, lineB("#BESTXYZA", longStatus));
    EXPECT_EQ(c.record.extendedStatus, 0x12);
    EXPECT_EQ(c.record.gpsGlonassMask, 0);

    std::string unknownType = kBestXyzBody;
    unknownType.replace(unknownType.find("NARROW_INT"), 10, "WHATEVER");
    EXPECT_EQ(parseLine<BestXyzRecord>(parseBestXyzLog, lineB("#BESTXYZA", unknownType)).record.posType, 0u);
}

TEST(BestXyzLog, OverlongNamesAreCutNotWrittenPastTheirBuffers) {
    std::string longName = kBestXyzBody;
    longName.replace(0, 16, std::string(400, 'N'));
    const auto p = parseLine<BestXyzRecord>(parseBestXyzLog, lineB("#BESTXYZA", longName));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(p.record.posSolutionStatus, 0u);
    EXPECT_EQ(p.record.posType, 50u);  // the scan goes on behind the cut name
}

// ---- FWINFO ----

TEST(FwInfoLog, Components) {
    const std::string body = "2,IMUCARD,\"abc\",\"\",\"c\",\"d\",\"e\",\"f\",\"g\",DB_USERAPPAUTO,\"" +
                             std::string(200, 'x') + "\",\"" + std::string(70, 'y') + "\",\"3\",\"4\",\"5\",\"6\",\"7\"";
    const auto p = parseLine<FirmwareInfoRecord>(parseFwInfoLog, lineB("#FWINFOA", body));
    ASSERT_EQ(p.result, kLogParsed);
    const FirmwareInfoRecord& r = p.record;
    EXPECT_EQ(r.header.messageLength, 732);
    EXPECT_EQ(r.count, 2u);
    EXPECT_EQ(r.components[0].type, 7u);
    EXPECT_STREQ(r.components[0].text1, "abc");
    EXPECT_STREQ(r.components[0].text2, "");  // the empty text stops this component's scan
    EXPECT_STREQ(r.components[0].text3, "");
    EXPECT_EQ(r.components[1].type, 0x3A7A0005u);  // still found by counting commas
    EXPECT_EQ(std::string(r.components[1].text1), std::string(128, 'x'));
    EXPECT_EQ(std::string(r.components[1].text2), std::string(65, 'y'));
    EXPECT_STREQ(r.components[1].text7, "7");
}

TEST(FwInfoLog, CountZeroTypesAndHeaders) {
    const auto zero = parseLine<FirmwareInfoRecord>(parseFwInfoLog, lineB("#FWINFOA", "0"));
    ASSERT_EQ(zero.result, kLogParsed);
    EXPECT_EQ(zero.record.header.messageLength, 4);
    const auto lower = parseLine<FirmwareInfoRecord>(parseFwInfoLog, lineB("#FWINFOA", "1,imucard,\"a\""));
    EXPECT_EQ(lower.record.components[0].type, 0u);
    EXPECT_EQ(parseLine<FirmwareInfoRecord>(parseFwInfoLog, withCrc("#FWINFOA,COM1,5,65.5,FINE,1687,1.0,0,0;0")).result,
              kLogRefused);
    EXPECT_EQ(parseLine<FirmwareInfoRecord>(parseFwInfoLog, withCrc("#FWINFOA,COM1,5,65.5,FINE,1687,1.0,x,0,0;0")).result,
              kLogRefused);
    EXPECT_EQ(parseLine<FirmwareInfoRecord>(parseFwInfoLog, lineB("#FWINFOA", "GPSCARD")).result, kLogRefused);
}

// ---- ephemerides ----

std::string gpsEphemBody(const std::string& gap) {
    return "1,317010.0,0,46,46,1761,1761,324000.0" + numbers(9, 23, ".5") + ",46," + gap +
           "324000.0,8.38e-09,8.32425e-05,3.75167e-12,0.00000,TRUE,1.458e-04,4.0";
}

TEST(EphemerisLogs, GpsEphemeris) {
    for (const std::string gap : {"", " ", "\t\t", " \t "}) {
        const auto p = parseLine<GpsEphemRecord>(parseGpsEphemLog, lineB("#GPSEPHEMA", gpsEphemBody(gap)));
        ASSERT_EQ(p.result, kLogParsed);
        EXPECT_EQ(p.record.header.messageId, 7);
        EXPECT_EQ(p.record.header.messageLength, 224);
        EXPECT_EQ(p.record.iodc, 46u);
        EXPECT_DOUBLE_EQ(p.record.toc, 324000.0);
        EXPECT_DOUBLE_EQ(p.record.rightAscensionRate, 23.5);
        EXPECT_EQ(p.record.antiSpoofing, 1u);
        EXPECT_DOUBLE_EQ(p.record.userRangeAccuracy, 4.0);
    }
    EXPECT_EQ(parseLine<GpsEphemRecord>(parseGpsEphemLog, lineB("#PWTGPSEPHA", gpsEphemBody(""))).record.header.messageId,
              111);
    std::string missing = gpsEphemBody("");
    missing = missing.substr(0, missing.rfind(','));
    EXPECT_EQ(parseLine<GpsEphemRecord>(parseGpsEphemLog, lineB("#GPSEPHEMA", missing)).result, kLogRefused);
}

TEST(EphemerisLogs, GlonassEphemeris) {
    const std::string body = "65537,-7,1,0,2190,302400,18,100,0,0,5,0" + numbers(13, 20, ".5") + ",\t\t21.5" +
                             numbers(22, 24, ".5") + ",25,26,27,28,29";
    const auto p = parseLine<GloEphemerisRecord>(parseGloEphemerisLog, lineB("#GLOEPHEMERISA", body));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(p.record.slotOffset, 1);  // 65537 keeps its low 16 bits
    EXPECT_EQ(p.record.frequencyOffset, 65529);
    EXPECT_DOUBLE_EQ(p.record.lunisolarAcceleration[2], 21.5);
    EXPECT_DOUBLE_EQ(p.record.frequencyCorrection, 24.5);
    EXPECT_EQ(p.record.flags, 29u);
    EXPECT_EQ(parseLine<GloEphemerisRecord>(parseGloEphemerisLog, lineB("#GLOEPHEMERISA", body.substr(0, body.rfind(','))))
                  .result,
              kLogRefused);
}

TEST(EphemerisLogs, GalileoEphemeris) {
    const std::string body = "11,TRUE,FALSE,257,2,3,4,5,6,7,8,9,10" + numbers(14, 28, ".5") + ",29" +
                             numbers(30, 32, ".5") + ",33" + numbers(34, 38, ".5");
    const auto p = parseLine<GalEphemerisRecord>(parseGalEphemerisLog, lineB("#GALEPHEMERISA", body));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(p.record.header.messageId, 1122);
    EXPECT_EQ(p.record.fnavReceived, 1u);
    EXPECT_EQ(p.record.inavReceived, 0u);
    EXPECT_EQ(p.record.e1bHealth, 1);  // 257 keeps its low byte
    EXPECT_EQ(p.record.toe, 10u);
    EXPECT_DOUBLE_EQ(p.record.rightAscensionRate, 28.5);
    EXPECT_EQ(p.record.inavToc, 33u);
    EXPECT_DOUBLE_EQ(p.record.bgdE1E5b, 38.5);
    std::string lower = body;
    lower.replace(3, 4, "true");
    EXPECT_EQ(parseLine<GalEphemerisRecord>(parseGalEphemerisLog, lineB("#GALEPHEMERISA", lower)).record.fnavReceived, 0u);
}

// ---- HEADING ----

const std::string kHeadingBody = "SOL_COMPUTED,NARROW_INT,1.5,2.5,3.5,4.5,5.5,6.5,\"AB\",10,11,12,13,14,12,16,ff";

TEST(HeadingLogs, BothNamesGiveTheSameRecordBesidesTheId) {
    const auto a = parseLine<HeadingRecord>(parseHeadingLog, lineB("#HEADINGA", kHeadingBody));
    const auto b = parseLine<HeadingRecord>(parseHeading2Log, lineB("#HEADINGA", kHeadingBody));
    ASSERT_EQ(a.result, kLogParsed);
    EXPECT_EQ(a.record.header.messageId, 971);
    EXPECT_EQ(b.record.header.messageId, 1335);
    EXPECT_EQ(a.record.header.messageLength, 44);
    HeadingRecord c = b.record;
    c.header.messageId = 971;
    EXPECT_EQ(std::memcmp(&a.record, &c, sizeof c), 0);
    EXPECT_EQ(a.record.posType, 50u);
    EXPECT_FLOAT_EQ(a.record.pitchSigma, 6.5f);
    EXPECT_EQ(std::string(a.record.stationId, 4), std::string("AB\0\0", 4));
    EXPECT_EQ(a.record.satsTracked, 10);
    EXPECT_EQ(a.record.extendedStatus, 12);
    EXPECT_EQ(a.record.galileoBdsMask, 16);
    EXPECT_EQ(a.record.gpsGlonassMask, 255);
}

TEST(HeadingLogs, ScanStops) {
    std::string emptyId = kHeadingBody;
    emptyId.replace(emptyId.find("\"AB\""), 4, "\"\"");
    const auto a = parseLine<HeadingRecord>(parseHeadingLog, lineB("#HEADINGA", emptyId));
    EXPECT_FLOAT_EQ(a.record.pitchSigma, 6.5f);
    EXPECT_EQ(a.record.satsTracked, 0);
    std::string hexStatus = kHeadingBody;
    hexStatus.replace(hexStatus.find(",12,16"), 6, ",0a,16");
    const auto b = parseLine<HeadingRecord>(parseHeadingLog, lineB("#HEADINGA", hexStatus));
    EXPECT_EQ(b.record.reserved14, 14);
    EXPECT_EQ(b.record.extendedStatus, 0);
    EXPECT_EQ(b.record.gpsGlonassMask, 0);
    std::string longId = kHeadingBody;
    longId.replace(longId.find("\"AB\""), 4, "\"ABCDEFGH\"");
    const auto c = parseLine<HeadingRecord>(parseHeadingLog, lineB("#HEADINGA", longId));
    EXPECT_EQ(std::string(c.record.stationId, 4), "ABCD");
    EXPECT_EQ(c.record.gpsGlonassMask, 255);
}

// ---- INSPVA ----

TEST(InsPvaLog, StatusAndStops) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"INS_SOLUTION_GOOD", 3}, {"INS_SOLUTION_FREE", 6}, {"WAITING_INITIALPOS", 9}, {"INS_SOLUTION_GOOD ", 0}};
    for (const auto& [status, value] : cases) {
        const auto p = parseLine<InsPvaLogRecord>(parseInsPvaLog, lineB("#INSPVAA", "2190" + numbers(2, 11, ".5") + "," + status));
        ASSERT_EQ(p.result, kLogParsed);
        EXPECT_EQ(p.record.insStatus, value) << status;
        EXPECT_EQ(p.record.week, 2190u);
        EXPECT_DOUBLE_EQ(p.record.azimuth, 11.5);
    }
    const auto q = parseLine<InsPvaLogRecord>(parseInsPvaLog, lineB("#INSPVAA", "2190,2.5,north,4,5"));
    EXPECT_DOUBLE_EQ(q.record.seconds, 2.5);
    EXPECT_DOUBLE_EQ(q.record.latitude, 0.0);
    EXPECT_DOUBLE_EQ(q.record.longitude, 0.0);
    EXPECT_EQ(q.record.header.messageLength, 88);
}

// ---- OBSVM ----

TEST(ObsvmLog, Observations) {
    const std::string head = "#OBSVMA,12.7,GPS,FINESTEERING,2190,302400000,1,2,3,4,99;";
    const auto p = parseLine<ObsvmRecord>(
        parseObsvmLog, withCrc(head + "3,0,141,2.5,3.5,123,45,6.5,7,8,9.5,1c04,0,159,1,1,1,1,1,1,1,1,1C04,0,139,1,1,1,1,1,1,1,1,0"));
    ASSERT_EQ(p.result, kLogParsed);
    const ObsvmRecord& r = p.record;
    EXPECT_EQ(r.header.messageId, 10);
    EXPECT_EQ(r.header.idle, 25);  // twice 12.7, truncated
    EXPECT_EQ(r.header.messageLength, 124);
    EXPECT_EQ(r.count, 3u);
    EXPECT_EQ(r.observations[0].prn, 161);
    EXPECT_EQ(r.observations[1].prn, 159);
    EXPECT_EQ(r.observations[2].prn, 139);
    EXPECT_EQ(r.observations[0].pseudorangeDeviation, 123);
    EXPECT_EQ(r.observations[0].phaseDeviation, 45);
    EXPECT_FLOAT_EQ(r.observations[0].lockTime, 9.5f);
    EXPECT_EQ(r.observations[0].trackingStatus, 7172u);
    EXPECT_EQ(r.observations[1].trackingStatus, 7172u);

    const auto zero = parseLine<ObsvmRecord>(parseObsvmLog, withCrc(head + "0"));
    ASSERT_EQ(zero.result, kLogParsed);
    EXPECT_EQ(zero.record.header.messageLength, 4);
    EXPECT_EQ(parseLine<ObsvmRecord>(parseObsvmLog, withCrc("#OBSVMA,12.7,GPS,FINESTEERING,2190,302400000,1,2,3,4;0"))
                  .result,
              kLogRefused);  // the header's tenth value is required
}

// ---- position, velocity, DOP ----

const std::string kBestPosBody =
    "SOL_COMPUTED,NARROW_INT,1.5,2.5,3.5,4.5,WGS84,0.5,0.25,0.125,\"AB\",1.5,2.5,10,11,12,13,300,12,0f,3F";

TEST(PositionLogs, BestPos) {
    const auto p = parseLine<BestPosRecord>(parseBestPosLog, lineB("#BESTPOSA", kBestPosBody));
    ASSERT_EQ(p.result, kLogParsed);
    const BestPosRecord& r = p.record;
    EXPECT_EQ(r.header.messageId, 42);
    EXPECT_EQ(r.header.messageLength, 72);
    EXPECT_EQ(r.posType, 50u);
    EXPECT_EQ(r.datum, 61u);
    EXPECT_EQ(std::string(r.stationId, 4), std::string("AB\0\0", 4));
    EXPECT_FLOAT_EQ(r.solutionAge, 2.5f);
    EXPECT_EQ(r.satsMultiFrequency, 13);
    EXPECT_EQ(r.reserved, 44);  // 300 is kept (low byte) because the status fits a byte
    EXPECT_EQ(r.extendedStatus, 0x12);
    EXPECT_EQ(r.galileoBdsMask, 0x0f);
    EXPECT_EQ(r.gpsGlonassMask, 0x3f);

    std::string bothLarge = kBestPosBody;
    bothLarge.replace(bothLarge.find(",300,12,"), 8, ",300,1ff,");
    const auto q = parseLine<BestPosRecord>(parseBestPosLog, lineB("#BESTPOSA", bothLarge));
    EXPECT_EQ(q.record.reserved, 0);
    EXPECT_EQ(q.record.extendedStatus, 0);

    std::string fourChars = kBestPosBody;
    fourChars.replace(fourChars.find("\"AB\""), 4, "\"ABCD\"");
    const auto f = parseLine<BestPosRecord>(parseBestPosLog, lineB("#BESTPOSA", fourChars));
    EXPECT_EQ(std::string(f.record.stationId, 4), "ABCD");
    EXPECT_FLOAT_EQ(f.record.differentialAge, 1.5f);
}

TEST(PositionLogs, MessageIdsByName) {
    const std::pair<const char*, uint16_t> cases[] = {{"#PSRPOSA", 47},       {"#BESTPOSA", 42},
                                                      {"#MATCHEDPOSHA", 6006}, {"#TDIFPOSA", 57026},
                                                      {"#OTHERA", 0}};
    for (const auto& [name, id] : cases) {
        const auto p = parseLine<BestPosRecord>(parseBestPosLog, lineB(name, kBestPosBody));
        ASSERT_EQ(p.result, kLogParsed);
        EXPECT_EQ(p.record.header.messageId, id) << name;
    }
}

TEST(PositionLogs, BestVelLastValueIsRepacked) {
    const std::pair<const char*, uint32_t> cases[] = {{"100001", 65537}, {"99999", 99999}, {"0.0", 0}, {"-1", 2814772959u}};
    for (const auto& [last, value] : cases) {
        const auto p = parseLine<BestVelRecord>(
            parseBestVelLog, lineB("#PSRVELA", std::string("SOL_COMPUTED,DOPPLER_VELOCITY,0.15,0,1.5,2.5,3.5,") + last));
        ASSERT_EQ(p.result, kLogParsed);
        EXPECT_EQ(p.record.header.messageId, 100);
        EXPECT_EQ(p.record.velType, 8u);
        EXPECT_DOUBLE_EQ(p.record.verticalSpeed, 3.5);
        EXPECT_EQ(p.record.lastValue, value) << last;
    }
}

TEST(PositionLogs, PsrDopList) {
    const auto none = parseLine<PsrDopRecord>(parsePsrDopLog, lineB("#PSRDOPA", "1,2,3,4,5,6,0"));
    ASSERT_EQ(none.result, kLogParsed);
    EXPECT_EQ(none.record.header.messageLength, 28);
    EXPECT_EQ(none.record.header.messageId, 174);
    const auto three = parseLine<PsrDopRecord>(parsePsrDopLog, lineB("#PSRDOP2A", "1,2,3,4,5,6,3,5,x,30"));
    ASSERT_EQ(three.result, kLogParsed);
    EXPECT_EQ(three.record.header.messageId, 2059);
    EXPECT_EQ(three.record.header.messageLength, 40);
    EXPECT_EQ(three.record.satellites[0], 5);
    EXPECT_EQ(three.record.satellites[1], 0);  // does not convert: stays 0
    EXPECT_EQ(three.record.satellites[2], 30);
    const auto full = parseLine<PsrDopRecord>(parsePsrDopLog, lineB("#PSRDOPA", "1,2,3,4,5,6,66" + numbers(1, 66)));
    ASSERT_EQ(full.result, kLogParsed);
    EXPECT_EQ(full.record.satellites[65], 66);
}

// ---- RANGE ----

std::string rangeObs(int prn, const char* status, int freq = 0) {
    return std::to_string(prn) + "," + std::to_string(freq) + ",21491230.859,0.050,-111560708.203125,0.006,2814.695,50.0,1787.062," + status;
}

TEST(RangeLog, SbasObservationsAreLeftOut) {
    const std::string body = "3," + rangeObs(4, "18109c04") + "," + rangeObs(120, "08029c04") + "," + rangeObs(70000, "0810bc04", -7);
    const auto p = parseLine<RangeLogRecord>(parseRangeLog, lineB("#RANGEHA", body));
    ASSERT_EQ(p.result, kLogParsed);
    const RangeLogRecord& r = p.record;
    EXPECT_EQ(r.header.messageId, 43);  // also for a log queued as 6005
    EXPECT_EQ(r.count, 2u);
    EXPECT_EQ(r.header.messageLength, 92);
    EXPECT_EQ(r.observations[0].prn, 4);
    EXPECT_EQ(r.observations[0].trackingStatus, 0x18109c04u);
    EXPECT_EQ(r.observations[1].prn, 4464);
    EXPECT_EQ(r.observations[1].glonassFrequency, 65529);
    EXPECT_DOUBLE_EQ(r.observations[1].carrierPhase, -111560708.203125);
    EXPECT_FLOAT_EQ(r.observations[1].lockTime, 1787.062f);
    // The block the SBAS observation would take is not part of the record.
    EXPECT_EQ(r.observations[2].prn, 0);

    const auto lastSbas = parseLine<RangeLogRecord>(parseRangeLog, lineB("#RANGEA", "2," + rangeObs(4, "0") + "," + rangeObs(120, "20000")));
    EXPECT_EQ(lastSbas.record.count, 1u);
    EXPECT_EQ(lastSbas.record.observations[1].prn, 0);

    const auto zero = parseLine<RangeLogRecord>(parseRangeLog, lineB("#RANGEA", "0"));
    ASSERT_EQ(zero.result, kLogParsed);
    EXPECT_EQ(zero.record.header.messageLength, 4);
}

TEST(RangeLog, Refusals) {
    std::string noStatus = rangeObs(4, "");
    noStatus.pop_back();
    EXPECT_EQ(parseLine<RangeLogRecord>(parseRangeLog, lineB("#RANGEA", "2," + rangeObs(4, "0") + "," + noStatus)).result,
              kLogRefused);
    EXPECT_EQ(parseLine<RangeLogRecord>(parseRangeLog, lineB("#RANGEA", "x")).result, kLogRefused);
    // 433 kept observations do not fit the record's 432 blocks; 432 do, and
    // SBAS observations beyond them cost nothing.
    std::string fits = "434";
    for (int i = 0; i < 432; ++i) fits += "," + rangeObs(i, "0");
    fits += "," + rangeObs(1, "20000") + "," + rangeObs(2, "20000");
    const auto full = parseLine<RangeLogRecord>(parseRangeLog, lineB("#RANGEA", fits));
    ASSERT_EQ(full.result, kLogParsed);
    EXPECT_EQ(full.record.count, 432u);
    std::string tooMany = "433";
    for (int i = 0; i < 433; ++i) tooMany += "," + rangeObs(i, "0");
    EXPECT_EQ(parseLine<RangeLogRecord>(parseRangeLog, lineB("#RANGEA", tooMany)).result, kLogRefused);
}

// ---- RTKDATA ----

std::string rtkBody(const std::string& mode, const std::string& entries, const std::string& v14 = "1") {
    return "SOL_COMPUTED,NARROW_INT,1c04,300,2,3,4,5,0f,10,ff," + mode + ",13, " + v14 +
           ",2,3,4,5,6,7,8,9,1.5,2.5,3.5,4,5,6,29," + entries;
}

TEST(RtkDataLog, FixedBodyAndEntries) {
    const auto p = parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAA", rtkBody("HNAV", "2,3,NARROW_INT,0.002,7,REFERENCE,0.0")));
    ASSERT_EQ(p.result, kLogParsed);
    const RtkDataRecord& r = p.record;
    EXPECT_EQ(r.header.messageId, 215);
    EXPECT_EQ(r.header.messageLength, 132);
    EXPECT_EQ(r.posType, 50u);
    EXPECT_EQ(r.statusWord, 0x1c04u);
    EXPECT_EQ(r.counts[0], 44);
    EXPECT_EQ(r.masks[0], 0x0f);
    EXPECT_EQ(r.masks[2], 0xff);
    EXPECT_EQ(r.mode, 5u);
    EXPECT_EQ(r.value13, 13);
    EXPECT_FLOAT_EQ(r.reals14to22[0], 1.0f);
    EXPECT_DOUBLE_EQ(r.reals23to25[2], 3.5);
    EXPECT_EQ(r.value29, 29);
    EXPECT_EQ(r.entryCount, 2);
    EXPECT_EQ(r.entries[0].value, 3);
    EXPECT_EQ(r.entries[0].solutionType, 16u);
    EXPECT_FLOAT_EQ(r.entries[0].real, 0.002f);
    EXPECT_EQ(r.entries[1].value, 7);
    EXPECT_EQ(r.entries[1].solutionType, 20u);
}

TEST(RtkDataLog, WordsNamesAndRefusals) {
    const auto zero = parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAA", rtkBody("hnav", "0")));
    ASSERT_EQ(zero.result, kLogParsed);
    EXPECT_EQ(zero.record.header.messageLength, 108);
    EXPECT_EQ(zero.record.mode, 0u);
    EXPECT_EQ(parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAA", rtkBody("HNAVX", "0"))).record.mode, 0u);
    EXPECT_EQ(parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAA", rtkBody("HNAV", "1,1,ODD,0.5"))).record.entries[0].solutionType, 0u);
    EXPECT_EQ(parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAMA", rtkBody("HNAV", "0"))).record.header.messageId, 6013);
    EXPECT_EQ(parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATABASE2X", rtkBody("HNAV", "0"))).record.header.messageId, 2102);
    EXPECT_EQ(parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAA", rtkBody("HNAV", "0", "x"))).result, kLogRefused);
    std::string short29 = rtkBody("HNAV", "");
    short29.pop_back();
    EXPECT_EQ(parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAA", short29)).result, kLogRefused);
    EXPECT_EQ(parseLine<RtkDataRecord>(parseRtkDataLog, lineB("#RTKDATAA", rtkBody("HNAV", "2,3,NARROW_INT,0.002"))).result,
              kLogRefused);
}

// ---- satellite visibility ----

TEST(SatVisLogs, SatVis) {
    const auto none = parseLine<SatVisLogRecord>(parseSatVisLog, lineB("#SATVISA", "TRUE,FALSE,0"));
    ASSERT_EQ(none.result, kLogParsed);
    EXPECT_EQ(none.record.flag1, 1u);
    EXPECT_EQ(none.record.flag2, 0u);
    EXPECT_EQ(none.record.header.messageLength, 12);
    const auto two = parseLine<SatVisLogRecord>(parseSatVisLog, lineB("#SATVISA", "TRUE,TRUE,2,16,-7,0,74.2,22.6,-1121.460,-1121.386,70000,0,5,1,2,3,4"));
    ASSERT_EQ(two.result, kLogParsed);
    EXPECT_EQ(two.record.header.messageId, 48);
    EXPECT_EQ(two.record.header.messageLength, 92);
    EXPECT_EQ(two.record.entries[0].number1, 16);
    EXPECT_EQ(two.record.entries[0].number2, 65529);
    EXPECT_DOUBLE_EQ(two.record.entries[0].real4, -1121.386);
    EXPECT_EQ(two.record.entries[1].number1, 4464);
    EXPECT_EQ(two.record.entries[1].value, 5);
    EXPECT_EQ(parseLine<SatVisLogRecord>(parseSatVisLog, lineB("#SATVISA", "TRUE,TRUE,1,16,0,0,74.2,22.6,-1121.460")).result,
              kLogRefused);
}

TEST(SatVisLogs, SatVis2) {
    const std::pair<const char*, uint32_t> systems[] = {{"GALILEO", 5}, {"BD2", 6}, {"NAVIC", 9}, {"BDS", 0}};
    for (const auto& [word, value] : systems) {
        const auto p = parseLine<SatVis2LogRecord>(parseSatVis2Log, lineB("#SATVIS2A", std::string(word) + ",TRUE,FALSE,2,3+7,1,2.5,3.5,4.5,5.5,12,-1,1,2,3,4"));
        ASSERT_EQ(p.result, kLogParsed);
        EXPECT_EQ(p.record.system, value) << word;
        EXPECT_EQ(p.record.header.messageId, 1043);
        EXPECT_EQ(p.record.header.messageLength, 96);
        EXPECT_EQ(p.record.entries[0].number1, 7);
        EXPECT_EQ(p.record.entries[0].number2, 3);
        EXPECT_DOUBLE_EQ(p.record.entries[0].real4, 5.5);
        EXPECT_EQ(p.record.entries[1].number1, 0);
        EXPECT_EQ(p.record.entries[1].number2, 12);
        EXPECT_EQ(p.record.entries[1].value, -1);
    }
}

// ---- RAWIMUX ----

TEST(RawImuLog, Fields) {
    const auto p = parseLine<RawImuxRecord>(parseRawImuxLog, lineB("#RAWIMUXA", "4,300,70000,1.5,00000f00,-1,2,3,4,5,-6"));
    ASSERT_EQ(p.result, kLogParsed);
    EXPECT_EQ(p.record.header.messageId, 1461);
    EXPECT_EQ(p.record.header.messageLength, 40);
    EXPECT_EQ(p.record.info, 4);
    EXPECT_EQ(p.record.imuType, 44);
    EXPECT_EQ(p.record.week, 4464);
    EXPECT_DOUBLE_EQ(p.record.seconds, 1.5);
    EXPECT_EQ(p.record.imuStatus, 0xF00u);
    EXPECT_EQ(p.record.accel[0], -1);
    EXPECT_EQ(p.record.gyro[2], -6);
    const auto shortBody = parseLine<RawImuxRecord>(parseRawImuxLog, lineB("#RAWIMUXA", "4,1,2190"));
    ASSERT_EQ(shortBody.result, kLogParsed);
    EXPECT_EQ(shortBody.record.week, 2190);
    EXPECT_DOUBLE_EQ(shortBody.record.seconds, 0.0);
    EXPECT_EQ(shortBody.record.gyro[2], 0);
}


// ---- every parser through the framer and the dispatcher ----

// One line per row of the dispatcher's table: a line whose name leads to the
// row's id goes through the framer; the ids that no name yields (52, 1194,
// 2118) are handed to the dispatcher with their id. Each gives exactly one
// record of its id, and every row is reached.
TEST(LogDispatch, EveryParserIsReachedThroughTheDispatcher) {
    const std::string agricBody = "GNSS" + numbers(2, 13) + numbers(14, 29, ".5") + numbers(30, 35, ".25") +
                                  numbers(36, 41, ".5") + numbers(42, 47, ".25") + ",-48" + numbers(49, 53, ".5") +
                                  ",300,55,56,57";
    const std::string gloBody = "65537,-7,1,0,2190,302400,18,100,0,0,5,0" + numbers(13, 20, ".5") + ",\t\t21.5" +
                                numbers(22, 24, ".5") + ",25,26,27,28,29";
    const std::string galBody = "11,TRUE,FALSE,257,2,3,4,5,6,7,8,9,10" + numbers(14, 28, ".5") + ",29" +
                                numbers(30, 32, ".5") + ",33" + numbers(34, 38, ".5");
    const std::string velBody = "SOL_COMPUTED,DOPPLER_VELOCITY,0.15,0,1.5,2.5,3.5,0.0";
    const std::string rangeBody = "1,4,0,21491230.859,0.050,-111560708.203125,0.006,2814.695,50.0,1787.062,18109c04";
    struct Row {
        uint32_t id;
        std::string line;
        bool byName;  // the line's name yields the id
    };
    const Row rows[] = {
        {7, lineB("#GPSEPHEMA", gpsEphemBody("")), true},
        {10, withCrc("#OBSVMA,12.7,GPS,FINESTEERING,2190,302400000,1,2,3,4,99;0"), true},
        {42, lineB("#BESTPOSA", kBestPosBody), true},
        {43, lineB("#RANGEA", rangeBody), true},
        {47, lineB("#PSRPOSA", kBestPosBody), true},
        {48, lineB("#SATVISA", "TRUE,FALSE,0"), true},
        {52, lineA("#ANTENNAA", "ON,OFF,SHORT,5"), false},
        {96, lineB("#MATCHEDPOSA", kBestPosBody), true},
        {99, lineB("#BESTVELA", velBody), true},
        {100, lineB("#PSRVELA", velBody), true},
        {101, lineB("#TIMEA", "CONVERGING,1.5,2.5,3.5,2020,12,300,4,5,6,WARNING"), true},
        {174, lineB("#PSRDOPA", "1,2,3,4,5,6,0"), true},
        {215, lineB("#RTKDATAA", rtkBody("HNAV", "0")), true},
        {241, lineB("#BESTXYZA", kBestXyzBody), true},
        {507, lineB("#INSPVAA", "2190" + numbers(2, 11, ".5") + ",INS_SOLUTION_GOOD"), true},
        {723, lineB("#GLOEPHEMERISA", gloBody), true},
        {971, lineB("#HEADINGA", kHeadingBody), true},
        {1043, lineB("#SATVIS2A", "GALILEO,TRUE,FALSE,2,3+7,1,2.5,3.5,4.5,5.5,12,-1,1,2,3,4"), true},
        {1122, lineB("#GALEPHEMERISA", galBody), true},
        {1194, lineA("#SATSTATUSA", "0"), false},
        {1335, lineB("#HEADING2A", kHeadingBody), true},
        {1461, lineB("#RAWIMUXA", "4,300,70000,1.5,00000f00,-1,2,3,4,5,-6"), true},
        {2059, lineB("#PSRDOP2A", "1,2,3,4,5,6,0"), true},
        {2118, lineA("#BESTNAVA", kBestNavBody), false},
        {6005, lineB("#RANGEHA", rangeBody), true},
        {6006, lineB("#MATCHEDPOSHA", kBestPosBody), true},
        {11276, withCrc("#AGRICA,57.9,BDS2,FINE,2190,100,1,2,3,4;" + agricBody), true},
        {11277, lineB("#FWINFOA", "0"), true},
        {57026, lineB("#TDIFPOSA", kBestPosBody), true},
        {60015, lineA("#BDSEPHA", bdsEphemBody("TRUE")), true},
        {60018, lineA("#GPSIONA", "1,2,3,4,5,6,7,8,70000,10,11,-1"), true},
        {60019, lineA("#BDSIONA", "1"), true},
        {60020, lineA("#GALIONA", "1.5,2.5,3.5,4,5,6,7,8,305419896"), true},
        {60021, lineA("#GPSUTCA", "-1,2,3.5,4.5,5,6,7,8,9,-10"), true},
        {60022, lineA("#BDSUTCA", "1,2,3.5,4.5,5,6,7,8,9,10"), true},
        {60023, lineA("#GALUTCA", "1.5,2.5,3,4,5,6,7,8,9.5,10.5,11,12"), true},
    };
    std::set<uint32_t> reached;
    for (const Row& row : rows) {
        StreamDecoder d;
        d.setBoardType(kBoardTypeReceiverLog);
        if (row.byName) {
            ASSERT_EQ(logNameToId(row.line), row.id) << row.line.substr(0, 16);
            testing::feedLog(d, row.line + "\r\n");
        } else {
            decodeLog(d, reinterpret_cast<const uint8_t*>(row.line.c_str()), row.line.size(),
                      static_cast<ReceiverLogId>(row.id), kLogModeText);
        }
        const auto records = testing::drainLogs(d);
        ASSERT_EQ(records.size(), 1u) << row.id;
        EXPECT_EQ(records[0].id, row.id);
        if (row.id == 60021) {
            // The GPS UTC log: header id 19 and length 48, body format C.
            const auto r = records[0].as<UtcParamsRecord>();
            EXPECT_EQ(r.header.messageId, 19);
            EXPECT_EQ(r.header.messageLength, 48);
            EXPECT_EQ(r.field1, -1);
            EXPECT_EQ(r.field2, 2);
            EXPECT_DOUBLE_EQ(r.field3, 3.5);
            EXPECT_DOUBLE_EQ(r.field4, 4.5);
            EXPECT_EQ(r.fields5to10[0], 5);
            EXPECT_EQ(r.fields5to10[5], -10);
        }
        reached.insert(row.id);
    }
    std::set<uint32_t> rowsOfTheTable;
    for (const LogParserRow& row : kLogParsers) rowsOfTheTable.insert(row.id);
    EXPECT_EQ(reached, rowsOfTheTable);
}

}  // namespace
}  // namespace sarnel
