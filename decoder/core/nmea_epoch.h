// The NMEA state of one sentence origin (plain sentences, or sentences behind a
// tag block): the satellites of the current epoch gathered by GSA and GSV
// sentences for the satellites-in-view record, and the time text of the last
// GGA or RMC sentence for the detection of a new epoch. The StreamDecoder owns
// two instances for its whole life.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decoder/core/nmea_records.h"

namespace sarnel {

class NmeaEpochState {
public:
    NmeaEpochState();

    // Empties the gathered satellites, the entry count, the complete flag and the
    // image's time; lastEpochTime, tagBlock and the sentence ids stay.
    void reset();

    // Index of the entry of (system, satellite number) in gsvImage, added empty
    // at the end when new; -1 when the table is full (96 entries) and the
    // satellite is new.
    int lookupOrAddEntry(int64_t systemId, int64_t satelliteNumber, bool* added = nullptr);

    // Copies the gathered satellites into a queued record: image, then the
    // overflow entries as far as the record's 96 entries reach.
    void fillRecord(GsvRecord& record) const;

    uint8_t tagBlock = 0;
    GsvRecord gsvImage;
    GsvSatelliteEntry overflowEntries[kGsvMaxOverflow];
    int32_t overflowCount = 0;
    std::string lastEpochTime = "U";
    uint32_t sentenceId = 0;
    uint32_t prevSentenceId = 0;
    // key = system id * 1000 + satellite number, value = entry index; at most 96
    // pairs. Keys of systems 0 to 15 and numbers 0 to 255 are also found through
    // a direct table (index + 1, 0 when absent); other keys by a linear search.
    std::vector<std::pair<int64_t, int32_t>> entryIndex;

private:
    uint8_t* directSlot(int64_t key);
    static constexpr int kDirectSystems = 16;
    static constexpr int kDirectNumbers = 256;
    uint8_t direct_[kDirectSystems][kDirectNumbers] = {};
};

}  // namespace sarnel
