// State that the RTCM message decoders keep from one frame to the next (MSM
// masks and cells, epoch times, leap seconds). One instance lives in the
// StreamDecoder for the whole library load; the framer only passes it on.
// The RTCM decoders own this layout and may extend it.
#pragma once

#include <cstdint>
#include <string>

namespace sarnel {

struct RtcmDecoderState {
    const uint8_t* frame = nullptr;  // frame being decoded (the frame buffer)
    uint32_t lengthWithoutCrc = 0;
    uint32_t systemMask = 0;  // 1 GPS, 4 GLONASS, 8 Galileo, 16 QZSS, 32 BDS
    double roughRange[64] = {};
    double roughPhaseRangeRate[64] = {};
    double finePseudorange[64] = {};
    double finePhaseRange[64] = {};
    double finePhaseRangeRate[64] = {};
    uint32_t rawRoughPhaseRangeRate[64] = {};
    uint32_t rawFinePseudorange[64] = {};
    uint32_t rawFinePhaseRange[64] = {};
    uint32_t rawFinePhaseRangeRate[64] = {};
    uint32_t rawCn0[64] = {};
    uint32_t rawRoughRangeMs[64] = {};
    uint32_t rawExtendedInfo[64] = {};
    uint32_t rawRoughRangeMod1ms[64] = {};
    uint32_t rawLockTimeIndicator[64] = {};
    uint32_t lockTimeMs[64] = {};
    double cellPseudorange = 0;
    double cellPhase = 0;
    double cellPhaseRangeRate = 0;
    uint32_t halfCycle[64] = {};
    int32_t cellCount = 0;
    uint32_t leapSeconds = 18;
    uint32_t epochTimeMs = 0;
    int16_t messageNumber = 0;
    uint8_t satelliteCount = 0;
    uint8_t signalCount = 0;
    uint8_t satelliteIds[64] = {};
    uint8_t signalIds[32] = {};
    uint8_t cellMask[64] = {};
    uint32_t msmType = 0;
    uint32_t previousEpochTimeMs = 0xFFFFFFFFu;
    uint32_t epochIntervalMs = 0;
    std::string text;  // not used by the decoders
};

}  // namespace sarnel
