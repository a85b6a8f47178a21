/*
 * Turns the text rows of a MixLog back into structs and formats clock times as hhmmss.sss text.
 * Each parser walks one row with a RowScanner, a cursor that moves forward over the caller's text,
 * taking fields in column order until the first that does not fit. The fields gather in a local
 * struct that is copied out at the end, which is how a half-read row leaves the caller's data
 * alone. AppendSecondsOfDay splits a time and hands the parts to AppendClockText.
 */
#include "app/pages/nmea_kml/mix_log_rows.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "app/extraction/number_format.h"

namespace nemakml {

const std::string_view kMixLogHeader =
    "Week   Second     UTCTime   Latitude     Longtitude   Height       SN   HDOP    Status  Age  \t\tulObs   "
    "GPSL1PSR GPSL1ADR GPSL2PSR GPSL2ADR BD2B1PSR BD2B1ADR BD2B2PSR BD2B2ADR BD2B3PSR BD2B3ADR GLOL1PSR GLOL1ADR "
    "GLOL2PSR GLOL2ADR";

namespace {

// Reads numbers the way "%d" and "%lf" of scanf do (leading white space
// skipped, a sign allowed) and literal separators exactly.
class RowScanner {
public:
    // Holds pointers into the row, not a copy: the text must outlive the scanner.
    explicit RowScanner(std::string_view row) : p_(row.data()), end_(row.data() + row.size()) {}

    // Stops at the first character that is no digit: "12.5" gives 12 and leaves ".5", on which the
    // caller's next literal(',') fails the row.
    bool integer(int& value) {
        skipSpace();
        const char* at = p_;
        bool negative = false;
        if (at < end_ && (*at == '+' || *at == '-')) {
            negative = *at == '-';
            ++at;
        }
        long long v = 0;
        const auto [next, error] = std::from_chars(at, end_, v);
        if (next == at) return false;
        // A number too long for long long still moves past its digits, so the row reads on,
        // clamped below to INT_MAX or INT_MIN. LLONG_MAX can be negated without overflow.
        if (error != std::errc()) v = LLONG_MAX;
        if (negative) v = -v;
        value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        p_ = next;
        return true;
    }
    bool real(double& value) {
        skipSpace();
        const char* at = p_;
        bool negative = false;
        if (at < end_ && (*at == '+' || *at == '-')) {
            negative = *at == '-';
            ++at;
        }
        // from_chars takes a minus of its own, so without this test "--5" would be read as 5.
        if (at < end_ && (*at == '+' || *at == '-')) return false;
        double v = 0;
        const auto [next, error] = std::from_chars(at, end_, v);
        if (next == at) return false;
        // Out of range: from_chars leaves the value at 0, which serves.
        (void)error;
        value = negative ? -v : v;
        p_ = next;
        return true;
    }
    // Skips no white space: a blank after a comma is accepted by the number that follows, a blank
    // before a comma fails the row.
    bool literal(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

private:
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r' || *p_ == '\v' || *p_ == '\f'))
            ++p_;
    }
    const char* p_;
    const char* end_;
};

bool ReadCounts(RowScanner& s, int (&counts)[15]) {
    for (int i = 0; i < 15; ++i) {
        if (!s.literal(',') || !s.integer(counts[i])) return false;
    }
    return true;
}

}  // namespace

bool ParsePositionRow(std::string_view row, PositionEpoch& out) {
    PositionEpoch e;
    RowScanner s(row);
    // Ten fields here and fifteen counts make the 25 of the layout. Text after the last count is
    // not looked at.
    const bool ok = s.integer(e.week) && s.literal(',') && s.real(e.seconds) && s.literal(',') && s.real(e.utc) &&
                    s.literal(',') && s.real(e.latitude) && s.literal(',') && s.real(e.longitude) && s.literal(',') &&
                    s.real(e.height) && s.literal(',') && s.integer(e.satellites) && s.literal(',') &&
                    s.real(e.hdop) && s.literal(',') && s.integer(e.status) && s.literal(',') && s.real(e.age) &&
                    ReadCounts(s, e.counts);
    if (ok) out = e;
    return ok;
}

bool ParseInsRow(std::string_view row, PositionEpoch& out, InsExtras& extras) {
    PositionEpoch e;
    InsExtras x;
    RowScanner s(row);
    // The two ages stand between utc and latitude, so this row cannot share the position row's
    // chain. With velocity, angle and counts it has 33 fields.
    bool ok = s.integer(e.week) && s.literal(',') && s.real(e.seconds) && s.literal(',') && s.real(e.utc) &&
              s.literal(',') && s.real(x.drAge) && s.literal(',') && s.real(x.solutionAge) && s.literal(',') &&
              s.real(e.latitude) && s.literal(',') && s.real(e.longitude) && s.literal(',') && s.real(e.height) &&
              s.literal(',') && s.integer(e.satellites) && s.literal(',') && s.real(e.hdop) && s.literal(',') &&
              s.integer(e.status) && s.literal(',') && s.real(e.age);
    // Testing ok first keeps an earlier failure from being overwritten by a later field that reads
    // well.
    for (int i = 0; ok && i < 3; ++i) ok = s.literal(',') && s.real(x.velocity[i]);
    for (int i = 0; ok && i < 3; ++i) ok = s.literal(',') && s.real(x.angle[i]);
    ok = ok && ReadCounts(s, e.counts);
    if (ok) {
        out = e;
        extras = x;
    }
    return ok;
}

bool ParsePosTRow(std::string_view row, PosTEpoch& out) {
    PosTEpoch e;
    RowScanner s(row);
    // No literals here: each number skips the blanks before it, so columns may be padded to any
    // width, while a comma fails the row.
    const bool ok = s.integer(e.sequence) && s.real(e.gpsTime) && s.real(e.northing) && s.real(e.easting) &&
                    s.real(e.height) && s.real(e.latitude) && s.real(e.longitude) && s.real(e.speed) &&
                    s.real(e.roll) && s.real(e.pitch) && s.real(e.heading) && s.integer(e.quality);
    if (ok) out = e;
    return ok;
}

void AppendClockText(std::string& out, int hours, int minutes, double seconds) {
    // The digit code below needs two-digit parts. From 99.9995 on, seconds would round to 100.000,
    // and the negated test also sends NaN to the printf path.
    if (hours < 0 || hours > 99 || minutes < 0 || minutes > 99 || !(seconds >= 0 && seconds < 99.9995)) {
        AppendRow(out, "%02d%02d%06.3lf", hours, minutes, seconds);
        return;
    }
    out.push_back(static_cast<char>('0' + hours / 10));
    out.push_back(static_cast<char>('0' + hours % 10));
    out.push_back(static_cast<char>('0' + minutes / 10));
    out.push_back(static_cast<char>('0' + minutes % 10));
    // "%06.3lf": at least six characters, zeros in front.
    char digits[rowformat::kFixedRoom];
    char* end = rowformat::WriteFixed(digits, seconds, 3);
    // Hours and minutes are already in the text, so the fallback adds the seconds alone.
    if (end == nullptr) {
        AppendRow(out, "%06.3lf", seconds);
        return;
    }
    // For 7, 5, 3.25 the digits are "3.250", five characters; one zero makes it "070503.250".
    for (std::ptrdiff_t n = end - digits; n < 6; ++n) out.push_back('0');
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendSecondsOfDay(std::string& out, double secondsOfDay) {
    // The casts cut off fractions: 3725.5 gives 1 hour, 2 minutes and 5.5 seconds, "010205.500".
    const int hours = static_cast<int>(secondsOfDay / 3600);
    const int minutes = static_cast<int>((secondsOfDay - hours * 3600.0) / 60);
    const double seconds = secondsOfDay - hours * 3600.0 - minutes * 60.0;
    AppendClockText(out, hours, minutes, seconds);
}

}  // namespace nemakml
