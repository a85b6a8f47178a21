// OBSVM log (names beginning "#OBSVM", id 10): one epoch's observations behind
// a form-A header that carries one more value.
#include <cstring>

#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {

// A count above the record's 432 observations (a negative count reads as a
// very large unsigned one) and a body with fewer observations than its count
// are refused.
int parseObsvmLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::A, line)) return kLogRefused;
    ObsvmRecord r;
    std::memset(&r, 0, offsetof(ObsvmRecord, observations));
    int64_t extra = 0;
    if (scanHeaderA(line, r.header, false, &extra) != 10) return kLogRefused;
    // The idle byte holds twice the idle value of the text.
    {
        TextScan idleScan(line);
        float idle = 0;
        idleScan.skipSet(",") && idleScan.lit(',') && idleScan.f32(idle);
        r.header.idle = truncLowBits<uint8_t>(2.0 * static_cast<double>(idle));
    }
    r.header.messageId = 10;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();
    TextScan s(body, end);
    uint64_t count = 0;
    if (!s.u64(count)) return kLogRefused;
    if (count > kObsvmMaxObservations) return kLogRefused;
    r.count = static_cast<uint32_t>(count);
    r.header.messageLength = static_cast<uint16_t>(4 + 40 * count);

    const char* at = count > 0 ? behindNth(body, end, ',', 1) : nullptr;
    if (count > 0 && at == nullptr) return kLogRefused;
    for (uint64_t i = 0; i < count; ++i) {
        TextScan o(at, end);
        ObsvmObservation ob{};
        ob.frequency = static_cast<uint16_t>(o.d());
        const int64_t prn = o.comma().d();
        ob.prn = static_cast<uint16_t>(prn >= 140 && prn <= 158 ? prn + 20 : prn);
        ob.pseudorange = o.comma().lf();
        ob.carrierPhase = o.comma().lf();
        ob.pseudorangeDeviation = static_cast<uint16_t>(o.comma().d());
        ob.phaseDeviation = static_cast<uint16_t>(o.comma().d());
        ob.doppler = o.comma().f();
        ob.cn0 = static_cast<uint16_t>(o.comma().d());
        ob.reserved = static_cast<uint16_t>(o.comma().d());
        ob.lockTime = o.comma().f();
        ob.trackingStatus = static_cast<uint32_t>(o.comma().x(8));
        if (o.count() != 11) return kLogRefused;
        r.observations[i] = ob;
        if (i + 1 < count) {
            at = behindNth(at, end, ',', 11);
            if (at == nullptr) return kLogRefused;
        }
    }
    std::memcpy(record, &r, offsetof(ObsvmRecord, observations) + sizeof(ObsvmObservation) * count);
    return kLogParsed;
}

}  // namespace sarnel
