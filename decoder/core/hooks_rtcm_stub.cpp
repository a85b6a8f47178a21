// Stand-in until the RTCM 3 framer and the RTCM record texts exist: every 0xD3
// costs one byte, and no RTCM record has a text. Delete this file when adding
// the real parseRtcm3Frame and formatRtcmRecord.
#include "decoder/core/framer_hooks.h"
#include "decoder/core/stream_decoder.h"

namespace sarnel {

int parseRtcm3Frame(StreamDecoder& d) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

int formatRtcmRecord(uint32_t, const void*, TextOut&, bool) { return -1; }

}  // namespace sarnel
