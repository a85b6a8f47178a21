// Broadcast ephemerides: 1019 GPS, 1044 QZSS, 1042 BDS and 1046 Galileo I/NAV
// into KeplerEphemerisRecord, 1020 GLONASS into GlonassEphemerisRecord; both
// 280 bytes, in engineering units.
#pragma once

#include <cstdint>

#include "decoder/rtcm/rtcm_records.h"

namespace sarnel::rtcm {

// Total frame lengths (L + 6) of the ephemeris messages.
constexpr uint32_t kRtcm1019Total = 67;
constexpr uint32_t kRtcm1044Total = 67;
constexpr uint32_t kRtcm1042Total = 70;
constexpr uint32_t kRtcm1046Total = 69;
constexpr uint32_t kRtcm1020Total = 51;

// Each gives 0 when decoded, 1 when the total length differs from the
// message's (the record is then untouched). Bytes a layout does not list keep
// what the record held.
int decodeRtcm1019(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record);
int decodeRtcm1044(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record);
int decodeRtcm1042(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record);
int decodeRtcm1046(const uint8_t* frame, uint32_t total, KeplerEphemerisRecord& record);
int decodeRtcm1020(const uint8_t* frame, uint32_t total, GlonassEphemerisRecord& record);

// Signal accuracy in m of a GPS, QZSS or BDS accuracy index (0 to 15).
double ephemerisAccuracy(uint32_t index);
// Signal accuracy in m of a Galileo SISA index (0 to 255); -1.0 when unknown.
double galileoSisa(uint32_t index);

}  // namespace sarnel::rtcm
