// AGRIC log ("#AGRICA,", id 11276): one long list of numbers behind a form-A
// header, stored in fixed places and widths.
#include <cstring>
#include <iterator>

#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {

// Parses one AGRIC text line into an AgricRecord: openLogText gives the line, scanHeaderA must
// convert nine header values, and one TextScan then walks the body from left to right. The order
// of the reads is the only link between the text and the fields, so a read that is moved or left
// out shifts those behind it. Values collect in a zeroed local record that is copied to the
// caller's memory as the last step, so a refused header or a missing body copies nothing out.
int parseAgricLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::A, line)) return kLogRefused;
    AgricRecord r{};
    if (scanHeaderA(line, r.header, /*signedTimes=*/true) != 9) return kLogRefused;
    r.header.messageId = 11276;
    r.header.messageLength = 232;  // the body holds 228 bytes; the log states 232
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;

    // Field counts are not checked: a short body leaves the rest at 0.
    TextScan s(body, line.data() + line.size());
    char word[kLogWordBytes] = {};
    if (s.set(word, sizeof word, ",")) copyField(r.word, sizeof r.word, word);
    // The loop length comes from the record's own array, and the cast keeps the low eight bits:
    // 256 is stored as 0 and -1 as 255.
    for (size_t i = 0; i < sizeof r.bytes2to13 / sizeof r.bytes2to13[0]; ++i) {
        int64_t v = 0;
        if (s.lit(',') && s.i64(v)) r.bytes2to13[i] = static_cast<uint8_t>(v);
    }
    for (size_t i = 0; i < sizeof r.floats14to29 / sizeof r.floats14to29[0]; ++i) {
        float v = 0;
        if (s.lit(',') && s.f32(v)) r.floats14to29[i] = v;
    }
    for (size_t i = 0; i < sizeof r.doubles30to35 / sizeof r.doubles30to35[0]; ++i) {
        double v = 0;
        if (s.lit(',') && s.f64(v)) r.doubles30to35[i] = v;
    }
    for (size_t i = 0; i < sizeof r.floats36to41 / sizeof r.floats36to41[0]; ++i) {
        float v = 0;
        if (s.lit(',') && s.f32(v)) r.floats36to41[i] = v;
    }
    for (size_t i = 0; i < sizeof r.doubles42to47 / sizeof r.doubles42to47[0]; ++i) {
        double v = 0;
        if (s.lit(',') && s.f64(v)) r.doubles42to47[i] = v;
    }
    int64_t v48 = 0;
    // Read through 64 bits, then cut to the low 32, so 4294967295 is stored as -1.
    if (s.lit(',') && s.i64(v48)) r.int48 = static_cast<int32_t>(v48);
    for (size_t i = 0; i < sizeof r.floats49to53 / sizeof r.floats49to53[0]; ++i) {
        float v = 0;
        if (s.lit(',') && s.f32(v)) r.floats49to53[i] = v;
    }
    for (size_t i = 0; i < sizeof r.bytes54to57 / sizeof r.bytes54to57[0]; ++i) {
        int64_t v = 0;
        if (s.lit(',') && s.i64(v)) r.bytes54to57[i] = static_cast<uint8_t>(v);
    }
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
