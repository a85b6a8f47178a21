/*
 * Turns single log lines into rows of time files: the week and seconds of a line, or the time of
 * day of a "$" sentence, with a few values beside them. A line is scanned once into a Line, which
 * notes where its marks stand and which known texts it holds, so the tables can be tested against
 * it cheaply. classify() drops lines that fail a checksum, writes the self-written kinds on the
 * spot and answers 1 for lines that writeLogTime() must parse; that fills the shared record, which
 * WriteTimeRow() prints. The record, the day counters and the process-wide pairing epochs carry
 * over between lines, so lines must come in log order.
 */
#include "app/pages/continuity/line_times.h"

#include <array>
#include <bit>
#include <charconv>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/extraction/text_reader.h"
#include "app/extraction/log_checks.h"
#include "app/extraction/number_format.h"

namespace continuity {

namespace {

// Texts that lines are searched for anywhere (they do not begin with a line
// mark, so they may stand anywhere in a line); found in one pass per line.
enum Anywhere : int {
    kAnyGga,        // "GGA"
    kAnyGgaComma,   // "GGA,"
    kAnyGgaBase2,   // "GGABASE2"
    kAnyRmc,        // "RMC"
    kAnyRawGpsSubframe,  // "RAWGPSSUBFRAMEA"
    kAnyFine,       // "FINE"
    kAnyCom,        // "COM"
    kAnyBase,       // "BASE"
    kAnySbas,       // "SBAS"
    kAnyUnknown,    // "UNKNOWN"
    kAnyMppp,       // "MPPP"
    kAnyE6,         // "E6"
    kAnyPppB2bInfo, // "PPPB2BINFO"
    kAnyAhgh,       // "AHGH"
    kAnywhereCount
};

// The entries must stand in the order of the enum above: a Needle stores the index found here,
// while other callers test the same bit through the enum name. Each text must also begin with a
// capital letter, because the block scan in Line looks at nothing else besides the marks.
constexpr std::string_view kAnywhereTexts[kAnywhereCount] = {
    "GGA", "GGA,", "GGABASE2", "RMC", "RAWGPSSUBFRAMEA", "FINE", "COM", "BASE", "SBAS", "UNKNOWN", "MPPP", "E6",
    "PPPB2BINFO", "AHGH",
};

constexpr bool IsMark(char c) { return c == '#' || c == '$' || c == '%'; }

// A text a rule looks for: either one that begins with a line mark, or one
// of the texts searched anywhere.
struct Needle {
    // An empty text marks an unused slot of a table entry. Loops over such entries skip it, since
    // holds() reads the first two characters of the text.
    std::string_view text;
    // Index into kAnywhereTexts, or -1 for a text that begins with a mark and is compared at the
    // mark positions.
    int anywhere = -1;
    constexpr Needle() = default;
    // Runs only while compiling, so a throw here is a build error. A new table text without a mark
    // has to be added to the enum and to kAnywhereTexts first.
    consteval Needle(const char* t) : text(t) {  // NOLINT: texts of the tables below
        // Both holds() and the candidate lists use the second character of a text without checking
        // that it exists.
        if (text.size() < 2) throw "texts are at least two characters long";
        if (!IsMark(text[0])) {
            for (int i = 0; i < kAnywhereCount; ++i)
                if (kAnywhereTexts[i] == text) anywhere = i;
            if (anywhere < 0) throw "a text without a line mark must be one of the texts searched anywhere";
        }
    }
};

// Byte classes of the one pass over a line.
constexpr std::array<unsigned char, 256> MakeClasses() {
    // Class 0 is skipped, 1 may begin one of the anywhere texts, 2 is a line mark. The three marks
    // set here have to stay the same as those in IsMark() and in the block scan.
    std::array<unsigned char, 256> t{};
    for (const std::string_view s : kAnywhereTexts) t[static_cast<unsigned char>(s[0])] = 1;
    t['#'] = t['$'] = t['%'] = 2;
    return t;
}
constexpr auto kClasses = MakeClasses();

}  // namespace

// One line: its text up to its first zero byte, where its marks stand, the
// position of its last "*" and which of the anywhere texts it holds.
class LogTimeWriter::Line {
public:
    // Keeps a pointer to the caller's text and copies nothing, so the buffer must outlive the
    // Line. A zero or negative length gives an empty line. The length has to be cut at the first
    // zero byte before scan() runs, because the scan reads up to length_.
    Line(const char* text, int length) : text_(text) {
        std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
        if (const void* zero = std::memchr(text, 0, n)) n = static_cast<std::size_t>(static_cast<const char*>(zero) - text);
        length_ = n;
        scan();
    }

    const char* text() const { return text_; }
    std::size_t length() const { return length_; }
    std::string_view view() const { return {text_, length_}; }
    char first() const { return length_ > 0 ? text_[0] : '\0'; }
    // Index of the last "*", 0 when there is none.
    int lastStar() const {
        // The checksum tests get the last star, so an earlier "*" inside the line does not count.
        // A star at index 0 and no star at all both give 0.
        const void* star = length_ > 0 ? memrchr(text_, '*', length_) : nullptr;
        return star ? static_cast<int>(static_cast<const char*>(star) - text_) : 0;
    }

    // Answers in one of three ways: an anywhere text is a bit already set by the scan, a marked
    // text is compared only where a mark stands, and a line with more marks than the list can take
    // is searched as a whole. A marked text therefore matches in the middle of a line too,
    // wherever its mark is. It matches as a prefix: "#EVENT" is held by a line with "#EVENTALLA".
    bool holds(const Needle& n) const {
        if (n.anywhere >= 0) return (anywhere_ >> n.anywhere) & 1u;
        if (markOverflow_) return view().find(n.text) != std::string_view::npos;
        for (int i = 0; i < markCount_; ++i) {
            // The length test stands before the read of text_[at + 1], so a mark at the very end
            // of the line is never read past.
            const std::size_t at = marks_[i];
            // The first two characters decide most tests without a call.
            if (text_[at] != n.text[0] || length_ - at < n.text.size() || text_[at + 1] != n.text[1]) continue;
            if (std::memcmp(text_ + at + 2, n.text.data() + 2, n.text.size() - 2) == 0) return true;
        }
        return false;
    }
    bool holds(Anywhere a) const { return (anywhere_ >> a) & 1u; }
    // The line's only mark is its first character (the cutter hands on no other lines).
    bool markedAtStartOnly() const { return markCount_ == 1 && marks_[0] == 0 && !markOverflow_ && length_ >= 2; }
    // Has no length check of its own. Call it only after markedAtStartOnly() has said yes, which
    // includes a length of at least two.
    unsigned char second() const { return static_cast<unsigned char>(text_[1]); }

private:
    // Finds the interesting bytes of the line in blocks of sixteen and passes their positions to
    // look() in rising order; the last bytes that do not fill a block go there one by one. Rising
    // order matters because the mark list keeps the first marks it meets.
    void scan() {
        typedef unsigned char Bytes16 __attribute__((vector_size(16)));
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text_);
        const std::size_t n = length_;
        std::size_t i = 0;
        // Sixteen bytes at a time: only capital letters and marks are looked at.
        for (; n - i >= 16; i += 16) {
            Bytes16 v;
            std::memcpy(&v, p + i, sizeof v);
            // The comparison gives a byte of all ones for a hit and zero otherwise. The filter
            // lets through every character that kClasses knows, namely the three marks and capital
            // letters. An anywhere text beginning with a digit or a small letter would be found in
            // the tail of a line but missed in its full blocks.
            const auto hit = ((v >= static_cast<unsigned char>('A')) & (v <= static_cast<unsigned char>('Z'))) |
                             (v == static_cast<unsigned char>('#')) | (v == static_cast<unsigned char>('$')) |
                             (v == static_cast<unsigned char>('%'));
            // The hits are handled as two 64-bit numbers so that the lowest set bit leads straight
            // to the next hit byte.
            std::uint64_t halves[2];
            std::memcpy(halves, &hit, sizeof halves);
            static_assert(std::endian::native == std::endian::little, "byte i of a half is its bits 8i..8i+7");
            for (int h = 0; h < 2; ++h) {
                // Each hit is a byte of all ones in its half.
                std::uint64_t bits = halves[h];
                while (bits != 0) {
                    // The lowest set bit divided by eight is the byte's index within its half. A
                    // hit in byte 3 of the second half gives bit 24, so the position is i + 8 + 3.
                    const int bit = __builtin_ctzll(bits);
                    look(p, i + static_cast<std::size_t>(h) * 8 + static_cast<std::size_t>(bit) / 8, n);
                    // Clears the whole byte of this hit. Clearing a single bit would report the
                    // same position eight times.
                    bits &= ~(std::uint64_t{0xFF} << (bit & ~7));
                }
            }
        }
        for (; i < n; ++i) look(p, i, n);
    }

    // Looks at one position: a mark is added to the list, and a capital letter that may begin an
    // anywhere text is compared with those texts.
    void look(const unsigned char* p, std::size_t i, std::size_t n) {
        const unsigned char c = kClasses[p[i]];
        if (c == 0) return;
        if (c == 2) {
            if (markCount_ < kMarkRoom) {
                marks_[markCount_++] = i;
            } else {
                markOverflow_ = true;
            }
            return;
        }
        // The loop does not end at the first match, because several texts can begin at one place.
        // At the "G" of "GGABASE2" both "GGA" and "GGABASE2" are set but "GGA," is not; "BASE"
        // follows when the scan reaches the "B".
        for (int a = 0; a < kAnywhereCount; ++a) {
            const std::string_view t = kAnywhereTexts[a];
            if (static_cast<unsigned char>(t[0]) == p[i] && n - i >= t.size() &&
                std::memcmp(p + i, t.data(), t.size()) == 0)
                anywhere_ |= 1u << a;
        }
    }

    // Marks beyond this many set markOverflow_, which makes holds() search the text instead; the
    // answers stay the same and only the speed differs.
    static constexpr int kMarkRoom = 16;
    const char* text_;
    std::size_t length_ = 0;
    // One bit for each anywhere text, at its enum value, so the enum must not grow beyond 32
    // entries.
    std::uint32_t anywhere_ = 0;
    std::size_t marks_[kMarkRoom] = {};
    int markCount_ = 0;
    bool markOverflow_ = false;
};

namespace {

// Time files are opened in binary mode and written as a text-mode stream
// writes them: every "\n" of a row reaches the file as CR LF (a "\r\n" of a
// form as CR CR LF). A row is built in a buffer on the stack.
class RowBytes {
public:
    // Adds the CR that a text-mode stream would add. Literal characters of a form must come
    // through here; append() does no such translation and is meant for digits.
    void put(char c) {
        if (c == '\n') bytes_[n_++] = '\r';
        bytes_[n_++] = c;
    }
    void append(const char* text, std::size_t length) {
        std::memcpy(bytes_ + n_, text, length);
        n_ += length;
    }
    void fill(char c, std::size_t count) {
        std::memset(bytes_ + n_, c, count);
        n_ += count;
    }
    // Writes the whole row with one call that takes no stream lock, so two threads must not write
    // to the same file at once.
    void writeTo(std::FILE* file) const { fwrite_unlocked(bytes_, 1, n_, file); }
    // Room left for one more conversion and the literal text after it.
    bool roomy() const { return n_ + kNumberRoom + 64 < sizeof bytes_; }

    // The longest number of a form: printf's "%.Nf" of the largest double
    // has 309 integer digits, a sign, a point and N (at most 4) decimals.
    static constexpr std::size_t kNumberRoom = 400;

private:
    // Room for every row form even when each of its numbers is that long.
    char bytes_[4096];
    // Bytes used so far, counting the added CRs.
    std::size_t n_ = 0;
};

// One number of a row as its conversion asks: "%[0][width][.precision]" then
// "d" or "lf", padded as printf pads (blanks in front, or zeros after the
// sign). The digits come from the exact writers of the extraction.
void PutNumber(RowBytes& row, bool zeroPad, int width, int precision, bool integer, long long i, double d) {
    // The digits are first written without any padding, so that their length is known when the
    // padding is worked out below.
    char digits[RowBytes::kNumberRoom];
    char* end = nullptr;
    if (integer) {
        end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    } else {
        // The exact writer signals with null that it cannot write the value; the number then comes
        // from snprintf.
        end = rowformat::WriteFixed(digits, d, precision);
        if (end == nullptr) {
            // Huge, infinite or not-a-number values: printf's own text. Only
            // what the buffer holds is taken (snprintf counts what it would write).
            const int n = std::snprintf(digits, sizeof digits, "%.*f", precision, d);
            end = digits + (n <= 0 ? 0 : static_cast<std::size_t>(n) < sizeof digits ? n : sizeof digits - 1);
        }
    }
    const std::size_t length = static_cast<std::size_t>(end - digits);
    // Tests that the width is larger before subtracting, since the difference of two unsigned
    // numbers would otherwise wrap round. A number wider than its field is written in full, as
    // printf does.
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? width - length : 0;
    if (pad == 0) {
        row.append(digits, length);
    } else if (!zeroPad || !std::isdigit(static_cast<unsigned char>(digits[length - 1]))) {
        // Not-a-number and infinity are padded with blanks, as printf does.
        row.fill(' ', pad);
        row.append(digits, length);
    } else {
        // The zeros go between the sign and the digits: -5 with "%04d" becomes "-005", and 1.5
        // with "%07.4lf" becomes "01.5000".
        const std::size_t sign = digits[0] == '-' ? 1 : 0;
        row.append(digits, sign);
        row.fill('0', pad);
        row.append(digits + sign, length - sign);
    }
}

// A value reduced to one of two types, so that values of different types can stand in one array
// and be taken in the order of the conversions.
struct RowValue {
    bool integer = false;
    long long i = 0;
    double d = 0.0;
};
template <class T>
RowValue MakeRowValue(const T& value) {
    // Decides by the type of the argument, while PutNumber() is told "d" or "lf" by the form. The
    // compile-time check of the form keeps the two in agreement.
    if constexpr (std::is_integral_v<T>) {
        return {true, static_cast<long long>(value), 0.0};
    } else {
        return {false, 0, static_cast<double>(value)};
    }
}

// A row of a time file: the form (checked against the values when the
// program is compiled) uses only literal text, "%d" and "%lf" conversions
// with the flag "0", a width (at most 99) and a precision.
template <class... Args>
void TimeRow(std::FILE* file, rowformat::Format<std::type_identity_t<Args>...> format, const Args&... args) {
    // A null file means that no row is wanted, so callers may pass on what they get from files_
    // without testing it.
    if (file == nullptr) return;
    const std::array<RowValue, sizeof...(Args)> values = {MakeRowValue(args)...};
    RowBytes row;
    const std::string_view text = format.text();
    std::size_t next = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '%') {
            row.put(text[k]);
            continue;
        }
        ++k;
        // Only peeks at the "0" flag. The width loop reads the same character again, which does no
        // harm: "%07.4lf" gives 0, then 7 as the width.
        const bool zeroPad = text[k] == '0';
        int width = 0;
        while (text[k] >= '0' && text[k] <= '9') width = width * 10 + (text[k++] - '0');
        // A conversion without a point gets six decimals, as in printf. A point without digits
        // means none.
        int precision = 6;
        if (text[k] == '.') {
            precision = 0;
            ++k;
            while (text[k] >= '0' && text[k] <= '9') precision = precision * 10 + (text[k++] - '0');
        }
        while (text[k] == 'l') ++k;
        // Values are taken strictly in order. When the conversion is done, k stands on its final
        // letter, and the loop's own step moves past it.
        const RowValue& v = values[next++];
        if (!row.roomy()) break;  // no row form comes near it
        PutNumber(row, zeroPad, width > 99 ? 99 : width, precision, text[k] == 'd', v.i, v.d);
    }
    row.writeTo(file);
}

}  // namespace

// One object for the whole process, shared by all LogTimeWriter objects. Epochs left by one log
// are still there when the next begins unless they are reset, and there is no lock here for use
// from several threads.
PairingEpochs& ThePairingEpochs() {
    static PairingEpochs epochs;
    return epochs;
}

// Gives the number printed in the rows of sub-kinds 12 to 14. Letters other than these four give 0
// and the row is still written.
int SystemIndexFromLetter(char letter) {
    switch (letter) {
        case 'G': return 1;
        case 'R': return 2;
        case 'C': return 3;
        case 'E': return 4;
        default: return 0;
    }
}

namespace {

// ---- field reading (the rules of the C formatted read, never past the line) ----

// "%*[^,]," repeated: steps past `count` non-empty fields and their commas.
bool SkipFields(textread::Reader& c, int count) {
    for (int i = 0; i < count; ++i)
        if (!c.skipField().ok() || !c.ch(',').ok()) return false;
    return true;
}

// "%[^,]": one or more characters up to the next comma (or the end).
bool ReadText(textread::Reader& c, std::string_view& text) {
    // The result is a view into the line and not a copy, so it is valid only as long as the line's
    // buffer.
    const char* from = c.pos();
    if (!c.skipField().ok()) return false;
    text = std::string_view(from, static_cast<std::size_t>(c.pos() - from));
    return true;
}

// "%02d": blanks skipped, then at most two characters (a sign counts).
bool ReadTwoDigits(const char*& p, const char* end, int& value) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The limit of two characters is what splits "123519" into 12, 35 and 19 over three calls. The
    // sign uses up one of the two, so "-51" gives -5 and leaves the "1".
    const char* limit = end - p > 2 ? p + 2 : end;
    bool negative = false;
    const char* q = p;
    if (q < limit && (*q == '-' || *q == '+')) negative = *q++ == '-';
    int v = 0;
    const char* digits = q;
    while (q < limit && *q >= '0' && *q <= '9') v = v * 10 + (*q++ - '0');
    // On failure the value stays as it was, but blanks already skipped remain skipped.
    if (q == digits) return false;
    value = negative ? -v : v;
    p = q;
    return true;
}

// The classic header's week (6) and seconds (7); the cursor stops after the seconds.
int ReadWeekSeconds(textread::Reader& c, int& week, double& seconds) {
    // Returns how many of the two values were read: 0, 1 or 2. In
    // "#RANGEA,COM1,0,85.0,FINE,2190,365174.000" five fields are passed and the result is 2190 and
    // 365174.0. A value that was not read keeps what the caller set, which matters to callers that
    // write their row whatever is returned.
    if (!SkipFields(c, 5) || !c.d(week).ok()) return 0;
    if (!c.ch(',').ok() || !c.f64(seconds).ok()) return 1;
    return 2;
}

// "," + header value B (field 9) as "%d". Field 9 is hexadecimal on real
// receivers ("6145", "d821", "b1f6"): when it begins with a digit it gives
// what "%d" reads of it, when it begins with a letter it gives 0; either way
// the rest of the field is passed over, so the reading goes on with the next
// field and no line is lost for it.
bool ReadHeaderB(textread::Reader& c, int& b) {
    if (!c.ch(',').ok()) return false;
    // The number is tried on a copy of the reader, so a failed attempt cannot move the real one
    // away from the letter tested next. As an example, "60a1" gives 60 and the loop below drops
    // "a1", while an empty field fails.
    textread::Reader probe = c;
    if (probe.d(b).ok()) {
        c = probe;
    } else if (!c.atEnd() && std::isalpha(static_cast<unsigned char>(*c.pos()))) {
        b = 0;
    } else {
        return false;
    }
    while (!c.atEnd() && *c.pos() != ',' && *c.pos() != ';') c.ch(*c.pos());
    return true;
}

// Header values A (field 8, "," + "%d") and B (field 9, above); the number
// of values read.
int ReadHeaderAB(textread::Reader& c, int& a, int& b) {
    // A has to be a plain integer up to its comma. With "12ab" the value 12 is read, but the comma
    // before B is then not found and the result is 1.
    if (!c.ch(',').ok() || !c.d(a).ok()) return 0;
    return ReadHeaderB(c, b) ? 2 : 1;
}

// ---- the tables ----

// Selection rules of the classifier: a line holding one of the texts of a
// rule whose bit is set goes on to WriteLogTime.
struct SelectionRule {
    // Bit of the log-kind mask. Several rules may share a bit: "#BESTPOS1A" is switched by the
    // same bit 2 as "#BESTPOSA".
    int bit;          // -1: bits 41 to 55 must all be set
    Needle texts[3];
    // Set for "#PPPDOPA" only. Lines of that text without "COM" are left to the kSelfWritten entry
    // that has withoutCom set, so one line is not written by both ways.
    bool needsCom = false;
};
// The order of the rules has no effect, since any rule that applies gives the same answer. A line
// whose bit is off is not rejected here; the tables that follow still get their turn.
constexpr SelectionRule kSelectionRules[] = {
    {0, {"#RANGEA"}},
    {18, {"#RANGEHA"}},
    {12, {"#BD2EPHEMA", "#BDSEPHEMERISA"}},
    {13, {"#GPSEPHEMA"}},
    {14, {"#GLOEPHEMERISA"}},
    {16, {"#RAWEPHEMA"}},
    {4, {"#PSRPOSA"}},
    {5, {"#PSRVELA"}},
    {15, {"#PSRDOPA"}},
    {58, {"#PPPPOSA"}},
    {59, {"#PPPDOPA"}, true},
    {56, {"#TDIFPOSA", "#PDPPOSA"}},
    {57, {"#TDIFVELA", "#PDPVELA"}},
    {6, {"#RTKPOSA"}},
    {7, {"#RTKVELA"}},
    {17, {"#RTKDOPA"}},
    {11, {"$AHGH"}},
    {10, {"#HEADINGA"}},
    {36, {"#HEADING2A"}},
    {2, {"#BESTPOSA"}},
    {3, {"#BESTVELA"}},
    {20, {"#RTKDATAA"}},
    {21, {"#RTKDATAHA"}},
    {25, {"#IONUTCA"}},
    {22, {"#TIMEA"}},
    {23, {"#VERSIONA"}},
    {24, {"#RANGECMPA"}},
    {1, {"#BASERANGEA"}},
    {8, {"#MATCHEDPOSA"}},
    {19, {"#MATCHEDPOSHA"}},
    {26, {"#SATVISA"}},
    {31, {"#REFSTATIONA"}},
    {32, {"#DRPVAA"}},
    {33, {"#GALEPHEMERISA"}},
    {34, {"#GYOACCA"}},
    {35, {"RMC"}},
    {37, {"RAWGPSSUBFRAMEA"}},
    {38, {"#GLORAWSTRINGA"}},
    {39, {"#BDSRAWNAVSUBFRAMEA"}},
    {-1, {"#SBAS"}},
    {61, {"#EVENTALLA"}},
    {60, {"#EVENTMARKA"}},
    {62, {"#RAWIMUXA", "#RAWIMUXCA", "#RAWIMUXPA"}},
    {63, {"#RAWIMUA"}},
    {2, {"#BESTPOS1A", "#BESTPOS2A"}},
    {3, {"#BESTVEL1A", "#BESTVEL2A"}},
    {4, {"#PSRPOS2A"}},
    {5, {"#PSRVEL2A"}},
    {15, {"#PSRDOP2A"}},
};

// Lines that go on to WriteLogTime whatever the mask.
constexpr Needle kAlwaysSelected[] = {
    "#AGRICA",         "#INSPVAX",         "#MATCHEDPOS2A",    "#SSR1CBIASA",    "#SSR1CLOCKA",
    "#SSR1ORBITA",     "#BD2IONUTCA",      "#RANGECMP2A",      "#RANGECMPHA",    "#RANGECMP2HA",
    "#GALFNAVRAWPAGEA", "#GALINAVRAWWORDA", "#RAWBD3SUBFRAMEA", "#RAWCNAVFRAMEA", "#RAWSBASFRAMEA",
    "#CORRIMUDATAA",   "#TIMEDWHEELDATAA", "#BASESATSA",       "#BDSEPHEMA",
};

// How the classifier reads and writes the row of a self-written kind.
enum class SelfRow {
    Milliseconds,  // integer field 2, week (5), milliseconds (6): "%d  %.3lf  0  999\r\n"
    ObsvmMilliseconds,  // the same, written only when all three values were read
    E6Block,       // as Milliseconds, then body value 1: "%d  %.3lf  %d  999\r\n"
    HeaderAB,      // week (6), seconds (7), A (8), B (9): "%d  %.3lf %d  %d\r\n"
    Event,         // week (5), milliseconds (6), body values 1, 5, 6, 7
    Short,         // "%" lines: week (2), milliseconds (3): "%d  %.3lf  0  999\r\n"
    RawCan,        // "%RAWCANA,": week (2), milliseconds (3): "%d  %.3lf    \r\n"
    RawCanData,    // week (6), seconds (7): "%d  %.3lf\r\n"
    Matched,       // week (6), seconds (7): "%d  %.3lf  0  999\r\n"
    SatInfo,       // field 4 (a real), week (6), seconds (7): "%d  %.3lf  0  999\r\n"
};

struct SelfWrittenKind {
    Needle texts[2];
    // The line must also hold "FINE" somewhere. Without it this entry is passed over and the later
    // ones are tried.
    bool needsFine;
    SelfRow row;
    // Two entries may name the same file: "#RAWCANDATAA," and "%RAWCANA," both add their rows to
    // kRawcandata.
    TimeFileId file;
    bool withoutCom = false;  // only lines that do not hold "COM"
};

// In the order the classifier tests them.
constexpr SelfWrittenKind kSelfWritten[] = {
    {{"#EVENTFLAG"}, true, SelfRow::Event, kEventflag},
    {{"#EVENTSLNA"}, true, SelfRow::Event, kEventsln},
    {{"#ADRNAVA"}, true, SelfRow::Milliseconds, kAdrnav},
    {{"#PPPB2BINFO1A"}, true, SelfRow::Milliseconds, kB2binfo1},
    {{"#PPPB2BINFO2A"}, true, SelfRow::Milliseconds, kB2binfo2},
    {{"#PPPB2BINFO3A"}, true, SelfRow::Milliseconds, kB2binfo3},
    {{"#PPPB2BINFO4A"}, true, SelfRow::Milliseconds, kB2binfo4},
    {{"#BESTNAVA"}, true, SelfRow::Milliseconds, kBestnav},
    {{"#MPPPPOS"}, true, SelfRow::Matched, kMppppos},
    {{"#SPPNAVA"}, true, SelfRow::Milliseconds, kSppnav},
    {{"#SPPNAVHA"}, true, SelfRow::Milliseconds, kSppnavh},
    {{"#BESTNAVHA"}, true, SelfRow::Milliseconds, kBestnavh},
    {{"#RECTIMEA"}, true, SelfRow::Milliseconds, kRectime},
    {{"#PPPNAVA"}, true, SelfRow::Milliseconds, kPppnav},
    {{"#PPPDOPA"}, true, SelfRow::Milliseconds, kPppDopTime, true},
    {{"#SPPDOPA"}, true, SelfRow::Milliseconds, kSppdop},
    {{"#ADRDOPA"}, true, SelfRow::Milliseconds, kAdrdop},
    {{"#ADRDOPHA"}, true, SelfRow::Milliseconds, kAdrdoph},
    {{"#SPPDOPHA"}, true, SelfRow::Milliseconds, kSppdoph},
    {{"#VRXHEADINGA"}, true, SelfRow::Milliseconds, kVheading},
    {{"#VRXHEADING2A"}, true, SelfRow::Milliseconds, kVheading2},
    {{"#OBSVMA"}, true, SelfRow::ObsvmMilliseconds, kObsvm},
    {{"#OBSVHA"}, true, SelfRow::Milliseconds, kObsvmh},
    {{"#OBSVBASEA"}, true, SelfRow::Milliseconds, kObsvbase},
    {{"#BASEINFOA"}, true, SelfRow::Milliseconds, kBaseinfo},
    {{"#IMUATTA,"}, true, SelfRow::Milliseconds, kImuatt},
    {{"#INSHOTINFOR0A,"}, true, SelfRow::Milliseconds, kInshotinfo},
    {{"#E6MASKBLOCKA,"}, true, SelfRow::E6Block, kMaskblk},
    {{"#E6ORBITBLOCKA,"}, true, SelfRow::E6Block, kOrbitblk},
    {{"#E6CLOCKFULLBLOCKA,"}, true, SelfRow::E6Block, kClkfull},
    {{"#E6CLOCKSUBBLOCKA,"}, true, SelfRow::E6Block, kClksub},
    {{"#E6CBIASBLOCKA,"}, true, SelfRow::E6Block, kCbias},
    {{"#E6PBIASBLOCKA,"}, true, SelfRow::E6Block, kPbias},
    {{"#SATINFOA"}, true, SelfRow::SatInfo, kSatinfo},
    {{"#RTKPOS2A"}, true, SelfRow::HeaderAB, kRtkpos2},
    {{"#RAWMAGXA"}, true, SelfRow::HeaderAB, kRawmagx},
    {{"#BASERANGE2A", "#BASE2RANGEA"}, true, SelfRow::HeaderAB, kBase2range},
    {{"#RTKPOSBASE2"}, true, SelfRow::HeaderAB, kRtkposbase2},
    {{"#RTKDOPBASE2"}, true, SelfRow::HeaderAB, kRtkdopbase2},
    {{"#RTKDATABASE2"}, true, SelfRow::HeaderAB, kRtkdatabase2},
    {{"#MATCHEDPOSBASE2"}, true, SelfRow::HeaderAB, kMatchedposbase2},
    {{"#PSRPOSBASE2"}, true, SelfRow::HeaderAB, kPsrposbase2},
    {{"#PSRDOPBASE2"}, true, SelfRow::HeaderAB, kPsrdopbase2},
    {{"#PSRVELBASE2"}, true, SelfRow::HeaderAB, kPsrvelbase2},
    {{"#REFSTATION2", "#REF2STATION"}, true, SelfRow::HeaderAB, kRef2station},
    {{"#BESTPOSBASE2A"}, true, SelfRow::HeaderAB, kBestposbase2},
    {{"#OBSSTATUS"}, true, SelfRow::Milliseconds, kObsstatus},
    {{"%GYRATTSA,"}, false, SelfRow::Short, kGyratts},
    {{"%RAWGYR2A,"}, false, SelfRow::Short, kRawgyr2},
    {{"#RAWCANDATAA,"}, false, SelfRow::RawCanData, kRawcandata},
    {{"%RAWCANA,"}, false, SelfRow::RawCan, kRawcandata},
    {{"%CANGLEA,"}, false, SelfRow::Short, kCangle},
    {{"%FANGLEA,"}, false, SelfRow::Short, kFangle},
    {{"%ANGVELA,"}, false, SelfRow::Short, kAngvel},
    {{"#DOPHD2A"}, true, SelfRow::Milliseconds, kDophd2},
    {{"#INSATTCOV"}, true, SelfRow::Milliseconds, kInsattcov},
};

// Kinds and sub-kinds of "#" lines: the first text the line holds decides.
struct KindText {
    Needle text;
    int kind;     // bit number, -1 for a sub-kind
    int subKind;  // 0 for a kind
};
// Order counts when a line holds more than one of these texts, as the search stops at the first. A
// trailing "A" or comma keeps similar names apart: "#RANGEA" is not held by a "#RANGEHA" line.
constexpr KindText kKindTexts[] = {
    {"#PSRPOSA", 4, 0},         {"#PSRVELA", 5, 0},         {"#PSRDOPA", 15, 0},        {"#PPPPOS", 58, 0},
    {"#PPPDOPA", 59, 0},        {"#TDIFPOSA", 56, 0},       {"#PDPPOSA", 56, 0},        {"#TDIFVELA", 57, 0},
    {"#PDPVELA", 57, 0},        {"#RANGEA", 0, 0},          {"#RANGEHA", 18, 0},        {"#RANGECMPA", 24, 0},
    {"#BASERANGEA", 1, 0},      {"#RTKPOSA", 6, 0},         {"#RTKDOPA", 17, 0},        {"#RTKVELA", 7, 0},
    {"#BESTPOSA", 2, 0},        {"#BESTVELA", 3, 0},        {"#MATCHEDPOSA", 8, 0},     {"#BD2EPHEMA", 12, 0},
    {"#GPSEPHEMA", 13, 0},      {"#GLOEPHEMERISA", 14, 0},  {"#HEADINGA", 10, 0},       {"#HEADING2A", 36, 0},
    {"#MATCHEDPOSHA", 19, 0},   {"#RTKDATAA", 20, 0},       {"#RTKDATAHA", 21, 0},      {"#RAWEPHEMA", 16, 0},
    {"#TIMEA", 22, 0},          {"#VERSIONA", 23, 0},       {"#IONUTCA", 25, 0},        {"#SATVISA", 26, 0},
    {"#REFSTATIONA", 31, 0},    {"#DRPVAA", 32, 0},         {"#GALEPHEMERISA", 33, 0},  {"#GYOACCA", 34, 0},
    {"#RAWGPSSUBFRAMEA", 37, 0}, {"#GLORAWSTRINGA", 38, 0}, {"#BDSRAWNAVSUBFRAMEA", 39, 0},
    {"#SBAS1A", 41, 0},         {"#SBAS2A", 42, 0},         {"#SBAS3A", 43, 0},         {"#SBAS4A", 44, 0},
    {"#SBAS5A", 45, 0},         {"#SBAS6A", 46, 0},         {"#SBAS7A", 47, 0},         {"#SBAS9A", 48, 0},
    {"#SBAS10A", 49, 0},        {"#SBAS12A", 50, 0},        {"#SBAS17A", 51, 0},        {"#SBAS18A", 52, 0},
    {"#SBAS24A", 53, 0},        {"#SBAS25A", 54, 0},        {"#SBAS26A", 55, 0},        {"#EVENTMARKA", 60, 0},
    {"#EVENTALLA", 61, 0},      {"#RAWIMUXA", 62, 0},       {"#RAWIMUXCA", -1, 30},     {"#RAWIMUXPA", -1, 31},
    {"#RAWIMUA", 63, 0},        {"#BESTPOS1A", -1, 1},      {"#BESTPOS2A", -1, 2},      {"#BESTVEL1A", -1, 3},
    {"#BESTVEL2A", -1, 4},      {"#PSRPOS2A", -1, 5},       {"#PSRVEL2A", -1, 6},       {"#PSRDOP2A", -1, 7},
    {"#BDSEPHEMERISA", -1, 8},  {"#BDSEPHEMA,", -1, 32},    {"#AGRICA", -1, 9},         {"#INSPVAX", -1, 10},
    {"#MATCHEDPOS2A", -1, 11},  {"#SSR1CLOCKA", -1, 12},    {"#SSR1CBIASA", -1, 13},    {"#SSR1ORBITA", -1, 14},
    {"#BD2IONUTCA", -1, 15},    {"#RANGECMP2A", -1, 16},    {"#RANGECMPHA", -1, 17},    {"#RANGECMP2HA", -1, 18},
    {"#GALFNAVRAWPAGEA", -1, 20}, {"#GALINAVRAWWORDA", -1, 21}, {"#RAWBD3SUBFRAMEA", -1, 23},
    {"#RAWCNAVFRAMEA", -1, 24}, {"#RAWSBASFRAMEA", -1, 26}, {"#CORRIMUDATAA", -1, 27},
    {"#TIMEDWHEELDATAA", -1, 28}, {"#BASESATSA", -1, 29},
};

// The entries of a table that a line whose only mark is its first character
// can hold, by the line's second character, in table order; entries with a
// text searched anywhere are in every list. Lines with other marks walk the
// whole table.
struct Candidates {
    // Indexes into the table, kept in rising order, so the rule that the first entry wins is the
    // same for the short lists as for the whole table.
    std::array<std::vector<std::uint16_t>, 256> bySecond;
    std::vector<std::uint16_t> all;
};

// Works out, for each possible second character, which entries could match. This is sound because
// a line whose only mark is at its start can hold a marked text only at index 0, so the second
// characters must be equal. The first character is not compared here, so a list may mix "#" and
// "%" texts; holds() settles that.
template <class Entry, std::size_t N, class TextsOf>
Candidates BuildCandidates(const Entry (&table)[N], TextsOf textsOf) {
    Candidates c;
    for (std::size_t i = 0; i < N; ++i) {
        c.all.push_back(static_cast<std::uint16_t>(i));
        bool everywhere = false;
        // A set rather than direct pushes, so an entry whose texts share their second character,
        // such as "#TDIFPOSA" and "#TDIFPOSB" would, is listed once.
        std::array<bool, 256> seconds{};
        for (const Needle& n : textsOf(table[i])) {
            if (n.text.empty()) continue;
            // A text such as "RMC" may stand anywhere, so the second character of the line says
            // nothing about it.
            if (n.anywhere >= 0) {
                everywhere = true;
            } else {
                seconds[static_cast<unsigned char>(n.text[1])] = true;
            }
        }
        for (int ch = 0; ch < 256; ++ch)
            if (everywhere || seconds[static_cast<std::size_t>(ch)]) c.bySecond[static_cast<std::size_t>(ch)].push_back(static_cast<std::uint16_t>(i));
    }
    return c;
}

const std::vector<std::uint16_t>& CandidatesFor(const Candidates& c, bool markedAtStartOnly, unsigned char second) {
    return markedAtStartOnly ? c.bySecond[second] : c.all;
}

const Candidates& SelectionCandidates() {
    // Built on the first call and kept. The function passed in must take the entry by reference,
    // as it returns a span into that entry; a span into a copy would dangle.
    static const Candidates c = BuildCandidates(kSelectionRules, [](const SelectionRule& r) {
        return std::span<const Needle>(r.texts);
    });
    return c;
}
const Candidates& AlwaysSelectedCandidates() {
    static const Candidates c =
        BuildCandidates(kAlwaysSelected, [](const Needle& n) { return std::span<const Needle>(&n, 1); });
    return c;
}
const Candidates& SelfWrittenCandidates() {
    static const Candidates c = BuildCandidates(kSelfWritten, [](const SelfWrittenKind& k) {
        return std::span<const Needle>(k.texts);
    });
    return c;
}
const Candidates& KindCandidates() {
    static const Candidates c =
        BuildCandidates(kKindTexts, [](const KindText& k) { return std::span<const Needle>(&k.text, 1); });
    return c;
}

// Lines whose epoch is not a rover epoch.
constexpr Needle kNotRover[] = {"BASE", "SBAS", "#EVENT", "#MATCHED", "#REFSTATIONA", "#RTKDATA",
                                "#RTCSTATUS", "MPPP", "E6", "PPPB2BINFO"};

// Time file of a kind's rows (kinds 37 to 39 write per-PRN and summary files).
TimeFileId KindFile(int kind) {
    // The position in the array is the kind, so entries must not be moved or left out. Kind 40 has
    // no file, and kTimeFileCount stands for that here and in SubKindFile(). Kinds 41 to 55 all
    // share kSbas.
    static constexpr TimeFileId kFiles[64] = {
        kRangeTime, kBaseRangeTime, kBestPosTime, kBestVelTime, kPsrPosTime, kPsrVelTime, kRTKPosTime, kRTKVelTime,
        kMatchPosTime, kGPGGATime, kHeadingTime, kAHGHTime, kBd2EphemTime, kGpsEphemTime, kGloEphemTime,
        kPsrDopTime, kRawEphemtime, kRTKDopTime, kRangehTime, kMatchPoshTime, kRTKDataTime, kRTKDatahTime,
        kTimeTime, kVersionTime, kRangecmpTime, kIonutcTime, kSatvisTime, kGgabase2, kGPGGATime, kGPGGATime,
        kGPGGATime, kRefStationTime, kDrpva, kGalEphemTime, kGyoaccTime, kGNRMCTime, kHeading2Time,
        kRAWGPSSUBFRAMEATime, kGLORAWSTRINGATime, kBDSRAWNAVSUBFRAMEATime, kTimeFileCount, kSbas, kSbas, kSbas,
        kSbas, kSbas, kSbas, kSbas, kSbas, kSbas, kSbas, kSbas, kSbas, kSbas, kSbas, kSbas, kTdifPosTime,
        kTdifVelTime, kPppPosTime, kPppDopTime, kEventMark, kEventAll, kRawImux, kRawImu,
    };
    return kind >= 0 && kind < 64 ? kFiles[kind] : kTimeFileCount;
}

TimeFileId SubKindFile(int subKind) {
    switch (subKind) {
        case 1: return kBestPos1Time;
        case 2: return kBestPos2Time;
        case 3: return kBestVel1Time;
        case 4: return kBestVel2Time;
        case 5: return kPsrPos2Time;
        case 6: return kPsrVel2Time;
        case 7: return kPsrDop2Time;
        case 8: return kBdsEphemTime;
        case 9: return kAgric;
        case 10: return kInspvax;
        case 11: return kMatchPos2Time;
        case 12: return kSSR1CLOCK;
        case 13: return kSSR1CBIAS;
        case 14: return kSSR1ORBIT;
        case 15: return kBD2IONUTC;
        case 16: return kRangecmp2Time;
        case 17: return kRangecmphTime;
        case 18: return kRangecmp2hTime;
        case 20: return kGALFNAVRAWPAGEATime;
        case 21: return kGALINAVRAWWORDATime;
        case 23: return kRAWBD3SUBFRAMEATime;
        case 24: return kRAWCNAVFRAMEATime;
        case 26: return kRAWSBASFRAMEATime;
        case 27: return kCORRIMUDATAATime;
        case 28: return kTIMEDWHEELDATA;
        case 29: return kBASESATSA;
        case 30: return kRawImuxC;
        case 31: return kRawImuxP;
        case 32: return kBDSEPHEM;
        default: return kTimeFileCount;
    }
}

// A text shorter than the prefix simply compares unequal, because substr() takes only what is
// there.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Sets the counter and the previous time together. With the previous time at 0 the next sentence
// cannot look like a step over midnight, so it falls on the first day whatever its hour.
void LogTimeWriter::ResetGgaDay() {
    ggaDayCounter = 0;
    record.previousGgaTimeOfDay = 0.0;
}

// Does the same for RMC sentences, whose days are counted apart from those of GGA.
void LogTimeWriter::ResetRmcDay() {
    rmcDayCounter = 0;
    record.previousRmcTimeOfDay = 0.0;
}

void LogTimeWriter::ProcessLine(const char* text, int length) {
    // The line is scanned once here, and both steps share the result.
    const Line line(text, length);
    if (classify(line) == 1) writeLogTime(line);
}

// Not a pure test: rows of self-written kinds and of "#MATCHED" lines reach their files during
// this call. Calling it and then ProcessLine() on the same line would write them twice.
int LogTimeWriter::ClassifyLogLine(const char* text, int length) { return classify(Line(text, length)); }

void LogTimeWriter::WriteLogTime(const char* text, int length) { writeLogTime(Line(text, length)); }

// Returns 1 when the line has to go on to writeLogTime() and 0 when it is finished, whether it was
// dropped or already written. The order of steps is checksums, "#MATCHED" lines, GGA, the mask
// rules, the unconditional list and last the self-written kinds, so a line taken by an earlier
// step never reaches a later one.
int LogTimeWriter::classify(const Line& line) {
    const int star = line.lastStar();
    const char first = line.first();
    // Checksums come first so that a damaged line leaves no row and changes no state. Lines
    // beginning with "%" have no check here.
    if (first == '#' && settings_.crcCheck &&
        !CheckLogCrc(line.text(), static_cast<int>(line.length()), star))
        return 0;
    if (first == '$' && settings_.nmeaCheck &&
        !CheckNmeaChecksum(line.text(), static_cast<int>(line.length()), star))
        return 0;

    // These lines get a row in kMixmatched whatever the mask says and then also go on, so one line
    // can leave rows in two files.
    if (line.holds(Needle("#MATCHED")) && line.holds(kAnyFine)) {
        textread::Reader c(std::string_view(line.text(), line.length()));
        int week = 0;
        double seconds = 0.0;
        // The result is not looked at: if the header cannot be read, the row is written with zeros
        // for the missing values.
        ReadWeekSeconds(c, week, seconds);
        TimeRow(files_.file(kMixmatched), "%d  %.3lf  0  999\r\n", week, seconds);
        return 1;
    }
    const LogTimeMask& mask = settings_.mask;
    // Any one of the four bits lets through every line with "GGA,". The kind is found later from
    // the text itself, so with only bit 29 set a "GNGGA," sentence is still written, as kind 28.
    if (line.holds(kAnyGgaComma) && (mask.test(9) || mask.test(28) || mask.test(29) || mask.test(30))) return 1;

    // The rule for "#SBAS" has no single bit of its own. With bit 47 off and the fourteen others
    // on, it does not apply.
    bool allSbasBits = true;
    for (int bit = 41; bit <= 55; ++bit) allSbasBits = allSbasBits && mask.test(bit);
    const bool simple = line.markedAtStartOnly();
    // second() may be called only when the line is known to have two characters; for other lines
    // the value is not used, because CandidatesFor() then returns the whole table.
    const unsigned char second = simple ? line.second() : 0;
    for (const std::uint16_t index : CandidatesFor(SelectionCandidates(), simple, second)) {
        const SelectionRule& rule = kSelectionRules[index];
        if (rule.bit >= 0 ? !mask.test(rule.bit) : !allSbasBits) continue;
        for (const Needle& n : rule.texts) {
            if (n.text.empty() || !line.holds(n)) continue;
            if (rule.needsCom && !line.holds(kAnyCom)) continue;
            return 1;
        }
    }
    for (const std::uint16_t index : CandidatesFor(AlwaysSelectedCandidates(), simple, second))
        if (line.holds(kAlwaysSelected[index])) return 1;

    // The first entry whose text and conditions all fit writes the row and ends the search. An
    // entry that fails on "FINE" or "COM" does not end it.
    for (const std::uint16_t index : CandidatesFor(SelfWrittenCandidates(), simple, second)) {
        const int i = index;
        const SelfWrittenKind& k = kSelfWritten[i];
        bool held = false;
        for (const Needle& n : k.texts) held = held || (!n.text.empty() && line.holds(n));
        if (!held) continue;
        if (k.needsFine && !line.holds(kAnyFine)) continue;
        if (k.withoutCom && line.holds(kAnyCom)) continue;
        // The answer after this is 0, so writeLogTime() is not called and neither the record nor
        // the rover epoch is touched by these kinds.
        writeSelfWritten(line, i);
        return 0;
    }
    return 0;
}

// Parses the line again from its start in the way its table entry names and writes one row. In
// most forms a value that cannot be read is printed as its starting value, not dropped with the
// row; ObsvmMilliseconds is the form that insists on a full reading.
void LogTimeWriter::writeSelfWritten(const Line& line, int entry) {
    const SelfWrittenKind& k = kSelfWritten[entry];
    std::FILE* file = files_.file(k.file);
    if (file == nullptr) return;
    textread::Reader c(std::string_view(line.text(), line.length()));
    int week = 0;
    double seconds = 0.0;
    switch (k.row) {
        case SelfRow::Milliseconds:
        case SelfRow::ObsvmMilliseconds:
        case SelfRow::E6Block:
        case SelfRow::Event: {
            int field2 = 0;
            int milliseconds = 0;
            int read = 0;
            // Field 2 must be an integer, although its value is not used; otherwise week and
            // milliseconds stay 0. With fields 2, 5 and 6 holding 97, 2190 and 365174200 the row
            // begins "2190  365174.200".
            if (SkipFields(c, 1) && c.d(field2).ok()) {
                ++read;
                if (c.ch(',').ok() && SkipFields(c, 2) && c.d(week).ok()) {
                    ++read;
                    if (c.ch(',').ok() && c.d(milliseconds).ok()) ++read;
                }
            }
            seconds = milliseconds / 1000.0;
            if (k.row == SelfRow::ObsvmMilliseconds && read < 3) return;
            if (k.row == SelfRow::E6Block) {
                int bodyValue1 = 0;
                int skipped = 0;
                // Goes on from field 6 to the end of the header: fields 7 to 9 are passed, field
                // 10 must be an integer and ";" must follow it. If any of this fails, the body
                // value is printed as 0.
                if (read == 3 && c.ch(',').ok() && SkipFields(c, 2) && c.skipField().ok() && c.ch(',').ok() &&
                    c.d(skipped).ok() && c.ch(';').ok())
                    c.d(bodyValue1);
                TimeRow(file, "%d  %.3lf  %d  999\r\n", week, seconds, bodyValue1);
                return;
            }
            if (k.row == SelfRow::Event) {
                // The first value starts at -1, so a body that could not be read differs in the
                // row from one that holds 0.
                int v1 = -1, v5 = 0, v6 = 0, v7 = 0;
                // The body is found by its ";" and not by counting on from the header, so its
                // values are read even when the header reading stopped early. A body
                // "3,0,0,0,12,345,1" gives 3, 12, 345 and 1.
                if (const void* semicolon = std::memchr(line.text(), ';', line.length())) {
                    const char* body = static_cast<const char*>(semicolon) + 1;
                    const std::size_t bodyLength = line.length() - static_cast<std::size_t>(body - line.text());
                    textread::Reader b(std::string_view(body, bodyLength));
                    if (b.d(v1).ok() && b.ch(',').ok() && SkipFields(b, 3) && b.d(v5).ok() && b.ch(',').ok() &&
                        b.d(v6).ok() && b.ch(',').ok())
                        b.d(v7);
                }
                TimeRow(file, "%d  %.3lf  0  %d  %4d  %6d  %d\r\n", week, seconds, v1, v5, v6, v7);
                return;
            }
            TimeRow(file, "%d  %.3lf  0  999\r\n", week, seconds);
            return;
        }
        case SelfRow::HeaderAB: {
            int a = 0, b = 0;
            // A and B are tried only after week and seconds, since the reader must stand right
            // behind field 7. They are printed as 0 when missing.
            if (ReadWeekSeconds(c, week, seconds) == 2) ReadHeaderAB(c, a, b);
            TimeRow(file, "%d  %.3lf %d  %d\r\n", week, seconds, a, b);
            return;
        }
        case SelfRow::Short:
        case SelfRow::RawCan: {
            int milliseconds = 0;
            // These lines have a short header: the name, the week and the milliseconds, with
            // nothing in between.
            if (SkipFields(c, 1) && c.d(week).ok() && c.ch(',').ok()) c.d(milliseconds);
            seconds = milliseconds / 1000.0;
            if (k.row == SelfRow::RawCan) {
                TimeRow(file, "%d  %.3lf    \r\n", week, seconds);
            } else {
                TimeRow(file, "%d  %.3lf  0  999\r\n", week, seconds);
            }
            return;
        }
        case SelfRow::RawCanData:
            ReadWeekSeconds(c, week, seconds);
            TimeRow(file, "%d  %.3lf\r\n", week, seconds);
            return;
        case SelfRow::Matched:
            ReadWeekSeconds(c, week, seconds);
            TimeRow(file, "%d  %.3lf  0  999\r\n", week, seconds);
            return;
        case SelfRow::SatInfo: {
            double field4 = 0.0;
            // Field 4 is read only to get past it, but it must be a number; if it is not, week and
            // seconds stay 0 in the row.
            if (SkipFields(c, 3) && c.f64(field4).ok() && c.ch(',').ok() && SkipFields(c, 1) && c.d(week).ok() &&
                c.ch(',').ok())
                c.f64(seconds);
            TimeRow(file, "%d  %.3lf  0  999\r\n", week, seconds);
            return;
        }
    }
}

// Finds the kind of a "$" sentence, reads its time of day from the field after the first comma,
// and turns it into a time that keeps growing over midnight. A time that cannot be read leaves
// without a row and before the day counter is touched.
void LogTimeWriter::writeNmeaTime(const Line& line) {
    LineTimeRecord& r = record;
    const char* end = line.text() + line.length();
    const char* comma = static_cast<const char*>(std::memchr(line.text(), ',', line.length()));
    if (line.holds(kAnyGga)) {
        const std::string_view v = line.view();
        // The comma is part of these texts, so "GNGGABASE2" does not count as "GNGGA," and can
        // reach the test for kind 27. Any other GGA sentence falls back to kind 9.
        if (v.find("GNGGA,") != std::string_view::npos) {
            r.kind = 28;
        } else if (v.find("GPGGA,") != std::string_view::npos) {
            r.kind = 29;
        } else if (v.find("BDGGA,") != std::string_view::npos || v.find("GBGGA,") != std::string_view::npos) {
            r.kind = 30;
        } else if (v.find("GLGGA,") != std::string_view::npos) {
            r.kind = 9;
        } else if (line.holds(kAnyGgaBase2)) {
            r.kind = 27;
        } else {
            r.kind = 9;
        }
        // "hhmmss.f": the fraction is read as the decimal fraction it is,
        // whatever its number of digits ("5" is half a second).
        if (comma == nullptr) return;
        const char* p = comma + 1;
        int hour = 0, minute = 0, second = 0;
        if (!ReadTwoDigits(p, end, hour) || !ReadTwoDigits(p, end, minute) || !ReadTwoDigits(p, end, second)) return;
        // A fraction is required: "123519" without a point gives no row.
        if (p >= end || *p != '.') return;
        ++p;
        while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        double fraction = 0.0;
        double scale = 0.1;
        const char* digits = p;
        while (p < end && *p >= '0' && *p <= '9') {
            // Each digit counts for a tenth of the one before. "123519.25" gives 2 * 0.1 + 5 *
            // 0.01 = 0.25, and so a time of day of 43200 + 2100 + 19.25 = 45319.25 seconds.
            fraction += (*p++ - '0') * scale;
            scale /= 10.0;
        }
        if (p == digits) return;
        // Must stand before the day counter: one impossible time taken as the previous one could
        // make the next good sentence look like a new day.
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return;
        r.nmeaHour = hour;
        r.nmeaMinute = minute;
        r.nmeaSeconds = second + fraction;
        const double t = hour * 3600.0 + minute * 60.0 + r.nmeaSeconds;
        // A step back of more than ten seconds is taken as midnight. From 86399.0 to 0.0 the test
        // is 86389 > 0, so the day goes up and ggaTime becomes 86400. A smaller step back, such as
        // two sentences slightly out of order, leaves the day alone. All GGA kinds share this
        // counter and this previous time.
        if (r.previousGgaTimeOfDay - 10.0 > t) ++ggaDayCounter;
        r.ggaTime = t + ggaDayCounter * 86400.0;
        r.previousGgaTimeOfDay = t;
        WriteTimeRow();
        return;
    }
    if (line.holds(kAnyRmc)) {
        r.kind = 35;
        if (comma == nullptr) return;
        const char* p = comma + 1;
        int hour = 0, minute = 0;
        double seconds = 0.0;
        if (!ReadTwoDigits(p, end, hour) || !ReadTwoDigits(p, end, minute)) return;
        // The seconds are read as one real number, with or without a fraction, unlike in the GGA
        // branch.
        textread::Reader c(std::string_view(p, static_cast<std::size_t>(end - p)));
        if (!c.f64(seconds).ok()) return;
        r.nmeaHour = hour;
        r.nmeaMinute = minute;
        r.nmeaSeconds = seconds;
        const double t = hour * 3600.0 + minute * 60.0 + seconds;
        // The same midnight test as for GGA, with a counter and a previous time of its own, so the
        // two sentence types do not disturb each other.
        if (r.previousRmcTimeOfDay - 10.0 > t) ++rmcDayCounter;
        r.rmcTime = t + rmcDayCounter * 86400.0;
        r.previousRmcTimeOfDay = t;
        WriteTimeRow();
        return;
    }
    // "$AHGH" sentences and all others: no row.
}

// Finds the kind of a "#" line, reads the fields that this kind needs, updates the pairing epochs
// and the record, and has the row written. The line counts only if the whole reading succeeds;
// otherwise no row is written and the record keeps the values of earlier lines.
void LogTimeWriter::writeLogTime(const Line& line) {
    LineTimeRecord& r = record;
    // Every line starts with neither a kind nor a sub-kind of its own.
    r.kind = -1;
    r.subKind = 0;
    repeatedSignalBand = galileoSignal = b3SubframeSignal = 0;
    // The text "UNKNOWN" anywhere in a line rejects it, before its kind is even looked for.
    if (line.length() < 1 || line.holds(kAnyUnknown)) return;
    if (line.first() == '$') {
        writeNmeaTime(line);
        return;
    }
    if (line.first() != '#') return;

    int kind = -1, subKind = 0;
    const bool simple = line.markedAtStartOnly();
    for (const std::uint16_t index : CandidatesFor(KindCandidates(), simple, simple ? line.second() : 0)) {
        const KindText& k = kKindTexts[index];
        if (!line.holds(k.text)) continue;
        kind = k.kind;
        subKind = k.subKind;
        break;
    }
    // A sub-kind has kind -1, so only both values together show that nothing was found.
    if (kind < 0 && subKind == 0) return;

    PairingEpochs& pairing = ThePairingEpochs();
    // A base line is compared with the rover epoch left by earlier lines, and this happens before
    // its own full reading below. A pair row can therefore appear even when the line later proves
    // incomplete.
    if (kind == 1) {
        textread::Reader c(std::string_view(line.text(), line.length()));
        int week = 0;
        double seconds = 0.0;
        if (ReadWeekSeconds(c, week, seconds) == 2) {
            pairing.baseWeek = week;
            pairing.baseSeconds = seconds;
        }
        // Nothing is written until both sides have been seen once. If the epoch of this line could
        // not be read, the last base epoch is used again.
        if (pairing.baseWeek > 0 && pairing.roverWeek > 0) {
            double difference = pairing.roverSeconds - pairing.baseSeconds;
            if (pairing.roverWeek != pairing.baseWeek) difference += 604800.0;
            TimeRow(files_.file(kRangeBaserangeTime), "%d  %.3lf, %d %.3lf  %.3lf\r\n", pairing.roverWeek,
                     pairing.roverSeconds, pairing.baseWeek, pairing.baseSeconds, difference);
        }
    }

    textread::Reader c(std::string_view(line.text(), line.length()));
    int week = 0;
    double seconds = 0.0;
    int a = 0, b = 0, skipped = 0, bodyValue1 = 0, quoted = 0, v5 = 0, v6 = 0, v7 = 0, ssr = 0, milliseconds = 0;
    char systemLetter = 0;
    std::string_view signal;
    bool complete = false;
    // Steps over field 10, which must be an integer, and the ";" that ends the header. It expects
    // the reader right behind field 9.
    const auto bodyStart = [&c, &skipped] { return c.ch(',').ok() && c.d(skipped).ok() && c.ch(';').ok(); };
    if (kind >= 41 && kind <= 55) {
        complete = ReadWeekSeconds(c, week, seconds) == 2 && ReadHeaderAB(c, a, b) == 2 && bodyStart() &&
                   c.d(bodyValue1).ok();
    } else if (kind == 37) {
        // Body value 1 is here the second field of the body; the first is passed over as text.
        complete = ReadWeekSeconds(c, week, seconds) == 2 && ReadHeaderAB(c, a, b) == 2 && bodyStart() &&
                   c.skipField().ok() && c.ch(',').ok() && c.d(bodyValue1).ok();
    } else if (kind == 38) {
        complete = ReadWeekSeconds(c, week, seconds) == 2 && ReadHeaderAB(c, a, b) == 2 && bodyStart() &&
                   c.d(bodyValue1).ok();
    } else if (kind == 39) {
        complete = ReadWeekSeconds(c, week, seconds) == 2 && ReadHeaderAB(c, a, b) == 2 && bodyStart() &&
                   c.skipField().ok() && c.ch(',').ok() && c.d(bodyValue1).ok() && c.ch(',').ok() && ReadText(c, signal);
    } else if (kind == 10) {
        // The value wanted is the ninth field of the body and stands in double quotes, which must
        // both be there.
        complete = ReadWeekSeconds(c, week, seconds) == 2 && ReadHeaderAB(c, a, b) == 2 && bodyStart() &&
                   SkipFields(c, 8) && c.ch('"').ok() && c.d(quoted).ok() && c.ch('"').ok();
    } else if (kind == 60 || kind == 61) {
        // Field 8 is passed as text, because for these kinds it need not be a number. The row then
        // prints 0 for A.
        complete = ReadWeekSeconds(c, week, seconds) == 2 && c.ch(',').ok() && c.skipField().ok() &&
                   ReadHeaderB(c, b) && bodyStart() && SkipFields(c, 4) && c.d(v5).ok() && c.ch(',').ok() &&
                   c.d(v6).ok() && c.ch(',').ok() && c.d(v7).ok();
        a = 0;
    } else if (subKind == 9) {
        // The time is in fields 5 and 6 here, one place earlier than in the classic header, and in
        // milliseconds.
        complete = SkipFields(c, 4) && c.d(week).ok() && c.ch(',').ok() && c.f64(seconds).ok();
        seconds /= 1000.0;
    } else if (subKind == 12 || subKind == 13 || subKind == 14) {
        complete = ReadWeekSeconds(c, week, seconds) == 2 && c.ch(',').ok() && SkipFields(c, 2) && c.d(skipped).ok() &&
                   c.ch(';').ok() && !c.atEnd();
        if (complete) {
            // The first body field is a single letter, so it is taken as a character, and a second
            // reader starts right behind it. With a body "G,0,1,2,7" the letter is G and ssr
            // becomes 7; the fields between are only passed over.
            systemLetter = *c.pos();
            const char* after = c.pos() + 1;
            textread::Reader rest(std::string_view(after, line.length() - static_cast<std::size_t>(after - line.text())));
            int s3 = 0, s4 = 0;
            complete = rest.ch(',').ok() && SkipFields(rest, 1) && rest.d(s3).ok() && rest.ch(',').ok() &&
                       rest.d(s4).ok() && rest.ch(',').ok() && rest.d(ssr).ok();
        }
    } else if (subKind == 16 || subKind == 17 || subKind == 18 || subKind == 20 || subKind == 24 || subKind == 26) {
        complete = ReadWeekSeconds(c, week, seconds) == 2;
    } else if (subKind == 21 || subKind == 23) {
        int skipped2 = 0;
        // The third body field names the signal, which is turned into a small number further down.
        complete = ReadWeekSeconds(c, week, seconds) == 2 && ReadHeaderAB(c, a, b) == 2 && bodyStart() &&
                   c.skipField().ok() && c.ch(',').ok() && c.d(skipped2).ok() && c.ch(',').ok() && ReadText(c, signal);
    } else if (subKind == 32) {
        complete = SkipFields(c, 4) && c.d(week).ok() && c.ch(',').ok() && c.d(milliseconds).ok();
        // The division is between integers, so the fraction of a second is dropped: 365174500
        // gives 365174.0.
        seconds = static_cast<double>(milliseconds / 1000);
    } else {
        // All other kinds need week, seconds, A and B; the body is not looked at.
        complete = ReadWeekSeconds(c, week, seconds) == 2 && ReadHeaderAB(c, a, b) == 2;
    }
    // Must stand before any change to the rover epoch or the record, so a half-read line leaves
    // both as they were.
    if (!complete) return;

    int signalBand = 0;
    if (kind == 39) {
        // Only the beginning of the text is compared, since ReadText() takes everything up to the
        // next comma. Other signals give band 0, for which WriteTimeRow() writes no per-PRN row.
        if (StartsWith(signal, "B1D1") || StartsWith(signal, "B1D2")) {
            signalBand = 1;
        } else if (StartsWith(signal, "B2D1") || StartsWith(signal, "B2D2")) {
            signalBand = 2;
        } else if (StartsWith(signal, "B3D1") || StartsWith(signal, "B3D2")) {
            signalBand = 3;
        }
    }
    if (subKind == 21) galileoSignal = StartsWith(signal, "GALE1") ? 1 : StartsWith(signal, "GALE5B") ? 2 : 0;
    if (subKind == 23) b3SubframeSignal = StartsWith(signal, "B1D1") ? 1 : StartsWith(signal, "B2D1") ? 2 : 0;

    // The epoch is taken as the rover's unless the line holds one of the kNotRover texts.
    // "#BASERANGEA" holds "BASE", so a base line cannot overwrite the epoch it is compared with.
    bool rover = true;
    for (const Needle& n : kNotRover) rover = rover && !line.holds(n);
    if (rover) {
        pairing.roverWeek = week;
        pairing.roverSeconds = seconds;
    }

    r.kind = kind;
    r.subKind = subKind;
    r.week = week;
    r.seconds = seconds;
    // Header values A and B are kept from the forms that read them.
    const bool readsAB = !((kind >= 41 && kind <= 55) || subKind == 9 || (subKind >= 12 && subKind <= 14) ||
                           (subKind >= 16 && subKind <= 18) || subKind == 20 || subKind == 21 || subKind == 23 ||
                           subKind == 24 || subKind == 26 || subKind == 32);
    // For the kinds left out here, A and B in the record are those of an earlier line. That does
    // no harm, because the rows of those kinds print neither of them.
    if (readsAB) {
        r.headerValueA = a;
        r.headerValueB = b;
    }
    if (kind == 37 || kind == 38 || kind == 39 || (kind >= 41 && kind <= 55)) r.bodyValue1 = bodyValue1;
    if (kind == 10) r.quotedValue = quoted;
    if (kind == 60 || kind == 61) {
        r.bodyValue5 = v5;
        r.bodyValue6 = v6;
        r.bodyValue7 = v7;
    }
    if (subKind >= 12 && subKind <= 14) {
        r.systemIndex = SystemIndexFromLetter(systemLetter);
        r.ssrValue = ssr;
    }
    r.signalBand = signalBand;
    repeatedSignalBand = signalBand;
    WriteTimeRow();
}

// Prints the record in the form that its kind asks for and then clears the kind, so that a second
// call without a new line writes nothing. The caller must have filled the fields which that form
// uses.
void LogTimeWriter::WriteTimeRow() {
    LineTimeRecord& r = record;
    const int kind = r.kind;
    const int sub = r.subKind;
    const auto clear = [&r] {
        r.kind = -1;
        r.subKind = 0;
    };
    const bool ggaKind = kind == 9 || kind == 27 || kind == 28 || kind == 29 || kind == 30;
    // NMEA sentences carry no week: GGA and RMC rows are exempt.
    const bool exempt = ggaKind || kind == 35 || kind == 32 || kind == 62 || kind == 63 || sub == 10 || sub == 30 ||
                        sub == 31;
    // Week 0 or 1 means no row for the ordinary kinds. The exempt ones are written whatever their
    // week is.
    if (!exempt && (r.week == 0 || r.week == 1)) return clear();

    if (ggaKind) {
        const TimeFileId file = kind == 27 ? kGgabase2 : kGPGGATime;
        // The day is printed from 1 on. Half past the first second of day two comes out as "   2
        // 86401.5000 000001.5000": the day, the growing time, and the time as hours, minutes and
        // seconds.
        TimeRow(files_.file(file), "%4d %12.4lf %02d%02d%07.4lf\n", ggaDayCounter + 1, r.ggaTime, r.nmeaHour,
                 r.nmeaMinute, r.nmeaSeconds);
        // Adds a second copy of the row in a file for its own sentence type. Kinds 9 and 27 lie
        // below 28 and get none.
        if (settings_.otherGga && kind >= 28) {
            const TimeFileId only = kind == 28 ? kOnlyGNGGATime : kind == 29 ? kOnlyGPGGATime : kOnlyBDGGATime;
            TimeRow(files_.file(only), "%4d %12.4lf %02d%02d%07.4lf\n", ggaDayCounter + 1, r.ggaTime, r.nmeaHour,
                     r.nmeaMinute, r.nmeaSeconds);
        }
        return clear();
    }
    if (kind == 35) {
        TimeRow(files_.file(kGNRMCTime), "%4d %12.4lf %02d%02d%07.4lf\n", rmcDayCounter + 1, r.rmcTime, r.nmeaHour,
                 r.nmeaMinute, r.nmeaSeconds);
        return clear();
    }
    if (kind == 37 || kind == 38 || kind == 39) {
        std::FILE* perPrn = nullptr;
        if (kind == 37) {
            // A number outside the range gives a null file, so only the per-PRN row is left out;
            // the summary row below is still written.
            perPrn = r.bodyValue1 >= 1 && r.bodyValue1 <= 32 ? files_.perPrn(kGpsSubframes, r.bodyValue1) : nullptr;
        } else if (kind == 38) {
            // The numbers 1 to 24 become 38 to 61 in the per-PRN files.
            perPrn = r.bodyValue1 >= 1 && r.bodyValue1 <= 24 ? files_.perPrn(kGloStrings, r.bodyValue1 + 37) : nullptr;
        } else if (r.signalBand >= 1 && r.signalBand <= 3) {
            const int prn = r.bodyValue1;
            // Both ways of numbering lead to the same file: 6 becomes 166, and 166 stays as it is.
            // After this step 161 to 223 is accepted.
            const int number = prn < 160 ? prn + 160 : prn;
            const SubframeSet set = r.signalBand == 1 ? kBdsB1Subframes : r.signalBand == 2 ? kBdsB2Subframes
                                                                                            : kBdsB3Subframes;
            perPrn = number >= 161 && number <= 223 ? files_.perPrn(set, number) : nullptr;
        }
        TimeRow(perPrn, "%6d %12.4lf %d %d\n", r.week, r.seconds, r.headerValueB, r.headerValueA);
        TimeRow(files_.file(KindFile(kind)), "%6d %12.4lf %d\n", r.week, r.seconds,
                 kind == 39 ? repeatedSignalBand : 0);
        return clear();
    }
    std::FILE* file = nullptr;
    // The kind goes first; the sub-kind counts only when there is no kind. When neither has a
    // file, the null pointer makes TimeRow() do nothing.
    if (kind >= 0) {
        const TimeFileId id = KindFile(kind);
        file = id < kTimeFileCount ? files_.file(id) : nullptr;
    } else if (sub != 0) {
        const TimeFileId id = SubKindFile(sub);
        file = id < kTimeFileCount ? files_.file(id) : nullptr;
    }
    // The order of the values differs from that of the header: B is printed before A, here and in
    // the general form at the end.
    if (kind == 10) {
        TimeRow(file, "%6d %12.4lf %d %d %d\n", r.week, r.seconds, r.headerValueB, r.quotedValue, r.headerValueA);
    } else if (kind >= 41 && kind <= 55) {
        TimeRow(file, "%6d %12.4lf \n", r.week, r.seconds);
    } else if (kind == 60 || kind == 61) {
        TimeRow(file, "%6d %12.4lf %d %d %d %d %d \n", r.week, r.seconds, r.headerValueB, r.headerValueA,
                 r.bodyValue5, r.bodyValue6, r.bodyValue7);
    } else if (kind < 0 && (sub == 9 || sub == 16 || sub == 17 || sub == 18)) {
        TimeRow(file, "%6d %12.4lf \n", r.week, r.seconds);
    } else if (kind < 0 && (sub == 12 || sub == 13 || sub == 14)) {
        TimeRow(file, "%6d %12.4lf %d  %d\n", r.week, r.seconds, r.systemIndex, r.ssrValue);
    } else if (kind < 0 && (sub == 20 || sub == 24 || sub == 26 || sub == 32)) {
        // These sub-kinds have no signal value, but the column is kept and filled with 0, so the
        // rows look like those of sub-kinds 21 and 23.
        TimeRow(file, "%6d %12.4lf %d\n", r.week, r.seconds, 0);
    } else if (kind < 0 && sub == 21) {
        TimeRow(file, "%6d %12.4lf %d\n", r.week, r.seconds, galileoSignal);
    } else if (kind < 0 && sub == 23) {
        TimeRow(file, "%6d %12.4lf %d\n", r.week, r.seconds, b3SubframeSignal);
    } else {
        TimeRow(file, "%6d %12.4lf %d %d\n", r.week, r.seconds, r.headerValueB, r.headerValueA);
    }
    clear();
}

}  // namespace continuity
