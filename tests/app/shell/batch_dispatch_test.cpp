/*
 * Checks how a batch run is recognised: a lowered word is matched against the keywords of
 * kBatchModes, and the index found goes with the arguments into LeastArgumentsFor. The expected
 * results sit in case tables, so a changed keyword order or least count shows up here.
 */
#include "app/shell/batch_dispatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BatchDispatchTest, KeywordsAreTestedInTableOrderAsSubstrings) {
    const char* order[] = {"heading", "rangeplot", "static", "continue", "kml", "test", "mfg"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(kBatchModes[i].keyword, order[i]);
    struct Case { const char* lowered; const char* mode; };
    // The first keyword in table order wins, not the first in the word: "static_heading" holds
    // "static" (index 2) and "heading" (index 0) and gives heading.
    const Case cases[] = {
        {"static", "static"}, {"run_static_1", "static"}, {"static_heading", "heading"},
        {"kml_test", "kml"},  {"testmfg", "test"},        {"rangeplot", "rangeplot"},
        {"continue", "continue"}, {"mfg", "mfg"},         {"nothing", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const int mode = SelectBatchMode(c.lowered);
        if (!c.mode) {
            EXPECT_EQ(mode, -1) << c.lowered;
        } else {
            // Fatal, because -1 must not be used as an index into kBatchModes below.
            ASSERT_GE(mode, 0) << c.lowered;
            EXPECT_EQ(kBatchModes[mode].keyword, c.mode) << c.lowered;
        }
    }
}

TEST(BatchDispatchTest, LeastArgumentsDependOnSubModeAndLogType) {
    struct Case { const char* mode; BatchArguments args; int least; };
    // The deciding word stands just before the last argument: "COMPARE" raises rangeplot from 5 to
    // 9, "3" lowers test from 13 to 10.
    const Case cases[] = {
        {"heading", {"heading"}, 10},
        {"rangeplot", {"a", "1", "2", "single", "rangeplot"}, 5},
        {"rangeplot", {"a", "b", "COMPARE", "rangeplot"}, 9},
        {"rangeplot", {"rangeplot"}, 5},  // no sub-mode word to read
        {"static", {"static"}, 8},
        {"test", {"5", "test"}, 13},
        {"test", {"4", "test"}, 13},
        {"test", {"3", "test"}, 10},
        {"mfg", {"mfg"}, 14},
    };
    for (const Case& c : cases) {
        const int mode = SelectBatchMode(c.mode);
        EXPECT_EQ(LeastArgumentsFor(mode, c.args), c.least) << c.mode << " " << c.args.size();
    }
}

TEST(BatchDispatchTest, AutomaticSwitchesAndBatchTimeText) {
    for (const char* word : {"-AUTO", "-RS", "-CT", "-N"}) EXPECT_TRUE(IsAutomaticRunSwitch(word));
    for (const char* word : {"-auto", "-PATH", "static", "-n"}) EXPECT_FALSE(IsAutomaticRunSwitch(word));
    const CString text = BatchTimeText();
    ASSERT_EQ(text.GetLength(), 6);
    // Minutes and seconds are zeroed, so 13:07:42 gives "130000".
    EXPECT_EQ(text.Right(4), "0000");
}

}  // namespace
