// Ephemeris logs with a form-B header: GPS (id 7), GLONASS (723) and Galileo
// (1122). Values pass through as the text gives them; every body value is
// required.
#include <cstring>
#include <string_view>

#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

// Reads GPS, GLONASS and Galileo ephemeris lines into fixed records. The three parsers share
// openEphemeris, which opens the line, scans the header, then stamps the id and length over
// whatever the scan stored, and returns the start of the body. Its null result stands both for a
// refused text and for a line without a body. Each parser then reads its fields in text order with
// one TextScan, whose count of converted values must match the full number before the local record
// is copied to the caller.
template <typename Record>
const char* openEphemeris(const char* text, int32_t length, void* record, Record& r, uint16_t id,
                          uint16_t messageLength, std::string_view& line) {
    if (!openLogText(text, length, record, HeaderForm::B, line)) return nullptr;
    scanHeaderB(line, r.header);  // a short header keeps its starting values
    r.header.messageId = id;
    r.header.messageLength = messageLength;
    return bodyStart(line);
}

constexpr size_t kFlagBytes = 16;  // the Galileo flags: at most 15 characters

// The match is exact and has no error result: "true", "FALSE" and an empty word give 0 alike.
uint32_t isTrue(const char* word) { return std::string_view(word) == "TRUE" ? 1u : 0u; }

}  // namespace

int parseGpsEphemLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    GpsEphemRecord r{};
    // Id 0 is only a placeholder, because more than one log name reaches this parser and the name
    // in the line settles the id below.
    const char* body = openEphemeris(text, length, record, r, 0, 224, line);
    if (body == nullptr) return kLogRefused;
    // A text without #GPSEPHEM gets 111. A #PWTGPSEPH line is such a case: the name table sends it
    // here under id 7 as well, but its header says 111.
    r.header.messageId = textHas(line, "#GPSEPHEM") ? 7 : 111;
    TextScan s(body, line.data() + line.size());
    // The first value is read without comma(), since the body starts right at it; the later reads
    // step over their comma first.
    r.prn = static_cast<uint32_t>(s.d());
    r.subframeTow = s.comma().lf();
    r.health = static_cast<uint32_t>(s.comma().d());
    r.iode1 = static_cast<uint32_t>(s.comma().d());
    r.iode2 = static_cast<uint32_t>(s.comma().d());
    r.week = static_cast<uint32_t>(s.comma().d());
    r.zWeek = static_cast<uint32_t>(s.comma().d());
    r.toe = s.comma().lf();
    r.semiMajorAxis = s.comma().lf();
    r.meanMotionDiff = s.comma().lf();
    r.meanAnomaly = s.comma().lf();
    r.eccentricity = s.comma().lf();
    r.argPerigee = s.comma().lf();
    r.cuc = s.comma().lf();
    r.cus = s.comma().lf();
    r.crc = s.comma().lf();
    r.crs = s.comma().lf();
    r.cic = s.comma().lf();
    r.cis = s.comma().lf();
    r.inclination = s.comma().lf();
    r.inclinationRate = s.comma().lf();
    r.rightAscension = s.comma().lf();
    r.rightAscensionRate = s.comma().lf();
    r.iodc = static_cast<uint32_t>(s.comma().d());
    // Blanks may stand between this comma and the value. Skipping them converts nothing, so it
    // does not add to the count of 32.
    s.comma().ws();
    r.toc = s.lf();
    r.groupDelay = s.comma().lf();
    r.clockBias = s.comma().lf();
    r.clockDrift = s.comma().lf();
    r.clockDriftRate = s.comma().lf();
    char flag[kLogWordBytes] = {};
    s.comma().set(flag, sizeof flag, ",");
    r.correctedMeanMotion = s.comma().lf();
    r.userRangeAccuracy = s.comma().lf();
    // 24 values up to iodc, 5 clock values, the flag word and 2 closing values make 32. A line
    // that ends after the flag stops at 30 and is refused before anything is copied to the caller.
    if (s.count() != 32) return kLogRefused;
    r.antiSpoofing = isTrue(flag);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

int parseGloEphemerisLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    GloEphemerisRecord r{};
    const char* body = openEphemeris(text, length, record, r, 723, 144, line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    // The casts in this parser keep the low bits that fit the field: 65537 in a 16-bit field is
    // stored as 1, and 256 in an 8-bit field as 0.
    r.slotOffset = static_cast<uint16_t>(s.d());
    r.frequencyOffset = static_cast<uint16_t>(s.comma().d());
    r.satelliteType = static_cast<uint8_t>(s.comma().d());
    r.reserved4 = static_cast<uint8_t>(s.comma().d());
    r.referenceWeek = static_cast<uint16_t>(s.comma().d());
    r.referenceTime = static_cast<uint32_t>(s.comma().d());
    r.timeOffset = static_cast<uint32_t>(s.comma().d());
    r.calendarDay = static_cast<uint16_t>(s.comma().d());
    r.reserved9 = static_cast<uint8_t>(s.comma().d());
    r.reserved10 = static_cast<uint8_t>(s.comma().d());
    r.issue = static_cast<uint32_t>(s.comma().d());
    r.health = static_cast<uint32_t>(s.comma().d());
    for (size_t i = 0; i < 3; ++i) r.position[i] = s.comma().lf();
    for (size_t i = 0; i < 3; ++i) r.velocity[i] = s.comma().lf();
    r.lunisolarAcceleration[0] = s.comma().lf();
    r.lunisolarAcceleration[1] = s.comma().lf();
    // The third component is read apart from the first two because blanks may stand in front of
    // it.
    s.comma().ws();
    r.lunisolarAcceleration[2] = s.lf();
    r.clockCorrection = s.comma().lf();
    r.signalTimeDifference = s.comma().lf();
    r.frequencyCorrection = s.comma().lf();
    r.frameTime = static_cast<uint32_t>(s.comma().d());
    r.technologicalP = static_cast<uint32_t>(s.comma().d());
    r.accuracyIndex = static_cast<uint32_t>(s.comma().d());
    r.ageOfData = static_cast<uint32_t>(s.comma().d());
    r.flags = static_cast<uint32_t>(s.comma().d());
    // 12 whole numbers, 3 position, 3 velocity and 3 acceleration values, 3 clock values and 5
    // closing whole numbers make 29.
    if (s.count() != 29) return kLogRefused;
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

int parseGalEphemerisLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    GalEphemerisRecord r{};
    const char* body = openEphemeris(text, length, record, r, 1122, 220, line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    char fnav[kFlagBytes] = {};
    char inav[kFlagBytes] = {};
    r.satelliteId = static_cast<uint32_t>(s.d());
    // Both flags stay words until the count has been checked, so 0 or 1 is only set for a complete
    // line. The words themselves count as values 2 and 3.
    s.comma().set(fnav, sizeof fnav, ",");
    s.comma().set(inav, sizeof inav, ",");
    r.e1bHealth = static_cast<uint8_t>(s.comma().d());
    r.e5aHealth = static_cast<uint8_t>(s.comma().d());
    r.e5bHealth = static_cast<uint8_t>(s.comma().d());
    r.e1bValidity = static_cast<uint8_t>(s.comma().d());
    r.e5aValidity = static_cast<uint8_t>(s.comma().d());
    r.e5bValidity = static_cast<uint8_t>(s.comma().d());
    r.sisa = static_cast<uint8_t>(s.comma().d());
    r.reserved11 = static_cast<uint8_t>(s.comma().d());
    r.issueOfData = static_cast<uint32_t>(s.comma().d());
    r.toe = static_cast<uint32_t>(s.comma().d());
    r.sqrtA = s.comma().lf();
    r.meanMotionDiff = s.comma().lf();
    r.meanAnomaly = s.comma().lf();
    r.eccentricity = s.comma().lf();
    r.argPerigee = s.comma().lf();
    for (size_t i = 0; i < 6; ++i) r.harmonics[i] = s.comma().lf();
    r.inclination = s.comma().lf();
    r.inclinationRate = s.comma().lf();
    r.rightAscension = s.comma().lf();
    r.rightAscensionRate = s.comma().lf();
    // The two clock sets follow one another, each a reference time and three terms: values 29 to
    // 32 fill the fnav set and 33 to 36 the inav set, which leaves 37 and 38 for the group delays.
    r.fnavToc = static_cast<uint32_t>(s.comma().d());
    for (size_t i = 0; i < 3; ++i) r.fnavClock[i] = s.comma().lf();
    r.inavToc = static_cast<uint32_t>(s.comma().d());
    for (size_t i = 0; i < 3; ++i) r.inavClock[i] = s.comma().lf();
    r.bgdE1E5a = s.comma().lf();
    r.bgdE1E5b = s.comma().lf();
    // 13 values up to toe, 5 orbit values, 6 harmonics, 4 angles and rates, 8 clock values and 2
    // delays make 38. A field added to the reads above must raise this number too.
    if (s.count() != 38) return kLogRefused;
    r.fnavReceived = isTrue(fnav);
    r.inavReceived = isTrue(inav);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
