// Text and field helpers shared by the extractors, the engine and the pages:
// the character search with a failure table, field tests and readers, and the
// two code tables of solution words. Plain functions without state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Entries of the failure table that every caller passes (all zero).
inline constexpr int kPatternTableSize = 10;

// Searches `pattern` in the zero-terminated `text` from index `start`.
// Returns the 1-based position of the first character of the first match
// (for a one-character pattern: the index just past it), or 0. With a table
// of zeros a failed comparison resumes one character past the failing
// character, so after a partial match the failing character is not tried as
// a new start ("UNKNOWN" is not found in "UUNKNOWN"). A table from
// BuildPatternTable makes it a full search. `table` holds at least the
// pattern's length + 1 entries, or is null (all zeros).
// A start past the end of the text gives 0.
int FindPattern(const char* text, const char* pattern, int start, const int* table);

// The same over a text of known length (no terminating zero needed; a zero
// byte inside still ends the text).
int FindPattern(std::string_view text, std::string_view pattern, int start, const int* table);

// Fills `table` (at least pattern length + 1 entries, `count` of them) with
// the failure links that make FindPattern find every match; returns the
// pattern's length.
int BuildPatternTable(const char* pattern, int* table, int count);

// 0 when every character is a digit, ".", "-" or "+" (also for ""), else -1.
int IsNumericText(const char* text);

// Copies field n (1-based; field 1 is the sentence word with its "$") of a
// sentence whose fields are separated by "," and "*" into `out`, without a
// terminating zero (callers clear `out` first). At most `outCapacity` - 1
// characters are copied, so a cleared buffer stays zero-terminated; a longer
// field is cut. Returns 0, or 1 when the sentence or buffer is missing, n is
// 0 or below, or the text ends before the n-th separator.
int GetNmeaField(const char* sentence, char* out, int n, std::size_t outCapacity);

// Number of occurrences of `separator` in `text`, overlapping ones included.
int CountSeparators(const char* text, const char* separator);

// Position type code of a position type word ("NARROW_INT" 50, ...; -1 for
// any other text) and solution status code ("SOL_COMPUTED" 0, ...; 19 for
// any other text). Exact, case-sensitive words.
int PosTypeFromText(std::string_view text);
int SolStatusFromText(std::string_view text);
