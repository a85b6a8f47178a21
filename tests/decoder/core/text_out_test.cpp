// The bounded writer behind every record text.
#include "decoder/core/text_out.h"

#include <cstring>
#include <gtest/gtest.h>

namespace sarnel {
namespace {

// Fixes how TextOut behaves at its size limit: text is cut, the NUL stays inside, and later
// appends add nothing.
TEST(TextOut, CutsAtTheBufferAndKeepsTheNul) {
    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    // The limit is 6 of the 8 bytes, so buf[6] shows a write past it.
    TextOut out(buf, 6);
    out.append("abc");
    out.appendf("%d", 12345);
    EXPECT_STREQ(buf, "abc12");
    EXPECT_TRUE(out.truncated());
    out.append("more");
    EXPECT_STREQ(buf, "abc12");
    EXPECT_EQ(buf[6], 'z');
    out.dropLast();
    EXPECT_STREQ(buf, "abc1");
}

TEST(TextOut, EmptyViewsWithoutDataAppendNothing) {
    // The old text shows that the writer itself ends the buffer at the start.
    char buf[4] = "xy";
    TextOut out(buf, sizeof buf);
    out.append(std::string_view());
    out.append(std::string_view(nullptr, 0));
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(out.length(), 0u);
    // Dropping from an empty text must not take the length below 0.
    out.dropLast();
    EXPECT_EQ(out.length(), 0u);
}

}  // namespace
}  // namespace sarnel
