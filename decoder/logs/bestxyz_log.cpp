// BESTXYZ log ("#BESTXYZA", id 241): best position and velocity in Earth-
// centred, Earth-fixed coordinates behind a form-B header.
#include <cstring>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {

int parseBestXyzLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    BestXyzRecord r{};
    scanHeaderB(line, r.header);  // a short header keeps its starting values
    r.header.messageId = 241;
    r.header.messageLength = 112;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;

    // The scan stops at the first value that does not convert; every field
    // behind it keeps 0.
    TextScan s(body, line.data() + line.size());
    char posStatus[kLogWordBytes] = {};
    char posType[kLogWordBytes] = {};
    char velStatus[kLogWordBytes] = {};
    char velType[kLogWordBytes] = {};
    s.set(posStatus, sizeof posStatus, ",");
    s.comma().set(posType, sizeof posType, ",");
    for (size_t i = 0; i < 3; ++i) r.position[i] = s.comma().lf();
    for (size_t i = 0; i < 3; ++i) r.positionSigma[i] = s.comma().f();
    s.comma().set(velStatus, sizeof velStatus, ",");
    s.comma().set(velType, sizeof velType, ",");
    for (size_t i = 0; i < 3; ++i) r.velocity[i] = s.comma().lf();
    for (size_t i = 0; i < 3; ++i) r.velocitySigma[i] = s.comma().f();
    s.comma().lit('"');
    s.skipSet(",");  // the rest of the station id, dropped
    r.velocityLatency = s.comma().f();
    r.differentialAge = s.comma().f();
    r.solutionAge = s.comma().f();
    r.satsTracked = static_cast<uint8_t>(s.comma().d());
    r.satsInSolution = static_cast<uint8_t>(s.comma().d());
    r.satsL1 = static_cast<uint8_t>(s.comma().d());
    r.satsMultiFrequency = static_cast<uint8_t>(s.comma().d());
    r.reserved = static_cast<uint8_t>(s.comma().d());
    r.extendedStatus = static_cast<uint8_t>(s.comma().x(2));
    r.galileoBdsMask = static_cast<uint8_t>(s.comma().x());
    r.gpsGlonassMask = static_cast<uint8_t>(s.comma().x(2));

    r.posSolutionStatus = solStatusFromName(posStatus);
    r.posType = posTypeFromName(posType);
    r.velSolutionStatus = solStatusFromName(velStatus);
    r.velType = posTypeFromName(velType);
    std::memcpy(r.stationId, "0000", 4);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
