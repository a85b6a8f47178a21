/*
 * Turns single log lines into rows of a text table, with one function for each kind of record. A
 * function returns without writing when the table is null or its record name does not match. The
 * scan results are not checked, so the starting values of the locals decide what a row shows for
 * fields that were not read. Apart from ExtractCanGle, which scans header and data in one pass,
 * the functions take the time from ReadHeaderTime and then scan from BodyStart, where 0 means
 * there is no body to read.
 */
#include "app/extraction/vehicle_extractors.h"

#include "app/extraction/text_reader.h"
#include "app/extraction/number_format.h"

using namespace textread;

namespace {

// Header week and seconds of a long-header line, read after its fifth comma.
struct HeaderTime {
    int week = 0;
    double seconds = 0.0;
};

// Week stays 0 when the header scan stores nothing, and several callers take that as a reason to
// drop the row.
HeaderTime ReadHeaderTime(std::string_view text) {
    HeaderTime t;
    ScanAt(text, HeaderWalkPosition(text), "%i,%lf", &t.week, &t.seconds);
    return t;
}

}  // namespace

void ExtractCanGle(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "CANGLEA") && !StartsAt(text, 1, "FANGLEA") && !StartsAt(text, 1, "ANGVELA")) return;
    int week = 0;
    int milliseconds = 0;
    unsigned b[8] = {};
    ScanText(text, "%*[^,],%d,%d;%02x%02x,%02x%02x,%02x%02x,%02x%02x", &week, &milliseconds, &b[0], &b[1], &b[2],
             &b[3], &b[4], &b[5], &b[6], &b[7]);
    // Each pair is one unsigned 16-bit value, its low byte first.
    const int first = static_cast<int>(b[1] * 256 + b[0]);
    // Bytes "10" and "27" give 0x27 * 256 + 0x10 = 39 * 256 + 16 = 10000. Two hex digits hold at
    // most 255, so the result lies in 0 to 65535 and is not negative.
    const int second = static_cast<int>(b[3] * 256 + b[2]);
    const int third = static_cast<int>(b[5] * 256 + b[4]);
    const int fourth = static_cast<int>(b[7] * 256 + b[6]);
    // Dividing by 1000.0 keeps the fraction: 345600250 is written as 345600.250.
    WriteRow(table, "%d,%.3lf,%d,%d,%d,%d\r\n", week, milliseconds / 1000.0, first, second, third, fourth);
}

void ExtractOdometer(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "ODOMETERA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    int v[4] = {};
    const std::size_t body = BodyStart(text);
    if (body != 0) ScanAt(text, body, "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
    // Unlike the extractors below, this one also writes the row when week is 0 or the body is
    // absent, with zeros for the values.
    WriteRow(table, "%i,%.3f,%i,%d,%ld,%d\n", t.week, t.seconds, v[0], v[1], static_cast<long>(v[2]), v[3]);
}

void ExtractTimedWheelData(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "TIMEDWHEELDATAA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    int item5 = 4;
    int item6 = 0;
    const std::size_t body = BodyStart(text);
    // The starred conversions pass over four fields without storing them, so only the fifth and
    // sixth arrive here.
    if (body != 0) ScanAt(text, body, "%*i,%*i,%*f,%*i,%i,%i", &item5, &item6);
    if (t.week == 0) return;
    WriteRow(table, "%i,%.3f,%i,%i\n", t.week, t.seconds, item5, item6);
}

void ExtractCanAngle(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "CANANGLEA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    double angle = 0.0;
    const std::size_t body = BodyStart(text);
    if (body != 0) ScanAt(text, body, "%lf", &angle);
    if (t.week == 0) return;
    WriteRow(table, "%i,%.3f,%.3f\n", t.week, t.seconds, angle);
}

void ExtractCanGear(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "CANGEARA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    // Starting at -1 keeps an unread gear distinct from a gear reported as 0.
    int gear = -1;
    const std::size_t body = BodyStart(text);
    if (body != 0) ScanAt(text, body, "%i", &gear);
    if (t.week == 0) return;
    WriteRow(table, "%i,%.3f,%i\n", t.week, t.seconds, gear);
}

void ExtractCanSpeed(const char* line, std::FILE* table) {
    if (table == nullptr) return;
    const std::string_view text = LineOf(line);
    if (!StartsAt(text, 1, "CANSPEEDA")) return;
    const HeaderTime t = ReadHeaderTime(text);
    const std::size_t body = BodyStart(text);
    int wheels = 0;
    if (body != 0) ScanAt(text, body, "%i", &wheels);
    if (t.week == 0 || body == 0) return;
    int wheel[4] = {-1, -1, -1, -1};
    double speed[4] = {};
    // The count selects the row layout, and the scan starts again at the body, so "%*i" passes
    // over the count. A count such as 2 writes no row.
    if (wheels == 1) {
        ScanAt(text, body, "%*i,%*x,%i,%lf", &wheel[0], &speed[0]);
        WriteRow(table, "%i,%.3f,%i,%.3f\n", t.week, t.seconds, wheel[0], speed[0]);
    } else if (wheels == 4) {
        ScanAt(text, body, "%*i,%*x,%i,%lf,%i,%lf,%i,%lf,%i,%lf", &wheel[0], &speed[0], &wheel[1], &speed[1],
               &wheel[2], &speed[2], &wheel[3], &speed[3]);
        WriteRow(table, "%i,%.3f,%i,%.3f,%i,%.3f,%i,%.3f,%i,%.3f\n", t.week, t.seconds, wheel[0], speed[0], wheel[1],
                 speed[1], wheel[2], speed[2], wheel[3], speed[3]);
    }
}
