#include "app/pages/accuracy/ephemeris_compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/file_util.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

// One listing line of 32 blank-separated fields: week, time, satellite number
// in field 5, every other field a distinct real unless overridden.
std::string ListingLine(int week, const std::string& time, int satellite, const std::map<int, std::string>& fields = {}) {
    std::string line;
    for (int i = 0; i < 32; ++i) {
        std::string value;
        if (i == 0) value = std::to_string(week);
        else if (i == 1) value = time;
        else if (i == 5) value = std::to_string(satellite);
        else value = std::to_string(i) + ".25e-03";
        if (const auto it = fields.find(i); it != fields.end()) value = it->second;
        line += (i == 0 ? "" : " ") + value;
    }
    return line + "\n";
}

// The comparison as a reader that takes every field through CFileUtil would
// do it: line counts by CountLines, fields by ReadTableCell, the second
// listing searched from its first line for every line of the first.
std::string DiffThroughTableCells(const std::string& first, const std::string& second) {
    CFileUtil util;
    const std::int64_t count1 = util.CountLines(first.c_str());
    const std::int64_t count2 = util.CountLines(second.c_str());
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
            if (std::atoi(cell(second, k, 0).c_str()) >= week && std::atof(cell(second, k, 1).c_str()) >= time) break;
        }
        if (k == count2 || std::atoi(cell(second, k, 0).c_str()) != week ||
            std::atof(cell(second, k, 1).c_str()) != time) {
            continue;
        }
        const int sat = std::atoi(cell(first, i, 5).c_str());
        std::vector<int> reals;
        std::vector<int> integers;
        if (sat >= 1 && sat <= 32) reals = {3, 12, 13, 14, 20, 24, 25, 28, 29};
        else if (sat >= 161 && sat <= 197) reals = {3, 12, 13, 14, 20, 24, 25, 28, 30};
        else if (sat >= 38 && sat <= 61) reals = {3, 12, 14, 21, 23}, integers = {9, 24};
        else continue;
        bool differs = false;
        for (const int c : integers) differs |= std::atoi(cell(first, i, c).c_str()) != std::atoi(cell(second, k, c).c_str());
        for (const int c : reals) differs |= std::atof(cell(first, i, c).c_str()) != std::atof(cell(second, k, c).c_str());
        if (!differs) continue;
        char record[400];
        std::snprintf(record, sizeof record, "%i,%10.3f", week, time);
        out += record;
    }
    return out;
}

struct DiffCase {
    const char* what;
    std::optional<std::string> first;   // nothing: the file does not exist
    std::optional<std::string> second;
    std::optional<std::string> result;  // nothing: no result file
};

const std::string kA = ListingLine(2449, "7200.0", 5) + ListingLine(2449, "14400.0", 5);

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
        testsupport::TempFolder dir;
        const std::string first = dir.file("first.txt");
        const std::string second = dir.file("second.txt");
        const std::string result = dir.file("Result5.txt");
        if (c.first) testsupport::writeWholeFile(first, *c.first);
        if (c.second) testsupport::writeWholeFile(second, *c.second);
        const int records = WriteEphemerisDiff(result, first, second);
        ASSERT_EQ(platform::fileExists(result), c.result.has_value());
        if (c.result) {
            EXPECT_EQ(testsupport::readWholeFile(result), *c.result);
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
        testsupport::writeWholeFile(dir.file("b.txt"), ListingLine(2449, "3600", row.satellite, {{row.field, "77"}}));
        WriteEphemerisDiff(dir.file("r.txt"), dir.file("a.txt"), dir.file("b.txt"));
        EXPECT_EQ(platform::fileExists(dir.file("r.txt")), row.written);
    }
}

TEST(WriteEphemerisDiff, RecordsAreAppendedToAnExistingResult) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("a.txt"), ListingLine(2449, "60", 3));
    testsupport::writeWholeFile(dir.file("b.txt"), ListingLine(2449, "60", 3, {{3, "1"}}));
    testsupport::writeWholeFile(dir.file("r.txt"), "old");
    EXPECT_EQ(WriteEphemerisDiff(dir.file("r.txt"), dir.file("a.txt"), dir.file("b.txt")), 1);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("r.txt")), "old2449,    60.000");
}

}  // namespace
}  // namespace accuracy
