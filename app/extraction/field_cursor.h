// A bounded reader of comma-separated fields with the rules of the C
// formatted read: "%d" "%i" "%x" "%f" "%lf" skip leading blanks, "%*[^,]"
// needs at least one character, a literal must match. Each read returns
// false and leaves the cursor where it was when it cannot read, so a chain
//     c.readInt(a) && c.literal(',') && c.readDouble(b)
// assigns the values read before the first failure, as sscanf does. Unlike
// sscanf it never looks past its end and never measures the rest of the
// line, so reading the blocks of a long observation line costs one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class FieldCursor {
public:
    FieldCursor(const char* text, std::size_t length) : p_(text), end_(text + length) {}
    explicit FieldCursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    const char* position() const { return p_; }
    bool atEnd() const { return p_ >= end_; }

    // A literal character.
    bool literal(char c);
    // "%*[^,]": one or more characters up to the next "," (or the end).
    bool skipField();
    // Steps just past the next `count` commas; false (cursor unchanged) when
    // fewer are left.
    bool skipCommas(int count);

    bool readInt(int& value);        // "%d" (decimal; a wider value wraps as the C read does)
    bool readAutoInt(int& value);    // "%i" (decimal, 0x hexadecimal, 0 octal)
    bool readHex(std::uint32_t& value);  // "%x"
    bool readFloat(float& value);    // "%f"
    bool readDouble(double& value);  // "%lf"

private:
    void skipBlanks();
    bool readInteger(long long& value, int base);
    const char* p_;
    const char* end_;
};
