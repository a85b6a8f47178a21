/*
 * Reads names, times and fields out of single log lines. The small tests look for a name or a
 * word, while three time readers each fit one header form and deliver the time through the same
 * two outputs, week and seconds. ParseSolutionLine cuts a whole line into views and copies no
 * text. Nothing here keeps state between calls, and the functions that take a pointer answer a
 * null line with false or 0.
 */
#include "app/extraction/log_line.h"

#include <cstdio>
#include <cstring>

#include "app/extraction/text_helpers.h"

bool LineStartsWith(const char* line, std::string_view name) {
    // strncmp stops at the line's terminating zero, which differs from every
    // character of a name.
    return line != nullptr && std::strncmp(line, name.data(), name.size()) == 0;
}

bool LineNameIs(const char* line, std::string_view name) {
    // An empty line is ruled out first, because line + 1 would then point past its terminating
    // zero.
    return line != nullptr && line[0] != '\0' && LineStartsWith(line + 1, name);
}

bool LineHasFineTime(const char* line) { return line != nullptr && std::strstr(line, "FINE") != nullptr; }

int HeaderWalk(const char* line) {
    if (line == nullptr) return 0;
    int table[kPatternTableSize] = {};
    int p = 0;
    // Each search begins at line + p, so its result is relative to that point and is added to p.
    for (int step = 0; step < 5; ++step) p += FindPattern(line + p, ",", 0, table);
    return p;
}

bool ReadLongHeaderTime(const char* line, int& week, double& seconds) {
    if (line == nullptr) return false;
    return std::sscanf(line + HeaderWalk(line), "%i,%lf", &week, &seconds) == 2;
}

bool ReadMillisecondHeaderTime(const char* line, int& week, double& seconds) {
    if (line == nullptr) return false;
    int milliseconds = 0;
    // Each %*[^,] needs at least one character, so an empty field before the week makes the read
    // fail. Skipped fields do not count in the result, hence 2. The week may already be
    // overwritten when the milliseconds fail.
    if (std::sscanf(line, "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d,", &week, &milliseconds) != 2) return false;
    seconds = milliseconds / 1000.0;
    return true;
}

bool ReadShortHeaderTime(const char* line, int& week, double& seconds) {
    if (line == nullptr) return false;
    long long milliseconds = 0;
    if (std::sscanf(line, "%*[^,],%d,%lld", &week, &milliseconds) != 2) return false;
    seconds = static_cast<double>(milliseconds) / 1000.0;
    return true;
}

int BodyPosition(const char* line) {
    if (line == nullptr) return 0;
    int table[kPatternTableSize] = {};
    return FindPattern(line, ";", 0, table);
}

bool ParseSolutionLine(std::string_view line, SolutionLine& model) {
    // Cleared before any test, so a failed parse leaves no views into an earlier line.
    model = SolutionLine{};
    std::size_t zero = line.find('\0');
    if (zero != std::string_view::npos) line = line.substr(0, zero);
    std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) return false;
    std::string_view header = line.substr(0, semicolon);
    std::size_t star = line.rfind('*');
    // A "*" inside the header does not end the body; the body then runs to the end of the line.
    std::size_t bodyEnd = (star == std::string_view::npos || star < semicolon) ? line.size() : star;
    std::string_view body = line.substr(semicolon + 1, bodyEnd - semicolon - 1);

    std::size_t start = 0;
    for (;;) {
        std::size_t comma = header.find(',', start);
        std::string_view field = header.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                       : comma - start);
        if (model.headerFieldCount < kHeaderFieldCount) model.H[static_cast<std::size_t>(model.headerFieldCount)] = field;
        // Counts past the size of H too, so it must not serve as an index bound for H without a
        // check.
        ++model.headerFieldCount;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    start = 0;
    std::string_view previous;
    std::string_view last;
    for (;;) {
        std::size_t comma = body.find(',', start);
        std::string_view field = body.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                   : comma - start);
        ++model.bodyFieldCount;
        if (model.bodyFieldCount <= kMaxBodyFields) model.B[static_cast<std::size_t>(model.bodyFieldCount)] = field;
        // Tracked apart from B, so L2 and L1 stay right when a body has more than kMaxBodyFields
        // fields. For "x,y,z" the loop ends with previous "y" and last "z"; an empty body counts
        // as one empty field.
        previous = last;
        last = field;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    model.L1 = last;
    model.L2 = model.bodyFieldCount >= 2 ? previous : std::string_view{};
    return true;
}
