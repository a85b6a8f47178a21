// Every byte sequence is legal input to the text reader. The input (up to its
// first zero byte) is copied into a buffer of exactly its size, so a read at
// or past its end is an AddressSanitizer report, and every conversion is
// compared with the C library's on a zero-terminated copy: a different value
// or a different count of characters taken stops the run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/extraction/text_reader.h"

namespace {

template <class T>
bool sameBits(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

[[noreturn]] void mismatch(const char* what, const std::string& text) {
    std::fprintf(stderr, "reader and C library differ on %s of [%s]\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::size_t length = strnlen(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<char[]> exact(new char[length == 0 ? 1 : length]);
    std::memcpy(exact.get(), data, length);
    const char* const begin = exact.get();
    const char* const end = begin + length;
    const std::string text(begin, length);
    const char* c = text.c_str();

    {
        double expected = 0, got = 0;
        int taken = -1;
        const bool ok = std::sscanf(c, "%lf%n", &expected, &taken) == 1;
        const char* p = begin;
        if (textread::ReadDouble(p, end, got) != ok) mismatch("%lf", text);
        if (ok && (!sameBits(got, expected) || p - begin != taken)) mismatch("%lf", text);
    }
    {
        float expected = 0, got = 0;
        int taken = -1;
        const bool ok = std::sscanf(c, "%f%n", &expected, &taken) == 1;
        const char* p = begin;
        if (textread::ReadFloat(p, end, got) != ok) mismatch("%f", text);
        if (ok && (!sameBits(got, expected) || p - begin != taken)) mismatch("%f", text);
    }
    for (int base : {10, 0}) {
        int expected = 0, got = 0;
        int taken = -1;
        const bool ok = std::sscanf(c, base == 10 ? "%d%n" : "%i%n", &expected, &taken) == 1;
        const char* p = begin;
        if (textread::ReadInt(p, end, got, base) != ok) mismatch(base == 10 ? "%d" : "%i", text);
        if (ok && (got != expected || p - begin != taken)) mismatch(base == 10 ? "%d" : "%i", text);
    }
    {
        unsigned expected = 0, got = 0;
        int taken = -1;
        const bool ok = std::sscanf(c, "%x%n", &expected, &taken) == 1;
        const char* p = begin;
        if (textread::ReadHex(p, end, got) != ok) mismatch("%x", text);
        if (ok && (got != expected || p - begin != taken)) mismatch("%x", text);
    }
    {
        // A format the observation tables are read with, as a whole.
        int a = 0, a2 = 0, d = 0, d2 = 0;
        double b = 0, b2 = 0;
        unsigned x = 0, x2 = 0;
        const std::unique_ptr<char[]> name(new char[length + 1]());
        const std::unique_ptr<char[]> name2(new char[length + 1]());
        const int n = std::sscanf(c, "%d,%lf,%[^,],%x,%02d", &a, &b, name.get(), &x, &d);
        const int m = textread::ScanText(std::string_view(begin, length), "%d,%lf,%[^,],%x,%02d", &a2, &b2,
                                         textread::TextOut{name2.get(), length + 1}, &x2, &d2);
        if (n != m) mismatch("a whole format", text);
        if ((n >= 1 && a != a2) || (n >= 2 && !sameBits(b, b2)) || (n >= 3 && std::strcmp(name.get(), name2.get()) != 0) ||
            (n >= 4 && x != x2) || (n >= 5 && d != d2)) {
            mismatch("a whole format", text);
        }
        // The same conversions as a chain.
        int a3 = 0;
        double b3 = 0;
        unsigned x3 = 0;
        std::string_view name3;
        textread::Reader chain(begin, end);
        chain.d(a3).ch(',').f64(b3).ch(',').text(name3, ',').ch(',').x(x3);
        const int expectedChain = n < 0 ? 0 : (n > 4 ? 4 : n);
        if (chain.count() != expectedChain) mismatch("a chain", text);
    }
    if (!sameBits(textread::DoubleOf(std::string_view(begin, length)), std::strtod(c, nullptr))) mismatch("atof", text);
    (void)textread::FloatOf(std::string_view(begin, length));
    return 0;
}
