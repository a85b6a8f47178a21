/*
 * Puts the process-wide extraction values back to zero, in full or for the GGA and RMC parts only,
 * and closes the per-satellite files on the way. Records are reset by assignment in place, so the
 * second names, which are references into the same object, stay valid.
 */
#include "app/extraction/extraction_state.h"

ExtractionState::~ExtractionState() { CloseSatelliteSeries(); }

void ExtractionState::CloseSatelliteSeries() {
    for (auto* series : {&RangeCheckedSeries, &RangesBySatelliteSeries}) {
        for (SatelliteSeries& s : *series) {
            if (s.stream != nullptr) std::fclose(s.stream);
            // Nulls the stream too, so a later call, such as the destructor after ResetAll, closes
            // nothing twice.
            s = SatelliteSeries{};
        }
    }
}

void ExtractionState::ResetAll() {
    CloseSatelliteSeries();
    PositionMeanSums.Reset();
    LastBestPosition = BestPositionRecord{};
    BestPositionBeforeEvent = BestPositionRecord{};
    BestPositionAtEventLine = BestPositionRecord{};
    LatestRangeEpoch = EpochTime{};
    LatestRangeEpochH = EpochTime{};
    LastEpochSeconds = 0.0;
    FirstFixEpoch.Reset();
    GenerateFlag = 0;
    RtkFixState.Reset();
    NmeaDayState.Reset();
    SlantStaticStart = EpochTime{};
    TaskLoadList.clear();
}

void ExtractionState::ResetGgaRmcDayState() {
    NmeaDayState.gga.Reset();
    NmeaDayState.rmc.Reset();
    NmeaDayState.LatestGgaEpoch.Reset();
}

void ExtractionState::ResetAfterLogRun() { ResetGgaRmcDayState(); }

void ExtractionState::ResetAtEndOfProcessing() {
    // The GGA rollover is kept here, unlike in ResetGgaRmcDayState.
    NmeaDayState.rmc.Reset();
    NmeaDayState.LatestGgaEpoch.Reset();
}

ExtractionState& TheExtractionState() {
    static ExtractionState state;
    return state;
}
