/*
 * Gathers the satellites of an epoch in gsvImage in order of arrival and finds each one again by
 * its key. The direct table and entryIndex describe the same entries, so they must change
 * together: lookupOrAddEntry fills both, and reset walks the list to clear the table. fillRecord
 * copies the result out and clears nothing, so satellites keep gathering until reset is called.
 */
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

// Key 5007 gives row 5, column 7. Key 5300 gives nullptr because 300 is past the last column, and
// the caller then searches entryIndex.
uint8_t* NmeaEpochState::directSlot(int64_t key) {
    // The table is indexed by the key itself, so equal keys always meet.
    if (key < 0 || key >= int64_t{kDirectSystems} * 1000) return nullptr;
    const int64_t number = key % 1000;
    if (number >= kDirectNumbers) return nullptr;
    return &direct_[key / 1000][number];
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
    // This must run before entryIndex is cleared, because the list tells which table slots are
    // set. At most 96 slots are touched instead of the whole table.
    for (const auto& [key, index] : entryIndex) {
        if (uint8_t* slot = directSlot(key)) *slot = 0;
    }
    entryIndex.clear();
}

int NmeaEpochState::lookupOrAddEntry(int64_t systemId, int64_t satelliteNumber, bool* added) {
    if (added) *added = false;
    const int64_t key = systemId * 1000 + satelliteNumber;
    uint8_t* const direct = directSlot(key);
    if (direct) {
        if (*direct != 0) return *direct - 1;
    } else {
        for (const auto& [k, index] : entryIndex) {
            if (k == key) return index;
        }
    }
    if (gsvImage.entryCount >= kGsvMaxEntries) return -1;
    const int index = gsvImage.entryCount;
    gsvImage.entryCount = static_cast<uint8_t>(index + 1);
    entryIndex.emplace_back(key, index);
    // The index is stored plus one because 0 means absent; the largest value, 96, fits the byte.
    if (direct) *direct = static_cast<uint8_t>(index + 1);
    if (added) *added = true;
    return index;
}

void NmeaEpochState::fillRecord(GsvRecord& record) const {
    record.gpsTime = gsvImage.gpsTime;
    std::memcpy(record.timeText, gsvImage.timeText, sizeof record.timeText);
    record.complete = gsvImage.complete;
    // With 95 gathered satellites there is room for one overflow entry, and later ones are
    // dropped. Entries of the record past the final count are not written.
    size_t count = std::min<size_t>(gsvImage.entryCount, kGsvMaxEntries);
    std::memcpy(record.entries, gsvImage.entries, count * sizeof(GsvSatelliteEntry));
    const size_t overflowUsed = std::min<size_t>(static_cast<size_t>(std::max(overflowCount, 0)),
                                                 kGsvMaxOverflow);
    for (size_t i = 0; i < overflowUsed && count < kGsvMaxEntries; ++i)
        record.entries[count++] = overflowEntries[i];
    record.entryCount = static_cast<uint8_t>(count);
}

}  // namespace sarnel
