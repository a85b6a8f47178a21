// Reading receiver log lines: field steps and formatted reads.
//
// Formatted reads of receiver log text with the conversion rules of the C
// library's scanf family ("%d", "%i", "%u", "%x", "%lf", "%f", "%[^,]",
// "%*..." and widths), but bounded by the text's end: a read never runs past
// the view, never past a NUL, and a text conversion never writes past its
// buffer (a longer field is consumed whole and cut to the buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "app/extraction/digit_run.h"

namespace linescan {

// Where one conversion stores its value. Built by ScanText from the
// pointers it is given; the kind must fit the conversion of the format.
struct ScanTarget {
    enum class Kind : std::uint8_t { Int, UInt, Int16, UInt16, Int8, UInt8, Long, ULong, Float, Double, Text };
    Kind kind;
    void* ptr;
    std::size_t capacity;  // bytes of a text buffer, NUL included
};

// A caller-owned text buffer for "%[...]", "%s" and "%c".
struct TextOut {
    char* data;
    std::size_t capacity;
};
template <std::size_t N>
constexpr TextOut TextOutOf(char (&buffer)[N]) { return TextOut{buffer, N}; }

struct ScanResult {
    int assigned;          // conversions stored; -1 when the text ended before any conversion
    std::size_t consumed;  // characters of the text taken
};

// Interprets the format over the text; stops at the first conversion or
// literal that does not match, like sscanf. Targets that are not reached
// keep their values.
ScanResult ScanFormat(std::string_view text, const char* format, const ScanTarget* targets,
                      std::size_t targetCount);

namespace scan_detail {
inline ScanTarget target(int* p) { return {ScanTarget::Kind::Int, p, 0}; }
inline ScanTarget target(unsigned* p) { return {ScanTarget::Kind::UInt, p, 0}; }
inline ScanTarget target(std::int16_t* p) { return {ScanTarget::Kind::Int16, p, 0}; }
inline ScanTarget target(std::uint16_t* p) { return {ScanTarget::Kind::UInt16, p, 0}; }
inline ScanTarget target(std::int8_t* p) { return {ScanTarget::Kind::Int8, p, 0}; }
inline ScanTarget target(std::uint8_t* p) { return {ScanTarget::Kind::UInt8, p, 0}; }
inline ScanTarget target(long* p) { return {ScanTarget::Kind::Long, p, 0}; }
inline ScanTarget target(unsigned long* p) { return {ScanTarget::Kind::ULong, p, 0}; }
inline ScanTarget target(float* p) { return {ScanTarget::Kind::Float, p, 0}; }
inline ScanTarget target(double* p) { return {ScanTarget::Kind::Double, p, 0}; }
inline ScanTarget target(TextOut t) { return {ScanTarget::Kind::Text, t.data, t.capacity}; }
template <std::size_t N>
ScanTarget target(char (&buffer)[N]) { return {ScanTarget::Kind::Text, buffer, N}; }
}  // namespace scan_detail

// ScanText(text, "%d,%lf", &week, &seconds) -> number of values stored.
template <class... Out>
int ScanText(std::string_view text, const char* format, Out&&... out) {
    if constexpr (sizeof...(Out) == 0) {
        return ScanFormat(text, format, nullptr, 0).assigned;
    } else {
        const ScanTarget targets[] = {scan_detail::target(out)...};
        return ScanFormat(text, format, targets, sizeof...(Out)).assigned;
    }
}

// The same, also giving how many characters were taken.
template <class... Out>
ScanResult ScanTextCounted(std::string_view text, const char* format, Out&&... out) {
    if constexpr (sizeof...(Out) == 0) {
        return ScanFormat(text, format, nullptr, 0);
    } else {
        const ScanTarget targets[] = {scan_detail::target(out)...};
        return ScanFormat(text, format, targets, sizeof...(Out));
    }
}

// Single-number readers with the rules of one conversion, for hand-walked
// fields. Each skips leading white space, reads the longest valid number
// starting at pos (at most `width` characters when width > 0) and moves pos
// past it; on failure it returns false and leaves pos and the value alone.
bool ReadSigned(std::string_view text, std::size_t& pos, int base, long& value, int width = 0);
bool ReadUnsigned(std::string_view text, std::size_t& pos, int base, unsigned long& value, int width = 0);
bool ReadDouble(std::string_view text, std::size_t& pos, double& value);
bool ReadFloat(std::string_view text, std::size_t& pos, float& value);

}  // namespace linescan

// Field steps over a line as the extractors walk it. A line is the text up
// to its terminating zero (LineOf) or a view of it.
namespace linescan {

inline std::string_view LineOf(const char* line) { return line == nullptr ? std::string_view() : std::string_view(line); }

// True when the line holds `name` from index `at` on.
inline bool StartsAt(std::string_view line, std::size_t at, std::string_view name) {
    return line.size() >= at + name.size() && line.compare(at, name.size(), name) == 0;
}

inline bool Contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// The index just past the next comma at or after pos; pos itself when the
// rest of the line holds no comma (such a step leaves the position where it
// is). `found` tells which.
std::size_t StepPastComma(std::string_view line, std::size_t pos, bool* found = nullptr);
std::size_t StepPastCommas(std::string_view line, std::size_t pos, int count);

// The index just past the first ";", or 0 when the line has none.
std::size_t BodyStart(std::string_view line);

// The header walk of the long header: five comma steps from the start,
// landing on the GPS week.
inline std::size_t HeaderWalkPosition(std::string_view line) { return StepPastCommas(line, 0, 5); }

// Walks a body field by field: Next() moves just past the next comma. Once a
// step finds no comma the body has ended, and every later read gives 0
// instead of reading the last field again.
class FieldWalker {
public:
    FieldWalker(std::string_view line, std::size_t pos, bool active = true)
        : line_(line), pos_(pos), active_(active) {}

    void Next() {
        if (!active_) return;
        bool found = false;
        pos_ = StepPastComma(line_, pos_, &found);
        active_ = found;
    }
    bool Active() const { return active_; }
    std::size_t Position() const { return pos_; }
    std::string_view Rest() const { return active_ ? line_.substr(pos_) : std::string_view(); }

    // The field at the position read with one conversion ("%i", "%lf", ...);
    // 0 when the body has ended or the field does not read.
    template <class T>
    T Read(const char* format) {
        T value{};
        if (active_) ScanText(line_.substr(pos_), format, &value);
        return value;
    }

private:
    std::string_view line_;
    std::size_t pos_;
    bool active_;
};

// A chain of single reads for hot paths, with the rules of the matching
// conversions and of a format that strings them together: once a read or a
// literal fails, the later reads of the chain do nothing, and the values read
// before stay assigned, as with sscanf.
//     ReadChain(text, pos).Int(type).Literal(',').Double(seconds).Ok()
class ReadChain {
public:
    ReadChain(std::string_view text, std::size_t pos) : text_(text), pos_(pos), ok_(pos <= text.size()) {}

    ReadChain& Int(int& value) {  // "%d"
        if (!ok_) return *this;
        // Quick path for a plain number of at most nine digits; anything
        // else (blanks, "+", longer numbers) takes the general reader.
        const char* const end = text_.data() + text_.size();
        const char* at = text_.data() + pos_;
        const bool negative = at < end && *at == '-';
        if (negative) ++at;
        std::uint64_t magnitude = 0;
        const int digits = digitrun::Accumulate(at, end, magnitude);
        if (digits > 0 && digits <= 9) {
            value = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
            pos_ = static_cast<std::size_t>(at - text_.data());
            return *this;
        }
        return Integer(value, 10, true);
    }
    ReadChain& AutoInt(int& value) {  // "%i"
        // A number whose first digit is not 0 has no base prefix: "%i"
        // reads it as "%d" does.
        if (ok_ && pos_ < text_.size()) {
            const char c = text_[pos_];
            const char first = (c == '-' && pos_ + 1 < text_.size()) ? text_[pos_ + 1] : c;
            if (first >= '1' && first <= '9') return Int(value);
        }
        return Integer(value, 0, true);
    }
    ReadChain& Hex(std::int32_t& value) {  // "%x", bits kept
        // Quick path: one to eight hexadecimal digits without blanks, sign or
        // "0x" prefix; anything else takes the general reader.
        if (ok_ && pos_ < text_.size()) {
            const char* const end = text_.data() + text_.size();
            const char* at = text_.data() + pos_;
            if (!(at[0] == '0' && at + 1 < end && (at[1] == 'x' || at[1] == 'X'))) {
                std::uint32_t bits = 0;
                int digits = 0;
                for (; at < end && digits <= 8; ++at, ++digits) {
                    const char h = *at;
                    unsigned nibble;
                    if (h >= '0' && h <= '9') nibble = static_cast<unsigned>(h - '0');
                    else if (h >= 'a' && h <= 'f') nibble = static_cast<unsigned>(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F') nibble = static_cast<unsigned>(h - 'A' + 10);
                    else break;
                    bits = (bits << 4) | nibble;
                }
                if (digits > 0 && digits <= 8) {
                    value = static_cast<std::int32_t>(bits);
                    pos_ = static_cast<std::size_t>(at - text_.data());
                    return *this;
                }
            }
        }
        return Integer(value, 16, false);
    }
    ReadChain& Double(double& value) {                                    // "%lf"
        if (ok_) ok_ = ReadDouble(text_, pos_, value);
        return *this;
    }
    ReadChain& Literal(char c) {
        if (ok_) {
            ok_ = pos_ < text_.size() && text_[pos_] == c;
            if (ok_) ++pos_;
        }
        return *this;
    }
    bool Ok() const { return ok_; }

private:
    ReadChain& Integer(int& value, int base, bool isSigned) {
        if (!ok_) return *this;
        if (isSigned) {
            long v = 0;
            ok_ = ReadSigned(text_, pos_, base, v);
            if (ok_) value = static_cast<int>(static_cast<unsigned>(v));
        } else {
            unsigned long v = 0;
            ok_ = ReadUnsigned(text_, pos_, base, v);
            if (ok_) value = static_cast<int>(static_cast<unsigned>(v));
        }
        return *this;
    }

    std::string_view text_;
    std::size_t pos_;
    bool ok_;
};

// ScanText over the line from pos on (nothing when pos is past its end).
template <class... Out>
int ScanAt(std::string_view line, std::size_t pos, const char* format, Out&&... out) {
    return ScanText(pos <= line.size() ? line.substr(pos) : std::string_view(), format, std::forward<Out>(out)...);
}

}  // namespace linescan
