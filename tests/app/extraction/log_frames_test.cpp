/*
 * Feeds hand-built byte strings to the log cutting, name lookup, header time and file scan
 * functions and compares result, kind, bytes used and frame text. For the two cutters a positive
 * result is the frame length, 0 asks for more data and -2 reports bytes passed over without a
 * frame. splitOnce makes one SplitLogFrame call on fresh buffers, while splitAll repeats the call
 * from next until it returns 0. The file scan tests write their logs to a temporary folder first.
 */
#include "app/extraction/log_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/extraction/log_checks.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::BinaryFrame;
using testsupport::BinaryHeader;
using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::NmeaSentence;

// Outcome of one SplitLogFrame call. consumed also counts bytes dropped ahead of the frame, so it
// can be larger than result.
struct Cut {
    int result;
    int kind;
    std::string frame;      // what out holds (up to its first zero for text)
    std::size_t consumed;   // bytes from data to next
};

// One call on exactly the given bytes (a vector of that size: ASan sees any
// read past them).
Cut splitOnce(const std::string& bytes) {
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    // Zero filled, because text is read back below as a C string and has to end even when the call
    // writes nothing.
    std::vector<unsigned char> out(kLogFrameBufferSize, 0);
    std::uint32_t remaining = static_cast<std::uint32_t>(data.size());
    // Starting at data makes consumed come out as 0 when the call leaves next alone.
    const unsigned char* next = data.data();
    int length = 0, kind = 0;
    Cut c;
    c.result = SplitLogFrame(data.data(), remaining, next, out.data(), length, kind);
    c.kind = kind;
    c.consumed = static_cast<std::size_t>(next - data.data());
    // remaining is passed by reference and has to shrink by exactly the distance next moved; a
    // caller loops on both and would lose its place if they drifted apart.
    EXPECT_EQ(remaining, data.size() - c.consumed);
    if (c.result > 0) {
        EXPECT_EQ(length, c.result);
        // A binary frame can hold zero bytes, so it is copied by length; a text frame is read up
        // to its first zero.
        if (kind == kFrameBinary) {
            c.frame.assign(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
        } else {
            c.frame.assign(reinterpret_cast<const char*>(out.data()));
        }
    } else {
        // After -2 the buffer can hold the dropped text, which the line start cases compare.
        c.frame.assign(reinterpret_cast<const char*>(out.data()));
    }
    return c;
}

// All frames of a buffer, as the engine cuts them.
std::vector<Cut> splitAll(const std::string& bytes) {
    std::vector<Cut> cuts;
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    std::vector<unsigned char> out(kLogFrameBufferSize);
    const unsigned char* p = data.data();
    std::uint32_t remaining = static_cast<std::uint32_t>(data.size());
    // The guard bounds the loop, so a splitter that stops advancing fails the test instead of
    // hanging it.
    for (int guard = 0; guard < 1000000; ++guard) {
        int length = 0, kind = 0;
        const unsigned char* next = p;
        int r = SplitLogFrame(p, remaining, next, out.data(), length, kind);
        // 0 means that the rest is an unfinished frame or nothing at all. That tail is not
        // recorded, so the consumed values may add up to less than the input.
        if (r == 0) break;
        Cut c{r, kind, {}, static_cast<std::size_t>(next - p)};
        // Dropped bytes keep an empty frame here, unlike in splitOnce, so a search by frame text
        // finds real frames only.
        if (r > 0) c.frame.assign(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
        cuts.push_back(c);
        EXPECT_GT(next, p) << "no progress";
        p = next;
    }
    return cuts;
}

TEST(SplitLogFrame, TwoAsciiLines) {
    std::string first = LongHeaderLine("BESTPOSA", LongHeader{}, {"SOL_COMPUTED"});
    std::string second = LongHeaderLine("TIMEA", LongHeader{}, {"VALID"});
    Cut c = splitOnce(first + second);
    EXPECT_EQ(c.result, static_cast<int>(first.size()));
    EXPECT_EQ(c.kind, kFrameText);
    EXPECT_EQ(c.frame, first);
    EXPECT_EQ(c.consumed, first.size());  // next is the "#" of the second line
}

TEST(SplitLogFrame, LineEndsAndStarts) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        int kind;
        std::size_t consumed;
        std::string frame;
    };
    // Positions are counted from the first byte: "$GPGGA,1*00" is 11 bytes and the LF makes 12. A
    // lone CR ends a line even as the last byte of the data. In the sentence case the 11 bytes
    // before "$" are dropped, which leaves next on the "$" for the following call.
    const Case cases[] = {
        {"LF", "$GPGGA,1*00\nX", 12, kFrameNmea, 12, "$GPGGA,1*00\n"},
        {"CR alone", "%A,1;2*00\rX", 10, kFrameText, 10, "%A,1;2*00\r"},
        {"CR at the end of the data", "#A*00\r", 6, kFrameText, 6, "#A*00\r"},
        {"lone LF at the start", "\n#A", -2, 0, 1, ""},
        {"CR LF without a frame", "junk\r\n#A", -2, 0, 6, ""},
        {"line followed by a sentence", "#A,1;2*1234$GPGGA,1*00\r\n", -2, kFrameText, 11, "#A,1;2*1234"},
        {"no line end yet", "#A,1;2*12", 0, kFrameText, 0, ""},
        {"one byte", "#", 0, kFrameText, 0, ""},
    };
    for (const Case& c : cases) {
        Cut cut = splitOnce(c.bytes);
        EXPECT_EQ(cut.result, c.result) << c.name;
        EXPECT_EQ(cut.kind, c.kind) << c.name;
        EXPECT_EQ(cut.consumed, c.consumed) << c.name;
        // With result 0 the content of out is not compared, so an open line may leave partial text
        // there.
        if (c.result != 0) {
            EXPECT_EQ(cut.frame, c.frame) << c.name;
        }
    }
}

TEST(SplitLogFrame, PassThroughLinesKeepInnerStarts) {
    // The line carries both a "$" and a "#" after its own start, and neither may end it; only the
    // CR LF does.
    std::string line = "#PASSCOM1A,COM1,0,1,FINE,2200,1.0,0,0,0;20,$GPGGA,123*00 #X\r\n";
    Cut c = splitOnce(line + "#NEXT\r\n");
    EXPECT_EQ(c.result, static_cast<int>(line.size()));
    EXPECT_EQ(c.frame, line);
    // Without the tag the inner "$" drops the line.
    Cut d = splitOnce("#PASSCOX1A,COM1;20,$GPGGA*00\r\n");
    EXPECT_EQ(d.result, -2);
    // 19 bytes are dropped and next stays on the inner "$", so the next call can open a sentence
    // there.
    EXPECT_EQ(d.consumed, std::string("#PASSCOX1A,COM1;20,").size());
    // A tag in a LATER line does not keep this one open.
    Cut e = splitOnce("#A,1;$X\r\n#PASSCOM1A\r\n");
    EXPECT_EQ(e.result, -2);
}

TEST(SplitLogFrame, ForcedCutOfLongRuns) {
    // 23552 bytes without line end or start: the 23553rd ends a forced frame.
    std::string junk(23552, 'x');
    // The "y" is byte 23553 and still belongs to the forced frame; the "z" is left for the next
    // call. kind is 0 because no start was seen.
    Cut c = splitOnce(junk + "yz");
    EXPECT_EQ(c.result, 23553);
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(c.consumed, 23553u);
    // An open line longer than the limit is cut at the same place.
    Cut d = splitOnce("#" + std::string(30000, 'a'));
    EXPECT_EQ(d.result, 23553);
    EXPECT_EQ(d.kind, kFrameText);
    // A line that opens exactly at the limit is still cut by force later,
    // never left to grow without bound.
    std::vector<Cut> cuts = splitAll(std::string(23552, 'x') + "#" + std::string(60000, 'b'));
    // Negative results pass this check as well; it only limits the length of real frames.
    for (const Cut& cut : cuts) EXPECT_LE(cut.result, static_cast<int>(kForcedCutLength));
    // The input is 83553 bytes long, so a single cut would mean that the long run behind the "#"
    // was never split off.
    ASSERT_GE(cuts.size(), 2u);
}

TEST(SplitLogFrame, BinaryFrames) {
    BinaryHeader h;
    h.messageId = 42;
    std::string frame = BinaryFrame(h, std::string(72, '\x05'));
    Cut c = splitOnce("junk" + frame + "#A\r\n");
    EXPECT_EQ(c.result, static_cast<int>(frame.size()));
    EXPECT_EQ(c.kind, kFrameBinary);
    EXPECT_EQ(c.frame, frame);
    // The four bytes of "junk" count as consumed but are not part of the frame or of result.
    EXPECT_EQ(c.consumed, 4 + frame.size());

    // A bad CRC: not a frame; scanning goes on one byte after the sync.
    std::string bad = BinaryFrame(h, "abc", true);
    std::vector<Cut> cuts = splitAll(bad + "#A\r\n");
    ASSERT_FALSE(cuts.empty());
    // The text line behind the damaged frame has to survive, which fails if the whole claimed
    // frame is skipped together with what follows.
    EXPECT_EQ(cuts.back().frame, "#A\r\n");
    for (const Cut& cut : cuts) EXPECT_NE(cut.kind, kFrameBinary);

    // A frame split across two reads: 0 and nothing consumed, then whole.
    Cut part = splitOnce(frame.substr(0, 50));
    EXPECT_EQ(part.result, 0);
    EXPECT_EQ(part.consumed, 0u);
    EXPECT_EQ(part.kind, kFrameBinary);
    // Ten bytes end far before the frame does; the answer is again 0, not a drop, or the start of
    // the frame would be lost between two reads.
    Cut shortHeader = splitOnce(frame.substr(0, 10));
    EXPECT_EQ(shortHeader.result, 0);

    // A binary frame inside an open text line replaces it.
    Cut inside = splitOnce("#TEXT," + frame);
    EXPECT_EQ(inside.result, static_cast<int>(frame.size()));
    EXPECT_EQ(inside.consumed, 6 + frame.size());
}

TEST(SplitLogFrame, MissingBuffers) {
    std::uint32_t remaining = 3;
    const unsigned char data[3] = {'#', 'A', '\n'};
    const unsigned char* next = nullptr;
    unsigned char out[8];
    int length = 0, kind = 0;
    // A null input or output buffer gives -1, which keeps a wrong call apart from 0, the request
    // for more data.
    EXPECT_EQ(SplitLogFrame(nullptr, remaining, next, out, length, kind), -1);
    EXPECT_EQ(SplitLogFrame(data, remaining, next, nullptr, length, kind), -1);
}

TEST(SplitLogFrame, DamagedInputNeverStallsOrOverruns) {
    // Cut-off lines, zero bytes, binary junk, sync bytes with huge lengths.
    std::string bytes = LongHeaderLine("BESTPOSA", LongHeader{}, {"A"});
    bytes += std::string(100, '\0');
    // The explicit size 10 is needed because the literal holds zero bytes. The last two bytes, 2C
    // 01, are read low byte first as 0x012C = 300, and the 500 bytes added next are enough to fill
    // that claim, so the CRC check is reached.
    bytes += std::string("\xAA\x44\x12\x1C\x2A\x00\x00\x00\x2C\x01", 10);  // claims 300 bytes, bad CRC
    // Each of these bytes could be the start of a sync, so the scan has to give them up one after
    // another without stalling.
    bytes += std::string(500, '\xAA');
    bytes += "#CUT,OFF";
    bytes += NmeaSentence({"GPGGA", "1"});
    bytes += std::string(3, '\0');
    bytes += "#A\0B\r\n";
    std::vector<Cut> cuts = splitAll(bytes);
    std::size_t consumed = 0;
    // The sum can stay below the input size because an open tail is never consumed, but it may not
    // exceed it.
    for (const Cut& c : cuts) consumed += c.consumed;
    EXPECT_LE(consumed, bytes.size());
    // The sentence follows directly on a text line without an end. Its "$" has to drop that line
    // and open a frame of its own.
    bool sawSentence = false;
    for (const Cut& c : cuts) sawSentence |= c.kind == kFrameNmea && c.result > 0;
    EXPECT_TRUE(sawSentence);
}

TEST(SplitLogFrame, ASyncThatClaimsMoreThanIsLeftWaitsForMoreData) {
    // The frame may still arrive with the next read: nothing is consumed.
    std::string bytes("\xAA\x44\x12\x1C\xFF\xFF\x00\x00\xFF\xFF", 10);
    bytes += std::string(1000, 'z') + "#A\r\n";
    Cut c = splitOnce(bytes);
    // The complete "#A" line further on is not returned yet, since it could still be part of the
    // claimed body.
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.consumed, 0u);
    // Once the claimed length is there and the CRC fails, the bytes are
    // scanned again and the line behind them is found.
    bytes += std::string(70000, 'q') + "#B\r\n";
    std::vector<Cut> cuts = splitAll(bytes);
    bool sawA = false;
    for (const Cut& cut : cuts) sawA |= cut.frame == "#A\r\n";
    EXPECT_TRUE(sawA);
}

TEST(NextLogFrame, Cases) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::size_t consumed;
        std::string frame;
    };
    // NextLogFrame has its own rules: a lone CR does not end a line and the last byte of the data
    // is not examined. That is why the rows that expect a line end to be found carry one more byte
    // behind it; "#A" with LF as its last byte gives 0.
    const Case cases[] = {
        {"CR LF", "#A,1*00\r\nX", 9, 9, "#A,1*00\r\n"},
        {"LF", "$B*00\nX", 6, 6, "$B*00\n"},
        {"lone CR is content", "#A\rB\nX", 5, 5, "#A\rB\n"},
        {"last byte never looked at", "#A\n", 0, 0, ""},
        {"line end before a start", "xx\n#A\nZ", -2, 3, ""},
        {"new start drops the line", "#A,1$B\nZ", -2, 4, "#A,1"},
        {"CR LF without a line", "\r\n#", -2, 2, ""},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> data(c.bytes.begin(), c.bytes.end());
        std::vector<unsigned char> out(64, 0);
        int remaining = static_cast<int>(data.size());
        const unsigned char* next = data.data();
        int length = 0;
        int r = NextLogFrame(data.data(), remaining, next, out.data(), length, 64);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(next - data.data()), c.consumed) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(remaining), data.size() - c.consumed) << c.name;
        // Compared after every result, so a 0 has to leave no text in the buffer, and a line
        // dropped by a new start has to be readable there.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), c.frame) << c.name;
        if (r > 0) {
            EXPECT_EQ(length, r);
        }
    }
}

TEST(NextLogFrame, ALineLongerThanTheBufferIsPassedOver) {
    std::string bytes = "#" + std::string(100, 'a') + "\r\n#B\r\nZ";
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    std::vector<unsigned char> out(32, 0);
    int remaining = static_cast<int>(data.size());
    const unsigned char* next = data.data();
    int length = 0;
    EXPECT_EQ(NextLogFrame(data.data(), remaining, next, out.data(), length, 32), -2);
    // 1 + 100 + 2 bytes: the oversized line is passed over with its CR LF, so the next call starts
    // cleanly on "#B".
    EXPECT_EQ(static_cast<std::size_t>(next - data.data()), 103u);
    std::vector<unsigned char> out2(32, 0);
    const unsigned char* p = next;
    // remaining carries on from the first call. The 4 bytes of "#B" and its line end are found
    // only because the "Z" stands behind them.
    EXPECT_EQ(NextLogFrame(p, remaining, next, out2.data(), length, 32), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out2.data())), "#B\r\n");
    // Dropped bytes are cut to the buffer too.
    std::string dropped = "#" + std::string(100, 'a') + "$";
    std::vector<unsigned char> d(dropped.begin(), dropped.end());
    // The added LF is the last byte and so not looked at; without it the "$" would be last and
    // would not drop the line.
    d.push_back('\n');
    remaining = static_cast<int>(d.size());
    std::vector<unsigned char> out3(32, 0);
    EXPECT_EQ(NextLogFrame(d.data(), remaining, next, out3.data(), length, 32), -2);
    // 101 bytes are dropped into a buffer of 32; the last place has to stay zero so that the text
    // ends inside the buffer.
    EXPECT_EQ(out3[31], 0);
}

TEST(LogMessageNameToId, Table) {
    struct Row {
        const char* text;
        int id;
    };
    // The rows separate names with a common beginning: "#RANGECMPA" may not be taken for RANGE,
    // and "#RANGEXA" matches nothing. "#PVTSOLXYZ" still gives 1023, so for that name the
    // beginning is enough. An unknown, short or empty name gives 0.
    for (Row r : {Row{"#RANGEA,COM1", 43}, Row{"#RANGECMPA,COM1", 140}, Row{"#RANGEHA,COM1", 6005},
                  Row{"#BASERANGEA,", 283}, Row{"#PVTSOLXYZ", 1023}, Row{"#PVTSOLA,", 1023},
                  Row{"$GLRMC,1", 225}, Row{"$GNHDT,1", 1045}, Row{"#BD2B3QSBASINFOA,", 3100},
                  Row{"#MATCHEDPOSHA,", 6006}, Row{"#RANGEXA", 0}, Row{"#RANG", 0}, Row{"", 0}}) {
        EXPECT_EQ(LogMessageNameToId(r.text), r.id) << r.text;
    }
    EXPECT_EQ(LogMessageNameToId(static_cast<const char*>(nullptr)), 0);
}

TEST(ParseFrameTime, TextAndBinaryHeaders) {
    LongHeader h;
    h.week = 2200;
    h.seconds = "345600.500";
    std::string line = LongHeaderLine("RANGEA", h, {"0"});
    GPSTime t;
    EXPECT_EQ(ParseFrameTime(reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()),
                             kFrameText, t),
              43);
    EXPECT_EQ(t.week, 2200);
    EXPECT_EQ(t.sow, 345600.5);

    // With an unknown time status a text header still returns its message id, but the time object
    // keeps its default week 0.
    h.timeStatus = "UNKNOWN";
    line = LongHeaderLine("RANGEA", h, {"0"});
    GPSTime u;
    EXPECT_EQ(ParseFrameTime(reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()),
                             kFrameText, u),
              43);
    EXPECT_EQ(u.week, 0);

    BinaryHeader b;
    b.messageId = 43;
    b.timeStatus = 160;
    b.week = 2200;
    // The binary header holds milliseconds: 345600500 / 1000 = 345600.5 seconds of the week.
    b.milliseconds = 345600500;
    std::string frame = BinaryFrame(b, "x");
    GPSTime v;
    EXPECT_EQ(ParseFrameTime(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<int>(frame.size()),
                             kFrameBinary, v),
              43);
    EXPECT_EQ(v.week, 2200);
    EXPECT_DOUBLE_EQ(v.sow, 345600.5);
    // Unlike the text header above, a binary header whose time status is refused returns 0 instead
    // of the id, and the time stays at its default.
    b.timeStatus = 20;
    frame = BinaryFrame(b, "x");
    GPSTime w;
    EXPECT_EQ(ParseFrameTime(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<int>(frame.size()),
                             kFrameBinary, w),
              0);
    EXPECT_EQ(w.week, 0);
    // A header cut short is not read.
    EXPECT_EQ(ParseFrameTime(reinterpret_cast<const unsigned char*>(frame.data()), 20, kFrameBinary, w), 0);
    EXPECT_EQ(ParseFrameTime(reinterpret_cast<const unsigned char*>(frame.data()), 20, kFrameNmea, w), 0);
}

TEST(ScanLogTimeSpan, FirstAndLastRangeEpochs) {
    testsupport::TempFolder dir;
    std::string log;
    log += NmeaSentence({"GPGGA", "1"});
    LongHeader h;
    for (int k = 0; k < 400; ++k) {
        h.seconds = std::to_string(1000 + k) + ".000";
        log += LongHeaderLine("BESTPOSA", h, {"SOL_COMPUTED"});
        log += LongHeaderLine("RANGEA", h, {"0"});
    }
    // Keeps the log shorter than the tail window of 1,024,000 bytes, which the check on last
    // relies on.
    ASSERT_LT(log.size(), 500000u);
    testsupport::writeWholeFile(dir.file("small.log"), log);
    // Start values that do not occur in the log, so a time that was never set shows up.
    GPSTime first(7, 7.0), last(7, 7.0);
    EXPECT_EQ(ScanLogTimeSpan(dir.file("small.log"), first, last), kFrameText);
    EXPECT_EQ(first.week, 2200);
    EXPECT_EQ(first.sow, 1000.0);
    // The tail window covers the whole small file: its first range epoch.
    EXPECT_EQ(last.sow, 1000.0);

    // A file larger than the window: the tail starts 1,024,000 bytes before the end.
    std::string big;
    // The file has to be well over the window, so that the tail starts deep inside it and not at
    // the first epoch.
    for (int k = 0; big.size() < 2600000; ++k) {
        h.seconds = std::to_string(k) + ".000";
        big += LongHeaderLine("RANGEA", h, {std::string(200, '1')});
    }
    testsupport::writeWholeFile(dir.file("big.log"), big);
    GPSTime f2, l2;
    ScanLogTimeSpan(dir.file("big.log"), f2, l2);
    EXPECT_EQ(f2.sow, 0.0);
    EXPECT_EQ(f2.week, 2200);
    // Only a lower bound, as the exact epoch depends on where the window start falls among the
    // lines.
    EXPECT_GT(l2.sow, 1000.0);

    // No range logs: the times stay as they were.
    testsupport::writeWholeFile(dir.file("none.log"), NmeaSentence({"GPGGA", "1"}));
    // Two different start values show that neither time is cleared nor copied from the other.
    GPSTime a(3, 3.0), b(4, 4.0);
    ScanLogTimeSpan(dir.file("none.log"), a, b);
    EXPECT_EQ(a.week, 3);
    EXPECT_EQ(b.week, 4);
    EXPECT_EQ(ScanLogTimeSpan(dir.file("missing.log"), a, b), 0);
}

TEST(IsFileLargerThanMiB, SizesAndLargeCounts) {
    testsupport::TempFolder dir;
    // One byte more than 1 MiB (1048576), so it is just larger than 1 and not larger than 2.
    testsupport::writeWholeFile(dir.file("f"), std::string(1048577, 'x'));
    EXPECT_EQ(IsFileLargerThanMiB(dir.file("f"), 1), 1);
    EXPECT_EQ(IsFileLargerThanMiB(dir.file("f"), 2), 0);
    EXPECT_EQ(IsFileLargerThanMiB(dir.file("f"), 5000), 0);  // no 32-bit wrap
    // A missing file counts as not larger, even for a limit of 0.
    EXPECT_EQ(IsFileLargerThanMiB(dir.file("missing"), 0), 0);
}

}  // namespace
