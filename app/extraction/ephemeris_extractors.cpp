/*
 * Turns GPS, BD2 and GLONASS ephemeris lines into rows of fixed-width columns. Each extractor
 * checks the log name, reads week and seconds from the header, and then takes the body items
 * through a BodyWalker. The walker only moves forward, so the order of the read calls is the item
 * order of the log, and adding or dropping one shifts all later items. The GPS and BD2 extractors
 * share ReadKepler for their first 26 items. Each row also carries the absolute time between the
 * header time and the ephemeris reference time.
 */
#include "app/extraction/ephemeris_extractors.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "app/extraction/text_reader.h"
#include "app/extraction/number_format.h"

using namespace textread;

namespace {

// 7 * 86400; it turns a difference in weeks into seconds.
constexpr double kSecondsPerWeek = 604800.0;

// Walks the body field by field: the first read takes body item 1, every
// later read first steps just past the next comma. Skipped items are stepped
// over the same way. Items past the end of the body read as 0.
class BodyWalker {
public:
    explicit BodyWalker(std::string_view text) : walker_(text, BodyStart(text), BodyStart(text) != 0) {}

    // A skipped item counts like a read one, including when it is the very first item of the body.
    void Skip(int items = 1) {
        for (int i = 0; i < items; ++i) Advance();
    }
    int Int() {
        Advance();
        return walker_.Read<int>("%i");
    }
    double Real() {
        Advance();
        return walker_.Read<double>("%lf");
    }
    // The flag item: 1 when the item reads "TRUE" (at most 19 characters).
    int Flag() {
        Advance();
        // The array starts as zeros, so without a scanned word it compares as empty and the flag
        // is 0. Nineteen characters and the terminator fill it exactly. The scan also stops at
        // '*', so a flag right before the checksum still matches.
        char word[20] = {};
        if (walker_.Active()) ScanText(walker_.Rest(), "%19[^,*]", word);
        return std::strcmp(word, "TRUE") == 0 ? 1 : 0;
    }

private:
    void Advance() {
        if (first_) {
            first_ = false;
            return;
        }
        walker_.Next();
    }

    FieldWalker walker_;
    bool first_ = true;
};

struct HeaderTime {
    int week = 0;
    double seconds = 0.0;
};

HeaderTime ReadHeaderTime(std::string_view text) {
    HeaderTime t;
    ScanAt(text, HeaderWalkPosition(text), "%i,%lf", &t.week, &t.seconds);
    return t;
}

// The common run of GPSEPHEM and BD2EPHEM up to item 26.
struct KeplerEphemeris {
    // The numbers in the names are body item numbers: b9to23[0] is item 9 and b9to23[14] is item
    // 23.
    int b1, b3, b4, b5, b6, b7, b24;
    double b2, b8, b9to23[15], b25, b26;
};

// Needs a walker that has read nothing yet. It is taken by reference so that the caller goes on at
// item 27 afterwards.
KeplerEphemeris ReadKepler(BodyWalker& walk) {
    KeplerEphemeris k{};
    k.b1 = walk.Int();
    k.b2 = walk.Real();
    k.b3 = walk.Int();
    k.b4 = walk.Int();
    k.b5 = walk.Int();
    k.b6 = walk.Int();
    k.b7 = walk.Int();
    k.b8 = walk.Real();
    for (double& v : k.b9to23) v = walk.Real();
    k.b24 = walk.Int();
    k.b25 = walk.Real();
    k.b26 = walk.Real();
    return k;
}

}  // namespace

void ExtractGpsEphem(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "GPSEPHEMA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    BodyWalker walk(text);
    const KeplerEphemeris k = ReadKepler(walk);
    const double b27 = walk.Real();
    const double b28 = walk.Real();
    const double b29 = walk.Real();
    const int flag = walk.Flag();
    const double y1 = walk.Real();
    const double y2 = walk.Real();
    // The week term keeps the age right across a week change: header week 2200, second 100,
    // against week 2199, second 604000, gives 604800 + 100 - 604000 = 900 seconds.
    const double age = std::fabs((t.week - k.b6) * kSecondsPerWeek + t.seconds - k.b8);
    const double* v = k.b9to23;
    // The columns do not follow the read order: b6 and b8 come right after the header time, then
    // the age, then b1. Format and arguments must be changed together.
    WriteRow(table,
             "%i,%10.3f,%i,%10.3f,%10.3f,%3i,%10.3f,%2i,%3i,%3i,%i,%18.9e,%18.9e,%18.9e,%18.10e,%18.10e,%18.9e,%18.9e,"
             "%18.8e,%18.8e,%18.9e,%18.9e,%18.10e,%18.9e,%18.9e,%18.8e,%3i,%10.1lf,%18.9e,%13.5e,%13.5e,%13.5lf,%i,%18.9e,"
             "%18.8e\n",
             t.week, t.seconds, k.b6, k.b8, age, k.b1, k.b2, k.b3, k.b4, k.b5, k.b7, v[0], v[1], v[2], v[3], v[4], v[5],
             v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], k.b24, k.b25, k.b26, b27, b28, b29, flag, y1,
             y2);
}

void ExtractBd2Ephem(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "BD2EPHEMA")) return;
    // Commas up to the "*", within the first 10,240 characters.
    constexpr std::size_t kCommaScanLimit = 10240;
    const std::string_view scanned = text.substr(0, kCommaScanLimit);
    const std::size_t star = scanned.find('*');
    // Without a '*' the find gives npos, and substr then keeps the whole scanned part.
    const std::string_view counted = scanned.substr(0, star);
    int commas = 0;
    for (char c : counted) commas += c == ',' ? 1 : 0;
    constexpr int kCommasWithItem27 = 42;

    const HeaderTime t = ReadHeaderTime(text);
    BodyWalker walk(text);
    const KeplerEphemeris k = ReadKepler(walk);
    // The count covers header and body, and exactly 42 commas mean that item 27 is present.
    // Otherwise no item is consumed, so x1 reads item 27 instead of 28, and the column is still
    // written as 0 to keep the row's width in columns.
    const double b27 = commas == kCommasWithItem27 ? walk.Real() : 0.0;
    const double x1 = walk.Real();
    const double x2 = walk.Real();
    const double x3 = walk.Real();
    const int flag = walk.Flag();
    const double y1 = walk.Real();
    const double y2 = walk.Real();
    const double age = std::fabs((t.week - k.b6) * kSecondsPerWeek + t.seconds - k.b8);
    const double* v = k.b9to23;
    WriteRow(table,
             "%i,%10.3f,%i,%10.3f,%10.3f,%3i,%10.3f,%2i,%3i,%3i,%i,%18.9e,%18.9e,%18.9e,%18.10e,%18.10e,%18.9e,%18.9e,"
             "%18.8e,%18.8e,%18.9e,%18.9e,%18.10e,%18.9e,%18.9e,%18.8e,%3i,%10.1lf,%18.9e,%18.9e,%13.5e,%13.5e,%10.5lf,%i,"
             "%17.9e,%18.8e\n",
             t.week, t.seconds, k.b6, k.b8, age, k.b1, k.b2, k.b3, k.b4, k.b5, k.b7, v[0], v[1], v[2], v[3], v[4], v[5],
             v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], k.b24, k.b25, k.b26, b27, x1, x2, x3, flag, y1,
             y2);
}

void ExtractGloEphemeris(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    // The first nine characters of "GLOEPHEMERISA".
    if (!StartsAt(text, 1, "GLOEPHEME")) return;
    const HeaderTime t = ReadHeaderTime(text);
    BodyWalker walk(text);
    const int b1 = walk.Int();
    const int b2 = walk.Int();
    const int b3 = walk.Int();
    // The value is not used, but the step is needed to bring the next read to item 5.
    walk.Skip();  // item 4
    const int b5 = walk.Int();
    // Brought to seconds so that it can be subtracted from the header seconds: 7200000 becomes
    // 7200.
    const double referenceSeconds = walk.Real() * 0.001;  // item 6, milliseconds
    const int b7 = walk.Int();
    const int b8 = walk.Int();
    walk.Skip(2);  // items 9 and 10
    const int b11 = walk.Int();
    const int b12 = walk.Int();
    double v[12];
    for (double& x : v) x = walk.Real();  // items 13 to 24
    int w[5];
    for (int& x : w) x = walk.Int();  // items 25 to 29
    // Here the reference week is item 5, not item 6 as in the other two logs.
    const double age = std::fabs((t.week - b5) * kSecondsPerWeek + t.seconds - referenceSeconds);
    WriteRow(table,
             "%i,%10.3f,%i,%10.3f,%10.3f,%3i,%2i,%i,%i,%i,%2i,%i,%25.16e,%25.16e,%25.16e,%25.16e,%25.16e,%25.16e,%25.17lf,"
             "%25.17e,%25.17e,%25.17e,%18.9e,%25.17e,%5d,%d,%d,%d,%d\n",
             t.week, t.seconds, b5, referenceSeconds, age, b1, b2, b3, b7, b8, b11, b12, v[0], v[1], v[2], v[3], v[4],
             v[5], v[6], v[7], v[8], v[9], v[10], v[11], w[0], w[1], w[2], w[3], w[4]);
}
