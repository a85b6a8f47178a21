// State that the RTCM message decoders keep from one frame to the next: the
// fields of the MSM message being decoded, the epoch time and the epoch
// interval. One instance lives in the StreamDecoder for the whole library load;
// the framer only passes it on, and only the MSM decoders (decoder/rtcm/msm.cpp)
// read and write it.
#pragma once

#include <cstdint>
#include <string>

#include "decoder/core/gps_calendar.h"

namespace sarnel {

struct RtcmDecoderState {
    const uint8_t* frame = nullptr;  // the frame being decoded (the frame buffer)
    uint32_t lengthWithoutCrc = 0;   // L + 3
    uint32_t systemMask = 0;         // 1 GPS, 4 GLONASS, 8 Galileo, 16 QZSS, 32 BDS

    double roughRange[64] = {};      // per satellite, m; 0.0 absent
    double roughRangeRate[64] = {};  // per satellite, m/s
    double finePseudorange[64] = {}; // per cell, m; -1e16 absent
    double finePhaseRange[64] = {};  // per cell, m; -1e16 absent
    double fineRangeRate[64] = {};   // per cell, m/s; -1e16 absent

    // Raw field values as read.
    uint32_t rawRoughRangeRate[64] = {};
    uint32_t rawFinePseudorange[64] = {};
    uint32_t rawFinePhaseRange[64] = {};
    uint32_t rawFineRangeRate[64] = {};
    uint32_t rawCnr[64] = {};  // whole dB-Hz
    uint32_t rawRoughRangeMs[64] = {};
    uint32_t rawExtendedInfo[64] = {};  // GLONASS: frequency channel + 7
    uint32_t rawRoughRangeModulo[64] = {};
    uint32_t rawLockIndicator[64] = {};

    uint32_t lockTimeMs[64] = {};
    double cellPseudorange = 0.0;
    double cellPhase = 0.0;
    double cellRangeRate = 0.0;
    uint32_t halfCycle[64] = {};
    int32_t cellCount = 0;
    uint32_t leapSeconds = 18;  // GPS - UTC for GLONASS epochs, set by the framer from the clock

    // Cleared at the start of every MSM message: from here ...
    uint32_t epochTimeMs = 0;  // GPS ms of week
    int16_t messageNumber = 0;
    uint8_t satelliteCount = 0;
    uint8_t signalCount = 0;
    uint8_t satelliteIds[64] = {};  // 1 to 64, mask order
    uint8_t signalIds[32] = {};     // 1 to 32, mask order
    uint8_t cellMask[64] = {};      // satellite i, signal j at i * signalCount + j
    // ... to here.

    uint32_t msmType = 0;                        // 4 to 7
    uint32_t previousEpochTimeMs = 0xFFFFFFFFu;  // carried for the life of the library
    uint32_t epochIntervalMs = 0;                // carried for the life of the library
    std::string text;                            // not used by the decoders

    // The clock's time text the framer last made from an MSM epoch: for that
    // time of week and leap second (see clockFromMsmEpoch in rtcm3_framer.cpp).
    uint32_t textTow = 0xFFFFFFFFu;
    int32_t textLeapSeconds = 0;
    char towText[32] = {};

    // What the stream itself says of its date, for GLONASS epochs while the
    // clock knows no week (see setGlonassLeapSeconds in rtcm3_framer.cpp):
    // - the GPS epoch of the multiple-message group in progress (all ones when
    //   none) and the GLONASS epoch field (day and time of day) of the messages
    //   it served (all ones while it served none);
    // - whether a group is in progress (a message said more follow and no
    //   group end came since), and the GLONASS epoch field of the messages that
    //   opened it before any message of another system (all ones when none);
    // - the leap seconds a GPS and a GLONASS epoch of one group agreed on that
    //   still wait for the group to go on with that GPS epoch or to close
    //   (all ones when none), with that GPS epoch and GLONASS epoch field;
    // - the leap seconds the stream showed so (all ones until it did), a
    //   different value the latest showing group gave (all ones when none),
    //   and the GPS week and time of week of the latest broadcast ephemeris
    //   (week all ones until one came).
    uint32_t groupGpsEpochMs = 0xFFFFFFFFu;
    uint32_t groupGlonassEpochField = 0xFFFFFFFFu;
    bool groupInProgress = false;
    uint32_t openingGlonassEpochField = 0xFFFFFFFFu;
    uint32_t pendingLeapSeconds = 0xFFFFFFFFu;
    uint32_t pendingGpsEpochMs = 0;
    uint32_t pendingGlonassEpochField = 0;
    uint32_t shownLeapSeconds = 0xFFFFFFFFu;
    uint32_t newLeapSeconds = 0xFFFFFFFFu;
    uint32_t ephemerisWeek = 0xFFFFFFFFu;
    uint32_t ephemerisTowMs = 0;
    // Today's GPS week, by which ephemeris weeks sent modulo 1024 find their era.
    uint32_t (*presentGpsWeek)() = presentGpsWeekBySystemClock;
};

}  // namespace sarnel
