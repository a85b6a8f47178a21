// How the batch modes read the numbers of their command lines: one reader
// per kind of number (a latitude, a longitude, a height, any finite number,
// a number cut to its whole part, a whole number in a range, an on/off pair).
// Every reader takes the argument's number (counted from 1 after the
// program's path) and its text as given, and gives the value or why the
// argument cannot be used; the mode prints that reason once on standard
// error and ends with its refusal status. No reader takes "nan", "inf" or a
// number too large for a double.
//
// The reasons read
//   argument <k> "<text>" is not a number (<what>, <range>)
//   argument <k> "<text>" is no <what> (<range>)
// the first for a text without a number where one must be, the second for
// a number that is not finite or not in its range.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace pages {

// How much of an argument is the number.
enum class NumberText {
    // As C's atof reads it: blanks, a number, then anything, which is
    // ignored ("30.5N" is 30.5). A text that does not begin with a number
    // is refused.
    Leading,
    // The whole text is the number (blanks before it are skipped).
    Whole,
};

template <typename T>
struct ArgumentValue {
    T value{};
    std::string refusal;  // empty when the value can be used
    bool ok() const { return refusal.empty(); }
};

// Parts of a position: a latitude from -90 to 90 degrees, a longitude from
// -180 to 180 degrees, a height that is any finite number (metres).
enum class PositionPart { Latitude, Longitude, Height };

// The part of a position the argument gives; `what` names it in the reason
// (such as "base latitude"; null: "latitude", "longitude" or "height").
ArgumentValue<double> ReadPositionPart(PositionPart part, std::size_t argument, const std::string& text,
                                       NumberText form, const char* what = nullptr);

// Part `index` % 3 of a position given as latitude, longitude, height.
PositionPart PositionPartAt(std::size_t index);

// Any finite number (an elevation mask, a threshold).
ArgumentValue<double> ReadFiniteNumber(std::size_t argument, const std::string& text, NumberText form,
                                       const char* what);

// A number cut to its whole part, as a cast of atof's value cuts it ("4.7"
// is 4), that must lie from `low` to `high` (a board type read as the
// "Static" page reads it, a start offset, a switch).
ArgumentValue<int> ReadWholePart(std::size_t argument, const std::string& text, NumberText form, int low, int high,
                                 const char* what);

// The same readers for a number field of the window: `field` names the
// field where the reasons above name the argument ("Master Lat "nan" is no
// latitude (-90 to 90)"). The field's text is the whole number, blanks at
// both ends not counted.
ArgumentValue<double> ReadPositionField(PositionPart part, const std::string& field, const std::string& text);
ArgumentValue<double> ReadFiniteField(const std::string& field, const std::string& text, const char* what);
// A finite number from `low` to `high`.
ArgumentValue<double> ReadNumberInRangeField(const std::string& field, const std::string& text, double low, double high,
                                             const char* what);

// A whole number written in decimal digits (a sign and blanks before it
// allowed), the whole text, from `low` to `high` (a row of a list, a code,
// a width).
ArgumentValue<int> ReadWholeNumber(std::size_t argument, const std::string& text, int low, int high,
                                   const char* what);

// The same for a field of the window (see ReadPositionField).
ArgumentValue<int> ReadWholeNumberField(const std::string& field, const std::string& text, int low, int high,
                                        const char* what);

// A switch written as "0" or "1", the whole text and nothing else ("01",
// " 1", "yes" are refused: none of them says plainly which it is).
ArgumentValue<int> ReadSwitch(std::size_t argument, const std::string& text, const char* what);

// A pair "<first>_<second>" of whole numbers from 0 (on times, off times or
// test counts of two passes), as "%d_%d" reads it; a lone "<first>" leaves
// the second 0, as that reading does. Anything else after the numbers, a
// negative number or one too large for an int is refused.
ArgumentValue<std::array<int, 2>> ReadOnOffPair(std::size_t argument, const std::string& text, const char* what);

}  // namespace pages
