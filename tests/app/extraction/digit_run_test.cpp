// The eight-at-a-time digit reader, and the quick number paths of the field
// readers built on it, against a byte-by-byte reading and the C library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/extraction/digit_run.h"
#include "app/extraction/text_reader.h"

namespace {

// The text in a heap block of exactly its size, so that AddressSanitizer
// reports any read past it.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
    // The copy has no terminating zero, so callers have to pass its end along. Empty text still
    // gets a block of one byte.
    std::unique_ptr<char[]> copy(new char[text.size() + (text.empty() ? 1 : 0)]);
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

// Compares the pointer, count and value from Accumulate with a plain loop. Lengths up to 25 cover
// zero, one, two and three full blocks of eight, each also with a remainder, and lead moves the
// start so that the blocks begin at different offsets.
TEST(DigitRun, ReadsEveryRunLengthBeforeEveryKindOfByte) {
    std::mt19937 random(3);
    for (int length = 0; length <= 25; ++length) {
        for (int stop = 0; stop < 256; ++stop) {
            if (stop >= '0' && stop <= '9') continue;
            for (int lead : {0, 1, 5}) {
                for (bool withStop : {true, false}) {
                    std::string text(static_cast<std::size_t>(lead), 'a');
                    for (int k = 0; k < length; ++k) text += static_cast<char>('0' + random() % 10);
                    // Without the stop byte the trailing sevens belong to the run, which then ends
                    // at the end of the buffer: 25 digits and eight sevens make a run of 33.
                    if (withStop) text += static_cast<char>(stop);
                    text += std::string(random() % 9, '7');  // digits after the stop are not read
                    const auto copy = exactCopy(text);
                    const char* begin = copy.get() + lead;
                    const char* end = copy.get() + text.size();

                    // Starting at 12 shows that Accumulate continues a number already begun: the
                    // digits 34 give 1234. Long runs exceed 64 bits, and the result then has to
                    // wrap modulo 2 to the 64th, as the unsigned arithmetic of this loop does.
                    std::uint64_t expected = 12;
                    const char* q = begin;
                    while (q < end && *q >= '0' && *q <= '9') expected = expected * 10 + static_cast<unsigned>(*q++ - '0');

                    const char* p = begin;
                    std::uint64_t value = 12;
                    const int count = digitrun::Accumulate(p, end, value);
                    ASSERT_EQ(p, q) << text;
                    ASSERT_EQ(count, q - begin) << text;
                    ASSERT_EQ(value, expected) << text;
                }
            }
        }
    }
}

// Gives an optional minus, up to 11 whole digits and up to 13 decimals. Both parts can be empty,
// so the result may also be a lone sign, a lone point or nothing, where the readers have to fail
// just as sscanf does.
std::string randomDecimal(std::mt19937_64& random) {
    std::string text;
    if (random() % 2) text += '-';
    const int whole = static_cast<int>(random() % 12);
    const int decimals = static_cast<int>(random() % 14);
    for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + random() % 10);
    if (decimals > 0 || random() % 4 == 0) text += '.';
    for (int k = 0; k < decimals; ++k) text += static_cast<char>('0' + random() % 10);
    return text;
}

// Plain decimals of every length, as the quick paths see them in a field.
TEST(DigitRun, FieldReadersGiveTheFormattedReadsValues) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        const std::string number = randomDecimal(random);
        const std::string text = number + (i % 2 ? ",x" : "*");
        const auto copy = exactCopy(text);

        double expectedDouble = 0;
        float expectedFloat = 0;
        int expectedInt = 0;
        const bool doubleRead = std::sscanf(text.c_str(), "%lf", &expectedDouble) == 1;
        // The float is read with %f and not narrowed from the double, since rounding twice can
        // give a different last bit.
        const bool floatRead = std::sscanf(text.c_str(), "%f", &expectedFloat) == 1;
        const bool intRead = std::sscanf(text.c_str(), "%d", &expectedInt) == 1;

        const std::string_view view(copy.get(), text.size());
        double dv = 0;
        ASSERT_EQ(textread::Reader(view).f64(dv).ok(), doubleRead) << text;
        if (doubleRead) {
            // Comparing the bytes tells -0.0 from 0.0, which an equality test would accept as the
            // same.
            ASSERT_EQ(std::memcmp(&dv, &expectedDouble, sizeof dv), 0) << text;
        }
        float fv = 0;
        ASSERT_EQ(textread::Reader(view).f32(fv).ok(), floatRead) << text;
        if (floatRead) {
            ASSERT_EQ(std::memcmp(&fv, &expectedFloat, sizeof fv), 0) << text;
        }
        int nv = 0;
        ASSERT_EQ(textread::Reader(view).d(nv).ok(), intRead) << text;
        if (intRead) {
            ASSERT_EQ(nv, expectedInt) << text;
        }

        std::size_t pos = 0;
        double lv = 0;
        ASSERT_EQ(textread::ReadDouble(view, pos, lv), doubleRead) << text;
        if (doubleRead) {
            ASSERT_EQ(std::memcmp(&lv, &expectedDouble, sizeof lv), 0) << text;
        }
    }
}

// The reader's quick "%i" and "%x" paths against sscanf, with the texts
// that must take the general path too: base prefixes, leading zeros, signs,
// blanks and more than eight hexadecimal digits.
TEST(DigitRun, ChainAutoIntAndHexGiveTheFormattedReadsValues) {
    // With %i the prefix picks the base: 0x1F is 31, 012 is octal 10, and 08 gives 0 because 8 is
    // no octal digit. The %x read takes 012 as hexadecimal, 18.
    const char* fixed[] = {"0",        "00170000", "FFF60000", "fff60000", "0x1F",  "0X",        "0xg",  "-12",
                           "-0",       "-012",     "012",      "08",       "+7",    " 7",        "7fffffff", "80000000",
                           "123456789", "1234567890", "ffffffff1", "100000000", "1,2", "A*", "-", ""};
    std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
    std::mt19937_64 random(9);
    const char digits[] = "0123456789abcdefABCDEF";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        if (random() % 5 == 0) text += '-';
        const int length = 1 + static_cast<int>(random() % 11);
        // Odd rounds draw decimal digits only, even rounds from all 22 characters, so that %i also
        // meets letters in the middle of a number.
        for (int k = 0; k < length; ++k) text += digits[random() % (i % 2 ? 10 : 22)];
        text += i % 3 ? "," : "*1";
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const auto copy = exactCopy(text);
        const std::string_view view(copy.get(), text.size());
        int expectedInt = 0;
        unsigned expectedHex = 0;
        const bool intRead = std::sscanf(text.c_str(), "%i", &expectedInt) == 1;
        const bool hexRead = std::sscanf(text.c_str(), "%x", &expectedHex) == 1;
        int autoValue = 0;
        textread::Reader autoChain(view, 0);
        autoChain.i(autoValue);
        ASSERT_EQ(autoChain.ok(), intRead) << text;
        if (intRead) {
            ASSERT_EQ(autoValue, expectedInt) << text;
        }
        std::int32_t hexValue = 0;
        textread::Reader hexChain(view, 0);
        hexChain.x(hexValue);
        ASSERT_EQ(hexChain.ok(), hexRead) << text;
        if (hexRead) {
            // Values from 80000000 up do not fit a positive int32, so the bits are compared as
            // unsigned: ffffffff is stored as -1 and compares as 4294967295.
            ASSERT_EQ(static_cast<unsigned>(hexValue), expectedHex) << text;
        }
    }
}

}  // namespace
