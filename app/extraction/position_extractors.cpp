// Best position extractors: BESTPOSA and its second-antenna and base forms,
// BESTGNSSPOSA and BESTXYZA. One comma-separated row per line; every row
// ends with a single LF.
#include "app/extraction/position_extractors.h"

#include "app/extraction/coordinates.h"
#include "app/extraction/number_format.h"
#include "app/extraction/solution_body.h"

using solutionbody::Line;
using solutionbody::TypeCode;

namespace {

// Type parts of the solution code, by table (column of the code table).
constexpr TypeCode kBestPosTypes[] = {
    {"NARROW_INT", 50}, {"WIDE_INT", 49},        {"FIXEDPOS", 51},    {"NARROW_FLOAT", 34},
    {"PSRDIFF", 11},    {"L1_FLOAT", 32},        {"L1_INT", 48},      {"INS,", 52},
    {"PPP,", 69},       {"PPP_CONVERGING", 68},  {"INS_PSRSP", 53},   {"INS_PSRDIFF", 54},
    {"INS_RTKFIXED", 56}, {"SINGLE", 30},        {"WAAS", 25},        {"SBAS", 25},
};
// Unlike the BESTPOSA table, this one has no WIDE_INT and no PPP entries. The comma in "INS,"
// keeps that entry from matching the longer INS_ names.
constexpr TypeCode kBestGnssPosTypes[] = {
    {"NARROW_INT", 50}, {"FIXEDPOS", 51},  {"NARROW_FLOAT", 34}, {"PSRDIFF", 11},
    {"L1_FLOAT", 32},   {"L1_INT", 48},    {"INS,", 52},         {"INS_PSRSP", 53},
    {"INS_PSRDIFF", 54}, {"INS_RTKFIXED", 56}, {"SINGLE", 30},   {"WAAS", 25},
    {"SBAS", 25},
};
// PPP solutions have other codes here than in the BESTPOSA table: 51 instead of 69, and 55 instead
// of 68 while converging. Code 51 therefore stands for both FIXEDPOS and PPP in BESTXYZA rows, and
// codes can't be compared across the tables without care.
constexpr TypeCode kBestXyzPositionTypes[] = {
    {"NARROW_INT", 50}, {"FIXEDPOS", 51},       {"NARROW_FLOAT", 34}, {"PSRDIFF", 11},
    {"L1_FLOAT", 32},   {"L1_INT", 48},         {"INS,", 52},         {"PPP,", 51},
    {"PPP_CONVERGING,", 55}, {"INS_PSRSP", 53}, {"INS_PSRDIFF", 54},  {"INS_RTKFIXED", 56},
    {"SINGLE", 30},     {"WAAS", 25},           {"SBAS", 25},
};
// Holds the entries of the BESTGNSSPOSA table plus DOPPLER_VELOCITY, which occurs only as a
// velocity type.
constexpr TypeCode kBestXyzVelocityTypes[] = {
    {"NARROW_INT", 50}, {"FIXEDPOS", 51},  {"NARROW_FLOAT", 34}, {"PSRDIFF", 11},
    {"L1_FLOAT", 32},   {"L1_INT", 48},    {"INS,", 52},         {"INS_PSRSP", 53},
    {"INS_PSRDIFF", 54}, {"INS_RTKFIXED", 56}, {"SINGLE", 30},   {"WAAS", 25},
    {"SBAS", 25},       {"DOPPLER_VELOCITY", 8},
};


// Fields of one best-position line (the body layout shared by all position
// logs). Numbers a line does not supply stay 0.
struct BestPosLine {
    solutionbody::Header header;
    // Sum of a status part and a type part; parseBestPos rejects a line whose sum is 0.
    int code = 0;
    bool storable = true;  // not an "INSUFFICIENT..." status
    // The height already includes the undulation, which is kept separately as well.
    double lat = 0, lon = 0, height = 0, undulation = 0;
    double sdLat = 0, sdLon = 0, sdHeight = 0;
    // Filled only from a quoted number; an unquoted station id is read past and not stored.
    int station = 0;
    double diffAge = 0, solAge = 0;
    int sats[4] = {0, 0, 0, 0};
    solutionbody::SignalFields signal;
};

// The position body parse of the best-position logs. Returns false when the
// line is not to be written (time status unknown, or a computed solution of
// a type the table does not list).
template <std::size_t N>
bool parseBestPos(const Line& line, const TypeCode (&types)[N], BestPosLine& out) {
    if (solutionbody::unknownInFirst100(line)) return false;
    out.header = solutionbody::walkHeader(line, solutionbody::kIdle);
    const char* end = line.end;
    const char* body = solutionbody::bodyStart(line);
    // Stays 100 when the line has no body. That is not 0, so such a line passes the test below and
    // gets a row with zero coordinates.
    int status = 100;
    const char* b3 = nullptr;
    if (body != nullptr) {
        // Only marks the position as not to be remembered; the line is still parsed and can still
        // be written.
        if (textread::StartsWith(body, end, "INSUFFICIENT")) out.storable = false;
        const char* type;
        status = solutionbody::statusPart(body, end, type);
        // The type part is looked up in the caller's table, and the call also sets b3, where the
        // coordinates begin. A computed NARROW_INT solution gives 0 + 50 = 50.
        out.code = status + solutionbody::typePart(type, end, types, b3);
        double b5 = 0;
        textread::Reader(b3, end).f64(out.lat).ch(',').f64(out.lon).ch(',').f64(b5).ch(',').f64(out.undulation);
        // The fourth field is the undulation, so a body height of 45.2 with an undulation of 8.5
        // is stored as 53.7.
        out.height = b5 + out.undulation;
    } else {
        out.code = status;
    }
    if (out.code == 0) return false;
    if (b3 != nullptr) {
        // The deviations follow the datum, which comes after the four numbers read above.
        const char* b8 = solutionbody::skipDatum(b3, b3, end, false);
        textread::Reader(b8, end)
            .f64(out.sdLat).ch(',').f64(out.sdLon).ch(',').f64(out.sdHeight).ch(',')
            .ch('"').d(out.station).ch('"');
        // Starts again from the deviations and skips all three, so the station field is found by
        // counting fields and not by how far the reader above got.
        const char* b11 = b8;
        textread::SkipFields(b11, end, 3);
        if (b11 < end && *b11 == '"') {
            const char* after = b11 + 1;
            // A station id without its closing quote leaves the fields after
            // it unread.
            if (textread::SkipPast(after, end, '"')) {
                // Moves one character past the closing quote, over the comma, without going beyond
                // the end of the line.
                after = solutionbody::clampTo(after, 1, end);
                textread::Reader(after, end)
                    .f64(out.diffAge).ch(',').f64(out.solAge).ch(',')
                    .i(out.sats[0]).ch(',').i(out.sats[1]).ch(',').i(out.sats[2]).ch(',').i(out.sats[3]);
            }
        } else {
            // An id without quotes is read into a local only to reach the ages and satellite
            // counts behind it.
            int unquoted = 0;
            textread::Reader(b11, end)
                .i(unquoted).ch(',').f64(out.diffAge).ch(',').f64(out.solAge).ch(',')
                .i(out.sats[0]).ch(',').i(out.sats[1]).ch(',').i(out.sats[2]).ch(',').i(out.sats[3]);
        }
    }
    out.signal = solutionbody::signalFields(line);
    return true;
}

// The column order is fixed by this format: idle, printed without decimals, stands between the two
// signal fields, and undulation and station come last. Subtracting the undulation column from the
// height column gives back the height of the log.
void writeBestPosRow(std::FILE* table, const BestPosLine& p) {
    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f,%.4f,%.4f,%.4f,%i,%i,%i,%i,%.4f,%.4f,%i,%.lf,%i,%.4f,%d\n",
             p.header.week, p.header.seconds, p.code, p.lat, p.lon, p.height, p.sdLat, p.sdLon, p.sdHeight,
             p.sats[0], p.sats[1], p.sats[2], p.sats[3], p.diffAge, p.solAge, p.signal.l1, p.header.idle,
             p.signal.l2, p.undulation, p.station);
}

// The classic rows of the four best-position logs.
void extractBestPosFamily(std::string_view name, const char* text, std::FILE* table, bool flush) {
    // Shares parse and row with ExtractBestPos but touches no extraction state and writes no plane
    // coordinates.
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs(name)) return;
    BestPosLine p;
    if (!parseBestPos(line, kBestPosTypes, p)) return;
    writeBestPosRow(table, p);
    // Pushes the row out of the stream buffer at once, so it can be read from the file while
    // extraction is still running.
    if (flush) std::fflush(table);
}

}  // namespace

// Writes the row first, then updates the last position, the mean sums and the plane table, each
// under its own condition. A line rejected by parseBestPos reaches none of them.
void ExtractBestPos(const char* text, std::FILE* table, std::FILE* planeTable, int /*variant*/) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("BESTPOSA")) return;
    BestPosLine p;
    if (!parseBestPos(line, kBestPosTypes, p)) return;
    writeBestPosRow(table, p);

    ExtractionState& state = TheExtractionState();
    // An "INSUFFICIENT..." line leaves the last stored position as it was.
    if (p.storable) {
        state.LastBestPosition = {p.lat, p.lon, p.height, p.header.seconds, p.header.week};
    }
    // Only L1_INT, NARROW_INT and FIXEDPOS solutions enter the mean; WIDE_INT, code 49, does not.
    if (p.code == 50 || p.code == 48 || p.code == 51) {
        state.PositionMeanSums[PositionKind::BestPos].Add(p.lat, p.lon, p.height);
    }
    // Zero is also the latitude of a line that supplied none, so such a line gives no plane row.
    if (p.lat > 0 && planeTable != nullptr) {
        double easting = 0, northing = 0;
        BlhToGauss(kWgs84SemiMajorAxis, kWgs84Flattening, p.lat, p.lon, 0.0, easting, northing, 3);
        WriteRow(planeTable, "%.3f, %.3f, %.3f\n", p.header.seconds, easting, northing);
    }
}

void ExtractBestPos1(const char* line, std::FILE* table, int /*variant*/) {
    extractBestPosFamily("BESTPOS1A", line, table, false);
}

void ExtractBestPos2(const char* line, std::FILE* table, int /*variant*/) {
    extractBestPosFamily("BESTPOS2A", line, table, false);
}

// The only one of these forms that asks for a flush after each row.
void ExtractBestPosBase2(const char* line, std::FILE* table, int /*variant*/) {
    extractBestPosFamily("BESTPOSBASE2A", line, table, true);
}

// Does its own short parse instead of calling parseBestPos. It has no test for code 0, so a line
// with an unlisted type is written too.
void ExtractBestGnssPos(const char* text, std::FILE* table) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("BESTGNSSPOSA")) return;
    if (solutionbody::unknownInFirst100(line)) return;
    const solutionbody::Header h = solutionbody::walkHeader(line, solutionbody::kIdle);
    const char* end = line.end;
    const char* body = solutionbody::bodyStart(line);
    // Kept when the line has no body; otherwise the status part replaces it and the type part is
    // added.
    int code = 100;
    double lat = 0, lon = 0, b5 = 0, b6 = 0;
    if (body != nullptr) {
        const char* type;
        const char* b3;
        code = solutionbody::statusPart(body, end, type);
        code += solutionbody::typePart(type, end, kBestGnssPosTypes, b3);
        textread::Reader(b3, end).f64(lat).ch(',').f64(lon).ch(',').f64(b5).ch(',').f64(b6);
    }
    // The last column is the sum of the height and undulation fields, as in the BESTPOSA row.
    WriteRow(table, "%i,%.3f,%i,%.11f,%.11f,%.4f\n", h.week, h.seconds, code, lat, lon, b5 + b6);
}

// The body holds two solutions, position and then velocity, each with a status, a type and three
// components. Each gets its own code, and neither code can suppress the row.
void ExtractBestXyz(const char* text, std::FILE* table, int variant) {
    if (table == nullptr) return;
    const Line line = solutionbody::lineOf(text);
    if (!line.nameIs("BESTXYZA") && !line.nameIs("BESTXYZH")) return;
    if (solutionbody::unknownInFirst100(line)) return;
    const solutionbody::Header h = solutionbody::walkHeader(line, solutionbody::kIdle);
    const char* end = line.end;
    const char* body = solutionbody::bodyStart(line);
    int positionCode = 100;
    int velocityCode = 100;
    double x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0;
    if (body != nullptr) {
        const char* type;
        const char* px;
        positionCode = solutionbody::statusPart(body, end, type);
        positionCode += solutionbody::typePart(type, end, kBestXyzPositionTypes, px);
        textread::Reader(px, end).f64(x).ch(',').f64(y).ch(',').f64(z);
        // The velocity status follows X, Y, Z and their deviations.
        const char* velocityStatus = px;
        // Counts from the X field, so the pointer lands on the velocity status whatever the reader
        // above managed to read.
        textread::SkipFields(velocityStatus, end, 6);
        const char* velocityType;
        const char* pvx;
        velocityCode = solutionbody::statusPart(velocityStatus, end, velocityType);
        // Velocity types have their own table, as DOPPLER_VELOCITY is missing from the position
        // table.
        velocityCode += solutionbody::typePart(velocityType, end, kBestXyzVelocityTypes, pvx);
        textread::Reader(pvx, end).f64(vx).ch(',').f64(vy).ch(',').f64(vz);
    }
    // The caller's variant is copied unchanged into the last column; it has no influence on the
    // parse.
    WriteRow(table, "%i,%.3f,%i,%.4lf,%.4lf,%.4lf,%i,%.4lf,%.4lf,%.4lf,%d\n", h.week, h.seconds, positionCode,
             x, y, z, velocityCode, vx, vy, vz, variant);
}
