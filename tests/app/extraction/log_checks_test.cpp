/*
 * Checks the CRC-32 and NMEA checksum functions and the line checks built on them. Fixture lines
 * are signed by the test support code, then passed on unchanged, altered, cut short or with a
 * deliberately wrong star position. CheckLogCrc and CheckNmeaChecksum take the length and star
 * position from the caller, which the helpers here obtain from FindLastStar, while CheckLogLineCrc
 * needs just the line. Size limits are tested on both sides of the boundary.
 */
#include "app/extraction/log_checks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/fixture_writer.h"

namespace {

int lastStar(const std::string& line) { return FindLastStar(line); }

bool checkLine(const std::string& line) {
    return CheckLogCrc(line.c_str(), static_cast<int>(line.size()), lastStar(line));
}

// The two overloads differ only in argument order and have to agree. An empty text gives 0, which
// is why a line such as "#*00000000" passes the checks further down.
TEST(CalcCrc32, KnownValueAndBothArgumentOrders) {
    EXPECT_EQ(CalcCrc32(3u, "abc"), 0xCA6598D0u);
    EXPECT_EQ(CalcCrc32("abc", 3u), 0xCA6598D0u);
    EXPECT_EQ(CalcCrc32(0u, "abc"), 0u);
}

TEST(CalcCrc32, EightByteStepsGiveTheBytewiseResultAtEveryLengthAndAlignment) {
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(600);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    // Offsets 0 to 7 cover each alignment of an eight-byte step, and the lengths cover each
    // possible remainder after the last full step. The furthest byte read is 7 + 299 = 306 bytes
    // in, well inside the 600.
    for (std::uint32_t offset = 0; offset < 8; ++offset) {
        for (std::uint32_t length = 0; length < 300; ++length) {
            ASSERT_EQ(CalcCrc32(length, bytes.data() + offset), CalcCrc32Bytewise(length, bytes.data() + offset))
                << "offset " << offset << " length " << length;
        }
    }
    std::string text(bytes.begin(), bytes.end());
    // FixtureCrc32 serves as a further reference, so the result does not rest only on two
    // functions of the same module agreeing.
    EXPECT_EQ(CalcCrc32(600u, bytes.data()), testsupport::FixtureCrc32(text));
}

TEST(NmeaChecksum, ExclusiveOrOfTheBytes) {
    EXPECT_EQ(NmeaChecksum(0, "ABC"), 0);
    // 0x41 ^ 0x42 is 0x03. A negative length, as in the next line, counts as empty and gives 0.
    EXPECT_EQ(NmeaChecksum(2, "AB"), 'A' ^ 'B');
    EXPECT_EQ(NmeaChecksum(-3, "AB"), 0);
}

TEST(CheckLogCrc, FixtureLinesPassInBothCasesAndWithEveryLineEnd) {
    const std::string text = "#BESTPOSA,COM1,0,55.0,FINESTEERING,2200,123456.000,02000000,5103,16248;SOL_COMPUTED";
    for (const char* end : {"\r\n", "\n", "\r", ""}) {
        for (bool upper : {false, true}) {
            std::string line = testsupport::WithLogCrc(text, end, upper);
            EXPECT_TRUE(checkLine(line)) << line;
            EXPECT_TRUE(CheckLogLineCrc(line)) << line;
        }
    }
}

TEST(CheckLogCrc, Cases) {
    struct Case {
        const char* name;
        std::string line;
        // Because -1 means "look the star up", the case for a negative position has to use another
        // number, -4.
        int star;  // -1: the last star
        bool expected;
    };
    const std::string good = testsupport::WithLogCrc("#A,1;2", "\r\n");
    std::string badDigit = good;
    // Choosing '1' for a '0' and '0' for anything else guarantees that the digit really changes.
    badDigit[good.find('*') + 3] = badDigit[good.find('*') + 3] == '0' ? '1' : '0';
    // A "*" inside the body: the CRC runs to the last star, the digits are
    // read after the first one.
    std::string twoStars = testsupport::WithLogCrc("#A,1;x*y", "\r\n");
    // Missing digits are read as the value 0. That matches the CRC of an empty text, so "#*"
    // passes, while "#AB*zz" fails because the CRC of "AB" is not 0.
    const Case cases[] = {
        {"empty checked text", "#*00000000", -1, true},
        {"good line", good, -1, true},
        {"changed digit", badDigit, -1, false},
        {"star inside body", twoStars, -1, false},
        {"star position 0", good, 0, false},
        {"star position negative", good, -4, false},
        {"no digits after the star, CRC not 0", "#AB*zz", -1, false},
        {"no digits after the star, empty text", "#*", -1, true},
        {"blanks before the digits", "# *  00000000", 2, false},
        {"star position 30720", good, 30720, false},
    };
    for (const Case& c : cases) {
        int star = c.star == -1 ? lastStar(c.line) : c.star;
        EXPECT_EQ(CheckLogCrc(c.line.c_str(), static_cast<int>(c.line.size()), star), c.expected) << c.name;
    }
}

TEST(CheckLogCrc, StarPositionLimitOfTheWorkArea) {
    // A line whose checked part is 30718 characters long has its star at
    // 30719 and is checked; one character more and it fails.
    std::string text = "#" + std::string(30718, 'x');
    std::string line = testsupport::WithLogCrc(text, "");
    ASSERT_EQ(lastStar(line), 30719);
    EXPECT_TRUE(checkLine(line));
    // This line carries a correct CRC, so its star position of 30720 is the sole reason for the
    // failure.
    std::string longer = testsupport::WithLogCrc(text + "x", "");
    EXPECT_FALSE(checkLine(longer));
}

TEST(CheckLogCrc, ReadsNothingPastTheGivenLength) {
    // A line cut out of a mapped file: no terminating zero after it. The
    // vector holds exactly the line's bytes; ASan reports any read past them.
    std::string line = testsupport::WithLogCrc("#RANGEA,COM1;1,2,3", "\r\n");
    std::vector<char> exact(line.begin(), line.end());
    EXPECT_TRUE(CheckLogCrc(exact.data(), static_cast<int>(exact.size()), lastStar(line)));
    // A length that ends inside the digits reads only what it is given.
    int cut = lastStar(line) + 4;
    std::vector<char> shorter(line.begin(), line.begin() + cut);
    EXPECT_FALSE(CheckLogCrc(shorter.data(), cut, lastStar(line)));
    // A star position past the length is bounded too.
    EXPECT_FALSE(CheckLogCrc(shorter.data(), cut, 30000));
}

TEST(CheckNmeaChecksum, Cases) {
    std::string upper = testsupport::NmeaSentence({"GPGGA", "123519", "4807.038", "N"}, "\r\n", true);
    std::string lower = testsupport::NmeaSentence({"GPGGA", "123519", "4807.038", "N"}, "\r\n", false);
    const std::string mixedBase = "$K";  // "K" is 0x4B: digits "4B" or "4b"
    struct Case {
        const char* name;
        std::string line;
        bool expected;
    };
    // The digits may be wholly upper or wholly lower case. The last two cases end before a second
    // digit is there and have to fail within the given length.
    const Case cases[] = {
        {"upper case digits", upper, true},
        {"lower case digits", lower, true},
        {"upper 4B", mixedBase + "*4B\r\n", true},
        {"lower 4b", mixedBase + "*4b\r\n", true},
        {"wrong digits", mixedBase + "*4C\r\n", false},
        {"one digit then the end", mixedBase + "*4", false},
        {"star at the end", mixedBase + "*", false},
    };
    for (const Case& c : cases) {
        int star = lastStar(c.line);
        EXPECT_EQ(CheckNmeaChecksum(c.line.c_str(), static_cast<int>(c.line.size()), star), c.expected) << c.name;
    }
}

TEST(CheckNmeaChecksum, MixedCaseFormsFail) {
    // Body "\xAB" alone has checksum 0xAB; "Ab" and "aB" fail, "AB" and "ab" pass.
    const std::string body = "$\xAB";
    for (auto [digits, expected] : std::vector<std::pair<std::string, bool>>{
             {"AB", true}, {"ab", true}, {"Ab", false}, {"aB", false}}) {
        std::string line = body + "*" + digits;
        EXPECT_EQ(CheckNmeaChecksum(line.c_str(), static_cast<int>(line.size()), 2), expected) << digits;
    }
}

TEST(CheckNmeaChecksum, LengthLimitOf255) {
    // "$" + body + "*" + 2 digits: 255 characters in all pass, 256 fail.
    std::string line255 = testsupport::WithNmeaChecksum("$" + std::string(251, 'A'), "");
    ASSERT_EQ(line255.size(), 255u);
    EXPECT_TRUE(CheckNmeaChecksum(line255.c_str(), 255, lastStar(line255)));
    std::string line256 = testsupport::WithNmeaChecksum("$" + std::string(252, 'A'), "");
    ASSERT_EQ(line256.size(), 256u);
    EXPECT_FALSE(CheckNmeaChecksum(line256.c_str(), 256, lastStar(line256)));
    EXPECT_FALSE(CheckNmeaChecksum(line255.c_str(), 255, 0));
}

TEST(CheckLogLineCrc, Cases) {
    const std::string good = testsupport::WithLogCrc("#TIMEA,COM1;VALID,1", "\r\n");
    std::string seven = good.substr(0, good.find('*') + 8);  // seven digits
    std::string nonHex = good;
    nonHex[good.find('*') + 8] = 'g';
    // A star, eight digits and CR LF take 11 characters, within the limit of twelve from the end;
    // four more blanks make 15.
    std::string far = testsupport::WithLogCrc("#TIMEA,COM1;VALID,1", "\r\n    ");  // star too far back
    struct Case {
        const char* name;
        std::string line;
        bool expected;
    };
    const Case cases[] = {
        {"good with CR LF", good, true},
        {"good without line end", testsupport::WithLogCrc("#TIMEA,COM1;VALID,1", ""), true},
        {"seven digits", seven, false},
        {"non-hexadecimal digit", nonHex, false},
        {"star more than twelve from the end", far, false},
        {"no star", "#TIMEA,COM1;VALID,1\r\n", false},
        {"empty", "", false},
        {"empty checked text", "#*00000000", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckLogLineCrc(c.line), c.expected) << c.name;
    // The cast selects the overload that takes a C string; a null pointer is answered with false.
    EXPECT_FALSE(CheckLogLineCrc(static_cast<const char*>(nullptr)));
}

TEST(CheckLogLineCrc, LinesLongerThan65535CharactersAreCheckedWhole) {
    // At 70000 characters the line is beyond a 16-bit length and also beyond the star limit that
    // applies to CheckLogCrc, which CheckLogLineCrc does not share.
    std::string line = testsupport::WithLogCrc("#" + std::string(70000, 'q'), "\r\n");
    EXPECT_TRUE(CheckLogLineCrc(line));
}

}  // namespace
