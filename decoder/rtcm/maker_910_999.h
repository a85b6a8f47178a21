// The maker's RTCM-framed messages 910 (sub-types 17, 33, 34) and 999
// (sub-type 21); the sub-type is frame bits 36 to 43.
#pragma once

#include <cstdint>

#include "decoder/rtcm/rtcm_records.h"

namespace sarnel::rtcm {

// Total frame lengths the dispatchers require.
constexpr uint32_t kRtcm910Sub33Total = 13;
constexpr uint32_t kRtcm999Sub21Total = 63;
// Payload bytes sub-types 17 and 34 need (fields up to frame bits 259 and 173).
constexpr uint32_t kRtcm910Sub17MinPayload = 30;
constexpr uint32_t kRtcm910Sub34MinPayload = 19;

// Each fills the fields it owns (not the clock's time of week of sub-types 17
// and 33, not the time text). The dispatchers check the lengths first.
void decodeRtcm910Sub17(const uint8_t* frame, Rtcm910Sub17Record& record);
void decodeRtcm910Sub33(const uint8_t* frame, Rtcm910Sub33Record& record);
void decodeRtcm910Sub34(const uint8_t* frame, Rtcm910Sub34Record& record);
void decodeRtcm999Sub21(const uint8_t* frame, Rtcm999Sub21Record& record);

}  // namespace sarnel::rtcm
