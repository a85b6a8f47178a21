// control.txt as the noise processor reads it: byte for byte on disk (text
// mode: CR LF, and CR CR LF after the reference PRNs), for the scene, the
// station rows, the time rules, the system-pair codes and the boxes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/extraction/log_frames.h"
#include "app/pages/noise/noise_control_file.h"
#include "platform/base/files.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using noise::NoiseControlSettings;

// Settings that the cases below start from and change one point at a time. The two positions
// differ, so swapped coordinates would show, and their decimals are exact in binary, so the
// printed digits are too. Fields not set here keep the initial values of NoiseControlSettings. The
// expected texts depend on those: interval 10, elevation mask 5, C/N0 mask 20, a cut of 24 hours
// and a production offset of 120 s.
NoiseControlSettings Defaults() {
    NoiseControlSettings s;
    s.sceneRow = 0;
    s.refStationRow = 0;
    s.initStationRow = 0;
    s.baseStation = "KORVANA";
    s.refLatitude = 22.5;
    s.refLongitude = 113.25;
    s.refHeight = 30.5;
    s.initLatitude = 22.75;
    s.initLongitude = 113.5;
    s.initHeight = -4.125;
    return s;
}

// A log whose first range observation is a RANGEA line of that week and second.
std::string RangeLog(const testsupport::TempFolder& dir, const char* name, int week, const char* seconds) {
    // The week is a number but the seconds are passed as text, so a test decides the exact digits
    // in the log, down to "604799.9999997". Calling it again with the same name in the same folder
    // replaces the earlier log.
    testsupport::LongHeader header;
    header.week = week;
    header.seconds = seconds;
    const std::string path = dir.file(name);
    testsupport::writeWholeFile(path, testsupport::LongHeaderLine("RANGEA", header, {"1", "4", "0", "21491230.859"}));
    return path;
}

// Writes control.txt and hands back its raw bytes, with the line ends untouched. Each call in one
// folder uses the same path, so a case following a longer file also shows that no old text is left
// behind. The check is EXPECT_TRUE because the fatal ASSERT macros cannot be used in a function
// that returns a value.
std::string Written(const testsupport::TempFolder& dir, const NoiseControlSettings& s, char code,
                    noise::ControlTimes* times = nullptr) {
    const std::string path = dir.file("control.txt");
    EXPECT_TRUE(noise::WriteNoiseControlFile(path, s, code, times));
    return testsupport::readWholeFile(path);
}

TEST(NoiseControlFile, LinesOnDiskByteForByte) {
    testsupport::TempFolder dir;
    struct Case {
        const char* name;
        NoiseControlSettings settings;
        char code;
        std::string expected;
    };
    // The six cases use each code from 0 to 5 once. Code 0 switches nothing off and every other
    // code switches off two systems: 1 BD2 and Gal, 2 Gps and Glo, 3 Glo and Gal, 4 Glo and BD2, 5
    // Gps and Gal. The lines keep the order Gps, Glo, BD2, Gal, and the whole file is compared, so
    // a change in order fails as well.
    std::vector<Case> cases;
    {
        // Scene row 0 writes the reference position. Both station rows are 0, and equal rows leave
        // out SetInitCoor even though the settings hold a different initial position.
        cases.push_back({"static scene, same station rows, code 4", Defaults(), '4',
                         "SetRefCoor 22.500000000 113.250000000 30.500000\r\n"
                         "SetMatchedInterval 10\r\n"
                         "SetEleMask 5.000000\r\n"
                         "SetElECNO 20.000000\r\n"
                         "SetUseGloInRTK false\r\n"
                         "SetUseBD2InRTK false\r\n"
                         "SETRECEIVERTYPE KORVANA\r\n"});
    }
    {
        // Initial row 1 against reference row 0 is what brings in SetInitCoor, directly after
        // SetRefCoor. The masks and the interval move off their initial values to show that they
        // are taken from the settings, and the station name is copied to the last line.
        NoiseControlSettings s = Defaults();
        s.initStationRow = 1;
        s.matchedInterval = 20;
        s.elevationMask = 12.5;
        s.cn0Mask = 35.25;
        s.baseStation = "TRIMBLE";
        cases.push_back({"station rows differ, code 1", s, '1',
                         "SetRefCoor 22.500000000 113.250000000 30.500000\r\n"
                         "SetInitCoor 22.750000000 113.500000000 -4.125000\r\n"
                         "SetMatchedInterval 20\r\n"
                         "SetEleMask 12.500000\r\n"
                         "SetElECNO 35.250000\r\n"
                         "SetUseBD2InRTK false\r\n"
                         "SetUseGalInRTK false\r\n"
                         "SETRECEIVERTYPE TRIMBLE\r\n"});
    }
    {
        // Scene row 1 leaves out both coordinate lines, although station rows 0 and 2 differ: the
        // scene is decided before the rows are compared.
        NoiseControlSettings s = Defaults();
        s.sceneRow = 1;
        s.refStationRow = 0;
        s.initStationRow = 2;
        s.rangeH = true;
        s.onlyRH = true;
        // The GLONASS PRN is left unset, so the line reads "5 200" with no placeholder between the
        // two numbers.
        s.gpsRefPrn = 5;
        s.bd2RefPrn = 200;
        cases.push_back({"dynamic scene, RH boxes, PRNs, code 0", s, '0',
                         "SetMatchedInterval 10\r\n"
                         "SetEleMask 5.000000\r\n"
                         "SetElECNO 20.000000\r\n"
                         "SETRANGEH\r\n"
                         "ONLYRANGEH\r\n"
                         "SETREFPRN 5 200\r\r\n"
                         "SETRECEIVERTYPE KORVANA\r\n"});
    }
    {
        // A scene without a selection (-1) gives no coordinate lines, just like row 1. Only row 0
        // does.
        NoiseControlSettings s = Defaults();
        s.sceneRow = -1;
        s.refStationRow = -1;
        s.initStationRow = -1;
        s.gpsRefPrn = 33;  // not valid: no PRN line
        // 40 lies within the GLONASS range while 160 is one below the first BDS number, so 40
        // stands alone on the line.
        s.gloRefPrn = 40;
        s.bd2RefPrn = 160;
        cases.push_back({"no scene row, codes 2 and 3", s, '2',
                         "SetMatchedInterval 10\r\n"
                         "SetEleMask 5.000000\r\n"
                         "SetElECNO 20.000000\r\n"
                         "SetUseGpsInRTK false\r\n"
                         "SetUseGloInRTK false\r\n"
                         "SETREFPRN 40\r\r\n"
                         "SETRECEIVERTYPE KORVANA\r\n"});
    }
    {
        // The scene stays at row 0, so SetRefCoor is written even with no station selected.
        // SetInitCoor is absent because -1 equals -1: the rows are compared with each other, not
        // checked for a valid selection.
        NoiseControlSettings s = Defaults();
        s.refStationRow = -1;
        s.initStationRow = -1;
        cases.push_back({"both stations without selection, code 5", s, '5',
                         "SetRefCoor 22.500000000 113.250000000 30.500000\r\n"
                         "SetMatchedInterval 10\r\n"
                         "SetEleMask 5.000000\r\n"
                         "SetElECNO 20.000000\r\n"
                         "SetUseGpsInRTK false\r\n"
                         "SetUseGalInRTK false\r\n"
                         "SETRECEIVERTYPE KORVANA\r\n"});
    }
    {
        NoiseControlSettings s = Defaults();
        s.sceneRow = 1;
        cases.push_back({"code 3", s, '3',
                         "SetMatchedInterval 10\r\nSetEleMask 5.000000\r\nSetElECNO 20.000000\r\n"
                         "SetUseGloInRTK false\r\nSetUseGalInRTK false\r\nSETRECEIVERTYPE KORVANA\r\n"});
    }
    for (const Case& c : cases) EXPECT_EQ(Written(dir, c.settings, c.code), c.expected) << c.name;
}

// The "SETREFPRN" line of control.txt for PRNs on and just beyond the ends of
// each system's range (GPS 1 to 32, GLONASS 38 to 61, BDS 161 to 223).
TEST(NoiseControlFile, ReferencePrnsAtBothEndsOfTheirRanges) {
    testsupport::TempFolder dir;
    struct Case {
        int gps, glo, bds;
        const char* line;  // "" for none
    };
    // The first four rows take all three systems to their lower and upper ends and then one step
    // past each. The mixed rows show that a PRN out of range drops only itself: 33, 61, 160 leaves
    // "SETREFPRN 61". With no valid PRN the whole line is missing, not written empty.
    const Case cases[] = {
        {1, 38, 161, "SETREFPRN 1 38 161\r\r\n"},
        {32, 61, 223, "SETREFPRN 32 61 223\r\r\n"},
        {0, 37, 160, ""},
        {33, 62, 224, ""},
        {33, 61, 160, "SETREFPRN 61\r\r\n"},
        {1, 62, 224, "SETREFPRN 1\r\r\n"},
        {0, 37, 223, "SETREFPRN 223\r\r\n"},
        {-1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // These cases have no name, so the three PRNs identify the one that failed.
        SCOPED_TRACE(testing::Message() << c.gps << " " << c.glo << " " << c.bds);
        NoiseControlSettings s = Defaults();
        s.gpsRefPrn = c.gps;
        s.gloRefPrn = c.glo;
        s.bd2RefPrn = c.bds;
        // Everything but the PRN line is fixed, which also pins its place between the system lines
        // and SETRECEIVERTYPE. The std::string around c.line is needed because two plain character
        // pointers cannot be added.
        EXPECT_EQ(Written(dir, s, '4'),
                  "SetRefCoor 22.500000000 113.250000000 30.500000\r\n"
                  "SetMatchedInterval 10\r\n"
                  "SetEleMask 5.000000\r\n"
                  "SetElECNO 20.000000\r\n"
                  "SetUseGloInRTK false\r\n"
                  "SetUseBD2InRTK false\r\n" +
                      std::string(c.line) + "SETRECEIVERTYPE KORVANA\r\n");
    }
}

// Only the time lines of a file, for the time rules.
std::string TimeLines(const std::string& file) {
    // Keeps lines in file order and with their CR LF, so the expected texts must contain "\r\n"
    // and a swapped start and end would fail. rfind with position 0 looks only at the start of the
    // line, which makes it a prefix test. A file without time lines gives an empty string.
    std::string lines;
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t end = file.find('\n', at);
        const std::string line = file.substr(at, end - at + 1);
        if (line.rfind("SetStartTime", 0) == 0 || line.rfind("SetEndTime", 0) == 0) lines += line;
        at = end + 1;
    }
    return lines;
}

TEST(NoiseControlFile, TimeRules) {
    testsupport::TempFolder dir;
    // The seconds are chosen around the week's length of 604800 s. The late log plus the
    // production offset of 120 s gives 604799.5, still inside its week, while the edge log holds
    // 604800 itself, which already counts as second 0 of week 2201.
    const std::string earlyLog = RangeLog(dir, "early.log", 2200, "1000.000");
    const std::string lateLog = RangeLog(dir, "late.log", 2200, "604679.500");
    const std::string edgeLog = RangeLog(dir, "edge.log", 2200, "604800.000");
    struct Case {
        const char* name;
        int startWeek;
        double startSeconds;
        int endWeek;
        double endSeconds;
        double cut;
        bool production;
        bool timeBox;
        std::string log;
        std::string expected;
    };
    // A cut other than 0 makes the end from the start and ignores the typed end. For example, 700
    // h is 2,520,000 s; added to 500,000 that is 3,020,000, or four weeks and 600,800 s. With cut
    // 0 the typed end is used, but the box "Time" without one, and production even with one, take
    // one hour. Typed week 0 means no start line, whereas a week 0 that comes from a log without a
    // time is still written.
    const Case cases[] = {
        {"typed start, cut 1 h crosses the week", 2300, 604000, 0, 0, 1, false, false, "",
         "SetStartTime 2300 604000.000000\r\nSetEndTime 2301 2800.000000\r\n"},
        {"typed start, cut 1 h ends exactly at the week's end", 2300, 601200, 0, 0, 1, false, false, "",
         "SetStartTime 2300 601200.000000\r\nSetEndTime 2301 0.000000\r\n"},
        {"typed start, cut 504 h: three weeks on", 2300, 0, 0, 0, 504, false, false, "",
         "SetStartTime 2300 0.000000\r\nSetEndTime 2303 0.000000\r\n"},
        {"typed start, cut 700 h: four weeks and more on", 2300, 500000, 0, 0, 700, false, false, "",
         "SetStartTime 2300 500000.000000\r\nSetEndTime 2304 600800.000000\r\n"},
        {"box Time, a first range time at 604800 s: the next week's start", 2300, 7, 0, 0, 0, false, true,
         edgeLog, "SetStartTime 2201 0.000000\r\nSetEndTime 2201 3600.000000\r\n"},
        {"typed end with the default cut: never written", 2300, 100, 2300, 900, 24, false, false, "",
         "SetStartTime 2300 100.000000\r\nSetEndTime 2300 86500.000000\r\n"},
        {"cut 0: the typed end", 2300, 100, 2301, 50.5, 0, false, false, "",
         "SetStartTime 2300 100.000000\r\nSetEndTime 2301 50.500000\r\n"},
        {"start week 0: no start, and with a cut no end", 0, 100, 2301, 50, 24, false, false, "", ""},
        {"start week 0, cut 0: the typed end alone", 0, 100, 2301, 50, 0, false, false, "",
         "SetEndTime 2301 50.000000\r\n"},
        {"box Time, cut 0, no typed end: one hour", 2300, 7, 0, 0, 0, false, true, earlyLog,
         "SetStartTime 2200 1000.000000\r\nSetEndTime 2200 4600.000000\r\n"},
        {"box Time, cut 0, typed end", 2300, 7, 2201, 9, 0, false, true, earlyLog,
         "SetStartTime 2200 1000.000000\r\nSetEndTime 2201 9.000000\r\n"},
        {"box Time with no rover log: week 0", 2300, 7, 0, 0, 2, false, true, "",
         "SetStartTime 0 0.000000\r\nSetEndTime 0 7200.000000\r\n"},
        {"production: offset lands half a second before the week's end", 0, 0, 0, 0, 24, true, false, lateLog,
         "SetStartTime 2200 604799.500000\r\nSetEndTime 2201 86399.500000\r\n"},
        {"production, cut 0: one hour", 5, 5, 5, 5, 0, true, true, earlyLog,
         "SetStartTime 2200 1120.000000\r\nSetEndTime 2200 4720.000000\r\n"},
        {"production with an unreadable log: the offset alone", 0, 0, 0, 0, 24, true, false,
         dir.file("missing.log"), "SetStartTime 0 120.000000\r\nSetEndTime 0 86520.000000\r\n"},
    };
    for (const Case& c : cases) {
        NoiseControlSettings s = Defaults();
        s.startWeek = c.startWeek;
        s.startSeconds = c.startSeconds;
        s.endWeek = c.endWeek;
        s.endSeconds = c.endSeconds;
        s.cutTimeHours = c.cut;
        s.production = c.production;
        // The same log goes into both log fields, so only the two flags decide which rule applies.
        // Where both are set, production wins: the expected start of 1120 contains the 120 s
        // offset, which the box "Time" does not add.
        s.firstMfgLog = c.log;
        s.timeBox = c.timeBox;
        s.timeLog = c.log;
        EXPECT_EQ(TimeLines(Written(dir, s, '0')), c.expected) << c.name;
    }
}

TEST(NoiseControlFile, ProductionStartFromARealLogAndTheStoredTimes) {
    GW_REQUIRE_SHARED_DATA(log, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    testsupport::TempFolder dir;
    NoiseControlSettings s = Defaults();
    s.production = true;
    s.firstMfgLog = log;
    // The struct must hold the same times as the file: 317088 + 120 = 317208, and one day later
    // 403608, both still in week 1761. Whole seconds are exact in a double, so plain equality is
    // enough.
    noise::ControlTimes times;
    // The first RANGEA line is of week 1761, second 317088.
    EXPECT_EQ(TimeLines(Written(dir, s, '4', &times)),
              "SetStartTime 1761 317208.000000\r\nSetEndTime 1761 403608.000000\r\n");
    EXPECT_EQ(times.startWeek, 1761);
    EXPECT_EQ(times.startSeconds, 317208.0);
    EXPECT_EQ(times.endWeek, 1761);
    EXPECT_EQ(times.endSeconds, 403608.0);
}

// A production start offset that takes the start before the start of its
// week moves it into the week before, as a start past the end of its week
// moves into the next; one that would take it before week 0 writes no file
// and says why.
TEST(NoiseControlFile, AProductionStartBeforeItsWeekMovesIntoTheWeekBefore) {
    testsupport::TempFolder dir;
    // The second log starts at week 1, second 100, which is 604,900 s after the start of week 0.
    // That makes -604900 the last offset that is accepted and -604901 the first that is refused.
    const std::string earlyLog = RangeLog(dir, "early.log", 2200, "1000.000");
    const std::string firstWeek = RangeLog(dir, "first.log", 1, "100.000");
    struct Case {
        const char* name;
        std::string log;
        int offset;
        std::string expected;
    };
    // Worked for the first case: 1000 - 1120 = -120, which is second 604680 of week 2199. A day
    // later is 691,080 s, so the end falls back into week 2200 at 86280. Start and end are each
    // brought into their own week.
    const Case cases[] = {
        {"two minutes before the week's start", earlyLog, -1120,
         "SetStartTime 2199 604680.000000\r\nSetEndTime 2200 86280.000000\r\n"},
        {"exactly at the week's start", earlyLog, -1000,
         "SetStartTime 2200 0.000000\r\nSetEndTime 2200 86400.000000\r\n"},
        {"ten thousand minutes back: a week and more", earlyLog, -600000,
         "SetStartTime 2199 5800.000000\r\nSetEndTime 2199 92200.000000\r\n"},
        {"a whole week back to the start of week 0", firstWeek, -604900,
         "SetStartTime 0 0.000000\r\nSetEndTime 0 86400.000000\r\n"},
    };
    for (const Case& c : cases) {
        NoiseControlSettings s = Defaults();
        s.production = true;
        s.firstMfgLog = c.log;
        s.mfgStartOffset = c.offset;
        EXPECT_EQ(TimeLines(Written(dir, s, '4')), c.expected) << c.name;
    }
    // The message must name the log, the offset and the first range time with three decimals. A
    // missing log counts as week 0, second 0, so even -60 is refused, while the usual offset of
    // +120 on such a log still writes a file.
    const struct {
        const char* name;
        std::string log;
        int offset;
        const char* reason;
    } refused[] = {
        {"one second before week 0", firstWeek, -604901,
         "the start offset of -604901 s puts the start time before GPS week 0 (the first range time is week 1, "
         "100.000 s)"},
        {"a log without range records: week 0", dir.file("missing.log"), -60,
         "the start offset of -60 s puts the start time before GPS week 0 (the first range time is week 0, 0.000 s)"},
    };
    for (const auto& c : refused) {
        NoiseControlSettings s = Defaults();
        s.production = true;
        s.firstMfgLog = c.log;
        s.mfgStartOffset = c.offset;
        // Each refused case has a path of its own, so the check that no file exists cannot be
        // upset by another case.
        const std::string path = dir.file(std::string(c.name) + ".txt");
        noise::ControlTimes times;
        EXPECT_FALSE(noise::WriteNoiseControlFile(path, s, '4', &times)) << c.name;
        EXPECT_EQ(times.problem, "Cannot write the control files of " + c.log + ": " + c.reason) << c.name;
        EXPECT_FALSE(platform::pathExists(path)) << c.name;
    }
}

// A production start at any edge of a week, by any number of weeks forward
// or back: the seconds always land in [0, 604800) of the week they fall in,
// and the end made from the start (one day on) alike.
TEST(NoiseControlFile, AProductionStartIsInItsWeekAtEveryWeekEdge) {
    testsupport::TempFolder dir;
    struct Case {
        const char* name;
        const char* seconds;
        int offset;
        std::string expected;
    };
    // Offsets of several weeks need more than a single step of one week: 1000 + 1,800,000 is
    // 1,801,000 s, two weeks and 591,400 s. The cases ending in 9999997 need the rounding to six
    // decimals to come before the split into weeks, otherwise the text would read 604800.000000.
    const Case cases[] = {
        {"half a second before the week's end, no offset", "604799.500", 0,
         "SetStartTime 2200 604799.500000\r\nSetEndTime 2201 86399.500000\r\n"},
        {"the week's last whole second and a minute", "604799.000", 60,
         "SetStartTime 2201 59.000000\r\nSetEndTime 2201 86459.000000\r\n"},
        {"30000 minutes on: two weeks and more", "1000.000", 1800000,
         "SetStartTime 2202 591400.000000\r\nSetEndTime 2203 73000.000000\r\n"},
        {"30000 minutes back: three weeks less a little", "1000.000", -1800000,
         "SetStartTime 2197 15400.000000\r\nSetEndTime 2197 101800.000000\r\n"},
        {"the week's last whole second and one more: exactly the week's end", "604799.000", 1,
         "SetStartTime 2201 0.000000\r\nSetEndTime 2201 86400.000000\r\n"},
        {"three whole weeks on", "1000.000", 1814400,
         "SetStartTime 2203 1000.000000\r\nSetEndTime 2203 87400.000000\r\n"},
        {"five weeks and a second on, onto a week's end", "604799.000", 3024001,
         "SetStartTime 2206 0.000000\r\nSetEndTime 2206 86400.000000\r\n"},
        {"ten weeks and a day on", "1000.000", 6134400,
         "SetStartTime 2210 87400.000000\r\nSetEndTime 2210 173800.000000\r\n"},
        {"three weeks and the rest of the week back, onto a week's start", "1000.000", -1815400,
         "SetStartTime 2197 0.000000\r\nSetEndTime 2197 86400.000000\r\n"},
        // Written to the microsecond: below half of one under the week's end
        // is the next week's start, never 604800 s of its own week.
        {"three tenths of a microsecond before the week's end", "604799.9999997", 0,
         "SetStartTime 2201 0.000000\r\nSetEndTime 2201 86400.000000\r\n"},
        {"three microseconds before the week's end", "604799.999997", 0,
         "SetStartTime 2200 604799.999997\r\nSetEndTime 2201 86399.999997\r\n"},
        {"a week on, three tenths of a microsecond before its end", "604799.9999997", 604800,
         "SetStartTime 2202 0.000000\r\nSetEndTime 2202 86400.000000\r\n"},
    };
    for (const Case& c : cases) {
        NoiseControlSettings s = Defaults();
        s.production = true;
        s.firstMfgLog = RangeLog(dir, "first.log", 2200, c.seconds);
        s.mfgStartOffset = c.offset;
        noise::ControlTimes times;
        EXPECT_EQ(TimeLines(Written(dir, s, '4', &times)), c.expected) << c.name;
        // The stored numbers are checked apart from the text. The range is half open: 0 is
        // allowed, 604800 is not.
        EXPECT_GE(times.startSeconds, 0.0) << c.name;
        EXPECT_LT(times.startSeconds, 604800.0) << c.name;
        EXPECT_GE(times.endSeconds, 0.0) << c.name;
        EXPECT_LT(times.endSeconds, 604800.0) << c.name;
    }
}

// The log the start time is taken from is scanned at its head and tail; a
// scan whose reads fail (the failing-read library preloaded, so in a copy of
// this test program of its own) gives no time: no control file is written,
// none with a start of week 0, and the loss is named in the words of every
// reader of a log, for a production job and for the box "Time".
TEST(NoiseControlFile, AStartTimeLogThatIsNotReadWholeWritesNoFile) {
    testsupport::TempFolder dir;
    // Longer than the scan's window of 1,024,000 bytes: a head and a tail
    // pass, and the reads fail in the tail.
    testsupport::LongHeader header;
    header.week = 2200;
    header.seconds = "1000.000";
    const std::string line = testsupport::LongHeaderLine("RANGEA", header, {"1", "4", "0", "21491230.859"});
    std::string bytes;
    while (bytes.size() < 2200000) bytes += line;
    const std::string log = dir.file("long.log");
    testsupport::writeWholeFile(log, bytes);
    // The variable is set only in the copy started at the end of this test, and holds the path of
    // the log whose reads fail there. That copy runs this branch alone.
    if (const char* failing = std::getenv("GW_CONTROL_FAILING_LOG"); failing != nullptr) {
        const std::string lost = "Cannot read all of the log " + std::string(failing) + ": input/output error";
        GPSTime first;
        GPSTime last;
        LogScanEnd ended;
        // The scan is checked by itself first: the log opens, and only then do its reads fail with
        // EIO. This keeps a failed read apart from a log that cannot be opened, which counts as
        // week 0 instead.
        ScanLogTimeSpan(failing, first, last, &ended);
        EXPECT_TRUE(ended.opened);
        EXPECT_EQ(ended.read, platform::ReadEnd::Failed);
        EXPECT_EQ(ended.error, EIO);
        // One pass takes the start from firstMfgLog and the other from timeLog. Both must give the
        // same message, without the "Cannot write the control files" wording used for a refused
        // offset.
        for (const bool production : {true, false}) {
            NoiseControlSettings s = Defaults();
            s.production = production;
            s.firstMfgLog = failing;
            s.timeBox = !production;
            s.timeLog = failing;
            const std::string path = dir.file(production ? "production.txt" : "time.txt");
            noise::ControlTimes times;
            EXPECT_FALSE(noise::WriteNoiseControlFile(path, s, '4', &times)) << production;
            EXPECT_EQ(times.problem, lost) << production;
            EXPECT_FALSE(platform::pathExists(path)) << production;
        }
        // Without this return the copy would go on to start a further copy of itself.
        return;
    }
    // The same log without the failure is read whole and gives a start of 1000 + 120 = 1120, so
    // the refusal in the copy comes from the failed reads and not from the log's content.
    GPSTime first;
    GPSTime last;
    LogScanEnd ended;
    ScanLogTimeSpan(log, first, last, &ended);
    EXPECT_EQ(ended.read, platform::ReadEnd::Whole);
    EXPECT_EQ(first.week, 2200);
    EXPECT_EQ(last.week, 2200);
    NoiseControlSettings s = Defaults();
    s.production = true;
    s.firstMfgLog = log;
    EXPECT_EQ(TimeLines(Written(dir, s, '4')), "SetStartTime 2200 1120.000000\r\nSetEndTime 2200 87520.000000\r\n");

    // The test name is passed as text and must be changed together with the TEST line. The
    // position 50,000 bytes before the end lies well inside the last 1,024,000 bytes, so the head
    // is read without trouble. The text in told is shown if the copy does not pass.
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("NoiseControlFile.AStartTimeLogThatIsNotReadWholeWritesNoFile",
                                                    log, static_cast<long long>(bytes.size() - 50000),
                                                    "GW_CONTROL_FAILING_LOG", told))
        << told;
}

TEST(NoiseControlFile, AFileThatCannotBeMadeIsReported) {
    testsupport::TempFolder dir;
    // The folder in the path is never made, so the file cannot be created. No ControlTimes is
    // passed either, so the return value alone has to report the failure.
    EXPECT_FALSE(noise::WriteNoiseControlFile(dir.file("no such folder/control.txt"), Defaults(), '4'));
}

}  // namespace
