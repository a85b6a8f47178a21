/*
 * Checks the velocity extractors against exact rows for good, refused, damaged and real log lines.
 * The helpers build a body and wrap it in a header, and run() calls the extractor of a case on a
 * fresh captured table and returns its bytes. Some extractors take a variant number and others do
 * not, so a case carries two function pointers with one of them set. Separate tests cover VELDATA,
 * whose items are laid out differently, lines that are cut short or oversized, and a line from a
 * real capture in the shared data.
 */
#include "app/extraction/velocity_extractors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/extraction/captured_table.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"

namespace {

using testsupport::CapturedTable;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;

// V1 status, V2 type, V3 latency, V4 age, V5 horizontal speed, V6 track,
// V7 vertical speed, then the rest (and V8, V9 in the converted form).
std::vector<std::string> velocity(const std::string& status, const std::string& type,
                                  std::vector<std::string> rest = {"0.0"}) {
    // The seven values differ from one another, so a swapped column shows up in the expected row.
    std::vector<std::string> body = {status, type, "0.150", "0.250", "0.0239", "19.451947", "-0.0290"};
    // The default rest adds an eighth item; an empty rest leaves the body at seven, which the
    // "empty rest" cases rely on.
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
}

std::string line(const std::string& name, const std::vector<std::string>& body, const LongHeader& h = LongHeader{}) {
    return LongHeaderLine(name, h, body);
}

using WithVariant = void (*)(const char*, std::FILE*, int);
using WithoutVariant = void (*)(const char*, std::FILE*);

// One of the two pointers is null in each case. The variant has no effect when withoutVariant is
// the one set, and an empty row means that nothing may be written.
struct Case {
    std::string name;
    WithVariant withVariant;
    WithoutVariant withoutVariant;
    std::string line;
    int variant;
    std::string row;
};

std::string run(const Case& c) {
    CapturedTable table;
    // The signature with a variant wins if it is set; otherwise withoutVariant is called
    // unchecked, so a case with two null pointers would crash here.
    if (c.withVariant != nullptr) c.withVariant(c.line.c_str(), table.stream(), c.variant);
    else c.withoutVariant(c.line.c_str(), table.stream());
    return table.bytes();
}

TEST(VelocityExtractors, RowsOfEveryFamily) {
    LongHeader coarse;
    coarse.timeStatus = "COARSE";
    LongHeader unknown;
    unknown.timeStatus = "UNKNOWN";
    // Week and seconds both 0 make PSRVEL refuse the line, while week 0 with 12.5 seconds is still
    // written by PSRVEL and refused by TDIFVEL. The two headers keep these rules apart.
    LongHeader zero;
    zero.week = 0;
    zero.seconds = "0.000";
    LongHeader zeroWeek = zero;
    zeroWeek.seconds = "12.5";
    // The rows reorder the items: horizontal speed, vertical speed, track, then age with four
    // decimals. The latency of 0.150 does not appear in them.
    const std::string speeds = ",0.023900,-0.029000,19.451947,0.2500";
    // Variant 1 needs both numbers after the vertical speed. With "1.25" alone the line has six
    // numbers after the type, and the case for it expects no row.
    const std::vector<std::string> converted = {"1.2500", "-0.7500"};
    // The third column depends on the family. BESTVEL gives 0 and drops INSUFFICIENT_OBS, PSRVEL
    // turns that status into 101, and the RTK rows give a number for the type, such as 34 for
    // NARROW_FLOAT, which becomes 134 when the status is insufficient. The rest text is cut at 19
    // characters, commas included: "0.0," takes 4, "1234567890," takes 11, and "abcd" fills the
    // last 4. For extractors that take a variant, the last column repeats it.
    const std::vector<Case> cases = {
        {"best", ExtractBestVel, nullptr, line("BESTVELA", velocity("SOL_COMPUTED", "DOPPLER_VELOCITY")), 0,
         "2200,123456.000,0" + speeds + ",0.0,0\n"},
        {"best, long rest cut to 19", ExtractBestVel, nullptr,
         line("BESTVELA", velocity("SOL_COMPUTED", "NARROW_INT", {"0.0", "1234567890", "abcdefghij"})), 0,
         "2200,123456.000,0" + speeds + ",0.0,1234567890,abcd,0\n"},
        {"best, insufficient", ExtractBestVel, nullptr, line("BESTVELA", velocity("INSUFFICIENT_OBS", "NONE")), 0, ""},
        {"best, converted", ExtractBestVel, nullptr,
         line("BESTVELA", velocity("SOL_COMPUTED", "NARROW_INT", converted)), 1,
         "2200,123456.000,0" + speeds + ",1.2500,-0.7500,1\n"},
        {"best, converted with six numbers", ExtractBestVel, nullptr,
         line("BESTVELA", velocity("SOL_COMPUTED", "NARROW_INT", {"1.25"})), 1, ""},
        {"best, variant 2", ExtractBestVel, nullptr, line("BESTVELA", velocity("SOL_COMPUTED", "SINGLE")), 2, ""},
        {"best 1", nullptr, ExtractBestVel1, line("BESTVEL1A", velocity("SOL_COMPUTED", "SINGLE")), 0,
         "2200,123456.000,0" + speeds + "\n"},
        {"best 2", ExtractBestVel2, nullptr, line("BESTVEL2A", velocity("SOL_COMPUTED", "SINGLE")), 0,
         "2200,123456.000,0" + speeds + ",0\n"},
        {"psr, insufficient", ExtractPsrVel, nullptr, line("PSRVELA", velocity("INSUFFICIENT_OBS", "NONE")), 0,
         "2200,123456.000,101" + speeds + ",0.0,0\n"},
        {"psr, coarse", ExtractPsrVel, nullptr, line("PSRVELA", velocity("SOL_COMPUTED", "SINGLE"), coarse), 0, ""},
        {"psr, week and seconds 0", ExtractPsrVel, nullptr, line("PSRVELA", velocity("SOL_COMPUTED", "SINGLE"), zero),
         0, ""},
        {"psr, week 0", ExtractPsrVel, nullptr, line("PSRVELA", velocity("SOL_COMPUTED", "SINGLE"), zeroWeek), 0,
         "0,12.500,0" + speeds + ",0.0,0\n"},
        {"psr, converted", ExtractPsrVel, nullptr, line("PSRVELA", velocity("SOL_COMPUTED", "SINGLE", converted)), 1,
         "2200,123456.000,0" + speeds + ",1.2500,-0.7500,1\n"},
        {"psr 2, empty rest", ExtractPsrVel2, nullptr, line("PSRVEL2A", velocity("SOL_COMPUTED", "SINGLE", {})), 0,
         "2200,123456.000,0" + speeds + ",0,0\n"},
        {"psr 2, converted without FINE", ExtractPsrVel2, nullptr,
         line("PSRVEL2A", velocity("SOL_COMPUTED", "SINGLE", converted), coarse), 1,
         "2200,123456.000,0" + speeds + ",1.2500,-0.7500,1\n"},
        {"psr 2, insufficient", ExtractPsrVel2, nullptr, line("PSRVEL2A", velocity("INSUFFICIENT_OBS", "SINGLE")), 0,
         ""},
        {"psr base, empty rest", ExtractPsrVelBase2, nullptr,
         line("PSRVELBASE2A", velocity("SOL_COMPUTED", "SINGLE", {})), 0, "2200,123456.000,0" + speeds + ",0,0\n"},
        {"psr base, variant 1", ExtractPsrVelBase2, nullptr,
         line("PSRVELBASE2A", velocity("SOL_COMPUTED", "SINGLE", converted)), 1, ""},
        {"rtk", ExtractRtkVel, nullptr, line("RTKVELA", velocity("SOL_COMPUTED", "NARROW_INT")), 0,
         "2200,123456.000,50" + speeds + ",0\n"},
        {"rtk, insufficient narrow float", ExtractRtkVel, nullptr,
         line("RTKVELA", velocity("INSUFFICIENT_OBS", "NARROW_FLOAT")), 0, "2200,123456.000,134" + speeds + ",0\n"},
        {"rtk, unknown time", ExtractRtkVel, nullptr, line("RTKVELA", velocity("SOL_COMPUTED", "L1_INT"), unknown), 0,
         ""},
        {"rtk, converted doppler", ExtractRtkVel, nullptr,
         line("RTKVELA", velocity("SOL_COMPUTED", "DOPPLER_VELOCITY", converted)), 1,
         "2200,123456.000,33" + speeds + ",1.2500,-0.7500,1\n"},
        {"rtk 2, unlisted type", ExtractRtkVel2, nullptr, line("RTKVEL2A", velocity("SOL_COMPUTED", "NONE")), 0,
         "2200,123456.000,0" + speeds + ",0\n"},
        {"rtk base, coarse", ExtractRtkVelBase2, nullptr,
         line("RTKVELBASE2A", velocity("SOL_COMPUTED", "L1_FLOAT"), coarse), 0, ""},
        {"rtk base", ExtractRtkVelBase2, nullptr, line("RTKVELBASE2A", velocity("SOL_COMPUTED", "L1_FLOAT")), 0,
         "2200,123456.000,32" + speeds + ",0\n"},
        {"rtk doppler", nullptr, ExtractRtkDopplerVel, line("RTKDOPPLERVELA", velocity("SOL_COMPUTED", "L1_INT")), 0,
         "2200,123456.000,48" + speeds + "\n"},
        {"rtk d", nullptr, ExtractRtkVelD, line("RTKVELDA", velocity("SOL_COMPUTED", "NARROW_FLOAT")), 0,
         "2200,123456.000,34" + speeds + "\n"},
        {"tdif", nullptr, ExtractTdifVel, line("TDIFVELA", velocity("SOL_COMPUTED", "SINGLE")), 0,
         "2200,123456.000,0" + speeds + "\n"},
        {"tdif, week 0", nullptr, ExtractTdifVel, line("TDIFVELA", velocity("SOL_COMPUTED", "SINGLE"), zeroWeek), 0, ""},
        {"name differs by one letter", ExtractBestVel, nullptr, line("BESTVELB", velocity("SOL_COMPUTED", "SINGLE")), 0,
         ""},
    };
    // A new table for each case keeps the row of one case out of the next comparison.
    for (const Case& c : cases) EXPECT_EQ(run(c), c.row) << c.name;
}

TEST(VelocityExtractors, VelData) {
    // The items roughly equal their positions, so the row shows which ones are used: 4 to 8 and 10
    // to 12. Items 1 to 3, 9 and 13 are left out.
    const std::string l = LongHeaderLine(
        "VELDATAA", LongHeader{},
        {"1", "2", "3", "4", "5", "6.5", "7.25", "-8.125", "9", "10.5", "11.5", "12.5", "13"});
    CapturedTable table;
    ExtractVelData(l.c_str(), table.stream(), 0);
    LongHeader coarse;
    coarse.timeStatus = "COARSE";
    ExtractVelData(LongHeaderLine("VELDATAA", coarse, {"1"}).c_str(), table.stream(), 0);
    ExtractVelData(LongHeaderLine("VELDATAA", LongHeader{}, {"1", "2", "x"}).c_str(), table.stream(), 0);
    // Three calls, two rows: the COARSE line adds nothing, while the FINE line whose third item is
    // "x" still gets a row, with zeros for the items it lacks.
    EXPECT_EQ(table.bytes(),
              "2200,123456.000,4,5,6.500000,7.250000,-8.125000,10.500000,11.500000,12.500000\n"
              "2200,123456.000,0,0,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000\n");
}

TEST(VelocityExtractors, BadLinesNeitherCrashNorReadPastTheLine) {
    const std::string huge(10000, '7');
    for (const std::string& bad :
         {std::string("#BESTVELA"), std::string("#PSRVELA,COM1,0,1,FINE,1,2;"), std::string("#RTKVELA,,,,,,;INSU"),
          LongHeaderLine("BESTVELA", LongHeader{}, {"SOL_COMPUTED", huge, "nan", "1e999"}),
          LongHeaderLine("PSRVELA", LongHeader{}, {"SOL_COMPUTED", "SINGLE", "1", "2", "3", "4", "5", huge}),
          std::string("#VELDATAA,FINE;")}) {
        std::vector<char> exact(bad.begin(), bad.end());
        // Copying the string's range leaves out its terminator, which the extractors need because
        // they get a bare char pointer.
        exact.push_back('\0');
        // The output for these lines is not compared; the test asks only that each call returns.
        CapturedTable t;
        for (int variant : {0, 1}) {
            ExtractBestVel(exact.data(), t.stream(), variant);
            ExtractPsrVel(exact.data(), t.stream(), variant);
            ExtractPsrVel2(exact.data(), t.stream(), variant);
            ExtractRtkVel(exact.data(), t.stream(), variant);
            ExtractVelData(exact.data(), t.stream(), variant);
        }
        ExtractTdifVel(exact.data(), t.stream());
    }
    // The rest text of a PSRVELA line keeps at most 19 characters.
    CapturedTable table;
    ExtractPsrVel(LongHeaderLine("PSRVELA", LongHeader{}, {"SOL_COMPUTED", "SINGLE", "1", "2", "3", "4", "5", huge})
                      .c_str(),
                  table.stream(), 0);
    // The items 1 to 5 are latency, age, horizontal speed, track and vertical speed, so the row
    // reads 3, 5, 4, 2 and the 1 is dropped.
    EXPECT_EQ(table.bytes(), "2200,123456.000,0,3.000000,5.000000,4.000000,2.0000," + huge.substr(0, 19) + ",0\n");
}

TEST(VelocityExtractors, RealBestVelocityLine) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_OneEach.ASC");
    const std::string text = testsupport::readWholeFile(path);
    const std::size_t at = text.find("#BESTVELA");
    // This must stop the test, because substr throws when it is given npos as a start.
    ASSERT_NE(at, std::string::npos);
    // The line keeps its newline: found at 100 with the newline at 180, it is 81 characters long.
    // If no newline follows, npos + 1 wraps to 0, the length becomes huge, and substr takes the
    // rest of the text.
    const std::string real = text.substr(at, text.find('\n', at) + 1 - at);
    CapturedTable table;
    ExtractBestVel(real.c_str(), table.stream(), 0);
    EXPECT_EQ(table.bytes(), "1687,419959.000,0,0.023900,-0.029000,19.451947,0.0000,0.0,0\n");
}

}  // namespace
