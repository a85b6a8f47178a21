// TIME log ("#TIMEA", id 101): clock model status, offsets and UTC time behind
// a form-B header.
#include <cstring>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

// The two tables number the same words differently: VALID is 0 here and 1 for UTC, INVALID is 3
// here and 0 there. Each word must be looked up in its own table.
constexpr LogWord kClockStatus[] = {
    {"VALID", 0}, {"CONVERGING", 1}, {"ITERATING", 2}, {"INVALID", 3}, {"ERROR", 4}};
constexpr LogWord kUtcStatus[] = {{"INVALID", 0}, {"VALID", 1}, {"WARNING", 2}};

}  // namespace

int parseTimeLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    TimeLogRecord r{};
    if (scanHeaderB(line, r.header) != 9) return kLogRefused;
    r.header.messageId = 101;
    r.header.messageLength = 44;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;

    // "%[^,],%lf,%lf,%lf,%d,%d,%d,%d,%d,%d,%[^*]": all eleven values required.
    TextScan s(body, line.data() + line.size());
    char clock[kLogWordBytes] = {};
    char utc[kLogWordBytes] = {};
    s.set(clock, sizeof clock, ",");
    for (size_t i = 0; i < 3; ++i) r.offsets[i] = s.comma().lf();
    r.field5 = static_cast<uint32_t>(s.comma().d());
    // The cast keeps the low 8 bits, so a scanned 256 would be stored as 0.
    for (size_t i = 0; i < 4; ++i) r.fields6to9[i] = static_cast<uint8_t>(s.comma().d());
    r.field10 = static_cast<uint32_t>(s.comma().d());
    // This last field ends at the asterisk, so a comma inside it would become part of the word.
    s.comma().set(utc, sizeof utc, "*");
    // One word, three reals, one integer, four small integers, one integer and one word make 11.
    // Values that were not read come back as 0, so this count is what tells them from real zeros.
    if (s.count() != 11) return kLogRefused;
    r.clockStatus = lookupWord(kClockStatus, clock);
    r.utcStatus = lookupWord(kUtcStatus, utc);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
