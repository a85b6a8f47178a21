/*
 * Holds FieldCursor to the behaviour of sscanf, which serves as the reference for number fields,
 * and then checks its skipping, automatic number base and length limit with fixed answers. In the
 * comparison both sides read the same text, and the number of fields matched must agree before the
 * values are compared.
 */
#include "app/extraction/field_cursor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(FieldCursor, ReadsLikeTheFormattedRead) {
    struct Case {
        const char* text;
    };
    // Each text is read with "%d,%lf,%x,%f" by sscanf and by the cursor.
    for (const char* text : {"12,3.5,1f,2.25", " -7, +1e3,FF,-0.5", "1,2", "x,1", "3,,4", "2147483648,1,0x1a,1",
                             "+5,nan,-1,inf", "", "0012,.5,,"}) {
        // Both sides start from equal values. Those of later fields are compared only when sscanf
        // has reached them.
        int a = -1, a2 = -1;
        double b = -1, b2 = -1;
        unsigned c = 7, c2 = 7;
        float d = -1, d2 = -1;
        int n = std::sscanf(text, "%d,%lf,%x,%f", &a, &b, &c, &d);
        FieldCursor cur{std::string_view(text)};
        std::uint32_t cx = 7;
        // Counts as sscanf does: a field adds one when it is read, and the first failure ends the
        // chain. For "3,,4" both stop at 1.
        int m = 0;
        if (cur.readInt(a2)) {
            ++m;
            if (cur.literal(',') && cur.readDouble(b2)) {
                ++m;
                if (cur.literal(',') && cur.readHex(cx)) {
                    ++m;
                    if (cur.literal(',') && cur.readFloat(d2)) ++m;
                }
            }
        }
        c2 = cx;
        // For the empty text sscanf returns EOF, which is negative, while m stays 0.
        EXPECT_EQ(m, n < 0 ? 0 : n) << text;
        if (n >= 1) {
            EXPECT_EQ(a2, a) << text;
        }
        // b == b is false only for NaN, which never equals itself; the text with nan would
        // otherwise fail although both sides read it alike.
        if (n >= 2 && b == b) {
            EXPECT_EQ(b2, b) << text;
        }
        if (n >= 3) {
            EXPECT_EQ(c2, c) << text;
        }
        if (n >= 4) {
            EXPECT_EQ(d2, d) << text;
        }
    }
}

TEST(FieldCursor, FieldsCommasAndAutoBase) {
    FieldCursor c{std::string_view("ab,,c,d")};
    EXPECT_TRUE(c.skipField());
    EXPECT_TRUE(c.literal(','));
    EXPECT_FALSE(c.skipField());  // an empty field is no match for %[^,]
    // The cursor stands at ",c,d" here, so passing two commas ends at d.
    EXPECT_TRUE(c.skipCommas(2));
    EXPECT_EQ(*c.position(), 'd');
    EXPECT_FALSE(c.skipCommas(1));
    EXPECT_EQ(*c.position(), 'd');  // unchanged
    int v = 0;
    FieldCursor octal{std::string_view("0017")};
    EXPECT_TRUE(octal.readAutoInt(v));
    // A leading 0 selects octal: 1 * 8 + 7 = 15. The 0x prefix below selects hexadecimal.
    EXPECT_EQ(v, 15);
    FieldCursor hex{std::string_view("0x1F")};
    EXPECT_TRUE(hex.readAutoInt(v));
    EXPECT_EQ(v, 31);
    FieldCursor stop{std::string_view("000000008")};
    EXPECT_TRUE(stop.readAutoInt(v));  // octal reading stops at the 8
    EXPECT_EQ(v, 0);
    EXPECT_EQ(*stop.position(), '8');
}

TEST(FieldCursor, NeverReadsPastItsLength) {
    const char text[] = {'1', '2', '3'};  // no terminating zero
    // The length covers two of the three characters, so the result is 12 and not 123.
    FieldCursor c(text, 2);
    int v = 0;
    EXPECT_TRUE(c.readInt(v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(c.atEnd());
}

}  // namespace
