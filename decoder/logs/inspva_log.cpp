// INSPVA log ("#INSPVAA,", id 507): the inertial navigation solution of one
// epoch behind a form-B header.
#include <cstring>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

constexpr LogWord kInsStatus[] = {
    {"INS_INACTIVE", 0},          {"INS_ALIGNING", 1},          {"INS_HIGH_VARIANCE", 2},
    {"INS_SOLUTION_GOOD", 3},     {"INS_SOLUTION_FREE", 6},     {"INS_ALIGNMENT_COMPLETE", 7},
    {"DETERMINING_ORIENTATION", 8}, {"WAITING_INITIALPOS", 9},
};

}  // namespace

int parseInsPvaLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    InsPvaLogRecord r{};
    scanHeaderB(line, r.header);  // a short header keeps its starting values
    r.header.messageId = 507;
    r.header.messageLength = 88;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;

    // "%d,%lf x 10,%[^*]"; the status runs from the last comma to the "*".
    TextScan s(body, line.data() + line.size());
    r.week = static_cast<uint32_t>(s.d());
    r.seconds = s.comma().lf();
    r.latitude = s.comma().lf();
    r.longitude = s.comma().lf();
    r.height = s.comma().lf();
    r.northVelocity = s.comma().lf();
    r.eastVelocity = s.comma().lf();
    r.upVelocity = s.comma().lf();
    r.roll = s.comma().lf();
    r.pitch = s.comma().lf();
    r.azimuth = s.comma().lf();
    char status[kLogWordBytes] = {};
    s.comma().set(status, sizeof status, "*");
    r.insStatus = lookupWord(kInsStatus, status);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
