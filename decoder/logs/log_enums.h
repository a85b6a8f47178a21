// Word-to-number tables of the receiver logs: the status, type, port and datum
// words that text logs spell out and that records hold as numbers. Exact
// lookups compare the whole word, case as written; a word that a table does not
// hold gives 0 (the satellite status table looks for its entries as substrings).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sarnel {

struct LogWord {
    std::string_view word;
    uint32_t value;
};

// Value of the first row whose word equals `word`; `absent` when none does.
uint32_t lookupWord(std::span<const LogWord> table, std::string_view word, uint32_t absent = 0);

// The tables, named as the receiver's documentation names its enumerations.
extern const std::span<const LogWord> TimeStatus;
extern const std::span<const LogWord> TimeReference;
extern const std::span<const LogWord> PortName;
extern const std::span<const LogWord> SolutionStatus;
extern const std::span<const LogWord> PositionType;
extern const std::span<const LogWord> SolutionType;
extern const std::span<const LogWord> SatelliteStatus;
extern const std::span<const std::string_view> Datum;

// Time reference byte of a form-A header whose word the table does not hold:
// the no-value of a byte, so that it is not taken for GPS (0).
inline constexpr uint8_t kUnknownTimeReference = 0xFF;

uint32_t timeStatusFromName(std::string_view word);
uint32_t portFromName(std::string_view word);
uint32_t solStatusFromName(std::string_view word);
uint32_t posTypeFromName(std::string_view word);
uint32_t solTypeFromName(std::string_view word);
// The word's place in the datum list; 0 also for a missing word (nullptr).
uint32_t datumFromName(const char* word);
uint32_t satStatusFromName(std::string_view word);

}  // namespace sarnel
