// Short names of satellite systems and signals by the numbers NMEA 0183 (4.10
// and later) gives them: the system id of GSA, GSV and GBS sentences and the
// signal id of GSV and GBS sentences. Behind GNSSSysIdToName and
// GNSSSigIdToName, and used by the GSA, GBS and satellites-in-view texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace sarnel {

struct SystemNameRow {
    std::int32_t systemId;
    std::string_view name;
};

struct SignalNameRow {
    std::int32_t systemId;
    std::uint32_t signalId;
    std::string_view name;
};

inline constexpr SystemNameRow kSystemNames[] = {
    {1, "GPS"}, {2, "GLO"}, {3, "GAL"}, {4, "BDS"}, {5, "QZSS"}, {6, "NavIC"}, {15, "GN"},
};

inline constexpr SignalNameRow kSignalNames[] = {
    {1, 1, "L1C/A"}, {1, 5, "L2C-M"}, {1, 8, "L5-Q"},
    {2, 1, "G1"},    {2, 3, "G2"},
    {3, 1, "E5a"},   {3, 2, "E5b"},   {3, 7, "E1BC"},
    {4, 1, "B1I"},   {4, 3, "B1C"},   {4, 5, "B2a"},  {4, 6, "B2b"},
    {5, 1, "L1"},    {5, 5, "L2C-M"}, {5, 8, "L5-Q"},
    {6, 1, "L5 SPS"},
};

// The longest name and its NUL.
inline constexpr std::size_t kNameBytes = 7;

// Empty when the id (or the pair) is not listed.
std::string_view systemName(std::int32_t systemId);
std::string_view signalName(std::int32_t systemId, std::uint32_t signalId);

// systemIdToName and signalIdToName (framer_hooks.h) write these names.

}  // namespace sarnel
