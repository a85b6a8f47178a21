// FWINFO log ("#FWINFOA,", id 11277): the receiver's firmware components, each
// a type word and seven quoted texts, behind a form-B header.
#include <cstring>

#include "decoder/logs/log_enums.h"
#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

constexpr LogWord kComponentTypes[] = {
    {"UNKNOWN", 0},     {"GPSCARD", 1},          {"CONTROLLER", 2},          {"ENCLOSURE", 3},
    {"IMUCARD", 7},     {"DB_HEIGHTMODEL", 0x3A7A0000}, {"DB_USERAPP", 0x3A7A0001},
    {"DB_USERAPPAUTO", 0x3A7A0005},
};

}  // namespace

// A count below 0 or above the record's 8 components, or a body that holds fewer
// components than its count, is refused. A text longer than its field is cut to
// the field (its terminator kept).
int parseFwInfoLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    FirmwareInfoRecord r{};
    if (scanHeaderB(line, r.header) != 9) return kLogRefused;
    r.header.messageId = 11277;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();
    TextScan s(body, end);
    int64_t count = 0;
    if (!s.i64(count)) return kLogRefused;
    if (count < 0 || count > static_cast<int64_t>(kFirmwareMaxComponents)) return kLogRefused;
    r.count = static_cast<uint32_t>(count);
    r.header.messageLength = static_cast<uint16_t>(4 + 364 * count);

    const char* at = count > 0 ? behindNth(body, end, ',', 1) : nullptr;
    if (count > 0 && at == nullptr) return kLogRefused;
    for (int64_t i = 0; i < count; ++i) {
        FirmwareComponent& c = r.components[i];
        TextScan e(at, end);
        char type[kLogWordBytes] = {};
        e.set(type, sizeof type, ",");
        char* texts[7] = {c.text1, c.text2, c.text3, c.text4, c.text5, c.text6, c.text7};
        const size_t sizes[7] = {sizeof c.text1, sizeof c.text2, sizeof c.text3, sizeof c.text4,
                                 sizeof c.text5, sizeof c.text6, sizeof c.text7};
        for (size_t k = 0; k < 7; ++k) {
            e.lit(',') && e.lit('"') && e.set(texts[k], sizes[k], "\"") && e.lit('"');
        }
        c.type = lookupWord(kComponentTypes, type);
        if (i + 1 < count) {
            at = behindNth(at, end, ',', 8);
            if (at == nullptr) return kLogRefused;
        }
    }
    std::memcpy(record, &r, offsetof(FirmwareInfoRecord, components) + sizeof(FirmwareComponent) * r.count);
    return kLogParsed;
}

}  // namespace sarnel
