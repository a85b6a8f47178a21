// Numbers and text fields of the record texts, appended exactly as the C run
// time's "%u", "%d", "%X", "%02X", "%s" and "%.Nf" print them, but without a
// format string to parse on every item: callers log every record, so this is
// the hot path of structDataToStr.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/core/text_out.h"

namespace sarnel {

// Room for the longest fixed-point text: 309 integer digits of the largest
// double, sign, point and 18 decimals, and the NUL.
inline constexpr std::size_t kFixedTextBytes = 336;

// printf-identical "%.<decimals>f" text of v (decimals 0 to 18) into buf (at
// least kFixedTextBytes); gives the length. Finite values below 1e15 take an
// exact integer path (ties to even, as the run time rounds); others go to the
// run time itself.
std::size_t formatFixed(char* buf, double v, int decimals);

void appendFixed(TextOut& out, double v, int decimals);  // "%.<decimals>f"
void appendUnsigned(TextOut& out, std::uint64_t v);      // "%u"
void appendSigned(TextOut& out, std::int64_t v);         // "%d"
void appendHex(TextOut& out, std::uint32_t v);           // "%X"
void appendHex2(TextOut& out, std::uint8_t v);           // "%02X"
// "%s" of a NUL-terminated text field of maxBytes bytes (stops at the field's end).
void appendTextField(TextOut& out, const char* field, std::size_t maxBytes);

}  // namespace sarnel
