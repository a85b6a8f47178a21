/*
 * Runs the extractors that turn one receiver log line into rows of a text table and compares the
 * output byte for byte. Most lines are built from a header and a list of body items; a few come
 * from recorded files. Simple extractors are covered by one table of cases, while those that
 * remember something between lines, such as the first fix, the slant start, the best position or
 * the task list, have tests that feed several lines in order. That memory is one global
 * ExtractionState, so the fixture resets it around each test.
 */
#include "app/extraction/status_extractors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/extraction/extraction_state.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeader;
using testsupport::MillisecondHeaderLine;
using testsupport::RunExtractor;
using testsupport::WithLogCrc;

namespace {

// The extractors reach their state through a global object, so a value left by one test would
// change the rows of the next. The reset before guards against tests outside this fixture, and the
// one after protects them in turn.
class StatusExtractors : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
    void TearDown() override { TheExtractionState().ResetAll(); }
};

using Extractor = void (*)(const char*, std::FILE*);

// One input line and what it must give. Spaces and line ends count: some extractors end rows with
// CR LF, others with LF alone, and a few put a space before the end.
struct Case {
    const char* what;
    Extractor extractor;
    std::string line;
    std::string expected;  // exact bytes, empty for no output
};

MillisecondHeader MsHeader(long long milliseconds, const char* timeStatus = "FINE") {
    MillisecondHeader h;
    h.milliseconds = milliseconds;
    h.timeStatus = timeStatus;
    return h;
}

// The seconds are passed as text, so a test controls the exact digits in the line.
LongHeader Header(const char* timeStatus, int week = 2200, const char* seconds = "123456.000") {
    LongHeader h;
    h.timeStatus = timeStatus;
    h.week = week;
    h.seconds = seconds;
    return h;
}

std::vector<std::string> MowBody(const char* item21) {
    std::vector<std::string> body(25, "0");
    // Items are counted from 1 in the case names, so item 21 is index 20. The other items are
    // zeros, which makes a read from the wrong place visible.
    body[20] = item21;
    return body;
}

const std::vector<std::string> kTimeBody = {"VALID", "-1.032133782e-09", "7.422620523e-08", "-18.00000000000", "2018",
                                            "6", "28", "23", "37", "31000", "VALID"};

// Changes only the two status words. In the row the first becomes a number, 0 for VALID and 2 for
// ITERATING; the second gives 1 for VALID and 0 for WARNING, and INVALID suppresses the row.
std::vector<std::string> TimeBody(const char* clockStatus, const char* utcStatus) {
    std::vector<std::string> body = kTimeBody;
    body.front() = clockStatus;
    body.back() = utcStatus;
    return body;
}

// ExtractTime takes a third argument that the table's function pointer has no place for. The value
// passed here comes out as the last column of the row.
void ExtractTimeVariant0(const char* line, std::FILE* table) { ExtractTime(line, table, 0); }
void ExtractTimeVariant1(const char* line, std::FILE* table) { ExtractTime(line, table, 1); }

// CLKDTA bodies: 31 items give 40 tokens, 21 items 30 tokens.
std::vector<std::string> ClkDtBody(int items) {
    std::vector<std::string> body = {"1", "-2", "3", "0000005f", "00000041"};
    // The parts must add up to the item count, since the extractor tells the forms apart by it: 5
    // + 11 + 10 + 5 = 31 and 5 + 9 + 7 = 21.
    const int ints = items == 31 ? 11 : 9;  // items 6 to 16, or 6 to 14
    for (int n = 6; n < 6 + ints; ++n) body.push_back(std::to_string(n));
    const int reals = items == 31 ? 10 : 7;
    for (int n = 6 + ints; n < 6 + ints + reals; ++n) body.push_back(std::to_string(n) + ".5");
    if (items == 31) {
        body.insert(body.end(), {"27", "28", "29.25", "30.25", "31.25"});
    }
    return body;
}

TEST_F(StatusExtractors, TableOfLines) {
    // Besides normal lines, the cases hold bodies one item too short, a time status other than
    // FINE and a week that is too small, which must all give no output. For TSVNUM each group is
    // two five-digit hexadecimal masks whose set bits are added: 0000F has four and 00003 two,
    // hence 6.
    const Case cases[] = {
        {"HWSTATUS", ExtractHwStatus,
         MillisecondHeaderLine("HWSTATUSA", {}, {"45000", "1.5", "2.5", "3.5", "x", "6.5", "a", "b", "c", "1f"}),
         "2200,123456.000000,45.000000,1.500000,2.500000,3.500000,31,6.500000\r\n"},
        {"HWSTATUS without item 10", ExtractHwStatus,
         MillisecondHeaderLine("HWSTATUSA", {}, {"45000", "1.5", "2.5", "3.5", "x", "6.5", "a", "b", "c"}), ""},
        {"HWSTATUS without FINE", ExtractHwStatus,
         MillisecondHeaderLine("HWSTATUSA", MsHeader(1000, "COARSE"), {"1", "1", "1", "1", "x", "1", "a", "b", "c", "1"}),
         ""},
        {"ENVINFO", ExtractEnvInfo, MillisecondHeaderLine("ENVINFOA", {}, {"12", "3.456", "7", "8"}),
         "2200,123456.000000,12,3.46,7,8\r\n"},
        {"ENVINFO with three items", ExtractEnvInfo, MillisecondHeaderLine("ENVINFOA", {}, {"12", "3.456", "7"}), ""},
        {"FREQJAMSTATUS", ExtractFreqJamStatus,
         MillisecondHeaderLine("FREQJAMSTATUSA", MsHeader(123456789), {"a", "1", "b", "2", "c", "3"}),
         "2200 123456.79 1 2 3\r\n"},
        {"MOWSTATUS item 21", ExtractMowStatus, MillisecondHeaderLine("MOWSTATUSA", {}, MowBody("5")),
         "2200 123456.000000 5 \n"},
        {"TROPINFO", ExtractTropInfo, MillisecondHeaderLine("TROPINFOA", {}, {"a", "1.5", "2.5", "3.5", "4.5"}),
         "2200 123456.00 1.500000 2.500000 3.500000 4.500000\r\n"},
        {"RXSTATUS item 10 in hexadecimal", ExtractRxStatus,
         LongHeaderLine("RXSTATUSA", {}, {"0", "4", "0", "0", "0", "0", "87", "8", "0", "0000020d", "0"}),
         "2200 123456.000 525\n"},
        {"RXSTATUS with nine items", ExtractRxStatus,
         LongHeaderLine("RXSTATUSA", {}, {"0", "4", "0", "0", "0", "0", "87", "8", "0"}), ""},
        {"RXSTATUS without FINE", ExtractRxStatus,
         LongHeaderLine("RXSTATUSA", Header("COARSE"), {"0", "4", "0", "0", "0", "0", "87", "8", "0", "1"}), ""},
        {"TPFINFO", ExtractTpfInfo, WithLogCrc("#TPFINFO,1,2,3"), "0.000,1,2,3\r\n"},
        {"TSVNUM: masks 0000F and 00003 count 6", ExtractTsvNum,
         WithLogCrc("#TSVNUM,0000F00003,FFFFF00000,0000000000,0000100001"), "0.000,6,20,0,2\r\n"},
        {"TSVNUM with one group", ExtractTsvNum, WithLogCrc("#TSVNUM,0000F00003"), "0.000,6,0,0,0\r\n"},
        {"TIME", ExtractTimeVariant0, LongHeaderLine("TIMEA", {}, kTimeBody),
         "2200,123456.000,0,  -1.032133782e-09,   7.422620523e-08,  -1.800000000e+01,2018, 6,28,23,37,31000,1,0\n"},
        {"TIME built from the receiver time log", ExtractTimeVariant1,
         LongHeaderLine("TIMEA", {}, TimeBody("ITERATING", "WARNING")),
         "2200,123456.000,2,  -1.032133782e-09,   7.422620523e-08,  -1.800000000e+01,2018, 6,28,23,37,31000,0,1\n"},
        {"TIME with UTC INVALID", ExtractTimeVariant0, LongHeaderLine("TIMEA", {}, TimeBody("VALID", "INVALID")), ""},
        {"TIME with a short body writes zeros for the rest", ExtractTimeVariant0,
         LongHeaderLine("TIMEA", {}, {"VALID", "1.5e-9"}),
         "2200,123456.000,0,   1.500000000e-09,   0.000000000e+00,   0.000000000e+00,0, 0, 0, 0, 0,    0,0,0\n"},
        {"TIME of week 0", ExtractTimeVariant0, LongHeaderLine("TIMEA", Header("FINE", 0), kTimeBody), ""},
        {"TIME with UNKNOWN time", ExtractTimeVariant0, LongHeaderLine("TIMEA", Header("UNKNOWN"), kTimeBody), ""},
        {"CLKDT long form (40 tokens)", ExtractClkDt, LongHeaderLine("CLKDTA", {}, ClkDtBody(31)),
         "2200,123456.000,1,1,1,1,1,0,0,0,3,11,12,13,14,15,1,0,16,18.500,19.500,20.500,21.500,22.500,23.500,24.500,9,"
         "10,27,28,29.250,30.250,31.250,1,1,17.500 \r\n"},
        {"CLKDT short form (30 tokens)", ExtractClkDt, LongHeaderLine("CLKDTA", {}, ClkDtBody(21)),
         "2200,123456.000,1,1,1,1,1,0,0,0,3,9,10,11,12,13,1,0,14,18.500,19.500,20.500 \r\n"},
        {"CLKDT seconds keep their milliseconds", ExtractClkDt,
         LongHeaderLine("CLKDTA", Header("FINE", 2200, "123456.100"), ClkDtBody(21)),
         "2200,123456.100,1,1,1,1,1,0,0,0,3,9,10,11,12,13,1,0,14,18.500,19.500,20.500 \r\n"},
        {"CLKDT of week 1", ExtractClkDt, LongHeaderLine("CLKDTA", Header("FINE", 1), ClkDtBody(21)), ""},
        {"BASEINFO writes nothing", ExtractBaseInfo, LongHeaderLine("BASEINFOA", {}, {"1", "2"}), ""},
    };
    // The fixture resets the state once for the whole table, not for each case. An extractor that
    // remembers earlier lines therefore belongs in a test of its own.
    for (const Case& c : cases) {
        EXPECT_EQ(RunExtractor(c.extractor, c.line), c.expected) << c.what << "\n  line: " << c.line;
    }
}

TEST_F(StatusExtractors, RealTimeAndStatusLines) {
    GW_REQUIRE_SHARED_DATA(stream, "nmea/swri_gpgga-gprmc-bestpos.tcpstream");
    GW_REQUIRE_SHARED_DATA(oneEach, "oem/gavlab_OneEach.ASC");
    std::string timeRows;
    std::istringstream lines(testsupport::readWholeFile(stream));
    for (std::string line; std::getline(lines, line);) {
        // std::getline drops the newline, so it is put back to give the extractor a complete line.
        if (line.rfind("#TIMEA,", 0) == 0) timeRows += RunExtractor(ExtractTimeVariant0, line + "\n");
    }
    EXPECT_EQ(timeRows,
              "1957,339805.000,0,   8.362273445e-09,   5.355026719e-11,  -1.800000000e+01,2017, 7,12,22,23, 7000,1,0\n"
              "1957,339806.000,0,   8.395314087e-09,   5.364122398e-11,  -1.800000000e+01,2017, 7,12,22,23, 8000,1,0\n");
    std::string rxRows;
    std::istringstream asc(testsupport::readWholeFile(oneEach));
    // Hands over each line of the file, whatever its type. The single row expected shows that the
    // extractor picks its own log and passes over the rest.
    for (std::string line; std::getline(asc, line);) rxRows += RunExtractor(ExtractRxStatus, line + "\n");
    EXPECT_EQ(rxRows, "1687 419962.840 0\n");
}

TEST_F(StatusExtractors, PpsStatusTimesTheFirstFixOnce) {
    // A reference, not a copy: the test plays the part of the engine that records the fix, and it
    // must see what the extractor changes.
    FirstFixRecord& fix = TheExtractionState().FirstFixEpoch;
    fix.week = 2200;
    fix.seconds = 100.0;
    CapturedTable table;
    auto pps = [&](long long ms, const char* state) {
        ExtractPpsStatus(MillisecondHeaderLine("PPSSTATUSA", MsHeader(ms), {state, "x", "7"}).c_str(), table.stream());
    };
    // 112.5 s less the fix at 100 s gives 12.50 in the last column. The extractor then marks the
    // fix as done, which is why the next line shows 0.00 although a fix is still recorded.
    pps(112500, "3");  // first PPS in state 3: time since the fix
    pps(113500, "3");  // later lines carry 0
    pps(114500, "1");  // state below 2 clears the fix
    // Clearing also takes back the done mark; without that, the second fix would never be timed.
    EXPECT_EQ(fix.week, 0);
    EXPECT_EQ(fix.seconds, 0.0);
    EXPECT_EQ(fix.done, 0);
    fix.week = 2200;   // the engine records the next fix
    fix.seconds = 120.0;
    // Timed afresh from the new fix: 121 - 120 = 1.00.
    pps(121000, "3");
    EXPECT_EQ(table.bytes(),
              "2200 112.500 3 7  12.50\r\n"
              "2200 113.500 3 7  0.00\r\n"
              "2200 114.500 1 7  0.00\r\n"
              "2200 121.000 3 7  1.00\r\n");
    EXPECT_EQ(fix.done, 1);
}

TEST_F(StatusExtractors, SlantStatusTimesStaticToConvergence) {
    CapturedTable table;
    auto slant = [&](long long ms, const char* status) {
        ExtractSlantStatus(MillisecondHeaderLine("SLANTSTATUSA", MsHeader(ms), {status, "1", "2", "x", "5"}).c_str(),
                           table.stream());
    };
    // The order of these lines matters. STATIC sets the start time, the first CONVERGENCE writes
    // an extra row with the start and the 12.5 s that have passed, and the second writes only its
    // normal row. The status appears as a number: 5, 15, or -1 for an unknown word.
    slant(100000, "STATIC");
    slant(112500, "CONVERGENCE");
    slant(113000, "CONVERGENCE");
    slant(114000, "SOMETHING");
    EXPECT_EQ(table.bytes(),
              "2200 100.000  5 1 2 5  1\n"
              "2200 100.000 12.500 0 0 0 0 \n"
              "2200 112.500  15 1 2 5  1\n"
              "2200 113.000  15 1 2 5  1\n"
              "2200 114.000  -1 1 2 5  1\n");
    // A body with fewer than four items writes only what comes before it.
    CapturedTable shortTable;
    ExtractSlantStatus(MillisecondHeaderLine("SLANTSTATUSA", MsHeader(1000), {"STATIC", "1"}).c_str(), shortTable.stream());
    EXPECT_EQ(shortTable.bytes(), "");
}

// EVENTALL body: four items, E1..E6, then the solution status and the rest.
std::string EventLine(const char* eventSeconds, const char* status, const char* posType, const char* seconds = "123456.000") {
    return LongHeaderLine("EVENTALLA", Header("FINESTEERING", 2200, seconds),
                          {"a", "b", "c", "d", "2200", eventSeconds, "500000000", "0", "7", "8", status, posType,
                           "31.123", "121.456", "10.0", "-5.0", "WGS84", "0.01", "0.02", "0.03"});
}

TEST_F(StatusExtractors, EventAllCarriesTheBestPosition) {
    ExtractionState& state = TheExtractionState();
    // Both the event and the header time fit this position, so the first row carries it twice.
    state.LastBestPosition = BestPositionRecord{31.5, 121.25, 10.0, 123456.0, 2200};
    CapturedTable table;
    ExtractEventAll(EventLine("123456", "SOL_COMPUTED", "WIDE_INT").c_str(), table.stream());
    // A later best position; the event line's own time no longer matches it.
    state.LastBestPosition = BestPositionRecord{32.0, 122.0, 11.0, 123457.0, 2200};
    // The event has reached the new position, so the first of the two positions in the row moves
    // on to 32.0. The header still says 123456, so the second stays at 31.5.
    ExtractEventAll(EventLine("123457", "SOL_COMPUTED", "INS").c_str(), table.stream());
    // An event before the last best position leaves both copies.
    ExtractEventAll(EventLine("123450", "SOL_COMPUTED", "SINGLE").c_str(), table.stream());
    EXPECT_EQ(table.bytes(),
              "2200 123456.000 49 2200 123456 500000000 7 8 31.12300000000 121.45600000000 5.0000 0.000 2200 123456.000 "
              "31.50000000000 121.25000000000 10.0000 2200 123456.000 31.50000000000 121.25000000000 10.0000 0.0100 "
              "0.0200 0.0300\n"
              "2200 123456.000 52 2200 123457 500000000 7 8 31.12300000000 121.45600000000 5.0000 0.000 2200 123457.000 "
              "32.00000000000 122.00000000000 11.0000 2200 123456.000 31.50000000000 121.25000000000 10.0000 0.0100 "
              "0.0200 0.0300\n"
              "2200 123456.000 30 2200 123450 500000000 7 8 31.12300000000 121.45600000000 5.0000 0.000 2200 123457.000 "
              "32.00000000000 122.00000000000 11.0000 2200 123456.000 31.50000000000 121.25000000000 10.0000 0.0100 "
              "0.0200 0.0300\n");
}

TEST_F(StatusExtractors, EventAllSkipsOtherSolutionsAndTypes) {
    ExtractionState& state = TheExtractionState();
    state.LastBestPosition = BestPositionRecord{31.5, 121.25, 10.0, 123456.0, 2200};
    CapturedTable table;
    ExtractEventAll(EventLine("123456", "INSUFFICIENT_OBS", "WIDE_INT").c_str(), table.stream());
    // The solution status is tested before anything is stored, so a line without a computed
    // solution leaves the state alone.
    EXPECT_EQ(state.BestPositionBeforeEvent.week, 0);  // no copy either
    ExtractEventAll(EventLine("123456", "SOL_COMPUTED", "DOPPLER_VELOCITY").c_str(), table.stream());
    EXPECT_EQ(table.bytes(), "");
    // The position type is tested only after the copy. Moving that test forward would change what
    // later event lines write.
    EXPECT_EQ(state.BestPositionBeforeEvent.week, 2200);  // copied, though nothing is written
}

std::string PerfStatLine(const char* timeStatus) {
    // A task name longer than the 19 characters a record keeps is cut.
    return LongHeaderLine("PERFSTATA", Header(timeStatus),
                          {"RTQMain", "5", "12.5", "IDLE", "100", "80.25", "RTQMain", "9", "1.0",
                           "SerialPort1_Msg_with_a_long_tail", "2", "0.5", "NVMLOOPCOUNT:3", "0", "0"});
}

TEST_F(StatusExtractors, PerfStatWritesTheTaskNamesOnce) {
    CapturedTable table;
    CapturedTable names;
    // The caller keeps this flag between calls. At 1 the names are still to be written; the
    // extractor sets it to 0 once it has done so, and the second call adds no names.
    int headerPending = 1;
    ExtractPerfStat(PerfStatLine("FINE").c_str(), table.stream(), names.stream(), &headerPending);
    EXPECT_EQ(headerPending, 0);
    ExtractPerfStat(PerfStatLine("FINE").c_str(), table.stream(), names.stream(), &headerPending);
    EXPECT_EQ(names.bytes(),
              "RTQMain\r\nIDLE\r\nSerialPort0_IO\r\nSerialPort1_IO\r\nSerialPort2_IO\r\nTmr Svc\r\nStartRtq\r\n"
              "RTQBBPackage\r\ncommist1\r\nSerialPort1_Msg\r\nSerialPort2_Msg\r\nRTQBBMessage\r\nRtqMatchedRTKDe\r\n"
              "commist2\r\nRtqEventDev\r\nSerialPort0_Msg\r\nRtqNVM\r\nRtqRTCMDecoder\r\n");
    // One line per known task, from its first record, in table order.
    const std::string rows = "2200 123456.000 5 12.500 3 \r\n"
                             "2200 123456.000 100 80.250 3 \r\n"
                             "2200 123456.000 2 0.500 3 \r\n";
    EXPECT_EQ(table.bytes(), rows + rows);
    // Five records, not ten, after two calls: the list is rebuilt from each line and does not
    // grow.
    EXPECT_EQ(TheExtractionState().TaskLoadList.size(), 5u);
    // The cut name still finds its task, because only its beginning has to agree with
    // SerialPort1_Msg.
    EXPECT_STREQ(TheExtractionState().TaskLoadList[3].name, "SerialPort1_Msg_wit");
}

TEST_F(StatusExtractors, PerfStatNeedsACommaDelimitedFine) {
    CapturedTable table;
    CapturedTable names;
    int headerPending = 1;
    // Fills the list first, so that the emptying by the next line can be seen.
    ExtractPerfStat(PerfStatLine("FINE").c_str(), table.stream(), names.stream(), &headerPending);
    ASSERT_FALSE(TheExtractionState().TaskLoadList.empty());
    // FINESTEERING begins with FINE but is not followed by a comma there, so the line gives no
    // rows. Code that reads the list afterwards finds it empty and not one line old.
    ExtractPerfStat(PerfStatLine("FINESTEERING").c_str(), table.stream(), names.stream(), &headerPending);
    EXPECT_TRUE(TheExtractionState().TaskLoadList.empty());  // emptied before the tests
    EXPECT_EQ(table.bytes(), "2200 123456.000 5 12.500 3 \r\n2200 123456.000 100 80.250 3 \r\n"
                            "2200 123456.000 2 0.500 3 \r\n");
}

TEST_F(StatusExtractors, DopLineCheck) {
    // This extractor works the other way round: it writes nothing for a good line and copies a bad
    // one, with a newline added. A negative value and PRN 222 are still good.
    const std::string good = LongHeaderLine("PSRDOPA", {}, {"1.5", "2.5", "3.5", "-4.5", "5.5", "x", "3", "1", "2", "222"});
    EXPECT_EQ(RunExtractor(CheckDopLine, good), "");
    // Each of the three bad lines has one fault: a value of 10000, a PRN of 223 and a satellite
    // count of 478.
    const std::string far = LongHeaderLine("RTKDOP2A", {}, {"1.5", "10000", "3.5", "4.5", "5.5", "x", "1", "1"});
    EXPECT_EQ(RunExtractor(CheckDopLine, far), far + "\n");
    const std::string prn = LongHeaderLine("PSRDOPA", {}, {"1", "1", "1", "1", "1", "x", "2", "5", "223"});
    EXPECT_EQ(RunExtractor(CheckDopLine, prn), prn + "\n");
    const std::string count = LongHeaderLine("PSRDOP2A", {}, {"1", "1", "1", "1", "1", "x", "478", "5"});
    EXPECT_EQ(RunExtractor(CheckDopLine, count), count + "\n");
}

TEST_F(StatusExtractors, Bins) {
    const double limits[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // One counter more than there are limits, the last for values above them all. The calls only
    // add, so the caller has to start from zeros.
    int counters[9] = {};
    for (double v : {0.5, 1.0, 1.5, 8.0, 9.0, 100.0}) CountInBins(v, counters, limits);
    // A value equal to a limit belongs to the bin below it: 1.0 joins 0.5 in the first bin, and
    // 8.0 is in the eighth, not the ninth.
    const int expected[9] = {2, 1, 0, 0, 0, 0, 0, 1, 2};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(counters[i], expected[i]) << i;
    double percent[9];
    BinsToPercent(counters, 6, percent);
    // Two of six values are in the first bin, so 2 * 100 / 6.
    EXPECT_DOUBLE_EQ(percent[0], 200.0 / 6);
    // A total of 0 must give zeros and not a division by zero.
    BinsToPercent(counters, 0, percent);
    EXPECT_EQ(percent[8], 0.0);
}

TEST_F(StatusExtractors, NoTableLeavesTheState) {
    ExtractionState& state = TheExtractionState();
    state.FirstFixEpoch.week = 2200;
    state.FirstFixEpoch.seconds = 100.0;
    // With a table this line would write 12.50 and mark the fix as done. Without one it must not
    // use up the fix, or the time would be missing from a table written later.
    ExtractPpsStatus(MillisecondHeaderLine("PPSSTATUSA", MsHeader(112500), {"3", "x", "7"}).c_str(), nullptr);
    EXPECT_EQ(state.FirstFixEpoch.done, 0);
    ExtractSlantStatus(MillisecondHeaderLine("SLANTSTATUSA", MsHeader(1000), {"STATIC", "1", "2", "x", "5"}).c_str(),
                       nullptr);
    // A start time recorded here would make a later CONVERGENCE line report a duration for a
    // STATIC line that was never written.
    EXPECT_EQ(state.SlantStaticStart.week, 0);
}

}  // namespace
