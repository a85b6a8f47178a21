// The two NMEA framers of the loop: "$" sentences and sentences behind an
// eight-byte tag block "\s:xxxx\".
#include <cstring>

#include "decoder/core/nmea_dispatch.h"
#include "decoder/core/stream_decoder.h"

namespace sarnel {

namespace {

// A plain sentence may hold at most 252 characters before its "*"; a frame
// without "*" is given up after 254 held bytes.
constexpr uint32_t kMaxStarDistance = 252;
constexpr uint32_t kGiveUpWithoutStar = 254;
// Behind a tag block the sentence may hold 256 characters before its "*".
constexpr uint32_t kTagBlockBytes = 8;
constexpr uint32_t kMaxTaggedStarDistance = 256;
constexpr uint32_t kGiveUpTaggedWithoutStar = 265;

int skipOne(StreamDecoder& d) {
    d.skipBytes(1);
    d.framerState = kFramerSearch;
    return 1;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Searches the "*" between distance `from` and `to` (exclusive), resuming where
// the previous call of a waiting framer stopped.
int64_t findStar(StreamDecoder& d, uint32_t from, uint32_t to) {
    const uint32_t start = std::max(from, d.scanResume);
    const int64_t at = d.findByte('*', start, to);
    if (at < 0) d.scanResume = std::max(start, to);
    return at;
}

}  // namespace

int parseNmeaFrame(StreamDecoder& d) {
    const uint32_t held = d.heldBytes();
    // Only a "*" within the first 254 bytes can make a frame: one further away
    // is more than 252 characters from the "$".
    const uint32_t limit = std::min(held, kGiveUpWithoutStar);
    const int64_t star = findStar(d, 1, limit);
    if (star < 0) {
        if (held < kGiveUpWithoutStar) return 0;
        return skipOne(d);
    }
    const uint32_t dist = static_cast<uint32_t>(star);
    if (dist > kMaxStarDistance) return skipOne(d);
    if (held < dist + 3) {
        d.scanResume = dist;
        return 0;
    }
    const uint32_t n = dist + 3;
    d.copyOut(reinterpret_cast<uint8_t*>(d.sentence), 0, n);
    d.sentence[n] = '\0';
    if (std::memchr(d.sentence + 1, '$', n - 1) != nullptr) return skipOne(d);
    const std::string_view text(d.sentence, n);
    if (!checkNmeaChecksum(text) || !isLetter(d.sentence[1]) || !isLetter(d.sentence[2]))
        return skipOne(d);
    decodeNmeaSentence(d, text, false);
    uint32_t consume = n;
    if (held - n >= 2 && d.byteAt(n + 1) == '\n') consume += 2;
    d.skipBytes(static_cast<int32_t>(consume));
    d.framerState = kFramerSearch;
    return 1;
}

int parseTagBlockFrame(StreamDecoder& d) {
    const uint32_t held = d.heldBytes();
    if (held < 2) return 0;
    if (d.byteAt(1) != 's') return skipOne(d);
    if (held >= 3 && d.byteAt(2) != ':') return skipOne(d);
    if (held >= 8 && d.byteAt(7) != '\\') return skipOne(d);
    if (held < kTagBlockBytes + 1) return 0;
    const uint32_t limit = std::min(held, kGiveUpTaggedWithoutStar);
    const int64_t star = findStar(d, kTagBlockBytes, limit);
    if (star < 0) {
        if (held < kGiveUpTaggedWithoutStar) return 0;
        return skipOne(d);
    }
    const uint32_t k = static_cast<uint32_t>(star) - kTagBlockBytes;
    if (k > kMaxTaggedStarDistance) return skipOne(d);
    if (held < kTagBlockBytes + k + 3) {
        d.scanResume = static_cast<uint32_t>(star);
        return 0;
    }
    const uint32_t n = k + 3;
    d.copyOut(reinterpret_cast<uint8_t*>(d.sentence), kTagBlockBytes, n);
    d.sentence[n] = '\0';
    const std::string_view text(d.sentence, n);
    if (!checkNmeaChecksum(text)) return skipOne(d);
    decodeNmeaSentence(d, text, true);
    d.skipBytes(static_cast<int32_t>(kTagBlockBytes + n));
    d.framerState = kFramerSearch;
    return 1;
}

}  // namespace sarnel
