/*
 * Runs the pseudorange, PPP, time-differenced, RTK and matched-position extractors on built log
 * lines and compares the rows they write. The logs share the columns from latitude to the two
 * ages, but each has its own code table, its own closing columns and its own rule for what enters
 * the mean sums in the shared state. RTK lines also update a fix record that the caller owns and
 * passes to each call of a run; it decides when a first-fix line is due and later feeds the
 * fix-rate summary. The sums and the last header time live in the shared state, which is reset
 * before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/extraction/position_extractors.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

namespace {

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;

// Mean sums and the last header time outlive a test because they sit in one shared object. Without
// the reset the count checks would depend on which tests ran before.
class PsrAndRtkPositions : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
};

// B1..B21 with B18 = 7, B19 = "0b" (hexadecimal 11, decimal 0 under "%i"), B20 = 5 and L2 "a1", L1 "33".
std::vector<std::string> body(const std::string& status, const std::string& type, const std::string& station = "\"123\"",
                              const std::string& latitude = "40.12345678901") {
    // The values are chosen so that the way a field was read can be told from the row: "0b" gives
    // 11 as hexadecimal but 0 under "%i", and the 5 after it is not reached when "%i" stops at the
    // "b".
    return {status,   type,   latitude, "116.12345678901", "50.1234", "-8.5000", "WGS84", "0.0123", "0.0111",
            "0.0234", station, "1.500", "0.000", "20", "18", "16", "14", "7", "0b", "5", "a1", "33"};
}

std::string line(const std::string& name, const std::vector<std::string>& b, const LongHeader& h = LongHeader{}) {
    return LongHeaderLine(name, h, b);
}

// The columns that these logs have in common, with a comma at each end so that a code can go in
// front and the closing columns behind. The height is 50.1234 - 8.5000 = 41.6234.
const std::string kColumns = ",40.12345678901,116.12345678901,41.6234,0.0123,0.0111,0.0234,20,18,16,14,1.5000,0.0000,";

// Each case names its extractor, so one loop covers five functions and the log names they accept,
// among them MPSRPOSA and MPPPPOSA. The last column repeats the variant argument.
TEST_F(PsrAndRtkPositions, PseudorangeRows) {
    LongHeader coarse;
    coarse.timeStatus = "COARSE";
    struct Case {
        std::string name;
        void (*extract)(const char*, std::FILE*, int);
        std::string line;
        int variant;
        std::string row;
    };
    // In PSRPOS rows B19 is read as hexadecimal and written twice, as the 11 before the 51 and the
    // 11 before the station. PPP rows show it once, as 0. A station without quotes gives 0 in the
    // first kind and -1 in the second.
    const std::vector<Case> cases = {
        {"single", ExtractPsrPos, line("PSRPOSA", body("SOL_COMPUTED", "SINGLE")), 0,
         "2200,123456.000,22" + kColumns + "11,51,55,161,7,11,123,0\n"},
        {"coarse time", ExtractPsrPos, line("PSRPOSA", body("SOL_COMPUTED", "SINGLE"), coarse), 0, ""},
        {"fixed position", ExtractPsrPos, line("PSRPOSA", body("SOL_COMPUTED", "FIXEDPOS")), 1,
         "2200,123456.000,22" + kColumns + "11,51,55,161,7,11,123,1\n"},
        {"type none", ExtractPsrPos, line("PSRPOSA", body("SOL_COMPUTED", "NONE")), 0,
         "2200,123456.000,0" + kColumns + "11,51,55,161,7,11,123,0\n"},
        // The type is always taken 13 characters after the ";": here "OBS",
        // and the numbers after it are read from "NONE".
        {"insufficient", ExtractPsrPos, line("PSRPOSA", body("INSUFFICIENT_OBS", "NONE")), 0,
         "2200,123456.000,0,0.00000000000,0.00000000000,0.0000,0.0123,0.0111,0.0234,20,18,16,14,1.5000,0.0000,11,51,"
         "55,161,7,11,123,0\n"},
        {"unquoted station", ExtractPsrPos2, line("MPSRPOSA", body("SOL_COMPUTED", "PSRDIFF", "9")), 0,
         "2200,123456.000,11" + kColumns + "11,51,55,161,7,11,0,0\n"},
        {"second antenna", ExtractPsrPos2, line("PSRPOS2A", body("SOL_COMPUTED", "WAAS")), 1,
         "2200,123456.000,25" + kColumns + "11,51,55,161,7,11,123,1\n"},
        {"base", ExtractPsrPosBase2, line("PSRPOSBASE2A", body("SOL_COMPUTED", "SBAS")), 0,
         "2200,123456.000,25" + kColumns + "11,51,55,161,7,11,123,0\n"},
        {"ppp", ExtractPppPos, line("PPPPOSA", body("SOL_COMPUTED", "PPP")), 0,
         "2200,123456.000,26" + kColumns + "0,51,55,161,7,123,0\n"},
        {"ppp converging", ExtractPppPos, line("MPPPPOSA", body("SOL_COMPUTED", "PPP_CONVERGING")), 1,
         "2200,123456.000,27" + kColumns + "0,51,55,161,7,123,1\n"},
        {"ppp unquoted station", ExtractPppPos, line("PPPPOSA", body("SOL_COMPUTED", "PPP", "9")), 0,
         "2200,123456.000,26" + kColumns + "0,51,55,161,7,-1,0\n"},
    };
    for (const Case& c : cases) {
        CapturedTable table;
        c.extract(c.line.c_str(), table.stream(), c.variant);
        EXPECT_EQ(table.bytes(), c.row) << c.name;
    }
}

// A row in the table does not imply a share in the mean. Each log has its own condition, and the
// table is shared here because its text is not what is being checked.
TEST_F(PsrAndRtkPositions, PseudorangeAndPppMeanPositionSums) {
    CapturedTable table;
    // The references are taken before the first line is read and still show the later counts, so
    // the entries must stay in place while lines are processed.
    const PositionMeanEntry& psr = TheExtractionState().PositionMeanSums[PositionKind::PsrPos];
    const PositionMeanEntry& ppp = TheExtractionState().PositionMeanSums[PositionKind::PppPos];
    ExtractPsrPos(line("PSRPOSA", body("SOL_COMPUTED", "SINGLE")).c_str(), table.stream(), 0);
    ExtractPsrPos(line("PSRPOSA", body("SOL_COMPUTED", "NONE")).c_str(), table.stream(), 0);
    // Type NONE has code 0 and is counted like SINGLE, because for PSRPOS the coordinates decide
    // and not the code.
    EXPECT_EQ(psr.latitudeCount, 2);
    // Written, but its zero coordinates stay out of the mean.
    ExtractPsrPos(line("PSRPOSA", body("INSUFFICIENT_OBS", "SINGLE")).c_str(), table.stream(), 0);
    EXPECT_EQ(psr.latitudeCount, 2);
    // Had the zero coordinates been added, the mean would have dropped to two thirds of this
    // latitude.
    EXPECT_DOUBLE_EQ(psr.latitudeSum / psr.latitudeCount, 40.12345678901);
    // The second antenna's line writes its row but leaves the PsrPos sums alone, so the two
    // antennas do not mix in one mean.
    ExtractPsrPos2(line("PSRPOS2A", body("SOL_COMPUTED", "SINGLE")).c_str(), table.stream(), 0);
    EXPECT_EQ(psr.latitudeCount, 2);

    ExtractPppPos(line("PPPPOSA", body("SOL_COMPUTED", "PPP_CONVERGING")).c_str(), table.stream(), 0);
    // A converging solution, code 27, is kept out of the mean; the finished PPP solution that
    // follows, code 26, is counted.
    EXPECT_EQ(ppp.latitudeCount, 0);
    ExtractPppPos(line("PPPPOSA", body("SOL_COMPUTED", "PPP")).c_str(), table.stream(), 0);
    EXPECT_EQ(ppp.latitudeCount, 1);
    LongHeader weekZero;
    weekZero.week = 0;
    CapturedTable none;
    // Week 0 stops the line before both the row and the sums. The separate table makes the missing
    // row visible, since the other one already has text.
    ExtractPppPos(line("PPPPOSA", body("SOL_COMPUTED", "PPP"), weekZero).c_str(), none.stream(), 0);
    EXPECT_EQ(none.bytes(), "");
    EXPECT_EQ(ppp.latitudeCount, 1);
}

// Of the six lines the first two give rows, which also shows that PDPPOSA is accepted. The others
// each break one condition: type NONE, status not computed, latitude 0 and week 0.
TEST_F(PsrAndRtkPositions, TimeDifferencedPositions) {
    LongHeader weekZero;
    weekZero.week = 0;
    CapturedTable table;
    ExtractTdifPos(line("TDIFPOSA", body("SOL_COMPUTED", "PSRDIFF")).c_str(), table.stream());
    ExtractTdifPos(line("PDPPOSA", body("SOL_COMPUTED", "SINGLE")).c_str(), table.stream());
    ExtractTdifPos(line("TDIFPOSA", body("SOL_COMPUTED", "NONE")).c_str(), table.stream());
    ExtractTdifPos(line("TDIFPOSA", body("INSUFFICIENT_OBS", "SINGLE")).c_str(), table.stream());
    ExtractTdifPos(line("TDIFPOSA", body("SOL_COMPUTED", "SINGLE", "\"1\"", "0.0")).c_str(), table.stream());
    ExtractTdifPos(line("TDIFPOSA", body("SOL_COMPUTED", "SINGLE"), weekZero).c_str(), table.stream());
    EXPECT_EQ(table.bytes(), "2200,123456.000,11" + kColumns + "0,51\n2200,123456.000,22" + kColumns + "0,51\n");
}

// Gives each RTK epoch its own time, because the first-fix table and the fix record are checked by
// their seconds.
std::string rtk(const std::string& status, const std::string& type, const std::string& seconds) {
    LongHeader h;
    h.seconds = seconds;
    return line("RTKPOSA", body(status, type), h);
}

// One line feeds three tables, each with its own time format: three decimals in the row and the
// plane line, two in the first-fix line.
TEST_F(PsrAndRtkPositions, RtkRowFirstFixAndPlaneTables) {
    CapturedTable table, firstFix, plane;
    RtkFixRecord fix;
    ExtractRtkPos(rtk("SOL_COMPUTED", "NARROW_INT", "100.000").c_str(), table.stream(), firstFix.stream(), fix,
                  plane.stream(), 0);
    EXPECT_EQ(table.bytes(), "2200,100.000,50" + kColumns + "11,51,55.0,161,7,11\n");
    EXPECT_EQ(firstFix.bytes(), "100.00,50\n");
    EXPECT_EQ(plane.bytes(), "100.000, 425283.069, 4443605.492\n");
}

// A first-fix line is due when the code differs from that of the epoch before, so the six epochs
// with codes 134, 134, 34, 50, 50, 34 give four lines, at 10.5, 12.5, 13.5 and 15.5.
TEST_F(PsrAndRtkPositions, FirstFixLinesAtEveryCodeChange) {
    CapturedTable table, firstFix;
    RtkFixRecord fix;
    const std::pair<const char*, const char*> epochs[] = {
        {"INSUFFICIENT_OBS", "NARROW_FLOAT"}, {"INSUFFICIENT_OBS", "NARROW_FLOAT"}, {"SOL_COMPUTED", "NARROW_FLOAT"},
        {"SOL_COMPUTED", "NARROW_INT"},       {"SOL_COMPUTED", "NARROW_INT"},       {"SOL_COMPUTED", "NARROW_FLOAT"}};
    int second = 10;
    for (auto [status, type] : epochs) {
        // The same fix record goes into each call; it holds the previous code, and a new record
        // per call would produce a line at each epoch.
        ExtractRtkPos(rtk(status, type, std::to_string(second++) + ".500").c_str(), table.stream(), firstFix.stream(),
                      fix, nullptr, 0);
    }
    EXPECT_EQ(firstFix.bytes(), "10.50,134\n12.50,34\n13.50,50\n15.50,34\n");
    // Index 3 counts NARROW_FLOAT and index 0 NARROW_INT. Computed and not computed epochs have
    // separate arrays, so the two 134 epochs do not appear among the two with code 34.
    EXPECT_EQ(fix.notComputedCounts[3], 2);
    EXPECT_EQ(fix.computedCounts[3], 2);
    EXPECT_EQ(fix.computedCounts[0], 2);
    EXPECT_EQ(fix.startWeek, 2200);
    EXPECT_DOUBLE_EQ(fix.startSeconds, 10.5);
    EXPECT_DOUBLE_EQ(fix.lastSeconds, 15.5);
    // The two epochs with code 50 enter the RTK mean; those with 34 and 134 do not.
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::RtkPos].latitudeCount, 2);

    // A new run's record starts its first-fix table again, whatever the
    // previous run ended with; a missing first-fix table still moves the state.
    RtkFixRecord next;
    ExtractRtkPos(rtk("SOL_COMPUTED", "NARROW_FLOAT", "20.000").c_str(), table.stream(), nullptr, next, nullptr, 0);
    // The code is remembered although there was no table to write to, so a run without a first-fix
    // table keeps its record up to date all the same.
    EXPECT_TRUE(next.hasPreviousCode);
    CapturedTable again;
    RtkFixRecord third;
    ExtractRtkPos(rtk("SOL_COMPUTED", "NARROW_FLOAT", "21.000").c_str(), table.stream(), again.stream(), third, nullptr,
                  0);
    EXPECT_EQ(again.bytes(), "21.00,34\n");
}

// Counting and writing are separate steps. SINGLE is counted but gives no first-fix line, while
// WIDE_INT gives one and is not counted.
TEST_F(PsrAndRtkPositions, UnwrittenRtkEpochsAreCounted) {
    CapturedTable table, firstFix, plane;
    RtkFixRecord fix;
    ExtractRtkPos(rtk("SOL_COMPUTED", "SINGLE", "7.000").c_str(), table.stream(), firstFix.stream(), fix,
                  plane.stream(), 0);
    ExtractRtkPos(rtk("SOL_COMPUTED", "WIDE_INT", "8.000").c_str(), table.stream(), firstFix.stream(), fix,
                  plane.stream(), 0);
    EXPECT_EQ(firstFix.bytes(), "8.00,49\n");
    EXPECT_EQ(fix.computedCounts[4], 1);  // "SINGLE" is an other type; "WIDE_INT" is counted nowhere
    int total = 0;
    for (int k = 0; k < 5; ++k) total += fix.computedCounts[k] + fix.notComputedCounts[k];
    EXPECT_EQ(total, 1);
    // The SINGLE epoch at 7.0 does not start the time span; the first epoch with an RTK code, at
    // 8.0, sets both ends.
    EXPECT_DOUBLE_EQ(fix.startSeconds, 8.0);
    EXPECT_DOUBLE_EQ(fix.lastSeconds, 8.0);
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::RtkPos].latitudeCount, 1);  // 49 counts
    ExtractRtkPos(rtk("INSUFFICIENT_OBS", "L1_INT", "9.000").c_str(), table.stream(), firstFix.stream(), fix, nullptr,
                  0);
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::RtkPos].latitudeCount, 1);  // 148 does not
}

// The counts give 100 computed and 25 not computed epochs, 125 together. The first percentage is
// 100 / 125 = 80 %; the other two are taken over the computed epochs, (80 + 10) / 100 = 90 % and
// 80 / 100 = 80 %.
TEST_F(PsrAndRtkPositions, FixRateSummary) {
    RtkFixRecord fix;
    fix.computedCounts = {80, 10, 0, 0, 10};
    fix.notComputedCounts = {5, 5, 5, 5, 5};
    // This is the one week the test sets, and both time lines of the report print it.
    fix.startWeek = 2200;
    fix.startSeconds = 100;
    fix.lastSeconds = 224.5;
    CapturedTable report;
    WriteFixRateSummary(fix, report.stream());
    EXPECT_EQ(report.bytes(),
              "start time:   2200,100.00\n"
              "end   time:   2200,224.50\n\n"
              "ALL      OBS     EPOCH   :   125\n"
              "SOL_COMPUTERED   EPOCH   :   100\n"
              "      _INT       EPOCH   :   90\n"
              "NARROW_INT       EPOCH   :   80\n\n"
              "SOL_COMPUTED            Percentage:   80.00%\n"
              "SOL_COMPUTED _INT       Percentage:   90.00%\n"
              "SOL_COMPUTED NARROW_INT Percentage:   80.00%\n");
    CapturedTable empty;
    // An empty record would divide 0 by 0, so the summary has to print 0.00 in that case instead
    // of letting "nan" reach the report.
    WriteFixRateSummary(RtkFixRecord{}, empty.stream());
    EXPECT_NE(empty.bytes().find("Percentage:   0.00%\n"), std::string::npos);
    EXPECT_EQ(empty.bytes().find("nan"), std::string::npos);
}

// Of four lines two give rows: the coarse time status and the type SINGLE each suppress theirs.
// These rows end after L2, and neither extractor touches the RTK mean sums.
TEST_F(PsrAndRtkPositions, SecondAntennaAndBaseRtkRows) {
    CapturedTable table;
    ExtractRtkPos2(line("RTKPOS2A", body("SOL_COMPUTED", "L1_FLOAT")).c_str(), table.stream(), 1);
    LongHeader coarse;
    coarse.timeStatus = "COARSE";
    ExtractRtkPosBase2(line("RTKPOSBASE2A", body("SOL_COMPUTED", "L1_INT"), coarse).c_str(), table.stream(), 0);
    ExtractRtkPosBase2(line("RTKPOSBASE2A", body("SOL_COMPUTED", "L1_INT")).c_str(), table.stream(), 0);
    ExtractRtkPos2(line("RTKPOS2A", body("SOL_COMPUTED", "SINGLE")).c_str(), table.stream(), 0);
    EXPECT_EQ(table.bytes(), "2200,123456.000,32" + kColumns + "0,51,55.0,161\n2200,123456.000,48" + kColumns +
                                 "0,51,55.0,161\n");
    EXPECT_EQ(TheExtractionState().PositionMeanSums[PositionKind::RtkPos].latitudeCount, 0);
}

// The last column is the matched time minus the last header time, brought back across the week
// boundary of 604800 seconds. Here 100 - 604700 = -604600, plus 604800 is 200; the other way
// round, 604600 - 604800 = -200.
TEST_F(PsrAndRtkPositions, MatchedPositionTimeOffsetAndSums) {
    ExtractionState& state = TheExtractionState();
    LongHeader h;
    h.seconds = "100.0";
    h.receiverStatus = "0x10";  // H7 is read with "%i"
    state.LastHeaderSeconds = 604700.0;
    CapturedTable table;
    // B18 to B20 are read with "%i": B19 "0b" reads as octal 0 and stops the
    // read at the "b", so B20 (column 19) stays 0.
    ExtractMatchedPos(line("MATCHEDPOSA", body("SOL_COMPUTED", "NARROW_INT"), h).c_str(), table.stream());
    h.seconds = "604700.0";
    // Set once for the three calls that follow. Their equal offsets of -200 show that these
    // extractors read the last header time without replacing it.
    state.LastHeaderSeconds = 100.0;
    ExtractMatchedPosH(line("MATCHEDPOSHA", body("SOL_COMPUTED", "NARROW_INT"), h).c_str(), table.stream());
    ExtractMatchedPos2(line("MATCHEDPOS2A", body("SOL_COMPUTED", "NARROW_INT"), h).c_str(), table.stream());
    ExtractMatchedPosBase2(line("MATCHEDPOSBASE2A", body("SOL_COMPUTED", "NARROW_FLOAT"), h).c_str(), table.stream());
    EXPECT_EQ(table.bytes(),
              "2200,100.000,50" + kColumns + "0,51,55.0,0,161,7,16,200.000\n"
              "2200,604700.000,50" + kColumns + "0,51,55.0,0,161,7,16,-200.000\n"
              "2200,604700.000,50" + kColumns + "0,51,55.0,0,161,7,16,-200.000\n"
              "2200,604700.000,34" + kColumns + "0,51,55.0,0,161,7,16,-200.000\n");
    // MATCHEDPOS and MATCHEDPOSH each have their own sums. The MATCHEDPOS2 and MATCHEDPOSBASE2
    // lines wrote rows but raised neither count.
    EXPECT_EQ(state.PositionMeanSums[PositionKind::Match].latitudeCount, 1);
    EXPECT_EQ(state.PositionMeanSums[PositionKind::MatchH].latitudeCount, 1);
}

// First an unquoted station id, which must not shift the columns after it, then damaged lines for
// which returning from the call is the whole check.
TEST_F(PsrAndRtkPositions, RtkAndMatchedLinesWithoutQuotesOrWithBadFields) {
    // Without the quotes around the station id the field after it is B12.
    CapturedTable table;
    RtkFixRecord fix;
    ExtractRtkPos(line("RTKPOSA", body("SOL_COMPUTED", "NARROW_INT", "9")).c_str(), table.stream(), nullptr, fix,
                  nullptr, 0);
    EXPECT_EQ(table.bytes(), "2200,123456.000,50" + kColumns + "11,51,55.0,161,7,11\n");
    const std::string huge(10000, '"');
    for (const std::string& bad :
         {std::string("#RTKPOSA"), std::string("#RTKPOSA,,,,,,;SOL_COMPUTED,NARROW_INT,1,2,3,4,WGS84,\""),
          LongHeaderLine("RTKPOSA", LongHeader{}, {"SOL_COMPUTED", "NARROW_INT", huge}),
          LongHeaderLine("MATCHEDPOSA", LongHeader{}, {"SOL_COMPUTED", "L1_INT", "nan", "1e999"})}) {
        std::vector<char> exact(bad.begin(), bad.end());
        exact.push_back('\0');
        CapturedTable t, f, p;
        // The fix record carries over from the line above and from one damaged line to the next,
        // so the RTK extractor also meets them in the middle of a run. Each line goes to
        // extractors of other logs too.
        ExtractRtkPos(exact.data(), t.stream(), f.stream(), fix, p.stream(), 0);
        ExtractMatchedPos(exact.data(), t.stream());
        ExtractPsrPos(exact.data(), t.stream(), 0);
        ExtractPppPos(exact.data(), t.stream(), 0);
        ExtractTdifPos(exact.data(), t.stream());
    }
}

TEST_F(PsrAndRtkPositions, RealPseudorangeLine) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_ParsingData.ASC");
    const std::string text = testsupport::readWholeFile(path);
    const std::size_t at = text.find("#PSRPOSA");
    // Must stop the test here, because substr throws when its start is past the end of the text.
    ASSERT_NE(at, std::string::npos);
    // If no line feed follows, find returns npos and npos + 1 wraps to 0. The unsigned difference
    // is then huge, and substr cuts it to the rest of the text.
    const std::string real = text.substr(at, text.find('\n', at) + 1 - at);
    CapturedTable table;
    ExtractPsrPos(real.c_str(), table.stream(), 0);
    // In this row too the B19 value stands twice, as the 6 after the ages and the 6 before the
    // station id 0.
    EXPECT_EQ(table.bytes(),
              "1687,419261.000,22,32.59535913322,-85.29567398607,171.7261,1.3067,1.2960,3.1033,11,10,0,0,0.0000,0.0000,"
              "6,3,63,0,0,6,0,0\n");
}

}  // namespace
