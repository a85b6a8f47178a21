/*
 * Gives freshly zeroed NMEA records their start values, so that a field still at its sentinel
 * shows that the sentence left it out. The init functions hand fields to the presetNoValue
 * overloads, which pick the sentinel by the field's type. Text, tagBlock and timeValid are not
 * written here and rely on the zeroed allocation. An init must run before the record's parser,
 * since a later call would overwrite parsed values.
 */
#include "decoder/core/nmea_records.h"

#include <cstring>

#include "decoder/core/no_value.h"

namespace sarnel {

namespace {
// Every byte 0xFF except the used flag and the signal count. Built at compile
// time: the decoder of the interface is constructed while the library loads,
// and a constant computed at load could still be all zeros then.
constexpr GsvSatelliteEntry makeEmptyEntry() {
    GsvSatelliteEntry e{};
    e.prn = 0xFF;
    e.systemId = 0xFF;
    e.azimuth = 0xFFFF;
    e.elevation = 0xFFFF;
    e.used = 0;
    e.signalCount = 0;
    for (GsvSignalEntry& s : e.signals) {
        s.signalId = 0xFF;
        s.cn0 = 0xFF;
        for (uint8_t& b : s.reserved) b = 0xFF;
    }
    return e;
}
// constinit makes the build fail if the entry ever stops being a compile-time constant.
constinit const GsvSatelliteEntry kEmptyEntry = makeEmptyEntry();
}  // namespace

const GsvSatelliteEntry& emptyGsvSatelliteEntry() { return kEmptyEntry; }

void initGsvRecord(GsvRecord& r) {
    r.reserved0 = 0;
    presetNoValue(r.gpsTime);
    r.complete = 0;
    r.entryCount = 0;
    // All 96 slots are filled, not only those below entryCount, so an unused slot reads as empty
    // rather than as satellite 0.
    for (auto& e : r.entries) e = kEmptyEntry;
}

void initGgaRecord(GgaRecord& r) {
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    presetNoValue(r.quality);
    presetNoValue(r.satsUsed);
    presetNoValue(r.longitude);
    presetNoValue(r.latitude);
    presetNoValue(r.hdop);
    presetNoValue(r.altitude);
    presetNoValue(r.geoidSeparation);
    presetNoValue(r.diffAge);
    presetNoValue(r.stationId);
}

void initRmcRecord(RmcRecord& r) {
    presetNoValue(r.status);
    presetNoValue(r.mode);
    presetNoValue(r.longitude);
    presetNoValue(r.latitude);
    presetNoValue(r.speedKnots);
    presetNoValue(r.courseTrue);
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
}

void initGllRecord(GllRecord& r) {
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    presetNoValue(r.longitude);
    presetNoValue(r.latitude);
    presetNoValue(r.status);
    presetNoValue(r.mode);
}

void initGsaRecord(GsaRecord& r) {
    r.systemId = 0;
    r.autoMode = 0;
    // 1 is the NMEA code for no fix; systemId, autoMode and prnCount start at a plain 0 instead of
    // a sentinel.
    r.fixType = 1;
    presetNoValue(r.gpsTime);
    presetNoValue(r.pdop);
    presetNoValue(r.hdop);
    presetNoValue(r.vdop);
    r.prnCount = 0;
}

void initVtgRecord(VtgRecord& r) {
    presetNoValue(r.gpsTime);
    presetNoValue(r.courseTrue);
    presetNoValue(r.courseMagnetic);
    presetNoValue(r.speedKnots);
    presetNoValue(r.speedKmh);
    presetNoValue(r.mode);
}

void initGbsRecord(GbsRecord& r) {
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    presetNoValue(r.errLatitude);
    presetNoValue(r.errLongitude);
    presetNoValue(r.errAltitude);
    presetNoValue(r.failedSat);
    r.reserved1 = 0xFF;
    presetNoValue(r.bias);
    presetNoValue(r.biasSd);
    presetNoValue(r.systemId);
    presetNoValue(r.signalId);
}

void initGstRecord(GstRecord& r) {
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    presetNoValue(r.rmsResidual);
    presetNoValue(r.semiMajor);
    presetNoValue(r.semiMinor);
    presetNoValue(r.orientation);
    presetNoValue(r.sdLatitude);
    presetNoValue(r.sdLongitude);
    presetNoValue(r.sdAltitude);
}

void initZdaRecord(ZdaRecord& r) {
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    // Zero is not a sentinel, so a sentence without zone fields gives a zone offset of zero.
    r.zoneHours = 0;
    r.zoneMinutes = 0;
}

}  // namespace sarnel
