/*
 * Checks a text log and converts its comma-separated header into the fixed binary header layout,
 * so that records carry the same kind of header whichever way the log arrived. A parser first
 * calls openLogText, which bounds the line and verifies its CRC, then passes the resulting view to
 * scanHeaderA or scanHeaderB, and finds its data with bodyStart. The scans report how many values
 * they read and leave the judgement to the caller. No state is kept between calls.
 */
#include "decoder/logs/log_header.h"

#include <cstring>

#include "decoder/logs/log_crc.h"
#include "decoder/logs/log_enums.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {

bool checkLogTextCrc(std::string_view text) {
    const size_t star = text.find('*');
    if (star == std::string_view::npos) return false;
    const size_t from = 1;
    // The CRC leaves out the first character. With the "*" at position 0 the unsigned difference
    // would wrap to a huge length, so positions 0 and 1 take the value 0 without a call.
    const uint32_t crc = star > from
                             ? logCrc32(reinterpret_cast<const uint8_t*>(text.data()) + from, star - from)
                             : 0u;
    TextScan scan(text.data() + star + 1, text.data() + text.size());
    uint64_t stated = 0;
    scan.hex(stated, 8);
    return static_cast<uint32_t>(stated) == crc;
}

bool openLogText(const char* text, int32_t length, const void* record, HeaderForm form,
                 std::string_view& out) {
    // The length must be tested before the cast below, which would turn a negative value into a
    // huge bound for strnlen.
    if (text == nullptr || record == nullptr || length < 0) return false;
    const std::string_view line(text, strnlen(text, static_cast<size_t>(length)));
    if (form == HeaderForm::B) {
        const size_t star = line.find('*');
        // The comparison is signed because length - 6 is negative for short texts and would wrap
        // if unsigned. With length 20, a "*" at 14 passes and one at 15 is refused. A line without
        // any "*" passes on to the CRC check, which refuses it.
        if (star != std::string_view::npos && static_cast<int64_t>(star) > static_cast<int64_t>(length) - 6) {
            return false;
        }
    }
    if (!checkLogTextCrc(line)) return false;
    out = line;
    return true;
}

int scanHeaderA(std::string_view text, LogHeader24& h, bool signedTimes, int64_t* extra) {
    TextScan s(text);
    float idle = 0;
    char timeRef[kLogWordBytes] = {};
    char timeStatus[kLogWordBytes] = {};
    uint64_t week = 0;
    uint64_t ms = 0;
    int64_t t1 = 0;
    int64_t t2 = 0;
    int64_t t3 = 0;
    int64_t t4 = 0;
    s.skipSet(",") && s.lit(',') && s.f32(idle) && s.lit(',') && s.set(timeRef, sizeof timeRef, ",") &&
        s.lit(',') && s.set(timeStatus, sizeof timeStatus, ",") && s.lit(',');
    // Both values are taken over together: if the milliseconds cannot be read, the week stays 0 as
    // well. Negative numbers wrap when narrowed below, so a week of -1 is stored as 65535.
    if (signedTimes) {
        int64_t w = 0;
        int64_t m = 0;
        if (s.i64(w) && s.lit(',') && s.i64(m)) {
            week = static_cast<uint64_t>(w);
            ms = static_cast<uint64_t>(m);
        }
    } else {
        s.u64(week) && s.lit(',') && s.u64(ms);
    }
    s.lit(',') && s.i64(t1) && s.lit(',') && s.i64(t2) && s.lit(',') && s.i64(t3) && s.lit(',') && s.i64(t4);
    if (extra != nullptr) s.lit(',') && s.i64(*extra);
    const int n = s.count();

    h.sync[0] = 0xAA;
    h.sync[1] = 0x44;
    h.sync[2] = 0xB5;
    h.idle = truncLowBits<uint8_t>(idle);
    // The idle value and the time reference word are the first two values counted, so n >= 2 means
    // the word was read. BDS1 then gives 1 and a word outside the table 255, while a header that
    // ended earlier gives 0.
    h.timeReference = n >= 2 ? static_cast<uint8_t>(lookupWord(TimeReference, timeRef, kUnknownTimeReference))
                             : 0;
    h.timeStatus = static_cast<uint8_t>(timeStatusFromName(timeStatus));
    h.week = static_cast<uint16_t>(week);
    h.milliseconds = static_cast<uint32_t>(ms);
    h.trailing1 = static_cast<uint32_t>(t1);
    h.trailing2 = static_cast<uint8_t>(t2);
    h.trailing3 = static_cast<uint8_t>(t3);
    h.trailing4 = static_cast<uint16_t>(t4);
    return n;
}

// Works on the digits because a double product can land just below the whole number: 1.005 * 1000
// truncates to 1004, whereas the digits give 1 * 1000 + 5 = 1005.
uint32_t millisecondsFromSeconds(const char* begin, const char* end, double seconds) {
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    uint64_t whole = 0;
    int wholeDigits = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        whole = whole * 10 + static_cast<uint64_t>(*p - '0');
        ++p;
        ++wholeDigits;
    }
    uint64_t frac = 0;
    int fracDigits = 0;
    // Fifteen digits times 1000 stay below 10^18 and fit 64 bits. A longer number may wrap in the
    // loop above, but its digits are then discarded for the floating-point product.
    bool plain = wholeDigits <= 15;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') {
            // Digits past the third are counted but not added, which truncates: "12.3456" gives
            // 12345.
            if (fracDigits < 3) frac = frac * 10 + static_cast<uint64_t>(*p - '0');
            ++fracDigits;
            ++p;
        }
    }
    if (p != end || wholeDigits + fracDigits == 0) plain = false;  // exponent, inf, nan, hex
    if (!plain) return truncLowBits<uint32_t>(seconds * 1000.0);
    // Pads short fractions to thousandths, so "12.5" turns 5 into 500 and gives 12500.
    for (int i = fracDigits; i < 3; ++i) frac *= 10;
    const uint64_t magnitude = whole * 1000 + frac;
    // Negative values wrap modulo 2^32: "-1.5" gives 4294965796.
    return static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
}

int scanHeaderB(std::string_view text, LogHeader28& h) {
    TextScan s(text);
    char port[kLogWordBytes] = {};
    char timeStatus[kLogWordBytes] = {};
    int64_t sequence = 0;
    float idle = 0;
    int64_t week = 0;
    double seconds = 0;
    uint32_t ms = 0;
    uint64_t t1 = 0;   // receiver status, written in hexadecimal
    uint64_t t2 = 14;  // reserved word, written in hexadecimal
    int64_t t3 = 0;    // software version, decimal
    s.skipSet(",") && s.lit(',') && s.set(port, sizeof port, ",") && s.lit(',') && s.i64(sequence) &&
        s.lit(',') && s.f32(idle) && s.lit(',') && s.set(timeStatus, sizeof timeStatus, ",") && s.lit(',') &&
        s.i64(week) && s.lit(',') && s.ws();
    // White space was passed over just before, so this marks the first character of the number. A
    // leading blank would make millisecondsFromSeconds fall back to the inexact product.
    const char* secondsText = s.pos();
    if (s.f64(seconds)) ms = millisecondsFromSeconds(secondsText, s.pos(), seconds);
    // The receiver writes its status and the reserved word in hexadecimal
    // ("00000800,d821"): read as decimal, "0x800" became 800 and a letter
    // stopped the scan before the software version.
    s.lit(',') && s.hex(t1) && s.lit(',') && s.hex(t2) && s.lit(',') && s.i64(t3);

    h.sync[0] = 0xAA;
    h.sync[1] = 0x44;
    h.sync[2] = 0x12;
    h.headerLength = 28;
    h.messageType = 0;
    h.port = static_cast<uint8_t>(portFromName(port));
    h.sequence = static_cast<uint16_t>(sequence);
    h.idle = truncLowBits<uint8_t>(idle);
    h.timeStatus = static_cast<uint8_t>(timeStatusFromName(timeStatus));
    h.week = static_cast<uint16_t>(week);
    h.milliseconds = ms;
    h.trailing1 = static_cast<uint32_t>(t1);
    h.trailing2 = static_cast<uint16_t>(t2);
    h.trailing3 = static_cast<uint16_t>(t3);
    return s.count();
}

const char* semicolon(std::string_view text) {
    const size_t at = text.find(';');
    return at == std::string_view::npos ? nullptr : text.data() + at;
}

// The pointer leads into the caller's text and is valid only as long as that text. What follows it
// still includes the "*" and the CRC digits.
const char* bodyStart(std::string_view text) {
    const char* p = semicolon(text);
    return p == nullptr ? nullptr : p + 1;
}

}  // namespace sarnel
