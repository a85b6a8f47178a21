// The receiver log framer inside the stream framer: entry by board type 7, the
// four modes, waiting for the rest of a line or frame, refusals that cost one
// byte, and the bounds of the frame buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/stream_decoder.h"
#include "decoder/include/sarnel.h"
#include "decoder/logs/log_records.h"
#include "tests/decoder/core/nmea_fixture.h"
#include "tests/decoder/core/record_feed.h"
#include "tests/decoder/logs/log_fixture.h"

namespace sarnel {
namespace {

using testing::drainLogs;
using testing::feedLog;
using testing::frame24;
using testing::frame28;
using testing::logLine;
using testing::withCrc;

const std::string kBestPosText =
    "#BESTPOSA,COM1,0,65.5,FINESTEERING,1687,419928.000,00000000,6145,3153;SOL_COMPUTED,SINGLE,"
    "32.59535912622,-85.29567789741,199.9777,-29.2000,WGS84,1.1396,1.1687,2.4308,\"\",0.000,0.000,"
    "12,12,0,0,0,06,00,03";
const std::string kBestPosLine = logLine(kBestPosText);

struct LogDecoder : StreamDecoder {
    LogDecoder() { setBoardType(kBoardTypeReceiverLog); }
};

TEST(LogFramer, BoardTypeSevenRoutesTheFourLogStartsToTheLogFramer) {
    struct Case {
        uint32_t board;
        const char* start;
        uint32_t state;
    };
    const Case cases[] = {
        {7, "#BESTPOSA", kFramerLogText},  {7, "$GPGGA,12", kFramerLogDollar},
        {7, "\xAA\x44\x12\x1C\x2A\x00\x02\x20\x48", kFramerLogBinary28},
        {0, "#BESTPOSA", kFramerSearch},   {0, "\xAA\x44\x12\x1C\x2A\x00\x02\x20\x48", kFramerSearch},
    };
    for (const Case& c : cases) {
        StreamDecoder d;
        d.setBoardType(c.board);
        feedLog(d, std::string_view(c.start, 9));  // nine bytes: the framer waits for a tenth
        EXPECT_EQ(d.framerState, c.state) << c.start;
        EXPECT_EQ(d.heldBytes(), c.state == kFramerSearch ? 0u : 9u) << c.start;
    }
}

TEST(LogFramer, TextLineGivesItsRecordAndLeavesNothing) {
    LogDecoder d;
    EXPECT_EQ(feedLog(d, kBestPosLine), 1u);
    const auto records = drainLogs(d);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 42u);
    const auto r = records[0].as<BestPosRecord>();
    EXPECT_EQ(r.header.milliseconds, 419928000u);
    EXPECT_EQ(r.satsTracked, 12);
    EXPECT_EQ(d.heldBytes(), 0u);
    EXPECT_EQ(d.framerState, kFramerSearch);
}

TEST(LogFramer, CrcDigitsInEitherCasePass) {
    std::string upper = withCrc(kBestPosText);
    for (size_t i = upper.find('*'); i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    LogDecoder d;
    feedLog(d, upper + "\r\n");
    EXPECT_EQ(drainLogs(d).size(), 1u);
}

// Lines the framer refuses: each costs exactly its first byte.
TEST(LogFramer, RefusedTextLinesCostOneByte) {
    std::string badCrc = withCrc(kBestPosText);
    badCrc[badCrc.size() - 1] = badCrc.back() == '0' ? '1' : '0';
    const std::string digitName = withCrc("#1ESTPOSA" + kBestPosText.substr(9));
    const std::string signName = withCrc("#B-STPOSA" + kBestPosText.substr(9));
    // A line whose CRC begins with a zero digit (by its sequence number), and
    // the same line with white space in place of that zero: the seven digits
    // behind it still read as the CRC.
    std::string zeroLead;
    for (int sequence = 0; zeroLead.empty() || zeroLead[zeroLead.find('*') + 1] != '0'; ++sequence)
        zeroLead = withCrc("#BESTPOSA,COM1," + std::to_string(sequence) + kBestPosText.substr(16));
    const auto spaceLead = [&](char space) {
        std::string line = zeroLead;
        line[line.find('*') + 1] = space;
        return line + "\r\n";
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"line feed right behind the CRC", withCrc(kBestPosText) + "\n"},
        {"bad CRC", badCrc + "\r\n"},
        {"digit in the name", digitName + "\r\n"},
        {"sign in the name", signName + "\r\n"},
        {"star too early", "#*00000000\r\n"},
        {"line feed before the star", "#BESTPOSA,COM1\r\n*00000000\r\n"},
        {"TAB for the CRC's leading zero", spaceLead('\t')},
        {"VT for the CRC's leading zero", spaceLead('\v')},
        {"FF for the CRC's leading zero", spaceLead('\f')},
        {"CR for the CRC's leading zero", spaceLead('\r')},
    };
    for (const Case& c : cases) {
        StreamDecoder raw;
        raw.setBoardType(kBoardTypeReceiverLog);
        // Call the framer itself to see the single step.
        const std::string& b = c.bytes;
        std::memcpy(raw.ring.get(), b.data(), b.size());
        raw.writePos = static_cast<uint32_t>(b.size());
        raw.framerState = kFramerLogText;
        EXPECT_EQ(parseLogFrame(raw, 0), 1) << c.what;
        EXPECT_EQ(raw.heldBytes(), b.size() - 1) << c.what;
        EXPECT_EQ(raw.framerState, kFramerSearch) << c.what;
        EXPECT_EQ(raw.queuedCount(), 0u) << c.what;
    }
}

TEST(LogFramer, NineHeldBytesWaitInTheSameMode) {
    StreamDecoder d;
    std::memcpy(d.ring.get(), "#BESTPOSA", 9);
    d.writePos = 9;
    d.framerState = kFramerLogText;
    EXPECT_EQ(parseLogFrame(d, 0), 0);
    EXPECT_EQ(d.heldBytes(), 9u);
    EXPECT_EQ(d.framerState, kFramerLogText);
}

// A line or frame cut anywhere by the chunking gives the same records as the
// bytes fed whole; nothing of it is lost.
TEST(LogFramer, EverySplitOfALineAndAFrameGivesTheSameRecords) {
    const std::string body(72, '\x05');
    const std::string stream = kBestPosLine + frame28(42, body) + "<OK\r\n[COM1]" + kBestPosLine;
    LogDecoder whole;
    feedLog(whole, stream);
    const auto expected = drainLogs(whole, false);
    ASSERT_EQ(expected.size(), 3u);
    LogDecoder d;  // each stream leaves it empty and searching, ready for the next
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        feedLog(d, stream.substr(0, cut));
        feedLog(d, stream.substr(cut));
        GNSSMSG msg{};
        std::vector<uint32_t> ids;
        while (d.getMsg(&msg, 0) == 0) {
            ids.push_back(msg.id);
            freeRecord(msg.data);
        }
        ASSERT_EQ(ids.size(), 3u) << "cut at " << cut;
        EXPECT_EQ(d.heldBytes(), 0u) << "cut at " << cut;
    }
}

// A binary frame whose CRC fails holds a "$", a "*" and, far behind the two
// good frames that follow it, a line feed (a command echo). The "$" costs only
// the bytes up to the next zero byte: both good frames are still queued.
TEST(LogFramer, GoodFramesAfterABadFrameHoldingADollarAreKept) {
    std::string badBody(72, '\x00');
    badBody.replace(10, 6, "$GPGGA");
    badBody.replace(30, 3, "*4F");
    std::string bad = frame28(42, badBody);
    bad[70] ^= 0x01;  // CRC fails
    const std::string good1 = frame28(42, std::string(72, '\x11'));
    const std::string good2 = frame28(99, std::string(44, '\x22'));
    LogDecoder d;
    feedLog(d, bad + good1 + good2 + "<OK\r\n");
    const auto records = drainLogs(d, true);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].bytes.begin(), records[0].bytes.end()), good1);
    EXPECT_EQ(std::string(records[1].bytes.begin(), records[1].bytes.end()), good2);
    EXPECT_EQ(d.heldBytes(), 0u);
}

// Little-endian field writer for binary log bodies.
struct Body {
    std::string bytes;
    template <typename T>
    Body& put(T v) {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
};

std::string satVisFrame() {
    Body b;
    b.put<uint32_t>(1).put<uint32_t>(1).put<uint32_t>(3);  // visibility valid, almanac complete, 3 entries
    const struct {
        uint16_t prn;
        double elevation, azimuth, trueDoppler, apparentDoppler;
    } sats[] = {{3, 61.25, 132.5, -1523.75, -1520.5}, {17, 12.0, 301.75, 2874.25, 2877.0},
                {22, 35.5, 45.0, 410.0, 412.25}};
    for (const auto& s : sats) {
        b.put(s.prn).put<int16_t>(0).put<uint32_t>(0);
        b.put(s.elevation).put(s.azimuth).put(s.trueDoppler).put(s.apparentDoppler);
    }
    return frame28(48, b.bytes);
}

std::string bestPosFrame(double latitude, double longitude) {
    Body b;
    b.put<uint32_t>(0).put<uint32_t>(16);  // SOL_COMPUTED, SINGLE
    b.put(latitude).put(longitude).put(199.9777).put(-29.2f).put<uint32_t>(61);
    b.put(1.1396f).put(1.1687f).put(2.4308f);
    b.bytes += std::string(4, '\0');  // station id ""
    b.put(0.0f).put(0.0f);
    // 10 satellites tracked (a 0x0A byte), 9 in the solution, 9 on L1, 0 multi-frequency.
    b.put<uint8_t>(10).put<uint8_t>(9).put<uint8_t>(9).put<uint8_t>(0);
    b.put<uint8_t>(0).put<uint8_t>(6).put<uint8_t>(0).put<uint8_t>(3);
    return frame28(42, b.bytes);
}

std::string trackStatFrame(uint32_t channels) {
    Body b;
    b.put<uint32_t>(0).put<uint32_t>(16).put(5.0f).put(channels);
    for (uint32_t c = 0; c < channels; ++c) {
        b.put<uint16_t>(static_cast<uint16_t>(c + 1)).put<int16_t>(0).put<uint32_t>(0x1810BC04u);
        b.put(21000000.0 + c * 1000.0).put(-1500.0f + c).put(45.0f).put(1200.0f).put(0.5f);
        b.put<uint32_t>(0).put(0.25f);
    }
    return frame28(83, b.bytes);
}

// A binary frame whose CRC fails and whose last byte is a "$": the "$" ends at
// the sync byte of the good frame right behind it (a byte no sentence holds),
// so that frame and everything after it are kept, however the stream is cut.
// Before, the "$" line ran on to the next frame's first zero byte, past the
// "*" that BESTPOS's id byte (0x2A) makes, and ate the first BESTPOS.
TEST(LogFramer, GoodFrameRightBehindABadFrameEndingInADollarIsKept) {
    std::string bad = satVisFrame();
    const std::string goodSatVis = bad;
    bad.back() = '$';
    ASSERT_NE(bad, goodSatVis);  // the CRC now fails
    const std::vector<std::string> good = {bestPosFrame(32.59535912622, -85.29567789741),
                                           bestPosFrame(32.59535913001, -85.29567790118), trackStatFrame(4),
                                           trackStatFrame(5), trackStatFrame(6)};
    std::string stream = bad;
    for (const std::string& f : good) stream += f;
    for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}}) {
        LogDecoder d;
        for (size_t at = 0; at < stream.size(); at += chunk) feedLog(d, std::string_view(stream).substr(at, chunk));
        const auto records = drainLogs(d, true);
        std::vector<uint32_t> ids;
        for (const auto& r : records) ids.push_back(r.id);
        ASSERT_EQ(ids, (std::vector<uint32_t>{42, 42, 83, 83, 83})) << "chunk " << chunk;
        for (size_t i = 0; i < good.size(); ++i)
            EXPECT_EQ(std::string(records[i].bytes.begin(), records[i].bytes.end()), good[i]) << "chunk " << chunk;
        EXPECT_EQ(d.heldBytes(), 0u) << "chunk " << chunk;
    }
}

// Receiver-log ids meet the ids of other record kinds (42 BESTPOS and SNRSTAT,
// 43 RANGE and IMURAW, 7 GPSEPHEM and GBS, 99 BESTVEL ...). Their envelopes say
// what they are, and no receiver-log record is formatted as another kind's text.
TEST(LogFramer, ReceiverLogRecordsAreNeverFormattedAsAnotherKind) {
    LogDecoder d;
    feedLog(d, kBestPosLine + frame28(42, std::string(72, '\x11')) + frame28(43, std::string(4, '\x00')) +
                   frame28(7, std::string(224, '\x01')) + frame28(4, std::string(8, '\x01')) +
                   frame24(1, std::string(16, '\x02')) + frame28(79, std::string(8, '\x03')));
    std::vector<uint32_t> ids;
    GNSSMSG msg{};
    std::vector<char> text(SARNEL_MIN_TEXT_BYTES, 'x');
    while (d.getMsg(&msg, 0) == 0) {
        ids.push_back(msg.id);
        EXPECT_EQ(msg.kind, SARNEL_KIND_RECEIVER_LOG) << msg.id;
        EXPECT_EQ(formatRecordText(&msg, text.data(), static_cast<uint32_t>(text.size()), 0), -1) << msg.id;
        EXPECT_EQ(text[0], '\0') << msg.id;
        EXPECT_EQ(formatRecordText(&msg, text.data(), static_cast<uint32_t>(text.size()), 1), -1) << msg.id;
        freeRecord(msg.data);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{42, 42, 43, 7, 4, 1, 79}));

    // The maker's SNRSTAT sentence, id 42 too, keeps its text.
    StreamDecoder nmea;
    const std::string snr = "$SNRSTAT,-5,0,12,3*";
    uint8_t x = 0;
    for (size_t i = 1; i + 1 < snr.size(); ++i) x ^= static_cast<uint8_t>(snr[i]);
    char sum[8];
    std::snprintf(sum, sizeof sum, "%02X\r\n", x);
    feedLog(nmea, snr + sum);
    ASSERT_EQ(nmea.getMsg(&msg, 0), 0);
    EXPECT_EQ(msg.id, 42u);
    EXPECT_EQ(msg.kind, SARNEL_KIND_RECORD);
    EXPECT_EQ(formatRecordText(&msg, text.data(), static_cast<uint32_t>(text.size()), 0), 0);
    EXPECT_STREQ(text.data(), "-5,0,12,3");
    freeRecord(msg.data);
}

// A "$" line ends with its line end, so a "#" line right behind it keeps its
// first bytes.
TEST(LogFramer, DollarLineIsConsumedUpToItsLineFeed) {
    LogDecoder d;
    const std::string sentence = "$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    feedLog(d, sentence + kBestPosLine);
    const auto records = drainLogs(d);
    ASSERT_EQ(records.size(), 1u);  // the "#" line behind the sentence keeps its first bytes
    EXPECT_EQ(records[0].id, 42u);
    EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(LogFramer, DollarLineWithoutStarCostsOneByte) {
    StreamDecoder d;
    const std::string line = "$GPTXT,no star here\r\n";
    std::memcpy(d.ring.get(), line.data(), line.size());
    d.writePos = static_cast<uint32_t>(line.size());
    d.framerState = kFramerLogDollar;
    EXPECT_EQ(parseLogFrame(d, 3), 1);
    EXPECT_EQ(d.heldBytes(), line.size() - 1);
}

// Before its "*" a "$" text ends at the first byte no sentence holds: a
// control byte other than CR, or a sync byte of the receiver's frames. Ended
// there, it is no line and costs its "$" alone; CR and printable bytes do not
// end it.
TEST(LogFramer, DollarTextEndsAtAByteNoSentenceHolds) {
    struct Case {
        char byte;
        size_t consumed;
    };
    const std::string head = "$PXYZ,1,2";
    const std::string tail = "*00\r\n";
    const size_t wholeLine = head.size() + 1 + tail.size();  // through its line end
    const Case cases[] = {
        {'\x00', 1}, {'\x01', 1}, {'\x09', 1}, {'\x1B', 1}, {'\x7F', 1},  {'$', 1},
        {'#', 1},    {'\xAA', 1}, {'\xB5', 1}, {'\xD3', 1}, {'\r', wholeLine}, {'U', wholeLine},
        {'\\', wholeLine}, {'\x80', wholeLine},
    };
    for (const Case& c : cases) {
        const std::string bytes = head + c.byte + tail;
        StreamDecoder d;
        std::memcpy(d.ring.get(), bytes.data(), bytes.size());
        d.writePos = static_cast<uint32_t>(bytes.size());
        d.framerState = kFramerLogDollar;
        EXPECT_EQ(parseLogFrame(d, 3), 1) << int(uint8_t(c.byte));
        EXPECT_EQ(bytes.size() - d.heldBytes(), c.consumed) << int(uint8_t(c.byte));
        EXPECT_EQ(d.queuedCount(), 0u);
    }
}

// Behind its "*" a "$" line takes only checksum digits (at most eight, either
// case) and then its CR LF; the first other byte ends it there and stays for
// the next frame. A line that may still go on waits for the next chunk.
TEST(LogFramer, DollarLineTakesOnlyChecksumDigitsAndItsLineEndBehindItsStar) {
    struct Case {
        const char* behindStar;
        int result;
        size_t taken;  // bytes taken behind the "*"
    };
    const Case cases[] = {
        {"47\r\n$GP", 1, 4},    {"47\n$GP", 1, 3},      {"ab\r\nxyz", 1, 4},       {"4\\s:r001\\", 1, 1},
        {"47U\xAA\x10\x00", 1, 2}, {"\\s:r001\\", 1, 0}, {"4\rU\xAA", 1, 2},          {"47\r\r\n", 1, 3},
        {"4G,1", 1, 1},          {"12345678\r\n", 1, 8},  {"1234567890", 1, 8},        {"47 \r\n", 1, 2},
        {"47\r", 0, 0},          {"4", 0, 0},           {"", 0, 0},
    };
    const std::string head = "$PXYZ,1,2*";
    for (const Case& c : cases) {
        const std::string bytes = head + c.behindStar;
        StreamDecoder d;
        std::memcpy(d.ring.get(), bytes.data(), bytes.size());
        d.writePos = static_cast<uint32_t>(bytes.size());
        d.framerState = kFramerLogDollar;
        EXPECT_EQ(parseLogFrame(d, 3), c.result) << c.behindStar;
        const size_t consumed = c.result == 0 ? 0 : head.size() + c.taken;
        EXPECT_EQ(bytes.size() - d.heldBytes(), consumed) << c.behindStar;
        EXPECT_EQ(d.framerState, c.result == 0 ? kFramerLogDollar : kFramerSearch) << c.behindStar;
        EXPECT_EQ(d.queuedCount(), 0u);
    }
}

// Damaged sentences (one without its line end, one with its checksum cut to
// one digit), each directly followed by a good frame: a GGA sentence behind a
// tag block or a 0x55 0xAA frame. The good frames give the records they give
// alone, however the stream is cut. Before, the damaged sentence took the
// "\" or the 0x55 among the bytes behind its "*" and the frame was lost.
TEST(LogFramer, DamagedSentenceLeavesTheFrameRightBehindIt) {
    using sarneltest::Bin55Frame;
    const std::string gga = "GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    const std::string noLineEnd = testing::nmea(gga);
    const std::string cutChecksum = noLineEnd.substr(0, noLineEnd.size() - 1);
    const std::vector<std::string> good = {
        "\\s:r001\\" + testing::nmeaLine(gga),
        Bin55Frame(231, 41234).put<std::uint32_t>(14, 345600250).sealed(),
        "\\s:r002\\" + testing::nmeaLine("GPGGA,123520.00,4807.039,N,01131.001,E,1,08,0.9,545.5,M,46.9,M,,"),
        Bin55Frame(231, 41234).put<std::uint32_t>(14, 345601250).sealed(),
    };
    const std::string damaged[] = {noLineEnd, cutChecksum, cutChecksum, noLineEnd};
    std::string alone;
    std::string stream;
    for (size_t i = 0; i < good.size(); ++i) {
        alone += good[i];
        stream += damaged[i] + good[i];
    }
    LogDecoder reference;
    testing::feed(reference, alone);
    const auto expected = testing::drain(reference);
    std::vector<uint32_t> expectedIds;
    for (const auto& r : expected) expectedIds.push_back(r.id);
    ASSERT_EQ(expectedIds, (std::vector<uint32_t>{21, 90, 21, 90}));
    for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, stream.size()}) {
        LogDecoder d;
        for (size_t at = 0; at < stream.size(); at += chunk) testing::feed(d, std::string_view(stream).substr(at, chunk));
        const auto records = testing::drain(d);
        ASSERT_EQ(records.size(), expected.size()) << "chunk " << chunk;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].id, expected[i].id) << "chunk " << chunk << " record " << i;
            EXPECT_EQ(records[i].bytes, expected[i].bytes) << "chunk " << chunk << " record " << i;
        }
        EXPECT_EQ(d.heldBytes(), 0u) << "chunk " << chunk;
    }
}

// A "#" text (the name and fields, the "*" and the eight CRC characters) ends
// at the first byte no text log holds: a control byte, a line feed included, or
// a sync byte of the receiver's frames; in its fields, not the white space
// their scans pass over (TAB, VT, FF, CR). Such a byte costs the "#" at once,
// without waiting for the line's end; printable bytes, and white space in the
// fields, leave the line waiting for the rest.
TEST(LogFramer, HashTextEndsAtAByteNoTextLogHolds) {
    struct Case {
        char byte;
        bool endsFields;
        bool endsCrc;
    };
    const Case cases[] = {
        {'\x00', true, true},   {'\x01', true, true},  {'\x08', true, true},   {'\n', true, true},
        {'\x0E', true, true},   {'\x1B', true, true},  {'\x1F', true, true},   {'\x7F', true, true},
        {'$', true, true},      {'#', true, true},     {'\xAA', true, true},   {'\xB5', true, true},
        {'\xD3', true, true},   {'\t', false, true},   {'\v', false, true},    {'\f', false, true},
        {'\r', false, true},    {'U', false, false},   {'\\', false, false},   {'\x80', false, false},
        {'7', false, false},
    };
    const std::string line = withCrc(kBestPosText);
    const std::string inFields = "#BESTPOSA,COM1,0";
    const std::string inCrc = line.substr(0, line.find('*') + 4);
    for (const std::string& head : {inFields, inCrc}) {
        for (const Case& c : cases) {
            const bool ends = head == inCrc ? c.endsCrc : c.endsFields;
            const std::string bytes = head + c.byte;
            StreamDecoder d;
            std::memcpy(d.ring.get(), bytes.data(), bytes.size());
            d.writePos = static_cast<uint32_t>(bytes.size());
            d.framerState = kFramerLogText;
            EXPECT_EQ(parseLogFrame(d, 0), ends ? 1 : 0) << head << " " << int(uint8_t(c.byte));
            EXPECT_EQ(d.heldBytes(), bytes.size() - (ends ? 1 : 0)) << head << " " << int(uint8_t(c.byte));
            EXPECT_EQ(d.framerState, ends ? kFramerSearch : kFramerLogText) << head << " " << int(uint8_t(c.byte));
            EXPECT_EQ(d.queuedCount(), 0u);
        }
    }
}

// The searches of a text's end and "*" read the ring in its runs: a line, a
// sentence and a "#" ended by a frame's sync byte give the same records
// wherever the end of a small ring cuts them.
TEST(LogFramer, TextsAcrossTheEndOfTheRing) {
    const std::string frame = frame28(42, std::string(72, '\x11'));
    const std::string stream = kBestPosLine + "$GPGGA,1*47\r\n#PQ," + frame + kBestPosLine;
    for (uint32_t start = 4096 - static_cast<uint32_t>(stream.size()); start < 4096; start += 3) {
        StreamDecoder d(4096);
        d.setBoardType(kBoardTypeReceiverLog);
        d.readPos = d.writePos = start;
        feedLog(d, stream);
        std::vector<uint32_t> kinds;
        GNSSMSG msg{};
        while (d.getMsg(&msg, 0) == 0) {
            kinds.push_back(msg.id);
            freeRecord(msg.data);
        }
        EXPECT_EQ(kinds, (std::vector<uint32_t>{42, 42, 42})) << "start " << start;
        EXPECT_EQ(d.heldBytes(), 0u) << "start " << start;
    }
}

TEST(LogFramer, DollarLineWaitsForItsLineFeed) {
    LogDecoder d;
    feedLog(d, "$GPGGA,123519.00,4807.038*47");
    EXPECT_EQ(d.framerState, kFramerLogDollar);
    EXPECT_EQ(d.heldBytes(), 28u);
    feedLog(d, "\r\n");
    EXPECT_EQ(d.heldBytes(), 0u);
    EXPECT_EQ(d.queuedCount(), 0u);
}

TEST(LogFramer, BinaryFramesAreQueuedAsReceived) {
    const std::string body28(72, '\x11');
    const std::string body24(16, '\x22');
    const std::string f28 = frame28(42, body28);
    const std::string f24 = frame24(52, body24);
    const std::string unknown = frame28(64999, std::string(8, '\x33'));
    LogDecoder d;
    feedLog(d, f28 + f24 + unknown);
    const auto records = drainLogs(d, true);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, 42u);
    EXPECT_EQ(std::string(records[0].bytes.begin(), records[0].bytes.end()), f28);
    EXPECT_EQ(records[1].id, 52u);
    EXPECT_EQ(records[1].bytes.size(), body24.size() + 28);
    EXPECT_EQ(std::string(records[1].bytes.begin(), records[1].bytes.end()), f24);
    EXPECT_EQ(records[2].id, 64999u);  // an id that no table knows is queued all the same
    EXPECT_EQ(d.heldBytes(), 0u);
}

TEST(LogFramer, BinaryFrameWithBadCrcCostsOneByte) {
    std::string f = frame28(42, std::string(72, '\x11'));
    f[40] ^= 1;
    StreamDecoder d;
    std::memcpy(d.ring.get(), f.data(), f.size());
    d.writePos = static_cast<uint32_t>(f.size());
    d.framerState = kFramerLogBinary28;
    EXPECT_EQ(parseLogFrame(d, 1), 1);
    EXPECT_EQ(d.heldBytes(), f.size() - 1);
    EXPECT_EQ(d.queuedCount(), 0u);
}

TEST(LogFramer, HeaderLengthDecidesTheFrameAndShortHeadersAreRefused) {
    // A longer header is part of the frame: CRC over H + L bytes, H + L + 4 consumed.
    const std::string longHeader = frame28(42, std::string(10, '\x44'), 32);
    LogDecoder d;
    feedLog(d, longHeader);
    auto records = drainLogs(d, true);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes.size(), 32u + 10u + 4u);

    // A header shorter than the 28 bytes a record opens with is not a frame.
    const std::string shortHeader = frame28(42, std::string(10, '\x44'), 20);
    StreamDecoder e;
    std::memcpy(e.ring.get(), shortHeader.data(), shortHeader.size());
    e.writePos = static_cast<uint32_t>(shortHeader.size());
    EXPECT_EQ(parseLogFrame(e, 1), 1);
    EXPECT_EQ(e.heldBytes(), shortHeader.size() - 1);
}

TEST(LogFramer, BinaryLengthBeyondTheFrameBufferIsRefusedAtOnce) {
    // Message length 65535: no wait for 65 KB; the line behind it decodes.
    std::string header = "\xAA\x44\x12\x1C\x2A\x00\x00\x00\xFF\xFF";
    header.resize(28, '\0');
    LogDecoder d;
    feedLog(d, header + kBestPosLine);
    const auto records = drainLogs(d);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 42u);

    // The largest frame that fits (30720 bytes) is taken.
    const std::string largest = frame28(7777, std::string(kFrameBufferBytes - 32, 'z'));
    ASSERT_EQ(largest.size(), kFrameBufferBytes);
    LogDecoder e;
    feedLog(e, largest);
    EXPECT_EQ(drainLogs(e, true).size(), 1u);
    const std::string tooLarge = frame28(7777, std::string(kFrameBufferBytes - 31, 'z'));
    LogDecoder f;
    feedLog(f, tooLarge);
    EXPECT_EQ(f.queuedCount(), 0u);
    EXPECT_EQ(f.heldBytes(), 0u);
}

TEST(LogFramer, BinaryFrameCutByTheChunkWaitsForItsEnd) {
    const std::string f = frame24(60023, std::string(64, '\x01'));
    LogDecoder d;
    feedLog(d, f.substr(0, 30));
    EXPECT_EQ(d.framerState, kFramerLogBinary24);  // moved on from the 0xAA entry
    EXPECT_EQ(d.heldBytes(), 30u);
    feedLog(d, f.substr(30));
    EXPECT_EQ(drainLogs(d, true).size(), 1u);
}

// The "*" of a text line must leave room for its eight CRC characters and the
// terminating zero in the 30720-byte frame buffer: offset 30710 at most.
TEST(LogFramer, StarNearTheEndOfTheFrameBuffer) {
    for (const size_t starOffset : {size_t{30710}, size_t{30711}}) {
        const std::string head =
            "#BESTPOSA,COM1,0,65.5,FINESTEERING,1687,419928.000,00000000,6145,3153;SOL_COMPUTED,SINGLE,"
            "1,2,3,4,WGS84,5,6,7,\"";
        const std::string tail = "\",0.000,0.000,12,12,0,0,0,06,00,03";
        std::string text = head + std::string(starOffset - head.size() - tail.size(), 'S') + tail;
        ASSERT_EQ(text.size(), starOffset);
        LogDecoder d;
        feedLog(d, logLine(text));
        const auto records = drainLogs(d);
        if (starOffset == 30710) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(std::string(records[0].as<BestPosRecord>().stationId, 4), "SSSS");
        } else {
            EXPECT_TRUE(records.empty());
        }
        EXPECT_EQ(d.heldBytes(), 0u);
    }
}

TEST(LogFramer, TextWithoutStarOrLineFeedWaitsUntilItCannotFit) {
    LogDecoder d;
    feedLog(d, "#BESTPOSA,COM1,0");
    EXPECT_EQ(d.framerState, kFramerLogText);
    std::string filler(kFrameBufferBytes, 'x');
    feedLog(d, filler);  // no "*" within reach any more: refused, the rest discarded
    EXPECT_EQ(d.framerState, kFramerSearch);
    EXPECT_EQ(d.heldBytes(), 0u);
}

// The C interface: a caller sets board type 7 and feeds receiver logs.
TEST(LogFramer, ReceiverLogsThroughTheCInterface) {
    GNSSMSG msg{};
    while (GNSSGetMsg(&msg, 0) == 0) GNSSFreeMem(&msg);  // whatever other tests left queued
    GNSSSetBoardType(7);
    GNSSSetOutMsgID(5);  // receiver log records pass no output filter
    uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    GNSSGetMsgs(ids);
    const std::string bin = frame28(99, std::string(44, '\0'));
    const std::string stream = kBestPosLine + "<OK\r\n[COM1]" + bin;
    uint32_t queued = 0;
    for (char c : stream) queued = GNSSPutData(&c, 1);
    EXPECT_EQ(queued, 2u);
    ASSERT_EQ(GNSSGetMsg(&msg, 0), 0);
    EXPECT_EQ(msg.id, 42u);
    BestPosRecord pos;
    std::memcpy(&pos, msg.data, sizeof pos);
    EXPECT_EQ(pos.header.messageId, 42);
    EXPECT_EQ(pos.datum, 61u);
    GNSSFreeMem(&msg);
    ASSERT_EQ(GNSSGetMsg(&msg, 0), 0);
    EXPECT_EQ(msg.id, 99u);
    EXPECT_EQ(std::memcmp(msg.data, bin.data(), bin.size()), 0);
    GNSSFreeMem(&msg);
    EXPECT_EQ(GNSSGetMsgs(ids), 0u);  // nor do they enter the set of produced ids
    GNSSSetOutMsgID(0);
    GNSSSetBoardType(0);
}

}  // namespace
}  // namespace sarnel
