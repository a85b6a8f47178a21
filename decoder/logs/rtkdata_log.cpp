// RTKDATA log (id 215): the state of the RTK solution and a list of entries
// behind a form-B header.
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
constexpr NameId kRtkDataIds[] = {
    {"#RTKDATAA", 215}, {"#RTKDATAMA", 6013}, {"#RTKDATACA", 6014}, {"#RTKDATABASE2A", 2102}};

constexpr uint32_t kModeHnav = 5;

}  // namespace

// Refused: the common checks, a fixed body without all 30 values, an entry
// without its three values, a count below 0 or above the record's 66 entries,
// and a body with fewer entries than its count.
int parseRtkDataLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    RtkDataRecord r{};
    scanHeaderB(line, r.header);  // a short header keeps its starting values
    for (const NameId& n : kRtkDataIds) {
        if (textHas(line, n.name)) {
            r.header.messageId = n.id;
            break;
        }
    }
    if (textHas(line, "#RTKDATABASE2")) r.header.messageId = 2102;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();

    // "%[^,],%[^,],%08x,%d,%d,%d,%d,%d,%02x,%02x,%02x,%[^,],%d," whitespace
    // "%f x 9,%lf x 3,%f x 3,%d,%d"
    TextScan s(body, end);
    char status[kLogWordBytes] = {};
    char type[kLogWordBytes] = {};
    char mode[kLogWordBytes] = {};
    s.set(status, sizeof status, ",");
    s.comma().set(type, sizeof type, ",");
    r.statusWord = static_cast<uint32_t>(s.comma().x(8));
    for (size_t i = 0; i < 5; ++i) r.counts[i] = static_cast<uint8_t>(s.comma().d());
    for (size_t i = 0; i < 3; ++i) r.masks[i] = static_cast<uint8_t>(s.comma().x(2));
    s.comma().set(mode, sizeof mode, ",");
    r.value13 = static_cast<int32_t>(s.comma().d());
    s.comma().ws();
    for (size_t i = 0; i < 9; ++i) r.reals14to22[i] = i == 0 ? s.f() : s.comma().f();
    for (size_t i = 0; i < 3; ++i) r.reals23to25[i] = s.comma().lf();
    for (size_t i = 0; i < 3; ++i) r.reals26to28[i] = s.comma().f();
    r.value29 = static_cast<int32_t>(s.comma().d());
    const int64_t n = s.comma().d();
    if (s.count() != 30) return kLogRefused;
    if (n < 0 || n > kRtkDataMaxEntries) return kLogRefused;
    r.entryCount = static_cast<int32_t>(n);
    r.solutionStatus = solStatusFromName(status);
    r.posType = posTypeFromName(type);
    r.mode = std::string_view(mode) == "HNAV" ? kModeHnav : 0;
    r.header.messageLength = static_cast<uint16_t>((n + 9) * 12);

    const char* at = n > 0 ? behindNth(body, end, ',', 30) : nullptr;
    if (n > 0 && at == nullptr) return kLogRefused;
    for (int64_t j = 0; j < n; ++j) {
        TextScan e(at, end);
        char word[kLogWordBytes] = {};
        RtkDataEntry entry{};
        entry.value = static_cast<int32_t>(e.d());
        e.comma().set(word, sizeof word, ",");
        entry.real = e.comma().f();
        if (e.count() != 3) return kLogRefused;
        entry.solutionType = solTypeFromName(word);
        r.entries[j] = entry;
        if (j + 1 < n) {
            at = behindNth(at, end, ',', 3);
            if (at == nullptr) return kLogRefused;
        }
    }
    std::memcpy(record, &r, 28 + static_cast<size_t>(r.header.messageLength));
    return kLogParsed;
}

}  // namespace sarnel
