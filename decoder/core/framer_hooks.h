// The framers and decoders that plug into the core from their own files. Each
// function is implemented exactly once in the library; until its owner provides
// it, a stub in decoder/core/*_stub.cpp stands in (its owner deletes the stub
// file when adding the real implementation).
#pragma once

#include <cstdint>

#include "decoder/core/nmea_fields.h"

namespace sarnel {

class StreamDecoder;
class NmeaEpochState;
class TextOut;

// Binary framers of the loop (contract in stream_decoder.h): the sync byte
// (0xD3, 0xB5, 0x55) lies at the read position. A bad frame skips one byte with
// d.skipBytes(1), sets d.framerState = 0 and gives 1.
int parseRtcm3Frame(StreamDecoder& d);
int parseUbxFrame(StreamDecoder& d);
int parseBin55Frame(StreamDecoder& d);

// Receiver-log framer (decoder/logs/log_framer.cpp). With board type 7 the loop
// enters mode 3 at "$", mode 0 at "#" and mode 1 at 0xAA (the framer moves an
// AA 44 B5 frame on to mode 2); it sets framerState to 0 itself after any
// non-zero result.
int parseLogFrame(StreamDecoder& d, int mode);

// The maker's sentences (message ids 30 to 50), called by the NMEA dispatcher
// after it has entered the id into the seen set; does everything else for the
// sentence (filter, allocate, pre-set, parse, clock rule, stamp, queue).
// `state` is the epoch state of the sentence's origin.
void decodeMakerSentence(StreamDecoder& d, NmeaEpochState& state, uint32_t id,
                         const NmeaFields& fields, bool tagged);

// Text formatters of the record families, called by structDataToStr in this
// order until one handles the id: 0 when it wrote the text of this id, -1 when
// the id is not one of its family's. timePrefix is the low byte of the flag.
int formatNmeaRecord(uint32_t id, const void* payload, TextOut& out, bool timePrefix);
int formatMakerRecord(uint32_t id, const void* payload, TextOut& out, bool timePrefix);
int formatRtcmRecord(uint32_t id, const void* payload, TextOut& out, bool timePrefix);
int formatUbxRecord(uint32_t id, const void* payload, TextOut& out, bool timePrefix);
int formatLogRecord(uint32_t id, const void* payload, TextOut& out, bool timePrefix);

// Name tables behind GNSSSysIdToName and GNSSSigIdToName: write the name and
// its NUL (at most 7 bytes) and give its length; 0 and nothing written when
// unknown.
uint32_t systemIdToName(int32_t systemId, char* text);
uint32_t signalIdToName(int32_t systemId, uint32_t signalId, char* text);

}  // namespace sarnel

namespace sarnel {
// structDataToStr with a buffer size: tries the families in order; -1 and the
// empty text when none handles the id.
int32_t formatRecordText(const GNSSMSG* msg, char* text, uint32_t size, int32_t flag);
}  // namespace sarnel
