// Stand-in until the UBX and 0x55 0xAA framers and their record texts exist:
// every sync byte costs one byte. Delete this file when adding the real
// parseUbxFrame, parseBin55Frame and formatUbxRecord.
#include "decoder/core/framer_hooks.h"
#include "decoder/core/stream_decoder.h"

namespace sarnel {

int parseUbxFrame(StreamDecoder& d) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

int parseBin55Frame(StreamDecoder& d) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

int formatUbxRecord(uint32_t, const void*, TextOut&, bool) { return -1; }

}  // namespace sarnel
