#include "decoder/core/nmea_epoch.h"

#include <algorithm>
#include <cstring>

#include "decoder/core/no_value.h"

namespace sarnel {

NmeaEpochState::NmeaEpochState() {
    std::memset(&gsvImage, 0, sizeof gsvImage);
    initGsvRecord(gsvImage);
    for (auto& e : overflowEntries) e = emptyGsvSatelliteEntry();
    entryIndex.reserve(kGsvMaxEntries);
}

void NmeaEpochState::reset() {
    const size_t used = std::min<size_t>(gsvImage.entryCount, kGsvMaxEntries);
    for (size_t i = 0; i < used; ++i) gsvImage.entries[i] = emptyGsvSatelliteEntry();
    const size_t overflowUsed = std::min<size_t>(static_cast<size_t>(std::max(overflowCount, 0)),
                                                 kGsvMaxOverflow);
    for (size_t i = 0; i < overflowUsed; ++i) overflowEntries[i] = emptyGsvSatelliteEntry();
    gsvImage.entryCount = 0;
    gsvImage.complete = 0;
    overflowCount = 0;
    std::memset(gsvImage.timeText, 0, sizeof gsvImage.timeText);
    presetNoValue(gsvImage.gpsTime);
    entryIndex.clear();
}

int NmeaEpochState::lookupOrAddEntry(int64_t systemId, int64_t satelliteNumber, bool* added) {
    if (added) *added = false;
    const int64_t key = systemId * 1000 + satelliteNumber;
    for (const auto& [k, index] : entryIndex) {
        if (k == key) return index;
    }
    if (gsvImage.entryCount >= kGsvMaxEntries) return -1;
    const int index = gsvImage.entryCount;
    gsvImage.entryCount = static_cast<uint8_t>(index + 1);
    entryIndex.emplace_back(key, index);
    if (added) *added = true;
    return index;
}

void NmeaEpochState::fillRecord(GsvRecord& record) const {
    record.gpsTime = gsvImage.gpsTime;
    std::memcpy(record.timeText, gsvImage.timeText, sizeof record.timeText);
    record.complete = gsvImage.complete;
    size_t count = std::min<size_t>(gsvImage.entryCount, kGsvMaxEntries);
    std::memcpy(record.entries, gsvImage.entries, count * sizeof(GsvSatelliteEntry));
    const size_t overflowUsed = std::min<size_t>(static_cast<size_t>(std::max(overflowCount, 0)),
                                                 kGsvMaxOverflow);
    for (size_t i = 0; i < overflowUsed && count < kGsvMaxEntries; ++i)
        record.entries[count++] = overflowEntries[i];
    record.entryCount = static_cast<uint8_t>(count);
}

}  // namespace sarnel
