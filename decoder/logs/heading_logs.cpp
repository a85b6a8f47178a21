// HEADING ("#HEADINGA", id 971) and HEADING2 ("#HEADING2A", id 1335) logs: a
// two-antenna baseline solution behind a form-B header. The two differ only in
// the message id of the header.
#include <cstring>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

int parseHeadingBody(const char* text, int32_t length, void* record, uint16_t id) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    HeadingRecord r{};
    scanHeaderB(line, r.header);  // a short header keeps its starting values
    r.header.messageId = id;
    r.header.messageLength = 44;
    const char* semi = semicolon(line);
    if (semi == nullptr) return kLogRefused;

    // ";%[^,],%[^,],%f,%f,%f,%f,%f,%f," "\"id\"" ",%d,%d,%d,%d,%d,%02d,%d,%x";
    // the scan stops at the first value that does not convert.
    TextScan s(semi, line.data() + line.size());
    char status[kLogWordBytes] = {};
    char type[kLogWordBytes] = {};
    char station[kLogWordBytes] = {};
    s.lit(';');
    s.set(status, sizeof status, ",");
    s.comma().set(type, sizeof type, ",");
    r.baselineLength = s.comma().f();
    r.heading = s.comma().f();
    r.pitch = s.comma().f();
    r.reserved6 = s.comma().f();
    r.headingSigma = s.comma().f();
    r.pitchSigma = s.comma().f();
    s.comma().lit('"');
    if (s.set(station, sizeof station, "\"")) copyField(r.stationId, sizeof r.stationId, station);
    s.lit('"');
    r.satsTracked = static_cast<uint8_t>(s.comma().d());
    r.satsInSolution = static_cast<uint8_t>(s.comma().d());
    r.satsAboveMask = static_cast<uint8_t>(s.comma().d());
    r.satsAboveMaskMultiFrequency = static_cast<uint8_t>(s.comma().d());
    r.reserved14 = static_cast<uint8_t>(s.comma().d());
    r.extendedStatus = static_cast<uint8_t>(s.comma().d(2));
    r.galileoBdsMask = static_cast<uint8_t>(s.comma().d());
    r.gpsGlonassMask = static_cast<uint8_t>(s.comma().x());

    r.solutionStatus = solStatusFromName(status);
    r.posType = posTypeFromName(type);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace

int parseHeadingLog(const char* text, int32_t length, void* record) {
    return parseHeadingBody(text, length, record, 971);
}

int parseHeading2Log(const char* text, int32_t length, void* record) {
    return parseHeadingBody(text, length, record, 1335);
}

}  // namespace sarnel
