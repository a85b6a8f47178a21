/*
 * Checks the text helpers for pattern search, number tests, NMEA fields, separator counts and code
 * lookup against fixed inputs. Searches return a 1-based position with 0 for no match, so a result
 * also serves as the offset just past a one-character match. The search tests run the same scan
 * with a zero table, no table or a built table, which changes how it recovers from a partial
 * match.
 */
#include "app/extraction/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Results count from the beginning of the text even when the scan starts later: "ab,cd,ef" from
// index 3 finds the comma at index 5 and gives 6.
TEST(FindPattern, Cases) {
    int zeros[kPatternTableSize] = {};
    struct Case {
        const char* text;
        const char* pattern;
        int start;
        int expected;
    };
    const Case cases[] = {
        {"ab,cd", ",", 0, 3},          // first comma is the third character
        {"abcd", ";", 0, 0},           // no match
        {",abc", ",", 0, 1},           // match at the first character
        {"ab,cd,ef", ",", 3, 6},       // from a start position
        {"ab,cd", ",", 9, 0},          // start past the end
        {"UNKNOWN", "UNKNOWN", 0, 1},
        {"UUNKNOWN", "UNKNOWN", 0, 0},  // the failing character is not tried as a new start
        {"xxUNKNOWNyy", "UNKNOWN", 0, 3},
        {"", ",", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindPattern(c.text, c.pattern, c.start, zeros), c.expected) << c.text << " / " << c.pattern;
    }
}

// Adding each 1-based result to p moves it just past that comma, so the next search must start at
// 0 in the shortened text. A search without a match would add 0 and leave p in place.
TEST(FindPattern, FiveCommaStepsLandPastTheFifthComma) {
    const char* line = "#BESTPOSA,COM1,0,55.0,FINESTEERING,2200,123456.000,02000000,5103,16248;X";
    int zeros[kPatternTableSize] = {};
    int p = 0;
    for (int k = 0; k < 5; ++k) p += FindPattern(line + p, ",", 0, zeros);
    EXPECT_EQ(std::string(line + p, 4), "2200");
}

// The table belongs to one pattern, so it is rebuilt before each new search. In "ABABABC" the
// fifth character breaks a match of "ABAB"; the table keeps the last "AB" as matched, and the
// match is found from the third character.
TEST(FindPattern, BuiltTableFindsEveryMatch) {
    int table[16];
    EXPECT_EQ(BuildPatternTable("UNKNOWN", table, 16), 7);
    EXPECT_EQ(FindPattern("UUNKNOWN", "UNKNOWN", 0, table), 2);
    EXPECT_EQ(BuildPatternTable("ABABC", table, 16), 5);
    EXPECT_EQ(FindPattern("ABABABC", "ABABC", 0, table), 3);
    EXPECT_EQ(FindPattern("AAAAB", "AAAB", 0, nullptr), 0);  // the plain scan misses it
    BuildPatternTable("AAAB", table, 16);
    EXPECT_EQ(FindPattern("AAAAB", "AAAB", 0, table), 2);
}

TEST(FindPattern, BoundedTextStopsAtItsLength) {
    std::vector<char> bytes = {'a', 'b', ','};  // no terminating zero
    EXPECT_EQ(FindPattern(std::string_view(bytes.data(), 2), ",", 0, nullptr), 0);
    EXPECT_EQ(FindPattern(std::string_view(bytes.data(), 3), ",", 0, nullptr), 3);
}

// Here 0 means numeric and -1 means not, so the result can't be used as a plain truth value. Empty
// text counts as numeric, an exponent or trailing space does not.
TEST(IsNumericText, Cases) {
    EXPECT_EQ(IsNumericText("-12.5"), 0);
    EXPECT_EQ(IsNumericText("+3"), 0);
    EXPECT_EQ(IsNumericText(""), 0);
    EXPECT_EQ(IsNumericText("1.5e3"), -1);
    EXPECT_EQ(IsNumericText("12 "), -1);
}

// Fields count from 1, with the sentence name as the first; 0 reports success, even for an empty
// field, and 1 reports no such field.
TEST(GetNmeaField, Cases) {
    const char* gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    struct Case {
        int n;
        int result;
        const char* field;
    };
    const Case cases[] = {
        {1, 0, "$GPGGA"}, {2, 0, "123519"}, {14, 0, ""}, {15, 0, ""},  // the empty field before the "*"
        {16, 1, ""},                                                  // the check digits are not a field
        {0, 1, ""},       {-1, 1, ""},
    };
    for (const Case& c : cases) {
        char out[32] = {};
        EXPECT_EQ(GetNmeaField(gga, out, c.n, sizeof out), c.result) << c.n;
        EXPECT_STREQ(out, c.field) << c.n;
    }
    char out[8] = {};
    EXPECT_EQ(GetNmeaField("$A,12345678901234,B*00", out, 2, sizeof out), 0);
    EXPECT_STREQ(out, "1234567");  // cut to the buffer, still terminated
    EXPECT_EQ(GetNmeaField(nullptr, out, 1, sizeof out), 1);
}

// The search resumes one character after each match's start, so "aaaa" holds "aa" at indexes 0, 1
// and 2.
TEST(CountSeparators, CountsOverlappingOccurrences) {
    EXPECT_EQ(CountSeparators("a,b,c", ","), 2);
    EXPECT_EQ(CountSeparators("aaaa", "aa"), 3);
    EXPECT_EQ(CountSeparators("abc", ";"), 0);
}

// Names must match whole and in the same case; an unknown position type gives -1.
TEST(CodeTables, PositionTypesAndSolutionStatuses) {
    struct Row {
        const char* text;
        int code;
    };
    for (Row r : {Row{"NONE", 100}, Row{"FIXEDPOS", 101}, Row{"FIXEDHEIGHT", 102}, Row{"SINGLE", 16},
                  Row{"PSRDIFF", 17}, Row{"WAAS", 18}, Row{"SBAS", 21}, Row{"PROPAGATED", 19}, Row{"OMNISTAR", 20},
                  Row{"L1_FLOAT", 32}, Row{"IONOFREE_FLOAT", 33}, Row{"NARROW_FLOAT", 34}, Row{"L1_INT", 48},
                  Row{"WIDE_INT", 49}, Row{"NARROW_INT", 50}, Row{"CDGPS", 66}, Row{"narrow_int", -1},
                  Row{"NARROW_INT2", -1}}) {
        EXPECT_EQ(PosTypeFromText(r.text), r.code) << r.text;
    }
    for (Row r : {Row{"SOL_COMPUTED", 0}, Row{"INSUFFICIENT_OBS", 1}, Row{"NO_CONVERGENCE", 2},
                  Row{"SINGULARITY", 3}, Row{"COV_TRACE", 4}, Row{"TEST_DIST", 5}, Row{"INTEGRITY_WARNING", 13},
                  Row{"PENDING", 18}, Row{"INVALID_FIX", 19}, Row{"COLD_START", 19}}) {
        EXPECT_EQ(SolStatusFromText(r.text), r.code) << r.text;
    }
}

}  // namespace
