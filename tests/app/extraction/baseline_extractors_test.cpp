/*
 * Checks that each extractor turns one log line into exactly the expected row, or into nothing
 * when the line must be skipped. The tests build a line from a header and a list of body fields,
 * pass it through `run`, and compare all the bytes written, including separators, decimals and
 * line ends. Further tests feed damaged lines to every extractor and a line from a real recording
 * to one of them.
 */
#include "app/extraction/baseline_extractors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

namespace {

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeader;
using testsupport::MillisecondHeaderLine;

// 1500 milliseconds must come out as 1.500 seconds in the rows.
MillisecondHeader at1500() {
    MillisecondHeader m;
    m.milliseconds = 1500;
    return m;
}

// Each call gets a table of its own, so the result holds only what this one line produced; an
// empty string means that no row was written.
std::string run(void (*extract)(const char*, std::FILE*), const std::string& line) {
    CapturedTable table;
    extract(line.c_str(), table.stream());
    return table.bytes();
}

TEST(BaselineExtractors, Baselines) {
    const std::vector<std::string> enu = {"SOL_COMPUTED", "NARROW_INT", "1.2345", "-2.3456", "0.5678", "0.01",
                                          "0.02",         "0.03",       "X",      "\"12\"",  "20",     "18", "0"};
    // The quoted id is at index 8 here but at index 9 in `enu`, which has an extra "X" before it.
    // The differing ids, 7 and 12, show which position was read. The three values from 0.01 to
    // 0.03 must not appear in any row.
    const std::vector<std::string> xyz = {"SOL_COMPUTED", "NARROW_INT", "1.2345", "-2.3456", "0.5678", "0.01",
                                          "0.02",         "0.03",       "\"7\"",  "20",      "18",     "0"};
    LongHeader weekZero;
    weekZero.week = 0;
    LongHeader unknown;
    unknown.timeStatus = "UNKNOWN";
    std::vector<std::string> notComputed = xyz;
    notComputed[0] = "INSUFFICIENT_OBS";
    EXPECT_EQ(run(ExtractAlignBslnEnu, LongHeaderLine("ALIGNBSLNENUA", LongHeader{}, enu)),
              "2200,123456.000,1.2345,-2.3456,0.5678,12,20,18,1 \r\n");
    // Week 0 still gives a row here, while ExtractBslnXyz skips the same header below. The line
    // ends differ as well: a space and "\r\n" here, a plain "\n" there.
    EXPECT_EQ(run(ExtractAlignBslnEnu, LongHeaderLine("ALIGNBSLNENUA", weekZero, enu)),
              "0,123456.000,1.2345,-2.3456,0.5678,12,20,18,1 \r\n");
    EXPECT_EQ(run(ExtractAlignBslnEnu, MillisecondHeaderLine("BSLNENUHD2A", at1500(), enu)),
              "2200,1.500,1.2345,-2.3456,0.5678,12,20,18,2 \r\n");
    EXPECT_EQ(run(ExtractAlignBslnEnu, LongHeaderLine("ALIGNBSLNENUA", LongHeader{}, notComputed)), "");
    EXPECT_EQ(run(ExtractBslnXyz, LongHeaderLine("BSLNXYZA", LongHeader{}, xyz)),
              "2200,123456.000,1.2345,-2.3456,0.5678,7,20,18,1\n");
    EXPECT_EQ(run(ExtractBslnXyz, LongHeaderLine("BSLNXYZA", weekZero, xyz)), "");
    EXPECT_EQ(run(ExtractBslnXyz, LongHeaderLine("BSLNXYZA", unknown, xyz)), "");
    // The HD2 form takes the `enu` body, so the id is expected one field later than in BSLNXYZA,
    // and the row ends in 2 instead of 1.
    EXPECT_EQ(run(ExtractBslnXyz, MillisecondHeaderLine("BSLNXYZHD2A", at1500(), enu)),
              "2200,1.500,1.2345,-2.3456,0.5678,12,20,18,2\n");
    EXPECT_EQ(run(ExtractBslnXyz, LongHeaderLine("BSLNXYZA", LongHeader{}, notComputed)), "");
}

// A millisecond-header line whose comma-cut fields 10 onwards are the body
// from its second field (field 9 is the last header word, ";" and body[0]).
std::vector<std::string> agricBody(std::size_t size) {
    std::vector<std::string> body(size, "0");
    body[8] = "4";                  // field 17, status
    body[29] = "31.123456789012";   // field 38
    body[30] = "121.5";             // field 39
    body[31] = "0";                 // field 40
    body[48] = "1.5";               // field 57
    body[50] = "16777217";          // field 59, 16777216 in single precision
    return body;
}

TEST(BaselineExtractors, Agric) {
    // The expected row fixes the precision of each value: the coordinates keep eleven decimals,
    // which needs double precision, while 16777217 must come out as 16777216 because it passes
    // through a float.
    EXPECT_EQ(run(ExtractAgric, MillisecondHeaderLine("AGRICA", at1500(), agricBody(57))),
              "2200,1.500,4,31.12345678901,121.50000000000,16777216.0000,1.50\n");
    // One body field fewer leaves the line one comma short of the 65 in the accepted line above,
    // and no row may be written.
    EXPECT_EQ(run(ExtractAgric, MillisecondHeaderLine("AGRICA", at1500(), agricBody(56))), "");  // 64 commas
    std::vector<std::string> statusZero = agricBody(57);
    statusZero[8] = "0";
    EXPECT_EQ(run(ExtractAgric, MillisecondHeaderLine("AGRICA", at1500(), statusZero)), "");
    MillisecondHeader unknown = at1500();
    unknown.timeStatus = "UNKNOWN";
    EXPECT_EQ(run(ExtractAgric, MillisecondHeaderLine("AGRICA", unknown, agricBody(57))), "");
}

TEST(BaselineExtractors, BiasSlantAndSppEnu) {
    EXPECT_EQ(run(ExtractBase2Bias, LongHeaderLine("BASE2BIASA", LongHeader{},
                                                   {"0", "SOL_COMPUTED", "a", "b", "c", "d", "e", "1.5", "-2.5", "3.25"})),
              "2200 123456.000 1.5000 -2.5000 3.2500\n");
    EXPECT_EQ(run(ExtractBase2Bias, LongHeaderLine("BASE2BIASA", LongHeader{}, {"0", "INSUFFICIENT_OBS", "1"})), "");
    // The "x" entries fill the positions that must not be read, so an extractor that is off by a
    // field would give a different row.
    EXPECT_EQ(run(ExtractSlantAp, MillisecondHeaderLine("SLANTAPA", at1500(),
                                                        {"3", "x", "x", "x", "1.5", "2.5", "3.5", "x", "x", "x", "4.5",
                                                         "5.5"})),
              "2200 1.500000 3 1.50000000000 2.50000000000 3.50000000000 4.500000 5.50000000000\n");
    EXPECT_EQ(run(ExtractSppNavEnu, MillisecondHeaderLine("SPPNAVENUA", at1500(),
                                                          {"SOL_COMPUTED", "SINGLE", "1", "2", "3", "4", "5", "6"})),
              "2200,1.500,1.0000,2.0000,3.0000,4.0000,5.0000,6.0000\n");
    // The same line with its last value missing: all six are needed, and a partial row must not
    // appear.
    EXPECT_EQ(run(ExtractSppNavEnu, MillisecondHeaderLine("SPPNAVENUA", at1500(),
                                                          {"SOL_COMPUTED", "SINGLE", "1", "2", "3", "4", "5"})),
              "");
}

// Most fields get values of their own, so a mixed-up index shows in the row. `size` must be at
// least 29, since index 28 is written.
std::vector<std::string> pvtBody(std::size_t size) {
    std::vector<std::string> b(size, "0");
    const std::pair<std::size_t, const char*> values[] = {
        {0, "NARROW_INT"}, {1, "100.5"}, {2, "31.5"},    {3, "121.25"}, {4, "L1_FLOAT"}, {5, "50.5"},  {6, "31.25"},
        {7, "121.5"},      {8, "-8.5"},  {9, "1"},       {10, "2"},     {11, "3"},       {12, "4"},    {13, "0.1"},
        {14, "0.2"},       {15, "0.3"},  {16, "WIDE_INT"}, {17, "7.5"}, {18, "8.5"},     {19, "9.5"},  {20, "5"},
        {21, "6"},         {24, "1.1"},  {25, "1.2"},    {26, "1.3"},   {27, "1.4"},     {28, "1.5"}};
    for (auto [at, text] : values) b[at] = text;
    return b;
}

TEST(BaselineExtractors, PvtSol) {
    // Both heights are sums with body[8]: 100.5 - 8.5 = 92 and 50.5 - 8.5 = 42. The 0.1 and 0.2
    // from indexes 13 and 14 come out in swapped order. NARROW_INT becomes 50, L1_FLOAT 32, and
    // WIDE_INT 0.
    EXPECT_EQ(run(ExtractPvtSol, LongHeaderLine("PVTSOLA", LongHeader{}, pvtBody(72))),
              "2200 123456.000    50 31.50000000000 121.25000000000 92.0000"
              "    32 31.25000000000 121.50000000000 42.0000"
              "    0 7.500000 8.500000 9.500000"
              "    1 2 3 4 5 6"
              "    0.200000 0.100000 0.300000"
              "    1.100 1.200 1.300 1.400 1.500\n");
    EXPECT_EQ(run(ExtractPvtSol, LongHeaderLine("PVTSOLA", LongHeader{}, pvtBody(71))), "");  // 79 commas
    EXPECT_EQ(PvtPosTypeFromText("WIDE_INT"), 0);
    EXPECT_EQ(PvtPosTypeFromText(""), 0);
    // A comma left at the end of the word does not prevent the match, whereas the two texts above
    // fall back to 0.
    EXPECT_EQ(PvtPosTypeFromText("SINGLE,"), 30);
    EXPECT_EQ(PvtPosTypeFromText("FIXEDPOS"), 51);
}

TEST(BaselineExtractors, BadLinesNeitherCrashNorReadPastTheLine) {
    const std::string commas(100, ',');
    const std::string huge(10000, '"');
    // The lines lack a header, a body or fields, or hold a huge quoted field and numbers that do
    // not fit a double. A hundred commas exceed the counts that AGRICA and PVTSOLA lines need, so
    // there the empty fields themselves are put to the test.
    for (const std::string& bad :
         {std::string("#ALIGNBSLNENUA,SOL_COMPUTED"), std::string("#BSLNXYZA;SOL_COMPUTED,a,b,1,2,3,d,e,f,\"12"),
          "#AGRICA" + commas, "#PVTSOLA" + commas, "#PVTSOLA;" + commas, std::string("#BASE2BIASA,FINE,SOL_COMPUTED"),
          std::string("#SLANTAPA"), std::string("#SPPNAVENUA,FINE,SOL_COMPUTED,1,2;"),
          LongHeaderLine("BSLNENUHD2A", LongHeader{}, {"SOL_COMPUTED", huge, "1e999", "nan"})}) {
        // Copied into a buffer that ends right after the terminating zero, so that a memory
        // checker can notice a read past the line.
        std::vector<char> exact(bad.begin(), bad.end());
        exact.push_back('\0');
        // Every line goes to every extractor, including those meant for other logs.
        for (auto extract : {ExtractAlignBslnEnu, ExtractBslnXyz, ExtractAgric, ExtractBase2Bias, ExtractSlantAp,
                             ExtractSppNavEnu, ExtractPvtSol}) {
            // A line gives at most one whole row.
            CapturedTable t;
            extract(exact.data(), t.stream());
            const std::string row = t.bytes();
            EXPECT_LE(std::count(row.begin(), row.end(), '\n'), 1) << bad;
            // Writing nothing is allowed, but a row that was started must be finished with its
            // newline.
            if (!row.empty()) {
                EXPECT_EQ(row.back(), '\n') << bad;
            }
        }
    }
}

TEST(BaselineExtractors, RealBaselineLineNotComputed) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_OneEach.ASC");
    const std::string text = testsupport::readWholeFile(path);
    const std::size_t at = text.find("#BSLNXYZA");
    ASSERT_NE(at, std::string::npos);
    // Passes the first such line with its newline. If the file ended without one, the length would
    // wrap to a huge value and substr would take the rest of the text.
    EXPECT_EQ(run(ExtractBslnXyz, text.substr(at, text.find('\n', at) + 1 - at)), "");
}

}  // namespace
