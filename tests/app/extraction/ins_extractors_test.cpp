/*
 * Runs position, attitude and correction log lines through their extractors and compares the
 * output with exact expected bytes. Body builders supply mostly distinct values per item, the
 * fixture writer adds header and checksum, and RunExtractor returns what was written, an empty
 * string standing for a refused line. One table covers the extractors side by side, because they
 * differ in separators, decimals, status numbering and in how strictly they judge a short body.
 * Separate tests pin the word-to-code lookups and the cutting of overlong words.
 */
#include "app/extraction/ins_extractors.h"

#include <gtest/gtest.h>

#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"

using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeaderLine;
using testsupport::RunExtractor;
using testsupport::ShortHeaderLine;

namespace {

using Extractor = void (*)(const char*, std::FILE*);

struct Case {
    const char* what;
    Extractor extractor;
    std::string line;
    std::string expected;  // exact bytes, empty for no output
};

// Only the time status and the week vary, since these are the header fields that can make an
// extractor refuse a line, as with "UNKNOWN" for CORRIMUDATA or week 0 for IMU2VELATTBIAS.
LongHeader Header(const char* timeStatus, int week = 2200) {
    LongHeader h;
    h.timeStatus = timeStatus;
    h.week = week;
    return h;
}

// The velocities 1.0, 2.0 and 3.0 are distinct because the row swaps the first two: it prints
// 2.0000,1.0000,3.0000. The status is the last item here, while INSPVAX has it first.
std::vector<std::string> InsPvaBody(const char* status) {
    return {"2200", "123456.5", "31.1", "121.2", "10.5", "1.0", "2.0", "3.0", "0.1", "0.2", "0.3", status};
}

// The fourth and fifth numbers after the position type matter together: the row prints one height,
// 10.5 + -5.5 = 5.0000. The letters fill items that are not printed, and "42" after them appears
// in the row ahead of the three values 0.01, 0.02 and 0.03.
std::vector<std::string> InsPvaxBody(const char* status, const char* posType) {
    return {status, posType, "31.1", "121.2", "10.5", "-5.5", "1.0", "2.0", "3.0", "0.1", "0.2", "0.3",
            "0.01", "0.02", "0.03", "a", "b", "c", "d", "e", "f", "g", "42"};
}

// DRPVA body of `items` items; field n of the line is body item n - 8.
std::vector<std::string> DrPvaBody(const char* posType, int items = 40) {
    std::vector<std::string> b(static_cast<std::size_t>(items), "0");
    // Item numbers count from 1, hence the n - 1. The highest one set below is 28, so a body needs
    // at least 28 items; the tests use 40 and 39.
    auto item = [&](int n) -> std::string& { return b[static_cast<std::size_t>(n - 1)]; };
    item(2) = posType;
    item(6) = "12";
    item(7) = "250";
    item(8) = "1.5";
    item(9) = "2.5";
    item(10) = "31.123456789012";
    item(11) = "121.5";
    item(12) = "10.25";
    item(13) = "-3.5";
    item(14) = "0.1", item(15) = "0.2", item(16) = "0.3";
    item(17) = "1.1", item(18) = "1.2", item(19) = "1.3";
    item(23) = "2.1", item(24) = "2.2", item(25) = "2.3";
    item(26) = "0.01", item(27) = "0.02", item(28) = "0.03";
    return b;
}

// GYOACC body of `items` items; field n of the line is body item n - 8, so
// 26 items give exactly 34 commas.
std::vector<std::string> GyoAccBody(int items = 26, const char* field21 = "0.1") {
    std::vector<std::string> b(static_cast<std::size_t>(items), "0");
    // Field 9 is the first body item, hence the n - 9.
    auto field = [&](int n) -> std::string& { return b[static_cast<std::size_t>(n - 9)]; };
    field(15) = "17";
    // Field 26 is index 17 in the vector, so these assignments need at least 18 items.
    if (items >= 18) {
        field(21) = field21, field(22) = "-0.2", field(23) = "0.3";
        field(24) = "1.5", field(25) = "2.5", field(26) = "+3.5";
    }
    return b;
}

// The columns do not follow the order of the body. Items 12 and 13 are added, 10.25 + -3.5 =
// 6.7500; item 7 is divided by 100, so 250 becomes 2.50; items 14 to 16 come after items 17 to 19
// and 23 to 25. The latitude is cut to eleven decimals.
const char* const kDrPvaRow =
    "2200,123456.000,31,31.12345678901,121.50000000000,6.7500,1.500000,2.500000,1.10000000000,1.20000000000,"
    "1.30000000000,2.10000000000,2.20000000000,2.30000000000,0.1000,0.2000,0.3000,12,2.50,0.0100000,0.0200000,"
    "0.0300000\n";

TEST(InsExtractors, TableOfLines) {
    // Short bodies are treated in different ways. GYOACC wants exactly 34 commas: the header holds
    // nine and 26 items add 25, so 25 or 27 items give nothing. DRPVA writes nothing at 47 commas,
    // which is 39 items. INSATTCOVS still writes its row and fills up with zeros. Status codes
    // also filter differently: INS_ALIGNING is code 1 and gets a row from INSPVAX but none from
    // IMUATT or GYRATTS.
    const Case cases[] = {
        {"INSPVA: east before north, status code 6", ExtractInsPva,
         LongHeaderLine("INSPVAA", {}, InsPvaBody("INS_SOLUTION_FREE")),
         "2200,123456.000,2200,123456.500,6,31.10000000000,121.20000000000,10.5000,2.0000,1.0000,3.0000,0.100000,"
         "0.200000,0.300000\n"},
        {"INSPVA: a status word that begins with a table word", ExtractInsPva,
         LongHeaderLine("INSPVAA", {}, InsPvaBody("INS_SOLUTION_GOOD_PLUS")),
         "2200,123456.000,2200,123456.500,3,31.10000000000,121.20000000000,10.5000,2.0000,1.0000,3.0000,0.100000,"
         "0.200000,0.300000\n"},
        {"INSPVA: INS_INACTIVE is code 0", ExtractInsPva, LongHeaderLine("INSPVAA", {}, InsPvaBody("INS_INACTIVE")), ""},
        {"INSPVA: an unknown word", ExtractInsPva, LongHeaderLine("INSPVAA", {}, InsPvaBody("WAITING")), ""},
        {"INSPVA: another log", ExtractInsPva, LongHeaderLine("INSPVSA", {}, InsPvaBody("INS_SOLUTION_GOOD")), ""},
        {"INSPVAX: INS position type", ExtractInsPvax,
         LongHeaderLine("INSPVAXA", {}, InsPvaxBody("INS_SOLUTION_GOOD", "INS_RTKFIXED")),
         "2200,123456.000,3,56,31.10000000000,121.20000000000,5.0000,2.0000,1.0000,3.0000,0.100000,0.200000,0.300000,"
         "42,0.0100,0.0200,0.0300\n"},
        {"INSPVAX: a position type outside the INS words is 0", ExtractInsPvax,
         LongHeaderLine("INSPVAXA", {}, InsPvaxBody("INS_ALIGNING", "NARROW_INT")),
         "2200,123456.000,1,0,31.10000000000,121.20000000000,5.0000,2.0000,1.0000,3.0000,0.100000,0.200000,0.300000,"
         "42,0.0100,0.0200,0.0300\n"},
        {"INSPVAX: INS_INACTIVE", ExtractInsPvax,
         LongHeaderLine("INSPVAXA", {}, InsPvaxBody("INS_INACTIVE", "INS_RTKFIXED")), ""},
        {"IMUATT: items from the third on pass through", ExtractImuAtt,
         MillisecondHeaderLine("IMUATTA", {}, {"INS_SOLUTION_FREE", "X", "1.5", "2.5", "3.5"}),
         "2200,123456.000,4,0,1.5,2.5,3.5 \n"},
        {"IMUATT: code 1 writes nothing", ExtractImuAtt,
         MillisecondHeaderLine("IMUATTA", {}, {"INS_ALIGNING", "X", "1.5"}), ""},
        {"IMUATT: two items give no tail", ExtractImuAtt,
         MillisecondHeaderLine("IMUATTA", {}, {"INS_SOLUTION_GOOD", "X"}), ""},
        {"IMUATT: also any line holding FINE", ExtractImuAtt,
         MillisecondHeaderLine("OTHERA", {}, {"INS_HIGH_VARIANCE", "X", "9"}), "2200,123456.000,2,0,9 \n"},
        {"GYRATTS: INS_SOLUTION_FREE is 4 here", ExtractGyrAtts,
         ShortHeaderLine("GYRATTSA", 2200, 5000, {"INS_SOLUTION_FREE", "X", "7", "8"}), "2200,5.000,4,0,7,8 \n"},
        {"GYRATTS: INS_ALIGNING", ExtractGyrAtts, ShortHeaderLine("GYRATTSA", 2200, 5000, {"INS_ALIGNING", "X", "7"}),
         ""},
        {"DRPVA: WIDE_INT shares 31", ExtractDrPva, LongHeaderLine("DRPVAA", {}, DrPvaBody("WIDE_INT")), kDrPvaRow},
        {"DRPVA: 47 commas", ExtractDrPva, LongHeaderLine("DRPVAA", {}, DrPvaBody("WIDE_INT", 39)), ""},
        {"DRPVA: a position type outside the table", ExtractDrPva, LongHeaderLine("DRPVAA", {}, DrPvaBody("NONE")), ""},
        {"INSATTCOVS: SBAS is 29", ExtractInsAttCov,
         ShortHeaderLine("INSATTCOVSA", 2200, 1500, {"W", "SBAS", "1", "2", "3", "4", "5", "6", "7", "8", "9"}),
         "2200 1.500 29 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000 \n"},
        {"INSATTCOVS: too few values still written", ExtractInsAttCov,
         ShortHeaderLine("INSATTCOVSA", 2200, 1500, {"W", "NARROW_INT", "1"}),
         "2200 1.500 50 1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 \n"},
        {"GYOACC: 34 commas", ExtractGyoAcc, LongHeaderLine("GYOACCA", {}, GyoAccBody()),
         "2200,123456.000,0.100000,-0.200000,0.300000,1.500000,2.500000,3.500000,17\n"},
        {"GYOACC: 33 commas", ExtractGyoAcc, LongHeaderLine("GYOACCA", {}, GyoAccBody(25)), ""},
        {"GYOACC: 35 commas", ExtractGyoAcc, LongHeaderLine("GYOACCA", {}, GyoAccBody(27)), ""},
        {"GYOACC: COARSESTEERING", ExtractGyoAcc, LongHeaderLine("GYOACCA", Header("COARSESTEERING"), GyoAccBody()),
         ""},
        {"GYOACC: a field in exponent form is not numeric", ExtractGyoAcc,
         LongHeaderLine("GYOACCA", {}, GyoAccBody(26, "1e-3")), ""},
        {"CORRIMUDATA: two items skipped", ExtractCorrImuData,
         LongHeaderLine("CORRIMUDATAA", {}, {"2200", "123456.0", "1.5", "2.5", "3.5", "4.5", "5.5", "6.5"}),
         "2200,123456.000,1.50000000000,2.50000000000,3.50000000000,4.50000000000,5.50000000000,6.50000000000\n"},
        {"CORRIMUDATA: UNKNOWN time", ExtractCorrImuData,
         LongHeaderLine("CORRIMUDATAA", Header("UNKNOWN"), {"2200", "1", "1.5"}), ""},
        {"IMU2VELATTBIAS: item 1 is 1", ExtractImu2VelAttBias,
         LongHeaderLine("IMU2VELATTBIASA", {},
                        {"1", "a", "b", "c", "1.1", "2.2", "3.3", "4.4", "5.5", "6.6", "7.7", "rest"}),
         "2200,123456.000,1.100000,2.200000,3.300000,4.4000,5.5000,6.6000,7.700\n"},
        {"IMU2VELATTBIAS: item 1 is 0", ExtractImu2VelAttBias,
         LongHeaderLine("IMU2VELATTBIASA", {}, {"0", "a", "b", "c", "1.1", "2.2", "3.3", "4.4", "5.5", "6.6", "7.7"}),
         ""},
        {"IMU2VELATTBIAS: week 0", ExtractImu2VelAttBias,
         LongHeaderLine("IMU2VELATTBIASA", Header("FINE", 0), {"1", "a", "b", "c", "1.1"}), ""},
    };
    for (const Case& c : cases) {
        // The comparison includes the blank before the line end in the IMUATT, GYRATTS and
        // INSATTCOVS rows, so a tidied row end would fail.
        EXPECT_EQ(RunExtractor(c.extractor, c.line), c.expected) << c.what << "\n  line: " << c.line;
    }
}

// The two status lookups give the same word different numbers: INS_SOLUTION_FREE is 6 in one and 4
// in the other, and RTQ_WAITING_INITIALPOS is 9 in one and unknown, 0, in the other. A status
// number in a row can therefore be read only together with its log, and the lookups cannot be
// merged without changing output.
TEST(InsExtractors, CodeTablesNumberTheCommonWordsApart) {
    EXPECT_EQ(InsStatusCode("INS_SOLUTION_FREE"), 6);
    EXPECT_EQ(AttitudeStatusCode("INS_SOLUTION_FREE"), 4);
    EXPECT_EQ(InsStatusCode("INS_ALIGNMENT_COMPLETE"), 7);
    EXPECT_EQ(AttitudeStatusCode("INS_ALIGNMENT_COMPLETE"), 5);
    EXPECT_EQ(InsStatusCode("RTQ_WAITING_INITIALPOS"), 9);
    EXPECT_EQ(AttitudeStatusCode("RTQ_WAITING_INITIALPOS"), 0);
    EXPECT_EQ(DrPosTypeCode("WAAS"), 31);
    EXPECT_EQ(DrPosTypeCode("SBAS"), 29);
    // The shortened word gets the same code as SBAS, so the lookup does not demand the full
    // spelling.
    EXPECT_EQ(DrPosTypeCode("SBA"), 29);
    EXPECT_EQ(DrPosTypeCode("NARROW_INT"), 50);
    EXPECT_EQ(InsPosTypeCode("INS_PSRDIFF"), 54);
    EXPECT_EQ(InsPosTypeCode(""), 0);
}

TEST(InsExtractors, LongStatusWordsAreCut) {
    // Words longer than their buffers are consumed whole and cut; the line
    // is still read in its right places.
    const std::string longWord = "INS_SOLUTION_GOOD" + std::string(500, 'X');
    // The same 517-character word serves as status and as position type. Its beginning still
    // matches INS_SOLUTION_GOOD, code 3, but no position type, so that column is 0. The correct
    // coordinates after it show that the rest of the word was not read as the next item.
    const std::string line = LongHeaderLine("INSPVAXA", {}, InsPvaxBody(longWord.c_str(), longWord.c_str()));
    EXPECT_EQ(RunExtractor(ExtractInsPvax, line),
              "2200,123456.000,3,0,31.10000000000,121.20000000000,5.0000,2.0000,1.0000,3.0000,0.100000,0.200000,"
              "0.300000,42,0.0100,0.0200,0.0300\n");
    const std::string tail(5000, '7');
    const std::string att = MillisecondHeaderLine("IMUATTA", {}, {"INS_SOLUTION_GOOD", "X", tail});
    const std::string row = RunExtractor(ExtractImuAtt, att);
    // Of the 5000 characters in the tail 998 are kept, and the blank and line end still follow
    // them.
    EXPECT_EQ(row, "2200,123456.000,3,0," + std::string(998, '7') + " \n");
}

}  // namespace
