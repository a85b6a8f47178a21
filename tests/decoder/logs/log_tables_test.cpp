// The word tables, the log-name table, the dispatcher, the CRC re-check and the
// two text header forms.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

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

// Ties the CRC to a value that a receiver wrote, so a wrong polynomial, start value or bit order
// fails here even if the code agrees with itself. The checks then go from the bare register to the
// text check, and last to a CRC computed in two parts.
TEST(LogCrc, MatchesTheCrcOfARealLine) {
    // A line of a real capture and the CRC the receiver wrote behind it.
    const std::string line =
        "#BESTVELA,COM1,0,62.5,FINESTEERING,1687,419959.000,00000000,827b,3153;SOL_COMPUTED,"
        "DOPPLER_VELOCITY,0.150,0.000,0.0239,19.451947,-0.0290,0.0";
    // The "#" is not part of the sum: the start moves one byte on and the length shrinks by one.
    // The "*" and the digits behind it are left out too, which is why `line` is kept without them.
    EXPECT_EQ(logCrc32(reinterpret_cast<const uint8_t*>(line.data()) + 1, line.size() - 1), 0x19fef7c9u);
    EXPECT_TRUE(checkLogTextCrc(line + "*19fef7c9"));
    // The stated CRC is compared as a number, so the case of its hexadecimal digits does not
    // matter.
    EXPECT_TRUE(checkLogTextCrc(line + "*19FEF7C9"));
    EXPECT_FALSE(checkLogTextCrc(line + "*19fef7c8"));
    // Text with no "*" and no digits counts as failed, not as unchecked.
    EXPECT_FALSE(checkLogTextCrc(line));
    // Any split of the input gives the same register (the eight-byte steps).
    const auto* p = reinterpret_cast<const uint8_t*>(line.data()) + 1;
    // Twenty cuts take every remainder modulo eight at least twice, so both parts end at each
    // possible distance from an eight-byte step.
    for (size_t cut = 0; cut < 20; ++cut) {
        // The register of the first part goes in as the start of the second. At cut 0 the first
        // part is empty, so the CRC of no bytes must be the same start value that the call without
        // a third argument uses.
        EXPECT_EQ(logCrc32(p + cut, line.size() - 1 - cut, logCrc32(p, cut)), 0x19fef7c9u);
    }
}

// Samples of six lookups, chosen where they differ. The same word can have two numbers: "L1_INT"
// is 12 as a solution type but 48 as a position type. The time status wants the whole word in its
// own case, so "COARSESTEERING" gives 120 and not the 100 of "COARSE", and "coarse" gives 0.
TEST(LogEnums, WordsAndNumbers) {
    struct Case {
        // The lookups share one signature, so a single table can drive them all. The failure
        // message prints just the word; for a word listed twice the expected number tells which
        // lookup failed.
        uint32_t (*lookup)(std::string_view);
        const char* word;
        uint32_t value;
    };
    // The satellite status takes a table word found anywhere in the text: "XXNOTUSEDYY" holds
    // "NOTUSED" and gives 17, "BANANA" holds "NA" and gives 99. A result of 0 does not prove a
    // match: the unknown port "COM9" gives 0, and so does an empty solution status, although 0 is
    // also the number of "SOL_COMPUTED".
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

using WordList = std::vector<std::pair<std::string, uint32_t>>;

// Copies a table into owned strings, so that the comparison is by text, number, order and length
// at once and a failure prints readable rows. The span lets tables of different lengths use the
// same helper.
WordList rowsOf(std::span<const LogWord> table) {
    WordList out;
    for (const LogWord& w : table) out.emplace_back(std::string(w.word), w.value);
    return out;
}

// Each enumeration written out in its order (the order decides for the
// substring search of the satellite status), one assertion per table.
TEST(LogEnums, TablesWrittenOut) {
    // Several words open with another one, such as "FINE" and "FINESTEERING", so the lookup has to
    // compare whole words.
    const WordList timeStatus = {{"UNKNOWN", 20},          {"APPROXIMATE", 60},   {"COARSEADJUSTING", 80},
                                 {"COARSE", 100},          {"COARSESTEERING", 120}, {"FREEWHEELING", 130},
                                 {"FINEADJUSTING", 140},   {"FINE", 160},         {"FINEBACKUPSTEERING", 170},
                                 {"FINESTEERING", 180},    {"SATTIME", 200},      {"LOCAL", 201}};
    // The lookups below leave this table out; the form A header test covers it through "BDS2" and
    // an unknown word.
    const WordList timeReference = {{"GPS", 0}, {"BDS1", 1}, {"BDS2", 2}};
    // The numbers follow no rule that could be computed from the name: ICOM1 to ICOM8 are 161 to
    // 168, while ICOM9 to ICOM14 are 73 to 78. "COM1" stands ahead of "COM1_30", so a search by
    // prefix would give 1 where 62 is due.
    const WordList portName = {
        {"COM1", 1},     {"COM2", 2},     {"COM3", 3},     {"ALL", 8},      {"XCOM1", 9},     {"XCOM2", 10},
        {"USB1", 13},    {"USB2", 14},    {"USB3", 15},    {"AUX", 16},     {"XCOM3", 17},    {"COM1_30", 62},
        {"ICOM9", 73},   {"ICOM10", 74},  {"ICOM11", 75},  {"ICOM12", 76},  {"ICOM13", 77},   {"ICOM14", 78},
        {"ICOM1", 161},  {"ICOM2", 162},  {"ICOM3", 163},  {"ICOM4", 164},  {"ICOM5", 165},   {"ICOM6", 166},
        {"ICOM7", 167},  {"ICOM8", 168},  {"THISPORT", 192}};
    // The numbers have gaps (12 and 14 to 17 are absent), so a row's place must not be used as its
    // value.
    const WordList solutionStatus = {
        {"SOL_COMPUTED", 0}, {"INSUFFICIENT_OBS", 1}, {"NO_CONVERGENCE", 2}, {"SINGULARITY", 3},
        {"COV_TRACE", 4},    {"TEST_DIST", 5},        {"COLD_START", 6},     {"V_H_LIMIT", 7},
        {"VARIANCE", 8},     {"RESIDUALS", 9},        {"DELTA_POS", 10},     {"NEGATIVE_VAR", 11},
        {"INTEGRITY_WARNING", 13}, {"PENDING", 18},   {"INVALID_FIX", 19},   {"UNAUTHORIZED", 20},
        {"ANTENNA_WARNING", 21}};
    // Some words appear again in the solution types with other numbers, for example "L1_FLOAT"
    // with 32 here and 3 there, or "NARROW_INT" with 50 here and 16 there. Mixing up the two
    // tables would give plausible but wrong types.
    const WordList positionType = {
        {"NONE", 0},           {"FIXEDPOS", 1},        {"FIXEDHEIGHT", 2},   {"DOPPLER_VELOCITY", 8},
        {"SINGLE", 16},        {"PSRDIFF", 17},        {"SBAS", 18},         {"PROPAGATED", 19},
        {"OMNISTAR", 20},      {"L1_FLOAT", 32},       {"IONOFREE_FLOAT", 33}, {"NARROW_FLOAT", 34},
        {"L1_INT", 48},        {"WIDE_INT", 49},       {"NARROW_INT", 50},   {"RTK_DIRECT_INS", 51},
        {"INS", 52},           {"INS_PSRSP", 53},      {"INS_PSRDIFF", 54},  {"INS_RTKFLOAT", 55},
        {"INS_RTKFIXED", 56},  {"OMNISTAR_HP", 64},    {"OMNISTAR_XP", 65},  {"CDGPS", 66},
        {"PPP_CONVERGING", 68}, {"PPP", 69},           {"PPP_BASIC_CONVERGING", 77}, {"PPP_BASIC", 78}};
    const WordList solutionType = {
        {"UNDEFINED", 0},        {"L3_FLOAT", 1},          {"L2_FLOAT", 2},         {"L1_FLOAT", 3},
        {"IONOFREE_FLOAT", 4},   {"NARROW_FLOAT_L23", 5},  {"NARROW_FLOAT_L13", 6}, {"NARROW_FLOAT", 7},
        {"NARROW_FLOAT_L123", 8}, {"WIDE_INT", 9},         {"L3_INT", 10},          {"L2_INT", 11},
        {"L1_INT", 12},          {"IONOFREE_DISCRETE", 13}, {"NARROW_INT_L23", 14}, {"NARROW_INT_L13", 15},
        {"NARROW_INT", 16},      {"REFERENCE", 20}};
    // The row "NA" has to stay behind "SATCOORDINATEERROR" and "NOSIGNALMATCH", since both contain
    // these two letters. If "NA" came first, the substring search would give 99 for them instead
    // of 5 and 25.
    const WordList satelliteStatus = {
        {"GOOD", 0},           {"BADHEALTH", 1},     {"OLDEPHEMERIS", 2},   {"ECCENTRICANOMALY", 3},
        {"TRUEANOMALY", 4},    {"SATCOORDINATEERROR", 5}, {"ELEVATIONERROR", 6}, {"MISCLOSURE", 7},
        {"NODIFFCORR", 8},     {"NOEPHEMERIS", 9},   {"INVALIDIODE", 10},   {"LOCKEDOUT", 11},
        {"LOWPOWER", 12},      {"OBSL2", 13},        {"NOIONOCORR", 16},    {"NOTUSED", 17},
        {"OBSL1", 18},         {"OBSE1", 19},        {"OBSL5", 20},         {"OBSE5", 21},
        {"OBSB2", 22},         {"OBSB1", 23},        {"OBSB3", 24},         {"NOSIGNALMATCH", 25},
        {"SUPPLEMENTARY", 26}, {"NA", 99},           {"BAD_INTERGRITY", 100}, {"LOSSSOFLOCK", 101},
        {"NOAMBIGUITY", 102}};
    // This table holds words without numbers, because the place is the number. A word put in
    // anywhere but at the end shifts the number of each one behind it.
    const std::vector<std::string> datum = {
        "ERROR", "ADIND", "ARC50", "ARC60", "AGD66", "AGD84", "BUKIT", "ASTRO", "CHATM", "CARTH",
        "CAPE", "DJAKA", "EGYPT", "ED50", "ED79", "GUNSG", "GEO49", "GRB36", "GUAM", "HAWAII",
        "KAUAI", "MAUI", "OAHU", "HERAT", "HJORS", "HONGK", "HUTZU", "INDIA", "IRE65", "KERTA",
        "KANDA", "LIBER", "LUZON", "MINDA", "MERCH", "NAHR", "NAD83", "CANADA", "ALASKA", "NAD27",
        "CARIBB", "MEXICO", "CAMER", "MINNA", "OMAN", "PUERTO", "QORNO", "ROME", "CHUA", "SAM56",
        "SAM69", "CAMPO", "SACOR", "YACAR", "TANAN", "TIMBA", "TOKYO", "TRIST", "VITI", "WAK60",
        "WGS72", "WGS84", "ZANDE", "USER", "CSRS", "ADIM", "ARSM", "ENW", "HTN", "INDB",
        "INDI", "IRL", "LUZA", "LUZB", "NAHC", "NASP", "OGBM", "OHAA", "OHAB", "OHAC",
        "OHAD", "OHIA", "OHIB", "OHIC", "OHID", "TIL", "TOYM"};

    EXPECT_EQ(rowsOf(TimeStatus), timeStatus);
    EXPECT_EQ(rowsOf(TimeReference), timeReference);
    EXPECT_EQ(rowsOf(PortName), portName);
    EXPECT_EQ(rowsOf(SolutionStatus), solutionStatus);
    EXPECT_EQ(rowsOf(PositionType), positionType);
    EXPECT_EQ(rowsOf(SolutionType), solutionType);
    EXPECT_EQ(rowsOf(SatelliteStatus), satelliteStatus);
    // The lookups give each word its number (the datum word its place).
    const auto lookedUp = [](const WordList& list, uint32_t (*lookup)(std::string_view)) {
        // Sends each word of a list through its lookup and builds a list of the same form, so the
        // written-out list serves as both input and expected result. A word listed twice with
        // different numbers would fail, since the lookup can give just one of them.
        WordList out;
        for (const auto& [word, value] : list) out.emplace_back(word, lookup(word));
        return out;
    };
    EXPECT_EQ(lookedUp(timeStatus, timeStatusFromName), timeStatus);
    EXPECT_EQ(lookedUp(portName, portFromName), portName);
    EXPECT_EQ(lookedUp(solutionStatus, solStatusFromName), solutionStatus);
    EXPECT_EQ(lookedUp(positionType, posTypeFromName), positionType);
    EXPECT_EQ(lookedUp(solutionType, solTypeFromName), solutionType);
    std::vector<std::string> gotDatum(Datum.begin(), Datum.end());
    EXPECT_EQ(gotDatum, datum);
    std::vector<uint32_t> places;
    std::vector<uint32_t> expectedPlaces;
    // The places are collected first and compared in one assertion, so a shifted table shows as
    // two whole lists and not as dozens of separate failures.
    for (size_t i = 0; i < datum.size(); ++i) {
        places.push_back(datumFromName(datum[i].c_str()));
        expectedPlaces.push_back(static_cast<uint32_t>(i));
    }
    EXPECT_EQ(places, expectedPlaces);
}

// The place counts from 0, so 87 words end at 86. Place 0 belongs to "ERROR", which makes an
// unknown word and the word "ERROR" give the same answer.
TEST(LogEnums, DatumIsThePlaceInTheList) {
    EXPECT_EQ(datumFromName("ERROR"), 0u);
    EXPECT_EQ(datumFromName("WGS84"), 61u);
    EXPECT_EQ(datumFromName("TOYM"), 86u);
    // The text is not normalised: with the blank it is a different word from "WGS84" and falls
    // back to 0.
    EXPECT_EQ(datumFromName("WGS 84"), 0u);
    // A null pointer is an accepted input and counts as an unknown word.
    EXPECT_EQ(datumFromName(nullptr), 0u);
    EXPECT_EQ(Datum.size(), 87u);
}

// The log-name table written out in its order, and the names this decoder
// adds at its end for parsers that no name above reaches.
TEST(LogNames, TheWholeTableInItsOrder) {
    // A prefix with a comma matches that one name, while one without it also takes longer names:
    // "#OBSVH" takes "#OBSVHA", but "#RANGEA," leaves "#RANGEA_1" to its own row. Several names
    // may share an id, as the navigation logs do with 1026. A row here does not promise a record;
    // that also needs a parser for the id.
    const std::vector<std::pair<std::string, uint32_t>> names = {
        {"$GPSTIME,", 2300}, {"$BDSTIME,", 2301}, {"$GALTIME,", 2302}, {"$GLOTIME,", 2303},
        {"$UTCTIME,", 2304}, {"$LSINFO,", 2305}, {"#PPSSTATUSA,", 9000}, {"%GYRATTSA,", 1443},
        {"#SPPNAVENUA,", 45}, {"#BD3IONA,", 21}, {"#BD3UTCA,", 22}, {"#BESTNAVA,", 1026},
        {"#BESTNAVHA,", 1026}, {"#PPPNAVA,", 1026}, {"#SPPNAVA,", 1026}, {"#SPPNAVHA,", 1026},
        {"#ADRNAVA,", 1026}, {"#ADRNAVHA,", 1026}, {"#JAMSTATUSA,", 511}, {"#FREQJAMSTATUSA,", 519},
        {"#JAMSTATUSDA,", 517}, {"#HWSTATUSDA,", 518}, {"#SATINFOA,", 60079}, {"#SATSINFOA,", 2124},
        {"#AGRICA,", 11276}, {"#SATXYZ2A,", 2114}, {"#GPSEPHEMERISA,", 60014}, {"#BD3EPHEMA,", 3000},
        {"#SATVIS2A,", 1043}, {"#INSPVAA,", 507}, {"#FWINFOA,", 11277}, {"#ANTENNAA", 51}, {"#GALION", 60020},
        {"#GALUTC", 60023}, {"#RANGEA,", 43}, {"#BASERANGEA", 283}, {"#BASERANGE2", 286}, {"#GPSEPHEMA", 7},
        {"#PWTGPSEPH", 7}, {"#BD2EPHEMA", 1047}, {"#BDSEPHEMERISA", 1696}, {"#GLOEPHEMERISA", 723},
        {"#PPPDOPA", 1025}, {"#STADOPA", 1025}, {"#SPPDOPA", 1025}, {"#ADRDOPA", 1025}, {"#MPPPDOPA", 1025},
        {"#STADOPHA", 1025}, {"#SPPDOPHA", 1025}, {"#ADRDOPHA", 1025}, {"#PPPPOSA", 1024}, {"#MPPPPOSA", 2316},
        {"#PSRPOSA", 47}, {"#PSRPOS2A", 2057}, {"#MPSRPOSA", 3005}, {"#PSRVELA", 100}, {"#PSRVEL2A", 2058},
        {"#PSRDOPA", 174}, {"#PSRDOP2A", 2059}, {"#RTKPOSA", 141}, {"#RTKPOS2A", 2023}, {"#RTKVELA", 216},
        {"#RTKVEL2A", 2024}, {"#RTKDOPA", 952}, {"#RTKDOP2A", 2025}, {"#BESTPOSA", 42},
        {"#WLNAVSUBFRAME", 8029}, {"#BESTPOS2A", 2062}, {"#BESTVELA", 99}, {"#BESTVEL1A", 2061},
        {"#BESTVEL2A", 2063}, {"#BESTXYZA", 241}, {"$GPGGA", 22223}, {"$GAGGA", 22222}, {"$GAGSV", 22222},
        {"$GAGSA", 22222}, {"$BDGGA", 237}, {"$GLGGA", 219}, {"$GNGGA", 244}, {"$BDGSA", 224}, {"$GLGSA", 226},
        {"$GNGSA", 222}, {"$GPGSV", 223}, {"$GLGSV", 231}, {"$BDGSV", 232}, {"$GBGSV", 232}, {"$GPRMC", 225},
        {"$BDRMC", 225}, {"$GNRMC", 225}, {"$GLRMC", 225}, {"#VERSION", 37}, {"#TIMEA", 101},
        {"#RECTIMEA", 102}, {"#SLANTSTATUSA", 513}, {"#MATCHEDPOSA", 96}, {"#HEADINGA", 971},
        {"#VRXHEADINGA", 972}, {"#VRXHEADING2A", 972}, {"#HEADING2A", 1335}, {"$GPHDT", 1045},
        {"$BDHDT", 1045}, {"$GLHDT", 1045}, {"$GNHDT", 1045}, {"#RANGEHA", 6005}, {"#RANGEA_1", 6005},
        {"#GYOACC", 57022}, {"#PVTSOL", 1023}, {"#GALEPHEMERISA", 1122}, {"#OBSVMCMP", 138},
        {"#OBSVHCMP", 139}, {"#OBSVH", 11}, {"#OBSVM", 10}, {"#OBSVBASEA", 284}, {"#BASEINFOA", 176},
        {"#BD3EPHA,", 2999}, {"#GPSEPHA,", 60014}, {"#BDSEPHA,", 60015}, {"#GALEPHA,", 60016},
        {"#GLOEPHA,", 60017}, {"#GPSEPHEM,", 60014}, {"#BDSEPHEM", 60015}, {"#GALEPHEM", 60016},
        {"#GLOEPHEM", 60017}, {"#GPSION", 60018}, {"#GPSUTC", 60021}, {"#BDSION", 60019}, {"#BDSUTC", 60022},
        // added: names of logs whose parsers no name above reaches
        {"#SATVISA", 48}, {"#RAWIMUXA", 1461}, {"#MATCHEDPOSHA", 6006}, {"#TDIFPOSA", 57026}, {"#RTKDATAA", 215}};
    std::vector<std::pair<std::string, uint32_t>> got;
    for (const LogNameRow& row : kLogNames) got.emplace_back(std::string(row.prefix), row.id);
    EXPECT_EQ(got, names);
}

// The first row whose prefix opens the text wins. "#OBSVMCMPA" opens with both "#OBSVMCMP" and
// "#OBSVM"; the longer one stands first and gives 138, not 10. "#BDSEPHEMA" fails "#BDSEPHEMERISA"
// and falls through to "#BDSEPHEM", 60015.
TEST(LogNames, PrefixOrderDecides) {
    struct Case {
        const char* text;
        ReceiverLogId id;
    };
    // The ",x" lets the prefixes that end in a comma match and shows that text behind the name is
    // ignored. Text that no prefix opens gives id 0, and so does empty text.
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
            // Two rows with the same id are let through, because the result is then the same
            // whichever is reached. With different ids it is not: "#OBSVM" (10) ahead of
            // "#OBSVMCMP" (138) would turn each compressed log into id 10. A new short prefix
            // therefore goes behind the longer ones it opens.
            EXPECT_FALSE(kLogNames[i].prefix.starts_with(kLogNames[j].prefix) &&
                         kLogNames[i].id != kLogNames[j].id)
                << kLogNames[i].prefix << " behind " << kLogNames[j].prefix;
        }
    }
}

// The line has a good CRC, so the empty queue is not due to a failed check. The three calls try an
// id that has a name but no parser (1026), the id of an unknown name (0), and an id with a parser
// in dollar mode. The count is read once at the end, since anything queued by an earlier call
// would still be there.
TEST(LogDispatch, TextLogsWithoutParserGiveNothing) {
    StreamDecoder d;
    const std::string bestNav = withCrc("#BESTNAVA,60.0,GPS,FINE,2190,1000,0,0,0,0;SOL_COMPUTED");
    decodeLog(d, reinterpret_cast<const uint8_t*>(bestNav.c_str()), bestNav.size(), logNameToId(bestNav), kLogModeText);
    decodeLog(d, reinterpret_cast<const uint8_t*>(bestNav.c_str()), bestNav.size(), 0, kLogModeText);
    // Id 42 does have a parser row, so here the mode differs from that of a normal text log.
    decodeLog(d, reinterpret_cast<const uint8_t*>(bestNav.c_str()), bestNav.size(), 42, kLogModeDollar);
    EXPECT_EQ(d.queuedCount(), 0u);
}

// Here the parser is found and the CRC is good, but the line has no ";" and so no body. The
// refusal must not leave a half-filled record in the queue.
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
    // The sizes are plain numbers, so a changed record size has to be changed here too and cannot
    // slip through unnoticed.
    const Case cases[] = {{7, 252},     {10, 17308},   {42, 100},     {43, 19040},   {48, 2680},  {52, 40},
                          {47, 100},    {96, 100},     {100, 72},
                          {99, 72},     {101, 72},     {174, 320},    {215, 928},    {241, 140},  {507, 116},
                          {723, 172},   {971, 72},     {1043, 17324}, {1122, 248},   {1194, 6940}, {1335, 72},
                          {1461, 68},   {2059, 320},   {2118, 144},   {6005, 19040}, {6006, 100}, {11276, 252},
                          {11277, 2944}, {57026, 100}, {60015, 256},  {60018, 100},  {60019, 100}, {60020, 100},
                          {60021, 72},  {60022, 72},   {60023, 88}};
    for (const Case& c : cases) {
        const LogParserRow* row = findLogParser(c.id);
        // An assertion that ends the test, because the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->recordBytes, c.bytes) << c.id;
    }
    // The loop shows that each listed id has a row; the equal count shows that there are no
    // further rows. A new parser thus needs its line in the list above.
    EXPECT_EQ(kLogParsers.size(), std::size(cases));
    // Both ids are in the log-name table, yet have no parser: such lines are recognised by name
    // and give no record.
    EXPECT_EQ(findLogParser(1026), nullptr);
    EXPECT_EQ(findLogParser(60014), nullptr);
}

// The result counts the fields read behind the log name, nine for a full form B header. "#X,COM3"
// stops after the port and gives 1.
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
    // Fractions are cut off, not rounded: idle 65.5 gives 65 and 57.9 gives 57, and 12.3456
    // seconds give 12345 ms. An unknown port word gives port 0 and the scan goes on. The last
    // field is decimal, unlike the two before it.
    const Case cases[] = {
        {"#X,COM1,7,65.5,FINESTEERING,1687,419928.000,5,6145,3153;", 9, 1, 7, 65, 180, 1687, 419928000, 5, 0x6145, 3153},
        {"#X,THISPORT,0,57.9,FINE,2000,256.229,0,0,0;", 9, 192, 0, 57, 160, 2000, 256229, 0, 0, 0},
        {"#X,COM2,0,0,FINE,1,12.3456,0,0,0;", 9, 2, 0, 0, 160, 1, 12345, 0, 0, 0},
        {"#X,NOPORT,1,2,FINE,3,0.001,0,0,0;", 9, 0, 1, 2, 160, 3, 1, 0, 0, 0},
        // A header that stops after the port word: starting values behind it.
        {"#X,COM3", 1, 3, 0, 0, 0, 0, 0, 0, 14, 0},
        // Receiver status and reserved word are hexadecimal, as the receiver
        // writes them: a letter in them neither stops the scan nor loses the
        // software version behind them.
        {"#X,COM1,0,66.5,FINESTEERING,1687,419977.000,00000000,d821,3153;", 9, 1, 0, 66, 180, 1687, 419977000, 0, 0xd821, 3153},
        {"#X,ICOM1,0,80.0,FINESTEERING,1957,339804.750,00000800,7145,6938;", 9, 161, 0, 80, 180, 1957, 339804750, 0x800, 0x7145, 6938},
        {"#X,COM1,0,1,FINE,1,2.0,0004000a,FFFF,1;", 9, 1, 0, 1, 160, 1, 2000, 0x4000a, 0xFFFF, 1},
        {"#X,COM1,0,1,FINE,1,1e3,0,0,0;", 9, 1, 0, 1, 160, 1, 1000000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The header starts as all zeros, so the sync bytes, the length 28 and the 14 in the short
        // case can only come from the scan itself. They are set even when the text stops early.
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

// The function gets the digits as well as the parsed value. A product such as 256.229 * 1000 may
// land just below the whole number in floating point, and cutting that off would lose a
// millisecond.
TEST(LogHeader, SecondsToMillisecondsIsExact) {
    struct Case {
        const char* text;
        uint32_t ms;
    };
    // Digits past the third decimal are dropped. A negative time wraps in 32 bits: -1500 becomes
    // 4294967296 - 1500 = 0xFFFFFA24. An exponent is honoured, so "2.5e2" is 250 seconds.
    // 604799.999 is the last millisecond of a week.
    const Case cases[] = {{"256.229", 256229}, {"0.001", 1},     {"604799.999", 604799999}, {"12.3456", 12345},
                          {"7", 7000},         {"7.", 7000},     {".5", 500},               {"-1.5", 0xFFFFFA24u},
                          {"2.5e2", 250000},   {"419928.000", 419928000}};
    for (const Case& c : cases) {
        // The string must outlive the call, which reads through pointers into it, and the value
        // passed must be parsed from the same text.
        const std::string t = c.text;
        EXPECT_EQ(millisecondsFromSeconds(t.data(), t.data() + t.size(), std::stod(t)), c.ms) << c.text;
    }
}

// Form A has no port or sequence; it starts with the idle value and carries a time reference and
// four trailing fields, again nine in all. Its third sync byte, 0xB5, tells it from form B with
// 0x12.
TEST(LogHeader, FormAFields) {
    LogHeader24 h{};
    EXPECT_EQ(scanHeaderA("#AGRICA,57.9,BDS2,COARSE,2190,302400123,70000,300,2,65537;", h), 9);
    EXPECT_EQ(h.sync[2], 0xB5);
    EXPECT_EQ(h.idle, 57);
    EXPECT_EQ(h.timeReference, 2);
    EXPECT_EQ(h.timeStatus, 100);
    EXPECT_EQ(h.week, 2190);
    // Form A states the time in whole milliseconds already, so nothing is scaled as it is in form
    // B.
    EXPECT_EQ(h.milliseconds, 302400123u);
    EXPECT_EQ(h.trailing1, 70000u);
    // A value too large for its field keeps its low bits: 300 - 256 = 44 here, and 65537 comes
    // back as 1 in the last field. The 70000 above survives, so that field is wider than 16 bits.
    EXPECT_EQ(h.trailing2, 44);
    EXPECT_EQ(h.trailing3, 2);
    EXPECT_EQ(h.trailing4, 1);

    // "GAL" is not in the time reference table. It gets a marker value instead of stopping the
    // scan, so all nine fields still count.
    LogHeader24 unknownRef{};
    EXPECT_EQ(scanHeaderA("#X,1,GAL,FINE,1,2,3,4,5,6;", unknownRef), 9);
    EXPECT_EQ(unknownRef.timeReference, kUnknownTimeReference);

    // One trailing field is missing, and the count of 8 is how a caller can tell.
    LogHeader24 shortHeader{};
    EXPECT_EQ(scanHeaderA("#X,1,GPS,FINE,1,2,3,4,5;", shortHeader), 8);
}

// The shared refusals of every parser: missing text or record, negative
// length, bad CRC, no ";" and, for form B, a "*" too close to the end.
TEST(LogParsers, CommonRefusals) {
    // This line is accepted first, so each refusal below comes from the one thing changed in it.
    // The same caller-owned buffer, sized for the record, serves every call that passes one.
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
    // Picks a digit that surely differs, whatever the CRC ends in: "0" becomes "1" and anything
    // else becomes "0".
    badCrc.back() = badCrc.back() == '0' ? '1' : '0';
    EXPECT_EQ(parseTimeLog(badCrc.c_str(), static_cast<int32_t>(badCrc.size()), record.data()), kLogRefused);
    // The CRC is computed over the shortened line and is good, so the missing ";" alone causes the
    // refusal.
    const std::string noBody = withCrc("#TIMEA,COM1,0,60,FINE,2000,1.0,0,0,0");
    EXPECT_EQ(parseTimeLog(noBody.c_str(), static_cast<int32_t>(noBody.size()), record.data()), kLogRefused);
}

}  // namespace
}  // namespace sarnel
