/*
 * Searches and splits text for the extraction code and maps solution words to numbers, without
 * keeping state between calls. FindPattern has two paths, a quick scan for an all-zero table and a
 * table-driven search that uses the links BuildPatternTable fills in. The other functions make one
 * pass over a text or look a word up in a constant table.
 */
#include "app/extraction/text_helpers.h"

#include <algorithm>

#include <cstring>

namespace {

struct CodeRow {
    std::string_view text;
    int code;
};

constexpr CodeRow kPositionTypes[] = {
    {"NONE", 100},       {"FIXEDPOS", 101},       {"FIXEDHEIGHT", 102}, {"SINGLE", 16},
    {"PSRDIFF", 17},     {"WAAS", 18},            {"SBAS", 21},         {"PROPAGATED", 19},
    {"OMNISTAR", 20},    {"L1_FLOAT", 32},        {"IONOFREE_FLOAT", 33}, {"NARROW_FLOAT", 34},
    {"L1_INT", 48},      {"WIDE_INT", 49},        {"NARROW_INT", 50},   {"CDGPS", 66},
};

constexpr CodeRow kSolutionStatuses[] = {
    {"SOL_COMPUTED", 0}, {"INSUFFICIENT_OBS", 1},   {"NO_CONVERGENCE", 2}, {"SINGULARITY", 3},
    {"COV_TRACE", 4},    {"TEST_DIST", 5},          {"INTEGRITY_WARNING", 13}, {"PENDING", 18},
    {"INVALID_FIX", 19},
};

}  // namespace

int FindPattern(std::string_view text, std::string_view pattern, int start, const int* table) {
    // The text ends at its first zero byte, as a zero-terminated text would.
    std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    const int textLength = static_cast<int>(text.size());
    const int patternLength = static_cast<int>(pattern.size());
    // A start equal to the length is allowed, so an empty pattern can still match at the very end.
    if (start < 0 || start > textLength) return 0;
    if (patternLength == 0) return start + 1;
    // The table is read up to index patternLength, which is why it needs one entry more than the
    // pattern has characters.
    if (table == nullptr || std::all_of(table, table + patternLength + 1, [](int t) { return t == 0; })) {
        // The same search with a table of zeros, faster: the scan jumps to the
        // next candidate first character, and after a partial match it goes on
        // one character past the one that broke it.
        std::size_t pos = static_cast<std::size_t>(start);
        const std::size_t size = text.size();
        const std::size_t m = pattern.size();
        while (pos < size) {
            const void* hit = std::memchr(text.data() + pos, pattern[0], size - pos);
            if (hit == nullptr) return 0;
            pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            std::size_t k = 1;
            while (k < m && pos + k < size && text[pos + k] == pattern[k]) ++k;
            if (k == m) return static_cast<int>(pos) + 1;
            // k characters matched and the next one failed; the search resumes behind that one.
            pos += k + 1;
        }
        return 0;
    }
    int i = 1;
    int pos = start;
    // pos may stand on the terminating zero (index textLength), which never
    // matches a pattern character.
    while (pos <= textLength && i <= patternLength) {
        char c = pos < textLength ? text[static_cast<std::size_t>(pos)] : '\0';
        if (i != 0 && c != pattern[static_cast<std::size_t>(i - 1)]) {
            // A link above 0 retries the same text character against an earlier pattern character.
            // A link of 0 makes the next round take the other branch, which moves past the
            // character and starts again at pattern index 1.
            i = table != nullptr ? table[i] : 0;
        } else {
            ++i;
            ++pos;
        }
    }
    // pos stands just past the match: "AB" in "XAB" ends with pos 3, and 3 - 2 + 1 gives the
    // 1-based position 2.
    if (i > patternLength) return pos - patternLength + 1;
    return 0;
}

int FindPattern(const char* text, const char* pattern, int start, const int* table) {
    if (text == nullptr || pattern == nullptr) return 0;
    return FindPattern(std::string_view(text), std::string_view(pattern), start, table);
}

int BuildPatternTable(const char* pattern, int* table, int count) {
    if (pattern == nullptr || table == nullptr) return 0;
    const int m = static_cast<int>(std::strlen(pattern));
    for (int k = 0; k < count; ++k) table[k] = 0;
    // Knuth's links for the 1-based search above: after a mismatch at
    // pattern index j the search goes on with pattern index table[j].
    int t = 0;
    // "AAB" gives table[2] = 1 and table[3] = 2, so in "AAAB" the failure at the third character
    // goes on with pattern index 2 and the match at position 2 is found.
    for (int j = 1; j < m;) {
        while (t > 0 && pattern[j - 1] != pattern[t - 1]) t = t < count ? table[t] : 0;
        ++t;
        ++j;
        if (j < count) table[j] = t;
    }
    return m;
}

int IsNumericText(const char* text) {
    if (text == nullptr) return 0;
    for (const char* c = text; *c != '\0'; ++c) {
        // Tests characters, not number syntax: "1-2..3" passes as well.
        if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '+')) return -1;
    }
    return 0;
}

int GetNmeaField(const char* sentence, char* out, int n, std::size_t outCapacity) {
    if (sentence == nullptr || out == nullptr || n <= 0) return 1;
    int separators = 0;
    const char* fieldStart = sentence;
    for (const char* c = sentence; *c != '\0'; ++c) {
        if (*c != ',' && *c != '*') continue;
        ++separators;
        // A field is complete at the separator that ends it, so field n needs n separators. Two
        // separators in a row give an empty field, which copies nothing and still returns 0.
        if (separators == n) {
            std::size_t length = static_cast<std::size_t>(c - fieldStart);
            // A capacity of 0 leaves no room, and the check keeps the unsigned subtraction from
            // wrapping around.
            std::size_t room = outCapacity > 0 ? outCapacity - 1 : 0;
            if (length > room) length = room;
            std::memcpy(out, fieldStart, length);
            return 0;
        }
        fieldStart = c + 1;
    }
    return 1;
}

int CountSeparators(const char* text, const char* separator) {
    if (text == nullptr || separator == nullptr || *separator == '\0') return 0;
    int count = 0;
    // Moving on by one character counts overlaps: ",," occurs twice in ",,,".
    for (const char* p = std::strstr(text, separator); p != nullptr; p = std::strstr(p + 1, separator)) ++count;
    return count;
}

int PosTypeFromText(std::string_view text) {
    for (const CodeRow& row : kPositionTypes) {
        if (row.text == text) return row.code;
    }
    return -1;
}

int SolStatusFromText(std::string_view text) {
    for (const CodeRow& row : kSolutionStatuses) {
        if (row.text == text) return row.code;
    }
    // The same code as "INVALID_FIX", so a caller cannot tell an unknown word from that status.
    return 19;
}
