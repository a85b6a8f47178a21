/*
 * Runs single NMEA sentences through the extractors and compares the table rows they write. Each
 * extractor takes one sentence and an output stream and writes one row or nothing. The extractors
 * share TheExtractionState(): day counts that turn times of day into rising times, the latest GGA
 * time that VTG rows borrow, and sums for the mean position. The order of calls therefore matters,
 * and the fixture resets the state before every test.
 */
#include "app/extraction/nmea_extractors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

namespace {

using testsupport::CapturedTable;
using testsupport::NmeaSentence;

// The extraction state outlives a single test, so without this reset a day count left by one test
// would shift the times expected by the next.
class NmeaExtractors : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
};

// The defaults describe a sentence that gets written; a test changes only the field it is about.
std::string gga(const std::string& word, const std::string& time, const std::string& quality = "4",
                const std::string& ns = "N", const std::string& ew = "E") {
    return NmeaSentence({word, time, "3110.08741234", ns, "12126.32574321", ew, quality, "34", "0.6", "18.234", "M",
                         "9.876", "M", "1.0", "1024"});
}

// The sentence has no time field of its own, so the time in a VTG row has to come from an earlier
// GGA.
std::string vtg(const std::string& magnetic = "3.5", const std::string& mode = "A") {
    return NmeaSentence({"GNVTG", "12.25", "T", magnetic, "M", "0.046", "N", "0.085", "K", mode});
}

// 14 fields, so the mode and the checksum stand in different fields here; a shorter form is built
// by hand in RmcTests.
std::string rmc(const std::string& time, const std::string& status = "A", const std::string& date = "060321",
                const std::string& word = "GNRMC") {
    return NmeaSentence({word, time, status, "5327.03942", "S", "00214.42462", "W", "0.046", "12.5", date, "1.5", "E",
                         "A", "V"});
}

// Columns that the default gga() gives after the time. Degrees and minutes are turned into
// degrees: 3110.08741234 is 31 + 10.08741234 / 60 = 31.168123539. The height is the sum of both
// heights, 18.234 + 9.876 = 28.11.
const std::string kGgaColumns = ",31.16812353900,121.43876238683,28.1100,0.60,4,34,1.0,9.8760,";

// Runs one extractor over sentences into one table.
std::string run(void (*extract)(const char*, std::FILE*), const std::vector<std::string>& sentences) {
    CapturedTable table;
    for (const std::string& s : sentences) extract(s.c_str(), table.stream());
    return table.bytes();
}

TEST_F(NmeaExtractors, GgaRowsAndTimeFractions) {
    struct Case {
        std::string name;
        std::string sentence;
        std::string row;
    };
    // 12:34:56 is 45296 seconds. The fraction is read as a count of hundredths, so ".5" gives .050
    // and ".789" gives .780, while a time without a fraction gives no row. The last column is a
    // talker code: GN 1, GP 2, BD and GB 3, GL 4 and GA 0.
    const std::vector<Case> cases = {
        {"one fraction digit counts as hundredths", gga("GNGGA", "123456.5"),
         "0,45296.050" + kGgaColumns + "123456.5,1\n"},
        {"two fraction digits", gga("GPGGA", "123456.78"), "0,45296.780" + kGgaColumns + "123456.78,2\n"},
        {"three fraction digits: the third is not read", gga("BDGGA", "123456.789"),
         "0,45296.780" + kGgaColumns + "123456.789,3\n"},
        {"no fraction", gga("GNGGA", "123456"), ""},
        {"GB talker", gga("GBGGA", "123456.00"), "0,45296.000" + kGgaColumns + "123456.00,3\n"},
        {"GL talker", gga("GLGGA", "123456.00"), "0,45296.000" + kGgaColumns + "123456.00,4\n"},
        {"GA talker", gga("GAGGA", "123456.00"), "0,45296.000" + kGgaColumns + "123456.00,0\n"},
        {"quality 0", gga("GNGGA", "123456.00", "0"), ""},
        {"south and west", gga("GNGGA", "123456.00", "1", "S", "W"),
         "0,45296.000,-31.16812353900,-121.43876238683,28.1100,0.60,1,34,1.0,9.8760,123456.00,1\n"},
        {"other sentence", gga("GNGGAH", "123456.00"), ""},
        {"too few commas", "$GNGGA,123456.00,3110.0,N,12126.3,E,4,34,0.6,18.2,M,9.8,M*00\r\n", ""},
    };
    for (const Case& c : cases) {
        // Gives every case a day count of 0, so that its row does not depend on the cases before
        // it.
        TheExtractionState().ResetAll();
        EXPECT_EQ(run(ExtractNmeaGga, {c.sentence}), c.row) << c.name;
    }
}

TEST_F(NmeaExtractors, GgaChecksumFieldAndMeanPositionSums) {
    // The text after "*" read as hexadecimal must not exceed 255.
    const std::string good = gga("GNGGA", "000001.00");
    std::string tooBig = good;
    // A third digit in front makes the value at least 0x100 = 256, just over the limit.
    tooBig.insert(tooBig.find('*') + 1, "1");
    EXPECT_EQ(run(ExtractNmeaGga, {tooBig}), "");
    EXPECT_EQ(run(ExtractNmeaGga, {good.substr(0, good.find('*'))}), "");  // no "*"
    // A reference, so the checks after the next run see the new sums without fetching the entry
    // again.
    const PositionMeanEntry& sums = TheExtractionState().PositionMeanSums[PositionKind::Gga];
    EXPECT_EQ(sums.latitudeCount, 0);
    // Qualities 4, 5 and 1 are all written as rows, but just one of the three may enter the sums.
    run(ExtractNmeaGga, {gga("GNGGA", "000001.00", "4"), gga("GNGGA", "000002.00", "5"), gga("GNGGA", "000003.00", "1")});
    EXPECT_EQ(sums.latitudeCount, 1);
    // The sum holds the height over the ellipsoid, that is both height fields of the one counted
    // sentence.
    EXPECT_DOUBLE_EQ(sums.heightSum, 18.234 + 9.876);
}

TEST_F(NmeaExtractors, DayRollover) {
    // Midnight: the day count becomes 1 and the time 86400.
    EXPECT_EQ(run(ExtractNmeaGga, {gga("GNGGA", "235959.00"), gga("GNGGA", "000000.00")}),
              "0,86399.000" + kGgaColumns + "235959.00,1\n1,86400.000" + kGgaColumns + "000000.00,1\n");
    // GGA: 7000 s back keeps the day, 9000 s back counts a new one.
    TheExtractionState().ResetAll();
    // In seconds the times are 50000, 43000, 50000 and 41000. The step back of 7000 keeps day 0;
    // the step of 9000 starts day 1, and 41000 + 86400 = 127400.
    const std::string rows = run(ExtractNmeaGga, {gga("GNGGA", "135320.00"), gga("GNGGA", "115640.00"),
                                                  gga("GNGGA", "135320.00"), gga("GNGGA", "112320.00")});
    EXPECT_NE(rows.find("0,43000.000"), std::string::npos);
    EXPECT_NE(rows.find("1,127400.000"), std::string::npos);
    // GGAH: 86389 s back counts, 75000 s back does not.
    EXPECT_EQ(run(ExtractNmeaGgaH, {gga("GNGGAH", "235959.00"), gga("GNGGAH", "000010.00")}),
              "0,86399.000" + kGgaColumns + "235959.00,1\n1,86410.000" + kGgaColumns + "000010.00,1\n");
    // Needed because the rows before have already raised this day count to 1.
    TheExtractionState().ResetAll();
    // 22:13:20 is 80000 s and 01:23:20 is 5000 s, a step back of 75000 s that stays below the GGAH
    // threshold.
    EXPECT_EQ(run(ExtractNmeaGgaH, {gga("GNGGAH", "221320.00"), gga("GNGGAH", "012320.00")}),
              "0,80000.000" + kGgaColumns + "221320.00,1\n0,5000.000" + kGgaColumns + "012320.00,1\n");
    // GGABASE2 shares the GGAH day count.
    EXPECT_EQ(run(ExtractNmeaGgaBase2, {gga("GPGGABASE2", "000001.00")}),
              "0,1.000" + kGgaColumns + "000001.00,2\n");
    // RMC counts every backward step as a day, also after a row that was not
    // written (empty date).
    TheExtractionState().ResetAll();
    // The first sentence has no date and writes nothing, but its time of 100 s is kept. 50 s then
    // counts as a step back, giving 50 + 86400 = 86450.
    EXPECT_EQ(run(ExtractNmeaRmc, {rmc("000140.00", "A", ""), rmc("000050.00")}),
              "86450.000,-53.45065700000,-2.24041033333,0.04600,12.500,1.5,1,060321,000050.00,1\n");
}

// The day count grows when the clock steps back by more than the threshold:
// 8000 s for GGA, 80000 s for the others. A step of exactly the threshold
// keeps the day; one hundredth of a second more counts a new one.
TEST_F(NmeaExtractors, DayRolloverThresholdsAreExact) {
    const auto gns = [](const std::string& time) {
        return NmeaSentence(
            {"GNGNS", time, "5327.03942", "N", "00214.42462", "W", "AANN", "06", "5.88", "56.0", "48.5", "", "", "V"});
    };
    const auto gst = [](const std::string& time) {
        return NmeaSentence({"GNGST", time, "1", "2", "3", "4", "1.5", "2.5", "3.5"});
    };
    const auto gbs = [](const std::string& time) {
        return NmeaSentence({"GNGBS", time, "1", "2", "3", "17", "0.5", "1", "2", "1"});
    };
    const auto rtk = [](const std::string& time) {
        std::vector<std::string> fields(35, "0");
        fields[0] = "RTK";
        fields[1] = time;
        fields[3] = "5327.03942";
        fields[4] = "N";
        fields[5] = "00214.42462";
        fields[6] = "W";
        fields[8] = "7";
        return NmeaSentence(fields);
    };
    struct Case {
        std::string name;
        void (*extract)(const char*, std::FILE*);
        std::function<std::string(const std::string&)> sentence;
        // Points at the counter that the extractor under test has to change; GGAH and GGABASE2
        // name the same one.
        DayRollover NmeaDayStateRecord::*day;
        std::string atThreshold, pastThreshold;  // times of day after 23:00:00
    };
    // The first sentence is at 23:00:00 = 82800 s. For GGA 82800 - 8000 = 74800 s is 20:46:40; for
    // the others 82800 - 80000 = 2800 s is 00:46:40. The second time in each row is 0.01 s earlier
    // and so just past the threshold.
    const std::vector<Case> cases = {
        {"GGA", ExtractNmeaGga, [](const std::string& t) { return gga("GNGGA", t); }, &NmeaDayStateRecord::gga,
         "204640.00", "204639.99"},
        {"GGAH", ExtractNmeaGgaH, [](const std::string& t) { return gga("GNGGAH", t); }, &NmeaDayStateRecord::ggaH,
         "004640.00", "004639.99"},
        {"GGABASE2", ExtractNmeaGgaBase2, [](const std::string& t) { return gga("GNGGABASE2", t); },
         &NmeaDayStateRecord::ggaH, "004640.00", "004639.99"},
        {"GNS", ExtractNmeaGns, gns, &NmeaDayStateRecord::gns, "004640.00", "004639.99"},
        {"GST", ExtractNmeaGst, gst, &NmeaDayStateRecord::gst, "004640.00", "004639.99"},
        {"GBS", ExtractNmeaGbs, gbs, &NmeaDayStateRecord::gbs, "004640.00", "004639.99"},
        {"$RTK", ExtractNmeaRtk, rtk, &NmeaDayStateRecord::rtk, "004640.00", "004639.99"},
    };
    for (const Case& c : cases) {
        for (bool past : {false, true}) {
            SCOPED_TRACE(c.name + (past ? " past the threshold" : " at the threshold"));
            // Both passes begin at 23:00:00 on day 0; a count left from the pass before would hide
            // the result.
            TheExtractionState().ResetAll();
            const std::string rows =
                run(c.extract, {c.sentence("230000.00"), c.sentence(past ? c.pastThreshold : c.atThreshold)});
            // Makes sure that both sentences were accepted, so an unchanged day count cannot come
            // from a dropped one.
            EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2);
            EXPECT_EQ((TheExtractionState().NmeaDayState.*(c.day)).dayCount, past ? 1 : 0);
        }
    }
}

TEST_F(NmeaExtractors, ResetsBetweenLogs) {
    ExtractionState& state = TheExtractionState();
    run(ExtractNmeaGga, {gga("GNGGA", "235959.00"), gga("GNGGA", "000000.00")});
    // A step back of only 5 s is enough for RMC to reach day 1.
    run(ExtractNmeaRmc, {rmc("000010.00"), rmc("000005.00")});
    run(ExtractNmeaGst, {NmeaSentence({"GNGST", "235959.00", "1", "2", "3", "4", "1.5", "2.5", "3.5"}),
                         NmeaSentence({"GNGST", "000000.00", "1", "2", "3", "4", "1.5", "2.5", "3.5"})});
    EXPECT_EQ(state.NmeaDayState.gga.dayCount, 1);
    EXPECT_EQ(state.NmeaDayState.rmc.dayCount, 1);
    EXPECT_EQ(state.NmeaDayState.gst.dayCount, 1);
    // Narrower than ResetAll: it is meant to run between two logs and leaves part of the state in
    // place, as the GST rows below show.
    state.ResetAfterLogRun();
    EXPECT_EQ(run(ExtractNmeaGga, {gga("GNGGA", "000001.00")}), "0,1.000" + kGgaColumns + "000001.00,1\n");
    // The borrowed time is 1.000 and not 86401.000, so the VTG row also follows the GGA day count
    // that was set back.
    EXPECT_EQ(run(ExtractNmeaVtg, {vtg()}), "1.000,12.250,3.500,0.04600,0.08500,1,1.000\n");
    // The GST day count runs on across logs.
    EXPECT_EQ(run(ExtractNmeaGst, {NmeaSentence({"GNGST", "000001.00", "1", "2", "3", "4", "1.5", "2.5", "3.5"})}),
              "1,86401.000,1.500,2.500,3.500,000001.00\n");
}

TEST_F(NmeaExtractors, VtgTakesTheLatestGgaTimeOnce) {
    // Two tables, because the calls alternate and only the VTG rows are compared.
    CapturedTable ggaTable, vtgTable;
    ExtractNmeaGga(gga("GNGGA", "000010.00", "0").c_str(), ggaTable.stream());  // not written, time kept
    ExtractNmeaVtg(vtg().c_str(), vtgTable.stream());
    // No GGA came in between, so the time is already used up and this sentence writes no row.
    ExtractNmeaVtg(vtg().c_str(), vtgTable.stream());
    ExtractNmeaGgaH(gga("GNGGAH", "000011.00").c_str(), ggaTable.stream());
    ExtractNmeaVtg(vtg("3.5", "D").c_str(), vtgTable.stream());
    ExtractNmeaGga(gga("GNGGA", "000012.00").c_str(), ggaTable.stream());
    ExtractNmeaVtg(vtg("", "A").c_str(), vtgTable.stream());  // empty magnetic course: dropped, time kept
    ExtractNmeaVtg(vtg("3.5", "N").c_str(), vtgTable.stream());
    // The time stands in the first and the last column. The mode letter becomes a number: A is 1,
    // D is 4 and N is 0. The third row shows that the time 12 outlived the dropped sentence.
    EXPECT_EQ(vtgTable.bytes(),
              "10.000,12.250,3.500,0.04600,0.08500,1,10.000\n"
              "11.000,12.250,3.500,0.04600,0.08500,4,11.000\n"
              "12.000,12.250,3.500,0.04600,0.08500,0,12.000\n");
}

TEST_F(NmeaExtractors, RmcTests) {
    EXPECT_EQ(run(ExtractNmeaRmc, {rmc("000010.00", "V")}), "");
    // A void sentence is refused before its time is stored. Otherwise the next valid sentence
    // could look like a step back and gain a day.
    EXPECT_EQ(TheExtractionState().NmeaDayState.rmc.previousEpochTime, 0.0);
    // RMC does not accept the GB talker, although GGA does.
    EXPECT_EQ(run(ExtractNmeaRmc, {rmc("000010.00", "A", "060321", "GBRMC")}), "");
    // GL has code 0 here, not the 4 it has in GGA rows. The times in this test rise from 10 to 12
    // s, since any step back would add a day.
    EXPECT_EQ(run(ExtractNmeaRmc, {rmc("000010.00", "A", "060321", "GLRMC")}),
              "10.000,-53.45065700000,-2.24041033333,0.04600,12.500,1.5,1,060321,000010.00,0\n");
    EXPECT_EQ(run(ExtractNmeaRmc, {rmc("000011.00", "A", "06/03/21")}), "");  // date not numeric
    // With 12 commas the mode field also holds the checksum: mode D is 4
    // even when the checksum digits hold an "A".
    std::string modeD;
    // The pad letter sits in a field that does not reach the row. Trying letters changes the
    // checksum until its last digit is an "A", which could be mistaken for mode A.
    for (char pad = 'a'; pad <= 'z'; ++pad) {
        modeD = NmeaSentence({"GPRMC", "000012.00", "A", "5327.03942", "N", "00214.42462", "E", "0.046", "12.5",
                              "060321", "1.5", std::string(1, pad), "D"});
        if (modeD.find("A\r\n") != std::string::npos) break;
    }
    ASSERT_NE(modeD.find("*"), std::string::npos);
    EXPECT_EQ(run(ExtractNmeaRmc, {modeD}),
              "12.000,53.45065700000,2.24041033333,0.04600,12.500,1.5,4,060321,000012.00,2\n");
}

TEST_F(NmeaExtractors, GnsGstGbs) {
    // The two sentences differ only in the last field: 13 commas are needed, so the one with 12
    // writes nothing.
    const std::string gns13 = NmeaSentence(
        {"GNGNS", "103607.00", "5327.03942", "N", "00214.42462", "W", "AANN", "06", "5.88", "56.0", "48.5", "", "", "V"});
    const std::string gns12 = NmeaSentence(
        {"GNGNS", "103607.00", "5327.03942", "N", "00214.42462", "W", "AANN", "06", "5.88", "56.0", "48.5", "", ""});
    // 10:36:07 is 38167 s, and the height column is the sum 56.0 + 48.5 = 104.5.
    EXPECT_EQ(run(ExtractNmeaGns, {gns12, gns13}),
              "0,38167.000,53.45065700000,-2.24041033333,104.5000,5.88,0,6,0,48.5000,103607.00,1\n");
    // The first sentence has an empty field after the time and the third a time without a
    // fraction; both are dropped. The middle one shows the cut to hundredths, .789 to .780.
    EXPECT_EQ(run(ExtractNmeaGst,
                  {NmeaSentence({"GPGST", "103607.789", "", "2", "3", "4", "1.5", "2.5", "3.5"}),
                   NmeaSentence({"GPGST", "103607.789", "1", "2", "3", "4", "1.5", "2.5", "3.5"}),
                   NmeaSentence({"GPGST", "103608", "1", "2", "3", "4", "1.5", "2.5", "3.5"})}),
              "0,38167.780,1.500,2.500,3.500,103607.789\n");
    // An empty satellite field drops the first sentence. In the second, ".5" is again read as five
    // hundredths, giving 38167.050.
    EXPECT_EQ(run(ExtractNmeaGbs, {NmeaSentence({"GNGBS", "103607.00", "1", "2", "3", "", "0.5", "1", "2", "1"}),
                                   NmeaSentence({"GNGBS", "103607.5", "1", "2", "3", "17", "0.5", "1", "2", "1"})}),
              "0,38167.050,0.500,17,1\n");
}

TEST_F(NmeaExtractors, MakerSentences) {
    // A 0 in the field after the time and an empty time are both refused. The last sentence is
    // 1.25 s earlier than the first, which already counts as a new day: 38166 + 86400 = 124566.
    EXPECT_EQ(run(ExtractNmeaNtr, {NmeaSentence({"GNNTR", "103607.25", "3", "1.5", "2.5", "3.5", "4.5", "12"}),
                                   NmeaSentence({"GNNTR", "103607.25", "0", "1.5", "2.5", "3.5", "4.5", "12"}),
                                   NmeaSentence({"GNNTR", "", "3", "1.5", "2.5", "3.5", "4.5", "12"}),
                                   NmeaSentence({"GNNTR", "103606.00", "3", "1", "2", "3", "4", "5"})}),
              "38167.250,3,1.500,2.500,3.500,4.500,12,103607.25\n"
              "124566.000,3,1.000,2.000,3.000,4.000,5,103606.00\n");
    std::vector<std::string> fields(35, "0");
    fields[1] = "103607.00";
    fields[3] = "5327.03942";
    fields[4] = "N";
    fields[5] = "00214.42462";
    fields[6] = "W";
    fields[8] = "7";
    // Fields 10 and 11 are in thousandths of the output unit. The row gives their sum, (1500 +
    // 250) / 1000 = 1.75, and then field 11 alone, 0.25.
    fields[10] = "1500";
    fields[11] = "250";
    fields[0] = "RTK";
    const std::string dollarRtk = NmeaSentence(fields);
    // The name GPSRTK is accepted like RTK and gives the same row, while GPRTK is not.
    fields[0] = "GPSRTK";
    const std::string routed = NmeaSentence(fields);
    fields[0] = "GPRTK";
    const std::string other = NmeaSentence(fields);
    EXPECT_EQ(run(ExtractNmeaRtk, {dollarRtk, routed, other}),
              "0,38167.000,53.45065700000,-2.24041033333,1.7500,0.2500,103607.00,7\n"
              "0,38167.000,53.45065700000,-2.24041033333,1.7500,0.2500,103607.00,7\n");
    std::vector<std::string> ksxt(22, "1");
    ksxt[0] = "KSXT";
    // Date and time share one field; only 10:36:07.50 reaches the time column, as 38167.5.
    ksxt[1] = "20260314103607.50";
    // The position is already in decimal degrees, with longitude before latitude; the row writes
    // latitude first.
    ksxt[2] = "121.5";
    ksxt[3] = "31.25";
    ksxt[5] = "0.1";
    EXPECT_EQ(run(ExtractKsxt, {NmeaSentence(ksxt)}),
              "38167.500,31.25000000000,121.50000000000,1.0000,0.10,1.00,1.000,1.000,1.00,1,1,1,1,1.0000,1.0000,1.0000,"
              "1.00,1.00,1.00\n");
    // A 0 in field 10 means that no row is written, whatever the other fields hold.
    ksxt[10] = "0";
    EXPECT_EQ(run(ExtractKsxt, {NmeaSentence(ksxt)}), "");
}

TEST_F(NmeaExtractors, BadSentencesNeitherCrashNorReadPastTheLine) {
    const std::string huge(10000, '9');
    const std::string commas(40, ',');
    // The list mixes sentences that stop early, sentences with enough commas but empty fields, and
    // numbers that are far too long or out of range.
    for (const std::string& bad :
         {std::string("$"), std::string("$GNGGA,"), "$GNGGA" + commas, "$GNRMC" + commas.substr(0, 12),
          "$GNVTG" + commas.substr(0, 9), "$RTK" + commas, "$KSXT" + commas, "$GNNTR" + commas,
          gga("GNGGA", huge), gga("GNGGA", "1e999", "99999999999"),
          NmeaSentence({"GNGGA", "000001.00", huge, "N", "nan", "W", "4", "1", "1", "1e999", "M", "-1e999", "M", huge}),
          NmeaSentence({"GNGST", huge, "1", "2", "3", "4", "5", "6", "7"}), std::string("$GNGBS,1")}) {
        // A copy of exactly the sentence and its closing zero, so that a memory checker can see a
        // read beyond it.
        std::vector<char> exact(bad.begin(), bad.end());
        exact.push_back('\0');
        // Every extractor gets every bad sentence, including those named for another one. The
        // state is not reset in between, so only the shape of the output is checked, not its
        // values.
        for (auto extract : {ExtractNmeaGga, ExtractNmeaGgaH, ExtractNmeaGgaBase2, ExtractNmeaGns, ExtractNmeaRmc,
                             ExtractNmeaVtg, ExtractNmeaGst, ExtractNmeaGbs, ExtractNmeaNtr, ExtractNmeaRtk,
                             ExtractKsxt}) {
            // A sentence gives at most one whole row.
            CapturedTable t;
            extract(exact.data(), t.stream());
            const std::string row = t.bytes();
            EXPECT_LE(std::count(row.begin(), row.end(), '\n'), 1) << bad;
            if (!row.empty()) {
                EXPECT_EQ(row.back(), '\n') << bad;
            }
        }
    }
}

TEST_F(NmeaExtractors, NoTableTouchesNoState) {
    // Without an output stream the call has to return before it stores anything; otherwise a table
    // that is switched off would still move day counts, the VTG time and the mean sums.
    ExtractNmeaGga(gga("GNGGA", "000010.00").c_str(), nullptr);
    ExtractNmeaVtg(vtg().c_str(), nullptr);
    EXPECT_EQ(TheExtractionState().NmeaDayState.gga.previousEpochTime, 0.0);
    EXPECT_EQ(TheExtractionState().LatestGgaEpoch.time, 0.0);
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::Gga].latitudeCount, 0);
}

TEST_F(NmeaExtractors, RealNmeaLogs) {
    GW_REQUIRE_SHARED_DATA(path, "nmea/gpsd_ublox-zed-f9p-nmea.log");
    const std::string text = testsupport::readWholeFile(path);
    CapturedTable ggaTable, rmcTable, gstTable, gbsTable;
    std::size_t start = 0;
    int ggaLines = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        // A last line without LF runs to the end of the text; start then becomes the text size and
        // the loop ends.
        if (stop == std::string::npos) stop = text.size() - 1;
        const std::string line = text.substr(start, stop + 1 - start);
        // Adds 1 for each GGA line, counted apart from the extractor so that the two totals can be
        // compared.
        ggaLines += line.compare(0, 7, "$GNGGA,") == 0;
        // Each line goes to all four extractors, and each has to ignore the sentences that are not
        // its own.
        ExtractNmeaGga(line.c_str(), ggaTable.stream());
        ExtractNmeaRmc(line.c_str(), rmcTable.stream());
        ExtractNmeaGst(line.c_str(), gstTable.stream());
        ExtractNmeaGbs(line.c_str(), gbsTable.stream());
        start = stop + 1;
    }
    const std::string rows = ggaTable.bytes();
    EXPECT_EQ(ggaLines, 29);
    // As many rows as GGA lines: none of the receiver's fixes may be dropped.
    EXPECT_EQ(static_cast<int>(std::count(rows.begin(), rows.end(), '\n')), 29);
    const std::string rmcRows = rmcTable.bytes();
    EXPECT_EQ(std::count(rmcRows.begin(), rmcRows.end(), '\n'), 29);
    // This receiver leaves the RMS and ellipse fields of GST and the satellite
    // of GBS empty: such sentences are not written.
    EXPECT_EQ(gstTable.bytes(), "");
    EXPECT_EQ(gbsTable.bytes(), "");
    // Every GGA row ends with the time field as received and the GN talker code.
    EXPECT_EQ(rows.substr(rows.size() - 3), ",1\n");
}

}  // namespace
