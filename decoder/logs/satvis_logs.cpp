// Satellite visibility logs, form-B headers: SATVIS ("#SATVISA", id 48), all
// systems in one list, and SATVIS2 ("#SATVIS2A,", id 1043), one system per log.
#include <cstring>
#include <string_view>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

// Maps the system word of a SATVIS2 log to the code stored in the record. The codes are output
// values, not positions in the table: GALILEO is the fourth entry but has code 5.
constexpr LogWord kSatVisSystem[] = {{"GPS", 0},  {"GLONASS", 1}, {"SBAS", 2}, {"GALILEO", 5},
                                     {"BD2", 6},  {"QZSS", 7},    {"NAVIC", 9}};

// The match is exact, so "true" or an empty word gives 0.
uint32_t isTrue(const char* word) { return std::string_view(word) == "TRUE" ? 1u : 0u; }

const char* openSatVis(const char* text, int32_t length, void* record, LogHeader28& header, std::string_view& line) {
    if (!openLogText(text, length, record, HeaderForm::B, line)) return nullptr;
    // All nine header values are required here, so a short header refuses the log.
    if (scanHeaderB(line, header) != 9) return nullptr;
    return bodyStart(line);
}

}  // namespace

// Refused besides the common checks: an entry without all its values, a count
// that is negative or above the record's entries, and a body with fewer entries
// than its count.
int parseSatVisLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    SatVisLogRecord r;
    // Only the part before the entries is cleared, and this must come before openSatVis, which
    // fills the header inside it. Entries need no clearing, because the final copy ends behind the
    // last one stored.
    std::memset(&r, 0, offsetof(SatVisLogRecord, entries));
    const char* body = openSatVis(text, length, record, r.header, line);
    if (body == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();
    r.header.messageId = 48;

    // "%[^,],%[^,],%d," (not checked for its count)
    TextScan s(body, end);
    char flag1[kLogWordBytes] = {};
    char flag2[kLogWordBytes] = {};
    s.set(flag1, sizeof flag1, ",");
    s.comma().set(flag2, sizeof flag2, ",");
    const uint32_t n = static_cast<uint32_t>(s.comma().d());  // taken as unsigned
    // This one test also catches negative counts: -1 becomes 4294967295. It must precede the loop,
    // which uses n to index the entries.
    if (n > kSatVisMaxEntries) return kLogRefused;
    r.flag1 = isTrue(flag1);
    r.flag2 = isTrue(flag2);
    r.count = n;
    // An entry takes 40 bytes (2 + 2 + 4 + 4*8), and the two flags and the count take 12. Two
    // entries give 92.
    r.header.messageLength = static_cast<uint16_t>(n * 40 + 12);

    // The third comma ends the fixed part, so the first entry starts right behind it. An empty
    // list needs no such comma.
    const char* at = n > 0 ? behindNth(body, end, ',', 3) : nullptr;
    if (n > 0 && at == nullptr) return kLogRefused;
    for (uint32_t i = 0; i < n; ++i) {
        // "%d,%d,%d,%lf,%lf,%lf,%lf"
        TextScan e(at, end);
        // Not initialised, so every field has to be assigned below before the entry is stored.
        SatVisEntry entry;
        entry.number1 = static_cast<uint16_t>(e.d());
        entry.number2 = static_cast<uint16_t>(e.comma().d());
        entry.value = static_cast<int32_t>(e.comma().d());
        entry.elevation = e.comma().lf();
        entry.azimuth = e.comma().lf();
        entry.real3 = e.comma().lf();
        entry.real4 = e.comma().lf();
        // Each entry has its own scanner, so the count covers this entry alone.
        if (e.count() != 7) return kLogRefused;
        r.entries[i] = entry;
        // Seven commas lead from one entry to the next. The last entry is skipped because no comma
        // has to follow it.
        if (i + 1 < n) {
            at = behindNth(at, end, ',', 7);
            if (at == nullptr) return kLogRefused;
        }
    }
    // The 28 header bytes plus the message length cover just the used entries: 28 + 92 = 120 for
    // two.
    std::memcpy(record, &r, 28 + static_cast<size_t>(r.header.messageLength));
    return kLogParsed;
}

// Works like parseSatVisLog, but the system is named once in front of the list, and each entry
// gives its satellite as a word that is split into two numbers.
int parseSatVis2Log(const char* text, int32_t length, void* record) {
    std::string_view line;
    SatVis2LogRecord r;
    std::memset(&r, 0, offsetof(SatVis2LogRecord, entries));
    const char* body = openSatVis(text, length, record, r.header, line);
    if (body == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();
    r.header.messageId = 1043;

    // "%[^,],%[^,],%[^,],%d," (not checked for its count)
    TextScan s(body, end);
    char system[kLogWordBytes] = {};
    char flag1[kLogWordBytes] = {};
    char flag2[kLogWordBytes] = {};
    s.set(system, sizeof system, ",");
    s.comma().set(flag1, sizeof flag1, ",");
    s.comma().set(flag2, sizeof flag2, ",");
    const uint32_t n = static_cast<uint32_t>(s.comma().d());  // taken as unsigned
    if (n > kSatVis2MaxEntries) return kLogRefused;
    r.system = lookupWord(kSatVisSystem, system);
    r.flag1 = isTrue(flag1);
    r.flag2 = isTrue(flag2);
    r.count = n;
    // The fixed part is 16 bytes here, as the system code comes on top of the two flags and the
    // count. Three entries give 136.
    r.header.messageLength = static_cast<uint16_t>(n * 40 + 16);

    // Four commas, one more than in SATVIS, because of the leading system word.
    const char* at = n > 0 ? behindNth(body, end, ',', 4) : nullptr;
    if (n > 0 && at == nullptr) return kLogRefused;
    for (uint32_t i = 0; i < n; ++i) {
        // "%[^,],%d,%lf,%lf,%lf,%lf"
        TextScan e(at, end);
        char satellite[kLogWordBytes] = {};
        SatVisEntry entry;
        e.set(satellite, sizeof satellite, ",");
        entry.value = static_cast<int32_t>(e.comma().d());
        entry.elevation = e.comma().lf();
        entry.azimuth = e.comma().lf();
        entry.real3 = e.comma().lf();
        entry.real4 = e.comma().lf();
        // Six values, not seven: the satellite word counts once although it yields both number
        // fields.
        if (e.count() != 6) return kLogRefused;
        const std::string_view sat(satellite);
        // The number in front goes to number2 and the one behind the plus sign to number1: "13+4"
        // gives 13 and 4.
        entry.number2 = static_cast<uint16_t>(TextScan(sat).d());
        const size_t plus = sat.find('+');
        // Without a plus sign number1 is 0, so "13" gives 13 and 0.
        entry.number1 = plus == std::string_view::npos ? 0 : static_cast<uint16_t>(TextScan(sat.substr(plus + 1)).d());
        r.entries[i] = entry;
        if (i + 1 < n) {
            at = behindNth(at, end, ',', 6);
            if (at == nullptr) return kLogRefused;
        }
    }
    std::memcpy(record, &r, 28 + static_cast<size_t>(r.header.messageLength));
    return kLogParsed;
}

}  // namespace sarnel
