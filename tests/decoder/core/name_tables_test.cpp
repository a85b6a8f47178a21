// System and signal names behind GNSSSysIdToName and GNSSSigIdToName.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "decoder/core/name_tables.h"
#include "decoder/include/sarnel.h"

namespace {

// Looks up system and signal names by number and compares both the returned length and the text
// written to the caller's buffer with expected values. The first two tests pick out single ids and
// watch what an unknown id does to the buffer. The last one sweeps whole id ranges, collects each
// hit in a map and compares the maps, so an extra name fails as surely as a missing one. The tests
// share no state.
TEST(NameTables, EverySystemOfTheTableAndNothingElse) {
    struct Row {
        int systemId;
        const char* name;
    };
    const Row rows[] = {{1, "GPS"}, {2, "GLO"}, {3, "GAL"}, {4, "BDS"}, {5, "QZSS"}, {6, "NavIC"}, {15, "GN"},
                        {0, nullptr}, {7, nullptr}, {14, nullptr}, {16, nullptr}, {-1, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.systemId);
        char text[SARNEL_MIN_NAME_BYTES];
        // The fill shows whether the lookup wrote at all: for an unknown id such as 7 the first
        // byte must still be '#', so a caller can't rely on finding an empty string there.
        std::memset(text, '#', sizeof text);
        std::uint32_t n = GNSSSysIdToName(row.systemId, text);
        if (row.name == nullptr) {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(text[0], '#');  // not even a NUL
        } else {
            EXPECT_EQ(n, std::strlen(row.name));
            EXPECT_STREQ(text, row.name);
        }
    }
}

TEST(NameTables, SignalsByPairAndNothingForOthers) {
    for (const sarnel::SignalNameRow& row : sarnel::kSignalNames) {
        char text[SARNEL_MIN_NAME_BYTES];
        EXPECT_EQ(GNSSSigIdToName(row.systemId, row.signalId, text), row.name.size());
        EXPECT_EQ(std::string(text), std::string(row.name));
        // Strictly less, because the terminating NUL needs a byte of the buffer as well.
        EXPECT_LT(row.name.size(), sizeof text);
    }
    struct Pair {
        int systemId;
        unsigned signalId;
        const char* name;
    };
    // The name hangs on both numbers: signal 1 is "L1" for system 5 but "L1C/A" for system 1.
    // System 15 has a system name yet no signal names.
    const Pair pairs[] = {{5, 1, "L1"}, {1, 1, "L1C/A"}, {3, 7, "E1BC"}, {6, 1, "L5 SPS"},
                          {15, 1, nullptr}, {1, 2, nullptr}, {2, 2, nullptr}, {7, 1, nullptr}, {-4, 1, nullptr}};
    for (const Pair& p : pairs) {
        // Packs the pair into one number for the failure message: system 3 with signal 7 shows as
        // 307.
        SCOPED_TRACE(p.systemId * 100 + static_cast<int>(p.signalId));
        char text[SARNEL_MIN_NAME_BYTES] = "keep";
        std::uint32_t n = GNSSSigIdToName(p.systemId, p.signalId, text);
        if (p.name == nullptr) {
            EXPECT_EQ(n, 0u);
            EXPECT_STREQ(text, "keep");
        } else {
            EXPECT_STREQ(text, p.name);
            EXPECT_EQ(n, std::strlen(p.name));
        }
    }
}

// Every system id from -2 to 20 and every pair of system 0 to 16 and signal 0
// to 40 against the name tables written out, in one assertion each.
TEST(NameTables, TheWholeTablesWrittenOut) {
    const std::map<int, std::string> systems = {{1, "GPS"}, {2, "GLO"}, {3, "GAL"}, {4, "BDS"},
                                                {5, "QZSS"}, {6, "NavIC"}, {15, "GN"}};
    const std::map<std::pair<int, unsigned>, std::string> signals = {
        {{1, 1}, "L1C/A"}, {{1, 5}, "L2C-M"}, {{1, 8}, "L5-Q"}, {{2, 1}, "G1"},  {{2, 3}, "G2"},
        {{3, 1}, "E5a"},   {{3, 2}, "E5b"},   {{3, 7}, "E1BC"}, {{4, 1}, "B1I"}, {{4, 3}, "B1C"},
        {{4, 5}, "B2a"},   {{4, 6}, "B2b"},   {{5, 1}, "L1"},   {{5, 5}, "L2C-M"}, {{5, 8}, "L5-Q"},
        {{6, 1}, "L5 SPS"}};
    std::map<int, std::string> gotSystems;
    for (int id = -2; id <= 20; ++id) {
        char text[SARNEL_MIN_NAME_BYTES] = {};
        const std::uint32_t n = GNSSSysIdToName(id, text);
        // A length of 0 means no name, so unknown ids leave no key in the map. Building the string
        // from n also ties the returned length to the text.
        if (n > 0) gotSystems[id] = std::string(text, n);
    }
    EXPECT_EQ(gotSystems, systems);
    std::map<std::pair<int, unsigned>, std::string> gotSignals;
    for (int system = 0; system <= 16; ++system) {
        for (unsigned signal = 0; signal <= 40; ++signal) {
            char text[SARNEL_MIN_NAME_BYTES] = {};
            const std::uint32_t n = GNSSSigIdToName(system, signal, text);
            if (n > 0) gotSignals[{system, signal}] = std::string(text, n);
        }
    }
    EXPECT_EQ(gotSignals, signals);
}

}  // namespace
