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
    // clock knows no week (see setGlonassLeapSeconds in rtcm3_framer.cpp).
    //
    // The group as seen: the messages since the last closing message (or
    // since a message showed that a group ended unseen). Per kind of time
    // scale its epoch (GPS, Galileo and QZSS share one; BDS and GLONASS each
    // their own; all ones while none came), whether the GLONASS message came
    // before any message of the GPS scale, whether one of the GPS scale
    // came after it, and whether it was carried over from a group that ended
    // unseen (it may be that group's, and gives way to a GLONASS message of
    // another epoch).
    uint32_t groupGpsEpochMs = 0xFFFFFFFFu;
    uint32_t groupBdsEpochMs = 0xFFFFFFFFu;
    uint32_t groupGlonassEpochField = 0xFFFFFFFFu;
    bool glonassOpened = false;
    bool gpsAfterGlonass = false;
    bool glonassCarried = false;
    // The leap seconds the group's GLONASS epoch and its GPS-scale epoch agree
    // on, waiting: the one before the GLONASS message until one of the same
    // epoch follows it (both sides of it are then the group's), the one after
    // it until the group closes (all ones when none).
    uint32_t beforeLeapSeconds = 0xFFFFFFFFu;
    uint32_t openingLeapSeconds = 0xFFFFFFFFu;
    // The leap seconds the stream showed (all ones until it did), a different
    // value the latest showing group gave (all ones when none), the latest
    // value a closed group that GLONASS opened agreed on with its GPS scale
    // (all ones when none) with its GLONASS epoch field while it is the latest
    // closed group with a GLONASS message and no group ended unseen since
    // (all ones otherwise), and the GPS week and time of week of the latest
    // broadcast ephemeris (week all ones until one came).
    uint32_t shownLeapSeconds = 0xFFFFFFFFu;
    uint32_t newLeapSeconds = 0xFFFFFFFFu;
    uint32_t openedLeapSeconds = 0xFFFFFFFFu;
    uint32_t openedGlonassEpochField = 0xFFFFFFFFu;
    // Whether the latest closed group with a GLONASS message had it before any
    // GPS-scale message (so while none closed yet).
    bool glonassOpensGroups = true;
    uint32_t ephemerisWeek = 0xFFFFFFFFu;
    uint32_t ephemerisTowMs = 0;
    // Whether a GLONASS epoch since that date came took the date's own leap
    // seconds, not fewer: the stream is past any leap second before the date.
    bool ephemerisDatePassed = false;
    // Today's GPS week, by which ephemeris weeks sent modulo 1024 find their era.
    uint32_t (*presentGpsWeek)() = presentGpsWeekBySystemClock;
};

}  // namespace sarnel
