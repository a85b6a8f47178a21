// The real receiver logs of ../shared/data/oem: every text line passes both
// CRC tests, any changed body character fails them, and the binary captures
// cut into as many good frames per log as the text files hold lines.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/extraction/log_checks.h"
#include "app/extraction/log_frames.h"
#include "tests/support/shared_data.h"

namespace {

// Keeps the log lines starting with '#', each with its line end, because the checks take the whole
// line. A last line without '\n' still counts: for "#A\n#B" the second search finds nothing, end
// becomes 4, the last byte, and "#B" is cut whole.
std::vector<std::string> textLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size() - 1;
        std::string line = bytes.substr(start, end + 1 - start);
        if (!line.empty() && line[0] == '#') lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Binary frames are keyed by numeric message id and text lines by name, as each form carries them;
// kLogIds joins the two when they are compared.
struct FrameCount {
    std::map<int, int> binaryById;
    std::map<std::string, int> textByName;
    int bad = 0;
};

// Cuts the bytes front to back with SplitLogFrame until it returns 0. A negative result yields no
// frame to count, but p has already moved to next, so the loop goes on behind the rejected
// stretch.
FrameCount cutAll(const std::string& bytes) {
    FrameCount count;
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    std::vector<unsigned char> out(kLogFrameBufferSize);
    const unsigned char* p = data.data();
    std::uint32_t remaining = static_cast<std::uint32_t>(data.size());
    for (;;) {
        int length = 0, kind = 0;
        const unsigned char* next = p;
        // The buffer is reused for every frame; clearing its head keeps bytes of the previous
        // frame from being read as this one's id.
        std::memset(out.data(), 0, 64);
        int r = SplitLogFrame(p, remaining, next, out.data(), length, kind);
        if (r == 0) break;
        p = next;
        if (r < 0) continue;
        if (kind == kFrameBinary) {
            // The id is little-endian in bytes 4 and 5: 0x8B and 0x04 give 139 + 1024 = 1163.
            ++count.binaryById[out[4] | (out[5] << 8)];
        } else if (kind == kFrameText) {
            std::string line(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
            // The name runs up to the first comma and keeps its '#', as the keys of kLogIds do.
            // Without a comma, find gives npos and the whole line becomes the key.
            count.textByName[line.substr(0, line.find(','))] += 1;
        } else {
            ++count.bad;
        }
    }
    return count;
}

class RealLogLines : public ::testing::TestWithParam<const char*> {};

TEST_P(RealLogLines, EveryLinePassesAndAChangedCharacterFails) {
    GW_REQUIRE_SHARED_DATA(path, GetParam());
    const std::vector<std::string> lines = textLines(testsupport::readWholeFile(path));
    ASSERT_FALSE(lines.empty());
    int changed = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const int star = FindLastStar(line);
        ASSERT_TRUE(CheckLogCrc(line.c_str(), static_cast<int>(line.size()), star)) << "line " << k;
        ASSERT_TRUE(CheckLogLineCrc(line)) << "line " << k;
        // One body character changed (a different one on every line) must fail.
        std::string bad = line;
        std::size_t semicolon = bad.find(';');
        // Skips lines with fewer than two characters between ';' and '*', which also keeps the
        // modulus below from being zero.
        if (semicolon == std::string::npos || static_cast<int>(semicolon) + 2 >= star) continue;
        std::size_t at = semicolon + 1 + k % (static_cast<std::size_t>(star) - semicolon - 1);
        // Flipping the lowest bit always gives a different character ('0' becomes '1') and leaves
        // the length alone, so star still points at the same '*'.
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        EXPECT_FALSE(CheckLogCrc(bad.c_str(), static_cast<int>(bad.size()), star)) << "line " << k;
        EXPECT_FALSE(CheckLogLineCrc(bad)) << "line " << k;
        ++changed;
    }
    // Without this, a file whose lines were all skipped above would pass with no damaged line
    // tried.
    EXPECT_GT(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(Oem, RealLogLines,
                         ::testing::Values("oem/gavlab_OneEach.ASC", "oem/gavlab_ParsingData.ASC",
                                           "oem/gavlab_test2_rcvr1.ASC", "oem/gavlab_test2_rcvr1_decompressed.ASC"));

// Message ids of the logs in the captures.
const std::map<std::string, int> kLogIds = {
    {"#BESTPOSA", 42},    {"#BESTUTMA", 726},      {"#BESTVELA", 99},   {"#BESTXYZA", 241},
    {"#BSLNXYZA", 686},   {"#PSRXYZA", 243},       {"#RXHWLEVELSA", 195}, {"#RXSTATUSA", 93},
    {"#ECUTOFFA", 50},    {"#PSRDOPA", 174},       {"#PSRPOSA", 47},    {"#SATVISA", 48},
    {"#TRACKSTATA", 83},  {"#VALIDMODELSA", 206},  {"#VERSIONA", 37},   {"#WAASECUTOFFA", 505},
};

class RealBinaryCaptures : public ::testing::TestWithParam<const char*> {};

TEST_P(RealBinaryCaptures, AsManyGoodFramesAsTextLinesOfTheSameLogs) {
    const std::string stem = GetParam();
    GW_REQUIRE_SHARED_DATA(ascPath, stem + ".ASC");
    GW_REQUIRE_SHARED_DATA(gpsPath, stem + ".GPS");
    const FrameCount text = cutAll(testsupport::readWholeFile(ascPath));
    const FrameCount binary = cutAll(testsupport::readWholeFile(gpsPath));
    int compared = 0;
    // Driven by the text side: a binary id with no text counterpart is not reported, while a known
    // text log absent from the binary capture fails.
    for (const auto& [name, lines] : text.textByName) {
        auto id = kLogIds.find(name);
        if (id == kLogIds.end()) continue;  // command replies ("#SENDA") have no binary twin
        auto frames = binary.binaryById.find(id->second);
        // Must stop the test here, since the next line dereferences the iterator.
        ASSERT_NE(frames, binary.binaryById.end()) << name;
        EXPECT_EQ(frames->second, lines) << name;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Oem, RealBinaryCaptures,
                         ::testing::Values("oem/gavlab_OneEach", "oem/gavlab_ParsingData"));

TEST(RealBinaryCaptures, TcpStreamOfBinaryLogs) {
    GW_REQUIRE_SHARED_DATA(path, "oem/swri_bestpos-bestvel-psrdop2.tcpstream");
    const FrameCount frames = cutAll(testsupport::readWholeFile(path));
    // at() throws for an id that was never seen, so a missing log fails the test instead of
    // reading as zero.
    EXPECT_EQ(frames.binaryById.at(1163), 43);
    EXPECT_EQ(frames.binaryById.at(42), 33);
    EXPECT_EQ(frames.binaryById.at(99), 33);
}

TEST(RealMixedStream, TextLinesAndSentencesPassTheirChecks) {
    GW_REQUIRE_SHARED_DATA(path, "nmea/swri_gpgga-gprmc-bestpos.tcpstream");
    const std::string bytes = testsupport::readWholeFile(path);
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    std::vector<unsigned char> out(kLogFrameBufferSize);
    const unsigned char* p = data.data();
    std::uint32_t remaining = static_cast<std::uint32_t>(data.size());
    std::map<std::string, int> good;
    // Same cutting loop as cutAll, written out because each frame has to pass its own check before
    // it is counted, and NMEA sentences need a different one.
    for (;;) {
        int length = 0, kind = 0;
        const unsigned char* next = p;
        std::memset(out.data(), 0, 512);
        int r = SplitLogFrame(p, remaining, next, out.data(), length, kind);
        if (r == 0) break;
        p = next;
        if (r < 0) continue;
        std::string line(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
        const int star = FindLastStar(line);
        // NMEA sentences carry a simple checksum after the star, logs a CRC; every kind other than
        // kFrameNmea takes the CRC path.
        bool ok = kind == kFrameNmea ? CheckNmeaChecksum(line.c_str(), length, star)
                                     : CheckLogCrc(line.c_str(), length, star);
        if (ok) ++good[line.substr(0, line.find(','))];
    }
    // Only frames that passed are in the map; a name that never passed reads as 0 here and fails
    // the comparison.
    EXPECT_EQ(good["#BESTPOSA"], 40);
    EXPECT_EQ(good["#TIMEA"], 2);
    EXPECT_EQ(good["$GPGGA"], 40);
    EXPECT_EQ(good["$GPRMC"], 40);
}

}  // namespace
