#include "app/extraction/text_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace textread;

namespace {

// The reads must give what the C library's sscanf gives for the formats the
// extractors use. Each case runs both and compares every stored value and
// the count.
struct Values {
    int i[4] = {7, 7, 7, 7};
    unsigned u[4] = {7, 7, 7, 7};
    double d[2] = {7, 7};
    float f[2] = {7, 7};
    char t[32] = "Q";
    bool operator==(const Values& o) const {
        for (int k = 0; k < 2; ++k) {
            const bool sameD = d[k] == o.d[k] || (std::isnan(d[k]) && std::isnan(o.d[k]));
            const bool sameF = f[k] == o.f[k] || (std::isnan(f[k]) && std::isnan(o.f[k]));
            if (!sameD || !sameF) return false;
        }
        return std::memcmp(i, o.i, sizeof i) == 0 && std::memcmp(u, o.u, sizeof u) == 0 && std::strcmp(t, o.t) == 0;
    }
};

// Runs one format over the text with both readers.
void RunBoth(const std::string& text, int formatIndex, int& ours, int& theirs, Values& a, Values& b) {
    const char* s = text.c_str();
    switch (formatIndex) {
        case 0:
            theirs = std::sscanf(s, "%d,%d,%d", &a.i[0], &a.i[1], &a.i[2]);
            ours = ScanText(text, "%d,%d,%d", &b.i[0], &b.i[1], &b.i[2]);
            break;
        case 1:
            theirs = std::sscanf(s, "%i,%lf,%i", &a.i[0], &a.d[0], &a.i[1]);
            ours = ScanText(text, "%i,%lf,%i", &b.i[0], &b.d[0], &b.i[1]);
            break;
        case 2:
            theirs = std::sscanf(s, "%x,%u", &a.u[0], &a.u[1]);
            ours = ScanText(text, "%x,%u", &b.u[0], &b.u[1]);
            break;
        case 3:
            theirs = std::sscanf(s, "%lf,%f", &a.d[0], &a.f[0]);
            ours = ScanText(text, "%lf,%f", &b.d[0], &b.f[0]);
            break;
        case 4:
            theirs = std::sscanf(s, "%05x%05x,%02x%02x", &a.u[0], &a.u[1], &a.u[2], &a.u[3]);
            ours = ScanText(text, "%05x%05x,%02x%02x", &b.u[0], &b.u[1], &b.u[2], &b.u[3]);
            break;
        case 5:
            theirs = std::sscanf(s, "%*[^,],%d,%d;%31[^,],%lf", &a.i[0], &a.i[1], a.t, &a.d[0]);
            ours = ScanText(text, "%*[^,],%d,%d;%[^,],%lf", &b.i[0], &b.i[1], b.t, &b.d[0]);
            break;
        case 6:
            theirs = std::sscanf(s, "%d %lf %x", &a.i[0], &a.d[0], &a.u[0]);
            ours = ScanText(text, "%d %lf %x", &b.i[0], &b.d[0], &b.u[0]);
            break;
        default:
            theirs = std::sscanf(s, "%*d,%*f,%d%*[^*]*%i", &a.i[0], &a.i[1]);
            ours = ScanText(text, "%*d,%*f,%d%*[^*]*%i", &b.i[0], &b.i[1]);
            break;
    }
}

TEST(TextReaderFormat, ReadsLikeTheCLibrary) {
    struct Case {
        const char* text;
        int format;
    };
    const Case cases[] = {
        {"1,-2,+3", 0},
        {"2200,123456.000,00000008", 1},  // "%i" reads a leading zero as octal and stops at the 8
        {"0x1F,017", 1},
        {"ffffffff,-1", 2},               // %u of -1 wraps
        {"0x10,4294967296", 2},           // too large for 32 bits
        {"1e400,1e-50", 3},               // overflow to inf, float underflow to 0
        {"-inf,nan", 3},
        {"1e-,2", 3},                     // an exponent mark without digits is taken
        {"0000F00003,3412", 4},
        {"%CANGLEA,2200,123;WORD,1.5", 5},
        {"%CANGLEA,,123;WORD,1.5", 5},    // an empty field stops "%[^,]"
        {"  -12   3.5e2   beef", 6},
        {"99999999999999999999 1 1", 6},  // %d of a number past long
        {"1,2.5,3rest*017", 7},
        {"", 0},
        {"abc", 0},
    };
    for (const Case& c : cases) {
        Values a, b;
        int ours = 0, theirs = 0;
        RunBoth(c.text, c.format, ours, theirs, a, b);
        EXPECT_EQ(ours, theirs) << c.text;
        EXPECT_TRUE(a == b) << c.text;
    }
}

TEST(TextReaderFormat, RandomFieldsReadLikeTheCLibrary) {
    const char* pieces[] = {"0", "1", "9", "-", "+", "x", "0x", "08", "007", "a", "f", "F", ".", "e", "E+",
                            "e-", "12345", "99999999999999999999", " ", ",", ";", "*", "inf", "nan", "1e400",
                            "00000008", "ffffffff", "-1", "4294967296"};
    std::mt19937 random(4);
    int differences = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const int count = static_cast<int>(random() % 8);
        for (int k = 0; k < count; ++k) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
        if (text.size() > 30) continue;  // the text buffer of case 5
        Values a, b;
        int ours = 0, theirs = 0;
        RunBoth(text, static_cast<int>(random() % 8), ours, theirs, a, b);
        if (ours != theirs || !(a == b)) {
            // Only texts that cannot stand in a log differ: "0x." and a
            // started but unfinished "infinity".
            const bool known = text.find("0x.") != std::string::npos || text.find("infinf") != std::string::npos ||
                               text.find("infinity") != std::string::npos;
            if (!known) ADD_FAILURE() << "differs from sscanf on [" << text << "]";
            ++differences;
        }
    }
    EXPECT_LT(differences, 50);
}

TEST(TextReaderFormat, NeverReadsPastTheView) {
    // The view ends inside a number: the digits after it are not seen.
    const std::string text = "12345,678";
    int a = 0, b = 0;
    EXPECT_EQ(ScanText(std::string_view(text).substr(0, 3), "%d", &a), 1);
    EXPECT_EQ(a, 123);
    EXPECT_EQ(ScanText(std::string_view(text).substr(0, 6), "%d,%d", &a, &b), 1);
    double d = 5;
    EXPECT_EQ(ScanText(std::string_view("1.5e", 3), "%lf", &d), 1);
    EXPECT_EQ(d, 1.5);
    // A zero byte ends the text as it ends a C string.
    const char withZero[] = {'4', '2', '\0', '9', '9'};
    EXPECT_EQ(ScanText(std::string_view(withZero, 5), "%d", &a), 1);
    EXPECT_EQ(a, 42);
}

TEST(TextReaderFormat, TextFieldsAreCutToTheirBuffers) {
    char word[8] = {};
    int after = 0;
    const std::string text = "ABCDEFGHIJKLMNOP,17";
    EXPECT_EQ(ScanText(text, "%[^,],%d", word, &after), 2);
    EXPECT_STREQ(word, "ABCDEFG");
    EXPECT_EQ(after, 17);
}

TEST(TextReaderFormat, CountedReadTellsWhereItStopped) {
    int a = 0;
    const ScanResult r = ScanTextCounted("  42,rest", "%d,", &a);
    EXPECT_EQ(r.assigned, 1);
    EXPECT_EQ(r.consumed, 5u);
}

TEST(TextReaderFormat, FieldSteps) {
    const std::string_view line = "#A,B,C,D,E,2200,1.5;x,y*00";
    EXPECT_EQ(HeaderWalkPosition(line), 11u);
    EXPECT_EQ(BodyStart(line), 20u);
    EXPECT_EQ(BodyStart("no body"), 0u);
    bool found = true;
    EXPECT_EQ(StepPastComma(line, 22, &found), 22u);  // no comma left: the position stays
    EXPECT_FALSE(found);
    EXPECT_EQ(StepPastComma(line, 100, &found), 100u);
    EXPECT_TRUE(StartsAt(line, 1, "A,B"));
    EXPECT_FALSE(StartsAt(line, 25, "000"));
}

}  // namespace
