// NMEA sentence extractors. Fields are cut at the commas only, so the last
// field of a sentence still holds the "*", the checksum and the line end.
// Every row ends with a single LF.
#include "app/extraction/nmea_extractors.h"

#include <array>
#include <string>
#include <string_view>

#include "app/extraction/extraction_state.h"
#include "app/extraction/number_format.h"
#include "app/extraction/text_helpers.h"
#include "app/extraction/text_reader.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Rollover thresholds: how far the clock must fall back to count a new day.
constexpr double kGgaRolloverSeconds = 8000.0;
// A fall of more than 22 h 13 min 20 s is needed here, so 86399 to 0 counts as midnight while a
// sentence that arrives a few seconds late does not.
constexpr double kRolloverSeconds = 80000.0;

// A view of the caller's text, as are the fields cut from it; none of them may be kept after the
// extractor returns.
struct Sentence {
    std::string_view text;

    // substr shortens itself to the text, so a text shorter than the word compares unequal instead
    // of being read past its end.
    bool startsWith(std::string_view word) const { return text.substr(0, word.size()) == word; }
    bool startsWithAny(std::initializer_list<std::string_view> words) const {
        for (std::string_view w : words) {
            if (startsWith(w)) return true;
        }
        return false;
    }
    std::size_t commas() const {
        std::size_t n = 0;
        for (char c : text) n += c == ',';
        return n;
    }
};

Sentence sentenceOf(const char* text) {
    // A null text becomes an empty one, which then fails the checks on the sentence's beginning.
    return Sentence{text == nullptr ? std::string_view() : std::string_view(text)};
}

// Fields 0 to N-1: field n is the text between comma n and comma n + 1 (the
// last one cut runs to the next comma or the end). Cutting fails when the
// sentence has fewer than N - 1 commas.
template <std::size_t N>
bool cutFields(const Sentence& s, std::array<std::string_view, N>& field) {
    std::size_t start = 0;
    for (std::size_t n = 0; n < N; ++n) {
        const std::size_t comma = s.text.find(',', start);
        if (comma == std::string_view::npos) {
            // With N = 3, "a,b,c" passes because its last field may run to the end, while "a,b"
            // fails at n = 1. Fields cut before the failure are already filled in.
            if (n + 1 < N) return false;
            field[n] = s.text.substr(start);
            return true;
        }
        field[n] = s.text.substr(start, comma - start);
        start = comma + 1;
    }
    // Reached when the last field also ended at a comma; whatever follows it is ignored.
    return true;
}

// Code for the last column of a row. Beginnings without a code of their own, such as "$GA", give
// 0, and so does "$GB" or "$GL" when the caller's flag for it is off.
int talkerOf(const Sentence& s, bool gbIsBeidou, bool glIsGlonass) {
    if (s.startsWith("$GN")) return 1;
    if (s.startsWith("$GP")) return 2;
    if (s.startsWith("$BD") || (gbIsBeidou && s.startsWith("$GB"))) return 3;
    if (glIsGlonass && s.startsWith("$GL")) return 4;
    return 0;
}

bool numeric(std::string_view field) {
    // IsNumericText reads a zero-terminated text.
    if (field.size() < 64) {
        // A field is a view into the sentence, with a comma rather than a zero after it, so it is
        // copied and terminated. Up to 63 characters fit beside the zero; longer fields take the
        // string below.
        char buffer[64];
        field.copy(buffer, field.size());
        buffer[field.size()] = '\0';
        return IsNumericText(buffer) == 0;
    }
    return IsNumericText(std::string(field).c_str()) == 0;
}

bool contains(std::string_view field, std::string_view what) { return field.find(what) != std::string_view::npos; }

// Hours, minutes, seconds and hundredths of "%02d%02d%02d.%02d"; further
// fraction digits are passed over.
textread::Reader& scanClock(textread::Reader& s, int& h, int& m, int& sec, int& hundredths) {
    s.dw(h, 2).dw(m, 2).dw(sec, 2).ch('.').dw(hundredths, 2);
    return s;
}

// S1: the time of day of a time field; false unless all four parts are read.
bool timeOfDay(std::string_view field, double& seconds) {
    int h = 0, m = 0, sec = 0, hundredths = 0;
    textread::Reader s(field.data(), field.data() + field.size());
    scanClock(s, h, m, sec, hundredths);
    // The point is matched but not counted, so 4 means all the numbers were read. "123519.25"
    // gives 43200 + 2100 + 19 + 0.25 = 45319.25; on failure `seconds` keeps its old value.
    if (s.count() != 4) return false;
    seconds = h * 3600 + m * 60 + sec + hundredths / 100.0;
    return true;
}

// S2: degrees of a ddmm.mmmm (`degreeDigits` 2) or dddmm.mmmm (3) field,
// negated when the hemisphere field holds `negative`.
double degrees(std::string_view field, std::size_t degreeDigits, std::string_view hemisphere, char negative) {
    const std::string_view whole = field.substr(0, degreeDigits);
    // substr throws when it starts past the end, so a field shorter than its degree digits gets an
    // empty minutes part.
    const std::string_view rest = field.size() > degreeDigits ? field.substr(degreeDigits) : std::string_view();
    // "4807.038" with two degree digits gives 48 + 7.038 / 60 = 48.1173.
    double value = textread::IntOf(whole) + textread::DoubleOf(rest) / 60;
    if (hemisphere.find(negative) != std::string_view::npos) value = -value;
    return value;
}

// S3: a new day when the clock fell back by more than `threshold`.
double rollForward(DayRollover& day, double timeOfDay, double threshold) {
    // With a previous epoch of 86399 on day 0, a clock of 1 and a threshold of 80000, the fall is
    // 86398, so the day becomes 1 and the result 86401. At most one day is added per call. The
    // caller must store the result in previousEpochTime, or the next midnight goes unnoticed.
    if (day.previousEpochTime - (day.dayCount * kSecondsPerDay + timeOfDay) > threshold) ++day.dayCount;
    return day.dayCount * kSecondsPerDay + timeOfDay;
}

// S4: a new day at every backward step of the clock.
double rollOnBackStep(DayRollover& day, double timeOfDay) {
    // There is no tolerance: after 100.0 a clock of 99.9 already gives 86499.9. An equal time adds
    // no day.
    if (day.dayCount * kSecondsPerDay + timeOfDay < day.previousEpochTime) ++day.dayCount;
    return day.dayCount * kSecondsPerDay + timeOfDay;
}

// Step 1 of the GGA-type sentences: the text after the first "*" read as
// hexadecimal must be at most 255 (no digit reads as 0); a sentence without
// "*" fails.
bool checksumFieldFits(const Sentence& s) {
    const std::size_t star = s.text.find('*');
    if (star == std::string_view::npos) return false;
    return textread::HexOf(s.text.substr(star + 1)) <= 255;
}

// What differs between the GGA-type sentences.
struct GgaForm {
    // The list does not own its words. Their array lives as long as the form that was
    // brace-initialised with it, which is why the callers keep their forms static.
    std::initializer_list<std::string_view> beginnings;
    bool gbIsBeidou;
    // Selects the day rollover inside NmeaDayStateRecord, so one function can serve sentence types
    // that count their days separately.
    DayRollover NmeaDayStateRecord::*rollover;
    double threshold;
    bool feedsMeanPosition;
};

// Shared body of the GGA-type extractors. All tests that can reject a sentence come before the
// first change of state, so a rejected sentence moves neither the day count nor LatestGgaEpoch.
void extractGgaType(const GgaForm& form, const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!checksumFieldFits(s)) return;
    if (!s.startsWithAny(form.beginnings)) return;
    // Fifteen fields require 14 commas, so f[13] is closed by a comma and the checksum can only
    // stand in f[14], which is not read.
    std::array<std::string_view, 15> f;
    if (!cutFields(s, f)) return;
    const int talker = talkerOf(s, form.gbIsBeidou, true);
    double tod = 0;
    if (!timeOfDay(f[1], tod)) return;
    const int quality = textread::IntOf(f[6]);
    const int satellites = textread::IntOf(f[7]);
    const double hdop = textread::DoubleOf(f[8]);
    const double altitude = textread::DoubleOf(f[9]);
    const double separation = textread::DoubleOf(f[11]);
    const float diffAge = textread::FloatOf(f[13]);
    const double latitude = degrees(f[2], 2, f[3], 'S');
    const double longitude = degrees(f[4], 3, f[5], 'W');
    // Altitude above mean sea level plus geoid separation is the height above the ellipsoid: 545.4
    // + 46.9 = 592.3.
    const double height = altitude + separation;

    ExtractionState& state = TheExtractionState();
    DayRollover& day = state.NmeaDayState.*form.rollover;
    const double epoch = rollForward(day, tod, form.threshold);
    // Stored for the VTG extractor ahead of the quality test, so a GGA without a fix still passes
    // on its time. The second value is the time field read as a plain number, 123519.25 for
    // "123519.25".
    state.LatestGgaEpoch = {epoch, textread::DoubleOf(f[1])};
    if (form.feedsMeanPosition && quality == 4) {
        state.PositionMeanSums[PositionKind::Gga].Add(latitude, longitude, height);
    }
    // Quality 0 means no fix: no row is written, but the clock below still advances, so a midnight
    // during an outage is counted.
    if (quality >= 1) {
        WriteRow(table, "%d,%.3f,%.11f,%.11f,%.4f,%.2f,%d,%d,%.1f,%.4f,%s,%d\n", day.dayCount, epoch, latitude,
                 longitude, height, hdop, quality, satellites, diffAge, separation, f[1], talker);
    }
    day.previousEpochTime = epoch;
}

}  // namespace

void ExtractNmeaGga(const char* sentence, std::FILE* table) {
    // The comma in each beginning keeps GGAH and GGABASE2 sentences out of this table.
    static const GgaForm form{{"$GNGGA,", "$GPGGA,", "$BDGGA,", "$GLGGA,", "$GAGGA,", "$GBGGA,"},
                              true, &NmeaDayStateRecord::gga, kGgaRolloverSeconds, true};
    extractGgaType(form, sentence, table);
}

void ExtractNmeaGgaH(const char* sentence, std::FILE* table) {
    static const GgaForm form{{"$GNGGAH", "$GPGGAH", "$BDGGAH", "$GLGGAH", "$GAGGAH"},
                              false, &NmeaDayStateRecord::ggaH, kRolloverSeconds, false};
    extractGgaType(form, sentence, table);
}

void ExtractNmeaGgaBase2(const char* sentence, std::FILE* table) {
    // Uses the same rollover as GGAH, so a midnight seen by one type is not counted again by the
    // other: after 86400.1 from one, a clock of 0.0 from the other falls back by 0.1 only.
    static const GgaForm form{{"$GNGGABASE2", "$GPGGABASE2", "$BDGGABASE2", "$GLGGABASE2", "$GAGGABASE2"},
                              false, &NmeaDayStateRecord::ggaH, kRolloverSeconds, false};
    extractGgaType(form, sentence, table);
}

void ExtractNmeaGns(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!s.startsWithAny({"$GNGNS", "$GPGNS", "$BDGNS", "$GLGNS", "$GAGNS"})) return;
    // One comma more than cutFields needs for 13 fields, so f[12] too must end at a comma.
    if (s.commas() < 13) return;
    std::array<std::string_view, 13> f;
    if (!cutFields(s, f)) return;
    for (int n : {1, 2, 4, 7, 8, 9}) {
        if (!numeric(f[n])) return;
    }
    double tod = 0;
    if (!timeOfDay(f[1], tod)) return;
    const int talker = talkerOf(s, false, true);
    const double latitude = degrees(f[2], 2, f[3], 'S');
    const double longitude = degrees(f[4], 3, f[5], 'W');
    const int satellites = textread::IntOf(f[7]);
    const double hdop = textread::DoubleOf(f[8]);
    const double altitude = textread::DoubleOf(f[9]);
    const double separation = textread::DoubleOf(f[10]);
    DayRollover& day = TheExtractionState().NmeaDayState.gns;
    const double epoch = rollForward(day, tod, kRolloverSeconds);
    // Same column order as the GGA row. The quality and correction age columns are filled with a
    // constant 0.
    WriteRow(table, "%d,%.3f,%.11f,%.11f,%.4f,%.2f,%d,%d,%d,%.4f,%s,%d\n", day.dayCount, epoch, latitude, longitude,
             altitude + separation, hdop, 0, satellites, 0, separation, f[1], talker);
    day.previousEpochTime = epoch;
}

void ExtractNmeaRmc(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!s.startsWithAny({"$GNRMC", "$GPRMC", "$BDRMC", "$GLRMC", "$GARMC"})) return;
    const std::size_t commas = s.commas();
    // With 12 commas the mode is the last field and has the checksum attached; with 13 one more
    // field follows it.
    if (commas != 12 && commas != 13) return;
    std::array<std::string_view, 13> f;
    if (!cutFields(s, f)) return;
    const int talker = talkerOf(s, false, false);
    for (int n : {1, 3, 5, 7, 8, 9, 10}) {
        if (!numeric(f[n])) return;
    }
    // "V" marks the data as void. Returning here leaves the day rollover untouched.
    if (f[2] == "V") return;
    // The mode letter is read before the "*": with 12 commas the field also
    // holds the checksum, whose hexadecimal digits are no mode letters.
    const std::string_view mode = f[12].substr(0, f[12].find('*'));
    // A gives 1, D gives 4 and N gives 0; any other letter, or an empty mode, counts as 1.
    const int modeCode = contains(mode, "A") ? 1 : contains(mode, "D") ? 4 : contains(mode, "N") ? 0 : 1;
    double tod = 0;
    if (!timeOfDay(f[1], tod)) return;
    const double latitude = degrees(f[3], 2, f[4], 'S');
    const double longitude = degrees(f[5], 3, f[6], 'W');
    DayRollover& day = TheExtractionState().NmeaDayState.rmc;
    const double epoch = rollOnBackStep(day, tod);
    // Without a date there is no row, yet the epoch is still stored below.
    if (!f[9].empty()) {
        WriteRow(table, "%.3f,%.11f,%.11f,%.5f,%.3f,%.1f,%d,%s,%s,%d\n", epoch, latitude, longitude,
                 textread::DoubleOf(f[7]), textread::DoubleOf(f[8]), textread::DoubleOf(f[10]), modeCode, f[9], f[1],
                 talker);
    }
    day.previousEpochTime = epoch;
}

void ExtractNmeaVtg(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!s.startsWithAny({"$GNVTG", "$GPVTG", "$BDVTG"})) return;
    if (s.commas() != 9) return;
    std::array<std::string_view, 10> f;
    if (!cutFields(s, f)) return;
    if (f[3].empty()) return;
    for (int n : {1, 3, 5, 7}) {
        if (!numeric(f[n])) return;
    }
    // The letter is matched together with the "*" after it, so checksum digits cannot pass for a
    // mode: "N*2A" gives 0, not 1.
    const int modeCode = contains(f[9], "A*") ? 1 : contains(f[9], "D*") ? 4 : contains(f[9], "N*") ? 0 : 1;
    GgaEpochRecord& latest = TheExtractionState().LatestGgaEpoch;
    // `latest` is a reference, so the copy has to be made before Reset clears the record. Each
    // stored GGA time serves one VTG at most, and a VTG rejected by the tests above leaves it for
    // the next.
    const GgaEpochRecord taken = latest;
    latest.Reset();
    if (taken.time >= 0.0001) {
        WriteRow(table, "%.3f,%.3f,%.3f,%.5f,%.5f,%d,%.3f\n", taken.time, textread::DoubleOf(f[1]),
                 textread::DoubleOf(f[3]), textread::DoubleOf(f[5]), textread::DoubleOf(f[7]), modeCode, taken.utc);
    }
}

void ExtractNmeaGst(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!s.startsWithAny({"$GNGST", "$GPGST", "$BDGST", "$GLGST", "$GAGST"})) return;
    int h = 0, m = 0, sec = 0, hundredths = 0;
    double sdLatitude = 0, sdLongitude = 0, sdAltitude = 0;
    textread::Reader scan(s.text.data(), s.text.data() + s.text.size());
    scan.skipTo(',').ch(',');
    scanClock(scan, h, m, sec, hundredths).skipDigits().ch(',');
    // Passes over fields 2 to 5, so that the three deviations are read from fields 6 to 8.
    for (int n = 0; n < 4; ++n) scan.skipTo(',').ch(',');
    scan.f64(sdLatitude).ch(',').f64(sdLongitude).ch(',').f64(sdAltitude).ch(',');
    // Four clock parts and three deviations. The comma after the last deviation is not counted, so
    // a "*" may stand there instead.
    if (scan.count() != 7) return;
    std::string_view timeText;
    // The scan above kept only numbers, so a second reader fetches the time field as text for the
    // row.
    textread::Reader(s.text.data(), s.text.data() + s.text.size()).skipTo(',').ch(',').text(timeText, ',');
    DayRollover& day = TheExtractionState().NmeaDayState.gst;
    const double epoch = rollForward(day, h * 3600 + m * 60 + sec + hundredths / 100.0, kRolloverSeconds);
    WriteRow(table, "%d,%.3f,%.3f,%.3f,%.3f,%s\n", day.dayCount, epoch, sdLatitude, sdLongitude, sdAltitude, timeText);
    day.previousEpochTime = epoch;
}

void ExtractNmeaGbs(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!s.startsWithAny({"$GNGBS", "$GPGBS", "$BDGBS", "$GLGBS", "$GAGBS"})) return;
    int h = 0, m = 0, sec = 0, hundredths = 0, satellite = 0, system = 0;
    double probability = 0;
    textread::Reader scan(s.text.data(), s.text.data() + s.text.size());
    scan.skipTo(',').ch(',');
    scanClock(scan, h, m, sec, hundredths).skipDigits().ch(',');
    // Skips fields 2 to 4; satellite and probability are fields 5 and 6, and two more skips lead
    // to the system in field 9.
    for (int n = 0; n < 3; ++n) scan.skipTo(',').ch(',');
    scan.d(satellite).ch(',').f64(probability).ch(',').skipTo(',').ch(',').skipTo(',').ch(',').d(system);
    // Four clock parts plus satellite, probability and system; if one of them cannot be read, no
    // row is written.
    if (scan.count() != 7) return;
    DayRollover& day = TheExtractionState().NmeaDayState.gbs;
    const double epoch = rollForward(day, h * 3600 + m * 60 + sec + hundredths / 100.0, kRolloverSeconds);
    WriteRow(table, "%d,%.3f,%.3f,%d,%d\n", day.dayCount, epoch, probability, satellite, system);
    day.previousEpochTime = epoch;
}

void ExtractNmeaNtr(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!s.startsWithAny({"$GNNTR", "$GPNTR", "$BDNTR"})) return;
    std::array<std::string_view, 8> f;
    if (!cutFields(s, f)) return;
    if (f[1].empty()) return;
    const int f2 = textread::IntOf(f[2]);
    if (f2 == 0) return;
    // The last field needed may carry the checksum, so it is cut at the "*"; without one, substr
    // keeps the whole field.
    const std::string_view f7 = f[7].substr(0, f[7].find('*'));
    const std::string_view clock = f[1];
    // Guards against a short time field, where substr would throw: pieces past the end come back
    // empty.
    auto piece = [&clock](std::size_t from, std::size_t count) {
        return from < clock.size() ? clock.substr(from, count) : std::string_view();
    };
    // "123519.25" splits into "12", "35" and "19.25". The five characters taken for the seconds
    // leave out digits after the second decimal.
    const double tod = textread::IntOf(piece(0, 2)) * 3600 + textread::IntOf(piece(2, 2)) * 60 +
                       textread::DoubleOf(piece(4, 5));
    DayRollover& day = TheExtractionState().NmeaDayState.ntr;
    const double epoch = rollOnBackStep(day, tod);
    WriteRow(table, "%.3f,%d,%.3f,%.3f,%.3f,%.3f,%d,%s\n", epoch, f2, textread::DoubleOf(f[3]),
             textread::DoubleOf(f[4]), textread::DoubleOf(f[5]), textread::DoubleOf(f[6]), textread::IntOf(f7), f[1]);
    day.previousEpochTime = epoch;
}

void ExtractNmeaRtk(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    // The length test comes first because substr throws on a start past the end. Three characters
    // of any kind may stand between the "$" and "RTK,".
    const bool routedForm = s.text.size() >= 8 && s.text.substr(4, 4) == "RTK,";
    if (!s.startsWith("$RTK,") && !routedForm) return;
    std::array<std::string_view, 35> f;
    if (!cutFields(s, f)) return;
    double tod = 0;
    if (!timeOfDay(f[1], tod)) return;
    const double latitude = degrees(f[3], 2, f[4], 'S');
    const double longitude = degrees(f[5], 3, f[6], 'W');
    // Both fields are scaled by 1/1000, and the row holds their sum, then f11 alone: 1234 and 500
    // give 1.7340 and 0.5000.
    const double f10 = textread::DoubleOf(f[10]) / 1000;
    const double f11 = textread::DoubleOf(f[11]) / 1000;
    DayRollover& day = TheExtractionState().NmeaDayState.rtk;
    const double epoch = rollForward(day, tod, kRolloverSeconds);
    WriteRow(table, "%d,%.3f,%.11f,%.11f,%.4f,%.4f,%s,%d\n", day.dayCount, epoch, latitude, longitude, f10 + f11, f11,
             f[1], textread::IntOf(f[8]));
    // Pushes the row out of the stream's buffer at once, so a reader of the file sees it without
    // waiting for later rows.
    std::fflush(table);
    day.previousEpochTime = epoch;
}

void ExtractKsxt(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Sentence s = sentenceOf(text);
    if (!s.startsWith("$KSXT")) return;
    std::array<std::string_view, 22> f;
    if (!cutFields(s, f)) return;
    const int f10 = textread::IntOf(f[10]);
    // A zero here drops the sentence before its clock is read, so it cannot move the day count.
    if (f10 == 0) return;
    int year = 0, month = 0, dayOfMonth = 0, hour = 0, minute = 0;
    double seconds = 0;
    textread::Reader clock(f[1].data(), f[1].data() + f[1].size());
    // The field runs year, month, day, hour, minute, seconds without separators. The date must be
    // readable for the count of 6, but the epoch is built from the time of day and the rollover
    // alone.
    clock.dw(year, 4).dw(month, 2).dw(dayOfMonth, 2).dw(hour, 2).dw(minute, 2).f64(seconds);
    if (clock.count() != 6) return;
    auto d = [&f](int n) { return textread::DoubleOf(f[n]); };
    auto fl = [&f](int n) { return textread::FloatOf(f[n]); };
    auto i = [&f](int n) { return textread::IntOf(f[n]); };
    DayRollover& day = TheExtractionState().NmeaDayState.ksxt;
    const double epoch = rollForward(day, hour * 3600 + minute * 60 + seconds, kRolloverSeconds);
    // f[3] is written ahead of f[2], so these two columns stand in the opposite order to the
    // sentence.
    WriteRow(table,
             "%.3f,%.11f,%.11f,%.4lf,%.2f,%.2f,%.3lf,%.3lf,%.2f,%d,%d,%d,%d,%.4lf,%.4lf,%.4lf,%.2lf,%.2lf,%.2lf\n",
             epoch, d(3), d(2), d(4), fl(5), fl(6), d(7), d(8), fl(9), f10, i(11), i(12), i(13), d(14), d(15), d(16),
             d(17), d(18), d(19));
    day.previousEpochTime = epoch;
}
