// Logs from the field are cut off, zero-filled, mixed with binary junk and
// hold lines longer than every limit. Randomly damaged logs go through the
// cutters, the checks and the parsers: nothing may read past its buffer
// (the sanitizers watch), stall, or return a frame longer than its limit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/extraction/log_checks.h"
#include "app/extraction/log_frames.h"
#include "app/extraction/satellites.h"
#include "tests/support/fixture_writer.h"

namespace {

// Builds the undamaged log: 40 rounds of four records, so that a long-header line, an NMEA
// sentence, a short-header line and a binary frame follow each other and damage to one can spill
// into another kind. Times and sizes grow with k: seconds run from 1000.000 to 1039.000 and binary
// bodies from 20 to 59 bytes.
std::string cleanLog() {
    testsupport::LongHeader h;
    testsupport::BinaryHeader b;
    std::string log;
    for (int k = 0; k < 40; ++k) {
        h.seconds = std::to_string(1000 + k) + ".000";
        log += testsupport::LongHeaderLine("RANGEA", h, {"2", "5", "0", "2.0e7", "0.1", "-1e8", "0.01", "-5", "45",
                                                        "100", "08109c04", "7", "0", "2.1e7", "0.1", "-1e8", "0.01",
                                                        "-5", "44", "100", "08149c04"});
        log += testsupport::NmeaSentence({"GPGGA", "123519", "4807.038", "N", "01131.000", "E", "1"});
        log += testsupport::ShortHeaderLine("ANGVELA", 2200, 1000 + k, {"aa"}, "\n");
        b.messageId = static_cast<std::uint16_t>(43 + k % 3);
        log += testsupport::BinaryFrame(b, std::string(static_cast<std::size_t>(20 + k), 'b'));
    }
    return log;
}

// Applies 1 to 12 random edits in place. Later edits work on the result of earlier ones, so a cut
// can remove what was inserted before it. A cut at position 0 empties the log, and the loop
// condition then stops before a modulo by zero.
void damage(std::string& log, std::mt19937& random) {
    std::uniform_int_distribution<int> what(0, 5);
    const int edits = 1 + static_cast<int>(random() % 12);
    for (int e = 0; e < edits && !log.empty(); ++e) {
        std::size_t at = random() % log.size();
        switch (what(random)) {
            case 0: log[at] = static_cast<char>(random()); break;                       // flipped byte
            case 1: log.resize(at); break;                                              // cut off
            case 2: log.insert(at, std::string(random() % 3000, '\0')); break;          // zero fill
            case 3: log.insert(at, std::string(random() % 30000, 'x')); break;          // endless line
            case 4: log.insert(at, std::string("\xAA\x44\x12\x1C", 4)); break;          // false sync
            default: log[at] = "#$%\r\n*,;"[random() % 8]; break;                       // structure bytes
        }
    }
}

TEST(DamagedLogs, CuttersChecksAndParsersStayInBounds) {
    // The fixed seed gives the same damage on every run with the same standard library, so a
    // failing round can be repeated.
    std::mt19937 random(20261214);
    const std::string clean = cleanLog();
    std::vector<unsigned char> out(kLogFrameBufferSize);
    for (int round = 0; round < 150; ++round) {
        std::string log = clean;
        damage(log, random);
        if (log.empty()) continue;
        std::vector<unsigned char> data(log.begin(), log.end());  // exactly the bytes: no zero after them

        // SplitLogFrame: every call makes progress or asks for more data.
        const unsigned char* p = data.data();
        std::uint32_t remaining = static_cast<std::uint32_t>(data.size());
        for (int guard = 0; guard < 100000; ++guard) {
            int length = 0, kind = 0;
            // next starts at p, so a call that returns non-zero without advancing it fails the
            // first assertion below instead of going round on the same bytes.
            const unsigned char* next = p;
            int r = SplitLogFrame(p, remaining, next, out.data(), length, kind);
            if (r == 0) break;
            ASSERT_GT(next, p);
            ASSERT_LE(next, data.data() + data.size());
            p = next;
            // A negative result must still have moved next forward, but it leaves no frame to
            // check.
            if (r < 0) continue;
            ASSERT_LE(r, kind == kFrameBinary ? 65567 : static_cast<int>(kForcedCutLength));
            GPSTime t;
            // The time is read for binary frames too; the text checks and parsers below are not
            // run on them.
            ParseFrameTime(out.data(), length, kind, t);
            if (kind == kFrameBinary) continue;
            const std::string_view line(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
            // The result is handed on as it is, so the checks also meet lines from which damage
            // has removed the star.
            const int star = FindLastStar(line);
            CheckLogCrc(line.data(), length, star);
            CheckNmeaChecksum(line.data(), length, star);
            CheckLogLineCrc(line);
            // The parsers take zero-terminated lines, as the engine hands them.
            std::string text(line);
            // ParseRangeObs gets the count that GetObservationCount takes from the damaged line,
            // ParseObsvmObs and ParseSigInfo a flat 500 whatever the line holds. recordCount must
            // stay within the array all the same.
            SatObsRecord records[kMaxEpochSatellites];
            ObsPrnLists lists;
            SignalSlotCounts counts{};
            RangeObsStats stats;
            int recordCount = 0;
            ParseRangeObs(text.c_str(), 1.0, GetObservationCount(text.c_str()), recordCount, records, lists, counts,
                          stats, 0, 0, 0);
            ParseObsvmObs(text.c_str(), 1.0, 500, recordCount, records, lists, counts, stats, 0, 0, 3);
            ParseSigInfo(text.c_str(), 1.0, 500, records, lists, counts, stats, 0, 0);
            ASSERT_LE(recordCount, kMaxEpochSatellites);
            std::vector<SatVisRecord> visible(kSatelliteSlotCount);
            // Three more satellites are asked for than GetSatVisCount reports, so the parser has
            // to notice the end of the line by itself.
            ParseSatVis(text.c_str(), GetSatVisCount(text.c_str()) + 3, visible.data(), 1.0);
            IsTimeStatusKnown(text.c_str());
            GetHeaderSeconds(text.c_str());
            GetSecondFieldInt(text.c_str());
        }

        // NextLogFrame over the same bytes.
        p = data.data();
        // The second cutter starts again from the first byte and reuses out; here only its
        // progress is asserted.
        int left = static_cast<int>(data.size());
        for (int guard = 0; guard < 100000; ++guard) {
            int length = 0;
            const unsigned char* next = p;
            int r = NextLogFrame(p, left, next, out.data(), length);
            if (r == 0) break;
            ASSERT_GT(next, p);
            p = next;
        }
    }
}

}  // namespace
