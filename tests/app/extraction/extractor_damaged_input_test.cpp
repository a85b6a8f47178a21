// Damaged lines through every extractor of the observation, status, event,
// ephemeris, INS, raw IMU and vehicle families: every cut of a good line,
// binary junk, huge counts and endless fields. Each cut stands in a buffer
// of exactly its size, so the address sanitizer catches any read past it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/extraction/ephemeris_extractors.h"
#include "app/extraction/extraction_state.h"
#include "app/extraction/imu_extractors.h"
#include "app/extraction/ins_extractors.h"
#include "app/extraction/observation_extractors.h"
#include "app/extraction/status_extractors.h"
#include "app/extraction/vehicle_extractors.h"
#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"

using testsupport::CapturedTable;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeaderLine;
using testsupport::ShortHeaderLine;

namespace {

using Runner = std::function<void(const char*, std::FILE*)>;

// One extractor under test: the name shown in failures, the call that runs it, and an intact line
// from which the damaged ones are made.
struct Family {
    const char* name;
    Runner run;
    std::string goodLine;
};

// Builds the body of a log with several equal blocks: two fields repeated three times give six, in
// block order.
std::vector<std::string> Repeat(std::vector<std::string> items, int times) {
    std::vector<std::string> out;
    for (int k = 0; k < times; ++k) out.insert(out.end(), items.begin(), items.end());
    return out;
}

// Joins a log's special leading fields to filler; first is taken by value, so the caller's vector
// stays as it was.
std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Pairs each extractor with a line it accepts. Every test builds the list afresh, and the lines
// carry their header and check value from the fixture writer, so a cut can fall in the header, the
// body or the ending.
std::vector<Family> Families() {
    // One channel of a RANGE body, ten fields long. The body below starts with the count 3 and
    // holds three such blocks, so count and content agree and damage comes only from the tests.
    const std::vector<std::string> block = {"5", "0", "21491230.859", "0.050", "-111560708.203125", "0.006", "2814.695",
                                            "45.0", "1787.062", "01201400"};
    std::vector<std::string> range = {"3"};
    for (const auto& b : Repeat(block, 3)) range.push_back(b);
    // The OBSVM form has eleven fields per channel, here with a count of 2 and two blocks.
    std::vector<std::string> obsvm = {"2"};
    for (const auto& b : Repeat({"0", "5", "21491230.859", "-111560708.203", "5", "1", "2814.695", "4512", "x",
                                 "1787.062", "00000003"},
                                2)) {
        obsvm.push_back(b);
    }
    // One body serves the three ephemeris logs; the field at index 28 is a word among numbers.
    std::vector<std::string> ephemeris(40, "1.5");
    ephemeris[28] = "TRUE";
    // Filler for logs where this test needs some output but not particular values.
    const std::vector<std::string> many(60, "7");
    // Static because the PERFSTAT lambda uses it without a capture and runs after Families() has
    // returned; a plain local would be gone by then. The lambda sets it back to 1 before each
    // call, since the extractor gets a pointer to it and one line could otherwise affect the next.
    static int pending = 1;
    // Extractors that fit Runner are listed directly; those with further arguments are wrapped in
    // a lambda. Where an extractor takes two tables, both are the same stream, so one look at the
    // captured bytes covers whatever either of them receives.
    std::vector<Family> f = {
        {"RANGE", [](const char* l, std::FILE* t) { ExtractRange(l, t, t); }, LongHeaderLine("RANGEA", {}, range)},
        {"OBSVM", [](const char* l, std::FILE* t) { ExtractRange(l, t, t); }, MillisecondHeaderLine("OBSVMA", {}, obsvm)},
        {"RANGEH", [](const char* l, std::FILE* t) { ExtractRangeH(l, t, t); }, LongHeaderLine("RANGEHA", {}, range)},
        {"OBSVMH", [](const char* l, std::FILE* t) { ExtractRangeH(l, t, t); },
         MillisecondHeaderLine("OBSVMHA", {}, obsvm)},
        {"BASERANGE", [](const char* l, std::FILE* t) { ExtractBaseRange(l, t, t); },
         LongHeaderLine("BASERANGEA", {}, range)},
        {"HWSTATUS", ExtractHwStatus, MillisecondHeaderLine("HWSTATUSA", {}, many)},
        {"ENVINFO", ExtractEnvInfo, MillisecondHeaderLine("ENVINFOA", {}, many)},
        {"FREQJAMSTATUS", ExtractFreqJamStatus, MillisecondHeaderLine("FREQJAMSTATUSA", {}, many)},
        {"MOWSTATUS", ExtractMowStatus, MillisecondHeaderLine("MOWSTATUSA", {}, many)},
        {"TROPINFO", ExtractTropInfo, MillisecondHeaderLine("TROPINFOA", {}, many)},
        {"RXSTATUS", ExtractRxStatus, LongHeaderLine("RXSTATUSA", {}, many)},
        {"TPFINFO", ExtractTpfInfo, testsupport::WithLogCrc("#TPFINFO,1,2,3")},
        {"TSVNUM", ExtractTsvNum, testsupport::WithLogCrc("#TSVNUM,0000F00003,FFFFF00000,0000000000,0000100001")},
        {"PPSSTATUS", ExtractPpsStatus, MillisecondHeaderLine("PPSSTATUSA", {}, {"3", "x", "7"})},
        {"SLANTSTATUS", ExtractSlantStatus,
         MillisecondHeaderLine("SLANTSTATUSA", {}, {"CONVERGENCE", "1", "2", "x", "5"})},
        {"TIME", [](const char* l, std::FILE* t) { ExtractTime(l, t, 0); },
         LongHeaderLine("TIMEA", {}, {"VALID", "1e-9", "1e-9", "-18", "2018", "6", "28", "23", "37", "31000", "VALID"})},
        {"CLKDT", ExtractClkDt, LongHeaderLine("CLKDTA", {}, std::vector<std::string>(31, "1"))},
        {"EVENTALL", ExtractEventAll,
         LongHeaderLine("EVENTALLA", {}, {"a", "b", "c", "d", "2200", "1", "0", "0", "7", "8", "SOL_COMPUTED", "INS",
                                          "31.1", "121.4", "10.0", "-5.0", "WGS84", "0.01", "0.02", "0.03"})},
        {"PERFSTAT", [](const char* l, std::FILE* t) { pending = 1; ExtractPerfStat(l, t, t, &pending); },
         LongHeaderLine("PERFSTATA", {.timeStatus = "FINE"}, Repeat({"RTQMain", "5", "12.5"}, 30))},
        {"DOPCHECK", CheckDopLine, LongHeaderLine("PSRDOPA", {}, {"1", "1", "1", "1", "1", "x", "400", "5"})},
        {"GPSEPHEM", ExtractGpsEphem, LongHeaderLine("GPSEPHEMA", {}, ephemeris)},
        {"BD2EPHEM", ExtractBd2Ephem, LongHeaderLine("BD2EPHEMA", {}, ephemeris)},
        {"GLOEPHEMERIS", ExtractGloEphemeris, LongHeaderLine("GLOEPHEMERISA", {}, ephemeris)},
        {"INSPVA", ExtractInsPva, LongHeaderLine("INSPVAA", {}, With({"2200"}, With(Repeat({"1.5"}, 10), {"INS_SOLUTION_GOOD"})))},
        {"INSPVAX", ExtractInsPvax, LongHeaderLine("INSPVAXA", {}, With({"INS_SOLUTION_GOOD", "INS_RTKFIXED"}, many))},
        {"IMUATT", ExtractImuAtt, MillisecondHeaderLine("IMUATTA", {}, {"INS_SOLUTION_GOOD", "X", "1", "2"})},
        {"GYRATTS", ExtractGyrAtts, ShortHeaderLine("GYRATTSA", 2200, 1, {"INS_SOLUTION_GOOD", "X", "1", "2"})},
        {"DRPVA", ExtractDrPva, LongHeaderLine("DRPVAA", {}, With({"0", "NARROW_INT"}, many))},
        {"INSATTCOVS", ExtractInsAttCov, ShortHeaderLine("INSATTCOVSA", 2200, 1, many)},
        {"GYOACC", ExtractGyoAcc, LongHeaderLine("GYOACCA", {}, std::vector<std::string>(26, "1"))},
        {"CORRIMUDATA", ExtractCorrImuData, LongHeaderLine("CORRIMUDATAA", {}, many)},
        {"IMU2VELATTBIAS", ExtractImu2VelAttBias, LongHeaderLine("IMU2VELATTBIASA", {}, With({"1"}, many))},
        {"RAWIMUX", ExtractRawImux,
         LongHeaderLine("RAWIMUXA", {}, {"04", "16", "2200", "1.5", "FFFF0000", "1", "2", "3", "4", "5", "6"})},
        {"RAWIMUXC", ExtractRawImuxC,
         LongHeaderLine("RAWIMUXCA", {}, {"00", "74", "2200", "1.5", "FFFF0000", "1", "2", "3", "4", "5", "6"})},
        {"RAWIMU", [](const char* l, std::FILE* t) { ExtractRawImu(l, t, 9); },
         LongHeaderLine("RAWIMUA", {}, {"2200", "1.5", "FFFF0000", "1", "2", "3", "4", "5", "6"})},
        {"RAWIMUS", ExtractRawImus, testsupport::WithLogCrc("%RAWIMUSA,2200,1.5;2200,1.5,x,1,2,3,4,5,6")},
        {"RAWGYR2", ExtractRawGyr2, ShortHeaderLine("RAWGYR2A", 2200, 1, {"a", "b", "1", "2", "3"})},
        {"RAWMAGX", ExtractRawMagx, LongHeaderLine("RAWMAGXA", {}, {"01", "7", "x", "1", "2", "3"})},
        {"CANGLE", ExtractCanGle, ShortHeaderLine("CANGLEA", 2200, 1, {"3412", "FFFF", "0001", "1000"})},
        {"ODOMETER", ExtractOdometer, LongHeaderLine("ODOMETERA", {}, {"1", "2", "3", "4"})},
        {"TIMEDWHEELDATA", ExtractTimedWheelData, LongHeaderLine("TIMEDWHEELDATAA", {}, many)},
        {"CANANGLE", ExtractCanAngle, LongHeaderLine("CANANGLEA", {}, {"1.5"})},
        {"CANGEAR", ExtractCanGear, LongHeaderLine("CANGEARA", {}, {"3"})},
        {"CANSPEED", ExtractCanSpeed, LongHeaderLine("CANSPEEDA", {}, {"4", "1F", "1", "1", "2", "2", "3", "3", "4", "4"})},
    };
    return f;
}

// Copies text into a buffer of exactly its size plus the zero byte.
std::unique_ptr<char[]> Exact(const std::string& text) {
    // A std::string may own more memory than its text needs, and a read slightly past the end
    // could land there unnoticed. An array of size + 1 leaves no such slack.
    std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
    text.copy(buffer.get(), text.size());
    // std::string::copy writes no terminating zero, so it is added here.
    buffer[text.size()] = '\0';
    return buffer;
}

// What a damaged line may leave in a table: nothing, or whole rows (a row
// is never cut off before its line end).
bool HoldsWholeRows(const CapturedTable& table) {
    // Only the last byte is examined. A broken row followed by a whole one would pass, which is
    // why the tests call this after every damaged line and not once at the end.
    const std::string text = table.bytes();
    return text.empty() || text.back() == '\n';
}

// The reset happens once per test, not per line: within a test the shared state carries over from
// one damaged line to the next and from one family to the next.
class DamagedInput : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
    void TearDown() override { TheExtractionState().ResetAll(); }
};

TEST_F(DamagedInput, EveryCutOfAGoodLine) {
    for (const Family& f : Families()) {
        CapturedTable table;
        // The buffer from Exact is a temporary that lives until the end of this statement, so the
        // pointer stays valid for the whole call but must not be kept after it.
        f.run(Exact(f.goodLine).get(), table.stream());
        // The intact line has to produce output; otherwise the cuts below could pass merely
        // because the extractor rejects everything. DOPCHECK is exempt from this check.
        EXPECT_FALSE(table.bytes().empty() && std::string(f.name) != "DOPCHECK") << f.name << " wrote nothing";
        // Runs from the empty string up to the line without its last byte. The table is not
        // emptied between cuts, so it still holds the row of the intact line and each check sees
        // the newest output at the end.
        for (std::size_t length = 0; length < f.goodLine.size(); ++length) {
            f.run(Exact(f.goodLine.substr(0, length)).get(), table.stream());
            EXPECT_TRUE(HoldsWholeRows(table)) << f.name << " cut at " << length;
        }
    }
}

TEST_F(DamagedInput, JunkAfterTheName) {
    // The fixed seed gives the same junk on every run, so a failure can be repeated.
    std::mt19937 random(11);
    for (const Family& f : Families()) {
        CapturedTable table;
        // Keeps the leading sign and the name, for example #RANGEA, and drops the rest of the
        // header, so the junk starts where the first header field would.
        const std::string name = f.goodLine.substr(0, f.goodLine.find(','));
        for (int n = 0; n < 40; ++n) {
            std::string junk = name;
            // Lengths are 0 to 299; a length of 0 leaves the bare name without even a comma.
            const int length = static_cast<int>(random() % 300);
            for (int k = 0; k < length; ++k) {
                // Mostly separators, digits and signs, some bytes of any value.
                static const char kPieces[] = ",,,;;*0123456789-+.eEx FINE";
                // About one character in four is a byte from 1 to 255. Zero is left out because it
                // would end the C string early and hide the junk behind it. The others come from
                // kPieces, where the - 1 leaves out the literal's own terminating zero.
                junk += random() % 4 == 0 ? static_cast<char>(1 + random() % 255)
                                          : kPieces[random() % (sizeof kPieces - 1)];
            }
            f.run(Exact(junk).get(), table.stream());
            EXPECT_TRUE(HoldsWholeRows(table)) << f.name << ": " << junk;
        }
    }
}

TEST_F(DamagedInput, EndlessFieldsAndHugeCounts) {
    // Far more digits than any integer type holds, and longer than a field buffer of ordinary
    // size; words does the same for text fields.
    const std::string endless(20000, '9');
    const std::string words(20000, 'W');
    for (const Family& f : Families()) {
        CapturedTable table;
        const std::size_t body = f.goodLine.find(';');
        // Keeps the good header up to and including the semicolon, so that the damage reaches the
        // body fields. TPFINFO and TSVNUM have no semicolon; their head is empty and the body
        // alone becomes the line.
        const std::string head = f.goodLine.substr(0, body == std::string::npos ? 0 : body + 1);
        // 4294967295 is the largest unsigned 32-bit value and -2147483648 the lowest signed one.
        // Placed where many logs hold their count, they show whether a loop or an allocation
        // follows the number instead of the fields present. Inside the loop, body means this text
        // and hides the position of the same name above.
        for (const std::string& body : {endless, words + "," + words, "4294967295," + endless,
                                        std::string("-2147483648,1,2")}) {
            // The *00 is fixed text that gives the line its usual ending; it is not computed from
            // the contents.
            f.run(Exact(head + body + "*00\r\n").get(), table.stream());
            EXPECT_TRUE(HoldsWholeRows(table)) << f.name << " " << body.substr(0, 20);
        }
    }
}

}  // namespace
