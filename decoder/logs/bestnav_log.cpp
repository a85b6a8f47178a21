// Navigation solution logs (the BESTNAV family, id 2118): a position block and,
// 21 fields later, a velocity block behind a form-A header.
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
// Tried in this order; the first name found anywhere in the text decides.
constexpr NameId kBestNavIds[] = {
    {"#BESTNAVA", 2118}, {"#BESTNAVHA", 2119}, {"#SPPNAVA", 46},   {"#SPPNAVHA", 2116},
    {"#PPPNAVA", 1026},  {"#ADRNAVA", 142},    {"ADRNAVHA", 2117}, {"BASEPOSA", 49},
};

}  // namespace

int parseBestNavLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::A, line)) return kLogRefused;
    BestNavRecord r{};
    if (scanHeaderA(line, r.header) != 9) return kLogRefused;
    for (const NameId& n : kBestNavIds) {
        if (textHas(line, n.name)) {
            r.header.messageId = n.id;
            break;
        }
    }
    r.header.messageLength = 120;
    const char* semi = semicolon(line);
    if (semi == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();

    // Position block, from the ";" on. None of the scans is checked for its
    // count: fields that are not read stay 0.
    char status[kLogWordBytes] = {};
    char type[kLogWordBytes] = {};
    char datum[kLogWordBytes] = {};
    char station[kLogWordBytes] = {};
    TextScan s(semi, end);
    s.lit(';');
    s.set(status, sizeof status, ",");
    s.comma().set(type, sizeof type, ",");
    for (size_t i = 0; i < 3; ++i) r.position[i] = s.comma().lf();
    r.posReal4 = s.comma().f();
    s.comma().set(datum, sizeof datum, ",");
    for (size_t i = 0; i < 3; ++i) r.posReals8to10[i] = s.comma().f();
    s.comma().lit('"');
    if (s.set(station, sizeof station, "\"")) copyField(r.stationId, sizeof r.stationId, station);
    r.posSolutionStatus = solStatusFromName(status);
    r.posType = posTypeFromName(type);
    r.datum = datumFromName(datum);

    // Behind the quoted text: from the first "," after the text's first double
    // quote. A text without either leaves these fields 0.
    const char* quote = static_cast<const char*>(std::memchr(line.data(), '"', line.size()));
    const char* after = quote == nullptr ? nullptr : static_cast<const char*>(std::memchr(quote, ',', end - quote));
    if (after != nullptr) {
        TextScan t(after, end);
        r.reals12and13[0] = t.comma().f();
        r.reals12and13[1] = t.comma().f();
        for (size_t i = 0; i < 5; ++i) r.counts[i] = static_cast<uint8_t>(t.comma().d());
        for (size_t i = 0; i < 3; ++i) r.hexBytes[i] = static_cast<uint8_t>(t.comma().x(2));
    }

    // Velocity block: 21 fields behind the ";". Fewer commas leave it 0.
    const char* vel = behindNth(semi, end, ',', 21);
    if (vel != nullptr) {
        TextScan v(vel, end);
        char vStatus[kLogWordBytes] = {};
        char vType[kLogWordBytes] = {};
        v.set(vStatus, sizeof vStatus, ",");
        v.comma().set(vType, sizeof vType, ",");
        r.velReals1and2[0] = v.comma().f();
        r.velReals1and2[1] = v.comma().f();
        for (size_t i = 0; i < 3; ++i) r.velDoubles[i] = v.comma().lf();
        r.velReals6and7[0] = v.comma().f();
        r.velReals6and7[1] = v.comma().f();
        r.velSolutionStatus = solStatusFromName(vStatus);
        r.velType = posTypeFromName(vType);
    }
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
