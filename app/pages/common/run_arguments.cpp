/*
 * Reads numbers out of texts and words the reason when one cannot be used. The readers come in two
 * families over shared helpers: one names its text by argument number, the other by the window
 * field's name, with blanks trimmed first. The outcome is an ArgumentValue whose refusal stays
 * empty on success. Text that holds no number is refused through NotANumber, and a number outside
 * its limits through NoSuch. Nothing is shown or thrown here, so the caller must look at the
 * refusal before it uses the value.
 */
#include "app/pages/common/run_arguments.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pages {

namespace {

// What a reason names: an argument by its number, or a field of the window by its name.
std::string Subject(std::size_t argument) { return "argument " + std::to_string(argument); }

std::string Quoted(const std::string& subject, const std::string& text) { return subject + " \"" + text + "\""; }

// For text that does not parse, as in: argument 3 "abc" is not a number (latitude, -90 to 90).
std::string NotANumber(const std::string& subject, const std::string& text, const std::string& what,
                       const std::string& range) {
    return Quoted(subject, text) + " is not a number (" + what + ", " + range + ")";
}

// For a number that parses but is not allowed, as in: argument 3 "95" is no latitude (-90 to 90).
std::string NoSuch(const std::string& subject, const std::string& text, const std::string& what,
                   const std::string& range) {
    return Quoted(subject, text) + " is no " + what + " (" + range + ")";
}

// The number the text holds in `form`; false when it holds none. A number
// too large for a double comes back as an infinity, which no reader takes.
bool ParseNumber(const std::string& text, NumberText form, double& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    // Nothing was consumed, as with an empty text. For "12abc" strtod stops at the "a": the
    // Leading form takes 12, the Whole form refuses it, though `value` has been set to 12 by then.
    if (end == start) return false;
    return form == NumberText::Leading || *end == '\0';
}

struct PartRow {
    const char* what;
    const char* range;
    double limit;
};
// Indexed by the numeric value of PositionPart, so the rows must stay in the order of that
// enumeration.
constexpr PartRow kPositionParts[3] = {
    {"latitude", "-90 to 90", 90.0},
    {"longitude", "-180 to 180", 180.0},
    {"height", "a finite number", HUGE_VAL},
};

// The range as a user reads it: the ends of an int are where the number
// stops fitting, not limits of what it means, and are left unsaid.
std::string WholeRange(int low, int high) {
    std::string range = "a whole number";
    // From 1 to 5 reads "a whole number from 1 to 5"; with INT_MAX as the high end it is "a whole
    // number from 1", and with INT_MIN as the low end "a whole number up to 5".
    if (low != INT_MIN) range += " from " + std::to_string(low);
    if (high != INT_MAX) range += (low != INT_MIN ? " to " : " up to ") + std::to_string(high);
    return range;
}

}  // namespace

// Positions come in threes, so the index wraps: 4 % 3 = 1 is the longitude row.
PositionPart PositionPartAt(std::size_t index) { return static_cast<PositionPart>(index % 3); }

namespace {

ArgumentValue<double> ReadPosition(PositionPart part, const std::string& subject, const std::string& text,
                                   NumberText form, const char* what) {
    const PartRow& row = kPositionParts[static_cast<int>(part)];
    const std::string name = what != nullptr ? what : row.what;
    ArgumentValue<double> read;
    if (!ParseNumber(text, form, read.value)) {
        read.refusal = NotANumber(subject, text, name, row.range);
    } else if (!std::isfinite(read.value) || std::fabs(read.value) > row.limit) {
        // The finite test is needed beside the limit: an infinite height is not greater than
        // HUGE_VAL, and a NaN compares false with any limit. The refused number stays in
        // read.value.
        read.refusal = NoSuch(subject, text, name, row.range);
    }
    return read;
}

ArgumentValue<double> ReadFinite(const std::string& subject, const std::string& text, NumberText form,
                                 const char* what) {
    ArgumentValue<double> read;
    if (!ParseNumber(text, form, read.value)) {
        read.refusal = NotANumber(subject, text, what, "a finite number");
    } else if (!std::isfinite(read.value)) {
        read.refusal = NoSuch(subject, text, what, "a finite number");
    }
    return read;
}

// A field's text as the window reads it: blanks at both ends do not count.
std::string FieldNumberText(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    // A text of blanks alone leaves b equal to e and gives an empty string, which the readers then
    // refuse as not a number.
    return text.substr(b, e - b);
}

}  // namespace

// The text of an argument is not trimmed: in the Whole form "5 " is refused here, while
// ReadPositionField accepts it.
ArgumentValue<double> ReadPositionPart(PositionPart part, std::size_t argument, const std::string& text,
                                       NumberText form, const char* what) {
    return ReadPosition(part, Subject(argument), text, form, what);
}

ArgumentValue<double> ReadFiniteNumber(std::size_t argument, const std::string& text, NumberText form,
                                       const char* what) {
    return ReadFinite(Subject(argument), text, form, what);
}

ArgumentValue<double> ReadPositionField(PositionPart part, const std::string& field, const std::string& text) {
    return ReadPosition(part, field, FieldNumberText(text), NumberText::Whole, nullptr);
}

ArgumentValue<double> ReadFiniteField(const std::string& field, const std::string& text, const char* what) {
    return ReadFinite(field, FieldNumberText(text), NumberText::Whole, what);
}

ArgumentValue<double> ReadNumberInRangeField(const std::string& field, const std::string& text, double low, double high,
                                             const char* what) {
    const std::string number = FieldNumberText(text);
    char range[96];
    // Fifteen digits show an end such as 0.1 as it was written, without its binary remainder, and
    // two such numbers fit the buffer well.
    std::snprintf(range, sizeof range, "%.15g to %.15g", low, high);
    ArgumentValue<double> read;
    if (!ParseNumber(number, NumberText::Whole, read.value)) {
        read.refusal = NotANumber(field, number, what, range);
    } else if (!std::isfinite(read.value) || read.value < low || read.value > high) {
        read.refusal = NoSuch(field, number, what, range);
    }
    return read;
}

ArgumentValue<int> ReadWholePart(std::size_t argument, const std::string& text, NumberText form, int low, int high,
                                 const char* what) {
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    ArgumentValue<int> read;
    double value = 0.0;
    if (!ParseNumber(text, form, value)) {
        read.refusal = NotANumber(Subject(argument), text, what, range);
        return read;
    }
    // Compared before the cast: a value beyond an int has no whole part in one.
    const double whole = std::trunc(value);
    // The range applies to the whole part, not to the number typed: with 0 to 5, both "5.9" and
    // "-0.5" pass, as 5 and 0, while "6" is refused. An infinity or a NaN survives trunc and is
    // stopped by the finite test.
    if (!std::isfinite(whole) || whole < low || whole > high) {
        read.refusal = NoSuch(Subject(argument), text, what, range);
        return read;
    }
    read.value = static_cast<int>(whole);
    return read;
}

namespace {

// Stricter than ReadWholePart, as strtol takes decimal digits only: "5.0" and "1e3" stop at the
// point and the "e" and are refused as not a number.
ArgumentValue<int> ReadWhole(const std::string& subject, const std::string& text, int low, int high,
                             const char* what) {
    ArgumentValue<int> read;
    const char* start = text.c_str();
    char* end = nullptr;
    // Cleared first because strtol leaves errno alone on success. Where a long is no wider than an
    // int, an overflowing number comes back as INT_MAX and would pass a high end of INT_MAX but
    // for the ERANGE test.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || *end != '\0') {
        read.refusal = NotANumber(subject, text, what, WholeRange(low, high));
    } else if (errno == ERANGE || value < low || value > high) {
        read.refusal = NoSuch(subject, text, what, WholeRange(low, high));
    } else {
        read.value = static_cast<int>(value);
    }
    return read;
}

}  // namespace

ArgumentValue<int> ReadWholeNumber(std::size_t argument, const std::string& text, int low, int high,
                                   const char* what) {
    return ReadWhole(Subject(argument), text, low, high, what);
}

ArgumentValue<int> ReadWholeNumberField(const std::string& field, const std::string& text, int low, int high,
                                        const char* what) {
    return ReadWhole(field, FieldNumberText(text), low, high, what);
}

ArgumentValue<int> ReadSwitch(std::size_t argument, const std::string& text, const char* what) {
    ArgumentValue<int> read;
    // Compared as text, so "01", "+1" and " 1" are refused although they would parse as numbers.
    if (text == "0" || text == "1") {
        read.value = text == "1" ? 1 : 0;
    } else {
        read.refusal = NoSuch(Subject(argument), text, what, "0 or 1");
    }
    return read;
}

// Takes "30_5" as 30 and 5. "30" alone sets the first number and leaves the second at its initial
// value. "30_" is refused as not a number, since nothing follows the underscore, and "30_5_2"
// because the second number must end the text. When the second is refused, the first has already
// been stored.
ArgumentValue<std::array<int, 2>> ReadOnOffPair(std::size_t argument, const std::string& text, const char* what) {
    const std::string range = "<TTFF>_<REACQ>, whole numbers from 0 to " + std::to_string(INT_MAX);
    ArgumentValue<std::array<int, 2>> read;
    const char* p = text.c_str();
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(p, &end, 10);
        if (end == p) {
            read.refusal = NotANumber(Subject(argument), text, what, range);
            return read;
        }
        // After the first number an underscore and the second, or nothing.
        const bool last = *end == '\0' || i == 1;
        if (errno == ERANGE || value < 0 || value > INT_MAX || (last && *end != '\0') || (!last && *end != '_')) {
            read.refusal = NoSuch(Subject(argument), text, what, range);
            return read;
        }
        read.value[i] = static_cast<int>(value);
        // Leaves before the step below, which would move p past the terminating zero.
        if (*end == '\0') break;
        p = end + 1;
    }
    return read;
}

}  // namespace pages
