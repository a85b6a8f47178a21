// The word tables, the log-name table, the dispatcher, the CRC re-check and the
// two text header forms.
#include <gtest/gtest.h>

#include <string>

#include "decoder/core/stream_decoder.h"
#include "decoder/logs/log_crc.h"
#include "decoder/logs/log_dispatch.h"
#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_header.h"
#include "decoder/logs/log_parsers.h"
#include "tests/decoder/logs/log_fixture.h"

namespace sarnel {
namespace {

using testing::withCrc;

TEST(LogCrc, MatchesTheCrcOfARealLine) {
    // A line of a real capture and the CRC the receiver wrote behind it.
    const std::string line =
        "#BESTVELA,COM1,0,62.5,FINESTEERING,1687,419959.000,00000000,827b,3153;SOL_COMPUTED,"
        "DOPPLER_VELOCITY,0.150,0.000,0.0239,19.451947,-0.0290,0.0";
    EXPECT_EQ(logCrc32(reinterpret_cast<const uint8_t*>(line.data()) + 1, line.size() - 1), 0x19fef7c9u);
    EXPECT_TRUE(checkLogTextCrc(line + "*19fef7c9"));
    EXPECT_TRUE(checkLogTextCrc(line + "*19FEF7C9"));
    EXPECT_FALSE(checkLogTextCrc(line + "*19fef7c8"));
    EXPECT_FALSE(checkLogTextCrc(line));
    // Any split of the input gives the same register (the eight-byte steps).
    const auto* p = reinterpret_cast<const uint8_t*>(line.data()) + 1;
    for (size_t cut = 0; cut < 20; ++cut) {
        EXPECT_EQ(logCrc32(p + cut, line.size() - 1 - cut, logCrc32(p, cut)), 0x19fef7c9u);
    }
}

TEST(LogEnums, WordsAndNumbers) {
    struct Case {
        uint32_t (*lookup)(std::string_view);
        const char* word;
        uint32_t value;
    };
    const Case cases[] = {
        {timeStatusFromName, "COARSE", 100},        {timeStatusFromName, "COARSESTEERING", 120},
        {timeStatusFromName, "coarse", 0},           {timeStatusFromName, "FINE", 160},
        {timeStatusFromName, "FINESTEERING", 180},  {timeStatusFromName, "LOCAL", 201},
        {portFromName, "THISPORT", 192},            {portFromName, "COM1_30", 62},
        {portFromName, "ICOM1", 161},               {portFromName, "COM9", 0},
        {solTypeFromName, "L1_INT", 12},            {posTypeFromName, "L1_INT", 48},
        {solTypeFromName, "REFERENCE", 20},         {posTypeFromName, "PPP_BASIC", 78},
        {solStatusFromName, "SOL_COMPUTED", 0},     {solStatusFromName, "ANTENNA_WARNING", 21},
        {solStatusFromName, "INSUFFICIENT_OBS", 1}, {solStatusFromName, "", 0},
        {satStatusFromName, "NOEPHEMERIS", 9},      {satStatusFromName, "XXNOTUSEDYY", 17},
        {satStatusFromName, "", 0},                 {satStatusFromName, "NOSIGNALMATCH", 25},
        {satStatusFromName, "BANANA", 99},          {satStatusFromName, "GOODNESS", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lookup(c.word), c.value) << c.word;
}

TEST(LogEnums, DatumIsThePlaceInTheList) {
    EXPECT_EQ(datumFromName("ERROR"), 0u);
    EXPECT_EQ(datumFromName("WGS84"), 61u);
    EXPECT_EQ(datumFromName("TOYM"), 86u);
    EXPECT_EQ(datumFromName("WGS 84"), 0u);
    EXPECT_EQ(datumFromName(nullptr), 0u);
    EXPECT_EQ(kDatumWords.size(), 87u);
}

TEST(LogNames, PrefixOrderDecides) {
    struct Case {
        const char* text;
        ReceiverLogId id;
    };
    const Case cases[] = {
        {"#OBSVMCMPA,x", 138}, {"#OBSVMA,x", 10},       {"#OBSVHA,x", 11},         {"#OBSVHCMPA,x", 139},
        {"#RANGEA,x", 43},     {"#RANGEA_1,x", 6005},   {"#RANGEHA,x", 6005},      {"#RANGECMPA,x", 0},
        {"#BESTNAVA,x", 1026}, {"#GALUTCA,x", 60023},   {"#BASERANGEA,x", 283},    {"#BASERANGE2A,x", 286},
        {"#GPSEPHEMERISA,x", 60014}, {"#GPSEPHEMA,x", 7}, {"#GPSEPHEM,x", 60014},  {"#BDSEPHEMERISA,x", 1696},
        {"#BDSEPHEMA,x", 60015}, {"#BDSEPHA,x", 60015}, {"#HEADINGA,x", 971},     {"#HEADING2A,x", 1335},
        {"$GPSTIME,x", 2300},  {"$GPGGA,x", 22223},     {"%GYRATTSA,x", 1443},     {"#SATVIS2A,x", 1043},
        {"#SATVISA,x", 48},    {"#RAWIMUXA,x", 1461},   {"#MATCHEDPOSHA,x", 6006}, {"#MATCHEDPOSA,x", 96},
        {"#TDIFPOSA,x", 57026}, {"#RTKDATAA,x", 215},   {"#SENDA,x", 0},           {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(logNameToId(c.text), c.id) << c.text;
}

// Every prefix that some earlier prefix opens would never be reached.
TEST(LogNames, NoPrefixIsShadowedByAnEarlierOne) {
    for (size_t i = 0; i < kLogNames.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(kLogNames[i].prefix.starts_with(kLogNames[j].prefix) &&
                         kLogNames[i].id != kLogNames[j].id)
                << kLogNames[i].prefix << " behind " << kLogNames[j].prefix;
        }
    }
}

TEST(LogDispatch, TextLogsWithoutParserGiveNothing) {
    StreamDecoder d;
    const std::string bestNav = withCrc("#BESTNAVA,60.0,GPS,FINE,2190,1000,0,0,0,0;SOL_COMPUTED");
    decodeLog(d, reinterpret_cast<const uint8_t*>(bestNav.c_str()), bestNav.size(), logNameToId(bestNav), kLogModeText);
    decodeLog(d, reinterpret_cast<const uint8_t*>(bestNav.c_str()), bestNav.size(), 0, kLogModeText);
    decodeLog(d, reinterpret_cast<const uint8_t*>(bestNav.c_str()), bestNav.size(), 42, kLogModeDollar);
    EXPECT_EQ(d.queuedCount(), 0u);
}

TEST(LogDispatch, RefusedTextLeavesTheQueueUnchanged) {
    StreamDecoder d;
    const std::string noBody = withCrc("#BESTPOSA,COM1,0,65.5,FINESTEERING,1687,419928.000,0,0,0");
    decodeLog(d, reinterpret_cast<const uint8_t*>(noBody.c_str()), noBody.size(), 42, kLogModeText);
    EXPECT_EQ(d.queuedCount(), 0u);
}

TEST(LogDispatch, EveryParserRowHasItsRecordSize) {
    struct Case {
        ReceiverLogId id;
        uint32_t bytes;
    };
    const Case cases[] = {{7, 252},     {10, 17308},   {42, 100},     {43, 19040},   {48, 2680},  {52, 40},
                          {47, 100},    {96, 100},     {100, 72},
                          {99, 72},     {101, 72},     {174, 320},    {215, 928},    {241, 140},  {507, 116},
                          {723, 172},   {971, 72},     {1043, 17324}, {1122, 248},   {1194, 6940}, {1335, 72},
                          {1461, 68},   {2059, 320},   {2118, 144},   {6005, 19040}, {6006, 100}, {11276, 252},
                          {11277, 2944}, {57026, 100}, {60015, 256},  {60018, 100},  {60019, 100}, {60020, 100},
                          {60021, 72},  {60022, 72},   {60023, 88}};
    for (const Case& c : cases) {
        const LogParserRow* row = findLogParser(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->recordBytes, c.bytes) << c.id;
    }
    EXPECT_EQ(kLogParsers.size(), std::size(cases));
    EXPECT_EQ(findLogParser(1026), nullptr);
    EXPECT_EQ(findLogParser(60014), nullptr);
}

TEST(LogHeader, FormBFields) {
    struct Case {
        const char* header;
        int read;
        uint8_t port;
        uint16_t sequence;
        uint8_t idle;
        uint8_t timeStatus;
        uint16_t week;
        uint32_t ms;
        uint32_t t1;
        uint16_t t2;
        uint16_t t3;
    };
    const Case cases[] = {
        {"#X,COM1,7,65.5,FINESTEERING,1687,419928.000,5,6145,3153;", 9, 1, 7, 65, 180, 1687, 419928000, 5, 6145, 3153},
        {"#X,THISPORT,0,57.9,FINE,2000,256.229,0,0,0;", 9, 192, 0, 57, 160, 2000, 256229, 0, 0, 0},
        {"#X,COM2,0,0,FINE,1,12.3456,0,0,0;", 9, 2, 0, 0, 160, 1, 12345, 0, 0, 0},
        {"#X,NOPORT,1,2,FINE,3,0.001,0,0,0;", 9, 0, 1, 2, 160, 3, 1, 0, 0, 0},
        // A header that stops after the port word: starting values behind it.
        {"#X,COM3", 1, 3, 0, 0, 0, 0, 0, 0, 14, 0},
        // The receiver's hexadecimal trailing value stops the scan at its letter.
        {"#X,COM1,0,66.5,FINESTEERING,1687,419977.000,00000000,d821,3153;", 7, 1, 0, 66, 180, 1687, 419977000, 0, 14, 0},
        {"#X,COM1,0,1,FINE,1,1e3,0,0,0;", 9, 1, 0, 1, 160, 1, 1000000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LogHeader28 h{};
        EXPECT_EQ(scanHeaderB(c.header, h), c.read) << c.header;
        EXPECT_EQ(h.sync[0], 0xAA);
        EXPECT_EQ(h.sync[2], 0x12);
        EXPECT_EQ(h.headerLength, 28);
        EXPECT_EQ(h.messageType, 0);
        EXPECT_EQ(h.port, c.port) << c.header;
        EXPECT_EQ(h.sequence, c.sequence) << c.header;
        EXPECT_EQ(h.idle, c.idle) << c.header;
        EXPECT_EQ(h.timeStatus, c.timeStatus) << c.header;
        EXPECT_EQ(h.week, c.week) << c.header;
        EXPECT_EQ(h.milliseconds, c.ms) << c.header;
        EXPECT_EQ(h.trailing1, c.t1) << c.header;
        EXPECT_EQ(h.trailing2, c.t2) << c.header;
        EXPECT_EQ(h.trailing3, c.t3) << c.header;
    }
}

TEST(LogHeader, SecondsToMillisecondsIsExact) {
    struct Case {
        const char* text;
        uint32_t ms;
    };
    const Case cases[] = {{"256.229", 256229}, {"0.001", 1},     {"604799.999", 604799999}, {"12.3456", 12345},
                          {"7", 7000},         {"7.", 7000},     {".5", 500},               {"-1.5", 0xFFFFFA24u},
                          {"2.5e2", 250000},   {"419928.000", 419928000}};
    for (const Case& c : cases) {
        const std::string t = c.text;
        EXPECT_EQ(millisecondsFromSeconds(t.data(), t.data() + t.size(), std::stod(t)), c.ms) << c.text;
    }
}

TEST(LogHeader, FormAFields) {
    LogHeader24 h{};
    EXPECT_EQ(scanHeaderA("#AGRICA,57.9,BDS2,COARSE,2190,302400123,70000,300,2,65537;", h), 9);
    EXPECT_EQ(h.sync[2], 0xB5);
    EXPECT_EQ(h.idle, 57);
    EXPECT_EQ(h.timeReference, 2);
    EXPECT_EQ(h.timeStatus, 100);
    EXPECT_EQ(h.week, 2190);
    EXPECT_EQ(h.milliseconds, 302400123u);
    EXPECT_EQ(h.trailing1, 70000u);
    EXPECT_EQ(h.trailing2, 44);
    EXPECT_EQ(h.trailing3, 2);
    EXPECT_EQ(h.trailing4, 1);

    LogHeader24 unknownRef{};
    EXPECT_EQ(scanHeaderA("#X,1,GAL,FINE,1,2,3,4,5,6;", unknownRef), 9);
    EXPECT_EQ(unknownRef.timeReference, kUnknownTimeReference);

    LogHeader24 shortHeader{};
    EXPECT_EQ(scanHeaderA("#X,1,GPS,FINE,1,2,3,4,5;", shortHeader), 8);
}

// The shared refusals of every parser: missing text or record, negative
// length, bad CRC, no ";" and, for form B, a "*" too close to the end.
TEST(LogParsers, CommonRefusals) {
    const std::string good = withCrc("#TIMEA,COM1,0,60,FINE,2000,1.0,0,0,0;VALID,1,2,3,2020,1,2,3,4,5,VALID");
    std::vector<uint8_t> record(sizeof(TimeLogRecord), 0);
    EXPECT_EQ(parseTimeLog(good.c_str(), static_cast<int32_t>(good.size()), record.data()), kLogParsed);
    EXPECT_EQ(parseTimeLog(nullptr, 10, record.data()), kLogRefused);
    EXPECT_EQ(parseTimeLog(good.c_str(), static_cast<int32_t>(good.size()), nullptr), kLogRefused);
    EXPECT_EQ(parseTimeLog(good.c_str(), -1, record.data()), kLogRefused);
    // The length says where the text ends: a "*" five characters before it is
    // refused before the CRC is computed.
    EXPECT_EQ(parseTimeLog(good.c_str(), static_cast<int32_t>(good.size() - 4), record.data()), kLogRefused);
    std::string badCrc = good;
    badCrc.back() = badCrc.back() == '0' ? '1' : '0';
    EXPECT_EQ(parseTimeLog(badCrc.c_str(), static_cast<int32_t>(badCrc.size()), record.data()), kLogRefused);
    const std::string noBody = withCrc("#TIMEA,COM1,0,60,FINE,2000,1.0,0,0,0");
    EXPECT_EQ(parseTimeLog(noBody.c_str(), static_cast<int32_t>(noBody.size()), record.data()), kLogRefused);
}

}  // namespace
}  // namespace sarnel
