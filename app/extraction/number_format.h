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
// The format text is also laid out when the program is compiled: one step per
// conversion (the literal text before it and how it is written), so a row
// costs no walk over the format text. The common conversions ("%.Nf" of a
// double, "%d" / "%i", "%s") are written straight into a buffer on the stack;
// the others go through the general formatter with the same results.
//
// Ownership: AppendRow appends to the caller's string. WriteRow formats into
// a buffer on the stack (and a buffer of the calling thread for rows that
// outgrow it) and writes it with one fwrite; it writes nothing when the
// stream is null (a table that is not open).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// How one conversion of a compiled format is written.
enum class StepKind : std::uint8_t {
    Fixed,    // "%.Nf" / "%.Nlf" of a double, no flags or width
    Int,      // "%d" / "%i" without flags, width, precision or length
    Text,     // "%s" without flags, width or precision
    General,  // anything else: the spec is read again from the format text
};

// One conversion of a format and the literal text before it; the last step
// of a format holds only the literal text after the last conversion.
struct Step {
    std::uint16_t literalBegin = 0;   // in the format text
    std::uint16_t literalLength = 0;  // the "%" of the conversion follows it
    StepKind kind = StepKind::General;
    std::uint8_t precision = 0;       // Fixed: decimals
    bool literalHasPercent = false;   // the literal text holds a "%%"
};

// The most decimals the direct "%.Nf" writer takes.
inline constexpr int kFixedFastMaximumPrecision = 17;

consteval Step MakeStep(std::string_view format, std::size_t literalBegin, std::size_t percent, std::size_t end,
                        ArgKind kind, bool longDouble) {
    if (percent - literalBegin > 0xffff || literalBegin > 0xffff) throw "the format text is too long";
    Step step;
    step.literalBegin = static_cast<std::uint16_t>(literalBegin);
    step.literalLength = static_cast<std::uint16_t>(percent - literalBegin);
    step.literalHasPercent = format.substr(literalBegin, percent - literalBegin).find('%') != std::string_view::npos;
    if (end == percent) return step;  // the tail: no conversion
    // The conversion text between "%" and its letter (both excluded).
    const std::string_view inner = format.substr(percent + 1, end - percent - 2);
    const char conversion = format[end - 1];
    if (conversion == 'f' && !longDouble && kind == ArgKind::Floating) {
        std::string_view rest = inner;
        if (!rest.empty() && rest.back() == 'l') rest.remove_suffix(1);
        int precision = 6;
        if (!rest.empty() && rest[0] == '.') {
            precision = 0;
            for (std::size_t k = 1; k < rest.size(); ++k) {
                if (rest[k] < '0' || rest[k] > '9' || precision > 1000) return step;
                precision = precision * 10 + (rest[k] - '0');
            }
            rest = {};
        }
        if (rest.empty() && precision <= kFixedFastMaximumPrecision) {
            step.kind = StepKind::Fixed;
            step.precision = static_cast<std::uint8_t>(precision);
        }
        return step;
    }
    if ((conversion == 'd' || conversion == 'i') && inner.empty()) {
        step.kind = StepKind::Int;
        return step;
    }
    if (conversion == 's' && inner.empty()) step.kind = StepKind::Text;
    return step;
}

// The end of the conversion that starts with the "%" at `percent` (one past
// its letter). The format has been checked.
consteval std::size_t ConversionEnd(std::string_view format, std::size_t percent) {
    std::size_t i = percent + 1;
    while (i < format.size()) {
        const char c = format[i++];
        if ((c >= 'a' && c <= 'z' && c != 'h' && c != 'l' && c != 'z' && c != 'j' && c != 't' && c != 'q') ||
            (c >= 'A' && c <= 'Z' && c != 'L')) {
            return i;
        }
    }
    throw "the format ends inside a conversion";
}

template <class T>
consteval bool IsLongDouble() {
    return std::is_same_v<std::remove_cvref_t<T>, long double>;
}

template <class... Args>
class Format {
public:
    static constexpr std::size_t kSteps = sizeof...(Args) + 1;

    template <class S>
        requires std::convertible_to<const S&, std::string_view>
    consteval Format(const S& text) : text_(text) {
        constexpr ArgKind kinds[sizeof...(Args) + 1] = {KindOf<Args>()..., ArgKind::Unsupported};
        constexpr bool longDoubles[sizeof...(Args) + 1] = {IsLongDouble<Args>()..., false};
        CheckFormat(text_, kinds, sizeof...(Args));
        std::size_t literalBegin = 0;
        std::size_t next = 0;
        std::size_t i = 0;
        while (i < text_.size()) {
            if (text_[i] != '%') {
                ++i;
                continue;
            }
            if (i + 1 < text_.size() && text_[i + 1] == '%') {
                // "%%" stays in the literal text and is written as "%".
                i += 2;
                continue;
            }
            const std::size_t end = ConversionEnd(text_, i);
            steps_[next] = MakeStep(text_, literalBegin, i, end, kinds[next], longDoubles[next]);
            ++next;
            literalBegin = end;
            i = end;
        }
        steps_[next] = MakeStep(text_, literalBegin, text_.size(), text_.size(), ArgKind::Unsupported, false);
    }
    std::string_view text() const { return text_; }
    const Step& step(std::size_t k) const { return steps_[k]; }

private:
    std::string_view text_;
    Step steps_[kSteps];
};

// The formatter behind AppendRow (the arguments already packed).
void AppendFormatted(std::string& out, std::string_view format, const Arg* args, std::size_t count);

// One conversion alone, for callers that build rows piece by piece.
void AppendInt(std::string& out, long long value);
void AppendFixed(std::string& out, double value, int precision);  // "%.<precision>f"

// "%.<precision>f" of a value written at `out`, exactly as printf writes it;
// nullptr (nothing written) for an infinite or not-a-number value, a
// magnitude of 2^63 / 10^precision or more, or a precision above
// kFixedFastMaximumPrecision. `out` needs kFixedRoom bytes (the longest
// text is 39 characters).
inline constexpr std::size_t kFixedRoom = 80;
char* WriteFixed(char* out, double value, int precision);

// Builds one row from compiled steps: literal texts and direct conversions go
// into a buffer on the stack; a row that outgrows it, and the general
// conversions, continue in the spill string.
class RowBuilder {
public:
    // `spill`: where the row continues when the stack buffer cannot hold it
    // (AppendRow: the caller's string; WriteRow: nullptr, a buffer of the
    // thread is taken when needed).
    RowBuilder(std::string_view format, std::string* spill) : format_(format), spill_(spill) {}
    RowBuilder(const RowBuilder&) = delete;
    RowBuilder& operator=(const RowBuilder&) = delete;

    template <class T>
    void put(const Step& step, const T& value) {
        literal(step);
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_floating_point_v<U> && !std::is_same_v<U, long double>) {
            if (step.kind == StepKind::Fixed) {
                if (char* end = WriteFixed(at_, static_cast<double>(value), step.precision)) {
                    at_ = end;
                    return;
                }
            }
        } else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool>) {
            if (step.kind == StepKind::Int) {
                putInt(static_cast<int>(value));
                return;
            }
        } else if constexpr (std::is_convertible_v<const U&, std::string_view> &&
                             !std::is_same_v<std::decay_t<U>, char*> &&
                             !std::is_same_v<std::decay_t<U>, const char*>) {
            if (step.kind == StepKind::Text) {
                putText(std::string_view(value));
                return;
            }
        } else if constexpr (std::is_same_v<std::decay_t<U>, char*> || std::is_same_v<std::decay_t<U>, const char*>) {
            const char* text = value;
            if (step.kind == StepKind::Text && text != nullptr) {
                putText(std::string_view(text));
                return;
            }
        }
        general(step, MakeArg(value));
    }
    // The literal text after the last conversion.
    void finish(const Step& tail) { literal(tail); }

    // AppendRow: the row goes behind the spill string's text.
    void appendTo(std::string& out);
    // WriteRow: the row goes to the stream in one fwrite.
    void writeTo(std::FILE* stream);

private:
    static constexpr std::size_t kCapacity = 1024;

    void literal(const Step& step) {
        const std::size_t n = step.literalLength;
        if (static_cast<std::size_t>(buffer_ + kCapacity - at_) < n + kFixedRoom) {
            spillLiteral(step);
            return;
        }
        const char* from = format_.data() + step.literalBegin;
        if (!step.literalHasPercent) {
            // Mostly a single blank or comma between two conversions.
            if (n == 1) {
                *at_++ = *from;
            } else if (n != 0) {
                std::memcpy(at_, from, n);
                at_ += n;
            }
            return;
        }
        for (std::size_t k = 0; k < n; ++k) {
            // "%%" in the literal text is one "%".
            const char c = from[k];
            *at_++ = c;
            if (c == '%') ++k;
        }
    }
    void putInt(int value);
    void putText(std::string_view text);
    void spillLiteral(const Step& step);
    void general(const Step& step, const Arg& arg);
    std::string& spill();

    std::string_view format_;
    std::string* spill_;
    char buffer_[kCapacity];
    char* at_ = buffer_;
};

}  // namespace rowformat

template <class... Args>
void AppendRow(std::string& out, rowformat::Format<std::type_identity_t<Args>...> format, const Args&... args) {
    rowformat::RowBuilder row(format.text(), &out);
    std::size_t k = 0;
    (row.put(format.step(k++), args), ...);
    row.finish(format.step(sizeof...(Args)));
    row.appendTo(out);
}

// The buffer of the calling thread that callers may build a row in.
std::string& RowScratchBuffer();

template <class... Args>
void WriteRow(std::FILE* table, rowformat::Format<std::type_identity_t<Args>...> format, const Args&... args) {
    if (table == nullptr) return;
    rowformat::RowBuilder row(format.text(), nullptr);
    std::size_t k = 0;
    (row.put(format.step(k++), args), ...);
    row.finish(format.step(sizeof...(Args)));
    row.writeTo(table);
}
