// The readers of the batch modes' number arguments: what each takes, and
// the one reason it gives for what it does not take.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/pages/common/run_arguments.h"

namespace {

using pages::NumberText;
using pages::PositionPart;

// Marks a table row whose text must be accepted. Most loops tell the two kinds of row apart by the
// first character of the reason, so a reason must never be a null pointer.
constexpr const char* kTaken = "";

// Two refusals are kept apart: "is not a number" when no number can be read in the wanted form,
// and "is no latitude" or the like when one was read but is out of range or not finite. Both ends
// of a range are inside it: 90 is taken, 90.000001 is not.
TEST(RunArguments, PositionsAreFiniteAndInRange) {
    struct Case {
        PositionPart part;
        const char* text;
        // Whole wants the number to use up the text to its end, so even the blank in "30.5 " is
        // refused; Leading ignores what follows the number.
        NumberText form;
        double value;        // when taken
        const char* reason;  // kTaken, or a word of the reason
    };
    // Height has no range, only the demand to be finite: 1e300 still fits a double and is taken,
    // while 1e999 overflows and is refused just as "inf" is.
    const Case cases[] = {
        {PositionPart::Latitude, "90", NumberText::Whole, 90.0, kTaken},
        {PositionPart::Latitude, "-90", NumberText::Whole, -90.0, kTaken},
        {PositionPart::Latitude, "90.000001", NumberText::Whole, 0, "is no latitude (-90 to 90)"},
        {PositionPart::Latitude, "-91", NumberText::Whole, 0, "is no latitude"},
        {PositionPart::Latitude, "95", NumberText::Leading, 0, "is no latitude"},
        {PositionPart::Longitude, "180", NumberText::Whole, 180.0, kTaken},
        {PositionPart::Longitude, "-180", NumberText::Whole, -180.0, kTaken},
        {PositionPart::Longitude, "200", NumberText::Whole, 0, "is no longitude (-180 to 180)"},
        {PositionPart::Height, "-12.5", NumberText::Whole, -12.5, kTaken},
        {PositionPart::Height, "1e300", NumberText::Whole, 1e300, kTaken},
        // Not finite, in either form.
        {PositionPart::Height, "nan", NumberText::Whole, 0, "is no height (a finite number)"},
        {PositionPart::Height, "NAN", NumberText::Leading, 0, "is no height"},
        {PositionPart::Height, "inf", NumberText::Whole, 0, "is no height"},
        {PositionPart::Height, "-inf", NumberText::Whole, 0, "is no height"},
        {PositionPart::Height, "infinity", NumberText::Leading, 0, "is no height"},
        {PositionPart::Height, "1e999", NumberText::Whole, 0, "is no height"},
        {PositionPart::Height, "-1e999", NumberText::Leading, 0, "is no height"},
        {PositionPart::Latitude, "nan", NumberText::Leading, 0, "is no latitude"},
        {PositionPart::Longitude, "inf", NumberText::Whole, 0, "is no longitude"},
        // What C's atof takes: a number, then anything.
        {PositionPart::Latitude, "30.5N", NumberText::Leading, 30.5, kTaken},
        {PositionPart::Latitude, " 30.5", NumberText::Leading, 30.5, kTaken},
        {PositionPart::Height, "nanx", NumberText::Leading, 0, "is no height"},
        {PositionPart::Latitude, "30.5N", NumberText::Whole, 0, "is not a number (latitude, -90 to 90)"},
        {PositionPart::Latitude, "30.5 ", NumberText::Whole, 0, "is not a number"},
        {PositionPart::Latitude, "north", NumberText::Leading, 0, "is not a number"},
        {PositionPart::Latitude, "north", NumberText::Whole, 0, "is not a number"},
        {PositionPart::Height, "", NumberText::Leading, 0, "is not a number"},
        {PositionPart::Height, "", NumberText::Whole, 0, "is not a number"},
    };
    for (const Case& c : cases) {
        // The argument number is fixed at 7 so that the check of the reason's beginning below can
        // expect it in the text.
        const auto read = pages::ReadPositionPart(c.part, 7, c.text, c.form);
        if (*c.reason == '\0') {
            EXPECT_TRUE(read.ok()) << c.text << ": " << read.refusal;
            // Compared without a tolerance: the reader must give the very double that the literal
            // in the table gives.
            EXPECT_EQ(read.value, c.value) << c.text;
        } else {
            // A table reason may be only a piece of the message, so it is searched for; the exact
            // wording is pinned in the next test.
            EXPECT_NE(read.refusal.find(c.reason), std::string::npos) << c.text << ": " << read.refusal;
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the refusal begins with the argument's number and its quoted text.
            EXPECT_EQ(read.refusal.rfind("argument 7 \"" + std::string(c.text) + "\" ", 0), 0u) << read.refusal;
        }
    }
}

// Whole messages are compared here, so a change of wording shows up in this test first. The wanted
// thing follows "is no" when a number was read, and moves into the brackets when none was.
TEST(RunArguments, AReasonNamesTheArgumentItsTextAndWhatIsWanted) {
    EXPECT_EQ(pages::ReadPositionPart(PositionPart::Latitude, 9, "north", NumberText::Whole).refusal,
              "argument 9 \"north\" is not a number (latitude, -90 to 90)");
    // The last argument replaces the word "height" in the message; the demand in brackets stays
    // that of the position part.
    EXPECT_EQ(pages::ReadPositionPart(PositionPart::Height, 4, "nan", NumberText::Whole, "base height").refusal,
              "argument 4 \"nan\" is no base height (a finite number)");
    EXPECT_EQ(pages::ReadWholeNumber(3, "11", 0, 10, "colour index").refusal,
              "argument 3 \"11\" is no colour index (a whole number from 0 to 10)");
    // The upper end is the largest int, which sets no real limit, so the reason says only "from
    // 1".
    EXPECT_EQ(pages::ReadWholeNumber(4, "0", 1, 2147483647, "line width").refusal,
              "argument 4 \"0\" is no line width (a whole number from 1)");
    // The brackets say "0 to 10" and not "a whole number", because this reader also takes
    // fractions and cuts them.
    EXPECT_EQ(pages::ReadWholePart(8, "99", NumberText::Leading, 0, 10, "board type").refusal,
              "argument 8 \"99\" is no board type (0 to 10)");
    // Unlike the single whole number above, a pair does name the largest int as its upper end, and
    // it shows the form with the underscore.
    EXPECT_EQ(pages::ReadOnOffPair(4, "x_y", "pair of on times").refusal,
              "argument 4 \"x_y\" is not a number (pair of on times, <TTFF>_<REACQ>, whole numbers from 0 to "
              "2147483647)");
}

// A field of the window is read by the same rules; the reason names the
// field, and blanks around the number do not count.
TEST(RunArguments, AFieldIsReadByTheSameRulesAndNamedInTheReason) {
    struct Case {
        const char* text;
        double value;        // when taken
        const char* reason;  // kTaken, or the whole reason
    };
    // "30.5N" is refused here, so a field is read to its end as with NumberText::Whole, apart from
    // the blanks around the number.
    const Case latitudes[] = {
        {" 30.5\t", 30.5, kTaken},
        {"-90", -90.0, kTaken},
        {"nan", 0, "Master Lat \"nan\" is no latitude (-90 to 90)"},
        {"1e999", 0, "Master Lat \"1e999\" is no latitude (-90 to 90)"},
        {"90.5", 0, "Master Lat \"90.5\" is no latitude (-90 to 90)"},
        {"30.5N", 0, "Master Lat \"30.5N\" is not a number (latitude, -90 to 90)"},
        {"", 0, "Master Lat \"\" is not a number (latitude, -90 to 90)"},
    };
    for (const Case& c : latitudes) {
        const auto read = pages::ReadPositionField(PositionPart::Latitude, "Master Lat", c.text);
        // One comparison serves both kinds of row: an accepted field must leave the refusal empty,
        // and a refused one must give the whole sentence.
        EXPECT_EQ(read.refusal, c.reason) << c.text;
        // The value is looked at only after an accepted read; the 0 in the refused rows is a
        // filler and is not compared.
        if (read.ok()) {
            EXPECT_EQ(read.value, c.value) << c.text;
        }
    }
    EXPECT_EQ(pages::ReadFiniteField("SubMaxCNO", "-inf", "threshold").refusal,
              "SubMaxCNO \"-inf\" is no threshold (a finite number)");
    EXPECT_EQ(pages::ReadFiniteField("SubMaxCNO", " 2.5 ", "threshold").value, 2.5);
    // The upper end belongs to the range: 604800 is taken below, and half a second more is
    // refused. Fractions as such are allowed by this reader.
    EXPECT_EQ(pages::ReadNumberInRangeField("Second", "604800.5", 0, 604800, "second of week").refusal,
              "Second \"604800.5\" is no second of week (0 to 604800)");
    EXPECT_EQ(pages::ReadNumberInRangeField("Second", "604800", 0, 604800, "second of week").value, 604800.0);
    // A fraction counts as "not a number" for a whole-number field, although 2.5 lies between 0
    // and 10; the reader does not cut it to 2.
    EXPECT_EQ(pages::ReadWholeNumberField("Week", "2.5", 0, 10, "week").refusal,
              "Week \"2.5\" is not a number (week, a whole number from 0 to 10)");
    EXPECT_EQ(pages::ReadWholeNumberField("Week", " 7 ", 0, 10, "week").value, 7);
}

// A field that takes any whole number an int holds names no end of an int:
// those say nothing to a person typing a week or a PRN.
TEST(RunArguments, WholeNumberReasonsNameOnlyTheEndsAFieldSets) {
    // These two ends stand for "no limit set" on their side, and the message must leave them out.
    const int least = std::numeric_limits<int>::min(), most = std::numeric_limits<int>::max();
    // The rows go through the four endings of a reason: no end, only an upper one, only a lower
    // one, and both. Even with no limit set, 99999999999 is refused, since it does not fit an int,
    // and as "no PRN" because it was read as a number.
    const struct {
        int low, high;
        const char* text;
        const char* reason;
    } cases[] = {
        {least, most, "abc", "SetRefPRN GPS \"abc\" is not a number (PRN, a whole number)"},
        {least, most, "99999999999", "SetRefPRN GPS \"99999999999\" is no PRN (a whole number)"},
        {least, 32, "33", "SetRefPRN GPS \"33\" is no PRN (a whole number up to 32)"},
        {1, most, "0", "SetRefPRN GPS \"0\" is no PRN (a whole number from 1)"},
        {1, 32, "nan", "SetRefPRN GPS \"nan\" is not a number (PRN, a whole number from 1 to 32)"},
    };
    // The whole message is compared, so an int's end slipping into it would fail the row.
    for (const auto& c : cases)
        EXPECT_EQ(pages::ReadWholeNumberField("SetRefPRN GPS", c.text, c.low, c.high, "PRN").refusal, c.reason)
            << c.text;
}

// Arguments that give several positions in a row are told apart by their index alone, counted from
// 0: 0 and 3 are latitudes, 1 and 4 longitudes, 2 and 5 heights.
TEST(RunArguments, PositionPartsRepeatLatitudeLongitudeHeight) {
    const PositionPart parts[6] = {PositionPart::Latitude, PositionPart::Longitude, PositionPart::Height,
                                   PositionPart::Latitude, PositionPart::Longitude, PositionPart::Height};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(pages::PositionPartAt(i), parts[i]) << i;
}

// The same reading as for a position part but with no range, and with a name given by the caller,
// which has to appear in both kinds of refusal.
TEST(RunArguments, FiniteNumbers) {
    struct Case {
        const char* text;
        NumberText form;
        double value;
        const char* reason;
    };
    // "0.6x" appears twice to show that the form alone decides: Leading gives 0.6, Whole refuses
    // it.
    const Case cases[] = {
        {"7.5", NumberText::Whole, 7.5, kTaken},
        {"-0.5", NumberText::Whole, -0.5, kTaken},
        {"0.6x", NumberText::Leading, 0.6, kTaken},
        {"0.6x", NumberText::Whole, 0, "is not a number (SubTotalCNO, a finite number)"},
        {"20&", NumberText::Whole, 0, "is not a number"},
        {"nan", NumberText::Whole, 0, "is no SubTotalCNO (a finite number)"},
        {"inf", NumberText::Whole, 0, "is no SubTotalCNO"},
        {"-inf", NumberText::Leading, 0, "is no SubTotalCNO"},
        {"1e999", NumberText::Whole, 0, "is no SubTotalCNO"},
    };
    for (const Case& c : cases) {
        const auto read = pages::ReadFiniteNumber(8, c.text, c.form, "SubTotalCNO");
        if (*c.reason == '\0') {
            EXPECT_TRUE(read.ok()) << c.text << ": " << read.refusal;
            EXPECT_EQ(read.value, c.value) << c.text;
        } else {
            EXPECT_NE(read.refusal.find(c.reason), std::string::npos) << c.text << ": " << read.refusal;
        }
    }
}

// The number is read as a double and its fraction cut before the range counts: 10.9 becomes 10 and
// is taken with an upper end of 10, while 11 is refused.
TEST(RunArguments, WholePartsOfNumbers) {
    struct Case {
        const char* text;
        NumberText form;
        int low, high;
        int value;
        const char* reason;
    };
    // The range has to be checked before the value becomes an int. 4294967296 is 2 to the 32nd,
    // which would wrap to 0 in a 32-bit int and pass as a number inside the range.
    const Case cases[] = {
        // A board type of the "Static" page, rows 0 to 10, read as atof and cut.
        {"0", NumberText::Leading, 0, 10, 0, kTaken},
        {"10", NumberText::Leading, 0, 10, 10, kTaken},
        {"4.7", NumberText::Leading, 0, 10, 4, kTaken},
        {"10.9", NumberText::Leading, 0, 10, 10, kTaken},
        {"4abc", NumberText::Leading, 0, 10, 4, kTaken},
        {"11", NumberText::Leading, 0, 10, 0, "is no board type (0 to 10)"},
        {"99", NumberText::Leading, 0, 10, 0, "is no board type"},
        {"-1", NumberText::Leading, 0, 10, 0, "is no board type"},
        {"abc", NumberText::Leading, 0, 10, 0, "is not a number (board type, 0 to 10)"},
        {"nan", NumberText::Leading, 0, 10, 0, "is no board type"},
        {"inf", NumberText::Leading, 0, 10, 0, "is no board type"},
        {"1e999", NumberText::Leading, 0, 10, 0, "is no board type"},
        // Beyond an int: refused, not wrapped.
        {"1e300", NumberText::Whole, -2147483647, 2147483647, 0, "is no board type"},
        {"4294967296", NumberText::Whole, -2147483647, 2147483647, 0, "is no board type"},
        {"-35791394", NumberText::Whole, -35791394, 35791394, -35791394, kTaken},
        {"35791395", NumberText::Whole, -35791394, 35791394, 0, "is no board type"},
        {"4abc", NumberText::Whole, 0, 10, 0, "is not a number"},
    };
    for (const Case& c : cases) {
        // All rows share one name, so the reasons say "board type" even for the rows with much
        // wider ranges.
        const auto read = pages::ReadWholePart(8, c.text, c.form, c.low, c.high, "board type");
        if (*c.reason == '\0') {
            EXPECT_TRUE(read.ok()) << c.text << ": " << read.refusal;
            EXPECT_EQ(read.value, c.value) << c.text;
        } else {
            EXPECT_NE(read.refusal.find(c.reason), std::string::npos) << c.text << ": " << read.refusal;
        }
    }
}

// Digits are read directly here, not through a double. That is why "nan" and "inf" are "not a
// number" in this test but "no board type" in the one before, and why "2.5" is refused instead of
// cut.
TEST(RunArguments, WholeNumbers) {
    struct Case {
        const char* text;
        int value;
        const char* reason;
    };
    // A data type code from 1 to 21.
    const Case cases[] = {
        {"1", 1, kTaken},
        {"21", 21, kTaken},
        {" 3", 3, kTaken},
        {"+3", 3, kTaken},
        {"0", 0, "is no data type code (a whole number from 1 to 21)"},
        {"22", 0, "is no data type code"},
        {"-1", 0, "is no data type code"},
        {"99999999999", 0, "is no data type code"},
        {"99999999999999999999999", 0, "is no data type code"},
        {"2.5", 0, "is not a number (data type code, a whole number from 1 to 21)"},
        {"3 ", 0, "is not a number"},
        {"0x3", 0, "is not a number"},
        {"x", 0, "is not a number"},
        {"nan", 0, "is not a number"},
        {"inf", 0, "is not a number"},
        {"", 0, "is not a number"},
    };
    // A blank or a plus sign before the digits is accepted, a blank after them is not. "0x3" fails
    // because only decimal digits count. The two long rows of nines, one of them too long even for
    // 64 bits, must end as out of range and not wrap into 1 to 21.
    for (const Case& c : cases) {
        const auto read = pages::ReadWholeNumber(2, c.text, 1, 21, "data type code");
        if (*c.reason == '\0') {
            EXPECT_TRUE(read.ok()) << c.text << ": " << read.refusal;
            EXPECT_EQ(read.value, c.value) << c.text;
        } else {
            EXPECT_NE(read.refusal.find(c.reason), std::string::npos) << c.text << ": " << read.refusal;
        }
    }
}

// A missing second number is allowed only when the underscore is missing too: "300" gives 300 and
// 0, but "300_" promises a number that does not come and is refused.
TEST(RunArguments, OnOffPairs) {
    struct Case {
        const char* text;
        int first, second;
        const char* reason;
    };
    // The kind of refusal depends on where reading stops. "300_x" has no number where one is due,
    // so it "is not a number"; "300x" and "1_2_3" hold readable numbers with something left over,
    // so each "is no pair". A negative number or one above 2147483647, on either side, is also "no
    // pair".
    const Case cases[] = {
        {"300_180", 300, 180, kTaken},
        {"0_0", 0, 0, kTaken},
        {"2147483647_1", 2147483647, 1, kTaken},
        {"300", 300, 0, kTaken},  // "%d_%d" leaves the second 0
        {"x_y", 0, 0, "is not a number (pair of on times"},
        {"_5", 0, 0, "is not a number"},
        {"300_", 0, 0, "is not a number"},
        {"300_x", 0, 0, "is not a number"},
        {"", 0, 0, "is not a number"},
        {"-1_-1", 0, 0, "is no pair of on times (<TTFF>_<REACQ>, whole numbers from 0 to 2147483647)"},
        {"5_-1", 0, 0, "is no pair of on times"},
        {"99999999999_1", 0, 0, "is no pair of on times"},
        {"1_2147483648", 0, 0, "is no pair of on times"},
        {"99999999999999999999999_1", 0, 0, "is no pair of on times"},
        {"300x", 0, 0, "is no pair of on times"},
        {"300_180s", 0, 0, "is no pair of on times"},
        {"1_2_3", 0, 0, "is no pair of on times"},
    };
    for (const Case& c : cases) {
        const auto read = pages::ReadOnOffPair(4, c.text, "pair of on times");
        if (*c.reason == '\0') {
            EXPECT_TRUE(read.ok()) << c.text << ": " << read.refusal;
            // The two numbers come back in the order they are written, the one before the
            // underscore first; both are checked so that a swap is noticed.
            EXPECT_EQ(read.value[0], c.first) << c.text;
            EXPECT_EQ(read.value[1], c.second) << c.text;
        } else {
            EXPECT_NE(read.refusal.find(c.reason), std::string::npos) << c.text << ": " << read.refusal;
        }
    }
}

}  // namespace
