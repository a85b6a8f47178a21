// RANGE log ("#RANGEA,", id 43; "#RANGEHA" and "#RANGEA_1", id 6005): one block
// per tracked signal behind a form-B header. SBAS observations are left out.
#include <cstring>

#include "decoder/logs/log_parsers.h"
#include "decoder/logs/text_scan.h"

namespace sarnel {
namespace {

constexpr uint32_t kSbasSystemCode = 2;  // bits 16 to 18 of the tracking status word

}  // namespace

// Refused: the common checks, a count that does not scan, an observation that
// does not yield its ten values, a count that overstates the observations
// present, and more kept observations than the record's 432 blocks.
int parseRangeLog(const char* text, int32_t length, void* record) {
    std::string_view line;
    if (!openLogText(text, length, record, HeaderForm::B, line)) return kLogRefused;
    // Only the used part of the image is ever copied, so only it is written.
    RangeLogRecord r;
    std::memset(&r, 0, offsetof(RangeLogRecord, observations));
    scanHeaderB(line, r.header);  // a short header keeps its starting values
    r.header.messageId = 43;
    const char* body = bodyStart(line);
    if (body == nullptr) return kLogRefused;
    const char* end = line.data() + line.size();

    TextScan s(body, end);
    uint64_t count = 0;
    if (!s.u64(count)) return kLogRefused;
    const char* at = behindNth(body, end, ',', 1);
    if (count > 0 && at == nullptr) return kLogRefused;

    uint32_t kept = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // "%d,%d,%lf,%f,%lf,%f,%f,%f,%f,%08x": all ten values required.
        TextScan o(at, end);
        RangeObservation ob;
        ob.prn = static_cast<uint16_t>(o.d());
        ob.glonassFrequency = static_cast<uint16_t>(o.comma().d());
        ob.pseudorange = o.comma().lf();
        ob.pseudorangeSigma = o.comma().f();
        ob.carrierPhase = o.comma().lf();
        ob.carrierPhaseSigma = o.comma().f();
        ob.doppler = o.comma().f();
        ob.cn0 = o.comma().f();
        ob.lockTime = o.comma().f();
        ob.trackingStatus = static_cast<uint32_t>(o.comma().x(8));
        if (o.count() != 10) return kLogRefused;
        if (((ob.trackingStatus >> 16) & 7u) != kSbasSystemCode) {
            if (kept == kRangeMaxObservations) return kLogRefused;
            std::memcpy(&r.observations[kept], &ob, sizeof ob);
            ++kept;
        }
        if (i + 1 < count) {
            at = behindNth(at, end, ',', 10);
            if (at == nullptr) return kLogRefused;
        }
    }
    r.count = kept;
    r.header.messageLength = static_cast<uint16_t>(4 + 44 * kept);
    std::memcpy(record, &r, offsetof(RangeLogRecord, observations) + sizeof(RangeObservation) * kept);
    return kLogParsed;
}

}  // namespace sarnel
