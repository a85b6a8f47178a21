/*
 * Makes the text of a synthetic GNSS receiver log one second at a time, and tallies the lines such
 * a log holds by message name. Small helpers turn a second into header times and field lists;
 * LongHeaderLine and NmeaSentence turn those into lines, which are appended to one string. Rarer
 * messages are chosen by the remainder of the second, so no state passes from one call to the next
 * and seconds may be made in any order. The tally runs the same generator and reads its output
 * back, so it follows changes to the message set without a table of its own.
 */
#include "tests/support/continuity_log.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixture_writer.h"

namespace testsupport {

namespace {

// Second 7 with millisecond 40 gives "300007.040". Milliseconds must stay within 0 to 999, because
// 1000 would print as a fourth digit instead of carrying. Nothing wraps at the end of a GPS week
// (604800 s), so the result is a valid second of the week only while `second` is below 304800.
std::string Seconds(int second, int millisecond = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", 300000 + second, millisecond);
    return text;
}

// Sets the time alone; the other header fields keep the defaults of LongHeader.
LongHeader HeaderAt(int second, int millisecond = 0) {
    LongHeader h;
    h.seconds = Seconds(second, millisecond);
    return h;
}

// The leading count is of observations, not satellites: 20 satellites give "40", then 40 blocks of
// ten fields, 401 fields in all. A reader finds the blocks by that count, so it must change
// together with the inner loop. `base` alters only the third field of a block, and the two signals
// of a satellite differ only in the last.
std::vector<std::string> Observations(int satellites, bool base) {
    std::vector<std::string> body = {std::to_string(satellites * 2)};
    for (int s = 0; s < satellites; ++s) {
        for (int signal = 0; signal < 2; ++signal) {
            const std::vector<std::string> obs = {std::to_string(s + 1), "0", base ? "21066849.113" : "21066848.213",
                                                  "0.041", "-110708464.553", "0.006", "-2887.832", "48.1",
                                                  "13462.820", signal == 0 ? "08109c04" : "01309c0b"};
            body.insert(body.end(), obs.begin(), obs.end());
        }
    }
    return body;
}

// Shared by all the position messages below, so they report the same point in every second. Like
// the other constant lists here, it is filled during static initialization, so ContinuityLogSecond
// must not be called from another file's static initializer.
const std::vector<std::string> kPosition = {"SOL_COMPUTED", "NARROW_INT", "40.07900438611", "116.23679719722",
                                            "60.3014",      "-9.2000",    "WGS84",          "0.0090",
                                            "0.0073",       "0.0187",     "\"0\"",          "1.000",
                                            "0.000",        "31",         "26",             "26",
                                            "22",           "0",          "0",              "0",
                                            "33"};
const std::vector<std::string> kVelocity = {"SOL_COMPUTED", "DOPPLER_VELOCITY", "0.150", "0.000", "0.0123",
                                            "271.5",        "0.0021",           "0.0"};
// The seventh field, 12, counts the satellite numbers after it; keep the two in step.
const std::vector<std::string> kDop = {"1.6", "1.2", "0.9", "0.8", "0.6", "5.0", "12", "1", "2", "3", "4",
                                       "5",   "6",   "7",   "8",   "9",   "10",  "11", "12"};
const std::vector<std::string> kHeading = {"SOL_COMPUTED", "NARROW_INT", "1.234", "271.5", "-0.3", "0.0",
                                           "0.1",          "0.2",        "\"0\"", "20",    "18",   "18",
                                           "16",           "0",          "0",     "0",     "33"};

// `words` excludes the leading prn, so 28 words make a body of 29 fields.
std::string Ephemeris(const char* name, int second, int prn, int words) {
    std::vector<std::string> body = {std::to_string(prn)};
    for (int i = 0; i < words; ++i) body.push_back(std::to_string(1.0e-9 * (i + 1) * prn).substr(0, 12));
    return LongHeaderLine(name, HeaderAt(second), body);
}

}  // namespace

// Second 0 satisfies every remainder test below, so it alone holds every message type the log can
// contain.
std::string ContinuityLogSecond(int second) {
    std::string out;
    const LongHeader h = HeaderAt(second);
    out += LongHeaderLine("RANGEA", h, Observations(20, false));
    // Two satellites fewer than RANGEA: numbers 19 and 20 have no counterpart from the base.
    out += LongHeaderLine("BASERANGEA", h, Observations(18, true));
    out += LongHeaderLine("BESTPOSA", h, kPosition);
    out += LongHeaderLine("BESTVELA", h, kVelocity);
    out += LongHeaderLine("PSRPOSA", h, kPosition);
    out += LongHeaderLine("PSRVELA", h, kVelocity);
    out += LongHeaderLine("RTKPOSA", h, kPosition);
    out += LongHeaderLine("RTKVELA", h, kVelocity);
    out += LongHeaderLine("MATCHEDPOSA", h, kPosition);
    out += LongHeaderLine("HEADINGA", h, kHeading);
    out += LongHeaderLine("HEADING2A", h, kHeading);
    out += LongHeaderLine("PSRDOPA", h, kDop);
    out += LongHeaderLine("RTKDOPA", h, kDop);
    out += LongHeaderLine("TIMEA", h, {"VALID", "1.7e-09", "7.6e-08", "-18.0", "2022", "3", "10", "11", "20",
                                       "0", "VALID"});
    out += LongHeaderLine("RTKDATAA", h, {"0.0", "12", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    out += LongHeaderLine("TDIFPOSA", h, kPosition);
    out += LongHeaderLine("TDIFVELA", h, kVelocity);
    out += LongHeaderLine("PPPPOSA", h, kPosition);
    out += LongHeaderLine("PPPDOPA", h, kDop);
    out += LongHeaderLine("DRPVAA", h, {"INS_SOLUTION_GOOD", "40.079", "116.236", "60.3", "0.1", "0.2", "0.3"});
    out += LongHeaderLine("REFSTATIONA", h, {"0", "-2148744.2", "4426641.2", "4044655.9", "0", "RTCA", "\"AAAA\""});
    out += LongHeaderLine("RANGEHA", h, Observations(6, false));
    out += LongHeaderLine("MATCHEDPOSHA", h, kPosition);
    out += LongHeaderLine("RTKDATAHA", h, {"0.0", "12", "1", "2", "3"});
    out += LongHeaderLine("RANGECMPA", h, {"2", "049c10081857f2df1f4a130ba2888eb9600603a709030000",
                                           "0b9c3001225bf58f334a130bb1e2bed473063ba609030000"});
    // The clock starts at 08:00:00 and wraps at midnight, while the header time runs on: second
    // 3725 gives "090205.00", and second 57600 gives "000000.00".
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d%02d%02d.00", (8 + second / 3600) % 24, (second / 60) % 60, second % 60);
    out += NmeaSentence({"GNGGA", hms, "4004.74026", "N", "11614.20783", "E", "4", "26", "0.6", "60.301", "M",
                         "-9.200", "M", "1.0", "0000"});
    out += NmeaSentence({"GPGGA", hms, "4004.74026", "N", "11614.20783", "E", "4", "12", "0.7", "60.301", "M",
                         "-9.200", "M", "1.0", "0000"});
    out += NmeaSentence({"GNRMC", hms, "A", "4004.74026", "N", "11614.20783", "E", "0.01", "0.0", "141226", "",
                         "", "D"});
    out += NmeaSentence({"AHGH", "20221214", std::to_string(29400 + second), "271.5", "0.3", "1.2"});
    for (int i = 0; i < 50; ++i) {
        const LongHeader ih = HeaderAt(second, i * 20);
        out += LongHeaderLine("RAWIMUXA", ih,
                              {"00", "68", "2200", ih.seconds, "00000077", "-8153423", "-22566", "-15245", "-2171",
                               "1460", "-1207"});
    }
    // These start again at .000 after the run above has reached .980, so header times within one
    // second's text do not only rise.
    for (int i = 0; i < 10; ++i) {
        const LongHeader ih = HeaderAt(second, i * 100);
        out += LongHeaderLine("GYOACCA", ih, {"0.001", "0.002", "0.003", "0.01", "0.02", "9.80"});
        out += LongHeaderLine("RAWIMUA", ih, {"2200", ih.seconds, "00000077", "-8153423", "-22566", "-15245",
                                              "-2171", "1460", "-1207"});
    }
    if (second % 10 == 0) {
        out += LongHeaderLine("SATVISA", h, {"TRUE", "TRUE", "2", "1", "0", "0", "45.0", "120.0", "10.0", "11.0",
                                             "2", "0", "0", "30.0", "200.0", "10.0", "11.0"});
        // The event's own time lies half a second after the header's, so the two can be told
        // apart.
        out += LongHeaderLine("EVENTMARKA", h, {"1", "2200", Seconds(second, 500), "0.0", "0", "1", "2"});
        out += LongHeaderLine("EVENTALLA", h, {"1", "2200", Seconds(second, 500), "0.0", "0", "1", "2"});
        for (const char* sbas : {"SBAS1A", "SBAS2A", "SBAS12A", "SBAS26A"})
            out += LongHeaderLine(sbas, h, {"131", "1", "2", "3"});
    }
    // Seconds 0, 6, 12 and so on; odd prns carry B1D1 and even ones B2D2.
    if (second % 6 == 0) {
        for (int prn = 1; prn <= 10; ++prn) {
            out += LongHeaderLine("RAWGPSSUBFRAMEA", h, {"1", std::to_string(prn), "3",
                                                         "8b0000a4d4f0c01f3c0e1a2b3c4d5e6f708192a3b4c5", "1"});
            out += LongHeaderLine("BDSRAWNAVSUBFRAMEA", h, {"1", std::to_string(prn), prn % 2 ? "B1D1" : "B2D2",
                                                            "1", "e24d0a13c0de3a2f33c1d04b2f0aa02c5b1e"});
        }
    }
    if (second % 2 == 0) {
        for (int slot = 1; slot <= 5; ++slot)
            out += LongHeaderLine("GLORAWSTRINGA", h, {std::to_string(slot), "0", "052e04b8d2cd82a91bf4d0", "0"});
    }
    // Adds 35 lines at once, so these seconds are much larger than their neighbours.
    if (second % 30 == 0) {
        for (int prn = 1; prn <= 10; ++prn) out += Ephemeris("GPSEPHEMA", second, prn, 28);
        for (int prn = 1; prn <= 5; ++prn) out += Ephemeris("BD2EPHEMA", second, prn, 28);
        for (int prn = 38; prn <= 42; ++prn) out += Ephemeris("GLOEPHEMERISA", second, prn, 24);
        for (int prn = 1; prn <= 5; ++prn) out += Ephemeris("GALEPHEMERISA", second, prn, 30);
        for (int prn = 1; prn <= 10; ++prn) out += Ephemeris("RAWEPHEMA", second, prn, 3);
    }
    if (second % 60 == 0) {
        out += LongHeaderLine("IONUTCA", h, {"1.1e-08", "1.5e-08", "-6.0e-08", "-1.2e-07", "90112.0", "98304.0",
                                             "-65536.0", "-458752.0", "2200", "61440", "-1.8e-09", "-8.9e-15",
                                             "2230", "7", "18", "18", "0"});
    }
    // A log of 300 seconds or fewer that starts at 0 has this line once, in its first second.
    if (second % 300 == 0) {
        out += LongHeaderLine("VERSIONA", h, {"1", "GPSCARD", "\"FFNRNNCBN\"", "\"BFN11190109\"",
                                              "\"OEM719-1.01\"", "\"OEM060400RN0000\"", "\"2020/Jan/01\"",
                                              "\"12:00:00\""});
    }
    return out;
}

// Covers seconds 0 to count - 1; a count of zero or less gives an empty map. For 12 seconds,
// RAWIMUXA comes to 600 (12 x 50), RAWGPSSUBFRAMEA to 20 (seconds 0 and 6) and SATVISA to 2
// (seconds 0 and 10).
std::map<std::string, int> ContinuityLogLineCounts(int count) {
    std::map<std::string, int> counts;
    for (int s = 0; s < count; ++s) {
        const std::string text = ContinuityLogSecond(s);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            // Without the npos case, end + 1 would wrap to 0 and an unterminated last line would
            // start the scan over for ever.
            at = end == std::string::npos ? text.size() : end + 1;
            const std::size_t comma = line.find(',');
            // The name lies between the first character and the first comma: "$GNGGA,080000.00"
            // has its comma at 6, so five characters from index 1 give "GNGGA". Lines with no
            // comma are not counted.
            if (line.size() > 1 && comma != std::string::npos) ++counts[line.substr(1, comma - 1)];
        }
    }
    return counts;
}

}  // namespace testsupport
