// The RTCM 3 framer and the dispatch of its messages: standard messages 1005,
// 1013, MSM4 to MSM7 and the ephemerides, and the maker's messages 4074, 910
// and 999 by sub-type. Each record is allocated, pre-set, decoded, stamped
// from the decoder's clock, filtered and queued here; the clock is brought up
// to date from the messages that carry a time.
#pragma once

#include <cstdint>

namespace sarnel {

class StreamDecoder;

namespace rtcm {

// Frame layout: preamble 0xD3, six reserved bits (zero), a 10-bit payload
// length L, L payload bytes, CRC-24Q over everything before it (3 bytes).
constexpr uint8_t kPreamble = 0xD3;
constexpr uint32_t kHeaderBytes = 3;
constexpr uint32_t kCrcBytes = 3;

// Sub-type dispatchers. frame is the checked frame from its preamble, total
// its length L + 6.
void decodeRtcm4074(StreamDecoder& d, const uint8_t* frame);
void decodeRtcm910(StreamDecoder& d, const uint8_t* frame, uint32_t total);
void decodeRtcm999(StreamDecoder& d, const uint8_t* frame, uint32_t total);

// Dispatch of one checked frame by its message number.
void dispatchRtcm3Message(StreamDecoder& d, const uint8_t* frame, uint32_t total);

}  // namespace rtcm
}  // namespace sarnel
