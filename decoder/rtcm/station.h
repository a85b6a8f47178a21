// Station messages: 1005 (antenna reference point) into StationArpRecord (id 53)
// and 1013 (system parameters) into SystemParametersRecord (id 54). Both
// records carry the raw field values, unscaled.
#pragma once

#include <cstdint>

#include "decoder/rtcm/rtcm_records.h"

namespace sarnel::rtcm {

// Payload bytes a 1005 message needs: fields up to frame bit 175.
constexpr uint32_t kRtcm1005MinPayload = 19;
// Payload bytes the 1013 header needs: fields up to frame bit 93.
constexpr uint32_t kRtcm1013MinPayload = 9;

// Fills bytes 4 to 39. Gives false (record untouched) when the payload is
// shorter than the message.
bool decodeRtcm1005(const uint8_t* frame, StationArpRecord& record);

// Fills bytes 4 to 13 and the announced entries that lie wholly inside the
// payload; the count at byte 12 is the number of entries filled. Gives false
// (record untouched) when the payload cannot hold the header.
bool decodeRtcm1013(const uint8_t* frame, SystemParametersRecord& record);

}  // namespace sarnel::rtcm
