// Broadcast parameter logs with a form-A header: the BDS ephemeris (id 60015),
// the ionosphere parameters of GPS, BDS and Galileo (60018 to 60020) and their
// UTC parameters (60021 to 60023).
#include <cstring>

#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

// Opens a form-A log: argument checks, CRC, all nine header values, the body.
// Gives the body's scanner start, or nullptr when the text is refused.
const char* openFormA(const char* text, int32_t length, void* record, LogHeader24& header, uint16_t id,
                      uint16_t messageLength, std::string_view& line) {
    // The record pointer serves only the opening checks here. Each parser fills a local image and
    // copies it out in its last step, so no parser writes a half-read log through that pointer
    // itself.
    if (!openLogText(text, length, record, HeaderForm::A, line)) return nullptr;
    // All nine header values are required, so a log with a shortened header is refused before its
    // body is looked at.
    if (scanHeaderA(line, header) != 9) return nullptr;
    // Id and length are set after the scan, so these values stand whatever the scan stored in the
    // two fields.
    header.messageId = id;
    header.messageLength = messageLength;
    return bodyStart(line);
}

// Body format A: "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%d,%d,%d,%d".
int parseIonoA(const char* text, int32_t length, void* record, uint16_t id) {
    std::string_view line;
    IonoParamsRecord r{};
    // 76 is the body size in bytes: eight 8-byte reals (64), two 2-byte fields (4) and two 4-byte
    // fields (8).
    const char* body = openFormA(text, length, record, r.header, id, 76, line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    // The first value follows the header directly; each later one has a comma to take first.
    for (size_t i = 0; i < 8; ++i) r.params[i] = i == 0 ? s.lf() : s.comma().lf();
    // The casts keep the low bits without a range check: 65537 would be stored as 1 in these
    // 16-bit fields.
    r.field9 = static_cast<uint16_t>(s.comma().d());
    r.field10 = static_cast<uint16_t>(s.comma().d());
    r.field11 = static_cast<uint32_t>(s.comma().d());
    r.field12 = static_cast<uint32_t>(s.comma().d());
    std::memcpy(record, &r, sizeof r);
    // The number of converted values is not tested, so a short body is still reported as parsed,
    // unlike in the BDS ephemeris parser.
    return kLogParsed;
}

// Body format C: "%d,%d,%lf,%lf,%d,%d,%d,%d,%d,%d".
int parseUtcC(const char* text, int32_t length, void* record, uint16_t id) {
    std::string_view line;
    UtcParamsRecord r{};
    // 48 bytes of body: two 4-byte integers (8), two 8-byte reals (16) and six 4-byte integers
    // (24).
    const char* body = openFormA(text, length, record, r.header, id, 48, line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    r.field1 = static_cast<int32_t>(s.d());
    r.field2 = static_cast<int32_t>(s.comma().d());
    r.field3 = s.comma().lf();
    r.field4 = s.comma().lf();
    for (size_t i = 0; i < 6; ++i) r.fields5to10[i] = static_cast<int32_t>(s.comma().d());
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace

// Systems that share a text layout share a parser, and only the message id written into the header
// differs.
int parseGpsIonoLog(const char* text, int32_t length, void* record) { return parseIonoA(text, length, record, 8); }
int parseBdsIonoLog(const char* text, int32_t length, void* record) { return parseIonoA(text, length, record, 4); }
int parseGpsUtcLog(const char* text, int32_t length, void* record) { return parseUtcC(text, length, record, 19); }
int parseBdsUtcLog(const char* text, int32_t length, void* record) { return parseUtcC(text, length, record, 2012); }

// Body format B: "%lf,%lf,%lf,%d,%d,%d,%d,%d,%d"; the last value lands
// unaligned at offset 53 and bytes 57 to 99 stay 0.
int parseGalIonoLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    GalIonoRecord r{};
    // 33 bytes of body: three 8-byte reals, five single bytes and one 4-byte value, with no
    // padding counted.
    const char* body = openFormA(text, length, record, r.header, 9, 33, line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    for (size_t i = 0; i < 3; ++i) r.params[i] = i == 0 ? s.lf() : s.comma().lf();
    for (size_t i = 0; i < 5; ++i) r.fields4to8[i] = static_cast<uint8_t>(s.comma().d());
    r.field9 = static_cast<uint32_t>(s.comma().d());
    // The whole record is copied, including the zero bytes behind the last value that the message
    // length leaves out.
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

// Body format D: "%lf,%lf,%d,%d,%d,%d,%d,%d,%lf,%lf,%d,%d".
int parseGalUtcLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    GalUtcRecord r{};
    // 64 bytes of body: 16 for two reals, 24 for six integers, 16 for two more reals and 8 for the
    // last two integers.
    const char* body = openFormA(text, length, record, r.header, 20, 64, line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    r.fields1and2[0] = s.lf();
    r.fields1and2[1] = s.comma().lf();
    for (size_t i = 0; i < 6; ++i) r.fields3to8[i] = static_cast<int32_t>(s.comma().d());
    r.fields9and10[0] = s.comma().lf();
    r.fields9and10[1] = s.comma().lf();
    r.field11 = static_cast<int32_t>(s.comma().d());
    r.field12 = static_cast<int32_t>(s.comma().d());
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

// BDS ephemeris: 33 values, all required; six tab characters of the format
// before value 25 pass any white space.
int parseBdsEphemLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    BdsEphemRecord r{};
    // The opening steps are written out because the message id depends on the log's name, which
    // can only be read once the line has been opened; openFormA wants the id beforehand.
    if (!openLogText(text, length, record, HeaderForm::A, line)) return kLogRefused;
    if (scanHeaderA(line, r.header) != 9) return kLogRefused;
    r.header.messageId = line.starts_with("#BDSEPHA,") ? 108 : 15;
    // 232 = 4 + 8 + 5*4 + 16*8 + 4 + 6*8 + 4 + 2*8, in the order of the fields; the flag takes 4
    // bytes.
    r.header.messageLength = 232;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;
    TextScan s(body, line.data() + line.size());
    r.field1 = static_cast<int32_t>(s.d());
    r.field2 = s.comma().lf();
    for (size_t i = 0; i < 5; ++i) r.fields3to7[i] = static_cast<int32_t>(s.comma().d());
    for (size_t i = 0; i < 16; ++i) r.fields8to23[i] = s.comma().lf();
    r.field24 = static_cast<int32_t>(s.comma().d());
    // The comma before value 25 is taken here, which is why the loop below starts without one.
    s.comma().ws();
    for (size_t i = 0; i < 6; ++i) r.fields25to30[i] = i == 0 ? s.lf() : s.comma().lf();
    char flag[kLogWordBytes] = {};
    // Value 31 is a word, held as text until the count has been checked.
    s.comma().set(flag, sizeof flag, ",");
    r.fields32and33[0] = s.comma().lf();
    r.fields32and33[1] = s.comma().lf();
    // 1 + 1 + 5 + 16 + 1 + 6 + 1 + 2 = 33, with the flag word counted as one value.
    if (s.count() != 33) return kLogRefused;
    r.flag31 = std::string_view(flag) == "TRUE" ? 1 : 0;
    std::memcpy(record, &r, sizeof r);
    return kLogParsed;
}

}  // namespace sarnel
