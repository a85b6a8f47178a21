// The exported C interface: one process-wide decoder, constructed when the
// library is loaded and destroyed when it is unloaded.
#include "decoder/include/sarnel.h"

#include "decoder/core/framer_hooks.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/core/text_out.h"

using namespace sarnel;

namespace {
StreamDecoder& decoder() {
    static StreamDecoder instance;
    return instance;
}
// Constructed at load, before the first call.
[[maybe_unused]] const bool kConstructedAtLoad = (decoder(), true);
}  // namespace

namespace sarnel {

int32_t formatRecordText(const GNSSMSG* msg, char* text, uint32_t size, int32_t flag) {
    if (text == nullptr || size == 0) return -1;
    text[0] = '\0';
    if (msg == nullptr || msg->data == nullptr) return -1;
    const bool timePrefix = (flag & 0xFF) != 0;
    if (msg->kind == SARNEL_KIND_RECEIVER_LOG) {
        // Formatted as what it is, never as the record of another family that
        // uses the same id.
        TextOut out(text, size);
        if (formatLogRecord(msg->id, msg->data, out, timePrefix) == 0) return 0;
        text[0] = '\0';
        return -1;
    }
    using Formatter = int (*)(uint32_t, const void*, TextOut&, bool);
    // The record families in the order they claim ids.
    static constexpr Formatter kFamilies[] = {formatNmeaRecord, formatMakerRecord, formatRtcmRecord,
                                              formatUbxRecord};
    for (Formatter f : kFamilies) {
        TextOut out(text, size);  // a family that declines leaves the empty text
        if (f(msg->id, msg->data, out, timePrefix) == 0) return 0;
    }
    text[0] = '\0';
    return -1;
}

}  // namespace sarnel

extern "C" {

SARNEL_API void GNSSInit(void) {}

SARNEL_API void GNSSSetMsgTypes(uint32_t mask) { decoder().setMsgTypes(mask); }

SARNEL_API void GNSSSetBoardType(uint32_t type) { decoder().setBoardType(type); }

SARNEL_API void GNSSSetOutMsgID(uint32_t id) { decoder().setOutMsgId(id); }

SARNEL_API uint32_t GNSSPutData(const void* data, uint32_t length) {
    return decoder().putData(static_cast<const uint8_t*>(data), length);
}

SARNEL_API int32_t GNSSGetMsg(GNSSMSG* msg, uint32_t wanted) { return decoder().getMsg(msg, wanted); }

SARNEL_API uint32_t GNSSGetMsgs(uint32_t* ids) { return decoder().getMsgs(ids, SARNEL_MIN_ID_ENTRIES); }

SARNEL_API uint32_t GNSSGetMsgsN(uint32_t* ids, uint32_t capacity) {
    return decoder().getMsgs(ids, capacity);
}

SARNEL_API void GNSSFreeMem(GNSSMSG* msg) {
    if (msg == nullptr || msg->data == nullptr) return;
    freeRecord(msg->data);
    msg->data = nullptr;
}

SARNEL_API int32_t structDataToStr(const GNSSMSG* msg, char* text, int32_t flag) {
    return formatRecordText(msg, text, SARNEL_MIN_TEXT_BYTES, flag);
}

SARNEL_API int32_t structDataToStrN(const GNSSMSG* msg, char* text, uint32_t size, int32_t flag) {
    return formatRecordText(msg, text, size, flag);
}

SARNEL_API uint32_t GNSSSysIdToName(int32_t systemId, char* text) {
    if (text == nullptr) return 0;
    return systemIdToName(systemId, text);
}

SARNEL_API uint32_t GNSSSigIdToName(int32_t systemId, uint32_t signalId, char* text) {
    if (text == nullptr) return 0;
    return signalIdToName(systemId, signalId, text);
}

}  // extern "C"
