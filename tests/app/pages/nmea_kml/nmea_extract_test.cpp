// "Get Data" and "Split File": NMEA and GGA extraction in a time window and
// by fix quality, and splitting by a fixed string or a fixed period.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/pages/common/log_reading.h"
#include "app/pages/nmea_kml/nmea_extract.h"
#include "platform/base/files.h"
#include "platform/base/text_file.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace nemakml;
using testsupport::NmeaSentence;

// The result of each extraction is compared byte for byte or by total size, so the position and
// height fields stay constant and only time, quality and talker vary. Two sentences whose
// arguments have equal widths come out equally long, which the size checks in the window test rely
// on.
std::string Gga(const std::string& time, const std::string& quality, const std::string& talker = "GPGGA") {
    return NmeaSentence({talker, time, "3012.3456", "N", "11412.3456", "E", quality, "10", "0.9", "20.5", "M", "-8.5",
                         "M", "", ""});
}

// Output is read back through the text-mode conversion, so a CRLF in the file compares as a plain
// newline.
std::string Text(const std::string& path) { return platform::fromTextModeBytes(testsupport::readWholeFile(path)); }
// Puts expected text through the same conversion as Text, because the sentence builders end their
// lines in CRLF.
std::string Lf(std::string crlf) { return platform::fromTextModeBytes(crlf); }

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder. That
// matters for the splitters, which append to parts already there.
class ExtractTest : public ::testing::Test {
protected:
    // The readers put their output beside the log and name it after the log's stem, so x.log gives
    // x_GGA.log or the folder x_FixedString. A test that needs a second log passes another name to
    // keep the outputs apart.
    std::string log(const std::string& bytes, const std::string& name = "x.log") {
        const std::string path = dir.file(name);
        testsupport::writeWholeFile(path, bytes);
        return path;
    }
    testsupport::TempFolder dir;
};

TEST_F(ExtractTest, GgaWithinTheWindowAndByQuality) {
    std::string bytes;
    // Thirteen epochs from 12:00 to 13:00. Minutes divisible by ten get quality 4, which makes
    // seven of them, and the other six get quality 5. Minute 60 carries into the hour and is
    // written 130000.00.
    for (int minute = 0; minute <= 60; minute += 5) {
        char time[32];
        std::snprintf(time, sizeof time, "%02d%02d00.00", 12 + minute / 60, minute % 60);
        bytes += Gga(time, minute % 10 == 0 ? "4" : "5");
    }
    // Both extra sentences fall inside the window tested next, yet neither is expected in the
    // output: one is no GGA, the other is a GGA of the GL talker.
    bytes += NmeaSentence({"GPRMC", "123000.00", "A"}) + Gga("123500.00", "4", "GLGGA");
    const std::string path = log(bytes);
    long long line = 0;
    // Both ends of the window belong to it: 12:30 and 12:45 are kept along with 12:35 and 12:40.
    ASSERT_EQ(ExtractGgaSentences(path, 123000, 124500, GgaFilter::All, 1, line), 1);
    EXPECT_EQ(Text(dir.file("x_GGA.log")),
              Lf(Gga("123000.00", "4") + Gga("123500.00", "5") + Gga("124000.00", "4") + Gga("124500.00", "5")));
    ASSERT_EQ(ExtractGgaSentences(path, 0, 1000000, GgaFilter::Fixed, 1, line), 1);
    EXPECT_EQ(Text(dir.file("x_GGAE4.log")).size(), 7 * Lf(Gga("120000.00", "4")).size());
    ASSERT_EQ(ExtractGgaSentences(path, 0, 1000000, GgaFilter::Float, 1, line), 1);
    EXPECT_EQ(Text(dir.file("x_GGAE5.log")).size(), 6 * Lf(Gga("120000.00", "4")).size());
    // This filter takes quality 4 and 5 together, hence 7 + 6 = 13 sentences.
    ASSERT_EQ(ExtractGgaSentences(path, 0, 1000000, GgaFilter::Rtk, 1, line), 1);
    EXPECT_EQ(Text(dir.file("x_GGAE45.log")).size(), 13 * Lf(Gga("120000.00", "4")).size());
}

TEST_F(ExtractTest, ChecksumBoxAndTwoDollarLines) {
    std::string bad = Gga("120001.00", "4");
    // Swaps the first checksum digit for a different one, so the sentence keeps its length and
    // fields but no longer matches its checksum.
    bad[bad.find('*') + 1] = bad[bad.find('*') + 1] == '0' ? '1' : '0';
    const std::string path = log(Gga("120000.00", "4") + bad);
    long long line = 0;
    ASSERT_EQ(ExtractGgaSentences(path, 0, 1000000, GgaFilter::All, 1, line), 1);
    EXPECT_EQ(Text(dir.file("x_GGA.log")), Lf(Gga("120000.00", "4")));
    // With the checksum argument at 0 the damaged sentence is kept too. The file holds two
    // sentences rather than three, so this run replaced the output of the run before.
    ASSERT_EQ(ExtractGgaSentences(path, 0, 1000000, GgaFilter::All, 0, line), 1);
    EXPECT_EQ(Text(dir.file("x_GGA.log")), Lf(Gga("120000.00", "4") + bad));

    // Line 1 (0-based) holds two "$": a failure reporting line 1, never success.
    const std::string twice = log(Gga("120000.00", "4") + "$GPGGA,1$GPGGA,2*00\r\n" + Gga("120002.00", "4"), "t.log");
    EXPECT_NE(ExtractGgaSentences(twice, 0, 1000000, GgaFilter::All, 1, line), 1);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(ExtractGgaSentences(dir.file("none.log"), 0, 1000000, GgaFilter::All, 1, line), -1);
    // A log that cannot be opened leaves -1 here, which tells it apart from a failure at a given
    // line.
    EXPECT_EQ(line, -1);
}

TEST_F(ExtractTest, NmeaExtractionTakesTheTalkersItKnows) {
    // "$GPTXT," is 7 characters, so 82 more put the "*" at byte 90, the last position still
    // accepted. One more letter and the sentence is dropped.
    const std::string sentence89 = "$GPTXT," + std::string(82, 'a') + "*";  // the "*" is the 90th byte
    const std::string sentence90 = "$GPTXT," + std::string(83, 'a') + "*";  // the 91st
    const std::string path = log("junk\x01\x02$XXGGA,1*00\r\n" + NmeaSentence({"GPRMC", "1"}) +
                                 Gga("120000.00", "4", "GLGGA") + NmeaSentence({"BDGSV", "1"}) + sentence89 + "12\r\n" +
                                 sentence90 + "34\r\n$GNGGA,cut*4");
    // The checksum is not verified here: the XOR over the accepted GPTXT sentence is 63 in hex,
    // yet it is kept with "12". The unknown XX talker and the last sentence, cut after one
    // checksum digit, are left out.
    ASSERT_EQ(ExtractNmeaLog(path), 1);
    EXPECT_EQ(Text(dir.file("x_NEMA.log")), Lf(NmeaSentence({"GPRMC", "1"}) + Gga("120000.00", "4", "GLGGA") +
                                                NmeaSentence({"BDGSV", "1"})) +
                                                 sentence89 + "12\n");
    EXPECT_EQ(ExtractNmeaLog(dir.file("none.log")), -1);
}

TEST_F(ExtractTest, SplitByStringEndsAndBeginsParts) {
    const std::string path = log("a\r\nb [COM1] c\r\nd\r\n[COM1]\r\ne\r\nlast without end");
    // A line containing the string is written twice, as the last line of one part and the first of
    // the next. The final line has no line end and reaches no part.
    ASSERT_EQ(SplitByFixedString(path, "[COM1]"), 1);
    const std::string folder = dir.file("x_FixedString");
    EXPECT_EQ(Text(folder + "/Split0.txt"), "a\nb [COM1] c\n");
    EXPECT_EQ(Text(folder + "/Split1.txt"), "b [COM1] c\nd\n[COM1]\n");
    EXPECT_EQ(Text(folder + "/Split2.txt"), "[COM1]\ne\n");
    // A second run appends to the parts of the first.
    ASSERT_EQ(SplitByFixedString(path, "[COM1]"), 1);
    EXPECT_EQ(Text(folder + "/Split0.txt"), "a\nb [COM1] c\na\nb [COM1] c\n");
    const std::string plain = log("a\r\nb\r\n", "p.log");
    ASSERT_EQ(SplitByFixedString(plain, "[COM1]"), 1);
    EXPECT_EQ(Text(dir.file("p_FixedString/Split0.txt")), "a\nb\n");
    EXPECT_FALSE(platform::fileExists(dir.file("p_FixedString/Split1.txt")));
    // The splitters report failure as 0, whereas the extractors return -1.
    EXPECT_EQ(SplitByFixedString(dir.file("none.log"), "[COM1]"), 0);
}

TEST_F(ExtractTest, SplitByPeriodCountsFromTheFirstCheckedEpoch) {
    auto line = [](int week, const std::string& seconds) {
        testsupport::LongHeader h;
        h.week = week;
        h.seconds = seconds;
        return testsupport::LongHeaderLine("BESTPOSA", h, {"SOL_COMPUTED", "SINGLE"});
    };
    std::string unchecked = line(2200, "1000.000");
    // Only the CRC is spoiled; the week and seconds stay readable, so the line still gets a part
    // number but cannot serve as the reference epoch.
    unchecked[unchecked.find('*') + 1] = unchecked[unchecked.find('*') + 1] == '0' ? '1' : '0';
    const std::string path = log(unchecked + line(2200, "100000.000") + line(2200, "103599.900") + "[COM1]\r\n" +
                                 line(2200, "103600.000") + line(2199, "100000.000"));
    // Part numbers are the offset from week 2200, second 100000, divided by 3600 and cut toward
    // zero: -99000 gives -27.5 and so -27, 3599.9 gives 0, 3600 gives 1, and one week back gives
    // -604800 / 3600 = -168. The line that changes the number is written to both the old part and
    // the new one.
    ASSERT_EQ(SplitByFixedPeriod(path, 3600), 1);
    const std::string folder = dir.file("x_FixedPeriod");
    // The line that fails its CRC lies 27 periods before the reference epoch.
    EXPECT_EQ(Text(folder + "/Split-27.txt"), Lf(unchecked + line(2200, "100000.000")));
    EXPECT_TRUE(platform::fileExists(folder + "/Split0.txt"));
    EXPECT_TRUE(platform::fileExists(folder + "/Split1.txt"));
    EXPECT_TRUE(platform::fileExists(folder + "/Split-168.txt"));
    EXPECT_EQ(Text(folder + "/Split1.txt"), Lf(line(2200, "103600.000") + line(2199, "100000.000")));
    EXPECT_EQ(Text(folder + "/Split-168.txt"), Lf(line(2199, "100000.000")));
    // The "[COM1]" line carries no epoch and stays in the part that is open when it is read.
    EXPECT_NE(Text(folder + "/Split0.txt").find(Lf(line(2200, "103599.900") + "[COM1]\r\n" + line(2200, "103600.000"))),
              std::string::npos);
    EXPECT_EQ(SplitByFixedPeriod(dir.file("none.log"), 3600), 0);
}

TEST(ExtractHelpersTest, CsvFieldsAndTextLines) {
    char out[255] = "keep";
    EXPECT_EQ(GetCsvField("a,b,,d", out, 1), 1);
    EXPECT_STREQ(out, "b");
    EXPECT_EQ(GetCsvField("a,b,,d", out, 2), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(GetCsvField("a,b,,d", out, 3), 1);
    EXPECT_STREQ(out, "d");
    // The previous call left "d" in the buffer, so it is refilled to show that a missing field
    // leaves it untouched. An empty field, by contrast, succeeds and clears it.
    std::strcpy(out, "keep");
    EXPECT_EQ(GetCsvField("a,b", out, 2), 0);
    EXPECT_STREQ(out, "keep");

    testsupport::TempFolder dir;
    // The explicit length keeps the bytes after the embedded null, where a plain literal would
    // end.
    testsupport::writeWholeFile(dir.file("t.txt"), std::string("a\0b\nrest", 9));
    pages::TextModeLogLines f;
    ASSERT_TRUE(f.open(dir.file("t.txt")));
    char buffer[10240];
    int length = 0;
    EXPECT_EQ(ReadTextLine(f, buffer, length), 1);
    // The null byte is turned into a space, so the line remains one C string, and its length of 4
    // counts the newline.
    EXPECT_STREQ(buffer, "a b\n");
    EXPECT_EQ(length, 4);
    // "rest" has no newline, so it does not count as a line.
    EXPECT_EQ(ReadTextLine(f, buffer, length), 0);
}

// Each reader of "Get Data" and "Split File" run on a log whose reads fail
// past its first half (the failing-read library preloaded, so in a copy of
// this test program of its own): each fails and names the loss in the words
// of every reader of a log; none reads as done.
TEST(ExtractReadingAFailingLog, EachReaderNamesTheLoss) {
    const char* path = std::getenv("GW_NMEA_FAILING_LOG");
    if (path == nullptr) GTEST_SKIP() << "run by ExtractTest.AFailingLogIsALossInEachReader in a program of its own";
    const std::string log = path;
    const std::string words = "Cannot read all of the log " + log + ": input/output error";
    std::string lost;
    EXPECT_EQ(ExtractNmeaLog(log, &lost), -1);
    EXPECT_EQ(lost, words);
    for (const GgaFilter filter : {GgaFilter::All, GgaFilter::Fixed}) {
        // Cleared before each call so that a message left by an earlier reader cannot satisfy the
        // check.
        lost.clear();
        long long line = 0;
        EXPECT_EQ(ExtractGgaSentences(log, 0, 1000000, filter, 1, line, &lost), -1);
        EXPECT_EQ(lost, words);
    }
    lost.clear();
    // The message pointer is optional, and the failure must show in the return value without it.
    // The string occurs in every sentence of the 12 o'clock hour, so parts are really being
    // written before the reads fail.
    EXPECT_EQ(SplitByFixedString(log, "GPGGA,12"), 0);
    EXPECT_EQ(SplitByFixedString(log, "GPGGA,12", &lost), 0);
    EXPECT_EQ(lost, words);
    lost.clear();
    EXPECT_EQ(SplitByFixedPeriod(log, 3600, &lost), 0);
    EXPECT_EQ(lost, words);
}

TEST_F(ExtractTest, AFailingLogIsALossInEachReader) {
    std::string bytes;
    // One sentence per second from 12:00:00 to 23:06:39, so the time never wraps past midnight.
    for (int i = 0; i < 40000; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", 12 + i / 3600 % 12, i / 60 % 60, i % 60);
        bytes += Gga(time, "4");
    }
    const std::string path = log(bytes);
    std::string told;
    // The test name and the variable name must match the test above exactly, since that test skips
    // itself when the variable is unset.
    EXPECT_TRUE(testsupport::PassesWithFailingReads("ExtractReadingAFailingLog.EachReaderNamesTheLoss", path,
                                                    static_cast<long long>(bytes.size() / 2), "GW_NMEA_FAILING_LOG",
                                                    told))
        << told;
}

}  // namespace
