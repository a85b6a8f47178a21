/*
 * Compares FindPattern with a slow model of the same search on 20000 random texts. The model
 * matters because the search is not a plain substring search: after a partial match fails it does
 * not go back in the text. For "UNK" in "UNUNK" it gives up at the second U, moves on and returns
 * 0, although the pattern is there.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/extraction/text_helpers.h"

namespace {

// The search step by step with a table of zeros, as the extractors rely on it.
int stepwiseSearch(const std::string& text, const std::string& pattern, int start) {
    const int n = static_cast<int>(text.size());
    const int m = static_cast<int>(pattern.size());
    int i = 1;
    int pos = start;
    while (pos <= n && i <= m) {
        // The search also looks at position n, where a C string has its terminating zero.
        const char c = pos < n ? text[static_cast<std::size_t>(pos)] : '\0';
        if (i != 0 && c != pattern[static_cast<std::size_t>(i - 1)]) {
            i = 0;
        } else {
            ++i;
            ++pos;
        }
    }
    // Positions count from 1, which leaves 0 free for no match: a comma at index 0 ends with pos =
    // 1 and returns 1 - 1 + 1 = 1.
    return i > m ? pos - m + 1 : 0;
}

TEST(FindPatternSearch, SameResultsAsTheStepwiseSearch) {
    std::mt19937 random(7);
    // Few letters, mostly those of UNKNOWN, make partial matches frequent.
    const std::string letters = "UNKOW,";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 40);
        for (int k = 0; k < length; ++k) text += letters[random() % letters.size()];
        for (const std::string pattern : {"UNKNOWN", "UNK", ",", "WW"}) {
            // The + 1 allows a start at the very end and avoids a division by zero for an empty
            // text.
            const int start = static_cast<int>(random() % (text.size() + 1));
            ASSERT_EQ(FindPattern(text.c_str(), pattern.c_str(), start, nullptr), stepwiseSearch(text, pattern, start))
                << text << " / " << pattern << " from " << start;
        }
    }
}

}  // namespace
