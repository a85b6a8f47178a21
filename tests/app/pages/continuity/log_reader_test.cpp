// Reading a log in blocks and views: the same lines whatever the read,
// piece and view sizes, lines across every boundary handed on once and
// whole, and input that cannot become a line (a zero-filled tail, a line
// longer than the line buffer) passed over without losing what follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "app/pages/continuity/log_reader.h"
#include "platform/base/file_mapping.h"
#include "tests/support/continuity_log.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using continuity::LogLineReader;
using continuity::LogReadSizes;

std::vector<std::string> ReadLines(const std::string& path, const LogReadSizes& sizes, int* result = nullptr) {
    std::vector<std::string> lines;
    LogLineReader reader(sizes);
    std::size_t longest = 0;
    const int r = reader.ReadLogFile(path, [&lines, &longest, &sizes](const char* line, int length) {
        // The line buffer is zero behind the line, also where a longer line stood before.
        const std::size_t n = static_cast<std::size_t>(length);
        longest = std::max(longest, n);
        for (std::size_t k = n; k <= longest && k < sizes.lineBuffer; ++k) ASSERT_EQ(line[k], '\0') << k;
        lines.emplace_back(line, n);
    });
    if (result != nullptr) *result = r;
    return lines;
}

// The lines of a text as the cutter must find them (each line ends "\r\n").
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end + 1 - at));
        at = end + 1;
    }
    return lines;
}

TEST(LogReader, TheSameLinesWhateverTheReadAndViewSizes) {
    testsupport::TempFolder dir;
    std::string text;
    for (int s = 0; s < 3; ++s) text += testsupport::ContinuityLogSecond(s * 30);
    const std::string path = dir.file("a.log");
    testsupport::writeWholeFile(path, text);
    const std::vector<std::string> want = SplitLines(text);
    const std::uint64_t page = platform::FileMapping::allocationGranularity();

    struct Case {
        const char* what;
        LogReadSizes sizes;
    };
    LogReadSizes buffered;
    LogReadSizes smallReads;
    smallReads.readChunk = 7;
    LogReadSizes oddReads;
    oddReads.readChunk = 1021;
    oddReads.lineBuffer = 8192;
    LogReadSizes mapped;
    mapped.bufferedLimit = 0;
    LogReadSizes smallViews;
    smallViews.bufferedLimit = 0;
    smallViews.viewSize = page;
    smallViews.mappedPiece = 333;
    LogReadSizes tinyPieces;
    tinyPieces.bufferedLimit = 0;
    tinyPieces.viewSize = 3 * page;
    tinyPieces.mappedPiece = 5;
    const Case cases[] = {{"default buffered", buffered}, {"7-byte reads", smallReads},
                          {"1021-byte reads", oddReads},   {"default views", mapped},
                          {"one-page views", smallViews},  {"5-byte pieces", tinyPieces}};
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_EQ(ReadLines(path, c.sizes, &result), want) << c.what;
        EXPECT_EQ(result, continuity::kReadDone) << c.what;
    }
}

TEST(LogReader, TheBufferedLimitChoosesViewsOneByteAbove) {
    testsupport::TempFolder dir;
    const std::string line = testsupport::LongHeaderLine("RANGEA", {}, {"0"});
    const std::string path = dir.file("a.log");
    testsupport::writeWholeFile(path, line + line);
    LogReadSizes atLimit;
    atLimit.bufferedLimit = 2 * line.size();
    atLimit.readChunk = 3;  // buffered reads of 3 bytes ...
    atLimit.mappedPiece = 1 << 20;
    LogReadSizes belowSize = atLimit;
    belowSize.bufferedLimit = 2 * line.size() - 1;  // ... or views with one large piece
    EXPECT_EQ(ReadLines(path, atLimit).size(), 2u);
    EXPECT_EQ(ReadLines(path, belowSize).size(), 2u);
}

// A log of lone line feeds keeps its last line, in every read mode.
TEST(LogReader, TheLastLineEndingInALineFeedIsRead) {
    testsupport::TempFolder dir;
    const std::string line = testsupport::LongHeaderLine("RANGEA", {}, {"0"}, "\n");
    const std::string path = dir.file("a.log");
    testsupport::writeWholeFile(path, line + line);
    LogReadSizes mapped;
    mapped.bufferedLimit = 0;
    LogReadSizes smallPieces = mapped;
    smallPieces.mappedPiece = 3;
    smallPieces.viewSize = platform::FileMapping::allocationGranularity();
    for (const LogReadSizes& sizes : {LogReadSizes{}, mapped, smallPieces})
        EXPECT_EQ(ReadLines(path, sizes), (std::vector<std::string>{line, line}));
}

TEST(LogReader, UnfinishedLastLineAndMissingLog) {
    testsupport::TempFolder dir;
    const std::string line = testsupport::LongHeaderLine("RANGEA", {}, {"0"});
    const std::string path = dir.file("a.log");
    testsupport::writeWholeFile(path, line + line.substr(0, line.size() - 2));
    EXPECT_EQ(ReadLines(path, {}), std::vector<std::string>{line});
    int result = 1;
    EXPECT_TRUE(ReadLines(dir.file("gone.log"), {}, &result).empty());
    EXPECT_EQ(result, continuity::kCannotOpen);
}

// A zero-filled tail and a line longer than the line buffer are passed over
// in every read mode, and the records after them are all read.
TEST(LogReader, ZeroRunsAndOverlongLinesDoNotLoseWhatFollows) {
    testsupport::TempFolder dir;
    const std::string before = testsupport::LongHeaderLine("BESTPOSA", {}, {"1"});
    const std::string after = testsupport::LongHeaderLine("RANGEA", {}, {"0"});
    const std::string zeros(300000, '\0');
    const std::string overlong = "#RANGEA," + std::string(250000, '7') + "\r\n";
    const std::string overlongNmea = "$GPGGA," + std::string(210000, ',') + "\r\n";
    const std::string path = dir.file("a.log");
    testsupport::writeWholeFile(path, before + zeros + after + overlong + after + before + zeros +
                                          overlongNmea + after + "#" + zeros + after);
    const std::vector<std::string> want = {before, after, after, before, after, after};
    const std::uint64_t page = platform::FileMapping::allocationGranularity();
    LogReadSizes buffered;
    LogReadSizes mapped;
    mapped.bufferedLimit = 0;
    mapped.viewSize = 2 * page;
    LogReadSizes smallLines;
    smallLines.lineBuffer = 1024;
    smallLines.readChunk = 100;
    LogReadSizes smallMapped = smallLines;
    smallMapped.bufferedLimit = 0;
    smallMapped.viewSize = page;
    smallMapped.mappedPiece = 777;
    for (const LogReadSizes& sizes : {buffered, mapped, smallLines, smallMapped})
        EXPECT_EQ(ReadLines(path, sizes), want) << sizes.readChunk << " " << sizes.lineBuffer;
}

// The longest line the line buffer holds is handed on; one byte more is not.
TEST(LogReader, LinesUpToTheLineBufferAreHandedOn) {
    testsupport::TempFolder dir;
    LogReadSizes sizes;
    sizes.lineBuffer = 64;
    sizes.readChunk = 10;
    const std::string fits = "#A" + std::string(59, 'x') + "\r\n";  // 63 bytes
    const std::string tooLong = "#B" + std::string(60, 'x') + "\r\n";
    const std::string path = dir.file("a.log");
    testsupport::writeWholeFile(path, fits + tooLong + fits + "$");
    EXPECT_EQ(ReadLines(path, sizes), (std::vector<std::string>{fits, fits}));
}

}  // namespace

namespace {

// A stop set while a line is handed on ends the read behind that line, by
// buffered reads and through mapped views alike; nothing after it is handed on.
TEST(LogLineReaderStop, AStopEndsTheReadAfterTheLineBeingHandedOn) {
    testsupport::TempFolder dir;
    const std::string path = dir.file("a.log");
    std::string text;
    for (int i = 0; i < 50; ++i) text += "#LINE," + std::to_string(i) + "\r\n";
    testsupport::writeWholeFile(path, text);
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "mapped" : "buffered");
        LogReadSizes sizes;
        sizes.readChunk = 64;
        sizes.mappedPiece = 64;
        if (mapped) sizes.bufferedLimit = 0;
        std::atomic<bool> stop{false};
        LogLineReader reader(sizes);
        reader.setStop(&stop);
        std::vector<std::string> lines;
        const int result = reader.ReadLogFile(path, [&](const char* line, int length) {
            lines.emplace_back(line, static_cast<std::size_t>(length));
            if (lines.size() == 3) stop = true;
        });
        EXPECT_EQ(result, continuity::kReadStopped);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2].substr(0, 7), "#LINE,2");
    }
}

}  // namespace
