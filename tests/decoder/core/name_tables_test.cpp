// System and signal names behind GNSSSysIdToName and GNSSSigIdToName.
#include <gtest/gtest.h>

#include <cstring>

#include "decoder/core/name_tables.h"
#include "decoder/include/sarnel.h"

namespace {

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
        EXPECT_LT(row.name.size(), sizeof text);
    }
    struct Pair {
        int systemId;
        unsigned signalId;
        const char* name;
    };
    const Pair pairs[] = {{5, 1, "L1"}, {1, 1, "L1C/A"}, {3, 7, "E1BC"}, {6, 1, "L5 SPS"},
                          {15, 1, nullptr}, {1, 2, nullptr}, {2, 2, nullptr}, {7, 1, nullptr}, {-4, 1, nullptr}};
    for (const Pair& p : pairs) {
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

}  // namespace
