// Fast table-row formatting: AppendRow and WriteRow print exactly what printf
// prints in the "C" locale for the same format text and values, without the
// cost of the stdio formatter (numbers go through std::to_chars, whose digits
// are the same correctly rounded digits).
//
//     WriteRow(table, "%i,%.3f,%d,%.11f,%.11f,%.4f\n", week, seconds, code, lat, lon, h);
//
// The format text is checked when the program is compiled: every conversion
// must have an argument of a fitting kind (integers for d i u o x X c,
// floating values for f F e E g G, texts for s), and the count must match.
// Conversions: flags "-+ 0#", a fixed width, a precision, the length
// modifiers hh h l ll L z j t q, and %d %i %u %o %x %X %c %s %f %F %e %E %g
// %G %a %A %%. A width or precision given as "*" is not accepted.
// Integer conversions convert the value as printf would read it (so %u of -1
// gives 4294967295 and %hd of 70000 gives 4464).
//
// Ownership: AppendRow appends to the caller's string. WriteRow formats into
// a buffer of the calling thread and writes it with one fwrite; it writes
// nothing when the stream is null (a table that is not open).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace rowformat {

enum class ArgKind : std::uint8_t { Signed, Unsigned, Floating, Text, Unsupported };

struct Arg {
    ArgKind kind = ArgKind::Unsupported;
    union {
        long long i;
        unsigned long long u;
        double d;
        long double ld;
    };
    bool isLongDouble = false;  // for Floating: the value is in ld
    const char* text = nullptr;  // for Text: the characters
    std::size_t textLength = 0;  // for Text: their count (SIZE_MAX: zero-terminated)
    Arg() : i(0) {}
};

template <class T>
consteval ArgKind KindOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return ArgKind::Signed;
    } else if constexpr (std::is_integral_v<U>) {
        return std::is_signed_v<U> ? ArgKind::Signed : ArgKind::Unsigned;
    } else if constexpr (std::is_floating_point_v<U>) {
        return ArgKind::Floating;
    } else if constexpr (std::is_convertible_v<const U&, std::string_view> || std::is_same_v<std::decay_t<U>, char*> ||
                         std::is_same_v<std::decay_t<U>, const char*>) {
        return ArgKind::Text;
    } else {
        return ArgKind::Unsupported;
    }
}

template <class T>
Arg MakeArg(const T& value) {
    Arg a;
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        a.kind = ArgKind::Signed;
        a.i = value ? 1 : 0;
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        a.kind = ArgKind::Signed;
        a.i = static_cast<long long>(value);
    } else if constexpr (std::is_integral_v<U>) {
        a.kind = ArgKind::Unsigned;
        a.u = static_cast<unsigned long long>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = ArgKind::Floating;
        if constexpr (std::is_same_v<U, long double>) {
            a.ld = value;
            a.isLongDouble = true;
        } else {
            a.d = static_cast<double>(value);
        }
    } else if constexpr (std::is_same_v<std::decay_t<U>, char*> || std::is_same_v<std::decay_t<U>, const char*>) {
        a.kind = ArgKind::Text;
        a.text = value;
        a.textLength = SIZE_MAX;
    } else {
        std::string_view v(value);
        a.kind = ArgKind::Text;
        a.text = v.data();
        a.textLength = v.size();
    }
    return a;
}

// Walks a format text; at compile time it rejects formats that do not fit
// the argument kinds (the throw makes the build fail).
consteval void CheckFormat(std::string_view format, const ArgKind* kinds, std::size_t count) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && (format[i] == '-' || format[i] == '+' || format[i] == ' ' ||
                                     format[i] == '#' || format[i] == '0')) {
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '*') throw "a width given as * is not accepted";
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (i < format.size() && format[i] == '*') throw "a precision given as * is not accepted";
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        while (i < format.size() && (format[i] == 'h' || format[i] == 'l' || format[i] == 'L' ||
                                     format[i] == 'z' || format[i] == 'j' || format[i] == 't' || format[i] == 'q')) {
            ++i;
        }
        if (i >= format.size()) throw "the format ends inside a conversion";
        if (next >= count) throw "more conversions than arguments";
        ArgKind kind = kinds[next++];
        switch (format[i]) {
            case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c':
                if (kind != ArgKind::Signed && kind != ArgKind::Unsigned) throw "an integer conversion needs an integer";
                break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
                if (kind != ArgKind::Floating) throw "a floating conversion needs a floating value";
                break;
            case 's':
                if (kind != ArgKind::Text) throw "%s needs a text";
                break;
            default:
                throw "unknown conversion";
        }
    }
    if (next != count) throw "more arguments than conversions";
}

template <class... Args>
class Format {
public:
    template <class S>
        requires std::convertible_to<const S&, std::string_view>
    consteval Format(const S& text) : text_(text) {
        constexpr ArgKind kinds[sizeof...(Args) + 1] = {KindOf<Args>()..., ArgKind::Unsupported};
        CheckFormat(text_, kinds, sizeof...(Args));
    }
    std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// The formatter behind AppendRow (the arguments already packed).
void AppendFormatted(std::string& out, std::string_view format, const Arg* args, std::size_t count);

// One conversion alone, for callers that build rows piece by piece.
void AppendInt(std::string& out, long long value);
void AppendFixed(std::string& out, double value, int precision);  // "%.<precision>f"

}  // namespace rowformat

template <class... Args>
void AppendRow(std::string& out, rowformat::Format<std::type_identity_t<Args>...> format, const Args&... args) {
    const rowformat::Arg packed[sizeof...(Args) + 1] = {rowformat::MakeArg(args)..., rowformat::Arg{}};
    rowformat::AppendFormatted(out, format.text(), packed, sizeof...(Args));
}

// The buffer of the calling thread that WriteRow formats into.
std::string& RowScratchBuffer();

template <class... Args>
void WriteRow(std::FILE* table, rowformat::Format<std::type_identity_t<Args>...> format, const Args&... args) {
    if (table == nullptr) return;
    std::string& buffer = RowScratchBuffer();
    buffer.clear();
    const rowformat::Arg packed[sizeof...(Args) + 1] = {rowformat::MakeArg(args)..., rowformat::Arg{}};
    rowformat::AppendFormatted(buffer, format.text(), packed, sizeof...(Args));
    std::fwrite(buffer.data(), 1, buffer.size(), table);
}
