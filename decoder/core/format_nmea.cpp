// Text lines of the standard NMEA records (ids 1 to 9 and 21 to 29): one
// comma-separated line each, several lines for the satellites-in-view record.
#include <cmath>
#include <cstring>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/nmea_records.h"
#include "decoder/core/no_value.h"
#include "decoder/core/text_out.h"

namespace sarnel {

namespace {

template <typename Record>
Record load(const void* payload) {
    Record r;
    std::memcpy(&r, payload, sizeof r);
    return r;
}

// A text field up to its NUL, never past its width.
template <size_t N>
std::string_view textOf(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

void appendLatitude(TextOut& out, double v) {
    if (hasNoValue(v)) {
        out.append(",,");
        return;
    }
    out.appendf(v < 0 ? "%.8f,S," : "%.8f,N,", std::fabs(v));
}

void appendLongitude(TextOut& out, double v) {
    if (hasNoValue(v)) {
        out.append(",,");
        return;
    }
    out.appendf(v < 0 ? "%.8f,W," : "%.8f,E,", std::fabs(v));
}

void appendReal(TextOut& out, const char* format, float v, const char* noValue) {
    if (hasNoValue(v))
        out.append(noValue);
    else
        out.appendf(format, static_cast<double>(v));
}

const char* modeLetter(uint8_t mode) {
    switch (mode) {
        case 1: return "A";
        case 2: return "D";
        case 6: return "E";
        case 0:
        case 255: return "N";
        default: return "Unknown Mode";
    }
}

void appendSystemName(TextOut& out, int32_t systemId) {
    char name[8] = {};
    if (systemIdToName(systemId, name) > 0) out.append(std::string_view(name, strnlen(name, 7)));
}

void appendSignalName(TextOut& out, int32_t systemId, uint32_t signalId) {
    char name[8] = {};
    if (signalIdToName(systemId, signalId, name) > 0) out.append(std::string_view(name, strnlen(name, 7)));
}

void formatGGA(const void* payload, TextOut& out) {
    const auto r = load<GgaRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    appendLatitude(out, r.latitude);
    appendLongitude(out, r.longitude);
    out.appendf("%u,%u,", unsigned{r.quality}, unsigned{r.satsUsed});
    appendReal(out, "%.2f,", r.hdop, "99.99,");
    appendReal(out, "%.3f,M,", r.altitude, ",M,");
    appendReal(out, "%.3f,M,", r.geoidSeparation, ",M,");
    appendReal(out, "%.1f,", r.diffAge, ",");
    if (!hasNoValue(r.stationId)) out.appendf("%d", int{r.stationId});
}

void formatRMC(const void* payload, TextOut& out) {
    const auto r = load<RmcRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    out.append(r.status == 1 ? "A," : "V,");
    appendLatitude(out, r.latitude);
    appendLongitude(out, r.longitude);
    if (hasNoValue(r.speedKnots))
        out.append(",");
    else
        out.appendf("%.3f,", std::fabs(static_cast<double>(r.speedKnots)));
    if (hasNoValue(r.courseTrue))
        out.append(",");
    else
        out.appendf("%.2f,", std::fabs(static_cast<double>(r.courseTrue)));
    out.append(textOf(r.dateText));
    out.append(",,,");
    out.append(modeLetter(r.mode));
    out.append(",V");
}

void formatGLL(const void* payload, TextOut& out) {
    const auto r = load<GllRecord>(payload);
    appendLatitude(out, r.latitude);
    appendLongitude(out, r.longitude);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    out.append(r.status == 1 ? "A," : "V,");
    out.append(modeLetter(r.mode));
}

void formatGSA(const void* payload, TextOut& out) {
    const auto r = load<GsaRecord>(payload);
    out.appendf(r.autoMode == 1 ? "A,%u," : "M,%u,", unsigned{r.fixType});
    const unsigned listed = std::min<unsigned>(r.prnCount, sizeof r.prns);
    for (unsigned i = 0; i < listed; ++i) out.appendf("%u,", unsigned{r.prns[i]});
    for (unsigned i = r.prnCount; i < 12; ++i) out.appendChar(',');
    appendReal(out, "%.2f,", r.pdop, "99.99,");
    appendReal(out, "%.2f,", r.hdop, "99.99,");
    appendReal(out, "%.2f,", r.vdop, "99.99,");
    appendSystemName(out, static_cast<int32_t>(r.systemId));
}

const char* gsvSystemLabel(uint8_t systemId) {
    switch (systemId) {
        case 1: return "GPS,";
        case 2: return "GLO,";
        case 3: return "GAL,";
        case 4: return "BDS,";
        case 5: return "QZS,";
        case 6: return "NavIC(IRN),";
        default: return "Unknown,";
    }
}

void formatGSV(const void* payload, TextOut& out) {
    const auto* r = static_cast<const GsvRecord*>(payload);
    const size_t count = std::min<size_t>(r->entryCount, kGsvMaxEntries);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        GsvSatelliteEntry e;
        std::memcpy(&e, &r->entries[i], sizeof e);
        const size_t signals = std::min<size_t>(e.signalCount, kGsvMaxSignals);
        for (size_t s = 0; s < signals; ++s) {
            if (hasNoValue(e.prn))
                out.appendChar(',');
            else
                out.appendf("%u,", unsigned{e.prn});
            out.append(gsvSystemLabel(e.systemId));
            appendSignalName(out, e.systemId, e.signals[s].signalId);
            out.appendChar(',');
            if (hasNoValue(e.elevation))
                out.appendChar(',');
            else
                out.appendf("%u,", unsigned{e.elevation});
            if (hasNoValue(e.azimuth))
                out.appendChar(',');
            else
                out.appendf("%u,", unsigned{e.azimuth});
            if (!hasNoValue(e.signals[s].cn0)) out.appendf("%u", unsigned{e.signals[s].cn0});
            out.appendChar('\n');
            any = true;
        }
    }
    if (any) out.dropLast();
}

void formatGST(const void* payload, TextOut& out) {
    const auto r = load<GstRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    appendReal(out, "%.1f,", r.rmsResidual, ",");
    out.append(",,,");
    appendReal(out, "%.2f,", r.sdLatitude, ",");
    appendReal(out, "%.2f,", r.sdLongitude, ",");
    appendReal(out, "%.2f,", r.sdAltitude, ",");
}

void formatGBS(const void* payload, TextOut& out) {
    const auto r = load<GbsRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    appendReal(out, "%.1f,", r.errLatitude, ",");
    appendReal(out, "%.1f,", r.errLongitude, ",");
    appendReal(out, "%.1f,", r.errAltitude, ",");
    if (hasNoValue(r.failedSat))
        out.appendChar(',');
    else
        out.appendf("%d,", int{r.failedSat});
    out.append(",,,");
    if (!hasNoValue(r.systemId)) appendSystemName(out, r.systemId);
    out.appendChar(',');
    if (!hasNoValue(r.systemId) && !hasNoValue(r.signalId)) appendSignalName(out, r.systemId, r.signalId);
}

void formatVTG(const void* payload, TextOut& out) {
    const auto r = load<VtgRecord>(payload);
    appendReal(out, "%.3f,T,", r.courseTrue, ",T,");
    appendReal(out, "%.3f,M,", r.courseMagnetic, ",M,");
    appendReal(out, "%.3f,N,", r.speedKnots, ",N,");
    appendReal(out, "%.3f,K,", r.speedKmh, ",K,");
    out.append(modeLetter(r.mode));
}

void formatZDA(const void* payload, TextOut& out) {
    const auto r = load<ZdaRecord>(payload);
    out.append(textOf(r.timeText));
    out.appendChar(',');
    if (!hasNoValue(r.utc.day))
        out.appendf("%u,%u,%u,", unsigned{r.utc.day}, unsigned{r.utc.month}, unsigned{r.utc.year});
    else
        out.append(",,,");
    out.append("00,00");
}

}  // namespace

int formatNmeaRecord(uint32_t id, const void* payload, TextOut& out, bool /*timePrefix*/) {
    const uint32_t base = (id >= 21 && id <= 29) ? id - 20 : id;
    switch (base) {
        case 1: formatGGA(payload, out); return 0;
        case 2: formatRMC(payload, out); return 0;
        case 3: formatGSA(payload, out); return 0;
        case 4: formatGSV(payload, out); return 0;
        case 5: formatGLL(payload, out); return 0;
        case 6: formatGST(payload, out); return 0;
        case 7: formatGBS(payload, out); return 0;
        case 8: formatVTG(payload, out); return 0;
        case 9: formatZDA(payload, out); return 0;
        default: return -1;
    }
}

}  // namespace sarnel
