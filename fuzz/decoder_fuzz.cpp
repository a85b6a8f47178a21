// Every byte sequence is legal input to the decoder. The input is cut into
// chunks of varying sizes and fed as GNSSPutData would; every record is
// formatted into a buffer of exactly the documented minimum size and freed.
//
// Input layout: byte 0 settings (bit 0 board type 7, bit 1 a filter from
// byte 1, bits 2-7 protocol bits cleared), byte 1 filter id, byte 2 chunking
// seed, then the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/include/sarnel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t settings = data[0];
    const uint8_t filter = data[1];
    uint32_t seed = data[2] | 1u;
    data += 3;
    size -= 3;

    sarnel::StreamDecoder d(1u << 17);  // inputs are at most 64 KiB
    if (settings & 1) d.setBoardType(7);
    if (settings & 2) d.setOutMsgId(filter);
    uint32_t mask = 0xFFFFFFFFu;
    if (settings & 4) mask &= ~sarnel::kProtoNmea;
    if (settings & 8) mask &= ~sarnel::kProtoTagBlock;
    if (settings & 16) mask &= ~sarnel::kProtoRtcm3;
    if (settings & 32) mask &= ~sarnel::kProtoUbx;
    if (settings & 64) mask &= ~sarnel::kProtoBin55;
    d.setMsgTypes(mask);

    static std::vector<char> text(SARNEL_MIN_TEXT_BYTES);
    auto drain = [&] {
        GNSSMSG msg{};
        while (d.getMsg(&msg, 0) == 0) {
            structDataToStr(&msg, text.data(), 0);
            structDataToStr(&msg, text.data(), 1);
            GNSSFreeMem(&msg);
        }
    };
    size_t at = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        // Mostly small chunks, sometimes large ones.
        size_t n = (seed >> 16) % 97 + 1;
        if ((seed & 0xF) == 0) n = (seed >> 8) % 4096 + 1;
        if (n > size - at) n = size - at;
        d.putData(data + at, static_cast<uint32_t>(n));
        at += n;
        drain();
    }
    d.putData(nullptr, 0);
    drain();
    uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    d.getMsgs(ids, SARNEL_MIN_ID_ENTRIES);
    return 0;
}
