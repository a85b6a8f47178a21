// The classifier and the time rows of the "Continue" page: a table of lines
// to their classification and row, every selection rule by its text and bit,
// and the rows whose time handling matters (NMEA days, fractions, weeks,
// pairing, subframes).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/pages/continuity/line_times.h"
#include "tests/app/pages/continuity/continuity_test_support.h"
#include "tests/support/fixture_writer.h"

namespace {

using continuity::LogTimeMask;
using continuitytest::MaskOf;
using continuitytest::TimeFolder;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeader;
using testsupport::MillisecondHeaderLine;
using testsupport::NmeaSentence;
using testsupport::ShortHeaderLine;

// The pairing epochs are reached through a global function and outlive a single writer. Resetting
// them on both sides of a test keeps a rover epoch from one test from being paired with a base
// line of another, or of a test outside this fixture.
class LineTimes : public ::testing::Test {
protected:
    void SetUp() override { continuity::ThePairingEpochs().Reset(); }
    void TearDown() override { continuity::ThePairingEpochs().Reset(); }
};

// Alters the first digit after the last star: "0" becomes "1" and anything else becomes "0", so
// the digit differs from what it was. This works for the CRC of a log line and for the checksum of
// an NMEA sentence alike. The line must contain a star.
std::string WithBrokenCheck(std::string line) {
    const std::size_t star = line.rfind('*');
    line[star + 1] = line[star + 1] == '0' ? '1' : '0';
    return line;
}

// Sets the week and time and leaves the other header fields at their defaults. The time is in
// milliseconds while the rows are in seconds, so 1500 appears as 1.500.
MillisecondHeader Ms(int week, long long milliseconds) {
    MillisecondHeader h;
    h.week = week;
    h.milliseconds = milliseconds;
    return h;
}

// The fields that follow the time. They are the same in each sentence built from them, so
// differences between rows come from the sentence word and the time alone.
const std::vector<std::string> kGgaFields = {"4004.74026", "N", "11614.20783", "E", "4", "26", "0.6", "60.301",
                                             "M", "-9.200", "M", "1.0", "0000"};
// The word is placed whole in front of the time, so a caller can pass a plain "GPGGA" as well as a
// longer word such as "GPGGABASE2".
std::string Gga(const std::string& word, const std::string& time) {
    std::vector<std::string> f = {word, time};
    f.insert(f.end(), kGgaFields.begin(), kGgaFields.end());
    return NmeaSentence(f);
}

// Each line alone: what the classifier says and the one row it leaves
// (bytes on disk: a written "\n" is CR LF, a written "\r\n" CR CR LF).
TEST_F(LineTimes, LinesToClassificationAndRow) {
    // The classification and the file are separate expectations. A result of 1 means the line is
    // handed on and its row is written afterwards; a result of 0 together with a file means the
    // classifier wrote the row itself, as for "#OBSVMA". A result of 0 with no file means the line
    // was dropped.
    struct Case {
        const char* what;
        std::string line;
        LogTimeMask mask;
        bool crcCheck;
        bool nmeaCheck;
        int classified;
        const char* file;  // nullptr: no file gets a row
        std::string bytes;
    };
    const LongHeader fine;  // week 2200, 123456.000, A "02000000", B "5103"
    const std::string range = LongHeaderLine("RANGEA", fine, {"0"});
    // The masks matter as much as the lines. Several cases set a bit that belongs to another kind,
    // such as bit 12 for "#BDSEPHEMA" or bit 0 for "#MATCHED", to show that the row does not
    // depend on the line's own bit. Time precision also differs by kind: 123456789 milliseconds
    // give 123456.0000 for "#BDSEPHEMA", while 4500 give 4.5000 for "#AGRICA".
    const Case cases[] = {
        {"selected #RANGEA", range, MaskOf({0}), true, true, 1, "RangeTime.txt",
         "  2200  123456.0000 5103 2000000\r\n"},
        {"#RANGEA not selected", range, MaskOf({1}), true, true, 0, nullptr, ""},
        {"wrong CRC dropped", WithBrokenCheck(range), MaskOf({0}), true, true, 0, nullptr, ""},
        {"wrong CRC kept without CRCCheck", WithBrokenCheck(range), MaskOf({0}), false, true, 1, "RangeTime.txt",
         "  2200  123456.0000 5103 2000000\r\n"},
        {"wrong NMEA checksum dropped", WithBrokenCheck(Gga("GLGGA", "120000.00")), MaskOf({9}), true, true, 0,
         nullptr, ""},
        {"wrong NMEA checksum kept without NemaCRCCheck", WithBrokenCheck(Gga("GLGGA", "120000.00")), MaskOf({9}),
         true, false, 1, "GPGGATime.txt", "   1   43200.0000 120000.0000\r\n"},
        {"\"%\" lines are not tested", WithBrokenCheck(ShortHeaderLine("ANGVELA", 2200, 1000, {"1"})),
         MaskOf({0}), true, true, 0, "angvel.txt", "2200  1.000  0  999\r\r\n"},
        {"#MATCHED with FINE whatever the mask", LongHeaderLine("MATCHEDPOSA", fine, {"x"}), MaskOf({0}), true,
         true, 1, "mixmatched.txt", "2200  123456.000  0  999\r\r\n"},
        {"#BDSEPHEMA whatever the mask", MillisecondHeaderLine("BDSEPHEMA", Ms(2200, 123456789), {"6"}),
         MaskOf({12}), true, true, 1, "BDSEPHEM.txt", "  2200  123456.0000 0\r\n"},
        {"#PPPDOPA with COM selected", LongHeaderLine("PPPDOPA", fine, {"1.2"}), MaskOf({59}), true, true, 1,
         "PppDopTime.txt", "  2200  123456.0000 5103 2000000\r\n"},
        {"#PPPDOPA with COM not selected", LongHeaderLine("PPPDOPA", fine, {"1.2"}), MaskOf({0}), true, true, 0,
         nullptr, ""},
        {"#PPPDOPA without COM written by the classifier", MillisecondHeaderLine("PPPDOPA", Ms(2200, 1500), {"1"}),
         MaskOf({59}), true, true, 0, "PppDopTime.txt", "2200  1.500  0  999\r\r\n"},
        {"#OBSVMA with FINE", MillisecondHeaderLine("OBSVMA", Ms(2200, 1500), {"1"}), MaskOf({0}), true, true, 0,
         "obsvm.txt", "2200  1.500  0  999\r\r\n"},
        {"self-written kind needs FINE", [] {
             // The lambda is called in place to build a header that differs from the previous case
             // in its time status alone, so the lost row can be put down to the missing "FINE".
             MillisecondHeader h = Ms(2200, 1500);
             h.timeStatus = "COARSE";
             return MillisecondHeaderLine("OBSVMA", h, {"1"});
         }(),
         MaskOf({0}), true, true, 0, nullptr, ""},
        {"#E6 block with body value 1", MillisecondHeaderLine("E6MASKBLOCKA", Ms(2200, 2000), {"7", "8"}),
         MaskOf({0}), true, true, 0, "maskblk.txt", "2200  2.000  7  999\r\r\n"},
        {"#RTKPOS2A with A and B", LongHeaderLine("RTKPOS2A", fine, {"x"}), MaskOf({0}), true, true, 0,
         "rtkpos2.txt", "2200  123456.000 2000000  5103\r\r\n"},
        {"#EVENTFLAG body values", MillisecondHeaderLine("EVENTFLAG", Ms(2200, 3000), {"3", "a", "b", "c", "5", "6", "7"}),
         MaskOf({0}), true, true, 0, "eventflag.txt", "2200  3.000  0  3     5       6  7\r\r\n"},
        {"#SATINFOA", LongHeaderLine("SATINFOA", fine, {"x"}), MaskOf({0}), true, true, 0, "satinfo.txt",
         "2200  123456.000  0  999\r\r\n"},
        {"#RAWCANDATAA,", LongHeaderLine("RAWCANDATAA", fine, {"x"}), MaskOf({0}), true, true, 0,
         "rawcandata.txt", "2200  123456.000\r\r\n"},
        {"%RAWCANA,", ShortHeaderLine("RAWCANA", 2200, 2500, {"1"}), MaskOf({0}), true, true, 0, "rawcandata.txt",
         "2200  2.500    \r\r\n"},
        {"#MPPPPOS", LongHeaderLine("MPPPPOSA", fine, {"x"}), MaskOf({0}), true, true, 0, "mppppos.txt",
         "2200  123456.000  0  999\r\r\n"},
        {"any other line", LongHeaderLine("BESTXYZA", fine, {"x"}), MaskOf({0}), true, true, 0, nullptr, ""},
        {"#HEADINGA with its quoted value", LongHeaderLine("HEADINGA", fine, {"a", "b", "1", "2", "3", "4", "5", "6", "\"42\""}),
         MaskOf({10}), true, true, 1, "HeadingTime.txt", "  2200  123456.0000 5103 42 2000000\r\n"},
        {"#SBAS lines need all 15 bits", LongHeaderLine("SBAS2A", fine, {"131"}), MaskOf({41}), true, true, 0,
         nullptr, ""},
        {"#EVENTMARKA", LongHeaderLine("EVENTMARKA", fine, {"1", "2", "3", "4", "5", "6", "7"}), MaskOf({60}), true,
         true, 1, "EventMark.txt", "  2200  123456.0000 5103 0 5 6 7 \r\n"},
        {"#GALINAVRAWWORDA signal", LongHeaderLine("GALINAVRAWWORDA", fine, {"1", "2", "GALE5B"}), MaskOf({0}),
         true, true, 1, "GALINAVRAWWORDATime.txt", "  2200  123456.0000 2\r\n"},
        {"#SSR1CLOCKA system and value", LongHeaderLine("SSR1CLOCKA", fine, {"E", "x", "3", "4", "77"}),
         MaskOf({0}), true, true, 1, "SSR1CLOCK.txt", "  2200  123456.0000 4  77\r\n"},
        {"#AGRICA milliseconds", MillisecondHeaderLine("AGRICA", Ms(2200, 4500), {"1"}), MaskOf({0}), true, true,
         1, "Agric.txt", "  2200       4.5000 \r\n"},
    };
    for (const Case& c : cases) {
        TimeFolder folder(c.mask);
        // Both switches must be set before the writers below are built, since the classification
        // and the row have to be judged under the same settings.
        folder.settings.crcCheck = c.crcCheck;
        folder.settings.nmeaCheck = c.nmeaCheck;
        {
            // ClassifyLogLine alone, on files that are not open.
            continuity::TimeFileSet none;
            // This first pass checks the return value without touching the folder's files. The
            // line is then run again by Write, so the folder holds the output of one pass and the
            // exact byte comparison below would notice a second row.
            continuity::LogTimeWriter quiet(none, folder.settings);
            EXPECT_EQ(quiet.ClassifyLogLine(c.line.c_str(), static_cast<int>(c.line.size())), c.classified)
                << c.what;
        }
        folder.Write({c.line});
        if (c.file == nullptr) continue;
        EXPECT_EQ(folder.Bytes(c.file), c.bytes) << c.what;
    }
}

// Every selection rule: its text is handed on with its bit set and, as long
// as the text is of no other list, dropped without it.
TEST_F(LineTimes, EverySelectionRuleFollowsItsBit) {
    // The bits are a list because the SBAS rule needs 15 of them set together; the other rules
    // here name a single bit. Different names may share one, as the three RAWIMUX names share bit
    // 62.
    struct Rule {
        std::vector<int> bits;
        const char* name;  // log name as the line holds it
    };
    const Rule rules[] = {
        {{0}, "RANGEA"},          {{18}, "RANGEHA"},      {{12}, "BD2EPHEMA"},     {{12}, "BDSEPHEMERISA"},
        {{13}, "GPSEPHEMA"},      {{14}, "GLOEPHEMERISA"}, {{16}, "RAWEPHEMA"},    {{4}, "PSRPOSA"},
        {{5}, "PSRVELA"},         {{15}, "PSRDOPA"},      {{58}, "PPPPOSA"},       {{59}, "PPPDOPA"},
        {{56}, "TDIFPOSA"},       {{56}, "PDPPOSA"},      {{57}, "TDIFVELA"},      {{57}, "PDPVELA"},
        {{6}, "RTKPOSA"},         {{7}, "RTKVELA"},       {{17}, "RTKDOPA"},       {{10}, "HEADINGA"},
        {{36}, "HEADING2A"},      {{2}, "BESTPOSA"},      {{3}, "BESTVELA"},       {{20}, "RTKDATAA"},
        {{21}, "RTKDATAHA"},      {{25}, "IONUTCA"},      {{22}, "TIMEA"},         {{23}, "VERSIONA"},
        {{24}, "RANGECMPA"},      {{1}, "BASERANGEA"},    {{8}, "MATCHEDPOSA"},    {{19}, "MATCHEDPOSHA"},  {{26}, "SATVISA"},
        {{31}, "REFSTATIONA"},    {{32}, "DRPVAA"},       {{33}, "GALEPHEMERISA"}, {{34}, "GYOACCA"},
        {{37}, "RAWGPSSUBFRAMEA"}, {{38}, "GLORAWSTRINGA"}, {{39}, "BDSRAWNAVSUBFRAMEA"},
        {{41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55}, "SBAS9A"},
        {{61}, "EVENTALLA"},      {{60}, "EVENTMARKA"},   {{62}, "RAWIMUXA"},      {{62}, "RAWIMUXCA"},
        {{62}, "RAWIMUXPA"},      {{63}, "RAWIMUA"},      {{2}, "BESTPOS1A"},      {{2}, "BESTPOS2A"},
        {{3}, "BESTVEL1A"},       {{3}, "BESTVEL2A"},     {{4}, "PSRPOS2A"},       {{5}, "PSRVEL2A"},
        {{15}, "PSRDOP2A"},
    };
    LongHeader coarse;
    coarse.timeStatus = "COARSESTEERING";  // no "FINE": no self-written row in the way
    // The files are not opened, as this test is about the classifier's return value and not about
    // rows.
    continuity::TimeFileSet none;
    for (const Rule& r : rules) {
        const std::string line = LongHeaderLine(r.name, coarse, {"1"});
        LogTimeMask with;
        for (const int b : r.bits) with.set(b);
        continuity::LineSettings on;
        on.mask = with;
        // Every other bit set.
        continuity::LineSettings off;
        // Bits 0 to 63 are set apart from the rule's own. For RANGEA that is 1 to 63, for SBAS 0
        // to 40 and 56 to 63. A result of 0 then proves that no other bit lets the name through,
        // which a merely empty mask would not show.
        for (int b = 0; b < 64; ++b)
            if (!with.test(b)) off.mask.set(b);
        // A new writer for each call keeps anything one line leaves in a writer from affecting the
        // next result.
        EXPECT_EQ(continuity::LogTimeWriter(none, on).ClassifyLogLine(line.c_str(), static_cast<int>(line.size())), 1)
            << r.name;
        EXPECT_EQ(continuity::LogTimeWriter(none, off).ClassifyLogLine(line.c_str(), static_cast<int>(line.size())), 0)
            << r.name;
    }
    // The three NMEA rules: "GGA," with bit 9, 28, 29 or 30; "RMC" with bit 35; "$AHGH" with bit 11.
    const std::string gga = Gga("GNGGA", "010203.00");
    const std::string rmc = NmeaSentence({"GNRMC", "010203.00", "A"});
    const std::string ahgh = NmeaSentence({"AHGH", "20221214", "3723.5"});
    // Classifies one sentence under exactly the given mask, with a fresh writer, so the result can
    // be traced to the bits passed in.
    const auto classify = [&none](const std::string& line, LogTimeMask mask) {
        continuity::LineSettings s;
        s.mask = mask;
        return continuity::LogTimeWriter(none, s).ClassifyLogLine(line.c_str(), static_cast<int>(line.size()));
    };
    // Each of the four bits is tried alone, so any one of them is enough to select a GGA sentence.
    for (const int bit : {9, 28, 29, 30}) EXPECT_EQ(classify(gga, MaskOf({bit})), 1) << bit;
    // The GGA sentence is offered the RMC bit, and further down the RMC sentence a GGA bit, so
    // that neither rule can be satisfied by the other's bit.
    EXPECT_EQ(classify(gga, MaskOf({35})), 0);
    EXPECT_EQ(classify(rmc, MaskOf({35})), 1);
    EXPECT_EQ(classify(rmc, MaskOf({9})), 0);
    EXPECT_EQ(classify(ahgh, MaskOf({11})), 1);
    EXPECT_EQ(classify(ahgh, MaskOf({0})), 0);
}

TEST_F(LineTimes, GgaDaysRollOverAndTimesOutOfRangeGetNoRow) {
    TimeFolder folder(MaskOf({9}));
    // 23:59:59 is 23*3600 + 59*60 + 59 = 86399 seconds. The next sentence, 24:00:00, is out of
    // range and gets no row. 00:00:01 then lies before the last time kept, so the day becomes 2
    // and the seconds run on to 86400 + 1 = 86401. The rejected sentence must not count a day of
    // its own, or the last row would show day 3.
    folder.Write({Gga("GPGGA", "235959.00"), Gga("GPGGA", "240000.00"), Gga("GPGGA", "000001.00")});
    EXPECT_EQ(folder.Bytes("GPGGATime.txt"),
              "   1   86399.0000 235959.0000\r\n"
              "   2   86401.0000 000001.0000\r\n");
}

// One, two or three decimal digits are the seconds they are.
TEST_F(LineTimes, GgaFractionsAreReadAsDecimalFractions) {
    TimeFolder folder(MaskOf({9}));
    // 12:35:19 is 43200 + 2100 + 19 = 45319 seconds. The digits after the point must be weighed by
    // their place: "5", "50" and "500" are all half a second, while "05" is a twentieth. The last
    // sentence is also 0.45 seconds earlier than the one before it and stays in day 1, so so small
    // a step back is not taken for midnight.
    folder.Write({Gga("GPGGA", "123519.5"), Gga("GPGGA", "123519.50"), Gga("GPGGA", "123519.500"),
                  Gga("GPGGA", "123519.05")});
    EXPECT_EQ(folder.Bytes("GPGGATime.txt"),
              "   1   45319.5000 123519.5000\r\n"
              "   1   45319.5000 123519.5000\r\n"
              "   1   45319.5000 123519.5000\r\n"
              "   1   45319.0500 123519.0500\r\n");
}

TEST_F(LineTimes, OtherGgaAlsoWritesTheOnlyFiles) {
    TimeFolder folder(MaskOf({9}), continuitytest::AllTicked(), true);
    // The three talkers share GPGGATime.txt, and with the extra setting on, GNGGA and GBGGA are
    // also written to a file of their own. The GB talker's file carries BD in its name.
    // OnlyGPGGATime.txt stays empty because no GPGGA sentence is among the lines, which shows that
    // the shared file's rows are not copied there.
    folder.Write({Gga("GNGGA", "010203.00"), Gga("GLGGA", "010204.00"), Gga("GBGGA", "010205.00")});
    EXPECT_EQ(folder.Bytes("GPGGATime.txt"),
              "   1    3723.0000 010203.0000\r\n"
              "   1    3724.0000 010204.0000\r\n"
              "   1    3725.0000 010205.0000\r\n");
    EXPECT_EQ(folder.Bytes("OnlyGNGGATime.txt"), "   1    3723.0000 010203.0000\r\n");
    EXPECT_EQ(folder.Bytes("OnlyGPGGATime.txt"), "");
    EXPECT_EQ(folder.Bytes("OnlyBDGGATime.txt"), "   1    3725.0000 010205.0000\r\n");
}

// Second-base GGA sentences (holding "GGA," and "GGABASE2" but no talker's
// "..GGA,") get GGA rows in their own file; "$AHGH" sentences are selected
// but carry no row.
TEST_F(LineTimes, GgaBase2RowsAndNoAhghRows) {
    TimeFolder folder(MaskOf({9, 11}));
    // The first sentence has "GGA" as a field of its own, so it contains "GGA," and is selected by
    // bit 9. In the second, "GGA" is followed by "BASE2" and no "GGA," occurs, so it gets no row
    // at all. Just the first reaches ggabase2.txt, with 3723.5 seconds for 01:02:03.50. Bit 11
    // selects the "$AHGH" sentence, so its empty file is not due to the mask.
    folder.Write({NmeaSentence({"GGABASE2", "010203.50", "GGA", "4004.74026"}), Gga("GPGGABASE2", "010204.00"),
                  NmeaSentence({"AHGH", "20221214", "3723.5", "1", "2"})});
    EXPECT_EQ(folder.Bytes("ggabase2.txt"), "   1    3723.5000 010203.5000\r\n");
    EXPECT_EQ(folder.Bytes("GPGGATime.txt"), "");
    EXPECT_EQ(folder.Bytes("AHGHTime.txt"), "");
}

TEST_F(LineTimes, RmcRowsCountTheirOwnDays) {
    TimeFolder folder(MaskOf({35}));
    // The time drops from 86398.25 seconds to 0.75, which starts day 2 and gives 86400 + 0.75 =
    // 86400.75. The second column thus keeps rising across midnight while the last one repeats the
    // sentence's own time.
    folder.Write({NmeaSentence({"GNRMC", "235958.25", "A"}), NmeaSentence({"GNRMC", "000000.75", "A"})});
    EXPECT_EQ(folder.Bytes("GNRMCTime.txt"),
              "   1   86398.2500 235958.2500\r\n"
              "   2   86400.7500 000000.7500\r\n");
}

TEST_F(LineTimes, WeeksZeroAndOneGetNoRowExceptTheExemptKinds) {
    LongHeader week0;
    week0.week = 0;
    TimeFolder folder(MaskOf({0, 62}));
    // Both kinds are selected, by bits 0 and 62, and both lines have the same header, so the
    // missing RANGEA row comes from the week test and not from the selection.
    folder.Write({LongHeaderLine("RANGEA", week0, {"0"}), LongHeaderLine("RAWIMUXCA", week0, {"1"})});
    EXPECT_EQ(folder.Bytes("RangeTime.txt"), "");
    EXPECT_EQ(folder.Bytes("RawImuxC.txt"), "     0  123456.0000 5103 2000000\r\n");
}

// The week test kind by kind: the exempt kinds get their row at weeks 0 and
// 1; every other kind gets it only from week 2 on. HEADINGA is kind 10 and
// INSPVAX sub-kind 10, DRPVAA kind 32 and BDSEPHEMA sub-kind 32: only the
// kind 32 and the sub-kind 10 are exempt.
TEST_F(LineTimes, WeekTestByKindAtWeeksZeroOneAndTwo) {
    struct Case {
        const char* name;
        bool milliseconds;  // the short header (week in field 5)
        std::vector<std::string> body;
        int bit;
        const char* file;
        bool exempt;
        const char* tail;  // the row after the week
    };
    // INSPVAXA is run with bit 0, which belongs to RANGEA, because its row does not hang on a bit
    // of its own. The expected tails leave out the week, as the loop puts it in front.
    const Case cases[] = {
        {"DRPVAA", false, {"1"}, 32, "Drpva.txt", true, "  123456.0000 5103 2000000\r\n"},
        {"RAWIMUXA", false, {"1"}, 62, "RawImux.txt", true, "  123456.0000 5103 2000000\r\n"},
        {"RAWIMUXCA", false, {"1"}, 62, "RawImuxC.txt", true, "  123456.0000 5103 2000000\r\n"},
        {"RAWIMUXPA", false, {"1"}, 62, "RawImuxP.txt", true, "  123456.0000 5103 2000000\r\n"},
        {"RAWIMUA", false, {"1"}, 63, "RawImu.txt", true, "  123456.0000 5103 2000000\r\n"},
        {"INSPVAXA", false, {"1"}, 0, "Inspvax.txt", true, "  123456.0000 5103 2000000\r\n"},
        {"RANGEA", false, {"0"}, 0, "RangeTime.txt", false, "  123456.0000 5103 2000000\r\n"},
        {"HEADINGA", false, {"a", "b", "1", "2", "3", "4", "5", "6", "\"42\""}, 10, "HeadingTime.txt", false,
         "  123456.0000 5103 42 2000000\r\n"},
        {"BDSEPHEMA", true, {"6"}, 12, "BDSEPHEM.txt", false, "  123456.0000 0\r\n"},
    };
    for (const Case& c : cases) {
        for (const int week : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " week " + std::to_string(week));
            LongHeader header;
            header.week = week;
            // 123456000 milliseconds equal the 123456.000 seconds of the long header, so both
            // header forms lead to the same time text in the row.
            const std::string line = c.milliseconds ? MillisecondHeaderLine(c.name, Ms(week, 123456000), c.body)
                                                    : LongHeaderLine(c.name, header, c.body);
            TimeFolder folder(MaskOf({c.bit}));
            folder.Write({line});
            // The week is printed six characters wide, so five spaces and one digit are right for
            // weeks 0 to 2. A week of two or more digits would need fewer spaces.
            const std::string row = "     " + std::to_string(week) + c.tail;
            EXPECT_EQ(folder.Bytes(c.file), c.exempt || week == 2 ? row : "");
        }
    }
    // GGA sentences carry no week: after a line of week 0 they still get their row.
    LongHeader week0;
    week0.week = 0;
    // Bit 0 selects the RANGEA line, so its week 0 really is read before the GGA sentence arrives.
    // If that week were carried over, the sentence would fail the week test and lose its row;
    // 12:00:00 is 43200 seconds.
    TimeFolder folder(MaskOf({0, 9}));
    folder.Write({LongHeaderLine("RANGEA", week0, {"0"}), Gga("GLGGA", "120000.00")});
    EXPECT_EQ(folder.Bytes("RangeTime.txt"), "");
    EXPECT_EQ(folder.Bytes("GPGGATime.txt"), "   1   43200.0000 120000.0000\r\n");
}

TEST_F(LineTimes, BaseRangeLinesArePairedWithTheLastRoverEpoch) {
    LongHeader rover;
    rover.week = 2201;
    rover.seconds = "10.000";
    LongHeader base;
    base.week = 2200;
    base.seconds = "604790.000";
    TimeFolder folder(MaskOf({0, 1}));
    // The rover line has to come first, since a base line is paired with the last rover epoch
    // seen. The last value is rover minus base across the week change: one week of 604800 seconds
    // plus 10 minus 604790 gives 20. The base line still gets its ordinary row in
    // BaseRangeTime.txt as well.
    folder.Write({LongHeaderLine("RANGEA", rover, {"0"}), LongHeaderLine("BASERANGEA", base, {"0"})});
    EXPECT_EQ(folder.Bytes("RangeBaserangeTime.txt"), "2201  10.000, 2200 604790.000  20.000\r\r\n");
    EXPECT_EQ(folder.Bytes("BaseRangeTime.txt"), "  2200  604790.0000 5103 2000000\r\n");
}

TEST_F(LineTimes, SecondAntennaLogsWriteIntoTheirOwnFiles) {
    TimeFolder folder(MaskOf({5}));
    // Bit 5 selects both names and the headers are identical, so the rows cannot be told apart by
    // content. Exactly one row in each file is what shows that neither line went to the other's
    // file.
    folder.Write({LongHeaderLine("PSRVEL2A", {}, {"1"}), LongHeaderLine("PSRVELA", {}, {"1"})});
    EXPECT_EQ(folder.Bytes("PsrVel2Time.txt"), "  2200  123456.0000 5103 2000000\r\n");
    EXPECT_EQ(folder.Bytes("PsrVelTime.txt"), "  2200  123456.0000 5103 2000000\r\n");
}

TEST_F(LineTimes, SubframeLinesWritePerSatelliteAndSummaryRows) {
    TimeFolder folder(MaskOf({37, 38, 39}));
    // A satellite's file is named by its number plus an offset: BDS 5 goes to 165 and GLONASS 3 to
    // 40, while GPS 7 stays 7. Lines whose number has no such file, whether too large or negative,
    // must still be counted in the summary file of their kind.
    folder.Write({
        LongHeaderLine("BDSRAWNAVSUBFRAMEA", {}, {"1", "5", "B2D1", "1", "e24d"}),
        LongHeaderLine("RAWGPSSUBFRAMEA", {}, {"1", "7", "3", "8b00"}),
        LongHeaderLine("GLORAWSTRINGA", {}, {"3", "0", "052e"}),
        // Numbers beyond the per-satellite table: summary rows only.
        LongHeaderLine("RAWGPSSUBFRAMEA", {}, {"1", "300", "3", "8b00"}),
        LongHeaderLine("RAWGPSSUBFRAMEA", {}, {"1", "-5", "3", "8b00"}),
        LongHeaderLine("BDSRAWNAVSUBFRAMEA", {}, {"1", "100", "B1D1", "1", "e24d"}),
        LongHeaderLine("BDSRAWNAVSUBFRAMEA", {}, {"1", "230", "B3D2", "1", "e24d"}),
        LongHeaderLine("GLORAWSTRINGA", {}, {"2000000", "0", "052e"}),
    });
    const std::string row = "  2200  123456.0000 5103 2000000\r\n";
    EXPECT_EQ(folder.Bytes("BDSB2SUBFRAME/165.txt"), row);
    EXPECT_EQ(folder.Bytes("GPSSUBFRAME/7.txt"), row);
    EXPECT_EQ(folder.Bytes("GLOSTRING/40.txt"), row);
    // The last value follows the signal: B2D1, B1D1 and B3D2 give 2, 1 and 3, in the order of the
    // lines. Three rows for three lines show that a summary row is written with or without a
    // per-satellite file.
    EXPECT_EQ(folder.Bytes("BDSRAWNAVSUBFRAMEATime.txt"),
              "  2200  123456.0000 2\r\n  2200  123456.0000 1\r\n  2200  123456.0000 3\r\n");
    EXPECT_EQ(folder.Bytes("RAWGPSSUBFRAMEATime.txt"), std::string("  2200  123456.0000 0\r\n") +
                                                           "  2200  123456.0000 0\r\n" + "  2200  123456.0000 0\r\n");
    EXPECT_EQ(folder.Bytes("GLORAWSTRINGATime.txt"), "  2200  123456.0000 0\r\n  2200  123456.0000 0\r\n");
    // With the offset of 160, numbers 100 and 230 would lead to 260 and 390. These files must stay
    // empty, so a number out of range is not moved onto some other satellite of the same signal.
    for (const char* sub : {"BDSB1SUBFRAME/161.txt", "BDSB1SUBFRAME/223.txt", "BDSB3SUBFRAME/223.txt"})
        EXPECT_EQ(folder.Bytes(sub), "") << sub;
}

// A line that gets no row leaves nothing behind: the next line's row goes
// into its own file.
TEST_F(LineTimes, AKindFromOneLineIsNotAppliedToTheNext) {
    LongHeader broken;
    broken.receiverStatus = "x";  // header value A cannot be read: no row
    TimeFolder folder(MaskOf({0, 2, 10}));
    // Each line that fails stands directly before a good one of another kind. RANGEA fails on its
    // header, and HEADINGA because its last field has no quotes. If the kind of the failed line
    // were kept, the BESTPOS row after it would end up in RangeTime.txt or HeadingTime.txt.
    folder.Write({LongHeaderLine("RANGEA", broken, {"0"}), LongHeaderLine("BESTPOS1A", {}, {"1"}),
                  LongHeaderLine("HEADINGA", {}, {"a", "b", "1", "2", "3", "4", "5", "6", "AAAA"}),
                  LongHeaderLine("BESTPOS2A", {}, {"1"})});
    EXPECT_EQ(folder.Bytes("RangeTime.txt"), "");
    EXPECT_EQ(folder.Bytes("HeadingTime.txt"), "");
    EXPECT_EQ(folder.Bytes("BestPos1Time.txt"), "  2200  123456.0000 5103 2000000\r\n");
    EXPECT_EQ(folder.Bytes("BestPos2Time.txt"), "  2200  123456.0000 5103 2000000\r\n");
}

// What printf writes for a form, as a text-mode stream puts it on disk.
template <class... Args>
std::string PrintedRow(const char* format, Args... args) {
    // The buffer must hold the whole row, because snprintf returns the full length even when it
    // cuts the text, and the loop below reads that many characters. The longest row used here has
    // three numbers of about 310 digits, well below 4096.
    std::vector<char> text(4096);
    const int n = std::snprintf(text.data(), text.size(), format, args...);
    std::string bytes;
    for (int k = 0; k < n; ++k) {
        // A CR is put before each line feed, whatever precedes it, so "\n" becomes CR LF and
        // "\r\n" becomes CR CR LF.
        if (text[static_cast<std::size_t>(k)] == '\n') bytes += '\r';
        bytes += text[static_cast<std::size_t>(k)];
    }
    return bytes;
}

// Values far beyond any time still get their whole printf text, never bytes
// from beyond it.
TEST_F(LineTimes, HugeValuesAreWrittenInFull) {
    LongHeader huge;
    huge.seconds = "1e300";
    LongHeader rover;
    rover.seconds = "-1e308";
    LongHeader base;
    base.seconds = "1e300";
    TimeFolder folder(MaskOf({0, 1, 2}));
    // BESTPOSA also sets the rover epoch, and being later than RANGEA it is the one the base line
    // is paired with. The MATCHEDPOSA line gets its row although its bit is not set.
    folder.Write({LongHeaderLine("RANGEA", huge, {"0"}), LongHeaderLine("MATCHEDPOSA", huge, {"x"}),
                  LongHeaderLine("BESTPOSA", rover, {"0"}), LongHeaderLine("BASERANGEA", base, {"0"})});
    EXPECT_EQ(folder.Bytes("RangeTime.txt"), PrintedRow("%6d %12.4lf %d %d\n", 2200, 1e300, 5103, 2000000));
    EXPECT_EQ(folder.Bytes("mixmatched.txt"), PrintedRow("%d  %.3lf  0  999\r\n", 2200, 1e300));
    EXPECT_EQ(folder.Bytes("RangeBaserangeTime.txt"),
              PrintedRow("%d  %.3lf, %d %.3lf  %.3lf\r\n", 2200, -1e308, 2200, 1e300, -1e308 - 1e300));
}

// Header field 9 is hexadecimal on real receivers: a field that begins with
// a letter is read as 0 and the line keeps its row; one that begins with a
// digit gives what "%d" reads of it.
TEST_F(LineTimes, HexadecimalHeaderField9KeepsTheRow) {
    struct Case {
        const char* field9;
        const char* name;
        std::vector<std::string> body;
        const char* file;
        const char* bytes;
    };
    const std::vector<std::string> headingBody = {"a", "b", "1", "2", "3", "4", "5", "6", "\"42\""};
    // "1a2b" gives 1 because reading stops at the first character that is no decimal digit, while
    // "6145" is read whole. RAWGPSSUBFRAMEA appears twice because one line writes two files.
    // GALINAVRAWWORDA does not print the field at all, yet its row must survive a value that
    // begins with a letter.
    const Case cases[] = {
        {"b1f6", "RANGEA", {"0"}, "RangeTime.txt", "  2200  123456.0000 0 2000000\r\n"},
        {"d821", "BESTPOSA", {"0"}, "BestPosTime.txt", "  2200  123456.0000 0 2000000\r\n"},
        {"6145", "RANGEA", {"0"}, "RangeTime.txt", "  2200  123456.0000 6145 2000000\r\n"},
        {"1a2b", "RANGEA", {"0"}, "RangeTime.txt", "  2200  123456.0000 1 2000000\r\n"},
        {"b1f6", "HEADINGA", headingBody, "HeadingTime.txt", "  2200  123456.0000 0 42 2000000\r\n"},
        {"1a2b", "HEADINGA", headingBody, "HeadingTime.txt", "  2200  123456.0000 1 42 2000000\r\n"},
        {"b1f6", "EVENTMARKA", {"1", "2", "3", "4", "5", "6", "7"}, "EventMark.txt",
         "  2200  123456.0000 0 0 5 6 7 \r\n"},
        {"d821", "RAWGPSSUBFRAMEA", {"1", "7", "3", "8b00"}, "GPSSUBFRAME/7.txt",
         "  2200  123456.0000 0 2000000\r\n"},
        {"d821", "RAWGPSSUBFRAMEA", {"1", "7", "3", "8b00"}, "RAWGPSSUBFRAMEATime.txt",
         "  2200  123456.0000 0\r\n"},
        {"b1f6", "GLORAWSTRINGA", {"3", "0", "052e"}, "GLOSTRING/40.txt", "  2200  123456.0000 0 2000000\r\n"},
        {"b1f6", "BDSRAWNAVSUBFRAMEA", {"1", "5", "B2D1", "1", "e24d"}, "BDSB2SUBFRAME/165.txt",
         "  2200  123456.0000 0 2000000\r\n"},
        {"b1f6", "GALINAVRAWWORDA", {"1", "2", "GALE5B"}, "GALINAVRAWWORDATime.txt", "  2200  123456.0000 2\r\n"},
        {"b1f6", "RTKPOS2A", {"x"}, "rtkpos2.txt", "2200  123456.000 2000000  0\r\r\n"},
    };
    for (const Case& c : cases) {
        LongHeader header;
        header.reserved = c.field9;
        // One mask serves all cases: it holds the bits of RANGEA, BESTPOSA, HEADINGA, the three
        // subframe kinds and EVENTMARKA. GALINAVRAWWORDA and RTKPOS2A get their rows without a bit
        // of their own.
        TimeFolder folder(MaskOf({0, 2, 10, 37, 38, 39, 60}));
        folder.Write({LongHeaderLine(c.name, header, c.body)});
        EXPECT_EQ(folder.Bytes(c.file), c.bytes) << c.name << " " << c.field9;
    }
}

TEST_F(LineTimes, UnknownLinesAndLinesWithoutAKindGetNoRow) {
    LongHeader unknown;
    unknown.timeStatus = "UNKNOWN";
    TimeFolder folder(MaskOf({0}));
    // Bit 0 selects RANGEA and the rest of the header is the default one that gives a row in other
    // tests, so it is the "UNKNOWN" time status that costs the line its row.
    folder.Write({LongHeaderLine("RANGEA", unknown, {"0"})});
    EXPECT_EQ(folder.Bytes("RangeTime.txt"), "");
}

}  // namespace
