// Real receiver logs: the binary captures and the text captures of the same
// logs. Every CRC-good line or frame of a kind the tables name gives its record,
// command echoes between frames are skipped, the chunking changes nothing, and
// a record parsed from a text line equals the binary frame of the same epoch.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/logs/log_crc.h"
#include "decoder/logs/log_dispatch.h"
#include "decoder/logs/log_records.h"
#include "tests/decoder/logs/log_fixture.h"
#include "tests/support/shared_data.h"

namespace sarnel {
namespace {

using testing::LogRecordCopy;
using testing::payloadBytes;

// Feeds the bytes in chunks of the given sizes (cycled), draining the queue
// after every chunk so that its 3000-record bound never drops anything.
// `binary`: the capture holds binary frames (queued as received), not text logs.
std::vector<LogRecordCopy> decodeInChunks(const std::string& bytes, const std::vector<size_t>& chunks, bool binary) {
    StreamDecoder d;
    d.setBoardType(kBoardTypeReceiverLog);
    std::vector<LogRecordCopy> out;
    size_t at = 0;
    size_t k = 0;
    while (at < bytes.size()) {
        const size_t n = std::min(chunks[k++ % chunks.size()], bytes.size() - at);
        d.putData(reinterpret_cast<const uint8_t*>(bytes.data()) + at, static_cast<uint32_t>(n));
        at += n;
        GNSSMSG msg{};
        while (d.getMsg(&msg, 0) == 0) {
            const auto* p = static_cast<const uint8_t*>(msg.data);
            LogRecordCopy r;
            r.id = msg.id;
            r.bytes.assign(p, p + payloadBytes(msg.id, p, binary));
            freeRecord(msg.data);
            out.push_back(std::move(r));
        }
    }
    return out;
}

std::vector<LogRecordCopy> decodeWhole(const std::string& bytes, bool binary) {
    return decodeInChunks(bytes, {bytes.size()}, binary);
}

// What a text capture should give, found without the framer: the ids of the
// CRC-good "#" lines whose name leads to a parser, in file order.
std::vector<uint32_t> expectedTextIds(const std::string& text, size_t* echoLines = nullptr) {
    std::vector<uint32_t> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] != '#') continue;
        const size_t star = line.find('*');
        if (star == std::string::npos || star + 9 != line.size()) continue;
        const uint32_t crc = logCrc32(reinterpret_cast<const uint8_t*>(line.data()) + 1, star - 1);
        if (std::stoul(line.substr(star + 1), nullptr, 16) != crc) continue;
        const ReceiverLogId id = logNameToId(line);
        if (findLogParser(id) != nullptr) {
            ids.push_back(id);
        } else if (echoLines != nullptr) {
            ++*echoLines;
        }
    }
    return ids;
}

// The CRC-good AA 44 12 frames of a binary capture, found by a plain scan.
std::vector<std::string> expectedFrames(const std::string& bin) {
    std::vector<std::string> frames;
    size_t i = 0;
    while (i + 28 <= bin.size()) {
        const auto* b = reinterpret_cast<const uint8_t*>(bin.data()) + i;
        if (b[0] == 0xAA && b[1] == 0x44 && b[2] == 0x12) {
            const size_t total = b[3] + (b[8] | (b[9] << 8)) + 4u;
            uint32_t stated = 0;
            if (i + total <= bin.size()) std::memcpy(&stated, b + total - 4, 4);
            if (i + total <= bin.size() && logCrc32(b, total - 4) == stated) {
                frames.push_back(bin.substr(i, total));
                i += total;
                continue;
            }
        }
        ++i;
    }
    return frames;
}

std::vector<uint32_t> idsOf(const std::vector<LogRecordCopy>& records) {
    std::vector<uint32_t> ids;
    for (const auto& r : records) ids.push_back(r.id);
    return ids;
}

// A SATVIS frame of the binary capture with its last CRC byte made a "#",
// followed by the capture's first two frames of id 1 and its first of id 37
// that hold no line feed and no "*". The "#" ends at the 0xAA right behind it,
// a byte no text log holds, so all three good frames are kept however the
// stream is cut. Before, the "#" waited for a "*" or a line feed (up to 30 KB
// more) and at the end of the capture the frames behind it were lost.
TEST(LogRealData, GoodFramesBehindABadFrameEndingInAHashAreKept) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_ParsingData.GPS");
    const std::vector<std::string> frames = expectedFrames(testsupport::readWholeFile(path));
    const auto idOf = [](const std::string& f) { return uint32_t{uint8_t(f[4])} | uint32_t{uint8_t(f[5])} << 8; };
    const auto holdsNoLineEnd = [](const std::string& f) {
        return f.find('\n') == std::string::npos && f.find('*') == std::string::npos;
    };
    std::string bad;
    std::vector<std::string> ones;
    std::string thirtySeven;
    for (const std::string& f : frames) {
        if (bad.empty() && idOf(f) == 48) bad = f;
        if (ones.size() < 2 && idOf(f) == 1 && holdsNoLineEnd(f)) ones.push_back(f);
        if (thirtySeven.empty() && idOf(f) == 37 && holdsNoLineEnd(f)) thirtySeven = f;
    }
    ASSERT_FALSE(bad.empty());
    ASSERT_EQ(ones.size(), 2u);
    ASSERT_FALSE(thirtySeven.empty());
    const std::vector<std::string> good = {ones[0], ones[1], thirtySeven};
    ASSERT_NE(bad.back(), '#');
    bad.back() = '#';  // the CRC now fails
    std::string stream = bad;
    for (const std::string& f : good) stream += f;
    for (const size_t chunk : {size_t{1}, size_t{7}, size_t{13}, size_t{4096}, stream.size()}) {
        const auto records = decodeInChunks(stream, {chunk}, true);
        EXPECT_EQ(idsOf(records), (std::vector<uint32_t>{1, 1, 37})) << "chunk " << chunk;
        for (size_t i = 0; i < good.size() && i < records.size(); ++i)
            EXPECT_EQ(std::string(records[i].bytes.begin(), records[i].bytes.end()), good[i]) << "chunk " << chunk;
    }
}

TEST(LogRealData, EveryGoodTextLineOfANamedKindGivesItsRecord) {
    // The last capture mixes NMEA sentences (consumed without records with
    // board type 7) with BESTPOSA and TIMEA lines.
    for (const char* name : {"oem/gavlab_OneEach.ASC", "oem/gavlab_ParsingData.ASC",
                             "oem/gavlab_test2_rcvr1_decompressed.ASC", "nmea/swri_gpgga-gprmc-bestpos.tcpstream"}) {
        GW_REQUIRE_SHARED_DATA(path, name);
        const std::string text = testsupport::readWholeFile(path);
        const std::vector<uint32_t> expected = expectedTextIds(text);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(idsOf(decodeWhole(text, false)), expected) << name;
    }
}

TEST(LogRealData, TextCaptureKindsAndCounts) {
    GW_REQUIRE_SHARED_DATA(path, "oem/gavlab_test2_rcvr1_decompressed.ASC");
    std::map<uint32_t, int> counts;
    for (const auto& r : decodeWhole(testsupport::readWholeFile(path), false)) ++counts[r.id];
    EXPECT_EQ(counts, (std::map<uint32_t, int>{{7, 13}, {43, 436}, {241, 448}}));
}

TEST(LogRealData, TimeLogOfARealReceiver) {
    GW_REQUIRE_SHARED_DATA(path, "nmea/swri_gpgga-gprmc-bestpos.tcpstream");
    std::vector<TimeLogRecord> times;
    for (const auto& r : decodeWhole(testsupport::readWholeFile(path), false)) {
        if (r.id == 101) times.push_back(r.as<TimeLogRecord>());
    }
    ASSERT_EQ(times.size(), 2u);
    // "#TIMEA,ICOM1,0,79.0,FINESTEERING,1957,339805.000,00000800,9924,6938;VALID,
    //  8.362273445e-09,5.355026719e-11,-18.00000000000,2017,7,12,22,23,7000,VALID"
    const TimeLogRecord& t = times[0];
    EXPECT_EQ(t.header.port, 161);
    EXPECT_EQ(t.header.idle, 79);
    EXPECT_EQ(t.header.timeStatus, 180);
    EXPECT_EQ(t.header.week, 1957);
    EXPECT_EQ(t.header.milliseconds, 339805000u);
    EXPECT_EQ(t.header.trailing1, 0x800u);  // "00000800", hexadecimal as the receiver writes it
    EXPECT_EQ(t.header.trailing2, 0x9924u);
    EXPECT_EQ(t.header.trailing3, 6938u);
    EXPECT_EQ(t.clockStatus, 0u);
    EXPECT_DOUBLE_EQ(t.offsets[0], 8.362273445e-09);
    EXPECT_DOUBLE_EQ(t.offsets[2], -18.0);
    EXPECT_EQ(t.field5, 2017u);
    EXPECT_EQ(t.fields6to9[0], 7);
    EXPECT_EQ(t.fields6to9[3], 23);
    EXPECT_EQ(t.field10, 7000u);
    EXPECT_EQ(t.utcStatus, 1u);
    EXPECT_EQ(times[1].header.milliseconds, 339806000u);
}

TEST(LogRealData, EveryGoodBinaryFrameIsQueuedAsReceivedAndEchoesAreSkipped) {
    for (const char* name : {"oem/gavlab_OneEach.GPS", "oem/gavlab_ParsingData.GPS",
                             "oem/swri_bestpos-bestvel-psrdop2.tcpstream"}) {
        GW_REQUIRE_SHARED_DATA(path, name);
        const std::string bin = testsupport::readWholeFile(path);
        const std::vector<std::string> frames = expectedFrames(bin);
        ASSERT_FALSE(frames.empty()) << name;
        // The captures also hold "#SENDR" text lines (no parser) and command
        // echoes ("<OK", "[COM1]", "<BESTPOS COM1 ..."): they give nothing.
        const auto records = decodeWhole(bin, true);
        ASSERT_EQ(records.size(), frames.size()) << name;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(std::string(records[i].bytes.begin(), records[i].bytes.end()), frames[i]) << name << " #" << i;
        }
    }
}

TEST(LogRealData, ChunkingChangesNothing) {
    for (const char* name : {"oem/gavlab_OneEach.GPS", "oem/gavlab_OneEach.ASC", "oem/gavlab_ParsingData.GPS",
                             "oem/gavlab_ParsingData.ASC"}) {
        GW_REQUIRE_SHARED_DATA(path, name);
        const std::string bytes = testsupport::readWholeFile(path);
        const bool binary = std::string_view(name).ends_with(".GPS");
        const auto whole = decodeWhole(bytes, binary);
        std::mt19937 rng(1234);
        std::vector<size_t> randomChunks;
        for (int i = 0; i < 257; ++i) randomChunks.push_back(1 + rng() % 700);
        std::vector<std::vector<size_t>> splits = {randomChunks, {4096}, {3, 1, 7}};
        if (bytes.size() < 4000) splits.push_back({1});  // byte by byte on the small captures
        for (const auto& chunks : splits) {
            const auto split = decodeInChunks(bytes, chunks, binary);
            ASSERT_EQ(split.size(), whole.size()) << name << " chunk " << chunks[0];
            for (size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(split[i].id, whole[i].id) << name;
                EXPECT_EQ(split[i].bytes, whole[i].bytes) << name << " record " << i;
            }
        }
    }
}

// ---- parity of text and binary records ----

// A real field of a record: the binary value, rounded to the decimals that the
// text shows, must equal the text's value.
struct RealField {
    size_t offset;
    size_t width;  // 4 or 8
};

std::vector<RealField> realFieldsOf(uint32_t id, const std::vector<uint8_t>& record) {
    std::vector<RealField> f;
    auto add = [&](size_t width, std::initializer_list<size_t> offsets) {
        for (size_t o : offsets) f.push_back({o, width});
    };
    switch (id) {
        case 42:
        case 47: add(8, {36, 44, 52}); add(4, {60, 68, 72, 76, 84, 88}); break;
        case 99: add(4, {36, 40}); add(8, {44, 52, 60}); break;
        case 174: add(4, {28, 32, 36, 40, 44, 48}); break;
        case 241: add(8, {36, 44, 52, 80, 88, 96}); add(4, {60, 64, 68, 104, 108, 112, 120, 124, 128}); break;
        case 48: {
            const uint32_t n = testing::readAt<uint32_t>(record.data(), 36);
            for (uint32_t e = 0; e < n; ++e) add(8, {48 + 40 * e, 56 + 40 * e, 64 + 40 * e, 72 + 40 * e});
            break;
        }
        default: break;
    }
    return f;
}

double realAt(const std::vector<uint8_t>& bytes, const RealField& f) {
    if (f.width == 8) return testing::readAt<double>(bytes.data(), f.offset);
    return testing::readAt<float>(bytes.data(), f.offset);
}

// Decimals that the text value shows (the fewest that represent it).
int decimalsOf(double v) {
    for (int k = 0; k < 15; ++k) {
        const double scaled = v * std::pow(10.0, k);
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::fabs(scaled))) return k;
    }
    return 15;
}

// Header bytes that the text header cannot reproduce, as the header forms
// define them: the message type (0 for a text log), the port (numbered by the
// port table), the idle byte (the idle value itself, where the binary form
// doubles it). The receiver status, reserved word and software version (bytes
// 20 to 27) are compared like the body.
bool headerByteFromText(size_t offset) { return offset == 6 || offset == 7 || offset == 12; }

// Station ids: a text id "" gives four zero bytes; the receiver writes a zero
// and leaves the other three bytes as they were. BESTXYZ always holds "0000".
bool stationByte(uint32_t id, size_t offset) {
    if (id == 42 || id == 47) return offset >= 80 && offset < 84;
    if (id == 241) return offset >= 116 && offset < 120;
    return false;
}

TEST(LogRealData, TextRecordsEqualTheBinaryFramesOfTheSameEpoch) {
    const std::pair<const char*, const char*> captures[] = {
        {"oem/gavlab_OneEach.GPS", "oem/gavlab_OneEach.ASC"},
        {"oem/gavlab_ParsingData.GPS", "oem/gavlab_ParsingData.ASC"},
    };
    std::map<uint32_t, int> compared;
    for (const auto& [binName, textName] : captures) {
        GW_REQUIRE_SHARED_DATA(binPath, binName);
        GW_REQUIRE_SHARED_DATA(textPath, textName);
        std::map<std::pair<uint32_t, uint32_t>, std::string> frames;  // (id, ms) -> frame without CRC
        for (const std::string& f : expectedFrames(testsupport::readWholeFile(binPath))) {
            const uint32_t id = testing::readAt<uint16_t>(f.data(), 4);
            frames[{id, testing::readAt<uint32_t>(f.data(), 16)}] = f.substr(0, f.size() - 4);
        }
        for (const LogRecordCopy& r : decodeWhole(testsupport::readWholeFile(textPath), false)) {
            const uint32_t ms = testing::readAt<uint32_t>(r.bytes.data(), 16);
            const auto it = frames.find({r.id, ms});
            ASSERT_NE(it, frames.end()) << "no binary frame for id " << r.id << " at " << ms;
            const std::string& bin = it->second;
            const size_t used = 28 + testing::readAt<uint16_t>(r.bytes.data(), 8);
            ASSERT_EQ(used, bin.size()) << "id " << r.id << " at " << ms;
            std::vector<bool> isReal(used, false);
            for (const RealField& f : realFieldsOf(r.id, r.bytes)) {
                for (size_t k = 0; k < f.width; ++k) isReal[f.offset + k] = true;
                const std::vector<uint8_t> binBytes(bin.begin(), bin.end());
                const double fromText = realAt(r.bytes, f);
                const double fromBinary = realAt(binBytes, f);
                const double tolerance = 0.5 * std::pow(10.0, -decimalsOf(fromText)) * (1 + 1e-6) +
                                         std::fabs(fromText) * (f.width == 4 ? 1.2e-7 : 1e-15);
                EXPECT_NEAR(fromBinary, fromText, tolerance) << "id " << r.id << " at " << ms << " offset " << f.offset;
            }
            for (size_t k = 0; k < used; ++k) {
                if (isReal[k] || headerByteFromText(k)) continue;
                if (stationByte(r.id, k)) {
                    if (r.id == 241) {
                        EXPECT_EQ(r.bytes[k], '0');
                        continue;
                    }
                    if (bin[80] == '\0') {  // an empty id: four zero bytes
                        EXPECT_EQ(r.bytes[k], 0);
                        continue;
                    }
                }
                EXPECT_EQ(static_cast<uint8_t>(bin[k]), r.bytes[k]) << "id " << r.id << " at " << ms << " offset " << k;
            }
            ++compared[r.id];
        }
    }
    // BESTPOS, PSRPOS, SATVIS, BESTVEL, PSRDOP and BESTXYZ all took part.
    for (uint32_t id : {42u, 47u, 48u, 99u, 174u, 241u}) EXPECT_GT(compared[id], 0) << id;
}

}  // namespace
}  // namespace sarnel
