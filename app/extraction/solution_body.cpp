/*
 * Turns pieces of one log line into header values, solution codes and signal fields, working on
 * pointers into the caller's text without copying it. The header walk and the body start each
 * begin at the front of the line. The status step hands on the type's position, the type step the
 * position behind it, and the datum skip moves on from there. The last two fields are found
 * backwards from the "*". No state is kept between calls.
 */
#include "app/extraction/solution_body.h"

#include <algorithm>
#include <cstring>

#include "app/extraction/text_helpers.h"

namespace solutionbody {

Header walkHeader(const Line& line, unsigned reads) {
    Header h;
    const char* p = line.begin;
    const char* end = line.end;
    textread::SkipPast(p, end, ',');
    textread::SkipPast(p, end, ',');
    textread::SkipPast(p, end, ',');
    if (reads & kIdle) {
        // Read through a copy, so that the comma steps below still count from the start of H3.
        const char* q = p;
        textread::ReadDouble(q, end, h.idle);
    }
    textread::SkipPast(p, end, ',');
    if (reads & kTimeStatus) h.fine = textread::StartsWith(p, end, "FINE");
    textread::SkipPast(p, end, ',');
    textread::Reader s(p, end);
    s.i(h.week).ch(',').f64(h.seconds);
    // H7 has to come last, because the reader goes on from where the seconds ended.
    if (reads & kH7) s.ch(',').i(h.h7);
    return h;
}

const char* bodyStart(const Line& line) {
    // The header is some 100 characters long: memchr passes over it faster
    // than a byte loop.
    const void* semicolon = std::memchr(line.begin, ';', line.size());
    return semicolon == nullptr ? nullptr : static_cast<const char*>(semicolon) + 1;
}

Line lineOf(const char* text) {
    if (text == nullptr) return {"", ""};
    return {text, text + std::strlen(text)};
}

const char* findPatternFrom(const char* from, const char* end, std::string_view pattern) {
    const std::string_view text(from, static_cast<std::size_t>(end - from));
    const int at = FindPattern(text, pattern, 0, nullptr);
    // The match position counts from 1, with 0 for no match: a match at the very start gives 1 and
    // returns `from` itself.
    return at == 0 ? nullptr : from + (at - 1);
}

bool unknownInFirst100(const Line& line) {
    const char* end = line.size() > 100 ? line.begin + 100 : line.end;
    return findPatternFrom(line.begin, end, "UNKNOWN") != nullptr;
}

bool findsPattern(const Line& line, std::string_view pattern) {
    return findPatternFrom(line.begin, line.end, pattern) != nullptr;
}

int typePart(const char* type, const char* end, const TypeCode* table, std::size_t rows,
             const char*& next) {
    const std::string_view rest(type, static_cast<std::size_t>(end - type));
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string_view text = table[r].text;
        // The first matching row wins, so a text that is a prefix of another must stand after the
        // longer one. Row texts must not be empty, since back() is taken below.
        if (rest.substr(0, text.size()) == text) {
            next = clampTo(type, text.size() + (text.back() == ',' ? 0 : 1), end);
            return table[r].code;
        }
    }
    next = clampTo(type, 5, end);
    return 0;
}

const char* skipDatum(const char* from, const char* b3, const char* end, bool sixOn) {
    const char* match = findPatternFrom(from, end, "WGS84");
    if (match == nullptr) {
        const char* p = b3;
        // Counted from B3, not from `from`, so the result does not depend on where the search
        // began.
        textread::SkipFields(p, end, 5);
        return p;
    }
    if (sixOn) return clampTo(match, 6, end);
    // Stepping to the comma also passes a suffix: "WGS84(X),1" gives the "1", where six characters
    // on would land inside the brackets.
    return textread::SkipPast(match, end, ',') ? match : end;
}

int statusPart(const char* body, const char* end, const char*& type) {
    if (textread::StartsWith(body, end, "SOL_COMPUTE")) {
        type = clampTo(body, 13, end);
        return 0;
    }
    type = body;
    if (!textread::SkipPast(type, end, ',')) type = end;
    return 100;
}

namespace {

unsigned hexField(const char* begin, const char* end) {
    if (begin >= end) return 0;
    return textread::HexOf(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

}  // namespace

SignalFields signalFields(const Line& line, bool readL2) {
    SignalFields f;
    const char* star = nullptr;
    // Searched from the end, so an earlier "*" in the line is not taken.
    for (const char* p = line.end; p > line.begin;) {
        --p;
        if (*p == '*') {
            star = p;
            break;
        }
    }
    if (star == nullptr) return f;
    const std::ptrdiff_t s = star - line.begin;
    const char* b = line.begin;
    // L1: the last two characters before the "*", or the last one when a
    // comma stands two places before it.
    const char* l1Begin;
    const char* comma = nullptr;  // the comma before L1, when L2 is read
    if (s >= 2 && b[s - 2] == ',') {
        l1Begin = star - 1;
        comma = star - 2;
    } else {
        l1Begin = star - std::min<std::ptrdiff_t>(s, 2);
        // With ",03,1f*" L1 is "1f" and this comma ends L2 "03". A longer L1 leaves `comma` null,
        // and L2 stays 0.
        if (s >= 3 && b[s - 3] == ',') comma = star - 3;
    }
    f.l1 = hexField(l1Begin, star);
    if (!readL2 || comma == nullptr) return f;
    const std::ptrdiff_t c = comma - b;
    const char* l2Begin;
    if (c >= 2 && b[c - 2] == ',') l2Begin = comma - 1;
    else l2Begin = comma - std::min<std::ptrdiff_t>(c, 2);
    f.l2 = hexField(l2Begin, comma);
    return f;
}

}  // namespace solutionbody
