/*
 * Feeds text log lines to the observation extractors and compares the bytes they write. Small
 * helpers build a line from a header and signal records, the extractor writes into captured
 * tables, and the test reads those back; two tests run whole recorded files instead. The
 * extractors also keep state between calls, such as the epoch of the latest range line and the
 * series per satellite, so several tests depend on the order of their lines. The series are closed
 * through that state before their files are read.
 */
#include "app/extraction/observation_extractors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/extraction/extraction_state.h"
#include "app/extraction/imu_extractors.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeader;
using testsupport::MillisecondHeaderLine;
using testsupport::WithLogCrc;

namespace {

// The state reached through TheExtractionState() outlives a test. It is reset before each one so
// that no earlier epoch leaks in, and afterwards so that none is left for other suites.
class ObservationExtractors : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
    void TearDown() override { TheExtractionState().ResetAll(); }
};

// Status words: system in bits 16-18, signal type in bits 21-25, phase lock
// bit 10, code lock bit 12.
constexpr const char* kGpsL1 = "00001400";
// Worked out: 0x1400 sets bits 10 and 12, both locks, as in all the words here. 0x01200000 shifted
// right by 21 is 9, and bits 16-18 stay 0 for GPS.
constexpr const char* kGpsL2 = "01201400";    // type 9: slot 1
constexpr const char* kGloL1 = "00011400";    // system 1
constexpr const char* kBdsB1 = "00041400";    // system 4
constexpr const char* kGalE1 = "00431400";    // system 3, type 2: slot 0
constexpr const char* kSbasL1 = "00021400";   // system 2

// One signal record of a RANGE line as ten text fields in the line's order. SeriesPerSatellite
// replaces the pseudorange by its index, 2, so a field added before it would break that test.
std::vector<std::string> Block(int prn, const char* status, const char* cn0 = "45.0") {
    return {std::to_string(prn), "0", "21491230.859", "0.050", "-111560708.203125", "0.006", "2814.695", cn0,
            "1787.062", status};
}

// Writes the count as given, without comparing it with the blocks, and joins the records' fields
// into one flat list behind it.
std::vector<std::string> RangeBody(int count, const std::vector<std::vector<std::string>>& blocks) {
    std::vector<std::string> body = {std::to_string(count)};
    for (const auto& b : blocks) body.insert(body.end(), b.begin(), b.end());
    return body;
}

// GPS 5 on two signals, GLONASS 40, BDS 7 (stored as 167), Galileo 11.
std::vector<std::string> FiveBlocks() {
    return RangeBody(5, {Block(5, kGpsL1), Block(5, kGpsL2), Block(40, kGloL1), Block(7, kBdsB1), Block(11, kGalE1)});
}

// The defaults make a line that the extractors write. The time stays that of LongHeader, week 2200
// and second 123456 in the expected rows.
LongHeader Header(const char* idle = "55.0", const char* timeStatus = "FINESTEERING", const char* receiverStatus = "02000000") {
    LongHeader h;
    h.idle = idle;
    h.timeStatus = timeStatus;
    h.receiverStatus = receiverStatus;
    return h;
}

struct Output {
    std::string table;
    std::string frequencies;
};

// Runs one line through one extractor with two new tables, so the bytes returned come from this
// line alone. The extraction state is not reset here and carries over from one call to the next.
Output RunTwoTables(void (*extractor)(const char*, std::FILE*, std::FILE*), const std::string& line) {
    CapturedTable table;
    CapturedTable frequencies;
    extractor(line.c_str(), table.stream(), frequencies.stream());
    return {table.bytes(), frequencies.bytes()};
}

// After the time stands the number of satellites, 4, then the signals by system and slot. GPS 5
// gives the 1, 1 at the front and GLONASS 40 the 1 in the fifth of these columns. The blank before
// the line end belongs to the row.
const char* const kFiveBlockFrequencies = "123456.000, 4, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0 \n";

// An OBSVM record differs from a RANGE one: eleven fields, the satellite number in second place,
// and a C/N0 without a point.
std::vector<std::string> ObsvmBlock(int prn, const char* status, const char* cn0 = "4512") {
    return {"0", std::to_string(prn), "21491230.859", "-111560708.203", "5", "1", "2814.695", cn0, "x", "1787.062",
            status};
}

TEST_F(ObservationExtractors, TableOfLines) {
    struct Case {
        const char* what;
        void (*extractor)(const char*, std::FILE*, std::FILE*);
        std::string line;
        std::string table;
        std::string frequencies;
    };
    std::vector<std::string> obsvmBody = {"2"};
    for (const auto& b : {ObsvmBlock(5, "00000003"), ObsvmBlock(5, "01200001")}) {
        obsvmBody.insert(obsvmBody.end(), b.begin(), b.end());
    }
    // Read as octal, 02000000 is 2 * 8^6 = 524288; in 00000008 the 8 is no octal digit, so the
    // value stays 0. The idle limit is tried on both sides, with 100.0 and 100.5. With a C/N0 of 0
    // the table row counts one satellite, while the frequency line still has both. The last number
    // of a row is the line's own block count, even when it is -3.
    const Case cases[] = {
        {"RANGE: five blocks, four satellites; the receiver status is read as octal", ExtractRange,
         LongHeaderLine("RANGEA", Header(), FiveBlocks()), "2200,123456.0000,55.0, 4, 1,524288 ,5\n",
         kFiveBlockFrequencies},
        {"RANGE: an eight-digit status ending in 8 reads as 0", ExtractRange,
         LongHeaderLine("RANGEA", Header("55.0", "FINESTEERING", "00000008"), FiveBlocks()),
         "2200,123456.0000,55.0, 4, 1,0 ,5\n", kFiveBlockFrequencies},
        {"RANGE: idle time 100.0 is written", ExtractRange, LongHeaderLine("RANGEA", Header("100.0"), FiveBlocks()),
         "2200,123456.0000,100.0, 4, 1,524288 ,5\n", kFiveBlockFrequencies},
        {"RANGE: idle time 100.5 is not", ExtractRange, LongHeaderLine("RANGEA", Header("100.5"), FiveBlocks()), "", ""},
        {"RANGE: UNKNOWN time", ExtractRange, LongHeaderLine("RANGEA", Header("55.0", "UNKNOWN"), FiveBlocks()), "", ""},
        {"RANGE: a C/N0 of 0 on the first slot is not counted", ExtractRange,
         LongHeaderLine("RANGEA", Header(), RangeBody(2, {Block(5, kGpsL1, "0.0"), Block(6, kGpsL1)})),
         "2200,123456.0000,55.0, 1, 0,524288 ,2\n", "123456.000, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 \n"},
        {"RANGE: no blocks", ExtractRange, LongHeaderLine("RANGEA", Header(), {"0"}),
         "2200,123456.0000,55.0, 0, 0,524288 ,0\n", "123456.000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 \n"},
        {"RANGEH: no receiver status column", ExtractRangeH, LongHeaderLine("RANGEHA", Header(), FiveBlocks()),
         "2200,123456.0000,55.0, 4, 1, 5\n", kFiveBlockFrequencies},
        {"BASERANGE", ExtractBaseRange, LongHeaderLine("BASERANGEA", Header(), FiveBlocks()),
         "2200,123456.0000,55.0, 4, 1,524288 ,5\n", kFiveBlockFrequencies},
        {"RANGE lines are not for the base extractor", ExtractBaseRange,
         LongHeaderLine("RANGEA", Header(), FiveBlocks()), "", ""},
        {"OBSVM: two signals of one satellite; no frequency line", ExtractRange,
         MillisecondHeaderLine("OBSVMA", {}, obsvmBody),
         "2200,123456.000, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 2\n", ""},
        {"OBSVM: 0 blocks", ExtractRange, MillisecondHeaderLine("OBSVMA", {}, {"0"}),
         "2200,123456.000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 0\n", ""},
        {"OBSVM: a negative block count reads nothing", ExtractRange, MillisecondHeaderLine("OBSVMA", {}, {"-3", "1"}),
         "2200,123456.000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 -3\n", ""},
        {"OBSVMH", ExtractRangeH, MillisecondHeaderLine("OBSVMHA", {}, obsvmBody),
         "2200, 123456.000, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0  2\n", ""},
    };
    for (const Case& c : cases) {
        const Output out = RunTwoTables(c.extractor, c.line);
        EXPECT_EQ(out.table, c.table) << c.what << "\n  line: " << c.line;
        EXPECT_EQ(out.frequencies, c.frequencies) << c.what;
    }
}

// Follows one epoch through a series of lines, so the order of the calls is part of the test.
// UNKNOWN times and base lines leave it alone, and a RANGEHA line goes to a second epoch of its
// own.
TEST_F(ObservationExtractors, EpochOfTheLatestObservationLine) {
    ExtractionState& state = TheExtractionState();
    LongHeader h = Header("100.5");
    h.seconds = "200.250";
    RunTwoTables(ExtractRange, LongHeaderLine("RANGEA", h, FiveBlocks()));
    // Not written (idle above 100), the epoch is still taken.
    EXPECT_EQ(state.LatestRangeEpoch.week, 2200);
    EXPECT_EQ(state.LatestRangeEpoch.seconds, 200.25);
    RunTwoTables(ExtractRange, LongHeaderLine("RANGEA", Header("55.0", "UNKNOWN"), FiveBlocks()));
    EXPECT_EQ(state.LatestRangeEpoch.seconds, 200.25);
    RunTwoTables(ExtractBaseRange, LongHeaderLine("BASERANGEA", Header(), FiveBlocks()));
    EXPECT_EQ(state.LatestRangeEpoch.seconds, 200.25);
    RunTwoTables(ExtractRangeH, LongHeaderLine("RANGEHA", Header(), FiveBlocks()));
    EXPECT_EQ(state.LatestRangeEpoch.seconds, 200.25);
    EXPECT_EQ(state.LatestRangeEpochH.seconds, 123456.0);
    MillisecondHeader ms;
    // 300500 ms are 300.5 s. An OBSVMHA line sets the first epoch, not the one that RANGEHA lines
    // set.
    ms.milliseconds = 300500;
    RunTwoTables(ExtractRangeH, MillisecondHeaderLine("OBSVMHA", ms, {"0"}));
    EXPECT_EQ(state.LatestRangeEpoch.seconds, 300.5);
    // A table that is not open changes nothing.
    ExtractRange(LongHeaderLine("RANGEA", Header(), FiveBlocks()).c_str(), nullptr, nullptr);
    EXPECT_EQ(state.LatestRangeEpoch.seconds, 300.5);
}

// The range line leaves its epoch in the shared state, and the next RAWIMUX row ends with it. That
// uses it up: the second row has 0 0.000 in its place, until another range line arrives.
TEST_F(ObservationExtractors, OnlyTheFirstRawImuLineCarriesTheRangeEpoch) {
    CapturedTable ranges;
    CapturedTable imu;
    const std::string rawImux = LongHeaderLine(
        "RAWIMUXA", {}, {"04", "74", "2200", "123457.0", "00000000", "1000", "0", "0", "0", "0", "1000"});
    ExtractRange(LongHeaderLine("RANGEA", Header(), FiveBlocks()).c_str(), ranges.stream(), nullptr);
    ExtractRawImux(rawImux.c_str(), imu.stream());
    ExtractRawImux(rawImux.c_str(), imu.stream());
    ExtractRange(LongHeaderLine("RANGEA", Header(), FiveBlocks()).c_str(), ranges.stream(), nullptr);
    ExtractRawImux(rawImux.c_str(), imu.stream());
    EXPECT_EQ(imu.bytes(),
              "2200 123456.000 2200 123457.000 0.019 0.000 0.000 0.000000 0.000000 0.001756 2200 123456.000 0.000\n"
              "2200 123456.000 2200 123457.000 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.000\n"
              "2200 123456.000 2200 123457.000 0.019 0.000 0.000 0.000000 0.000000 0.001756 2200 123456.000 0.000\n");
}

// 32 GPS and 24 GLONASS satellites fill the 56 records of an epoch; four
// SBAS satellites behind them are cut off.
std::vector<std::vector<std::string>> SixtySatellites() {
    std::vector<std::vector<std::string>> blocks;
    for (int prn = 1; prn <= 32; ++prn) blocks.push_back(Block(prn, kGpsL1));
    for (int prn = 38; prn <= 61; ++prn) blocks.push_back(Block(prn, kGloL1));
    for (int prn = 120; prn <= 123; ++prn) blocks.push_back(Block(prn, kSbasL1));
    return blocks;
}

// The last column still shows the line's own count, 60, while the satellite counts stop at 56.
TEST_F(ObservationExtractors, SixtySatellitesAreCutAtTheEpochArray) {
    const Output out = RunTwoTables(ExtractRange, LongHeaderLine("RANGEA", Header(), RangeBody(60, SixtySatellites())));
    EXPECT_EQ(out.table, "2200,123456.0000,55.0, 56, 0,524288 ,60\n");
    EXPECT_EQ(out.frequencies, "123456.000, 56, 32, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0 \n");
}

TEST_F(ObservationExtractors, BlockCountLargerThanTheBlocksPresent) {
    // The count says 60 000 blocks; the line holds five. Only those are read.
    const std::vector<std::string> body = FiveBlocks();
    std::vector<std::string> bigCount = body;
    bigCount[0] = "60000";
    const Output out = RunTwoTables(ExtractRange, LongHeaderLine("RANGEA", Header(), bigCount));
    EXPECT_EQ(out.table, "2200,123456.0000,55.0, 4, 1,524288 ,60000\n");
    EXPECT_EQ(out.frequencies, kFiveBlockFrequencies);
    // Counts beyond 16 bits are taken modulo 65536, as the count is held.
    bigCount[0] = "65541";
    // 65541 - 65536 = 5, so the row ends in 5. 60000 above still fits in 16 bits and is shown
    // unchanged.
    EXPECT_EQ(RunTwoTables(ExtractRange, LongHeaderLine("RANGEA", Header(), bigCount)).table,
              "2200,123456.0000,55.0, 4, 1,524288 ,5\n");
}

TEST_F(ObservationExtractors, LinesCutInsideABlock) {
    const std::string whole = LongHeaderLine("RANGEA", Header(), FiveBlocks());
    // Every cut of the line is read without running past its end: each cut
    // stands in a buffer of exactly its size, so a read beyond its zero byte
    // would be caught by the address sanitizer.
    for (std::size_t length = 1; length < whole.size(); ++length) {
        std::unique_ptr<char[]> cut(new char[length + 1]);
        whole.copy(cut.get(), length);
        // std::string::copy adds no zero, and the extractor needs one to find the end.
        cut[length] = '\0';
        CapturedTable table;
        CapturedTable frequencies;
        ExtractRange(cut.get(), table.stream(), frequencies.stream());
        ExtractRangeH(cut.get(), table.stream(), frequencies.stream());
        ExtractBaseRange(cut.get(), table.stream(), frequencies.stream());
    }
    // Cut inside block 3 (GLONASS 40) after its pseudorange digits "2149":
    // the fields it lacks keep the values of block 2 (a GPS L2 status word),
    // so it is read as a third signal record of GPS.
    const std::size_t third = whole.find(",40,0,2149");
    ASSERT_NE(third, std::string::npos);
    // The searched text has 10 characters, so the line ends right after "2149". In the frequency
    // line the second GPS slot then counts 2: block 2 and the cut block with the status word it
    // kept.
    const Output cut = RunTwoTables(ExtractRange, whole.substr(0, third + 10));
    EXPECT_EQ(cut.table, "2200,123456.0000,55.0, 1, 1,524288 ,5\n");
    EXPECT_EQ(cut.frequencies, "123456.000, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 \n");
}

TEST_F(ObservationExtractors, RealRangeLines) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    std::istringstream lines(testsupport::readWholeFile(path));
    CapturedTable table;
    CapturedTable frequencies;
    int ranges = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#RANGEA,", 0) == 0) ++ranges;
        // getline drops the line end, so it is put back. Lines of other kinds are passed in too;
        // 436 rows for 436 RANGEA lines show that they add none.
        ExtractRange((line + "\n").c_str(), table.stream(), frequencies.stream());
    }
    EXPECT_EQ(ranges, 436);
    const std::string rows = table.bytes();
    const std::string freq = frequencies.bytes();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 436);
    EXPECT_EQ(std::count(freq.begin(), freq.end(), '\n'), 436);
    EXPECT_EQ(rows.substr(0, rows.find('\n') + 1), "1761,317088.0000,55.5, 18, 18,0 ,36\n");
    EXPECT_EQ(freq.substr(0, freq.find('\n') + 1), "317088.000, 18, 10, 10, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0 \n");
    // Starting two characters from the end skips the last line end and finds the one before it;
    // the last row begins right behind that.
    const std::size_t lastRow = rows.rfind('\n', rows.size() - 2) + 1;
    EXPECT_EQ(rows.substr(lastRow), "1761,317524.0000,55.0, 19, 19,0 ,38\n");
    const std::size_t lastFreq = freq.rfind('\n', freq.size() - 2) + 1;
    EXPECT_EQ(freq.substr(lastFreq), "317524.000, 19, 11, 11, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0 \n");
    EXPECT_EQ(TheExtractionState().LatestRangeEpoch.seconds, 317524.0);
}

TEST_F(ObservationExtractors, CompressedRangeLinesAreNotRangeLines) {
    // The same epochs as RANGECMPA lines, with BESTXYZA and GPSEPHEMA lines
    // around them: none of them is an observation line of these extractors.
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_test2_rcvr1.ASC");
    std::istringstream lines(testsupport::readWholeFile(path));
    CapturedTable table;
    CapturedTable frequencies;
    int compressed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#RANGECMPA,", 0) == 0) ++compressed;
        line += "\n";
        ExtractRange(line.c_str(), table.stream(), frequencies.stream());
        ExtractRangeH(line.c_str(), table.stream(), frequencies.stream());
        ExtractBaseRange(line.c_str(), table.stream(), frequencies.stream());
    }
    // Shows that the lines were there, so the empty tables below mean refusal and not missing
    // input.
    EXPECT_EQ(compressed, 436);
    EXPECT_EQ(table.bytes(), "");
    EXPECT_EQ(frequencies.bytes(), "");
    // Week 0 is the value after the reset: not even an epoch was taken.
    EXPECT_EQ(TheExtractionState().LatestRangeEpoch.week, 0);
}

TEST_F(ObservationExtractors, SeriesPerSatellite) {
    testsupport::TempFolder folder;
    CapturedTable table;
    auto rangeLine = [](const char* seconds, const char* psr) {
        LongHeader h = Header();
        h.seconds = seconds;
        std::vector<std::string> gps = Block(5, kGpsL1);
        gps[2] = psr;
        std::vector<std::string> bds = Block(167, "00041400");
        std::vector<std::string> empty = Block(0, kGpsL1);  // no PRN: passed over with its fields
        return LongHeaderLine("RANGEA", h, RangeBody(3, {empty, gps, bds}));
    };
    // The second call builds on the first: ranges are followed by their difference from the
    // satellite's last one. At the start that is the value itself, 1000.0000, then 1001.5 - 1000.0
    // = 1.5000; satellite 167, whose range stays the same, gets 0.0000.
    ExtractRangeChecked(rangeLine("100.000", "1000.0").c_str(), table.stream(), folder.path());
    ExtractRangeChecked(rangeLine("101.000", "1001.5").c_str(), table.stream(), folder.path());
    // Closing the series comes before the files are read, so that no row is still waiting in an
    // open stream.
    TheExtractionState().CloseSatelliteSeries();
    EXPECT_EQ(table.bytes(),
              "2200,100.000,5,1000.0000,1000.0000,0.0500,-111560708.2031,-111560708.2031,0.0060,2814.6950, "
              "45.000000, 1787.062000, 0\n"
              "2200,100.000,167,21491230.8590,21491230.8590,0.0500,-111560708.2031,-111560708.2031,0.0060,2814.6950, "
              "45.000000, 1787.062000, 0\n"
              "2200,101.000,5,1001.5000,1.5000,0.0500,-111560708.2031,0.0000,0.0060,2814.6950, 45.000000, 1787.062000, 0\n"
              "2200,101.000,167,21491230.8590,0.0000,0.0500,-111560708.2031,0.0000,0.0060,2814.6950, 45.000000, "
              "1787.062000, 0\n");
    // The file has one column more than the table, the time since the satellite's last row:
    // 100.000 at first, then 1.000.
    EXPECT_EQ(testsupport::readWholeFile(folder.file("G5.rg")),
              "2200,100.000,100.000,5,1000.0000,1000.0000,0.0500,-111560708.2031,-111560708.2031,0.0060,2814.6950, "
              "45.000000, 1787.062000, 0\n"
              "2200,101.000,1.000,5,1001.5000,1.5000,0.0500,-111560708.2031,0.0000,0.0060,2814.6950, 45.000000, "
              "1787.062000, 0\n");
    EXPECT_TRUE(std::filesystem::exists(folder.file("G167.rg")));
}

TEST_F(ObservationExtractors, RangesBySatelliteWritesFirstSignalsPerEpoch) {
    testsupport::TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The extractor is given no folder and its files appear in the current one, so that is moved
    // to the temporary folder for the call and put back before the results are compared.
    std::filesystem::current_path(folder.path());
    CapturedTable table;
    const std::string line = LongHeaderLine(
        "RANGESA", Header(), RangeBody(4, {Block(5, kGpsL1), Block(5, kGpsL2), Block(167, kGpsL1), Block(70, kGpsL1)}));
    ExtractRangesBySatellite(line.c_str(), table.stream());
    TheExtractionState().CloseSatelliteSeries();
    std::filesystem::current_path(previous);
    // The second signal of satellite 5 is left out, and 70 gets neither an entry nor a file. The
    // letter does not follow the status word: 167 carries the GPS one and is still written as R.
    EXPECT_EQ(table.bytes(),
              "2200,123456.0000;G,5,0,21491230.8590,0.0500;R,167,0,21491230.8590,0.0500;  2,G1,R1\n");
    EXPECT_TRUE(std::filesystem::exists(folder.file("SG05.rg")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("SG167.rg")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("SG70.rg")));
}

}  // namespace
