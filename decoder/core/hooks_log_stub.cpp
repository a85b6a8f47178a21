// Stand-in until the receiver-log framer exists: a "$" line under board type 7
// costs one byte. Delete this file when adding the real parseLogFrame and
// formatLogRecord.
#include "decoder/core/framer_hooks.h"
#include "decoder/core/stream_decoder.h"

namespace sarnel {

int parseLogFrame(StreamDecoder& d, int) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

int formatLogRecord(uint32_t, const void*, TextOut&, bool) { return -1; }

}  // namespace sarnel
