// Real RTCM 3 streams: every good frame of a decoded type yields its record,
// the values agree with another decoder's reading, the records do not depend
// on how the stream is cut, and a broken CRC costs one byte only.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/rtcm/msm.h"
#include "decoder/rtcm/rtcm_bits.h"
#include "decoder/rtcm/rtcm_records.h"
#include "tests/decoder/rtcm/rtcm_stream_fixture.h"
#include "tests/support/shared_data.h"

namespace sarnel::rtcm {
namespace {

using rtcmtest::Taken;

constexpr double kRangeMs = 299792.458;
constexpr double kLight = 299792458.0;
constexpr double kBroadcastPi = 3.1415926535898;

std::vector<uint8_t> readBytes(const std::string& path) {
    const std::string text = testsupport::readWholeFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// ---- an independent scan of the file for frames with a good CRC ----------------------

struct ScannedFrame {
    size_t offset;
    uint32_t total;
    uint32_t number;
};

std::vector<ScannedFrame> scanFrames(const std::vector<uint8_t>& bytes) {
    std::vector<ScannedFrame> frames;
    size_t i = 0;
    while (i + 6 <= bytes.size()) {
        if (bytes[i] != 0xD3 || (bytes[i + 1] & 0xFC) != 0) {
            ++i;
            continue;
        }
        const uint32_t length = ((bytes[i + 1] & 3u) << 8) | bytes[i + 2];
        const uint32_t total = length + 6;
        if (i + total > bytes.size()) break;
        const uint8_t* f = bytes.data() + i;
        const uint32_t sent = (uint32_t{f[total - 3]} << 16) | (uint32_t{f[total - 2]} << 8) | f[total - 1];
        if (crc24q(f, length + 3) != sent) {
            ++i;
            continue;
        }
        frames.push_back({i, total, getBits(f, 24, 12)});
        i += total;
    }
    return frames;
}

int popcount64(uint64_t v) { return __builtin_popcountll(v); }

// The id a frame must yield, 0 for none: read from the frame's own fields.
uint32_t expectedId(const uint8_t* f, uint32_t total) {
    const uint32_t n = getBits(f, 24, 12);
    switch (n) {
        case 1005: return 53;
        case 1013: return 54;
        case 1019: return total == 67 ? 55 : 0;
        case 1020: return total == 51 ? 56 : 0;
        case 1046: return total == 69 ? 57 : 0;
        case 1042: return total == 70 ? 58 : 0;
        case 1044: return total == 67 ? 59 : 0;
        case 999: return getBits(f, 36, 8) == 21 && total == 63 ? 106 : 0;
        default: break;
    }
    const uint32_t type = n % 10;
    const uint32_t family = n / 10;
    const bool typeOk = type >= 4 && type <= 7;
    uint32_t id = 0;
    if (family == 107 && typeOk) id = 61;
    if (family == 108 && type == 7) id = 62;
    if (family == 109 && typeOk) id = 63;
    if (family == 112 && typeOk) id = 64;
    if (family == 111 && typeOk) id = 65;
    if (id == 0) return 0;
    const int cells = popcount64(getBits64(f, 97, 64)) * popcount64(getBits(f, 161, 32));
    return cells <= 64 ? id : 0;
}

// Feeds the file in chunks of the given sizes (cycled), draining the queue
// after every chunk so that nothing is pushed out at 3000.
std::vector<Taken> decodeStream(const std::vector<uint8_t>& bytes, const std::vector<size_t>& chunks,
                                uint32_t protocols = 0xFFFFFFFFu) {
    StreamDecoder d;
    d.setMsgTypes(protocols);
    std::vector<Taken> out;
    size_t pos = 0;
    for (size_t k = 0; pos < bytes.size(); ++k) {
        const size_t n = std::min(chunks[k % chunks.size()], bytes.size() - pos);
        d.putData(bytes.data() + pos, static_cast<uint32_t>(n));
        pos += n;
        rtcmtest::drainInto(d, out);
    }
    return out;
}

const char* const kFiles[] = {
    "rtcm3/gnssconv_1005.rtcm",
    "rtcm3/gnssconv_1019.rtcm",
    "rtcm3/gnssconv_1020.rtcm",
    "rtcm3/gnssconv_1042.rtcm",
    "rtcm3/gnssconv_1044.rtcm",
    "rtcm3/gnssconv_1046.rtcm",
    "rtcm3/gnssconv_msm4.rtcm",
    "rtcm3/gnssconv_msm5.rtcm",
    "rtcm3/gnssconv_beidou_invalid_fine_pseudorange.rtcm",
    "rtcm3/pyrtcm_MIXED-RTCM3.bin",
    "rtcm3/pyrtcm_MIXED-RTCM3BADCRC.bin",
    "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3",
    "rtcm3/gnssconv_dropped-packets-STR24.rtcm3",
};

TEST(RtcmRealData, EveryGoodFrameOfADecodedTypeYieldsItsRecord) {
    for (const char* name : kFiles) {
        GW_REQUIRE_SHARED_DATA(path, name);
        const auto bytes = readBytes(path);
        std::vector<uint32_t> expected;
        for (const ScannedFrame& f : scanFrames(bytes)) {
            const uint32_t id = expectedId(bytes.data() + f.offset, f.total);
            if (id != 0) expected.push_back(id);
        }
        // RTCM only, so that no other framer takes bytes the scan saw.
        const auto records = decodeStream(bytes, {65536}, SARNEL_PROTO_RTCM3);
        std::vector<uint32_t> got;
        for (const Taken& t : records) got.push_back(t.id);
        EXPECT_EQ(got, expected) << name;
        EXPECT_FALSE(got.empty()) << name;
    }
}

TEST(RtcmRealData, Str24HoldsWhatItsMakerSays) {
    GW_REQUIRE_SHARED_DATA(path, "rtcm3/gnssconv_dropped-packets-STR24.rtcm3");
    const auto records = decodeStream(readBytes(path), {4096});
    std::map<uint32_t, int> count;
    for (const Taken& t : records) ++count[t.id];
    // 1074, 1094, 1114 and 1124 of 1312 epochs (one GPS frame lost), 1013 and
    // the ephemerides; 1084 (GLONASS MSM4) is not decoded.
    EXPECT_EQ(count[61], 1311);
    EXPECT_EQ(count[63], 1312);
    EXPECT_EQ(count[64], 1312);
    EXPECT_EQ(count[65], 1312);
    EXPECT_EQ(count[62], 0);
    EXPECT_EQ(count[54], 132);
    EXPECT_EQ(count[55], 363);
    EXPECT_EQ(count[56], 242);
    EXPECT_EQ(count[57], 34);
    EXPECT_EQ(count[58], 42);
    EXPECT_EQ(count[59], 4);
}

TEST(RtcmRealData, RecordsDoNotDependOnHowTheStreamIsCut) {
    for (const char* name : {"rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3", "rtcm3/pyrtcm_MIXED-RTCM3.bin",
                             "rtcm3/gnssconv_dropped-packets-STR24.rtcm3"}) {
        GW_REQUIRE_SHARED_DATA(path, name);
        auto bytes = readBytes(path);
        if (bytes.size() > 160 * 1024) bytes.resize(160 * 1024);  // enough epochs, quick under sanitizers
        const auto whole = decodeStream(bytes, {bytes.size()});
        ASSERT_FALSE(whole.empty()) << name;
        EXPECT_EQ(decodeStream(bytes, {1}), whole) << name;
        std::mt19937 rng(24);
        std::vector<size_t> random(64);
        for (auto& n : random) n = 1 + rng() % 700;
        EXPECT_EQ(decodeStream(bytes, random), whole) << name;
        EXPECT_EQ(decodeStream(bytes, {4096}), whole) << name;
    }
}

TEST(RtcmRealData, BrokenCrcCostsItsFrameAndNothingElse) {
    GW_REQUIRE_SHARED_DATA(goodPath, "rtcm3/pyrtcm_MIXED-RTCM3.bin");
    GW_REQUIRE_SHARED_DATA(badPath, "rtcm3/pyrtcm_MIXED-RTCM3BADCRC.bin");
    // With every protocol on: the NMEA and UBX records of the two files are the
    // same as well, so the search after the broken frame lost nothing.
    for (uint32_t protocols : {uint32_t{SARNEL_PROTO_RTCM3}, 0xFFFFFFFFu}) {
        const auto good = decodeStream(readBytes(goodPath), {1 << 20}, protocols);
        const auto bad = decodeStream(readBytes(badPath), {1 << 20}, protocols);
        std::vector<Taken> goodWithout1005;
        for (const Taken& t : good)
            if (t.id != 53) goodWithout1005.push_back(t);
        ASSERT_EQ(good.size(), goodWithout1005.size() + 1);
        std::vector<uint32_t> goodIds, badIds;
        for (const Taken& t : goodWithout1005) goodIds.push_back(t.id);
        for (const Taken& t : bad) badIds.push_back(t.id);
        EXPECT_EQ(badIds, goodIds) << protocols;
        // Record bytes: those of other families are not sized here, so compare RTCM ones.
        for (size_t i = 0; i < bad.size() && i < goodWithout1005.size(); ++i) {
            if (rtcmtest::rtcmRecordSize(bad[i].id) != 0) {
                EXPECT_EQ(bad[i], goodWithout1005[i]) << i;
            }
        }
    }
}

// Writes the low `width` bits of value at frame bit `position` and seals the
// frame with a new CRC-24Q.
void rewriteField(std::vector<uint8_t>& frame, uint32_t position, uint32_t width, uint32_t value) {
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t bit = position + i;
        const auto mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if ((value >> (width - 1 - i)) & 1u)
            frame[bit / 8] |= mask;
        else
            frame[bit / 8] &= static_cast<uint8_t>(~mask);
    }
    const size_t length = frame.size() - 3;
    const uint32_t crc = crc24q(frame.data(), length);
    frame[length] = static_cast<uint8_t>(crc >> 16);
    frame[length + 1] = static_cast<uint8_t>(crc >> 8);
    frame[length + 2] = static_cast<uint8_t>(crc);
}

// Three MSM7 groups (GPS, GLONASS, Galileo, QZSS, BDS) made from the capture's
// group, one second apart, the last message of each with multiple-message bit
// 0. Group 1's closing message and group 2's GPS message are lost: group 2's
// GLONASS epoch is its own, the one its Galileo, QZSS and BDS messages carry,
// not group 1's GPS epoch (which the GLONASS epoch matches one second early,
// with a leap second fewer). The stream showed 18 leap seconds in group 1.
// The first frame of each of the given message numbers in a capture, in that
// order (a number the capture lacks gives none).
std::vector<std::vector<uint8_t>> firstFramesOf(const std::vector<uint8_t>& bytes,
                                                const std::vector<uint32_t>& numbers) {
    std::vector<std::vector<uint8_t>> frames;
    for (const uint32_t number : numbers) {
        for (const ScannedFrame& f : scanFrames(bytes)) {
            if (f.number != number) continue;
            frames.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(f.offset),
                                bytes.begin() + static_cast<ptrdiff_t>(f.offset + f.total));
            break;
        }
    }
    return frames;
}

TEST(RtcmRealData, GlonassEpochNeverTakesTheGpsEpochOfAnEarlierGroup) {
    GW_REQUIRE_SHARED_DATA(path, "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3");
    const auto bytes = readBytes(path);
    const std::vector<uint32_t> numbers = {1077, 1087, 1097, 1117, 1127};
    const std::vector<std::vector<uint8_t>> group = firstFramesOf(bytes, numbers);
    ASSERT_EQ(group.size(), numbers.size());
    // The capture's epoch: GPS time of week 318945000 ms (Wednesday 16:35:45
    // GPS time); GLONASS day 3, 19:35:27 Moscow time (16:35:27 UTC).
    constexpr uint32_t kEpoch = 318945000;
    ASSERT_EQ(getBits(group[0].data(), 48, 30), kEpoch);
    ASSERT_EQ(getBits(group[1].data(), 48, 30), (3u << 27) | 70527000u);

    std::vector<uint8_t> stream;
    for (uint32_t g = 0; g < 3; ++g) {
        for (size_t m = 0; m < group.size(); ++m) {
            if ((g == 0 && numbers[m] == 1127) || (g == 1 && numbers[m] == 1077)) continue;  // lost
            std::vector<uint8_t> f = group[m];
            rewriteField(f, 48, 30, getBits(f.data(), 48, 30) + g * 1000);  // time of week or time of day
            rewriteField(f, 78, 1, m + 1 < group.size() ? 1 : 0);
            stream.insert(stream.end(), f.begin(), f.end());
        }
    }
    const std::vector<uint32_t> ids = {61, 62, 63, 65, 62, 63, 65, 64, 61, 62, 63, 65, 64};
    const std::vector<uint32_t> epochs = {kEpoch,        kEpoch,        kEpoch,        kEpoch,       kEpoch + 1000,
                                          kEpoch + 1000, kEpoch + 1000, kEpoch + 1000, kEpoch + 2000, kEpoch + 2000,
                                          kEpoch + 2000, kEpoch + 2000, kEpoch + 2000};
    for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, stream.size()}) {
        const auto records = decodeStream(stream, {chunk}, SARNEL_PROTO_RTCM3);
        std::vector<uint32_t> gotIds;
        std::vector<uint32_t> gotEpochs;
        for (const Taken& t : records) {
            gotIds.push_back(t.id);
            gotEpochs.push_back(t.as<MsmObservationRecord>().timeOfWeekMs);
        }
        EXPECT_EQ(gotIds, ids) << "chunk " << chunk;
        EXPECT_EQ(gotEpochs, epochs) << "chunk " << chunk;
    }
}

constexpr uint32_t kWeekMs = 604800000;

// A message of the capture's group as its station sends it in the group of
// another GPS epoch (ms of week): the epoch field as its system counts time
// (GPS, Galileo and QZSS time of week; BDS time of week 14 s behind, or the
// GPS time of week where the station states it so; GLONASS day and time of
// day in Moscow time, UTC + 3 h, with the date's leap seconds, the capture's
// own 18 unless given), and the multiple-message bit 0 on the group's closing
// message.
std::vector<uint8_t> sentAt(std::vector<uint8_t> frame, uint32_t gpsEpochMs, bool closing, uint32_t leap = 18,
                            bool bdsInGpsTime = false) {
    uint32_t field = gpsEpochMs;
    switch (getBits(frame.data(), 24, 12)) {
        case 1087: {
            const uint32_t moscow = (gpsEpochMs + kWeekMs - leap * 1000 + 10800000) % kWeekMs;
            field = (moscow / 86400000) << 27 | moscow % 86400000;
            break;
        }
        case 1127: field = bdsInGpsTime ? gpsEpochMs : (gpsEpochMs + kWeekMs - 14000) % kWeekMs; break;
        default: break;
    }
    rewriteField(frame, 48, 30, field);
    rewriteField(frame, 78, 1, closing ? 0 : 1);
    return frame;
}

// Twelve groups of the capture's MSM7 messages in a row, in a given order and
// with given messages lost, decoded at every chunking: every GLONASS epoch is
// its own group's, the one its Galileo message carries. The capture holds one
// group (GPS time of week 318945000 ms, 18 leap seconds); the groups are its
// messages sent at later epochs. Two streams: the groups sent GLONASS first
// with group 1's closing message lost (from group 2 on every GLONASS epoch
// came out a second early); and group 1's GLONASS and closing messages and
// group 2's GPS message lost (group 2's GLONASS epoch matched group 1's GPS
// epoch with a leap second fewer). Each with 1 s and 5 s epochs, and with
// group 2 at the Moscow day's start and at the GPS week's start.
TEST(RtcmRealData, EveryGlonassEpochOfAStreamWithLostMessagesIsItsGroups) {
    GW_REQUIRE_SHARED_DATA(path, "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3");
    const auto bytes = readBytes(path);
    const std::vector<uint32_t> standard = {1077, 1087, 1097, 1117, 1127};
    const std::vector<uint32_t> glonassFirst = {1087, 1077, 1097, 1117, 1127};
    constexpr uint32_t kCaptureEpoch = 318945000;
    {
        const auto group = firstFramesOf(bytes, standard);
        ASSERT_EQ(group.size(), standard.size());
        for (const auto& f : group) {
            const uint32_t number = getBits(f.data(), 24, 12);
            EXPECT_EQ(sentAt(f, kCaptureEpoch, getBits(f.data(), 78, 1) == 0), f) << number;
        }
    }
    struct Lost {
        uint32_t group;
        uint32_t number;
    };
    struct Stream {
        const char* what;
        const std::vector<uint32_t>& order;
        std::vector<Lost> lost;
    };
    const Stream streams[] = {
        {"GLONASS first, group 1's closing message lost", glonassFirst, {{1, 1127}}},
        {"group 1's GLONASS and closing messages and group 2's GPS message lost", standard,
         {{1, 1087}, {1, 1127}, {2, 1077}}},
    };
    struct Epochs {
        const char* what;
        uint32_t firstMs;
        uint32_t stepMs;
    };
    // Moscow midnight is 21:00:00 UTC, 21:00:18 GPS time.
    const Epochs epochs[] = {
        {"the capture's epoch, 1 s", kCaptureEpoch, 1000},
        {"the capture's epoch, 5 s", kCaptureEpoch, 5000},
        {"group 2 at Moscow midnight", 3 * 86400000u + 75618000u - 2000u, 1000},
        {"group 2 at the GPS week's start", kWeekMs - 2000u, 1000},
    };
    constexpr uint32_t kGroups = 12;
    for (const Stream& st : streams) {
        const auto group = firstFramesOf(bytes, st.order);
        ASSERT_EQ(group.size(), st.order.size());
        for (const Epochs& ep : epochs) {
            std::vector<uint8_t> stream;
            std::vector<uint32_t> sentGroup;  // per message sent, its group
            std::vector<uint32_t> sentIds;    // per message sent, the id it gives
            for (uint32_t g = 0; g < kGroups; ++g) {
                const uint32_t epoch = (ep.firstMs + g * ep.stepMs) % kWeekMs;
                for (size_t m = 0; m < st.order.size(); ++m) {
                    const uint32_t number = st.order[m];
                    bool lost = false;
                    for (const Lost& l : st.lost) lost = lost || (l.group == g && l.number == number);
                    if (lost) continue;
                    const auto f = sentAt(group[m], epoch, m + 1 == st.order.size());
                    stream.insert(stream.end(), f.begin(), f.end());
                    sentGroup.push_back(g);
                    sentIds.push_back(expectedId(f.data(), static_cast<uint32_t>(f.size())));
                }
            }
            for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, stream.size()}) {
                const auto records = decodeStream(stream, {chunk}, SARNEL_PROTO_RTCM3);
                std::vector<uint32_t> ids;
                for (const Taken& t : records) ids.push_back(t.id);
                ASSERT_EQ(ids, sentIds) << st.what << ", " << ep.what << ", chunk " << chunk;
                std::map<uint32_t, uint32_t> galileo;
                for (size_t i = 0; i < records.size(); ++i)
                    if (ids[i] == 63) galileo[sentGroup[i]] = records[i].as<MsmObservationRecord>().timeOfWeekMs;
                for (size_t i = 0; i < records.size(); ++i) {
                    if (ids[i] != 62) continue;
                    EXPECT_EQ(records[i].as<MsmObservationRecord>().timeOfWeekMs, galileo.at(sentGroup[i]))
                        << st.what << ", " << ep.what << ", chunk " << chunk << ", group " << sentGroup[i];
                }
            }
        }
    }
}

// The capture's GPS ephemeris (1019) as a station sends it on another date:
// its week (modulo 1024) and reference time (seconds of week) rewritten.
std::vector<uint8_t> ephemerisOf(std::vector<uint8_t> frame, uint32_t gpsWeek, uint32_t toeSeconds) {
    rewriteField(frame, 42, 10, gpsWeek % 1024);
    rewriteField(frame, 312, 16, toeSeconds / 16);
    return frame;
}

// Streams of the capture's MSM7 messages sent in groups at later epochs, the
// order of the messages inside a group and the messages lost chosen, with or
// without a GPS ephemeris in front. Dates: the capture's own (18 leap
// seconds), and the second half of 2012 (16 leap seconds; the ephemeris of
// GPS week 1700, 2012-08-05 02:00), where the BDS epochs are stated in GPS
// time, as a station of the time did.
constexpr uint32_t kCaptureEpoch = 318945000;
const std::vector<uint32_t> kGpsFirst = {1077, 1087, 1097, 1117, 1127};
const std::vector<uint32_t> kGlonassFirst = {1087, 1077, 1097, 1117, 1127};
const std::vector<uint32_t> kGlonassThenGalileo = {1087, 1097, 1077, 1117, 1127};
const std::vector<uint32_t> kGlonassThenBds = {1087, 1127, 1077, 1097, 1117};
const std::vector<uint32_t> kGlonassBeforeClosing = {1077, 1097, 1117, 1087, 1127};
const std::vector<uint32_t> kGalileoGlonassGps = {1097, 1087, 1077, 1117, 1127};

struct LostMessage {
    uint32_t group;
    uint32_t number;
};

struct SentStream {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> ids;     // per message sent, the id it gives
    std::vector<uint32_t> epochs;  // per message sent, its group's GPS epoch
    std::vector<uint32_t> groups;  // per message sent, its group
};

// How a stream is sent, group by group: the order of each group's messages,
// its GPS epoch (ms of week), the leap seconds of its date, the messages lost,
// and GPS ephemerides (1019) sent before given groups.
struct GroupPlan {
    uint32_t groups;
    std::function<const std::vector<uint32_t>&(uint32_t group)> orderOf;
    std::function<uint32_t(uint32_t group)> epochOf;
    std::function<uint32_t(uint32_t group)> leapOf;
    bool bdsInGpsTime;
    std::function<bool(uint32_t group, uint32_t number)> lost;
    std::map<uint32_t, std::vector<uint8_t>> ephemerisBefore;
};

SentStream sendPlannedGroups(const std::vector<uint8_t>& capture, const GroupPlan& plan) {
    SentStream st;
    std::map<std::vector<uint32_t>, std::vector<std::vector<uint8_t>>> framesOf;  // per order
    for (uint32_t g = 0; g < plan.groups; ++g) {
        const auto ephemeris = plan.ephemerisBefore.find(g);
        if (ephemeris != plan.ephemerisBefore.end()) {
            st.bytes.insert(st.bytes.end(), ephemeris->second.begin(), ephemeris->second.end());
            st.ids.push_back(55);
            st.epochs.push_back(0xFFFFFFFFu);
            st.groups.push_back(0xFFFFFFFFu);
        }
        const std::vector<uint32_t>& order = plan.orderOf(g);
        auto known = framesOf.find(order);
        if (known == framesOf.end()) known = framesOf.emplace(order, firstFramesOf(capture, order)).first;
        const auto& group = known->second;
        EXPECT_EQ(group.size(), order.size());
        if (group.size() != order.size()) break;
        const uint32_t epoch = plan.epochOf(g);
        for (size_t m = 0; m < order.size(); ++m) {
            if (plan.lost(g, order[m])) continue;
            const auto f = sentAt(group[m], epoch, m + 1 == order.size(), plan.leapOf(g), plan.bdsInGpsTime);
            st.bytes.insert(st.bytes.end(), f.begin(), f.end());
            st.ids.push_back(expectedId(f.data(), static_cast<uint32_t>(f.size())));
            st.epochs.push_back(epoch);
            st.groups.push_back(g);
        }
    }
    return st;
}

SentStream sendGroups(const std::vector<uint8_t>& capture, const std::vector<uint32_t>& order, uint32_t groups,
                      uint32_t firstMs, uint32_t stepMs, uint32_t leap, const std::vector<uint8_t>& ephemeris,
                      const std::function<bool(uint32_t group, uint32_t number)>& lost) {
    GroupPlan plan{.groups = groups,
                   .orderOf = [&](uint32_t) -> const std::vector<uint32_t>& { return order; },
                   .epochOf = [&](uint32_t g) { return (firstMs + g * stepMs) % kWeekMs; },
                   .leapOf = [&](uint32_t) { return leap; },
                   .bdsInGpsTime = leap != 18,
                   .lost = lost,
                   .ephemerisBefore = {}};
    if (!ephemeris.empty()) plan.ephemerisBefore[0] = ephemeris;
    return sendPlannedGroups(capture, plan);
}

// Decodes without a week (the present pinned at GPS week 2400, 2026, for the
// era of the ephemeris week) in chunks of the given size.
std::vector<Taken> decodeWithoutWeek(const std::vector<uint8_t>& bytes, size_t chunk) {
    StreamDecoder d;
    d.setMsgTypes(SARNEL_PROTO_RTCM3);
    d.rtcmState.presentGpsWeek = [] { return 2400u; };
    std::vector<Taken> records;
    for (size_t pos = 0; pos < bytes.size(); pos += chunk) {
        const size_t n = std::min(chunk, bytes.size() - pos);
        d.putData(bytes.data() + pos, static_cast<uint32_t>(n));
        rtcmtest::drainInto(d, records);
    }
    return records;
}

struct OrderCase {
    const char* what;
    const std::vector<uint32_t>& order;
    std::vector<LostMessage> lost;
    uint32_t leap;                 // 16: the 2012 date
    bool ephemeris;                // the 2012 ephemeris in front
    uint32_t group4Ms;             // GPS epoch of group 4
    std::vector<uint32_t> letOff;  // groups whose GLONASS epoch the stream cannot tell
    // Where the order changes from group to group: the order of each (else
    // `order` for every group).
    std::function<const std::vector<uint32_t>&(uint32_t group)> orderOf = {};
    // At the leap second of 2012-07-01 00:00:00 UTC instead: group 4 at the
    // UTC midnight (GPS week 1695, 16 s), 15 leap seconds before it and 16
    // from then, the groups before it a second earlier (none is sent in the
    // leap second itself), the BDS epochs stated in GPS time, and the
    // ephemeris of 2012-06-23 22:00 GPS time (GPS week 1693, a week before).
    bool leapSecond = false;
};

constexpr uint32_t kLeapMidnight2012Ms = 16000;

// Twelve groups of each case, with 1 s and 5 s epochs, decoded at every
// chunking: every GLONASS epoch is its own group's GPS epoch, as are the GPS
// and Galileo epochs. Where the stream itself cannot tell, a GLONASS epoch is
// let off: the first of a stream without an ephemeris whose first group
// GLONASS opens (nothing came before it), and one right after a loss while no
// leap second was shown and no ephemeris came.
void expectGlonassEpochsOfTheirGroups(const std::vector<uint8_t>& capture, const OrderCase& c) {
    const auto ephemeris =
        c.leapSecond ? ephemerisOf(firstFramesOf(capture, {1019}).at(0), 1693, 597600)
                     : ephemerisOf(firstFramesOf(capture, {1019}).at(0), 1700, 7200);
    for (const uint32_t stepMs : {1000u, 5000u}) {
        GroupPlan plan{
            .groups = 12,
            .orderOf = c.orderOf ? c.orderOf
                                 : [&](uint32_t) -> const std::vector<uint32_t>& { return c.order; },
            .epochOf =
                [&](uint32_t g) {
                    if (!c.leapSecond) return (c.group4Ms + kWeekMs + g * stepMs - 4 * stepMs) % kWeekMs;
                    if (g >= 4) return kLeapMidnight2012Ms + (g - 4) * stepMs;
                    return (kLeapMidnight2012Ms + kWeekMs - 1000 - (4 - g) * stepMs) % kWeekMs;
                },
            .leapOf = [&](uint32_t g) { return !c.leapSecond ? c.leap : g < 4 ? 15u : 16u; },
            .bdsInGpsTime = c.leapSecond || c.leap != 18,
            .lost =
                [&](uint32_t g, uint32_t number) {
                    for (const LostMessage& l : c.lost)
                        if (l.group == g && l.number == number) return true;
                    return false;
                },
            .ephemerisBefore = {}};
        if (c.ephemeris) plan.ephemerisBefore[0] = ephemeris;
        const SentStream st = sendPlannedGroups(capture, plan);
        for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, st.bytes.size()}) {
            const std::string where =
                std::string(c.what) + ", " + std::to_string(stepMs / 1000) + " s, chunk " + std::to_string(chunk);
            const auto records = decodeWithoutWeek(st.bytes, chunk);
            std::vector<uint32_t> ids;
            for (const Taken& t : records) ids.push_back(t.id);
            ASSERT_EQ(ids, st.ids) << where;
            for (size_t i = 0; i < records.size(); ++i) {
                if (ids[i] != 61 && ids[i] != 62 && ids[i] != 63) continue;
                bool letOff = false;
                for (const uint32_t g : c.letOff) letOff = letOff || (ids[i] == 62 && g == st.groups[i]);
                if (letOff) continue;
                EXPECT_EQ(records[i].as<MsmObservationRecord>().timeOfWeekMs, st.epochs[i])
                    << where << ", id " << ids[i] << ", group " << st.groups[i];
            }
        }
    }
}

// The orders and losses of streams that gave GLONASS epochs whole seconds off:
// a 2012 stream sent GLONASS first with another system's message before GPS,
// or with GLONASS between Galileo and GPS;
// one GLONASS message alone of its group, the next group's GLONASS message
// lost (it went with the next group's GPS epoch, one leap second too many,
// and stayed against the ephemeris date); the group before a UTC midnight
// without its GLONASS and closing messages (a stale GPS epoch taken for a new
// leap second); GLONASS first with messages lost at the stream's start; GLONASS
// then BDS with group 0's GLONASS and closing messages lost (group 1's BDS
// message showed the loss and dropped group 1's GLONASS message, and group
// 2's GLONASS epoch took 18); at a leap second with an ephemeris, the order
// changed at the midnight group and the closing message of the group before
// it lost (the midnight group's BDS message carried that group's GLONASS
// message into it, and its own GLONASS message, after its QZSS one, ended it
// a second time: the midnight epoch and the next kept the old value).
TEST(RtcmRealData, GlonassEpochOfAStreamWithoutAWeekIsItsGroupsInEveryOrderAndAfterALoss) {
    GW_REQUIRE_SHARED_DATA(path, "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3");
    const auto bytes = readBytes(path);
    {
        // The rewriting gives the capture's own frame back at the capture's own date.
        const auto own = firstFramesOf(bytes, {1019}).at(0);
        EXPECT_EQ(ephemerisOf(own, getBits(own.data(), 42, 10), getBits(own.data(), 312, 16) * 16), own);
    }
    // Thursday 00:00:00 UTC is 00:00:18 GPS time with 18 leap seconds.
    constexpr uint32_t kUtcMidnight = 4 * 86400000u + 18000u;
    // Only group 3's GLONASS message arrives, and group 4's is lost.
    const std::vector<LostMessage> lonely = {{3, 1077}, {3, 1097}, {3, 1117}, {3, 1127}, {4, 1087}};
    // Group 0's GLONASS and closing messages and group 1's closing message lost.
    const std::vector<LostMessage> start = {{0, 1087}, {0, 1127}, {1, 1127}};
    // GLONASS, GPS, QZSS, BDS; the group before the UTC midnight GPS, BDS,
    // GLONASS, QZSS; the midnight group and those after it BDS, QZSS, GLONASS,
    // GPS.
    const std::vector<uint32_t> glonassGpsQzssBds = {1087, 1077, 1117, 1127};
    const std::vector<uint32_t> gpsBdsGlonassQzss = {1077, 1127, 1087, 1117};
    const std::vector<uint32_t> bdsQzssGlonassGps = {1127, 1117, 1087, 1077};
    const auto reorderedAtTheMidnight = [&](uint32_t g) -> const std::vector<uint32_t>& {
        return g < 3 ? glonassGpsQzssBds : g == 3 ? gpsBdsGlonassQzss : bdsQzssGlonassGps;
    };
    const OrderCase cases[] = {
        {"GLONASS, Galileo, GPS, 2012", kGlonassThenGalileo, {}, 16, false, kCaptureEpoch, {0}},
        {"GLONASS, BDS, GPS, 2012", kGlonassThenBds, {}, 16, false, kCaptureEpoch, {0}},
        {"Galileo, GLONASS, GPS, 2012", kGalileoGlonassGps, {}, 16, false, kCaptureEpoch, {}},
        {"a lonely GLONASS message, 2012, ephemeris", kGlonassBeforeClosing, lonely, 16, true, kCaptureEpoch, {}},
        {"a lonely GLONASS message, 2012", kGlonassBeforeClosing, lonely, 16, false, kCaptureEpoch, {3}},
        {"GLONASS first, the group before a UTC midnight without GLONASS and closing messages", kGlonassFirst,
         {{3, 1087}, {3, 1127}}, 18, false, kUtcMidnight, {}},
        {"GPS first, the group before a UTC midnight without GLONASS and closing messages, the next without GPS",
         kGpsFirst, {{3, 1087}, {3, 1127}, {4, 1077}}, 18, false, kUtcMidnight, {}},
        {"losses at the start", kGlonassFirst, start, 18, false, kCaptureEpoch, {1}},
        {"losses at the start, 2012, ephemeris", kGlonassFirst, start, 16, true, kCaptureEpoch, {}},
        {"losses at the start, 2012", kGlonassFirst, start, 16, false, kCaptureEpoch, {1, 2}},
        {"GLONASS, BDS, GPS, 2012, group 0's GLONASS and closing messages lost", kGlonassThenBds,
         {{0, 1087}, {0, 1117}}, 16, false, kCaptureEpoch, {1}},
        {"the 2012 leap second, ephemeris, reordered at the midnight, the closing message before it lost",
         kGpsFirst, {{3, 1117}}, 16, true, 0, {}, reorderedAtTheMidnight, true},
    };
    for (const OrderCase& c : cases) expectGlonassEpochsOfTheirGroups(bytes, c);
}

// What stays right: every order without loss, in 2012 with and without the
// ephemeris, and a lonely GLONASS message at the capture's own date.
TEST(RtcmRealData, GlonassEpochOfAStreamWithoutAWeekStaysItsGroupsInOtherOrders) {
    GW_REQUIRE_SHARED_DATA(path, "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3");
    const auto bytes = readBytes(path);
    const std::vector<LostMessage> lonely = {{3, 1077}, {3, 1097}, {3, 1117}, {3, 1127}, {4, 1087}};
    const OrderCase cases[] = {
        {"GPS first, 2012", kGpsFirst, {}, 16, false, kCaptureEpoch, {}},
        {"GPS first, 2012, ephemeris", kGpsFirst, {}, 16, true, kCaptureEpoch, {}},
        {"GLONASS first, 2012", kGlonassFirst, {}, 16, false, kCaptureEpoch, {0}},
        {"GLONASS first, 2012, ephemeris", kGlonassFirst, {}, 16, true, kCaptureEpoch, {}},
        {"GLONASS, Galileo, GPS, 2012, ephemeris", kGlonassThenGalileo, {}, 16, true, kCaptureEpoch, {}},
        {"GLONASS, BDS, GPS, 2012, ephemeris", kGlonassThenBds, {}, 16, true, kCaptureEpoch, {}},
        {"GLONASS before the closing message, 2012", kGlonassBeforeClosing, {}, 16, false, kCaptureEpoch, {}},
        {"GLONASS before the closing message, 2012, ephemeris", kGlonassBeforeClosing, {}, 16, true, kCaptureEpoch,
         {}},
        {"a lonely GLONASS message", kGlonassBeforeClosing, lonely, 18, false, kCaptureEpoch, {3}},
    };
    for (const OrderCase& c : cases) expectGlonassEpochsOfTheirGroups(bytes, c);
}

// Forty groups in each order with every message lost at random (5 % and 20 %,
// a fixed seed), decoded whole: with the ephemeris no GLONASS epoch is off;
// without it, only the first GLONASS epoch after a loss may be, where no whole
// group came between the loss and it, and the stream's very first.
TEST(RtcmRealData, GlonassEpochOfAStreamWithoutAWeekHealsAfterRandomLoss) {
    GW_REQUIRE_SHARED_DATA(path, "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3");
    const auto bytes = readBytes(path);
    const auto ephemeris = ephemerisOf(firstFramesOf(bytes, {1019}).at(0), 1700, 7200);
    const std::vector<uint32_t>* const orders[] = {&kGpsFirst,      &kGlonassFirst,         &kGlonassThenGalileo,
                                                   &kGlonassThenBds, &kGlonassBeforeClosing, &kGalileoGlonassGps};
    struct Date {
        uint32_t leap;
        bool ephemeris;
    };
    constexpr uint32_t kGroups = 40;
    std::mt19937 random(52);
    for (const auto* order : orders) {
        for (const Date date : {Date{18, false}, Date{16, false}, Date{16, true}}) {
            for (const double p : {0.05, 0.2}) {
                for (int run = 0; run < 4; ++run) {
                    std::vector<bool> lost;  // per message of every group, in order
                    for (uint32_t i = 0; i < kGroups * order->size(); ++i)
                        lost.push_back(std::uniform_real_distribution<double>(0.0, 1.0)(random) < p);
                    const SentStream st =
                        sendGroups(bytes, *order, kGroups, kCaptureEpoch, 1000, date.leap,
                                   date.ephemeris ? ephemeris : std::vector<uint8_t>{},
                                   [&](uint32_t g, uint32_t number) {
                                       for (size_t m = 0; m < order->size(); ++m)
                                           if ((*order)[m] == number) return static_cast<bool>(lost[g * order->size() + m]);
                                       return false;
                                   });
                    // Per GLONASS message sent: whether the stream may not tell its epoch.
                    std::vector<bool> mayBeOff;
                    bool lossSinceGlonass = false;
                    bool wholeSinceLoss = true;
                    bool first = true;
                    for (uint32_t g = 0; g < kGroups; ++g) {
                        bool whole = true;
                        for (size_t m = 0; m < order->size(); ++m) {
                            if (lost[g * order->size() + m]) {
                                lossSinceGlonass = true;
                                wholeSinceLoss = false;
                                whole = false;
                                continue;
                            }
                            if ((*order)[m] != 1087) continue;
                            mayBeOff.push_back(!date.ephemeris && (first || (lossSinceGlonass && !wholeSinceLoss)));
                            first = false;
                            lossSinceGlonass = false;
                        }
                        if (whole) wholeSinceLoss = true;
                    }
                    const auto records = decodeWithoutWeek(st.bytes, st.bytes.size());
                    std::vector<uint32_t> ids;
                    for (const Taken& t : records) ids.push_back(t.id);
                    ASSERT_EQ(ids, st.ids);
                    size_t k = 0;
                    for (size_t i = 0; i < records.size(); ++i) {
                        if (ids[i] != 62) continue;
                        if (mayBeOff.at(k++)) continue;
                        EXPECT_EQ(records[i].as<MsmObservationRecord>().timeOfWeekMs, st.epochs[i])
                            << "order from " << (*order)[0] << ", leap " << date.leap << ", ephemeris "
                            << date.ephemeris << ", loss " << p << ", run " << run << ", group " << st.groups[i];
                    }
                }
            }
        }
    }
}

// Per GLONASS message of a stream decoded without a week, its group and how
// far its epoch came out from its group's GPS epoch (ms); the stream decodes
// alike at every chunking, and its GPS and Galileo epochs are their group's.
struct GlonassOffset {
    uint32_t group;
    int32_t ms;
    bool operator==(const GlonassOffset&) const = default;
};

void PrintTo(const GlonassOffset& o, std::ostream* out) { *out << "group " << o.group << ": " << o.ms << " ms"; }

std::vector<GlonassOffset> glonassOffsets(const SentStream& st, const std::string& what) {
    std::vector<GlonassOffset> whole;
    for (const size_t chunk : {st.bytes.size(), size_t{1}, size_t{7}, size_t{4096}}) {
        const auto records = decodeWithoutWeek(st.bytes, chunk);
        std::vector<uint32_t> ids;
        for (const Taken& t : records) ids.push_back(t.id);
        EXPECT_EQ(ids, st.ids) << what << ", chunk " << chunk;
        if (ids != st.ids) return {};
        std::vector<GlonassOffset> offsets;
        for (size_t i = 0; i < records.size(); ++i) {
            if (ids[i] != 61 && ids[i] != 62 && ids[i] != 63) continue;
            const uint32_t tow = records[i].as<MsmObservationRecord>().timeOfWeekMs;
            if (ids[i] != 62) {
                EXPECT_EQ(tow, st.epochs[i]) << what << ", chunk " << chunk;
                continue;
            }
            int64_t off = int64_t{tow} - int64_t{st.epochs[i]};
            if (off > kWeekMs / 2) off -= kWeekMs;
            if (off < -int64_t{kWeekMs / 2}) off += kWeekMs;
            offsets.push_back({st.groups[i], static_cast<int32_t>(off)});
        }
        if (chunk == st.bytes.size()) {
            whole = offsets;
        } else {
            EXPECT_EQ(offsets, whole) << what << ", chunk " << chunk;
        }
    }
    return whole;
}

// A group's messages in the order sent, one letter per system: G GPS (1077),
// R GLONASS (1087), E Galileo (1097), J QZSS (1117), C BDS (1127).
std::vector<uint32_t> orderOfLetters(const std::string& letters) {
    std::vector<uint32_t> order;
    for (const char c : letters) {
        switch (c) {
            case 'G': order.push_back(1077); break;
            case 'R': order.push_back(1087); break;
            case 'E': order.push_back(1097); break;
            case 'J': order.push_back(1117); break;
            case 'C': order.push_back(1127); break;
            default: ADD_FAILURE() << "no system " << c; break;
        }
    }
    return order;
}

// Where a GLONASS epoch of a stream without a week may be whole seconds off,
// as the README states it, one case per limit: each stream is decoded at every
// chunking, and its GLONASS epochs are off by exactly the given amounts at the
// given groups and right at every other, and each group given is one the
// README's sentences let off. Dates: 2012 (16 leap seconds, the
// BDS epochs stated in GPS time), the capture's own (18 leap seconds, no leap
// second near), and the leap second of 2017-01-01 00:00:00 UTC (17 leap
// seconds before, 18 from then; GPS week 1930 begins 18 s before it), where
// group 4 is the midnight one and no group is sent in the leap second itself,
// its GLONASS epoch being the midnight's as well.
TEST(RtcmRealData, GlonassEpochOfAStreamWithoutAWeekIsOffOnlyWhereTheReadmeSays) {
    GW_REQUIRE_SHARED_DATA(path, "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3");
    const auto bytes = readBytes(path);
    const auto gpsEphemeris = firstFramesOf(bytes, {1019}).at(0);
    const std::vector<uint32_t> bdsFirst = {1127, 1087, 1077, 1097, 1117};
    const std::vector<uint32_t> glonassLast = {1077, 1097, 1117, 1127, 1087};
    const std::vector<uint32_t> glonassQzssBdsGps = orderOfLetters("RJCG");
    const std::vector<uint32_t> glonassGpsBdsQzss = orderOfLetters("RGCJ");
    constexpr uint32_t kLeapMidnightMs = 18000;  // 2017-01-01 00:00:00 UTC in GPS week 1930
    enum class Date { k2012, kLeapSecond2017, kCapturesOwn };
    struct Case {
        const char* what;
        std::function<const std::vector<uint32_t>&(uint32_t group)> orderOf;
        std::vector<LostMessage> lost;
        Date date;
        std::map<uint32_t, std::vector<uint8_t>> ephemerisBefore;
        std::map<uint32_t, int32_t> offMs;  // per group
    };
    const auto always = [](const std::vector<uint32_t>& order) {
        return [&order](uint32_t) -> const std::vector<uint32_t>& { return order; };
    };
    // Each group's own order, the later groups in the last one given.
    const auto each = [](const std::vector<std::vector<uint32_t>>& orders) {
        return [&orders](uint32_t g) -> const std::vector<uint32_t>& {
            return orders[std::min<size_t>(g, orders.size() - 1)];
        };
    };
    // Near the 2017 leap second, every group in an order of its own, nothing
    // lost (a stream of the sweep in bench/decoder_glonass_leap_sweep.cpp).
    std::vector<std::vector<uint32_t>> drawnOrders;
    for (const char* letters : {"JERGC", "GCJER", "JERGC", "RGEJC", "JGCER", "RGJEC", "CJEGR", "GCEJR", "RJCGE",
                                "CERGJ", "GCJER", "RJGEC", "RECGJ", "GJRCE"})
        drawnOrders.push_back(orderOfLetters(letters));
    // The capture's own date: group 0's closing message lost after its BDS
    // and GLONASS messages; group 1's BDS message opens it (and carries group
    // 0's GLONASS message into it), then its GPS and GLONASS messages; group 2
    // without its GLONASS and closing messages; group 3 opened by GLONASS.
    std::vector<std::vector<uint32_t>> carriedOrders;
    for (const char* letters : {"GECRJ", "CGREJ", "GERJC", "RGEJC"}) carriedOrders.push_back(orderOfLetters(letters));
    const Case cases[] = {
        // The first epoch, before any GPS-scale message, also after a BDS one:
        // it takes 18.
        {"BDS first, 2012", always(bdsFirst), {}, Date::k2012, {}, {{0, 2000}}},
        // After lost messages, up to the group after the first whole one:
        // group 0 without its GLONASS and closing messages, group 1 without
        // its closing message; group 2, the first whole one, is off (its
        // GLONASS message is dated before the rest of it came), group 3 is
        // right.
        {"GLONASS, BDS, GPS, 2012, losses in groups 0 and 1", always(kGlonassThenBds),
         {{0, 1087}, {0, 1117}, {1, 1117}}, Date::k2012, {}, {{1, -1000}, {2, 2000}}},
        // The order changes: GLONASS closes group 0 and opens the next ones.
        {"GLONASS last, then first, 2012",
         [&](uint32_t g) -> const std::vector<uint32_t>& { return g == 0 ? glonassLast : kGlonassFirst; }, {},
         Date::k2012, {}, {{1, 2000}}},
        // At a leap second, GLONASS before every GPS-scale message of its
        // group: the midnight epoch and the next keep the old value, with an
        // ephemeris from before the leap second too.
        {"GLONASS first, leap second, ephemeris before it", always(kGlonassFirst), {}, Date::kLeapSecond2017,
         {{0, ephemerisOf(gpsEphemeris, 1929, 597600)}}, {{4, -1000}, {5, -1000}}},
        // No GPS-scale message after GLONASS in its group and an ephemeris
        // from before the leap second: every epoch after the midnight one
        // keeps the old value until an ephemeris from after it came (before
        // group 10).
        {"GLONASS last, leap second, ephemerides before and after it", always(glonassLast), {}, Date::kLeapSecond2017,
         {{0, ephemerisOf(gpsEphemeris, 1929, 597600)}, {10, ephemerisOf(gpsEphemeris, 1930, 7200)}},
         {{5, -1000}, {6, -1000}, {7, -1000}, {8, -1000}, {9, -1000}}},
        // Near a leap second, after lost messages: the midnight group without
        // its GLONASS message, the next without its GPS message (its GLONASS
        // message opens it as sent); the two epochs after the midnight keep
        // the old value, with an ephemeris from before the leap second too.
        {"GPS first, leap second, losses after it, ephemeris before it", always(kGpsFirst),
         {{4, 1087}, {5, 1077}}, Date::kLeapSecond2017, {{0, ephemerisOf(gpsEphemeris, 1929, 597600)}},
         {{5, -1000}, {6, -1000}}},
        // Near a leap second, a change of order in every group and nothing
        // lost: the old value lasts to group 12, the ninth from the midnight
        // one, past the ephemeris from after the leap second (before group
        // 10), with one right epoch between.
        {"every group in its own order, leap second, ephemerides before and after it", each(drawnOrders), {},
         Date::kLeapSecond2017,
         {{0, ephemerisOf(gpsEphemeris, 1929, 597600)}, {10, ephemerisOf(gpsEphemeris, 1930, 7200)}},
         {{5, -1000}, {6, -1000}, {7, -1000}, {8, -1000}, {9, -1000}, {11, -1000}, {12, -1000}}},
        // After lost messages, up to the group after the first whole one:
        // group 0 without its GLONASS, GPS and QZSS messages, group 1 without
        // its GPS message (its GLONASS epoch is the stream's first); groups 2
        // and 3 arrive whole and are off, group 4 is right.
        {"GLONASS, QZSS, BDS, GPS, 2012, losses in groups 0 and 1", always(glonassQzssBdsGps),
         {{0, 1087}, {0, 1077}, {0, 1117}, {1, 1077}}, Date::k2012, {}, {{1, 2000}, {2, 2000}, {3, 2000}}},
        // Group 0 without its GPS message only: group 1, whole, is off.
        {"GLONASS, QZSS, BDS, GPS, 2012, group 0 without its GPS message", always(glonassQzssBdsGps),
         {{0, 1077}}, Date::k2012, {}, {{0, 2000}, {1, 2000}}},
        // Group 0 without its GPS and QZSS messages, group 1 without its
        // GLONASS and QZSS messages: group 0's epoch is the first, groups 2
        // and 3 arrive whole and are off, group 4 is right.
        {"GLONASS, GPS, BDS, QZSS, 2012, losses in groups 0 and 1", always(glonassGpsBdsQzss),
         {{0, 1077}, {0, 1117}, {1, 1087}, {1, 1117}}, Date::k2012, {}, {{0, 2000}, {2, 2000}, {3, 2000}}},
        // Groups 0 and 2 keep only their BDS message, with group 1 whole
        // between: group 3, whole, meets group 2's stale BDS epoch, so group
        // 4, the group after the first whole one, is off as well although a
        // whole group came before the loss.
        {"GLONASS, QZSS, BDS, GPS, 2012, groups 0 and 2 with only their BDS message", always(glonassQzssBdsGps),
         {{0, 1087}, {0, 1117}, {0, 1077}, {2, 1087}, {2, 1117}, {2, 1077}}, Date::k2012, {},
         {{1, 2000}, {3, 2000}, {4, 2000}}},
        // No leap second near, no ephemeris: group 1's own GLONASS message
        // matches its GPS epoch with exactly the stream's value (18) and
        // takes the place of group 0's carried one; group 1 shows the leap
        // seconds, so group 3's GLONASS epoch is not taken from group 2's GPS
        // epoch (17). Every epoch is right.
        {"the carried GLONASS message replaced at the stream's own value", each(carriedOrders),
         {{0, 1117}, {2, 1087}, {2, 1127}}, Date::kCapturesOwn, {}, {}},
    };
    // Whether the README lets a GLONASS epoch of a case off: the first one
    // before any GPS-scale message, one after lost messages up to the group
    // after the first whole group that follows them, the first one of a group
    // in another order than the group before (these three without an
    // ephemeris), or the old value kept from a leap-second midnight on.
    const auto readmeLetsOff = [](const Case& c, uint32_t group, int32_t offMs) {
        const bool ephemeris = !c.ephemerisBefore.empty();
        if (c.date == Date::kLeapSecond2017 && group >= 4 && offMs == -1000) return true;
        if (ephemeris) return false;
        const auto lost = [&](uint32_t g, uint32_t number) {
            for (const LostMessage& l : c.lost)
                if (l.group == g && l.number == number) return true;
            return false;
        };
        bool gpsScaleBefore = false;
        int lastLoss = -1;  // the latest group with a message lost before this GLONASS message
        for (uint32_t g = 0; g <= group; ++g) {
            for (const uint32_t number : c.orderOf(g)) {
                if (g == group && number == 1087) break;
                if (lost(g, number)) {
                    lastLoss = static_cast<int>(g);
                } else if (number != 1127) {
                    gpsScaleBefore = true;
                }
            }
        }
        bool glonassBefore = false;
        for (uint32_t g = 0; g < group; ++g) glonassBefore = glonassBefore || !lost(g, 1087);
        if (!glonassBefore && !gpsScaleBefore) return true;
        if (group > 0 && c.orderOf(group) != c.orderOf(group - 1)) return true;
        if (lastLoss < 0) return false;
        uint32_t firstWhole = static_cast<uint32_t>(lastLoss) + 1;
        const auto whole = [&](uint32_t g) {
            for (const uint32_t number : c.orderOf(g))
                if (lost(g, number)) return false;
            return true;
        };
        while (firstWhole < group && !whole(firstWhole)) ++firstWhole;
        return group <= firstWhole + 1;
    };
    for (const Case& c : cases) {
        for (const auto& [group, offMs] : c.offMs)
            EXPECT_TRUE(readmeLetsOff(c, group, offMs)) << c.what << ": the README lets no epoch off at group "
                                                        << group << " (" << offMs << " ms)";
        const bool leapSecond = c.date == Date::kLeapSecond2017;
        const GroupPlan plan{
            .groups = 14,
            .orderOf = c.orderOf,
            .epochOf =
                [&](uint32_t g) {
                    if (!leapSecond) return kCaptureEpoch + g * 1000;
                    return g < 4 ? kLeapMidnightMs - (5 - g) * 1000 : kLeapMidnightMs + (g - 4) * 1000;
                },
            .leapOf = [&](uint32_t g) { return c.date == Date::k2012 ? 16u : !leapSecond || g >= 4 ? 18u : 17u; },
            .bdsInGpsTime = c.date == Date::k2012,
            .lost =
                [&](uint32_t g, uint32_t number) {
                    for (const LostMessage& l : c.lost)
                        if (l.group == g && l.number == number) return true;
                    return false;
                },
            .ephemerisBefore = c.ephemerisBefore};
        const SentStream st = sendPlannedGroups(bytes, plan);
        std::vector<GlonassOffset> expected;
        for (size_t i = 0; i < st.ids.size(); ++i) {
            if (st.ids[i] != 62) continue;
            const auto off = c.offMs.find(st.groups[i]);
            expected.push_back({st.groups[i], off == c.offMs.end() ? 0 : off->second});
        }
        EXPECT_EQ(glonassOffsets(st, c.what), expected) << c.what;
    }
}

// ---- the other decoder's reading --------------------------------------------------------

struct PeerFrame {
    uint32_t number = 0;
    std::map<std::string, std::string> fields;
    bool has(const std::string& k) const { return fields.count(k) != 0; }
    double num(const std::string& k) const {
        auto it = fields.find(k);
        if (it == fields.end()) ADD_FAILURE() << "peer field " << k << " missing";
        return it == fields.end() ? NAN : std::strtod(it->second.c_str(), nullptr);
    }
    std::string str(const std::string& k) const {
        auto it = fields.find(k);
        return it == fields.end() ? std::string() : it->second;
    }
};

// Lines "<length>\t<RTCM(number, KEY=value, ...)>"; other protocols skipped.
std::vector<PeerFrame> readPeer(const std::string& path) {
    std::ifstream in(path);
    std::vector<PeerFrame> frames;
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find("<RTCM(");
        if (open == std::string::npos) continue;
        PeerFrame p;
        const std::string body = line.substr(open + 6, line.rfind(")>") - open - 6);
        std::stringstream ss(body);
        std::string item;
        bool first = true;
        while (std::getline(ss, item, ',')) {
            while (!item.empty() && item[0] == ' ') item.erase(0, 1);
            if (first) {
                p.number = static_cast<uint32_t>(std::stoul(item));
                first = false;
                continue;
            }
            const size_t eq = item.find('=');
            if (eq != std::string::npos) p.fields[item.substr(0, eq)] = item.substr(eq + 1);
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

std::string idx(const char* key, int i) {
    char s[32];
    std::snprintf(s, sizeof s, "%s_%02d", key, i);
    return s;
}

void expectRelative(double ours, double peer, const std::string& what) {
    EXPECT_NEAR(ours, peer, std::max(1e-12 * std::fabs(peer), 1e-25)) << what;
}

double glonassFrequency(char band, int channel) {
    return band == '1' ? 1602.0e6 + channel * 0.5625e6 : band == '2' ? 1246.0e6 + channel * 0.4375e6 : 0.0;
}

// Carrier frequency by the first character of the peer's signal name (the band).
double bandFrequency(uint8_t system, char band) {
    switch (system) {
        case 1:
        case 5:
            return band == '1' ? 1575.42e6 : band == '2' ? 1227.60e6 : band == '5' ? 1176.45e6 : 0.0;
        case 3:
            return band == '1' ? 1575.42e6 : band == '5' ? 1176.45e6 : band == '7' ? 1207.14e6
                 : band == '8' ? 1191.795e6 : band == '6' ? 1278.75e6 : 0.0;
        case 4:
            return band == '2' ? 1561.098e6 : band == '7' ? 1207.14e6 : band == '6' ? 1268.52e6
                 : band == '5' ? 1176.45e6 : band == '1' ? 1575.42e6 : 0.0;
        default:
            return 0.0;
    }
}

void compareMsm(const PeerFrame& p, const MsmObservationRecord& r) {
    const std::string what = "MSM " + std::to_string(p.number);
    const uint32_t type = p.number % 10;
    const bool high = type >= 6;
    const bool rates = type == 5 || type == 7;
    const int cells = static_cast<int>(p.num("NCell"));
    ASSERT_EQ(r.cellCount, cells) << what;
    // Epoch time in GPS ms.
    if (r.system == 1) { EXPECT_EQ(r.timeOfWeekMs, p.num("DF004")) << what; }
    if (r.system == 3) { EXPECT_EQ(r.timeOfWeekMs, p.num("DF248")) << what; }
    if (r.system == 5) { EXPECT_EQ(r.timeOfWeekMs, p.num("DF428")) << what; }
    if (r.system == 4) { EXPECT_EQ(r.timeOfWeekMs, std::fmod(p.num("DF427") + 14000, 604800000.0)) << what; }
    if (r.system == 2) {
        const double t = (p.num("DF416") * 86400 + 18 - 10800) * 1000 + p.num("DF034");
        EXPECT_EQ(r.timeOfWeekMs, t < 0 ? t + 604800000 : t) << what;
    }
    // Satellites by PRN.
    std::map<int, int> satIndex;
    const int nsat = static_cast<int>(p.num("NSat"));
    for (int i = 1; i <= nsat; ++i) satIndex[std::stoi(p.str(idx("PRN", i)))] = i;
    for (int k = 1; k <= cells; ++k) {
        const MsmCell& c = r.cells[k - 1];
        const std::string cw = what + " cell " + std::to_string(k);
        const int prn = std::stoi(p.str(idx("CELLPRN", k)));
        EXPECT_EQ(c.satelliteId, r.system == 5 ? prn - 192 : prn) << cw;
        const int i = satIndex[prn];
        const double roughMs = p.num(idx("DF397", i));
        const double modulo = p.num(idx("DF398", i));
        const bool roughPresent = roughMs != 255 && roughMs != 0;
        const double finePr = p.num(idx(high ? "DF405" : "DF400", k));
        const double finePh = p.num(idx(high ? "DF406" : "DF401", k));
        const bool prPresent = roughPresent && finePr != -0.0009765625;
        const bool phPresent = roughPresent && finePh != -0.00390625;
        EXPECT_EQ(c.pseudorangeValid, prPresent ? 1 : 0) << cw;
        if (prPresent) { EXPECT_NEAR(c.pseudorange, (roughMs + modulo + finePr) * kRangeMs, 1e-6) << cw; }
        double f = 0.0;
        const char band = p.str(idx("CELLSIG", k))[0];
        if (r.system == 2) {
            const double code = p.num(idx("DF419", i));
            if (code <= 13) f = glonassFrequency(band, static_cast<int>(code) - 7);
        } else {
            f = bandFrequency(r.system, band);
        }
        if (phPresent) {
            EXPECT_NEAR(c.phase, (roughMs + modulo + finePh) * kRangeMs * f / kLight, 1e-5) << cw;
        } else {
            EXPECT_EQ(c.phaseState, 0) << cw;
        }
        const uint32_t lockIndicator = static_cast<uint32_t>(p.num(idx(high ? "DF407" : "DF402", k)));
        EXPECT_EQ(c.lockTimeMs, high ? lockTimeFromIndicator10(lockIndicator) : lockTimeFromIndicator4(lockIndicator)) << cw;
        EXPECT_EQ(c.halfCycle, p.num(idx("DF420", k))) << cw;
        EXPECT_EQ(c.cnr, std::floor(p.num(idx(high ? "DF408" : "DF403", k)))) << cw;
        if (rates) {
            const double rough = p.num(idx("DF399", i));
            const double fine = p.num(idx("DF404", k));
            const bool present = rough != -8192 && fine != -1.6384;
            EXPECT_EQ(c.rangeRateValid, present ? 1 : 0) << cw;
            if (present) { EXPECT_NEAR(c.rangeRate, rough + fine, 1e-9) << cw; }
        }
    }
}

double signed38(uint64_t raw) { return static_cast<double>(signExtend64(raw, 38)) * 0.0001; }

void compare1005(const PeerFrame& p, const StationArpRecord& r) {
    EXPECT_EQ(r.stationId, p.num("DF003"));
    EXPECT_EQ(r.itrfYear, p.num("DF021"));
    EXPECT_EQ(r.gpsIndicator, p.num("DF022"));
    EXPECT_EQ(r.glonassIndicator, p.num("DF023"));
    EXPECT_EQ(r.galileoIndicator, p.num("DF024"));
    EXPECT_EQ(r.referenceStationIndicator, p.num("DF141"));
    EXPECT_EQ(r.singleOscillatorIndicator, p.num("DF142"));
    EXPECT_EQ(r.quarterCycleIndicator, p.num("DF364"));
    EXPECT_NEAR(signed38(r.ecefX), p.num("DF025"), 5e-5);
    EXPECT_NEAR(signed38(r.ecefY), p.num("DF026"), 5e-5);
    EXPECT_NEAR(signed38(r.ecefZ), p.num("DF027"), 5e-5);
}

void compare1013(const PeerFrame& p, const SystemParametersRecord& r) {
    EXPECT_EQ(r.stationId, p.num("DF003"));
    EXPECT_EQ(r.modifiedJulianDay, p.num("DF051"));
    EXPECT_EQ(r.secondsOfDay, p.num("DF052"));
    EXPECT_EQ(r.messageCount, p.num("DF053"));
    EXPECT_EQ(r.leapSeconds, p.num("DF054"));
}

// One row per record field: the peer's field and the factor from its unit to ours.
struct KeplerCheck {
    const char* key;
    double KeplerEphemerisRecord::*member;
    double factor;
};
struct KeplerU32Check {
    const char* key;
    uint32_t KeplerEphemerisRecord::*member;
};

void compareKepler(const PeerFrame& p, const KeplerEphemerisRecord& r, const std::vector<KeplerCheck>& reals,
                   const std::vector<KeplerU32Check>& integers, const char* tocKey) {
    const std::string what = "ephemeris " + std::to_string(p.number);
    for (const KeplerCheck& c : reals) expectRelative(r.*c.member, p.num(c.key) * c.factor, what + " " + c.key);
    for (const KeplerU32Check& c : integers) EXPECT_EQ(r.*c.member, p.num(c.key)) << what << " " << c.key;
    EXPECT_EQ(r.toc, p.num(tocKey)) << what;
}

using K = KeplerEphemerisRecord;
constexpr double kUraMetres[16] = {2.0, 2.8, 4.0, 5.7, 8.0, 11.3, 16.0, 32.0,
                                   64.0, 128.0, 256.0, 512.0, 1024.0, 2048.0, 4096.0, 8192.0};
constexpr double kSc = kBroadcastPi;

void compare1019(const PeerFrame& p, const K& r) {
    compareKepler(p, r,
                  {{"DF079", &K::iDot, kSc}, {"DF082", &K::af2, 1}, {"DF083", &K::af1, 1}, {"DF084", &K::af0, 1},
                   {"DF086", &K::crs, 1}, {"DF087", &K::deltaN, kSc}, {"DF088", &K::m0, kSc}, {"DF089", &K::cuc, 1},
                   {"DF090", &K::eccentricity, 1}, {"DF091", &K::cus, 1}, {"DF092", &K::sqrtA, 1}, {"DF093", &K::toe, 1},
                   {"DF094", &K::cic, 1}, {"DF095", &K::omega0, kSc}, {"DF096", &K::cis, 1}, {"DF097", &K::i0, kSc},
                   {"DF098", &K::crc, 1}, {"DF099", &K::omega, kSc}, {"DF100", &K::omegaDot, kSc}, {"DF101", &K::groupDelay1, 1}},
                  {{"DF009", &K::satelliteId}, {"DF076", &K::week}, {"DF078", &K::codesOnL2}, {"DF071", &K::issueOfData},
                   {"DF085", &K::issueOfDataClock}, {"DF102", &K::health}, {"DF103", &K::l2PDataFlag}},
                  "DF081");
    EXPECT_EQ(r.fitInterval, p.num("DF137") == 0 ? 4u : 0u);
    EXPECT_EQ(r.accuracy, kUraMetres[static_cast<int>(p.num("DF077"))]);
}

void compare1044(const PeerFrame& p, const K& r) {
    compareKepler(p, r,
                  {{"DF450", &K::iDot, kSc}, {"DF431", &K::af2, 1}, {"DF432", &K::af1, 1}, {"DF433", &K::af0, 1},
                   {"DF435", &K::crs, 1}, {"DF436", &K::deltaN, kSc}, {"DF437", &K::m0, kSc}, {"DF438", &K::cuc, 1},
                   {"DF439", &K::eccentricity, 1}, {"DF440", &K::cus, 1}, {"DF441", &K::sqrtA, 1}, {"DF442", &K::toe, 1},
                   {"DF443", &K::cic, 1}, {"DF444", &K::omega0, kSc}, {"DF445", &K::cis, 1}, {"DF446", &K::i0, kSc},
                   {"DF447", &K::crc, 1}, {"DF448", &K::omega, kSc}, {"DF449", &K::omegaDot, kSc}, {"DF455", &K::groupDelay1, 1}},
                  {{"DF429", &K::satelliteId}, {"DF452", &K::week}, {"DF451", &K::codesOnL2}, {"DF434", &K::issueOfData},
                   {"DF456", &K::issueOfDataClock}, {"DF454", &K::health}},
                  "DF430");
    EXPECT_EQ(r.fitInterval, p.num("DF457") == 0 ? 2u : 0u);
    EXPECT_EQ(r.accuracy, kUraMetres[static_cast<int>(p.num("DF453"))]);
}

void compare1042(const PeerFrame& p, const K& r) {
    compareKepler(p, r,
                  {{"DF491", &K::iDot, kSc}, {"DF494", &K::af2, 1}, {"DF495", &K::af1, 1}, {"DF496", &K::af0, 1},
                   {"DF498", &K::crs, 1}, {"DF499", &K::deltaN, kSc}, {"DF500", &K::m0, kSc}, {"DF501", &K::cuc, 1},
                   {"DF502", &K::eccentricity, 1}, {"DF503", &K::cus, 1}, {"DF504", &K::sqrtA, 1}, {"DF505", &K::toe, 1},
                   {"DF506", &K::cic, 1}, {"DF507", &K::omega0, kSc}, {"DF508", &K::cis, 1}, {"DF509", &K::i0, kSc},
                   {"DF510", &K::crc, 1}, {"DF511", &K::omega, kSc}, {"DF512", &K::omegaDot, kSc},
                   {"DF513", &K::groupDelay1, 1e-9}, {"DF514", &K::groupDelay2, 1e-9}},  // the peer gives ns
                  {{"DF488", &K::satelliteId}, {"DF489", &K::week}, {"DF492", &K::issueOfData},
                   {"DF497", &K::issueOfDataClock}, {"DF515", &K::health}},
                  "DF493");
    EXPECT_EQ(r.accuracy, kUraMetres[static_cast<int>(p.num("DF490"))]);
}

void compare1046(const PeerFrame& p, const K& r) {
    compareKepler(p, r,
                  {{"DF292", &K::iDot, kSc}, {"DF294", &K::af2, 1}, {"DF295", &K::af1, 1}, {"DF296", &K::af0, 1},
                   {"DF297", &K::crs, 1}, {"DF298", &K::deltaN, kSc}, {"DF299", &K::m0, kSc}, {"DF300", &K::cuc, 1},
                   {"DF301", &K::eccentricity, 1}, {"DF302", &K::cus, 1}, {"DF303", &K::sqrtA, 1}, {"DF304", &K::toe, 1},
                   {"DF305", &K::cic, 1}, {"DF306", &K::omega0, kSc}, {"DF307", &K::cis, 1}, {"DF308", &K::i0, kSc},
                   {"DF309", &K::crc, 1}, {"DF310", &K::omega, kSc}, {"DF311", &K::omegaDot, kSc},
                   {"DF312", &K::groupDelay1, 1}, {"DF313", &K::groupDelay2, 1}},
                  {{"DF252", &K::satelliteId}, {"DF289", &K::week}, {"DF290", &K::issueOfData}, {"DF290", &K::issueOfDataClock}},
                  "DF293");
    EXPECT_EQ(r.health, p.num("DF316") * 128 + p.num("DF317") * 64 + p.num("DF287") * 2 + p.num("DF288"));
    EXPECT_EQ(r.codesOnL2, 517u);
}

void compare1020(const PeerFrame& p, const GlonassEphemerisRecord& r) {
    EXPECT_EQ(r.slot, p.num("DF038"));
    EXPECT_EQ(r.frequencyChannel, p.num("DF040") - 7);
    EXPECT_EQ(r.bnMsb, p.num("DF108"));
    EXPECT_EQ(r.tb, p.num("DF110"));
    EXPECT_EQ(r.ageDays, p.num("DF126"));
    // Kilometres in the peer's reading, metres in ours.
    expectRelative(r.velocity[0], p.num("DF111") * 1000, "vx");
    expectRelative(r.position[0], p.num("DF112") * 1000, "x");
    expectRelative(r.acceleration[0], p.num("DF113") * 1000, "ax");
    expectRelative(r.velocity[1], p.num("DF114") * 1000, "vy");
    expectRelative(r.position[1], p.num("DF115") * 1000, "y");
    expectRelative(r.acceleration[1], p.num("DF116") * 1000, "ay");
    expectRelative(r.velocity[2], p.num("DF117") * 1000, "vz");
    expectRelative(r.position[2], p.num("DF118") * 1000, "z");
    expectRelative(r.acceleration[2], p.num("DF119") * 1000, "az");
    // The peer gives these three as the raw field values.
    expectRelative(r.gammaN, p.num("DF121") * 9.09494701772928e-13, "gamma");
    expectRelative(r.tauN, p.num("DF124") * (1.0 / 1073741824.0), "tau");
    expectRelative(r.deltaTauN, p.num("DF125") * (1.0 / 1073741824.0), "delta tau");
}

const char* const kPeerFiles[][2] = {
    {"rtcm3/gnssconv_1005.rtcm", "expected/peer_pyubx2_gnssconv_1005.rtcm.txt"},
    {"rtcm3/gnssconv_1019.rtcm", "expected/peer_pyubx2_gnssconv_1019.rtcm.txt"},
    {"rtcm3/gnssconv_1020.rtcm", "expected/peer_pyubx2_gnssconv_1020.rtcm.txt"},
    {"rtcm3/gnssconv_1042.rtcm", "expected/peer_pyubx2_gnssconv_1042.rtcm.txt"},
    {"rtcm3/gnssconv_1044.rtcm", "expected/peer_pyubx2_gnssconv_1044.rtcm.txt"},
    {"rtcm3/gnssconv_1046.rtcm", "expected/peer_pyubx2_gnssconv_1046.rtcm.txt"},
    {"rtcm3/gnssconv_msm4.rtcm", "expected/peer_pyubx2_gnssconv_msm4.rtcm.txt"},
    {"rtcm3/gnssconv_msm5.rtcm", "expected/peer_pyubx2_gnssconv_msm5.rtcm.txt"},
    {"rtcm3/gnssconv_beidou_invalid_fine_pseudorange.rtcm",
     "expected/peer_pyubx2_gnssconv_beidou_invalid_fine_pseudorange.rtcm.txt"},
    {"rtcm3/pyrtcm_MIXED-RTCM3BADCRC.bin", "expected/peer_pyubx2_pyrtcm_MIXED-RTCM3BADCRC.bin.txt"},
    {"rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3", "expected/peer_pyubx2_pyrtcm_NTRIP-USCL00CHL0.rtcm3.txt"},
    {"rtcm3/gnssconv_dropped-packets-STR24.rtcm3", "expected/peer_pyubx2_gnssconv_dropped-packets-STR24.rtcm3.txt"},
};

TEST(RtcmRealData, FieldsAgreeWithAnotherDecodersReading) {
    std::map<uint32_t, int> compared;
    for (const auto& files : kPeerFiles) {
        GW_REQUIRE_SHARED_DATA(path, files[0]);
        GW_REQUIRE_SHARED_DATA(peerPath, files[1]);
        const auto bytes = readBytes(path);
        const auto frames = scanFrames(bytes);
        const auto peer = readPeer(peerPath);  // one line per good frame, in order (capped)
        const auto records = decodeStream(bytes, {65536}, SARNEL_PROTO_RTCM3);
        size_t next = 0;
        for (size_t i = 0; i < frames.size() && i < peer.size(); ++i) {
            ASSERT_EQ(peer[i].number, frames[i].number) << files[0] << " frame " << i;
            const uint32_t id = expectedId(bytes.data() + frames[i].offset, frames[i].total);
            if (id == 0) continue;
            ASSERT_LT(next, records.size());
            const Taken& t = records[next++];
            ASSERT_EQ(t.id, id);
            const PeerFrame& p = peer[i];
            SCOPED_TRACE(std::string(files[0]) + " frame " + std::to_string(i));
            if (id >= 61 && id <= 65) compareMsm(p, *reinterpret_cast<const MsmObservationRecord*>(t.bytes.data()));
            if (id == 53) compare1005(p, t.as<StationArpRecord>());
            if (id == 54) compare1013(p, t.as<SystemParametersRecord>());
            if (id == 55) compare1019(p, t.as<K>());
            if (id == 59) compare1044(p, t.as<K>());
            if (id == 58) compare1042(p, t.as<K>());
            if (id == 57) compare1046(p, t.as<K>());
            if (id == 56) compare1020(p, t.as<GlonassEphemerisRecord>());
            ++compared[id];
        }
    }
    if (!compared.empty()) {
        for (uint32_t id : {53u, 54u, 55u, 56u, 57u, 58u, 59u, 61u, 62u, 63u, 64u, 65u})
            EXPECT_GT(compared[id], 0) << "no record of id " << id << " was compared";
    }
}

}  // namespace
}  // namespace sarnel::rtcm
