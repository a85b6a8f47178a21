// Position (BESTPOS family), velocity (BESTVEL family) and DOP (PSRDOP family)
// logs, form-B headers. Within a family the members share the layout and
// differ in the message id that the log's name gives the header.
#include <cstring>
#include <string_view>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

struct NameId {
    std::string_view name;
    uint16_t id;
};
// The first name that occurs anywhere in the text gives the header's id.
constexpr NameId kPositionIds[] = {{"#PSRPOSA", 47},       {"#BESTPOSA", 42},  {"#MATCHEDPOSA", 96},
                                   {"#MATCHEDPOSHA", 6006}, {"#TDIFPOSA", 57026}, {"#RTKPOSBASE2A", 2099}};
constexpr NameId kVelocityIds[] = {
    {"#PSRVELA", 100}, {"#BESTVELA", 99}, {"#TDIFVELA", 57027}, {"#RTKVELBASE2A", 2100}};
constexpr NameId kDopIds[] = {
    {"#PSRDOPA", 174}, {"#PSRDOP2A", 2059}, {"#PSRDOPBASE2A", 214}, {"#RTKDOPBASE2A", 2103}};

template <size_t N>
uint16_t idByName(std::string_view text, const NameId (&table)[N]) {
    for (const NameId& n : table) {
        if (textHas(text, n.name)) return n.id;
    }
    return 0;
}

// Form-B opening shared by the three: argument checks, "*" position, CRC, the
// header (a short one keeps its starting values) and the ";".
const char* openSolutionLog(const char* text, int32_t length, void* record, LogHeader28& header,
                            std::string_view& line) {
    if (!openLogText(text, length, record, HeaderForm::B, line)) return nullptr;
    scanHeaderB(line, header);
    return semicolon(line);
}

}  // namespace

int parseBestPosLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    BestPosRecord r{};
    const char* semi = openSolutionLog(text, length, record, r.header, line);
    if (semi == nullptr) return kLogRefused;
    r.header.messageId = idByName(line, kPositionIds);
    r.header.messageLength = 72;
    const char* end = line.data() + line.size();

    // ";%[^,],%[^,],%lf,%lf,%lf,%f,%[^,],%f,%f,%f,\"%[^\"]\"": the station id
    // goes straight into its four characters (cut when longer); an empty id
    // stops this scan.
    TextScan s(semi, end);
    char status[kLogWordBytes] = {};
    char type[kLogWordBytes] = {};
    char datum[kLogWordBytes] = {};
    char station[kLogWordBytes] = {};
    s.lit(';');
    s.set(status, sizeof status, ",");
    s.comma().set(type, sizeof type, ",");
    r.latitude = s.comma().lf();
    r.longitude = s.comma().lf();
    r.height = s.comma().lf();
    r.undulation = s.comma().f();
    s.comma().set(datum, sizeof datum, ",");
    r.latitudeSigma = s.comma().f();
    r.longitudeSigma = s.comma().f();
    r.heightSigma = s.comma().f();
    s.comma().lit('"');
    if (s.set(station, sizeof station, "\"")) copyField(r.stationId, sizeof r.stationId, station);
    r.solutionStatus = solStatusFromName(status);
    r.posType = posTypeFromName(type);
    r.datum = datumFromName(datum);

    // From the comma behind the closing quote: ",%f,%f,%d,%d,%d,%d,%d,%x,%02x,%02x".
    // A text without a double quote or without a comma behind it leaves these
    // fields 0.
    const char* quote = static_cast<const char*>(std::memchr(line.data(), '"', line.size()));
    const char* after = quote == nullptr ? nullptr : static_cast<const char*>(std::memchr(quote, ',', end - quote));
    if (after != nullptr) {
        TextScan t(after, end);
        r.differentialAge = t.comma().f();
        r.solutionAge = t.comma().f();
        r.satsTracked = static_cast<uint8_t>(t.comma().d());
        r.satsInSolution = static_cast<uint8_t>(t.comma().d());
        r.satsL1 = static_cast<uint8_t>(t.comma().d());
        r.satsMultiFrequency = static_cast<uint8_t>(t.comma().d());
        const int64_t reserved = t.comma().d();
        const int64_t extended = static_cast<int64_t>(t.comma().x());
        r.galileoBdsMask = static_cast<uint8_t>(t.comma().x(2));
        r.gpsGlonassMask = static_cast<uint8_t>(t.comma().x(2));
        // Both bytes are kept when either value fits a byte, neither otherwise.
        if (static_cast<int32_t>(reserved) < 256 || static_cast<int32_t>(extended) < 256) {
            r.reserved = static_cast<uint8_t>(reserved);
            r.extendedStatus = static_cast<uint8_t>(extended);
        }
    }
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

int parseBestVelLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    BestVelRecord r{};
    const char* semi = openSolutionLog(text, length, record, r.header, line);
    if (semi == nullptr) return kLogRefused;
    r.header.messageId = idByName(line, kVelocityIds);
    r.header.messageLength = 44;

    // ";%[^,],%[^,],%f,%f,%lf,%lf,%lf,%d"
    TextScan s(semi, line.data() + line.size());
    char status[kLogWordBytes] = {};
    char type[kLogWordBytes] = {};
    s.lit(';');
    s.set(status, sizeof status, ",");
    s.comma().set(type, sizeof type, ",");
    r.latency = s.comma().f();
    r.age = s.comma().f();
    r.horizontalSpeed = s.comma().lf();
    r.trackOverGround = s.comma().lf();
    r.verticalSpeed = s.comma().lf();
    const uint32_t n = static_cast<uint32_t>(s.comma().d());
    r.lastValue = (n / 100000u) * 65536u + n % 100000u;
    r.solutionStatus = solStatusFromName(status);
    r.velType = posTypeFromName(type);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

// A satellite count above the record's 66, a negative one, and a list with
// fewer numbers than its count are refused.
int parsePsrDopLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    PsrDopRecord r{};
    const char* semi = openSolutionLog(text, length, record, r.header, line);
    if (semi == nullptr) return kLogRefused;
    r.header.messageId = idByName(line, kDopIds);
    const char* end = line.data() + line.size();

    // ";%f,%f,%f,%f,%f,%f,%ld"
    TextScan s(semi, end);
    s.lit(';');
    for (size_t i = 0; i < 6; ++i) r.values[i] = i == 0 ? s.f() : s.comma().f();
    const int64_t n = s.comma().d();
    if (n < 0 || n > kPsrDopMaxSatellites) return kLogRefused;
    r.satelliteCount = static_cast<int32_t>(n);
    r.header.messageLength = static_cast<uint16_t>((n + 7) * 4);

    const char* at = n > 0 ? behindNth(semi, end, ',', 7) : nullptr;
    if (n > 0 && at == nullptr) return kLogRefused;
    for (int64_t i = 0; i < n; ++i) {
        if (i > 0) {
            at = behindNth(at, end, ',', 1);
            if (at == nullptr) return kLogRefused;
        }
        TextScan e(at, end);
        r.satellites[i] = static_cast<int32_t>(e.d());  // a number that does not convert stays 0
    }
    std::memcpy(record, &r, 28 + static_cast<size_t>(r.header.messageLength));
    return kLogParsed;
}

}  // namespace sarnel
