// RAWIMUX log ("#RAWIMUXA", id 1461): one epoch of raw IMU counts behind a
// form-B header.
#include <cstring>

#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {

int parseRawImuxLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    RawImuxRecord r{};
    scanHeaderB(line, r.header);  // a short header keeps its starting values
    r.header.messageId = 1461;
    r.header.messageLength = 40;
    const char* semi = semicolon(line);
    if (semi == nullptr) return kLogRefused;

    // ";%d,%d,%d,%lf,%08x,%d,%d,%d,%d,%d,%d"; the scan stops at the first value
    // that does not convert.
    TextScan s(semi, line.data() + line.size());
    s.lit(';');
    r.info = static_cast<uint8_t>(s.d());
    r.imuType = static_cast<uint8_t>(s.comma().d());
    r.week = static_cast<uint16_t>(s.comma().d());
    r.seconds = s.comma().lf();
    r.imuStatus = static_cast<uint32_t>(s.comma().x(8));
    for (size_t i = 0; i < 3; ++i) r.accel[i] = static_cast<int32_t>(s.comma().d());
    for (size_t i = 0; i < 3; ++i) r.gyro[i] = static_cast<int32_t>(s.comma().d());
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
