/*
 * Buffers incoming bytes in a ring, finds where frames may begin and lets one framer at a time
 * take them apart, while finished messages wait in a bounded queue. putData feeds parseStream,
 * which looks bytes up in the sync table and runs the framer found there; that framer keeps the
 * stream until it returns nonzero. Messages enter the queue through pushMsg or pushLogMsg and
 * leave through getMsg. Stream positions are masked on access, so the ring size must be a power of
 * two. Queued payloads belong to the queue until popped.
 */
#include "decoder/core/stream_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "decoder/core/framer_hooks.h"

namespace sarnel {

// A size of 0 still asks for one byte, so a null result can only mean that the allocation failed.
void* allocRecord(size_t bytes) { return std::calloc(1, bytes == 0 ? 1 : bytes); }

void freeRecord(void* payload) { std::free(payload); }

// ---------------------------------------------------------------- OutputQueue

OutputQueue::OutputQueue() : slots_(new GNSSMSG[kOutputQueueLimit]) {}

OutputQueue::~OutputQueue() { clear(); }

// Takes over msg.data. A full queue gives up its oldest message and frees that payload, so the new
// one still gets in.
void OutputQueue::push(const GNSSMSG& msg) {
    if (count_ == kOutputQueueLimit) {
        GNSSMSG oldest{};
        pop(oldest);
        freeRecord(oldest.data);
    }
    slots_[(head_ + count_) % kOutputQueueLimit] = msg;
    ++count_;
}

// The caller becomes the owner of msg.data; on an empty queue msg stays untouched.
bool OutputQueue::pop(GNSSMSG& msg) {
    if (count_ == 0) return false;
    msg = slots_[head_];
    head_ = (head_ + 1) % kOutputQueueLimit;
    --count_;
    return true;
}

void OutputQueue::clear() {
    GNSSMSG msg{};
    while (pop(msg)) freeRecord(msg.data);
    head_ = 0;
}

// ------------------------------------------------------------------ SeenIdSet

void SeenIdSet::insert(uint32_t id) {
    if (id < kSmallIds) {
        // smallCount_ must equal the number of set bits, since take stops scanning once it reaches
        // 0.
        if (!small_.test(id)) {
            small_.set(id);
            ++smallCount_;
        }
        return;
    }
    if (std::find(large_.begin(), large_.end(), id) == large_.end()) large_.push_back(id);
}

bool SeenIdSet::contains(uint32_t id) const {
    if (id < kSmallIds) return small_.test(id);
    return std::find(large_.begin(), large_.end(), id) != large_.end();
}

// Removes the ids it hands out, so those beyond capacity stay for the next call. Small ids come in
// rising order, then large ones from the back of their list. A null buffer removes nothing.
uint32_t SeenIdSet::take(uint32_t* ids, uint32_t capacity) {
    uint32_t n = 0;
    if (ids == nullptr) capacity = 0;
    for (uint32_t id = 0; id < kSmallIds && smallCount_ > 0 && n < capacity; ++id) {
        if (small_.test(id)) {
            ids[n++] = id;
            small_.reset(id);
            --smallCount_;
        }
    }
    while (!large_.empty() && n < capacity) {
        ids[n++] = large_.back();
        large_.pop_back();
    }
    return n;
}

// -------------------------------------------------------------- StreamDecoder

StreamDecoder::StreamDecoder() : StreamDecoder(kRingCapacity) {}

StreamDecoder::StreamDecoder(uint32_t ringBytes) {
    // Doubles from 4096 until the request or kRingCapacity is reached; a request of 5000 gives
    // 8192 if kRingCapacity is above 4096.
    uint32_t capacity = 4096;
    while (capacity < ringBytes && capacity < kRingCapacity) capacity <<= 1;
    ringCapacity = capacity;
    ringMask = capacity - 1;
    ring.reset(new uint8_t[capacity]);
    nmeaTagged.tagBlock = 1;
    rebuildSyncTable();
}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::setMsgTypes(uint32_t mask) {
    protocolMask = mask;
    rebuildSyncTable();
}

void StreamDecoder::setBoardType(uint32_t type) {
    boardType = type;
    rebuildSyncTable();
}

// '$' has one owner: the receiver-log board type takes it from the NMEA framer. framerState is
// left alone, so a frame already begun stays with its framer after a change of settings.
void StreamDecoder::rebuildSyncTable() {
    std::memset(syncState_, 0, sizeof syncState_);
    if (protocolMask & kProtoUbx) syncState_[0xB5] = kFramerUbx;
    if (protocolMask & kProtoRtcm3) syncState_[0xD3] = kFramerRtcm3;
    if (boardType == kBoardTypeReceiverLog) {
        // The receiver's own logs, whatever the protocol mask: "$" lines, "#"
        // text logs and binary frames (AA 44 12 or AA 44 B5; the framer checks
        // the two bytes behind 0xAA and picks the header form).
        syncState_[uint8_t('$')] = kFramerLogDollar;
        syncState_[uint8_t('#')] = kFramerLogText;
        syncState_[0xAA] = kFramerLogBinary28;
    } else if (protocolMask & kProtoNmea) {
        syncState_[uint8_t('$')] = kFramerNmea;
    }
    if (protocolMask & kProtoBin55) syncState_[0x55] = kFramerBin55;
    if (protocolMask & kProtoTagBlock) syncState_[uint8_t('\\')] = kFramerTagBlock;
}

uint32_t StreamDecoder::putData(const uint8_t* data, uint32_t length) {
    parseStream(data, length);
    return static_cast<uint32_t>(outputQueue.size());
}

// k counts from the read position. Nothing is checked against the held bytes, so the caller must
// keep k + n within them. In a 4096-byte ring, 10 bytes from index 4090 are copied as 6 and then
// 4.
void StreamDecoder::copyOut(uint8_t* dst, uint32_t k, uint32_t n) const {
    const uint32_t start = (readPos + k) & ringMask;
    const uint32_t first = std::min(n, ringCapacity - start);
    std::memcpy(dst, ring.get() + start, first);
    if (first < n) std::memcpy(dst + first, ring.get(), n - first);
}

// Searches the offsets from up to, but not including, to, counted from the read position; a hit is
// returned on the same scale even when it lies beyond the wrap.
int64_t StreamDecoder::findByte(uint8_t b, uint32_t from, uint32_t to) const {
    if (from >= to) return -1;
    const uint32_t start = (readPos + from) & ringMask;
    const uint32_t n = to - from;
    const uint32_t first = std::min(n, ringCapacity - start);
    if (const void* p = std::memchr(ring.get() + start, b, first))
        return from + (static_cast<const uint8_t*>(p) - (ring.get() + start));
    if (first < n) {
        if (const void* p = std::memchr(ring.get(), b, n - first))
            return from + first + (static_cast<const uint8_t*>(p) - ring.get());
    }
    return -1;
}

void StreamDecoder::skipBytes(int32_t n) {
    if (n <= 0) return;
    scanResume = 0;
    // Skipping all that is held, or more, empties the ring and restarts both positions at 0; any
    // excess is not taken from bytes that arrive later.
    if (static_cast<uint32_t>(n) >= heldBytes()) {
        readPos = 0;
        writePos = 0;
        return;
    }
    readPos += static_cast<uint32_t>(n);
}

void StreamDecoder::pushMsg(const GNSSMSG& msg) { outputQueue.push(msg); }

void StreamDecoder::pushMsg(uint32_t id, void* payload) {
    GNSSMSG msg{};
    msg.id = id;
    msg.kind = SARNEL_KIND_RECORD;
    msg.data = payload;
    outputQueue.push(msg);
}

void StreamDecoder::pushLogMsg(uint32_t id, void* payload) {
    GNSSMSG msg{};
    msg.id = id;
    msg.kind = SARNEL_KIND_RECEIVER_LOG;
    msg.data = payload;
    outputQueue.push(msg);
}

namespace {
// Record kinds that pass the output filter for each other: the standard
// sentences and the same sentences behind a tag block, the maker's sentences and
// their RTCM-framed counterparts.
struct TwinRow {
    uint32_t id;
    uint32_t twin1;
    uint32_t twin2;
};
// 43 pairs with 74 and 44 with 73, so a twin cannot be found by adding 30. Row 50 works one way:
// id 50 passes a filter of 41 or 71, but 41 does not pass a filter of 50.
constexpr TwinRow kTwins[] = {
    {1, 21, 0},  {2, 22, 0},  {3, 23, 0},  {4, 24, 0},  {5, 25, 0},  {6, 26, 0},
    {7, 27, 0},  {8, 28, 0},  {9, 29, 0},  {21, 1, 0},  {22, 2, 0},  {23, 3, 0},
    {24, 4, 0},  {25, 5, 0},  {26, 6, 0},  {27, 7, 0},  {28, 8, 0},  {29, 9, 0},
    {41, 71, 0}, {42, 72, 0}, {43, 74, 0}, {44, 73, 0}, {45, 75, 0}, {46, 76, 0},
    {50, 41, 71}, {71, 41, 0}, {72, 42, 0}, {73, 44, 0}, {74, 43, 0}, {75, 45, 0},
    {76, 46, 0},
};
}  // namespace

bool StreamDecoder::passesFilter(uint32_t id) const {
    if (outMsgId == 0 || outMsgId == id) return true;
    for (const TwinRow& row : kTwins) {
        if (row.id == id) return outMsgId == row.twin1 || (row.twin2 != 0 && outMsgId == row.twin2);
    }
    return false;
}

// Returns -1 both for an empty queue and for an unwanted message, which is removed and freed. *msg
// is written only when a message was popped; on 0 its payload is the caller's.
int32_t StreamDecoder::getMsg(GNSSMSG* msg, uint32_t wanted) {
    if (msg == nullptr) return -1;
    GNSSMSG front{};
    if (!outputQueue.pop(front)) return -1;
    *msg = front;
    if (wanted == 0 || wanted == front.id) return 0;
    freeRecord(front.data);
    msg->data = nullptr;
    return -1;
}

void StreamDecoder::parseStream(const uint8_t* data, uint32_t length) {
    // 1. Append the chunk whole, or drop it whole when it does not fit.
    if (data != nullptr && length > 0) {
        const uint32_t held = heldBytes();
        const uint32_t freeBytes = ringCapacity - held;
        // The strict comparison keeps one byte free: an empty 4096-byte ring takes at most 4095.
        if (length < freeBytes) {
            const uint32_t start = writePos & ringMask;
            const uint32_t first = std::min(length, ringCapacity - start);
            std::memcpy(ring.get() + start, data, first);
            if (first < length) std::memcpy(ring.get(), data + first, length - first);
            writePos += length;
        }
    }

    for (;;) {
        // 2-4. Search for the next sync byte of an enabled protocol.
        if (framerState == kFramerSearch) {
            const uint32_t held = heldBytes();
            uint32_t found = held;
            uint32_t state = kFramerSearch;
            uint32_t k = 0;
            while (k < held) {
                const uint32_t start = (readPos + k) & ringMask;
                const uint32_t run = std::min(held - k, ringCapacity - start);
                const uint8_t* p = ring.get() + start;
                for (uint32_t i = 0; i < run; ++i) {
                    if (syncState_[p[i]] != 0) {
                        found = k + i;
                        state = syncState_[p[i]];
                        break;
                    }
                }
                if (state != kFramerSearch) break;
                k += run;
            }
            if (state == kFramerSearch) {
                readPos = 0;
                writePos = 0;
                scanResume = 0;
                return;
            }
            framerState = state;
            // Cleared here as well because skipBytes returns early, without clearing it, when the
            // sync byte is already first.
            scanResume = 0;
            skipBytes(static_cast<int32_t>(found));
            // held is the count before the skip: with 10 bytes and the sync byte at offset 8, the
            // framer runs with 2. On this return framerState stays set, so the next call goes
            // straight to the framer.
            if (held < 6) return;
        }

        // 5. Run the framer that owns the bytes at the read position.
        const uint32_t heldBefore = heldBytes();
        const uint32_t readBefore = readPos;
        int result = 0;
        switch (framerState) {
            case kFramerNmea: result = parseNmeaFrame(*this); break;
            case kFramerTagBlock: result = parseTagBlockFrame(*this); break;
            case kFramerRtcm3: result = parseRtcm3Frame(*this); break;
            case kFramerUbx: result = parseUbxFrame(*this); break;
            case kFramerBin55: result = parseBin55Frame(*this); break;
            case kFramerLogDollar: result = parseLogFrame(*this, 3); break;
            case kFramerLogText: result = parseLogFrame(*this, 0); break;
            case kFramerLogBinary28: result = parseLogFrame(*this, 1); break;
            case kFramerLogBinary24: result = parseLogFrame(*this, 2); break;
            default:
                // Not a state the search enters; drop one byte and search again.
                skipBytes(1);
                framerState = kFramerSearch;
                result = 1;
                break;
        }
        // 6. A framer that needs more bytes ends the call.
        if (result == 0) return;
        framerState = kFramerSearch;
        // A framer that reported a frame without consuming anything would be
        // called on the same byte forever; the byte goes instead.
        if (heldBytes() == heldBefore && readPos == readBefore) skipBytes(1);
        if (heldBytes() == 0) return;
    }
}

}  // namespace sarnel
