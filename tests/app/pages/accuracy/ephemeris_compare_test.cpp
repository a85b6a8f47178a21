/*
 * Tests the comparison of two ephemeris listings and the run that produces and compares them for
 * two logs. The first part writes small listings, calls WriteEphemerisDiff and checks the result
 * file against literal texts and against a slower second reading of the same rules. The second
 * part builds a folder with logs and a recording plotter, calls RunCompareEphemeris with hooks in
 * place of the engine, and reads back the folders, batch files, plotter record and result files.
 * The plotter gets its paths through environment variables, which must be set before the run and
 * are cleared afterwards. The last test uses the real engine on shared logs.
 */
#include "app/pages/accuracy/ephemeris_compare.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/pages/accuracy/static_engine_binding.h"
#include "app/shell/file_util.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

// One listing line of 32 blank-separated fields: week, time, satellite number
// in field 5, every other field a distinct real unless overridden.
std::string ListingLine(int week, const std::string& time, int satellite, const std::map<int, std::string>& fields = {}) {
    // Field i defaults to i followed by ".25e-03", so field 3 is "3.25e-03" and field 12 is
    // "12.25e-03". Since no two defaults are equal, reading a wrong column shows up as a
    // difference.
    std::string line;
    for (int i = 0; i < 32; ++i) {
        std::string value;
        if (i == 0) value = std::to_string(week);
        else if (i == 1) value = time;
        else if (i == 5) value = std::to_string(satellite);
        else value = std::to_string(i) + ".25e-03";
        // Overrides come last and can replace any field, including week, time and satellite
        // number. Indexes of 32 and above have no effect.
        if (const auto it = fields.find(i); it != fields.end()) value = it->second;
        line += (i == 0 ? "" : " ") + value;
    }
    return line + "\n";
}

// The comparison as a reader that takes every field through CFileUtil would
// do it: line counts by CountLines, fields by ReadTableCell, the second
// listing searched from its first line for every line of the first.
std::string DiffThroughTableCells(const std::string& first, const std::string& second) {
    // Keeps nothing open or sorted between lookups: each cell is fetched again by path, row and
    // column. That is slow but simple, which makes it a useful second opinion on
    // WriteEphemerisDiff.
    CFileUtil util;
    const std::int64_t count1 = util.CountLines(first.c_str());
    const std::int64_t count2 = util.CountLines(second.c_str());
    // A negative count for either listing, or two empty listings, gives no records. If just one is
    // empty the loops below handle it: with count2 at 0 the search ends at once with k == count2.
    if (count1 < 0 || count2 < 0 || (count1 == 0 && count2 == 0)) return "";
    const auto cell = [&](const std::string& path, std::int64_t row, int column) {
        return std::string(util.ReadTableCell(path.c_str(), static_cast<int>(row), column, " ").GetString());
    };
    std::string out;
    for (std::int64_t i = 0; i < count1; ++i) {
        const int week = std::atoi(cell(first, i, 0).c_str());
        const double time = std::atof(cell(first, i, 1).c_str());
        std::int64_t k = 0;
        for (; k < count2; ++k) {
            // Week and time must each reach the wanted value on the same line. For week 2449, time
            // 7200, a line "2450 100" is passed over because 100 is below 7200, although its week
            // is later. A time of "nan" satisfies no comparison, so it neither stops the search
            // nor finds a line.
            if (std::atoi(cell(second, k, 0).c_str()) >= week && std::atof(cell(second, k, 1).c_str()) >= time) break;
        }
        // The search stops at the first line that is not too early, and that line must then match
        // exactly. If it stops at 14400 while 7200 is wanted, the epoch is skipped, even when 7200
        // follows further down.
        if (k == count2 || std::atoi(cell(second, k, 0).c_str()) != week ||
            std::atof(cell(second, k, 1).c_str()) != time) {
            continue;
        }
        // The satellite number comes from the first listing alone and selects the columns to
        // compare; the number in the second listing is not looked at.
        const int sat = std::atoi(cell(first, i, 5).c_str());
        std::vector<int> reals;
        std::vector<int> integers;
        // Numbers 1 to 32 and 161 to 197 share eight columns and differ in the ninth, 29 against
        // 30. Numbers 38 to 61 have their own set, with 9 and 24 compared as integers. Numbers
        // outside these ranges are skipped.
        if (sat >= 1 && sat <= 32) reals = {3, 12, 13, 14, 20, 24, 25, 28, 29};
        else if (sat >= 161 && sat <= 197) reals = {3, 12, 13, 14, 20, 24, 25, 28, 30};
        else if (sat >= 38 && sat <= 61) reals = {3, 12, 14, 21, 23}, integers = {9, 24};
        else continue;
        bool differs = false;
        // atoi stops at the first character that is not part of an integer, so "5.7" and "5.2" are
        // both 5 and count as equal, as do "12abc" and "12".
        for (const int c : integers) differs |= std::atoi(cell(first, i, c).c_str()) != std::atoi(cell(second, k, c).c_str());
        for (const int c : reals) differs |= std::atof(cell(first, i, c).c_str()) != std::atof(cell(second, k, c).c_str());
        if (!differs) continue;
        char record[400];
        // A four-digit week gives exactly 15 characters: 4 for the week, 1 for the comma and 10
        // for the time, as in "2449,  7200.000". No separator or line end follows, so records
        // stand back to back.
        std::snprintf(record, sizeof record, "%i,%10.3f", week, time);
        out += record;
    }
    return out;
}

// One row of the listing table. A listing that is absent and one that is empty are different
// inputs: nullopt leaves the file unwritten, while "" creates it with no bytes.
struct DiffCase {
    const char* what;
    std::optional<std::string> first;   // nothing: the file does not exist
    std::optional<std::string> second;
    std::optional<std::string> result;  // nothing: no result file
};

// Two epochs of satellite 5, a number whose compared fields include 3, 12, 14, 28 and 29. Most
// rows below compare this listing, or a variation of it, with a second one.
const std::string kA = ListingLine(2449, "7200.0", 5) + ListingLine(2449, "14400.0", 5);

// Rows pair an input with the literal result text. In the tab row, "0\t7" stays one field, so
// field 3 is 1 against 2 and field 5 is still satellite 5; splitting at the tab would move 0 into
// field 5 and lose the record. In the row without a final line feed, the first listing counts two
// lines, so its epoch 21600 is not compared.
const DiffCase kDiffCases[] = {
    {"identical listings", kA, kA, std::nullopt},
    {"one differing field gives one record", kA,
     ListingLine(2449, "7200.0", 5, {{3, "9.5"}}) + ListingLine(2449, "14400.0", 5), "2449,  7200.000"},
    {"two differing epochs are written back to back",
     kA, ListingLine(2449, "7200.0", 5, {{12, "1"}}) + ListingLine(2449, "14400.0", 5, {{29, "-1"}}),
     "2449,  7200.0002449, 14400.000"},
    {"the first listing's epoch is written", ListingLine(2449, "7200.0004", 7),
     ListingLine(2449, "7200.0004", 7, {{28, "0"}}), "2449,  7200.000"},
    {"an epoch without exact counterpart writes nothing", ListingLine(2449, "7200", 5),
     ListingLine(2449, "7200.5", 5, {{3, "9"}}), std::nullopt},
    {"an unsorted second listing hides a match", ListingLine(2449, "7200", 5),
     ListingLine(2449, "14400", 5, {{3, "9"}}) + ListingLine(2449, "7200", 5, {{3, "9"}}), std::nullopt},
    {"a later week with an earlier time is passed over", ListingLine(2449, "7200", 5),
     ListingLine(2450, "100", 5) + ListingLine(2449, "7200", 5, {{3, "9"}}), "2449,  7200.000"},
    {"reals compare as numbers, not as texts", ListingLine(2449, "7200", 5, {{3, "1.0e-09"}}),
     ListingLine(2449, "7200.000", 5, {{3, "0.000000001"}}), std::nullopt},
    {"GLONASS field 9 compares as an integer", ListingLine(2449, "7200", 45, {{9, "5.7"}}),
     ListingLine(2449, "7200", 45, {{9, "5.2"}}), std::nullopt},
    {"GLONASS field 24 compares as an integer", ListingLine(2449, "7200", 45, {{24, "12abc"}}),
     ListingLine(2449, "7200", 45, {{24, "12"}}), std::nullopt},
    {"GLONASS integer field that differs", ListingLine(2449, "7200", 45, {{24, "12"}}),
     ListingLine(2449, "7200", 45, {{24, "13"}}), "2449,  7200.000"},
    {"missing first listing", std::nullopt, kA, std::nullopt},
    {"missing second listing", kA, std::nullopt, std::nullopt},
    {"empty listings", "", "", std::nullopt},
    {"empty second listing", kA, "", std::nullopt},
    {"a last line without line feed takes no part", kA + "2449 21600.0 0 1 0 5",
     kA + "2449 21600.0 0 9 0 5\n", std::nullopt},
    {"lines ending in CR LF", platform::toTextModeBytes(kA),
     platform::toTextModeBytes(ListingLine(2449, "7200.0", 5) + ListingLine(2449, "14400.0", 5, {{14, "7"}})),
     "2449, 14400.000"},
    {"leading and repeated blanks are dropped, a tab is not a separator",
     "  2449   7200.0 0  1 0 5\n2449 14400.0 0\t7 1 0 5\n", "2449 7200.0 0 2 0 5\n2449 14400.0 0 2 0 5\n",
     "2449,  7200.0002449, 14400.000"},
    {"a missing field reads as zero", "2449 7200.0 0 0.0 0 5\n", "2449 7200.0 0\n", std::nullopt},
};

TEST(WriteEphemerisDiff, TableOfListings) {
    for (const DiffCase& c : kDiffCases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row is needed because records are appended to an existing result;
        // a shared one would carry text from row to row.
        testsupport::TempFolder dir;
        const std::string first = dir.file("first.txt");
        const std::string second = dir.file("second.txt");
        const std::string result = dir.file("Result5.txt");
        if (c.first) testsupport::writeWholeFile(first, *c.first);
        if (c.second) testsupport::writeWholeFile(second, *c.second);
        const int records = WriteEphemerisDiff(result, first, second);
        // The file must exist exactly when records are expected: a comparison without differences
        // must not leave an empty result behind. ASSERT stops here, since reading a missing file
        // below would tell nothing.
        ASSERT_EQ(platform::fileExists(result), c.result.has_value());
        if (c.result) {
            EXPECT_EQ(testsupport::readWholeFile(result), *c.result);
            // Ties the returned count to the text at 15 characters a record: two records of week
            // 2449 make 30.
            EXPECT_EQ(records * 15, static_cast<int>(c.result->size()));
        }
        // The same bytes as a reader that takes every field through the table-cell reader.
        EXPECT_EQ(c.result.value_or(""), DiffThroughTableCells(first, second));
    }
}

// Which satellite numbers are compared, and on which fields.
TEST(WriteEphemerisDiff, SystemsAndTheirFields) {
    struct Row {
        int satellite;
        int field;
        bool written;
    };
    // The rows take both ends of each compared range and the numbers just outside: 32 and 33, 37
    // and 38, 61 and 62, 160 and 161, 197 and 198. Others change a field that the system leaves
    // out, such as 30 for satellite 1 or 29 for satellite 197.
    const Row rows[] = {
        {1, 29, true},    {32, 3, true},    {1, 30, false},   {33, 3, false},  {37, 29, false},
        {38, 9, true},    {61, 23, true},   {45, 13, false},  {45, 21, true},  {62, 3, false},
        {100, 3, false},  {160, 3, false},  {161, 30, true},  {197, 30, true}, {197, 29, false},
        {198, 3, false},  {0, 3, false},    {5, 4, false},    {170, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "satellite " << row.satellite << " field " << row.field);
        testsupport::TempFolder dir;
        testsupport::writeWholeFile(dir.file("a.txt"), ListingLine(2449, "3600", row.satellite));
        // "77" differs from each default, read as a real or as an integer; field 9, for example,
        // goes from 9 to 77. So an unwritten result means that the field was not compared.
        testsupport::writeWholeFile(dir.file("b.txt"), ListingLine(2449, "3600", row.satellite, {{row.field, "77"}}));
        WriteEphemerisDiff(dir.file("r.txt"), dir.file("a.txt"), dir.file("b.txt"));
        EXPECT_EQ(platform::fileExists(dir.file("r.txt")), row.written);
    }
}

// Listings in no particular order, with repeated epochs, weeks that go back
// and times that fall within a week: the same records as the reader that
// takes every field through the table-cell reader.
TEST(WriteEphemerisDiff, ShuffledListingsMatchTheTableCellReader) {
    // A fixed seed repeats the same listings on each run with the same C library, so a failing
    // round can be reproduced.
    std::srand(12);
    // Some texts differ but are equal as numbers: "60" and "60.0", "0" and "-0". "1e3" is 1000,
    // and "nan" never matches, not even itself.
    const char* times[] = {"0", "60", "60.0", "120", "7200", "-0", "nan", "1e3"};
    // These texts separate the two number readings: ".1e1" is 1 as a real but 0 as an integer, and
    // "0x1" likewise. "-", "x1" and the vertical tab hold no number and read as 0.
    const char* cells[] = {"0", "1", "1.0", "\v", "+1", ".1e1", "-", "x1", "0x1", "inf"};
    const auto listing = [&](int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i) {
            // Three weeks, 2448 to 2450, and satellites 5 or 40, one from each kind of field list.
            // Field 3 is a real for both, while field 9 counts just for 40, as an integer.
            text += ListingLine(2448 + std::rand() % 3, times[std::rand() % 8], 5 + 35 * (std::rand() % 2),
                                {{3, cells[std::rand() % 10]}, {9, cells[std::rand() % 10]}});
        }
        return text;
    };
    int roundsWithRecords = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        testsupport::TempFolder dir;
        // The sizes run from 1 to 9 lines here and from 1 to 7 below, so the listings are often of
        // unequal length and either one can be the longer.
        testsupport::writeWholeFile(dir.file("a.txt"), listing(1 + round % 9));
        testsupport::writeWholeFile(dir.file("b.txt"), listing(1 + round % 7));
        WriteEphemerisDiff(dir.file("r.txt"), dir.file("a.txt"), dir.file("b.txt"));
        const std::string expected = DiffThroughTableCells(dir.file("a.txt"), dir.file("b.txt"));
        // A missing result file counts as empty text, because the reader used for comparison
        // returns "" when there is nothing to record.
        EXPECT_EQ(platform::fileExists(dir.file("r.txt")) ? testsupport::readWholeFile(dir.file("r.txt")) : "", expected);
        roundsWithRecords += expected.empty() ? 0 : 1;
    }
    // Some rounds write records and some do not.
    EXPECT_GT(roundsWithRecords, 5);
    // Together with the lower bound this keeps the test meaningful: if no round, or each round,
    // produced records, agreement would cover one side of the behaviour only.
    EXPECT_LT(roundsWithRecords, 40);
}

// A result file already present is extended and not replaced. The return value counts the records
// of this call, so it is 1 although the file also holds "old".
TEST(WriteEphemerisDiff, RecordsAreAppendedToAnExistingResult) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("a.txt"), ListingLine(2449, "60", 3));
    testsupport::writeWholeFile(dir.file("b.txt"), ListingLine(2449, "60", 3, {{3, "1"}}));
    testsupport::writeWholeFile(dir.file("r.txt"), "old");
    EXPECT_EQ(WriteEphemerisDiff(dir.file("r.txt"), dir.file("a.txt"), dir.file("b.txt")), 1);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("r.txt")), "old2449,    60.000");
}


// ---------------------------------------------------------------------------
// The comparison run.

constexpr const char* kRecordVariable = "GW_STAND_IN_PLOTTER_RECORD";
// Holds the folder in which CompareBench::Listing puts the prepared listings, one subfolder per
// log name. It travels by environment because the plotter's arguments are themselves under test.
constexpr const char* kListingsVariable = "GW_STAND_IN_PLOTTER_LISTINGS";
// Set by the test that needs both plots under way at once. Its value is a folder and a count
// joined by a colon, as in "meet:2" after the bench path.
constexpr const char* kMeetVariable = "GW_STAND_IN_PLOTTER_MEET";

// Empty parts between separators are kept, but a separator at the end adds no empty part, and an
// empty line gives no parts at all.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// A working folder with "EXE/Zembrik.exe" (this test program, which acts as
// the recording stand-in plotter when started under that name) and a log
// folder whose name holds blanks, "%", "$" and backticks.
struct CompareBench {
    // Declared first because the paths below are built from it while the members are initialised.
    testsupport::TempFolder dir;
    // The name is hostile to a shell and to a batch file on purpose: an unquoted or expanded path
    // would lead to another folder, and the comparisons with literal paths would fail.
    std::string logs = dir.file("logs $HOME `id` %PATH%");
    std::string record = dir.file("plotter-record.txt");
    std::string listings = dir.file("listings");
    StaticRunSettings settings;
    // The words of each extract call in call order; tests read from it which logs were extracted
    // and with which options.
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> statuses;

    // Without a plotter the settings still name EXE/Zembrik.exe, which then does not exist; the
    // tests of refusals and of the missing program use this.
    explicit CompareBench(bool withPlotter = true) {
        platform::createFolder(dir.file("EXE"));
        platform::createFolder(logs);
        platform::createFolder(listings);
        if (withPlotter) {
            char self[4096] = {};
            // readlink does not end the text with a zero. Reading one byte less than the buffer
            // holds leaves the last zero of the initialised array in place.
            const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
            EXPECT_GT(n, 0);
            EXPECT_EQ(symlink(self, dir.file("EXE/Zembrik.exe").c_str()), 0);
        }
        for (const char* name : {"a.log", "b c.log", "third.log"}) {
            testsupport::writeWholeFile(logs + "/" + name, "#GPSEPHEMA fixture\n");
        }
        // Child processes inherit the environment, so these must be set before a run starts a
        // plot. They are process-wide, hence only one bench may be in use at a time.
        setenv(kRecordVariable, record.c_str(), 1);
        setenv(kListingsVariable, listings.c_str(), 1);
        settings = SettingsIn(dir.path(), logs);
    }
    // The run's settings for the bench folder `folder` with its logs in `logs`
    // (also for a child program that finds them by a path it was given).
    static StaticRunSettings SettingsIn(const std::string& folder, const std::string& logs) {
        StaticRunSettings settings;
        // The two logs carry different process choices, yet both are compared: the tests expect
        // the run to depend on the board type and not on this value. "b c" puts a blank into
        // folder names and plot arguments.
        settings.logs = {{logs + "/", "a", logs + "/a.log", kBoardKorvana, kProcessCompareEphemeris},
                         {logs + "/", "b c", logs + "/b c.log", kBoardKorvana, kProcessAccuracy}};
        settings.lastPath = logs + "/b c.log";
        settings.lastExtension = ".log";
        settings.master = {31.5, 121.25, 10};
        settings.slave = {-33.5, -70.125, -2.5};
        // The time text becomes part of the names that tests look for: the folder
        // "CompareEphem101500" and the batch file "RTKSPlot101500.bat".
        settings.timeText = "101500";
        settings.plotToolPath = folder + "/EXE/Zembrik.exe";
        return settings;
    }
    // Also clears the variable that just one test sets; unsetting one that is absent does no harm.
    // Left set, it would make plots of later tests wait for a partner.
    ~CompareBench() {
        unsetenv(kRecordVariable);
        unsetenv(kListingsVariable);
        unsetenv(kMeetVariable);
    }

    // The hooks hold a pointer to this bench, so the bench must outlive them. The extraction hook
    // writes a small table into the output folder, words[0], notes the words and returns an empty
    // list, meaning that nothing was lost.
    StaticRunHooks Hooks() {
        StaticRunHooks hooks;
        hooks.extract = [this](const std::vector<std::string>& words, int) {
            testsupport::writeWholeFile(words[0] + "/gpsephema.txt", "table");
            calls.push_back(words);
            return std::vector<std::string>{};
        };
        hooks.status = [this](const std::string& s) { statuses.push_back(s); };
        return hooks;
    }

    // Writes the listing under the log's name and the satellite number, such as "b c/Sat_197.txt".
    // Call it before the run, as the plots need it then.
    void Listing(const std::string& logName, int satellite, const std::string& text) {
        platform::createFolderTree(listings + "/" + logName);
        testsupport::writeWholeFile(listings + "/" + logName + "/Sat_" + std::to_string(satellite) + ".txt", text);
    }

    // Each recorded run is one line with fields joined by the unit separator, so blanks in paths
    // stay inside a field. The tests use fields 0 and 1 as start and end, 2 as the working folder
    // and the rest as arguments. No record file means no runs.
    std::vector<std::vector<std::string>> PlotterRuns() const {
        std::vector<std::vector<std::string>> runs;
        if (!platform::fileExists(record)) return runs;
        std::istringstream in(testsupport::readWholeFile(record));
        for (std::string line; std::getline(in, line);) runs.push_back(Split(line, '\x1f'));
        return runs;
    }
};

TEST(RunCompareEphemeris, RefusalsLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::function<void(StaticRunSettings&)> change;
        const char* message;
        bool clearList;
    };
    // Each row spoils one thing in otherwise valid settings, so the message belongs to that fault.
    // The list is to be cleared just for a wrong board type; the other refusals leave the chosen
    // logs in place.
    const Case cases[] = {
        {"degrees-minutes-seconds shown", [](StaticRunSettings& s) { s.transferState = 1; },
         "Please click transfer button, transfer the value to original", false},
        {"no log added", [](StaticRunSettings& s) { s.lastPath.clear(); }, "Please Choose ASCII File Firstly!", false},
        {"one log", [](StaticRunSettings& s) { s.logs.pop_back(); }, "Please make sure you have choose 2 files!", false},
        {"first log not Korvana", [](StaticRunSettings& s) { s.logs[0].boardType = kBoardNovatel; },
         "Please make sure the board type is korvana!", true},
        {"second log not Korvana", [](StaticRunSettings& s) { s.logs[1].boardType = kBoardGga; },
         "Please make sure the board type is korvana!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareBench bench(false);
        c.change(bench.settings);
        ExtractionState state;
        const EphemerisCompareResult r = RunCompareEphemeris(bench.settings, bench.Hooks(), state);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.clearList, c.clearList);
        EXPECT_TRUE(bench.calls.empty());
        EXPECT_TRUE(bench.statuses.empty());
        // The settings are checked before any folder is made, so a refused run leaves no empty run
        // folder beside the user's logs.
        EXPECT_FALSE(platform::folderExists(bench.logs + "/CompareEphem101500"));
    }
}

// The run folder takes the save folder, else the typed one, else the first
// log's folder; "ChangePath" and "PPP" take no part. A missing plotting
// program is told, and the run still ends.
TEST(RunCompareEphemeris, RunFolderAndMissingPlotter) {
    struct Case {
        const char* saveFolder;
        const char* saveFolderEdit;
        const char* expected;  // below the bench's folder
    };
    const Case cases[] = {
        {"chosen", "typed", "chosen/CompareEphem101500"},
        {"", "typed", "typed/CompareEphem101500"},
        {"", "", "logs $HOME `id` %PATH%/CompareEphem101500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CompareBench bench(false);
        // Creates each folder that is named. In the first row both "chosen" and "typed" exist, so
        // the outcome shows precedence and not which folder happens to be there.
        for (const char* folder : {c.saveFolder, c.saveFolderEdit}) {
            if (*folder != '\0') platform::createFolder(bench.dir.file(folder));
        }
        bench.settings.saveFolder = *c.saveFolder ? bench.dir.file(c.saveFolder) : "";
        bench.settings.saveFolderEdit = *c.saveFolderEdit ? bench.dir.file(c.saveFolderEdit) : "";
        bench.settings.changePath = "other";
        bench.settings.ppp = true;
        ExtractionState state;
        testing::internal::CaptureStderr();
        const EphemerisCompareResult r = RunCompareEphemeris(bench.settings, bench.Hooks(), state);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.runFolder, bench.dir.file(c.expected));
        EXPECT_TRUE(platform::folderExists(r.runFolder));
        // Extraction does not depend on the plotter: both logs are still extracted when the
        // program is missing.
        EXPECT_EQ(bench.calls.size(), 2u);
        EXPECT_NE(err.find("Plotting program not found: " + bench.settings.plotToolPath), std::string::npos);
        // The status text stays exactly; the missing program is told beside it.
        EXPECT_EQ(bench.statuses, (std::vector<std::string>{"Status:Processing", "Status:Finished"}));
        EXPECT_EQ(r.notices, (std::vector<std::string>{"Plotting program not found: " + bench.settings.plotToolPath}));
        EXPECT_TRUE(r.clearList);
        // Without plots there are no listings, so no satellite is compared.
        EXPECT_TRUE(r.comparedSatellites.empty());
        EXPECT_FALSE(platform::fileExists(r.logs[0].outFolder + "/Zembrik.exe"));
    }
}

// Every listed log gets its folder, program copy, "realvalue.txt" and log
// copy; only the first two are extracted and plotted.
TEST(RunCompareEphemeris, ThreeLogsOnlyTheFirstTwoExtracted) {
    CompareBench bench;
    // The third log has a board type that is refused in the first two places. The run succeeding
    // shows that the board check covers the first two logs alone.
    bench.settings.logs.push_back({bench.logs + "/", "third", bench.logs + "/third.log", kBoardNovatel, kProcessArtk});
    bench.settings.copyAscii = true;
    const std::string run = bench.logs + "/CompareEphem101500";
    ASSERT_TRUE(platform::createFolderTree(run + "/third"));
    // Puts a file in the place of the program copy beforehand. It must survive the run, which
    // shows that an existing copy is not overwritten.
    testsupport::writeWholeFile(run + "/third/Zembrik.exe", "older copy");
    ExtractionState state;
    const EphemerisCompareResult r = RunCompareEphemeris(bench.settings, bench.Hooks(), state);
    ASSERT_FALSE(r.refused);
    ASSERT_EQ(r.logs.size(), 3u);
    const std::string outs[] = {run + "/a", run + "/b c", run + "/third"};
    const char* names[] = {"a", "b c", "third"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(outs[i]);
        EXPECT_EQ(r.logs[i].outFolder, outs[i]);
        // First the master position, then the slave, one per line: two values with nine decimals
        // and a third with six, so 31.5 is written as "31.500000000" and 10 as "10.000000".
        EXPECT_EQ(testsupport::readWholeFile(outs[i] + "/realvalue.txt"),
                  "31.500000000,121.250000000,10.000000\n-33.500000000,-70.125000000,-2.500000\n");
        EXPECT_EQ(testsupport::readWholeFile(outs[i] + "/" + names[i] + ".log"), "#GPSEPHEMA fixture\n");
        EXPECT_TRUE(platform::fileExists(outs[i] + "/Zembrik.exe"));
        EXPECT_EQ(r.logs[i].extracted, i < 2);
        EXPECT_EQ(platform::fileExists(outs[i] + "/RTKSPlot101500.bat"), i < 2);
    }
    EXPECT_EQ(testsupport::readWholeFile(run + "/third/Zembrik.exe"), "older copy");
    ASSERT_EQ(bench.calls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The words start with the output folder and the copied log, not the one first chosen,
        // followed by three options with their file names. Their order is part of the check.
        EXPECT_EQ(bench.calls[i], (std::vector<std::string>{outs[i], "-i", outs[i] + "/" + names[i] + ".log", "-EG",
                                                            "gpsephema.txt", "-EB", "bd2ephema.txt", "-EL",
                                                            "gloephemerisa.txt"}));
    }
    // The plot batch runs the folder's own program copy; it stays after the run.
    EXPECT_EQ(testsupport::readWholeFile(outs[1] + "/RTKSPlot101500.bat"),
              "\r\ncd \"" + outs[1] + "\"\r\nZembrik.exe \"" + outs[1] + "\" \"b c\" realvalue.txt 5\r\nexit\r\n");
    // Three folders received a program file, but the plotter recorded two runs: having a copy does
    // not cause a plot.
    EXPECT_EQ(bench.PlotterRuns().size(), 2u);
}

constexpr const char* kFailingPlotterVariable = "GW_TEST_EPHEMERIS_FAILING_PLOTTER";

// Run with the reads of the plotting program in EXE failing past its first kilobytes.
TEST(RunCompareEphemerisPlotterReadInPart, StartsNoPlot) {
    // The variable carries the plotter's path and is set by the parent test. In an ordinary run it
    // is absent and the test skips itself, because its reads would not fail.
    const char* failing = std::getenv(kFailingPlotterVariable);
    if (failing == nullptr) GTEST_SKIP() << "run by RunCompareEphemeris.APlotterCopyWhoseReadFailsIsNamedAndNotStarted";
    // Two steps up lead from "<bench>/EXE/Zembrik.exe" to "<bench>". The child thus finds the
    // parent's bench without building one of its own.
    const std::string folder = platform::parentPath(platform::parentPath(failing));
    StaticRunSettings settings = CompareBench::SettingsIn(folder, folder + "/logs");
    StaticRunHooks hooks;
    hooks.extract = [](const std::vector<std::string>& words, int) {
        testsupport::writeWholeFile(words[0] + "/gpsephema.txt", "table");
        return std::vector<std::string>{};
    };
    ExtractionState state;
    const EphemerisCompareResult r = RunCompareEphemeris(settings, hooks, state);
    ASSERT_FALSE(r.refused) << r.message;
    const std::string lost = "Cannot read all of the program " + std::string(failing) + ": input/output error";
    // The copy is tried for each of the two logs and fails each time, so the same problem is
    // listed twice.
    EXPECT_EQ(r.problems, (std::vector<std::string>{lost, lost}));
    ASSERT_EQ(r.logs.size(), 2u);
    for (const EphemerisLogRun& run : r.logs) {
        EXPECT_FALSE(run.plotStarted);
        // A copy broken off partway must not remain: as existing copies are kept, a later run
        // would take it for the whole program.
        EXPECT_FALSE(platform::fileExists(run.outFolder + "/Zembrik.exe"));
    }
}

// A copy of the plotting program into a log's folder whose reading fails
// (EIO) is named by the program and the reason, and no plot of that log is
// started: no batch file runs a program that is not there.
TEST(RunCompareEphemeris, APlotterCopyWhoseReadFailsIsNamedAndNotStarted) {
    CompareBench bench;
    // The stand-in is this test program: the bench's logs are found beside it.
    ASSERT_TRUE(platform::deleteFile(bench.dir.file("EXE/Zembrik.exe")));
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // A regular file takes the place of the link, which would lead to the running test program
    // itself. The reads that fail are those of this path.
    ASSERT_TRUE(platform::copyFile(self, bench.dir.file("EXE/Zembrik.exe"), false));
    // The child derives its log folder as "<bench>/logs", so the logs are written there again,
    // apart from the bench's own folder with the difficult name.
    ASSERT_TRUE(platform::createFolder(bench.dir.file("logs")));
    for (const char* name : {"a.log", "b c.log"})
        testsupport::writeWholeFile(bench.dir.file("logs/") + name, "#GPSEPHEMA fixture\n");
    std::string told;
    // Starts the named test in a child process, where reads of the program fail beyond 4096 bytes.
    // `told` receives what to print if the child does not pass.
    EXPECT_TRUE(testsupport::PassesWithFailingReads("RunCompareEphemerisPlotterReadInPart.StartsNoPlot",
                                                    bench.dir.file("EXE/Zembrik.exe"), 4096, kFailingPlotterVariable,
                                                    told))
        << told;
    // The child inherits the record variable, so a plot started there would show up in this
    // bench's record.
    EXPECT_TRUE(bench.PlotterRuns().empty());
    EXPECT_FALSE(platform::fileExists(bench.dir.file("logs/CompareEphem101500/a/RTKSPlot101500.bat")));
}

TEST(RunCompareEphemeris, BothPlotsRunTogetherThenSatellitesAreCompared) {
    CompareBench bench;
    // Each plot waits for the other to have started: started one after the
    // other, the first would wait its minute out and end before the second.
    platform::createFolder(bench.dir.file("meet"));
    // The count after the colon is the number of plots that must arrive in the folder before
    // either goes on.
    setenv(kMeetVariable, (bench.dir.file("meet") + ":2").c_str(), 1);
    const std::string a = ListingLine(2449, "7200", 5) + ListingLine(2449, "14400", 5);
    bench.Listing("a", 5, a);
    bench.Listing("b c", 5, ListingLine(2449, "7200", 5) + ListingLine(2449, "14400", 5, {{3, "1"}}));
    // For satellite 197, field 30 is compared and 29 is not. The change at time 60 therefore gives
    // a record, while the one at 120 gives none.
    bench.Listing("a", 197, ListingLine(2449, "60", 197) + ListingLine(2449, "120", 197));
    bench.Listing("b c", 197, ListingLine(2449, "60", 197, {{30, "2"}}) + ListingLine(2449, "120", 197, {{29, "2"}}));
    bench.Listing("a", 40, a);
    bench.Listing("b c", 40, a);
    // Satellite 35 lies outside the ranges with compared fields. It has listings from both logs,
    // so it counts as compared, yet its difference in field 3 writes no result.
    bench.Listing("a", 35, ListingLine(2449, "7200", 35));
    bench.Listing("b c", 35, ListingLine(2449, "7200", 35, {{3, "1"}}));
    bench.Listing("a", 7, a);  // no listing of the second log
    ExtractionState state;
    const EphemerisCompareResult r = RunCompareEphemeris(bench.settings, bench.Hooks(), state);
    ASSERT_FALSE(r.refused);
    EXPECT_EQ(bench.statuses, (std::vector<std::string>{"Status:Processing", "Status:Finished"}));
    EXPECT_TRUE(r.clearList);
    EXPECT_TRUE(r.problems.empty());

    // Each plot ran in its log's folder with the arguments literal; both were under way at once.
    const std::string run = bench.logs + "/CompareEphem101500";
    const auto runs = bench.PlotterRuns();
    ASSERT_EQ(runs.size(), 2u);
    std::map<std::string, std::vector<std::string>> byFolder;
    // The plots run side by side and may record in either order, so the runs are looked up by
    // working folder and not by position.
    for (const auto& p : runs) byFolder[p[2]] = p;
    for (const std::string name : {"a", "b c"}) {
        const auto& p = byFolder[run + "/" + name];
        ASSERT_EQ(p.size(), 7u);
        EXPECT_EQ((std::vector<std::string>(p.begin() + 3, p.end())),
                  (std::vector<std::string>{run + "/" + name, name, "realvalue.txt", "5"}));
    }
    // The two runs overlap exactly when the later start comes before the earlier end. With times
    // 10 to 50 and 20 to 60, 20 is below 50.
    EXPECT_LT(std::max(std::stoll(runs[0][0]), std::stoll(runs[1][0])),
              std::min(std::stoll(runs[0][1]), std::stoll(runs[1][1])));
    for (const EphemerisLogRun& log : r.logs) {
        EXPECT_TRUE(log.plotStarted);
        EXPECT_EQ(log.plotStatus, 0);
    }

    // Numbers with a listing from both logs, in ascending order. 7 is missing because the second
    // log has none; 35 and 40 are present although they yield no result file.
    EXPECT_EQ(r.comparedSatellites, (std::vector<int>{5, 35, 40, 197}));
    EXPECT_EQ(r.resultFiles, (std::vector<std::string>{run + "/Result5.txt", run + "/Result197.txt"}));
    EXPECT_EQ(testsupport::readWholeFile(run + "/Result5.txt"), "2449, 14400.000");
    EXPECT_EQ(testsupport::readWholeFile(run + "/Result197.txt"), "2449,    60.000");
    for (const int sat : {7, 35, 40}) EXPECT_FALSE(platform::fileExists(run + "/Result" + std::to_string(sat) + ".txt"));
}

// A log whose extraction lost something (not read whole) reaches no plot,
// and no listing is compared, not even one an earlier run left in its folder.
TEST(RunCompareEphemeris, ALogWhoseExtractionLostSomethingIsNeitherPlottedNorCompared) {
    CompareBench bench;
    const std::string listing = ListingLine(2449, "7200", 5) + ListingLine(2449, "14400", 5);
    bench.Listing("a", 5, listing);
    bench.Listing("b c", 5, ListingLine(2449, "7200", 5) + ListingLine(2449, "14400", 5, {{3, "1"}}));
    const std::string run = bench.logs + "/CompareEphem101500";
    ASSERT_TRUE(platform::createFolderTree(run + "/a/a"));
    // Places a listing where a plot of the first log would leave its own: output folder, log name,
    // satellite file. It differs from the second log's at 14400, so a comparison by mistake would
    // create Result5.txt.
    testsupport::writeWholeFile(run + "/a/a/Sat_5.txt", listing);
    const std::string loss = "Cannot read all of the log " + bench.logs + "/a.log: input/output error";
    StaticRunHooks hooks = bench.Hooks();
    const auto extract = hooks.extract;
    // Wraps the bench's own hook, which still writes its table and notes the call, and adds a loss
    // for the first log's folder alone. The copy in `extract` is needed because hooks.extract is
    // being replaced.
    hooks.extract = [&](const std::vector<std::string>& words, int board) {
        std::vector<std::string> lost = extract(words, board);
        if (words[0] == run + "/a") lost.push_back(loss);
        return lost;
    };
    ExtractionState state;
    const EphemerisCompareResult r = RunCompareEphemeris(bench.settings, hooks, state);
    ASSERT_FALSE(r.refused);
    EXPECT_EQ(r.problems, (std::vector<std::string>{loss}));
    const auto runs = bench.PlotterRuns();
    // A loss in one log does not hold back the other: the second is still plotted, but with one
    // side missing there is nothing to compare.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][2], run + "/b c");
    EXPECT_FALSE(r.logs[0].plotStarted);
    EXPECT_TRUE(r.comparedSatellites.empty());
    EXPECT_FALSE(platform::fileExists(run + "/Result5.txt"));
}

// Real logs with GPS ephemerides through the real engine with the three options.
TEST(RunCompareEphemeris, RealLogsThroughTheEngine) {
    GW_REQUIRE_SHARED_DATA(first, "oem/gavlab_test2_rcvr1.ASC");
    GW_REQUIRE_SHARED_DATA(second, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    CompareBench bench(false);
    bench.settings.logs = {{platform::parentPath(first) + "/", "gavlab_test2_rcvr1", first, kBoardKorvana, 2},
                           {platform::parentPath(second) + "/", "gavlab_test2_rcvr1_decompressed", second, kBoardKorvana, 2}};
    bench.settings.lastPath = second;
    bench.settings.lastExtension = ".ASC";
    // Sends the run folder into the bench. Left empty, it would be created beside the shared logs,
    // which the test must not change.
    bench.settings.saveFolder = bench.dir.path();
    // This test uses the process-wide state because the real engine runs. It is reset before the
    // run and again afterwards, so that neither earlier nor later tests have an influence on each
    // other.
    ExtractionState& state = TheExtractionState();
    state.ResetAll();
    int headerPending = 1;
    StaticRunHooks hooks;
    // The function is given the address of headerPending, so that variable has to live until the
    // run has ended.
    hooks.extract = EngineExtractFunction(1, 1, &headerPending);
    // The bench has no plotter, so the run reports the missing program on stderr. The text is
    // captured and dropped; another test checks its wording.
    testing::internal::CaptureStderr();
    const EphemerisCompareResult r = RunCompareEphemeris(bench.settings, hooks, state);
    testing::internal::GetCapturedStderr();
    state.ResetAll();
    ASSERT_EQ(r.logs.size(), 2u);
    std::string tables[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(r.logs[i].outFolder);
        tables[i] = testsupport::readWholeFile(r.logs[i].outFolder + "/gpsephema.txt");
        EXPECT_TRUE(platform::fileExists(r.logs[i].outFolder + "/bd2ephema.txt"));
        EXPECT_TRUE(platform::fileExists(r.logs[i].outFolder + "/gloephemerisa.txt"));
    }
    // Both logs hold the same 13 GPS ephemerides.
    EXPECT_EQ(std::count(tables[0].begin(), tables[0].end(), '\n'), 13);
    // Compares the complete tables byte by byte; equal line counts alone would not show that the
    // two logs gave the same ephemerides.
    EXPECT_EQ(tables[0], tables[1]);
}

}  // namespace
}  // namespace accuracy
