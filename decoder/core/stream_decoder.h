// The decoder: ring buffer of unconsumed stream bytes, framer loop, output
// queue of records, the clock, the per-protocol decoding state and the
// settings. The C interface uses one process-wide instance; tests make their
// own. Not re-entrant; no threads, no locks.
//
// Records: a producer allocates a payload with allocRecord (zeroed), pre-sets
// it, fills it, stamps it from `clock`, tests passesFilter and then either hands
// it to pushMsg (the queue owns it from then on) or releases it with
// freeRecord. getMsg hands the oldest record to the caller, who releases it
// with freeRecord (GNSSFreeMem).
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "decoder/core/nmea_epoch.h"
#include "decoder/core/nmea_fields.h"
#include "decoder/core/rtcm_state.h"
#include "decoder/include/sarnel.h"

namespace sarnel {

inline constexpr uint32_t kRingCapacity = 16u * 1024u * 1024u;
inline constexpr uint32_t kRingMask = kRingCapacity - 1;
inline constexpr size_t kFrameBufferBytes = 30720;
inline constexpr size_t kOutputQueueLimit = 3000;
inline constexpr size_t kSentenceBufferBytes = 260;

// Which framer owns the bytes at the read position.
enum FramerState : uint32_t {
    kFramerSearch = 0,
    kFramerNmea = 1,
    kFramerTagBlock = 2,
    kFramerRtcm3 = 3,
    kFramerUbx = 5,
    kFramerBin55 = 10,
    kFramerLogDollar = 11,   // receiver-log framer, mode 3 ("$" line)
    kFramerLogText = 12,     // receiver-log framer, mode 0 ("#" line)
    kFramerLogBinary28 = 13, // receiver-log framer, mode 1 (AA 44 12 frame)
    kFramerLogBinary24 = 14, // receiver-log framer, mode 2 (AA 44 B5 frame)
};

// Bits of protocolMask.
inline constexpr uint32_t kProtoNmea = 1u << 0;
inline constexpr uint32_t kProtoTagBlock = 1u << 1;
inline constexpr uint32_t kProtoRtcm3 = 1u << 2;
inline constexpr uint32_t kProtoUbx = 1u << 3;
inline constexpr uint32_t kProtoBin55 = 1u << 5;

// Board type of a receiver that sends its own logs: every "$" line, "#" line and
// 0xAA-led binary frame goes to the receiver-log framer.
inline constexpr uint32_t kBoardTypeReceiverLog = 7;

// Payload allocation of the library (zeroed); null when memory is exhausted.
void* allocRecord(size_t bytes);
void freeRecord(void* payload);

// Bounded FIFO of records; pushing onto a full queue releases the oldest.
class OutputQueue {
public:
    OutputQueue();
    ~OutputQueue();
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    void push(const GNSSMSG& msg);
    bool pop(GNSSMSG& msg);
    size_t size() const { return count_; }
    void clear();

private:
    std::unique_ptr<GNSSMSG[]> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

// Ids seen since the last query. Ids below 4096 in a bit set, others in a list.
class SeenIdSet {
public:
    void insert(uint32_t id);
    bool contains(uint32_t id) const;
    size_t size() const { return smallCount_ + large_.size(); }
    // Writes up to capacity ids, removes them from the set, gives their number.
    uint32_t take(uint32_t* ids, uint32_t capacity);

private:
    static constexpr uint32_t kSmallIds = 4096;
    std::bitset<kSmallIds> small_;
    size_t smallCount_ = 0;
    std::vector<uint32_t> large_;
};

class StreamDecoder {
public:
    StreamDecoder();
    // A smaller ring (a power of two, at least 4 KiB) for tests and the fuzz
    // target; the interface's decoder always has the 16 MiB ring.
    explicit StreamDecoder(uint32_t ringBytes);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // --- the interface calls ---
    void setMsgTypes(uint32_t mask);
    void setBoardType(uint32_t type);
    void setOutMsgId(uint32_t id) { outMsgId = id; }
    // Appends the chunk (whole or not at all), frames and decodes; gives the
    // number of queued records.
    uint32_t putData(const uint8_t* data, uint32_t length);
    int32_t getMsg(GNSSMSG* msg, uint32_t wanted);
    uint32_t getMsgs(uint32_t* ids, uint32_t capacity) { return seenIds.take(ids, capacity); }

    // --- the framer loop and what framers use of it ---
    void parseStream(const uint8_t* data, uint32_t length);
    uint32_t heldBytes() const { return (writePos - readPos) & ringMask; }
    // Byte at distance k from the read position (k < heldBytes()).
    uint8_t byteAt(uint32_t k) const { return ring[(readPos + k) & ringMask]; }
    // Copies n held bytes starting at distance k into dst (handles the wrap).
    void copyOut(uint8_t* dst, uint32_t k, uint32_t n) const;
    // Distance of the first byte b in [from, to) from the read position, or -1.
    int64_t findByte(uint8_t b, uint32_t from, uint32_t to) const;
    // Consumes n bytes (n <= 0 nothing; n >= held empties and resets positions).
    void skipBytes(int32_t n);
    // Queues a record (the queue takes the payload over); no filter applied.
    void pushMsg(const GNSSMSG& msg);
    void pushMsg(uint32_t id, void* payload);
    // Queues a receiver-log record: its envelope's kind tells it from the
    // records of other families that share its id.
    void pushLogMsg(uint32_t id, void* payload);
    // The output filter: outMsgId 0, the id itself or one of its twin ids.
    bool passesFilter(uint32_t id) const;
    void noteSeen(uint32_t id) { seenIds.insert(id); }
    size_t queuedCount() const { return outputQueue.size(); }

    // --- members, in the order of the decoder's description ---
    TimeManager clock;
    uint32_t ggaCount = 0;
    uint32_t rmcCount = 0;
    OutputQueue outputQueue;
    RtcmDecoderState rtcmState;
    NmeaEpochState nmeaPlain;
    NmeaEpochState nmeaTagged;
    uint32_t framerState = kFramerSearch;
    uint32_t ringCapacity = kRingCapacity;
    uint32_t ringMask = kRingMask;
    std::unique_ptr<uint8_t[]> ring;
    uint32_t readPos = 0;
    uint32_t writePos = 0;
    uint8_t frameBuffer[kFrameBufferBytes] = {};
    uint8_t firstEpoch = 1;
    SeenIdSet seenIds;
    uint32_t outMsgId = 0;
    uint32_t protocolMask = 0xFFFFFFFFu;
    uint32_t boardType = 0;

    // --- working state of the NMEA framers ---
    // How far from the read position a waiting framer has already searched for
    // its terminator; reset whenever bytes are consumed. Keeps the work per byte
    // bounded when a sentence arrives in many small chunks.
    uint32_t scanResume = 0;
    char sentence[kSentenceBufferBytes] = {};
    NmeaFields fields;

private:
    void rebuildSyncTable();
    uint8_t syncState_[256] = {};  // framer state selected by each byte, 0 none
};

// Framers of the loop, each with the contract: the sync byte lies at the read
// position; 0 = need more bytes (nothing consumed, state kept); 1 = a frame
// consumed and decoded, or one byte skipped, with framerState back to 0.
int parseNmeaFrame(StreamDecoder& d);
int parseTagBlockFrame(StreamDecoder& d);

}  // namespace sarnel
