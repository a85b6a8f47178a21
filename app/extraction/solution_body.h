// The parts that the position, velocity and dilution-of-precision extractors
// share: the long-header walk, the solution code of the status and type
// fields, the datum skip, the station id and the two fields before the "*".
// Every position here is a pointer into the line and never passes `end`.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/extraction/text_reader.h"

namespace solutionbody {

// One log line as the extractors see it: from its first character to its
// end (the "*", the check digits and the line end included).
struct Line {
    const char* begin;
    const char* end;

    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
    // Log name test from the second character on.
    bool nameIs(std::string_view name) const {
        return size() > name.size() && std::string_view(begin + 1, name.size()) == name;
    }
    bool contains(std::string_view text) const {
        return std::string_view(begin, size()).find(text) != std::string_view::npos;
    }
};

// The line up to its terminating zero (an empty line for a null pointer).
Line lineOf(const char* text);

// Long-header fields: H3 idle time, H4 time status, H5 week, H6 seconds and
// H7 the field after the seconds.
struct Header {
    double idle = 0.0;
    int week = 0;
    double seconds = 0.0;
    int h7 = 0;
    bool fine = false;  // H4 begins with "FINE"
};

enum HeaderReads : unsigned { kIdle = 1, kTimeStatus = 2, kH7 = 4 };

// The header walk: five steps past the next comma (a step that finds none
// stays), H3 after the third, H4 after the fourth, "%i,%lf[,%i]" after the
// fifth.
Header walkHeader(const Line& line, unsigned reads);

// Index just past the first ";" (nullptr when the line has none).
const char* bodyStart(const Line& line);

// "UNKNOWN" found by FindPattern in the first 100 characters.
bool unknownInFirst100(const Line& line);
// FindPattern over the whole line.
bool findsPattern(const Line& line, std::string_view pattern);
// Skips to B8 after the datum of a position body: past the first comma after
// "WGS84" when the rest of the line from `from` holds it (`sixOn`: six
// characters after the start of "WGS84"), else five fields on from B3.
const char* skipDatum(const char* from, const char* b3, const char* end, bool sixOn);

// Position of FindPattern's match of `pattern` in [from, end), or nullptr.
const char* findPatternFrom(const char* from, const char* end, std::string_view pattern);

// One row of a type-code table: the type text (prefix) and its code; a text
// that ends in "," already holds the comma that follows it.
struct TypeCode {
    std::string_view text;
    int code;
};

// The type part of the code at `type`; `next` becomes the position after the
// type text and its comma (five characters on for a text not in the table).
int typePart(const char* type, const char* end, const TypeCode* table, std::size_t rows,
             const char*& next);

template <std::size_t N>
int typePart(const char* type, const char* end, const TypeCode (&table)[N], const char*& next) {
    return typePart(type, end, table, N, next);
}

inline const char* clampTo(const char* p, std::size_t offset, const char* end) {
    return static_cast<std::size_t>(end - p) < offset ? end : p + offset;
}

// The status of a position body at `body`: 0 with the type 13 characters on
// (past "SOL_COMPUTED,") when it begins "SOL_COMPUTE", else 100 with the type
// after the next comma.
int statusPart(const char* body, const char* end, const char*& type);

// The two fields before the last "*": L1 the last two characters (one when a
// comma stands two places before the "*"), L2 the same before the comma that
// precedes L1 (empty when L1 is longer than two characters).
struct SignalFields {
    unsigned l1 = 0;
    unsigned l2 = 0;
};
SignalFields signalFields(const Line& line, bool readL2 = true);

}  // namespace solutionbody
