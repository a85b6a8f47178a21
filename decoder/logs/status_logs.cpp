// Antenna status (id 52) and satellite status (id 1194) logs, form-A headers:
// status words turned into numbers.
#include <cstring>
#include <string_view>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

// RSV shares the value 0 with the zero that a fresh record starts with, so a stored 0 does not
// prove that the word RSV was seen.
constexpr LogWord kAntennaPower[] = {{"OFF", 1}, {"SHORT", 2}, {"RSV", 0}, {"ON", 3}};

// System word of a satellite status entry, matched by prefix in this order.
constexpr LogWord kStatusSystems[] = {{"GPS", 0},  {"BEIDOU", 6}, {"GALILEO", 5}, {"GLONASS", 1},
                                      {"SBAS", 2}, {"QZSS", 7},   {"NAVIC", 9}};

// Characters behind the matching prefix do not matter: "GALILEO" and a longer word starting with
// it both give 5. A word that matches no row gives 0, which is also the value of the GPS row.
uint32_t statusSystemFromWord(std::string_view word) {
    for (const LogWord& row : kStatusSystems) {
        if (word.starts_with(row.word)) return row.value;
    }
    return 0;
}

}  // namespace

int parseAntennaLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::A, line)) return kLogRefused;
    // The log is built in a local and copied out at the very end, so the refusals below this line
    // leave record as it is.
    AntennaStatusRecord r{};
    if (scanHeaderA(line, r.header) != 9) return kLogRefused;
    r.header.messageId = 52;
    r.header.messageLength = 16;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    char words[3][kLogWordBytes] = {};
    // set() stops in front of the comma, so lit() has to consume it before the second and third
    // word. An empty field ends the scan: the words from there on stay empty and value becomes 0,
    // yet the log still counts as parsed.
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0) s.lit(',');
        s.set(words[i], sizeof words[i], ",");
    }
    r.value = static_cast<int32_t>(s.comma().d());
    for (size_t i = 0; i < 3; ++i) r.power[i] = lookupWord(kAntennaPower, words[i]);
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

// The count decides how many entries are read. A negative count, one above the
// record's 432 entries, or a body that holds fewer entries than its count is
// refused: the record would otherwise claim entries it does not hold.
int parseSatStatusLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::A, line)) return kLogRefused;
    SatStatusRecord r;
    // The entries array is left uninitialised on purpose of size: the loop fills the first count
    // entries and the final copy takes no more than those.
    std::memset(&r, 0, offsetof(SatStatusRecord, entries));
    if (scanHeaderA(line, r.header) != 9) return kLogRefused;
    r.header.messageId = 1194;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();
    TextScan s(body, end);
    // d() gives 0 for a count that does not convert, which is then handled like a count of zero: a
    // record without entries.
    const int64_t count = s.d();
    if (count < 0 || count > static_cast<int64_t>(kSatStatusMaxEntries)) return kLogRefused;
    r.count = static_cast<uint32_t>(count);
    // Each entry adds 16 bytes to the 4 of the count: 3 entries give 52, and the maximum of 432
    // gives 6916, well within 16 bits.
    r.header.messageLength = static_cast<uint16_t>(16 * count + 4);
    const char* entry = count > 0 ? behindNth(body, end, ',', 1) : nullptr;
    if (count > 0 && entry == nullptr) return kLogRefused;
    for (int64_t i = 0; i < count; ++i) {
        // A new scanner per entry keeps a failed conversion from spoiling the entries behind it;
        // the fields that were not read stay empty or 0.
        TextScan e(entry, end);
        char system[kLogWordBytes] = {};
        char satellite[kLogWordBytes] = {};
        char status[kLogWordBytes] = {};
        e.set(system, sizeof system, ",");
        e.comma().set(satellite, sizeof satellite, ",");
        e.comma().set(status, sizeof status, ",");
        const uint64_t value = e.comma().x(8);
        SatStatusEntry out{};
        out.system = statusSystemFromWord(system);
        const std::string_view sat(satellite);
        // "13+4" gives number 13, since the decimal scan stops at the plus, and numberAfterPlus 4.
        // Without a plus the latter stays 0.
        out.number = static_cast<uint16_t>(TextScan(sat).d());
        const size_t plus = sat.find('+');
        if (plus != std::string_view::npos) out.numberAfterPlus = static_cast<uint16_t>(TextScan(sat.substr(plus + 1)).d());
        out.status = satStatusFromName(status);
        out.value = static_cast<uint32_t>(value);
        std::memcpy(&r.entries[i], &out, sizeof out);
        if (i + 1 < count) {
            // An entry has four fields, so the next one starts behind the fourth comma. Counting
            // commas from the entry's start works even where a field failed to convert. The last
            // entry needs no comma behind it.
            entry = behindNth(entry, end, ',', 4);
            if (entry == nullptr) return kLogRefused;
        }
    }
    std::memcpy(record, &r, offsetof(SatStatusRecord, entries) + sizeof(SatStatusEntry) * r.count);
    return kLogParsed;
}

}  // namespace sarnel
